/*
 * Turns the findings of a document's analysis into protocol JSON, once as the list published for
 * the document and once as the fixes that answer a request over a range. Both ways go through
 * diagnosticJson, so a quick fix carries its finding in the published form. Both ask for the
 * analysis before converting places, since places in #inc files are looked up in that analysis.
 */
#include "diagnostics_feature.h"

#include "document_json.h"

#include <algorithm>
#include <utility>

namespace quorvane::lsp {
namespace {

Json diagnosticJson(const OpenDocument &document, const language::Diagnostic &finding)
{
    Json diagnostic = {
        {"range", rangeJson(document, finding.range)},
        {"severity", protocol::severityOf(finding.severity)},
        {"source", "quorvane"},
        {"message", finding.message},
    };
    if (!finding.code.empty())
        diagnostic["code"] = std::string(finding.code);
    // A place in an #inc file whose text is not at hand has no location and is dropped; the field
    // is left out if none remain.
    Json related = Json::array();
    for (const auto &place : finding.related) {
        if (auto location = locationJson(document, place.range))
            related.push_back({{"location", std::move(*location)}, {"message", place.message}});
    }
    if (!related.empty())
        diagnostic["relatedInformation"] = std::move(related);
    return diagnostic;
}

} // namespace

Json publishedDiagnostics(OpenDocument &document)
{
    Json diagnostics = Json::array();
    for (const auto &finding : document.analysis().diagnostics)
        diagnostics.push_back(diagnosticJson(document, finding));
    return {{"uri", document.uri()},
            {"version", document.text().version()},
            {"diagnostics", std::move(diagnostics)}};
}

Json codeActions(DocumentStore &store, const Json &params)
{
    const auto range = params.at("range").get<Range>();
    auto document = documentOf(store, params);
    if (!document)
        return Json::array();
    const Json context = params.value("context", Json::object());
    if (context.contains("only")) {
        // An empty kind counts as asking for quick fixes too. A list with neither kind ends here,
        // before an analysis is made.
        const Json &only = context["only"];
        if (std::none_of(only.begin(), only.end(),
                         [](const Json &kind) { return kind == "quickfix" || kind == ""; }))
            return Json::array();
    }
    const language::ScriptAnalysis &analysis = document->analysis();
    const auto from = placeOf(*document, range.start);
    const auto to = placeOf(*document, range.end);
    Json actions = Json::array();
    for (const auto &finding : analysis.diagnostics) {
        const std::pair<int, int> start {finding.range.line, finding.range.startColumn};
        const std::pair<int, int> end {finding.range.line, finding.range.endColumn};
        if (end < from || to < start || finding.fixes.empty())
            continue;
        for (const auto &fix : finding.fixes) {
            actions.push_back(
                {{"title", fix.title},
                 {"kind", "quickfix"},
                 {"diagnostics", {diagnosticJson(*document, finding)}},
                 {"isPreferred", fix.applicability == language::Applicability::Certain},
                 {"edit", workspaceEdit(*document, fix.edits)}});
        }
    }
    return actions;
}

} // namespace quorvane::lsp
