// The analyzer against small scripts with the exact findings the engine's reading calls for.
#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "fix_check.h"
#include "language/analyzer.h"
#include "language/command_set.h"
#include "language/diagnostic_codes.h"
#include "language/language_rules.h"
#include "language/lexer.h"
#include "language/line_reader.h"
#include "language/nearest_name.h"
#include "platform/code_page.h"
#include "script/script_file.h"
#include "spoken_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvane::language {
namespace {

// Runs short scripts through analyseScript and compares the diagnostics that come back with
// hand-written expectations, then tests the parts beneath it: line reading, lexing, operand counts
// from syntax lines, operator bytes and near-name search. One table, returned by cases(), is
// shared by several tests, which check its findings, fixes, English wording and coverage of the
// code table. Include files come from small resolver functions instead of the disk. The path here
// is set by the build and is where the shipped catalogue and the example scripts are read from.
const std::filesystem::path programFolder = QUORVANE_PROGRAM_DIR;

// A catalogue of the shape the shipped one has, with syntax lines as the engine's doc writes
// them, plus a command added by hand that the engine's table does not have.
CommandSet testCommands()
{
    // Leaving a command out of this list does not make it unknown: the scripts below use GPA, CMT
    // and RET, which are not here, and expect no unknown-command finding for them. MYCMD is known
    // only through its line here, so "mycmd 1" tests a count taken from a syntax line. The text
    // after PROSE cannot be read as an operand list, and "prose 1, 2, 3" must then draw nothing.
    return CommandSet({
        {"MOV", "MOV dest, src [, maxsize]"},
        {"ADD", "ADD dest, src"},
        {"BP", "BP addr"},
        {"FIND", "FIND addr, what [, maxsize]"},
        {"FINDMEM", "FINDMEM what [, StartAddr]"},
        {"IFEQ", "IFEQ x, y [, z]"},
        {"JMP", "JMP label"},
        {"LOG", "LOG src [, prefix]"},
        {"MSG", "MSG message"},
        {"PAUSE", "PAUSE"},
        {"MYCMD", "MYCMD a, b"},
        {"PROSE", "PROSE 随便什么"},
    });
}

struct Expected
{
    int line;
    int start;
    int end;
    Severity severity;
    // A view and not a copy, so rows must name their code with a string literal or other text that
    // outlives the table.
    std::string_view code;
    // An empty fragment accepts any message, because searching for an empty string succeeds at
    // position 0. Rows use that when the wording is already pinned by another row.
    std::string fragment; // a part of the message
};

// The findings are the complete list in the order the analyzer gives them, so an empty list means
// the script must draw nothing. Four tests walk these rows, so a new one must also have sound
// fixes and English messages, besides its own findings.
struct Case
{
    const char *name;
    std::string script;
    std::vector<Expected> findings;
};

constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
constexpr auto I = Severity::Info;

// Stands in for reading #inc files and gives each of the three outcomes a name. The comparison is
// with the whole name as the script writes it, so "C:\x\lib.txt" is not "lib.txt" and falls
// through to the last return.
IncludeFile includeFor(std::string_view name)
{
    // Offers one label and one variable, so that a script can jump to fromlib and read libvar
    // without declaring either.
    if (name == "lib.txt")
        return {IncludeStatus::Read, "fromlib:\r\nvar libvar\r\n"};
    // A missing file draws a warning of its own on the #inc line. The row that uses it also jumps
    // to an undefined label and expects no missing-label finding for that.
    if (name == "missing.txt")
        return {IncludeStatus::Missing, {}};
    // An unreadable file may declare anything. The rows that land here expect silence about
    // unknown jump targets, about EAX read as a source, and about names MOV or POP could not
    // create.
    return {IncludeStatus::Unreadable, {}};
}

// Hands out one table by reference, built on the first call and kept until the program ends, so
// tests may hold views into its strings.
const std::vector<Case> &cases()
{
    // Most rows isolate one fault, and the columns show which part is blamed. In "mov x, 1, 2, 3"
    // the operands as a whole are marked, 4 to 14, while "bp eip, 1" marks 3 to 9 because a
    // one-operand command does not split at commas. The UTF-16 row passes its length of 6
    // explicitly, since a plain literal would end at its first zero byte. Rows with two findings
    // also fix their order, as in "mov EBP, [esp]+4", where the destination comes before the
    // source.
    static const std::vector<Case> table = {
        // Each finding.
        {"unknown command", "foo 1", {{0, 0, 3, E, "unknown-command", "“foo”"}}},
        {"too few operands", "add x", {{0, 4, 5, E, "operand-count", "ADD"}}},
        {"too many operands", "mov x, 1, 2, 3", {{0, 4, 14, E, "operand-count", "这里是 4 个"}}},
        {"more operands than any count",
         "mov x,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         {{0, 4, 45, E, "operand-count", "这里是 21 个"}}},
        {"glued operand", "bp eip, 1", {{0, 3, 9, E, "single-operand-comma", "不按逗号拆分"}}},
        {"ignored operand", "pause 1", {{0, 6, 7, I, "ignored-operands", "被忽略"}}},
        {"missing label", "jmp nowhere", {{0, 4, 11, E, "missing-label", "“nowhere”"}}},
        {"label case", "start:\njmp Start", {{1, 4, 9, E, "missing-label", "是否想写“start”？"}}},
        {"target with a blank",
         "not:\nfound:\nje not found",
         {{2, 3, 12, E, "missing-label", "整段文字“not found”"}}},
        {"target after short",
         "back:\njmp short back",
         {{1, 4, 14, E, "missing-label", "“short back”"}}},
        {"target with brackets", "lab:\njmp lab[2]", {{1, 4, 10, E, "missing-label", "“lab[2]”"}}},
        {"target with a remark",
         "loop:\njmp loop ( run to the next break )",
         {{1, 4, 34, E, "missing-label", "整段文字"}}},
        {"label with a blank", "not found:\nje not found", {}},
        {"target through memory", "jmp [esp]", {}},
        {"assembler as a value",
         "dec byte ptr ds:[eax]",
         {{0, 4, 21, E, "not-a-value", "“byte ptr ds:[eax]”不是值"}}},
        {"assembler as a call target",
         "call dword ptr ds:[esi]",
         {{0, 5, 23, E, "missing-label", "整段文字"}}},
        {"assembler as a source", "mov x, dword ptr [esi]", {{0, 7, 22, E, "not-a-value", ""}}},
        {"text after a string",
         "mov s, \"kernel32.dll\" <---- corrected here",
         {{0, 28, 42, E, "not-a-value", "“corrected here”"}}},
        {"escaped quotes as a value", "mov s, \\\"done\\\"", {{0, 7, 15, E, "not-a-value", ""}}},
        {"values of every kind",
         "var once?\nmov x, st(0)+!ZF+[esp+4]+\"a b\"+#90 90#+once?+5.0-1",
         {}},
        {"VAR of a name with operators", "var ->>EP", {{0, 7, 9, E, "not-a-value", "VAR"}}},
        {"MOV to names it cannot create",
         "mov 1st, 0\nmov $x, 1\nmov @tmp, 2\nmov !xx, 3\nmov $result, 4\nmov \"s\", 5",
         {{0, 4, 7, E, "uncreatable-name", "MOV 创建不了"},
          {1, 4, 6, E, "uncreatable-name", "“$x”"},
          {2, 4, 8, E, "uncreatable-name", ""},
          {3, 4, 7, E, "uncreatable-name", ""},
          {4, 4, 11, E, "uncreatable-name", ""},
          {5, 4, 7, E, "uncreatable-name", ""}}},
        {"POP into a name it cannot create",
         "pop 1st",
         {{0, 4, 7, W, "uncreatable-name", "esp 加 4"}}},
        // A destination's register case is held back only by another operand that fails.
        {"register destination beside a warning",
         "mov EBP, [esp]+4",
         {{0, 4, 7, W, "register-case", "报告成功"}, {0, 9, 14, W, "memory-first", ""}}},
        {"memory destination beside a failing source",
         "mov [EAX], EBX",
         {{0, 5, 8, E, "register-case", "“EAX”"}, {0, 11, 14, E, "register-case", "“EBX”"}}},
        {"MOV to a name it cannot create, from a failing source",
         "mov 1st, EAX",
         {{0, 4, 7, E, "uncreatable-name", ""}, {0, 9, 12, E, "register-case", ""}}},
        // VAR, MOV, the one-operand LOG, MSGYN, CMT and the jumps compute what they are given.
        {"uses of a name with operators",
         "mov ->>EP, 1\nlog ->>EP\nmsgyn ->>EP\njmp ->>EP\ncmt eip, string &&addr",
         {{0, 7, 9, E, "not-a-value", "MOV 的操作数含有运算符"},
          {1, 7, 9, E, "not-a-value", "“EP”"},
          {2, 9, 11, E, "not-a-value", "“EP”"},
          {3, 7, 9, E, "not-a-value", "JMP 的操作数含有运算符"},
          {4, 9, 15, E, "not-a-value", "“string”"}}},
        {"names of a sum that are values", "var x1\nvar x2\ncmt eip, x1&&x2\nlog x1+x2", {}},
        {"text without quotes",
         "MSG Plz try again !\ncmt eip, This is the OEP\nMSGYN Clear all + go on",
         {{0, 4, 19, E, "not-a-value", "“Plz try again !”"},
          {1, 9, 24, E, "not-a-value", "“This is the OEP”"},
          {2, 6, 15, E, "not-a-value", "“Clear all”"}}},
        {"MSG takes its operand literally",
         "var x\nmsg x+1",
         {{1, 4, 7, E, "not-a-value", "MSG 不计算"}}},
        {"FIND takes its address literally",
         "find eip+10, #90#\nfind [eip+10], #90#",
         {{0, 5, 11, E, "not-a-value", "FIND 不计算"}}},
        {"the two-operand LOG takes its source literally",
         "log 1+1, \"x\"\nlog 1+1",
         {{0, 4, 7, E, "not-a-value", "LOG 不计算"}}},
        {"text after a string, second operand",
         "gpa \"LoadLibraryExA\",\"kernel32.dll\" <---- corrected here",
         {{0, 42, 56, E, "not-a-value", "“corrected here”"}}},
        {"quotes escaped as in C",
         "gpa \\\"LoadLibraryA\\\",\\\"kernel32.dll\\\"\nmsg \\\"done\\\"",
         {{0, 4, 20, E, "not-a-value", ""},
          {0, 21, 37, E, "not-a-value", ""},
          {1, 4, 12, E, "not-a-value", ""}}},
        {"a character whose second byte is ^",
         "mov \u5340\u57DF, 1\nmov x, \u5340\u57DF\n\u5340:\njmp \u5340",
         {{0, 4, 5, E, "operator-in-character", "运算符 ^（5E）"},
          {1, 7, 8, E, "operator-in-character", "“\u5340\u57DF”"},
          {3, 4, 5, E, "operator-in-character", "“\u5340”"}}},
        {"a character whose second byte is |",
         "var \u95A8\u623F",
         {{0, 4, 5, E, "operator-in-character", "运算符 |（7C）"}}},
        {"VAR of a sum", "var a+1.5", {}},
        {"a name with a blank", "mov var count, 1\ninc var count", {}},
        {"jump without label", "jmp", {{0, 0, 3, E, "jump-without-label", "缺少标签"}}},
        {"unclosed string", "msg \"abc", {{0, 4, 8, E, "unclosed-string", "双引号"}}},
        {"odd pattern", "find eip, #9#", {{0, 10, 13, E, "bad-byte-string", "奇数"}}},
        {"bad pattern character", "find eip, #9G#", {{0, 10, 14, E, "bad-byte-string", "“G”"}}},
        {"odd byte string elsewhere", "findmem #123#", {{0, 8, 13, W, "bad-byte-string", "奇数"}}},
        {"bad #inc", "#inc x.txt", {{0, 0, 4, E, "bad-include", "Bad #inc directive!"}}},
        {"missing #inc",
         "#inc \"missing.txt\"\njmp anywhere",
         {{0, 6, 17, W, "missing-include", "missing.txt"}}},
        {"IF without ENDIF",
         "ifeq x, 1\nmsg \"a\"",
         {{0, 0, 4, E, "unclosed-if", "IF needs ENDIF"}}},
        {"ELSE without ENDIF",
         "ifeq x, 1\nelse\nmsg \"a\"",
         {{1, 0, 4, E, "unclosed-if", "ELSE needs ENDIF"}}},
        {"ENDIF with text",
         "ifeq x, 1\nendif x",
         {{0, 0, 4, E, "unclosed-if", "IF needs ENDIF"},
          {1, 6, 7, E, "else-endif-with-text", "单独占一行"}}},
        {"stray ENDIF", "endif", {{0, 0, 5, W, "stray-else-endif", "ENDIF 之前"}}},
        {"label counts as nested IF",
         "ifeq x, 1\nif_ok:\nendif",
         {{0, 0, 4, E, "unclosed-if", "IF needs ENDIF"}}},
        {"upper-case source", "mov x, EAX", {{0, 7, 10, E, "register-case", "“EAX”"}}},
        {"upper-case in memory operand",
         "mov x, [ESP+4]",
         {{0, 8, 11, E, "register-case", "“ESP”"}}},
        {"upper-case destination", "mov EAX, 1", {{0, 4, 7, W, "register-case", "寄存器不变"}}},
        {"Eip as destination", "mov Eip, 1", {{0, 4, 7, W, "register-case", "寄存器不变"}}},
        {"columns count characters", "mov 变量, EAX", {{0, 8, 11, E, "register-case", "“EAX”"}}},
        {"#inc in a comment",
         "// #inc \"lib.txt\"",
         {{0, 3, 7, W, "directive-in-comment", "#inc 仍然生效"}}},
        {"#log in a comment", "; #log", {{0, 2, 6, W, "directive-in-comment", "#log 仍然生效"}}},
        {"#log in a string",
         "msg \"#log on\"",
         {{0, 5, 9, W, "directive-in-command", "整行被删除"}}},
        {"one-character line", "x", {{0, 0, 1, W, "one-character-line", "一个字符"}}},
        {"lone * ends a block",
         "/*\n*\n* note\n*/",
         {{1, 0, 1, W, "block-closed-early", "结束了未关闭"},
          {2, 0, 1, E, "unknown-command", "“*”"}}},
        {"code ending in */",
         "mov x, 1 /* note */",
         {{0, 0, 8, W, "ends-in-block-close", "不会执行"}}},
        {"label ending in */",
         "jmp lbl\nlbl: /* note */",
         {{1, 0, 4, W, "ends-in-block-close", "不会执行"}}},
        {"; before //, in a value: one finding for the one fault",
         "mov x, 1 ; a // b",
         {{0, 9, 10, E, "semicolon-not-comment", "执行时出错"}}},
        {"; on a line whose first // is in a string",
         "msg \"see http://x\" ; note",
         {{0, 19, 20, E, "semicolon-not-comment", "执行时出错"}}},
        {"; before //, in a name the command declares",
         "var y ; a // b",
         {{0, 6, 7, W, "semicolon-not-comment", "留在操作数中"}}},
        {"; before //, after a command without operands",
         "ret ; a // b",
         {{0, 4, 5, I, "semicolon-not-comment", "被忽略"}}},
        {"; line with //", "; a // b", {{0, 0, 1, E, "semicolon-not-comment", "No such command"}}},
        {"// between quotes",
         "log \"a\" // say \"b\"",
         {{0, 8, 10, W, "slashes-in-quotes", "不把它当作注释"}}},
        // The engine looks at the first "//" only; one finding for the comment kept.
        {"// after a first one in a string",
         "msg \"see http://x\" //show it",
         {{0, 19, 21, E, "slashes-in-quotes", "只看本行的第一个 //"}}},
        {"// between quotes in an operand that then fails",
         "gpa \"A\",\"kernel32.dll\" //get \"child\" pid",
         {{0, 23, 25, E, "slashes-in-quotes", "执行时出错"}}},
        {"/* in a // comment",
         "// see /*\nmov x, 1\n*/",
         {{0, 7, 9, W, "block-opened-in-comment", "开启了块注释"}}},
        {"// kept by /*",
         "mov x, 1 // see /*\n*/",
         {{0, 16, 18, W, "comment-kept-by-block", "留在命令中"}}},
        {"/* in a string",
         "msg \"a /* b\"\nmov x, 1\n*/",
         {{0, 4, 6, E, "unclosed-string", "双引号"},
          {0, 7, 9, W, "block-opened-in-string", "引号挡不住"}}},
        {"upper-case mode", "bphws x, \"R\"", {{0, 9, 12, E, "bphws-mode", "BPHWS"}}},
        {"lower-case GPI keyword", "gpi processid", {{0, 4, 13, E, "keyword-case", "PROCESSID"}}},
        {"lower-case STRICT", "rbp strict", {{0, 4, 10, W, "keyword-case", "STRICT"}}},
        {"duplicate label", "a1:\na1:", {{1, 0, 2, W, "duplicate-label", "第 1 行"}}},
        {"quoted keyword",
         "gmi eip, \"CODEBASE\"",
         {{0, 9, 19, E, "quoted-keyword", "执行时出错"}}},
        {"quoted STRICT", "rbp \"STRICT\"", {{0, 4, 12, W, "quoted-keyword", "STRICT"}}},
        {"memory first", "mov x, [esp]+4", {{0, 7, 12, W, "memory-first", "浮点数"}}},
        {"0x number", "mov x, 0x10", {{0, 7, 11, E, "hex-prefix", "应写 10"}}},
        {"h number", "mov x, 10h", {{0, 7, 10, E, "hex-prefix", "应写 10"}}},
        {"hex-like name",
         "var a\nmov x, 5+5\nmov cafe, 1",
         {{0, 4, 5, W, "hex-like-variable", "“a”"}, {2, 4, 8, W, "hex-like-variable", "cafe"}}},
        {"digit name", "var 4", {{0, 4, 5, W, "hex-like-variable", "“4”"}}},
        {"hex-like name with a capital, which no computed operand gives",
         "var CF\nvar Add",
         {{0, 4, 6, I, "hex-like-variable", "小写"}, {1, 4, 7, I, "hex-like-variable", "小写"}}},
        {"added command counts", "mycmd 1", {{0, 6, 7, E, "operand-count", "MYCMD"}}},
        {"byte-order mark",
         "\xEF\xBB\xBF// note\nmov x, 1",
         {{0, 0, 1, E, "utf8-bom", "No such command"}}},
        {"UTF-16 file", std::string("m\0o\0v\0", 6), {{0, 0, 1, E, "utf16-file", "UTF-16 LE"}}},
        {"curly quotes",
         "msg \u201C\u4F60\u597D\u201D",
         {{0, 4, 8, E, "typographic-quotes", "应写 \"\u4F60\u597D\""}}},
        // Code page 1252's quotes around Hello: 0x93 'H' reads as U+63CC, a lone 0x94 as its
        // placeholder.
        {"code page 1252 quotes",
         "log \u63CCello\u2894, \"x\"",
         {{0, 4, 10, E, "typographic-quotes", "应写 \"Hello\""}}},
        {"single curly quotes",
         "log \u2018text\u2019",
         {{0, 4, 10, E, "typographic-quotes", "应写 \"text\""}}},
        // “text” saved as UTF-8 and read in code page 936: 鈥 and 9C 74 (渢), "ext", 鈥 and a
        // lone 9D.
        {"UTF-8 curly quotes",
         "msg \u9225\u6E22ext\u9225\u289D",
         {{0, 4, 11, E, "typographic-quotes", "UTF-8"}}},
        // ‘text’ saved as UTF-8: 鈥 and 98 74 (槸), "ext", 鈥 and a lone 99.
        {"UTF-8 single curly quotes",
         "log \u9225\u69AFext\u9225\u2899",
         {{0, 4, 11, E, "typographic-quotes", "应写 \"text\""}}},
        {"curly quote without its pair",
         "mov s, \u201Cabc+1",
         {{0, 7, 13, E, "typographic-quotes", "不是字符串"}}},
        {"directive after a command",
         "mov x, 0x10 // quorvane-disable-next-line hex-prefix",
         {{0, 7, 11, E, "hex-prefix", "应写 10"},
          {0, 15, 41, W, "misplaced-suppression", "单独一行"}}},
        {"Ctrl+Z ends the script",
         "start:\r\nmsg \"a\"\x1A\r\nstop:\r\njmp stop\r\n",
         {{1, 7, 8, W, "end-of-file-mark", "文件结束"}}},
        {"Ctrl+Z hides a label",
         "jmp stop\n\x1A\nstop:",
         {{0, 4, 8, E, "missing-label", ""}, {1, 0, 1, W, "end-of-file-mark", ""}}},
        {"Ctrl+Z at the end", "msg \"a\"\r\n\x1A", {}},
        {"directive in a block comment",
         "/* quorvane-disable hex-prefix */\nmov x, 0x10",
         {{0, 3, 19, W, "misplaced-suppression", "单独一行"}, {1, 7, 11, E, "hex-prefix", ""}}},
        {"directive after the byte order mark",
         "\xEF\xBB\xBF// quorvane-disable hex-prefix\nmov x, 0x10",
         {{0, 0, 1, E, "utf8-bom", ""}}},
        {"unknown code after the byte order mark",
         "\xEF\xBB\xBF// quorvane-disable hex-prefx",
         {{0, 0, 1, E, "utf8-bom", ""}, {0, 21, 30, W, "unknown-suppression", "“hex-prefx”"}}},
        {"unknown code in a directive",
         "// quorvane-disable hex-prefx, hex-prefix\nmov x, 0x10",
         {{0, 20, 29, W, "unknown-suppression", "“hex-prefx”"}}},
        {"directive without a code",
         "// quorvane-disable-next-line\nfoo 1",
         {{0, 3, 29, W, "unknown-suppression", "没有代码"},
          {1, 0, 3, E, "unknown-command", "“foo”"}}},
        {"directive for the next line only",
         "// quorvane-disable-next-line hex-prefix\nmov x, 0x10\nmov y, 0x10",
         {{2, 7, 11, E, "hex-prefix", ""}}},
        {"directive for other codes",
         "// quorvane-disable-next-line hex-prefix\nfoo 1",
         {{1, 0, 3, E, "unknown-command", "“foo”"}}},
        {"directive before a blank line",
         "// quorvane-disable-next-line unknown-command\n\nfoo 1",
         {{2, 0, 3, E, "unknown-command", "“foo”"}}},
        {"words that only look like a directive",
         "// quorvane-disabled hex-prefix\n// see quorvane-disable-next-line\nmov x, 0x10",
         {{1, 7, 33, W, "misplaced-suppression", ""}, {2, 7, 11, E, "hex-prefix", ""}}},
        {"semicolon directive with //",
         "; quorvane-disable hex-prefix // why\nmov x, 0x10",
         {{0, 0, 1, E, "semicolon-not-comment", ""}, {1, 7, 11, E, "hex-prefix", ""}}},

        // Traps written the right way: no finding.
        {"label from #inc", "#inc \"lib.txt\"\njmp fromlib\nmov x, libvar", {}},
        {"unreadable #inc hides targets", "#inc \"C:\\x\\lib.txt\"\njmp anywhere", {}},
        {"unreadable #inc may declare EAX", "#inc \"C:\\x\\lib.txt\"\nmov x, EAX", {}},
        {"label after the jump", "jmp later\nlater:", {}},
        {"variable holds a label", "mov target, \"done\"\njmp target\ndone:", {}},
        {"reserved variable as target", "call $RESULT", {}},
        {"variable made later", "mov y, late\nvar late", {}},
        {"commands in any case", "MOV x, 1\nMov y, x\nPAUSE", {}},
        {"URL inside a string", "msg \"see http://example.com/a;b\"", {}},
        {"; inside quotes", "log \"a; b\"", {}},
        {"label with comments", "lbl: // note\nlbl2: ; note\njmp lbl\njmp lbl2", {}},
        {"comma inside quotes", "msg \"a, b\"", {}},
        {"inner quotes", "msg \"say \"hi\", then go\"", {}},
        {"one operand from the first to the last quote",
         "msg \"say \"hi\" now\"\neval \"a \"b\" c\"\nlog \"a \"b\" c\"",
         {}},
        {"names MOV creates", "mov once?, 0\nmov \u957F\u5EA6, 1\nmsg \u957F\u5EA6", {}},
        {"names MOV and POP find rather than create",
         "var 1st\nmov 1st, 0\npop 2nd\nvar 2nd\nmov $RESULT, 1\nmov $RESULT_1, 2\n"
         "mov $VERSION, 3\nmov !CF, 1\npop !zf\nmov [esp], 1\nmov _x, 1\nmov Ax, 2",
         {}},
        {"unreadable #inc may declare 1st", "#inc \"C:\\x\\lib.txt\"\nmov 1st, 0\npop $x", {}},
        {"a character with such a byte in a string", "msg \"\u5340\u57DF\"\nmov x, \"\u5340\"", {}},
        {"assembler in EXEC", "exec\npushad\nmov eax, EBX\nende", {}},
        {"empty single operand", "bp\nbc", {}},
        {"IF blocks", "ifeq x, 1\nelse\nendif\nIFEQ x, 1\nENDIF\nifeq\nendif // done", {}},
        {"created variables", "tick t\npop v\nmov x, t+v", {}},
        {"tabs and CR LF", "\tmov\tx,\t1\r\n\tlog x , \"p\"\r\n", {}},
        {"block comment", "/* block\nfoo bar\n*/\nmov x, 1", {}},
        {"memory last", "mov x, 4+[esp]", {}},
        {"pattern with wildcards", "find eip, #6A??E8#", {}},
        {"bare keyword", "gmi eip, CODEBASE\ngmi eip, codebase\ngpi PROCESSID\nbphws x, \"w\"", {}},
        {"flags", "mov x, !ZF\nmov !zf, 1", {}},
        {"Eax as destination", "mov Eax, 1", {}},
        {"declared upper-case name", "var EAX\nmov x, EAX", {}},
        {"comment text", "// mov x, EAX 中文注释\n; foo bar", {}},
        {"names that are no hex numbers", "var ax1\nmov g, 1\nmov [a], 1", {}},
        {"unreadable syntax line", "prose 1, 2, 3", {}},
        {"log with prefix", "log x, \"value: \"", {}},
        {"one-operand text with commas", "eval \"{a}, {b}\"", {}},
        {"#log directive", "#log\nmov x, 1", {}},
        {"curly quotes inside a string", "msg \"say \u201Chi\u201D\"", {}},
        {"directives for the script and its lines",
         "mov y, 0x10\n; quorvane-disable hex-prefix, unknown-command\nfoo 1\n"
         "\t//quorvane-disable-next-line  missing-label ,ignored-operands\njmp nowhere\n"
         "// quorvane-disable-next-line ignored-operands\npause 1",
         {}},
        {"directive in a block comment",
         "/*\n// quorvane-disable hex-prefix\n*/\nmov x, 0x10",
         {{1, 3, 19, W, "misplaced-suppression", "块注释中"}, {3, 7, 11, E, "hex-prefix", ""}}},
        {"directive after a lone * line, code again",
         "/*\n*\n// quorvane-disable hex-prefix\n*/\nmov x, 0x10",
         {{1, 0, 1, W, "block-closed-early", ""}}},
        {"misplaced directive silenced",
         "// quorvane-disable misplaced-suppression\nmov x, 1 // quorvane-disable hex-prefix",
         {}},
        {"directive text in a string", "msg \"quorvane-disable x\"", {}},
    };
    return table;
}

// Compares count, order, place, severity, code and part of the message for each row. A finding too
// many fails just as one too few does, which is what makes the rows with an empty list meaningful.
TEST(Analyzer, GivesExactlyTheFindingsOfEachCase)
{
    // Built once, outside the loop, as the rows do not change it.
    const CommandSet commands = testCommands();
    for (const Case &c : cases()) {
        // Adds the row's name to any failure below, which otherwise would show only bare numbers
        // from a shared loop.
        SCOPED_TRACE(c.name);
        const auto analysis = analyseScript(commands, c.script, includeFor);
        // Has to be an ASSERT: the loop below indexes both lists with one counter, and a shorter
        // result would be read past its end. It leaves the whole test, so rows after the first one
        // with a wrong count are not tried in that run.
        ASSERT_EQ(analysis.diagnostics.size(), c.findings.size());
        for (std::size_t i = 0; i < c.findings.size(); ++i) {
            const Diagnostic &got = analysis.diagnostics[i];
            const Expected &want = c.findings[i];
            EXPECT_EQ(got.range.line, want.line);
            EXPECT_EQ(got.range.startColumn, want.start);
            EXPECT_EQ(got.range.endColumn, want.end);
            EXPECT_EQ(got.severity, want.severity);
            EXPECT_EQ(got.code, want.code);
            // The message is printed on failure, as a mismatch of a fragment alone would not show
            // what was said instead.
            EXPECT_NE(got.message.find(want.fragment), std::string::npos) << got.message;
        }
    }
}

// The engine's lines: CR LF and LF end a line, a lone CR stays inside it. "jmp nowhere" is
// part of MOV's source on line 1, which the engine never runs as a jump.
TEST(Analyzer, ReadsTheEnginesLines)
{
    const CommandSet commands = testCommands();
    const auto analysis = analyseScript(commands, "mov x, 1\rjmp nowhere\r\n");
    for (const Diagnostic &finding : analysis.diagnostics) {
        EXPECT_NE(finding.code, codes::missingLabel);
        EXPECT_EQ(finding.range.line, 0);
    }
    // The line after it is line 2, as the engine numbers it.
    const auto next = analyseScript(commands, "// note\rmore\r\nmov x, EAX\n");
    // The comment line holds a lone CR. Were that a line end, "more" would be a line of its own,
    // drawing its own finding and pushing MOV one line down.
    ASSERT_EQ(next.diagnostics.size(), 1u);
    EXPECT_EQ(next.diagnostics[0].code, codes::registerCase);
    EXPECT_EQ(next.diagnostics[0].range, (LineRange {1, 7, 10}));
    // CR CR LF leaves a CR at the end of the engine's line, which its trim takes away, as it
    // does a form feed; a CR inside a line ends the command word.
    EXPECT_TRUE(
        analyseScript(commands, "jmp done\r\r\nvar n\f\r\r\nmov n, 1\r\r\ndone:\r\r\nret\r\r\n")
            .diagnostics.empty());
    const auto split = analyseScript(commands, "start:\r\njmp\rstart\r\n");
    EXPECT_TRUE(split.diagnostics.empty());
}

// The other places a finding points to, in the script (file empty) or in an #inc file.
TEST(Analyzer, PointsToTheRelatedPlaces)
{
    // The transparent comparator lets find() take the string_view that the resolver receives,
    // without building a string first. outer.txt holds nothing but an #inc of inner.txt, so a
    // label from inner.txt shows that the search goes through both levels and names the file the
    // label is really in.
    const std::map<std::string, std::string, std::less<>> files = {
        {"lib.txt", "fromlib:\r\nvar libvar\r\n"},
        {"dup.txt", "nop\r\n  起点:\r\n"},
        {"outer.txt", "#inc \"inner.txt\"\r\n"},
        {"inner.txt", "x1:\r\n"},
    };
    // Captures the map by reference and so must not be used after this test returns. A name
    // outside the map counts as missing, so a mistyped one in a row shows up as an extra finding.
    const IncludeResolver resolver = [&](std::string_view name) {
        const auto found = files.find(name);
        return found == files.end() ? IncludeFile {IncludeStatus::Missing, {}}
                                    : IncludeFile {IncludeStatus::Read, found->second};
    };
    // What this test pins for a finding. End column and severity are left to the main table; here
    // the list of related places matters, with its order.
    struct Finding
    {
        std::string_view code;
        int line;
        int start;
        std::string fragment;
        // Each place is file, line, start and end, with an empty file name for the script itself.
        // An empty list demands that the finding points nowhere else.
        std::vector<SourceRange> related;
    };
    struct RelatedCase
    {
        const char *name;
        std::string script;
        std::vector<Finding> findings;
    };
    const std::vector<RelatedCase> table = {
        {"label defined twice",
         "a1:\nret\na1:",
         {{"duplicate-label", 2, 0, "只有第 1 行", {{"", 0, 0, 2}}}}},
        {"first definition in an #inc file",
         "#inc \"lib.txt\"\nfromlib:",
         {{"duplicate-label", 1, 0, "只有“lib.txt”第 1 行", {{"lib.txt", 0, 0, 7}}}}},
        {"later definition in an #inc file",
         "起点:\n#inc \"dup.txt\"",
         {{"duplicate-label",
           1,
           6,
           "包含文件“dup.txt”中的标签“起点”",
           {{"dup.txt", 1, 2, 4}, {"", 0, 0, 2}}}}},
        {"first definition in a nested #inc file",
         "#inc \"outer.txt\"\nx1:",
         {{"duplicate-label", 1, 0, "“inner.txt”第 1 行", {{"inner.txt", 0, 0, 2}}}}},
        {"ELSE without ENDIF",
         "ifeq x, 1\n  ifeq y, 2\n  endif\nelse\nmsg 1",
         {{"unclosed-if", 3, 0, "ELSE needs ENDIF", {{"", 0, 0, 4}}}}},
        {"ENDIF with text",
         "ifeq x, 1\n  ifeq y, 2\n  endif\nendif x",
         {{"unclosed-if", 0, 0, "IF needs ENDIF", {}},
          {"else-endif-with-text", 3, 6, "单独占一行", {{"", 0, 0, 4}}}}},
    };
    for (const RelatedCase &c : table) {
        SCOPED_TRACE(c.name);
        const auto analysis = analyseScript(testCommands(), c.script, resolver);
        // Guards the indexing below, as does the check on the related places further down.
        ASSERT_EQ(analysis.diagnostics.size(), c.findings.size());
        for (std::size_t i = 0; i < c.findings.size(); ++i) {
            const Diagnostic &got = analysis.diagnostics[i];
            const Finding &want = c.findings[i];
            EXPECT_EQ(got.code, want.code);
            EXPECT_EQ(got.range.line, want.line);
            EXPECT_EQ(got.range.startColumn, want.start);
            EXPECT_NE(got.message.find(want.fragment), std::string::npos) << got.message;
            ASSERT_EQ(got.related.size(), want.related.size());
            for (std::size_t r = 0; r < want.related.size(); ++r) {
                EXPECT_EQ(got.related[r].range, want.related[r]) << r;
                // The wording of a related place is not pinned here, only that there is some.
                EXPECT_FALSE(got.related[r].message.empty());
            }
        }
    }
}

// Fixes only where the fix is certain: the nearest name when no other is as near.
TEST(Analyzer, OffersTheCertainFixes)
{
    // One script and the single fix expected for it. The fields after the title have defaults so
    // that rows without a fix can stop there.
    struct FixCase
    {
        const char *name;
        std::string script;
        std::string_view code; // of the finding on the last line
        std::string title; // empty: no fix
        std::string newText = {};
        // Columns of the text to be replaced, on the line of the finding. They are compared with
        // the edit and not with the finding's own range.
        int start = 0;
        int end = 0;
        std::string fragment = {}; // the message names the suggestion
    };
    // Each suggestion must be the one clear choice. "ab3" is one edit from both ab1 and ab2 and
    // gets no fix. Being nearest is not always enough: "startx" is one edit from start and two
    // from stark and gets none either, while "stat", one from start and two from stop, does. "addd
    // x" is near ADD but has one operand where ADD takes two. In the number rows 0x10 becomes 10,
    // but 0xFF becomes 0FF, so that the number still begins with a digit.
    const std::vector<FixCase> table = {
        {"swapped letters", "mvo x, 1", "unknown-command", "改为 mov", "mov", 0, 3,
         "是否想写 MOV？"},
        {"upper case kept", "MVO x, 1", "unknown-command", "改为 MOV", "MOV", 0, 3, "MOV？"},
        {"capital kept", "Mvo x, 1", "unknown-command", "改为 Mov", "Mov", 0, 3, "MOV？"},
        {"letter too many", "moov x, 1", "unknown-command", "改为 mov", "mov", 0, 4},
        {"catalogue command", "mycmdd 1, 2", "unknown-command", "改为 mycmd", "mycmd", 0, 6},
        {"two commands as near", "jx somewhere", "unknown-command", ""},
        {"no command near", "frobnicate 1", "unknown-command", ""},
        {"near command taking other operands", "addd x", "unknown-command", ""},
        {"near command whose text would fail", "mgs Plz try again", "unknown-command", ""},
        {"near command whose text would do", "mgs \"Plz try again\"", "unknown-command", "改为 msg",
         "msg", 0, 3},
        {"label case", "start:\njmp Start", "missing-label", "改为“start”", "start", 4, 9,
         "是否想写“start”？"},
        {"label letters swapped", "start:\njmp strat", "missing-label", "改为“start”", "start", 4,
         9},
        {"nearest of two labels", "start:\nstop:\njmp stat", "missing-label", "改为“start”",
         "start", 4, 8},
        {"label from #inc", "#inc \"lib.txt\"\njmp fromlb", "missing-label", "改为“fromlib”",
         "fromlib", 4, 10},
        {"two labels as near", "ab1:\nab2:\njmp ab3", "missing-label", ""},
        {"two labels differing in case", "Start:\nSTART:\njmp start", "missing-label", ""},
        {"no label near", "start:\njmp finish", "missing-label", ""},
        {"near label that is jumped to", "start:\njmp start\njmp strat", "missing-label", ""},
        {"a nearer and a farther label", "start:\nstark:\njmp startx", "missing-label", ""},
        {"label case, though jumped to", "start:\njmp start\njmp Start", "missing-label",
         "改为“start”", "start", 4, 9},
        {"label case before a near label", "start:\nstarts:\njmp Start", "missing-label",
         "改为“start”", "start", 4, 9},
        {"register source", "mov x, EAX", "register-case", "改为 eax", "eax", 7, 10},
        {"register destination", "mov EAX, 1", "register-case", "改为 eax", "eax", 4, 7},
        {"register in memory", "mov x, [ESP+4]", "register-case", "改为 esp", "esp", 8, 11},
        {"register after Chinese", "mov 变量, EAX", "register-case", "改为 eax", "eax", 8, 11},
        {"quoted keyword", "gmi eip, \"CODEBASE\"", "quoted-keyword", "去掉引号", "CODEBASE", 9,
         19},
        {"quoted GPI keyword", "gpi \"processid\"", "quoted-keyword", "去掉引号", "PROCESSID", 4,
         15, "应写 PROCESSID"},
        {"0x number", "mov x, 0x10", "hex-prefix", "改为 10", "10", 7, 11},
        {"h number", "mov x, 10h", "hex-prefix", "改为 10", "10", 7, 10},
        {"0x number with a letter first", "mov x, 0xFF", "hex-prefix", "改为 0FF", "0FF", 7, 11,
         "应写 0FF"},
        {"h number with a letter", "mov x, 0FFh", "hex-prefix", "改为 0FF", "0FF", 7, 11},
        {"GPI keyword case", "gpi processid", "keyword-case", "改为 PROCESSID", "PROCESSID", 4, 13},
        {"STRICT case", "rbp strict", "keyword-case", "改为 STRICT", "STRICT", 4, 10},
        {"BPHWS mode case", "bphws x, \"R\"", "bphws-mode", "改为 \"r\"", "\"r\"", 9, 12},
        {"BPHWS mode unknown", "bphws x, \"q\"", "bphws-mode", ""},
    };
    const CommandSet commands = testCommands();
    for (const FixCase &c : table) {
        SCOPED_TRACE(c.name);
        const auto analysis = analyseScript(commands, c.script, includeFor);
        // Every script here is written to draw exactly one finding, so earlier lines must stay
        // free of faults and front() is the one meant.
        ASSERT_EQ(analysis.diagnostics.size(), 1u);
        const Diagnostic &finding = analysis.diagnostics.front();
        EXPECT_EQ(finding.code, c.code);
        // A row without a title demands silence twice: no fix attached, and no "did you mean"
        // wording in the message. A hint in the text would still be a guess shown to the user.
        if (c.title.empty()) {
            EXPECT_TRUE(finding.fixes.empty());
            EXPECT_EQ(finding.message.find("是否想写"), std::string::npos) << finding.message;
            // The checks below take the first fix, and there is none in this branch.
            continue;
        }
        ASSERT_EQ(finding.fixes.size(), 1u);
        const Fix &fix = finding.fixes.front();
        EXPECT_EQ(fix.title, c.title);
        ASSERT_EQ(fix.edits.size(), 1u);
        EXPECT_EQ(fix.edits.front().newText, c.newText);
        // The empty file name says that the edit is in the script, even where the suggested label
        // comes from an #inc file. The line is taken from the finding, so rows need only give the
        // columns.
        EXPECT_EQ(fix.edits.front().range, (SourceRange {"", finding.range.line, c.start, c.end}));
        // Rows that leave the fragment out pass here whatever the message says.
        EXPECT_NE(finding.message.find(c.fragment), std::string::npos) << finding.message;
        // The expected return of 1 ties the check to the one fix above. A result of 0 would mean
        // that no fix had been tried.
        EXPECT_EQ(checkEveryFix(commands, c.script, includeFor), 1);
    }
}

// A command is suggested only where the line's operands fit it; the label search that this
// asks leaves the jump's own finding and fix as they are.
TEST(Analyzer, SuggestsNoCommandWhoseOperandsWouldFail)
{
    // "jmpp" is one letter from JMP, but the operand strt names no label, so the corrected line
    // would still fail and no command is offered. The last line holds the same operand after a
    // real JMP and must get the label fix, one inserted letter from strt to start.
    const auto analysis = analyseScript(testCommands(), "start:\njmpp strt\njmp strt");
    ASSERT_EQ(analysis.diagnostics.size(), 2u);
    EXPECT_EQ(analysis.diagnostics[0].code, "unknown-command");
    EXPECT_TRUE(analysis.diagnostics[0].fixes.empty()); // "jmp strt" draws a finding itself
    EXPECT_EQ(analysis.diagnostics[1].code, "missing-label");
    ASSERT_EQ(analysis.diagnostics[1].fixes.size(), 1u);
    EXPECT_EQ(analysis.diagnostics[1].fixes[0].edits[0].newText, "start");
}

// A suggested label is shown where it is defined.
TEST(Analyzer, PointsToTheSuggestedLabel)
{
    const auto analysis = analyseScript(
        testCommands(), "#inc \"lib.txt\"\nstart:\njmp fromlb\njmp strat", includeFor);
    ASSERT_EQ(analysis.diagnostics.size(), 2u);
    ASSERT_EQ(analysis.diagnostics[0].related.size(), 1u);
    EXPECT_EQ(analysis.diagnostics[0].related[0].range, (SourceRange {"lib.txt", 0, 0, 7}));
    ASSERT_EQ(analysis.diagnostics[1].related.size(), 1u);
    EXPECT_EQ(analysis.diagnostics[1].related[0].range, (SourceRange {"", 1, 0, 5}));
}

// An upper-case destination is only reported when the rest of the line is sound, so a fix
// that makes it sound lower-cases the destination too.
TEST(Analyzer, FixesTheHeldBackDestinationToo)
{
    const CommandSet commands = testCommands();
    // Each script ends in a MOV to upper-case EBP with one failing source. Correcting the source
    // alone would bring out the finding on EBP that it had held back, so one fix has to make both
    // edits: "mov EBP, 0x10" needs EBP lower-cased as well as the prefix removed. The third script
    // has a finding on its first line too, which shows that a fault on another line does not
    // count.
    for (const std::string script : {"mov EBP, EBX", "mov EBP, 0x10", "pop EAX\nmov EBP, [ESP]"}) {
        SCOPED_TRACE(script);
        const auto analysis = analyseScript(commands, script);
        ASSERT_FALSE(analysis.diagnostics.empty());
        // The last finding is the one on the MOV line. In the third script the first belongs to
        // POP.
        const Diagnostic &finding = analysis.diagnostics.back();
        ASSERT_EQ(finding.fixes.size(), 1u);
        // One edit for the source and one for the destination. The title must mention the second,
        // so that the user knows the fix changes more than the marked text.
        EXPECT_EQ(finding.fixes[0].edits.size(), 2u);
        EXPECT_NE(finding.fixes[0].title.find("并把“EBP”改为 ebp"), std::string::npos)
            << finding.fixes[0].title;
        // All findings of these scripts carry a fix, so the number tried must equal the number of
        // findings.
        EXPECT_EQ(checkEveryFix(commands, script), static_cast<int>(analysis.diagnostics.size()));
    }
    // Two findings beside it: fixing one leaves the other, which still holds it back.
    const auto two = analyseScript(commands, "mov EBP, EBX+ECX");
    ASSERT_EQ(two.diagnostics.size(), 2u);
    // Lower-casing EBX leaves ECX failing, and the other way round, so neither fix alone lets the
    // finding on EBP out. Each therefore makes just its own edit.
    for (const Diagnostic &finding : two.diagnostics) {
        ASSERT_EQ(finding.fixes.size(), 1u);
        EXPECT_EQ(finding.fixes[0].edits.size(), 1u);
    }
    EXPECT_EQ(checkEveryFix(commands, "mov EBP, EBX+ECX"), 2);
}

// Uses the main table as a supply of varied scripts, so a row added there for its findings has its
// fixes tried here as well.
TEST(Analyzer, EveryFixRemovesItsFindingAndAddsNone)
{
    const CommandSet commands = testCommands();
    int tried = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // Takes the same resolver as the test of the findings. With another one, the #inc rows
        // would draw different findings and offer different fixes.
        tried += checkEveryFix(commands, c.script, includeFor);
    }
    // Keeps the test from passing when no fixes are offered at all, as the loop would then have
    // nothing to check. The bound is loose on purpose of adding rows and is not a count to keep up
    // to date.
    EXPECT_GT(tried, 10);
}

// The file's bytes as a script's text reaches the analyzer: code page 936, but a UTF-8
// byte-order mark as U+FEFF.
std::string decodedScript(std::string bytes)
{
    // The mark has to come off before decoding. In code page 936 its three bytes would be read as
    // parts of ordinary characters, and the third could even pair with the first byte of the
    // script.
    const bool marked = bytes.starts_with("\xEF\xBB\xBF");
    if (marked)
        bytes.erase(0, 3);
    // Puts the same three bytes back, which in the UTF-8 result spell the single character U+FEFF.
    // The parentheses are needed, since + binds tighter than the conditional.
    return (marked ? "\xEF\xBB\xBF" : "") + decodeCodePage(CodePageBytes(std::move(bytes)));
}

// Widens ASCII text to UTF-16 by adding a zero byte to each character, after it for little-endian
// and before it for big-endian. "far" with its mark in little-endian gives FF FE 66 00 61 00 72
// 00. Text beyond ASCII would come out wrong, as each byte is taken for a character.
std::string utf16Bytes(std::string_view ascii, bool bigEndian, bool marked)
{
    std::string bytes = marked ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char c : ascii) {
        if (bigEndian)
            bytes += '\0';
        bytes += c;
        if (!bigEndian)
            bytes += '\0';
    }
    return bytes;
}

