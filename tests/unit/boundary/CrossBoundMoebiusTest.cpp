// Moebius strips, Klein bottles and crosscaps of the E6 invariant of su(2) at level 10. Its
// NIM-representation is the E6 diagram G (chain 0-1-2-3-4, node 5 on node 2): the field of
// Dynkin label 1 acts by G, the vacuum by the identity, and Dynkin label l + 1 by
// G A_l - A_(l-1). Its two boundary conjugations are the identity and the exchange of the long
// arms; with the first the Klein bottle flips the signs of Dynkin labels 3 and 7, with the second
// it is the standard one Z(i, i) (fields 0, 1, 6, 7, 8, 9).
#include "CrossBoundTestHelpers.h"

#include "boundary/CrossBoundMoebius.h"
#include "boundary/CrossBoundNim.h"
#include "boundary/CrossBoundSearch.h"
#include "boundary/CrossBoundSets.h"
#include "numeric/EquationCollections.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace boundarytest;
using namespace crossbound_internal;

namespace {

using Graph = std::vector<std::vector<int>>;

constexpr int L = 6;

Graph multiply(const Graph& A, const Graph& B) {
    Graph C(L, std::vector<int>(L, 0));
    for (int a = 0; a < L; a++)
        for (int b = 0; b < L; b++)
            for (int c = 0; c < L; c++)
                C[a][b] += A[a][c] * B[c][b];
    return C;
}

class Moebius : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        theory(1, 1, 10);
        own = invtest::fromMatrix(su2E6Matrix());
        makeCurrent(own.get());
        invtest::outputOf([] {
            resetBoundaries();
            EXPECT_EQ(initializeOpenString(), 0);
        });
        N = getTotalPrimaries();
        buildNIMrep();
    }
    void TearDown() override {
        setMoebiusNIMrepData({}, nullptr);
        parameter("Boundary_search info_level") = 0;
        parameter("Moebius security_level") = 0;
        invtest::outputOf([] { resetBoundaries(); });
        freeCompleteBoundarySet(&completeBS);
        BoundaryTest::TearDown();
    }
    // A_l for every Dynkin label l by the recursion, as rows: row a L + b holds A_i[a][b] over
    // the fields i; the matrix numbers row a L + b at (a, b).
    void buildNIMrep() {
        Graph G(L, std::vector<int>(L, 0));
        for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}})
            G[a][b] = G[b][a] = 1;
        std::vector<Graph> A(11, Graph(L, std::vector<int>(L, 0)));
        for (int a = 0; a < L; a++)
            A[0][a][a] = 1;
        A[1] = G;
        for (int l = 1; l < 10; l++) {
            A[l + 1] = multiply(G, A[l]);
            for (int a = 0; a < L; a++)
                for (int b = 0; b < L; b++)
                    A[l + 1][a][b] -= A[l - 1][a][b];
        }
        rows.assign(L * L * N, 0);
        for (int l = 0; l <= 10; l++)
            for (int a = 0; a < L; a++)
                for (int b = 0; b < L; b++)
                    rows[(a * L + b) * N + fieldOf({l})] = A[l][a][b];
        for (int a = 0; a < L; a++) {
            numbers[a].resize(L);
            for (int b = 0; b < L; b++)
                numbers[a][b] = a * L + b;
            matrix[a] = numbers[a].data();
        }
        initVectorCollection(&conjugations.space, L, 10);
        addVectorToCollection(&conjugations.space, identity.data());
        addVectorToCollection(&conjugations.space, exchange.data());
        initVectorCollection(&results.space, N + 7, 20);
    }
    // The standard Klein bottle, or the one with Dynkin labels 3 and 7 flipped.
    std::vector<int> kleinBottle(bool flipped) const {
        std::vector<int> K(N, 0);
        for (int l : {0, 10, 3, 7, 4, 6})
            K[fieldOf({l})] = flipped && (l == 3 || l == 7) ? -1 : 1;
        return K;
    }
    // Solves the NIM-representation for conjugation s with both conjugations as symmetries;
    // the number of solutions and the result rows appended.
    int solve(int s, int pass, std::string* out = nullptr) {
        int* envelope = getLimitsEnvelop(matrix, L, &conjugations.space, rows);
        int largest = 0;
        for (int k = 0; k < L * N; k++)
            largest = std::max(largest, envelope[k]);
        initList(&stabilisers, 2);
        addToList(&stabilisers, 0);
        addToList(&stabilisers, 1);
        int* row = rowOf(&results.space, results.space.Nfill);
        std::fill(row, row + N + 7, 0);
        row[1] = s;
        setMoebiusNIMrepData(rows, &results.space);
        int found = -1;
        auto text = invtest::outputOf([&] {
            found = SolveForMoebius(matrix, rowOf(&conjugations.space, s), &conjugations.space,
                                    &stabilisers, envelope, moebiusModulus(largest), pass);
        });
        if (out)
            *out = text.first;
        return found;
    }
    std::unique_ptr<BulkInvariant> own;
    int N = 0;
    std::vector<int> rows;
    std::vector<int> numbers[L];
    int* matrix[L] = {};
    std::vector<int> identity{0, 1, 2, 3, 4, 5};
    std::vector<int> exchange{4, 3, 2, 1, 0, 5};
    OwnedVectorSpace conjugations{"Moebius test conjugations", 10};
    OwnedVectorSpace results{"Moebius test results", 10};
    IntegerList stabilisers;
};

