// Reflection coefficients R(m, a): the overlap of Ishibashi label m with boundary label a. A
// simple-current invariant has a closed formula in the fixed-point resolution matrices; with
// orbit data the values are kept once per pair of orbits and carried to the other labels by a
// charge phase. An exceptional invariant reads the table its boundary search found.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularExtensions.h"
#include "tensor/FixedPoints.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

using namespace crossbound_internal;

namespace {

// Real parts of every orbit pair, then as many imaginary parts. A real part of exactly 0 is a
// value like any other, so computed pairs are marked apart.
GuardedArray<double> RefCoefStorage{"RefCoefStorage", &CrossBound_alloc};
GuardedArray<signed char> RefCoefComputed{"RefCoefComputed", &CrossBound_alloc};
GuardedArray<int> IshibashiMetricFlip{"IshibashiMetricFlip", &CrossBound_alloc};
long long storedPairs = 0;
// Per Ishibashi label, the twist that carries its orbit's representative to it (see below).
std::vector<std::complex<double>> IshibashiTwist;
std::vector<char> IshibashiTwistKnown;
int metricFlipStamp = -1, metricFlipCount = -1;
// Every coefficient R(m, a) once computed, while the invariant's labels make at most
// KeptPairsLimit pairs: the Moebius sums of each orientifold and the intersections ask for the
// same ones again, each time with its charge phase and twist.
long long KeptPairsLimit = 1LL << 21;
std::vector<double> KeptRe, KeptIm;
std::vector<unsigned char> KeptKnown;
int KeptBoundaries = 0;
int KeptStamp = -1; // the bulk invariant of the kept values

const IshibashiLabel& ishibashi(int m) {
    return IshibashiLabels[static_cast<std::size_t>(m)];
}

const BoundaryLabel& boundaryLabel(int a) {
    return BoundaryLabels[static_cast<std::size_t>(a)];
}

bool storeValid() {
    return currentBulk()->simpleCurrentInvariant && useOrbits() >= 2 &&
           OrbitDataAvailable == QueryBulkInvariant();
}

bool inUntwistedStabilizer(const FPType* T, int J) {
    if (!T || !T->dg)
        return J == 0;
    for (int k = 0; k < T->dg->Order; k++)
        if (T->identifier[k] == J)
            return true;
    return false;
}

void multiplyBy(double r, double i, double* re, double* im) {
    const double pr = *re * r - *im * i;
    const double pi = *re * i + *im * r;
    *re = pr;
    *im = pi;
}

// exp(i pi num / den), exact at the quarter turns so that a real or imaginary coefficient
// stays one.
void phase(long long num, long long den, double* c, double* s) {
    if ((2 * num) % den == 0) {
        static constexpr double cosines[] = {1, 0, -1, 0};
        const long long quarter = (((2 * num) / den) % 4 + 4) % 4;
        *c = cosines[quarter];
        *s = cosines[(quarter + 3) % 4];
        return;
    }
    const double theta = std::numbers::pi * static_cast<double>(num) / static_cast<double>(den);
    *c = std::cos(theta);
    *s = std::sin(theta);
}

void exceptionalCoefficient(int m, int a, double* R, double* I) {
    getExceptionalReflectionCoefficient(&ishibashi(m), &boundaryLabel(a), R, I);
}

void formula(int m, int a, double* R, double* I) {
    const BulkInvariant* bi = currentBulk();
    getSCReflectionCoefficient(&ishibashi(m), &boundaryLabel(a), bi->trivial, bi->MD, R, I);
}

} // namespace

// ============================================================ The formula

void getSCReflectionCoefficient(const IshibashiLabel* Ishi, const BoundaryLabel* Bnd, int trivial,
                                const SCData*, double* R, double* I) {
    const int i = Ishi->label, f = Bnd->label;
    if (trivial == 1) {
        compS(i, f, R, I);
        return;
    }
    *R = *I = 0.0;
    const int J = Ishi->current;
    const FPType* T = Bnd->fptype;
    if (!inUntwistedStabilizer(T, J))
        return;
    MOD_getOLA_Smatrix(J, i, f, R, I);
    const double U = T && T->dg ? T->dg->Order : 1;
    const double S = T ? T->stab_order : 1;
    const double norm = std::sqrt((TotalOrder / U) / S);
    *R *= norm;
    *I *= norm;
    if (J == 0)
        return;
    rat chi;
    Character(const_cast<FPType*>(T), J, Bnd->fp, &chi);
    const long long n = chi.num, d = chi.den, s = MOD_getFCFTshift(J);
    double c, si;
    phase(-8 * n - s * d, 4 * d, &c, &si);
    multiplyBy(c, si, R, I);
}