// What the engine does to the file itself: a byte-order mark, a UTF-16 file. One finding at
// the start of the file, or on the #inc line of an #inc file, and the rest as it would be
// without the mark.
TEST(Analyzer, ReportsTheFilesEncodingOnce)
{
    // The literal is split after the mark because the f of fromlib is a hexadecimal digit and
    // would be drawn into the \xBF escape. Both files pass through decodedScript, so the analyzer
    // sees them as it would after a real read.
    const std::map<std::string, std::string, std::less<>> files = {
        {"lib.txt",
         decodedScript("\xEF\xBB\xBF"
                       "fromlib:\r\nvar libvar\r\n")},
        {"wide.txt", decodedScript(utf16Bytes("far:\r\n", false, true))},
    };
    const IncludeResolver resolver = [&](std::string_view name) {
        const auto found = files.find(name);
        return found == files.end() ? IncludeFile {IncludeStatus::Missing, {}}
                                    : IncludeFile {IncludeStatus::Read, found->second};
    };
    // Holds two faults, an upper-case source and a jump to no label. Saved as UTF-16 it must still
    // draw one finding only, the one about the encoding, as nothing read from such a file means
    // what it seems to.
    const std::string script = "mov x, EAX\r\njmp nowhere\r\n";
    struct EncodingCase
    {
        const char *name;
        std::string bytes;
        std::vector<Expected> findings;
        // Compared for the first finding alone, since that is the one about the encoding. Left
        // empty, it demands no related place at all.
        std::vector<SourceRange> related = {}; // of the first finding
    };
    // A byte-order mark takes up one column on the first line, so EAX in "mov x, EAX" moves from 7
    // to 8. For an #inc file the finding sits on the file name in the script, columns 6 to 13 for
    // lib.txt, and the start of the file itself is the related place. With wide.txt neither jump
    // is reported, as its labels cannot be known.
    const std::vector<EncodingCase> table = {
        {"mark before a comment",
         "\xEF\xBB\xBF// note\r\nmov x, 1",
         {{0, 0, 1, E, "utf8-bom", "第 1 行成了未知命令"}}},
        {"mark before a command: its columns count the mark",
         "\xEF\xBB\xBFmov x, EAX",
         {{0, 0, 1, E, "utf8-bom", "No such command"}, {0, 8, 11, E, "register-case", "EAX"}}},
        {"mark before a label",
         "\xEF\xBB\xBFstart:\r\njmp start",
         {{0, 0, 1, E, "utf8-bom", "标签名带上了这个标记，跳到“start”"}}},
        {"mark before a directive, which the engine drops with the line",
         "\xEF\xBB\xBF#log\r\nret",
         {}},
        {"mark of an #inc file",
         "#inc \"lib.txt\"\r\njmp fromlib\r\nmov x, libvar",
         {{0, 6, 13, E, "utf8-bom", "包含文件“lib.txt”以 UTF-8 字节顺序标记"}},
         {{"lib.txt", 0, 0, 1}}},
        {"UTF-16 LE with its mark",
         utf16Bytes(script, false, true),
         {{0, 0, 1, E, "utf16-file", "UTF-16 LE"}}},
        {"UTF-16 BE with its mark",
         utf16Bytes(script, true, true),
         {{0, 0, 1, E, "utf16-file", "UTF-16 BE"}}},
        {"UTF-16 LE without a mark",
         utf16Bytes(script, false, false),
         {{0, 0, 1, E, "utf16-file", "UTF-16 LE"}}},
        {"UTF-16 BE without a mark",
         utf16Bytes(script, true, false),
         {{0, 0, 1, E, "utf16-file", "UTF-16 BE"}}},
        {"UTF-16 #inc file",
         "#inc \"wide.txt\"\r\njmp far\r\njmp anywhere",
         {{0, 6, 14, E, "utf16-file", "包含文件“wide.txt”是 UTF-16 LE"}},
         {{"wide.txt", 0, 0, 1}}},
    };
    const CommandSet commands = testCommands();
    for (const EncodingCase &c : table) {
        SCOPED_TRACE(c.name);
        // The rows hold raw file bytes and the analyzer takes decoded text, so this step must come
        // first. It is also what turns the zero bytes of UTF-16 into whatever the analyzer has to
        // recognise.
        const std::string text = decodedScript(c.bytes);
        const auto analysis = analyseScript(commands, text, resolver);
        ASSERT_EQ(analysis.diagnostics.size(), c.findings.size());
        for (std::size_t i = 0; i < c.findings.size(); ++i) {
            const Diagnostic &got = analysis.diagnostics[i];
            const Expected &want = c.findings[i];
            EXPECT_EQ(got.code, want.code);
            EXPECT_EQ(got.range.line, want.line);
            EXPECT_EQ(got.range.startColumn, want.start);
            EXPECT_EQ(got.range.endColumn, want.end);
            EXPECT_EQ(got.severity, want.severity);
            EXPECT_NE(got.message.find(want.fragment), std::string::npos) << got.message;
        }
        // The row with #log expects no finding, and diagnostics[0] would not exist there.
        if (!c.findings.empty()) {
            std::vector<SourceRange> related;
            // Keeps only the ranges, so the comparison below does not depend on the wording of the
            // places.
            for (const RelatedPlace &place : analysis.diagnostics[0].related)
                related.push_back(place.range);
            EXPECT_EQ(related, c.related);
        }
        // The count is not compared, because the rows differ in whether they offer a fix.
        checkEveryFix(commands, text, resolver);
    }
    // The mark of the script goes with its fix.
    const std::string marked = decodedScript("\xEF\xBB\xBF// note\r\nmov x, 1");
    const auto analysis = analyseScript(commands, marked);
    ASSERT_EQ(analysis.diagnostics.size(), 1u);
    ASSERT_EQ(analysis.diagnostics[0].fixes.size(), 1u);
    EXPECT_EQ(applyEdits(marked, analysis.diagnostics[0].fixes[0].edits), "// note\r\nmov x, 1");
}

