// The commands of the invariant store and of the selection criteria, on su(3) at level 1 (three
// fields, 1 and 2 conjugate) and so(8) at level 1 (four fields, where the cyclic permutations of
// 1, 2 and 3 are invariants). The handlers are called as the interpreter calls them: the typed
// last word, then the converted arguments.
#include "CommandsTestHelpers.h"

#include "base/Terminal.h"
#include "commands/CommandsAlgebraInvariants.h"
#include "commands/CommandsBoundary.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsInvariants.h"
#include "modular/Invariants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using cmdtest::Captured;
using cmdtest::has;

namespace {

int call(COM handler, std::vector<int> args = {}) {
    std::string word = "word";
    std::vector<void*> slots{word.data()};
    for (int& a : args)
        slots.push_back(&a);
    return handler(slots.data() + 1, static_cast<int>(args.size()));
}

int callWithTexts(COM handler, std::vector<std::string> texts) {
    std::string word = "word";
    std::vector<void*> slots{word.data()};
    for (std::string& t : texts)
        slots.push_back(t.data());
    return handler(slots.data() + 1, static_cast<int>(texts.size()));
}

class InvariantCommands : public testing::Test {
protected:
    void SetUp() override {
        cmdtest::startSingleAlgebraMode();
        for (const char* name : {"MIPF random", "loop start"})
            addInternalParameter(name, "0", 'i', 0);
        addInternalParameter("loop end", "2000000000", 'i', 0);
        initializeInvariants();
        compute(1, 2, 1);
    }
    void TearDown() override {
        {
            // A status line left standing would run into what the next test captures.
            Captured quiet;
            Print("%s", "");
        }
        setIntPar("MIPF random", 0);
        resetSelectionCriteria();
        resetAlgebraRequirements();
        resetInvariantStore();
        setCosetMode(0);
    }
    static void compute(int type, int rank, int level) {
        Captured quiet;
        disableModular();
        commands::makeBlockCurrent(SM_getData(type, rank, level));
        COM_compute(nullptr, 0);
    }
    // so(8) at level 1 with the 3-cycle s of its fields 1, 2, 3 stored beside the diagonal
    // invariant.
    static void storeThreeCycle() {
        compute(4, 4, 1);
        std::unique_ptr<BulkInvariant> s(allocNewBulkInvariant(nullptr));
        const int partner[] = {0, 2, 3, 1};
        for (int i = 0; i < 4; i++)
            s->orbits[i][0] = partner[i];
        s->trivial = s->simpleCurrentInvariant = s->symmetric = 0;
        storeBulkInvariant(nullptr, s.get(), 1, 0);
    }
    static std::string criteria() {
        Captured cap;
        EXPECT_EQ(call(COM_show_sel_crit), 0);
        return cap.out();
    }
};

TEST_F(InvariantCommands, CurrentCriteriaAreSetAndCleared) {
    EXPECT_EQ(call(COM_sel_left, {1, 2}), -2);
    EXPECT_EQ(criteria(), "Required left currents (all):  1 2\n");
    EXPECT_EQ(call(COM_sel_right_any, {2}), -1);
    EXPECT_EQ(call(COM_forbid_right, {0}), -1);
    EXPECT_EQ(criteria(), "Required left currents (all):  1 2\n"
                          "Required right currents (any):  2\n"
                          "Forbidden right currents:  0\n");
    EXPECT_EQ(call(COM_sel_left), 0);
    EXPECT_EQ(call(COM_sel_right_any), 0);
    EXPECT_EQ(call(COM_forbid_right), 0);
    EXPECT_EQ(criteria(), "No selection criteria\n");
}

// Each command keeps its own list: using one does not change what another has set.
TEST_F(InvariantCommands, EachCriterionCommandOwnsItsList) {
    call(COM_sel_left, {1});
    call(COM_forbid_left, {2, 0});
    call(COM_sel_left, {2, 1, 0});
    EXPECT_EQ(criteria(), "Required left currents (all):  2 1 0\nForbidden left currents:  2 0\n");
}

TEST_F(InvariantCommands, AutomorphismPairsAndTheirRefusal) {
    EXPECT_EQ(callWithTexts(COM_sel_auto, {"1:2", "2:1"}), -2);
    EXPECT_EQ(criteria(), "Selection restricted to automorphism invariants\n"
                          "Required pairings:  1:2 2:1\n");
    EXPECT_EQ(callWithTexts(COM_sel_auto, {"of"}), -1);
    EXPECT_EQ(criteria(), "No selection criteria\n");
    EXPECT_EQ(callWithTexts(COM_sel_auto, {}), 0);
    EXPECT_EQ(criteria(), "Selection restricted to automorphism invariants\n")
        << "no pairs: any automorphism";
    for (const char* bad : {"1:x", "12", "a:2"}) {
        Captured cap;
        EXPECT_EQ(callWithTexts(COM_sel_auto, {"1:2", bad}), 1);
        EXPECT_TRUE(has(cap.err(), std::string("Invalid argument: ") + bad)) << cap.err();
    }
}

TEST_F(InvariantCommands, AutoselectIsRefusedWhileScansAreRandom) {
    EXPECT_EQ(call(COM_set_autosel, {5}), -1);
    EXPECT_EQ(criteria(), "Auto selection: nr. 5\n");
    EXPECT_EQ(call(COM_set_sel_int), 0);
    EXPECT_EQ(criteria(), "No selection criteria\n");
    setIntPar("MIPF random", 1000);
    Captured cap;
    EXPECT_EQ(call(COM_set_autosel, {5}), -1);
    EXPECT_TRUE(has(cap.err(), "Autoselect is inconsistent with randomization")) << cap.err();
    EXPECT_EQ(criteria(), "No selection criteria\n");
}

TEST_F(InvariantCommands, ClearingTheLoopCommandBoundsTheLoops) {
    int* loopEnd = static_cast<int*>(getIntParPointer("loop end"));
    EXPECT_EQ(callWithTexts(COM_set_loop_com, {"browse MIPF"}), -1);
    EXPECT_EQ(*loopEnd, 2000000000);
    EXPECT_EQ(callWithTexts(COM_set_loop_com, {"OFF"}), -1);
    EXPECT_EQ(*loopEnd, 2000000);
    EXPECT_EQ(call(COM_reset_invariants), 0);
    EXPECT_EQ(*loopEnd, 2000000000);
}

TEST_F(InvariantCommands, StoreRefusesANameInUse) {
    {
        Captured cap;
        EXPECT_EQ(call(COM_tot_inv), 0);
        EXPECT_EQ(cap.out(), "1\n") << "the diagonal invariant";
    }
    Captured cap;
    call(COM_set_conjug);
    EXPECT_EQ(callWithTexts(COM_store_bulk, {"C"}), -1);
    EXPECT_EQ(call(COM_store_bulk), 0) << "already present: not a failure";
    EXPECT_EQ(callWithTexts(COM_store_bulk, {"C"}), 1);
    EXPECT_TRUE(has(cap.err(), "Name \"C\n already in use")) << cap.err();
    EXPECT_TRUE(has(cap.out(), "Modular invariant stored as \"C\"\n")) << cap.out();
    EXPECT_EQ(TotalInvariants(), 1) << "a given name takes no automatic number";
}

TEST_F(InvariantCommands, ProductsOfNamedInvariants) {
    Captured cap;
    call(COM_set_conjug);
    call(COM_store_bulk);
    EXPECT_EQ(callWithTexts(COM_mult_bulk, {"1", "1"}), -2);
    EXPECT_EQ(callWithTexts(COM_mult_bulk, {"1", "C", "P"}), 1);
    EXPECT_TRUE(has(cap.err(), "Invariant C not found")) << cap.err();
    EXPECT_TRUE(has(cap.out(), "\n   (0)^2 + (1)^2 + (2)^2\n")) << "displayed: " << cap.out();
    EXPECT_EQ(TotalInvariants(), 2);
    EXPECT_EQ(callWithTexts(COM_browse_bulkinvariant, {"nothing"}), 1);
}

TEST_F(InvariantCommands, ClosingAnEmptyStorePrintsNothing) {
    call(COM_reset_invariants);
    Captured cap;
    EXPECT_EQ(call(COM_close_mult), 0);
    EXPECT_EQ(cap.out(), "");
}

// The 3-cycle s and the diagonal invariant close to {1, s, s^2}. s^2 is found at 1 x 1; the count
// read afterwards carries the loops on to 1 x 2 and the row of 2, while the row of 0 had ended.
TEST_F(InvariantCommands, ClosureMultipliesWhatItFindsOnTheWay) {
    storeThreeCycle();
    Captured cap;
    EXPECT_EQ(call(COM_close_mult_display), 0);
    const std::string& out = cap.out();
    int products = 0;
    for (std::size_t at = out.find("Computing"); at != std::string::npos;
         at = out.find("Computing", at + 1))
        products++;
    EXPECT_EQ(products, 8) << out;
    EXPECT_TRUE(has(out, "Computing 1 x 2 \n")) << out;
    EXPECT_TRUE(has(out, "Computing 2 x 2 \n")) << out;
    EXPECT_FALSE(has(out, "Computing 0 x 2")) << out;
    EXPECT_TRUE(has(out, "Modular invariant stored as \"Invariant_2\"\n")) << out;
    ASSERT_EQ(TotalInvariants(), 3);
    BulkInvariant* square = findNamedBulkInvariant("Invariant_2");
    EXPECT_EQ(square->orbits[1][0], 3) << "s^2 maps 1 to 3";
    EXPECT_EQ(square->orbits[2][0], 1);
    EXPECT_EQ(square->orbits[3][0], 2);
}

// A closure stopped as it begins multiplies nothing and stores nothing: what the store would then
// hold is no closure.
TEST_F(InvariantCommands, AStoppedClosureStoresNoProduct) {
    storeThreeCycle();
    Captured cap;
    clearStop();
    stopSignal = 1;
    call(COM_close_mult_display);
    clearStop();
    EXPECT_FALSE(has(cap.out(), "Computing")) << cap.out();
    EXPECT_TRUE(has(cap.out(), "\"multiply close\" interrupted\n")) << cap.out();
    EXPECT_EQ(TotalInvariants(), 2);
}

// The conjugate is the diagonal invariant in force, stored once; the invariant in force stays as
// it is, and with it its orientifold.
TEST_F(InvariantCommands, ConjugatingTheDiagonalInvariantOfASelfConjugateTheoryFindsIt) {
    compute(1, 1, 4);
    BulkInvariant* before = *getCurrentBulk();
    const int counter = QueryBulkInvariant();
    Captured cap;
    EXPECT_EQ(call(COM_conj_bulk), 0);
    EXPECT_EQ(*getCurrentBulk(), before);
    EXPECT_EQ(QueryBulkInvariant(), counter);
    EXPECT_TRUE(isInvariantInForce(findNamedBulkInvariant("Invariant_0")));
    EXPECT_EQ(TotalInvariants(), 1);
}

// The store and the invariant in force as the commands after one see them: the number stored,
// and each field's first partner and the kind of the invariant in force.
std::string storeAndInForce() {
    const BulkInvariant* bi = *getCurrentBulk();
    std::string state = std::to_string(TotalInvariants()) + ":";
    for (int i = 0; i < bi->Nprimaries; i++)
        state += std::to_string(bi->orbits[i] ? bi->orbits[i][0] : -1) + ",";
    return state + std::to_string(bi->conjugation) + std::to_string(bi->trivial);
}

// A command whose whole result is a selection or a reset makes it only where no stop came first:
// stopped as it begins, the store and the invariant in force stay as they were; run again
// unstopped it does what it does where no stop came. On su(3) at level 1, with the conjugation
// invariant stored beside the diagonal one.
TEST_F(InvariantCommands, ASelectionOrResetStoppedBeforeItIsMadeChangesNothing) {
    struct Case {
        const char* name;
        COM handler;
        bool conjugationFirst; // the conjugation invariant in force as it begins
    };
    const Case cases[] = {
        {"select conjugation_invariant", COM_set_conjug, false},
        {"select diagonal_invariant", COM_select_diagonal, true},
        {"reset invariants", COM_reset_invariants, true},
    };
    for (const Case& c : cases) {
        const auto prepare = [&] {
            compute(1, 2, 1);
            Captured quiet;
            call(COM_set_conjug);
            storeBulkInvariant(nullptr, *getCurrentBulk(), 1, 0);
            if (!c.conjugationFirst)
                call(COM_select_diagonal);
        };
        prepare();
        const std::string before = storeAndInForce();
        {
            Captured quiet;
            call(c.handler);
        }
        const std::string made = storeAndInForce();
        ASSERT_NE(made, before) << c.name << " changes what it selects or resets";

        prepare();
        {
            Captured quiet;
            clearStop();
            stopSignal = 1;
            call(c.handler);
            endCommand();
        }
        EXPECT_NE(stopSignal, 0) << c.name << ": the stop stands for the line to say";
        clearStop();
        EXPECT_EQ(storeAndInForce(), before) << c.name;
        {
            Captured quiet;
            call(c.handler);
        }
        EXPECT_EQ(storeAndInForce(), made) << c.name << " again";
    }
}

} // namespace

