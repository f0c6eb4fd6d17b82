#pragma once

#include "line_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::language {

// How the quotes came into the text.
enum class QuoteForm : std::uint8_t {
    Typographic, // “ ” or ‘ ’ in code page 936
    CodePage1252, // the bytes 0x93 and 0x94
    Utf8, // “ ” as UTF-8, the bytes E2 80 9C and E2 80 9D
    Utf8Single, // ‘ ’ as UTF-8, the bytes E2 80 98 and E2 80 99
};

// An operand that opens with a typographic quote where the engine wants "...": a real “
// (U+201C) or ‘, code page 1252's opening quote, the byte 0x93, or the UTF-8 bytes of “ or ‘,
// as code page 936 reads them. The engine takes none of them for a quote, so the operand is no string.
struct TypographicQuotes
{
    QuoteForm form = QuoteForm::Typographic;
    // Set when the closing quote ends the operand and no other stands in it, so that the
    // fix is certain: the bytes of the operand to replace at each end, and with what.
    bool pairClear = false;
    Span opening; // offsets into the operand
    std::string openingText; // '"' and, where the quote byte merged with the next character,
        // that character as it was written
    Span closing; // empty where the closing quote went into the opening one's character
    std::string closingText;
};

// operand is one operand's text, trimmed, as the engine splits the line.
std::optional<TypographicQuotes> findTypographicQuotes(std::string_view operand);

// Whether the text starts with a character that may open such quotes; quick, for the many
// operands that do not.
bool mayOpenTypographicQuotes(std::string_view text);

} // namespace quorvane::language
