// Pruning of the NIM-representation candidates: links whose ends were removed go, and every
// diagonal candidate keeps only the fillings of its matrix row whose diagonal entry of A_i A_j
// is the fusion rule. The fillings are then spread over the individual links as single rows.
#include "boundary/CrossBoundNim.h"

#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundOrthogonal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Modular.h"
#include "numeric/Loops.h"

#include <algorithm>

using namespace crossbound_internal;

namespace {

std::vector<int> fusionCache;
int fusionStamp = -1;
int fusionWidth = 0;

// One shared buffer: the pointer in NIMrepData refers to it, so getFusionMatrix must not be called
// again while a row is being reduced.
std::vector<int> fusionMatrix; // N x N
std::vector<int> groupLoop;    // values, minima, maxima
std::vector<int> linkLoop;     // values, minima, maxima

// Rows of 2L: the entries of one matrix row, then the diagonal type of each column.
std::vector<int> SuccessfulBoundaries;

struct NIMrepData {
    const int* fusionmatrix;
    const int* lbls;
    int diag;
    // Real limit of group 0, kept here since reduceRow pins that group's loop to 0 and its count
    // follows from the others.
    int max0;
    int Nprimary;
    int Nishi;
};

struct GoodComb {
    int diag;
    const int* max;
};

int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

NIMrepBoundary& record(int c) {
    return *NIMrepInfo[static_cast<std::size_t>(c)];
}

bool isAccepted(int c) {
    if (c < 0 || c >= static_cast<int>(NIMrepInfo.size()))
        return false;
    const NIMrepBoundary* R = NIMrepInfo[static_cast<std::size_t>(c)].get();
    return R && R->accepted;
}

int position(const std::vector<int>& v, int x) {
    const auto it = std::find(v.begin(), v.end(), x);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// Off-diagonal record: the pairs whose two ends still carry this candidate among their links.
bool reduceOffDiagonal(int c, NIMrepBoundary& R) {
    // A pair survives while both diagonals still list this candidate. The result reports removal
    // alone: a dropped pair changes nothing for the diagonals, since reduceDiagonal looks just at
    // whether the candidates are accepted.
    std::vector<int> kept;
    for (int u = 0; u < R.nlink; u++) {
        const int p = R.link_pairs[static_cast<std::size_t>(2 * u)];
        const int q = R.link_pairs[static_cast<std::size_t>(2 * u + 1)];
        auto carries = [c](int d) {
            if (!isAccepted(d))
                return false;
            const NIMrepBoundary& D = record(d);
            return std::find(D.linked_by.begin(), D.linked_by.begin() + D.nlink, c) !=
                   D.linked_by.begin() + D.nlink;
        };
        if (carries(p) && carries(q)) {
            kept.push_back(p);
            kept.push_back(q);
        }
    }
    R.link_pairs = kept;
    R.nlink = static_cast<int>(kept.size() / 2);
    if (R.nlink > 0)
        return false;
    R.accepted = 0;
    if (infoLevel() >= 4)
        Print("Off-diagonal boundary %d removed for having no links\n", c);
    return true;
}

// Keeps the links for which keep(k) holds; the number removed.
template <class Keep> int compactLinks(NIMrepBoundary& R, Keep keep) {
    // Survivors move down in their old order, so runs of equal linked_by stay contiguous for
    // formGroups. Since n never exceeds k, entries still to be tested are not overwritten.
    int n = 0;
    for (int k = 0; k < R.nlink; k++) {
        if (!keep(k))
            continue;
        R.linked_by[static_cast<std::size_t>(n)] = R.linked_by[static_cast<std::size_t>(k)];
        R.linked_to[static_cast<std::size_t>(n)] = R.linked_to[static_cast<std::size_t>(k)];
        R.link_maxima[static_cast<std::size_t>(n)] = R.link_maxima[static_cast<std::size_t>(k)];
        n++;
    }
    const int removed = R.nlink - n;
    R.nlink = n;
    R.linked_by.resize(static_cast<std::size_t>(n));
    R.linked_to.resize(static_cast<std::size_t>(n));
    R.link_maxima.resize(static_cast<std::size_t>(n));
    return removed;
}

bool reduceDiagonal(int c, NIMrepBoundary& R) {
    compactLinks(R, [&](int k) {
        return isAccepted(R.linked_by[static_cast<std::size_t>(k)]) &&
               isAccepted(R.linked_to[static_cast<std::size_t>(k)]);
    });
    // The links have to fill the L-1 columns beside the diagonal. With L = 5, maxima 2 and 1 give
    // 3, fewer than 4, and the candidate goes. With L = 1 nothing needs filling and no links are
    // required.
    int sum = 0;
    for (int k = 0; k < R.nlink; k++)
        sum += R.link_maxima[static_cast<std::size_t>(k)];
    if (sum >= IshibashiLabelCount - 1)
        return false;
    R.accepted = 0;
    if (infoLevel() >= 4)
        Print("Diagonal boundary %d removed for having insufficient links\n", c);
    return true;
}

// The links of groups that no stored solution uses go.
bool dropUnusedGroups(NIMrepBoundary& R) {
    // Solutions lie back to back with one count per group. off_diags is not compacted along with
    // the links, so group numbers keep matching the solution columns.
    const int w = R.difflink;
    std::vector<char> used(static_cast<std::size_t>(w), 0);
    for (int s = 0; s < R.nsol; s++)
        for (int g = 0; g < w; g++)
            if (R.solutions[static_cast<std::size_t>(s * w + g)] != 0)
                used[static_cast<std::size_t>(g)] = 1;
    return compactLinks(R, [&](int k) {
               const int g = position(R.off_diags, R.linked_by[static_cast<std::size_t>(k)]);
               return g >= 0 && used[static_cast<std::size_t>(g)];
           }) > 0;
}

// The solutions that need a group without links go.
bool dropOrphanSolutions(NIMrepBoundary& R) {
    const int w = R.difflink;
    bool changed = false;
    // The index advances only if the solution stays, because erasing moves the next one into the
    // same place.
    for (int s = 0; s < R.nsol;) {
        bool orphan = false;
        for (int g = 0; g < w && !orphan; g++)
            orphan = R.solutions[static_cast<std::size_t>(s * w + g)] != 0 &&
                     std::find(R.linked_by.begin(), R.linked_by.begin() + R.nlink,
                               R.off_diags[static_cast<std::size_t>(g)]) ==
                         R.linked_by.begin() + R.nlink;
        if (!orphan) {
            s++;
            continue;
        }
        R.solutions.erase(R.solutions.begin() + s * w, R.solutions.begin() + (s + 1) * w);
        R.nsol--;
        changed = true;
    }
    // A diagonal whose solutions are gone fits in no matrix. Clearing the flag lets the next pass
    // of reduceNIMrepInfo drop the links that lead to it.
    if (R.nsol == 0)
        R.accepted = 0;
    return changed;
}

// The link groups of a diagonal record: runs of equal linked_by.
void formGroups(NIMrepBoundary& R) {
    // Depends on the links of one candidate being adjacent. linked_by {7,7,9} gives groups {7,9}
    // and difflink 2; split runs would list a candidate twice.
    R.off_diags.clear();
    for (int k = 0; k < R.nlink; k++)
        if (k == 0 || R.linked_by[static_cast<std::size_t>(k)] !=
                          R.linked_by[static_cast<std::size_t>(k - 1)])
            R.off_diags.push_back(R.linked_by[static_cast<std::size_t>(k)]);
    R.difflink = R.nlink < 2 ? 1 : static_cast<int>(R.off_diags.size());
}

// A_o[i] A_conj(o)[j]; 0 for a candidate without conjugate, which no matrix can hold.
int transposeProduct(int o, int i, int j) {
    const int oc = conjugateCandidate(o);
    return oc < 0 ? 0 : candidateAnnulus(o)[i] * candidateAnnulus(oc)[j];
}

// The largest count of group o in the row of c, plus one.
int groupMaximum(int N, int c, const int* F, int o, int m) {
    // Without a conjugate the result is at most 1, which is a count of 0 after reduceRow takes one
    // off.
    if (conjugateCandidate(o) < 0)
        return std::min(m, 1);
    const int* Ac = candidateAnnulus(c);
    for (int i = 0; i < N && m >= 1; i++)
        for (int j = 0; j < N && m >= 1; j++) {
            const int p = transposeProduct(o, i, j);
            if (p == 0)
                continue;
            // What the fusion sum leaves after the diagonal's own term limits the count, taking
            // the other groups as adding nothing negative. With 5 in F, 1 from the diagonal and p
            // = 2, d is 4 and m at most 4/2 + 1 = 3, so two occurrences. A negative d gives 0 and
            // leaves reduceRow with a maximum of -1.
            const int d = F[j * N + i] - Ac[i] * Ac[j];
            const int old = m;
            m = d < 0 ? 0 : std::min(m, d / p + 1);
            if (m < old && infoLevel() >= 5)
                Print("New maximum for boundary %d: %d (old %d)\n", o, m, old);
        }
    return m;
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -7 by 2 gives -4, not -3.
// The loop limits need this for negative operands.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

void diagNIMrepSqueeze(int size, int level, int* loop, int* Min, int* Max, int* TrueMin,
                       int* TrueMax, void* data) {
    *TrueMin = Min[level];
    *TrueMax = Max[level];
    if (level == 0)
        return;
    const auto* ND = static_cast<const NIMrepData*>(data);
    const int target = ND->Nishi - 1;
    // The counts of the groups must add up to L-1. Groups before this level have their loop value,
    // later ones range from Min to Max, and group 0 from 0 to max0. With target 4 and the others
    // between 2 and 3, this count lies between 1 and 2.
    int low = 0, high = ND->max0;
    for (int k = 1; k < size; k++) {
        if (k < level) {
            low += loop[k];
            high += loop[k];
        } else if (k > level) {
            low += Min[k];
            high += Max[k];
        }
    }
    *TrueMin = std::max(*TrueMin, target - high);
    *TrueMax = std::min(*TrueMax, target - low);
    if (*TrueMin >= *TrueMax)
        return;
    const int N = ND->Nprimary;
    const int* Ad = candidateAnnulus(ND->diag);
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            const int c = transposeProduct(ND->lbls[level], i, j);
            if (c == 0)
                continue;
            // For this i and j, base plus the counts times their products must be 0. lo and hi are
            // the least and greatest sum without this level, so its term must not push lo above 0
            // nor leave hi below it. With lo = -4, hi = -3 and c = 2, both limits become 2.
            const int base = Ad[i] * Ad[j] - ND->fusionmatrix[j * N + i];
            int lo = base, hi = base + ND->max0 * transposeProduct(ND->lbls[0], i, j);
            for (int k = 1; k < size; k++) {
                if (k == level)
                    continue;
                const int p = transposeProduct(ND->lbls[k], i, j);
                lo += (k < level ? loop[k] : Min[k]) * p;
                hi += (k < level ? loop[k] : Max[k]) * p;
            }
            *TrueMin = std::max(*TrueMin, getNewLoopMinimum(hi, c));
            *TrueMax = std::min(*TrueMax, getNewLoopMaximum(lo, c));
            if (*TrueMin >= *TrueMax)
                return;
        }
}

int checkDiagNIMrep(int size, int* loop, void* data) {
    if (searchLoopStopped(SearchLoop::NimRows))
        return StoppedLoops;
    const auto* ND = static_cast<const NIMrepData*>(data);
    const int N = ND->Nprimary;
    // Group 0 gets what the others leave of the L-1 places: with L = 4 and counts 1 and 1 it gets
    // 1. This saves one loop level.
    int rest = ND->Nishi - 1;
    for (int k = 1; k < size; k++)
        rest -= loop[k];
    loop[0] = rest;
    // The outermost level reads loop[0] when the run ends, so it is always left at 0.
    auto fail = [&] {
        loop[0] = 0;
        return 0;
    };
    if (rest < 0)
        return fail();
    // transposeProduct returns 0 for such a candidate, so the equation below could hold with it
    // present; it has to be excluded here.
    for (int k = 0; k < size; k++)
        if (loop[k] > 0 && conjugateCandidate(ND->lbls[k]) < 0)
            return fail();
    const int* Ac = candidateAnnulus(ND->diag);
    // Both orders of i and j are tested, because the product of an entry with its conjugate need
    // not be symmetric in them.
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            int sum = Ac[i] * Ac[j] - ND->fusionmatrix[j * N + i];
            for (int k = 0; k < size; k++)
                if (loop[k] != 0)
                    sum += loop[k] * transposeProduct(ND->lbls[k], i, j);
            if (sum != 0)
                return fail();
        }
    if (infoLevel() >= 2) {
        Print("Solution for diagonal boundary i=%d;\n", ND->diag);
        PrintVec(size, ND->lbls, "    off diagonal entries");
        PrintVec(size, loop, "          multiplicities");
    }
    NIMrepBoundary& R = record(ND->diag);
    R.solutions.insert(R.solutions.end(), loop, loop + size);
    R.nsol++;
    loop[0] = 0;
    return 1;
}

void reduceRow(int N, int c) {
    NIMrepBoundary& R = record(c);
    const int L = IshibashiLabelCount;
    // A 1 x 1 matrix needs no links. The stored solution is a marker without groups, so that nsol
    // lets the candidate through in findGoodCombinations2.
    if (L == 1 && R.nlink == 0) {
        R.solutions.assign(1, 1);
        R.difflink = 0;
        R.nsol = 1;
        return;
    }
    if (R.nlink == 0) {
        R.accepted = 0;
        return;
    }
    const int* F = getFusionMatrix(N, c);
    formGroups(R);
    const int w = R.difflink;
    groupLoop.assign(3 * static_cast<std::size_t>(w) + 10, 0);
    int *Loop = groupLoop.data(), *Min = Loop + w, *Max = Loop + 2 * w;
    for (int g = 0; g < w; g++) {
        const int o = R.off_diags[static_cast<std::size_t>(g)];
        int m = 0;
        for (int k = 0; k < R.nlink; k++)
            if (R.linked_by[static_cast<std::size_t>(k)] == o)
                m += R.link_maxima[static_cast<std::size_t>(k)];
        Max[g] = groupMaximum(N, c, F, o, m) - 1;
    }
    NIMrepData ND{F, R.off_diags.data(), c, Max[0], N, L};
    // The order matters: ND has to take the limit of group 0 before it is overwritten. Clearing
    // the old solutions next keeps a repeated reduction from adding to them.
    Max[0] = 0;
    R.solutions.clear();
    R.nsol = 0;
    if (NestedLoops(w, Min, Max, Loop, &ND, diagNIMrepSqueeze, checkDiagNIMrep) == 0)
        R.accepted = 0;
}

void appendRow(const int* row, int L) {
    SuccessfulBoundaries.insert(SuccessfulBoundaries.end(), row, row + 2 * L);
    if (infoLevel() >= 2)
        PrintVec(2 * L, row, "Added");
}

int checkGoodCombination(int Size, int* loop, void* data) {
    if (searchLoopStopped(SearchLoop::NimLinks))
        return StoppedLoops;
    const auto* GC = static_cast<const GoodComb*>(data);
    const NIMrepBoundary& R = record(GC->diag);
    const int L = IshibashiLabelCount;
    // The links of one group share its count. A count of 2 over two links gives (2,0), (1,1) and
    // (0,2); other choices in the loop are refused.
    for (int k = 0; k < Size;) {
        int end = k, sum = 0;
        while (end < Size && R.linked_by[static_cast<std::size_t>(end)] ==
                                 R.linked_by[static_cast<std::size_t>(k)])
            sum += loop[end++];
        if (sum != GC->max[k])
            return 0;
        k = end;
    }
    std::vector<int> row(2 * static_cast<std::size_t>(L), 0);
    row[0] = row[static_cast<std::size_t>(L)] = GC->diag;
    int pos = 1;
    for (int k = 0; k < Size; k++)
        for (int v = 0; v < loop[k]; v++) {
            if (pos >= L)
                return 0;
            row[static_cast<std::size_t>(pos)] = R.linked_by[static_cast<std::size_t>(k)];
            row[static_cast<std::size_t>(L + pos)] = R.linked_to[static_cast<std::size_t>(k)];
            pos++;
        }
    appendRow(row.data(), L);
    return 1;
}

// Every distribution of the solutions of c over its links.
void combineRow(int N, int c) {
    (void)N;
    NIMrepBoundary& R = record(c);
    const int n = R.nlink;
    const int w = R.difflink;
    linkLoop.assign(3 * static_cast<std::size_t>(n) + 10, 0);
    int *Loop = linkLoop.data(), *Min = Loop + n, *Max = Loop + 2 * n;
    for (int s = 0; s < R.nsol && !stopSignal; s++) {
        const int* solution = R.solutions.data() + static_cast<std::size_t>(s) * w;
        for (int k = 0; k < n; k++) {
            const int g = position(R.off_diags, R.linked_by[static_cast<std::size_t>(k)]);
            if (g < 0) {
                // Reported without ending a background run; the next candidate is treated.
                Alert("findGoodCombinations", 0, 212204, "Link disappeared");
                return;
            }
            Min[k] = Max[k] = solution[g];
        }
        for (int k = 0; k < n; k++) {
            const int by = R.linked_by[static_cast<std::size_t>(k)];
            // A group with a single link keeps Min equal to Max, so its count is fixed. In a group
            // with several links each one may start from 0.
            if ((k > 0 && R.linked_by[static_cast<std::size_t>(k - 1)] == by) ||
                (k + 1 < n && R.linked_by[static_cast<std::size_t>(k + 1)] == by))
                Min[k] = 0;
        }
        GoodComb GC{c, Max};
        NestedLoops(n, Min, Max, Loop, &GC, nullptr, checkGoodCombination);
    }
}

} // namespace

