// The commands on P and the checks of modular data, called as the interpreter calls them: what
// they print on real blocks and what they refuse.
#include "CommandsTestHelpers.h"
#include "StopMoments.h"

#include "base/Memory.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "commands/CommandsAlgebraInvariants.h"
#include "commands/CommandsChecks.h"
#include "commands/CommandsInvariants.h"
#include "commands/CommandsModular.h"
#include "store/Storemanager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using cmdtest::call;
using cmdtest::Captured;
using cmdtest::has;

namespace {

class CheckCommands : public testing::Test {
protected:
    void SetUp() override {
        cmdtest::startSingleAlgebraMode();
        // The work area the printers write into, as start-up makes it.
        static const bool made = initMemory("ModText", 'c', 0, 50000) != nullptr;
        ASSERT_TRUE(made);
    }
    void TearDown() override { cmdtest::withdrawTheory(); }
    void use(int type, int rank, int level) {
        commands::makeBlockCurrent(SM_getData(type, rank, level));
        Captured quiet;
        COM_compute(nullptr, 0);
    }
};

TEST_F(CheckCommands, ModularAndHopfReportsOnAFixedPointTheory) {
    use(1, 1, 4);
    Captured modular;
    EXPECT_EQ(call(COM_check_mod, "modular", {}), 0);
    EXPECT_TRUE(modular.out().starts_with("ST^3 = S^2 and unitarity test OK\nAll trace tests OK\n"
                                          "Maximal deviation: "))
        << modular.out();
    Captured hopf;
    EXPECT_EQ(call(COM_check_hopf, "hopf", {}), 0);
    EXPECT_TRUE(hopf.out().starts_with("All tests OK\nMaximal deviation: ")) << hopf.out();
}

// A check stopped by the user (here before it starts) has no report: it says so in one line
// instead of printing an empty one.
TEST_F(CheckCommands, StoppedModularCheckSaysSoInsteadOfAnEmptyLine) {
    use(1, 1, 4);
    std::string said;
    {
        Captured stopped;
        clearStop(); // an earlier test may have left a stop announced
        stopSignal = 1;
        EXPECT_EQ(call(COM_check_mod, "modular", {}), 0);
        clearStop();
        said = stopped.out();
    }
    // What a wipe of a standing progress line leaves before it does not count.
    EXPECT_EQ(said.substr(said.find_last_of('\r') + 1), "Modular check interrupted\n");
}

// A check stopped at any moment, by Ctrl-C or by the answer "No", gives no verdict made from the
// part it did; unstopped it gives its verdict. su(2) at level 4 has the fields of Dynkin labels
// 0, 4, 1, 3, 2; the last is fixed by the current, with indicator (-1)^(k/2) = 1. At level 2
// (labels 0, 2, 1) that indicator is -1, so that a ratio of stopped coefficients, 1, differs.
TEST_F(CheckCommands, StoppedModularDataChecksGiveNoVerdict) {
    struct Case {
        const char* name;
        int level;
        COM handler;
        std::vector<int> args;
        const char* whole; // in what the unstopped check says
        std::vector<std::string> verdicts;
    };
    const Case cases[] = {
        {"check hopf", 4, COM_check_hopf, {}, "All tests OK", {"All tests OK", "deviation"}},
        {"check modular", 4, COM_check_mod, {}, "unitarity test OK", {"test", "deviation"}},
        {"check unitarity", 4, COM_check_unit, {}, "Unitarity test OK", {"Unitarity test"}},
        {"check unitarity 2 3", 4, COM_check_unit, {2, 3}, "Unitarity test OK", {"Unitarity"}},
        {"check symmetry", 4, COM_check_sym, {}, "S is symmetric", {"symmetric"}},
        {"check orbits", 4, COM_check_orb, {}, "", {"Fusion problem"}},
        {"check eta", 2, COM_checkEtaRelation, {}, "2 1: -1 -1\n", {}},
        {"check algebra 1 1", 4, COM_check_alg, {1, 1}, "Algebra OK", {"Algebra"}},
        {"check invariant", 4, COM_check_invariant, {}, "invariance OK", {"invarian", "failures"}},
        // Spin 1/2 is pseudo-real.
        {"get g_schur 2 0", 4, COM_get_GenSchur, {2, 0}, "Z(2,0) = -1\n", {"Z("}},
    };
    if (findInternalParameter("Autostore"))
        setIntPar("Autostore", 0); // a checked invariant is said to pass, not stored
    for (const Case& c : cases) {
        const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment(
            [&] {
                use(1, 1, c.level);
                CFTChanged(); // every run prepares S afresh
            },
            [&] {
                // The invariant to check is the D-type one, |x0 + x4|^2 + 2 |x2|^2.
                if (c.handler == COM_check_invariant)
                    cmdtest::callWithTexts(c.handler, "invariant", {"(0+1)^2+2*(4)^2"});
                else
                    call(c.handler, "check", c.args);
            });
        EXPECT_TRUE(has(runs.whole, c.whole)) << c.name << "\n" << runs.whole;
        testsupport::expectNoVerdictWhenStopped(runs, c.verdicts, c.name);
    }
}

// The clock readings after the stop: a loop that goes on after it reads the clock at each of its
// later percentage steps.
int readingsAfterStop = 0;
std::clock_t clockCountingAfterStop() {
    if (stopSignal)
        ++readingsAfterStop;
    testsupport::momentPassed();
    return 0;
}

// "check pmat" computes every element of P: on su(2) at level 60, 3,721 of them, enough for a
// progress display. A stop at any clock reading ends it at its next element: the ends of the
// displays open at the stop (its own, and that of the set-up of P inside it) are the readings
// after it, where a loop that ran on would read the clock at each later percentage step.
TEST_F(CheckCommands, AStoppedCheckOfPEndsAtItsNextElement) {
    use(1, 1, 60);
    int stops = 0;
    for (int moment = 1;; moment++) {
        CFTChanged();
        clearStop();
        readingsAfterStop = 0;
        testsupport::readingsBeforeStop = moment;
        setProcessorClock(clockCountingAfterStop);
        {
            Captured quiet;
            call(COM_check_pmat, "check pmat", {});
        }
        setProcessorClock(nullptr);
        testsupport::readingsBeforeStop = 0;
        const bool stopped = stopSignal != 0;
        clearStop();
        if (!stopped)
            break;
        stops++;
        EXPECT_LE(readingsAfterStop, 2) << "stopped at clock reading " << moment;
    }
    EXPECT_GT(stops, 10);
}

// A check run inside a longer computation's display and stopped at any moment ends its own
// display only: the stop has ended it already, so the display around it stays for its owner to
// end, once, and no display is ended in place of another.
TEST_F(CheckCommands, AStoppedCheckLeavesTheDisplayAroundItToItsOwner) {
    const COM handlers[] = {COM_check_hopf, COM_check_unit, COM_check_mod};
    for (COM handler : handlers) {
        const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment(
            [&] {
                use(1, 1, 4);
                CFTChanged();
            },
            [&] {
                startProgressInfo("Outer", 1e6, 1);
                call(handler, "check", {});
                stopProgressInfo("Outer");
            });
        ASSERT_TRUE(runs.ended);
        for (const std::string& said : runs.stopped) {
            EXPECT_FALSE(has(said, "Process mismatch")) << said;
            std::size_t ends = 0;
            for (const std::string& line : testsupport::shownLines(said))
                ends += line.starts_with("Outer interrupted") || line.starts_with("Outer completed");
            EXPECT_EQ(ends, 1u) << said;
        }
    }
}

// A second of processor time at each reading: a loop of thousands of steps is expected to take
// minutes at its tenth step, and asks whether to go on.
long slowMicroseconds = 0;
std::clock_t slowClock() {
    return slowMicroseconds += 1000000;
}

// The answer "No" when the first trace check asks whether to go on: its display says it was
// interrupted and the report ends with its "aborted", without the checks after it and without a
// summary. su(2) at level 12: 13 fields, 2197 triples, a display at the terminal.
TEST_F(CheckCommands, NoAtTheTraceCheckQuestionEndsTheCheckWithoutVerdict) {
    use(1, 1, 12);
    for (const char* name : {"interactive", "math"})
        if (!findInternalParameter(name))
            addInternalParameter(name, "OFF", 't', 0);
    int* interactive = static_cast<int*>(getIntParPointer("interactive"));
    initializeTerminal();
    *interactive = 1;
    setProcessorClock(slowClock);
    clearStop();
    std::string out, err;
    {
        testsupport::StdinText answer("no\n");
        Captured cap;
        EXPECT_EQ(call(COM_check_hopf, "hopf", {}), 0);
        out = cap.out();
        err = cap.err();
    }
    *interactive = 0;
    setProcessorClock(nullptr);
    EXPECT_EQ(stopSignal, 1);
    clearStop();
    EXPECT_TRUE(has(err, "Process: Checking Tr(S) and Tr(ST); Expected total time")) << err;
    EXPECT_TRUE(has(out, "Checking Tr(S) and Tr(ST) interrupted; Total time")) << out;
    EXPECT_TRUE(out.ends_with("\naborted\n\n")) << out;
    EXPECT_FALSE(has(out, "Tr(S^2T^n)")) << out;
    EXPECT_FALSE(has(out, "All tests OK")) << out;
    EXPECT_FALSE(has(out, "Maximal deviation")) << out;
}

// The mirrored element of a row and column both printed appears once.
TEST_F(CheckCommands, PmatrixPrintsTheUpperTriangle) {
    use(1, 1, 2);
    Captured all;
    EXPECT_EQ(call(COM_pmatrix, "pmatrix", {}), 0);
    int lines = 0;
    for (char c : all.out())
        lines += c == '\n';
    EXPECT_EQ(lines, 6 + 2) << all.out();
    EXPECT_TRUE(has(all.out(), "P(0,2)")) << all.out();
    EXPECT_FALSE(has(all.out(), "P(2,0)")) << all.out();
    Captured row;
    EXPECT_EQ(call(COM_pmatrix, "pmatrix", {2}), -1);
    EXPECT_TRUE(has(row.out(), "P(2,0)")) << row.out();
}

// A listing of S, P or fusion products begun while a stop is requested prints none of its
// elements, neither a value nor the text a stopped element left in the work area.
TEST_F(CheckCommands, AListingBegunWhileAStopIsRequestedPrintsNothing) {
    use(1, 1, 4);
    struct Case {
        const char* name;
        COM handler;
        std::vector<int> args;
    } cases[] = {
        {"fusion", COM_fusion, {}},        {"fusion", COM_fusion, {2}},
        {"fusion", COM_fusion, {1, 1, 0}}, {"pmatrix", COM_pmatrix, {}},
        {"pfusion", COM_pfusion, {}},      {"pfusion", COM_pfusion, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        {
            // What an earlier element left in the work area.
            Captured earlier;
            call(COM_fusion, "fusion", {2, 2});
        }
        Captured stopped;
        clearStop();
        stopSignal = 1;
        call(c.handler, c.name, c.args);
        clearStop();
        for (const char* element : {" x (", "P(", "N_", "Y_"})
            EXPECT_FALSE(has(stopped.out(), element)) << c.name << " " << c.args.size() << "\n"
                                                      << stopped.out();
    }
}

// Stopped at any element, a whole-table listing ends there: it prints the elements before it, in
// their order and each once, and neither the one in hand nor any after it.
TEST_F(CheckCommands, AStoppedListingEndsAtTheElementInHand) {
    use(1, 1, 4);
    const std::vector<int> all = commands::fieldsOf(nullptr, 0, 0);
    char* text = commands::modText(2000);
    struct Case {
        const char* name;
        bool skipMirrors;
        void (*make)(char*, int, int);
    } cases[] = {
        {"S", true, [](char* t, int i, int j) { displayS(t, i, j); }},
        {"P", true, [](char* t, int i, int j) { displayP(t, i, j); }},
        {"fusion", true, [](char* t, int i, int j) { compF(t, i, j, 0); }},
        {"P-fusion", false, [](char* t, int i, int j) { compFp(t, i, j, 0); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> whole;
        {
            Captured cap;
            commands::printPairs(all, all, c.skipMirrors, text, [&](char* t, int i, int j) {
                c.make(t, i, j);
                whole.push_back(t);
            });
        }
        ASSERT_GT(whole.size(), 5u) << c.name;
        // The stop comes as element k is begun, or once its text is made.
        for (bool afterwards : {false, true})
            for (std::size_t k = 0; k < whole.size(); k++) {
                std::size_t made = 0;
                Captured cap;
                clearStop();
                commands::printPairs(all, all, c.skipMirrors, text, [&](char* t, int i, int j) {
                    if (made == k && !afterwards)
                        stopSignal = 1;
                    c.make(t, i, j);
                    if (made++ == k && afterwards)
                        stopSignal = 1;
                });
                clearStop();
                std::string expected;
                for (std::size_t e = 0; e < k; e++)
                    expected += whole[e];
                EXPECT_EQ(cap.out(), expected)
                    << c.name << " stopped at " << k << " " << afterwards;
            }
    }
}

TEST_F(CheckCommands, FixedPointFusionRefusals) {
    use(1, 1, 3);
    {
        Captured noFixedPoints;
        EXPECT_EQ(call(COM_fp_fusion, "fp_fusion", {1, 0, 0, 0}), 1);
        EXPECT_TRUE(has(noFixedPoints.err(), "Current 1 has no fixed points"))
            << noFixedPoints.err();
    }
    use(1, 1, 4);
    Captured notFixed;
    EXPECT_EQ(call(COM_fp_fusion, "fp_fusion", {1, 0, 4, 2}), 1);
    EXPECT_TRUE(has(notFixed.err(), "Current 1 does not fix field 2")) << notFixed.err();
}

// E7 and E8 lack the analytic S and are refused; E6 is not refused: the computation itself says
// what it cannot do.
TEST_F(CheckCommands, GaussSumCheckOfExceptionalAlgebras) {
    for (int rank : {7, 8}) {
        use(5, rank, 1);
        Captured refused;
        EXPECT_EQ(call(COM_brix, "P-Gauss", {0, 0}), 1);
        EXPECT_TRUE(has(refused.err(), "This command is not available for this algebra"));
    }
    use(5, 6, 1);
    Captured runs;
    call(COM_brix, "P-Gauss", {0, 0});
    EXPECT_FALSE(has(runs.err(), "This command is not available")) << runs.err();
    EXPECT_TRUE(has(runs.err(), "Analytic S for exceptional type E not available")) << runs.err();
}

// Resolved fusion and the eta relation need the fixed-point theories of a single block.
TEST_F(CheckCommands, SingleBlockChecksAreRefusedInTensorMode) {
    cmdtest::installTheory();
    setCosetMode(1);
    Captured single;
    EXPECT_EQ(call(COM_check_fusion, "fusion", {0, 0, 0}), 1);
    EXPECT_TRUE(has(single.err(), "This command works only in single algebra mode"));
    Captured eta;
    EXPECT_EQ(call(COM_checkEtaRelation, "eta", {}), 1);
    EXPECT_TRUE(has(eta.err(), "Feature not available for tensor products"));
    setCosetMode(0);
}

// The sign of the Gauss sum: (-1)^((a, b + rho) + c |a|^2 / 2). For su(2) with a = alpha (Dynkin
// label 2, |alpha|^2 = 2) and b = 0 the exponent is 1 + c.
TEST(PmatrixSign, Su2Exponent) {
    const double alpha[] = {2.0}, zero[] = {0.0};
    EXPECT_EQ(getPmatrixSign(1, 1, alpha, zero, 6), -1);
    EXPECT_EQ(getPmatrixSign(1, 1, alpha, zero, 5), 1);
    EXPECT_EQ(getPmatrixSign(1, 1, zero, zero, 5), 1);
}

} // namespace
