/*
 * Drives a real main window with simulated mouse and key events and checks what the user sees and
 * which bytes reach the disk. Each test gets its own temporary folder with a small command list
 * and its own active window, whose list, details box and editor are found by object name. Actions
 * that open dialogs run inside test::answerModals, which answers the windows in turn and returns
 * what they showed. Expected scripts come in two forms: the editor's text, where every break is
 * \n, and window->scriptText(), which is UTF-8 and tells CR, LF and CR LF apart.
 */
#include "core/temp_folder.h"
#include "editor/script_editor.h"
#include "main_window/main_window.h"
#include "message_answers.h"
#include "platform/qt/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QGlyphRun>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace quorvane {
namespace {

using test::Answer;

// Each test starts with the rows MOV, BP, RET and SP, numbered 0 to 3, with no details shown. The
// widget pointers belong to the window and are valid only as long as it is.
class ScriptEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the window is made, since the rows come from this file. Its text is GBK:
        // the two info entries read 复制 and 结束. Row 1 has no info, row 2 no syntax, and row 3 a
        // syntax of spaces only, so each row has another gap to show.
        test::writeBytes(folder / "Chinese.lst",
                         "[total]\r\ncmdtotal=3\r\n[commands]\r\n0=MOV\r\n1=BP\r\n2=RET\r\n3=SP\r\n"
                         "[args]\r\n0=MOV dest, src\r\n1=BP addr\r\n3=\"   \"\r\n"
                         "[info]\r\n0=\xB8\xB4\xD6\xC6\r\n2=\xBD\xE1\xCA\xF8\r\n");
        window = std::make_unique<MainWindow>(folder.path());
        window->show();
        window->activateWindow();
        // Shortcuts and focus work only in an active window. A fatal failure here or below also
        // keeps the test body from running, so the tests can use the three pointers without
        // checking them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        list = window->findChild<QListWidget *>(QStringLiteral("List1"));
        details = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
        editor = window->findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
        ASSERT_TRUE(list && details && editor);
    }

    // The row must exist. The point is in viewport coordinates, which is why mouse events go to
    // list->viewport() and not to the list itself.
    QPoint rowCentre(int row) { return list->visualItemRect(list->item(row)).center(); }
    void click(int row) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(row)); }
    // The first click selects the row as it would for a user; the double-click then inserts
    // whatever is selected.
    void doubleClick(int row)
    {
        click(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(row));
    }
    // The name must be the object name of an action in the window, since the result is used
    // unchecked. Triggering a disabled action does nothing.
    void trigger(const char *name)
    {
        window->findChild<QAction *>(QString::fromLatin1(name))->trigger();
    }
    // Shows every break as \n and U+00A0 as a plain space, so tests about kept characters or
    // breaks compare window->scriptText() instead.
    QString script() const { return editor->toPlainText(); }

    // Declared before the window so that it is destroyed after it: the window never outlives its
    // folder.
    test::TempFolder folder;
    std::unique_ptr<MainWindow> window;
    QListWidget *list = nullptr;
    QPlainTextEdit *details = nullptr;
    QPlainTextEdit *editor = nullptr;
};

// Moves through the rows by mouse and by arrow key, since both ways of selecting must refresh the
// details.
TEST_F(ScriptEditing, SelectingShowsTheDetailsOfThatEntry)
{
    EXPECT_TRUE(details->toPlainText().isEmpty());
    click(0);
    EXPECT_EQ(details->toPlainText(), "函数名:MOV\n\n语法:MOV dest, src\n\n说明:复制");
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(details->toPlainText(), "函数名:BP\n\n语法:BP addr\n\n说明:");
    QTest::keyClick(list, Qt::Key_Down);
    // With no syntax its label is left out as well, and three breaks stand between the name and
    // 说明. With a syntax there are four, two on each side of it.
    EXPECT_EQ(details->toPlainText(), "函数名:RET\n\n\n说明:结束");
    click(3);
    EXPECT_EQ(details->toPlainText(), "函数名:SP\n\n\n说明:") << "a syntax of spaces is blank";
    // A second click on the selected row must neither clear the details nor add to them.
    click(3);
    EXPECT_EQ(details->toPlainText(), "函数名:SP\n\n\n说明:");

    // Without the file the name is still known from the list, but syntax and info come out blank.
    std::filesystem::remove(folder / "Chinese.lst");
    click(0);
    EXPECT_EQ(details->toPlainText(), "函数名:MOV\n\n\n说明:") << "read at each selection";
}

