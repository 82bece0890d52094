// The NIM-representation search: its candidates and links, the reductions and single rows, the
// analysis of a matrix, and the driver's promises (the orientifold switch, the refusal of "try
// boundary", the capacity limit). Theories are diagonal invariants treated as exceptional, whose
// NIM-representation is the fusion rules; field 2j of su(2)_k is Dynkin j, 2j+1 Dynkin k-j.
#include "CrossBoundTestHelpers.h"

#include "base/Output.h"
#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundNim.h"
#include "boundary/CrossBoundOrthogonal.h"
#include "boundary/CrossBoundSearch.h"
#include "numeric/Loops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace boundarytest;
using namespace crossbound_internal;

namespace {

// What f printed, output then errors.
template <class F> std::string printed(F f) {
    const auto [out, err] = invtest::outputOf(f);
    return out + err;
}

class NimSearch : public BoundaryTest {
protected:
    void TearDown() override {
        invtest::outputOf([] { resetBoundaries(); });
        parameter("Boundary_search info_level") = 0;
        parameter("NIMrep Max_row") = 100000;
        BoundaryTest::TearDown();
    }
    // The diagonal invariant of the block, converted, with its oriented data.
    void exceptional(int type, int rank, int level) {
        theory(type, rank, level);
        invtest::outputOf([] {
            makeBulkExceptional();
            resetBoundaries();
            EXPECT_EQ(initializeOrientedOpenString(), 0);
        });
        N = getTotalPrimaries();
    }
    // The whole search; what it printed.
    static std::string search(int maxloop) {
        return printed([&] { attemptNIMrep(maxloop); });
    }
    // The orthogonal space and the evaluation state as the driver sets them up, with every free
    // column up to its absolute maximum.
    void prepare() {
        const int* absolute = getAbsMax();
        std::vector<int> weights(absolute, absolute + N);
        initiateIshibashiOrthogonalSpace(weights.data());
        loops.assign(3 * static_cast<std::size_t>(N), 0);
        for (int i = 0; i < N; i++)
            loops[static_cast<std::size_t>(N + i)] = SBI.tagged[i] == -1 ? weights[i] : 0;
        testCandidateNIMrepVector(N, nullptr, &SBI);
    }
    // One enumeration pass with A^0 fixed to vacuum; the candidates it added.
    int pass(int vacuum) {
        int *Min = loops.data(), *Max = Min + N, *Loop = Min + 2 * N;
        Min[0] = Max[0] = vacuum;
        const int before = BoundCandCount;
        invtest::outputOf([&] {
            NimSqueeze(N, vacuum == 1 ? 0 : -1, nullptr, nullptr, nullptr, nullptr, nullptr, &SBI);
            NestedLoops(N, Min, Max, Loop, &SBI, NimSqueeze, testCandidateNIMrepVector);
        });
        return BoundCandCount - before;
    }
    // Both passes with the off-diagonal maxima, and the conjugates.
    void enumerateAll() {
        prepare();
        pass(1);
        const int* off = getOffdiagonalAbsMax();
        for (int i = 1; i < N; i++)
            loops[static_cast<std::size_t>(N + i)] = SBI.tagged[i] == -1 ? off[i] : 0;
        pass(0);
        NIMrepConjugates.assign(static_cast<std::size_t>(BoundCandCount) + 10, -1);
        for (int c = 0; c < BoundCandCount; c++)
            NIMrepConjugates[static_cast<std::size_t>(c)] = findConjugateBoundaryCandidate(c, N);
    }
    static NIMrepBoundary& record(int c) { return *NIMrepInfo[static_cast<std::size_t>(c)]; }
    int N = 0;
    std::vector<int> loops;
};

// ---- The driver ----

TEST_F(NimSearch, OrientifoldComesBackWithoutItsChangeAction) {
    for (int start : {1, 0}) {
        exceptional(1, 1, 4);
        parameter("Orientifold") = start;
        const std::string out = search(2);
        EXPECT_NE(out.find("Total number of NIMreps found: 1\n"), std::string::npos);
        EXPECT_EQ(parameter("Orientifold"), start);
        // The change action empties the store, which marks NIM-representation results.
        EXPECT_EQ(BoundCandUse, 3);
        EXPECT_GT(BoundCandCount, 0);
    }
}

TEST_F(NimSearch, TryBoundaryRefusesNimResultsUntilReset) {
    exceptional(1, 1, 4);
    search(2);
    char limits[] = "1,0:1,0,0,0";
    int added = -5;
    std::string out = printed([&] { added = tryBoundary(limits); });
    EXPECT_EQ(added, 0);
    EXPECT_NE(out.find("This command is not available for NIMrep searches"), std::string::npos);
    invtest::outputOf([] { resetBoundaries(); });
    EXPECT_EQ(BoundCandUse, 0);
    char again[] = "1,0:1,0,0,0";
    out = printed([&] { added = tryBoundary(again); });
    EXPECT_EQ(out.find("not available for NIMrep"), std::string::npos);
}

TEST_F(NimSearch, RowLimitOfOneEndsTheAssemblyWithItsHint) {
    exceptional(1, 1, 4);
    parameter("NIMrep Max_row") = 1;
    const std::string out = search(2);
    EXPECT_NE(out.find("(To change maximum use \"set NIMrep Max_row\")\n"), std::string::npos);
    EXPECT_EQ(Capacity_exceeded, 1);
    EXPECT_NE(out.find("There may be additional solutions\n"), std::string::npos);
}

TEST_F(NimSearch, SingleBoundaryGetsItsRowWithoutLoops) {
    exceptional(5, 8, 1);
    ASSERT_EQ(IshibashiLabelCount, 1);
    const std::string out = search(2);
    ASSERT_GE(BoundCandCount, 1);
    EXPECT_EQ(record(0).nsol, 1);
    EXPECT_EQ(record(0).difflink, 0);
    EXPECT_EQ(record(0).solutions, std::vector<int>{1});
    EXPECT_EQ(singleRowCandidateCount(), 1);
    EXPECT_NE(out.find("A^0=\n      1 \n"), std::string::npos);
    EXPECT_NE(out.find("Total number of NIMreps found: 1\n"), std::string::npos);
}

// ---- Candidates and links ----

TEST_F(NimSearch, OffDiagonalMaximaAreZeroWithoutCandidates) {
    exceptional(1, 1, 4);
    const int* off = getOffdiagonalAbsMax();
    for (int i = 0; i < N; i++)
        EXPECT_EQ(off[i], 0) << i;
}

TEST_F(NimSearch, WithoutDiagonalCandidatesEveryOffDiagonalPointIsRejected) {
    exceptional(1, 1, 4);
    prepare();
    EXPECT_EQ(pass(0), 0);
}

TEST_F(NimSearch, FusionRulesOfSu2Level4AreTheCandidates) {
    exceptional(1, 1, 4);
    enumerateAll();
    const int D = findLastDiagonalBoundary(N);
    // The five boundaries of the diagonal invariant: (A_i)_a^a = N_{a a^c}^i.
    EXPECT_EQ(D, 9);
    EXPECT_EQ(BoundCandCount - D, 9);
    for (int a = 0; a < N; a++) {
        std::vector<int> v(static_cast<std::size_t>(N));
        for (int i = 0; i < N; i++)
            v[static_cast<std::size_t>(i)] = fusion(a, getConjugate(a), i, 0);
        bool found = false;
        for (int c = 0; c < D && !found; c++)
            found = std::equal(v.begin(), v.end(), candidateAnnulus(c));
        EXPECT_TRUE(found) << "boundary " << a;
    }
}

TEST_F(NimSearch, APairOfOneDiagonalIsASingleLink) {
    exceptional(1, 1, 4);
    enumerateAll();
    int pairs = 0;
    for (int c = findLastDiagonalBoundary(N); c < BoundCandCount; c++) {
        const NIMrepBoundary& R = record(c);
        for (int u = 0; u < R.nlink; u++) {
            const int p = R.link_pairs[static_cast<std::size_t>(2 * u)];
            const int q = R.link_pairs[static_cast<std::size_t>(2 * u + 1)];
            const NIMrepBoundary& P = record(p);
            int links = 0;
            for (int k = 0; k < P.nlink; k++)
                if (P.linked_by[static_cast<std::size_t>(k)] == c &&
                    P.linked_to[static_cast<std::size_t>(k)] == q)
                    links++;
            EXPECT_EQ(links, 1) << c << ": (" << p << "," << q << ")";
            if (p == q)
                pairs++;
        }
    }
    EXPECT_GT(pairs, 0);
}

// ---- Reports that let a background run go on ----

TEST_F(NimSearch, MissingConjugateIsReportedAndTheRunGoesOn) {
    exceptional(1, 1, 4);
    std::vector<double> v(2 * static_cast<std::size_t>(N), 0.0);
    v[0] = 0.5;
    v[static_cast<std::size_t>(N) + 1] = 0.25;
    ASSERT_EQ(addNIMrepCandidate(N, v.data()), 0);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            // A background run writes its reports to the output, which the test reads.
            dup2(2, 1);
            setBackground(1);
            const int c = findConjugateBoundaryCandidate(0, N);
            std::fprintf(stderr, "result %d\n", c);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "No conjugate found for candidate 0(.|\n)*result -1");
}

