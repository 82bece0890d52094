// The refusals of the quartet-search commands: each returns 1 before it changes a pre-selection
// or searches, also when the output folder cannot be written.
#include "TestSupport.h"

#include "base/Defaults.h"
#include "base/Parameters.h"
#include "commands/CommandsQuartetSearch.h"
#include "string/SearchPreselection.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Snapshot of the five pre-selections in the order orientifold, a, b, c, d, so that one array
// comparison shows whether a handler touched any of them.
struct Preselections {
    std::array<int, 5> values;
    static Preselections now() {
        return {{getOrientifoldPreselection(), getBoundary_a_Preselection(),
                 getBoundary_b_Preselection(), getBoundary_c_Preselection(),
                 getBoundary_d_Preselection()}};
    }
};

class QuartetSearchCommands : public testing::Test {
protected:
    // Five different values, none of them the -1 that TearDown sets: a handler that cleared one or
    // swapped two would fail the comparison.
    void SetUp() override {
        setOrientifoldPreselection(2);
        setBoundary_a_Preselection(11);
        setBoundary_b_Preselection(12);
        setBoundary_c_Preselection(13);
        setBoundary_d_Preselection(14);
    }
    // The pre-selections are reached through free functions and outlive the fixture, so they are
    // set to -1 for the tests that follow.
    void TearDown() override {
        setOrientifoldPreselection(-1);
        setBoundary_a_Preselection(-1);
        setBoundary_b_Preselection(-1);
        setBoundary_c_Preselection(-1);
        setBoundary_d_Preselection(-1);
    }
    // The handler's result and what it printed, called with the ints as its parameters.
    int call(int (*handler)(void**, int), std::vector<int> values, std::string* printed) {
        // The pointers go into the by-value copy `values`, which lives until the call returns. No
        // command word precedes them: the count is that of the numbers alone.
        std::vector<void*> params;
        for (int& v : values)
            params.push_back(&v);
        testsupport::Captured cap;
        const int result = handler(params.data(), static_cast<int>(params.size()));
        *printed = cap.out() + cap.err();
        return result;
    }
};

TEST_F(QuartetSearchCommands, RefusedBeforeAnythingChanges) {
    struct Case {
        int (*handler)(void**, int);
        std::vector<int> values;
        const char* message;
    };
    // The bad types lie at the edges of the valid ranges: 8 and 9 in the gap, 18 to 20 above, -1
    // below. In {3, 8} a valid type comes first, so checking only the first one would not be
    // enough.
    const Case cases[] = {
        {COM_search_sm_ori, {0, 1, 2, 3, 4, 5, 6}, "Too many parameters: 7 given, at most 6"},
        // Types are the bases 0 to 7 and their Pati-Salam versions 10 to 17.
        {COM_search_sm_ori, {0, 8}, "Invalid type: 8; valid: 0 to 7 and 10 to 17"},
        {COM_search_sm_ori, {0, 9}, "Invalid type: 9; valid: 0 to 7 and 10 to 17"},
        {COM_search_sm_ori, {0, 18}, "Invalid type: 18; valid: 0 to 7 and 10 to 17"},
        {COM_search_sm_ori, {0, 19}, "Invalid type: 19; valid: 0 to 7 and 10 to 17"},
        {COM_search_sm_ori, {0, 20}, "Invalid type: 20; valid: 0 to 7 and 10 to 17"},
        {COM_search_sm_ori, {0, -1, 3}, "Invalid type: -1"},
        {COM_search_sm,
         {3, 8},
         "Invalid type: 8; valid: 0 to 7 (the Pati-Salam types 10 to 17 run without types, with "
         "\"set SM_search pati-salam on\")"},
        {COM_search_sm, {-1}, "Invalid type: -1"},
    };
    // Taken once for all cases: as each must leave the values alone, they all compare with the
    // same snapshot.
    const Preselections before = Preselections::now();
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_EQ(call(c.handler, c.values, &printed), 1) << c.message;
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(Preselections::now().values, before.values) << c.message;
    }
}

// An output folder that cannot be written (below a plain file) is refused, with its name, before
// anything changes or is searched.
TEST_F(QuartetSearchCommands, UnwritableOutputFolderIsRefused) {
    testsupport::TempOutputDir out;
    // The temporary stream closes at the end of the statement, so the plain file exists before the
    // folder below it is named.
    std::ofstream(out.path() + "/file") << "x";
    changeDefault(findInternalParameter("OutputDir")->DF, (out.path() + "/file/below").c_str());
    // Nine entries, type 0 twice: a list longer than the eight types still has to reach the folder
    // check.
    const std::vector<int> allTypes{0, 1, 2, 3, 4, 5, 6, 7, 0};
    struct Case {
        int (*handler)(void**, int);
        std::vector<int> values;
    };
    // The numbers are all valid here, which leaves the folder as the reason to refuse.
    const Case cases[] = {
        {COM_search_sm, {}},         {COM_search_sm, allTypes},         {COM_search_sm, {3}},
        {COM_search_sm_ori, {0, 1}}, {COM_search_sm_ori, {0, 1, 5, 6}},
    };
    // The message shows the folder with a closing slash that the value set above lacks.
    const std::string message =
        "Output folder " + out.path() + "/file/below/ cannot be written (Not a directory)";
    const Preselections before = Preselections::now();
    for (const Case& c : cases) {
        std::string printed;
        // The sizes 0, 9, 1, 2 and 4 all differ, so the size names the failing case.
        EXPECT_EQ(call(c.handler, c.values, &printed), 1) << c.values.size();
        EXPECT_NE(printed.find(message), std::string::npos) << printed;
        EXPECT_EQ(Preselections::now().values, before.values) << c.values.size();
    }
}

} // namespace
