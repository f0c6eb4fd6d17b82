// --check under the settings file beside the scripts: what it disables, the lowest level it
// asks for and the catalogue it names, each under the command line; its faults on stderr.
#include "check/check_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvane {
namespace {

using test::TempFolder;
using test::writeBytes;

// One run's exit status with its report and its fault text kept apart, because the tests check the
// two streams separately.
struct CheckRun
{
    int status;
    std::string out;
    std::string err;
};

class CheckSettings : public ::testing::Test
{
protected:
    // The script lies one folder below the settings file, so the settings are found only by
    // looking upward from it. The program folder is a sibling of repo, and its catalogue lacks
    // NEWCMD, which shows in the codes which catalogue was used.
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder / "repo" / "scripts");
        std::filesystem::create_directories(m_folder / "program");
        writeBytes(m_folder / "program" / "Chinese.lst",
                   "[total]\r\ncmdtotal=1\r\n[commands]\r\n0=MOV\r\n1=JMP\r\n"
                   "[args]\r\n0=MOV dest, src\r\n1=JMP label\r\n");
        // The repository's own catalogue knows one more command.
        writeBytes(m_folder / "repo" / "tools.lst",
                   "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=MOV\r\n1=JMP\r\n2=NEWCMD\r\n"
                   "[args]\r\n0=MOV dest, src\r\n1=JMP label\r\n2=NEWCMD x\r\n");
        writeBytes(m_folder / "repo" / ".quorvane.toml",
                   "disable = [\"hex-prefix\"]\ncatalogue = \"tools.lst\"\nlevel = 1\n");
        writeBytes(m_folder / "repo" / "scripts" / "a.txt", m_script);
    }

    // Runs the command in-process with the test's own program folder. The arguments are taken by
    // value because "--check" is put in front of them, and the reader hands over input without
    // ever setting an error.
    CheckRun check(std::vector<std::string> arguments, const std::string &input = {})
    {
        std::ostringstream out;
        std::ostringstream err;
        const InputReader read = [&](std::error_code &) {
            return std::optional<std::string>(input);
        };
        arguments.insert(arguments.begin(), "--check");
        const int status =
            runCheckCommand(parseCommandLine(arguments), m_folder / "program", read, out, err, 1);
        return {status, out.str(), err.str()};
    }

    std::string script() const
    {
        const std::u8string name = (m_folder / "repo" / "scripts" / "a.txt").u8string();
        return std::string(name.begin(), name.end());
    }

    // The code at the end of each line of a text report.
    static std::string codes(const std::string &report)
    {
        // Takes the last " [" of a line, since a message may itself contain brackets. For "x
        // [abc]", of size 7 with " [" at 1, the code starts at 3 and is 7 - 1 - 3 = 3 characters
        // long. Lines must end in a bracketed code for this to hold.
        std::string found;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            found += line.substr(line.rfind(" [") + 2, line.size() - line.rfind(" [") - 3) + " ";
        return found;
    }

    TempFolder m_folder;
    // Each line draws one code, in this order: unknown-command unless the catalogue has NEWCMD,
    // hex-prefix, memory-first, and unknown-command under either catalogue.
    const std::string m_script = "newcmd 1\r\nmov x, 10h\r\nmov y, [esp]+4\r\nmvo\r\n";
};

TEST_F(CheckSettings, FollowTheNearestFileUnderTheCommandLine)
{
    const CheckRun run = check({script()});
    EXPECT_EQ(codes(run.out), "memory-first unknown-command ")
        << "hex-prefix disabled, NEWCMD known from the file's catalogue";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(".quorvane.toml:3: "), std::string::npos) << run.err;

    // memory-first drops out, being below an error. newcmd stays known, so the file's catalogue
    // still applies beside the option.
    EXPECT_EQ(codes(check({"--severity=error", script()}).out), "unknown-command ");
    const std::u8string program = (m_folder / "program" / "Chinese.lst").u8string();
    EXPECT_EQ(
        codes(check({"--catalogue", std::string(program.begin(), program.end()), script()}).out),
        "unknown-command memory-first unknown-command ")
        << "the command line's catalogue wins";
    // With the file ignored, all four lines report again.
    EXPECT_EQ(codes(check({"--no-config", script()}).out),
              "unknown-command hex-prefix memory-first unknown-command ");

    // Standard input takes the settings of the folder its name is in.
    const std::u8string named = (m_folder / "repo" / "b.txt").u8string();
    // b.txt is never created; only the folder in its name matters. Without a name, the same text
    // gives the unconfigured result.
    const CheckRun piped =
        check({"--stdin-name", std::string(named.begin(), named.end()), "-"}, m_script);
    EXPECT_EQ(codes(piped.out), "memory-first unknown-command ");
    EXPECT_EQ(codes(check({"-"}, m_script).out),
              "unknown-command hex-prefix memory-first unknown-command ");

    // The file's lowest level: a warning alone no longer fails --werror.
    writeBytes(m_folder / "repo" / ".quorvane.toml", "severity = \"error\"\n");
    writeBytes(m_folder / "repo" / "scripts" / "a.txt", "mov y, [esp]+4\r\n");
    const CheckRun quiet = check({"--werror", script()});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.status, 0);
    // The rewritten file has no faulty line left, so stderr has to be empty as well.
    EXPECT_EQ(quiet.err, "");
}

TEST_F(CheckSettings, ACatalogueTheFileNamesThatCannotBeReadEndsWithTwo)
{
    // This replaces the whole file, so hex-prefix is no longer disabled and comes back in the
    // codes.
    writeBytes(m_folder / "repo" / ".quorvane.toml", "catalogue = \"gone.lst\"\n");
    const CheckRun run = check({script()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("gone.lst"), std::string::npos) << run.err;
    EXPECT_EQ(codes(run.out), "unknown-command hex-prefix memory-first unknown-command ")
        << "checked with the program's catalogue all the same";
}

} // namespace
} // namespace quorvane
