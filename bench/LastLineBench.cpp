// The last line of a file found from its end, as a resumed search or scan looks for a line cut
// short (".msol", ".hsol", ".analysed", ".models"), on a file whose last line is 1, 4 and 16 MiB
// of digits without a newline. Measured on a loaded machine: 67 ms, 1.09 s and 17.5 s, growing
// with the square of the line (a "search sm_solution" resumed on a ".msol" ending in 20 MiB took
// 28 s, with no stop heard meanwhile), while each block read was put before the text found so
// far and the whole of it searched again; 0.17 ms, 0.87 ms and 3.4 ms once each block is
// searched once and the line read once.
#include "base/SystemUtility.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void LastLine(benchmark::State& state) {
    const std::string file =
        (std::filesystem::temp_directory_path() / "tarvik_bench_last_line").string();
    std::ofstream(file, std::ios::trunc) << "a first line\n"
                                         << std::string(std::size_t(state.range(0)) << 20, '1');
    const int fd = open(file.c_str(), O_RDONLY);
    for (auto _ : state) {
        off_t start = 0;
        benchmark::DoNotOptimize(lastLineOf(fd, start));
    }
    close(fd);
    std::remove(file.c_str());
}

} // namespace

BENCHMARK(LastLine)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
