// Which candidate boundaries can share a set: their pairwise compatibility, the table of the
// maximal groups of compatible candidates, and the growth of boundary sets from the sign variants
// of a group's members.
#pragma once

#include "boundary/CrossBoundSets.h"

#include <memory>

extern int SignedBoundaryCount;

// The compatibilities of the K candidates and the table of their combinations.
void computeBoundaryOverlaps(int N, int K);
void getBoundSignLoopInfo(int N, int* minima, int* maxima, const double* B1, const double* B2,
                          const double* C);
int checkOrthogonality(int N, int* sign, void* data);
void getOverlappingSets();
// The table: row r has overlapLength(r) candidate numbers, increasing.
int overlapSetCount();
const int* overlapSet(int r);
int overlapLength(int r);
int overlapIsSubset(int r);
int candidatesCompatible(int i, int j);
// Every sign variant of candidate a offered to the list of sets.
void addSignedBoundaries(int a);
int addToBoundarySet(int N, int* sign, void* data);
// Offers v to the set held by link and to every later set; 1 when a set took it.
int addBoundarySolution(int a, int complex, double* v, std::unique_ptr<BoundarySet>* link);
