#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class ProfileDocument;

inline constexpr std::string_view catalogueFileName = "Chinese.lst";

inline constexpr std::string_view totalSection = "total";
inline constexpr std::string_view highestIndexKey = "cmdtotal";
inline constexpr std::string_view commandsSection = "commands";
inline constexpr std::string_view argsSection = "args";
inline constexpr std::string_view infoSection = "info";

// Byte limits of the reads, the terminating NUL included.
inline constexpr std::size_t highestIndexLimit = 1024;
inline constexpr std::size_t nameLimit = 1024;
inline constexpr std::size_t syntaxLimit = 100;
inline constexpr std::size_t infoLimit = 1024;

// Command indexes are signed 16-bit, so at most 32,767 commands.
inline constexpr int minHighestIndex = -1;
inline constexpr int maxHighestIndex = 32766;
inline constexpr int maxCommandCount = maxHighestIndex + 1;

std::filesystem::path cataloguePath(const std::filesystem::path &programFolder);

enum class CatalogueWrite {
    Written,
    Unrepresentable, // a character that code page 936 cannot hold; nothing written
    Refused, // a value with a line break, which would split the file's line; nothing written
    WriteFailed, // the file could not be read or written; it is as it was
};

struct CatalogueEntry
{
    std::string_view section;
    std::string key;
    std::string text; // UTF-8
};

// All entries in one atomic update of the file: all of them land, or none.
CatalogueWrite writeCatalogue(const std::filesystem::path &file,
                              const std::vector<CatalogueEntry> &entries);
CatalogueWrite writeCatalogue(const std::filesystem::path &file, std::string_view section,
                              std::string_view key, std::string_view text);

// The one rule for a command's key in the commands, args and info sections: the index as
// decimal text, without blank, plus sign or leading zero; -1 is the key that the details read
// with nothing selected. commandIndexOfKey gives nullopt for any other key. Of a key stored
// twice in a section, the first one counts.
std::string commandKey(int index);
std::optional<int> commandIndexOfKey(std::string_view key);

// The number at the start of the stored text, bounded to the index range; 0 for no digits.
int parseHighestIndex(std::string_view text);
bool storeHighestIndex(const std::filesystem::path &file, int highestIndex);

struct SyntaxAndDescription
{
    std::string syntax; // UTF-8, at most syntaxLimit - 1 bytes in the file
    std::string description; // UTF-8, at most infoLimit - 1 bytes in the file
};

// Both values stored under the command index, from one reading of the file.
SyntaxAndDescription readSyntaxAndDescription(const std::filesystem::path &file, int index);

// The value of every index below count in one pass over the section of the document, decoded
// to UTF-8, empty where none is stored.
std::vector<std::string> readIndexedValues(const ProfileDocument &document,
                                           std::string_view section, std::size_t limit,
                                           std::size_t count);

// The number of commands the document's stored highest index gives.
std::size_t commandCountOf(const ProfileDocument &document);

// The name of every index from 0 to the highest index, empty where none is stored, from
// one reading of the file.
std::vector<std::string> readCommandNames(const std::filesystem::path &file);

} // namespace quorvane
