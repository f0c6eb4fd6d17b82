/*
 * Holds what the reports share: the text form with a line for each finding, the lookup of names,
 * paths and texts for places in a script or its #inc files, and the escaping of finished JSON. A
 * place is given by a file string, where empty means the script itself; the three CheckedScript
 * methods rely on this and differ in what they return for an included file.
 */
#include "check_report.h"

#include "language/display_text.h"
#include "translation/translation.h"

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
    if (!code.levelNote.empty())
        text += "\n\n" + translated("级别：{0}。", {code.levelNote});
    const auto example = [&](std::string_view heading, std::string_view lines) {
        text += heading;
        // With no further break, find returns npos and substr(0, npos) takes the rest, so the last
        // line is written before the loop ends; an empty example still gives one indented line.
        for (;;) {
            const std::size_t end = lines.find('\n');
            text += "\n    ";
            text += language::escapeForDisplay(lines.substr(0, end));
            if (end == std::string_view::npos)
                break;
            lines.remove_prefix(end + 1);
        }
    };
    example("\n\n" + translated("错误的写法："), code.wrong);
    example("\n" + translated("正确的写法："), code.right);
    return text;
}

// The pointer leads into this object, so it lasts no longer than the object and its includes.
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
    // Placed beside the script as the reader named it: "b.txt" read by "jobs/a.txt" becomes the
    // folder "jobs" joined with "b.txt".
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
        report += std::to_string(finding.range.line + 1);
        report += ':';
        report += std::to_string(finding.range.startColumn + 1);
        report += ": ";
        report += language::severityName(finding.severity);
        report += ": ";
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
    // Only these bytes can begin DEL, a C1 control (U+0080...U+009F) or one of the
    // separators and bidirectional controls (U+2028...U+202E, U+2066...U+2069).
    constexpr std::string_view leads = "\x7F\xC2\xE2";
    std::string safe;
    safe.reserve(json.size());
    const auto *s = reinterpret_cast<const std::uint8_t *>(json.data());
    const auto length = static_cast<std::int32_t>(json.size());
    std::size_t done = 0;
    for (std::size_t at = json.find_first_of(leads); at != std::string_view::npos;
         at = json.find_first_of(leads, done)) {
        auto i = static_cast<std::int32_t>(at);
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // C0 controls are JSON's own to escape; raw ones are its line breaks and indents.
        if (c >= 0x7F && language::needsDisplayEscape(static_cast<char32_t>(c))) {
            safe.append(json.substr(done, at - done));
            char escape[16];
            // Four digits are enough: characters begun by the three lead bytes reach no further
            // than U+2FFF, so no surrogate pair is needed.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            safe += escape;
            done = static_cast<std::size_t>(i);
        } else {
            safe.append(json.substr(done, static_cast<std::size_t>(i) - done));
            done = static_cast<std::size_t>(i);
        }
    }
    safe.append(json.substr(done));
    return safe;
}

} // namespace quorvane
