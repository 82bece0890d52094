// Transpose, conjugation and products of bulk invariants, checked against the same operations on
// the dense matrices: on so(8) at level 1, where the permutations of the three non-trivial
// fields are invariants, and on su(3) at level 1, whose charge conjugation swaps 1 and 2.
#include "InvariantsTestHelpers.h"
#include "StopMoments.h"

#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

using namespace invtest;

namespace {

class OperationsTest : public InvariantsTest {
protected:
    void SetUp() override { useTheory(4, 4, 1); }
};

const Matrix cycle = permutation({0, 2, 3, 1});   // 1 -> 2 -> 3 -> 1
const Matrix inverse = permutation({0, 3, 1, 2}); // 1 -> 3 -> 2 -> 1

TEST(RemoveRedundancy, FoldsEqualCountsIntoAFactor) {
    struct Case {
        std::vector<int> list, folded;
        int factor;
    };
    for (Case c : {Case{{3, 3, 5, 5}, {3, 5}, 2}, Case{{1, 1, 2}, {1, 1, 2}, 1},
                   Case{{5, 3, 5, 3, 5, 3}, {3, 5}, 3}, Case{{4, 4, 4}, {4}, 3},
                   Case{{2, 0, 1}, {0, 1, 2}, 1}, Case{{}, {}, 0}}) {
        int f = -1;
        std::vector<int> list = c.list;
        const int n = removeRedundancy(list.data(), static_cast<int>(list.size()), &f);
        list.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(list, c.folded);
        EXPECT_EQ(f, c.factor);
    }
}

TEST_F(OperationsTest, TheTransposeOfACycleIsTheInverseCycleAndTheirProductTheDiagonal) {
    store("cycle", cycle);
    transposeNamedBulkInvariant("cycle", "inverse");
    BulkInvariant* t = findNamedBulkInvariant("inverse");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(dense(t), inverse);
    EXPECT_EQ(t->left_extension_size, 1);
    EXPECT_EQ(t->symmetric, 0);
    EXPECT_EQ(current(), getLocalBulk()) << "a named transpose leaves the current invariant";

    const int stored = TotalInvariants();
    int rc = -1;
    auto [out, err] =
        outputOf([&] { rc = multiplyBulkInvariants("cycle", "inverse", nullptr, 0); });
    EXPECT_EQ(rc, 0) << "found as the diagonal invariant";
    EXPECT_NE(out.find("already present as Invariant_0"), std::string::npos) << out;
    EXPECT_EQ(TotalInvariants(), stored);
    EXPECT_EQ(getLastBulkInvariant(), t);
}

TEST_F(OperationsTest, ProductsFollowTheMatrixProduct) {
    store("cycle", cycle);
    EXPECT_EQ(multiplyBulkInvariants("cycle", "cycle", "square", 0), 0);
    ASSERT_NE(findNamedBulkInvariant("square"), nullptr);
    EXPECT_EQ(dense(findNamedBulkInvariant("square")), product(cycle, cycle));
    EXPECT_EQ(dense(findNamedBulkInvariant("square")), inverse);
    EXPECT_EQ(multiplyBulkInvariants("0", "cycle", nullptr, 0), 0) << "1 Z = Z, already stored";
    EXPECT_EQ(multiplyBulkInvariants("cycle", "missing", nullptr, 0), 1);
}

// (0+1)^2 + (2+3)^2 squared is twice itself: the overall divisor brings the vacuum entry back
// to 1 and the product is the factor itself.
// Without symmetry reduction invariant 1 is the transposition of 2 and 3 and invariant 4 a
// 3-cycle; neither is stored, so both are built by number, the second after the first.
TEST_F(OperationsTest, OperandsBuiltByNumberAreBothKept) {
    parameter("Reject permutations") = 0;
    int rc = -1;
    outputOf([&] { rc = multiplyBulkInvariants("1", "4", "product", 0); });
    parameter("Reject permutations") = 1;
    EXPECT_EQ(rc, 0);
    BulkInvariant* p = findNamedBulkInvariant("product");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(dense(p), product(permutation({0, 1, 3, 2}), permutation({0, 3, 1, 2})));
}

// su(2) at level 4: the D invariant |x0 + x1|^2 + 2 |x4|^2 (0 and 1 the vacuum and its current,
// 4 the fixed point) squares to twice itself: the overall divisor brings the vacuum entry back to
// 1 and the product is the factor itself.
class Su2Level4Operations : public InvariantsTest {
protected:
    void SetUp() override { useTheory(1, 1, 4); }
};

TEST_F(Su2Level4Operations, TheOverallDivisorNormalisesTheProduct) {
    const Matrix D = {
        {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 2}};
    Matrix twice = D;
    for (auto& row : twice)
        for (int& z : row)
            z *= 2;
    ASSERT_EQ(product(D, D), twice);
    BulkInvariant* b = store("D", D);
    EXPECT_EQ(multiplyBulkInvariants("D", "D", nullptr, 0), 0);
    EXPECT_EQ(getLastBulkInvariant(), b) << "the product is the factor, already stored";
}

TEST_F(OperationsTest, AProductWithVacuumEntryTwoIsNotNormalizable) {
    const Matrix A = {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    store("A", A);
    const int stored = TotalInvariants();
    int rc = 0;
    auto [out, err] = outputOf([&] { rc = multiplyBulkInvariants("A", "A", nullptr, 1); });
    EXPECT_EQ(rc, 1);
    // A^2 has Z(0,0) = 2 next to Z(2,2) = 1: nothing to divide by. The first term shows its
    // multiplicity like every other.
    EXPECT_EQ(out, "Invariant not normalizable\n\n   2*(0+1)^2 + (2)^2 + (3)^2\n");
    EXPECT_EQ(TotalInvariants(), stored);
    EXPECT_EQ(getLastBulkInvariant(), findNamedBulkInvariant("A"));
}

// Rows 1 to 3 of A hold three partners each, so A^2 holds ten labels: more than the bound by the
// vacuum rows (1 x 1 x 4) would give room for. A is no invariant (it commutes with T, not with S),
// so the product, laid out whole and shown, is not stored: only a fault makes such a product.
TEST_F(OperationsTest, AProductLongerThanTheVacuumBoundIsLaidOutWhole) {
    const Matrix A = {{1, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}};
    store("A", A);
    const int stored = TotalInvariants();
    int rc = -1;
    auto [out, err] = outputOf([&] { rc = multiplyBulkInvariants("A", "A", "square", 1); });
    EXPECT_EQ(out, "\n   (0)^2 + 3*(1+2+3)^2\n");
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("does not commute with S; it is not stored"), std::string::npos) << err;
    EXPECT_EQ(findNamedBulkInvariant("square"), nullptr);
    EXPECT_EQ(TotalInvariants(), stored);
}

// Column 1 collects three fields where the first room, 2 x 1 x 1, holds two.
TEST_F(OperationsTest, ALongColumnIsReportedAndTheTransposeIsWhole) {
    std::unique_ptr<BulkInvariant> z = fromRows({{1, {0}}, {1, {1}}, {1, {1}}, {1, {1}}});
    BulkInvariant* t = nullptr;
    auto [out, err] = outputOf([&] { t = reflectBulkInvariant(z.get()); });
    EXPECT_NE(err.find("Orbit length overflow. Reallocating"), std::string::npos) << err;
    EXPECT_EQ(dense(t), transposed(dense(z.get())));
    EXPECT_EQ(t->orbitlength[1], 3);
    EXPECT_EQ(t->orbits[2], nullptr);
}

TEST_F(OperationsTest, TransposingTheWorkRecordItselfGivesBackTheOriginal) {
    std::unique_ptr<BulkInvariant> z = fromMatrix(cycle);
    BulkInvariant* t = reflectBulkInvariant(z.get());
    EXPECT_EQ(dense(t), inverse);
    EXPECT_EQ(reflectBulkInvariant(t), t);
    EXPECT_EQ(dense(t), cycle);
    EXPECT_EQ(reflectBulkInvariant(z.get()), t) << "one work record";
}

TEST_F(OperationsTest, SymmetricInvariantsAreTheirOwnTranspose) {
    std::unique_ptr<BulkInvariant> z = fromMatrix(permutation({0, 2, 1, 3}));
    EXPECT_EQ(reflectBulkInvariant(z.get()), z.get());
}

TEST_F(OperationsTest, TransposingTheCurrentInvariantMakesTheResultCurrent) {
    store("cycle", cycle);
    copyBulkInvariant(getLocalBulk(), fromMatrix(cycle).get());
    const int counter = QueryBulkInvariant();
    auto [out, err] = outputOf([] { transposeNamedBulkInvariant(nullptr, nullptr); });
    EXPECT_EQ(out, "Modular invariant stored as \"Invariant_1\"\n");
    EXPECT_EQ(dense(current()), inverse);
    EXPECT_EQ(QueryBulkInvariant(), counter + 1);
    // Later transposes reuse their work record; the current invariant stays what it is.
    store("odd", dense(fromRows({{1, {0}}, {1, {1}}, {1, {1}}, {1, {1}}}).get()));
    outputOf([] { transposeNamedBulkInvariant("odd", nullptr); });
    outputOf([] { multiplyBulkInvariants("cycle", "Invariant_1", nullptr, 0); });
    EXPECT_EQ(dense(current()), inverse);
    outputOf([] { transposeNamedBulkInvariant(nullptr, nullptr); });
    EXPECT_EQ(current(), findNamedBulkInvariant("cycle")) << "already stored: that one";
}

TEST_F(OperationsTest, ConjugationOfAnInvariantOfSelfConjugateFieldsChangesNothing) {
    store("cycle", cycle);
    conjugateNamedBulkInvariant("cycle", "conjugated");
    EXPECT_EQ(findNamedBulkInvariant("conjugated"), nullptr) << "C = 1 for so(8)";
    BulkInvariant* before = current();
    const int counter = QueryBulkInvariant();
    outputOf([] { conjugateNamedBulkInvariant(nullptr, nullptr); });
    EXPECT_TRUE(isInvariantInForce(findNamedBulkInvariant("Invariant_0")));
    EXPECT_EQ(current(), before) << "the diagonal invariant in force stays";
    EXPECT_EQ(QueryBulkInvariant(), counter);
}

// Without symmetry reduction the 3-cycles are simple-current invariants of the Z2 x Z2 currents
// with X non-symmetric. The transpose of the invariant of X is that of X^T, and the search lists
// it as the other 3-cycle.
TEST_F(OperationsTest, TheTransposeOfASimpleCurrentInvariantIsThatOfTheTransposedX) {
    parameter("Reject permutations") = 0;
    std::vector<std::unique_ptr<BulkInvariant>> listed;
    for (int n = 1; n <= 5; n++) {
        BulkInvariant* bi = nullptr;
        outputOf([&] { bi = getBulkInvariantByNumber(n, ByNumber::Apart); });
        ASSERT_NE(bi, nullptr) << n;
        listed.emplace_back(allocNewBulkInvariant(nullptr));
        copyBulkInvariant(listed.back().get(), bi);
    }
    parameter("Reject permutations") = 1;
    BulkInvariant* cycleOfX = nullptr;
    for (const auto& bi : listed)
        if (bi->symmetric == 0 && !cycleOfX)
            cycleOfX = bi.get();
    ASSERT_NE(cycleOfX, nullptr);
    BulkInvariant* t = reflectBulkInvariant(cycleOfX);
    EXPECT_EQ(dense(t), transposed(dense(cycleOfX)));
    EXPECT_EQ(t->simpleCurrentInvariant, 1);
    EXPECT_EQ(t->symmetric, 0);
    EXPECT_EQ(t->IshibashiLabelCount, 1);
    const SCData* X = cycleOfX->MD;
    const SCData* XT = t->MD;
    ASSERT_EQ(XT->dg, X->dg);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            EXPECT_EQ(XT->Xmatrix[i * 2 + j], X->Xmatrix[j * 2 + i]) << i << "," << j;
    int same = 0;
    for (const auto& bi : listed)
        if (compareBulkInvariants(bi.get(), t) == 0 &&
            std::equal(bi->MD->Xmatrix, bi->MD->Xmatrix + 4, XT->Xmatrix))
            same++;
    EXPECT_EQ(same, 1) << "the search lists the transpose with the same X";
}

// A result is checked as "check invariant" checks a matrix, and against T: a fault of an operation
// is an internal error, and nothing is stored.
TEST_F(OperationsTest, AMadeInvariantIsCheckedAgainstSAndT) {
    struct Case {
        Matrix Z;
        int expected;
        const char* told;
    };
    const Matrix diagonalPart = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const Matrix vacuumWithVector = {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (const Case& c : {Case{cycle, 1, ""}, Case{inverse, 1, ""},
                          Case{diagonalPart, 0, "does not commute with S"},
                          Case{vacuumWithVector, 0, "does not commute with T"}}) {
        std::unique_ptr<BulkInvariant> z = fromMatrix(c.Z);
        int result = -1;
        auto [out, err] = outputOf([&] { result = checkMadeInvariant(z.get(), "an operation"); });
        EXPECT_EQ(result, c.expected);
        if (c.expected == 1)
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.told), std::string::npos) << err;
    }
}

