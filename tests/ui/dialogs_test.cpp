/*
 * Drives the real main window, its dialog for adding a command and its about box with simulated
 * keys and clicks, against a catalogue file in a temporary folder. Each test first calls open(),
 * which writes the catalogue, shows the window and sets list. Dialogs are then reached through the
 * window's actions and found by object name among the top-level widgets, and test::answerModals()
 * records the message boxes that appear. Results are checked in the widgets and, where saving
 * matters, in the bytes of the file.
 */
#include "about_settings.h"
#include "catalogue/catalogue_file.h"
#include "core/temp_folder.h"
#include "main_window/main_window.h"
#include "message_answers.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace quorvane {
namespace {

using test::Answer;

// Holds the folder, window and list that the tests share, with helpers to find and fill the add
// dialog.
class Dialogs : public ::testing::Test
{
protected:
    void open(const std::string &catalogueBytes)
    {
        // The file must be in place before the window is constructed, because the list is expected
        // to show its commands.
        test::writeBytes(folder / "Chinese.lst", catalogueBytes);
        window = std::make_unique<MainWindow>(folder.path());
        window->show();
        // Mouse and key events need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        list = window->findChild<QListWidget *>(QStringLiteral("List1"));
    }

    void TearDown() override
    {
        // The dialogs have no parent widget, so a test that stops early could leave one behind for
        // the next. topLevelWidgets() returns its own list of pointers, so deleting inside the
        // loop does not disturb it.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("Form3")
                || w->objectName() == QLatin1String("about1"))
                delete w;
        }
    }

    // Hidden widgets are passed over: a dialog that has closed but is not yet destroyed is not
    // found. The result is null when none is visible.
    QWidget *topLevel(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        }
        return nullptr;
    }

    // Returns the dialog already open or a new one, whichever the action shows. EXPECT is used
    // because ASSERT cannot leave a function that returns a value; callers assert on the pointer
    // instead.
    QWidget *openAddDialog()
    {
        window->findChild<QAction *>(QStringLiteral("add"))->trigger();
        QWidget *dialog = topLevel("Form3");
        EXPECT_TRUE(dialog);
        if (dialog) {
            dialog->activateWindow();
            // Keyboard focus inside the dialog is settled only once its window is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }

    QLineEdit *box(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
    }

    // setText() replaces the content directly, so outer spaces and line breaks reach the boxes
    // unchanged. The number in Text1 is left to the dialog.
    void fill(QWidget *dialog, const QString &name, const QString &syntax, const QString &info)
    {
        box(dialog, "Text2")->setText(name);
        box(dialog, "Text3")->setText(syntax);
        box(dialog, "Text4")->setText(info);
    }

    // Presses Return in the named box and returns the message boxes that came up. An empty result
    // means that none appeared.
    std::vector<test::SeenModal> pressEnterIn(QWidget *dialog, const char *boxName,
                                              std::vector<Answer> answers = {})
    {
        QLineEdit *edit = box(dialog, boxName);
        edit->setFocus();
        return test::answerModals([&] { QTest::keyClick(edit, Qt::Key_Return); }, answers);
    }

    std::string catalogueBytes() { return test::readBytes(folder / "Chinese.lst"); }

    // Declared before the window, so it is destroyed after it: the folder still exists while the
    // window shuts down.
    test::TempFolder folder;
    std::unique_ptr<MainWindow> window;
    // Owned by the window and valid only as long as it; window.reset() leaves it dangling.
    QListWidget *list = nullptr;
};

// cmdtotal is the highest index, not the count: 2 stands for the three entries 0, 1 and 2.
const std::string threeCommands = "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=A\r\n1=B\r\n2=C\r\n";

TEST_F(Dialogs, AddCommandDialogHasItsFixedLayout)
{
    open(threeCommands);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "添加函数");
    EXPECT_EQ(dialog->size(), QSize(232, 207));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    // Without a parent it is a window of its own, which the type check on the next line confirms.
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Window) << "own taskbar button";
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // Equal cache keys mean that both windows use the same icon data, not merely similar pictures.
    EXPECT_EQ(dialog->windowIcon().cacheKey(), window->windowIcon().cacheKey());

    const struct
    {
        const char *name;
        const char *text;
        QPoint place;
    } labels[] = {
        {"Label1", "编  号", {8, 11}},
        {"Label2", "函数名", {8, 35}},
        {"Label3", "参  数", {8, 59}},
        {"Label4", "相关信息", {8, 80}},
    };
    for (const auto &l : labels) {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(l.name));
        ASSERT_TRUE(label) << l.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_EQ(label->pos(), l.place) << l.name;
    }
    EXPECT_EQ(box(dialog, "Text1")->geometry(), QRect(48, 8, 177, 17));
    // The next free number: cmdtotal is 2, so the new command would be 3. The box is for reading
    // only.
    EXPECT_EQ(box(dialog, "Text1")->text(), "3");
    EXPECT_FALSE(box(dialog, "Text1")->isEnabled());
    EXPECT_TRUE(box(dialog, "Text1")->isReadOnly());
    EXPECT_EQ(box(dialog, "Text2")->geometry(), QRect(48, 32, 177, 18));
    EXPECT_EQ(box(dialog, "Text3")->geometry(), QRect(48, 56, 177, 18));
    EXPECT_EQ(box(dialog, "Text4")->geometry(), QRect(8, 96, 217, 73));
    auto *save = dialog->findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *quit = dialog->findChild<QPushButton *>(QStringLiteral("Command2"));
    EXPECT_EQ(save->text(), "保存");
    EXPECT_EQ(save->geometry(), QRect(32, 176, 65, 25));
    EXPECT_TRUE(save->isDefault());
    EXPECT_EQ(quit->text(), "退出");
    EXPECT_EQ(quit->geometry(), QRect(136, 176, 65, 25));

    EXPECT_EQ(QApplication::focusWidget(), box(dialog, "Text2"));
    // Goes once round the tab order and back to the name box. Text1 is disabled, so Tab passes it
    // by.
    for (QWidget *next : std::initializer_list<QWidget *> {
             box(dialog, "Text3"), box(dialog, "Text4"), save, quit, box(dialog, "Text2")}) {
        // Each key goes to whatever has the focus at that moment, so one wrong step shows up in
        // the steps after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }

    // A QDialog closes on Escape by default; here the dialog must stay.
    QTest::keyClick(box(dialog, "Text2"), Qt::Key_Escape);
    EXPECT_EQ(topLevel("Form3"), dialog) << "Escape does nothing";
}

