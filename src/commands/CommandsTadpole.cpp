// The commands of the tadpole conditions: the equations and their check, the Chan-Paton groups,
// and the fixed multiplicities of the observable sector.
#include "commands/CommandsTadpole.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleSolver.h"

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

using commands::intArgument;
using commands::textArgument;

namespace {

// Resets, displays, checks and fixes the tadpole conditions from typed commands, and enters these
// commands in the command table. Entries such as "17:2" are parsed, tested against the allowed
// labels and signs, and stored in zero-filled arrays that the checking routines of the tadpole
// code receive as raw pointers. The boundary selection is shared state: "fix CPmult" changes it
// lastingly, while the two CP checks work on it between guards that put it back. A pending stop
// request silences the reports of failed equations, so the stop test precedes them. Handlers that
// run their course return -parnum.
int COM_reset_tad(void**, int parnum) {
    resetTadpoleKernel();
    initActiveBoundaries(-3);
    BoundarySelectionChanged();
    return -parnum;
}

// Without an equation number -1 is passed on, which stands for the whole list; 0 cannot serve for
// that, being a valid number.
int COM_browse_tad(void** params, int parnum) {
    printTadpoleEquations(parnum > 0 ? intArgument(params, 0) : -1);
    return -parnum;
}

int COM_browse_CP(void**, int parnum) {
    browseCP();
    return -parnum;
}

std::string complexText(std::complex<double> z) {
    char text[80];
    const int n = std::snprintf(text, sizeof text, "%.8f", z.real());
    if (std::fabs(z.imag()) >= 1e-7)
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " %c %.8f i",
                      z.imag() < 0 ? '-' : '+', std::fabs(z.imag()));
    return text;
}

// Why the equations failed, when the fixed multiplicities leave tadpoles: each of them with what
// is left and the two parts that do not cancel; "" otherwise.
std::string uncancelledReason() {
    const std::vector<UncancelledTadpole> left = uncancelledTadpoles();
    if (left.empty())
        return "";
    // The text starts with a colon and has no closing newline because both callers append it
    // through %s directly after the word "inconsistent".
    std::string text = ": the multiplicities leave these tadpoles uncancelled";
    for (const UncancelledTadpole& t : left)
        text += "\n  Ishibashi label " + std::to_string(t.label) + " (field " +
                std::to_string(getIshibashiField(t.label)) + "): " + complexText(t.total) +
                " (branes " + complexText(t.branes) + ", O-plane " + complexText(t.orientifold) +
                ")";
    return text;
}

} // namespace

// Entries are handled from left to right and written at once, so after a refusal the earlier ones
// are already in values. A repeated index keeps its last value, and indices not named keep what
// the caller put there. With three zeros on entry, "0:1" and "2:4" give 1, 0, 4.
bool readIndexedEntries(const char* routine, const char* noun, void** params, int parnum,
                        std::vector<int>& values) {
    // The size of values is the range check itself, so a caller that wants spare room must add it
    // after this call.
    const int count = static_cast<int>(values.size());
    for (int k = 0; k < parnum; k++) {
        const char* entry = textArgument(params, k);
        int index = 0, value = 0;
        if (!commands::readAssignment(entry, &index, &value)) {
            Alert(routine, 0, 100302, "Invalid assignment: %s; an entry reads %s:value, as 0:1",
                  entry, noun);
            return false;
        }
        if (index < 0 || index >= count) {
            const std::string name = noun;
            // Three wordings, since a range would read oddly for none or one: a count of 5 with
            // the noun "label" gives "labels run from 0 to 4".
            const std::string allowed = count == 0 ? "there are no " + name + "s"
                                        : count == 1
                                            ? "the only " + name + " is 0"
                                            : name + "s run from 0 to " + std::to_string(count - 1);
            std::string capital = name;
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values. The noun must not be empty, as its first letter is replaced.
            capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
            Alert(routine, 1, 100302, "%s %d out of range; %s", capital.c_str(), index,
                  allowed.c_str());
            return false;
        }
        values[static_cast<std::size_t>(index)] = value;
    }
    return true;
}

