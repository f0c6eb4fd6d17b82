#pragma once

#include "command_set.h"
#include "line_reader.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvane::language {

enum class TokenKind : std::uint8_t {
    KnownCommand,
    UnknownCommand,
    Directive, // #inc, #log
    LabelDefinition,
    LabelReference,
    Register, // registers and flags
    ReservedVariable, // $RESULT and the others
    Variable, // any other name
    Keyword, // an unquoted keyword operand such as CODEBASE
    Number,
    String,
    ByteString,
    MemoryBracket,
    Operator, // arithmetic operators and the comma between operands
    Comment,
};

// Start and length in characters (code points) of the line.
struct Token
{
    TokenKind kind;
    std::uint32_t start;
    std::uint32_t length;
};

// Tokens of one line (no line break in it), in order, replacing the contents of tokens;
// returns the state the next line starts in. A line can be lexed alone after an edit when
// the state its predecessor left is kept.
LineState lexLine(const CommandSet &commands, std::string_view line, LineState state,
                  std::vector<Token> &tokens);

} // namespace quorvane::language
