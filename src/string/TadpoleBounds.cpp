/*
 * Keeps a range for each variable of the current equation system and a record of its kernel
 * vectors, and runs the searches that tighten the one and fill the other. Searching and printing
 * go through prepare() first, which builds equations, plain bounds and kernel record in that
 * order. Finished work is stamped with the equation counter and skipped while the counter stands
 * still. The searches read the plain bounds min and max; ker_min and ker_max are a copy adjusted
 * for the kernel vectors, to be refreshed whenever either source changes.
 */
#include "string/TadpoleBounds.h"

#include "base/Output.h"
#include "boundary/CrossBound.h"
#include "numeric/Equations.h"
#include "string/Tadpole.h"
#include "string/TadpoleInternal.h"
#include "string/TadpoleSolver.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

KernelData KernelStore;
// Stamps: the value of the equation counter their data were computed for.
int TadpoleBoundsInitiated = -10;
int KernelInitiated = -10;
// The counter of a system whose kernel block is still to be laid out: most systems of a quartet
// search end at their first bounds, before any kernel analysis, and clearing the block (megabytes
// for a few hundred variables) at each of their builds cost more than their elimination. Only
// blocks that are cleared with a fill wait; larger ones come from zero pages at once anyway.
int KernelPending = -10;
int SingleTagKernelComputed = -10;
int CompleteKernelComputed = -10;
int lastMaxloop = -10;

int info() {
    return tadpole::parameter("Tadpole info_level");
}

EquationData& system() {
    return *getTadpoleEquationPointer();
}

// The kernel record of the current system, laid out first when it was left pending.
KernelData& kernel() {
    if (KernelPending != -10) {
        // Clearing the mark makes the layout happen once per build, so a later access does not
        // wipe vectors found in the meantime.
        KernelPending = -10;
        initKernelData(&KernelStore, &system());
    }
    return KernelStore;
}

// Room for the eight bound vectors of Ncol entries each.
void sizeBounds(EquationData& ED) {
    const int Ncol = ED.Ncol;
    if (!ED.Bounds.reserved() || ED.Bounds.X_oldsize < 8 * Ncol)
        ED.Bounds.reserve(std::max(8 * Ncol + 600, 6000));
    int* b = ED.Bounds.X;
    int** vectors[] = {&ED.min,      &ED.max,      &ED.ker_min,       &ED.ker_max,
                       &ED.loop_min, &ED.loop_max, &ED.forbidden_min, &ED.forbidden_max};
    // The slices depend on Ncol, so they are set again even when the block is kept: with 10
    // columns ker_min starts at entry 20 and forbidden_max at entry 70.
    for (int k = 0; k < 8; k++)
        *vectors[k] = b + k * Ncol;
}

// A stack on an orthogonal boundary that must confine never has multiplicity 1 or 2.
void forbidConfiningRanges(EquationData& ED) {
    ED.forbidden_range = 0;
    bool anyConfinement = false;
    const int labels = TotalBoundaries();
    for (int a = 0; a < labels && !anyConfinement; a++)
        anyConfinement = getRequireConfinement(a) != 0;
    // The two vectors stay unwritten here, so forbidden_range has to be looked at before them.
    if (!anyConfinement)
        return;
    const int* types = getSolutionGroupTypes();
    for (int j = 0; j < ED.Ncol; j++) {
        // An interval that starts above its end holds no value, which leaves the column
        // unrestricted.
        ED.forbidden_min[j] = INT_MAX;
        ED.forbidden_max[j] = -1;
        // The last column is the constant term, not a loop variable, so it is ruled out before its
        // type or label is looked up.
        if (j == ED.Ncol - 1 || types[j] != 1 ||
            !getRequireConfinement(convertLoopLabelToCPLabel(j)))
            continue;
        ED.forbidden_min[j] = 1;
        ED.forbidden_max[j] = 2;
        ED.forbidden_range = 1;
    }
}

