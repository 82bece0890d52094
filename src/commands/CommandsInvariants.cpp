// The commands of the bulk invariant store: storing, browsing, transposing, conjugating and
// multiplying invariants, and the criteria under which invariants are selected. The criteria
// setters keep the lists they are given, so each command owns its list and hands it over anew
// whenever it is used.
#include "commands/CommandsInvariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "base/Terminal.h"
#include "commands/CommandsInternal.h"
#include "modular/InvariantIdentity.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularExtensions.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

using namespace commands;

namespace {

// Each list is regrown to what it needs plus this many entries, and never shrunk.
constexpr int ListSlack = 10;
// COM_browse_bulkinvariant hands this number to browseBulk where COM_browse_MIPF hands over 0;
// apart from the name, that is how the two requests differ.
constexpr int BrowseAllTerms = 200000;

// Overloads the two-argument reader of the commands namespace, which reads its slot
// unconditionally. This one gives null for an argument the user left out, and the callers pass
// that null on, as "store" does without a name.
const char* textArgument(void** params, int parnum, int i) {
    return parnum > i ? static_cast<const char*>(params[i]) : nullptr;
}

// Looks the pointer up once and keeps it in the variable shared by the command set. The invariant
// itself is read through it at each call, so a change of the current invariant is seen.
BulkInvariant* currentInvariant() {
    if (!CurrentBulkPointer)
        CurrentBulkPointer = getCurrentBulk();
    return *CurrentBulkPointer;
}

// Gives room for n values and one end marker. For n = 3 it needs 4 entries and reserves 14; a
// later n = 13 still fits, while n = 14 reserves 25. Regrowing can move the storage, so callers
// use the pointer returned here and not one from before.
int* listOfSize(GuardedArray<int>& list, int n) {
    if (!list.reserved() || list.X_oldsize < n + 1)
        list.reserve(n + 1 + ListSlack);
    return list.X;
}

} // namespace

// ---- Storing, browsing and combining ----

int COM_store_bulk(void** params, int parnum) {
    // A non-zero result means success here, the reverse of multiplyBulkInvariants in
    // COM_mult_bulk, where 0 does. Mind the sense when copying one handler into another.
    return storeBulkInvariant(textArgument(params, parnum, 0), currentInvariant(), 1, 1) ? -parnum
                                                                                         : 1;
}

int COM_list_inv(void**, int parnum) {
    listBulkInvariants();
    return -parnum;
}

int COM_browse_bulkinvariant(void** params, int parnum) {
    const int rc = browseBulk(textArgument(params, parnum, 0), BrowseAllTerms, 1);
    // A positive result goes back unchanged; zero or a negative one counts as done, and the
    // arguments are taken.
    return rc > 0 ? rc : -parnum;
}

int COM_browse_MIPF(void**, int parnum) {
    browseBulk(nullptr, 0, 1);
    return -parnum;
}

// The selection is the command's whole result: made once the invariant is, only where no stop
// came first (setConjugationInvariant).
int COM_set_conjug(void**, int parnum) {
    setConjugationInvariant();
    return -parnum;
}

int COM_mult_bulk(void** params, int parnum) {
    // The third name is optional: when it is absent null is passed, and the product gets an
    // automatic name.
    const int rc =
        multiplyBulkInvariants(textArgument(params, parnum, 0), textArgument(params, parnum, 1),
                               textArgument(params, parnum, 2), 1);
    return rc == 0 ? -parnum : 1;
}

