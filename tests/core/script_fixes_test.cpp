// Fixes spliced into a script's file bytes: every byte outside the edits stays as it was.
#include "check/script_fixes.h"
#include "script/script_file.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// One edit in short form. Lines and columns count from 0, the end column is not included, and
// columns count decoded characters, not bytes: a two-byte GBK character takes one column.
struct EditAt
{
    int line;
    int start;
    int end;
    std::string newText;
};

language::Fix fixOf(const std::vector<EditAt> &edits)
{
    language::Fix fix;
    fix.title = "fix";
    for (const auto &at : edits) {
        language::TextEdit edit;
        edit.range.line = at.line;
        edit.range.startColumn = at.start;
        edit.range.endColumn = at.end;
        edit.newText = at.newText;
        fix.edits.push_back(edit);
    }
    return fix;
}

TEST(ScriptFixes, SpliceTheEditsIntoTheOriginalBytes)
{
    struct Case
    {
        const char *what;
        std::string bytes;
        std::vector<std::vector<EditAt>> fixes;
        std::string fixed;
        // Fixes made, not edits: one fix of two edits counts as 1.
        std::size_t applied;
    };
    // In the second case the bytes CC E1 are column 0 and the blank is column 1, so MOV starts at
    // column 2 although it begins at byte 3. An overlapping fix is left out whole: once 0-2 is
    // taken in ABC, the fix of 1-3 is not made and C stays. New text that cannot be encoded, or a
    // line that does not exist, leaves the bytes as they were and counts 0.
    const Case cases[] = {
        {"after GBK text, LF lines, no final break",
         "msg \"\xCC\xE1\xCA\xBE\"\nmov EAX, 1",
         {{{1, 4, 7, "eax"}}},
         "msg \"\xCC\xE1\xCA\xBE\"\nmov eax, 1",
         1},
        {"GBK before the edit on its line",
         "\xCC\xE1 MOV\r\n",
         {{{0, 2, 5, "mov"}}},
         "\xCC\xE1 mov\r\n",
         1},
        {"a byte the code page cannot read stays",
         "\x81 A\r\n\xFE",
         {{{0, 2, 3, "b"}}},
         "\x81 b\r\n\xFE",
         1},
        {"a UTF-8 mark is a character of line 1",
         "\xEF\xBB\xBFMOV x\r\n",
         {{{0, 1, 4, "mov"}}},
         "\xEF\xBB\xBFmov x\r\n",
         1},
        {"new text in GBK", "msg x\r\n", {{{0, 4, 5, "提示"}}}, "msg \xCC\xE1\xCA\xBE\r\n", 1},
        {"one fix of two edits",
         "msg \xA1\xB0hi\xA1\xB1\r\n",
         {{{0, 4, 5, "\""}, {0, 7, 8, "\""}}},
         "msg \"hi\"\r\n",
         1},
        {"two fixes on one line", "A B\r\n", {{{0, 0, 1, "a"}}, {{0, 2, 3, "b"}}}, "a b\r\n", 2},
        {"a fix over an earlier one waits",
         "ABC\r\n",
         {{{0, 0, 2, "x"}}, {{0, 1, 3, "y"}}},
         "xC\r\n",
         1},
        {"a lone CR stays inside the engine's line",
         "a\rMOV\r\nb\r",
         {{{0, 2, 5, "mov"}, {1, 0, 1, "c"}}},
         "a\rmov\r\nc\r",
         1},
        {"a text the code page cannot hold",
         "a\r\n",
         {{{0, 0, 1, "\xF0\x9F\x98\x80"}}},
         "a\r\n",
         0},
        {"a line the script does not have", "a\r\n", {{{4, 0, 1, "b"}}}, "a\r\n", 0},
    };
    for (const auto &c : cases) {
        std::vector<language::Fix> fixes;
        for (const auto &edits : c.fixes)
            fixes.push_back(fixOf(edits));
        // Pointers are taken once the vector is full, as a later push_back could move the fixes
        // and leave them dangling.
        std::vector<const language::Fix *> pointers;
        for (const auto &fix : fixes)
            pointers.push_back(&fix);
        const SplicedFixes spliced =
            spliceFixes(c.bytes, decodeScript(CodePageBytes(c.bytes)), pointers);
        EXPECT_EQ(spliced.bytes, c.fixed) << c.what;
        EXPECT_EQ(spliced.applied, c.applied) << c.what;
    }
}

TEST(ScriptFixes, AreMadeOnlyInTheScriptItself)
{
    language::Fix fix = fixOf({{0, 0, 1, "a"}});
    EXPECT_TRUE(isAppliedByFixing(fix));
    language::Fix elsewhere = fixOf({{0, 0, 1, "a"}, {0, 0, 1, "b"}});
    elsewhere.edits[1].range.file = "lib.txt";
    // One edit in another file rules out the whole fix, even though its first edit is in the
    // script. A fix without edits is not applied either.
    EXPECT_FALSE(isAppliedByFixing(elsewhere));
    EXPECT_FALSE(isAppliedByFixing(language::Fix {}));
}

} // namespace
} // namespace quorvane
