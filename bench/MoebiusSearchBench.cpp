// "search Moebius" and "search crosscap" on the complete boundary set of the E8 invariant of
// su(2) at level 28 (eight boundaries, 29 primaries, 95 Moebius variables), found once by
// "search boundaries 9" with capacity 2. The first run also fills the theory's table of
// Y(i, j, k); the repeated runs find it filled.
#include "BoundaryBench.h"
#include "Silenced.h"

#include "base/Error.h"
#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundSearch.h"
#include "commands/CommandsExceptional.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<BulkInvariant> E8;

void loadE8Set() {
    if (E8)
        return;
    boundarybench::startModule();
    TerminalOutputOff();
    boundarybench::makeCurrent(1, 1, 28);
    E8 = boundarybench::makeExceptionalCurrent(3);
    Silenced quiet;
    initializeOpenString();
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

} // namespace

BENCHMARK(SearchMoebiusE8First)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchMoebiusE8)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchCrosscapE8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
