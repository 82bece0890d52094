// State and helpers shared by the source files of the module Equations; not for other modules.
#pragma once

#include "numeric/Equations.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace equations_internal {

// The reason of the last failure, as lastFailureReason hands it out.
extern FailureReason failure;
// The caller's dump, run before an internal inconsistency is reported.
extern EQNDUMP dumpHook;

// Tolerance at the edges of a bound, where a rounded value still counts as inside.
constexpr double EdgeTolerance = 0.001;

double* row(EquationData* ED, int r);
double* independentRow(EquationData* ED, int b);
int satisfiesIndependent(EquationData* ED, int* point);
void printBox(int Nvar, int* Min, int* Max);
// The independent rows of ED optimised into ED->OptimizedEquations over the box Min/Max
// (OptimizeEquationUse: vars per row, Max of each determined variable set to its Min); the
// previous call's result when the rows, the box and the excluded rows are the same.
void optimizeIndependentRows(EquationData* ED, int* Min, int* Max, int* favorites, int* vars,
                             int verbosity);
void printNonZeroEntries(int Size, const int* vector);

// The spent working rows of getIndependentEquations go back to the system from this many bytes
// on; smaller spans stay resident for the next system.
constexpr std::size_t ReleasedRowsFrom = std::size_t{32} << 20;
constexpr bool releasesRows(std::size_t bytes) {
    return bytes >= ReleasedRowsFrom;
}

// The ints a kernel block of `vectors` vector rows over Ncol columns takes: the vector rows, as
// many work rows and one more set for the analyses, the per-variable arrays and a margin.
long long kernelBlockInts(long long vectors, int Ncol);
// How many of `wanted` kernel vectors a block may hold within `ints` ints (at least 1).
int kernelVectorsFitting(int wanted, int Ncol, long long ints);

// The linear relaxation of boxes lower ≤ x ≤ upper (finite bounds) under fixed rows A·x ≤ b.
class BoxRelaxation {
public:
    // The rows: m of n entries, row-major.
    void start(int m, int n, const double* A, const double* b);
    // True when the relaxation of the box has no point; y then holds non-negative multipliers
    // of the rows (largest 1) whose combination exceeds its bound everywhere on the box, as far
    // as floating point tells.
    bool empty(const double* lower, const double* upper, std::vector<double>& y);
    // The multiply-adds of the last call.
    long long cost() const { return work; }

private:
    void refresh();
    void basicValues();
    void applyInverse(const double* v, double* out);
    double clamped(int j, double v) const;
    void formColumn(int j);
    void setBox(const double* l, const double* u);
    bool priceRows();
    double reducedCost(int j) const;
    int entering(bool bland);
    double room(int i, double rate, double* at) const;
    bool step(int j);
    void pivot(int r);
    bool certificate(std::vector<double>& y) const;

    int rows = 0;
    int structural = 0;
    int cols = 0;
    int pivotsSinceRefresh = 0;
    int cursor = 0;     // where the pricing of the next step starts
    bool fresh = false; // the inverse and the basic values belong to the current basis
    long long work = 0;
    std::vector<double> columns, bound; // the rows as given, column-major
    std::vector<double> inverse;        // of the basis, rows × rows
    std::vector<double> beta;           // the basic values
    std::vector<double> alpha, price;   // a column through the inverse; the row prices
    std::vector<double> lower, upper, value, reduced;
    std::vector<int> basic;
    std::vector<int> open; // columns that may move
    std::vector<std::pair<int, double>> moves;
    std::vector<char> isBasic;
};

// Cuts the ranges of the search loops to the values that may still lead to an accepted
// candidate: every determined variable a non-negative whole number.
class LoopPruning {
public:
    // Takes the rows for a search over the box Min/Max: the optimised rows with the variables
    // VarsFromEqs they determine, and the independent rows. Off when the tables would be too
    // large.
    void start(EquationData* ED, const int* VarsFromEqs, const int* Min, const int* Max);
    void stop() { on = false; }
    bool active() const { return on; }
    // Narrows the inclusive range [*lo, *hi] of level `index`, whose outer levels hold their
    // current values in Loop; an empty result has *lo > *hi.
    void narrow(int index, const int* Loop, int* lo, int* hi);
    // The loops moved without asking for ranges: the sums of the outer levels are formed anew.
    void forget();
    // Rows that the linear relaxation has added so far.
    int cutsAdded() const { return cutCount; }

private:
    void rangeFromRows(int index, double* low, double* high) const;
    void sumOuterLevels(int index, const int* Loop);
    void sumLeast(int r);
    void startRelaxation();
    bool relaxationEmpty(int level, const int* Loop);
    bool addCut(int level, const int* Loop);

    bool on = false;
    int Ncol = 0;
    int R = 0;          // rows in use
    int base = 0;       // rows from the system; cuts follow them
    int pivots = 0;     // the first rows: one per determined variable
    int stride = 0;     // row capacity
    int valid = 0;      // levels up to this one have current sums in `outer`
    int lastLevel = -1; // of the previous call; a deeper one means a new node
    int nextCut = 0;    // the cut a full table replaces next
    int cutCount = 0;
    double credit = 0.0; // work the relaxation may still spend
    std::vector<int> boxMin, boxMax;
    std::vector<double> margin; // per row: what L may exceed 0 by at an accepted candidate
    std::vector<double> size;   // per row: the magnitude of its terms over the box
    std::vector<double> coeff;  // level-major: coeff[k·stride + r]
    std::vector<double> least;  // least[k·stride + r]: minimum of row r over the levels from k on
    std::vector<double> outer;  // outer[k·stride + r]: row r over the levels before k
    bool relaxing = false;      // the relaxation is set up
    BoxRelaxation relaxation;
    std::vector<double> lpLower, lpUpper, multipliers, scratch;
    std::vector<int> lpColumns;
};

// Switches the range cuts of DiophLoops (on by default), so that tests can compare the
// search with the full loops.
void enableLoopPruning(bool on);
// The rows the relaxation added in the last search of DiophLoops.
int loopPruningCuts();

// Makes sure a guarded array holds at least n elements without moving its end guard inward.
template <class T> T* holdAtLeast(GuardedArray<T>& a, int n) {
    if (!a.reserved() || a.X_oldsize < n)
        return a.reserve(n);
    return a.X;
}

} // namespace equations_internal
