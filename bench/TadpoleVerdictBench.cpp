// "solve tadpole" to its verdict on the c = 9 product that "build cy 2101010" makes, read as a
// superstring, with its default invariant and orientifold 1: about 6,060 loop variables and 165
// independent rows, where the loop search must prove box after box empty before it meets its
// first solution. Target on one core: the verdict under 10 s (the whole command, the set-up of
// its tadpole system included).
#include "GepnerStart.h"

#include "numeric/Equations.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"

#include <benchmark/benchmark.h>

namespace {

void SolveToVerdictCy2101010Orientifold1(benchmark::State& state) {
    if (startGepner("2101010"))
        executeCommandLine("select orientifold 1");
    for (auto _ : state) {
        resetTadpoleKernel();
        executeCommandLine("solve tadpole");
    }
    const EquationData& ED = *getTadpoleEquationPointer();
    state.counters["variables"] = ED.Ncol - 1;
    state.counters["independent_rows"] = ED.IndEq;
}

} // namespace

BENCHMARK(SolveToVerdictCy2101010Orientifold1)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