// ---- su(3) at level 1: fields 0, 1, 2 with 1 and 2 conjugate ----

class ConjugationTest : public InvariantsTest {
protected:
    void SetUp() override { useTheory(1, 2, 1); }
};

// C(i,j) = sum_k S(i,k) S(k,j), from the S matrix alone.
Matrix chargeConjugation() {
    Matrix C(3, std::vector<int>(3, 0));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            std::complex<double> c = 0;
            for (int k = 0; k < 3; k++)
                c += modulartest::S(i, k) * modulartest::S(k, j);
            C[i][j] = static_cast<int>(std::lround(c.real()));
        }
    return C;
}

TEST_F(ConjugationTest, TheConjugationInvariantIsSSquared) {
    const int counter = QueryBulkInvariant();
    setConjugationInvariant();
    EXPECT_EQ(QueryBulkInvariant(), counter + 1);
    EXPECT_EQ(current(), getLocalBulk());
    EXPECT_EQ(dense(current()), chargeConjugation());
    EXPECT_EQ(dense(current()), permutation({0, 2, 1}));
    EXPECT_EQ(current()->IshibashiLabelCount, 1) << "only the vacuum is self-conjugate";
    EXPECT_EQ(current()->conjugation, 1);
    EXPECT_EQ(current()->symmetric, 1);
    EXPECT_EQ(TotalInvariants(), 1) << "not stored while Autostore is off";
}

