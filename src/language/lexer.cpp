/*
 * Cuts script lines into tokens placed by column, and finds the token at a given column. lexLine
 * has readLine sort the line and mark its spans, then adds tokens through a TokenSink, leaving a
 * command's operands to lexOperands. The LexState it returns has to be passed on to the next line,
 * because block comments and assembler mode run across lines. lexDocument does this for a whole
 * text, beginning with lexFirstLine, and stores the starting state of each line beside the tokens.
 */
#include "lexer.h"

#include "blocks.h"
#include "language_rules.h"

#include <algorithm>
#include <cctype>

namespace quorvane::language {
namespace {

// Converts byte spans to columns, moving only forwards along the line.
class TokenSink
{
public:
    TokenSink(std::string_view line, std::vector<Token> &tokens, ColumnUnit unit)
        : m_columns(line, unit)
        , m_tokens(tokens)
    {
        // Lets a caller reuse one vector from line to line: even a blank line, which adds nothing,
        // leaves no old tokens behind.
        m_tokens.clear();
    }

    // Tokens must be added from left to right, since the column counter cannot go back. Empty
    // spans are dropped, so lexLine can add a comment without testing for one: where there is
    // none, the span runs from line.size() to line.size().
    void add(TokenKind kind, std::size_t begin, std::size_t end)
    {
        if (begin >= end)
            return;
        const auto start = static_cast<std::uint32_t>(m_columns.columnOf(begin));
        const auto stop = static_cast<std::uint32_t>(m_columns.columnOf(end));
        m_tokens.push_back({kind, start, stop - start});
    }

private:
    ColumnCounter m_columns;
    std::vector<Token> &m_tokens;
};

// Picks a token by the character at i, and each branch has to move i forward. With maxOne the text
// is a single operand, so commas neither split it nor advance position.
void lexOperands(std::string_view line, Span operands, std::string_view lowerCommand, bool maxOne,
                 TokenSink &sink)
{
    int position = 0;
    std::size_t i = operands.begin;
    std::size_t lastStart = static_cast<std::size_t>(-1);
    while (i < operands.end) {
        const char c = line[i];
        // At the start of an operand: nothing but blanks since the last comma that splits.
        const bool atOperandStart = lastStart == static_cast<std::size_t>(-1);
        // Comes after atOperandStart is taken, so that an operand's first character still counts
        // as its start.
        if (c != ' ' && c != '\t')
            lastStart = i;
        if (c == ',' && !maxOne)
            lastStart = static_cast<std::size_t>(-1);
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '"' && atOperandStart) {
            // A quoted operand runs from its first to its last character, inner quotes and all.
            std::size_t end = i + 1;
            bool inString = true;
            while (end < operands.end && (maxOne || inString || line[end] != ',')) {
                if (line[end] == '"')
                    inString = !inString;
                ++end;
            }
            std::size_t last = end;
            while (last > i && (line[last - 1] == ' ' || line[last - 1] == '\t'))
                --last;
            // In "a" + "b" the operand starts and ends with a quote, so all of it is one String.
            // In "a" + x it does not: the token stops at the quote after a, and the loop goes on
            // with + x. The length test keeps a lone quote from serving as both ends.
            if (last - i >= 2 && line[last - 1] == '"') {
                sink.add(TokenKind::String, i, last);
                i = last;
            } else {
                // The search covers the whole line, so it may find a quote in a trailing comment.
                // That lies past operands.end, and the token then stops there, as it does for a
                // string that is never closed.
                std::size_t close = line.find('"', i + 1);
                close = close == std::string_view::npos || close >= operands.end ? operands.end
                                                                                 : close + 1;
                sink.add(TokenKind::String, i, close);
                i = close;
            }
        } else if (c == '"') {
            std::size_t close = line.find('"', i + 1);
            close =
                close == std::string_view::npos || close >= operands.end ? operands.end : close + 1;
            sink.add(TokenKind::String, i, close);
            i = close;
        } else if (c == '#') {
            std::size_t close = line.find('#', i + 1);
            close =
                close == std::string_view::npos || close >= operands.end ? operands.end : close + 1;
            sink.add(TokenKind::ByteString, i, close);
            i = close;
        } else if (c == '[' || c == ']') {
            sink.add(TokenKind::MemoryBracket, i, i + 1);
            ++i;
        } else if (isOperatorChar(c) || c == ',') {
            if (c == ',' && !maxOne)
                ++position;
            sink.add(TokenKind::Operator, i, i + 1);
            ++i;
        } else if (c == '!' || isNameByte(c)) {
            // Only the tail of the line is cut off, so a name cannot run on into the comment and
            // the result is still an offset in the line.
            const std::size_t end = nameEnd(line.substr(0, operands.end), i);
            const auto name = line.substr(i, end - i);
            TokenKind kind = TokenKind::Variable;
            const OperandRole role = operandRole(lowerCommand, maxOne ? 0 : position);
            // The order of the tests decides: a leading digit makes a Number before any name is
            // looked up, and registers and reserved variables win over the role the command gives
            // this operand. What no test claims stays a Variable.
            if (c == '!')
                kind = isFlag(name) ? TokenKind::Register : TokenKind::Variable;
            else if (std::isdigit(static_cast<unsigned char>(c)))
                kind = TokenKind::Number;
            else if (isRegister(name))
                kind = TokenKind::Register;
            else if (isReservedVariable(name))
                kind = TokenKind::ReservedVariable;
            else if (role == OperandRole::Label)
                kind = TokenKind::LabelReference;
            else if (role == OperandRole::Keyword)
                kind = TokenKind::Keyword;
            sink.add(kind, i, end);
            i = end;
        } else {
            ++i;
        }
    }
}

} // namespace

