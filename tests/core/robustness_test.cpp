/*
 * Interrupts writes and feeds damaged input to check that a file on disk is never left half
 * written. Three tests share killWhileWriting, which kills a writing child process and compares
 * the file with the two contents it may hold. Two more make writes run out of room, by a small
 * tmpfs and by a file size limit, and expect a reported failure, untouched files and no temporary
 * ones. These five need POSIX calls and are not built on Windows. The last test runs everywhere
 * and reads malformed catalogues, each with a fixed expected result.
 */
#include "catalogue/catalogue_file.h"
#include "core_steps.h"
#include "platform/file_io.h"
#include "platform/profile_string.h"
#include "script/script_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#ifndef _WIN32
#include "child_process.h"
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

using namespace std::string_literals;

#ifndef _WIN32 // fork, kill, tmpfs, users and file-size limits
// Counts the files with the extension .tmp directly in the folder, without looking into
// subfolders. Each comparison adds 0 or 1.
std::size_t temporaryFilesIn(const std::filesystem::path &folder)
{
    std::size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        count += entry.path().extension() == ".tmp";
    return count;
}

// A child rewrites the file in a loop between two contents; it is killed at random moments,
// and every time the file must hold one content or the other, whole.
template<typename Write>
void killWhileWriting(const std::filesystem::path &file, const std::string &first,
                      const std::string &second, Write write)
{
    // The first content has to be there before the first fork, since a child may be killed before
    // it has written anything.
    test::writeBytes(file, first);
    // A fixed seed gives the same series of delays on each run, though where a kill lands still
    // depends on the scheduler. The delays lie between 0 and 4000 microseconds.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into the test program and run
            // the remaining tests a second time. Only the kill ends it.
            for (bool toSecond = true;; toSecond = !toSecond)
                write(toSecond);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the file is read, and keeps 200 ended
        // processes from piling up.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = test::readBytes(file);
        // The next round goes on with whatever this one left, so both contents occur as the
        // starting point.
        ASSERT_TRUE(now == first || now == second)
            << "round " << round << ": " << now.size() << " bytes";
    }
}

TEST(Robustness, AKilledFileReplacementLeavesTheOldOrTheNewFile)
{
    // Nothing but the replacement in the loop, so that most kills land inside it.
    test::TempFolder folder;
    const auto file = folder / "file";
    // The contents differ in letter and in length, 262144 and 131089 bytes. A cut file, a mixture
    // of both or a leftover tail therefore matches neither.
    const std::string first(256 * 1024, 'a');
    const std::string second(128 * 1024 + 17, 'b');
    killWhileWriting(file, first, second,
                     [&](bool toSecond) { replaceFileContent(file, toSecond ? second : first); });
}

TEST(Robustness, AKilledCatalogueWriteLeavesTheOldOrTheNewFile)
{
    test::TempFolder folder;
    const auto file = cataloguePath(folder.path());
    // Gives 300 values of 40 to 89 bytes. Keys and lengths do not depend on the letter, so writing
    // one set over the other replaces each line in place.
    const auto entries = [](char fill) {
        std::vector<ProfileEntry> all;
        for (int i = 0; i < 300; ++i)
            all.push_back(
                {"info", std::to_string(i), CodePageBytes(std::string(40 + i % 50, fill))});
        return all;
    };
    // Works out the expected file in memory by setting the same entries in an empty document. This
    // matches the file on disk because the keys and their order are the same in both sets.
    const auto contentOf = [&](char fill) {
        ProfileDocument document;
        for (const auto &entry : entries(fill))
            document.setValue(entry.section, entry.key, entry.value);
        return document.bytes();
    };
    const std::string first = contentOf('a');
    const std::string second = contentOf('b');
    killWhileWriting(file, first, second, [&](bool toSecond) {
        writeProfileStrings(file, entries(toSecond ? 'b' : 'a'));
    });
}

