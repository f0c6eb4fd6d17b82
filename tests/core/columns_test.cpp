// Columns of a line in code points, UTF-16 units and UTF-8 bytes, each to each.
#include "language/ascii_text.h"
#include "language/columns.h"
#include "language/line_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorvane::language {
namespace {

// One place of a line in the three units.
struct Place
{
    const char *line; // UTF-8
    const char16_t *utf16; // the same line
    std::size_t codePoint;
    std::size_t utf16Unit;
    std::size_t byte;
};

// "中" and "文" take three bytes and one unit, "😀" four bytes and two units (a surrogate
// pair), U+2881 (the placeholder for an unreadable byte 0x81) three bytes and one unit.
const Place places[] = {
    {"mov eax", u"mov eax", 0, 0, 0},
    {"mov eax", u"mov eax", 4, 4, 4},
    {"mov eax", u"mov eax", 7, 7, 7}, // the line end
    {"log 中文 x", u"log 中文 x", 4, 4, 4},
    {"log 中文 x", u"log 中文 x", 5, 5, 7},
    {"log 中文 x", u"log 中文 x", 6, 6, 10},
    {"log 中文 x", u"log 中文 x", 8, 8, 12},
    {"a😀b", u"a😀b", 1, 1, 1},
    {"a😀b", u"a😀b", 2, 3, 5},
    {"a😀b", u"a😀b", 3, 4, 6},
    {"x\u2881y", u"x\u2881y", 2, 2, 4},
    {"x\u2881y", u"x\u2881y", 3, 3, 5},
    {"中😀\u2881", u"中😀\u2881", 2, 3, 7},
    {"中😀\u2881", u"中😀\u2881", 3, 4, 10},
    {"", u"", 0, 0, 0},
};

std::size_t in(const Place &place, ColumnUnit unit)
{
    switch (unit) {
    case ColumnUnit::CodePoint:
        return place.codePoint;
    case ColumnUnit::Utf16:
        return place.utf16Unit;
    case ColumnUnit::Utf8:
        return place.byte;
    }
    return 0;
}

constexpr ColumnUnit units[] = {ColumnUnit::CodePoint, ColumnUnit::Utf16, ColumnUnit::Utf8};

TEST(Columns, ConvertEveryUnitToEveryOther)
{
    for (const Place &place : places) {
        SCOPED_TRACE(std::string(place.line) + " @ " + std::to_string(place.codePoint));
        for (const ColumnUnit from : units) {
            const auto unit = static_cast<int>(from);
            EXPECT_EQ(byteOfColumn(place.line, in(place, from), from), place.byte) << unit;
            EXPECT_EQ(columnOfByte(place.line, place.byte, from), in(place, from)) << unit;
            for (const ColumnUnit to : units)
                EXPECT_EQ(convertColumn(place.line, in(place, from), from, to), in(place, to))
                    << unit << " to " << static_cast<int>(to);
        }
        EXPECT_EQ(utf16OfCodePoint(place.utf16, place.codePoint), place.utf16Unit);
        EXPECT_EQ(codePointOfUtf16(place.utf16, place.utf16Unit), place.codePoint);
    }
}

// A column inside a character stands for that character's end; past the line, for its end.
TEST(Columns, AColumnInsideACharacterOrPastTheEndIsSettled)
{
    struct Case
    {
        const char *line;
        std::size_t column;
        ColumnUnit from;
        ColumnUnit to;
        std::size_t expected;
    };
    const Case cases[] = {
        {"a😀b", 2, ColumnUnit::Utf16, ColumnUnit::Utf8, 5}, // between the two surrogates
        {"a😀b", 2, ColumnUnit::Utf16, ColumnUnit::CodePoint, 2},
        {"a😀b", 3, ColumnUnit::Utf8, ColumnUnit::Utf16, 3},
        {"a😀b", 2, ColumnUnit::Utf8, ColumnUnit::CodePoint, 2},
        {"中文", 1, ColumnUnit::Utf8, ColumnUnit::CodePoint, 1},
        {"中文", 4, ColumnUnit::Utf8, ColumnUnit::Utf16, 2},
        {"中文", 9, ColumnUnit::CodePoint, ColumnUnit::Utf8, 6},
        {"中文", 9, ColumnUnit::Utf8, ColumnUnit::Utf16, 2},
        {"x\u2881", 5, ColumnUnit::Utf16, ColumnUnit::Utf8, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(convertColumn(c.line, c.column, c.from, c.to), c.expected)
            << c.line << " " << c.column << " " << static_cast<int>(c.from) << " to "
            << static_cast<int>(c.to);
    }
    EXPECT_EQ(byteOfColumn("a😀b", 2, ColumnUnit::Utf16), 5u);
    EXPECT_EQ(columnOfByte("中文", 100, ColumnUnit::CodePoint), 2u);

    const std::u16string_view emoji = u"a😀b";
    EXPECT_EQ(codePointOfUtf16(emoji, 2), 2u) << "the pair counts as passed";
    EXPECT_EQ(codePointOfUtf16(emoji, 40), 3u);
    EXPECT_EQ(utf16OfCodePoint(emoji, 40), 4u);
}

// Many offsets of one line, asked in any order, give what one conversion each gives.
TEST(Columns, TheCounterGoesOnOrStartsAgain)
{
    const std::string_view line = "a😀中b\u2881c";
    for (const ColumnUnit unit : units) {
        ColumnCounter counter(line, unit);
        for (const std::size_t byte : {0u, 1u, 5u, 8u, 9u, 12u, 13u, 5u, 1u, 13u, 40u})
            EXPECT_EQ(counter.columnOf(byte), columnOfByte(line, byte, unit))
                << static_cast<int>(unit) << " @ " << byte;
    }
}

// The engine's lines end at CR LF and LF; the editor's at a lone CR too.
TEST(LineIndex, CountsTheEnginesAndTheEditorsLines)
{
    const std::string_view text = "mov x, 1\rjmp a\r\n中\nb\r\r\nend";
    const LineIndex engine(text, LineBreaks::Engine);
    ASSERT_EQ(engine.lineCount(), 4u);
    EXPECT_EQ(engine.line(0), "mov x, 1\rjmp a");
    EXPECT_EQ(engine.line(1), "中");
    EXPECT_EQ(engine.line(2), "b\r");
    EXPECT_EQ(engine.line(3), "end");
    EXPECT_EQ(engine.positionOf(9), (LinePosition {0, 9}));
    EXPECT_EQ(engine.positionOf(engine.lineStart(2)), (LinePosition {2, 0}));
    EXPECT_EQ(engine.offsetOf(1, 1), engine.lineStart(1) + 3) << "columns in code points";
    EXPECT_EQ(engine.lineOf(text.size()), 3u);

    const LineIndex editor(text, LineBreaks::Editor);
    ASSERT_EQ(editor.lineCount(), 6u);
    EXPECT_EQ(editor.line(0), "mov x, 1");
    EXPECT_EQ(editor.line(1), "jmp a");
    EXPECT_EQ(editor.line(3), "b");
    EXPECT_EQ(editor.line(4), "");
    EXPECT_EQ(editor.positionOf(9), (LinePosition {1, 0}));
}

// Script text in a message: escaped once, and cut at 200 characters.
TEST(AsciiText, QuotesScriptTextOnceAndCutsItShort)
{
    EXPECT_EQ(language::quoted("a\x1B"), "“a\\x1B”");
    const std::string word(10000, 'w');
    EXPECT_EQ(language::quoted(word), "“" + std::string(maxQuotedCharacters, 'w') + "…”");
    std::string chinese;
    for (int i = 0; i < 300; ++i)
        chinese += "中";
    const std::string cut = language::quoted(chinese);
    EXPECT_EQ(cut.size(), std::string("“”…").size() + 3 * maxQuotedCharacters);
    EXPECT_EQ(language::quoted(std::string(maxQuotedCharacters, 'x')),
              "“" + std::string(maxQuotedCharacters, 'x') + "”");
    EXPECT_EQ(trimmed(" \t a b\t "), "a b");
    EXPECT_TRUE(equalIgnoringCase("IfEq", "ifeq"));
    EXPECT_EQ(findIgnoringCase("x #INC", "#inc"), 2u);
}

} // namespace
} // namespace quorvane::language
