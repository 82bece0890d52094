// The commands of the bounds and kernel of the tadpole system, and the line that reports a
// solver's result.
#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsTadpole.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleSolver.h"

#include <algorithm>
#include <vector>

using commands::intArgument;
using commands::textArgument;

// Turns a tadpole solver's result code into one printed line, and runs the commands that tighten
// bounds, show the bounds and kernel, and check chosen parameter values. The solve commands share
// the reporting function, calling it right after the solver so that the refusal and declined flags
// belong to that solve. The parameter check parses its entries with readIndexedEntries before
// passing them on.
void manageDiophantineCode(int rc) {
    // A stopped solver has no verdict: the command is said to be interrupted instead.
    const bool refused = takeTadpoleRefusal();
    // Both flags are taken before the first return, so neither a stop nor a refusal can skip one
    // of them.
    const bool declined = takeLongLoopsDeclined();
    if (stopSignal)
        return;
    // Nor has a solve declined on an inconsistent reading: it is said why.
    if (refused) {
        Print("Tadpole conditions not solved: the space-time reading is inconsistent\n");
        return;
    }
    // Codes from -4 down encode a count as -3 - rc: -4 is one solution and has its own wording, -5
    // prints 2, -6 prints 3. Code -2 is split by the declined flag, so that test must come before
    // the plain one.
    if (rc >= 0)
        Print("Tadpole equations not (yet) solved.\n");
    else if (rc == -1)
        Print("No solution to the tadpole conditions was found.\n");
    else if (rc == -2 && declined)
        Print("Tadpole conditions not solved: the loop search was not run, as answered\n");
    else if (rc == -2)
        Print("Search interrupted\n");
    else if (rc == -3)
        Print("Try \"solve tadpole loops\"\n");
    else if (rc == -4)
        Print("Tadpole conditions solved.\n");
    else
        Print("%d tadpole solutions found\n", -3 - rc);
}

namespace {

int COM_solve_bounds(void** params, int parnum) {
    const int interrupt = parnum > 0 ? intArgument(params, 0) : 60;
    const int rc = ImproveTadpoleBounds(interrupt, 1);
    // The loop length is shown where the equations are still open, or where -3 will suggest the
    // loop search on the next line.
    if (rc >= 0 || rc == -3)
        PrintLoopLength();
    manageDiophantineCode(rc);
    return -parnum;
}

int COM_browse_tad_ker(void**, int parnum) {
    printTadpoleKernel();
    return -parnum;
}

int COM_browse_tad_bounds(void**, int parnum) {
    printTadpoleBounds();
    return -parnum;
}

// Checks the solution that follows from given kernel parameters, with those not named set to zero.
int COM_check_tad_parm(void** params, int parnum) {
    commands::KeepIdenticalBoundaries keep;
    const int C = getTadcols();
    // Tested before C, since a stop during getTadcols may leave no usable count and would
    // otherwise be reported as an inconsistency.
    if (stopSignal)
        return -parnum;
    if (C < 1) {
        Alert("COM_check_tad_parm", 2, 100302, "Tadpole equations not available or inconsistent");
        return -1;
    }
    const int P = getMaxPar();
    // The clamp keeps a negative count from wrapping to a huge size in the cast. With no
    // parameters, any entry is refused.
    std::vector<int> parms(static_cast<std::size_t>(std::max(P, 0)), 0);
    if (!readIndexedEntries("COM_check_tad_parm", "parameter", params, parnum, parms))
        return -1;
    // The ten spare zeros are added after parsing, so they are not accepted as parameter numbers.
    parms.resize(parms.size() + 10, 0);
    checkTadpoleParameters(parms.data());
    return -parnum;
}

const CommandDefinition boundCommands[] = {
    {"browse tadpole kernel", "", COM_browse_tad_ker, "Display tadpole kernel vectors."},
    {"browse tadpole bounds", "", COM_browse_tad_bounds,
     "Display tadpole upper and lower boundaries."},
    {"check tadpole parameters", "(entry_1)...(entry_n)", COM_check_tad_parm,
     "Check solution to the tadpole conditions that is obtained\nby setting the parameters to "
     "selected values\nEntry_i is of the form label:value.\nHere \"label\" refers to the "
     "parameter \"N_label\",\nand \"value\" is the integer value assigned to it.\n"},
    {"solve tadpole bounds", "(pos_int interrupt)", COM_solve_bounds,
     "Attempt to solve tadpole conditions by reducing bounds\nPause after \"interrupt\" seconds "
     "(default 60)."},
};

} // namespace

// Joins the same command family as the other tadpole commands, from a separate call.
void installTadpoleBoundCommands() {
    addCommandFamily(CommandFamily::Tadpole, boundCommands);
}
