// Three targets of the quartet hidden-sector stages, on one core:
// - Reading back earlier results: 50,000 ".msol" lines of 145 integers against 10,000 profile
//   rows of one type, under 1 s. Four lines in five match a profile (confinement entries 0, 1, 2
//   and 9 in turn), the fifth is of another type: every line is parsed, each of the type looked up.
// - A follower quartet whose equations equal its group leader's, on 100 loop variables of the
//   Gepner model (3,3,3,3,3) as "build cy 33333" makes it: its hidden sector (the equations of
//   the selection), the first bound analysis and the comparison with the stored equations, under
//   50 ms, without a loop search ("loop_calls" counts the loop step's calls).
// - The same quartet as a leader with the solver's own steps: each loop search within MAXTIME
//   (10 CPU s), "longest_loop_cpu_s" the longest.
#include "base/Defaults.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "boundary/CrossBound.h"
#include "modular/ModularFileNames.h"
#include "numeric/Sorting.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionFiles.h"
#include "search/QuartetStages.h"
#include "search/Quartets.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"
#include "string/TadpoleSolver.h"

#include "QuinticStart.h"
#include "Silenced.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace quartet;

constexpr int Type = 7;
constexpr int Profiles = 10000;
constexpr int Lines = 50000;
constexpr int LineLength = 145;

