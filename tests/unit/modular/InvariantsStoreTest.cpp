// The records and the store of bulk invariants on so(8) at level 1 (D4, four fields, all simple
// currents of weight 0, 1/2, 1/2, 1/2), where triality makes every permutation of the three
// non-trivial fields a modular invariant.
#include "InvariantsTestHelpers.h"
#include "TestSupport.h"

#include "modular/Invariants.h"
#include "modular/Modular.h"

#include "base/Terminal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

using namespace invtest;

namespace {

class StoreTest : public InvariantsTest {
protected:
    void SetUp() override { useTheory(4, 4, 1); }
};

// 1 -> 2 -> 3 -> 1.
const Matrix cycle = permutation({0, 2, 3, 1});

TEST_F(StoreTest, TheCycleCommutesWithSAndT) {
    // The fixture the other tests lean on is a modular invariant: Z S = S Z, and Z pairs fields
    // of equal weight.
    const int N = 4;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            std::complex<double> ZS = 0, SZ = 0;
            for (int k = 0; k < N; k++) {
                ZS += static_cast<double>(cycle[i][k]) * modulartest::S(k, j);
                SZ += modulartest::S(i, k) * static_cast<double>(cycle[k][j]);
            }
            EXPECT_NEAR(std::abs(ZS - SZ), 0.0, 1e-10) << i << "," << j;
            if (cycle[i][j] != 0) {
                EXPECT_NEAR(MOD_realWeight(i), MOD_realWeight(j), 1e-12);
            }
        }
}

TEST_F(StoreTest, ComputedTheoryStoresItsDiagonalInvariantAsNumberZero) {
    ASSERT_EQ(TotalInvariants(), 1);
    BulkInvariant* diagonal = findNamedBulkInvariant("Invariant_0");
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(dense(diagonal), identity(4));
    EXPECT_EQ(MIPFIdentifier(diagonal), 0);
    EXPECT_EQ(diagonal->trivial, 1);
    EXPECT_EQ(diagonal->IshibashiLabelCount, 4);
    EXPECT_EQ(diagonal->left_extension_size, 1);
    EXPECT_EQ(diagonal->left_extension[0], 0);
    EXPECT_EQ(diagonal->right_extension, diagonal->orbits[0]);
    EXPECT_EQ(current(), getLocalBulk()) << "the current invariant is not the stored copy";
}

TEST_F(StoreTest, StoringTheSameInvariantAgainFindsTheFirstAndSaysSo) {
    std::unique_ptr<BulkInvariant> z = fromMatrix(cycle);
    BulkInvariant* first = nullptr;
    auto [out, err] = outputOf([&] { first = storeBulkInvariant(nullptr, z.get(), 1, 1); });
    EXPECT_EQ(first, z.get()) << "storing a copy returns the argument";
    EXPECT_EQ(out, "Modular invariant stored as \"Invariant_1\"\n");
    BulkInvariant* stored = findNamedBulkInvariant("Invariant_1");
    ASSERT_NE(stored, nullptr);
    // The cycle is no simple-current invariant: no number builds it, and the name's number is
    // not one.
    EXPECT_EQ(MIPFIdentifier(stored), -1);
    EXPECT_EQ(stored->MD->Subgroup_id, -1) << "stored outside a search";

    std::unique_ptr<BulkInvariant> again = fromMatrix(cycle);
    BulkInvariant* found = nullptr;
    std::tie(out, err) = outputOf([&] { found = storeBulkInvariant(nullptr, again.get(), 1, 1); });
    EXPECT_EQ(found, stored);
    EXPECT_NE(out.find("This invariant is already present as Invariant_1    "), std::string::npos)
        << out;
    EXPECT_EQ(TotalInvariants(), 2) << "no automatic number is used up";
}

