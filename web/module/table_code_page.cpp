/*
 * Converts code page 936 to and from UTF-16 by generated lookup tables, and UTF-8 to and from
 * UTF-16 by ICU's header macros. A lead byte without a trail byte decodes to a placeholder unit,
 * which encodes back to that same byte. Encoding refuses the whole text at the first unit that has
 * no code or whose placeholder would merge with the byte after it.
 */
#include "table_code_page.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quorvane::web {
namespace {

#include "code_page_tables.inc"

// Must equal the offset that the table generator checks lone lead bytes against.
constexpr char16_t placeholderBase = 0x2800;

bool isLead(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

bool isTrail(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

bool isPlaceholder(char16_t unit)
{
    return unit >= firstBytePlaceholder && unit <= lastBytePlaceholder;
}

// The first byte a unit encodes to; nullopt when it has no code.
std::optional<unsigned char> firstByte(char16_t unit)
{
    if (unit < 0x80)
        return static_cast<unsigned char>(unit);
    if (isPlaceholder(unit))
        return static_cast<unsigned char>(unit - placeholderBase);
    const std::uint16_t code = unitCodes[unit];
    // Unit 0 has already returned above, so 0 here can only mean that there is no code.
    if (code == 0)
        return std::nullopt;
    return static_cast<unsigned char>(code > 0xFF ? code >> 8 : code);
}

} // namespace

DecodedText decodeTableCodePage(std::string_view bytes)
{
    DecodedText result;
    result.text.reserve(bytes.size());
    result.offsets.reserve(bytes.size() + 1);
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        result.offsets.push_back(static_cast<std::uint32_t>(at));
        if (!isLead(byte)) {
            result.text += singleByteUnits[byte];
            ++at;
            continue;
        }
        // The 0 at the end of the input is no trail byte, so a final lead byte becomes a
        // placeholder.
        const auto second = at + 1 < bytes.size() ? static_cast<unsigned char>(bytes[at + 1]) : 0;
        if (at + 1 < bytes.size() && isTrail(second)) {
            result.text += pairUnits[(byte - 0x81) * 191 + (second - 0x40)];
            at += 2;
        } else {
            // Only the lead byte is consumed: 0x81 0x30 gives U+2881, and then 0x30 is read afresh
            // as "0".
            result.text += static_cast<char16_t>(placeholderBase + byte);
            ++at;
        }
    }
    // The closing offset lets the end of the last unit be looked up like the others.
    result.offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    return result;
}

TableEncoding encodeTableCodePage(std::u16string_view text)
{
    TableEncoding result;
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Reports the whole character, joining a surrogate pair, and reads with a copy of i. The
        // bytes stay nullopt, which marks the refusal.
        const auto refuse = [&] {
            UChar32 character = 0;
            std::size_t at = i;
            U16_NEXT(text.data(), at, text.size(), character);
            result.refused = static_cast<char32_t>(character);
            result.refusedUnit = i;
        };
        const auto byte = firstByte(unit);
        if (!byte) {
            refuse();
            return result;
        }
        // A placeholder before a byte that would complete it would read back as another
        // character.
        if (isPlaceholder(unit) && i + 1 < text.size()) {
            const auto next = firstByte(text[i + 1]);
            // U+2881 before "A" (0x41) is refused, since 0x81 0x41 would read as one pair; before
            // "0" (0x30) it passes. A next unit without a code is refused on its own turn.
            if (next && isTrail(*next)) {
                refuse();
                return result;
            }
        }
        out += static_cast<char>(*byte);
        // ASCII and placeholders take one byte, so they get 0 and no second byte follows.
        const std::uint16_t code = unit < 0x80 || isPlaceholder(unit) ? 0 : unitCodes[unit];
        if (code > 0xFF)
            out += static_cast<char>(code & 0xFF);
    }
    result.bytes = std::move(out);
    return result;
}

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const auto size = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t at = 0; at < size;) {
        UChar32 character = 0;
        U8_NEXT_OR_FFFD(bytes, at, size, character);
        if (U_IS_BMP(character)) {
            out += static_cast<char16_t>(character);
        } else {
            out += static_cast<char16_t>(U16_LEAD(character));
            out += static_cast<char16_t>(U16_TRAIL(character));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    // Three bytes for each unit are enough: a surrogate pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t at = 0; at < text.size();) {
        UChar32 character = 0;
        U16_NEXT_OR_FFFD(text.data(), at, text.size(), character);
        char bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        // This macro checks no bounds; the buffer holds the longest sequence, and bad surrogates
        // have already become U+FFFD.
        U8_APPEND_UNSAFE(bytes, length, character);
        out.append(bytes, static_cast<std::size_t>(length));
    }
    return out;
}

} // namespace quorvane::web
