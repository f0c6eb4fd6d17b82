// The server's answers in the test's process: lifecycle, errors, documents and their changes,
// diagnostics, hover, semantic tokens, links, folds and #inc files from disk or the editor.
#include "lsp_client.h"

#include "catalogue/catalogue_file.h"
#include "lsp/file_uri.h"
#include "translation/translation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane::lsp {
namespace {

using test::LspClient;
using test::TempFolder;

// Gives each test a program folder with a catalogue, a scripts folder and one client that has not
// sent initialize yet. Tests that need other capabilities or options build further clients on
// m_program, because a server takes initialize only once.
class Server : public ::testing::Test
{
protected:
    // Runs after the members are built, so m_client already holds the program folder's path before
    // that folder and its catalogue exist. Tests send their first message only after this.
    void SetUp() override
    {
        std::filesystem::create_directories(m_program);
        std::filesystem::create_directories(m_scripts);
        test::writeCatalogue(m_program / "Chinese.lst");
    }

    // Copies the name into a u8string so that the path is built from UTF-8, whatever the
    // platform's narrow encoding is. The name is relative to the scripts folder, and the file need
    // not exist.
    std::string uriOf(std::string_view name) const
    {
        return fileUriOf(m_scripts / std::u8string(name.begin(), name.end()));
    }

