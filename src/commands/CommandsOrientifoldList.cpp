// The commands of the orientifold list: building and printing it, selecting an entry, naming the
// class of the current choice, and the two counts of the Default mode.
#include "commands/CommandsUnoriented.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "interpreter/Interpreter.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"

using commands::intArgument;

namespace {

// The counts run in the Default mode without the Boundary mode's hook: the unoriented set-up
// first, and no orientifolds without modular data (the Boundary mode is off), for an invariant
// that has no list (not a symmetric simple-current invariant), or when the set-up fails.
int countAfterSetUp(int (*count)()) {
    if (!BoundaryMode || !BoundaryMode->enabled || !MOD_isValidCFT())
        return 0;
    const BulkInvariant* bi = *getCurrentBulk();
    if (!bi->simpleCurrentInvariant || bi->symmetric != 1 || initializeOpenString() != 0)
        return 0;
    return count();
}

// A stopped list counts only what it had: no count then, the command is said to be interrupted.
void printCount(int (*count)()) {
    const int n = countAfterSetUp(count);
    if (!stopSignal)
        Print("%d\n", n);
}

// Where the orientifolds of an exceptional invariant come from; "" for a simple-current one.
const char* exceptionalOrientifoldsNote() {
    return (*getCurrentBulk())->simpleCurrentInvariant
               ? ""
               : " (an exceptional invariant's orientifolds come from \"search Klein_bottle\" and "
                 "\"search Moebius\")";
}

} // namespace

int COM_browse_orientifolds(void**, int parnum) {
    if (refuseNonSymmetricInvariant())
        return 1;
    const int n = loadOrientifolds();
    // A stopped list is no list: nothing is shown.
    if (stopSignal)
        return -parnum;
    printOrientifoldList();
    if (n == 0 && *exceptionalOrientifoldsNote())
        Print("No orientifolds listed%s\n", exceptionalOrientifoldsNote());
    return -parnum;
}

int COM_compute_orientifolds(void**, int parnum) {
    collectOrientifolds();
    return -parnum;
}

int COM_select_orientifold(void** commands, int parnum) {
    const int n = loadOrientifolds();
    // A stopped list has no numbers to pick from; the current orientifold stays.
    if (stopSignal)
        return -parnum;
    const int i = intArgument(commands, 0);
    if (i < 0 || i >= n) {
        Alert("COM_compute_orientifolds", 0, 100302, "Orientifold nr. out of range; valid: %s%s",
              indexRange(n), n == 0 ? exceptionalOrientifoldsNote() : "");
        return 1;
    }
    setStoredOrientifold(i);
    return -parnum;
}

int COM_identify_orientifold(void**, int parnum) {
    if (refuseNonSymmetricInvariant())
        return 1;
    OrientifoldInfo* current = getCurrentOrientifold();
    const int n = loadOrientifolds();
    if (stopSignal)
        return -parnum;
    if (n == 0) {
        // Only symmetric simple-current invariants have an orientifold list to match against.
        if ((*getCurrentBulk())->simpleCurrentInvariant)
            Print("No orientifolds for this invariant\n");
        else
            Print("No orientifolds for this invariant yet; for an exceptional invariant "
                  "\"search Klein_bottle\" finds them\n");
        return -parnum;
    }
    const int c = matchToNewOrientifoldList(current);
    if (c < 0)
        Print("Orientifold not found\n");
    else
        Print("Equivalence class %d\n", c);
    return -parnum;
}

int COM_tot_ori_eff(void**, int) {
    printCount(TotalOrientifoldsWithTension);
    return 0;
}

int COM_tot_ori(void**, int) {
    printCount(TotalOrientifolds);
    return 0;
}

namespace {

const CommandDefinition listCommands[] = {
    {"browse Orientifolds", "", COM_browse_orientifolds, "List all orientifolds."},
    {"identify Orientifold", "", COM_identify_orientifold,
     "Find equivalence class of the current orientifold."},
    {"collect orientifolds", "", COM_compute_orientifolds,
     "load all distinct simple-current orientifolds.\n"},
    {"select orientifold", "[non_neg_int i]", COM_select_orientifold,
     "Select one of the allowed orientifolds"},
    {"Total Orientifolds", "", COM_tot_ori_eff,
     "Total number of orientifolds with non-zero tension"},
    {"Total All_orientifolds", "", COM_tot_ori,
     "Total number of orientifolds including zero tension"},
};

} // namespace

void installOrientifoldListCommands() {
    addCommandFamily(CommandFamily::Orientifold, listCommands);
}