TEST(MoebiusModulus, IsTheSmallestPrimeAboveTwiceTheLargestEntryPlusOne) {
    const std::vector<std::pair<int, int>> cases = {{0, 2}, {1, 5}, {2, 7}, {3, 11}, {5, 13}};
    for (auto [largest, modulus] : cases)
        EXPECT_EQ(moebiusModulus(largest), modulus) << largest;
}

TEST_F(Moebius, AnnulusAccessReadsTheNumberedRowAndConjugatesTheField) {
    const int spin = fieldOf({1});
    // conj != 0 reads (a, b) itself, conj = 0 reads (a, sigma(b)).
    EXPECT_EQ(getAnnulusForMoebiusSearch(spin, 0, 1, matrix, exchange.data(), 1, rows), 1);
    EXPECT_EQ(getAnnulusForMoebiusSearch(spin, 0, 1, matrix, exchange.data(), 0, rows), 0);
    EXPECT_EQ(getAnnulusForMoebiusSearch(spin, 0, 3, matrix, exchange.data(), 0, rows), 1);
    EXPECT_EQ(getAnnulusForMoebiusSearch(spin, 0, 3, matrix, exchange.data(), 1, rows), 0);
    EXPECT_EQ(getAnnulusForMoebiusSearch(0, 4, 0, matrix, exchange.data(), 0, rows), 1);
    // Every field of su(2) is self-conjugate.
    EXPECT_EQ(getAnnulusForMoebiusSearch(-spin, 2, 5, matrix, identity.data(), 1, rows), 1);
}

TEST_F(Moebius, EnvelopeIsTheLargestDiagonalEntryOverTheConjugations) {
    int* E = getLimitsEnvelop(matrix, L, &conjugations.space, rows);
    // The vacuum: the identity has a 1 on every diagonal entry.
    for (int a = 0; a < L; a++)
        EXPECT_EQ(E[a * N + 0], 1) << a;
    // Dynkin 1 (G) has no diagonal entry under either conjugation: G[a][a] = 0, and the exchange
    // pairs 0-4 and 1-3 at distance 4 and 2, fixes 2 and 5.
    for (int a = 0; a < L; a++)
        EXPECT_EQ(E[a * N + fieldOf({1})], 0) << a;
    // Dynkin 2: G^2 - 1 has the degrees minus 1 on the diagonal, and the exchange adds nothing.
    const std::vector<int> two = {0, 1, 2, 1, 0, 0};
    for (int a = 0; a < L; a++)
        EXPECT_EQ(E[a * N + fieldOf({2})], two[a]) << a;
}

TEST_F(Moebius, NIMrepGivesOneUnorientedCompletionPerConjugation) {
    std::string out;
    ASSERT_EQ(solve(0, 0, &out), 1) << out;
    ASSERT_EQ(solve(1, 1, &out), 1) << out;
    ASSERT_EQ(rowCount(&results.space), 2);
    for (int s = 0; s < 2; s++) {
        const int* row = rowOf(&results.space, s);
        EXPECT_EQ(row[1], s);
        for (int flag = 2; flag < 7; flag++)
            EXPECT_EQ(row[flag], 0) << "conjugation " << s << ", flag " << flag;
        EXPECT_EQ(std::vector<int>(row + 7, row + 7 + N), kleinBottle(s == 0)) << s;
    }
    // The next free row carries the numbers on.
    EXPECT_EQ(rowOf(&results.space, 2)[1], 1);
}

