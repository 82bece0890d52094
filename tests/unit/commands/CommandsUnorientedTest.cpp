// The checks of the open and unoriented string, called as the interpreter calls them, on the
// D-type invariant |x0 + x4|^2 + 2 |x2|^2 of su(2) at level 4 (Dynkin labels; fields 0 .. 4 are
// the labels 0, 4, 1, 3, 2) with its first orientifold, where every check passes.
#include "CommandsTestHelpers.h"
#include "StopMoments.h"

#include "boundary/CrossBoundTestHelpers.h"

#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "commands/CommandsBoundary.h"
#include "commands/CommandsChecks.h"
#include "commands/CommandsUnoriented.h"
#include "modular/Modular.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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

// The elements of S a run computes, and from the stop on those computed after it.
int elementsOfS = 0;
void elementOfS() {
    ++elementsOfS;
    testsupport::momentCountedAfterStop();
}

// The ways S reaches the amplitudes of a theory too large for its whole S matrix: the orbit S
// kept in memory; from the threshold of the row files on, the rows kept in memory after the
// answer "No" to the question whether they may take the disk, the rows written to disk, and
// every element computed anew where not even two rows fit.
struct RouteOfS {
    const char* name;
    int rowFileOrbits, cacheEntries, maxdisk;
};

// The row that "pfusion 1 2" prints, into a buffer of the test's own.
int pfusionOneTwo(void**, int) {
    std::vector<char> text(1 << 16);
    compFp(text.data(), 1, 2, 0);
    Print("%s", text.data());
    return 0;
}

// The routes of S set for a test, and put back at its end.
class RoutesOfS {
public:
    RoutesOfS() {
        for (const char* limit : {"S_matrix maxsize", "S_matrix maxdisk"})
            if (!findInternalParameter(limit))
                addInternalParameter(limit, "400", 'i', 0);
        initializeModular();
        // Too small for the whole S matrix, which would leave nothing to compute.
        setIntPar("S_matrix maxsize", 3);
        setProcessorClock([]() -> std::clock_t { return 0; });
        setDirectSProbe(elementOfS);
    }
    ~RoutesOfS() {
        setDirectSProbe(nullptr);
        setProcessorClock(nullptr);
        setRowFileLimits(0, 0);
        setIntPar("S_matrix maxdisk", 2000);
        setIntPar("S_matrix maxsize", 400);
    }
    RoutesOfS(const RoutesOfS&) = delete;
    RoutesOfS& operator=(const RoutesOfS&) = delete;
    void take(const RouteOfS& route) {
        setRowFileLimits(route.rowFileOrbits, route.cacheEntries);
        setIntPar("S_matrix maxdisk", route.maxdisk);
    }
};

// On the diagonal invariant of su(2) at level 30 (16 orbits), on every route of S, each check
// and amplitude stopped at every sixth of the elements of S it computes finishes at most the
// element of P in hand (two columns of S) after the stop: the Klein bottle and Moebius sums, and
// the columns of the annuli, hear the stop at their next term, where on a large product a term
// costs a column of S and a sum thousands of terms. It gives no verdict, and run again it says
// what it says unstopped, but for what the stopped run said already (the rows it kept in memory).
TEST_F(UnorientedChecks, AStopIsHeardAtTheNextTermOnEveryRouteOfS) {
    struct Check {
        const char* name;
        COM handler;
        std::vector<int> args;
        std::vector<std::string> verdicts;
    };
    const Check checks[] = {
        {"check trace_formula", COM_check_trace_formula, {}, {"Trace"}},
        {"check klein", COM_check_projection, {}, {"constraint OK", "violation"}},
        {"check closed", COM_check_closed, {}, {"Closed", "violation"}},
        {"moebius 0 0", COM_moebius, {0, 0}, {"M(0,0)"}},
        {"get schur 1", COM_get_Schur, {1}, {"1"}},
        {"pfusion 1 2", pfusionOneTwo, {}, {"(1) x (2)"}},
        {"check reflection", COM_check_reflection, {}, {"Different", "Sign flip"}},
    };
    const RouteOfS routes[] = {{"orbit S in memory", 0, 0, 2000},
                               {"rows in memory after No", 1, 0, 0},
                               {"rows on disk", 1, 0, 1000000},
                               {"rows computed anew", 1, 16, 2000}};
    constexpr int Parts = 6;
    testsupport::TempOutputDir out;
    RoutesOfS routesOfS;
    const auto fresh = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(out.path(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        theory(1, 1, 30);
        testsupport::Captured quiet;
        ASSERT_EQ(initializeOpenString(), 0);
    };
    for (const RouteOfS& route : routes)
        for (const Check& c : checks) {
            const std::string name = std::string(c.name) + ", " + route.name;
            routesOfS.take(route);
            const auto run = [&] {
                testsupport::Captured cap;
                call(c.handler, c.name, c.args);
                return testsupport::shownLines(cap.out() + cap.err());
            };
            fresh();
            elementsOfS = 0;
            const std::vector<std::string> whole = run();
            const int total = elementsOfS;
            ASSERT_GT(total, 2 * Parts) << name;
            const int N = getTotalPrimaries();
            for (int part = 1; part < Parts; part++) {
                const std::string at =
                    name + ", stopped at " + std::to_string(part) + "/" + std::to_string(Parts);
                fresh();
                std::string output;
                ASSERT_TRUE(testsupport::stoppedAtProbe(
                    total * part / Parts, [&] { call(c.handler, c.name, c.args); }, &output))
                    << at;
                const std::vector<std::string> said = testsupport::shownLines(output);
                EXPECT_LE(testsupport::momentsAfterStop, 2 * N) << at;
                for (const std::string& line : said)
                    for (const std::string& verdict : c.verdicts)
                        EXPECT_EQ(line.find(verdict), std::string::npos) << at << ": " << line;
                std::vector<std::string> notSaid = whole;
                std::erase_if(notSaid, [&](const std::string& line) {
                    return std::find(said.begin(), said.end(), line) != said.end();
                });
                const std::vector<std::string> again = run();
                EXPECT_TRUE(again == whole || again == notSaid)
                    << at << "\n"
                    << testing::PrintToString(again) << "\nwhole run:\n"
                    << testing::PrintToString(whole);
            }
        }
}

} // namespace
