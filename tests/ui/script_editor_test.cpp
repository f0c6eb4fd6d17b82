/*
 * Drives the script editor inside a real main window and reads back what a user would see:
 * character formats, tooltips, completion entries and the text itself. Each test gets a fresh
 * temporary folder holding a small command catalogue, loads a script and waits for the editor's
 * checked signal before looking at findings. Colouring is expected as soon as the text or palette
 * changes, while wavy marks for mistakes come with the later check, so the order of edits, waits
 * and expectations matters. Expected colours are taken from ScriptStyles built on the palette in
 * use, not written out as values.
 */
#include "core/temp_folder.h"
#include "editor/script_editor.h"
#include "editor/script_highlighter.h"
#include "editor/script_styles.h"
#include "main_window/main_window.h"
#include "palettes.h"
#include "platform/code_page.h"
#include "platform/qt/qt_text.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCompleter>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace quorvane {
namespace {

using test::contrast;
using test::darkPalette;

// cmdtotal holds the highest index, not the number of commands: 4 goes with the five entries 0 to
// 4. An extra command must be added while the text still ends in the [commands] section, so "BAR"
// becomes "5=BAR" and cmdtotal=4 turns into cmdtotal=5 before [args] is appended. The extra
// command gets no [args] or [info] entry.
std::string catalogueBytes(std::string_view extraCommand = {})
{
    std::string text = "[total]\r\ncmdtotal=4\r\n[commands]\r\n0=MOV\r\n1=MSG\r\n2=MSGYN\r\n"
                       "3=JMP\r\n4=LOG\r\n";
    if (!extraCommand.empty()) {
        text.replace(text.find("cmdtotal=4"), 10, "cmdtotal=5");
        text.append("5=").append(extraCommand).append("\r\n");
    }
    text += "[args]\r\n0=MOV dest, src\r\n1=MSG message\r\n2=MSGYN message\r\n3=JMP label\r\n"
            "4=LOG src\r\n[info]\r\n0=复制一个值\r\n1=显示消息\r\n3=跳到标签\r\n";
    return encodeCodePage(text)->bytes();
}

class ScriptEditorTest : public ::testing::Test
{
protected:
    // The catalogue is written before the window is given the folder, so it is there from the
    // start. A failed assertion here keeps the test body from running, which is why the tests use
    // editor without checking it.
    void SetUp() override
    {
        test::writeBytes(folder / "Chinese.lst", catalogueBytes());
        window = std::make_unique<MainWindow>(folder.path());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor = window->findChild<ScriptEditor *>(QStringLiteral("Text2"));
        ASSERT_TRUE(editor);
        editor->setFocus();
    }

    // Sets the text and waits for its check.
    void load(const QString &text)
    {
        // wait() counts only signals that arrive while it runs, so this relies on the check being
        // run later from the event loop and not inside setPlainText. The text must also differ
        // from what the editor holds. A failed assertion leaves only this helper; the calling test
        // goes on.
        QSignalSpy checked(editor, &ScriptEditor::checked);
        editor->setPlainText(text);
        ASSERT_TRUE(checked.wait(2000));
    }

    // Lines count from zero, as in the findings' ranges. A number past the end gives an invalid
    // block.
    QTextBlock line(int number) const { return editor->document()->findBlockByNumber(number); }

    // The format the layout draws a character of a line with.
    QTextCharFormat formatAt(int number, int position) const
    {
        // These are the extra formats laid over the text, not the document's own character
        // formats, so reading them shows the highlighting alone. A range covers start up to but
        // not including start + length, in UTF-16 units. Where no range covers the position a
        // default format comes back, with no underline and normal weight.
        const auto ranges = line(number).layout()->formats();
        for (const QTextLayout::FormatRange &range : ranges) {
            if (position >= range.start && position < range.start + range.length)
                return range.format;
        }
        return {};
    }

    // The middle of a character, in viewport coordinates.
    QPoint pointAt(int number, int position) const
    {
        // The middle lies halfway between the caret's place before the character and its place
        // after it. The position must therefore be that of a character on the line: from the
        // line's end the cursor would step to the next line and the two edges would not belong
        // together.
        QTextCursor cursor(line(number));
        cursor.setPosition(line(number).position() + position);
        const QRect left = editor->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect right = editor->cursorRect(cursor);
        return {(left.left() + right.left()) / 2, left.center().y()};
    }

