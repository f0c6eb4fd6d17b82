// The catalogue and script operations of the core, without any widget.
#include "bench_catalogue.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/command_details.h"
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
        script
            += "msg \"\xE5\xB7\xB2\xE5\x88\xB0\xE8\xBE\xBE OEP\"  // \xE6\xB3\xA8\xE9\x87\x8A\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(saveScriptFile(folder.path() / "script.txt", script));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}
BENCHMARK(saveOneMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

BENCHMARK_MAIN();
