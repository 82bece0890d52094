/*
 * Checks the public functions of the modular module on small affine theories with known data: the
 * change counters, the cached S matrix and orbit data, simple-current charges and orders, and the
 * text output. A test first selects its theory with useBlock, then calls initOrbitData or
 * initSMATRIX when it needs the caches. The caches carry the number of the theory they were built
 * for, so comparing that stamp with QueryCFT tells whether they are current. The parameterised
 * suite repeats the S and charge checks over a table of theories. Counters, caches, the stop
 * signal and the recorded accuracy outlive a single call, so tests compare differences or reset
 * them.
 */
#include "modular/Modular.h"

#include "ModularTestHelpers.h"
#include "base/Terminal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>
#include <string>

namespace {

using modulartest::dynkin1;
using modulartest::S;
using modulartest::TheoryCase;
using modulartest::useBlock;

TEST(ModularCounters, NewTheoryAdvancesTheoryAndBulkCounters) {
    useBlock(1, 1, 2);
    // The counters are read after useBlock, so that only the advance made by CFTChanged is
    // measured.
    const int cft = QueryCFT(), bulk = QueryBulkInvariant(), orientifold = QueryOrientifold();
    CFTChanged();
    EXPECT_EQ(QueryCFT(), cft + 1);
    EXPECT_GE(QueryBulkInvariant(), bulk + 1);
    EXPECT_GT(QueryOrientifold(), orientifold);
}

TEST(ModularCounters, ReplacedBulkInvariantLeavesTheTheoryCounter) {
    useBlock(1, 1, 2);
    const int cft = QueryCFT(), bulk = QueryBulkInvariant();
    bulkInvariantChanged();
    bulkInvariantChanged();
    EXPECT_EQ(QueryCFT(), cft);
    EXPECT_EQ(QueryBulkInvariant(), bulk + 2);
    const int tensor = QueryTensor();
    TensorChanged();
    EXPECT_EQ(QueryTensor(), tensor + 1);
}

TEST(ModularCaches, StampsFollowTheTheoryAndCachesAreRebuilt) {
    useBlock(1, 1, 4);
    EXPECT_NE(ModularOrbitsAvailable(), QueryCFT());
    initSMATRIX();
    EXPECT_EQ(ModularOrbitsAvailable(), QueryCFT());
    // su(2)_4: S_00 = sqrt(2/6) sin(pi/6).
    EXPECT_NEAR(S(0, 0).real(), std::sqrt(2.0 / 6.0) * 0.5, 1e-12);

    // A theory of another size: every cache answers for the new theory.
    useBlock(1, 2, 1);
    EXPECT_NE(ModularOrbitsAvailable(), QueryCFT());
    EXPECT_EQ(CenterOrder(), 3);
    initSMATRIX();
    EXPECT_EQ(ModularOrbitsAvailable(), QueryCFT());
    // The three fields of su(3) at level 1 are themselves the simple currents of Z3, so they form
    // a single orbit.
    EXPECT_EQ(getNOrbit(), 1);
    const double third = 1.0 / std::sqrt(3.0);
    EXPECT_NEAR(std::abs(S(1, 2)), third, 1e-12);
    EXPECT_NEAR(S(0, 0).real(), third, 1e-12);
    // 1 x 1 is the single field 2, whose conjugate is 1. The sum is therefore 1 whether the third
    // label is read as an outgoing field or as a conjugated one.
    EXPECT_EQ(fusion(1, 1, 2, 0) + fusion(1, 1, 1, 0), 1);
}

class EveryTheory : public testing::TestWithParam<TheoryCase> {};

// S from the caches (orbit S times phases, then the packed full S) is the store's S.
TEST_P(EveryTheory, CachedSIsTheBlocksSAndSymmetric) {
    const TheoryCase& c = GetParam();
    SpectrumData* sd = useBlock(c.type, c.rank, c.level);
    const int N = sd->Nprimaries;
    initOrbitData();
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            double re, im;
            SM_getS(sd, i, j, &re, &im);
            const std::complex<double> fromOrbits = S(i, j);
            EXPECT_NEAR(fromOrbits.real(), re, 1e-10) << i << "," << j;
            EXPECT_NEAR(fromOrbits.imag(), im, 1e-10) << i << "," << j;
        }
    // The full matrix is now built, and i and j again run over both orders, so a wrong index below
    // or above the diagonal would show.
    initSMATRIX();
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            double re, im;
            SM_getS(sd, i, j, &re, &im);
            EXPECT_NEAR(S(i, j).real(), re, 1e-10);
            EXPECT_NEAR(S(i, j).imag(), im, 1e-10);
        }
}

