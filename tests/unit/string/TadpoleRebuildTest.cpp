// The rebuild after the identical-column pass takes the surviving columns from the rows just
// built, and their independent rows from the reduction just done; the system must be, bit for
// bit, the one a fresh build of the same selection gives.
#include "string/TadpoleTestHelpers.h"

#include "numeric/Equations.h"
#include "string/TadpoleInternal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using tadpoletest::TadpoleTest;

namespace {

struct System {
    std::vector<int> loopToCP;
    int Ncol = 0, OrigEq = 0, IndEq = 0;
    std::vector<double> rows;
    std::vector<int> bounds;
};

System builtSystem() {
    const EquationData& ED = *getTadpoleEquationPointer();
    System s;
    s.Ncol = ED.Ncol;
    s.OrigEq = ED.OrigEq;
    s.IndEq = ED.IndEq;
    s.loopToCP.assign(getLoopToCP(), getLoopToCP() + ED.Ncol - 1);
    s.rows.assign(ED.Equations.X, ED.Equations.X + (ED.OrigEq + ED.IndEq) * ED.Ncol);
    s.bounds.assign(ED.min, ED.min + ED.Ncol);
    s.bounds.insert(s.bounds.end(), ED.max, ED.max + ED.Ncol);
    return s;
}

void expectSameBits(const System& a, const System& b) {
    ASSERT_EQ(a.Ncol, b.Ncol);
    ASSERT_EQ(a.OrigEq, b.OrigEq);
    ASSERT_EQ(a.IndEq, b.IndEq);
    EXPECT_EQ(a.loopToCP, b.loopToCP);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    EXPECT_EQ(std::memcmp(a.rows.data(), b.rows.data(), a.rows.size() * sizeof(double)), 0);
    EXPECT_EQ(a.bounds, b.bounds);
}

// Blocks and Klein bottle currents, and whether columns of different group types merge.
struct Case {
    int type, rank, level, klein, diffgrp;
};

class RebuildAfterIdenticalColumns : public TadpoleTest {};

TEST_F(RebuildAfterIdenticalColumns, TakenOverRowsEqualAFreshBuild) {
    // su(2) level 4 with the Klein bottle current 1 has the rows x0 + x2 = 2048 and x1 = 2048:
    // columns 0 (the unitary pair 0/4) and 2 (the orthogonal boundary 2) coincide, and merge
    // only when group types may differ. su(3) level 1 merges its two columns only then too.
    const Case cases[] = {{1, 1, 4, 0, 0}, {1, 1, 4, 1, 0}, {1, 1, 4, 1, 1},
                          {1, 2, 1, 0, 0}, {1, 2, 1, 0, 1}, {1, 2, 3, 0, 0}, {1, 2, 3, 1, 1}};
    int merged = 0, reduced = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "su(" << c.rank + 1 << ") level " << c.level
                                        << ", Klein " << c.klein << ", diffgrp " << c.diffgrp);
        startWithKlein(c.type, c.rank, c.level, c.klein);
        if (HasFatalFailure())
            return;
        int plain = 0, before = 0, code = 0;
        {
            testsupport::Captured cap;
            plain = computeTadpoleEquations();
            before = getNumberOfLoopVariables();
            // The pass builds the system afresh, as the solver's first request does.
            BoundarySelectionChanged();
            code = RemoveIdenticalBoundaries(c.diffgrp);
        }
        ASSERT_EQ(plain, 0);
        ASSERT_EQ(code, 0);
        const System rebuilt = builtSystem();
        if (rebuilt.Ncol - 1 == before) {
            EXPECT_EQ(tadpole::rowsTakenOver(), 0);
            continue;
        }
        merged++;
        EXPECT_EQ(tadpole::rowsTakenOver(), rebuilt.OrigEq);
        reduced += tadpole::reductionTakenOver();
        // The same selection built from its reflection coefficients.
        BoundarySelectionChanged();
        {
            testsupport::Captured cap;
            code = computeTadpoleEquations();
        }
        ASSERT_EQ(code, 0);
        EXPECT_EQ(tadpole::rowsTakenOver(), 0);
        EXPECT_FALSE(tadpole::reductionTakenOver());
        expectSameBits(rebuilt, builtSystem());
    }
    EXPECT_EQ(merged, 5);
    EXPECT_EQ(reduced, 5);
}

} // namespace
