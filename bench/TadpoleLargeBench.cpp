// The tadpole solver on a large c = 9 product, as "build cy 158282" makes it (108,612 fields), read
// as a superstring with its default orientifold and identical boundaries removed, as "solve
// tadpole" runs it: 972 massless labels, about 55,600 loop variables and 537 independent rows.
// Measured: the first request of the equations, with the open-string data it needs; the set-up of
// the equations alone (built, cleared of identical columns, built again); the bound analysis under
// the budget the solver gives it; the search for identical columns on the built system, by hashing
// and, for comparison, over all pairs; (MAXTIME × 5 attempts); and "solve tadpole" to its verdict, whose
// loops stop at the long-loop question after MAXTIME.
#include "GepnerStart.h"

#include "boundary/CrossBound.h"
#include "numeric/Equations.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleColumns.h"
#include "string/TadpoleSolver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void start() {
    if (startGepner("158282"))
        executeCommandLine("set Tadpole remove_identical on");
}

void report(benchmark::State& state) {
    const EquationData& ED = *getTadpoleEquationPointer();
    state.counters["variables"] = ED.Ncol - 1;
    state.counters["independent_rows"] = ED.IndEq;
}

// The first request also computes the open-string data of the orientifold it needs.
void FirstEquationsCy158282(benchmark::State& state) {
    start();
    for (auto _ : state)
        if (getTadpoleEquations() < 0)
            state.SkipWithError("no tadpole equations");
    report(state);
}

void EquationsCy158282(benchmark::State& state) {
    start();
    getTadpoleEquations();
    for (auto _ : state) {
        initActiveBoundaries(-3); // a new selection: the rows are built again
        if (getTadpoleEquations() < 0)
            state.SkipWithError("no tadpole equations");
    }
    report(state);
}

std::vector<const double*> independentRows(const EquationData& ED) {
    std::vector<const double*> rows;
    for (int e = ED.OrigEq; e < ED.OrigEq + ED.IndEq; e++)
        rows.push_back(ED.Equations.X + static_cast<long long>(e) * ED.Ncol);
    return rows;
}

void IdenticalColumnsHashedCy158282(benchmark::State& state) {
    start();
    getTadpoleEquations();
    const EquationData& ED = *getTadpoleEquationPointer();
    const std::vector<const double*> rows = independentRows(ED);
    for (auto _ : state)
        benchmark::DoNotOptimize(repeatedColumns(rows, ED.Ncol - 1, {}, 1e-7));
    report(state);
}

void IdenticalColumnsAllPairsCy158282(benchmark::State& state) {
    start();
    getTadpoleEquations();
    const EquationData& ED = *getTadpoleEquationPointer();
    const std::vector<const double*> rows = independentRows(ED);
    const int nvar = ED.Ncol - 1;
    for (auto _ : state) {
        std::vector<char> removed(static_cast<std::size_t>(nvar), 0);
        for (int i = 0; i < nvar; i++)
            for (int j = i + 1; j < nvar; j++) {
                if (removed[static_cast<std::size_t>(j)])
                    continue;
                bool same = true;
                for (std::size_t e = 0; same && e < rows.size(); e++)
                    same = std::fabs(rows[e][i] - rows[e][j]) < 1e-7;
                removed[static_cast<std::size_t>(j)] = same;
            }
        benchmark::DoNotOptimize(removed.data());
    }
    report(state);
}

void BoundAnalysisCy158282(benchmark::State& state) {
    start();
    int code = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetTadpoleKernel();
        getTadpoleEquations();
        state.ResumeTiming();
        code = ImproveTadpoleBounds(getTadpoleMaxtime() * 5, 1);
    }
    report(state);
    state.counters["bound_code"] = code;
}

void SolveToVerdictCy158282(benchmark::State& state) {
    start();
    for (auto _ : state) {
        resetTadpoleKernel();
        executeCommandLine("solve tadpole");
    }
    report(state);
}

} // namespace

BENCHMARK(FirstEquationsCy158282)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(EquationsCy158282)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(IdenticalColumnsHashedCy158282)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(IdenticalColumnsAllPairsCy158282)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BoundAnalysisCy158282)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SolveToVerdictCy158282)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