    // Must stay the first member: the paths below are derived from it, and the client from those,
    // in the order of declaration.
    TempFolder m_folder;
    std::filesystem::path m_program = m_folder.path() / "program";
    // A folder whose name needs escapes in a URI.
    std::filesystem::path m_scripts = m_folder / "my scripts 脚本";
    LspClient m_client {m_program};
};

// Gives 0 for an answer without an error, which lets a test compare codes without first looking
// for the member. The check comes first because reading an absent key of a const Json is not
// allowed.
int errorCode(const Json &answer)
{
    return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
}

// Covers both sides of the handshake: a request too early gets the protocol's "server not
// initialized" code, and a second initialize is an invalid request.
TEST_F(Server, RefusesRequestsBeforeInitialize)
{
    EXPECT_EQ(
        errorCode(m_client.request("textDocument/hover", LspClient::place("file:///x", 0, 0))),
        -32002);
    // A notification before initialize is dropped: the document is not known afterwards.
    m_client.open(uriOf("a.osc"), "mov x, 1\r\n");
    // Initializing does not replay what came before it, so the document opened above gets no
    // diagnostics even now.
    m_client.initialize();
    EXPECT_TRUE(m_client.diagnostics(uriOf("a.osc")).is_null());
    EXPECT_EQ(errorCode(m_client.request("initialize", {{"capabilities", Json::object()}})),
              -32600);
}

// Without an offer from the client the encoding is UTF-16, the protocol's default. The second
// client lists utf-16 first and still gets utf-8, so the server's preference decides and not the
// order of the list.
TEST_F(Server, NegotiatesThePositionEncoding)
{
    EXPECT_EQ(m_client.initialize()["capabilities"]["positionEncoding"], "utf-16");
    LspClient other(m_program);
    EXPECT_EQ(other.initialize({{"general",
                                 {{"positionEncodings",
                                   {"utf-16", "utf-8"}}}}})["capabilities"]["positionEncoding"],
              "utf-8");
    // The unit the server counts in must agree with the one it announced, or each column after a
    // non-ASCII character would be off.
    EXPECT_EQ(other.server().positionUnit(), language::ColumnUnit::Utf8);
}

TEST_F(Server, AnnouncesWhatItAnswers)
{
    const Json capabilities = m_client.initialize()["capabilities"];
    // 2 is the protocol's incremental sync: the client sends changed ranges, which the tests with
    // ranged changes depend on.
    EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
    for (const char *provider :
         {"hoverProvider", "codeActionProvider", "documentLinkProvider", "foldingRangeProvider",
          "documentSymbolProvider", "semanticTokensProvider"})
        EXPECT_TRUE(capabilities.contains(provider)) << provider;
    // Token types travel as indexes into this legend. The token tests below compare raw numbers,
    // so a change in the legend's order changes their expected data as well.
    const Json legend = capabilities["semanticTokensProvider"]["legend"];
    EXPECT_EQ(legend["tokenTypes"][0], "keyword");
}

// A message that must be answered with an error, and the JSON-RPC code of that error.
struct ErrorCase
{
    const char *what;
    // Raw text, not a Json value, so that a row can hold input that does not parse.
    std::string body;
    int code;
};

// Takes the parameter through WithParamInterface because Server already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ServerErrors : public Server, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ServerErrors, AnswerWithTheProtocolsCode)
{
    m_client.initialize();
    m_client.open(uriOf("a.osc"), "mov x, 1\r\n");
    // Drops the answer to initialize and the diagnostics published on opening, so that the error
    // is the only message left to count and is at index 0.
    m_client.sent().clear();
    // The string_view makes the server parse the text itself, which the cut-off JSON row needs.
    // The cancellation test hands over a parsed Json instead.
    m_client.server().receive(std::string_view(GetParam().body));
    ASSERT_EQ(m_client.sent().size(), 1u) << GetParam().what;
    const Json answer = m_client.sent()[0];
    EXPECT_EQ(errorCode(answer), GetParam().code) << GetParam().what << ": " << answer.dump();
    // The document is still there, whole.
    EXPECT_EQ(
        m_client.result("textDocument/foldingRange", {{"textDocument", {{"uri", uriOf("a.osc")}}}}),
        Json::array());
}

// The codes follow JSON-RPC: -32700 for text that does not parse, -32600 for an invalid request,
// -32601 for an unknown method and -32602 for bad parameters. Each row breaks one thing; the row
// with an object as its id, for example, names a method that does exist. The last row is refused
// because the test body has already initialized the server.
INSTANTIATE_TEST_SUITE_P(
    Errors, ServerErrors,
    ::testing::Values(
        ErrorCase {"not JSON", "{\"jsonrpc\":\"2.0\",\"id\":1,", -32700},
        ErrorCase {"not an object", "[1,2]", -32600},
        ErrorCase {"an id of the wrong type", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})",
                   -32600},
        ErrorCase {"an unknown method",
                   R"({"jsonrpc":"2.0","id":1,"method":"textDocument/nothing"})", -32601},
        ErrorCase {"a position that is text",
                   R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":)"
                   R"({"textDocument":{"uri":"file:///x"},"position":"here"}})",
                   -32602},
        ErrorCase {"a line that is text",
                   R"({"jsonrpc":"2.0","id":1,"method":"textDocument/semanticTokens/range",)"
                   R"("params":{"textDocument":{"uri":"file:///x"},"range":{"start":{"line":"0",)"
                   R"("character":0},"end":{"line":1,"character":0}}}})",
                   -32602},
        ErrorCase {"no parameters", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover"})",
                   -32602},
        ErrorCase {"initialize again",
                   R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", -32600}));

// The protocol ends a session in two steps. After shutdown further requests are refused but the
// server has not exited; exit then ends it. The code is 0 if shutdown came first and 1 if exit
// came alone, as with the second client.
TEST_F(Server, EndsWithCodeZeroOnlyAfterShutdown)
{
    m_client.initialize();
    EXPECT_TRUE(m_client.result("shutdown").is_null());
    EXPECT_EQ(
        errorCode(m_client.request("textDocument/hover", LspClient::place("file:///x", 0, 0))),
        -32600);
    EXPECT_FALSE(m_client.server().exited());
    m_client.notify("exit");
    EXPECT_TRUE(m_client.server().exited());
    EXPECT_EQ(m_client.server().exitCode(), 0);

    LspClient other(m_program);
    other.initialize();
    other.notify("exit");
    EXPECT_TRUE(other.server().exited());
    EXPECT_EQ(other.server().exitCode(), 1);
}

TEST_F(Server, TakesCancellationAndTrace)
{
    m_client.initialize();
    m_client.notify("$/setTrace", {{"value", "verbose"}});
    // The cancellation arrives before any request it could stop, so the server has to remember the
    // id.
    m_client.notify("$/cancelRequest", {{"id", 1}});
    // Id 1 has already been used by initialize, so its answer must go before answer(1) is asked
    // for, or two answers would carry that id.
    m_client.sent().clear();
    // The next request is id 2: the cancelled id 1 is answered as cancelled when it comes.
    m_client.server().receive(Json {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}});
    // -32800 is the protocol's "request cancelled". Together with the count of one below, this
    // shows that the shutdown gets an error and no result besides.
    EXPECT_EQ(errorCode(m_client.answer(1)), -32800);
    EXPECT_EQ(m_client.sent().size(), 1u);
}

TEST_F(Server, PublishesFindingsWithRangesInTheNegotiatedUnit)
{
    // Before the number: "中" is one UTF-16 unit and three UTF-8 bytes, U+20000 two units and
    // four bytes.
    const std::string text = "msg \"中文\"\r\nmov 中\xF0\xA0\x80\x80, 10h\r\n";
    for (const bool utf8 : {false, true}) {
        // A new client for each round, since the encoding is settled by initialize and cannot be
        // changed afterwards.
        LspClient client(m_program);
        client.initialize(utf8 ? Json {{"general", {{"positionEncodings", {"utf-8"}}}}}
                               : Json::object());
        client.open(uriOf("a.osc"), text, 7);
        const Json published = client.diagnostics(uriOf("a.osc"));
        ASSERT_FALSE(published.is_null());
        // The version given on opening comes back with the findings, which lets an editor tell
        // which state of the text they belong to.
        EXPECT_EQ(published["version"], 7);
        ASSERT_EQ(published["diagnostics"].size(), 1u) << published.dump();
        const Json diagnostic = published["diagnostics"][0];
        EXPECT_EQ(diagnostic["severity"], 1);
        EXPECT_EQ(diagnostic["code"], "hex-prefix");
        EXPECT_EQ(diagnostic["source"], "quorvane");
        EXPECT_EQ(diagnostic["range"]["start"], LspClient::at(1, utf8 ? 13 : 9));
        EXPECT_EQ(diagnostic["range"]["end"], LspClient::at(1, utf8 ? 16 : 12));
        EXPECT_NE(diagnostic["message"].get<std::string>().find("10h"), std::string::npos);
    }
}

// The analysis counts the engine's lines, where a lone CR stays inside a line; the protocol
// counts the CR as a line break, and the server maps between them at its edge.
TEST_F(Server, PutsFindingsOnTheProtocolsLinesWhereALoneCrStands)
{
    m_client.initialize();
    const std::string uri = uriOf("cr.osc");
    // Engine lines: "mov x, 1\rjmp nowhere", "mov y, 0x10". Protocol lines: three.
    m_client.open(uri, "mov x, 1\rjmp nowhere\r\nmov y, 0x10\r\n", 1);
    const Json published = m_client.diagnostics(uri);
    // Just two findings: the "jmp nowhere" after the CR belongs to MOV's operand here, so it is
    // not checked as a jump to an unknown label.
    ASSERT_EQ(published["diagnostics"].size(), 2u) << published.dump();
    // MOV's source is "1\rjmp nowhere", which spans two of the protocol's lines.
    const Json source = published["diagnostics"][0];
    EXPECT_EQ(source["code"], "not-a-value");
    // The operand starts at column 7 of "mov x, 1" and ends after the 11 characters of "jmp
    // nowhere". One range of a single engine line thus has its start and end on different protocol
    // lines.
    EXPECT_EQ(source["range"]["start"], LspClient::at(0, 7));
    EXPECT_EQ(source["range"]["end"], LspClient::at(1, 11));
    const Json diagnostic = published["diagnostics"][1];
    EXPECT_EQ(diagnostic["code"], "hex-prefix");
    EXPECT_EQ(diagnostic["range"]["start"], LspClient::at(2, 7));
    EXPECT_EQ(diagnostic["range"]["end"], LspClient::at(2, 11));
    // A position coming in is read on the engine's lines too: the fix is found at it.
    const Json actions =
        m_client.result("textDocument/codeAction",
                        {{"textDocument", {{"uri", uri}}},
                         {"range", {{"start", LspClient::at(2, 8)}, {"end", LspClient::at(2, 8)}}},
                         {"context", {{"diagnostics", Json::array()}}}});
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_EQ(actions[0]["edit"]["changes"][uri][0]["range"]["start"], LspClient::at(2, 7));
}

// A client that keeps a lone CR inside its line, as the engine does, says so; its lines are
// then the engine's, coming in and going out.
TEST_F(Server, CountsTheEnginesLinesForAClientThatAsks)
{
    const std::string text = "start:\r\n// a\rb\r\njmp start\r\nmov y, 0x10\r\n";
    for (const bool engineLines : {true, false}) {
        SCOPED_TRACE(engineLines);
        LspClient client(m_program);
        client.initialize(Json::object(), {{"engineLines", engineLines}});
        const std::string uri = uriOf("cr.osc");
        client.open(uri, text);
        const int shift = engineLines ? 0 : 1;
        const Json found = client.diagnostics(uri)["diagnostics"];
        ASSERT_EQ(found.size(), 1u) << found.dump();
        EXPECT_EQ(found[0]["range"]["start"], LspClient::at(3 + shift, 7));
        const Json definition =
            client.result("textDocument/definition", LspClient::place(uri, 2 + shift, 5));
        EXPECT_EQ(definition["range"]["start"], LspClient::at(0, 0)) << definition.dump();
        // The colours and the hover stand on the client's lines too.
        const Json data = client.result("textDocument/semanticTokens/full",
                                        {{"textDocument", {{"uri", uri}}}})["data"];
        std::vector<Json> commands; // where each command word starts
        std::size_t line = 0;
        std::size_t start = 0;
        // Each token is five numbers: lines since the previous token, start, length, type and
        // modifiers. The loop adds them up to absolute places, and its bound keeps all five within
        // the array.
        for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
            line += data[i].get<std::size_t>();
            // The start is relative to the previous token only on the same line; on a new line it
            // counts from column 0.
            start = (data[i] == 0 ? start : 0) + data[i + 1].get<std::size_t>();
            // Type 0 is the keyword and 3 the length of "jmp" and "mov", which leaves out the
            // label, the comment and the operands.
            if (data[i + 3] == 0 && data[i + 2] == 3)
                commands.push_back(LspClient::at(static_cast<int>(line), static_cast<int>(start)));
        }
        EXPECT_EQ(commands,
                  (std::vector<Json> {LspClient::at(2 + shift, 0), LspClient::at(3 + shift, 0)}));
        const Json hover = client.result("textDocument/hover", LspClient::place(uri, 2 + shift, 1));
        EXPECT_EQ(
            hover["range"],
            (Json {{"start", LspClient::at(2 + shift, 0)}, {"end", LspClient::at(2 + shift, 3)}}))
            << hover.dump();
        // An edit in the client's count must reach the MOV line. Replacing the four characters of
        // 0x10 with "10." removes the only finding; on a wrong line the finding would remain.
        client.change(
            uri, 2,
            {{{"range",
               {{"start", LspClient::at(3 + shift, 7)}, {"end", LspClient::at(3 + shift, 11)}}},
              {"text", "10."}}});
        EXPECT_EQ(client.diagnostics(uri)["diagnostics"], Json::array());
    }
}

