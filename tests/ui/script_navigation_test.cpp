// The editor's keys for getting around a script and repairing it, through the real main window.
#include "core/temp_folder.h"
#include "editor/script_editor.h"
#include "editor/script_styles.h"
#include "main_window/main_window.h"
#include "message_answers.h"
#include "palettes.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace quorvane {
namespace {

using test::contrast;

using Place = std::pair<int, int>; // line, position in the line's QString
using Span = std::tuple<int, int, int>; // line, start and end in the line's QString

QPalette darkPalette()
{
    QPalette palette = test::darkPalette();
    palette.setColor(QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
    return palette;
}

// "var count", then the lines of the middle part, then "start:" and jumps to it far below.
QString longScript(int lines)
{
    QStringList text {QStringLiteral("var count")};
    for (int i = 1; i < lines / 2; ++i)
        text.push_back(QStringLiteral("log count"));
    text.push_back(QStringLiteral("start:"));
    while (text.size() < lines - 1)
        text.push_back(QStringLiteral("inc count"));
    text.push_back(QStringLiteral("jmp start"));
    return text.join(QLatin1Char('\n'));
}

class ScriptNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::writeBytes(folder / "Chinese.lst",
                         "[total]\r\ncmdtotal=2\r\n[commands]\r\n0=MOV\r\n1=JMP\r\n2=LOG\r\n"
                         "[args]\r\n0=MOV dest, src\r\n1=JMP label\r\n2=LOG src\r\n");
        window = std::make_unique<MainWindow>(folder.path());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor = window->findChild<ScriptEditor *>(QStringLiteral("Text2"));
        ASSERT_TRUE(editor);
        editor->setFocus();
    }

    void TearDown() override { QToolTip::hideText(); }

    // Sets the text and waits for its check.
    void load(const QString &text)
    {
        QSignalSpy checked(editor, &ScriptEditor::checked);
        editor->setPlainText(text);
        ASSERT_TRUE(checked.wait(2000));
    }

    // As Open does, with the script's own line breaks.
    void open(const std::string &script)
    {
        QSignalSpy checked(editor, &ScriptEditor::checked);
        // Emptied first: the same text again would change nothing, and nothing would be checked.
        editor->clear();
        window->setScriptText(script);
        ASSERT_TRUE(checked.wait(2000));
    }

    QTextBlock line(int number) const { return editor->document()->findBlockByNumber(number); }

    void placeCaret(int number, int position)
    {
        QTextCursor cursor(line(number));
        cursor.setPosition(line(number).position() + position);
        editor->setTextCursor(cursor);
    }

    Place caret() const
    {
        const QTextCursor cursor = editor->textCursor();
        return {cursor.blockNumber(), cursor.positionInBlock()};
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor, key, modifiers);
    }

    // Presses Ctrl+. and answers the fix menu it opens with the key, Return on the entry given
    // or Escape; the menu's entries, none when no menu opened. A menu left open is closed.
    QStringList pressCtrlDotAndAnswer(Qt::Key key, int entry = 0)
    {
        QStringList titles;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            for (const QAction *action : menu->actions())
                titles.push_back(action->text());
            if (entry >= 0 && entry < menu->actions().size())
                menu->setActiveAction(menu->actions().at(entry));
            QTest::keyClick(menu, key);
            if (menu->isVisible())
                menu->close();
        });
        poll.start();
        press(Qt::Key_Period, Qt::ControlModifier);
        poll.stop();
        return titles;
    }

    // The text any tooltip shows, empty when none is shown.
    // As the reader sees it: the tooltip's markup taken off.
    static QString note()
    {
        return QToolTip::isVisible()
            ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
            : QString();
    }

    std::vector<Span> uses() const
    {
        std::vector<Span> spans;
        for (const QTextEdit::ExtraSelection &selection : editor->extraSelections()) {
            const QTextBlock block = selection.cursor.block();
            spans.emplace_back(block.blockNumber(),
                               selection.cursor.selectionStart() - block.position(),
                               selection.cursor.selectionEnd() - block.position());
        }
        return spans;
    }

    bool caretVisible() const { return editor->viewport()->rect().contains(editor->cursorRect()); }

    // The caret's line stands in the middle of the viewport.
    bool caretCentred() const
    {
        const int middle = editor->viewport()->height() / 2;
        return std::abs(editor->cursorRect().center().y() - middle)
            <= editor->fontMetrics().lineSpacing();
    }

    QPoint pointAt(int number, int position) const
    {
        QTextCursor cursor(line(number));
        cursor.setPosition(line(number).position() + position);
        const QRect left = editor->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect right = editor->cursorRect(cursor);
        return {(left.left() + right.left()) / 2, left.center().y()};
    }

    test::TempFolder folder;
    std::unique_ptr<MainWindow> window;
    ScriptEditor *editor = nullptr;
};