TEST_F(Dialogs, AddedCommandIsFiledListedAndShown)
{
    open(threeCommands);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    // The outer spaces in the name are deliberate test data: they must survive in the list, the
    // file and the script.
    fill(dialog, QStringLiteral(" NEW "), QStringLiteral("NEW x"), QStringLiteral("新的"));
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<QWidget> guard(dialog);
    const auto seen = pressEnterIn(dialog, "Text4");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "恭喜");
    EXPECT_EQ(seen[0].text, "函数添加成功！");
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    // Deletion put off with deleteLater() waits for an event loop; sending the event here carries
    // it out at once.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "closed and destroyed";

    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), " NEW ");
    // The index in cmdtotal rises from 2 to 3, and the two sections that were absent are appended.
    // The name is quoted to protect its outer spaces, and the description is stored in GBK, two
    // bytes for each character.
    EXPECT_EQ(catalogueBytes(),
              "[total]\r\ncmdtotal=3\r\n[commands]\r\n0=A\r\n1=B\r\n2=C\r\n"
              "3=\" NEW \"\r\n[args]\r\n3=NEW x\r\n[info]\r\n3=\xD0\xC2\xB5\xC4\r\n");

    list->setCurrentRow(3);
    // The details show the name without the quotes used in the file.
    EXPECT_EQ(window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(),
              "函数名: NEW \n\n语法:NEW x\n\n说明:新的");
    // Item positions are relative to the viewport, which is also the widget that takes the mouse
    // events of a list.
    const QPoint centre = list->visualItemRect(list->item(3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    // The double-click puts the name into the script, spaces included and without quotes.
    EXPECT_EQ(window->scriptText(), " NEW ");

    dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    // The successful save raised cmdtotal to 3, so the next number is 4.
    EXPECT_EQ(box(dialog, "Text1")->text(), "4") << "a fresh dialog";
    EXPECT_TRUE(box(dialog, "Text2")->text().isEmpty());
}

TEST_F(Dialogs, RefusedSavesKeepTheDialogAndWriteNothing)
{
    open(threeCommands);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    // Each case is refused for one reason. The parameters stay empty throughout, which is no
    // reason for refusal.
    const struct
    {
        const char *what;
        QString name;
        QString info;
        const char *message;
    } cases[] = {
        {"blank name", QStringLiteral("   "), QStringLiteral("d"), "请输入完整信息！"},
        {"blank description", QStringLiteral("N"), QStringLiteral(" "), "请输入完整信息！"},
        {"not in the code page", QStringLiteral("N"), QStringLiteral("表情😀"),
         "输入中含有 GBK 编码无法表示的字符！"},
        {"a line break", QStringLiteral("N"), QStringLiteral("two\nlines"),
         "函数名、参数和相关信息中不能含有换行符！"},
    };
    // The same dialog serves all the cases, which works only because a refused save leaves it
    // open.
    for (const auto &c : cases) {
        fill(dialog, c.name, QString(), c.info);
        const auto seen = pressEnterIn(dialog, "Text2");
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].title, "提示");
        EXPECT_EQ(seen[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(topLevel("Form3"), dialog) << c.what;
        // What was typed must still be there, so that the user can correct it and need not start
        // again.
        EXPECT_EQ(box(dialog, "Text2")->text(), c.name);
        EXPECT_EQ(box(dialog, "Text4")->text(), c.info);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(catalogueBytes(), threeCommands);
    }

    // Valid input this time, so the save gets as far as the file, which is read-only just for the
    // key press. The mode is restored before the assertions, so a failing one cannot leave it that
    // way.
    fill(dialog, QStringLiteral("N"), QString(), QStringLiteral("d"));
    ::chmod((folder / "Chinese.lst").c_str(), 0444);
    const auto seen = pressEnterIn(dialog, "Text3");
    ::chmod((folder / "Chinese.lst").c_str(), 0644);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "函数添加失败：无法写入 Chinese.lst！");
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(topLevel("Form3"), dialog);
    EXPECT_EQ(box(dialog, "Text2")->text(), "N");
    EXPECT_EQ(catalogueBytes(), threeCommands);
}

