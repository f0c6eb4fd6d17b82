#pragma once

#include "language/include_file.h"
#include "platform/code_page.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// A script's bytes as text from code page 936, each line break as it stands, each byte that
// the code page cannot read as its placeholder. A leading UTF-8 byte-order mark becomes
// U+FEFF, which encodeScript writes back as that mark: the engine does not skip it, so it
// stays part of the script rather than vanishing on the way in.
std::string decodeScript(const CodePageBytes &bytes);

// The whole file, decoded as above; nullopt when it is missing, unreadable, a folder or empty.
std::optional<std::string> readScriptFile(const std::filesystem::path &file);

// Where a script's #inc file is: in the script's folder. nullopt for a name with a drive, a
// backslash or a leading slash, which points somewhere on the engine's machine, and for one
// that code page 936 cannot hold.
std::optional<std::filesystem::path> scriptIncludePath(const std::filesystem::path &scriptFolder,
                                                       std::string_view name);

// The text of a script's #inc file, looked up there and decoded as above; its text stays
// unknown where there is no such path, or the path names no regular file.
language::IncludeFile readScriptInclude(const std::filesystem::path &scriptFolder,
                                        std::string_view name);

struct ScriptBytes
{
    std::optional<CodePageBytes> bytes; // the written form: the script and one CR LF
    // When a character has no code in code page 936 (bytes is nullopt): the first one, and
    // the line it stands on, counted from 1.
    char32_t refused = 0;
    std::size_t refusedLine = 0;
};

// Whether Save may write, and what: decided once, before anything is asked or written.
ScriptBytes encodeScript(std::string_view script);

enum class ScriptSave {
    Saved,
    Failed, // the file could not be written; the old one, if any, is whole
};

// Writes the written form that encodeScript gave.
ScriptSave writeScriptFile(const std::filesystem::path &file, const CodePageBytes &bytes);

} // namespace quorvane
