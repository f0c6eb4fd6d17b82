// What the editor's keys find at a place of a script: the definition to go to, the other uses
// to mark, the name to rename and the fix to apply.
#include "language/analyzer.h"
#include "language/command_set.h"
#include "language/navigation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvane::language {
namespace {

using Files = std::map<std::string, std::string, std::less<>>;

// Runs the analyzer with a map in place of a disk: a name found in the map is handed over as read,
// and a name not in it is reported as missing. A test can so spell out its #inc files inline, and
// leaving the argument out means that no #inc can be read.
ScriptAnalysis analyse(const std::string &script, const Files &includes = {})
{
    // Built on the first call and shared by the later ones. It is const, so no test can leave a
    // change behind for the next.
    static const CommandSet commands;
    return analyseScript(commands, script, [&](std::string_view name) {
        // The map's std::less<> lets find compare with the string_view directly, without building
        // a std::string for each lookup.
        const auto found = includes.find(name);
        if (found == includes.end())
            return IncludeFile {IncludeStatus::Missing, {}};
        return IncludeFile {IncludeStatus::Read, found->second};
    });
}

// A script, a label and a variable defined in an #inc file, and one of each of the script's.
const std::string script = "#inc \"lib.txt\"\n" // 0
                           "var count\n" // 1
                           "start:\n" // 2
                           "mov count, shared\n" // 3
                           "jmp libstart\n" // 4
                           "jmp start\n" // 5
                           "jmp nowhere\n" // 6
                           "mov count, count"; // 7
const Files includes = {{"lib.txt", "// library\nlibstart:\nvar shared\nmov shared, 1"}};

TEST(Navigation, FindsTheDefinitionOrSaysWhyNot)
{
    const ScriptAnalysis analysis = analyse(script, includes);
    struct Case
    {
        int line;
        int column;
        std::optional<SourceRange> place;
        std::string message;
    };
    // The end column of a range lies one past the name: in "jmp start" the name fills columns 4 to
    // 8, so its range is 4 to 9, and a cursor at 9 still finds it. The last three rows share one
    // message: a command word, the inside of the #inc quotes, and a line far past the script's
    // end.
    const Case cases[] = {
        {5, 4, SourceRange {"", 2, 0, 5}, ""},
        {5, 9, SourceRange {"", 2, 0, 5}, ""}, // just behind the name
        {7, 12, SourceRange {"", 1, 4, 9}, ""},
        {2, 3, SourceRange {"", 2, 0, 5}, ""}, // the definition itself
        {4, 6, std::nullopt, "标签“libstart”定义在 #inc 文件“lib.txt”第 2 行"},
        {3, 13, std::nullopt, "变量“shared”定义在 #inc 文件“lib.txt”第 3 行"},
        {6, 5, std::nullopt, "标签“nowhere”没有定义"},
        {5, 1, std::nullopt, "光标处没有标签或变量"},
        {0, 7, std::nullopt, "光标处没有标签或变量"},
        {40, 0, std::nullopt, "光标处没有标签或变量"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        // Only one of the two results is filled: a place inside the script comes with no message,
        // and without a place the message gives the reason.
        const DefinitionTarget target = findDefinition(analysis.symbols, c.line, c.column);
        EXPECT_EQ(target.place, c.place);
        EXPECT_EQ(target.message, c.message);
    }
}

// What the language server answers with: places in the #inc files too.
TEST(Navigation, FindsDefinitionsAndOccurrencesInTheIncFilesToo)
{
    const ScriptAnalysis analysis = analyse(script, includes);
    // The same cursor position gives only a message from findDefinition above. definitionAt
    // returns the place itself, with the #inc file's name in the range.
    const Occurrence *shared = definitionAt(analysis.symbols, 3, 13);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->range, (SourceRange {"lib.txt", 2, 4, 10}));
    EXPECT_EQ(definitionAt(analysis.symbols, 6, 5), nullptr) << "never defined";
    EXPECT_EQ(definitionAt(analysis.symbols, 5, 1), nullptr) << "a command word";

    // Copies the ranges out of the occurrences, in the order found, so that a whole answer can be
    // compared at once. Without definitions the first expected entry, the var line of lib.txt,
    // drops out and the two uses stay.
    const auto places = [&](int line, int column, bool withDefinitions) {
        std::vector<SourceRange> ranges;
        for (const Occurrence *occurrence :
             occurrencesAt(analysis.symbols, line, column, withDefinitions))
            ranges.push_back(occurrence->range);
        return ranges;
    };
    // The #inc file's lines are loaded where the #inc stands, before the script's own.
    EXPECT_EQ(
        places(3, 13, true),
        (std::vector<SourceRange> {{"lib.txt", 2, 4, 10}, {"lib.txt", 3, 4, 10}, {"", 3, 11, 17}}));
    EXPECT_EQ(places(3, 13, false),
              (std::vector<SourceRange> {{"lib.txt", 3, 4, 10}, {"", 3, 11, 17}}));
    EXPECT_TRUE(places(5, 1, true).empty());
}

TEST(Navigation, OtherUsesStandOnTheLinesAskedFor)
{
    const ScriptAnalysis analysis = analyse(script, includes);
    const auto uses = [&](int line, int column, int first, int last) {
        return otherUses(analysis.symbols, line, column, first, last);
    };
    // Not the one at the place, none in the #inc file, the definition among them.
    EXPECT_EQ(uses(7, 5, 0, 100),
              (std::vector<SourceRange> {{"", 1, 4, 9}, {"", 3, 4, 9}, {"", 7, 11, 16}}));
    EXPECT_EQ(uses(7, 5, 2, 3), (std::vector<SourceRange> {{"", 3, 4, 9}}));
    EXPECT_EQ(uses(2, 0, 0, 100), (std::vector<SourceRange> {{"", 5, 4, 9}}));
    EXPECT_TRUE(uses(3, 13, 0, 100).empty()) << "shared stands only once in the script";
    EXPECT_TRUE(uses(5, 1, 0, 100).empty()) << "a command word";
}

TEST(Navigation, RenamesOnlyNamesOfTheScriptAlone)
{
    const ScriptAnalysis analysis = analyse(script, includes);
    const auto target = [&](int line, int column) {
        return findRenameTarget(analysis.symbols, line, column);
    };
    // A name that stands in the script alone can be renamed, and the result carries both its
    // symbol and the prompt to show.
    const RenameTarget count = target(3, 6);
    EXPECT_EQ(count.status, RenameStatus::Possible);
    ASSERT_NE(count.symbol, nullptr);
    EXPECT_EQ(count.symbol->name, "count");
    EXPECT_EQ(count.text, "把变量“count”改名为：");
    EXPECT_EQ(target(5, 5).text, "把标签“start”改名为：");
    EXPECT_EQ(target(6, 5).status, RenameStatus::Possible) << "only jumped to, from the script";

    // One occurrence in an #inc file is enough to rule the rename out, because the edits reach
    // only the script and the two would no longer match.
    const RenameTarget shared = target(3, 13);
    EXPECT_EQ(shared.status, RenameStatus::InIncludes);
    // rfind with position 0 tests for a prefix, which leaves the rest of the sentence free to
    // change.
    EXPECT_EQ(shared.text.rfind("变量“shared”也出现在 #inc 文件“lib.txt”中：", 0), 0u)
        << shared.text;
    EXPECT_EQ(target(4, 5).status, RenameStatus::InIncludes);
    EXPECT_EQ(target(5, 1).status, RenameStatus::NoName);
    EXPECT_EQ(target(5, 1).symbol, nullptr);
    EXPECT_EQ(target(5, 1).text, "光标处没有标签或变量");

    // Every #inc file the name stands in is named.
    const ScriptAnalysis two = analyse("#inc \"a.txt\"\n#inc \"b.txt\"\njmp here",
                                       {{"a.txt", "here:"}, {"b.txt", "jmp here"}});
    // The name is defined in a.txt and only jumped to in b.txt. Both files are listed, so a use
    // counts as much as a definition.
    EXPECT_NE(findRenameTarget(two.symbols, 2, 5).text.find("“a.txt”、“b.txt”"), std::string::npos);
}

TEST(Navigation, PlansARenameLastPlaceFirst)
{
    const ScriptAnalysis analysis = analyse(script, includes);
    // The dereference relies on the fixture script defining count. The plan is then made from the
    // symbol, with no cursor position involved.
    const Symbol &count = *analysis.symbols.find(SymbolKind::Variable, "count");

    const RenamePlan plan = planRename(analysis.symbols, count, "总数");
    ASSERT_TRUE(plan.allowed);
    EXPECT_TRUE(plan.refusal.empty());
    EXPECT_TRUE(plan.question.empty());
    std::vector<SourceRange> order;
    for (const TextEdit &edit : plan.edits) {
        order.push_back(edit.range);
        EXPECT_EQ(edit.newText, "总数");
    }
    EXPECT_EQ(
        order,
        (std::vector<SourceRange> {{"", 7, 11, 16}, {"", 7, 4, 9}, {"", 3, 4, 9}, {"", 1, 4, 9}}));

    struct Refused
    {
        const char *name;
        const char *refusal;
    };
    // One row for each reason to refuse: a reserved name, a name already taken by another
    // variable, and an empty name. Only the start of the refusal is compared.
    for (const Refused &c : {Refused {"eax", "不能改名为“eax”：“eax”是寄存器名"},
                             Refused {"shared", "不能改名为“shared”：已有变量“shared”"},
                             Refused {"", "不能改名为“”：名字不能为空"}}) {
        SCOPED_TRACE(c.name);
        const RenamePlan refused = planRename(analysis.symbols, count, c.name);
        EXPECT_FALSE(refused.allowed);
        EXPECT_EQ(refused.refusal.rfind(c.refusal, 0), 0u) << refused.refusal;
        EXPECT_TRUE(refused.edits.empty());
    }

    // A name that also reads as a hexadecimal number is a matter for the user: the plan stays
    // allowed and complete with its four edits, but carries a question to be answered first.
    const RenamePlan hex = planRename(analysis.symbols, count, "abc");
    EXPECT_TRUE(hex.allowed);
    EXPECT_NE(hex.question.find("十六进制数"), std::string::npos);
    // The closing question is 30 bytes long in UTF-8: nine characters of three bytes each, quotes
    // and question mark included, and the three letters of abc.
    EXPECT_EQ(hex.question.substr(hex.question.size() - 30), "仍要改名为“abc”吗？");
    EXPECT_EQ(hex.edits.size(), 4u);

    // Renaming to the present name leaves nothing to do, so the plan has no edits.
    EXPECT_TRUE(planRename(analysis.symbols, count, "count").edits.empty());
    // A name of an #inc file is never planned, whatever the caller asks.
    const Symbol &shared = *analysis.symbols.find(SymbolKind::Variable, "shared");
    // planRename checks the #inc files itself and does not depend on findRenameTarget having been
    // called before.
    const RenamePlan outside = planRename(analysis.symbols, shared, "common");
    EXPECT_FALSE(outside.allowed);
    EXPECT_NE(outside.refusal.find("lib.txt"), std::string::npos);
}

// Member by member: GCC 12's Windows build at -O3 warns of nested braces around the strings.
TextEdit edit(std::string_view file, int line, int start, int end, std::string_view text)
{
    TextEdit made;
    made.range.file = file;
    made.range.line = line;
    made.range.startColumn = start;
    made.range.endColumn = end;
    made.newText = text;
    return made;
}

TEST(Navigation, ScriptEditsComeLastFirstAndStayInTheScript)
{
    const std::vector<TextEdit> edits = {edit("", 1, 2, 3, "a"), edit("", 4, 0, 1, "b"),
                                         edit("", 1, 8, 9, "c"), edit("", 0, 5, 5, "d")};
    const auto ordered = scriptEdits(edits);
    ASSERT_TRUE(ordered);
    std::string texts;
    for (const TextEdit &edit : *ordered)
        texts += edit.newText;
    EXPECT_EQ(texts, "bcad");
    // A single edit outside the script rejects the whole list. Applying just the other one would
    // leave a fix half done.
    EXPECT_FALSE(scriptEdits({edit("lib.txt", 0, 0, 1, "x"), edit("", 0, 0, 1, "y")}));
    // No edits at all is a valid, empty answer and differs from a rejected list, which holds no
    // vector.
    EXPECT_EQ(scriptEdits({}), std::vector<TextEdit> {});
}

TEST(Navigation, FindsTheFixOfTheMarkAtAPlace)
{
    // Line 1 has a finding with a fix and one without; line 2 one as wide as nothing.
    const ScriptAnalysis analysis = analyse("var x\nmov x, EAX\nmvo x, 1\nfoo");
    ASSERT_GE(analysis.diagnostics.size(), 2u);
    const Fix *lower = fixAt(analysis, 1, 7);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->title, "改为 eax");
    EXPECT_EQ(fixAt(analysis, 1, 10), lower) << "just behind the mark";
    EXPECT_EQ(fixAt(analysis, 1, 6), nullptr);
    EXPECT_EQ(fixAt(analysis, 1, 11), nullptr);
    ASSERT_NE(fixAt(analysis, 2, 0), nullptr);
    EXPECT_EQ(fixAt(analysis, 2, 0)->title, "改为 mov");
    EXPECT_EQ(fixAt(analysis, 0, 1), nullptr) << "no finding";
    EXPECT_EQ(fixAt(analysis, 9, 0), nullptr) << "no such line";