// The returned pointer refers to the cache and holds until the next refill. Swapped first indices
// are stored too, so i and j can be given in either order.
const int* NIMrepFusionTable(int N) {
    if (fusionStamp != QueryCFT() || fusionWidth != N) {
        fusionCache.assign(static_cast<std::size_t>(N) * N * N, 0);
        for (int i = 0; i < N; i++)
            for (int j = i; j < N; j++)
                for (int k = 0; k < N; k++) {
                    const int f = fusion(i, j, k, 0);
                    fusionCache[(static_cast<std::size_t>(i) * N + j) * N + k] = f;
                    fusionCache[(static_cast<std::size_t>(j) * N + i) * N + k] = f;
                }
        // Coefficients of a stopped S are stand-ins: the next use computes them again.
        if (stopSignal)
            return fusionCache.data();
        fusionStamp = QueryCFT();
        fusionWidth = N;
    }
    return fusionCache.data();
}

// Gives the number of leading diagonal candidates, one past the last such index, and 0 if there
// are none. It relies on diagonals being stored first.
int findLastDiagonalBoundary(int Size) {
    (void)Size;
    int D = 0;
    while (D < BoundCandCount && candidateAnnulus(D)[0] != 0)
        D++;
    return D;
}

// One pass, returning 1 if it changed something, since a removal can leave other links or
// solutions without support and make a further pass worthwhile. The |= operator runs each
// reduction even when a change has been noted. The two solution steps skip records without
// solutions, so they take effect once reduceRow has stored some.
int reduceNIMrepInfo() {
    bool changed = false;
    for (int c = 0; c < BoundCandCount; c++) {
        if (!isAccepted(c))
            continue;
        NIMrepBoundary& R = record(c);
        changed |= R.diagonal ? reduceDiagonal(c, R) : reduceOffDiagonal(c, R);
    }
    for (int c = 0; c < BoundCandCount; c++)
        if (isAccepted(c) && record(c).diagonal && record(c).nsol > 0)
            changed |= dropUnusedGroups(record(c));
    for (int c = 0; c < BoundCandCount; c++)
        if (isAccepted(c) && record(c).diagonal && record(c).nsol > 0)
            changed |= dropOrphanSolutions(record(c));
    if (changed && infoLevel() >= 4)
        Print("Reduction; starting new iteration\n");
    return changed ? 1 : 0;
}