// Every case must leave row 0 selected, its details shown and the script at "x". The cases share
// one window, so a case that breaks this can make later ones fail too.
TEST_F(ScriptEditing, OnlyTheLeftButtonSelectsAndInserts)
{
    editor->setPlainText(QStringLiteral("x"));
    click(0);
    const QString shown = details->toPlainText();
    const struct
    {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"right click",
         [&] { QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCentre(2)); }},
        {"middle click",
         [&] { QTest::mouseClick(list->viewport(), Qt::MiddleButton, {}, rowCentre(1)); }},
        {"right double-click",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCentre(2));
             QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, rowCentre(2));
         }},
        {"right drag",
         [&] {
             QTest::mousePress(list->viewport(), Qt::RightButton, {}, rowCentre(1));
             // Built by hand so that it says the right button is still held: for a move, button()
             // is NoButton and the held buttons are given separately.
             QMouseEvent move(QEvent::MouseMove, rowCentre(3),
                              list->viewport()->mapToGlobal(rowCentre(3)), Qt::NoButton,
                              Qt::RightButton, Qt::NoModifier);
             QApplication::sendEvent(list->viewport(), &move);
             QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, rowCentre(3));
         }},
        {"Ctrl+click on the selected entry",
         [&] {
             // In a plain single-selection list Ctrl+click on the selected entry clears the
             // selection; here the entry has to stay selected. Ctrl+Space is checked for the same
             // reason.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
         }},
        {"Ctrl+Space", [&] { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier); }},
    };
    for (const auto &c : cases) {
        c.act();
        EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem *>({list->item(0)})) << c.what;
        EXPECT_EQ(details->toPlainText(), shown) << c.what;
        EXPECT_EQ(script(), "x") << c.what;
    }
    // Comes after the loop because it does change the selection, which every case above relies on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem *>({list->item(1)}))
        << "Ctrl+click on another entry selects it";
}

