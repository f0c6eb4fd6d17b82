#include "checks.h"

#include "check_support.h"

namespace quorvane::language::checks {

// Such a name hides the constant written the same way, and a computed operand, which the
// engine hands on as bare lower-case hex, may come out as the name.
void hexLikeVariables(const AnalysisContext &context, Findings &findings)
{
    for (const auto &[line, span] : context.hexNamedVariables) {
        const LineRef at = lineRef(context, static_cast<std::size_t>(line));
        const std::string_view name = view(at.text, span);
        findings.report(at, span, Severity::Warning, codes::hexLikeVariable,
                        "变量名" + quoted(name) + "也是十六进制数：引擎先查变量，写成 "
                            + std::string(name) + " 的常数和算得 " + toLowerAscii(name)
                            + " 的算式都读到这个变量");
    }
}

} // namespace quorvane::language::checks
