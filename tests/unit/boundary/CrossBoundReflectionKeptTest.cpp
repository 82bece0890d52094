// The reflection coefficients kept per invariant once computed: what they give is what the orbit
// store computes without them, bit for bit, and a change of invariant or of theory starts them
// afresh. The D-type invariants of su(2) at levels 4 and 8 are simple-current invariants with
// fixed points, so the store applies charge phases and twists; the diagonal invariant reads S.
#include "CrossBoundTestHelpers.h"

#include "modular/ProductTestHelpers.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <string>
#include <vector>

using namespace boundarytest;

namespace {

class KeptReflection : public BoundaryTest {
protected:
    void TearDown() override {
        setKeptRefCoefPairs(saved);
        parameter("Use_orbits") = 2;
        BoundaryTest::TearDown();
    }
    // Every R(m, a) of invariant n of the current theory, made current with at most `pairs`
    // coefficients kept, read twice (the second time from what the first kept).
    static std::vector<double> coefficients(int n, long long pairs) {
        setKeptRefCoefPairs(pairs);
        EXPECT_NE(simpleCurrentInvariant(n), nullptr) << n;
        // The labels, with their orbits and the store, are made on first use.
        EXPECT_GT(TotalBoundaries(), 0);
        EXPECT_EQ(CrossBoundOrbitsAvailable(), 1);
        std::vector<double> first, second;
        for (std::vector<double>* v : {&first, &second})
            for (int m = 0; m < TotalIshibashi(); m++)
                for (int a = 0; a < TotalBoundaries(); a++) {
                    double r = 0, i = 0;
                    getCurrentReflectionCoefficient(m, a, &r, &i);
                    v->push_back(r);
                    v->push_back(i);
                }
        expectSameBits(first, second);
        return first;
    }
    static void expectSameBits(const std::vector<double>& x, const std::vector<double>& y) {
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t k = 0; k < x.size(); k++)
            EXPECT_EQ(std::memcmp(&x[k], &y[k], sizeof(double)), 0)
                << "entry " << k << ": " << x[k] << " against " << y[k];
    }
    long long saved = setKeptRefCoefPairs(1LL << 21);
};

TEST_F(KeptReflection, EqualTheStoreAndFollowInvariantAndTheory) {
    theory(1, 1, 4);
    const std::vector<double> dType4 = coefficients(1, 0);
    const std::vector<double> diagonal4 = coefficients(0, 0);
    ASSERT_FALSE(dType4.empty());
    // Kept: the same values; after the diagonal invariant and back, those of the invariant made
    // current, not of the one before.
    expectSameBits(coefficients(1, 1LL << 21), dType4);
    expectSameBits(coefficients(0, 1LL << 21), diagonal4);
    expectSameBits(coefficients(1, 1LL << 21), dType4);
    // Too many pairs for the limit: computed each time, the same values.
    expectSameBits(coefficients(1, 3), dType4);
    // Another theory: its own coefficients.
    theory(1, 1, 8);
    const std::vector<double> dType8 = coefficients(1, 0);
    EXPECT_NE(dType8.size(), dType4.size());
    expectSameBits(coefficients(1, 1LL << 21), dType8);
    theory(1, 1, 4);
    expectSameBits(coefficients(1, 1LL << 21), dType4);
}

// An exceptional invariant whose boundaries were not found has no row to keep: the zeros its
// report leaves are not served to the next request, which reports the missing table again as a
// fresh process would (an intersection asked twice at the prompt gave a figure the second time).
TEST_F(KeptReflection, RowWithoutTableIsNotKept) {
    theory(1, 2, 1);
    invtest::outputOf([] { setConjugationInvariant(); });
    // The labels are made on first use.
    ASSERT_EQ(TotalIshibashi(), 1);
    ASSERT_EQ(isRefCoefAvailable(), 0);
    for (int request = 1; request <= 2; request++) {
        std::vector<std::complex<double>> row;
        const std::string err =
            modulartest::reportsOf([&] { row = crossbound::keptReflectionRow(0); });
        EXPECT_NE(err.find("Boundaries for this MIPF not available"), std::string::npos)
            << "request " << request << ": " << err;
        EXPECT_EQ(row, std::vector<std::complex<double>>(1)) << "request " << request;
    }
}

} // namespace
