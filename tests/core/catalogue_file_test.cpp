#include "catalogue/catalogue_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(HighestIndex, IsTheLeadingNumberBoundedToTheIndexRange)
{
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

class CatalogueFile : public ::testing::Test
{
protected:
    test::TempFolder folder;
    std::filesystem::path file = cataloguePath(folder.path());
};

TEST_F(CatalogueFile, LivesInTheProgramFolder)
{
    EXPECT_EQ(file, folder.path() / "Chinese.lst");
}

TEST_F(CatalogueFile, NamesFollowTheHighestIndex)
{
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
    const std::string syntax150(150, 's');
    const std::string info2000(2000, 'i');
    test::writeBytes(file,
                     "[args]\r\n0=" + std::string(99, 'a') + "\r\n1=" + syntax150
                         + "\r\n[info]\r\n1=" + info2000 + "\r\n2=" + std::string(1023, 'j')
                         + "\r\n");
    EXPECT_EQ(readCatalogue(file, argsSection, "0", syntaxLimit).text, std::string(99, 'a'));
    EXPECT_EQ(readCatalogue(file, argsSection, "1", syntaxLimit).length, 99u);
    EXPECT_EQ(readCatalogue(file, infoSection, "1", infoLimit).text, std::string(1023, 'i'));
    EXPECT_EQ(readCatalogue(file, infoSection, "2", infoLimit).length, 1023u);
}

TEST_F(CatalogueFile, LengthCountsCodePageBytes)
{
    test::writeBytes(file, "[info]\r\n0=\xD2\xC6\xB6\xAF MOV\r\n");
    const auto read = readCatalogue(file, infoSection, "0", infoLimit);
    EXPECT_EQ(read.length, 8u);
    EXPECT_EQ(read.text, "移动 MOV");
    EXPECT_EQ(readCatalogue(file, infoSection, "1", infoLimit).length, 0u);
    EXPECT_EQ(readCatalogue(folder / "missing.lst", infoSection, "0", infoLimit).length, 0u);
}

TEST_F(CatalogueFile, WritesRoundTripAndStoreTheHighestIndex)
{
    ASSERT_EQ(writeCatalogue(file,
                             {{commandsSection, "5", " 移动 "},
                              {argsSection, "5", ""},
                              {infoSection, "5", "\"说明\""}}),
              CatalogueWrite::Written);
    ASSERT_TRUE(storeHighestIndex(file, 5));
    EXPECT_EQ(readCatalogue(file, commandsSection, "5", nameLimit).text, " 移动 ");
    EXPECT_EQ(readCatalogue(file, argsSection, "5", syntaxLimit).length, 0u);
    EXPECT_EQ(readCatalogue(file, infoSection, "5", infoLimit).text, "\"说明\"");
    EXPECT_EQ(readHighestIndex(file), 5);
    EXPECT_EQ(test::readBytes(file),
              "[commands]\r\n5=\" \xD2\xC6\xB6\xAF \"\r\n[args]\r\n5=\r\n[info]\r\n"
              "5=\"\"\xCB\xB5\xC3\xF7\"\"\r\n[total]\r\ncmdtotal=5\r\n");
}

TEST_F(CatalogueFile, RefusedWritesChangeNothing)
{
    const std::string original = "[total]\r\ncmdtotal=-1\r\n";
    test::writeBytes(file, original);
    EXPECT_EQ(writeCatalogue(file, commandsSection, "0", "表情😀"), CatalogueWrite::Unrepresentable);
    EXPECT_EQ(writeCatalogue(file, infoSection, "0", "two\r\nlines"), CatalogueWrite::Refused);
    EXPECT_EQ(test::readBytes(file), original);
}

} // namespace
} // namespace quorvane
