/*
 * Builds the answers that describe a whole document: semantic tokens, include links, folds and
 * symbols. Tokens and symbols come from the open document's own tokens and analysis, while links
 * and folds are computed from its text by outlineDocument on each request. A document that is not
 * open gives null for tokens and an empty array for the others. Links, folds and symbols are found
 * in the engine's lines and columns and are converted before they go into the JSON.
 */
#include "outline_feature.h"

#include "document_json.h"
#include "semantic_tokens.h"

#include "language/columns.h"
#include "language/document_outline.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvane::lsp {

Json semanticTokens(DocumentStore &store, const Json &params, bool ranged)
{
    std::size_t first = 0;
    // The largest size_t stands for "to the end"; the minimum with lineCount further down turns it
    // into a real bound.
    std::size_t last = static_cast<std::size_t>(-1);
    if (ranged) {
        const auto range = params.at("range").get<Range>();
        first = range.start.line;
        last = std::min<std::size_t>(range.end.line, 1u << 30) + 1;
    }
    auto document = documentOf(store, params);
    if (!document)
        return nullptr;
    // A range starting past the last line leaves first at or above last, so the loop does not run
    // and data stays empty.
    last = std::min(last, document->text().lineCount());
    const language::DocumentTokens &tokens = document->tokens();
    std::vector<std::uint32_t> data;
    // Both start at 0 for a ranged request too, so its first token is given relative to the start
    // of the document, not of the range.
    std::uint32_t previousLine = 0;
    std::uint32_t previousStart = 0;
    for (std::size_t i = first; i < last; ++i)
        encodeSemanticTokens(static_cast<std::uint32_t>(i), tokens.lineTokens(i), previousLine,
                             previousStart, data);
    return {{"data", std::move(data)}};
}

Json documentLinks(DocumentStore &store, const Json &params)
{
    auto document = documentOf(store, params);
    Json links = Json::array();
    if (!document)
        return links;
    const language::DocumentOutline outline = language::outlineDocument(document->text().text());
    for (const auto &include : outline.includes) {
        auto target = document->includeTarget(include.name);
        // An include whose target is not found gets no link.
        if (!target)
            continue;
        links.push_back(
            {{"range",
              rangeJson(*document, {include.line, include.startColumn, include.endColumn})},
             {"target", std::move(*target)}});
    }
    return links;
}

Json foldingRanges(DocumentStore &store, const Json &params)
{
    auto document = documentOf(store, params);
    Json ranges = Json::array();
    if (!document)
        return ranges;
    const TextDocument &text = document->text();
    const language::DocumentOutline outline = language::outlineDocument(text.text());
    for (const auto &fold : outline.folds) {
        // Folds are counted in the engine's lines, which can differ from the client's where a lone
        // CR stands in the text.
        ranges.push_back(
            {{"startLine", text.lineOfEngineLine(fold.startLine)},
             {"endLine", text.lineOfEngineLine(fold.endLine)},
             {"kind", fold.kind == language::FoldKind::BlockComment ? "comment" : "region"}});
    }
    return ranges;
}

Json documentSymbols(DocumentStore &store, const Json &params, bool hierarchical)
{
    auto document = documentOf(store, params);
    Json symbols = Json::array();
    if (!document)
        return symbols;
    const language::ScriptAnalysis &analysis = document->analysis();
    // Points into the analysis rather than copying from it, so the entries are good only while
    // that analysis is unchanged.
    struct Entry
    {
        const language::Symbol *symbol;
        const language::Occurrence *definition;
    };
    std::vector<Entry> entries;
    for (const auto &symbol : analysis.symbols.symbols()) {
        for (const auto &occurrence : symbol.occurrences) {
            // Takes the first definition in this document and stops, so a label defined twice here
            // is listed once, and a symbol defined only in another file is not listed.
            if (occurrence.role == language::OccurrenceRole::Definition
                && occurrence.range.file.empty()) {
                entries.push_back({&symbol, &occurrence});
                break;
            }
        }
    }
    // Sorts by line, then by column, since the index is walked symbol by symbol: (3, 9) comes
    // after (3, 5) and before (4, 0).
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::pair(a.definition->range.line, a.definition->range.startColumn)
            < std::pair(b.definition->range.line, b.definition->range.startColumn);
    });
    const TextDocument &text = document->text();
    for (const auto &[symbol, definition] : entries) {
        const language::SourceRange &range = definition->range;
        const auto kind = protocol::symbolKindOf(symbol->kind);
        if (hierarchical) {
            const std::string_view line =
                text.engineLines().line(static_cast<std::size_t>(range.line));
            // The line's length in code points, the unit of the engine's columns. With a start of
            // 0 the range spans the whole line and so encloses selectionRange, as the protocol
            // requires.
            const auto end = static_cast<int>(
                language::columnOfByte(line, line.size(), language::ColumnUnit::CodePoint));
            symbols.push_back(
                {{"name", symbol->name},
                 {"kind", kind},
                 {"range", rangeJson(*document, {range.line, 0, end})},
                 {"selectionRange",
                  rangeJson(*document, text, range.line, range.startColumn, range.endColumn)}});
        } else {
            symbols.push_back({{"name", symbol->name},
                               {"kind", kind},
                               {"location", *locationJson(*document, range)}});
        }
    }
    return symbols;
}

} // namespace quorvane::lsp
