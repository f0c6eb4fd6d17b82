/*
 * Checks the conversion between code page 936 bytes and Unicode in both directions, through the
 * UTF-16 functions that take a TextEncoding and through the UTF-8 ones built on CodePageBytes. A
 * byte that cannot be read decodes to a placeholder, U+2800 plus its value, and encoding turns
 * that placeholder back into the byte. Encoding refuses text that has no code, or whose bytes
 * would read back differently, rather than substituting something. Compile-time checks keep the
 * two kinds of string from being passed for one another.
 */
#include "core_steps.h"
#include "platform/code_page.h"
#include "script/script_file.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <type_traits>

namespace quorvane {
namespace {

using test::operator""_cp;

TEST(CodePage, EveryDoubleByteCodeDecodesToOneCharacterAndBack)
{
    int codes = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // 0x7F is not a trail byte: after a lead byte it stays a character of its own.
            if (trail == 0x7F)
                continue;
            const std::string bytes {static_cast<char>(lead), static_cast<char>(trail)};
            const auto decoded = decodeWithOffsets(bytes, TextEncoding::CodePage936).text;
            // A pair that could not be read would give a placeholder and more, so a size of one
            // already rules that out. The round trip below also proves that no two codes share a
            // character.
            ASSERT_EQ(decoded.size(), 1u) << std::hex << lead << ' ' << trail;
            ASSERT_NE(decoded[0], u'\xFFFD') << std::hex << lead << ' ' << trail;
            ASSERT_EQ(encodeUtf16(decoded, TextEncoding::CodePage936), bytes)
                << std::hex << lead << ' ' << trail;
            ++codes;
        }
    }
    // 126 lead bytes times 190 trail bytes, which is 191 values less 0x7F.
    EXPECT_EQ(codes, 23940);
}

// Includes the single bytes 0x80 and 0xFF and both ends of a private-use run. Rows AA to AF hold 6
// x 94 codes and rows F8 to FE hold 7 x 94, 1222 in all, so the run goes from U+E000 to U+E4C5.
TEST(CodePage, KnownCodesMatchWindows)
{
    const struct
    {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"A", u"A"},
        {"\x80", u"\u20AC"},
        {"\xFF", u"\uF8F5"},
        {"\xA1\xA1", u"\u3000"},
        {"\xA1\xA4", u"\u00B7"},
        {"\xB0\xA1", u"\u554A"},
        {"\xAA\xA1", u"\uE000"},
        {"\xFE\xFE", u"\uE4C5"},
        {"\xA3\xA8\xD2\xBB\xA3\xA9", u"\uFF08\u4E00\uFF09"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodeWithOffsets(c.bytes, TextEncoding::CodePage936).text, c.text) << c.bytes;
        EXPECT_EQ(encodeUtf16(c.text, TextEncoding::CodePage936), c.bytes) << c.bytes;
    }
}

