// The language server's answers on 10,000-line scripts, in process (server time: the request
// taken, answered and its answer serialised and framed, as the program writes it), and the
// real program over pipes: initialize after the process starts, diagnostics after a change,
// and the resident size of 20 open documents.
#include "../tests/lsp/server_process.h"
#include "lsp/language_server.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quorvane::bench {
namespace {

using lsp::Json;

const std::filesystem::path programFolder = QUORVANE_PROGRAM_DIR;

// Real scripts' shape: labels, jumps and calls, declarations, comments with Chinese text,
// strings and byte strings, and one mistake in a hundred lines.
std::string longScript(int lines)
{
    static const char *const pattern[] = {
        "label%:",
        "  var x%",
        "  mov x%, [esp+4]        // \xE5\x8F\x96\xE5\x80\xBC",
        "  cmp x%, 0FF",
        "  je label%",
        "  find eip, #6A??68#",
        "  log \"x = \" + x%",
        "  ; \xE6\xB3\xA8\xE9\x87\x8A",
        "  call shared",
        "  add x%, 1",
    };
    std::string script;
    for (int i = 0; i < lines - 3; ++i) {
        std::string line = i % 100 == 99 ? "  mvo eax, 1" : pattern[i % 10];
        const auto at = line.find('%');
        if (at != std::string::npos)
            line.replace(at, 1, std::to_string(i / 10));
        script += line + "\r\n";
    }
    script += "shared:\r\n  ret\r\n";
    return script;
}

std::string framed(const Json &message)
{
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The server in this process with one 10,000-line document open and analysed.
class OpenServer
{
public:
    OpenServer()
        : m_server(
            programFolder, [this](const Json &message) { m_written += framed(message).size(); },
            m_log)
    {
        request("initialize", {{"capabilities", Json::object()}});
        m_server.receive(Json {{"jsonrpc", "2.0"},
                               {"method", "textDocument/didOpen"},
                               {"params",
                                {{"textDocument",
                                  {{"uri", uri},
                                   {"languageId", "ollyscript"},
                                   {"version", 1},
                                   {"text", longScript(10000)}}}}}});
        m_server.publishPending();
    }

    void request(const std::string &method, Json params)
    {
        m_server.receive(
            Json {{"jsonrpc", "2.0"}, {"id", ++m_id}, {"method", method}, {"params", params}});
    }
    void notify(const std::string &method, Json params)
    {
        m_server.receive(Json {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    lsp::LanguageServer &server() { return m_server; }
    std::size_t written() const { return m_written; }

    static constexpr const char *uri = "file:///tmp/quorvane-bench/long.osc";

private:
    std::ostringstream m_log;
    std::size_t m_written = 0;
    lsp::LanguageServer m_server;
    int m_id = 0;
};

Json at(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

Json place(int line, int character)
{
    return {{"textDocument", {{"uri", OpenServer::uri}}}, {"position", at(line, character)}};
}

// One character typed into a line and taken out again: each change is analysed and its
// diagnostics are published.
void diagnosticsAfterChange(benchmark::State &state)
{
    OpenServer open;
    int version = 1;
    for (auto _ : state) {
        const bool insert = version % 2 == 1;
        open.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", OpenServer::uri}, {"version", ++version}}},
                     {"contentChanges",
                      {{{"range", {{"start", at(5000, 5)}, {"end", at(5000, insert ? 5 : 6)}}},
                        {"text", insert ? "z" : ""}}}}});
        open.server().publishPending();
    }
    state.counters["bytes"] =
        static_cast<double>(open.written()) / static_cast<double>(state.iterations());
}
BENCHMARK(diagnosticsAfterChange)->Unit(benchmark::kMillisecond);

void hoverOverCommand(benchmark::State &state)
{
    OpenServer open;
    // The document's tokens are made by the first request after a change and kept.
    open.request("textDocument/hover", place(0, 3));
    int line = 2;
    for (auto _ : state) {
        open.request("textDocument/hover", place(line, 3));
        line = (line + 10) % 9990;
    }
}
BENCHMARK(hoverOverCommand)->Unit(benchmark::kMicrosecond);

// At the start of a line ("m": commands) and after a jump ("je la": 1,000 labels).
void completion(benchmark::State &state)
{
    OpenServer open;
    const Json change = {{"range", {{"start", at(5000, 0)}, {"end", at(5000, 0)}}},
                         {"text", "m\r\n  je la\r\n"}};
    open.notify("textDocument/didChange",
                {{"textDocument", {{"uri", OpenServer::uri}, {"version", 2}}},
                 {"contentChanges", Json::array({change})}});
    open.server().publishPending();
    const bool command = state.range(0) == 0;
    for (auto _ : state)
        open.request("textDocument/completion", command ? place(5000, 1) : place(5001, 7));
    state.SetLabel(command ? "command" : "label");
}
BENCHMARK(completion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void signatureHelp(benchmark::State &state)
{
    OpenServer open;
    for (auto _ : state)
        open.request("textDocument/signatureHelp", place(2, 10));
}
BENCHMARK(signatureHelp)->Unit(benchmark::kMicrosecond);

void semanticTokensFull(benchmark::State &state)
{
    OpenServer open;
    for (auto _ : state)
        open.request("textDocument/semanticTokens/full",
                     {{"textDocument", {{"uri", OpenServer::uri}}}});
    state.counters["bytes"] =
        static_cast<double>(open.written()) / static_cast<double>(state.iterations());
}
BENCHMARK(semanticTokensFull)->Unit(benchmark::kMillisecond);

// "shared" is called from every tenth line: about 1,000 edits.
void renameAcrossTheScript(benchmark::State &state)
{
    OpenServer open;
    Json params = place(9997, 2);
    params["newName"] = "common";
    for (auto _ : state)
        open.request("textDocument/rename", params);
}
BENCHMARK(renameAcrossTheScript)->Unit(benchmark::kMillisecond);

const std::filesystem::path program = programFolder / "quorvane";

// From before the process is started to its answer to initialize read back.
void initializeAfterStart(benchmark::State &state)
{
    for (auto _ : state) {
        lsp::test::ServerProcess server(program);
        server.request(1, "initialize", {{"processId", nullptr}, {"capabilities", Json::object()}});
        if (!server.answer(1)) {
            state.SkipWithError("no answer to initialize");
            break;
        }
        state.PauseTiming();
        server.request(2, "shutdown");
        server.answer(2);
        server.notify("exit");
        server.wait();
        state.ResumeTiming();
    }
}
BENCHMARK(initializeAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

std::optional<Json> nextDiagnostics(lsp::test::ServerProcess &server)
{
    while (auto message = server.next()) {
        if (message->value("method", "") == "textDocument/publishDiagnostics")
            return message;
    }
    return std::nullopt;
}

// A change sent to the real program until its diagnostics are read back.
void diagnosticsOverPipes(benchmark::State &state)
{
    lsp::test::ServerProcess server(program);
    server.request(1, "initialize", {{"capabilities", Json::object()}});
    server.answer(1);
    server.notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", OpenServer::uri},
                     {"languageId", "ollyscript"},
                     {"version", 1},
                     {"text", longScript(10000)}}}});
    nextDiagnostics(server);
    int version = 1;
    for (auto _ : state) {
        const bool insert = version % 2 == 1;
        server.notify("textDocument/didChange",
                      {{"textDocument", {{"uri", OpenServer::uri}, {"version", ++version}}},
                       {"contentChanges",
                        {{{"range", {{"start", at(5000, 5)}, {"end", at(5000, insert ? 5 : 6)}}},
                          {"text", insert ? "z" : ""}}}}});
        if (!nextDiagnostics(server)) {
            state.SkipWithError("no diagnostics");
            break;
        }
    }
}
BENCHMARK(diagnosticsOverPipes)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stoul(line.substr(6));
    }
    return 0;
}

// The resident size of the real program with 20 different 10,000-line documents open and
// analysed, and hovered over once each (so that what a request builds is held too).
void twentyOpenDocuments(benchmark::State &state)
{
    for (auto _ : state) {
        lsp::test::ServerProcess server(program);
        server.request(1, "initialize", {{"capabilities", Json::object()}});
        server.answer(1);
        const std::string text = longScript(10000);
        for (int i = 0; i < 20; ++i) {
            const std::string uri = "file:///tmp/quorvane-bench/doc" + std::to_string(i) + ".osc";
            server.notify("textDocument/didOpen",
                          {{"textDocument",
                            {{"uri", uri},
                             {"languageId", "ollyscript"},
                             {"version", 1},
                             {"text", text + "// " + std::to_string(i)}}}});
            server.request(100 + i, "textDocument/semanticTokens/full",
                           {{"textDocument", {{"uri", uri}}}});
            server.answer(100 + i);
        }
        state.counters["resident_MiB"] = static_cast<double>(residentKiB(server.pid())) / 1024.0;
        server.request(2, "shutdown");
        server.answer(2);
        server.notify("exit");
        server.wait();
    }
}
BENCHMARK(twentyOpenDocuments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace quorvane::bench

BENCHMARK_MAIN();
