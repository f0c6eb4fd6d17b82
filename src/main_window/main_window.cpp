/*
 * Runs the main window: a list of script commands, the script editor and a details pane. The
 * constructor builds the controls and menus and then fills the list from the catalogue file. A new
 * selection refreshes the details; a double-click or Return sends the command's name through
 * appendCommand into the script. Script text travels as UTF-8 through scriptText and
 * setScriptText, and saving encodes it to GBK before a file is touched. A list row is also the
 * command's index in the catalogue, so new rows go at the end. Closing stores the highest index
 * and ends the program.
 */
#include "main_window.h"

#include "app_icon.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/command_details.h"
#include "dialogs/about_box.h"
#include "dialogs/add_command_dialog.h"
#include "editor/script_editor.h"
#include "editor/script_editor_text.h"
#include "platform/file_exists.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_order.h"
#include "program_style.h"
#include "script/example_scripts.h"
#include "script/script_file.h"
#include "script/script_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>

#include <functional>
#include <optional>

namespace quorvane {
namespace {

// Shows a window, restored if it was minimised, above the others and with the focus.
void bringForward(QWidget *window)
{
    // Only the minimised bit is cleared, so a maximised window stays maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

const QString ordinaryOrderCaption = QStringLiteral("总在最前(&O)");
const QString onTopCaption = QStringLiteral("取消置顶(&C)");

// List1 answers as a single-selection list box does: only the left button selects or
// inserts, and the user can move the selection but not empty it.
class CommandListWidget : public QListWidget
{
public:
    CommandListWidget(QWidget *parent, std::function<void()> insert)
        : QListWidget(parent)
        , m_insert(std::move(insert))
    { }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        // Ctrl+click and Ctrl+Space would deselect the selected entry.
        const auto flags = QListWidget::selectionCommand(index, event);
        return flags.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate
                                                             : flags;
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            QListWidget::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            QListWidget::mouseReleaseEvent(event);
    }

    // A move with no button down still passes, as does one with the left button held beside
    // others; a drag by the right or middle button alone is dropped.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() == Qt::NoButton || event->buttons().testFlag(Qt::LeftButton))
            QListWidget::mouseMoveEvent(event);
    }

    // Unlike Return, this does not ask for a selection first: m_insert can run with nothing
    // selected, and selectedEntryText then gives an empty name.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        QListWidget::mouseDoubleClickEvent(event);
        // A double-click anywhere in the list counts, as the list box's own event does.
        m_insert();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter on the keypad carries KeypadModifier, which is masked out so that it counts as a
        // plain Return. With Shift, Ctrl or Alt held, the key goes to the base class instead.
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QListWidget::keyPressEvent(event);
            return;
        }
        // Return inserts the selected command, as a double-click does; with nothing
        // selected it does nothing.
        if (!selectedItems().isEmpty())
            m_insert();
    }

private:
    const std::function<void()> m_insert;
};

} // namespace

