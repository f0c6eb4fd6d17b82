/*
 * Moves the places of an analysis from the engine's line count to the editor's. LineMapping
 * indexes the same text twice, once by each way of breaking lines, and goes from an engine
 * position to a byte offset and from there to an editor position. onEditorLines() applies this to
 * findings and symbols, and hands the analysis back untouched when both counts agree.
 */
#include "editor_lines.h"

#include "line_index.h"

#include <algorithm>

namespace quorvane::language {
namespace {

class LineMapping
{
public:
    explicit LineMapping(std::string_view text)
        : m_engine(text, LineBreaks::Engine)
        , m_editor(text, LineBreaks::Editor)
    { }

    // The editor only adds breaks, at a lone CR, so equal counts mean equal lines.
    bool changes() const { return m_engine.lineCount() != m_editor.lineCount(); }

    template<typename Range> void move(Range &range) const
    {
        // Negative values become 0 first; converted to unsigned they would be huge.
        const auto line = static_cast<std::size_t>(std::max(range.line, 0));
        const std::size_t start =
            m_engine.offsetOf(line, static_cast<std::size_t>(std::max(range.startColumn, 0)));
        const std::size_t end =
            m_engine.offsetOf(line, static_cast<std::size_t>(std::max(range.endColumn, 0)));
        const LinePosition from = m_editor.positionOf(start);
        LinePosition to = m_editor.positionOf(end);
        // With ab, a lone CR and cd on one engine line, columns 1 to 4 end on the second editor
        // line, so the range becomes columns 1 to 2 of the first.
        if (to.line != from.line) {
            const std::string_view editorLine = m_editor.line(static_cast<std::size_t>(from.line));
            to.column = static_cast<int>(
                columnOfByte(editorLine, editorLine.size(), ColumnUnit::CodePoint));
        }
        // Taken before the columns are overwritten, for the last step below.
        const int width = std::max(range.endColumn - range.startColumn, 0);
        range.line = from.line;
        range.startColumn = from.column;
        range.endColumn = std::max(to.column, from.column);
        // A range past the end of its line, both ends there, keeps its width.
        if (range.endColumn == range.startColumn && to.line == from.line)
            range.endColumn += width;
    }

private:
    LineIndex m_engine;
    LineIndex m_editor;
};

} // namespace

// The text must be the one that was analysed, since the offsets are worked out from it.
ScriptAnalysis onEditorLines(ScriptAnalysis analysis, std::string_view text)
{
    const LineMapping mapping(text);
    if (!mapping.changes())
        return analysis;
    for (Diagnostic &finding : analysis.diagnostics) {
        mapping.move(finding.range);
        for (RelatedPlace &place : finding.related) {
            if (place.range.file.empty())
                mapping.move(place.range);
        }
        for (Fix &fix : finding.fixes) {
            for (TextEdit &edit : fix.edits) {
                if (edit.range.file.empty())
                    mapping.move(edit.range);
            }
        }
    }
    std::vector<Symbol> symbols = analysis.symbols.symbols();
    for (Symbol &symbol : symbols) {
        for (Occurrence &occurrence : symbol.occurrences) {
            if (occurrence.range.file.empty())
                mapping.move(occurrence.range);
        }
    }
    // The index is built anew from the moved symbols, so that it holds the editor's positions.
    analysis.symbols = SymbolIndex(std::move(symbols));
    return analysis;
}

} // namespace quorvane::language