// Unitarity and S^2 = C, with C the block's conjugation and the one read from S.
TEST_P(EveryTheory, SIsUnitaryAndSquaresToConjugation) {
    const TheoryCase& c = GetParam();
    SpectrumData* sd = useBlock(c.type, c.rank, c.level);
    const int N = sd->Nprimaries;
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) {
            double re, im;
            EXPECT_EQ(Unitarity_check(nullptr, i, j, &re, &im), 1) << i << "," << j;
            std::complex<double> s2 = 0;
            for (int k = 0; k < N; k++)
                s2 += S(i, k) * S(k, j);
            EXPECT_NEAR(std::abs(s2 - (j == getConjugate(i) ? 1.0 : 0.0)), 0.0, 1e-9);
        }
        EXPECT_EQ(getGenericConjugate(i), getConjugate(i));
    }
}

// The orbit table's charges agree with the weights: Q_J(a) = h_J + h_a - h_Ja mod 1.
TEST_P(EveryTheory, ChargesFromTheTableAgreeWithWeights) {
    const TheoryCase& c = GetParam();
    SpectrumData* sd = useBlock(c.type, c.rank, c.level);
    initOrbitData();
    ASSERT_EQ(ModularOrbitsAvailable(), QueryCFT());
    for (int J = 0; J < CenterOrder(); J++)
        for (int a = 0; a < sd->Nprimaries; a++) {
            // The values are copied at once, so the comparison does not depend on whether a later
            // call reuses the storage behind the returned pointers.
            const rat hJ = *ratWeight(J), ha = *ratWeight(a), hJa = *ratWeight(simpleFusion(J, a));
            const double expected =
                hJ.num / double(hJ.den) + ha.num / double(ha.den) - hJa.num / double(hJa.den);
            const rat q = *simpleCurrentCharge(J, a);
            EXPECT_GE(q.num, 0);
            EXPECT_LT(q.num, q.den);
            // The remainder is the distance to the nearest integer, since the weights fix the
            // charge only mod 1. For su(2) at level 4 with J = a = 1 the weights give 1 + 1 - 0 =
            // 2, which agrees with charge 0.
            EXPECT_NEAR(std::remainder(q.num / double(q.den) - expected, 1.0), 0.0, 1e-12);
        }
    // This compares addresses: the orbit of the identity refers to the charge row itself, not to a
    // copy. Its entries vanish because h_J + h_0 - h_J = 0.
    EXPECT_EQ(getOrbitInfo(0)->charge, getChargePointer(0));
    for (int J = 0; J < CenterOrder(); J++)
        EXPECT_EQ(getOrbitInfo(0)->charge[J], 0);
}

// Both kinds of conjugation occur: su(3), su(4), so(10) and E6 have complex fields, while for the
// others S^2 is the identity. Fixed points occur too, such as label 2 of su(2) at level 4.
const TheoryCase theories[] = {{1, 1, 4}, {1, 2, 2}, {1, 2, 3}, {4, 4, 1}, {4, 5, 1},
                               {5, 6, 1}, {2, 3, 1}, {5, 8, 2}, {4, 4, 2}, {1, 3, 2}};

INSTANTIATE_TEST_SUITE_P(Modular, EveryTheory, testing::ValuesIn(theories),
                         modulartest::theoryName);

TEST(ModularCurrents, Su2ChargesAreHalfTheDynkinLabel) {
    SpectrumData* sd = useBlock(1, 1, 5);
    initOrbitData();
    for (int a = 0; a < sd->Nprimaries; a++) {
        const rat q = *simpleCurrentCharge(1, a);
        // Cross-multiplied to stay in integers: label 3 needs 2 num = den, a charge of 1/2, and an
        // even label needs num = 0.
        EXPECT_EQ(q.num * 2, (dynkin1(sd, a) % 2) * q.den) << a;
    }
    EXPECT_EQ(simpleFusion(0, 3), 3);
    EXPECT_EQ(simpleProduct(0, 1, nullptr), 1);
    EXPECT_EQ(simpleProduct(1, 0, nullptr), 1);
    EXPECT_EQ(simpleProduct(1, 1, nullptr), 0);
}