// ---- The simple-current search ----

class SearchCommands : public InvariantCommands {
protected:
    void SetUp() override {
        InvariantCommands::SetUp();
        addInternalParameter("Reject permutations", "ON", 't', 0);
        addInternalParameter("Invariant info_level", "0", 'i', 0);
        initializeInvariants();
        setSubgroupStart(-1, -1);
    }
    void TearDown() override {
        setIntPar("Reject permutations", 1);
        setIntPar("Invariant info_level", 0);
        call(COM_set_sel_int);
        InvariantCommands::TearDown();
    }
};

// The closure of the one current of su(16) at level 2 is all sixteen currents, more than the
// typed count and ten; J has weight 15/16 and order 16, so the subgroup is in the effective
// center and has one invariant.
// A list too short for the closure would lose its guard, which the next regrowth of the list
// reports. J^2 has weight 7/4 and order 8: its subgroup has one invariant too.
TEST_F(SearchCommands, AGeneratorListHoldsItsWholeClosure) {
    compute(1, 15, 2);
    Captured cap;
    EXPECT_EQ(call(COM_comp_inv, {1}), -1);
    EXPECT_EQ(call(COM_comp_inv, {2, 4, 6, 8, 10, 12, 14, 2, 4, 6, 8, 10, 12, 14}), -14);
    const std::string out = cap.out();
    const std::size_t first = out.find("\nTotal number: 1\n");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("\nTotal number: 1\n", first + 1), std::string::npos) << out;
    EXPECT_FALSE(has(out, "overflow") || has(cap.err(), "overflow")) << out << cap.err();
}

