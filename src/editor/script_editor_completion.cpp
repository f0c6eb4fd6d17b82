/*
 * Completes the word at the caret: works out from the line what may stand there, lists the
 * candidates in a popup, narrows them as the word grows and replaces the word with the chosen one.
 * Command words and other names come from two models that take turns in one completer.
 * m_completionStart, the document position where the word begins, links the steps: opening sets
 * it, updating and inserting read it, and inserting ends by making it -1. The editor counts UTF-16
 * units and the language code UTF-8 bytes, so columns are converted on the way across.
 */
#include "script_editor.h"

#include "completion_model.h"
#include "language/columns.h"
#include "language/language_rules.h"
#include "platform/qt/qt_text.h"
#include "script_catalogue.h"
#include "script_highlighter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeView>

#include <algorithm>

namespace quorvane {
namespace {

using language::ColumnUnit;

// Positions of a line's QString for a span of its UTF-8 bytes.
struct Positions
{
    int start = 0;
    int end = 0;
};

// In "é ab" the span of "ab" is bytes 3 to 5, as é takes two, and comes back as positions 2 to 4.
Positions positionsOf(const std::string &line, language::Span span)
{
    return {static_cast<int>(language::columnOfByte(line, span.begin, ColumnUnit::Utf16)),
            static_cast<int>(language::columnOfByte(line, span.end, ColumnUnit::Utf16))};
}

// The way back, from a caret position to a byte. A negative position counts as 0, since the cast
// to std::size_t would make it huge.
std::size_t byteOf(const std::string &line, int position)
{
    return language::byteOfColumn(line, static_cast<std::size_t>(std::max(0, position)),
                                  ColumnUnit::Utf16);
}

// The name around a position of a line, by the language's rule for names.
Positions nameAround(const QString &text, int position)
{
    const std::string line = toUtf8(text);
    return positionsOf(line, language::nameAround(line, byteOf(line, position)));
}

} // namespace

QCompleter *ScriptEditor::completer()
{
    if (m_completer)
        return m_completer;
    m_popup = new QTreeView;
    m_popup->setObjectName(QStringLiteral("completionPopup"));
    m_popup->setRootIsDecorated(false);
    m_popup->setHeaderHidden(true);
    m_popup->setUniformRowHeights(true);
    m_popup->setItemsExpandable(false);
    m_popup->setAllColumnsShowFocus(true);
    m_popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_popup->header()->setStretchLastSection(true);

    m_completer = new QCompleter(this);
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The completer relies on this to search by bisection, so a model has to come sorted by name
    // without regard to case, or matches are missed.
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setCompletionColumn(0);
    m_completer->setCompletionRole(Qt::EditRole);
    m_completer->setMaxVisibleItems(12);
    m_completer->setWrapAround(false);
    // The completer takes ownership of the popup here and installs its own filter on it. Qt runs
    // the filter installed last first, so the editor's has to follow.
    m_completer->setPopup(m_popup);
    // Seen before the completer's own filter: Tab would also move the focus on.
    m_popup->installEventFilter(this);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            &ScriptEditor::insertCompletion);
    return m_completer;
}

bool ScriptEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && m_popup && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tab takes the current row, Backtab only closes the popup; both are swallowed, so neither
        // reaches the text.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const QModelIndex current = m_popup->currentIndex();
            m_popup->hide();
            if (key == Qt::Key_Tab && current.isValid())
                insertCompletion(current);
            return true;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

ScriptEditor::Word ScriptEditor::wordAtCaret() const
{
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const Positions name = nameAround(block.text(), caret.positionInBlock());
    return {block.position() + name.start, block.position() + name.end};
}

CompletionModel *ScriptEditor::commandModel()
{
    const CatalogueSnapshot &commands = snapshot();
    // The list depends on the catalogue alone, so it is built again only when the snapshot is
    // another one. Holding m_commandsFrom keeps the old snapshot alive, so a new one can't get the
    // same address and pass for it.
    if (!m_commands || m_commandsFrom != m_snapshot) {
        language::CompletionContext context;
        context.kind = language::CompletionKind::Command;
        const auto candidates =
            language::completionCandidates(context, {}, commands.commands, {}, false);
        std::vector<CompletionModel::Entry> entries;
        entries.reserve(candidates.size());
        for (const auto &candidate : candidates)
            entries.push_back({toQString(candidate.name), toQString(candidate.detail), {}});
        // The same object is refilled, since openCompletion() tells the lists apart by the model's
        // address. Its parent is the editor, because a completer deletes a replaced model that is
        // its own child.
        if (!m_commands)
            m_commands = new CompletionModel(this);
        m_commands->setEntries(std::move(entries));
        m_commandsFrom = m_snapshot;
    }
    return m_commands;
}

void ScriptEditor::fillWordModel(const language::CompletionContext &context, std::string_view line)
{
    const auto candidates =
        language::completionCandidates(context, line, snapshot().commands, m_analysis, false);
    std::vector<CompletionModel::Entry> entries;
    entries.reserve(candidates.size());
    for (const auto &candidate : candidates)
        entries.push_back({toQString(candidate.name), {}, toQString(candidate.text)});
    m_words->setEntries(std::move(entries));
}

