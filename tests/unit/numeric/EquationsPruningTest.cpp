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

// x0 + ... + x39 = 2 with every variable in [0, 10]: C(41, 2) = 820 solutions in a box of
// 11^39 loop points, which the full loops could never finish.
TEST(EquationsTest, CutRangesFinishASearchTheFullLoopsCouldNot) {
    std::vector<double> row(41, 1.0);
    row[40] = -2.0;
    System s(41, {row});
    s.box(0, 10);
    EXPECT_EQ(search(s, nullptr, acceptAll), -3 - 820);
}

std::clock_t fastClock() {
    static std::clock_t now = 0;
    return now += 2000000000; // 2,000 seconds
}

// x0 = y1 + ... + y30 - 15 and x1 = 14 - (y1 + ... + y30) with y in [0, 1]: each row alone can
// be met below every prefix that keeps the sum between the two, together never, so the cut
// ranges give a tree of some 10^8 nodes without a candidate. The clock reading of the range
// callback still brings the time question, whose default answer stops the search.
TEST(EquationsTest, SearchWithoutCandidatesStillAsksAboutTime) {
    std::vector<double> a(33, -1.0), b(33, 1.0);
    a[0] = 1.0;
    a[1] = 0.0;
    a[32] = 15.0;
    b[0] = 0.0;
    b[1] = 1.0;
    b[32] = -14.0;
    System s(33, {a, b});
    s.box(0, 1);
    s.ED.max[0] = s.ED.max[1] = 100; // the determined pair
    setProcessorClock(fastClock);
    seen = 0;
    EXPECT_EQ(search(s, nullptr, countAndReject), -2);
    setProcessorClock(nullptr);
    EXPECT_EQ(seen, 0);
}

} // namespace