// Return and the keypad's Enter are different key codes, so both are pressed. Each further command
// goes on a line of its own, as with a double-click.
TEST_F(ScriptEditing, ReturnInTheListInsertsTheSelectedCommand)
{
    list->setFocus();
    // No row has been clicked yet, so the list has the focus but no selected entry.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(script(), "") << "nothing selected, nothing inserted";
    click(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(script(), "BP");
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(script(), "BP\nRET");
    EXPECT_EQ(QApplication::focusWidget(), list) << "the focus stays in the list";
}

// An empty script, or one of spaces only, is replaced by the command. Any other gets a break and
// the command at its end, with trailing spaces and breaks kept. A tab or a break counts as
// content: "\t" becomes "\t\nMOV", while three spaces become just "MOV".
TEST_F(ScriptEditing, DoubleClickAppendsTheCommandAtTheEnd)
{
    const struct
    {
        QString before;
        QString after;
    } cases[] = {
        {"", "MOV"},
        {"   ", "MOV"},
        {"BP eip  ", "BP eip  \nMOV"},
        {"BP eip\n", "BP eip\n\nMOV"},
        {"\n\n", "\n\n\nMOV"},
        {"\t", "\t\nMOV"},
    };
    for (const auto &c : cases) {
        editor->setPlainText(c.before);
        doubleClick(0);
        EXPECT_EQ(script(), c.after) << c.before.toStdString();
    }

    editor->setPlainText(QStringLiteral("first\nsecond"));
    QTextCursor cursor = editor->textCursor();
    // Selects from 2 to 8, which is "rst\nse" across both lines, so an insertion at the cursor
    // would be seen at once.
    cursor.setPosition(2);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    doubleClick(1);
    doubleClick(1);
    EXPECT_EQ(script(), "first\nsecond\nBP\nBP") << "the selection is not replaced";
    // Breaks that did not come from a loaded file are given out as CR LF.
    EXPECT_EQ(window->scriptText(), "first\r\nsecond\r\nBP\r\nBP");
}

// Compares the editor after an insertion with a second editor whose whole text was set by
// setPlainText. Caret, selection, scroll position, undo and modified state must all match,
// whatever way the insertion takes.
TEST_F(ScriptEditing, InsertionLeavesTheEditorAsAWholeReplacementDoes)
{
    QString lines;
    for (int i = 0; i < 300; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    // The second text adds U+00A0 and U+2028. toPlainText turns them into a space and a \n, so
    // code that built the new script from it would lose both; toRawText and scriptText reveal
    // that.
    for (const QString &before : {lines, lines + QChar::Nbsp + QStringLiteral("x\u2028y")}) {
        editor->setPlainText(QString());
        editor->textCursor().insertText(before); // typed, so there is something to undo
        QTextCursor cursor = editor->textCursor();
        // A selection and a scroll position away from the top, so that the checks below show
        // whether they end up as after setPlainText.
        cursor.setPosition(40);
        cursor.setPosition(90, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum() / 2);
        const QString expected = before + QStringLiteral("\nMOV");
        doubleClick(0);

        QPlainTextEdit reference;
        // Size and wrap mode must agree and the editor must be shown, because the scroll bar's
        // value depends on the layout.
        reference.resize(editor->size());
        reference.setLineWrapMode(editor->lineWrapMode());
        reference.show();
        reference.textCursor().insertText(before);
        reference.setPlainText(expected);
        EXPECT_EQ(editor->document()->toRawText(), reference.document()->toRawText());
        EXPECT_EQ(editor->toPlainText(), reference.toPlainText());
        EXPECT_EQ(window->scriptText(),
                  toUtf8(QString(expected).replace(QLatin1Char('\n'), QLatin1String("\r\n"))))
            << "every character kept, U+00A0 and U+2028 too";
        EXPECT_EQ(editor->textCursor().position(), reference.textCursor().position());
        EXPECT_EQ(editor->textCursor().anchor(), reference.textCursor().anchor());
        EXPECT_EQ(editor->verticalScrollBar()->value(), reference.verticalScrollBar()->value());
        EXPECT_EQ(editor->document()->isUndoAvailable(), reference.document()->isUndoAvailable());
        EXPECT_EQ(editor->document()->isModified(), reference.document()->isModified());
    }
}

// The script "x" becomes "x\n": the break is added even though there is no command to follow it.
TEST_F(ScriptEditing, DoubleClickWithNothingSelectedInsertsNothingButABreak)
{
    editor->setPlainText(QStringLiteral("x"));
    list->clearSelection();
    // Five pixels above the lower edge, which needs a viewport taller than its four rows.
    const QPoint belowTheEntries(10, list->viewport()->height() - 5);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowTheEntries);
    EXPECT_EQ(script(), "x\n");
}

// New is triggered without answerModals, so it must not ask about the unsaved text: a modal
// question would leave the test waiting. The second trigger runs on an editor that is already
// empty, and Ctrl+N takes the way through the keyboard.
TEST_F(ScriptEditing, NewEmptiesTheEditorFromAnywhere)
{
    editor->setPlainText(QStringLiteral("unsaved"));
    trigger("new");
    EXPECT_TRUE(script().isEmpty());
    trigger("new");
    EXPECT_TRUE(script().isEmpty());

    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    EXPECT_EQ(script(), "typed");
    QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(script().isEmpty());
}

// New leaves the editor as a fresh one: no text, nothing to undo, not modified, and no
// line break kept from the script before.
TEST_F(ScriptEditing, NewForgetsTheScriptBefore)
{
    // The first line ends in LF and the second in CR; typing then gives the undo stack something
    // to lose.
    window->setScriptText("a\nb\rc");
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    ASSERT_TRUE(editor->document()->isUndoAvailable());
    trigger("new");
    EXPECT_TRUE(script().isEmpty());
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    EXPECT_FALSE(editor->document()->isRedoAvailable());
    EXPECT_FALSE(editor->document()->isModified());
    EXPECT_EQ(editor->textCursor().position(), 0);

    // Three lines again, so an LF or CR remembered from the old first and second lines would show
    // up in place of CR LF.
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("y"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("z"));
    EXPECT_EQ(window->scriptText(), "x\r\ny\r\nz");
}

// Follows one save through its two windows, the file dialog and the confirmation, then opens the
// file again.
TEST_F(ScriptEditing, SaveWritesTheBytesAndConfirms)
{
    const QString target = QString::fromStdString((folder / "a.txt").string());
    editor->setPlainText(QStringLiteral("msg \"你好\"\nret"));
    auto seen = test::answerModals([&] { trigger("save"); }, {Answer::type(target)});
    // Fatal, because the checks below index into seen.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].isFileDialog);
    EXPECT_EQ(seen[0].objectName, "CommonDialog1");
    EXPECT_EQ(seen[0].acceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen[0].fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(seen[0].nameFilters, QStringList {"文本文档(*.txt)"});
    EXPECT_EQ(seen[0].defaultSuffix, "ini");
    // The dialog's own question about an existing file is off, since the program asks that itself,
    // as SavingOverAFileAsksFirst checks.
    EXPECT_TRUE(seen[0].options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(seen[0].startFile.isEmpty());
    EXPECT_TRUE(seen[1].isMessageBox);
    EXPECT_EQ(seen[1].title, "恭喜");
    EXPECT_EQ(seen[1].text, "文件保存成功！");
    EXPECT_EQ(seen[1].icon, QMessageBox::Information);
    EXPECT_EQ(seen[1].buttons, QMessageBox::Ok);
    // 你好 is stored as the four GBK bytes C4 E3 BA C3, the \n becomes CR LF, and the save puts one
    // more CR LF at the end.
    EXPECT_EQ(test::readBytes(folder / "a.txt"), "msg \"\xC4\xE3\xBA\xC3\"\r\nret\r\n");

    // Emptied so that the text checked below can only come from the file.
    editor->clear();
    seen = test::answerModals([&] { trigger("open"); }, {Answer::type(target)});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen[0].nameFilters, QStringList {"文本文档(*.txt)"});
    EXPECT_EQ(seen[0].startFile, target) << "starts where the last dialog ended";
    // The file already ends with the break added by the save, and opening keeps it, so the text is
    // one break longer than what was typed.
    EXPECT_EQ(window->scriptText(), "msg \"你好\"\r\nret\r\n") << "each round trip adds a break";
}

// An #inc name is looked up beside the file the script was last opened from or saved to.
TEST_F(ScriptEditing, IncludesAreLookedUpBesideTheScriptsFile)
{
    std::filesystem::create_directory(folder / "with");
    std::filesystem::create_directory(folder / "without");
    test::writeBytes(folder / "with" / "lib.txt", "shared:\r\nret\r\n");
    const QString script = QStringLiteral("#inc \"lib.txt\"\njmp shared");
    // The fixture looked the editor up by its base class. The cast is unchecked, so Text2 has to
    // be a ScriptEditor.
    auto *scriptEditor = static_cast<ScriptEditor *>(editor);
    // Calls checkNow before counting, so that the number belongs to the script and folder of this
    // moment.
    const auto findings = [&] {
        scriptEditor->checkNow();
        return scriptEditor->analysis().diagnostics.size();
    };

    // The same two lines are checked three times and only the folder differs: 0 findings with
    // none, 1 beside no lib.txt, and 0 again beside it.
    editor->setPlainText(script);
    EXPECT_EQ(findings(), 0u) << "no folder: the included file is not known";
    const QString saved = QString::fromStdString((folder / "without" / "a.txt").string());
    test::answerModals([&] { trigger("save"); }, {Answer::type(saved)});
    EXPECT_EQ(findings(), 1u) << "saved beside no lib.txt: the file is missing";

    const QString opened = QString::fromStdString((folder / "with" / "b.txt").string());
    test::writeBytes(folder / "with" / "b.txt", "#inc \"lib.txt\"\r\njmp shared");
    test::answerModals([&] { trigger("open"); }, {Answer::type(opened)});
    EXPECT_EQ(findings(), 0u) << "opened beside lib.txt: its label counts";
}

// Two windows appear when the answer is No, the file dialog and the question, and the file stays
// as it was. Yes brings the success message as a third.
TEST_F(ScriptEditing, SavingOverAFileAsksFirst)
{
    const auto file = folder / "old.txt";
    const QString target = QString::fromStdString(file.string());
    test::writeBytes(file, "old\r\n");
    editor->setPlainText(QStringLiteral("abc"));

    auto seen = test::answerModals([&] { trigger("save"); },
                                   {Answer::type(target), Answer::press(QMessageBox::No)});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, "提示");
    EXPECT_EQ(seen[1].text, target + "已经存在，是否覆盖？");
    EXPECT_EQ(seen[1].icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen[1].defaultButton, QMessageBox::Yes);
    EXPECT_EQ(test::readBytes(file), "old\r\n");

    seen = test::answerModals([&] { trigger("save"); },
                              {Answer::type(target), Answer::press(QMessageBox::Yes)});
    ASSERT_EQ(seen.size(), 3u);
    // The refused save still counts for the start name: the dialog opens with the file chosen
    // before.
    EXPECT_EQ(seen[0].startFile, target);
    EXPECT_EQ(seen[2].text, "文件保存成功！");
    EXPECT_EQ(test::readBytes(file), "abc\r\n");
}

// The file is made read-only, so the write fails even after the user agrees to overwrite it. This
// needs a user bound by permission bits; root could write the file and the first part would fail.
TEST_F(ScriptEditing, FailedSavesAreReportedAndLoseNothing)
{
    const auto file = folder / "locked.txt";
    test::writeBytes(file, "old\r\n");
    ::chmod(file.c_str(), 0444);
    editor->setPlainText(QStringLiteral("new"));
    auto seen = test::answerModals(
        [&] { trigger("save"); },
        {Answer::type(QString::fromStdString(file.string())), Answer::press(QMessageBox::Yes)});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].title, "提示");
    EXPECT_EQ(seen[2].text, "文件保存失败！");
    EXPECT_EQ(seen[2].icon, QMessageBox::Critical);
    EXPECT_EQ(test::readBytes(file), "old\r\n");

    const struct
    {
        QString script;
        QString message;
    } refused[] = {
        {QStringLiteral("表情😀"),
         QStringLiteral("脚本第 1 行的字符“😀”（U+1F600）无法用 GBK 编码表示，文件未保存！")},
        {QStringLiteral("a\nb\nc\u200Bd"),
         QStringLiteral("脚本第 3 行的字符“\u200B”（U+200B）无法用 GBK 编码表示，文件未保存！")},
        {QStringLiteral("mov\u00A0eax"),
         QStringLiteral("脚本第 1 行的字符“\u00A0”（U+00A0）无法用 GBK 编码表示，文件未保存！")},
    };
    for (const auto &c : refused) {
        editor->setPlainText(c.script);
        seen =
            test::answerModals([&] { trigger("save"); },
                               {Answer::type(QString::fromStdString((folder / "b.txt").string()))});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].text, c.message);
        EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
        EXPECT_FALSE(std::filesystem::exists(folder / "b.txt"));
    }
}