TEST_F(StoreTest, ANameInUseStoresNothing) {
    store("mine", cycle);
    std::unique_ptr<BulkInvariant> other = fromMatrix(permutation({0, 3, 1, 2}));
    BulkInvariant* result = other.get();
    auto [out, err] = outputOf([&] { result = storeBulkInvariant("mine", other.get(), 1, 1); });
    EXPECT_EQ(result, nullptr);
    EXPECT_NE(err.find("Name \"mine\n already in use"), std::string::npos) << err;
    EXPECT_EQ(dense(findNamedBulkInvariant("mine")), cycle);
    EXPECT_EQ(getLastBulkInvariant(), findNamedBulkInvariant("mine"));
    EXPECT_EQ(MIPFIdentifier(findNamedBulkInvariant("mine")), -1) << "a given name has none";
}

// Row 1 of two invariants that agree elsewhere.
TEST_F(StoreTest, PartnerListsCompareAsListsWithRepetitionsInAnyOrder) {
    struct Case {
        Row left, right;
        bool equal;
    };
    for (const Case& c : {
             Case{{1, {1, 1, 2}}, {1, {1, 2, 2}}, false}, // Z(1,1) = 2 against Z(1,1) = 1
             Case{{1, {1, 2, 3}}, {1, {3, 1, 2}}, true}, Case{{1, {1, 1}}, {1, {1, 1}}, true},
             Case{{1, {1}}, {1, {2}}, false}, Case{{1, {2}}, {2, {2}}, false},
             Case{{0, {2}}, {1, {}}, true}, // no entries either way
         }) {
        std::unique_ptr<BulkInvariant> a = fromRows({{1, {0}}, c.left, {1, {2}}, {1, {3}}});
        std::unique_ptr<BulkInvariant> b = fromRows({{1, {0}}, c.right, {1, {2}}, {1, {3}}});
        EXPECT_EQ(compareBulkInvariants(a.get(), b.get()) == 0, c.equal)
            << c.left.partners.size() << " against " << c.right.partners.size();
        // What files record of an invariant tells them apart as the store does.
        EXPECT_EQ(invariantFingerprint(a.get()) == invariantFingerprint(b.get()), c.equal)
            << c.left.partners.size() << " against " << c.right.partners.size();
    }
}

