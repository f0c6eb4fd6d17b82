/*
 * Turns the flags that reading a line has set into findings about comment markers, block comments
 * and directives that act otherwise than they look. lineFlags walks the lines in order and reports
 * each case at the span the reader recorded for it. Most tests are independent, so one line can
 * yield several findings; where two flags describe the same surprise, an else keeps the more
 * specific one. keptSemicolonLevel grades a kept ";" by the operand it lands in, and its answer
 * counts only where keptCommentLevel gives none.
 */
#include "checks.h"

#include "check_support.h"
#include "language/ascii_text.h"
#include "language/language_rules.h"
#include "translation/translation.h"

#include <cctype>
#include <vector>

namespace quorvane::language::checks {
namespace {

// Where ";" and the text after it stay in the command: an operand that must be a value, a
// label or a keyword then fails; a name the command creates takes them in, and text may; a
// command without operands ignores them.
Severity keptSemicolonLevel(const AnalysisContext &context, const ScriptLine &line)
{
    const ReadLine &read = line.read;
    // The command table is keyed by lower-case names, so the word is folded before the lookup;
    // operandRole gets the same folded word below.
    const std::string word = toLowerAscii(view(line.text, read.word));
    const CommandSet::Command *command = context.commands.find(word);
    if (!command)
        return Severity::Warning; // the unknown command is the error
    // Only a mask of exactly the zero-operand bit counts here. A command that may also take
    // operands, or whose counts are unknown (mask 0), goes on to the operand test.
    if (command->counts() == countBit(0))
        return Severity::Info;
    std::vector<Span> operands;
    // A command that does not split at commas takes all its text as one operand, so a ";" after a
    // comma still falls in operand 0 there.
    splitOperands(line.text, read.operands, !command->splitsAtCommas(), operands);
    // The flag is not tested here: the caller must have found SemicolonNotComment set before
    // asking for this level.
    const std::size_t at = read.marker(SemicolonNotComment).begin;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        // Spans are half-open: for an operand from 4 to 9, offsets 4 to 8 match and 9 does not.
        if (at < operands[i].begin || at >= operands[i].end)
            continue;
        const OperandRole role = operandRole(word, static_cast<int>(i));
        return role == OperandRole::Value || role == OperandRole::Label
                || role == OperandRole::Keyword
            ? Severity::Error
            : Severity::Warning;
    }
    // The ";" lies in no operand's span, so no role can raise the level.
    return Severity::Warning;
}

} // namespace

