// Whole NIM-representation matrices from single rows: each single row is tried as row 0, the
// rows of matching type are rearranged into row vectors, and a depth-first search keeps the rows
// that transpose into the rows above by conjugate candidates, meet the NIM-representation
// condition with them, and keep equivalent columns in a canonical order.
#include "boundary/CrossBoundNim.h"

#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundSets.h"

#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/Modular.h"
#include "numeric/Permutations.h"

#include <cstdio>

using namespace crossbound_internal;

namespace {

int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

// Limit on the row vectors of one first row, 100000 while NIMrepMaxRow is null. The permutation
// limit in collectRowVectors is twice this value.
int maxRow() {
    return NIMrepMaxRow ? *NIMrepMaxRow : 100000;
}

void capacityHint(const char* what) {
    Print("%s", what);
    Print("(To change maximum use \"set NIMrep Max_row\")\n");
    Capacity_exceeded = 1;
}

// The row vectors of one first row: rows of L, those of matrix row k at start[k] .. end[k]-1.
struct RowVectors {
    // Flat storage that may move while it grows. CombineBoundaries keeps raw pointers from row()
    // in its matrix, so rows have to be complete before that search starts.
    std::vector<int> rows;
    int L = 0;
    int count() const { return L > 0 ? static_cast<int>(rows.size()) / L : 0; }
    int* row(int r) { return rows.data() + static_cast<std::size_t>(r) * L; }
};

// Vector V for row k from single row s: column k its diagonal, every other column the first
// unused entry of s of the column's type; false unless every entry of s is placed.
bool placeRow(const int* s, int k, const int* types, int L, int* V) {
    // Entry 0 is the diagonal one and is reserved for column k, so the other L-1 entries must
    // serve the other L-1 columns, one each. With types {0,0,1}, k = 1, entries {0,5,6} and entry
    // types {0,1,0}, column 0 takes 6, column 2 takes 5, and V becomes {6,0,5}.
    std::vector<char> used(static_cast<std::size_t>(L), 0);
    used[0] = 1;
    V[k] = s[0];
    for (int j = 0; j < L; j++) {
        if (j == k)
            continue;
        int m = 1;
        while (m < L && (used[static_cast<std::size_t>(m)] || s[L + m] != types[j]))
            m++;
        if (m == L)
            return false;
        used[static_cast<std::size_t>(m)] = 1;
        V[j] = s[m];
    }
    return true;
}

// The row vectors for first row r; false when a capacity limit ended the step.
bool collectRowVectors(int r, const int* types, RowVectors* RV, std::vector<int>* start,
                       std::vector<int>* end, bool* complete) {
    // There are two early ends: false means a limit was hit and buildNIMrep gives up altogether,
    // while true with *complete cleared means that this first row has no matrix and the next one
    // is tried.
    const int L = IshibashiLabelCount;
    const int R = singleRowCandidateCount();
    const int* first = singleRowCandidate(r);
    std::vector<int> V(static_cast<std::size_t>(L));
    std::vector<int> id(static_cast<std::size_t>(L));
    for (int j = 0; j < L; j++)
        id[static_cast<std::size_t>(j)] = types[j];
    *complete = true;
    for (int k = 1; k < L; k++) {
        (*start)[static_cast<std::size_t>(k)] = RV->count();
        // Rows before r have had their own turn as first row, so they are left out. Row r itself
        // may be used again for k > 0.
        for (int s = r; s < R; s++) {
            const int* row = singleRowCandidate(s);
            if (row[0] != types[k] || !placeRow(row, k, types, L, V.data()))
                continue;
            // A null result is treated as the permutation limit being hit. Twice maxRow() leaves
            // room for permutations that the conjugation test below discards.
            VectorSpace* P = generatePermutations(L, k, V.data(), id.data(), 2 * maxRow());
            if (!P) {
                capacityHint("Maximal number of permutations exceeded; aborting\n");
                return false;
            }
            for (int p = 0; p < rowCount(P); p++) {
                const int* perm = rowOf(P, p);
                // Column 0 of row k must be the transpose of column k of row 0. Vectors that fail
                // this do not count against maxRow().
                if (conjugateCandidate(perm[0]) != first[k])
                    continue;
                RV->rows.insert(RV->rows.end(), perm, perm + L);
                if (RV->count() > maxRow()) {
                    capacityHint("Maximal number of row vectors exceeded; aborting\n");
                    return false;
                }
            }
        }
        (*end)[static_cast<std::size_t>(k)] = RV->count();
        if ((*end)[static_cast<std::size_t>(k)] == (*start)[static_cast<std::size_t>(k)]) {
            *complete = false;
            return true;
        }
    }
    return true;
}

void completeMatrix(int** M, int L) {
    // Rows checked against stand-in fusion coefficients make no NIM-representation.
    if (stopSignal)
        return;
    if (infoLevel() >= 2) {
        Print("Candidate NIMrep found; Boundary matrix:\n");
        for (int a = 0; a < L; a++)
            PrintVec(L, M[a], "     ");
    }
    analyseNIMrep(M, L);
}

// The depth-first search over rows 1 .. L-1 for first row r.
void CombineBoundaries(int L, RowVectors* RV, int r, const int* types,
                       const std::vector<int>& start, const std::vector<int>& end) {
    std::vector<int*> M(static_cast<std::size_t>(L));
    // Cursor of each row, resting one before its range because the search increments before it
    // reads. Rows deeper than k stay at that rest position, so entering a row starts with its
    // first vector.
    std::vector<int> current(static_cast<std::size_t>(L));
    current[0] = r;
    for (int k = 1; k < L; k++)
        current[static_cast<std::size_t>(k)] = start[static_cast<std::size_t>(k)] - 1;
    std::vector<int> first(singleRowCandidate(r), singleRowCandidate(r) + L);
    M[0] = first.data();
    if (infoLevel() >= 5)
        PrintVec(L, M[0], "Considering first row: ");
    // Row 0 is the whole matrix here; the loop below would start at row 1, beyond the end of
    // current.
    if (L == 1) {
        completeMatrix(M.data(), L);
        return;
    }
    double lastReport = CPUTime();
    int k = 1;
    while (k >= 1 && !stopSignal) {
        int& c = current[static_cast<std::size_t>(k)];
        // Row k is exhausted: its cursor returns to rest for the next visit and the row above
        // moves on. When row 1 runs out, k becomes 0 and the search ends.
        if (++c >= end[static_cast<std::size_t>(k)]) {
            c = start[static_cast<std::size_t>(k)] - 1;
            k--;
            continue;
        }
        int* v = RV->row(c);
        // Entry (k,j) must be the conjugate of entry (j,k). For k = 2 this compares v[0] with
        // M[0][2] and v[1] with M[1][2]. These integer comparisons come before the costlier sums
        // of checkNewNIMrepRow.
        bool fits = conjugateCandidate(v[0]) == M[0][k];
        for (int j = 1; j < k && fits; j++)
            fits = conjugateCandidate(v[j]) == M[static_cast<std::size_t>(j)][k];
        if (!fits)
            continue;
        M[static_cast<std::size_t>(k)] = v;
        if (!checkNewNIMrepRow(M.data(), k, types, L))
            continue;
        k++;
        const double now = CPUTime();
        if (now - lastReport > 20.0) {
            Print("Current row: %d\n", k);
            lastReport = now;
        }
        // After a full matrix k returns to the last row with its cursor untouched, so the next
        // pass tries the following vector there and further solutions are found too.
        if (k == L) {
            completeMatrix(M.data(), L);
            k = L - 1;
        }
    }
}

} // namespace

