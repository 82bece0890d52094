// The checks of the open and unoriented string, called as the interpreter calls them, on the
// D-type invariant |x0 + x4|^2 + 2 |x2|^2 of su(2) at level 4 (Dynkin labels; fields 0 .. 4 are
// the labels 0, 4, 1, 3, 2) with its first orientifold, where every check passes.
#include "CommandsTestHelpers.h"
#include "StopMoments.h"

#include "boundary/CrossBoundTestHelpers.h"

#include "base/Terminal.h"
#include "commands/CommandsBoundary.h"
#include "commands/CommandsUnoriented.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using cmdtest::call;
using cmdtest::has;

namespace {

class UnorientedChecks : public boundarytest::BoundaryTest {
protected:
    void TearDown() override {
        clearStop();
        BoundaryTest::TearDown();
    }
    // The theory made anew, so that every amplitude and table is computed again.
    void dType() {
        theory(1, 1, 4);
        ASSERT_NE(simpleCurrentInvariant(1), nullptr);
        testsupport::Captured quiet;
        ASSERT_EQ(initializeOpenString(), 0);
    }
};

// A check stopped at any moment gives no verdict made from the part it did, and no failure made
// of a stopped sum (2147483647); unstopped it gives its verdict.
TEST_F(UnorientedChecks, StoppedChecksGiveNoVerdict) {
    struct Case {
        const char* name;
        COM handler;
        std::vector<int> args;
        const char* whole; // in what the unstopped check says
        std::vector<std::string> verdicts;
    };
    const Case cases[] = {
        {"check closed", COM_check_closed, {}, "Closed sector OK", {"Closed", "violation"}},
        {"check open", COM_check_open, {}, "Open sector OK", {"Open sector", "violation"}},
        {"check klein", COM_check_projection, {}, "Klein bottle constraint OK", {"constraint"}},
        {"check full_open",
         COM_check_full_open,
         {},
         "Partition functions are integer; Klein bottle constraint is satisfied",
         {"integer", "problems", "violation"}},
        {"check trace_formula", COM_check_trace_formula, {}, "Trace formula OK", {"Trace"}},
        {"check annulus 4 1 1", COM_check_annulus, {4, 1, 1}, "", {"Different answer"}},
        {"check UNIMrep moebius 4 4 1", COM_check_nim_moebius, {4, 4, 1}, "", {"fails"}},
        {"check UNIMrep klein 4 4", COM_check_nim_klein, {4, 4}, "", {"fails"}},
        {"check NIMrep 4 4 1 1", COM_check_nimfus, {4, 4, 1, 1}, "", {"!="}},
        {"check oriented_annulus", COM_check_open_oriented, {}, "", {}},
    };
    for (const Case& c : cases) {
        const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment(
            [&] { dType(); }, [&] { call(c.handler, "check", c.args); });
        EXPECT_TRUE(has(runs.whole, c.whole)) << c.name << "\n" << runs.whole;
        testsupport::expectNoVerdictWhenStopped(runs, c.verdicts, c.name);
    }
}

// The orientifold counts stopped at any moment give no count (the list they count was cut
// short); unstopped, and again after a stop, they count the whole list.
TEST_F(UnorientedChecks, StoppedOrientifoldCountsGiveNoCount) {
    if (!BoundaryMode)
        BoundaryMode = makeMode("No open string and bulk invariant data available");
    const int enabled = BoundaryMode->enabled;
    BoundaryMode->enabled = 1;
    for (COM handler : {COM_tot_ori, COM_tot_ori_eff}) {
        auto count = [&] { call(handler, "total orientifolds", {}); };
        const testsupport::StoppedRuns runs =
            testsupport::runAtEveryMoment([&] { dType(); }, count);
        const std::vector<std::string> whole = testsupport::shownLines(runs.whole);
        ASSERT_FALSE(whole.empty()) << runs.whole;
        EXPECT_GT(std::atoi(whole.back().c_str()), 0) << runs.whole;
        testsupport::expectNoVerdictWhenStopped(runs, {}, "total orientifolds");
        dType();
        ASSERT_TRUE(testsupport::stoppedAt(0, count));
        testsupport::Captured again;
        count();
        EXPECT_EQ(testsupport::shownLines(again.out()), whole);
    }
    BoundaryMode->enabled = enabled;
}

// A stop inside the set-up of the open string, at any of its moments, leaves nothing half made:
// the count that follows equals the one of a set-up never stopped.
TEST_F(UnorientedChecks, AStoppedSetUpIsMadeWholeNextTime) {
    if (!BoundaryMode)
        BoundaryMode = makeMode("No open string and bulk invariant data available");
    const int enabled = BoundaryMode->enabled;
    BoundaryMode->enabled = 1;
    auto fresh = [&] {
        theory(1, 1, 4);
        ASSERT_NE(simpleCurrentInvariant(1), nullptr);
    };
    auto count = [&] { call(COM_tot_ori, "total orientifolds", {}); };
    fresh();
    std::string whole;
    {
        testsupport::Captured cap;
        count();
        whole = cap.out();
    }
    ASSERT_FALSE(testsupport::shownLines(whole).empty());
    for (int moment = 0; moment < 200; ++moment) {
        fresh();
        if (!testsupport::stoppedAt(moment, [] { initializeOpenString(); }))
            break;
        testsupport::Captured again;
        count();
        EXPECT_EQ(testsupport::shownLines(again.out()), testsupport::shownLines(whole))
            << "stopped at moment " << moment;
    }
    BoundaryMode->enabled = enabled;
}

// The trace formula on the diagonal invariant of su(2) at level 60 takes 61 Klein bottle
// coefficients and, for each of the 61 fields, the annuli of its 61 boundaries and a trace sum:
// enough steps for a progress display, which a long check shows as every long loop does. A stop
// at any of its moments ends it without a verdict.
TEST_F(UnorientedChecks, TheTraceFormulaShowsItsProgressAndHearsAStop) {
    const auto diagonal = [&] {
        theory(1, 1, 60);
        testsupport::Captured quiet;
        ASSERT_EQ(initializeOpenString(), 0);
    };
    diagonal();
    testsupport::Captured whole;
    call(COM_check_trace_formula, "check trace_formula", {});
    const std::vector<std::string> lines = testsupport::shownLines(whole.out());
    ASSERT_FALSE(lines.empty()) << whole.out();
    EXPECT_EQ(lines.back(), "Trace formula OK") << whole.out();
    for (const char* shown :
         {"Checking the trace formula started", "Checking the trace formula; Progress: 50%",
          "Checking the trace formula completed"})
        EXPECT_TRUE(has(whole.out(), shown)) << shown << "\n" << whole.out();
    const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment(
        diagonal, [&] { call(COM_check_trace_formula, "check trace_formula", {}); }, 7);
    EXPECT_GT(runs.stopped.size(), 10u);
    testsupport::expectNoVerdictWhenStopped(runs, {"Trace"}, "check trace_formula");
}

} // namespace