int LexState::toInt() const
{
    return (line == LineState::InBlockComment ? 1 : 0) | (assembler ? 2 : 0);
}

LexState LexState::fromInt(int value)
{
    // Tested before the bits are read, because -1 has both bits set and would otherwise mean a
    // block comment in assembler mode.
    if (value < 0 || value > 3)
        return {};
    return {(value & 1) ? LineState::InBlockComment : LineState::Normal, (value & 2) != 0};
}

LexState lexLine(const CommandSet &commands, std::string_view line, LexState state,
                 std::vector<Token> &tokens, ColumnUnit unit)
{
    const ReadLine read = readLine(line, state.line);
    LexState next {read.endState, state.assembler};
    TokenSink sink(line, tokens, unit);
    const std::size_t commentBegin =
        read.commentBegin == std::string_view::npos ? line.size() : read.commentBegin;
    switch (read.kind) {
    case LineKind::Blank:
        break;
    case LineKind::Comment:
    case LineKind::Unclear:
        sink.add(TokenKind::Comment, commentBegin, line.size());
        break;
    case LineKind::Directive:
        if (read.directiveMarker.begin < commentBegin) {
            sink.add(TokenKind::Directive, read.directiveMarker.begin, read.directiveMarker.end);
            // includeName leaves out the quotes, so the span grows by one on each side to take
            // them in.
            if (!read.includeName.empty())
                sink.add(TokenKind::String, read.includeName.begin - 1, read.includeName.end + 1);
            sink.add(TokenKind::Comment, commentBegin, line.size());
        } else {
            sink.add(TokenKind::Comment, commentBegin, line.size());
        }
        break;
    case LineKind::Label:
        sink.add(TokenKind::LabelDefinition, read.code.begin, read.code.end);
        sink.add(TokenKind::Comment, commentBegin, line.size());
        break;
    case LineKind::Command: {
        std::string lower = toLowerAscii(line.substr(read.word.begin, read.word.size()));
        // The next line gets the state after this command, but the line itself is judged by the
        // state it starts in; hence both calls take state.assembler, not next.assembler.
        next.assembler = isInAssemblerAfter(state.assembler, lower);
        if (isAssemblerLine(state.assembler, lower)) {
            sink.add(TokenKind::Assembler, read.code.begin, read.code.end);
            sink.add(TokenKind::Comment, commentBegin, line.size());
            break;
        }
        const auto *command = commands.find(lower);
        sink.add(command ? TokenKind::KnownCommand : TokenKind::UnknownCommand, read.word.begin,
                 read.word.end);
        // An unknown command has no entry to ask, so its operands are split at commas.
        const bool maxOne = command && !command->splitsAtCommas();
        lexOperands(line, read.operands, lower, maxOne, sink);
        sink.add(TokenKind::Comment, commentBegin, line.size());
        break;
    }
    }
    return next;
}

LexState lexFirstLine(const CommandSet &commands, std::string_view line, std::vector<Token> &tokens,
                      ColumnUnit unit)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (!line.starts_with(byteOrderMark))
        return lexLine(commands, line, {}, tokens, unit);
    const LexState next = lexLine(commands, line.substr(byteOrderMark.size()), {}, tokens, unit);
    // lexLine counted from the byte after the mark, so the tokens move right by the mark's width.
    // In code points its three bytes are one column, and a token at 0 goes to 1.
    const auto width = static_cast<std::uint32_t>(columnOfByte(line, byteOrderMark.size(), unit));
    for (Token &token : tokens)
        token.start += width;
    return next;
}

std::optional<Token> tokenAt(std::span<const Token> tokens, std::size_t column)
{
    // Finds the first token that starts after the column, which leaves the one before it as the
    // only candidate; the tokens must be sorted by start. With tokens over 0 to 3 and 4 to 6,
    // column 3 picks the first and then fails the end test.
    const auto found =
        std::upper_bound(tokens.begin(), tokens.end(), column,
                         [](std::size_t at, const Token &token) { return at < token.start; });
    if (found == tokens.begin())
        return std::nullopt;
    const Token &token = *(found - 1);
    if (column >= static_cast<std::size_t>(token.start) + token.length)
        return std::nullopt;
    return token;
}

std::optional<Token> tokenAt(const CommandSet &commands, std::string_view line, LexState state,
                             std::size_t column, ColumnUnit unit)
{
    std::vector<Token> tokens;
    lexLine(commands, line, state, tokens, unit);
    return tokenAt(tokens, column);
}

DocumentTokens lexDocument(const CommandSet &commands, std::string_view text, ColumnUnit unit,
                           LineBreaks breaks)
{
    DocumentTokens document;
    LexState state;
    std::vector<Token> line;
    forEachLine(
        text,
        [&](std::string_view lineText, std::size_t index) {
            // Stored before the line is lexed: the state is the one the line starts in, and the
            // token count is the index its first token will get.
            document.lineState.push_back(state);
            document.lineBegin.push_back(document.tokens.size());
            state = index == 0 ? lexFirstLine(commands, lineText, line, unit)
                               : lexLine(commands, lineText, state, line, unit);
            document.tokens.insert(document.tokens.end(), line.begin(), line.end());
        },
        breaks);
    // Lets lineTokens read entry line + 1 for the last line too. An empty text still counts as one
    // line, with lineBegin {0, 0}.
    document.lineBegin.push_back(document.tokens.size());
    document.endState = state;
    return document;
}

} // namespace quorvane::language
