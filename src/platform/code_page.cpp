#include "code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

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
    thread_local Converter cache[4];
    auto &slot = cache[static_cast<int>(encoding)];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ucnv_open(converterName(encoding), &status));
        if (U_FAILURE(status))
            slot.reset();
    }
    if (slot)
        ucnv_reset(slot.get());
    return slot.get();
}

// ICU's own substitution writes U+001A for some single invalid bytes; Windows gives U+FFFD.
void substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// ICU's own stop callback lets default-ignorable characters (U+034F, U+200B...) vanish
// silently; a character without a code is always an error here.
void refuseUnmappable(const void *, UConverterFromUnicodeArgs *, const UChar *, int32_t, UChar32,
                      UConverterCallbackReason, UErrorCode *)
{ }

} // namespace

DecodedText decodeWithOffsets(std::string_view bytes, TextEncoding encoding)
{
    DecodedText result;
    UConverter *cnv = converter(encoding);
    if (!cnv || bytes.empty()) {
        result.offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv, substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);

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
    std::string out;
    if (text.empty())
        return out;
    UConverter *cnv = converter(encoding);
    if (!cnv)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(cnv, refuseUnmappable, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(cnv, false);
    out.resize(text.size() * 4 + 4);
    const int32_t written = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()),
                                            reinterpret_cast<const UChar *>(text.data()),
                                            static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                         &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                         &status);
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

std::string decodeCodePage(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::string(bytes);
    return utf16ToUtf8(decodeWithOffsets(bytes, TextEncoding::CodePage936).text);
}

std::optional<std::string> encodeCodePage(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    std::u16string text(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar *>(text.data()), static_cast<int32_t>(text.size()),
                  &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return encodeUtf16(text, TextEncoding::CodePage936);
}

std::size_t codePageCharLength(std::string_view bytes, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead >= 0x81 && lead <= 0xFE && pos + 1 < bytes.size()) {
        const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
        if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
            return 2;
    }
    return 1;
}

} // namespace quorvane
