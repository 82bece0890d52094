// The boundary and NIM-representation searches stopped at their moments, on the E6 invariant
// |x0+x6|^2 + |x3+x7|^2 + |x4+x10|^2 of su(2) level 10 (Dynkin labels): a stopped search gives
// no verdict, stores and loads no set, and the next search finds what a fresh one finds.
#include "CrossBoundTestHelpers.h"

#include "StopMoments.h"

#include "base/Terminal.h"
#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundOrthogonal.h"
#include "boundary/CrossBoundSearch.h"
#include "boundary/CrossBoundSets.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace boundarytest;
using namespace crossbound_internal;

namespace {

// The loop of the point at which the stop of a run came.
SearchLoop stoppedIn = SearchLoop::MoebiusSigns;
void searchPoint(SearchLoop loop) {
    if (testsupport::readingsBeforeStop == 1)
        stoppedIn = loop;
    testsupport::momentCountedAfterStop();
}

const char* nameOf(SearchLoop loop) {
    switch (loop) {
    case SearchLoop::BasisRows:
        return "the rows of the reduced basis";
    case SearchLoop::BasisChecks:
        return "the check of the reduced basis";
    case SearchLoop::BasisFactors:
        return "the factors of the free entries";
    case SearchLoop::MoebiusSigns:
        return "the Moebius signs of a candidate";
    case SearchLoop::PairSigns:
        return "the signs of a pair of candidates";
    case SearchLoop::GrowthSigns:
        return "the signed variants of a candidate";
    case SearchLoop::CompletionPoints:
        return "the points of a completion";
    case SearchLoop::NimRows:
        return "the rows of a diagonal NIM candidate";
    case SearchLoop::NimLinks:
        return "the links of a NIM row";
    }
    return "?";
}

class StoppedSearch : public BoundaryTest {
protected:
    void TearDown() override {
        setSearchLoopProbe(nullptr);
        setProcessorClock(nullptr);
        clearStop();
        invtest::outputOf([] { resetBoundaries(); });
        freeCompleteBoundarySet(&completeBS);
        BoundaryTest::TearDown();
        own.clear();
    }

