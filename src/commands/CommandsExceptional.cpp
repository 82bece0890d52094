// The commands of exceptional invariants: "make bulk exceptional", the Klein bottle choice
// ("select klein", "select klein nr") and search ("search Klein_bottle" and its forms), and
// "select boundary_set", and the boundary search: "search boundaries", "try boundary" and
// "assemble".
#include "commands/CommandsExceptional.h"

#include "commands/Commands.h"
#include "commands/CommandsInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "boundary/CrossBoundSearch.h"
#include "boundary/CrossBoundSets.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using commands::intArgument;
using commands::textArgument;

namespace {

// The entries of "select klein", regrown to the number of fields plus 10.
std::vector<int> Klein;
// The boundary conjugates of "search Moebius".
std::vector<int> BC;

// Shared by both forms of "select klein". An invariant must be in force, as both pointers are
// followed directly.
bool refusedForSimpleCurrents() {
    if (!(*getCurrentBulk())->simpleCurrentInvariant)
        return false;
    Alert("setKleinBottle", 0, 100301,
          "Klein bottle choices are only allowed for exceptional MIPF's");
    return true;
}

// A value against the standard one d: warnings only, the value is taken. The size is taken in
// 64 bits, where the most negative int has one.
void warnAboutValue(int label, int value, int d) {
    const long long size = std::llabs(static_cast<long long>(value));
    // For d = 2 the value -2 passes silently, 1 gives the parity warning and 3 gives both.
    if (size > d)
        Alert("COM_select_klein", 1, 100201, "Klein bottle %d out of range (%lld > %d)", label,
              size, d);
    // The remainder can be negative, as (1 - 2) % 2 is -1, so it is compared with 0 and not with
    // 1.
    if ((size - d) % 2 != 0)
        Alert("COM_select_klein", 2, 100201, "Klein bottle %d has different parity than diagonal",
              label);
}

} // namespace

int COM_make_except(void**, int parnum) {
    // The invariant in force changes only where no stop came first.
    if (commitUnlessStopped())
        makeBulkExceptional();
    return -parnum;
}

int COM_select_klein(void** commands, int parnum) {
    if (refusedForSimpleCurrents())
        return 1;
    const int N = getTotalPrimaries();
    // The vector grows and is never shrunk. Growing may move its storage, so the pointer for the
    // calls below is taken afterwards.
    if (Klein.size() < static_cast<std::size_t>(N) + 10)
        Klein.resize(static_cast<std::size_t>(N) + 10);
    // Every call starts again from the standard values: entries of an earlier command are
    // forgotten, and labels not mentioned keep the standard one.
    resetExceptionalKleinBottle(Klein.data());
    for (int k = 0; k < parnum; k++) {
        const char* entry = textArgument(commands, k);
        int label = 0, value = 0;
        // A label outside the fields would be written past the vector.
        if (!commands::readAssignment(entry, &label, &value) || label < 0 || label >= N) {
            Alert("COM_select_klein", 0, 100302, "Invalid assignment: %s", entry);
            // Leaves before setKleinBottle, so the entries read so far are not handed over; the
            // next call resets them.
            return -1;
        }
        int& slot = Klein[static_cast<std::size_t>(label)];
        // The slot still holds the value to compare with, so the warning has to come before the
        // assignment. If a label is given twice, the last value stays.
        warnAboutValue(label, value, slot);
        slot = value;
    }
    setKleinBottle(Klein.data());
    return -parnum;
}

int COM_select_klein_nr(void** commands, int parnum) {
    if (refusedForSimpleCurrents())
        return 1;
    storedKleinBottle(intArgument(commands, 0));
    return -parnum;
}

int COM_select_bound(void** commands, int parnum) {
    // A result of 0 means that the number is not in the list. The command reports it and still
    // counts as done.
    if (selectBoundary(intArgument(commands, 0), 0) == 0)
        Alert("COM_select_bound", 0, 100302, "Number out of range");
    return -parnum;
}

int COM_search_Klein(void**, int parnum) {
    // The first flag asks for the Klein bottle constraint, the second for the trace formula. The
    // four search commands are the four combinations of the two.
    searchKlein(0, 0);
    return -parnum;
}

int COM_search_Klein_kbc(void**, int parnum) {
    searchKlein(1, 0);
    return -parnum;
}

int COM_search_Klein_trace(void**, int parnum) {
    searchKlein(0, 1);
    return -parnum;
}

int COM_search_Klein_all(void**, int parnum) {
    searchKlein(1, 1);
    return -parnum;
}

int COM_search_moebius(void**, int parnum) {
    // The labels of the loaded set: a complete set has as many boundaries as Ishibashi labels,
    // not as primaries.
    const BulkInvariant* bi = *getCurrentBulk();
    // Tested from left to right, so a missing invariant or missing boundary data is never
    // followed. Without a loaded set B is 0, and the search starts with no conjugates and a
    // largest annulus of 0.
    const bool loaded = bi && bi->EDT && bi->EDT->BoundariesLoaded == 1;
    const int B = loaded ? TotalBoundaries() : 0;
    // Refills the whole vector, so no conjugates of a former, larger set remain. Entries past the
    // B boundaries keep -1.
    BC.assign(static_cast<std::size_t>(B) + 10, -1);
    // Becomes the largest diagonal annulus coefficient over all boundaries and primaries, which is
    // passed on to the search. It starts at 0, so negative coefficients do not count.
    int largest = 0;
    for (int a = 0; a < B; a++) {
        BC[static_cast<std::size_t>(a)] = BoundaryConjugate(a);
        for (int i = 0; i < getTotalPrimaries(); i++)
            largest = std::max(largest, getAnnulus(i, a, a));
    }
    searchMoebius(BC.data(), largest);
    return -parnum;
}

