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

bool isQuotedWhole(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Where an evaluated operand breaks between terms.
bool isTermBreak(char c)
{
    return isOperatorChar(c) || c == ' ' || c == '\t' || c == '[' || c == ']' || c == '{'
        || c == '}' || c == ',';
}

// A name as it can stand as a jump target: nothing evaluated, quoted or built.
bool isPlainName(std::string_view text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return isTermBreak(c) || c == '"' || c == '#';
    });
}

// A lower-case register name reads the register even when a variable has that name; the
// segment registers only when none has.
bool readsRegister(std::string_view name)
{
    static constexpr std::string_view segments[] = {"es", "cs", "ss", "ds", "fs", "gs"};
    return isRegister(name)
        && std::find(std::begin(segments), std::end(segments), name) == std::end(segments);
}

} // namespace

std::uint32_t SymbolCollector::fileIndex(std::string_view file)
{
    if (m_lastFile < m_files.size() && m_files[m_lastFile] == file)
        return m_lastFile;
    const auto found = std::find(m_files.begin(), m_files.end(), file);
    m_lastFile = static_cast<std::uint32_t>(found - m_files.begin());
    if (found == m_files.end())
        m_files.push_back(file);
    return m_lastFile;
}

void SymbolCollector::addLabel(std::string_view file, int line, std::string_view text, Span name,
                               bool possible)
{
    if (name.empty())
        return;
    m_names.push_back({possible ? NameKind::PossibleLabelDefinition : NameKind::LabelDefinition,
                       fileIndex(file),
                       line,
                       text,
                       name,
                       {}});
}

void SymbolCollector::addCommand(std::string_view file, int line, std::string_view text,
                                 const ReadLine &read, std::string_view lowerWord,
                                 bool firstDefines)
{
    const CommandSet::Command *command = m_commands.find(lowerWord);
    if (!command)
        return; // the engine stops at the word and reads no operand
    splitOperands(text, read.operands, !command->splitsAtCommas(), m_operands);
    const std::uint32_t f = fileIndex(file);
    for (std::size_t i = 0; i < m_operands.size(); ++i) {
        const Span span = m_operands[i];
        if (span.empty())
            continue;
        if (i == 0 && firstDefines) {
            m_names.push_back({NameKind::VariableDefinition, f, line, text, span, {}});
            continue;
        }
        const std::string_view operand = view(text, span);
        switch (operandRole(lowerWord, static_cast<int>(i))) {
        case OperandRole::Keyword:
            break; // the engine quotes the keyword itself: no variable is read
        case OperandRole::Label:
            if (isPlainName(operand))
                m_names.push_back({NameKind::LabelOperand, f, line, text, span, {}});
            else
                addTerms(f, line, text, span);
            break;
        default:
            addTerms(f, line, text, span);
            break;
        }
        // The engine, since 1.80, jumps through a variable holding a label's name.
        if (i == 1 && lowerWord == "mov" && operand.size() > 2 && isQuotedWhole(operand)
            && isPlainName(view(text, m_operands[0])))
            m_names.push_back({NameKind::LabelString,
                               f,
                               line,
                               text,
                               {span.begin + 1, span.end - 1},
                               view(text, m_operands[0])});
    }
}

// Every stretch between operators, blanks and brackets, outside strings and byte strings, is
// looked up as a variable before anything else.
void SymbolCollector::addTerms(std::uint32_t file, int line, std::string_view text, Span operand)
{
    // A quoted operand runs from its first to its last quote, inner quotes and all.
    if (isQuotedWhole(view(text, operand)))
        return;
    std::size_t i = operand.begin;
    while (i < operand.end) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos || close >= operand.end)
                return;
            i = close + 1;
            continue;
        }
        if (c == '#') {
            const std::size_t close = text.find('#', i + 1);
            i = close == std::string_view::npos || close >= operand.end ? i + 1 : close + 1;
            continue;
        }
        if (isTermBreak(c)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < operand.end && !isTermBreak(text[end]) && text[end] != '"' && text[end] != '#')
            ++end;
        m_names.push_back({NameKind::Term, file, line, text, {i, end}, {}});
        i = end;
    }
}

SymbolIndex SymbolCollector::finish() const
{
    constexpr std::uint32_t noSymbol = ~0u;
    struct Known
    {
        std::uint32_t symbol = noSymbol;
        bool defined = false; // a label of a "name:" line, not only jumped to
        bool jumpedThrough = false; // a variable that a jump names
    };
    std::unordered_map<std::string_view, Known> labels;
    std::unordered_map<std::string_view, Known> variables;
    for (const Name &name : m_names) {
        const std::string_view text = view(name.text, name.span);
        if (name.kind == NameKind::LabelDefinition
            || name.kind == NameKind::PossibleLabelDefinition)
            labels[text].defined = true;
        else if (name.kind == NameKind::VariableDefinition && !isReservedVariable(text))
            variables.try_emplace(text);
    }
    const auto variable = [&](std::string_view text) -> Known * {
        const auto found = variables.find(text);
        return found == variables.end() || readsRegister(text) ? nullptr : &found->second;
    };
    for (const Name &name : m_names) {
        const std::string_view text = view(name.text, name.span);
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
    accepted.reserve(m_names.size());
    std::vector<Symbol> symbols;
    std::vector<std::uint32_t> definitions;
    std::vector<std::uint32_t> totals;
    for (std::size_t k = 0; k < m_names.size(); ++k) {
        const Name &name = m_names[k];
        const std::string_view text = view(name.text, name.span);
        Known *known = nullptr;
        SymbolKind kind = SymbolKind::Label;
        OccurrenceRole role = OccurrenceRole::Reference;
        switch (name.kind) {
        case NameKind::LabelDefinition:
        case NameKind::PossibleLabelDefinition:
            known = &labels.find(text)->second;
            role = name.kind == NameKind::LabelDefinition ? OccurrenceRole::Definition
                                                          : OccurrenceRole::PossibleDefinition;
            break;
        case NameKind::VariableDefinition:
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
                known = &labels.try_emplace(text).first->second; // jumped to, defined nowhere
            }
            break;
        case NameKind::LabelString: {
            const Known *holder = variable(name.holder);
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
        if (role == OccurrenceRole::Definition || role == OccurrenceRole::PossibleDefinition)
            ++definitions[symbol];
        ++totals[symbol];
        accepted.push_back({static_cast<std::uint32_t>(k), symbol, role});
    }

    for (std::size_t s = 0; s < symbols.size(); ++s)
        symbols[s].occurrences.resize(totals[s]);
    std::vector<std::uint32_t> nextDefinition(symbols.size(), 0);
    std::vector<std::uint32_t> &nextReference = definitions; // references follow definitions
    std::string_view counted;
    ColumnCounter counter(counted);
    for (const Accepted &a : accepted) {
        const Name &name = m_names[a.name];
        if (name.text.data() != counted.data() || name.text.size() != counted.size()) {
            counted = name.text;
            counter = ColumnCounter(counted);
        }
        const auto start = static_cast<int>(counter.columnOf(name.span.begin));
        const auto end = static_cast<int>(counter.columnOf(name.span.end));
        const bool definition =
            a.role == OccurrenceRole::Definition || a.role == OccurrenceRole::PossibleDefinition;
        std::uint32_t &slot = definition ? nextDefinition[a.symbol] : nextReference[a.symbol];
        symbols[a.symbol].occurrences[slot++] = {
            {std::string(m_files[name.file]), name.line, start, end}, a.role};
    }
    return SymbolIndex(std::move(symbols));
}

} // namespace quorvane::language
