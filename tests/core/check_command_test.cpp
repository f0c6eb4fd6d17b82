// The command-line checker on a small fixture folder: formats, escaping, sources, exit
// statuses, stderr.
#include "catalogue/catalogue_commands.h"
#include "check/check_command.h"
#include "check/check_report.h"
#include "check/script_sources.h"
#include "language/analyzer.h"
#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "script/script_file.h"
#include "temp_folder.h"
#ifndef _WIN32
#include "child_process.h"
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <streambuf>

namespace quorvane {
namespace {

using nlohmann::json;
using test::TempFolder;
using test::writeBytes;

// All that a caller of the program can observe of one run.
struct CheckRun
{
    int status;
    std::string out;
    std::string err;

    // Compares the status and both streams at once, so a test can require that two runs behave
    // alike, as the --fix test does.
    friend bool operator==(const CheckRun &, const CheckRun &) = default;
};

// Runs the checker within the test process, from the parsing of the arguments on, and collects
// both streams in memory. The worker count is passed through unchanged, which lets the parallel
// test compare one worker with eight.
CheckRun check(const std::vector<std::string> &arguments, const std::filesystem::path &folder,
               const std::string &input = {}, unsigned workers = 0)
{
    std::ostringstream out;
    std::ostringstream err;
    // Leaves the error code untouched and returns a string even when the input is empty: that is
    // an empty script, not a failed read.
    const InputReader read = [&](std::error_code &) { return std::optional<std::string>(input); };
    const int status =
        runCheckCommand(parseCommandLine(arguments), folder, read, out, err, workers);
    return {status, out.str(), err.str()};
}

// Runs the checks from inside a folder, as a pipeline runs them from its checkout.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::filesystem::path &folder)
        : m_before(std::filesystem::current_path())
    {
        // The old folder is already saved at this point, since member initialisers run before the
        // body.
        std::filesystem::current_path(folder);
    }
    // A test holds this object as a local variable, so the old working folder is back before the
    // fixture removes its temporary one.
    ~WorkingFolder() { std::filesystem::current_path(m_before); }
    // A copy would put the old folder back at its own end, while the test still relies on the new
    // one.
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    std::filesystem::path m_before;
};

class CheckCommand : public ::testing::Test
{
protected:
    // Other tests count on what these scripts yield: good.txt no finding, warned.txt one warning
    // at 1:8, and bad.txt two errors at 2:5 and 3:2. A change here moves the expected positions
    // there.
    void SetUp() override
    {
        // A catalogue of three commands; "提示" in code page 936 in a comment.
        writeBytes(m_folder / "Chinese.lst",
                   "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=MOV\r\n1=JMP\r\n2=MSG\r\n"
                   "[args]\r\n0=MOV dest, src [, maxsize]\r\n1=JMP label\r\n2=MSG message\r\n");
        writeBytes(m_folder / "good.txt", "// \xCC\xE1\xCA\xBE\r\nmov x, 1\r\nmsg x\r\n");
        writeBytes(m_folder / "warned.txt", "mov x, [esp]+4\r\n");
        // The finding's column counts the two Chinese characters as two.
        writeBytes(m_folder / "bad.txt", "msg \"\xCC\xE1\xCA\xBE\"\r\njmp nowhere\r\n\tfrob\r\n");
    }

    // The full name in UTF-8, as given on the command line. The reports repeat names as they were
    // given, so the tests build the expected output with it too.
    std::string path(std::string_view name) const { return utf8FromPath(m_folder / name); }

    // What the analyzer itself finds in a file of the fixture, for comparing field by field.
    std::vector<language::Diagnostic> findingsOf(std::string_view name) const
    {
        // Both results are dereferenced unchecked, so the file must exist in the fixture. #inc
        // names are resolved against the root of the fixture, not against the folder of the
        // script.
        const auto commands = loadCommandSet(m_folder / "Chinese.lst");
        const auto text = readScriptFile(m_folder / name);
        const std::filesystem::path folder = m_folder.path();
        return language::analyseScript(
                   *commands, *text,
                   [&](std::string_view include) { return readScriptInclude(folder, include); })
            .diagnostics;
    }

