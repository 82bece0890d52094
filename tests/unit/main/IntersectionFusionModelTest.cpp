// On a Gepner model with the Cardy invariant the intersection is a sum of fusion coefficients:
// I(a,b) = sum over the massless fields m of w_m N_{a m*}^b, with w_m the left-handed states of
// m. The plain sum over every Ishibashi label (no orbits) must equal that sum with the extended
// product's coefficients taken from its factors, which never reads the product's S.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

// I(a,b) - I(b,a) from the same sum: N_{b m*}^a = N_{a m}^b.
struct FusionSums {
    int ab = 0, ba = 0;
    bool refused = false;
};

FusionSums fusionSums(UnfixedFusion& N, const std::vector<intersections::MasslessField>& massless,
                      int a, int b) {
    FusionSums s;
    const int fa = getBoundaryField(a), fb = getBoundaryField(b);
    for (const intersections::MasslessField& m : massless) {
        const int nab = N(fa, getConjugate(m.field), fb), nba = N(fa, m.field, fb);
        if (nab < 0 || nba < 0)
            s.refused = true;
        s.ab += m.weight * nab;
        s.ba += m.weight * nba;
    }
    return s;
}

[[noreturn]] void checkAgainstThePlainSums() {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line : {"set Use_orbits 0", "build cy 133313"})
        executeCommandLine(line);
    const bool built = InitIntersection() == 0;
    testing::internal::GetCapturedStdout();
    if (!built) {
        std::fputs("intersections not prepared\n", stderr);
        std::exit(1);
    }
    const std::vector<intersections::MasslessField> massless =
        intersections::weightedMasslessFields();
    expect(!massless.empty(), "no massless fields");
    UnfixedFusion N(getCurrentTensor());
    int nonZero = 0, chiral = 0;
    // A row of the vacuum boundary and rows of two boundaries away from it.
    for (int a : {0, 76, 129})
        for (int b = 0; b < 120; b++) {
            int chir = 0;
            const int I = ComputeIntersectionEntry(a, b, &chir);
            const FusionSums s = fusionSums(N, massless, a, b);
            const std::string pair = "(" + std::to_string(a) + "," + std::to_string(b) + ")";
            expect(!s.refused, "coefficients refused at " + pair);
            expect(s.ab == I, "I" + pair + ": plain " + std::to_string(I) + ", fusion " +
                                  std::to_string(s.ab));
            expect(s.ab - s.ba == chir, "chirality" + pair + ": plain " + std::to_string(chir) +
                                            ", fusion " + std::to_string(s.ab - s.ba));
            nonZero += I != 0;
            chiral += chir != 0;
        }
    expect(nonZero > 0 && chiral > 0, "no chiral pair: the comparison says nothing");
    gepnertest::report();
}

TEST(Gepner133313, PlainIntersectionsAreWeightedFusionCoefficients) {
    EXPECT_EXIT(checkAgainstThePlainSums(), testing::ExitedWithCode(0), "");
}

} // namespace
