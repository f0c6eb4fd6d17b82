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

inline constexpr std::string_view utf16Effect =
    "引擎按代码页 936 逐个字节读取，每个 ASCII 字符旁都有一个 NUL 字节，没有一行是它认得的；";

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
// "第 3 行", or "“lib.txt”第 3 行" for a line of an #inc file.
std::string lineText(const Place &place);

} // namespace quorvane::language::checks
