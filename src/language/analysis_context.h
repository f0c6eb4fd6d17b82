#pragma once

// What the analyzer read of a script, for its checks: the script's engine lines as the engine
// reads them, the blocks, and the names of the script and its #inc files. Built once by the
// reader in analyzer.cpp; every check only reads it.

#include "blocks.h"
#include "command_set.h"
#include "include_file.h"
#include "line_reader.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvane::language {

// Where the reader reads: the script itself, or an #inc file that a line of the script pulls
// in, directly or through other #inc files.
struct Source
{
    std::string_view file; // the #inc name as written; empty for the script
    int includeLine = -1; // the script's #inc line that pulls the file in; -1 for the script
    int depth = 0;
    bool isScript() const { return includeLine < 0; }
};

// The first line of a file that starts with a byte-order mark.
struct MarkedFile
{
    Source source;
    std::string_view line;
    ReadLine read;
};

// A name as it stands on a line of the script or of an #inc file.
struct Place
{
    std::string_view file; // as in Source
    std::string_view text; // the whole line
    int line = 0;
    Span span;
    int includeLine = -1;
};

struct AnalysisContext
{
    explicit AnalysisContext(const CommandSet &commandSet)
        : commands(commandSet)
    { }

    const CommandSet &commands;
    std::deque<std::string> includeTexts; // the #inc files' texts, which the views below see
    std::vector<ScriptLine> lines; // the script's engine lines
    BlockModel blocks; // of the script's lines

    std::vector<MarkedFile> markedFiles; // files that start with a byte-order mark
    std::vector<std::pair<Source, std::string_view>> utf16Includes; // with their form
    std::vector<IncludeStatus> includeStatus; // of the script's #inc lines, in order
    bool includesUnknown = false; // an #inc file whose text is not known here
    int lastInclude = -1; // the script's last #inc line

    std::unordered_map<std::string_view, Place> labels; // the first definition of each
    std::vector<std::string_view> labelOrder; // first definitions, in load order
    std::unordered_set<std::string_view> maybeLabels; // "name:" in a /* */ block
    std::vector<std::pair<Place, Place>> duplicateLabels; // a later definition, the first
    std::unordered_set<std::string_view> variables;
    std::vector<std::pair<int, Span>> hexNamedVariables; // declared in the script

    bool isDeclared(std::string_view name) const;
    // An #inc file whose text is not known may declare any name.
    bool mayBeVariable(std::string_view name) const { return includesUnknown || isDeclared(name); }
};

} // namespace quorvane::language