    // The tooltip the pointer resting on a character shows.
    QString toolTipAt(int number, int position)
    {
        const QPoint at = pointAt(number, position);
        // The event goes through the viewport as a resting pointer's would, then toolTipAt is
        // asked directly for the same point. Comparing both ties the text the tests expect to the
        // tooltip really on the screen.
        QHelpEvent help(QEvent::ToolTip, at, editor->viewport()->mapToGlobal(at));
        QApplication::sendEvent(editor->viewport(), &help);
        const QString text = editor->toolTipAt(at);
        // With nothing to explain, a tooltip left from an earlier call may take a moment to
        // disappear, so its going is waited for. Otherwise the shown text is compared after
        // toolTipText has converted it, since the tooltip holds markup and not the plain text.
        if (text.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        else
            EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text() == toolTipText(text));
        return text;
    }

    // The position counts UTF-16 units within the line; the cursor wants one counted from the
    // start of the document, hence the line's own position is added.
    void placeCaret(int number, int position)
    {
        QTextCursor cursor(line(number));
        cursor.setPosition(line(number).position() + position);
        editor->setTextCursor(cursor);
    }

    std::vector<std::string> candidates() const
    {
        std::vector<std::string> names;
        // The completion model holds just the rows that match the current prefix, in the order the
        // popup lists them, so tests can compare order as well as content.
        QAbstractItemModel *model = editor->completer()->completionModel();
        for (int row = 0; row < model->rowCount(); ++row)
            names.push_back(model->index(row, 0).data().toString().toStdString());
        return names;
    }

    QAbstractItemView *popup() const { return editor->completer()->popup(); }

    // Declared before the window so that it is destroyed after it: the window never outlives the
    // folder it was given.
    test::TempFolder folder;
    std::unique_ptr<MainWindow> window;
    // Found among the window's children and owned there; valid only as long as window is.
    ScriptEditor *editor = nullptr;
};

TEST_F(ScriptEditorTest, LinesCarryTheFormatsOfTheirTokensAndMarks)
{
    load(QStringLiteral("mov eax, 1 // set\n"
                        "foo eax\n"
                        "/* open\n"
                        "mov still comment */\n"
                        "msg \"😀\" , 2"));
    const ScriptStyles styles(editor->palette());
    // Built from the editor's own palette, so the expectations hold under whatever theme the tests
    // run with.
    const auto command = styles.token(language::TokenKind::KnownCommand);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(formatAt(0, i).foreground(), command.foreground()) << i;
        EXPECT_EQ(formatAt(0, i).fontWeight(), QFont::Bold) << i;
    }
    EXPECT_EQ(formatAt(0, 4).foreground(),
              styles.token(language::TokenKind::Register).foreground());
    const auto comment = styles.token(language::TokenKind::Comment);
    EXPECT_EQ(formatAt(0, 11).foreground(), comment.foreground());
    EXPECT_TRUE(formatAt(0, 16).fontItalic());
    EXPECT_NE(formatAt(0, 10).foreground(), comment.foreground()) << "the blank before //";
    EXPECT_NE(formatAt(0, 0).underlineStyle(), QTextCharFormat::WaveUnderline);

    // The unknown word, and only it, has the error's wavy line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(formatAt(1, i).underlineStyle(), QTextCharFormat::WaveUnderline) << i;
        EXPECT_EQ(formatAt(1, i).underlineColor(), styles.markColour(language::Severity::Error));
    }
    EXPECT_NE(formatAt(1, 4).underlineStyle(), QTextCharFormat::WaveUnderline);

    // The block comment carries to the next line and ends there.
    EXPECT_EQ(formatAt(3, 0).foreground(), comment.foreground());
    EXPECT_NE(formatAt(3, 0).fontWeight(), QFont::Bold);

    // Columns count the emoji as one character, the editor's text as two.
    const QString last = line(4).text();
    // Counted in code points the 2 stands at 10, but the emoji takes two UTF-16 units and moves it
    // to 11. A mark placed without that conversion would fall on the blank before the 2.
    ASSERT_EQ(last.indexOf(QLatin1Char('2')), 11);
    EXPECT_EQ(formatAt(4, 11).underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(formatAt(4, 11).underlineColor(), styles.markColour(language::Severity::Error));
    EXPECT_NE(formatAt(4, 3).underlineStyle(), QTextCharFormat::WaveUnderline);
}

