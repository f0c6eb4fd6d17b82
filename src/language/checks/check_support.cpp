/*
 * Turns places and words into the ranges, edits and wording that findings carry. Lines stay
 * zero-based in ranges, and only lineText() adds one for the reader.
 */
#include "check_support.h"

#include "language/ascii_text.h"
#include "language/columns.h"
#include "language/display_text.h"
#include "translation/translation.h"

#include <algorithm>

namespace quorvane::language::checks {

std::string shownName(std::string_view word)
{
    std::string name = toUpperAscii(word);
    // Bytes of 0x80 and up fail whether char is signed (negative) or unsigned (above 0x7E); a
    // space fails too, so such names are escaped.
    const bool plain =
        std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
    return plain ? name : escapeForDisplay(name);
}

void addFix(Diagnostic &finding, std::string newText, std::string title,
            Applicability applicability)
{
    // The edit copies the range as it is now, so the finding's range must be set before this call.
    const LineRange &range = finding.range;
    finding.fixes.push_back(
        {std::move(title),
         {{{{}, range.line, range.startColumn, range.endColumn}, std::move(newText)}},
         applicability});
}

SourceRange rangeOf(const Place &place)
{
    ColumnCounter columns(place.text);
    const auto start = static_cast<int>(columns.columnOf(place.span.begin));
    const auto end = static_cast<int>(columns.columnOf(place.span.end));
    return {std::string(place.file), place.line, start, end};
}

RelatedPlace startOf(std::string_view file, std::string message)
{
    RelatedPlace place;
    place.range.file = file;
    place.range.endColumn = 1;
    place.message = std::move(message);
    return place;
}

std::string lineText(const Place &place)
{
    const std::string line = std::to_string(place.line + 1);
    // A negative includeLine means the script itself, which needs no file name.
    if (place.includeLine < 0)
        return translated("第 {0} 行", {line});
    return translated("{0}第 {1} 行", {quoted(place.file), line});
}

} // namespace quorvane::language::checks
