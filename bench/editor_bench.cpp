// The script editor's own work on long scripts and a full catalogue, through the real main
// window on Qt's offscreen platform.
#include "bench_catalogue.h"
#include "editor/script_editor.h"
#include "editor/script_navigator.h"
#include "main_window/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace quorvane::bench {
namespace {

// The shipped catalogue, in a folder of its own: the window writes to it when it closes.
class ShippedCatalogueFolder
{
public:
    ShippedCatalogueFolder()
        : m_folder(1)
    {
        std::filesystem::copy_file(std::filesystem::path(QUORVANE_PROGRAM_DIR) / "Chinese.lst",
                                   m_folder.catalogue(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path &path() const { return m_folder.path(); }

private:
    CatalogueFolder m_folder;
};

// Ten thousand lines as scripts are written: comments, declarations, jumps to labels,
// searches, strings, and now and then a mistake (one line in a hundred). With shared, one
// variable declared on the first line is logged in every part, a thousand times in all.
std::string longScript(bool shared = false)
{
    std::string script;
    for (int part = 0; part < 1000; ++part) {
        const std::string n = std::to_string(part);
        script += shared && part == 0 ? std::string("var count\r\n")
                                      : "// 第 " + n + " 段：查找 POPAD，断在其上\r\n";
        script += "var x" + n + "\r\nmov x" + n + ", [eip]\r\nand x" + n + ", 0FF\r\ncmp x" + n
            + ", 60\r\njne skip_" + n + "\r\nfindop eip, #61#\r\n";
        script += shared ? "log count\r\n" : "log \"找到 POPAD\"\r\n";
        script += part % 10 == 0 ? "fnid eip, #6A00#\r\n" : "bp $RESULT\r\n";
        script += "skip_" + n + ":\r\n";
    }
    script.erase(script.size() - 2);
    return script;
}

bool lastLineHighlighted(const QPlainTextEdit *editor)
{
    return !editor->document()->lastBlock().layout()->formats().isEmpty();
}

struct Editor
{
    explicit Editor(const std::filesystem::path &folder)
        : window(folder)
    {
        window.show();
        editor = window.findChild<ScriptEditor *>(QStringLiteral("Text2"));
    }
    void press(int key, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &release);
    }
    void placeCaret(int line)
    {
        QTextCursor caret(editor->document()->findBlockByNumber(line));
        caret.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(caret);
    }
    void placeCaret(int line, int position)
    {
        QTextCursor caret(editor->document()->findBlockByNumber(line));
        caret.setPosition(caret.block().position() + position);
        editor->setTextCursor(caret);
    }
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(editor, &release);
    }
    int caretLine() const { return editor->textCursor().blockNumber(); }

    MainWindow window;
    ScriptEditor *editor = nullptr;
};

void openLongScript(benchmark::State &state)
{
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    const std::string script = longScript();
    for (auto _ : state) {
        state.PauseTiming();
        editor.editor->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        editor.window.setScriptText(script);
        editor.editor->viewport()->repaint();
    }
    if (editor.editor->document()->blockCount() != 10000 || !lastLineHighlighted(editor.editor))
        state.SkipWithError("the script was not shown highlighted");
}
BENCHMARK(openLongScript)->Unit(benchmark::kMillisecond);

void openLongScriptUntilChecked(benchmark::State &state)
{
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    const std::string script = longScript();
    for (auto _ : state) {
        state.PauseTiming();
        editor.editor->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        editor.window.setScriptText(script);
        editor.editor->checkNow();
        editor.editor->viewport()->repaint();
    }
    if (editor.editor->analysis().diagnostics.size() != 100)
        state.SkipWithError("the check did not mark the mistakes");
}
BENCHMARK(openLongScriptUntilChecked)->Unit(benchmark::kMillisecond);

// One character typed and taken back in turn, in the middle of the script: the edit, its
// line coloured again and the check scheduled. With argument 1 the viewport is painted after
// each keystroke too; with 0 the paint is left to the event loop.
void keystrokeInLongScript(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    editor.window.setScriptText(longScript());
    editor.editor->checkNow();
    editor.placeCaret(5003);
    if (paint)
        editor.editor->centerCursor();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            editor.press(Qt::Key_Backspace);
        else
            editor.press(Qt::Key_X, QStringLiteral("x"));
        typed = !typed;
        if (paint)
            editor.editor->viewport()->repaint();
    }
    if (!editor.editor->isCheckPending())
        state.SkipWithError("no check was scheduled");
}
BENCHMARK(keystrokeInLongScript)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same keystroke right after a check, with the uses of the name at the caret marked:
// the keystroke also takes their background away.
void keystrokeWithUsesShown(benchmark::State &state)
{
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    editor.window.setScriptText(longScript(true));
    editor.editor->checkNow();
    editor.placeCaret(5007);
    editor.editor->centerCursor();
    bool shown = true;
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (typed)
            editor.press(Qt::Key_Backspace);
        editor.editor->checkNow();
        shown = shown && !editor.editor->extraSelections().isEmpty();
        state.ResumeTiming();
        editor.press(Qt::Key_S, QStringLiteral("s"));
        typed = true;
    }
    if (!shown || !editor.editor->extraSelections().isEmpty())
        state.SkipWithError("the uses were not shown, or not taken away");
}
BENCHMARK(keystrokeWithUsesShown)->Unit(benchmark::kMicrosecond);

