#pragma once

#include "platform/code_page.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::web {

// Code page 936 exactly as platform/code_page reads and writes it, from tables that the build
// took from that converter: where ICU's converter is not at hand, as in the browser.
DecodedText decodeTableCodePage(std::string_view bytes);

struct TableEncoding
{
    std::optional<std::string> bytes; // nullopt when a character has no code
    char32_t refused = 0; // then the first such character
    std::size_t refusedUnit = 0; // and its UTF-16 offset
};

TableEncoding encodeTableCodePage(std::u16string_view text);

// UTF-8 and UTF-16 as the desktop converts them, an invalid sequence becoming U+FFFD; ICU's
// conversion functions are not at hand in the browser either.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view text);

} // namespace quorvane::web
