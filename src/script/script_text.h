#pragma once

#include <string>
#include <string_view>

namespace quorvane {

inline constexpr std::string_view lineBreak = "\r\n";

// Blank: empty once leading and trailing spaces (U+0020 only) are removed.
bool isBlank(std::string_view text);

// The script after a command was double-clicked: the name on a line of its own at the end,
// or the name alone when the script is blank.
std::string appendCommand(std::string_view script, std::string_view name);

} // namespace quorvane