// Whether the text holds a Chinese character or punctuation mark outside the “” that quote
// the script's own text, and that is no character of the script itself (a fix shown as the
// line would be written).
bool speaksChinese(std::string_view text, std::string_view script)
{
    // Set by “ and cleared by ”, without counting depth. A closing mark therefore ends the quoted
    // text even if a second “ came before it.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 sequence: below 80 one byte, below E0 two,
        // below F0 three, else four. Continuation bytes are not expected here, because i moves on
        // by whole characters.
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Drops the length bits of the lead byte. For “, the bytes E2 80 9C, the size is 3 and the
        // mask FF >> 4 = 0F leaves 2; adding six bits from each following byte gives 80 and then
        // 201C.
        char32_t c = size == 1 ? lead : lead & (0xFF >> (size + 1));
        // The second condition stops at the end of a text that breaks off inside a character.
        for (std::size_t k = 1; k < size && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += size;
        // Quote marks only switch the state and are not judged themselves. The ranges cover
        // ideographs with their radicals and punctuation, the compatibility ideographs, and the
        // full-width forms such as the comma U+FF0C. A character that occurs anywhere in the
        // script is excused, since a message may show the corrected line.
        if (c == U'\u201C' || c == U'\u201D')
            quoted = c == U'\u201C';
        else if (!quoted
                 && ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
                     || (c >= 0xFF00 && c <= 0xFFEF))
                 && script.find(text.substr(start, size)) == std::string_view::npos)
            return true;
    }
    return false;
}

