#pragma once

#include "language/completion.h"
#include "language/diagnostic.h"
#include "language/symbols.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>

namespace quorvane::lsp {

using Json = nlohmann::json;

// A place in a document as the protocol gives it: a line, and a column in the negotiated
// unit.
struct Position
{
    std::size_t line = 0;
    std::size_t character = 0;

    friend bool operator==(const Position &, const Position &) = default;
};

struct Range
{
    Position start;
    Position end;

    friend bool operator==(const Range &, const Range &) = default;
};

void to_json(Json &json, const Position &position);
void from_json(const Json &json, Position &position);
void to_json(Json &json, const Range &range);
void from_json(const Json &json, Range &range);

} // namespace quorvane::lsp

namespace quorvane::lsp::protocol {

// Parameters of the right JSON types that still cannot be taken: InvalidParams.
class ParamsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A request that is understood but refused, with the reason for the writer: RequestFailed.
class RequestRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The protocol's numbered kinds by name. A Json made from one holds its number.

enum class ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestCancelled = -32800,
    RequestFailed = -32803,
};

enum class TextDocumentSyncKind { None = 0, Full = 1, Incremental = 2 };

enum class DiagnosticSeverity { Error = 1, Warning = 2, Information = 3, Hint = 4 };

enum class MessageType { Error = 1, Warning = 2, Info = 3, Log = 4 };

enum class SymbolKind { Function = 12, Variable = 13 };

enum class DocumentHighlightKind { Text = 1, Read = 2, Write = 3 };

enum class CompletionItemKind {
    Text = 1,
    Function = 3,
    Field = 5,
    Variable = 6,
    Keyword = 14,
    Reference = 18,
    Constant = 21,
};

DiagnosticSeverity severityOf(language::Severity severity);
SymbolKind symbolKindOf(language::SymbolKind kind);
CompletionItemKind completionItemKindOf(language::CandidateKind kind);
// A definition writes the name, a reference reads it, a possible one only names it.
DocumentHighlightKind highlightKindOf(language::OccurrenceRole role);

// What the client said it takes, from initialize's capabilities.
struct ClientCapabilities
{
    bool utf8Positions = false; // else UTF-16 code units, the protocol's default
    bool markdownHover = true;
    bool hierarchicalSymbols = false;
    bool completionEditRange = false; // one edit range for the whole completion list
    bool watchesFiles = false; // it watches files for the server when asked
};

ClientCapabilities clientCapabilitiesOf(const Json &capabilities);

} // namespace quorvane::lsp::protocol