TEST_F(ScriptNavigationTest, F12GoesToTheDefinitionAndAltLeftComesBack)
{
    load(longScript(300));
    ASSERT_EQ(line(150).text(), QStringLiteral("start:"));
    ASSERT_EQ(line(299).text(), QStringLiteral("jmp start"));

    // A label reference: its definition line is shown in the middle of the editor.
    placeCaret(299, 6);
    press(Qt::Key_F12);
    EXPECT_EQ(caret(), Place(150, 0));
    EXPECT_TRUE(caretCentred());
    // A variable: where VAR declares it. The caret just behind a name stands on it.
    placeCaret(200, 9);
    press(Qt::Key_F12);
    EXPECT_EQ(caret(), Place(0, 4));

    // Back through the places F12 was pressed, newest first; then nowhere further.
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caret(), Place(200, 9));
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caret(), Place(299, 6));
    EXPECT_TRUE(caretVisible());
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caret(), Place(299, 6));

    // Not on a label or variable: the caret stays and a tooltip says why.
    placeCaret(200, 1);
    press(Qt::Key_F12);
    EXPECT_EQ(caret(), Place(200, 1));
    EXPECT_EQ(note(), QStringLiteral("光标处没有标签或变量"));
    EXPECT_FALSE(editor->document()->isModified());
}

TEST_F(ScriptNavigationTest, CtrlClickGoesToTheDefinition)
{
    load(longScript(300));
    placeCaret(299, 0);
    editor->centerCursor();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(299, 6));
    EXPECT_EQ(caret(), Place(150, 0));
    EXPECT_TRUE(caretCentred());
    EXPECT_FALSE(editor->textCursor().hasSelection());
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caret().first, 299) << "back where the click was";
    EXPECT_GE(caret().second, 6);

    // A plain click only places the caret.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, pointAt(299, 6));
    EXPECT_EQ(caret().first, 299);
}

