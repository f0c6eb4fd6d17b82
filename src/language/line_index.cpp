/*
 * Translates between byte offsets and lines and columns of a text. The constructor walks the text
 * once with forEachLine and keeps the sorted line starts; the lookups work from that table and the
 * text itself. The break rule chosen at construction also decides what line() strips from a line's
 * end.
 */
#include "line_index.h"

#include <algorithm>

namespace quorvane::language {

LineIndex::LineIndex(std::string_view text, LineBreaks breaks)
    : m_text(text)
    , m_breaks(breaks)
{
    forEachLine(
        text,
        [&](std::string_view line, std::size_t index) {
            // m_starts already holds the 0 of the first line.
            if (index > 0)
                m_starts.push_back(static_cast<std::size_t>(line.data() - text.data()));
        },
        breaks);
}

std::size_t LineIndex::lineStart(std::size_t line) const
{
    return line < m_starts.size() ? m_starts[line] : m_text.size();
}

std::string_view LineIndex::line(std::size_t line) const
{
    if (line >= m_starts.size())
        return {};
    const std::size_t begin = m_starts[line];
    std::size_t end = line + 1 < m_starts.size() ? m_starts[line + 1] : m_text.size();
    // Back over the break that ends it.
    if (end > begin && line + 1 < m_starts.size()) {
        if (m_text[end - 1] == '\n')
            --end;
        if (end > begin && m_text[end - 1] == '\r'
            && (m_breaks == LineBreaks::Editor || (end < m_text.size() && m_text[end] == '\n')))
            --end;
    }
    return m_text.substr(begin, end - begin);
}

std::size_t LineIndex::lineOf(std::size_t offset) const
{
    // The first start is 0, so upper_bound never returns begin() and the subtraction cannot wrap.
    // An offset past the text gives the last line.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return static_cast<std::size_t>(after - m_starts.begin()) - 1;
}

std::size_t LineIndex::offsetOf(std::size_t line, std::size_t column, ColumnUnit unit) const
{
    if (line >= m_starts.size())
        return m_text.size();
    return m_starts[line] + byteOfColumn(this->line(line), column, unit);
}

LinePosition LineIndex::positionOf(std::size_t offset) const
{
    offset = std::min(offset, m_text.size());
    const std::size_t line = lineOf(offset);
    const std::string_view text = this->line(line);
    // An offset inside the break counts as the line's end: in "ab\r\nc" offset 3 gives column 2.
    const std::size_t within = std::min(offset - m_starts[line], text.size());
    return {static_cast<int>(line),
            static_cast<int>(columnOfByte(text, within, ColumnUnit::CodePoint))};
}

} // namespace quorvane::language
