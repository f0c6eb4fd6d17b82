#pragma once

#include "language/columns.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::lsp {

// A place in a document as the protocol gives it: a line, and a column in the negotiated
// unit.
struct Position
{
    std::size_t line = 0;
    std::size_t character = 0;
};

struct Range
{
    Position start;
    Position end;
};

// The text of an open document (UTF-8, its line breaks as the client sent them) with where
// each line starts. Lines end at CR LF, LF or a lone CR, as the analyzer reads them.
class TextDocument
{
public:
    explicit TextDocument(std::string text = {}, long long version = 0);

    const std::string &text() const { return m_text; }
    long long version() const { return m_version; }
    std::size_t lineCount() const { return m_lineStarts.size(); }
    // The line without its break; empty past the end.
    std::string_view line(std::size_t index) const;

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
    std::vector<std::size_t> m_lineStarts;
};

} // namespace quorvane::lsp
