#pragma once

#include "platform/code_page.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The whole file as text from code page 936, each line break as it stands, each byte that
// the code page cannot read as its placeholder; nullopt when it is missing, unreadable, a
// folder or empty.
std::optional<std::string> readScriptFile(const std::filesystem::path &file);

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
