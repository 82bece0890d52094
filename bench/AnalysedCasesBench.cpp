// The memory of analysed cases a resumed tadpole scan reads from its ".analysed": N keys of ten
// ints (model number, orientifold, four labels, four multiplicities) inserted into a collection
// and each looked up once, as the scan asks for every line. The keys come in key order, as a long
// search writes them, or shuffled. depth is the tree's depth, root included, after the
// insertions; no tree of N rows is less deep than log2(N) + 1 (15 to 17 here). Measured in CPU
// time on a loaded machine (release build), N = 25,000 / 50,000 / 100,000: with the tree linked as
// the rows came, 2.8 / 9.5 / 37 s in key order at depths of N, against 9 / 25 / 113 ms shuffled at
// depths 33 to 44; with the tree kept balanced as it grows, 19 / 43 / 100 ms in key order and
// 14 / 38 / 142 ms shuffled, at depths 21 to 24 either way.
#include "numeric/Sorting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using Key = std::array<int, 10>;

std::vector<Key> keysInOrder(int n) {
    std::vector<Key> keys;
    for (int i = 0; i < n; i++)
        keys.push_back({100000 + i, i % 3, 10 + i % 7, 20, 30 + i % 5, -1, 1, 1, 2, 0});
    return keys;
}

int depthOf(VectorSpace* s, int node) {
    if (node < 0)
        return 0;
    const int* row = rowOf(s, node);
    return 1 + std::max(depthOf(s, row[s->rowsize - 2]), depthOf(s, row[s->rowsize - 1]));
}

void insertAndLookUp(benchmark::State& state, const std::vector<Key>& keys) {
    OwnedVectorSpace owned("analysed cases", 10000);
    VectorSpace* s = &owned.space;
    int found = 0;
    for (auto _ : state) {
        initVectorCollection(s, 10, 10000);
        for (Key key : keys)
            addVectorToCollection(s, key.data());
        for (Key key : keys)
            found += findVectorInCollection(s, key.data()) >= 0;
        benchmark::DoNotOptimize(found);
    }
    if (found != static_cast<int>(keys.size() * state.iterations()))
        state.SkipWithError("a key inserted was not found");
    state.counters["rows"] = rowCount(s);
    state.counters["depth"] = depthOf(s, 0);
}

void AnalysedCasesInKeyOrder(benchmark::State& state) {
    insertAndLookUp(state, keysInOrder(static_cast<int>(state.range(0))));
}

void AnalysedCasesShuffled(benchmark::State& state) {
    std::vector<Key> keys = keysInOrder(static_cast<int>(state.range(0)));
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    insertAndLookUp(state, keys);
}

} // namespace

BENCHMARK(AnalysedCasesInKeyOrder)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysedCasesShuffled)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