namespace {

// Products found on the way are multiplied as well: the end of the automatic numbers is read
// again after each one. A stopped closure is no closure: the products it stored go. The operands
// are the stored records of the automatic names: a bare number would build the invariant of that
// number instead of taking a record stored by hand under it.
void closeUnderMultiplication(int display) {
    // Declared ahead of the loops so that its scope covers the products stored in them, also when
    // the stop below leaves the function early.
    StoredUnlessStopped stored;
    // Both bounds are read anew, which lets the range grow under the loops. If 0 and 1 exist and 0
    // x 1 is stored as number 2, row 0 goes on with 0 x 2 and the outer loop later reaches row 2.
    // The loops end when no product raises the end any further.
    for (int i = 0; i < automaticNumbersEnd(); i++)
        for (int j = 0; j < automaticNumbersEnd(); j++) {
            // Tested ahead of each pair, so a stop that came during one product is noticed before
            // the next begins.
            if (stopSignal) {
                announceStop("\"multiply close\"");
                return;
            }
            // A collection's names leave gaps where it met an invariant again: no product there.
            const std::string first = automaticInvariantName(i), second = automaticInvariantName(j);
            // Both operands must be stored. A gap skips just this pair, since later numbers may
            // well exist.
            if (!findNamedBulkInvariant(first.c_str()) || !findNamedBulkInvariant(second.c_str()))
                continue;
            Print("Computing %d x %d \n", i, j);
            // Null as the third name asks for an automatic one, and only under such a name can the
            // product become an operand of later rounds.
            multiplyBulkInvariants(first.c_str(), second.c_str(), nullptr, display);
        }
}

} // namespace

// Differs from COM_close_mult_display only in the flag, which travels through
// closeUnderMultiplication to each multiplication.
int COM_close_mult(void**, int parnum) {
    closeUnderMultiplication(0);
    return -parnum;
}

int COM_close_mult_display(void**, int parnum) {
    closeUnderMultiplication(1);
    return -parnum;
}

int COM_transpose_bulk(void** params, int parnum) {
    // Either name may be null: without names the current invariant is transposed, with one the
    // result gets an automatic name. The outcome does not change the return value, so the
    // arguments are taken in any case.
    transposeNamedBulkInvariant(textArgument(params, parnum, 0), textArgument(params, parnum, 1));
    return -parnum;
}

int COM_conj_bulk(void** params, int parnum) {
    conjugateNamedBulkInvariant(textArgument(params, parnum, 0), textArgument(params, parnum, 1));
    return -parnum;
}

int COM_reset_invariants(void**, int parnum) {
    // The store is emptied only when no stop is pending; otherwise the invariants in it stay.
    if (commitUnlessStopped())
        resetInvariantStore();
    return -parnum;
}

int COM_reset_selection(void**, int parnum) {
    resetSelectionCriteria();
    return -parnum;
}

int COM_show_sel_crit(void**, int parnum) {
    displaySelectionCriteria(1);
    return -parnum;
}

// ---- Criteria on the chiral algebras ----

namespace {

// The currents, ended by -1, in the command's own list; no currents clear the criterion.
int setCurrentCriterion(GuardedArray<int>& list, void (*setter)(int*), void** params, int parnum) {
    // Null clears the criterion, which is different from a list holding nothing but the end
    // marker. The 0 returned equals -parnum.
    if (parnum == 0) {
        setter(nullptr);
        return 0;
    }
    int* currents = listOfSize(list, parnum);
    for (int k = 0; k < parnum; k++)
        currents[k] = intArgument(params, k);
    // The setter receives no length, so this marker is what ends the list; listOfSize has kept
    // room for it. Currents 3 and 5 become 3, 5, -1.
    currents[parnum] = -1;
    setter(currents);
    return -parnum;
}

// One list for each criterion, because the setters keep the pointer. With a shared list, "set
// forbid left" would overwrite the currents that "set require left" still refers to.
GuardedArray<int> requireLeft{"currents"};
GuardedArray<int> requireRight{"currents"};
GuardedArray<int> presentLeft{"currents"};
GuardedArray<int> presentRight{"currents"};
GuardedArray<int> forbidLeft{"currents"};
GuardedArray<int> forbidRight{"currents"};
GuardedArray<int> requireExtension{"currents"};
// Holds the pairs flattened, two entries for each, and so needs twice the number of arguments.
GuardedArray<int> pairs{"pairs"};
// Lives as long as the program, since setPrimarySelection is given its address and not a copy made
// here.
IntegerList vacuumSelection;

} // namespace