// Opens each file and saves it under another name. The copy may differ only by the CR LF that a
// save adds at the end.
TEST_F(ScriptEditing, OpenAndSaveKeepEveryByte)
{
    // Covers each kind of break, GBK lead bytes with no second byte, a zero byte and the UTF-8
    // mark, also in front of bytes that are not UTF-8. The string with the zero byte is given its
    // length, 11, because a plain literal would end at the zero.
    const std::string cases[] = {
        "lf\nlines\n",
        "cr\rlines\r",
        "mixed\r\nlf\ncr\rnone",
        "cut \xB0\r\n\xFE",
        std::string("nul\0bytes\r\n", 11),
        "U+FFFD as UTF-8: \xEF\xBF\xBD\n",
        // A UTF-8 mark is kept as U+FEFF and written back as the mark.
        "\xEF\xBB\xBFmov x, 1\r\n",
        "\xEF\xBB\xBF\xC4\xE3\n",
    };
    const QString in = QString::fromStdString((folder / "in.txt").string());
    const QString out = QString::fromStdString((folder / "out.txt").string());
    for (const auto &bytes : cases) {
        test::writeBytes(folder / "in.txt", bytes);
        // Removed so that no overwrite question comes up, and so that a save which fails cannot
        // pass on the copy left by the case before.
        std::filesystem::remove(folder / "out.txt");
        test::answerModals([&] { trigger("open"); }, {Answer::type(in)});
        // The success message after the dialog has no answer of its own and is closed with OK.
        test::answerModals([&] { trigger("save"); }, {Answer::type(out)});
        EXPECT_EQ(test::readBytes(folder / "out.txt"), bytes + "\r\n");
    }
    // Every break is a line in the editor, and a byte it cannot read is a visible mark.
    test::writeBytes(folder / "in.txt", "a\rb\nc\xB0");
    test::answerModals([&] { trigger("open"); }, {Answer::type(in)});
    EXPECT_EQ(editor->document()->blockCount(), 3);
    // The lone byte B0 is shown as U+28B0, which is 0x2800 + 0xB0.
    EXPECT_EQ(editor->document()->lastBlock().text(), QStringLiteral("c\u28B0"));
    // Drawn by the editor's font or one Qt falls back to, not as an empty box.
    QTextLayout layout(QStringLiteral("\u28B0"), editor->font());
    // Glyph runs exist only for lines that have been laid out, so one line is created between
    // beginLayout and endLayout.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // A single character gives a single run, and its raw font is the one Qt settled on after any
    // fallback.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].rawFont().supportsCharacter(0x28B0u)) << "a font that draws it";
}