// ============================================================ The store

long long maxStoredRefCoefPairs() {
    // One block of 2 doubles a pair, with the block's two guards and its slack of ten.
    return (static_cast<long long>(AllocRefuseLimit / sizeof(double)) - 12) / 2;
}

long long setKeptRefCoefPairs(long long pairs) {
    const long long previous = KeptPairsLimit;
    KeptPairsLimit = pairs;
    return previous;
}

int refCoefStoreFits(long long pairs) {
    return pairs <= maxStoredRefCoefPairs() ? 1 : 0;
}

void initRefCoefStorage() {
    KeptBoundaries = 0;
    KeptRe.clear();
    KeptIm.clear();
    KeptKnown.clear();
    const BulkInvariant* bi = currentBulk();
    if (bi->trivial == 1)
        return;
    storedPairs = static_cast<long long>(NIshiOrbit) * NBoundaryOrbit;
    const int pairs = static_cast<int>(storedPairs);
    double* SR = RefCoefStorage.reserve(2 * pairs);
    signed char* done = RefCoefComputed.reserve(pairs);
    loadIshibashiMetricFlip();
    std::fill(SR, SR + 2 * static_cast<std::size_t>(pairs), 0.0);
    std::fill(done, done + pairs, static_cast<signed char>(0));
    IshibashiTwist.assign(static_cast<std::size_t>(IshibashiLabelCount), 1.0);
    IshibashiTwistKnown.assign(static_cast<std::size_t>(IshibashiLabelCount), 0);
    const long long labelPairs = static_cast<long long>(IshibashiLabelCount) * BoundaryLabelCount;
    KeptBoundaries = labelPairs > 0 && labelPairs <= KeptPairsLimit ? BoundaryLabelCount : 0;
    const auto kept = static_cast<std::size_t>(KeptBoundaries > 0 ? labelPairs : 0);
    KeptRe.assign(kept, 0.0);
    KeptIm.assign(kept, 0.0);
    KeptKnown.assign(kept, 0);
    KeptStamp = QueryBulkInvariant();
}

void loadIshibashiMetricFlip() {
    if (metricFlipStamp == QueryBulkInvariant() && metricFlipCount == IshibashiLabelCount)
        return;
    metricFlipStamp = QueryBulkInvariant();
    metricFlipCount = IshibashiLabelCount;
    int* flip = IshibashiMetricFlip.reserve(IshibashiLabelCount);
    // The partner is the first label of the same field with the conjugate current; looked up by
    // field and current, as a scan per label costs the square of 100,000 labels.
    auto key = [](int label, int current) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(label)) << 32 |
               static_cast<std::uint32_t>(current);
    };
    std::unordered_map<std::uint64_t, int> first;
    first.reserve(static_cast<std::size_t>(IshibashiLabelCount));
    for (int n = 0; n < IshibashiLabelCount; n++)
        first.emplace(key(ishibashi(n).label, ishibashi(n).current), n);
    // A label without partner is its own.
    for (int m = 0; m < IshibashiLabelCount; m++) {
        const auto found = first.find(key(ishibashi(m).label, getConjugate(ishibashi(m).current)));
        flip[m] = found == first.end() ? m : found->second;
    }
}

int getIshibashiMetricFlip(int m) {
    loadIshibashiMetricFlip();
    return IshibashiMetricFlip[m];
}

