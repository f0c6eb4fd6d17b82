#pragma once

#include "command_set.h"
#include "lexer.h"
#include "script_analysis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

enum class CompletionKind : std::uint8_t {
    None, // after a comment marker: nothing is completed
    Command, // at the start of a line: command names
    Label, // an operand that takes a label: the script's labels
    Value, // anything else: variables, registers, flags and reserved variables
};

// What the word at a caret is, worked out from the line and the state its predecessor left.
struct CompletionContext
{
    CompletionKind kind = CompletionKind::None;
    std::size_t wordBegin = 0; // bytes of the line: the word around the caret
    std::size_t wordEnd = 0;
    std::size_t caret = 0;
    std::string command; // lower case, for an operand
    int operand = -1; // 0-based position of the operand the caret is in, for an operand
};

// caret is a byte offset into the line (no line break in it); state is the one the line
// starts in, as lexLine carries it. Between EXEC and ENDE an operand is assembler text, which
// takes no label.
CompletionContext completionContext(const CommandSet &commands, std::string_view line,
                                    LexState state, std::size_t caret);

enum class CandidateKind : std::uint8_t {
    Command,
    Label,
    Variable,
    Register,
    Flag,
    Reserved,
    Keyword,
};

struct CompletionCandidate
{
    std::string name; // UTF-8, as it is shown
    std::string detail; // a command's syntax line
    CandidateKind kind = CandidateKind::Command;
    std::string text; // as it is inserted: a command word in the writer's case
    std::string filterText; // as it is matched: in the writer's case for commands and keywords
};

// How a command word is written. The engine lower-cases it, so any case runs.
enum class WordCase : std::uint8_t { Lower, Capitalised, Upper };

// The case most command words of the script are written in; lower case for a script without
// any, as most scripts are written.
WordCase usualCommandCase(std::string_view text);

// A command name in the case of the typed prefix ("ms" msg, "Ms" Msg, "MS" MSG), or in usual
// where the prefix has no letter to tell; a single capital is capitalised only where that is
// the script's usual case.
std::string commandInWritersCase(std::string_view name, std::string_view prefix, WordCase usual);

// Every candidate for the context, in case-insensitive name order (ASCII letters folded)
// without duplicates, the first of names that differ only in case kept; those that start with
// the prefix (the word from its start to the caret, compared without case) when filter is set.
// Commands are the catalogue's, with their syntax lines, inserted in the writer's case (usual
// is the script's); a variable spelt as the whole word at the caret is left out, as it may be
// a variable only because it is being typed there. A keyword operand the engine compares in
// one case (GPI's keywords, RBP's STRICT, BPHWS's modes) is offered in that case alone.
std::vector<CompletionCandidate>
completionCandidates(const CompletionContext &context, std::string_view line,
                     const CommandSet &commands, const ScriptAnalysis &analysis, bool filter = true,
                     WordCase usual = WordCase::Lower);

} // namespace quorvane::language