TEST_F(ScriptNavigationTest, ANameFromAnIncFileIsShownWhereItIsDefined)
{
    test::writeBytes(folder / "lib.txt", "// shared code\r\nshared:\r\nret\r\n");
    editor->setScriptFolder(folder.path());
    load(QStringLiteral("#inc \"lib.txt\"\njmp shared"));
    ASSERT_TRUE(editor->analysis().diagnostics.empty());
    placeCaret(1, 6);
    press(Qt::Key_F12);
    EXPECT_EQ(caret(), Place(1, 6));
    EXPECT_EQ(note(), QStringLiteral("标签“shared”定义在 #inc 文件“lib.txt”第 2 行"));
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caret(), Place(1, 6)) << "nothing to go back to";

    // Renaming it would part the script from the file: refused before any name is asked.
    const auto seen = test::answerModals([&] { press(Qt::Key_F2); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isMessageBox);
    EXPECT_EQ(seen[0].title, QStringLiteral("重命名"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(
        seen[0].text.startsWith(QStringLiteral("标签“shared”也出现在 #inc 文件“lib.txt”中")))
        << seen[0].text.toStdString();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("#inc \"lib.txt\"\njmp shared"));
    EXPECT_FALSE(editor->document()->isUndoAvailable());
}

TEST_F(ScriptNavigationTest, TheOtherUsesOfTheNameAtTheCaretHaveASoftBackground)
{
    load(QStringLiteral("var count\n"
                        "start:\n"
                        "mov count, 1\n"
                        "cmp \"😀\", count\n"
                        "jmp start\n"
                        "log \"count\""));
    placeCaret(2, 6);
    EXPECT_EQ(uses(), (std::vector<Span> {{0, 4, 9}, {3, 10, 15}}))
        << "the use at the caret itself is left plain; the emoji is two UTF-16 units";
    const QColor background = ScriptStyles(editor->palette()).useBackground();
    for (const QTextEdit::ExtraSelection &selection : editor->extraSelections())
        EXPECT_EQ(selection.format.background().color(), background);

    // The background moves with the caret, and a word that is no name has none.
    placeCaret(4, 9);
    EXPECT_EQ(uses(), (std::vector<Span> {{1, 0, 5}}));
    placeCaret(1, 2);
    EXPECT_EQ(uses(), (std::vector<Span> {{4, 4, 9}}));
    for (const Place &place : {Place(2, 1), Place(5, 6), Place(4, 1)}) {
        placeCaret(place.first, place.second);
        EXPECT_TRUE(uses().empty()) << place.first << ":" << place.second;
    }

    // An edit moves the names: nothing is shown at the old places until the check has run.
    placeCaret(2, 6);
    ASSERT_FALSE(uses().empty());
    QSignalSpy checked(editor, &ScriptEditor::checked);
    QTextCursor(editor->document()).insertText(QStringLiteral("// 计数\n"));
    EXPECT_TRUE(uses().empty());
    ASSERT_TRUE(checked.wait(2000));
    EXPECT_EQ(uses(), (std::vector<Span> {{1, 4, 9}, {4, 10, 15}}));
}

TEST_F(ScriptNavigationTest, UsesAreMarkedOnTheLinesOnTheScreen)
{
    load(longScript(2000));
    placeCaret(1, 5);
    const auto top = uses();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), Span(0, 4, 9));
    const int lastShown =
        editor->cursorForPosition(QPoint(0, editor->viewport()->height() - 1)).blockNumber();
    EXPECT_EQ(std::get<0>(top.back()), lastShown);
    EXPECT_LT(top.size(), 200u);

    // Scrolled to the end, the uses there are marked.
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
    const auto bottom = uses();
    ASSERT_FALSE(bottom.empty());
    EXPECT_EQ(std::get<0>(bottom.back()), 1998);
    EXPECT_GT(std::get<0>(bottom.front()), 1000);
}

TEST_F(ScriptNavigationTest, TheUsesBackgroundIsReadableOnLightAndDarkPalettes)
{
    for (const QPalette &palette : {QPalette(Qt::white), darkPalette()}) {
        const ScriptStyles styles(palette);
        const QColor base = palette.color(QPalette::Base);
        const QColor background = styles.useBackground();
        EXPECT_GE(contrast(background, base), 1.1) << "too faint to be seen";
        EXPECT_GE(contrast(palette.color(QPalette::Text), background), 4.5);
        for (const auto kind :
             {language::TokenKind::LabelDefinition, language::TokenKind::LabelReference,
              language::TokenKind::String, language::TokenKind::Number}) {
            EXPECT_GE(contrast(styles.token(kind).foreground().color(), background), 4.5)
                << static_cast<int>(kind);
        }
    }

    // The editor takes it from the palette it is drawn with.
    load(QStringLiteral("var x\nmov x, 1"));
    placeCaret(1, 4);
    editor->setPalette(darkPalette());
    QApplication::processEvents();
    const auto selections = editor->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].format.background().color(),
              ScriptStyles(darkPalette()).useBackground());
}

TEST_F(ScriptNavigationTest, CtrlGGoesToALineCountedFromOne)
{
    load(longScript(300));
    placeCaret(9, 3);
    auto seen = test::answerModals([&] { press(Qt::Key_G, Qt::ControlModifier); },
                                   {test::Answer::type(QStringLiteral("151"))});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isInputDialog);
    EXPECT_EQ(seen[0].title, QStringLiteral("转到行"));
    EXPECT_EQ(seen[0].inputMode, QInputDialog::IntInput);
    EXPECT_EQ(seen[0].labelText,
              QStringLiteral("行号（1 - 300，按引擎的行计，单独的 CR 不换行）："));
    EXPECT_EQ(seen[0].startValue, QStringLiteral("10"));
    EXPECT_EQ(seen[0].minimum, 1);
    EXPECT_EQ(seen[0].maximum, 300);
    EXPECT_EQ(caret(), Place(150, 0));
    EXPECT_TRUE(caretCentred());
    EXPECT_EQ(window->focusWidget(), editor);

    // Cancelled, the caret stays; Alt+Left goes back to where Ctrl+G was pressed.
    seen = test::answerModals([&] { press(Qt::Key_G, Qt::ControlModifier); },
                              {test::Answer::cancel()});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(caret(), Place(150, 0));
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caret(), Place(9, 3));
}

