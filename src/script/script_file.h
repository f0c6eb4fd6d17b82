#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The whole file as text from code page 936, line breaks as they stand; nullopt when it
// is missing, unreadable, a folder or empty.
std::optional<std::string> readScriptFile(const std::filesystem::path &file);

// Whether every character of the script has a code in code page 936.
bool isStorableScript(std::string_view script);

enum class ScriptSave {
    Saved,
    Unrepresentable, // a character code page 936 cannot hold; nothing written
    Failed, // the file could not be written; the old one, if any, is whole
};

// Writes the script (CR LF text) followed by one CR LF, in code page 936, in one step.
ScriptSave saveScriptFile(const std::filesystem::path &file, std::string_view script);

} // namespace quorvane
