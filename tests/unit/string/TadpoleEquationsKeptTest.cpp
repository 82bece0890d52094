// What the equation builds keep from one build to the next (massless labels, supersymmetry,
// reflection coefficients) belongs to one invariant and orientifold: after a change the system is
// the one a first build of the new choice gives, whatever was built before.
#include "string/TadpoleTestHelpers.h"

#include "numeric/Equations.h"
#include "string/TadpoleInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

using tadpoletest::TadpoleTest;

namespace {

// A built system: its massless labels, the loop-variable map and every row.
struct System {
    std::vector<int> massless, fields;
    std::vector<int> loopToCP;
    int Ncol = 0, OrigEq = 0, IndEq = 0;
    std::vector<double> rows;
    bool operator==(const System&) const = default;
};

// su(2) level 4: the diagonal invariant with either Klein bottle current, and the D-type
// invariant (other boundaries and Ishibashi labels, the current's label numbered otherwise).
struct Choice {
    int invariant, klein;
};
constexpr std::array<Choice, 3> Choices{{{0, 0}, {0, 1}, {1, 0}}};

class KeptEquations : public TadpoleTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        start(1, 1, 4);
    }
    System build(const Choice& c) {
        EXPECT_NE(simpleCurrentInvariant(c.invariant), nullptr);
        testsupport::Captured cap;
        EXPECT_EQ(setKlein(c.klein), 1);
        EXPECT_EQ(initializeOpenString(), 0);
        initActiveBoundaries(-3);
        EXPECT_EQ(getTadpoleEquations(), 0);
        System s;
        for (const int* m = getActiveEquations(); *m != -1; m++) {
            s.massless.push_back(*m);
            s.fields.push_back(getIshibashiField(*m));
        }
        const EquationData& ED = *getTadpoleEquationPointer();
        s.Ncol = ED.Ncol;
        s.OrigEq = ED.OrigEq;
        s.IndEq = ED.IndEq;
        s.loopToCP.assign(getLoopToCP(), getLoopToCP() + ED.Ncol - 1);
        s.rows.assign(ED.Equations.X, ED.Equations.X + (ED.OrigEq + ED.IndEq) * ED.Ncol);
        return s;
    }
};

// The independent rows x0 + x2 = 2048 and x1 = 2048 of the diagonal invariant with the Klein
// bottle current 1.
void expectKleinOneRows(const System& s) {
    ASSERT_EQ(s.Ncol, 4);
    ASSERT_EQ(s.IndEq, 2);
    const std::vector<std::vector<double>> rows = {{1, 0, 1, -2048}, {0, 1, 0, -2048}};
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(s.rows[static_cast<std::size_t>((s.OrigEq + r) * 4 + k)],
                        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], 1e-9)
                << "row " << r << ", column " << k;
}

// Each choice is built first once (nothing kept from before), then after each of the others.
TEST_F(KeptEquations, ChangeOfInvariantOrOrientifoldGivesTheFreshSystem) {
    constexpr std::size_t n = Choices.size();
    std::array<std::vector<std::pair<std::size_t, System>>, n> runs;
    for (std::size_t k = 0; k < n; k++) {
        start(1, 1, 4);
        for (std::size_t j = 0; j <= n; j++) {
            const std::size_t c = (k + j) % n;
            runs[k].emplace_back(c, build(Choices[c]));
        }
    }
    for (std::size_t k = 0; k < n; k++)
        for (const auto& [c, s] : runs[k])
            EXPECT_EQ(s, runs[c].front().second) << "choice " << c << " in the run from " << k;
    for (std::size_t k = 0; k < n; k++)
        for (std::size_t c = 0; c < k; c++)
            EXPECT_NE(runs[k].front().second, runs[c].front().second)
                << k << " and " << c << " must differ for the test to see a stale system";
    // The massless labels are the vacuum and Dynkin label 4 (h = 1) in both invariants; the Klein
    // bottle current 1 has the hand-worked system of three loop variables (the pair 0/4, the pair
    // 1/3, the orthogonal 2).
    for (std::size_t k = 0; k < n; k++)
        EXPECT_EQ(runs[k].front().second.fields, (std::vector<int>{0, fieldOf({4})})) << k;
    for (std::size_t k = 0; k < n; k++)
        for (const auto& [c, s] : runs[k])
            if (c == 1)
                expectKleinOneRows(s);
}

// Rebuilding the same choice over and over keeps every value.
TEST_F(KeptEquations, RepeatedBuildsAgree) {
    const System once = build(Choices[1]);
    for (int k = 0; k < 3; k++) {
        initActiveBoundaries(-3);
        BoundarySelectionChanged();
        EXPECT_EQ(build(Choices[1]), once);
    }
}

