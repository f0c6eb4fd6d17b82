#pragma once

#include <string>

namespace quorvane::language {

// A stretch of one line of the script. Lines and columns count from 0, columns in code points,
// the end exclusive. Lines are the engine's lines: CR LF and LF end one, a lone CR does not.
struct LineRange
{
    int line = 0;
    int startColumn = 0;
    int endColumn = 0;

    friend bool operator==(const LineRange &, const LineRange &) = default;
};

// A stretch of one line of the script or of one of its #inc files, counted as LineRange is.
struct SourceRange
{
    std::string file; // empty for the script itself, else the #inc name as written
    int line = 0;
    int startColumn = 0;
    int endColumn = 0;

    friend bool operator==(const SourceRange &, const SourceRange &) = default;
};

struct TextEdit
{
    SourceRange range;
    std::string newText; // UTF-8

    friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

} // namespace quorvane::language
