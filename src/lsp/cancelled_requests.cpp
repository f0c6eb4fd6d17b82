#include "cancelled_requests.h"

namespace quorvane::lsp {

void CancelledRequests::cancel(const Json &id)
{
    const std::lock_guard lock(m_mutex);
    // Ids of requests answered before their cancellation came are never asked for.
    if (m_ids.size() > 256)
        m_ids.clear();
    m_ids.insert(id.dump());
}

bool CancelledRequests::take(const Json &id)
{
    const std::lock_guard lock(m_mutex);
    return m_ids.erase(id.dump()) > 0;
}

} // namespace quorvane::lsp
