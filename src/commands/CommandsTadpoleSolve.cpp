// The commands that solve the tadpole conditions, each ending with one line on the result.
#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsTadpole.h"
#include "modular/Modular.h"
#include "numeric/MathUtility.h"
#include "string/Intersections.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleSolver.h"

using commands::intArgument;

namespace {

// Runs the tadpole solvers behind the "solve tadpole" commands: general, simple current, kernel,
// loops, and a search by number of branes. The first four pass the solver's code straight to
// manageDiophantineCode, which prints the verdict. The brane search instead installs an analysis
// function that gathers statistics during the search, and prints these at the end. Optional
// numbers fall back to the defaults given in the help texts.
int optionalArgument(void** params, int parnum, int fallback) {
    return parnum > 0 ? intArgument(params, 0) : fallback;
}

int COM_solve_tad(void**, int parnum) {
    // The S-matrix is set up before the solver starts; the simple current variant does the same.
    initSMATRIX();
    manageDiophantineCode(SolveTadpoleConditions(-1, -1, -1));
    return -parnum;
}

int COM_solve_tad_scb(void**, int parnum) {
    // This variant discards the stored kernel first, so it does not start from one left by an
    // earlier command.
    resetTadpoleKernel();
    initSMATRIX();
    manageDiophantineCode(SolveSimpleCurrentTadpoleConditions());
    return -parnum;
}

int COM_solve_kernel(void** params, int parnum) {
    manageDiophantineCode(
        SolveTadpoleConditionsUsingKernel(optionalArgument(params, parnum, 10000)));
    return -parnum;
}

int COM_solve_loops(void** params, int parnum) {
    manageDiophantineCode(SolveTadpoleConditionsUsingLoops(optionalArgument(params, parnum, 60)));
    return -parnum;
}

// Without a brane number: one, two, ... branes while the number of boundary choices stays below
// "Tadpole maxconf" million.
void solveWithGrowingBraneNumber() {
    // No more branes are tried than there are loop variables, so L = 0 tries nothing.
    const int L = getNumberOfLoopVariables();
    const double limit = *commands::MaxConf * 1000000.0;
    // Stops at the first k whose number of choices reaches the limit. With MaxConf 1 and 100
    // boundaries, k = 3 gives 161700 and runs, while k = 4 gives 3921225 and ends the loop.
    for (int k = 1; k <= L && k < 100000 && binomialD(TotalBoundaries(), k) < limit; k++) {
        Print("Trying %d brane configuration\n", k);
        // Code -2 ends the series for a stop as well as for too many solutions; only the latter is
        // announced.
        if (findTadpoleSolutionsWithNbranes(k) == -2) {
            if (!stopSignal)
                Print("Solution explosion; aborted\n");
            break;
        }
    }
}

int COM_solve_tad_simple(void** params, int parnum) {
    if (parnum > 0 && intArgument(params, 0) < 1) {
        Alert("COM_solve_tad_simple", 0, 100302, "Number of branes %d out of range",
              intArgument(params, 0));
        return -1;
    }
    // Without equations the command ends before any search state is set up.
    if (getTadpoleEquations() < 0)
        return -parnum;
    initStandardModelSearch();
    if (stopSignal)
        return -parnum;
    // Under the superstring reading every solution's chirality is counted from the
    // intersections, so they must be ready before the first solution.
    if (superstringReading() && InitIntersection() != 0) {
        // A stop can also make InitIntersection fail, so it is ruled out before the theory is
        // blamed.
        if (stopSignal)
            return -parnum;
        Alert("COM_solve_tad_simple", 1, 100201,
              "Intersections not available for this theory; chirality of solutions cannot be "
              "counted");
        return 1;
    }
    // Set only after the returns above, so none of them leaves the function installed. It must be
    // in place before the search, which is when solutions are recorded.
    setAnalysisFunction(simpleSolutionStatistics);
    initSimpleSolutionStatisticsPerCase(20);
    if (parnum > 0)
        findTadpoleSolutionsWithNbranes(intArgument(params, 0));
    else
        solveWithGrowingBraneNumber();
    // Later searches record nothing unless they ask for it.
    resetAnalysisFunction();
    // Statistics of an interrupted search would be incomplete, so they are not printed.
    if (!stopSignal)
        printSimpleSolutionStatisticsPerCase();
    return -parnum;
}

const CommandDefinition solveCommands[] = {
    {"solve tadpole", "", COM_solve_tad, "Attempt to solve tadpole conditions."},
    {"solve tadpole SCB", "", COM_solve_tad_scb,
     "Attempt to solve tadpole conditions using only simple current boundaries."},
    {"solve tadpole kernel", "(pos_int max_loop)", COM_solve_kernel,
     "Attempt to solve tadpole conditions by determining kernel\nGive up after \"max_loop\" "
     "candidates per CP label (default 10000)."},
    {"solve tadpole loops", "(pos_int interrupt)", COM_solve_loops,
     "Attempt to solve tadpole conditions using diophantine loops\nPause after \"interrupt\" "
     "seconds (default 60)."},
    {"solve tadpole simple", "(int Nbrane)", COM_solve_tad_simple,
     "Attempt to solve tadpole conditions with \"Nbrane\" branes.\nWithout argument: attempt to "
     "solve the tadpole conditions with\n\"N\" branes, where \"N\" is such that the total "
     "number\nof combinations does not exceed a certain maximum.\nThe maximum can be set by the "
     "command \"set tadpole maxconf\"."},
};

} // namespace

// Called from installTadpoleCommands, so no separate call is needed.
void installTadpoleSolveCommands() {
    addCommandFamily(CommandFamily::Tadpole, solveCommands);
}
