// The program's one command line, the display the window needs, and the words for the
// system's errors.
#include "check/command_line.h"
#include "platform/system_error_text.h"
#include "platform/window_platform.h"
#include "spoken_language.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvane {
namespace {

// Runs tables of argument lists through parseCommandLine and compares the mode, operands, options
// and problem that come back, then does the same for missingDisplay and systemErrorText. A parsed
// line carries its problem as something to call, so one line can tell it in whichever language is
// spoken at that moment. SpokenLanguage objects switch that language for a scope; outside them the
// words are Chinese.
struct Accepted
{
    std::vector<std::string> arguments;
    ProgramMode mode;
    std::vector<std::string> operands; // scripts, the code, or the window's script
    // Only the row with -platform fills this; the empty default makes the other rows demand that
    // no Qt argument turns up.
    std::vector<std::string> qtArguments = {};
};

TEST(CommandLine, TakesOptionsInAnyOrder)
{
    // A word's place decides what it is. -platform takes offscreen as its value, so s.osc further
    // on is still the script; --catalogue likewise swallows --lsp, and the mode stays Check. After
    // "--" even --lsp is an operand. Behind --check a name with a single dash, -b.txt, passes as a
    // script.
    const Accepted cases[] = {
        {{}, ProgramMode::Window, {}},
        {{"s.osc"}, ProgramMode::Window, {"s.osc"}},
        {{"--lang=en", "s.osc"}, ProgramMode::Window, {"s.osc"}},
        {{"-platform", "offscreen", "-style=fusion", "s.osc", "-reverse"},
         ProgramMode::Window,
         {"s.osc"},
         {"-platform", "offscreen", "-style=fusion", "-reverse"}},
        {{"--", "-s.osc"}, ProgramMode::Window, {"-s.osc"}},
        {{"--format=json", "--check", "a.txt"}, ProgramMode::Check, {"a.txt"}},
        {{"--werror", "--check", "a.txt", "-b.txt"}, ProgramMode::Check, {"a.txt", "-b.txt"}},
        {{"a.txt", "--severity", "error", "--check", "--fix", "--no-config"},
         ProgramMode::Check,
         {"a.txt"}},
        {{"--check", "--catalogue", "--lsp", "a.txt"}, ProgramMode::Check, {"a.txt"}},
        {{"--check", "--", "--lsp"}, ProgramMode::Check, {"--lsp"}},
        {{"--lang=zh", "--explain", "missing-label"}, ProgramMode::Explain, {"missing-label"}},
        {{"--no-config", "--lsp", "--stdio", "--lang=en"}, ProgramMode::Server, {}},
        {{"--version"}, ProgramMode::Version, {}},
        {{"--help"}, ProgramMode::Help, {}},
        {{"-h"}, ProgramMode::Help, {}},
    };
    for (const auto &accepted : cases) {
        const CommandLine line = parseCommandLine(accepted.arguments);
        SCOPED_TRACE(testing::PrintToString(accepted.arguments));
        // gtest evaluates the streamed text only when the expectation fails, so problem is called
        // only where there is one.
        EXPECT_FALSE(line.problem) << line.problem();
        EXPECT_EQ(line.mode, accepted.mode);
        EXPECT_EQ(line.qtArguments, accepted.qtArguments);
        // The scripts to check, the window's script and the code to explain sit in three fields.
        // Joined into one list, they also show a field filled by mistake, as the list would grow
        // too long.
        std::vector<std::string> operands = line.check.scripts;
        if (line.script)
            operands.push_back(*line.script);
        if (!line.code.empty())
            operands.push_back(line.code);
        EXPECT_EQ(operands, accepted.operands);
    }

    const CommandLine check =
        parseCommandLine({"a.txt", "--severity=warning", "--check", "--fix", "--format", "sarif",
                          "--no-config", "--werror", "--catalogue=c.lst", "--lang=en"});
    EXPECT_EQ(check.check.format, ReportFormat::Sarif);
    EXPECT_EQ(check.check.lowestSeverity, language::Severity::Warning);
    EXPECT_TRUE(check.check.fix);
    EXPECT_TRUE(check.check.warningsAreErrors);
    EXPECT_TRUE(check.ignoreSettingsFiles);
    EXPECT_EQ(check.check.catalogueName, "c.lst");
    EXPECT_EQ(check.language, Language::english());
    // Without the options the severity and the language stay empty, and an empty language is not
    // the same as the default Language that zh gives below.
    const CommandLine plain = parseCommandLine({"--check", "a.txt"});
    EXPECT_EQ(plain.check.format, ReportFormat::Text);
    EXPECT_FALSE(plain.check.lowestSeverity);
    EXPECT_FALSE(plain.check.fix || plain.check.warningsAreErrors || plain.ignoreSettingsFiles);
    EXPECT_FALSE(plain.language);
    EXPECT_EQ(parseCommandLine({"--lang", "zh", "--check", "a"}).language, Language());
    EXPECT_EQ(parseCommandLine({"--check", "--severity=info", "a.txt"}).check.lowestSeverity,
              language::Severity::Info);
    EXPECT_EQ(parseCommandLine({"--check", "--severity=error", "a.txt"}).check.lowestSeverity,
              language::Severity::Error);
}

// The word a refusal names depends on the case: the later of two modes, a second script, an
// unknown value (fr, not --lang), but the option itself when it lacks a value or, like --werror,
// takes none. --help counts as a mode, so --check after it is refused.
TEST(CommandLine, RefusesTwoModesOptionsOfAnotherModeAndUnknownOnes)
{
    // Each refusal names what is wrong.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--lsp", "--check", "a.txt"}, "--check"},
        {{"--check", "--explain", "x"}, "--explain"},
        {{"--help", "--check", "a.txt"}, "--check"},
        {{"--frob"}, "--frob"},
        {{"-x"}, "-x"},
        {{"--check", "--frob", "a.txt"}, "--frob"},
        {{"a.txt", "b.txt"}, "b.txt"},
        {{"--stdio"}, "--stdio"},
        {{"--format=json", "a.txt"}, "--format"},
        {{"--werror"}, "--werror"},
        {{"--lsp", "--format=json"}, "--format"},
        {{"--explain", "x", "--fix"}, "--fix"},
        {{"--check", "--lang=fr", "a.txt"}, "fr"},
        {{"--check", "--severity=note", "a.txt"}, "note"},
        {{"--check", "--format=xml", "a.txt"}, "xml"},
        {{"--check", "--werror=1", "a.txt"}, "--werror"},
        {{"--check", "--catalogue"}, "--catalogue"},
        {{"--check"}, "脚本"},
        {{"--explain"}, "--explain"},
        {{"--version", "x"}, "x"},
        {{"--lsp", "x"}, "x"},
        {{"-platform"}, "-platform"},
    };
    for (const auto &[arguments, named] : refused) {
        const CommandLine line = parseCommandLine(arguments);
        // Asserted, not expected, because the next check calls problem.
        ASSERT_TRUE(line.problem) << testing::PrintToString(arguments);
        EXPECT_NE(line.problem().find(named), std::string::npos)
            << testing::PrintToString(arguments) << ": " << line.problem();
    }
}