TEST(Robustness, AKilledScriptSaveLeavesTheOldOrTheNewFile)
{
    test::TempFolder folder;
    const auto file = folder / "script.txt";
    std::string first, second;
    for (int i = 0; i < 5000; ++i) {
        first += "mov x, " + std::to_string(i) + "\r\n";
        second += "// 第 " + std::to_string(i) + " 行\r\n";
    }
    const std::string firstBytes = first + "\r\n";
    // The script is given as UTF-8 and saved in the code page with one more line break at the end,
    // so the expected bytes are converted first. The other text is plain ASCII and needs no
    // conversion.
    const std::string secondBytes = encodeCodePage(second)->bytes() + "\r\n";
    killWhileWriting(file, firstBytes, secondBytes,
                     [&](bool toSecond) { test::saveScript(file, toSecond ? second : first); });
}

TEST(Robustness, AFullDiskLosesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    test::TempFolder folder;
    const auto disk = folder / "disk";
    std::filesystem::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Unmounts on every way out of the test, a failed assertion included. It is declared after the
    // temporary folder and so destroyed before it, which frees the mount point before the folder
    // is removed.
    struct Unmount
    {
        std::filesystem::path at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount {disk};

    const auto catalogue = cataloguePath(disk);
    const std::string original =
        "[total]\r\ncmdtotal=0\r\n[info]\r\n0=" + std::string(60000, 'i') + "\r\n";
    test::writeBytes(catalogue, original);
    const auto script = disk / "script.txt";
    test::writeBytes(script, "old script\r\n");
    // What is left is less than either file needs for its new copy.
    test::writeBytes(disk / "filler", std::string(256 * 1024 - 60000 - 32 * 1024, 'f'));
    // Only the length of this string matters: it grows by one each round and gives the filler
    // files different names.
    std::string room;
    // Takes half of the free space each time until less than 4096 bytes are left. With pages of
    // that size and 12288 bytes free, a file of 6144 takes two pages, and one of 2048 takes the
    // last.
    while (true) {
        const auto before = std::filesystem::space(disk).available;
        if (before < 4096)
            break;
        test::writeBytes(disk / ("more" + std::to_string(room.size())),
                         std::string(before / 2, 'm'));
        room += 'x';
    }

    // The new entry would bring the catalogue to about 80000 bytes, far more than is free. The
    // failure must be reported and the old 60000 bytes must still be there.
    EXPECT_EQ(writeCatalogue(catalogue, infoSection, "1", std::string(20000, 'n')),
              CatalogueWrite::WriteFailed);
    EXPECT_EQ(test::readBytes(catalogue), original);
    EXPECT_EQ(test::saveScript(script, std::string(20000, 's')), ScriptSave::Failed);
    EXPECT_EQ(test::readBytes(script), "old script\r\n");
    EXPECT_EQ(temporaryFilesIn(disk), 0u);
}

TEST(Robustness, AFileSizeLimitLosesNothing)
{
    // The same as a full disk for any user: every write past the limit fails.
    test::TempFolder folder;
    const auto catalogue = cataloguePath(folder.path());
    const std::string original =
        "[total]\r\ncmdtotal=0\r\n[info]\r\n0=" + std::string(60000, 'i') + "\r\n";
    test::writeBytes(catalogue, original);
    const auto script = folder / "script.txt";
    test::writeBytes(script, "old script\r\n");
    // The child gives up its privileges, so the folder and the files in it have to be handed over
    // first. Otherwise the writes could fail for lack of permission and not because of the limit.
    test::handToUnprivilegedUser(folder.path());

    // The limit is set for the child alone, so the parent can go on to read the files and report.
    // The result has one bit for each write: 3 means that neither failed as expected.
    const int result = test::runInChild(
        [&] {
            const bool catalogueKept =
                writeCatalogue(catalogue, infoSection, "1", std::string(20000, 'n'))
                == CatalogueWrite::WriteFailed;
            // 70000 bytes are needed here because the limit is 65536. The catalogue gets there
            // with 20000, added to the 60000 it already has.
            const bool scriptKept =
                test::saveScript(script, std::string(70000, 's')) == ScriptSave::Failed;
            return (catalogueKept ? 0 : 1) | (scriptKept ? 0 : 2);
        },
        {.unprivileged = true, .fileSizeLimit = 64 * 1024});
    // Passing the limit also raises SIGXFSZ, which ends a process by default. A result of 0 shows
    // that the write came back with an error instead.
    EXPECT_EQ(result, 0) << "1: catalogue written, 2: script written, " << 128 + SIGXFSZ
                         << ": ended by SIGXFSZ";
    EXPECT_EQ(test::readBytes(catalogue), original);
    EXPECT_EQ(test::readBytes(script), "old script\r\n");
    EXPECT_EQ(temporaryFilesIn(folder.path()), 0u);
}

#endif

TEST(Robustness, BadCataloguesGiveTheirDefinedResult)
{
    // The fixed seed makes the random bytes the same on each run, so a failure can be repeated.
    std::mt19937 random(20261222);
    std::string binary(65536, '\0');
    for (auto &c : binary)
        c = static_cast<char>(random());
    const std::string longName(10 * 1024 * 1024, 'x');
    // Only index 0 has a name here, which shows that the number of names follows cmdtotal and not
    // the lines present.
    const auto withTotal = [](const std::string &total) {
        return "[total]\r\ncmdtotal=" + total + "\r\n[commands]\r\n0=A\r\n";
    };
    // The count is cmdtotal plus one: 99 gives 100 names. Text without leading digits counts as 0
    // and gives one name, "7x" counts as 7 and gives eight, negative totals give none, and large
    // ones stop at 32767. The 10 MB name is cut to 1023 bytes. A lead byte at the end of a line is
    // kept in the name and does not join with the line break.
    const struct
    {
        const char *what;
        std::string bytes;
        std::size_t count;
        std::string first; // name of index 0, when there is one
    } cases[] = {
        {"random binary", binary, 1, ""},
        {"a 10 MB line", "[total]\r\ncmdtotal=1\r\n[commands]\r\n0=" + longName + "\r\n1=B\r\n", 2,
         std::string(1023, 'x')},
        {"invalid sequences", "[commands]\r\n0=\x81\x30\xFF\r\n", 1,
         "\xE2\xA2\x81"
         "0\xEF\xA3\xB5"},
        {"lead byte before CR LF", "[commands]\r\n0=A\x81\r\n1=B\r\n", 1, "A\xE2\xA2\x81"},
        {"lead byte before LF", "[commands]\n0=A\x81\n", 1, "A\xE2\xA2\x81"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[commands]\r\n0=\xE7\xA7\xBB\r\n", 1, "移"},
        {"UTF-16 byte-order mark",
         "\xFF\xFE[\0c\0o\0m\0m\0a\0n\0d\0s\0]\0\n\0"
         "0\0=\0\xFB\x79"s,
         1, "移"},
        {"cmdtotal empty", withTotal(""), 1, "A"},
        {"cmdtotal -1", withTotal("-1"), 0, ""},
        {"cmdtotal 0", withTotal("0"), 1, "A"},
        {"cmdtotal 99", withTotal("99"), 100, "A"},
        {"cmdtotal 100", withTotal("100"), 101, "A"},
        {"cmdtotal 7x", withTotal("7x"), 8, "A"},
        {"cmdtotal abc", withTotal("abc"), 1, "A"},
        {"cmdtotal -5", withTotal("-5"), 0, ""},
        {"cmdtotal 99999", withTotal("99999"), 32767, "A"},
        {"cmdtotal 2147483648", withTotal("2147483648"), 32767, "A"},
    };
    test::TempFolder folder;
    const auto file = cataloguePath(folder.path());
    for (const auto &c : cases) {
        test::writeBytes(file, c.bytes);
        const auto names = readCommandNames(file);
        ASSERT_EQ(names.size(), c.count) << c.what;
        // The rows with a negative total expect no names, so there is no first one to compare.
        if (!names.empty()) {
            EXPECT_EQ(names[0], c.first) << c.what;
        }
        EXPECT_EQ(test::readBytes(file), c.bytes) << "reading changes nothing: " << c.what;
    }
}

} // namespace
} // namespace quorvane
