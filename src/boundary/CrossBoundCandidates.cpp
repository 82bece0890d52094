// Candidate boundaries from diagonal annulus vectors: the moduli of the reflection coefficients
// follow from the annulus, their phases from a principal square root and, with orientifolds, the
// signs of the components the crosscaps see from the Moebius strip.
#include "boundary/CrossBoundCandidates.h"

#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundOrthogonal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "modular/Modular.h"
#include "numeric/Loops.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace crossbound_internal;

int BoundCandCount = 0;

namespace {

GuardedArray<double> candidates{"BoundaryCandidates", &CrossBound_alloc};
GuardedArray<double> dloop{"Dloop", &CrossBound_alloc};
GuardedArray<int> annulusWork{"loop", &CrossBound_alloc};
GuardedArray<int> signLoop{"min", &CrossBound_alloc};
GuardedArray<double> signedWork{"SolR", &CrossBound_alloc};
GuardedArray<double> conjWork{"conj", &CrossBound_alloc};
GuardedArray<int> absMax{"mxs", &CrossBound_alloc};

// The state of the enumeration of "search boundaries" between its points.
FactorEnumeration searchState;

// The range enumeration counts its points here, apart from searchState.pacing, so each enumeration
// restarts only its own count.
LoopPacing rangePacing;

// The number of primaries of the theory the stored candidates were made for.
int candidateWidth = 0;

// A null BoundarySearchInfo counts as level 0, which silences the optional output below.
int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

bool allZero(int N, const int* v) {
    return std::all_of(v, v + N, [](int x) { return x == 0; });
}

// Component m of Bound: the principal root of a product, exactly 0 for a numerical zero.
void setRoot(double* Bound, int N, int m, double re, double im) {
    if (CZeroCheck(re, im))
        Bound[m] = Bound[N + m] = 0.0;
    else
        complexSquareRoot(re, im, &Bound[m], &Bound[N + m]);
}

// Must run before a write at index BoundCandCount. It regrows with slack, so most appends do not
// reallocate: with N = 3 and an empty store it needs 30 doubles and reserves 130.
void ensureCandidateRoom(int N) {
    const long long needed = (2LL * BoundCandCount + 10) * N;
    if (!candidates.X || needed > candidates.X_oldsize)
        candidates.reserve((2 * BoundCandCount + 40) * N + 10);
}

} // namespace

int isComplexBoundary(int N, const double* v) {
    for (int m = 0; m < N; m++)
        if (!ZeroCheck(v[N + m]))
            return 1;
    return 0;
}

// The stride comes from getTotalPrimaries(), not from candidateWidth, so the N given to the
// functions that write or compare candidates has to equal the current total. The cast keeps the
// offset from being computed in int.
double* boundaryCandidate(int k) {
    return candidates.X + 2 * static_cast<std::size_t>(getTotalPrimaries()) * k;
}

// The count decides, because candidateWidth keeps its last value when the store is emptied.
int boundaryCandidateWidth() {
    return BoundCandCount > 0 ? candidateWidth : 0;
}

int* getAbsMax() {
    const int N = getTotalPrimaries();
    int* mxs = absMax.reserve(N + 10);
    // The cast truncates, so the small addend rescues quotients just below an integer: 1.9999999
    // gives 2, while 1.618 still gives 1.
    for (int i = 0; i < N; i++)
        mxs[i] = static_cast<int>(SBI.Szero[i] / SBI.Szero[0] + 1e-6);
    return mxs;
}

// ============================================================ The two enumerations

int testCandidateBoundary(int N, int* loop, void* data) {
    FactorEnumeration& s = searchState;
    auto* info = static_cast<SingleBoundaryInfo*>(data);
    if (!loop) {
        annulusWork.reserve(N + 10);
        dloop.reserve(N + 10);
        // The evaluation below writes only the components listed in s.ishimap, so the others have
        // to be zero from the start.
        std::fill(info->Bound, info->Bound + 2 * N, 0.0);
        s.start(N, info, "Boundary search");
        return 0;
    }
    if (s.pacing.count == 0 && allZero(N, loop))
        return 0;
    int* A = annulusWork.X;
    if (!completeAnnulusVector(N, loop, info, A))
        return 0;
    // The value -2 is distinct from 0, which merely rejects the current vector.
    if (!s.pacing.step("testCandidateBoundary", "Loop index: (total nr.: %lld; time %7.2f)\n", N,
                       loop))
        return -2;
    // Each product is the square of one reflection coefficient, so a product of 0.25 gives the
    // component 0.5. The sign lost in squaring is settled later, in the Moebius loop.
    for (int k = 0; k < s.nishi; k++) {
        double re, im;
        basisProduct(s.F, s.nishi, s.ntags, s.tagmap, A, k, &re, &im);
        setRoot(info->Bound, N, s.ishimap[k], re, im);
    }
    return analyseCandidateBoundary(N, info, A, data);
}

