// The range cuts of the search against the full loops, and the searches only the cuts can
// finish.
#include "numeric/Equations.h"

#include "EquationsTestHelpers.h"
#include "base/SystemUtility.h"
#include "numeric/EquationsInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace {

using equationstest::printed;
using equationstest::search;
using equationstest::startPrintCapture;
using equationstest::System;
using equationstest::vec;

int acceptAll(int*) {
    return 1;
}

int seen = 0;
int countAndReject(int*) {
    seen++;
    return 0;
}

std::vector<std::vector<int>> visited;
int recordWidth = 0;
int recordAny(int* x) {
    visited.emplace_back(x, x + recordWidth);
    return 1;
}

struct SearchRecord {
    int result;
    std::vector<std::vector<int>> accepted;
    std::vector<std::vector<int>> stored;
};

// One search of a fresh copy of the system, with the range cuts on or off.
SearchRecord searchOnce(int ncol, const std::vector<std::vector<double>>& rows,
                        const std::vector<int>& lo, const std::vector<int>& hi, bool pruned,
                        int parametrized) {
    System s(ncol, rows);
    std::copy(lo.begin(), lo.end(), s.ED.min);
    std::copy(hi.begin(), hi.end(), s.ED.max);
    recordWidth = ncol;
    visited.clear();
    KernelData KD;
    equations_internal::enableLoopPruning(pruned);
    if (parametrized)
        startPrintCapture();
    const int r = search(s, parametrized ? &KD : nullptr, recordAny, parametrized);
    if (parametrized)
        printed();
    equations_internal::enableLoopPruning(true);
    SearchRecord out{r, visited, {}};
    const VectorSpace* sol = getSolutionPointer();
    for (int i = 0; i < sol->Nfill; i++)
        out.stored.emplace_back(sol->Space + static_cast<long long>(i) * sol->rowsize,
                                sol->Space + static_cast<long long>(i) * sol->rowsize + ncol);
    return out;
}

// Compares the search with cut ranges with the full loops on one system: the same result,
// the same candidates handed on in the same order, the same stored solutions.
void expectCutsChangeNothing(const std::vector<std::vector<double>>& rows,
                             const std::vector<int>& lo, const std::vector<int>& hi,
                             int parametrized, int* withSolutions) {
    const int ncol = static_cast<int>(lo.size());
    const SearchRecord full = searchOnce(ncol, rows, lo, hi, false, parametrized);
    const SearchRecord cut = searchOnce(ncol, rows, lo, hi, true, parametrized);
    EXPECT_EQ(cut.result, full.result);
    EXPECT_EQ(cut.accepted, full.accepted);
    EXPECT_EQ(cut.stored, full.stored);
    *withSolutions += !full.accepted.empty();
}

// Random systems of one to three rows in six loop variables, with whole and with real
// coefficients (a real matrix mixes integral rows), some variables reaching below zero.
TEST(EquationsTest, CutRangesKeepTheCandidatesAndTheirOrder) {
    std::mt19937 gen(53);
    int withSolutions = 0;
    for (int trial = 0; trial < 60; trial++) {
        const int ncol = 7;
        const int nrows = 1 + trial % 3;
        std::vector<std::vector<double>> rows(nrows, std::vector<double>(ncol));
        for (auto& r : rows) {
            for (int k = 0; k < ncol - 1; k++)
                r[k] = static_cast<int>(gen() % 7) - 2;
            r[ncol - 1] = -static_cast<int>(gen() % 12);
        }
        if (trial % 2 == 1) {
            const double mix[3] = {std::sqrt(2.0), 1.0 / 3.0, -0.61};
            for (int q = 0; q < nrows; q++)
                for (int k = 0; k < ncol; k++)
                    rows[q][k] += mix[q] * rows[(q + 1) % nrows][k] * (nrows > 1);
        }
        std::vector<int> lo(ncol, 0), hi(ncol, 4);
        lo[ncol - 1] = hi[ncol - 1] = 1;
        if (trial % 4 == 3)
            lo[1] = lo[4] = -2;
        hi[0] = 12; // the widest range, determined by the first row
        SCOPED_TRACE(trial);
        expectCutsChangeNothing(rows, lo, hi, 0, &withSolutions);
    }
    EXPECT_GT(withSolutions, 20); // enough trials with solutions to mean something
}