// D4 level 1: Z2 x Z2 acting freely on the four fields.
TEST(ModularCurrents, OrdersOfTheCurrentsOfD4LevelOne) {
    useBlock(4, 4, 1);
    ASSERT_EQ(CenterOrder(), 4);
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(simpleCurrentOrder(0, x), 1);
        for (int J = 1; J < 4; J++)
            EXPECT_EQ(simpleCurrentOrder(J, x), 2) << J << "," << x;
    }
}

// E7 level 2: six fields; the Z2 current exchanges the ends of the Dynkin diagram, fixing the two
// fields of mark-2 and mark-1-pair type (omega_2 and omega_7) and swapping the others in pairs.
TEST(ModularCurrents, OrdersOfTheCurrentOfE7LevelTwo) {
    SpectrumData* sd = useBlock(5, 7, 2);
    ASSERT_EQ(sd->Nprimaries, 6);
    ASSERT_EQ(CenterOrder(), 2);
    // Counting the orders keeps the test independent of how the six fields are numbered.
    std::multiset<int> orders;
    for (int x = 0; x < 6; x++) {
        orders.insert(simpleCurrentOrder(1, x));
        EXPECT_EQ(simpleCurrentOrder(1, x) == 1, simpleFusion(1, x) == x);
    }
    EXPECT_EQ(orders.count(1), 2u);
    // The current pairs the identity with 2 omega_7 and omega_1 with omega_6.
    EXPECT_EQ(orders.count(2), 4u);
    EXPECT_EQ(simpleCurrentOrder(1, 0), 2);
}

TEST(ModularPrinting, MatrixElementsPrintWithoutNegativeZero) {
    char txt[200];
    // Both parts vanish at eight decimals, so the minus sign, the imaginary part and the phase are
    // left out.
    printModMatElt(txt, -1e-9, 1e-9);
    EXPECT_STREQ(txt, "=      0.00000000 \n");
    // A negative imaginary part is subtracted, not added with its sign.
    printModMatElt(txt, 0.5, -0.5);
    EXPECT_STREQ(txt, "=      0.50000000 -      0.50000000 i    (phase:  -0.12500)\n");
    // The phase is the angle divided by 2 pi, in the right quadrant: 108.43 degrees gives 0.30121,
    // where a plain arctangent of -3 would give -0.19879.
    printModMatElt(txt, -0.25, 0.75);
    EXPECT_STREQ(txt, "=     -0.25000000 +      0.75000000 i    (phase:   0.30121)\n");
}

TEST(ModularPrinting, DisplaySPadsTheLabels) {
    useBlock(1, 1, 2); // three fields: labels of one digit
    char txt[200];
    displayS(txt, 0, 0);
    EXPECT_STREQ(txt, "S(0,0) =      0.50000000 \n");
}

TEST(ModularPrinting, CheckCKeepsTheLargestDeviation) {
    resetAccuracy();
    char txt[400] = "";
    // Agreement within the tolerance writes nothing and returns the start of the buffer; a
    // deviation returns the end of the text written.
    EXPECT_EQ(checkC(txt, "x", 1.0, 0.0, 1.0, 1e-12), txt);
    char* end = checkC(txt, "x", 1.0, 0.0, 1.5, 0.0);
    EXPECT_GT(end, txt);
    EXPECT_NE(std::string(txt).find("Deviation"), std::string::npos);
    EXPECT_NEAR(getAccuracy(), 0.5, 1e-12);
}

TEST(ModularPrinting, PrintEntryPadsToTwentyThree) {
    char txt[40];
    char* end = PrintEntry(txt, 2, 13);
    // The label takes 13 characters and ten blanks fill it up to 23; the returned pointer stands
    // on the terminating null.
    EXPECT_EQ(end - txt, 23);
    EXPECT_STREQ(txt, "From Z(2,13):          ");
}

TEST(ModularCaches, StoppedFusionGivesTheStopCode) {
    useBlock(1, 1, 3);
    stopSignal = 1;
    const int rc = fusion(1, 1, 0, 0);
    const int generic = GenericVerlinde(1, 1, 0, 4, compS, compS, compS, compS);
    // The signal is global, so it is cleared before the checks and later tests run unstopped. The
    // two functions report a stop by different codes.
    stopSignal = 0;
    EXPECT_EQ(rc, -9999);
    EXPECT_EQ(generic, 2147483647);
}

} // namespace
