#include "profile_string.h"

#include "file_io.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quorvane {
namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

std::u16string fold(std::u16string_view text)
{
    std::u16string folded(text);
    for (auto &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return folded;
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Blank bytes are ASCII and never the second byte of a double-byte character, so code
// page 936 text can be trimmed byte by byte.
std::string_view trimmedBytes(std::string_view bytes)
{
    while (!bytes.empty() && isBlankByte(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && isBlankByte(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

std::u16string decodeName(std::string_view bytes)
{
    return std::u16string(trimmed(decodeWithOffsets(bytes, TextEncoding::CodePage936).text));
}

bool breaksLine(std::string_view bytes)
{
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What the narrow read functions give for text of a Unicode file: '?' for a character
// the code page lacks.
std::string toCodePageLossy(std::u16string_view text)
{
    if (auto exact = encodeUtf16(text, TextEncoding::CodePage936))
        return *exact;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length
            = (i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00) ? 2 : 1;
        const auto piece = encodeUtf16(text.substr(i, length), TextEncoding::CodePage936);
        out += piece ? *piece : std::string("?");
        i += length;
    }
    return out;
}

} // namespace

ProfileDocument::ProfileDocument()
{
    parse();
}

ProfileDocument::ProfileDocument(std::string bytes)
    : m_bytes(std::move(bytes))
{
    parse();
}

void ProfileDocument::parse()
{
    m_lines.clear();
    m_sections.clear();

    const std::string_view all(m_bytes);
    if (all.starts_with("\xEF\xBB\xBF")) {
        m_encoding = TextEncoding::Utf8;
        m_bomSize = 3;
    } else if (all.starts_with("\xFF\xFE")) {
        m_encoding = TextEncoding::Utf16LE;
        m_bomSize = 2;
    } else if (all.starts_with("\xFE\xFF")) {
        m_encoding = TextEncoding::Utf16BE;
        m_bomSize = 2;
    } else {
        m_encoding = TextEncoding::CodePage936;
        m_bomSize = 0;
    }
    m_decoded = decodeWithOffsets(all.substr(m_bomSize), m_encoding);
    if (m_bomSize != 0) {
        for (auto &offset : m_decoded.offsets)
            offset += static_cast<std::uint32_t>(m_bomSize);
    }

    const std::u16string_view text(m_decoded.text);
    Section *current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        line.contentEnd = end;
        if (end < text.size())
            end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        line.end = end;
        pos = end;

        const std::size_t index = m_lines.size();
        std::size_t first = line.begin;
        while (first < line.contentEnd && isBlank(text[first]))
            ++first;
        const std::u16string_view content = text.substr(first, line.contentEnd - first);

        if (content.starts_with(u'[')) {
            const std::size_t close = content.rfind(u']');
            if (close != std::u16string_view::npos && close > 0) {
                line.kind = Line::Kind::Header;
                const auto name = fold(trimmed(content.substr(1, close - 1)));
                auto [it, inserted] = m_sections.try_emplace(name);
                if (inserted)
                    it->second.lastLine = index;
                // A repeated section is not read: the first one wins entirely.
                current = inserted ? &it->second : nullptr;
                m_lines.push_back(line);
                continue;
            }
        }
        const std::size_t equals = content.find(u'=');
        if (content.starts_with(u';') || equals == std::u16string_view::npos) {
            m_lines.push_back(line);
            continue;
        }

        line.kind = Line::Kind::Key;
        const auto key = trimmed(content.substr(0, equals));
        line.keyBegin = first + static_cast<std::size_t>(key.data() - content.data());
        line.keyEnd = line.keyBegin + key.size();

        auto value = content.substr(equals + 1);
        if (const std::size_t nul = value.find(u'\0'); nul != std::u16string_view::npos)
            value = value.substr(0, nul);
        value = trimmed(value);
        if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        line.valueBegin = first + static_cast<std::size_t>(value.data() - content.data());
        line.valueEnd = line.valueBegin + value.size();

        if (current) {
            current->lastLine = index;
            current->keys.try_emplace(fold(key), index);
        }
        m_lines.push_back(line);
    }
}

const ProfileDocument::Line *ProfileDocument::findKey(std::u16string_view section,
                                                      std::u16string_view key) const
{
    const auto sectionIt = m_sections.find(fold(section));
    if (sectionIt == m_sections.end())
        return nullptr;
    const auto keyIt = sectionIt->second.keys.find(fold(key));
    return keyIt == sectionIt->second.keys.end() ? nullptr : &m_lines[keyIt->second];
}

std::string ProfileDocument::rawValue(const Line &line) const
{
    if (m_encoding == TextEncoding::CodePage936) {
        const auto from = m_decoded.offsets[line.valueBegin];
        const auto to = m_decoded.offsets[line.valueEnd];
        return m_bytes.substr(from, to - from);
    }
    return toCodePageLossy(std::u16string_view(m_decoded.text)
                               .substr(line.valueBegin, line.valueEnd - line.valueBegin));
}

std::string ProfileDocument::encodeForFile(std::string_view codePageBytes) const
{
    if (m_encoding == TextEncoding::CodePage936)
        return std::string(codePageBytes);
    const auto text = decodeWithOffsets(codePageBytes, TextEncoding::CodePage936).text;
    return encodeUtf16(text, m_encoding).value_or(std::string());
}

std::string ProfileDocument::value(std::string_view section, std::string_view key,
                                   std::size_t limit) const
{
    if (limit == 0)
        return {};
    const Line *line = findKey(decodeName(section), decodeName(key));
    if (!line)
        return {};
    std::string bytes = rawValue(*line);
    std::size_t kept = 0;
    while (kept < bytes.size()) {
        const std::size_t length = codePageCharLength(bytes, kept);
        if (kept + length > limit - 1)
            break;
        kept += length;
    }
    bytes.resize(kept);
    return bytes;
}

bool ProfileDocument::setValue(std::string_view section, std::string_view key,
                               std::string_view value)
{
    if (breaksLine(section) || breaksLine(key) || breaksLine(value)
        || key.find('=') != std::string_view::npos)
        return false;
    const std::string_view sectionBytes = trimmedBytes(section);
    const std::string_view keyBytes = trimmedBytes(key);
    // Such a key line would read as a section header or a comment.
    if (keyBytes.empty() || keyBytes.front() == '[' || keyBytes.front() == ';')
        return false;

    const auto sectionName = decodeName(sectionBytes);
    const auto keyName = decodeName(keyBytes);
    const auto valueText = decodeWithOffsets(value, TextEncoding::CodePage936).text;
    const bool needsQuotes = !valueText.empty()
        && (isBlank(valueText.front()) || isBlank(valueText.back())
            || (valueText.size() >= 2 && isQuote(valueText.front())
                && valueText.back() == valueText.front()));
    std::string stored = needsQuotes ? "\"" + std::string(value) + "\"" : std::string(value);

    const auto offset = [this](std::size_t unit) { return m_decoded.offsets[unit]; };
    std::string updated;
    if (const Line *line = findKey(sectionName, keyName)) {
        const auto keyFrom = offset(line->keyBegin);
        const std::string keySpelling = m_bytes.substr(keyFrom, offset(line->keyEnd) - keyFrom);
        updated = m_bytes.substr(0, offset(line->begin)) + keySpelling + encodeForFile("=")
            + encodeForFile(stored) + m_bytes.substr(offset(line->contentEnd));
    } else if (const auto it = m_sections.find(fold(sectionName)); it != m_sections.end()) {
        const Line &last = m_lines[it->second.lastLine];
        std::string insert;
        if (last.end == last.contentEnd)
            insert = encodeForFile("\r\n");
        insert += encodeForFile(std::string(keyBytes) + "=" + stored + "\r\n");
        const auto at = offset(last.end);
        updated = m_bytes.substr(0, at) + insert + m_bytes.substr(at);
    } else {
        updated = m_bytes;
        if (!m_lines.empty() && m_lines.back().end == m_lines.back().contentEnd)
            updated += encodeForFile("\r\n");
        updated += encodeForFile("[" + std::string(sectionBytes) + "]\r\n" + std::string(keyBytes)
                                 + "=" + stored + "\r\n");
    }

    std::string previous = std::exchange(m_bytes, std::move(updated));
    parse();
    const Line *written = findKey(sectionName, keyName);
    if (written && rawValue(*written) == value)
        return true;
    m_bytes = std::move(previous);
    parse();
    return false;
}

std::string readProfileString(const std::filesystem::path &file, std::string_view section,
                              std::string_view key, std::size_t limit)
{
    const auto bytes = readFileBytes(file);
    if (!bytes)
        return {};
    return ProfileDocument(*bytes).value(section, key, limit);
}

bool writeProfileStrings(const std::filesystem::path &file,
                         const std::vector<ProfileEntry> &entries)
{
    auto bytes = readFileBytes(file);
    if (!bytes) {
        // Only a file that is not there yet may start empty; one we cannot read must stay.
        std::error_code error;
        const auto status = std::filesystem::status(file, error);
        if (status.type() != std::filesystem::file_type::not_found)
            return false;
        bytes.emplace();
    }
    ProfileDocument document(std::move(*bytes));
    for (const auto &entry : entries) {
        if (!document.setValue(entry.section, entry.key, entry.value))
            return false;
    }
    return writeFileAtomically(file, document.bytes());
}

} // namespace quorvane
