// The main window's own operations, through its widgets, on Qt's offscreen platform.
#include "bench_catalogue.h"
#include "main_window/main_window.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace quorvane::bench {
namespace {

// The folder is made once, before the loop, so the clock covers the window's construction, the
// look at its list and its destruction at the end of each pass.
void openWindow(benchmark::State &state)
{
    const CatalogueFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MainWindow window(folder.path());
        benchmark::DoNotOptimize(window.findChild<QListWidget *>(QStringLiteral("List1"))->count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(openWindow)->Arg(100)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

void selectCommand(benchmark::State &state)
{
    const int commands = static_cast<int>(state.range(0));
    const CatalogueFolder folder(commands);
    MainWindow window(folder.path());
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    int row = 0;
    for (auto _ : state) {
        list->setCurrentRow(row);
        // 7919 shares no factor with 100 or 32767, so the walk reaches every row before one
        // repeats and the current row changes from pass to pass; setting the row that is already
        // current would signal nothing. With 100 commands it goes 0, 19, 38, 57.
        row = (row + 7919) % commands;
    }
}
BENCHMARK(selectCommand)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);

void doubleClickIntoLongScript(benchmark::State &state)
{
    const CatalogueFolder folder(100);
    MainWindow window(folder.path());
    window.show();
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    auto *editor = window.findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
    QString script;
    for (int i = 0; i < 10000; ++i)
        script += QStringLiteral("mov x, [eip]  // line %1\n").arg(i);
    list->setCurrentRow(5);
    // The rectangle is in viewport coordinates, so the click below is sent to the viewport, not to
    // the list. It is taken after row 5 becomes current, since that may scroll the list.
    const QPointF at = list->visualItemRect(list->item(5)).center();
    for (auto _ : state) {
        // Refilling stays off the clock but is needed in each pass: without it the script would
        // grow with every click.
        state.PauseTiming();
        editor->setPlainText(script);
        state.ResumeTiming();
        QMouseEvent click(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
    // Looks at the last pass only, as each refill replaces the text before it. Rows count from 0,
    // so row 5 is CMD5, which must end the text on a line of its own.
    if (!editor->toPlainText().endsWith(QLatin1String("\nCMD5")))
        state.SkipWithError("the command was not inserted");
}
BENCHMARK(doubleClickIntoLongScript)->Unit(benchmark::kMillisecond);

// The same on a script read with LF breaks, which the editor keeps beside its lines.
void doubleClickIntoLongLfScript(benchmark::State &state)
{
    const CatalogueFolder folder(100);
    MainWindow window(folder.path());
    window.show();
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    std::string script;
    for (int i = 0; i < 10000; ++i)
        script += "mov x, [eip]  // line " + std::to_string(i) + "\n";
    list->setCurrentRow(5);
    const QPointF at = list->visualItemRect(list->item(5)).center();
    for (auto _ : state) {
        state.PauseTiming();
        window.setScriptText(script);
        state.ResumeTiming();
        QMouseEvent click(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
    // Compares the whole text: the LF breaks must come back unchanged, while the break put before
    // the command is CRLF, even though the script already ends in LF.
    if (window.scriptText() != script + "\r\nCMD5")
        state.SkipWithError("the command was not inserted after the LF lines");
}
BENCHMARK(doubleClickIntoLongLfScript)->Unit(benchmark::kMillisecond);

// Opening a script of 10,000 LF lines: the text and each line's break.
void setLongLfScript(benchmark::State &state)
{
    const CatalogueFolder folder(100);
    MainWindow window(folder.path());
    window.show();
    std::string script;
    // Even lines end in CRLF and odd ones in LF, so no two neighbours share a break.
    for (int i = 0; i < 10000; ++i)
        script += "mov x, [eip]  // line " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
    for (auto _ : state)
        window.setScriptText(script);
}
BENCHMARK(setLongLfScript)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

int main(int argc, char **argv)
{
    // Must come before the QApplication, whose constructor picks the platform plugin by this
    // variable.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
