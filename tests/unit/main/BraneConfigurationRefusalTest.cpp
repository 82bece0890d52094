// "build brane_configuration" refuses too few stacks and a malformed entry with its own message
// alone: the arguments it did not take were read as a command of their own, and the
// "Interpretation error" question that followed read the next piped lines as its answers.
#include "main/MainTestHelpers.h"

#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "main/TarvikStartup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

TEST(BraneConfigurationRefusal, SaysOnlyWhatIsWrong) {
    maintest::startUp();
    struct Case {
        const char* line;
        const char* refusal;
    };
    for (const Case& c :
         {Case{"build brane_configuration 99 1 1 0:1", "Four stacks a to d needed, 1 given"},
          Case{"build brane_configuration 99 1 1 0:1 x 2:1 3:1", "Invalid assignment: x"}}) {
        const std::string out = testsupport::stdoutOfChild([&] {
            // Any question would read these lines as its answers.
            maintest::answersOnStdin("get weight 1\nget weight 1\nget weight 1\n");
            maintest::atThePrompt();
            executeCommandLine("algebra a 1 4");
            executeCommandLine(c.line);
            std::fflush(stdout);
        });
        EXPECT_NE(out.find(c.refusal), std::string::npos) << c.line << "\n" << out;
        EXPECT_EQ(out.find("Interpretation error"), std::string::npos) << c.line << "\n" << out;
        EXPECT_EQ(out.find("Invalid input"), std::string::npos) << c.line << "\n" << out;
    }
}

} // namespace
