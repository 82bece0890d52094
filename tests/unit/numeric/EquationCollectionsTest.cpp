/*
 * Tests collections that take linear equations one at a time, over the integers, modulo N and
 * modulo 2. An equation is a row of coefficients with its constant last, read as a·x + c = 0; the
 * older modulo 2 lists instead hold variable numbers ended by -1, with the right-hand side apart.
 * A collect call weighs the new equation against the stored ones and answers 1 for stored, 0 for
 * dependent, -1 for inconsistent, so the order of calls matters within a test. Hand examples pin
 * these answers, and random systems are checked against a known point, brute force or a second
 * implementation.
 */
#include "numeric/EquationCollections.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Rows lie one after another in a single block, rowsize ints apart. With n unknowns, entries 0 ..
// n-1 are the coefficients, entry n is the constant and entry n + 1 is the column of the row's
// pivot.
int* rowAt(VectorSpace& s, int r) {
    return s.Space + s.rowsize * r;
}

// The caller picks with n how much of the row to compare: for two unknowns, 3 takes the equation
// alone and 4 takes the pivot column as well.
std::vector<int> row(VectorSpace& s, int r, int n) {
    return std::vector<int>(rowAt(s, r), rowAt(s, r) + n);
}

TEST(EquationCollectionsTest, IntegerStoredDependentInconsistent) {
    OwnedVectorSpace sBlock("int eqns", 10);
    VectorSpace& s = sBlock.space;
    initEquationCollection(&s, 2, 4);
    int e1[3] = {1, -1, 0};
    EXPECT_EQ(CollectIntegerEquations(&s, e1), 1);
    EXPECT_EQ(s.Nfill, 1);
    EXPECT_EQ(rowAt(s, 0)[3], 1); // pivot: the smallest coefficient, -1
    // Twice the stored row, so it reduces to 0 = 0. The next one has the stored left-hand side
    // with the constant 3 and reduces to 0 = 3; neither may raise Nfill.
    int e2[3] = {2, -2, 0};
    EXPECT_EQ(CollectIntegerEquations(&s, e2), 0);
    int e3[3] = {1, -1, 3};
    EXPECT_EQ(CollectIntegerEquations(&s, e3), -1);
    EXPECT_EQ(s.Nfill, 1);
}

TEST(EquationCollectionsTest, IntegerTrivialRowsAndCommonFactor) {
    OwnedVectorSpace sBlock("int trivial", 10);
    VectorSpace& s = sBlock.space;
    initEquationCollection(&s, 2, 4);
    // No coefficient but a constant: 0 = 5 is a contradiction even in an empty collection. The row
    // is still left, scaled to 0 = 1, in the first free place, and the equation stored later in
    // this test overwrites it there.
    int c[3] = {0, 0, 5};
    EXPECT_EQ(CollectIntegerEquations(&s, c), -1);
    EXPECT_EQ(rowAt(s, 0)[2], 1);
    int z[3] = {0, 0, 0};
    EXPECT_EQ(CollectIntegerEquations(&s, z), 0);
    // The common factor 2 is divided out before the row is kept, which holds the entries small
    // through later eliminations.
    int e[3] = {2, 4, 6};
    EXPECT_EQ(CollectIntegerEquations(&s, e), 1);
    EXPECT_EQ(row(s, 0, 3), (std::vector<int>{1, 2, 3}));
}