// The parametrised search, as the tadpole solver runs it: non-negative multiplicities, rows
// of tensions and charges of both signs.
TEST(EquationsTest, CutRangesKeepTheParametrisedSolutions) {
    std::mt19937 gen(59);
    int withSolutions = 0;
    for (int trial = 0; trial < 12; trial++) {
        const int ncol = 6;
        std::vector<std::vector<double>> rows(2, std::vector<double>(ncol));
        for (int k = 0; k < ncol - 1; k++) {
            rows[0][k] = 1 + static_cast<int>(gen() % 3);
            rows[1][k] = static_cast<int>(gen() % 5) - 2;
        }
        rows[0][ncol - 1] = -4 - static_cast<int>(gen() % 4);
        rows[1][ncol - 1] = -static_cast<int>(gen() % 3);
        std::vector<int> lo(ncol, 0), hi(ncol, 3);
        lo[ncol - 1] = hi[ncol - 1] = 1;
        SCOPED_TRACE(trial);
        expectCutsChangeNothing(rows, lo, hi, 1, &withSolutions);
    }
    EXPECT_GT(withSolutions, 4);
}

// The driver asks for the loop length over the box before the search: the search then takes the
// optimised rows from that question, and hands on the candidates a search of its own would.
TEST(EquationsTest, SearchAfterTheLoopLengthKeepsTheCandidates) {
    std::mt19937 gen(97);
    int withSolutions = 0;
    for (int trial = 0; trial < 20; trial++) {
        const int ncol = 7;
        std::vector<std::vector<double>> rows(2 + trial % 2, std::vector<double>(ncol));
        for (auto& r : rows) {
            for (int k = 0; k < ncol - 1; k++)
                r[k] = static_cast<int>(gen() % 7) - 2;
            r[ncol - 1] = -static_cast<int>(gen() % 10);
        }
        std::vector<int> lo(ncol, 0), hi(ncol, 4);
        lo[ncol - 1] = hi[ncol - 1] = 1;
        SCOPED_TRACE(trial);
        const SearchRecord own = searchOnce(ncol, rows, lo, hi, true, 0);
        System s(ncol, rows);
        ASSERT_GE(getIndependentEquations(&s.ED, nullptr), 0);
        std::vector<int> l = lo, h = hi;
        OptimizedLoopLength(ncol - 1, l.data(), h.data(), &s.ED);
        visited.clear();
        recordWidth = ncol;
        InitializeEquationSolver();
        const int r = DiophLoops(nullptr, &s.ED, l.data(), h.data(), 0, 1000, nullptr, recordAny, 0, 0);
        EXPECT_EQ(r, own.result);
        EXPECT_EQ(visited, own.accepted);
        withSolutions += !own.accepted.empty();
    }
    EXPECT_GT(withSolutions, 5);
}

// x0 + ... + x39 = 2 with every variable in [0, 10]: C(41, 2) = 820 solutions in a box of
// 11^39 loop points, which the full loops could never finish.
TEST(EquationsTest, CutRangesFinishASearchTheFullLoopsCouldNot) {
    std::vector<double> row(41, 1.0);
    row[40] = -2.0;
    System s(41, {row});
    s.box(0, 10);
    EXPECT_EQ(search(s, nullptr, acceptAll), -3 - 820);
}

// Random systems of three to five rows over eight variables whose determined variables pull
// against each other, so that the relaxation of a node finds boxes the rows one by one do not:
// the cuts keep every candidate and its order.
TEST(EquationsTest, RelaxationCutsKeepTheCandidatesAndTheirOrder) {
    std::mt19937 gen(71);
    int withSolutions = 0;
    int withCuts = 0;
    for (int trial = 0; trial < 120; trial++) {
        const int ncol = 9;
        const int nrows = 3 + trial % 3;
        std::vector<std::vector<double>> rows(nrows, std::vector<double>(ncol));
        for (auto& r : rows) {
            for (int k = 0; k < ncol - 1; k++)
                r[k] = static_cast<int>(gen() % 7) - 3;
            r[ncol - 1] = static_cast<int>(gen() % 9) - 4;
        }
        if (trial % 4 == 1)
            for (int k = 0; k < ncol; k++)
                rows[0][k] += std::sqrt(3.0) * rows[1][k];
        std::vector<int> lo(ncol, 0), hi(ncol, 3);
        lo[ncol - 1] = hi[ncol - 1] = 1;
        for (int q = 0; q < nrows; q++)
            hi[q + 1] = 20; // the widest ranges: the determined variables
        SCOPED_TRACE(trial);
        expectCutsChangeNothing(rows, lo, hi, 0, &withSolutions);
        withCuts += equations_internal::loopPruningCuts() > 0;
    }
    EXPECT_GT(withSolutions, 20);
    EXPECT_GT(withCuts, 20); // the relaxation had work to do
}

