/*
 * Checks that script text survives the way from file bytes to UTF-8 text and back. Bytes are
 * decoded from code page 936, lines are split, added and joined as strings, and the text is
 * encoded again before it is written. Encoding adds one CR LF at the end, so a round trip expects
 * the input plus that break. A character that cannot be encoded stops a save before the file
 * changes. #inc files come from an overlay of open documents or are read and decoded like the
 * script itself. The file tests share a fixture with a temporary folder.
 */
#include "catalogue/catalogue_file.h"
#include "catalogue/command_details.h"
#include "core_steps.h"
#include "platform/code_page.h"
#include "script/example_scripts.h"
#include "script/script_file.h"
#include "script/script_includes.h"
#include "script/script_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

TEST(ScriptText, BlankMeansOnlySpaces)
{
    for (const char *blank : {"", " ", "    "})
        EXPECT_TRUE(isBlank(blank)) << '"' << blank << '"';
    // A tab, a line break and the ideographic space U+3000 count as content, so appendCommand adds
    // to a script that holds only a tab instead of replacing it.
    for (const char *text : {"\t", "\r\n", " a ", "\xE3\x80\x80"})
        EXPECT_FALSE(isBlank(text)) << '"' << text << '"';
}

TEST(ScriptText, AppendingACommand)
{
    // A blank script is replaced by the name; otherwise CR LF goes between them, whatever the
    // script ends with. A script that already ends in CR LF therefore gets an empty line before
    // MOV. The name goes in as it is, blanks included, and an empty one adds just the break.
    const struct
    {
        const char *script;
        const char *name;
        const char *expected;
    } cases[] = {
        {"", "MOV", "MOV"},
        {"   ", "MOV", "MOV"},
        {"BP eip", "MOV", "BP eip\r\nMOV"},
        {"BP eip  ", "MOV", "BP eip  \r\nMOV"},
        {"BP eip\r\n", "MOV", "BP eip\r\n\r\nMOV"},
        {"\r\n", "MOV", "\r\n\r\nMOV"},
        {"\t", "MOV", "\t\r\nMOV"},
        {"MOV", "MOV", "MOV\r\nMOV"},
        {"BP eip", "", "BP eip\r\n"},
        {"  ", "", ""},
        {"x", " MOV ", "x\r\n MOV "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appendCommand(c.script, c.name), c.expected) << '"' << c.script << '"';
}

TEST(ScriptText, LinesKeepTheirOwnBreaks)
{
    using E = LineEnding;
    // Each break becomes one LF in the text and one entry in the list. CR CR LF LF LF CR reads as
    // CR, CR LF, LF, LF, CR, while LF CR is two breaks. A last line without a break has no entry.
    // The strings with a NUL need their length, or they would end there.
    const struct
    {
        std::string script;
        std::string lines;
        std::vector<LineEnding> breaks;
    } cases[] = {
        {"", "", {}},
        {"a", "a", {}},
        {"a\r\n", "a\n", {E::CrLf}},
        {"a\nb", "a\nb", {E::Lf}},
        {"a\rb\r", "a\nb\n", {E::Cr, E::Cr}},
        {"\r\r\n\n\n\r", "\n\n\n\n\n", {E::Cr, E::CrLf, E::Lf, E::Lf, E::Cr}},
        {"x\n\ry", "x\n\ny", {E::Lf, E::Cr}},
        {std::string("a\0\tb\r\n", 6), std::string("a\0\tb\n", 5), {E::CrLf}},
    };
    for (const auto &c : cases) {
        const auto lines = splitLineBreaks(c.script);
        EXPECT_EQ(lines.text, c.lines) << c.script;
        EXPECT_EQ(lines.breaks, c.breaks) << c.script;
        EXPECT_EQ(joinLineBreaks(lines.text, lines.breaks), c.script);
    }
    // Lines the editor added have no break of their own: CR LF.
    EXPECT_EQ(joinLineBreaks("a\nb\nc\nd", {E::Lf, E::None}), "a\nb\r\nc\r\nd");
}

TEST(ScriptText, OnlyLinesAddedAtTheEndAreAnAppend)
{
    // The new text must begin with all of the old one, go on with CR LF and use no other break in
    // the added part. The result includes that first CR LF. MOV, CR, x is refused for its lone CR,
    // and turning the LF inside the old text into CR LF is an edit, not an append.
    const struct
    {
        const char *current;
        const char *next;
        std::optional<std::string_view> added;
    } cases[] = {
        {"a\nb", "a\nb\r\nMOV", "\r\nMOV"},
        {"a\r", "a\r\r\nMOV\r\nBP", "\r\nMOV\r\nBP"},
        {"a", "a\r\n", "\r\n"},
        {"a", "ab", std::nullopt},
        {"a", "a\nMOV", std::nullopt},
        {"a", "a\r\nMOV\rx", std::nullopt},
        {"a\nb", "a\r\nb\r\nMOV", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appendedLines(c.current, c.next), c.added) << c.current << " -> " << c.next;
}

TEST(CommandDetails, HasFourLayouts)
{
    // Syntax made only of spaces drops its label, but a tab keeps it. The description label stays
    // even with nothing after it.
    const struct
    {
        const char *syntax;
        const char *description;
        const char *expected;
    } cases[] = {
        {"MOV dest, src", "复制", "函数名:MOV\r\n\r\n语法:MOV dest, src\r\n\r\n说明:复制"},
        {"MOV dest, src", "", "函数名:MOV\r\n\r\n语法:MOV dest, src\r\n\r\n说明:"},
        {"", "复制", "函数名:MOV\r\n\r\n\r\n说明:复制"},
        {"", "", "函数名:MOV\r\n\r\n\r\n说明:"},
        {"   ", "", "函数名:MOV\r\n\r\n\r\n说明:"},
        {" MOV a ", "x", "函数名:MOV\r\n\r\n语法: MOV a \r\n\r\n说明:x"},
        {"\t", "x", "函数名:MOV\r\n\r\n语法:\t\r\n\r\n说明:x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(composeDetails("MOV", c.syntax, c.description), c.expected) << c.syntax;
}

TEST(CommandDetails, ReadsTheFileUnderThePosition)
{
    test::TempFolder folder;
    const auto catalogue = cataloguePath(folder.path());
    // args and info are keyed by position, and the key -1 shows that a negative position is looked
    // up like another. Long values are cut: 99 of the 150 letters and 1023 of the 2000 are
    // expected below.
    test::writeBytes(
        catalogue,
        "[commands]\r\n0=OTHER\r\n[args]\r\n0=MOV dest, src\r\n1=" + std::string(150, 's')
            + "\r\n-1=none\r\n[info]\r\n0=\xB8\xB4\xD6\xC6\r\n1=" + std::string(2000, 'i')
            + "\r\n");
    EXPECT_EQ(commandDetails(catalogue, 0, "MOV"),
              "函数名:MOV\r\n\r\n语法:MOV dest, src\r\n\r\n说明:复制")
        << "the name is the list's, not the file's";
    EXPECT_EQ(commandDetails(catalogue, 1, "LONG"),
              "函数名:LONG\r\n\r\n语法:" + std::string(99, 's')
                  + "\r\n\r\n说明:" + std::string(1023, 'i'));
    EXPECT_EQ(commandDetails(catalogue, -1, ""), "函数名:\r\n\r\n语法:none\r\n\r\n说明:");
    EXPECT_EQ(commandDetails(catalogue, 2, "X"), "函数名:X\r\n\r\n\r\n说明:");
    // A missing file reads like a file without the keys: empty syntax and description, no error.
    EXPECT_EQ(commandDetails(folder / "gone.lst", 0, "MOV"), "函数名:MOV\r\n\r\n\r\n说明:");
}

class ScriptFile : public ::testing::Test
{
protected:
    // folder must stay before file, because members are initialised in this order and file is
    // built from folder. The path is only named here; a test creates the file if it needs one.
    test::TempFolder folder;
    std::filesystem::path file = folder / "script.txt";
};

TEST_F(ScriptFile, SavesTheTextAndOneLineBreakInTheCodePage)
{
    // The break is added even to an empty text. In the last row the euro sign is the single byte
    // 80 and the other characters take two bytes each.
    const struct
    {
        const char *text;
        std::string bytes;
    } cases[] = {
        {"abc", "abc\r\n"},
        {"", "\r\n"},
        {"msg \"你好\"\r\nret", "msg \"\xC4\xE3\xBA\xC3\"\r\nret\r\n"},
        {"€（一）", "\x80\xA3\xA8\xD2\xBB\xA3\xA9\r\n"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(test::saveScript(file, c.text), ScriptSave::Saved) << c.text;
        EXPECT_EQ(test::readBytes(file), c.bytes) << c.text;
        EXPECT_EQ(readScriptFile(file), std::string(c.text) + "\r\n") << "read back";
    }
}

TEST_F(ScriptFile, ReadsWhatIsThereAndNothingElse)
{
    test::writeBytes(file, "a\rb\nc\r\n\xEF\xBB\xBF");
    // EF BB is read as one two-byte character, and BF, left without a partner, becomes U+28BF:
    // 2800 plus the value of the byte.
    EXPECT_EQ(readScriptFile(file), "a\rb\nc\r\n\xE9\x94\x98\xE2\xA2\xBF")
        << "line breaks as they stand, no byte-order mark recognised";
    test::writeBytes(folder / "empty.txt", "");
    std::filesystem::create_directory(folder / "dir.txt");
    EXPECT_EQ(readScriptFile(folder / "empty.txt"), std::nullopt);
    EXPECT_EQ(readScriptFile(folder / "dir.txt"), std::nullopt);
    EXPECT_EQ(readScriptFile(folder / "missing.txt"), std::nullopt);
}

TEST_F(ScriptFile, ASaveThatCannotBeDoneWritesNothing)
{
    test::writeBytes(file, "old\r\n");
    // No value means the text was refused before any write; ScriptSave::Failed below means the
    // text could be encoded but the file could not be written.
    EXPECT_EQ(test::saveScript(file, "表情😀"), std::nullopt);
    EXPECT_EQ(test::saveScript(file, "\u00A0"), std::nullopt) << "no-break space";
    EXPECT_EQ(test::readBytes(file), "old\r\n");

    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(test::saveScript(file, "new"), ScriptSave::Failed);
    EXPECT_EQ(test::readBytes(file), "old\r\n");
    EXPECT_EQ(test::saveScript(folder / "no" / "such.txt", "new"), ScriptSave::Failed);
    std::filesystem::create_directory(folder / "dir.txt");
    EXPECT_EQ(test::saveScript(folder / "dir.txt", "new"), ScriptSave::Failed);
}

TEST_F(ScriptFile, OpeningAndSavingUnchangedGivesTheSameBytes)
{
    // Broken and foreign bytes must survive too. An undecodable byte becomes a character of its
    // own, not U+FFFD, so encoding can turn it back into the same byte.
    const std::string cases[] = {
        "lf\nlines\n",
        "cr\rlines\r",
        "crlf\r\nlines\r\n",
        "mixed\r\nlf\ncr\rnone",
        "\n\n\r\r\n\r",
        "// \xCF\xF0\xE8\xE2\xE5\xF2 code page 1251\r\nmov eax, 1\n",
        "\xEF\xBB\xBFutf-8 with a byte-order mark\n",
        "cut \xB0\r\n\xFE",
        std::string("nul\0bytes\0\r\n", 13),
        "U+FFFD as UTF-8: \xEF\xBF\xBD\n",
        "\x80\xFF\xA1\xA1\xAA\xA1",
    };
    for (const auto &bytes : cases) {
        test::writeBytes(file, bytes);
        const auto text = readScriptFile(file);
        ASSERT_TRUE(text) << bytes;
        const auto written = encodeScript(*text);
        ASSERT_TRUE(written.bytes) << bytes;
        // The extra CR LF comes from encodeScript; writeScriptFile below writes the bytes as they
        // are.
        EXPECT_EQ(written.bytes->bytes(), bytes + "\r\n");
        ASSERT_EQ(writeScriptFile(folder / "saved.txt", *written.bytes), ScriptSave::Saved);
        EXPECT_EQ(test::readBytes(folder / "saved.txt"), bytes + "\r\n");
    }
}

TEST_F(ScriptFile, AUtf8MarkIsOneCharacterThatGoesBackAsItCame)
{
    // The mark decodes to U+FEFF, whose UTF-8 form is the mark's own bytes; what follows it
    // is read from its own first byte, not paired with the mark's last.
    const struct
    {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBFmov x, 1\r\n", "\xEF\xBB\xBFmov x, 1\r\n"},
        {"\xEF\xBB\xBF\xC4\xE3\r\n", "\xEF\xBB\xBF\xE4\xBD\xA0\r\n"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF\xE9\x94\x98\xE2\xA2\xBF"},
        // Without the whole mark at the start the bytes are code page 936 as before.
        {"\xEF\xBB\xC0\r\n", "\xE9\x94\x98\xE2\xA3\x80\r\n"},
        {" \xEF\xBB\xBF", " \xE9\x94\x98\xE2\xA2\xBF"},
    };
    // Only the first three bytes can be a mark. In the row with two marks, the second is read as
    // code page 936, giving one two-byte character and U+28BF.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decodeScript(CodePageBytes(c.bytes)), c.text);
        test::writeBytes(file, c.bytes);
        EXPECT_EQ(readScriptFile(file), c.text) << "Open reads it the same way";
        EXPECT_EQ(readScriptInclude(folder.path(), "script.txt").text, c.text)
            << "and so does an #inc";
        const auto written = encodeScript(c.text);
        ASSERT_TRUE(written.bytes);
        EXPECT_EQ(written.bytes->bytes(), c.bytes + "\r\n");
    }
    // Elsewhere U+FEFF has no code in code page 936, so Save refuses it as before.
    const auto inside = encodeScript("a\r\n\xEF\xBB\xBF");
    EXPECT_FALSE(inside.bytes);
    EXPECT_EQ(inside.refused, U'\uFEFF');
    EXPECT_EQ(inside.refusedLine, 2u);
    const auto later = encodeScript("\xEF\xBB\xBFok\r\n\xF0\x9F\x98\x80");
    EXPECT_EQ(later.refusedLine, 2u) << "the mark shifts no line number";
}

TEST_F(ScriptFile, AnIncFileIsFoundBesideTheScript)
{
    test::writeBytes(folder / "lib.txt", "done:\r\n\xC4\xE3\r\n");
    const auto read = readScriptInclude(folder.path(), "lib.txt");
    EXPECT_EQ(read.status, language::IncludeStatus::Read);
    EXPECT_EQ(read.text, "done:\r\n\xE4\xBD\xA0\r\n");
    // Missing is kept for a usable name with no file behind it; where nothing can be said of the
    // file, the status is Unreadable.
    EXPECT_EQ(readScriptInclude(folder.path(), "none.txt").status,
              language::IncludeStatus::Missing);
    // Names of the engine's machine, not of this one.
    for (const char *name : {"C:\\lib.txt", "sub\\lib.txt", "/etc/lib.txt", ""})
        EXPECT_EQ(readScriptInclude(folder.path(), name).status,
                  language::IncludeStatus::Unreadable)
            << name;
}

TEST_F(ScriptFile, AnIncFileIsLookedForOnlyAtAPathOfThisMachine)
{
    EXPECT_EQ(scriptIncludePath(folder.path(), "lib.txt"), folder.path() / "lib.txt");
    // Names with a drive, a separator or an emoji give no path at all. An empty name joined to the
    // folder would lead to the folder itself.
    for (const char *name :
         {"C:\\lib.txt", "sub\\lib.txt", "/etc/lib.txt", "", "\xF0\x9F\x98\x80.txt"})
        EXPECT_FALSE(scriptIncludePath(folder.path(), name)) << name;
}

// One resolver for the checker, the editor and the server: the overlay (the server's open
// documents) before the disk, and what was looked for and read kept.
TEST_F(ScriptFile, IncludesAreTakenFromTheOverlayBeforeTheDisk)
{
    test::writeBytes(folder / "disk.txt", "a:\r\n");
    test::writeBytes(folder / "open.txt", "on the disk");
    // The overlay answers for one path; returning no value sends the lookup on to the disk.
    ScriptIncludes includes(folder.path(), [&](const std::filesystem::path &path) {
        return path == folder / "open.txt" ? std::optional<std::string>("as edited") : std::nullopt;
    });
    const language::IncludeResolver resolve = includes.resolver();
    EXPECT_EQ(resolve("open.txt").text, "as edited");
    EXPECT_EQ(resolve("disk.txt").text, "a:\r\n");
    EXPECT_EQ(resolve("none.txt").status, language::IncludeStatus::Missing);
    EXPECT_EQ(resolve("C:\\x.txt").status, language::IncludeStatus::Unreadable);
    // The resolver records its lookups in includes, in the order asked. The missing file is among
    // them, but the name with a drive is not, as it has no path here.
    EXPECT_EQ(includes.lookedFor(),
              (std::vector<std::filesystem::path> {folder / "open.txt", folder / "disk.txt",
                                                   folder / "none.txt"}));
    ASSERT_EQ(includes.read().size(), 2u);
    EXPECT_EQ(includes.read().at("open.txt").path, folder / "open.txt");
    EXPECT_EQ(includes.takeTexts(),
              (std::map<std::string, std::string, std::less<>> {{"disk.txt", "a:\r\n"},
                                                                {"open.txt", "as edited"}}));

    // A script with no folder: nothing is known of its #inc files, nothing is looked for.
    ScriptIncludes none(std::nullopt);
    // Unreadable, not Missing: without a folder the file cannot be said to be absent.
    EXPECT_EQ(none.resolver()("disk.txt").status, language::IncludeStatus::Unreadable);
    EXPECT_TRUE(none.lookedFor().empty());
}

#ifndef _WIN32
// A pipe would block the read until someone writes to it: its text stays unknown.
TEST_F(ScriptFile, AnIncFileThatIsNoRegularFileIsNotRead)
{
    ASSERT_EQ(::mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(readScriptInclude(folder.path(), "pipe.txt").status,
              language::IncludeStatus::Unreadable);
    std::filesystem::create_directory(folder / "sub.txt");
    EXPECT_EQ(readScriptInclude(folder.path(), "sub.txt").status,
              language::IncludeStatus::Unreadable);
}
#endif

TEST_F(ScriptFile, ARefusalNamesTheFirstCharacterAndItsLine)
{
    const struct
    {
        const char *script;
        char32_t refused;
        std::size_t line;
    } cases[] = {
        {"表情😀", U'\U0001F600', 1},
        {"a\r\nb\nc\rd\u200B😀", U'\u200B', 4},
        {"\u2881\r\n\u00A0", U'\u00A0', 2},
        {"x\r\n\r\n\u2028", U'\u2028', 3},
    };
    for (const auto &c : cases) {
        const auto result = encodeScript(c.script);
        EXPECT_FALSE(result.bytes) << c.script;
        EXPECT_EQ(result.refused, c.refused) << c.script;
        EXPECT_EQ(result.refusedLine, c.line) << c.script;
    }
}

TEST(ExampleScripts, LoadFromTheProgramFolder)
{
    test::TempFolder folder;
    const auto &aspack = exampleScripts[0];
    const auto &upx1 = exampleScripts[1];
    const auto &upx2 = exampleScripts[2];
    test::writeBytes(folder / "ASPack 2.12 - Tiberande.lst", "var x\r\nret\r\n");
    // The empty file has the full-width parentheses the name needs, so it is found but gives no
    // text.
    test::writeBytes(folder / "upx\xEF\xBC\x88\xE4\xB8\x80\xEF\xBC\x89.lst", "");
    // ASCII parentheses make a different name, so this file does not count for upx2.
    test::writeBytes(folder / "upx(\xE4\xBA\x8C).lst", "ascii parentheses");

    const auto loaded = loadExampleScript(folder.path(), aspack);
    EXPECT_EQ(loaded.result, ExampleLoad::Result::Loaded);
    EXPECT_EQ(loaded.text, "var x\r\nret\r\n");
    EXPECT_EQ(loadExampleScript(folder.path(), upx1).result, ExampleLoad::Result::Unreadable);
    EXPECT_EQ(loadExampleScript(folder.path(), upx2).result, ExampleLoad::Result::Missing);
    std::filesystem::create_directory(folder / "upx\xEF\xBC\x88\xE4\xBA\x8C\xEF\xBC\x89.lst");
    EXPECT_EQ(loadExampleScript(folder.path(), upx2).result, ExampleLoad::Result::Missing)
        << "a folder counts as missing";
}

} // namespace
} // namespace quorvane
