// The span test of the few-brane stages: it never refuses a subset that carries an integer
// solution of every row, it refuses nearly all others, its answers do not depend on the order in
// which subsets are asked, and it stays out of the way of rows that are not exact integers.
#include "string/TadpoleSpanFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct System {
    int rows, vars;
    std::vector<double> a; // rows x (vars + 1), the constant term last
    double& at(int r, int c) { return a[static_cast<std::size_t>(r) * (vars + 1) + c]; }
};

// The constant column chosen so that the planted subset with the planted values (all at least
// 1) solves every row exactly.
void plant(System& s, const std::vector<int>& set, const std::vector<int>& values) {
    for (int r = 0; r < s.rows; r++) {
        double sum = 0;
        for (std::size_t k = 0; k < set.size(); k++)
            sum += s.at(r, set[k]) * values[k];
        s.at(r, s.vars) = -sum;
    }
}

// Random integer rows with a planted solution.
System planted(std::mt19937& rng, int rows, int vars, const std::vector<int>& set,
               const std::vector<int>& values) {
    System s{rows, vars, std::vector<double>(static_cast<std::size_t>(rows) * (vars + 1))};
    std::uniform_int_distribution<int> entry(-6, 6);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < vars; c++)
            s.at(r, c) = entry(rng);
    plant(s, set, values);
    return s;
}

bool solvesEveryRow(System& s, const std::vector<int>& set, const std::vector<int>& values) {
    for (int r = 0; r < s.rows; r++) {
        double sum = s.at(r, s.vars);
        for (std::size_t k = 0; k < set.size(); k++)
            sum += s.at(r, set[k]) * values[k];
        if (std::fabs(sum) > 1e-9)
            return false;
    }
    return true;
}

bool nextSubset(std::vector<int>& set, int n) {
    const int k = static_cast<int>(set.size());
    for (int p = k - 1; p >= 0; --p)
        if (++set[static_cast<std::size_t>(p)] < n - (k - 1 - p)) {
            for (int q = p + 1; q < k; ++q)
                set[static_cast<std::size_t>(q)] = set[static_cast<std::size_t>(p)] + (q - p);
            return true;
        }
    return false;
}

TEST(SubsetSpanFilter, KeepsPlantedSolutionsAndRefusesAlmostAllOthers) {
    std::mt19937 rng(7);
    const struct {
        int rows, vars;
        std::vector<int> set, values;
    } cases[] = {
        {6, 14, {3, 9}, {1, 4}},
        {8, 16, {0, 5, 15}, {2, 1, 3}},
        {8, 13, {2, 4, 7, 12}, {1, 1, 5, 2}},
        // Two equal columns: the restricted system is open, the test must still keep it.
        {7, 12, {1, 6, 8}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        System s = planted(rng, c.rows, c.vars, c.set, c.values);
        if (c.set.size() == 3 && c.vars == 12)
            for (int r = 0; r < s.rows; r++)
                s.at(r, 6) = s.at(r, 1);
        plant(s, c.set, c.values);
        // Rows normalised by their first entry hold thirds and sevenths, not integers.
        for (int c2 = 0; c2 <= s.vars; c2++) {
            s.at(0, c2) /= 3;
            s.at(1, c2) /= 7;
        }
        const int n = static_cast<int>(c.set.size());
        SubsetSpanFilter filter(s.a.data(), s.rows, s.vars + 1, n);
        ASSERT_TRUE(filter.active());
        std::vector<int> set(static_cast<std::size_t>(n));
        for (int k = 0; k < n; k++)
            set[static_cast<std::size_t>(k)] = k;
        const bool twin = c.vars == 12;
        int kept = 0, all = 0;
        bool plantedKept = false;
        do {
            all++;
            const bool keep = filter.mayHaveSolution(set);
            const auto has = [&](int v) {
                return std::find(set.begin(), set.end(), v) != set.end();
            };
            // With column 6 equal to column 1 the constant term is 3 c1 + 3 c8: spanned by any
            // subset holding 8 and one of the twins; a subset holding both twins has a vanishing
            // determinant whatever it spans, and is left to the exact solve.
            const bool spans = set == c.set || (twin && has(8) && (has(1) || has(6))) ||
                               (twin && has(1) && has(6));
            if (keep && !spans)
                kept++;
            if (set == c.set)
                plantedKept = keep;
        } while (nextSubset(set, s.vars));
        ASSERT_TRUE(solvesEveryRow(s, c.set, c.values));
        EXPECT_TRUE(plantedKept) << "subset of size " << n << " on " << c.vars << " variables";
        // A subset whose columns do not span the constant term passes with chance 1 in 2^30.
        EXPECT_EQ(kept, 0) << "of " << all;
    }
}

// Each subset asked on a fresh filter answers as in the lexicographic run that shares its work.
TEST(SubsetSpanFilter, AnswersDoNotDependOnTheOrderAsked) {
    std::mt19937 rng(11);
    System s = planted(rng, 6, 10, {1, 2, 7}, {3, 1, 1});
    SubsetSpanFilter shared(s.a.data(), s.rows, s.vars + 1, 3);
    std::vector<int> set{0, 1, 2};
    do {
        SubsetSpanFilter fresh(s.a.data(), s.rows, s.vars + 1, 3);
        EXPECT_EQ(shared.mayHaveSolution(set), fresh.mayHaveSolution(set));
    } while (nextSubset(set, s.vars));
}

// Rows that are no small rational multiple of integers, entries too large for exact row sums,
// or no more rows than unknowns leave every subset to the exact solve.
TEST(SubsetSpanFilter, StaysOffWhereItCouldMislead) {
    std::mt19937 rng(3);
    System fractional = planted(rng, 6, 8, {0, 1}, {1, 1});
    fractional.at(2, 3) = 0.1234567891;
    System large = planted(rng, 6, 8, {0, 1}, {1, 1});
    large.at(0, 5) = 1e9;
    System few = planted(rng, 2, 8, {0, 1}, {1, 1});
    for (System* s : {&fractional, &large, &few}) {
        SubsetSpanFilter filter(s->a.data(), s->rows, s->vars + 1, 2);
        EXPECT_FALSE(filter.active());
        const std::vector<int> set{4, 6};
        EXPECT_TRUE(filter.mayHaveSolution(set));
    }
}

} // namespace