TEST(EquationCollectionsTest, IntegerSolveSmallSystems) {
    OwnedVectorSpace sBlock("int solve", 10);
    VectorSpace& s = sBlock.space;
    initEquationCollection(&s, 2, 4);
    // Reads x - 1 = 0, since the constant stands on the left with its sign; the second equation
    // below is y - 2 = 0.
    int e1[3] = {1, 0, -1};
    ASSERT_EQ(CollectIntegerEquations(&s, e1), 1);
    int sol[2] = {0, 0};
    EXPECT_EQ(SolveIntegerEquations(&s, sol), -1); // one equation, two variables
    int e2[3] = {0, 1, -2};
    ASSERT_EQ(CollectIntegerEquations(&s, e2), 1);
    // A positive answer is the common denominator D, and sol holds D times the solution. Here D =
    // 1, so sol is the solution itself.
    EXPECT_EQ(SolveIntegerEquations(&s, sol), 1);
    EXPECT_EQ(sol[0], 1);
    EXPECT_EQ(sol[1], 2);

    // 2x + y = 4, x - y = -1 (as 2x + y - 4 = 0, x - y + 1 = 0): x = 1, y = 2.
    initEquationCollection(&s, 2, 4);
    int f1[3] = {2, 1, -4};
    int f2[3] = {1, -1, 1};
    ASSERT_EQ(CollectIntegerEquations(&s, f1), 1);
    ASSERT_EQ(CollectIntegerEquations(&s, f2), 1);
    int D = SolveIntegerEquations(&s, sol);
    ASSERT_GT(D, 0);
    EXPECT_EQ(sol[0], D * 1);
    EXPECT_EQ(sol[1], D * 2);

    // 3x = 2 has the rational solution 2/3: D is a multiple of 3 with D·x integral.
    initEquationCollection(&s, 1, 4);
    int g[2] = {3, -2};
    ASSERT_EQ(CollectIntegerEquations(&s, g), 1);
    D = SolveIntegerEquations(&s, sol);
    // Cross-multiplied so that the check holds for whichever multiple of 3 comes back: D = 3 with
    // sol 2 gives 6 = 6, D = 6 with sol 4 gives 12 = 12.
    EXPECT_EQ(sol[0] * 3, 2 * D);

    initEquationCollection(&s, 0, 4);
    EXPECT_EQ(SolveIntegerEquations(&s, sol), 1); // no variables
}

// Equations built around a known integer point: rank decides the answers, the point must be
// reproduced by the solution, and a shifted constant must be inconsistent.
TEST(EquationCollectionsTest, IntegerRandomSystemsAroundAKnownPoint) {
    std::mt19937 gen(11);
    // The remainder is unsigned, so it is cast before r is taken off; otherwise small values would
    // wrap round instead of going negative. For r = 3 the remainders 0 .. 6 become -3 .. 3.
    auto small = [&](int r) { return static_cast<int>(gen() % (2 * r + 1)) - r; };
    for (int trial = 0; trial < 40; trial++) {
        const int n = 2 + trial % 3;
        std::vector<int> x(n);
        for (int& v : x)
            v = small(4);
        OwnedVectorSpace sBlock("int random", 10);
        VectorSpace& s = sBlock.space;
        initEquationCollection(&s, n, n + 2);
        std::vector<std::vector<int>> stored;
        // Draws until the rank reaches n, where the known point is the one solution left. Rows
        // that turn out dependent are skipped and drawn again.
        while (s.Nfill < n) {
            std::vector<int> e(n + 1);
            int dot = 0;
            for (int i = 0; i < n; i++) {
                e[i] = small(3);
                dot += e[i] * x[i];
            }
            // The constant makes x solve the equation, so no drawn row can contradict the others,
            // and -1 here would be a wrong answer.
            e[n] = -dot;
            int r = CollectIntegerEquations(&s, e.data());
            ASSERT_GE(r, 0);
            if (r == 0)
                continue;
            stored.push_back(e);
            // A sum of two stored equations is dependent.
            if (stored.size() >= 2) {
                std::vector<int> sum(n + 1);
                for (int i = 0; i <= n; i++)
                    sum[i] = stored[0][i] + 2 * stored.back()[i];
                EXPECT_EQ(CollectIntegerEquations(&s, sum.data()), 0);
                // The left-hand side still reduces to zero but the constant no longer does: what
                // remains is 0 = c with c not zero.
                sum[n] += 1; // the same left-hand side with another constant
                EXPECT_EQ(CollectIntegerEquations(&s, sum.data()), -1);
            }
        }
        std::vector<int> sol(n);
        // With full rank the solution is unique, so sol must be x scaled by D in every entry,
        // whatever D the eliminations led to.
        int D = SolveIntegerEquations(&s, sol.data());
        ASSERT_GT(D, 0);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(sol[i], D * x[i]) << "trial " << trial;
        // Echelon form: each pivot column vanishes in every other row.
        for (int k = 0; k < s.Nfill; k++)
            for (int j = 0; j < s.Nfill; j++) {
                if (j != k) {
                    EXPECT_EQ(rowAt(s, j)[rowAt(s, k)[n + 1]], 0);
                }
            }
    }
}

