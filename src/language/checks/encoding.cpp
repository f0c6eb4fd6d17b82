#include "checks.h"

#include "check_support.h"

namespace quorvane::language::checks {
namespace {

// What the mark does depends on the line it stands on: a directive line is dropped with it,
// a label takes it into its name, any other line becomes an unknown command.
void reportByteOrderMark(const AnalysisContext &context, const MarkedFile &file, Findings &findings)
{
    if (file.read.kind == LineKind::Directive)
        return;
    const bool script = file.source.isScript();
    std::string effect = "：引擎不跳过它，" + std::string(script ? "" : "该文件");
    if (file.read.kind == LineKind::Label)
        effect += "第 1 行的标签名带上了这个标记，跳到" + quoted(view(file.line, file.read.word))
            + "时引擎报错";
    else
        effect += "第 1 行成了未知命令，执行到它时引擎报错“No such command”";
    const std::string mark = "以 UTF-8 字节顺序标记（U+FEFF）开头";
    if (script) {
        addFix(findings.report(lineRef(context, 0), {0, byteOrderMark.size()}, Severity::Error,
                               codes::utf8Bom, "文件" + mark + effect),
               "", "删去字节顺序标记", Applicability::Certain);
        return;
    }
    const auto includeLine = static_cast<std::size_t>(file.source.includeLine);
    findings
        .report(lineRef(context, includeLine), context.lines[includeLine].read.includeName,
                Severity::Error, codes::utf8Bom,
                "包含文件" + quoted(file.source.file) + mark + effect)
        .related.push_back(startOf(file.source.file, "字节顺序标记"));
}

} // namespace

void encoding(const AnalysisContext &context, Findings &findings)
{
    for (const MarkedFile &file : context.markedFiles)
        reportByteOrderMark(context, file, findings);
    for (const auto &[source, form] : context.utf16Includes) {
        const auto includeLine = static_cast<std::size_t>(source.includeLine);
        findings
            .report(lineRef(context, includeLine), context.lines[includeLine].read.includeName,
                    Severity::Error, codes::utf16File,
                    "包含文件" + quoted(source.file) + "是 " + std::string(form) + " 编码："
                        + std::string(utf16Effect) + "请把它存为代码页 936（GBK）")
            .related.push_back(startOf(source.file, "文件的开头"));
    }
}

} // namespace quorvane::language::checks
