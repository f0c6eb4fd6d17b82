#include "check_report.h"

#include "language/columns.h"
#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "language/line_index.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <unordered_map>

namespace quorvane {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view sourceRoot = "%SRCROOT%";

// Every byte but the unreserved characters (and the slashes between segments) written as
// %XX: names may hold spaces, Chinese, '#', '%' or control characters.
std::string percentEncoded(std::string_view path, bool keepColons)
{
    std::string uri;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~'
            || c == '/' || (keepColons && c == ':')) {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned>(byte));
            uri += escape;
        }
    }
    return uri;
}

std::string genericUtf8(const std::filesystem::path &path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// An absolute path as a file URI: "file:///home/a/b.txt", "file:///C:/a/b.txt".
std::string fileUri(const std::filesystem::path &absolute)
{
    std::string path = genericUtf8(absolute);
    if (!path.starts_with('/'))
        path.insert(0, 1, '/');
    return "file://" + percentEncoded(path, true);
}

class ArtifactLocations
{
public:
    explicit ArtifactLocations(const std::filesystem::path &workingFolder)
        : m_root(std::filesystem::absolute(workingFolder).lexically_normal())
    { }

    std::string rootUri() const
    {
        std::string uri = fileUri(m_root);
        if (!uri.ends_with('/'))
            uri += '/';
        return uri;
    }

    // Relative to the working folder where the file lies inside it (a relative URI's first
    // segment must not look like a scheme, so colons are encoded), else absolute.
    const Json &location(const std::filesystem::path &file)
    {
        auto found = m_locations.find(file.native());
        if (found == m_locations.end())
            found = m_locations.emplace(file.native(), locationOf(file)).first;
        return found->second;
    }

private:
    Json locationOf(const std::filesystem::path &file) const
    {
        if (file.empty())
            return {{"uri", "-"}};
        const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
        const std::filesystem::path relative = absolute.lexically_relative(m_root);
        if (!relative.empty() && *relative.begin() != ".." && relative != ".")
            return {{"uri", percentEncoded(genericUtf8(relative), false)},
                    {"uriBaseId", sourceRoot}};
        return {{"uri", fileUri(absolute)}};
    }

    std::filesystem::path m_root;
    std::unordered_map<std::filesystem::path::string_type, Json> m_locations;
};

// Lines of the script and its #inc files, each file's indexed on first need.
class ScriptLines
{
public:
    explicit ScriptLines(const CheckedScript &script)
        : m_script(script)
    { }

    std::string_view line(std::string_view file, int index)
    {
        auto found = m_files.find(file);
        if (found == m_files.end()) {
            // A byte-order mark is a character of line 1, as the analyzer counts it; the
            // engine's lines, as the analyzer's findings count them.
            const std::string *text = m_script.fileText(file);
            found = m_files
                        .emplace(std::string(file),
                                 text ? language::LineIndex(*text, language::LineBreaks::Engine)
                                      : language::LineIndex())
                        .first;
        }
        return index < 0 ? std::string_view() : found->second.line(static_cast<std::size_t>(index));
    }

private:
    const CheckedScript &m_script;
    std::map<std::string, language::LineIndex, std::less<>> m_files;
};

std::string_view levelOf(language::Severity severity)
{
    switch (severity) {
    case language::Severity::Error:
        return "error";
    case language::Severity::Warning:
        return "warning";
    case language::Severity::Info:
        break;
    }
    return "note";
}

// Text made from a script or a file name: escaped for display.
Json message(std::string_view text)
{
    return {{"text", language::escapeForDisplay(text)}};
}

// Our own text, paragraphs and all.
Json ownText(std::string_view text)
{
    return {{"text", text}};
}

// SARIF counts columns from 1 in UTF-16 code units, the end column just past the region.
Json region(ScriptLines &lines, const language::SourceRange &range)
{
    const std::string_view line = lines.line(range.file, range.line);
    const auto utf16 = [&](int column) {
        return language::convertColumn(line, static_cast<std::size_t>(column),
                                       language::ColumnUnit::CodePoint, language::ColumnUnit::Utf16)
            + 1;
    };
    return {{"startLine", range.line + 1},
            {"startColumn", utf16(range.startColumn)},
            {"endLine", range.line + 1},
            {"endColumn", utf16(range.endColumn)}};
}

Json physicalLocation(ArtifactLocations &artifacts, const CheckedScript &script, ScriptLines &lines,
                      const language::SourceRange &range)
{
    return {{"artifactLocation", artifacts.location(script.filePath(range.file))},
            {"region", region(lines, range)}};
}

Json rules()
{
    Json rules = Json::array();
    for (const auto &code : language::diagnosticCodes()) {
        const std::string help = codeExplanation(code);
        rules.push_back({{"id", code.name},
                         {"shortDescription", ownText(code.summary)},
                         {"fullDescription", ownText(code.explanation)},
                         {"help", ownText(help)},
                         {"defaultConfiguration", {{"level", levelOf(code.severity)}}}});
    }
    return rules;
}

Json fixJson(ArtifactLocations &artifacts, const CheckedScript &script, ScriptLines &lines,
             const language::Fix &fix)
{
    // One change per file, its replacements in the order of the edits.
    std::vector<std::pair<std::string, Json>> changes;
    for (const auto &edit : fix.edits) {
        auto change = std::find_if(changes.begin(), changes.end(),
                                   [&](const auto &c) { return c.first == edit.range.file; });
        if (change == changes.end()) {
            changes.emplace_back(edit.range.file, Json::array());
            change = changes.end() - 1;
        }
        change->second.push_back({{"deletedRegion", region(lines, edit.range)},
                                  {"insertedContent", {{"text", edit.newText}}}});
    }
    Json artifactChanges = Json::array();
    for (auto &[file, replacements] : changes)
        artifactChanges.push_back({{"artifactLocation", artifacts.location(script.filePath(file))},
                                   {"replacements", std::move(replacements)}});
    return {{"description", message(fix.title)}, {"artifactChanges", std::move(artifactChanges)}};
}

Json resultJson(ArtifactLocations &artifacts, const CheckedScript &script, ScriptLines &lines,
                const language::Diagnostic &finding)
{
    Json result = Json::object();
    result["ruleId"] = finding.code;
    const auto codes = language::diagnosticCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i].name == finding.code)
            result["ruleIndex"] = i;
    }
    result["level"] = levelOf(finding.severity);
    result["message"] = message(finding.message);
    result["locations"] = Json::array(
        {{{"physicalLocation",
           physicalLocation(
               artifacts, script, lines,
               {{}, finding.range.line, finding.range.startColumn, finding.range.endColumn})}}});
    if (!finding.related.empty()) {
        Json related = Json::array();
        int id = 0;
        for (const auto &place : finding.related)
            related.push_back(
                {{"id", id++},
                 {"message", message(place.message)},
                 {"physicalLocation", physicalLocation(artifacts, script, lines, place.range)}});
        result["relatedLocations"] = std::move(related);
    }
    // A suggestion is for a person to choose: only certain fixes may be applied unseen.
    Json fixes = Json::array();
    for (const auto &fix : finding.fixes) {
        if (fix.applicability == language::Applicability::Certain)
            fixes.push_back(fixJson(artifacts, script, lines, fix));
    }
    if (!fixes.empty())
        result["fixes"] = std::move(fixes);
    return result;
}

} // namespace