// The whole start-up registers the search's parameters; the files go to a folder of their own.
void prepareSearch() {
    static const bool done = [] {
        startQuintic();
        static std::string dir =
            (std::filesystem::temp_directory_path() / "tarvik_quartet_stages_XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        changeDefault(findInternalParameter("OutputDir")->DF, dir.c_str());
        changeDefault(findInternalParameter("OutputFilePrefix")->DF, "Q");
        return true;
    }();
    (void)done;
}

// Profile row id: entries 2 to 28 spell id in base 10, entry 29 (the non-SM flag the read-back
// clears) 0.
void fillProfiles() {
    VectorSpace* P = getProfiles();
    initCountedVectorCollection(P, ProfileRowSize, 100);
    for (int id = 0; id < Profiles; id++) {
        int* row = rowOf(P, P->Nfill);
        for (int i = 0; i < ProfileRowSize; i++)
            row[i] = 0;
        row[0] = Type;
        row[1] = 1 + id % 5;
        for (int i = 2, x = id; i < 29; i++, x /= 10)
            row[i] = x % 10 + i;
        for (int i = 30; i < 35; i++)
            row[i] = 1000 * i + id % 7;
        row[ProfileStageField] = ProfileStatus;
        addToCountedCollection(P, 1);
    }
}

// The lines as writeMsol lays them out: the count first, the profile from position 1, non-SM
// matter at 30, the confinement code at 37, the version last.
void writeMsolFile() {
    const VectorSpace* P = getProfiles();
    std::ofstream out(getCurrentOutputFileName(".msol"));
    std::vector<int> v(LineLength, 0);
    for (int l = 0; l < Lines; l++) {
        const int* row = rowOf(P, (l / 5) % P->Nfill);
        for (int i = 0; i < 35; i++)
            v[static_cast<std::size_t>(i + 1)] = row[i];
        v[0] = LineLength;
        v[1] = l % 5 == 4 ? Type + 1 : Type;
        v[30] = 1;
        v[37] = (l % 5) == 3 ? 9 : l % 5;
        for (int i = 38; i < LineLength - 1; i++)
            v[static_cast<std::size_t>(i)] = (l + i) % 11;
        v[LineLength - 1] = 74580;
        out << msolLine(v);
    }
}

int registeredRows() {
    const VectorSpace* P = getProfiles();
    int n = 0;
    for (int r = 0; r < P->Nfill; r++)
        n += rowOf(P, r)[ProfileStageField] < ProfileStatus;
    return n;
}

void RegisterPreviousSolutions(benchmark::State& state) {
    prepareSearch();
    fillProfiles();
    writeMsolFile();
    for (auto _ : state) {
        state.PauseTiming();
        VectorSpace* P = getProfiles();
        for (int r = 0; r < P->Nfill; r++)
            rowOf(P, r)[ProfileStageField] = ProfileStatus;
        state.ResumeTiming();
        Silenced quiet;
        benchmark::DoNotOptimize(registerPreviousSolutions(Type));
    }
    state.counters["lines"] = Lines;
    state.counters["profiles"] = getProfiles()->Nfill;
    state.counters["registered"] = registeredRows();
    std::filesystem::remove(getCurrentOutputFileName(".msol"));
}

constexpr int Variables = 100;
int LoopCalls = 0;
int BoundsCode = 0;

// The hidden sector of the fixture quartet: the first Variables loop variables.
int selectHiddenVariables(double, int) {
    selectVariables(Variables);
    return 0;
}

// One quartet of one profile on the model's orientifold, whose leader solved the same equations
// completely without a solution.
struct FollowerContext {
    std::array<OrientifoldInfo*, 1> list{getCurrentOrientifold()};
    SearchData SD;

    FollowerContext() {
        SD.OI = list.data();
        SD.Ori = SD.Ori_eff = 1;
        SD.Bnd = TotalBoundaries();
        SearchState& S = state();
        S.SD = &SD;
        S.OrientifoldStatistics.assign(StatPerOrientifold, 0);
        S.Quartets.assign(1, QuartetRow{});
        S.RHSs.assign(1, 0.5);
        QuartetRow& q = S.Quartets[0];
        q = {0, 2, 4, 6, 0, 1};
        q[RHSField] = -1;
        VectorSpace* P = getProfiles();
        initCountedVectorCollection(P, ProfileRowSize, 10);
        int* row = rowOf(P, 0);
        for (int i = 0; i < ProfileRowSize; i++)
            row[i] = 0;
        row[ProfileStageField] = ProfileStatus;
        addToCountedCollection(P, 1);
        setQuartetInfo(q.data());
        QuartetSolverSteps& steps = solverSteps();
        steps.hiddenSector = selectHiddenVariables;
        steps.bounds = [] { return BoundsCode = SolveTadpoleConditionsUsingBounds(); };
        steps.loops = [](int) {
            LoopCalls++;
            return -1;
        };
        steps.clearSelection = [] {};
        storeTadpoleEquations(StoreReset, nullptr);
        selectVariables(Variables);
        storeTadpoleEquations(StoreEquations, nullptr);
        storeTadpoleEquations(StoreCompletedWithoutSolution, nullptr);
    }
    ~FollowerContext() {
        resetSolverSteps();
        SearchState& S = state();
        S.SD = nullptr;
        S.Quartets.clear();
        S.RHSs.clear();
        S.OrientifoldStatistics.clear();
    }
};

void FollowerWithLeaderEquations(benchmark::State& state) {
    prepareSearch();
    FollowerContext context;
    for (auto _ : state) {
        state.PauseTiming();
        quartet::state().Quartets[0][StatusField] = 0;
        state.ResumeTiming();
        Silenced quiet;
        benchmark::DoNotOptimize(findTadpoleSolutionForQuartet(ModeCompare, 1, 0));
    }
    state.counters["variables"] = getNumberOfLoopVariables();
    state.counters["bounds_code"] = BoundsCode;
    // CompareNoSolution: identical to the stored equations, whose search completed.
    state.counters["comparison"] = storeTadpoleEquations(StoreCompare, nullptr);
    state.counters["loop_calls"] = LoopCalls;
}

double LoopSeconds = 0;

// The same quartet as a leader (store mode) with the solver's own steps after its hidden
// sector: the loops' CPU time against MAXTIME.
void LeaderLoopsWithinMaxtime(benchmark::State& state) {
    prepareSearch();
    FollowerContext context;
    resetSolverSteps();
    QuartetSolverSteps& steps = solverSteps();
    const QuartetSolverSteps solver = steps;
    steps.hiddenSector = selectHiddenVariables;
    steps.clearSelection = [] {};
    static int (*const loops)(int) = solver.loops;
    steps.loops = [](int interrupt) {
        LoopCalls++;
        const double start = CPUTime();
        const int r = loops(interrupt);
        LoopSeconds = std::max(LoopSeconds, CPUTime() - start);
        return r;
    };
    LoopCalls = 0;
    int rc = 0;
    for (auto _ : state) {
        state.PauseTiming();
        quartet::state().Quartets[0][StatusField] = 0;
        state.ResumeTiming();
        Silenced quiet;
        rc = findTadpoleSolutionForQuartet(ModeStore, 1, 0);
    }
    state.counters["variables"] = getNumberOfLoopVariables();
    state.counters["closing_code"] = rc;
    state.counters["loop_calls"] = LoopCalls;
    state.counters["longest_loop_cpu_s"] = LoopSeconds;
    state.counters["maxtime_s"] = getMAXTIME();
}

} // namespace

BENCHMARK(RegisterPreviousSolutions)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowerWithLeaderEquations)->Unit(benchmark::kMillisecond);
BENCHMARK(LeaderLoopsWithinMaxtime)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
