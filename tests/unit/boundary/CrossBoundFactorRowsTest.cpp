// On an extended product the Moebius amplitudes take their crosscap and P rows and their
// reflection coefficients from the factors, equal to the plain values only to rounding: every
// M(i, a) must still be the plain sum over the Ishibashi labels, and the Chan-Paton types of the
// self-conjugate boundaries (the sign of M(0, a) against the tension) those of the plain sums.
#include "CrossBoundTestHelpers.h"

#include "modular/ProductTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace boundarytest;

namespace {

class FactorRowSums : public BoundaryTest {
protected:
    // The factor rows serve only large products by default.
    void SetUp() override {
        BoundaryTest::SetUp();
        minimum = crossbound::setFactorRowMinimum(0);
    }
    void TearDown() override {
        crossbound::setFactorRowMinimum(minimum);
        parameter("Use_orbits") = 2;
        producttest::withdrawProduct(getCurrentTensor());
        BoundaryTest::TearDown();
    }
    static int plainMoebius(int i, int a) {
        return GenericVerlinde(a, 0, -i, TotalIshibashi(), getCurrentReflectionCoefficientFlipped,
                               getCurrentCrosscapCoefficient, compPAux, compSAux);
    }
    // Every M(i, a) of the current orientifold against the plain sum, and the types of its
    // self-conjugate boundaries against the signs of the plain M(0, a); the number of
    // self-conjugate boundaries.
    static int expectPlainSums(const std::string& where) {
        const int N = getTotalPrimaries(), B = TotalBoundaries();
        for (int a = 0; a < B; a++)
            for (int i = 1 - N; i < N; i += 1 + N / 9)
                EXPECT_EQ(getMoebius(i, a), plainMoebius(i, a))
                    << where << " a=" << a << " i=" << i;
        OrientifoldInfo* OI = getCurrentOrientifold();
        loadOrientifoldConjugates(OI, 0);
        EXPECT_EQ(OI->ConjugatesAvailable, OI->OrientifoldNr) << where;
        int selfConjugate = 0;
        for (int a = 0; a < B; a++) {
            if (OI->Conjugates[a] != a)
                continue;
            selfConjugate++;
            const int M = plainMoebius(0, a);
            // A tension below 1e-7 counts as zero there.
            const int type = M == 0                          ? 3
                             : std::fabs(OI->Tension) < 1e-7 ? 2
                             : M * OI->Tension > 0           ? 1
                                                             : -1;
            EXPECT_EQ(OI->GroupTypes[a], type) << where << " a=" << a;
        }
        return selfConjugate;
    }
    int minimum = 0;
};

// A D-type block at level 1 with N=2 minimal blocks whose central charges make the current with
// 1 in every factor of integer weight (rank/8 + c/24), as the Calabi-Yau products are built.
struct MinimalProduct {
    const char* name;
    int rank;
    std::vector<int> levels;
};

class FactorRowProducts : public FactorRowSums,
                          public testing::WithParamInterface<MinimalProduct> {};

// Every symmetric invariant (of the first four), Klein bottle current and first crosscap sign.
TEST_P(FactorRowProducts, MoebiusAmplitudesAreThePlainSums) {
    const MinimalProduct& p = GetParam();
    TensorProduct* TP = producttest::startProductTest();
    resetCoset(TP);
    addTensorFactor(TP, SM_getData(4, p.rank, 1), 0);
    for (int k : p.levels)
        addTensorFactor(TP, SM_getData(27, 2, k), 0);
    const std::vector<int> J(p.levels.size() + 1, 1);
    ASSERT_EQ(addNewCurrent(TP, J.data()), 0);
    invtest::outputOf([&] { ASSERT_EQ(computeTensorSpectrum(TP), 0); });
    producttest::makeCurrent(TP);
    ASSERT_NE(compPRowFromFactors(0), nullptr) << "the factor rows are not used here";
    int compared = 0, selfConjugate = 0;
    for (int n = 0; n < 4 && simpleCurrentInvariant(n); n++) {
        if ((*getCurrentBulk())->symmetric != 1)
            continue;
        const bool diagonal = (*getCurrentBulk())->trivial == 1;
        for (int K = 0; K < getTotalCurrents(); K++)
            for (int sign : {1, -1}) {
                if (diagonal && sign == -1)
                    continue;
                ASSERT_NE(simpleCurrentInvariant(n), nullptr);
                ASSERT_EQ(initializeOpenString(), 0);
                if (!chooseOrientifold(K, sign, diagonal))
                    continue;
                testsupport::Captured cap;
                ASSERT_EQ(initializeOpenString(), 0);
                selfConjugate +=
                    expectPlainSums("n=" + std::to_string(n) + " K=" + std::to_string(K) +
                                    " s=" + std::to_string(sign));
                compared++;
            }
    }
    EXPECT_GT(compared, 2);
    EXPECT_GT(selfConjugate, 0);
}

// Level 2 brings fixed points of the extension.
INSTANTIATE_TEST_SUITE_P(Products, FactorRowProducts,
                         testing::Values(MinimalProduct{"D7 2 2", 7, {2, 2}},
                                         MinimalProduct{"D7 1 1 1", 7, {1, 1, 1}},
                                         MinimalProduct{"D7 4 1", 7, {4, 1}}));

} // namespace
