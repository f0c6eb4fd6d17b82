#pragma once

#include "check_report.h"
#include "language/diagnostic.h"
#include "translation/language.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

enum class ProgramMode { Window, Check, Explain, Server, Version, Help };

// What --check is asked to do. The options hold for every script; settings of a script's own
// folder would narrow them per script where the findings are filtered.
struct CheckOptions
{
    std::optional<std::filesystem::path> catalogue;
    std::string catalogueName; // as given, for messages
    ReportFormat format = ReportFormat::Text;
    bool warningsAreErrors = false;
    // The lowest level reported; nullopt reports every level, as Info does.
    std::optional<language::Severity> lowestSeverity;
    bool fix = false;
    std::optional<std::string> stdinName;
    std::vector<std::string> scripts;
};

struct CommandLine
{
    ProgramMode mode = ProgramMode::Window;
    std::optional<Language> language; // --lang's, nullopt without it
    CheckOptions check;
    std::string code; // --explain's
    bool ignoreSettingsFiles = false; // --no-config, for --check and --lsp
    std::optional<std::string> script; // the window's, as given
    std::vector<std::string> qtArguments; // the window's: Qt's own options, in their order
    // Why the arguments are no command line of the program, put in words when it is called,
    // in the language chosen by then; empty when they are one.
    std::function<std::string()> problem;
};

// The program's one command line: options in any order, one mode at most (the window when
// none is named).
CommandLine parseCommandLine(const std::vector<std::string> &arguments);

std::string usageText();

} // namespace quorvane
