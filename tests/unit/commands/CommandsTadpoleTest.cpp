// The verdict line of the tadpole solvers: one line per result code, and none for a solver that
// the user stopped, which the interpreter names as interrupted instead.
#include "CommandsTestHelpers.h"

#include "base/Terminal.h"
#include "commands/CommandsTadpole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TadpoleVerdict, OneLinePerResultAndNoneAfterAStop) {
    struct Case {
        int code;
        const char* line;
    };
    const Case cases[] = {{0, "Tadpole equations not (yet) solved.\n"},
                          {-1, "No solution to the tadpole conditions was found.\n"},
                          {-2, "Search interrupted\n"},
                          {-4, "Tadpole conditions solved.\n"},
                          {-8, "5 tadpole solutions found\n"}};
    for (const Case& c : cases) {
        for (int stop : {0, 1}) {
            stopSignal = stop;
            cmdtest::Captured cap;
            manageDiophantineCode(c.code);
            stopSignal = 0;
            EXPECT_EQ(cap.out(), stop ? "" : c.line) << c.code << " stop " << stop;
        }
    }
}

} // namespace
