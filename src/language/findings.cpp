/*
 * Collects findings, turning byte spans within a line into columns, and can take over the findings
 * of another collector.
 */
#include "findings.h"

#include <algorithm>
#include <iterator>

namespace quorvane::language {

Diagnostic &Findings::report(LineRef line, Span span, Severity severity, std::string_view code,
                             std::string message)
{
    const int start = column(line, span.begin);
    const int end = column(line, span.end);
    // A finding is at least one column wide, so that it can be seen: an empty span at column 7
    // becomes 7 to 8.
    return m_found.emplace_back(Diagnostic {{line.number, start, std::max(end, start + 1)},
                                            severity,
                                            std::move(message),
                                            code,
                                            {},
                                            {}});
}

int Findings::column(LineRef line, std::size_t byte)
{
    // The column counter is kept while calls stay on the same line. Number, address and length
    // must all match, or it would count in another text.
    if (line.number != m_columnLine.number || line.text.data() != m_columnLine.text.data()
        || line.text.size() != m_columnLine.text.size()) {
        m_columnLine = line;
        m_columns = ColumnCounter(line.text);
    }
    return static_cast<int>(m_columns.columnOf(byte));
}

void Findings::append(Findings &&other)
{
    m_found.insert(m_found.end(), std::make_move_iterator(other.m_found.begin()),
                   std::make_move_iterator(other.m_found.end()));
    other.m_found.clear();
}

} // namespace quorvane::language