TEST_F(ScriptEditorTest, StylesAreReadableOnLightAndDarkPalettes)
{
    for (const QPalette &palette : {QPalette(Qt::white), darkPalette()}) {
        const QColor base = palette.color(QPalette::Base);
        const ScriptStyles styles(palette);
        // The cast relies on the token kinds being numbered without gaps from zero up to
        // tokenKindCount.
        for (int kind = 0; kind < language::tokenKindCount; ++kind) {
            const QTextCharFormat &format = styles.token(static_cast<language::TokenKind>(kind));
            // A kind without a foreground of its own is passed over, because foreground() would
            // then return a default brush whose black says nothing about how the text is drawn.
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                EXPECT_GE(contrast(format.foreground().color(), base), 4.5) << kind;
            }
        }
        for (const auto severity : {language::Severity::Error, language::Severity::Warning})
            EXPECT_GE(contrast(styles.markColour(severity), base), 3.0);
    }

    // The editor takes the set that fits the palette it is given.
    load(QStringLiteral("mov eax, 1\nfoo eax"));
    // Nothing is waited for after this call: the colours and the mark already there must both
    // change with the palette, without a new check.
    editor->setPalette(darkPalette());
    const ScriptStyles dark(darkPalette());
    EXPECT_EQ(formatAt(0, 0).foreground(),
              dark.token(language::TokenKind::KnownCommand).foreground());
    EXPECT_EQ(formatAt(1, 0).underlineColor(), dark.markColour(language::Severity::Error));
    // If the light and dark sets were the same, the expectations above would hold even for an
    // editor that ignored the new palette.
    EXPECT_NE(
        dark.token(language::TokenKind::KnownCommand).foreground(),
        ScriptStyles(QPalette(Qt::white)).token(language::TokenKind::KnownCommand).foreground());
}

// Lines between EXEC and ENDE are assembler text: the check finds no commands there, and the
// highlighting shows none.
TEST_F(ScriptEditorTest, AnExecBlockIsColouredAsTheCheckReadsIt)
{
    load(QStringLiteral("exec\n"
                        "mov eax, 1 // kept\n"
                        "foo eax\n"
                        "ende\n"
                        "foo eax"));
    const ScriptStyles styles(editor->palette());
    const auto command = styles.token(language::TokenKind::KnownCommand);
    const auto comment = styles.token(language::TokenKind::Comment);
    // Looks for a wavy line anywhere in the line. length() also counts the line's separator, which
    // does no harm as formatAt answers with a default format there.
    const auto hasMark = [&](int number) {
        for (int i = 0; i < line(number).length(); ++i) {
            if (formatAt(number, i).underlineStyle() == QTextCharFormat::WaveUnderline)
                return true;
        }
        return false;
    };
    EXPECT_EQ(formatAt(0, 0).foreground(), command.foreground());
    for (const int number : {1, 2}) {
        // Seven characters take in the command word and its operand, "mov eax" and "foo eax".
        for (int i = 0; i < 7; ++i) {
            EXPECT_NE(formatAt(number, i).foreground(), command.foreground()) << number << i;
            EXPECT_NE(formatAt(number, i).fontWeight(), QFont::Bold) << number << i;
        }
        EXPECT_FALSE(hasMark(number)) << number;
    }
    EXPECT_EQ(formatAt(1, 11).foreground(), comment.foreground()) << "a comment stays one";
    EXPECT_EQ(formatAt(3, 0).foreground(), command.foreground());
    ASSERT_EQ(editor->analysis().diagnostics.size(), 1u);
    EXPECT_EQ(editor->analysis().diagnostics[0].range.line, 4);
    EXPECT_TRUE(hasMark(4));

    // Without its EXEC the block's lines are commands again, coloured and checked as such.
    QSignalSpy checked(editor, &ScriptEditor::checked);
    // The selection runs to the start of the next line and so takes the line break too. Removing
    // it moves each line up by one: the two "foo eax" lines, 2 and 4 before, are now 1 and 3,
    // where the marks are expected after the check.
    QTextCursor first(line(0));
    first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    first.removeSelectedText();
    EXPECT_EQ(formatAt(0, 0).foreground(), command.foreground());
    EXPECT_EQ(formatAt(0, 0).fontWeight(), QFont::Bold);
    ASSERT_TRUE(checked.wait(2000));
    EXPECT_TRUE(hasMark(1));
    EXPECT_TRUE(hasMark(3));
}

