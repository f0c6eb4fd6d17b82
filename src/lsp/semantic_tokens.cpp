/*
 * Turns the lexer's tokens into the number stream of the protocol's semantic tokens. styleOf picks
 * a type and modifiers for each token kind, and encodeSemanticTokens writes them with relative
 * positions. The client reads the numbers through semanticTokensLegend, so the enumerations and
 * the legend must change together.
 */
#include "semantic_tokens.h"

namespace quorvane::lsp {
namespace {

using language::TokenKind;

// Each value is an index into the legend's tokenTypes, from Keyword at 0 to Comment at 10. A type
// inserted in one place alone would shift the colours of those after it.
enum Type : std::uint32_t {
    Keyword,
    UnknownCommand,
    Macro,
    Function,
    Variable,
    EnumMember,
    Number,
    String,
    Regexp,
    Operator,
    Comment,
};

// Bit n stands for entry n of the legend's tokenModifiers, so Readonly with DefaultLibrary is 2 |
// 4 = 6.
enum Modifier : std::uint32_t {
    Declaration = 1 << 0,
    Readonly = 1 << 1,
    DefaultLibrary = 1 << 2,
};

struct Style
{
    std::uint32_t type;
    std::uint32_t modifiers;
};

Style styleOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::KnownCommand:
        return {Keyword, 0};
    case TokenKind::UnknownCommand:
        return {UnknownCommand, 0};
    case TokenKind::Directive:
        return {Macro, 0};
    case TokenKind::LabelDefinition:
        return {Function, Declaration};
    case TokenKind::LabelReference:
        return {Function, 0};
    case TokenKind::Register:
        return {Variable, DefaultLibrary};
    case TokenKind::ReservedVariable:
        return {Variable, Readonly | DefaultLibrary};
    case TokenKind::Variable:
        return {Variable, 0};
    // The lexer's Keyword is not the Keyword type, which is already taken by known commands.
    case TokenKind::Keyword:
        return {EnumMember, 0};
    case TokenKind::Number:
        return {Number, 0};
    case TokenKind::String:
        return {String, 0};
    case TokenKind::ByteString:
        return {Regexp, 0};
    case TokenKind::MemoryBracket:
    case TokenKind::Operator:
        return {Operator, 0};
    case TokenKind::Comment:
        return {Comment, 0};
    case TokenKind::Assembler:
        return {Macro, 0};
    }
    return {Variable, 0};
}

} // namespace

nlohmann::json semanticTokensLegend()
{
    return {{"tokenTypes",
             {"keyword", "unknownCommand", "macro", "function", "variable", "enumMember", "number",
              "string", "regexp", "operator", "comment"}},
            {"tokenModifiers", {"declaration", "readonly", "defaultLibrary"}}};
}

void encodeSemanticTokens(std::uint32_t lineIndex, std::span<const language::Token> tokens,
                          std::uint32_t &previousLine, std::uint32_t &previousStart,
                          std::vector<std::uint32_t> &data)
{
    for (const auto &token : tokens) {
        const Style style = styleOf(token.kind);
        const std::uint32_t deltaLine = lineIndex - previousLine;
        data.insert(data.end(),
                    {deltaLine, deltaLine == 0 ? token.start - previousStart : token.start,
                     token.length, style.type, style.modifiers});
        previousLine = lineIndex;
        previousStart = token.start;
    }
}

} // namespace quorvane::lsp
