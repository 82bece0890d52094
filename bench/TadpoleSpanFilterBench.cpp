// The span test of the few-brane stages on rounded rows, as a hidden sector of a large c = 9
// product gives them (irrational coefficients, about a thousand usable boundaries): every last
// member of every prefix, asked in the stage's lexicographic order. Arguments: the subset size
// and the number of variables; the counter is the subsets the test kept.
#include "string/TadpoleSpanFilter.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <numeric>
#include <random>
#include <span>
#include <vector>

namespace {

constexpr int Rows = 30;

std::vector<double> roundedRows(int vars) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> entry(-2.0, 2.0);
    std::vector<double> a(static_cast<std::size_t>(Rows) * (vars + 1));
    for (double& x : a)
        x = entry(rng) * 0.7071067811865476;
    return a;
}

void SpanFilterStage(benchmark::State& state) {
    const int nset = static_cast<int>(state.range(0));
    const int vars = static_cast<int>(state.range(1));
    const std::vector<double> rows = roundedRows(vars);
    std::vector<int> usable(static_cast<std::size_t>(vars));
    std::iota(usable.begin(), usable.end(), 0);
    std::size_t kept = 0;
    for (auto _ : state) {
        SubsetSpanFilter span(rows.data(), Rows, vars + 1, nset);
        std::vector<int> prefix(static_cast<std::size_t>(nset - 1)), out;
        std::iota(prefix.begin(), prefix.end(), 0);
        kept = 0;
        for (;;) {
            const auto next = static_cast<std::size_t>(prefix.back() + 1);
            span.completions(prefix, std::span<const int>(usable).subspan(next), out);
            kept += out.size();
            // The next prefix in lexicographic order, each leaving room for a last member.
            int p = nset - 2;
            while (p >= 0 && prefix[static_cast<std::size_t>(p)] >= vars - nset + p)
                p--;
            if (p < 0)
                break;
            prefix[static_cast<std::size_t>(p)]++;
            for (int q = p + 1; q < nset - 1; q++)
                prefix[static_cast<std::size_t>(q)] = prefix[static_cast<std::size_t>(q) - 1] + 1;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

} // namespace

BENCHMARK(SpanFilterStage)
    ->Args({2, 1200})
    ->Args({3, 400})
    ->Args({4, 120})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
