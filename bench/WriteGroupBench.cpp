// A command's files written together, as "compute filter" writes them: the counts read back after
// the look for what a killed run left there, then an append and a replacement put in place as
// one group, in a folder that holds 0, 2,000 and 20,000 other files (a product folder keeps the
// files of every invariant searched or scanned). Each group listed every folder of its files at
// its close and at the reading before it, so that the cost of a filter grew with what lay beside
// its files. And the same group under the claim a filter takes where the file system keeps no
// locks (every lock failing as there): each claim started and joined a thread of its own to renew
// it, and read the process namespace again, however short it was held.
#include "base/FileWrites.h"
#include "base/RecordLock.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void GroupBesideOtherFiles(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tarvik_bench_write_group";
    fs::remove_all(folder);
    fs::create_directory(folder);
    for (long i = 0; i < state.range(0); i++)
        std::ofstream(folder / ("Susy_MIPF__" + std::to_string(10000 + i) + ".spectra"));
    const std::string appended = (folder / "Susy_MIPF__000.origin").string();
    const std::string replaced = (folder / "Susy_MIPF__000.heterotic").string();
    int n = 0;
    for (auto _ : state) {
        takeUpKilledGroups(replaced);
        WriteGroup group;
        appendInGroup(appended, std::to_string(n) + "   1   1   1   4\n");
        replaceInGroup(replaced, "spectra " + std::to_string(n++) + "\n");
        benchmark::DoNotOptimize(group.close("GroupBesideOtherFiles"));
    }
    fs::remove_all(folder);
}

int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}

void ClaimedGroupWithoutLocks(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tarvik_bench_claim_without_locks";
    fs::remove_all(folder);
    fs::create_directory(folder);
    setLockCall(noLocks);
    const std::string appended = (folder / "Susy_MIPF__000.origin").string();
    const std::string replaced = (folder / "Susy_MIPF__000.heterotic").string();
    int n = 0;
    for (auto _ : state) {
        const FilesClaim claim(replaced);
        WriteGroup group;
        appendInGroup(appended, std::to_string(n) + "   1   1   1   4\n");
        replaceInGroup(replaced, "spectra " + std::to_string(n++) + "\n");
        benchmark::DoNotOptimize(claim.held() && group.close("ClaimedGroupWithoutLocks"));
    }
    setLockCall(nullptr);
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(GroupBesideOtherFiles)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClaimedGroupWithoutLocks)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