TEST_F(Dialogs, CommandsAddedMeanwhileJoinTheListBeforeTheNewOne)
{
    open(threeCommands);
    // Another copy of the program adds two commands after this one filled its list.
    test::writeBytes(folder / "Chinese.lst",
                     "[total]\r\ncmdtotal=4\r\n[commands]\r\n0=A\r\n1=B\r\n2=C\r\n3=D\r\n4=E\r\n");
    // The list in the window still ends at C here; only the file knows of D and E.
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("NEW"), QString(), QStringLiteral("d"));
    const auto seen = pressEnterIn(dialog, "Text2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "函数添加成功！");
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    // The save reads the file again, so D and E join the list first and keep their indices ahead
    // of the new command.
    EXPECT_EQ(entries, (QStringList {"A", "B", "C", "D", "E", "NEW"}));
    // The new index follows the total in the file, 4 + 1 = 5, not the three entries first listed.
    // Empty parameters are still written, as "5=".
    EXPECT_EQ(test::readBytes(folder / "Chinese.lst"),
              "[total]\r\ncmdtotal=5\r\n[commands]\r\n0=A\r\n1=B\r\n2=C\r\n3=D\r\n4=E\r\n"
              "5=NEW\r\n[args]\r\n5=\r\n[info]\r\n5=d\r\n");
}

