// Boundary conjugates, Chan-Paton group types and the largest stacks the tension admits. su(2)
// at level k with its diagonal invariant has R(0, l) = S_0l = sqrt(2/(k+2)) sin(pi (l+1)/(k+2)),
// for K = 0 the tension (2/sqrt(k+2)) sin(pi/(2(k+2))) (zero at odd k) with M(0, l) = (-1)^l,
// and for K = J the tension (2/sqrt(k+2)) cos(pi/(2(k+2))) with l paired to k - l and
// M(0, k/2) = 1. su(3) at level 1 has tension 1/sqrt3 = S_0a, boundaries 1 and 2 conjugate and
// M(0, 0) of the sign opposite to the tension.
#include "CrossBoundTestHelpers.h"

#include "modular/ProductTestHelpers.h"

#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

using namespace boundarytest;
namespace cbi = crossbound_internal;

namespace {

class Conjugates : public BoundaryTest {
protected:
    void TearDown() override {
        stopSignal = 0;
        parameter("Use_orbits") = 2;
        cbi::N_Ori = 0;
        BoundaryTest::TearDown();
    }
    // The current record as the only list entry, so that the list's accessors reach it.
    static void listCurrent() {
        allocateOrientifolds(1);
        cbi::Orientifolds[0] = getCurrentOrientifold();
        cbi::N_Ori = 1;
    }
    static double S0(int k, int l) {
        return std::sqrt(2.0 / (k + 2)) * std::sin(std::numbers::pi * (l + 1) / (k + 2));
    }
    // The warning on a Klein bottle current inside the bulk group is not under test here.
    static int quietKlein(int K) {
        int r = 0;
        invtest::outputOf([&] { r = setKlein(K); });
        return r;
    }
    static int floorOf(double x) { return static_cast<int>(x + 1e-5); }
};

TEST_F(Conjugates, Su2TypesAndMaximaAgainstTheClosedForms) {
    for (int k = 1; k <= 4; k++)
        for (int K : {0, 1}) {
            theory(1, 1, k);
            ASSERT_EQ(quietKlein(K), 1);
            ASSERT_EQ(initializeOpenString(), 0);
            listCurrent();
            const double x = std::numbers::pi / (2 * (k + 2)), n = 2 / std::sqrt(k + 2.0);
            const double T = K == 0 ? (k % 2 == 0 ? n * std::sin(x) : 0.0) : n * std::cos(x);
            const OrientifoldInfo* OI = getCurrentOrientifold();
            const int before = QueryOrientifold();
            for (int a = 0; a < TotalBoundaries(); a++) {
                const int l = dynkinOf(getBoundaryField(a));
                const int lc = K == 0 ? l : k - l;
                SCOPED_TRACE(testing::Message() << "k=" << k << " K=" << K << " l=" << l);
                const int b = BoundaryConjugate(a);
                ASSERT_GE(b, 0);
                EXPECT_EQ(dynkinOf(getBoundaryField(b)), lc);
                int type = 0;
                if (lc == l)
                    type = T < 1e-7 ? 2 : (K == 1 || l % 2 == 0 ? 1 : -1);
                EXPECT_EQ(OI->GroupTypes[a], type);
                EXPECT_EQ(MaximalCPGroup(a, 0), floorOf((lc == l ? 4 : 2) * T / S0(k, l)));
            }
            EXPECT_EQ(getCurrentOrientifold(), OI);
            EXPECT_EQ(QueryOrientifold(), before) << "computing the tables moves no counter";
        }
}

TEST_F(Conjugates, Su3LevelOneIsUnitaryExceptTheSymplecticVacuum) {
    theory(1, 2, 1);
    ASSERT_EQ(initializeOpenString(), 0);
    listCurrent();
    const std::vector<int> conj{0, 2, 1}, types{-1, 0, 0}, maxima{4, 2, 2};
    for (int a = 0; a < 3; a++) {
        EXPECT_EQ(BoundaryConjugate(a), conj[a]) << a;
        EXPECT_EQ(getCurrentOrientifold()->GroupTypes[a], types[a]) << a;
        EXPECT_EQ(MaximalCPGroup(a, 0), maxima[a]) << a;
    }
    testsupport::Captured cap;
    printMaximalCPGroup(0, getCurrentOrientifold());
    printMaximalCPGroup(1, getCurrentOrientifold());
    EXPECT_EQ(cap.out(), "a=0; i=-1: O/S-group, N_max=4\na=1; i=-1: U-group, N_max=2\n");
}

// Boundary 0 alone, the orbit {1, 3} and the fixed point resolved twice. Whichever of the four
// choices it comes from, the tension 1/sqrt2 leaves every boundary self-conjugate with one
// symplectic group, and the tension 1/sqrt6 pairs the two resolved ones and makes boundary 0
// symplectic.
TEST_F(Conjugates, DTypeOfSu2LevelFour) {
    theory(1, 1, 4);
    ASSERT_NE(simpleCurrentInvariant(1), nullptr);
    int seen = 0;
    for (int K : {0, 1})
        for (int s : {1, -1}) {
            ASSERT_EQ(initializeOpenString(), 0);
            ASSERT_EQ(quietKlein(K), 1);
            int sign = s;
            ASSERT_EQ(setCrosscapSigns(1, &sign), 1);
            ASSERT_EQ(initializeOpenString(), 0);
            OrientifoldInfo* OI = getCurrentOrientifold();
            loadOrientifoldConjugates(OI, 0);
            ASSERT_EQ(TotalBoundaries(), 4);
            std::vector<int> conj(4), types(4);
            for (int a = 0; a < 4; a++) {
                conj[a] = OI->Conjugates[a];
                types[a] = OI->GroupTypes[a];
            }
            SCOPED_TRACE(testing::Message() << "K=" << K << " s=" << s);
            if (std::fabs(OI->Tension - 1 / std::sqrt(2.0)) < 1e-7) {
                EXPECT_EQ(conj, (std::vector<int>{0, 1, 2, 3}));
                EXPECT_EQ(types, (std::vector<int>{1, -1, 1, 1}));
                seen |= 1;
            } else {
                EXPECT_NEAR(OI->Tension, 1 / std::sqrt(6.0), 1e-7);
                EXPECT_EQ(conj, (std::vector<int>{0, 1, 3, 2}));
                EXPECT_EQ(types, (std::vector<int>{-1, 1, 0, 0}));
                seen |= 2;
            }
        }
    EXPECT_EQ(seen, 3) << "both tensions occur";
}

// su(2) at level 1000, K = 0: 1001 boundaries, each its own conjugate, in two passes a display of
// 2002 points when no caller counts the boundaries. The types stay those of the closed form.
TEST_F(Conjugates, OneOrientifoldShowsItsProgress) {
    const int k = 1000;
    theory(1, 1, k);
    ASSERT_EQ(initializeOpenString(), 0);
    OrientifoldInfo* OI = getCurrentOrientifold();
    testsupport::Captured cap;
    loadOrientifoldConjugates(OI, 0);
    const std::string out = cap.out();
    EXPECT_NE(out.find("Computing boundary conjugates started"), std::string::npos) << out;
    EXPECT_NE(out.find("Computing boundary conjugates completed"), std::string::npos) << out;
    ASSERT_EQ(OI->ConjugatesAvailable, OI->OrientifoldNr);
    for (int a = 0; a < TotalBoundaries(); a++) {
        EXPECT_EQ(OI->Conjugates[a], a);
        EXPECT_EQ(OI->GroupTypes[a], dynkinOf(getBoundaryField(a)) % 2 == 0 ? 1 : -1) << a;
    }
}

// A stop request makes the sums find no partner: that is a stop, not a missing conjugate. The
// tables are not taken as made, nothing is reported and the older search does not run; the
// lookups answer "none" quietly, and once the stop is over the tables are computed whole.
TEST_F(Conjugates, AStopLeavesTheTablesUnmadeAndReportsNothing) {
    theory(1, 1, 2);
    ASSERT_EQ(initializeOpenString(), 0);
    listCurrent();
    OrientifoldInfo* OI = getCurrentOrientifold();
    stopSignal = 1;
    testsupport::Captured cap;
    EXPECT_FALSE(loadOrientifoldConjugates(OI, 0));
    EXPECT_FALSE(loadAllOrientifoldConjugates(0));
    EXPECT_EQ(BoundaryConjugate(0), -1);
    EXPECT_EQ(MaximalCPGroup(0, 0), 0);
    EXPECT_NE(OI->ConjugatesAvailable, OI->OrientifoldNr);
    EXPECT_EQ(cap.out().find("OLD ROUTINE"), std::string::npos) << cap.out();
    EXPECT_EQ(cap.err(), "");
    stopSignal = 0;
    EXPECT_EQ(BoundaryConjugate(0), 0) << "recomputed once the sums run again";
    EXPECT_EQ(OI->ConjugatesAvailable, OI->OrientifoldNr);
    EXPECT_TRUE(loadAllOrientifoldConjugates(0));
}

// A processor clock that requests a stop at its third reading: the display of a long pass reads
// it at its start, at its first step (the set-up time) and at its first time check, ten labels
// on, as Ctrl-C in the middle would.
int ReadingsBeforeStop = 0;
std::clock_t stoppingClock() {
    if (--ReadingsBeforeStop == 0)
        stopSignal = 1;
    return 0;
}

// su(2) at level 1000 stopped ten labels into the first pass, alone and in the list: the display
// says "interrupted", the half-paired tables are not taken as made, and the next call pairs and
// types every label as the closed form says.
TEST_F(Conjugates, AStopInTheMiddleIsReportedAndTheNextCallComputesWholeTables) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "list" : "one");
        theory(1, 1, 1000);
        ASSERT_EQ(initializeOpenString(), 0);
        listCurrent();
        OrientifoldInfo* OI = getCurrentOrientifold();
        ReadingsBeforeStop = 3;
        setProcessorClock(stoppingClock);
        testsupport::Captured cap;
        EXPECT_FALSE(all ? loadAllOrientifoldConjugates(0) : loadOrientifoldConjugates(OI, 0));
        setProcessorClock(nullptr);
        EXPECT_EQ(stopSignal, 1) << "the stop came from the clock";
        EXPECT_NE(cap.out().find("Computing boundary conjugates interrupted"), std::string::npos)
            << cap.out();
        EXPECT_EQ(cap.err(), "");
        EXPECT_NE(OI->ConjugatesAvailable, OI->OrientifoldNr);
        int paired = 0;
        for (int a = 0; a < TotalBoundaries(); a++)
            paired += OI->Conjugates[a] != -1;
        EXPECT_GT(paired, 0);
        EXPECT_LT(paired, TotalBoundaries()) << "stopped in the first pass";
        stopSignal = 0;
        ASSERT_TRUE(loadOrientifoldConjugates(OI, 0));
        for (int a = 0; a < TotalBoundaries(); a++) {
            EXPECT_EQ(OI->Conjugates[a], a);
            EXPECT_EQ(OI->GroupTypes[a], dynkinOf(getBoundaryField(a)) % 2 == 0 ? 1 : -1) << a;
        }
    }
}