// In English every finding, its related places and its fixes speak English: a Chinese word
// left in one is a text that missed its translation.
TEST(Analyzer, SpeaksEnglishWhenAskedTo)
{
    // The cases, and #inc files of each encoding the engine cannot read.
    std::vector<std::string> scripts;
    // Copies the scripts out of the shared table, as more are added to the list below.
    for (const Case &c : cases())
        scripts.push_back(c.script);
    // An encoding fault in an #inc file has wording of its own, and it differs with what follows
    // the mark, a label or a comment. The main table has no such files, so they are added here.
    for (const char *name : {"labelled.txt", "commented.txt", "wide.txt"})
        scripts.push_back("#inc \"" + std::string(name) + "\"\r\nret");
    // Answers for the three added files and passes other names on to includeFor, so the scripts of
    // the main table meet the same #inc files as in their own test.
    const IncludeResolver resolver = [](std::string_view name) {
        if (name == "labelled.txt")
            return IncludeFile {IncludeStatus::Read, decodedScript("\xEF\xBB\xBFstart:\r\n")};
        if (name == "commented.txt")
            return IncludeFile {IncludeStatus::Read, decodedScript("\xEF\xBB\xBF// x\r\n")};
        if (name == "wide.txt")
            return IncludeFile {IncludeStatus::Read,
                                decodedScript(utf16Bytes("far:\r\n", false, true))};
        return includeFor(name);
    };
    // Created before the first analysis and alive until the test ends, so all messages below are
    // made while it is in place.
    const test::SpokenLanguage spoken(Language::english());
    std::set<std::string, std::less<>> codes;
    for (const std::string &script : scripts) {
        SCOPED_TRACE(script);
        // The range is a data member of the returned temporary, which keeps the whole temporary
        // alive for the loop. Going through a function that returns a reference would not do so in
        // C++20.
        for (const Diagnostic &finding :
             analyseScript(testCommands(), script, resolver).diagnostics) {
            // Collects the codes that were actually drawn, for the count at the end.
            codes.emplace(finding.code);
            EXPECT_FALSE(speaksChinese(finding.message, script))
                << finding.code << ": " << finding.message;
            for (const RelatedPlace &place : finding.related)
                EXPECT_FALSE(speaksChinese(place.message, script))
                    << finding.code << ": " << place.message;
            for (const Fix &fix : finding.fixes)
                EXPECT_FALSE(speaksChinese(fix.title, script)) << finding.code << ": " << fix.title;
        }
    }
    // Equal counts show that the scripts drew each code of the table at least once. Without this a
    // code that no script draws could keep an untranslated message unnoticed.
    EXPECT_EQ(codes.size(), diagnosticCodes().size());
}