TEST_F(Dialogs, AFullCatalogueTakesNoMore)
{
    // A last index of 32766 stands for 32767 entries, 0 to 32766, although the file names none of
    // them.
    std::string bytes = "[total]\r\ncmdtotal=32766\r\n";
    open(bytes);
    ASSERT_EQ(list->count(), maxCommandCount);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("N"), QString(), QStringLiteral("d"));
    const auto seen = pressEnterIn(dialog, "Text2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "函数数量已达上限，不能再添加！");
    // The refusal must come before anything is written, so the file is unchanged to the byte.
    EXPECT_EQ(catalogueBytes(), bytes);
}

TEST_F(Dialogs, OneDialogAtATimeAndClosingWritesNothing)
{
    open(threeCommands);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    box(dialog, "Text2")->setText(QStringLiteral("typed"));
    // Choosing the action again brings up the same dialog, and the typed text shows that it was
    // not rebuilt.
    EXPECT_EQ(openAddDialog(), dialog);
    EXPECT_EQ(box(dialog, "Text2")->text(), "typed");

    QPointer<QWidget> guard(dialog);
    // Leaving by the button destroys the dialog, so the next one opened is new.
    dialog->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    // Name and description are both filled in, so a save would succeed; closing must not make one.
    box(dialog, "Text2")->setText(QStringLiteral("typed"));
    box(dialog, "Text4")->setText(QStringLiteral("typed"));
    dialog->close();
    EXPECT_EQ(catalogueBytes(), threeCommands);

    dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("N"), QString(), QStringLiteral("d"));
    // The guard now follows the third dialog, which is still open when the main window closes.
    guard = dialog;
    window->close();
    EXPECT_EQ(readCommandNames(folder / "Chinese.lst").size(), 3u)
        << "the open dialog wrote nothing";
    // The dialog has no parent widget to delete it, so its end together with the window has to be
    // checked separately.
    window.reset();
    EXPECT_TRUE(guard.isNull()) << "the dialog ends with the main window";
}

TEST_F(Dialogs, ReturnPressesTheButtonWithTheFocus)
{
    open(threeCommands);
    // Tabs count from the name box: 0 is the name, 1 the parameters, 2 the description, 3 the save
    // button and 4 the quit button.
    const struct
    {
        const char *what;
        int tabs; // from the name box
        Qt::Key key;
        bool saves;
    } cases[] = {
        {"name box", 0, Qt::Key_Return, true},
        {"description box", 2, Qt::Key_Enter, true},
        {"保存", 3, Qt::Key_Return, true},
        {"退出", 4, Qt::Key_Return, false},
        {"退出, keypad Enter", 4, Qt::Key_Enter, false},
    };
    int count = list->count();
    for (const auto &c : cases) {
        // Both outcomes close the dialog, so each case opens a new one.
        QWidget *dialog = openAddDialog();
        ASSERT_TRUE(dialog) << c.what;
        fill(dialog, QStringLiteral("N"), QString(), QStringLiteral("d"));
        box(dialog, "Text2")->setFocus();
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // Read anew for each case, because the saving cases before it have made the file longer.
        const std::string before = catalogueBytes();
        QPointer<QWidget> guard(dialog);
        // Qt reports the Enter key of the keypad with this modifier, so the simulated key carries
        // it too.
        const auto modifier = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        const auto seen = test::answerModals([&] { QTest::keyClick(focus, c.key, modifier); });
        // Saving and quitting both end in the destruction of the dialog; waiting for it keeps the
        // next case from finding the old one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
        if (c.saves) {
            ASSERT_EQ(seen.size(), 1u) << c.what;
            EXPECT_EQ(seen[0].text, "函数添加成功！") << c.what;
            // The expected count rises with each save: from 3 to 4, 5 and 6 over the three saving
            // cases.
            EXPECT_EQ(list->count(), ++count) << c.what;
        } else {
            EXPECT_TRUE(seen.empty()) << c.what;
            EXPECT_EQ(list->count(), count) << c.what;
            EXPECT_EQ(catalogueBytes(), before) << c.what;
        }
    }
}