TEST(EquationCollectionsTest, OverflowWarningGivesStatusTwo) {
    // To clear entry 0, a is taken 3 times and b twice: 3·1000001 = 3000003 passes through before
    // the common factor is removed and leaves 1.
    int a[3] = {2, 1000001, 0};
    int b[3] = {3, 0, 0};
    EXPECT_EQ(subtractVectorsToNullify(3, a, b, 0), 2); // 3 000 003 appears, then divided out
    EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{0, 1, 0}));
    // The row 0 = c after the warning reads -2.
    int c[2] = {1000, 1};
    // Clearing entry 0 leaves 999·1 - 1000·2000 = -1999001 with no coefficient before it. The
    // contradiction and the size warning come together in the one answer -2.
    int d[2] = {999, 2000};
    EXPECT_EQ(subtractVectorsToNullify(2, c, d, 0), -2);
}

TEST(EquationCollectionsTest, NormalizeVector) {
    int a[3] = {4, -6, 8};
    // The common factor 2 goes out and the signs stay. The answer has the meaning of the collect
    // calls: 1 for a usable row, 0 for all zeros, -1 for a constant alone, which is set to 1.
    EXPECT_EQ(NormalizeVector(3, a), 1);
    EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{2, -3, 4}));
    int z[3] = {0, 0, 0};
    EXPECT_EQ(NormalizeVector(3, z), 0);
    int c[3] = {0, 0, -7};
    EXPECT_EQ(NormalizeVector(3, c), -1);
    EXPECT_EQ(c[2], 1);
}

TEST(EquationCollectionsTest, InversionCollection) {
    // Two pivotable entries, one carried entry.
    OwnedVectorSpace sBlock("inversion", 10);
    VectorSpace& s = sBlock.space;
    initInversionCollection(&s, 2, 1, 4);
    int e1[3] = {1, 1, 5};
    EXPECT_EQ(CollectInversionEquations(&s, e1), 1);
    int e2[3] = {2, 2, 10};
    EXPECT_EQ(CollectInversionEquations(&s, e2), 0);
    // The carried entry can't serve as a pivot, so a row with nothing else is a contradiction. It
    // isn't counted either: Nfill is 2 after the next stored row.
    int e3[3] = {0, 0, 4}; // only the very last entry non-zero
    EXPECT_EQ(CollectInversionEquations(&s, e3), -1);
    int e4[3] = {1, -1, 1};
    EXPECT_EQ(CollectInversionEquations(&s, e4), 1);
    EXPECT_EQ(s.Nfill, 2);
    int e5[3] = {3, 1, 11}; // = 2·e1 + e4: dependent
    EXPECT_EQ(CollectInversionEquations(&s, e5), 0);
    int e6[3] = {3, 1, 12}; // its left-hand side with another carried entry
    EXPECT_EQ(CollectInversionEquations(&s, e6), -1);
}