// A byte-order mark before the first line is the check's one finding there; the command
// after it is coloured, and explained, as the check reads it.
TEST_F(ScriptEditorTest, TheFirstLineAfterAByteOrderMarkIsReadAsTheCheckReadsIt)
{
    // The mark is a character of the line's text, so the mark sits at position 0 and the letters
    // of MOV at 1 to 3.
    load(QStringLiteral("\uFEFFmov eax, 1\n\uFEFFmov eax, 1"));
    const ScriptStyles styles(editor->palette());
    const auto command = styles.token(language::TokenKind::KnownCommand);
    ASSERT_EQ(editor->analysis().diagnostics.size(), 2u);
    EXPECT_EQ(editor->analysis().diagnostics[0].range.line, 0);
    EXPECT_EQ(formatAt(0, 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(formatAt(0, i).foreground(), command.foreground()) << i;
        EXPECT_NE(formatAt(0, i).underlineStyle(), QTextCharFormat::WaveUnderline) << i;
    }
    auto *list = window->findChild<QListWidget *>(QStringLiteral("List1"));
    auto *details = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    // Row 0 is MOV; selecting it fills the details pane with the text the tooltip has to match.
    list->setCurrentRow(0);
    EXPECT_EQ(toolTipAt(0, 2), details->toPlainText());
    // On any other line the character is part of the command word, as the engine reads it.
    EXPECT_NE(formatAt(1, 1).foreground(), command.foreground());
    EXPECT_EQ(editor->analysis().diagnostics[1].range.line, 1);
}

TEST_F(ScriptEditorTest, TooltipsExplainMarksAndCommandWords)
{
    load(QStringLiteral("mov eax, 1\nfoo eax\njmp nowhere"));
    const auto &findings = editor->analysis().diagnostics;
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(toolTipAt(1, 1), QString::fromStdString(findings[0].message));

    // As the details pane shows the same command.
    auto *list = window->findChild<QListWidget *>(QStringLiteral("List1"));
    auto *details = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    list->setCurrentRow(0);
    EXPECT_EQ(toolTipAt(0, 1), details->toPlainText());
    EXPECT_TRUE(toolTipAt(0, 5).isEmpty()) << "a register has no tooltip";

    // On a marked operand its message; on the command word of that line, the command.
    list->setCurrentRow(3);
    EXPECT_EQ(toolTipAt(2, 6), QString::fromStdString(findings[1].message));
    EXPECT_EQ(toolTipAt(2, 0), details->toPlainText());

    // Script text that looks like markup is shown as the characters it is.
    load(QStringLiteral("<b>bold</b><img/src=x> 1"));
    const QString plain = toolTipAt(0, 2);
    ASSERT_TRUE(plain.contains(QStringLiteral("<b>bold</b>"))) << plain.toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")))
        << QToolTip::text().toStdString();
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("<img")));
}