TEST_F(ScriptNavigationTest, F2RenamesEveryUseInOneUndoStepAndKeepsTheLineBreaks)
{
    // Each line keeps its own break; the emoji puts UTF-16 positions past code point columns.
    // The lone CR does not end the engine's line: MOV's source is "count\rcmp ...", whose
    // term "count\rcmp" is no use of the variable, and stays.
    const std::string script = "var count\nstart:\r\nmov count, count\rcmp \"\xF0\x9F\x98\x80\", "
                               "count\r\njmp start\nlog count";
    const std::string renamed = "var 总数\nstart:\r\nmov 总数, count\rcmp \"\xF0\x9F\x98\x80\", "
                                "总数\r\njmp start\nlog 总数";
    open(script);
    QTextDocument *document = editor->document();
    placeCaret(3, 13);
    auto seen = test::answerModals([&] { press(Qt::Key_F2); },
                                   {test::Answer::type(QStringLiteral("总数"))});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isInputDialog);
    EXPECT_EQ(seen[0].title, QStringLiteral("重命名"));
    EXPECT_EQ(seen[0].inputMode, QInputDialog::TextInput);
    EXPECT_EQ(seen[0].labelText, QStringLiteral("把变量“count”改名为："));
    EXPECT_EQ(seen[0].startValue, QStringLiteral("count"));
    EXPECT_EQ(window->scriptText(), renamed);
    EXPECT_EQ(caret().first, 3) << "the caret stays on its line";
    EXPECT_TRUE(document->isModified());
    // One undo step takes back every place, and brings back the breaks as they were.
    document->undo();
    EXPECT_EQ(window->scriptText(), script);
    EXPECT_FALSE(document->isModified());
    EXPECT_FALSE(document->isUndoAvailable());
    document->redo();
    EXPECT_EQ(window->scriptText(), renamed);
    QSignalSpy checked(editor, &ScriptEditor::checked);
    ASSERT_TRUE(checked.wait(2000));

    // A label, from its definition.
    placeCaret(1, 0);
    seen = test::answerModals([&] { press(Qt::Key_F2); },
                              {test::Answer::type(QStringLiteral("begin"))});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].labelText, QStringLiteral("把标签“start”改名为："));
    EXPECT_EQ(window->scriptText(),
              "var 总数\nbegin:\r\nmov 总数, count\rcmp \"\xF0\x9F\x98\x80\", "
              "总数\r\njmp begin\nlog 总数");

    document->undo();
    EXPECT_EQ(window->scriptText(), renamed);
    document->undo();
    EXPECT_EQ(window->scriptText(), script);
    EXPECT_FALSE(document->isUndoAvailable());
}

