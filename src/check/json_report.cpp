/*
 * Renders findings as one compact JSON array. Each script's findings first become comma-separated
 * objects without brackets, and a second step joins those pieces, adds the brackets and ends the
 * line. The pieces can therefore be made script by script, provided they are joined in the order
 * wanted.
 */
#include "check_report.h"

#include "language/display_text.h"

#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

using Json = nlohmann::ordered_json;

// Lines and columns from 1, columns in characters, the end column just past the last one.
void addRange(Json &object, const CheckedScript &script, const language::SourceRange &range)
{
    object["file"] = language::escapeForDisplay(script.fileName(range.file));
    object["line"] = range.line + 1;
    object["column"] = range.startColumn + 1;
    object["endLine"] = range.line + 1;
    object["endColumn"] = range.endColumn + 1;
}

Json findingJson(const CheckedScript &script, const language::Diagnostic &finding)
{
    // Keys are written in the order they are assigned here, since ordered_json keeps insertion
    // order.
    Json object = Json::object();
    addRange(object, script,
             {{}, finding.range.line, finding.range.startColumn, finding.range.endColumn});
    object["severity"] = language::severityName(finding.severity);
    object["code"] = finding.code;
    object["message"] = language::escapeForDisplay(finding.message);
    Json related = Json::array();
    for (const auto &place : finding.related) {
        Json item = Json::object();
        addRange(item, script, place.range);
        item["message"] = language::escapeForDisplay(place.message);
        related.push_back(std::move(item));
    }
    object["related"] = std::move(related);
    Json fixes = Json::array();
    for (const auto &fix : finding.fixes) {
        Json edits = Json::array();
        for (const auto &edit : fix.edits) {
            Json item = Json::object();
            addRange(item, script, edit.range);
            // Left unescaped, unlike the messages: this is text to insert, not to display.
            item["newText"] = edit.newText;
            edits.push_back(std::move(item));
        }
        fixes.push_back({{"title", language::escapeForDisplay(fix.title)}, {"edits", edits}});
    }
    object["fixes"] = std::move(fixes);
    return object;
}

} // namespace

std::string jsonFindings(const CheckedScript &script)
{
    std::string items;
    for (const auto &finding : script.diagnostics) {
        if (!items.empty())
            items += ',';
        // With the replace handler, invalid UTF-8 becomes U+FFFD instead of making dump throw.
        items += escapeJsonOutput(
            findingJson(script, finding).dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return items;
}

std::string jsonReport(const std::vector<std::string> &findings)
{
    std::string report = "[";
    for (const auto &items : findings) {
        // A script without findings gives an empty piece, which would otherwise leave a stray
        // comma; with no findings at all the report is "[]".
        if (items.empty())
            continue;
        if (report.size() > 1)
            report += ',';
        report += items;
    }
    return report + "]\n";
}

std::string jsonReport(const std::vector<CheckedScript> &scripts)
{
    std::vector<std::string> findings;
    for (const auto &script : scripts)
        findings.push_back(jsonFindings(script));
    return jsonReport(findings);
}

} // namespace quorvane