std::string sarifReport(const std::vector<CheckedScript> &scripts,
                        const std::vector<SourceProblem> &problems,
                        const std::filesystem::path &workingFolder)
{
    ArtifactLocations artifacts(workingFolder);
    Json results = Json::array();
    for (const auto &script : scripts) {
        ScriptLines lines(script);
        for (const auto &finding : script.diagnostics)
            results.push_back(resultJson(artifacts, script, lines, finding));
    }
    Json notifications = Json::array();
    for (const auto &problem : problems)
        notifications.push_back(
            {{"level", "error"}, {"message", message(problem.name + ": " + problem.reason)}});
    Json invocation = {{"executionSuccessful", problems.empty()}};
    if (!notifications.empty())
        invocation["toolExecutionNotifications"] = std::move(notifications);

    const Json driver = {{"name", "quorvane"}, {"version", programVersion()}, {"rules", rules()}};
    const Json run = {{"tool", {{"driver", driver}}},
                      {"originalUriBaseIds", {{sourceRoot, {{"uri", artifacts.rootUri()}}}}},
                      {"invocations", Json::array({invocation})},
                      {"columnKind", "utf16CodeUnits"},
                      {"results", std::move(results)}};
    const Json log = {
        {"$schema",
         "https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/schemas/sarif-schema-2.1.0.json"},
        {"version", "2.1.0"},
        {"runs", Json::array({run})}};
    return escapeJsonOutput(log.dump(-1, ' ', false, Json::error_handler_t::replace)) + '\n';
}

} // namespace quorvane
