/*
 * Carries out the editor's navigation keys, renames and fixes by asking the language code about
 * the last analysis and turning the answers into cursor moves, edits and highlighted ranges.
 * Commands that need the analysis bring it up to date first, then give the caret as a block number
 * and a code point column; ranges that come back are converted to UTF-16 positions. Jumps push the
 * old caret onto a bounded list that goBack pops. The highlighted uses follow signals from the
 * editor and are cleared while a check is pending.
 */
#include "script_navigator.h"

#include "language/columns.h"
#include "language/line_index.h"
#include "language/navigation.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_text.h"
#include "script_editor.h"
#include "script_editor_text.h"
#include "script_styles.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>
#include <string_view>
#include <utility>

namespace quorvane {
namespace {

// Enough to walk back through a chain of jumps; older places are dropped.
constexpr std::size_t backLimit = 32;

int positionOf(const QString &text, int column)
{
    // Qt counts UTF-16 units, the analysis code points: behind one emoji, column 3 is position 4.
    // A negative column is taken as 0, since the cast to an unsigned type would make it huge.
    return static_cast<int>(
        language::utf16OfCodePoint(toU16View(text), static_cast<std::size_t>(std::max(0, column))));
}

} // namespace

QString markMessage(const language::Diagnostic &finding)
{
    QString text = toQString(finding.message);
    if (finding.fixes.empty())
        return text;
    // Only the first fix is announced, while applyFix can list several.
    const language::Fix &fix = finding.fixes.front();
    // A free function has no tr of its own, so the class's translation context is used.
    text += ScriptNavigator::tr("\n按 Ctrl+. ") + toQString(fix.title);
    if (fix.applicability == language::Applicability::Suggestion)
        text += ScriptNavigator::tr("（仅为建议）");
    return text;
}

ScriptNavigator::ScriptNavigator(ScriptEditor *editor)
    : m_editor(editor)
    , m_viewport(editor->viewport())
{
    // The uses shown depend on the caret, the analysis and the visible lines, so a change in each
    // of them starts a new search.
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &ScriptNavigator::updateUses);
    connect(editor, &ScriptEditor::checked, this, &ScriptNavigator::updateUses);
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ScriptNavigator::updateUses);
    connect(editor->document(), &QTextDocument::contentsChanged, this,
            &ScriptNavigator::contentsChanged);
    // Palette changes reach the editor and resizes of the text area reach its viewport, so both
    // are watched.
    editor->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

bool ScriptNavigator::keyPress(QKeyEvent *event)
{
    // Qt sets the keypad flag for keypad keys, and on macOS for arrow keys as well, where it would
    // make the exact comparison for Alt+Left fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const auto act = [event](auto action) {
        event->accept();
        action();
        return true;
    };
    // Modifiers must match exactly: Alt+Shift+Left breaks out of the switch and returns false,
    // which leaves the key to the caller.
    switch (event->key()) {
    case Qt::Key_F12:
        if (modifiers == Qt::NoModifier)
            return act([this] { goToDefinition(); });
        break;
    case Qt::Key_Left:
        if (modifiers == Qt::AltModifier)
            return act([this] { goBack(); });
        break;
    case Qt::Key_G:
        if (modifiers == Qt::ControlModifier)
            return act([this] { goToLine(); });
        break;
    case Qt::Key_F2:
        if (modifiers == Qt::NoModifier)
            return act([this] { rename(); });
        break;
    case Qt::Key_Period:
        if (modifiers == Qt::ControlModifier)
            return act([this] { applyFix(); });
        break;
    default:
        break;
    }
    return false;
}

bool ScriptNavigator::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::ControlModifier)
        return false;
    event->accept();
    // The caret moves to the click first because goToDefinition starts from the caret. Going back
    // therefore returns to the clicked place, not to where the caret stood before.
    m_editor->setTextCursor(m_editor->cursorForPosition(event->position().toPoint()));
    goToDefinition();
    return true;
}

ScriptNavigator::Place ScriptNavigator::caretPlace() const
{
    const QTextCursor caret = m_editor->textCursor();
    const QString text = caret.block().text();
    // The inverse of positionOf: offset 4 behind one emoji becomes column 3.
    return {caret.blockNumber(),
            static_cast<int>(language::codePointOfUtf16(
                toU16View(text), static_cast<std::size_t>(caret.positionInBlock())))};
}

