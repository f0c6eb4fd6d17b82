#include "script_editor.h"

#include "language/lexer.h"
#include "platform/qt/qt_text.h"
#include "script_catalogue.h"
#include "script_highlighter.h"

#include <QTextBlock>
#include <QTextLayout>

namespace quorvane {

QString ScriptEditor::toolTipAt(const QPoint &viewportPosition)
{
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
        position = line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        break;
    }
    if (position < 0)
        return {};

    QStringList parts;
    for (const Mark &mark : currentMarks(block)) {
        if (position >= mark.start && position < mark.end)
            parts.push_back(mark.message);
    }
    const QString text = block.text();
    std::vector<language::Token> tokens;
    lexBlock(snapshot().commands, block, text, tokens);
    const auto token = language::tokenAt(tokens, static_cast<std::size_t>(position));
    if (token && token->kind == language::TokenKind::KnownCommand) {
        const QString word =
            text.mid(static_cast<qsizetype>(token->start), static_cast<qsizetype>(token->length));
        const QString details = m_catalogue->details(toUtf8(word));
        if (!details.isEmpty())
            parts.push_back(details);
    }
    return parts.join(QLatin1String("\n\n"));
}

} // namespace quorvane