TEST_F(Conjugates, MaximalGroupRefusesUnknownEntriesAndLabels) {
    theory(1, 1, 2);
    ASSERT_EQ(initializeOpenString(), 0);
    listCurrent();
    for (auto [a, i] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{3, 0}, std::pair{-1, 0}}) {
        testsupport::Captured cap;
        EXPECT_EQ(MaximalCPGroup(a, i), 0);
        EXPECT_NE(cap.err().find("MaximalCPGroup"), std::string::npos) << a << "," << i;
    }
}

// The conjugates found by pairing whole boundary orbits at once are those of the search label by
// label, and they form an involution that meets the identity: A(0, a, a^c) = 1. su(4) at level 2
// has fixed points under its Z4 centre, so the orbits are of unequal length.
TEST_F(Conjugates, OrbitPairingAgreesWithTheLabelSearch) {
    struct Case {
        int type, rank, level, K;
    };
    for (const Case& c : {Case{1, 3, 2, 0}, Case{1, 3, 2, 2}, Case{4, 4, 1, 1}, Case{1, 1, 4, 1}}) {
        std::vector<int> found[2];
        for (int u : {2, 0}) {
            parameter("Use_orbits") = u;
            theory(c.type, c.rank, c.level);
            ASSERT_EQ(initializeOpenString(), 0);
            ASSERT_EQ(quietKlein(c.K), 1);
            ASSERT_EQ(initializeOpenString(), 0);
            ASSERT_EQ(CrossBoundOrbitsAvailable(), u != 0 ? 1 : 0);
            for (int a = 0; a < TotalBoundaries(); a++)
                found[u != 0].push_back(BoundaryConjugate(a));
        }
        SCOPED_TRACE(testing::Message()
                     << c.type << "," << c.rank << "," << c.level << " K=" << c.K);
        EXPECT_EQ(found[0], found[1]);
        for (int a = 0; a < static_cast<int>(found[1].size()); a++) {
            const int b = found[1][static_cast<std::size_t>(a)];
            ASSERT_GE(b, 0) << a;
            EXPECT_EQ(found[1][static_cast<std::size_t>(b)], a);
            EXPECT_EQ(getAnnulus(0, a, b), 1) << a;
        }
    }
}

