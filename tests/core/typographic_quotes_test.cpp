// Typographic quotes where the engine wants "...": the table of what code page 936 makes of
// the quote bytes, and the operands found.
#include "fix_check.h"
#include "language/analyzer.h"
#include "language/curly_quote_bytes.h"
#include "language/typographic_quotes.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace quorvane::language {
namespace {

TEST(CurlyQuoteBytes, MatchTheCodePageTheProgramReadsWith)
{
    for (const auto &[lead, table] : {std::pair {std::uint8_t {0x93}, &lead93Characters},
                                      std::pair {std::uint8_t {0x94}, &lead94Characters},
                                      std::pair {std::uint8_t {0x98}, &lead98Characters},
                                      std::pair {std::uint8_t {0x99}, &lead99Characters},
                                      std::pair {std::uint8_t {0x9C}, &lead9CCharacters},
                                      std::pair {std::uint8_t {0x9D}, &lead9DCharacters}}) {
        for (std::size_t i = 0; i < table->size(); ++i) {
            const std::uint8_t trail = trailOfIndex(i);
            const std::string bytes {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string decoded = utf8ToUtf16(decodeCodePage(CodePageBytes(bytes)));
            ASSERT_EQ(decoded.size(), 1u) << int(lead) << " " << int(trail);
            EXPECT_EQ(decoded[0], (*table)[i]) << int(lead) << " " << int(trail);
            const auto found = curlyQuoteBytes((*table)[i]);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->lead, lead);
            EXPECT_EQ(found->trail, trail);
        }
    }
    // The second bytes skip 0x7F, which cannot follow a lead byte.
    EXPECT_EQ(trailOfIndex(0), 0x40);
    EXPECT_EQ(trailOfIndex(0x3E), 0x7E);
    EXPECT_EQ(trailOfIndex(0x3F), 0x80);
    EXPECT_EQ(trailOfIndex(189), 0xFE);
    // Bytes that cannot follow the quote leave it as its placeholder.
    for (const char *after : {" ", "1", "\r", ",", "\x7F"}) {
        for (const char lead : {'\x93', '\x94', '\x98', '\x99', '\x9C', '\x9D'})
            EXPECT_EQ(decodeCodePage(CodePageBytes(lead + std::string(after))),
                      std::string("\xE2\xA2") + lead + after);
    }
    // UTF-8's curly quotes, double and single, begin with E2 80, which code page 936 reads as
    // one character.
    EXPECT_EQ(decodeCodePage(CodePageBytes(std::string("\xE2\x80"))), "\u9225");
    for (const char32_t other : {U'a', U'\u201C', U'\u63C0', U'\u65EC', U'\u2893', U'\u4F60'})
        EXPECT_FALSE(curlyQuoteBytes(other)) << int(other);
}

// An operand as a script typed in code page 1252 reads in code page 936.
std::string fromCodePage1252(std::string_view bytes)
{
    return decodeCodePage(CodePageBytes(std::string(bytes)));
}

// An operand as a script saved in UTF-8 reads in code page 936.
std::string fromUtf8Bytes(std::string_view bytes)
{
    return decodeCodePage(CodePageBytes(std::string(bytes)));
}

TEST(TypographicQuotes, FoundWhereAnOperandOpensWithOne)
{
    constexpr auto T = QuoteForm::Typographic;
    constexpr auto C = QuoteForm::CodePage1252;
    constexpr auto U = QuoteForm::Utf8;
    constexpr auto S = QuoteForm::Utf8Single;
    const struct
    {
        std::string operand;
        bool found;
        QuoteForm form;
        bool pairClear;
        std::string fixed; // the operand with the fix applied, when the pair is clear
    } cases[] = {
        {"\xE2\x80\x9C\xE4\xBD\xA0\xE5\xA5\xBD\xE2\x80\x9D", true, T, true,
         "\"\xE4\xBD\xA0\xE5\xA5\xBD\""},
        {"\xE2\x80\x9Chello", true, T, false, ""},
        {fromCodePage1252("\x93Hello\x94"), true, C, true, "\"Hello\""},
        {fromCodePage1252("\x93 spaced\x94"), true, C, true, "\" spaced\""},
        {fromCodePage1252("\x93\x31\x32\x33\x34\x94"), true, C, true, "\"1234\""},
        {fromCodePage1252("\x93\x94"), true, C, true, "\"\""},
        {fromCodePage1252("\x93Hello"), false, T, false, ""},
        {fromCodePage1252("\x93 x"), true, C, false, ""},
        {fromCodePage1252("\x93"
                          "a\x93"
                          "b\x94"),
         true, C, false, ""},
        // Double-byte text after the quote swallows the closing one too: no pair to be seen.
        {fromCodePage1252("\x93\xC4\xE3\x94"), false, T, false, ""},
        // Straight quotes, text that merely holds one, and ordinary Chinese.
        {"\"\xE2\x80\x9Cquoted\xE2\x80\x9D\"", false, T, false, ""},
        {"x\xE2\x80\x9D", false, T, false, ""},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", false, T, false, ""},
        {"", false, T, false, ""},
        {"\xE2\x80\x9D", false, T, false, ""},
        // “ ” as UTF-8: 鈥 and the byte 9C or 9D, merged into the byte after it or alone.
        {fromUtf8Bytes("\xE2\x80\x9Ctext\xE2\x80\x9D"), true, U, true, "\"text\""},
        {fromUtf8Bytes("\xE2\x80\x9C 1 \xE2\x80\x9D"), true, U, true, "\" 1 \""},
        {fromUtf8Bytes("\xE2\x80\x9C\xE2\x80\x9D"), true, U, true, "\"\""},
        {fromUtf8Bytes("\xE2\x80\x9C 1"), true, U, false, ""},
        {fromUtf8Bytes("\xE2\x80\x9Ctext"), false, T, false, ""},
        {fromUtf8Bytes("\xE2\x80\x9C\xE4\xBD\xA0\xE2\x80\x9D"), true, U, false, ""},
        {fromUtf8Bytes("\xE2\x80\x9C"
                       "a\xE2\x80\x9C b\xE2\x80\x9D"),
         true, U, false, ""},
        {fromUtf8Bytes("\xE2\x80\x9Ctext\xE2\x80\x9Dx"), true, U, false, ""},
        {"\xE9\x88\xA5\xE6\xB8\xA2", false, T, false, ""}, // 鈥渢 as text, no closing quote
        // ‘ ’ as UTF-8: 鈥 and the byte 98 or 99.
        {fromUtf8Bytes("\xE2\x80\x98text\xE2\x80\x99"), true, S, true, "\"text\""},
        {fromUtf8Bytes("\xE2\x80\x98 a, b \xE2\x80\x99"), true, S, true, "\" a, b \""},
        {fromUtf8Bytes("\xE2\x80\x98\xE2\x80\x99"), true, S, true, "\"\""},
        {fromUtf8Bytes("\xE2\x80\x98 1"), true, S, false, ""},
        {fromUtf8Bytes("\xE2\x80\x98text"), false, T, false, ""},
        {fromUtf8Bytes("\xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99"), true, S, false, ""},
        // A single quote does not close a double one, nor the other way round.
        {fromUtf8Bytes("\xE2\x80\x98text\xE2\x80\x9D"), false, T, false, ""},
        {fromUtf8Bytes("\xE2\x80\x9C 1 \xE2\x80\x99"), true, U, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operand);
        const auto quotes = findTypographicQuotes(c.operand);
        ASSERT_EQ(quotes.has_value(), c.found);
        if (!quotes)
            continue;
        EXPECT_EQ(quotes->form, c.form);
        EXPECT_EQ(quotes->pairClear, c.pairClear);
        EXPECT_EQ(quotes->opening.begin, 0u);
        if (!c.pairClear)
            continue;
        std::string fixed = c.operand;
        fixed.replace(quotes->closing.begin, quotes->closing.size(), quotes->closingText);
        fixed.replace(quotes->opening.begin, quotes->opening.size(), quotes->openingText);
        EXPECT_EQ(fixed, c.fixed);
    }
}

TEST(TypographicQuotes, TheFixGivesAStringTheEngineReads)
{
    const CommandSet commands;
    const struct
    {
        std::string line;
        std::string fixed;
    } cases[] = {
        {"msg \u201C\u4F60\u597D\u201D", "msg \"\u4F60\u597D\""},
        {"log " + fromCodePage1252("\x93Hello, world\x94"), "log \"Hello, world\""},
        {"mov s, " + fromCodePage1252("\x93\x94"), "mov s, \"\""},
        {"\u4F60:\nlog x, " + fromCodePage1252("\x93\x35 = \x94"), // 0x35 is '5'
         "log x, \"5 = \""},
        {"log "
             + fromUtf8Bytes("\xE2\x80\x98"
                             "done\xE2\x80\x99"),
         "log \"done\""},
        {"msg " + fromUtf8Bytes("\xE2\x80\x98\xE2\x80\x99"), "msg \"\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const auto before = analyseScript(commands, c.line).diagnostics;
        ASSERT_EQ(before.size(), 1u);
        EXPECT_EQ(before[0].code, codes::typographicQuotes);
        ASSERT_EQ(before[0].fixes.size(), 1u);
        const std::string fixed = applyEdits(c.line, before[0].fixes[0].edits);
        EXPECT_EQ(fixed.substr(fixed.rfind('\n') + 1), c.fixed);
        EXPECT_EQ(checkEveryFix(commands, c.line), 1);
        EXPECT_TRUE(analyseScript(commands, fixed).diagnostics.empty());
    }
}

} // namespace
} // namespace quorvane::language
