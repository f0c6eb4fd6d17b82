// Applying the analyzer's fixes to a script, and the check that each one does what a fix
// promises: its finding goes, and no other comes.
#pragma once

#include "language/analyzer.h"
#include "language/columns.h"
#include "language/line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace quorvane::language {

// The text with the edits made, each at its line and its columns in code points; lines are
// the engine's, as the analyzer reads them.
inline std::string applyEdits(std::string_view text, const std::vector<TextEdit> &edits)
{
    const LineIndex lines(text, LineBreaks::Engine);
    struct Replacement
    {
        std::size_t begin;
        std::size_t end;
        std::string_view newText;
    };
    std::vector<Replacement> replacements;
    for (const TextEdit &edit : edits) {
        EXPECT_TRUE(edit.range.file.empty()) << "an edit outside the script";
        const auto line = static_cast<std::size_t>(edit.range.line);
        EXPECT_LT(line, lines.lineCount());
        if (line >= lines.lineCount())
            return std::string(text);
        replacements.push_back(
            {lines.offsetOf(line, static_cast<std::size_t>(edit.range.startColumn)),
             lines.offsetOf(line, static_cast<std::size_t>(edit.range.endColumn)), edit.newText});
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.begin > b.begin; });
    std::string result(text);
    for (const Replacement &r : replacements)
        result.replace(r.begin, r.end - r.begin, r.newText);
    return result;
}

// A finding as it counts here: columns may move when a fix on the same line changes its
// length.
inline std::tuple<int, std::string_view, Severity> findingKey(const Diagnostic &d)
{
    return {d.range.line, d.code, d.severity};
}

// Applies each fix of each finding on its own and analyses again: the finding is gone and
// every other one is still there, nothing new beside them. Returns how many fixes it tried.
inline int checkEveryFix(const CommandSet &commands, std::string_view text,
                         const IncludeResolver &includes = {})
{
    const auto before = analyseScript(commands, text, includes).diagnostics;
    int tried = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        for (const Fix &fix : before[i].fixes) {
            ++tried;
            SCOPED_TRACE(std::string(before[i].code) + " at line "
                         + std::to_string(before[i].range.line + 1) + ": " + fix.title);
            EXPECT_FALSE(fix.title.empty());
            EXPECT_FALSE(fix.edits.empty());
            const std::string fixed = applyEdits(text, fix.edits);
            EXPECT_NE(fixed, text);
            std::vector<std::tuple<int, std::string_view, Severity>> expected;
            for (std::size_t j = 0; j < before.size(); ++j) {
                if (j != i)
                    expected.push_back(findingKey(before[j]));
            }
            const auto after = analyseScript(commands, fixed, includes).diagnostics;
            std::vector<std::tuple<int, std::string_view, Severity>> got;
            for (const Diagnostic &d : after)
                got.push_back(findingKey(d));
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            std::vector<std::tuple<int, std::string_view, Severity>> added, kept;
            std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                                std::back_inserter(added));
            std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                                std::back_inserter(kept));
            for (const auto &[line, code, severity] : added) {
                for (const Diagnostic &d : after) {
                    if (findingKey(d) == std::tuple(line, code, severity))
                        ADD_FAILURE() << "added at line " << line + 1 << ": " << d.message;
                }
            }
            for (const auto &[line, code, severity] : kept)
                ADD_FAILURE() << "gone too at line " << line + 1 << ": " << code;
        }
    }
    return tried;
}

} // namespace quorvane::language
