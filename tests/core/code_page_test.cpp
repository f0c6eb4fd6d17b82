#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(CodePage, EveryDoubleByteCodeDecodesToOneCharacterAndBack)
{
    int codes = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string bytes {static_cast<char>(lead), static_cast<char>(trail)};
            const auto decoded = decodeWithOffsets(bytes, TextEncoding::CodePage936).text;
            ASSERT_EQ(decoded.size(), 1u) << std::hex << lead << ' ' << trail;
            ASSERT_NE(decoded[0], u'\xFFFD') << std::hex << lead << ' ' << trail;
            ASSERT_EQ(encodeUtf16(decoded, TextEncoding::CodePage936), bytes)
                << std::hex << lead << ' ' << trail;
            ++codes;
        }
    }
    EXPECT_EQ(codes, 23940);
}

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

TEST(CodePage, InvalidSequencesBecomeReplacementCharacters)
{
    const struct
    {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\x81", u"\uFFFD"},         {"a\x81", u"a\uFFFD"},      {"\x81\r\n", u"\uFFFD\r\n"},
        {"\x81\x7F", u"\uFFFD\x7F"}, {"\x81\x30z", u"\uFFFD0z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeWithOffsets(c.bytes, TextEncoding::CodePage936).text, c.text) << c.bytes;
}

TEST(CodePage, OffsetsPointAtEachCharactersFirstByte)
{
    const auto decoded = decodeWithOffsets("a\xB0\xA1\x81\nb", TextEncoding::CodePage936);
    EXPECT_EQ(decoded.text, u"a\u554A\uFFFD\nb");
    EXPECT_EQ(decoded.offsets, (std::vector<std::uint32_t> {0, 1, 3, 4, 5, 6}));
}

TEST(CodePage, EncodingIsStrict)
{
    // Windows would give a best fit or '?' for these; the program must be told.
    for (const std::u16string text : {u"\u30FB", u"\U0001F600", u"\u20A9", u"a\u00C0b"})
        EXPECT_EQ(encodeUtf16(text, TextEncoding::CodePage936), std::nullopt);
    EXPECT_EQ(encodeCodePage("\xFF\xFE"), std::nullopt) << "invalid UTF-8";
}

TEST(CodePage, Utf8TextRoundTripsThroughTheCodePage)
{
    const std::string text = "函数名:MOV 中文（一）€ \t";
    const auto bytes = encodeCodePage(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              "\xBA\xAF\xCA\xFD\xC3\xFB:MOV \xD6\xD0\xCE\xC4\xA3\xA8\xD2\xBB\xA3\xA9\x80 \t");
    EXPECT_EQ(decodeCodePage(*bytes), text);
}

} // namespace
} // namespace quorvane
