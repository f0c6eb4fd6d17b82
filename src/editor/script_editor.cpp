#include "script_editor.h"

#include "completion_model.h"
#include "language/language_rules.h"
#include "language/line_reader.h"
#include "platform/qt/qt_text.h"
#include "script/script_file.h"
#include "script_catalogue.h"
#include "script_highlighter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>

namespace quorvane {
namespace {

// Typing pauses: long enough to pass between two keystrokes, short enough that the marks
// follow within a moment.
constexpr int checkPauseMs = 200;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')
        || c == QLatin1Char('@') || c == QLatin1Char('$') || c == QLatin1Char('!')
        || c.isSurrogate();
}

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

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
}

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
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setCompletionColumn(0);
    m_completer->setCompletionRole(Qt::EditRole);
    m_completer->setMaxVisibleItems(12);
    m_completer->setWrapAround(false);
    m_completer->setPopup(m_popup);
    // Seen before the completer's own filter: Tab would also move the focus on.
    m_popup->installEventFilter(this);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &ScriptEditor::insertCompletion);
    return m_completer;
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

void ScriptEditor::contentsEdited()
{
    if (m_restyling)
        return;
    ++m_revision;
    m_checkTimer.start();
}

bool ScriptEditor::isCheckPending() const
{
    return m_appliedRevision != m_revision;
}

std::string ScriptEditor::scriptForCheck() const
{
    // Block by block, so that lines are the editor's lines (toPlainText would split at
    // U+2028 and turn U+00A0 into a space).
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return toUtf8(text);
}

language::IncludeResolver ScriptEditor::includeResolver() const
{
    if (m_scriptFolder.empty())
        return {};
    return [folder = m_scriptFolder](std::string_view name) {
        return readScriptInclude(folder, name);
    };
}

void ScriptEditor::startCheck()
{
    if (m_checkRunning) {
        // Started again when the running check ends.
        return;
    }
    refreshCatalogue();
    const quint64 revision = m_revision;
    if (document()->isEmpty()) {
        finishCheck(revision, m_snapshot, {});
        return;
    }
    m_checkRunning = true;
    const auto commands = m_snapshot;
    m_checker.start(
        [this, revision, commands, text = scriptForCheck(), includes = includeResolver()] {
            auto analysis = language::analyseScript(commands->commands, text, includes);
            QMetaObject::invokeMethod(
                this,
                [this, revision, commands, analysis = std::move(analysis)]() mutable {
                    m_checkRunning = false;
                    finishCheck(revision, commands, std::move(analysis));
                },
                Qt::QueuedConnection);
        });
}

void ScriptEditor::checkNow()
{
    m_checkTimer.stop();
    refreshCatalogue();
    const quint64 revision = m_revision;
    auto analysis = document()->isEmpty()
        ? language::ScriptAnalysis {}
        : language::analyseScript(snapshot().commands, scriptForCheck(), includeResolver());
    finishCheck(revision, m_snapshot, std::move(analysis));
}

void ScriptEditor::finishCheck(quint64 revision, std::shared_ptr<const CatalogueSnapshot> commands,
                               language::ScriptAnalysis analysis)
{
    if (revision != m_revision || commands != m_snapshot) {
        // Edited meanwhile: the answer is for a text that is gone.
        if (!m_checkTimer.isActive() && !m_checkRunning)
            startCheck();
        return;
    }
    if (revision == m_appliedRevision)
        return;
    m_appliedRevision = revision;
    m_analysis = std::move(analysis);
    applyMarks(m_analysis);
    Q_EMIT checked();
}

