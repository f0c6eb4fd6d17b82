// Labels and variables of small scripts and their #inc files: where each stands, the queries
// on them, and renaming.
#include "language/analyzer.h"
#include "language/columns.h"
#include "language/command_set.h"
#include "language/language_rules.h"
#include "language/line_reader.h"
#include "language/symbols.h"
#include "script/example_scripts.h"
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvane::language {
namespace {

using Files = std::map<std::string, std::string, std::less<>>;

// Analyses a script with its #inc files taken from a map, so these tests need no files on disk. A
// name the map lacks is reported as Missing, which is what every #inc gets when no map is passed.
// The command set is static and thus built once for all calls.
ScriptAnalysis analyse(const std::string &script, const Files &includes = {})
{
    static const CommandSet commands;
    return analyseScript(commands, script, [&](std::string_view name) {
        // The map's transparent comparison, std::less<>, allows a search by string_view without
        // building a string first.
        const auto found = includes.find(name);
        if (found == includes.end())
            return IncludeFile {IncludeStatus::Missing, {}};
        return IncludeFile {IncludeStatus::Read, found->second};
    });
}

// Upper case stands for a certain occurrence, lower case for a possible one. The switch has no
// default, so a compiler can warn when a new role is missing; the '?' is reached only by a value
// outside the listed roles.
char roleLetter(OccurrenceRole role)
{
    switch (role) {
    case OccurrenceRole::Definition:
        return 'D';
    case OccurrenceRole::PossibleDefinition:
        return 'd';
    case OccurrenceRole::Reference:
        return 'R';
    case OccurrenceRole::PossibleReference:
        return 'r';
    }
    return '?';
}

// "label done: D2:0-4 R0:4-8 | var x: D0:4-5", occurrences as role, file@, line:start-end.
std::string describe(const SymbolIndex &index)
{
    std::string text;
    for (const Symbol &symbol : index.symbols()) {
        if (!text.empty())
            text += " | ";
        text += (symbol.kind == SymbolKind::Label ? "label " : "var ") + symbol.name + ":";
        // Occurrences are written in the order the index holds them, so the expected strings fix
        // that order too: definitions come before references, as in "D3:0-4 R2:5-9" for a jump
        // that stands above its label.
        for (const Occurrence &occurrence : symbol.occurrences) {
            const SourceRange &r = occurrence.range;
            text += ' ';
            text += roleLetter(occurrence.role);
            // An empty file name means the script itself, and only places in #inc files get the
            // "file@" part.
            if (!r.file.empty())
                text += r.file + "@";
            // Lines and columns count from 0 and the end lies behind the last character, so
            // "start:" on the first line gives 0:0-5, without the colon.
            text += std::to_string(r.line) + ":" + std::to_string(r.startColumn) + "-"
                + std::to_string(r.endColumn);
        }
    }
    return text;
}

// One script with the text describe must give for it. includes maps the name used in an #inc line
// to the content of that file.
struct SymbolCase
{
    const char *name;
    std::string script;
    Files includes;
    std::string symbols;
};

// To check a row, count in its script. In "mov x, 1\nmov x, x+1" the first MOV creates x, giving
// D0:4-5, and the second line only uses it, giving R1:4-5 for the target and R1:7-8 for the
// operand.
const std::vector<SymbolCase> &symbolCases()
{
    // A string is a possible reference only under conditions the rows spell out: a jump goes
    // through the variable that receives it, and a label of exactly that name exists. With "done:"
    // defined and "jmp target" present, mov target, "done" gives r0:13-17, the columns between the
    // quotes. "Done" gives nothing, nor does the same string stored in a variable that no jump
    // uses.
    static const std::vector<SymbolCase> table = {
        {"label and jumps",
         "start:\r\njmp start\r\ncall done\r\ndone:\r\nret",
         {},
         "label start: D0:0-5 R1:4-9 | label done: D3:0-4 R2:5-9"},
        {"label defined twice: the first counts, the second follows",
         "again:\njmp again\n  again :\n",
         {},
         "label again: D0:0-5 D2:2-7 R1:4-9"},
        {"label in an #inc file, jumps from both sides",
         "#inc \"lib.txt\"\njmp fromlib\nback:",
         {{"lib.txt", "nop\r\nfromlib:\r\njmp back\r\n"}},
         "label fromlib: Dlib.txt@1:0-7 R1:4-11 | label back: D2:0-4 Rlib.txt@2:4-8"},
        {"nested #inc files under the names their including lines give",
         "#inc \"a.txt\"\njmp deep",
         {{"a.txt", "#inc \"b.txt\""}, {"b.txt", "nop\ndeep:"}},
         "label deep: Db.txt@1:0-4 R1:4-8"},
        {"jump to a label nowhere defined", "jz nowhere", {}, "label nowhere: R0:3-10"},
        {"other label operands",
         "bpgoto eip, handler\neob handler\neoe handler\ngoto handler\nhandler:\neob",
         {},
         "label handler: D4:0-7 R0:12-19 R1:4-11 R2:4-11 R3:5-12"},
        {"variables MOV creates, and what MOV writes instead",
         "mov x, 1\nmov x, x+1\nmov eax, x\nmov 1x, 2\nmov $y, 3\nmov EAX, 4\nmov es, 5\n"
         "mov [x+4], es",
         {},
         "var x: D0:4-5 R1:4-5 R1:7-8 R2:9-10 R7:5-6 | var es: D6:4-6 R7:11-13"},
        {"VAR declares each time, POP and TICK create once",
         "var a\nvar a\npop p\npop p\ntick t\ntick t, t\nmov q, a+p",
         {},
         "var a: D0:4-5 D1:4-5 R6:7-8 | var p: D2:4-5 R3:4-5 R6:9-10 | var t: D4:5-6 R5:5-6 R5:8-9"
         " | var q: D6:4-5"},
        {"a variable declared later and in an #inc file",
         "log v\n#inc \"vars.txt\"\nmov w, v\nvar v",
         {{"vars.txt", "var w"}},
         "var v: D3:4-5 R0:4-5 R2:7-8 | var w: Dvars.txt@0:4-5 R2:4-5"},
        {"a string naming a label defined nowhere is no reference",
         "jmp gone\nmov target, \"gone\"\njmp target",
         {},
         "label gone: R0:4-8 | var target: D1:4-10 R2:4-10"},
        {"a jump through a variable holding a label's name",
         "mov target, \"done\"\njmp target\nmov other, \"done\"\ndone:\nmov target, \"Done\"",
         {},
         "var target: D0:4-10 R1:4-10 R4:4-10 | label done: D3:0-4 r0:13-17"
         " | var other: D2:4-9"},
        {"inside EXEC…ENDE only {name} is the script's",
         "var x\nexec\nmov eax, x\njmp x\nmov [{x}], {eax} // {x}\nende\nmov y, x",
         {},
         "var x: D0:4-5 R4:6-7 R6:7-8 | var y: D6:4-5"},
        {"EVAL fills {name} in its strings",
         "var n\neval \"n={n} {eax} {m}\"\neval \"{n}\" + n\nlog \"{n}\"",
         {},
         "var n: D0:4-5 R1:9-10 R2:7-8 R2:13-14"},
        {"a label inside /* */ may count",
         "/*\nmaybe:\n*/\njmp maybe\nsure: /* note */",
         {},
         "label maybe: d1:0-5 R3:4-9 | label sure: d4:0-4"},
        {"strings, byte strings and keywords are no variables",
         "var CODEBASE\nvar x\ngmi eip, CODEBASE\nlog \"x\"\nmsg \"say \"x\"\"\nlog \"x=\" + x\n"
         "find x, #6A00#\nbphws x, \"x\"",
         {},
         "var CODEBASE: D0:4-12 | var x: D1:4-5 R5:11-12 R6:5-6 R7:6-7"},
        {"reserved variables, unknown commands and registers",
         "var $RESULT\nmov $RESULT, 1\nvar n\nfoo n\nmov eax, n\nvar ax\nmov ax, ax",
         {},
         "var n: D2:4-5 R4:9-10 | var ax: D5:4-6"},
        {"one-operand commands take their operand whole",
         "var a, b\nmov c, a, b\nvar a\nlog a, b",
         {},
         "var a, b: D0:4-8 | var c: D1:4-5 | var a: D2:4-5 R1:7-8 R3:4-5"},
        {"columns count characters, not bytes",
         "标签:\r\njmp 标签\r\nmov 变量, \"标签\"\r\njmp 变量",
         {},
         "label 标签: D0:0-2 R1:4-6 r2:9-11 | var 变量: D2:4-6 R3:4-6"},
        // The mark is a character of the text the editor shows, so columns count it.
        {"a byte-order mark stands before line 1",
         "\xEF\xBB\xBFstart:\njmp start",
         {},
         "label start: D0:1-6 R1:4-9"},
    };
    return table;
}

TEST(Symbols, StandWhereTheEngineReadsThem)
{
    for (const auto &c : symbolCases()) {
        SCOPED_TRACE(c.name);
        // One comparison covers kind, name, role, file and position of every symbol, so a symbol
        // too many fails as surely as one missing.
        EXPECT_EQ(describe(analyse(c.script, c.includes).symbols), c.symbols);
    }
}

TEST(Symbols, AnswerTheirQueries)
{
    const ScriptAnalysis analysis =
        analyse("#inc \"lib.txt\"\nagain:\nmov count, 1\njmp again\nagain:\njmp libstart\n"
                "add count, count",
                {{"lib.txt", "libstart:\nmov count, 2"}});
    const SymbolIndex &index = analysis.symbols;

    const Symbol *again = index.find(SymbolKind::Label, "again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->kind, SymbolKind::Label);
    // Names are case-sensitive, and labels and variables are looked up apart, so a label is not
    // found as a variable.
    EXPECT_EQ(index.find(SymbolKind::Label, "Again"), nullptr);
    EXPECT_EQ(index.find(SymbolKind::Variable, "again"), nullptr);
    ASSERT_NE(again->definition(), nullptr);
    EXPECT_EQ(again->definition()->range, (SourceRange {"", 1, 0, 5}));
    const auto refs = again->references(false);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->range, (SourceRange {"", 3, 4, 9}));
    // Passing true adds the definitions: the jump and both "again:" lines make 3.
    EXPECT_EQ(again->references(true).size(), 3u);

    // Created in the #inc file, which the engine loads first.
    const Symbol *count = index.find(SymbolKind::Variable, "count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->definition()->range, (SourceRange {"lib.txt", 1, 4, 9}));
    EXPECT_EQ(count->references(false).size(), 3u);

    // One position to ask about and the answer expected there. A null symbol means no hit, and
    // startColumn tells apart two occurrences on the same line.
    struct At
    {
        const char *file;
        int line;
        int column;
        const Symbol *symbol;
        int startColumn;
    };
    const Symbol *libstart = index.find(SymbolKind::Label, "libstart");
    // A query also accepts the column directly behind a name, where a text cursor stands after its
    // last letter. The jump names again at 4 to 9, so 9 still hits and 10 does not. In "add count,
    // count" column 9 belongs to the first name and 11 starts the second.
    const At table[] = {
        {"", 3, 4, again, 4}, // at the start
        {"", 3, 6, again, 4}, // inside
        {"", 3, 9, again, 4}, // just behind the name
        {"", 3, 3, nullptr, 0}, // before it
        {"", 3, 10, nullptr, 0}, // past it
        {"", 6, 9, count, 4}, // behind one name, before the comma
        {"", 6, 11, count, 11}, // before the next
        {"", 0, 6, nullptr, 0}, // the #inc line names no symbol
        {"lib.txt", 0, 3, libstart, 0},
        {"lib.txt", 1, 9, count, 4},
        {"other.txt", 0, 0, nullptr, 0},
        {"", 99, 0, nullptr, 0},
    };
    for (const auto &t : table) {
        SCOPED_TRACE(std::string(t.file) + ":" + std::to_string(t.line) + ":"
                     + std::to_string(t.column));
        const auto hit = index.at(t.file, t.line, t.column);
        if (!t.symbol) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        // Compared by address: at must return the index's own symbol, the same one find gave.
        EXPECT_EQ(hit->symbol, t.symbol);
        EXPECT_EQ(hit->occurrence->range.file, t.file);
        EXPECT_EQ(hit->occurrence->range.line, t.line);
        EXPECT_EQ(hit->occurrence->range.startColumn, t.startColumn);
    }
}

TEST(Symbols, DefinitionPrefersACertainOneAndMayBeMissing)
{
    const ScriptAnalysis analysis = analyse("/*\nx:\n*/\nx:\njmp x\njmp y");
    const Symbol *x = analysis.symbols.find(SymbolKind::Label, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->definition()->range.line, 3);
    EXPECT_EQ(x->references(true).size(), 3u);
    const Symbol *y = analysis.symbols.find(SymbolKind::Label, "y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->definition(), nullptr);
}

// The symbols agree with the analyzer's own lists, and every occurrence spans its name.
void expectConsistent(const std::string &script, const ScriptAnalysis &analysis)
{
    std::vector<std::string> lines;
    // Split by the same function the analyzer's line numbers follow, so that range.line can index
    // this list. The views are copied into strings.
    forEachLine(script, [&](std::string_view line, std::size_t) { lines.emplace_back(line); });
    std::set<std::string> labels;
    std::set<std::string> variables;
    for (const Symbol &symbol : analysis.symbols.symbols()) {
        const Occurrence *definition = symbol.definition();
        // Only certain definitions are collected. A name that is merely a possible one must
        // therefore be absent from the analyzer's own list as well.
        if (definition && definition->role == OccurrenceRole::Definition)
            (symbol.kind == SymbolKind::Label ? labels : variables).insert(symbol.name);
        for (const Occurrence &occurrence : symbol.occurrences) {
            const SourceRange &r = occurrence.range;
            // Callers pass no #inc files, so each occurrence must lie in the script. The lookup in
            // lines depends on that and on the next check.
            ASSERT_TRUE(r.file.empty());
            ASSERT_LT(static_cast<std::size_t>(r.line), lines.size());
            const std::string &line = lines[static_cast<std::size_t>(r.line)];
            // Ranges count code points while substr counts bytes, so both ends are converted
            // first. In "mov 变量" the columns 4 to 6 are the bytes 4 to 10.
            const std::size_t begin = byteOfColumn(line, r.startColumn, ColumnUnit::CodePoint);
            const std::size_t end = byteOfColumn(line, r.endColumn, ColumnUnit::CodePoint);
            EXPECT_EQ(line.substr(begin, end - begin), symbol.name) << "line " << r.line;
            const auto hit = analysis.symbols.at("", r.line, r.endColumn);
            ASSERT_TRUE(hit);
            // Asking at the end column must lead back to this very occurrence, compared by
            // address, not to another one with equal content.
            EXPECT_EQ(hit->occurrence, &occurrence);
        }
    }
    EXPECT_EQ(labels, std::set<std::string>(analysis.labels.begin(), analysis.labels.end()));
    std::set<std::string> created(analysis.variables.begin(), analysis.variables.end());
    // The analyzer lists reserved variables such as $RESULT when a script uses them, but the index
    // holds no symbols for them. They are taken out before the two sets are compared.
    for (const auto reserved : reservedVariables)
        created.erase(std::string(reserved));
    EXPECT_EQ(variables, created);
}

TEST(Symbols, AgreeWithTheAnalysisOfTheShippedExamples)
{
    const std::filesystem::path folder = QUORVANE_PROGRAM_DIR;
    int checked = 0;
    for (const auto &example : exampleScripts) {
        SCOPED_TRACE(example.fileName);
        const auto loaded = loadExampleScript(folder, example);
        ASSERT_EQ(loaded.result, ExampleLoad::Result::Loaded);
        expectConsistent(loaded.text, analyse(loaded.text));
        ++checked;
    }
    // Keeps the test from passing over an empty list, and has to be raised when an example is
    // added.
    EXPECT_EQ(checked, 3);
}

// Scripts from the public, given by the build: not part of the repository.
TEST(Symbols, AgreeWithTheAnalysisOfRealScripts)
{
    const std::filesystem::path folder = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    // The error_code overload returns false for a missing folder instead of throwing, so the test
    // is skipped and does not fail.
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        GTEST_SKIP() << "no sample scripts given (QUORVANE_SAMPLE_SCRIPTS)";
    std::size_t occurrences = 0;
    // If the folder cannot be opened, the iterator with an error code equals the end and the loop
    // does nothing. The count checked at the end then fails.
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        // Entries that cannot be read as a script are passed over, so the folder may hold other
        // things too.
        const auto text = readScriptFile(entry.path());
        if (!text)
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const ScriptAnalysis analysis = analyse(*text);
        expectConsistent(*text, analysis);
        for (const Symbol &symbol : analysis.symbols.symbols())
            occurrences += symbol.occurrences.size();
    }
    EXPECT_GT(occurrences, 1000u); // a run that finds few read nothing
}

// One rename that must be refused. Only a part of the message is given, so its wording may change
// around that part.
struct Refusal
{
    SymbolKind kind;
    const char *from;
    std::string to;
    const char *reason; // a part of it
};

// Provides a partner for each kind of clash: two labels, two variables, and a jump to "missing",
// which no line defines. Renaming start to "missing" would give that jump a target it does not
// have now.
const char *const renameScript = "start:\n"
                                 "other:\n"
                                 "var x\n"
                                 "mov y, x\n"
                                 "jmp missing\n"
                                 "jmp start\n";

TEST(Rename, RefusesANameForEachReason)
{
    const ScriptAnalysis analysis = analyse(renameScript);
    constexpr auto L = SymbolKind::Label;
    constexpr auto V = SymbolKind::Variable;
    const Refusal table[] = {
        {L, "start", "", "不能为空"},
        {L, "start", "a+b", "运算符“+”"},
        {L, "start", "a-b", "不能作为跳转目标"},
        {L, "start", "a*b", "运算符“*”"},
        {L, "start", "a/b", "运算符“/”"},
        {L, "start", "a&b", "运算符“&”"},
        {L, "start", "a|b", "运算符“|”"},
        {L, "start", "a^b", "运算符“^”"},
        {L, "start", "a<b", "运算符“<”"},
        {L, "start", "a>b", "运算符“>”"},
        {L, "start", "a b", "空格"},
        {L, "start", "a\tb", "制表符"},
        {L, "start", "a\"b", "双引号"},
        {L, "start", "a,b", "逗号"},
        {L, "start", "a[b", "方括号"},
        {L, "start", "a]b", "方括号"},
        {L, "start", "a{b", "花括号"},
        {L, "start", "a#b", "字节串"},
        {L, "start", "a;b", "注释"},
        {L, "start", "ab:", "冒号结尾"},
        {L, "start", "\u5340\u57DF", "第二个字节是运算符“^”"},
        {L, "start", std::string("a\rb"), "控制字符"},
        {L, "start", "other", "已有标签“other”"},
        {L, "start", "missing", "已有跳转以“missing”为目标"},
        {V, "x", "", "不能为空"},
        {V, "x", "EAX", "寄存器名"},
        {V, "x", "eax", "寄存器名"},
        {V, "x", "Es", "寄存器名"},
        {V, "x", "st(0)", "寄存器名"},
        {V, "x", "!zf", "标志名"},
        {V, "x", "$RESULT", "保留"},
        {V, "x", "$RESULT_1", "保留"},
        {V, "x", "$VERSION", "保留"},
        {V, "x", "1x", "以“1”开头"},
        {V, "x", "$v", "以“$”开头"},
        {V, "x", "@v", "以“@”开头"},
        {V, "x", "a-b", "读不到这个变量"},
        {V, "x", "\u95A8\u623F", "第二个字节是运算符“|”"},
        {V, "x", "a b", "空格"},
        {V, "x", "a,b", "逗号"},
        {V, "x", "v:", "冒号结尾"},
        {V, "x", "y", "已有变量“y”"},
    };
    for (const auto &t : table) {
        SCOPED_TRACE(t.from + std::string(" → ") + t.to);
        const Symbol *symbol = analysis.symbols.find(t.kind, t.from);
        ASSERT_NE(symbol, nullptr);
        const RenameCheck check = checkRename(analysis.symbols, *symbol, t.to);
        EXPECT_FALSE(check.allowed);
        EXPECT_NE(check.reason.find(t.reason), std::string::npos) << check.reason;
        // A refusal comes with a reason and without edits, so a caller that ignores the flag still
        // changes nothing.
        EXPECT_TRUE(check.edits.empty());
    }
}

// A warning does not stop a rename: allowed stays true, reason stays empty and the edits are
// complete.
TEST(Rename, WarnsOfNamesWorthASecondLook)
{
    const ScriptAnalysis analysis = analyse(renameScript);
    struct Warning
    {
        SymbolKind kind;
        const char *from;
        const char *to;
        const char *warning; // a part of it, empty for none
    };
    // The same name can matter for one kind only. "cafe" reads as a hex number and is warned of
    // for a variable, but not for a label. A variable may share its name with a label and the
    // other way round, which earns a warning where a clash within one kind is refused. "a:b"
    // passes, as only a colon at the end is barred.
    const Warning table[] = {
        {SymbolKind::Variable, "x", "cafe", "十六进制数"},
        {SymbolKind::Variable, "x", "ADD", "十六进制数"},
        {SymbolKind::Variable, "x", "sp", "栈指针"},
        {SymbolKind::Variable, "x", "other", "同名标签"},
        {SymbolKind::Variable, "x", "count", ""},
        {SymbolKind::Variable, "x", "_v", ""},
        {SymbolKind::Variable, "x", "变量", ""},
        {SymbolKind::Label, "start", "if_ok", "嵌套的 IF"},
        {SymbolKind::Label, "start", "y", "同名变量"},
        {SymbolKind::Label, "start", "cafe", ""},
        {SymbolKind::Label, "start", "a:b", ""},
        {SymbolKind::Label, "start", "1st", ""},
    };
    for (const auto &t : table) {
        SCOPED_TRACE(t.from + std::string(" → ") + t.to);
        const Symbol *symbol = analysis.symbols.find(t.kind, t.from);
        ASSERT_NE(symbol, nullptr);
        const RenameCheck check = checkRename(analysis.symbols, *symbol, t.to);
        EXPECT_TRUE(check.allowed) << check.reason;
        EXPECT_TRUE(check.reason.empty());
        // The empty text needs a branch of its own, because find succeeds for an empty string in
        // every message and would let an unwanted warning through.
        if (*t.warning)
            EXPECT_NE(check.warning.find(t.warning), std::string::npos) << check.warning;
        else
            EXPECT_TRUE(check.warning.empty()) << check.warning;
        // Every occurrence needs its edit, definitions included, or the script would be left with
        // both names.
        EXPECT_EQ(check.edits.size(), symbol->occurrences.size());
    }
}

// Applies edits to a file's text, the last first so that earlier columns stay put. Lines are
// found as the analyzer finds them.
std::string applied(std::string text, std::string_view file, std::vector<TextEdit> edits)
{
    std::vector<std::size_t> starts;
    forEachLine(text, [&](std::string_view line, std::size_t) {
        // The offset of the line in text, computed from the view's address. It works because the
        // views point into text itself and text is not changed until all offsets are known.
        starts.push_back(static_cast<std::size_t>(line.data() - text.data()));
    });
    // An edit list covers the script and its #inc files together. The vector was passed by value,
    // so the caller can use the full list again for the next file.
    std::erase_if(edits, [&](const TextEdit &edit) { return edit.range.file != file; });
    // Descending by line, then by column. In "mov x, x+1" the edit at 7 is made before the one at
    // 4; the other way round, "count" for x would push the second place 4 columns to the right.
    std::sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) {
        return std::tie(a.range.line, a.range.startColumn)
            > std::tie(b.range.line, b.range.startColumn);
    });
    for (const TextEdit &edit : edits) {
        const std::size_t start = starts.at(static_cast<std::size_t>(edit.range.line));
        // Made anew for each edit, since replace may move the string's memory. The view runs to
        // the end of the text and not of the line, which is enough because the columns lie within
        // the line.
        const std::string_view line = std::string_view(text).substr(start);
        const std::size_t from = byteOfColumn(line, edit.range.startColumn, ColumnUnit::CodePoint);
        const std::size_t to = byteOfColumn(line, edit.range.endColumn, ColumnUnit::CodePoint);
        text.replace(start + from, to - from, edit.newText);
    }
    return text;
}

// Renaming changes nothing but the name: the renamed script has the same findings (codes, on
// the same lines) and the symbol in the same places.
TEST(Rename, OfRealScriptsKeepsWhatTheyDo)
{
    const std::filesystem::path folder = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        GTEST_SKIP() << "no sample scripts given (QUORVANE_SAMPLE_SCRIPTS)";
    // Keeps line and code of each finding. Columns are left out because they shift with the length
    // of the new name, and the multiset still notices when one of two equal findings disappears.
    const auto findings = [](const ScriptAnalysis &analysis) {
        std::multiset<std::pair<int, std::string_view>> result;
        for (const Diagnostic &d : analysis.diagnostics)
            result.insert({d.range.line, d.code});
        return result;
    };
    int renamed = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const auto text = readScriptFile(entry.path());
        if (!text)
            continue;
        const ScriptAnalysis before = analyse(*text);
        // Renames at most two labels and two variables per script, since each rename costs another
        // full analysis.
        int perKind[2] = {0, 0};
        for (const Symbol &symbol : before.symbols.symbols()) {
            int &count = perKind[symbol.kind == SymbolKind::Label ? 0 : 1];
            // A hex-like name is itself a finding, which the rename removes.
            if (!symbol.definition() || isHexDigits(symbol.name) || count == 2)
                continue;
            ++count;
            // The counter runs on across all scripts, so no two renames in a run share a name. The
            // letters outside A to F keep it from reading as a hex number.
            const std::string name = "Renamed_" + std::to_string(renamed);
            SCOPED_TRACE(entry.path().filename().string() + ": " + symbol.name + " → " + name);
            const RenameCheck check = checkRename(before.symbols, symbol, name);
            ASSERT_TRUE(check.allowed) << check.reason;
            // Only the edits of the script itself are applied. Both analyses run without #inc
            // files, so they differ in nothing but the name.
            const ScriptAnalysis after = analyse(applied(*text, "", check.edits));
            EXPECT_EQ(findings(after), findings(before));
            const Symbol *now = after.symbols.find(symbol.kind, name);
            ASSERT_NE(now, nullptr);
            // Has to hold before the loop, which uses one index for both lists.
            ASSERT_EQ(now->occurrences.size(), symbol.occurrences.size());
            for (std::size_t i = 0; i < now->occurrences.size(); ++i) {
                EXPECT_EQ(now->occurrences[i].role, symbol.occurrences[i].role);
                // Compares lines but not columns, as a longer name moves everything behind it on
                // the same line.
                EXPECT_EQ(now->occurrences[i].range.line, symbol.occurrences[i].range.line);
            }
            ++renamed;
        }
    }
    // Shows that the loop found enough symbols to rename; without it a folder of unsuitable
    // scripts would pass unnoticed.
    EXPECT_GT(renamed, 60);
}

