#pragma once

#include "command_set.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

enum class Severity : std::uint8_t { Error, Warning };

// Lines and columns count from 0; columns are characters (code points) of the line, the end
// exclusive.
struct Diagnostic
{
    int line = 0;
    int startColumn = 0;
    int endColumn = 0;
    Severity severity = Severity::Error;
    std::string message; // Chinese, UTF-8

    friend bool operator==(const Diagnostic &, const Diagnostic &) = default;
};

enum class IncludeStatus : std::uint8_t {
    Read,
    Missing, // no such file: the engine includes nothing
    Unreadable, // there may be a file, but its text is not known here
};

struct IncludeFile
{
    IncludeStatus status = IncludeStatus::Unreadable;
    std::string text; // UTF-8, for Read
};

// Gives the text of an #inc file by the name written between the quotes. The analyzer reads
// no file itself.
using IncludeResolver = std::function<IncludeFile(std::string_view name)>;

struct ScriptAnalysis
{
    std::vector<Diagnostic> diagnostics; // in line and column order
    std::vector<std::string> labels; // of the script and its #inc files, first definitions
    std::vector<std::string> variables; // declared or created anywhere, reserved ones excluded
};

// Finds what the engine would fail on or do against the writer's evident meaning. Where the
// text alone cannot decide (a name set elsewhere, an operand built at run time) it is silent.
ScriptAnalysis analyseScript(const CommandSet &commands, std::string_view text,
                             const IncludeResolver &includes = {});

} // namespace quorvane::language
