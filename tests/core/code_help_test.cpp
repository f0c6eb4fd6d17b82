// What --help and --explain say about a code whose level depends on the case.
#include "check/check_command.h"
#include "language/diagnostic_codes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvane {
namespace {

// Expects status 0 and shows stderr when it is not; the text is returned either way, so the
// caller's own checks still run. The reader has no input to give.
std::string output(const std::vector<std::string> &arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const InputReader none = [](std::error_code &) { return std::optional<std::string>(); };
    EXPECT_EQ(runCheckCommand(parseCommandLine(arguments), QUORVANE_PROGRAM_DIR, none, out, err), 0)
        << err.str();
    return out.str();
}

TEST(CodeHelp, SaysWhichCaseHasWhichLevelWhereTheLevelDependsOnIt)
{
    const std::string help = output({"--help"});
    int varying = 0;
    for (const auto &code : language::diagnosticCodes()) {
        SCOPED_TRACE(std::string(code.name));
        const std::string explained = output({"--explain", std::string(code.name)});
        // The line break and two spaces before the name and the space after it keep one code from
        // matching inside a longer one. The listed line then runs from line + 1 up to the next
        // line break.
        const std::size_t line = help.find("\n  " + std::string(code.name) + " ");
        ASSERT_NE(line, std::string::npos);
        const std::string listed = help.substr(line + 1, help.find('\n', line + 1) - line - 1);
        if (code.levelNote.empty()) {
            EXPECT_EQ(explained.find("级别："), std::string::npos);
            continue;
        }
        ++varying;
        EXPECT_NE(listed.find(code.levelNote), std::string::npos) << listed;
        EXPECT_NE(explained.find("级别：" + std::string(code.levelNote)), std::string::npos);
    }
    // Without this count the loop would also pass if every note were empty.
    EXPECT_GE(varying, 2) << "bad-byte-string and semicolon-not-comment at least";
    EXPECT_FALSE(language::findDiagnosticCode("bad-byte-string")->levelNote.empty());
    EXPECT_FALSE(language::findDiagnosticCode("semicolon-not-comment")->levelNote.empty());
}

} // namespace
} // namespace quorvane