TEST(Rename, EditsGiveTheRenamedScript)
{
    // One rename with the texts of the script and its #inc file before and after it.
    struct Case
    {
        const char *name;
        SymbolKind kind;
        const char *from;
        const char *to;
        std::string script;
        std::string include;
        std::string renamedScript;
        std::string renamedInclude;
    };
    // The rows also hold text that has to stay as it is: the string in log "loop", the longer
    // names "loops" and "nn", and the n in "n=". In contrast {n} changes inside EVAL's string and
    // inside EXEC, because there it stands for the variable.
    const Case table[] = {
        {"a label, its copy, a jump through a variable and an #inc file", SymbolKind::Label, "loop",
         "循环",
         "#inc \"lib.txt\"\nloop:\nmov where, \"loop\"\njmp where\nloop:\nbpgoto eip, loop\n"
         "log \"loop\"",
         "jne loop\nloops:",
         "#inc \"lib.txt\"\n循环:\nmov where, \"循环\"\njmp where\n循环:\nbpgoto eip, 循环\n"
         "log \"loop\"",
         "jne 循环\nloops:"},
        {"a variable in every kind of operand", SymbolKind::Variable, "n", "count",
         "var n\nmov n, n+1\nmov [n], 0\ncmp [esp+n], n\nlog \"n=\" + n\nlog \"n\"\nmov nn, 1\n"
         "#inc \"lib.txt\"\neval \"{n}\"\nexec\npush {n}\nende",
         "add n, 1",
         "var count\nmov count, count+1\nmov [count], 0\ncmp [esp+count], count\n"
         "log \"n=\" + count\nlog \"n\"\nmov nn, 1\n#inc \"lib.txt\"\neval \"{count}\"\nexec\n"
         "push {count}\nende",
         "add count, 1"},
        {"after a byte-order mark", SymbolKind::Label, "top", "begin",
         "\xEF\xBB\xBFtop:\r\njmp top", "",
         "\xEF\xBB\xBF"
         "begin:\r\njmp begin",
         ""},
        {"Chinese names on both sides", SymbolKind::Variable, "变量", "值",
         "mov 变量, \"到\"\n"
         "log 变量",
         "", "mov 值, \"到\"\nlog 值", ""},
    };
    for (const auto &c : table) {
        SCOPED_TRACE(c.name);
        // lib.txt is offered to every row, but it is read only where the script has an #inc line.
        // In the other rows its text is empty before and after.
        const ScriptAnalysis analysis = analyse(c.script, {{"lib.txt", c.include}});
        const Symbol *symbol = analysis.symbols.find(c.kind, c.from);
        ASSERT_NE(symbol, nullptr);
        const RenameCheck check = checkRename(analysis.symbols, *symbol, c.to);
        ASSERT_TRUE(check.allowed) << check.reason;
        // The same edits are applied once for each file, and applied picks those that belong to
        // the file named.
        EXPECT_EQ(applied(c.script, "", check.edits), c.renamedScript);
        EXPECT_EQ(applied(c.include, "lib.txt", check.edits), c.renamedInclude);

        // The renamed script has the same symbol under the new name, in the same places.
        const ScriptAnalysis renamed = analyse(c.renamedScript, {{"lib.txt", c.renamedInclude}});
        // No occurrence may be left under the old name. The string that keeps the text "loop" must
        // not count as one.
        EXPECT_EQ(renamed.symbols.find(c.kind, c.from), nullptr);
        const Symbol *now = renamed.symbols.find(c.kind, c.to);
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(now->occurrences.size(), symbol->occurrences.size());
        for (std::size_t i = 0; i < now->occurrences.size(); ++i) {
            // Roles are compared as well, so a jump through a variable must stay a possible
            // reference and not turn into a certain one or vanish.
            EXPECT_EQ(now->occurrences[i].role, symbol->occurrences[i].role);
            EXPECT_EQ(now->occurrences[i].range.line, symbol->occurrences[i].range.line);
        }
    }
}

// The current name must be exempt from the check for existing names: "other" is refused for start
// because that label exists, and "start" exists just as much.
TEST(Rename, ToTheSameNameTakesNoEdit)
{
    const ScriptAnalysis analysis = analyse(renameScript);
    const RenameCheck check =
        checkRename(analysis.symbols, *analysis.symbols.find(SymbolKind::Label, "start"), "start");
    EXPECT_TRUE(check.allowed);
    EXPECT_TRUE(check.edits.empty());
}

} // namespace
} // namespace quorvane::language