int* getFusionMatrix(int Size, int a) {
    const int N = Size;
    const int* table = NIMrepFusionTable(N);
    const int* A = candidateAnnulus(a);
    fusionMatrix.assign(static_cast<std::size_t>(N) * N + 10, 0);
    // Entry (i,j) is the fusion sum that the diagonal entry of A_i A_j has to equal. It is
    // symmetric, so half is computed and mirrored.
    for (int i = 0; i < N; i++)
        for (int j = i; j < N; j++) {
            const int* f = table + (static_cast<std::size_t>(i) * N + j) * N;
            int sum = 0;
            for (int k = 0; k < N; k++)
                sum += f[k] * A[k];
            fusionMatrix[static_cast<std::size_t>(i) * N + j] = sum;
            fusionMatrix[static_cast<std::size_t>(j) * N + i] = sum;
        }
    return fusionMatrix.data();
}

// Smallest x for which MAX + x * factor is at least 0, for a positive factor: MAX = -5 and factor
// 2 give 3.
int getNewLoopMinimum(int MAX, int factor) {
    return -floorDiv(MAX, factor);
}

// Largest x for which MIN + x * factor is at most 0, for a positive factor: MIN = -5 and factor 2
// give 2.
int getNewLoopMaximum(int MIN, int factor) {
    return floorDiv(-MIN, factor);
}

