#pragma once

#include "document_store.h"
#include "protocol.h"

#include <functional>
#include <string>

namespace quorvane::lsp {

// The label or variable at a position: where it is defined, where it stands, and renaming it.
Json definition(DocumentStore &store, const Json &params);
Json references(DocumentStore &store, const Json &params);
Json documentHighlights(DocumentStore &store, const Json &params);
Json prepareRename(DocumentStore &store, const Json &params);
// Throws RequestRefused with the reason for a rename that cannot be made; a name worth a
// second look is renamed with a warning.
Json rename(DocumentStore &store, const Json &params,
            const std::function<void(const std::string &)> &warn);

} // namespace quorvane::lsp
