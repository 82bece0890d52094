// The hidden-sector stages on fixture quartets: the solver's steps are replaced by a script per
// quartet, so that the grouping, the comparisons, the closings with their statuses and counters,
// and the ".tpi" records can be checked against outcomes worked out by hand.
#include "QuartetTestSupport.h"
#include "TestSupport.h"

#include "base/Parameters.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "numeric/Equations.h"
#include "numeric/EquationsInternal.h"
#include "numeric/MathUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionFiles.h"
#include "search/QuartetStages.h"
#include "search/QuartetStatistics.h"
#include "search/Quartets.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"
#include "string/TadpoleSolver.h"
#include "string/TadpoleTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quartet;

struct Script {
    int improve = 0; // plain bound improvement
    int simple = 0;
    int pre = 0;
    int kernel = 0;
    int loops = -1;
    // The first bound analysis; below -3 it has solved the quartet and handed a solution on.
    int bounds = 0;
    // The user stops the search (Ctrl-C) while this quartet is analysed.
    bool stops = false;
    // The step during which the stop comes (a Step), which then returns what it returns when
    // stopped; -1: none.
    int stopIn = -1;
};
std::map<int, Script> Scripts;
// The solutions handed on per quartet row, as the solution writer receives them.
std::map<int, int> Handed;
// The solver's steps, in the order a leader runs them.
enum Step { InHiddenSector, InBounds, InImprove, InSimple, InKernel, InLoops, InFinalBounds };
// The steps that ran, in order.
std::vector<int> Ran;
// A step starts: true when the stop comes during it.
bool stepStops(int step) {
    Ran.push_back(step);
    if (Scripts[currentCandidate().label].stopIn != step)
        return false;
    stopSignal = 1;
    return true;
}

const Script& script() {
    return Scripts[currentCandidate().label];
}

// A scripted step that finds no solution (-1) leaves its reason, as the solver's steps do, so
// that what the stage reports is not the reason an earlier test left.
int answer(int code) {
    if (code == -1)
        equations_internal::failure = {.kind = FailureReason::EmptyRange, .variable = 0};
    return code;
}

QuartetSolverSteps fakeSteps() {
    QuartetSolverSteps s{};
    // A build cut short answers -1, the bound analysis -2.
    s.hiddenSector = [](double, int) { return stepStops(InHiddenSector) ? -1 : 0; };
    s.bounds = [] {
        if (stepStops(InBounds))
            return -2;
        if (script().bounds < -3) {
            Handed[currentCandidate().label]++;
            countSolution();
        }
        return answer(script().bounds);
    };
    // The bound improvement runs to its end and answers; the few-brane stage stopped finds
    // nothing; the kernel's build is cut (-1); the loops answer aborted.
    s.improve = [](int, bool kernel) {
        if (script().stops)
            stopSignal = 1;
        if (stepStops(kernel ? InFinalBounds : InImprove))
            return -1;
        return kernel ? 0 : answer(script().improve);
    };
    s.simple = [](int* pre) {
        *pre = script().pre;
        return stepStops(InSimple) ? 0 : script().simple;
    };
    s.kernel = [] { return stepStops(InKernel) ? -1 : answer(script().kernel); };
    s.loops = [](int) { return stepStops(InLoops) ? -2 : answer(script().loops); };
    s.loopLength = [] { return 10.0; };
    // Field 9 of a fixture row stands for its right-hand side.
    s.rhsVector = [](const QuartetRow& q, int* loc) { loc[0] = q[9]; };
    s.clearSelection = [] {};
    return s;
}

using quartettest::fileText;

class QuartetStages : public testing::Test {
protected:
    static constexpr int Type = 1;

