/*
 * Answers requests about the label or variable at a position. Each handler uses placeOf to turn
 * the protocol's position into an open document with an engine line and column, then queries the
 * symbol index in that document's analysis. What is found is still in the engine's columns, so it
 * goes through locationJson, rangeJson or workspaceEdit on the way out. When nothing stands at the
 * position, the lookups answer null or an empty array, while rename throws so that the writer gets
 * a reason.
 */
#include "navigation_feature.h"

#include "document_json.h"

#include "language/navigation.h"
#include "translation/translation.h"

namespace quorvane::lsp {
namespace {

// The document a request names, with the engine's line and column of its position; nullopt
// for a document that is not open or a line past its end.
struct Place
{
    OpenDocument document;
    int line;
    int column;
};

std::optional<Place> placeOf(DocumentStore &store, const Json &params)
{
    // at() and get() throw when the position is missing or misshapen, so a malformed request does
    // not end up as an empty answer.
    const auto position = params.at("position").get<Position>();
    auto document = documentOf(store, params);
    if (!document || position.line >= document->text().lineCount())
        return std::nullopt;
    const auto [line, column] = placeOf(*document, position);
    return Place {*document, line, column};
}

} // namespace

Json definition(DocumentStore &store, const Json &params)
{
    auto place = placeOf(store, params);
    if (!place)
        return nullptr;
    const language::Occurrence *definition =
        language::definitionAt(place->document.analysis().symbols, place->line, place->column);
    if (!definition)
        return nullptr;
    auto location = locationJson(place->document, definition->range);
    return location ? *location : Json();
}

Json references(DocumentStore &store, const Json &params)
{
    // A request without a context, or with a context that lacks the flag, gets the definitions
    // too.
    const bool withDefinitions =
        params.value("context", Json::object()).value("includeDeclaration", true);
    auto place = placeOf(store, params);
    Json locations = Json::array();
    if (!place)
        return locations;
    for (const language::Occurrence *occurrence : language::occurrencesAt(
             place->document.analysis().symbols, place->line, place->column, withDefinitions)) {
        // An occurrence that yields no location is left out, and the rest of the list still goes
        // back.
        if (auto location = locationJson(place->document, occurrence->range))
            locations.push_back(std::move(*location));
    }
    return locations;
}

Json documentHighlights(DocumentStore &store, const Json &params)
{
    auto place = placeOf(store, params);
    Json highlights = Json::array();
    if (!place)
        return highlights;
    for (const language::Occurrence *occurrence : language::occurrencesAt(
             place->document.analysis().symbols, place->line, place->column, true)) {
        const language::SourceRange &range = occurrence->range;
        // An empty file name marks an occurrence in this document. Others must be skipped, because
        // the columns below are converted against this document's own text.
        if (!range.file.empty())
            continue;
        highlights.push_back({{"range",
                               rangeJson(place->document, place->document.text(), range.line,
                                         range.startColumn, range.endColumn)},
                              {"kind", protocol::highlightKindOf(occurrence->role)}});
    }
    return highlights;
}

Json prepareRename(DocumentStore &store, const Json &params)
{
    auto place = placeOf(store, params);
    if (!place)
        return nullptr;
    const auto hit =
        language::symbolAt(place->document.analysis().symbols, place->line, place->column);
    if (!hit)
        return nullptr;
    const language::SourceRange &range = hit->occurrence->range;
    // The columns can only be converted against the text they were counted in, so a range without
    // a source gets no answer.
    const auto source = place->document.sourceOf(range);
    if (!source)
        return nullptr;
    return {
        {"range",
         rangeJson(place->document, *source->text, range.line, range.startColumn, range.endColumn)},
        {"placeholder", hit->symbol->name}};
}

Json rename(DocumentStore &store, const Json &params,
            const std::function<void(const std::string &)> &warn)
{
    const std::string newName = params.at("newName").get<std::string>();
    auto place = placeOf(store, params);
    // Null when there is no place, which leaves hit empty as well: a closed document and a
    // position without a symbol end in the same refusal. Past that throw, symbols can be
    // dereferenced.
    const language::SymbolIndex *symbols = place ? &place->document.analysis().symbols : nullptr;
    const auto hit =
        symbols ? language::symbolAt(*symbols, place->line, place->column) : std::nullopt;
    if (!hit)
        throw protocol::RequestRefused(translated("这里没有可以重命名的标签或变量"));
    const language::RenameCheck check = language::checkRename(*symbols, *hit->symbol, newName);
    if (!check.allowed)
        throw protocol::RequestRefused(check.reason);
    // Comes after the refusal, so a rejected name gives the error alone; a warning does not hold
    // back the edit.
    if (!check.warning.empty())
        warn(check.warning);
    return workspaceEdit(place->document, check.edits);
}

} // namespace quorvane::lsp
