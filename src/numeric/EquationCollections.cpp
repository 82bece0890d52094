/*
 * Collects linear equations one at a time and keeps them fully reduced. A candidate is cleared at
 * the pivots of the stored equations, judged dependent or inconsistent, given a pivot of its own
 * and then used to clear that column from the earlier ones. The scheme appears for integers,
 * modulo N, modulo 2 in packed words and modulo 2 as variable lists. Apart from the packed form,
 * which has a scratch row, the candidate is built in the place just after the stored equations, so
 * a rejected one leaves only leftovers that the next overwrites.
 */
#include "numeric/EquationCollections.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A limit for warning only: the arithmetic goes on past it, and it lies far below the range of an
// int.
constexpr long long OverflowDanger = 1000000;
// The capacity counts the -1 that ends a list, so a fresh list holds at most 1999 variables.
constexpr int BinaryStartSize = 2000;

AllocCount BinaryEquationCount = ALLOC_COUNTER("Binary equations");

// Inverses modulo the last N used: entry r is the inverse of r, or 0 when there is none.
int inverseModulus = 0;
// Valid for inverseModulus alone, so the two change together. Alternating between two moduli
// rebuilds the table at each switch.
std::vector<int> inverseTable;

// The last entry of a stored row holds its pivot column, not a coefficient, so rowsize must exceed
// the number of equation entries by at least one.
int pivotOf(VectorSpace* s, int r) {
    return rowOf(s, r)[s->rowsize - 1];
}

// The value of a wide product stored back into an int: wraps as the callers' ints would.
int narrow(long long v) {
    return static_cast<int>(static_cast<unsigned long long>(v));
}

// The remainder in C++ takes the sign of the dividend: -7 % 5 is -2, which is lifted to 3. N must
// be positive for the result to lie in 0 to N-1.
int residue(long long v, int N) {
    long long r = v % N;
    return static_cast<int>(r < 0 ? r + N : r);
}

// Divides the first n entries by the greatest common divisor of the coefficients and the
// constant; 1 done, 0 for the zero row, -1 for a row 0 = c (its constant then set to 1).
int divideOutCommonFactor(int n, int* row) {
    int g = 0;
    for (int i = 0; i < n; i++) {
        // Reaching the last entry with g still 0 means that every coefficient was zero: {0,0,6}
        // becomes {0,0,1} and is reported as a contradiction, while {4,6,-2} is divided by 2 to
        // {2,3,-1}.
        if (i == n - 1 && g == 0 && row[i] != 0) {
            row[i] = 1;
            return -1;
        }
        g = GCD(g, row[i]);
    }
    if (g == 0)
        return 0;
    if (g != 1)
        for (int i = 0; i < n; i++)
            row[i] /= g;
    return 1;
}

// The shared insertion of the two integer collections: `size` entries are eliminated, the pivot
// is taken among the first `pivotable` of them.
int collectIntegerRow(VectorSpace* storage, int* vector, int size, int pivotable) {
    if (storage->id_size < 1)
        return 0;
    int* row = rowOf(storage, storage->Nfill);
    copyVec(size, row, vector);
    int r = divideOutCommonFactor(size, row);
    if (r < 1)
        return r;
    int status = 1;
    // One pass is enough because each stored row is zero at the pivots of the others, so clearing
    // one pivot cannot bring back an entry cleared before.
    for (int k = 0; k < storage->Nfill; k++) {
        status = subtractVectorsToNullify(size, row, rowOf(storage, k), pivotOf(storage, k));
        if (status < 1)
            return status;
    }
    int pivot = -1;
    // The comparison is signed, so a negative entry wins over a positive one: {3,-5,2} pivots on
    // -5.
    for (int i = 0; i < pivotable; i++)
        if (row[i] != 0 && (pivot < 0 || row[i] < row[pivot]))
            pivot = i;
    if (pivot < 0)
        return 0;
    // Clearing the new pivot from the older rows restores the reduced form. Their own pivots
    // survive, since the new row is already zero in those columns.
    for (int k = 0; k < storage->Nfill; k++)
        subtractVectorsToNullify(size, rowOf(storage, k), row, pivot);
    // The pivot must be written before the row joins the collection, as later insertions find it
    // through pivotOf.
    row[storage->rowsize - 1] = pivot;
    addVectorToSpace(storage);
    return status;
}

