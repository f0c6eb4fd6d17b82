// The catalogue and script operations of the core, without any widget.
#include "bench_catalogue.h"
#include "bench_scripts.h"
#include "catalogue/catalogue_commands.h"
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

// Analyses the script with the shipped commands once per iteration, and says how many
// findings it has.
void analyseCountingFindings(benchmark::State &state, const std::string &script)
{
    const auto &commands = shippedCommands();
    std::size_t findings = 0;
    for (auto _ : state) {
        const auto analysis = language::analyseScript(commands, script);
        findings = analysis.diagnostics.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
}

// The same shape with a mistake in one line of ten, each of a kind that draws a fix: a
// misspelt command, a misspelt label, an upper-case register, a 0x number, and an unknown
// word of its own, which has no command near it.
void analyseScriptWithMistakes(benchmark::State &state)
{
    static const char *const mistakes[] = {
        "  mvo x%, 1", "  jmp labl%", "  mov x%, EAX", "  mov x%, 0x10", "  frob%",
    };
    const int lines = static_cast<int>(state.range(0));
    std::string script;
    const std::string clean = realisticScript(lines);
    std::size_t begin = 0;
    for (int i = 0; i < lines; ++i) {
        const std::size_t end = clean.find("\r\n", begin) + 2;
        if (i % 10 == 6) {
            std::string line = mistakes[(i / 10) % 5];
            line.replace(line.find('%'), 1, std::to_string(i / 10));
            script += line + "\r\n";
        } else {
            script += clean.substr(begin, end - begin);
        }
        begin = end;
    }
    analyseCountingFindings(state, script);
}
BENCHMARK(analyseScriptWithMistakes)->Arg(10000)->Unit(benchmark::kMillisecond);

// 20,000 labels, each jumped to once: by its own name, or (argument 1) by a near miss, a name
// with one letter dropped, whose "did you mean" search meets every other label.
void analyseLabelNearMisses(benchmark::State &state)
{
    const bool nearMisses = state.range(0) != 0;
    std::string script;
    for (int i = 0; i < 20000; ++i) {
        const std::string label = "loop_" + std::to_string(i) + "_x";
        script += label + ":\r\n";
        script += "  jmp " + (nearMisses ? label.substr(0, 1) + label.substr(2) : label) + "\r\n";
    }
    analyseCountingFindings(state, script);
}
BENCHMARK(analyseLabelNearMisses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 20,000 labels of ten letters each, far apart, each jumped to once: by its own name, or
// (argument 1) with one letter dropped, so that each finding suggests its one near label, with
// a fix and the place of its definition.
void analyseLabelSuggestions(benchmark::State &state)
{
    const bool nearMisses = state.range(0) != 0;
    std::string script;
    std::uint32_t random = 1;
    for (int i = 0; i < 20000; ++i) {
        std::string label;
        for (int letter = 0; letter < 10; ++letter) {
            random = random * 1664525u + 1013904223u;
            label += static_cast<char>('a' + (random >> 24) % 26);
        }
        script += label + ":\r\n";
        script += "  jmp " + (nearMisses ? label.substr(0, 4) + label.substr(5) : label) + "\r\n";
    }
    const auto &commands = shippedCommands();
    std::size_t fixes = 0;
    for (auto _ : state) {
        const auto analysis = language::analyseScript(commands, script);
        fixes = 0;
        for (const auto &finding : analysis.diagnostics)
            fixes += finding.fixes.size();
        benchmark::DoNotOptimize(fixes);
    }
    state.counters["fixes"] = static_cast<double>(fixes);
}
BENCHMARK(analyseLabelSuggestions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

void loadShippedCommandSet(benchmark::State &state)
{
    for (auto _ : state) {
        auto commands = loadCommandSet(cataloguePath(QUORVANE_PROGRAM_DIR));
        if (!commands) {
            state.SkipWithError("no catalogue beside the program");
            break;
        }
        benchmark::DoNotOptimize(commands);
    }
}
BENCHMARK(loadShippedCommandSet)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

BENCHMARK_MAIN();
