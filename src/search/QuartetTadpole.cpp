// The tadpole solution of one quartet: its hidden sector, the right-hand-side vectors that tell
// which quartets share their equations, the store of the leader's equations and solutions, and
// the ".tpi" progress record of each analysis.
#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "boundary/CrossBound.h"
#include "modular/ModularFileNames.h"
#include "numeric/Equations.h"
#include "numeric/MathUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStages.h"
#include "search/QuartetStatistics.h"
#include "search/Quartets.h"
#include "string/Intersections.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleSolver.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace quartet {

namespace {

constexpr double Scale = 1e6;
constexpr const char* Dots = ".....................................................";
constexpr int Unbounded = 2147483647;

// ---- Right-hand-side vectors ----

std::map<std::vector<int>, int> RHSIndex;
int RHSRows = 0;

// ---- The equation store ----

struct EquationStore {
    int Nvar = 0;
    std::vector<std::vector<int>> columns;
    // The stored variables of each column, in order: variables with one column are matched one to
    // one, so that each keeps its own value in a transferred solution.
    std::map<std::vector<int>, std::vector<int>> columnIndex;
    std::vector<int> rhs;
    std::vector<int> map;
    std::array<int, 4> quartet{};
    std::vector<std::vector<int>> solutions;
    int Stored = 0, Accept = 0, Solved = 0, Completed = 0, Aborted = 0, ToNextStage = 1;
};
EquationStore Store;

int loopVariables() {
    const int n = getNumberOfLoopVariables();
    return n < 0 ? 0 : n;
}

// The solver's equations as scaled integer columns, one per loop variable, and the scaled
// constant column.
void scaledEquations(std::vector<std::vector<int>>* columns, std::vector<int>* rhs) {
    const EquationData* ED = getTadpoleEquationPointer();
    const int Nvar = loopVariables();
    columns->assign(at(Nvar), {});
    rhs->clear();
    if (!ED || ED->Ncol < 1 || !ED->Equations.X)
        return;
    for (int v = 0; v <= Nvar; v++) {
        std::vector<int>& col = v < Nvar ? (*columns)[at(v)] : *rhs;
        for (int e = 0; e < ED->OrigEq; e++)
            col.push_back(IntegerPart(ED->Equations.X[at(e * ED->Ncol + v)] * Scale));
    }
}

int storeEquations() {
    scaledEquations(&Store.columns, &Store.rhs);
    Store.columnIndex.clear();
    for (std::size_t v = 0; v < Store.columns.size(); v++)
        Store.columnIndex[Store.columns[v]].push_back(static_cast<int>(v));
    const int labels = state().SD ? state().SD->Bnd : 0;
    const int* map = getCPToLoop();
    Store.map.assign(map ? map : nullptr, map ? map + labels : nullptr);
    const CandidateInfo& CI = currentCandidate();
    Store.quartet = {CI.boundaries[0], CI.boundaries[2], CI.boundaries[4], CI.boundaries[6]};
    Store.solutions.clear();
    Store.solutions.reserve(10);
    bufferTadpoleProgressInfo("Equations stored");
    Store.Stored = Store.Accept = 1;
    return 0;
}

int compareEquations() {
    if (!Store.Stored)
        return CompareDiffering;
    std::vector<std::vector<int>> columns;
    std::vector<int> rhs;
    scaledEquations(&columns, &rhs);
    const int Nvar = static_cast<int>(columns.size());
    if (Nvar != static_cast<int>(Store.columns.size())) {
        bufferTadpoleProgressInfo("Different nr. of variables: %d, %d", Nvar,
                                  static_cast<int>(Store.columns.size()));
        return CompareDiffering;
    }
    if (rhs != Store.rhs) {
        bufferTadpoleProgressInfo("RHS not identical to stored equations");
        return CompareDiffering;
    }
    std::vector<int> match(at(Nvar));
    // How many stored variables of each column are matched already.
    std::map<const std::vector<int>*, std::size_t> taken;
    for (int v = 0; v < Nvar; v++) {
        const auto found = Store.columnIndex.find(columns[at(v)]);
        if (found == Store.columnIndex.end() || taken[&found->second] == found->second.size()) {
            bufferTadpoleProgressInfo("Equations not identical");
            return CompareDiffering;
        }
        match[at(v)] = found->second[taken[&found->second]++];
    }
    const auto& q = Store.quartet;
    bufferTadpoleProgressInfo("Equations identical to stored ones ([%d,%d,%d,%d])", q[0], q[1],
                              q[2], q[3]);
    bool accepted = false;
    for (const std::vector<int>& stored : Store.solutions) {
        std::vector<int> sol(at(Nvar + 1));
        for (int v = 0; v < Nvar; v++)
            sol[at(v)] = stored[at(match[at(v)])];
        sol[at(Nvar)] = 1;
        if (analyse_solution(sol.data()) == 1)
            accepted = true;
    }
    if (accepted)
        return CompareSolved;
    if (Store.Completed == 1)
        return CompareNoSolution;
    if (Store.Completed == 0 && Store.Aborted == 0) {
        std::printf("Completed=%d; Aborted=%d\n", 0, 0);
        return CompareUndecided;
    }
    if (Store.Aborted == 1)
        return Store.ToNextStage == 0 ? CompareAborted : ComparePassedOn;
    Alert("storeTadpoleEquations", 0, 212404, "Unexpected case");
    return CompareAborted;
}

int storeSolution(const int* sol) {
    if (Store.Stored != 1 || Store.Accept != 1 || !sol)
        return 0;
    const int Nvar = static_cast<int>(Store.columns.size());
    const int* loops = CPlabelsToLoops(sol, Store.map.data(), Nvar + 1);
    if (!loops)
        return 0;
    Store.solutions.emplace_back(loops, loops + Nvar + 1);
    Store.Solved = Store.Accept = 1;
    bufferTadpoleProgressInfo("Solution stored for comparison");
    return 0;
}

// ---- The progress record ----

bool RecordOpen = false;
double RecordStart = 0.0;
double LastRecord = 0.0;

void appendRecord(const std::string& text) {
    appendToSearchFile(".tpi", text);
}

// ---- The solver's steps ----

EquationData& equations() {
    return *getTadpoleEquationPointer();
}

int improveStep(int attempts, bool kernel) {
    EquationData& E = equations();
    return kernel ? ImproveBounds(&E, E.ker_min, E.ker_max, attempts, 1, 0)
                  : ImproveBounds(&E, E.min, E.max, attempts, 1, 0);
}

int loopsStep(int interrupt) {
    EquationData& E = equations();
    return TadpoleLoopsSingle(interrupt, E.ker_min, E.ker_max);
}

double loopLengthStep() {
    EquationData& E = equations();
    return OptimizedLoopLength(loopVariables(), E.ker_min, E.ker_max, &E);
}

constexpr QuartetSolverSteps DefaultSteps{selectHiddenSector,
                                          SolveTadpoleConditionsUsingBounds,
                                          improveStep,
                                          findSimpleSolutions,
                                          computeTadpoleKernel,
                                          loopsStep,
                                          loopLengthStep,
                                          getTadpoleRHS,
                                          [] { initActiveBoundaries(-1); }};
QuartetSolverSteps Steps = DefaultSteps;

// ---- Tadpole solution ----

// Adds the CPU time since its start to one phase when it ends.
class PhaseClock {
public:
    explicit PhaseClock(int phase) : phase_(phase), start_(CPUTime()) {}
    ~PhaseClock() { notePhase(phase_, start_); }
    PhaseClock(const PhaseClock&) = delete;
    PhaseClock& operator=(const PhaseClock&) = delete;

private:
    int phase_;
    double start_;
};

int profileStage(int nr) {
    const int row = state().Quartets[at(nr)][ProfileField];
    return rowOf(getProfiles(), row)[ProfileStageField];
}

void openRecord(int mode) {
    initTadpoleProgressInfo();
    RecordOpen = true;
    RecordStart = CPUTime();
    // The dots open the record and start its clock.
    bufferTadpoleProgressInfo(Dots);
    const CandidateInfo& CI = currentCandidate();
    const auto& B = CI.boundaries;
    BulkInvariant** bulk = parameters().CurrentBulk;
    const SearchData* SD = state().SD;
    bufferTadpoleProgressInfo("Intersection (%d,%d,%d,%d) (Inv: %s, ori: %d, type: %d) started at "
                              "%9.2f",
                              B[0], B[2], B[4], B[6], invariantSuffix(bulk ? *bulk : nullptr).c_str(),
                              SD ? SD->OI[CI.ori]->SequenceNumber : CI.ori, CI.type, CPUTime());
    bufferTadpoleProgressInfo(mode == ModeStore     ? "Storage mode: store solution"
                              : mode == ModeCompare ? "Storage mode: compare solution"
                                                    : "Storage mode: unknown");
}

// The codes of the tadpole solver's bounds, kernel and loops.
constexpr int SolverNoSolution = -1;
constexpr int SolverAborted = -2;
// From the kernel: the loops are short enough to run at once.
constexpr int SolverRunLoops = -3;
bool solutionsFound(int code) {
    return code < SolverRunLoops;
}

// A stop heard after a step of the quartet in hand: the step's result and the tables it leaves
// (a build cut short has rows, columns and bounds that need not belong together) are read by no
// later step. The quartet gets no verdict, status, count or record: a resumed search takes it up
// again as one never analysed. Only its boundary selection is cleared, as at every closing.
bool stopHeard() {
    if (!stopSignal)
        return false;
    if (RecordOpen) {
        RecordOpen = false;
        resetTadpoleProgressInfo();
    }
    Steps.clearSelection();
    return true;
}

// The closing of the quartet in hand, with the verdict the store keeps for the quartets that are
// compared with it.
struct Closing {
    int mode, stage, nr;
    int operator()(int rc, int pos) const { return closeSolutionSearch(rc, mode, stage, pos, nr); }
    int withVerdict(int verdict, int rc, int pos) const {
        storeTadpoleEquations(verdict, nullptr);
        return (*this)(rc, pos);
    }
    int withoutSolution(int pos) const {
        return withVerdict(StoreCompletedWithoutSolution, CloseNoSolution, pos);
    }
    int solved(int pos) const { return withVerdict(StoreSolved, CloseSolved, pos); }
};

// A quartet compared with the leader inherits the leader's verdict when their equations agree.
int closeByComparison(const Closing& close) {
    const int r = storeTadpoleEquations(StoreCompare, nullptr);
    bufferTadpoleProgressInfo("Comparison with previous eqn: rc=%d", r);
    switch (r) {
    case CompareSolved:
        return close(CloseSolved, ComparedSolved);
    case CompareDiffering:
        return close(CloseUndecided, ComparedDiffering);
    case CompareNoSolution:
        return close(CloseNoSolution, ComparedNoSolution);
    case CompareUndecided:
        return close(CloseUndecided, ComparedUndecided);
    case CompareAborted:
        return close(CloseAborted, ComparedAborted);
    case ComparePassedOn:
        return close(ClosePassedOn, ComparedPassedOn);
    default:
        Alert("findTadpoleSolutionForQuartet", 0, 212404,
              "Invalid return code from storeTadpoleEquations");
        // Left as it is, the group would take the quartet again and again.
        close(CloseAborted, ComparedInvalid);
        return -2;
    }
}

int runLoops(int interrupt) {
    PhaseClock clock(PhaseLoops);
    return Steps.loops(interrupt);
}

// Loops that ran without interruption count and neither decided nor were aborted.
void alertUndecidedLoops(int code) {
    if (code != SolverAborted)
        Alert("findTadpoleSolutionForQuartet", 3, 212404,
              "Invalid return code after solving equations");
}

bool loopsDecided(int code) {
    return code == SolverNoSolution || solutionsFound(code);
}

int closeByLoops(int code, const Closing& close) {
    return code == SolverNoSolution ? close.withoutSolution(ClosedAtLoops)
                                    : close.solved(ClosedAtLoops);
}

// An aborted loop search: the quartet goes on to the next stage when simple configurations solved
// its equations or its profile was solved elsewhere, and is aborted otherwise.
int closeAbortedLoops(int pre, const Closing& close) {
    if (pre >= 1) {
        std::printf("Aborted, but solutions at next stage\n");
        return close.withVerdict(StoreAbortedToNextStage, ClosePassedOn, ClosedAtLoopAbort);
    }
    const CandidateInfo& CI = currentCandidate();
    const int status = profileStage(close.nr);
    const auto& B = CI.boundaries;
    bufferTadpoleProgressInfo("Aborted, spectrum status %d", status);
    std::printf("Case (%d,%d,%d,%d | %d), type %d aborted\n", B[0], B[2], B[4], B[6], CI.ori,
                CI.type);
    return close.withVerdict(StoreAborted, status == ProfileStatus ? CloseAborted : ClosePassedOn,
                             ClosedAtLoopAbort);
}

// The loops that the earlier phases left undecided.
int closeAfterLoops(int code, int pre, const Closing& close) {
    if (code == SolverAborted)
        return closeAbortedLoops(pre, close);
    if (solutionsFound(code)) {
        bufferTadpoleProgressInfo("Nr. of unrelated solutions found: %d (type %d)", -3 - code,
                                  currentCandidate().type);
        return close.solved(ClosedAtOverlongLoops);
    }
    bufferTadpoleProgressInfo("Unexpected return code %d", code);
    Alert("findTadpoleSolutionForQuartet", 1, 212404,
          "Invalid return code after solving equations");
    close(CloseAborted, ClosedAtLoopAbort);
    return -2;
}

// The loop search over the kernel bounds: over-long loops run with an interruption count, the
// others without. pre counts the simple configurations that met the equations.
int solveByLoops(int pre, const Closing& close) {
    {
        PhaseClock clock(PhaseFinalBounds);
        const int improved = Steps.improve(1000000, true);
        if (stopHeard())
            return CloseUndecided;
        if (improved == SolverNoSolution)
            return close.withoutSolution(ClosedAtFinalBounds);
    }
    const double L = Steps.loopLength();
    bufferTadpoleProgressInfo("Loop length (using equations): %6.0f", L);
    if (L >= 1e9) {
        Print("Loops too long; trying anyway (length %15.0f)\n", L);
        const int code = runLoops(1000000);
        if (stopHeard())
            return CloseUndecided;
        bufferTadpoleProgressInfo("Tadpole loop analysis finished");
        if (code == SolverNoSolution) {
            printFailureReason("solving tadpole conditions");
            return close.withoutSolution(ClosedWithoutSolution);
        }
        return closeAfterLoops(code, pre, close);
    }
    const int code = runLoops(Unbounded);
    if (stopHeard())
        return CloseUndecided;
    if (loopsDecided(code))
        return closeByLoops(code, close);
    alertUndecidedLoops(code);
    bufferTadpoleProgressInfo("Tadpole loop analysis finished");
    return closeAfterLoops(code, pre, close);
}

// The leader's own search after its equations are stored: bound improvement, simple solutions,
// the kernel and the loops; the store keeps the verdict.
int solveAsLeader(const Closing& close) {
    {
        PhaseClock clock(PhaseSecondBounds);
        const int improved = Steps.improve(1000, false);
        if (stopHeard())
            return CloseUndecided;
        if (improved == SolverNoSolution) {
            printFailureReason("after first bound analysis");
            return close.withoutSolution(ClosedWithoutSolution);
        }
    }
    int pre = 0, simple = 0;
    {
        PhaseClock clock(PhaseSimple);
        simple = Steps.simple(&pre);
        if (stopHeard())
            return CloseUndecided;
        bufferTadpoleProgressInfo("Simple solution analysis finished");
    }
    if (simple > 0) {
        bufferTadpoleProgressInfo("Found %d simple solutions (type %d)", simple,
                                  currentCandidate().type);
        return close.solved(ClosedAtSimpleSolutions);
    }
    bufferTadpoleProgressInfo("Starting tadpole loop analysis (MAXTIME=%d)", getMAXTIME());
    int kernel = 0;
    {
        PhaseClock clock(PhaseKernel);
        kernel = Steps.kernel();
    }
    if (stopHeard())
        return CloseUndecided;
    if (kernel == SolverNoSolution) {
        printFailureReason("after kernel analysis");
        return close.withoutSolution(ClosedWithoutSolution);
    }
    if (kernel == SolverRunLoops) {
        const int code = runLoops(Unbounded);
        if (stopHeard())
            return CloseUndecided;
        if (loopsDecided(code))
            return closeByLoops(code, close);
        alertUndecidedLoops(code);
    }
    return solveByLoops(pre, close);
}

} // namespace

