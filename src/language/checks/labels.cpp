#include "checks.h"

#include "check_support.h"

namespace quorvane::language::checks {

// A later definition in an #inc file is reported on the script's #inc line that pulls it in:
// a finding stands in the script.
void duplicateLabels(const AnalysisContext &context, Findings &findings)
{
    for (const auto &[later, first] : context.duplicateLabels) {
        const std::string name = quoted(view(later.text, later.span));
        const std::string effective = "：只有" + lineText(first) + "的定义有效";
        if (later.includeLine < 0) {
            findings
                .report({later.line, later.text}, later.span, Severity::Warning,
                        codes::duplicateLabel, "标签" + name + "重复定义" + effective)
                .related.push_back({rangeOf(first), "有效的定义"});
            continue;
        }
        const auto includeLine = static_cast<std::size_t>(later.includeLine);
        Diagnostic &finding = findings.report(
            lineRef(context, includeLine), context.lines[includeLine].read.includeName,
            Severity::Warning, codes::duplicateLabel,
            "包含文件" + quoted(later.file) + "中的标签" + name + "重复定义" + effective);
        finding.related.push_back({rangeOf(later), "重复的定义"});
        finding.related.push_back({rangeOf(first), "有效的定义"});
    }
}

} // namespace quorvane::language::checks
