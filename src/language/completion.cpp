/*
 * Works out what to offer for the word at a caret and how to spell it. completionContext sorts the
 * caret's place into command, label or value, and completionCandidates turns that context into a
 * list, so both need the same line. Names are collected in Candidates, which filters them by
 * prefix, orders them and drops duplicates. Command words follow the case of what is typed; where
 * that does not tell, the caller's usual case decides, which usualCommandCase can count from the
 * script.
 */
#include "completion.h"

#include "ascii_text.h"
#include "blocks.h"
#include "language_rules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace quorvane::language {
namespace {

// Bytes are compared as unsigned, so that non-ASCII names sort after ASCII ones even where char is
// signed. The folding must agree with equalIgnoringCase, or sorted() would not bring duplicates
// side by side.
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

    // The prefix is tested against name, not against filterText. An empty text falls back to name,
    // and an empty filterText to text, so the order of these two steps matters.
    void add(std::string_view name, CandidateKind kind, std::string_view detail = {},
             std::string text = {}, std::string filterText = {})
    {
        if (name.empty() || (m_filter && !startsIgnoringCase(name, m_prefix)))
            return;
        if (text.empty())
            text = name;
        if (filterText.empty())
            filterText = text;
        // The name is copied because a caller may pass a view of a local string, as is done for
        // the flags.
        m_list.push_back(
            {std::string(name), std::string(detail), kind, std::move(text), std::move(filterText)});
    }

    // Callable on an rvalue only, since it moves the list out and leaves the object spent.
    std::vector<CompletionCandidate> sorted() &&
    {
        // std::unique drops only neighbours, so the sort must come first. It must also be stable:
        // of "Foo" and "foo", the one added first then stays in front and is kept.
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

// Gives nothing for text without an ASCII letter or in a mixture: "msg" is Lower, "MSG" and a lone
// "M" are Upper, "Msg" is Capitalised, "mSg" has no case.
std::optional<WordCase> caseOf(std::string_view written)
{
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    const bool upper = std::any_of(written.begin(), written.end(), isUpper);
    const bool lower = std::any_of(written.begin(), written.end(), isLower);
    if (!upper)
        return lower ? std::optional(WordCase::Lower) : std::nullopt;
    if (!lower)
        return WordCase::Upper;
    // An upper-case letter has been found by now, so written is not empty and front() is valid.
    if (isUpper(written.front()) && std::none_of(written.begin() + 1, written.end(), isUpper))
        return WordCase::Capitalised;
    return std::nullopt;
}

std::string inCase(std::string_view name, WordCase wordCase)
{
    std::string result(name);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const bool up =
            wordCase == WordCase::Upper || (wordCase == WordCase::Capitalised && i == 0);
        result[i] = up ? toUpperAscii(result[i]) : toLowerAscii(result[i]);
    }
    return result;
}

// Keywords the engine compares in one case only, for the operand that takes them.
std::span<const std::string_view> caseBoundKeywords(std::string_view command, int operand)
{
    // These arrays are static because the returned span refers to them after the call has ended.
    static constexpr std::string_view strict[] = {"STRICT"};
    static constexpr std::string_view modes[] = {"r", "w", "x"};
    // The comparisons are exact, so command must come in lower case, as completionContext stores
    // it.
    if (command == "gpi" && operand == 0)
        return gpiKeywords();
    if (command == "rbp" && operand == 0)
        return strict;
    if (command == "bphws" && operand == 1)
        return modes;
    // An empty span tells the caller that the operand is not bound to keywords and takes the
    // general values.
    return {};
}

} // namespace

WordCase usualCommandCase(std::string_view text)
{
    // One counter for each WordCase, indexed by the enum's value; a further case would need a
    // larger array.
    std::array<std::size_t, 3> counts {};
    LineState state = LineState::Normal;
    forEachLine(text, [&](std::string_view line, std::size_t) {
        const ReadLine read = readLine(line, state);
        // The state must be carried on even past lines that are not commands, or the text inside a
        // block comment would be counted as command words.
        state = read.endState;
        if (read.kind != LineKind::Command)
            return;
        if (const auto wordCase = caseOf(line.substr(read.word.begin, read.word.size())))
            ++counts[static_cast<std::size_t>(*wordCase)];
    });
    // Ties go to the earlier case: lower, then capitalised.
    const auto most = std::max_element(counts.begin(), counts.end());
    // Counts of 2, 5 and 5 give offset 1, Capitalised; a script without commands has three zeros
    // and gives offset 0, Lower.
    return static_cast<WordCase>(most - counts.begin());
}

