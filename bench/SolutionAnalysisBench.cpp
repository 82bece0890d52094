// The analysis of one quartet-search solution with 40 hidden stacks and 2,000 representation
// rows: the canonical order of the hidden stacks and the solution profile, under 20 ms.
#include "search/QuartetSolutionAnalysis.h"
#include "search/Quartets.h"
#include "string/OpenSpectrum.h"
#include "string/Tadpole.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Hidden = 40;
constexpr int Stacks = 4 + Hidden;

void addRow(VectorSpace* reps, std::vector<int> codes, int chirality, int mult) {
    int* v = rowOf(reps, reps->Nfill);
    for (int k = 0; k < Stacks; k++)
        v[k] = codes[static_cast<std::size_t>(k)];
    v[Stacks] = chirality;
    addToCountedCollection(reps, mult);
}

// U(3), U(2), U(1), U(1) with three families and one Higgs pair, then hidden U, O and Sp stacks
// of dimensions 1 to 8; every pair with a hidden stack in both orientations and three tensors of
// each hidden stack: 2,000 rows beyond the standard model, each of even multiplicity.
ChanPatonData configuration(VectorSpace* reps) {
    ChanPatonData CPD;
    CPD.Nactive = Stacks;
    CPD.Nfix = 4;
    CPD.Nbnd = 2 * Stacks;
    CPD.Types = {0, 0, 0, 0};
    CPD.dims = {3, 2, 1, 1};
    for (int h = 0; h < Hidden; h++) {
        CPD.Types.push_back(h % 3 - 1);
        CPD.dims.push_back(CPD.Types.back() == -1 ? 2 * (1 + h % 4) : 1 + h % 8);
    }
    for (int k = 0; k < Stacks; k++)
        CPD.Active.push_back(2 * k);
    CPD.equivalences.assign(Stacks, 0);
    initRepresentationCollection(reps, Stacks);
    auto pair = [&](int i, int j, int sj, int chi, int n) {
        std::vector<int> v(Stacks, 0);
        v[static_cast<std::size_t>(i)] = 1;
        v[static_cast<std::size_t>(j)] = sj;
        addRow(reps, v, chi, n);
    };
    pair(0, 1, 1, 3, 3);
    pair(0, 2, 1, 3, 3);
    pair(0, 2, -1, 3, 3);
    pair(1, 3, 1, 3, 3);
    pair(2, 3, 1, 3, 3);
    pair(2, 3, -1, 3, 3);
    pair(1, 2, 1, 0, 2);
    for (int i = 0; i < Stacks; i++)
        for (int j = std::max(i + 1, 4); j < Stacks; j++)
            for (int s : {1, -1})
                pair(i, j, s, (i + j) % 3, 2);
    for (int h = 4; h < Stacks; h++)
        for (int t : {2, 3, 4}) {
            std::vector<int> v(Stacks, 0);
            v[static_cast<std::size_t>(h)] = t;
            addRow(reps, v, 0, 2);
        }
    return CPD;
}

void OrderAndProfile40Hidden(benchmark::State& state) {
    VectorSpace reps = declareVectorSpace("Bench representations", 100);
    const ChanPatonData start = configuration(&reps);
    quartet::CandidateInfo& CI = quartet::currentCandidate();
    CI.type = 1;
    CI.boundaries = {0, 1, 2, 3, 4, 5, 6, 7};
    for (auto _ : state) {
        ChanPatonData CPD = start;
        VectorSpace* ordered = quartet::OrderSpectrum(&CPD, &reps);
        benchmark::DoNotOptimize(quartet::SpectrumStatistics(ordered, &CPD));
    }
    state.counters["rows"] = rowCount(&reps);
    freeVectorCollection(&reps);
}

} // namespace

BENCHMARK(OrderAndProfile40Hidden)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
