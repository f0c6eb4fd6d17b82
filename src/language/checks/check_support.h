#pragma once

// What the checks share to word and place their findings.

#include "language/analysis_context.h"
#include "language/diagnostic.h"
#include "language/findings.h"

#include <string>
#include <string_view>

namespace quorvane::language::checks {

// U+FEFF as UTF-8. The engine does not skip it.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

inline std::string_view view(std::string_view line, Span span)
{
    return line.substr(span.begin, span.size());
}

inline LineRef lineRef(const AnalysisContext &context, std::size_t line)
{
    return {static_cast<int>(line), context.lines[line].text};
}

// A known command's word as messages name it. The catalogue may hold any name.
std::string shownName(std::string_view word);

// The only edit a finding's fix makes: its whole span replaced.
void addFix(Diagnostic &finding, std::string newText, std::string title,
            Applicability applicability);

SourceRange rangeOf(const Place &place);
// The first character of an #inc file.
RelatedPlace startOf(std::string_view file, std::string message);
// "第 3 行", or "“lib.txt”第 3 行" for a line of an #inc file, in the chosen language.
std::string lineText(const Place &place);

} // namespace quorvane::language::checks
