#include "text_document.h"

#include <algorithm>

namespace quorvane::lsp {

TextDocument::TextDocument(std::string text, long long version)
    : m_text(std::move(text))
    , m_version(version)
{
    indexLines();
}

void TextDocument::indexLines()
{
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    const std::size_t size = m_text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = m_text[i];
        if (c == '\r' && i + 1 < size && m_text[i + 1] == '\n')
            ++i;
        if (c == '\r' || c == '\n')
            m_lineStarts.push_back(i + 1);
    }
}

std::string_view TextDocument::line(std::size_t index) const
{
    if (index >= m_lineStarts.size())
        return {};
    const std::size_t begin = m_lineStarts[index];
    if (index + 1 == m_lineStarts.size())
        return std::string_view(m_text).substr(begin);
    std::size_t end = m_lineStarts[index + 1] - 1;
    if (m_text[end] == '\n' && end > begin && m_text[end - 1] == '\r')
        --end;
    return std::string_view(m_text).substr(begin, end - begin);
}

std::size_t TextDocument::offsetOf(Position position, language::ColumnUnit unit) const
{
    if (position.line >= m_lineStarts.size())
        return m_text.size();
    const std::string_view text = line(position.line);
    return m_lineStarts[position.line] + language::byteOfColumn(text, position.character, unit);
}

void TextDocument::replace(Range range, std::string_view text, language::ColumnUnit unit)
{
    const std::size_t begin = offsetOf(range.start, unit);
    const std::size_t end = std::max(begin, offsetOf(range.end, unit));
    m_text.replace(begin, end - begin, text);
    indexLines();
}

void TextDocument::setText(std::string text)
{
    m_text = std::move(text);
    indexLines();
}

} // namespace quorvane::lsp
