// The drivers of the tadpole solver: from bound analysis and the expected loop length they decide
// whether to stop, to try few-brane solutions, to ask, or to run the nested integer loops within
// the time budget.
#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "numeric/Equations.h"
#include "numeric/VectorUtility.h"
#include "string/OpenSpectrumAnalysis.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleInternal.h"
#include "string/TadpoleSolver.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Loop length from which SolveTadpoleConditions no longer simply starts the loops; a length of
// exactly 1e8 already counts as long.
constexpr double LongLoop = 1e8;
// A solver stopped by the user (Ctrl-C or "No" to a display's question) answers as an
// interrupted search and asks nothing more.
constexpr int Stopped = -2;
// The kernel driver has a much lower limit: a length of 2e5 raises the question there, while
// SolveTadpoleConditions would run it at once.
constexpr double LongKernelLoop = 100000.0;
// Used only by solveUsingBounds, which runs no loops for such a length but sorts it into "short
// enough" (-3) or "undecided" (0).
constexpr double UnboundedLoop = 1e7;

// Set when the loops were declined at the question on their length; the drivers' -2 then says
// that nothing ran, not that something was interrupted.
bool LoopsDeclined = false;

int info() {
    return tadpole::parameter("Tadpole info_level");
}

EquationData& equations() {
    return *getTadpoleEquationPointer();
}

// Few-brane solutions stay known only while a driver runs.
int finish(int r) {
    setCPthreshold(-1);
    return r;
}

// The few-brane search in place of loops that are too long: -(3+n) for n accepted solutions.
int simpleSearchResult() {
    int pre = 0;
    const int n = findSimpleSolutions(&pre);
    if (stopSignal)
        return Stopped;
    // Two accepted solutions give -5; none gives -1, the same answer as a system found to have no
    // solution.
    return n > 0 ? -3 - n : -1;
}

// Measures the box between ker_min and ker_max as they stand, so a driver has to bring the kernel
// bounds up to date before it calls this.
double kernelLoopLength() {
    EquationData& ED = equations();
    return OptimizedLoopLength(ED.Ncol, ED.ker_min, ED.ker_max, &ED);
}

void showKernelBounds() {
    if (info() > 0) {
        EquationData& ED = equations();
        PrintBounds(ED.Ncol, ED.ker_min, ED.ker_max, 2);
    }
}

int negativeLoopLength() {
    Print("Negative loop length\n");
    return -1;
}

// Passes r through unchanged and only decides on printing. In the -(3+n) coding r < -3 means at
// least one solution; "Tadpole show_spectrum" asks for the print whatever r, parm and the info
// level are, but a filled solution space is still needed.
int firstSolutionReport(int r, int parm) {
    if ((r < -3 && info() > 0 && parm == 1) || tadpole::parameter("Tadpole show_spectrum")) {
        VectorSpace* solutions = getSolutionPointer();
        if (solutions && solutions->Nfill > 0)
            printParametrizedSolution(getTadpoleKernel(), equations().Ncol, solutions->Space);
    }
    return r;
}

// The loops read loop_min and loop_max, so the same code can run over the plain bounds (min, max)
// or the kernel bounds, whichever the caller hands in.
void copyBounds(const int* min_in, const int* max_in) {
    EquationData& ED = equations();
    copyVec(ED.Ncol, ED.loop_min, min_in);
    copyVec(ED.Ncol, ED.loop_max, max_in);
}

// Returns 0 when the loops must not run. That covers both a refusal and a stop, and LoopsDeclined
// tells the two apart.
int askLongLoops(const char* routine, double L) {
    if (stopSignal)
        return 0;
    tadpoleTrace("Loop length (using equations): %6.0f", L);
    showKernelBounds();
    // A box of many variables overflows the double that counts its points.
    char size[40] = "more than 1e308 points";
    if (std::isfinite(L))
        std::snprintf(size, sizeof size, "%.3g points", L);
    const int answer =
        Alert(routine, 0, 332209, "Loop length appears too large (%s). Try anyway?", size);
    // A stop during the question may also come back as 0; it must not be recorded as a refusal,
    // since the user then interrupted the run.
    LoopsDeclined = answer == 0 && !stopSignal;
    return answer;
}

} // namespace

int TadpoleLoops(int interrupt, int* min_in, int* max_in, int parm, int single) {
    EquationData& ED = equations();
    copyBounds(min_in, max_in);
    InitializeEquationSolver();
    if (info() > 0)
        Print("\nLOOP ANALYSIS\n");
    const int r = DiophLoops(getTadpoleKernel(), &ED, ED.loop_min, ED.loop_max, info(), interrupt,
                             nullptr, analyse_solution, parm, single);
    tadpoleTrace("Diophantine loops finished.");
    // Leaves before the report, so "Tadpole show_spectrum" prints nothing for this result.
    if (r == -1)
        return -1;
    return firstSolutionReport(r, parm);
}

