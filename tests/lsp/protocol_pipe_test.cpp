// The real program as a language server over pipes: each request on a small script, the
// lifecycle's exit codes, malformed input, a 5 MB document and 1,000 changes sent without
// waiting. It answers or reports an error, never crashes, hangs or loses a document's text.
#include "server_process.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::lsp::test {
namespace {

using nlohmann::json;

// The build supplies the directory through a macro, so the tests start that exact binary and do
// not search PATH.
const std::filesystem::path program = std::filesystem::path(QUORVANE_PROGRAM_DIR) / "quorvane";
// No test writes a file here: the text travels in didOpen. The missing-include expectation below
// also needs lib.osc to be absent from this folder.
const std::string uri = "file:///tmp/quorvane-pipe-test/script.osc";

const std::string script = "// 测试\r\n"
                           "start:\r\n"
                           "mvo eax, 1\r\n"
                           "cmp eax, 0\r\n"
                           "ifeq\r\n"
                           "  jmp nowhere\r\n"
                           "endif\r\n"
                           "#inc \"lib.osc\"\r\n"
                           "jmp start\r\n";

// Line and character both count from 0: place(3, 8) in the script is the space after the comma of
// "cmp eax, 0".
json place(int line, int character)
{
    return {{"textDocument", {{"uri", uri}}},
            {"position", {{"line", line}, {"character", character}}}};
}

json range(int fromLine, int toLine)
{
    return {{"start", {{"line", fromLine}, {"character", 0}}},
            {"end", {{"line", toLine}, {"character", 0}}}};
}

// GoogleTest builds a new fixture for each test, so each one talks to its own server process and
// no document survives from one test to the next.
class Pipes : public ::testing::Test
{
protected:
    // Completes the handshake before the test body runs; if an assertion here fails, GoogleTest
    // skips the body. Request id 1 is used up by this exchange.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.started());
        ASSERT_TRUE(m_server.request(1, "initialize",
                                     {{"processId", nullptr}, {"capabilities", json::object()}}));
        const auto answer = m_server.answer(1);
        ASSERT_TRUE(answer);
        ASSERT_TRUE((*answer)["result"].contains("capabilities"));
        m_server.notify("initialized");
    }

    // Sends a notification, which has no answer of its own; a test sees its effect through
    // diagnostics(). Later changes must carry a version above the one given here.
    void open(const std::string &text, int version = 1)
    {
        m_server.notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", uri}, {"languageId", "ollyscript"}, {"version", version}, {"text", text}}}});
    }

    // The next diagnostics published for the script.
    json diagnostics()
    {
        // Kept messages are searched first, because answer() may already have read past the
        // diagnostics and stored them. Only when none is stored does the loop read from the pipe.
        for (;;) {
            for (auto it = m_server.notifications().begin(); it != m_server.notifications().end();
                 ++it) {
                if ((*it)["method"] == "textDocument/publishDiagnostics") {
                    // The parameters are copied out before the erase, which invalidates the
                    // iterator and destroys the message it points to.
                    json params = (*it)["params"];
                    m_server.notifications().erase(it);
                    return params;
                }
            }
            auto message = m_server.next();
            // A null value stands for a timeout, the end of the output or malformed bytes, so
            // callers that go on to use the result can test is_null().
            if (!message)
                return nullptr;
            // Any message goes into the store, answers included, and answer() does not look there.
            // Diagnostics that are expected must therefore be fetched before a request is sent
            // whose answer is still wanted.
            m_server.notifications().push_back(std::move(*message));
        }
    }

    // The orderly end of a session: shutdown answered with a null result, then exit, then status
    // 0. Tests call it last, since the server is gone afterwards.
    void endCleanly()
    {
        ASSERT_TRUE(m_server.request(999, "shutdown"));
        const auto answer = m_server.answer(999);
        ASSERT_TRUE(answer);
        EXPECT_TRUE((*answer)["result"].is_null());
        m_server.notify("exit");
        EXPECT_EQ(m_server.wait(), 0);
        // Checked at the end because the flag stays set: stray output met ahead of any message
        // read during the test shows up here.
        EXPECT_FALSE(m_server.malformed());
    }

    ServerProcess m_server {program};
};