TEST_F(Server, FollowsIncrementalChanges)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "msg \"中\"\r\nmvo eax, 1\r\njmp start\r\n");
    // One finding for the misspelt command and one for the jump to a label that is not defined.
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 2u);
    // Two changes in one notification, the second on the text the first left.
    m_client.change(uri, 2,
                    {{{"range", {{"start", LspClient::at(1, 1)}, {"end", LspClient::at(1, 3)}}},
                      {"text", "ov"}},
                     {{"range", {{"start", LspClient::at(3, 0)}, {"end", LspClient::at(3, 0)}}},
                      {"text", "start:\r\n"}}});
    const Json published = m_client.diagnostics(uri);
    EXPECT_EQ(published["version"], 2);
    EXPECT_EQ(published["diagnostics"], Json::array()) << published.dump();
    // A change without a range replaces the whole text.
    m_client.change(uri, 3, {{{"text", "mvo\r\n"}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 1u);

    // Closing publishes an empty list, which makes the editor take down the findings it still
    // shows.
    m_client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"], Json::array());
}

// Editors drop a leading byte-order mark or read it as two GBK characters; the file still
// starts with it, and the engine fails on it.
TEST_F(Server, ReportsTheByteOrderMarkOfTheFileWhateverTheEditorShows)
{
    // The escapes end at the "m" only because it is no hexadecimal digit. A script starting with a
    // letter from a to f would have to be a separate literal after the mark.
    const std::string bytes = "\xEF\xBB\xBFmov eax, 1\r\nret\r\n";
    // The mark is written to disk because the editor's text alone cannot show it: in the "dropped"
    // case that text starts with "mov".
    quorvane::test::writeBytes(m_scripts / "marked.osc", bytes);
    m_client.initialize();
    const std::string uri = uriOf("marked.osc");
    // What the editor sends for the same file on disk, and how many findings that text must give.
    struct Case
    {
        const char *editor;
        std::string text;
        std::size_t findings;
    };
    const Case cases[] = {
        {"dropped", "mov eax, 1\r\nret\r\n", 1},
        {"kept", "\xEF\xBB\xBFmov eax, 1\r\nret\r\n", 1},
        // EF BB and BF 6D read as GBK: an unknown command as well.
        {"read as GBK", "\xE9\x94\x98\xE7\xB8\xA8ov eax, 1\r\nret\r\n", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editor);
        m_client.open(uri, c.text);
        const Json found = m_client.diagnostics(uri)["diagnostics"];
        ASSERT_EQ(found.size(), c.findings) << found.dump();
        // The finding on the mark comes first and at the start of the text, even when the unknown
        // command on the same line adds a second one.
        EXPECT_EQ(found[0]["code"], "utf8-bom");
        EXPECT_EQ(found[0]["severity"], 1);
        EXPECT_EQ(found[0]["range"]["start"], LspClient::at(0, 0));
        EXPECT_NE(found[0]["message"].get<std::string>().find("No such command"),
                  std::string::npos);
        // Closed after each case so that the next one opens the same URI anew.
        m_client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    }

    // Saved without the mark, the file no longer has it.
    m_client.open(uri, "mov eax, 1\r\nret\r\n");
    // The editor's text is clean, but the file on disk still has the mark, so the finding remains
    // until the file is saved without it.
    ASSERT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 1u);
    quorvane::test::writeBytes(m_scripts / "marked.osc", "mov eax, 1\r\nret\r\n");
    // The save makes the server look at the file's first bytes again. The text in the editor has
    // not changed, so nothing else would call for a new analysis.
    m_client.notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"], Json::array());
    // A directive line goes with its mark: the engine never sees it.
    quorvane::test::writeBytes(m_scripts / "marked.osc", "\xEF\xBB\xBF#log\r\nret\r\n");
    m_client.notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
    // The editor's text is brought in line with the file just written: a mark in front of #log
    // gives no finding, unlike the one in front of a command.
    m_client.change(uri, 2, {{{"text", "#log\r\nret\r\n"}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"], Json::array());
}

TEST_F(Server, ReadsIncludeFilesBesideTheScriptOrFromTheEditor)
{
    // The #inc file on disk in code page 936, defining the label the script jumps to.
    quorvane::test::writeBytes(m_scripts / "lib.osc",
                               encodeCodePage("// 库\r\nhelper:\r\nret\r\n")->bytes());
    m_client.initialize();
    const std::string uri = uriOf("main.osc");
    m_client.open(uri, "#inc \"lib.osc\"\r\ncall helper\r\ncall other\r\n");
    Json found = m_client.diagnostics(uri)["diagnostics"];
    ASSERT_EQ(found.size(), 1u) << found.dump();
    EXPECT_EQ(found[0]["range"]["start"]["line"], 2);

    // Opened in the editor, the #inc file's text there counts, and changes to it reach the
    // script that includes it.
    m_client.open(uriOf("lib.osc"), "helper:\r\nother:\r\nret\r\n");
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"], Json::array());
    m_client.change(uriOf("lib.osc"), 2, {{{"text", "ret\r\n"}}});
    // With neither label in the editor's text, both calls fail, although the file on disk still
    // defines "helper".
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 2u);
    // Closed again, the file on disk counts.
    m_client.notify("textDocument/didClose", {{"textDocument", {{"uri", uriOf("lib.osc")}}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 1u);

    const Json links =
        m_client.result("textDocument/documentLink", {{"textDocument", {{"uri", uri}}}});
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]["target"], uriOf("lib.osc"));
    // The link covers the name without its quotes: the opening quote is at column 5 and the seven
    // characters of lib.osc run from 6 to 13.
    EXPECT_EQ(links[0]["range"]["start"], LspClient::at(0, 6));
    EXPECT_EQ(links[0]["range"]["end"], LspClient::at(0, 13));
}

TEST_F(Server, PicksUpTheCatalogueAsItChanges)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "newcmd 1\r\n");
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 1u);
    // The file changes on disk: the next analysis reads it again.
    test::writeCatalogue(m_program / "Chinese.lst", "NEWCMD");
    // Moves the time stamp forward by five seconds. The two writes can fall so close together that
    // the file's time would look unchanged.
    std::filesystem::last_write_time(m_program / "Chinese.lst",
                                     std::filesystem::file_time_type::clock::now()
                                         + std::chrono::seconds(5));
    // The catalogue is looked at again when a document is analysed, so an edit is needed to bring
    // that about.
    m_client.change(uri, 2, {{{"text", "newcmd 2\r\n"}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"], Json::array());

    // Another catalogue named by the setting, without that command.
    const auto other = m_folder.path() / "other.lst";
    test::writeCatalogue(other);
    const std::u8string name = other.u8string();
    // Here no edit is needed: a changed setting analyses the open documents again, and "newcmd 2"
    // becomes an unknown command once more.
    m_client.notify(
        "workspace/didChangeConfiguration",
        {{"settings", {{"quorvane", {{"catalogue", std::string(name.begin(), name.end())}}}}}});
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"].size(), 1u);
}

TEST_F(Server, TakesTheCatalogueFromTheInitializationOptions)
{
    const auto other = m_folder.path() / "other.lst";
    test::writeCatalogue(other, "NEWCMD");
    const std::u8string name = other.u8string();
    // The catalogue in the program folder does not have NEWCMD, so the empty list below can only
    // come from the file named in the options.
    m_client.initialize(Json::object(), {{"catalogue", std::string(name.begin(), name.end())}});
    m_client.open(uriOf("a.osc"), "newcmd 1\r\n");
    EXPECT_EQ(m_client.diagnostics(uriOf("a.osc"))["diagnostics"], Json::array());
}

TEST_F(Server, AnswersInEnglishWhenEnglishIsChosen)
{
    // The language holds for the whole process and not for one server, so it has to be put back
    // for the tests that expect Chinese texts.
    setTextLanguage(Language::english());
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "mov x, 1\r\n");
    const Json hover = m_client.result("textDocument/hover", LspClient::place(uri, 0, 1));
    const std::string value = hover["contents"]["value"];
    // The place is on the command word, which is neither a label nor a variable, so the rename is
    // refused with a message in the chosen language.
    Json rename = LspClient::place(uri, 0, 0);
    rename["newName"] = "y";
    const Json refused = m_client.request("textDocument/rename", rename);
    // Both answers have been received by now, so the language can be put back before they are
    // checked.
    setTextLanguage(Language());
    EXPECT_NE(value.find("Syntax:MOV dest, src [, maxsize]"), std::string::npos) << value;
    EXPECT_NE(value.find("Description:Copies src to dest"), std::string::npos) << value;
    EXPECT_EQ(refused["error"]["message"], "There is no label or variable here to rename")
        << refused.dump();
}

TEST_F(Server, SpeaksTheLanguageTheClientAsksFor)
{
    const std::string uri = uriOf("a.osc");
    // A locale with a region takes the language it starts with: "en-GB" gives the English texts
    // just as "en" does.
    for (const auto &[locale, details] : {std::pair {"en", "Syntax:MOV dest, src [, maxsize]"},
                                          {"zh-cn", "语法:MOV dest, src"},
                                          {"en-GB", "Syntax:MOV"}}) {
        LspClient client(m_program);
        // Sent by hand because the locale is a member of the initialize parameters themselves,
        // beside the capabilities and not within them.
        client.result(
            "initialize",
            {{"processId", nullptr}, {"capabilities", Json::object()}, {"locale", locale}});
        client.notify("initialized");
        client.open(uri, "mov x, 1\r\n");
        const std::string value =
            client.result("textDocument/hover", LspClient::place(uri, 0, 1))["contents"]["value"];
        EXPECT_NE(value.find(details), std::string::npos) << locale << ": " << value;
    }
    // The servers above set the process's language from their locale, so it is put back here too.
    setTextLanguage(Language());
}

TEST_F(Server, FollowsTheSettingsFileBesideTheScriptsUnderTheClientsCatalogue)
{
    test::writeCatalogue(m_folder / "tools.lst", "NEWCMD");
    // The settings file is in the folder above the scripts, so the server has to look upwards from
    // a script to find it. The catalogue it names is relative to the settings file's own folder.
    const auto settings = m_folder / ".quorvane.toml";
    quorvane::test::writeBytes(settings,
                               "disable = [\"hex-prefix\"]\ncatalogue = \"tools.lst\"\nsize = 1\n");
    // One finding per line when nothing is set: an unknown command, hex-prefix, memory-first and
    // again an unknown command. Each combination of settings below takes away its own part of
    // these.
    const std::string text = "newcmd 1\r\nmov x, 10h\r\nmov y, [esp]+4\r\nmvo\r\n";
    // Lists the codes in the order they were published, so the comparisons check the order as well
    // as the set.
    const auto codes = [&](LspClient &client) {
        std::vector<std::string> found;
        const Json published = client.diagnostics(uriOf("a.osc"));
        for (const auto &diagnostic : published["diagnostics"])
            found.push_back(diagnostic["code"]);
        return found;
    };
    // The server can ask for file watching only if the client supports dynamic registration, so
    // this capability is what brings the request looked for below.
    m_client.initialize(
        {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}});
    const auto registration =
        std::find_if(m_client.sent().begin(), m_client.sent().end(), [](const Json &message) {
            return message.value("method", "") == "client/registerCapability";
        });
    ASSERT_NE(registration, m_client.sent().end());
    EXPECT_EQ((*registration)["params"]["registrations"][0]["registerOptions"]["watchers"][0]
                             ["globPattern"],
              "**/.quorvane.toml");
    m_client.open(uriOf("a.osc"), text);
    EXPECT_EQ(codes(m_client), (std::vector<std::string> {"memory-first", "unknown-command"}))
        << "hex-prefix is disabled, and the file's catalogue knows NEWCMD";
    // Collects the messages shown since the client was created. For that reason the sent messages
    // are not cleared in this test, and a repeated warning would raise the count.
    const auto warnings = [&] {
        std::vector<std::string> shown;
        for (const auto &message : m_client.sent()) {
            if (message.value("method", "") == "window/showMessage")
                shown.push_back(message["params"]["message"]);
        }
        return shown;
    };
    ASSERT_EQ(warnings().size(), 1u);
    // The 3 is the line of "size = 1", a key the server does not know. The other two lines still
    // take effect.
    EXPECT_NE(warnings()[0].find(".quorvane.toml:3: "), std::string::npos) << warnings()[0];

    // Changed on disk: read again once the client says so, its warning not repeated.
    quorvane::test::writeBytes(settings, "severity = \"error\"\n");
    std::filesystem::last_write_time(
        settings, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    // Type 2 is the protocol's "changed". The script itself is not edited, so the new findings
    // must come from this notification.
    m_client.notify("workspace/didChangeWatchedFiles",
                    {{"changes", {{{"uri", fileUriOf(settings)}, {"type", 2}}}}});
    EXPECT_EQ(codes(m_client),
              (std::vector<std::string> {"unknown-command", "hex-prefix", "unknown-command"}));
    EXPECT_EQ(warnings().size(), 1u);

    // The client's catalogue wins over the file's; without settings files every finding shows.
    quorvane::test::writeBytes(settings, "disable = [\"hex-prefix\"]\ncatalogue = \"tools.lst\"\n");
    const std::u8string program = (m_program / "Chinese.lst").u8string();
    LspClient client(m_program);
    client.initialize(Json::object(), {{"catalogue", std::string(program.begin(), program.end())}});
    client.open(uriOf("a.osc"), text);
    EXPECT_EQ(codes(client),
              (std::vector<std::string> {"unknown-command", "memory-first", "unknown-command"}));
    LspClient unset(m_program);
    // Set before initialize and before any document is opened, so that the first findings are
    // already made without the settings file.
    unset.server().setReadSettings(false);
    unset.initialize();
    unset.open(uriOf("a.osc"), text);
    EXPECT_EQ(codes(unset),
              (std::vector<std::string> {"unknown-command", "hex-prefix", "memory-first",
                                         "unknown-command"}));
}

TEST_F(Server, HoversOverCommandsAndFindings)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "mov x, 1\r\nmvo x, 1\r\n");
    const Json command = m_client.result("textDocument/hover", LspClient::place(uri, 0, 1));
    EXPECT_EQ(command["contents"]["kind"], "markdown");
    const std::string value = command["contents"]["value"];
    EXPECT_NE(value.find("语法:MOV dest, src [, maxsize]"), std::string::npos) << value;
    EXPECT_NE(value.find("说明:把 src 复制到 dest"), std::string::npos) << value;
    EXPECT_EQ(command["range"]["end"], LspClient::at(0, 3));

    // On a word that is no command the hover shows the finding instead, here with the misspelt
    // word in its text.
    const Json finding = m_client.result("textDocument/hover", LspClient::place(uri, 1, 0));
    EXPECT_NE(finding["contents"]["value"].get<std::string>().find("mvo"), std::string::npos);
    // Column 7 is on the number, which has neither a command nor a finding to show, so the result
    // is null and not an error.
    EXPECT_TRUE(m_client.result("textDocument/hover", LspClient::place(uri, 0, 7)).is_null());
    // The line after the last break, and one past it.
    EXPECT_TRUE(m_client.result("textDocument/hover", LspClient::place(uri, 2, 0)).is_null());
    EXPECT_TRUE(m_client.result("textDocument/hover", LspClient::place(uri, 3, 0)).is_null());

    LspClient plain(m_program);
    // Markdown is what a client gets that names no format; one that takes only plain text gets the
    // same kind of content without markup.
    plain.initialize({{"textDocument", {{"hover", {{"contentFormat", {"plaintext"}}}}}}});
    plain.open(uri, "mov x, 1\r\n");
    const Json text = plain.result("textDocument/hover", LspClient::place(uri, 0, 0));
    EXPECT_EQ(text["contents"]["kind"], "plaintext");
    // Searching backwards from position 0 can match only there, so this checks that the text
    // starts with the command's name.
    EXPECT_EQ(text["contents"]["value"].get<std::string>().rfind("函数名:MOV\n", 0), 0u);
}