// Like TadpoleLoops but through DiophLoopsSingle: it takes no parm or single, and the result goes
// back without the solution printout.
int TadpoleLoopsSingle(int interrupt, int* min_in, int* max_in) {
    EquationData& ED = equations();
    copyBounds(min_in, max_in);
    InitializeEquationSolver();
    if (info() > 0)
        Print("\nLOOP ANALYSIS\n");
    const int r = DiophLoopsSingle(getTadpoleKernel(), &ED, ED.loop_min, ED.loop_max, interrupt,
                                   nullptr, analyse_solution);
    tadpoleTrace("Diophantine loops finished.");
    return r;
}

namespace {

int longLoops(int parm, int single, double L) {
    // A search for the simplest solutions never reaches the question: the few-brane search
    // replaces the loops.
    if (SimplestOnly == 1)
        return simpleSearchResult();
    if (askLongLoops("SolveTadpoleConditions", L) == 0) {
        tadpoleTrace("Aborted; loop length %6.0f", L);
        return -2;
    }
    EquationData& ED = equations();
    // The user agreed to a long run, so the limit is the current time budget and not the fixed 120
    // that shorter loops get.
    const int r = TadpoleLoops(getTadpoleMaxtime(), ED.ker_min, ED.ker_max, parm, single);
    // The loops also answer -2 when they end early by themselves; after a stop signal the message
    // is left out.
    if (r == -2 && !stopSignal) {
        std::fflush(stderr);
        Print(tadpole::parameter("interactive")
                  ? "Loop search aborted by user\n"
                  : "Loop search aborted (in non-interactive mode)\n");
    }
    return r;
}

// A value of -1 for parm, single or persistence means "take the default". Each costly step is
// followed by a check of stopSignal, so that the results of an interrupted step are not used for
// the next decision.
int solveTadpole(int parm, int single, int persistence) {
    setCPthreshold(-1);
    // A budget of zero ends the search before any equations are built.
    if (getTadpoleMaxtime() == 0) {
        tadpoleTrace("Loop search aborted (time limit exceeded)\n");
        return -2;
    }
    const int code = getTadpoleEquations();
    if (stopSignal)
        return Stopped;
    if (code < 0)
        return code;
    // The equations set the solver flags from the parameters: defaults are read after them.
    if (parm == -1)
        parm = FullSol;
    if (single == -1)
        single = SingleSolution;
    if (persistence == -1)
        persistence = tadpole::parameter("Tadpole max_iter");
    EquationData& ED = equations();
    const int maxtime = getTadpoleMaxtime();
    tadpoleTrace("Bound analysis started, MAXTIME=%d (in SolveTadpoleConditions)", maxtime);
    const int b = ImproveTadpoleBounds(maxtime * 5, persistence);
    tadpoleTrace("Bound analysis finished, MAXTIME=%d (in SolveTadpoleConditions)", maxtime);
    if (stopSignal)
        return Stopped;
    // Without a kernel the ker_ bounds cannot be used, so the loops run over the plain bounds.
    if (b <= -3) {
        tadpoleTrace("Short loops; Kernel not computed; maximal time set at 60 secs.");
        if (info() > 0)
            Print("Kernel not computed\n");
        return TadpoleLoops(10, ED.min, ED.max, parm, single);
    }
    // Running out of time is not fatal: the search goes on with the bounds reached so far. Only -1
    // ends it here.
    if (b == -2)
        tadpoleTrace("Bound analysis aborted due to time limit");
    else if (b == -1)
        return -1;
    // Without this step the length below is taken from the kernel bounds as the bound analysis
    // left them.
    if (parm == 1 && SimplestOnly != 1) {
        std::printf("Kernel vector search");
        getSingleTagKernel(1000);
        const int kernel =
            ImproveBounds(&ED, ED.ker_min, ED.ker_max, maxtime * 20000, persistence, info());
        if (stopSignal)
            return Stopped;
        if (kernel == -1)
            return -1;
    }
    tadpoleTrace("Kernel analysis finished.");
    tadpoleTrace("Number of Kernel vectors: %d", getTadpoleKernel()->SingleTag);
    const double L = kernelLoopLength();
    // A length of 3e6 runs directly. An infinite one fails this test, passes the next and is shown
    // in the question as "more than 1e308 points". Zero and negative lengths pass neither.
    if (L > 0 && L < LongLoop) {
        if (info() > 0)
            Print("Loop length (using equations): %6.0f\n", L);
        tadpoleTrace("Loop length (using equations): %6.0f", L);
        return TadpoleLoops(120, ED.ker_min, ED.ker_max, parm, single);
    }
    if (L >= LongLoop)
        return longLoops(parm, single, L);
    return negativeLoopLength();
}

} // namespace

// The flag is cleared first, so that a refusal in an earlier call is not reported for this one.
// Wrapping the whole search in finish resets the threshold on every return path.
int SolveTadpoleConditions(int parm, int single, int persistence) {
    LoopsDeclined = false;
    return finish(solveTadpole(parm, single, persistence));
}

int SolveTadpoleConditionsUsingLoops(int wait) {
    setCPthreshold(-1);
    const int code = getTadpoleEquations();
    if (stopSignal)
        return Stopped;
    if (code < 0)
        return code;
    EquationData& ED = equations();
    // Runs over min and max directly, with no call to improve the bounds and no check of the loop
    // length; wait is the only limit passed on.
    return finish(TadpoleLoops(wait, ED.min, ED.max, FullSol, SingleSolution));
}