TEST_F(SearchCommands, MoreGeneratorsThanCurrentsAreRefused) {
    compute(1, 1, 4);
    for (COM handler : {COM_comp_inv, COM_set_bulk}) {
        Captured cap;
        EXPECT_EQ(call(handler, {1, 1, 1}), 1);
        EXPECT_TRUE(has(cap.err(), "More generators than total order")) << cap.err();
    }
}

// su(2) level 4: the D invariant (0+1)^2 + 2*(4)^2 becomes current.
TEST_F(SearchCommands, AutomaticChoiceOfTheInvariantOfASubgroup) {
    compute(1, 1, 4);
    call(COM_set_autosel, {1});
    Captured cap;
    EXPECT_EQ(call(COM_set_bulk, {1}), -1);
    BulkInvariant* D = (*getCurrentBulk());
    EXPECT_EQ(D->trivial, 0);
    EXPECT_EQ(D->multiplicity[4], 2);
    EXPECT_EQ(D->orbitlength[0], 2);
}

// su(2) level 3: the current has weight 3/4 and order 2, outside the effective center.
TEST_F(SearchCommands, ACurrentOutsideTheEffectiveCenterIsRemoved) {
    compute(1, 1, 3);
    call(COM_set_autosel, {1});
    Captured cap;
    EXPECT_EQ(call(COM_set_bulk, {1}), -1);
    EXPECT_TRUE(has(cap.err(), "Current 1 not in effective center; Removed")) << cap.err();
    EXPECT_TRUE(has(cap.err(), "No currents specified; assuming trivial subgroup")) << cap.err();
    EXPECT_TRUE(has(cap.out(), "Diagonal invariant selected\n")) << cap.out();
    EXPECT_EQ((*getCurrentBulk())->trivial, 1);
}