void reduceBoundariesUsingFusionRepresentation(int Size) {
    // Diagonals come first, so an off-diagonal candidate 0 means that there are none to reduce.
    if (BoundCandCount == 0 || candidateAnnulus(0)[0] == 0)
        return;
    const int D = findLastDiagonalBoundary(Size);
    for (int c = 0; c < D && !stopSignal; c++)
        if (isAccepted(c))
            reduceRow(Size, c);
}

// reduceRow gives a solution to a candidate without links just when L is 1, so the row written is
// then {i, i}.
void addTrivialBoundarySolution(int i) {
    const int L = IshibashiLabelCount;
    std::vector<int> row(2 * static_cast<std::size_t>(L), 0);
    row[0] = row[static_cast<std::size_t>(L)] = i;
    appendRow(row.data(), L);
}

void findGoodCombinations2(int Size) {
    SuccessfulBoundaries.clear();
    if (BoundCandCount > 0 && candidateAnnulus(0)[0] != 0) {
        for (int c = 0; c < BoundCandCount && !stopSignal; c++) {
            if (!isAccepted(c) || !record(c).diagonal)
                continue;
            if (infoLevel() >= 4)
                Print("Considering candidate diagonal annulus nr. %d\n", c);
            if (record(c).nsol < 1)
                continue;
            if (record(c).nlink == 0) {
                addTrivialBoundarySolution(c);
                continue;
            }
            combineRow(Size, c);
        }
    }
    if (infoLevel() >= 4)
        Print("Number of single row candidates: %d\n", singleRowCandidateCount());
}

int singleRowCandidateCount() {
    const int L = IshibashiLabelCount;
    return L > 0 ? static_cast<int>(SuccessfulBoundaries.size() / (2 * static_cast<std::size_t>(L)))
                 : 0;
}

// r must be below singleRowCandidateCount(). The pointer covers 2L integers and may be lost when
// rows are added or cleared.
const int* singleRowCandidate(int r) {
    return SuccessfulBoundaries.data() + 2 * static_cast<std::size_t>(IshibashiLabelCount) * r;
}
