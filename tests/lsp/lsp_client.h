/*
 * Calls a language server directly with JSON-RPC messages and finds its replies in a vector that
 * the server's send callback fills. Answers, notifications and published diagnostics share that
 * one history, which nothing here clears, so each lookup searches it from the start. A test
 * normally constructs the client on a program folder, calls initialize, opens or changes
 * documents, and then asks for results or diagnostics.
 */
#pragma once

#include "lsp/language_server.h"

#include "../core/temp_folder.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quorvane::lsp::test {

using quorvane::test::TempFolder;

// A catalogue of the commands the tests use, in code page 936 as the program ships it.
inline void writeCatalogue(const std::filesystem::path &file, std::string_view extraCommand = {})
{
    // cmdtotal is the highest index, not the count: 3 for the entries 0 to 3, and 4 once the extra
    // command takes key 4.
    std::string text = "[total]\r\ncmdtotal=" + std::string(extraCommand.empty() ? "3" : "4")
        + "\r\n[commands]\r\n0=MOV\r\n1=JMP\r\n2=MSG\r\n3=CMP\r\n";
    if (!extraCommand.empty())
        text += "4=" + std::string(extraCommand) + "\r\n";
    text += "[args]\r\n0=MOV dest, src [, maxsize]\r\n1=JMP label\r\n2=MSG message\r\n"
            "3=CMP a, b [, size]\r\n";
    if (!extraCommand.empty())
        text += "4=" + std::string(extraCommand) + " x\r\n";
    // The extra command gets no line here, so it has a syntax but no description.
    text += "[info]\r\n0=把 src 复制到 dest\r\n1=跳到标签\r\n2=显示消息\r\n3=比较 a 与 b\r\n";
    quorvane::test::writeBytes(file, encodeCodePage(text)->bytes());
}

// The server in the test's process, with what it sends kept in order.
class LspClient
{
public:
    // The callback keeps this, so the client has to stay at the address where it was built.
    explicit LspClient(const std::filesystem::path &programFolder)
        : m_server(
            programFolder, [this](const Json &message) { m_sent.push_back(message); }, m_log)
    { }

    LanguageServer &server() { return m_server; }
    std::string log() const { return m_log.str(); }
    std::vector<Json> &sent() { return m_sent; }

    // The whole answer to the request: the message with its result or error.
    Json request(const std::string &method, Json params = Json::object())
    {
        const int id = ++m_lastId;
        m_server.receive(
            Json {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        // The lookup follows at once, so an answer must have been sent by the time receive
        // returns; otherwise the caller gets null.
        return answer(id);
    }
    Json answer(const Json &id) const
    {
        for (const auto &message : m_sent) {
            // A message with a method is a request from the server itself, whose id may equal one
            // of ours.
            if (message.contains("id") && message["id"] == id && !message.contains("method"))
                return message;
        }
        return nullptr;
    }
    Json result(const std::string &method, Json params = Json::object())
    {
        const Json message = request(method, std::move(params));
        // An error answer marks the test as failed but does not end it; the caller then gets a
        // null value.
        EXPECT_TRUE(message.contains("result")) << method << ": " << message.dump();
        return message.value("result", Json());
    }
    void notify(const std::string &method, Json params = Json::object())
    {
        m_server.receive(Json {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    Json initialize(Json capabilities = Json::object(), Json options = nullptr)
    {
        Json params = {{"processId", nullptr}, {"capabilities", capabilities}};
        if (!options.is_null())
            params["initializationOptions"] = options;
        Json answer = result("initialize", params);
        // The protocol wants this notification only after the initialize answer.
        notify("initialized");
        return answer;
    }

    void open(const std::string &uri, const std::string &text, int version = 1)
    {
        notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", uri}, {"languageId", "ollyscript"}, {"version", version}, {"text", text}}}});
    }
    void change(const std::string &uri, int version, Json changes)
    {
        notify(
            "textDocument/didChange",
            {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", changes}});
    }

    // The diagnostics last published for the URI, after the pending analyses ran.
    Json diagnostics(const std::string &uri)
    {
        m_server.publishPending();
        Json last;
        for (const auto &message : m_sent) {
            if (message.value("method", "") == "textDocument/publishDiagnostics"
                && message["params"]["uri"] == uri)
                last = message["params"];
        }
        // A later publication replaces an earlier one; null means none was sent for this URI.
        return last;
    }

    static Json at(int line, int character) { return {{"line", line}, {"character", character}}; }
    static Json textDocument(const std::string &uri) { return {{"uri", uri}}; }
    static Json place(const std::string &uri, int line, int character)
    {
        return {{"textDocument", textDocument(uri)}, {"position", at(line, character)}};
    }

private:
    // Declared before the server, which uses both the log and the list, so they are built first
    // and destroyed last.
    std::ostringstream m_log;
    std::vector<Json> m_sent;
    LanguageServer m_server;
    int m_lastId = 0;
};

} // namespace quorvane::lsp::test
