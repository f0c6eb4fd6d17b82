/*
 * Answers an editor's questions about a caret position: what is defined or used there, whether it
 * can be renamed, and which fixes apply. Name lookups go through symbolAt, whose hit leads to a
 * symbol and its occurrences in the script (empty file name) and in #inc files. Renaming takes two
 * steps: findRenameTarget yields the symbol, then planRename checks a new name for it and orders
 * the edits. Fixes come from the analysis's diagnostics instead. Nothing here changes text; the
 * caller applies the edits.
 */
#include "navigation.h"

#include "ascii_text.h"
#include "translation/translation.h"

#include <algorithm>
#include <tuple>

namespace quorvane::language {
namespace {

std::string named(const Symbol &symbol)
{
    if (symbol.kind == SymbolKind::Label)
        return translated("标签{0}", {quoted(symbol.name)});
    return translated("变量{0}", {quoted(symbol.name)});
}

// Why a name that also stands in #inc files is not renamed; empty when it stands only in the
// script.
std::string includeRefusal(const Symbol &symbol)
{
    // Views into the occurrences' own strings, so symbol must stay unchanged while they are in
    // use. Files keep the order of first appearance: a, b, a is reported as a, b.
    std::vector<std::string_view> files;
    for (const Occurrence &occurrence : symbol.occurrences) {
        const std::string &file = occurrence.range.file;
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    if (files.empty())
        return {};
    std::string names;
    for (const std::string_view file : files)
        names += (names.empty() ? std::string() : translated("、")) + quoted(file);
    return translated(
        "{0}也出现在 #inc "
        "文件{1}"
        "中：那里的文字不在编辑器里，只改脚本中的会让两处不再是同一个名字，所以不能在这里改名",
        {named(symbol), names});
}

} // namespace

std::optional<SymbolIndex::Hit> symbolAt(const SymbolIndex &symbols, int line, int column)
{
    // The empty file name selects the script itself rather than an #inc file.
    return symbols.at({}, line, column);
}

const Occurrence *definitionAt(const SymbolIndex &symbols, int line, int column)
{
    const auto hit = symbolAt(symbols, line, column);
    return hit ? hit->symbol->definition() : nullptr;
}

std::vector<const Occurrence *> occurrencesAt(const SymbolIndex &symbols, int line, int column,
                                              bool withDefinitions)
{
    const auto hit = symbolAt(symbols, line, column);
    return hit ? hit->symbol->references(withDefinitions) : std::vector<const Occurrence *>();
}

DefinitionTarget findDefinition(const SymbolIndex &symbols, int line, int column)
{
    const auto hit = symbolAt(symbols, line, column);
    if (!hit)
        return {std::nullopt, translated("光标处没有标签或变量")};
    const Occurrence *definition = hit->symbol->definition();
    if (!definition)
        return {std::nullopt, translated("{0}没有定义", {named(*hit->symbol)})};
    // A definition in an #inc file gives only a message, since the editor has no place to jump to;
    // its line counts from 0, so 11 is shown as 12.
    if (!definition->range.file.empty())
        return {std::nullopt,
                translated("{0}定义在 #inc 文件{1}第 {2} 行",
                           {named(*hit->symbol), quoted(definition->range.file),
                            std::to_string(definition->range.line + 1)})};
    return {definition->range, {}};
}

std::vector<SourceRange> otherUses(const SymbolIndex &symbols, int line, int column, int firstLine,
                                   int lastLine)
{
    std::vector<SourceRange> uses;
    const auto hit = symbolAt(symbols, line, column);
    if (!hit)
        return uses;
    for (const Occurrence &occurrence : hit->symbol->occurrences) {
        const SourceRange &range = occurrence.range;
        // The occurrence under the caret is left out by address, not by range, so the hit must
        // point at the element in this very list and not at a copy. Both line limits are
        // inclusive.
        if (&occurrence != hit->occurrence && range.file.empty() && range.line >= firstLine
            && range.line <= lastLine)
            uses.push_back(range);
    }
    return uses;
}

RenameTarget findRenameTarget(const SymbolIndex &symbols, int line, int column)
{
    const auto hit = symbolAt(symbols, line, column);
    if (!hit)
        return {RenameStatus::NoName, nullptr, translated("光标处没有标签或变量")};
    const Symbol &symbol = *hit->symbol;
    std::string refusal = includeRefusal(symbol);
    if (!refusal.empty())
        return {RenameStatus::InIncludes, &symbol, std::move(refusal)};
    return {RenameStatus::Possible, &symbol, translated("把{0}改名为：", {named(symbol)})};
}

RenamePlan planRename(const SymbolIndex &symbols, const Symbol &symbol, std::string_view newName)
{
    RenameCheck check = checkRename(symbols, symbol, newName);
    RenamePlan plan;
    if (!check.allowed) {
        plan.refusal = translated("不能改名为{0}：{1}", {quoted(newName), check.reason});
        return plan;
    }
    // Only the edits are moved out of check; its warning is still read below.
    auto edits = scriptEdits(std::move(check.edits));
    if (!edits) {
        plan.refusal = includeRefusal(symbol);
        return plan;
    }
    // Set only once both checks have passed, so the early returns leave a plan that is not allowed
    // and has no edits. A warning does not forbid the rename: the caller has to put the question
    // first.
    plan.allowed = true;
    if (!check.warning.empty())
        plan.question = translated("{0}。\n仍要改名为{1}吗？", {check.warning, quoted(newName)});
    plan.edits = std::move(*edits);
    return plan;
}

std::optional<std::vector<TextEdit>> scriptEdits(std::vector<TextEdit> edits)
{
    if (std::any_of(edits.begin(), edits.end(),
                    [](const TextEdit &edit) { return !edit.range.file.empty(); }))
        return std::nullopt;
    // Later places come first because an edit shifts the columns behind it. With a name at columns
    // 2 and 8 that grows by two characters, editing column 2 first would move the other to 10;
    // editing 8 first leaves 2 where it was.
    std::stable_sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) {
        return std::tie(a.range.line, a.range.startColumn)
            > std::tie(b.range.line, b.range.startColumn);
    });
    return edits;
}

