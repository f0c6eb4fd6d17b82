// The settings file beside the scripts: which one applies, what it says, and every fault in it
// a warning with its line, never more.
#include "script/script_settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using language::Severity;
using test::TempFolder;
using test::writeBytes;

TEST(ScriptSettings, ReadsTheThreeKeysWithTheCatalogueBesideTheFile)
{
    // The settings text is passed in as a string; the path serves as the base of the relative
    // catalogue.
    const std::filesystem::path file = std::filesystem::path("repo") / ".quorvane.toml";
    const ScriptSettings settings =
        parseScriptSettings("# 说明\n"
                            "disable = [\"hex-like-variable\", \"hex-prefix\"]\n"
                            "severity = \"error\"\n"
                            "catalogue = \"tools/目录.lst\"   # relative to the file\n",
                            file);
    EXPECT_EQ(settings.file, file);
    EXPECT_EQ(settings.disabled, (std::vector<std::string> {"hex-like-variable", "hex-prefix"}));
    EXPECT_EQ(settings.severity, Severity::Error);
    // The relative path is taken from the settings file's folder, not from the current one.
    EXPECT_EQ(settings.catalogue, std::filesystem::path("repo") / "tools" / u8"目录.lst");
    EXPECT_TRUE(settings.warnings.empty());
}