QTextCursor ScriptNavigator::cursorAt(const language::SourceRange &range) const
{
    const QTextBlock block = m_editor->document()->findBlockByNumber(range.line);
    // For a line the document does not have, the block is invalid and the cursor returned is null.
    QTextCursor cursor(block);
    if (!block.isValid())
        return cursor;
    const QString text = block.text();
    cursor.setPosition(block.position() + positionOf(text, range.startColumn));
    cursor.setPosition(block.position() + positionOf(text, range.endColumn),
                       QTextCursor::KeepAnchor);
    return cursor;
}

void ScriptNavigator::jumpTo(const QTextCursor &target)
{
    // Only the position is kept, so going back does not restore a selection.
    QTextCursor from(m_editor->document());
    from.setPosition(m_editor->textCursor().position());
    // Testing for equality is enough, as places are added only here and one at a time. The oldest
    // is dropped before the new one goes in.
    if (m_back.size() == backLimit)
        m_back.erase(m_back.begin());
    m_back.push_back(from);
    m_editor->setTextCursor(target);
    m_editor->centerCursor();
}

void ScriptNavigator::showNote(const QString &text)
{
    const QPoint at = m_editor->cursorRect().bottomLeft();
    QToolTip::showText(m_editor->viewport()->mapToGlobal(at), toolTipText(text),
                       m_editor->viewport());
}

void ScriptNavigator::ensureChecked()
{
    // Callers read analysis() straight afterwards, so they rely on the check being finished when
    // checkNow returns.
    if (m_editor->isCheckPending())
        m_editor->checkNow();
}

void ScriptNavigator::goToDefinition()
{
    ensureChecked();
    const Place caret = caretPlace();
    const language::DefinitionTarget target =
        language::findDefinition(m_editor->analysis().symbols, caret.line, caret.column);
    if (!target.place) {
        showNote(toQString(target.message));
        return;
    }
    const language::SourceRange &place = *target.place;
    // Already on the definition: without a jump, m_back gets no entry that leads nowhere. Both
    // ends count, so for columns 4 to 9 the caret may stand at 4 or at 9.
    if (place.line == caret.line && caret.column >= place.startColumn
        && caret.column <= place.endColumn)
        return;
    QTextCursor destination = cursorAt(place);
    // Without KeepAnchor this drops the selection made by cursorAt and leaves a bare caret at the
    // start of the name.
    destination.setPosition(destination.selectionStart());
    jumpTo(destination);
}

void ScriptNavigator::goBack()
{
    if (m_back.empty())
        return;
    // Copied before pop_back destroys the entry. The place being left is not stored, so there is
    // no way forward again.
    const QTextCursor target = m_back.back();
    m_back.pop_back();
    m_editor->setTextCursor(target);
    m_editor->centerCursor();
}

void ScriptNavigator::goToLine()
{
    QTextDocument *document = m_editor->document();
    // Lines as the engine and quorvane --check count them: a lone CR does not end one, though
    // the editor shows a new line after it.
    const std::string script = editorScript(m_editor);
    // Both indexes give offsets into the same string, so a line start found in one can be looked
    // up in the other.
    const language::LineIndex engineLines(script, language::LineBreaks::Engine);
    const language::LineIndex editorLines(script, language::LineBreaks::Editor);
    const auto count = static_cast<int>(engineLines.lineCount());
    const auto caretBlock = static_cast<std::size_t>(m_editor->textCursor().blockNumber());
    QInputDialog dialog(m_editor);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(tr("转到行"));
    dialog.setLabelText(tr("行号（1 - %1，按引擎的行计，单独的 CR 不换行）：").arg(count));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, count);
    dialog.setIntValue(engineLines.positionOf(editorLines.lineStart(caretBlock)).line + 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The box keeps its value between 1 and count, so the index is within the engine's lines.
    const std::size_t start =
        engineLines.lineStart(static_cast<std::size_t>(dialog.intValue() - 1));
    const QTextBlock block =
        document->findBlockByNumber(static_cast<int>(editorLines.lineOf(start)));
    if (block.isValid())
        jumpTo(QTextCursor(block));
}

