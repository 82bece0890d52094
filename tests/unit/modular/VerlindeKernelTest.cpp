// The fused multiply-add kernel of the Verlinde sums against the portable one on S matrices in
// closed form: the same sums to rounding, S S^T = 1 with either, and the same integer fusion
// coefficients, equal to the fusion rules.
#include "modular/VerlindeKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// S of su(2) at level k, row i at i * n (n = k + 1): sqrt(2/(k+2)) sin(pi (i+1)(j+1)/(k+2)).
std::vector<double> su2S(int k) {
    const int n = k + 1;
    std::vector<double> S(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            S[static_cast<std::size_t>(i) * n + j] =
                std::sqrt(2.0 / (k + 2)) * std::sin(std::numbers::pi * (i + 1) * (j + 1) / (k + 2));
    return S;
}

// The su(2)_k fusion rule for spins i/2, j/2, l/2.
int su2Fusion(int k, int i, int j, int l) {
    return std::abs(i - j) <= l && l <= std::min(i + j, 2 * k - i - j) && (i + j + l) % 2 == 0;
}

// A row of S as the triple product reads it: its real parts, then its imaginary parts.
std::vector<double> complexRow(const std::vector<double>& re, const std::vector<double>& im, int i,
                               int n) {
    std::vector<double> row(2 * static_cast<std::size_t>(n));
    for (int m = 0; m < n; m++) {
        row[static_cast<std::size_t>(m)] = re[static_cast<std::size_t>(i) * n + m];
        row[static_cast<std::size_t>(n + m)] = im[static_cast<std::size_t>(i) * n + m];
    }
    return row;
}

// The triple product by the fused kernel, checked against the portable one.
double fusedTripleProduct(const std::vector<double>& weight, const std::vector<double>& a,
                          const std::vector<double>& b, const std::vector<double>& c) {
    const int n = static_cast<int>(weight.size());
    const double fused = tripleProductSumWith(VerlindeKernelKind::Fused, weight.data(), a.data(),
                                              b.data(), c.data(), n);
    EXPECT_NEAR(fused,
                tripleProductSumWith(VerlindeKernelKind::Portable, weight.data(), a.data(),
                                     b.data(), c.data(), n),
                1e-12);
    return fused;
}

class FusedKernel : public testing::Test {
protected:
    void SetUp() override {
        if (!fusedKernelAvailable())
            GTEST_SKIP() << "the processor has no 4-wide fused multiply-add";
    }
};

// Sizes around the block widths (4, 8 and 16 doubles), so that every remainder loop runs.
TEST_F(FusedKernel, UnitarityOfSu2SEqualsThePortableKernel) {
    for (int k : {1, 6, 14, 29, 62}) {
        const int n = k + 1;
        const std::vector<double> S = su2S(k);
        std::vector<const double*> columns;
        for (int j = 0; j < n; j++)
            columns.push_back(&S[static_cast<std::size_t>(j) * n]);
        std::vector<double> fused(static_cast<std::size_t>(n) * n), portable(fused.size());
        dotColumnsWith(VerlindeKernelKind::Fused, S.data(), n, columns.data(), n, n, fused.data());
        dotColumnsWith(VerlindeKernelKind::Portable, S.data(), n, columns.data(), n, n,
                       portable.data());
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                const std::size_t at = static_cast<std::size_t>(i) * n + j;
                EXPECT_NEAR(fused[at], portable[at], 1e-14) << k << ": " << i << "," << j;
                EXPECT_NEAR(fused[at], i == j ? 1.0 : 0.0, 1e-12) << k << ": " << i << "," << j;
            }
    }
}

TEST_F(FusedKernel, Su2FusionEqualsThePortableKernelAndTheFusionRule) {
    for (int k : {3, 10, 29}) {
        const int n = k + 1;
        const std::vector<double> S = su2S(k), zero(S.size(), 0.0);
        std::vector<double> weight(static_cast<std::size_t>(n));
        for (int m = 0; m < n; m++)
            weight[static_cast<std::size_t>(m)] = 1.0 / S[static_cast<std::size_t>(m)];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                for (int l = 0; l < n; l++) {
                    const double fused =
                        fusedTripleProduct(weight, complexRow(S, zero, i, n),
                                           complexRow(S, zero, j, n), complexRow(S, zero, l, n));
                    EXPECT_EQ(std::lround(fused), su2Fusion(k, i, j, l))
                        << k << ": " << i << "," << j << "," << l;
                }
    }
}

// The complex S of Z_n, exp(2 pi i a b / n) / sqrt(n): the sum of a_m b_m conj(c_m) / S_0m is
// 1 exactly when a + b = c mod n.
TEST_F(FusedKernel, CyclicFusionWithComplexSEqualsThePortableKernel) {
    for (int n : {5, 12, 23}) {
        std::vector<double> re(static_cast<std::size_t>(n) * n), im(re.size());
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++) {
                const double phase = 2.0 * std::numbers::pi * a * b / n;
                re[static_cast<std::size_t>(a) * n + b] = std::cos(phase) / std::sqrt(n);
                im[static_cast<std::size_t>(a) * n + b] = std::sin(phase) / std::sqrt(n);
            }
        const std::vector<double> weight(static_cast<std::size_t>(n), std::sqrt(n));
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
                for (int c = 0; c < n; c++) {
                    const double fused =
                        fusedTripleProduct(weight, complexRow(re, im, a, n),
                                           complexRow(re, im, b, n), complexRow(re, im, c, n));
                    EXPECT_NEAR(fused, (a + b) % n == c ? 1.0 : 0.0, 1e-12)
                        << n << ": " << a << "+" << b << " -> " << c;
                }
    }
}

} // namespace