void buildNIMrep() {
    const int L = IshibashiLabelCount;
    const int R = singleRowCandidateCount();
    std::vector<int> start(static_cast<std::size_t>(L) + 1, 0),
        end(static_cast<std::size_t>(L) + 1, 0);
    for (int r = 0; r < R && !stopSignal; r++) {
        if (infoLevel() >= 3)
            Print("Considering first row candidate %d (out of %d) \n", r, R);
        std::vector<int> types(singleRowCandidate(r) + L, singleRowCandidate(r) + 2 * L);
        RowVectors RV;
        RV.L = L;
        RV.rows.reserve(100 * static_cast<std::size_t>(L));
        bool complete = true;
        if (!collectRowVectors(r, types.data(), &RV, &start, &end, &complete))
            return;
        if (!complete)
            continue;
        if (infoLevel() >= 3)
            Print("Nr. of candidate row vectors: %d\n", RV.count());
        if (infoLevel() >= 5) {
            Print("Candidates:\n");
            char text[32];
            for (int v = 0; v < RV.count(); v++) {
                std::snprintf(text, sizeof text, "Nr. %d", v);
                printVec(L, RV.row(v), text);
            }
        }
        CombineBoundaries(L, &RV, r, types.data(), start, end);
    }
}

// Tests the new row against the rows above it. Rows below are not chosen yet, so the transposed
// entry M[b][row] is taken as the conjugate of M[row][b]. The product of the row with itself is
// not tested here, since checkDiagNIMrep has already imposed that condition on the single rows.
int checkNewNIMrepRow(int** matrix, int row, const int* diags, int Nb) {
    const int N = AnnulusWidth;
    const int* fusion = NIMrepFusionTable(N);
    int** M = matrix;
    // A negative conjugate means that none exists. It has to be caught first, because the sums
    // below use the conjugate as a candidate index.
    for (int b = 0; b < Nb; b++)
        if (conjugateCandidate(M[row][b]) < 0)
            return 0;
    for (int i = 0; i < N; i++)
        for (int j = i; j < N; j++) {
            const int* f = fusion + (static_cast<std::size_t>(i) * N + j) * N;
            for (int a = 0; a < row; a++) {
                int lhs = 0;
                for (int b = 0; b < Nb; b++)
                    lhs += candidateAnnulus(M[a][b])[i] *
                           candidateAnnulus(conjugateCandidate(M[row][b]))[j];
                const int* A = candidateAnnulus(M[a][row]);
                int rhs = 0;
                for (int k = 0; k < N; k++)
                    rhs += f[k] * A[k];
                if (lhs != rhs)
                    return 0;
            }
        }
    // Columns of one type whose entries agree in every row above are interchangeable; only the
    // non-decreasing order of the new row is kept.
    for (int m = 1; m < Nb; m++) {
        // Just neighbouring columns are compared. With first row {0,4,5,5} and types {0,0,1,1},
        // columns 2 and 3 agree, so a second row with 6 before 5 there is dropped and one with 5
        // before 6 can stay.
        bool split = diags[m] != diags[m - 1];
        for (int a = 0; a < row && !split; a++)
            split = M[a][m] != M[a][m - 1];
        if (!split && M[row][m] < M[row][m - 1])
            return 0;
    }
    return 1;
}

// Full test of a finished matrix. The rows are all present, so M[c][b] is read directly and not
// through conjugates, and the diagonal pairs a = b are included.
int checkNIMrep(int** matrix, int Nb) {
    const int N = AnnulusWidth;
    const int* fusion = NIMrepFusionTable(N);
    int** M = matrix;
    for (int i = 0; i < N; i++)
        for (int j = i; j < N; j++) {
            const int* f = fusion + (static_cast<std::size_t>(i) * N + j) * N;
            for (int a = 0; a < Nb; a++)
                for (int b = a; b < Nb; b++) {
                    int lhs = 0;
                    for (int c = 0; c < Nb; c++)
                        lhs += candidateAnnulus(M[a][c])[i] * candidateAnnulus(M[c][b])[j];
                    const int* A = candidateAnnulus(M[a][b]);
                    int rhs = 0;
                    for (int k = 0; k < N; k++)
                        rhs += f[k] * A[k];
                    if (lhs != rhs) {
                        if (infoLevel() >= 5)
                            Print("NIMrep violation: i=%d, j=%d, a=%d, b=%d\n", i, j, a, b);
                        return 0;
                    }
                }
        }
    return 1;
}