TEST_F(Pipes, AnswersEachRequestOnASmallScript)
{
    // Diagnostics are collected before the first request, so they cannot be confused with what
    // arrives while answers are awaited.
    open(script);
    const json published = diagnostics();
    ASSERT_FALSE(published.is_null());
    std::vector<int> lines;
    std::vector<std::string> codes;
    for (const auto &diagnostic : published["diagnostics"]) {
        lines.push_back(diagnostic["range"]["start"]["line"]);
        codes.push_back(diagnostic["code"]);
    }
    // The misspelt command, and the #inc file that is not there (so the jump's target may be
    // defined in it, and is not reported).
    EXPECT_EQ(lines, (std::vector<int> {2, 7})) << published.dump();
    EXPECT_EQ(codes, (std::vector<std::string> {"unknown-command", "missing-include"}));

    // The method is repeated in the failure messages and selects the extra check in the loop
    // below.
    struct Request
    {
        const char *method;
        json params;
    };
    const json document = {{"textDocument", {{"uri", uri}}}};
    // Positions are chosen to hit a given word: (3, 1) lies inside "cmp", (3, 2) follows the typed
    // "cm" for completion, (8, 5) lies in the "start" of the last jump, and (1, 2) lies in the
    // label itself.
    const Request requests[] = {
        {"textDocument/hover", place(3, 1)},
        {"textDocument/semanticTokens/full", document},
        {"textDocument/semanticTokens/range",
         {{"textDocument", {{"uri", uri}}}, {"range", range(1, 3)}}},
        {"textDocument/foldingRange", document},
        {"textDocument/documentLink", document},
        {"textDocument/documentSymbol", document},
        {"textDocument/completion", place(3, 2)},
        {"textDocument/signatureHelp", place(3, 8)},
        {"textDocument/definition", place(8, 5)},
        {"textDocument/references", place(1, 2)},
        {"textDocument/documentHighlight", place(1, 2)},
        {"textDocument/prepareRename", place(1, 2)},
        {"textDocument/rename",
         {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", 1}, {"character", 2}}},
          {"newName", "begin"}}},
        {"textDocument/codeAction",
         {{"textDocument", {{"uri", uri}}},
          {"range", range(2, 3)},
          {"context", {{"diagnostics", json::array()}}}}},
    };
    // Ids run from 11 upwards, clear of the 1 used by SetUp() and the 999 used by endCleanly().
    int id = 10;
    for (const auto &request : requests) {
        ASSERT_TRUE(m_server.request(++id, request.method, request.params));
        const auto answer = m_server.answer(id);
        ASSERT_TRUE(answer) << request.method;
        // Methods without a branch below are held only to this: they must give a result and not an
        // error.
        EXPECT_TRUE(answer->contains("result")) << request.method << ": " << answer->dump();
        // A string_view compares the characters; comparing the const char pointers with == would
        // compare addresses.
        const std::string_view method = request.method;
        if (method == "textDocument/hover") {
            EXPECT_NE((*answer)["result"]["contents"]["value"].get<std::string>().find("CMP"),
                      std::string::npos);
        } else if (method == "textDocument/foldingRange") {
            EXPECT_EQ((*answer)["result"].size(), 1u);
        } else if (method == "textDocument/completion") {
            EXPECT_EQ((*answer)["result"]["items"][0]["label"], "CMP");
        } else if (method == "textDocument/signatureHelp") {
            // Parameters count from 0, so after the comma the second one is active.
            EXPECT_EQ((*answer)["result"]["activeParameter"], 1);
        } else if (method == "textDocument/definition") {
            EXPECT_EQ((*answer)["result"]["range"]["start"]["line"], 1);
        } else if (method == "textDocument/references") {
            EXPECT_EQ((*answer)["result"].size(), 2u);
        } else if (method == "textDocument/rename") {
            EXPECT_EQ((*answer)["result"]["changes"][uri].size(), 2u);
        } else if (method == "textDocument/codeAction") {
            EXPECT_EQ((*answer)["result"][0]["edit"]["changes"][uri][0]["newText"], "mov");
        } else if (method == "textDocument/documentLink") {
            // The link is resolved against the folder of the script's URI, and is given although
            // the file does not exist.
            EXPECT_EQ((*answer)["result"][0]["target"], "file:///tmp/quorvane-pipe-test/lib.osc");
        }
    }
    endCleanly();
}

