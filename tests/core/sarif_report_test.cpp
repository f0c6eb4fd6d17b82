// The SARIF log as code-scanning services take it: rule metadata, stable fingerprints, and the
// limit on results in a run.
#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "check/check_report.h"
#include "language/analyzer.h"
#include "language/diagnostic_codes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace quorvane {
namespace {

using nlohmann::json;

// The catalogue is loaded on the first call and kept for the rest of the run, so the scripts here
// are analysed against one command set.
const language::CommandSet &shippedCommands()
{
    static const language::CommandSet commands =
        *loadCommandSet(cataloguePath(QUORVANE_PROGRAM_DIR));
    return commands;
}

CheckedScript checked(std::string text)
{
    CheckedScript script;
    script.source = {"s.txt", "s.txt", false, std::nullopt};
    script.text = std::move(text);
    script.diagnostics = language::analyseScript(shippedCommands(), script.text).diagnostics;
    return script;
}

// The report comes back as text and is parsed again, so the tests see what a reader of the log
// would. With no scripts there is still a run, which carries the rule list.
json runOf(const std::vector<CheckedScript> &scripts)
{
    return json::parse(sarifReport(scripts, {}, std::filesystem::current_path()))["runs"][0];
}

// Fingerprint of each result, keyed by rule and the result's line text.
std::multimap<std::string, std::string> fingerprints(const CheckedScript &script)
{
    const json run = runOf({script});
    // A multimap, because equal lines under one rule share a key. Entries with equal keys keep the
    // order they were added in, so comparing two of these maps also compares the order of
    // occurrences.
    std::multimap<std::string, std::string> found;
    for (const json &result : run["results"]) {
        const int line = result["locations"][0]["physicalLocation"]["region"]["startLine"];
        std::string text = script.text;
        for (int i = 1; i < line; ++i)
            text.erase(0, text.find("\r\n") + 2);
        text = text.substr(0, text.find('\r'));
        text.erase(0, text.find_first_not_of(" \t"));
        found.emplace(result["ruleId"].get<std::string>() + " " + text,
                      result["partialFingerprints"]["primaryLocationLineHash"]);
    }
    return found;
}

TEST(SarifReport, RulesCarryNameHelpTagsPrecisionAndLevel)
{
    const json run = runOf({});
    const json &driver = run["tool"]["driver"];
    EXPECT_EQ(driver.at("semanticVersion"), std::string(QUORVANE_VERSION) + ".0");
    const auto codes = language::diagnosticCodes();
    // The loop pairs rule i with code i, so the sizes must agree before anything is indexed.
    ASSERT_EQ(driver.at("rules").size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const language::DiagnosticCode &code = codes[i];
        const json &rule = driver["rules"][i];
        SCOPED_TRACE(std::string(code.name));
        EXPECT_EQ(rule.at("name"), language::upperCamelName(code.name));
        EXPECT_EQ(rule.at("help").at("text"), codeExplanation(code));
        const std::string markdown = rule.at("help").at("markdown");
        const std::string firstWrongLine(code.wrong.substr(0, code.wrong.find('\n')));
        // A wrong example that begins with '<' is not looked for in the markdown; of the others,
        // the first line must open a fenced block.
        if (!code.wrong.starts_with('<')) {
            EXPECT_NE(markdown.find("```ollyscript\n" + firstWrongLine + "\n"), std::string::npos)
                << markdown;
        }
        const bool fails = code.kind == language::CodeKind::EngineFails;
        const json &tags = rule.at("properties").at("tags");
        EXPECT_EQ(tags.at(0), code.kind == language::CodeKind::Style ? "style" : "correctness");
        EXPECT_EQ(std::count(tags.begin(), tags.end(), "engine-fails"), fails ? 1 : 0);
        EXPECT_EQ(rule.at("properties").at("precision"), fails ? "very-high" : "high");
        // Indexed by the number of the severity, so the order here must follow the enum. SARIF has
        // no info level; such findings are notes.
        const std::string_view levels[] = {"error", "warning", "note"};
        EXPECT_EQ(rule.at("defaultConfiguration").at("level"),
                  levels[static_cast<int>(code.severity)]);
        if (!code.levelNote.empty()) {
            EXPECT_NE(rule["help"]["text"].get<std::string>().find(code.levelNote),
                      std::string::npos);
        }
    }
}

TEST(SarifReport, NamesRulesInUpperCamelCase)
{
    // Hyphens drop out and the letter after each is raised, while digits stay: utf8-bom gives
    // Utf8Bom.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"bad-byte-string", "BadByteString"},
        {"utf8-bom", "Utf8Bom"},
        {"hex-prefix", "HexPrefix"},
        {"x", "X"},
    };
    for (const auto &[name, camel] : cases)
        EXPECT_EQ(language::upperCamelName(name), camel);
}

