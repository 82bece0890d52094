// A scan given a file that is not there refuses it plainly, as a mistyped name deserves: no
// "Serious error" and no question that a piped run would answer with its next lines; the lines
// after it run. Field 1 of su(2) at level 4 (Dynkin label 4) has weight 4 * 6 / (4 * 6) = 1.
#include "main/MainTestHelpers.h"

#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "main/TarvikStartup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

TEST(ScanMissingFile, IsRefusedPlainly) {
    maintest::startUp();
    const std::string missing = maintest::freshDirectory() + "/none.models";
    for (const std::string& scan :
         {"scan tadpoles " + missing, "scan instanton " + missing + " 1"}) {
        const std::string out = testsupport::stdoutOfChild([&] {
            // Any question would read these lines as its answers.
            maintest::answersOnStdin("get weight 1\nget weight 1\nget weight 1\n");
            maintest::atThePrompt();
            executeCommandLine("algebra a 1 4");
            executeCommandLine(scan.c_str());
            std::printf("AFTER\n");
            executeCommandLine("get weight 1");
            std::fflush(stdout);
        });
        EXPECT_NE(out.find("Could not open input file " + missing), std::string::npos)
            << scan << "\n"
            << out;
        EXPECT_EQ(out.find("Serious error"), std::string::npos) << scan << "\n" << out;
        EXPECT_EQ(out.find("Invalid input"), std::string::npos) << scan << "\n" << out;
        EXPECT_NE(out.find("AFTER\n1\n"), std::string::npos) << scan << "\n" << out;
    }
}

} // namespace