    TempFolder m_folder;
};

TEST_F(CheckCommand, PrintsCompilerStyleLinesAndTheirStatus)
{
    const CheckRun bad = check({"--check", path("good.txt"), path("bad.txt")}, m_folder.path());
    EXPECT_EQ(bad.status, 1);
    const auto findings = findingsOf("bad.txt");
    ASSERT_EQ(findings.size(), 2u);
    // The label follows "jmp ", so its column is 5. The tab before "frob" counts as one column,
    // which puts the word at 2. The codes come from the analyzer's own findings, so renaming a
    // code does not break this test.
    EXPECT_EQ(
        bad.out,
        path("bad.txt")
            + ":2:5: error: JMP 的目标“nowhere”不是本脚本的标签：跳转时引擎报错（标签区分大小写） ["
            + std::string(findings[0].code) + "]\n" + path("bad.txt")
            + ":3:2: error: 未知命令“frob”：执行到此行时引擎报错“No such command” ["
            + std::string(findings[1].code) + "]\n");
    EXPECT_EQ(bad.err, "");

    const CheckRun warned =
        check({"--check", path("good.txt"), path("warned.txt")}, m_folder.path());
    EXPECT_EQ(warned.status, 0);
    // Finding the text at position 0 means that the output starts with it. In "mov x, [esp]+4" the
    // bracket is the eighth character.
    EXPECT_EQ(warned.out.rfind(path("warned.txt") + ":1:8: warning: ", 0), 0u) << warned.out;
    EXPECT_EQ(std::count(warned.out.begin(), warned.out.end(), '\n'), 1);
    EXPECT_EQ(check({"--check", "--werror", path("warned.txt")}, m_folder.path()).status, 1)
        << "with --werror a warning fails the check";
    EXPECT_EQ(check({"--check", "--werror", path("good.txt")}, m_folder.path()).status, 0);
}

TEST_F(CheckCommand, HonoursTheScriptsOwnDirectives)
{
    writeBytes(m_folder / "quiet.txt",
               "// quorvane-disable unknown-command\r\nfrob\r\n"
               "// quorvane-disable-next-line missing-label\r\njmp nowhere\r\njmp gone\r\n");
    const CheckRun run = check({"--check", path("quiet.txt")}, m_folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("frob"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("nowhere"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind(path("quiet.txt") + ":5:5: error: ", 0), 0u) << run.out;

    writeBytes(m_folder / "typo.txt", "// quorvane-disable unknown-comand\r\nmov x, 1\r\n");
    const CheckRun typo = check({"--check", path("typo.txt")}, m_folder.path());
    EXPECT_EQ(typo.status, 0);
    // Column 21 is where the misspelled code begins: "// " takes 3 characters, "quorvane-disable"
    // 16 and the blank one more. The warning points at the word to correct, not at the whole
    // comment.
    EXPECT_NE(typo.out.find(":1:21: warning: "), std::string::npos) << typo.out;
    EXPECT_NE(typo.out.find(" [unknown-suppression]\n"), std::string::npos) << typo.out;
    EXPECT_EQ(check({"--check", "--werror", path("typo.txt")}, m_folder.path()).status, 1);
}

TEST_F(CheckCommand, NamesAFileItCannotReadAndGoesOn)
{
    const CheckRun run = check({"--check", path("missing.txt"), path("bad.txt")}, m_folder.path());
    // A file that cannot be read gives status 2, which outranks the 1 that the errors of bad.txt
    // alone would give.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(path("missing.txt")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("文件不存在"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(path("bad.txt") + ":2:5: error:"), std::string::npos);
}

#ifndef _WIN32
TEST_F(CheckCommand, NamesAFolderItMayNotReadAndWalksTheRest)
{
    const auto root = m_folder / "scripts";
    // The name sorts between a.txt and m, so the walk meets the locked folder halfway and has to
    // go on after it.
    std::filesystem::create_directories(root / "locked");
    std::filesystem::create_directories(root / "m");
    for (const char *name : {"a.txt", "locked/x.txt", "m/b.txt", "z.txt"})
        writeBytes(root / name, "frob\r\n");
    test::handToUnprivilegedUser(m_folder.path());
    ASSERT_EQ(::chmod((root / "locked").c_str(), 0), 0);
    // Permissions do not bind root: the walk runs as an ordinary user.
    const int status = test::runInChild(
        [&] {
            const CheckRun run = check({"--check", path("scripts")}, m_folder.path());
            // The child has its own copy of memory, so its streams come back through files. The
            // exit status is the one value returned directly.
            writeBytes(m_folder / "out", run.out);
            writeBytes(m_folder / "err", run.err);
            return run.status;
        },
        {.unprivileged = true});
    EXPECT_EQ(status, 2);
    const std::string out = test::readBytes(m_folder / "out");
    const std::string err = test::readBytes(m_folder / "err");
    for (const char *name : {"a.txt", "m/b.txt", "z.txt"})
        EXPECT_NE(out.find(path("scripts/") + name + ":1:1: error:"), std::string::npos) << out;
    // One line for each readable script. The script inside the locked folder adds none, and
    // standard error names the folder instead of the file in it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    EXPECT_EQ(err, "quorvane: " + path("scripts/locked") + ": 无法读取文件夹：没有权限\n");
}
#endif

// A stream that refuses every write, or takes them and then fails to flush them.
class FailingBuffer : public std::streambuf
{
public:
    // Both kinds of failure leave the stream bad, but at different times, so the checker has to
    // look at the stream's state after its last flush.
    explicit FailingBuffer(bool failsAtFlush)
        : m_failsAtFlush(failsAtFlush)
    { }

protected:
    // not_eof turns even an end-of-file argument into another value, which the stream takes as
    // success. Returning eof makes the stream set its bad bit.
    int_type overflow(int_type c) override
    {
        return m_failsAtFlush ? traits_type::not_eof(c) : traits_type::eof();
    }
    // The count returned is the number of characters taken. Fewer than n tells the stream that the
    // write failed.
    std::streamsize xsputn(const char *, std::streamsize n) override
    {
        return m_failsAtFlush ? n : 0;
    }
    // Fails in both modes. In the mode that accepts writes, this is the first sign that the output
    // was lost.
    int sync() override { return -1; }

private:
    bool m_failsAtFlush;
};

TEST_F(CheckCommand, SaysSoWhenTheReportCannotBeWritten)
{
    for (const char *format : {"--format=text", "--format=json", "--format=sarif"}) {
        for (const bool failsAtFlush : {false, true}) {
            // good.txt matters as well: in the text format it has no finding to print, so no write
            // can fail and the error shows at the flush.
            for (const char *script : {"bad.txt", "good.txt"}) {
                SCOPED_TRACE(std::string(format) + " " + script
                             + (failsAtFlush ? " at the flush" : " at once"));
                FailingBuffer buffer(failsAtFlush);
                std::ostream out(&buffer);
                std::ostringstream err;
                const InputReader none = [](std::error_code &) { return std::nullopt; };
                const int status =
                    runCheckCommand(parseCommandLine({"--check", format, path(script)}),
                                    m_folder.path(), none, out, err);
                // Lost output counts for more than the findings: bad.txt would otherwise end with
                // 1 and good.txt with 0.
                EXPECT_EQ(status, 2);
                EXPECT_EQ(err.str(), "quorvane: 无法写出结果：输出已关闭或磁盘已满\n");
            }
        }
    }
}

TEST_F(CheckCommand, RefusesStandardInputThatCannotBeRead)
{
    for (const auto &[error, text] : {std::pair {std::errc::bad_file_descriptor, "没有打开"},
                                      std::pair {std::errc::is_a_directory, "这是文件夹"}}) {
        std::ostringstream out;
        std::ostringstream err;
        // Reports a failure as the reader interface expects it: the code is set and no string is
        // returned. The capture makes a plain copy of the structured binding, which some compilers
        // do not capture by its name alone.
        const InputReader failing = [error = error](std::error_code &code) {
            code = std::make_error_code(error);
            return std::nullopt;
        };
        const int status = runCheckCommand(parseCommandLine({"--check", "-", path("bad.txt")}),
                                           m_folder.path(), failing, out, err);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), std::string("quorvane: -: 无法读取标准输入：") + text + "\n");
        EXPECT_NE(out.str().find(path("bad.txt") + ":2:5: error:"), std::string::npos)
            << "the other scripts are checked";
    }
}

TEST_F(CheckCommand, ChecksAFileReachedTwiceOnceUnderItsFirstName)
{
    std::filesystem::create_directory(m_folder / "twice");
    writeBytes(m_folder / "twice" / "a.txt", "frob\r\n");
    // The same bytes and time in another file: still a file of its own.
    std::filesystem::copy_file(m_folder / "twice" / "a.txt", m_folder / "twice" / "b.txt");
    std::filesystem::last_write_time(
        m_folder / "twice" / "b.txt",
        std::filesystem::last_write_time(m_folder / "twice" / "a.txt"));
    // Four ways to a.txt: by its name, through its folder, by a detour over "..", and by the same
    // name again. The first one decides the name in the report, while b.txt is reached through the
    // folder alone.
    std::vector<std::string> names = {path("twice/a.txt"), path("twice"),
                                      path("twice/../twice/a.txt"), path("twice/a.txt")};
#ifndef _WIN32
    // Another directory entry for the same file, with nothing in its path to tell so. Comparing
    // normalised paths would miss it.
    std::filesystem::create_hard_link(m_folder / "twice" / "a.txt", m_folder / "hard.txt");
    std::filesystem::create_symlink(m_folder / "twice" / "a.txt", m_folder / "soft.txt");
    names.push_back(path("hard.txt"));
    names.push_back(path("soft.txt"));
#endif
    names.insert(names.begin(), "--check");
    const CheckRun run = check(names, m_folder.path());
    EXPECT_EQ(run.status, 1);
    // The walk appends the file name to the folder it was given, so the separator before b.txt is
    // the platform's own and may differ from the slash in the names typed above.
    const std::string inFolder = utf8FromPath(pathFromUtf8(path("twice")) / "b.txt");
    EXPECT_EQ(run.out,
              path("twice/a.txt")
                  + ":1:1: error: 未知命令“frob”：执行到此行时引擎报错“No such command” "
                    "[unknown-command]\n"
                  + inFolder
                  + ":1:1: error: 未知命令“frob”：执行到此行时引擎报错“No such command” "
                    "[unknown-command]\n");
}

#ifndef _WIN32
TEST_F(CheckCommand, SaysTheSystemsErrorsInItsOwnWords)
{
    // Two links that point at each other, so neither leads to a file. The first can be made before
    // its target exists.
    std::filesystem::create_symlink(m_folder / "loop2.txt", m_folder / "loop1.txt");
    std::filesystem::create_symlink(m_folder / "loop1.txt", m_folder / "loop2.txt");
    // The third name has 304 bytes, more than the 255 that common file systems allow for one name.
    const std::pair<std::string, std::string> cases[] = {
        {path("missing.txt"), "文件不存在"},
        {path("loop1.txt"), "符号链接成环"},
        {path(std::string(300, 'a') + ".txt"), "名称太长"},
    };
    for (const auto &[name, text] : cases) {
        const CheckRun run = check({"--check", name}, m_folder.path());
        EXPECT_EQ(run.status, 2);
        // The whole line is compared, so any text of the system's own, which varies with platform
        // and locale, would show.
        EXPECT_EQ(run.err, "quorvane: " + name + ": 无法读取：" + text + "\n");
    }
}
#endif

TEST_F(CheckCommand, ReportsOnlyTheLevelsAsked)
{
    const CheckRun errors = check(
        {"--check", "--severity=error", path("warned.txt"), path("bad.txt")}, m_folder.path());
    EXPECT_EQ(errors.status, 1);
    EXPECT_EQ(errors.out.find("warning"), std::string::npos) << errors.out;
    // Two lines are the two errors of bad.txt; the warning is gone from the output.
    EXPECT_EQ(std::count(errors.out.begin(), errors.out.end(), '\n'), 2) << errors.out;
    // The level is applied before --werror looks at the findings, so a hidden warning cannot raise
    // the status.
    const CheckRun hidden =
        check({"--check", "--severity=error", "--werror", path("warned.txt")}, m_folder.path());
    EXPECT_EQ(hidden.status, 0) << "a warning not reported fails nothing";
    EXPECT_EQ(hidden.out, "");
    // warned.txt has nothing below a warning, so both levels must give the same output as no level
    // at all.
    for (const char *level : {"--severity=warning", "--severity=info"}) {
        const CheckRun all = check({"--check", level, path("warned.txt")}, m_folder.path());
        EXPECT_EQ(all.out, check({"--check", path("warned.txt")}, m_folder.path()).out);
        EXPECT_NE(all.out.find("warning"), std::string::npos);
    }
}

// Fixes that make a failing line do what it plainly means, in files whose other bytes --fix
// must keep: GBK text, LF or mixed line ends, no final line break.
struct FixedFile
{
    const char *what;
    std::string before;
    std::string after;
};

// Dropping the 0x or the h leaves the digits alone: both 0x10 and 10h become 10. The typographic
// quotes are two bytes each and shrink to one. The lone byte 0x81 is no whole character of the
// code page, so it would be lost if the text were decoded and encoded again without care.
const FixedFile fixedFiles[] = {
    {"hex prefix and suffix, LF, no final break", "mov x, 0x10\nmov y, 10h",
     "mov x, 10\nmov y, 10"},
    {"register case after GBK text", "// \xCC\xE1\xCA\xBE\r\nmov EAX, 1\r\n",
     "// \xCC\xE1\xCA\xBE\r\nmov eax, 1\r\n"},
    {"typographic quotes around GBK text, mixed ends", "msg \xA1\xB0\xCC\xE1\xA1\xB1\nmov x, 1\r\n",
     "msg \"\xCC\xE1\"\nmov x, 1\r\n"},
    {"nothing to fix", "mov x, 1\n\x81", "mov x, 1\n\x81"},
    {"suggestions are not made", "mvo x, 1\r\njmp Done\r\ndone:\r\n",
     "mvo x, 1\r\njmp Done\r\ndone:\r\n"},
    {"a lone CR inside a line", "mov x, 1\rmov y, 0x10\r\n", "mov x, 1\rmov y, 10\r\n"},
};

TEST_F(CheckCommand, FixesFilesByteForByteAndReportsWhatRemains)
{
    for (const auto &file : fixedFiles) {
        SCOPED_TRACE(file.what);
        writeBytes(m_folder / "fixed.txt", file.before);
        // Fixing comes before reporting: this run must match, in status and in both streams, a
        // plain check made afterwards on the file already fixed. Its positions are therefore those
        // of the new text.
        const CheckRun first = check({"--check", "--fix", path("fixed.txt")}, m_folder.path());
        EXPECT_EQ(test::readBytes(m_folder / "fixed.txt"), file.after);
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(first, check({"--check", path("fixed.txt")}, m_folder.path()))
            << "what remains is reported";
        // The fixed text must offer nothing more to fix, or repeated runs would keep changing the
        // file.
        const CheckRun second = check({"--check", "--fix", path("fixed.txt")}, m_folder.path());
        EXPECT_EQ(test::readBytes(m_folder / "fixed.txt"), file.after)
            << "a second run changes nothing";
        EXPECT_EQ(second, first);

        // From standard input the fixed script is the output, and the report goes beside it.
        const CheckRun piped = check({"--check", "--fix", "-"}, m_folder.path(), file.before);
        // Standard output holds the script and nothing else, so it can be piped on. This also
        // holds when there was nothing to fix.
        EXPECT_EQ(piped.out, file.after);
        const CheckRun unfixed = check({"--check", "-"}, m_folder.path(), file.after);
        // The report that a plain check prints to standard output is expected here on standard
        // error, with the same status.
        EXPECT_EQ(piped.err, unfixed.out);
        EXPECT_EQ(piped.status, unfixed.status);
    }
}

TEST_F(CheckCommand, LeavesAFileItCannotWriteAsItWas)
{
    const std::string before = "mov x, 0x10\r\n";
    writeBytes(m_folder / "locked.txt", before);
    // A file without a write permission bit is refused by the file layer, also to root.
    std::filesystem::permissions(m_folder / "locked.txt",
                                 std::filesystem::perms::owner_read
                                     | std::filesystem::perms::group_read
                                     | std::filesystem::perms::others_read);
    const CheckRun run =
        check({"--check", "--fix", path("locked.txt"), path("bad.txt")}, m_folder.path());
    // The refused write sets the status to 2, although the errors of bad.txt alone would give 1,
    // and that script is still checked.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane: " + path("locked.txt") + ": 无法写入修正：文件只读\n");
    EXPECT_EQ(test::readBytes(m_folder / "locked.txt"), before);
    EXPECT_EQ(run.out, check({"--check", path("locked.txt"), path("bad.txt")}, m_folder.path()).out)
        << "the findings of the file as it is";
}

TEST_F(CheckCommand, UsesTheNamedCatalogueAndFailsWithoutOne)
{
    const std::filesystem::path elsewhere = m_folder / "other.lst";
    const CheckRun missing = check(
        {"--check", "--catalogue", utf8FromPath(elsewhere), path("good.txt")}, m_folder.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(utf8FromPath(elsewhere)), std::string::npos) << missing.err;
    // Without its catalogue the checker judges no script at all, so not a single finding is
    // printed.
    EXPECT_EQ(missing.out, "");

    // A catalogue that lacks JMP still knows the engine's own commands, but one that lacks
    // the added command FROB reports it.
    writeBytes(elsewhere, "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=FROB\r\n[args]\r\n0=FROB\r\n");
    const CheckRun other = check(
        {"--check", "--catalogue=" + utf8FromPath(elsewhere), path("bad.txt")}, m_folder.path());
    // With FROB known, the jump to the missing label is the one error left in bad.txt, and it
    // keeps the status at 1.
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.out.find("未知命令"), std::string::npos) << other.out;
}