int COM_search_crosscap(void**, int parnum) {
    FindCrosscapCoefsFromMoebius();
    return -parnum;
}

int COM_try_bound(void** commands, int parnum) {
    // A copy of its own, because tryBoundary takes a writable text while the argument is constant.
    std::string limits = textArgument(commands, 0);
    const int added = tryBoundary(limits.data());
    // A stopped enumeration has not looked at every point: no verdict.
    if (stopSignal)
        return -parnum;
    // A negative result matches none of the three cases and prints nothing here.
    if (added == 0)
        Print("No (new) boundaries added\n");
    else if (added == 1)
        Print("New boundary added\n");
    else if (added > 1)
        Print("%d new boundaries added\n", added);
    return -parnum;
}

int COM_attempt_bound(void** commands, int parnum) {
    // Without a parameter the maximal loop size is 2; "search NIMrep" uses the same default.
    attemptBoundaries(parnum > 0 ? intArgument(commands, 0) : 2);
    return -parnum;
}

int COM_attempt_NIMrep(void** commands, int parnum) {
    attemptNIMrep(parnum > 0 ? intArgument(commands, 0) : 2);
    return -parnum;
}

int COM_assemble(void**, int parnum) {
    assembleBoundarySet(0);
    return -parnum;
}

namespace {

const CommandDefinition invariantCommands[] = {
    {"make bulk exceptional", "", COM_make_except,
     "Regard the current bulk invariant as an exceptional invariant."},
};

// Holds "select boundary_set" too, so that command is registered with the orientifold family,
// while the searches that fill its list belong to the boundary family.
const CommandDefinition kleinCommands[] = {
    {"select klein", "(entry_1)...(entry_n)", COM_select_klein,
     "Set exceptional Klein bottles.\nEntries are of the form \"lbl:value\". Missing entries "
     "are\nset equal $Z_{ii}$."},
    {"select klein nr", "[non_neg_int nr]", COM_select_klein_nr,
     "Select exceptional Klein bottle \"nr\" from the list\nobtained with \"search "
     "klein_bottle\".\n"},
    {"select boundary_set", "[non_neg_int nr]", COM_select_bound,
     "Select boundary set \"nr\" from the list\nobtained with \"search boundaries\".\n"},
    {"search Klein_bottle", "", COM_search_Klein,
     "Search for Klein bottle signs consistent with Ishibashi states."},
    {"search Klein_bottle kbc", "", COM_search_Klein_kbc,
     "Search for Klein bottle signs consistent with Ishibashi states\nand the Klein bottle "
     "constraint."},
    {"search Klein_bottle trace", "", COM_search_Klein_trace,
     "Search for Klein bottle signs consistent with Ishibashi states\nand satisfying the trace "
     "formula."},
    {"search Klein_bottle all", "", COM_search_Klein_all,
     "Search for Klein bottle signs consistent with Ishibashi states\nand satisfying the trace "
     "formula and the Klein bottle constraint."},
    {"search crosscap", "", COM_search_crosscap,
     "Attempt to find crosscap coefficients given a complete\nset of boundaries."},
    {"search Moebius", "", COM_search_moebius,
     "Attempt to find a Moebius and Klein bottle given a complete\nset of boundaries."},
};

// The Maxloop parameters are optional, as their functions test parnum. The limits of "try
// boundary" are read without such a test and must be there.
const CommandDefinition searchCommands[] = {
    {"search boundaries", "(pos_int Maxloop)", COM_attempt_bound,
     "Attempt to determine boundary coefficients given a bulk invariant.\n\"Maxloop\" is the "
     "maximal loop size."},
    {"search NIMrep", "(pos_int Maxloop)", COM_attempt_NIMrep,
     "Attempt to determine NIMrep given a bulk invariant.\n\"Maxloop\" is the maximal loop size."},
    {"try boundary", "[limits]", COM_try_bound,
     "Try a boundary \"a\", specified by a set of annuli $A^i_{aa}$\nInput of the form 1,2,0:2,3 "
     "means $A^0=1$, $A^1=2$,\n$A^2$ ranges from 0 to 2 (inclusive), $A^3=3$."},
    {"assemble", "", COM_assemble,
     "Try to assemble a complete set of boundaries using previous\nresults of \"try boundary\"."},
};

} // namespace

void installExceptionalCommands() {
    addCommandFamily(CommandFamily::Invariants, invariantCommands);
    addCommandFamily(CommandFamily::Orientifold, kleinCommands);
    addCommandFamily(CommandFamily::Boundary, searchCommands);
}