// Checks the table of cases against the table of codes in both directions. It looks at the
// expected findings and does not run the analyzer; that they are really drawn is the business of
// the first test.
TEST(Analyzer, CasesCoverEveryCodeOfTheTable)
{
    // Views suffice, as the codes in the rows are literals.
    std::set<std::string_view> expected;
    for (const Case &c : cases()) {
        for (const Expected &finding : c.findings) {
            // Catches a code that is misspelt in a row or has been removed from the code table.
            EXPECT_NE(findDiagnosticCode(finding.code), nullptr) << c.name << ": " << finding.code;
            expected.insert(finding.code);
        }
    }
    // A new code fails here until some row expects it.
    for (const DiagnosticCode &code : diagnosticCodes())
        EXPECT_TRUE(expected.contains(code.name)) << "no case draws " << code.name;
}

// Script text in a message never reaches a terminal raw: as a command word, and as a jump
// target.
TEST(Analyzer, EscapesControlCharactersOfTheScriptInMessages)
{
    // Pairs of raw word and the form the message must show. The first literal is split because c
    // is a hexadecimal digit and would otherwise become part of the \x1B escape. The list goes
    // beyond ASCII: U+202E reverses the text direction, U+2028 separates lines, and C2 85 is the
    // UTF-8 form of the control character U+0085, shown as \x85.
    const std::vector<std::pair<std::string, std::string>> words = {
        {"\x1B"
         "c",
         "\\x1Bc"}, // resets the terminal
        {"title\x1B]2;x\x07", "title\\x1B]2;x\\x07"},
        {"mo\x0Cv", "mo\\x0Cv"},
        {"rtl\u202Eoff", "rtl\\u202Eoff"},
        {"line\u2028two", "line\\u2028two"},
        {"c1\xC2\x85x", "c1\\x85x"},
        {"del\x7F", "del\\x7F"},
    };
    for (const auto &[word, shown] : words) {
        // Traces the escaped form, so a failing run does not itself send the raw bytes to the
        // terminal.
        SCOPED_TRACE(shown);
        // A semicolon ends the command word, so the word with one is tried as a command alone. The
        // others get a second line that jumps to them.
        const bool plain = word.find(';') == std::string::npos;
        const auto analysis =
            analyseScript(testCommands(), word + " 1\r\n" + (plain ? "jmp " + word : ""));
        // One finding for the unknown command and, where there is a jump, one for the missing
        // label.
        ASSERT_EQ(analysis.diagnostics.size(), plain ? 2u : 1u);
        // For the word with a semicolon only the part before it can appear, here title\x1B]2 with
        // the escape spelt out.
        const std::string shownWord = plain ? shown : shown.substr(0, shown.find(';'));
        for (const Diagnostic &d : analysis.diagnostics) {
            EXPECT_NE(d.message.find("“" + shownWord + "”"), std::string::npos) << d.message;
            // The raw word must be absent as well, since a message could show both forms. Without
            // a semicolon find() gives npos and substr() keeps the whole word.
            EXPECT_EQ(d.message.find(word.substr(0, word.find(';'))), std::string::npos);
        }
    }
}