TEST(CommandLine, TellsItsProblemInTheLanguageLangNames)
{
    // --lang is read before the rest: a problem ahead of it is told in its language.
    const CommandLine line = parseCommandLine({"--check", "--frob", "--lang=en"});
    EXPECT_EQ(line.language, Language::english());
    ASSERT_TRUE(line.problem);
    EXPECT_EQ(line.problem(), "未知选项 --frob");
    {
        // The line parsed above is asked again, not parsed again: its words are made at the call,
        // in the language then spoken. The block ends that language.
        const test::SpokenLanguage spoken(Language::english());
        EXPECT_EQ(line.problem(), "unknown option --frob");
    }
    // Of two known languages the later one holds, so en then zh gives the default Language, even
    // on a line that is refused.
    const std::pair<std::vector<std::string>, std::optional<Language>> languages[] = {
        {{"--lsp", "--check", "--lang", "en"}, Language::english()},
        {{"--lang=en", "--lang=zh", "--frob"}, Language()},
        // An unknown language is refused and leaves the one before it.
        {{"--lang=en", "--lang=fr", "--check", "a.txt"}, Language::english()},
        // A catalogue called --lang=en names no language.
        {{"--check", "--catalogue", "--lang=en", "a.txt"}, std::nullopt},
    };
    for (const auto &[arguments, language] : languages)
        EXPECT_EQ(parseCommandLine(arguments).language, language)
            << testing::PrintToString(arguments);
}

