#include "check_report.h"

#include "language/display_text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace quorvane {

std::string_view programVersion()
{
    return QUORVANE_VERSION;
}

std::string codeExplanation(const language::DiagnosticCode &code)
{
    std::string text(code.explanation);
    const auto example = [&](std::string_view heading, std::string_view lines) {
        text += heading;
        for (;;) {
            const std::size_t end = lines.find('\n');
            text += "\n    ";
            text += language::escapeForDisplay(lines.substr(0, end));
            if (end == std::string_view::npos)
                break;
            lines.remove_prefix(end + 1);
        }
    };
    example("\n\n错误的写法：", code.wrong);
    example("\n正确的写法：", code.right);
    return text;
}

const std::string *CheckedScript::fileText(std::string_view file) const
{
    if (file.empty())
        return &text;
    const auto found = includes.find(file);
    return found == includes.end() ? nullptr : &found->second;
}

std::string CheckedScript::fileName(std::string_view file) const
{
    if (file.empty())
        return source.name;
    if (!source.includeFolder)
        return std::string(file);
    return utf8FromPath(pathFromUtf8(source.name).parent_path() / pathFromUtf8(file));
}

std::filesystem::path CheckedScript::filePath(std::string_view file) const
{
    if (file.empty())
        return source.path;
    if (!source.includeFolder)
        return {};
    return *source.includeFolder / pathFromUtf8(file);
}

std::string textReport(const CheckedScript &script)
{
    const std::string name = language::escapeForDisplay(script.source.name);
    std::string report;
    for (const auto &finding : script.diagnostics) {
        report += name;
        report += ':';
        report += std::to_string(finding.line + 1);
        report += ':';
        report += std::to_string(finding.startColumn + 1);
        report += finding.severity == language::Severity::Error ? ": error: " : ": warning: ";
        report += language::escapeForDisplay(finding.message);
        if (!finding.code.empty()) {
            report += " [";
            report += finding.code;
            report += ']';
        }
        report += '\n';
    }
    return report;
}

std::string escapeJsonOutput(std::string_view json)
{
    std::string safe;
    safe.reserve(json.size());
    const auto *s = reinterpret_cast<const std::uint8_t *>(json.data());
    const auto length = static_cast<std::int32_t>(json.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // C0 controls are JSON's own to escape; raw ones are its line breaks and indents.
        if (c >= 0x7F && language::needsDisplayEscape(static_cast<char32_t>(c))) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            safe += escape;
        } else {
            safe.append(
                json.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return safe;
}

} // namespace quorvane