QuartetSolverSteps& solverSteps() {
    return Steps;
}
void resetSolverSteps() {
    Steps = DefaultSteps;
}

void resetTadpoleRHSs() {
    RHSIndex.clear();
    RHSRows = 0;
}

void getTadpoleRHS(const QuartetRow& quartet, int* loc) {
    const int o = quartet[OrientifoldField];
    OrientifoldInfo* OI = setStoredOrientifold(o);
    const int sign = OI && OI->Tension < 0 ? -1 : 1;
    if (OI && OI->ConjugatesAvailable != OI->OrientifoldNr)
        loadOrientifoldConjugates(OI, 0);
    const int* conj = OI ? OI->Conjugates.X : nullptr;
    int labels[8];
    for (int k = 0; k < 4; k++) {
        labels[2 * k] = quartet[at(k)];
        labels[2 * k + 1] = conj ? conj[quartet[at(k)]] : quartet[at(k)];
    }
    const int* active = state().ActiveEquations;
    for (int k = 0; active && active[k] != -1; k++) {
        const int m = active[k];
        Complex cross;
        getCurrentCrosscapCoefficient(m, 0, &cross.re, &cross.im);
        if (m == 0)
            cross = {-cross.re, -cross.im};
        const Complex v = tadpoleRHSEntry(sign, cross, labels, [m](int x) {
            Complex r;
            getCurrentReflectionCoefficient(m, x, &r.re, &r.im);
            return r;
        });
        loc[2 * k] = IntegerPart(v.re * Scale);
        loc[2 * k + 1] = IntegerPart(v.im * Scale);
    }
}

