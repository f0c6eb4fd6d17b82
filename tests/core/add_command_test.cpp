/*
 * Checks addCommand against a real catalogue file in a temporary folder, comparing the bytes on
 * disk with the list that a running program would hold. The caller passes the length of its list.
 * Where the file holds more than that list, the result tells the index used and the names the
 * caller had missed (caughtUp), and the tests add those before the new name. On refusal or failure
 * the file has to stay byte for byte as it was. The tests that fork or depend on Unix users and
 * modes are left out on Windows.
 */
#include "catalogue/add_command.h"
#include "catalogue/catalogue_file.h"
#include "core_steps.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#ifndef _WIN32
#include "child_process.h"
#include <sys/wait.h>
#endif

namespace quorvane {
namespace {

// Each test gets a new fixture and so a new folder. folder is declared before catalogue because
// members are initialised in that order and the path is built from it.
class AddCommandTest : public ::testing::Test
{
protected:
    test::TempFolder folder;
    std::filesystem::path catalogue = cataloguePath(folder.path());
};

TEST_F(AddCommandTest, FilesTheCommandAndItsHighestIndexTogether)
{
    // cmdtotal is the highest index, not the count: 1 stands for the two commands 0 and 1, so the
    // caller passes 2.
    test::writeBytes(catalogue,
                     "[total]\r\ncmdtotal=1\r\n[commands]\r\n0=A\r\n1=B\r\n[args]\r\n"
                     "0=A x\r\n[info]\r\n0=a\r\n");
    ASSERT_EQ(addCommand(catalogue, 2, " 移动 ", "", "说明").result, AddCommand::Added);
    // The name is stored in quotes, and the read below gets its outer spaces back. The empty
    // argument text still gets its line, "2=".
    EXPECT_EQ(test::readBytes(catalogue),
              "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=A\r\n1=B\r\n2=\" \xD2\xC6\xB6\xAF \"\r\n"
              "[args]\r\n0=A x\r\n2=\r\n[info]\r\n0=a\r\n2=\xCB\xB5\xC3\xF7\r\n");
    EXPECT_EQ(readCommandNames(catalogue), (std::vector<std::string> {"A", "B", " 移动 "}));

    ASSERT_EQ(addCommand(catalogue, 3, " 移动 ", "x", "again").result, AddCommand::Added);
    EXPECT_EQ(readCommandNames(catalogue).size(), 4u) << "the same name twice";
}

// The file does not exist beforehand. The first command gets index 0, so cmdtotal is 0 with one
// command stored.
TEST_F(AddCommandTest, TheFirstCommandCreatesTheCatalogue)
{
    ASSERT_EQ(addCommand(catalogue, 0, "MOV", "MOV a, b", "copy").result, AddCommand::Added);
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
        {"line break", 0, "n", "a\nb", AddCommand::LineBreak},
        {"carriage return", 0, "n", "a\rb", AddCommand::LineBreak},
    };
    for (const auto &c : cases) {
        // Written afresh for every case, so that one case cannot hide what another did to the
        // file.
        test::writeBytes(catalogue, original);
        EXPECT_EQ(addCommand(catalogue, c.count, c.name, "s", c.description).result, c.expected)
            << c.what;
        EXPECT_EQ(test::readBytes(catalogue), original) << c.what;
    }
    // One below the limit is still accepted and stores the highest index allowed, which fixes the
    // refusal above at exactly maxCommandCount.
    EXPECT_EQ(addCommand(catalogue, maxCommandCount - 1, "n", "", "d").result, AddCommand::Added);
    EXPECT_EQ(test::storedHighestIndex(catalogue), maxHighestIndex);

#ifndef _WIN32 // a Windows folder's read-only attribute does not stop writes in it
    // The old catalogue goes first, so that the add has to create a file, which is what the
    // folder's mode forbids. The mode is restored below, since a folder without write permission
    // would also stop its own contents from being removed.
    std::filesystem::remove(catalogue);
    ::chmod(folder.path().c_str(), 0555);
    EXPECT_EQ(addCommand(catalogue, 0, "n", "s", "d").result, AddCommand::WriteFailed)
        << "no catalogue can be created in a read-only folder";
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(catalogue));
#endif
}