TEST_F(StoreTest, InvariantsDifferingInRepetitionsAreBothStored) {
    std::unique_ptr<BulkInvariant> a = fromRows({{1, {0}}, {1, {1, 1, 2}}, {1, {2}}, {1, {3}}});
    std::unique_ptr<BulkInvariant> b = fromRows({{1, {0}}, {1, {1, 2, 2}}, {1, {2}}, {1, {3}}});
    EXPECT_EQ(storeBulkInvariant(nullptr, a.get(), 1, 0), a.get());
    EXPECT_EQ(storeBulkInvariant(nullptr, b.get(), 1, 0), b.get()) << "not already present";
    EXPECT_EQ(TotalInvariants(), 3);
    EXPECT_EQ(dense(findNamedBulkInvariant("Invariant_2"))[1], (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(StoreTest, StoringWithoutCopyHandsTheRecordOver) {
    BulkInvariant* bi = allocNewBulkInvariant(nullptr);
    copyBulkInvariant(bi, fromMatrix(cycle).get());
    EXPECT_EQ(storeBulkInvariant("owned", bi, 0, 0), bi);
    EXPECT_EQ(findNamedBulkInvariant("owned"), bi);
    EXPECT_EQ(bi->name, "owned");
    EXPECT_EQ(locateBulkInvariant(fromMatrix(cycle).get()), bi);
}

TEST_F(StoreTest, NumberingStartsAtZeroAgainAfterAReset) {
    store("x", cycle);
    resetInvariantStore();
    EXPECT_EQ(TotalInvariants(), 0);
    EXPECT_EQ(findNamedBulkInvariant("x"), nullptr);
    std::unique_ptr<BulkInvariant> z = fromMatrix(cycle);
    storeBulkInvariant(nullptr, z.get(), 1, 0);
    EXPECT_EQ(getLastBulkInvariant(), findNamedBulkInvariant("Invariant_0"));
    EXPECT_EQ(TotalInvariants(), 1);
}

TEST_F(StoreTest, ClearingTheLoopCommandAndResettingTheStoreSetDifferentLoopEnds) {
    parameter("loop start") = 7;
    setLoopCommand(nullptr);
    EXPECT_EQ(parameter("loop end"), 2000000);
    EXPECT_EQ(parameter("loop start"), 0);
    parameter("loop start") = 7;
    resetInvariantStore();
    EXPECT_EQ(parameter("loop end"), 2000000000);
    EXPECT_EQ(parameter("loop start"), 0);
}

// The record the current invariant is in is a stored one: returning to the diagonal invariant
// must not write the diagonal invariant into it.
TEST_F(StoreTest, AStoredRecordMadeCurrentSurvivesResetBulk) {
    BulkInvariant* stored = store("cycle", cycle);
    setCurrentBulkInvariant(stored);
    const int counter = QueryBulkInvariant();
    resetBulk();
    EXPECT_EQ(dense(stored), cycle);
    EXPECT_EQ(current(), getLocalBulk());
    EXPECT_EQ(dense(current()), identity(4));
    EXPECT_EQ(MIPFIdentifier(current()), 0);
    EXPECT_EQ(QueryBulkInvariant(), counter + 1);
    std::unique_ptr<BulkInvariant> z = fromMatrix(identity(4));
    EXPECT_EQ(locateBulkInvariant(z.get()), findNamedBulkInvariant("Invariant_0"))
        << "the diagonal invariant is stored once";
}

// A selection of the invariant in force, by another record of it, changes nothing: the current
// record and all that rests on it stay. Another invariant is a change.
TEST_F(StoreTest, SelectingTheInvariantInForceChangesNothing) {
    BulkInvariant* before = current();
    const int counter = QueryBulkInvariant();
    EXPECT_TRUE(diagonalInvariantInForce());
    EXPECT_EQ(selectBulkInvariant(findNamedBulkInvariant("Invariant_0")), 0);
    EXPECT_EQ(current(), before);
    EXPECT_EQ(QueryBulkInvariant(), counter);

    BulkInvariant* stored = store("cycle", cycle);
    EXPECT_EQ(selectBulkInvariant(stored), 1);
    EXPECT_EQ(current(), stored);
    EXPECT_EQ(QueryBulkInvariant(), counter + 1);
    EXPECT_FALSE(diagonalInvariantInForce());
    std::unique_ptr<BulkInvariant> again = fromMatrix(cycle);
    EXPECT_EQ(selectBulkInvariant(again.get(), true), 0);
    EXPECT_EQ(current(), stored);
    EXPECT_EQ(QueryBulkInvariant(), counter + 1);
    std::unique_ptr<BulkInvariant> other = fromMatrix(permutation({0, 3, 1, 2}));
    EXPECT_EQ(selectBulkInvariant(other.get(), true), 1);
    EXPECT_EQ(current(), getLocalBulk()) << "a record not stored is selected as a copy";
    EXPECT_EQ(dense(current()), permutation({0, 3, 1, 2}));
}

TEST_F(StoreTest, EmptyingTheStoreKeepsTheCurrentInvariant) {
    setCurrentBulkInvariant(store("cycle", cycle));
    const int counter = QueryBulkInvariant();
    resetInvariantStore();
    EXPECT_EQ(current(), getLocalBulk());
    EXPECT_EQ(dense(current()), cycle);
    EXPECT_EQ(QueryBulkInvariant(), counter) << "the current invariant did not change";
}

TEST_F(StoreTest, RemovingTheLastRecordForgetsIt) {
    store("a", cycle);
    store("b", permutation({0, 3, 1, 2}));
    EXPECT_EQ(removeLastBulkInvariant(), 1);
    EXPECT_EQ(findNamedBulkInvariant("b"), nullptr);
    EXPECT_EQ(getLastBulkInvariant(), findNamedBulkInvariant("a"));
    EXPECT_EQ(findNamedBulkInvariant("a")->next, nullptr);
    std::unique_ptr<BulkInvariant> b = fromMatrix(permutation({0, 3, 1, 2}));
    EXPECT_EQ(storeBulkInvariant(nullptr, b.get(), 1, 0), b.get()) << "no longer present";
    EXPECT_EQ(removeLastBulkInvariant(), 1);
    EXPECT_EQ(removeLastBulkInvariant(), 1);
    EXPECT_EQ(removeLastBulkInvariant(), 0) << "the last one";
    EXPECT_EQ(getLastBulkInvariant(), nullptr);
}

// What a command stored goes again when it is stopped, the last first, with its automatic
// numbers, so that the next invariant stored takes the number the first of them had; an
// invariant that was current stays current in the local record. Unstopped, or told to keep it,
// the store keeps it; a guard inside another leaves the decision to the outer one.
TEST_F(StoreTest, WhatAStoppedCommandStoredGoesAgain) {
    const Matrix other = permutation({0, 3, 1, 2});
    struct Case {
        const char* name;
        bool stop, keep, nested;
        int left; // stored records afterwards: Invariant_0 of the fixture and the cycle
    };
    const Case cases[] = {{"stopped", true, false, false, 1},
                          {"not stopped", false, false, false, 3},
                          {"kept", true, true, false, 3},
                          {"inside another", true, false, true, 1}};
    for (const Case& c : cases) {
        resetInvariantStore();
        storeBulkInvariant(nullptr, fromMatrix(identity(4)).get(), 1, 0);
        auto [out, err] = outputOf([&] {
            auto run = [&] {
                StoredUnlessStopped guard;
                storeBulkInvariant(nullptr, fromMatrix(cycle).get(), 1, 0);
                setCurrentBulkInvariant(getLastBulkInvariant());
                storeBulkInvariant(nullptr, fromMatrix(other).get(), 1, 0);
                if (c.stop)
                    stopSignal = 1;
                if (c.keep)
                    guard.keep();
            };
            if (c.nested) {
                StoredUnlessStopped outer;
                run();
                EXPECT_EQ(TotalInvariants(), 3) << c.name << ": the outer one decides";
            } else {
                run();
            }
        });
        clearStop();
        EXPECT_EQ(TotalInvariants(), c.left) << c.name;
        EXPECT_EQ(dense(current()), cycle) << c.name;
        EXPECT_EQ(findNamedBulkInvariant("Invariant_1") != nullptr, c.left > 1) << c.name;
        std::unique_ptr<BulkInvariant> z = fromMatrix(other);
        if (c.left == 1) {
            EXPECT_EQ(storeBulkInvariant(nullptr, z.get(), 1, 0), z.get()) << c.name;
        }
        EXPECT_NE(findNamedBulkInvariant("Invariant_1"), nullptr) << c.name;
        if (c.left == 1) {
            EXPECT_EQ(getLastBulkInvariant()->name, "Invariant_1") << c.name;
        }
        EXPECT_EQ(out, "") << c.name << ": nothing was said to be stored";
    }
}

// A store emptied by the command itself, as a collection empties it, gets back what it held,
// and says so: the user was told that it was emptied.
TEST_F(StoreTest, AStoppedCommandThatEmptiedTheStoreGetsItBack) {
    BulkInvariant* kept = store("kept before", cycle);
    const int counter = QueryBulkInvariant();
    auto [out, err] = outputOf([] {
        StoredUnlessStopped guard;
        resetInvariantStore();
        storeBulkInvariant(nullptr, fromMatrix(permutation({0, 3, 1, 2})).get(), 1, 1);
        stopSignal = 1;
    });
    clearStop();
    EXPECT_EQ(TotalInvariants(), 1);
    EXPECT_EQ(findNamedBulkInvariant("kept before"), kept);
    EXPECT_EQ(dense(findNamedBulkInvariant("Invariant_0")), identity(4));
    EXPECT_EQ(getLastBulkInvariant(), kept);
    EXPECT_EQ(locateBulkInvariant(fromMatrix(cycle).get()), kept) << "found again by its matrix";
    EXPECT_EQ(locateBulkInvariant(fromMatrix(permutation({0, 3, 1, 2})).get()), nullptr);
    EXPECT_EQ(QueryBulkInvariant(), counter) << "the current invariant stays";
    EXPECT_TRUE(testsupport::contains(out, "stored as \"Invariant_0\"\n")) << out;
    EXPECT_TRUE(testsupport::contains(out, "left as it was before the command")) << out;
}

TEST_F(StoreTest, ARecordAppendedEmptyIsFoundWithWhatItWasFilledWith) {
    BulkInvariant* added = addNewBulkInvariantToStorage("added");
    ASSERT_NE(added, nullptr);
    copyBulkInvariant(added, fromMatrix(cycle).get());
    std::unique_ptr<BulkInvariant> z = fromMatrix(cycle);
    EXPECT_EQ(locateBulkInvariant(z.get()), added);
    auto [out, err] = outputOf([] { addNewBulkInvariantToStorage(nullptr); });
    EXPECT_NE(err.find("Unexpected NULL name"), std::string::npos) << err;
}

TEST_F(StoreTest, CopyKeepsTheMatrixAndTheExceptionalData) {
    std::unique_ptr<BulkInvariant> z = fromMatrix(cycle);
    allocExceptBound(z->EDT, 4, 2);
    for (int k = 0; k < 2 * (4 + 4 * 2); k++)
        z->EDT->Data[k] = 0.5 * k;
    z->EDT->BoundariesLoaded = 1;
    std::unique_ptr<BulkInvariant> copy(allocNewBulkInvariant("copy"));
    copyBulkInvariant(copy.get(), z.get());
    EXPECT_EQ(dense(copy.get()), cycle);
    EXPECT_EQ(copy->name, "copy");
    EXPECT_EQ(copy->EDT->Nlabels, 2);
    EXPECT_EQ(copy->EDT->Bound[0], 0.5 * 8) << "Bound follows the 2N crosscap entries";
    EXPECT_EQ(copy->EDT->BoundariesLoaded, 1);
    EXPECT_EQ(copy->right_extension, copy->orbits[0]);
}

// The map, kernels and the extra labels after each partner list go with a copy.
TEST_F(StoreTest, CopyOfASimpleCurrentInvariantCarriesItsGroupData) {
    std::unique_ptr<BulkInvariant> z = z2Invariant();
    std::unique_ptr<BulkInvariant> copy(allocNewBulkInvariant(nullptr));
    copyBulkInvariant(copy.get(), z.get());
    EXPECT_EQ(dense(copy.get()), dense(z.get()));
    EXPECT_EQ(copy->orbits[1][2], 0) << "the fixing current after the partners";
    EXPECT_EQ(copy->left_extension_size, 2);
    EXPECT_EQ(copy->MD->map[1], 1);
    EXPECT_EQ(copy->MD->inverse_map[1], 1);
    EXPECT_EQ(copy->MD->RightKernel[1], 1);
    EXPECT_EQ(copy->MD->KernelSize, 2);
    EXPECT_EQ(copy->MD->Generators[0], 1);
    EXPECT_EQ(MIPFIdentifier(copy.get()), 5);
}

// What the files of one invariant record of it: the same for a copy (a stored invariant made
// current), whatever numbers the route to it gave it; another for the same matrix labelled by
// another group or torsion, as its boundaries then are.
TEST_F(StoreTest, AnInvariantIsKnownByItsMatrixAndItsGroupNotByItsNumbers) {
    std::unique_ptr<BulkInvariant> z = z2Invariant();
    const std::string known = invariantFingerprint(z.get());
    EXPECT_TRUE(known.starts_with("2 Ishibashi labels, ")) << known;
    std::unique_ptr<BulkInvariant> copy(allocNewBulkInvariant(nullptr));
    copyBulkInvariant(copy.get(), z.get());
    copy->MD->MIPF_id = 80;
    copy->MD->Subgroup_id = 39;
    copy->MD->AutoSelect = 6;
    EXPECT_EQ(invariantFingerprint(copy.get()), known);
    copy->MD->Xmatrix[0] = 1;
    EXPECT_NE(invariantFingerprint(copy.get()), known) << "another torsion";
    copyBulkInvariant(copy.get(), z.get());
    copy->MD->map[1] = 2;
    EXPECT_NE(invariantFingerprint(copy.get()), known) << "another current in the group";
    EXPECT_NE(invariantFingerprint(fromMatrix(dense(z.get())).get()), known)
        << "the same matrix without the group";
}

// The diagonal invariant copied over a record of a simple-current invariant: the copy is the
// diagonal invariant with its numbers and criteria, as the current one is put back after a scan.
TEST_F(StoreTest, ACopyOfTheDiagonalInvariantLeavesNothingOfTheRecordItLandsOn) {
    std::unique_ptr<BulkInvariant> diagonal(allocNewBulkInvariant(nullptr));
    setDiagonalInvariant(diagonal.get());
    std::unique_ptr<BulkInvariant> copy = z2Invariant();
    copy->MD->Subgroup_id = 3;
    copy->MD->Automorphism = 1;
    copyBulkInvariant(copy.get(), diagonal.get());
    EXPECT_EQ(dense(copy.get()), identity(4));
    const SCData* md = copy->MD;
    EXPECT_EQ(md->MIPF_id, 0);
    EXPECT_EQ(md->Subgroup_id, 0);
    EXPECT_EQ(md->Ngen, 0);
    EXPECT_EQ(md->KernelSize, 1);
    EXPECT_EQ(md->dg->Order, 1);
    EXPECT_EQ(md->LeftKernel[0], 0);
    EXPECT_EQ(md->Automorphism, 0);
    auto browsed = [](BulkInvariant* bi) {
        setCurrentBulkInvariant(bi);
        std::string out = outputOf([] { browseBulk(nullptr, 10, 1); }).first;
        setCurrentBulkInvariant(getLocalBulk());
        return out;
    };
    EXPECT_EQ(browsed(copy.get()), browsed(diagonal.get()));
}

TEST_F(StoreTest, ChangingPermutationRejectionEmptiesAStoreThatHoldsAutomaticNames) {
    store("named", cycle);
    auto [out, err] = outputOf([] { permutationRejectionChanged(); });
    EXPECT_EQ(out, "Resetting invariant storage\n");
    EXPECT_EQ(getLastBulkInvariant(), nullptr);
    std::tie(out, err) = outputOf([] { permutationRejectionChanged(); });
    EXPECT_EQ(out, "") << "nothing to reset";
}

TEST_F(StoreTest, SwitchingAutostoreOnKeepsOnlyTheCurrentInvariant) {
    store("a", cycle);
    setCurrentBulkInvariant(store("b", permutation({0, 3, 1, 2})));
    parameter("Autostore") = 0;
    AutostoreChanged();
    EXPECT_NE(findNamedBulkInvariant("a"), nullptr) << "off: nothing happens";
    parameter("Autostore") = 1;
    auto [out, err] = outputOf([] { AutostoreChanged(); });
    EXPECT_EQ(out, "Resetting invariant storage\n");
    EXPECT_EQ(findNamedBulkInvariant("a"), nullptr);
    ASSERT_EQ(TotalInvariants(), 1);
    EXPECT_EQ(dense(findNamedBulkInvariant("Invariant_0")), permutation({0, 3, 1, 2}));
}

// "Autostore" as a test sets it, and off again however the test ends.
class AutostoreSwitch {
public:
    explicit AutostoreSwitch(int value) : before(parameter("Autostore")) {
        parameter("Autostore") = value;
    }
    ~AutostoreSwitch() { parameter("Autostore") = before; }
    AutostoreSwitch(const AutostoreSwitch&) = delete;
    AutostoreSwitch& operator=(const AutostoreSwitch&) = delete;

private:
    int before;
};

std::vector<std::string> storedNames() {
    const std::string listed = outputOf([] { listBulkInvariants(); }).first;
    std::vector<std::string> names;
    std::size_t from = 0;
    for (std::size_t at; (at = listed.find('\n', from)) != std::string::npos; from = at + 1)
        names.push_back(listed.substr(from, at - from));
    return names;
}

Matrix lookedUp(const char* input) {
    Matrix Z;
    outputOf([&] {
        BulkInvariant* bi = getBulkInvariantForUserInput(input, ByNumber::Apart);
        if (bi)
            Z = dense(bi);
    });
    return Z;
}

// Every route that hands out an automatic name passes over the names the user gave: a hand
// store, the naming step itself, and a store with "Autostore" on.
TEST_F(StoreTest, AutomaticNamesPassOverNamesInUse) {
    store("Invariant_1", cycle);
    std::unique_ptr<BulkInvariant> a = fromMatrix(permutation({0, 3, 1, 2}));
    storeBulkInvariant(nullptr, a.get(), 1, 0);
    EXPECT_EQ(getLastBulkInvariant()->name, "Invariant_2");
    store("Invariant_3", permutation({0, 1, 3, 2}));
    EXPECT_STREQ(assignName(), "Invariant_4");
    {
        AutostoreSwitch on(1);
        std::unique_ptr<BulkInvariant> b = fromMatrix(permutation({0, 2, 1, 3}));
        storeBulkInvariant(nullptr, b.get(), 1, 0);
    }
    EXPECT_EQ(getLastBulkInvariant()->name, "Invariant_5");
    EXPECT_EQ(MIPFIdentifier(getLastBulkInvariant()), -1) << "no number builds it";
    const std::vector<std::string> names = storedNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Invariant_0", "Invariant_1", "Invariant_2",
                                               "Invariant_3", "Invariant_5"}));
}

