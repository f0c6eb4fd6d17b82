/*
 * Drops the findings that directives in the script's comments silence, and adds warnings for
 * directives that have no effect. One pass over the lines, carrying the comment state from each
 * line to the next, sorts the codes into a list for the whole script and a list tied to line
 * numbers, and collects the warnings. These are then merged with the findings by position, and
 * both are tested against the two lists, so that a warning can be silenced too.
 */
#include "suppressions.h"

#include "ascii_text.h"
#include "columns.h"
#include "diagnostic_codes.h"
#include "display_text.h"
#include "line_reader.h"
#include "translation/translation.h"

#include <algorithm>
#include <string>

namespace quorvane::language {
namespace {

// This is the beginning of the longer keyword as well, so one search finds both, and the longer
// must be tried before the shorter is assumed.
constexpr std::string_view keyword = "quorvane-disable";
constexpr std::string_view nextLineKeyword = "quorvane-disable-next-line";

struct Directives
{
    std::vector<std::string_view> wholeScript;
    std::vector<std::pair<int, std::string_view>> nextLine; // line silenced, code
    std::vector<Diagnostic> warnings;
};

void warn(Directives &directives, int line, std::string_view text, Span span, std::string_view code,
          std::string message)
{
    ColumnCounter columns(text);
    const auto start = static_cast<int>(columns.columnOf(span.begin));
    const auto end = static_cast<int>(columns.columnOf(span.end));
    // The range is at least one column wide, even for an empty span.
    directives.warnings.push_back({{line, start, std::max(end, start + 1)},
                                   Severity::Warning,
                                   std::move(message),
                                   code,
                                   {},
                                   {}});
}

// The codes of a directive whose keyword ends at from: names separated by commas.
void readCodes(Directives &directives, int line, std::string_view text, std::size_t from,
               bool nextLine)
{
    bool any = false;
    std::size_t begin = from;
    // An empty item is passed over: in "// quorvane-disable A,,B" from is 19, and the items are
    // {19,21}, trimmed to {20,21}, then the empty {22,22}, then {23,24}. The last one sets begin
    // to 25, past the size of 24, which ends the loop.
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string_view::npos)
            end = text.size();
        Span item {begin, end};
        while (item.begin < item.end && isBlank(text[item.begin]))
            ++item.begin;
        while (item.end > item.begin && isBlank(text[item.end - 1]))
            --item.end;
        if (!item.empty()) {
            any = true;
            const std::string_view name = text.substr(item.begin, item.size());
            if (const DiagnosticCode *code = findDiagnosticCode(name)) {
                // The line silenced is exactly the one below, even if it is blank or a comment.
                if (nextLine)
                    directives.nextLine.emplace_back(line + 1, code->name);
                else
                    directives.wholeScript.push_back(code->name);
            } else {
                // Only this item is lost; the other codes of the list still count.
                warn(directives, line, text, item, codes::unknownSuppression,
                     translated("没有名为“{0}”的代码：这条指令不屏蔽任何发现（quorvane --help "
                                "列出全部代码）",
                                {escapeForDisplay(name)}));
            }
        }
        begin = end + 1;
    }
    // An unknown name has set any, so it is not reported a second time here. The span reaches back
    // from from over the keyword, which must therefore end there.
    if (!any)
        warn(directives, line, text, {from - (nextLine ? nextLineKeyword : keyword).size(), from},
             codes::unknownSuppression,
             translated("{0} 之后没有代码：它不屏蔽任何发现",
                        {nextLine ? nextLineKeyword : keyword}));
}

// Where the keyword stands as a word of its own; npos when it does not.
std::size_t findKeyword(std::string_view text, std::size_t from, bool &nextLine)
{
    // The character after the keyword decides: "quorvane-disabled" and "quorvane-disable-next" are
    // passed over, and the search goes on one byte later. nextLine has a meaning only when a
    // position is returned.
    for (std::size_t at = text.find(keyword, from); at != std::string_view::npos;
         at = text.find(keyword, at + 1)) {
        nextLine = text.substr(at, nextLineKeyword.size()) == nextLineKeyword;
        const std::size_t end = at + (nextLine ? nextLineKeyword : keyword).size();
        if (end == text.size() || isBlank(text[end]) || text[end] == ',')
            return at;
    }
    return std::string_view::npos;
}