TEST(SarifReport, FingerprintsSurviveLinesAddedAboveAndTellLikeLinesApart)
{
    const std::string body = "mvo x, 1\r\nmov x, 0x10\r\n  mvo x, 1\r\nmvo y, 2\r\n";
    const auto before = fingerprints(checked(body));
    ASSERT_EQ(before.size(), 4u);
    // Lines above, and different blanks around the same text, leave every fingerprint as it was.
    const auto after = fingerprints(checked("// 说明\r\nmov n, 1\r\n\r\n" + body));
    EXPECT_EQ(after, before);
    const auto indented = fingerprints(checked("\t" + body));
    EXPECT_EQ(indented, before);

    // The same text twice in a file: two fingerprints, told apart by the occurrence.
    const auto [first, last] = before.equal_range("unknown-command mvo x, 1");
    ASSERT_EQ(std::distance(first, last), 2);
    EXPECT_NE(first->second, std::next(first)->second);
    // The fingerprint ends in the number of the occurrence among equal lines; either order is
    // accepted here.
    EXPECT_TRUE(first->second.ends_with(":1") || first->second.ends_with(":2"));

    // Another line's text or another rule gives another fingerprint.
    std::set<std::string> distinct;
    for (const auto &[key, print] : before)
        distinct.insert(print);
    EXPECT_EQ(distinct.size(), before.size());

    // The message does not count: the same finding in other words keeps its fingerprint.
    CheckedScript reworded = checked(body);
    for (auto &finding : reworded.diagnostics)
        finding.message = "other words";
    EXPECT_EQ(fingerprints(reworded), before);
}

TEST(SarifReport, KeepsTheFirstTwentyFiveThousandErrorsFirstAndSaysHowManyWereLeftOut)
{
    // 30,000 findings, a third each: unknown commands (errors), ENDIF without IF (warnings),
    // text after a command without operands (info).
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "pause 1\r\nendif\r\nmvo x, 1\r\n";
    const CheckedScript script = checked(std::move(text));
    ASSERT_EQ(script.diagnostics.size(), 30000u);

    const json run = runOf({script, checked("mvo z, 3\r\n")});
    const json &results = run.at("results");
    // 30,001 findings meet a limit of 25,000. The 10,001 errors and 10,000 warnings fit, which
    // leaves 4,999 places for infos and 5,001 infos left out.
    ASSERT_EQ(results.size(), sarifResultLimit);
    std::map<std::string, std::size_t> levels;
    int previousLine = 0;
    int lastNote = 0;
    // The loop stops before the last result: it belongs to the second script, where line numbers
    // begin again at 1.
    for (std::size_t i = 0; i + 1 < results.size(); ++i) {
        const json &result = results[i];
        ++levels[result.at("level")];
        const int line = result["locations"][0]["physicalLocation"]["region"]["startLine"];
        EXPECT_GT(line, previousLine) << "kept results stay in their order";
        previousLine = line;
        if (result.at("level") == "note")
            lastNote = line;
    }
    EXPECT_EQ(results.back().at("level"), "error") << "the second script's error is kept too";
    EXPECT_EQ(levels["error"], 10000u);
    EXPECT_EQ(levels["warning"], 10000u);
    EXPECT_EQ(levels["note"], 4999u) << "what room is left goes to the first infos";
    EXPECT_EQ(lastNote, 3 * 4998 + 1);
    const json &notifications = run.at("invocations").at(0).at("toolExecutionNotifications");
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].at("level"), "warning");
    const std::string message = notifications[0].at("message").at("text");
    EXPECT_NE(message.find("30001"), std::string::npos) << message;
    EXPECT_NE(message.find("略去 5001 个"), std::string::npos) << message;
    EXPECT_EQ(run.at("invocations").at(0).at("executionSuccessful"), true);
}

} // namespace
} // namespace quorvane
