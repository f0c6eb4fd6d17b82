#pragma once

#include <string>
#include <string_view>

namespace quorvane::language {

// Text of a script or a file name as it may be shown: every C0 or C1 control, DEL, line or
// paragraph separator and bidirectional control is written as an escape (\x1B, \u202E), so
// that no script can move a terminal's cursor, recolour it, split one finding into two lines
// or turn a line around. Everything else stays; bytes that are not UTF-8 are written \xNN.
std::string escapeForDisplay(std::string_view text);

// Whether escapeForDisplay escapes the character.
bool needsDisplayEscape(char32_t c);

} // namespace quorvane::language
