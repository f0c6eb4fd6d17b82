#include "table_code_page.h"

#include "catalogue/catalogue_commands.h"
#include "language/analyzer.h"
#include "language/lexer.h"
#include "script/script_file.h"
#include "translation/translation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
std::size_t qv_result_size();
const char *qv_set_language(const char *locale);
const char *qv_open(const char *bytes, std::size_t size);
const char *qv_save(const char *original, std::size_t size, const char *text, std::size_t textSize);
const char *qv_refusal();
const char *qv_analyse(const char *text, std::size_t size);
const char *qv_edit(const char *edits, std::size_t size);
const char *qv_tokens(int first, int last);
const char *qv_hover(int line, int column);
const char *qv_complete(int line, int column);
const char *qv_explain(const char *name);
}

namespace {

using namespace quorvane;
using Json = nlohmann::json;
using namespace std::string_literals;

TEST(TableCodePage, DecodesEveryOneAndTwoByteSequenceAsTheConverter)
{
    for (unsigned first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        const auto expected = decodeWithOffsets(one, TextEncoding::CodePage936);
        const auto actual = web::decodeTableCodePage(one);
        ASSERT_EQ(actual.text, expected.text) << first;
        ASSERT_EQ(actual.offsets, expected.offsets) << first;
        for (unsigned second = 0; second < 256; ++second) {
            const std::string two {static_cast<char>(first), static_cast<char>(second)};
            const auto pair = decodeWithOffsets(two, TextEncoding::CodePage936);
            const auto table = web::decodeTableCodePage(two);
            ASSERT_EQ(table.text, pair.text) << first << ' ' << second;
            ASSERT_EQ(table.offsets, pair.offsets) << first << ' ' << second;
        }
    }
}

TEST(TableCodePage, EncodesEveryUnitAsTheConverter)
{
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const std::u16string text(1, static_cast<char16_t>(unit));
        ASSERT_EQ(web::encodeTableCodePage(text).bytes,
                  encodeUtf16(text, TextEncoding::CodePage936))
            << unit;
    }
}

TEST(TableCodePage, RefusesWhatTheConverterRefusesWhereTheConverterDoes)
{
    // A placeholder before a byte that would complete it; before one that would not; a
    // character beyond the code page; a lone surrogate.
    const std::u16string cases[] = {u"a\u2881A",     u"a\u2881 b",    u"\u2881\u2882",
                                    u"\u2881\u4E2D", u"x\U0001F600y", u"\u2881\u00E9"};
    for (const auto &text : cases) {
        const auto table = web::encodeTableCodePage(text);
        const auto expected = encodeUtf16(text, TextEncoding::CodePage936);
        EXPECT_EQ(table.bytes, expected);
        if (!expected) {
            const auto utf8 = utf16ToUtf8(text);
            const auto reported = encodeCodePageReporting(utf8);
            EXPECT_EQ(table.refused, reported.refused);
            EXPECT_EQ(utf16ToUtf8(text.substr(0, table.refusedUnit)).size(), reported.refusedAt);
        }
    }
}

// The findings of a text, as the page has them: those of the text before, with the ones the
// module says changed replaced.
Json spliced(const char *result)
{
    static Json findings = Json::array();
    const auto answer = Json::parse(result);
    const auto head = answer["head"].get<std::size_t>();
    const auto tail = answer["tail"].get<std::size_t>();
    Json spliced = Json::array();
    for (std::size_t i = 0; i < head; ++i)
        spliced.push_back(findings[i]);
    for (const auto &finding : answer["findings"])
        spliced.push_back(finding);
    for (std::size_t i = findings.size() - tail; i < findings.size(); ++i)
        spliced.push_back(findings[i]);
    findings = spliced;
    return findings;
}

Json analysed(const std::string &text)
{
    return spliced(qv_analyse(text.data(), text.size()));
}

Json edited(const Json &edits)
{
    const std::string text = edits.dump();
    return spliced(qv_edit(text.data(), text.size()));
}

std::string opened(const std::string &bytes)
{
    const char *text = qv_open(bytes.data(), bytes.size());
    return std::string(text, qv_result_size());
}

