#pragma once

#include "document_store.h"
#include "protocol.h"

namespace quorvane::lsp {

// What the place shows, from language::hoverAt: the findings there, the definition's line of
// the label or variable there, and the command's catalogue entry, as Markdown or plain text.
Json hover(DocumentStore &store, const Json &params, bool markdown);

} // namespace quorvane::lsp
