/*
 * Works on plain int, double and char arrays whose lengths the caller passes in: it compares,
 * sorts, stores and prints them and runs elimination on them. Matrices are row-major blocks, so
 * row i starts at i times the row length. Integer elimination avoids fractions: SimplifyRow
 * cross-multiplies two rows, NormalizeRow divides out the common factor, and LinearSweep, MatInv
 * and CollectEquations build on that pair. MatInv and LinearSolve return a common denominator and
 * leave results scaled by it. The determinant, sweep and solve routines overwrite the matrices
 * they are given, so a caller that needs the input later must copy it first.
 */
#include "numeric/VectorUtility.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "numeric/MathUtility.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// ran and ranPerm serve ranVec, and Dummy serves MatInv. They outlive the calls, and ranVec
// returns a pointer into ranPerm, so its result has to be used or copied before ranVec runs again.
GuardedArray<double> ran("ran");
GuardedArray<int> ranPerm("ranPerm");
GuardedArray<int> Dummy("Dummy");

// Row combinations may leave the int range; they wrap instead of being undefined.
int combine(int p, int a, int q, int b) {
    // Neither product exceeds 2^62 in size and their difference stays below 2^63, so the 64-bit
    // step cannot overflow. Going through unsigned then keeps the low 32 bits.
    std::int64_t v = std::int64_t{p} * a - std::int64_t{q} * b;
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

} // namespace

// ---------------------------------------------------------------- element-wise helpers

void copyVec(int Size, int* Vector1, const int* Vector2) {
    for (int i = 0; i < Size; ++i)
        Vector1[i] = Vector2[i];
}

void copyDoubleVec(int Size, double* Vector1, const double* Vector2) {
    for (int i = 0; i < Size; ++i)
        Vector1[i] = Vector2[i];
}

void nullifyVec(int Size, int* Vector) {
    for (int i = 0; i < Size; ++i)
        Vector[i] = 0;
}

void nullifyDoubleVec(int Size, double* Vector) {
    for (int i = 0; i < Size; ++i)
        Vector[i] = 0.0;
}

void blankVec(int Size, char* Vector) {
    for (int i = 0; i < Size; ++i)
        Vector[i] = ' ';
}

void signFlip(int Size, int* Vector) {
    for (int i = 0; i < Size; ++i)
        Vector[i] = -Vector[i];
}

// Entry i is read before it is written and no other entry is touched, so Vector3 may be the same
// array as either input.
void addVec(int Size, const int* Vector1, const int* Vector2, int* Vector3) {
    for (int i = 0; i < Size; ++i)
        Vector3[i] = Vector1[i] + Vector2[i];
}

void swapEntries(int* vector, int i, int j) {
    int t = vector[i];
    vector[i] = vector[j];
    vector[j] = t;
}

void swapRows(int* Matrix, int Ncol, int i, int j) {
    for (int c = 0; c < Ncol; ++c)
        swapEntries(Matrix, i * Ncol + c, j * Ncol + c);
}

int vecSum(const int* vector, int size) {
    // The sum runs in unsigned arithmetic because signed overflow is undefined; a total outside
    // the int range wraps.
    std::uint32_t sum = 0;
    for (int i = 0; i < size; ++i)
        sum += static_cast<std::uint32_t>(vector[i]);
    return static_cast<int>(sum);
}

int dotProd(const int* vec1, const int* vec2, int size) {
    std::uint32_t sum = 0;
    for (int i = 0; i < size; ++i)
        sum += static_cast<std::uint32_t>(vec1[i]) * static_cast<std::uint32_t>(vec2[i]);
    return static_cast<int>(sum);
}

double dotProdD(const double* vec1, const double* vec2, int size) {
    double sum = 0.0;
    for (int i = 0; i < size; ++i)
        sum += vec1[i] * vec2[i];
    return sum;
}

// Writes the bits of i with the lowest first: i = 6 with N = 4 gives 0, 1, 1, 0. Positions from 31
// on are set to 0 without shifting, since a shift by the full width of an int is undefined.
void generateBinaryVector(int i, int N, int* label) {
    for (int k = 0; k < N; ++k)
        label[k] = k < 31 ? (i >> k) & 1 : 0;
}

// ---------------------------------------------------------------- comparisons and searches

int compareVec(int Size, const int* Vector1, const int* Vector2) {
    // The first differing entry decides, which gives the lexicographic order that Orderedlookup
    // expects of its rows. Size 0 counts as equal.
    for (int i = 0; i < Size; ++i) {
        if (Vector1[i] < Vector2[i])
            return -1;
        if (Vector1[i] > Vector2[i])
            return 1;
    }
    return 0;
}

