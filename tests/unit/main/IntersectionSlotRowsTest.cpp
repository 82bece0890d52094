// A pair that its class's slot lacks is read off the leader's fusion row where rows pay. Read that
// way, every member pair must give the integers of the closed-field sums for (a, b) themselves:
// members off their leader by a current or an orientifold image, fixed partners whose pairs the
// row leaves to the sums, with and without the orbit method.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "string/IntersectionsSparse.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

struct SlotRowCase {
    const char* name;
    std::vector<const char*> commands;
    int stride;     // the members a taken: every stride-th boundary, and the fixed ones
    bool withFixed; // the product has fields a current fixes
};

[[noreturn]] void compareSlotRows(const SlotRowCase& c) {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line : c.commands)
        executeCommandLine(line);
    const bool ready = initializeOpenString() == 0 && InitIntersection() == 0 &&
                       intersections::classesReady("compareSlotRows") &&
                       intersections::fusionRowsApply();
    testing::internal::GetCapturedStdout();
    if (!ready) {
        std::fputs("classes or fusion rows not prepared\n", stderr);
        std::exit(1);
    }
    const int B = TotalBoundaries();
    const int* orbits = getFullBoundaryOrbits();
    UnfixedFusion fusion(getCurrentTensor());
    std::vector<int> A;
    for (int x = 0; x < B; x++)
        if (x % c.stride == 0 || (fusion.fixed(getBoundaryField(x)) && A.size() < 6))
            A.push_back(x);
    int offLeader = 0, fixedMembers = 0;
    for (int a : A) {
        offLeader += orbits[3 * a + 1] != 0 || orbits[3 * a + 2] != -1;
        fixedMembers += fusion.fixed(getBoundaryField(a));
    }
    expect(offLeader > 0, "no member off its leader");
    expect((fixedMembers > 0) == c.withFixed, "fixed members: " + std::to_string(fixedMembers));

    testing::internal::CaptureStdout();
    // The sums partner by partner, so that the kept reflection rows serve them; the look-ups
    // member by member, as the walk asks them.
    const std::size_t pairs = A.size() * static_cast<std::size_t>(B);
    std::vector<int> I(pairs), chir(pairs);
    for (int b = 0; b < B; b++)
        for (std::size_t i = 0; i < A.size(); i++) {
            const std::size_t k = i * static_cast<std::size_t>(B) + static_cast<std::size_t>(b);
            I[k] = ComputeIntersectionEntry(A[i], b, &chir[k]);
        }
    // Fresh slots, as the walk finds the classes the class analysis passed over; rows made here
    // whatever the size.
    const int from = intersections::setLeaderRowsFrom(0);
    initBoundaryClassStorage();
    incrementBoundaryClassIntersectionPointer();
    const long long before = intersections::missedRowsMade();
    std::vector<int> readI, readChir;
    for (int a : A)
        for (int b = 0; b < B; b++) {
            int ch = 0;
            readI.push_back(FullIntersectionForClassMember(a, b, &ch));
            readChir.push_back(ch);
        }
    const long long rows = intersections::missedRowsMade() - before;
    intersections::setLeaderRowsFrom(from);
    testing::internal::GetCapturedStdout();

    expect(readI.size() == I.size(), "not the same pairs");
    int chiral = 0;
    for (std::size_t k = 0; k < I.size() && k < readI.size(); k++) {
        const std::string pair = "(" + std::to_string(A[k / static_cast<std::size_t>(B)]) + "," +
                                 std::to_string(k % static_cast<std::size_t>(B)) + ")";
        expect(readI[k] == I[k], "I" + pair + ": read " + std::to_string(readI[k]) + ", sums " +
                                     std::to_string(I[k]));
        expect(readChir[k] == chir[k], "chirality" + pair + ": read " +
                                           std::to_string(readChir[k]) + ", sums " +
                                           std::to_string(chir[k]));
        chiral += chir[k] != 0;
    }
    expect(rows > 0, "no pair was read off a leader's row");
    expect(chiral > 0, "no chiral pair: the comparison says nothing");
    gepnertest::report();
}

class IntersectionSlotRows : public testing::TestWithParam<SlotRowCase> {};

TEST_P(IntersectionSlotRows, GiveTheIntegersOfTheSums) {
    EXPECT_EXIT(compareSlotRows(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, IntersectionSlotRows,
    testing::Values(SlotRowCase{"Plain133313", {"set Use_orbits 0", "build cy 133313"}, 197, false},
                    SlotRowCase{"Orbits133313", {"build cy 133313"}, 197, false},
                    SlotRowCase{"Orbits6666", {"build cy 6666"}, 2401, true}),
    [](const testing::TestParamInfo<SlotRowCase>& info) { return std::string(info.param.name); });

} // namespace
