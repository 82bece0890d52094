// The numbering of a generic search's records in a shared "Models.list": a database of 100,000
// models and a run of 1,000 new records, with its lock claim, the whole read, 1,000 appended
// lines, one fsync, the ".spectra" descriptions and ".models". Target: under 1 s.
// The database file and the run are made afresh outside the timing for every numbering.
#include "Silenced.h"

#include "base/Error.h"
#include "base/Output.h"
#include "numeric/Sorting.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchRecords.h"
#include "search/ModelDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Known = 100000;
constexpr int Fresh = 1000;

class BenchContext : public GenericSearchContext {
public:
    int usableCount() override { return 0; }
    int usableLabel(int j) override { return j; }
    int conjugate(int x) override { return x; }
    int groupType(int) override { return 0; }
    double tension(int) override { return 0.1; }
    void diagonal(int, int* Ann, int* Moe, int* Adj) override { *Ann = *Moe = *Adj = 0; }
    void intersection(int, int, int* G, int* D) override { *G = *D = 0; }
    int maximalCP(int) override { return 3; }
    double crosscap() override { return 0.35; }
    int usedIshibashiCount() override { return 0; }
    double ishibashiPhase(int) override { return 0; }
    std::complex<double> reflection(int, int) override { return 0.0; }
    double tadpoleRHS(int, int*, int*) override { return 0; }
    int fileId() override { return 122224; }
    int mipfId() override { return 36; }
};

// Profile number k: the standard chain with k spread over the Gamma and Delta entries.
void profile(int k, int* w) {
    // types, mults, S, A, Gamma, Delta, coefs, Norm, T2, T3, brane_id, U(1)s, generators
    static const int base[] = {0, 0, 0, 0, 3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,  // types .. A
                               2, -3, 0, 0, -3, 3, 1, -3, 0, 0, 0, -3,         // Gamma, Delta
                               1, 0, -3, 3, 6, 0, 0, 1, 0, 0, 0, 1, 0,         // Y, T2, T3
                               0, 0, 0, 0, 0, 0, 2, 0, 1, -1, 0, 0, 1, 0, -2}; // ids, U(1)s
    static_assert(sizeof base / sizeof base[0] == 56);
    std::copy(base, base + 56, w);
    w[18] = k % 100;
    w[19] = k / 100 % 100;
    w[24] = k / 10000;
}

void writeDatabase(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "w");
    int w[56];
    for (int k = 0; k < Known; k++) {
        profile(k, w);
        for (int v : w)
            std::fprintf(out, "%6d ", v);
        std::fprintf(out, "%5d %5d %5d %7d %4d\n", k + 1, -1, 0, 122224, 36);
    }
    std::fclose(out);
}

// A run whose records all are new, each a candidate line of ".pre_models".
void prepareRun(const std::string& output) {
    startGenericSearchRun(nullptr);
    VectorSpace* records = getGenericSMProfiles();
    FILE* pre = std::fopen((output + ".pre_models").c_str(), "w");
    int w[86] = {};
    for (int k = 0; k < Fresh; k++) {
        profile(Known + k, w);
        w[56] = 0;
        w[57] = -1;
        w[58] = 0;
        w[59] = k + 1;
        for (int i = 0; i < 8; i++)
            w[60 + i] = 4 * k + i;
        w[85] = k + 1;
        addVectorToCollection(records, w);
        std::fprintf(pre, "%d 122224 36 0 %d %d %d %d 3 2 1 1 1 0\n", k + 1, w[60], w[62], w[64],
                     w[66]);
    }
    std::fprintf(pre, "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n");
    std::fclose(pre);
}

void ModelNumbering(benchmark::State& state) {
    char dir[] = "/tmp/model-database-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string d = dir;
    const std::string master = d + "/master.list";
    writeDatabase(master);
    const ModelDatabaseFiles files{d + "/Models.list", d + "/Lock", d + "/N_run", {}};
    BenchContext context;
    setGenericSearchContext(&context);
    TerminalOutputOff();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(master, files.list,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(files.output + ".spectra");
        prepareRun(files.output);
        state.ResumeTiming();
        Silenced quiet;
        numberModels(files);
    }
    setGenericSearchContext(nullptr);
    state.counters["models"] = lastModelNumber();
    state.counters["MB read"] = static_cast<double>(std::filesystem::file_size(master)) / 1e6;
    std::filesystem::remove_all(d);
}

} // namespace

BENCHMARK(ModelNumbering)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
