/*
 * Runs the existence check, the whole-file read and the content replacement against real files in
 * a temporary folder that each test makes for itself. Outside Windows, a fixture adds a program
 * folder and a temporary folder, so a test can count what a replacement leaves in either. Cases
 * that depend on permissions or a size limit run the replacement in a child process, which reports
 * success as 0 and failure as 1. The parent then compares bytes, inode, owner and folder entries
 * with what they were before.
 */
#include "platform/file_exists.h"
#include "platform/file_io.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#ifndef _WIN32
#include "child_process.h"
#include <sys/xattr.h>
#endif

namespace quorvane {
namespace {

TEST(FileExists, IsTrueForFilesOnly)
{
    test::TempFolder folder;
    test::writeBytes(folder / "file", "x");
    test::writeBytes(folder / "empty", "");
    std::filesystem::create_directory(folder / "dir");
#ifndef _WIN32 // links on Windows need a privilege
    // Link targets are relative to the link's own folder, so "file" means the file written above,
    // and the answer follows the link to its target.
    std::filesystem::create_symlink("file", folder / "link");
    std::filesystem::create_symlink("nothing", folder / "dangling");
    EXPECT_TRUE(fileExists(folder / "link"));
    EXPECT_FALSE(fileExists(folder / "dangling"));
#endif

    EXPECT_TRUE(fileExists(folder / "file"));
    EXPECT_TRUE(fileExists(folder / "empty"));
    EXPECT_FALSE(fileExists(folder / "dir"));
    EXPECT_FALSE(fileExists(folder / "missing"));
    // Here a regular file stands where a folder should be. The system reports that differently
    // from a missing name, yet the answer must still be a plain false.
    EXPECT_FALSE(fileExists(folder / "file" / "below"));
    EXPECT_FALSE(fileExists(""));
}

TEST(ReadFileBytes, GivesTheWholeFileOrNothing)
{
    test::TempFolder folder;
    // The length is given because the text holds a zero byte, where a plain literal would end. The
    // literal is split because b is a hex digit and would join the \xFF escape.
    const std::string bytes("a\0\r\n\xFF"
                            "b",
                            6);
    test::writeBytes(folder / "file", bytes);
    test::writeBytes(folder / "empty", "");
    std::filesystem::create_directory(folder / "dir");

    EXPECT_EQ(readFileBytes(folder / "file"), bytes);
    // An empty file is a successful read of nothing, distinct from std::nullopt, which means the
    // read failed.
    EXPECT_EQ(readFileBytes(folder / "empty"), "");
    EXPECT_EQ(readFileBytes(folder / "dir"), std::nullopt);
    EXPECT_EQ(readFileBytes(folder / "missing"), std::nullopt);
#ifndef _WIN32 // Windows pipes and devices have their own test
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readFileBytes(folder / "pipe"), std::nullopt) << "and does not wait for a writer";
    // This device never reaches an end, so a reader that waited for one would not return.
    EXPECT_EQ(readFileBytes("/dev/zero"), std::nullopt);
#endif
}

TEST(WriteFileAtomically, ReplacesTheWholeContent)
{
    test::TempFolder folder;
    const auto file = folder / "script.txt";
    // The old content is longer than the new, so a write that did not shorten the file would leave
    // a tail behind.
    test::writeBytes(file, "a much longer old content\r\n");
    ASSERT_TRUE(replaceFileContent(file, "abc\r\n"));
    EXPECT_EQ(test::readBytes(file), "abc\r\n");
    ASSERT_TRUE(replaceFileContent(folder / "new.txt", ""));
    EXPECT_EQ(test::readBytes(folder / "new.txt"), "");
}

#ifndef _WIN32 // users, modes, inodes and extended attributes; Windows has its own test
// Counts direct entries of whatever kind, without descending, so a leftover temporary file or
// backup raises the number.
std::size_t filesIn(const std::filesystem::path &folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// The program's folder and the user's temporary folder, both given to the unprivileged
// user, and the temporary folder set for the children.
class ReplaceFileContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(program);
        std::filesystem::create_directory(temporary);
        file = program / "file";
        test::writeBytes(file, "old bytes\r\n");
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
    // The environment belongs to the process, so a value left set would carry this test's path
    // into later tests.
    void TearDown() override { ::unsetenv("TMPDIR"); }

    // A file written in place keeps its inode, while a new file renamed over it brings another.
    ino_t inode() const
    {
        struct stat info = {};
        ::stat(file.c_str(), &info);
        return info.st_ino;
    }

    // Must stay declared before the two paths below, whose initialisers use it.
    test::TempFolder folder;
    std::filesystem::path program = folder / "program";
    std::filesystem::path temporary = folder / "temporary";
    std::filesystem::path file;
};

TEST_F(ReplaceFileContent, WritesInPlaceInAReadOnlyFolder)
{
    ::chmod(program.c_str(), 0555);
    test::handToUnprivilegedUser(folder.path());
    ::chmod(folder.path().c_str(), 0755);
    const ino_t before = inode();
    // Root passes over permission bits, so the call has to run as the unprivileged user for the
    // folder's mode to matter.
    const int result = test::runInChild([&] { return replaceFileContent(file, "new\r\n") ? 0 : 1; },
                                        {.unprivileged = true});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::readBytes(file), "new\r\n");
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(filesIn(program), 1u);
    EXPECT_EQ(filesIn(temporary), 0u) << "the backup is gone";