// Lines that are not edited keep their own breaks, while every break that is typed, pasted or
// inserted is CR LF.
TEST_F(ScriptEditing, EditingALineChangesOnlyItsBytes)
{
    // Positions count a break as one character, a CR LF too: in "ab\rcd\rx" position 3 is just
    // before the c.
    const auto placeCaret = [&](int position) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(position);
        editor->setTextCursor(cursor);
    };
    editor->setFocus();
    // Splitting "ab\ncd" after the a gives "a\r\nb\ncd": the new break follows the a and the old
    // LF stays behind the b. Joining "ab\ncd\re" at 2 drops the LF, and the joined line keeps the
    // CR that ended its second part.
    const struct
    {
        const char *what;
        std::string before;
        int caret;
        std::function<void()> edit;
        std::string after;
    } cases[] = {
        {"typing in a line", "a\nb\rc\r\nd\n", 2, [&] { QTest::keyClicks(editor, "X"); },
         "a\nXb\rc\r\nd\n"},
        {"Enter in an LF line", "ab\ncd\rx", 1, [&] { QTest::keyClick(editor, Qt::Key_Return); },
         "a\r\nb\ncd\rx"},
        {"Enter at the start of a CR line", "ab\rcd\rx", 3,
         [&] { QTest::keyClick(editor, Qt::Key_Return); }, "ab\r\r\ncd\rx"},
        {"pasting lines", "ab\ncd", 1, [&] { editor->insertPlainText("1\n2"); }, "a1\r\n2b\ncd"},
        {"joining two lines", "ab\ncd\re", 2, [&] { QTest::keyClick(editor, Qt::Key_Delete); },
         "abcd\re"},
        {"joining, then undo", "ab\ncd\re", 2,
         [&] {
             // The undo has to bring back the LF that was deleted, not a new CR LF.
             QTest::keyClick(editor, Qt::Key_Delete);
             QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
         },
         "ab\ncd\re"},
        {"a line typed after the last one", "x\ny", 3,
         [&] {
             QTest::keyClick(editor, Qt::Key_Return);
             QTest::keyClicks(editor, "z");
         },
         "x\ny\r\nz"},
    };
    for (const auto &c : cases) {
        // Loading leaves the document unmodified with nothing to undo, so the Ctrl+Z case takes
        // back its own edit and no earlier one.
        window->setScriptText(c.before);
        EXPECT_FALSE(editor->document()->isModified()) << c.what;
        EXPECT_FALSE(editor->document()->isUndoAvailable()) << c.what;
        placeCaret(c.caret);
        c.edit();
        EXPECT_EQ(window->scriptText(), c.after) << c.what;
    }

    window->setScriptText("x\ny");
    doubleClick(0);
    EXPECT_EQ(window->scriptText(), "x\ny\r\nMOV") << "the program inserts CR LF";
}

