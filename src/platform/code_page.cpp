/*
 * Converts text between UTF-8, UTF-16 and four byte encodings through ICU. Decoding replaces bad
 * input and records the source offset of each UTF-16 unit; encoding to bytes stops at a character
 * without a code and reports it with its place. In code page 936 an unreadable byte becomes a
 * placeholder character that encoding turns back into the same byte, so such bytes survive a round
 * trip. Both directions borrow one converter per thread and encoding, whose callbacks outlast a
 * call, so each use sets its own first.
 */
#include "code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

namespace quorvane {
namespace {

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

const char *converterName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::CodePage936:
        return "windows-936";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    }
    return "windows-936";
}

// Converters are cheap to reset and costly to open, so each thread keeps one per encoding.
UConverter *converter(TextEncoding encoding)
{
    // The enumerator's value is the index, so the four values must be 0 to 3; a further encoding
    // needs a larger array.
    thread_local Converter cache[4];
    auto &slot = cache[static_cast<int>(encoding)];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ucnv_open(converterName(encoding), &status));
        if (U_FAILURE(status))
            slot.reset();
    }
    // An earlier conversion may have stopped halfway; the reset drops its leftover state but keeps
    // its callbacks, and calls them with UCNV_RESET.
    if (slot)
        ucnv_reset(slot.get());
    return slot.get();
}

// A byte's placeholder is this base plus the byte, and subtracting the base gives the byte back:
// 0x81 and U+2881.
constexpr char32_t placeholderBase = 0x2800;

bool isPlaceholder(UChar32 c)
{
    return c >= static_cast<UChar32>(firstBytePlaceholder)
        && c <= static_cast<UChar32>(lastBytePlaceholder);
}