// Of the strips that a symmetry of the NIM-representation maps into each other only the
// lexicographically largest is kept; the symmetry's image puts block pi(b) at block b.
TEST(MoebiusSymmetries, OnlyTheLargestImageIsKept) {
    OwnedVectorSpace perms{"Moebius test symmetries", 10};
    initVectorCollection(&perms.space, 3, 10);
    int id[] = {0, 1, 2}, swap[] = {2, 1, 0};
    addVectorToCollection(&perms.space, id);
    addVectorToCollection(&perms.space, swap);
    IntegerList symms;
    initList(&symms, 2);
    addToList(&symms, 0);
    addToList(&symms, 1);
    int work[6];
    struct Case {
        std::vector<int> strips;
        int kept;
    };
    const std::vector<Case> cases = {
        {{0, 1, 5, 5, 1, 0}, 0}, {{1, 0, 5, 5, 0, 1}, 1}, {{1, 1, 2, 0, 1, 1}, 1}};
    for (Case c : cases)
        EXPECT_EQ(checkMoebiusPermutations(2, 3, c.strips.data(), work, &perms.space, &symms),
                  c.kept)
            << c.strips[0] << c.strips[1];
    // The identity, at position 0 of the list, is never tried.
    initList(&symms, 1);
    addToList(&symms, 1);
    std::vector<int> smaller = {0, 1, 5, 5, 1, 0};
    EXPECT_EQ(checkMoebiusPermutations(2, 3, smaller.data(), work, &perms.space, &symms), 1);
}

TEST_F(Moebius, SolutionsAreFoundOnceWithoutTheEarlyStop) {
    parameter("Moebius security_level") = 2;
    std::string out;
    EXPECT_EQ(solve(0, 0, &out), 1);
    EXPECT_EQ(out.find("Equation collection stopped"), std::string::npos) << out;
    EXPECT_NE(out.find("Checking Moebius equations"), std::string::npos);
}

TEST_F(Moebius, RefusedWithoutASetOrAMatrix) {
    testsupport::Captured cap;
    EXPECT_EQ(SolveForMoebius(nullptr, identity.data(), nullptr, nullptr, nullptr, 11, 0), 0);
    EXPECT_NE(cap.err().find("Moebius search requires complete set of boundaries"),
              std::string::npos);
    EXPECT_EQ(cap.out().find("Moebius search using"), std::string::npos);
}

TEST_F(Moebius, KleinRowsWithTwoUnknownsAreRefused) {
    OwnedVectorSpace eqns{"Klein test rows", 10};
    initEquationCollection(&eqns.space, 3, 10);
    std::vector<int> K(3, 0);
    // 2 K_0 - 2 = 0 and K_1 + K_2 - 1 = 0.
    int one[] = {2, 0, 0, -2}, two[] = {0, 1, 1, -1};
    ASSERT_EQ(CollectIntegerEquations(&eqns.space, one), 1);
    ASSERT_EQ(CollectIntegerEquations(&eqns.space, two), 1);
    testsupport::Captured cap;
    EXPECT_EQ(readKleinBottleRows(&eqns.space, 3, K.data()), -3);
    EXPECT_NE(cap.out().find("Unsolved: "), std::string::npos);
    EXPECT_NE(cap.err().find("Klein bottle equation has multiple solutions"), std::string::npos);
}

TEST_F(Moebius, KleinRowsNeedDivisibleConstants) {
    OwnedVectorSpace eqns{"Klein test rows", 10};
    initEquationCollection(&eqns.space, 2, 10);
    std::vector<int> K(2, 0);
    int one[] = {3, 0, 3}, two[] = {0, 1, 1};
    ASSERT_EQ(CollectIntegerEquations(&eqns.space, one), 1);
    ASSERT_EQ(CollectIntegerEquations(&eqns.space, two), 1);
    EXPECT_EQ(readKleinBottleRows(&eqns.space, 2, K.data()), 1);
    EXPECT_EQ(K, (std::vector<int>{-1, -1}));
    initEquationCollection(&eqns.space, 1, 10);
    int half[] = {2, 1};
    ASSERT_EQ(CollectIntegerEquations(&eqns.space, half), 1);
    EXPECT_EQ(readKleinBottleRows(&eqns.space, 1, K.data()), 0);
}

