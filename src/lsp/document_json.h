#pragma once

#include "document_store.h"
#include "protocol.h"

#include "language/source_range.h"

#include <optional>
#include <utility>
#include <vector>

namespace quorvane::lsp {

// The protocol's places for the store's documents: where the client's lines and units meet
// the analysis's engine lines and code points. The features convert here, at their edges.

// The open document a request names; nullopt for one that is not open.
std::optional<OpenDocument> documentOf(DocumentStore &store, const Json &params);

// A position coming in, as the analysis counts: an engine line and a code-point column.
std::pair<int, int> placeOf(const OpenDocument &document, Position position);
// A range of the analysis (an engine line, code-point columns) in a text, as the protocol's.
Json rangeJson(const OpenDocument &document, const TextDocument &text, int line, int startColumn,
               int endColumn);
// The same in the document itself.
Json rangeJson(const OpenDocument &document, const language::LineRange &range);
// Where a range of the script or of one of its #inc files stands; nullopt for an #inc file
// whose text the analysis did not have.
std::optional<Json> locationJson(const OpenDocument &document, const language::SourceRange &range);
// Edits of the script and its #inc files, by URI; those in an #inc file whose text the
// analysis did not have are left out.
Json workspaceEdit(const OpenDocument &document, const std::vector<language::TextEdit> &edits);

} // namespace quorvane::lsp