Directives readDirectives(std::string_view text)
{
    Directives directives;
    // A byte-order mark is reported once, and the rest of the file, line 1 included, is read
    // as if it were not there.
    const bool marked = text.starts_with("\xEF\xBB\xBF");
    LineState state = LineState::Normal;
    forEachLine(text, [&](std::string_view line, std::size_t index) {
        if (marked && index == 0)
            line.remove_prefix(3);
        // Inside a /* */ block the engine never sees a line of its own.
        const bool inBlock = state == LineState::InBlockComment;
        const ReadLine read = readLine(line, state);
        state = read.endState;
        const auto n = static_cast<int>(index);
        if (line.find(keyword) == std::string_view::npos)
            return;
        std::size_t first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        const std::string_view rest = line.substr(first);
        const std::size_t marker = rest.starts_with("//") ? 2 : rest.starts_with(';') ? 1 : 0;
        bool nextLine = false;
        if (read.kind == LineKind::Comment && marker > 0 && !inBlock) {
            std::size_t at = first + marker;
            while (at < line.size() && isBlank(line[at]))
                ++at;
            // findKeyword checks that the word ends there and sets nextLine, which readCodes
            // needs.
            if (line.substr(at).starts_with(keyword) && findKeyword(line, at, nextLine) == at) {
                readCodes(directives, n, line, at + (nextLine ? nextLineKeyword : keyword).size(),
                          nextLine);
                return;
            }
        }
        // Anywhere else the words are only text: say so where a reader would take them for a
        // directive.
        const std::size_t commentBegin =
            read.kind == LineKind::Comment ? 0 : std::min(read.commentBegin, line.size());
        // On a command line the search starts at the comment, so the keyword in an operand draws
        // no warning. In a comment line such as "// see quorvane-disable X" it does.
        const std::size_t at = findKeyword(line, commentBegin, nextLine);
        if (at != std::string_view::npos)
            warn(directives, n, line, {at, at + (nextLine ? nextLineKeyword : keyword).size()},
                 codes::misplacedSuppression,
                 inBlock && read.kind == LineKind::Comment
                     ? translated("{0} 写在 /* */ 块注释中：引擎看不到这一行，它不屏蔽任何发现",
                                  {nextLine ? nextLineKeyword : keyword})
                     : translated("{0} 只在单独一行的 // 或 ; 注释中生效：写在这里不屏蔽任何发现",
                                  {nextLine ? nextLineKeyword : keyword}));
    });
    // The mark is a character of line 1, as the analyzer counts its columns.
    for (Diagnostic &warning : directives.warnings) {
        if (marked && warning.range.line == 0) {
            ++warning.range.startColumn;
            ++warning.range.endColumn;
        }
    }
    return directives;
}

} // namespace

std::vector<Diagnostic> applySuppressions(std::string_view text,
                                          std::vector<Diagnostic> diagnostics)
{
    if (text.find(keyword) == std::string_view::npos)
        return diagnostics;
    Directives directives = readDirectives(text);
    // The binary search below needs this order: by line, then by code.
    std::sort(directives.nextLine.begin(), directives.nextLine.end());
    const auto silenced = [&](const Diagnostic &finding) {
        if (std::find(directives.wholeScript.begin(), directives.wholeScript.end(), finding.code)
            != directives.wholeScript.end())
            return true;
        return std::binary_search(directives.nextLine.begin(), directives.nextLine.end(),
                                  std::pair {finding.range.line, finding.code});
    };
    std::vector<Diagnostic> kept;
    kept.reserve(diagnostics.size() + directives.warnings.size());
    auto warning = directives.warnings.begin();
    // Both lists are in line order; the result stays so.
    for (auto &finding : diagnostics) {
        // Where a warning and a finding start at the same place, the finding comes first.
        while (warning != directives.warnings.end()
               && (warning->range.line < finding.range.line
                   || (warning->range.line == finding.range.line
                       && warning->range.startColumn < finding.range.startColumn))) {
            // All directives were read before the merge, so one for the whole script silences
            // warnings above it as well.
            if (!silenced(*warning))
                kept.push_back(std::move(*warning));
            ++warning;
        }
        if (!silenced(finding))
            kept.push_back(std::move(finding));
    }
    // Warnings after the last finding, or all of them when there are no findings.
    for (; warning != directives.warnings.end(); ++warning) {
        if (!silenced(*warning))
            kept.push_back(std::move(*warning));
    }
    return kept;
}

} // namespace quorvane::language
