/*
 * Reports a byte-order mark that only the file on disk shows, by analysing its first line alone
 * and keeping just the finding with the mark's code. No include resolver is passed, so an #inc
 * there opens nothing.
 */
#include "byte_order_mark.h"

#include <algorithm>

namespace quorvane::language {

std::optional<Diagnostic> byteOrderMarkOnDisk(const CommandSet &commands,
                                              std::string_view fileFirstLine,
                                              const ScriptAnalysis &analysis)
{
    constexpr std::string_view code = codes::utf8Bom;
    if (!fileFirstLine.starts_with("\xEF\xBB\xBF")
        || std::any_of(analysis.diagnostics.begin(), analysis.diagnostics.end(),
                       [&](const Diagnostic &finding) { return finding.code == code; }))
        return std::nullopt;
    // The analyzer says what the mark does to the line it stands on.
    ScriptAnalysis alone = analyseScript(commands, fileFirstLine);
    const auto found =
        std::find_if(alone.diagnostics.begin(), alone.diagnostics.end(),
                     [&](const Diagnostic &finding) { return finding.code == code; });
    if (found == alone.diagnostics.end())
        return std::nullopt;
    Diagnostic finding = std::move(*found);
    // The range and fixes were computed for the line with the mark, so neither fits the text being
    // analysed.
    finding.range = {};
    finding.fixes.clear();
    return finding;
}

} // namespace quorvane::language
