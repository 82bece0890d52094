#include "numeric/Equations.h"

#include "EquationsTestHelpers.h"
#include "base/Allocation.h"
#include "numeric/EquationsInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

using namespace equationstest;

TEST(EquationsTest, KernelPatternSearches) {
    // 2·x0 + x1 + x2 - 10 = 0 with ranges [0, 5], [0, 10], [0, 10].
    System s(4, {{2, 1, 1, -10}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    int Min[4] = {0, 0, 0, 1}, Max[4] = {5, 10, 10, 1};
    KernelData KD;
    initKernelData(&KD, &s.ED);
    EXPECT_EQ(KD.MaxKernelSize, 2);
    EXPECT_EQ(KernelDoublets(&KD, &s.ED, Min, Max, 0), 1);
    EXPECT_EQ(vec(KD.Kernel.X, 4), (std::vector<int>{0, -1, 1, 0}));
    EXPECT_EQ(KD.KernelLabels[0], 1);

    KernelData KT;
    initKernelData(&KT, &s.ED);
    EXPECT_EQ(KernelTriplets(&KT, &s.ED, Min, Max, 0), 1);
    EXPECT_EQ(vec(KT.Kernel.X, 4), (std::vector<int>{-1, 1, 1, 0}));
    EXPECT_EQ(KT.KernelLabels[0], 0);
    expectKernelVector(s, KT.Kernel.X);

    int fmin[4] = {0, 0, 0, 1}, fmax[4] = {5, 10, 10, 1};
    FixBoundsUsingKernel(&KT, fmin, fmax);
    EXPECT_EQ(vec(fmax, 4), (std::vector<int>{0, 10, 10, 1}));
}

// The kernel block of a c = 9 product with 55,692 loop variables and 537 independent equations
// would hold 55,155 vectors of 55,693 ints three times over, 36 GB, and its size no longer fits an
// int: it holds what fits under the allocation ceiling, the most that does. A small system keeps
// room for its whole kernel.
TEST(EquationsTest, KernelBlockStaysUnderTheAllocationCeiling) {
    using equations_internal::kernelBlockInts;
    using equations_internal::kernelVectorsFitting;
    const long long ints = static_cast<long long>(AllocRefuseLimit / sizeof(int)) - 16;
    const int Ncol = 55693;
    const int fit = kernelVectorsFitting(55155, Ncol, ints);
    EXPECT_GT(fit, 1000);
    EXPECT_LT(fit, 55155);
    EXPECT_LE(kernelBlockInts(fit, Ncol), ints);
    EXPECT_GT(kernelBlockInts(fit + 1, Ncol), ints);
    EXPECT_EQ(kernelVectorsFitting(2, 4, ints), 2);
    EXPECT_EQ(kernelVectorsFitting(500, 1000, 40000), 1);
}

// A kernel block too large to fill (here 2,000 columns, 8 million ints) is taken afresh for
// each new system: what the previous system left in its vectors, work rows and per-variable
// arrays reads zero again, and the search finds what it found in a fresh block.
TEST(EquationsTest, LargeKernelBlockStartsEmptyForEachSystem) {
    const int Ncol = 2000;
    std::vector<double> r(Ncol, 0.0);
    r[0] = 2;
    r[1] = r[2] = 1;
    r[Ncol - 1] = -10;
    System s(Ncol, {r});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    std::vector<int> Min(Ncol, 0), Max(Ncol, 0);
    Max[0] = 5;
    Max[1] = Max[2] = 10;
    Min[Ncol - 1] = Max[Ncol - 1] = 1;
    KernelData KD;
    std::vector<int> first;
    int found = 0;
    for (int round = 0; round < 2; round++) {
        initKernelData(&KD, &s.ED);
        int* end = KD.Active + Ncol;
        EXPECT_TRUE(std::all_of(KD.Kernel.X, end, [](int v) { return v == 0; })) << round;
        const int n = KernelTriplets(&KD, &s.ED, Min.data(), Max.data(), 0);
        const std::vector<int> kernel = vec(KD.Kernel.X, n * Ncol);
        if (round == 0) {
            found = n;
            first = kernel;
        }
        EXPECT_EQ(n, found);
        EXPECT_EQ(kernel, first);
        // Leave traces everywhere the next system must not see.
        std::fill(KD.Kernel.X, end, 7);
    }
    EXPECT_GT(found, 0);
}

// The pattern searches as a plain walk: for each primary, every combination of positive
// entries in the order nextPositive offers them, tested on every independent row; the first
// that passes becomes the vector, as the searches record it.
// The combinations s1 < s2 < ... of `depth` positive entries after `level` chosen ones, in the
// order nextPositive offers them; true at the first that passes every independent row.
bool plainPositives(KernelData* KD, System& s, int p, int depth, int* chosen, int level) {
    const int Nvar = s.Ncol - 1;
    const double* E = s.row(s.ED.OrigEq);
    const int start = level == 0 ? 0 : chosen[level - 1];
    int pass = 0;
    for (int v = nextPositive(KD, start, level == 0 ? -1 : start, p, nullptr, 0, Nvar, &pass);
         v >= 0; v = nextPositive(KD, start, v, p, nullptr, 0, Nvar, &pass)) {
        chosen[level] = v;
        if (level + 1 < depth) {
            if (plainPositives(KD, s, p, depth, chosen, level + 1))
                return true;
            continue;
        }
        bool all = true;
        for (int b = 0; b < s.ED.IndEq && all; b++) {
            const double* r = E + b * s.Ncol;
            double sum = r[p];
            for (int i = 0; i < depth; i++)
                sum -= r[chosen[i]];
            all = std::fabs(sum) <= 1e-7;
        }
        if (all)
            return true;
    }
    return false;
}

int plainPatterns(KernelData* KD, System& s, int* Min, int* Max, int depth) {
    const int Ncol = s.Ncol, Nvar = Ncol - 1;
    int found = 0;
    for (int p = nextPrimaryTag(KD, Min, Max, 0, -1, Nvar); p >= 0;
         p = nextPrimaryTag(KD, Min, Max, 0, p, Nvar)) {
        int chosen[3] = {-1, -1, -1};
        if (!plainPositives(KD, s, p, depth, chosen, 0))
            continue;
        int* r = KD->Kernel.X + static_cast<long long>(KD->KernelSize) * Ncol;
        std::fill(r, r + Ncol, 0);
        r[p] = -1;
        for (int i = 0; i < depth; i++) {
            r[chosen[i]] = 1;
            KD->PosUsed[chosen[i]] = 1;
        }
        KD->KernelLabels[KD->KernelSize++] = p;
        KD->SingleTag++;
        KD->PrimUsed[p] = 1;
        found++;
    }
    return found;
}

// A system in a random box (ranges [0, 1 .. spread], the constant column [1, 1]) with two kernel
// blocks, one for the searches and one for the plain walk; `ok` when the rows reduce.
struct Race {
    System s;
    bool ok;
    std::vector<int> Min, Max;
    KernelData fast, plain;

    Race(const std::vector<std::vector<double>>& rows, std::mt19937& gen, int spread)
        : s(static_cast<int>(rows[0].size()), rows),
          ok(getIndependentEquations(&s.ED, nullptr) >= 1), Min(s.Ncol, 0), Max(s.Ncol, 1) {
        for (int k = 0; k < s.Ncol - 1; k++)
            Max[k] = 1 + static_cast<int>(gen() % spread);
        Min[s.Ncol - 1] = 1;
        initKernelData(&fast, &s.ED);
        initKernelData(&plain, &s.ED);
    }
};

// The same vectors with the same tags, in the same order.
void expectSameKernels(KernelData& fast, KernelData& plain, int Ncol, int trial) {
    ASSERT_EQ(fast.KernelSize, plain.KernelSize) << "trial " << trial;
    EXPECT_EQ(vec(fast.Kernel.X, fast.KernelSize * Ncol),
              vec(plain.Kernel.X, plain.KernelSize * Ncol))
        << "trial " << trial;
    EXPECT_EQ(vec(fast.KernelLabels, fast.KernelSize), vec(plain.KernelLabels, plain.KernelSize))
        << "trial " << trial;
}

// The triplet (depth 2) and quadruplet (depth 3) searches one after the other, in the order
// given, each with the plain walk of the same depth.
void expectSearchesAgree(Race& race, std::initializer_list<int> depths, int trial) {
    auto& [s, ok, Min, Max, fast, plain] = race;
    for (int depth : depths) {
        const int f = depth == 3 ? KernelQuadruplets(&fast, &s.ED, Min.data(), Max.data(), 0)
                                 : KernelTriplets(&fast, &s.ED, Min.data(), Max.data(), 0);
        EXPECT_EQ(f, plainPatterns(&plain, s, Min.data(), Max.data(), depth))
            << "trial " << trial << " depth " << depth;
    }
    expectSameKernels(fast, plain, s.Ncol, trial);
}

// Columns drawn from few values, in one or two rows, so that many share their first-row
// coefficient and many patterns compete; triplets alone (as the searches run them) keep equal
// columns, so that the order in which the positive entries are offered decides.
TEST(EquationsTest, PatternSearchesAgreeWithPlainWalk) {
    std::mt19937 gen(53);
    for (int trial = 0; trial < 200; trial++) {
        const int Ncol = 15 + trial % 20;
        std::vector<std::vector<double>> rows(1 + trial % 2, std::vector<double>(Ncol));
        for (auto& r : rows) {
            for (int k = 0; k < Ncol - 1; k++)
                r[k] = static_cast<int>(gen() % 4) + (trial % 3 == 0 ? 0.5 : 0.0);
            r[Ncol - 1] = -7;
        }
        Race race(rows, gen, 3);
        if (!race.ok)
            continue;
        auto& [s, ok, Min, Max, fast, plain] = race;
        if (trial % 4 < 2) {
            EXPECT_EQ(KernelDoublets(&fast, &s.ED, Min.data(), Max.data(), 0),
                      plainPatterns(&plain, s, Min.data(), Max.data(), 1));
        }
        EXPECT_EQ(KernelTriplets(&fast, &s.ED, Min.data(), Max.data(), 0),
                  plainPatterns(&plain, s, Min.data(), Max.data(), 2));
        expectSameKernels(fast, plain, Ncol, trial);
    }
}

// Quadruplets over several rows, with the searches run one after another as the callers do (each
// sees the vectors and positive entries of those before): the vectors and their order are those
// of the plain walk. In some systems the first row is the same for every column; in others rows
// repeat a few values, or are sparse, so that many columns agree in some rows and not in others;
// in half of them the entries are off by fractions of the tolerance.
TEST(EquationsTest, QuadrupletSearchesAgreeWithPlainWalkOnSeveralRows) {
    std::mt19937 gen(71);
    for (int trial = 0; trial < 120; trial++) {
        const int Ncol = 12 + trial % 17;
        const int nrows = 1 + trial % 4;
        std::vector<std::vector<double>> rows(nrows, std::vector<double>(Ncol));
        for (int b = 0; b < nrows; b++) {
            for (int k = 0; k < Ncol - 1; k++) {
                const int value = static_cast<int>(gen() % (trial % 3 == 0 ? 3 : 6));
                if (b == 0 && trial % 5 == 0)
                    rows[b][k] = 1.0;
                else if (trial % 3 == 1)
                    rows[b][k] = gen() % 3 == 0 ? value : 0; // sparse
                else
                    rows[b][k] = value + (trial % 7 == 0 ? 1.0 / 3.0 : 0.0);
                // Entries off by a few hundredths of the tolerance: some patterns pass by a
                // hair, others fail by one.
                if (trial % 2 == 0)
                    rows[b][k] += (static_cast<int>(gen() % 5) - 2) * 2.5e-8;
            }
            rows[b][Ncol - 1] = -5;
        }
        Race race(rows, gen, 4);
        if (!race.ok)
            continue;
        expectSearchesAgree(race, {3, 2}, trial);
        for (int r = 0; r < race.fast.KernelSize && trial % 2 == 1; r++)
            expectKernelVector(race.s, race.fast.Kernel.X + r * Ncol);
    }
}

// Systems shaped like the tadpole systems of large quartets: many unit columns, dense columns
// whose entries reach 1e9 in some rows and stay near 1 in others, and columns planted as sums of
// two or three others. The weighted key then lets through many columns that only the test of
// single rows rules out. Triplets and quadruplets, one after the other, give the vectors of the
// plain walk in its order.
TEST(EquationsTest, PatternSearchesAgreeWithPlainWalkOnRowsOfMixedSizes) {
    std::mt19937 gen(97);
    int found = 0;
    for (int trial = 0; trial < 60; trial++) {
        const int nrows = 3 + trial % 6;
        const int units = nrows + trial % 5; // some rows get two unit columns
        const int dense = 6 + trial % 9;
        const int planted = 2 + trial % 4;
        const int Ncol = units + dense + planted + 1;
        std::vector<std::vector<double>> rows(nrows, std::vector<double>(Ncol, 0.0));
        for (int u = 0; u < units; u++)
            rows[u % nrows][u] = 1.0;
        for (int b = 0; b < nrows; b++) {
            const bool large = b % 3 != 1;
            for (int k = units; k < units + dense; k++) {
                if (gen() % 4 == 0)
                    continue;
                const double value = static_cast<int>(gen() % 7) - 3;
                rows[b][k] = large ? value * (1e8 + static_cast<int>(gen() % 9) * 1e8) : value;
                if (!large && trial % 2 == 0)
                    rows[b][k] += (static_cast<int>(gen() % 5) - 2) * 2.5e-8;
            }
            rows[b][Ncol - 1] = -5;
        }
        for (int k = units + dense; k < Ncol - 1; k++) {
            const int parts = 2 + static_cast<int>(gen() % 2);
            for (int i = 0; i < parts; i++) {
                const int from = static_cast<int>(gen() % (units + dense));
                for (int b = 0; b < nrows; b++)
                    rows[b][k] += rows[b][from];
            }
        }
        Race race(rows, gen, 4);
        if (!race.ok)
            continue;
        expectSearchesAgree(race, {2, 3}, trial);
        found += race.fast.KernelSize;
    }
    EXPECT_GT(found, 60); // the planted sums give vectors in most systems
}

TEST(EquationsTest, DoubleTagPatternAndLoops) {
    // x0 + 3·x1 + 2·x2 + 2·x3 = 10: raising x2 and x3 by one and lowering x0 and x1 by one
    // keeps the sum (1 + 3 = 2 + 2).
    System s(5, {{1, 3, 2, 2, -10}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    int Min[5] = {0, 0, 0, 0, 1}, Max[5] = {4, 4, 4, 4, 1};
    KernelData KD;
    initKernelData(&KD, &s.ED);
    EXPECT_EQ(KernelDoubleQuadruplets(&KD, &s.ED, Min, Max, 0), 1);
    ASSERT_EQ(KD.DoubleTag, 1);
    const int* v = KD.Kernel.X;
    EXPECT_EQ(std::count(v, v + 4, -1), 2);
    expectKernelVector(s, v);
    EXPECT_EQ(KD.tagCount, 2);
    int fmin[5] = {0, 0, 0, 0, 1}, fmax[5] = {4, 4, 4, 4, 1};
    FixBoundsUsingKernel(&KD, fmin, fmax); // double tags are not pinned
    EXPECT_EQ(vec(fmax, 5), (std::vector<int>{4, 4, 4, 4, 1}));

    // The loop search finds a double-tag vector with a larger entry: in 2·x0 + 2·x1 + x2 = 10,
    // lowering x0 and x1 by one is made up by raising x2 by four.
    System t(4, {{2, 2, 1, -10}});
    ASSERT_EQ(getIndependentEquations(&t.ED, nullptr), 1);
    int tmin[4] = {0, 0, 0, 1}, tmax[4] = {9, 9, 9, 1};
    KernelData KT;
    initKernelData(&KT, &t.ED);
    InitializeEquationSolver();
    EXPECT_EQ(DoubleTagKernelLoops(&KT, &t.ED, 100000, 0, tmin, tmax), 1);
    ASSERT_GE(KT.DoubleTag, 1);
    expectKernelVector(t, KT.Kernel.X);
    EXPECT_EQ(vec(KT.Kernel.X, 4), (std::vector<int>{-1, -1, 4, 0}));
}

TEST(EquationsTest, SingleTagLoopSearchFindsLargerEntries) {
    // 2·x0 - 3·x1 + x2 = 0: with x0 = -1, x2 = 2 + 3·x1, so (-1, 0, 2) is the first found.
    System s(4, {{2, -3, 1, 0}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    int Min[4] = {0, 0, 0, 1}, Max[4] = {5, 5, 5, 1};
    KernelData KD;
    initKernelData(&KD, &s.ED);
    InitializeEquationSolver();
    EXPECT_GE(SolveHomogeneous(&KD, &s.ED, Min, Max, 0, 100000), 1);
    EXPECT_EQ(vec(KD.Kernel.X, 4), (std::vector<int>{-1, 0, 2, 0}));
    for (int r = 0; r < KD.KernelSize; r++)
        expectKernelVector(s, KD.Kernel.X + r * 4);
}

TEST(EquationsTest, HomogeneousBudgetAndIndependence) {
    System s(3, {{1, -1, 0}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    KernelData KD;
    initKernelData(&KD, &s.ED);
    HomogeneousLoopData HLD{&s.ED, &KD, 0, 0};
    hom_eval(0, nullptr, nullptr);
    int point[3] = {-1, 1, 0};
    EXPECT_EQ(hom_eval(3, point, &HLD), -3);

    int rows[6] = {0, 2, 4, 0, -3, 0};
    int piv[2];
    EXPECT_EQ(checkIntegerIndependence(rows, 3, 0, piv), 1);
    EXPECT_EQ(vec(rows, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(piv[0], 1);
    int other[3] = {0, -3, 0};
    EXPECT_EQ(checkIntegerIndependence(other, 3, 0, piv), 1);
    EXPECT_EQ(vec(other, 3), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(piv[0], 1);
    int dep[6] = {1, 2, 0, 2, 4, 0};
    piv[0] = 0;
    EXPECT_EQ(checkIntegerIndependence(dep, 3, 1, piv), 0);
    int coarse[6] = {2, 0, 0, 1, 1, 0}; // 2 does not divide out: not reducible over the integers
    EXPECT_EQ(checkIntegerIndependence(coarse, 3, 1, piv), 2);
    int pair[6] = {1, 2, 0, 3, 6, 0};
    int pv[2] = {0, -1};
    EXPECT_EQ(checkIndependence(pair, 3, 1, pv), 0);
    int indep[6] = {1, 2, 0, 0, 5, 1};
    EXPECT_EQ(checkIndependence(indep, 3, 1, pv), 1);
    EXPECT_EQ(pv[1], 1);

    startPrintCapture();
    int zero[3] = {0, 0, 0};
    printKernelVector(3, zero, "label");
    EXPECT_EQ(printed(), "label  trivial\n");
}

// The reduced row stays in the span of the rows it came from, also when the cross products
// leave the int range: (1, 0, N) reduced by (1, -2, 0) is (0, 2, N), not (0, 1, N).
TEST(EquationsTest, IndependenceReductionKeepsTheDirection) {
    const int N = 1073741825; // 2^30 + 1
    int rows[6] = {1, -2, 0, 1, 0, N};
    int piv[2] = {0, -1};
    EXPECT_EQ(checkIndependence(rows, 3, 1, piv), 1);
    EXPECT_EQ(vec(rows + 3, 3), (std::vector<int>{0, 2, N}));
    EXPECT_EQ(piv[1], 1);
}

// Each kernel row is labelled "Nr. %2d: " and, like every labelled vector, a blank follows the
// label before the entries.
TEST(EquationsTest, PrintKernelLabelsEachRow) {
    System s(4, {{1, 1, 1, -2}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    KernelData KD;
    initKernelData(&KD, &s.ED);
    ASSERT_EQ(KernelDoublets(&KD, &s.ED, s.ED.min, s.ED.max, 0), 2);
    startPrintCapture();
    printKernel(&KD, 4, 0, 3);
    EXPECT_EQ(printed(), "Nr.  0:   0:-1 1:1\nNr.  1:   1:-1 2:1\nNr.  2:   trivial\n");
}

// The spent working rows of getIndependentEquations go back to the system only in large spans:
// the hundreds of small systems of a quartet search keep their pages (each release flushes the
// TLB), while the 350 MB of a c = 9 product's system still go back.
TEST(KernelBlock, OnlyLargeSpansOfSpentRowsAreReleased) {
    using equations_internal::ReleasedRowsFrom;
    EXPECT_FALSE(equations_internal::releasesRows(0));
    EXPECT_FALSE(equations_internal::releasesRows(std::size_t{1} << 20));
    EXPECT_FALSE(equations_internal::releasesRows(ReleasedRowsFrom - 1));
    EXPECT_TRUE(equations_internal::releasesRows(ReleasedRowsFrom));
    EXPECT_TRUE(equations_internal::releasesRows(std::size_t{350} << 20));
}

// Rows past the independent ones keep what they held when their span is small: a second
// elimination of the same system gives the same independent rows.
TEST(KernelBlock, SmallSystemsAreEliminatedAgainAlike) {
    System s(4, {{1, 1, 0, -3}, {2, 2, 0, -6}, {0, 1, 1, -2}, {1, 2, 1, -5}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    const int independent = s.ED.IndEq;
    std::vector<double> first(s.ED.Equations.X + 4 * s.ED.OrigEq,
                              s.ED.Equations.X + 4 * (s.ED.OrigEq + independent));
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    EXPECT_EQ(s.ED.IndEq, independent);
    EXPECT_EQ(std::vector<double>(s.ED.Equations.X + 4 * s.ED.OrigEq,
                                  s.ED.Equations.X + 4 * (s.ED.OrigEq + independent)),
              first);
    EXPECT_EQ(independent, 2);
}

} // namespace