// The ceiling on the kept coefficients decides which boundaries' columns are kept, never a value:
// with none, one, two or all of them kept, every choice builds the same rows.
TEST_F(KeptEquations, CeilingChangesNoValue) {
    for (const Choice& c : Choices) {
        const System all = build(c);
        const std::size_t rows = all.massless.size();
        for (const std::size_t ceiling : {std::size_t{0}, rows, 2 * rows + 1}) {
            const std::size_t old = tadpole::setReflectionCeiling(ceiling);
            EXPECT_EQ(build(c), all) << "invariant " << c.invariant << ", Klein bottle current "
                                     << c.klein << ", ceiling " << ceiling;
            tadpole::setReflectionCeiling(old);
        }
    }
}

// A build fills its rows a loop variable at a time. They are bit for bit the rows of one label at
// a time with no coefficient kept, each computed where it is used.
TEST_F(KeptEquations, BuildGivesTheRowsOfEachLabelAlone) {
    for (const Choice& c : Choices) {
        const System all = build(c);
        const std::size_t old = tadpole::setReflectionCeiling(0);
        // The build under the new ceiling gives up the kept coefficients.
        build(c);
        std::vector<double> alone(static_cast<std::size_t>(2 * all.Ncol));
        std::array<int, 2> data{};
        for (std::size_t k = 0; k < all.massless.size(); k++) {
            ASSERT_EQ(getTadpoleEquation(alone.data(), all.massless[k], data.data()), 2);
            EXPECT_EQ(data, (std::array<int, 2>{all.massless[k], all.massless[k]}));
            const auto first = all.rows.begin() + static_cast<std::ptrdiff_t>(k * alone.size());
            EXPECT_TRUE(std::equal(alone.begin(), alone.end(), first))
                << "invariant " << c.invariant << ", Klein bottle current " << c.klein << ", label "
                << all.massless[k];
        }
        tadpole::setReflectionCeiling(old);
    }
}

// The same for blocks with many loop variables (29 and 19 for su(3) level 9 and su(5) level 3),
// unitary pairs among them, under a ceiling that keeps the coefficients of some boundaries and
// not of others.
TEST_F(TadpoleTest, WideBuildGivesTheRowsOfEachLabelAlone) {
    struct Block {
        int rank, level;
    };
    for (const Block& b : {Block{2, 9}, Block{4, 3}, Block{2, 5}}) {
        SCOPED_TRACE(testing::Message() << "su(" << b.rank + 1 << ") level " << b.level);
        start(1, b.rank, b.level);
        if (HasFatalFailure())
            return;
        int code = 0;
        {
            testsupport::Captured cap;
            code = getTadpoleEquations();
        }
        ASSERT_EQ(code, 0);
        const EquationData& ED = *getTadpoleEquationPointer();
        const int Ncol = ED.Ncol;
        const std::vector<double> all(ED.Equations.X, ED.Equations.X + ED.OrigEq * ED.Ncol);
        const auto labels = static_cast<std::size_t>(ED.OrigEq / 2);
        ASSERT_GT(Ncol, 9);
        const std::vector<int> massless(getActiveEquations(), getActiveEquations() + labels);
        for (const std::size_t ceiling : {std::size_t{0}, 3 * labels}) {
            const std::size_t old = tadpole::setReflectionCeiling(ceiling);
            initActiveBoundaries(-3);
            BoundarySelectionChanged();
            {
                testsupport::Captured cap;
                code = getTadpoleEquations();
            }
            ASSERT_EQ(code, 0);
            EXPECT_TRUE(std::equal(all.begin(), all.end(), ED.Equations.X)) << "ceiling " << ceiling;
            std::vector<double> alone(static_cast<std::size_t>(2 * Ncol));
            std::array<int, 2> data{};
            for (std::size_t k = 0; k < labels; k++) {
                ASSERT_EQ(getTadpoleEquation(alone.data(), massless[k], data.data()), 2);
                const auto first = all.begin() + static_cast<std::ptrdiff_t>(k * alone.size());
                EXPECT_TRUE(std::equal(alone.begin(), alone.end(), first))
                    << "ceiling " << ceiling << ", label " << massless[k];
            }
            tadpole::setReflectionCeiling(old);
        }
    }
}

// The kept tensions are those of the invariant in force, bit for bit, whichever was kept before.
TEST_F(KeptEquations, TensionsFollowTheInvariant) {
    std::array<std::vector<double>, 2> fresh;
    for (const int invariant : {0, 1, 0, 1}) {
        ASSERT_NE(simpleCurrentInvariant(invariant), nullptr);
        const std::span<const double> kept = keptBraneTensions();
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(TotalBoundaries()));
        std::vector<double> direct(kept.size());
        for (std::size_t x = 0; x < kept.size(); x++) {
            double im = 0;
            getCurrentReflectionCoefficient(0, static_cast<int>(x), &direct[x], &im);
        }
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), direct.begin())) << invariant;
        fresh[static_cast<std::size_t>(invariant)] = direct;
    }
    // Otherwise a stale row would go unseen.
    EXPECT_NE(fresh[0], fresh[1]);
}

} // namespace