TEST(ScriptSettings, WarnsOfEachFaultOnItsLineAndKeepsWhatIsSound)
{
    struct Case
    {
        std::string text;
        // Counted from 1, in the order the warnings are given.
        std::vector<int> lines; // of the warnings
        std::size_t disabled; // codes taken
        bool severity; // taken
    };
    const Case cases[] = {
        {"disable = [\"hex-prefix\"]\nlevel = \"error\"\n", {2}, 1, false},
        {"severity = \"loud\"\ndisable = [\"hex-prefix\"]\n", {1}, 1, false},
        {"severity = 1\n", {1}, 0, false},
        {"disable = \"hex-prefix\"\nseverity = \"warning\"\n", {1}, 0, true},
        {"disable = [\n  \"hex-prefix\",\n  \"hex-prefx\",\n  3,\n]\n", {3, 4}, 1, false},
        {"catalogue = 3\ncatalogue2 = \"a\"\n", {1, 2}, 0, false},
        {"catalogue = \"\"\n", {1}, 0, false},
        {"[disable]\nx = 1\n", {1}, 0, false},
        // Not TOML at all: one warning, and nothing applies.
        {"severity = \"error\"\ndisable = [\n", {2}, 0, false},
        {"severity = \"error\nx", {1}, 0, false},
        {"severity = \"\xFF\"\n", {1}, 0, false},
        {"disable = [\"hex-prefix\"]\ndisable = []\n", {2}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ScriptSettings settings = parseScriptSettings(c.text, ".quorvane.toml");
        std::vector<int> lines;
        for (const auto &warning : settings.warnings) {
            lines.push_back(warning.line);
            EXPECT_FALSE(warning.message.empty());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(settings.disabled.size(), c.disabled);
        EXPECT_EQ(settings.severity.has_value(), c.severity);
    }
    const ScriptSettings named = parseScriptSettings("x = 1\n", "a b/.quorvane.toml");
    ASSERT_EQ(named.warnings.size(), 1u);
    // rfind from position 0 matches only at the very start, so the text must open with the path as
    // given, then the line.
    EXPECT_EQ(settingsWarningText(named, named.warnings[0]).rfind("a b/.quorvane.toml:1: ", 0), 0u);
}

TEST(ScriptSettings, OnlyTheNearestFileAtOrAboveTheFolderCounts)
{
    const TempFolder root;
    std::filesystem::create_directories(root / "a" / "b");
    std::filesystem::create_directories(root / "c" / ".quorvane.toml"); // a folder, not a file
    writeBytes(root / ".quorvane.toml", "disable = [\"hex-prefix\"]\n");
    writeBytes(root / "a" / ".quorvane.toml", "severity = \"error\"\nwrong = 1\n");

    const ScriptSettings below = scriptSettingsFor(root / "a" / "b");
    EXPECT_EQ(below.file, root / "a" / ".quorvane.toml");
    EXPECT_TRUE(below.disabled.empty()) << "the file above the nearest one does not add to it";
    EXPECT_EQ(below.severity, Severity::Error);
    ASSERT_EQ(below.warnings.size(), 1u);
    EXPECT_EQ(below.warnings[0].line, 2);

    // The folder named .quorvane.toml inside c is passed over, and the search goes on to root.
    const ScriptSettings beside = scriptSettingsFor(root / "c");
    EXPECT_EQ(beside.file, root / ".quorvane.toml");
    EXPECT_EQ(beside.disabled, std::vector<std::string> {"hex-prefix"});
    // The search begins in the folder it is given, not in its parent.
    EXPECT_EQ(findScriptSettings(root.path()), root / ".quorvane.toml");

    std::filesystem::create_directories(root / "e");
    writeBytes(root / "e" / ".quorvane.toml", "");
    EXPECT_TRUE(scriptSettingsFor(root / "e").warnings.empty()) << "an empty file says nothing";
}

TEST(ScriptSettings, KeepsFindingsAtOrAboveTheLowestLevelAndNotDisabled)
{
    const auto finding = [](Severity severity, std::string_view code) {
        language::Diagnostic diagnostic;
        diagnostic.severity = severity;
        diagnostic.code = code;
        return diagnostic;
    };
    // hex-prefix stands here as a warning and as an error, so the cases show that a level can drop
    // one of them while disabling the code drops both.
    const std::vector<language::Diagnostic> all = {
        finding(Severity::Warning, "hex-prefix"),      finding(Severity::Error, "unknown-command"),
        finding(Severity::Warning, "duplicate-label"), finding(Severity::Error, "hex-prefix"),
        finding(Severity::Info, "ignored-operands"),
    };
    struct Case
    {
        Severity lowest;
        std::vector<std::string> disabled;
        std::vector<std::string_view> kept;
    };
    // Both filters apply and the order is kept. In the last case the Error level leaves
    // unknown-command and hex-prefix, and disabling these two leaves nothing.
    const Case cases[] = {
        {Severity::Info,
         {},
         {"hex-prefix", "unknown-command", "duplicate-label", "hex-prefix", "ignored-operands"}},
        {Severity::Warning, {}, {"hex-prefix", "unknown-command", "duplicate-label", "hex-prefix"}},
        {Severity::Error, {}, {"unknown-command", "hex-prefix"}},
        {Severity::Warning, {"hex-prefix"}, {"unknown-command", "duplicate-label"}},
        {Severity::Error, {"unknown-command", "hex-prefix"}, {}},
    };
    for (const Case &c : cases) {
        // keepReported changes the list it is given, so each case starts from a copy.
        std::vector<language::Diagnostic> findings = all;
        keepReported(findings, c.lowest, c.disabled);
        std::vector<std::string_view> kept;
        for (const auto &f : findings)
            kept.push_back(f.code);
        EXPECT_EQ(kept, c.kept);
    }
    EXPECT_EQ(severityNamed("error"), Severity::Error);
    EXPECT_EQ(severityNamed("warning"), Severity::Warning);
    EXPECT_EQ(severityNamed("info"), Severity::Info);
    // Names match exactly: a capital letter or an empty name gives no severity.
    EXPECT_EQ(severityNamed("Error"), std::nullopt);
    EXPECT_EQ(severityNamed(""), std::nullopt);

    // Settings that say nothing keep everything.
    std::vector<language::Diagnostic> findings = all;
    // With no severity set, the lowest level is not raised, so the info stays too.
    keepReported(findings, ScriptSettings {});
    EXPECT_EQ(findings, all);
}

} // namespace
} // namespace quorvane
