// The editor's questions as the language service answers them: the candidates at a caret and
// the token at a column, on a 10,000-line script and the shipped catalogue.
#include "bench_scripts.h"
#include "language/analyzer.h"
#include "language/completion.h"
#include "language/lexer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace quorvane::bench {
namespace {

// Ten thousand lines as scripts are written: a thousand variables and labels, comments with
// Chinese text, jumps, searches and strings.
std::string longScript()
{
    std::string script;
    for (int part = 0; part < 1000; ++part) {
        const std::string n = std::to_string(part);
        script += "// 第 " + n + " 段：查找 POPAD\r\nvar x" + n + "\r\nmov x" + n
            + ", [eip]\r\nand x" + n + ", 0FF\r\ncmp x" + n + ", 60\r\njne skip_" + n
            + "\r\nfindop eip, #61#\r\nlog \"找到 POPAD\"\r\nbp $RESULT\r\nskip_" + n + ":\r\n";
    }
    script.erase(script.size() - 2);
    return script;
}

const language::ScriptAnalysis &longAnalysis()
{
    static const language::ScriptAnalysis analysis =
        language::analyseScript(shippedCommands(), longScript());
    return analysis;
}

// Ctrl+Space on a line of that script: the context, then the candidates the server sends (those
// of the prefix) or the editor's popup takes (all of them, filtered as the writer types).
void completion(benchmark::State &state, std::string_view line, bool filter)
{
    const auto &commands = shippedCommands();
    const auto &analysis = longAnalysis();
    if (commands.catalogue().empty() || analysis.variables.size() != 1000) {
        state.SkipWithError("no catalogue or no script");
        return;
    }
    std::size_t count = 0;
    for (auto _ : state) {
        const auto context = language::completionContext(commands, line, {}, line.size());
        const auto candidates =
            language::completionCandidates(context, line, commands, analysis, filter);
        count = candidates.size();
        benchmark::DoNotOptimize(candidates.data());
    }
    state.counters["candidates"] = static_cast<double>(count);
}

void completeValue(benchmark::State &state)
{
    completion(state, "mov x12, x5", state.range(0) != 0);
}
BENCHMARK(completeValue)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void completeLabel(benchmark::State &state)
{
    completion(state, "jne skip_9", state.range(0) != 0);
}
BENCHMARK(completeLabel)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void completeCommand(benchmark::State &state)
{
    completion(state, "  m", state.range(0) != 0);
}
BENCHMARK(completeCommand)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The case most command words are written in, which a command takes when nothing of it is
// typed: once per version of the script in the server, once per insertion in the editor.
void usualCommandCase(benchmark::State &state)
{
    const std::string script = longScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(language::usualCommandCase(script));
}
BENCHMARK(usualCommandCase)->Unit(benchmark::kMillisecond);

// The tooltip's question: what stands at a column of a line, the line lexed alone in the
// state its predecessor left.
void tokenAtColumn(benchmark::State &state)
{
    const std::vector<std::string> lines = {
        "mov x12, [eip]",   "// 第 12 段：查找 POPAD",
        "findop eip, #61#", "log \"找到 POPAD\"  // 注释",
        "jne skip_12",      "cmp x12, 60",
    };
    const auto &commands = shippedCommands();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string &line = lines[i % lines.size()];
        benchmark::DoNotOptimize(
            language::tokenAt(commands, line, {}, i % 12, language::ColumnUnit::Utf16));
        ++i;
    }
}
BENCHMARK(tokenAtColumn)->Unit(benchmark::kMicrosecond);

// Every token of the script with the state each line starts in, as semantic highlighting
// asks for it.
void lexLongDocument(benchmark::State &state)
{
    const std::string script = longScript();
    const auto &commands = shippedCommands();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            language::lexDocument(commands, script, language::ColumnUnit::Utf16));
}
BENCHMARK(lexLongDocument)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

BENCHMARK_MAIN();
