// Repeated columns of a tadpole system found by hashing agree with the comparison of all pairs:
// the same columns in the same order, with and without the group rule, exact and near copies.
#include "string/TadpoleColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double tolerance = 1e-7;

struct System {
    int ncol = 0;
    std::vector<std::vector<double>> entries; // by row
    std::vector<int> groups;

    std::vector<const double*> rows() const {
        std::vector<const double*> r;
        for (const auto& e : entries)
            r.push_back(e.data());
        return r;
    }
};

// The pass over all pairs: a later column equal to an earlier one is dropped when first met.
std::vector<int> allPairs(const System& s, bool useGroups) {
    std::vector<bool> removed(static_cast<std::size_t>(s.ncol), false);
    std::vector<int> order;
    for (int i = 0; i < s.ncol; i++)
        for (int j = i + 1; j < s.ncol; j++) {
            if (removed[static_cast<std::size_t>(j)])
                continue;
            if (useGroups && s.groups[static_cast<std::size_t>(i)] !=
                                 s.groups[static_cast<std::size_t>(j)])
                continue;
            bool same = true;
            for (const auto& e : s.entries)
                same = same && std::fabs(e[static_cast<std::size_t>(i)] -
                                         e[static_cast<std::size_t>(j)]) < tolerance;
            if (same) {
                removed[static_cast<std::size_t>(j)] = true;
                order.push_back(j);
            }
        }
    return order;
}

std::vector<int> hashed(const System& s, bool useGroups) {
    const std::vector<const double*> rows = s.rows();
    return repeatedColumns(rows, s.ncol,
                           useGroups ? std::span<const int>(s.groups) : std::span<const int>(),
                           tolerance);
}

// Random columns of small integers and simple fractions, each later column copying an earlier
// one now and then, exactly or shifted by less than the tolerance (sometimes by more).
System randomSystem(std::mt19937& gen, int nrow, int ncol) {
    System s;
    s.ncol = ncol;
    s.entries.assign(static_cast<std::size_t>(nrow), std::vector<double>(static_cast<std::size_t>(ncol)));
    std::uniform_int_distribution<int> value(-3, 3), pick(0, 9), group(0, 2);
    std::uniform_real_distribution<double> shift(-0.9 * tolerance, 0.9 * tolerance);
    for (int c = 0; c < ncol; c++) {
        s.groups.push_back(group(gen));
        const int kind = pick(gen);
        const int source = c > 0 ? std::uniform_int_distribution<int>(0, c - 1)(gen) : -1;
        for (auto& e : s.entries) {
            double& x = e[static_cast<std::size_t>(c)];
            if (source < 0 || kind < 4)
                x = value(gen) / 4.0;
            else if (kind < 7)
                x = e[static_cast<std::size_t>(source)];
            else if (kind < 9)
                x = e[static_cast<std::size_t>(source)] + shift(gen);
            else
                x = e[static_cast<std::size_t>(source)] + (pick(gen) == 0 ? 3 * tolerance : 0.0);
        }
    }
    return s;
}

TEST(TadpoleColumns, RandomColumnsMatchAllPairs) {
    std::mt19937 gen(20261212);
    const int shapes[][2] = {{1, 40}, {3, 200}, {8, 300}, {20, 150}, {2, 500}};
    for (const auto& shape : shapes)
        for (int round = 0; round < 5; round++) {
            const System s = randomSystem(gen, shape[0], shape[1]);
            for (bool useGroups : {false, true}) {
                const std::vector<int> expected = allPairs(s, useGroups);
                EXPECT_EQ(hashed(s, useGroups), expected)
                    << shape[0] << " rows, " << shape[1] << " columns, groups " << useGroups;
                if (shape[0] >= 8) {
                    EXPECT_FALSE(expected.empty());
                }
            }
        }
}

// Closeness is not transitive: 0, 0.6 tol, 1.2 tol in one row. The last column repeats the
// middle one but not the first, and the middle one is dropped by the first.
TEST(TadpoleColumns, ChainsOfNearColumnsFollowTheFirstMatch) {
    System s;
    s.ncol = 4;
    s.entries = {{0.0, 0.6 * tolerance, 1.2 * tolerance, 2.5 * tolerance}};
    s.groups = {0, 0, 0, 0};
    EXPECT_EQ(hashed(s, false), allPairs(s, false));
    EXPECT_EQ(hashed(s, false), (std::vector<int>{1, 2}));
}

// Entries that are not finite are never equal; +0 and -0 are; groups keep copies apart.
TEST(TadpoleColumns, SpecialEntriesAndGroups) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    System s;
    s.ncol = 6;
    s.entries = {{0.0, -0.0, nan, nan, inf, inf}, {1.0, 1.0, 1.0, 1.0, 2.0, 2.0}};
    s.groups = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(hashed(s, false), (std::vector<int>{1}));
    EXPECT_EQ(hashed(s, false), allPairs(s, false));
    s.groups = {0, 1, 0, 0, 0, 0};
    EXPECT_TRUE(hashed(s, true).empty());
    EXPECT_EQ(hashed(s, true), allPairs(s, true));
}

TEST(TadpoleColumns, EmptySystems) {
    System s;
    EXPECT_TRUE(hashed(s, false).empty());
    s.ncol = 3; // no rows: all columns are the same
    s.groups = {1, 2, 1};
    EXPECT_EQ(hashed(s, false), (std::vector<int>{1, 2}));
    EXPECT_EQ(hashed(s, true), (std::vector<int>{2}));
}

} // namespace
