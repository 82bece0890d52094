// The vacuum Moebius coefficients kept per orientifold record: after a change of orientifold or
// invariant they are those of the new choice. On su(2) level 4 a boundary that is its own image
// carries one vacuum state in its annulus, so M = +-1; a boundary paired with another has none
// with itself, so M = 0.
#include "StopMoments.h"
#include "boundary/CrossBoundTestHelpers.h"

#include "string/Intersections.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using boundarytest::BoundaryTest;

// The diagonal invariant with either Klein bottle current, and the D-type invariant.
struct Choice {
    int invariant, klein;
};
constexpr std::array<Choice, 3> Choices{{{0, 0}, {0, 1}, {1, 0}}};

class KeptMoebius : public BoundaryTest {
protected:
    OrientifoldInfo* choose(const Choice& c) {
        EXPECT_NE(simpleCurrentInvariant(c.invariant), nullptr);
        testsupport::Captured cap;
        EXPECT_EQ(setKlein(c.klein), 1);
        EXPECT_EQ(initializeOpenString(), 0);
        OrientifoldInfo* OI = getCurrentOrientifold();
        loadOrientifoldConjugates(OI, 0);
        return OI;
    }
    // The kept values of every boundary, each checked against the sum computed afresh and
    // against the vacuum count of its annulus with its image.
    std::vector<int> keptValues(OrientifoldInfo* OI) {
        testsupport::Captured cap;
        std::vector<int> M;
        for (int a = 0; a < TotalBoundaries(); a++) {
            M.push_back(keptVacuumMoebius(OI, a));
            EXPECT_EQ(M.back(), getMoebius(0, a)) << "boundary " << a;
            const bool real = OI->Conjugates[a] == a;
            EXPECT_EQ(std::abs(M.back()), real ? 1 : 0) << "boundary " << a;
        }
        return M;
    }
};

TEST_F(KeptMoebius, EachChoiceGetsItsOwnCoefficients) {
    theory(1, 1, 4);
    std::array<std::vector<int>, Choices.size()> first;
    for (std::size_t k = 0; k < Choices.size(); k++)
        first[k] = keptValues(choose(Choices[k]));
    // Back through the choices in the other order: nothing of the last one stays.
    for (std::size_t k = Choices.size(); k-- > 0;)
        EXPECT_EQ(keptValues(choose(Choices[k])), first[k]) << k;
    EXPECT_NE(first[0], first[1]) << "the Klein bottle current pairs 0/4 and 1/3";
    EXPECT_EQ(first[2].size(), 4u);
}

// Stopped at any of its look-ups, the store keeps no stopped sum: a cut one answers the mark of a
// stopped sum, and once the stop is over each is the sum computed afresh.
TEST_F(KeptMoebius, AStoppedSumIsNotKept) {
    theory(1, 1, 4);
    const std::vector<int> whole = keptValues(choose(Choices[0]));
    setAmplitudeProbe(testsupport::momentCountedAfterStop);
    int moment = 0;
    for (bool stopped = true; stopped && moment < 100; moment++) {
        // Another choice and back: the store starts empty.
        choose(Choices[1]);
        OrientifoldInfo* OI = choose(Choices[0]);
        std::vector<int> cut;
        stopped = testsupport::stoppedAtProbe(moment, [&] {
            for (int a = 0; a < TotalBoundaries(); a++)
                cut.push_back(keptVacuumMoebius(OI, a));
        });
        for (std::size_t a = 0; a < cut.size(); a++)
            EXPECT_TRUE(cut[a] == whole[a] || cut[a] == StoppedAmplitude)
                << "moment " << moment << ", boundary " << a;
        EXPECT_EQ(keptValues(OI), whole) << "moment " << moment;
    }
    setAmplitudeProbe(nullptr);
    EXPECT_GT(moment, 2);
    EXPECT_LT(moment, 100);
}

} // namespace
