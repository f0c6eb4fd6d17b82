/*
 * Holds the rules for reading and writing the catalogue, a profile file with sections of numbered
 * keys. Text is UTF-8 for callers and code page 936 in the file, so writes encode and reads decode
 * at this border. The stored highest index decides how many commands there are, and the section
 * readers file values by the index in the key, so the order of keys in the file does not matter.
 * Functions that take a document let a caller draw several lists from the same state of the file.
 */
#include "catalogue_file.h"

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "platform/profile_string.h"

#include <algorithm>
#include <charconv>

namespace quorvane {
namespace {

int highestIndexOf(const ProfileDocument &document)
{
    const auto stored = document.value(totalSection, highestIndexKey, highestIndexLimit);
    return parseHighestIndex(decodeCodePage(stored));
}

} // namespace

std::filesystem::path cataloguePath(const std::filesystem::path &programFolder)
{
    return programFolder / catalogueFileName;
}

// Encodes every entry before the file is touched, so one bad character in the last entry stops the
// whole write.
CatalogueWrite writeCatalogue(const std::filesystem::path &file,
                              const std::vector<CatalogueEntry> &entries)
{
    std::vector<ProfileEntry> encoded;
    encoded.reserve(entries.size());
    for (const auto &entry : entries) {
        auto section = encodeCodePage(entry.section);
        auto key = encodeCodePage(entry.key);
        auto text = encodeCodePage(entry.text);
        if (!section || !key || !text)
            return CatalogueWrite::Unrepresentable;
        encoded.push_back({section->bytes(), key->bytes(), std::move(*text)});
    }
    switch (writeProfileStrings(file, encoded)) {
    case ProfileWrite::Written:
        return CatalogueWrite::Written;
    case ProfileWrite::Refused:
        return CatalogueWrite::Refused;
    case ProfileWrite::Failed:
        break;
    }
    return CatalogueWrite::WriteFailed;
}

CatalogueWrite writeCatalogue(const std::filesystem::path &file, std::string_view section,
                              std::string_view key, std::string_view text)
{
    return writeCatalogue(file, {{section, std::string(key), std::string(text)}});
}

std::string commandKey(int index)
{
    return std::to_string(index);
}

// Turning the number back into text and comparing rejects second spellings such as "007" and "-0",
// which from_chars accepts. "12a" fails because parsing stops early, and "40000" because it is out
// of range.
std::optional<int> commandIndexOfKey(std::string_view key)
{
    int index = 0;
    const char *const end = key.data() + key.size();
    const auto [stop, error] = std::from_chars(key.data(), end, index);
    if (error != std::errc() || stop != end || index < minHighestIndex || index > maxHighestIndex
        || key != commandKey(index))
        return std::nullopt;
    return index;
}

// "12abc" gives 12, "-5" gives -1, "99999" gives 32766, and text that starts with a letter gives
// 0.
int parseHighestIndex(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at 32767 after each digit keeps a long run of digits from overflowing; the
        // largest value in between is 327679. The cap lies one above the range, and the clamp
        // below brings it down.
        value = std::min<long>(value * 10 + (c - '0'), maxHighestIndex + 1L);
    }
    return static_cast<int>(
        std::clamp<long>(negative ? -value : value, minHighestIndex, maxHighestIndex));
}

// Writes the number as given; the bounds are applied by parseHighestIndex when it is read back.
bool storeHighestIndex(const std::filesystem::path &file, int highestIndex)
{
    return writeCatalogue(file, totalSection, highestIndexKey, std::to_string(highestIndex))
        == CatalogueWrite::Written;
}

namespace {

// The value under one index, by the same rule as readIndexedValues: the profile's own lookup
// finds exactly the keys that commandIndexOfKey reads as the index, since digits have no case
// and both sides are trimmed, and it too takes the first of a repeated key.
std::string indexedValue(const ProfileDocument &document, std::string_view section,
                         std::size_t limit, int index)
{
    const std::string key = commandKey(index);
    // An index outside the range, such as -2 or 40000, has no valid key and reads as empty. -1
    // passes.
    if (!commandIndexOfKey(key))
        return {};
    return decodeCodePage(document.value(section, key, limit));
}

} // namespace

SyntaxAndDescription readSyntaxAndDescription(const std::filesystem::path &file, int index)
{
    const ProfileDocument document = readProfileDocument(file);
    return {indexedValue(document, argsSection, syntaxLimit, index),
            indexedValue(document, infoSection, infoLimit, index)};
}

std::vector<std::string> readIndexedValues(const ProfileDocument &document,
                                           std::string_view section, std::size_t limit,
                                           std::size_t count)
{
    std::vector<std::string> values(count);
    // Kept apart from the values because an empty value also counts as the first: with "3=" before
    // "3=x", index 3 stays empty.
    std::vector<bool> found(count, false);
    document.forEachKey(section, limit, [&](std::string_view key, CodePageBytes value) {
        const auto parsed = commandIndexOfKey(key);
        // The key -1 is valid but has no place in the list.
        if (!parsed || *parsed < 0)
            return;
        const auto index = static_cast<std::size_t>(*parsed);
        // Keys at or above count are skipped, so values stored past the highest index do not
        // lengthen the list.
        if (index < count && !found[index]) {
            found[index] = true;
            values[index] = decodeCodePage(value);
        }
    });
    return values;
}

// A highest index of 9 gives 10 commands. The lowest, -1, gives 0, so the cast never sees a
// negative number. Stored text without digits parses as 0 and so gives 1.
std::size_t commandCountOf(const ProfileDocument &document)
{
    return static_cast<std::size_t>(highestIndexOf(document) + 1);
}

std::vector<std::string> readCommandNames(const std::filesystem::path &file)
{
    const ProfileDocument document = readProfileDocument(file);
    return readIndexedValues(document, commandsSection, nameLimit, commandCountOf(document));
}

} // namespace quorvane