TEST(EquationCollectionsTest, CyclicHandExamples) {
    OwnedVectorSpace sBlock("mod 5", 10);
    VectorSpace& s = sBlock.space;
    initEquationCollection(&s, 2, 4);
    int e1[3] = {2, 0, 1};
    EXPECT_EQ(CollectCyclicEquations(&s, e1, 5), 1);
    // The row is multiplied by the inverse of its leading 2, which is 3 modulo 5: (2, 0, 1)
    // becomes (6, 0, 3), that is (1, 0, 3).
    EXPECT_EQ(row(s, 0, 3), (std::vector<int>{1, 0, 3}));
    int e2[3] = {4, 0, 2};
    EXPECT_EQ(CollectCyclicEquations(&s, e2, 5), 0);
    // Taking 4 times the stored (1, 0, 3) from (4, 0, 3) leaves the constant 3 - 12 = -9, which is
    // 1 modulo 5, hence a contradiction.
    int e3[3] = {4, 0, 3};
    EXPECT_EQ(CollectCyclicEquations(&s, e3, 5), -1);
    int e4[3] = {-3, 5, 10}; // reduced in the caller's array: (2, 0, 0)
    EXPECT_EQ(CollectCyclicEquations(&s, e4, 5), -1);
    EXPECT_EQ(std::vector<int>(e4, e4 + 3), (std::vector<int>{2, 0, 0}));
    // Not zero as integers, but all multiples of 5, so it must count as the empty equation.
    int zero[3] = {5, 10, 0};
    EXPECT_EQ(CollectCyclicEquations(&s, zero, 5), 0);
}

TEST(EquationCollectionsTest, CyclicInverses) {
    // 3·5 = 15 is 1 modulo 7. Modulo 1 all numbers are congruent, and the call answers 1 there.
    EXPECT_EQ(cyclicInverse(3, 7), 5);
    EXPECT_EQ(cyclicInverse(5, 1), 1);
    testing::internal::CaptureStderr();
    // 2 shares a factor with 4 and has no inverse. The answer 0, which is never an inverse for a
    // modulus above 1, marks this, and the message goes to the error output.
    EXPECT_EQ(cyclicInverse(2, 4), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No inverse of 2 modulo 4"),
              std::string::npos);
    for (int a = 1; a < 11; a++)
        EXPECT_EQ(a * cyclicInverse(a, 11) % 11, 1);
}

TEST(EquationCollectionsTest, CyclicModuloFourStoresUnnormalisableRow) {
    // The inverses are tabled once per modulus, and the missing ones reported as the table is
    // made: a row normalised modulo 5 first makes the collection table modulo 4 anew.
    int unit[1] = {1};
    NormalizeOnPosition(1, unit, 0, 5);
    OwnedVectorSpace sBlock("mod 4", 10);
    VectorSpace& s = sBlock.space;
    initEquationCollection(&s, 2, 4);
    int e[3] = {2, 1, 0};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CollectCyclicEquations(&s, e, 4), 1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("!!!"), std::string::npos);
    EXPECT_NE(err.find("Cannot normalize equation (i=0,value 2, mod 4)"), std::string::npos);
    EXPECT_NE(err.find("No inverse of 2 modulo 4"), std::string::npos);
    EXPECT_EQ(s.Nfill, 1);
    // The leading 2 can't be made 1 modulo 4, so the row is kept unscaled with pivot column 0 in
    // the last entry, although the 1 after it would have an inverse.
    EXPECT_EQ(row(s, 0, 4), (std::vector<int>{2, 1, 0, 0}));
}

