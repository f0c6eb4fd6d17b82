#pragma once

#include "document_store.h"
#include "protocol.h"

namespace quorvane::lsp {

// A document's shape: its tokens for colours, its #inc links, its folds, and its labels and
// variables.
Json semanticTokens(DocumentStore &store, const Json &params, bool ranged);
Json documentLinks(DocumentStore &store, const Json &params);
Json foldingRanges(DocumentStore &store, const Json &params);
// hierarchical: each with its line and its name's range, else with its location.
Json documentSymbols(DocumentStore &store, const Json &params, bool hierarchical);

} // namespace quorvane::lsp
