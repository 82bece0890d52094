// Rows of S T^2 S and columns of S made factor by factor. The closed form of an N=2 minimal block
// must give the sum over its fields, and P = T^1/2 S T^2 S T^1/2 from it must be symmetric, unitary
// and square to the charge conjugation. A row of an extended product must be the sum over the
// product's own resolved S, also at fixed points of the extension.
#include "tensor/FactorRows.h"

#include "TensorTestHelpers.h"

#include "tensor/CosetInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using tensortest::block;
using Complex = std::complex<double>;

constexpr double Tight = 1e-11;

Complex rootT(SpectrumData* sd, int x) {
    return std::polar(1.0, std::numbers::pi * 2.0 * 0.5 * SM_getLogT(sd, x));
}

TEST(FactorRows, MinimalClosedFormIsTheSumOverTheFields) {
    for (int k = 1; k <= 6; k++) {
        SpectrumData* sd = block(27, 2, k);
        for (int x = 0; x < sd->Nprimaries; x += 1 + sd->Nprimaries / 7) {
            std::vector<Complex> closed, plain;
            ASSERT_TRUE(blockSTTSRow(sd, x, 0, closed)) << k;
            blockSTTSRowPlain(sd, x, plain);
            ASSERT_EQ(closed.size(), plain.size());
            for (std::size_t y = 0; y < plain.size(); y++)
                EXPECT_LT(std::abs(closed[y] - plain[y]), Tight)
                    << "k=" << k << " " << x << "," << y;
        }
    }
}

// P^2 = C, P = P^T and P unitary, from the closed-form rows alone.
TEST(FactorRows, MinimalPSquaresToConjugation) {
    for (int k : {1, 2, 3, 4}) {
        SpectrumData* sd = block(27, 2, k);
        const int n = sd->Nprimaries;
        std::vector<std::vector<Complex>> P(static_cast<std::size_t>(n));
        for (int x = 0; x < n; x++) {
            ASSERT_TRUE(blockSTTSRow(sd, x, 0, P[x]));
            for (int y = 0; y < n; y++)
                P[x][y] *= rootT(sd, x) * rootT(sd, y);
        }
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++) {
                Complex square = 0.0, unit = 0.0;
                for (int z = 0; z < n; z++) {
                    square += P[x][z] * P[z][y];
                    unit += P[x][z] * std::conj(P[y][z]);
                }
                const double conj = SM_MinimalConjugate(sd, x) == y ? 1.0 : 0.0;
                EXPECT_LT(std::abs(square - conj), Tight) << "k=" << k << " " << x << "," << y;
                EXPECT_LT(std::abs(unit - (x == y ? 1.0 : 0.0)), Tight)
                    << k << " " << x << "," << y;
                EXPECT_LT(std::abs(P[x][y] - P[y][x]), Tight) << k << " " << x << "," << y;
            }
    }
}

class ProductRows : public tensortest::TensorTest {
protected:
    // sum over the product's fields p of S(a, p) T(p)^2 S(p, b), with the product's resolved S.
    Complex plain(int a, int b) {
        Complex sum = 0.0;
        for (int p = 0; p < *NumberOfTensorPrimaries(TP); p++) {
            double sr, si, tr, ti, ur, ui;
            getCosetS(TP, a, p, &sr, &si);
            getCosetT(TP, p, p, &tr, &ti);
            getCosetS(TP, p, b, &ur, &ui);
            const Complex t(tr, ti);
            sum += Complex(sr, si) * t * t * Complex(ur, ui);
        }
        return sum;
    }
    // D(rank) at level 1 graded by its vector with N=2 minimal blocks at these levels, extended
    // by the current with 1 in every factor, as the Calabi-Yau products are built.
    void gradedProduct(int rank, const std::vector<int>& levels) {
        SpectrumData* d = block(4, rank, 1);
        SM_grade(d, 2);
        setIntPar("Graded", 1);
        addTensorFactor(TP, d, 0);
        for (int k : levels)
            addTensorFactor(TP, block(27, 2, k), 0);
        std::vector<int> J(levels.size() + 1, 1);
        ASSERT_EQ(addNewCurrent(TP, J.data()), 0);
        ASSERT_EQ(computeTensorSpectrum(TP), 0);
    }
    // Every row the factors can make equals the plain sum; a field a current fixes has none.
    // Returns the number of fixed fields met among the columns.
    // Rows at every step-th field and columns, read at every step-th field.
    int expectRowsOfThePlainSum(const char* name, int rowStep = 0, int step = 1) {
        const int N = *NumberOfTensorPrimaries(TP);
        if (rowStep == 0)
            rowStep = 1 + N / 12;
        int rows = 0, fixedColumns = 0;
        for (int b = 0; b < N; b++)
            fixedColumns += TP->Stabilizers[b]->stab_order > 1 ? 1 : 0;
        // A new stamp per product, as the field labels are kept.
        static int stamps = 0;
        const int stamp = ++stamps;
        for (int a = 0; a < N; a += rowStep) {
            std::vector<Complex> row;
            const bool fixed = TP->Stabilizers[a]->stab_order > 1;
            EXPECT_EQ(productSTTSRow(TP, a, stamp, row), !fixed) << name << " a=" << a;
            if (fixed)
                continue;
            rows++;
            for (int b = 0; b < N; b += step)
                EXPECT_LT(std::abs(row[b] - plain(a, b)), Tight) << name << " " << a << "," << b;
        }
        EXPECT_GT(rows, 0) << name;
        // The columns of S likewise.
        for (int f = 0; f < N; f += step) {
            std::vector<Complex> column;
            const bool fixed = TP->Stabilizers[f]->stab_order > 1;
            EXPECT_EQ(productSColumn(TP, f, stamp, column), !fixed) << name << " f=" << f;
            for (int x = 0; x < N && !fixed; x++) {
                double re, im;
                getCosetS(TP, x, f, &re, &im);
                EXPECT_LT(std::abs(column[x] - Complex(re, im)), Tight)
                    << name << " " << x << "," << f;
            }
        }
        return fixedColumns;
    }
};

