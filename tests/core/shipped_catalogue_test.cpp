#include "catalogue/catalogue_file.h"
#include "catalogue_source.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorvane {
namespace {

const std::filesystem::path shippedCatalogue = cataloguePath(QUORVANE_PROGRAM_DIR);
constexpr int shippedCommands = 166;

TEST(ShippedCatalogue, EveryCommandIsCompleteAndFitsItsLimits)
{
    const int highest = readHighestIndex(shippedCatalogue);
    ASSERT_EQ(highest, shippedCommands - 1);
    const auto names = readCommandNames(shippedCatalogue);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(shippedCommands));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "byte order of the name";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
        << "names are unique";

    for (int index = 0; index <= highest; ++index) {
        const std::string key = std::to_string(index);
        const auto name = readCatalogue(shippedCatalogue, commandsSection, key, 4096);
        const auto syntax = readCatalogue(shippedCatalogue, argsSection, key, 4096);
        const auto info = readCatalogue(shippedCatalogue, infoSection, key, 4096);
        EXPECT_GT(name.length, 0u) << key;
        EXPECT_GT(syntax.length, 0u) << name.text;
        EXPECT_LE(syntax.length, syntaxLimit - 1) << name.text;
        EXPECT_GT(info.length, 0u) << name.text;
        EXPECT_LE(info.length, infoLimit - 1) << name.text;
        EXPECT_EQ(name.text, names[static_cast<std::size_t>(index)]);
        EXPECT_TRUE(syntax.text.starts_with(name.text.substr(0, name.text.find('/'))))
            << "the syntax line starts with the command: " << name.text;
        for (const auto *text : {&name, &syntax, &info}) {
            EXPECT_EQ(text->text.find("\xEF\xBF\xBD"), std::string::npos) << text->text;
            EXPECT_EQ(encodeCodePage(text->text).value_or("").size(), text->length) << text->text;
        }
    }
}

TEST(CatalogueSource, RefusesALineTheProgramWouldNotShowWholeOrInPlace)
{
    std::string han; // 49 characters of two bytes each in code page 936
    for (int i = 0; i < 49; ++i)
        han += "字";
    std::string longInfo; // 511 such characters
    for (int i = 0; i < 511; ++i)
        longInfo += "字";
    const struct
    {
        const char *what;
        std::string source;
        std::string error; // empty: accepted
    } cases[] = {
        {"syntax of 99 bytes", "A\t" + std::string(99, 's') + "\td\n", ""},
        {"syntax of 100 bytes", "A\t" + std::string(100, 's') + "\td\n", "line 1: syntax over 99"},
        {"syntax counted in code page 936", "A\t" + han + "s\td\n", ""},
        {"syntax of 50 Chinese characters", "A\t" + han + "字\td\n", "syntax over 99"},
        {"description of 1023 bytes", "A\ts\t" + longInfo + "d\n", ""},
        {"description of 1024 bytes", "A\ts\t" + longInfo + "dd\n", "description over 1023"},
        {"directives first, then byte order", "# note\n#INC\ts\td\nBPHWC\ts\td\nBPHWCALL\ts\td\n",
         ""},
        {"name out of byte order", "BPHWS\ts\td\nBPHWC\ts\td\n",
         "line 2: the name is out of byte order"},
        {"name repeats", "MOV\ts\td\r\nMOV\ts\td\r\n", "line 2: the name repeats"},
        {"name repeats later", "A\ts\td\nB\ts\td\n\nA\ts\td\n", "line 4: the name repeats"},
        {"missing field", "A\ts\td\nB\ts\n", "line 2: not three fields"},
        {"no name", "\ts\td\n", "no name"},
        {"not in code page 936", "A\ts\t\xF0\x9F\x98\x80\n", "code page 936"},
    };
    for (const auto &c : cases) {
        const CatalogueSource source = readCatalogueSource(c.source);
        if (c.error.empty()) {
            EXPECT_EQ(source.error, "") << c.what;
            EXPECT_FALSE(source.commands.empty()) << c.what;
        } else {
            EXPECT_NE(source.error.find(c.error), std::string::npos)
                << c.what << ": " << source.error;
            EXPECT_TRUE(source.commands.empty()) << c.what;
        }
    }
}

TEST(ShippedCatalogue, IsWrittenAsTheWindowsFunctionsWriteIt)
{
    const auto bytes = readFileBytes(shippedCatalogue);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(
        bytes->starts_with("[total]\r\ncmdtotal=165\r\n[commands]\r\n0=#INC\r\n1=#LOG\r\n"));
    EXPECT_TRUE(bytes->ends_with("\r\n"));
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < bytes->size(); ++pos) {
        if ((*bytes)[pos] == '\n') {
            ASSERT_GT(pos, 0u);
            EXPECT_EQ((*bytes)[pos - 1], '\r') << "line " << lines;
            ++lines;
        }
        if ((*bytes)[pos] == '\r') {
            EXPECT_EQ((*bytes)[pos + 1], '\n');
        }
    }
    EXPECT_EQ(lines, 4u + 3u * static_cast<std::size_t>(shippedCommands) + 1u);
    EXPECT_EQ(bytes->find(" = "), std::string::npos);
}

} // namespace
} // namespace quorvane