// The current system with its bounds and kernel record: 0, or the negative code of the build.
int prepare() {
    const int code = getTadpoleEquations();
    if (code < 0)
        return code;
    // Bounds come before the kernel record, whose setup copies them into the kernel-dependent
    // ranges.
    if (initTadpoleBounds() == -1)
        return -1;
    initTadpoleKernel();
    return 0;
}

double loopLength(int* Min, int* Max) {
    EquationData& ED = system();
    return OptimizedLoopLength(ED.Ncol - 1, Min, Max, &ED);
}

// With every range a single point the system is either solved by it or has no solution: -1,
// or `solved`.
int singlePoint(const char* skipped, int solved) {
    EquationData& ED = system();
    if (info() > 0)
        Print("%s", skipped);
    // The IndEq rows tested start OrigEq rows into the block; the offset is formed in long long so
    // that a large system does not overflow int. As min equals max here, testing min tests the
    // only candidate.
    if (!CheckEquations(ED.Equations.X + static_cast<long long>(ED.OrigEq) * ED.Ncol, ED.min,
                        ED.IndEq, ED.Ncol, 0))
        return -1;
    if (info() > 0)
        Print("Equations satisfied; going to loops\n");
    return solved;
}

using KernelSearch = int (*)(KernelData*, EquationData*, int*, int*, int);

// One pattern search over the plain bounds; the number of single-tag vectors it added.
int kernelStep(KernelSearch search, const char* header) {
    EquationData& ED = system();
    const int before = kernel().SingleTag;
    printProgressHeader(info(), header);
    search(&kernel(), &ED, ED.min, ED.max, info());
    return kernel().SingleTag - before;
}

void report(const char* text, int found) {
    if (info() > 0)
        Print("Found: %d\n", found);
    tadpoleTrace(text, found);
}

// The loop search for single-tag vectors; its result.
int singleTagLoops(int maxloop, int* added) {
    EquationData& ED = system();
    const int before = kernel().SingleTag;
    printProgressHeader(info(), "Starting single tag loop search");
    const int r = SolveHomogeneous(&kernel(), &ED, ED.min, ED.max, info(), maxloop);
    *added = kernel().SingleTag - before;
    return r;
}

} // namespace

int initTadpoleBounds() {
    if (!initTadpole())
        return -1;
    const int counter = getTadpoleEquationCounter();
    if (TadpoleBoundsInitiated == counter)
        return 0;
    EquationData& ED = system();
    sizeBounds(ED);
    const int Nvar = ED.Ncol - 1;
    // Variables start with the range 0 to 1000000, while the last column is pinned to 1 so that
    // the constant term can be treated like any other column.
    std::fill(ED.min, ED.min + Nvar, 0);
    std::fill(ED.max, ED.max + Nvar, 1000000);
    ED.min[Nvar] = ED.max[Nvar] = 1;
    if (ED.OrigEq > 0 && getVariableBounds(ED.Equations.X, ED.Ncol, ED.min, ED.max) == -1)
        return -1;
    forbidConfiningRanges(ED);
    std::copy(ED.min, ED.min + ED.Ncol, ED.ker_min);
    std::copy(ED.max, ED.max + ED.Ncol, ED.ker_max);
    // Stamped only on success: after a failure the next call tries again instead of returning 0
    // for unusable bounds.
    TadpoleBoundsInitiated = counter;
    return 0;
}

void initTadpoleKernel() {
    const int counter = getTadpoleEquationCounter();
    if (KernelInitiated == counter)
        return;
    KernelPending = -10;
    if (kernelBlockIsFilled(&system()))
        KernelPending = counter;
    else
        initKernelData(&KernelStore, &system());
    KernelInitiated = counter;
    getKernelDependentBounds();
}

// Starts over from the plain bounds each time, so earlier kernel adjustments do not pile up. It
// has to be called after a change to min, max or the kernel vectors.
void getKernelDependentBounds() {
    EquationData& ED = system();
    std::copy(ED.min, ED.min + ED.Ncol, ED.ker_min);
    std::copy(ED.max, ED.max + ED.Ncol, ED.ker_max);
    // A pending block has no vectors yet: nothing to fix.
    if (KernelPending == -10)
        FixBoundsUsingKernel(&KernelStore, ED.ker_min, ED.ker_max);
}

