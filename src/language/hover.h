#pragma once

#include "command_set.h"
#include "lexer.h"
#include "script_analysis.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

// What pointing at a character of the script tells, as plain data that each front end shows
// in its own form: the findings marked there, the label or variable there with where it is
// defined, and the command word there with its catalogue entry. It points into the analysis
// and the commands it was made from.
struct HoverInfo
{
    // Whose mark takes in the character, in the analysis's order. A finding without width
    // marks the character it stands before, or the line's last one at the line's end.
    std::vector<const Diagnostic *> findings;
    // The label or variable whose name covers the place (a caret just behind it too), and
    // its definition: in the script, or in the #inc file its range names. Both null when
    // there is none, or when the name is never defined.
    const Occurrence *name = nullptr;
    const Occurrence *definition = nullptr;
    // The command word at the character, when the catalogue has it.
    std::optional<LineRange> commandWord;
    const CatalogueCommand *command = nullptr;
    int catalogueIndex = -1;
    // What the whole stands over: the first finding's range, else the name, else the word.
    LineRange range;

    bool empty() const { return findings.empty() && !definition && !command; }
};

// Where a definition in an #inc file stands, as both front ends head its line: "file:line",
// the line counted from 1; empty for a definition in the script itself.
std::string includePlace(const SourceRange &range);

// The hover at a place of the analysis (a line and a code-point column, counted as its
// findings and symbols count them). lineText is that line's text without its break, and
// state the lexer's state at its start; the first line is read as lexFirstLine reads it.
HoverInfo hoverAt(const ScriptAnalysis &analysis, const CommandSet &commands,
                  std::string_view lineText, LexState state, int line, int column);

} // namespace quorvane::language
