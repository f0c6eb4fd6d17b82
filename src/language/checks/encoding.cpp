/*
 * Turns encoding problems already recorded in the context into findings: a Ctrl+Z byte in the
 * script, byte order marks, and included files in UTF-16. Trouble in the script is marked on the
 * bytes themselves. Trouble in an included file is marked on the script's #inc line, with a
 * related location pointing into that file.
 */
#include "checks.h"

#include "check_support.h"
#include "translation/translation.h"

namespace quorvane::language::checks {
namespace {

// What the mark does depends on the line it stands on: a directive line is dropped with it,
// a label takes it into its name, any other line becomes an unknown command.
void reportByteOrderMark(const AnalysisContext &context, const MarkedFile &file, Findings &findings)
{
    if (file.read.kind == LineKind::Directive)
        return;
    const bool label = file.read.kind == LineKind::Label;
    if (file.source.isScript()) {
        const std::string message = label
            ? translated("文件以 UTF-8 字节顺序标记（U+FEFF）开头：引擎不跳过它，第 1 "
                         "行的标签名带上了这个标记，跳到{0}时引擎报错",
                         {quoted(view(file.line, file.read.word))})
            : translated("文件以 UTF-8 字节顺序标记（U+FEFF）开头：引擎不跳过它，第 1 "
                         "行成了未知命令，执行到它时引擎报错“No such command”");
        addFix(findings.report(lineRef(context, 0), {0, byteOrderMark.size()}, Severity::Error,
                               codes::utf8Bom, message),
               "", translated("删去字节顺序标记"), Applicability::Certain);
        return;
    }
    const std::string name = quoted(file.source.file);
    const std::string message = label
        ? translated("包含文件{0}以 UTF-8 字节顺序标记（U+FEFF）开头：引擎不跳过它，该文件第 1 "
                     "行的标签名带上了这个标记，跳到{1}时引擎报错",
                     {name, quoted(view(file.line, file.read.word))})
        : translated("包含文件{0}以 UTF-8 字节顺序标记（U+FEFF）开头：引擎不跳过它，该文件第 1 "
                     "行成了未知命令，执行到它时引擎报错“No such command”",
                     {name});
    // The script's own case has returned by now. includeLine must be a valid index here: a
    // negative one would wrap to a huge value in the cast.
    const auto includeLine = static_cast<std::size_t>(file.source.includeLine);
    findings
        .report(lineRef(context, includeLine), context.lines[includeLine].read.includeName,
                Severity::Error, codes::utf8Bom, message)
        .related.push_back(startOf(file.source.file, translated("字节顺序标记")));
}

} // namespace

void encoding(const AnalysisContext &context, Findings &findings)
{
    if (const auto &mark = context.endOfFileMark) {
        // With a last line of "abc", byte is 3: the view is 4 bytes long and the range {3, 4}
        // covers the mark alone. The view runs past the end of the line's own text, so that text
        // must point into the larger script buffer.
        const auto [line, byte] = *mark;
        // The script's last line ends just before the mark, which follows it in the text.
        const std::string_view text(context.lines[line].text.data(), byte + 1);
        findings.report({static_cast<int>(line), text}, {byte, byte + 1}, Severity::Warning,
                        codes::endOfFileMark,
                        translated("Ctrl+Z（0x1A）：引擎以文本方式读取脚本，读到这个字节即认为"
                                   "文件结束，其后的文字都不被载入"));
    }
    for (const MarkedFile &file : context.markedFiles)
        reportByteOrderMark(context, file, findings);
    for (const auto &[source, form] : context.utf16Includes) {
        const auto includeLine = static_cast<std::size_t>(source.includeLine);
        findings
            .report(lineRef(context, includeLine), context.lines[includeLine].read.includeName,
                    Severity::Error, codes::utf16File,
                    translated("包含文件{0}是 {1} 编码：引擎按代码页 936 "
                               "逐个字节读取，每个 ASCII 字符旁都有一个 NUL "
                               "字节，没有一行是它认得的；请把它存为代码页 936（GBK）",
                               {quoted(source.file), form}))
            .related.push_back(startOf(source.file, translated("文件的开头")));
    }
}

} // namespace quorvane::language::checks