TEST_F(ConjugationTest, AutostoreStoresTheConjugationInvariant) {
    parameter("Autostore") = 1;
    auto [out, err] = outputOf([] { setConjugationInvariant(); });
    EXPECT_EQ(out, "Modular invariant stored as \"Invariant_1\"\n");
    EXPECT_EQ(dense(findNamedBulkInvariant("Invariant_1")), chargeConjugation());
}

TEST_F(ConjugationTest, ConjugatingTwiceReturnsAndSwapsDiagonalAndConjugation) {
    std::unique_ptr<BulkInvariant> z = fromMatrix(identity(3));
    conjugateBulkInvariant(z.get());
    EXPECT_EQ(dense(z.get()), chargeConjugation());
    EXPECT_EQ(z->conjugation, 1);
    EXPECT_EQ(z->trivial, 0);
    conjugateBulkInvariant(z.get());
    EXPECT_EQ(dense(z.get()), identity(3));
    EXPECT_EQ(z->trivial, 1);
    EXPECT_EQ(z->simpleCurrentInvariant, 1);
    EXPECT_EQ(z->conjugation, 0);
}

TEST_F(ConjugationTest, ConjugatingTheCurrentInvariantStoresAndSelectsTheResult) {
    outputOf([] { conjugateNamedBulkInvariant(nullptr, nullptr); });
    BulkInvariant* c = findNamedBulkInvariant("Invariant_1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(current(), c);
    EXPECT_EQ(dense(c), chargeConjugation());
    // C C = 1 and 1 C = C, both already stored.
    EXPECT_EQ(multiplyBulkInvariants("1", "1", nullptr, 0), 0);
    EXPECT_EQ(multiplyBulkInvariants("0", "1", nullptr, 0), 0);
    EXPECT_EQ(TotalInvariants(), 2);
    EXPECT_EQ(dense(c), chargeConjugation());
}

} // namespace