// Uses no fixture, because the first block must speak to a server that has not been initialized.
// Each block has its own process, and the exit status depends on whether shutdown was requested
// before the end.
TEST(PipeLifecycle, ExitCodes)
{
    {
        // A request before initialize, then the end of the input without shutdown.
        ServerProcess server(program);
        ASSERT_TRUE(server.request(1, "textDocument/hover", place(0, 0)));
        const auto answer = server.answer(1);
        ASSERT_TRUE(answer);
        // The protocol's code for a server that is not yet initialized.
        EXPECT_EQ((*answer)["error"]["code"], -32002);
        server.closeInput();
        EXPECT_EQ(server.wait(), 1);
    }
    {
        // An exit notification without a shutdown request before it counts as an abnormal end,
        // hence status 1.
        ServerProcess server(program);
        server.request(1, "initialize", {{"capabilities", json::object()}});
        ASSERT_TRUE(server.answer(1));
        server.notify("exit");
        EXPECT_EQ(server.wait(), 1);
    }
    {
        // An additional --stdio argument must be accepted. Here the input ends after shutdown
        // without an exit notification, and that still gives status 0.
        ServerProcess server(program, {"--lsp", "--stdio"});
        server.request(1, "initialize", {{"capabilities", json::object()}});
        server.request(2, "shutdown");
        // The answer to request 1 is not awaited separately; answer() reads past it and stores it.
        ASSERT_TRUE(server.answer(2));
        server.closeInput();
        EXPECT_EQ(server.wait(), 0);
    }
}

struct Malformed
{
    const char *what;
    std::string bytes;
    int code; // of the error answer, 0 for none
};

// Pipes already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MalformedInput : public Pipes, public ::testing::WithParamInterface<Malformed>
{
};

TEST_P(MalformedInput, IsAnsweredAndChangesNothing)
{
    open("mvo eax, 1\r\n");
    // Waiting for these diagnostics shows that the text was taken, and removes them from the pipe,
    // so that the next message can be the error answer.
    ASSERT_EQ(diagnostics()["diagnostics"].size(), 1u);
    ASSERT_TRUE(m_server.sendBytes(GetParam().bytes));
    if (GetParam().code != 0) {
        // Reads the next message whatever its id, since bytes that cannot be parsed give the
        // server no request id to answer with.
        const auto error = m_server.next();
        ASSERT_TRUE(error) << GetParam().what;
        EXPECT_EQ((*error)["error"]["code"], GetParam().code)
            << GetParam().what << ": " << error->dump();
    }
    // The server still answers, and the document's text is as it was.
    ASSERT_TRUE(m_server.request(50, "textDocument/hover", place(0, 1)));
    // The hover text must name "mvo", which it can only take from the document opened above, so a
    // lost or altered text fails here.
    const auto answer = m_server.answer(50);
    ASSERT_TRUE(answer) << GetParam().what;
    EXPECT_NE((*answer)["result"]["contents"]["value"].get<std::string>().find("mvo"),
              std::string::npos)
        << GetParam().what;
    endCleanly();
}

// "{oops" is exactly 5 bytes, so that case is framed correctly and fails only as JSON. The header
// claiming 100000 bytes is followed by far fewer, and the hover request after it must still be
// found. The last case changes a document that was not opened, and expects no error since a
// notification gets no answer.
INSTANTIATE_TEST_SUITE_P(
    Pipes, MalformedInput,
    ::testing::Values(
        Malformed {"no Content-Length", "Content-Type: x\r\n\r\n", -32700},
        Malformed {"a Content-Length that is no number", "Content-Length: ten\r\n\r\n", -32700},
        Malformed {"a body that is no JSON", "Content-Length: 5\r\n\r\n{oops", -32700},
        Malformed {"a Content-Length too long",
                   "Content-Length: 100000\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"x\"}\r\n", 0},
        Malformed {"an unknown method",
                   ServerProcess::framed({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "no/such"}}),
                   -32601},
        Malformed {"wrong parameter types",
                   ServerProcess::framed({{"jsonrpc", "2.0"},
                                          {"id", 7},
                                          {"method", "textDocument/hover"},
                                          {"params", {{"textDocument", 1}, {"position", "x"}}}}),
                   -32602},
        Malformed {"a change to a line far past the end",
                   ServerProcess::framed(
                       {{"jsonrpc", "2.0"},
                        {"method", "textDocument/didChange"},
                        {"params",
                         {{"textDocument", {{"uri", "file:///other.osc"}, {"version", 2}}},
                          {"contentChanges", {{{"range", range(90000, 90001)}, {"text", "x"}}}}}}}),
                   0}));

