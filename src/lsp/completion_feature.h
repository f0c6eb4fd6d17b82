#pragma once

#include "document_store.h"
#include "protocol.h"

namespace quorvane::lsp {

// The words that may stand at a position, cut to the prefix typed. editRangeDefault: the
// client takes one edit range for the whole list.
Json completion(DocumentStore &store, const Json &params, bool editRangeDefault);
// The syntax line of the command whose operands are being typed, the operand at the caret
// marked.
Json signatureHelp(DocumentStore &store, const Json &params);

} // namespace quorvane::lsp
