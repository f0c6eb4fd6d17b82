#include "checks.h"

#include "check_support.h"
#include "translation/translation.h"

namespace quorvane::language::checks {

// A later definition in an #inc file is reported on the script's #inc line that pulls it in:
// a finding stands in the script.
void duplicateLabels(const AnalysisContext &context, Findings &findings)
{
    for (const auto &[later, first] : context.duplicateLabels) {
        const std::string name = quoted(view(later.text, later.span));
        const std::string effective = lineText(first);
        if (later.includeLine < 0) {
            findings
                .report({later.line, later.text}, later.span, Severity::Warning,
                        codes::duplicateLabel,
                        translated("标签{0}重复定义：只有{1}的定义有效", {name, effective}))
                .related.push_back({rangeOf(first), translated("有效的定义")});
            continue;
        }
        const auto includeLine = static_cast<std::size_t>(later.includeLine);
        Diagnostic &finding = findings.report(
            lineRef(context, includeLine), context.lines[includeLine].read.includeName,
            Severity::Warning, codes::duplicateLabel,
            translated("包含文件{0}中的标签{1}重复定义：只有{2}的定义有效",
                       {quoted(later.file), name, effective}));
        finding.related.push_back({rangeOf(later), translated("重复的定义")});
        finding.related.push_back({rangeOf(first), translated("有效的定义")});
    }
}

} // namespace quorvane::language::checks
