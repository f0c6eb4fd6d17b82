#include "catalogue_file.h"

#include "platform/code_page.h"
#include "platform/profile_string.h"

#include <algorithm>

namespace quorvane {
namespace {

CatalogueText toCatalogueText(const std::string &bytes)
{
    return {bytes.size(), decodeCodePage(bytes)};
}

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

CatalogueText readCatalogue(const std::filesystem::path &file, std::string_view section,
                            std::string_view key, std::size_t limit)
{
    const auto sectionBytes = encodeCodePage(section);
    const auto keyBytes = encodeCodePage(key);
    if (!sectionBytes || !keyBytes)
        return {};
    return toCatalogueText(readProfileString(file, *sectionBytes, *keyBytes, limit));
}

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
        encoded.push_back({std::move(*section), std::move(*key), std::move(*text)});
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

std::optional<int> commandIndexOfKey(std::string_view key)
{
    if (key.empty() || key.size() > 5 || (key.size() > 1 && key.front() == '0')
        || key.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int index = std::stoi(std::string(key));
    if (index > maxHighestIndex)
        return std::nullopt;
    return index;
}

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
        value = std::min<long>(value * 10 + (c - '0'), maxHighestIndex + 1L);
    }
    return static_cast<int>(
        std::clamp<long>(negative ? -value : value, minHighestIndex, maxHighestIndex));
}

int readHighestIndex(const std::filesystem::path &file)
{
    return highestIndexOf(readProfileDocument(file));
}

bool storeHighestIndex(const std::filesystem::path &file, int highestIndex)
{
    return writeCatalogue(file, totalSection, highestIndexKey, std::to_string(highestIndex))
        == CatalogueWrite::Written;
}

SyntaxAndDescription readSyntaxAndDescription(const std::filesystem::path &file,
                                              std::string_view key)
{
    const ProfileDocument document = readProfileDocument(file);
    const auto keyBytes = encodeCodePage(key).value_or(std::string());
    return {decodeCodePage(document.value(argsSection, keyBytes, syntaxLimit)),
            decodeCodePage(document.value(infoSection, keyBytes, infoLimit))};
}

std::vector<std::string> readCommandNames(const std::filesystem::path &file)
{
    const ProfileDocument document = readProfileDocument(file);
    const int highest = highestIndexOf(document);
    const auto count = static_cast<std::size_t>(highest + 1);
    std::vector<std::string> names(count);
    std::vector<bool> found(count, false);
    // One pass over the section; only the key written as the index itself names it.
    document.forEachKey(commandsSection, nameLimit, [&](std::string_view key, std::string name) {
        const auto parsed = commandIndexOfKey(key);
        if (!parsed)
            return;
        const auto index = static_cast<std::size_t>(*parsed);
        if (index < count && !found[index]) {
            found[index] = true;
            names[index] = decodeCodePage(name);
        }
    });
    return names;
}

} // namespace quorvane