// A line edit centres its text vertically by default, which in a box 73 pixels high would put it
// near the middle.
TEST_F(Dialogs, DescriptionStandsAtTheTopOfItsTallBox)
{
    open(threeCommands);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    QLineEdit *description = box(dialog, "Text4");
    description->setText(QStringLiteral("相关信息"));
    const QImage image = description->grab().toImage();
    int top = -1, bottom = -1;
    // Looks for dark pixels row by row: the first row with one gives top, the last gives bottom.
    // Three pixels are left out at each edge so that the frame is not taken for text.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            if (image.pixelColor(x, y).lightness() < 128) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 0) << "the text is drawn";
    EXPECT_LT(top, 8);
    // At a height of 73 the limit is 73 / 3 = 24, so the text must end above row 24.
    EXPECT_LT(bottom, image.height() / 3);
}

TEST_F(Dialogs, MinimisedDialogComesBackWhenChosenAgain)
{
    open(threeCommands);
    QWidget *dialog = openAddDialog();
    ASSERT_TRUE(dialog);
    box(dialog, "Text2")->setText(QStringLiteral("typed"));
    dialog->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isMinimized(); }));
    // The main window takes the activation first, so that the dialog becoming active later can
    // only come from the action.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));

    // openAddDialog() is avoided here because it activates the dialog itself, which would hide
    // whether the action does so.
    window->findChild<QAction *>(QStringLiteral("add"))->trigger();
    EXPECT_EQ(topLevel("Form3"), dialog);
    EXPECT_FALSE(dialog->isMinimized());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }));
    EXPECT_EQ(box(dialog, "Text2")->text(), "typed");
}

// QDesktopServices calls its handler by slot name, so the receiver has to be a QObject with a
// declared slot. That is also why the moc output is included at the end.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.push_back(url); }
};

