/*
 * Records the names that stand in labels, commands and assembler lines, and resolves them into an
 * index of labels and variables. While lines come in, a name is stored just as a kind and a byte
 * span, since a definition farther down can decide what it is. finish then enters the definitions,
 * marks the variables that jumps go through, and accepts or drops the names in the order recorded.
 * Lines and file names are held as views, so their text must stay alive until finish has returned.
 */
#include "symbol_collector.h"

#include "columns.h"
#include "language_rules.h"

#include <algorithm>
#include <unordered_map>

namespace quorvane::language {
namespace {

std::string_view view(std::string_view line, Span span)
{
    return line.substr(span.begin, span.size());
}

// A lone quote is both the first and the last character, hence the minimum of two.
bool isQuotedWhole(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Where an evaluated operand breaks between terms.
bool isTermBreak(char c)
{
    // Quotes and # are left to addTerms, which tests for them itself.
    switch (nameBreak(c)) {
    case NameBreak::Blank:
    case NameBreak::Operator:
    case NameBreak::Comma:
    case NameBreak::Bracket:
    case NameBreak::Brace:
        return true;
    default:
        return false;
    }
}

// A lower-case register name reads the register even when a variable has that name; the
// segment registers only when none has.
bool readsRegister(std::string_view name)
{
    // Every register name has two to five characters and starts with a letter from a to s.
    if (name.size() < 2 || name.size() > 5 || name[0] < 'a' || name[0] > 's')
        return false;
    // A segment register gives false, so its name is recorded and finish takes it for a variable
    // if one is defined. Case is not folded: EAX has already failed the test of the first letter.
    return isRegister(name) && !isSegmentRegister(name);
}

} // namespace

std::uint32_t SymbolCollector::fileIndex(std::string_view file)
{
    // Successive lines of one file are answered here without a search; the bound covers the time
    // before the first file.
    if (m_lastFile < m_files.size() && m_files[m_lastFile] == file)
        return m_lastFile;
    const auto found = std::find(m_files.begin(), m_files.end(), file);
    // For a new file this is the old size, the index that push_back is about to give it: 2 when
    // two files are held. It must be worked out first, as push_back can invalidate found.
    m_lastFile = static_cast<std::uint32_t>(found - m_files.begin());
    if (found == m_files.end())
        m_files.push_back(file);
    return m_lastFile;
}

std::uint32_t SymbolCollector::lineIndex(std::string_view file, int line, std::string_view text)
{
    // A line is recognized by the address and length of its text, not its content, and only
    // against the last one added. A label and a command recorded with the same view thus share an
    // entry, while equal text elsewhere gets its own.
    if (m_lines.empty() || m_lines.back().text.data() != text.data()
        || m_lines.back().text.size() != text.size())
        m_lines.push_back({text, fileIndex(file), line});
    return static_cast<std::uint32_t>(m_lines.size() - 1);
}

// The offsets are bytes within the line. holder matters for a LabelString, where it is the span of
// the variable that receives the string.
void SymbolCollector::add(NameKind kind, std::uint32_t line, Span span, Span holder)
{
    m_names.push_back(
        {kind, line, static_cast<std::uint32_t>(span.begin), static_cast<std::uint32_t>(span.end),
         static_cast<std::uint32_t>(holder.begin), static_cast<std::uint32_t>(holder.end)});
}

std::string_view SymbolCollector::textOf(const Name &name) const
{
    return m_lines[name.line].text.substr(name.begin, name.end - name.begin);
}

// Both kinds count as definitions when finish resolves names; they differ in the role their
// occurrence gets.
void SymbolCollector::addLabel(std::string_view file, int line, std::string_view text, Span name,
                               bool possible)
{
    if (name.empty())
        return;
    add(possible ? NameKind::PossibleLabelDefinition : NameKind::LabelDefinition,
        lineIndex(file, line, text), name);
}

// lowerWord must be in lower case already, as it is compared with "eval" and "mov" here.
// m_operands is filled anew by each call that knows its command.
void SymbolCollector::addCommand(std::string_view file, int line, std::string_view text,
                                 const ReadLine &read, std::string_view lowerWord,
                                 bool firstDefines)
{
    const CommandSet::Command *command = m_commands.find(lowerWord);
    if (!command)
        return; // the engine stops at the word and reads no operand
    splitOperands(text, read.operands, !command->splitsAtCommas(), m_operands);
    // Both sizes are taken before lineIndex can add an entry, so that the end of the method can
    // tell whether the entry is new and unused. An entry that a label made earlier stays.
    const std::size_t linesBefore = m_lines.size();
    const std::size_t namesBefore = m_names.size();
    const std::uint32_t at = lineIndex(file, line, text);
    for (std::size_t i = 0; i < m_operands.size(); ++i) {
        const Span span = m_operands[i];
        // An empty operand is skipped but keeps its place in the count, so the roles of those
        // after it do not shift.
        if (span.empty())
            continue;
        if (i == 0 && firstDefines) {
            add(NameKind::VariableDefinition, at, span);
            continue;
        }
        const std::string_view operand = view(text, span);
        switch (operandRole(lowerWord, static_cast<int>(i))) {
        case OperandRole::Keyword:
            break; // the engine quotes the keyword itself: no variable is read
        case OperandRole::Label:
            // A plain name may be a label or a variable holding one, which finish decides once all
            // definitions are known. Anything else is an expression, whose terms can only be
            // variables.
            if (isPlainName(operand))
                add(NameKind::LabelOperand, at, span);
            else
                addTerms(at, span);
            break;
        default:
            // EVAL puts the values of {name} into its text.
            addTerms(at, span, lowerWord == "eval");
            break;
        }
        // The engine, since 1.80, jumps through a variable holding a label's name.
        if (i == 1 && lowerWord == "mov" && operand.size() > 2 && isQuotedWhole(operand)
            && isPlainName(view(text, m_operands[0])))
            add(NameKind::LabelString, at, {span.begin + 1, span.end - 1}, m_operands[0]);
    }
    if (m_names.size() == namesBefore && m_lines.size() > linesBefore)
        m_lines.pop_back(); // a line without names is not kept
}

void SymbolCollector::addAssembler(std::string_view file, int line, std::string_view text,
                                   const ReadLine &read)
{
    const std::size_t linesBefore = m_lines.size();
    const std::size_t namesBefore = m_names.size();
    // The code is scanned as a whole, without splitting it into operands; a name outside braces is
    // not recorded.
    addPlaceholders(lineIndex(file, line, text), read.code);
    if (m_names.size() == namesBefore && m_lines.size() > linesBefore)
        m_lines.pop_back();
}

// The engine replaces each {name} by the value of the variable or register it names.
void SymbolCollector::addPlaceholders(std::uint32_t line, Span within)
{
    const std::string_view text = m_lines[line].text;
    // A failed find gives npos, which is not below within.end, so it ends the loop too.
    for (std::size_t open = text.find('{', within.begin); open < within.end;
         open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open + 1);
        // With no closing brace left in the span, no later opening one can be closed either.
        if (close == std::string_view::npos || close >= within.end)
            return;
        // For "{x}" at byte 4, open is 4 and close is 6, and the name is {5,7} less the brace,
        // that is {5,6}. An empty pair names nothing.
        if (close > open + 1 && !readsRegister(text.substr(open + 1, close - open - 1)))
            add(NameKind::Term, line, {open + 1, close});
        open = close;
    }
}

// Every stretch between operators, blanks and brackets, outside strings and byte strings, is
// looked up as a variable before anything else; a lower-case register name never is. With
// placeholders, the {name} in the strings too.
void SymbolCollector::addTerms(std::uint32_t line, Span operand, bool placeholders)
{
    const std::string_view text = m_lines[line].text;
    // A quoted operand runs from its first to its last quote, inner quotes and all.
    if (isQuotedWhole(view(text, operand))) {
        if (placeholders)
            addPlaceholders(line, {operand.begin + 1, operand.end - 1});
        return;
    }
    std::size_t i = operand.begin;
    while (i < operand.end) {
        const char c = text[i];
        // A string without a closing quote in the operand takes up the rest of it, so nothing more
        // is read.
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos || close >= operand.end)
                return;
            if (placeholders)
                addPlaceholders(line, {i + 1, close});
            i = close + 1;
            continue;
        }
        // A # without a partner in the operand is skipped alone, and what follows it is read as
        // terms, unlike after an open quote.
        if (c == '#') {
            const std::size_t close = text.find('#', i + 1);
            i = close == std::string_view::npos || close >= operand.end ? i + 1 : close + 1;
            continue;
        }
        if (isTermBreak(c)) {
            ++i;
            continue;
        }
        // In "count+4" the first term is {0,5}; the operator is skipped and "4" is recorded as
        // {6,7}. Numbers need no test here, since finish drops a term that names no known
        // variable.
        std::size_t end = i + 1;
        while (end < operand.end && !isTermBreak(text[end]) && text[end] != '"' && text[end] != '#')
            ++end;
        if (!readsRegister(text.substr(i, end - i)))
            add(NameKind::Term, line, {i, end});
        i = end;
    }
}

