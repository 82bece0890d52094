// A tadpole check stopped while it tells the kind of a violated equation (from the Klein bottle
// coefficient and the Frobenius-Schur indicator of its field) gives no verdict on it, and the
// check run again says what it says unstopped.
#include "string/TadpoleTestHelpers.h"

#include "StopMoments.h"
#include "modular/ModularTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TadpoleStops : public tadpoletest::TadpoleTest {};

// su(2) level 4 with the Klein bottle current, bosonic reading: no multiplicities at all violate
// both equations (N(0/4) + N(2) = 2048, N(1/3) = 2048). S is computed element by element, so that
// a stop comes inside the Klein bottle sum and inside the indicator's; a stop there was taken for
// a physical tadpole and judged every equation after it as well.
TEST_F(TadpoleStops, AStopWhileAnEquationIsJudgedGivesNoVerdict) {
    modulartest::EachElementOfS each(testsupport::momentCountedAfterStop);
    const auto fresh = [&] {
        startWithKlein(1, 1, 4, 1);
        testsupport::Captured quiet;
        ASSERT_EQ(getTadpoleEquations(), 0);
    };
    std::vector<int> none;
    const auto check = [&] {
        none.assign(static_cast<std::size_t>(getTadcols()) + 10, 0);
        return checkTadpoleSolution(none.data());
    };
    const auto said = [&] {
        testsupport::Captured cap;
        EXPECT_EQ(check(), 0);
        return testsupport::shownLines(cap.out() + cap.err());
    };
    fresh();
    const std::vector<std::string> whole = said();
    ASSERT_EQ(whole.size(), 2u) << testing::PrintToString(whole);
    int stops = 0;
    for (int moment = 1; moment < 1000; moment++) {
        fresh();
        std::string output;
        if (!testsupport::stoppedAtProbe(moment, check, &output))
            break;
        ++stops;
        // The equations judged before the stop, and not the one it cut short.
        const std::vector<std::string> cut = testsupport::shownLines(output);
        EXPECT_LT(cut.size(), whole.size()) << "stopped at moment " << moment;
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()))
            << "stopped at moment " << moment << ": " << testing::PrintToString(cut);
        EXPECT_EQ(said(), whole) << "stopped at moment " << moment;
    }
    EXPECT_GT(stops, 4);
}

} // namespace
