// The instanton search stopped while it sets up its hidden sector and tadpole equations, as Ctrl-C
// right after the search starts: the stop cuts the build of the equations, so that their rows,
// columns and bounds need not belong together. No solver reads them then: nothing is judged, no
// few-brane stage starts, nothing is handed on; and the search run again does what a search never
// stopped does. su(3) at level 9, bosonic reading, instanton on boundary 0: 26 hidden stacks, whose
// few-brane stage finds one solution. S is computed element by element, so that the stop comes
// at the elements the set-up reads.
#include "string/TadpoleTestHelpers.h"

#include "StopMoments.h"
#include "boundary/CrossBound.h"
#include "modular/ModularTestHelpers.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleSolver.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

int handedOn = 0;
int countHandedOn(ChanPatonData*) {
    ++handedOn;
    return 1;
}

// What the solver says up to the verdict of its few-brane stage (the analysis of what it found
// speaks after it).
std::string solverLines(const std::string& said) {
    const std::size_t found = said.find("simple solutions\n");
    return found == std::string::npos ? said : said.substr(0, found);
}

class HiddenSectorStops : public tadpoletest::TadpoleTest {
protected:
    // The block made anew, so that the set-up computes S again.
    void fresh() {
        start(1, 2, 9);
        if (HasFatalFailure())
            return;
        testsupport::Captured quiet;
        loadOrientifolds();
        // The stages of the solvers say that they start.
        setIntPar("Tadpole info_level", 2);
        handedOn = 0;
        setAnalysisFunction(countHandedOn);
    }
    void TearDown() override {
        resetAnalysisFunction();
        setCPthreshold(-1);
        TadpoleTest::TearDown();
    }
    static int search() { return findTadpoleSolutionForInstanton(0, 0, 0, nullptr, nullptr); }
};

TEST_F(HiddenSectorStops, AStopInTheSetUpEntersNoSolver) {
    modulartest::EachElementOfS each(testsupport::momentPassed);
    fresh();
    testsupport::readingsBeforeStop = INT_MAX;
    {
        // The first build of the process says the criteria as well.
        testsupport::Captured quiet;
        search();
    }
    const int moments = INT_MAX - testsupport::readingsBeforeStop;
    testsupport::readingsBeforeStop = 0;
    fresh();
    std::string whole;
    int wholeResult = 0;
    {
        testsupport::Captured cap;
        wholeResult = search();
        whole = solverLines(cap.out());
    }
    const int wholeHandedOn = handedOn;
    ASSERT_EQ(wholeResult, -2) << whole;
    ASSERT_EQ(wholeHandedOn, 1);
    ASSERT_NE(whole.find("Checking trivial solution"), std::string::npos) << whole;
    ASSERT_GT(moments, 20);
    int stops = 0;
    // As the search starts, and at a dozen elements of S spread over the set-up.
    for (int moment = 0; moment < moments; moment += moment == 0 ? 1 : moments / 12) {
        fresh();
        int result = 0;
        std::string said;
        if (!testsupport::stoppedAtProbe(
                moment, [&] { result = search(); }, &said))
            continue;
        ++stops;
        SCOPED_TRACE("stopped at moment " + std::to_string(moment));
        EXPECT_EQ(result, TadpoleSolveStopped) << said;
        EXPECT_EQ(handedOn, 0);
        for (const char* entered : {"Checking", "BOUND ANALYSIS", "No solution", "Solution found",
                                    "simple solutions", "allows"})
            EXPECT_EQ(said.find(entered), std::string::npos) << entered << "\n" << said;
        handedOn = 0;
        std::string again;
        {
            testsupport::Captured cap;
            EXPECT_EQ(search(), wholeResult);
            again = solverLines(cap.out());
        }
        EXPECT_EQ(again, whole);
        EXPECT_EQ(handedOn, wholeHandedOn);
    }
    EXPECT_GT(stops, 8);
}

// A system whose build a stop cut short is read by no few-brane stage asked for it afterwards,
// whatever route asks: the stages would read rows, columns and bounds that need not belong
// together (a process whose first build was cut has no columns at all).
TEST_F(HiddenSectorStops, TheFewBraneStagesReadNoCutSystem) {
    fresh();
    {
        testsupport::Captured quiet;
        initActiveBoundaries(-3);
        stopSignal = 1;
        EXPECT_LT(getTadpoleEquations(), 0);
    }
    clearStop();
    int pre = -1, found = -1;
    std::string said;
    {
        testsupport::Captured cap;
        found = findSimpleSolutions(&pre);
        said = cap.out();
    }
    EXPECT_EQ(found, 0);
    EXPECT_EQ(pre, 0);
    EXPECT_EQ(handedOn, 0);
    EXPECT_EQ(said.find("Checking"), std::string::npos) << said;
}

} // namespace

namespace {

// The print commands of the tadpole system: equations, bounds and kernel.
void printAll() {
    printTadpoleEquations(-1);
    printTadpoleBounds();
    printTadpoleKernel();
}
std::string printed() {
    testsupport::Captured cap;
    printAll();
    return cap.out();
}

// The prints stopped while they build the system show none of it, and the prints after them show
// what they show after a build never stopped, whether the stop came in their own build or in the
// set-up of a search before them.
TEST_F(HiddenSectorStops, ThePrintsReadNoCutSystem) {
    modulartest::EachElementOfS each(testsupport::momentPassed);
    fresh();
    testsupport::readingsBeforeStop = INT_MAX;
    printed();
    const int moments = INT_MAX - testsupport::readingsBeforeStop;
    testsupport::readingsBeforeStop = 0;
    fresh();
    const std::string whole = printed();
    ASSERT_NE(whole.find("True bounds"), std::string::npos) << whole;
    ASSERT_NE(whole.find("Independent equations"), std::string::npos) << whole;
    ASSERT_GT(moments, 20);
    int stops = 0;
    for (int moment = 0; moment < moments; moment += moment == 0 ? 1 : moments / 12) {
        for (bool inSearch : {false, true}) {
            fresh();
            initActiveBoundaries(-3);
            std::string said;
            const bool stopped = testsupport::stoppedAtProbe(
                moment,
                [&] {
                    if (inSearch)
                        search();
                    else
                        printAll();
                },
                &said);
            if (!stopped)
                continue;
            ++stops;
            SCOPED_TRACE("stopped at moment " + std::to_string(moment) +
                         (inSearch ? " of the search" : " of the prints"));
            if (!inSearch) {
                for (const char* part : {"Tadpole equations", "True bounds", "Loop length"})
                    EXPECT_EQ(said.find(part), std::string::npos) << part << "\n" << said;
            }
            initActiveBoundaries(-3);
            EXPECT_EQ(printed(), whole);
        }
    }
    EXPECT_GT(stops, 8);
}

} // namespace
