// Fusion coefficients of extended products from their factors, against the Verlinde sum over
// the whole extended S (the plain path) and against fusion rules known apart from both: the
// su(2) rule of a single factor and the Z_2 rules of the level-1 fields.
#include "TensorTestHelpers.h"

#include "tensor/Coset.h"
#include "tensor/FixedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace tensortest;

namespace {

using Complex = std::complex<double>;

class FactorFusion : public TensorTest {
protected:
    void build(const A1Theory& t) { buildA1Product(TP, t); }
    int n() { return *NumberOfTensorPrimaries(TP); }
    bool fixed(int a) {
        const FPType* T = TP->Stabilizers[a];
        return T && T->stab_order > 1;
    }
    // N_ab^c by the Verlinde formula over every field of the extended product.
    double verlinde(int a, int b, int c) {
        Complex sum = 0.0;
        for (int i = 0; i < n(); i++)
            sum += element(getCosetS, TP, a, i) * element(getCosetS, TP, b, i) *
                   std::conj(element(getCosetS, TP, c, i)) / element(getCosetS, TP, 0, i);
        EXPECT_NEAR(sum.imag(), 0.0, 1e-8);
        return sum.real();
    }
};

// Every triple of fields that no current fixes, on products with and without extension, with
// resolved fixed points among their other fields, and on a coset (the denominator's S enters
// conjugated). The Verlinde sums must be integers the factors reproduce; a triple with a fixed
// field is refused.
TEST_F(FactorFusion, AgreesWithTheVerlindeSumOfTheExtendedProduct) {
    const A1Theory cases[] = {
        {"A1_4 x A1_1", {4, 1}, {}},
        {"A1_1 x A1_3 / (J,J)", {1, 3}, {{1, 1}}},
        {"(A1_4)^2 / (J,J)", {4, 4}, {{1, 1}}},
        {"A1_4 x A1_2 x A1_2 / (J,J,J)", {4, 2, 2}, {{1, 1, 1}}},
        {"A1_2 x A1_2 / A1_4", {2, 2, 4}, {{1, 1, 1}}, {0, 0, 1}},
    };
    for (const A1Theory& t : cases) {
        build(t);
        if (HasFatalFailure())
            return;
        UnfixedFusion fusion(TP);
        int refused = 0, nonZero = 0;
        for (int a = 0; a < n(); a++)
            for (int b = 0; b < n(); b++)
                for (int c = 0; c < n(); c++) {
                    const int N = fusion(a, b, c);
                    if (fixed(a) || fixed(b) || fixed(c)) {
                        EXPECT_EQ(N, -1) << t.name << ": " << a << "," << b << "," << c;
                        refused++;
                        continue;
                    }
                    const double v = verlinde(a, b, c);
                    ASSERT_NEAR(v, std::round(v), 1e-8) << t.name;
                    EXPECT_EQ(N, static_cast<int>(std::round(v)))
                        << t.name << ": " << a << "," << b << "," << c;
                    nonZero += N > 0;
                }
        EXPECT_GT(nonZero, 0) << t.name;
        const bool resolves = std::string(t.name).find("A1_4") != std::string::npos &&
                              !t.currents.empty() && t.gh.empty();
        if (resolves) {
            EXPECT_GT(refused, 0) << t.name << " has fixed points";
        }
    }
}

// Without extension the coefficients are the factors' own: the su(2) rule at level 4 (|i-j| <= l
// <= min(i+j, 8-i-j), i+j+l even, in 2j labels) times the Z_2 rule of level 1.
TEST_F(FactorFusion, UnextendedProductFollowsTheSu2Rule) {
    build({"A1_4 x A1_1", {4, 1}, {}});
    SpectrumData* a14 = block(1, 1, 4);
    SpectrumData* a11 = block(1, 1, 1);
    UnfixedFusion fusion(TP);
    int checked = 0;
    for (int a = 0; a < n(); a++)
        for (int b = 0; b < n(); b++)
            for (int c = 0; c < n(); c++) {
                const int* fa = TensorField(TP, a);
                const int* fb = TensorField(TP, b);
                const int* fc = TensorField(TP, c);
                int i = -1, j = -1, l = -1, x = -1, y = -1, z = -1;
                for (int s = 0; s <= 4; s++) {
                    i = spin(a14, s) == fa[0] ? s : i;
                    j = spin(a14, s) == fb[0] ? s : j;
                    l = spin(a14, s) == fc[0] ? s : l;
                }
                for (int s = 0; s <= 1; s++) {
                    x = spin(a11, s) == fa[1] ? s : x;
                    y = spin(a11, s) == fb[1] ? s : y;
                    z = spin(a11, s) == fc[1] ? s : z;
                }
                ASSERT_TRUE(i >= 0 && j >= 0 && l >= 0 && x >= 0 && y >= 0 && z >= 0);
                const bool su2 = std::abs(i - j) <= l && l <= std::min(i + j, 8 - i - j) &&
                                 (i + j + l) % 2 == 0;
                const bool z2 = (x + y + z) % 2 == 0;
                EXPECT_EQ(fusion(a, b, c), su2 && z2 ? 1 : 0)
                    << a << "," << b << "," << c;
                checked++;
            }
    EXPECT_EQ(checked, 10 * 10 * 10);
}

} // namespace
