#include "catalogue/add_command.h"
#include "catalogue/catalogue_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

class AddCommandTest : public ::testing::Test
{
protected:
    test::TempFolder folder;
    std::filesystem::path catalogue = cataloguePath(folder.path());
};

TEST_F(AddCommandTest, FilesTheCommandAndItsHighestIndexTogether)
{
    test::writeBytes(catalogue,
                     "[total]\r\ncmdtotal=1\r\n[commands]\r\n0=A\r\n1=B\r\n[args]\r\n"
                     "0=A x\r\n[info]\r\n0=a\r\n");
    ASSERT_EQ(addCommand(catalogue, 2, " 移动 ", "", "说明"), AddCommand::Added);
    EXPECT_EQ(test::readBytes(catalogue),
              "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=A\r\n1=B\r\n2=\" \xD2\xC6\xB6\xAF \"\r\n"
              "[args]\r\n0=A x\r\n2=\r\n[info]\r\n0=a\r\n2=\xCB\xB5\xC3\xF7\r\n");
    EXPECT_EQ(readCommandNames(catalogue), (std::vector<std::string> {"A", "B", " 移动 "}));

    ASSERT_EQ(addCommand(catalogue, 3, " 移动 ", "x", "again"), AddCommand::Added);
    EXPECT_EQ(readCommandNames(catalogue).size(), 4u) << "the same name twice";
}

TEST_F(AddCommandTest, TheFirstCommandCreatesTheCatalogue)
{
    ASSERT_EQ(addCommand(catalogue, 0, "MOV", "MOV a, b", "copy"), AddCommand::Added);
    EXPECT_EQ(test::readBytes(catalogue),
              "[commands]\r\n0=MOV\r\n[args]\r\n0=MOV a, b\r\n[info]\r\n"
              "0=copy\r\n[total]\r\ncmdtotal=0\r\n");
}

TEST_F(AddCommandTest, RefusesAndWritesNothing)
{
    const std::string original = "[total]\r\ncmdtotal=-1\r\n";
    const struct
    {
        const char *what;
        int count;
        const char *name;
        const char *description;
        AddCommand expected;
    } cases[] = {
        {"empty name", 0, "", "d", AddCommand::Incomplete},
        {"blank name", 0, "   ", "d", AddCommand::Incomplete},
        {"blank description", 0, "n", "  ", AddCommand::Incomplete},
        {"full", maxCommandCount, "n", "d", AddCommand::CatalogueFull},
        {"not in the code page", 0, "n", "表情😀", AddCommand::Unrepresentable},
        {"line break", 0, "n", "a\nb", AddCommand::WriteFailed},
    };
    for (const auto &c : cases) {
        test::writeBytes(catalogue, original);
        EXPECT_EQ(addCommand(catalogue, c.count, c.name, "s", c.description), c.expected) << c.what;
        EXPECT_EQ(test::readBytes(catalogue), original) << c.what;
    }
    EXPECT_EQ(addCommand(catalogue, maxCommandCount - 1, "n", "", "d"), AddCommand::Added);
    EXPECT_EQ(readHighestIndex(catalogue), maxHighestIndex);

#ifndef _WIN32 // a Windows folder's read-only attribute does not stop writes in it
    test::writeBytes(catalogue, original);
    ::chmod(folder.path().c_str(), 0555);
    EXPECT_EQ(addCommand(catalogue, 0, "n", "s", "d"), AddCommand::WriteFailed);
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(test::readBytes(catalogue), original);
#endif
}

} // namespace
} // namespace quorvane
