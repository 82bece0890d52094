// The writes of "compute filter" in a job of many filters, run as its commands: the product
// A2_1 A1_1 U(1)_30 U(1)_20, its spectrum and heterotic data, then six filters in turn, output in
// a folder four levels below "/" (TMPDIR /tmp). Each filter claims its files, names the claims
// and the groups of other runs ahead of it, looks whether its files of counts are still as it left
// them, and puts its files in place as one group. Each of its output names was formed, and the
// path of their one folder walked from "/" down, for every name the filter formed: 16 walks a
// filter once the claims ahead came, where one does.
//  - Filter: one filter, with locks (0) and without (1: every lock fails as where the file system
//    keeps none). Counted: "path_looks", the looks by name (stat, lstat, fstatat of a path) of a
//    filter, which do not depend on the machine's load as its time does. Target: at most those of
//    the filter before the claims ahead (59 with locks, 69 without); with the walk once a filter,
//    26 and 41.
#include "Silenced.h"
#include "base/Error.h"
#include "base/RecordLock.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

long pathLooks = 0;

using StatAtCall = int (*)(int, const char*, struct stat*, int);

// The C library's own look, to which the counted ones below hand each call.
int realStatAt(int folder, const char* path, struct stat* st, int flags) {
    static const auto call = reinterpret_cast<StatAtCall>(dlsym(RTLD_NEXT, "fstatat"));
    return call(folder, path, st, flags);
}

} // namespace

// The looks by name of the program linked in here, counted: these definitions stand before the C
// library's for every call the program makes. A look at an open descriptor (an empty path) is no
// look by name.
extern "C" int stat(const char* path, struct stat* st) {
    pathLooks++;
    return realStatAt(AT_FDCWD, path, st, 0);
}

extern "C" int lstat(const char* path, struct stat* st) {
    pathLooks++;
    return realStatAt(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

extern "C" int fstatat(int folder, const char* path, struct stat* st, int flags) {
    if (!(flags & AT_EMPTY_PATH) || path[0] != '\0')
        pathLooks++;
    return realStatAt(folder, path, st, flags);
}

namespace {

int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}

const char* const Filters[] = {"1 1 1 4", "2 0 2 8", "0 1 3 12", "2 1 5 0", "1 0 10 0", "0 1 15 0"};

void Filter(benchmark::State& state) {
    const Silenced quiet;
    static bool begun = false;
    if (!begun) {
        initializeAll();
        TerminalOutputOff();
        for (const char* line : {"tensor", "g a 2 1", "g a 1 1", "g u 30", "g u 20",
                                 "compute spectrum", "set Heterotic factors 4"})
            executeCommandLine(line);
        begun = true;
    }
    // A folder of its own for each form: one where a lock once failed is claimed by name for the
    // rest of the process.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tarvik_bench_filter_writes_" + std::to_string(state.range(0)));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "out");
    executeCommandLine(("set OutputDir " + (folder / "out").string()).c_str());
    executeCommandLine("compute heterotic");
    setLockCall(state.range(0) == 1 ? noLocks : nullptr);
    long filters = 0;
    long looks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        executeCommandLine("reset filter");
        executeCommandLine(
            ("add filter " + std::string(Filters[filters++ % std::size(Filters)])).c_str());
        const long before = pathLooks;
        state.ResumeTiming();
        executeCommandLine("compute filter");
        looks += pathLooks - before;
    }
    setLockCall(nullptr);
    state.counters["path_looks"] = static_cast<double>(looks) / static_cast<double>(filters);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(Filter)->ArgName("withoutLocks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