    EXPECT_EQ(test::runInChild([&] { return replaceFileContent(program / "new", "x") ? 0 : 1; },
                               {.unprivileged = true}),
              1)
        << "nothing can be created there";
}

TEST_F(ReplaceFileContent, KeepsHardLinksAndExtendedAttributes)
{
    // With two names on one inode, renaming a new file over one name would leave the other with
    // the old bytes.
    std::filesystem::create_hard_link(file, program / "other name");
    ASSERT_TRUE(replaceFileContent(file, "new content, longer than the old\r\n"));
    EXPECT_EQ(test::readBytes(program / "other name"), "new content, longer than the old\r\n");
    // Goes through the second name and shrinks the file from 34 bytes to 5, so truncation is
    // checked as well.
    ASSERT_TRUE(replaceFileContent(program / "other name", "short"));
    EXPECT_EQ(test::readBytes(file), "short");
    EXPECT_EQ(filesIn(temporary), 0u);

    const auto single = program / "single";
    test::writeBytes(single, "old");
    if (::setxattr(single.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    ASSERT_TRUE(replaceFileContent(single, "new"));
    // The four stored bytes have no terminating zero. The zeroed buffer supplies it for the string
    // comparison.
    char value[8] = {};
    EXPECT_EQ(::getxattr(single.c_str(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(test::readBytes(single), "new");
}

TEST_F(ReplaceFileContent, KeepsAnOwnerItCouldNotGiveANewFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to make";
    test::handToUnprivilegedUser(folder.path());
    // Another user's file that the unprivileged user may write through its group.
    const uid_t other = 12345;
    const gid_t group = test::unprivilegedUser().second;
    ASSERT_EQ(::chown(file.c_str(), other, group), 0);
    ::chmod(file.c_str(), 0664);
    const int result = test::runInChild([&] { return replaceFileContent(file, "new\r\n") ? 0 : 1; },
                                        {.unprivileged = true});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::readBytes(file), "new\r\n");
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other) << "written in place, so the owner stays";
    EXPECT_EQ(filesIn(program), 1u);
    EXPECT_EQ(filesIn(temporary), 0u);
}

TEST_F(ReplaceFileContent, AWritePastTheFileSizeLimitFailsAndLosesNothing)
{
    // 262144 bytes against a limit of 65536, so the write breaks off partway.
    const std::string big(256 * 1024, 'n');
    // The second name makes this file the one written in place, where old bytes are overwritten
    // and must be put back after the failure.
    std::filesystem::create_hard_link(file, program / "linked");
    const auto alone = program / "alone";
    test::writeBytes(alone, "alone\r\n");
    test::handToUnprivilegedUser(folder.path());
    // Atomic replacement and writing in place, each one past the limit.
    for (const auto &target : {alone, file}) {
        const std::string before = test::readBytes(target);
        const int result = test::runInChild([&] { return replaceFileContent(target, big) ? 0 : 1; },
                                            {.unprivileged = true, .fileSizeLimit = 64 * 1024});
        EXPECT_EQ(result, 1) << target << ": failed, not ended by SIGXFSZ (" << 128 + SIGXFSZ
                             << ")";
        EXPECT_EQ(test::readBytes(target), before) << target;
    }
    EXPECT_EQ(test::readBytes(program / "linked"), "old bytes\r\n");
    // The three are "file", "linked" and "alone".
    EXPECT_EQ(filesIn(program), 3u) << "no temporary file left";
    EXPECT_EQ(filesIn(temporary), 0u) << "the backup is gone once the old bytes are back";
}

#endif

} // namespace
} // namespace quorvane