// Brute force over all points modulo a small prime: an equation is dependent when every
// solution of the stored ones satisfies it, inconsistent when none does.
TEST(EquationCollectionsTest, CyclicAgreesWithBruteForce) {
    const int N = 5, n = 3;
    std::mt19937 gen(5);
    for (int trial = 0; trial < 30; trial++) {
        OwnedVectorSpace sBlock("mod 5 random", 10);
        VectorSpace& s = sBlock.space;
        initEquationCollection(&s, n, 6);
        std::vector<std::vector<int>> eqs;
        for (int step = 0; step < 6; step++) {
            std::vector<int> e(n + 1);
            for (int& v : e)
                v = static_cast<int>(gen() % N);
            if (step % 3 == 2)
                e[0] = e[1] = e[2] = 0; // a pure constant now and then
            int satisfied = 0, solutions = 0;
            for (int p = 0; p < N * N * N; p++) {
                // The digits of p in base 5 run through all 125 points: p = 38 gives (3, 2, 1), as
                // 3 + 2·5 + 1·25 = 38.
                int x[3] = {p % N, (p / N) % N, p / (N * N)};
                bool old = true;
                for (auto& f : eqs)
                    old = old && (f[0] * x[0] + f[1] * x[1] + f[2] * x[2] + f[3]) % N == 0;
                if (!old)
                    continue;
                solutions++;
                satisfied += (e[0] * x[0] + e[1] * x[1] + e[2] * x[2] + e[3]) % N == 0;
            }
            // solutions is never 0, because an equation joins eqs only if some earlier solution
            // satisfies it. The test for 0 can therefore come first without hiding a
            // contradiction.
            int expected = satisfied == solutions ? 0 : (satisfied == 0 ? -1 : 1);
            // The call reduces the array it is given, so it works on a copy and e stays as drawn
            // for eqs.
            std::vector<int> copy = e;
            EXPECT_EQ(CollectCyclicEquations(&s, copy.data(), N), expected) << trial;
            if (expected == 1)
                eqs.push_back(e);
        }
        // Every point that solves the collected equations passes the stored test, and only those.
        for (int p = 0; p < N * N * N; p++) {
            int x[3] = {p % N, (p / N) % N, p / (N * N)};
            bool ok = true;
            for (auto& f : eqs)
                ok = ok && (f[0] * x[0] + f[1] * x[1] + f[2] * x[2] + f[3]) % N == 0;
            EXPECT_EQ(testSolutionToCyclicEquations(&s, x, N), ok ? 1 : 0);
        }
    }
}

// A collection of equations modulo 2, given back when the test leaves it.
using BinaryCollection =
    std::unique_ptr<BinaryEquations, decltype(&freeBinaryEquationCollection_OLD)>;
// The deleter type is a plain function pointer, so the function has to be handed over with each
// new collection; the type alone doesn't say which one to call.
BinaryCollection binaryCollection(int nvar) {
    return {initBinaryEquationCollection_OLD(nvar), freeBinaryEquationCollection_OLD};
}

// The length isn't stored with the list here: the walk ends at the first negative entry, so it
// depends on the terminator being in place.
std::vector<int> list(BinaryEquations* BE, int k) {
    std::vector<int> out;
    for (int j = 0; BE->eqns[k][j] >= 0; j++)
        out.push_back(BE->eqns[k][j]);
    return out;
}

TEST(EquationCollectionsTest, BinaryHandExamples) {
    const BinaryCollection BEHeld = binaryCollection(3);
    BinaryEquations* BE = BEHeld.get();
    // Read as x0 + x1, x1 + x2 and x0 + x2. The third is the sum of the first two, because x1
    // cancels modulo 2, so its right-hand side must be 1 + 0 = 1; the second collection gives it
    // 0.
    int a[] = {0, 1, -1}, b[] = {1, 2, -1}, c[] = {0, 2, -1};
    EXPECT_EQ(addBinaryEquationToCollection_OLD(a, 1, BE), 1);
    EXPECT_EQ(addBinaryEquationToCollection_OLD(b, 0, BE), 1);
    EXPECT_EQ(addBinaryEquationToCollection_OLD(c, 1, BE), 0);
    EXPECT_EQ(BE->neq, 2);

    const BinaryCollection BFHeld = binaryCollection(3);
    BinaryEquations* BF = BFHeld.get();
    EXPECT_EQ(addBinaryEquationToCollection_OLD(a, 1, BF), 1);
    EXPECT_EQ(addBinaryEquationToCollection_OLD(b, 0, BF), 1);
    EXPECT_EQ(addBinaryEquationToCollection_OLD(c, 0, BF), -1);

    // An empty list is the equation 0 = rhs: nothing new for 0, a contradiction for 1.
    int empty[] = {-1};
    EXPECT_EQ(addBinaryEquationToCollection_OLD(empty, 0, BF), 0);
    EXPECT_EQ(addBinaryEquationToCollection_OLD(empty, 1, BF), -1);
}

