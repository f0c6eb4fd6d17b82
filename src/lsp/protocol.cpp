#include "protocol.h"

namespace quorvane::lsp::protocol {

DiagnosticSeverity severityOf(language::Severity severity)
{
    switch (severity) {
    case language::Severity::Error:
        return DiagnosticSeverity::Error;
    case language::Severity::Warning:
        return DiagnosticSeverity::Warning;
    case language::Severity::Info:
        break;
    }
    return DiagnosticSeverity::Information;
}

SymbolKind symbolKindOf(language::SymbolKind kind)
{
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
    case language::CandidateKind::Flag:
    case language::CandidateKind::Reserved:
        return CompletionItemKind::Constant;
    case language::CandidateKind::Keyword:
        return CompletionItemKind::Keyword;
    }
    return CompletionItemKind::Text;
}

} // namespace quorvane::lsp::protocol
