/*
 * Copies text through and puts escapes in place of what could disturb a display;
 * needsDisplayEscape() decides for each decoded character outside printable ASCII, while bytes
 * that don't decode are escaped without asking it.
 */
#include "display_text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace quorvane::language {

bool needsDisplayEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string escapeForDisplay(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    const auto *s = reinterpret_cast<const std::uint8_t *>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        // Printable ASCII stays as it is, a run at a time.
        while (i < length && s[i] >= 0x20 && s[i] < 0x7F)
            ++i;
        if (i > start) {
            shown.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        UChar32 c = 0;
        // Moves i past at least one byte, even on a malformed sequence, so the loop always ends; c
        // is then negative.
        U8_NEXT(s, i, length, c);
        char escape[16];
        if (c < 0) {
            // Each byte of a malformed sequence gets its own escape, so none is lost.
            for (std::int32_t b = start; b < i; ++b) {
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(s[b]));
                shown += escape;
            }
        } else if (needsDisplayEscape(static_cast<char32_t>(c))) {
            std::snprintf(escape, sizeof escape, c < 0x100 ? "\\x%02X" : "\\u%04X",
                          static_cast<unsigned>(c));
            shown += escape;
        } else {
            shown.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return shown;
}

} // namespace quorvane::language
