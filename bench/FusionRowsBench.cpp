// Intersection rows of class leaders read off fusion, as the quartet search asks for them on a
// large Gepner model ("build cy CODE", CODE from TARVIK_ROWS_CODE, 1542922 by default), on one
// core. A sample of Leaders fields spread over the product is timed; "s_per_leader" times the
// number of fields is the cost of every leader's row. The counters say how much the route leaves
// to the closed-field sums: "fixed_leaders" (no row), "failed_rows" (a row the route gave up) and
// "open_share" (partners of a row left to the sums).
#include "base/Error.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsSparse.h"
#include "tensor/Coset.h"

#include "Silenced.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Leaders = 256;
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
    const int stride = N / Leaders;
    int fixedLeaders = 0, failed = 0;
    double open = 0, partners = 0;
    for (auto _ : state) {
        fixedLeaders = failed = 0;
        open = partners = 0;
        for (int i = 0; i < Leaders; i++) {
            // An odd offset keeps the sample off the vacuum's own orbit pattern.
            const int a = (i * stride + 7 * i) % N;
            intersections::FusionRow row;
            if (!intersections::fusionRow(a, row)) {
                const FPType* T = getCurrentTensor()->Stabilizers[a];
                ++(T && T->stab_order != 1 ? fixedLeaders : failed);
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

} // namespace

BENCHMARK(LeaderRows)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
