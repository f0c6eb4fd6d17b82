// Arbitrary bytes as a script, its #inc files and a catalogue syntax line: the analyzer and
// the lexer never fail, every position they report lies within its line, and every symbol
// stands where its name is written and is found there.
#include "language/analyzer.h"
#include "language/columns.h"
#include "language/command_set.h"
#include "language/diagnostic_codes.h"
#include "language/lexer.h"
#include "platform/code_page.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace quorvane::language;

namespace {

std::size_t characters(std::string_view line)
{
    std::size_t count = 0;
    for (const char c : line)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // The first line is a syntax line for an added command, the rest the script, read from
    // code page 936 as a script file is.
    const std::size_t split = bytes.find('\n');
    const std::string syntax(split == std::string_view::npos ? "" : bytes.substr(0, split));
    const std::string script = quorvane::decodeCodePage(quorvane::CodePageBytes(
        std::string(split == std::string_view::npos ? bytes : bytes.substr(split + 1))));
    const CommandSet commands({{"MOV", "MOV dest, src [, maxsize]"}, {"ADDED", syntax}});
    parseOperandCounts(syntax);

    const auto analysis = analyseScript(commands, script, [&](std::string_view name) {
        // Every #inc reads the script again, so includes nest as deep as they can.
        return IncludeFile {name.size() % 2 ? IncludeStatus::Read : IncludeStatus::Missing, script};
    });
    std::vector<std::string_view> lines;
    forEachLine(script, [&](std::string_view line, std::size_t) { lines.push_back(line); });
    for (const auto &finding : analysis.diagnostics) {
        if (finding.range.line < 0 || static_cast<std::size_t>(finding.range.line) >= lines.size()
            || finding.range.startColumn < 0 || finding.range.endColumn <= finding.range.startColumn
            || static_cast<std::size_t>(finding.range.endColumn)
                > characters(lines[static_cast<std::size_t>(finding.range.line)]) + 1)
            std::abort();
        if (!findDiagnosticCode(finding.code))
            std::abort();
        // A fix edits the script, within the lines it has.
        for (const auto &fix : finding.fixes) {
            for (const auto &edit : fix.edits) {
                const auto &range = edit.range;
                if (!range.file.empty() || range.line < 0
                    || static_cast<std::size_t>(range.line) >= lines.size() || range.startColumn < 0
                    || range.endColumn < range.startColumn
                    || static_cast<std::size_t>(range.endColumn)
                        > characters(lines[static_cast<std::size_t>(range.line)]))
                    std::abort();
            }
        }
    }

    const SymbolIndex &symbols = analysis.symbols;
    for (const Symbol &symbol : symbols.symbols()) {
        if (symbol.occurrences.empty() || symbols.find(symbol.kind, symbol.name) != &symbol)
            std::abort();
        bool referenced = false;
        for (const Occurrence &occurrence : symbol.occurrences) {
            const bool definition = occurrence.role == OccurrenceRole::Definition
                || occurrence.role == OccurrenceRole::PossibleDefinition;
            if (definition && referenced)
                std::abort(); // definitions come first
            referenced = referenced || !definition;
            const SourceRange &r = occurrence.range;
            if (r.line < 0 || static_cast<std::size_t>(r.line) >= lines.size() || r.startColumn < 0
                || r.endColumn <= r.startColumn)
                std::abort();
            const std::string_view line = lines[static_cast<std::size_t>(r.line)];
            const std::size_t begin = byteOfColumn(line, r.startColumn, ColumnUnit::CodePoint);
            const std::size_t end = byteOfColumn(line, r.endColumn, ColumnUnit::CodePoint);
            if (line.substr(begin, end - begin) != symbol.name)
                std::abort();
            const auto hit = symbols.at(r.file, r.line, r.endColumn);
            if (!hit || hit->occurrence != &occurrence)
                std::abort();
        }
        const RenameCheck check = checkRename(symbols, symbol, "renamed");
        if (check.allowed != check.reason.empty()
            || (check.allowed && symbol.name != "renamed"
                && check.edits.size() != symbol.occurrences.size()))
            std::abort();
    }

    // Line by line as the editor lexes, and the whole text at once as the server does: the
    // same tokens, each found again at its own start. Both count the editor's lines, where a
    // lone CR ends one too.
    std::vector<std::string_view> editorLines;
    forEachLine(
        script, [&](std::string_view line, std::size_t) { editorLines.push_back(line); },
        LineBreaks::Editor);
    const DocumentTokens document = lexDocument(commands, script);
    if (document.lineCount() != editorLines.size())
        std::abort();
    std::vector<Token> tokens;
    LexState state;
    for (std::size_t n = 0; n < editorLines.size(); ++n) {
        const auto line = editorLines[n];
        if (document.lineState[n] != state)
            std::abort();
        state =
            n == 0 ? lexFirstLine(commands, line, tokens) : lexLine(commands, line, state, tokens);
        const auto whole = document.lineTokens(n);
        if (!std::equal(tokens.begin(), tokens.end(), whole.begin(), whole.end()))
            std::abort();
        std::uint32_t end = 0;
        for (const auto &token : tokens) {
            if (token.start < end || token.length == 0
                || token.start + token.length > characters(line)
                || tokenAt(tokens, token.start) != token)
                std::abort();
            end = token.start + token.length;
        }
    }
    return 0;
}
