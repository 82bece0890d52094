// The looks at a run's claims where the file system keeps no locks and each claim is a file that
// names its holder, beside the same run where locks work and no look is made. A search looks at
// both its claims (of its invariant and of its ".models") before and after each write of its
// files; each look opened, read and closed both claim files, so that "search generic_sm 32 33" on
// 12466 (12 models) made three times the system calls it makes with locks. A claim that stands as
// its holder last read it now costs one look at its name.
//  - GenericSearch12466: the whole command, in a fresh folder each time, with locks (0) and
//    without (1). Target: without locks within 2% of the run with locks (compare the medians;
//    --benchmark_enable_random_interleaving=true on a busy machine).
//  - LookAtClaim: one look at both claims alone, with a claim held by a lock (0) and by name (1).
#include "Silenced.h"
#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/RecordLock.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}

void GenericSearch12466(benchmark::State& state) {
    const Silenced quiet;
    static bool begun = false;
    if (!begun) {
        initializeAll();
        TerminalOutputOff();
        executeCommandLine("build cy 12466");
        executeCommandLine("set SM_search Nfamily 2");
        executeCommandLine("collect simple_current_invariants");
        executeCommandLine("select invariant 15");
        executeCommandLine("set OutputFilePrefix N");
        begun = true;
    }
    setLockCall(state.range(0) == 1 ? noLocks : nullptr);
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A folder of its own for each run: one where a lock once failed is claimed by name for
        // the rest of the process, and a search run again in one only finds its marker.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("tarvik_bench_claim_search_" + std::to_string(state.range(0)) + "_" +
             std::to_string(runs++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        executeCommandLine(("set OutputDir " + folder.string()).c_str());
        state.ResumeTiming();
        executeCommandLine("search generic_sm 32 33");
        state.PauseTiming();
        std::ifstream models(folder / "Models.list");
        state.counters["models"] = static_cast<double>(std::count(
            std::istreambuf_iterator<char>(models), std::istreambuf_iterator<char>(), '\n'));
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    setLockCall(nullptr);
}

// A folder with the data file of a run, claimed as locks allow, with the ".models" beside it, for
// the time of a benchmark.
class ClaimedRun {
public:
    explicit ClaimedRun(bool byName)
        : folder_(std::filesystem::temp_directory_path() /
                  (byName ? "tarvik_bench_claim_by_name" : "tarvik_bench_claim_by_lock")) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        std::ofstream(path("Susy_MIPF__015.mipf_data")) << "data\n";
        setLockCall(byName ? noLocks : nullptr);
        claim_ = std::make_unique<FilesClaim>(path("Susy_MIPF__015.mipf_data"));
        models_ = std::make_unique<FilesClaim>(path("Susy_MIPF__015.models"));
    }
    ~ClaimedRun() {
        models_.reset();
        claim_.reset();
        setLockCall(nullptr);
        std::filesystem::remove_all(folder_);
    }
    ClaimedRun(const ClaimedRun&) = delete;
    ClaimedRun& operator=(const ClaimedRun&) = delete;
    bool held() const { return claim_->held() && models_->held(); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
    std::unique_ptr<FilesClaim> claim_, models_;
};

void LookAtClaim(benchmark::State& state) {
    const ClaimedRun run(state.range(0) == 1);
    const std::string results = run.path("Susy_MIPF__015.analysed");
    for (auto _ : state)
        benchmark::DoNotOptimize(claimRefusalAt(results));
    state.counters["held"] = run.held() ? 1 : 0;
}

} // namespace

BENCHMARK(GenericSearch12466)
    ->ArgName("withoutLocks")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LookAtClaim)->ArgName("byName")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