TEST_F(NimSearch, VanishedGroupIsReportedAndTheRunGoesOn) {
    exceptional(1, 1, 4);
    enumerateAll();
    invtest::outputOf([&] {
        while (reduceNIMrepInfo() == 1) {
        }
        reduceBoundariesUsingFusionRepresentation(N);
    });
    int victim = -1;
    for (int c = 0; c < findLastDiagonalBoundary(N) && victim < 0; c++)
        if (record(c).accepted && record(c).nsol > 0 && record(c).nlink > 0)
            victim = c;
    ASSERT_GE(victim, 0);
    // The group of the first link goes away while its solutions stay.
    record(victim).off_diags[0] = -7;
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            setBackground(1);
            findGoodCombinations2(N);
            for (int r = 0; r < singleRowCandidateCount(); r++)
                if (singleRowCandidate(r)[0] == victim)
                    std::exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "Link disappeared");
}

// ---- Reductions ----

TEST(NimLoopBounds, SmallestAndLargestCountOfAFactorRoundOutward) {
    struct Case {
        int value, factor, minimum, maximum;
    };
    // minimum: smallest n with value + n factor >= 0; maximum: largest n with value + n factor
    // <= 0.
    for (const Case& c : {Case{5, 2, -2, -3}, Case{-5, 2, 3, 2}, Case{-4, 2, 2, 2},
                          Case{4, 2, -2, -2}, Case{0, 3, 0, 0}, Case{-7, 1, 7, 7}}) {
        EXPECT_EQ(getNewLoopMinimum(c.value, c.factor), c.minimum) << c.value << "/" << c.factor;
        EXPECT_EQ(getNewLoopMaximum(c.value, c.factor), c.maximum) << c.value << "/" << c.factor;
    }
}

