#include "numeric/Equations.h"

#include "EquationsTestHelpers.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace equationstest;

TEST(EquationsTest, ReductionKeepsIndependentRowsAndDecompositions) {
    System s(3, {{2, 4, -6}, {1, 2, -3}});
    EXPECT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    EXPECT_EQ(s.ED.IndEq, 1);
    EXPECT_EQ(s.ED.AllEq, 3);
    EXPECT_EQ(std::vector<double>(s.row(2), s.row(2) + 3), (std::vector<double>{1, 2, -3}));
    EXPECT_DOUBLE_EQ(s.ED.Decompositions.X[0], 2.0);
    EXPECT_DOUBLE_EQ(s.ED.Decompositions.X[1], 1.0);
    EXPECT_DOUBLE_EQ(s.ED.Decompositions.X[2], 1.0); // the independent row itself
    EXPECT_EQ(std::vector<double>(s.row(0), s.row(0) + 3), (std::vector<double>{2, 4, -6}));
}

TEST(EquationsTest, ReductionOfThreeRowsWithOneDependent) {
    // x + y + z = 6, x - y = 2, and their sum 2x + z = 8.
    System s(4, {{1, 1, 1, -6}, {1, -1, 0, -2}, {2, 0, 1, -8}});
    EXPECT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    EXPECT_EQ(s.ED.IndEq, 2);
    // Each caller row is the combination its decomposition gives.
    for (int a = 0; a < 3; a++) {
        std::vector<double> out(4);
        buildEquationFromDecomp(s.ED.Decompositions.X + a * 2, out.data(), s.row(3), 4, 2);
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(out[k], s.row(a)[k], 1e-9);
    }
}

// The reduction as one pivot at a time would do it: Gauss-Jordan over copies of the rows (the
// first unused non-zero column of each row in turn is its pivot), then the non-zero rows,
// normalised. -1 when a row pivots on the constant column.
int plainReduction(std::vector<double> W, int Nrow, int Ncol, std::vector<double>* independent) {
    std::vector<int> used(static_cast<std::size_t>(Ncol), 0);
    auto at = [&](int r) { return W.data() + static_cast<std::size_t>(r) * Ncol; };
    for (int b = 0; b < Nrow; b++) {
        double* rb = at(b);
        int p = 0;
        while (p < Ncol && (std::fabs(rb[p]) <= 1e-7 || used[p]))
            p++;
        if (p == Ncol)
            continue;
        used[p] = 1;
        if (p == Ncol - 1)
            return -1;
        for (int r = 0; r < Nrow; r++) {
            double* rr = at(r);
            if (r == b || rr[p] == 0.0)
                continue;
            const double f = -rr[p] / rb[p];
            for (int k = 0; k < Ncol; k++)
                rr[k] += f * rb[k];
            rr[p] = 0.0;
        }
    }
    independent->clear();
    for (int b = 0; b < Nrow; b++) {
        std::vector<double> r(at(b), at(b) + Ncol);
        if (zeroDoubleVectorCheck(Ncol, r.data()))
            continue;
        double maxCoeff = 0.0;
        NormalizeEquation(r.data(), Ncol, &maxCoeff);
        independent->insert(independent->end(), r.begin(), r.end());
    }
    return 0;
}

// Rows with zeros of both signs, rational entries, rounding noise and dependent rows (sums of
// earlier rows).
std::vector<std::vector<double>> randomRows(std::mt19937& rng, int Nrow, int Ncol,
                                            bool homogeneous) {
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < Nrow; r++) {
        std::vector<double> row(static_cast<std::size_t>(Ncol), 0.0);
        if (r > 2 && rng() % 4 == 0) {
            const auto& a = rows[rng() % rows.size()];
            const auto& b = rows[rng() % rows.size()];
            for (int k = 0; k < Ncol; k++)
                row[k] = a[k] - 0.5 * b[k];
        } else {
            for (int k = 0; k < Ncol; k++) {
                const unsigned kind = rng() % 10;
                if (kind < 4)
                    row[k] = kind == 0 ? -0.0 : 0.0;
                else if (kind < 8)
                    row[k] = static_cast<double>(static_cast<int>(rng() % 21) - 10) / 3.0;
                else if (kind < 9)
                    row[k] = 1e-9 * static_cast<double>(rng() % 7);
                else
                    row[k] = std::sqrt(static_cast<double>(rng() % 50));
            }
            row[Ncol - 1] = homogeneous ? 0.0 : row[Ncol - 1];
        }
        rows.push_back(row);
    }
    return rows;
}

