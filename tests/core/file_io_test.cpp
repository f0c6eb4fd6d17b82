#include "platform/file_exists.h"
#include "platform/file_io.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

TEST(FileExists, IsTrueForFilesOnly)
{
    test::TempFolder folder;
    test::writeBytes(folder / "file", "x");
    test::writeBytes(folder / "empty", "");
    std::filesystem::create_directory(folder / "dir");
#ifndef _WIN32 // links on Windows need a privilege
    std::filesystem::create_symlink("file", folder / "link");
    std::filesystem::create_symlink("nothing", folder / "dangling");
    EXPECT_TRUE(fileExists(folder / "link"));
    EXPECT_FALSE(fileExists(folder / "dangling"));
#endif

    EXPECT_TRUE(fileExists(folder / "file"));
    EXPECT_TRUE(fileExists(folder / "empty"));
    EXPECT_FALSE(fileExists(folder / "dir"));
    EXPECT_FALSE(fileExists(folder / "missing"));
    EXPECT_FALSE(fileExists(folder / "file" / "below"));
    EXPECT_FALSE(fileExists(""));
}

TEST(ReadFileBytes, GivesTheWholeFileOrNothing)
{
    test::TempFolder folder;
    const std::string bytes("a\0\r\n\xFF"
                            "b",
                            6);
    test::writeBytes(folder / "file", bytes);
    test::writeBytes(folder / "empty", "");
    std::filesystem::create_directory(folder / "dir");

    EXPECT_EQ(readFileBytes(folder / "file"), bytes);
    EXPECT_EQ(readFileBytes(folder / "empty"), "");
    EXPECT_EQ(readFileBytes(folder / "dir"), std::nullopt);
    EXPECT_EQ(readFileBytes(folder / "missing"), std::nullopt);
#ifndef _WIN32 // Windows pipes and devices have their own test
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readFileBytes(folder / "pipe"), std::nullopt) << "and does not wait for a writer";
    EXPECT_EQ(readFileBytes("/dev/zero"), std::nullopt);
#endif
}

TEST(WriteFileAtomically, ReplacesTheWholeContent)
{
    test::TempFolder folder;
    const auto file = folder / "script.txt";
    test::writeBytes(file, "a much longer old content\r\n");
    ASSERT_TRUE(writeFileAtomically(file, "abc\r\n"));
    EXPECT_EQ(test::readBytes(file), "abc\r\n");
    ASSERT_TRUE(writeFileAtomically(folder / "new.txt", ""));
    EXPECT_EQ(test::readBytes(folder / "new.txt"), "");
}

} // namespace
} // namespace quorvane
