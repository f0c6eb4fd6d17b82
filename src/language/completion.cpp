#include "completion.h"

#include "ascii_text.h"
#include "blocks.h"
#include "language_rules.h"

#include <algorithm>

namespace quorvane::language {
namespace {

bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(toLowerAscii(x))
            < static_cast<unsigned char>(toLowerAscii(y));
    });
}

// Collects candidates in the order they are offered, so that of two spellings of a name the
// first one given stays.
class Candidates
{
public:
    Candidates(std::string_view prefix, bool filter)
        : m_prefix(prefix)
        , m_filter(filter)
    { }

    void add(std::string_view name, CandidateKind kind, std::string_view detail = {})
    {
        if (name.empty() || (m_filter && !startsIgnoringCase(name, m_prefix)))
            return;
        m_list.push_back({std::string(name), std::string(detail), kind});
    }

    std::vector<CompletionCandidate> sorted() &&
    {
        std::stable_sort(m_list.begin(), m_list.end(), [](const auto &a, const auto &b) {
            return lessIgnoringCase(a.name, b.name);
        });
        const auto last =
            std::unique(m_list.begin(), m_list.end(), [](const auto &a, const auto &b) {
                return equalIgnoringCase(a.name, b.name);
            });
        m_list.erase(last, m_list.end());
        return std::move(m_list);
    }

private:
    std::string_view m_prefix;
    bool m_filter;
    std::vector<CompletionCandidate> m_list;
};

} // namespace

CompletionContext completionContext(const CommandSet &commands, std::string_view line,
                                    LexState state, std::size_t caret)
{
    CompletionContext context;
    context.caret = std::min(caret, line.size());
    const Span word = nameAround(line, context.caret);
    context.wordBegin = word.begin;
    context.wordEnd = word.end;

    const ReadLine read = readLine(line, state.line);
    // A word that starts at the comment's first character is no comment to the writer, who is
    // still typing it: a line of one character reads as a comment.
    if (read.commentBegin != std::string_view::npos && word.begin > read.commentBegin)
        return context;
    if (line.substr(0, word.begin).find_first_not_of(" \t") == std::string_view::npos) {
        context.kind = CompletionKind::Command;
        return context;
    }
    context.kind = CompletionKind::Value;
    if (read.kind != LineKind::Command || word.begin < read.word.end)
        return context;
    context.command = toLowerAscii(line.substr(read.word.begin, read.word.size()));
    const auto *command = commands.find(context.command);
    int position = 0;
    if (!command || command->splitsAtCommas()) {
        bool quoted = false;
        for (std::size_t i = read.word.end; i < word.begin; ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == ',' && !quoted)
                ++position;
        }
    }
    context.operand = position;
    if (!isAssemblerLine(state.assembler, context.command)
        && operandRole(context.command, position) == OperandRole::Label)
        context.kind = CompletionKind::Label;
    return context;
}

std::vector<CompletionCandidate> completionCandidates(const CompletionContext &context,
                                                      std::string_view line,
                                                      const CommandSet &commands,
                                                      const ScriptAnalysis &analysis, bool filter)
{
    const std::size_t wordBegin = std::min(context.wordBegin, line.size());
    const std::string_view prefix =
        line.substr(wordBegin, std::max(context.caret, wordBegin) - wordBegin);
    Candidates candidates(prefix, filter);
    switch (context.kind) {
    case CompletionKind::None:
        break;
    case CompletionKind::Command:
        for (const CatalogueCommand &entry : commands.catalogue())
            candidates.add(trimmed(entry.name), CandidateKind::Command, trimmed(entry.syntax));
        break;
    case CompletionKind::Label:
        for (const auto &label : analysis.labels)
            candidates.add(label, CandidateKind::Label);
        break;
    case CompletionKind::Value: {
        const std::string_view word = line.substr(
            wordBegin, std::max(std::min(context.wordEnd, line.size()), wordBegin) - wordBegin);
        for (const auto &variable : analysis.variables) {
            if (variable != word)
                candidates.add(variable, CandidateKind::Variable);
        }
        for (const auto name : registerNames())
            candidates.add(name, CandidateKind::Register);
        // Flags are written in upper case, as the engine's documentation writes them.
        for (const auto name : flagNames()) {
            std::string upper(name);
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
                return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            });
            candidates.add(upper, CandidateKind::Flag);
        }
        for (const auto name : reservedVariables)
            candidates.add(name, CandidateKind::Reserved);
        break;
    }
    }
    return std::move(candidates).sorted();
}

} // namespace quorvane::language
