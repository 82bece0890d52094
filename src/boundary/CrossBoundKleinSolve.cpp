// The Klein bottle of a Moebius solution: sum_k Y(k^c, i, j^c) K_k = sum_a M_{i,a} M_{j,pi(a)},
// solved exactly over the integers, then held against the standard Klein bottle, the crosscap
// squares, the Klein bottle constraint and the annulus traces.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundMoebius.h"

#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "modular/Modular.h"
#include "numeric/EquationCollections.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace crossbound_internal;

namespace {

void note(const char* text) {
    if (searchInfoLevel() > 0)
        Print("%s", text);
}

// 1 when N independent rows were stored, 0 when a boundary has no partner, -3 on a
// contradiction or too few rows.
int collectKleinEquations(const int* Moeb, const int* permutation, int N, int L) {
    initEquationCollection(KleinBottleEquations, N, 100);
    std::vector<int> partner(at(L));
    for (int a = 0; a < L; a++) {
        // The partner is pi(a) when a permutation is given, otherwise the boundary conjugate. All
        // partners are resolved before any equation is built because the right-hand sides index
        // the Moebius vector with them.
        partner[at(a)] = permutation ? permutation[a] : BoundaryConjugate(a);
        if (partner[at(a)] < 0)
            return 0;
    }
    const int* Y = PfusionTable();
    std::vector<int> row(at(N + 2));
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            const int jc = getConjugate(j);
            // Column k holds the coefficient of the unknown K_k, so the conjugate is taken on the
            // table index and not on the column.
            for (int k = 0; k < N; k++)
                row[at(k)] = Y[(getConjugate(k) * N + i) * N + jc];
            long long rhs = 0;
            for (int a = 0; a < L; a++)
                rhs += static_cast<long long>(Moeb[a * N + i]) * Moeb[partner[at(a)] * N + j];
            // The constant goes to the left side: a stored row means sum_k row[k] K_k + row[N] =
            // 0, which is why readKleinBottleRows negates it.
            row[at(N)] = static_cast<int>(-rhs);
            if (CollectIntegerEquations(KleinBottleEquations, row.data()) < 0)
                return -3;
            if (rowCount(KleinBottleEquations) >= N)
                return 1;
        }
    Alert("SolveForKlein", 1, 212404, "Klein bottle equations incomplete\n");
    return -3;
}

} // namespace

// Does no elimination of its own: each row must already be reduced to one unknown. K is written
// only at the pivots found, so the caller clears it first. A row 2 K_3 - 4 = 0 gives K[3] = 2,
// while 2 K_3 - 3 = 0 has no integer solution and returns 0.
int crossbound_internal::readKleinBottleRows(VectorSpace* rows, int N, int* K) {
    bool unsolved = false;
    for (int r = 0; r < rowCount(rows); r++) {
        int* row = rowOf(rows, r);
        const int unknowns =
            static_cast<int>(std::count_if(row, row + N, [](int x) { return x != 0; }));
        // A row without any unknown also lands here. The loop goes on so that every such row is
        // printed, unless an indivisible constant ends it first with 0.
        if (unknowns != 1) {
            PrintVec(N + 1, row, "Unsolved: ");
            unsolved = true;
            continue;
        }
        const int pivot =
            static_cast<int>(std::find_if(row, row + N, [](int x) { return x; }) - row);
        if (row[N] % row[pivot] != 0) {
            note(" --- Irrational Klein bottle\n");
            return 0;
        }
        K[pivot] = -row[N] / row[pivot];
    }
    if (unsolved) {
        Alert("SolveForKlein", 0, 212404, "Klein bottle equation has multiple solutions");
        return -3;
    }
    return 1;
}

int SolveForKlein(int* Moeb, int* Standard, int* permutation, int* Velder, int* mat) {
    const int N = getTotalPrimaries();
    const int L = IshibashiLabelCount;
    // The NIM-representation's free result row: its flags belong to this solution alone.
    int* flags = nullptr;
    VectorSpace* results = mat ? moebiusResultRows() : nullptr;
    if (results) {
        // The free row may still hold values of an earlier solution. Entries 0 and 1, the NIM-rep
        // and conjugation numbers, are left as they are; the five flags and the N Klein bottle
        // entries are cleared.
        flags = rowOf(results, results->Nfill);
        std::fill(flags + 2, flags + N + 7, 0);
    }
    note("Solving for Klein bottle\n");
    const int collected = collectKleinEquations(Moeb, permutation, N, L);
    if (collected != 1)
        return collected;
    std::vector<int> K(at(N), 0);
    const int read = readKleinBottleRows(KleinBottleEquations, N, K.data());
    if (read != 1)
        return read;
    for (int i = 0; i < N; i++) {
        // Together the two tests make (Standard[i] + K[i]) / 2 and (Standard[i] - K[i]) / 2
        // non-negative integers: Standard[i] = 2 admits K[i] = -2, 0 or 2.
        if (std::abs(K[at(i)]) > Standard[i]) {
            note(" --- Klein bottle coefficient out of range\n");
            return 0;
        }
        if ((Standard[i] - K[at(i)]) % 2 != 0) {
            note(" --- Klein bottle coefficient violates mod-2 condition\n");
            return 0;
        }
    }
    Print("\nMoebius and Klein bottle equations solved\n");
    PrintSignedVec(N, K.data(), "Klein bottle =");
    const int map = checkKleinIshibashiMap(K.data());
    if (map == 0)
        return -3;
    // A result of -1 does not reject the solution; it is only recorded, and only for a
    // NIM-representation.
    if (map == -1 && flags)
        flags[3] = 1;
    // From here on a failed check is printed and flagged, but the function still returns 1.
    if (K[0] != 1) {
        Print("!!!  K[0] is not equal to 1\n");
        if (flags)
            flags[5] = 1;
    }
    if (!kleinConstraintHolds(N, K.data())) {
        Print("!!!  Klein bottle constraint violated\n");
        if (flags)
            flags[2] = 1;
    }
    if (!checkTraceValues(N, K.data(), Velder)) {
        Print("!!!  Trace formula violated\n");
        if (flags)
            flags[6] = 1;
    }
    if (flags)
        std::copy(K.begin(), K.end(), flags + 7);
    return 1;
}