namespace {

void chargeFactor(int m, int a, double* pr, double* pi) {
    const IshibashiLabel& l = ishibashi(m);
    const BoundaryLabel& b = boundaryLabel(a);
    ChargeCorrectionFactor(l.label, getIshiCurrent(l.orbit_member),
                           boundaryLabel(b.orbit_start).label, getBoundaryCurrent(b.orbit_member),
                           pr, pi);
}

// S^J(K i, f) = F_i(K,J)^* exp(2 pi i Q_K(f)) S^J(i, f): an Ishibashi label (K i, J) away from its
// orbit's representative (i, J) differs from it by the charge and by the twist F, the same for
// every boundary (a boundary label's character carries the twist of its own orbit). The twist is
// read off the formula at the first boundary representative where the coefficient is not zero.
std::complex<double> ishibashiTwist(int m) {
    const auto k = static_cast<std::size_t>(m);
    if (k >= IshibashiTwistKnown.size()) {
        IshibashiTwist.resize(k + 1, 1.0);
        IshibashiTwistKnown.resize(k + 1, 0);
    }
    if (IshibashiTwistKnown[k])
        return IshibashiTwist[k];
    std::complex<double> t = 1.0;
    for (int a = 0; a < static_cast<int>(BoundaryLabels.size()); a++) {
        if (boundaryLabel(a).orbit_member != 0)
            continue;
        double dr, di;
        formula(m, a, &dr, &di);
        if (std::abs(dr) + std::abs(di) < 1e-7)
            continue;
        double sr, si, pr, pi;
        formula(ishibashi(m).orbit_start, a, &sr, &si);
        chargeFactor(m, a, &pr, &pi);
        t = std::complex<double>(dr, di) /
            (std::complex<double>(sr, si) * std::complex<double>(pr, pi));
        break;
    }
    IshibashiTwist[k] = t;
    IshibashiTwistKnown[k] = 1;
    return t;
}

} // namespace

namespace {

void computeRefCoef(int m, int a, double* R, double* I);

} // namespace

void getRefCoefFromStorage(int m, int a, double* R, double* I) {
    const std::size_t k = static_cast<std::size_t>(m) * static_cast<std::size_t>(KeptBoundaries) +
                          static_cast<std::size_t>(a);
    if (KeptBoundaries == 0 || m < 0 || a < 0 || a >= KeptBoundaries || k >= KeptKnown.size() ||
        KeptStamp != QueryBulkInvariant()) {
        computeRefCoef(m, a, R, I);
        return;
    }
    if (!KeptKnown[k]) {
        computeRefCoef(m, a, &KeptRe[k], &KeptIm[k]);
        KeptKnown[k] = 1;
    }
    *R = KeptRe[k];
    *I = KeptIm[k];
}

namespace {

void computeRefCoef(int m, int a, double* R, double* I) {
    const IshibashiLabel& l = ishibashi(m);
    const BoundaryLabel& b = boundaryLabel(a);
    const int p = l.orbit_index * NBoundaryOrbit + b.orbit_index;
    double* SR = RefCoefStorage.X;
    double* SI = SR + storedPairs;
    if (!RefCoefComputed[p]) {
        formula(l.orbit_start, b.orbit_start, &SR[p], &SI[p]);
        RefCoefComputed[p] = 1;
    }
    *R = SR[p];
    *I = SI[p];
    if (l.orbit_member == 0 && b.orbit_member == 0)
        return;
    double pr, pi;
    chargeFactor(m, a, &pr, &pi);
    multiplyBy(pr, pi, R, I);
    if (l.orbit_member != 0 && l.current != 0) {
        const std::complex<double> t = ishibashiTwist(m);
        multiplyBy(t.real(), t.imag(), R, I);
    }
}

} // namespace

void getReflectionCoefficientFromStorage(int m, int a, int mode, double* R, double* I) {
    if (mode == 1) {
        getFlippedReflectionCoefficientFromStorage(m, a, R, I);
        return;
    }
    if (mode != 0) {
        Alert("getReflectionCoefficientFromStorage", 0, 212404, "Invalid mode");
        *R = *I = 0.0;
        return;
    }
    if (currentBulk()->trivial == 1)
        compS(ishibashi(m).label, boundaryLabel(a).label, R, I);
    else
        getRefCoefFromStorage(m, a, R, I);
}

// ============================================================ The dispatcher and its variants

