// The stages of the NIM-representation search: its candidate entries and their links, their
// reduction by link consistency and the fusion rules into single rows, the assembly of whole
// matrices from those rows, and the analysis of each matrix with its boundary conjugations. The
// records and matrices are those of crossbound_internal (CrossBoundInternal.h); the command's
// entry, attemptNIMrep, is in CrossBoundSearch.h.
#pragma once

#include <memory>

struct VectorSpace;

namespace crossbound_internal {
struct NIMrepBoundary;
}

// ---- Candidate entries and their links ----

std::unique_ptr<crossbound_internal::NIMrepBoundary> newNIMrepInfo(int type);
// Releases the records of every candidate.
void freeNIMrepInfo();
// The new candidate's number, or -1 when an equal candidate is stored.
int addNIMrepCandidate(int Size, const double* SolR);
// The evaluation callback of both enumeration passes; data is SBI. A null loop initialises.
int testCandidateNIMrepVector(int Size, int* inloop, void* data);
// The loop maxima of the off-diagonal pass; valid until the next call.
int* getOffdiagonalAbsMax();
int getLinkMaximum(int Size, int A, int B);
int findConjugateBoundaryCandidate(int m, int Size);
void PrintBoundaryLinkInfo();

// ---- Reduction into single rows ----

// N_ij^k at (i N + j) N + k for the current theory; rebuilt when the theory changes.
const int* NIMrepFusionTable(int N);
// The number of leading diagonal candidates.
int findLastDiagonalBoundary(int Size);
// One link-consistency pass; 1 when anything changed.
int reduceNIMrepInfo();
// For every diagonal candidate the fillings of its matrix row that meet the fusion rules.
void reduceBoundariesUsingFusionRepresentation(int Size);
// F[i][j] = sum_k N_ij^k A_a[k], row-major N x N; valid until the next call.
int* getFusionMatrix(int Size, int a);
int getNewLoopMinimum(int MAX, int factor);
int getNewLoopMaximum(int MIN, int factor);
// The single-row candidates (rows of 2L: entries, then column types) of every solution.
void findGoodCombinations2(int Size);
void addTrivialBoundarySolution(int i);
int singleRowCandidateCount();
const int* singleRowCandidate(int r);

// ---- Assembly of matrices ----

// Every matrix built from the single-row candidates, each analysed.
void buildNIMrep();
int checkNewNIMrepRow(int** matrix, int row, const int* diags, int Nb);
int checkNIMrep(int** matrix, int Nb);

// ---- Analysis of a matrix ----

void analyseNIMrep(int** matrix, int Nb);
void printNIMrepForMatrix(int** matrix, int Nb);
// Every boundary conjugation of the matrix into the collection (rows of Nb).
void findBoundaryConjugations(int** matrix, int Nb, VectorSpace* conjugations);
VectorSpace* generateNIMrepSymmetries(int** matrix, int Nb);
int checkNIMrepPermutation(int** matrix, const int* perm, int Nb);
// Keeps the first of every class of conjugations related by a symmetry; the counts of the
// stabilising symmetries of the kept ones, then their lists (room for every symmetry each).
int* removeEquivalentBoundaryConjugations(int Nb, VectorSpace* conjugations, VectorSpace* Perms);
void analyse_S_NIMrep(int** matrix, int Nb, VectorSpace* conjugations, VectorSpace* Perms,
                      int* work);
// The annulus vectors of the current simple-current boundaries, each pair a, b.
void storeNIMrep();
