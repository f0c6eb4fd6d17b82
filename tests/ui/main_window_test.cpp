/*
 * Checks the main window in the language the tests run with: layout, menus, catalogue list,
 * closing, message boxes and file dialogs. A test usually writes a small catalogue, lets open()
 * build the window on it, and then reaches the controls by object name. The catalogue has to be
 * written before open(), because the constructor reads it and reports a missing one in a modal
 * message. Closing writes back to the same file, so several tests compare its contents afterwards.
 * The application's style is shared by the whole process, so the test that replaces it sets a
 * style by name again at its end.
 */
#include "catalogue/catalogue_file.h"
#include "core/core_steps.h"
#include "core/temp_folder.h"
#include "main_window/main_window.h"
#include "message_answers.h"
#include "platform/qt/message_box.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

using test::Answer;

// Builds a catalogue whose cmdtotal is the highest index, not the number of commands. For example,
// catalogueOf(3) gives cmdtotal=2 and the entries 0=CMD0, 1=CMD1 and 2=CMD2.
std::string catalogueOf(int count)
{
    std::string bytes = "[total]\r\ncmdtotal=" + std::to_string(count - 1) + "\r\n[commands]\r\n";
    for (int i = 0; i < count; ++i)
        bytes += std::to_string(i) + "=CMD" + std::to_string(i) + "\r\n";
    return bytes;
}

class MainWindowTest : public ::testing::Test
{
protected:
    // Creates the window under answerModals, so a message from the constructor cannot block the
    // run. A caller that passes no list expects silence, and any message then fails the test.
    std::unique_ptr<MainWindow> open(std::vector<test::SeenModal> *messages = nullptr)
    {
        std::unique_ptr<MainWindow> window;
        auto seen =
            test::answerModals([&] { window = std::make_unique<MainWindow>(folder.path()); });
        if (messages)
            *messages = seen;
        else
            EXPECT_TRUE(seen.empty());
        return window;
    }

    // A failed lookup is recorded with the control's name but does not stop the test, since
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value. The caller
    // gets null and must check it before use where a crash would hide the failure.
    template<typename T> T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    test::TempFolder folder;
    // Only the path; the file exists once a test writes it. It is initialised from folder, so it
    // must stay declared after it.
    std::filesystem::path catalogue = folder / "Chinese.lst";
};

TEST_F(MainWindowTest, WindowHasItsFixedLayout)
{
    test::writeBytes(catalogue, catalogueOf(3));
    auto window = open();
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "QuorvaneV1.0 By Halvestre");
    EXPECT_EQ(window->centralWidget()->size(), QSize(624, 455));
    // With this constraint the layout pins the window to its size hint, which is why the minimum
    // and maximum sizes below are equal.
    EXPECT_EQ(window->layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // QIcon returns a smaller pixmap rather than enlarging one, so this size shows that the icon
    // has an image large enough.
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).size(), QSize(32, 32));

    // Places are relative to the parent, and an empty parent name stands for a parent without an
    // object name. List1 at (8, 16) inside Frame1 at (8, 8) therefore sits at (16, 24) in the
    // widget that holds Frame1.
    const struct
    {
        const char *name;
        const char *parent;
        QRect place;
    } controls[] = {
        {"Frame1", "", {8, 8, 153, 325}},      {"List1", "Frame1", {8, 16, 137, 304}},
        {"Text2", "", {168, 16, 449, 317}},    {"Frame2", "", {8, 336, 609, 113}},
        {"Text1", "Frame2", {8, 16, 593, 89}},
    };
    for (const auto &c : controls) {
        auto *control = child<QWidget>(window.get(), c.name);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->geometry(), c.place) << c.name;
        const QString parent = *c.parent ? QString::fromLatin1(c.parent) : QString();
        EXPECT_EQ(control->parentWidget()->objectName(), parent) << c.name;
    }
    EXPECT_EQ(child<QGroupBox>(window.get(), "Frame1")->title(), "函数列表");
    EXPECT_EQ(child<QGroupBox>(window.get(), "Frame2")->title(), "相关信息");

    auto *list = child<QListWidget>(window.get(), "List1");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list->isSortingEnabled());
    auto *details = child<QPlainTextEdit>(window.get(), "Text1");
    auto *script = child<QPlainTextEdit>(window.get(), "Text2");
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_FALSE(script->isReadOnly());
    for (QPlainTextEdit *box : {details, script}) {
        EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_TRUE(box->toPlainText().isEmpty());
    }

    // focusWidget() reports a widget only while the application has the active window, so
    // activation is awaited before any key is sent. The Tab presses also show that both text boxes
    // pass the focus on instead of taking the key as text.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), script);
    QTest::keyClick(script, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), details);
    QTest::keyClick(details, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list) << "frames take no focus";
}

