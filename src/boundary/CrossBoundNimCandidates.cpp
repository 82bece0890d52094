// The entries a NIM-representation can have: every integer annulus vector of the orthogonal
// space whose coefficient products fit a boundary with itself (A_0 = 1) or two different
// boundaries (A_0 = 0). An off-diagonal entry is linked to the pairs of diagonal entries whose
// products it is compatible with, which bounds how often it can occur in their rows.
#include "boundary/CrossBoundNim.h"

#include "boundary/CrossBoundCandidates.h"
#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundOrthogonal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "modular/Modular.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace crossbound_internal {

// One record per stored candidate, with the same index as its products and its annulus. An entry
// stays null until testCandidateNIMrepVector fills it.
std::vector<std::unique_ptr<NIMrepBoundary>> NIMrepInfo;
std::vector<int> Annuli;
int AnnulusWidth = 0;
std::vector<int> NIMrepConjugates;

} // namespace crossbound_internal

using namespace crossbound_internal;

namespace {

// The state of the enumeration between its points.
struct NimEnumeration : FactorEnumeration {
    std::vector<int> loop;         // the completed point
    std::vector<double> modulus;   // squared moduli of the current products
    std::vector<double> diagMax;   // per primary the largest of a diagonal candidate
    std::vector<int> pairs;        // fitting pairs of diagonal candidates
    std::vector<int> multiplicity; // per primary its Ishibashi multiplicity, 0 for none
    // Number of diagonal candidates found so far. They have to be enumerated before the
    // off-diagonal ones, since findFittingPairs takes candidates 0 to ndiag-1 as the diagonal
    // ones.
    int ndiag = 0;
} state;

GuardedArray<int> minMax{"MinMax", &CrossBound_alloc};

int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

void reject(const char* text) {
    if (infoLevel() >= 7)
        Print("%s", text);
}

std::vector<int> primaryMultiplicities(int N) {
    std::vector<int> m(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; i++)
        m[static_cast<std::size_t>(i)] = IshibashiMultiplicity(i);
    return m;
}

// The products of the point, label by label, with the sign and norm tests; false on rejection.
bool computeProducts(int N, const int* A, SingleBoundaryInfo* info, int* zerocount) {
    NimEnumeration& s = state;
    const bool diagonal = A[0] == 1;
    // Running sum of squared moduli. It can only grow, so the point is rejected as soon as it
    // passes 1, with a small margin for rounding.
    double norm = 0.0;
    *zerocount = 0;
    for (int k = 0; k < s.nishi; k++) {
        double re, im;
        basisProduct(s.F, s.nishi, s.ntags, s.tagmap, A, k, &re, &im);
        if (ZeroCheck(re) && ZeroCheck(im))
            (*zerocount)++;
        // A label of multiplicity m counts m-1 zeros even if its product is not zero, and one more
        // if it is: multiplicity 3 gives 2 or 3.
        if (k < IshibashiLabelCount)
            *zerocount += IshibashiLabels[static_cast<std::size_t>(k)].multiplicity - 1;
        // The product of a boundary with itself is a squared modulus, hence real and not negative.
        if (diagonal && !ZeroCheck(im)) {
            reject("Rejected (BB^* imaginary)\n");
            return false;
        }
        if (diagonal && !ZeroCheck(re) && re < 0) {
            reject("Rejected (BB^* negative)\n");
            return false;
        }
        norm += re * re + im * im;
        if (norm > 1.000001) {
            reject("Rejected (norm of BB^* larger than 1)\n");
            return false;
        }
        // Real parts sit at the primary's index and imaginary parts N places later. Primaries
        // without a label keep the zeros set by the initial call. A rejected point leaves a partly
        // written vector, which the next accepted point overwrites in full.
        info->Bound[s.ishimap[k]] = re;
        info->Bound[N + s.ishimap[k]] = im;
    }
    return true;
}

// The pairs of diagonal candidates an off-diagonal point fits; false when there is none.
bool findFittingPairs(int N, const double* Bound) {
    NimEnumeration& s = state;
    for (int i = 0; i < N; i++) {
        const double re = Bound[i], im = Bound[N + i];
        s.modulus[static_cast<std::size_t>(i)] = re * re + im * im;
        // A product of two diagonal entries cannot exceed the largest squared modulus among the
        // diagonals, so one primary above that rules out every pair without running the double
        // loop.
        if (s.modulus[static_cast<std::size_t>(i)] - 0.001 >
            s.diagMax[static_cast<std::size_t>(i)]) {
            reject("Rejected (out of reach for all diagonals)\n");
            return false;
        }
    }
    s.pairs.clear();
    for (int a = 0; a < s.ndiag; a++) {
        const double* Ba = boundaryCandidate(a);
        for (int b = a; b < s.ndiag; b++) {
            const double* Bb = boundaryCandidate(b);
            bool fits = true;
            for (int i = 0; i < N && fits; i++) {
                // Diagonal products passed the reality test, so their real parts suffice. With
                // multiplicity 1 each boundary has one coefficient there and the squared modulus
                // must equal P; with more, the Cauchy-Schwarz inequality gives just an upper
                // limit. For diagonal values 0.5 and 0.5, P is 0.25: an entry with squared modulus
                // 0.1 passes at multiplicity 2 and fails at 1.
                const double P = Ba[i] * Bb[i];
                const double si = s.modulus[static_cast<std::size_t>(i)];
                fits = s.multiplicity[static_cast<std::size_t>(i)] == 1 ? ZeroCheck(P - si)
                                                                        : P >= si - 0.001;
            }
            if (!fits)
                continue;
            s.pairs.push_back(a);
            s.pairs.push_back(b);
            if (infoLevel() >= 3)
                Print("New Boundary %d combines with %d,%d\n", BoundCandCount, a, b);
        }
    }
    if (s.pairs.empty()) {
        reject("Rejected (does not combine with any diagonal)\n");
        return false;
    }
    return true;
}

// Stores the pairs in both directions: the candidate gets the flat list p, q, and the diagonals
// get a link naming the candidate and the other end. The links of one candidate are appended in a
// single call, so equal linked_by values are adjacent in a diagonal record, which formGroups and
// checkGoodCombination depend on.
void linkOffDiagonal(int N, int candidate) {
    NimEnumeration& s = state;
    NIMrepBoundary& R = *NIMrepInfo[static_cast<std::size_t>(candidate)];
    R.link_pairs = s.pairs;
    R.nlink = static_cast<int>(s.pairs.size() / 2);
    for (std::size_t u = 0; u < s.pairs.size(); u += 2) {
        const int p = s.pairs[u], q = s.pairs[u + 1];
        NIMrepBoundary& Rp = *NIMrepInfo[static_cast<std::size_t>(p)];
        NIMrepBoundary& Rq = *NIMrepInfo[static_cast<std::size_t>(q)];
        const int maximum = getLinkMaximum(N, q, p);
        Rp.linked_by.push_back(candidate);
        Rp.linked_to.push_back(q);
        Rp.link_maxima.push_back(maximum);
        Rp.nlink++;
        // A pair (p, p) is a single link of p to itself.
        if (p != q) {
            Rq.linked_by.push_back(candidate);
            Rq.linked_to.push_back(p);
            Rq.link_maxima.push_back(maximum);
            Rq.nlink++;
        }
    }
}

} // namespace