void ScriptEditor::openCompletion()
{
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const std::string line = toUtf8(text);
    const std::size_t caretByte = byteOf(line, caret.positionInBlock());
    const language::LexState state = lexStateBefore(block);
    auto context = language::completionContext(snapshot().commands, line, state, caretByte);
    if (context.kind == language::CompletionKind::None)
        return;

    CompletionModel *model = nullptr;
    if (context.kind == language::CompletionKind::Command) {
        model = commandModel();
    } else {
        // Names come from m_analysis, which must match the text as it is; the command list needs
        // no check and opens without waiting for one.
        if (isCheckPending()) {
            checkNow();
            // The check reads the catalogue again, which may have changed the command.
            context = language::completionContext(snapshot().commands, line, state, caretByte);
        }
        fillWordModel(context, line);
        model = m_words;
    }

    completer();
    if (m_completer->model() != model) {
        m_completer->setModel(model);
        m_popup->header()->setSectionHidden(1, model != m_commands);
    }
    // Only the part before the caret filters. With the block at 100, the word at 4 to 8 and the
    // caret at 6, m_completionStart is 104 and the prefix is the two characters from 4.
    const Positions word = positionsOf(line, {context.wordBegin, context.wordEnd});
    m_completionStart = block.position() + word.start;
    m_completer->setCompletionPrefix(text.mid(word.start, caret.positionInBlock() - word.start));
    if (m_completer->completionCount() == 0) {
        m_popup->hide();
        return;
    }
    // Wide enough for the candidates near the top; measuring a whole catalogue would cost
    // more than the popup may take.
    QAbstractItemModel *shown = m_completer->completionModel();
    const QFontMetrics metrics(m_popup->font());
    const bool details = model == m_commands;
    int nameWidth = 0;
    int detailWidth = 0;
    for (int row = 0; row < std::min(shown->rowCount(), 32); ++row) {
        nameWidth =
            std::max(nameWidth, metrics.horizontalAdvance(shown->index(row, 0).data().toString()));
        if (details)
            detailWidth = std::max(
                detailWidth, metrics.horizontalAdvance(shown->index(row, 1).data().toString()));
    }
    const int padding = metrics.averageCharWidth() * 3;
    m_popup->setColumnWidth(0, nameWidth + padding);
    const int frame = m_popup->frameWidth() * 2;
    const int width = nameWidth + padding + (details ? detailWidth + padding : 0)
        + m_popup->verticalScrollBar()->sizeHint().width() + frame;
    QRect at = cursorRect();
    // At least 16 average characters wide, but half the screen is the limit that wins: with 8
    // pixels a character and 1920 across, 100 becomes 128 and 1500 becomes 960.
    at.setWidth(std::min(std::max(width, metrics.averageCharWidth() * 16),
                         screen()->availableGeometry().width() / 2));
    m_completer->complete(at);
    m_popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

// Needs the completer and its popup, so it may run only after openCompletion() has made them.
void ScriptEditor::updateCompletion()
{
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    // Negative when the caret has gone to a later line or m_completionStart is -1; beyond the
    // caret when that went left of the word or to an earlier line. Either hides the popup.
    const int start = m_completionStart - block.position();
    const int end = caret.positionInBlock();
    const QString text = block.text();
    // Still within the word the popup was opened for, and still its start.
    if (start < 0 || start > end || nameAround(text, end).start != start) {
        m_popup->hide();
        return;
    }
    m_completer->setCompletionPrefix(text.mid(start, end - start));
    if (m_completer->completionCount() == 0) {
        m_popup->hide();
        return;
    }
    m_popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

void ScriptEditor::insertCompletion(const QModelIndex &index)
{
    QString name = index.sibling(index.row(), 0).data(Qt::UserRole).toString();
    if (m_completer->model() == m_commands) {
        // The list is made once for every prefix; the case is the writer's at the moment.
        const QTextCursor caret = textCursor();
        // Held to the caret's line: with -1 or a start on an earlier line, the prefix runs from
        // the line's beginning.
        const int start = std::max(m_completionStart, caret.block().position());
        const QString prefix =
            caret.block().text().mid(start - caret.block().position(), caret.position() - start);
        name = toQString(language::commandInWritersCase(
            toUtf8(name), toUtf8(prefix), language::usualCommandCase(scriptForCheck())));
    }
    // The whole name is replaced, not just the prefix: with the caret after two of its four
    // characters, all four go. Inserting over a selection removes and inserts in one undo step.
    const Word word = wordAtCaret();
    QTextCursor cursor = textCursor();
    cursor.setPosition(word.start);
    cursor.setPosition(word.end, QTextCursor::KeepAnchor);
    cursor.insertText(name);
    setTextCursor(cursor);
    m_completionStart = -1;
}

} // namespace quorvane