TEST_F(Dialogs, AboutBoxHasItsFixedLayout)
{
    open(threeCommands);
    window->findChild<QAction *>(QStringLiteral("about"))->trigger();
    QWidget *about = topLevel("about1");
    ASSERT_TRUE(about);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_EQ(about->windowTitle(), "TelmidorV1.1");
    // The position is checked as well as the size: the box opens at a fixed place on the screen.
    EXPECT_EQ(about->geometry(), QRect(254, 185, 313, 192));
    EXPECT_EQ(about->minimumSize(), about->maximumSize());
    EXPECT_FALSE(about->windowFlags()
                 & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(about->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(about->parentWidget(), nullptr);
    EXPECT_EQ(about->windowIcon().cacheKey(), window->windowIcon().cacheKey());

    const QColor black(0, 0, 0);
    // Taken from the box's palette, since the labels in this colour follow the theme while the
    // others are plain black.
    const QColor buttonText = about->palette().color(QPalette::ButtonText);
    const struct
    {
        const char *name;
        QString text;
        QPoint place;
        QColor colour;
    } labels[] = {
        {"Label1", QStringLiteral("程序名称：Quorvane"), {120, 8}, black},
        {"Label3", QStringLiteral("程序版本：V1.0"), {120, 32}, black},
        {"Label4", QStringLiteral("制作日期：2006-8-23"), {120, 56}, black},
        {"Label9", QStringLiteral("支持论坛："), {120, 80}, buttonText},
        {"Label5", QStringLiteral("Miroquet论坛"), {179, 80}, buttonText},
        {"Label2", QStringLiteral("作  者：Halvestre"), {32, 120}, black},
        {"Label7",
         QStringLiteral("联系QQ：") + QString::fromUtf8(aboutContactQq),
         {32, 144},
         buttonText},
        {"Label8",
         QStringLiteral("E-mail：") + QString::fromUtf8(aboutContactEmail),
         {32, 168},
         buttonText},
    };
    for (const auto &l : labels) {
        auto *label = about->findChild<QLabel *>(QString::fromLatin1(l.name));
        ASSERT_TRUE(label) << l.name;
        EXPECT_EQ(label->text(), l.text) << l.name;
        EXPECT_EQ(label->pos(), l.place) << l.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), l.colour) << l.name;
    }
    auto *picture = about->findChild<QLabel *>(QStringLiteral("Image1"));
    EXPECT_EQ(picture->pos(), QPoint(24, 8));
    EXPECT_EQ(picture->pixmap().size(), QSize(90, 95));
    // The picture is checked by two samples: white near its corner, and at (35, 45) a green value
    // more than 40 above the red.
    EXPECT_EQ(picture->pixmap().toImage().pixelColor(2, 2), QColor(Qt::white));
    const QColor centre = picture->pixmap().toImage().pixelColor(35, 45);
    EXPECT_GT(centre.green(), centre.red() + 40) << "a green leaf";
    auto *line = about->findChild<QWidget *>(QStringLiteral("Line1"));
    EXPECT_EQ(line->geometry(), QRect(8, 104, 296, 1));
    auto *close = about->findChild<QPushButton *>(QStringLiteral("Command1"));
    EXPECT_EQ(close->text(), "关闭");
    EXPECT_EQ(close->geometry(), QRect(224, 133, 65, 25));
    // Either state is accepted as long as the two agree, so the check does not depend on whether
    // the box has the activation.
    EXPECT_EQ(close->isDefault(), close->hasFocus()) << "default only while it has the focus";

    window->findChild<QAction *>(QStringLiteral("about"))->trigger();
    // Hidden boxes are counted too, unlike in topLevel(), so a second box that was created but not
    // shown would be noticed.
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += w->objectName() == QLatin1String("about1");
    EXPECT_EQ(boxes, 1);
    QPointer<QWidget> guard(about);
    close->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(Dialogs, AboutBoxClosesOnTheKeysOfItsButton)
{
    open(threeCommands);
    // Escape is the one key that must not close the box; the others press the focused button.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } keys[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, false},
    };
    for (const auto &k : keys) {
        window->findChild<QAction *>(QStringLiteral("about"))->trigger();
        QWidget *about = topLevel("about1");
        ASSERT_TRUE(about);
        about->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        auto *close = about->findChild<QPushButton *>(QStringLiteral("Command1"));
        // The key is meant for the button, so the test first makes sure that the button has the
        // focus on opening.
        ASSERT_EQ(QApplication::focusWidget(), close);
        QPointer<QWidget> guard(about);
        QTest::keyClick(close, k.key, k.modifiers);
        if (k.closes) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
        } else {
            // Carries out any pending deletion first; otherwise a box that had wrongly closed
            // would still exist for the check below.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(guard.isNull()) << k.key;
            EXPECT_TRUE(about->isVisible()) << k.key;
            about->close();
        }
    }
}

TEST_F(Dialogs, SeparatorLineShowsOnLightAndDarkWindows)
{
    open(threeCommands);
    window->findChild<QAction *>(QStringLiteral("about"))->trigger();
    QWidget *about = topLevel("about1");
    ASSERT_TRUE(about);
    // Builds a palette with a given grey as the window and button colour and black as the shadow;
    // the other colours stay those of the program.
    const auto dark = [](int grey) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, QColor(grey, grey, grey));
        palette.setColor(QPalette::Button, QColor(grey, grey, grey));
        palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
        return palette;
    };
    const struct
    {
        const char *what;
        QPalette palette;
    } palettes[] = {
        {"the program's palette", QApplication::palette()},
        {"dark grey 53", dark(53)},
        {"dark grey 64", dark(64)},
        {"dark grey 96", dark(96)},
    };
    for (const auto &p : palettes) {
        about->setPalette(p.palette);
        const QImage image = about->grab().toImage();
        // A point two pixels above the line, used as the colour of the bare background.
        const QColor ground = image.pixelColor(250, 102);
        EXPECT_EQ(ground, p.palette.color(QPalette::Window)) << p.what;
        // The first pixel, one in the middle and the last: the line starts at 8 and is 296 wide,
        // so it ends at 303.
        for (int x : {8, 100, 303}) {
            const QColor line = image.pixelColor(x, 104);
            // On the grey of 53 the line may have a lightness of at most 53 - 24 = 29.
            EXPECT_GE(ground.lightness() - line.lightness(), 24) << p.what << " at " << x;
            // ANDed with what lies beneath: the line only clears bits of the ground.
            EXPECT_EQ(line.rgb() & ~ground.rgb() & 0xFFFFFF, 0u) << p.what << " at " << x;
        }
        EXPECT_EQ(image.pixelColor(7, 104), ground) << "the line starts at 8";
        EXPECT_EQ(image.pixelColor(304, 104), ground) << "and ends before 304";
    }
    about->setPalette(QApplication::palette());
    // On a standard light face the line is the grey of the standard platform colours.
    const QColor face = QApplication::palette().color(QPalette::Window);
    if (face == QColor(239, 239, 239) || face == QColor(240, 240, 240)) {
        // 192 is 0xC0, and its bits are all present in 239 (0xEF) and 240 (0xF0), so it agrees
        // with the bit check above.
        EXPECT_EQ(about->grab().toImage().pixelColor(100, 104), QColor(192, 192, 192));
    }
}