// The name "bare" is typed without a dot and the file becomes bare.ini, from the dialog's default
// suffix, although the name filter lists *.txt.
TEST_F(ScriptEditing, ABareNameGetsTheDefaultExtension)
{
    editor->setPlainText(QStringLiteral("x"));
    auto seen =
        test::answerModals([&] { trigger("save"); },
                           {Answer::type(QString::fromStdString((folder / "bare").string()))});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(test::readBytes(folder / "bare.ini"), "x\r\n");
}

// An empty file and a missing one are treated alike: one dialog, no message, and the script stays.
TEST_F(ScriptEditing, OpenKeepsTheScriptWhenThereIsNothingToRead)
{
    test::writeBytes(folder / "empty.txt", "");
    editor->setPlainText(QStringLiteral("kept"));
    for (const char *name : {"empty.txt", "missing.txt"}) {
        const auto seen =
            test::answerModals([&] { trigger("open"); },
                               {Answer::type(QString::fromStdString((folder / name).string()))});
        EXPECT_EQ(seen.size(), 1u) << "no message for " << name;
        EXPECT_EQ(script(), "kept") << name;
    }
    const auto seen = test::answerModals([&] { trigger("open"); }, {Answer::cancel()});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(script(), "kept");
    // The open dialog accepted missing.txt although no such file exists, and it was the last name
    // confirmed. The cancelled open after it must not change where the save dialog starts.
    const auto next = test::answerModals([&] { trigger("save"); }, {Answer::cancel()});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].startFile, QString::fromStdString((folder / "missing.txt").string()))
        << "a cancel keeps the last confirmed name";
}