void ScriptEditor::applyMarks(const language::ScriptAnalysis &analysis)
{
    std::vector<const language::Diagnostic *> findings;
    findings.reserve(analysis.diagnostics.size());
    for (const auto &finding : analysis.diagnostics)
        findings.push_back(&finding);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const auto *a, const auto *b) { return a->line < b->line; });

    m_restyling = true;
    auto next = findings.begin();
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
        while (next != findings.end() && (*next)->line < line)
            ++next;
        auto *stored = static_cast<BlockMarks *>(block.userData());
        if (next == findings.end() || (*next)->line != line) {
            if (!stored)
                continue;
            // Shown only while the text fits; hidden ones need no repaint.
            const bool shown = !stored->marks.empty() && stored->text == block.text();
            block.setUserData(nullptr);
            if (shown)
                m_highlighter->rehighlightBlock(block);
            continue;
        }
        const QString text = block.text();
        const ColumnMap columns(text);
        const int length = static_cast<int>(text.size());
        std::vector<Mark> marks;
        for (; next != findings.end() && (*next)->line == line; ++next) {
            const language::Diagnostic &finding = **next;
            Mark mark;
            mark.start =
                columns.position(static_cast<std::uint32_t>(std::max(0, finding.startColumn)));
            mark.end = columns.position(static_cast<std::uint32_t>(std::max(0, finding.endColumn)));
            // A finding with no width still needs a character to underline.
            if (mark.end <= mark.start) {
                if (mark.start >= length)
                    mark.start = std::max(0, length - 1);
                mark.end = std::min(length, mark.start + 1);
                if (mark.start + 1 < length && text[mark.start].isHighSurrogate())
                    ++mark.end;
            }
            mark.severity = finding.severity;
            mark.message = toQString(finding.message);
            marks.push_back(std::move(mark));
        }
        if (stored && stored->text == text && stored->marks == marks)
            continue;
        block.setUserData(new BlockMarks(text, std::move(marks)));
        m_highlighter->rehighlightBlock(block);
    }
    m_restyling = false;
}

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
    std::vector<language::Token> tokens;
    m_highlighter->lex(block, tokens);
    const QString text = block.text();
    const ColumnMap columns(text);
    const auto column = static_cast<std::uint32_t>(columns.column(position));
    for (const language::Token &token : tokens) {
        if (token.kind != language::TokenKind::KnownCommand || column < token.start
            || column >= token.start + token.length)
            continue;
        const int start = columns.position(token.start);
        const QString word = text.mid(start, columns.position(token.start + token.length) - start);
        const QString details = m_catalogue->details(toUtf8(word));
        if (!details.isEmpty())
            parts.push_back(details);
    }
    return parts.join(QLatin1String("\n\n"));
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

bool ScriptEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && m_popup && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const QModelIndex current = m_popup->currentIndex();
            m_popup->hide();
            if (key == Qt::Key_Tab && current.isValid())
                insertCompletion(current.sibling(current.row(), 0).data(Qt::EditRole).toString());
            return true;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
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
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        openCompletion();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    if (m_popup && m_popup->isVisible())
        updateCompletion();
}

ScriptEditor::Word ScriptEditor::wordAtCaret() const
{
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const QString text = block.text();
    int start = caret.positionInBlock();
    int end = start;
    while (start > 0 && isWordChar(text[start - 1]))
        --start;
    while (end < text.size() && isWordChar(text[end]))
        ++end;
    return {block.position() + start, block.position() + end};
}

CompletionModel *ScriptEditor::commandModel()
{
    const CatalogueSnapshot &commands = snapshot();
    if (!m_commands || m_commandsFrom != m_snapshot) {
        std::vector<CompletionModel::Entry> entries;
        entries.reserve(commands.entries.size());
        for (const CommandSyntax &entry : commands.entries) {
            QString name = toQString(entry.name).trimmed();
            if (!name.isEmpty())
                entries.push_back({std::move(name), toQString(entry.syntax).trimmed()});
        }
        if (!m_commands)
            m_commands = new CompletionModel(this);
        m_commands->setEntries(std::move(entries));
        m_commandsFrom = m_snapshot;
    }
    return m_commands;
}