int rhsRowOf(int nr) {
    QuartetRow& q = state().Quartets[at(nr)];
    if (q[RHSField] >= 0)
        return q[RHSField];
    std::vector<int> v(at(2 * state().EquationCount + 2), 0);
    Steps.rhsVector(q, v.data());
    const auto [it, added] = RHSIndex.emplace(std::move(v), RHSRows);
    if (added)
        RHSRows++;
    q[RHSField] = it->second;
    return q[RHSField];
}

int storeTadpoleEquations(int mode, int* sol) {
    switch (mode) {
    case StoreReset:
        Store.Stored = Store.Accept = Store.Solved = Store.Completed = Store.Aborted = 0;
        Store.ToNextStage = 1;
        return 0;
    case StoreEquations:
        return storeEquations();
    case StoreQuery:
        return Store.Stored ? 1 : -1;
    case StoreCompare:
        return compareEquations();
    case StoreSolution:
        return storeSolution(sol);
    case StoreStopAccepting:
        Store.Accept = 0;
        return 0;
    case StoreCompletedWithoutSolution:
        Store.Completed = 1;
        Store.Aborted = 0;
        return 0;
    case StoreAborted:
        Store.Completed = 0;
        Store.Aborted = 1;
        Store.ToNextStage = 0;
        return 0;
    case StoreSolved:
        Store.Completed = Store.Aborted = 0;
        return 0;
    case StoreAbortedToNextStage:
        Store.Completed = 0;
        Store.Aborted = 1;
        Store.ToNextStage = 1;
        return 0;
    default:
        Alert("storeTadpoleEquations", 1, 212404, "Invalid mode");
        return -2;
    }
}