TEST_F(Server, GivesTheLexersTokensRelativelyEncoded)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "msg \"中\"\r\n\r\nstart:\r\n  jmp start // 回\r\n");
    const Json data = m_client.result("textDocument/semanticTokens/full",
                                      {{"textDocument", {{"uri", uri}}}})["data"];
    // keyword at 0:0 (3), string at 0:4 (3 units), label definition with its colon on line 2,
    // then line 3:
    // keyword at 2, label reference at 6, comment at 12.
    const std::vector<int> expected = {0, 0, 3, 0, 0, 0, 4, 3, 7, 0, 2, 0, 6, 3,  1,
                                       1, 2, 3, 0, 0, 0, 4, 5, 3, 0, 0, 6, 4, 10, 0};
    EXPECT_EQ(data.get<std::vector<int>>(), expected) << data.dump();

    // The range ends at column 5, before the label at 6 and the comment at 12, and still both are
    // returned: tokens are given by whole lines. The first token counts its 3 lines from the start
    // of the document, not of the range.
    const Json ranged = m_client.result(
        "textDocument/semanticTokens/range",
        {{"textDocument", {{"uri", uri}}},
         {"range", {{"start", LspClient::at(3, 0)}, {"end", LspClient::at(3, 5)}}}})["data"];
    EXPECT_EQ(ranged.get<std::vector<int>>(),
              (std::vector<int> {3, 2, 3, 0, 0, 0, 4, 5, 3, 0, 0, 6, 4, 10, 0}));
}