std::string commandInWritersCase(std::string_view name, std::string_view prefix, WordCase usual)
{
    auto wordCase = caseOf(prefix).value_or(usual);
    // caseOf reads a lone "M" as Upper, though it may just as well begin "Msg". With usual at
    // Lower the "M" still gives "MSG".
    if (wordCase == WordCase::Upper && prefix.size() == 1 && usual == WordCase::Capitalised)
        wordCase = WordCase::Capitalised;
    return inCase(name, wordCase);
}

// The fields are filled step by step, and an early return leaves the rest at their defaults:
// command is empty and operand -1 unless the caret is in an operand of a command line.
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
    // This looks at the text before the word and not at read.kind, so a half-typed word is offered
    // command names whatever the line reads as so far.
    if (line.substr(0, word.begin).find_first_not_of(" \t") == std::string_view::npos) {
        context.kind = CompletionKind::Command;
        return context;
    }
    context.kind = CompletionKind::Value;
    // Past this test the word starts at or after the end of the command word, which the comma
    // count below relies on.
    if (read.kind != LineKind::Command || word.begin < read.word.end)
        return context;
    context.command = toLowerAscii(line.substr(read.word.begin, read.word.size()));
    const auto *command = commands.find(context.command);
    // Commas inside quotes do not count: in mov eax, "a,b", x the word x is at position 2. A
    // command that takes its whole text as one operand stays at 0, and an unknown one is counted
    // as if it split.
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
    // On an assembler line the kind stays Value, whatever role the command's operand would have.
    if (!isAssemblerLine(state.assembler, context.command)
        && operandRole(context.command, position) == OperandRole::Label)
        context.kind = CompletionKind::Label;
    return context;
}

std::vector<CompletionCandidate> completionCandidates(const CompletionContext &context,
                                                      std::string_view line,
                                                      const CommandSet &commands,
                                                      const ScriptAnalysis &analysis, bool filter,
                                                      WordCase usual)
{
    // The offsets are bounded again here, as substr throws for a start past the end and an
    // unsigned length would wrap: wordBegin 5 with caret 3 gives length 0.
    const std::size_t wordBegin = std::min(context.wordBegin, line.size());
    const std::string_view prefix =
        line.substr(wordBegin, std::max(context.caret, wordBegin) - wordBegin);
    Candidates candidates(prefix, filter);
    switch (context.kind) {
    case CompletionKind::None:
        break;
    case CompletionKind::Command:
        for (const CatalogueCommand &entry : commands.catalogue()) {
            const std::string_view name = trimmed(entry.name);
            // The same spelling is inserted and matched: for the entry "MSG" and the prefix "Ms"
            // both are "Msg", while the name shown stays "MSG".
            std::string text = commandInWritersCase(name, prefix, usual);
            candidates.add(name, CandidateKind::Command, trimmed(entry.syntax), text, text);
        }
        break;
    case CompletionKind::Label:
        for (const auto &label : analysis.labels)
            candidates.add(label, CandidateKind::Label);
        break;
    case CompletionKind::Value: {
        const auto keywords = caseBoundKeywords(context.command, context.operand);
        // A bound operand is offered its keywords alone: the break below skips variables,
        // registers and flags.
        if (!keywords.empty()) {
            // A mode is a quoted string: the quotes come with it unless one is typed.
            const bool quoted = wordBegin > 0 && line[wordBegin - 1] == '"';
            const bool modes = context.command == "bphws";
            // Only the filter text follows the writer's case. For the prefix "st" the keyword
            // STRICT is matched as "strict" but inserted as "STRICT"; a mode r is inserted with
            // its quotes, or bare after a typed quote.
            for (const auto keyword : keywords)
                candidates.add(keyword, CandidateKind::Keyword, {},
                               modes && !quoted ? "\"" + std::string(keyword) + '"'
                                                : std::string(keyword),
                               commandInWritersCase(keyword, prefix, WordCase::Lower));
            break;
        }
        // This runs to the word's end and not just to the caret: with the caret after "cou" in
        // "count", the prefix alone would not recognise the variable "count" as the word being
        // typed.
        const std::string_view word = line.substr(
            wordBegin, std::max(std::min(context.wordEnd, line.size()), wordBegin) - wordBegin);
        // Variables are added first, so one that shares its name with a register, a flag or a
        // reserved variable is the entry that survives sorted().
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
    // For kind None nothing has been added, and the list comes back empty.
    return std::move(candidates).sorted();
}

} // namespace quorvane::language