// Here the loop vector is the complete annulus, so the squares come straight from a sum over S
// instead of the factor tables.
int testCandidateBoundaryInRange(int N, int* loop, void* data) {
    auto* info = static_cast<SingleBoundaryInfo*>(data);
    if (!loop) {
        dloop.reserve(N + 10);
        rangePacing.reset("Boundary search");
        return 0;
    }
    if (rangePacing.count == 0 && allZero(N, loop))
        return 0;
    if (!rangePacing.step("testCandidateBoundaryInRange",
                          "Loop index: (total nr.: %lld; time %7.2f)\n", N, loop))
        return -2;
    for (int j = 0; j < N; j++) {
        double re, im;
        sumOverS(N, loop, j, &re, &im);
        // The annulus formula divides by Szero, so solving it for the squared coefficient
        // multiplies by Szero[j].
        re *= info->Szero[j];
        im *= info->Szero[j];
        // Only Ishibashi labels may carry a coefficient. A nonzero value elsewhere rules out the
        // whole annulus, whereas a zero there is stored as an exact 0.
        if (!CZeroCheck(re, im) && !isIshibashiLabel(j))
            return 0;
        setRoot(info->Bound, N, j, re, im);
    }
    return analyseCandidateBoundary(N, info, loop, data);
}

// ============================================================ Norm and signs

int analyseCandidateBoundary(int N, SingleBoundaryInfo* info, const int* A, void* data) {
    // Sign changes leave the norm alone, so testing it once here covers every choice the Moebius
    // loop makes.
    if (!ZeroCheck(ComplexNorm(N, info->Bound, info->Bound + N) - 1.0))
        return 0;
    // testCandidateMoebius and the printing read the annulus from info, so it must be copied
    // before either runs.
    std::copy(A, A + N, info->Annulus.X);
    if (!orientifoldOn()) {
        if (addBoundaryCandidate(N, info->Bound) != -1)
            PrintNewBoundaryCandidate(N, info->Bound, info);
        // A vector already in the store still counts as accepted; only the message depends on its
        // being new.
        return 1;
    }
    int* loops = signLoop.reserve(3 * N + 10);
    int *Min = loops, *Max = loops + N, *Loop = loops + 2 * N;
    std::fill(loops, loops + 2 * N, 0);
    bool first = true;
    // A sign matters only where both the boundary and the crosscap coefficient are nonzero. The
    // first such component stays fixed, because flipping all signs turns M into -M, which passes
    // the same bound and parity tests. Three such components thus give 4 choices, not 8.
    for (int m = 0; m < N; m++) {
        if (CZeroCheck(info->Bound[m], info->Bound[N + m]) ||
            CZeroCheck(info->Gamma[m], info->Gamma[N + m]))
            continue;
        Max[m] = first ? 0 : 1;
        first = false;
    }
    const int count = NestedLoops(N, Min, Max, Loop, data, nullptr, testCandidateMoebius);
    if (count == 0 && infoLevel() > 7) {
        Print("Candidate boundary found; rejected by Moebius consistency.\n");
        PrintVec(N, A, "Annulus: ");
    }
    return count;
}

int testCandidateMoebius(int N, int* sign, void* data) {
    if (searchLoopStopped(SearchLoop::MoebiusSigns))
        return StoppedLoops;
    auto* info = static_cast<SingleBoundaryInfo*>(data);
    initPMATRIX();
    double* v = signedWork.reserve(2 * N + 10);
    // Sign 0 gives the factor 1 and sign 1 gives -1; k % N applies the same factor to the real and
    // the imaginary part of a component.
    for (int k = 0; k < 2 * N; k++)
        v[k] = (1 - 2 * sign[k % N]) * info->Bound[k];
    for (int i = 0; i < N; i++) {
        double re, im;
        VectorVerlinde(i, N, &re, &im, compP, v, info->Gamma, info->Szero);
        if (!IntCheck(re) || !ZeroCheck(im))
            return 0;
        const int M = DoubleToInt(re);
        info->Moebius[i] = M;
        const int A = info->Annulus.X[i];
        // M must be bounded by A and have its parity, so that (A + M) / 2 and (A - M) / 2 are
        // non-negative integers. For A = 2 the values -2, 0 and 2 pass, and 1 fails.
        if (std::abs(M) > A || (A - M) % 2 != 0)
            return 0;
    }
    if (addBoundaryCandidate(N, v) != -1)
        PrintNewBoundaryCandidate(N, v, info);
    return 1;
}

// ============================================================ The store