// so(8) level 1 without reduction: six invariants numbered 0 to 5. The numbers are visited in
// increasing order whatever order they are typed in; at info level 2 each visited one shows
// its X matrix.
TEST_F(SearchCommands, ChosenNumbersAreSortedBeforeTheScan) {
    compute(4, 4, 1);
    setIntPar("Reject permutations", 0);
    setIntPar("Invariant info_level", 2);
    Captured cap;
    EXPECT_EQ(call(COM_scan_MIPFloop, {5, 1, 3}), -3);
    const std::string& out = cap.out();
    int visited = 0;
    for (std::size_t at = out.find("Matrix X:"); at != std::string::npos;
         at = out.find("Matrix X:", at + 1))
        visited++;
    EXPECT_EQ(visited, 3) << out;
    EXPECT_TRUE(has(out, "Invariant found\n")) << out;
    EXPECT_EQ((*getCurrentBulk())->trivial, 1) << "the current invariant comes back";
}

TEST_F(SearchCommands, ScanningChosenNumbersNeedsNumbers) {
    compute(1, 1, 4);
    Captured cap;
    EXPECT_EQ(call(COM_scan_MIPFloop), 1);
    EXPECT_TRUE(has(cap.err(), "No arguments given")) << cap.err();
}

// A search of one subgroup stopped as it begins has no result: "generate" prints no count of the
// invariants it did not look at, and "select simple_current_invariant" says neither that none was
// found nor resets the invariant, which stays the one before. The stop stands, for the command
// line to say that the command (not its loops) was interrupted. so(8) at level 1: the currents 1
// and 2 generate the whole centre Z2 x Z2, whose X matrices are looped over.
TEST_F(SearchCommands, AStoppedSubgroupSearchHasNoResult) {
    compute(4, 4, 1);
    call(COM_set_autosel, {1});
    call(COM_set_conjug);
    for (COM handler : {COM_comp_inv, COM_set_bulk}) {
        Captured cap;
        clearStop();
        stopSignal = 1;
        call(handler, {1, 2});
        EXPECT_NE(stopSignal, 0);
        clearStop();
        EXPECT_FALSE(has(cap.out(), "Total number")) << cap.out();
        EXPECT_FALSE(has(cap.out(), "No invariants")) << cap.out();
        EXPECT_FALSE(has(cap.out(), "Resetting")) << cap.out();
        EXPECT_FALSE(has(cap.out(), "interrupted")) << cap.out();
        EXPECT_EQ((*getCurrentBulk())->conjugation, 1);
    }
}