// su(2)_2 x su(2)_2 by (J, J): the field (1, 1) is fixed and resolved in two; su(2)_4 x su(2)_4
// by (J, J) with a denominator factor.
TEST_F(ProductRows, A1ProductsWithFixedPoints) {
    const tensortest::A1Theory cases[] = {{"2x2", {2, 2}, {{1, 1}}},
                                          {"4x4 coset", {4, 4}, {{1, 1}}, {0, 1}}};
    for (const tensortest::A1Theory& t : cases) {
        tensortest::buildA1Product(TP, t);
        ASSERT_EQ(computeTensorSpectrum(TP), 0) << t.name;
        EXPECT_GT(expectRowsOfThePlainSum(t.name), 0) << t.name << ": no fixed column";
    }
}

// D7 at level 1 graded by its vector with two N=2 minimal blocks at level 2 (c = 3), extended by
// the current with 1 in every factor (of weight 7/8 + 1/8), as the Calabi-Yau products are built;
// level 2 brings fixed points.
TEST_F(ProductRows, GradedMinimalProduct) {
    gradedProduct(7, {2, 2});
    EXPECT_GT(rowCount(TP->ChiralAlgebra), 1);
    EXPECT_GT(expectRowsOfThePlainSum("graded"), 0) << "no fixed column";
}

// "build cy 33333": D5 at level 1 graded by its vector, five N=2 minimal blocks at level 3 and
// the current with 1 in every factor; the extension with its grade flips leaves 4000 fields.
// Rows at three fields and columns, read at every 97th field.
TEST_F(ProductRows, CalabiYauProductWithGradeFlips) {
    gradedProduct(5, {3, 3, 3, 3, 3});
    ASSERT_EQ(*NumberOfTensorPrimaries(TP), 4000);
    EXPECT_GT(rowCount(TP->ChiralAlgebra), TP->NGradChirCurr) << "no grade flips";
    expectRowsOfThePlainSum("33333", 1777, 97);
}

// A row that makes its factors' values again wherever a pass needs them is the row that keeps
// them per label, to the last bit; both pass through the chain's shared tail sums.
TEST_F(ProductRows, RowsDoNotDependOnKeptValues) {
    gradedProduct(5, {3, 3, 3, 3, 3});
    const int N = *NumberOfTensorPrimaries(TP);
    int compared = 0;
    for (int a = 0; a < N; a += 401) {
        std::vector<Complex> kept, remade;
        if (!productSTTSRow(TP, a, 1000 + a, kept))
            continue;
        const std::size_t bound = setKeptFactorValues(0);
        ASSERT_TRUE(productSTTSRow(TP, a, 1000 + a, remade));
        setKeptFactorValues(bound);
        ASSERT_EQ(kept.size(), remade.size());
        for (std::size_t b = 0; b < kept.size(); b++) {
            EXPECT_EQ(kept[b].real(), remade[b].real()) << a << "," << b;
            EXPECT_EQ(kept[b].imag(), remade[b].imag()) << a << "," << b;
        }
        compared++;
    }
    EXPECT_GT(compared, 3);
}

// The tail passes in paired lanes and the minimal factors' values made whole per l give the rows
// of the plain complex products and values made one by one, to the last bit; the last factor's
// values added without their products by 1 included. Whole tables at every call, too (the small
// factors here take fewer currents than they have (m, s) pairs).
TEST_F(ProductRows, FastRowPassesGiveThePlainRows) {
    const std::pair<int, std::vector<int>> products[] = {
        {5, {3, 3, 3, 3, 3}}, {6, {4, 4, 4}}, {7, {2, 2}}};
    int stamp = 2000;
    for (const auto& [rank, levels] : products) {
        resetCoset(TP);
        TP->InputDataChanged = 1;
        gradedProduct(rank, levels);
        const int N = *NumberOfTensorPrimaries(TP);
        int compared = 0;
        stamp++;
        for (int a = 0; a < N; a += 1 + N / 16) {
            std::vector<Complex> plain;
            setPlainRowPasses(true);
            const bool made = productSTTSRow(TP, a, stamp, plain);
            setPlainRowPasses(false);
            if (!made)
                continue;
            for (std::size_t wholeReads : {std::size_t{1}, std::size_t{1000}}) {
                std::vector<Complex> fast;
                setPlainRowPasses(false, wholeReads);
                ASSERT_TRUE(productSTTSRow(TP, a, stamp, fast));
                setPlainRowPasses(false);
                ASSERT_EQ(fast.size(), plain.size());
                for (std::size_t b = 0; b < plain.size(); b++) {
                    EXPECT_EQ(fast[b].real(), plain[b].real())
                        << levels.size() << " " << wholeReads << " " << a << "," << b;
                    EXPECT_EQ(fast[b].imag(), plain[b].imag())
                        << levels.size() << " " << wholeReads << " " << a << "," << b;
                }
            }
            compared++;
        }
        EXPECT_GT(compared, 1) << levels.size();
    }
}

// D6 at level 1 graded by its vector with three N=2 minimal blocks at level 4 (c = 6): at even
// level the grade flips reach the currents that reflect l (99 fields).
TEST_F(ProductRows, GradedEvenLevels) {
    gradedProduct(6, {4, 4, 4});
    EXPECT_GT(rowCount(TP->ChiralAlgebra), TP->NGradChirCurr) << "no grade flips";
    expectRowsOfThePlainSum("D6 4 4 4");
}

} // namespace
