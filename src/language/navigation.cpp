#include "navigation.h"

#include "ascii_text.h"

#include <algorithm>
#include <tuple>

namespace quorvane::language {
namespace {

constexpr char noName[] = "光标处没有标签或变量";

std::string named(const Symbol &symbol)
{
    return (symbol.kind == SymbolKind::Label ? "标签" : "变量") + quoted(symbol.name);
}

// The symbol at a place of the script.
std::optional<SymbolIndex::Hit> scriptSymbolAt(const SymbolIndex &symbols, int line, int column)
{
    return symbols.at({}, line, column);
}

// Why a name that also stands in #inc files is not renamed; empty when it stands only in the
// script.
std::string includeRefusal(const Symbol &symbol)
{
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
        names += (names.empty() ? "" : "、") + quoted(file);
    return named(symbol) + "也出现在 #inc 文件" + names
        + "中：那里的文字不在编辑器里，只改脚本中的会让两处不再是同一个名字，所以不能在这里改名";
}

} // namespace

DefinitionTarget findDefinition(const SymbolIndex &symbols, int line, int column)
{
    const auto hit = scriptSymbolAt(symbols, line, column);
    if (!hit)
        return {std::nullopt, noName};
    const Occurrence *definition = hit->symbol->definition();
    if (!definition)
        return {std::nullopt, named(*hit->symbol) + "没有定义"};
    if (!definition->range.file.empty())
        return {std::nullopt,
                named(*hit->symbol) + "定义在 #inc 文件" + quoted(definition->range.file) + "第 "
                    + std::to_string(definition->range.line + 1) + " 行"};
    return {definition->range, {}};
}

std::vector<SourceRange> otherUses(const SymbolIndex &symbols, int line, int column, int firstLine,
                                   int lastLine)
{
    std::vector<SourceRange> uses;
    const auto hit = scriptSymbolAt(symbols, line, column);
    if (!hit)
        return uses;
    for (const Occurrence &occurrence : hit->symbol->occurrences) {
        const SourceRange &range = occurrence.range;
        if (&occurrence != hit->occurrence && range.file.empty() && range.line >= firstLine
            && range.line <= lastLine)
            uses.push_back(range);
    }
    return uses;
}

RenameTarget findRenameTarget(const SymbolIndex &symbols, int line, int column)
{
    const auto hit = scriptSymbolAt(symbols, line, column);
    if (!hit)
        return {RenameStatus::NoName, nullptr, noName};
    const Symbol &symbol = *hit->symbol;
    std::string refusal = includeRefusal(symbol);
    if (!refusal.empty())
        return {RenameStatus::InIncludes, &symbol, std::move(refusal)};
    return {RenameStatus::Possible, &symbol, "把" + named(symbol) + "改名为："};
}

RenamePlan planRename(const SymbolIndex &symbols, const Symbol &symbol, std::string_view newName)
{
    RenameCheck check = checkRename(symbols, symbol, newName);
    RenamePlan plan;
    if (!check.allowed) {
        plan.refusal = "不能改名为" + quoted(newName) + "：" + check.reason;
        return plan;
    }
    auto edits = scriptEdits(std::move(check.edits));
    if (!edits) {
        plan.refusal = includeRefusal(symbol);
        return plan;
    }
    plan.allowed = true;
    if (!check.warning.empty())
        plan.question = check.warning + "。\n仍要改名为" + quoted(newName) + "吗？";
    plan.edits = std::move(*edits);
    return plan;
}

std::optional<std::vector<TextEdit>> scriptEdits(std::vector<TextEdit> edits)
{
    if (std::any_of(edits.begin(), edits.end(),
                    [](const TextEdit &edit) { return !edit.range.file.empty(); }))
        return std::nullopt;
    std::stable_sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) {
        return std::tie(a.range.line, a.range.startColumn)
            > std::tie(b.range.line, b.range.startColumn);
    });
    return edits;
}

const Fix *fixAt(const ScriptAnalysis &analysis, int line, int column)
{
    const auto &findings = analysis.diagnostics;
    auto finding = std::lower_bound(findings.begin(), findings.end(), line,
                                    [](const Diagnostic &d, int l) { return d.range.line < l; });
    for (; finding != findings.end() && finding->range.line == line; ++finding) {
        const LineRange &range = finding->range;
        const int end = std::max(range.endColumn, range.startColumn + 1);
        if (!finding->fixes.empty() && column >= range.startColumn && column <= end)
            return &finding->fixes.front();
    }
    return nullptr;
}

} // namespace quorvane::language
