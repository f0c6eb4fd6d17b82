/*
 * Reports #inc lines without a quoted file name as errors, and those whose file wasn't found as
 * warnings. Lookup results come from context.includeStatus and are matched to the directives by
 * order.
 */
#include "checks.h"

#include "check_support.h"
#include "translation/translation.h"

namespace quorvane::language::checks {

void includes(const AnalysisContext &context, Findings &findings)
{
    // Counts well-formed #inc lines only. If the second of three is malformed, statuses 0 and 1
    // belong to the first and third.
    std::size_t includeIndex = 0;
    for (std::size_t i = 0; i < context.lines.size(); ++i) {
        const ScriptLine &line = context.lines[i];
        if (line.read.kind != LineKind::Directive || line.read.directive != Directive::Include)
            continue;
        const LineRef at = lineRef(context, i);
        if (line.read.flags & BadInclude) {
            findings.report(at, line.read.marker(BadInclude), Severity::Error, codes::badInclude,
                            translated("#inc 后没有用双引号括起的文件名：载入时引擎提示“Bad #inc "
                                       "directive!”并删去此行"));
        } else if (includeIndex < context.includeStatus.size()) {
            if (context.includeStatus[includeIndex] == IncludeStatus::Missing)
                findings.report(at, line.read.includeName, Severity::Warning, codes::missingInclude,
                                translated("找不到包含文件{0}：引擎不包含任何内容",
                                           {quoted(view(line.text, line.read.includeName))}));
            // Advances for found files too, or later directives would read the wrong status.
            ++includeIndex;
        }
    }
}

} // namespace quorvane::language::checks