// The flags leave out the maximise button, since the layout fixes the window's size. Style and
// icon are set for the whole application before this window's controls exist, and the catalogue is
// read last because it fills the list that buildControls makes.
MainWindow::MainWindow(std::filesystem::path programFolder)
    : QMainWindow(nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint)
    , m_programFolder(std::move(programFolder))
    , m_fileDialog(std::make_unique<ScriptFileDialog>(this))
{
    setObjectName(QStringLiteral("Form1"));
    // The test keeps a second main window from wrapping ProgramStyle in another. The old style is
    // passed on by name, since setStyle may delete the old style object.
    if (!dynamic_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
    setWindowTitle(QStringLiteral("QuorvaneV1.0 By Halvestre"));
    // The one icon of the program, on every window and message box, before the first of them.
    QApplication::setWindowIcon(appIcon());
    setWindowIcon(QApplication::windowIcon());

    // The menu bar belongs in the window, whose layout is fixed around it, even on a
    // desktop that offers a menu bar of its own.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);

    buildControls();
    buildMenus();
    // The window is held at its size hint, the fixed client area plus the menu bar; it must have
    // that size before centreOnScreen places it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    centreOnScreen(this);

    loadCatalogue();
    m_commandList->setFocus();
}

// A QPointer turns null when its dialog deletes itself, so each delete meets a live window or
// null. The add dialog must go before the list does, because its callbacks use this window and
// m_commandList.
MainWindow::~MainWindow()
{
    // The other windows have no owner; they end with this one.
    delete m_addCommandDialog;
    delete m_aboutBox;
}

void MainWindow::buildControls()
{
    auto *client = new QWidget(this);
    // The parts share edges in these units: the script box ends at 2520 + 6735 = 9255, as the
    // details frame does at 120 + 9135, and the list frame's bottom, 120 + 4875 = 4995, matches
    // the script box's 240 + 4755. Changing one means moving the others too.
    client->setFixedSize(twips(9360), twips(6825));
    setCentralWidget(client);

    auto *listFrame = new QGroupBox(QStringLiteral("函数列表"), client);
    listFrame->setObjectName(QStringLiteral("Frame1"));
    listFrame->setGeometry(twipsRect(120, 120, 2295, 4875));

    // The list row is the command index, so the list is never sorted.
    m_commandList = new CommandListWidget(listFrame, [this] { insertSelectedCommand(); });
    m_commandList->setObjectName(QStringLiteral("List1"));
    m_commandList->setGeometry(twipsRect(120, 240, 2055, 4560));
    m_commandList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_commandList->setSortingEnabled(false);
    m_commandList->setUniformItemSizes(true);
    connect(m_commandList, &QListWidget::itemSelectionChanged, this,
            &MainWindow::showSelectedDetails);

    m_script = new ScriptEditor(cataloguePath(m_programFolder), client);
    m_script->setObjectName(QStringLiteral("Text2"));
    m_script->setGeometry(twipsRect(2520, 240, 6735, 4755));

    auto *detailsFrame = new QGroupBox(QStringLiteral("相关信息"), client);
    detailsFrame->setObjectName(QStringLiteral("Frame2"));
    detailsFrame->setGeometry(twipsRect(120, 5040, 9135, 1695));

    m_details = new QPlainTextEdit(detailsFrame);
    m_details->setObjectName(QStringLiteral("Text1"));
    m_details->setGeometry(twipsRect(120, 240, 8895, 1335));
    m_details->setReadOnly(true);
    // This must follow setReadOnly, which picks interaction flags of its own; with the keyboard
    // flag, text can be selected and copied without a mouse.
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    for (QPlainTextEdit *box : std::initializer_list<QPlainTextEdit *> {m_script, m_details}) {
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab walks the tab order, as in the other controls.
        box->setTabChangesFocus(true);
    }
    for (QGroupBox *frame : {listFrame, detailsFrame})
        frame->setFocusPolicy(Qt::NoFocus);

    setTabOrder(m_commandList, m_script);
    setTabOrder(m_script, m_details);
}

QAction *MainWindow::addAction(QMenu *menu, const char *name, const QString &caption,
                               const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("file"));
    connect(addAction(file, "new", QStringLiteral("新建文件"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &MainWindow::newScript);
    connect(addAction(file, "open", QStringLiteral("打开文件"), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &MainWindow::openScript);
    connect(addAction(file, "save", QStringLiteral("保存文件"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &MainWindow::saveScript);
    file->addSeparator()->setObjectName(QStringLiteral("fengefu"));
    QAction *exit =
        addAction(file, "exit", QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit goes through close(), so it runs the same closeEvent as the title bar's button.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *other = menuBar()->addMenu(QStringLiteral("其它(&O)"));
    other->setObjectName(QStringLiteral("other"));
    m_onTop = addAction(other, "ontop", ordinaryOrderCaption);
    connect(m_onTop, &QAction::triggered, this, &MainWindow::toggleOnTop);
    connect(addAction(other, "add", QStringLiteral("添加函数(&T)")), &QAction::triggered, this,
            &MainWindow::openAddCommandDialog);
    QMenu *examples = other->addMenu(QStringLiteral("事例脚本(&E)"));
    examples->setObjectName(QStringLiteral("explame"));
    for (const ExampleScript &example : exampleScripts) {
        QAction *entry = addAction(examples, example.entryName.data(), toQString(example.caption));
        connect(entry, &QAction::triggered, this, [this, &example] { loadExample(example); });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("help"));
    connect(addAction(help, "about", QStringLiteral("关于(&A)")), &QAction::triggered, this,
            &MainWindow::openAboutBox);
}

void MainWindow::loadCatalogue()
{
    const auto catalogue = cataloguePath(m_programFolder);
    if (!fileExists(catalogue)) {
        showMessage(nullptr,
                    QStringLiteral("OllyDBG Script脚本文件 Chinese.lst 不存在，请重新安装程序！"),
                    QStringLiteral("QuorvaneV1.0"), MessageStyle::Error);
        m_commandList->clear();
        return;
    }
    m_commandList->clear();
    const auto names = readCommandNames(catalogue);
    // Names are added in one call and in the order they were read, duplicates included, so the row
    // of each stays its position in names.
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(names.size()));
    for (const auto &name : names)
        entries.push_back(toQString(name));
    m_commandList->addItems(entries);
}

// The index stored is that of the last row: 120 entries give 119. The count includes commands
// added through the dialog while the window was open. With no catalogue file, nothing is stored.
void MainWindow::runCloseSequence()
{
    const auto catalogue = cataloguePath(m_programFolder);
    if (fileExists(catalogue))
        storeHighestIndex(catalogue, m_commandList->count() - 1);
}

std::string MainWindow::scriptText() const
{
    return editorScript(m_script);
}

void MainWindow::setScriptText(const std::string &text)
{
    // setEditorScript inserts just the new lines when appendedLines finds that the script only
    // grew at its end, and otherwise replaces the whole text; both ways clear the undo history and
    // leave the cursor at the start.
    setEditorScript(m_script, text);
}

int MainWindow::selectedPosition() const
{
    // The selection is asked, not the current row, since an entry can be current without being
    // selected; -1 stands for no selection.
    const auto rows = m_commandList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString MainWindow::selectedEntryText() const
{
    const int position = selectedPosition();
    return position < 0 ? QString() : m_commandList->item(position)->text();
}

void MainWindow::showSelectedDetails()
{
    m_details->setPlainText(toQString(commandDetails(
        cataloguePath(m_programFolder), selectedPosition(), toUtf8(selectedEntryText()))));
}

void MainWindow::insertSelectedCommand()
{
    setScriptText(appendCommand(scriptText(), toUtf8(selectedEntryText())));
}

void MainWindow::newScript()
{
    m_script->setScriptFolder({});
    setEditorScript(m_script, {});
}

void MainWindow::openScript()
{
    if (const auto path = m_fileDialog->chooseOpenPath())
        openScriptFile(toPath(*path));
}

void MainWindow::openScriptFile(const std::filesystem::path &file)
{
    // Folder and text change only once the file has been read, and together, so a failed open
    // leaves the old script with its old folder.
    if (auto text = readScriptFile(file)) {
        m_script->setScriptFolder(file.parent_path());
        setScriptText(*text);
    }
}

void MainWindow::saveScript()
{
    const auto path = m_fileDialog->chooseSavePath();
    if (!path)
        return;
    const auto file = toPath(*path);
    // Encoding comes before the overwrite question and the write, so a character without a GBK
    // code costs the user no needless question and leaves an existing file untouched.
    const ScriptBytes script = encodeScript(scriptText());
    if (!script.bytes) {
        const QString character = QString::fromUcs4(&script.refused, 1);
        // Four is the least number of hex digits: 0xF1 becomes U+00F1, while 0x1F600 keeps its
        // five digits as U+1F600.
        const QString code = QStringLiteral("U+%1")
                                 .arg(static_cast<uint>(script.refused), 4, 16, QLatin1Char('0'))
                                 .toUpper();
        showMessage(this,
                    QStringLiteral("脚本第 %1 行的字符“%2”（%3）无法用 GBK 编码表示，文件未保存！")
                        .arg(script.refusedLine)
                        .arg(character, code),
                    QStringLiteral("提示"), MessageStyle::Error);
        return;
    }
    if (fileExists(file)
        && showMessage(this, *path + QStringLiteral("已经存在，是否覆盖？"), QStringLiteral("提示"),
                       MessageStyle::YesNo)
            != MessageAnswer::Yes)
        return;
    if (writeScriptFile(file, *script.bytes) == ScriptSave::Saved) {
        // The script now lives beside its #inc files.
        m_script->setScriptFolder(file.parent_path());
        showMessage(this, QStringLiteral("文件保存成功！"), QStringLiteral("恭喜"),
                    MessageStyle::Information);
    } else
        showMessage(this, QStringLiteral("文件保存失败！"), QStringLiteral("提示"),
                    MessageStyle::Error);
}

void MainWindow::loadExample(const ExampleScript &example)
{
    auto load = loadExampleScript(m_programFolder, example);
    switch (load.result) {
    case ExampleLoad::Result::Loaded:
        setScriptText(load.text);
        break;
    case ExampleLoad::Result::Missing:
        showMessage(this, QStringLiteral("事例文件不存在！"), QStringLiteral("提示"),
                    MessageStyle::Error);
        newScript();
        break;
    // As in openScriptFile, a file that cannot be read changes nothing and shows nothing.
    case ExampleLoad::Result::Unreadable:
        break;
    }
}

void MainWindow::toggleOnTop()
{
    // Going on top, the window changes before the caption; coming back, after it.
    m_keptOnTop = !m_keptOnTop;
    if (m_keptOnTop)
        setStaysOnTop(this, true);
    m_onTop->setText(m_keptOnTop ? onTopCaption : ordinaryOrderCaption);
    if (!m_keptOnTop)
        setStaysOnTop(this, false);
}

void MainWindow::openAddCommandDialog()
{
    // A closed dialog is only waiting to be deleted; it is never shown again.
    if (!m_addCommandDialog || m_addCommandDialog->isHidden()) {
        // The callbacks give the dialog the entry count and let it add a name. addItem puts the
        // name in the last row, so earlier indexes do not move, and runCloseSequence counts it.
        // The dialog gets no parent; the destructor deletes it if it is still there.
        m_addCommandDialog =
            new AddCommandDialog(m_programFolder,
                                 {[this] { return m_commandList->count(); },
                                  [this](const QString &name) { m_commandList->addItem(name); }},
                                 windowIcon());
    }
    bringForward(m_addCommandDialog);
}

void MainWindow::openAboutBox()
{
    if (!m_aboutBox || m_aboutBox->isHidden())
        m_aboutBox = new AboutBox(windowIcon());
    bringForward(m_aboutBox);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    // Set before the rest, so a further close event, such as one that quit() may send, returns
    // early and the index is stored once.
    m_closed = true;
    runCloseSequence();
    // Other top-level windows would keep the program alive; it ends with this one.
    QCoreApplication::quit();
}

} // namespace quorvane
