// What pointing at a place of a script tells, before the server and the editor show it.
#include "language/analyzer.h"
#include "language/command_set.h"
#include "language/hover.h"
#include "language/lexer.h"
#include "language/line_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvane::language {
namespace {

using Files = std::map<std::string, std::string, std::less<>>;

// Built once and kept for the whole run, so the pointers to commands that a hover hands out do not
// outlast it. MOV stands first and so has index 0.
const CommandSet &catalogue()
{
    static const CommandSet commands(std::vector<CatalogueCommand> {
        {"MOV", "MOV dest, src", "copies"}, {"JMP", "JMP label", "jumps"}});
    return commands;
}

// Includes come from the map instead of the disk. A name not in it is reported as missing, so with
// the default empty map no include can be read.
ScriptAnalysis analyse(const std::string &script, const Files &includes = {})
{
    return analyseScript(catalogue(), script, [&](std::string_view name) {
        const auto found = includes.find(name);
        if (found == includes.end())
            return IncludeFile {IncludeStatus::Missing, {}};
        return IncludeFile {IncludeStatus::Read, found->second};
    });
}

// The hover at a place of a script, its line and state taken as the front ends take them.
HoverInfo hover(const ScriptAnalysis &analysis, const std::string &script, int line, int column)
{
    // The index and the lexer must break lines by the same rule, or the text and the lexer state
    // taken for one number could belong to different lines. Line and column count from 0, and the
    // line must exist in the script.
    const LineIndex lines(script, LineBreaks::Engine);
    const DocumentTokens tokens =
        lexDocument(catalogue(), script, ColumnUnit::CodePoint, LineBreaks::Engine);
    return hoverAt(analysis, catalogue(), lines.line(static_cast<std::size_t>(line)),
                   tokens.lineState[static_cast<std::size_t>(line)], line, column);
}

TEST(Hover, TellsTheCommandAndWhereTheNameThereIsDefined)
{
    const std::string script = "#inc \"lib.txt\"\n" // 0
                               "start:\n" // 1
                               "mov eax, 1\n" // 2
                               "jmp start\n" // 3
                               "jmp shared\n" // 4
                               "jmp nowhere\n" // 5
                               "/*\nmov eax, 1\n*/"; // 6 to 8
    const ScriptAnalysis analysis = analyse(script, {{"lib.txt", "// library\nshared:\nret"}});

    const HoverInfo command = hover(analysis, script, 2, 1);
    ASSERT_NE(command.command, nullptr);
    EXPECT_EQ(command.command->syntax, "MOV dest, src");
    EXPECT_EQ(command.catalogueIndex, 0);
    EXPECT_EQ(command.range, (LineRange {2, 0, 3}));
    EXPECT_EQ(command.definition, nullptr);
    // Column 5 is the a of eax.
    EXPECT_TRUE(hover(analysis, script, 2, 5).empty()) << "a register";
    EXPECT_TRUE(hover(analysis, script, 7, 1).empty()) << "a command word in a comment";

    // The name at the place, the caret just behind it too, and its definition.
    for (const int column : {5, 9}) {
        // The name start covers columns 4 to 8 and its range ends at 9, so 5 is inside it and 9 is
        // the caret position after its last letter.
        const HoverInfo name = hover(analysis, script, 3, column);
        ASSERT_NE(name.definition, nullptr) << column;
        // An empty file name stands for the script itself, and the range leaves out the colon of
        // the label.
        EXPECT_EQ(name.definition->range, (SourceRange {"", 1, 0, 5}));
        EXPECT_EQ(name.range, (LineRange {3, 4, 9}));
        EXPECT_EQ(name.command, nullptr);
        EXPECT_EQ(includePlace(name.definition->range), "");
    }
    const HoverInfo included = hover(analysis, script, 4, 5);
    ASSERT_NE(included.definition, nullptr);
    EXPECT_EQ(includePlace(included.definition->range), "lib.txt:2");

    // A name never defined tells nothing of itself; its finding is told.
    const HoverInfo undefined = hover(analysis, script, 5, 5);
    EXPECT_EQ(undefined.definition, nullptr);
    ASSERT_EQ(undefined.findings.size(), 1u);
    // With neither a command nor a definition to mark, the range is that of the finding.
    EXPECT_EQ(undefined.range, undefined.findings[0]->range);
}

TEST(Hover, ReadsTheFirstLineAfterAByteOrderMarkAsTheAnalysisDoes)
{
    const std::string script = "\xEF\xBB\xBFmov eax, 1\nmov eax, 2";
    const ScriptAnalysis analysis = analyse(script);
    // The mark is one code point at column 0 and has its own finding. The command behind it
    // therefore fills columns 1 to 3, and its range ends at 4.
    const HoverInfo mark = hover(analysis, script, 0, 0);
    ASSERT_EQ(mark.findings.size(), 1u);
    EXPECT_EQ(mark.findings[0]->code, codes::utf8Bom);
    const HoverInfo command = hover(analysis, script, 0, 2);
    ASSERT_NE(command.command, nullptr);
    EXPECT_EQ(command.commandWord, (LineRange {0, 1, 4}));
}

TEST(Hover, TakesTheFindingsWhoseMarkCoversTheCharacter)
{
    // Marks as the editor underlines them: one without width takes the character it stands
    // before, or the last one at the line's end.
    ScriptAnalysis analysis;
    const auto finding = [](int start, int end, std::string message) {
        Diagnostic made;
        made.range = {0, start, end};
        made.message = std::move(message);
        return made;
    };
    // The end column is not covered: at column 2 both "word" and "wider" apply, at 3 "wider"
    // alone. The mark 4 to 4 has no width and takes column 4. The mark at 8 lies past the seven
    // characters and falls back to the last one, column 6.
    analysis.diagnostics = {finding(0, 3, "word"), finding(2, 6, "wider"), finding(4, 4, "before"),
                            finding(8, 8, "end")};
    const std::string line = "abcdefg"; // 7 characters
    struct Case
    {
        int column;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {0, {"word"}},  {2, {"word", "wider"}}, {3, {"wider"}}, {4, {"wider", "before"}},
        {5, {"wider"}}, {6, {"end"}},           {7, {}},
    };
    for (const Case &c : cases) {
        // The analysis is filled by hand, so the line goes in directly with a default state. The
        // messages are compared in order, which is the order of the diagnostics.
        const HoverInfo info = hoverAt(analysis, catalogue(), line, {}, 0, c.column);
        std::vector<std::string> messages;
        for (const Diagnostic *found : info.findings)
            messages.push_back(found->message);
        EXPECT_EQ(messages, c.messages) << c.column;
    }
    // On another line, none.
    EXPECT_TRUE(hoverAt(analysis, catalogue(), line, {}, 1, 0).findings.empty());
}

} // namespace
} // namespace quorvane::language
