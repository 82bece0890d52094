// The hidden-sector stages of the quartet search: the quartet statuses, the groups of equal
// tadpole value, the tadpole solution of one quartet with its closing and statistics, the store
// of the leader's equations that the rest of its group is compared with, and the ".tpi" records.
#pragma once

#include "search/QuartetSearchState.h"

#include <vector>

namespace quartet {

// Quartet statuses beyond the stages 0 to 2.
inline constexpr int StatusNoSolution = 3;
inline constexpr int StatusSolved = 4;
inline constexpr int StatusAborted = 5;
inline constexpr int StatusDone = 6;
// The field of a profile row that keeps the stage it was solved at (4: not solved).
inline constexpr int ProfileStageField = 35;

// The solver's CPU-second budget per quartet in every stage.
inline constexpr int DefaultMaxTime = 10;
void setMAXTIME(int t);
int getMAXTIME();

// The last stage that runs: 0 while "SM_search No_frac" is on, else 2.
int lastStage();

void analyseSimilarQuartets(int stage, const std::vector<int>& group);

// The outcome of a quartet's analysis, as its closing records it and the ".tpi" record shows it.
enum CloseCode : int {
    CloseUndecided = 0,
    CloseSolved = 1,
    CloseNoSolution = 2,
    CloseAborted = 5,
    // Aborted, but the quartet goes on to the next stage.
    ClosePassedOn = 15
};
// Where the analysis was decided; the ".tpi" record shows the number.
enum ClosePosition : int {
    ClosedAtFirstBounds = 1,
    ClosedAtSimpleSolutions = 3,
    // After the first bound improvement, the kernel analysis or the over-long loops.
    ClosedWithoutSolution = 6,
    ClosedAtOverlongLoops = 11,
    ClosedAtLoops = 68,
    ClosedAtFinalBounds = 69,
    ClosedWithoutHiddenSector = 73,
    // The comparison's verdicts: solved, differing equations, invalid, no solution, undecided,
    // aborted and passed on.
    ComparedSolved = 200,
    ComparedDiffering = 201,
    ComparedInvalid = 202,
    ComparedNoSolution = 203,
    ComparedUndecided = 204,
    ComparedAborted = 205,
    ComparedPassedOn = 206,
    ClosedAtLoopAbort = 1000
};
// Returns rc, but CloseAborted for ClosePassedOn.
int closeSolutionSearch(int rc, int mode, int stage, int pos, int nr);

// How findTadpoleSolutionForQuartet treats the store: the leader of a pass stores its equations
// and solutions, the rest of the group compares with them.
enum SolutionMode : int { ModeStore = 1, ModeCompare = 2 };
// CI must describe quartet row nr. Returns the closing code, or -2 after an invalid code (the
// quartet is then closed as aborted). A stop heard after any step ends it with CloseUndecided and
// no closing: its status, the store's verdict, the counts and the ".tpi" record stay as they were.
int findTadpoleSolutionForQuartet(int mode, int stage, int nr);

// What storeTadpoleEquations does with the leader's equations.
enum StoreMode : int {
    StoreReset = 0,
    StoreEquations = 1,
    // 1 when equations are stored, else -1.
    StoreQuery = 2,
    // One of the CompareResult values.
    StoreCompare = 3,
    // Keeps a solution given by boundary labels, while solutions are accepted.
    StoreSolution = 4,
    StoreStopAccepting = 5,
    // The leader's verdict, which the compared quartets inherit.
    StoreCompletedWithoutSolution = 6,
    StoreAborted = 7,
    StoreSolved = 8,
    StoreAbortedToNextStage = 9
};
// The verdict of a comparison with the stored equations.
enum CompareResult : int {
    CompareDiffering = 0,
    CompareSolved = 3,
    CompareNoSolution = 4,
    CompareUndecided = 5,
    CompareAborted = 6,
    ComparePassedOn = 7
};
// Any other mode raises an Alert and returns -2.
int storeTadpoleEquations(int mode, int* sol);
int selectHiddenSector(double RHS, int stage);

// The right-hand-side vector of a quartet: 2 ints per active equation (real and imaginary part
// times 10^6).
void getTadpoleRHS(const QuartetRow& quartet, int* loc);
// The entry of one equation m: sign the sign of the orientifold's tension, crosscap its crosscap
// coefficient (negated for m = 0 by the caller), R(x) the reflection coefficient of label x; the
// labels are a, a', b, b', c, c', d, d'.
struct Complex {
    double re = 0.0;
    double im = 0.0;
};
Complex tadpoleRHSEntry(int sign, Complex crosscap, const int* labels, auto&& R) {
    auto add = [](Complex& v, double f, Complex r) {
        v.re += f * r.re;
        v.im += f * r.im;
    };
    Complex v{4 * sign * crosscap.re, 4 * sign * crosscap.im};
    add(v, 3, R(labels[0]));
    add(v, 3, R(labels[1]));
    add(v, 2, R(labels[2]));
    if (labels[3] != labels[2])
        add(v, 2, R(labels[3]));
    for (int k = 4; k < 8; k++)
        add(v, 1, R(labels[k]));
    return v;
}
// The right-hand-side row number of quartet row nr, computed on first need.
int rhsRowOf(int nr);
void resetTadpoleRHSs();

void printFailureReason(const char* step);
// Writes the open ".tpi" record when the analysis was slow, found a solution, ran on a
// pre-selected boundary a or the last record is old; otherwise discards it.
void printTadpoleProgressInfo();
bool progressRecordOpen();

// The phases of the tadpole solution, timed per stage.
enum Phase {
    PhaseInit,
    PhaseFirstBounds,
    PhaseSecondBounds,
    PhaseSimple,
    PhaseKernel,
    PhaseFinalBounds,
    PhaseLoops,
    PhaseCount
};
// Adds the CPU time since start, and one analysis, to the phase.
void notePhase(int phase, double start);

// The steps of the tadpole solution, replaceable so that their codes can be tried on fixtures.
struct QuartetSolverSteps {
    int (*hiddenSector)(double RHS, int stage);
    int (*bounds)();
    // Bound improvement over the plain bounds (kernel false) or the kernel bounds.
    int (*improve)(int attempts, bool kernel);
    int (*simple)(int* pre);
    int (*kernel)();
    int (*loops)(int interrupt);
    double (*loopLength)();
    void (*rhsVector)(const QuartetRow& quartet, int* loc);
    // Clears the boundary selection after a closing.
    void (*clearSelection)();
};
QuartetSolverSteps& solverSteps();
void resetSolverSteps();

} // namespace quartet