namespace {

// Parses entries for the raw variables of the equations, one fewer than the columns getTadcols
// reports, and gives them to checkTadpoleSolution. No boundary is fixed here, unlike in the CP
// checks.
int COM_check_tad_sol(void** params, int parnum) {
    const int C = getTadcols();
    // Equations a stop cut short are no fault to report: the command is said to be interrupted.
    if (stopSignal)
        return -parnum;
    if (C < 1) {
        Alert("COM_check_tad_sol", 2, 100302, "Tadpole equations not available or inconsistent%s",
              uncancelledReason().c_str());
        return -1;
    }
    // The test above guarantees C >= 1; without it the subtraction would wrap to a huge size. C =
    // 1 leaves no labels, so any entry is refused.
    std::vector<int> loop(static_cast<std::size_t>(C) - 1, 0);
    if (!readIndexedEntries("COM_check_tad_sol", "label", params, parnum, loop))
        return -1;
    // Enlarged only after parsing, so the padding never counts as a valid label. With C = 5,
    // labels 0 to 3 are accepted and the checker gets 15 numbers, the last 11 of them zero.
    loop.resize(static_cast<std::size_t>(C) + 10, 0);
    checkTadpoleSolution(loop.data());
    return -parnum;
}

// A multiplicity counts branes; -1 would read as "not fixed" and a lower value reaches the
// equations as an impossible bound.
bool multiplicityValid(const char* routine, int label, int value) {
    // Zero passes: a label may be fixed to carry no branes.
    if (value >= 0)
        return true;
    Alert(routine, 2, 100302, "Negative multiplicity %d for label %d", value, label);
    return false;
}

// Fixes the entries one after another, so those before a refused entry have already been handed to
// setFixVar when the command returns.
int COM_fix_var(void** params, int parnum) {
    // Starting from a fresh selection is what makes a second command override the first. Without
    // parameters the loop is skipped and nothing is fixed again.
    initActiveBoundaries(-3);
    for (int k = 0; k < parnum; k++) {
        int label = 0, value = 0;
        if (!commands::readAssignment(textArgument(params, k), &label, &value)) {
            Alert("COM_fix_var", 0, 100302, "Invalid assignment: %s\n", textArgument(params, k));
            return -1;
        }
        if (label < 0 || label >= TotalBoundaries()) {
            Alert("COM_fix_var", 1, 100302, "Label %d out of range", label);
            return -1;
        }
        if (!multiplicityValid("COM_fix_var", label, value)) {
            BoundarySelectionChanged();
            return -1;
        }
        // setFixVar can still refuse a label that passed both tests; this gives 1 instead of the
        // -1 used for malformed or out-of-range entries.
        if (!setFixVar(label, value)) {
            BoundarySelectionChanged();
            return 1;
        }
    }
    BoundarySelectionChanged();
    return -parnum;
}

// A site of its own: "Ignore" of a failed check (position 1) leaves refused labels reported.
bool boundaryInRange(const char* routine, int label) {
    if (label >= 0 && label < TotalBoundaries())
        return true;
    Alert(routine, 3, 100302, "Label %d out of range", label);
    return false;
}

// Fixes every entry "label:value" of params[first..parnum-1] and collects the multiplicities per
// boundary label; false after the refusal of a bad entry.
bool fixGivenLabels(void** params, int first, int parnum, std::vector<int>& ChanPaton) {
    // The vectors passed in live as long as the program, so assign must wipe the values of the
    // previous check. Labels not named stay zero, as the help text promises.
    ChanPaton.assign(static_cast<std::size_t>(TotalBoundaries()) + 10, 0);
    // Must precede the first setFixVar, since it sets up the selection that the entries then
    // modify.
    initActiveBoundaries(-2);
    for (int k = first; k < parnum; k++) {
        int label = 0, value = 0;
        if (!commands::readAssignment(textArgument(params, k), &label, &value)) {
            Alert("COM_check_tad", 0, 100302, "Invalid assignment: %s\n", textArgument(params, k));
            return false;
        }
        // The order matters: the short-circuit keeps a label out of range away from setFixVar and
        // from the index below. For "0:1 17:2" the array ends with 1 at 0 and 2 at 17.
        if (!boundaryInRange("COM_check_tad", label) ||
            !multiplicityValid("COM_check_tad", label, value) || !setFixVar(label, value))
            return false;
        ChanPaton[static_cast<std::size_t>(label)] = value;
    }
    return true;
}

// A check that a stop cut short is no fault: the command is said to be interrupted.
void reportCheck(int r) {
    // Only a negative result is a failure; zero and above need no message here.
    if (r >= 0 || stopSignal)
        return;
    Alert("COM_check_tad", 1, 112301, "Tadpole equations not available or inconsistent%s\n",
          uncancelledReason().c_str());
}

// Refilled by fixGivenLabels at each check. The storage outlives the command, and CheckCPlabels
// gets a pointer into it.
std::vector<int> ChanPatonCheck;
std::vector<int> ChanPatonInstanton;

// A check looks at the given multiplicities alone, on a selection of its own: the user's
// selection (and with it the system "solve tadpole" solves) is put back however the check ends,
// also by the answer "Stop" or Ctrl-C to its question. "fix CPmult" is what fixes labels.
int COM_check_tad(void** params, int parnum) {
    commands::KeepIdenticalBoundaries kept;
    // Must be constructed before fixGivenLabels touches the selection. Being local, it is
    // destroyed on each way out, and before the guard declared above it.
    const KeptBoundarySelection selection;
    if (fixGivenLabels(params, 0, parnum, ChanPatonCheck))
        reportCheck(CheckCPlabels(ChanPatonCheck.data()));
    return -parnum;
}

// Parameter 0 is the probe boundary and the entries start at parameter 1, hence the first argument
// 1 to fixGivenLabels. A bad probe label ends the command before anything is fixed.
int COM_check_tad_instanton(void** params, int parnum) {
    commands::KeepIdenticalBoundaries kept;
    const KeptBoundarySelection selection;
    const int instanton = intArgument(params, 0);
    if (!boundaryInRange("COM_check_tad_instanton", instanton) ||
        !fixGivenLabels(params, 1, parnum, ChanPatonInstanton))
        return -parnum;
    // Comes after fixGivenLabels, whose initActiveBoundaries call sets the selection up anew and
    // could undo an earlier activation.
    setActBound(instanton, 1);
    reportCheck(CheckCPlabelsWithProbe(ChanPatonInstanton.data(), instanton));
    return -parnum;
}

int COM_init_simple_stat(void** params, int parnum) {
    return initSimpleSolutionStatistics(intArgument(params, 0)) ? -parnum : 1;
}

int COM_browse_simple_stat(void**, int parnum) {
    printSimpleSolutionStatistics();
    return -parnum;
}

// The pointer refers to the text held by CurrentCY and is valid only until that string changes, so
// use or copy it at once.
const char* currentModelName() {
    return CurrentCY.c_str();
}

// Square brackets mark required parameters and round ones optional: handlers read the former
// without looking at parnum, so changing a bracket means changing the handler too.
const CommandDefinition tadpoleCommands[] = {
    {"reset tadpole", "", COM_reset_tad, "Reset tadpole conditions."},
    {"browse tadpole equations", "(non_neg_int nr.)", COM_browse_tad,
     "Display tadpole cancellation conditions for massless fields\nWith parameter: display eqn "
     "\"nr.\"."},
    {"browse CP", "", COM_browse_CP, "Show Chan-Paton labels and gauge groups."},
    {"check tadpole solution", "(entry_1)...(entry_n)", COM_check_tad_sol,
     "Check solution to the tadpole conditions.\nSyntax as for \"check CP\", but the labels refer "
     "to \"raw\"\nvariables in the tadpole equations (as shown by the command\n\"browse tadpole "
     "equations\").\n*** These labels are NOT equal to the CP-labels.*** \n"},
    {"check CP", "(entry_1)...(entry_n)", COM_check_tad,
     "Check if CP labels satisfy the tadpole conditions.\nEntry_i is of the form "
     "label:value.\nHere "
     "\"label\" refers to the Chan-Paton label \"n_label\",\nand \"value\" is the integer value "
     "assigned to it.\nThe labelling starts with n_0, and unassigned labels are set to zero.\nFor "
     "example \"check CP 0:1 17:2\"\nsets n_0 to 1, n_17 to 2,\nand all others to zero."},
    {"check CP_instanton", "[non_neg_int instanton](entry_1)...(entry_n)", COM_check_tad_instanton,
     "Check if CP labels satisfy the tadpole conditions,\nand show the intersection with boundary "
     "\"instanton\"\nEntry_i is of the form label:value.\nHere \"label\" refers to the Chan-Paton "
     "label \"n_label\",\nand \"value\" is the integer value assigned to it.\nThe labelling starts "
     "with n_0, and unassigned labels are set to zero.\nFor example \"check CP_instanton 3 "
     "0:1 17:2\"\nsets "
     "n_0 to 1, n_17 to 2,\nand all others to zero."},
    {"initialize simple_solution_stat", "[int maxbrane]", COM_init_simple_stat,
     "Initialize storage space for simple tadpole solution statistics.\n\"maxbrane\" is the "
     "maximal "
     "number of participating branes."},
    {"browse stat_simplesol", "", COM_browse_simple_stat,
     "Browse simple tadpole solution statistics"},
    {"fix CPmult", "(entry_1)...(entry_n)", COM_fix_var,
     "fix Chan-Paton multiplicity. Entries have the form label:value.\nHere label is any valid "
     "boundary label. When the tadpole\nequations are solved these labels are kept fixed.\nFor "
     "boundary conjugates the fixed values are set automatically.\nAll variable fixings must be "
     "specified in a single command;\nA second command overrides the first, and \"fix CPmult\"\n"
     "without parameters unfixes all CP multiplicities\nThe set of fixed variables is also called "
     "the \"Observable Sector\"."},
};

} // namespace

// Also installs the solve commands, but not the bound commands, which have an installer of their
// own.
void installTadpoleCommands() {
    addCommandFamily(CommandFamily::Tadpole, tadpoleCommands);
    setModelNameHook(currentModelName);
    installTadpoleSolveCommands();
}
