/*
 * Builds the tooltip for a point of the viewport. The point becomes a block, then a line of its
 * layout, then a character, and the answer is empty if it is off the text; only after that is a
 * pending check run, so hovering over blank space costs none. The text is put together from the
 * findings, the line that defines the name and the command's details, in this order, with a blank
 * line between the parts.
 */
#include "script_editor.h"

#include "language/columns.h"
#include "language/display_text.h"
#include "language/hover.h"
#include "language/line_index.h"
#include "platform/qt/qt_text.h"
#include "script_catalogue.h"
#include "script_highlighter.h"
#include "script_navigator.h"

#include <QTextBlock>
#include <QTextLayout>

namespace quorvane {

QString ScriptEditor::toolTipAt(const QPoint &viewportPosition)
{
    // Gives the nearest block even for a point below the text, hence the test against its box.
    const QTextBlock block = cursorForPosition(viewportPosition).block();
    if (!block.isValid())
        return {};
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (!box.contains(viewportPosition))
        return {};
    const QPointF at = QPointF(viewportPosition) - box.topLeft();
    const QTextLayout *layout = block.layout();
    int position = -1;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (!line.rect().contains(at))
            continue;
        if (at.x() < line.x() || at.x() >= line.x() + line.naturalTextWidth())
            return {};
        // The character under the point, not the nearest gap between two, which could already
        // belong to the next one.
        position = line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        break;
    }
    if (position < 0)
        return {};

    // What is said comes from the analysis, which has to be of the text as it is.
    if (isCheckPending())
        checkNow();
    const QString text = block.text();
    // Has to outlive the hoverAt() call, which gets a view into it.
    const QByteArray bytes = text.toUtf8();
    const auto column = static_cast<int>(
        language::codePointOfUtf16(toU16View(text), static_cast<std::size_t>(position)));
    const language::HoverInfo hover = language::hoverAt(
        m_analysis, snapshot().commands,
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        lexStateBefore(block), block.blockNumber(), column);

    QStringList parts;
    for (const language::Diagnostic *finding : hover.findings)
        parts.push_back(markMessage(*finding));
    if (hover.definition) {
        // The line that defines the name: a line of the script, or of the #inc file read.
        const language::SourceRange &where = hover.definition->range;
        std::string line;
        if (where.file.empty()) {
            // The analysis counts lines as the editor does, from 0, so the line is the block
            // number.
            line = toUtf8(document()->findBlockByNumber(where.line).text());
        } else if (const auto found = m_includeTexts.find(where.file);
                   found != m_includeTexts.end()) {
            // An #inc file has no blocks to ask; its text is split by the engine's rule for line
            // breaks instead.
            const language::LineIndex lines(found->second, language::LineBreaks::Engine);
            line = lines.line(static_cast<std::size_t>(where.line));
        }
        const std::string place = language::includePlace(where);
        parts.push_back(toQString((place.empty() ? std::string() : place + "\n")
                                  + language::escapeForDisplay(line)));
    }
    if (hover.command) {
        const QString details = m_catalogue->details(hover.catalogueIndex);
        if (!details.isEmpty())
            parts.push_back(details);
    }
    return parts.join(QLatin1String("\n\n"));
}

} // namespace quorvane
