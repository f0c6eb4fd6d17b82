#pragma once

#include "code_page.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane {

// One INI file in memory, read and changed as the Windows profile-string functions do.
// Section names, keys and values are code page 936 bytes, as those functions take them; the
// names are the program's own, values carry their type.
class ProfileDocument
{
public:
    ProfileDocument();
    explicit ProfileDocument(std::string bytes);

    // The value under section and key, at most limit - 1 bytes, never ending in half a
    // double-byte character; empty when nothing or an empty value is stored.
    CodePageBytes value(std::string_view section, std::string_view key, std::size_t limit) const;

    // Calls visit(key, value) for each key line of the section in file order, the value cut
    // as value() cuts it. A repeated key is visited each time; the first one is the one read.
    void
    forEachKey(std::string_view section, std::size_t limit,
               const std::function<void(std::string_view key, CodePageBytes value)> &visit) const;

    // Stores the value so that value() gives it back unchanged; every other byte of the
    // file stays. False, with nothing changed, for a value holding CR, LF or NUL and for a
    // section or key that could not be read back as given.
    bool setValue(std::string_view section, std::string_view key, const CodePageBytes &value);

    const std::string &bytes() const { return m_bytes; }

private:
    struct Line
    {
        enum class Kind { Other, Header, Key };
        Kind kind = Kind::Other;
        // Positions in text(): the line, its content before the break, and for a header its
        // name, for a key line its key and its value, trimmed and unquoted.
        std::size_t begin = 0;
        std::size_t contentEnd = 0;
        std::size_t end = 0;
        std::size_t keyBegin = 0;
        std::size_t keyEnd = 0;
        std::size_t valueBegin = 0;
        std::size_t valueEnd = 0;
    };
    struct Section
    {
        std::size_t headerLine = 0;
        std::size_t lastLine = 0; // its last line of any kind
        std::size_t lastKeyLine = 0; // the header when it has no key line
    };

    void detectEncoding();
    // Calls onLine for each line in file order until it returns false.
    template<typename OnLine> void scanLines(OnLine onLine) const;
    template<typename OnKey> void forEachKeyUntil(std::string_view section, OnKey onKey) const;
    void index();
    std::string_view text() const;
    std::size_t byteOffset(std::size_t pos) const;
    std::size_t charLength(std::string_view units, std::size_t pos) const;
    std::string folded(std::string_view units) const;
    bool matches(std::size_t begin, std::size_t end, std::string_view foldedName) const;
    std::string toTextForm(std::string_view codePageBytes) const;
    std::string toFileBytes(std::string_view codePageBytes) const;
    const Section *findSection(std::string_view section) const;
    const Line *findKey(std::string_view section, std::string_view key) const;
    CodePageBytes valueOf(const Line &line, std::size_t limit) const;

    std::string m_bytes;
    TextEncoding m_encoding = TextEncoding::CodePage936;
    std::size_t m_bomSize = 0;
    // A UTF-16 file is read in its UTF-8 form; m_utf8Offsets maps each of its bytes back.
    std::string m_utf8;
    std::vector<std::uint32_t> m_utf8Offsets;
    // Built for changes only; reading scans the text and stops at what it looks for.
    std::vector<Line> m_lines;
    std::vector<Section> m_sections; // the first of each name, in file order
    std::unordered_map<std::string, std::size_t> m_sectionIndex; // folded name -> section
};

struct ProfileEntry
{
    std::string section;
    std::string key;
    CodePageBytes value;
};

// The file as it is now; a missing or unreadable file reads as an empty one.
ProfileDocument readProfileDocument(const std::filesystem::path &file);

enum class ProfileWrite {
    Written,
    Refused, // an entry could not be stored as given (a line break in it); nothing written
    Failed, // the file could not be read or written; it is as it was
};

// Reads the file as it is now, lets edit change the document and writes the result, while
// holding a lock on the file's folder: two programs updating one file one after the other
// each see the other's change. When edit returns false nothing is written (Refused).
ProfileWrite updateProfile(const std::filesystem::path &file,
                           const std::function<bool(ProfileDocument &document)> &edit);

// Applies every entry in order in one update: all of them land, or none.
ProfileWrite writeProfileStrings(const std::filesystem::path &file,
                                 const std::vector<ProfileEntry> &entries);

} // namespace quorvane
