// Search data that cannot be set up (here: no theory, so no boundaries) are a refusal in the words
// of the command that asked for them, and a background run ends on it with the command's end.
#include "search/SearchMemory.h"

#include "TestSupport.h"

#include "base/Error.h"
#include "base/Output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

TEST(SearchDataOrRefusal, WithoutBoundariesRefusesInTheCommandsWords) {
    struct Case {
        const char* end;
        const char* said;
    };
    const Case cases[] = {
        {"Nothing searched", "This invariant has no boundaries; nothing is searched"},
        {"Nothing browsed", "This invariant has no boundaries; nothing is browsed"},
        // Lines already scanned: nothing more is done.
        {"Scan not completed", "This invariant has no boundaries; nothing is done"},
    };
    for (const Case& c : cases) {
        testsupport::resetBaseState();
        testsupport::Captured cap;
        EXPECT_EQ(searchDataOrRefusal(c.end, "SearchSite", 1), nullptr) << c.end;
        const std::string text = cap.out() + cap.err();
        EXPECT_TRUE(testsupport::contains(text, c.said)) << text;
        EXPECT_FALSE(testsupport::contains(text, "routine")) << text;
    }
    testsupport::resetBaseState();
}

TEST(SearchDataOrRefusal, EndsABackgroundRunWithTheCommandsEnd) {
    int status = 0;
    const std::string out = testsupport::stdoutOfChild(
        [] {
            testsupport::resetBaseState();
            setBackground(1);
            searchDataOrRefusal("Nothing scanned", "SearchSite", 1);
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_TRUE(testsupport::contains(
        out, "This invariant has no boundaries; nothing is scanned \nNothing scanned; terminating "
             "execution\n"))
        << out;
    EXPECT_FALSE(testsupport::contains(out, "Syntax error")) << out;
}

} // namespace
