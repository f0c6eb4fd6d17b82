/*
 * Works out which command lines lie between EXEC and ENDE and how IF, ELSE and ENDIF belong
 * together. The constructor marks the assembler lines first, because both later steps read those
 * marks. It then runs scan() with and without letter case to find unclosed lines and IF pairs, and
 * last walks the commands alone with a stack of open IFs. The two views can disagree, since scan()
 * also counts labels and comment text, which the last walk skips.
 */
#include "blocks.h"

#include "ascii_text.h"
#include "language_rules.h"

#include <algorithm>

namespace quorvane::language {
namespace {

std::string_view view(std::string_view line, Span span)
{
    return line.substr(span.begin, span.size());
}

struct ScanResult
{
    std::vector<bool> unmatched;
    std::vector<IfPair> pairs;
};

// The engine's forward scan in one reading of letter case: for each IF command and ELSE line
// whether it finds no end, and the IF commands it pairs with an ENDIF.
ScanResult scan(std::span<const ScriptLine> lines, const std::vector<bool> &assembler,
                bool foldCase)
{
    ScanResult result;
    result.unmatched.assign(lines.size(), false);
    struct Opener
    {
        std::size_t line;
        bool isCommand;
        // Set by an ELSE, which is an end for its IF; the ELSE then needs an ENDIF of its own.
        // With IF, ELSE and no ENDIF, only the ELSE line is unmatched.
        bool found;
    };
    struct PendingElse
    {
        std::size_t line;
        std::size_t depth;
    };
    std::vector<Opener> openers;
    std::vector<PendingElse> elses;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ScriptLine &line = lines[i];
        const ReadLine &read = line.read;
        if (read.kind == LineKind::Blank || read.kind == LineKind::Directive)
            continue;
        std::string_view scanned;
        if (read.kind == LineKind::Command || read.kind == LineKind::Label)
            scanned = view(line.text, read.code);
        else
            scanned = view(line.text, {read.commentBegin, line.text.size()});
        while (!scanned.empty() && isBlank(scanned.back()))
            scanned.remove_suffix(1);
        // Six characters hold "endif" and one more, enough to tell "endifx" apart without folding
        // a long line. The string must live as long as the view taken of it below.
        const std::string folded = foldCase ? toLowerAscii(scanned.substr(0, 6)) : "";
        const std::string_view text = foldCase ? std::string_view(folded) : scanned;
        const bool whole = scanned.size() <= 6;
        // Assembler, label and comment lines still open and close levels, but are never reported
        // or paired themselves.
        const bool isCommandLine = read.kind == LineKind::Command && !assembler[i];
        const std::string word =
            isCommandLine ? toLowerAscii(view(line.text, read.word)) : std::string();
        if (startsWithIf(text, false)) {
            openers.push_back({i, isCommandLine && isIfCommand(word), false});
        } else if (whole && text == "endif") {
            // Runs before the IF is popped, while the depth is still the one its ELSE lines were
            // stored with; an outer ELSE has a smaller depth and stays pending.
            while (!elses.empty() && elses.back().depth == openers.size())
                elses.pop_back();
            if (!openers.empty()) {
                if (openers.back().isCommand)
                    result.pairs.push_back({openers.back().line, i});
                openers.pop_back();
            }
        } else if (whole && text == "else") {
            if (!openers.empty())
                openers.back().found = true;
            if (isCommandLine && word == "else")
                elses.push_back({i, openers.size()});
        }
        // Openers popped by an ENDIF were matched; those left at the end were not.
    }
    for (const auto &opener : openers) {
        if (opener.isCommand && !opener.found)
            result.unmatched[opener.line] = true;
    }
    for (const auto &pending : elses)
        result.unmatched[pending.line] = true;
    return result;
}

} // namespace

BlockModel::BlockModel(std::span<const ScriptLine> lines)
    : m_assembler(lines.size(), false)
    , m_unclosed(lines.size(), false)
    , m_stray(lines.size(), false)
    , m_openingIf(lines.size())
{
    std::vector<std::string> words(lines.size());
    bool inBlock = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ScriptLine &line = lines[i];
        if (line.read.kind != LineKind::Command)
            continue;
        words[i] = toLowerAscii(view(line.text, line.read.word));
        m_assembler[i] = isAssemblerLine(inBlock, words[i]);
        // A second EXEC in an open block starts no new span, and an ENDE outside one ends nothing.
        // EXEC at index 2 and ENDE at 5 give {2, 5}, with commands at 3 and 4 marked.
        const bool after = isInAssemblerAfter(inBlock, words[i]);
        if (!inBlock && after)
            m_assemblerSpans.push_back({i, lines.size()});
        else if (inBlock && !after)
            m_assemblerSpans.back().end = i;
        inBlock = after;
    }

    const ScanResult strict = scan(lines, m_assembler, false);
    ScanResult folded = scan(lines, m_assembler, true);
    for (std::size_t i = 0; i < lines.size(); ++i)
        m_unclosed[i] = strict.unmatched[i] && folded.unmatched[i];
    m_ifPairs = std::move(folded.pairs);
    // Pairs arrive in the order of their ENDIFs, inner before outer: IFs at 0 and 1 closed at 2
    // and 3 give {1, 2}, {0, 3}.
    std::sort(m_ifPairs.begin(), m_ifPairs.end(),
              [](const IfPair &a, const IfPair &b) { return a.opener < b.opener; });

    // The nesting of the commands alone: which IF an ELSE or ENDIF belongs to, and which
    // stand after no open IF.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].read.kind != LineKind::Command || m_assembler[i])
            continue;
        const std::string &word = words[i];
        if (isIfCommand(word)) {
            open.push_back(i);
        } else if (word == "endif" || word == "else") {
            if (open.empty()) {
                m_stray[i] = true;
            } else {
                // An ELSE leaves its IF open, so the ENDIF after it finds the same one.
                m_openingIf[i] = open.back();
                if (word == "endif")
                    open.pop_back();
            }
        }
    }
}

// Empty for a stray ELSE or ENDIF, for other lines and for an index past the end.
std::optional<std::size_t> BlockModel::openingIf(std::size_t closer) const
{
    return closer < m_openingIf.size() ? m_openingIf[closer] : std::nullopt;
}

} // namespace quorvane::language