int selectHiddenSector(double RHS, int stage) {
    const CandidateInfo& CI = currentCandidate();
    const int o = CI.ori;
    OrientifoldInfo* OI = setStoredOrientifold(o);
    initializeOpenString();
    initActiveBoundaries(-2);
    if (OI->ConjugatesAvailable != OI->OrientifoldNr)
        loadOrientifoldConjugates(OI, 0);
    const int* conj = OI->Conjugates.X;
    const auto& B = CI.boundaries;
    const int a = B[0], b = B[2], c = B[4], d = B[6];
    setFixVar(a, d == a ? 4 : 3);
    setFixVar(b, 2);
    // One brane on c where the base type makes it U(1), two where it is O(2) or Sp(2): the tadpole
    // value and the right-hand sides were formed so, for the Pati-Salam types too.
    setFixVar(c, CI.type % 10 % 6 <= 1 ? 1 : 2);
    setFixVar(d, d == a ? 0 : 1);
    const int m = stage == 2 ? 1 : stage;
    auto meets = [&](int x, int xc, int mode) {
        for (int y : B)
            if (getChiralSMHiddenIntersection(y, x, xc, mode) != 0)
                return true;
        return false;
    };
    const int boundaries = state().SD->Bnd;
    const std::span<const double> tensions = keptBraneTensions();
    for (int x = 0; x < boundaries; x++) {
        const int xc = conj[x];
        if (xc < x)
            continue;
        const auto at = static_cast<std::size_t>(x);
        double r = 0, i = 0;
        if (at < tensions.size())
            r = tensions[at];
        else
            getCurrentReflectionCoefficient(0, x, &r, &i);
        // The tension of one brane on x and on its image: the tadpole row counts both members of a
        // pair, while the quartet's tadpole value counts a pair once (3 R(a) for U(3)), so the
        // budget left is twice its absolute value.
        const double t = xc == x ? r : 2 * r;
        if (t - 1e-7 > -2 * RHS || meets(x, xc, m))
            continue;
        if (stage == 1) {
            if (OI->GroupTypes && OI->GroupTypes[x] == 1)
                continue;
            setActBound(x, 1);
            if (meets(x, xc, 0)) {
                setRequireConfinement(x);
                setRequireConfinement(xc);
            }
        } else {
            setActBound(x, 1);
        }
    }
    const int r = value(parameters().RemoveIdentical, 1) == 1 ? RemoveIdenticalBoundaries(1)
                                                              : getTadpoleEquations();
    return r <= 0 ? r : 0;
}

