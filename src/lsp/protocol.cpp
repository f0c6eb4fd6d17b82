/*
 * Translates between the protocol's JSON and the server's own types. The to_json and from_json
 * pairs carry positions and ranges, with Range built on Position's pair. The kind functions map
 * the language engine's enumerations to the protocol's numbered ones, and clientCapabilitiesOf
 * reduces the client's capabilities to a few flags.
 */
#include "protocol.h"

#include <algorithm>

namespace quorvane::lsp {

void to_json(Json &json, const Position &position)
{
    json = Json {{"line", position.line}, {"character", position.character}};
}

// nlohmann::json finds these conversions by argument-dependent lookup when get<Position>() is
// called, so they have to stay in the namespace of the type. A missing key makes at() throw.
void from_json(const Json &json, Position &position)
{
    position.line = json.at("line").get<std::size_t>();
    position.character = json.at("character").get<std::size_t>();
}

void to_json(Json &json, const Range &range)
{
    json = Json {{"start", range.start}, {"end", range.end}};
}

void from_json(const Json &json, Range &range)
{
    range.start = json.at("start").get<Position>();
    range.end = json.at("end").get<Position>();
}

} // namespace quorvane::lsp

namespace quorvane::lsp::protocol {

DiagnosticSeverity severityOf(language::Severity severity)
{
    switch (severity) {
    case language::Severity::Error:
        return DiagnosticSeverity::Error;
    case language::Severity::Warning:
        return DiagnosticSeverity::Warning;
    case language::Severity::Info:
        // Leaves the switch for the return below, which also serves a value that matches no case.
        // Without a default label, compilers can warn when a new enumerator is not handled.
        break;
    }
    return DiagnosticSeverity::Information;
}

SymbolKind symbolKindOf(language::SymbolKind kind)
{
    // Whatever is not a label is reported as a variable, including a kind added later.
    return kind == language::SymbolKind::Label ? SymbolKind::Function : SymbolKind::Variable;
}

CompletionItemKind completionItemKindOf(language::CandidateKind kind)
{
    switch (kind) {
    case language::CandidateKind::Command:
        return CompletionItemKind::Function;
    case language::CandidateKind::Label:
        return CompletionItemKind::Reference;
    case language::CandidateKind::Variable:
        return CompletionItemKind::Variable;
    case language::CandidateKind::Register:
        return CompletionItemKind::Field;
    // Flags and reserved names share one kind, so the client cannot tell them apart by it.
    case language::CandidateKind::Flag:
    case language::CandidateKind::Reserved:
        return CompletionItemKind::Constant;
    case language::CandidateKind::Keyword:
        return CompletionItemKind::Keyword;
    }
    return CompletionItemKind::Text;
}

DocumentHighlightKind highlightKindOf(language::OccurrenceRole role)
{
    switch (role) {
    case language::OccurrenceRole::Definition:
        return DocumentHighlightKind::Write;
    case language::OccurrenceRole::Reference:
        return DocumentHighlightKind::Read;
    case language::OccurrenceRole::PossibleDefinition:
    case language::OccurrenceRole::PossibleReference:
        // Neither a certain write nor a certain read, so both get the neutral Text kind.
        break;
    }
    return DocumentHighlightKind::Text;
}

ClientCapabilities clientCapabilitiesOf(const Json &capabilities)
{
    // A part of another shape than the protocol's is taken as left out.
    const auto object = [](const Json &json, const char *key) {
        // find() is called on an object alone. The empty object returned for a missing part lets
        // calls be nested and followed by value(), which throws on anything that is not an object.
        const auto found = json.is_object() ? json.find(key) : json.end();
        return found != json.end() && found->is_object() ? *found : Json::object();
    };
    const Json document = object(capabilities, "textDocument");
    ClientCapabilities client;
    const Json encodings =
        object(capabilities, "general").value("positionEncodings", Json::array());
    // The order of the client's list plays no part: "utf-8" anywhere in it is enough, and a
    // missing list leaves UTF-16.
    client.utf8Positions =
        std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end();
    const Json formats = object(document, "hover").value("contentFormat", Json::array());
    // A client that names no formats is given markdown; one that lists only "plaintext" is not.
    client.markdownHover =
        formats.empty() || std::find(formats.begin(), formats.end(), "markdown") != formats.end();
    const Json defaults = object(object(document, "completion"), "completionList")
                              .value("itemDefaults", Json::array());
    // With completion, completionList or itemDefaults left out, the list is empty and the flag
    // stays false.
    client.completionEditRange =
        std::find(defaults.begin(), defaults.end(), "editRange") != defaults.end();
    client.hierarchicalSymbols =
        object(document, "documentSymbol").value("hierarchicalDocumentSymbolSupport", false);
    client.watchesFiles = object(object(capabilities, "workspace"), "didChangeWatchedFiles")
                              .value("dynamicRegistration", false);
    return client;
}

} // namespace quorvane::lsp::protocol
