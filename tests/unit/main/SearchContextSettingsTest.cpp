// The orientifolds of an invariant are listed under "ZNX_VERSION" and "Reject permutations". The
// list was made again after a change of either, but the data made from the old one (the search
// context with its orientifold count and records, the conjugates and intersections of each
// record) were kept for the same invariant: a quartet search after "set Reject permutations off"
// searched the old five orientifolds of Gepner model 14444, invariant 16, among records of the
// new list, and ended in "Non-preferred type"; on 22266 after "set ZNX_VERSION on" it accepted a
// solution with a local anomaly. A change of either makes the invariant's data again.
#include "main/GepnerModelHelpers.h"

#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gepnertest::expect;
using gepnertest::run;

[[noreturn]] void checkContextAfterASwitch() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 14444", "set Selection symmetric on", "set Reject permutations on",
         "collect simple_current_invariants", "select invariant 16"});
    for (const char* setting : {"ZNX_VERSION on", "ZNX_VERSION off", "Reject permutations off"}) {
        gepnertest::CapturedOut cap;
        initStandardModelSearch();
        const int made = QueryBulkInvariant();
        executeCommandLine((std::string("set ") + setting).c_str());
        expect(QueryBulkInvariant() != made,
               std::string(setting) + ": the data of the invariant were kept");
        const SearchData* SD = initStandardModelSearch();
        int total = 0, positive = 0;
        OrientifoldInfo** list = getPositiveTensionOrientifolds(&total, &positive);
        expect(SD && SD->OI == list && SD->Ori == total && SD->Ori_eff == positive,
               std::string(setting) + ": the search context is not that of the orientifolds");
    }
    // Without the permutations, three more orientifolds have a tension.
    int total = 0, positive = 0;
    getPositiveTensionOrientifolds(&total, &positive);
    expect(positive == 8, "orientifolds with a tension: " + std::to_string(positive));
    gepnertest::report();
}

TEST(Gepner14444, SearchContextFollowsTheSettingsOfTheOrientifoldList) {
    EXPECT_EXIT(checkContextAfterASwitch(), testing::ExitedWithCode(0), "");
}

} // namespace
