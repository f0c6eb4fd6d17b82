#include "script_editor.h"

#include "completion_model.h"
#include "script_catalogue.h"
#include "script_highlighter.h"
#include "script_navigator.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QToolTip>
#include <QTreeView>

namespace quorvane {
namespace {

// Typing pauses: long enough to pass between two keystrokes, short enough that the marks
// follow within a moment.
constexpr int checkPauseMs = 200;

} // namespace

ScriptEditor::ScriptEditor(std::filesystem::path catalogueFile, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_catalogue(std::make_unique<ScriptCatalogue>(std::move(catalogueFile)))
{
    m_highlighter = new ScriptHighlighter(
        document(), [this]() -> const language::CommandSet & { return snapshot().commands; },
        ScriptStyles(palette()));

    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(checkPauseMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &ScriptEditor::startCheck);
    m_checker.setMaxThreadCount(1);
    connect(document(), &QTextDocument::contentsChange, this, &ScriptEditor::contentsEdited);

    m_words = new CompletionModel(this);
    m_navigator = std::make_unique<ScriptNavigator>(this);
}

ScriptEditor::~ScriptEditor()
{
    // A check still running refers to nothing of the editor, but its answer is posted here.
    m_checker.waitForDone();
}

void ScriptEditor::setScriptFolder(std::filesystem::path folder)
{
    if (folder == m_scriptFolder)
        return;
    m_scriptFolder = std::move(folder);
    // The same text may now include other files: it is checked again.
    ++m_revision;
    m_checkTimer.start();
}

const CatalogueSnapshot &ScriptEditor::snapshot()
{
    if (!m_snapshot)
        m_snapshot = m_catalogue->loaded();
    return *m_snapshot;
}

void ScriptEditor::refreshCatalogue()
{
    auto current = m_catalogue->current();
    if (current == m_snapshot)
        return;
    const bool seen = m_snapshot != nullptr;
    m_snapshot = std::move(current);
    if (!seen)
        return;
    // Command words may have become known or unknown.
    m_restyling = true;
    m_highlighter->rehighlight();
    m_restyling = false;
}

bool ScriptEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_prepared) {
        // Once the window is on the screen: the catalogue is read and the command list built
        // while the writer looks, not when the first line or Ctrl+Space needs them.
        m_prepared = true;
        QTimer::singleShot(0, this, [this] { commandModel(); });
    }
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void ScriptEditor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        m_restyling = true;
        m_highlighter->setStyles(ScriptStyles(palette()));
        m_restyling = false;
    }
}

bool ScriptEditor::event(QEvent *event)
{
    // While the popup is open the completer takes these keys; Tab must not move the focus.
    if (event->type() == QEvent::KeyPress && m_popup && m_popup->isVisible()) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            event->ignore();
            return false;
        default:
            break;
        }
    }
    return QPlainTextEdit::event(event);
}

void ScriptEditor::keyPressEvent(QKeyEvent *event)
{
    if (m_navigator->keyPress(event))
        return;
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        openCompletion();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    if (m_popup && m_popup->isVisible())
        updateCompletion();
}

void ScriptEditor::mousePressEvent(QMouseEvent *event)
{
    if (!m_navigator->mousePress(event))
        QPlainTextEdit::mousePressEvent(event);
}

} // namespace quorvane
