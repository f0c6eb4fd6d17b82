#pragma once

#include "code_page.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane {

// One INI file in memory, read and changed as the Windows profile-string functions do.
// Section names, keys and values are code page 936 bytes, as those functions take them.
class ProfileDocument
{
public:
    ProfileDocument();
    explicit ProfileDocument(std::string bytes);

    // The value under section and key, at most limit - 1 bytes, never ending in half a
    // double-byte character; empty when nothing or an empty value is stored.
    std::string value(std::string_view section, std::string_view key, std::size_t limit) const;

    // Stores the value so that value() gives it back unchanged; every other byte of the
    // file stays. False, with nothing changed, for a value holding CR, LF or NUL and for a
    // section or key that could not be read back as given.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);

    const std::string &bytes() const { return m_bytes; }

private:
    struct Line
    {
        enum class Kind { Other, Header, Key };
        Kind kind = Kind::Other;
        std::size_t begin = 0; // code units of m_text
        std::size_t contentEnd = 0;
        std::size_t end = 0; // after the line break
        std::size_t keyBegin = 0;
        std::size_t keyEnd = 0;
        std::size_t valueBegin = 0;
        std::size_t valueEnd = 0;
    };
    struct Section
    {
        std::size_t lastLine = 0; // the header, or the section's last key line
        std::unordered_map<std::u16string, std::size_t> keys; // folded key -> first line
    };

    void parse();
    const Line *findKey(std::u16string_view section, std::u16string_view key) const;
    std::string rawValue(const Line &line) const;
    std::string encodeForFile(std::string_view codePageBytes) const;

    std::string m_bytes;
    TextEncoding m_encoding = TextEncoding::CodePage936;
    std::size_t m_bomSize = 0;
    DecodedText m_decoded;
    std::vector<Line> m_lines;
    std::unordered_map<std::u16string, Section> m_sections; // folded name -> first section
};

struct ProfileEntry
{
    std::string section;
    std::string key;
    std::string value;
};

std::string readProfileString(const std::filesystem::path &file, std::string_view section,
                              std::string_view key, std::size_t limit);

// Applies every entry in order and replaces the file in one atomic step. False, with the
// file as it was, when any entry is refused or the file cannot be read or written.
bool writeProfileStrings(const std::filesystem::path &file,
                         const std::vector<ProfileEntry> &entries);

} // namespace quorvane