    void SetUp() override {
        quartettest::bindSearchParameters();
        // Begun as a search's files are, unfailed: a test whose write failed leaves it failed.
        { const SearchFilesInUse fresh; }
        setIntPar("SM_search No_frac", 0);
        current = getCurrentBulk();
        saved = *current;
        bulk.name = "Invariant_12";
        bulk.MD->MIPF_id = 12;
        *current = &bulk;
        for (int o = 0; o < 2; o++) {
            OrientifoldInfo& OI = orientifolds[static_cast<std::size_t>(o)];
            OI.SequenceNumber = 3 + o;
            OI.ConjugatesAvailable = OI.OrientifoldNr;
            OI.Conjugates.reserve(20);
            for (int x = 0; x < 20; x++)
                OI.Conjugates[x] = x ^ 1;
            list[static_cast<std::size_t>(o)] = &OI;
        }
        context.OI = list.data();
        context.Ori = context.Ori_eff = 2;
        context.Bnd = 20;
        state().SD = &context;
        clearTables();
        solverSteps() = fakeSteps();
    }
    void clearTables() {
        SearchState& S = state();
        S.OrientifoldStatistics.assign(2 * StatPerOrientifold, 0);
        S.Quartets.clear();
        S.RHSs.clear();
        S.AbortCount = 0;
        S.SolutionCountPerType = 0;
        S.EquationCount = 0;
        initCountedVectorCollection(getProfiles(), ProfileRowSize, 100);
        Scripts.clear();
        Handed.clear();
        Ran.clear();
    }
    void TearDown() override {
        resetSolverSteps();
        *current = saved;
        state().SD = nullptr;
        state().Quartets.clear();
        state().RHSs.clear();
        state().OrientifoldStatistics.clear();
        setIntPar("SM_search No_frac", 0);
        setBoundary_a_Preselection(-1);
        state().Fresh = true;
    }

    int profile(int id) {
        VectorSpace* P = getProfiles();
        int* row = rowOf(P, P->Nfill);
        for (int i = 0; i < ProfileRowSize; i++)
            row[i] = 0;
        row[1] = id;
        row[ProfileStageField] = ProfileStatus;
        return addToCountedCollection(P, 1);
    }
    // A quartet (a, a+2, a+4, a+6) found on orientifold ori; rhsKey is its right-hand side.
    int quartetRow(int a, int ori, int prof, double tadpole, int rhsKey, int status = 0) {
        QuartetRow q{};
        q[0] = a;
        q[1] = a + 2;
        q[2] = a + 4;
        q[3] = a + 6;
        q[4] = ori;
        q[5] = Type;
        q[9] = rhsKey;
        q[14] = prof;
        q[StatusField] = status;
        q[RHSField] = -1;
        state().Quartets.push_back(q);
        state().RHSs.push_back(tadpole);
        IncStat(ori, Type, 0, 0);
        return static_cast<int>(state().Quartets.size()) - 1;
    }
    int statusOf(int nr) { return state().Quartets[static_cast<std::size_t>(nr)][StatusField]; }
    // Counter 0 is the sum of the counters of the outcomes.
    void expectBalanced(int o) {
        int sum = 0;
        for (int k : {1, 2, 3, 4, 5, 7})
            sum += getStat(o, Type, k);
        EXPECT_EQ(getStat(o, Type, 0), sum) << "orientifold " << o;
    }
    std::string runStages(int first, int last) {
        testsupport::Captured cap;
        for (int s = first; s <= last; s++)
            analyseQuartets(s);
        return cap.out();
    }

    testsupport::TempOutputDir out{"Q"};
    BulkInvariant bulk;
    BulkInvariant** current = nullptr;
    BulkInvariant* saved = nullptr;
    std::array<OrientifoldInfo, 2> orientifolds;
    std::array<OrientifoldInfo*, 2> list{};
    SearchData context;
};

// The worked example: four quartets of one profile on orientifold 0; quartet 0 is solved at
// stage 2 in store mode.
TEST_F(QuartetStages, SolvingMarksTheProfileDone) {
    const int p = profile(1);
    const int statuses[] = {2, 2, 3, 5};
    for (int s : statuses)
        quartetRow(0, 0, p, 0.5, 0, s);
    IncStat(0, Type, 2, 0);
    IncStat(0, Type, 5, 0);
    setQuartetInfo(state().Quartets[0].data());
    currentCandidate().label = 0;
    testsupport::Captured cap;
    EXPECT_EQ(closeSolutionSearch(1, 1, 2, 3, 0), 1);
    EXPECT_EQ(cap.out(), "Quartet 2 had no solution, same SM spectrum found for quartet 0\n"
                         "Quartet 3 previously aborted, same SM spectrum found for quartet 0\n");
    const int expected[] = {4, 6, 6, 6};
    for (int q = 0; q < 4; q++)
        EXPECT_EQ(statusOf(q), expected[q]) << q;
    for (int k : {1, 6, 7})
        EXPECT_EQ(getStat(0, Type, k), 1) << k;
    EXPECT_EQ(getStat(0, Type, 3), 0);
    EXPECT_EQ(rowOf(getProfiles(), p)[ProfileStageField], 2);
    expectBalanced(0);
}