bool ScriptNavigator::refuseRename(const language::RenameTarget &target)
{
    switch (target.status) {
    case language::RenameStatus::NoName:
        showNote(toQString(target.text));
        return true;
    case language::RenameStatus::InIncludes:
        showMessage(m_editor, toQString(target.text), tr("重命名"), MessageStyle::Error);
        return true;
    case language::RenameStatus::Possible:
        // Here target.text is no refusal but the label rename gives its box, so nothing is shown.
        break;
    }
    return false;
}

void ScriptNavigator::rename()
{
    ensureChecked();
    const Place caret = caretPlace();
    const auto target =
        language::findRenameTarget(m_editor->analysis().symbols, caret.line, caret.column);
    if (refuseRename(target))
        return;
    QInputDialog dialog(m_editor);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(tr("重命名"));
    dialog.setLabelText(toQString(target.text));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(toQString(target.symbol->name));
    // Only the typed name is handed on. The symbol found above may belong to an analysis that was
    // replaced while the box was open, so renameTo looks it up again.
    if (dialog.exec() == QDialog::Accepted)
        renameTo(dialog.textValue());
}

void ScriptNavigator::renameTo(const QString &newName)
{
    // After the box, whose event loop may have let a check replace the analysis.
    ensureChecked();
    const Place caret = caretPlace();
    const auto target =
        language::findRenameTarget(m_editor->analysis().symbols, caret.line, caret.column);
    // Asked again, since after a new check the name at the caret may be gone or no longer open to
    // renaming.
    if (refuseRename(target))
        return;
    const language::RenamePlan plan =
        language::planRename(m_editor->analysis().symbols, *target.symbol, toUtf8(newName));
    if (!plan.allowed) {
        showMessage(m_editor, toQString(plan.refusal), tr("重命名"), MessageStyle::Error);
        return;
    }
    // A refusal ends the matter above; a question needs an explicit yes, so closing the box leaves
    // the script unchanged.
    if (!plan.question.empty()
        && showMessage(m_editor, toQString(plan.question), tr("重命名"), MessageStyle::YesNo)
            != MessageAnswer::Yes)
        return;
    applyEdits(plan.edits);
}

void ScriptNavigator::applyFix()
{
    ensureChecked();
    const Place caret = caretPlace();
    // Copied: the menu's event loop may let a check replace the analysis.
    std::vector<std::pair<QString, std::vector<language::TextEdit>>> choices;
    bool certain = false;
    for (const language::Fix *fix :
         language::fixesAt(m_editor->analysis(), caret.line, caret.column)) {
        auto edits = language::scriptEdits(fix->edits);
        // A fix that yields no edits for the script is left out, so it neither appears in the menu
        // nor counts as a choice.
        if (!edits || edits->empty())
            continue;
        // Taken from the first fix kept. With several the menu opens whatever this says, so the
        // others need no test.
        if (choices.empty())
            certain = fix->applicability == language::Applicability::Certain;
        choices.emplace_back(toQString(fix->title), std::move(*edits));
    }
    if (choices.empty()) {
        showNote(tr("光标处没有能自动修正的标记"));
        return;
    }
    // Stays 0 when the menu is skipped, which happens only for a single certain fix.
    std::size_t chosen = 0;
    // A guess, or a choice among several, is the writer's to make.
    if (choices.size() > 1 || !certain) {
        QMenu menu(m_editor);
        menu.setObjectName(QStringLiteral("fixMenu"));
        for (const auto &choice : choices)
            menu.addAction(choice.first);
        const QList<QAction *> entries = menu.actions();
        // The first entry starts out active, so that Enter takes it without an arrow key.
        menu.setActiveAction(entries.front());
        const QPoint at = m_editor->viewport()->mapToGlobal(m_editor->cursorRect().bottomLeft());
        const QAction *picked = menu.exec(at, entries.front());
        // Entries stand in the order of choices, so one index serves both. A dismissed menu
        // returns null, which is not in the list: the index is -1 and nothing is changed.
        const auto index = entries.indexOf(picked);
        if (index < 0)
            return;
        chosen = static_cast<std::size_t>(index);
    }
    applyEdits(choices[chosen].second);
    m_editor->checkNow();
}