// Under the diagonal invariant the partners are read off the conjugation and the Klein bottle
// current; for every current as K they must be those of the vacuum annulus summed over all
// fields: A(0, a, b) = 1 at the partner and 0 elsewhere.
void expectPartnersOfTheSums() {
    for (int K = 0; K < getTotalCurrents(); K++) {
        ASSERT_EQ(initializeOpenString(), 0);
        invtest::outputOf([&] { ASSERT_EQ(setKlein(K), 1); });
        ASSERT_EQ(initializeOpenString(), 0);
        OrientifoldInfo* OI = getCurrentOrientifold();
        loadOrientifoldConjugates(OI, 0);
        ASSERT_EQ(OI->ConjugatesAvailable, OI->OrientifoldNr) << "K=" << K;
        for (int a = 0; a < TotalBoundaries(); a++)
            for (int b = 0; b < TotalBoundaries(); b++)
                EXPECT_EQ(getAnnulus(0, a, b), b == OI->Conjugates[a] ? 1 : 0)
                    << "K=" << K << " a=" << a << " b=" << b;
    }
}

// su(3) and su(4) at level 2 have currents of order 3 and 4, so K a^c and K^-1 a^c differ.
TEST_F(Conjugates, DiagonalPartnersOfBlocksAreThoseOfTheSums) {
    struct Case {
        int type, rank, level;
    };
    for (const Case& c : {Case{1, 2, 2}, Case{1, 3, 2}, Case{1, 1, 3}, Case{4, 4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.type << "," << c.rank << "," << c.level);
        theory(c.type, c.rank, c.level);
        expectPartnersOfTheSums();
    }
}

// su(3) level 2 x su(2) level 2 extended by nothing, and (su(2) level 2)^2 extended by (J, J),
// whose field (1/2, 1/2) is a fixed point resolved in two.
TEST_F(Conjugates, DiagonalPartnersOfProductsAreThoseOfTheSums) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "plain");
        TensorProduct* TP = producttest::startProductTest();
        resetCoset(TP);
        addTensorFactor(TP, SM_getData(1, extended ? 1 : 2, 2), 0);
        addTensorFactor(TP, SM_getData(1, 1, 2), 0);
        if (extended) {
            const std::vector<int> J{1, 1};
            ASSERT_EQ(addNewCurrent(TP, J.data()), 0);
        }
        invtest::outputOf([&] { ASSERT_EQ(computeTensorSpectrum(TP), 0); });
        producttest::makeCurrent(TP);
        ASSERT_NE(simpleCurrentInvariant(0), nullptr);
        expectPartnersOfTheSums();
        producttest::withdrawProduct(TP);
    }
}

} // namespace
