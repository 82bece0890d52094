// A member's pair that its class's slot lacks is answered without the closed-field sums where it
// can be: read transposed from the slot of the partner's class (I(a,b) = I(b,a) - chir(b,a) and
// chir(a,b) = -chir(b,a)), or off the leader's fusion row where rows pay. Every pair so read must
// give the integers of the sums for (a, b) themselves: members off their leader by a current or an
// orientifold image, fixed partners whose pairs the row leaves to the sums, on the trivial
// invariant and a simple-current one, with and without the orbit method.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "string/IntersectionsSparse.h"
#include "string/SearchSetup.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

struct LookupCase {
    const char* name;
    std::vector<const char*> commands;
};

// The product of the commands with its classes prepared, or the process ends.
void prepare(const LookupCase& c, bool rows) {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line : c.commands)
        executeCommandLine(line);
    const bool ready = initializeOpenString() == 0 && InitIntersection() == 0 &&
                       intersections::classesReady("prepare") &&
                       (!rows || intersections::fusionRowsApply());
    testing::internal::GetCapturedStdout();
    if (!ready) {
        std::fputs("classes or fusion rows not prepared\n", stderr);
        std::exit(1);
    }
}

// I(a,b) and chir(a,b) for the pairs of members A and partners P, by member.
struct Numbers {
    std::vector<int> I, chir;
};

// The closed-field sums, partner by partner so that the kept reflection rows serve them.
Numbers sums(const std::vector<int>& A, const std::vector<int>& P) {
    Numbers n;
    n.I.resize(A.size() * P.size());
    n.chir.resize(n.I.size());
    for (std::size_t j = 0; j < P.size(); j++)
        for (std::size_t i = 0; i < A.size(); i++)
            n.I[i * P.size() + j] = ComputeIntersectionEntry(A[i], P[j], &n.chir[i * P.size() + j]);
    return n;
}

// The class look-ups, member by member as the search asks them.
Numbers lookups(const std::vector<int>& A, const std::vector<int>& P) {
    Numbers n;
    for (int a : A)
        for (int b : P) {
            int c = 0;
            n.I.push_back(FullIntersectionForClassMember(a, b, &c));
            n.chir.push_back(c);
        }
    return n;
}

void expectTheSums(const std::vector<int>& A, const std::vector<int>& P, const Numbers& summed,
                   const Numbers& read) {
    expect(read.I.size() == summed.I.size(), "not the same pairs");
    int chiral = 0;
    for (std::size_t k = 0; k < summed.I.size() && k < read.I.size(); k++) {
        const std::string pair =
            "(" + std::to_string(A[k / P.size()]) + "," + std::to_string(P[k % P.size()]) + ")";
        expect(read.I[k] == summed.I[k], "I" + pair + ": read " + std::to_string(read.I[k]) +
                                             ", sums " + std::to_string(summed.I[k]));
        expect(read.chir[k] == summed.chir[k], "chirality" + pair + ": read " +
                                                   std::to_string(read.chir[k]) + ", sums " +
                                                   std::to_string(summed.chir[k]));
        chiral += summed.chir[k] != 0;
    }
    expect(chiral > 0, "no chiral pair: the comparison says nothing");
}

void freshSlots() {
    initBoundaryClassStorage();
    incrementBoundaryClassIntersectionPointer();
}

[[noreturn]] void compareTransposed(const LookupCase& c) {
    prepare(c, false);
    const int B = TotalBoundaries();
    const int* orbits = getFullBoundaryOrbits();
    std::vector<int> A, P;
    for (int x = 0; x < B; x++) {
        if (x % 3 == 0)
            A.push_back(x);
        else if (x % 3 == 1)
            P.push_back(x);
    }
    int shifted = 0;
    for (int x = 0; x < B; x++)
        shifted += orbits[3 * x + 1] != 0;
    expect(shifted > 0, "no member off its leader by a current");

    testing::internal::CaptureStdout();
    const Numbers summed = sums(A, P);
    // Fresh slots; the partners' classes learn their pairs with the a first.
    freshSlots();
    lookups(P, A);
    const long long before = intersections::transposeReads();
    const Numbers read = lookups(A, P);
    const long long transposed = intersections::transposeReads() - before;
    testing::internal::GetCapturedStdout();
    expectTheSums(A, P, summed, read);
    expect(transposed > 0, "no pair was read transposed");
    gepnertest::report();
}

struct RowCase {
    LookupCase product;
    int stride;     // the members taken: every stride-th boundary, and a few fixed ones
    bool withFixed; // the product has fields a current fixes
};

[[noreturn]] void compareRows(const RowCase& c) {
    prepare(c.product, true);
    const int B = TotalBoundaries();
    const int* orbits = getFullBoundaryOrbits();
    UnfixedFusion fusion(getCurrentTensor());
    std::vector<int> A, P;
    for (int x = 0; x < B; x++) {
        P.push_back(x);
        if (x % c.stride == 0 || (fusion.fixed(getBoundaryField(x)) && A.size() < 6))
            A.push_back(x);
    }
    int offLeader = 0, fixedMembers = 0;
    for (int a : A) {
        offLeader += orbits[3 * a + 1] != 0 || orbits[3 * a + 2] != -1;
        fixedMembers += fusion.fixed(getBoundaryField(a));
    }
    expect(offLeader > 0, "no member off its leader");
    expect((fixedMembers > 0) == c.withFixed, "fixed members: " + std::to_string(fixedMembers));

    testing::internal::CaptureStdout();
    const Numbers summed = sums(A, P);
    // Fresh slots, as the walk finds the classes the class analysis passed over; rows are made
    // here whatever the size.
    const int from = intersections::setLeaderRowsFrom(0);
    freshSlots();
    const long long before = intersections::leaderRowsMade();
    const Numbers read = lookups(A, P);
    const long long rows = intersections::leaderRowsMade() - before;
    intersections::setLeaderRowsFrom(from);
    testing::internal::GetCapturedStdout();
    expectTheSums(A, P, summed, read);
    expect(rows > 0, "no pair was read off a leader's row");
    gepnertest::report();
}

class IntersectionTranspose : public testing::TestWithParam<LookupCase> {};

TEST_P(IntersectionTranspose, GivesTheIntegersOfTheSums) {
    EXPECT_EXIT(compareTransposed(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, IntersectionTranspose,
    testing::Values(LookupCase{"Trivial12466", {"build cy 12466"}},
                    LookupCase{"SimpleCurrentInvariant12466",
                               {"build cy 12466", "collect simple_current_invariants",
                                "select invariant 2"}}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

class IntersectionLeaderRows : public testing::TestWithParam<RowCase> {};

TEST_P(IntersectionLeaderRows, GiveTheIntegersOfTheSums) {
    EXPECT_EXIT(compareRows(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, IntersectionLeaderRows,
    testing::Values(RowCase{{"Plain133313", {"set Use_orbits 0", "build cy 133313"}}, 197, false},
                    RowCase{{"Orbits133313", {"build cy 133313"}}, 197, false},
                    RowCase{{"Orbits6666", {"build cy 6666"}}, 2401, true}),
    [](const testing::TestParamInfo<RowCase>& info) {
        return std::string(info.param.product.name);
    });

} // namespace