// Tries every product r·k, so the cost grows with N squared. Modulo 5 the entry for 2 becomes 3,
// as 2·3 = 6 leaves 1; modulo 6 the residues 2, 3 and 4 have no inverse, keep 0 and raise an alert
// each.
void rebuildInverseTable(int N) {
    inverseModulus = N;
    inverseTable.assign(static_cast<std::size_t>(N > 0 ? N : 1), 0);
    for (int r = 1; r < N; r++) {
        for (int k = 1; k < N; k++)
            if (residue(static_cast<long long>(r) * k, N) == 1) {
                inverseTable[r] = k;
                break;
            }
        if (inverseTable[r] == 0)
            Alert("cyclicInverse", 0, 212404, "No inverse of %d modulo %d\n", r, N);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Integer equations

int subtractVectorsToNullify(int size, int* vec1, int* vec2, int pos) {
    // Copied first, because the loop overwrites vec1[pos] while later entries still need the old
    // value.
    const int a = vec1[pos];
    if (a == 0)
        return 1;
    const int b = vec2[pos];
    const int g = GCD(a, b);
    int status = 1;
    bool allZero = true;
    for (int i = 0; i < size; i++) {
        long long v =
            static_cast<long long>(b / g) * vec1[i] - static_cast<long long>(a / g) * vec2[i];
        // The test on status limits the alert to one per call.
        if (status == 1 && (v > OverflowDanger || v < -OverflowDanger)) {
            Alert("subtractVectorsToNullify", 0, 100218, "Integer overflow danger");
            status = 2;
        }
        vec1[i] = narrow(v);
        // Only the last entry is left, so the row reads 0 = c; the result is -1, or -2 when the
        // overflow warning was raised.
        if (i == size - 1 && allZero && vec1[i] != 0)
            return -status;
        allZero = allZero && vec1[i] == 0;
    }
    // Dividing out the common factor after every step keeps the entries from growing through
    // repeated cross multiplication.
    int h = 0;
    for (int i = 0; i < size; i++)
        h = GCD(h, vec1[i]);
    if (h == 0)
        return 0;
    if (h == 1)
        return 1;
    for (int i = 0; i < size; i++)
        if (vec1[i] != 0)
            vec1[i] /= h;
    return status;
}

int NormalizeVector(int size, int* vector) {
    return divideOutCommonFactor(size, vector);
}

int CollectIntegerEquations(VectorSpace* storage, int* vector) {
    const int size = storage->id_size;
    return collectIntegerRow(storage, vector, size, size - 1);
}

int CollectInversionEquations(VectorSpace* storage, int* vector) {
    return collectIntegerRow(storage, vector, storage->rowsize - 1, storage->id_size);
}

// Returns a common denominator D and stores numerators, so variable p equals solution[p] / D. The
// rows {2,0,-3} and {0,3,2} give D = 6 and the numerators 9 and -4, that is 3/2 and -2/3. A return
// of -1 means that the system is not square and solution was left untouched.
int SolveIntegerEquations(VectorSpace* storage, int* solution) {
    const int Nvar = storage->id_size - 1;
    if (storage->Nfill != Nvar) {
        Alert("SolveIntegerEquations", 0, 212404,
              "Number of equations %d does not match number of variables %d", storage->Nfill, Nvar);
        return -1;
    }
    // D becomes a multiple of every pivot entry, which makes the divisions below exact.
    int D = 1;
    for (int k = 0; k < storage->Nfill; k++)
        D = SCM(D, rowOf(storage, k)[pivotOf(storage, k)]);
    for (int k = 0; k < storage->Nfill; k++) {
        const int* row = rowOf(storage, k);
        const int p = pivotOf(storage, k);
        // With as many reduced rows as variables, a row holds only its pivot and the constant; the
        // constant changes sign because it stands on the side of the coefficients.
        solution[p] = narrow(-(static_cast<long long>(row[Nvar]) * D) / row[p]);
    }
    return D;
}

// ---------------------------------------------------------------------------------------------
// Equations modulo N

int subtractVectorsToNullifyCyclically(int size, int* vec1, int* vec2, int pos, int N) {
    const int a = residue(vec1[pos], N);
    int nonZero = 0;
    for (int i = 0; i < size; i++) {
        long long v = vec1[i];
        // Even when there is nothing to cancel, the loop still brings every entry into 0 to N-1.
        if (a != 0)
            v -= static_cast<long long>(a) * vec2[i];
        vec1[i] = residue(v, N);
        nonZero |= vec1[i] != 0;
    }
    return nonZero;
}

// Multiplies the row by the inverse of its entry at pos so that this entry becomes 1: modulo 7,
// {3,5} times 5 gives {1,4}. Without an inverse it answers 0 and leaves the row as it was.
int NormalizeOnPosition(int size, int* vector, int pos, int N) {
    if (N != inverseModulus)
        rebuildInverseTable(N);
    const int value = residue(vector[pos], N);
    const int inverse = value > 0 && value < N ? inverseTable[value] : 0;
    if (inverse == 0)
        return 0;
    if (inverse != 1)
        for (int i = 0; i < size; i++)
            vector[i] = residue(static_cast<long long>(vector[i]) * inverse, N);
    return 1;
}

int cyclicInverse(int a, int modulus) {
    // Modulo 1 every residue is 0, so the search for a product equal to 1 could not succeed.
    if (modulus == 1 && a != 0)
        return 1;
    for (int k = 0; k < modulus; k++)
        if (residue(static_cast<long long>(a) * k, modulus) == 1)
            return k;
    Alert("cyclicInverse", 0, 212404, "No inverse of %d modulo %d\n", a, modulus);
    return 0;
}

// The caller's vector is itself reduced modulo N, whatever the outcome.
int CollectCyclicEquations(VectorSpace* storage, int* vector, int N) {
    const int size = storage->id_size;
    if (size < 1)
        return 0;
    bool allZero = true;
    for (int i = 0; i < size; i++) {
        vector[i] = mod(vector[i], N);
        allZero = allZero && vector[i] == 0;
    }
    if (allZero)
        return 0;
    int* row = rowOf(storage, storage->Nfill);
    copyVec(size, row, vector);
    for (int k = 0; k < storage->Nfill; k++)
        if (!subtractVectorsToNullifyCyclically(size, row, rowOf(storage, k), pivotOf(storage, k),
                                                N))
            return 0;
    // The row is known to be non-zero here, so the search stops at an entry; if that is the
    // constant, no variable is left and the equation contradicts the stored ones.
    int p = 0;
    while (p < size && row[p] == 0)
        p++;
    if (p >= size - 1)
        return -1;
    if (NormalizeOnPosition(size, row, p, N)) {
        for (int k = 0; k < storage->Nfill; k++)
            subtractVectorsToNullifyCyclically(size, rowOf(storage, k), row, p, N);
    } else {
        printVec(size, row, "!!!");
        Alert("CollectCyclicEquations", 1, 212404,
              "Cannot normalize equation (i=%d,value %d, mod %d)", p, row[p], N);
    }
    row[storage->rowsize - 1] = p;
    addVectorToSpace(storage);
    return 1;
}

int testSolutionToCyclicEquations(VectorSpace* storage, int* vector, int N) {
    const int Nvar = storage->id_size - 1;
    for (int k = 0; k < storage->Nfill; k++) {
        const int* row = rowOf(storage, k);
        long long sum = row[Nvar];
        for (int v = 0; v < Nvar; v++)
            sum = residue(sum + static_cast<long long>(row[v]) * vector[v], N);
        // This last reduction matters when there are no variables, as the constant has then not
        // been reduced yet.
        if (residue(sum, N) != 0)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Equations modulo 2, packed

namespace {

// Entry 70, for example, is bit 6 of word 1.
bool bitAt(const std::uint64_t* row, int i) {
    return (row[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1U;
}

// The first set entry at or after word `from`, or -1.
int firstBit(const std::uint64_t* row, std::size_t from, std::size_t words) {
    for (std::size_t w = from; w < words; w++)
        if (row[w] != 0)
            return static_cast<int>(w * 64) + std::countr_zero(row[w]);
    return -1;
}

// A stored row is zero before its pivot, so the words before the pivot's stay as they are.
void addRowFrom(std::uint64_t* target, const std::uint64_t* source, int pivot,
                std::size_t words) {
    for (std::size_t w = static_cast<std::size_t>(pivot) / 64; w < words; w++)
        target[w] ^= source[w];
}

} // namespace

void PackedBinaryEquations::reset(int Nvar) {
    nvar = Nvar < 0 ? 0 : Nvar;
    // Rounds nvar + 1 entries up to whole words: 63 variables fit in one word, 64 need two because
    // of the constant.
    words = (static_cast<std::size_t>(nvar) + 1 + 63) / 64;
    bits.clear();
    pivots.clear();
    scratch.assign(words, 0);
}

// Swapping with empty vectors gives the memory back, which clear would not. The scratch row is
// then empty while words is 1, so reset must run before the next collect.
void PackedBinaryEquations::release() {
    reset(0);
    std::vector<std::uint64_t>().swap(bits);
    std::vector<std::uint64_t>().swap(scratch);
    std::vector<int>().swap(pivots);
}

// With two variables, {1,1,0} is stored with pivot 0. Then {0,1,1} gets pivot 1 and is added to
// the first row, which becomes {1,0,1}.
int PackedBinaryEquations::collect(const int* vector) {
    std::fill(scratch.begin(), scratch.end(), 0);
    // Comparing with 0 rather than 1 also catches negative odd entries, whose remainder is -1.
    for (int i = 0; i <= nvar; i++)
        if (vector[i] % 2 != 0)
            scratch[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    std::uint64_t* row = scratch.data();
    const int stored = rows();
    for (int k = 0; k < stored; k++)
        if (bitAt(row, pivot(k)))
            addRowFrom(row, rowWords(k), pivot(k), words);
    const int p = firstBit(row, 0, words);
    if (p < 0)
        return 0;
    if (p == nvar)
        return -1;
    // The new row has no entry before p, so the addition may start at the word of p.
    for (int k = 0; k < stored; k++)
        if (bitAt(rowWords(k), p))
            addRowFrom(rowWords(k), row, p, words);
    // Stored only after all tests. The bits and the pivot must be appended together, since rows()
    // counts pivots while rowWords indexes bits.
    bits.insert(bits.end(), scratch.begin(), scratch.end());
    pivots.push_back(p);
    return 1;
}

void PackedBinaryEquations::unpack(int r, int* out) const {
    const std::uint64_t* row = bits.data() + static_cast<std::size_t>(r) * words;
    for (int i = 0; i <= nvar; i++)
        out[i] = bitAt(row, i) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Equations modulo 2 as lists of variables

namespace {

int listLength(const int* list) {
    int n = 0;
    while (list[n] >= 0)
        n++;
    return n;
}

// Tells who owns a list: one inside the shared block goes with that block, one outside has its own
// allocation and must be freed or resized by itself.
bool inDataBlock(const BinaryEquations* BE, const int* list) {
    return list >= BE->data &&
           list < BE->data + static_cast<long long>(BE->nvar + 1) * BE->start_size;
}

} // namespace

BinaryEquations* initBinaryEquationCollection_OLD(int nvar) {
    auto* BE = static_cast<BinaryEquations*>(
        allocate(sizeof(BinaryEquations), &BinaryEquationCount, "Equation pointer"));
    // The extra slot is where a candidate is reduced once nvar independent equations are stored.
    const int slots = nvar + 1;
    const long long lists = static_cast<long long>(slots) * BinaryStartSize;
    BE->nvar = nvar;
    BE->start_size = BinaryStartSize;
    BE->neq = 0;
    // One block holds the lists followed by three arrays of `slots` entries: for nvar 9 the lists
    // take 20000 ints, and sizes, rhs and sweepcol start at 20000, 20010 and 20020.
    BE->data =
        static_cast<int*>(allocate(static_cast<std::size_t>(lists + 3LL * slots) * sizeof(int),
                                   &BinaryEquationCount, "Equation data"));
    BE->eqns = static_cast<int**>(allocate(static_cast<std::size_t>(slots) * sizeof(int*),
                                           &BinaryEquationCount, "Equation pointers"));
    BE->sizes = BE->data + lists;
    BE->rhs = BE->sizes + slots;
    BE->sweepcol = BE->rhs + slots;
    for (int k = 0; k < slots; k++) {
        BE->eqns[k] = BE->data + static_cast<long long>(k) * BinaryStartSize;
        BE->eqns[k][0] = -1;
        BE->sizes[k] = BinaryStartSize;
        BE->rhs[k] = 0;
        BE->sweepcol[k] = -1;
    }
    return BE;
}

// The lists that outgrew their place in the data block were given blocks of their own.
void freeBinaryEquationCollection_OLD(BinaryEquations* BE) {
    const int slots = BE->nvar + 1;
    // Must come before the data block is freed, because sizes lies inside that block.
    for (int k = 0; k < slots; k++)
        if (!inDataBlock(BE, BE->eqns[k]))
            freespace(BE->eqns[k], static_cast<std::size_t>(BE->sizes[k]) * sizeof(int),
                      &BinaryEquationCount, "Equation reallocation");
    const long long lists = static_cast<long long>(slots) * BE->start_size;
    freespace(BE->data, static_cast<std::size_t>(lists + 3LL * slots) * sizeof(int),
              &BinaryEquationCount, "Equation data");
    freespace(BE->eqns, static_cast<std::size_t>(slots) * sizeof(int*), &BinaryEquationCount,
              "Equation pointers");
    freespace(BE, sizeof(BinaryEquations), &BinaryEquationCount, "Equation pointer");
}

// Adds a variable modulo 2: one already present cancels and is removed, any other is appended. A
// result of 1 says that the list should grow before another entry; a non-zero action silences the
// alert.
int addEntryToBinaryVector_OLD(int* vector, int maxsize, int entry, int action) {
    const int length = listLength(vector);
    const int at = Present(vector, length, entry);
    if (at < 0 && length >= maxsize - 1) {
        // No room for another entry and its terminator: refuse rather than write past the end.
        if (!action)
            Alert("addEntryToBinaryVector_OLD", 0, 112210, "Size overflow in binary vector");
        return 1;
    }
    if (at >= 0) {
        // The count includes the terminator: removing 7 from {4,7,9,-1} moves two ints and leaves
        // {4,9,-1}.
        std::memmove(vector + at, vector + at + 1,
                     static_cast<std::size_t>(length - at) * sizeof(int));
    } else {
        vector[length] = entry;
        vector[length + 1] = -1;
    }
    if (maxsize <= length + 2) {
        if (!action)
            Alert("addEntryToBinaryVector_OLD", 0, 112210, "Size overflow in binary vector");
        return 1;
    }
    return 0;
}

// Doubles the capacity of a list. Its address can change, so a pointer taken from eqns[lbl]
// earlier must be read again.
void reallocateBinaryEquation_OLD(BinaryEquations* BE, int lbl) {
    const int old = BE->sizes[lbl];
    const int grown = 2 * old;
    int* list = BE->eqns[lbl];
    if (inDataBlock(BE, list)) {
        int* own = static_cast<int*>(allocate(static_cast<std::size_t>(grown) * sizeof(int),
                                              &BinaryEquationCount, "Equation reallocation"));
        std::memcpy(own, list, static_cast<std::size_t>(old) * sizeof(int));
        BE->eqns[lbl] = own;
    } else {
        BE->eqns[lbl] =
            static_cast<int*>(reallocate(list, static_cast<std::size_t>(grown) * sizeof(int),
                                         static_cast<std::size_t>(old) * sizeof(int),
                                         &BinaryEquationCount, "Equation reallocation"));
    }
    // The recorded size must match the allocation, since later resizing and freeing pass it on.
    BE->sizes[lbl] = grown;
    std::printf("Reallocating lbl %d; new size %d\n", lbl, grown);
}

// Adds equation B to A when A contains variable i; A and B must differ, as B is read while A
// changes. With A {1,3} = 1, B {3,5} = 1 and i = 3, A becomes {1,5} = 0. An emptied A gives 0 if
// its right-hand side is 0 and -1 if it is 1.
int subtractBinaryEquationsToNullify_OLD(int A, int B, int i, BinaryEquations* BE) {
    if (BE->eqns[A][0] < 0)
        return -(BE->rhs[A] % 2);
    if (Present(BE->eqns[A], listLength(BE->eqns[A]), i) < 0)
        return 1;
    BE->rhs[A] = (BE->rhs[A] + BE->rhs[B]) % 2;
    for (int j = 0; BE->eqns[B][j] >= 0; j++) {
        const int former = listLength(BE->eqns[A]);
        addEntryToBinaryVector_OLD(BE->eqns[A], BE->sizes[A], BE->eqns[B][j], 1);
        // Growing now leaves room for the entry of the next pass.
        if (BE->sizes[A] <= former + 2)
            reallocateBinaryEquation_OLD(BE, A);
    }
    return BE->eqns[A][0] >= 0 ? 1 : -(BE->rhs[A] % 2);
}

int addBinaryEquationToCollection_OLD(int* eqn, int rhs, BinaryEquations* BE) {
    const int slot = BE->neq;
    int* list = BE->eqns[slot];
    int n = 0;
    for (; eqn[n] >= 0; n++) {
        if (n >= BE->sizes[slot] - 1) {
            std::printf("OVERFLOW (reallocation routine to be added!");
            std::fflush(stdout);
            std::exit(0);
        }
        list[n] = eqn[n];
    }
    list[n] = -1;
    if (n == 0)
        return rhs % 2 == 0 ? 0 : -1;
    // Brings negative values to 0 or 1 as well: -3 gives -1, then 1.
    BE->rhs[slot] = ((rhs % 2) + 2) % 2;
    for (int k = 0; k < slot; k++) {
        int r = subtractBinaryEquationsToNullify_OLD(slot, k, BE->sweepcol[k], BE);
        if (r < 1)
            return r;
    }
    // The reduction may have moved the list to a larger block, so the pointer is fetched again.
    list = BE->eqns[slot];
    // The lists are unordered, so finding the smallest variable takes a full scan.
    int pivot = list[0];
    for (int j = 1; list[j] >= 0; j++)
        if (list[j] < pivot)
            pivot = list[j];
    // The answers can be ignored: each earlier equation keeps its own pivot variable, which the
    // new one lacks, so none becomes empty.
    for (int k = 0; k < slot; k++)
        subtractBinaryEquationsToNullify_OLD(k, slot, pivot, BE);
    BE->sweepcol[slot] = pivot;
    BE->neq += 1;
    return 1;
}

// Variables 1 and 3 with right-hand side 1 and label A print as A (1,3)=1.
void printBinaryEquation_OLD(int* eqn, int rhs, const char* s) {
    if (eqn[0] < 0) {
        std::printf(rhs != 0 ? "%s: false eqn\n" : "%s: zero eqn\n", s);
        return;
    }
    std::printf("%s (", s);
    for (int j = 0; eqn[j] >= 0; j++)
        std::printf(j == 0 ? "%d" : ",%d", eqn[j]);
    std::printf(")=%d\n", rhs);
}

// The order of the variables does not matter, but the right-hand sides are compared as plain
// numbers, not modulo 2. A mismatch prints both equations and ends the program.
void compareBinaryEquation_OLD(int* eqn1, int rhs1, int* eqn2, int rhs2) {
    const int n1 = listLength(eqn1);
    const int n2 = listLength(eqn2);
    if (n1 == n2 && compareDisorderedVectors(n1, eqn1, eqn2) && rhs1 == rhs2)
        return;
    Alert("compareBinaryEquation", 2, 212404, "Internal inconsistency in binary equations");
    printBinaryEquation_OLD(eqn1, rhs1, "1");
    printBinaryEquation_OLD(eqn2, rhs2, "2");
    std::fflush(stdout);
    std::exit(0);
}
