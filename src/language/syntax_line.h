#pragma once

#include "line_reader.h"

#include <string_view>
#include <vector>

namespace quorvane::language {

// Where each operand's name stands in a catalogue syntax line such as
// "MOV dest, src [, maxsize]": byte spans of "dest", "src" and "maxsize", optional operands
// included, in order. None for a line with no operand after the command's name.
std::vector<Span> syntaxOperands(std::string_view syntax);

} // namespace quorvane::language
