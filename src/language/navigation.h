#pragma once

#include "script_analysis.h"
#include "symbols.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

// Places are lines and columns of the script itself, counted as the analysis counts them
// (from 0, code points); a caret just behind a name stands on it.

// Where going to the definition of the name at a place leads: a place in the script, or what
// to tell the writer instead (no name there, a name never defined, or one defined in an #inc
// file, with that file and line).
struct DefinitionTarget
{
    std::optional<SourceRange> place;
    std::string message; // Chinese, UTF-8, when there is no place
};

DefinitionTarget findDefinition(const SymbolIndex &symbols, int line, int column);

// The label or variable at a place of the script, with its occurrence there.
std::optional<SymbolIndex::Hit> symbolAt(const SymbolIndex &symbols, int line, int column);

// The definition of the label or variable at a place, in the script or an #inc file; nullptr
// when there is no name there or it is never defined.
const Occurrence *definitionAt(const SymbolIndex &symbols, int line, int column);

// Every place, in the script and its #inc files, where the label or variable at a place
// stands (its definitions among them when asked), in the order the engine loads them; none
// when there is no label or variable there.
std::vector<const Occurrence *> occurrencesAt(const SymbolIndex &symbols, int line, int column,
                                              bool withDefinitions);

// The other places of the script on lines firstLine to lastLine where the label or variable at
// a place stands (its definitions among them); none when there is no label or variable there.
std::vector<SourceRange> otherUses(const SymbolIndex &symbols, int line, int column, int firstLine,
                                   int lastLine);

enum class RenameStatus : std::uint8_t {
    NoName, // no label or variable at the place
    // The name also stands in an #inc file, whose text the script's editor cannot change:
    // renaming only the script's places would part them from the file's.
    InIncludes,
    Possible,
};

struct RenameTarget
{
    RenameStatus status = RenameStatus::NoName;
    const Symbol *symbol = nullptr; // for InIncludes and Possible
    std::string text; // Chinese, UTF-8: what the name box asks for Possible, else why not
};

RenameTarget findRenameTarget(const SymbolIndex &symbols, int line, int column);

// A rename of a label or variable of the script to newName, as the editor carries it out.
struct RenamePlan
{
    bool allowed = false;
    std::string refusal; // Chinese, UTF-8, when not allowed: the name and why not
    std::string question; // Chinese, UTF-8: a Yes/No question for a name worth a second look
    std::vector<TextEdit> edits; // last place first; none when not allowed or unchanged
};

RenamePlan planRename(const SymbolIndex &symbols, const Symbol &symbol, std::string_view newName);

// The edits, all in the script, ordered so that applying them one after another to the text
// they were made for, last place first, each finds its columns where they were counted;
// nullopt when one of them lies in an #inc file.
std::optional<std::vector<TextEdit>> scriptEdits(std::vector<TextEdit> edits);

// The fix of the finding marked at a place (the marked span with its end; a finding without
// width marks one character); nullptr when no finding with a fix is marked there.
const Fix *fixAt(const ScriptAnalysis &analysis, int line, int column);

// Every fix of the findings marked at a place, the certain ones first, each kind in the order
// of the findings; empty when none is marked there.
std::vector<const Fix *> fixesAt(const ScriptAnalysis &analysis, int line, int column);

} // namespace quorvane::language