TEST(EquationCollectionsTest, BinaryToggle) {
    int v[6] = {3, 5, -1, 0, 0, 0};
    // Adding a variable that is already there removes it, as x + x = 0 modulo 2. The terminator
    // moves up behind the 3.
    EXPECT_EQ(addEntryToBinaryVector_OLD(v, 6, 5, 0), 0);
    EXPECT_EQ(std::vector<int>(v, v + 2), (std::vector<int>{3, -1}));
    int w[6] = {3, 5, -1, 0, 0, 0};
    EXPECT_EQ(addEntryToBinaryVector_OLD(w, 6, 7, 0), 0);
    EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{3, 5, 7, -1}));
    // Capacity 5 holds at most three entries and the terminator: the call says so.
    EXPECT_EQ(addEntryToBinaryVector_OLD(w, 5, 9, 1), 1);
    EXPECT_EQ(std::vector<int>(w, w + 5), (std::vector<int>{3, 5, 7, 9, -1}));
    // The answer is 1 here and also for the 9 that was still written above, so 1 doesn't tell
    // whether the entry went in. The unchanged list shows that this one didn't.
    EXPECT_EQ(addEntryToBinaryVector_OLD(w, 5, 1, 1), 1); // refused: no room left
    EXPECT_EQ(std::vector<int>(w, w + 5), (std::vector<int>{3, 5, 7, 9, -1}));
}

TEST(EquationCollectionsTest, BinaryAgreesWithBruteForce) {
    const int n = 6;
    std::mt19937 gen(9);
    for (int trial = 0; trial < 40; trial++) {
        const BinaryCollection BEHeld = binaryCollection(n);
        BinaryEquations* BE = BEHeld.get();
        std::vector<std::pair<int, int>> eqs; // variable mask, right-hand side
        for (int step = 0; step < 8; step++) {
            // Bit v of the mask stands for variable v: mask 5 gives the list 0, 2. Mask 0 is
            // possible too and gives an empty equation.
            int mask = static_cast<int>(gen() % 64);
            int rhs = static_cast<int>(gen() % 2);
            std::vector<int> vars;
            for (int v = 0; v < n; v++)
                if (mask >> v & 1)
                    vars.push_back(v);
            // Shuffled because a caller may list variables in any order; the terminator is added
            // afterwards, since it has to stay last.
            std::shuffle(vars.begin(), vars.end(), gen);
            vars.push_back(-1);
            int solutions = 0, satisfied = 0;
            for (int x = 0; x < 64; x++) {
                bool old = true;
                for (auto [m, r] : eqs)
                    old = old && __builtin_popcount(m & x) % 2 == r;
                if (!old)
                    continue;
                solutions++;
                // The parity of the bits common to mask and x is the left-hand side at the point
                // x. For mask 5 and x = 4 one bit is shared, so the sum is 1.
                satisfied += __builtin_popcount(mask & x) % 2 == rhs;
            }
            int expected = satisfied == solutions ? 0 : (satisfied == 0 ? -1 : 1);
            EXPECT_EQ(addBinaryEquationToCollection_OLD(vars.data(), rhs, BE), expected);
            if (expected == 1)
                eqs.push_back({mask, rhs});
        }
        ASSERT_EQ(BE->neq, static_cast<int>(eqs.size()));
        // Reduced form: each pivot occurs in its own equation only.
        for (int k = 0; k < BE->neq; k++)
            for (int j = 0; j < BE->neq; j++) {
                std::vector<int> l = list(BE, j);
                // A pivot found in another equation would mean that a stored row was not reduced
                // when a later one came in, or the later one not by the stored.
                bool has = std::find(l.begin(), l.end(), BE->sweepcol[k]) != l.end();
                EXPECT_EQ(has, j == k);
            }
    }
}