int COM_sel_left(void** params, int parnum) {
    return setCurrentCriterion(requireLeft, setRequireLeft, params, parnum);
}

int COM_sel_right(void** params, int parnum) {
    return setCurrentCriterion(requireRight, setRequireRight, params, parnum);
}

// The "any" form asks for at least one of the currents, where COM_sel_left asks for all. The two
// have lists of their own, so both criteria can be in force together.
int COM_sel_left_any(void** params, int parnum) {
    return setCurrentCriterion(presentLeft, setRequireLeftAny, params, parnum);
}

int COM_sel_right_any(void** params, int parnum) {
    return setCurrentCriterion(presentRight, setRequireRightAny, params, parnum);
}

int COM_sel_extension(void** params, int parnum) {
    return setCurrentCriterion(requireExtension, setRequireExtension, params, parnum);
}

int COM_forbid_left(void** params, int parnum) {
    return setCurrentCriterion(forbidLeft, setForbidLeft, params, parnum);
}

int COM_forbid_right(void** params, int parnum) {
    return setCurrentCriterion(forbidRight, setForbidRight, params, parnum);
}

namespace {

// Accepts "o", "of" and "off" in upper or lower case, and also an empty word, as comparing no
// characters finds no difference. Longer words fail the length test, and a pair such as "1:2"
// differs in its first character.
bool isPrefixOfOff(const char* word) {
    const std::size_t length = std::strlen(word);
    return length <= 3 && strncasecmp(word, "off", length) == 0;
}

} // namespace

int COM_sel_auto(void** params, int parnum) {
    // The word turns the criterion off only when it stands alone; next to other arguments it is
    // read as a pair like them.
    if (parnum == 1 && isPrefixOfOff(textArgument(params, parnum, 0))) {
        setRequireAuto(nullptr);
        return -1;
    }
    // Pair k goes to entries 2k and 2k + 1, so "1:2 3:4" becomes 1, 2, 3, 4, -1. Without arguments
    // the list is just -1: the automorphism type is still required, with no particular pairing,
    // whereas null above lifts the requirement.
    int* list = listOfSize(pairs, 2 * parnum);
    for (int k = 0; k < parnum; k++) {
        const char* pair = textArgument(params, parnum, k);
        if (!commands::readAssignment(pair, &list[2 * k], &list[2 * k + 1])) {
            Alert("COM_sel_auto", 0, 100302, "Invalid argument: %s", pair);
            return 1;
        }
    }
    list[2 * parnum] = -1;
    setRequireAuto(list);
    return -parnum;
}

int COM_set_prim_vacuum(void**, int parnum) {
    // The list is set up anew at each use before label 0, the vacuum, is added, so that repeating
    // the command does not pile up entries.
    initList(&vacuumSelection, 10);
    addToList(&vacuumSelection, 0);
    setPrimarySelection(&vacuumSelection);
    return -parnum;
}

// ---- Loops and the automatic choice ----

namespace {
// Keeps the command line beyond the handler's return: setLoopCommand is given this copy and not
// the interpreter's argument.
GuardedArray<char> LoopCommand{"LoopCommand"};
} // namespace

int COM_set_loop_com(void** params, int parnum) {
    const char* command = textArgument(params, parnum, 0);
    // Compares the first three characters without regard to case, so a line that merely begins
    // with "off" clears the loop command too, while "of" does not. The argument has to be present,
    // as null cannot be compared.
    if (strncasecmp(command, "off", 3) == 0) {
        setLoopCommand(nullptr);
        return -parnum;
    }
    const int length = static_cast<int>(std::strlen(command));
    // The text needs its length plus one for the terminating zero. A line of 12 characters needs
    // 13 and reserves 23, so slightly longer ones fit later without regrowing.
    if (!LoopCommand.reserved() || LoopCommand.X_oldsize < length + 1)
        LoopCommand.reserve(length + 11);
    std::memcpy(LoopCommand.X, command, static_cast<std::size_t>(length) + 1);
    setLoopCommand(LoopCommand.X);
    return -parnum;
}