TEST_F(ScriptNavigationTest, ARefusedNameIsExplainedAndChangesNothing)
{
    const std::string script = "var count\nvar total\r\nmov count, 1\rlog count";
    struct Case
    {
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {"eax", "不能改名为“eax”：“eax”是寄存器名"},
        {"to tal", "不能改名为“to tal”：名字不能含空格或制表符"},
        {"total", "不能改名为“total”：已有变量“total”"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(script);
        placeCaret(3, 5);
        const auto seen = test::answerModals([&] { press(Qt::Key_F2); },
                                             {test::Answer::type(QString::fromUtf8(c.name))});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[1].isMessageBox);
        EXPECT_EQ(seen[1].title, QStringLiteral("重命名"));
        EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
        EXPECT_TRUE(seen[1].text.startsWith(QString::fromUtf8(c.message)))
            << seen[1].text.toStdString();
        EXPECT_EQ(window->scriptText(), script);
        EXPECT_FALSE(editor->document()->isUndoAvailable());
        EXPECT_FALSE(editor->document()->isModified());
    }

    // Cancelled, or on a word that is no name, nothing either.
    open(script);
    placeCaret(3, 5);
    auto seen = test::answerModals([&] { press(Qt::Key_F2); }, {test::Answer::cancel()});
    ASSERT_EQ(seen.size(), 1u);
    placeCaret(2, 1);
    seen = test::answerModals([&] { press(Qt::Key_F2); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(note(), QStringLiteral("光标处没有标签或变量"));
    EXPECT_EQ(window->scriptText(), script);
    EXPECT_FALSE(editor->document()->isUndoAvailable());
}

TEST_F(ScriptNavigationTest, ANameWorthASecondLookIsAskedAbout)
{
    const std::string script = "var count\nmov count, 1";
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        open(script);
        placeCaret(1, 5);
        const auto seen = test::answerModals(
            [&] { press(Qt::Key_F2); },
            {test::Answer::type(QStringLiteral("abc")), test::Answer::press(answer)});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(seen[1].text.contains(QStringLiteral("十六进制数")))
            << seen[1].text.toStdString();
        EXPECT_TRUE(seen[1].text.endsWith(QStringLiteral("仍要改名为“abc”吗？")));
        EXPECT_EQ(window->scriptText(),
                  answer == QMessageBox::Yes ? "var abc\nmov abc, 1" : script);
    }
}

TEST_F(ScriptNavigationTest, CtrlDotAppliesTheFixTheTooltipNames)
{
    load(QStringLiteral("mvo eax, 1\nmov EBP, EBX\nlog eax"));
    const auto &findings = editor->analysis().diagnostics;
    ASSERT_EQ(findings.size(), 2u);
    ASSERT_EQ(findings[0].fixes.size(), 1u);
    // The tooltip names the key and the fix.
    const QPoint at = pointAt(0, 1);
    EXPECT_EQ(editor->toolTipAt(at),
              QString::fromStdString(findings[0].message)
                  + QStringLiteral("\n按 Ctrl+. 改为 mov（仅为建议）"));

    QTextDocument *document = editor->document();
    placeCaret(0, 3);
    // The nearest name is a guess: chosen from the menu.
    EXPECT_EQ(pressCtrlDotAndAnswer(Qt::Key_Return), QStringList {QStringLiteral("改为 mov")});
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mov eax, 1\nmov EBP, EBX\nlog eax"));
    EXPECT_FALSE(editor->isCheckPending()) << "checked again at once";
    EXPECT_EQ(editor->analysis().diagnostics.size(), 1u);

    // A fix of two places on one line, certain: applied at once, with no menu.
    placeCaret(1, 10);
    EXPECT_TRUE(pressCtrlDotAndAnswer(Qt::Key_Escape).isEmpty());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mov eax, 1\nmov ebp, ebx\nlog eax"));
    EXPECT_TRUE(editor->analysis().diagnostics.empty());

    // Nothing to fix here.
    placeCaret(2, 1);
    const int steps = document->availableUndoSteps();
    press(Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(note(), QStringLiteral("光标处没有能自动修正的标记"));
    EXPECT_EQ(document->availableUndoSteps(), steps);

    // Each fix is one undo step.
    document->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mov eax, 1\nmov EBP, EBX\nlog eax"));
    document->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mvo eax, 1\nmov EBP, EBX\nlog eax"));
    EXPECT_FALSE(document->isUndoAvailable());
}

TEST_F(ScriptNavigationTest, CtrlDotOffersASuggestionInAMenu)
{
    load(QStringLiteral("mvo eax, 1\nlog eax"));
    ASSERT_EQ(editor->analysis().diagnostics.size(), 1u);
    QTextDocument *document = editor->document();
    const int steps = document->availableUndoSteps();

    // Escape applies nothing.
    placeCaret(0, 1);
    EXPECT_EQ(pressCtrlDotAndAnswer(Qt::Key_Escape), QStringList {QStringLiteral("改为 mov")});
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mvo eax, 1\nlog eax"));
    EXPECT_EQ(document->availableUndoSteps(), steps);

    // The entry chosen is applied, one undo step, and the script is checked again.
    EXPECT_EQ(pressCtrlDotAndAnswer(Qt::Key_Return), QStringList {QStringLiteral("改为 mov")});
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mov eax, 1\nlog eax"));
    EXPECT_FALSE(editor->isCheckPending());
    EXPECT_TRUE(editor->analysis().diagnostics.empty());
    document->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("mvo eax, 1\nlog eax"));
    EXPECT_FALSE(document->isUndoAvailable());
}

} // namespace
} // namespace quorvane