// As the editor holds a text: each line break one LF, a lone CR kept, as the engine keeps it.
std::string editorText(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

std::optional<std::string> saved(const std::string &original, const std::string &text)
{
    const char *bytes = qv_save(original.data(), original.size(), text.data(), text.size());
    if (!bytes)
        return std::nullopt;
    return std::string(bytes, qv_result_size());
}

TEST(WebService, OpensAndSavesBackByteForByte)
{
    const std::string files[] = {
        "// \xD6\xD0\xCE\xC4\xD7\xA2\xCA\xCD\r\nmov eax, 1\r\n"s,
        // 0x80, 0xFF, a lead byte before a line break, the user-defined area, a lone lead at
        // the end, a lead byte before DEL
        "\x80\xFF\x81\r\n\xAA\xA1\xFE\xFE\n\x81\x7F\rtext\x81"s,
        "\xEF\xBB\xBFmov eax, 1\n\r\n\r"s,
        "\r\n\r\n"s,
        "\x00\x01 nul\r\n"s,
    };
    for (const auto &file : files) {
        const std::string text = opened(file);
        EXPECT_EQ(saved(file, text), file);
        // The desktop's reading of the script, with its line breaks as the editor holds them.
        EXPECT_EQ(text, editorText(decodeScript(CodePageBytes(file))));
    }
}

TEST(WebService, SplicesAnEditIntoTheOriginalBytes)
{
    // Mixed line breaks and a placeholder stay as they were around the edited word; a new
    // line gets the file's first line break.
    const std::string file = "mov eax, 1\r\n// \x81\nlog eax\rret\r\n";
    const std::string text = opened(file);
    EXPECT_EQ(text, "mov eax, 1\n// \xE2\xA2\x81\nlog eax\rret\n");
    std::string edited = text;
    edited.replace(edited.find("eax, 1"), 3, "\xE4\xB8\xAD\nebx"); // 中
    EXPECT_EQ(saved(file, edited), "mov \xD6\xD0\r\nebx, 1\r\n// \x81\nlog eax\rret\r\n");
    EXPECT_EQ(saved(file, text + "end"), file + "end");
}

TEST(WebService, RefusesACharacterWithoutACodeAndSaysWhere)
{
    const std::string file = "mov eax, 1\r\n";
    EXPECT_EQ(saved(file, "mov eax, 1\nlog \xF0\x9F\x98\x80\n"), std::nullopt);
    const auto refusal = Json::parse(qv_refusal());
    EXPECT_EQ(refusal["character"], 0x1F600);
    EXPECT_EQ(refusal["line"], 2);
    // A placeholder that an edit put before a letter would read back as another character.
    EXPECT_EQ(saved("\x81 a",
                    "\xE2\xA2\x81"
                    "a"),
              std::nullopt);
}

TEST(WebService, AnswersInUtf16Columns)
{
    // U+1F600 is two UTF-16 units.
    const auto findings = analysed("movv eax, 1\n\xF0\x9F\x98\x80x eax\n");
    ASSERT_EQ(findings.size(), 2u) << findings.dump();
    EXPECT_EQ(findings[0]["code"], "unknown-command");
    EXPECT_EQ(findings[0]["line"], 0);
    EXPECT_EQ(findings[0]["to"], 4);
    EXPECT_EQ(findings[0]["fixes"][0]["edits"][0]["text"], "mov");
    EXPECT_EQ(findings[0]["fixes"][0]["applicability"], "suggestion");
    EXPECT_EQ(findings[1]["line"], 1);
    EXPECT_EQ(findings[1]["from"], 0);
    EXPECT_EQ(findings[1]["to"], 3);
    EXPECT_EQ(findings[1]["severity"], "error");

    analysed("// x\r\n  mov eax, 1\n");
    const auto hover = Json::parse(qv_hover(1, 3));
    ASSERT_TRUE(hover.is_object());
    EXPECT_EQ(hover["from"], 2);
    EXPECT_EQ(hover["to"], 5);
    EXPECT_NE(hover["command"]["syntax"].get<std::string>().find("MOV"), std::string::npos);
    EXPECT_TRUE(Json::parse(qv_hover(1, 7)).is_null());
    EXPECT_TRUE(Json::parse(qv_hover(5, 0)).is_null());

    analysed("start:\nmo\njmp st\n");
    const auto commands = Json::parse(qv_complete(1, 2));
    EXPECT_EQ(commands["from"], 0);
    EXPECT_NE(commands["items"].dump().find("{\"detail\":\"MOV dest, src"), std::string::npos)
        << commands.dump();
    const auto labels = Json::parse(qv_complete(2, 6));
    ASSERT_EQ(labels["items"].size(), 1u);
    EXPECT_EQ(labels["items"][0]["label"], "start");
}

TEST(WebService, FindsWhatTheDesktopFindsInAFileOfAnyEncoding)
{
    const auto commands = loadCommandSet(QUORVANE_CATALOGUE);
    ASSERT_TRUE(commands);
    // UTF-16 either way round, a UTF-8 mark, and code page 936 with a stray lead byte.
    const std::string files[] = {
        "\xFF\xFEm\0o\0v\0 \0e\0a\0x\0,\0 \0\x31\0\r\0\n\0"s,
        "\xFE\xFF\0m\0o\0v\0 \0e\0a\0x\0,\0 \0\x31"s,
        "\xEF\xBB\xBFmov eax, 1\r\njmp nowhere\r\n"s,
        "log \"\x81\"\r\nmovv eax, 1\r\n"s,
        "log 1\rmovv eax, 1\r\nmovv\n"s,
    };
    for (const auto &file : files) {
        const auto desktop =
            language::analyseScript(*commands, decodeScript(CodePageBytes(file))).diagnostics;
        std::vector<std::string> expected;
        for (const auto &finding : desktop)
            expected.push_back(std::to_string(finding.range.line) + " "
                               + std::string(finding.code));
        std::vector<std::string> actual;
        for (const auto &finding : analysed(opened(file)))
            actual.push_back(std::to_string(finding["line"].get<int>()) + " "
                             + finding["code"].get<std::string>());
        EXPECT_EQ(actual, expected);
        EXPECT_FALSE(expected.empty());
    }
}

// Four numbers a token, as qv_tokens answers.
std::vector<std::int32_t> tokenNumbers(int first, int last)
{
    const char *bytes = qv_tokens(first, last);
    std::vector<std::int32_t> numbers(qv_result_size() / 4);
    if (!numbers.empty())
        std::memcpy(numbers.data(), bytes, numbers.size() * 4);
    return numbers;
}

TEST(WebService, LexesAnyLinesAsTheWholeScriptIsLexed)
{
    const auto commands = loadCommandSet(QUORVANE_CATALOGUE);
    ASSERT_TRUE(commands);
    // The numbers of lines first to last as lexDocument reads the whole text.
    const auto lexed = [&](const std::string &text, std::size_t first, std::size_t last) {
        const auto document = language::lexDocument(*commands, text, language::ColumnUnit::Utf16,
                                                    language::LineBreaks::Engine);
        std::vector<std::int32_t> numbers;
        for (std::size_t line = first; line <= std::min(last, document.lineCount() - 1); ++line)
            for (const auto &token : document.lineTokens(line))
                numbers.insert(numbers.end(),
                               {static_cast<std::int32_t>(line),
                                static_cast<std::int32_t>(token.start),
                                static_cast<std::int32_t>(token.length),
                                static_cast<std::int32_t>(token.kind)});
        return numbers;
    };
    // A comment and an EXEC block carry their state across lines; a UTF-8 mark, a lone CR
    // and a character of two UTF-16 units move columns.
    const std::string text = "\xEF\xBB\xBFmov eax, 1\r\n/* a\r\nmov */ log \"\xF0\x9F\x98\x80\"\r\n"
                             "exec\r\nmov eax, 1\rret\r\nende\r\njmp start\r\nstart:";
    analysed(text);
    // Lines far down first, then ones above them, then all and beyond the end.
    EXPECT_EQ(tokenNumbers(4, 5), lexed(text, 4, 5));
    EXPECT_EQ(tokenNumbers(1, 2), lexed(text, 1, 2));
    EXPECT_EQ(tokenNumbers(0, 20), lexed(text, 0, 7));
    EXPECT_TRUE(tokenNumbers(8, 9).empty());
    EXPECT_TRUE(tokenNumbers(-1, 3).empty());
    // A new script is lexed from its own first line.
    const std::string comment = "/* open\r\nmov eax, 1\r\nmov */ log 1\r\nret";
    analysed(comment);
    EXPECT_EQ(tokenNumbers(1, 3), lexed(comment, 1, 3));
    // An edit above lexed lines changes the states they start in; one below keeps them.
    for (const std::string &edited : {"// open\r\nmov eax, 1\r\nmov */ log 1\r\nret"s,
                                      "// open\r\nmov eax, 1\r\nmov */ log 1\r\nret 1"s,
                                      "// open\r\nmov eax, 1 /*\r\nmov */ log 1\r\nret 1"s}) {
        analysed(edited);
        EXPECT_EQ(tokenNumbers(2, 3), lexed(edited, 2, 3)) << edited;
    }
}

TEST(WebService, KeepsALoneCrInsideItsLineAsTheEngineDoes)
{
    // 中 in code page 936; a CR before a CR LF is the line's own too.
    const std::string file = "mov \xD6\xD0\r, 0x10\r\nmovv\r\r\nmov eax, 1\n";
    const std::string text = opened(file);
    EXPECT_EQ(text, "mov \xE4\xB8\xAD\r, 0x10\nmovv\r\nmov eax, 1\n");
    // The page joins its lines with CR LF for the analysis.
    const auto findings = analysed("mov \xE4\xB8\xAD\r, 0x10\r\nmovv\r\r\nmov eax, 1\r\n");
    ASSERT_EQ(findings.size(), 2u) << findings.dump();
    EXPECT_EQ(findings[0]["code"], "hex-prefix");
    EXPECT_EQ(findings[0]["line"], 0);
    EXPECT_EQ(findings[0]["from"], 8);
    EXPECT_EQ(findings[1]["code"], "unknown-command");
    EXPECT_EQ(findings[1]["line"], 1);
    EXPECT_EQ(findings[1]["to"], 4); // the engine ends a command word at a CR
    EXPECT_EQ(saved(file, text), file);
    const auto hover = Json::parse(qv_hover(2, 1));
    ASSERT_TRUE(hover.is_object());
    EXPECT_EQ(hover["command"]["name"], "MOV");
}

TEST(WebService, SendsTheFindingsThatAnEditChanged)
{
    // Each text after the one before it, spliced as the page splices them, against the same
    // text analysed after an empty one, sent whole.
    const std::string texts[] = {
        "movv 1\njmp a\nmovv 2\njmp b\nmovv 3\n",
        "movv 1\njmp a\nxmovv 2\njmp b\nmovv 3\n", // a finding more, the others kept
        "movv 1\njmp a\n\xF0\x9F\x98\x80xmovv 2\njmp b\nmovv 3\n", // its columns move
        "movv 1\njmp a\n\xF0\x9F\x98\x80xmovv 2\n\njmp b\nmovv 3\n", // the lines below move
        "movv 1\njmp a\n\xF0\x9F\x98\x80xmovv 2\n\njmp b\nmovv 3\n",
        "",
    };
    for (const auto &text : texts) {
        const Json spliced = analysed(text);
        analysed("");
        EXPECT_EQ(spliced, analysed(text)) << text;
    }
    // An edit that changes no finding sends none.
    const std::size_t count = analysed(texts[0]).size();
    const std::string typed = texts[0] + "  ";
    const auto answer = Json::parse(qv_analyse(typed.data(), typed.size()));
    EXPECT_EQ(answer["findings"].size(), 0u) << answer.dump();
    EXPECT_EQ(answer["head"].get<std::size_t>() + answer["tail"].get<std::size_t>(), count);
    // The page's findings and the module's text agree again.
    qv_analyse("", 0);
    analysed("");
}

TEST(WebService, EditsTheTextItHoldsAsTheEditorDoes)
{
    struct Case
    {
        const char *name;
        std::string before;
        Json edits; // [first line, column, last line, column, text], as the editor sends them
        std::string after; // as the module analyses it: lines joined with CR LF
    };
    const Case cases[] = {
        {"a letter typed", "mov eax, 1\r\njmp a\r\n", R"([[1, 0, 1, 0, "x"]])"_json,
         "mov eax, 1\r\nxjmp a\r\n"},
        {"a line break typed", "mov eax, 1\r\njmp a\r\n", R"([[0, 10, 0, 10, "\nmovv"]])"_json,
         "mov eax, 1\r\nmovv\r\njmp a\r\n"},
        {"lines joined", "mov eax, 1\r\njmp a\r\nret\r\n", R"([[0, 3, 2, 0, " "]])"_json,
         "mov ret\r\n"},
        {"two places at once", "movv 1\r\nmovv 2\r\n",
         R"([[0, 3, 0, 4, ""], [1, 0, 1, 4, "jmp"]])"_json, "mov 1\r\njmp 2\r\n"},
        {"columns in UTF-16 units", "log \"\xF0\x9F\x98\x80\" movv\r\n",
         R"([[0, 9, 0, 9, "x"]])"_json, "log \"\xF0\x9F\x98\x80\" xmovv\r\n"},
        {"a lone CR stays in its line", "log 1\rmovv\r\nret", R"([[0, 7, 0, 8, "x"]])"_json,
         "log 1\rmxvv\r\nret"},
        {"all of it replaced", "movv\r\n", R"([[0, 0, 1, 0, "jmp a\nret"]])"_json, "jmp a\r\nret"},
    };
    for (const auto &c : cases) {
        analysed(c.before);
        const Json findings = edited(c.edits);
        analysed("");
        EXPECT_EQ(findings, analysed(c.after)) << c.name;
        // The module holds the edited text: analysing it again changes no finding.
        analysed(c.before);
        edited(c.edits);
        const auto again = Json::parse(qv_analyse(c.after.data(), c.after.size()));
        EXPECT_EQ(again["findings"].size(), 0u) << c.name;
        EXPECT_EQ(again["head"].get<std::size_t>() + again["tail"].get<std::size_t>(),
                  findings.size())
            << c.name;
        qv_analyse("", 0);
        analysed("");
    }
}

TEST(WebService, HoversAsTheLanguageServerDoes)
{
    // A label's use and its definition, a variable's, a finding with its repair, a command
    // word; columns in UTF-16 units after a character of two.
    analysed("\xF0\x9F\x98\x80: // x\nvar v\nstart:\n  jmp start\n  movv eax, 1\n"
             "  jmp \xF0\x9F\x98\x80\n  mov v, 1\n");
    const auto label = Json::parse(qv_hover(3, 8));
    ASSERT_TRUE(label.is_object()) << "label";
    EXPECT_EQ(label["line"], 3);
    EXPECT_EQ(label["from"], 6);
    EXPECT_EQ(label["to"], 11);
    EXPECT_EQ(label["definition"], Json({{"place", ""}, {"text", "start:"}}));
    EXPECT_TRUE(label["findings"].empty());
    EXPECT_FALSE(label.contains("command"));
    const auto wide = Json::parse(qv_hover(5, 7));
    ASSERT_TRUE(wide.is_object()) << "wide";
    EXPECT_EQ(wide["from"], 6);
    EXPECT_EQ(wide["to"], 8);
    EXPECT_EQ(wide["definition"]["text"], "\xF0\x9F\x98\x80: // x");
    const auto variable = Json::parse(qv_hover(6, 6));
    ASSERT_TRUE(variable.is_object()) << "variable";
    EXPECT_EQ(variable["definition"]["text"], "var v");
    const auto finding = Json::parse(qv_hover(4, 3));
    ASSERT_TRUE(finding.is_object()) << "finding";
    ASSERT_EQ(finding["findings"].size(), 1u) << finding.dump();
    EXPECT_EQ(finding["findings"][0]["code"], "unknown-command");
    EXPECT_EQ(finding["findings"][0]["fixes"][0]["edits"][0]["text"], "mov");
    EXPECT_EQ(finding["from"], 2);
    EXPECT_EQ(finding["to"], 6);

    // The command's description in the language the page speaks: the catalogue's own in
    // Chinese.
    const auto description = [] {
        return Json::parse(qv_hover(3, 3))["command"]["description"].get<std::string>();
    };
    ASSERT_EQ(std::string(qv_set_language("en-US")), "en");
    const std::string english = description();
    ASSERT_EQ(std::string(qv_set_language("zh-CN")), "zh");
    const std::string chinese = description();
    EXPECT_EQ(english, commandDescriptionIn(Language::english(), "jmp"));
    const auto catalogue = loadCommandSet(QUORVANE_CATALOGUE, true);
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(
        chinese,
        catalogue->catalogue()[static_cast<std::size_t>(catalogue->find("jmp")->catalogueIndex)]
            .description);
    EXPECT_NE(english, chinese);
}

TEST(WebService, ExplainsACode)
{
    const auto explained = Json::parse(qv_explain("unknown-command"));
    EXPECT_EQ(explained["severity"], "error");
    EXPECT_NE(explained["explanation"].get<std::string>().find(
                  "\xE9\x94\x99\xE8\xAF\xAF\xE7\x9A\x84\xE5\x86\x99\xE6\xB3\x95"),
              std::string::npos); // 错误的写法
    EXPECT_TRUE(Json::parse(qv_explain("no-such-code")).is_null());
}

TEST(WebService, ExplainsInTheLanguageItIsGiven)
{
    const auto summary = [] {
        return Json::parse(qv_explain("missing-label"))["summary"].get<std::string>();
    };
    ASSERT_EQ(std::string(qv_set_language("zh-CN")), "zh");
    const std::string chinese = summary();
    EXPECT_EQ(std::string(qv_set_language("en-US")), "en");
    const std::string english = summary();
    EXPECT_NE(english, chinese);
    EXPECT_EQ(english, translationOf(Language::english(), chinese));
    EXPECT_EQ(std::string(qv_set_language("zh-CN")), "zh");
    EXPECT_EQ(summary(), chinese);
}

} // namespace