int findTadpoleSolutionForQuartet(int mode, int stage, int nr) {
    const Closing close{mode, stage, nr};
    openRecord(mode);
    {
        PhaseClock clock(PhaseInit);
        const int selected = Steps.hiddenSector(state().RHSs[at(nr)], stage);
        if (stopHeard())
            return CloseUndecided;
        if (selected < 0)
            return close(CloseNoSolution, ClosedWithoutHiddenSector);
    }
    int bounds = 0;
    {
        PhaseClock clock(PhaseFirstBounds);
        bufferTadpoleProgressInfo("Boundary analysis started");
        bounds = Steps.bounds();
        if (stopHeard())
            return CloseUndecided;
        bufferTadpoleProgressInfo("First boundary analysis completed");
        bufferTadpoleProgressInfo("Number of active boundaries: %d", loopVariables());
    }
    if (bounds == SolverNoSolution) {
        printFailureReason("First boundary analysis");
        return close(CloseNoSolution, ClosedAtFirstBounds);
    }
    // Bounds that leave at most one point have run the loops and handed their solutions on
    // already, in either mode: a comparison or a later search would hand them on again.
    if (solutionsFound(bounds)) {
        if (mode != ModeCompare) {
            storeTadpoleEquations(StoreEquations, nullptr);
            return close.solved(ClosedAtSimpleSolutions);
        }
        return close(CloseSolved, ClosedAtSimpleSolutions);
    }
    if (mode == ModeCompare)
        return closeByComparison(close);
    storeTadpoleEquations(StoreEquations, nullptr);
    return solveAsLeader(close);
}