// F12 on a use of a variable at the end of the script until its declaration on the first line
// is shown: the caret moved, the view scrolled, the other uses marked. With argument 1 the
// viewport is painted too. Alt+Left goes back between two runs, untimed.
void goToDefinitionInLongScript(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    editor.window.setScriptText(longScript(true));
    editor.editor->checkNow();
    editor.placeCaret(9997);
    bool arrived = true;
    for (auto _ : state) {
        editor.press(Qt::Key_F12, Qt::NoModifier);
        if (paint)
            editor.editor->viewport()->repaint();
        state.PauseTiming();
        arrived = arrived && editor.caretLine() == 0;
        editor.press(Qt::Key_Left, Qt::AltModifier);
        arrived = arrived && editor.caretLine() == 9997;
        state.ResumeTiming();
    }
    if (!arrived)
        state.SkipWithError("F12 or Alt+Left went elsewhere");
}
BENCHMARK(goToDefinitionInLongScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The caret moved between two names a few lines apart until the other uses of the one it
// lands on are marked: a variable used a thousand times and one used five times. With
// argument 1 the viewport is painted too.
void usesBackgroundInLongScript(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    editor.window.setScriptText(longScript(true));
    editor.editor->checkNow();
    editor.placeCaret(5007, 6);
    editor.editor->centerCursor();
    bool onShared = true;
    bool marked = true;
    for (auto _ : state) {
        onShared = !onShared;
        editor.placeCaret(onShared ? 5007 : 5003, 6);
        if (paint)
            editor.editor->viewport()->repaint();
        marked = marked && !editor.editor->extraSelections().isEmpty();
    }
    if (!marked)
        state.SkipWithError("no uses were marked");
}
BENCHMARK(usesBackgroundInLongScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A variable used a thousand times through the script renamed, as the answer to F2's box
// does: the rename checked, every use changed as one undo step. The script is checked again
// between two runs, untimed, as the pause after an edit would.
void renameInLongScript(benchmark::State &state)
{
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    editor.window.setScriptText(longScript(true));
    editor.editor->checkNow();
    editor.placeCaret(5007, 6);
    bool renamed = false;
    for (auto _ : state) {
        state.PauseTiming();
        editor.editor->checkNow();
        state.ResumeTiming();
        renamed = !renamed;
        editor.editor->navigator().renameTo(renamed ? QStringLiteral("total")
                                                    : QStringLiteral("count"));
    }
    const QString expected = renamed ? QStringLiteral("log total") : QStringLiteral("log count");
    if (editor.editor->document()->findBlockByNumber(9997).text() != expected
        || editor.editor->document()->firstBlock().text()
            != QStringLiteral("var ") + expected.mid(4))
        state.SkipWithError("not renamed throughout");
}
BENCHMARK(renameInLongScript)->Unit(benchmark::kMillisecond);

// The whole script checked again with the marks applied, after an edit that makes one
// mistake or mends it.
void recheckLongScript(benchmark::State &state)
{
    const ShippedCatalogueFolder folder;
    Editor editor(folder.path());
    editor.window.setScriptText(longScript());
    editor.editor->checkNow();
    const QTextBlock line = editor.editor->document()->findBlockByNumber(5006);
    bool broken = false;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor cursor(line);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
        cursor.insertText(broken ? QStringLiteral("fi") : QStringLiteral("if"));
        broken = !broken;
        state.ResumeTiming();
        editor.editor->checkNow();
    }
    if (editor.editor->isCheckPending())
        state.SkipWithError("the check was not applied");
}
BENCHMARK(recheckLongScript)->Unit(benchmark::kMillisecond);

// Ctrl+Space at a prefix until the popup is shown, on a 32,767-command catalogue: again and
// again in one window (0); the first time in a window open a moment, which has read the
// catalogue and built the list once it was painted (1); the first thing a new window is
// asked for, with nothing read yet (2).
void completionPopup(benchmark::State &state)
{
    const bool fresh = state.range(0) != 0;
    const bool cold = state.range(0) == 2;
    const CatalogueFolder folder(32767);
    std::unique_ptr<Editor> editor;
    const auto open = [&] {
        editor = std::make_unique<Editor>(folder.path());
        editor->editor->setPlainText(QStringLiteral("mov eax, 1\nCMD12"));
        editor->editor->moveCursor(QTextCursor::End);
        if (cold)
            return;
        // The writer's first keystroke comes a moment after the window appears.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 100)
            QApplication::processEvents();
    };
    open();
    for (auto _ : state) {
        state.PauseTiming();
        editor->editor->completer()->popup()->hide();
        if (fresh)
            open();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
        QApplication::sendEvent(editor->editor, &press);
        if (!editor->editor->completer()->popup()->isVisible())
            state.SkipWithError("no popup");
    }
    if (editor->editor->completer()->completionCount() != 1111)
        state.SkipWithError("not the commands of the prefix");
}
BENCHMARK(completionPopup)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
