// Bound analysis of a tadpole system of a few hundred variables, followed by the triplet kernel
// of the searches: the product (3,3,3,3,3) as "build cy 33333" makes it, its simple-current
// invariant number 2 (800 boundaries) and orientifold 0, identical boundaries removed (312
// variables, 26 independent rows). Target: under 10 s together. The theory is built through the
// commands, as a user builds it; each run starts from the freshly built rows.
// The small-system collector on the same rows: every subset of three of the first 300 variables
// (4.5 million) as its own system, each row restricted to the subset added until the first
// contradiction or a determined system. Target: under 10 s.
// The pairwise combinations of the loop stage of a large quartet: a synthetic system of the
// shape that spends a budget of a million attempts there (1,944 caller's rows of rank 500 over
// 680 columns, independent rows about a quarter non-zero, a wide box that no combination
// tightens), run for a budget of 20,000 attempts: the CPU time over 3 x 20,000 is the time of an
// attempt. The arguments: how many base rows each caller's row mixes, and the factor of the wide
// entries.
#include "base/Error.h"
#include "base/Output.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"
#include "numeric/Equations.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleLinear.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

bool built = false;

void buildSystem(benchmark::State& state) {
    if (built)
        return;
    const std::string home =
        (std::filesystem::temp_directory_path() / "tarvik_bench_home").string();
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    initializeAll();
    setBackground(1);
    TerminalOutputOff();
    for (const char* line : {"build cy 33333", "collect simple_current_invariants",
                             "select invariant 2", "collect orientifolds"})
        executeCommandLine(line);
    if (getTadpoleEquations() < 0)
        state.SkipWithError("no tadpole equations");
    built = true;
}

void BoundsAndTripletKernelCy33333(benchmark::State& state) {
    buildSystem(state);
    int bounds = 0, kernel = 0;
    for (auto _ : state) {
        resetTadpoleKernel();
        bounds = ImproveTadpoleBounds(300, 1);
        kernel = computeTadpoleKernel();
    }
    const EquationData& ED = *getTadpoleEquationPointer();
    state.counters["variables"] = ED.Ncol - 1;
    state.counters["independent_rows"] = ED.IndEq;
    state.counters["bound_code"] = bounds;
    state.counters["kernel_code"] = kernel;
    state.counters["kernel_vectors"] = getTadpoleKernel()->SingleTag;
}

