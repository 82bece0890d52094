// "search Moebius" and "search crosscap" on the complete boundary set of the E8 invariant of
// su(2) at level 28 (eight boundaries, 29 primaries, 95 Moebius variables), found once by
// "search boundaries 9" with capacity 2. The first run also fills the theory's table of
// Y(i, j, k); the repeated runs find it filled. Then the solve of one conjugation of the E8
// NIM-representation, built from the E8 diagram G by A_(l+1) = G A_l - A_(l-1) (field 2j is
// Dynkin label j, 2j+1 is 28-j), as the NIM-representation search runs it.
#include "BoundaryBench.h"
#include "Silenced.h"

#include "base/Error.h"
#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundMoebius.h"
#include "boundary/CrossBoundSearch.h"
#include "commands/CommandsExceptional.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<BulkInvariant> E8;

void loadE8Set() {
    if (!boundarybench::makeE8Current(E8, initializeOpenString))
        return;
    Silenced quiet;
    if (crossbound_internal::BoundarySearchCapacity)
        *crossbound_internal::BoundarySearchCapacity = 2;
    attemptBoundaries(9);
    initializeOpenString();
}

void searchMoebius(benchmark::State& state) {
    loadE8Set();
    for (auto _ : state) {
        Silenced quiet;
        COM_search_moebius(nullptr, 0);
    }
    state.counters["boundaries"] = TotalBoundaries();
    state.counters["loaded"] = E8->EDT->BoundariesLoaded;
}

void SearchMoebiusE8First(benchmark::State& state) {
    searchMoebius(state);
}

void SearchMoebiusE8(benchmark::State& state) {
    searchMoebius(state);
}

void SearchCrosscapE8(benchmark::State& state) {
    loadE8Set();
    for (auto _ : state) {
        Silenced quiet;
        FindCrosscapCoefsFromMoebius();
    }
}

constexpr int Nodes = 8;
using Graph = std::vector<std::vector<int>>;

// The annulus rows of the E8 NIM-representation: row a Nodes + b holds A_i[a][b] over the fields.
std::vector<int> e8Rows() {
    Graph G(Nodes, std::vector<int>(Nodes, 0));
    for (auto [a, b] : {std::pair{7, 3}, {7, 5}, {5, 1}, {7, 6}, {6, 4}, {4, 2}, {2, 0}})
        G[a][b] = G[b][a] = 1;
    std::vector<Graph> A(29, Graph(Nodes, std::vector<int>(Nodes, 0)));
    for (int a = 0; a < Nodes; a++)
        A[0][a][a] = 1;
    A[1] = G;
    for (int l = 1; l < 28; l++)
        for (int a = 0; a < Nodes; a++)
            for (int b = 0; b < Nodes; b++) {
                int sum = -A[l - 1][a][b];
                for (int c = 0; c < Nodes; c++)
                    sum += G[a][c] * A[l][c][b];
                A[l + 1][a][b] = sum;
            }
    std::vector<int> rows(Nodes * Nodes * 29, 0);
    for (int l = 0; l <= 28; l++) {
        const int field = l <= 14 ? 2 * l : 2 * (28 - l) + 1;
        for (int a = 0; a < Nodes; a++)
            for (int b = 0; b < Nodes; b++)
                rows[(a * Nodes + b) * 29 + field] = A[l][a][b];
    }
    return rows;
}

void SolveNIMrepE8(benchmark::State& state) {
    loadE8Set();
    std::vector<int> rows = e8Rows();
    std::vector<int> numbers(Nodes * Nodes);
    int* matrix[Nodes];
    for (int a = 0; a < Nodes; a++) {
        for (int b = 0; b < Nodes; b++)
            numbers[a * Nodes + b] = a * Nodes + b;
        matrix[a] = numbers.data() + a * Nodes;
    }
    OwnedVectorSpace conjugations{"E8 conjugations", 10};
    initVectorCollection(&conjugations.space, Nodes, 10);
    std::vector<int> identity(Nodes);
    for (int a = 0; a < Nodes; a++)
        identity[a] = a;
    addVectorToCollection(&conjugations.space, identity.data());
    OwnedVectorSpace results{"E8 results", 20};
    initVectorCollection(&results.space, 29 + 7, 20);
    IntegerList stabilisers;
    initList(&stabilisers, 1);
    addToList(&stabilisers, 0);
    int solutions = 0;
    int variables = 0;
    for (auto _ : state) {
        int* envelope = getLimitsEnvelop(matrix, Nodes, &conjugations.space, rows);
        const int largest = *std::max_element(envelope, envelope + Nodes * 29);
        variables = static_cast<int>(
            std::count_if(envelope, envelope + Nodes * 29, [](int e) { return e > 0; }));
        results.space.Nfill = 0;
        std::fill(rowOf(&results.space, 0), rowOf(&results.space, 0) + 36, 0);
        setMoebiusNIMrepData(rows, &results.space);
        Silenced quiet;
        solutions = SolveForMoebius(matrix, identity.data(), &conjugations.space, &stabilisers,
                                    envelope, moebiusModulus(largest), 0);
    }
    setMoebiusNIMrepData({}, nullptr);
    state.counters["variables"] = variables;
    state.counters["solutions"] = solutions;
    state.counters["K0"] = rowCount(&results.space) > 0 ? rowOf(&results.space, 0)[7] : 0;
}

} // namespace

BENCHMARK(SearchMoebiusE8First)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchMoebiusE8)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchCrosscapE8)->Unit(benchmark::kMillisecond);
BENCHMARK(SolveNIMrepE8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
