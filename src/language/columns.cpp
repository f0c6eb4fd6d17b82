/*
 * Converts between byte offsets and columns by stepping through a line one character at a time
 * with ICU's macros. A change of unit goes through the byte offset: byteOfColumn finds it, and
 * columnOfByte counts up to it with a ColumnCounter used once. unitsOf gives a character's width
 * to both directions, so they agree. The two UTF-16 functions stand apart and deal in code points
 * only.
 */
#include "columns.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace quorvane::language {
namespace {

// Units that the character starting at byte i takes, and where the next one starts.
std::size_t unitsOf(UChar32 c, std::size_t bytes, ColumnUnit unit)
{
    // For U+1F600, four bytes long, the answers are 1, 2 and 4.
    switch (unit) {
    case ColumnUnit::CodePoint:
        return 1;
    case ColumnUnit::Utf16:
        // An ill-formed byte reads as U+FFFD, one unit, as editors decode it.
        return c >= 0x10000 ? 2 : 1;
    case ColumnUnit::Utf8:
        return bytes;
    }
    return 1;
}

} // namespace

std::size_t byteOfColumn(std::string_view line, std::size_t column, ColumnUnit unit)
{
    const auto *s = reinterpret_cast<const std::uint8_t *>(line.data());
    const auto length = static_cast<std::int32_t>(line.size());
    std::int32_t i = 0;
    std::size_t counted = 0;
    // The loop stops only between characters. With U+1F600 alone and UTF-16 column 1, one step
    // makes counted 2 and i 4, the character's end.
    while (i < length && counted < column) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        counted += unitsOf(c, static_cast<std::size_t>(i - start), unit);
    }
    return static_cast<std::size_t>(i);
}

std::size_t columnOfByte(std::string_view line, std::size_t byte, ColumnUnit unit)
{
    ColumnCounter counter(line, unit);
    return counter.columnOf(byte);
}

std::size_t convertColumn(std::string_view line, std::size_t column, ColumnUnit from, ColumnUnit to)
{
    // This path returns even a column past the end unchanged, while the other cuts it to the
    // line's length.
    if (from == to)
        return column;
    return columnOfByte(line, byteOfColumn(line, column, from), to);
}

std::size_t utf16OfCodePoint(std::u16string_view line, std::size_t codePoint)
{
    const auto length = static_cast<std::int32_t>(line.size());
    std::int32_t i = 0;
    for (std::size_t n = 0; n < codePoint && i < length; ++n)
        U16_FWD_1(line.data(), i, length);
    return static_cast<std::size_t>(i);
}

std::size_t codePointOfUtf16(std::u16string_view line, std::size_t unit)
{
    const auto length = static_cast<std::int32_t>(line.size());
    const auto end = static_cast<std::int32_t>(unit < line.size() ? unit : line.size());
    std::int32_t i = 0;
    std::size_t n = 0;
    // The step is bounded by length, not by end, so a surrogate pair that straddles end is passed
    // whole and counted once.
    while (i < end) {
        U16_FWD_1(line.data(), i, length);
        ++n;
    }
    return n;
}

std::size_t ColumnCounter::columnOf(std::size_t byte)
{
    // Counting only runs forwards, so an earlier offset starts again from 0. Both members are
    // reset together, as m_column is the count up to m_byte.
    if (byte < m_byte) {
        m_byte = 0;
        m_column = 0;
    }
    const auto *s = reinterpret_cast<const std::uint8_t *>(m_line.data());
    const auto length = static_cast<std::int32_t>(m_line.size());
    auto i = static_cast<std::int32_t>(m_byte);
    while (static_cast<std::size_t>(i) < byte && i < length) {
        if (s[i] < 0x80) { // one unit in every count
            ++i;
            ++m_column;
            continue;
        }
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        m_column += unitsOf(c, static_cast<std::size_t>(i - start), m_unit);
    }
    // i is stored rather than byte because it is a character boundary, where U8_NEXT can go on.
    // Asking again for an offset inside a character therefore recounts from 0, with the same
    // result.
    m_byte = static_cast<std::size_t>(i);
    return m_column;
}

} // namespace quorvane::language
