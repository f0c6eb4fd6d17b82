#pragma once

#include "catalogue/catalogue_file.h"
#include "platform/code_page.h"
#include "platform/profile_string.h"
#include "script/script_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::test {

// The code page bytes stored under section and key, cut at limit as every read cuts them.
inline std::string storedBytes(const std::filesystem::path &file, std::string_view section,
                               std::string_view key, std::size_t limit)
{
    return readProfileDocument(file).value(section, key, limit);
}

// The highest index as the program reads it from the file.
inline int storedHighestIndex(const std::filesystem::path &file)
{
    return parseHighestIndex(
        decodeCodePage(storedBytes(file, totalSection, highestIndexKey, highestIndexLimit)));
}

// Save as the window does it: encode once, write what that gave; nullopt when a character
// has no code and nothing was written.
inline std::optional<ScriptSave> saveScript(const std::filesystem::path &file,
                                            std::string_view script)
{
    const auto encoded = encodeScript(script);
    if (!encoded.bytes)
        return std::nullopt;
    return writeScriptFile(file, *encoded.bytes);
}

} // namespace quorvane::test