void printFailureReason(const char* step) {
    bufferTadpoleProgressInfo("No solution after %s; ", step);
    const FailureReason& reason = lastFailureReason();
    switch (reason.kind) {
    case FailureReason::Inconsistent:
        bufferTadpoleProgressInfo("Equation nr %d is inconsistent with foregoing ones", reason.row);
        break;
    case FailureReason::EmptyRange:
        bufferTadpoleProgressInfo("Bound violation for dilaton equation, variable %d",
                                  reason.variable);
        break;
    case FailureReason::EmptyRangeFromRow:
        bufferTadpoleProgressInfo("Bound violation for equation %d, variable %d\n", reason.row,
                                  reason.variable);
        break;
    case FailureReason::EmptyRangeFromPair:
        bufferTadpoleProgressInfo("Bound violation for lin. comb. (%d,%d), variable %d", reason.row,
                                  reason.otherRow, reason.variable);
        break;
    case FailureReason::NoSolutionInBox:
        bufferTadpoleProgressInfo("Loop search, length %-15.0f", reason.points);
        break;
    case FailureReason::EquationNotSatisfied:
        bufferTadpoleProgressInfo("Candidate did not satisfy equation %d", reason.row);
        break;
    default:
        bufferTadpoleProgressInfo("Terminated without identifiable cause");
        Alert("printFailureReason", 0, 100201, "No valid failure reason");
    }
}

