/*
 * Letter case, trimming and quoting for script text. The case functions work on a copy through the
 * per-character versions, while trimmed() returns a view into the caller's text, which must
 * outlive it.
 */
#include "ascii_text.h"

#include "display_text.h"

namespace quorvane::language {

std::string toLowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = toLowerAscii(c);
    return lower;
}

std::string toUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper)
        c = toUpperAscii(c);
    return upper;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The limit is tested only at the first byte of a character, so the 200th keeps its continuation
// bytes: three-byte characters are cut at byte 600. Exactly 200 get no ellipsis.
std::string quoted(std::string_view text)
{
    // Cut at a code point: UTF-8 continuation bytes are 10xxxxxx.
    std::size_t characters = 0;
    std::size_t cut = 0;
    while (cut < text.size()) {
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) {
            if (characters == maxQuotedCharacters)
                break;
            ++characters;
        }
        ++cut;
    }
    std::string result = "“" + escapeForDisplay(text.substr(0, cut));
    if (cut < text.size())
        result += "…";
    result += "”";
    return result;
}

} // namespace quorvane::language