// ICU's own substitution writes U+001A for some single invalid bytes; Windows gives U+FFFD.
void substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *status)
{
    // Later reasons are notices of a reset, close or clone, not bad input, so nothing may be
    // written for them. For bad input, clearing the status tells ICU to carry on.
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Code page 936 keeps every byte it cannot read, each as its own placeholder.
void substitutePlaceholders(const void *, UConverterToUnicodeArgs *args, const char *codeUnits,
                            int32_t length, UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    for (int32_t i = 0; i < length && U_SUCCESS(*status); ++i) {
        const auto byte = static_cast<unsigned char>(codeUnits[i]);
        // Only lead bytes land here: every other byte is a character of the code page.
        const auto placeholder = static_cast<UChar>(
            isPlaceholder(static_cast<UChar32>(placeholderBase + byte)) ? placeholderBase + byte
                                                                        : 0xFFFD);
        ucnv_cbToUWriteUChars(args, &placeholder, 1, i, status);
    }
}

struct Refusal
{
    bool placeholders = false; // code page 936: placeholders go back to their bytes
    char32_t character = 0;
    int32_t units = 0;
};

// ICU's own stop callback lets default-ignorable characters (U+034F, U+200B...) vanish
// silently; a character without a code is always an error here.
void refuseUnmappable(const void *context, UConverterFromUnicodeArgs *args, const UChar *,
                      int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                      UErrorCode *status)
{
    // This test must come before context is used: a later ucnv_reset calls back with the pointer
    // from an earlier encodeUnits, whose Refusal is gone by then.
    if (reason > UCNV_IRREGULAR)
        return;
    auto *refusal = static_cast<Refusal *>(const_cast<void *>(context));
    if (refusal->placeholders && reason == UCNV_UNASSIGNED && isPlaceholder(codePoint)) {
        *status = U_ZERO_ERROR;
        const char byte = static_cast<char>(codePoint - static_cast<UChar32>(placeholderBase));
        ucnv_cbFromUWriteBytes(args, &byte, 1, 0, status);
        return;
    }
    refusal->character = static_cast<char32_t>(codePoint);
    refusal->units = length;
}

// Holds bytes only when the whole text could be encoded. If no converter could be opened, bytes is
// absent and refused stays 0.
struct UnitEncoding
{
    std::optional<std::string> bytes;
    char32_t refused = 0;
    std::size_t refusedUnit = 0; // UTF-16 offset of the refused character
};

// misplacedPlaceholder and encodeUnits call each other; the inner call gets a single character,
// too short to hold a placeholder and its follower, so it goes no deeper.
UnitEncoding encodeUnits(std::u16string_view text, TextEncoding encoding);

bool isTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// The first placeholder that stands before a byte completing its lead byte, before limit.
std::optional<std::size_t> misplacedPlaceholder(std::u16string_view text, std::size_t limit)
{
    // A placeholder's byte followed by a trail byte would be read back as one two-byte character.
    // U+2881 before "A" would write 0x81 0x41, which pairs up; before "1" the second byte is 0x31,
    // below 0x40, and the placeholder may stand.
    for (std::size_t i = 0; i + 1 < std::min(limit, text.size()); ++i) {
        if (!isPlaceholder(text[i]))
            continue;
        const char16_t next = text[i + 1];
        std::optional<unsigned char> nextByte;
        if (next < 0x80) {
            nextByte = static_cast<unsigned char>(next);
        } else if (isPlaceholder(next)) {
            nextByte = static_cast<unsigned char>(next - placeholderBase);
        } else {
            std::size_t end = i + 1;
            U16_FWD_1(text.data(), end, text.size());
            const auto bytes =
                encodeUnits(text.substr(i + 1, end - (i + 1)), TextEncoding::CodePage936);
            // A next character without a code gives no byte; the placeholder is not blamed, and
            // encodeUnits reports that character itself.
            if (bytes.bytes && !bytes.bytes->empty())
                nextByte = static_cast<unsigned char>(bytes.bytes->front());
        }
        if (nextByte && isTrailByte(*nextByte))
            return i;
    }
    return std::nullopt;
}

UnitEncoding encodeUnits(std::u16string_view text, TextEncoding encoding)
{
    UnitEncoding result;
    std::string out;
    if (text.empty()) {
        result.bytes = std::move(out);
        return result;
    }
    UConverter *cnv = converter(encoding);
    if (!cnv)
        return result;
    Refusal refusal;
    refusal.placeholders = encoding == TextEncoding::CodePage936;
    UErrorCode status = U_ZERO_ERROR;
    // Set on each call, since refusal is local and the cached converter still holds the pointer
    // from last time.
    ucnv_setFromUCallBack(cnv, refuseUnmappable, &refusal, nullptr, nullptr, &status);
    ucnv_setFallback(cnv, false);
    // More than the encodings used here can need, at most three bytes for a unit, so a failure
    // below is a refusal and not a full buffer.
    out.resize(text.size() * 4 + 4);
    char *target = out.data();
    const auto *const begin = reinterpret_cast<const UChar *>(text.data());
    const UChar *source = begin;
    ucnv_fromUnicode(cnv, &target, out.data() + out.size(), &source, begin + text.size(), nullptr,
                     true, &status);
    std::size_t refusedAt = text.size();
    if (U_FAILURE(status)) {
        // The converter stops just behind the character it could not take.
        const auto behind = static_cast<std::size_t>(source - begin);
        // With two letters before a surrogate pair, behind is 4 and units is 2, so refusedAt is 2.
        refusedAt = behind - std::min<std::size_t>(behind, refusal.units);
        result.refused = refusal.character;
    }
    if (refusal.placeholders) {
        // This search can call encodeUnits and so reuse the same converter, which is why it waits
        // until the conversion is done.
        if (const auto misplaced = misplacedPlaceholder(text, refusedAt + 1)) {
            result.refused = text[*misplaced];
            result.refusedUnit = *misplaced;
            return result;
        }
    }
    if (U_FAILURE(status)) {
        result.refusedUnit = refusedAt;
        return result;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    result.bytes = std::move(out);
    return result;
}

} // namespace

// offsets has one entry more than text, and the last is the byte count. "A", a two-byte character
// and "B" in code page 936 give 0, 1, 3, 4. Empty input, or no converter, gives empty text and
// that last entry alone.
DecodedText decodeWithOffsets(std::string_view bytes, TextEncoding encoding)
{
    DecodedText result;
    UConverter *cnv = converter(encoding);
    if (!cnv || bytes.empty()) {
        result.offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv,
                        encoding == TextEncoding::CodePage936 ? substitutePlaceholders
                                                              : substituteReplacementCharacter,
                        nullptr, nullptr, nullptr, &status);

    // Every input byte yields at most one UTF-16 unit plus one for a pending lead byte.
    const std::size_t capacity = bytes.size() + 1;
    result.text.resize(capacity);
    std::vector<int32_t> offsets(capacity);
    const char *source = bytes.data();
    UChar *target = reinterpret_cast<UChar *>(result.text.data());
    UChar *const targetStart = target;
    ucnv_toUnicode(cnv, &target, targetStart + capacity, &source, bytes.data() + bytes.size(),
                   offsets.data(), true, &status);
    const std::size_t produced = static_cast<std::size_t>(target - targetStart);
    result.text.resize(produced);
    result.offsets.reserve(produced + 1);
    for (std::size_t i = 0; i < produced; ++i)
        result.offsets.push_back(static_cast<std::uint32_t>(offsets[i] < 0 ? 0 : offsets[i]));
    result.offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    return result;
}

std::optional<std::string> encodeUtf16(std::u16string_view text, TextEncoding encoding)
{
    return encodeUnits(text, encoding).bytes;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    // No UTF-8 sequence yields more UTF-16 units than it has bytes, four bytes giving two, so this
    // size suffices.
    std::u16string out(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                         &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                         &status);
    // A result that just fills the buffer sets only a warning about the missing NUL, which
    // U_SUCCESS accepts; a real failure returns an empty string.
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                       reinterpret_cast<const UChar *>(text.data()),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

namespace {

bool isAscii(std::string_view bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::string decodeCodePage(const CodePageBytes &bytes)
{
    // Bytes below 0x80 are the same in code page 936 and UTF-8, so plain ASCII needs no converter.
    if (isAscii(bytes.bytes()))
        return bytes.bytes();
    return utf16ToUtf8(decodeWithOffsets(bytes.bytes(), TextEncoding::CodePage936).text);
}

std::optional<CodePageBytes> encodeCodePage(std::string_view utf8)
{
    return encodeCodePageReporting(utf8).bytes;
}

CodePageEncoding encodeCodePageReporting(std::string_view utf8)
{
    CodePageEncoding result;
    if (isAscii(utf8)) {
        result.bytes = CodePageBytes(std::string(utf8));
        return result;
    }
    std::u16string text(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar *>(text.data()), static_cast<int32_t>(text.size()),
                  &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    // Unlike utf8ToUtf16, this fails on malformed UTF-8, which is reported as U+FFFD with
    // refusedAt left at its initial value.
    if (U_FAILURE(status)) {
        result.refused = 0xFFFD;
        return result;
    }
    text.resize(static_cast<std::size_t>(length));
    auto encoded = encodeUnits(text, TextEncoding::CodePage936);
    if (encoded.bytes) {
        result.bytes = CodePageBytes(std::move(*encoded.bytes));
        return result;
    }
    result.refused = encoded.refused;
    // From UTF-16 units back to UTF-8 bytes: a four-byte sequence is two units.
    std::size_t units = 0;
    std::size_t at = 0;
    // For "A中" before the refused character, refusedUnit is 2: "A" brings units to 1 and at to 1,
    // "中" brings them to 2 and 4. Reading lengths from lead bytes alone works because
    // u_strFromUTF8 has already accepted the text.
    while (at < utf8.size() && units < encoded.refusedUnit) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += size == 4 ? 2 : 1;
        at += size;
    }
    result.refusedAt = at;
    return result;
}

std::size_t codePageCharLength(std::string_view bytes, std::size_t pos)
{
    // pos must lie inside bytes. 0x81 0x41 gives 2; 0x81 0x31, or 0x81 as the last byte, gives 1.
    // The pair is tested by range, the same as in isTrailByte, not for an assigned character.
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead >= 0x81 && lead <= 0xFE && pos + 1 < bytes.size()) {
        const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
        if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
            return 2;
    }
    return 1;
}

} // namespace quorvane
