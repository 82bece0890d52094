// Equation collections: linear equations collected one at a time in reduced row echelon form,
// over the integers, modulo N, and modulo 2 as sparse lists of variables. Each insertion
// answers 1 (stored, independent), 0 (dependent) or -1 (inconsistent).
#pragma once

#include "numeric/Sorting.h"

#include <cstdint>
#include <vector>

// Integer equations: rows of an equation or inversion collection (see the initialisers in
// Sorting.h); the caller hands in the coefficients followed by the constant.
int CollectIntegerEquations(VectorSpace* storage, int* vector);
int CollectInversionEquations(VectorSpace* storage, int* vector);
int SolveIntegerEquations(VectorSpace* storage, int* solution);
int subtractVectorsToNullify(int size, int* vec1, int* vec2, int pos);
int NormalizeVector(int size, int* vector);

// Equations modulo N.
int CollectCyclicEquations(VectorSpace* storage, int* vector, int N);
int subtractVectorsToNullifyCyclically(int size, int* vec1, int* vec2, int pos, int N);
int NormalizeOnPosition(int size, int* vector, int pos, int N);
int cyclicInverse(int a, int modulus);
int testSolutionToCyclicEquations(VectorSpace* storage, int* vector, int N);

// Equations modulo 2 packed 64 entries to a word and reduced with exclusive or. The rows, their
// pivots and the answers are those of CollectCyclicEquations modulo 2 on an equation collection of
// as many variables, row for row: large systems (thousands of variables) are collected at a small
// part of the cost.
class PackedBinaryEquations {
public:
    // Empties the store for Nvar variables; the memory is kept for the next system.
    void reset(int Nvar);
    // Nvar + 1 entries, the coefficients then the constant, read modulo 2: 1 stored, 0 dependent
    // or trivial, -1 inconsistent (nothing stored).
    int collect(const int* vector);
    int rows() const { return static_cast<int>(pivots.size()); }
    int pivot(int r) const { return pivots[static_cast<std::size_t>(r)]; }
    // Row r as Nvar + 1 entries 0 or 1.
    void unpack(int r, int* out) const;
    void release();

private:
    std::uint64_t* rowWords(int r) { return bits.data() + static_cast<std::size_t>(r) * words; }
    int nvar = 0;
    std::size_t words = 0;
    std::vector<std::uint64_t> bits; // the stored rows, `words` each
    std::vector<std::uint64_t> scratch;
    std::vector<int> pivots;
};

// Equations modulo 2: equation k says that the variables of eqns[k] add up to rhs[k].
struct BinaryEquations {
    int nvar;
    int start_size;
    int neq;
    int* data;
    int** eqns;
    int* sizes;
    int* rhs;
    int* sweepcol;
};

BinaryEquations* initBinaryEquationCollection_OLD(int nvar);
void freeBinaryEquationCollection_OLD(BinaryEquations* BE);
int addBinaryEquationToCollection_OLD(int* eqn, int rhs, BinaryEquations* BE);
int subtractBinaryEquationsToNullify_OLD(int A, int B, int i, BinaryEquations* BE);
int addEntryToBinaryVector_OLD(int* vector, int maxsize, int entry, int action);
void reallocateBinaryEquation_OLD(BinaryEquations* BE, int lbl);
void printBinaryEquation_OLD(int* eqn, int rhs, const char* s);
void compareBinaryEquation_OLD(int* eqn1, int rhs1, int* eqn2, int rhs2);