// BoundCandCount and AnnulusWidth stay as they are, so code that walks the candidates afterwards
// has to check the size of NIMrepInfo, as isAccepted does.
void freeNIMrepInfo() {
    NIMrepInfo.clear();
    Annuli.clear();
    NIMrepConjugates.clear();
}

std::unique_ptr<NIMrepBoundary> newNIMrepInfo(int type) {
    auto NB = std::make_unique<NIMrepBoundary>();
    NB->diagonal = type;
    if (type == 1) {
        NB->linked_to.reserve(20);
        NB->linked_by.reserve(20);
        NB->link_maxima.reserve(20);
    } else {
        NB->link_pairs.reserve(20);
    }
    return NB;
}

// Returns the index of the stored candidate, or -1 for products already in the list. The new
// annulus slot is zero and the record null on return; the caller has to fill both.
int addNIMrepCandidate(int Size, const double* SolR) {
    for (int k = 0; k < BoundCandCount; k++)
        if (compareDoubleVec(2 * Size, SolR, boundaryCandidate(k)))
            return -1;
    if (BoundCandCount == 0 || AnnulusWidth != Size) {
        Annuli.clear();
        NIMrepInfo.clear();
    }
    AnnulusWidth = Size;
    const int k = appendBoundaryCandidate(Size, SolR);
    Annuli.resize(static_cast<std::size_t>(k + 1) * Size, 0);
    NIMrepInfo.resize(static_cast<std::size_t>(k + 1));
    return k;
}

