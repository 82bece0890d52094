// "search NIMrep": the entries a NIM-representation can have are enumerated in two passes
// (diagonal, then off-diagonal), pruned by link consistency and the fusion rules, spread into
// single rows, assembled into matrices and analysed; a table of all solutions ends it.
#include "boundary/CrossBoundSearch.h"

#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundNim.h"
#include "boundary/CrossBoundOrthogonal.h"

#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/Loops.h"

#include <algorithm>
#include <cstdio>

namespace crossbound_internal {

OwnedVectorSpace UNIMreps{"UNIMreps", 20};
OwnedVectorSpace KnownNIMrepVectors{"KnownNIMrepVectors", 20};
int NIMrepCount = 0;
int S_NIMrepCount = 0;
int U_NIMrepCount = 0;

} // namespace crossbound_internal

using namespace crossbound_internal;

namespace {

std::vector<int> loopBuffer; // "min": minima, maxima, loop values

int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

// "Orientifold" is off while the search runs, written without its change action, and back to
// its value on every way out (also the answer "Stop" to a question).
class OrientifoldOff {
public:
    OrientifoldOff() : saved(OrientifoldSwitch ? *OrientifoldSwitch : 1) {
        if (OrientifoldSwitch)
            *OrientifoldSwitch = 0;
    }
    ~OrientifoldOff() { restore(); }
    OrientifoldOff(const OrientifoldOff&) = delete;
    OrientifoldOff& operator=(const OrientifoldOff&) = delete;

private:
    void restore() const {
        if (OrientifoldSwitch)
            *OrientifoldSwitch = saved;
    }
    int saved;
    UndoneAtStop atStop{[this] { restore(); }};
};

// Maxima of the free columns from the given absolute maxima, capped by maxloop; false when a
// cap cut one.
bool loopMaxima(int N, int maxloop, const int* absolute, int* Min, int* Max) {
    bool all = true;
    for (int i = 0; i < N; i++) {
        Min[i] = 0;
        if (SBI.tagged[i] != -1) {
            Max[i] = 0;
            continue;
        }
        Max[i] = std::min(maxloop, absolute[i]);
        if (Max[i] < absolute[i])
            all = false;
        if (infoLevel() >= 3)
            Print("Absolute maximum for A^%d_(diag): %d (actual maximum %d)\n", i, absolute[i],
                  Max[i]);
    }
    return all;
}

void stepHeading(const char* heading, int N, const int* Max, bool note) {
    if (infoLevel() < 1)
        return;
    Print("%s", heading);
    PrintVec(N, Max, "Loop maxima: ");
    if (note)
        Print("Note: Vanishing entries are computed, not scanned\n");
    std::fflush(stdout);
    Print("\n");
}

// One enumeration pass; false when the command has to end.
bool enumerate(int N, int* Min, int* Max, int* Loop, double squeezeAbove, int lowmin) {
    const double length = getLoopLength(N, Min, Max);
    enumerationSize = length;
    const bool squeeze = length > squeezeAbove;
    if (squeeze && (infoLevel() >= 1 || length > 100000))
        Print("Using squeeze method\n");
    NimSqueeze(N, lowmin, nullptr, nullptr, nullptr, nullptr, nullptr, &SBI);
    const int result = NestedLoops(N, Min, Max, Loop, &SBI, squeeze ? NimSqueeze : nullptr,
                                   testCandidateNIMrepVector);
    whipe(); // the progress line of the pass
    return result >= -2 && !stopSignal;
}

void reportMissingKnownVectors(int N) {
    VectorSpace* known = &KnownNIMrepVectors.space;
    for (int r = 0; r < rowCount(known); r++) {
        const int* v = rowOf(known, r);
        bool found = false;
        for (int c = 0; c < BoundCandCount && !found; c++)
            found = compareVec(N, v, candidateAnnulus(c)) != 0;
        if (!found)
            PrintVec(N, v, "NOT FOUND");
    }
}

void reduceUntilStable() {
    while (!stopSignal && reduceNIMrepInfo() == 1) {
    }
}

void printFinalTable(int N, bool allFound) {
    Print("******************** FINAL ANALYSIS **************************\n");
    Print("Total number of NIMreps found: %d\n", NIMrepCount);
    Print("Total number of S-NIMreps found: %d\n", S_NIMrepCount);
    Print("Total number of U-NIMreps found: %d\n", U_NIMrepCount);
    Print("List of solutions:\n");
    Print("NIM  S-NIM  KBC  Real  Orient. K[0]   Trace   Klein bottle\n");
    VectorSpace* rows = &UNIMreps.space;
    for (int r = 0; r < rowCount(rows); r++) {
        const int* u = rowOf(rows, r);
        Print("%2d  %3d", u[0], u[1]);
        Print("%s", u[2] == 1 ? "      --" : "      OK");
        Print("%s", u[3] == 1 ? "   --" : "   OK");
        Print("%s", u[4] == 1 ? "     --" : "     OK");
        Print("%s", u[5] == 1 ? "     <0   " : "     OK   ");
        Print("%s", u[6] == 1 ? "   --   " : "   OK   ");
        for (int i = 0; i < N; i++)
            Print("%2d", u[7 + i]);
        Print("\n");
    }
    if (allFound && Capacity_exceeded == 0)
        Print("All solutions were found\n");
    else
        Print("There may be additional solutions\n");
    Print("**************************************************************\n");
}

// The search; made receives what the conversion of a simple-current invariant changed.
void searchNIMrep(int MAXLOOP, ExceptionalConversion* made) {
    resetBoundaries();
    initVectorCollection(&KnownNIMrepVectors.space, 1, 20);
    Capacity_exceeded = 0;
    if (currentBulk()->simpleCurrentInvariant) {
        Print("Simple current invariant; Boundaries already known.\n");
        Print("This invariant will be treated as exceptional.\n");
        // The closed-form boundaries give every entry the search must find.
        if (initializeOrientedOpenString() == 0)
            storeNIMrep();
        *made = convertToExceptional();
    }
    // Stamped after the conversion, which starts a new bulk generation.
    BoundCandUse = 3;
    BoundCandMIPF = QueryBulkInvariant();
    OrientifoldOff off;
    if (initializeOrientedOpenString() == 1)
        return;
    NIMrepCount = S_NIMrepCount = U_NIMrepCount = 0;
    const int N = getTotalPrimaries();
    loopBuffer.assign(4 * static_cast<std::size_t>(N) + 10, 0);
    int *Min = loopBuffer.data(), *Max = Min + N, *Loop = Min + 2 * N;
    const int* absolute = getAbsMax();
    std::vector<int> weights(absolute, absolute + N);
    initVectorCollection(&UNIMreps.space, N + 7, 20);
    checkIshibashiOrthogonalSpace(initiateIshibashiOrthogonalSpace(weights.data()));
    // The basis takes minutes on a large product.
    if (stopSignal)
        return;

    bool allFound = loopMaxima(N, MAXLOOP, weights.data(), Min, Max);
    Max[0] = 1;
    stepHeading("\n### First step: find all vectors A^i that can appear as diagonal boundaries\n",
                N, Max, true);
    start_CPU = last_CPU = CPUTime();
    Min[0] = Max[0] = 1;
    testCandidateNIMrepVector(N, nullptr, &SBI);
    if (!enumerate(N, Min, Max, Loop, 1000.0, 0))
        return;
    if (infoLevel() >= 1)
        Print("--- Number of diagonal boundary candidates: %d\n", BoundCandCount);

    const int* offdiagonal = getOffdiagonalAbsMax();
    allFound = loopMaxima(N, MAXLOOP, offdiagonal, Min, Max) && allFound;
    Min[0] = Max[0] = 0;
    const int D = BoundCandCount;
    stepHeading(
        "\n### Second step: find all vectors A^i that can appear as off-diagonal boundaries\n", N,
        Max, false);
    if (!enumerate(N, Min, Max, Loop, 10000000.0, -1))
        return;
    if (infoLevel() >= 1)
        Print("\n--- Number of off-diagonal boundary candidates: %d\n", BoundCandCount - D);
    reportMissingKnownVectors(N);
    if (infoLevel() >= 4)
        PrintBoundaryLinkInfo();

    if (infoLevel() >= 1)
        Print("\n### Third step: Removal of unusable boundaries\n");
    NIMrepConjugates.assign(static_cast<std::size_t>(BoundCandCount) + 10, -1);
    for (int c = 0; c < BoundCandCount; c++)
        NIMrepConjugates[static_cast<std::size_t>(c)] = findConjugateBoundaryCandidate(c, N);
    reduceUntilStable();
    if (stopSignal)
        return;

    if (infoLevel() >= 1)
        Print("\n### Fourth step: Removal of unusable boundaries using NIMrep condition\n");
    reduceBoundariesUsingFusionRepresentation(N);
    reduceUntilStable();
    if (infoLevel() >= 4)
        PrintBoundaryLinkInfo();
    if (stopSignal)
        return;

    if (infoLevel() >= 1)
        Print("\n### Fifth step: Finding good row combinations\n");
    findGoodCombinations2(N);
    if (stopSignal)
        return;

    if (infoLevel() >= 1)
        Print("\n### Sixth step: Building NIMreps\n");
    buildNIMrep();
    // A part of the NIM-representations is no analysis of them all.
    if (stopSignal)
        return;
    printFinalTable(N, allFound);
}

} // namespace

void attemptNIMrep(int MAXLOOP) {
    ExceptionalConversion made;
    searchNIMrep(MAXLOOP, &made);
    // A stopped search keeps none of its candidates, and a simple-current invariant it took for
    // an exceptional one is simple-current again, as before the search.
    if (stopSignal) {
        resetBoundaries();
        undoExceptionalConversion(made);
    }
}