// Takes exactly one argument whatever parnum says, hence the fixed -1. Choices count from 1,
// because 0 is the value COM_set_sel_int uses for the interactive mode.
int COM_set_autosel(void** params, int) {
    setSelection(intArgument(params, 0));
    return -1;
}

int COM_set_sel_int(void**, int) {
    setSelection(0);
    return 0;
}

int COM_show_autosel(void**, int) {
    if (getSelection() == 0)
        Print("Auto selection off (the invariant is chosen interactively)\n");
    else
        Print("Auto selection: nr. %d\n", getSelection());
    return 0;
}

int COM_subgroup_start(void** params, int parnum) {
    setSubgroupStart(intArgument(params, 0), intArgument(params, 1));
    return -parnum;
}

// ---- The simple-current search ----

namespace {

// Kept apart from the criteria lists: the closure of a subgroup writes into this one, which would
// spoil currents that a setter still points to.
GuardedArray<int> generators{"currents"};
GuardedArray<int> chosen{"selection"};

// After a stop the X matrix loops of a subgroup saw part of it: nothing more is said of them, and
// the command says that it was interrupted.
bool stoppedInLoops() {
    return stopSignal != 0;
}

// The closure of the currents fills the list with every element of their subgroup, which holds
// at most the whole center.
int* generatorList(void** params, int parnum) {
    // Sized for the result and not only for the input. With 2 generators and 12 currents in total,
    // 13 values are asked for, so the closure can write the whole center in place. Even without
    // arguments there is room for the 0 that COM_set_bulk may put in.
    int* list = listOfSize(generators, std::max(parnum, totalCurrents()) + 1);
    for (int k = 0; k < parnum; k++)
        list[k] = intArgument(params, k);
    return list;
}

} // namespace

// Candidates of one subgroup are all counted, not only those of a list of chosen numbers: no
// list can be in force here, as every scan empties it when it ends.
int COM_comp_inv(void** params, int parnum) {
    // Without generators the scan covers all subgroups. Null first lifts any restriction to chosen
    // numbers.
    if (parnum == 0) {
        setMIPFSelection(nullptr);
        buildSelectedSimpleCurrentInvariants();
        return 0;
    }
    // A subgroup has no more elements than the whole center, so a longer list of generators must
    // contain repeats; it is refused before anything is written.
    if (parnum > totalCurrents()) {
        Alert("COM_comp_inv", 0, 100302, "More generators than total order");
        return 1;
    }
    int* list = generatorList(params, parnum);
    setMIPFSelection(nullptr);
    // The count covers the whole subgroup because the selection was lifted just before. The
    // closure may overwrite the generators in list, so they are not to be read again after this
    // call.
    const int total = ComputeAllSubgroupInvariants(list, parnum, nullptr);
    const int none[] = {-1};
    // Puts an empty list in force again, just the end marker, where null would mean no
    // restriction. It stands before the test for a stop so that an interrupted count leaves the
    // same state behind.
    setMIPFSelection(none);
    // Stopped, the loops saw part of the subgroup: their count is no total.
    if (stoppedInLoops())
        return -parnum;
    Print("\nTotal number: %d\n", total);
    return -parnum;
}

