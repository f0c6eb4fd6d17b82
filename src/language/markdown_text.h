#pragma once

#include <string>
#include <string_view>

namespace quorvane::language {

// Text that Markdown shows as it is: each character that would start emphasis, code, a link,
// a heading or HTML escaped with a backslash.
std::string markdownEscaped(std::string_view text);

// Text shown verbatim in a fenced block, the fence longer than any run of backticks in it.
std::string markdownFenced(std::string_view text, std::string_view language = {});

} // namespace quorvane::language
