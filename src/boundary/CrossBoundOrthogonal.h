// The space of annulus vectors an exceptional invariant admits and how its enumerations run: the
// reduced basis that fixes some entries of an annulus vector from the free ones, the factors that
// turn the free entries into coefficient products, the squeeze of each loop level's range, and
// the pacing the boundary and NIM-representation enumerations share.
//
// Complex vectors hold N real parts, then N imaginary parts.
#pragma once

#include "boundary/CrossBoundSets.h"

// The reduced basis of the constraint rows into SBI's ImageVectors and tagged; max (or null)
// holds one loop maximum per primary and steers the pivots. The number of basis vectors; a part
// of them after a stop.
int initiateIshibashiOrthogonalSpace(int* max);
// 1 when every basis vector is orthogonal to the S rows of the Ishibashi primaries, 0 after the
// report of the first that is not, or after a stop.
int checkIshibashiOrthogonalSpace(int VectorCount);
// Mode 0 computes the Ishibashi primaries, the free columns and the factors of every free column
// in the coefficient products (nishi rows real, then nishi rows imaginary, ntags columns each);
// any other mode hands out the last results. Stopped, it leaves no factors (nishi and ntags 0).
void loadBasisFactors(int Size, int* tagged, double* ImageVectors, double** Factors, int** ishimap,
                      int** tagmap, int* nishi, int* ntags, int mode);
// The determined entries of A from the loop values, the free ones copied; false when one is not
// a non-negative integer.
bool completeAnnulusVector(int N, const int* loop, const SingleBoundaryInfo* info, int* A);
// The product of boundary coefficients of Ishibashi label k (position in ishimap) that annulus
// vector A implies, from the factors of loadBasisFactors.
void basisProduct(const double* F, int nishi, int ntags, const int* tagmap, const int* A, int k,
                  double* re, double* im);
// The range of Loop[index] from the outer levels, so that every coefficient product keeps its
// real part in [lowmin, 1] and its imaginary part in [ilowmin, ilowmax]. With Loop null it
// initialises: index is lowmin (0 diagonal, -1 off-diagonal), Data the record SBI.
void NimSqueeze(int Size, int index, int* Loop, int* Min, int* Max, int* TrueMin, int* TrueMax,
                void* Data);

// Processor-time marks of the enumerations, set by the drivers when their loops start.
extern double start_CPU;
extern double last_CPU;
// The points of the running enumeration in all, at most (its loop ranges before any squeeze);
// set by the drivers with the marks and shown with the count when "Continue?" is asked.
extern double enumerationSize;

// The pacing of one enumeration: the clock is read every interval-th point, the interval adapting
// to about a second of work, and "Continue?" is asked at most every 55 seconds. With a title, a
// terminal shows the points done on a progress line, renewed at most once a second. The count is
// 64 bits wide so that it cannot wrap.
struct LoopPacing {
    long long count = 0;
    long long interval = 10;
    int overflow = 0;
    const char* title = nullptr;
    double shown = 0.0; // the processor time of the last progress line
    void reset(const char* progressTitle = nullptr) {
        *this = LoopPacing{};
        title = progressTitle;
    }
    // Counts one point; false after a stop: Ctrl-C, or a declined question, which requests one.
    bool step(const char* routine, const char* label, int N, const int* loop);
};

// The loops of the searches that no pacing or progress display watches hear a stop at each of
// their points: the rows of the reduced basis and of its factors (one per primary, each a pass
// over all of them: minutes on a large product), and the loops run for one point of an
// enumeration or of the assembly (the sign choices of a candidate or of a pair of candidates,
// the integer points of a completion, the rows of a NIM representation), of which there may be
// millions. A loop callback that hears one returns StoppedLoops, which ends every loop around it.
constexpr int StoppedLoops = -5;
enum class SearchLoop {
    BasisRows,
    BasisChecks,
    BasisFactors,
    MoebiusSigns,
    PairSigns,
    GrowthSigns,
    CompletionPoints,
    NimRows,
    NimLinks
};
bool searchLoopStopped(SearchLoop loop);
// Called at each point of those loops (null: nothing), so that a test can stop them there.
void setSearchLoopProbe(void (*probe)(SearchLoop));

// What an enumeration callback keeps between its points: its pacing and the basis factors.
struct FactorEnumeration {
    LoopPacing pacing;
    double* F = nullptr;
    int* ishimap = nullptr;
    int* tagmap = nullptr;
    int nishi = 0;
    int ntags = 0;
    // Resets the pacing and computes the factors of the record's basis.
    void start(int N, const SingleBoundaryInfo* info, const char* title) {
        pacing.reset(title);
        loadBasisFactors(N, info->tagged, info->ImageVectors, &F, &ishimap, &tagmap, &nishi, &ntags,
                         0);
    }
};
