// Comparison of the stored complete boundary sets: the annulus table of a set, the reordering of
// one set's boundaries that makes two tables agree, and the phase relating two similar sets.
#pragma once

#include "boundary/CrossBoundSets.h"

#include <vector>

// The annuli A_i(a, b) of a loaded set, N x L x L, with the conjugate of every boundary.
struct AnnulusTable {
    std::vector<int> A;
    std::vector<int> BC;
    int N = 0;
    int L = 0;
    int at(int i, int a, int b) const;
};

// Loads set quietly and fills its table.
void storeAnnulus(const CompleteBoundarySet& set, AnnulusTable* table);
// Refines the class labels: a position whose value differs from an earlier one of its class
// starts a new class, joined by every later position with its value.
void AddGrading(int size, int* labels, const int* values);
// The first permutation of two's boundaries within classes of equal annulus data that makes the
// tables agree; empty when there is none.
std::vector<int> attemptBoundaryReorder(const AnnulusTable& one, const AnnulusTable& two);
void compareBoundaryPhases(const CompleteBoundarySet& one, const CompleteBoundarySet& two,
                           const int* permutation);
// 1 when the sets are similar and their annuli agree, possibly after a permutation.
int CompareBoundarySets(const CompleteBoundarySet& one, const CompleteBoundarySet& two);
// Every stored set with every set after it in the list.
void CompareAllBoundarySets();
// The quarter turns q (0 to 3) from (R2, I2) to (R1, I1): a negative state takes q and gives 0,
// otherwise 1 when q differs from the state; 0 for the state -2 or a zero (R2, I2), 2 after the
// report of a phase that is no quarter turn.
int getRelativePhase(int* phase, double R1, double I1, double R2, double I2);