std::clock_t fastClock() {
    static std::clock_t now = 0;
    return now += 2000000000; // 2,000 seconds
}

// Two rows over `ncol` columns, the first two variables the determined pair (up to 100), the
// others in [0, 1]; the search's result under a clock that runs 2,000 s a reading.
int searchUnderFastClock(int ncol, const std::vector<double>& a, const std::vector<double>& b) {
    System s(ncol, {a, b});
    s.box(0, 1);
    s.ED.max[0] = s.ED.max[1] = 100;
    setProcessorClock(fastClock);
    seen = 0;
    const int r = search(s, nullptr, countAndReject);
    setProcessorClock(nullptr);
    return r;
}

// The time check lets the loops move without asking for ranges; the cuts after it must start
// from the values the loops hold then. x0 = 2 - y1 - y2 - y3 with y in [0, 2]: with y1 = 0 and
// y2 = 0 the range of y3 is [0, 2]; after the loops moved y1 to 2 unseen, it is [0, 0].
TEST(EquationsTest, CutsAfterUnseenMovesFollowTheLoops) {
    System s(5, {{1, 1, 1, 1, -2}});
    s.box(0, 2);
    s.ED.max[0] = 10; // the determined variable
    ASSERT_GE(getIndependentEquations(&s.ED, nullptr), 0);
    std::vector<int> lo = vec(s.ED.min, 5), hi = vec(s.ED.max, 5);
    std::vector<int> vars(5, -1);
    s.ED.OptimizedEquations.reserve(5);
    std::copy(s.ED.Equations.X + 5, s.ED.Equations.X + 10, s.ED.OptimizedEquations.X);
    OptimizeEquationUse(s.ED.OptimizedEquations.X, 5, 1, lo.data(), hi.data(), nullptr, vars.data(),
                        0);
    ASSERT_EQ(vars[0], 0);
    equations_internal::LoopPruning cuts;
    cuts.start(&s.ED, vars.data(), lo.data(), hi.data());
    ASSERT_TRUE(cuts.active());
    std::vector<int> loop = {0, 0, 0, 0, 1};
    int a = 0, b = 2;
    cuts.narrow(3, loop.data(), &a, &b);
    EXPECT_EQ(b, 2);
    loop[1] = 2; // moved while the time check was due
    cuts.forget();
    a = 0;
    b = 2;
    cuts.narrow(3, loop.data(), &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

// x0 = y1 + ... + y30 - 15 and x1 = 14 - (y1 + ... + y30) with y in [0, 1]: each row alone can
// be met below every prefix that keeps the sum between the two, so the rows one at a time leave
// a tree of some 10^8 nodes without a candidate, which used to end at the time question. Their
// sum, -1 ≥ 0, shows the whole box empty at once.
TEST(EquationsTest, RelaxationProvesAnInfeasibleSystemEmpty) {
    std::vector<double> a(33, -1.0), b(33, 1.0);
    a[0] = 1.0;
    a[1] = 0.0;
    a[32] = 15.0;
    b[0] = 0.0;
    b[1] = 1.0;
    b[32] = -14.0;
    EXPECT_EQ(searchUnderFastClock(33, a, b), -1);
    EXPECT_EQ(seen, 0);
    int code = 0, info = 0, info1 = 0, info2 = 0;
    double points = 0.0;
    QueryFailureReason(&code, &info, &info1, &info2, &points);
    EXPECT_EQ(code, 5);
    EXPECT_GE(equations_internal::loopPruningCuts(), 1);
}

// x0 = 10·z - 3 and x1 = 7 - 10·z with z in [0, 1], below 30 free variables y in [0, 1]: every
// node has real points (z = 1/2), but no whole z lies in [0.3, 0.7], so the range of z is empty
// under every one of the 2^30 prefixes and no candidate is ever reached. The clock reading of
// the range callback still brings the time question, whose default answer stops the search.
TEST(EquationsTest, SearchWithoutCandidatesStillAsksAboutTime) {
    std::vector<double> a(34, 0.0), b(34, 0.0);
    a[0] = 1.0;
    a[32] = -10.0;
    a[33] = 3.0;
    b[1] = 1.0;
    b[32] = 10.0;
    b[33] = -7.0;
    EXPECT_EQ(searchUnderFastClock(34, a, b), -2);
    EXPECT_EQ(seen, 0);
}

} // namespace
