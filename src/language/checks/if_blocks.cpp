/*
 * Reports IF blocks that lack an ENDIF as errors, then ELSE and ENDIF lines that have no open IF
 * as warnings. The pairing is read from context.blocks; the code here picks the wording and
 * location. Each kind has its own pass, so findings don't come out in overall line order.
 */
#include "checks.h"

#include "check_support.h"
#include "language/language_rules.h"
#include "translation/translation.h"

namespace quorvane::language::checks {

void ifBlocks(const AnalysisContext &context, Findings &findings)
{
    const BlockModel &blocks = context.blocks;
    for (std::size_t i = 0; i < context.lines.size(); ++i) {
        // An #inc file after the block may hold its end.
        if (!blocks.isUnclosed(i) || static_cast<int>(i) < context.lastInclude)
            continue;
        const ScriptLine &line = context.lines[i];
        const std::string_view written = view(line.text, line.read.word);
        // Case is folded for the comparison, so "Else" matches too. Any other word is taken as the
        // block's opener and named in the message.
        if (toLowerAscii(written) == "else") {
            Diagnostic &finding = findings.report(
                lineRef(context, i), line.read.word, Severity::Error, codes::unclosedIf,
                translated("ELSE 之后没有对应的 ENDIF：执行到 ELSE 时引擎报错“ELSE needs ENDIF”"));
            // The opener is optional: without one, the finding stands with no related location.
            if (const auto opener = blocks.openingIf(i)) {
                const ScriptLine &ifLine = context.lines[*opener];
                finding.related.push_back(
                    {rangeOf({{}, ifLine.text, static_cast<int>(*opener), ifLine.read.word}),
                     translated("这个 ELSE 所属的 IF")});
            }
        } else {
            findings.report(lineRef(context, i), line.read.word, Severity::Error, codes::unclosedIf,
                            translated("{0} 块之后没有对应的 ENDIF：条件不成立时引擎报错“IF "
                                       "needs ENDIF”",
                                       {toUpperAscii(written)}));
        }
    }
    for (std::size_t i = 0; i < context.lines.size(); ++i) {
        if (!blocks.isStray(i))
            continue;
        const ScriptLine &line = context.lines[i];
        const std::string_view written = view(line.text, line.read.word);
        // A stray ENDIF does nothing in the engine, but a stray ELSE sends it looking for an
        // ENDIF, hence the two messages.
        findings.report(
            lineRef(context, i), line.read.word, Severity::Warning, codes::strayElseEndif,
            toLowerAscii(written) == "endif"
                ? translated("{0} 之前没有未结束的 IF：引擎什么也不做", {toUpperAscii(written)})
                : translated("{0} 之前没有未结束的 IF：执行到它时引擎去找 ENDIF",
                             {toUpperAscii(written)}));
    }
}

} // namespace quorvane::language::checks