void ScriptEditor::fillWordModel(bool labels, const QString &word)
{
    std::vector<CompletionModel::Entry> entries;
    if (labels) {
        for (const auto &label : m_analysis.labels)
            entries.push_back({toQString(label), {}});
    } else {
        // The word being typed may be a variable only because it stands here.
        for (const auto &variable : m_analysis.variables) {
            QString name = toQString(variable);
            if (name != word)
                entries.push_back({std::move(name), {}});
        }
        for (const auto name : language::registerNames())
            entries.push_back({toQString(name), {}});
        for (const auto name : language::flagNames())
            entries.push_back({toQString(name).toUpper(), {}});
        for (const auto name : language::reservedVariables)
            entries.push_back({toQString(name), {}});
    }
    m_words->setEntries(std::move(entries));
}

void ScriptEditor::openCompletion()
{
    const Word word = wordAtCaret();
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const int start = word.start - block.position();

    // Nothing to complete after a comment marker (a word alone on a line is no comment
    // to the writer, who is still typing it).
    std::vector<language::Token> tokens;
    m_highlighter->lex(block, tokens);
    const ColumnMap columns(text);
    const auto column = static_cast<std::uint32_t>(columns.column(start));
    for (const language::Token &token : tokens) {
        if (token.kind == language::TokenKind::Comment && column > token.start
            && column <= token.start + token.length)
            return;
    }

    CompletionModel *model = nullptr;
    if (isBlank(QStringView(text).left(start))) {
        model = commandModel();
    } else {
        if (isCheckPending())
            checkNow();
        // Which operand the word is: a jump or call takes a label.
        const QByteArray line = text.toUtf8();
        const std::string_view view(line.constData(), static_cast<std::size_t>(line.size()));
        const QTextBlock previous = block.previous();
        const auto state = previous.isValid()
                && previous.userState() == static_cast<int>(language::LineState::InBlockComment)
            ? language::LineState::InBlockComment
            : language::LineState::Normal;
        const language::ReadLine read = language::readLine(view, state);
        const std::size_t wordByte = static_cast<std::size_t>(text.left(start).toUtf8().size());
        bool label = false;
        if (read.kind == language::LineKind::Command && wordByte >= read.word.end) {
            const std::string lower =
                language::toLowerAscii(view.substr(read.word.begin, read.word.size()));
            const auto *command = snapshot().commands.find(lower);
            const auto counts = command
                ? (command->engineCounts ? command->engineCounts
                                         : command->syntaxCounts.value_or(0xFFFF))
                : 0xFFFF;
            int position = 0;
            bool quoted = false;
            for (std::size_t i = read.word.end; i < wordByte && i < view.size(); ++i) {
                if (view[i] == '"')
                    quoted = !quoted;
                else if (view[i] == ',' && !quoted)
                    ++position;
            }
            if (counts < language::countBit(2))
                position = 0;
            label = language::operandRole(lower, position) == language::OperandRole::Label;
        }
        fillWordModel(label, text.mid(start, word.end - word.start));
        model = m_words;
    }

    completer();
    if (m_completer->model() != model) {
        m_completer->setModel(model);
        m_popup->header()->setSectionHidden(1, model != m_commands);
    }
    m_completionStart = word.start;
    m_completer->setCompletionPrefix(text.mid(start, caret.positionInBlock() - start));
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
    at.setWidth(std::min(std::max(width, metrics.averageCharWidth() * 16),
                         screen()->availableGeometry().width() / 2));
    m_completer->complete(at);
    m_popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

void ScriptEditor::updateCompletion()
{
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const int start = m_completionStart - block.position();
    const int end = caret.positionInBlock();
    const QString text = block.text();
    bool inWord = start >= 0 && start <= end && end <= text.size();
    for (int i = start; inWord && i < end; ++i)
        inWord = isWordChar(text[i]);
    if (!inWord || (start > 0 && isWordChar(text[start - 1]))) {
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

void ScriptEditor::insertCompletion(const QString &name)
{
    const Word word = wordAtCaret();
    QTextCursor cursor = textCursor();
    cursor.setPosition(word.start);
    cursor.setPosition(word.end, QTextCursor::KeepAnchor);
    cursor.insertText(name);
    setTextCursor(cursor);
    m_completionStart = -1;
}

} // namespace quorvane
