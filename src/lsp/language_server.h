#pragma once

#include "cancelled_requests.h"
#include "document_store.h"
#include "protocol.h"

#include "language/columns.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvane::lsp {

// The language server's answers, one message at a time: it keeps the protocol's state (the
// client's capabilities, the lifecycle, cancelled requests), hands the documents to its store
// and each request to its feature, and sends answers and notifications through the callback.
// It reads nothing but the catalogue, settings files and #inc files, and writes nothing but
// through send and to the log.
class LanguageServer
{
public:
    using Send = std::function<void(const Json &)>;

    LanguageServer(std::filesystem::path programFolder, Send send, std::ostream &log);
    LanguageServer(const LanguageServer &) = delete;
    LanguageServer &operator=(const LanguageServer &) = delete;

    // A message body as it was framed: a body that is no JSON gets -32700.
    void receive(std::string_view body);
    void receive(const Json &message);
    // Bytes the framing could not read as a message.
    void framingFault(std::string_view why);
    // Where the reading thread marks cancellations as they arrive, before their requests are
    // taken up.
    const std::shared_ptr<CancelledRequests> &cancelledRequests() const { return m_cancelled; }

    // Analyses the documents that changed since their diagnostics were last sent (and those
    // that include them), and sends the new diagnostics.
    void publishPending();
    bool hasPending() const { return m_store.hasPending(); }

    bool exited() const { return m_state == State::Exited; }
    int exitCode() const { return m_shutdownAsked ? 0 : 1; }
    language::ColumnUnit positionUnit() const { return m_store.unit(); }
    // Whether the .quorvane.toml beside the documents is read (it is by default).
    void setReadSettings(bool read) { m_store.setReadSettings(read); }

private:
    enum class State { Starting, Running, Exited };

    void request(const std::string &method, const Json &id, const Json &params);
    void notification(const std::string &method, const Json &params);
    void respond(const Json &id, Json result);
    void respondError(const Json &id, protocol::ErrorCode code, std::string message);
    void notify(std::string method, Json params);
    void showWarning(const std::string &message);

    Json initialize(const Json &params);
    void setCatalogue(const Json &setting);
    void watchSettingsFiles();
    void didChange(const Json &params);

    Send m_send;
    std::ostream &m_log;
    State m_state = State::Starting;
    bool m_shutdownAsked = false;
    protocol::ClientCapabilities m_client;
    std::shared_ptr<CancelledRequests> m_cancelled = std::make_shared<CancelledRequests>();
    DocumentStore m_store;
};

} // namespace quorvane::lsp