namespace {

// ---- A stop and what is stored ----

// What the store holds and the invariant in force, as the commands after an operation see them.
std::string storeAndCurrent() {
    std::string names = outputOf([] { listBulkInvariants(); }).first;
    for (const std::vector<int>& row : dense(*getCurrentBulk()))
        for (int z : row)
            names += std::to_string(z);
    return names;
}

struct StoringCase {
    const char* name;
    void (*run)();
};

// Each storing operation, stopped before its result is stored (a stop requested as it begins),
// stores nothing and leaves the invariant in force; run again it stores what it stores where no
// stop came, and says what it says there. fresh() makes the theory as each case begins.
template <class Fresh>
void expectNothingStoredWhenStopped(Fresh fresh, const std::vector<StoringCase>& cases) {
    for (const StoringCase& c : cases) {
        fresh();
        const std::string before = storeAndCurrent();
        const std::string unstopped = outputOf(c.run).first;
        const std::string after = storeAndCurrent();
        ASSERT_NE(after, before) << c.name << " stores or selects something";

        fresh();
        clearStop();
        stopSignal = 1;
        const std::string stopped = outputOf(c.run).first;
        EXPECT_EQ(storeAndCurrent(), before) << c.name;
        EXPECT_EQ(stopped.find("stored as"), std::string::npos) << c.name << ": " << stopped;
        clearStop();
        EXPECT_EQ(outputOf(c.run).first, unstopped) << c.name << " again";
        EXPECT_EQ(storeAndCurrent(), after) << c.name << " again";
    }
}

TEST_F(OperationsTest, AnOperationStoppedBeforeItStoresLeavesAllAsItWas) {
    expectNothingStoredWhenStopped(
        [this] {
            useTheory(4, 4, 1);
            store("cycle", cycle);
            // The invariant in force is the inverse cycle, which is not stored.
            selectBulkInvariant(fromMatrix(inverse).get(), true);
        },
        {
            {"transpose cycle A", [] { transposeNamedBulkInvariant("cycle", "A"); }},
            {"transpose", [] { transposeNamedBulkInvariant(nullptr, nullptr); }},
            {"multiply cycle cycle A", [] { multiplyBulkInvariants("cycle", "cycle", "A", 1); }},
            {"store A", [] { storeBulkInvariant("A", *getCurrentBulk(), 1, 1); }},
        });
}

TEST_F(ConjugationTest, AConjugateStoppedBeforeItStoresLeavesAllAsItWas) {
    expectNothingStoredWhenStopped(
        [this] { useTheory(1, 2, 1); },
        {
            {"conjugate", [] { conjugateNamedBulkInvariant(nullptr, nullptr); }},
            {"conjugate 0 A", [] { conjugateNamedBulkInvariant("0", "A"); }},
        });
}

// Ctrl-C once the conjugate is stored, as the result becomes the invariant in force: too late
// for the command, which completes (stored and selected, not said to be interrupted); the stop
// is requested when the command ends, for what follows it.
TEST_F(ConjugationTest, CtrlCAfterTheResultIsStoredIsTooLateForTheCommand) {
    testsupport::InterruptHandler handler;
    clearStop();
    BoundaryHooks hooks{};
    hooks.bulkReplaced = [] { std::raise(SIGINT); };
    setBoundaryHooks(hooks);
    const std::string said = outputOf([] {
                                 conjugateNamedBulkInvariant(nullptr, nullptr);
                                 announceStop("\"conjugate\"");
                             }).first;
    setBoundaryHooks(BoundaryHooks{});
    BulkInvariant* c = findNamedBulkInvariant("Invariant_1");
    ASSERT_NE(c, nullptr) << said;
    EXPECT_EQ(current(), c);
    EXPECT_EQ(dense(c), chargeConjugation());
    EXPECT_EQ(said, "Modular invariant stored as \"Invariant_1\"\n");
    EXPECT_EQ(stopSignal, 0);
    endCommand();
    EXPECT_EQ(stopSignal, 1);
    EXPECT_EQ(interruptRequested(), 0) << "the command ran";
    clearStop();
    clearInterrupt();
}

} // namespace
