// "solve tadpole" under "Super" on su(2) at level 3, which has no superstring data: reading them
// switches "Super" off before the question whether to go on despite the inconsistent space-time.
// Answered "No", the command goes no further and "Super" is on again; an answer that goes on
// leaves the bosonic reading in force for the solve.
#include "main/MainTestHelpers.h"

#include "base/Parameters.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(TadpoleReadingRefusal, ARefusedSolveLeavesSuperAsItWas) {
    maintest::startUp();
    struct Case {
        const char* answers;
        const char* superAfter;
    };
    // Input that ends at the question refuses as "No" does.
    for (const Case& c : {Case{"n\n", "Super after: 1"}, Case{"y\n", "Super after: 0"},
                          Case{"", "Super after: 1"}}) {
        const std::string out = testsupport::stdoutOfChild([&] {
            maintest::answersOnStdin(c.answers);
            maintest::atThePrompt();
            setIntPar("interactive", 1);
            executeCommandLine("algebra a 1 3");
            executeCommandLine("set Super on");
            executeCommandLine("solve tadpole");
            std::printf("\nSuper after: %d\n", *static_cast<const int*>(getIntParPointer("Super")));
            std::fflush(stdout);
        });
        EXPECT_NE(out.find("Space-time inconsistent; continue anyway?"), std::string::npos)
            << "answers \"" << c.answers << "\"\n"
            << out;
        EXPECT_NE(out.find(c.superAfter), std::string::npos) << "answers \"" << c.answers << "\"\n"
                                                             << out;
    }
}

// "Stop" leaves the command for a nested terminal loop, which never returns to it: the command is
// said to be interrupted, as Ctrl-C at the question says it, "Super" is on again in that loop, and
// the next solve asks again instead of solving the bosonic reading.
TEST(TadpoleReadingRefusal, TheAnswerStopLeavesSuperAsItWas) {
    maintest::startUp();
    const std::string out = testsupport::stdoutOfChild([&] {
        maintest::answersOnStdin("stop\nshow super\nsolve tadpole\nno\nquit\n");
        maintest::atThePrompt();
        setIntPar("interactive", 1);
        executeCommandLine("algebra a 1 3");
        executeCommandLine("set Super on");
        executeCommandLine("solve tadpole");
    });
    const std::string question = "Space-time inconsistent; continue anyway?";
    const std::size_t first = out.find(question);
    ASSERT_NE(first, std::string::npos) << out;
    const std::size_t back = out.find("Superstring mode switched back on.\n", first);
    ASSERT_NE(back, std::string::npos) << out;
    EXPECT_EQ(out.find("\"solve tadpole\" interrupted\n", back),
              back + std::string("Superstring mode switched back on.\n").size())
        << out;
    EXPECT_EQ(testsupport::occurrences(out, "interrupted"), 1) << out;
    EXPECT_NE(out.find("ON\n", back), std::string::npos) << out;
    EXPECT_NE(out.find(question, back), std::string::npos) << out;
}

} // namespace
