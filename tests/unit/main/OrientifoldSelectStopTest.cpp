// "select orientifold" stopped while the orientifold list is built: the list it was to pick from
// is not there, so no number is refused as out of range and the orientifold stays as it was; the
// next selection builds the list whole and picks. su(2) at level 4 starts with the Klein bottle
// current 0, and its orientifold 0 is the one of the current 1.
#include "main/MainTestHelpers.h"

#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "main/TarvikStartup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OrientifoldSelectStop, AStoppedSelectionRefusesNoNumber) {
    maintest::startUp();
    const std::string out = testsupport::stdoutOfChild([] {
        maintest::atThePrompt();
        executeCommandLine("algebra a 1 4");
        executeCommandLine("browse current Orientifold");
        std::printf("FIRST\n");
        stopSignal = 1;
        executeCommandLine("select orientifold 0");
        clearStop();
        executeCommandLine("browse current Orientifold");
        std::printf("SECOND\n");
        executeCommandLine("select orientifold 0");
        executeCommandLine("browse current Orientifold");
        std::fflush(stdout);
    });
    const std::size_t first = out.find("FIRST\n"), second = out.find("SECOND\n");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    const std::string before = out.substr(0, first);
    const std::string stopped = out.substr(first + 6, second - first - 6);
    const std::string again = out.substr(second + 7);
    EXPECT_NE(stopped.find("\"select orientifold\" interrupted\n"), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("out of range"), std::string::npos) << stopped;
    // The orientifold shown after the stop is the one before it.
    const std::string kept = "Klein bottle current:";
    ASSERT_NE(before.find(kept), std::string::npos) << before;
    const std::size_t shown = stopped.find(kept);
    ASSERT_NE(shown, std::string::npos) << stopped;
    EXPECT_EQ(stopped.substr(shown), before.substr(before.find(kept))) << stopped;
    EXPECT_EQ(again.find("out of range"), std::string::npos) << again;
    EXPECT_EQ(again.find("interrupted"), std::string::npos) << again;
    EXPECT_NE(again.find("Klein bottle current:       1"), std::string::npos) << again;
}

} // namespace