// 1 when the reduction of `rows` is consistent, 0 when not; either way as the plain elimination
// finds, and the independent rows its rows bit for bit.
int expectPlainReduction(const std::vector<std::vector<double>>& rows, int Nrow, int Ncol) {
    System s(Ncol, rows);
    std::vector<double> flat;
    for (const auto& r : rows)
        flat.insert(flat.end(), r.begin(), r.end());
    std::vector<double> expected;
    const int plain = plainReduction(flat, Nrow, Ncol, &expected);
    const int got = getIndependentEquations(&s.ED, nullptr);
    EXPECT_EQ(got < 0, plain < 0);
    if (got < 0 || plain < 0)
        return 0;
    EXPECT_EQ(s.ED.IndEq * Ncol, static_cast<int>(expected.size()));
    if (s.ED.IndEq * Ncol != static_cast<int>(expected.size()))
        return 0;
    const double* reduced = s.row(s.ED.OrigEq);
    for (std::size_t i = 0; i < expected.size(); i++)
        if (std::memcmp(&reduced[i], &expected[i], sizeof(double)) != 0) {
            ADD_FAILURE() << "entry " << i << ": " << reduced[i] << " against " << expected[i];
            return 0;
        }
    return 1;
}

TEST(EquationsTest, ReductionEqualsThePlainEliminationBitForBit) {
    // Several panels of pivot rows and, for the wide systems, several blocks of columns; rows
    // with zeros, rational entries, rounding noise and dependent rows (sums of earlier rows).
    std::mt19937 rng(12345);
    int consistent = 0;
    for (int trial = 0; trial < 24; trial++) {
        const int Nrow = 5 + static_cast<int>(rng() % 150);
        const int Ncol = trial % 3 == 0 ? 1100 + static_cast<int>(rng() % 300)
                                        : 4 + static_cast<int>(rng() % 80);
        const std::vector<std::vector<double>> rows = randomRows(rng, Nrow, Ncol, trial % 5 == 4);
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        consistent += expectPlainReduction(rows, Nrow, Ncol);
    }
    EXPECT_GE(consistent, 8);
}

