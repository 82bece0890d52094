// The solver's failure reason as the progress record of a quartet tells it: each detail in the
// place its text gives it.
#include "numeric/EquationsTestHelpers.h"

#include "numeric/Equations.h"
#include "search/QuartetStages.h"
#include "string/Tadpole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace equationstest;

TEST(QuartetFailureReason, EmptiedRangeTellsItsRowsAndVariable) {
    struct Case {
        std::vector<std::vector<double>> rows;
        const char* told;
    };
    // Each text ends where the record's line ends (its own line break, or the blank before the
    // time), so that no longer number passes.
    const Case cases[] = {
        {rowEmptiesRange(), "Bound violation for equation 1, variable 3\n"},
        {pairEmptiesRange(), "Bound violation for lin. comb. (1,2), variable 3 "},
    };
    for (const Case& c : cases) {
        resetTadpoleProgressState();
        initTadpoleProgressInfo();
        ASSERT_EQ(improveOverEmptyingBox(c.rows), -1);
        quartet::printFailureReason("bounds");
        const std::string record = getTadpoleProgressInfo();
        EXPECT_EQ(record.find("No solution after bounds; "), 0u) << record;
        EXPECT_NE(record.find(c.told), std::string::npos) << record;
    }
    resetTadpoleProgressState();
}

} // namespace
