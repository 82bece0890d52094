// The table of chiral intersections between usable boundaries on the Gepner model 122224 with
// invariant 43 of the symmetric, permutation-free collection (40 usable boundaries): every entry
// equals the direct sum over the Ishibashi orbits (no boundary classes involved), the table is
// antisymmetric, and Gamma and Delta read from it equal BraneIntersection on every orientifold.
// On the same model a chain's description goes into a file without closing the user's output.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchDriver.h"
#include "search/GenericSearchRecords.h"
#include "string/Intersections.h"
#include "string/IntersectionsTable.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The search run's chain in hand, which the stages read and the tests set up.
SMinfo& chain() {
    return genericSearchRun().chain;
}

using gepnertest::expect;

bool buildModel() {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line :
         {"build cy 122224", "set Selection symmetric on", "set Reject permutations on",
          "collect simple_current_invariants", "select invariant 43"})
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

namespace {

std::string contents(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f))
        s += static_cast<char>(ch);
    return s;
}

// A chain's description written into a file while the user's "file" output is open: the
// open-sector analysis (with both sides of the open-string symmetry) goes into that file, and
// afterwards the user's output file is the output file again, open, without any of it. The
// non-supersymmetric tachyon check runs on the same chain.
[[noreturn]] void checkDescriptionIntoFile() {
    if (!buildModel()) {
        std::fputs("model not built\n", stderr);
        std::exit(1);
    }
    GenericSearchContext* ctx = bindGenericSearchTheory(0, true);
    expect(ctx != nullptr, "no context");
    if (!ctx)
        gepnertest::report();
    chain() = SMinfo{};
    chain().Nbnd = 4;
    for (int k = 0; k < 4; k++) {
        chain().boundaries[2 * k] = ctx->usableLabel(k);
        chain().boundaries[2 * k + 1] = ctx->conjugate(ctx->usableLabel(k));
    }
    const int mults[4] = {3, 2, 1, 1};
    std::copy(mults, mults + 4, chain().mults);
    FILE* user = std::tmpfile();
    FILE* spectra = std::tmpfile();
    FILE* before = swapOutputFile(user);
    testing::internal::CaptureStdout();
    printCPD(chain(), spectra, 7, 0);
    Print("after the description\n");
    testing::internal::GetCapturedStdout();
    expect(getOutputFile() == user, "the user's output file was not restored");
    const std::string written = contents(spectra), own = contents(user);
    expect(written.find("Model nr 7") != std::string::npos, "no header: " + written);
    expect(written.find("Total gauge dimension") != std::string::npos,
           "no open-sector analysis: " + written);
    expect(written.find("End of spectrum analysis -----") != std::string::npos, "no end line");
    // The tension lines go through Print to the user's output, as always; the open sector not.
    expect(own.find("Brane tension for brane nr. 0") != std::string::npos, "no tension lines");
    expect(own.find("Total gauge dimension") == std::string::npos,
           "open sector in the user's file");
    expect(own.ends_with("after the description\n"), "the user's file holds: " + own);
    swapOutputFile(before);
    std::fclose(user);
    std::fclose(spectra);
    // The tachyon check of the non-supersymmetric search reads the same open-string symmetry:
    // its two analyses agree on the chain and the search goes on.
    genericSearchRun() = GenericSearchRun{};
    ctx = bindGenericSearchTheory(0, false);
    expect(ctx != nullptr && !ctx->supersymmetric(), "no non-supersymmetric context");
    if (ctx) {
        testing::internal::CaptureStdout();
        const int tachyons = ctx->tachyonic();
        const std::string said = testing::internal::GetCapturedStdout();
        expect(tachyons == 0 || tachyons == 1, "tachyon answer " + std::to_string(tachyons));
        expect(genericSearchRun().stopped == 0 &&
                   said.find("Tachyon discrepancy") == std::string::npos,
               "the two tachyon analyses disagree: " + said);
    }
    setGenericSearchContext(nullptr);
    gepnertest::report();
}

TEST(Gepner122224, ChainDescriptionIntoAFileKeepsTheUsersOutputFile) {
    EXPECT_EXIT(checkDescriptionIntoFile(), testing::ExitedWithCode(0), "");
}

} // namespace
