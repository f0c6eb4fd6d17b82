/*
 * Works on a script's line breaks without losing which kind each line had. splitLineBreaks gives
 * an editor text with LF alone plus the list of original breaks, and joinLineBreaks puts the two
 * together again. The list has one entry for each LF in the text, matched by position alone, so an
 * edit that adds or removes an LF has to change the list at the same place.
 */
#include "script_text.h"

#include <algorithm>

namespace quorvane {

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string appendCommand(std::string_view script, std::string_view name)
{
    if (isBlank(script))
        return std::string(name);
    std::string result;
    result.reserve(script.size() + lineBreak.size() + name.size());
    result.append(script).append(lineBreak).append(name);
    return result;
}

std::string_view lineEndingText(LineEnding ending)
{
    switch (ending) {
    case LineEnding::None:
        break;
    case LineEnding::CrLf:
        return "\r\n";
    case LineEnding::Lf:
        return "\n";
    case LineEnding::Cr:
        return "\r";
    }
    return {};
}

// "A\r\nB\nC" becomes "A\nB\nC" with the breaks CrLf and Lf. The last line has no break and so no
// entry.
EditorLines splitLineBreaks(std::string_view script)
{
    EditorLines lines;
    lines.text.reserve(script.size());
    for (;;) {
        const std::size_t end = script.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.text.append(script);
            return lines;
        }
        LineEnding ending = script[end] == '\n' ? LineEnding::Lf : LineEnding::Cr;
        std::size_t next = end + 1;
        // A CR directly before an LF is one break; counted apart, they would give the editor an
        // extra empty line.
        if (ending == LineEnding::Cr && next < script.size() && script[next] == '\n') {
            ending = LineEnding::CrLf;
            ++next;
        }
        lines.text.append(script.substr(0, end)).push_back('\n');
        lines.breaks.push_back(ending);
        script.remove_prefix(next);
    }
}

std::string joinLineBreaks(std::string_view text, const std::vector<LineEnding> &breaks)
{
    std::string script;
    // Room for one added CR in every eight characters, only to save reallocations.
    script.reserve(text.size() + text.size() / 8);
    std::size_t line = 0;
    for (;;) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            script.append(text);
            return script;
        }
        const LineEnding ending = line < breaks.size() ? breaks[line] : LineEnding::CrLf;
        script.append(text.substr(0, end))
            .append(lineEndingText(ending == LineEnding::None ? LineEnding::CrLf : ending));
        text.remove_prefix(end + 1);
        ++line;
    }
}

std::optional<std::string_view> appendedLines(std::string_view current, std::string_view next)
{
    if (!next.starts_with(current))
        return std::nullopt;
    std::string_view added = next.substr(current.size());
    if (!added.starts_with(lineBreak))
        return std::nullopt;
    // The step of 2 passes the whole pair just checked; a step of 1 would meet its LF next and
    // refuse it.
    for (std::size_t at = added.find_first_of("\r\n"); at != std::string_view::npos;
         at = added.find_first_of("\r\n", at + 2)) {
        if (added.compare(at, 2, lineBreak) != 0)
            return std::nullopt;
    }
    return added;
}

std::size_t lineNumberAt(std::string_view script, std::size_t offset)
{
    return splitLineBreaks(script.substr(0, std::min(offset, script.size()))).breaks.size() + 1;
}

} // namespace quorvane
