/*
 * Hangs a check's findings on the text blocks as user data and has the highlighter draw them
 * again. The findings, sorted by line, and the blocks are walked side by side once, and blocks
 * whose text and marks stay the same are not repainted. m_restyling is set all the while, so that
 * contentsEdited() doesn't take the re-colouring for typing and start another check.
 */
#include "script_editor.h"

#include "language/columns.h"
#include "platform/qt/qt_text.h"
#include "script_highlighter.h"
#include "script_navigator.h"

#include <QTextBlock>

#include <algorithm>

namespace quorvane {

void ScriptEditor::applyMarks(const language::ScriptAnalysis &analysis)
{
    std::vector<const language::Diagnostic *> findings;
    findings.reserve(analysis.diagnostics.size());
    for (const auto &finding : analysis.diagnostics)
        findings.push_back(&finding);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const auto *a, const auto *b) { return a->range.line < b->range.line; });

    m_restyling = true;
    auto next = findings.begin();
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
        // Drops only findings on negative lines, as each block uses up its own; those past the
        // last block are never reached.
        while (next != findings.end() && (*next)->range.line < line)
            ++next;
        auto *stored = static_cast<BlockMarks *>(block.userData());
        if (next == findings.end() || (*next)->range.line != line) {
            if (!stored)
                continue;
            // Shown only while the text fits; hidden ones need no repaint.
            const bool shown = !stored->marks.empty() && stored->text == block.text();
            // Deletes the old BlockMarks, so stored must not be read after this.
            block.setUserData(nullptr);
            if (shown)
                m_highlighter->rehighlightBlock(block);
            continue;
        }
        const QString text = block.text();
        const std::u16string_view units = toU16View(text);
        // Findings count code points; the block counts UTF-16 units.
        const auto position = [&](int column) {
            // After one character that takes a surrogate pair, column 1 is unit 2.
            return static_cast<int>(
                language::utf16OfCodePoint(units, static_cast<std::size_t>(std::max(0, column))));
        };
        const int length = static_cast<int>(text.size());
        std::vector<Mark> marks;
        for (; next != findings.end() && (*next)->range.line == line; ++next) {
            const language::Diagnostic &finding = **next;
            Mark mark;
            mark.start = position(finding.range.startColumn);
            mark.end = position(finding.range.endColumn);
            // A finding with no width still needs a character to underline.
            if (mark.end <= mark.start) {
                // At 5 to 5 in a line of five characters the mark becomes 4 to 5; in an empty line
                // it stays 0 to 0. A surrogate pair is underlined whole, so 2 to 2 in front of one
                // gives 2 to 4.
                if (mark.start >= length)
                    mark.start = std::max(0, length - 1);
                mark.end = std::min(length, mark.start + 1);
                if (mark.start + 1 < length && text[mark.start].isHighSurrogate())
                    ++mark.end;
            }
            mark.severity = finding.severity;
            mark.message = markMessage(finding);
            marks.push_back(std::move(mark));
        }
        if (stored && stored->text == text && stored->marks == marks)
            continue;
        block.setUserData(new BlockMarks(text, std::move(marks)));
        m_highlighter->rehighlightBlock(block);
    }
    m_restyling = false;
}

} // namespace quorvane
