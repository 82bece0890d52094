// The tadpole solution of one quartet: its hidden sector, the right-hand-side vectors that tell
// which quartets share their equations, the store of the leader's equations and solutions, and
// the ".tpi" progress record of each analysis.
#include "base/Error.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "boundary/CrossBound.h"
#include "modular/ModularFileNames.h"
#include "numeric/Equations.h"
#include "numeric/MathUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStages.h"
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
#include <string>

namespace quartet {

namespace {

constexpr double Scale = 1e6;
constexpr const char* Dots = ".....................................................";
constexpr int Unbounded = 2147483647;

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// ---- Right-hand-side vectors ----

std::map<std::vector<int>, int> RHSIndex;
int RHSRows = 0;

// ---- The equation store ----

struct EquationStore {
    int Nvar = 0;
    std::vector<std::vector<int>> columns;
    std::map<std::vector<int>, int> columnIndex;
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
        Store.columnIndex.emplace(Store.columns[v], static_cast<int>(v));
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
        return 0;
    std::vector<std::vector<int>> columns;
    std::vector<int> rhs;
    scaledEquations(&columns, &rhs);
    const int Nvar = static_cast<int>(columns.size());
    if (Nvar != static_cast<int>(Store.columns.size())) {
        bufferTadpoleProgressInfo("Different nr. of variables: %d, %d", Nvar,
                                  static_cast<int>(Store.columns.size()));
        return 0;
    }
    if (rhs != Store.rhs) {
        bufferTadpoleProgressInfo("RHS not identical to stored equations");
        return 0;
    }
    std::vector<int> match(at(Nvar));
    for (int v = 0; v < Nvar; v++) {
        const auto found = Store.columnIndex.find(columns[at(v)]);
        if (found == Store.columnIndex.end()) {
            bufferTadpoleProgressInfo("Equations not identical");
            return 0;
        }
        match[at(v)] = found->second;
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
        return 3;
    if (Store.Completed == 1)
        return 4;
    if (Store.Completed == 0 && Store.Aborted == 0) {
        std::printf("Completed=%d; Aborted=%d\n", 0, 0);
        return 5;
    }
    if (Store.Aborted == 1)
        return Store.ToNextStage == 0 ? 6 : 7;
    Alert("storeTadpoleEquations", 0, 212404, "Unexpected case");
    return 6;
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
    const std::string name = getCurrentOutputFileName(".tpi");
    // An unwritable record is dropped; the file layer has reported it.
    if (FILE* f = Fopen(name.c_str(), "a")) {
        std::fputs(text.c_str(), f);
        Fclose(f);
    }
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
    const int row = state().Quartets[at(nr)][14];
    return rowOf(getProfiles(), row)[ProfileStageField];
}

void openRecord(int mode) {
    initTadpoleProgressInfo();
    RecordOpen = true;
    RecordStart = CPUTime();
    // The dots open the record and start its clock.
    bufferTadpoleProgressInfo(".....................................................");
    const CandidateInfo& CI = currentCandidate();
    const auto& B = CI.boundaries;
    BulkInvariant** bulk = parameters().CurrentBulk;
    const SearchData* SD = state().SD;
    bufferTadpoleProgressInfo("Intersection (%d,%d,%d,%d) (Inv: %s, ori: %d, type: %d) started at "
                              "%9.2f",
                              B[0], B[2], B[4], B[6], invariantSuffix(bulk ? *bulk : nullptr),
                              SD ? SD->OI[CI.ori]->SequenceNumber : CI.ori, CI.type, CPUTime());
    bufferTadpoleProgressInfo(mode == 1   ? "Storage mode: store solution"
                              : mode == 2 ? "Storage mode: compare solution"
                                          : "Storage mode: unknown");
}

// Step 4: the comparison with the leader's equations decides the quartet.
int closeByComparison(int stage, int nr) {
    const int r = storeTadpoleEquations(3, nullptr);
    bufferTadpoleProgressInfo("Comparison with previous eqn: rc=%d", r);
    struct Outcome {
        int rc, pos;
    };
    static constexpr Outcome outcomes[] = {{0, 201}, {-1, -1}, {-1, -1}, {1, 200},
                                           {2, 203}, {0, 204}, {5, 205}, {15, 206}};
    if (r >= 0 && r < 8 && outcomes[r].pos > 0)
        return closeSolutionSearch(outcomes[r].rc, 2, stage, outcomes[r].pos, nr);
    Alert("findTadpoleSolutionForQuartet", 0, 212404,
          "Invalid return code from storeTadpoleEquations");
    // Left as it is, the group would take the quartet again and again.
    closeSolutionSearch(5, 2, stage, 202, nr);
    return -2;
}

// Steps 11 to 13: the verdict of the loops that were not decided before.
int closeAfterLoops(int r, int pre, int mode, int stage, int nr) {
    const CandidateInfo& CI = currentCandidate();
    if (r == -2) {
        if (pre < 1) {
            const int status = profileStage(nr);
            const auto& B = CI.boundaries;
            std::printf("Aborted, spectrum status %d\n", status);
            std::printf("Case (%d,%d,%d,%d | %d), type %d aborted\n", B[0], B[2], B[4], B[6],
                        CI.ori, CI.type);
            storeTadpoleEquations(7, nullptr);
            return closeSolutionSearch(status == ProfileStatus ? 5 : 15, mode, stage, 1000, nr);
        }
        std::printf("Aborted, but solutions at next stage\n");
        storeTadpoleEquations(9, nullptr);
        return closeSolutionSearch(15, mode, stage, 1000, nr);
    }
    if (r < -3) {
        bufferTadpoleProgressInfo("Nr. of unrelated solutions found: %d (type %d)", -3 - r,
                                  CI.type);
        storeTadpoleEquations(8, nullptr);
        return closeSolutionSearch(1, mode, stage, 11, nr);
    }
    bufferTadpoleProgressInfo("Unexpected return code %d", r);
    Alert("findTadpoleSolutionForQuartet", 1, 212404,
          "Invalid return code after solving equations");
    closeSolutionSearch(5, mode, stage, 1000, nr);
    return -2;
}

int runLoops(int interrupt) {
    PhaseClock clock(PhaseLoops);
    return Steps.loops(interrupt);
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
    const int o = quartet[4];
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
    case 0:
        Store.Stored = Store.Accept = Store.Solved = Store.Completed = Store.Aborted = 0;
        Store.ToNextStage = 1;
        return 0;
    case 1:
        return storeEquations();
    case 2:
        return Store.Stored ? 1 : -1;
    case 3:
        return compareEquations();
    case 4:
        return storeSolution(sol);
    case 5:
        Store.Accept = 0;
        return 0;
    case 6:
        Store.Completed = 1;
        Store.Aborted = 0;
        return 0;
    case 7:
        Store.Completed = 0;
        Store.Aborted = 1;
        Store.ToNextStage = 0;
        return 0;
    case 8:
        Store.Completed = Store.Aborted = 0;
        return 0;
    case 9:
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
    for (int x = 0; x < state().SD->Bnd; x++) {
        const int xc = conj[x];
        if (xc < x)
            continue;
        double r = 0, i = 0;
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
    auto close = [&](int rc, int pos) { return closeSolutionSearch(rc, mode, stage, pos, nr); };
    openRecord(mode);
    {
        PhaseClock clock(PhaseInit);
        if (Steps.hiddenSector(state().RHSs[at(nr)], stage) < 0)
            return close(2, 73);
    }
    int bounds = 0;
    {
        PhaseClock clock(PhaseFirstBounds);
        bufferTadpoleProgressInfo("Boundary analysis started");
        bounds = Steps.bounds();
        bufferTadpoleProgressInfo("First boundary analysis completed");
        bufferTadpoleProgressInfo("Number of active boundaries: %d", loopVariables());
    }
    if (bounds == -1) {
        printFailureReason("First boundary analysis");
        return close(2, 1);
    }
    // Bounds that leave at most one point have run the loops and handed their solutions on
    // already, in either mode: a comparison or a later search would hand them on again.
    if (bounds < -3) {
        if (mode != 2) {
            storeTadpoleEquations(1, nullptr);
            storeTadpoleEquations(8, nullptr);
        }
        return close(1, 3);
    }
    if (mode == 2)
        return closeByComparison(stage, nr);
    storeTadpoleEquations(1, nullptr);
    {
        PhaseClock clock(PhaseSecondBounds);
        if (Steps.improve(1000, false) == -1) {
            printFailureReason("after first bound analysis");
            storeTadpoleEquations(6, nullptr);
            return close(2, 6);
        }
    }
    int pre = 0, simple = 0;
    {
        PhaseClock clock(PhaseSimple);
        simple = Steps.simple(&pre);
        bufferTadpoleProgressInfo("Simple solution analysis finished");
    }
    if (simple > 0) {
        bufferTadpoleProgressInfo("Found %d simple solutions (type %d)", simple,
                                  currentCandidate().type);
        storeTadpoleEquations(8, nullptr);
        return close(1, 3);
    }
    bufferTadpoleProgressInfo("Starting tadpole loop analysis (MAXTIME=%d)", getMAXTIME());
    int kernel = 0;
    {
        PhaseClock clock(PhaseKernel);
        kernel = Steps.kernel();
    }
    if (kernel == -1) {
        printFailureReason("after kernel analysis");
        storeTadpoleEquations(6, nullptr);
        return close(2, 6);
    }
    int r = 0;
    // The loops without interruption count: the closing when they decide.
    auto shortLoops = [&]() -> std::optional<int> {
        r = runLoops(Unbounded);
        if (r == -1) {
            storeTadpoleEquations(6, nullptr);
            return close(2, 68);
        }
        if (r < -3) {
            storeTadpoleEquations(8, nullptr);
            return close(1, 68);
        }
        // An abort is an outcome of its own, not an invalid code.
        if (r != -2)
            Alert("findTadpoleSolutionForQuartet", 3, 212404,
                  "Invalid return code after solving equations");
        return std::nullopt;
    };
    if (kernel == -3)
        if (const auto rc = shortLoops())
            return *rc;
    {
        PhaseClock clock(PhaseFinalBounds);
        if (Steps.improve(1000000, true) == -1) {
            storeTadpoleEquations(6, nullptr);
            return close(2, 69);
        }
    }
    const double L = Steps.loopLength();
    bufferTadpoleProgressInfo("Loop length (using equations): %6.0f", L);
    if (L >= 1e9) {
        Print("Loops too long; trying anyway (length %15.0f)\n", L);
        r = runLoops(1000000);
        std::printf("RETURN CODE: %d\n", r);
        bufferTadpoleProgressInfo("Tadpole loop analysis finished");
        if (r == -1) {
            printFailureReason("solving tadpole conditions");
            storeTadpoleEquations(6, nullptr);
            return close(2, 6);
        }
    } else {
        if (const auto rc = shortLoops())
            return *rc;
        bufferTadpoleProgressInfo("Tadpole loop analysis finished");
    }
    return closeAfterLoops(r, pre, mode, stage, nr);
}

void printFailureReason(const char* step) {
    bufferTadpoleProgressInfo("No solution after %s; ", step);
    int kind = 0, d1 = 0, d2 = 0, d3 = 0;
    double length = 0;
    QueryFailureReason(&kind, &d1, &d2, &d3, &length);
    switch (kind) {
    case 1:
        bufferTadpoleProgressInfo("Equation nr %d is inconsistent with foregoing ones", d1);
        break;
    case 2:
        bufferTadpoleProgressInfo("Bound violation for dilaton equation, variable %d", d1);
        break;
    case 3:
        bufferTadpoleProgressInfo("Bound violation for equation %d, variable %d\n", d1, d2);
        break;
    case 4:
        bufferTadpoleProgressInfo("Bound violation for lin. comb. (%d,%d), variable %d", d1, d2,
                                  d3);
        break;
    case 5:
        bufferTadpoleProgressInfo("Loop search, length %-15.0f", length);
        break;
    case 6:
        bufferTadpoleProgressInfo("Candidate did not satisfy equation %d", d1);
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
