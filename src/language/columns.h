#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvane::language {

// How a column of a line is counted. The language service counts code points; Qt and most
// editors count UTF-16 code units; some editors and files count UTF-8 bytes.
enum class ColumnUnit : std::uint8_t { CodePoint, Utf16, Utf8 };

// The byte offset in a UTF-8 line of a column counted in unit. A column past the end gives the
// line's length; one that falls inside a character gives that character's end.
std::size_t byteOfColumn(std::string_view line, std::size_t column, ColumnUnit unit);

// The column, counted in unit, at which the byte offset of a UTF-8 line stands. An offset
// inside a character counts that character as passed; one past the end gives the line's end.
std::size_t columnOfByte(std::string_view line, std::size_t byte, ColumnUnit unit);

std::size_t convertColumn(std::string_view line, std::size_t column, ColumnUnit from,
                          ColumnUnit to);

// The same two conversions for a line held as UTF-16, as Qt holds it: a position is a code
// unit index, a column a code point count.
std::size_t utf16OfCodePoint(std::u16string_view line, std::size_t codePoint);
std::size_t codePointOfUtf16(std::u16string_view line, std::size_t unit);

// Columns of many byte offsets of one line, asked for mostly left to right: the count goes on
// from the last offset asked, so a long line is not counted over and over.
class ColumnCounter
{
public:
    explicit ColumnCounter(std::string_view line, ColumnUnit unit = ColumnUnit::CodePoint)
        : m_line(line)
        , m_unit(unit)
    { }

    std::size_t columnOf(std::size_t byte);

private:
    std::string_view m_line;
    ColumnUnit m_unit;
    std::size_t m_byte = 0;
    std::size_t m_column = 0;
};

} // namespace quorvane::language
