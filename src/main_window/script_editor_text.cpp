#include "script_editor_text.h"

#include "platform/qt/qt_text.h"
#include "script/script_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace quorvane {
namespace {

// A block whose break before it is not CR LF carries this property: a number unique to the
// block as it was read, times four, plus the break. A block made by splitting or pasting
// copies the format of the block it came from, so a number seen before marks a new block,
// whose break is CR LF; undo restores a removed block with its own format.
constexpr int breakBeforeProperty = QTextFormat::UserProperty + 0x51;

qint64 nextBlockNumber = 0;

qint64 encodeBreak(LineEnding ending)
{
    return (++nextBlockNumber << 2) | (ending == LineEnding::Lf ? 1 : 2);
}

template<typename Visit> void forEachBlock(const QTextDocument *document, Visit visit)
{
    qint64 lastNumber = 0;
    bool first = true;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        LineEnding before = LineEnding::CrLf;
        const QVariant stored = block.blockFormat().property(breakBeforeProperty);
        if (stored.isValid()) {
            const qint64 value = stored.toLongLong();
            if ((value >> 2) > lastNumber) {
                lastNumber = value >> 2;
                before = (value & 3) == 1 ? LineEnding::Lf : LineEnding::Cr;
            }
        }
        visit(block, first ? LineEnding::None : before);
        first = false;
    }
}

void setWholeText(QPlainTextEdit *editor, std::string_view script)
{
    const auto lines = splitLines(script);
    QString text;
    text.reserve(static_cast<qsizetype>(script.size()));
    for (const auto &line : lines) {
        if (&line != &lines.front())
            text += QLatin1Char('\n');
        text += toQString(line.text);
    }
    editor->setPlainText(text);

    QTextDocument *document = editor->document();
    // A U+2029 in the text would make a block of its own; then no break can be matched.
    if (document->blockCount() != static_cast<int>(lines.size()))
        return;
    bool plain = true;
    for (std::size_t i = 0; i + 1 < lines.size() && plain; ++i)
        plain = lines[i].ending == LineEnding::CrLf;
    if (plain)
        return;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlock block = document->begin().next();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i, block = block.next()) {
        if (lines[i].ending == LineEnding::CrLf)
            continue;
        QTextBlockFormat format;
        format.setProperty(breakBeforeProperty, encodeBreak(lines[i].ending));
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

} // namespace

std::string editorScript(const QPlainTextEdit *editor)
{
    std::vector<ScriptLine> lines;
    lines.reserve(static_cast<std::size_t>(editor->document()->blockCount()));
    forEachBlock(editor->document(), [&](const QTextBlock &block, LineEnding before) {
        if (!lines.empty())
            lines.back().ending = before;
        // The block's own text: toPlainText would turn U+00A0 into a space.
        lines.push_back({toUtf8(block.text()), LineEnding::None});
    });
    return joinLines(lines);
}

void setEditorScript(QPlainTextEdit *editor, std::string_view script)
{
    QTextDocument *document = editor->document();
    const std::string current = document->isEmpty() ? std::string() : editorScript(editor);
    const auto added = current.empty() ? std::nullopt : appendedLines(current, script);
    if (!added) {
        setWholeText(editor, script);
        return;
    }
    QString lines = toQString(*added);
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(lines);
    document->clearUndoRedoStacks();
    document->setModified(false);
    editor->moveCursor(QTextCursor::Start);
}

} // namespace quorvane
