#pragma once

#include "language/completion.h"
#include "language/diagnostic.h"
#include "language/symbols.h"

namespace quorvane::lsp::protocol {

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

} // namespace quorvane::lsp::protocol
