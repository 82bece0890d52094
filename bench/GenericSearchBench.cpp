// "search generic_sm" timed as a user's command runs it: the chain search, the numbering of its
// candidates into Models.list and the model scan that solves every model line for a hidden
// sector, one after the other in the one command. The theory, its invariants and its open-string
// data are built before the timing and counted apart ("set-up s"): the benchmark's CPU time plus
// "set-up s" is the CPU time bench/generic_sm_timing.sh reports for the whole process.
//  - 122224 with invariant 36 of the symmetric, permutation-free collection (40 boundaries,
//    12 orientifolds): no weak stack fits, so the search ends at its chains. Target: under 2 s.
//  - 6666 with invariant 1 (1,360 boundaries, 5 orientifolds). Targets: the whole command under
//    30 minutes, the chain search under 1 us per d node. About half an hour: run it on its own
//    with --benchmark_filter.
// The CPU seconds of each stage are counters, with the lines the scan solved and those whose
// hidden-sector loops ended at their budget. Each search runs once, cold, into a fresh output
// directory (a second run would only find its marker).
#include "base/Error.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"
#include "numeric/Sorting.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ScanCount {
    int solved = 0, aborted = 0;
};

// The model lines of every ".analysed" the scan left; status -3 marks loops stopped at their
// budget.
ScanCount countScannedLines(const std::string& dir) {
    ScanCount count;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".analysed")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string field, last;
            fields >> field;
            if (field == "-1")
                continue;
            while (fields >> field)
                last = field;
            count.solved++;
            count.aborted += last == "-3";
        }
    }
    return count;
}

void searchOn(benchmark::State& state, const char* code, int invariant) {
    initializeAll();
    TerminalOutputOff();
    char dir[] = "/tmp/generic-sm-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const double setupStart = CPUTime();
    executeCommandLine((std::string("set OutputDir ") + dir).c_str());
    executeCommandLine((std::string("build cy ") + code).c_str());
    executeCommandLine("set Selection symmetric on");
    executeCommandLine("set Reject permutations on");
    executeCommandLine("collect simple_current_invariants");
    executeCommandLine(("select invariant " + std::to_string(invariant)).c_str());
    initializeOpenString();
    state.counters["set-up s"] = CPUTime() - setupStart;
    std::fflush(stdout);
    const double start = CPUTime();
    for (auto _ : state)
        executeCommandLine("search generic_sm");
    const double total = CPUTime() - start;
    const GenericSearchRun& run = genericSearchRun();
    const double chains = total - run.numberingSeconds - run.scanSeconds;
    state.counters["boundaries"] = TotalBoundaries();
    state.counters["a nodes"] = static_cast<double>(run.nodes[0]);
    state.counters["b nodes"] = static_cast<double>(run.nodes[1]);
    state.counters["c nodes"] = static_cast<double>(run.nodes[2]);
    state.counters["d nodes"] = static_cast<double>(run.nodes[3]);
    state.counters["chain search s"] = chains;
    // The chain search over its d nodes: an upper bound of the time one d node takes.
    if (run.nodes[3] > 0)
        state.counters["ns per d node"] = 1e9 * chains / static_cast<double>(run.nodes[3]);
    state.counters["candidates"] = run.PreModelCount;
    state.counters["records"] = rowCount(getGenericSMProfiles());
    // Bytes of 10,000 records as the collection stores them (rows with their tree links).
    state.counters["MB per 10000 records"] =
        10000.0 * getGenericSMProfiles()->rowsize * sizeof(int) / 1e6;
    state.counters["numbering s"] = run.numberingSeconds;
    state.counters["scan s"] = run.scanSeconds;
    const ScanCount lines = countScannedLines(dir);
    state.counters["lines scanned"] = lines.solved;
    state.counters["lines aborted"] = lines.aborted;
    if (lines.solved > 0)
        state.counters["scan s per line"] = run.scanSeconds / lines.solved;
    std::system((std::string("rm -rf ") + dir).c_str());
}

void GenericSearch122224(benchmark::State& state) {
    searchOn(state, "122224", 36);
}

void GenericSearch6666(benchmark::State& state) {
    searchOn(state, "6666", 1);
}

} // namespace

BENCHMARK(GenericSearch122224)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(GenericSearch6666)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