// The rows of the subset {a, b, c} until one contradicts; 1 when none does.
int consistentTriple(const EquationData& ED, int a, int b, int c) {
    const int Ncol = ED.Ncol;
    double row[4];
    int* sol = nullptr;
    CollectDoubleEquations(3, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    for (int r = 0; r < ED.IndEq; r++) {
        const double* e = ED.Equations.X + static_cast<long long>(ED.OrigEq + r) * Ncol;
        row[0] = e[a];
        row[1] = e[b];
        row[2] = e[c];
        row[3] = e[Ncol - 1];
        const int s = CollectDoubleEquations(3, row, &sol, 1, nullptr, nullptr, nullptr);
        if (s < 0)
            return 0;
        if (s == 0)
            return 1;
    }
    return 1;
}

void ThreeVariableSubsetsCy33333(benchmark::State& state) {
    buildSystem(state);
    const EquationData& ED = *getTadpoleEquationPointer();
    const int n = std::min(300, ED.Ncol - 1);
    long subsets = 0, consistent = 0;
    for (auto _ : state) {
        subsets = consistent = 0;
        for (int a = 0; a < n; a++)
            for (int b = a + 1; b < n; b++)
                for (int c = b + 1; c < n; c++) {
                    subsets++;
                    consistent += consistentTriple(ED, a, b, c);
                }
    }
    state.counters["subsets"] = static_cast<double>(subsets);
    state.counters["consistent"] = static_cast<double>(consistent);
}

// Caller's rows: `rank` sparse base rows, the others each a base row with `mixed` more added or
// subtracted; the last column is the constant. Entries of both signs keep the box wide; with
// `wide`, one base row in ten is added that many times, so that most combinations are dropped
// for their coefficients, as in the quartet systems.
struct SyntheticSystem {
    EquationData ED;
    std::vector<int> lo, hi;

    SyntheticSystem(int rows, int rank, int Ncol, double density, int mixed, int wide,
                    unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> base(static_cast<std::size_t>(rank) * Ncol, 0.0);
        for (int b = 0; b < rank; b++)
            for (int k = 0; k < Ncol; k++)
                if (unit(rng) < (k < Ncol - 1 ? density : 0.5))
                    base[static_cast<std::size_t>(b) * Ncol + k] =
                        (rng() % 2 != 0 ? 1 : -1) * (rng() % 8 != 0 ? 1 : 2);
        ED.Ncol = Ncol;
        ED.OrigEq = rows;
        ED.Size = 2 * rows + 2000;
        ED.Equations.reserve(ED.Size * Ncol);
        std::fill(ED.Equations.X, ED.Equations.X + static_cast<long long>(ED.Size) * Ncol, 0.0);
        for (int r = 0; r < rows; r++) {
            double* row = ED.Equations.X + static_cast<long long>(r) * Ncol;
            const double* a = base.data() + static_cast<std::size_t>(r % rank) * Ncol;
            std::copy(a, a + Ncol, row);
            for (int m = 0; r >= rank && m < mixed; m++) {
                const double* b = base.data() + static_cast<std::size_t>(rng() % rank) * Ncol;
                const double f =
                    (rng() % 2 != 0 ? 1.0 : -1.0) * (wide > 0 && rng() % 10 == 0 ? wide : 1);
                for (int k = 0; k < Ncol; k++)
                    row[k] += f * b[k];
            }
        }
        int* bounds = ED.Bounds.reserve(8 * Ncol);
        std::fill(bounds, bounds + 8 * Ncol, 0);
        ED.min = bounds;
        ED.max = bounds + Ncol;
        lo.assign(static_cast<std::size_t>(Ncol), 0);
        hi.assign(static_cast<std::size_t>(Ncol), 60);
        lo.back() = hi.back() = 1;
    }
};

void LoopStageCombinations(benchmark::State& state) {
    constexpr int Budget = 20000;
    SyntheticSystem S(1944, 500, 680, 0.05, static_cast<int>(state.range(0)),
                      static_cast<int>(state.range(1)), 158282);
    if (getIndependentEquations(&S.ED, nullptr) < 0) {
        state.SkipWithError("inconsistent synthetic system");
        return;
    }
    long nonZero = 0;
    for (int b = 0; b < S.ED.IndEq; b++)
        for (int k = 0; k < S.ED.Ncol; k++)
            nonZero +=
                S.ED.Equations.X[static_cast<long long>(S.ED.OrigEq + b) * S.ED.Ncol + k] != 0.0;
    const int basic = S.ED.OrigEq + S.ED.IndEq;
    int status = 0;
    for (auto _ : state) {
        S.ED.AllEq = basic;
        S.ED.LastAdded = 0;
        std::vector<int> lo = S.lo, hi = S.hi;
        status = ImproveBounds(&S.ED, lo.data(), hi.data(), Budget, 1, 0);
    }
    state.counters["independent_rows"] = S.ED.IndEq;
    state.counters["nonzero_share"] =
        static_cast<double>(nonZero) / (static_cast<double>(S.ED.IndEq) * S.ED.Ncol);
    state.counters["status"] = status;
    state.counters["rows_stored"] = S.ED.AllEq - basic;
    state.counters["attempts_tried"] = getBndCnt();
}

} // namespace

BENCHMARK(LoopStageCombinations)
    ->Args({3, 0})
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({10, 1100})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeVariableSubsetsCy33333)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BoundsAndTripletKernelCy33333)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
