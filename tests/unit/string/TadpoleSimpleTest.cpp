// Few-brane solutions of sp(8) level 1 (bosonic, three loop variables), whose independent rows
// are x0 + x2 = 512 and x1 = 512: the second row fixes x1 on its own, the first is shared.
// By hand: no single variable solves both rows; the pairs {0, 1} and {1, 2} have one solution
// each, {0, 2} none; the triple has x2 = 1..511, 511 solutions; 513 in all.
#include "string/TadpoleTestHelpers.h"

#include "boundary/CrossBound.h"
#include "numeric/Equations.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleSolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tadpoletest::TadpoleTest;

// The number of stacks of each configuration the analysis is shown.
std::vector<int> stacks;
int countStacks(ChanPatonData* CPD) {
    stacks.push_back(CPD->Nactive);
    return 1;
}

class FewBranes : public TadpoleTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        if (!findInternalParameter("Tadpole show_solution"))
            addInternalParameter("Tadpole show_solution", "0", 'i', 0);
        start(3, 4, 1);
        if (HasFatalFailure())
            return;
        // Identical boundaries give one variable, as in a session with the default settings.
        setIntPar("Tadpole remove_identical", 1);
        BoundarySelectionCriteriaChanged();
        int built = -1;
        {
            testsupport::Captured cap;
            loadOrientifolds();
            setStoredOrientifold(0);
            initializeOpenString();
            initActiveBoundaries(-3);
            built = getTadpoleEquations();
            if (built == 0)
                ImproveTadpoleBounds(0, 0);
        }
        ASSERT_EQ(built, 0);
        ASSERT_EQ(getNumberOfLoopVariables(), 3);
        analyse_solution(nullptr);
    }
    void TearDown() override {
        setCPthreshold(-1);
        resetAnalysisFunction();
        SingleSolution = savedSingle;
        TadpoleTest::TearDown();
    }
    static const double* independentRow(int r) {
        const EquationData& ED = *getTadpoleEquationPointer();
        return ED.Equations.X + static_cast<long long>(ED.OrigEq + r) * ED.Ncol;
    }
    int savedSingle = SingleSolution;
};

TEST_F(FewBranes, RowsAndBounds) {
    const EquationData& ED = *getTadpoleEquationPointer();
    ASSERT_EQ(ED.IndEq, 2);
    const std::vector<std::vector<double>> rows{{1, 0, 1, -512}, {0, 1, 0, -512}};
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(independentRow(r)[c], rows[r][c], 1e-9) << r << " " << c;
    EXPECT_EQ(ED.min[1], 512);
    EXPECT_EQ(ED.max[1], 512);
}

TEST_F(FewBranes, EverySubsetIsSolvedCompletely) {
    struct Case {
        std::vector<int> set;
        int solutions;
    };
    const Case cases[] = {{{0}, 0},    {{1}, 0},    {{2}, 0},        {{0, 1}, 1},
                          {{0, 2}, 0}, {{1, 2}, 1}, {{0, 1, 2}, 511}};
    for (const Case& c : cases) {
        std::vector<int> set = c.set;
        int solutions = -1;
        {
            testsupport::Captured cap;
            solutions = SolveTadpoleConditionsForSubset(static_cast<int>(set.size()), set.data());
        }
        EXPECT_EQ(solutions, c.solutions) << set.size() << " variables from " << set[0];
    }
}

// The few-brane stage of the solvers and of the standard-model searches takes the first solution
// of each subset: the two pairs, then the triple at x2 = 1, U(511) x U(512) x O(1); asked for one
// solution, it stops at the first pair.
TEST_F(FewBranes, StageFindsASolutionOfEverySubsetThatHasOne) {
    struct Case {
        int single;
        std::vector<int> stacks;
    };
    setIntPar("Tadpole show_solution", 1);
    for (const Case& c : {Case{0, {2, 2, 3}}, Case{1, {2}}}) {
        SingleSolution = c.single;
        setAnalysisFunction(countStacks);
        stacks.clear();
        analyse_solution(nullptr);
        int pre = -1, found = -1;
        std::string out;
        {
            testsupport::Captured cap;
            found = findSimpleSolutions(&pre);
            out = cap.out();
        }
        EXPECT_EQ(found, static_cast<int>(c.stacks.size())) << c.single;
        EXPECT_EQ(pre, static_cast<int>(c.stacks.size())) << c.single;
        EXPECT_EQ(stacks, c.stacks) << c.single;
        EXPECT_EQ(out.find(" 0: U(511) 2: U(512) 4: O(1)\n") != std::string::npos, c.single == 0)
            << out;
        setCPthreshold(-1);
    }
    setIntPar("Tadpole show_solution", 0);
}

} // namespace
