// The script editor's own work on long scripts and a full catalogue, through the real main
// window on Qt's offscreen platform.
#include "bench_catalogue.h"
#include "editor/script_editor.h"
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
// searches, strings, and now and then a mistake (one line in a hundred).
std::string longScript()
{
    std::string script;
    for (int part = 0; part < 1000; ++part) {
        const std::string n = std::to_string(part);
        script += "// 第 " + n
            + " 段：查找 POPAD，断在其上\r\n"
              "var x"
            + n
            + "\r\n"
              "mov x"
            + n
            + ", [eip]\r\n"
              "and x"
            + n
            + ", 0FF\r\n"
              "cmp x"
            + n
            + ", 60\r\n"
              "jne skip_"
            + n
            + "\r\n"
              "findop eip, #61#\r\n"
              "log \"找到 POPAD\"\r\n";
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
