/*
 * Reads and edits INI text held as the file's own bytes, so that an edit leaves the bytes outside
 * the changed place as they were. The byte order mark selects the encoding, and scanLines, the one
 * parser, works on a byte view of the text: UTF-8 for UTF-16 files, the raw bytes otherwise. Reads
 * scan that view directly, while setValue builds an index of lines and sections, splices new bytes
 * in and reads the result back. Section names, keys and values passed in are code page 936 bytes.
 * updateProfile carries an edit to disk under a lock.
 */
#include "profile_string.h"

#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <system_error>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unistd.h>
#include <utility>

namespace quorvane {
namespace {

// Makes valueOf return the whole value: no length exceeds this limit less one.
constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

// Blanks, quotes, brackets' partners and line breaks are all below 0x40, so none of them
// is ever the second byte of a double-byte character; only ']' and letters can be.
bool isIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The result is a view into the same characters, even when it is empty, so scanLines can turn its
// data pointer back into an offset.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isIniBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isIniBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A null byte counts too, because scanLines ends a value there. The explicit length 3 keeps that
// null in the search set; without it the literal would stop before it.
bool breaksLine(std::string_view bytes)
{
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What the narrow read functions give for text of a Unicode file: '?' for a character
// the code page lacks.
std::string toCodePageLossy(std::u16string_view text)
{
    // Usually the whole text converts at once; the slow loop below runs only when some character
    // does not fit.
    if (auto exact = encodeUtf16(text, TextEncoding::CodePage936))
        return *exact;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // One character at a time: a surrogate pair is one, an unpaired surrogate too.
        std::size_t next = i;
        U16_FWD_1(text.data(), next, text.size());
        const auto piece = encodeUtf16(text.substr(i, next - i), TextEncoding::CodePage936);
        out += piece ? *piece : std::string("?");
        i = next;
    }
    return out;
}

// UTF-16 text as UTF-8, with the byte offset each UTF-8 byte came from; a lone surrogate
// becomes U+FFFD, as the converters write it.
void toUtf8WithOffsets(const DecodedText &decoded, std::string &utf8,
                       std::vector<std::uint32_t> &offsets)
{
    const std::u16string &units = decoded.text;
    const auto count = static_cast<std::int32_t>(units.size());
    // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two
    // units.
    utf8.reserve(units.size() * 3);
    offsets.reserve(units.size() * 3 + 1);
    for (std::int32_t i = 0; i < count;) {
        const std::uint32_t from = decoded.offsets[static_cast<std::size_t>(i)];
        UChar32 c = 0;
        U16_NEXT(units.data(), i, count, c);
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        char bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        utf8.append(bytes, static_cast<std::size_t>(length));
        // Each byte of a character gets the offset where that character starts: U+4E2D at file
        // offset 4 becomes three bytes, all mapped to 4.
        offsets.insert(offsets.end(), static_cast<std::size_t>(length), from);
    }
    // One more entry stands for the end of the text, so a line end there can be mapped. It also
    // keeps the list non-empty for a UTF-16 file without text, which matters because an empty list
    // means that positions are already byte offsets.
    offsets.push_back(decoded.offsets.back());
}

} // namespace

ProfileDocument::ProfileDocument()
{
    // With no bytes there is no mark, so a new document is in code page 936, and so is a file
    // created from it.
    detectEncoding();
}

ProfileDocument::ProfileDocument(std::string bytes)
    : m_bytes(std::move(bytes))
{
    detectEncoding();
}

// The view points into the document's own strings, so a change by setValue invalidates it. A UTF-8
// mark is part of the view, a UTF-16 mark is not.
std::string_view ProfileDocument::text() const
{
    if (m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE)
        return m_utf8;
    return m_bytes;
}

// Maps a position in text() to one in m_bytes. The position just past the last character is
// allowed, and edits at the end of the file rely on it.
std::size_t ProfileDocument::byteOffset(std::size_t pos) const
{
    return m_utf8Offsets.empty() ? pos : m_utf8Offsets[pos];
}

std::size_t ProfileDocument::charLength(std::string_view units, std::size_t pos) const
{
    // In UTF-8 no byte of a longer character is ASCII, so bytes can be taken one by one.
    return m_encoding == TextEncoding::CodePage936 ? codePageCharLength(units, pos) : 1;
}

// Lowers ASCII letters only and keeps the length, which lets matches compare sizes first.
// Double-byte characters are stepped over whole, since their second byte may look like a capital
// letter.
std::string ProfileDocument::folded(std::string_view units) const
{
    std::string result(units);
    for (std::size_t i = 0; i < result.size();) {
        const std::size_t length = charLength(result, i);
        if (length == 1)
            result[i] = foldAscii(result[i]);
        i += length;
    }
    return result;
}

// The name must already have gone through toTextForm and folded; only the document's side is
// folded here, byte by byte, without a copy.
bool ProfileDocument::matches(std::size_t begin, std::size_t end, std::string_view foldedName) const
{
    if (end - begin != foldedName.size())
        return false;
    const std::string_view units = text();
    for (std::size_t i = begin; i < end;) {
        const std::size_t length = charLength(units, i);
        if (length == 1) {
            if (foldAscii(units[i]) != foldedName[i - begin])
                return false;
        } else if (units.compare(i, length, foldedName, i - begin, length) != 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Brings a caller's code page bytes into the form text() has, so that names can be compared.
std::string ProfileDocument::toTextForm(std::string_view codePageBytes) const
{
    if (m_encoding == TextEncoding::CodePage936)
        return std::string(codePageBytes);
    return decodeCodePage(CodePageBytes(std::string(codePageBytes)));
}

// Brings code page bytes into the file's encoding, ready to be spliced into m_bytes: "=" stays 3D
// in code page 936 and UTF-8 but becomes 3D 00 in UTF-16LE.
std::string ProfileDocument::toFileBytes(std::string_view codePageBytes) const
{
    switch (m_encoding) {
    case TextEncoding::CodePage936:
        return std::string(codePageBytes);
    case TextEncoding::Utf8:
        return decodeCodePage(CodePageBytes(std::string(codePageBytes)));
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        break;
    }
    const auto text = decodeWithOffsets(codePageBytes, TextEncoding::CodePage936).text;
    return encodeUtf16(text, m_encoding).value_or(std::string());
}

// Must run after every change of m_bytes. It drops everything derived from the old bytes,
// including the lines and sections that index then has to rebuild.
void ProfileDocument::detectEncoding()
{
    m_lines.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_utf8.clear();
    m_utf8Offsets.clear();

    const std::string_view all(m_bytes);
    // A file without a mark is taken as code page 936, even if its bytes happen to be UTF-8.
    m_encoding = TextEncoding::CodePage936;
    m_bomSize = 0;
    if (all.starts_with("\xEF\xBB\xBF")) {
        m_encoding = TextEncoding::Utf8;
        m_bomSize = 3;
    } else if (all.starts_with("\xFF\xFE") || all.starts_with("\xFE\xFF")) {
        m_encoding = all[0] == '\xFF' ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        m_bomSize = 2;
        DecodedText decoded = decodeWithOffsets(all.substr(2), m_encoding);
        // The decoder saw the bytes after the mark, so its offsets are two short of positions in
        // the file.
        for (auto &offset : decoded.offsets)
            offset += 2;
        toUtf8WithOffsets(decoded, m_utf8, m_utf8Offsets);
    }
}

// Passes each line in file order, blank lines and comments included, until onLine returns false.
// Positions in a Line refer to text(), not to the file's bytes.
template<typename OnLine> void ProfileDocument::scanLines(OnLine onLine) const
{
    const std::string_view t = text();
    // In a UTF-16 file the mark was left out of the UTF-8 copy, so the text starts at 0; otherwise
    // the mark is skipped here.
    std::size_t pos = m_utf8Offsets.empty() ? m_bomSize : 0;
    while (pos < t.size()) {
        Line line;
        line.begin = pos;
        std::size_t end = pos;
        while (end < t.size() && t[end] != '\r' && t[end] != '\n')
            ++end;
        line.contentEnd = end;
        // CR LF is one break; a lone CR or LF is one as well. Only a last line without a break has
        // end equal to contentEnd, which setValue checks before it adds text.
        if (end < t.size())
            end += (t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1;
        line.end = end;
        pos = end;

        std::size_t first = line.begin;
        while (first < line.contentEnd && isIniBlank(t[first]))
            ++first;
        const std::string_view content = t.substr(first, line.contentEnd - first);

        if (content.starts_with('[')) {
            // The last bracket closes the name, so "[a]b]" names the section "a]b". Without any
            // closing bracket the line falls through and can still be a key line if it has an
            // equals sign.
            std::size_t close = std::string_view::npos;
            for (std::size_t i = 1; i < content.size();) {
                const std::size_t length = charLength(content, i);
                if (length == 1 && content[i] == ']')
                    close = i;
                i += length;
            }
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::Header;
                const auto name = trimmed(content.substr(1, close - 1));
                line.keyBegin = static_cast<std::size_t>(name.data() - t.data());
                line.keyEnd = line.keyBegin + name.size();
                if (!onLine(line))
                    return;
                continue;
            }
        }
        // The first equals sign splits the line, so a value may contain more of them.
        const std::size_t equals = content.find('=');
        if (!content.starts_with(';') && equals != std::string_view::npos) {
            line.kind = Line::Kind::Key;
            const auto key = trimmed(content.substr(0, equals));
            line.keyBegin = static_cast<std::size_t>(key.data() - t.data());
            line.keyEnd = line.keyBegin + key.size();
            auto value = content.substr(equals + 1);
            // The cut at the null comes before trimming, so blanks in front of it go too.
            if (const std::size_t nul = value.find('\0'); nul != std::string_view::npos)
                value = value.substr(0, nul);
            value = trimmed(value);
            // The size check keeps a single quote character from counting as both ends. Just one
            // pair is removed, after trimming, so blanks inside the quotes survive.
            if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            // In the text "[a]\r\nk= 'v' " the second line begins at 5, its trimmed value at 8,
            // and without the quotes the value spans 9 to 10.
            line.valueBegin = static_cast<std::size_t>(value.data() - t.data());
            line.valueEnd = line.valueBegin + value.size();
        }
        if (!onLine(line))
            return;
    }
}

// Scans without the index, so const reads work whether or not index has run. The callback returns
// false to stop early.
template<typename OnKey>
void ProfileDocument::forEachKeyUntil(std::string_view section, OnKey onKey) const
{
    const std::string name = folded(toTextForm(trimmed(section)));
    bool inside = false;
    scanLines([&](const Line &line) {
        if (line.kind == Line::Kind::Header) {
            // Only the first section of the name counts; once it ends, nothing else does.
            if (inside)
                return false;
            inside = matches(line.keyBegin, line.keyEnd, name);
            return true;
        }
        // Lines outside the section and lines that are not keys continue the scan; for a key
        // inside it, the callback decides.
        return !inside || line.kind != Line::Kind::Key || onKey(line);
    });
}

// Builds the line and section lists that findSection and findKey need. Pointers those two return
// stay valid until detectEncoding clears the lists.
void ProfileDocument::index()
{
    // Existing lines mean the index is current, because detectEncoding empties them whenever the
    // bytes change. A file with nothing after its mark has no lines to build.
    if (!m_lines.empty() || m_bytes.size() <= m_bomSize)
        return;
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t current = none;
    scanLines([&](const Line &line) {
        const std::size_t at = m_lines.size();
        m_lines.push_back(line);
        if (line.kind == Line::Kind::Header) {
            const auto name = text().substr(line.keyBegin, line.keyEnd - line.keyBegin);
            const auto [it, inserted] = m_sectionIndex.try_emplace(folded(name), m_sections.size());
            // A repeated section is not read: the first one wins entirely.
            current = inserted ? m_sections.size() : none;
            // The header first stands in as the last key line, so a section without keys gets its
            // first key directly below the header.
            if (inserted)
                m_sections.push_back({at, at, at});
            return true;
        }
        if (current != none) {
            m_sections[current].lastLine = at;
            if (line.kind == Line::Kind::Key)
                m_sections[current].lastKeyLine = at;
        }
        return true;
    });
}

const ProfileDocument::Section *ProfileDocument::findSection(std::string_view section) const
{
    const auto it = m_sectionIndex.find(folded(toTextForm(trimmed(section))));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

// Requires index to have run. If a key is repeated in the section, the first one is returned, as
// value does.
const ProfileDocument::Line *ProfileDocument::findKey(std::string_view section,
                                                      std::string_view key) const
{
    const Section *found = findSection(section);
    if (!found)
        return nullptr;
    const std::string name = folded(toTextForm(trimmed(key)));
    // For a section without keys lastKeyLine is the header itself, so the loop does not run.
    for (std::size_t i = found->headerLine + 1; i <= found->lastKeyLine; ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Key && matches(line.keyBegin, line.keyEnd, name))
            return &line;
    }
    return nullptr;
}

// The limit includes room for a terminating null, so at most limit - 1 bytes are kept, and a
// double-byte character that does not fit is dropped whole. With limit 4, one ASCII character and
// two double-byte ones, the count goes 1, 3, and then 5 exceeds 3, so 3 bytes remain.
CodePageBytes ProfileDocument::valueOf(const Line &line, std::size_t limit) const
{
    // Must come first, since limit - 1 would wrap around to the largest value.
    if (limit == 0)
        return {};
    const std::string_view units = text().substr(line.valueBegin, line.valueEnd - line.valueBegin);
    std::string bytes = m_encoding == TextEncoding::CodePage936
        ? std::string(units)
        : toCodePageLossy(utf8ToUtf16(units));
    std::size_t kept = 0;
    while (kept < bytes.size()) {
        const std::size_t length = codePageCharLength(bytes, kept);
        if (kept + length > limit - 1)
            break;
        kept += length;
    }
    bytes.resize(kept);
    return CodePageBytes(std::move(bytes));
}

// A missing section or key gives an empty result, which the caller cannot tell from an empty
// value.
CodePageBytes ProfileDocument::value(std::string_view section, std::string_view key,
                                     std::size_t limit) const
{
    CodePageBytes result;
    const std::string name = folded(toTextForm(trimmed(key)));
    forEachKeyUntil(section, [&](const Line &line) {
        if (!matches(line.keyBegin, line.keyEnd, name))
            return true;
        result = valueOf(line, limit);
        return false;
    });
    return result;
}

// Repeated keys are visited each time they occur. The key arrives as text() spells it, in UTF-8
// for a file with a mark, while the value is in code page 936.
void ProfileDocument::forEachKey(
    std::string_view section, std::size_t limit,
    const std::function<void(std::string_view key, CodePageBytes value)> &visit) const
{
    forEachKeyUntil(section, [&](const Line &line) {
        visit(text().substr(line.keyBegin, line.keyEnd - line.keyBegin), valueOf(line, limit));
        return true;
    });
}

// Changes the document in memory only. When it returns false, the bytes are the same as before the
// call.
bool ProfileDocument::setValue(std::string_view section, std::string_view key,
                               const CodePageBytes &newValue)
{
    const std::string_view value = newValue.bytes();
    // A line break would start a new line, a null would cut the value short, and an equals sign in
    // the key would end the key too early.
    if (breaksLine(section) || breaksLine(key) || breaksLine(value)
        || key.find('=') != std::string_view::npos)
        return false;
    const std::string_view sectionName = trimmed(section);
    const std::string_view keyName = trimmed(key);
    // Such a key line would read as a section header or a comment.
    if (keyName.empty() || keyName.front() == '[' || keyName.front() == ';')
        return false;

    // A value the reading rules would change is wrapped in a pair of quotes they remove.
    const bool needsQuotes = !value.empty()
        && (isIniBlank(value.front()) || isIniBlank(value.back())
            || (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
    // A value "x" that includes its quotes is stored as ""x"", and reading takes off the outer
    // pair only.
    std::string stored(value);
    if (needsQuotes)
        stored.insert(0, 1, '"').push_back('"');

    index();
    std::string updated;
    if (const Line *line = findKey(sectionName, keyName)) {
        // The key keeps the spelling it has in the file, whatever case the caller used.
        // Indentation and blanks around the equals sign are not carried over, but the line's own
        // break is.
        const auto keyFrom = byteOffset(line->keyBegin);
        const std::string keySpelling = m_bytes.substr(keyFrom, byteOffset(line->keyEnd) - keyFrom);
        updated = m_bytes.substr(0, byteOffset(line->begin)) + keySpelling + toFileBytes("=")
            + toFileBytes(stored) + m_bytes.substr(byteOffset(line->contentEnd));
    } else if (const Section *found = findSection(sectionName)) {
        // The new key goes right after the section's last key, ahead of any comments or blank
        // lines that follow it.
        const Line &last = m_lines[found->lastKeyLine];
        std::string insert;
        if (last.end == last.contentEnd)
            insert = toFileBytes("\r\n");
        insert += toFileBytes(std::string(keyName) + "=" + stored + "\r\n");
        const auto at = byteOffset(last.end);
        updated = m_bytes.substr(0, at) + insert + m_bytes.substr(at);
    } else {
        updated = m_bytes;
        // Without this break the new header would be glued to the last line. An empty file, or one
        // holding just a mark, needs none.
        if (!m_lines.empty() && m_lines.back().end == m_lines.back().contentEnd)
            updated += toFileBytes("\r\n");
        updated += toFileBytes("[" + std::string(sectionName) + "]\r\n" + std::string(keyName) + "="
                               + stored + "\r\n");
    }

    // The old bytes are kept until the new text has been parsed again and the value checked.
    std::string previous = std::exchange(m_bytes, std::move(updated));
    detectEncoding();
    index();
    const Line *written = findKey(sectionName, keyName);
    // The edit counts only if the reading rules give back exactly the value asked for; a character
    // changed on its way into the file's encoding, for example, undoes it.
    if (written && valueOf(*written, noLimit) == newValue)
        return true;
    m_bytes = std::move(previous);
    // Also clears the index of the rejected text; the next setValue rebuilds it.
    detectEncoding();
    return false;
}

// A file that cannot be read gives an empty document, just like one that is missing. updateProfile
// makes that distinction, so changes should go through it.
ProfileDocument readProfileDocument(const std::filesystem::path &file)
{
    return ProfileDocument(readFileBytes(file).value_or(std::string()));
}

ProfileWrite updateProfile(const std::filesystem::path &file,
                           const std::function<bool(ProfileDocument &document)> &edit)
{
    // Held until the function returns, so reading, editing and replacing all happen under the same
    // lock.
    const FileUpdateLock lock(file);
    auto bytes = readFileBytes(file);
    if (!bytes) {
        // Only a file that is not there yet may start empty; one we cannot read must stay.
        std::error_code error;
        const auto status = std::filesystem::status(file, error);
        if (status.type() != std::filesystem::file_type::not_found)
            return ProfileWrite::Failed;
        bytes.emplace();
    }
    ProfileDocument document(std::move(*bytes));
    // A refused edit returns before anything is written, whatever it already changed in the
    // document.
    if (!edit(document))
        return ProfileWrite::Refused;
    return replaceFileContent(file, document.bytes()) ? ProfileWrite::Written
                                                      : ProfileWrite::Failed;
}

// All or nothing: the first refused entry leaves the file untouched. Entries apply in order, so a
// later one for the same section and key replaces an earlier one.
ProfileWrite writeProfileStrings(const std::filesystem::path &file,
                                 const std::vector<ProfileEntry> &entries)
{
    return updateProfile(file, [&](ProfileDocument &document) {
        for (const auto &entry : entries) {
            if (!document.setValue(entry.section, entry.key, entry.value))
                return false;
        }
        return true;
    });
}

} // namespace quorvane
