/*
 * These tests write raw catalogue bytes to a file, read them back and compare names, syntax lines
 * and descriptions with what is expected. The first two work on the number and key parsers alone;
 * the fixture gives each of the others a fresh folder and the catalogue's path inside it. The
 * reading tests cover which keys count, how far the highest index reaches and where long values
 * are cut. The last two go the other way and compare the stored bytes after writes that succeed
 * and writes that are refused.
 */
#include "catalogue/catalogue_file.h"
#include "platform/code_page.h"
#include "platform/profile_string.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace quorvane {
namespace {

TEST(HighestIndex, IsTheLeadingNumberBoundedToTheIndexRange)
{
    // Reading stops at the first character that is no digit, so "7x" gives 7 and "abc" gives 0.
    // Results are held between -1 and 32766: "-5" becomes -1 and "32767" becomes 32766. The
    // 20-digit rows would overflow a 64-bit integer and must still land on a bound instead of
    // wrapping.
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {
        {"", 0},
        {"-1", -1},
        {"0", 0},
        {"7", 7},
        {"74", 74},
        {"99", 99},
        {"100", 100},
        {"7x", 7},
        {"abc", 0},
        {"-", 0},
        {"+3", 3},
        {"-5", -1},
        {"32766", 32766},
        {"32767", 32766},
        {"99999", 32766},
        {"2147483648", 32766},
        {"99999999999999999999", 32766},
        {"-99999999999999999999", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseHighestIndex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(CommandKey, IsTheIndexAsDecimalTextAndNothingElse)
{
    // A key counts if it is spelled just as an index is written, so "01", "-0" and "+1" give no
    // index. Unlike the highest index, a key out of range is refused, not bounded: "32767" gives
    // nothing.
    const struct
    {
        const char *key;
        std::optional<int> index;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"10", 10},
        {"32766", 32766},
        {"-1", -1},
        {"32767", std::nullopt},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"01", std::nullopt},
        {"00", std::nullopt},
        {"-0", std::nullopt},
        {"-01", std::nullopt},
        {"-2", std::nullopt},
        {"+1", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1 0", std::nullopt},
        {"1.0", std::nullopt},
        {"0x1", std::nullopt},
        {"1e2", std::nullopt},
        {"1a", std::nullopt},
        {"\xA3\xB1", std::nullopt}, // a full-width 1 in the code page
    };
    for (const auto &c : cases)
        EXPECT_EQ(commandIndexOfKey(c.key), c.index) << '"' << c.key << '"';
    // Covers the whole range in both directions. ASSERT stops at the first mismatch, so one
    // mistake does not print thousands of failures.
    for (int index = minHighestIndex; index <= maxHighestIndex; ++index)
        ASSERT_EQ(commandIndexOfKey(commandKey(index)), index);
}

class CatalogueFile : public ::testing::Test
{
protected:
    // Must stay above the path: members are initialised in the order of declaration, and the path
    // is built from this folder.
    test::TempFolder folder;
    std::filesystem::path file = cataloguePath(folder.path());
};

TEST_F(CatalogueFile, LivesInTheProgramFolder)
{
    EXPECT_EQ(file, folder.path() / "Chinese.lst");
}

TEST_F(CatalogueFile, NamesFollowTheHighestIndex)
{
    // cmdtotal is the highest index, not a count: 0 gives one name, 3 gives four and -1 gives
    // none. Entries above it are dropped, such as 1=BP under cmdtotal=0.
    const struct
    {
        const char *what;
        std::string file;
        std::vector<std::string> names;
    } cases[] = {
        {"one command", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=MOV\r\n1=BP\r\n", {"MOV"}},
        {"none", "[total]\r\ncmdtotal=-1\r\n[commands]\r\n0=MOV\r\n", {}},
        {"nothing stored counts as 0", "[commands]\r\n0=MOV\r\n1=BP\r\n", {"MOV"}},
        {"empty cmdtotal counts as 0", "[total]\r\ncmdtotal=\r\n[commands]\r\n0=MOV\r\n", {"MOV"}},
        {"gaps stay empty",
         "[total]\r\ncmdtotal=3\r\n[commands]\r\n0=A\r\n2=C\r\n",
         {"A", "", "C", ""}},
        {"decoded from the code page",
         "[total]\r\ncmdtotal=1\r\n[commands]\r\n0=\xD2\xC6\xB6\xAF\r\n1=\x81\r\n",
         {"移动", "\xE2\xA2\x81"}}, // the placeholder of byte 0x81
    };
    for (const auto &c : cases) {
        test::writeBytes(file, c.file);
        EXPECT_EQ(readCommandNames(file), c.names) << c.what;
    }
}

TEST_F(CatalogueFile, ListAndDetailsReadTheSameKeys)
{
    const struct
    {
        const char *what;
        std::string lines;
        std::vector<std::string> values; // under index 0, 1 and 2
        bool upperCaseSections = false;
    } cases[] = {
        {"plain", "0=a\r\n1=b\r\n2=c\r\n", {"a", "b", "c"}},
        {"leading zero", "01=x\r\n002=y\r\n", {"", "", ""}},
        {"leading zero before the key", "01=x\r\n1=b\r\n", {"", "b", ""}},
        {"zeros", "00=x\r\n000=y\r\n", {"", "", ""}},
        {"blanks around the key", " 1\t=b\r\n\t2 =c\r\n", {"", "b", "c"}},
        {"blank inside the key", "1 0=x\r\n0 1=y\r\n", {"", "", ""}},
        {"sign", "+1=x\r\n-0=y\r\n-2=z\r\n", {"", "", ""}},
        {"not decimal", "0x1=x\r\n1.0=y\r\n2a=z\r\n=w\r\n", {"", "", ""}},
        {"first of a repeated key", "1=first\r\n1=second\r\n", {"", "first", ""}},
        {"repeat after a leading zero", "01=x\r\n1=y\r\n1=z\r\n", {"", "y", ""}},
        {"full-width digit", "\xA3\xB1=x\r\n", {"", "", ""}},
        {"sections in upper case", "0=a\r\n", {"a", "", ""}, true},
    };
    for (const auto &c : cases) {
        // A highest index of 2 makes the list three names long in every case, so that it can be
        // compared with the three expected values even where no key matches.
        std::string bytes = "[total]\r\ncmdtotal=2\r\n";
        // The same lines go under all three sections, so one expected value serves for the name,
        // the syntax line and the description of an index.
        for (const auto section : {commandsSection, argsSection, infoSection}) {
            std::string name(section);
            if (c.upperCaseSections)
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            bytes += "[" + name + "]\r\n" + c.lines;
        }
        test::writeBytes(file, bytes);
        EXPECT_EQ(readCommandNames(file), c.values) << c.what;
        const auto document = readProfileDocument(file);
        for (int index = 0; index < 3; ++index) {
            const auto &expected = c.values[static_cast<std::size_t>(index)];
            const auto details = readSyntaxAndDescription(file, index);
            EXPECT_EQ(details.syntax, expected) << c.what << ", index " << index;
            EXPECT_EQ(details.description, expected) << c.what << ", index " << index;
            // The profile layer returns code page bytes, so they are decoded before the
            // comparison. This keeps the list reader, the details reader and the plain key lookup
            // in agreement on odd keys.
            EXPECT_EQ(decodeCodePage(document.value(commandsSection, commandKey(index), nameLimit)),
                      expected)
                << c.what << ": the profile layer reads the same, index " << index;
        }
    }
}

TEST_F(CatalogueFile, ReadsPastOneHundredCommands)
{
    std::string bytes = "[total]\r\ncmdtotal=149\r\n[commands]\r\n";
    for (int i = 0; i < 150; ++i)
        bytes += std::to_string(i) + "=C" + std::to_string(i) + "\r\n";
    test::writeBytes(file, bytes);
    const auto names = readCommandNames(file);
    ASSERT_EQ(names.size(), 150u);
    EXPECT_EQ(names[0], "C0");
    EXPECT_EQ(names[149], "C149");
}

TEST_F(CatalogueFile, ReadsAreCutAtTheirLimits)
{
    // Syntax lines are cut at 99 bytes, names and descriptions at 1023. Values of exactly 99 and
    // 1023 bytes stand beside longer ones, so a limit that is off by one shows.
    const std::string syntax150(150, 's');
    const std::string info2000(2000, 'i');
    test::writeBytes(file,
                     "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=" + std::string(1500, 'n')
                         + "\r\n[args]\r\n0=" + std::string(99, 'a') + "\r\n1=" + syntax150
                         + "\r\n[info]\r\n1=" + info2000 + "\r\n2=" + std::string(1023, 'j')
                         + "\r\n");
    EXPECT_EQ(readSyntaxAndDescription(file, 0).syntax, std::string(99, 'a'));
    EXPECT_EQ(readSyntaxAndDescription(file, 1).syntax, std::string(99, 's'));
    EXPECT_EQ(readSyntaxAndDescription(file, 1).description, std::string(1023, 'i'));
    EXPECT_EQ(readSyntaxAndDescription(file, 2).description, std::string(1023, 'j'));
    EXPECT_EQ(readCommandNames(file), std::vector<std::string> {std::string(1023, 'n')});
}

TEST_F(CatalogueFile, LimitsCountCodePageBytes)
{
    // 600 characters of two bytes make 1200 bytes. The limit of 1023 is odd, so the cut falls back
    // to 1022 bytes, which are 511 whole characters.
    std::string moves;
    for (int i = 0; i < 600; ++i)
        moves += "\xD2\xC6";
    test::writeBytes(file, "[info]\r\n0=\xD2\xC6\xB6\xAF MOV\r\n1=" + moves + "\r\n");
    EXPECT_EQ(readSyntaxAndDescription(file, 0).description, "移动 MOV");
    std::string cut;
    for (int i = 0; i < 511; ++i)
        cut += "移";
    EXPECT_EQ(readSyntaxAndDescription(file, 1).description, cut)
        << "1023 bytes would end in half a character";
    // A key that is not there and a file that is not there both read as empty text.
    EXPECT_EQ(readSyntaxAndDescription(file, 2).description, "");
    EXPECT_EQ(readSyntaxAndDescription(folder / "missing.lst", 0).description, "");
}

TEST_F(CatalogueFile, WritesRoundTripAndStoreTheHighestIndex)
{
    ASSERT_EQ(writeCatalogue(file,
                             {{commandsSection, "5", " 移动 "},
                              {argsSection, "5", ""},
                              {infoSection, "5", "\"说明\""}}),
              CatalogueWrite::Written);
    // The highest index is stored in a step of its own. Without it a missing cmdtotal would count
    // as 0, and the list would end before index 5.
    ASSERT_TRUE(storeHighestIndex(file, 5));
    const auto names = readCommandNames(file);
    ASSERT_EQ(names.size(), 6u) << "the highest index read back";
    EXPECT_EQ(names[5], " 移动 ");
    EXPECT_EQ(readSyntaxAndDescription(file, 5).syntax, "");
    EXPECT_EQ(readSyntaxAndDescription(file, 5).description, "\"说明\"");
    // Outer blanks would be lost on reading, so that value is stored in quotes; a value that has
    // quotes of its own gets a second pair around them. The sections stand in the order in which
    // they were first written.
    EXPECT_EQ(test::readBytes(file),
              "[commands]\r\n5=\" \xD2\xC6\xB6\xAF \"\r\n[args]\r\n5=\r\n[info]\r\n"
              "5=\"\"\xCB\xB5\xC3\xF7\"\"\r\n[total]\r\ncmdtotal=5\r\n");
}

TEST_F(CatalogueFile, RefusedWritesChangeNothing)
{
    const std::string original = "[total]\r\ncmdtotal=-1\r\n";
    test::writeBytes(file, original);
    // The emoji has no form in the code page, and a line break would split the value over two
    // lines of the file. Each gives its own result, and the bytes on disk stay as they were.
    EXPECT_EQ(writeCatalogue(file, commandsSection, "0", "表情😀"), CatalogueWrite::Unrepresentable);
    EXPECT_EQ(writeCatalogue(file, infoSection, "0", "two\r\nlines"), CatalogueWrite::Refused);
    EXPECT_EQ(test::readBytes(file), original);
}

} // namespace
} // namespace quorvane