    // A finding of no width still marks one character.
    Diagnostic empty;
    // Start and end are both 3, which fixAt treats as a mark from 3 to 4. Column 4 is then just
    // behind the mark and still counts, while 5 does not.
    empty.range.line = 0;
    empty.range.startColumn = 3;
    empty.range.endColumn = 3;
    Fix fix;
    fix.title = "改为 x";
    fix.edits.push_back(edit("", 0, 3, 3, "x"));
    empty.fixes.push_back(fix);
    ScriptAnalysis made;
    made.diagnostics.push_back(empty);
    EXPECT_NE(fixAt(made, 0, 4), nullptr);
    EXPECT_EQ(fixAt(made, 0, 5), nullptr);
}

TEST(Navigation, ListsTheFixesAtAPlaceCertainFirst)
{
    const auto fixOf = [](std::string title, Applicability applicability) {
        Fix fix;
        fix.title = std::move(title);
        fix.edits.push_back(edit("", 0, 0, 1, "x"));
        fix.applicability = applicability;
        return fix;
    };
    Diagnostic guessed;
    // Both findings cover columns 0 to 3, since sure is copied from this one and changes only the
    // fixes.
    guessed.range = {0, 0, 3};
    guessed.fixes = {fixOf("改为 a", Applicability::Suggestion),
                     fixOf("改为 b", Applicability::Certain)};
    Diagnostic sure = guessed;
    sure.fixes = {fixOf("改为 c", Applicability::Suggestion),
                  fixOf("改为 d", Applicability::Certain)};
    // Keeps the two fixes of the first finding but moves them to columns 5 to 6, so the checks
    // below can tell which mark answered by the place alone.
    Diagnostic elsewhere = guessed;
    elsewhere.range = {0, 5, 6};
    ScriptAnalysis made;
    made.diagnostics = {guessed, sure, elsewhere};

    std::vector<std::string> titles;
    for (const Fix *fix : fixesAt(made, 0, 2))
        titles.push_back(fix->title);
    // Certain fixes go first across the findings, not within each one, and the order of the
    // findings holds inside both groups: b and d, then a and c.
    EXPECT_EQ(titles, (std::vector<std::string> {"改为 b", "改为 d", "改为 a", "改为 c"}));
    EXPECT_EQ(fixesAt(made, 0, 6).size(), 2u);
    // Column 4 lies in the gap: the first two marks reach to 3, the third starts at 5.
    EXPECT_TRUE(fixesAt(made, 0, 4).empty());
    EXPECT_TRUE(fixesAt(made, 1, 0).empty()) << "no such line";
}

} // namespace
} // namespace quorvane::language