    // The E6 invariant afresh, with a clock that stands still: a progress line would come and go
    // with the load of the machine.
    void madeAfresh() {
        setProcessorClock([]() -> std::clock_t { return 0; });
        e6();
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

// A search stopped at each point of the loops it runs for one candidate, one pair of candidates
// or one row in turn (prepare() before each run starts it afresh), until a run meets no stop.
// Each stopped run must come to no point after the stop, and the search run again after it must
// say what the whole one said; check() looks at what the stopped run said and left. The number
// of stops in each loop.
template <class Prepare, class Search, class Check>
std::map<SearchLoop, int> stoppedAtEachLoopPoint(Prepare prepare, Search search,
                                                 const std::string& whole, Check check) {
    std::map<SearchLoop, int> stops;
    setSearchLoopProbe(searchPoint);
    for (int moment = 1;; moment++) {
        prepare();
        testsupport::momentsAfterStop = 0;
        clearStop();
        testsupport::readingsBeforeStop = moment;
        std::string said;
        {
            testsupport::Captured stoppedRun;
            search();
            said = stoppedRun.out() + stoppedRun.err();
        }
        const bool stopped = stopSignal != 0;
        testsupport::readingsBeforeStop = 0;
        clearStop();
        if (!stopped)
            break;
        stops[stoppedIn]++;
        const std::string where =
            std::string("stopped in ") + nameOf(stoppedIn) + " at moment " + std::to_string(moment);
        EXPECT_EQ(testsupport::momentsAfterStop, 0) << where;
        check(said, where);
        testsupport::Captured again;
        search();
        EXPECT_EQ(again.out() + again.err(), whole) << where;
    }
    setSearchLoopProbe(nullptr);
    return stops;
}

// A stop at a point of the loops that make the reduced basis or that run for one candidate or
// one pair of candidates ends the search there: the search says nothing more, keeps no candidate
// and no set, and the search run again says what a fresh one says. Loops of at most 1 leave the
// E6 boundaries to the completion.
TEST_F(StoppedSearch, AStopInTheLoopsOfTheSearchEndsItThere) {
    for (const int maxloop : {9, 1}) {
        madeAfresh();
        testsupport::Captured fresh;
        attemptBoundaries(maxloop);
        const std::string whole = fresh.out() + fresh.err();
        auto stops = stoppedAtEachLoopPoint(
            [&] { madeAfresh(); }, [&] { attemptBoundaries(maxloop); }, whole,
            [&](const std::string& said, const std::string& where) {
                EXPECT_EQ(said, "") << where << ", loops " << maxloop;
                EXPECT_EQ(BoundCandCount, 0) << where << ", loops " << maxloop;
                EXPECT_EQ(completeBS, nullptr) << where << ", loops " << maxloop;
            });
        for (const SearchLoop loop :
             {SearchLoop::BasisRows, SearchLoop::BasisChecks, SearchLoop::BasisFactors,
              SearchLoop::MoebiusSigns, SearchLoop::PairSigns, SearchLoop::GrowthSigns})
            EXPECT_GT(stops[loop], 0) << nameOf(loop) << ", loops " << maxloop;
        if (maxloop == 1) {
            EXPECT_GT(stops[SearchLoop::CompletionPoints], 0);
        }
    }
}

// The same for the loops over the rows of each diagonal candidate of the NIM-representation
// search and over the links of its rows: no final analysis, and the next search says what a
// fresh one says.
TEST_F(StoppedSearch, AStopInsideTheRowLoopsOfTheNimrepSearchEndsItThere) {
    madeAfresh();
    testsupport::Captured fresh;
    attemptNIMrep(7);
    const std::string whole = fresh.out() + fresh.err();
    auto stops = stoppedAtEachLoopPoint(
        [&] { madeAfresh(); }, [] { attemptNIMrep(7); }, whole,
        [](const std::string& said, const std::string& where) {
            EXPECT_EQ(said.find("FINAL ANALYSIS"), std::string::npos) << where << "\n" << said;
        });
    EXPECT_GT(stops[SearchLoop::NimRows], 0);
    EXPECT_GT(stops[SearchLoop::NimLinks], 0);
}

// The candidates of every diagonal annulus vector of entries 0 or 1, whose sets the assembly
// completes. A stop at a point of the assembly's loops (the signs of a pair of candidates, the
// signed variants of a candidate, the points of a completion) ends it there: it says nothing
// more, the candidates and the sets stored are those of before, and the assembly run again says
// what a whole one says.
TEST_F(StoppedSearch, AStoppedAssemblyLeavesTheCandidatesAndSetsOfBefore) {
    int candidates = 0;
    const auto tried = [&] {
        madeAfresh();
        std::string limits = "0:1,0:1,0:1,0:1,0:1,0:1,0:1,0:1,0:1,0:1,0:1";
        invtest::outputOf([&] { tryBoundary(limits.data()); });
        candidates = BoundCandCount;
    };
    tried();
    ASSERT_GT(candidates, 0);
    testsupport::Captured fresh;
    assembleBoundarySet(0);
    const std::string whole = fresh.out() + fresh.err();
    ASSERT_NE(whole.find("Unique and complete set of boundaries found"), std::string::npos)
        << whole;
    auto stops = stoppedAtEachLoopPoint(
        tried, [] { assembleBoundarySet(0); }, whole,
        [&](const std::string& said, const std::string& where) {
            EXPECT_EQ(said, "") << where;
            EXPECT_EQ(BoundCandCount, candidates) << where;
            EXPECT_EQ(completeBS, nullptr) << where;
        });
    for (const SearchLoop loop :
         {SearchLoop::PairSigns, SearchLoop::GrowthSigns, SearchLoop::CompletionPoints})
        EXPECT_GT(stops[loop], 0) << nameOf(loop);
}

// The annulus coefficients of every field between every two boundaries, as text.
std::string annuli() {
    std::string all;
    const int N = getTotalPrimaries(), B = TotalBoundaries();
    for (int i = 0; i < N; i++)
        for (int a = 0; a < B; a++)
            for (int b = 0; b < B; b++)
                all += std::to_string(getAnnulus(i, a, b)) + " ";
    return all;
}

// The boundary and NIM-representation searches treat the simple-current invariant of su(2) at
// level 4 as an exceptional one. Stopped at any moment (each clock reading, each point of the
// loops without a clock), each leaves the simple-current invariant it found, whose boundaries are
// known: the annuli after the stop are those before the search, where it left an exceptional
// invariant without boundaries.
TEST_F(StoppedSearch, AStoppedSearchLeavesASimpleCurrentInvariantAsItFoundIt) {
    const auto dType = [&] {
        madeAfresh();
        theory(1, 1, 4);
        ASSERT_NE(simpleCurrentInvariant(1), nullptr);
    };
    struct Search {
        const char* name;
        void (*run)();
    };
    for (const Search& search : {Search{"search boundaries", [] { attemptBoundaries(9); }},
                                 Search{"search NIMrep", [] { attemptNIMrep(7); }}}) {
        dType();
        std::string before;
        invtest::outputOf([&] { before = annuli(); });
        ASSERT_NE(before, "");
        testsupport::Captured fresh;
        search.run();
        const std::string whole = fresh.out() + fresh.err();
        ASSERT_NE(whole.find("treated as exceptional"), std::string::npos) << whole;
        const auto asFound = [&](const std::string& where) {
            EXPECT_EQ(currentBulk()->simpleCurrentInvariant, 1) << search.name << ", " << where;
            std::string after;
            invtest::outputOf([&] { after = annuli(); });
            EXPECT_EQ(after, before) << search.name << ", " << where;
        };
        int clockStops = 0;
        for (int moment = 0;; moment++) {
            dType();
            if (!testsupport::stoppedAt(moment, search.run))
                break;
            clockStops++;
            asFound("stopped at clock reading " + std::to_string(moment));
        }
        EXPECT_GT(clockStops, 2) << search.name;
        stoppedAtEachLoopPoint(
            dType, search.run, whole,
            [&](const std::string&, const std::string& where) { asFound(where); });
    }
}

// The Klein bottle search on the E6 invariant lists its consistent Klein bottles, which "select
// klein nr" chooses from. A search stopped at any moment (as it starts, in its set-up or between two sign
// choices) leaves the list of the search before, whole, instead of a part of its own; stopped
// before its loop it prints nothing, not the headings of a list it does not give.
TEST_F(StoppedSearch, AStoppedKleinBottleSearchLeavesTheListOfBefore) {
    madeAfresh();
    testsupport::Captured fresh;
    searchKlein(0, 0);
    const std::string whole = fresh.out() + fresh.err();
    const int found = rowCount(KleinBottleStorage);
    ASSERT_GT(found, 1) << whole;
    int stops = 0;
    for (int moment = 0;; moment++) {
        std::string said;
        if (!testsupport::stoppedAt(
                moment, [] { searchKlein(0, 0); }, &said))
            break;
        stops++;
        EXPECT_EQ(rowCount(KleinBottleStorage), found) << "stopped at moment " << moment;
        if (moment == 0) {
            EXPECT_EQ(said, "");
        }
    }
    EXPECT_GT(stops, 2);
    testsupport::Captured again;
    searchKlein(0, 0);
    EXPECT_EQ(again.out() + again.err(), whole);
}

} // namespace
