// quorvane --check as a pipeline runs it, in process: the sample scripts in each format, and
// a long script against an empty one. The catalogue is read on every run, as the command does.
#include "bench_scripts.h"
#include "catalogue/catalogue_file.h"
#include "check/check_command.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <thread>

namespace quorvane::bench {
namespace {

// Set during static initialisation, before main runs the benchmarks, and handed to each check
// through --catalogue.
const std::string catalogue = cataloguePath(QUORVANE_PROGRAM_DIR).string();

// Runs one check with both output streams held in memory, so no terminal or file output enters the
// timing. The exit status goes back to the caller, which decides whether it matters. With workers
// at 0, the default, the check uses one worker per core.
int runCheck(const std::vector<std::string> &arguments, unsigned workers = 0)
{
    std::ostringstream out;
    std::ostringstream err;
    // Stands in for standard input: it returns no text and leaves the error code untouched. The
    // benchmarks here name a file or folder to check instead.
    const InputReader noInput = [](std::error_code &) { return std::optional<std::string>(); };
    const int status = runCheckCommand(parseCommandLine(arguments), QUORVANE_PROGRAM_DIR, noInput,
                                       out, err, workers);
    benchmark::DoNotOptimize(out.str().size());
    return status;
}

// Times a check of the whole sample folder in one output format. Without a sample folder the
// benchmark is reported as skipped and the loop is never entered.
void checkSamples(benchmark::State &state, const char *format)
{
    const std::filesystem::path samples = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    // Given an error code, is_directory answers false for a path it cannot examine instead of
    // throwing, so that case is skipped as well.
    if (samples.empty() || !std::filesystem::is_directory(samples, error)) {
        state.SkipWithError("no sample scripts (QUORVANE_SAMPLE_SCRIPTS)");
        return;
    }
    const std::vector<std::string> arguments = {
        "--check", "--catalogue", catalogue, std::string("--format=") + format, samples.string()};
    for (auto _ : state) {
        // Only status 2 ends the run; other statuses still count as a timed check. SkipWithError
        // does not leave the loop by itself, hence the break.
        if (runCheck(arguments) == 2) {
            state.SkipWithError("a script or the catalogue could not be read");
            break;
        }
    }
}
BENCHMARK_CAPTURE(checkSamples, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(checkSamples, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(checkSamples, sarif, "sarif")->Unit(benchmark::kMillisecond);

// The three formats in turn, so that the machine's load weighs on each alike: the ratios of
// their summed times to the default form's.
void formatRatios(benchmark::State &state)
{
    const std::filesystem::path samples = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    if (samples.empty() || !std::filesystem::is_directory(samples, error)) {
        state.SkipWithError("no sample scripts (QUORVANE_SAMPLE_SCRIPTS)");
        return;
    }
    // Indexed like formats, so text must stay first: it is the divisor of both ratios. Sums of 2
    // s, 3 s and 5 s give json/text 1.5 and sarif/text 2.5.
    double seconds[3] = {};
    const char *const formats[] = {"--format=text", "--format=json", "--format=sarif"};
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            runCheck({"--check", "--catalogue", catalogue, formats[i], samples.string()});
            seconds[i] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    state.counters["json/text"] = seconds[1] / seconds[0];
    state.counters["sarif/text"] = seconds[2] / seconds[0];
}
BENCHMARK(formatRatios)->Unit(benchmark::kMillisecond);

// A temporary folder with one generated script in it, removed with the object. It has to outlive
// every check that reads path().
class ScriptFile
{
public:
    explicit ScriptFile(int lines)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-check-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        // realisticScript gives UTF-8, so the text is converted to the code page before it is
        // written. Zero lines make an empty file, the baseline for the long script.
        const auto bytes = encodeCodePage(lines > 0 ? realisticScript(lines) : std::string());
        // path() is built from m_folder, which therefore has to be set before this write.
        if (!bytes || !replaceFileContent(path(), bytes->bytes()))
            throw std::runtime_error("cannot write the script");
    }
    ~ScriptFile()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    // A copy would name the same folder, and whichever object went first would delete it under the
    // other.
    ScriptFile(const ScriptFile &) = delete;
    ScriptFile &operator=(const ScriptFile &) = delete;

    std::filesystem::path path() const { return m_folder / "script.txt"; }

private:
    std::filesystem::path m_folder;
};

// Argument 0 checks the empty script and so shows the fixed cost of a run, catalogue reading
// included; the difference from the 10000-line run is what the script itself costs.
void checkScript(benchmark::State &state, const char *format)
{
    const ScriptFile script(static_cast<int>(state.range(0)));
    const std::vector<std::string> arguments = {"--check", "--catalogue", catalogue,
                                                std::string("--format=") + format,
                                                script.path().string()};
    for (auto _ : state)
        benchmark::DoNotOptimize(runCheck(arguments));
}
BENCHMARK_CAPTURE(checkScript, text, "text")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// The sample scripts copied 25 times over, as a large repository holds them.
class RepeatedSamples
{
public:
    RepeatedSamples(const std::filesystem::path &samples, int copies)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-samples-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        for (int copy = 0; copy < copies; ++copy) {
            // Each copy gets its own folder, copy0, copy1 and so on, because the file names repeat
            // from one copy to the next.
            const auto folder = m_folder / ("copy" + std::to_string(copy));
            std::filesystem::create_directory(folder);
            for (const auto &entry : std::filesystem::directory_iterator(samples)) {
                // Takes only regular files directly inside the sample folder; subfolders are not
                // descended into.
                if (entry.is_regular_file())
                    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
            }
        }
    }
    ~RepeatedSamples()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    RepeatedSamples(const RepeatedSamples &) = delete;
    RepeatedSamples &operator=(const RepeatedSamples &) = delete;

    const std::filesystem::path &folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// One worker against one per core, interleaved so that the machine's load weighs on both
// alike; the ratio of their summed times is the speed-up.
void checkOnEveryCore(benchmark::State &state, const char *format)
{
    const std::filesystem::path samples = QUORVANE_SAMPLE_SCRIPTS;
    std::error_code error;
    if (samples.empty() || !std::filesystem::is_directory(samples, error)) {
        state.SkipWithError("no sample scripts (QUORVANE_SAMPLE_SCRIPTS)");
        return;
    }
    // Built before the loop, so the copying stays out of the measured times, and removed when the
    // function returns.
    const RepeatedSamples repository(samples, 25);
    const std::vector<std::string> arguments = {"--check", "--catalogue", catalogue,
                                                std::string("--format=") + format,
                                                repository.folder().string()};
    double seconds[2] = {};
    for (auto _ : state) {
        for (const unsigned workers : {1u, 0u}) {
            const auto start = std::chrono::steady_clock::now();
            runCheck(arguments, workers);
            // The comparison serves as the index: workers 1 adds to seconds[0], workers 0 to
            // seconds[1].
            seconds[workers == 0] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // The factor 25 repeats the copy count given to RepeatedSamples above; the two have to change
    // together.
    state.counters["files"] = 25.0
        * static_cast<double>(std::distance(std::filesystem::directory_iterator(samples),
                                            std::filesystem::directory_iterator()));
    // hardware_concurrency may return 0 where the number of cores cannot be determined.
    state.counters["cores"] = std::thread::hardware_concurrency();
    // Average for one check: 2 s summed over 5 iterations gives 400 ms.
    state.counters["one worker ms"] = 1000 * seconds[0] / static_cast<double>(state.iterations());
    state.counters["every core ms"] = 1000 * seconds[1] / static_cast<double>(state.iterations());
    // Both sums cover the same number of checks, so they divide directly: 2 s against 0.5 s is a
    // speed-up of 4.
    state.counters["speed-up"] = seconds[0] / seconds[1];
}
// The iteration count is fixed at 5 rather than left to the library; each iteration checks all the
// copies twice, once per worker setting.
BENCHMARK_CAPTURE(checkOnEveryCore, text, "text")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(checkOnEveryCore, json, "json")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(checkOnEveryCore, sarif, "sarif")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(checkScript, sarif, "sarif")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane::bench

// Expands to main, so it has to stand outside the namespaces. The benchmarks registered above are
// found through the library's own list, not by name.
BENCHMARK_MAIN();