TEST_F(Server, ColoursAssemblerLinesAsTheLexerReadsThem)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    // Between EXEC and ENDE the MOV is assembler and not a script command, so its ten characters
    // are one token and its words are not coloured separately.
    m_client.open(uri, "exec\r\nmov eax, 1\r\nende\r\n");
    const Json data = m_client.result("textDocument/semanticTokens/full",
                                      {{"textDocument", {{"uri", uri}}}})["data"];
    // EXEC and ENDE are commands; the line between them one "macro" token (type 2).
    EXPECT_EQ(data.get<std::vector<int>>(),
              (std::vector<int> {0, 0, 4, 0, 0, 1, 0, 10, 2, 0, 1, 0, 4, 0, 0}))
        << data.dump();
}

TEST_F(Server, FoldsBlocks)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "/* a\r\nb */\r\ncmp eax, 1\r\nifeq\r\nexec\r\nnop\r\nende\r\nendif\r\n");
    const Json folds =
        m_client.result("textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(folds, Json::parse(R"([{"startLine":0,"endLine":1,"kind":"comment"},
                                     {"startLine":3,"endLine":7,"kind":"region"},
                                     {"startLine":4,"endLine":6,"kind":"region"}])"));
}

// Folds stand on the engine's lines, given on the protocol's: here a lone CR before the IF.
TEST_F(Server, FoldsOnTheProtocolsLines)
{
    m_client.initialize();
    const std::string uri = uriOf("b.osc");
    m_client.open(uri, "nop\rnop\r\nifeq\r\nmov x, 1\r\nendif\r\n");
    const Json folds =
        m_client.result("textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(folds, Json::parse(R"([{"startLine":2,"endLine":4,"kind":"region"}])"));
}

} // namespace
} // namespace quorvane::lsp

