#pragma once

#include "catalogue/catalogue_file.h"
#include "platform/code_page.h"
#include "platform/profile_string.h"
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvane {

inline void PrintTo(const CodePageBytes &bytes, std::ostream *out)
{
    *out << ::testing::PrintToString(bytes.bytes());
}

} // namespace quorvane

namespace quorvane::test {

// Code page bytes as a test writes them out.
inline CodePageBytes operator""_cp(const char *bytes, std::size_t size)
{
    return CodePageBytes(std::string(bytes, size));
}

// The code page bytes stored under section and key, cut at limit as every read cuts them.
inline CodePageBytes storedBytes(const std::filesystem::path &file, std::string_view section,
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