// Pins content and order of the two lists. Names come in the order they are first met, with those
// of the #inc file at the place of its line: libvar stands between a and b. The second start: adds
// no entry, b and c count though MOV and POP made them, and EAX is left out because it is a
// register in any case.
TEST(Analyzer, ListsLabelsAndVariablesForCompletion)
{
    const auto analysis = analyseScript(testCommands(),
                                        "var a\r\nstart:\r\n#inc \"lib.txt\"\r\nmov b, 1\r\n"
                                        "start:\r\npop c\r\nmov EAX, 1\r\n",
                                        includeFor);
    EXPECT_EQ(analysis.labels, (std::vector<std::string> {"start", "fromlib"}));
    EXPECT_EQ(analysis.variables, (std::vector<std::string> {"a", "libvar", "b", "c"}));
}

// Runs real scripts against the real catalogue, so a rule that is too strict shows up as a finding
// in a script that should have none.
TEST(Analyzer, FindsNothingInTheShippedExamples)
{
    const auto loaded = loadCommandSet(cataloguePath(programFolder));
    // Must stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(loaded);
    // Refers into loaded, which therefore has to stay in scope to the end of the loop.
    const CommandSet &commands = *loaded;
    int examples = 0;
    for (const auto &file : std::filesystem::directory_iterator(programFolder)) {
        // Only .lst files directly in the folder are taken, as the iterator does not descend, and
        // Chinese.lst is left out by name.
        if (file.path().extension() != ".lst" || file.path().filename() == "Chinese.lst")
            continue;
        SCOPED_TRACE(file.path().string());
        const auto text = readScriptFile(file.path());
        ASSERT_TRUE(text);
        const auto analysis = analyseScript(commands, *text);
        // The message after << is evaluated only when the check fails, and then the list is not
        // empty, so front() is valid.
        EXPECT_TRUE(analysis.diagnostics.empty()) << analysis.diagnostics.front().message;
        ++examples;
    }
    // Keeps an empty or wrong folder from passing. Adding or removing an example script means
    // changing this number.
    EXPECT_EQ(examples, 3);
}

