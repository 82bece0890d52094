// The linear relaxation that proves boxes of the search empty: its answers on boxes worked out
// by hand, the multipliers it hands out, and its answers when it starts from the basis of an
// earlier box instead of afresh.
#include "numeric/EquationsInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using equations_internal::BoxRelaxation;

struct Rows {
    int m;
    int n;
    std::vector<double> A; // row-major
    std::vector<double> b;
};

// The least of y·(A·x - b) over the box: positive exactly when y shows the box empty.
double leastOfCombination(const Rows& r, const std::vector<double>& y,
                          const std::vector<double>& lo, const std::vector<double>& hi) {
    double least = 0.0;
    for (int i = 0; i < r.m; i++)
        least -= y[i] * r.b[i];
    for (int j = 0; j < r.n; j++) {
        double c = 0.0;
        for (int i = 0; i < r.m; i++)
            c += y[i] * r.A[i * r.n + j];
        least += std::min(c * lo[j], c * hi[j]);
    }
    return least;
}

bool emptyAfresh(const Rows& r, const std::vector<double>& lo, const std::vector<double>& hi,
                 std::vector<double>& y) {
    BoxRelaxation lp;
    lp.start(r.m, r.n, r.A.data(), r.b.data());
    return lp.empty(lo.data(), hi.data(), y);
}

// x + y ≤ 1 with x, y ≥ 0.6 is empty: the sum of the three rows reads 0 ≤ -0.2. With x ≥ 0.4
// instead the point (0.4, 0.6) meets all three.
TEST(EquationsRelaxationTest, DecidesSmallBoxesWorkedOutByHand) {
    const Rows r{3, 2, {1, 1, -1, 0, 0, -1}, {1, -0.6, -0.6}};
    std::vector<double> y;
    ASSERT_TRUE(emptyAfresh(r, {0, 0}, {1, 1}, y));
    ASSERT_EQ(y.size(), 3u);
    EXPECT_NEAR(y[0], 1.0, 1e-12);
    EXPECT_NEAR(y[1], 1.0, 1e-12);
    EXPECT_NEAR(y[2], 1.0, 1e-12);
    EXPECT_NEAR(leastOfCombination(r, y, {0, 0}, {1, 1}), 0.2, 1e-12);
    const Rows open{3, 2, {1, 1, -1, 0, 0, -1}, {1, -0.4, -0.6}};
    EXPECT_FALSE(emptyAfresh(open, {0, 0}, {1, 1}, y));
    // A box of one point: empty exactly when the point breaks a row.
    EXPECT_TRUE(emptyAfresh(open, {1, 1}, {1, 1}, y));
    EXPECT_GT(leastOfCombination(open, y, {1, 1}, {1, 1}), 0.0);
    EXPECT_FALSE(emptyAfresh(open, {0.4, 0.6}, {0.4, 0.6}, y));
}

// A row that no point of the box meets on its own is its own proof.
TEST(EquationsRelaxationTest, ASingleBrokenRowIsItsOwnMultiplier) {
    const Rows r{2, 3, {1, 2, 3, -1, 0, 0}, {-0.5, 0}};
    std::vector<double> y;
    ASSERT_TRUE(emptyAfresh(r, {0, 0, 0}, {4, 4, 4}, y));
    EXPECT_NEAR(y[0], 1.0, 1e-12);
    EXPECT_NEAR(y[1], 0.0, 1e-12);
}

// Random rows and a sequence of boxes as a search meets them (prefixes fixed at whole values, the
// rest open): the relaxation that keeps its basis from box to box answers as a fresh one does, a
// box of one point is empty exactly when the point breaks a row, and every proof holds.
TEST(EquationsRelaxationTest, KeptBasisAnswersAsAFreshStart) {
    std::mt19937 gen(5);
    int empties = 0;
    int points = 0;
    for (int system = 0; system < 20; system++) {
        const int m = 2 + system % 5;
        const int n = 4 + system % 4;
        Rows r{m, n, std::vector<double>(static_cast<std::size_t>(m * n)),
               std::vector<double>(static_cast<std::size_t>(m))};
        for (double& a : r.A)
            a = static_cast<int>(gen() % 9) - 4 + (gen() % 4) * 0.25;
        for (double& b : r.b)
            b = static_cast<int>(gen() % 7) - 1;
        BoxRelaxation kept;
        kept.start(m, n, r.A.data(), r.b.data());
        for (int box = 0; box < 60; box++) {
            std::vector<double> lo(static_cast<std::size_t>(n), 0.0), hi(lo.size(), 3.0);
            const int fixed = static_cast<int>(gen() % static_cast<unsigned>(n + 1));
            for (int j = 0; j < fixed; j++)
                lo[j] = hi[j] = static_cast<int>(gen() % 4);
            std::vector<double> y1, y2;
            const bool fresh = emptyAfresh(r, lo, hi, y1);
            const bool warm = kept.empty(lo.data(), hi.data(), y2);
            SCOPED_TRACE(testing::Message() << "system " << system << " box " << box);
            EXPECT_EQ(warm, fresh);
            if (fresh) {
                EXPECT_GT(leastOfCombination(r, y1, lo, hi), 0.0);
            }
            if (warm) {
                EXPECT_GT(leastOfCombination(r, y2, lo, hi), 0.0);
            }
            empties += fresh;
            if (fixed == n) {
                bool breaks = false;
                for (int i = 0; i < m; i++) {
                    double s = -r.b[i];
                    for (int j = 0; j < n; j++)
                        s += r.A[i * n + j] * lo[j];
                    breaks = breaks || s > 1e-9;
                }
                EXPECT_EQ(fresh, breaks);
                points++;
            }
        }
    }
    EXPECT_GT(empties, 100); // both answers occur often
    EXPECT_LT(empties, 1100);
    EXPECT_GT(points, 20);
}

} // namespace
