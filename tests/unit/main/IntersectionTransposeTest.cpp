// A member's pair that its class's slot lacks is read transposed from the slot of the partner's
// class: I(a,b) = I(b,a) - chir(b,a) and chir(a,b) = -chir(b,a). Every pair so read must give the
// integers of the sums for (a, b) themselves, members off their leader by a current included, on
// the trivial invariant and on a simple-current one.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

// One model to run the comparison on. The commands go to the interpreter in the order given, and
// name becomes the suffix of the generated test's name, so it must be unique and hold only
// characters gtest accepts there.
struct TransposeCase {
    const char* name;
    std::vector<const char*> commands;
};

// Computes reference integers for all pairs (a,b) directly, fills the slots by asking (b,a), then
// asks (a,b) and compares. It ends the process instead of returning, so it has to run inside a
// death test.
[[noreturn]] void compareTransposed(const TransposeCase& c) {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line : c.commands)
        executeCommandLine(line);
    const bool ready = initializeOpenString() == 0 && InitIntersection() == 0 &&
                       intersections::classesReady("compareTransposed");
    testing::internal::GetCapturedStdout();
    if (!ready) {
        std::fputs("classes not prepared\n", stderr);
        std::exit(1);
    }
    const int B = TotalBoundaries();
    const int* orbits = getFullBoundaryOrbits();
    // Taking a from residue 0 and b from residue 1 modulo 3 keeps the two lists disjoint, so the
    // filling loop below asks no (a,b) in the order under test. With B = 10, A is 0,3,6,9 and P is
    // 1,4,7.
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
    std::vector<int> I, chir;
    for (int a : A)
        for (int b : P) {
            int c = 0;
            I.push_back(ComputeIntersectionEntry(a, b, &c));
            chir.push_back(c);
        }
    // Fresh slots; the partners' classes learn their pairs with the a first.
    initBoundaryClassStorage();
    incrementBoundaryClassIntersectionPointer();
    // The results are dropped; the calls matter only for what they leave in the slots.
    for (int b : P)
        for (int a : A) {
            int c = 0;
            FullIntersectionForClassMember(b, a, &c);
        }
    // Taken after the filling loop, so that only reads made for (a,b) are counted.
    const long long before = intersections::transposeReads();
    std::vector<int> readI, readChir;
    // Same nesting as the reference loop, since the two lists are compared index by index.
    for (int a : A)
        for (int b : P) {
            int c = 0;
            readI.push_back(FullIntersectionForClassMember(a, b, &c));
            readChir.push_back(c);
        }
    const long long read = intersections::transposeReads() - before;
    testing::internal::GetCapturedStdout();

    int chiral = 0;
    for (std::size_t k = 0; k < I.size() && k < readI.size(); k++) {
        // Index k runs over P fastest: with four partners, k = 6 is the pair A[1], P[2].
        const std::string pair = "(" + std::to_string(A[k / P.size()]) + "," +
                                 std::to_string(P[k % P.size()]) + ")";
        expect(readI[k] == I[k], "I" + pair + ": read " + std::to_string(readI[k]) + ", sums " +
                                     std::to_string(I[k]));
        expect(readChir[k] == chir[k], "chirality" + pair + ": read " +
                                           std::to_string(readChir[k]) + ", sums " +
                                           std::to_string(chir[k]));
        chiral += chir[k] != 0;
    }
    expect(readI.size() == I.size(), "not the same pairs");
    // Equal integers alone would not show which path produced them.
    expect(read > 0, "no pair was read transposed");
    // If every chirality were zero, a lost sign or a missing subtraction would go unnoticed.
    expect(chiral > 0, "no chiral pair: the comparison says nothing");
    gepnertest::report();
}

class IntersectionTranspose : public testing::TestWithParam<TransposeCase> {};

TEST_P(IntersectionTranspose, GivesTheIntegersOfTheSums) {
    // The child process keeps one case's global model state out of the next.
    EXPECT_EXIT(compareTransposed(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, IntersectionTranspose,
    testing::Values(TransposeCase{"Trivial12466", {"build cy 12466"}},
                    TransposeCase{"SimpleCurrentInvariant12466",
                                  {"build cy 12466", "collect simple_current_invariants",
                                   "select invariant 2"}}),
    [](const testing::TestParamInfo<TransposeCase>& info) { return std::string(info.param.name); });

} // namespace
