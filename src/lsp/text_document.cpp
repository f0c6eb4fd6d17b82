/*
 * Keeps a document's text together with two line indexes over it, one with the client's line
 * breaks and one with the engine's. Positions are mapped from one to the other through the byte
 * offset they share. The indexes view m_text, so each constructor, assignment and edit ends by
 * building them again.
 */
#include "text_document.h"

#include <algorithm>

namespace quorvane::lsp {

TextDocument::TextDocument(std::string text, long long version, language::LineBreaks clientBreaks)
    : m_text(std::move(text))
    , m_version(version)
    , m_clientBreaks(clientBreaks)
{
    indexLines();
}

// A memberwise copy would leave the new indexes viewing the other document's text.
TextDocument::TextDocument(const TextDocument &other)
    : m_text(other.m_text)
    , m_version(other.m_version)
    , m_clientBreaks(other.m_clientBreaks)
{
    indexLines();
}

// Moving a string can change where its characters lie, as short ones are commonly stored inside
// the object, so the indexes cannot be moved along. The source is indexed again too, to match what
// its text now holds.
TextDocument::TextDocument(TextDocument &&other) noexcept
    : m_text(std::move(other.m_text))
    , m_version(other.m_version)
    , m_clientBreaks(other.m_clientBreaks)
{
    indexLines();
    other.indexLines();
}

TextDocument &TextDocument::operator=(const TextDocument &other)
{
    if (this != &other) {
        m_text = other.m_text;
        m_version = other.m_version;
        m_clientBreaks = other.m_clientBreaks;
        indexLines();
    }
    return *this;
}

TextDocument &TextDocument::operator=(TextDocument &&other) noexcept
{
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_version = other.m_version;
        m_clientBreaks = other.m_clientBreaks;
        indexLines();
        other.indexLines();
    }
    return *this;
}

// The indexes hold views of the text: made again whenever the text changes or moves.
void TextDocument::indexLines()
{
    m_lines = language::LineIndex(m_text, m_clientBreaks);
    m_engineLines = language::LineIndex(m_text, language::LineBreaks::Engine);
}

std::size_t TextDocument::offsetOf(Position position, language::ColumnUnit unit) const
{
    return m_lines.offsetOf(position.line, position.character, unit);
}

language::LinePosition TextDocument::enginePositionOf(Position position,
                                                      language::ColumnUnit unit) const
{
    // A line past the end becomes the last line with its column kept, unlike in offsetOf, which
    // gives the end of the text.
    const std::size_t line = std::min(position.line, m_lines.lineCount() - 1);
    return m_engineLines.positionOf(m_lines.offsetOf(line, position.character, unit));
}

Position TextDocument::positionOf(int engineLine, int engineColumn, language::ColumnUnit unit) const
{
    // Negative numbers are raised to 0 before the cast, which would otherwise make them huge.
    const auto line = static_cast<std::size_t>(std::max(engineLine, 0));
    const std::size_t offset = line >= m_engineLines.lineCount()
        ? m_text.size()
        : m_engineLines.offsetOf(line, static_cast<std::size_t>(std::max(engineColumn, 0)));
    const std::size_t protocolLine = m_lines.lineOf(offset);
    const std::string_view text = m_lines.line(protocolLine);
    // The offset may fall inside the line's break, which text leaves out. For "ab" followed by CR
    // LF, offset 3 is cut to 2, the end of the line.
    const std::size_t within = std::min(offset - m_lines.lineStart(protocolLine), text.size());
    return {protocolLine, language::columnOfByte(text, within, unit)};
}

std::size_t TextDocument::lineOfEngineLine(int engineLine) const
{
    return m_lines.lineOf(
        m_engineLines.lineStart(static_cast<std::size_t>(std::max(engineLine, 0))));
}

void TextDocument::replace(Range range, std::string_view text, language::ColumnUnit unit)
{
    // Both offsets are taken before the text changes. If they are 7 and 4, end is raised to 7, so
    // nothing is removed and the text is inserted at 7.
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