namespace quorvane::lsp {
namespace {

// Starts each test with an initialized client and one open script that uses a label from an #inc
// file. That file is only on disk, so answers about "helper" show that places in unopened files
// work too.
class Navigation : public Server
{
protected:
    // The base comes first, since it creates the folder lib.osc is written to. The #inc file must
    // exist before the script is opened, because opening analyses it.
    void SetUp() override
    {
        Server::SetUp();
        quorvane::test::writeBytes(m_scripts / "lib.osc",
                                   encodeCodePage("// 库\r\nhelper:\r\nret\r\n")->bytes());
        m_client.initialize();
        m_client.open(m_uri, m_text);
    }

    const std::string m_uri = uriOf("main.osc");
    const std::string m_text = "#inc \"lib.osc\"\r\n"
                               "start:\r\n"
                               "mov count, 1\r\n"
                               "call helper\r\n"
                               "add count, 1\r\n"
                               "jmp start\r\n";
};

// A range within one line, with the end exclusive: range(1, 0, 5) covers "start" without its
// colon.
Json range(int line, int start, int end)
{
    return {{"start", LspClient::at(line, start)}, {"end", LspClient::at(line, end)}};
}

TEST_F(Navigation, GoesToDefinitionsAlsoInIncludeFiles)
{
    EXPECT_EQ(m_client.result("textDocument/definition", LspClient::place(m_uri, 5, 5)),
              (Json {{"uri", m_uri}, {"range", range(1, 0, 5)}}));
    EXPECT_EQ(m_client.result("textDocument/definition", LspClient::place(m_uri, 3, 6)),
              (Json {{"uri", uriOf("lib.osc")}, {"range", range(1, 0, 6)}}));
    // A command word has no definition, which is answered with null.
    EXPECT_TRUE(
        m_client.result("textDocument/definition", LspClient::place(m_uri, 2, 1)).is_null());
}

TEST_F(Navigation, FindsReferencesAndHighlightsThem)
{
    Json params = LspClient::place(m_uri, 2, 5);
    params["context"] = {{"includeDeclaration", true}};
    EXPECT_EQ(m_client.result("textDocument/references", params),
              (Json {{{"uri", m_uri}, {"range", range(2, 4, 9)}},
                     {{"uri", m_uri}, {"range", range(4, 4, 9)}}}));
    params["context"]["includeDeclaration"] = false;
    EXPECT_EQ(m_client.result("textDocument/references", params).size(), 1u);

    // Kind 3 is the protocol's "write" and 2 its "read": a label's definition is marked as a write
    // and the jump to it as a read.
    EXPECT_EQ(m_client.result("textDocument/documentHighlight", LspClient::place(m_uri, 1, 2)),
              (Json {{{"range", range(1, 0, 5)}, {"kind", 3}},
                     {{"range", range(5, 4, 9)}, {"kind", 2}}}));
}

TEST_F(Navigation, RenamesEveryOccurrenceOrSaysWhyNot)
{
    EXPECT_EQ(m_client.result("textDocument/prepareRename", LspClient::place(m_uri, 3, 8)),
              (Json {{"range", range(3, 5, 11)}, {"placeholder", "helper"}}));
    EXPECT_TRUE(
        m_client.result("textDocument/prepareRename", LspClient::place(m_uri, 0, 1)).is_null());

    Json params = LspClient::place(m_uri, 3, 8);
    params["newName"] = "assist";
    // The edit covers both files, including lib.osc, which the client has not opened. Renaming the
    // call alone would leave it without its label.
    const Json edit = m_client.result("textDocument/rename", params);
    EXPECT_EQ(edit["changes"][m_uri], (Json {{{"range", range(3, 5, 11)}, {"newText", "assist"}}}));
    EXPECT_EQ(edit["changes"][uriOf("lib.osc")],
              (Json {{{"range", range(1, 0, 6)}, {"newText", "assist"}}}));

    // A register is no name for a variable; a name already taken is refused too.
    for (const char *refused : {"eax", "start"}) {
        // Each refused name needs its own place: "eax" is tried on the variable "count", and
        // "start", which this script already defines, on the label "helper".
        params = std::string_view(refused) == "eax" ? LspClient::place(m_uri, 2, 5)
                                                    : LspClient::place(m_uri, 3, 8);
        params["newName"] = refused;
        const Json answer = m_client.request("textDocument/rename", params);
        ASSERT_TRUE(answer.contains("error")) << refused;
        // The protocol's "request failed": the request is well formed, but it cannot be carried
        // out. The message tells the user why.
        EXPECT_EQ(answer["error"]["code"], -32803);
        EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
    }
}

TEST_F(Navigation, HoversOverALabelWithItsDefinitionLine)
{
    const Json hover = m_client.result("textDocument/hover", LspClient::place(m_uri, 3, 7));
    const std::string value = hover["contents"]["value"];
    EXPECT_NE(value.find("lib.osc:2"), std::string::npos) << value;
    EXPECT_NE(value.find("```ollyscript\nhelper:\n```"), std::string::npos) << value;
}

TEST_F(Navigation, ListsTheLabelsAndVariables)
{
    const Json symbols =
        m_client.result("textDocument/documentSymbol", {{"textDocument", {{"uri", m_uri}}}});
    // "helper" is not listed, as it is defined in the #inc file and not in this document.
    ASSERT_EQ(symbols.size(), 2u) << symbols.dump();
    EXPECT_EQ(symbols[0]["name"], "start");
    // 12 is the protocol's kind for a function, used for labels, and 13 the one for a variable.
    EXPECT_EQ(symbols[0]["kind"], 12);
    EXPECT_EQ(symbols[1]["name"], "count");
    EXPECT_EQ(symbols[1]["kind"], 13);
    EXPECT_EQ(symbols[1]["location"]["range"], range(2, 4, 9));

    LspClient nested(m_program);
    // Only a client that supports nested symbols gets two ranges: the whole statement, 12
    // characters of "mov count, 1", and within it the name from 4 to 9.
    nested.initialize(
        {{"textDocument", {{"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}});
    nested.open(m_uri, m_text);
    const Json tree =
        nested.result("textDocument/documentSymbol", {{"textDocument", {{"uri", m_uri}}}});
    EXPECT_EQ(tree[1]["range"], range(2, 0, 12));
    EXPECT_EQ(tree[1]["selectionRange"], range(2, 4, 9));
}

TEST_F(Server, OffersTheFixesOfTheFindingsInRange)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "start:\r\nmvo eax, 1\r\njmp strat\r\n");
    const Json actions = m_client.result("textDocument/codeAction",
                                         {{"textDocument", {{"uri", uri}}},
                                          {"range", range(1, 0, 0)},
                                          {"context", {{"diagnostics", Json::array()}}}});
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["diagnostics"][0]["code"], "unknown-command");
    EXPECT_EQ(actions[0]["isPreferred"], false) << "the nearest command is a suggestion";
    EXPECT_EQ(actions[0]["edit"]["changes"][uri],
              (Json {{{"range", range(1, 0, 3)}, {"newText", "mov"}}}));

    // Applied, each fix removes its finding.
    for (int line = 1; line <= 2; ++line) {
        const Json fixes = m_client.result("textDocument/codeAction",
                                           {{"textDocument", {{"uri", uri}}},
                                            {"range", range(line, 0, 9)},
                                            {"context", Json::object()}});
        ASSERT_EQ(fixes.size(), 1u) << line;
        const Json edit = fixes[0]["edit"]["changes"][uri][0];
        // The edit goes back as a change just as it came, so its range must be in the same unit
        // and on the same lines that the server reads changes in.
        m_client.change(uri, line + 1, {{{"range", edit["range"]}, {"text", edit["newText"]}}});
    }
    EXPECT_EQ(m_client.diagnostics(uri)["diagnostics"], Json::array());

    EXPECT_EQ(m_client.result("textDocument/codeAction",
                              {{"textDocument", {{"uri", uri}}},
                               {"range", range(1, 0, 0)},
                               {"context", {{"only", {"refactor"}}}}}),
              Json::array());

    const std::string certain = uriOf("b.osc");
    m_client.open(certain, "mov x, 0x10\r\n");
    const Json hex = m_client.result("textDocument/codeAction",
                                     {{"textDocument", {{"uri", certain}}},
                                      {"range", range(0, 0, 11)},
                                      {"context", Json::object()}});
    ASSERT_EQ(hex.size(), 1u) << hex.dump();
    // A preferred action is one an editor may apply without asking for a choice, which suits a
    // number in the wrong notation but not a guessed command name.
    EXPECT_EQ(hex[0]["isPreferred"], true) << "a certain fix";
}

TEST_F(Server, PointsToRelatedPlaces)
{
    m_client.initialize();
    const std::string uri = uriOf("a.osc");
    m_client.open(uri, "start:\r\nret\r\nstart:\r\n");
    const Json found = m_client.diagnostics(uri)["diagnostics"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["code"], "duplicate-label");
    EXPECT_EQ(found[0]["relatedInformation"][0]["location"],
              (Json {{"uri", uri}, {"range", range(0, 0, 5)}}));
}

} // namespace
} // namespace quorvane::lsp

namespace quorvane::lsp {
namespace {

TEST(ServerCatalogue, WarnsOnceWhenThereIsNoneAndChecksWithTheEnginesCommands)
{
    // A folder without a catalogue file. It is declared before the client, so it outlives the
    // server that reads from it.
    TempFolder empty;
    LspClient client(empty.path());
    client.initialize();
    const std::string uri = fileUriOf(empty.path() / "a.osc");
    client.open(uri, "mov x, 1\r\nmvo x, 1\r\n");
    // MOV is still known and only "mvo" is reported, so the commands come from somewhere other
    // than the file.
    EXPECT_EQ(client.diagnostics(uri)["diagnostics"].size(), 1u);
    // A second analysis, which gives the server a chance to repeat its warning. The count of one
    // below shows that it does not.
    client.change(uri, 2, {{{"text", "mvo x, 2\r\n"}}});
    EXPECT_EQ(client.diagnostics(uri)["diagnostics"].size(), 1u);
    std::vector<std::string> warnings;
    for (const auto &message : client.sent()) {
        if (message.value("method", "") == "window/showMessage")
            warnings.push_back(message["params"]["message"]);
    }
    ASSERT_EQ(warnings.size(), 1u);
    // The log says the same, with the file.
    EXPECT_NE(warnings[0].find(std::string(catalogueFileName)), std::string::npos) << warnings[0];
    EXPECT_NE(client.log().find(warnings[0]), std::string::npos) << client.log();
}

} // namespace
} // namespace quorvane::lsp

namespace quorvane::lsp {
namespace {

// Completion and signature help in one document that each test fills with its own text. The client
// offers no capabilities, so columns are UTF-16 and each item carries its own range.
class Completing : public Server
{
protected:
    void SetUp() override
    {
        Server::SetUp();
        m_client.initialize();
    }

