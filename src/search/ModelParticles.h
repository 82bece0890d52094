// The particle rows of a generic standard-model candidate and its decomposed spectrum: every
// chiral state of the stacks a, b, c, d in SM as a row of 21 ints (representations, 6Y, stack
// charges, the parts of Y), collected, sorted into quarks, leptons, Higgs candidates and exotics,
// and printed.
#pragma once

#include "numeric/Sorting.h"

#include <cstdio>

struct SMinfo;

// Entries of a particle row.
inline constexpr int ParticleRowSize = 21;
inline constexpr int ParticleKindEntry = 19;
inline constexpr int ParticleMultiplicityEntry = 20;
// A row's 6Y when Y Norm is not a multiple of Norm/6.
inline constexpr int UndividedHypercharge = -99999;

// The row of a bifundamental of pair index (ab, ac, ad, bc, bd, cd) with intersection count
// value (type 1 for x y*, -1 for x y), blocks e1, e2 of stacks c and d; its multiplicity, 0 for
// no state (w untouched).
int SM_multiplet(const SMinfo& SM, int index, int value, int type, int e1, int e2, int* w);
// The row of the antisymmetric (type -1) or symmetric (type 1) tensors of stack index with count
// value; e1 picks block 0, both blocks or block 1 of stacks c and d.
int SM_tensor(const SMinfo& SM, int index, int value, int type, int e1, int* w);
// Sets the row's kind from its representations and its multiplicity, and adds it.
void addToOrderedSpectrum(VectorSpace* OrderedSpectrum, int* w, int mult);
// Copies the rows of spectrum with a non-zero count and (SU(3), SU(2), 6Y) = (r1, r2, Y).
void addParticleTypeToOrderedCollection(VectorSpace* spectrum, VectorSpace* OrderedSpectrum, int r1,
                                        int r2, int Y);
char* ParticleType(const int* w, char* name);
void printParticleData(const SMinfo& SM, int nr, const int* w, FILE* ofp, int lbl);
void printDecomposedSpectrum(const SMinfo& SM, VectorSpace* OrderedSpectrum, FILE* ofp);
// Both particle collections of the model in SM, its decomposed spectrum and its anomaly checks.
void printDetailedStandardModelData(const SMinfo& SM, FILE* ofp);
// The collections the last printDetailedStandardModelData built: counted 19-int rows and the
// ordered 21-int rows.
VectorSpace* getModelSpectrum();
VectorSpace* getOrderedModelSpectrum();