TEST_F(MainWindowTest, MenusMatchTheTable)
{
    test::writeBytes(catalogue, catalogueOf(1));
    auto window = open();
    // Rows of one menu must stand in the order the menu shows them, because the loop below matches
    // them by position. The name explame occurs both as an entry of other and as the menu that
    // this entry opens.
    const struct
    {
        const char *menu;
        const char *entry;
        const char *caption;
        QKeySequence shortcut;
    } entries[] = {
        {"file", "new", "新建文件", QKeySequence(QStringLiteral("Ctrl+N"))},
        {"file", "open", "打开文件", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"file", "save", "保存文件", QKeySequence(QStringLiteral("Ctrl+S"))},
        {"file", "fengefu", "", {}},
        {"file", "exit", "退出", QKeySequence(QStringLiteral("Ctrl+Q"))},
        {"other", "ontop", "总在最前(&O)", {}},
        {"other", "add", "添加函数(&T)", {}},
        {"other", "explame", "事例脚本(&E)", {}},
        {"explame", "ASPack", "ASPack 2.12 - Tiberande", {}},
        {"explame", "upx1", "UPX 0.89.6 - 1.02 1.05 - 1.24 - Fennick & Orbelin（一）", {}},
        {"explame", "upx2", "UPX 0.89.6 - 1.02 1.05 - 1.24 - Fennick & Orbelin（二）", {}},
        {"help", "about", "关于(&A)", {}},
    };
    QStringList titles;
    for (QAction *action : window->menuBar()->actions())
        titles << action->menu()->objectName() + QLatin1Char('=') + action->text();
    EXPECT_EQ(titles, QStringList({"file=文件(&F)", "other=其它(&O)", "help=帮助(&H)"}));
    EXPECT_FALSE(window->menuBar()->isNativeMenuBar()) << "the menu bar stays in the window";

    // Counts the rows met so far for each menu, starting from zero when a name is first used. For
    // file, new is compared with action 0 and exit with action 4, which leaves a count of 5.
    std::map<QString, int> position;
    for (const auto &e : entries) {
        auto *menu = child<QMenu>(window.get(), e.menu);
        ASSERT_TRUE(menu);
        const auto actions = menu->actions();
        const int index = position[e.menu]++;
        ASSERT_LT(index, actions.size()) << e.entry;
        QAction *action = actions[index];
        // For an entry that opens a submenu, the object name is on the QMenu and not on its
        // action, so the name is read from a different object.
        const bool submenu = action->menu() != nullptr;
        EXPECT_EQ(submenu ? action->menu()->objectName() : action->objectName(), e.entry);
        EXPECT_EQ(action->text(), QString::fromUtf8(e.caption)) << e.entry;
        EXPECT_EQ(action->isSeparator(), std::string_view(e.entry) == "fengefu") << e.entry;
        EXPECT_EQ(action->shortcut(), e.shortcut) << e.entry;
        EXPECT_TRUE(action->isEnabled() && action->isVisible() && !action->isChecked());
    }
    // The loop above would not notice extra entries at the end of a menu. Comparing the final
    // counts does: file 5, other 3, explame 3 and help 1.
    for (const auto &[menu, count] : position)
        EXPECT_EQ(child<QMenu>(window.get(), menu.toLatin1())->actions().size(), count)
            << menu.toStdString();
}

