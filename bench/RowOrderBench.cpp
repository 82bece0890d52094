// Ordering the rows of a counted collection as a filter orders its spectra before it rewrites
// ".heterotic": rows of seven values, the first five compared lexicographically, laid out as the
// file of a long run (blocks of 1,000 rows, the fifth value rising within a block, the third
// cycling), entered in the file's order. Measured on a loaded machine with 10,000 / 20,000 /
// 40,000 / 100,000 rows, CPU: 0.18 / 0.67 / 2.7 / 17 s while a selection picked the first least
// row left in each pass; 0.75 / 1.6 / 3.5 / 9.6 ms ordered by merges.
#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr int Values = 7;
constexpr int Compared = 5;

int lexicographic(int size, int* a, int* b) {
    return compareVec(size, a, b);
}

void OrderSpectrumRows(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OwnedVectorSpace table("spectra", 1000);
    VectorSpace* s = &table.space;
    initCountedVectorCollection(s, Values, 1000);
    setIdentificationSize(s, Compared);
    for (int i = 0; i < n; i++) {
        const std::array<int, Values> row{
            0, 96 + 2 * (i / 1000), (i % 1000) % 7, 0, 45 + i % 1000, 1, i % 2};
        copyVec(Values, rowOf(s, s->Nfill), row.data());
        addToCountedCollection(s, 1);
    }
    if (rowCount(s) != n) {
        state.SkipWithError("the rows were not all distinct");
        return;
    }
    for (auto _ : state) {
        const int* order = OrderVectorCollection(s, lexicographic);
        benchmark::DoNotOptimize(order);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(OrderSpectrumRows)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
