/*
 * Turns the nearest settings file into a ScriptSettings and filters an analysis's findings by it.
 * scriptSettingsFor climbs from a folder to the file, reads its bytes and passes them to
 * parseScriptSettings, which hands each known key to a reader of its own. A value that is not
 * taken leaves its field unset and adds a warning with its line, so the other keys still count.
 * keepReported later applies the severity and the disabled codes; the catalogue is only resolved
 * to a path here.
 */
#include "script_settings.h"

#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "platform/file_exists.h"
#include "platform/file_io.h"
#include "translation/translation.h"

// These must stand before the include, since toml++ reads them as it is compiled. Without
// exceptions toml::parse returns a result that tests false on failure, which parseScriptSettings
// relies on.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#define TOML_ENABLE_WINDOWS_COMPAT 0
#include <toml++/toml.h>

#include <algorithm>
#include <system_error>

namespace quorvane {
namespace {

int lineOf(const toml::source_region &source)
{
    return static_cast<int>(source.begin.line);
}

std::string inQuotes(std::string_view text)
{
    return "“" + language::escapeForDisplay(text) + "”";
}

// Takes the array item by item: a wrong type or an unknown code costs one warning and the sound
// codes around it are still disabled. value_exact converts nothing, so a number is refused rather
// than turned into text.
void readDisable(const toml::node &node, ScriptSettings &settings)
{
    const toml::array *codes = node.as_array();
    if (!codes) {
        settings.warnings.push_back(
            {lineOf(node.source()),
             translated("disable 应是代码的数组，如 [\"hex-like-variable\"]")});
        return;
    }
    for (const toml::node &item : *codes) {
        const auto code = item.value_exact<std::string>();
        if (!code)
            settings.warnings.push_back(
                {lineOf(item.source()), translated("disable 中的每一项应是代码字符串")});
        else if (!language::findDiagnosticCode(*code))
            settings.warnings.push_back(
                {lineOf(item.source()),
                 translated("未知的代码{0}：quorvane --help 列出全部代码", {inQuotes(*code)})});
        else
            settings.disabled.push_back(*code);
    }
}

void readSeverity(const toml::node &node, ScriptSettings &settings)
{
    const auto name = node.value_exact<std::string>();
    const auto severity = name ? severityNamed(*name) : std::nullopt;
    if (!severity) {
        settings.warnings.push_back(
            {lineOf(node.source()),
             translated("severity 应是 \"error\"、\"warning\" 或 \"info\"")});
        return;
    }
    settings.severity = severity;
}

void readCatalogue(const toml::node &node, ScriptSettings &settings)
{
    const auto name = node.value_exact<std::string>();
    // An empty name is refused because joining it to the folder would give the folder itself.
    if (!name || name->empty()) {
        settings.warnings.push_back(
            {lineOf(node.source()), translated("catalogue 应是命令目录的文件名")});
        return;
    }
    // Going through u8string makes the path read the name as UTF-8 on every platform; a plain char
    // string would be taken in the system's code page on Windows. An absolute name replaces the
    // folder in the join.
    settings.catalogue = settings.file.parent_path()
        / std::filesystem::path(std::u8string(name->begin(), name->end()));
}

} // namespace

std::optional<std::filesystem::path> findScriptSettings(const std::filesystem::path &folder)
{
    std::error_code error;
    // Made absolute and normal first, so that each parent_path below is a real step up:
    // "/work/a/../b" becomes "/work/b", and the search tries "/work/b", "/work" and "/".
    std::filesystem::path at = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
        return std::nullopt;
    for (;;) {
        const std::filesystem::path file = at / scriptSettingsName;
        if (fileExists(file))
            return file;
        // The root has been tried by now. Its parent is itself, so without this test the loop
        // would not end.
        if (!at.has_relative_path())
            return std::nullopt;
        // "a/b/" names b itself: drop the empty last part first.
        at = at.filename().empty() ? at.parent_path().parent_path() : at.parent_path();
    }
}

ScriptSettings parseScriptSettings(std::string_view text, const std::filesystem::path &file)
{
    ScriptSettings settings;
    settings.file = file;
    toml::parse_result parsed = toml::parse(text);
    // After a syntax error there is no table to read: the result carries the file's name and this
    // one warning.
    if (!parsed) {
        const toml::parse_error &error = parsed.error();
        settings.warnings.push_back(
            {lineOf(error.source()),
             translated("不是有效的 TOML，整个文件不起作用：{0}",
                        {language::escapeForDisplay(error.description())})});
        return settings;
    }
    for (const auto &[key, node] : parsed.table()) {
        const std::string_view name = key.str();
        if (name == "disable")
            readDisable(node, settings);
        else if (name == "severity")
            readSeverity(node, settings);
        else if (name == "catalogue")
            readCatalogue(node, settings);
        else
            settings.warnings.push_back(
                {lineOf(key.source()),
                 translated("未知的设置{0}（可用 disable、severity、catalogue）",
                            {inQuotes(name)})});
    }
    // A table keeps its keys in no order of the file's: warnings follow the lines.
    std::stable_sort(settings.warnings.begin(), settings.warnings.end(),
                     [](const auto &a, const auto &b) { return a.line < b.line; });
    return settings;
}

ScriptSettings scriptSettingsFor(const std::filesystem::path &folder)
{
    const auto file = findScriptSettings(folder);
    if (!file)
        return {};
    const auto bytes = readFileBytes(*file);
    if (!bytes) {
        ScriptSettings settings;
        settings.file = *file;
        settings.warnings.push_back({0, translated("无法读取设置文件")});
        return settings;
    }
    return parseScriptSettings(*bytes, *file);
}

std::string settingsWarningText(const ScriptSettings &settings, const SettingsWarning &warning)
{
    // Kept in a variable because the view below points into its characters.
    const std::u8string name = settings.file.u8string();
    std::string text = language::escapeForDisplay(
        std::string_view(reinterpret_cast<const char *>(name.data()), name.size()));
    if (warning.line > 0)
        text += ":" + std::to_string(warning.line);
    return text + ": " + warning.message;
}

std::optional<language::Severity> severityNamed(std::string_view name)
{
    if (name == "error")
        return language::Severity::Error;
    if (name == "warning")
        return language::Severity::Warning;
    if (name == "info")
        return language::Severity::Info;
    return std::nullopt;
}

bool isReported(language::Severity severity, language::Severity lowest)
{
    // The levels run from the most severe down.
    return static_cast<int>(severity) <= static_cast<int>(lowest);
}

// A finding has to pass both tests to stay. With lowest at Warning, errors and warnings remain and
// infos go; a disabled code is removed even when its finding is an error.
void keepReported(std::vector<language::Diagnostic> &findings, language::Severity lowest,
                  std::span<const std::string> disabled)
{
    std::erase_if(findings, [&](const language::Diagnostic &finding) {
        return !isReported(finding.severity, lowest)
            || std::find(disabled.begin(), disabled.end(), finding.code) != disabled.end();
    });
}

void keepReported(std::vector<language::Diagnostic> &findings, const ScriptSettings &settings)
{
    keepReported(findings, settings.severity.value_or(language::Severity::Info), settings.disabled);
}

} // namespace quorvane