// The crosscap search over the strips of boundary 0 of the loaded set: its diagonal annulus has
// two entries 1, so four strips, of which the two with a positive first entry are tried.
TEST_F(Moebius, CrosscapSearchTriesOnlyStripsWithAPositiveFirstEntry) {
    invtest::outputOf([] { attemptBoundaries(3); });
    parameter("Boundary_search info_level") = 7;
    const std::string out = invtest::outputOf([] { FindCrosscapCoefsFromMoebius(); }).first;
    std::size_t at = 0;
    std::vector<std::string> candidates;
    while ((at = out.find("Candidate Moebius:  (", at)) != std::string::npos) {
        at += 21;
        candidates.push_back(out.substr(at, out.find(')', at) - at));
    }
    ASSERT_EQ(candidates.size(), 2u) << out;
    for (const std::string& c : candidates)
        EXPECT_NE(c.find_first_not_of("0,"), std::string::npos);
    for (const std::string& c : candidates)
        EXPECT_NE(c[c.find_first_not_of("0,")], '-') << c;
    EXPECT_NE(out.find("Crosscap coefficients determined"), std::string::npos);
}

// With the Ishibashi label on field 9 (Dynkin 6) moved to field 10 (Dynkin 5), the strips of
// the true solution no longer vanish off the Ishibashi primaries. After the early stop the
// failure resumes the collection at the primary where it stopped; once nothing is left out, the
// same failure ends the solve instead of resuming without end.
TEST_F(Moebius, AFailingSolutionResumesWhereItStoppedAndThenEnds) {
    IshibashiLabel& moved = IshibashiLabels[5];
    ASSERT_EQ(moved.label, fieldOf({6}));
    moved.label = fieldOf({5});
    std::string out, err;
    int found = -1;
    {
        int* envelope = getLimitsEnvelop(matrix, L, &conjugations.space, rows);
        setMoebiusNIMrepData(rows, &results.space);
        auto text = invtest::outputOf([&] {
            found = SolveForMoebius(matrix, exchange.data(), nullptr, nullptr, envelope, 11, 0);
        });
        out = text.first;
        err = text.second;
    }
    moved.label = fieldOf({6});
    EXPECT_EQ(found, 0);
    // Each stop lies below the one before: every resume starts where its collection stopped.
    std::vector<int> stops;
    const std::string stopped = "Equation collection stopped; Primary range used: ";
    for (std::size_t at = out.find(stopped); at != std::string::npos;
         at = out.find(stopped, at + 1))
        stops.push_back(std::atoi(out.c_str() + at + stopped.size()));
    ASSERT_FALSE(stops.empty()) << out;
    EXPECT_EQ(stops.front(), 5);
    for (std::size_t k = 1; k < stops.size(); k++)
        EXPECT_LT(stops[k], stops[k - 1]);
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            n++;
        return n;
    };
    const int resumes = static_cast<int>(stops.size());
    EXPECT_EQ(count(err, "Including previously skipped Moebius equations"), resumes) << err;
    EXPECT_EQ(count(err, "lead to inconsistent crosscap coefficients"), resumes + 1) << err;
    EXPECT_EQ(count(err, "Moebius solution inconsistent"), 1) << err;
    EXPECT_EQ(rowCount(&results.space), 0);
}

// A candidate that a check rejects is reported as a warning: a background search goes on.
void rejectCandidatesInBackground(int N, int spin) {
    setBackground(1);
    ERROR_FILE = stderr;
    std::vector<int> strips(static_cast<std::size_t>(N * L), 0), klein(N, 0);
    strips[static_cast<std::size_t>(spin)] = 1;
    klein[0] = 1; // S(m, 0) > 0: positive everywhere, so also off the Ishibashi primaries
    const int moebius = checkMoebiusIshibashiMap(strips.data());
    const int kleinBottle = checkKleinIshibashiMap(klein.data());
    std::fprintf(stderr, "checks gave %d and %d\n", moebius, kleinBottle);
    std::exit(0);
}

TEST_F(Moebius, RejectedCandidatesDoNotEndABackgroundRun) {
    EXPECT_EXIT(rejectCandidatesInBackground(N, fieldOf({1})), testing::ExitedWithCode(0),
                "Candidate moebius coefficients lead to inconsistent crosscap coefficients"
                "(.|\\n)*Candidate Klein bottle coefficients lead to inconsistent crosscap "
                "coefficients(.|\\n)*checks gave 0 and 0");
}

} // namespace