SymbolIndex SymbolCollector::finish()
{
    constexpr std::uint32_t noSymbol = ~0u;
    struct Known
    {
        // The index in symbols, given when the first occurrence is accepted; until then the name
        // has no symbol.
        std::uint32_t symbol = noSymbol;
        bool defined = false; // a label of a "name:" line, not only jumped to
        bool jumpedThrough = false; // a variable that a jump names
    };
    // Labels and variables are kept apart, so one name can be a symbol of each kind. Pointers to
    // the values stay valid while entries are added.
    std::unordered_map<std::string_view, Known> labels;
    std::unordered_map<std::string_view, Known> variables;
    // Reserved variables are not entered, so later terms that name them find nothing and are
    // dropped.
    for (const Name &name : m_names) {
        const std::string_view text = textOf(name);
        if (name.kind == NameKind::LabelDefinition
            || name.kind == NameKind::PossibleLabelDefinition)
            labels[text].defined = true;
        else if (name.kind == NameKind::VariableDefinition && !isReservedVariable(text))
            variables.try_emplace(text);
    }
    // A defined variable can bear a register's name. Its definition is kept, but its uses are
    // refused here because they read the register.
    const auto variable = [&](std::string_view text) -> Known * {
        const auto found = variables.find(text);
        return found == variables.end() || readsRegister(text) ? nullptr : &found->second;
    };
    // This needs a pass of its own: the mov that stores a label's name usually stands before the
    // jump that makes the variable count. A name that is also a label is taken as the label, as in
    // the pass below.
    for (const Name &name : m_names) {
        const std::string_view text = textOf(name);
        if (name.kind == NameKind::LabelOperand && !labels.contains(text)) {
            if (Known *known = variable(text))
                known->jumpedThrough = true;
        }
    }

    struct Accepted
    {
        std::uint32_t name;
        std::uint32_t symbol;
        OccurrenceRole role;
    };
    std::vector<Accepted> accepted;
    std::vector<Symbol> symbols;
    std::vector<std::uint32_t> definitions;
    std::vector<std::uint32_t> totals;
    for (std::size_t k = 0; k < m_names.size(); ++k) {
        const Name &name = m_names[k];
        const std::string_view text = textOf(name);
        Known *known = nullptr;
        SymbolKind kind = SymbolKind::Label;
        OccurrenceRole role = OccurrenceRole::Reference;
        switch (name.kind) {
        case NameKind::LabelDefinition:
        case NameKind::PossibleLabelDefinition:
            // The first pass entered every label definition, so find succeeds.
            known = &labels.find(text)->second;
            role = name.kind == NameKind::LabelDefinition ? OccurrenceRole::Definition
                                                          : OccurrenceRole::PossibleDefinition;
            break;
        case NameKind::VariableDefinition:
            // This must come before the find below, which would give end() for a reserved name.
            if (isReservedVariable(text))
                continue;
            known = &variables.find(text)->second;
            kind = SymbolKind::Variable;
            role = OccurrenceRole::Definition;
            break;
        case NameKind::Term:
            known = variable(text);
            kind = SymbolKind::Variable;
            break;
        case NameKind::LabelOperand:
            if (const auto found = labels.find(text); found != labels.end()) {
                known = &found->second;
            } else if ((known = variable(text))) {
                kind = SymbolKind::Variable;
            } else {
                // The entry lets later jumps to the same name share one symbol; defined stays
                // false, so no LabelString can refer to it.
                known = &labels.try_emplace(text).first->second; // jumped to, defined nowhere
            }
            break;
        // In mov target, "done" the string counts if some jump names target as a variable and done
        // is defined as a label. It is only a possible reference, since nothing shows that the
        // jump sees this value.
        case NameKind::LabelString: {
            const Known *holder = variable(m_lines[name.line].text.substr(
                name.holderBegin, name.holderEnd - name.holderBegin));
            const auto found = labels.find(text);
            if (holder && holder->jumpedThrough && found != labels.end() && found->second.defined)
                known = &found->second;
            role = OccurrenceRole::PossibleReference;
            break;
        }
        }
        if (!known)
            continue;
        if (known->symbol == noSymbol) {
            known->symbol = static_cast<std::uint32_t>(symbols.size());
            symbols.push_back({kind, std::string(text), {}});
            definitions.push_back(0);
            totals.push_back(0);
        }
        const std::uint32_t symbol = known->symbol;
        // These counts fix where the references of the symbol begin in its list.
        if (role == OccurrenceRole::Definition || role == OccurrenceRole::PossibleDefinition)
            ++definitions[symbol];
        ++totals[symbol];
        accepted.push_back({static_cast<std::uint32_t>(k), symbol, role});
    }

    for (std::size_t s = 0; s < symbols.size(); ++s)
        symbols[s].occurrences.resize(totals[s]);
    std::vector<std::uint32_t> nextDefinition(symbols.size(), 0);
    // With two definitions and three references, definitions fill slots 0 and 1, and references
    // start at 2 and fill up to 4. The counts serve as cursors from here on and no longer hold the
    // number of definitions.
    std::vector<std::uint32_t> &nextReference = definitions; // references follow definitions
    std::uint32_t counted = ~0u;
    ColumnCounter counter({});
    for (const Accepted &a : accepted) {
        const Name &name = m_names[a.name];
        const NamedLine &line = m_lines[name.line];
        // Neighbouring names on one line share a counter; a new line needs a new one, as columns
        // are counted from its own text.
        if (name.line != counted) {
            counted = name.line;
            counter = ColumnCounter(line.text);
        }
        const auto start = static_cast<int>(counter.columnOf(name.begin));
        const auto end = static_cast<int>(counter.columnOf(name.end));
        const bool definition =
            a.role == OccurrenceRole::Definition || a.role == OccurrenceRole::PossibleDefinition;
        std::uint32_t &slot = definition ? nextDefinition[a.symbol] : nextReference[a.symbol];
        // totals counted the same accepted names, so every slot is filled exactly once, in the
        // order recorded within each group.
        symbols[a.symbol].occurrences[slot++] = {
            {std::string(m_files[line.file]), line.line, start, end}, a.role};
    }
    // What was gathered is let go before the analyzer's later passes, which can use the room.
    m_names = {};
    m_lines = {};
    // The symbols own copies of their names and file names, so the index does not depend on the
    // views.
    return SymbolIndex(std::move(symbols));
}

} // namespace quorvane::language