int COM_set_bulk(void** params, int parnum) {
    if (parnum > totalCurrents()) {
        Alert("COM_set_bulk", 0, 100302, "More generators than total order");
        return 1;
    }
    int* list = generatorList(params, parnum);
    int count = 0;
    // Packs the accepted currents to the front in place. As count never exceeds k, no unread entry
    // is overwritten: 3, 7, 5 with 7 refused becomes 3, 5 with count 2.
    for (int k = 0; k < parnum; k++) {
        if (effectiveCenterCheck(list[k]))
            list[count++] = list[k];
        else
            Alert("COM_set_bulk", 1, 100302, "Current %d not in effective center; Removed",
                  list[k]);
    }
    // Reached when no current was given or when all were removed. The identity current 0 then
    // generates the trivial subgroup, so the selection below always has a generator.
    if (count == 0) {
        Alert("COM_set_bulk", 2, 100201, "No currents specified; assuming trivial subgroup");
        list[0] = 0;
        count = 1;
    }
    // Must be settled before the selection, since the closure fills the same list with the
    // elements of the subgroup.
    const bool trivial = count == 1 && list[0] == 0;
    // A zero result has three causes that are told apart below: a stop, the trivial subgroup, and
    // a search that found or selected nothing.
    if (!selectBulkInvariantInSubgroup(list, count)) {
        // Stopped before a choice, nothing was chosen: the invariant before stays.
        if (stoppedInLoops())
            return -parnum;
        // Both messages end with the diagonal invariant in force. The reset is left out only if
        // the trivial subgroup was asked for and that invariant is already current.
        if (trivial)
            Print("Diagonal invariant selected\n");
        else
            Print("No invariants satisfying all search criteria were found or selected;\n"
                  "Resetting to trivial\n");
        // The diagonal invariant in force stays as it is when it is what was asked for.
        if (!trivial || !diagonalInvariantInForce())
            resetBulk();
    }
    return -parnum;
}

// ---- Invariants given as text and built-in ones ----

int COM_check_invariant(void** params, int parnum) {
    // The 0 asks for a check alone; COM_select_invariant passes 1 to the same function to put the
    // invariant in force.
    buildInvariant(textArgument(params, parnum, 0), 0);
    return -parnum;
}

int COM_select_invariant(void** params, int parnum) {
    // A record's identity of the invariant after it is checked; any other word is the next
    // command of the line.
    const char* after = textArgument(params, parnum, 1);
    // Whether the second word parses as an identity decides how many arguments are taken: two if
    // it does, otherwise one, which leaves the word on the line. A recorded invariant that is
    // refused returns 1 and does not fall back to the trivial one.
    if (const std::optional<InvariantIdentity> recorded =
            after ? InvariantIdentity::ofWord(after) : std::nullopt)
        return selectInvariantAsRecorded(textArgument(params, parnum, 0), *recorded) ? -2 : 1;
    if (buildInvariant(textArgument(params, parnum, 0), 1) == 1) {
        // A stopped scan for the number saw part of the candidates: the invariant before stays.
        if (stopSignal)
            return -1;
        Print("No invariant that satisfies all criteria was found\nResetting to trivial one\n");
        // Without this reset the invariant selected earlier would stay in force, and later
        // commands would run on it as if it were the one just requested.
        resetBulk();
    }
    return -1;
}

namespace {

// The built-in exceptional invariant a non-zero request names on the block: it depends on the
// algebra alone.
int exceptionalLabel(const SpectrumData* sd, int request) {
    // Request 0 means the diagonal invariant and is answered before the algebra is examined, so it
    // is valid for any factor of a product.
    if (request == 0)
        return 0;
    static const int levels[3] = {10, 16, 28};
    // The label follows from the position of the level: type 1, rank 1 at level 16 gives 2, and
    // type 27, rank 2 at level 16 gives 5. The size of the request plays no part, so 1 and 7 name
    // the same invariant.
    for (int k = 0; k < 3; k++) {
        if (sd->type == 1 && sd->rank == 1 && sd->level == levels[k])
            return 1 + k;
        if (sd->type == 27 && sd->rank == 2 && sd->level == levels[k])
            return 4 + k;
    }
    Alert("getExceptionalInvariantLabel", 0, 100302, "Invalid exceptional invariant");
    // Distinct from the valid labels 0 to 6, so that setTensorExceptional can recognise the
    // refusal, which has already been reported here.
    return -1;
}

// The product of the factors' built-in invariants, one request per factor.
void setTensorExceptional(void** params, int parnum) {
    TensorProduct* TP = getCurrentTensor();
    // One request is needed for each factor; a factor that is to keep its diagonal invariant needs
    // an explicit 0.
    if (parnum != TP->NTensor) {
        Alert("COM_set_exceptional", 3, 100302, "Invalid number of labels; ignored");
        return;
    }
    if (checkForExtension(TP)) {
        Alert("COM_set_exceptional", 4, 100302,
              "Exceptional invariants not defined for extended algebras");
        return;
    }
    // The labels of all factors are worked out before anything is built, so one invalid factor
    // leaves the current invariant untouched. Requests 0 and 1, with a second factor of type 1,
    // rank 1, level 10, give the labels 0 and 1.
    std::vector<int> modes(static_cast<std::size_t>(parnum));
    for (int k = 0; k < parnum; k++) {
        modes[static_cast<std::size_t>(k)] =
            exceptionalLabel(getTensorFactor(TP, k), intArgument(params, k));
        if (modes[static_cast<std::size_t>(k)] == -1)
            return;
    }
    buildExceptionalTensorInvariant(modes.data());
}

} // namespace

