#pragma once

#include "language/command_set.h"

#include <string>

namespace quorvane::bench {

// A script of the shape real ones have: labels, jumps, comments, strings, Chinese text; UTF-8.
std::string realisticScript(int lines);

// The commands of the catalogue shipped beside the program, read once.
const language::CommandSet &shippedCommands();

} // namespace quorvane::bench
