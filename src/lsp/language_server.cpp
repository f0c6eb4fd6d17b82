/*
 * Takes one JSON-RPC message at a time and acts on it. receive checks the message's shape, then
 * passes it to request if it has an id and to notification if it has none. request guards the
 * lifecycle, finds the handler in a table and turns exceptions into error responses; notification
 * updates the documents and settings in m_store and logs failures. Edits send no diagnostics at
 * once: those wait until publishPending is called. initialize has to come first, since it sets the
 * capabilities, position unit and state that the rest relies on.
 */
#include "language_server.h"

#include "completion_feature.h"
#include "diagnostics_feature.h"
#include "hover_feature.h"
#include "navigation_feature.h"
#include "outline_feature.h"
#include "semantic_tokens.h"

#include "script/script_settings.h"
#include "translation/translation.h"

#include <map>
#include <string>
#include <vector>

namespace quorvane::lsp {

using protocol::ErrorCode;

namespace {

std::filesystem::path pathOfUtf8(std::string_view text)
{
    // Going through char8_t makes the path read the bytes as UTF-8; from plain char, Windows would
    // take them in the system's code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

// m_send is declared before m_store, so it is already set when the store first calls back with a
// warning. The callback holds this, which stays valid because the class cannot be copied.
LanguageServer::LanguageServer(std::filesystem::path programFolder, Send send, std::ostream &log)
    : m_send(std::move(send))
    , m_log(log)
    , m_store(std::move(programFolder), log,
              [this](const std::string &message) { showWarning(message); })
{ }

void LanguageServer::receive(std::string_view body)
{
    // With exceptions turned off, the parser returns a discarded value for bad input. No id can be
    // read from such a body, so the error carries a null one, as JSON-RPC asks.
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        respondError(nullptr, ErrorCode::ParseError, translated("消息不是 JSON"));
        return;
    }
    receive(message);
}

void LanguageServer::framingFault(std::string_view why)
{
    m_log << "quorvane: " << why << '\n';
    respondError(nullptr, ErrorCode::ParseError, std::string(why));
}

void LanguageServer::receive(const Json &message)
{
    if (!message.is_object()) {
        respondError(nullptr, ErrorCode::InvalidRequest, translated("消息应当是 JSON 对象"));
        return;
    }
    const auto method = message.find("method");
    const auto id = message.find("id");
    // An id that is present but neither an integer nor a string leaves hasId false. With a method
    // and id 1.5, the check below then refuses the message instead of taking it for a
    // notification, and answers with a null id.
    const bool hasId = id != message.end() && (id->is_number_integer() || id->is_string());
    if (method == message.end()) {
        // An answer to a request of ours: the server sends none that needs one.
        if (message.contains("result") || message.contains("error"))
            return;
        respondError(hasId ? *id : Json(), ErrorCode::InvalidRequest,
                     translated("消息没有 method"));
        return;
    }
    if (!method->is_string() || (id != message.end() && !hasId)) {
        respondError(hasId ? *id : Json(), ErrorCode::InvalidRequest,
                     translated("method 应当是字符串，id 应当是数或字符串"));
        return;
    }
    const Json params = message.value("params", Json());
    // A notification gets no response, so this path leads to no respond call, even on failure.
    if (!hasId) {
        notification(method->get<std::string>(), params);
        return;
    }
    // Asked before dispatch, so a request cancelled while it waited gets its one answer here and
    // its handler does not run.
    if (m_cancelled->take(*id)) {
        respondError(*id, ErrorCode::RequestCancelled, translated("请求已取消"));
        return;
    }
    request(method->get<std::string>(), *id, params);
}

void LanguageServer::request(const std::string &method, const Json &id, const Json &params)
{
    // The checks run in this order: before initialize, other requests are refused, shutdown among
    // them; a second initialize is refused; after shutdown, whatever is left is refused too.
    if (m_state == State::Starting && method != "initialize") {
        respondError(id, ErrorCode::ServerNotInitialized, translated("请先发送 initialize"));
        return;
    }
    if (m_state != State::Starting && method == "initialize") {
        respondError(id, ErrorCode::InvalidRequest, translated("initialize 已经发送过了"));
        return;
    }
    if (m_shutdownAsked) {
        respondError(id, ErrorCode::InvalidRequest, translated("服务器已关闭"));
        return;
    }
    using Handler = Json (*)(LanguageServer &, const Json &);
    // Built once, on the first request that gets past the checks. The lambdas capture nothing, so
    // they convert to plain function pointers, and the server reaches them as an argument.
    static const std::map<std::string, Handler, std::less<>> handlers = {
        {"initialize", [](LanguageServer &server, const Json &p) { return server.initialize(p); }},
        {"shutdown",
         [](LanguageServer &server, const Json &) {
             // Diagnostics still owed go out before the answer. The flag set next makes later
             // requests fail and turns exitCode from 1 to 0; the null result is what the protocol
             // expects.
             server.publishPending();
             server.m_shutdownAsked = true;
             return Json();
         }},
        {"textDocument/hover",
         [](LanguageServer &server, const Json &p) {
             return hover(server.m_store, p, server.m_client.markdownHover);
         }},
        {"textDocument/completion",
         [](LanguageServer &server, const Json &p) {
             return completion(server.m_store, p, server.m_client.completionEditRange);
         }},
        {"textDocument/signatureHelp",
         [](LanguageServer &server, const Json &p) { return signatureHelp(server.m_store, p); }},
        {"textDocument/definition",
         [](LanguageServer &server, const Json &p) { return definition(server.m_store, p); }},
        {"textDocument/references",
         [](LanguageServer &server, const Json &p) { return references(server.m_store, p); }},
        {"textDocument/documentHighlight",
         [](LanguageServer &server, const Json &p) {
             return documentHighlights(server.m_store, p);
         }},
        {"textDocument/prepareRename",
         [](LanguageServer &server, const Json &p) { return prepareRename(server.m_store, p); }},
        {"textDocument/rename",
         [](LanguageServer &server, const Json &p) {
             // A warning raised while the edit is being built goes out as a message of its own,
             // ahead of the answer.
             return rename(server.m_store, p,
                           [&server](const std::string &warning) { server.showWarning(warning); });
         }},
        {"textDocument/codeAction",
         [](LanguageServer &server, const Json &p) { return codeActions(server.m_store, p); }},
        {"textDocument/documentLink",
         [](LanguageServer &server, const Json &p) { return documentLinks(server.m_store, p); }},
        {"textDocument/foldingRange",
         [](LanguageServer &server, const Json &p) { return foldingRanges(server.m_store, p); }},
        {"textDocument/documentSymbol",
         [](LanguageServer &server, const Json &p) {
             return documentSymbols(server.m_store, p, server.m_client.hierarchicalSymbols);
         }},
        {"textDocument/semanticTokens/full",
         [](LanguageServer &server, const Json &p) {
             return semanticTokens(server.m_store, p, false);
         }},
        {"textDocument/semanticTokens/range",
         [](LanguageServer &server, const Json &p) {
             return semanticTokens(server.m_store, p, true);
         }},
    };
    const auto handler = handlers.find(method);
    if (handler == handlers.end()) {
        respondError(id, ErrorCode::MethodNotFound, translated("没有这个方法：{0}", {method}));
        return;
    }
    // The handler finishes before respond is called, so one that throws gets an error and no
    // result. The std::exception clause has to stand last, because Json::exception derives from
    // it: a missing field read with at() would otherwise be reported as an internal error instead
    // of InvalidParams.
    try {
        respond(id, handler->second(*this, params));
    } catch (const Json::exception &error) {
        respondError(id, ErrorCode::InvalidParams, translated("参数不对：{0}", {error.what()}));
    } catch (const protocol::ParamsError &error) {
        respondError(id, ErrorCode::InvalidParams, error.what());
    } catch (const protocol::RequestRefused &error) {
        respondError(id, ErrorCode::RequestFailed, error.what());
    } catch (const std::exception &error) {
        respondError(id, ErrorCode::InternalError, error.what());
    }
}

void LanguageServer::notification(const std::string &method, const Json &params)
{
    // Taken in whatever state the server is in, even before initialize. The caller learns of it
    // through exited(), and exitCode then tells whether shutdown came first.
    if (method == "exit") {
        m_state = State::Exited;
        return;
    }
    // The protocol has notifications before initialize dropped, exit excepted.
    if (m_state == State::Starting)
        return;
    try {
        if (method == "textDocument/didOpen") {
            // A missing version counts as 0, while a missing uri or text throws and ends up in the
            // log, with nothing opened.
            const Json &item = params.at("textDocument");
            m_store.open(item.at("uri").get<std::string>(), item.at("text").get<std::string>(),
                         item.value("version", 0LL));
        } else if (method == "textDocument/didChange") {
            didChange(params);
        } else if (method == "textDocument/didClose") {
            // The client keeps showing the last diagnostics it was sent, so an empty list is
            // needed to clear them.
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            if (m_store.close(uri))
                notify("textDocument/publishDiagnostics",
                       {{"uri", uri}, {"diagnostics", Json::array()}});
        } else if (method == "textDocument/didSave") {
            // The file's first bytes may have changed.
            m_store.saved(params.at("textDocument").at("uri").get_ref<const std::string &>());
        } else if (method == "initialized") {
            watchSettingsFiles();
        } else if (method == "workspace/didChangeWatchedFiles") {
            // Only settings files are watched; what they say may change every document.
            m_store.markAllStale();
        } else if (method == "workspace/didChangeConfiguration") {
            // Clients may push null here, or settings meant for other servers, so each level is
            // checked to be an object before it is looked into.
            const Json &settings = params.at("settings");
            if (settings.is_object() && settings.contains("quorvane")
                && settings["quorvane"].is_object() && settings["quorvane"].contains("catalogue"))
                setCatalogue(settings["quorvane"]["catalogue"]);
        } else if (method == "$/cancelRequest") {
            // serveLanguage takes cancellations out before they reach its queue; this branch
            // serves a caller that hands messages straight to receive.
            m_cancelled->cancel(params.at("id"));
        }
        // Other notifications are not for this server; it sends no trace, so $/setTrace has
        // nothing to change.
    } catch (const std::exception &error) {
        // There is no response to carry the error, so it is logged and the server goes on with the
        // next message.
        m_log << "quorvane: " << method << ": " << error.what() << '\n';
    }
}

void LanguageServer::didChange(const Json &params)
{
    const Json &item = params.at("textDocument");
    // Every change is read before any is made, so a malformed one leaves the text as it was.
    std::vector<DocumentStore::Change> changes;
    for (const auto &change : params.at("contentChanges")) {
        // The text is borrowed by pointer, not copied, which holds because params outlives the
        // call to change below. A change without a range keeps nullopt and stands for the whole
        // text.
        DocumentStore::Change taken {std::nullopt,
                                     &change.at("text").get_ref<const std::string &>()};
        if (change.contains("range"))
            taken.range = change["range"].get<Range>();
        changes.push_back(taken);
    }
    // A version that is missing, null or not an integer is passed on as nullopt, not as 0.
    std::optional<long long> version;
    if (item.contains("version") && item["version"].is_number_integer())
        version = item["version"].get<long long>();
    m_store.change(item.at("uri").get_ref<const std::string &>(), changes, version);
}

void LanguageServer::respond(const Json &id, Json result)
{
    // The id goes back as it came, so a string "7" is not answered as the number 7. result is
    // present even when null, since JSON-RPC requires it on success.
    m_send(Json {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::respondError(const Json &id, protocol::ErrorCode code, std::string message)
{
    m_send(Json {{"jsonrpc", "2.0"},
                 {"id", id},
                 {"error", {{"code", code}, {"message", std::move(message)}}}});
}

void LanguageServer::notify(std::string method, Json params)
{
    m_send(Json {{"jsonrpc", "2.0"}, {"method", std::move(method)}, {"params", std::move(params)}});
}

void LanguageServer::showWarning(const std::string &message)
{
    // The protocol allows this message even while initialize is unanswered, so a warning raised
    // when the catalogue is set can go out.
    notify("window/showMessage", {{"type", protocol::MessageType::Warning}, {"message", message}});
}

Json LanguageServer::initialize(const Json &params)
{
    // Throwing here leaves the state at Starting, so the client gets InvalidParams and may send
    // initialize again.
    if (!params.is_object())
        throw protocol::ParamsError(translated("initialize 的参数应当是对象"));
    m_client = protocol::clientCapabilitiesOf(params.value("capabilities", Json::object()));
    // The client's display language, before anything is said in one.
    if (params.contains("locale") && params["locale"].is_string())
        takeClientLanguage(params["locale"].get<std::string>());
    // The default covers only a missing key; an explicit null comes through as null, hence the
    // is_object checks that follow.
    const Json options = params.value("initializationOptions", Json::object());
    if (options.is_object() && options.contains("catalogue"))
        setCatalogue(options["catalogue"]);
    // A client that keeps a lone CR inside its line, as the engine does, counts its lines.
    const bool engineLines = options.is_object() && options.contains("engineLines")
        && options["engineLines"].is_boolean() && options["engineLines"].get<bool>();
    // Columns count UTF-8 bytes if the client can do so, else UTF-16 units, the protocol's
    // default: after "é" the column is 2 in the first and 1 in the second. The same flag picks the
    // positionEncoding announced below, and the two have to agree.
    const language::ColumnUnit unit =
        m_client.utf8Positions ? language::ColumnUnit::Utf8 : language::ColumnUnit::Utf16;
    m_store.setClient(unit,
                      engineLines ? language::LineBreaks::Engine : language::LineBreaks::Editor);
    m_state = State::Running;

    // A client asks only for what is announced here, so a handler added to the table in request
    // needs its entry in this list as well.
    return {
        {"capabilities",
         {
             {"positionEncoding", m_client.utf8Positions ? "utf-8" : "utf-16"},
             {"textDocumentSync",
              {{"openClose", true},
               {"change", protocol::TextDocumentSyncKind::Incremental},
               {"save", {{"includeText", false}}}}},
             {"hoverProvider", true},
             {"completionProvider", {{"resolveProvider", false}}},
             {"signatureHelpProvider",
              {{"triggerCharacters", {" ", ","}}, {"retriggerCharacters", {","}}}},
             {"definitionProvider", true},
             {"referencesProvider", true},
             {"documentHighlightProvider", true},
             {"renameProvider", {{"prepareProvider", true}}},
             {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
             {"documentLinkProvider", {{"resolveProvider", false}}},
             {"foldingRangeProvider", true},
             {"documentSymbolProvider", true},
             {"semanticTokensProvider",
              {{"legend", semanticTokensLegend()}, {"full", true}, {"range", true}}},
         }},
        {"serverInfo", {{"name", "quorvane"}, {"version", QUORVANE_VERSION}}},
    };
}

void LanguageServer::setCatalogue(const Json &setting)
{
    // A setting that is not a string, or is an empty one, leaves the path empty. It is still
    // handed to the store, not skipped.
    std::filesystem::path file;
    if (setting.is_string() && !setting.get<std::string>().empty())
        file = pathOfUtf8(setting.get<std::string>());
    m_store.setCataloguePath(std::move(file));
}

void LanguageServer::watchSettingsFiles()
{
    // Runs on initialized, because the protocol lets the server send no such request before
    // initialize is answered. A client that cannot watch files, or a server told not to read
    // settings, registers nothing.
    if (!m_client.watchesFiles || !m_store.readsSettings())
        return;
    const Json watcher = {{"globPattern", "**/" + std::string(scriptSettingsName)}};
    // This is a request, but its answer is not waited for: receive drops messages that hold a
    // result or an error and no method. A refusal by the client therefore goes unnoticed, and
    // settings files are just not watched. The fixed ids suffice for a single registration.
    m_send(Json {{"jsonrpc", "2.0"},
                 {"id", "quorvane-watch-settings"},
                 {"method", "client/registerCapability"},
                 {"params",
                  {{"registrations",
                    {{{"id", "quorvane-settings"},
                      {"method", "workspace/didChangeWatchedFiles"},
                      {"registerOptions", {{"watchers", {watcher}}}}}}}}}});
}

void LanguageServer::publishPending()
{
    // The store decides which documents are due and calls back for them; the callback only builds
    // the message and sends it. Both shutdown and the serving loop come through here.
    m_store.publishPending([this](OpenDocument &document) {
        notify("textDocument/publishDiagnostics", publishedDiagnostics(document));
    });
}

} // namespace quorvane::lsp