int compareCharVec(int Size, const char* Vector1, const char* Vector2) {
    for (int i = 0; i < Size; ++i) {
        // Whether plain char is signed depends on the platform; the casts make bytes above 127
        // compare as negative values everywhere.
        auto a = static_cast<signed char>(Vector1[i]);
        auto b = static_cast<signed char>(Vector2[i]);
        if (a < b)
            return -1;
        if (a > b)
            return 1;
    }
    return 0;
}

// The last differing entry decides. For (1,5) against (2,4) the result is 1, because 5 > 4 is seen
// first, while compareVec gives -1.
int InverseCompareVec(int Size, const int* Vector1, const int* Vector2) {
    for (int i = Size - 1; i >= 0; --i) {
        if (Vector1[i] < Vector2[i])
            return -1;
        if (Vector1[i] > Vector2[i])
            return 1;
    }
    return 0;
}

// Returns 1 for equal and 0 for different, the reverse of the zero-means-equal result of
// compareVec. Equality is judged by ZeroCheck on the differences, not bit by bit.
int compareDoubleVec(int Size, const double* Vector1, const double* Vector2) {
    for (int i = 0; i < Size; ++i)
        if (!ZeroCheck(Vector1[i] - Vector2[i]))
            return 0;
    return 1;
}

// Compares the vectors as sets: every entry of one must occur somewhere in the other.
// Multiplicities are not compared, so (1,1,2) matches (1,2,2). The size test comes first, so two
// empty vectors match even when Vector1 is null.
int compareDisorderedVectors(int Size, const int* Vector1, const int* Vector2) {
    if (Size < 1)
        return 1;
    if (!Vector1)
        return 0;
    for (int i = 0; i < Size; ++i)
        if (Present(Vector1, Size, Vector2[i]) < 0 || Present(Vector2, Size, Vector1[i]) < 0)
            return 0;
    return 1;
}

int zeroVectorCheck(int size, const int* vector) {
    for (int i = 0; i < size; ++i)
        if (vector[i] != 0)
            return 0;
    return 1;
}

int zeroDoubleVectorCheck(int size, const double* vector) {
    for (int i = 0; i < size; ++i)
        if (!ZeroCheck(vector[i]))
            return 0;
    return 1;
}

int getLeadingEntrySign(int size, const int* vector) {
    for (int i = 0; i < size; ++i)
        if (vector[i] != 0)
            return vector[i] > 0 ? 1 : -1;
    return 0;
}

// Gives the index of the first match, or -1 for no match or a null vector. Index 0 is a hit, so
// callers must test the sign and not the truth of the result.
int Present(const int* vector, int size, int lbl) {
    if (!vector)
        return -1;
    for (int i = 0; i < size; ++i)
        if (vector[i] == lbl)
            return i;
    return -1;
}

// Keeps the order and the repeats of Si: (3,3,1) with (1,3) gives (3,3,1). Sc therefore needs room
// for leni entries.
void Intersect(const int* Si, const int* Sj, int* Sc, int leni, int lenj, int* lenc) {
    *lenc = 0;
    for (int a = 0; a < leni; ++a)
        if (Present(Sj, lenj, Si[a]) >= 0)
            Sc[(*lenc)++] = Si[a];
}

