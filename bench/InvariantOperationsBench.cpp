// "conjugate 2 A" and "transpose 2 A" on the Gepner models 14444 (4266 fields, 216 currents)
// and 22444 (1500 fields, 48 currents), each in a theory just built, as a user runs them after
// "build cy": the conjugate's cost is the conjugates of the fields, invariant 2 built by number,
// and the telling of the result as the simple-current invariant it is. That telling applies about
// one current per field; applying one to every field for each current made the conjugate cost
// several times what it did. The transpose of the same invariant is the reference. On 2101010
// (where invariant 48's conjugate is invariant 41, of other currents) and 3888 the telling looks
// for the first numbered invariant with the result's matrix: each X matrix it meets is looked at
// through the result's pairs before its rows are laid out, so that the telling costs about what
// it did before results were told over the numbered group (within 5%).
#include "GepnerStart.h"
#include "modular/Invariants.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The command after "build cy CODE", the build untimed; counters say what was stored.
void afterBuild(benchmark::State& state, const char* command) {
    const std::string code = std::to_string(state.range(0));
    startGepner(code.c_str());
    const std::string build = "build cy " + code;
    for (auto _ : state) {
        state.PauseTiming();
        executeCommandLine(build.c_str());
        state.ResumeTiming();
        executeCommandLine(command);
    }
    const BulkInvariant* A = findNamedBulkInvariant("A");
    state.counters["stored"] = A ? 1 : 0;
    state.counters["simple_current"] = A ? A->simpleCurrentInvariant : -1;
    state.counters["fields"] = A ? A->Nprimaries : 0;
}

void ConjugateOfInvariant2(benchmark::State& state) {
    afterBuild(state, "conjugate 2 A");
}

void ConjugateOfInvariant48(benchmark::State& state) {
    afterBuild(state, "conjugate 48 A");
}

void TransposeOfInvariant2(benchmark::State& state) {
    afterBuild(state, "transpose 2 A");
}

} // namespace

BENCHMARK(ConjugateOfInvariant2)
    ->Arg(14444)
    ->Arg(22444)
    ->Arg(2101010)
    ->Arg(3888)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ConjugateOfInvariant48)->Arg(2101010)->Unit(benchmark::kMillisecond);
BENCHMARK(TransposeOfInvariant2)->Arg(14444)->Arg(22444)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
