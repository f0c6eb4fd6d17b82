#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// Text in code page 936, byte for byte as the files hold it. A type of its own, so that such
// bytes are never passed where UTF-8 text is wanted, nor UTF-8 text where they are: the two
// forms meet only in decodeCodePage and encodeCodePage, at the file boundary.
class CodePageBytes
{
public:
    CodePageBytes() = default;
    explicit CodePageBytes(std::string bytes)
        : m_bytes(std::move(bytes))
    { }

    const std::string &bytes() const { return m_bytes; }
    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }
    CodePageBytes &operator+=(const CodePageBytes &more)
    {
        m_bytes += more.m_bytes;
        return *this;
    }

    friend bool operator==(const CodePageBytes &, const CodePageBytes &) = default;

private:
    std::string m_bytes;
};

// The byte encodings a text file can arrive in. Everything the program writes is
// CodePage936; the others are recognised by their byte-order mark when reading.
enum class TextEncoding { CodePage936, Utf8, Utf16LE, Utf16BE };

struct DecodedText
{
    std::u16string text;
    // offsets[i] is the byte offset where the character holding text[i] starts;
    // offsets[text.size()] is the size of the decoded bytes.
    std::vector<std::uint32_t> offsets;
};

// A byte that code page 936 cannot read is a lead byte (0x81...0xFE) without its second
// byte. It decodes to a placeholder of its own, the Braille pattern U+2800 + the byte, whose
// dots are the byte's bits, and that placeholder encodes back to exactly that byte. The code
// page decodes to no Braille pattern, so decoding and encoding again gives back any bytes
// unchanged. A placeholder that an edit moved before a byte that would complete its lead
// byte (a letter, a double-byte character) would read back as another character: encoding
// refuses it there, like any character without a code.
inline constexpr char32_t firstBytePlaceholder = 0x2881; // byte 0x81
inline constexpr char32_t lastBytePlaceholder = 0x28FE; // byte 0xFE

// Decodes as Windows does, with placeholders for what code page 936 cannot read; for the
// other encodings an invalid sequence becomes U+FFFD.
DecodedText decodeWithOffsets(std::string_view bytes, TextEncoding encoding);

// Strict: nullopt when a character has no exact code in the encoding (in code page 936 a
// placeholder has its byte, where that byte reads back as the placeholder).
std::optional<std::string> encodeUtf16(std::u16string_view text, TextEncoding encoding);

// Code page 936 bytes to UTF-8 text, and back.
std::string decodeCodePage(const CodePageBytes &bytes);
std::optional<CodePageBytes> encodeCodePage(std::string_view utf8);

struct CodePageEncoding
{
    std::optional<CodePageBytes> bytes; // nullopt when a character has no code
    char32_t refused = 0; // then the first such character
    std::size_t refusedAt = 0; // and its byte offset in the UTF-8 text
};

// As encodeCodePage, saying which character stopped it and where.
CodePageEncoding encodeCodePageReporting(std::string_view utf8);

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view text);

// Length in bytes of the code page 936 character that starts at bytes[pos].
std::size_t codePageCharLength(std::string_view bytes, std::size_t pos);

} // namespace quorvane
