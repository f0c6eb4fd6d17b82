#include "lexer.h"

#include "language_rules.h"

#include <cctype>

namespace quorvane::language {
namespace {

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@'
        || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Converts byte spans to character columns, moving only forwards along the line.
class TokenSink
{
public:
    TokenSink(std::string_view line, std::vector<Token> &tokens)
        : m_line(line)
        , m_tokens(tokens)
    {
        m_tokens.clear();
    }

    void add(TokenKind kind, std::size_t begin, std::size_t end)
    {
        if (begin >= end)
            return;
        const auto start = advance(begin);
        const auto stop = advance(end);
        m_tokens.push_back({kind, start, stop - start});
    }

private:
    std::uint32_t advance(std::size_t to)
    {
        for (; m_byte < to && m_byte < m_line.size(); ++m_byte) {
            if ((static_cast<unsigned char>(m_line[m_byte]) & 0xC0) != 0x80)
                ++m_column;
        }
        return m_column;
    }

    std::string_view m_line;
    std::vector<Token> &m_tokens;
    std::size_t m_byte = 0;
    std::uint32_t m_column = 0;
};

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
            if (last - i >= 2 && line[last - 1] == '"') {
                sink.add(TokenKind::String, i, last);
                i = last;
            } else {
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
        } else if (c == '!') {
            std::size_t end = i + 1;
            while (end < operands.end && std::isalpha(static_cast<unsigned char>(line[end])))
                ++end;
            const auto name = line.substr(i, end - i);
            sink.add(isFlag(name) ? TokenKind::Register : TokenKind::Variable, i, end);
            i = end;
        } else if (isNameChar(c)) {
            std::size_t end = i + 1;
            while (end < operands.end && isNameChar(line[end]))
                ++end;
            // st(0) to st(7)
            if (end - i == 2 && line.substr(i, 2) == "st" && end + 2 < operands.end
                && line[end] == '(' && line[end + 2] == ')')
                end += 3;
            const auto name = line.substr(i, end - i);
            TokenKind kind = TokenKind::Variable;
            const OperandRole role = operandRole(lowerCommand, maxOne ? 0 : position);
            if (std::isdigit(static_cast<unsigned char>(c)))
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

LineState lexLine(const CommandSet &commands, std::string_view line, LineState state,
                  std::vector<Token> &tokens)
{
    const ReadLine read = readLine(line, state);
    TokenSink sink(line, tokens);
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
        const auto *command = commands.find(lower);
        sink.add(command ? TokenKind::KnownCommand : TokenKind::UnknownCommand, read.word.begin,
                 read.word.end);
        bool maxOne = false;
        if (command) {
            const auto mask = command->engineCounts ? command->engineCounts
                                                    : command->syntaxCounts.value_or(0xFFFF);
            maxOne = mask < countBit(2);
        }
        lexOperands(line, read.operands, lower, maxOne, sink);
        sink.add(TokenKind::Comment, commentBegin, line.size());
        break;
    }
    }
    return read.endState;
}

} // namespace quorvane::language