// Invariants 1 and 2 of the fixture, built apart from the store.
std::pair<Matrix, Matrix> invariantsOneAndTwo() {
    Matrix first, second;
    outputOf([&] {
        first = dense(getBulkInvariantByNumber(1, ByNumber::Apart));
        second = dense(getBulkInvariantByNumber(2, ByNumber::Apart));
    });
    return {first, second};
}

// A number is the invariant of that number. A record goes by it when the search numbered it by
// storing; a record that only took the name (the user's, or a hand store of another invariant)
// is reached by its name, and a hand store keeps the number of the invariant it holds.
TEST_F(StoreTest, ANumberIsTheInvariantOfThatNumberWhateverTookItsName) {
    const auto [first, second] = invariantsOneAndTwo();
    ASSERT_NE(first, second);
    ASSERT_NE(first, cycle);
    store("Invariant_1", cycle);
    outputOf(
        [] { storeBulkInvariant(nullptr, getBulkInvariantByNumber(1, ByNumber::Apart), 1, 0); });
    BulkInvariant* byHand = findNamedBulkInvariant("Invariant_2");
    ASSERT_NE(byHand, nullptr);
    EXPECT_EQ(dense(byHand), first);
    EXPECT_EQ(MIPFIdentifier(byHand), 1) << "the number that builds it again";
    EXPECT_EQ(lookedUp("1"), first);
    EXPECT_EQ(lookedUp("001"), first);
    EXPECT_EQ(lookedUp("2"), second);
    EXPECT_EQ(lookedUp("Invariant_1"), cycle);
    EXPECT_EQ(lookedUp("Invariant_2"), first);
    EXPECT_EQ(lookedUp("0"), identity(4));
}

