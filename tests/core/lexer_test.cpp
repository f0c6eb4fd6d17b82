// The lexer's tokens: names by the language's one rule, EXEC blocks, columns in each unit,
// whole documents and the token at a column.
#include "language/analyzer.h"
#include "language/command_set.h"
#include "language/language_rules.h"
#include "language/lexer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorvane::language {
namespace {

// Words left out of this list, such as frob, are what the tests use as unknown commands.
CommandSet testCommands()
{
    return CommandSet({
        {"MOV", "MOV dest, src [, maxsize]"},
        {"JMP", "JMP label"},
        {"MSG", "MSG message"},
        {"EXEC", "EXEC"},
        {"ENDE", "ENDE"},
        {"BPGOTO", "BPGOTO addr, label"},
    });
}

std::vector<Token> lex(std::string_view line, LexState state = {},
                       ColumnUnit unit = ColumnUnit::CodePoint)
{
    // The state that lexLine returns for the following line is dropped, since these tests look at
    // one line alone.
    std::vector<Token> tokens;
    lexLine(testCommands(), line, state, tokens, unit);
    return tokens;
}

using K = TokenKind;

TEST(Lexer, ReadsNamesByTheOneRule)
{
    struct Case
    {
        const char *line;
        std::vector<Token> tokens;
    };
    // Tokens are kind, start and length, and blanks give none. The lower-case st(0) is one
    // register of five characters, while ST(7) is a variable. As 8 is no register number, st(8)
    // falls apart into the variable st and the number 8, with no tokens for the parentheses. The
    // name with Chinese letters counts 8 code points, from 4 up to the comma at 12.
    const Case cases[] = {
        {"mov st(0), ST(7)",
         {{K::KnownCommand, 0, 3}, {K::Register, 4, 5}, {K::Operator, 9, 1}, {K::Variable, 11, 5}}},
        {"mov st(8), 1",
         {{K::KnownCommand, 0, 3},
          {K::Variable, 4, 2},
          {K::Number, 7, 1},
          {K::Operator, 9, 1},
          {K::Number, 11, 1}}},
        {"mov x, !ZF",
         {{K::KnownCommand, 0, 3}, {K::Variable, 4, 1}, {K::Operator, 5, 1}, {K::Register, 7, 3}}},
        {"mov 计数.a@b$c, 1",
         {{K::KnownCommand, 0, 3}, {K::Variable, 4, 8}, {K::Operator, 12, 1}, {K::Number, 14, 1}}},
        // A command of one operand reads the comma as text: the second name is still its label.
        {"jmp a, b",
         {{K::KnownCommand, 0, 3},
          {K::LabelReference, 4, 1},
          {K::Operator, 5, 1},
          {K::LabelReference, 7, 1}}},
        {"bpgoto a, b",
         {{K::KnownCommand, 0, 6},
          {K::Variable, 7, 1},
          {K::Operator, 8, 1},
          {K::LabelReference, 10, 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lex(c.line), c.tokens) << c.line;

    EXPECT_EQ(nameEnd("st(0)", 0), 5u);
    // Without its closing parenthesis only st is the name, so the end is 2 and not 4.
    EXPECT_EQ(nameEnd("st(0", 0), 2u);
    EXPECT_EQ(nameEnd("!zf+1", 0), 3u);
    // An end equal to the starting offset means that no name begins there.
    EXPECT_EQ(nameEnd("+x", 0), 0u);
    EXPECT_EQ(nameAround("mov !zf", 5).begin, 4u);
    EXPECT_EQ(nameAround("mov !zf", 5).end, 7u);
    // These offsets are bytes: the two Chinese characters take three each, so the name runs from 4
    // to 10, and 7 is where the second one begins.
    EXPECT_EQ(nameAround("log 中文, x", 7).begin, 4u);
    EXPECT_EQ(nameAround("log 中文, x", 7).end, 10u);
    // Offset 2 is the blank. It does not reach forward to the b at 3.
    EXPECT_TRUE(nameAround("a, b", 2).empty());
}

// The lines between EXEC and ENDE are assembler text, as the analyzer reads them: no command
// colours where the analyzer finds no commands, and its marks stand only outside the block.
TEST(Lexer, KnowsExecBlocksAsTheAnalyzerDoes)
{
    const CommandSet commands = testCommands();
    const std::string script = "exec\n"
                               "frob eax, {x} // asm\n"
                               "inside:\n"
                               "/* note\n"
                               "*/\n"
                               "jmp nowhere\n"
                               "EXEC\n"
                               "ende\n"
                               "frob eax";
    const DocumentTokens document = lexDocument(commands, script);
    ASSERT_EQ(document.lineCount(), 9u);
    const auto kinds = [&](std::size_t line) {
        std::vector<TokenKind> result;
        for (const Token &token : document.lineTokens(line))
            result.push_back(token.kind);
        return result;
    };
    EXPECT_EQ(kinds(0), (std::vector {K::KnownCommand}));
    EXPECT_EQ(kinds(1), (std::vector {K::Assembler, K::Comment}));
    // The first 13 characters end with the closing brace, so the blank before the comment belongs
    // to neither token.
    EXPECT_EQ(document.lineTokens(1)[0].length, 13u) << "the code up to the comment";
    // Labels are still recognised inside the block.
    EXPECT_EQ(kinds(2), (std::vector {K::LabelDefinition}));
    EXPECT_EQ(kinds(3), (std::vector {K::Comment}));
    EXPECT_EQ(kinds(5), (std::vector {K::Assembler}));
    EXPECT_EQ(kinds(6), (std::vector {K::KnownCommand})) << "EXEC again keeps the block open";
    EXPECT_EQ(kinds(7), (std::vector {K::KnownCommand}));
    EXPECT_EQ(kinds(8), (std::vector {K::UnknownCommand, K::Register}));

    const std::vector<LexState> states = {
        {},
        {LineState::Normal, true},
        {LineState::Normal, true},
        {LineState::Normal, true},
        {LineState::InBlockComment, true},
        {LineState::Normal, true},
        {LineState::Normal, true},
        {LineState::Normal, true},
        {},
    };
    EXPECT_EQ(document.lineState, states);
    EXPECT_EQ(document.endState, LexState {});

    std::set<int> marked;
    for (const Diagnostic &finding : analyseScript(commands, script).diagnostics)
        marked.insert(finding.range.line);
    EXPECT_EQ(marked, (std::set {8}));
}

TEST(Lexer, StateFitsAnInt)
{
    for (const LineState line : {LineState::Normal, LineState::InBlockComment}) {
        for (const bool assembler : {false, true}) {
            // Two line states times the assembler flag make four values, which fill 0 to 3, and
            // each has to survive the trip to a number and back.
            const LexState state {line, assembler};
            EXPECT_GE(state.toInt(), 0);
            EXPECT_LE(state.toInt(), 3);
            EXPECT_EQ(LexState::fromInt(state.toInt()), state);
        }
    }
    // Outside EXEC the value is the line state's own.
    EXPECT_EQ(LexState {}.toInt(), static_cast<int>(LineState::Normal));
    EXPECT_EQ((LexState {LineState::InBlockComment, false}.toInt()),
              static_cast<int>(LineState::InBlockComment));
    // Numbers outside 0 to 3 come back as the default state instead of an invalid one.
    EXPECT_EQ(LexState::fromInt(-1), LexState {});
    EXPECT_EQ(LexState::fromInt(4), LexState {});
}

TEST(Lexer, CountsColumnsInTheUnitAskedFor)
{
    // "😀" is one code point, two UTF-16 units and four bytes.
    const std::string_view line = "msg \"😀\" // 注";
    const auto starts = [&](ColumnUnit unit) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
        // Kinds are left out, as only positions and lengths are compared between the units.
        for (const Token &token : lex(line, {}, unit))
            result.emplace_back(token.start, token.length);
        return result;
    };
    using Spans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(starts(ColumnUnit::CodePoint), (Spans {{0, 3}, {4, 3}, {8, 4}}));
    EXPECT_EQ(starts(ColumnUnit::Utf16), (Spans {{0, 3}, {4, 4}, {9, 4}}));
    // In bytes the quoted text is 1 + 4 + 1 = 6 long and ends at 10, so the comment starts at 11.
    // Its last character takes three bytes, which gives 3 + 3 = 6.
    EXPECT_EQ(starts(ColumnUnit::Utf8), (Spans {{0, 3}, {4, 6}, {11, 6}}));
}

TEST(Lexer, SplitsADocumentAsTheEngineDoes)
{
    const CommandSet commands = testCommands();
    // CR LF, LF and a lone CR each end a line.
    const std::string text = "mov x, 1\r\n/* a\nb */\rjmp x\r\n";
    const DocumentTokens document = lexDocument(commands, text);
    // The text ends with a line break, so an empty fifth line follows it.
    const std::vector<std::string_view> lines = {"mov x, 1", "/* a", "b */", "jmp x", ""};
    ASSERT_EQ(document.lineCount(), lines.size());
    // Holds one entry more than there are lines, here six for five.
    ASSERT_EQ(document.lineBegin.size(), lines.size() + 1);
    LexState state;
    std::vector<Token> tokens;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        EXPECT_EQ(document.lineState[n], state) << n;
        // Lexes line by line, handing each returned state to the next call, and expects what the
        // whole document gave. The vector is reused, so lexLine has to replace its content: tokens
        // left from the line before would break the comparison.
        state = lexLine(commands, lines[n], state, tokens);
        const auto whole = document.lineTokens(n);
        EXPECT_EQ(std::vector<Token>(whole.begin(), whole.end()), tokens) << n;
    }
    EXPECT_EQ(document.lineTokens(2).front().kind, K::Comment);
    EXPECT_EQ(document.endState, state);
    EXPECT_TRUE(document.lineTokens(4).empty());

    EXPECT_EQ(lexDocument(commands, "").lineCount(), 1u);
}

// The analyzer reads a script's first line without a byte-order mark, and reports the mark
// itself: the command after it is a command, one character further on.
TEST(Lexer, ReadsAFirstLineAfterItsByteOrderMarkAsTheAnalyzerDoes)
{
    const CommandSet commands = testCommands();
    const std::string text = "\xEF\xBB\xBFmov x, 1\nmov y, 2";
    const auto first = [&](ColumnUnit unit) {
        // The token is returned by value, because the document it is read from lives only until
        // the end of this statement.
        return lexDocument(commands, text, unit).lineTokens(0).front();
    };
    EXPECT_EQ(first(ColumnUnit::CodePoint), (Token {K::KnownCommand, 1, 3}));
    EXPECT_EQ(first(ColumnUnit::Utf16), (Token {K::KnownCommand, 1, 3}));
    // The mark is one code point and one UTF-16 unit but three bytes, so the command starts at 3
    // here and at 1 above.
    EXPECT_EQ(first(ColumnUnit::Utf8), (Token {K::KnownCommand, 3, 3}));
    const auto findings = analyseScript(commands, text).diagnostics;
    // The mark is the single finding. Had it been read as part of the command word, that word
    // would be unknown.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].range.startColumn, 0);
    EXPECT_EQ(findings[0].range.endColumn, 1);

    std::vector<Token> tokens;
    lexFirstLine(commands, "\xEF\xBB\xBF", tokens);
    EXPECT_TRUE(tokens.empty());
    lexFirstLine(commands, "mov \xEF\xBB\xBF", tokens);
    EXPECT_EQ(tokens.back(), (Token {K::Variable, 4, 1})) << "only a mark at the start";
    // Only the first line has one: elsewhere U+FEFF is a character like any other.
    const DocumentTokens document = lexDocument(commands, "nop\n\xEF\xBB\xBFmov x, 1");
    // Here the character joins the letters behind it into one word of four characters, which is no
    // command.
    EXPECT_EQ(document.lineTokens(1).front(), (Token {K::UnknownCommand, 0, 4}));
}

TEST(Lexer, FindsTheTokenAtAColumn)
{
    const CommandSet commands = testCommands();
    // Columns: the command 0 to 2, the Chinese name 4, the comma 5, eax 8 to 10, the comment 13 to
    // 16. The line ends at 17.
    const std::string_view line = "mov 中, [eax] // x";
    const auto at = [&](std::size_t column) { return tokenAt(commands, line, {}, column); };
    EXPECT_EQ(at(0), (Token {K::KnownCommand, 0, 3}));
    EXPECT_EQ(at(2), (Token {K::KnownCommand, 0, 3}));
    EXPECT_EQ(at(3), std::nullopt) << "the blank after the word";
    EXPECT_EQ(at(4), (Token {K::Variable, 4, 1}));
    EXPECT_EQ(at(8), (Token {K::Register, 8, 3}));
    EXPECT_EQ(at(13), (Token {K::Comment, 13, 4}));
    EXPECT_EQ(at(16), (Token {K::Comment, 13, 4}));
    EXPECT_EQ(at(17), std::nullopt) << "the line end";
    EXPECT_EQ(at(99), std::nullopt);
    // In a block comment the same text is comment throughout.
    EXPECT_EQ(tokenAt(commands, line, {LineState::InBlockComment}, 0)->kind, K::Comment);
    // "😀" is two UTF-16 units.
    EXPECT_EQ(tokenAt(commands, "a😀 mov", {}, 5, ColumnUnit::Utf16), (Token {K::Variable, 4, 3}));
    // The first word takes three units, 0 to 2, so 3 is the blank and the second word starts at 4.
    EXPECT_EQ(tokenAt(commands, "a😀 mov", {}, 3, ColumnUnit::Utf16), std::nullopt);
    // An empty token list gives no token, even at column 0.
    EXPECT_EQ(tokenAt(std::span<const Token>(), 0), std::nullopt);
}

} // namespace
} // namespace quorvane::language