// The caller's count comes from cmdtotal, which may disagree with the entries really stored. In
// the first case the list loads 10 names while 100 are stored, so the new command goes to index
// 100 and caughtUp has to bring the 90 names between.
TEST_F(AddCommandTest, NeverWritesOverAStoredCommand)
{
    std::string hundred = "[commands]\r\n";
    for (int i = 0; i < 100; ++i)
        hundred += std::to_string(i) + "=C" + std::to_string(i) + "\r\n";
    const auto withTotal = [&](const std::string &total) {
        return "[total]\r\ncmdtotal=" + total + "\r\n" + hundred;
    };
    const struct
    {
        // A slot counts as taken when it holds a description alone, so that case goes on to index
        // 2. The gap at 1 is used even though 2 is stored, and "01" does not occupy index 1.
        const char *what;
        std::string file;
        std::size_t listed; // what the list holds, as loaded from the file
        int index; // where the new command goes
    } cases[] = {
        {"cmdtotal 9 with 100 stored", withTotal("9"), 10, 100},
        {"cmdtotal -5", withTotal("-5"), 0, 100},
        {"cmdtotal abc", withTotal("abc"), 1, 100},
        {"a gap is filled, not skipped", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=A\r\n2=C\r\n", 1,
         1},
        {"only a description stored there", "[total]\r\ncmdtotal=0\r\n[info]\r\n0=a\r\n1=b\r\n", 1,
         2},
        {"a leading zero names no index", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=A\r\n01=B\r\n",
         1, 1},
    };
    for (const auto &c : cases) {
        test::writeBytes(catalogue, c.file);
        auto names = readCommandNames(catalogue);
        ASSERT_EQ(names.size(), c.listed) << c.what;
        const auto added = addCommand(catalogue, static_cast<int>(names.size()), "NEW", "", "d");
        ASSERT_EQ(added.result, AddCommand::Added) << c.what;
        EXPECT_EQ(added.index, c.index) << c.what;
        // The order matters: the missed names stand before the new one in the file, so they go
        // into the list first.
        names.insert(names.end(), added.caughtUp.begin(), added.caughtUp.end());
        names.push_back("NEW");
        EXPECT_EQ(readCommandNames(catalogue), names)
            << c.what << ": the list, brought up to date, matches the file";
        // Runs only for the cases with 100 stored commands, and shows that each one kept its name
        // and its place.
        for (int i = 0; i < 100 && c.index == 100; ++i)
            EXPECT_EQ(names[static_cast<std::size_t>(i)], "C" + std::to_string(i)) << c.what;
    }
}

#ifndef _WIN32 // fork, users and modes
// Two processes add 40 names each to the same file at the same time. Each passes the length of its
// own list, which falls behind whenever the other has added, so a lost update would show as a
// missing name and a wrong catch-up as a list of the wrong length.
TEST_F(AddCommandTest, TwoProgramsAddingLoseNothing)
{
    test::writeBytes(catalogue, "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=FIRST\r\n");
    constexpr int each = 40;
    // Each child keeps its own list, filled once at start, as a running program does.
    const auto addMany = [&](const std::string &prefix) {
        auto list = readCommandNames(catalogue);
        for (int i = 0; i < each; ++i) {
            const std::string name = prefix + std::to_string(i);
            const auto added = addCommand(catalogue, static_cast<int>(list.size()), name, "", "d");
            if (added.result != AddCommand::Added)
                return 1;
            list.insert(list.end(), added.caughtUp.begin(), added.caughtUp.end());
            list.push_back(name);
            // The new name must be the last in the list and at the index the file gave it: a list
            // of 5 names goes with index 4.
            if (static_cast<int>(list.size()) != added.index + 1)
                return 2;
        }
        // The file may hold more than this list, since the other process can add after this one's
        // last turn, but not less. The numbers returned become the exit status, so each failure
        // has its own.
        return readCommandNames(catalogue).size() >= list.size() ? 0 : 3;
    };
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    // _exit ends the child at once, without running destructors or the rest of the test, so the
    // folder is left to the parent.
    if (first == 0)
        ::_exit(addMany("A"));
    // Started before the first child is waited for, so that the two overlap.
    const int second = test::runInChild([&] { return addMany("B"); });
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(second, 0);

    const auto names = readCommandNames(catalogue);
    // The first command and 40 from each process make 81. The exact count of each name below tells
    // a lost one from one stored twice.
    ASSERT_EQ(names.size(), 1u + 2 * each);
    for (const char *prefix : {"A", "B"}) {
        for (int i = 0; i < each; ++i) {
            const std::string name = prefix + std::to_string(i);
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
        }
    }
}

// Mode 0200 lets the owner write but not read. An add that took the unreadable file for an empty
// one would write a catalogue holding only the new command, and MOV would be gone.
TEST_F(AddCommandTest, AnUnreadableCatalogueIsNotReplaced)
{
    const std::string original = "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=MOV\r\n";
    test::writeBytes(catalogue, original);
    ::chmod(catalogue.c_str(), 0200);
    test::handToUnprivilegedUser(folder.path());
    // Done in an unprivileged child because root can read a file whatever its mode says, and the
    // add would then succeed.
    const int result = test::runInChild(
        [&] { return static_cast<int>(addCommand(catalogue, 1, "n", "s", "d").result); },
        {.unprivileged = true});
    EXPECT_EQ(result, static_cast<int>(AddCommand::WriteFailed));
    ::chmod(catalogue.c_str(), 0644);
    EXPECT_EQ(test::readBytes(catalogue), original)
        << "not a catalogue made of the new command alone";
}

#endif

} // namespace
} // namespace quorvane