// An entry outside 0 .. Size-1 cannot be part of an involution of those indices.
int CheckInvolution(int Size, const int* vector) {
    for (int k = 0; k < Size; ++k) {
        int image = vector[k];
        // The range tests stand first so that vector[image] is read inside the array. Fixed points
        // pass: (1,0,2) is accepted, while (1,2,0) fails at k = 0 because vector[1] is 2.
        if (image < 0 || image >= Size || vector[image] != k)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- ordering helpers

namespace {

// Insertion sort by adjacent exchanges; before(a, b) says a must stand left of b. An entry
// moves only inside its block of equal keys (all one block when keys is null).
template <class Before> int insertionSort(int size, int* vector, const int* keys, Before before) {
    // Changes with every exchange, so the result is the sign of the permutation that sorted the
    // vector. Sorting (3,1,2) upwards takes two exchanges and returns 1.
    int sign = 1;
    for (int i = 1; i < size; ++i) {
        // The keys stay where they are while entries move, so an entry stops at the first position
        // whose key differs.
        for (int j = i; j > 0 && (!keys || keys[j - 1] == keys[j]); --j) {
            // The callers pass strict comparisons, so equal entries are never exchanged and do not
            // disturb the sign.
            if (!before(vector[j], vector[j - 1]))
                break;
            swapEntries(vector, j, j - 1);
            sign = -sign;
        }
    }
    return sign;
}

} // namespace

int orderVectorUp(int size, int* vector) {
    return insertionSort(size, vector, nullptr, [](int a, int b) { return a < b; });
}

int orderVector(int size, int* vector) {
    return insertionSort(size, vector, nullptr, [](int a, int b) { return a > b; });
}

// Sorts downwards inside runs of equal preorder values: with preorder (1,1,2,2), the vector
// (3,5,1,4) becomes (5,3,4,1) and the sign is 1 after two exchanges. Equal preorder values that
// are not adjacent form separate runs.
int reorderVector(int size, const int* preorder, int* vector) {
    return insertionSort(size, vector, preorder, [](int a, int b) { return a > b; });
}

void revertVector(int size, int* vector) {
    for (int i = 0, j = size - 1; i < j; ++i, --j)
        swapEntries(vector, i, j);
}

// Compacts in place, keeping first occurrences in their order: (4,2,4,7) starts with (4,2,7)
// afterwards and 3 is returned. The write position never passes the read position, so no unread
// entry is lost. Entries beyond the returned count are leftovers.
int removeIdentical(int* vector, int size) {
    int kept = 0;
    for (int i = 0; i < size; ++i)
        if (Present(vector, kept, vector[i]) < 0)
            vector[kept++] = vector[i];
    return kept;
}

void NormalizeIntegerVector(int size, int* vector) {
    int g = 0;
    for (int i = 0; i < size; ++i)
        g = GCD(g, vector[i]);
    // A divisor of 0 means there is nothing to scale; leaving here avoids dividing by it.
    if (g == 0)
        return;
    // The sign is taken before any entry changes and turns the leading nonzero entry positive:
    // (-4,6) becomes (2,-3).
    int flip = getLeadingEntrySign(size, vector) < 0 ? -1 : 1;
    for (int i = 0; i < size; ++i)
        vector[i] = flip * (vector[i] / g);
}

// ---------------------------------------------------------------- IntegerList

void initList(IntegerList* A, int size) {
    A->list.reserve(size > 0 ? size : 0);
    A->cnt = 0;
}

// Keeps the list free of duplicates: a value that is already there leaves it unchanged, otherwise
// the value goes to the end.
void addToList(IntegerList* A, int a) {
    if (findInList(A, a) >= 0)
        return;
    A->list.reserve(A->cnt + 1);
    A->list[A->cnt++] = a;
}

int findInList(const IntegerList* A, int a) {
    if (!A->list.reserved())
        return -1;
    return Present(A->list.X, A->cnt, a);
}

// ---------------------------------------------------------------- flat storages

int lookup(const int* rep, const int* storage, int size, int fill) {
    // A negative size reports row 0 without reading the storage. With size 0 all rows are alike,
    // so the first one matches if there is one.
    if (size < 0)
        return 0;
    if (size == 0)
        return fill > 0 ? 0 : -1;
    for (int row = 0; row < fill; ++row)
        if (compareVec(size, storage + row * size, rep) == 0)
            return row;
    return -1;
}

// A bisection ends within log2(fill) + 1 probes, so the probe bound only guards against a
// broken loop; a miss in a storage of one or two rows is an ordinary miss.
int Orderedlookup(const int* rep, const int* storage, int size, int fill) {
    if (fill < 1) {
        Alert("Orderedlookup", 0, 212404, "Suspect ordering error in storage");
        return -1;
    }
    // Both bounds are exclusive: rows up to lo are smaller than rep, and rows from hi on are
    // larger. This needs rows in increasing compareVec order. With fill = 4 the first probe is (-1
    // + 4) / 2 = 1.
    int lo = -1;
    int hi = fill;
    for (int probes = 1;; ++probes) {
        int mid = (lo + hi) / 2;
        if (size < 1)
            return mid;
        int c = compareVec(size, storage + mid * size, rep);
        if (c == 0)
            return mid;
        if (c > 0)
            hi = mid;
        else
            lo = mid;
        // Has to come before the probe bound: with fill = 1 a single miss already makes probes
        // equal to fill, and an ordinary miss would be reported as an ordering error.
        if (hi <= lo + 1)
            return -1;
        if (probes >= fill) {
            Alert("Orderedlookup", 0, 212404, "Suspect ordering error in storage");
            return -1;
        }
    }
}

int StoreVector(const int* vector, int* storage, int size, int* fill, int maxsize) {
    if (size < 0)
        return 0;
    // An equal row that is already stored is returned instead of a second copy, so a row number
    // identifies a vector.
    int row = lookup(vector, storage, size, *fill);
    if (row >= 0)
        return row;
    row = (*fill)++;
    copyVec(size, storage + row * size, vector);
    if (*fill > maxsize) {
        Alert("StoreVector", 0, 112413, "Internal storage overflow");
        return -1;
    }
    return row;
}

// Collects distinct nonzero vectors with a multiplicity in cnt. Adding a known vector changes its
// count alone, and a row whose count falls to 0 stays in place, so row numbers remain valid. A
// zero vector, a zero mult or an empty size yields -1 and stores nothing.
int AddVectorToStorage(const int* rep, int* storage, int* cnt, int size, int mult, int* fill,
                       int maxsize) {
    if (mult == 0 || size < 1 || zeroVectorCheck(size, rep))
        return -1;
    int row = lookup(rep, storage, size, *fill);
    if (row >= 0) {
        cnt[row] += mult;
        return row;
    }
    row = (*fill)++;
    copyVec(size, storage + row * size, rep);
    cnt[row] = mult;
    // Reaching maxsize ends the program, so at most maxsize - 1 distinct rows can be collected.
    if (*fill >= maxsize) {
        Alert("AddVectorToStorage", 0, 112413, "Internal storage overflow");
        std::exit(1);
    }
    if (*fill > 15)
        Alert("AddVectorToStorage", 0, 112413, "Internal storage overflow (NOT FATAL)");
    return row;
}

// ---------------------------------------------------------------- printing and files

void printVec(int Size, const int* Vector, const char* Text) {
    printVecToFile(Size, Vector, Text, stdout);
}

// The last entry is printed outside the loop so that it is followed by the bracket and not by a
// comma. An empty vector prints nothing, not even Text.
void printVecToFile(int Size, const int* Vector, const char* Text, FILE* ofp) {
    if (Size < 1)
        return;
    std::fprintf(ofp, "%s  (", Text);
    for (int i = 0; i < Size - 1; ++i)
        std::fprintf(ofp, "%d,", Vector[i]);
    std::fprintf(ofp, "%d)\n", Vector[Size - 1]);
}

void printCharVec(int Size, const char* Vector, const char* Text) {
    if (Size < 1)
        return;
    std::printf("%s  (", Text);
    for (int i = 0; i < Size - 1; ++i)
        std::printf("%d,", static_cast<signed char>(Vector[i]));
    std::printf("%d)\n", static_cast<signed char>(Vector[Size - 1]));
}

// Returns the position of the closing null character, so the next call can continue the same
// string there. The caller provides enough room. For Size below 1 nothing is written, not even a
// terminator.
char* printVecToString(int Size, const int* Vector, const char* Text, char* s) {
    if (Size < 1)
        return s;
    s += std::sprintf(s, "%s  (", Text);
    for (int i = 0; i < Size - 1; ++i)
        s += std::sprintf(s, "%d,", Vector[i]);
    s += std::sprintf(s, "%d)\n", Vector[Size - 1]);
    return s;
}

// Writes entries separated by blanks, a form readVectorFromFile can read back.
void writeVec(int Size, FILE* ofp, const int* Vector) {
    for (int i = 0; i < Size; ++i)
        std::fprintf(ofp, "%d ", Vector[i]);
    std::fprintf(ofp, "\n");
}

// Entries are printed without separators, so the output is unambiguous just for values 0 to 9.
void printSingleDigitVec(int Size, const int* Vector) {
    if (Size < 1)
        return;
    for (int i = 0; i < Size; ++i)
        std::printf("%d", Vector[i]);
    std::printf("\n");
}

void printDoubleVec(int Size, const double* Vector, const char* Text) {
    printDoubleVecToFile(Size, Vector, Text, stdout);
}

void printDoubleVecToFile(int Size, const double* Vector, const char* Text, FILE* ofp) {
    if (Size < 1)
        return;
    std::fprintf(ofp, "%s (", Text);
    for (int i = 0; i < Size - 1; ++i) {
        std::fprintf(ofp, "%7.4f,", Vector[i]);
        // Breaks the line after 8 numbers, except when a single number would be left over: 9
        // entries stay on one line, 10 break after the eighth. The indent is the length of Text
        // plus 2 for the blank and the bracket.
        if ((i + 1) % 8 == 0 && i + 1 != Size - 1)
            std::fprintf(ofp, "\n%*s", static_cast<int>(std::strlen(Text)) + 2, "");
    }
    std::fprintf(ofp, "%7.4f)\n", Vector[Size - 1]);
}

void printMatrix(const int* matrix, int rank) {
    for (int i = 0; i < rank; ++i) {
        for (int j = 0; j < rank; ++j)
            std::printf("%d ", matrix[i * rank + j]);
        std::printf("\n");
    }
    std::printf("\n");
}

void printDoubleMatrix(const double* matrix, int rank) {
    for (int i = 0; i < rank; ++i) {
        for (int j = 0; j < rank; ++j)
            std::printf("%15.7f ", matrix[i * rank + j]);
        std::printf("\n");
    }
    std::printf("\n");
}

// A token that is not a number ends the reading as the end of the file does.
int readVectorFromFile(FILE* ifp, int* line, int N) {
    for (int i = 0; i < N; ++i) {
        if (std::fscanf(ifp, "%d", &line[i]) != 1) {
            if (i == 0)
                return 1;
            Alert("readVectorFromFile", 0, 112315, "Premature end-of-file");
            return 2;
        }
    }
    return 0;
}

void addVectorToFile(const char* fn, int Nblock, const int* vector) {
    // The whole line is formed as text first, so the file is handed one complete piece.
    const std::string text = capturedText([&](FILE* f) { writeVec(Nblock, f, vector); });
    if (const int error = appendWhole(fn, text)) {
        Alert("addVectorToFile", 0, 120306, "%s", writeFailureText(fn, error).c_str());
        std::exit(1);
    }
}

// ---------------------------------------------------------------- double and complex vectors

void ComplexInnerProduct(int Size, const double* RV1, const double* IV1, const double* RV2,
                         const double* IV2, double* f1, double* f2) {
    // The first vector enters conjugated, so exchanging the two vectors negates the imaginary
    // part: i against 1 gives -1, 1 against i gives +1. The sums are kept in locals until both are
    // complete.
    double re = 0.0;
    double im = 0.0;
    for (int i = 0; i < Size; ++i) {
        re += RV1[i] * RV2[i] + IV1[i] * IV2[i];
        im += RV1[i] * IV2[i] - RV2[i] * IV1[i];
    }
    *f1 = re;
    *f2 = im;
}

int ComplexOrthogonalityCheck(int Size, const double* RV1, const double* IV1, const double* RV2,
                              const double* IV2) {
    double re;
    double im;
    ComplexInnerProduct(Size, RV1, IV1, RV2, IV2, &re, &im);
    return CZeroCheck(re, im);
}

// Returns the squared length, with no root taken: the single entry 3 + 4i gives 25.
// NormalizeComplexVec takes the root itself.
double ComplexNorm(int Size, const double* RV1, const double* IV1) {
    double norm = 0.0;
    for (int i = 0; i < Size; ++i)
        norm += RV1[i] * RV1[i] + IV1[i] * IV1[i];
    return norm;
}

// The vector must not be zero, because its length is the divisor.
void NormalizeComplexVec(int Size, double* RV1, double* IV1) {
    double length = std::sqrt(ComplexNorm(Size, RV1, IV1));
    for (int i = 0; i < Size; ++i) {
        RV1[i] /= length;
        IV1[i] /= length;
    }
}

namespace {

// Removes from target its component along a stored row whose pivot column is p.
void reduceByRow(double* target, const double* row, int Size, int p) {
    // Read once before the loop, because the loop changes target[p]. Stored rows hold 1 in their
    // pivot column, so subtracting x times the row clears that entry.
    double x = target[p];
    if (ZeroCheck(x)) {
        target[p] = 0.0;
        return;
    }
    for (int j = 0; j < Size; ++j) {
        target[j] -= x * row[j];
        // Rounding residue is set to exact zero so that it does not build up over later sweeps.
        if (ZeroCheck(target[j]))
            target[j] = 0.0;
    }
}

// The second half of tags maps a column to its vector, and -1 marks a free column; the caller must
// set that before the first sweep. Free columns other than NoTag with an entry above Tolerance
// compete. With max the largest positive max value wins, otherwise the largest entry in size; ties
// go to the lower column. Returns -1 if no column qualifies.
int choosePivot(const double* v, int Size, const int* tags, int NoTag, const int* max) {
    int best = -1;
    for (int c = 0; c < Size; ++c) {
        if (c == NoTag || tags[Size + c] != -1 || std::fabs(v[c]) <= Tolerance)
            continue;
        if (max) {
            if (max[c] > 0 && (best < 0 || max[c] > max[best]))
                best = c;
        } else if (best < 0 || std::fabs(v[c]) > std::fabs(v[best])) {
            best = c;
        }
    }
    return best;
}

} // namespace

// Adds NewVector to a fully reduced basis, in which a pivot column holds 1 in its own row and 0 in
// the others. With (1,2) stored on column 0, the vector (3,7) reduces to (0,1), takes column 1,
// and the stored row becomes (1,0). NewVector is overwritten. Vectors needs room for one more row.
void DoubleSweep(double* NewVector, double* Vectors, int Size, int* Count,
                 int* ColumnTaggedByVector, int NoTag, const int* max) {
    for (int v = 0; v < *Count; ++v)
        reduceByRow(NewVector, Vectors + v * Size, Size, ColumnTaggedByVector[v]);
    int pivot = choosePivot(NewVector, Size, ColumnTaggedByVector, NoTag, max);
    // No usable pivot is left, as for a vector that depends on the stored ones; the basis and the
    // count stay as they were.
    if (pivot < 0)
        return;
    double* row = Vectors + *Count * Size;
    double scale = NewVector[pivot];
    for (int j = 0; j < Size; ++j) {
        row[j] = NewVector[j] / scale;
        if (ZeroCheck(row[j]))
            row[j] = 0.0;
    }
    ColumnTaggedByVector[*Count] = pivot;
    ColumnTaggedByVector[Size + pivot] = *Count;
    // Runs before the count goes up, so the new row is not reduced by itself, which would wipe it
    // out.
    for (int v = 0; v < *Count; ++v)
        reduceByRow(Vectors + v * Size, row, Size, pivot);
    ++*Count;
}

// ---------------------------------------------------------------- determinants

namespace {

double cleaned(double x) {
    return std::fabs(x) < 1e-10 ? 0.0 : x;
}

} // namespace

// Reduces the matrix to upper triangular form and multiplies the diagonal; the matrix is
// destroyed. A row exchange flips the sign: the rows (0,1) and (2,3) are exchanged, and the result
// is -1 * 2 * 1 = -2. Rank 0 gives 1.
double Determinant(double* matrix, int rank) {
    double sign = 1.0;
    for (int k = 0; k < rank; ++k) {
        double* pivotRow = matrix + k * rank;
        // Takes the first row from k down whose entry in column k exceeds Tolerance, not the
        // largest. If none does, the determinant counts as 0.
        int r = k;
        while (r < rank && std::fabs(matrix[r * rank + k]) <= Tolerance)
            ++r;
        if (r == rank)
            return 0.0;
        if (r != k) {
            for (int j = 0; j < rank; ++j)
                std::swap(matrix[r * rank + j], pivotRow[j]);
            sign = -sign;
        }
        if (k == rank - 1) {
            double det = sign;
            for (int i = 0; i < rank; ++i)
                det *= matrix[i * rank + i];
            return det;
        }
        for (int i = k + 1; i < rank; ++i) {
            double* rowI = matrix + i * rank;
            // The factor is fixed before the inner loop, which overwrites rowI[k] on its way.
            double f = rowI[k] / pivotRow[k];
            for (int j = 0; j < rank; ++j)
                rowI[j] = cleaned(rowI[j] - f * pivotRow[j]);
        }
    }
    return 1.0;
}

namespace {

void swapComplexRows(double* Rmat, double* Imat, int rank, int r, int k) {
    for (int j = 0; j < rank; ++j) {
        std::swap(Rmat[r * rank + j], Rmat[k * rank + j]);
        std::swap(Imat[r * rank + j], Imat[k * rank + j]);
    }
}

void eliminateComplexBelow(double* Rmat, double* Imat, int rank, int k) {
    for (int i = k + 1; i < rank; ++i) {
        double fR;
        double fI;
        // As in the real case, the ratio has to be taken before the loop changes column k of row
        // i.
        complexRatio(Rmat[i * rank + k], Imat[i * rank + k], Rmat[k * rank + k], Imat[k * rank + k],
                     &fR, &fI);
        for (int j = 0; j < rank; ++j) {
            double pR;
            double pI;
            complexProduct(fR, fI, Rmat[k * rank + j], Imat[k * rank + j], &pR, &pI);
            Rmat[i * rank + j] = cleaned(Rmat[i * rank + j] - pR);
            Imat[i * rank + j] = cleaned(Imat[i * rank + j] - pI);
        }
    }
}

} // namespace

// Follows the same steps as Determinant on separate real and imaginary matrices, both of which are
// overwritten. Row exchanges must move both parts together, and pivots are tested by complex
// magnitude.
void ComplexDeterminant(double* Rmat, double* Imat, int rank, double* DetR, double* DetI) {
    double sign = 1.0;
    *DetR = 1.0;
    *DetI = 0.0;
    for (int k = 0; k < rank; ++k) {
        int r = k;
        while (r < rank && absC(Rmat[r * rank + k], Imat[r * rank + k]) <= Tolerance)
            ++r;
        // DetI still holds the 0 set at the start, so clearing DetR completes the zero result.
        if (r == rank) {
            *DetR = 0.0;
            return;
        }
        if (r != k) {
            swapComplexRows(Rmat, Imat, rank, r, k);
            sign = -sign;
        }
        if (k == rank - 1) {
            double dR = sign;
            double dI = 0.0;
            for (int i = 0; i < rank; ++i)
                complexProduct(dR, dI, Rmat[i * rank + i], Imat[i * rank + i], &dR, &dI);
            *DetR = dR;
            *DetI = dI;
            return;
        }
        eliminateComplexBelow(Rmat, Imat, rank, k);
    }
}

// ---------------------------------------------------------------- integer elimination

int NormalizeRow(int* Matrix, int Ncol, int row) {
    int* r = Matrix + row * Ncol;
    int g = 0;
    for (int j = 0; j < Ncol; ++j)
        g = GCD(g, r[j]);
    // A zero row is reported as 1. SimplifyRow passes this on, and CollectEquations uses it to
    // recognise a dependent equation.
    if (g == 0)
        return 1;
    bool negative = false;
    for (int j = 0; j < Ncol; ++j) {
        r[j] /= g;
        negative = negative || r[j] < 0;
    }
    if (negative)
        signFlip(Ncol, r);
    return 0;
}

// Clears column tagcol of a row with a multiple of row tagrow, staying in integers. For (4,1) and
// (6,5) with column 0, g = 2, p = 3 and q = 2 give (12 - 12, 3 - 10) = (0,-7) before normalizing.
// The tag row must be a different row with a nonzero entry in tagcol; otherwise p is 0 or the row
// cancels itself.
int SimplifyRow(int* Matrix, int Ncol, int row, int tagrow, int tagcol) {
    int* r = Matrix + row * Ncol;
    const int* t = Matrix + tagrow * Ncol;
    int a = r[tagcol];
    if (a != 0) {
        int b = t[tagcol];
        int g = GCD(a, b);
        int p = b / g;
        int q = a / g;
        for (int j = 0; j < Ncol; ++j)
            r[j] = combine(p, r[j], q, t[j]);
    }
    return NormalizeRow(Matrix, Ncol, row);
}

// Makes the leading Neq columns diagonal. Returns 0 on success, 1 when a diagonal entry is zero at
// its turn, and -1 when there are fewer variables than equations. Rows are never exchanged, so the
// order of the equations matters.
int LinearSweep(int* Coeff, int Neq, int Nvar) {
    if (Nvar < Neq) {
        Alert("LinearSweep", 0, 212404, "Too few variables in LinearSweep");
        return -1;
    }
    for (int k = 0; k < Neq; ++k) {
        if (Coeff[k * Nvar + k] == 0)
            return 1;
        // Row k already has zeros in the columns before k, so combining with it leaves the columns
        // cleared earlier at zero.
        for (int i = 0; i < Neq; ++i)
            if (i != k && Coeff[i * Nvar + k] != 0)
                SimplifyRow(Coeff, Nvar, i, k, k);
    }
    return 0;
}

// Sweeps the matrix with the identity attached on its right. Afterwards the inverse is Inverse /
// D, where D is the return value: diagonal entries 2 and 3 give D = 6 and Inverse diagonal 3 and
// 2. A return of 0 means that the sweep failed and Inverse was not written.
int MatInv(const int* Coeff, int* Inverse, int Neq) {
    int width = 2 * Neq;
    int* work = Dummy.reserve(Neq > 0 ? Neq * width : 0);
    for (int i = 0; i < Neq; ++i)
        for (int j = 0; j < Neq; ++j) {
            work[i * width + j] = Coeff[i * Neq + j];
            work[i * width + Neq + j] = i == j ? 1 : 0;
        }
    if (LinearSweep(work, Neq, width) != 0)
        return 0;
    int D = 1;
    for (int i = 0; i < Neq; ++i)
        D = SCM(D, work[i * width + i]);
    for (int i = 0; i < Neq; ++i)
        for (int j = 0; j < Neq; ++j)
            Inverse[i * Neq + j] =
                static_cast<int>(std::int64_t{D} * work[i * width + Neq + j] / work[i * width + i]);
    return D;
}

// The caller places the candidate in row *Neq, after the accepted equations. Known equations clear
// their tagged columns from it; if it becomes zero it is dependent, and 0 is returned with *Neq
// unchanged. With (1,1) stored on column 0, the candidate (1,2) becomes (0,1), is tagged with
// column 1 and turns the stored row into (1,0).
int CollectEquations(int* Eqns, int* tagcols, int* Neq, int Nvar) {
    int n = *Neq;
    for (int k = 0; k < n; ++k)
        if (SimplifyRow(Eqns, Nvar, n, k, tagcols[k]))
            return 0;
    const int* newRow = Eqns + n * Nvar;
    int pivot = 0;
    while (pivot < Nvar && newRow[pivot] == 0)
        ++pivot;
    if (pivot < Nvar) {
        tagcols[n] = pivot;
        // Clears the new pivot column from the older rows, so later candidates can be reduced by
        // one pass over the tags.
        for (int k = 0; k < n; ++k)
            SimplifyRow(Eqns, Nvar, k, n, pivot);
    }
    NormalizeRow(Eqns, Nvar, n);
    ++*Neq;
    return 1;
}

namespace {

// One pivot step of LinearSolve: clears column k outside row k, right-hand side included.
void solveStep(int* Coeff, int* Vector, int Neq, int k) {
    const int* pivotRow = Coeff + k * Neq;
    int ckk = pivotRow[k];
    for (int i = 0; i < Neq; ++i) {
        int* r = Coeff + i * Neq;
        if (i == k || r[k] == 0)
            continue;
        int g = GCD(r[k], ckk);
        int p = ckk / g;
        int q = r[k] / g;
        for (int j = 0; j < Neq; ++j)
            r[j] = combine(p, r[j], q, pivotRow[j]);
        // The right-hand side takes the same p and q as the row, otherwise equation i would no
        // longer have the same solution.
        Vector[i] = combine(p, Vector[i], q, Vector[k]);
    }
}

} // namespace

// Solves the square system without fractions: the true solution is Solution / D, with D returned.
// For 2x = 1 and 3y = 1, D is 6 and Solution is (3,2). A return of 0 means that a diagonal entry
// was zero at its turn, as no rows are exchanged. Coeff and Vector are overwritten.
int LinearSolve(int* Coeff, int* Vector, int* Solution, int Neq) {
    if (Neq < 1)
        return 1;
    for (int k = 0; k < Neq; ++k) {
        if (Coeff[k * Neq + k] == 0)
            return 0;
        solveStep(Coeff, Vector, Neq, k);
        for (int i = 0; i < Neq; ++i)
            printVec(Neq, Coeff + i * Neq, " ");
    }
    int D = 1;
    for (int i = 0; i < Neq; ++i) {
        int& d = Coeff[i * Neq + i];
        // Shortening the equation first keeps D small: 6x = 4 becomes 3x = 2 and contributes 3
        // instead of 6.
        int g = GCD(d, Vector[i]);
        d /= g;
        Vector[i] /= g;
        D = SCM(D, d);
    }
    for (int i = 0; i < Neq; ++i)
        Solution[i] = static_cast<int>(std::int64_t{D} * Vector[i] / Coeff[i * Neq + i]);
    return D;
}

// ---------------------------------------------------------------- random permutation

int* ranVec(int N) {
    if (N < 0)
        N = 0;
    double* r = ran.reserve(N);
    // Holds the permutation in the first N entries and its inverse in the next N.
    int* perm = ranPerm.reserve(2 * N);
    for (int i = 0; i < N; ++i)
        r[i] = dRandom();
    for (int i = 0; i < N; ++i) {
        // Ranks the draws from largest to smallest. Draws 0.2, 0.9, 0.5 give the permutation
        // (1,2,0) and the inverse (2,0,1).
        int m = 0;
        double largest = -1.0;
        for (int j = 0; j < N; ++j)
            if (r[j] > largest) {
                largest = r[j];
                m = j;
            }
        perm[i] = m;
        perm[N + m] = i;
        // Lies below the starting value -1 of largest, so a used position cannot be picked again.
        r[m] = -2.0;
    }
    return perm;
}

// Returns 1 when the vector was treated as real, or was empty, and 0 when both parts were printed.
// Imaginary parts that pass ZeroCheck throughout are left out of the output.
int PrintComplexVec(int Size, const double* Real, const double* Im, const char* Text) {
    if (Size < 1)
        return 1;
    bool real = true;
    for (int i = 0; i < Size && real; ++i)
        real = ZeroCheck(Im[i]);
    if (real) {
        Print("%s (Real)\n", Text);
        PrintDoubleVec(Size, Real, "    ");
        return 1;
    }
    Print("%s (Complex)\n", Text);
    PrintDoubleVec(Size, Real, "Re: ");
    PrintDoubleVec(Size, Im, "Im: ");
    return 0;
}
