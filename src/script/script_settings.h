#pragma once

#include "language/diagnostic.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

constexpr std::string_view scriptSettingsName = ".quorvane.toml";

// Something in a settings file that was not taken; the rest of the file still applies.
struct SettingsWarning
{
    int line = 0; // from 1; 0 for the file as a whole
    std::string message; // in the language chosen when the file was read
};

// What a settings file says for the scripts below it. Every field is empty where it says
// nothing.
struct ScriptSettings
{
    std::filesystem::path file; // the file read; empty when none applies
    std::vector<std::string> disabled; // codes never reported
    std::optional<language::Severity> severity; // the lowest level reported
    std::optional<std::filesystem::path> catalogue; // resolved against the file's folder
    std::vector<SettingsWarning> warnings;
};

// The settings that apply in a folder: those of the .quorvane.toml there or in the nearest
// folder above it. Only that file counts, even where it holds nothing sound. A file that
// cannot be read, or is no TOML, gives settings with only a warning.
ScriptSettings scriptSettingsFor(const std::filesystem::path &folder);

// The nearest settings file at or above folder; nullopt when there is none.
std::optional<std::filesystem::path> findScriptSettings(const std::filesystem::path &folder);

// A settings file's text (UTF-8, as TOML is) read as the file named.
ScriptSettings parseScriptSettings(std::string_view text, const std::filesystem::path &file);

// "file:line: message", the file as given, for a message on stderr or to an editor.
std::string settingsWarningText(const ScriptSettings &settings, const SettingsWarning &warning);

// "error", "warning" or "info"; nullopt for any other name.
std::optional<language::Severity> severityNamed(std::string_view name);

// Whether a finding is shown at that lowest level: errors always, then each level down to it.
bool isReported(language::Severity severity, language::Severity lowest);

// Removes the findings below the lowest level and those of the disabled codes, keeping the
// order of the rest.
void keepReported(std::vector<language::Diagnostic> &findings, language::Severity lowest,
                  std::span<const std::string> disabled = {});

// The same with what a settings file says; nothing is removed where it says nothing.
void keepReported(std::vector<language::Diagnostic> &findings, const ScriptSettings &settings);

} // namespace quorvane