// Tall systems as the quartet search builds them (two rows per massless label, few loop
// variables): many panels, most rows sums of earlier ones, so that the later panels change only
// the rows that some pivot reaches.
TEST(EquationsTest, TallReductionEqualsThePlainEliminationBitForBit) {
    std::mt19937 rng(2718);
    int consistent = 0;
    for (int trial = 0; trial < 6; trial++) {
        const int Ncol = 3 + static_cast<int>(rng() % 60);
        const int Nrow = 300 + static_cast<int>(rng() % 400);
        std::vector<std::vector<double>> rows = randomRows(rng, Ncol / 2 + 1, Ncol, trial % 2 == 1);
        while (static_cast<int>(rows.size()) < Nrow) {
            const auto& a = rows[rng() % rows.size()];
            const auto& b = rows[rng() % rows.size()];
            std::vector<double> row(static_cast<std::size_t>(Ncol));
            for (int k = 0; k < Ncol; k++)
                row[static_cast<std::size_t>(k)] =
                    a[static_cast<std::size_t>(k)] - 0.25 * b[static_cast<std::size_t>(k)];
            rows.push_back(std::move(row));
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        consistent += expectPlainReduction(rows, Nrow, Ncol);
    }
    EXPECT_GE(consistent, 3);
}

// The reduction of a column subset taken from the reduction of all columns is the reduction of
// the subset's own rows, bit for bit, or is refused and leaves the system to a full reduction.
TEST(EquationsTest, KeptColumnsReduceAsTheirOwnRows) {
    std::mt19937 rng(2718);
    int taken = 0, refused = 0;
    for (int trial = 0; trial < 40; trial++) {
        const int Nrow = 4 + static_cast<int>(rng() % 90);
        const int Ncol =
            trial % 4 == 0 ? 600 + static_cast<int>(rng() % 300) : 6 + static_cast<int>(rng() % 60);
        std::vector<std::vector<double>> rows = randomRows(rng, Nrow, Ncol, trial % 2 == 1);
        // Repeated columns dropped, as the tadpole systems drop them, and in some trials a few
        // columns dropped at random, pivots among them.
        std::vector<int> from;
        for (int k = 0; k < Ncol - 1; k++) {
            if (k > 0 && rng() % 5 == 0) {
                for (auto& r : rows)
                    r[static_cast<std::size_t>(k)] = r[static_cast<std::size_t>(k - 1)];
                continue;
            }
            if (trial % 4 != 1 || rng() % 6 != 0 || from.empty())
                from.push_back(k);
        }
        from.push_back(Ncol - 1);
        const int kept = static_cast<int>(from.size());
        std::vector<std::vector<double>> subset;
        for (const auto& r : rows) {
            std::vector<double> row;
            for (int k : from)
                row.push_back(r[static_cast<std::size_t>(k)]);
            subset.push_back(row);
        }
        System own(kept, subset);
        const int expected = getIndependentEquations(&own.ED, nullptr);
        System s(Ncol, rows);
        if (getIndependentEquations(&s.ED, nullptr) < 0 || expected < 0)
            continue;
        const int IndEq = s.ED.IndEq;
        // The caller writes the subset's rows in place, then asks for their reduction.
        s.ED.Ncol = kept;
        for (int r = 0; r < Nrow; r++)
            for (int k = 0; k < kept; k++)
                s.ED.Equations.X[r * kept + k] = rows[static_cast<std::size_t>(r)][from[k]];
        int got = reduceKeptColumns(&s.ED, Ncol, from.data());
        if (got == -2) {
            refused++;
            EXPECT_EQ(s.ED.IndEq, IndEq) << "trial " << trial;
            got = getIndependentEquations(&s.ED, nullptr);
        } else {
            taken++;
        }
        ASSERT_EQ(got, expected) << "trial " << trial;
        ASSERT_EQ(s.ED.IndEq, own.ED.IndEq) << "trial " << trial;
        ASSERT_EQ(s.ED.AllEq, own.ED.AllEq) << "trial " << trial;
        const std::size_t n = static_cast<std::size_t>(own.ED.IndEq) * kept;
        EXPECT_EQ(
            std::memcmp(s.row(0) + s.ED.OrigEq * kept, own.row(own.ED.OrigEq), n * sizeof(double)),
            0)
            << "trial " << trial;
        const std::size_t d = static_cast<std::size_t>(own.ED.AllEq) * own.ED.IndEq;
        EXPECT_EQ(std::memcmp(s.ED.Decompositions.X, own.ED.Decompositions.X, d * sizeof(double)),
                  0)
            << "trial " << trial;
    }
    EXPECT_GE(taken, 10);
    EXPECT_GE(refused, 3);
}

// Only the system of the last reduction, in the layout it had, can be taken from.
TEST(EquationsTest, KeptColumnsOfAnotherReductionAreRefused) {
    System a(3, {{1, 1, -2}, {0, 1, -1}});
    System b(3, {{1, 2, -3}});
    ASSERT_EQ(getIndependentEquations(&a.ED, nullptr), 1);
    ASSERT_EQ(getIndependentEquations(&b.ED, nullptr), 1);
    const int from[] = {0, 2};
    a.ED.Ncol = 2;
    EXPECT_EQ(reduceKeptColumns(&a.ED, 3, from), -2);
    b.ED.Ncol = 2;
    EXPECT_EQ(reduceKeptColumns(&b.ED, 4, from), -2);
    const int notIncreasing[] = {1, 0, 2};
    b.ED.Ncol = 3;
    EXPECT_EQ(reduceKeptColumns(&b.ED, 3, notIncreasing), -2);
}

TEST(EquationsTest, InconsistentRowsAreReported) {
    System s(3, {{1, 1, -1}, {2, 2, -3}});
    EXPECT_EQ(getIndependentEquations(&s.ED, nullptr), -1);
    int c1, c2, c3, c4;
    double d;
    QueryFailureReason(&c1, &c2, &c3, &c4, &d);
    EXPECT_EQ(c1, 1);
}

TEST(EquationsTest, NonIntegralRowIsFlagged) {
    // x - (1/1000)·y = 0 has no integral multiple with a factor up to 144.
    System s(3, {{1, -0.001, 0}});
    EXPECT_EQ(getIndependentEquations(&s.ED, nullptr), 0);
    System t(3, {{3, 1, 0}}); // normalised to (1, 1/3, 0): integral times 3
    EXPECT_EQ(getIndependentEquations(&t.ED, nullptr), 1);
    EXPECT_NEAR(t.row(1)[1], 1.0 / 3.0, 1e-12);
}

TEST(EquationsTest, SingleEquationBounds) {
    double e[3] = {1, 1, -5};
    int Min[3] = {0, 0, 1}, Max[3] = {1000000, 1000000, 1};
    EXPECT_EQ(getVariableBounds(e, 3, Min, Max), -3); // 36 points
    EXPECT_EQ(vec(Max, 3), (std::vector<int>{5, 5, 1}));

    double f[2] = {2, -3};
    int fmin[2] = {0, 1}, fmax[2] = {10, 1};
    EXPECT_EQ(getVariableBounds(f, 2, fmin, fmax), -1);
    EXPECT_EQ(fmin[0], 2);
    EXPECT_EQ(fmax[0], 1);
    int c1, c2, c3, c4;
    double d;
    QueryFailureReason(&c1, &c2, &c3, &c4, &d);
    EXPECT_EQ(c1, 2);
    EXPECT_EQ(c2, 0);

    int one[1] = {0};
    EXPECT_EQ(getVariableBounds(f, 1, one, one), -4); // no variable at all
}

// One row's bounds with the sums over the box taken afresh after every bound that moves; the
// status as getVariableBounds gives it (-1 for an empty range, else the number of changes).
int boundsWithSumsAfresh(const std::vector<double>& e, std::vector<int>& Min,
                         std::vector<int>& Max) {
    const int Ncol = static_cast<int>(e.size());
    auto sums = [&](double* lo, double* hi) {
        *lo = *hi = 0.0;
        for (int k = 0; k < Ncol; k++) {
            if (e[k] == 0.0)
                continue;
            *lo += e[k] * (e[k] > 0 ? Min[k] : Max[k]);
            *hi += e[k] * (e[k] > 0 ? Max[k] : Min[k]);
        }
    };
    double totalLo = 0.0, totalHi = 0.0;
    sums(&totalLo, &totalHi);
    int changes = 0;
    for (int i = 0; i < Ncol - 1; i++) {
        const double a = e[i];
        if (std::fabs(a) <= 1e-7 || Min[i] == Max[i])
            continue;
        const double lo = totalLo - (a > 0 ? a * Min[i] : a * Max[i]);
        const double hi = totalHi - (a > 0 ? a * Max[i] : a * Min[i]);
        const int moved = getNewMinimum(a > 0 ? -hi / a : -lo / a, &Min[i]) +
                          getNewMaximum(a > 0 ? -lo / a : -hi / a, &Max[i]);
        changes += moved;
        if (Min[i] > Max[i])
            return -1;
        if (moved > 0)
            sums(&totalLo, &totalHi);
    }
    return changes;
}

TEST(EquationsTest, RowBoundsEqualThoseWithSumsTakenAfresh) {
    // Rows with zeros, negative and non-integral coefficients over boxes wide and narrow, each
    // solved by some point of its box, so that bounds move and later variables see them.
    std::mt19937 rng(777);
    int moved = 0;
    for (int trial = 0; trial < 400; trial++) {
        const int Ncol = 2 + static_cast<int>(rng() % (trial % 4 ? 8 : 200));
        std::vector<double> e(static_cast<std::size_t>(Ncol));
        std::vector<int> Min(e.size()), Max(e.size());
        double constant = 0.0;
        for (int k = 0; k < Ncol - 1; k++) {
            const unsigned kind = rng() % 6;
            e[k] = kind == 0   ? 0.0
                   : kind == 1 ? -static_cast<double>(rng() % 9 + 1) / 7.0
                               : static_cast<double>(rng() % 13 + 1) / 3.0;
            Min[k] = static_cast<int>(rng() % 5);
            Max[k] = Min[k] + static_cast<int>(rng() % (trial % 2 ? 40 : 1000000));
            const int x = Min[k] + static_cast<int>(rng() % (Max[k] - Min[k] + 1) % 30);
            constant -= e[k] * x;
        }
        e[Ncol - 1] = constant;
        Min[Ncol - 1] = Max[Ncol - 1] = 1;
        std::vector<int> min2 = Min, max2 = Max;
        const std::vector<int> before = Max;
        const int expected = boundsWithSumsAfresh(e, min2, max2);
        const int got = getVariableBounds(e.data(), Ncol, Min.data(), Max.data());
        if (got >= -1) { // else one of the small-box statuses
            EXPECT_EQ(got, expected) << "trial " << trial;
        }
        EXPECT_EQ(Min, min2) << "trial " << trial;
        EXPECT_EQ(Max, max2) << "trial " << trial;
        moved += Max != before;
    }
    EXPECT_GT(moved, 200);

    // By hand: 2·x0 + x1 = 5 gives x0 <= 2, which the same pass then uses: x1 >= 1.
    double e[3] = {2, 1, -5};
    int Min[3] = {0, 0, 1}, Max[3] = {1000000, 1000000, 1};
    getVariableBounds(e, 3, Min, Max);
    EXPECT_EQ(vec(Min, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(vec(Max, 2), (std::vector<int>{2, 5}));
}

TEST(EquationsTest, NegativeLowerEndKeepsValidValues) {
    // x0 + x1 = 0 with x1 in [2, 3]: x0 lies in [-3, -2].
    double e[3] = {1, 1, 0};
    int Min[3] = {-10, 2, 1}, Max[3] = {10, 3, 1};
    getVariableBounds(e, 3, Min, Max);
    EXPECT_EQ(Min[0], -3);
    EXPECT_EQ(Max[0], -2);
}

TEST(EquationsTest, MinimumAndMaximumRules) {
    struct Case {
        double value;
        int start;
        int changed;
        int result;
    };
    for (Case c : {Case{150000.0, 0, 1, 100000}, Case{-150000.0, -7, 0, -7}, Case{2.0005, 0, 1, 2},
                   Case{1.5, 0, 1, 2}, Case{1.5, 5, 0, 5}}) {
        int m = c.start;
        EXPECT_EQ(getNewMinimum(c.value, &m), c.changed) << c.value;
        EXPECT_EQ(m, c.result) << c.value;
    }
    for (Case c : {Case{150000.0, 9, 0, 9}, Case{-150000.0, 0, 1, -99999}, Case{2.9995, 10, 1, 3},
                   Case{1.5, 10, 1, 1}, Case{1.5, 0, 0, 0}}) {
        int m = c.start;
        EXPECT_EQ(getNewMaximum(c.value, &m), c.changed) << c.value;
        EXPECT_EQ(m, c.result) << c.value;
    }
}

TEST(EquationsTest, ImproveBoundsShrinksToTheIntegerHull) {
    // x0 + x1 + x2 = 6 and x0 - x1 = 2, with two free variables keeping the box large.
    // Solutions: x1 = t in {0, 1, 2}, x0 = t + 2, x2 = 4 - 2t.
    System s(6, {{1, 1, 1, 0, 0, -6}, {1, -1, 0, 0, 0, -2}}, 200);
    s.box(0, 100000);
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    s.ED.LastAdded = 0;
    int* Min = s.ED.min;
    int* Max = s.ED.max;
    startPrintCapture();
    int r = ImproveBounds(&s.ED, Min, Max, 1000000, 20, 0);
    std::string out = printed();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(vec(Min, 5), (std::vector<int>{2, 0, 0, 0, 0}));
    EXPECT_EQ(vec(Max, 5), (std::vector<int>{4, 2, 4, 100000, 100000}));
    EXPECT_EQ(out.find("Boundary improvement iteration 1 "), std::string::npos);
}

TEST(EquationsTest, ImproveBoundsStatuses) {
    System infeasible(3, {{1, 1, -7}});
    infeasible.box(0, 3);
    ASSERT_EQ(getIndependentEquations(&infeasible.ED, nullptr), 1);
    EXPECT_EQ(ImproveBounds(&infeasible.ED, infeasible.ED.min, infeasible.ED.max, 1000, 5, 0), -1);
    int c1, c2, c3, c4;
    double d;
    QueryFailureReason(&c1, &c2, &c3, &c4, &d);
    EXPECT_EQ(c1, 3);

    System point(2, {{1, -2}});
    point.box(0, 100000);
    ASSERT_EQ(getIndependentEquations(&point.ED, nullptr), 1);
    EXPECT_EQ(ImproveBounds(&point.ED, point.ED.min, point.ED.max, 1000, 5, 0), -4);

    System budget(6, {{1, 1, 1, 0, 0, -6}, {1, -1, 0, 0, 0, -2}}, 50);
    budget.box(0, 100000);
    ASSERT_EQ(getIndependentEquations(&budget.ED, nullptr), 1);
    EXPECT_EQ(ImproveBounds(&budget.ED, budget.ED.min, budget.ED.max, 0, 5, 0), -2);
}

TEST(EquationsTest, DroppedCombinationsCountAgainstTheBudget) {
    // x0 + 3000·x2 = 3000 and x1 + x2 = 1, two free variables keeping the box large. The first
    // pair's combinations (factor -3000 in column 2 and again in the constant column) have the
    // coefficient 3000 and are dropped; each still costs its rebuild and so uses up an attempt.
    System s(6, {{1, 0, 3000, 0, 0, -3000}, {0, 1, 1, 0, 0, -1}}, 50);
    s.box(0, 100000);
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    s.ED.LastAdded = 0;
    startPrintCapture();
    const int r = ImproveBounds(&s.ED, s.ED.min, s.ED.max, 5, 5, 1);
    const std::string out = printed();
    EXPECT_EQ(r, -2);
    // One pass over the four rows, then the two dropped combinations end it.
    EXPECT_EQ(getBndCnt(), 4);
    EXPECT_NE(out.find("Terminating bound analysis (more than 5 attempts)"), std::string::npos);
    EXPECT_EQ(vec(s.ED.max, 3), (std::vector<int>{3000, 1, 1}));
}

TEST(EquationsTest, DeterminedVariablesAndLoopLength) {
    // x0 + x1 + x2 = 3 in [0, 3]: one variable follows from the two others.
    System s(4, {{1, 1, 1, -3}});
    s.box(0, 3);
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    EXPECT_DOUBLE_EQ(LoopLength(3, s.ED.min, s.ED.max), 64.0);
    EXPECT_DOUBLE_EQ(OptimizedLoopLength(3, s.ED.min, s.ED.max, &s.ED), 16.0);
    EXPECT_EQ(s.ED.max[0], 3); // the caller's bounds stay
    std::vector<double> eq(s.row(1), s.row(1) + 4);
    int vars[1];
    int Min[4] = {0, 0, 0, 1}, Max[4] = {2, 5, 5, 1};
    OptimizeEquationUse(eq.data(), 4, 1, Min, Max, nullptr, vars, 0);
    EXPECT_EQ(vars[0], 1); // widest range, first on ties
    EXPECT_EQ(Max[1], 0);
    int empty[2] = {3, 1}, top[2] = {2, 1};
    EXPECT_DOUBLE_EQ(LoopLength(2, empty, top), -1.0);
}

// The determined variables as the plain sweeps choose them: each row in turn takes its non-zero
// variable of the widest range, which is then swept out of every other row at once.
void plainDeterminedVariables(std::vector<double>& E, int Ncol, int Neq, const int* Min, int* Max,
                              std::vector<int>& vars) {
    for (int b = 0; b < Neq; b++) {
        double* rb = E.data() + static_cast<std::size_t>(b) * Ncol;
        vars[b] = -1;
        for (int k = 0; k < Ncol - 1; k++)
            if (!ZeroCheck(rb[k]) && (vars[b] < 0 || Max[k] - Min[k] > Max[vars[b]] - Min[vars[b]]))
                vars[b] = k;
        if (vars[b] < 0)
            continue;
        Max[vars[b]] = Min[vars[b]];
        FullSweep(E.data(), Neq, Ncol, b, vars[b]);
    }
}

TEST(EquationsTest, DeterminedVariablesEqualThePlainSweepsBitForBit) {
    // Several panels of rows, wide and narrow systems, rows with zeros, rational and irrational
    // entries, rows that sweep to nothing, and ranges that tie.
    std::mt19937 rng(4321);
    for (int trial = 0; trial < 12; trial++) {
        const int Neq = 3 + static_cast<int>(rng() % 160);
        const int Ncol = trial % 3 == 0 ? 700 + static_cast<int>(rng() % 300)
                                        : Neq + 2 + static_cast<int>(rng() % 60);
        std::vector<double> E(static_cast<std::size_t>(Neq) * Ncol, 0.0);
        for (int b = 0; b < Neq; b++)
            for (int k = 0; k < Ncol; k++) {
                const unsigned kind = rng() % 10;
                double& e = E[static_cast<std::size_t>(b) * Ncol + k];
                if (b > 2 && k == 0 && rng() % 5 == 0) {
                    // a copy of an earlier row: nothing left once that row is swept
                    const std::size_t from = static_cast<std::size_t>(rng() % b) * Ncol;
                    std::copy(E.begin() + static_cast<long long>(from),
                              E.begin() + static_cast<long long>(from) + Ncol,
                              E.begin() + static_cast<long long>(b) * Ncol);
                    break;
                }
                if (kind < 5)
                    e = 0.0;
                else if (kind < 8)
                    e = static_cast<double>(static_cast<int>(rng() % 21) - 10) / 3.0;
                else
                    e = std::sqrt(static_cast<double>(rng() % 50));
            }
        std::vector<int> Min(static_cast<std::size_t>(Ncol)), Max(static_cast<std::size_t>(Ncol));
        for (int k = 0; k < Ncol; k++) {
            Min[k] = static_cast<int>(rng() % 3);
            Max[k] = Min[k] + static_cast<int>(rng() % 6);
        }
        std::vector<double> plain = E;
        std::vector<int> plainMax = Max, plainVars(static_cast<std::size_t>(Neq));
        plainDeterminedVariables(plain, Ncol, Neq, Min.data(), plainMax.data(), plainVars);
        std::vector<int> vars(static_cast<std::size_t>(Neq));
        OptimizeEquationUse(E.data(), Ncol, Neq, Min.data(), Max.data(), nullptr, vars.data(), 0);
        ASSERT_EQ(vars, plainVars) << "trial " << trial;
        ASSERT_EQ(Max, plainMax) << "trial " << trial;
        for (std::size_t i = 0; i < E.size(); i++)
            ASSERT_EQ(std::memcmp(&E[i], &plain[i], sizeof(double)), 0)
                << "trial " << trial << " entry " << i << ": " << E[i] << " against " << plain[i];
    }
}

// The loop length reuses the previous optimisation only for the same rows over the same box.
TEST(EquationsTest, LoopLengthFollowsRowsThatChangeOverTheSameBox) {
    // x0 + x1 = 3 with x0 in [0, 3], x1 in [0, 5]: x1 follows from x0, 4 points.
    System s(3, {{1, 1, -3}});
    ASSERT_EQ(getIndependentEquations(&s.ED, nullptr), 1);
    int Min[3] = {0, 0, 1}, Max[3] = {3, 5, 1};
    EXPECT_DOUBLE_EQ(OptimizedLoopLength(2, Min, Max, &s.ED), 4.0);
    EXPECT_DOUBLE_EQ(OptimizedLoopLength(2, Min, Max, &s.ED), 4.0);
    // x0 = 3 alone: x0 follows, x1 runs over 6 points.
    s.row(1)[1] = 0.0;
    EXPECT_DOUBLE_EQ(OptimizedLoopLength(2, Min, Max, &s.ED), 6.0);
    s.row(1)[1] = 1.0;
    EXPECT_DOUBLE_EQ(OptimizedLoopLength(2, Min, Max, &s.ED), 4.0);
    // A narrower box for x1 makes x0 the wider one.
    Max[1] = 2;
    EXPECT_DOUBLE_EQ(OptimizedLoopLength(2, Min, Max, &s.ED), 3.0);
    EXPECT_EQ(Max[1], 2); // the caller's bounds stay
}

// The record names the row (or the pair of rows) and the variable whose range became empty; the
// older five slots carry the variable second and the rows after it.
TEST(EquationsTest, EmptiedRangeNamesItsRowsAndVariable) {
    struct Case {
        std::vector<std::vector<double>> rows;
        int kind, row, otherRow;
    };
    const Case cases[] = {{rowEmptiesRange(), FailureReason::EmptyRangeFromRow, 1, 0},
                          {pairEmptiesRange(), FailureReason::EmptyRangeFromPair, 1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(improveOverEmptyingBox(c.rows), -1);
        const FailureReason& reason = lastFailureReason();
        EXPECT_EQ(reason.kind, c.kind);
        EXPECT_EQ(reason.row, c.row);
        EXPECT_EQ(reason.otherRow, c.otherRow);
        EXPECT_EQ(reason.variable, EmptiedVariable);
        int kind = 0, variable = 0, row = 0, otherRow = 0;
        double points = -1.0;
        QueryFailureReason(&kind, &variable, &row, &otherRow, &points);
        EXPECT_EQ(std::vector<int>({kind, variable, row, otherRow}),
                  std::vector<int>({c.kind, EmptiedVariable, c.row, c.otherRow}));
        EXPECT_EQ(points, 0.0);
    }
}

TEST(EquationsTest, CheckEquationsReportsFailingRow) {
    double rows[6] = {1, 1, -2, 1, -1, 0};
    int good[3] = {1, 1, 1}, bad[3] = {2, 0, 1};
    EXPECT_EQ(CheckEquations(rows, good, 2, 3, 0), 1);
    EXPECT_EQ(CheckEquations(rows, bad, 2, 3, 0), 0);
    int c1, c2, c3, c4;
    double d;
    QueryFailureReason(&c1, &c2, &c3, &c4, &d);
    EXPECT_EQ(c1, 6);
    EXPECT_EQ(c2, 1);
}

TEST(EquationsTest, SmallHelpers) {
    double rows[6] = {1, 2, 3, 4, 5, 6};
    double out[3];
    CombineRows(rows, out, 2.0, 3, 0, 1);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{9, 12, 15}));
    // 2x + y = 5, x - y = 1: x = 2, y = 1.
    double sys[6] = {2, 1, 5, 1, -1, 1};
    double sol[2];
    EXPECT_EQ(DoubleLinearSolve(sys, sol, 2), 1);
    EXPECT_NEAR(sol[0], 2.0, 1e-12);
    EXPECT_NEAR(sol[1], 1.0, 1e-12);
    double eq[3] = {2, 4, -6};
    int loop[3] = {0, 1, 1};
    EXPECT_EQ(solveIntegerFromEquation(3, eq, 0, loop), 1);
    EXPECT_EQ(loop[0], 1);
    int loop2[3] = {0, 2, 1};
    EXPECT_EQ(solvePositiveIntegerFromEquation(3, eq, 0, loop2), 0); // x = -1
    EXPECT_EQ(loop2[0], -1);
    double half[3] = {2, 0, -3};
    EXPECT_EQ(solveIntegerFromEquation(3, half, 0, loop), 0);
    double pos[3] = {1, 0, -5}, neg[3] = {1, -2, 5};
    EXPECT_EQ(checkPositive(pos, 3), 1);
    EXPECT_EQ(checkPositive(neg, 3), 0);
    double basis[6] = {1, 0, 7, 0, 1, 9};
    int piv[2] = {0, 1};
    double dep[3] = {2, 3, 0};
    EXPECT_EQ(checkEquationDependence(basis, dep, 3, 2, piv), 1);
}

} // namespace