int COM_find_auto(void**, int parnum) {
    searchAutomorphisms();
    return -parnum;
}

int COM_find_inv(void**, int parnum) {
    searchInvariants();
    return -parnum;
}

int COM_set_exceptional(void** params, int parnum) {
    // The mode decides: a product made earlier stays in the store after "single" or "algebra".
    if (getCosetMode() == 1) {
        // The labels are taken even after a refusal inside, as left on the line they would be read
        // as further commands.
        setTensorExceptional(params, parnum);
        return -parnum;
    }
    const SpectrumData* sd = getCurrentSD();
    if (!sd)
        return -parnum;
    // Admits the two kinds of algebra that exceptionalLabel knows. The level is not looked at here
    // but there, and only for a non-zero request.
    if (!((sd->type == 1 && sd->rank == 1) || (sd->type == 27 && sd->rank == 2))) {
        Alert("COM_set_exceptional", 0, 100302, "Invalid algebra (type %d, rank %d); ignored",
              sd->type, sd->rank);
        return -parnum;
    }
    if (parnum > 1) {
        Alert("COM_set_exceptional", 1, 100302, "Invalid number of parameters");
        return -parnum;
    }
    // A missing request counts as 1. Any other non-zero number would have the same effect, since
    // the algebra alone fixes the label.
    const int request = parnum == 1 ? intArgument(params, 0) : 1;
    buildExceptionalInvariant(exceptionalLabel(sd, request));
    return -parnum;
}

int COM_scan_MIPFloop(void** params, int parnum) {
    if (parnum == 0) {
        Alert("COM_scan_MIPFloop", 0, 100302, "No arguments given");
        return 1;
    }
    int* list = listOfSize(chosen, parnum);
    for (int k = 0; k < parnum; k++)
        list[k] = intArgument(params, k);
    list[parnum] = -1;
    // Only the parnum numbers are ordered, which keeps the end marker behind them: 7, 2, 5 becomes
    // 2, 5, 7, -1. Were -1 ordered along with them it would move to the front and the list would
    // read as empty.
    orderVectorUp(parnum, list);
    buildMultipleSimpleCurrentInvariants(list, 2);
    return -parnum;
}

int COM_scan_sim(void**, int parnum) {
    // The second argument sets the kind of run: 0 scans without storing, 1 in COM_load_sim
    // collects into the store, and 2 in COM_scan_MIPFloop goes through the chosen numbers.
    buildMultipleSimpleCurrentInvariants(nullptr, 0);
    return -parnum;
}

// Also called directly by COM_build_braneconfig with null parameters and a count of 0, so it must
// not read its arguments.
int COM_load_sim(void**, int parnum) {
    buildMultipleSimpleCurrentInvariants(nullptr, 1);
    return -parnum;
}

