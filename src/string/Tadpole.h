// Tadpole conditions of the current orientifold: the parameters that steer them, the solver flags
// they set, the criteria report, and the checks that make an orientifold usable for them.
#pragma once

#include "base/Terminal.h"

#include <array>
#include <complex>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

// ---- Parameters, criteria and flags ----

void initializeTadpole();
// Sets the solver flags from "Tadpole completeness", then prints the criteria: through Print on
// standard output, written directly into any other file.
void printTadpoleCriteria(FILE* ofp);
// The criteria are printed (and the flags set) once after every change of a steering parameter.
void printTadpoleCriteriaOnce();
int criteriaPrinted();
void tadpoleSearchParametersChanged();
void BoundarySelectionCriteriaChanged();
void BoundarySelectionChanged();
int getBoundarySelectionCounter();

extern int SingleSolution;
extern int SimplestOnly;
extern int FullSol;

// ---- The orientifold ----

// 1 when the current orientifold can carry tadpole equations, 0 (with a report) when not; 0
// without one when stopped.
int initTadpole();
// True once after initTadpole was declined at its space-time question.
bool takeTadpoleRefusal();
// Sign of the real part of the identity crosscap coefficient: 1, -1 (reported) or 0.
int getTadpoleFlip();
// 1 when a massless field has a non-zero annulus coefficient between a and a, or (beyond the
// identity) between a and its conjugate.
int SelfIntersection(int a);
// The orientifold's boundary conjugates and group types, valid after initTadpole returned 1.
const int* getAnnulusConjugates();
const int* getTadpoleGroupTypes();

// ---- Boundary selection ----
// Without a selection every boundary counts as active and none as fixed. A selection made under
// another bulk invariant is replaced by one with every boundary active. What was fixed or switched
// is kept by label: each orientifold the equations are built on pairs it with its own conjugates.

namespace tadpole {
// One request of a selection: a label switched on or off, or fixed to a multiplicity.
struct SelectionStep {
    int label;
    int value;
    bool fix;
};
} // namespace tadpole

// a = -3 every boundary active, -2 none, -1 no selection. Returns 0.
int initActiveBoundaries(int a);
int ActiveBoundaries(int a);
// The fixed multiplicity of a, or -1.
int FixedVariables(int a);
// a and its conjugate; only on an orientifold that can carry tadpole equations.
void setActBound(int a, int value);
// Fixes a and its conjugate (the first value stays); 0 when refused.
int setFixVar(int a, int value);
void setRequireConfinement(int i);
int getRequireConfinement(int a);
int getFixedVariables();
const int* getFixedVariableList();
int activeBoundarySelection();
// Puts back, when it ends, the selection in force when it was made: a solver that builds a
// selection for each candidate of a scan leaves the user's own in place, and with it the system
// the next request builds. So does the answer "Stop" to a question asked meanwhile.
class KeptBoundarySelection {
public:
    KeptBoundarySelection();
    ~KeptBoundarySelection();
    KeptBoundarySelection(const KeptBoundarySelection&) = delete;
    KeptBoundarySelection& operator=(const KeptBoundarySelection&) = delete;

private:
    void restore();
    std::vector<int> active_, fixed_, confinement_, fixedList_;
    std::vector<tadpole::SelectionStep> steps_;
    int set_ = 0, anyConfinement_ = 0, stamp_ = -2, startActive_ = 1;
    std::array<int, 4> resolvedFor_{};
    UndoneAtStop atStop_{[this] { restore(); }};
};
// The width of the label column of the group-type listing for Nbnd boundaries.
int cpLabelWidth(int Nbnd);
void browseCP();

// ---- The equations ----
// Two rows per massless Ishibashi label (real and imaginary part): the loop variables weighted by
// their reflection coefficients plus the constant column cancel. Cached per bulk invariant,
// orientifold, boundary selection and string reading.

struct EquationData;
struct OrientifoldInfo;