TEST(WindowPlatform, FindsTheDisplayWhereQtLooksForIt)
{
    struct Case
    {
        std::vector<std::string> qtArguments;
        std::map<std::string, std::string> environment;
        std::string_view defaultPlatform;
        bool opens;
    };
    // -platform goes before QT_QPA_PLATFORM: xcb with offscreen in the variable still lacks a
    // display. xcb:nograb needs a display just as xcb does, and in wayland;xcb one entry that has
    // its display is enough. WAYLAND_DISPLAY alone does not help the xcb default;
    // XDG_SESSION_TYPE=wayland has to stand beside it.
    const Case cases[] = {
        {{}, {}, "xcb", false},
        {{}, {{"DISPLAY", ":0"}}, "xcb", true},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, "xcb", false},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}, "xcb", true},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, "xcb", true},
        {{}, {{"QT_QPA_PLATFORM", "xcb:nograb"}}, "xcb", false},
        {{}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, "xcb", false},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, "xcb", true},
        {{"-platform", "offscreen"}, {}, "xcb", true},
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, "xcb", false},
        {{"-display", ":1"}, {}, "xcb", true},
        {{}, {}, "windows", true},
    };
    for (const auto &c : cases) {
        // An unset variable reads as an empty string, so missingDisplay cannot tell the two apart.
        const auto environment = [&](const char *name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::string() : found->second;
        };
        const auto problem = missingDisplay(c.qtArguments, environment, c.defaultPlatform);
        // The result is empty when the window can open, hence the negation.
        EXPECT_EQ(!problem, c.opens) << testing::PrintToString(c.qtArguments) << " "
                                     << testing::PrintToString(c.environment);
    }
}

TEST(SystemErrorText, SaysTheCommonErrorsInOurWordsAndKeepsTheNumberOfTheRest)
{
    struct Case
    {
        std::errc condition;
        std::string chinese;
        std::string english;
    };
    // The number comes from the platform's own value instead of being written out, so the expected
    // text holds wherever the test is built.
    const std::string ioError = std::to_string(static_cast<int>(std::errc::io_error));
    const Case cases[] = {
        {std::errc::no_such_file_or_directory, "文件不存在", "no such file"},
        {std::errc::permission_denied, "没有权限", "permission denied"},
        {std::errc::is_a_directory, "这是文件夹", "it is a folder"},
        {std::errc::too_many_symbolic_link_levels, "符号链接成环",
         "the symbolic links go round in a loop"},
        {std::errc::filename_too_long, "名称太长", "the name is too long"},
        {std::errc::io_error, "系统错误 " + ioError, "system error " + ioError},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(systemErrorText(std::make_error_code(c.condition)), c.chinese);
        // Lives to the end of this turn of the loop; the next turn expects Chinese first, so the
        // switch must be undone by then.
        const test::SpokenLanguage spoken(Language::english());
        EXPECT_EQ(systemErrorText(std::make_error_code(c.condition)), c.english);
    }
}

} // namespace
} // namespace quorvane