// As the language server's hover: the line that defines a label or variable, in the script or
// in the #inc file the check read.
TEST_F(ScriptEditorTest, TooltipsShowTheLineThatDefinesAName)
{
    test::writeBytes(folder / "lib.txt", "// library\r\nshared:\r\nret\r\n");
    // Set before the text is loaded, so that the check finds lib.txt when it meets the #inc line.
    editor->setScriptFolder(folder.path());
    load(QStringLiteral("#inc \"lib.txt\"\nstart:\nvar x\njmp start\nmov x, 1\njmp shared"));
    EXPECT_EQ(toolTipAt(3, 5), QStringLiteral("start:"));
    EXPECT_EQ(toolTipAt(4, 4), QStringLiteral("var x"));
    // A definition from another file is headed by the file's name and the line counted from one:
    // "shared:" follows one comment line, hence 2. Definitions in the script itself have no such
    // heading.
    EXPECT_EQ(toolTipAt(5, 6), QStringLiteral("lib.txt:2\nshared:"));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("List1"));
    auto *details = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    list->setCurrentRow(3);
    EXPECT_EQ(toolTipAt(3, 1), details->toPlainText()) << "the command word: its details alone";

    // Edited and not checked yet: the tooltip is of the text as it is.
    QTextCursor(editor->document()).insertText(QStringLiteral("\n"));
    ASSERT_TRUE(editor->isCheckPending());
    EXPECT_EQ(toolTipAt(4, 5), QStringLiteral("start:"));
    EXPECT_EQ(toolTipAt(5, 4), QStringLiteral("var x"));
}

TEST_F(ScriptEditorTest, CtrlSpaceListsTheMatchingNamesAndInserts)
{
    struct Case
    {
        const char *script;
        // Line and column count from zero and give the caret's place when Ctrl+Space is pressed.
        int line;
        int column;
        std::vector<std::string> names;
        std::vector<Qt::Key> keys; // then pressed in the popup
        const char *result;
    };
    // The first entry is chosen when the list opens: for "MS" Return alone gives MSG, while for
    // "ms" Down moves on to MSGYN. That one is inserted as "msgyn", following the lower case
    // typed, whereas "cu" still becomes CURRENTDIR. An empty prefix lists all the commands, Escape
    // leaves the text alone, and Up on the first register keeps eax chosen.
    const Case cases[] = {
        {"ms", 0, 2, {"MSG", "MSGYN"}, {Qt::Key_Down, Qt::Key_Return}, "msgyn"},
        {"MS", 0, 2, {"MSG", "MSGYN"}, {Qt::Key_Return}, "MSG"},
        {"MOV x, 1\nLOG x\n",
         2,
         0,
         {"JMP", "LOG", "MOV", "MSG", "MSGYN"},
         {Qt::Key_Tab},
         "MOV x, 1\nLOG x\nJMP"},
        {"gpi cu", 0, 6, {"CURRENTDIR"}, {Qt::Key_Return}, "gpi CURRENTDIR"},
        {"  m", 0, 3, {"MOV", "MSG", "MSGYN"}, {Qt::Key_Escape}, "  m"},
        {"start:\nstop:\njmp st",
         2,
         6,
         {"start", "stop"},
         {Qt::Key_Tab},
         "start:\nstop:\njmp start"},
        {"var total\nlog to", 1, 6, {"total"}, {Qt::Key_Return}, "var total\nlog total"},
        {"var count\nmov e",
         1,
         5,
         {"eax", "ebp", "ebx", "ecx", "edi", "edx", "eip", "es", "esi", "esp"},
         {Qt::Key_Up, Qt::Key_Enter},
         "var count\nmov eax"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        load(QString::fromUtf8(c.script));
        // Has to follow load, since setting the text puts the caret back at the start.
        placeCaret(c.line, c.column);
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup()->isVisible(); }));
        EXPECT_EQ(candidates(), c.names);
        for (const Qt::Key key : c.keys)
            QTest::keyClick(popup(), key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup()->isVisible(); }));
        EXPECT_EQ(editor->toPlainText().toStdString(), c.result);
        EXPECT_EQ(window->focusWidget(), editor) << "the focus stays in the editor";
        // The popup is a window of its own, so the main window is made active again before the
        // next case sends keys to the editor.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
}

