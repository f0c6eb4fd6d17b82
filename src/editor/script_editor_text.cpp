#include "script_editor_text.h"

#include "platform/qt/qt_text.h"
#include "script/script_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace quorvane {
namespace {

// A block whose break before it is not CR LF carries this property: the block's line
// number as read, times four, plus the break. A block made by splitting or pasting copies
// the format of the block it came from, so a number seen before marks a new block, whose
// break is CR LF; undo restores a removed block with its own format. An int, which Qt's
// format table hashes by value.
constexpr int breakBeforeProperty = QTextFormat::UserProperty + 0x51;

int encodeBreak(std::size_t line, LineEnding ending)
{
    return static_cast<int>(line << 2) | (ending == LineEnding::Lf ? 1 : 2);
}

// Set on the document while any of its blocks carries a break of its own.
constexpr char keptBreaksProperty[] = "quorvaneKeptBreaks";

// The break before each block but the first.
std::vector<LineEnding> blockBreaks(const QTextDocument *document)
{
    std::vector<LineEnding> breaks;
    breaks.reserve(static_cast<std::size_t>(document->blockCount()));
    int lastNumber = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        LineEnding before = LineEnding::CrLf;
        const QVariant stored = block.blockFormat().property(breakBeforeProperty);
        if (stored.isValid()) {
            const int value = stored.toInt();
            if ((value >> 2) > lastNumber) {
                lastNumber = value >> 2;
                before = (value & 3) == 1 ? LineEnding::Lf : LineEnding::Cr;
            }
        }
        if (block != document->begin())
            breaks.push_back(before);
    }
    return breaks;
}

void setWholeText(QPlainTextEdit *editor, std::string_view script)
{
    const EditorLines lines = splitLineBreaks(script);
    editor->setPlainText(toQString(lines.text));

    QTextDocument *document = editor->document();
    // Plain text loses a leading U+FEFF, which stands for the file's UTF-8 mark: it goes
    // back, so that the check sees it and Save writes it.
    if (lines.text.starts_with("\xEF\xBB\xBF")
        && document->characterAt(0) != QChar(QChar::ByteOrderMark)) {
        document->setUndoRedoEnabled(false);
        QTextCursor(document).insertText(QString(QChar(QChar::ByteOrderMark)));
        document->setUndoRedoEnabled(true);
        document->setModified(false);
        editor->moveCursor(QTextCursor::Start);
    }
    document->setProperty(keptBreaksProperty, false);
    // A U+2029 in the text would make a block of its own; then no break can be matched.
    if (document->blockCount() != static_cast<int>(lines.breaks.size() + 1)
        || lines.breaks.size() >= (1u << 28))
        return;
    if (std::all_of(lines.breaks.begin(), lines.breaks.end(),
                    [](LineEnding ending) { return ending == LineEnding::CrLf; }))
        return;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlock block = document->begin().next();
    for (std::size_t i = 0; i < lines.breaks.size(); ++i, block = block.next()) {
        if (lines.breaks[i] == LineEnding::CrLf)
            continue;
        QTextBlockFormat format;
        format.setProperty(breakBeforeProperty, encodeBreak(i + 1, lines.breaks[i]));
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    document->setProperty(keptBreaksProperty, true);
}

} // namespace

std::string editorScript(const QPlainTextEdit *editor)
{
    const QTextDocument *document = editor->document();
    // The blocks' own text: toPlainText would turn U+00A0 into a space.
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return joinLineBreaks(toUtf8(text),
                          document->property(keptBreaksProperty).toBool()
                              ? blockBreaks(document)
                              : std::vector<LineEnding>());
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
