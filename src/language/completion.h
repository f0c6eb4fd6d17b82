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

enum class CandidateKind : std::uint8_t { Command, Label, Variable, Register, Flag, Reserved };

struct CompletionCandidate
{
    std::string name; // UTF-8, as it is inserted
    std::string detail; // a command's syntax line
    CandidateKind kind = CandidateKind::Command;
};

// Every candidate for the context, in case-insensitive name order (ASCII letters folded)
// without duplicates, the first of names that differ only in case kept; those that start with
// the prefix (the word from its start to the caret, compared without case) when filter is set.
// Commands are the catalogue's, with their syntax lines; a variable spelt as the whole word at
// the caret is left out, as it may be a variable only because it is being typed there.
std::vector<CompletionCandidate> completionCandidates(const CompletionContext &context,
                                                      std::string_view line,
                                                      const CommandSet &commands,
                                                      const ScriptAnalysis &analysis,
                                                      bool filter = true);

} // namespace quorvane::language
