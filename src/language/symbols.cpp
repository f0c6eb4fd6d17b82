/*
 * Looks up a script's labels and variables by name or by place, and decides whether one may be
 * renamed. The SymbolIndex constructor leaves the symbols in the order given and builds sorted
 * tables of indices beside them: m_byName for find, m_positions with m_files for at. Both lookups
 * are binary searches, so their comparators must order entries just as the constructor sorted
 * them. checkRename tests the new name itself first, then asks find about clashes, and lists edits
 * only for a changed name that it allows.
 */
#include "symbols.h"

#include "ascii_text.h"
#include "command_set.h"
#include "language_rules.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace quorvane::language {
namespace {

bool isDefinition(OccurrenceRole role)
{
    return role == OccurrenceRole::Definition || role == OccurrenceRole::PossibleDefinition;
}

std::string labelRefusal(std::string_view name)
{
    return nameCharacterRefusal(name, true);
}

// The first refusal found is the one reported; an empty result means the name is accepted. The
// name must not be empty, since front() is read below; checkRename turns an empty one away
// beforehand.
std::string variableRefusal(std::string_view name)
{
    if (isReservedVariable(name))
        return quoted(name) + "是引擎保留的变量名";
    if (isFlag(name))
        return quoted(name) + "是标志名：引擎把它读作标志，不是变量";
    if (isRegisterInAnyCase(name))
        return quoted(name) + "是寄存器名：引擎不分大小写地先把它当作寄存器，读不到这个变量";
    std::string refusal = nameCharacterRefusal(name, false);
    if (!refusal.empty())
        return refusal;
    // The cast matters: the lead byte of a Chinese character in UTF-8 is 0x80 or more and would be
    // negative as a signed char, hence refused. "1abc" is refused because '1' is 0x31, below 'A'
    // at 0x41.
    if (static_cast<unsigned char>(name.front()) < 'A')
        return "变量名须以字母、_ 或汉字开头：MOV 与 POP 不创建以" + quoted(name.substr(0, 1))
            + "开头的名字";
    return {};
}

std::string variableWarning(std::string_view name)
{
    if (isHexDigits(name))
        return "变量名" + quoted(name) + "也是十六进制数：引擎先查变量，写成 " + std::string(name)
            + " 的常数和算得 " + toLowerAscii(name) + " 的算式都读到这个变量";
    if (toLowerAscii(name) == "sp")
        return "sp 不是引擎认识的寄存器：它是一个普通变量，看上去却像栈指针";
    return {};
}

std::string labelWarning(std::string_view name)
{
    if (startsWithIf(name, true))
        return "标签以 if 开头：跳过 IF 块时引擎把这一行当作嵌套的 IF，配错 ENDIF";
    return {};
}

// Joins warnings with a full-width semicolon, so a name that earns two shows both; an empty
// addition leaves the text without a stray separator.
void addWarning(std::string &warning, std::string more)
{
    if (more.empty())
        return;
    if (!warning.empty())
        warning += "；";
    warning += more;
}

} // namespace

const Occurrence *Symbol::definition() const
{
    const Occurrence *possible = nullptr;
    // A certain definition wins even when a possible one stands before it, so the loop runs on
    // after noting the first possible one.
    for (const Occurrence &occurrence : occurrences) {
        if (occurrence.role == OccurrenceRole::Definition)
            return &occurrence;
        if (occurrence.role == OccurrenceRole::PossibleDefinition && !possible)
            possible = &occurrence;
    }
    return possible;
}

std::vector<const Occurrence *> Symbol::references(bool withDefinitions) const
{
    // The pointers lead into this symbol's own occurrences and are good only while that vector is
    // neither changed nor destroyed.
    std::vector<const Occurrence *> result;
    for (const Occurrence &occurrence : occurrences) {
        if (withDefinitions || !isDefinition(occurrence.role))
            result.push_back(&occurrence);
    }
    return result;
}

SymbolIndex::SymbolIndex(std::vector<Symbol> symbols)
    : m_symbols(std::move(symbols))
{
    // Sorts indices instead of the symbols, so that symbols() still gives them in load order.
    m_byName.resize(m_symbols.size());
    std::iota(m_byName.begin(), m_byName.end(), 0u);
    std::sort(m_byName.begin(), m_byName.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(m_symbols[a].kind, m_symbols[a].name)
            < std::tie(m_symbols[b].kind, m_symbols[b].name);
    });

    std::size_t count = 0;
    for (const Symbol &symbol : m_symbols) {
        count += symbol.occurrences.size();
        for (const Occurrence &occurrence : symbol.occurrences) {
            // Skips only repeats in a row, which keeps the list short cheaply; the sort and unique
            // below remove the rest. at relies on each file standing here once, in order.
            if (m_files.empty() || m_files.back() != occurrence.range.file)
                m_files.push_back(occurrence.range.file);
        }
    }
    std::sort(m_files.begin(), m_files.end());
    m_files.erase(std::unique(m_files.begin(), m_files.end()), m_files.end());

    m_positions.reserve(count);
    for (std::size_t s = 0; s < m_symbols.size(); ++s) {
        const auto &occurrences = m_symbols[s].occurrences;
        std::uint32_t file = 0;
        for (std::size_t o = 0; o < occurrences.size(); ++o) {
            const SourceRange &range = occurrences[o].range;
            // Neighbouring occurrences tend to share a file, so the search runs only when the file
            // changes. It always finds its file, since the loop above gathered the files of these
            // same occurrences.
            if (m_files[file] != range.file)
                file = static_cast<std::uint32_t>(
                    std::lower_bound(m_files.begin(), m_files.end(), range.file) - m_files.begin());
            // Symbol and occurrence are stored as indices, not pointers, so they still fit after
            // the whole index is copied.
            m_positions.push_back({file, range.line, range.startColumn, range.endColumn,
                                   static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(o)});
        }
    }
    std::sort(m_positions.begin(), m_positions.end(), [](const Position &a, const Position &b) {
        return std::tie(a.file, a.line, a.startColumn) < std::tie(b.file, b.line, b.startColumn);
    });
}

