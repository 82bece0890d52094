// The peak resident size of "solve tadpole" on the c = 9 product that "build cy 158282" makes,
// read as a superstring with its default orientifold and identical boundaries removed, as users
// meet it in a fresh process: the process's peak before the solve and after it. The solve builds
// its system twice, with 55,692 loop variables and again with 55,575 once the identical columns
// are gone, and ends at the long-loop question after MAXTIME. Measured: 4,591 MB while growing
// the row block for the second system copied all of its 2 GB (every page made resident), 2,223
// MB once a system held to the allocation ceiling takes the whole ceiling at its first build.
// Alone in its program, so that no other benchmark's systems have grown the blocks before.
#include "GepnerStart.h"

#include "numeric/Equations.h"
#include "string/Tadpole.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void SolvePeakCy158282(benchmark::State& state) {
    if (startGepner("158282"))
        executeCommandLine("set Tadpole remove_identical on");
    const double before = peakResidentMB();
    for (auto _ : state)
        executeCommandLine("solve tadpole");
    const EquationData& ED = *getTadpoleEquationPointer();
    state.counters["variables"] = ED.Ncol - 1;
    state.counters["independent_rows"] = ED.IndEq;
    state.counters["peak_before_solve_MB"] = before;
    state.counters["peak_rss_MB"] = peakResidentMB();
}

} // namespace

BENCHMARK(SolvePeakCy158282)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