TEST_F(Pipes, TakesAFiveMegabyteDocument)
{
    std::string text;
    // Each line holds the byte offset at which it starts, so the lines differ and contain
    // multi-byte characters.
    while (text.size() < 5 * 1024 * 1024)
        text += "mov eax, 1 // 第 " + std::to_string(text.size()) + " 字节\r\n";
    text += "mvo eax, 1\r\n";
    // The misspelt line also ends in a newline, so its index is the newline count less one: three
    // such lines would give 3 - 1 = 2.
    const int last = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
    open(text);
    const json published = diagnostics();
    ASSERT_EQ(published["diagnostics"].size(), 1u);
    EXPECT_EQ(published["diagnostics"][0]["range"]["start"]["line"], last);
    endCleanly();
}

// The reading thread marks a cancellation as it comes: a request still waiting behind a slow
// one (256 KB analysed) is answered as cancelled, and the server goes on.
TEST_F(Pipes, AnswersARequestCancelledWhileItWaitsAsCancelled)
{
    std::string text;
    while (text.size() < 256 * 1024)
        text += "mov eax, 1 // 第 " + std::to_string(text.size()) + " 字节\r\n";
    // Only builds the bytes; nothing is sent until the whole sequence is joined.
    const auto request = [](int id, const std::string &method, const json &params) {
        return ServerProcess::framed(
            {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    };
    // Document, both requests and the cancellation leave in one string, so the cancellation can
    // arrive while the document is still being analysed. Sending them one by one and waiting would
    // let request 11 finish first.
    const std::string bytes =
        ServerProcess::framed(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", uri}, {"languageId", "ollyscript"}, {"version", 1}, {"text", text}}}}}})
        + request(10, "textDocument/hover", place(0, 1))
        + request(11, "textDocument/hover", place(1, 1))
        + ServerProcess::framed(
            {{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 11}}}});
    ASSERT_TRUE(m_server.sendBytes(bytes));
    // Request 10 stands ahead of 11 and was not cancelled, so it must get a normal result. The
    // answers are also expected in this order, as answer(10) would store an earlier answer to 11
    // out of reach.
    const auto taken = m_server.answer(10);
    ASSERT_TRUE(taken);
    EXPECT_TRUE((*taken)["result"].contains("contents")) << taken->dump();
    const auto cancelled = m_server.answer(11);
    ASSERT_TRUE(cancelled);
    ASSERT_TRUE(cancelled->contains("error")) << cancelled->dump();
    EXPECT_EQ((*cancelled)["error"]["code"], -32800);
    // Asks for the same position as the cancelled request, under a new id: the cancellation must
    // apply to id 11 alone.
    ASSERT_TRUE(m_server.request(12, "textDocument/hover", place(1, 1)));
    const auto after = m_server.answer(12);
    ASSERT_TRUE(after);
    EXPECT_TRUE((*after)["result"].contains("contents")) << after->dump();
    endCleanly();
}

TEST_F(Pipes, TakesAThousandChangesSentWithoutWaiting)
{
    open("\r\n");
    ASSERT_TRUE(diagnostics()["diagnostics"].empty());
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        const json change = {{"range",
                              {{"start", {{"line", i}, {"character", 0}}},
                               {"end", {{"line", i}, {"character", 0}}}}},
                             {"text", "jmp L" + std::to_string(i) + "\r\n"}};
        // The document was opened as version 1, so change 0 makes version 2 and change 999 makes
        // version 1001, the one awaited below.
        bytes += ServerProcess::framed({{"jsonrpc", "2.0"},
                                        {"method", "textDocument/didChange"},
                                        {"params",
                                         {{"textDocument", {{"uri", uri}, {"version", i + 2}}},
                                          {"contentChanges", {change}}}}});
    }
    // Nothing is read back until all of this is written, so the server has to keep taking input
    // while its own output waits.
    ASSERT_TRUE(m_server.sendBytes(bytes));
    // Diagnostics may come for any version on the way; the last ones are for the last text.
    json published;
    // A null result ends the test; without that check a silent server would keep the loop from
    // finishing.
    do {
        published = diagnostics();
        ASSERT_FALSE(published.is_null());
    } while (published["version"] != 1001);
    const json &found = published["diagnostics"];
    // Every label is undefined, so each of the 1000 jumps gets one diagnostic, in line order. A
    // lost or misplaced change would alter the count, a line or a name.
    ASSERT_EQ(found.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(found[static_cast<std::size_t>(i)]["range"]["start"]["line"], i);
        // The closing quotation mark is part of the search, so that "L1" is not satisfied by a
        // message about "L10".
        EXPECT_NE(found[static_cast<std::size_t>(i)]["message"].get<std::string>().find(
                      "L" + std::to_string(i) + "”"),
                  std::string::npos);
    }
    endCleanly();
}

} // namespace
} // namespace quorvane::lsp::test