namespace {

// Two entries lead to COM_comp_inv: "search MIPF simple_current" declares no arguments and so
// reaches the branch over all subgroups, while "generate simple_current_invariants" may bring
// generators.
const CommandDefinition invariantCommands[] = {
    {"search MIPF simple_current", "", COM_comp_inv,
     "list all Modular Invariant Partition Functions\nof simple current type."},
    {"select simple_current_invariant", "(current J_1)(current J_2)...(current J_n)", COM_set_bulk,
     "Compute all invariants for the subgroup generated by all\n"
     "currents under fusion, and prompt for selection.\n"},
    {"generate simple_current_invariants", "(current J_1)(current J_2)...(current J_n)",
     COM_comp_inv,
     "Generate all invariants for the subgroup generated by\n"
     "all currents under fusion.\n"
     "Without parameters: consider all subgroups."},
    {"collect simple_current_invariants", "", COM_load_sim,
     "Load all simple current invariants that respect\n"
     "the selection criteria currently in effect.\n"},
    {"Scan Simple_current_invariants", "", COM_scan_sim,
     "Scan all simple current invariants that respect\n"
     "the selection criteria currently in effect,\n"
     "without storing or comparing them.\n"
     "This command is equivalent to \"Collect Simple_current_invariants\"\n"
     "but with \"Autostore\" off"},
    {"Scan Invariants", "(non_neg_int sel1)...(non_neg_int seln)", COM_scan_MIPFloop,
     "Scan through the chosen MIPFs.\n"
     "If \"Autostore\" is \"ON\" the numbers \"sel1\" ... \"seln\"\n"
     "correspond to storage positions, if it is \"OFF\" they are\n"
     "sequential labels\n"},
    {"check invariant", "[invariant]", COM_check_invariant,
     "Check the modular invariant \"invariant\"\n"
     "    Syntax of \"invariant\" (example):\n"
     "         $n*(a+b+c)*(d+m*e+f)+(g+h)^2+k*(i)^2$ \n"
     "    where $n,m,k$ are integers and $a-i$ valid labels."},
    {"select invariant", "[invariant](identity)", COM_select_invariant,
     "Set bulk partition function to an explicitly given\n"
     "modular invariant. Format as for \"check invariant\".\n"
     "If \"invariant\" starts with a character it is interpreted\n"
     "as a name of a stored invariant.\n"
     "\"identity\" (labels:digest:ordering, as the records of the\n"
     "searches write it) is checked: another invariant is refused."},
    {"search MIPF automorphism", "", COM_find_auto,
     "search for Modular Invariant Partition Functions\nof automorphism type."},
    {"search MIPF built_in", "", COM_find_inv,
     "list Modular Invariant Partition Functions\nthat are explicitly built in (currently only "
     "for c=1 orbifolds)."},
    {"select exceptional_invariant", "(int nr_1)...(int nr_n)", COM_set_exceptional,
     "In single algebra mode:\n"
     "Set bulk partition function to exceptional invariant \"nr_1\".\n"
     "The value \"nr_1=0\" indicates the diagonal invariant.\n"
     "This command works only for a few special algebras for which\n"
     "exceptional invariants are built in.\n"
     "Default: nr_1 defaults to 1.\n"
     "In tensor mode:\n"
     "Set bulk invariant to the product of invariants \"nr_1\" to \"nr_n\".\n"
     "Defaults: nr_i defaults to 0."},
    {"select conjugation_invariant", "", COM_set_conjug,
     "Set bulk partition function to the conjugation invariant."},
    {"store", "(name)", COM_store_bulk,
     "Store current bulk invariant as \"name\".\n"
     "If no argument is present a name is automatically assigned."},
    {"browse invariants", "", COM_list_inv, "List names of all stored invariants."},
    {"browse bulk_invariant", "(name)", COM_browse_bulkinvariant,
     "Show current bulk invariant, or bulk invariant \"name\"."},
    {"browse MIPF", "(name)", COM_browse_MIPF,
     "Show construction data for current bulk invariant."},
    {"multiply", "[name1][name2](name3)", COM_mult_bulk,
     "Multiply bulk invariants \"name1\" and \"name2\" to yield \"name3\".\n"
     "If not specified, \"name3\" is automatically assigned."},
    {"multiply close", "", COM_close_mult, "Close set of bulk invariants under multiplication."},
    {"multiply close display", "", COM_close_mult_display,
     "Close set of bulk invariants under multiplication and display new items."},
    {"transpose", "(name_1)(name_2)", COM_transpose_bulk,
     "Without parameters: transpose the current bulk invariant.\n"
     "With one parameter: transpose the named invariant and store\n"
     "the result under an automatically generated name.\n"
     "  With two parameters: transpose the invariant \"name_1\"\n"
     "and store the result as \"name_2\"."},
    {"conjugate", "(name_1)(name_2)", COM_conj_bulk,
     "Without parameters: conjugate the current bulk invariant.\n"
     "With one parameter: conjugate the named invariant and store\n"
     "the result under an automatically generated name.\n"
     "  With two parameters: conjugate the invariant \"name_1\"\n"
     "and store the result as \"name_2\"."},
    {"reset invariants", "", COM_reset_invariants, "Reset modular invariant storage."},
    {"reset selection", "", COM_reset_selection, "Reset criteria for modular invariant selection."},
    {"show selection criteria", "", COM_show_sel_crit,
     "Show current settings of criteria used for invariant selection."},
    {"set require left", "(current J_1)(current J_2)...(current J_n)", COM_sel_left,
     "Require presence of all indicated currents in the left chiral algebra"},
    {"set require right", "(current J_1)(current J_2)...(current J_n)", COM_sel_right,
     "Require presence of all indicated currents in the right chiral algebra"},
    {"set present left", "(current J_1)(current J_2)...(current J_n)", COM_sel_left_any,
     "Require presence of at least one of the indicated currents in the left chiral algebra"},
    {"set present right", "(current J_1)(current J_2)...(current J_n)", COM_sel_right_any,
     "Require presence of at least one of the indicated currents in the right chiral algebra"},
    {"set forbid left", "(current J_1)(current J_2)...(current J_n)", COM_forbid_left,
     "Forbid presence of indicated currents in the left chiral algebra"},
    {"set forbid right", "(current J_1)(current J_2)...(current J_n)", COM_forbid_right,
     "Forbid presence of indicated currents in the right chiral algebra"},
    {"set require extension", "(current J_1)(current J_2)...(current J_n)", COM_sel_extension,
     "Require presence of all indicated currents in the extension"},
    {"set selection automorphism", "(pair_1)(pair_2)...(pair_n)", COM_sel_auto,
     "Require simple current invariant to be of automorphism type.\n"
     "Parameters of the form i:j require pairing of field \"i\" with field \"j\"\n"
     "Turn off with \"set selection automorphism off.\""},
    {"set Primary_selection vacuum", "", COM_set_prim_vacuum,
     "Set the primary field selection for MIPFs to the vacuum state only."},
    {"set loop_command", "[commandline]", COM_set_loop_com,
     "Set \"commandline\" to be applied to each modular invariant.\n"
     "Choose \"commandline\" equal to \"off\" to turn off."},
    {"set autoselect", "[pos_int choice]", COM_set_autosel,
     "Set modular invariant selection to automatic mode,\n"
     "with automatic selection of invariant \"choice\".\n"
     "The first one encountered has number 1."},
    {"set autoselect off", "", COM_set_sel_int,
     "Set modular invariant selection to interactive mode."},
    {"show autoselect", "", COM_show_autosel,
     "Show the modular invariant chosen automatically, or that the choice is interactive."},
    {"start subgroup", "[int i][int j]", COM_subgroup_start,
     "Start with MIPF subgroup generator \"i\" and MIPF count at value \"j\""},
};

} // namespace

// Prints the bare number, without any text around it. It has no entry in invariantCommands, so
// installInvariantCommands does not register it.
int COM_tot_inv(void**, int) {
    Print("%d\n", TotalInvariants());
    return 0;
}

void installInvariantCommands() {
    addCommandFamily(CommandFamily::Invariants, invariantCommands);
}
