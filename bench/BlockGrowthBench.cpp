// Growing a large block through reallocate by an eighth, as a work array grows by a few rows: the
// block is fresh, its first quarter written, the rest never touched. Timed is the growth alone;
// peak_growth_MB is the process's peak resident size during the growth above its resident size
// just before, the largest over the iterations. Measured on 256 MiB and 1 GiB, on a loaded
// machine: 447 MB and 3.0 s, 1,791 MB and 6 to 13 s while the huge-page advice covered only the
// 2 MB-aligned middle of a block, which split its mapping, so the kernel refused to remap it and
// the block was copied (reading its untouched pages made them resident too); 0 MB and 1.4 ms,
// 0 MB and 4 to 14 ms once the advice covers the whole mapping and the pages move.
#include "base/Allocation.h"
#include "base/Output.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

AllocCount Grown = ALLOC_COUNTER("grown block");

// The process's resident size now, or its peak since the last reset, in MB.
double statusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stod(line.substr(length + 1)) / 1024.0;
    return -1;
}

// Lowers the recorded peak to the present resident size.
bool resetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

void GrowPartlyWrittenBlock(benchmark::State& state) {
    setBackground(1); // no notice of each large allocation on the terminal
    const std::size_t block = static_cast<std::size_t>(state.range(0)) << 20;
    const std::size_t written = block / 4;
    const std::size_t grown = block + block / 8;
    double peakGrowth = 0;
    for (auto _ : state) {
        auto* p = static_cast<unsigned char*>(allocate(block, &Grown, "grown block"));
        std::memset(p, 0x5a, written);
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak resident size");
            freespace(p, block, &Grown, "grown block");
            break;
        }
        const double before = statusMB("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        p = static_cast<unsigned char*>(reallocate(p, grown, block, &Grown, "grown block"));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        peakGrowth = std::max(peakGrowth, statusMB("VmHWM") - before);
        const bool kept = p[0] == 0x5a && p[written - 1] == 0x5a;
        freespace(p, grown, &Grown, "grown block");
        if (!kept) {
            state.SkipWithError("the grown block lost its contents");
            break;
        }
    }
    state.counters["block_MB"] = static_cast<double>(block >> 20);
    state.counters["written_MB"] = static_cast<double>(written >> 20);
    state.counters["peak_growth_MB"] = peakGrowth;
}

} // namespace

BENCHMARK(GrowPartlyWrittenBlock)
    ->Arg(256)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