void getCurrentReflectionCoefficient(int m, int a, double* R, double* I) {
    if (!currentBulk()->simpleCurrentInvariant)
        exceptionalCoefficient(m, a, R, I);
    else if (storeValid())
        getReflectionCoefficientFromStorage(m, a, 0, R, I);
    else
        formula(m, a, R, I);
}

void getCurrentReflectionCoefficientStarred(int m, int a, double* R, double* I) {
    getCurrentReflectionCoefficient(m, a, R, I);
    *I = -*I;
}

bool crossbound::reflectionRowFromFactors(int a, std::vector<std::complex<double>>& out) {
    const BulkInvariant* bi = currentBulk();
    if (!bi->simpleCurrentInvariant || a < 0 || a >= BoundaryLabelCount)
        return false;
    const BoundaryLabel& b = boundaryLabel(a);
    const std::vector<std::complex<double>>* column = compSColumnFromFactors(b.label);
    if (!column)
        return false;
    // The factor of the formula at the labels without a current.
    double norm = 1.0;
    if (bi->trivial != 1) {
        const FPType* T = b.fptype;
        const double U = T && T->dg ? T->dg->Order : 1;
        const double S = T ? T->stab_order : 1;
        norm = std::sqrt((TotalOrder / U) / S);
    }
    out.resize(static_cast<std::size_t>(IshibashiLabelCount));
    for (int m = 0; m < IshibashiLabelCount; m++) {
        const IshibashiLabel& l = ishibashi(m);
        std::complex<double>& z = out[static_cast<std::size_t>(m)];
        if (bi->trivial == 1 || l.current == 0) {
            z = (*column)[static_cast<std::size_t>(l.label)] * norm;
        } else {
            double R, I;
            getCurrentReflectionCoefficient(m, a, &R, &I);
            z = {R, I};
        }
    }
    return true;
}

namespace {

// The rows R(., a) last asked for, of the invariant and way of making them they were made for: a
// class leader meets every partner in turn, and a boundary's Moebius sum follows its
// intersections.
struct KeptReflectionRows {
    int cft = -1, bulk = -1;
    bool fromFactors = false;
    std::vector<int> boundary; // per slot; -1 free
    std::vector<char> factorMade;
    std::vector<unsigned long long> used;
    std::vector<std::vector<std::complex<double>>> rows;
    unsigned long long clock = 0;
};
KeptReflectionRows ReflectionRows;
// At most this many rows, in at most KeptRowBytes; two at least.
constexpr std::size_t KeptRowSlots = 64;
constexpr std::size_t KeptRowBytes = std::size_t{128} << 20;

void resetReflectionRows(bool fromFactors) {
    KeptReflectionRows& K = ReflectionRows;
    K = KeptReflectionRows{};
    K.cft = QueryCFT();
    K.bulk = QueryBulkInvariant();
    K.fromFactors = fromFactors;
    const std::size_t rowBytes =
        static_cast<std::size_t>(std::max(IshibashiLabelCount, 1)) * sizeof(std::complex<double>);
    const std::size_t slots = std::clamp<std::size_t>(KeptRowBytes / rowBytes, 2, KeptRowSlots);
    K.boundary.assign(slots, -1);
    K.factorMade.assign(slots, 0);
    K.used.assign(slots, 0);
    K.rows.resize(slots);
}

// The slot of boundary a's row, made if it was not kept.
std::size_t keptRowSlot(int a) {
    KeptReflectionRows& K = ReflectionRows;
    const bool fromFactors = getTotalPrimaries() >= crossbound::factorRowMinimum();
    if (K.cft != QueryCFT() || K.bulk != QueryBulkInvariant() || K.fromFactors != fromFactors)
        resetReflectionRows(fromFactors);
    std::size_t slot = 0;
    for (std::size_t s = 0; s < K.boundary.size(); s++) {
        if (K.boundary[s] == a) {
            K.used[s] = ++K.clock;
            return s;
        }
        if (K.used[s] < K.used[slot])
            slot = s;
    }
    std::vector<std::complex<double>>& row = K.rows[slot];
    K.factorMade[slot] = fromFactors && crossbound::reflectionRowFromFactors(a, row);
    if (!K.factorMade[slot]) {
        row.resize(static_cast<std::size_t>(IshibashiLabelCount));
        for (int m = 0; m < IshibashiLabelCount; m++) {
            double R, I;
            getCurrentReflectionCoefficient(m, a, &R, &I);
            row[static_cast<std::size_t>(m)] = {R, I};
        }
    }
    // Without its table an exceptional invariant's row is the zeros its report left: served to
    // the caller now, but not kept, so that the next request reports the missing table again.
    K.boundary[slot] = isRefCoefAvailable() ? a : -1;
    K.used[slot] = ++K.clock;
    return slot;
}

} // namespace

