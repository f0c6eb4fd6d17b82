#pragma once

#include "command_set.h"
#include "symbols.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

enum class Severity : std::uint8_t { Error, Warning };

// Another place that explains a finding: the first definition of a label defined twice, the
// IF that no ENDIF closes, the line of an #inc file a name comes from.
struct RelatedPlace
{
    SourceRange range;
    std::string message; // Chinese, UTF-8

    friend bool operator==(const RelatedPlace &, const RelatedPlace &) = default;
};

// A repair that is certain: applied, it removes its finding and adds none.
struct Fix
{
    std::string title; // short, Chinese, UTF-8: "改为 MOV"
    std::vector<TextEdit> edits;

    friend bool operator==(const Fix &, const Fix &) = default;
};

// Lines and columns count from 0; columns are characters (code points) of the line, the end
// exclusive. A finding always stands in the script itself.
struct Diagnostic
{
    int line = 0;
    int startColumn = 0;
    int endColumn = 0;
    Severity severity = Severity::Error;
    std::string message; // Chinese, UTF-8
    std::string_view code; // one of diagnosticCodes(), such as "unknown-command"
    std::vector<RelatedPlace> related;
    std::vector<Fix> fixes;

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
    SymbolIndex symbols; // labels and variables with every place they stand
};

// Finds what the engine would fail on or do against the writer's evident meaning. Where the
// text alone cannot decide (a name set elsewhere, an operand built at run time) it is silent.
ScriptAnalysis analyseScript(const CommandSet &commands, std::string_view text,
                             const IncludeResolver &includes = {});

} // namespace quorvane::language
