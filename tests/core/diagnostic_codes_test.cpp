// The table of finding codes against the analyzer: each code's examples draw it and only it,
// and real scripts draw no finding without a known code.
#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "fix_check.h"
#include "language/analyzer.h"
#include "language/diagnostic_codes.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

namespace quorvane::language {
namespace {

const std::filesystem::path programFolder = QUORVANE_PROGRAM_DIR;

const CommandSet &shippedCommands()
{
    static const CommandSet commands = *loadCommandSet(cataloguePath(programFolder));
    return commands;
}

// The examples name one #inc file that exists, lib.txt.
IncludeFile exampleInclude(std::string_view name)
{
    if (name == "lib.txt")
        return {IncludeStatus::Read, "lib_start:\r\n"};
    return {IncludeStatus::Missing, {}};
}

bool isKebabCase(std::string_view name)
{
    return !name.empty() && name.front() != '-' && name.back() != '-'
        && name.find("--") == std::string_view::npos
        && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

TEST(DiagnosticCodes, AreKebabCaseNamesInOrderWithEveryTextGiven)
{
    const auto codes = diagnosticCodes();
    ASSERT_FALSE(codes.empty());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const DiagnosticCode &code = codes[i];
        SCOPED_TRACE(std::string(code.name));
        EXPECT_TRUE(isKebabCase(code.name));
        if (i > 0) {
            EXPECT_LT(codes[i - 1].name, code.name);
        }
        EXPECT_FALSE(code.summary.empty());
        EXPECT_EQ(code.summary.find('\n'), std::string_view::npos);
        EXPECT_GT(code.explanation.size(), code.summary.size());
        EXPECT_FALSE(code.wrong.empty());
        EXPECT_FALSE(code.right.empty());
        EXPECT_NE(code.wrong, code.right);
        EXPECT_EQ(findDiagnosticCode(code.name), &code);
    }
    EXPECT_EQ(findDiagnosticCode(""), nullptr);
    EXPECT_EQ(findDiagnosticCode("unknown"), nullptr);
    EXPECT_EQ(findDiagnosticCode("Unknown-Command"), nullptr);
    EXPECT_EQ(findDiagnosticCode("unknown-command-x"), nullptr);
}

// Bytes as the analyzer is given them: code page 936, but a UTF-8 byte-order mark as the
// character U+FEFF.
std::string decodedBytes(std::string bytes)
{
    const bool marked = bytes.starts_with("\xEF\xBB\xBF");
    if (marked)
        bytes.erase(0, 3);
    return (marked ? "\xEF\xBB\xBF" : "") + decodeCodePage(CodePageBytes(std::move(bytes)));
}

// An example as the analyzer is given it: the file's bytes, read as code page 936. "<EF BB
// BF>" in an example stands for those bytes.
std::string exampleText(std::string_view example)
{
    std::string bytes;
    std::size_t pos = 0;
    while (pos < example.size()) {
        const std::size_t open = example.find('<', pos);
        const std::size_t close = open == std::string_view::npos ? open : example.find('>', open);
        const std::string_view text = example.substr(pos, open - pos);
        const auto encoded = encodeCodePage(text);
        EXPECT_TRUE(encoded) << text;
        if (encoded)
            bytes += encoded->bytes();
        if (close == std::string_view::npos)
            break;
        for (std::size_t i = open + 1; i + 1 < close; i += 3)
            bytes += static_cast<char>(std::stoi(std::string(example.substr(i, 2)), nullptr, 16));
        pos = close + 1;
    }
    return decodedBytes(std::move(bytes));
}

// What a reader of the explanation is shown must hold: the wrong line draws its own code at
// the code's usual severity, and the right line draws nothing at all.
TEST(DiagnosticCodes, WrongExampleDrawsItsCodeAndRightExampleNothing)
{
    for (const DiagnosticCode &code : diagnosticCodes()) {
        SCOPED_TRACE(std::string(code.name));
        const std::string wrongText = exampleText(code.wrong);
        const auto wrong = analyseScript(shippedCommands(), wrongText, exampleInclude);
        const bool drawn = std::any_of(
            wrong.diagnostics.begin(), wrong.diagnostics.end(), [&](const Diagnostic &d) {
                return d.code == code.name && d.severity == code.severity;
            });
        EXPECT_TRUE(drawn) << code.wrong;
        const auto right =
            analyseScript(shippedCommands(), exampleText(code.right), exampleInclude);
        for (const Diagnostic &d : right.diagnostics)
            ADD_FAILURE() << code.right << " draws " << d.code << ": " << d.message;
        checkEveryFix(shippedCommands(), wrongText, exampleInclude);
    }
}

std::string decodedFile(const std::filesystem::path &path)
{
    auto bytes = readFileBytes(path);
    return bytes ? decodedBytes(std::move(*bytes)) : std::string();
}

// Scripts from the public, given by the build (QUORVANE_SAMPLE_SCRIPTS): not part of the
// repository.
std::vector<std::filesystem::path> sampleScripts()
{
    std::vector<std::filesystem::path> scripts;
    const std::filesystem::path folder = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return scripts;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const auto extension = entry.path().extension();
        if (extension == ".txt" || extension == ".osc")
            scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// Every fix offered there does what it promises, too.
TEST(DiagnosticCodes, EveryFindingOnRealScriptsHasAKnownCode)
{
    const auto scripts = sampleScripts();
    if (scripts.empty())
        GTEST_SKIP() << "no sample scripts given (QUORVANE_SAMPLE_SCRIPTS)";
    std::set<std::string_view> seen;
    int fixes = 0;
    for (const auto &script : scripts) {
        SCOPED_TRACE(script.filename().string());
        const auto folder = script.parent_path();
        const IncludeResolver includes = [&](std::string_view name) {
            const auto path = folder / std::u8string(name.begin(), name.end());
            std::error_code error;
            if (!std::filesystem::exists(path, error))
                return IncludeFile {IncludeStatus::Missing, {}};
            return IncludeFile {IncludeStatus::Read, decodedFile(path)};
        };
        const std::string text = decodedFile(script);
        const auto analysis = analyseScript(shippedCommands(), text, includes);
        fixes += checkEveryFix(shippedCommands(), text, includes);
        for (const Diagnostic &d : analysis.diagnostics) {
            const DiagnosticCode *code = findDiagnosticCode(d.code);
            EXPECT_NE(code, nullptr) << d.range.line + 1 << ": " << d.message;
            seen.insert(d.code);
        }
    }
    // The sample holds real mistakes, so a run that finds nothing read nothing.
    EXPECT_TRUE(seen.contains("unknown-command"));
    EXPECT_TRUE(seen.contains("missing-label"));
    EXPECT_GT(fixes, 0);
}

} // namespace
} // namespace quorvane::language