void forgetReflectionCoefficients() {
    storedPairs = 0;
    KeptBoundaries = 0;
    KeptStamp = metricFlipStamp = metricFlipCount = -1;
    KeptRe.clear();
    KeptIm.clear();
    KeptKnown.clear();
    IshibashiTwist.clear();
    IshibashiTwistKnown.clear();
    ReflectionRows = KeptReflectionRows{};
}

const std::vector<std::complex<double>>& crossbound::keptReflectionRow(int a, bool* fromFactors) {
    const std::size_t slot = keptRowSlot(a);
    if (fromFactors)
        *fromFactors = ReflectionRows.factorMade[slot] != 0;
    return ReflectionRows.rows[slot];
}

void getCurrentReflectionCoefficient_orb(int o, int a, double* R, double* I) {
    getCurrentReflectionCoefficient(getIshibashiOrbitRepresentative(o), a, R, I);
}

void getCurrentReflectionCoefficientStarred_orb(int o, int a, double* R, double* I) {
    const int rep = getIshibashiOrbitRepresentative(o);
    getCurrentReflectionCoefficientStarred(rep, a, R, I);
    const double size = ishibashi(rep).orbitsize;
    *R *= size;
    *I *= size;
}

void getCurrentReflectionCoefficientTranspose(int a, int m, double* R, double* I) {
    getCurrentReflectionCoefficient(m, a, R, I);
}

// ============================================================ Orbit check

namespace {

// R with the store bypassed: the orbit stamp is set aside for the one call.
void directCoefficient(int m, int a, double* R, double* I) {
    const int saved = OrbitDataAvailable;
    OrbitDataAvailable = -1;
    getCurrentReflectionCoefficient(m, a, R, I);
    OrbitDataAvailable = saved;
}

} // namespace

void checkReflectionCoefficients() {
    if (noOrbitDataToCheck())
        return;
    for (int m = 0; m < IshibashiLabelCount; m++) {
        int expectedFlip = -1;
        for (int a = 0; a < BoundaryLabelCount; a++) {
            // Each direct coefficient sums over the fields: on a large product the loops take
            // hours.
            if (stopSignal)
                return;
            double dr, di, sr, si;
            directCoefficient(m, a, &dr, &di);
            getCurrentReflectionCoefficient(m, a, &sr, &si);
            if (std::fabs(dr) + std::fabs(di) < 1e-7)
                continue;
            double qr, qi;
            complexRatio(sr, si, dr, di, &qr, &qi);
            if (!ZeroCheck(qr * qr + qi * qi - 1))
                Alert("checkReflectionCoefficients", 1, 212404,
                      "Different reflection coefficients R(%d,%d), (%15.7f,%15.7f) != "
                      "(%15.7f,%15.7f)",
                      m, a, dr, di, sr, si);
            const double phase = getPhase(qr, qi);
            int flip;
            if (ZeroCheck(phase) || ZeroCheck(phase - 2 * std::numbers::pi))
                flip = 0;
            else if (ZeroCheck(phase - std::numbers::pi))
                flip = 1;
            else {
                Alert("checkReflectionCoefficients", 2, 212404,
                      "Unexpected relative phase in R(%d,%d): %15.7f", m, a,
                      phase / (2 * std::numbers::pi));
                return;
            }
            if (expectedFlip == -1) {
                expectedFlip = flip;
                if (flip)
                    Print("Sign flip for m=%d\n", m);
            } else if (flip != expectedFlip) {
                Alert("checkReflectionCoefficients", 3, 212404, "Different relative phase for m=%d",
                      m);
            }
        }
    }
}
