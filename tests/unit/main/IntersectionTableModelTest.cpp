// The table of chiral intersections between usable boundaries on the Gepner model 122224 with
// invariant 36 of the symmetric, permutation-free collection (40 usable boundaries): every entry
// equals the direct sum over the Ishibashi orbits (no boundary classes involved), the table is
// antisymmetric, and Gamma and Delta read from it equal BraneIntersection on every orientifold.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "string/Intersections.h"
#include "string/IntersectionsTable.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using gepnertest::expect;

bool buildModel() {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line :
         {"build cy 122224", "set Selection symmetric on", "set Reject permutations on",
          "collect simple_current_invariants", "select invariant 36"})
        executeCommandLine(line);
    const bool built = initializeOpenString() == 0 && initStandardModelSearch() != nullptr &&
                       InitIntersection() == 0;
    testing::internal::GetCapturedStdout();
    return built;
}

std::string pairText(int x, int y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

[[noreturn]] void checkTable() {
    if (!buildModel()) {
        std::fputs("model not built\n", stderr);
        std::exit(1);
    }
    SearchData* SD = getSearchData();
    expect(SD->bndcnt == 40, "usable boundaries: " + std::to_string(SD->bndcnt));
    UsableIntersectionTable table;
    table.reset();
    const int U = SD->bndcnt;
    int chiral = 0;
    for (int i = 0; i < U; i++)
        for (int j = 0; j < U; j++) {
            const int x = SD->InverseBoundaryMap[i], y = SD->InverseBoundaryMap[j];
            int direct = 0;
            ComputeIntersectionEntry(x, y, &direct);
            const int t = table.chirality(x, y);
            expect(t == direct, "chir" + pairText(x, y) + ": table " + std::to_string(t) +
                                    ", direct " + std::to_string(direct));
            expect(t == -table.chirality(y, x), "not antisymmetric at " + pairText(x, y));
            chiral += t != 0;
        }
    expect(chiral > 0, "no chiral pair: the comparison says nothing");
    for (int o = 0; o < SD->Ori_eff; o++) {
        OrientifoldInfo* OI = SD->OI[o];
        loadOrientifoldConjugates(OI, 0);
        for (int i = 0; i < U; i++)
            for (int j = 0; j < U; j++) {
                const int x = SD->InverseBoundaryMap[i], y = SD->InverseBoundaryMap[j];
                int G = 0, D = 0, Gt = 0, Dt = 0;
                BraneIntersection(o, x, y, &G, &D);
                table.braneIntersection(OI->Conjugates.X, x, y, &Gt, &Dt);
                expect(G == Gt && D == Dt, "orientifold " + std::to_string(o) + " pair " +
                                               pairText(x, y) + ": Gamma/Delta differ");
            }
    }
    gepnertest::report();
}

TEST(Gepner122224, UsableIntersectionTableMatchesTheDirectSums) {
    EXPECT_EXIT(checkTable(), testing::ExitedWithCode(0), "");
}

} // namespace