// ---- Assembly ----

// The matrix the D4 search prints at info level 2, with every row in place.
TEST_F(NimSearch, EqualColumnsUnderEqualRowsKeepTheirOrder) {
    theory(1, 1, 4);
    invtest::outputOf([] { getBulkInvariantByNumber(1); });
    parameter("Boundary_search info_level") = 2;
    const std::string out = search(2);
    parameter("Boundary_search info_level") = 0;
    const std::size_t at = out.find("Candidate NIMrep found; Boundary matrix:\n");
    ASSERT_NE(at, std::string::npos);
    const int L = IshibashiLabelCount;
    ASSERT_EQ(L, 4);
    std::vector<std::vector<int>> rows;
    std::size_t pos = at;
    for (int a = 0; a < L; a++) {
        pos = out.find('(', pos);
        const std::size_t end = out.find(')', pos);
        std::vector<int> row;
        std::string inner = out.substr(pos + 1, end - pos - 1);
        for (std::size_t k = 0; k <= inner.size();) {
            const std::size_t comma = std::min(inner.find(',', k), inner.size());
            row.push_back(std::stoi(inner.substr(k, comma - k)));
            k = comma + 1;
        }
        rows.push_back(row);
        pos = end;
    }
    std::vector<int*> M;
    std::vector<int> types;
    for (int a = 0; a < L; a++) {
        M.push_back(rows[static_cast<std::size_t>(a)].data());
        types.push_back(M[static_cast<std::size_t>(a)][a]);
    }
    for (int k = 1; k < L; k++)
        EXPECT_EQ(checkNewNIMrepRow(M.data(), k, types.data(), L), 1) << k;
    // Row 0 is an outer node; columns 1 and 2 (two more outer nodes) carry the same entry in it,
    // so exchanging them in row 1 keeps every sum and only the order rejects it.
    ASSERT_EQ(types[1], types[2]);
    ASSERT_EQ(M[0][1], M[0][2]);
    ASSERT_LT(M[1][1], M[1][2]);
    std::swap(M[1][1], M[1][2]);
    EXPECT_EQ(checkNewNIMrepRow(M.data(), 1, types.data(), L), 0);
}