TEST(EquationCollectionsTest, BinaryListsGrowPastTheirStartCapacity) {
    const int n = 3001;
    // Taken before the collection exists, so that the comparison at the end covers its whole life,
    // the regrown list included.
    const std::uint32_t before = testsupport::allocatedTo("Binary equations");
    BinaryCollection BEHeld = binaryCollection(n);
    BinaryEquations* BE = BEHeld.get();
    std::vector<int> a, b;
    for (int v = 1; v <= 1500; v++)
        a.push_back(v);
    for (int v = 1501; v <= 3000; v++)
        b.push_back(v);
    // One shared variable makes the second equation need the first: the 1 cancels, and the sum has
    // 1499 + 1500 = 2999 entries, about twice what either list holds.
    b.push_back(1); // shares the pivot 1 with a
    a.push_back(-1);
    b.push_back(-1);
    ASSERT_EQ(addBinaryEquationToCollection_OLD(a.data(), 1, BE), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(addBinaryEquationToCollection_OLD(b.data(), 0, BE), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Reallocating lbl 1; new size 4000"), std::string::npos);
    // b + a holds the 2999 variables 2 .. 3000 once each.
    std::vector<int> l = list(BE, 1);
    // The order of entries after a sum is no part of what is tested, so they are sorted before the
    // ends are looked at.
    std::sort(l.begin(), l.end());
    ASSERT_EQ(l.size(), 2999u);
    EXPECT_EQ(l.front(), 2);
    EXPECT_EQ(l.back(), 3000);
    EXPECT_EQ(BE->rhs[1], 1);
    // The list that outgrew its place goes back with the rest.
    BEHeld.reset();
    EXPECT_EQ(testsupport::allocatedTo("Binary equations"), before);
}

TEST(EquationCollectionsTest, BinaryPrinting) {
    testing::internal::CaptureStdout();
    int e[] = {4, 2, -1};
    int empty[] = {-1};
    printBinaryEquation_OLD(e, 1, "eq");
    printBinaryEquation_OLD(empty, 1, "f");
    printBinaryEquation_OLD(empty, 0, "z");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "eq (4,2)=1\nf: false eqn\nz: zero eqn\n");
    int same[] = {2, 4, -1};
    compareBinaryEquation_OLD(e, 1, same, 1); // returns: same set, same right-hand side
    // A mismatch ends the process, with exit code 0. EXPECT_EXIT runs the call in a child process,
    // so the test program itself goes on.
    EXPECT_EXIT(compareBinaryEquation_OLD(e, 1, same, 0), testing::ExitedWithCode(0), "");
}

// The packed store against the int collection modulo 2, after every insertion: the answer, the
// rank, every stored row and its pivot. Sizes around the word boundaries; rows of every density,
// sums of earlier rows (dependent), and the same sums with the constant flipped (inconsistent).
class PackedBinaryAgreesWithIntCollection : public testing::TestWithParam<int> {};

TEST_P(PackedBinaryAgreesWithIntCollection, RowForRow) {
    const int n = GetParam();
    std::mt19937 gen(static_cast<unsigned>(n));
    for (int trial = 0; trial < 6; trial++) {
        VectorSpace s = declareVectorSpace("mod 2 reference", 10);
        initEquationCollection(&s, n, 4);
        PackedBinaryEquations P;
        P.reset(n);
        std::vector<std::vector<int>> given;
        // The rank can't exceed n, so at least ten of the rows have to be answered with 0 or -1.
        const int steps = n + 10;
        const unsigned density = 1 + trial % 3 * 7; // one entry in 2, in 9 or in 16
        for (int step = 0; step < steps; step++) {
            std::vector<int> e(static_cast<std::size_t>(n) + 1, 0);
            if (step % 5 == 4 && given.size() >= 2) {
                for (int k = 0; k < 2; k++) {
                    // The picks may be the same row, or rows that were rejected earlier, so the
                    // sum isn't sure to be dependent. The expected answer is therefore taken from
                    // the int collection and not from how the row was made.
                    const auto& g = given[gen() % given.size()];
                    for (std::size_t i = 0; i < e.size(); i++)
                        e[i] += g[i];
                }
                if (step % 10 == 9)
                    e.back() += 1;
            } else {
                for (int& v : e)
                    v = gen() % (density + 1) == 0 ? static_cast<int>(gen() % 7) - 3 : 0;
            }
            given.push_back(e);
            // The int collection reduces its argument in place, while the packed store must be
            // given the raw entries, negative ones included, to show that it takes the parity
            // itself.
            std::vector<int> copy = e;
            const int expected = CollectCyclicEquations(&s, copy.data(), 2);
            ASSERT_EQ(P.collect(e.data()), expected) << "n " << n << " step " << step;
            ASSERT_EQ(P.rows(), s.Nfill);
        }
        // Rows and pivots are compared when all steps of the trial are in. Equal rows need the
        // same pivot choice on both sides, since another choice would give another reduced form.
        std::vector<int> unpacked(static_cast<std::size_t>(n) + 1);
        for (int r = 0; r < s.Nfill; r++) {
            P.unpack(r, unpacked.data());
            EXPECT_EQ(unpacked, row(s, r, n + 1)) << "n " << n << " row " << r;
            EXPECT_EQ(P.pivot(r), rowAt(s, r)[n + 1]);
        }
        freeVectorCollection(&s);
    }
}

// The constant takes a place as well: n = 63 makes 64 entries and n = 64 makes 65, so the sizes
// sit on both sides of a boundary for the coefficients and for the whole row.
INSTANTIATE_TEST_SUITE_P(EquationCollectionsTest, PackedBinaryAgreesWithIntCollection,
                         testing::Values(1, 5, 62, 63, 64, 65, 127, 128, 200));

TEST(EquationCollectionsTest, PackedBinaryHandExamples) {
    // x0 + x1 = 1, x1 + x2 = 0, then x0 + x2 = 1 follows and x0 + x2 = 0 contradicts; entries
    // count modulo 2, signs and all.
    PackedBinaryEquations P;
    P.reset(3);
    // Modulo 2 these are (1,1,0,1), (0,1,1,0), (1,0,1,1) and (1,0,1,0). The third is the sum of
    // the first two; the fourth differs from it in the constant alone.
    int a[] = {1, -1, 0, 1}, b[] = {0, 3, 1, 2}, c[] = {1, 0, 1, -1}, d[] = {1, 0, 1, 0};
    EXPECT_EQ(P.collect(a), 1);
    EXPECT_EQ(P.collect(b), 1);
    EXPECT_EQ(P.collect(c), 0);
    EXPECT_EQ(P.collect(d), -1);
    int zero[] = {2, 0, -4, 0}, constant[] = {0, 0, 0, 1};
    EXPECT_EQ(P.collect(zero), 0);
    EXPECT_EQ(P.collect(constant), -1);
    ASSERT_EQ(P.rows(), 2);
    // Reduced: x0 + x2 = 1 with pivot 0, x1 + x2 = 0 with pivot 1.
    std::vector<int> r(4);
    // The first row was given as (1,1,0,1). Storing the second, with pivot 1, clears column 1 in
    // it: (1,1,0,1) + (0,1,1,0) = (1,0,1,1).
    P.unpack(0, r.data());
    EXPECT_EQ(r, (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(P.pivot(0), 0);
    P.unpack(1, r.data());
    EXPECT_EQ(r, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(P.pivot(1), 1);
    // The same object can be used again for another number of unknowns, and the rows of the
    // earlier system are gone.
    P.reset(1);
    EXPECT_EQ(P.rows(), 0);
}

} // namespace