// Quartets 0 and 1 have tadpole values within 10^-7 and equal right-hand sides: one group, whose
// leader is quartet 1 (the smaller orientifold); quartet 0 inherits its verdict by comparison.
// Quartet 2 is a group of its own. Nothing solves, so all end at status 3 after stage 2.
TEST_F(QuartetStages, GroupsCompareWithTheLeader) {
    quartetRow(0, 1, profile(1), 0.5, 7);
    quartetRow(8, 0, profile(2), 0.5 + 5e-8, 7);
    quartetRow(10, 1, profile(3), 0.25, 9);
    for (int q = 0; q < 3; q++)
        Scripts[q].improve = -1;
    const std::string text = runStages(0, 0);
    const std::string header = ">>> Quartet analysis: stage 0 <<<<<<<<<<<<<<<<<<<<<<<<<<<\n"
                               "Number of quartets to be analysed: 3\n"
                               "Set\t  New(sol)\t  Comp(OK)\tLeft\tSolved\tSkip\tAbort\tNo sol.\t"
                               "Tot.\tGlob\n"
                               "2\t     1(0)\t     1(1)\t1\t0\t0\t0\t2\t0\t0\n"
                               "1\t     1(0)\t     0(0)\t0\t0\t0\t0\t1\t0\t0\n"
                               "Time info:\n";
    EXPECT_EQ(text.substr(0, header.size()), header) << text;
    EXPECT_NE(text.find("Loops:                     "), std::string::npos);
    for (int q = 0; q < 3; q++)
        EXPECT_EQ(statusOf(q), 1);
    runStages(1, 2);
    for (int q = 0; q < 3; q++)
        EXPECT_EQ(statusOf(q), 3);
    // Only the last stage counts: the leaders in store mode, the compared quartet in compare mode.
    EXPECT_EQ(getStat(0, Type, 2), 1);
    EXPECT_EQ(getStat(1, Type, 2), 1);
    EXPECT_EQ(getStat(1, Type, 4), 1);
    expectBalanced(0);
    expectBalanced(1);
}

// A stop while the leader of the first group is analysed ends the stage there: the leader, whose
// bound improvement the stop came in, gets no verdict, and it, the quartet compared with it and
// the next group keep their stage; a rerun of the stage takes them up.
TEST_F(QuartetStages, StopEndsTheStageBetweenQuartets) {
    quartetRow(0, 0, profile(1), 0.5, 7);
    quartetRow(8, 0, profile(2), 0.5, 7);
    quartetRow(10, 0, profile(3), 0.25, 9);
    for (int q = 0; q < 3; q++)
        Scripts[q].improve = -1;
    Scripts[0].stops = Scripts[1].stops = true;
    runStages(0, 0);
    clearStop();
    EXPECT_EQ(statusOf(0), 0);
    EXPECT_EQ(statusOf(1), 0);
    EXPECT_EQ(statusOf(2), 0);
    Scripts[0].stops = Scripts[1].stops = false;
    runStages(0, 0);
    for (int q = 0; q < 3; q++)
        EXPECT_EQ(statusOf(q), 1) << q;
}

