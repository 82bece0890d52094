// Intersection rows of class leaders read off fusion, as the quartet search asks for them on a
// large Gepner model ("build cy CODE", CODE from TARVIK_ROWS_CODE, 1542922 by default), on one
// core. A sample of fields spread over the product (TARVIK_ROWS_LEADERS, 256 by default) is timed
// as leaders; "s_per_leader" times the number of leaders is the cost of all their rows. The
// counters say how much the route leaves to the closed-field sums: "failed_rows" (leaders without
// a row) and "open_share" (partners of a row left to the sums); "fixed_leaders" counts the sampled
// leaders a current fixes. "ClosedFieldPairs" times the closed-field sum of one pair, the cost of
// each open partner.
#include "base/Error.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsSparse.h"
#include "tensor/Coset.h"
#include "tensor/FixedPoints.h"

#include "Silenced.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The sample's size, TARVIK_ROWS_LEADERS or 256.
int leaders() {
    const char* n = std::getenv("TARVIK_ROWS_LEADERS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 256;
}
// CPU seconds of preparing the route (its index) once the intersections are prepared.
double RouteSeconds = 0;

const char* code() {
    const char* c = std::getenv("TARVIK_ROWS_CODE");
    return c && *c ? c : "1542922";
}

bool prepared() {
    static const bool ok = [] {
        const std::string home =
            (std::filesystem::temp_directory_path() / "tarvik_bench_rows_home").string();
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        initializeAll();
        setIntPar("interactive", 0);
        Silenced quiet;
        executeCommandLine(("build cy " + std::string(code())).c_str());
        if (InitIntersection() != 0)
            return false;
        const double start = CPUTime();
        const bool applies = intersections::fusionRowsApply();
        RouteSeconds = CPUTime() - start;
        return applies;
    }();
    return ok;
}

void LeaderRows(benchmark::State& state) {
    if (!prepared()) {
        state.SkipWithError("the fusion route does not apply");
        return;
    }
    const int N = getTotalPrimaries();
    const int Leaders = std::min(leaders(), N);
    const int stride = N / Leaders;
    int fixedLeaders = 0, failed = 0;
    double open = 0, partners = 0;
    for (auto _ : state) {
        fixedLeaders = failed = 0;
        open = partners = 0;
        for (int i = 0; i < Leaders; i++) {
            // An odd offset keeps the sample off the vacuum's own orbit pattern; a sample as large
            // as the product takes every field.
            const int a = Leaders >= N ? i : (i * stride + 7 * i) % N;
            intersections::FusionRow row;
            const FPType* T = getCurrentTensor()->Stabilizers[a];
            fixedLeaders += T && T->stab_order != 1;
            if (!intersections::fusionRow(a, row)) {
                failed++;
                continue;
            }
            for (unsigned char o : row.open)
                open += o;
            partners += static_cast<double>(row.open.size());
            benchmark::DoNotOptimize(row.ab.data());
        }
    }
    state.counters["fields"] = N;
    state.counters["route_s"] = RouteSeconds;
    state.counters["s_per_leader"] = benchmark::Counter(
        static_cast<double>(Leaders),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["fixed_leaders"] = fixedLeaders;
    state.counters["failed_rows"] = failed;
    state.counters["open_share"] = partners > 0 ? open / partners : 0;
}

// The closed-field sum of one pair, what an open partner costs; pairs spread over the product.
void ClosedFieldPairs(benchmark::State& state) {
    if (!prepared()) {
        state.SkipWithError("the fusion route does not apply");
        return;
    }
    constexpr int Pairs = 16;
    const int N = getTotalPrimaries();
    for (auto _ : state)
        for (int i = 0; i < Pairs; i++) {
            int chir = 0;
            benchmark::DoNotOptimize(
                ComputeIntersectionEntry((i * 7919) % N, (i * 104729 + 13) % N, &chir));
        }
    state.counters["s_per_pair"] = benchmark::Counter(
        Pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(ClosedFieldPairs)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(LeaderRows)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
