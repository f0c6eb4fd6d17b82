// Arbitrary bytes decode without fault and encode back to exactly the same bytes, also
// through UTF-8 text split into lines and joined again; arbitrary text either encodes
// exactly or is refused.
#include "platform/code_page.h"
#include "script/script_text.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    const auto decoded = quorvane::decodeWithOffsets(bytes, quorvane::TextEncoding::CodePage936);
    if (decoded.offsets.size() != decoded.text.size() + 1 || decoded.offsets.back() != size)
        std::abort();
    for (std::size_t i = 1; i < decoded.offsets.size(); ++i) {
        if (decoded.offsets[i] < decoded.offsets[i - 1])
            std::abort();
    }
    const auto encoded = quorvane::encodeUtf16(decoded.text, quorvane::TextEncoding::CodePage936);
    if (!encoded || *encoded != bytes)
        std::abort();
    const quorvane::CodePageBytes codePageBytes(bytes);
    const std::string text = quorvane::decodeCodePage(codePageBytes);
    if (quorvane::encodeCodePage(text) != codePageBytes)
        std::abort();
    // The editor's form: lines and the break of each.
    const auto lines = quorvane::splitLineBreaks(text);
    if (lines.text.find('\r') != std::string::npos
        || quorvane::joinLineBreaks(lines.text, lines.breaks) != text)
        std::abort();

    // The same bytes as UTF-8 text: exact or refused, never approximated.
    if (const auto encoded = quorvane::encodeCodePage(bytes)) {
        if (quorvane::decodeCodePage(*encoded) != bytes)
            std::abort();
    }
    for (const auto encoding : {quorvane::TextEncoding::Utf8, quorvane::TextEncoding::Utf16LE,
                                quorvane::TextEncoding::Utf16BE}) {
        const auto text = quorvane::decodeWithOffsets(bytes, encoding);
        if (text.offsets.size() != text.text.size() + 1)
            std::abort();
    }
    return 0;
}