TEST_F(Dialogs, ForumLinkColoursAndOpens)
{
    open(threeCommands);
    window->findChild<QAction *>(QStringLiteral("about"))->trigger();
    QWidget *about = topLevel("about1");
    ASSERT_TRUE(about);
    about->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    auto *link = about->findChild<QLabel *>(QStringLiteral("Label5"));
    // Reads the palette at each call, so it gives the colour after the latest mouse move.
    const auto colour = [&] { return link->palette().color(QPalette::WindowText); };
    const QColor blue(0, 0, 255), black(0, 0, 0);
    // Gives the centre in the coordinates of the parent, which are those of the box for its direct
    // children.
    const auto centreOf = [&](const char *name) {
        return about->findChild<QWidget *>(QString::fromLatin1(name))->geometry().center();
    };
    // The move is sent to the native window, so Qt itself finds the widget beneath and delivers
    // the enter and move events.
    const auto moveTo = [&](QPoint p) {
        QTest::mouseMove(about->windowHandle(), p);
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // QTest can still count the left button as held after an earlier double-click.
    QTest::mouseRelease(about->windowHandle(), Qt::LeftButton, {}, QPoint(300, 4));

    // The order matters, as each expectation depends on the moves before it. The link turns blue
    // when the mouse enters it and stays blue over other labels, the picture or the button. Only
    // the bare background or the line, which counts as background, turns it black again.
    const struct
    {
        const char *what;
        QPoint to;
        QColor expected;
    } moves[] = {
        {"onto the link", centreOf("Label5"), blue},
        {"onto the touching label", centreOf("Label9"), blue},
        {"onto the background", QPoint(300, 4), black},
        {"back onto the link", centreOf("Label5"), blue},
        {"onto the picture", centreOf("Image1"), blue},
        {"onto the button", centreOf("Command1"), blue},
        {"onto another label", centreOf("Label2"), blue},
        {"onto the line", QPoint(100, 104), black},
        {"onto the link again", centreOf("Label5"), blue},
    };
    for (const auto &m : moves) {
        moveTo(m.to);
        EXPECT_EQ(colour(), m.expected) << m.what;
    }

    Recorder recorder;
    // Installed before the clicks, so the address is recorded and no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, centreOf("Label5"));
    QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, centreOf("Label5"));
    // Removed before the assertions, because a failing one would leave the test and destroy the
    // recorder while it was still registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    // Two clicks in quick succession must open the link twice, not merge into one double-click.
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0], QUrl(QString::fromUtf8(aboutForumUrl)));
    EXPECT_EQ(recorder.urls[0].scheme(), "http");
    EXPECT_EQ(recorder.urls[0].path(), "/bbs/");
    EXPECT_TRUE(about->isVisible()) << "the box stays open";
}

} // namespace
} // namespace quorvane

#include "dialogs_test.moc"