TEST_F(ScriptEditorTest, TypingNarrowsTheListAndNothingOpensByItself)
{
    load(QString());
    QTest::keyClicks(editor, QStringLiteral("m"));
    EXPECT_FALSE(popup()->isVisible());
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup()->isVisible(); }));
    EXPECT_EQ(candidates().size(), 3u);
    // The keys are sent to the open popup and still have to reach the editor's text: "m" with its
    // three matches becomes "msg" with two. The "x" then leaves no match, which closes the list
    // but keeps the letter.
    QTest::keyClicks(popup(), QStringLiteral("sg"));
    EXPECT_EQ(editor->toPlainText().toStdString(), "msg");
    EXPECT_EQ(candidates(), (std::vector<std::string> {"MSG", "MSGYN"}));
    QTest::keyClicks(popup(), QStringLiteral("x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup()->isVisible(); }));
    EXPECT_EQ(editor->toPlainText().toStdString(), "msgx");
}

TEST_F(ScriptEditorTest, AnEditThatFixesAMistakeClearsItsMarkAndRepaintsOnlyItsLine)
{
    load(QStringLiteral("mov eax, 1\nfoo eax\nlog eax"));
    ASSERT_EQ(formatAt(1, 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    // From the line's start three deletions take away "foo" and leave " eax"; typing "log" then
    // makes the line correct.
    placeCaret(1, 0);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Delete);
    // The edited line keeps no stale mark while the check waits.
    EXPECT_NE(formatAt(1, 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    QTest::keyClicks(editor, QStringLiteral("log"));

    auto *layout = editor->document()->documentLayout();
    QSignalSpy lines(layout, &QAbstractTextDocumentLayout::updateBlock);
    QSignalSpy whole(layout, &QAbstractTextDocumentLayout::update);
    QSignalSpy checked(editor, &ScriptEditor::checked);
    ASSERT_TRUE(checked.wait(2000));
    EXPECT_TRUE(editor->analysis().diagnostics.empty());
    EXPECT_NE(formatAt(1, 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(
        formatAt(1, 0).foreground(),
        ScriptStyles(editor->palette()).token(language::TokenKind::KnownCommand).foreground());
    for (const auto &signal : lines)
        EXPECT_EQ(signal.at(0).value<QTextBlock>().blockNumber(), 1);
    EXPECT_EQ(whole.count(), 0);
}

TEST_F(ScriptEditorTest, ACommandAddedToTheCatalogueIsKnownAtTheNextCheck)
{
    load(QStringLiteral("mov eax, 1\nbar eax"));
    ASSERT_EQ(editor->analysis().diagnostics.size(), 1u);
    test::writeBytes(folder / "Chinese.lst", catalogueBytes("BAR"));
    QSignalSpy checked(editor, &ScriptEditor::checked);
    // The blank at the end changes no command; it is there to set off a check, which must then use
    // the catalogue just rewritten with BAR as entry 5.
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" "));
    ASSERT_TRUE(checked.wait(2000));
    EXPECT_TRUE(editor->analysis().diagnostics.empty());
    EXPECT_NE(formatAt(1, 0).underlineStyle(), QTextCharFormat::WaveUnderline);
}

TEST_F(ScriptEditorTest, TheDoubleClickInsertionIsColouredAndChecked)
{
    load(QStringLiteral("log eax"));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("List1"));
    const QPoint row = list->visualItemRect(list->item(0)).center();
    QSignalSpy checked(editor, &ScriptEditor::checked);
    // A real double click delivers a plain click first, so both are sent, at the middle of the row
    // for MOV.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    ASSERT_EQ(editor->toPlainText().toStdString(), "log eax\nMOV");
    const ScriptStyles styles(editor->palette());
    // Looked at before waiting: the inserted word must have its colour at once, while its mark is
    // expected only after the check below.
    EXPECT_EQ(formatAt(1, 0).foreground(),
              styles.token(language::TokenKind::KnownCommand).foreground());
    ASSERT_TRUE(checked.wait(2000));
    // MOV without its operands is a mistake the check finds.
    ASSERT_EQ(editor->analysis().diagnostics.size(), 1u);
    EXPECT_EQ(editor->analysis().diagnostics[0].range.line, 1);
    EXPECT_EQ(formatAt(1, 0).underlineStyle(), QTextCharFormat::WaveUnderline);
}

TEST_F(ScriptEditorTest, IncludedFilesAreReadFromTheScriptsFolder)
{
    test::writeBytes(folder / "lib.txt", "shared:\r\nret\r\n");
    const QString script = QStringLiteral("#inc \"lib.txt\"\njmp shared\n#inc \"gone.txt\"");
    load(script);
    EXPECT_TRUE(editor->analysis().diagnostics.empty()) << "with no folder nothing is known";

    editor->setScriptFolder(folder.path());
    // Emptied so that loading the same script counts as a change and is checked again, this time
    // with the folder known.
    editor->clear();
    load(script);
    const auto &findings = editor->analysis().diagnostics;
    ASSERT_EQ(findings.size(), 1u);
    // With the folder set, "shared" is found in lib.txt, and what remains is the #inc of gone.txt,
    // a file the test never writes.
    EXPECT_EQ(findings[0].range.line, 2);
    EXPECT_EQ(findings[0].severity, language::Severity::Warning);
}

TEST_F(ScriptEditorTest, MarksFollowTheSettingsFileBesideTheScriptButNotItsCatalogue)
{
    std::filesystem::create_directories(folder / "scripts");
    test::writeBytes(folder / "other.lst", catalogueBytes("BAR"));
    // The settings file lies in the folder above the script's own, and must be found from there.
    // Its catalogue entry names a list that does contain BAR, which shows that the editor does not
    // take it up.
    test::writeBytes(folder / ".quorvane.toml",
                     "disable = [\"hex-prefix\"]\ncatalogue = \"other.lst\"\n");
    editor->setScriptFolder(folder / "scripts");
    const QString script = QStringLiteral("mov x, 0x10\nbar 1\nmsg x, 1\n");
    // Reads the analysis anew at each call, so it reports the findings of the latest load.
    const auto codes = [&] {
        std::vector<std::string_view> found;
        for (const auto &finding : editor->analysis().diagnostics)
            found.push_back(finding.code);
        return found;
    };
    load(script);
    EXPECT_EQ(codes(), (std::vector<std::string_view> {"unknown-command", "single-operand-comma"}))
        << "BAR stays unknown: the editor's catalogue is the one beside the program";
    // Position 7 is the start of 0x10, which stays unmarked because hex-prefix is disabled.
    EXPECT_EQ(formatAt(0, 7).underlineStyle(), QTextCharFormat::NoUnderline);

    // The rewritten file has to take effect at the next check. It lets through errors only, so the
    // second line's surplus operands are reported and nothing is for the first.
    test::writeBytes(folder / ".quorvane.toml", "severity = \"error\"\n");
    editor->clear();
    load(QStringLiteral("mov x, [esp]+4\nlog eax, 1, 2\n"));
    EXPECT_EQ(codes(), std::vector<std::string_view> {"operand-count"});
}

TEST_F(ScriptEditorTest, HighlightingLeavesTextModifiedStateAndUndoAlone)
{
    window->setScriptText("mov eax, 1\r\nfoo eax\r\n/* x");
    // Created after the text is set, which misses nothing because the check runs later from the
    // event loop.
    QSignalSpy checked(editor, &ScriptEditor::checked);
    ASSERT_TRUE(checked.wait(2000));
    QTextDocument *document = editor->document();
    EXPECT_FALSE(document->isModified());
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_EQ(window->scriptText(), "mov eax, 1\r\nfoo eax\r\n/* x");

    placeCaret(1, 7);
    QTest::keyClicks(editor, QStringLiteral("x"));
    // Steps and caret are noted between the typing and its check, so a difference afterwards could
    // only come from applying the check's result.
    const int steps = document->availableUndoSteps();
    const QTextCursor caret = editor->textCursor();
    ASSERT_TRUE(checked.wait(2000));
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(document->availableUndoSteps(), steps);
    EXPECT_EQ(editor->textCursor(), caret);
    EXPECT_EQ(window->scriptText(), "mov eax, 1\r\nfoo eaxx\r\n/* x");

    document->undo();
    EXPECT_EQ(window->scriptText(), "mov eax, 1\r\nfoo eax\r\n/* x");
    EXPECT_FALSE(document->isModified());
    // A new undoable change after an undo would throw away the redo step, so its being there shows
    // that recolouring the restored text was not recorded as an edit.
    EXPECT_TRUE(document->isRedoAvailable());
}

} // namespace
} // namespace quorvane