    // Opens the same URI again with a higher version instead of closing it first, so one test can
    // ask about several texts in turn. The place is where the cursor stands, just after what was
    // typed.
    Json complete(const std::string &text, int line, int character)
    {
        m_client.open(m_uri, text, ++m_version);
        return m_client.result("textDocument/completion", LspClient::place(m_uri, line, character));
    }
    // Keeps the order of the list, so comparisons with it check the sorting too.
    static std::vector<std::string> labels(const Json &list)
    {
        std::vector<std::string> names;
        for (const auto &item : list["items"])
            names.push_back(item["label"]);
        return names;
    }

    const std::string m_uri = uriOf("a.osc");
    int m_version = 0;
};

TEST_F(Completing, OffersCommandsWithTheirSyntaxAtTheStartOfALine)
{
    const Json list = complete("start:\r\nm\r\n", 1, 1);
    // The one letter typed is the prefix, and the commands starting with it come in alphabetical
    // order.
    EXPECT_EQ(labels(list), (std::vector<std::string> {"MOV", "MSG"}));
    const Json mov = list["items"][0];
    EXPECT_EQ(mov["detail"], "MOV dest, src [, maxsize]");
    EXPECT_EQ(mov["documentation"]["value"], "把 src 复制到 dest");
    EXPECT_EQ(mov["kind"], 3);
    // The range covers the typed "m", so accepting the item replaces it instead of adding to it.
    // The new text is in lower case to match.
    EXPECT_EQ(mov["textEdit"]["range"], range(1, 0, 1));
    EXPECT_EQ(mov["textEdit"]["newText"], "mov");
}

// Clients that match prefixes case-sensitively find a command typed in lower case, and each
// inserts it in the case being typed.
TEST_F(Completing, MatchesAndInsertsCommandsInTheWritersCase)
{
    struct Case
    {
        const char *script;
        int line;
        int character;
        const char *text; // of MSG
    };
    // The first two rows take the case from the letters typed. In the last two nothing is typed
    // yet, so it comes from the commands already in the script.
    const Case cases[] = {
        {"ms\r\n", 0, 2, "msg"},
        {"MS\r\n", 0, 2, "MSG"},
        {"MOV x, 1\r\nLOG x\r\n\r\n", 2, 0, "MSG"},
        {"log x\r\n\r\n", 1, 0, "msg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const Json list = complete(c.script, c.line, c.character);
        const auto msg = std::find_if(list["items"].begin(), list["items"].end(),
                                      [](const Json &item) { return item["label"] == "MSG"; });
        // The iterator is used below, so reaching the end must stop the test here. It points into
        // the list, which is kept in a named value for that reason.
        ASSERT_NE(msg, list["items"].end()) << list.dump();
        // Left out where it is the label.
        EXPECT_EQ(msg->value("filterText", "MSG"), c.text);
        EXPECT_EQ(msg->value("insertText", "MSG"), c.text);
        EXPECT_EQ((*msg)["textEdit"]["newText"], c.text);
    }
    // A GPI keyword is inserted in upper case, found in the case typed.
    const Json keyword = complete("gpi proc\r\n", 0, 8);
    ASSERT_EQ(labels(keyword), (std::vector<std::string> {"PROCESSID", "PROCESSNAME"}));
    // The filter text follows the typed "proc" so that a client that compares case finds the item,
    // while the text inserted stays PROCESSID.
    EXPECT_EQ(keyword["items"][0]["filterText"], "processid");
    EXPECT_EQ(keyword["items"][0]["textEdit"]["newText"], "PROCESSID");
    EXPECT_EQ(keyword["items"][0]["kind"], 14);
}

TEST_F(Completing, GivesTheRangeOnceToAClientThatTakesItForAllItems)
{
    LspClient client(m_program);
    // A client of its own, because the fixture's is already initialized without this capability.
    client.initialize(
        {{"textDocument",
          {{"completion", {{"completionList", {{"itemDefaults", {"editRange"}}}}}}}}});
    client.open(m_uri, "start:\r\nm\r\n");
    const Json list = client.result("textDocument/completion", LspClient::place(m_uri, 1, 1));
    EXPECT_EQ(list["itemDefaults"]["editRange"], range(1, 0, 1));
    ASSERT_EQ(list["items"].size(), 2u);
    // The range must not be given twice: with the shared range in the defaults, an item names only
    // its text.
    EXPECT_FALSE(list["items"][0].contains("textEdit"));
    EXPECT_EQ(list["items"][0]["textEditText"], "mov");
}

TEST_F(Completing, OffersLabelsAfterAJumpAndValuesElsewhere)
{
    // After a jump the two labels starting with "st" are offered, and the range is the part
    // already typed, columns 4 to 6 of the line.
    const Json jump = complete("start:\r\nstop:\r\nmov count, 1\r\njmp st\r\n", 3, 6);
    EXPECT_EQ(labels(jump), (std::vector<std::string> {"start", "stop"}));
    EXPECT_EQ(jump["items"][0]["textEdit"]["range"], range(3, 4, 6));

    // In an operand of MOV the variable of the line above is offered. Kind 6 is the protocol's
    // variable, unlike the 3 used for commands.
    const Json value = complete("mov count, 1\r\nmov x, co\r\n", 1, 9);
    EXPECT_EQ(labels(value), (std::vector<std::string> {"count"}));
    EXPECT_EQ(value["items"][0]["kind"], 6);

    // Inside a comment nothing is offered.
    EXPECT_TRUE(complete("// mo\r\n", 0, 5)["items"].empty());
}

TEST_F(Completing, ReplacesTheWordCountedInTheNegotiatedUnit)
{
    // The typed word is "中" (one UTF-16 unit) and U+20000 (two).
    const Json list = complete(
        "mov \xE4\xB8\xAD\xF0\xA0\x80\x80z, 1\r\nmov x, \xE4\xB8\xAD\xF0\xA0\x80\x80\r\n", 1, 10);
    ASSERT_EQ(labels(list), (std::vector<std::string> {"\xE4\xB8\xAD\xF0\xA0\x80\x80z"}));
    // The word starts at 7, after "mov x, ", and has 1 + 2 units, so it ends at the cursor's
    // column 10. Counted in bytes the end would be 14.
    EXPECT_EQ(list["items"][0]["textEdit"]["range"], range(1, 7, 10));
}

TEST_F(Completing, ShowsTheSyntaxLineWithTheActiveOperand)
{
    m_client.open(m_uri, "mov x, 1\r\njmp \r\nret\r\n");
    // Column 7 is after the comma, so the second operand is active, which is index 1. Column 4
    // below is still in the first.
    const Json second =
        m_client.result("textDocument/signatureHelp", LspClient::place(m_uri, 0, 7));
    ASSERT_EQ(second["signatures"].size(), 1u) << second.dump();
    EXPECT_EQ(second["signatures"][0]["label"], "MOV dest, src [, maxsize]");
    // The labels are offsets into the syntax line and not names: "dest" is at 4 to 8, "src" at 10
    // to 13 and "maxsize" at 17 to 24, without the bracket and comma around it.
    EXPECT_EQ(second["signatures"][0]["parameters"],
              Json::parse(R"([{"label":[4,8]},{"label":[10,13]},{"label":[17,24]}])"));
    EXPECT_EQ(second["activeParameter"], 1);
    const Json first = m_client.result("textDocument/signatureHelp", LspClient::place(m_uri, 0, 4));
    EXPECT_EQ(first["activeParameter"], 0);
    // Nothing is typed after "jmp " yet; the space after the command is enough to show its syntax.
    const Json jump = m_client.result("textDocument/signatureHelp", LspClient::place(m_uri, 1, 4));
    EXPECT_EQ(jump["signatures"][0]["label"], "JMP label");
    // On the command word, and after a command without operands: no syntax to show.
    EXPECT_TRUE(
        m_client.result("textDocument/signatureHelp", LspClient::place(m_uri, 0, 1)).is_null());
    EXPECT_TRUE(
        m_client.result("textDocument/signatureHelp", LspClient::place(m_uri, 2, 3)).is_null());
}

} // namespace
} // namespace quorvane::lsp