// Callback of the enumeration. A null inloop is the initial call that resets the state; afterwards
// 0 means that the point was not kept, 1 that it was stored, and -2 that the pacing ended the run.
int testCandidateNIMrepVector(int Size, int* inloop, void* data) {
    NimEnumeration& s = state;
    auto* info = static_cast<SingleBoundaryInfo*>(data);
    const int N = Size;
    if (!inloop) {
        s.loop.assign(static_cast<std::size_t>(N), 0);
        s.modulus.assign(static_cast<std::size_t>(N), 0.0);
        s.diagMax.assign(static_cast<std::size_t>(N), 0.0);
        s.pairs.clear();
        s.pairs.reserve(20);
        s.multiplicity = primaryMultiplicities(N);
        std::fill(info->Bound, info->Bound + 2 * N, 0.0);
        s.ndiag = 0;
        s.start(N, info);
        return 0;
    }
    int* A = s.loop.data();
    if (!completeAnnulusVector(N, inloop, info, A))
        return 0;
    if (!s.pacing.step("testCandidateNIMrepVector", "Loop index: (total nr.: %lld; time %7.2f)\n",
                       N, inloop))
        return -2;
    if (infoLevel() >= 7) {
        Print("New candidate annulus \n");
        PrintVec(N, A, " ---> ");
    }
    int zerocount = 0;
    if (!computeProducts(N, A, info, &zerocount))
        return 0;
    const bool diagonal = A[0] == 1;
    // Off-diagonal points must fit a pair of diagonals. findFittingPairs leaves the pairs in the
    // shared state, where linkOffDiagonal reads them further down.
    if (!diagonal && !findFittingPairs(N, info->Bound))
        return 0;
    std::copy(A, A + N, info->Annulus.X);
    const int k = addNIMrepCandidate(N, info->Bound);
    if (k < 0) {
        // The search goes on, so a background run must not end here.
        Alert("testCandidateNIMrepVector", 2, 112201, "Unexpected multiple occurrence");
        return 0;
    }
    std::copy(A, A + N, Annuli.begin() + static_cast<std::ptrdiff_t>(k) * N);
    // The record must exist before linkOffDiagonal runs, because that function writes into it.
    NIMrepInfo[static_cast<std::size_t>(k)] = newNIMrepInfo(diagonal ? 1 : 0);
    NIMrepInfo[static_cast<std::size_t>(k)]->zerocount = zerocount;
    if (diagonal) {
        s.ndiag++;
        for (int i = 0; i < N; i++) {
            const double m =
                info->Bound[i] * info->Bound[i] + info->Bound[N + i] * info->Bound[N + i];
            s.diagMax[static_cast<std::size_t>(i)] =
                std::max(s.diagMax[static_cast<std::size_t>(i)], m);
        }
    } else {
        linkOffDiagonal(N, k);
    }
    PrintNewBoundaryCandidate(N, info->Bound, info);
    return 1;
}

int* getOffdiagonalAbsMax() {
    const int N = getTotalPrimaries();
    int* mm = minMax.reserve(2 * N + 10);
    const int* theoretical = getAbsMax();
    std::copy(theoretical, theoretical + N, mm);
    int* envelope = mm + N;
    std::fill(envelope, envelope + N, 0);
    // No test for diagonal candidates is made here or below, so the bounds hold for a list that
    // contains just those.
    for (int d = 0; d < BoundCandCount; d++) {
        const int* A = candidateAnnulus(d);
        for (int i = 0; i < N; i++)
            envelope[i] = std::max(envelope[i], A[i]);
    }
    if (infoLevel() >= 2) {
        Print("Analysis of diagonal boundary upper limit saturation\n");
        printVec(N, mm, "Theoretical upper bound: ");
        printVec(N, envelope, "      Empirical evelope: ");
    }
    // For a diagonal boundary a, sum_b ((A_l)_a^b)^2 = sum_k N_{l l^c}^k (A_k)_a^a bounds every
    // off-diagonal entry.
    for (int l = 0; l < N; l++) {
        const int lc = getConjugate(l);
        int m = 0;
        for (int d = 0; d < BoundCandCount; d++) {
            const int* A = candidateAnnulus(d);
            int sum = 0;
            for (int b = 0; b < N; b++)
                if (A[b] != 0)
                    sum += fusion(l, lc, b, 0) * A[b];
            // The term b = a of the sum of squares is A[l] squared; the remainder is shared by the
            // off-diagonal entries, so none exceeds its root. The largest remainder over the
            // candidates counts: a sum of 7 with A[l] = 1 leaves 6, and the bound is 2.
            m = std::max(m, sum - A[l] * A[l]);
        }
        // The offset keeps a perfect square such as 9 from being cut to 2 by rounding. Without
        // candidates m is 0 and so is the bound.
        const int bound = static_cast<int>(std::sqrt(m + 0.0001));
        if (bound < mm[l]) {
            if (infoLevel() >= 2)
                Print("Bound reduction for lbl=%d:  %d --> %d\n", l, mm[l], bound);
            mm[l] = bound;
        }
    }
    return mm;
}