int addBoundaryCandidate(int N, const double* vector) {
    ensureCandidateRoom(N);
    for (int k = 0; k < BoundCandCount; k++)
        if (compareDoubleVec(2 * N, vector, boundaryCandidate(k)))
            return -1;
    // A real vector is its own conjugate, so the comparison above has already covered it.
    if (isComplexBoundary(N, vector) && checkConjugatePresence(N, vector))
        return -1;
    return appendBoundaryCandidate(N, vector);
}

int appendBoundaryCandidate(int N, const double* vector) {
    // Repeated here because this function can be called without addBoundaryCandidate.
    ensureCandidateRoom(N);
    std::copy(vector, vector + 2 * N, boundaryCandidate(BoundCandCount));
    candidateWidth = N;
    return BoundCandCount++;
}

// The buffer holds the conjugate in its first 2N entries and its sign-normalised copy in the next
// 2N. Normalising is needed because conjugation turns a stored root such as i into -i.
int checkConjugatePresence(int N, const double* vector) {
    double* conj = conjWork.reserve(4 * N + 10);
    for (int m = 0; m < N; m++) {
        conj[m] = vector[m];
        conj[N + m] = -vector[N + m];
    }
    copyToUnsigned(N, conj + 2 * N, conj);
    for (int k = 0; k < BoundCandCount; k++)
        if (compareDoubleVec(2 * N, conj + 2 * N, boundaryCandidate(k)))
            return 1;
    return 0;
}

void copyToUnsigned(int N, double* target, const double* source) {
    for (int m = 0; m < N; m++) {
        const double re = source[m], im = source[N + m];
        // Where the crosscap coefficient is nonzero, the sign affects the Moebius strip and must
        // be kept. Elsewhere a flip of both parts leaves the component's square, and so the
        // annulus, unchanged.
        const bool physical = orientifoldOn() && !CZeroCheck(SBI.Gamma[m], SBI.Gamma[N + m]);
        const double sign = physical || CposCheck(re, im) ? 1.0 : -1.0;
        target[m] = sign * re;
        target[N + m] = sign * im;
    }
}

void PrintNewBoundaryCandidate(int N, const double* vector, const SingleBoundaryInfo* info) {
    if (infoLevel() <= 2)
        return;
    char text[64];
    // The number is right only when this is called directly after a successful append.
    std::snprintf(text, sizeof text, "Following boundary added as candidate nr. %d",
                  BoundCandCount - 1);
    PrintComplexVec(N, vector, vector + N, text);
    PrintVec(N, info->Annulus.X, "Annulus: ");
    if (!orientifoldOn())
        return;
    PrintVec(N, info->Moebius, "Moebius: ");
    if (isComplexBoundary(N, vector))
        Print("Omitting conjugate Annulus and Moebius\n");
}

// ============================================================ Tests of a single vector

int CheckNewBoundary(int N, const double* v) {
    if (!ZeroCheck(ComplexNorm(N, v, v + N) - 1.0))
        return 0;
    initPMATRIX();
    for (int i = 0; i < N; i++) {
        double re, im;
        int A, M;
        // Using v twice gives the annulus of the boundary with itself, whose entries must be
        // non-negative integers; A then bounds M below.
        VectorVerlinde(i, N, &re, &im, compS, v, v, SBI.Szero);
        if (!ComplexToInteger(re, im, &A) || A < 0)
            return 0;
        if (!orientifoldOn())
            continue;
        VectorVerlinde(i, N, &re, &im, compP, v, SBI.Gamma, SBI.Szero);
        if (!ComplexToInteger(re, im, &M) || std::abs(M) > A || (A - M) % 2 != 0)
            return 0;
    }
    return 1;
}

// Tests v against the members through the mixed annuli. The annulus of v with itself is not
// computed, so M is only required to be an integer here; CheckNewBoundary tests its bound and
// parity. For an empty set only the Moebius and norm tests remain.
int CheckAdditionalBoundary(const BoundarySet* set, const double* v) {
    const int N = set->Nfield;
    initPMATRIX();
    for (int i = 0; i < N; i++) {
        double re, im;
        int value;
        for (int b = 0; b < set->Count; b++) {
            VectorVerlinde(i, N, &re, &im, compS, set->Bound[static_cast<std::size_t>(b)], v,
                           SBI.Szero);
            if (!ComplexToInteger(re, im, &value) || value < 0)
                return 0;
        }
        if (!orientifoldOn())
            continue;
        VectorVerlinde(i, N, &re, &im, compP, v, SBI.Gamma, SBI.Szero);
        if (!ComplexToInteger(re, im, &value))
            return 0;
    }
    // This also turns away a copy of a member, since its product with itself is the norm and not
    // 0.
    for (int b = 0; b < set->Count; b++) {
        const double* member = set->Bound[static_cast<std::size_t>(b)];
        if (!ComplexOrthogonalityCheck(N, member, member + N, v, v + N))
            return 0;
    }
    return ZeroCheck(ComplexNorm(N, v, v + N) - 1.0) ? 1 : 0;
}
