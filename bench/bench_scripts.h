#pragma once

#include <string>

namespace quorvane::bench {

// A script of the shape real ones have: labels, jumps, comments, strings, Chinese text; UTF-8.
std::string realisticScript(int lines);

} // namespace quorvane::bench