// Both counts start at 2. A primary where B is nonzero adds m-1 to u, and 1 more where A vanishes;
// v is the mirror image. For multiplicities 1 and 3 with A = {0.5, 0} and B = {0.5, 0.5}, u
// becomes 2+2+1 = 5, v stays 2 and the result is 5. reduceRow adds these values over a group and
// takes one off.
int getLinkMaximum(int Size, int A, int B) {
    const double* RA = boundaryCandidate(A);
    const double* RB = boundaryCandidate(B);
    int u = 2, v = 2;
    for (int i = 0; i < Size; i++) {
        const int m = IshibashiMultiplicity(i);
        if (m == 0)
            continue;
        const bool zA = ZeroCheck(RA[i]), zB = ZeroCheck(RB[i]);
        if (!zB)
            u += m - 1 + (zA ? 1 : 0);
        if (!zA)
            v += m - 1 + (zB ? 1 : 0);
    }
    return std::max(u, v);
}

int findConjugateBoundaryCandidate(int m, int Size) {
    if (Size < 1)
        return 0;
    const double* Rm = boundaryCandidate(m);
    for (int c = 0; c < BoundCandCount; c++) {
        const double* Rc = boundaryCandidate(c);
        bool conjugate = true;
        // Conjugate candidates have equal real and opposite imaginary parts, so one with real
        // products matches itself.
        for (int j = 0; j < Size && conjugate; j++)
            conjugate = ZeroCheck(Rc[j] - Rm[j]) && ZeroCheck(Rc[Size + j] + Rm[Size + j]);
        if (conjugate)
            return c;
    }
    // Reported without ending a background run: the search goes on without this candidate.
    Alert("findConjugateBoundaryCandidate", 0, 212204, "No conjugate found for candidate %d", m);
    // A negative conjugate is read as no partner: checkNewNIMrepRow rejects the row and
    // transposeProduct yields 0.
    return -1;
}

void PrintBoundaryLinkInfo() {
    // Candidates of the boundary-set search have no record.
    const int count = std::min(BoundCandCount, static_cast<int>(NIMrepInfo.size()));
    for (int c = 0; c < count; c++) {
        const NIMrepBoundary* R = NIMrepInfo[static_cast<std::size_t>(c)].get();
        if (!R || !R->accepted)
            continue;
        if (R->diagonal) {
            Print("Diagonal boundary %d; nr. of links %d\n", c, R->nlink);
            if (R->nlink == 0)
                continue;
            Print("  Links: ");
            // Starts a new line after four links, unless the list ends there.
            for (int k = 0; k < R->nlink; k++) {
                Print("(%d --> %d)  ", R->linked_by[static_cast<std::size_t>(k)],
                      R->linked_to[static_cast<std::size_t>(k)]);
                if (k % 4 == 3 && k != R->nlink - 1)
                    Print("\n         ");
            }
            Print("\n");
        } else {
            Print("Off-diagonal boundary %d; nr. of links %d\n", c, R->nlink);
            if (R->nlink == 0)
                continue;
            Print("  Link pairs: ");
            for (int k = 0; k < R->nlink; k++) {
                Print("(%d,%d) ", R->link_pairs[static_cast<std::size_t>(2 * k)],
                      R->link_pairs[static_cast<std::size_t>(2 * k + 1)]);
                if (k % 10 == 9 && k != R->nlink - 1)
                    Print("\n              ");
            }
            Print("\n");
        }
    }
}
