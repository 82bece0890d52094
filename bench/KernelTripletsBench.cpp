// The kernel triplet search on systems saved from a run: KernelTripletsBench FILE... times
// KernelTriplets once per file. A file holds, in native binary: six ints (Ncol, IndEq,
// KernelSize, MaxKernelSize, RowCapacity, SingleTag), the IndEq independent rows (doubles), then
// Min, Max, PrimUsed, SecUsed and PosUsed (Ncol ints each), the KernelSize labels and the
// KernelSize vectors already found. The counters give the vectors found and a hash of them, so
// that two builds can be seen to agree.
#include "numeric/Equations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Dump {
    int Ncol = 0, IndEq = 0, KernelSize = 0, MaxKernelSize = 0, RowCapacity = 0, SingleTag = 0;
    std::vector<double> rows;
    std::vector<int> min, max, prim, sec, pos, labels, vectors;
};

template <class T> bool readInto(std::FILE* f, std::vector<T>& v, std::size_t n) {
    v.resize(n);
    return std::fread(v.data(), sizeof(T), n, f) == n;
}

bool readDump(const char* path, Dump& d) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    int h[6];
    bool ok = std::fread(h, sizeof(int), 6, f) == 6;
    if (ok) {
        int* fields[6] = {&d.Ncol,          &d.IndEq,       &d.KernelSize,
                          &d.MaxKernelSize, &d.RowCapacity, &d.SingleTag};
        for (int i = 0; i < 6; i++)
            *fields[i] = h[i];
        const std::size_t n = static_cast<std::size_t>(d.Ncol);
        ok = readInto(f, d.rows, n * d.IndEq) && readInto(f, d.min, n) && readInto(f, d.max, n) &&
             readInto(f, d.prim, n) && readInto(f, d.sec, n) && readInto(f, d.pos, n) &&
             readInto(f, d.labels, d.KernelSize) && readInto(f, d.vectors, n * d.KernelSize);
    }
    std::fclose(f);
    return ok;
}

// The system of a dump as the solver holds it after its reduction, with the kernel state saved.
void load(const Dump& d, EquationData& ED, KernelData& KD) {
    ED.Ncol = d.Ncol;
    ED.OrigEq = 0;
    ED.IndEq = ED.AllEq = d.IndEq;
    ED.Size = d.IndEq;
    double* E = ED.Equations.reserve(std::max<int>(1, static_cast<int>(d.rows.size())));
    std::copy(d.rows.begin(), d.rows.end(), E);
    initKernelData(&KD, &ED);
    std::copy(d.prim.begin(), d.prim.end(), KD.PrimUsed);
    std::copy(d.sec.begin(), d.sec.end(), KD.SecUsed);
    std::copy(d.pos.begin(), d.pos.end(), KD.PosUsed);
    std::copy(d.labels.begin(), d.labels.end(), KD.KernelLabels);
    std::copy(d.vectors.begin(), d.vectors.end(), KD.Kernel.X);
    KD.KernelSize = d.KernelSize;
    KD.SingleTag = d.SingleTag;
}

std::uint64_t hashVectors(const KernelData& KD, int Ncol) {
    std::uint64_t h = 1469598103934665603ULL;
    for (long long i = 0; i < static_cast<long long>(KD.KernelSize) * Ncol; i++)
        h = (h ^ static_cast<std::uint32_t>(KD.Kernel.X[i])) * 1099511628211ULL;
    for (int r = 0; r < KD.KernelSize; r++)
        h = (h ^ static_cast<std::uint32_t>(KD.KernelLabels[r])) * 1099511628211ULL;
    return h;
}

void Triplets(benchmark::State& state, const std::string& path) {
    Dump d;
    if (!readDump(path.c_str(), d)) {
        state.SkipWithError("unreadable dump");
        return;
    }
    int found = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EquationData ED;
        KernelData KD;
        load(d, ED, KD);
        std::vector<int> Min = d.min, Max = d.max;
        state.ResumeTiming();
        found = KernelTriplets(&KD, &ED, Min.data(), Max.data(), 0);
        hash = hashVectors(KD, d.Ncol);
    }
    state.counters["columns"] = d.Ncol;
    state.counters["rows"] = d.IndEq;
    state.counters["found"] = found;
    // The low 32 bits: a double holds them exactly.
    state.counters["hash"] = static_cast<double>(hash & 0xffffffffULL);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; i++)
        benchmark::RegisterBenchmark(("Triplets/" + std::string(argv[i])).c_str(), Triplets,
                                     std::string(argv[i]))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