// Loads the same bytes once through the Open dialog and once through openScriptFile and expects
// equal scripts. The second way must show no window at all, not even for an empty or missing file.
TEST_F(ScriptEditing, AScriptNamedAtStartIsLoadedAsOpenLoadsIt)
{
    const std::string cases[] = {"mixed\r\nlf\ncr\rnone", "cut \xB0\r\n\xFE",
                                 "\xEF\xBB\xBF\xC4\xE3\n"};
    const QString in = QString::fromStdString((folder / "in.txt").string());
    for (const auto &bytes : cases) {
        test::writeBytes(folder / "in.txt", bytes);
        test::answerModals([&] { trigger("open"); }, {Answer::type(in)});
        const std::string opened = window->scriptText();
        // Replaced in between, so that an openScriptFile which did nothing would fail the
        // comparison.
        window->setScriptText("other");
        const auto seen =
            test::answerModals([&] { window->openScriptFile(folder / "in.txt"); }, {});
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(window->scriptText(), opened);
    }
    test::writeBytes(folder / "empty.txt", "");
    for (const char *name : {"empty.txt", "missing.txt"}) {
        window->setScriptText("kept");
        const auto seen = test::answerModals([&] { window->openScriptFile(folder / name); }, {});
        EXPECT_TRUE(seen.empty()) << "no message for " << name;
        EXPECT_EQ(window->scriptText(), "kept") << name;
    }
}

// Ctrl+O and Ctrl+S are sent to the focused editor and have to reach the window's actions rather
// than be taken as typing.
TEST_F(ScriptEditing, ShortcutsWorkWhileTyping)
{
    test::writeBytes(folder / "in.txt", "line\r\n");
    editor->setFocus();
    auto seen =
        test::answerModals([&] { QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier); },
                           {Answer::type(QString::fromStdString((folder / "in.txt").string()))});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(window->scriptText(), "line\r\n");
    window->activateWindow(); // the window manager's part once a dialog has closed
    // Without an active window the Ctrl+S below might open no dialog, and seen would be empty.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    seen = test::answerModals([&] { QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier); },
                              {Answer::cancel()});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].acceptMode, QFileDialog::AcceptSave);
}

// Covers the three states of an example file: with content it replaces the script, empty it
// changes nothing, and missing it brings an error message and then an empty editor.
TEST_F(ScriptEditing, ExamplesReplaceTheScript)
{
    // The bytes D6 D0 are 中 in GBK, which scriptText gives back in UTF-8.
    test::writeBytes(folder / "ASPack 2.12 - Tiberande.lst", "var x\r\n// \xD6\xD0\r\nret\r\n");
    // The escaped bytes are UTF-8 for （一）, so the file name is upx（一）.lst.
    test::writeBytes(folder / "upx\xEF\xBC\x88\xE4\xB8\x80\xEF\xBC\x89.lst", "");
    editor->setPlainText(QStringLiteral("old"));

    // The second round shows that the example replaces the script and is not appended to it.
    // Unlike a save, loading adds no break at the end.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_TRUE(test::answerModals([&] { trigger("ASPack"); }).empty());
        EXPECT_EQ(window->scriptText(), "var x\r\n// 中\r\nret\r\n");
    }
    editor->setPlainText(QStringLiteral("old"));
    EXPECT_TRUE(test::answerModals([&] { trigger("upx1"); }).empty()) << "empty file";
    EXPECT_EQ(script(), "old");

    QString shownWhileAsking;
    const auto seen = test::answerModals([&] {
        // Set before the action is triggered, so it fires as soon as the message box runs its
        // event loop and reads the editor while the box is open. The old script must still be
        // there then and be gone only afterwards. If no loop ran, the string would stay empty and
        // the check for "old" would fail.
        QTimer::singleShot(0, [&] { shownWhileAsking = script(); });
        trigger("upx2");
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "提示");
    EXPECT_EQ(seen[0].text, "事例文件不存在！");
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shownWhileAsking, "old");
    EXPECT_TRUE(script().isEmpty());
}

} // namespace
} // namespace quorvane
