// A job of N short commands ("algebra a 1 1", "print x", "set Super off" in turn, then "quit"),
// after the whole start-up, run as the program runs it: its lines piped in to the prompt's loop
// ("tarvik < job.cmd"), and the same lines as a command file ("tarvik -b job.cmd"). Each run is a
// child process (the loop ends only through exit) with standard output sent to /dev/null; its
// processor time is the time reported.
//
// Lines piped in cost what they cost as a command file, within n log n: the fitted complexity of
// the piped job is O(N) (per line, the time at 1,024 and at 65,536 lines stays the same), and it
// stays a small multiple of the command file's.
#include "base/Output.h"
#include "base/Parameters.h"
#include "interpreter/Interpreter.h"
#include "interpreter/TerminalLoop.h"
#include "main/ControlUtility.h"
#include "main/TarvikStartup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::filesystem::path& home() {
    static const std::filesystem::path path = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("tarvik_bench_piped_" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        setenv("HOME", p.c_str(), 1);
        initializeAll(false);
        return p;
    }();
    return path;
}

std::string writeJob(long lines) {
    const std::string name = (home() / ("job" + std::to_string(lines) + ".cmd")).string();
    std::ofstream job(name);
    const char* const commands[] = {"algebra a 1 1", "print x", "set Super off"};
    for (long i = 0; i < lines; ++i)
        job << commands[i % 3] << '\n';
    job << "quit\n";
    return name;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs the job in a child as the program would; returns the child's processor time.
double runChild(const std::string& job, bool piped) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(piped ? job.c_str() : "/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (auto* interactive = static_cast<int*>(getIntParPointer("interactive")))
            *interactive = 1;
        startSingleAlgebraInput();
        if (piped)
            readFromTerminal();
        setBackground(1);
        executeCommandFile(job.c_str(), 0);
        _exit(0);
    }
    int status = 0;
    rusage used{};
    wait4(child, &status, 0, &used);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

void JobLines(benchmark::State& state, bool piped) {
    const long lines = state.range(0);
    const std::string job = writeJob(lines);
    double total = 0;
    for (auto _ : state) {
        const double cpu = runChild(job, piped);
        if (cpu < 0) {
            state.SkipWithError("the job did not end with exit code 0");
            break;
        }
        state.SetIterationTime(cpu);
        total += cpu;
    }
    state.SetComplexityN(lines);
    // Microseconds of processor time per line, start-up included.
    state.counters["us_per_line"] =
        1e6 * total / static_cast<double>(state.iterations()) / static_cast<double>(lines);
}

// 1,024 to 65,536 lines, three runs each, and the fit of the time to N.
void jobSizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(4)
        ->Range(1 << 10, 1 << 16)
        ->UseManualTime()
        ->Iterations(3)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(JobLines, piped, true)->Apply(jobSizes);
BENCHMARK_CAPTURE(JobLines, command_file, false)->Apply(jobSizes);

BENCHMARK_MAIN();