TEST_F(CheckCommand, RefusesBadUsageAndDescribesItself)
{
    // Covers a missing script, an unknown option, a bad value, options that lack their value,
    // standard input named twice, a name for standard input that is not used, and a code that is
    // missing or unknown.
    const std::vector<std::vector<std::string>> refused = {
        {"--check"},
        {"--check", "--frob", path("good.txt")},
        {"--check", "--format=xml", path("good.txt")},
        {"--check", "--format"},
        {"--check", "--catalogue"},
        {"--check", "-", "-"},
        {"--check", "--stdin-name", "a.txt", path("good.txt")},
        {"--explain"},
        {"--explain", "no-such-code"},
    };
    for (const auto &arguments : refused) {
        const CheckRun run = check(arguments, m_folder.path());
        EXPECT_EQ(run.status, 2) << arguments.back();
        // Messages about usage go to standard error alone, so a program that reads the report gets
        // nothing it could take for findings.
        EXPECT_EQ(run.out, "") << arguments.back();
        EXPECT_NE(run.err, "") << arguments.back();
    }
    EXPECT_NE(check({"--explain", "no-such-code"}, m_folder.path()).err.find("no-such-code"),
              std::string::npos);

    const CheckRun help = check({"--help"}, m_folder.path());
    EXPECT_EQ(help.status, 0);
    for (const std::string option : {"--catalogue", "--format", "--werror", "--stdin-name",
                                     "--explain", "--version", "quorvane-disable-next-line"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // The blanks on both sides make sure that the code is listed as an entry of its own, not found
    // inside a longer word.
    for (const auto &code : language::diagnosticCodes())
        EXPECT_NE(help.out.find("  " + std::string(code.name) + " "), std::string::npos)
            << code.name;

    const CheckRun version = check({"--version"}, m_folder.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("quorvane ") + QUORVANE_VERSION + "\n");
}

TEST_F(CheckCommand, ExplainsEveryCode)
{
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_FALSE(language::diagnosticCodes().empty());
    for (const auto &code : language::diagnosticCodes()) {
        const CheckRun run = check({"--explain", std::string(code.name)}, m_folder.path());
        EXPECT_EQ(run.status, 0) << code.name;
        EXPECT_EQ(run.err, "");
        // Each line of an example stands indented on a line of its own.
        const auto indented = [](std::string_view lines) {
            std::string text;
            for (std::size_t end; (end = lines.find('\n')) != std::string_view::npos;
                 lines.remove_prefix(end + 1))
                text += "\n    " + language::escapeForDisplay(lines.substr(0, end));
            return text + "\n    " + language::escapeForDisplay(lines) + "\n";
        };
        // Kept in variables because the list below holds views of them; views of temporaries would
        // dangle.
        const std::string wrong = indented(code.wrong);
        const std::string right = indented(code.right);
        for (const std::string_view part : {code.name, code.summary, code.explanation,
                                            std::string_view(wrong), std::string_view(right)})
            EXPECT_NE(run.out.find(part), std::string::npos) << code.name << ": " << part;
        // The wrong example has to come before the right one. Searching for the second from the
        // end still works if the same lines also occur earlier.
        EXPECT_LT(run.out.find(wrong), run.out.rfind(right)) << code.name;
    }
}

TEST_F(CheckCommand, WalksAFolderInByteOrderWithoutFollowingLinks)
{
    const auto root = m_folder / "scripts";
    std::filesystem::create_directories(root / "sub" / "deeper");
    // Created in an order other than the sorted one, and with extensions in mixed case, which the
    // walk must accept.
    for (const char *name :
         {"b.txt", "a.osc", "A.TXT", "sub/c.txt", "sub/deeper/d.Osc", "sub-e.txt"})
        writeBytes(root / name, "frob\r\n");
    // Names the walk must leave out: another extension, .bak after .txt, no extension, and a bare
    // "txt" without a dot.
    for (const char *name : {"z.lst", "sub/x.txt.bak", "noextension", "txt"})
        writeBytes(root / name, "frob\r\n");
#ifndef _WIN32 // links on Windows need a privilege
    // "link" sorts before "sub", so a walk that followed it would report c.txt under the name of
    // the link.
    std::filesystem::create_directory_symlink(root / "sub", root / "link");
    std::filesystem::create_symlink(root / "b.txt", root / "l.txt");
#endif
    const std::string name = path("scripts");
    const CheckRun run = check({"--check", name, path("good.txt")}, m_folder.path());
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> files;
    std::istringstream lines(run.out);
    // Cutting at the position leaves the file name. Each script holds one unknown command on its
    // first line, so there is one entry per file, in the order checked.
    for (std::string line; std::getline(lines, line);)
        files.push_back(line.substr(0, line.find(":1:1:")));
    const auto in = [&](std::initializer_list<const char *> parts) {
        std::filesystem::path file = pathFromUtf8(name);
        for (const char *part : parts)
            file /= part;
        return utf8FromPath(file);
    };
    // Order is by byte value: capitals come before small letters, and "sub-e.txt" before the files
    // in "sub", as the hyphen (0x2D) is lower than either path separator.
    EXPECT_EQ(
        files,
        (std::vector<std::string> {in({"A.TXT"}), in({"a.osc"}), in({"b.txt"}), in({"sub-e.txt"}),
                                   in({"sub", "c.txt"}), in({"sub", "deeper", "d.Osc"})}))
        << run.out;
}

TEST_F(CheckCommand, ReadsAScriptFromStandardInput)
{
    std::filesystem::create_directory(m_folder / "sub");
    writeBytes(m_folder / "sub" / "lib.txt", "done:\r\nret\r\n");
    // The label "done" is defined in lib.txt, which lies in the subfolder. The first jump is
    // therefore valid only if the #inc is looked up there.
    const std::string script = "#inc \"lib.txt\"\r\njmp done\r\njmp nowhere\r\n";

    // No file piped.txt is written: the name serves for the report and for the folder of the #inc
    // files.
    const CheckRun named =
        check({"--check", "--stdin-name", path("sub/piped.txt"), "-"}, m_folder.path(), script);
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out.rfind(path("sub/piped.txt") + ":3:5: error: ", 0), 0u) << named.out;
    EXPECT_EQ(std::count(named.out.begin(), named.out.end(), '\n'), 1) << named.out;

    // Without a name the folder of its #inc files is not known, and what they may define
    // leaves the jumps unjudged.
    const CheckRun unnamed = check({"--check", "-"}, m_folder.path(), script);
    EXPECT_EQ(unnamed.status, 0) << unnamed.out;
    EXPECT_EQ(unnamed.out, "");

    // The length is given because the text holds a null byte, at which a plain C string would end.
    // Both lines have 7 bytes: m, a two-byte character, a blank, x and the line break, then frob,
    // the null and the line break.
    const CheckRun bytes = check({"--check", "-", path("good.txt")}, m_folder.path(),
                                 std::string("m\xCC\xE1 x\r\nfrob\0\r\n", 14));
    EXPECT_EQ(bytes.out.rfind("-:1:1: error: ", 0), 0u) << bytes.out;
    EXPECT_NE(bytes.out.find("\n-:2:1: error: "), std::string::npos) << bytes.out;
}

// Characters that would act on a terminal or split a line, as a file name or in a script.
struct Hostile
{
    // The character in UTF-8, which is how it would appear in a name or in the output.
    const char *raw;
    const char *escaped;
    bool inScript; // a byte that code page 936 reads as that character
};

constexpr Hostile hostileCharacters[] = {
    {"\x1B", "\\x1B", true},
    {"\x07", "\\x07", true},
    {"\x08", "\\x08", true},
    {"\x0B", "\\x0B", true},
    {"\x0C", "\\x0C", true},
    {"\x7F", "\\x7F", true},
    {"\xC2\x85", "\\x85", false},
    {"\xC2\x9B", "\\x9B", false},
    {"\xE2\x80\xA8", "\\u2028", false},
    {"\xE2\x80\xA9", "\\u2029", false},
    {"\xE2\x80\xAA", "\\u202A", false},
    {"\xE2\x80\xAE", "\\u202E", false},
    {"\xE2\x81\xA6", "\\u2066", false},
    {"\xE2\x81\xA9", "\\u2069", false},
};

TEST_F(CheckCommand, WritesNoControlCharacterOfANameOrAScriptInAnyFormat)
{
    for (const auto &hostile : hostileCharacters) {
        const std::string raw = hostile.raw;
#ifdef _WIN32 // Windows names hold no C0 controls
        const std::string name = "hostile.txt";
#else
        const std::string name = "a" + raw + "b.txt";
#endif
        // Where the character cannot stand in a script as one byte, the file name alone carries it
        // and the command stays plain.
        const std::string word = hostile.inScript ? "fr" + raw + "ob" : "frob";
        writeBytes(m_folder / name, word + "\r\n");
        const std::string shownName = "a" + std::string(hostile.escaped) + "b.txt";
        const std::string shownWord =
            hostile.inScript ? "fr" + std::string(hostile.escaped) + "ob" : word;
        // The scripts are named relative to the working folder, so the reported name holds nothing
        // but the name under test.
        const WorkingFolder inside(m_folder.path());
        for (const char *format : {"--format=text", "--format=json", "--format=sarif"}) {
            const CheckRun run = check({"--check", format, name}, m_folder.path());
            SCOPED_TRACE(std::string(hostile.escaped) + " " + format);
            EXPECT_EQ(run.status, 1);
            // Searches the raw output as a whole, so a field that the checks below do not look at
            // is covered too.
            EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
            std::string message;
            std::string file;
            if (std::string_view(format) == "--format=text") {
                file = run.out.substr(0, run.out.find(":1:1:"));
                message = run.out;
            } else if (std::string_view(format) == "--format=json") {
                const json findings = json::parse(run.out);
                file = findings.at(0).at("file");
                message = findings.at(0).at("message");
            } else {
                const json result = json::parse(run.out).at("runs").at(0).at("results").at(0);
                message = result.at("message").at("text");
                file = result.at("locations")
                           .at(0)
                           .at("physicalLocation")
                           .at("artifactLocation")
                           .at("uri");
            }
            EXPECT_NE(message.find(shownWord), std::string::npos) << message;
            EXPECT_EQ(message.find(raw), std::string::npos) << message;
#ifndef _WIN32
            if (std::string_view(format) == "--format=sarif") {
                // A URI writes the name's bytes percent-encoded.
                std::string encoded = "a";
                for (const char c : raw) {
                    char hex[4];
                    // The buffer holds the percent sign, two digits and the end mark. The cast
                    // matters where char is signed: byte 0xC2 would otherwise be widened to a
                    // negative number and print more than two digits.
                    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                    encoded += hex;
                }
                EXPECT_EQ(file, encoded + "b.txt");
            } else {
                EXPECT_EQ(file, shownName);
            }
#endif
        }
#ifndef _WIN32
        // A name that leads to no file takes another path, through the error message on standard
        // error, and needs the same escaping.
        const CheckRun missing = check({"--check", "x" + raw + ".txt"}, m_folder.path());
        EXPECT_EQ(missing.err.find(raw), std::string::npos) << missing.err;
        EXPECT_NE(missing.err.find("x" + std::string(hostile.escaped) + ".txt"), std::string::npos)
            << missing.err;
#endif
    }
}

TEST_F(CheckCommand, JsonGivesEveryFieldOfEveryFinding)
{
    // Findings with fixes, and with related places.
    writeBytes(m_folder / "more.txt",
               "mov x, 0x10\r\nmsg x\r\ndone:\r\njmp Done\r\nmvo x, 1\r\ndone:\r\n");
    const CheckRun run =
        check({"--check", "--format", "json", path("bad.txt"), path("more.txt")}, m_folder.path());
    EXPECT_EQ(run.status, 1);
    const json findings = json::parse(run.out);
    ASSERT_TRUE(findings.is_array());
    // The analyzer's own findings in the order of the command line, each with the name its file
    // was given there.
    std::vector<std::pair<std::string, language::Diagnostic>> expected;
    for (const char *name : {"bad.txt", "more.txt"}) {
        for (auto &finding : findingsOf(name))
            expected.emplace_back(path(name), std::move(finding));
    }
    ASSERT_EQ(findings.size(), expected.size()) << run.out;
    // The analyzer counts lines and columns from 0, the report from 1. The end column is the one
    // after the last character, and a range lies on a single line, so the end line is the start
    // line.
    const auto checkRange = [](const json &object, const std::string &file,
                               const language::SourceRange &range) {
        EXPECT_EQ(object.at("file"), file);
        EXPECT_EQ(object.at("line"), range.line + 1);
        EXPECT_EQ(object.at("column"), range.startColumn + 1);
        EXPECT_EQ(object.at("endLine"), range.line + 1);
        EXPECT_EQ(object.at("endColumn"), range.endColumn + 1);
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto &[file, finding] = expected[i];
        const json &object = findings[i];
        SCOPED_TRACE(object.dump());
        // Rebuilt as a range without a file, because the helper reads nothing but its line and
        // columns.
        checkRange(object, file,
                   {{}, finding.range.line, finding.range.startColumn, finding.range.endColumn});
        EXPECT_EQ(object.at("severity"),
                  finding.severity == language::Severity::Error ? "error" : "warning");
        EXPECT_EQ(object.at("code"), finding.code);
        EXPECT_FALSE(finding.code.empty());
        EXPECT_EQ(object.at("message"), finding.message);
        ASSERT_EQ(object.at("related").size(), finding.related.size());
        for (std::size_t r = 0; r < finding.related.size(); ++r) {
            // These scripts include no other file, so related places and edits lie in the same
            // file as the finding.
            checkRange(object["related"][r], file, finding.related[r].range);
            EXPECT_EQ(object["related"][r].at("message"), finding.related[r].message);
        }
        ASSERT_EQ(object.at("fixes").size(), finding.fixes.size());
        for (std::size_t f = 0; f < finding.fixes.size(); ++f) {
            const json &fix = object["fixes"][f];
            EXPECT_EQ(fix.at("title"), finding.fixes[f].title);
            EXPECT_EQ(fix.at("applicability"),
                      finding.fixes[f].applicability == language::Applicability::Certain
                          ? "certain"
                          : "suggestion");
            ASSERT_EQ(fix.at("edits").size(), finding.fixes[f].edits.size());
            for (std::size_t e = 0; e < finding.fixes[f].edits.size(); ++e) {
                checkRange(fix["edits"][e], file, finding.fixes[f].edits[e].range);
                EXPECT_EQ(fix["edits"][e].at("newText"), finding.fixes[f].edits[e].newText);
            }
        }
    }
    // The loops over related places and fixes would pass with nothing in them. These counts make
    // sure that both kinds of entry were really compared.
    const auto withRelated = std::count_if(findings.begin(), findings.end(),
                                           [](const json &f) { return !f["related"].empty(); });
    const auto withFixes = std::count_if(findings.begin(), findings.end(),
                                         [](const json &f) { return !f["fixes"].empty(); });
    EXPECT_GE(withRelated, 1);
    EXPECT_GE(withFixes, 2);
    const auto suggested = std::count_if(findings.begin(), findings.end(), [](const json &f) {
        return !f["fixes"].empty() && f["fixes"][0]["applicability"] == "suggestion";
    });
    EXPECT_GE(suggested, 1);
    // Fewer suggestions than findings with fixes means that at least one finding offers a certain
    // fix first, so both values of the field occur.
    EXPECT_LT(suggested, withFixes);
    // The first is the missing label of bad.txt, in characters: "jmp " is four.
    EXPECT_EQ(findings[0].at("line"), 2);
    EXPECT_EQ(findings[0].at("column"), 5);
    // "nowhere" has 7 characters and starts at column 5, so the end, which is not part of it, is
    // 12.
    EXPECT_EQ(findings[0].at("endColumn"), 12);

    const CheckRun none = check({"--check", "--format=json", path("good.txt")}, m_folder.path());
    EXPECT_EQ(none.status, 0);
    // No findings give an empty array, not empty output, so a reader can parse the result in any
    // case.
    EXPECT_EQ(json::parse(none.out), json::array());
}

TEST_F(CheckCommand, SarifNamesRulesResultsAndPlacesRelativeToTheWorkingFolder)
{
    std::filesystem::create_directory(m_folder / "子 目录");
    // The blank, the number sign, the percent sign and the Chinese characters all need encoding in
    // a URI; left as it is, the number sign would begin a fragment.
    writeBytes(m_folder / "子 目录" / "a b#%.txt", "jmp nowhere\r\nmov x, 0x10\r\n");
    const WorkingFolder inside(m_folder.path());
    const CheckRun run =
        check({"--check", "--format=sarif", "子 目录", path("bad.txt")}, m_folder.path());
    EXPECT_EQ(run.status, 1);
    const json log = json::parse(run.out);
    EXPECT_EQ(log.at("version"), "2.1.0");
    EXPECT_NE(log.at("$schema").get<std::string>().find("sarif-schema-2.1.0.json"),
              std::string::npos);
    ASSERT_EQ(log.at("runs").size(), 1u);
    const json &run0 = log["runs"][0];
    const json &driver = run0.at("tool").at("driver");
    EXPECT_EQ(driver.at("name"), "quorvane");
    EXPECT_EQ(driver.at("version"), QUORVANE_VERSION);
    const auto codes = language::diagnosticCodes();
    // The rules list the whole table of codes in its order, whether or not a script triggered
    // them.
    ASSERT_EQ(driver.at("rules").size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const json &rule = driver["rules"][i];
        EXPECT_EQ(rule.at("id"), codes[i].name);
        EXPECT_EQ(rule.at("shortDescription").at("text"), codes[i].summary);
        EXPECT_EQ(rule.at("fullDescription").at("text"), codes[i].explanation);
        // Indexed by the value of the severity, so the order of this array has to follow the order
        // of the enumeration.
        const std::string_view levels[] = {"error", "warning", "note"};
        EXPECT_EQ(rule.at("defaultConfiguration").at("level"),
                  levels[static_cast<int>(codes[i].severity)]);
    }
    EXPECT_EQ(run0.at("columnKind"), "utf16CodeUnits");
    const std::string root = run0.at("originalUriBaseIds").at("%SRCROOT%").at("uri");
    EXPECT_EQ(root.rfind("file:///", 0), 0u) << root;
    // The final slash is needed: when a relative URI is resolved, whatever follows the last slash
    // of the base is dropped, which here would be the working folder itself.
    EXPECT_EQ(root.back(), '/');
    EXPECT_EQ(run0.at("invocations").at(0).at("executionSuccessful"), true);

    const json &results = run0.at("results");
    const auto first = findingsOf("子 目录/a b#%.txt");
    const auto second = findingsOf("bad.txt");
    ASSERT_EQ(results.size(), first.size() + second.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const json &result = results[i];
        // The results form one list over both scripts. With n findings in the first, index n is
        // the first finding of bad.txt.
        const language::Diagnostic &finding =
            i < first.size() ? first[i] : second[i - first.size()];
        SCOPED_TRACE(result.dump());
        EXPECT_EQ(result.at("ruleId"), finding.code);
        // A result names its rule twice, by identifier and by position in the rules, and the two
        // must lead to the same entry.
        EXPECT_EQ(driver["rules"][result.at("ruleIndex").get<std::size_t>()].at("id"),
                  finding.code);
        EXPECT_EQ(result.at("level"),
                  finding.severity == language::Severity::Error ? "error" : "warning");
        EXPECT_EQ(result.at("message").at("text"), finding.message);
        const json &location = result.at("locations").at(0).at("physicalLocation");
        if (i < first.size()) {
            // Each UTF-8 byte is encoded on its own, so one Chinese character becomes three
            // groups. The slash between folder and file stays as it is.
            EXPECT_EQ(location.at("artifactLocation").at("uri"),
                      "%E5%AD%90%20%E7%9B%AE%E5%BD%95/a%20b%23%25.txt");
            EXPECT_EQ(location.at("artifactLocation").at("uriBaseId"), "%SRCROOT%");
        } else {
            EXPECT_EQ(location.at("artifactLocation").at("uri"), "bad.txt")
                << "an absolute name inside the working folder is given relative to it";
        }
        const json &region = location.at("region");
        EXPECT_EQ(region.at("startLine"), finding.range.line + 1);
        EXPECT_EQ(region.at("endLine"), finding.range.line + 1);
        // The SARIF columns count UTF-16 units. The characters in these scripts take one unit
        // each, so adding 1 to the analyzer's column is enough here.
        EXPECT_EQ(region.at("startColumn"), finding.range.startColumn + 1);
        EXPECT_EQ(region.at("endColumn"), finding.range.endColumn + 1);
    }
}

TEST(CheckInParallel, WritesWhatOneWorkerWritesOnTheSampleScripts)
{
    const std::filesystem::path samples = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    // The overload with an error code returns false for a folder that cannot be examined, so the
    // test is skipped instead of ending in an exception.
    if (samples.empty() || !std::filesystem::is_directory(samples, error))
        GTEST_SKIP() << "no sample scripts (QUORVANE_SAMPLE_SCRIPTS)";
    const std::string catalogue =
        utf8FromPath(std::filesystem::path(QUORVANE_PROGRAM_DIR) / "Chinese.lst");
    const std::string folder = utf8FromPath(samples);
    // A name that cannot be read among them, so that standard error is compared too.
    const std::string missing = utf8FromPath(samples / "no-such-script.txt");
    for (const char *format : {"--format=text", "--format=json", "--format=sarif"}) {
        SCOPED_TRACE(format);
        // The folder is named twice with the unreadable name between, so the workers also meet
        // files that were already taken and an error that must keep its place.
        const std::vector<std::string> arguments = {"--check", "--catalogue", catalogue, format,
                                                    folder,    missing,       folder};
        const CheckRun one = check(arguments, QUORVANE_PROGRAM_DIR, {}, 1);
        const CheckRun many = check(arguments, QUORVANE_PROGRAM_DIR, {}, 8);
        EXPECT_EQ(one.status, 2);
        // Guards against a comparison of two nearly empty reports, which would say little about
        // the order in which workers finish.
        EXPECT_GT(one.out.size(), 10'000u);
        EXPECT_NE(one.err, "");
        EXPECT_EQ(many.status, one.status);
        // Compared as a truth value because EXPECT_EQ would print both outputs, thousands of
        // characters each, when they differ.
        EXPECT_TRUE(many.out == one.out) << "the outputs differ";
        EXPECT_EQ(many.err, one.err);
    }
}

TEST(CheckReports, CountColumnsAsEachFormatDoesAndKeepFixesExact)
{
    // A character outside the Basic Multilingual Plane is two UTF-16 units; the #inc file's
    // places are converted on its own lines.
    CheckedScript script;
    // Built by hand instead of by the analyzer, so that the places, messages and fixes can be
    // chosen freely. The last field is the folder in which the #inc file is looked for.
    script.source = {"dir/s.txt", "dir/s.txt", false, std::filesystem::path("dir")};
    script.text = "\xF0\x9F\x98\x80x bad\r\nnext";
    script.includes.emplace("lib.txt", "ok\r\n\xF0\x9F\x98\x80\xF0\x9F\x98\x80 label");
    language::Diagnostic finding;
    // "bad" starts after the emoji, the x and the blank, so it covers characters 3 to 6, counted
    // from 0 with the end left out.
    finding.range.line = 0;
    finding.range.startColumn = 3;
    finding.range.endColumn = 6;
    finding.message = "bad \x1B[31m";
    finding.code = "unknown-command";
    // Member by member: GCC 12 at -O3 takes nested braces of strings for uninitialised ones.
    language::RelatedPlace place;
    place.range.file = "lib.txt";
    place.range.line = 1;
    place.range.startColumn = 3;
    place.range.endColumn = 8;
    place.message = "here";
    finding.related.push_back(place);
    language::TextEdit edit;
    edit.range.startColumn = 3;
    edit.range.endColumn = 6;
    edit.newText = "go\xE2\x80\xAE\x7F";
    language::Fix fix;
    fix.title = "fix";
    fix.edits.push_back(edit);
    finding.fixes.push_back(fix);
    // Copied from the first fix, which keeps its default applicability, so the two differ in title
    // and applicability alone.
    language::Fix guess = fix;
    guess.title = "guess";
    guess.applicability = language::Applicability::Suggestion;
    finding.fixes.push_back(guess);
    script.diagnostics.push_back(finding);

    const std::string sarifText = sarifReport({script}, {}, std::filesystem::current_path());
    // The inserted text holds both characters, so the report must have written them as JSON
    // escapes.
    EXPECT_EQ(sarifText.find("\xE2\x80\xAE"), std::string::npos);
    EXPECT_EQ(sarifText.find("\x7F"), std::string::npos);
    const json result = json::parse(sarifText)["runs"][0]["results"][0];
    const json &region = result["locations"][0]["physicalLocation"]["region"];
    // The emoji takes two units, so "bad" starts at unit 4, which is column 5 counted from 1, and
    // ends at 8.
    EXPECT_EQ(region["startColumn"], 5);
    EXPECT_EQ(region["endColumn"], 8);
    // A message is meant for display, so the escape character stays visible as text even after
    // parsing.
    EXPECT_EQ(result["message"]["text"], "bad \\x1B[31m");
    const json &related = result["relatedLocations"][0];
    EXPECT_EQ(related["physicalLocation"]["artifactLocation"]["uri"], "dir/lib.txt");
    EXPECT_EQ(related["physicalLocation"]["region"]["startLine"], 2);
    // Two emojis take four units and the blank one, so "label" starts at unit 5, which is column
    // 6. Measured on the script's own lines the result would be wrong, as its second line is just
    // "next".
    EXPECT_EQ(related["physicalLocation"]["region"]["startColumn"], 6);
    EXPECT_EQ(related["physicalLocation"]["region"]["endColumn"], 11);
    ASSERT_EQ(result["fixes"].size(), 1u) << "a suggestion is no fix to apply unseen";
    const json &replacement = result["fixes"][0]["artifactChanges"][0]["replacements"][0];
    EXPECT_EQ(result["fixes"][0]["artifactChanges"][0]["artifactLocation"]["uri"], "dir/s.txt");
    EXPECT_EQ(replacement["deletedRegion"]["startColumn"], 5);
    EXPECT_EQ(replacement["insertedContent"]["text"], "go\xE2\x80\xAE\x7F")
        << "the text a fix inserts stays exact: only its JSON form is escaped";

    const std::string jsonText = jsonReport({script});
    EXPECT_EQ(jsonText.find("\xE2\x80\xAE"), std::string::npos);
    const json finding0 = json::parse(jsonText)[0];
    // The emoji counts as one here, so the same place that SARIF puts at column 5 is at column 4.
    EXPECT_EQ(finding0["column"], 4) << "JSON counts characters";
    EXPECT_EQ(finding0["endColumn"], 7);
    // The included file is joined to the folder of the script with the platform's separator,
    // whereas SARIF uses a slash.
    EXPECT_EQ(finding0["related"][0]["file"], utf8FromPath(pathFromUtf8("dir") / "lib.txt"));
    EXPECT_EQ(finding0["related"][0]["column"], 4);
    // Both reports carry the exact text of the edit, so a tool that applies it inserts the same
    // characters.
    EXPECT_EQ(finding0["fixes"][0]["edits"][0]["newText"], "go\xE2\x80\xAE\x7F");

    // Outside the working folder a place is an absolute file URI.
    const std::string outside = sarifReport({script}, {{"gone.txt", "文件不存在"}},
                                            std::filesystem::current_path() / "elsewhere");
    const json log = json::parse(outside);
    const std::string uri =
        log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"];
    EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    // The last 10 characters are just "/dir/s.txt": the relative name was completed from the real
    // current folder, not from the folder passed as the working one.
    EXPECT_EQ(uri.substr(uri.size() - 10), "/dir/s.txt");
    const json &invocation = log["runs"][0]["invocations"][0];
    // One script that could not be read marks the run as unsuccessful, although the findings of
    // the other are still in the report.
    EXPECT_EQ(invocation["executionSuccessful"], false);
    EXPECT_EQ(invocation["toolExecutionNotifications"][0]["message"]["text"],
              "gone.txt: 文件不存在");
}

} // namespace
} // namespace quorvane