void ScriptNavigator::applyEdits(const std::vector<language::TextEdit> &edits)
{
    // One edit block for all of them would report one change from the first edit to the last,
    // and the whole stretch between would be coloured again. Joined blocks are one undo step,
    // and each reports its own line.
    QTextDocument *document = m_editor->document();
    QTextCursor cursor(document);
    bool first = true;
    for (const language::TextEdit &edit : edits) {
        // Each range is resolved against the document as the edits before it left it. Ranges that
        // all describe the text before the first edit must therefore come last to first: replacing
        // columns 2 to 4 with five characters shifts whatever follows on that line by three.
        const QTextBlock block = document->findBlockByNumber(edit.range.line);
        if (!block.isValid())
            continue;
        const QString text = block.text();
        // The flag changes only once an edit has a valid block. Joining before this call had
        // opened a block of its own would merge the change into the user's previous undo step.
        if (first)
            cursor.beginEditBlock();
        else
            cursor.joinPreviousEditBlock();
        first = false;
        // Placed inside the edit block, where a cursor does not lay its line out.
        cursor.setPosition(block.position() + positionOf(text, edit.range.startColumn));
        cursor.setPosition(block.position() + positionOf(text, edit.range.endColumn),
                           QTextCursor::KeepAnchor);
        // Replaces the selected range; where start and end are equal it only inserts, and empty
        // text only deletes.
        cursor.insertText(toQString(edit.newText));
        cursor.endEditBlock();
    }
}

void ScriptNavigator::contentsChanged()
{
    // Qt also sends this signal for changes of formatting, so the background goes only when a
    // check is pending.
    if (m_usesShown && m_editor->isCheckPending())
        clearUses();
}

void ScriptNavigator::clearUses()
{
    if (!m_usesShown)
        return;
    m_usesShown = false;
    // This replaces the editor's whole list, so selections set by other code would be lost as
    // well.
    m_editor->setExtraSelections({});
}

void ScriptNavigator::updateUses()
{
    if (m_editor->isCheckPending()) {
        clearUses();
        return;
    }
    // Only the lines on the screen: a name used thousands of times costs no more than one
    // used on every visible line.
    const QWidget *viewport = m_editor->viewport();
    // The visible blocks are those at the top and bottom left corners of the viewport. The max
    // below keeps the point at 0 when the viewport has no height.
    const int first = m_editor->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int last =
        m_editor->cursorForPosition(QPoint(0, std::max(0, viewport->height() - 1))).blockNumber();
    const Place caret = caretPlace();
    const std::vector<language::SourceRange> uses =
        language::otherUses(m_editor->analysis().symbols, caret.line, caret.column, first, last);
    if (uses.empty()) {
        clearUses();
        return;
    }
    const qint64 paletteKey = m_editor->palette().cacheKey();
    // Building ScriptStyles searches for a readable blend, so the colour is kept until the
    // palette's key changes. The validity test covers the first call, when no colour has been
    // stored.
    if (paletteKey != m_paletteKey || !m_useBackground.isValid()) {
        m_paletteKey = paletteKey;
        m_useBackground = ScriptStyles(m_editor->palette()).useBackground();
    }
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(static_cast<qsizetype>(uses.size()));
    for (const language::SourceRange &use : uses) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = cursorAt(use);
        selection.format.setBackground(m_useBackground);
        selections.push_back(selection);
    }
    m_usesShown = true;
    m_editor->setExtraSelections(selections);
}

bool ScriptNavigator::eventFilter(QObject *watched, QEvent *event)
{
    // Compared only: the editor sends events while it is taken down.
    if ((watched == m_viewport && event->type() == QEvent::Resize)
        || (watched == m_editor && event->type() == QEvent::PaletteChange)) {
        // After the editor has laid the text out again.
        QMetaObject::invokeMethod(this, &ScriptNavigator::updateUses, Qt::QueuedConnection);
    }
    // The event is not consumed, so the editor and its viewport still handle it themselves.
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
