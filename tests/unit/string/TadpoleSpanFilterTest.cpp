// The span test of the few-brane stages: it never refuses a subset that carries an integer
// solution of every row (exactly, or to the row check's tolerance for rounded rows), it refuses
// nearly all others, and its answers do not depend on the order in which subsets are asked.
#include "string/TadpoleSpanFilter.h"

#include "numeric/Equations.h"
#include "numeric/MathUtility.h"
#include "string/TadpoleLinear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// No more rows than unknowns, or an entry that is not finite, leave every subset to the exact
// solve; rows that are no small rational multiple of integers, or whose entries are too large
// for exact row sums, get the rounded test instead of the exact one.
TEST(SubsetSpanFilter, StaysOffOrRoundsWhereExactSumsCouldMislead) {
    std::mt19937 rng(3);
    System fractional = planted(rng, 6, 8, {0, 1}, {1, 1});
    fractional.at(2, 3) = 0.1234567891;
    System large = planted(rng, 6, 8, {0, 1}, {1, 1});
    large.at(0, 5) = 1e9;
    System few = planted(rng, 2, 8, {0, 1}, {1, 1});
    System infinite = planted(rng, 6, 8, {0, 1}, {1, 1});
    infinite.at(3, 2) = std::numeric_limits<double>::infinity();
    const std::vector<int> planted{0, 1}, other{4, 6};
    for (System* s : {&few, &infinite}) {
        SubsetSpanFilter filter(s->a.data(), s->rows, s->vars + 1, 2);
        EXPECT_FALSE(filter.active());
        EXPECT_TRUE(filter.mayHaveSolution(other));
    }
    for (System* s : {&fractional, &large}) {
        SubsetSpanFilter filter(s->a.data(), s->rows, s->vars + 1, 2);
        EXPECT_TRUE(filter.active());
        EXPECT_FALSE(filter.exact());
        EXPECT_TRUE(filter.mayHaveSolution(planted));
        EXPECT_FALSE(filter.mayHaveSolution(other));
    }
}

// Irrational rows, as the eliminated tadpole rows of large products are: the rounded test keeps
// every subset whose values meet each row to within the row check's tolerance, including values
// far from the unit ones and residuals at the edge of the tolerance, and refuses nearly all the
// others.
TEST(SubsetSpanFilter, RoundedTestKeepsWhatTheRowCheckPasses) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> entry(-3.0, 3.0);
    const struct {
        int rows, vars;
        std::vector<int> set, values;
    } cases[] = {
        {9, 30, {4, 17}, {1, 2}},
        {12, 40, {0, 11, 39}, {3, 1, 2}},
        {12, 24, {5, 6, 20}, {1, 250000, 7}},
        {10, 16, {1, 3, 8, 15}, {2, 1, 1, 4}},
    };
    for (const auto& c : cases) {
        System s{c.rows, c.vars,
                 std::vector<double>(static_cast<std::size_t>(c.rows) * (c.vars + 1))};
        for (int r = 0; r < s.rows; r++)
            for (int v = 0; v < s.vars; v++)
                s.at(r, v) = entry(rng) * std::sqrt(2.0);
        plant(s, c.set, c.values);
        // Push every row's residual to just inside the tolerance, with alternating signs.
        std::vector<int> loop(static_cast<std::size_t>(s.vars) + 1, 0);
        for (std::size_t k = 0; k < c.set.size(); k++)
            loop[static_cast<std::size_t>(c.set[k])] = c.values[k];
        loop[static_cast<std::size_t>(s.vars)] = 1;
        for (int r = 0; r < s.rows; r++) {
            s.at(r, s.vars) += (r % 2 ? 0.9 : -0.9) * Tolerance;
            ASSERT_TRUE(CheckEquation(s.a.data(), loop.data(), r, s.vars + 1));
        }
        const int n = static_cast<int>(c.set.size());
        SubsetSpanFilter filter(s.a.data(), s.rows, s.vars + 1, n);
        ASSERT_TRUE(filter.active());
        ASSERT_FALSE(filter.exact());
        std::vector<int> set(static_cast<std::size_t>(n));
        for (int k = 0; k < n; k++)
            set[static_cast<std::size_t>(k)] = k;
        int kept = 0, all = 0;
        bool plantedKept = false;
        do {
            all++;
            const bool keep = filter.mayHaveSolution(set);
            if (set == c.set)
                plantedKept = keep;
            else if (keep)
                kept++;
        } while (nextSubset(set, s.vars));
        EXPECT_TRUE(plantedKept) << "subset of size " << n << " on " << c.vars << " variables";
        // A value of 250,000 leaves the constant column nearly parallel to its column, so the
        // subsets holding that column have small determinants and are left to the exact solve.
        EXPECT_LE(kept, all / 10) << "of " << all;
    }
}

