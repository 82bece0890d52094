// The equation system of the bounded integer solver: reduction to independent rows, bound
// propagation (one row, pairwise combinations, iterated), determined variables and the checks.
#include "numeric/Equations.h"

#include "base/Error.h"
#include "base/Output.h"
#include "numeric/EquationsInternal.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <vector>
#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace equations_internal {

FailureReason failure;
EQNDUMP dumpHook = NoDump;

void printBox(int Nvar, int* Min, int* Max) {
    PrintVec(Nvar, Min, "Minima");
    PrintVec(Nvar, Max, "Maxima");
    Print("Loop length: %20.0f\n", LoopLength(Nvar, Min, Max));
}

void printNonZeroEntries(int Size, const int* vector) {
    bool any = false;
    for (int k = 0; k < Size; k++)
        if (vector[k] != 0) {
            Print(" %d:%d", k, vector[k]);
            any = true;
        }
    Print(any ? "\n" : " trivial\n");
}

double* row(EquationData* ED, int r) {
    return ED->Equations.X + static_cast<long long>(r) * ED->Ncol;
}

double* independentRow(EquationData* ED, int b) {
    return row(ED, ED->OrigEq + b);
}

int satisfiesIndependent(EquationData* ED, int* point) {
    for (int b = 0; b < ED->IndEq; b++)
        if (!CheckEquation(ED->Equations.X, point, ED->OrigEq + b, ED->Ncol))
            return 0;
    return 1;
}

namespace {

// The last optimisation of independent rows: its input (the system, a hash of its independent
// rows, the box and the rows the favourites exclude), the determined variables it chose and a
// hash of the optimised rows it left. The loop length the driver asks for and the search that
// follows optimise the same rows over the same box (1,150 rows of 55,000 columns for a c = 9
// product); the second takes the first's result where the system's optimised rows still hold it.
struct OptimizedRowsRecord {
    const EquationData* ED = nullptr;
    int Ncol = 0;
    int IndEq = 0;
    std::uint64_t rowsHash = 0;
    std::uint64_t resultHash = 0;
    std::vector<int> min, max, vars;
    std::vector<char> excluded;
    const double* rows = nullptr;
};
OptimizedRowsRecord lastOptimized;

std::uint64_t hashRows(const double* rows, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < n; i++) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &rows[i], sizeof bits);
        h = (h ^ bits) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    return h;
}

} // namespace

void optimizeIndependentRows(EquationData* ED, int* Min, int* Max, int* favorites, int* vars,
                             int verbosity) {
    const int Ncol = ED->Ncol;
    const std::size_t cells = static_cast<std::size_t>(ED->IndEq) * static_cast<std::size_t>(Ncol);
    double* opt = holdAtLeast(ED->OptimizedEquations, std::max(ED->IndEq * Ncol, 1));
    OptimizedRowsRecord key;
    key.ED = ED;
    key.Ncol = Ncol;
    key.IndEq = ED->IndEq;
    key.rowsHash = hashRows(independentRow(ED, 0), cells);
    key.min.assign(Min, Min + Ncol);
    key.max.assign(Max, Max + Ncol);
    key.excluded.assign(static_cast<std::size_t>(ED->IndEq), 0);
    for (int b = 0; favorites && b < ED->IndEq; b++)
        key.excluded[static_cast<std::size_t>(b)] = favorites[b] != 0 && favorites[b] != 1;
    key.rows = opt;
    const OptimizedRowsRecord& last = lastOptimized;
    // The listing of the chosen variables needs the optimisation run.
    if (verbosity <= 1 && last.ED == key.ED && last.rows == key.rows && last.Ncol == key.Ncol &&
        last.IndEq == key.IndEq && last.rowsHash == key.rowsHash && last.min == key.min &&
        last.max == key.max && last.excluded == key.excluded &&
        last.resultHash == hashRows(opt, cells)) {
        std::copy(last.vars.begin(), last.vars.end(), vars);
        for (int v : last.vars)
            if (v >= 0)
                Max[v] = Min[v];
        return;
    }
    std::copy(independentRow(ED, 0), independentRow(ED, ED->IndEq), opt);
    OptimizeEquationUse(opt, Ncol, ED->IndEq, Min, Max, favorites, vars, verbosity);
    key.vars.assign(vars, vars + ED->IndEq);
    key.resultHash = hashRows(opt, cells);
    lastOptimized = std::move(key);
}

} // namespace equations_internal

using namespace equations_internal;

