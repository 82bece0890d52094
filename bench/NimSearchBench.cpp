// "search NIMrep 7" on the E8 invariant of su(2) at level 28: the two enumeration passes over the
// free columns, the reductions, the single rows and the assembly of the one NIM-representation
// with its analysis (the Moebius solve of each conjugation not included).
#include "BoundaryBench.h"
#include "Silenced.h"

#include "base/Error.h"
#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundNim.h"
#include "boundary/CrossBoundSearch.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<BulkInvariant> E8;

void makeE8Current() {
    boundarybench::makeE8Current(E8, initializeOrientedOpenString);
}

void SearchNIMrepE8(benchmark::State& state) {
    makeE8Current();
    for (auto _ : state) {
        Silenced quiet;
        attemptNIMrep(7);
    }
    const int D = findLastDiagonalBoundary(getTotalPrimaries());
    state.counters["diagonal"] = D;
    state.counters["off_diagonal"] = BoundCandCount - D;
    state.counters["NIMreps"] = crossbound_internal::NIMrepCount;
    state.counters["L"] = crossbound_internal::IshibashiLabelCount;
}

} // namespace

BENCHMARK(SearchNIMrepE8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
