// The candidate boundaries of an exceptional invariant: the store of the candidates found so far,
// the callbacks that test each diagonal annulus vector of an enumeration, and the tests of a
// vector as a boundary by itself or beside the members of a set.
//
// Complex vectors hold N real parts, then N imaginary parts.
#pragma once

#include "boundary/CrossBoundSets.h"

// The candidates: candidate k at 2N k in the store.
extern int BoundCandCount;
double* boundaryCandidate(int k);
// 1 when some imaginary part is not zero.
int isComplexBoundary(int N, const double* v);
// The number of primaries the stored candidates have; 0 for an empty store.
int boundaryCandidateWidth();

// For every primary i the largest diagonal annulus value, Re S(0, i) / Re S(0, 0); valid until
// the next call.
int* getAbsMax();
// The evaluation callbacks of the two enumerations; data is SBI. Called with a null loop vector
// they initialise and return 0.
int testCandidateBoundary(int N, int* loop, void* data);
int testCandidateBoundaryInRange(int N, int* loop, void* data);
// Norm and, with "Orientifold" on, the Moebius sign loop of the candidate in info->Bound with
// annulus A; the number of sign choices accepted.
int analyseCandidateBoundary(int N, SingleBoundaryInfo* info, const int* A, void* data);
int testCandidateMoebius(int N, int* sign, void* info);
// The new candidate's number, or -1 when it or its conjugate is stored already.
int addBoundaryCandidate(int N, const double* vector);
// Appends without look-up; the new candidate's number.
int appendBoundaryCandidate(int N, const double* vector);
int checkConjugatePresence(int N, const double* vector);
// Each component made positive, except those whose sign the crosscaps fix.
void copyToUnsigned(int N, double* target, const double* source);
void PrintNewBoundaryCandidate(int N, const double* vector, const SingleBoundaryInfo* info);
// 1 when v can be a boundary by itself, or be added to the set.
int CheckNewBoundary(int N, const double* v);
int CheckAdditionalBoundary(const BoundarySet* set, const double* v);
