// The commands a script may use, read from a catalogue file.
#include "catalogue/catalogue_commands.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Code page 936: "复制" is B8 B4 D6 C6, "一个值" D2 BB B8 F6 D6 B5. Index 1 repeats a name in
// another case, quoted to keep its blanks; index 3 lies beyond the highest index.
constexpr std::string_view catalogue =
    "[total]\r\ncmdtotal=2\r\n"
    "[commands]\r\n0=MOV\r\n1=\" Mov \"\r\n2=\xB8\xB4\xD6\xC6\r\n"
    "3=BEYOND\r\n"
    "[args]\r\n0=MOV dest, src\r\n2=\xB8\xB4\xD6\xC6 a\r\n"
    "[info]\r\n0=\xB8\xB4\xD6\xC6\xD2\xBB\xB8\xF6\xD6\xB5\r\n";

TEST(CatalogueCommands, LoadsNamesSyntaxLinesAndDescriptionsOnRequest)
{
    const test::TempFolder folder;
    const auto file = folder.path() / "Chinese.lst";
    test::writeBytes(file, std::string(catalogue));

    const auto commands = loadCommandSet(file);
    ASSERT_TRUE(commands);
    const auto &entries = commands->catalogue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "MOV");
    EXPECT_EQ(entries[0].syntax, "MOV dest, src");
    EXPECT_EQ(entries[1].name, " Mov ") << "as the catalogue stores it";
    EXPECT_EQ(entries[1].syntax, "");
    EXPECT_EQ(entries[2].name, "复制");
    EXPECT_EQ(entries[2].syntax, "复制 a");
    for (const auto &entry : entries)
        EXPECT_EQ(entry.description, "") << "not asked for";

    const auto *mov = commands->find("mov");
    ASSERT_TRUE(mov);
    EXPECT_EQ(mov->catalogueIndex, 0) << "the first entry of a name counts";
    EXPECT_EQ(mov->displayName, "MOV");
    const auto *added = commands->find("复制");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->inCatalogue);
    EXPECT_EQ(added->counts(), language::countBit(1));
    EXPECT_FALSE(commands->find("beyond"));
    ASSERT_TRUE(commands->find("jmp")) << "the engine's own commands too";
    EXPECT_FALSE(commands->find("jmp")->inCatalogue);

    const auto described = loadCommandSet(file, true);
    ASSERT_TRUE(described);
    ASSERT_EQ(described->catalogue().size(), 3u);
    EXPECT_EQ(described->catalogue()[0].description, "复制一个值");
    EXPECT_EQ(described->catalogue()[1].description, "");
}

TEST(CatalogueCommands, AMissingFileGivesNothing)
{
    const test::TempFolder folder;
    EXPECT_FALSE(loadCommandSet(folder.path() / "Chinese.lst"));
    EXPECT_FALSE(loadCommandSet(folder.path(), true)) << "a folder is no catalogue";
}

} // namespace
} // namespace quorvane
