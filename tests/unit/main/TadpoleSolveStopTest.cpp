// "solve tadpole" stopped by the user says one thing: that it was interrupted, not a verdict as
// well. su(3) at level 9 with unitary stacks only has seven few-brane solutions; the stop is
// raised while the second is analysed, as Ctrl-C during its printing would. The next solve, at
// a new line, finds all seven.
#include "main/MainTestHelpers.h"

#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "main/TarvikStartup.h"
#include "string/TadpoleSolver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::occurrences;

int analysed = 0;
int stopAtTheSecond(ChanPatonData*) {
    if (++analysed == 2)
        stopSignal = 1;
    return 1;
}

TEST(TadpoleSolveStop, AStoppedSolveSaysItWasInterruptedAndNothingElse) {
    maintest::startUp();
    const std::string out = testsupport::stdoutOfChild([] {
        maintest::atThePrompt();
        for (const char* line : {"algebra a 2 9", "set Tadpole unitary_groups_only on",
                                 "set Tadpole completeness 1", "set Tadpole show_solution on"})
            executeCommandLine(line);
        setAnalysisFunction(stopAtTheSecond);
        std::printf("FIRST\n");
        executeCommandLine("solve tadpole");
        clearStop();
        resetAnalysisFunction();
        std::printf("SECOND\n");
        executeCommandLine("solve tadpole");
        std::fflush(stdout);
    });
    const std::size_t first = out.find("FIRST\n"), second = out.find("SECOND\n");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    const std::string stopped = out.substr(first, second - first), whole = out.substr(second);
    EXPECT_EQ(occurrences(stopped, "\"solve tadpole\" interrupted\n"), 1) << stopped;
    EXPECT_EQ(occurrences(stopped, " --- Solution (CP multiplicities):"), 2) << stopped;
    for (const char* verdict : {"solved", "found", "Search interrupted", "No solution"})
        EXPECT_EQ(stopped.find(verdict), std::string::npos) << verdict << "\n" << stopped;
    EXPECT_EQ(occurrences(whole, " --- Solution (CP multiplicities):"), 7) << whole;
    EXPECT_NE(whole.find("7 tadpole solutions found\n"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("interrupted"), std::string::npos) << whole;
}

} // namespace
