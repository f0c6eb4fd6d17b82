/*
 * Converts places between the client's positions and the analysis's lines and columns. Incoming
 * positions pass through placeOf; outgoing ranges end in the rangeJson that takes a text, reached
 * for the document itself or through locationJson, which finds the text and URI a range belongs
 * to. workspaceEdit builds on locationJson to group edits by URI.
 */
#include "document_json.h"

#include <string>

namespace quorvane::lsp {

std::optional<OpenDocument> documentOf(DocumentStore &store, const Json &params)
{
    return store.find(params.at("textDocument").at("uri").get_ref<const std::string &>());
}

std::pair<int, int> placeOf(const OpenDocument &document, Position position)
{
    const language::LinePosition place =
        document.text().enginePositionOf(position, document.unit());
    return {place.line, place.column};
}

// The text must be the one the columns were counted in: a character before the column that UTF-16
// writes as two units moves a UTF-16 client's column by one more.
Json rangeJson(const OpenDocument &document, const TextDocument &text, int line, int startColumn,
               int endColumn)
{
    return Range {text.positionOf(line, startColumn, document.unit()),
                  text.positionOf(line, endColumn, document.unit())};
}

Json rangeJson(const OpenDocument &document, const language::LineRange &range)
{
    return rangeJson(document, document.text(), range.line, range.startColumn, range.endColumn);
}

std::optional<Json> locationJson(const OpenDocument &document, const language::SourceRange &range)
{
    const auto source = document.sourceOf(range);
    if (!source)
        return std::nullopt;
    return Json {
        {"uri", source->uri},
        {"range",
         rangeJson(document, *source->text, range.line, range.startColumn, range.endColumn)}};
}

Json workspaceEdit(const OpenDocument &document, const std::vector<language::TextEdit> &edits)
{
    Json changes = Json::object();
    for (const auto &edit : edits) {
        auto location = locationJson(document, edit.range);
        if (!location)
            continue;
        // The first edit for a URI finds a null value there, which push_back turns into an array.
        changes[(*location)["uri"].get<std::string>()].push_back(
            {{"range", std::move((*location)["range"])}, {"newText", edit.newText}});
    }
    return {{"changes", std::move(changes)}};
}

} // namespace quorvane::lsp
