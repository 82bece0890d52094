// "check modular" (unitarity and (ST)^3 = S^2 on every pair of fields) on c = 9 products as
// "build cy" makes them: 2101010 (12,000 fields, 96 currents), and the three that must take under
// 60 s each: 1625214 (14,742 fields, 6 currents), 172552 (21,060 fields, 27 currents) and
// 164646 (46,536 fields, 48 currents). The spectrum and the orbit table are made before the timing.
#include "CYProducts.h"
#include "modular/Modular.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void ModularCheck(benchmark::State& state, int code) {
    TensorProduct* TP = cyProduct(code);
    computeTensorSpectrum(TP);
    makeCurrent(TP);
    initSMATRIX();
    std::vector<char> txt(10000);
    for (auto _ : state) {
        *STcheck(txt.data(), 10000) = '\0';
        benchmark::DoNotOptimize(txt.data());
    }
    if (!std::string(txt.data()).starts_with("ST^3 = S^2 and unitarity test OK"))
        state.SkipWithError(txt.data());
    state.counters["fields"] = *NumberOfTensorPrimaries(TP);
    state.counters["orbits"] = getNOrbit();
    state.counters["deviation"] = getAccuracy();
}

} // namespace

BENCHMARK_CAPTURE(ModularCheck, cy2101010, 2101010)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ModularCheck, cy1625214, 1625214)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ModularCheck, cy172552, 172552)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ModularCheck, cy164646, 164646)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
