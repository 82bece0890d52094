// State and helpers shared by the source files of the module Equations; not for other modules.
#pragma once

#include "numeric/Equations.h"

#include <vector>

namespace equations_internal {

// The failure reason that QueryFailureReason hands out.
extern int REASON_CODE;
extern int REASON_INFO;
extern int REASON_INFO1;
extern int REASON_INFO2;
extern double REASON_INFOD;
// The caller's dump, run before an internal inconsistency is reported.
extern EQNDUMP dumpHook;

// Tolerance at the edges of a bound, where a rounded value still counts as inside.
constexpr double EdgeTolerance = 0.001;

double* row(EquationData* ED, int r);
double* independentRow(EquationData* ED, int b);
int satisfiesIndependent(EquationData* ED, int* point);
void printBox(int Nvar, int* Min, int* Max);
void printNonZeroEntries(int Size, const int* vector);

// The ints a kernel block of `vectors` vector rows over Ncol columns takes: the vector rows, as
// many work rows and one more set for the analyses, the per-variable arrays and a margin.
long long kernelBlockInts(long long vectors, int Ncol);
// How many of `wanted` kernel vectors a block may hold within `ints` ints (at least 1).
int kernelVectorsFitting(int wanted, int Ncol, long long ints);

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

private:
    bool on = false;
    int Ncol = 0;
    int R = 0;
    int valid = 0;              // levels up to this one have current sums in `outer`
    std::vector<double> margin; // per row: what L may exceed 0 by at an accepted candidate
    std::vector<double> coeff;  // level-major: coeff[k·R + r]
    std::vector<double> least;  // least[k·R + r]: minimum of row r over the levels from k on
    std::vector<double> outer;  // outer[k·R + r]: row r over the levels before k
};

// Switches the range cuts of DiophLoops (on by default), so that tests can compare the
// search with the full loops.
void enableLoopPruning(bool on);

// Makes sure a guarded array holds at least n elements without moving its end guard inward.
template <class T> T* holdAtLeast(GuardedArray<T>& a, int n) {
    if (!a.reserved() || a.X_oldsize < n)
        return a.reserve(n);
    return a.X;
}

} // namespace equations_internal