// Every character of code page 936, decoded as the program reads files: it holds an operator
// exactly where its second byte is ^ or |.
TEST(OperatorBytes, MatchTheCodePageTheProgramReadsWith)
{
    // Counts the characters found to hold an operator, so that the loop cannot pass without having
    // met any.
    int found = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // 7F is not used as a second byte in this code page.
            if (trail == 0x7F)
                continue;
            const std::string bytes {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string text = decodeCodePage(CodePageBytes(bytes));
            const TextCharacter character = characterAt(text, 0);
            // Each pair, assigned or not, must decode to exactly one character that fills the
            // text. If it fell apart into two, the checks below would look at the first half only.
            ASSERT_EQ(character.end, text.size()) << lead << " " << trail;
            // The second byte is 5E for ^ and 7C for |. Any other gives 0, which stands for no
            // operator.
            const char expected = trail == '^' || trail == '|' ? static_cast<char>(trail) : 0;
            EXPECT_EQ(operatorByteOf(character.c), expected) << lead << " " << trail;
            // The x in front puts the character inside a name, so the search has to get past the
            // first character to find it.
            EXPECT_EQ(holdsOperator("x" + text), expected != 0) << lead << " " << trail;
            found += expected != 0;
        }
    }
    // There are 126 first bytes from 81 to FE, and each pairs once with ^ and once with |, which
    // makes 252.
    EXPECT_EQ(found, 2 * 126);
    // Characters that must give 0, among them a plain ^: the function speaks of the second byte of
    // a wide character and not of the operator itself.
    for (const char32_t c : {U'a', U'^', U'\u957F', U'\u5EA6', U'\uFFFD'})
        EXPECT_EQ(operatorByteOf(c), 0) << int(c);
    // Positions here are in bytes. The quoted part takes 1 + 3 + 1 = 5 bytes, as the character is
    // three bytes long in UTF-8, so the unquoted one begins at 5.
    EXPECT_EQ(operatorCharacter("\"\u5340\"\u5340").begin, 5u); // a string shields it
}

// Two flags on one line: each keeps the place of its own marker.
TEST(LineReader, MarksEachFlagAtItsOwnPlace)
{
    // A flag with the half-open range of the text that caused it.
    struct Mark
    {
        LineFlag flag;
        std::size_t begin;
        std::size_t end;
    };
    struct MarkCase
    {
        std::string line;
        std::vector<Mark> marks;
        std::vector<Expected> findings;
    };
    const std::vector<MarkCase> table = {
        {"log \"a\" // say \"b\" ; c // d",
         {{ShieldedSlashes, 8, 10}, {SemicolonNotComment, 19, 20}},
         {{0, 8, 10, W, "slashes-in-quotes", "双引号之间"},
          {0, 19, 20, W, "semicolon-not-comment", "; 不是注释"}}},
        {"x1 #log /* n */",
         {{CodeEndsInBlockClose, 0, 7}, {DirectiveInComment, 3, 7}},
         {{0, 0, 7, W, "ends-in-block-close", "不会执行"},
          {0, 3, 7, W, "directive-in-comment", "#log 仍然生效"}}},
        {"msg \"a ; /* b\"",
         {{BlockOpenedInString, 9, 11}, {CommentKeptByBlock, 9, 11}, {BlockOpenedInComment, 9, 11}},
         {}},
    };
    const CommandSet commands = testCommands();
    for (const MarkCase &c : table) {
        SCOPED_TRACE(c.line);
        // Tests the reader directly, from a state with no block comment open, before the analyzer
        // turns flags into findings.
        const ReadLine read = readLine(c.line, LineState::Normal);
        for (const Mark &mark : c.marks) {
            EXPECT_TRUE(read.flags & mark.flag) << mark.flag;
            EXPECT_EQ(read.marker(mark.flag).begin, mark.begin) << mark.flag;
            EXPECT_EQ(read.marker(mark.flag).end, mark.end) << mark.flag;
        }
        // Here an empty list means that the findings are not examined, unlike in the main table,
        // where it means that there must be none.
        if (c.findings.empty())
            continue;
        const auto analysis = analyseScript(commands, c.line);
        ASSERT_EQ(analysis.diagnostics.size(), c.findings.size());
        for (std::size_t i = 0; i < c.findings.size(); ++i) {
            const Diagnostic &got = analysis.diagnostics[i];
            const Expected &want = c.findings[i];
            EXPECT_EQ(got.code, want.code);
            EXPECT_EQ(got.range.startColumn, want.start);
            EXPECT_EQ(got.range.endColumn, want.end);
            EXPECT_NE(got.message.find(want.fragment), std::string::npos) << got.message;
        }
    }
}

// The names within each limit of each word that comparing every pair finds, by the index: each
// once, and as many as asked for when fewer.
void expectFoundAsByEveryPair(const std::vector<std::string_view> &names,
                              const std::vector<std::string> &queries)
{
    // Built once for all queries. Names are identified by their position in the list, which is
    // what within() returns.
    const NearNames index(names);
    for (const std::string &word : queries) {
        // Includes both ends: 0 asks for names that are equal apart from case, and maxLimit is the
        // most the index supports.
        for (int limit = 0; limit <= NearNames::maxLimit; ++limit) {
            std::set<std::size_t> expected;
            for (std::size_t n = 0; n < names.size(); ++n) {
                // The plain and slow answer the index must agree with. Case is folded, as the
                // final argument says.
                if (editDistance(word, names[n], limit, true) <= limit)
                    expected.insert(n);
            }
            // Asks for as many results as there are names, so the cap on the number cannot hide a
            // missing one.
            const auto found = index.within(word, limit, names.size());
            EXPECT_EQ(std::set<std::size_t>(found.begin(), found.end()), expected)
                << word << " " << limit;
            // The set above swallows repeats, so the size of the raw result is compared too.
            EXPECT_EQ(found.size(), expected.size()) << "each once: " << word;
            // With a cap of one, a single name must come back whenever any is near enough, and
            // none otherwise. Which one is left open.
            EXPECT_EQ(index.within(word, limit, 1).size(),
                      std::min<std::size_t>(1, expected.size()));
        }
    }
}

// All words of up to four letters over "aAbc" (so that case, repeats, swaps and every kind of
// edit occur), and names about as long as the index files and longer, edited near their ends.
TEST(NearNames, FindsWhatComparingEveryPairFinds)
{
    // Starts from the empty word and appends each of four letters to all words of the previous
    // length, which gives 1 + 4 + 16 + 64 + 256 = 341 words.
    std::vector<std::string> words {""};
    for (std::size_t begin = 0, length = 0; length < 4; ++length) {
        // Fixes where the previous length ends before the loop adds to the list. From begin to end
        // are the words of one length, and the new ones after end are the next round's.
        const std::size_t end = words.size();
        // Goes by index, since push_back may move the vector's contents and leave iterators
        // dangling.
        for (std::size_t i = begin; i < end; ++i) {
            for (const char c : std::string_view("aAbc"))
                words.push_back(words[i] + c);
        }
        begin = end;
    }
    std::vector<std::string> longNames;
    // The stem is all one letter, so these names differ from each other in length alone and many
    // lie within the limit of the same query.
    for (const std::size_t length : {58, 59, 60, 61, 62, 70})
        longNames.push_back(std::string(length - 2, 'a') + "bc");
    std::vector<std::string_view> names;
    // Takes each third word from position 1 on, 114 in all, so that many queries have no exact
    // match among the names. The views point into words and longNames, which must not change from
    // here on.
    for (std::size_t i = 1; i < words.size(); i += 3)
        names.push_back(words[i]);
    names.insert(names.end(), longNames.begin(), longNames.end());
    // A copy, so that adding queries does not move the strings the names refer to.
    std::vector<std::string> queries = words;
    for (const std::string &name : longNames) {
        const std::string stem = name.substr(0, name.size() - 2);
        // Replacements for the final "bc", each a different edit: nothing is two deletions, "cb" a
        // swap, "bcc" one insertion, "bcbc" two, "xc" a substitution, and "Bc" differs in case
        // alone and counts as no edit.
        for (const std::string_view end : {"", "b", "c", "cb", "bcc", "bcbc", "xc", "Bc", "bxc"})
            queries.push_back(stem + std::string(end));
        // Two letters fewer at the beginning instead, for names that are so long that only their
        // ending changes above.
        queries.push_back(stem.substr(2) + "bc");
    }
    expectFoundAsByEveryPair(names, queries);
}