const Symbol *SymbolIndex::find(SymbolKind kind, std::string_view name) const
{
    const auto found = std::lower_bound(
        m_byName.begin(), m_byName.end(), std::pair(kind, name),
        [&](std::uint32_t index, const std::pair<SymbolKind, std::string_view> &key) {
            const Symbol &symbol = m_symbols[index];
            return symbol.kind != key.first ? symbol.kind < key.first
                                            : std::string_view(symbol.name) < key.second;
        });
    // lower_bound gives the first entry not less than the key, which may be another name or kind:
    // a search for "ab" can stop at "abc".
    if (found == m_byName.end() || m_symbols[*found].kind != kind || m_symbols[*found].name != name)
        return nullptr;
    return &m_symbols[*found];
}

std::optional<SymbolIndex::Hit> SymbolIndex::at(std::string_view file, int line, int column) const
{
    const auto fileFound = std::lower_bound(m_files.begin(), m_files.end(), file);
    if (fileFound == m_files.end() || *fileFound != file)
        return std::nullopt;
    const auto fileIndex = static_cast<std::uint32_t>(fileFound - m_files.begin());
    // The last name starting at or before the column: the one the caret stands in or behind.
    const auto after = std::upper_bound(
        m_positions.begin(), m_positions.end(), std::tuple(fileIndex, line, column),
        [](const std::tuple<std::uint32_t, int, int> &key, const Position &p) {
            return key < std::tie(p.file, p.line, p.startColumn);
        });
    if (after == m_positions.begin())
        return std::nullopt;
    const Position &p = *(after - 1);
    // The entry found may lie on an earlier line or in another file, or end before the caret. For
    // a name from column 4 to 9, column 9 is a hit and column 10 is not.
    if (p.file != fileIndex || p.line != line || column > p.endColumn)
        return std::nullopt;
    const Symbol &symbol = m_symbols[p.symbol];
    return Hit {&symbol, &symbol.occurrences[p.occurrence]};
}

RenameCheck checkRename(const SymbolIndex &symbols, const Symbol &symbol, std::string_view newName)
{
    RenameCheck check;
    const bool label = symbol.kind == SymbolKind::Label;
    if (newName.empty()) {
        check.reason = "名字不能为空";
        return check;
    }
    check.reason = label ? labelRefusal(newName) : variableRefusal(newName);
    if (!check.reason.empty())
        return check;
    // An unchanged name skips the clash test, in which the symbol would find itself.
    if (newName != symbol.name) {
        // A label that is only referenced blocks the name too, because its jumps would start to
        // land on the renamed label.
        if (const Symbol *other = symbols.find(symbol.kind, newName)) {
            if (!label)
                check.reason = "已有变量" + quoted(newName);
            else if (other->definition())
                check.reason = "已有标签" + quoted(newName);
            else
                check.reason = "已有跳转以" + quoted(newName) + "为目标：改名后它们会跳到这个标签";
            return check;
        }
    }
    check.allowed = true;
    check.warning = label ? labelWarning(newName) : variableWarning(newName);
    // Labels and variables may share a name, so a clash with the other kind only warns.
    if (symbols.find(label ? SymbolKind::Variable : SymbolKind::Label, newName))
        addWarning(check.warning,
                   label ? "已有同名变量" + quoted(newName) + "：以它为操作数的跳转会转到这个标签"
                         : "已有同名标签" + quoted(newName) + "：跳转到“" + std::string(newName)
                           + "”时引擎找的是标签");
    // The unchanged name comes back as allowed, with its warning if it has one, but without edits.
    if (newName == symbol.name)
        return check;
    // The edits follow the order of the occurrences, definitions first, so they need not be in
    // text order.
    check.edits.reserve(symbol.occurrences.size());
    for (const Occurrence &occurrence : symbol.occurrences)
        check.edits.push_back({occurrence.range, std::string(newName)});
    return check;
}

} // namespace quorvane::language