// "search MIPF" runs its methods one after the other; stopped in the first, it runs none of the
// others, which would print their counts ("Loop length") and products after the stop.
TEST_F(SearchCommands, AStoppedSearchOfAllKindsEndsAtTheStop) {
    compute(4, 4, 1);
    const int stored = TotalInvariants();
    Captured cap;
    clearStop();
    stopSignal = 1;
    call(COM_find_all_inv);
    clearStop();
    EXPECT_TRUE(has(cap.out(), "Scanning subgroups interrupted\n")) << cap.out();
    EXPECT_FALSE(has(cap.out(), "Loop length")) << cap.out();
    EXPECT_FALSE(has(cap.out(), "Computing")) << cap.out();
    EXPECT_EQ(TotalInvariants(), stored);
}

// "select invariant N" builds an invariant that is not stored by a scan of the centre: stopped,
// the scan looked at part of the candidates only, so it is not told that none met the criteria,
// and the invariant before stays current.
TEST_F(SearchCommands, AStoppedSelectionByNumberHasNoVerdict) {
    compute(4, 4, 1);
    call(COM_set_conjug);
    Captured cap;
    clearStop();
    stopSignal = 1;
    callWithTexts(COM_select_invariant, {"5"});
    clearStop();
    EXPECT_FALSE(has(cap.out(), "No invariant")) << cap.out();
    EXPECT_FALSE(has(cap.out(), "Resetting")) << cap.out();
    EXPECT_TRUE(has(cap.out(), "interrupted")) << cap.out();
    EXPECT_EQ((*getCurrentBulk())->conjugation, 1);
}
