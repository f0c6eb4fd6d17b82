#pragma once

#include "language/diagnostic.h"
#include "language/diagnostic_codes.h"
#include "script_sources.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// A script as checked: what the reports need to name its places.
struct CheckedScript
{
    ScriptSource source;
    std::string text; // UTF-8, as the analyzer read it
    std::map<std::string, std::string, std::less<>> includes; // #inc name → text, those read
    std::vector<language::Diagnostic> diagnostics;

    // The text of the script (file empty) or of an #inc file it read; nullptr when unknown.
    const std::string *fileText(std::string_view file) const;
    // The name a reader sees for a place in the script (file empty) or in an #inc file.
    std::string fileName(std::string_view file) const;
    // The path of that place, relative to where the script is; empty for standard input
    // without a name.
    std::filesystem::path filePath(std::string_view file) const;
};

enum class ReportFormat { Text, Json, Sarif };

// "file:line:column: error|warning: message [code]", one line each, every name and
// message escaped for display; columns in characters from 1.
std::string textReport(const CheckedScript &script);

// One JSON array of the findings of every script.
std::string jsonReport(const std::vector<CheckedScript> &scripts);
// The same in two steps, so that each script's part can be written on a thread of its own:
// a script's findings as the array's items, and the array of such parts, in their order.
std::string jsonFindings(const CheckedScript &script);
std::string jsonReport(const std::vector<std::string> &findings);

// The most results a code-scanning service takes from one run.
constexpr std::size_t sarifResultLimit = 25000;

// A SARIF 2.1.0 log of one run. Paths inside the working folder are given relative to it
// (uriBaseId %SRCROOT%), others as absolute file URIs; columns count UTF-16 code units.
// problems become the run's notifications and make it unsuccessful. Past sarifResultLimit
// findings, errors are kept before warnings before the rest, and a notification says how
// many were left out.
std::string sarifReport(const std::vector<CheckedScript> &scripts,
                        const std::vector<SourceProblem> &problems,
                        const std::filesystem::path &workingFolder);

// What a JSON writer leaves raw in its strings but a terminal or a line splitter would act
// on (DEL, C1 controls, line and paragraph separators, bidirectional controls) written as
// JSON escapes, so that the values stay exact and the output harmless.
std::string escapeJsonOutput(std::string_view json);

std::string_view programVersion(); // the project's version, such as "1.0"

// A code's explanation with its wrong and its right example, each line of an example
// indented and escaped for display.
std::string codeExplanation(const language::DiagnosticCode &code);

} // namespace quorvane