// With "Autostore" on a number is the invariant of that number, as with it off. The search stores
// what it meets under the automatic names of their numbers, and one whose name a record of another
// kind holds under that name with "_1"; the number reaches the search's record, not the record of
// its name. A record stored otherwise (an exceptional invariant here) takes the next automatic
// name and shifts no number.
TEST_F(StoreTest, WithAutostoreANumberIsStillTheInvariantOfThatNumber) {
    const auto [first, second] = invariantsOneAndTwo();
    ASSERT_NE(first, cycle);
    ASSERT_NE(second, first);
    ASSERT_NE(second, cycle);
    store("Invariant_1", cycle);
    AutostoreSwitch on(1);
    EXPECT_EQ(lookedUp("1"), first) << "not the record of its name";
    BulkInvariant* numbered = findNamedBulkInvariant("Invariant_1_1");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(dense(numbered), first);
    EXPECT_EQ(MIPFIdentifier(numbered), 1);
    EXPECT_EQ(outputOf([&] { getBulkInvariantForUserInput("1", ByNumber::Apart); }).first, "")
        << "the search's record, found without a search";
    EXPECT_EQ(getBulkInvariantForUserInput("1", ByNumber::Apart), numbered);
    std::unique_ptr<BulkInvariant> other = fromMatrix(permutation({0, 2, 1, 3}));
    ASSERT_NE(dense(other.get()), first);
    ASSERT_NE(dense(other.get()), second);
    outputOf([&] { storeBulkInvariant(nullptr, other.get(), 1, 0); });
    const BulkInvariant* byHand = getLastBulkInvariant();
    EXPECT_EQ(byHand->name, "Invariant_2") << "the next automatic number";
    EXPECT_EQ(MIPFIdentifier(byHand), -1);
    EXPECT_EQ(lookedUp("2"), second) << "invariant 2, not the record of its name";
    EXPECT_EQ(MIPFIdentifier(findNamedBulkInvariant("Invariant_2_1")), 2);
    AutostoreSwitch off(0);
    EXPECT_EQ(lookedUp("1"), first);
    EXPECT_EQ(lookedUp("2"), second);
}

