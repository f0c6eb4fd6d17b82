// Times the start-up programs as whole processes, alternating, on the same platform plugin,
// and reports the medians of wall time and peak memory and their ratios to the bare window
// and, when it is given, to the floor (the bare window laying out one Chinese label). With
// --settled each program runs until its window has been painted and has settled (its wall
// time then holds a fixed wait and says nothing).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run
{
    double milliseconds = 0;
    long peakKilobytes = 0;
};

Run runOnce(const std::string &program, bool settled)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::freopen("/dev/null", "w", stderr);
        if (settled)
            ::execl(program.c_str(), program.c_str(), "--settled", static_cast<char *>(nullptr));
        else
            ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program.c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(stop - start).count(), usage.ru_maxrss};
}

template<typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const bool settled = argc > 1 && std::string(argv[1]) == "--settled";
    if (settled) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: startup_bench [--settled] RUNS REAL_PROGRAM BARE_PROGRAM "
                     "[FLOOR_PROGRAM...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::string> programs(argv + 2, argv + argc);
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<long>> memory(programs.size());
    for (const auto &program : programs)
        runOnce(program, settled); // warms the file cache for each
    for (int i = 0; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const Run run = runOnce(programs[p], settled);
            times[p].push_back(run.milliseconds);
            memory[p].push_back(run.peakKilobytes);
        }
    }
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform %s, %d runs each, alternating, %s; medians\n",
                platform ? platform : "(default)", runs,
                settled ? "until painted and settled" : "until exposed");
    const std::size_t floor = programs.size() > 2 ? 2 : 1;
    const double bareTime = median(times[1]);
    const double bareMemory = static_cast<double>(median(memory[1]));
    const double floorTime = median(times[floor]);
    const double floorMemory = static_cast<double>(median(memory[floor]));
    std::printf("%-20s %10s %12s %22s %22s\n", "", "", "", "x bare: time memory",
                "x floor: time memory");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const double time = median(times[p]);
        const double kilobytes = static_cast<double>(median(memory[p]));
        std::printf("%-20s %7.1f ms %8ld KiB %11.3f %10.3f %11.3f %10.3f\n",
                    programs[p].substr(programs[p].rfind('/') + 1).c_str(), time, median(memory[p]),
                    time / bareTime, kilobytes / bareMemory, time / floorTime,
                    kilobytes / floorMemory);
    }
    return 0;
}
