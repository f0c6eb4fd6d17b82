/*
 * Gathers what can be told about one character of a script: the findings whose marks cover it, the
 * defined symbol there, and the command word with its catalogue entry. The three lookups are
 * independent of each other, and the range is chosen last from what they found. The result holds
 * pointers into the analysis and the command set, so both must outlive it.
 */
#include "hover.h"

#include "ascii_text.h"
#include "columns.h"
#include "navigation.h"

#include <algorithm>

namespace quorvane::language {

HoverInfo hoverAt(const ScriptAnalysis &analysis, const CommandSet &commands,
                  std::string_view lineText, LexState state, int line, int column)
{
    HoverInfo hover;
    const int length =
        static_cast<int>(columnOfByte(lineText, lineText.size(), ColumnUnit::CodePoint));
    const auto &findings = analysis.diagnostics;
    // The binary search needs the diagnostics sorted by line; the loop then stops at the first one
    // of another line.
    auto finding = std::lower_bound(findings.begin(), findings.end(), line,
                                    [](const Diagnostic &d, int l) { return d.range.line < l; });
    for (; finding != findings.end() && finding->range.line == line; ++finding) {
        int start = finding->range.startColumn;
        int end = finding->range.endColumn;
        // A finding without width is widened to one character, moved back at the line's end: at
        // column 5 of a five-character line it covers 4 to 5. On an empty line it stays empty and
        // matches nothing.
        if (end <= start) {
            start = std::max(0, std::min(start, length - 1));
            end = std::min(length, start + 1);
        }
        if (column >= start && column < end)
            hover.findings.push_back(&*finding);
    }

    if (const auto hit = symbolAt(analysis.symbols, line, column)) {
        if (const Occurrence *definition = hit->symbol->definition()) {
            hover.name = hit->occurrence;
            hover.definition = definition;
        }
    }

    std::vector<Token> tokens;
    if (line == 0)
        lexFirstLine(commands, lineText, tokens);
    else
        lexLine(commands, lineText, state, tokens);
    const auto token = tokenAt(tokens, static_cast<std::size_t>(std::max(0, column)));
    if (token && token->kind == TokenKind::KnownCommand) {
        // Tokens count code points while substr counts bytes, so both ends are converted first.
        const std::size_t begin = byteOfColumn(lineText, token->start, ColumnUnit::CodePoint);
        const std::size_t end =
            byteOfColumn(lineText, token->start + token->length, ColumnUnit::CodePoint);
        const auto *found = commands.find(toLowerAscii(lineText.substr(begin, end - begin)));
        if (found && found->catalogueIndex >= 0) {
            hover.commandWord = LineRange {line, static_cast<int>(token->start),
                                           static_cast<int>(token->start + token->length)};
            hover.catalogueIndex = found->catalogueIndex;
            hover.command = &commands.catalogue()[static_cast<std::size_t>(found->catalogueIndex)];
        }
    }

    // This is the finding's own range, not the widened one used for matching above.
    if (!hover.findings.empty())
        hover.range = hover.findings.front()->range;
    else if (hover.name)
        hover.range = {line, hover.name->range.startColumn, hover.name->range.endColumn};
    else if (hover.commandWord)
        hover.range = *hover.commandWord;
    return hover;
}

std::string includePlace(const SourceRange &range)
{
    return range.file.empty() ? std::string() : range.file + ":" + std::to_string(range.line + 1);
}

} // namespace quorvane::language
