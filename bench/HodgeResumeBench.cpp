// A Hodge-number scan or collection resumed from a data file of N lines: the lines read back, their
// labels held to find the invariants the file lacks, the summary rebuilt. The lines come in label
// order, as a run writes them, or shuffled (files merged or sorted by hand). "peak_MB" is the
// process's peak after the runs of that size. Measured at N = 10^6 on a loaded machine as the
// whole program resumes ("collect hodge_numbers" of 33333): with every label a node of an ordered
// set and two position queries of the file a line, a peak of 76 MB (29 MB before the labels were
// kept) and 4.1 s of user and 2.1 s of system time; with the labels in a sorted vector at four
// bytes each and the positions counted, 33 MB and 1.4 s and 0.2 s. Shuffled, by CPU time at 1, 2,
// 4 and 8 x 10^6 labels (a machine loaded eightfold): with that vector and a set of the labels out
// of order, 2.5, 7.6, 16.2 and 43.0 s; with a bit per label, 0.9, 1.8, 4.4 and 9.0 s.
#include "commands/CommandsScans.h"

#include "Silenced.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// A data file of N labels in 8 subgroups, over 18 distinct rows of numbers.
void writeDataFile(const std::string& file, int n, bool shuffled) {
    std::vector<int> labels(static_cast<std::size_t>(n));
    for (int label = 0; label < n; label++)
        labels[static_cast<std::size_t>(label)] = label;
    if (shuffled)
        std::shuffle(labels.begin(), labels.end(), std::mt19937(7));
    std::ofstream out(file, std::ios::trunc);
    for (const int label : labels)
        out << 1 + label % 18 << " 101 330 4 4 4 4 1 -1 1 0 " << label << " "
            << static_cast<long long>(label) * 8 / n << " 33333\n";
}

void resume(benchmark::State& state, bool shuffled) {
    const std::string file =
        (std::filesystem::temp_directory_path() / "tarvik_bench_resume.hodge").string();
    writeDataFile(file, static_cast<int>(state.range(0)), shuffled);
    HodgeResume read;
    for (auto _ : state) {
        const Silenced quiet;
        resetScanCollection(0);
        if (readHodgeData(file, "33333", read) != 0)
            state.SkipWithError("the data file was not read");
        benchmark::DoNotOptimize(read.next);
    }
    if (read.next != state.range(0))
        state.SkipWithError("a label read was not held");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    std::remove(file.c_str());
    std::remove((file + "_summary").c_str());
}

void HodgeResumeInOrder(benchmark::State& state) {
    resume(state, false);
}

void HodgeResumeShuffled(benchmark::State& state) {
    resume(state, true);
}

// From 10^6 on the sizes double, so that a cost growing faster than the labels shows as a ratio
// above two from one size to the next.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000);
    for (int n = 1000000; n <= 8000000; n *= 2)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(HodgeResumeInOrder)->Apply(sizes);
BENCHMARK(HodgeResumeShuffled)->Apply(sizes);

BENCHMARK_MAIN();