void lineFlags(const AnalysisContext &context, Findings &findings)
{
    for (std::size_t i = 0; i < context.lines.size(); ++i) {
        const ScriptLine &line = context.lines[i];
        const LineRef at = lineRef(context, i);
        const ReadLine &read = line.read;
        const auto flags = read.flags;
        // This case is also a line of one character, as its message says, so it is tested first
        // and the else keeps the line from being reported twice.
        if (flags & ClosesBlockEarly) {
            findings.report(at, read.marker(ClosesBlockEarly), Severity::Warning,
                            codes::blockClosedEarly,
                            translated("只有一个字符的行被当作注释，并结束了未关闭的 /* */ "
                                       "块注释：其后各行作为命令执行"));
        } else if ((flags & OneCharacterLine)
                   && std::isalnum(static_cast<unsigned char>(
                       line.text[read.marker(OneCharacterLine).begin]))) {
            // Reached only for a letter or digit, so a lone ";" draws no finding. The cast in the
            // test is needed because std::isalnum is undefined for negative values, which a byte
            // above 0x7F has where char is signed.
            findings.report(at, read.marker(OneCharacterLine), Severity::Warning,
                            codes::oneCharacterLine,
                            translated("只有一个字符的行被当作注释，不会执行"));
        }
        if (flags & CodeEndsInBlockClose)
            findings.report(at, read.marker(CodeEndsInBlockClose), Severity::Warning,
                            codes::endsInBlockClose,
                            translated("以 */ 结尾的行整行是注释：这一行不会执行"));
        if (flags & CommentKeptByBlock) {
            findings.report(
                at, read.marker(CommentKeptByBlock), Severity::Warning, codes::commentKeptByBlock,
                translated("含 /* 的行不去掉 // 或 ; 注释：它们留在命令中；/* 之后的各行直到 */ "
                           "都被跳过"));
        } else if (flags & BlockOpenedInComment) {
            findings.report(at, read.marker(BlockOpenedInComment), Severity::Warning,
                            codes::blockOpenedInComment,
                            translated("注释中的 /* 开启了块注释：以下各行直到 */ 都被跳过"));
        }
        if (flags & BlockOpenedInString)
            findings.report(
                at, read.marker(BlockOpenedInString), Severity::Warning, codes::blockOpenedInString,
                translated("引号挡不住 /*：此行从 /* 起被删去，并开启块注释，以下各行直到 */ "
                           "都被跳过"));
        // The messages below speak of text kept in a command, which a directive line is not run
        // as.
        if ((flags & SemicolonNotComment) && read.kind != LineKind::Directive) {
            // When the code starts at the ";", as in "; note // x", the ";" itself is the command
            // word. Such a line is reported only if it reads as a command; on a line of another
            // kind neither branch applies.
            const bool wholeLine = read.code.begin == read.marker(SemicolonNotComment).begin;
            if (wholeLine && read.kind == LineKind::Command)
                findings.report(at, read.marker(SemicolonNotComment), Severity::Error,
                                codes::semicolonNotComment,
                                translated("同一行有 // 时 ; 不是注释：此行作为命令“;”执行，"
                                           "引擎报错“No such command”"));
            else if (!wholeLine) {
                // An empty answer from keptCommentLevel falls back to the grading by operand.
                // value_or has its argument worked out either way, so keptSemicolonLevel runs for
                // each line that gets here, even one without a known command.
                const Severity level =
                    keptCommentLevel(context, i, read.marker(SemicolonNotComment).begin)
                        .value_or(keptSemicolonLevel(context, line));
                std::string message;
                // The wording has to follow the level: Info says the text is ignored, Error that
                // the line fails when run, and the last text claims neither.
                if (level == Severity::Info)
                    message = translated("同一行有 // 时 ; 不是注释：“;”及其后的文字留在命令后，"
                                         "被忽略");
                else if (level == Severity::Error)
                    message = translated("同一行有 // 时 ; 不是注释：“;”及其后的文字留在操作数中，"
                                         "执行时出错");
                else
                    message = translated("同一行有 // 时 ; 不是注释：“;”及其后的文字留在操作数中");
                findings.report(at, read.marker(SemicolonNotComment), level,
                                codes::semicolonNotComment, std::move(message));
            }
        }
        if ((flags & ShieldedSlashes) && read.kind == LineKind::Command) {
            const Span marker = read.marker(ShieldedSlashes);
            // An empty optional compares unequal to Error, so a missing level ends as a warning.
            const bool fails = keptCommentLevel(context, i, marker.begin) == Severity::Error;
            // The engine looks at the line's first "//" only.
            const bool first = line.text.find("//") == marker.begin;
            findings.report(
                at, marker, fails ? Severity::Error : Severity::Warning, codes::slashesInQuotes,
                first ? (fails ? translated("此 // 位于本行第一个与最后一个双引号之间：引擎不把它"
                                            "当作注释，它留在操作数中，执行时出错")
                               : translated("此 // 位于本行第一个与最后一个双引号之间：引擎不把它"
                                            "当作注释，它留在操作数中"))
                      : (fails ? translated("引擎只看本行的第一个 //，它在双引号之间：此 // 也不是"
                                            "注释，它留在操作数中，执行时出错")
                               : translated("引擎只看本行的第一个 //，它在双引号之间：此 // 也不是"
                                            "注释，它留在操作数中")));
        }
        if (read.kind == LineKind::Directive) {
            // There are two wordings only: whatever is not Log is described as #inc.
            const bool log = read.directive == Directive::Log;
            if (flags & DirectiveInComment) {
                findings.report(at, read.marker(DirectiveInComment), Severity::Warning,
                                codes::directiveInComment,
                                log ? translated("注释中的 #log 仍然生效：整个运行都写日志，"
                                                 "此行被删除")
                                    : translated("注释中的 #inc 仍然生效：载入时仍包含该文件"));
            } else if ((flags & DirectiveInString)
                       || read.directiveMarker.begin != read.code.begin) {
                // A directive at the start of the code is ordinary and gets no finding; one
                // further along, as in "mov eax, 1 #log", takes the command with it. The span is
                // directiveMarker, since the position test can hold without the DirectiveInString
                // flag.
                findings.report(
                    at, read.directiveMarker, Severity::Warning, codes::directiveInCommand,
                    translated("{0} 出现在命令中：载入时引擎按指令处理，整行被删除，命令不会执行",
                               {log ? "#log" : "#inc"}));
            }
        }
    }
}

} // namespace quorvane::language::checks