namespace {

// The findings on a line whose mark takes in the column.
template<typename Visit>
void visitMarkedAt(const ScriptAnalysis &analysis, int line, int column, Visit visit)
{
    const auto &findings = analysis.diagnostics;
    // The binary search relies on the diagnostics being sorted by line; the loop then stops at the
    // first finding of another line.
    auto finding = std::lower_bound(findings.begin(), findings.end(), line,
                                    [](const Diagnostic &d, int l) { return d.range.line < l; });
    for (; finding != findings.end() && finding->range.line == line; ++finding) {
        const LineRange &range = finding->range;
        // A finding without width at column 5 gets end 6, and as the end counts as inside, columns
        // 5 and 6 both match.
        const int end = std::max(range.endColumn, range.startColumn + 1);
        if (column >= range.startColumn && column <= end && !visit(*finding))
            return;
    }
}

} // namespace

const Fix *fixAt(const ScriptAnalysis &analysis, int line, int column)
{
    const Fix *found = nullptr;
    visitMarkedAt(analysis, line, column, [&found](const Diagnostic &finding) {
        if (!finding.fixes.empty())
            found = &finding.fixes.front();
        // Ends the visit at the first finding that has a fix; findings without one are passed
        // over. The result points into analysis and is valid only as long as its diagnostics are.
        return found == nullptr;
    });
    return found;
}

std::vector<const Fix *> fixesAt(const ScriptAnalysis &analysis, int line, int column)
{
    std::vector<const Fix *> fixes;
    visitMarkedAt(analysis, line, column, [&fixes](const Diagnostic &finding) {
        for (const Fix &fix : finding.fixes)
            fixes.push_back(&fix);
        return true;
    });
    // The stable form keeps the findings' order within each group: likely A, certain B, certain C
    // becomes B, C, A.
    std::stable_partition(fixes.begin(), fixes.end(), [](const Fix *fix) {
        return fix->applicability == Applicability::Certain;
    });
    return fixes;
}

} // namespace quorvane::language
