#include "check_report.h"

#include "language/columns.h"
#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "language/line_index.h"
#include "language/markdown_text.h"
#include "translation/translation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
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

// The text of a line as the engine reads it: leading and trailing blanks do not count.
std::string_view trimmedLine(std::string_view line)
{
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    return line.substr(begin, line.find_last_not_of(" \t") - begin + 1);
}

// Lines of the script and its #inc files, each file's indexed on first need.
class ScriptLines
{
public:
    explicit ScriptLines(const CheckedScript &script)
        : m_script(script)
    { }

    std::string_view line(std::string_view file, int index)
    {
        return index < 0 ? std::string_view()
                         : linesOf(file).index.line(static_cast<std::size_t>(index));
    }

    // How many lines up to this one, this one included, have the same trimmed text: 1 for
    // its first one. Lines added or removed elsewhere with other text leave it as it was.
    int occurrence(std::string_view file, int index)
    {
        Lines &lines = linesOf(file);
        const auto wanted = static_cast<std::size_t>(index);
        if (index < 0 || wanted >= lines.index.lineCount())
            return 0;
        // Findings come in line order: each line is counted once.
        while (lines.occurrences.size() <= wanted) {
            const std::string_view text = lines.index.line(lines.occurrences.size());
            lines.occurrences.push_back(++lines.seen[trimmedLine(text)]);
        }
        return lines.occurrences[wanted];
    }

private:
    struct Lines
    {
        language::LineIndex index;
        std::vector<int> occurrences;
        std::unordered_map<std::string_view, int> seen;
    };

    Lines &linesOf(std::string_view file)
    {
        auto found = m_files.find(file);
        if (found == m_files.end()) {
            // A byte-order mark is a character of line 1, as the analyzer counts it; the
            // engine's lines, as the analyzer's findings count them.
            Lines lines;
            if (const std::string *text = m_script.fileText(file))
                lines.index = language::LineIndex(*text, language::LineBreaks::Engine);
            found = m_files.emplace(std::string(file), std::move(lines)).first;
        }
        return found->second;
    }

    const CheckedScript &m_script;
    std::map<std::string, Lines, std::less<>> m_files;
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

// Kept first when a run has more results than a log may hold.
int rankOf(language::Severity severity)
{
    // The levels run from the most severe down.
    return static_cast<int>(severity);
}

// FNV-1a: the same value on every platform and in every run, as a fingerprint must be.
std::uint64_t stableHash(std::initializer_list<std::string_view> parts)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const std::string_view part : parts) {
        for (const char c : part)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
        hash = (hash ^ 0xFFu) * 1099511628211u; // no byte of UTF-8 text: parts stay apart
    }
    return hash;
}

// What identifies a finding from one upload to the next: its rule and its line's text, not
// the message (which follows the language) nor the line number (which moves when lines are
// added above).
std::string lineHash(ScriptLines &lines, std::string_view rule, int line)
{
    const std::string occurrence = std::to_string(lines.occurrence({}, line));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(
                      stableHash({rule, trimmedLine(lines.line({}, line)), occurrence})));
    return std::string(hex) + ":" + occurrence;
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

// The explanation's paragraphs as text, each example as a block of script lines.
std::string helpMarkdown(const language::DiagnosticCode &code)
{
    std::string text = language::markdownEscaped(code.explanation);
    if (!code.levelNote.empty())
        text += "\n\n" + language::markdownEscaped(translated("级别：{0}。", {code.levelNote}));
    const auto example = [&](std::string_view heading, std::string_view lines) {
        std::string shown;
        for (;;) {
            const std::size_t end = lines.find('\n');
            shown += language::escapeForDisplay(lines.substr(0, end));
            if (end == std::string_view::npos)
                break;
            shown += '\n';
            lines.remove_prefix(end + 1);
        }
        text.append("\n\n").append(heading).append("\n\n");
        text += language::markdownFenced(shown, "ollyscript");
    };
    example(translated("错误的写法："), code.wrong);
    example(translated("正确的写法："), code.right);
    return text;
}

Json ruleProperties(const language::DiagnosticCode &code)
{
    using language::CodeKind;
    Json tags = Json::array({code.kind == CodeKind::Style ? "style" : "correctness"});
    if (code.kind == CodeKind::EngineFails)
        tags.push_back("engine-fails");
    return {{"tags", std::move(tags)},
            {"precision", code.kind == CodeKind::EngineFails ? "very-high" : "high"}};
}

Json rules()
{
    Json rules = Json::array();
    for (const auto &code : language::diagnosticCodes()) {
        rules.push_back(
            {{"id", code.name},
             {"name", language::upperCamelName(code.name)},
             {"shortDescription", ownText(code.summary)},
             {"fullDescription", ownText(code.explanation)},
             {"help", {{"text", codeExplanation(code)}, {"markdown", helpMarkdown(code)}}},
             {"defaultConfiguration", {{"level", levelOf(code.severity)}}},
             {"properties", ruleProperties(code)}});
    }
    return rules;
}

// "1.0" as SARIF's semantic version wants it: "1.0.0".
std::string semanticVersion(std::string_view version)
{
    std::string semantic(version);
    for (auto dots = std::count(version.begin(), version.end(), '.'); dots < 2; ++dots)
        semantic += ".0";
    return semantic;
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
    result["partialFingerprints"] = {
        {"primaryLocationLineHash", lineHash(lines, finding.code, finding.range.line)}};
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
    // Past the limit the most severe are kept, each script's in their order.
    std::size_t total = 0;
    for (const auto &script : scripts)
        total += script.diagnostics.size();
    std::vector<std::vector<bool>> kept;
    if (total > sarifResultLimit) {
        std::vector<std::pair<int, std::pair<std::size_t, std::size_t>>> order;
        order.reserve(total);
        for (std::size_t s = 0; s < scripts.size(); ++s) {
            kept.emplace_back(scripts[s].diagnostics.size(), false);
            for (std::size_t d = 0; d < scripts[s].diagnostics.size(); ++d)
                order.push_back({rankOf(scripts[s].diagnostics[d].severity), {s, d}});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (std::size_t i = 0; i < sarifResultLimit; ++i)
            kept[order[i].second.first][order[i].second.second] = true;
    }

    ArtifactLocations artifacts(workingFolder);
    Json results = Json::array();
    for (std::size_t s = 0; s < scripts.size(); ++s) {
        const CheckedScript &script = scripts[s];
        ScriptLines lines(script);
        for (std::size_t d = 0; d < script.diagnostics.size(); ++d) {
            if (kept.empty() || kept[s][d])
                results.push_back(resultJson(artifacts, script, lines, script.diagnostics[d]));
        }
    }
    Json notifications = Json::array();
    for (const auto &problem : problems)
        notifications.push_back(
            {{"level", "error"}, {"message", message(problem.name + ": " + problem.reason)}});
    if (total > sarifResultLimit)
        notifications.push_back(
            {{"level", "warning"},
             {"message",
              ownText(translated("发现共 {0} 个，超过一次运行可列出的 {1} "
                                 "个：按错误、警告、其他的顺序列出前 {1} 个，略去 {2} 个",
                                 {std::to_string(total), std::to_string(sarifResultLimit),
                                  std::to_string(total - sarifResultLimit)}))}});
    Json invocation = {{"executionSuccessful", problems.empty()}};
    if (!notifications.empty())
        invocation["toolExecutionNotifications"] = std::move(notifications);

    const Json driver = {{"name", "quorvane"},
                         {"version", programVersion()},
                         {"semanticVersion", semanticVersion(programVersion())},
                         {"rules", rules()}};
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
