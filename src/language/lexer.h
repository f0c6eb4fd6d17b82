#pragma once

#include "columns.h"
#include "command_set.h"
#include "line_index.h"
#include "line_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
    Assembler, // a line between EXEC and ENDE, which the engine assembles rather than runs
};

inline constexpr int tokenKindCount = static_cast<int>(TokenKind::Assembler) + 1;

// Start and length in columns of the line, counted in the unit the lexer was asked for (code
// points unless told).
struct Token
{
    TokenKind kind;
    std::uint32_t start;
    std::uint32_t length;

    friend bool operator==(const Token &, const Token &) = default;
};

// What carries from one line to the next: the engine's own line state, and whether the line
// lies between EXEC and ENDE.
struct LexState
{
    LineState line = LineState::Normal;
    bool assembler = false;

    // As a QTextBlock keeps it: 0 to 3. Any other value, such as the -1 of a block not yet
    // highlighted, reads as the state of a script's first line.
    int toInt() const;
    static LexState fromInt(int value);

    friend bool operator==(const LexState &, const LexState &) = default;
};

// Tokens of one line (no line break in it), in order, replacing the contents of tokens;
// returns the state the next line starts in. A line can be lexed alone after an edit when
// the state its predecessor left is kept.
LexState lexLine(const CommandSet &commands, std::string_view line, LexState state,
                 std::vector<Token> &tokens, ColumnUnit unit = ColumnUnit::CodePoint);

// The first line of a text, read as the analyzer reads it: a UTF-8 byte-order mark at its
// start is no part of the code (the analyzer reports it), though the columns count it.
LexState lexFirstLine(const CommandSet &commands, std::string_view line, std::vector<Token> &tokens,
                      ColumnUnit unit = ColumnUnit::CodePoint);

// The token that covers a column (start included, end excluded); nullopt between tokens.
std::optional<Token> tokenAt(std::span<const Token> tokens, std::size_t column);

// The token at a column of one line, lexed in the state its predecessor left.
std::optional<Token> tokenAt(const CommandSet &commands, std::string_view line, LexState state,
                             std::size_t column, ColumnUnit unit = ColumnUnit::CodePoint);

// The tokens of a whole text, line by line (the editor's lines unless told: CR LF, LF and a
// lone CR end one), the first one as lexFirstLine reads it.
struct DocumentTokens
{
    std::vector<Token> tokens; // every line's, one line after the other
    std::vector<std::size_t> lineBegin; // per line, its first token; one more entry at the end
    std::vector<LexState> lineState; // per line, the state it starts in
    LexState endState; // the state after the last line

    std::size_t lineCount() const { return lineState.size(); }
    std::span<const Token> lineTokens(std::size_t line) const
    {
        return std::span<const Token>(tokens).subspan(lineBegin[line],
                                                      lineBegin[line + 1] - lineBegin[line]);
    }
};

DocumentTokens lexDocument(const CommandSet &commands, std::string_view text,
                           ColumnUnit unit = ColumnUnit::CodePoint,
                           LineBreaks breaks = LineBreaks::Editor);

} // namespace quorvane::language
