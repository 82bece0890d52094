// The instanton table of one model line on the Gepner model 6666 with invariant 1 of the
// symmetric, permutation-free collection (1,360 boundaries): every boundary m <= m^c against the
// four stacks, without requirements (so no tadpoles are solved). Target: under 1 s once the scan
// has built the theory, the invariant and its intersection data (a first scan, outside the
// timing).
#include "base/Error.h"
#include "base/Output.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"
#include "search/InstantonScan.h"

#include "Silenced.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The rows of model 1 the timed scans printed.
int tableRows(const std::string& file) {
    std::ifstream in(file);
    int rows = 0;
    for (std::string l; std::getline(in, l);)
        rows += l.rfind("    1 ", 0) == 0;
    return rows;
}

void InstantonTable6666(benchmark::State& state) {
    initializeAll();
    std::string dir = (std::filesystem::temp_directory_path() / "instanton-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string file = dir + "/m.models";
    std::ofstream(file) << "1 6666 1 0 0 1 2 3 3 2 1 1 U3U2U1U1_VVVV_0_1 0\n";
    {
        Silenced quiet;
        executeCommandLine(("set OutputDir " + dir).c_str());
        InstantonScan(file.c_str(), 1);
    }
    // The table is printed as a user sees it, into a file.
    const std::string printed = dir + "/table.txt";
    TerminalOutputOn();
    for (auto _ : state) {
        Silenced out(printed.c_str());
        InstantonScan(file.c_str(), 1);
    }
    state.counters["boundaries"] = TotalBoundaries();
    state.counters["rows per scan"] = tableRows(printed) / static_cast<double>(state.iterations());
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(InstantonTable6666)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
