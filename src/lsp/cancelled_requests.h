#pragma once

#include "protocol.h"

#include <mutex>
#include <set>
#include <string>

namespace quorvane::lsp {

// The ids of requests the client cancelled that have not been answered yet. The thread that
// reads the messages marks a cancellation as it arrives, so that a request still waiting is
// answered as cancelled; the server takes each mark when the request comes to it.
class CancelledRequests
{
public:
    void cancel(const Json &id);
    // Whether the request was cancelled; the mark is gone afterwards.
    bool take(const Json &id);

private:
    std::mutex m_mutex;
    std::set<std::string> m_ids; // as JSON text
};

} // namespace quorvane::lsp