namespace {

int solveUsingKernel(int maxloop) {
    const int code = getTadpoleEquations();
    if (stopSignal)
        return Stopped;
    if (code < 0)
        return code;
    // The kernel vectors come first, because the bounds computed next depend on them.
    getSingleTagKernel(maxloop);
    getKernelDependentBounds();
    if (stopSignal)
        return Stopped;
    EquationData& ED = equations();
    const double L = kernelLoopLength();
    if (L >= LongKernelLoop) {
        if (SimplestOnly == 1)
            return simpleSearchResult();
        if (askLongLoops("SolveTadpoleConditionsUsingKernel", L) == 0)
            return -2;
        return TadpoleLoops(60, ED.ker_min, ED.ker_max, FullSol, 0);
    }
    if (L > 0) {
        Print("Loop length (using equations): %6.0f\n", L);
        return TadpoleLoops(120, ED.ker_min, ED.ker_max, FullSol, 0);
    }
    return negativeLoopLength();
}

// Answers -1 for no solution, 0 for undecided and -3 when the loops would be short enough but were
// not run. When the bound analysis returns a code below -1, the loops do run and their result is
// returned.
int solveUsingBounds() {
    const int code = getTadpoleEquations();
    if (stopSignal)
        return Stopped;
    if (code < 0)
        return code;
    if (getTadpoleMaxtime() == 0)
        return 0;
    const int b = ImproveTadpoleBounds(0, 0);
    if (stopSignal)
        return Stopped;
    if (b == -1)
        return -1;
    EquationData& ED = equations();
    if (b < 0)
        return TadpoleLoops(0, ED.min, ED.max, FullSol, SingleSolution);
    const double L = OptimizedLoopLength(ED.Ncol, ED.min, ED.max, &ED);
    if (L > 0 && L < UnboundedLoop) {
        if (info() > 0)
            Print("Loop length (using equations): %6.0f", L);
        return -3;
    }
    // Reached with a length of zero or of at least 1e7, infinity included.
    if (L >= 0)
        return 0;
    return negativeLoopLength();
}

} // namespace

int SolveTadpoleConditionsUsingKernel(int maxloop) {
    LoopsDeclined = false;
    setCPthreshold(-1);
    return finish(solveUsingKernel(maxloop));
}

// Reading clears the flag: a second call without a new refusal in between returns false.
bool takeLongLoopsDeclined() {
    return std::exchange(LoopsDeclined, false);
}

int SolveTadpoleConditionsUsingBounds() {
    setCPthreshold(-1);
    return finish(solveUsingBounds());
}

int SolveSimpleCurrentTadpoleConditions() {
    if (!initTadpole())
        return -1;
    if (!activeBoundarySelection())
        initActiveBoundaries(-3);
    // Overwrites the active mark of every boundary, so the user's own selection does not survive
    // this call.
    for (int a = 0; a < TotalBoundaries(); a++)
        setActBound(a, SimpleCurrentBoundary(a) > 0 ? 1 : 0);
    return SolveTadpoleConditions(1, 0, 1);
}

int SolveTadpoleConditionsWithFewBranes(int maxbrane) {
    const int code = getTadpoleEquations();
    if (stopSignal)
        return Stopped;
    if (code < 0)
        return code;
    if (maxbrane > 4) {
        Alert("SolveTadpoleConditionsWithFewBranes", 0, 112311, "Too many branes");
        return -2;
    }
    // The result is ignored: the few-brane search follows whatever the analysis concludes, unless
    // a stop came in.
    ImproveTadpoleBounds(10, 0);
    setCPthreshold(-1);
    int pre = 0;
    if (!stopSignal)
        findSimpleSolutions(&pre);
    // Counts with pre, not with the return value that simpleSearchResult uses. With pre = 0 the
    // answer is -3, with pre = 2 it is -5.
    return finish(stopSignal ? Stopped : -3 - pre);
}

// Builds no equations itself: the system and its kernel bounds must be in place from an earlier
// driver. An rc of -3 skips both the bound improvement and the length check.
int SolveTadpoleConditionsSingle(int rc) {
    EquationData& ED = equations();
    if (rc != -3) {
        const int b = ImproveBounds(&ED, ED.ker_min, ED.ker_max, 1000000, 1, info());
        if (stopSignal)
            return Stopped;
        if (b == -1)
            return -1;
        const double L = kernelLoopLength();
        if (L >= LongLoop) {
            tadpoleTrace("Loop length (using equations): %6.0f", L);
            showKernelBounds();
            Print("Loops too long; trying anyway (limit %d)\n", 100000);
            // Long loops are started here without a question, but under a finite limit.
            const int r = TadpoleLoopsSingle(100000, ED.ker_min, ED.ker_max);
            if (r == -2 && !stopSignal) {
                std::printf("ABORTED");
                printTadpoleBounds();
            }
            return r;
        }
    }
    // The largest 32-bit int serves as the limit, which in practice leaves the loops unrestricted.
    return TadpoleLoopsSingle(2147483647, ED.ker_min, ED.ker_max);
}
