// The language service's answers about a whole script: its findings and symbols together,
// and the queries on the symbols.
#include "bench_scripts.h"
#include "language/analyzer.h"

#include <benchmark/benchmark.h>

namespace quorvane::bench {
namespace {

// Real scripts' shape, with the names symbols are made of: declarations, labels, jumps and
// calls, a jump through a variable, comments with Chinese text, strings, byte strings, and an
// #inc file with labels and variables of its own.
std::string symbolScript(int lines)
{
    static const char *const pattern[] = {
        "var x%",
        "label%:",
        "  mov x%, [esp+4]        // \xE5\x8F\x96\xE5\x80\xBC",
        "  cmp x%, 0FF",
        "  je label%",
        "  mov target, \"label%\"",
        "  jmp target",
        "  log \"x = \" + x%",
        "  ; \xE6\xB3\xA8\xE9\x87\x8A",
        "  call shared",
    };
    std::string script = "#inc \"lib.txt\"\r\n";
    for (int i = 1; i < lines; ++i) {
        std::string line = pattern[i % 10];
        const auto at = line.find('%');
        if (at != std::string::npos)
            line.replace(at, 1, std::to_string(i / 10));
        script += line + "\r\n";
    }
    return script;
}

language::IncludeFile library(std::string_view)
{
    return {language::IncludeStatus::Read, "shared:\r\n  mov shared_count, 1\r\n  ret\r\n"};
}

void analyseWithSymbols(benchmark::State &state)
{
    const std::string script = symbolScript(static_cast<int>(state.range(0)));
    const auto &commands = shippedCommands();
    std::size_t symbols = 0;
    for (auto _ : state) {
        const auto analysis = language::analyseScript(commands, script, library);
        symbols = analysis.symbols.symbols().size();
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = static_cast<double>(symbols);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(analyseWithSymbols)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void symbolAt(benchmark::State &state)
{
    const std::string script = symbolScript(10000);
    const auto analysis = language::analyseScript(shippedCommands(), script, library);
    int line = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis.symbols.at({}, line, 6));
        line = (line + 7919) % 10000;
    }
}
BENCHMARK(symbolAt)->Unit(benchmark::kMicrosecond);

// A label jumped to and called from every tenth line of 10,000, and named by their strings.
void renameCheck(benchmark::State &state)
{
    std::string script = "#inc \"lib.txt\"\r\n";
    for (int i = 1; i < 10000; ++i)
        script += i % 10 == 0 ? "call shared\r\n" : "nop\r\n";
    const auto analysis = language::analyseScript(shippedCommands(), script, library);
    const language::Symbol *shared = analysis.symbols.find(language::SymbolKind::Label, "shared");
    if (!shared) {
        state.SkipWithError("no label");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(language::checkRename(analysis.symbols, *shared, "common"));
    state.counters["edits"] = static_cast<double>(shared->occurrences.size());
}
BENCHMARK(renameCheck)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane::bench

BENCHMARK_MAIN();