bool progressRecordOpen() {
    return RecordOpen;
}

void printTadpoleProgressInfo() {
    if (!RecordOpen)
        return;
    RecordOpen = false;
    const double now = CPUTime();
    const bool slow = now - RecordStart >= 10;
    const bool overdue = now - LastRecord >= 3000;
    const int preA = getBoundary_a_Preselection();
    if (!slow && !overdue && preA == -1 && !checkTadpoleProgressInfo("#### Solution")) {
        resetTadpoleProgressInfo();
        return;
    }
    if (overdue)
        bufferTadpoleProgressInfo("(Info written because > 3000 seconds passed)");
    if (slow)
        bufferTadpoleProgressInfo("(Info written because total duration exceeded 10 seconds)");
    if (preA != -1)
        bufferTadpoleProgressInfo("Boundary preselection: %d, %d, %d, %d", preA,
                                  getBoundary_b_Preselection(), getBoundary_c_Preselection(),
                                  getBoundary_d_Preselection());
    const auto& B = currentCandidate().boundaries;
    bufferTadpoleProgressInfo("Boundaries (%d,%d,%d,%d)", B[0], B[2], B[4], B[6]);
    bufferTadpoleProgressInfo("Finished");
    appendRecord(std::string(getTadpoleProgressInfo()) + "\n" + Dots + "\n");
    resetTadpoleProgressInfo();
    LastRecord = now;
}

} // namespace quartet
