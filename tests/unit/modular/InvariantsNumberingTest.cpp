// One number, one invariant. The scan over the subgroups of the center numbers the candidates that
// pass the criteria in its order, those equal to one met before included; a collection stores each
// distinct invariant once, under the number it was first met with, and "Autostore" stores what a
// search meets in the same way. Whatever ran before, a number is the invariant a fresh process
// builds for it: its matrix, its simple-current group and torsion, its subgroup. The product
// A1_4 x A1_4 x A1_2 (75 fields, centre Z2^3) meets 22 candidates, 11 of them distinct.
#include "SmallProductTest.h"

#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace invtest;

namespace {

// What a number names: the invariant whole (matrix, group and torsion) and its numbers.
struct Named {
    std::string invariant;
    int identifier = -1;
    int subgroup = -1;
    Matrix matrix;
    bool operator==(const Named&) const = default;
};

Named namedBy(const BulkInvariant* bi) {
    if (!bi)
        return {};
    return {invariantFingerprint(bi), MIPFIdentifier(bi), bi->MD->Subgroup_id, dense(bi)};
}

constexpr int Met = 22;

class Numbering : public SmallProductTest {
protected:
    void SetUp() override {
        SmallProductTest::SetUp();
        if (HasFatalFailure())
            return;
        // As a fresh process builds them, one by one.
        for (int n = 0; n < Met; n++)
            fresh.push_back(lookUp(n));
        prepare();
    }
    static Named lookUp(int n) {
        Named named;
        outputOf([&] {
            named =
                namedBy(getBulkInvariantForUserInput(std::to_string(n).c_str(), ByNumber::Apart));
        });
        return named;
    }
    // Each number names what it named in a fresh process; none past the last.
    void expectFreshNumbers(const char* route) {
        for (int n = 0; n < Met; n++)
            EXPECT_EQ(lookUp(n), fresh[static_cast<std::size_t>(n)]) << route << ": number " << n;
        EXPECT_EQ(lookUp(Met), Named{}) << route;
    }
    // The numbers of the candidates whose matrix no candidate before had.
    std::vector<int> firstMet() const {
        std::vector<int> first;
        for (int n = 0; n < Met; n++) {
            bool before = false;
            for (int m = 0; m < n; m++)
                before = before || fresh[static_cast<std::size_t>(m)].matrix ==
                                       fresh[static_cast<std::size_t>(n)].matrix;
            if (!before)
                first.push_back(n);
        }
        return first;
    }
    std::vector<Named> fresh;
};

TEST_F(Numbering, EveryCandidateHasItsOwnNumber) {
    for (int n = 0; n < Met; n++) {
        const Named& named = fresh[static_cast<std::size_t>(n)];
        EXPECT_EQ(named.identifier, n);
        EXPECT_GE(named.subgroup, 0) << n;
        if (n > 0) {
            EXPECT_GE(named.subgroup, fresh[static_cast<std::size_t>(n) - 1].subgroup)
                << "numbered in the order of the subgroups";
        }
    }
    EXPECT_EQ(firstMet().size(), 11U) << "22 candidates, 11 distinct";
}

// The collection stores the first meeting of each invariant under its number, and the numbers it
// passes over (a repeat) still name their own candidate, built anew.
TEST_F(Numbering, ACollectionStoresEachInvariantUnderTheNumberItWasFirstMetWith) {
    auto [out, err] = outputOf([] { buildMultipleSimpleCurrentInvariants(nullptr, 1); });
    EXPECT_TRUE(testsupport::contains(out, "(checked 22, stored 11)")) << out;
    EXPECT_EQ(TotalInvariants(), 11);
    std::vector<int> stored;
    for (int n = 0; n < Met; n++)
        if (const BulkInvariant* bi = findNamedBulkInvariant(automaticInvariantName(n).c_str())) {
            EXPECT_EQ(namedBy(bi), fresh[static_cast<std::size_t>(n)]) << n;
            stored.push_back(n);
        }
    EXPECT_EQ(stored, firstMet());
    expectFreshNumbers("after a collection");
    // The record is what the number reaches where there is one.
    BulkInvariant* record = findNamedBulkInvariant(automaticInvariantName(stored.back()).c_str());
    BulkInvariant* reached = nullptr;
    outputOf([&] {
        reached =
            getBulkInvariantForUserInput(std::to_string(stored.back()).c_str(), ByNumber::Apart);
    });
    EXPECT_EQ(reached, record);
}

// "Autostore" on numbers as it is off; what an operation or a hand store put in the store before
// takes an automatic name and shifts no number, and is not reached by the number of its name. The
// search stores the first invariant after the diagonal one under its name with "_1" where a record
// of the user's holds that name.
TEST_F(Numbering, AutostoreAndRecordsStoredBeforeShiftNoNumber) {
    const int n = firstMet()[1];
    parameter("Autostore") = 1;
    const auto multiple = [](int m) {
        Matrix Z = identity(75);
        for (std::vector<int>& row : Z)
            for (int& z : row)
                z *= m;
        return fromMatrix(Z);
    };
    std::unique_ptr<BulkInvariant> users = multiple(2), made = multiple(3);
    const std::string name = automaticInvariantName(n);
    outputOf([&] {
        storeBulkInvariant(name.c_str(), users.get(), 1, 0);
        storeBulkInvariant(nullptr, made.get(), 1, 0);
    });
    const BulkInvariant* byHand = getLastBulkInvariant();
    EXPECT_EQ(byHand->name, "Invariant_1");
    EXPECT_EQ(MIPFIdentifier(byHand), -1) << "no number builds it";
    expectFreshNumbers("Autostore on");
    const BulkInvariant* first = findNamedBulkInvariant((name + "_1").c_str());
    ASSERT_NE(first, nullptr) << "invariant " << n << " under the name its number would have had";
    EXPECT_EQ(namedBy(first), fresh[static_cast<std::size_t>(n)]);
    parameter("Autostore") = 0;
    expectFreshNumbers("Autostore off again");
}

} // namespace
