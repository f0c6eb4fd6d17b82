#pragma once

#include "document_store.h"
#include "protocol.h"

#include "language/diagnostic.h"

namespace quorvane::lsp {

// The document's findings as publishDiagnostics sends them.
Json publishedDiagnostics(OpenDocument &document);
// The fixes of the findings in the request's range, as quick fixes.
Json codeActions(DocumentStore &store, const Json &params);

} // namespace quorvane::lsp