// So many names beginning in so many ways that the index files their beginnings: names of up
// to twelve letters over "aAbcd", the empty one and a long one, and each edited once, twice or
// thrice, at its beginning, middle or end.
TEST(NearNames, FindsWhatComparingEveryPairFindsAmongManyBeginnings)
{
    std::vector<std::string> words {"", std::string(65, 'b')};
    // A fixed seed, so each run builds the same names and queries and a failure can be repeated.
    std::uint32_t random = 7;
    const auto next = [&](std::uint32_t below) {
        // Unsigned arithmetic wraps around by definition, which the generator relies on.
        random = random * 1664525u + 1013904223u;
        // Uses the upper half of the state, because the low bits of such a generator repeat after
        // short cycles. The argument must not be 0.
        return (random >> 16) % below;
    };
    const std::string_view letters = "aAbcd";
    // Repeated words are allowed. Each counts as a name of its own, and the index has to return
    // them all.
    while (words.size() < 600) {
        std::string word;
        // Draws the length once, from 0 to 12, and then fills the word up to it.
        for (std::uint32_t length = next(13); word.size() < length;)
            word += letters[next(5)];
        words.push_back(word);
    }
    // Made after the list is complete, as growing it would leave the views dangling.
    const std::vector<std::string_view> names(words.begin(), words.end());
    std::vector<std::string> queries;
    // Every fourth word is edited, which gives 150 queries.
    for (std::size_t i = 0; i < words.size(); i += 4) {
        std::string word = words[i];
        for (std::uint32_t edits = 1 + next(3); edits > 0; --edits) {
            // An empty word has no position to draw, and next(0) would divide by zero.
            const std::size_t at = word.empty() ? 0 : next(static_cast<std::uint32_t>(word.size()));
            // Some draws change nothing, such as erasing from an empty word or swapping at the
            // last letter. That does no harm, since the expected names are worked out from the
            // finished query and not from the number of edits.
            switch (next(4)) {
            case 0:
                word.insert(at, 1, letters[next(5)]);
                break;
            case 1:
                if (!word.empty())
                    word.erase(at, 1);
                break;
            case 2:
                if (!word.empty())
                    word[at] = letters[next(5)];
                break;
            default:
                if (at + 1 < word.size())
                    std::swap(word[at], word[at + 1]);
            }
        }
        queries.push_back(word);
    }
    expectFoundAsByEveryPair(names, queries);
}

TEST(EditDistance, CountsEachEditAndASwapAsOne)
{
    // The distance is what the function must return, and that is limit + 1 for words farther apart
    // than the limit.
    struct DistanceCase
    {
        std::string_view a;
        std::string_view b;
        int limit;
        bool foldCase;
        int distance;
    };
    // "start" and "stop" are three edits apart, but with limit 1 the answer is 2, meaning more
    // than allowed. "abcd" and "badc" give 2, one for each swapped pair. The last two rows show
    // that bytes are counted: 签 and 记 differ in all three of their UTF-8 bytes, which exceeds the
    // limit of 2, though only one character changed.
    const std::vector<DistanceCase> table = {
        {"mov", "mov", 2, false, 0},      {"mvo", "mov", 2, false, 1},
        {"moov", "mov", 2, false, 1},     {"mv", "mov", 2, false, 1},
        {"mxv", "mov", 2, false, 1},      {"abcd", "badc", 2, false, 2},
        {"", "ab", 2, false, 2},          {"ab", "", 2, false, 2},
        {"start", "finish", 2, false, 3}, {"abc", "abcdef", 2, false, 3},
        {"MOV", "mov", 2, false, 3},      {"MOV", "mov", 2, true, 0},
        {"MVO", "mov", 2, true, 1},       {"start", "strat", 1, false, 1},
        {"start", "stop", 1, false, 2},   {"标签", "标签1", 2, false, 1},
        {"标签", "标记", 2, false, 3},
    };
    for (const auto &c : table) {
        EXPECT_EQ(editDistance(c.a, c.b, c.limit, c.foldCase), c.distance) << c.a << " " << c.b;
        // The distance must not depend on which word comes first.
        EXPECT_EQ(editDistance(c.b, c.a, c.limit, c.foldCase), c.distance) << c.b << " " << c.a;
        // The cheap bound never passes over a word that is near enough.
        if (c.distance <= c.limit) {
            // Checked only for words within the limit. Beyond it the distance is a cut-off value
            // and not the real one, and a correct lower bound may exceed it.
            EXPECT_LE(distanceBound(c.a, byteSet(c.a), c.b, byteSet(c.b)), c.distance)
                << c.a << " " << c.b;
        }
    }
    // The words share "label", and the three digits of each are absent from the other, so at least
    // three edits are needed. The next line gives 2 for the two extra letters of MOVZX, which
    // shows that the bound disregards case.
    EXPECT_EQ(distanceBound("label123", byteSet("label123"), "label456", byteSet("label456")), 3);
    EXPECT_EQ(distanceBound("mov", byteSet("mov"), "MOVZX", byteSet("MOVZX")), 2);
    const std::string longWord(100, 'a');
    // A long word must still give the exact count, here the one added letter.
    EXPECT_EQ(editDistance(longWord, longWord + "b", 2), 1);
}

// The counts read from the shipped catalogue's syntax lines are the engine's own.
TEST(SyntaxLine, ShippedCatalogueGivesTheEngineCounts)
{
    const auto commands = loadCommandSet(cataloguePath(programFolder));
    ASSERT_TRUE(commands);
    int engineCommands = 0;
    for (const auto &entry : commands->catalogue()) {
        // The engine's table is asked in lower case, while the catalogue writes its names in
        // capitals.
        const OperandCountMask engine = engineOperandCounts(toLowerAscii(entry.name));
        // A mask without any bit means that the engine has no such command, so there is nothing to
        // compare with.
        if (engine == 0)
            continue;
        ++engineCommands;
        // A syntax line that cannot be read gives no mask at all, which differs from any mask and
        // so fails here too.
        EXPECT_EQ(parseOperandCounts(entry.syntax), engine) << entry.name << ": " << entry.syntax;
    }
    // Makes sure that the skip above does not pass over engine commands, for example after a name
    // in the catalogue has changed. It has to follow the catalogue.
    EXPECT_EQ(engineCommands, 185);
}

TEST(SyntaxLine, GivesTheOperandCountsItAllows)
{
    // Bit n of the mask is set when n operands are allowed. "TICK [var [, reftime]]" may stop
    // after none, one or two and so sets bits 0, 1 and 2, while MOV, with two required and one
    // optional, sets 2 and 3. Lines that do not follow the bracket pattern give nullopt, meaning
    // unknown: an optional operand in the middle, a comma with nothing after it, an unclosed
    // bracket, or free text.
    const std::map<std::string, std::optional<OperandCountMask>> lines = {
        {"PAUSE", countBit(0)},
        {"BP addr", countBit(1)},
        {"BC [addr]", countBit(0) | countBit(1)},
        {"MOV dest, src [, maxsize]", countBit(2) | countBit(3)},
        {"TICK [var [, reftime]]", countBit(0) | countBit(1) | countBit(2)},
        {"KEY vkcode [, shift [, ctrl]]", countBit(1) | countBit(2) | countBit(3)},
        {"ATOI str [, base=16.]", countBit(1) | countBit(2)},
        {"EXEC … ENDE", std::nullopt},
        {"HISTORY (0,1)", std::nullopt},
        {"X a, [b], c", std::nullopt},
        {"X a,", std::nullopt},
        {"X [a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[line, counts] : lines)
        EXPECT_EQ(parseOperandCounts(line), counts) << line;
}

TEST(Lexer, MarksEachPartOfALine)
{
    const CommandSet commands = testCommands();
    std::vector<Token> tokens;
    const LexState state = lexLine(commands, "mov [eax+4], \"文\" // c", {}, tokens);
    EXPECT_EQ(state, LexState {});
    // Kind, then start and length. Columns count characters: the quoted 文 is 3 long, though it
    // takes five bytes, and the comment after it starts at 17. Blanks get no token, which is why
    // 12 and 16 are in none, while the comma at 11 counts as an operator.
    const std::vector<std::pair<TokenKind, std::pair<unsigned, unsigned>>> expected = {
        {TokenKind::KnownCommand, {0, 3}}, {TokenKind::MemoryBracket, {4, 1}},
        {TokenKind::Register, {5, 3}},     {TokenKind::Operator, {8, 1}},
        {TokenKind::Number, {9, 1}},       {TokenKind::MemoryBracket, {10, 1}},
        {TokenKind::Operator, {11, 1}},    {TokenKind::String, {13, 3}},
        {TokenKind::Comment, {17, 4}},
    };
    // The loop indexes the expected list by the tokens' positions, so the sizes must agree first.
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].start, expected[i].second.first) << i;
        EXPECT_EQ(tokens[i].length, expected[i].second.second) << i;
    }
}

TEST(Lexer, CarriesAnOpenBlockComment)
{
    const CommandSet commands = testCommands();
    std::vector<Token> tokens;
    // The state returned for one line is handed to the next, and that is the only memory between
    // calls. Lines must therefore be lexed in order from the top.
    LexState state = lexLine(commands, "mov x, 1 /* open", {}, tokens);
    EXPECT_EQ(state.line, LineState::InBlockComment);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().kind, TokenKind::Comment);
    // Inside the open block even a proper command is one comment token. The size of 1 also shows
    // that the list is refilled for each line and not added to.
    state = lexLine(commands, "jmp start", state, tokens);
    EXPECT_EQ(state.line, LineState::InBlockComment);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].kind, TokenKind::Comment);
    state = lexLine(commands, "close */", state, tokens);
    EXPECT_EQ(state.line, LineState::Normal);
    // The same text as two lines before, now after the block has closed, splits into a command and
    // a reference to a label.
    state = lexLine(commands, "jmp start", state, tokens);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, TokenKind::KnownCommand);
    EXPECT_EQ(tokens[1].kind, TokenKind::LabelReference);
    // An empty state starts the line afresh, with no comment open. The colon belongs to the
    // label's token, as there is just one.
    lexLine(commands, "nosuch:", {}, tokens);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].kind, TokenKind::LabelDefinition);
    // A quoted operand runs from its first to its last quote, inner quotes and commas too.
    lexLine(commands, "msg \"say \"hi\", go\"", {}, tokens);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].kind, TokenKind::String);
    EXPECT_EQ(tokens[1].start, 4u);
    // The first quote is at 4 and the last at 17, so the token covers 14 characters, with the
    // inner quotes and the comma among them.
    EXPECT_EQ(tokens[1].length, 14u);
    lexLine(commands, "frob $RESULT, #90#", {}, tokens);
    // The token at index 2 is the comma, which is not checked here.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].kind, TokenKind::UnknownCommand);
    EXPECT_EQ(tokens[1].kind, TokenKind::ReservedVariable);
    EXPECT_EQ(tokens[3].kind, TokenKind::ByteString);
}

} // namespace
} // namespace quorvane::language
