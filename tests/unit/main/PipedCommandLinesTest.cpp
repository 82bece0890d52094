// Command lines read without background mode, as when they are piped into the program: every
// question is answered with its default and the lines go on after a refusal, so a fault that a
// background run never reaches (it ends at the first refusal) shows up. Each run is a child of
// the set-up program, so that every case starts from the same state.
#include "main/MainTestHelpers.h"

#include "base/Output.h"
#include "interpreter/Interpreter.h"
#include "main/TarvikStartup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testsupport::occurrences;

class PipedLines : public testing::Test {
protected:
    void SetUp() override {
        maintest::startUp();
        dir = maintest::freshDirectory();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Everything the lines print, messages included.
    std::string run(const std::string& lines) {
        const std::string file = dir + "/lines.cmd";
        std::ofstream(file) << lines;
        return testsupport::stdoutOfChild([&] {
            maintest::atThePrompt();
            executeCommandFile(file.c_str(), 0);
            std::fflush(stdout);
        });
    }

    std::string dir;
};

struct Case {
    const char* lines;
    const char* refusal; // printed exactly once
};

TEST_F(PipedLines, RefusalsEndTheCommandWithoutInternalErrors) {
    const Case cases[] = {
        // The diagonal invariant made by "select conjugation_invariant" is not a simple-current
        // record: without its boundary set there is nothing to build stacks from.
        {"algebra d 4 1\nselect conjugation_invariant\nbrowse brane-spectrum\n",
         "Boundaries for this MIPF not available"},
        // The last boundary search found no boundaries; the Klein bottle of the trace search
        // stays, but there is no annulus to check it against.
        {"algebra a 1 10\nsearch boundaries\nsearch Klein_bottle trace\nsearch boundaries 3\n"
         "check unimrep klein 5 1\n",
         "Reflection coefficients not available"},
        // A fixed multiplicity of -1 would read as "not fixed".
        {"algebra orbifold 2\nfix CPmult 0:-1\n", "Negative multiplicity -1 for label 0"},
        // A NIM-rep gives boundary labels but no annulus; the range stops at its first label.
        {"algebra a 1 10\nsearch NIMrep 3\nbrowse conjugation boundary *\n",
         "Reflection coefficients not available"},
        // A command of another mode, and a word that groups keywords, are names in use.
        {"procedure g {print 1}\n", "Command g is already in use"},
        {"procedure algebra {print 1}\n", "Command algebra is already in use"},
        // A procedure needs a name that can be typed as a command; the lines after it run.
        {"procedure (a) {print a}\nprint after\n", "Procedure without a name"},
        {"procedure { } {print 1}\nprint after\n", "Procedure without a name"},
        // The boundary sets and candidates found for the diagonal invariant are not the
        // conjugation invariant's: assembling them would compare them through its fusion rules.
        {"algebra a 2 3\nsearch boundaries 3\nselect conjugation_invariant\nassemble\n",
         "There are no boundary candidates; assembly is impossible"},
        {"algebra a 2 3\nsearch boundaries 3\nselect conjugation_invariant\n"
         "select boundary_set 0\n",
         "Number out of range"},
    };
    for (const Case& c : cases) {
        const std::string out = run(c.lines);
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(occurrences(out, c.refusal), 1) << out;
        EXPECT_EQ(out.find("Serious error"), std::string::npos) << out;
        EXPECT_EQ(out.find("Fatal error"), std::string::npos) << out;
        EXPECT_EQ(out.find("0x"), std::string::npos) << out;
        EXPECT_EQ(out.find("fusion rule failure"), std::string::npos) << out;
    }
}

} // namespace