int trivialBoundCheck() {
    const EquationData& ED = system();
    for (int j = 0; j < ED.Ncol - 1; j++)
        if (ED.min[j] != ED.max[j])
            return 0;
    return 1;
}

// Returns -1 when the system cannot be prepared or its single point fails the equations, -4 when
// that point solves them, and otherwise the result of ImproveBounds.
int ImproveTadpoleBounds(int MaxCnt, int persistence) {
    const int code = prepare();
    if (code < 0)
        return -1;
    if (info() > 1)
        Print("\nBOUND ANALYSIS\n");
    if (trivialBoundCheck())
        return singlePoint("Upper bounds equal lower bounds; bound analysis skipped\n", -4);
    EquationData& ED = system();
    const int r = ImproveBounds(&ED, ED.min, ED.max, MaxCnt, persistence, info());
    if (info() > 0) {
        PrintBounds(ED.Ncol - 1, ED.min, ED.max, info());
        Print("\n");
    }
    // min and max may have moved, which leaves the ranges copied from them out of date.
    getKernelDependentBounds();
    return r;
}

// Runs the pattern searches from doublets up to quadruplets and then the loop search, all on the
// same record. A system whose bounds leave one point is not searched: the result is -3 when that
// point solves it and -1 when it does not.
int getSingleTagKernel(int maxloop) {
    const int code = prepare();
    if (code < 0)
        return -1;
    const int counter = getTadpoleEquationCounter();
    // The limit has to match too: another maxloop on the same system searches again.
    if (CompleteKernelComputed == counter && lastMaxloop == maxloop)
        return 0;
    if (info() > 0) {
        Print("\nSINGLE TAG KERNEL ANALYSIS\n");
        Print("Maximal number of kernel vectors: %d\n", kernel().MaxKernelSize);
    }
    if (trivialBoundCheck())
        return singlePoint("Upper bounds equal lower bounds; kernel determination skipped\n", -3);
    EquationData& ED = system();
    kernelStep(KernelDoublets, "Starting kernel doublet search");
    report("Kernel doublet analysis finished; %d vectors", kernel().SingleTag);
    report("Kernel triplet analysis finished; %d vectors",
           kernelStep(KernelTriplets, "Starting kernel triplet search"));
    int result = 0;
    // 400 columns are still searched, 401 are not; the result then stays 0 and the analysis counts
    // as complete.
    if (ED.Ncol > KernelColumnLimit) {
        tadpoleTrace("Kernel quadruplet search and loop search skipped; too many variables");
    } else {
        report("Kernel quadruplet analysis finished; %d vectors",
               kernelStep(KernelQuadruplets, "Starting kernel quadruplet search"));
        int added = 0;
        result = singleTagLoops(maxloop, &added);
        report("Kernel loop analysis finished; %d vectors", added);
    }
    if (info() > 0) {
        if (kernel().SingleTag > 0)
            Print("Single tag kernel vectors\n");
        printKernel(&kernel(), ED.Ncol, 0, kernel().SingleTag);
        Print("\n");
    }
    CompleteKernelComputed = counter;
    lastMaxloop = maxloop;
    getKernelDependentBounds();
    return result;
}

// Goes straight to the loop search and sets no stamp, so each call searches again.
int getSingleTagKernelUsingLoops(int maxloop) {
    if (prepare() < 0)
        return -1;
    int added = 0;
    const int r = singleTagLoops(maxloop, &added);
    tadpoleTrace("Kernel loop analysis finished; %d vectors", added);
    getKernelDependentBounds();
    return r;
}