namespace {

// The attempt count of the propagation.
int BndCnt = 0;

constexpr double BoundLimit = 100000.0;
constexpr double SearchableBox = 10000000.0;
constexpr double SearchableIteration = 1000000000.0;
constexpr double MaxCombinationCoefficient = 1000.0;
constexpr int IntegralFactorLimit = 144;
constexpr std::size_t RememberedColumns = 4;

GuardedArray<int> used("used");
GuardedArray<int> vectorScratch("vector");
GuardedArray<int> work("work");

double* decomposition(EquationData* ED, int r) {
    return ED->Decompositions.X + static_cast<long long>(r) * ED->IndEq;
}

// r[k] += f·s[k] for k in [0, n): a multiply and an add per entry, rounded each, so the wide
// form (four entries at once where the processor has it) gives the same bits as the plain one.
void addMultiplePlain(double* r, const double* s, double f, int n) {
    for (int k = 0; k < n; k++)
        r[k] += f * s[k];
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void addMultipleWide(double* r, const double* s, double f, int n) {
    const __m256d F = _mm256_set1_pd(f);
    int k = 0;
    for (; k + 4 <= n; k += 4)
        _mm256_storeu_pd(
            r + k, _mm256_add_pd(_mm256_loadu_pd(r + k), _mm256_mul_pd(F, _mm256_loadu_pd(s + k))));
    addMultiplePlain(r + k, s + k, f, n - k);
}

void addMultiple(double* r, const double* s, double f, int n) {
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide)
        addMultipleWide(r, s, f, n);
    else
        addMultiplePlain(r, s, f, n);
}
#else
void addMultiple(double* r, const double* s, double f, int n) {
    addMultiplePlain(r, s, f, n);
}
#endif

// r[k] += f[j]·s[j][k] for j = 0 .. J-1 in turn, over [from, n): the updates of J calls of
// addMultiple in their order, each entry held in a register between them instead of being
// loaded and stored J times.
void addMultiplesPlain(double* r, const double* const* s, const double* f, int J, int from,
                       int n) {
    for (int k = from; k < n; k++) {
        double x = r[k];
        for (int j = 0; j < J; j++)
            x += f[j] * s[j][k];
        r[k] = x;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void addMultiplesWide(double* r, const double* const* s,
                                                    const double* f, int J, int from, int n) {
    int k = from;
    for (; k + 16 <= n; k += 16) {
        __m256d x0 = _mm256_loadu_pd(r + k);
        __m256d x1 = _mm256_loadu_pd(r + k + 4);
        __m256d x2 = _mm256_loadu_pd(r + k + 8);
        __m256d x3 = _mm256_loadu_pd(r + k + 12);
        for (int j = 0; j < J; j++) {
            const __m256d F = _mm256_set1_pd(f[j]);
            const double* sj = s[j] + k;
            x0 = _mm256_add_pd(x0, _mm256_mul_pd(F, _mm256_loadu_pd(sj)));
            x1 = _mm256_add_pd(x1, _mm256_mul_pd(F, _mm256_loadu_pd(sj + 4)));
            x2 = _mm256_add_pd(x2, _mm256_mul_pd(F, _mm256_loadu_pd(sj + 8)));
            x3 = _mm256_add_pd(x3, _mm256_mul_pd(F, _mm256_loadu_pd(sj + 12)));
        }
        _mm256_storeu_pd(r + k, x0);
        _mm256_storeu_pd(r + k + 4, x1);
        _mm256_storeu_pd(r + k + 8, x2);
        _mm256_storeu_pd(r + k + 12, x3);
    }
    addMultiplesPlain(r, s, f, J, k, n);
}

void addMultiples(double* r, const double* const* s, const double* f, int J, int from, int n) {
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide)
        addMultiplesWide(r, s, f, J, from, n);
    else
        addMultiplesPlain(r, s, f, J, from, n);
}
#else
void addMultiples(double* r, const double* const* s, const double* f, int J, int from, int n) {
    addMultiplesPlain(r, s, f, J, from, n);
}
#endif

// Gauss-Jordan over the rows of W, a panel of pivot rows at a time. A pivot changes every other
// row by f·(pivot row); done one pivot at a time, each pivot reads and writes the whole matrix
// (2,000 rows of 55,000 columns for a c = 9 product). Here the rows of a panel are reduced among
// themselves as before, and the panel's pivots are then applied to every other row a block of
// columns at a time. Each entry still receives the same updates in the same order with the same
// factors, so the result is the one of the plain elimination, bit for bit.
//
// The caller picks each row's pivot column from the row as the earlier pivots left it: a column,
// NoPivot when the row has none, or Failed to stop the elimination.
class PanelElimination {
public:
    static constexpr int NoPivot = -1;
    static constexpr int Failed = -2;
    using Chooser = std::function<int(int b, const double* row)>;

    // `signedZerosUnread`: the caller reads no zero entry's sign (it normalises the rows), so
    // that updates which could change no more than that sign may be left out.
    PanelElimination(double* W, int Nrow, int Ncol, Chooser choose, bool signedZerosUnread)
        : W(W), Nrow(Nrow), Ncol(Ncol), choose(std::move(choose)),
          skipZeroColumns(signedZerosUnread) {
        if (snapshots.size() < static_cast<std::size_t>(Panel) * Ncol)
            snapshots.resize(static_cast<std::size_t>(Panel) * Ncol);
    }

    // -1 when the chooser failed a row; the other rows are then as the plain elimination leaves
    // them at that row.
    int run() {
        for (int b0 = 0; b0 < Nrow; b0 += Panel) {
            const int b1 = std::min(Nrow, b0 + Panel);
            pivots.clear();
            for (int b = b0; b < b1; b++)
                if (pivotWithinPanel(b, b0, b1) < 0) {
                    applyToOtherRows(b0, b1);
                    return -1;
                }
            applyToOtherRows(b0, b1);
        }
        return 0;
    }

private:
    static constexpr int Panel = 64;
    static constexpr int ColumnBlock = 256;
    static constexpr int ColumnStep = 8;

    double* W;
    int Nrow;
    int Ncol;
    Chooser choose;
    bool skipZeroColumns;
    // The work space is kept from one elimination to the next (they do not nest): a quartet
    // search runs thousands of them, and clearing fresh space of rows × panel entries cost more
    // than some of them. Nothing in it is read before it is written.
    // Each pivot row as it was when it became the pivot; the pivot columns of the panel in order.
    static inline std::vector<double> snapshots;
    static inline std::vector<int> pivots;
    // Entry i of snapshot j in pivot column i at j·Panel + i.
    static inline std::vector<double> pivotEntries;
    // Per other row and pivot: the factor, and whether the row is changed.
    static inline std::vector<double> factors;
    static inline std::vector<char> applies;
    // The rows outside the panel that some pivot changes; per such row, the snapshots that change
    // it in order, their factors and how many there are.
    static inline std::vector<int> others;
    static inline std::vector<const double*> sources;
    static inline std::vector<double> scales;
    static inline std::vector<int> counts;
    // The column ranges that the updates change.
    static inline std::vector<std::pair<int, int>> segments;

    double* row(int r) { return W + static_cast<long long>(r) * Ncol; }
    double* snapshot(int j) { return snapshots.data() + static_cast<long long>(j) * Ncol; }

    // Row b takes the column the chooser names, and eliminates it from the other rows of the
    // panel at once.
    int pivotWithinPanel(int b, int b0, int b1) {
        double* rb = row(b);
        const int p = choose(b, rb);
        if (p == Failed)
            return -1;
        if (p == NoPivot)
            return 0;
        std::copy(rb, rb + Ncol, snapshot(static_cast<int>(pivots.size())));
        pivots.push_back(p);
        for (int r = b0; r < b1; r++) {
            double* rr = row(r);
            if (r == b || rr[p] == 0.0)
                continue;
            addMultiple(rr, rb, -rr[p] / rb[p], Ncol);
            rr[p] = 0.0;
        }
        return 0;
    }

    // The factors of row r: its entries in the pivot columns as each pivot in turn sees them.
    bool rowFactors(int r, double* f, char* on) {
        const int J = static_cast<int>(pivots.size());
        const double* rr = row(r);
        double value[Panel];
        for (int j = 0; j < J; j++)
            value[j] = rr[pivots[static_cast<std::size_t>(j)]];
        bool any = false;
        for (int j = 0; j < J; j++) {
            on[j] = value[j] != 0.0;
            if (!on[j])
                continue;
            any = true;
            const double* s = &pivotEntries[static_cast<std::size_t>(j) * Panel];
            f[j] = -value[j] / s[j];
            for (int i = j + 1; i < J; i++)
                value[i] += f[j] * s[i];
        }
        return any;
    }

    // The snapshots' entries in the panel's pivot columns side by side: each row's factors read
    // them all, and read from the snapshots they lie a row apart.
    void collectPivotEntries() {
        const std::size_t J = pivots.size();
        pivotEntries.resize(static_cast<std::size_t>(Panel) * Panel);
        for (std::size_t j = 0; j < J; j++)
            for (std::size_t i = 0; i < J; i++)
                pivotEntries[j * Panel + i] = snapshot(static_cast<int>(j))[pivots[i]];
    }

    // The blocks of columns that the panel's pivots change. Where every pivot row holds a zero
    // (the earlier pivot columns, above all) an update adds only products ±0 when the factors
    // are finite: it could change no more than the sign of a zero entry, which no pivot choice
    // or factor reads. Those columns are left out, in runs of ColumnStep, where the caller
    // reads no signs of zeros either.
    const std::vector<std::pair<int, int>>& columnsToUpdate(int J) {
        segments.clear();
        bool mayLeaveOut = skipZeroColumns;
        for (std::size_t o = 0; o < others.size(); o++)
            for (int j = 0; j < counts[o]; j++)
                mayLeaveOut =
                    mayLeaveOut && std::isfinite(scales[o * Panel + static_cast<std::size_t>(j)]);
        int runStart = -1;
        for (int k0 = 0; k0 < Ncol; k0 += ColumnStep) {
            const int k1 = std::min(Ncol, k0 + ColumnStep);
            bool needed = !mayLeaveOut;
            for (int j = 0; j < J && !needed; j++)
                for (int k = k0; k < k1 && !needed; k++)
                    needed = snapshot(j)[k] != 0.0;
            if (needed) {
                if (runStart < 0)
                    runStart = k0;
                if (k1 == Ncol || k1 % ColumnBlock == 0) {
                    segments.emplace_back(runStart, k1);
                    runStart = -1;
                }
            } else if (runStart >= 0) {
                segments.emplace_back(runStart, k0);
                runStart = -1;
            }
        }
        return segments;
    }

    void applyToOtherRows(int b0, int b1) {
        const int J = static_cast<int>(pivots.size());
        if (J == 0)
            return;
        if (factors.size() < static_cast<std::size_t>(Nrow) * Panel) {
            factors.resize(static_cast<std::size_t>(Nrow) * Panel);
            applies.resize(static_cast<std::size_t>(Nrow) * Panel);
        }
        others.clear();
        collectPivotEntries();
        for (int r = 0; r < Nrow; r++) {
            if (r >= b0 && r < b1)
                continue;
            const auto at = static_cast<std::size_t>(r) * Panel;
            if (rowFactors(r, &factors[at], &applies[at]))
                others.push_back(r);
        }
        // Per other row, the pivots that change it, with their factors, in pivot order.
        if (sources.size() < others.size() * Panel) {
            sources.resize(others.size() * Panel);
            scales.resize(others.size() * Panel);
        }
        counts.assign(others.size(), 0);
        for (std::size_t o = 0; o < others.size(); o++) {
            const auto at = static_cast<std::size_t>(others[o]) * Panel;
            int c = 0;
            for (int j = 0; j < J; j++)
                if (applies[at + static_cast<std::size_t>(j)]) {
                    sources[o * Panel + static_cast<std::size_t>(c)] = snapshot(j);
                    scales[o * Panel + static_cast<std::size_t>(c)] =
                        factors[at + static_cast<std::size_t>(j)];
                    c++;
                }
            counts[o] = c;
        }
        const double* from[Panel];
        const std::vector<std::pair<int, int>>& runs = columnsToUpdate(J);
        for (std::size_t first = 0; first < runs.size();) {
            // The runs of one block of columns.
            const int k0 = runs[first].first / ColumnBlock * ColumnBlock;
            std::size_t last = first;
            while (last < runs.size() && runs[last].first < k0 + ColumnBlock)
                last++;
            for (std::size_t o = 0; o < others.size(); o++) {
                const int c = counts[o];
                for (int j = 0; j < c; j++)
                    from[j] = sources[o * Panel + static_cast<std::size_t>(j)] + k0;
                for (std::size_t i = first; i < last; i++)
                    addMultiples(row(others[o]) + k0, from, &scales[o * Panel], c,
                                 runs[i].first - k0, runs[i].second - k0);
            }
            first = last;
        }
        for (int r : others) {
            const auto at = static_cast<std::size_t>(r) * Panel;
            for (int j = 0; j < J; j++)
                if (applies[at + static_cast<std::size_t>(j)])
                    row(r)[pivots[static_cast<std::size_t>(j)]] = 0.0;
        }
    }
};

// The working copies past the independent rows are of no further use: their pages go back to
// the system (350 MB for a c = 9 product), and read zero if the store takes rows there again.
// Below equations_internal::ReleasedRowsFrom bytes they are kept: each release flushes the TLB
// (about a millisecond in a virtual machine) and the next system faults the pages in again, which
// cost the quartet search a fifth of its time on its hundreds of small systems per invariant.
void releaseRows(double* from, double* to) {
#if defined(__unix__)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
    if (end > first && releasesRows(end - first))
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#else
    (void)from;
    (void)to;
#endif
}

// Each row pivots on its first unused non-zero column; a row that pivots on the constant column
// reads constant = 0 and fails the elimination (with the failure reason).
int eliminateWorkingRows(EquationData* ED, double* W) {
    const int Ncol = ED->Ncol;
    int* isUsed = used.X;
    auto firstUnused = [Ncol, isUsed](int b, const double* rb) {
        int p = 0;
        while (p < Ncol && (ZeroCheck(rb[p]) || isUsed[p]))
            p++;
        if (p == Ncol)
            return PanelElimination::NoPivot;
        isUsed[p] = 1;
        if (p == Ncol - 1) {
            failure = {.kind = FailureReason::Inconsistent, .row = b};
            return PanelElimination::Failed;
        }
        return p;
    };
    // The independent rows are normalised, which makes every zero +0.0.
    return PanelElimination(W, ED->OrigEq, Ncol, firstUnused, true).run();
}

// The first variable column where an independent row is non-zero (its leading 1).
int leadingColumn(const double* r, int Ncol) {
    for (int k = 0; k < Ncol - 1; k++)
        if (!ZeroCheck(r[k]))
            return k;
    return -1;
}

void setUpDecompositions(EquationData* ED) {
    const int Ncol = ED->Ncol;
    const long long wanted = static_cast<long long>(ED->Size) * ED->IndEq + 10000;
    ED->Decompositions.reserve(static_cast<int>(std::max(wanted, 100000LL)));
    for (int b = 0; b < ED->IndEq; b++) {
        double* d = decomposition(ED, ED->OrigEq + b);
        std::fill(d, d + ED->IndEq, 0.0);
        d[b] = 1.0;
    }
    // The leading columns once: a scan per caller's row would cost rows × independent rows ×
    // columns (4·10^10 tests for a c = 9 product).
    std::vector<int> lead(static_cast<std::size_t>(ED->IndEq));
    for (int b = 0; b < ED->IndEq; b++)
        lead[static_cast<std::size_t>(b)] = leadingColumn(independentRow(ED, b), Ncol);
    for (int a = 0; a < ED->OrigEq; a++) {
        double* d = decomposition(ED, a);
        for (int b = 0; b < ED->IndEq; b++) {
            const int k = lead[static_cast<std::size_t>(b)];
            d[b] = k >= 0 ? row(ED, a)[k] : 0.0;
        }
    }
}

// An entry divided by its row's leading entry as the normalisation leaves it: zero within the
// tolerance, else the nearest integer where it is that close; `integral` turns false otherwise.
double normalizedEntry(double v, bool* integral) {
    int nearest = 0;
    if (ZeroCheck(v))
        return 0.0;
    if (DoubleToInteger(v, &nearest))
        return nearest;
    *integral = false;
    return v;
}

// The rounding rules of the propagation, with a tolerance of 0.001 at the edges: the smallest
// integer not below L and the largest integer not above U.
int roundedMinimum(double L) {
    return static_cast<int>(std::ceil(L - EdgeTolerance));
}
int roundedMaximum(double U) {
    return static_cast<int>(std::floor(U + EdgeTolerance));
}

// The least and the largest value of a row's sum on the box, summed left to right over the
// columns. The partial sums are kept: after a bound of variable i moves, the sums are taken again
// from column i on only, and the same additions in the same order give the same bits as a sum
// afresh.
class RowRange {
public:
    RowRange(const double* Eqn, int Ncol, const int* Min, const int* Max)
        : Eqn(Eqn), Ncol(Ncol), Min(Min), Max(Max) {
        if (partialLo.size() < static_cast<std::size_t>(Ncol)) {
            partialLo.resize(static_cast<std::size_t>(Ncol));
            partialHi.resize(static_cast<std::size_t>(Ncol));
        }
        sumFrom(0);
    }

    void sumFrom(int from) {
        double lo = from > 0 ? partialLo[static_cast<std::size_t>(from) - 1] : 0.0;
        double hi = from > 0 ? partialHi[static_cast<std::size_t>(from) - 1] : 0.0;
        for (int k = from; k < Ncol; k++) {
            const double a = Eqn[k];
            if (a == 0.0) {
            } else if (a > 0) {
                lo += a * Min[k];
                hi += a * Max[k];
            } else {
                lo += a * Max[k];
                hi += a * Min[k];
            }
            partialLo[static_cast<std::size_t>(k)] = lo;
            partialHi[static_cast<std::size_t>(k)] = hi;
        }
    }
    double lo() const { return partialLo[static_cast<std::size_t>(Ncol) - 1]; }
    double hi() const { return partialHi[static_cast<std::size_t>(Ncol) - 1]; }

private:
    static inline std::vector<double> partialLo, partialHi;
    const double* Eqn;
    int Ncol;
    const int* Min;
    const int* Max;
};

double boxSize(int Nvar, const int* Min, const int* Max) {
    double size = 1.0;
    for (int i = 0; i < Nvar; i++)
        size *= static_cast<double>(Max[i]) - Min[i] + 1.0;
    return size;
}

// One pass of getVariableBounds over the rows in use, as AnalyseBounds and ImproveBounds run it.
int boundPass(EquationData* ED, int* Min, int* Max) {
    int changes = 0;
    for (int r = 0; r < ED->AllEq; r++) {
        int s = getVariableBounds(row(ED, r), ED->Ncol, Min, Max);
        if (s == -1) {
            // The variable stays as getVariableBounds recorded it.
            failure.kind = FailureReason::EmptyRangeFromRow;
            failure.row = r;
            return -1;
        }
        if (s < 0)
            return s;
        changes += s;
    }
    return changes;
}

// The non-zero entries of the independent rows, each row's as runs and lone entries, and column
// after column, taken afresh by each AnalyseBoundsForCombinations at its first combination (the
// rows do not change within it): a combination then costs the rows' non-zero entries, not rows
// times columns, and one entry of it costs the entries of its column. A column's entries are
// gathered at the first entry asked there: an analysis asks for few columns, and the rows of the
// largest products are dense, where gathering every column held 12 bytes per entry, most of them
// never read.
struct SparseRows {
    bool ready = false;
    EquationData* rows = nullptr;
    // Per column the range of its entries in rowOf and columnValue, rows in increasing order;
    // from -1 until the column is gathered.
    std::vector<int> columnFrom, columnTo;
    std::vector<int> rowOf;
    std::vector<double> columnValue;
    // The first non-zero column of each row, and which columns are one.
    std::vector<int> pivot;
    std::vector<char> isPivot;
    // Per row: its first column, Ncol for an empty row; and the row's entry there when no other
    // row has one in that column (its entry of a combination is then 0 + d·value), else NaN.
    std::vector<int> firstColumn;
    std::vector<double> soleValue;
    // The rows by first column, a tie by row.
    std::vector<int> byFirstColumn;
    bool finiteValues = true;
    // Each row's entries as runs of columns, read from the row itself, and lone entries: the
    // rows of a product have a long run where all but a few columns are not zero.
    std::vector<int> runStart, runFrom, runLength;
    std::vector<int> loneStart, loneColumn;
    std::vector<double> loneValue;
    // The columns where the last combinations that had to be built were too large, latest first.
    std::vector<int> tooLarge;

    void collect(EquationData* ED) {
        const int Ncol = ED->Ncol;
        pivot.assign(static_cast<std::size_t>(ED->IndEq), -1);
        std::vector<int> inColumn(static_cast<std::size_t>(Ncol), 0);
        finiteValues = true;
        runStart.assign(1, 0);
        runFrom.clear();
        runLength.clear();
        loneStart.assign(1, 0);
        loneColumn.clear();
        loneValue.clear();
        std::vector<int> columns; // the row's non-zero columns
        for (int b = 0; b < ED->IndEq; b++) {
            const double* rb = independentRow(ED, b);
            columns.clear();
            for (int k = 0; k < Ncol; k++)
                if (rb[k] != 0.0) {
                    columns.push_back(k);
                    inColumn[static_cast<std::size_t>(k)] += 1;
                    finiteValues = finiteValues && std::isfinite(rb[k]);
                }
            if (!columns.empty())
                pivot[static_cast<std::size_t>(b)] = columns.front();
            addRuns(rb, columns);
        }
        isPivot.assign(static_cast<std::size_t>(Ncol), 0);
        for (int p : pivot)
            if (p >= 0)
                isPivot[static_cast<std::size_t>(p)] = 1;
        rows = ED;
        columnFrom.assign(static_cast<std::size_t>(Ncol), -1);
        columnTo.assign(static_cast<std::size_t>(Ncol), -1);
        rowOf.clear();
        columnValue.clear();
        firstColumn.resize(pivot.size());
        soleValue.resize(pivot.size());
        for (std::size_t b = 0; b < pivot.size(); b++) {
            const int p = pivot[b];
            firstColumn[b] = p >= 0 ? p : Ncol;
            const bool sole = p >= 0 && inColumn[static_cast<std::size_t>(p)] == 1;
            soleValue[b] = sole ? independentRow(ED, static_cast<int>(b))[p]
                                : std::numeric_limits<double>::quiet_NaN();
        }
        byFirstColumn.resize(pivot.size());
        for (std::size_t b = 0; b < pivot.size(); b++)
            byFirstColumn[b] = static_cast<int>(b);
        std::stable_sort(byFirstColumn.begin(), byFirstColumn.end(), [this](int a, int b) {
            return firstColumn[static_cast<std::size_t>(a)] <
                   firstColumn[static_cast<std::size_t>(b)];
        });
        tooLarge.clear();
        ready = true;
    }

    // Column k's entries, gathered now if they were not.
    std::pair<int, int> column(int k) {
        const auto c = static_cast<std::size_t>(k);
        if (columnFrom[c] < 0) {
            columnFrom[c] = static_cast<int>(rowOf.size());
            for (int b = 0; b < rows->IndEq; b++) {
                const double v = independentRow(rows, b)[k];
                if (v != 0.0) {
                    rowOf.push_back(b);
                    columnValue.push_back(v);
                }
            }
            columnTo[c] = static_cast<int>(rowOf.size());
        }
        return {columnFrom[c], columnTo[c]};
    }

private:
    // Entries closer than MaxGap columns join a run; runs shorter than MinRun stay lone entries.
    static constexpr int MaxGap = 4;
    static constexpr int MinRun = 8;

    // Row rb's entries at its non-zero columns as runs and lone entries.
    void addRuns(const double* rb, const std::vector<int>& columns) {
        const std::size_t end = columns.size();
        std::size_t j = 0;
        while (j < end) {
            std::size_t last = j;
            while (last + 1 < end && columns[last + 1] - columns[last] <= MaxGap)
                last++;
            const int from = columns[j];
            const int length = columns[last] - from + 1;
            if (length >= MinRun) {
                runFrom.push_back(from);
                runLength.push_back(length);
            } else {
                for (std::size_t i = j; i <= last; i++) {
                    loneColumn.push_back(columns[i]);
                    loneValue.push_back(rb[columns[i]]);
                }
            }
            j = last + 1;
        }
        runStart.push_back(static_cast<int>(runFrom.size()));
        loneStart.push_back(static_cast<int>(loneColumn.size()));
    }
};
SparseRows sparseIndependent;

// Σ d[b]·(independent row b) into e, the additions of buildEquationFromDecomp in their order
// with the rows' zero entries left out, which keeps the bits: rounding to nearest, the sum
// starts at +0.0 and becomes -0.0 only from -0.0 + -0.0, so it never is -0.0, and ±0 added to
// anything else leaves it as it is. An infinite or NaN d[b] would make d[b]·0 a NaN that the
// skipped entries must carry: that combination takes the dense path.
void buildCombination(EquationData* ED, double* d, double* e) {
    const int Ncol = ED->Ncol;
    const int n = ED->IndEq;
    for (int b = 0; b < n; b++)
        if (!std::isfinite(d[b])) {
            buildEquationFromDecomp(d, e, independentRow(ED, 0), Ncol, n);
            return;
        }
    const SparseRows& S = sparseIndependent;
    std::fill(e, e + Ncol, 0.0);
    const int* column = S.loneColumn.data();
    const double* value = S.loneValue.data();
    for (int b = 0; b < n; b++) {
        const double f = d[b];
        if (f == 0.0)
            continue;
        const std::size_t i = static_cast<std::size_t>(b);
        // Inside a run the row's zero entries add f·0 = ±0, which changes no entry (f finite).
        const double* rb = independentRow(ED, b);
        for (int j = S.runStart[i]; j < S.runStart[i + 1]; j++) {
            const int from = S.runFrom[static_cast<std::size_t>(j)];
            addMultiple(e + from, rb + from, f, S.runLength[static_cast<std::size_t>(j)]);
        }
        for (int j = S.loneStart[i]; j < S.loneStart[i + 1]; j++)
            e[column[j]] += f * value[j];
    }
}

// Entry k of the combination of decomposition d (finite), the additions of buildCombination
// for that entry in their order.
double combinationEntry(const double* d, int k) {
    SparseRows& S = sparseIndependent;
    double x = 0.0;
    const auto [from, end] = S.column(k);
    const int* rowOf = S.rowOf.data();
    const double* value = S.columnValue.data();
    // With finite entries a zero factor adds ±0, which leaves the sum as it is (the sum is never
    // -0.0): no branch that the pattern of zeros in d would mispredict.
    if (S.finiteValues) {
        for (int j = from; j < end; j++)
            x += d[rowOf[j]] * value[j];
        return x;
    }
    for (int j = from; j < end; j++) {
        const double f = d[rowOf[j]];
        if (f != 0.0)
            x += f * value[j];
    }
    return x;
}

// The non-pivot column where row1 + f·row2 is largest, a guess at the largest entry of the
// combination (they agree where the decompositions hold exactly); -1 when there is none.
int largestEstimate(const double* row1, const double* row2, double f, int Ncol) {
    const std::vector<char>& isPivot = sparseIndependent.isPivot;
    int best = -1;
    double largest = -1.0;
    for (int k = 0; k < Ncol; k++) {
        const double estimate = std::fabs(row1[k] + f * row2[k]);
        if (estimate > largest && !isPivot[static_cast<std::size_t>(k)]) {
            largest = estimate;
            best = k;
        }
    }
    return best;
}

// Whether entry x of a combination, divided by the lead, makes it dropped in NormalizeEquation.
// A quotient below 999 rounds to less than 1000 whatever the rounding does, and an entry below
// 998·|lead| (rounded, a relative error of 2^-53) has a quotient below 999: most entries are
// settled without the division.
class LeadEntry {
public:
    explicit LeadEntry(double lead)
        : lead(lead), settled((MaxCombinationCoefficient - 2.0) * std::fabs(lead)) {}
    bool surelySmall(double x) const { return std::fabs(x) < settled; }
    bool tooLargeAfterNormalizing(double x) const {
        if (surelySmall(x))
            return false;
        const double q = x / lead;
        if (std::fabs(q) < MaxCombinationCoefficient - 1.0)
            return false;
        bool integral = true;
        return std::fabs(normalizedEntry(q, &integral)) >= MaxCombinationCoefficient;
    }

private:
    double lead;
    double settled;
};

// True when the combination of decomposition d is sure to be dropped for its coefficients,
// seen from d and a few entries of the row. The combination is exactly zero before the least
// first column p among the rows in use, so its normalisation divides by its entry at p when that
// is not zero within the tolerance. Most dropped combinations have one large entry: those of
// the decomposition part, at the rows' first columns, where the last ones were too large, and
// where the pair's own rows make it largest are tested, each summed exactly as buildCombination
// sums it and normalised as NormalizeEquation normalises it, so that the rest of the row need
// not be built.
bool surelyDropped(EquationData* ED, const double* d, const double* row1, const double* row2,
                   double f) {
    const SparseRows& S = sparseIndependent;
    const int n = ED->IndEq;
    const int Ncol = ED->Ncol;
    const int* first = S.firstColumn.data();
    int p = Ncol;
    int leadRow = -1;
    for (int b : S.byFirstColumn)
        if (d[b] != 0.0) {
            p = first[b];
            leadRow = b;
            break;
        }
    if (p == Ncol)
        return false;
    const double* sole = S.soleValue.data();
    const double leadValue =
        std::isnan(sole[leadRow]) ? combinationEntry(d, p) : 0.0 + d[leadRow] * sole[leadRow];
    if (ZeroCheck(leadValue) || !std::isfinite(leadValue))
        return false;
    const LeadEntry lead(leadValue);
    // An entry at a column of one row alone is 0 + d·value; NaN where the column is shared,
    // which the quick test lets through to the exact one. A d that is not finite takes the
    // dense path, seen in the same pass: a finite entry passes the quick test or is tested, and
    // a drop found before it waits for the end of the pass.
    bool dropped = false;
    for (int b = 0; b < n; b++) {
        const double x = 0.0 + d[b] * sole[b];
        if (lead.surelySmall(d[b]) && lead.surelySmall(x))
            continue;
        if (!std::isfinite(d[b]))
            return false;
        if (dropped || d[b] == 0.0 || first[b] == Ncol)
            dropped = dropped || lead.tooLargeAfterNormalizing(d[b]);
        else
            dropped = lead.tooLargeAfterNormalizing(d[b]) ||
                      lead.tooLargeAfterNormalizing(
                          std::isnan(sole[b]) ? combinationEntry(d, first[b]) : x);
    }
    if (dropped)
        return true;
    for (int k : S.tooLarge)
        if (lead.tooLargeAfterNormalizing(combinationEntry(d, k)))
            return true;
    const int k = largestEstimate(row1, row2, f, ED->Ncol);
    return k >= 0 && lead.tooLargeAfterNormalizing(combinationEntry(d, k));
}

// After a combination was built and dropped: its largest entry outside the pivot columns is
// the first to look at in the next ones.
void noteTooLarge(const double* e, int Ncol) {
    SparseRows& S = sparseIndependent;
    int best = -1;
    for (int k = 0; k < Ncol; k++)
        if (!S.isPivot[static_cast<std::size_t>(k)] &&
            (best < 0 || std::fabs(e[k]) > std::fabs(e[best])))
            best = k;
    if (best < 0 || std::fabs(e[best]) < MaxCombinationCoefficient)
        return;
    auto& T = S.tooLarge;
    T.erase(std::remove(T.begin(), T.end(), best), T.end());
    T.insert(T.begin(), best);
    if (T.size() > RememberedColumns)
        T.pop_back();
}

// Builds the combination of rows r1 and r2 with factor f, exactly from the independent rows,
// into e (row) followed by its decomposition; false, with the row left unbuilt, when the
// decomposition alone shows that the combination is dropped.
bool combineThroughDecompositions(EquationData* ED, int r1, int r2, double f, double* e) {
    double* d = e + ED->Ncol;
    const double* d1 = decomposition(ED, r1);
    const double* d2 = decomposition(ED, r2);
    // d1 + f·d2, a multiply and an add per entry.
    std::copy(d1, d1 + ED->IndEq, d);
    addMultiple(d, d2, f, ED->IndEq);
    if (!sparseIndependent.ready)
        sparseIndependent.collect(ED);
    if (surelyDropped(ED, d, row(ED, r1), row(ED, r2), f))
        return false;
    buildCombination(ED, d, e);
    return true;
}

// The normalised combinations of one pair by factor, and whether each was dropped: a factor
// met again builds the same row, bit for bit, as long as no row was stored since (a stored
// row may take the place of one of the pair), so it is built once.
class PairCombinations {
public:
    void clear(int rowWidth) {
        width = rowWidth;
        factors.clear();
        dropped.clear();
    }
    int find(double f) const {
        for (std::size_t i = 0; i < factors.size(); i++)
            if (factors[i] == f)
                return static_cast<int>(i);
        return -1;
    }
    int add(double f) {
        factors.push_back(f);
        dropped.push_back(0);
        const std::size_t need = factors.size() * static_cast<std::size_t>(width);
        if (rows.size() < need)
            rows.resize(need);
        return static_cast<int>(factors.size()) - 1;
    }
    double* row(int i) { return rows.data() + static_cast<std::size_t>(i) * width; }
    bool isDropped(int i) const { return dropped[static_cast<std::size_t>(i)] != 0; }
    void setDropped(int i) { dropped[static_cast<std::size_t>(i)] = 1; }

private:
    int width = 0;
    std::vector<double> factors;
    std::vector<char> dropped;
    std::vector<double> rows;
};
PairCombinations pairCombinations;

// Per row in use, a bit per column where it is not zero within the tolerance, taken at the
// row's first pair: a pair combines at the columns where both rows are not zero, found here a
// word of 64 columns at a time instead of an entry at a time (3 million pairs of 650 columns
// for the systems of a large product). A row that a stored combination replaces is taken anew.
class NonZeroColumns {
public:
    void reset(int rows, int Ncol) {
        ncol = Ncol;
        words = (Ncol + 63) / 64;
        bits.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(words));
        taken.assign(static_cast<std::size_t>(rows), 0);
    }
    void retake(int r) {
        if (r >= 0 && static_cast<std::size_t>(r) < taken.size())
            taken[static_cast<std::size_t>(r)] = 0;
    }
    // The first column from c on where rows r1 and r2 are both not zero, or Ncol.
    int nextCommon(EquationData* ED, int r1, int r2, int c) {
        const std::uint64_t* a = of(ED, r1);
        const std::uint64_t* b = of(ED, r2);
        for (int w = c / 64; w < words; w++) {
            std::uint64_t m = a[w] & b[w];
            if (w == c / 64)
                m &= ~std::uint64_t{0} << (c % 64);
            if (m != 0)
                return w * 64 + __builtin_ctzll(m);
        }
        return ncol;
    }

private:
    int ncol = 0;
    int words = 0;
    std::vector<std::uint64_t> bits;
    std::vector<char> taken;

    const std::uint64_t* of(EquationData* ED, int r) {
        std::uint64_t* m = bits.data() + static_cast<std::size_t>(r) * words;
        if (!taken[static_cast<std::size_t>(r)]) {
            const double* e = row(ED, r);
            std::fill(m, m + words, 0);
            for (int k = 0; k < ncol; k++)
                if (!ZeroCheck(e[k]))
                    m[k / 64] |= std::uint64_t{1} << (k % 64);
            taken[static_cast<std::size_t>(r)] = 1;
        }
        return m;
    }
};
NonZeroColumns nonZeroColumns;

void storeCombination(EquationData* ED, const double* e, int verbosity) {
    const int Ncol = ED->Ncol;
    const double* d = e + Ncol;
    if (compareEquations(ED->Decompositions.X, const_cast<double*>(d), ED->AllEq, ED->IndEq))
        return;
    const int pos = getNewPosition(ED->AllEq, ED->Size, ED->OrigEq + ED->IndEq, verbosity);
    if (pos < 0)
        return;
    std::copy(e, e + Ncol, row(ED, pos));
    std::copy(d, d + ED->IndEq, decomposition(ED, pos));
    if (pos == ED->AllEq)
        ED->AllEq += 1;
    // The row may be one in use by the pairs of the present pass.
    nonZeroColumns.retake(pos);
}

// The attempts of the propagation: calls of getVariableBounds and combinations dropped for their
// coefficients. A dropped combination costs the rebuild from the independent rows as a tried
// one does, so it counts against the budget too; else a system whose combinations are all
// dropped (55,000 columns of a c = 9 product) would run for hours under a budget of 300.
int Dropped = 0;

int attemptsExceeded(int verbosity, int MaxCnt) {
    if (BndCnt + Dropped <= MaxCnt)
        return 0;
    if (verbosity >= 1)
        Print("Terminating bound analysis (more than %d attempts)\n", MaxCnt);
    return -2;
}

int dropCombination(int verbosity, int MaxCnt) {
    Dropped += 1;
    return attemptsExceeded(verbosity, MaxCnt);
}

// The combination of the pair with factor f; its status as getVariableBounds gives it, 0 when
// dropped, or -2 when the attempt budget ran out.
int tryCombination(EquationData* ED, int r1, int r2, double f, int verbosity, int* Min, int* Max,
                   int MaxCnt) {
    const int Ncol = ED->Ncol;
    PairCombinations& P = pairCombinations;
    int slot = P.find(f);
    if (slot < 0) {
        slot = P.add(f);
        double* e = P.row(slot);
        double maxCoeff = MaxCombinationCoefficient;
        if (combineThroughDecompositions(ED, r1, r2, f, e)) {
            NormalizeEquation(e, Ncol + ED->IndEq, &maxCoeff);
            if (maxCoeff >= MaxCombinationCoefficient)
                noteTooLarge(e, Ncol);
        }
        if (maxCoeff >= MaxCombinationCoefficient)
            P.setDropped(slot);
    }
    if (P.isDropped(slot))
        return dropCombination(verbosity, MaxCnt);
    const double* e = P.row(slot);
    int s = getVariableBounds(const_cast<double*>(e), Ncol, Min, Max);
    if (s == -1) {
        failure.kind = FailureReason::EmptyRangeFromPair;
        failure.row = r1;
        failure.otherRow = r2;
    }
    if (attemptsExceeded(verbosity, MaxCnt) < 0)
        return -2;
    if (BndCnt != 0 && BndCnt % 10000 == 0 && verbosity >= 1)
        Print("BndCnt=%d; MaxCnt=%d\n", BndCnt, MaxCnt);
    if (s >= 1 && verbosity > 2)
        printBox(Ncol - 1, Min, Max);
    if (s > 0) {
        storeCombination(ED, e, verbosity);
        P.clear(Ncol + ED->IndEq);
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Failure reason and dump hook

const FailureReason& lastFailureReason() {
    return failure;
}

void QueryFailureReason(int* cd1, int* cd2, int* cd3, int* cd4, double* cd5) {
    const bool rowFirst = failure.kind == FailureReason::Inconsistent ||
                          failure.kind == FailureReason::EquationNotSatisfied;
    const bool pair = failure.kind == FailureReason::EmptyRangeFromRow ||
                      failure.kind == FailureReason::EmptyRangeFromPair;
    *cd1 = failure.kind;
    *cd2 = rowFirst ? failure.row : failure.variable;
    *cd3 = pair ? failure.row : 0;
    *cd4 = failure.otherRow;
    *cd5 = failure.points;
}

int getBndCnt() {
    return BndCnt;
}

void setEquationDumpFunction(EQNDUMP fcn) {
    dumpHook = fcn ? fcn : NoDump;
}

void NoDump() {}

// ---------------------------------------------------------------------------------------------
// Reduction

int NormalizeEquation(double* Eqn, int Ncol, double* Maxcoeff) {
    int first = 0;
    while (first < Ncol && ZeroCheck(Eqn[first]))
        Eqn[first++] = 0.0;
    if (first == Ncol) {
        *Maxcoeff = 0.0;
        return 1;
    }
    const double lead = Eqn[first];
    const bool leadIsFinite = std::isfinite(lead);
    bool integral = true;
    *Maxcoeff = 0.0;
    for (int k = first; k < Ncol; k++) {
        // A zero entry ends as +0.0 (unless the lead is NaN) and leaves the largest coefficient
        // as it is; most entries of a combination are zero, and the division and the tests cost
        // more than the rest.
        if (leadIsFinite && Eqn[k] == 0.0) {
            Eqn[k] = 0.0;
            continue;
        }
        const double v = normalizedEntry(k == first ? 1.0 : Eqn[k] / lead, &integral);
        Eqn[k] = v;
        *Maxcoeff = std::max(*Maxcoeff, std::fabs(v));
    }
    if (integral)
        return 1;
    int* scratch = holdAtLeast(vectorScratch, Ncol);
    return convertVectorToIntegers(Ncol, Eqn, scratch, IntegralFactorLimit) ? 1 : 0;
}

namespace {

// The working copies stand behind the caller's rows; make room for them if the caller did not.
void holdWorkingRows(EquationData* ED) {
    const int Ncol = ED->Ncol;
    if (ED->Size < 2 * ED->OrigEq)
        ED->Size = 2 * ED->OrigEq;
    if (ED->Equations.X_oldsize < ED->Size * Ncol) {
        std::vector<double> keep(ED->Equations.X,
                                 ED->Equations.X + static_cast<long long>(ED->OrigEq) * Ncol);
        ED->Equations.reserve(ED->Size * Ncol);
        std::copy(keep.begin(), keep.end(), ED->Equations.X);
    }
}

// The system of the last reduction and the pivot columns its elimination chose.
struct Reduction {
    const EquationData* ED = nullptr;
    int Ncol = 0;
    int OrigEq = 0;
    int IndEq = 0;
    std::vector<int> pivots;
};
Reduction LastReduction;

} // namespace

int getIndependentEquations(EquationData* ED, AllocCount*) {
    const int Ncol = ED->Ncol;
    failure = {};
    LastReduction.ED = nullptr;
    int* isUsed = holdAtLeast(used, Ncol);
    std::fill(isUsed, isUsed + Ncol, 0);
    holdWorkingRows(ED);
    double* W = row(ED, ED->OrigEq);
    std::copy(ED->Equations.X, W, W);
    if (eliminateWorkingRows(ED, W) < 0)
        return -1;
    int result = 1;
    ED->IndEq = 0;
    for (int b = 0; b < ED->OrigEq; b++) {
        double* rb = W + static_cast<long long>(b) * Ncol;
        if (zeroDoubleVectorCheck(Ncol, rb))
            continue;
        double* target = W + static_cast<long long>(ED->IndEq) * Ncol;
        if (target != rb)
            std::copy(rb, rb + Ncol, target);
        double maxCoeff = 0.0;
        if (NormalizeEquation(target, Ncol, &maxCoeff) != 1)
            result = 0;
        ED->IndEq += 1;
    }
    releaseRows(row(ED, ED->OrigEq + ED->IndEq), row(ED, 2 * ED->OrigEq));
    setUpDecompositions(ED);
    ED->AllEq = ED->OrigEq + ED->IndEq;
    LastReduction = {ED, Ncol, ED->OrigEq, ED->IndEq, {}};
    for (int k = 0; k < Ncol; k++)
        if (isUsed[k])
            LastReduction.pivots.push_back(k);
    return result;
}

// Every update of the elimination to an entry reads the entry, the pivot rows' entries in its
// column and factors taken from pivot columns alone, and each row picks the first non-zero
// column left: with every pivot column kept, the elimination of the kept columns is the old one
// restricted to them, entry for entry. Normalising divides by the leading entry, which is kept
// too, and leaves a normalised row as it is, so the old rows normalised again are the new ones.
int reduceKeptColumns(EquationData* ED, int oldNcol, const int* from) {
    const Reduction& L = LastReduction;
    const int Ncol = ED->Ncol;
    if (L.ED != ED || L.Ncol != oldNcol || L.OrigEq != ED->OrigEq || Ncol > oldNcol ||
        Ncol < 1 || from[Ncol - 1] != oldNcol - 1)
        return -2;
    std::vector<char> kept(static_cast<std::size_t>(oldNcol), 0);
    for (int k = 0; k < Ncol; k++) {
        if (from[k] < 0 || from[k] >= oldNcol || (k > 0 && from[k] <= from[k - 1]))
            return -2;
        kept[static_cast<std::size_t>(from[k])] = 1;
    }
    for (int p : L.pivots)
        if (!kept[static_cast<std::size_t>(p)])
            return -2;
    for (int b = 0; b < L.IndEq; b++) {
        const double* r = ED->Equations.X + static_cast<long long>(L.OrigEq + b) * oldNcol;
        int lead = 0;
        while (lead < oldNcol && r[lead] == 0.0)
            lead++;
        if (lead == oldNcol || !kept[static_cast<std::size_t>(lead)])
            return -2;
    }
    failure = {};
    holdWorkingRows(ED);
    // Each row moves to the same or an earlier place, entries in increasing order: nothing is
    // overwritten before it is read.
    int result = 1;
    for (int b = 0; b < L.IndEq; b++) {
        const double* r = ED->Equations.X + static_cast<long long>(L.OrigEq + b) * oldNcol;
        double* target = independentRow(ED, b);
        for (int k = 0; k < Ncol; k++)
            target[k] = r[from[k]];
        double maxCoeff = 0.0;
        if (NormalizeEquation(target, Ncol, &maxCoeff) != 1)
            result = 0;
    }
    ED->IndEq = L.IndEq;
    releaseRows(row(ED, ED->OrigEq + ED->IndEq), row(ED, 2 * ED->OrigEq));
    setUpDecompositions(ED);
    ED->AllEq = ED->OrigEq + ED->IndEq;
    std::vector<int> pivots;
    for (int k = 0; k < Ncol; k++)
        if (std::binary_search(L.pivots.begin(), L.pivots.end(), from[k]))
            pivots.push_back(k);
    LastReduction = {ED, Ncol, ED->OrigEq, ED->IndEq, std::move(pivots)};
    return result;
}

// ---------------------------------------------------------------------------------------------
// Bound propagation

int getNewMinimum(double newmin, int* Min) {
    if (newmin < -BoundLimit)
        return 0;
    const int candidate =
        newmin > BoundLimit ? static_cast<int>(BoundLimit) : roundedMinimum(newmin);
    if (candidate <= *Min)
        return 0;
    *Min = candidate;
    return 1;
}

int getNewMaximum(double newmax, int* Max) {
    if (newmax > BoundLimit)
        return 0;
    const int candidate =
        newmax < -BoundLimit ? -static_cast<int>(BoundLimit) + 1 : roundedMaximum(newmax);
    if (candidate >= *Max)
        return 0;
    *Max = candidate;
    return 1;
}

int getVariableBounds(double* Eqn, int Ncol, int* Min, int* Max) {
    BndCnt += 1;
    failure = {};
    if (Ncol - 1 < 1)
        return -4;
    int changes = 0;
    // The range of the other terms is that of the whole row less the variable's own term: a pass
    // then costs the row's length, not its square (55,000 loop variables of a c = 9 product). The
    // totals follow each bound that moves.
    RowRange total(Eqn, Ncol, Min, Max);
    for (int i = 0; i < Ncol - 1; i++) {
        const double a = Eqn[i];
        if (ZeroCheck(a) || Min[i] == Max[i])
            continue;
        const double ownLo = a > 0 ? a * Min[i] : a * Max[i];
        const double ownHi = a > 0 ? a * Max[i] : a * Min[i];
        const double lo = total.lo() - ownLo, hi = total.hi() - ownHi;
        const double L = a > 0 ? -hi / a : -lo / a;
        const double U = a > 0 ? -lo / a : -hi / a;
        const int moved = getNewMinimum(L, &Min[i]) + getNewMaximum(U, &Max[i]);
        changes += moved;
        if (Min[i] > Max[i]) {
            failure = {.kind = FailureReason::EmptyRange, .variable = i};
            return -1;
        }
        if (moved > 0)
            total.sumFrom(i);
    }
    // The points of the whole box, every variable counted: a count over this row's variables
    // alone would call a box small enough to search while other variables leave it wide open.
    const double size = boxSize(Ncol - 1, Min, Max);
    if (size < 1.5)
        return -4;
    if (size < SearchableBox)
        return -3;
    return changes;
}

int AnalyseBounds(EquationData* ED, int* Min, int* Max) {
    failure = {};
    if (ED->AllEq < 1)
        return 0;
    return boundPass(ED, Min, Max);
}

int AnalyseBounds2(EquationData* ED, int* Min, int* Max) {
    return AnalyseBounds(ED, Min, Max);
}

int AnalyseBoundsForCombinations(EquationData* ED, int verbosity, int* Min, int* Max, int MaxCnt,
                                 int) {
    failure = {};
    if (ED->AllEq < 1) {
        ED->LastAdded = ED->AllEq;
        return 0;
    }
    const int A = ED->AllEq;
    const int Ncol = ED->Ncol;
    sparseIndependent.ready = false;
    int total = 0;
    NonZeroColumns& nonZero = nonZeroColumns;
    nonZero.reset(A, Ncol);
    for (int r1 = 0; r1 < A; r1++) {
        for (int r2 = std::max(r1 + 1, ED->LastAdded); r2 < A; r2++) {
            pairCombinations.clear(Ncol + ED->IndEq);
            for (int c = nonZero.nextCommon(ED, r1, r2, 0); c < Ncol;
                 c = nonZero.nextCommon(ED, r1, r2, c + 1)) {
                const double e1 = row(ED, r1)[c], e2 = row(ED, r2)[c];
                const int s = tryCombination(ED, r1, r2, -e1 / e2, verbosity, Min, Max, MaxCnt);
                if (s < 0)
                    return s;
                total += s;
            }
        }
    }
    ED->LastAdded = A;
    return total;
}

int ImproveBounds(EquationData* ED, int* Min, int* Max, int MaxCnt, int persistence,
                  int verbosity) {
    failure = {};
    // A system whose build was cut short before its box was made has no box to bound.
    if (!Min || !Max)
        return -1;
    const int Nvar = ED->Ncol - 1;
    BndCnt = 0;
    Dropped = 0;
    for (int iteration = 1;; iteration++) {
        if (BndCnt + Dropped > MaxCnt)
            return -2;
        failure = {};
        int changes = boundPass(ED, Min, Max);
        if (changes < 0)
            return changes;
        if (changes > 0 && verbosity >= 2)
            printBox(Nvar, Min, Max);
        if (MaxCnt >= 1) {
            int c = AnalyseBoundsForCombinations(ED, verbosity, Min, Max, MaxCnt, persistence);
            if (c < 0)
                return c;
            changes += c;
            if (c > 0 && verbosity >= 2)
                printBox(Nvar, Min, Max);
        }
        if (iteration > persistence)
            return changes;
        if (verbosity >= 2 || iteration >= 5) {
            double length = OptimizedLoopLength(Nvar, Min, Max, ED);
            Print("Boundary improvement iteration %d completed; Loop length: %20.0f\n", iteration,
                  length);
            if (length < SearchableIteration)
                return -3;
        }
        if (changes == 0)
            return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Determined variables and loop lengths

void OptimizeEquationUse(double* Eqn, int Ncol, int Neq, int* Min, int* Max, int* favorites,
                         int* VarsFromEqs, int verbosity) {
    // Each row determines its non-zero variable of the widest range, which then leaves the
    // loops; the sweeps go a panel of rows at a time, as the plain sweeps would leave them.
    auto widest = [=](int b, const double* rb) {
        VarsFromEqs[b] = -1;
        if (favorites && favorites[b] != 0 && favorites[b] != 1)
            return PanelElimination::NoPivot;
        int v = -1;
        for (int k = 0; k < Ncol - 1; k++)
            if (!ZeroCheck(rb[k]) && (v < 0 || Max[k] - Min[k] > Max[v] - Min[v]))
                v = k;
        if (v < 0) {
            if (verbosity > 2)
                Print("Eqn %d gives no information\n", b);
            return PanelElimination::NoPivot;
        }
        VarsFromEqs[b] = v;
        if (verbosity > 1)
            Print("Variable %d solved from eqn %d\n", v, b);
        Max[v] = Min[v];
        return v;
    };
    PanelElimination(Eqn, Neq, Ncol, widest, false).run();
}

double LoopLength(int Size, int* Min, int* Max) {
    double length = 1.0;
    for (int i = 0; i < Size; i++) {
        if (Max[i] < Min[i])
            return -1.0;
        length *= static_cast<double>(Max[i]) - Min[i] + 1.0;
    }
    return length;
}

double OptimizedLoopLength(int Size, int* Min, int* Max, EquationData* ED) {
    if (Size < 1)
        return 1.0;
    // No box, no length (as for a box that is empty).
    if (!Min || !Max)
        return -1.0;
    const int Ncol = ED->Ncol;
    int* w = holdAtLeast(work, 3 * Ncol + ED->IndEq);
    int* wmin = w;
    int* wmax = w + Ncol;
    int* vars = w + 2 * Ncol;
    std::copy(Min, Min + Ncol, wmin);
    std::copy(Max, Max + Ncol, wmax);
    optimizeIndependentRows(ED, wmin, wmax, nullptr, vars, 0);
    return LoopLength(Size, wmin, wmax);
}

// ---------------------------------------------------------------------------------------------
// Checks and prints

int CheckEquation(double* Eqn, int* soln, int i, int Ncol) {
    const double* r = Eqn + static_cast<long long>(i) * Ncol;
    double sum = 0.0;
    for (int k = 0; k < Ncol; k++)
        sum += soln[k] * r[k];
    return ZeroCheck(sum);
}

int CheckEquations(double* Eqn, int* soln, int Neq, int Ncol, int showFailure) {
    failure = {};
    for (int b = 0; b < Neq; b++) {
        if (!CheckEquation(Eqn, soln, b, Ncol)) {
            failure = {.kind = FailureReason::EquationNotSatisfied, .row = b};
            if (showFailure == 1)
                Alert("CheckEquations", 0, 100302, "Equation %d not satisfied", b);
            return 0;
        }
    }
    if (showFailure == 1)
        Print("All equations satisfied\n");
    return 1;
}

void PrintBounds(int Ncol, int* Min, int* Max, int verbosity) {
    if (verbosity > 1) {
        PrintVec(Ncol, Min, "Minima");
        PrintVec(Ncol, Max, "Maxima");
    }
    Print("Loop length: %20.0f\n", LoopLength(Ncol, Min, Max));
}

void printProgressHeader(int verbosity, const char* txt) {
    if (verbosity == 0)
        return;
    Print("%s", txt);
    if (verbosity > 1) {
        Print("\n");
    } else {
        Print("; ");
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------------------------
// Smaller operations

void CombineRows(double* Matrix, double* result, double factor, int Ncol, int row1, int row2) {
    const double* a = Matrix + static_cast<long long>(row1) * Ncol;
    const double* b = Matrix + static_cast<long long>(row2) * Ncol;
    for (int k = 0; k < Ncol; k++)
        result[k] = a[k] + factor * b[k];
}

void FullSweep(double* Matrix, int Nrow, int Ncol, int SweepRow, int SweepCol) {
    const double* s = Matrix + static_cast<long long>(SweepRow) * Ncol;
    for (int r = 0; r < Nrow; r++) {
        double* rr = Matrix + static_cast<long long>(r) * Ncol;
        if (r == SweepRow || rr[SweepCol] == 0.0)
            continue;
        // Subtracting f·s is adding (-f)·s, bit for bit.
        addMultiple(rr, s, -(rr[SweepCol] / s[SweepCol]), Ncol);
        rr[SweepCol] = 0.0;
    }
}

int DoubleLinearSolve(double* Coeff, double* Solution, int Neq) {
    const int Ncol = Neq + 1;
    std::vector<int> pivotOfRow(static_cast<std::size_t>(Neq), -1);
    std::vector<char> columnUsed(static_cast<std::size_t>(Neq), 0);
    for (int r = 0; r < Neq; r++) {
        const double* rr = Coeff + static_cast<long long>(r) * Ncol;
        int p = 0;
        while (p < Neq && (columnUsed[p] || ZeroCheck(rr[p])))
            p++;
        if (p == Neq)
            continue;
        columnUsed[p] = 1;
        pivotOfRow[r] = p;
        FullSweep(Coeff, Neq, Ncol, r, p);
    }
    int complete = 1;
    for (int v = 0; v < Neq; v++)
        Solution[v] = 0.0;
    for (int r = 0; r < Neq; r++) {
        const int p = pivotOfRow[r];
        if (p >= 0)
            Solution[p] = Coeff[static_cast<long long>(r) * Ncol + Neq] /
                          Coeff[static_cast<long long>(r) * Ncol + p];
    }
    for (int v = 0; v < Neq; v++)
        if (!columnUsed[v])
            complete = 0;
    return complete;
}

int checkEquationDependence(double* Eqns, double* Eqn, int Ncol, int Neq, int* sweepcol) {
    for (int b = 0; b < Neq; b++) {
        const double* rb = Eqns + static_cast<long long>(b) * Ncol;
        const int c = sweepcol[b];
        if (ZeroCheck(Eqn[c]) || ZeroCheck(rb[c]))
            continue;
        const double f = Eqn[c] / rb[c];
        for (int k = 0; k < Ncol - 1; k++)
            Eqn[k] -= f * rb[k];
    }
    return zeroDoubleVectorCheck(Ncol - 1, Eqn);
}

int compareEquations(double* Eqn, double* newEq, int Neq, int Ncol) {
    for (int b = 0; b < Neq; b++)
        if (compareDoubleVec(Ncol, Eqn + static_cast<long long>(b) * Ncol, newEq))
            return 1;
    return 0;
}

void buildEquationFromDecomp(double* decomp, double* out, double* IndepEq, int Ncol, int indep) {
    std::fill(out, out + Ncol, 0.0);
    for (int b = 0; b < indep; b++) {
        if (decomp[b] == 0.0)
            continue;
        const double* rb = IndepEq + static_cast<long long>(b) * Ncol;
        for (int k = 0; k < Ncol; k++)
            out[k] += decomp[b] * rb[k];
    }
}

void buildEquationFromDecomp2(double* decomp, double* out, double* IndepEq, int Ncol, int indep) {
    for (int b = 0; b < indep; b++)
        for (int k = 0; k < Ncol; k++) {
            const double e = IndepEq[static_cast<long long>(b) * Ncol + k];
            if (decomp[b] != 0.0 && e != 0.0)
                std::printf("i=%d; j=%d; decomp=%15.7f, Eq=%15.7f\n", b, k, decomp[b], e);
        }
    buildEquationFromDecomp(decomp, out, IndepEq, Ncol, indep);
}

int solveIntegerFromEquation(int Ncol, double* Eq, int var, int* loop) {
    double sum = 0.0;
    for (int k = 0; k < Ncol; k++)
        if (k != var)
            sum += Eq[k] * loop[k];
    const double value = -sum / Eq[var];
    if (!IntCheck(value))
        return 0;
    loop[var] = DoubleToInt(value);
    return 1;
}

int solvePositiveIntegerFromEquation(int Ncol, double* Eq, int var, int* loop) {
    if (!solveIntegerFromEquation(Ncol, Eq, var, loop))
        return 0;
    return loop[var] >= 0 ? 1 : 0;
}

int checkPositive(double* Eqn, int Ncol) {
    for (int k = 0; k < Ncol - 1; k++)
        if (!ZeroCheck(Eqn[k]) && Eqn[k] < 0)
            return 0;
    return 1;
}

int getNewPosition(int Neq, int Size, int Basic, int verbosity) {
    int pos = Neq;
    if (Neq + 2 >= Size)
        pos = Basic + drawBelow(Size - Basic, std::rand());
    if (verbosity > 2)
        Print("Equation added at position %d\n", pos);
    if (pos < Basic || pos > Size - 1) {
        Alert("getNewPosition", 0, 212404, "Invalid position");
        return -1;
    }
    return pos;
}
