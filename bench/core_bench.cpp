// The catalogue and script operations of the core, without any widget.
#include "bench_catalogue.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/command_details.h"
#include "language/analyzer.h"
#include "language/lexer.h"
#include "script/script_file.h"
#include "script/script_text.h"

#include <benchmark/benchmark.h>

namespace quorvane::bench {
namespace {

void loadNames(benchmark::State &state)
{
    const CatalogueFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readCommandNames(folder.catalogue()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(loadNames)->Arg(100)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

void details(benchmark::State &state)
{
    const int commands = static_cast<int>(state.range(0));
    const CatalogueFolder folder(commands);
    int position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(commandDetails(folder.catalogue(), position, "CMD"));
        position = (position + 7919) % commands;
    }
}
BENCHMARK(details)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);

void appendToLongScript(benchmark::State &state)
{
    std::string script;
    for (int i = 0; i < 10000; ++i)
        script += "mov x, [eip]  // line " + std::to_string(i) + "\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(appendCommand(script, "MOV"));
}
BENCHMARK(appendToLongScript)->Unit(benchmark::kMillisecond);

void saveOneMegabyte(benchmark::State &state)
{
    const CatalogueFolder folder(1);
    std::string script;
    while (script.size() < 1024 * 1024)
        script +=
            "msg \"\xE5\xB7\xB2\xE5\x88\xB0\xE8\xBE\xBE OEP\"  // \xE6\xB3\xA8\xE9\x87\x8A\r\n";
    for (auto _ : state) {
        // As Save does it: encode once, then write.
        const auto encoded = encodeScript(script);
        benchmark::DoNotOptimize(writeScriptFile(folder.path() / "script.txt", *encoded.bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}
BENCHMARK(saveOneMegabyte)->Unit(benchmark::kMillisecond);

// A script of the shape real ones have: labels, jumps, comments, strings, Chinese text.
std::string realisticScript(int lines)
{
    static const char *const pattern[] = {
        "var x%",
        "label%:",
        "  mov x%, [esp+4]        // \xE5\x8F\x96\xE5\x80\xBC",
        "  cmp x%, 0FF",
        "  je label%",
        "  find eip, #6A00E8??#",
        "  log \"x = \" + x%",
        "  ; \xE6\xB3\xA8\xE9\x87\x8A",
        "  gmi eip, CODEBASE",
        "  bphws x%, \"x\"",
    };
    std::string script;
    for (int i = 0; i < lines; ++i) {
        std::string line = pattern[i % 10];
        const auto at = line.find('%');
        if (at != std::string::npos)
            line.replace(at, 1, std::to_string(i / 10));
        script += line + "\r\n";
    }
    return script;
}

const language::CommandSet &shippedCommands()
{
    static const language::CommandSet commands = [] {
        std::vector<language::CatalogueCommand> entries;
        if (const auto read = readCommandSyntaxes(cataloguePath(QUORVANE_PROGRAM_DIR))) {
            for (const auto &entry : *read)
                entries.push_back({entry.name, entry.syntax});
        }
        return language::CommandSet(entries);
    }();
    return commands;
}

void analyseScript(benchmark::State &state)
{
    const std::string script = realisticScript(static_cast<int>(state.range(0)));
    const auto &commands = shippedCommands();
    for (auto _ : state)
        benchmark::DoNotOptimize(language::analyseScript(commands, script));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(analyseScript)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void lexLine(benchmark::State &state)
{
    const std::string script = realisticScript(10);
    std::vector<std::string> lines;
    language::forEachLine(script,
                          [&](std::string_view line, std::size_t) { lines.emplace_back(line); });
    const auto &commands = shippedCommands();
    std::vector<language::Token> tokens;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(language::lexLine(commands, lines[i], {}, tokens));
        i = (i + 1) % lines.size();
    }
}
BENCHMARK(lexLine)->Unit(benchmark::kMicrosecond);

void loadCommandSet(benchmark::State &state)
{
    for (auto _ : state) {
        const auto read = readCommandSyntaxes(cataloguePath(QUORVANE_PROGRAM_DIR));
        if (!read) {
            state.SkipWithError("no catalogue beside the program");
            break;
        }
        std::vector<language::CatalogueCommand> entries;
        for (const auto &entry : *read)
            entries.push_back({entry.name, entry.syntax});
        benchmark::DoNotOptimize(language::CommandSet(entries));
    }
}
BENCHMARK(loadCommandSet)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

BENCHMARK_MAIN();