// Searches triplets first, and quadruplets only while the loops estimated from the kernel ranges
// stay long. An estimate of 99999 ends the work with -3; 100000 goes on.
int computeTadpoleKernel() {
    if (prepare() < 0)
        return -1;
    const int counter = getTadpoleEquationCounter();
    if (SingleTagKernelComputed == counter)
        return 0;
    EquationData& ED = system();
    kernelStep(KernelTriplets, "Starting kernel triplet search");
    // The estimate below reads ker_min and ker_max, which must first take in the new vectors.
    getKernelDependentBounds();
    tadpoleTrace("Kernel triplet analysis finished; %d vectors", kernel().SingleTag);
    int result = 0;
    if (loopLength(ED.ker_min, ED.ker_max) < ShortLoopLength) {
        tadpoleTrace("Kernel analysis finished, short loops");
        result = -3;
    } else if (ED.Ncol > KernelColumnLimit) {
        tadpoleTrace("Kernel quadruplet search skipped; too many variables");
    } else {
        const int added = kernelStep(KernelQuadruplets, "Starting kernel quadruplet search");
        getKernelDependentBounds();
        tadpoleTrace("Kernel quadruplet analysis finished; %d vectors", added);
        if (loopLength(ED.ker_min, ED.ker_max) < ShortLoopLength) {
            tadpoleTrace("Kernel analysis finished, short loops");
            result = -3;
        }
    }
    SingleTagKernelComputed = counter;
    tadpoleTrace("Number of Kernel vectors: %d", kernel().SingleTag);
    return result;
}

void resetTadpoleKernel() {
    KernelData& KD = kernel();
    KD.KernelSize = KD.SingleTag = KD.DoubleTag = KD.tagCount = KD.secCount = 0;
    // Once the counter has moved on, the stamps no longer match, so the next prepare() sets up
    // bounds and kernel again.
    tadpole::advanceEquationCounter();
}

KernelData* getTadpoleKernel() {
    return &kernel();
}

int getMaxPar() {
    return prepare() < 0 ? 0 : kernel().MaxKernelSize;
}

void printTadpoleKernel() {
    if (prepare() < 0)
        return;
    printKernel(&kernel(), system().Ncol, 0, kernel().KernelSize);
}

void printTadpoleBounds() {
    if (prepare() < 0)
        return;
    EquationData& ED = system();
    const int Nvar = ED.Ncol - 1;
    Print("True bounds: \n");
    PrintBounds(Nvar, ED.min, ED.max, 2);
    Print("Loop length (using equations): %6.0f\n", loopLength(ED.min, ED.max));
    Print("Bounds (Using kernel): \n");
    PrintBounds(Nvar, ED.ker_min, ED.ker_max, 2);
    Print("Loop length (using equations and kernel): %6.0f\n", loopLength(ED.ker_min, ED.ker_max));
}

void PrintLoopLength() {
    if (prepare() < 0)
        return;
    EquationData& ED = system();
    Print("Loop length (using equations): %6.0f\n", loopLength(ED.min, ED.max));
}

int checkTadpoleParameters(const int* values) {
    if (prepare() < 0)
        return 0;
    const KernelData& KD = kernel();
    const int Ncol = system().Ncol;
    std::vector<int> point(KD.Inhomogeneous, KD.Inhomogeneous + Ncol);
    const int tagged = KD.SingleTag + KD.DoubleTag;
    // values needs an entry for each row below the smaller limit, since a row is skipped only
    // after its value has been read as 0.
    for (int k = 0; k < std::min(KD.MaxKernelSize, KD.RowCapacity); k++) {
        if (values[k] == 0)
            continue;
        const int* v = KD.Kernel.X + static_cast<long long>(k) * Ncol;
        // Tagged rows come first and are subtracted, later ones added. With SingleTag 2 and
        // DoubleTag 1, row 2 is subtracted: value 3 times entry 4 takes a particular entry of 20
        // to 8, while in row 3 it would give 32.
        const int sign = k < tagged ? -1 : 1;
        for (int j = 0; j < Ncol; j++)
            point[static_cast<std::size_t>(j)] += sign * values[k] * v[j];
    }
    return checkTadpoleSolution(point.data());
}
