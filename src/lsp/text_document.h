#pragma once

#include "protocol.h"

#include "language/columns.h"
#include "language/line_index.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::lsp {

// The text of an open document (UTF-8, its line breaks as the client sent them) with where
// each line starts. Its lines are the client's: the protocol's (CR LF, LF and a lone CR end
// one), or the engine's for a client that keeps a lone CR inside its line. The analysis
// counts the engine's lines; the document maps between the two, at the server's edge only.
class TextDocument
{
public:
    explicit TextDocument(std::string text = {}, long long version = 0,
                          language::LineBreaks clientBreaks = language::LineBreaks::Editor);
    TextDocument(const TextDocument &other);
    TextDocument(TextDocument &&other) noexcept;
    TextDocument &operator=(const TextDocument &other);
    TextDocument &operator=(TextDocument &&other) noexcept;
    ~TextDocument() = default;

    const std::string &text() const { return m_text; }
    long long version() const { return m_version; }
    std::size_t lineCount() const { return m_lines.lineCount(); }
    // The line without its break; empty past the end.
    std::string_view line(std::size_t index) const { return m_lines.line(index); }

    // The engine's lines, as findings, symbols and edits count them.
    const language::LineIndex &engineLines() const { return m_engineLines; }
    // A position of the protocol as an engine line and a code-point column.
    language::LinePosition enginePositionOf(Position position, language::ColumnUnit unit) const;
    // An engine line and code-point column as a position of the protocol.
    Position positionOf(int engineLine, int engineColumn, language::ColumnUnit unit) const;
    // The protocol's line that an engine line starts on.
    std::size_t lineOfEngineLine(int engineLine) const;

    // The byte offset of a position; a line past the end gives the end of the text, a column
    // past the end of its line the line's end.
    std::size_t offsetOf(Position position, language::ColumnUnit unit) const;

    // Replaces the range with text; start after end is taken as the same place.
    void replace(Range range, std::string_view text, language::ColumnUnit unit);
    void setText(std::string text);
    void setVersion(long long version) { m_version = version; }

private:
    void indexLines();

    std::string m_text;
    long long m_version = 0;
    language::LineBreaks m_clientBreaks = language::LineBreaks::Editor;
    language::LineIndex m_lines; // the client's
    language::LineIndex m_engineLines;
};

} // namespace quorvane::lsp
