#pragma once

#include "columns.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quorvane::language {

// Where a text's lines break.
enum class LineBreaks : unsigned char {
    // As the engine reads a script (a text-mode ifstream and getline): CR LF and LF end a
    // line; a lone CR stays inside it. The analyzer's lines, and the numbers --check gives.
    Engine,
    // As editors and the Language Server Protocol count lines: a lone CR ends one too.
    Editor,
};

// The byte offset where the line break that starts at `at` ends; `at` itself when none does.
constexpr std::size_t lineBreakEnd(std::string_view text, std::size_t at, LineBreaks breaks)
{
    if (at >= text.size())
        return at;
    if (text[at] == '\n')
        return at + 1;
    if (text[at] == '\r') {
        if (at + 1 < text.size() && text[at + 1] == '\n')
            return at + 2;
        if (breaks == LineBreaks::Editor)
            return at + 1;
    }
    return at;
}

// Calls onLine(text, index) for each line of the text, without its break.
template<typename OnLine>
void forEachLine(std::string_view text, OnLine onLine, LineBreaks breaks = LineBreaks::Engine)
{
    std::size_t index = 0;
    std::size_t begin = 0;
    std::size_t at = begin;
    for (;;) {
        at = text.find_first_of(breaks == LineBreaks::Engine ? "\n" : "\r\n", at);
        if (at == std::string_view::npos) {
            onLine(text.substr(begin), index);
            return;
        }
        // In the engine's reading a line ends at LF, a CR just before it with it.
        std::size_t end = at;
        if (breaks == LineBreaks::Engine && end > begin && text[end - 1] == '\r')
            --end;
        onLine(text.substr(begin, end - begin), index++);
        begin = lineBreakEnd(text, at, breaks);
        at = begin;
    }
}

// A line and a column in code points, both from 0.
struct LinePosition
{
    int line = 0;
    int column = 0;

    friend bool operator==(const LinePosition &, const LinePosition &) = default;
};

// Where each line of a text starts, for one reading of its line breaks. The text must
// outlive the index.
class LineIndex
{
public:
    LineIndex() = default;
    LineIndex(std::string_view text, LineBreaks breaks);

    std::string_view text() const { return m_text; }
    std::size_t lineCount() const { return m_starts.size(); }
    std::size_t lineStart(std::size_t line) const;
    // The line without its break; empty past the end.
    std::string_view line(std::size_t line) const;
    // The line that holds the byte offset (a break belongs to the line it ends).
    std::size_t lineOf(std::size_t offset) const;

    // The byte offset of a column of a line, in the unit given; past the end of the line,
    // the line's end; past the last line, the end of the text.
    std::size_t offsetOf(std::size_t line, std::size_t column,
                         ColumnUnit unit = ColumnUnit::CodePoint) const;
    // The line and code-point column of a byte offset.
    LinePosition positionOf(std::size_t offset) const;

private:
    std::string_view m_text;
    LineBreaks m_breaks = LineBreaks::Engine;
    std::vector<std::size_t> m_starts {0};
};

} // namespace quorvane::language
