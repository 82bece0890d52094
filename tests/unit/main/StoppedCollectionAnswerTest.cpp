// The answer "Stop" to a question asked inside a collection of simple-current invariants (here by
// the loop command the user set, at the second invariant) leaves the collection for a nested
// terminal loop that never returns to it. That loop is where the user goes on: the store is as the
// collection found it, and a collection may run again, as after a stop that ends the command.
#include "main/MainTestHelpers.h"

#include "StopAnswer.h"

#include "base/Parameters.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/Invariants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Asks at the second invariant, when the collection has stored one.
int calls = 0;
int askingCommand(void**, int parnum) {
    if (++calls == 2)
        testsupport::askAQuestion();
    return -parnum;
}

TEST(StoppedCollectionAnswer, TheNestedLoopHasTheStoreAsBeforeAndMayCollectAgain) {
    maintest::startUp();
    const std::string out = testsupport::stdoutOfChild([] {
        maintest::answersOnStdin("stop\n");
        maintest::atThePrompt();
        setIntPar("interactive", 1);
        initCommand("ask", "", askingCommand, "");
        executeCommandLine("algebra a 1 4");
        std::printf("@before@\n");
        executeCommandLine("total invariants");
        executeCommandLine("set loop_command ask");
        setNestedTerminalLoop([] {
            setLoopCommand(nullptr);
            std::printf("@nested loop@\n");
            executeCommandLine("total invariants");
            std::printf("@again@\n");
            executeCommandLine("collect simple_current_invariants");
            std::fflush(stdout);
            _exit(0);
        });
        executeCommandLine("collect simple_current_invariants");
    });
    const std::size_t before = out.find("@before@\n"), nested = out.find("@nested loop@\n"),
                      again = out.find("@again@\n");
    ASSERT_NE(before, std::string::npos) << out;
    ASSERT_NE(nested, std::string::npos) << "no nested loop:\n" << out;
    ASSERT_NE(again, std::string::npos) << out;
    const std::size_t collection = out.find("\n", before) + 1;
    const std::string totalBefore =
        out.substr(collection, out.find("\n", collection) + 1 - collection);
    const std::size_t inLoop = nested + 14;
    EXPECT_EQ(out.substr(inLoop, again - inLoop), totalBefore) << out;
    EXPECT_NE(out.substr(0, nested).find("The invariant store is left as it was before the "
                                         "command: it was stopped\n"),
              std::string::npos)
        << out;
    const std::string collectedAgain = out.substr(again);
    EXPECT_EQ(collectedAgain.find("A simple-current search is running"), std::string::npos)
        << collectedAgain;
    EXPECT_NE(collectedAgain.find("Total number of MIPFs generated: 2"), std::string::npos)
        << collectedAgain;
}

} // namespace
