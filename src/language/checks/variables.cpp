#include "checks.h"

#include "check_support.h"
#include "translation/translation.h"

namespace quorvane::language::checks {

// Such a name hides the constant written the same way. A computed operand, which the engine
// hands on as bare lower-case hex, may come out as a lower-case name (a variable a and 5+5):
// that changes what a line means. A name with a capital letter is never a computed result,
// and only a constant written exactly as the name reads the variable, which a script that
// declares it hardly means.
void hexLikeVariables(const AnalysisContext &context, Findings &findings)
{
    for (const auto &[line, span] : context.hexNamedVariables) {
        const LineRef at = lineRef(context, static_cast<std::size_t>(line));
        const std::string_view name = view(at.text, span);
        const bool computable = toLowerAscii(name) == name;
        if (computable)
            findings.report(at, span, Severity::Warning, codes::hexLikeVariable,
                            translated("变量名{0}也是十六进制数：引擎先查变量，写成 {1} "
                                       "的常数和算得 {1} 的算式都读到这个变量",
                                       {quoted(name), name}));
        else
            findings.report(at, span, Severity::Info, codes::hexLikeVariable,
                            translated("变量名{0}也是十六进制数：写成 {1} "
                                       "的常数读到这个变量（算式的结果是小写的，不受影响）",
                                       {quoted(name), name}));
    }
}

} // namespace quorvane::language::checks
