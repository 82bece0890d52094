// The Moebius and Klein bottle solve of a complete boundary set or of a NIM-representation: the
// Moebius equations modulo a prime with the annulus they read and their checks, and the Klein
// bottle that each Moebius solution fixes. The command's entry is searchMoebius (CrossBound.h).
//
// Moebius vectors hold N L ints: M_{i,b} of primary i and boundary b at b N + i.
#pragma once

#include <span>

struct IntegerList;
struct VectorSpace;

namespace crossbound_internal {

// Y(i, j, k) of the current theory at (i N + j) N + k, rebuilt when the theory changes.
const int* PfusionTable();
// The NIM-representation result rows of setMoebiusNIMrepData; null outside that search.
VectorSpace* moebiusResultRows();
// The Klein bottle read off N stored integer rows that each hold one unknown: 1 and K filled,
// 0 when a constant is not divisible by its coefficient, -3 when a row holds more unknowns.
int readKleinBottleRows(VectorSpace* rows, int N, int* K);

} // namespace crossbound_internal

// The Moebius and Klein bottle equations of a complete boundary set (no annulus matrix; the
// boundary conjugates as permutation) or of a NIM-representation (annulus_matrix[a][b] numbers
// an annulus row). The number of Moebius solutions; 0 also after a reported failure.
int SolveForMoebius(int** annulus_matrix, int* permutation, VectorSpace* Perms, IntegerList* Symms,
                    int* Envelop, int modulus, int pass);
// The Klein bottle of one Moebius solution: 1 found, 0 none consistent, -3 the equations fail.
// mat non-null marks a NIM-representation, whose result row receives the flags.
int SolveForKlein(int* Moeb, int* Standard, int* permutation, int* Velder, int* mat);

// A'(i, a, b): with a matrix, entry i (its conjugate for i < 0) of the annulus row that
// annulus_matrix[a][b] (conj != 0) or annulus_matrix[a][permutation[b]] (conj = 0) names in
// annulusRows (row k is the N entries from k N); without one A_{i,a}^{b}, or A_{i,a}^{b^c}.
int getAnnulusForMoebiusSearch(int i, int a, int b, int** annulus_matrix, int* permutation,
                               int conj, std::span<const int> annulusRows = {});
// For every boundary a < Nb and primary i the largest A'(i^c, a, a, conj 0) over the
// conjugations (rows of Nb); entry a N + i of a module buffer, valid until the next call.
int* getLimitsEnvelop(int** matrix, int Nb, VectorSpace* BoundaryConjugations,
                      std::span<const int> annulusRows);
// What SolveForMoebius reads a NIM-representation through: the annulus rows its matrices number,
// and the result rows (N + 7 ints) whose free row it fills and appends.
void setMoebiusNIMrepData(std::span<const int> annulusRows, VectorSpace* resultRows);
// The smallest prime above 2 largest + 1: the modulus of the Moebius equations.
int moebiusModulus(int largest);

// 1 when sum_i P(m, i) M_{i,b} vanishes off the Ishibashi primaries for every boundary b.
int checkMoebiusIshibashiMap(int* Solution);
// 1 when every Moebius equation holds exactly; 0 after the report of the first that does not.
int checkMoebiusEquations(int** annulus_matrix, int* permutation, int* Sol);
// txt null stores the loaded Moebius coefficients as reference and gives 0; otherwise 1 after
// printing an equation row (b N + i layout) that the reference violates, modulo the modulus of
// the running solve.
int checkMoebiusEqn(int* Eqn, char* txt);
// 1 when Eqn is not lexicographically smaller than its image under any symmetry Symms[1..].
int checkMoebiusPermutations(int Np, int Nb, int* Eqn, int* vec, VectorSpace* Perms,
                             IntegerList* Symms);