// Sizes the loop-variable maps for the bulk invariant and refreshes the search context's counts.
void allocTadpoleInfo();
int findTadpoleEquations();
int getLoopVariables();
void restrictLoopVariables();
// Renumbers the loop variables by a random permutation, then checks that CPToLoop and LoopToCP
// are still inverse ("ERROR!!!!" for each variable where not).
void randomizeVariables(std::span<int> CPToLoop, int* LoopToCP, int* SolutionGroupTyps, int Nvar);
// With 1 the loop variables are numbered at random and the rows left unnormalised; returns the
// previous value, so that a caller can restore it.
int setUseRandom(int value);
int getTadpoleEquation(double* eqns, int bulklbl, int* Data);
int computeTadpoleEquations();
int getTadpoleEquations();
int RemoveIdenticalBoundaries(int diffgrp);
int CheckTadpoleEquations(int* LoopOut);
// A tadpole left by fixed multiplicities at an Ishibashi label: what the branes and the O-plane
// contribute, and their sum.
struct UncancelledTadpole {
    int label;
    std::complex<double> total;
    std::complex<double> branes;
    std::complex<double> orientifold;
};
// The tadpoles the fixed multiplicities leave uncancelled, when they are all the last build held
// (no loop variable) and it came out inconsistent; empty otherwise.
std::vector<UncancelledTadpole> uncancelledTadpoles();
// The first tadpole that multiplicities per boundary label (a unitary pair carries its
// multiplicity at both labels) leave uncancelled, summed over the boundaries from the reflection
// and crosscap coefficients, not read from the rows of the last build; nothing when they cancel
// them all, or when there is no whole system to name the massless labels.
std::optional<UncancelledTadpole> tadpoleLeftBy(const int* CPmults);
int checkTadpoleSolution(int* LoopOut);
int getTadcols();
void printTadpoleEquations(int lbl);
EquationData* getTadpoleEquationPointer();
// False after a build that a stop or a failure cut short: the rows, columns and bounds then need
// not belong together, and no solver may read them until a build completes.
bool tadpoleEquationsWhole();
int getNumberOfLoopVariables();
const int* getActiveEquations();
const int* getCPToLoop();
const int* getLoopToCP();
const int* getSolutionGroupTypes();
int convertLoopLabelToCPLabel(int i);
int getTadpoleEquationCounter();
// The real part of the vacuum's reflection coefficient at each boundary, the tension of one brane
// on it, as getCurrentReflectionCoefficient gives it; kept for the theory, the simple-current
// invariant and the use of orbits. Empty under an exceptional invariant, whose boundary data the
// user may replace: its tensions are read at each use.
std::span<const double> keptBraneTensions();

// ---- Chan-Paton data ----

// One brane configuration: stacks on boundaries of one orientifold with their multiplicities.
struct ChanPatonData {
    OrientifoldInfo* OI = nullptr;
    std::vector<int> CPmults; // multiplicity per boundary label
    int Nbnd = 0;
    int Nfix = 0;    // fixed stacks, first in Active
    int Nactive = 0; // stacks
    // Per stack; a record computed from a solution keeps one spare slot for a further stack.
    std::vector<int> Active, Types, dims, equivalences;
    // Per boundary label its gauge-group factor, -1 without branes; a unitary pair shares one.
    std::vector<int> CPlabelsToGroupFactors;
    int mode = 0;
};

ChanPatonData* generateChanPatonData(int Nlabel, OrientifoldInfo* OI, const int* vars,
                                     const int* mults);
ChanPatonData* computeChanPatonData(const int* sol);
void LoopsToCPLabels(const int* soln, int* CPmults);
// The loop-variable vector (last entry 1) of multiplicities per label; null when they are not
// valid for the current selection. The vector is reused by the next call.
int* CPlabelsToLoops(const int* ChanPaton, const int* CPmap, int Nvarp);

// ---- Progress buffer ----
// The searches collect a report of each tadpole attempt; a line with "....." is a time marker,
// later lines carry the CPU time since it.

void initTadpoleProgressInfo();
void bufferTadpoleProgressInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void resetTadpoleProgressInfo();
int checkTadpoleProgressInfo(const char* s);
const char* getTadpoleProgressInfo();
// Back to the state the process starts with: no buffer, buffering off; the buffer otherwise
// keeps the room it has grown to for the rest of the run.
void resetTadpoleProgressState();