TEST_F(MainWindowTest, ListsTheCatalogueInIndexOrder)
{
    // Enough commands to tell index order from text order, in which CMD10 would come before CMD2.
    test::writeBytes(catalogue, catalogueOf(75));
    auto window = open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *list = child<QListWidget>(window.get(), "List1");
    ASSERT_EQ(list->count(), 75);
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(list->item(i)->text(), QStringLiteral("CMD%1").arg(i));
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(MainWindowTest, MissingCatalogueIsReportedBeforeTheWindowOpens)
{
    std::vector<test::SeenModal> messages;
    auto window = open(&messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "QuorvaneV1.0");
    EXPECT_EQ(messages[0].text, "OllyDBG Script脚本文件 Chinese.lst 不存在，请重新安装程序！");
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(messages[0].modality, Qt::ApplicationModal);
    // The message comes from the constructor, before anything has called show() on the window.
    EXPECT_FALSE(messages[0].mainWindowVisible);
    // Equal cache keys mean the box carries the same icon as the window, not just a similar one.
    EXPECT_EQ(messages[0].windowIconKey, window->windowIcon().cacheKey()) << "the program's icon";
    EXPECT_EQ(child<QListWidget>(window.get(), "List1")->count(), 0);

    // Closing normally stores the highest index, so this makes sure that the store does not create
    // a file that was absent.
    window->close();
    EXPECT_FALSE(std::filesystem::exists(catalogue)) << "closing creates no catalogue";
}

// An empty list has the highest index -1, the count less one, so closing must leave the file byte
// for byte as it was.
TEST_F(MainWindowTest, EmptyCatalogueGivesAnEmptyList)
{
    test::writeBytes(catalogue, "[total]\r\ncmdtotal=-1\r\n");
    auto window = open();
    EXPECT_EQ(child<QListWidget>(window.get(), "List1")->count(), 0);
    window->close();
    EXPECT_EQ(test::readBytes(catalogue), "[total]\r\ncmdtotal=-1\r\n");
}

// Runs the close box, the menu entry and the keyboard shortcut through the same steps, each with a
// new window and a rewritten catalogue.
TEST_F(MainWindowTest, EveryWayOfClosingStoresTheHighestIndex)
{
    const struct
    {
        const char *way;
        std::function<void(MainWindow &)> close;
    } ways[] = {
        {"close box", [](MainWindow &w) { w.close(); }},
        {"exit entry", [](MainWindow &w) { w.findChild<QAction *>("exit")->trigger(); }},
        {"Ctrl+Q in the editor",
         [](MainWindow &w) {
             // The key goes to the focused editor to show that the shortcut still works while text
             // is being edited. Shortcuts need an active window, hence the waits in the loop
             // below.
             auto *editor = w.findChild<QPlainTextEdit *>("Text2");
             editor->setFocus();
             QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    for (const auto &way : ways) {
        // The stored value disagrees with the list, so only a fresh store passes.
        std::string bytes = catalogueOf(3);
        test::writeBytes(catalogue, bytes + "[total]\r\n");
        auto window = open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The window has already read its three commands, so the file can be replaced underneath
        // it. Closing must turn 7 into 3 - 1 = 2 and keep the other lines, the comment line
        // included.
        test::writeBytes(catalogue, "[total]\r\ncmdtotal=7\r\n;kept\r\n");
        way.close(*window);
        EXPECT_FALSE(window->isVisible()) << way.way;
        EXPECT_EQ(test::readBytes(catalogue), "[total]\r\ncmdtotal=2\r\n;kept\r\n") << way.way;
    }
}

// Qt by default ends the event loop when the last window closes, which cannot happen here while
// the second window stays open. The loop therefore returns 0 only if closing the main window
// itself ends the program.
TEST_F(MainWindowTest, ClosingEndsTheProgramWhileOtherWindowsAreOpen)
{
    test::writeBytes(catalogue, catalogueOf(2));
    auto window = open();
    window->show();
    QWidget other;
    other.show();
    // Keeps a failure from hanging the run: after five seconds the loop is left with code 1, which
    // the check below tells apart from a normal end.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(5000);
    // The close is queued so that it runs inside exec(); a request to quit made before the loop
    // starts would have no effect.
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0) << "the event loop was left by the deadline, not by closing";
    EXPECT_EQ(test::storedHighestIndex(catalogue), 1);
}

// Gives the name under which the current style can be created again. If the application's style is
// a proxy, the name of its base style is used.
QString styleKey()
{
    const QStyle *style = QApplication::style();
    if (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->name();
}

// Stands in for a desktop whose own order of dialog buttons is the one given.
class DesktopButtonOrder : public QProxyStyle
{
public:
    // QProxyStyle creates the style with this name and owns it, so each instance has its own base.
    DesktopButtonOrder(const QString &base, QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(base)
        , m_layout(layout)
    { }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the button order is replaced; every other hint comes from the base style.
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout m_layout;
};

// Shows the same question under five button orders, which by themselves would place Yes and No
// differently, and expects one fixed order each time.
TEST_F(MainWindowTest, QuestionPutsYesFirstOnEveryDesktop)
{
    test::writeBytes(catalogue, catalogueOf(1));
    auto window = open();
    const QString styleName = styleKey();
    for (auto layout :
         {QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout, QDialogButtonBox::KdeLayout,
          QDialogButtonBox::GnomeLayout, QDialogButtonBox::AndroidLayout}) {
        // setStyle takes ownership and deletes the style set before, so the name was copied ahead
        // of the loop and no style pointer is kept across rounds.
        QApplication::setStyle(new DesktopButtonOrder(styleName, layout));
        const auto seen = test::answerModals(
            [&] {
                showMessage(window.get(), QStringLiteral("x"), QStringLiteral("提示"),
                            MessageStyle::YesNo);
            },
            {Answer::press(QMessageBox::No)});
        ASSERT_EQ(seen.size(), 1u) << layout;
        EXPECT_EQ(seen[0].buttonOrder, QList({QMessageBox::Yes, QMessageBox::No})) << layout;
        EXPECT_EQ(seen[0].defaultButton, QMessageBox::Yes) << layout;
        EXPECT_EQ(seen[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen[0].windowIconKey, window->windowIcon().cacheKey());
    }
    QApplication::setStyle(styleName);
}

// Compares an icon from the application's style with the same icon from a newly created style of
// the same name; pixels and size must agree.
TEST_F(MainWindowTest, MenuBarOverflowIconIsLoadedWhenDrawn)
{
    test::writeBytes(catalogue, catalogueOf(1));
    auto window = open();
    const QString styleName = styleKey();
    const QIcon deferred =
        QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // This style is never handed to the application, so the test owns it and deletes it.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(styleName));
    const QIcon direct = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Two null pixmaps would compare equal, so the reference image has to exist before the
    // comparison means anything.
    ASSERT_FALSE(direct.pixmap(16, 16).isNull());
    EXPECT_EQ(deferred.pixmap(16, 16).toImage(), direct.pixmap(16, 16).toImage());
    EXPECT_EQ(deferred.actualSize(QSize(16, 16)), direct.actualSize(QSize(16, 16)));
}

// Qt's own file dialog keeps its state in QtProject.conf in the user's configuration folder. The
// test asks for the file's absence, so it must not exist beforehand either.
TEST_F(MainWindowTest, FileDialogLeavesNoSettingsOnDisk)
{
    test::writeBytes(catalogue, catalogueOf(1));
    auto window = open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/QtProject.conf");
    // The check follows every dialog, and open is repeated so that a dialog shown after earlier
    // ones is covered too. Each is cancelled, so no script is loaded or saved.
    for (const char *entry : {"open", "save", "open"}) {
        const auto seen = test::answerModals(
            [&] { window->findChild<QAction *>(QString::fromLatin1(entry))->trigger(); },
            {Answer::cancel()});
        ASSERT_EQ(seen.size(), 1u) << entry;
        EXPECT_TRUE(seen[0].isFileDialog);
        EXPECT_FALSE(QFile::exists(settings)) << settings.toStdString();
    }
}

} // namespace
} // namespace quorvane