// ---- Analysis of one matrix ----

TEST_F(NimSearch, FailingMatrixIsNeitherCountedNorPrinted) {
    exceptional(1, 1, 4);
    enumerateAll();
    // Every entry the first diagonal candidate: A_0 is then all ones, not the identity.
    std::vector<int> zero(static_cast<std::size_t>(IshibashiLabelCount), 0);
    std::vector<int*> M(static_cast<std::size_t>(IshibashiLabelCount), zero.data());
    NIMrepCount = 0;
    const std::string out = printed([&] { analyseNIMrep(M.data(), IshibashiLabelCount); });
    EXPECT_EQ(NIMrepCount, 0);
    EXPECT_EQ(out, "");
}

TEST_F(NimSearch, ConjugateOutsideTheListIsNamedMinusOne) {
    parameter("Boundary_search info_level") = 3;
    OwnedVectorSpace conjugations{"test conjugations", 4};
    OwnedVectorSpace symmetries{"test symmetries", 4};
    initVectorCollection(&conjugations.space, 3, 4);
    initVectorCollection(&symmetries.space, 3, 4);
    int swap01[] = {1, 0, 2}, identity[] = {0, 1, 2}, cycle[] = {1, 2, 0};
    addVectorToCollection(&conjugations.space, swap01);
    addVectorToCollection(&symmetries.space, identity);
    addVectorToCollection(&symmetries.space, cycle);
    int* table = nullptr;
    const std::string out = printed([&] {
        table = removeEquivalentBoundaryConjugations(3, &conjugations.space, &symmetries.space);
    });
    // The 3-cycle turns the exchange of 0 and 1 into another exchange, which is not listed.
    EXPECT_NE(out.find("Boundary conjugation nr. 0 is equivalent to  nr. -1\n"), std::string::npos);
    EXPECT_EQ(rowCount(&conjugations.space), 0);
    ASSERT_NE(table, nullptr);
}

TEST_F(NimSearch, StabilisersOfKeptConjugationsAreListed) {
    OwnedVectorSpace conjugations{"test conjugations", 4};
    OwnedVectorSpace symmetries{"test symmetries", 4};
    initVectorCollection(&conjugations.space, 3, 4);
    initVectorCollection(&symmetries.space, 3, 4);
    int identity[] = {0, 1, 2}, swap12[] = {0, 2, 1}, swap01[] = {1, 0, 2}, swap02[] = {2, 1, 0};
    for (int* c : {identity, swap12, swap01, swap02})
        addVectorToCollection(&conjugations.space, c);
    addVectorToCollection(&symmetries.space, identity);
    addVectorToCollection(&symmetries.space, swap12);
    const int* table = nullptr;
    invtest::outputOf([&] {
        table = removeEquivalentBoundaryConjugations(3, &conjugations.space, &symmetries.space);
    });
    // The exchange of 1 and 2 turns (0 1) into (0 2): one of the two goes.
    ASSERT_EQ(rowCount(&conjugations.space), 3);
    EXPECT_EQ(std::vector<int>(rowOf(&conjugations.space, 2), rowOf(&conjugations.space, 2) + 3),
              std::vector<int>({1, 0, 2}));
    // Counts, then lists of two: the identity and (1 2) commute with both, (0 1) only with the
    // identity.
    EXPECT_EQ(std::vector<int>(table, table + 3), std::vector<int>({2, 2, 1}));
    EXPECT_EQ(std::vector<int>(table + 3, table + 9), std::vector<int>({0, 1, 0, 1, 0, 0}));
}

} // namespace
