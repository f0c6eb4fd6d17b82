// The command-line checker on a small fixture folder: output format, exit statuses, stderr.
#include "check/check_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace quorvane {
namespace {

using test::TempFolder;
using test::writeBytes;

struct CheckRun
{
    int status;
    std::string out;
    std::string err;
};

CheckRun check(const std::vector<std::string> &arguments, const std::filesystem::path &folder)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCheckCommand(arguments, folder, out, err);
    return {status, out.str(), err.str()};
}

class CheckCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A catalogue of three commands; "提示" in code page 936 in a comment.
        writeBytes(m_folder / "Chinese.lst",
                   "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=MOV\r\n1=JMP\r\n2=MSG\r\n"
                   "[args]\r\n0=MOV dest, src [, maxsize]\r\n1=JMP label\r\n2=MSG message\r\n");
        writeBytes(m_folder / "good.txt", "// \xCC\xE1\xCA\xBE\r\nmov x, 1\r\nmsg x\r\n");
        writeBytes(m_folder / "warned.txt", "mov x, 0x10\r\n");
        // The finding's column counts the two Chinese characters as two.
        writeBytes(m_folder / "bad.txt", "msg \"\xCC\xE1\xCA\xBE\"\r\njmp nowhere\r\n\tfrob\r\n");
    }

    std::string path(std::string_view name) const { return (m_folder / name).string(); }

    TempFolder m_folder;
};

TEST_F(CheckCommand, PrintsCompilerStyleLinesAndTheirStatus)
{
    const CheckRun bad = check({"--check", path("good.txt"), path("bad.txt")}, m_folder.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(
        bad.out,
        path("bad.txt")
            + ":2:5: error: JMP 的目标“nowhere”不是本脚本的标签：跳转时引擎报错（标签区分大小写）\n"
            + path("bad.txt")
            + ":3:2: error: 未知命令“frob”：执行到此行时引擎报错“No such command”\n");
    EXPECT_EQ(bad.err, "");

    const CheckRun warned =
        check({"--check", path("good.txt"), path("warned.txt")}, m_folder.path());
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.out.rfind(path("warned.txt") + ":1:8: warning: ", 0), 0u) << warned.out;
    EXPECT_EQ(std::count(warned.out.begin(), warned.out.end(), '\n'), 1);
}

TEST_F(CheckCommand, NamesAFileItCannotReadAndGoesOn)
{
    const CheckRun run = check({"--check", path("missing.txt"), path("bad.txt")}, m_folder.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(path("missing.txt")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("文件不存在"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(path("bad.txt") + ":2:5: error:"), std::string::npos);
}

TEST_F(CheckCommand, UsesTheNamedCatalogueAndFailsWithoutOne)
{
    const std::filesystem::path elsewhere = m_folder / "other.lst";
    const CheckRun missing =
        check({"--check", "--catalogue", elsewhere.string(), path("good.txt")}, m_folder.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(elsewhere.string()), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");

    // A catalogue that lacks JMP still knows the engine's own commands, but one that lacks
    // the added command FROB reports it.
    writeBytes(elsewhere, "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=FROB\r\n[args]\r\n0=FROB\r\n");
    const CheckRun other =
        check({"--check", "--catalogue", elsewhere.string(), path("bad.txt")}, m_folder.path());
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.out.find("未知命令"), std::string::npos) << other.out;
}

TEST_F(CheckCommand, RefusesBadUsageAndDescribesItself)
{
    EXPECT_EQ(check({"--check"}, m_folder.path()).status, 2);
    EXPECT_EQ(check({"--check", "--frob", path("good.txt")}, m_folder.path()).status, 2);
    const CheckRun help = check({"--help"}, m_folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--catalogue"), std::string::npos);
    EXPECT_TRUE(isCheckCommandLine({"--check", "a.txt"}));
    EXPECT_TRUE(isCheckCommandLine({"--help"}));
    EXPECT_FALSE(isCheckCommandLine({}));
    EXPECT_FALSE(isCheckCommandLine({"a.txt"}));
}

} // namespace
} // namespace quorvane