// A hand store keeps the number of the invariant it holds, "Autostore" on or off: selected again
// later, the record is told as a fresh selection of that number is.
TEST_F(StoreTest, AHandStoreKeepsTheNumberOfTheInvariantItHolds) {
    for (int autostore : {0, 1}) {
        resetInvariantStore();
        outputOf([] { getBulkInvariantByNumber(2, ByNumber::MakeCurrent); });
        ASSERT_EQ(MIPFIdentifier(*getCurrentBulk()), 2) << autostore;
        const int subgroup = (*getCurrentBulk())->MD->Subgroup_id;
        AutostoreSwitch set(autostore);
        outputOf([] { storeBulkInvariant("mine", *getCurrentBulk(), 1, 0); });
        BulkInvariant* mine = findNamedBulkInvariant("mine");
        ASSERT_NE(mine, nullptr) << autostore;
        EXPECT_EQ(MIPFIdentifier(mine), 2) << autostore;
        EXPECT_EQ(mine->MD->Subgroup_id, subgroup) << autostore;
    }
}

TEST_F(StoreTest, MatrixLayoutAndLabelCount) {
    std::unique_ptr<BulkInvariant> z = fromRows({{1, {0, 1}}, {1, {0, 1}}, {2, {2}}, {1, {}}});
    const int* M = BulkInvariantToMatrix(z.get());
    EXPECT_EQ(M[1 * 4 + 0], 1) << "Z(0,1)";
    EXPECT_EQ(M[2 * 4 + 2], 2) << "Z(2,2)";
    EXPECT_EQ(M[3 * 4 + 3], 0);
    EXPECT_EQ(LabelCount(z.get()), 1 + 1 + 2);
}

// A product whose spectrum a stop left uncomputed counts its fields as unlimited (the largest
// int). An invariant made then is one of a theory without fields, not sized from that count:
// three rows of it pass the int range.
TEST_F(StoreTest, AnInvariantOfATheoryWithoutSpectrumIsSizedForNoFields) {
    int unlimited = INT_MAX, currents = 1;
    setCurrentTotals(&unlimited, &currents);
    std::unique_ptr<BulkInvariant> bi(allocNewBulkInvariant(nullptr));
    useTheory(4, 4, 1);
    EXPECT_EQ(bi->Nprimaries, 1);
    EXPECT_EQ(bi->IshibashiLabelCount, 0);
}

TEST_F(StoreTest, ResettingANullRecordIsReported) {
    auto [out, err] = outputOf([] { resetBulkInvariant(nullptr); });
    EXPECT_NE(err.find("Attempt to reset NULL invariant pointer"), std::string::npos) << err;
}

} // namespace