// The placeholders can only be told from real text if the converter never produces U+2800 to
// U+28FF itself. This asks ICU directly, without the program's own decoding in between.
TEST(CodePage, NoByteSequenceDecodesToAPlaceholder)
{
    // ICU's own converter, as it comes, for every sequence of one and two bytes.
    UErrorCode status = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open("windows-936", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    int sequences = 0;
    const auto decodes = [&](std::string_view bytes) -> bool {
        UChar out[8];
        UErrorCode error = U_ZERO_ERROR;
        // The length is passed explicitly because the arrays have no terminator and zero bytes are
        // among the input. Malformed input is no error here: ICU's default is to substitute
        // U+FFFD, which lies outside the range looked for.
        const int32_t n =
            ucnv_toUChars(cnv, out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
        ++sequences;
        for (int32_t i = 0; U_SUCCESS(error) && i < n; ++i) {
            if (out[i] >= 0x2800 && out[i] <= 0x28FF)
                return false;
        }
        return U_SUCCESS(error) != 0;
    };
    for (int first = 0; first < 256; ++first) {
        const char one[] = {static_cast<char>(first)};
        ASSERT_TRUE(decodes({one, 1})) << std::hex << first;
        for (int second = 0; second < 256; ++second) {
            const char two[] = {static_cast<char>(first), static_cast<char>(second)};
            ASSERT_TRUE(decodes({two, 2})) << std::hex << first << ' ' << second;
        }
    }
    ucnv_close(cnv);
    EXPECT_EQ(sequences, 256 + 65536);
    // Below 0x80 every byte is a character, so only 0x80...0xFF ever need a placeholder.
    for (int byte = 0; byte < 0x80; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        ASSERT_EQ(decodeWithOffsets(bytes, TextEncoding::CodePage936).text,
                  std::u16string(1, static_cast<char16_t>(byte)));
    }
}

// Only the byte that cannot be read is replaced; the one after it is read afresh. In "\x81\x30z",
// 0x30 is below the trail range, so the result is U+2881, then "0" and "z". In "\xEF\xBB\xBF" the
// first two bytes form a character and only 0xBF is left over.
TEST(CodePage, UnreadableBytesBecomePlaceholdersThatEncodeBack)
{
    const struct
    {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\x81", u"\u2881"},
        {"a\x81", u"a\u2881"},
        {"\xFE\r\n", u"\u28FE\r\n"},
        {"\x81\x7F", u"\u2881\x7F"},
        {"\x81\x30z", u"\u28810z"},
        {"\x81\xFF", u"\u2881\uF8F5"},
        {"\x81 \x81", u"\u2881 \u2881"},
        {"\xB0\xA1\xB0", u"\u554A\u28B0"},
        {std::string("\x81\0", 2), std::u16string(u"\u2881\0", 2)},
        // A Russian comment in code page 1251; UTF-8 read as code page 936: a byte-order
        // mark, U+FFFD itself.
        {"// \xCF\xF0\xE8", u"// \u6A61\u28E8"},
        {"\xEF\xBB\xBF", u"\u9518\u28BF"},
        {"\xEF\xBF\xBD", u"\u951F\u28BD"},
    };
    for (const auto &c : cases) {
        const auto decoded = decodeWithOffsets(c.bytes, TextEncoding::CodePage936).text;
        EXPECT_EQ(decoded, c.text) << c.bytes;
        EXPECT_EQ(encodeUtf16(decoded, TextEncoding::CodePage936), c.bytes) << c.bytes;
        // The same bytes must also survive the way through UTF-8.
        EXPECT_EQ(encodeCodePage(decodeCodePage(CodePageBytes(c.bytes))), CodePageBytes(c.bytes))
            << c.bytes;
    }
    // The other encodings keep U+FFFD for what they cannot read.
    EXPECT_EQ(decodeWithOffsets("a\xFF", TextEncoding::Utf8).text, u"a\uFFFD");
}

TEST(CodePage, OffsetsPointAtEachCharactersFirstByte)
{
    const auto decoded = decodeWithOffsets("a\xB0\xA1\x81\xFF\nb", TextEncoding::CodePage936);
    EXPECT_EQ(decoded.text, u"a\u554A\u2881\uF8F5\nb");
    // Six characters give seven offsets; the last is the length of the input, 7 bytes. The
    // double-byte character at 1 makes the next one start at 3.
    EXPECT_EQ(decoded.offsets, (std::vector<std::uint32_t> {0, 1, 3, 4, 5, 6, 7}));
}

// A placeholder is refused when the next byte would pair with it: U+2881 before "A" would give
// 0x81 0x41, which reads as one double-byte character. The patterns of 0x80 and 0xFF are refused
// because those bytes decode to other characters.
TEST(CodePage, EncodingIsStrict)
{
    const struct
    {
        const char *what;
        std::u16string text;
    } cases[] = {
        // Windows would give a best fit or '?' for these; the program must be told.
        {"katakana middle dot", u"\u30FB"},
        {"emoji", u"\U0001F600"},
        {"won sign", u"\u20A9"},
        {"A with grave", u"a\u00C0b"},
        // Default-ignorable characters, which ICU's own callback drops without a word.
        {"combining grapheme joiner", u"wind\u034F"},
        {"zero width space", u"a\u200Bb"},
        {"zero width joiner", u"\u200D"},
        {"word joiner", u"\u2060"},
        {"variation selector", u"\u4E00\uFE0F"},
        {"Mongolian vowel separator", u"\u180E"},
        {"byte-order mark", u"\uFEFF"},
        {"lone surrogate", u"a\xD800"},
        // Braille patterns that stand for no byte, or for one that would not read back.
        {"Braille below the placeholders", u"\u2801"},
        {"the pattern of 0x80, which is the euro sign", u"\u2880"},
        {"the pattern of 0xFF, which is U+F8F5", u"\u28FF"},
        {"a placeholder before a letter", u"\u2881A"},
        {"a placeholder before a double-byte character", u"\u2881\u554A"},
        {"a placeholder before another", u"\u28FE\u2881"},
        {"a placeholder before the euro sign", u"\u2881\u20AC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeUtf16(c.text, TextEncoding::CodePage936), std::nullopt) << c.what;
    EXPECT_EQ(encodeCodePage("\xFF\xFE"), std::nullopt) << "invalid UTF-8";
}

// Positions count UTF-8 bytes, so two Chinese characters put the next one at 6. When a placeholder
// would pair with what follows, the placeholder is named and not the letter after it. With two
// faults in the text, the first is reported.
TEST(CodePage, ARefusalNamesTheCharacterAndWhereItStands)
{
    const struct
    {
        std::string text;
        char32_t refused;
        std::size_t at;
    } cases[] = {
        {"😀", U'\U0001F600', 0},          {"中文😀x😀", U'\U0001F600', 6},
        {"中文a\u200Bb", U'\u200B', 7},   {"\u2881\u00C0", U'\u00C0', 3},
        {"ab\r\n\u034F", U'\u034F', 4},   {"ab\u2881c😀", U'\u2881', 2},
        {"ab😀\u2881c", U'\U0001F600', 2},
    };
    for (const auto &c : cases) {
        const auto result = encodeCodePageReporting(c.text);
        EXPECT_FALSE(result.bytes) << c.text;
        EXPECT_EQ(result.refused, c.refused) << c.text;
        EXPECT_EQ(result.refusedAt, c.at) << c.text;
    }
    EXPECT_EQ(encodeCodePageReporting("中\u2881").bytes, "\xD6\xD0\x81"_cp);
    // Each placeholder here is followed by a byte that cannot be a trail: a carriage return, a
    // space, 0xFF or "0". The expected "0" is a literal of its own because it would otherwise be
    // read as part of the hex escape.
    EXPECT_EQ(encodeCodePageReporting("\u2881\r\n\u28FE \u28B0\uF8F5\u28810").bytes,
              "\x81\r\n\xFE \xB0\xFF\x81"
              "0"_cp);
}

// The two forms of text do not mix: each conversion takes only its own form.
static_assert(!std::is_convertible_v<std::string, CodePageBytes>);
// Only implicit conversion is ruled out; the tests above still build CodePageBytes explicitly.
static_assert(!std::is_convertible_v<std::string_view, CodePageBytes>);
static_assert(!std::is_convertible_v<CodePageBytes, std::string_view>);
static_assert(!std::is_invocable_v<decltype(&decodeCodePage), std::string>);
static_assert(!std::is_invocable_v<decltype(&encodeCodePage), CodePageBytes>);
static_assert(!std::is_invocable_v<decltype(&writeScriptFile), std::filesystem::path, std::string>);

TEST(CodePage, Utf8TextRoundTripsThroughTheCodePage)
{
    const std::string text = "函数名:MOV 中文（一）€ \t";
    // ASSERT, because the result is dereferenced below. The text mixes ASCII, double-byte
    // characters and the euro sign, which takes the single byte 0x80.
    const auto bytes = encodeCodePage(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              "\xBA\xAF\xCA\xFD\xC3\xFB:MOV \xD6\xD0\xCE\xC4\xA3\xA8\xD2\xBB\xA3\xA9\x80 \t"_cp);
    EXPECT_EQ(decodeCodePage(*bytes), text);
}

} // namespace
} // namespace quorvane