// A stop during any step of a leader: no later step runs, and the quartet gets no verdict (its
// status stays at the stage), no count, no abort and no ".tpi" record, though boundary a is
// pre-selected so that every closing writes one. The stage run again analyses it in full, as a
// search never stopped does: the loops find no solution, so it goes on to stage 1.
TEST_F(QuartetStages, StoppedQuartetGetsNoVerdict) {
    setBoundary_a_Preselection(0);
    const std::vector<int> all = {InHiddenSector, InBounds, InImprove,    InSimple,
                                  InKernel,       InLoops,  InFinalBounds};
    for (int step : all) {
        SCOPED_TRACE("stopped in step " + std::to_string(step));
        clearTables();
        quartetRow(0, 0, profile(1), 0.5, 7);
        quartetRow(8, 0, profile(2), 0.25, 9);
        // Kernel loops that are too short to run at once lead to the final bounds.
        Scripts[0].kernel = step == InFinalBounds ? 0 : -3;
        Scripts[0].stopIn = step;
        std::filesystem::remove(getCurrentOutputFileName(".tpi"));
        const std::string said = runStages(0, 0);
        clearStop();
        ASSERT_FALSE(Ran.empty());
        EXPECT_EQ(Ran.back(), step) << "a step ran after the stop";
        EXPECT_EQ(statusOf(0), 0);
        EXPECT_EQ(statusOf(1), 0);
        for (int k = 1; k <= 7; k++)
            EXPECT_EQ(getStat(0, Type, k), 0) << "counter " << k;
        EXPECT_EQ(getAbortCount(), 0);
        EXPECT_EQ(said.find("aborted"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(getCurrentOutputFileName(".tpi")))
            << fileText(getCurrentOutputFileName(".tpi"));
        Scripts[0].stopIn = -1;
        Ran.clear();
        runStages(0, 0);
        EXPECT_EQ(statusOf(0), 1);
        EXPECT_EQ(statusOf(1), 1);
    }
}

// A stage without waiting quartets prints its frame and analyses nothing.
TEST_F(QuartetStages, EmptyStage) {
    quartetRow(0, 0, profile(1), 0.5, 1, 4);
    const std::string text = runStages(1, 1);
    EXPECT_NE(text.find("Number of quartets to be analysed: 0\n"), std::string::npos);
    EXPECT_EQ(text.find("\n1\t"), std::string::npos) << text;
    EXPECT_NE(text.find("Time info:\n"), std::string::npos);
}

// The leader is solved; the other quartet of its profile is done, and the quartet of another
// profile with the same right-hand side, compared while nothing was stored, stays at the stage
// and is solved on its own in a second pass.
TEST_F(QuartetStages, UndecidedComparisonLeadsALaterPass) {
    const int p = profile(1);
    quartetRow(0, 0, p, 0.5, 7);
    quartetRow(8, 1, profile(2), 0.5, 7);
    quartetRow(12, 1, p, 0.1, 3);
    Scripts[0].simple = 1;
    Scripts[1].improve = -1;
    const std::string text = runStages(0, 0);
    EXPECT_NE(text.find("Completed=0; Aborted=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2\t     2(1)\t     1(0)\t0\t1\t0\t0\t1\t0\t0\n"), std::string::npos)
        << text;
    EXPECT_EQ(statusOf(0), 4);
    EXPECT_EQ(statusOf(1), 1);
    EXPECT_EQ(statusOf(2), 6);
    EXPECT_EQ(rowOf(getProfiles(), p)[ProfileStageField], 0);
    EXPECT_EQ(getStat(0, Type, 1), 1);
    EXPECT_EQ(getStat(0, Type, 6), 1);
    EXPECT_EQ(getStat(1, Type, 7), 1);
}

// Two quartets of different profiles share their equations, and the first bound analysis of each
// solves it. The second, solved so while it waits in compare mode, is closed as solved there
// instead of staying at the stage and being solved again as a later leader: each quartet's
// solution is handed on once, and the type counts two solutions.
TEST_F(QuartetStages, QuartetSolvedByItsBoundsInCompareModeIsClosed) {
    quartetRow(0, 0, profile(1), 0.5, 7);
    quartetRow(8, 1, profile(2), 0.5, 7);
    Scripts[0].bounds = Scripts[1].bounds = -4;
    const std::string text = runStages(0, 2);
    EXPECT_NE(text.find("\n2\t     1(1)\t     1(1)\t0\t2\t0\t0\t0\t2\t0\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Completed=0; Aborted=0"), std::string::npos) << text;
    EXPECT_EQ(Handed[0], 1);
    EXPECT_EQ(Handed[1], 1);
    EXPECT_EQ(getSolutionCountPerType(), 2);
    EXPECT_EQ(statusOf(0), StatusSolved);
    EXPECT_EQ(statusOf(1), StatusSolved);
    EXPECT_EQ(getStat(0, Type, 1), 1);
    EXPECT_EQ(getStat(1, Type, 3), 1);
    EXPECT_EQ(getStat(1, Type, 6), 1);
    expectBalanced(0);
    expectBalanced(1);
}

// With "SM_search No_frac" on, stage 0 is the last stage: a quartet without solution there ends
// at status 3 and is counted, so the type's counters balance.
TEST_F(QuartetStages, NoFracMakesStageZeroTheLast) {
    setIntPar("SM_search No_frac", 1);
    quartetRow(0, 0, profile(1), 0.5, 7);
    quartetRow(8, 0, profile(2), 0.5, 7);
    Scripts[0].improve = Scripts[1].improve = -1;
    const std::string text = runStages(0, 0);
    EXPECT_NE(text.find("\n2\t     1(0)\t     1(1)\t0\t0\t0\t0\t2\t0\t0\n"), std::string::npos)
        << text;
    EXPECT_EQ(statusOf(0), 3);
    EXPECT_EQ(statusOf(1), 3);
    EXPECT_EQ(getStat(0, Type, 2), 1);
    EXPECT_EQ(getStat(0, Type, 4), 1);
    expectBalanced(0);
}

// An aborted loop search: recorded as aborted while the profile is unsolved and no simple
// configuration met the equations, else passed on to the next stage.
TEST_F(QuartetStages, AbortedLoops) {
    struct Case {
        int pre;
        bool profileSolved;
        int status;
        int aborted;
    };
    const Case cases[] = {{0, false, 5, 1}, {0, true, 1, 0}, {2, false, 1, 0}};
    for (const Case& c : cases) {
        clearTables();
        const int p = profile(1);
        if (c.profileSolved)
            rowOf(getProfiles(), p)[ProfileStageField] = 0;
        quartetRow(0, 0, p, 0.5, 7);
        Scripts[0] = {0, 0, c.pre, 0, -2};
        runStages(0, 0);
        EXPECT_EQ(statusOf(0), c.status) << c.pre;
        EXPECT_EQ(getAbortCount(), c.aborted) << c.pre;
        EXPECT_EQ(getStat(0, Type, 5), c.aborted) << c.pre;
    }
}

// An invalid loop code closes the quartet as aborted, so the stage ends. The count is the
// user's; the internal codes of the closing are no line of the output.
TEST_F(QuartetStages, InvalidLoopCodeAbortsTheQuartet) {
    quartetRow(0, 0, profile(1), 0.5, 7);
    Scripts[0].loops = 0;
    const std::string text = runStages(0, 0);
    EXPECT_EQ(text.find("AbortCount"), std::string::npos) << text;
    EXPECT_EQ(text.find("rc=5"), std::string::npos) << text;
    EXPECT_EQ(statusOf(0), 5);
    EXPECT_EQ(getAbortCount(), 1);
    expectBalanced(0);
}

// A record is written for a pre-selected boundary a; a quick one without solution is not.
TEST_F(QuartetStages, ProgressRecords) {
    quartetRow(0, 0, profile(1), 0.5, 7);
    Scripts[0] = {0, 0, 0, -3, -1};
    runStages(0, 0);
    EXPECT_FALSE(std::filesystem::exists(getCurrentOutputFileName(".tpi")));
    state().Quartets[0][StatusField] = 0;
    setBoundary_a_Preselection(0);
    runStages(0, 0);
    const std::string text = fileText(getCurrentOutputFileName(".tpi"));
    const std::string dots(53, '.');
    EXPECT_EQ(
        text.rfind(dots + " \nIntersection (0,2,4,6) (Inv: 12, ori: 3, type: 1) started at ", 0),
        0u)
        << text;
    // Entries after the first hundredth of a second carry their time.
    for (const char* line :
         {"\nStorage mode: store solution ", "\nEquations stored ",
          "\nStarting tadpole loop analysis (MAXTIME=10) ", "\nSolution search closed at 68, rc=2 ",
          "\nBoundary preselection: 0, -1, -1, -1 ", "\nBoundaries (0,2,4,6) ", "\nFinished "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    const std::string tail = "\n\n" + dots + "\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

// One equation (Ishibashi 0), crosscap 0.5 (negated for the identity), positive tension, R 0.2 on
// a and a', 0.4 on b its own image, 0.3 on c and c', 0.1 on d and d':
// 4(-0.5) + 3(0.4) + 2(0.4) + 0.6 + 0.2 = 0.8.
TEST(QuartetRHS, IdentityEntry) {
    const double R[] = {0.2, 0.2, 0.4, 0.3, 0.3, 0.1, 0.1};
    const int labels[] = {0, 1, 2, 2, 3, 4, 5, 6};
    auto reflection = [&](int x) { return Complex{R[x], 0.0}; };
    const Complex v = tadpoleRHSEntry(1, {-0.5, 0.0}, labels, reflection);
    EXPECT_EQ(IntegerPart(v.re * 1e6), 800000);
    EXPECT_EQ(IntegerPart(v.im * 1e6), 0);
    // A weak stack with a distinct image counts twice; a negative tension flips the crosscap.
    const int unitary[] = {0, 1, 2, 3, 3, 4, 5, 6};
    const Complex u = tadpoleRHSEntry(-1, {-0.5, 0.25}, unitary, [](int x) {
        return Complex{0.1 * x, 0.01};
    });
    EXPECT_NEAR(u.re, 2.0 + 3 * 0.1 + 2 * 0.2 + 2 * 0.3 + 0.3 + 0.4 + 0.5 + 0.6, 1e-12);
    EXPECT_NEAR(u.im, -1.0 + 0.01 * (3 + 3 + 2 + 2 + 4), 1e-12);
}

} // namespace

namespace {

// A search stopped after its first solution and resumed elects the leaders of the search never
// stopped, at stage 0. Quartet 0 (profile A, right-hand side 30) is a group of its own and solved first, which
// numbers its right-hand side first; in the next group (profile B) quartets 1 and 2 (right-hand
// side 10) then lead quartet 3 (30, the smaller number), so quartet 1 is solved and 2 and 3 are
// done. Skipped for its profile on file, quartet 0 would leave 30 the larger number, and quartet 3
// would be solved in its place, another quartet of the same profile.
TEST_F(QuartetStages, ResumedSearchElectsTheLeadersOfASearchNeverStopped) {
    const int A = profile(1), B = profile(2);
    quartetRow(0, 0, A, 0.9, 30);
    quartetRow(2, 0, B, 0.5, 10);
    quartetRow(4, 0, B, 0.5, 10);
    quartetRow(6, 0, B, 0.5, 30);
    for (int q = 0; q < 4; q++)
        Scripts[q].simple = 1;
    const std::vector<int> expected = {StatusSolved, StatusSolved, StatusDone, StatusDone};
    const auto statuses = [this] {
        std::vector<int> v;
        for (int q = 0; q < 4; q++)
            v.push_back(statusOf(q));
        return v;
    };
    runStages(0, 0);
    EXPECT_EQ(statuses(), expected);
    // The resumed search: the stages anew, with profile A read back from ".msol".
    for (QuartetRow& q : state().Quartets) {
        q[StatusField] = 0;
        q[RHSField] = -1;
    }
    for (int p : {A, B})
        rowOf(getProfiles(), p)[ProfileStageField] = ProfileStatus;
    std::vector<int> line(70, 0);
    line[0] = 70;
    std::copy_n(rowOf(getProfiles(), A), ProfileSize, line.begin() + 1);
    line[69] = 74581;
    std::ofstream(getCurrentOutputFileName(".msol")) << msolLine(line);
    state().Fresh = false;
    {
        testsupport::Captured cap;
        EXPECT_EQ(registerPreviousSolutions(0), 1);
    }
    EXPECT_EQ(stageOnFile(A), 0);
    runStages(0, 0);
    state().Fresh = true;
    EXPECT_EQ(statuses(), expected);
}

} // namespace

namespace {

// The equation store on the tadpole system of su(3) level 1 (bosonic): one row N_0/2 + N = 2048
// over the loop variables N_0/2 (Sp on boundary 0) and N (U on the pair 1, 2), whose columns are
// the same. Each check runs in a child process, so that the theory it builds stays out of the
// other tests of this program.
class EquationStore : public tadpoletest::TadpoleTest {
protected:
    void SetUp() override {}
    void TearDown() override {}
    template <class F> void inChild(F&& check) {
        const std::string out = testsupport::stdoutOfChild([&] {
            start();
            if (!HasFailure())
                check();
            std::printf("%s\n", HasFailure() ? "child failed" : "child passed");
            std::fflush(stdout);
        });
        EXPECT_TRUE(testsupport::contains(out, "child passed")) << out;
    }
    void start() {
        BoundaryTest::SetUp();
        if (!findInternalParameter("Tadpole show_solution"))
            addInternalParameter("Tadpole show_solution", "0", 'i', 0);
        startWithEquations(1, 2, 1, 2);
        context.Bnd = 3;
        state().SD = &context;
        currentCandidate().boundaries = {0, 0, 1, 2, 2, 1, 0, 0};
        analyse_solution(nullptr);
        setAnalysisFunction(keep);
        initTadpoleProgressInfo();
        storeTadpoleEquations(StoreReset, nullptr);
    }
    // The multiplicities per boundary label of each configuration the comparison hands on.
    static int keep(ChanPatonData* CPD) {
        Handed.push_back(std::vector<int>(CPD->CPmults.begin(), CPD->CPmults.begin() + 3));
        return 1;
    }
    static bool buffered(const char* text) { return checkTadpoleProgressInfo(text) != 0; }
    static int compare() {
        testsupport::Captured cap;
        return storeTadpoleEquations(StoreCompare, nullptr);
    }
    static double& entry(int row, int col) {
        EquationData& ED = *getTadpoleEquationPointer();
        return ED.Equations.X[row * ED.Ncol + col];
    }

    static inline std::vector<std::vector<int>> Handed;
    SearchData context;
};

TEST_F(EquationStore, NothingToCompareUntilStored) {
    inChild([&] {
        EXPECT_EQ(storeTadpoleEquations(StoreQuery, nullptr), -1);
        EXPECT_EQ(compare(), CompareDiffering);
        EXPECT_FALSE(buffered("identical"));
        EXPECT_EQ(storeTadpoleEquations(StoreEquations, nullptr), 0);
        EXPECT_EQ(storeTadpoleEquations(StoreQuery, nullptr), 1);
        EXPECT_TRUE(buffered("Equations stored"));
        storeTadpoleEquations(StoreReset, nullptr);
        EXPECT_EQ(storeTadpoleEquations(StoreQuery, nullptr), -1);
        testsupport::Captured cap;
        EXPECT_EQ(storeTadpoleEquations(10, nullptr), -2);
    });
}

// Identical equations inherit the leader's verdict; a leader without verdict leaves the compared
// quartet undecided.
TEST_F(EquationStore, IdenticalEquationsInheritTheVerdict) {
    inChild([&] {
        storeTadpoleEquations(StoreEquations, nullptr);
        struct Case {
            int verdict;
            int result;
        };
        const Case cases[] = {{StoreCompletedWithoutSolution, CompareNoSolution},
                              {StoreAborted, CompareAborted},
                              {StoreAbortedToNextStage, ComparePassedOn},
                              {StoreSolved, CompareUndecided}};
        for (const Case& c : cases) {
            storeTadpoleEquations(c.verdict, nullptr);
            EXPECT_EQ(compare(), c.result) << c.verdict;
        }
        EXPECT_TRUE(buffered("Equations identical to stored ones ([0,1,2,0])"));
        EXPECT_TRUE(Handed.empty());
    });
}

// A changed right-hand side or a changed column makes the equations differ.
TEST_F(EquationStore, ChangedEquationsDiffer) {
    inChild([&] {
        storeTadpoleEquations(StoreEquations, nullptr);
        storeTadpoleEquations(StoreCompletedWithoutSolution, nullptr);
        struct Case {
            int col;
            const char* said;
        };
        for (const Case& c : {Case{2, "RHS not identical to stored equations"},
                              Case{0, "Equations not identical"}}) {
            const double old = entry(0, c.col);
            entry(0, c.col) = old + 1;
            EXPECT_EQ(compare(), CompareDiffering) << c.said;
            EXPECT_TRUE(buffered(c.said)) << c.said;
            entry(0, c.col) = old;
        }
        EXPECT_EQ(compare(), CompareNoSolution);
    });
}

// A solution of the leader is handed on for the compared quartet with the value of each variable,
// also where two variables have the same column; after the store stops accepting, none is kept.
TEST_F(EquationStore, StoredSolutionsAreHandedOn) {
    inChild([&] {
        storeTadpoleEquations(StoreEquations, nullptr);
        std::vector<int> sol{2000, 1048, 1048};
        storeTadpoleEquations(StoreSolution, sol.data());
        EXPECT_TRUE(buffered("Solution stored for comparison"));
        storeTadpoleEquations(StoreStopAccepting, nullptr);
        std::vector<int> late{0, 2048, 2048};
        storeTadpoleEquations(StoreSolution, late.data());
        storeTadpoleEquations(StoreSolved, nullptr);
        EXPECT_EQ(compare(), CompareSolved);
        EXPECT_EQ(Handed, std::vector<std::vector<int>>{sol});
    });
}

} // namespace
