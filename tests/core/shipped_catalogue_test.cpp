#include "catalogue/catalogue_file.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorvane {
namespace {

const std::filesystem::path shippedCatalogue = cataloguePath(QUORVANE_PROGRAM_DIR);

TEST(ShippedCatalogue, EveryCommandIsCompleteAndFitsItsLimits)
{
    const int highest = readHighestIndex(shippedCatalogue);
    ASSERT_EQ(highest, 99);
    const auto names = readCommandNames(shippedCatalogue);
    ASSERT_EQ(names.size(), 100u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "alphabetical by name";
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

TEST(ShippedCatalogue, IsWrittenAsTheWindowsFunctionsWriteIt)
{
    const auto bytes = readFileBytes(shippedCatalogue);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->starts_with("[total]\r\ncmdtotal=99\r\n[commands]\r\n0=#INC\r\n"));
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
    EXPECT_EQ(lines, 4u + 3u * 100u + 1u);
    EXPECT_EQ(bytes->find(" = "), std::string::npos);
}

} // namespace
} // namespace quorvane