// What the few-brane stage accepts for a subset: the collector's solution of the restricted rows
// (or, for an open system, the first point of the box), all values at least 1, every row met
// to the row check's tolerance.
bool stageAccepts(System& s, const std::vector<int>& set, int largest) {
    const int n = static_cast<int>(set.size());
    std::vector<double> eqn(static_cast<std::size_t>(n) + 1, 0.0);
    int* values = nullptr;
    CollectDoubleEquations(n, eqn.data(), &values, 0, nullptr, nullptr, nullptr);
    int code = 1;
    for (int r = 0; r < s.rows; r++) {
        for (int k = 0; k < n; k++)
            eqn[static_cast<std::size_t>(k)] = s.at(r, set[static_cast<std::size_t>(k)]);
        eqn[static_cast<std::size_t>(n)] = s.at(r, s.vars);
        code = CollectDoubleEquations(n, eqn.data(), &values, 1, nullptr, nullptr, nullptr);
        if (code < 0)
            return false;
        if (code == 0)
            break;
    }
    if (code != 0) {
        std::vector<int> low(static_cast<std::size_t>(n), 0), high(low.size(), largest + 1);
        if (CollectDoubleEquations(n, eqn.data(), &values, 2, low.data(), high.data(), nullptr) !=
            0)
            return false;
    }
    std::vector<int> loop(static_cast<std::size_t>(s.vars) + 1, 0);
    for (int k = 0; k < n; k++) {
        if (values[k] < 1)
            return false;
        loop[static_cast<std::size_t>(set[static_cast<std::size_t>(k)])] = values[k];
    }
    loop[static_cast<std::size_t>(s.vars)] = 1;
    return CheckEquations(s.a.data(), loop.data(), s.rows, s.vars + 1, 0) != 0;
}

// Rows shaped as the eliminated tadpole rows of a large product: many columns with a single 1,
// the others irrational and some of them huge, with two columns proportional to each other.
// Every subset the stage accepts is kept, asked one by one or by completions of a prefix.
TEST(SubsetSpanFilter, KeepsEverySubsetTheStageAccepts) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> entry(-2.0, 2.0);
    const struct {
        std::vector<int> set, values;
        double scale;
    } cases[] = {
        {{2, 13}, {1, 3}, 1.0},
        {{1, 9, 20}, {2, 1, 1}, 1e6},
        {{0, 7, 21}, {1, 1, 4}, 1.0},
        {{3, 4, 15, 22}, {1, 2, 1, 1}, 1e4},
    };
    const int rows = 10, vars = 24;
    for (const auto& c : cases) {
        System s{rows, vars, std::vector<double>(static_cast<std::size_t>(rows) * (vars + 1))};
        for (int r = 0; r < rows; r++) {
            s.at(r, r) = 1.0;
            for (int v = rows; v < vars; v++)
                s.at(r, v) = entry(rng) * std::sqrt(3.0) * (r % 3 == 0 ? c.scale : 1.0);
            s.at(r, 17) = 2.5 * s.at(r, 16);
        }
        plant(s, c.set, c.values);
        const int n = static_cast<int>(c.set.size());
        ASSERT_TRUE(stageAccepts(s, c.set, 8));
        SubsetSpanFilter filter(s.a.data(), rows, vars + 1, n);
        SubsetSpanFilter byPrefix(s.a.data(), rows, vars + 1, n);
        ASSERT_TRUE(filter.active());
        ASSERT_FALSE(filter.exact());
        std::vector<int> set(static_cast<std::size_t>(n));
        for (int k = 0; k < n; k++)
            set[static_cast<std::size_t>(k)] = k;
        std::vector<int> all(static_cast<std::size_t>(vars)), kept;
        for (int v = 0; v < vars; v++)
            all[static_cast<std::size_t>(v)] = v;
        int accepted = 0, refused = 0, others = 0;
        do {
            const bool keep = filter.mayHaveSolution(set);
            const std::span<const int> prefix(set.data(), set.size() - 1);
            byPrefix.completions(prefix, std::span<const int>(all).subspan(
                                             static_cast<std::size_t>(set[set.size() - 2] + 1)),
                                 kept);
            EXPECT_EQ(keep, std::find(kept.begin(), kept.end(), set.back()) != kept.end());
            if (stageAccepts(s, set, 8)) {
                accepted++;
                EXPECT_TRUE(keep) << "subset starting " << set[0] << ", " << set[1];
            } else {
                others++;
                refused += keep ? 0 : 1;
            }
        } while (nextSubset(set, vars));
        EXPECT_GE(accepted, 1);
        EXPECT_GE(refused, others * 9 / 10) << "of " << others;
    }
}

// A row without variables that does not vanish is met by no values: every subset is refused.
TEST(SubsetSpanFilter, RowWithoutVariablesRefusesEverySubset) {
    std::mt19937 rng(5);
    System s = planted(rng, 6, 10, {2, 5}, {1, 1});
    for (int v = 0; v < s.vars; v++)
        s.at(4, v) = 0.0;
    s.at(4, s.vars) = 1.0;
    SubsetSpanFilter filter(s.a.data(), s.rows, s.vars + 1, 2);
    EXPECT_TRUE(filter.refusesAll());
    EXPECT_FALSE(filter.mayHaveSolution(std::vector<int>{2, 5}));
    EXPECT_FALSE(stageAccepts(s, {2, 5}, 8));
    // Within the tolerance the row is met by every point, and the test is the span test again.
    s.at(4, s.vars) = 0.5 * Tolerance;
    SubsetSpanFilter lenient(s.a.data(), s.rows, s.vars + 1, 2);
    EXPECT_FALSE(lenient.refusesAll());
    EXPECT_TRUE(lenient.mayHaveSolution(std::vector<int>{2, 5}));
}

} // namespace
