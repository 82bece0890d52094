// The boundary and NIM-representation searches stopped at their moments, on the E6 invariant
// |x0+x6|^2 + |x3+x7|^2 + |x4+x10|^2 of su(2) level 10 (Dynkin labels): a stopped search gives
// no verdict, stores and loads no set, and the next search finds what a fresh one finds.
#include "CrossBoundTestHelpers.h"

#include "StopMoments.h"

#include "base/Terminal.h"
#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundSearch.h"
#include "boundary/CrossBoundSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace boundarytest;
using namespace crossbound_internal;

namespace {

class StoppedSearch : public BoundaryTest {
protected:
    void TearDown() override {
        clearStop();
        invtest::outputOf([] { resetBoundaries(); });
        freeCompleteBoundarySet(&completeBS);
        BoundaryTest::TearDown();
        own.clear();
    }
    // The E6 invariant made current afresh, with nothing found for it yet.
    void e6() {
        theory(1, 1, 10);
        own.emplace_back(invtest::fromMatrix(su2E6Matrix()).release());
        makeCurrent(own.back().get());
        invtest::outputOf([] { resetBoundaries(); });
        freeCompleteBoundarySet(&completeBS);
    }
    std::vector<std::unique_ptr<BulkInvariant>> own;
};

// E6 has six boundaries, found as one complete set. Each stopped search leaves no candidate and
// no stored or loaded set, as before any search; the search run again says what the whole one
// said.
TEST_F(StoppedSearch, AStoppedBoundarySearchStoresNothingAndSaysNoVerdict) {
    const std::vector<std::string> verdicts = {"stored", "loaded", "found", "Complete solution",
                                               "additional solutions"};
    struct Left {
        int candidates;
        bool sets, loaded;
    };
    std::vector<Left> left;
    auto search = [&] {
        attemptBoundaries(9);
        left.push_back({BoundCandCount, completeBS != nullptr,
                        currentBulk()->EDT && currentBulk()->EDT->BoundariesLoaded == 1});
    };
    const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment([&] { e6(); }, search);
    ASSERT_TRUE(runs.ended);
    EXPECT_TRUE(runs.whole.find("Unique and complete set of boundaries found") != std::string::npos)
        << runs.whole;
    testsupport::expectNoVerdictWhenStopped(runs, verdicts, "search boundaries");
    ASSERT_EQ(left.size(), runs.stopped.size() + 1);
    for (std::size_t m = 0; m + 1 < left.size(); ++m) {
        EXPECT_EQ(left[m].candidates, 0) << "moment " << m;
        EXPECT_FALSE(left[m].sets) << "moment " << m;
        EXPECT_FALSE(left[m].loaded) << "moment " << m;
    }
    EXPECT_TRUE(left.back().sets && left.back().loaded);
}

// The E6 NIM-representation is found with its Moebius and Klein bottle coefficients. A stopped
// search gives no final analysis, and the next search in the same process says what a fresh one
// says.
TEST_F(StoppedSearch, AStoppedNimrepSearchSaysNoVerdictAndTheNextIsWhole) {
    auto search = [] { attemptNIMrep(7); };
    const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment([&] { e6(); }, search, 3);
    ASSERT_TRUE(runs.ended);
    EXPECT_TRUE(runs.whole.find("Total number of U-NIMreps found") != std::string::npos)
        << runs.whole;
    testsupport::expectNoVerdictWhenStopped(runs, {"FINAL ANALYSIS", "Total number of"},
                                            "search NIMrep");
    const std::vector<std::string> whole = testsupport::shownLines(runs.whole);
    for (std::size_t m = 0; m < runs.stopped.size(); m += 4) {
        e6();
        ASSERT_TRUE(testsupport::stoppedAt(static_cast<int>(3 * m), search)) << m;
        testsupport::Captured again;
        search();
        EXPECT_EQ(testsupport::shownLines(again.out() + again.err()), whole)
            << "after a stop at moment " << 3 * m;
    }
}

} // namespace
