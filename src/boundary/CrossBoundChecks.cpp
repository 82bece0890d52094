// Consistency of the unoriented amplitudes: the Klein bottle and the Moebius strip must
// symmetrise what torus and annulus count, the Klein bottle coefficients obey a sign rule along
// the fusion rules, and annulus, Moebius strip and Klein bottle must be compatible with the
// fusion algebra. Each violation is reported and counted; the amplitudes are never changed.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"

#include <cstdlib>
#include <vector>

using namespace crossbound_internal;

namespace {

constexpr int Stopped = StoppedAmplitude;

// Z(i, i^c) of the bulk invariant.
int torusCoefficient(int i) {
    const BulkInvariant* bi = currentBulk();
    const int c = getConjugate(i);
    if (bi->trivial == 1)
        return c == i ? 1 : 0;
    int Z = 0;
    for (int k = 0; k < bi->orbitlength[i]; k++)
        if (bi->orbits[i][k] == c)
            Z += bi->multiplicity[i];
    return Z;
}

// The Klein bottle coefficients of every primary; empty once the user stopped.
std::vector<int> kleinVector() {
    const int N = getTotalPrimaries();
    std::vector<int> K(static_cast<std::size_t>(N));
    LoopProgress progress("Computing Klein bottle coefficients", N);
    for (int i = 0; i < N; i++) {
        if (progress.step())
            return {};
        K[static_cast<std::size_t>(i)] = getKleinBottle(i);
        if (K[static_cast<std::size_t>(i)] == Stopped)
            return {};
    }
    return K;
}

// The conjugate boundary of a for the Klein bottle relation, read off the vacuum annulus; -1
// after a report.
int kleinConjugate(int a) {
    if (getAnnulus(0, a, a) == 1)
        return a;
    for (int b = 0; b < BoundaryLabelCount; b++)
        if (getAnnulus(0, a, b) == 1)
            return b;
    // Stopped sums are no proof that a has none.
    if (stopSignal)
        return -1;
    Alert("checkUNIMKlein", 0, 212404, "No boundary conjugate for boundary %d", a);
    return -1;
}

} // namespace

int checkClosed(int maxerr) {
    int errors = 0;
    const int N = getTotalPrimaries();
    LoopProgress progress("Checking closed string consistency", N);
    for (int i = 0; i < N; i++) {
        if (progress.step())
            return -1;
        const int K = getKleinBottle(i);
        if (K == Stopped)
            return -1;
        const int Z = torusCoefficient(i);
        if ((Z - K) % 2 != 0) {
            Alert("checkClosed", 0, 212302,
                  "Integrality violation for field %d (Torus=%d, Klein bottle=%d)\n", i, Z, K);
            if (++errors >= maxerr)
                return errors;
        }
        if (Z < std::abs(K)) {
            Alert("checkClosed", 1, 212302,
                  "Positivity violation for field %d (Torus=%d, Klein bottle=%d)\n", i, Z, K);
            if (++errors >= maxerr)
                return errors;
        }
    }
    return errors;
}

int checkOpen(int maxerr) {
    initPMATRIX();
    const int N = getTotalPrimaries(), B = BoundaryLabelCount;
    const char* title = "Checking open string consistency";
    startProgressInfo(title, static_cast<double>(N) * B, 1);
    int errors = 0;
    for (int i = 0; i < N; i++)
        for (int a = 0; a < B; a++) {
            if (incrementProgressInfo())
                return -1;
            const int A = getAnnulus(i, a, a);
            const int M = A == Stopped ? Stopped : getMoebius(i, a);
            if (M == Stopped) {
                stopProgressInfo(title);
                return -1;
            }
            bool reported = false;
            if ((A - M) % 2 != 0) {
                Alert("checkOpen", 0, 212302,
                      "Integrality violation for field %d, boundary %d\n(Annulus=%d, Moebius=%d)\n",
                      i, a, A, M);
                reported = ++errors >= maxerr;
            }
            if (!reported && A < std::abs(M)) {
                Alert("checkOpen", 1, 212302,
                      "Positivity violation for field %d,boundary %d\n(Annulus=%d, Moebius=%d)\n",
                      i, a, A, M);
                reported = ++errors >= maxerr;
            }
            if (reported) {
                stopProgressInfo(title);
                return errors;
            }
        }
    stopProgressInfo(title);
    return errors;
}

int checkKlein(int, const int* KBs, int maxerr) {
    const int N = getTotalPrimaries();
    std::vector<int> nonzero;
    for (int i = 0; i < N; i++)
        if (KBs[i] != 0)
            nonzero.push_back(i);
    int errors = 0;
    // One point per triple: the first fusion coefficients fill the S columns, so a whole pair
    // of labels can take minutes on a large product before the display would say anything.
    const double m = static_cast<double>(nonzero.size());
    LoopProgress progress("Checking the Klein bottle constraint", m * (m + 1) * (m + 2) / 6);
    for (std::size_t x = 0; x < nonzero.size(); x++)
        for (std::size_t y = x; y < nonzero.size(); y++)
            for (std::size_t z = y; z < nonzero.size(); z++) {
                if (progress.step())
                    return -1;
                const int i = nonzero[x], j = nonzero[y], k = nonzero[z];
                const int n = fusion(i, j, k, 0);
                if (n == -9999 || stopSignal == 1)
                    return -1;
                const long long v = static_cast<long long>(KBs[j]) * KBs[i] * n * KBs[k];
                if (v >= 0)
                    continue;
                if (maxerr < 0)
                    return 1;
                Alert("checkKleinBottleConstraint", 0, 212302,
                      "Klein bottle constraint violation for labels %d,%d and %d; result: %d", i, j,
                      k, static_cast<int>(v));
                if (++errors >= maxerr)
                    return errors;
            }
    return errors;
}

int checkKleinBottleConstraint(int maxerr) {
    const std::vector<int> K = kleinVector();
    if (K.size() != static_cast<std::size_t>(getTotalPrimaries()))
        return -1;
    return checkKlein(static_cast<int>(K.size()), K.data(), maxerr);
}

bool noOrbitDataToCheck() {
    if (currentBulk()->simpleCurrentInvariant && CrossBoundOrbitsAvailable() != 0)
        return false;
    Print("No orbit data, nothing to check\n");
    return true;
}

void checkAnnulusOrbits(int i, int a, int b) {
    if (noOrbitDataToCheck())
        return;
    const int A0 = getAnnulus(i, a, b);
    const int saved = OrbitDataAvailable;
    OrbitDataAvailable = -1;
    for (int J = 0; J < BoundaryOrder; J++) {
        const int a1 = FastBoundaryCurrentFusion(J, a);
        const int b1 = FastBoundaryCurrentInverseFusion(J, b);
        const int A = getAnnulus(i, a1, b1);
        // A stopped sum is no answer to compare.
        if (A0 == Stopped || A == Stopped)
            break;
        if (A != A0) {
            OrbitDataAvailable = saved;
            Alert("checkAnnulusOrbits", 1, 212404,
                  "Different answer for A(%d,%d,%d), J=%d: %d != %d\n", i, a, b, J, A0, A);
            OrbitDataAvailable = -1;
        }
    }
    OrbitDataAvailable = saved;
}

int checkUNIMMoebius(int i, int j, int a) {
    long long left = 0, right = 0;
    for (int c = 0; c < BoundaryLabelCount; c++) {
        const int x = getOrientedAnnulus(-i, a, c);
        if (x == Stopped)
            return -1;
        if (x == 0)
            continue;
        const int y = getMoebius(-j, c);
        if (y == Stopped)
            return -1;
        left += static_cast<long long>(x) * y;
    }
    for (int k = 0; k < getTotalPrimaries(); k++) {
        const int Y = Pfusion(i, j, k);
        if (Y == 0)
            continue;
        const int m = getMoebius(-k, a);
        if (m == Stopped || stopSignal == 1)
            return -1;
        right += static_cast<long long>(Y) * m;
    }
    if (left == right)
        return 1;
    // A failed relation is the check's answer, not an inconsistency of the program.
    Print("UNIM-rep Moebius relation fails for %d,%d,%d: %lld != %lld\n", i, j, a, left, right);
    return 0;
}

int checkUNIMKlein(int i, int j) {
    long long left = 0, right = 0;
    for (int a = 0; a < BoundaryLabelCount; a++) {
        const int x = getMoebius(-i, a);
        if (x == Stopped)
            return -1;
        if (x == 0)
            continue;
        // Without a conjugate the term is left out.
        const int c = kleinConjugate(a);
        if (c < 0 && stopSignal)
            return -1;
        if (c < 0)
            continue;
        const int y = getMoebius(-j, c);
        if (y == Stopped)
            return -1;
        left += static_cast<long long>(x) * y;
    }
    for (int k = 0; k < getTotalPrimaries(); k++) {
        const int Y = Pfusion(-k, i, -j);
        if (Y == 0)
            continue;
        const int K = GenericVerlinde(k, 0, 0, IshibashiLabelCount, compSAux,
                                      getCurrentCrosscapCoefficientFlipped,
                                      getCurrentCrosscapCoefficient, compSAux);
        if (K == Stopped || stopSignal == 1)
            return -1;
        right += static_cast<long long>(Y) * K;
    }
    if (left == right)
        return 1;
    Print("UNIM-rep Klein bottle relation fails for %d,%d: %lld != %lld\n", i, j, left, right);
    return 0;
}

int checkCPSumRule() {
    const BulkInvariant* bi = currentBulk();
    long long total = 0;
    for (int i = 0; i < bi->Nprimaries; i++)
        for (int k = 0; k < bi->orbitlength[i]; k++) {
            if (bi->orbits[i][k] != i)
                continue;
            const int nu = getSchurIndex(i);
            const int K = getKleinBottle(i);
            // Once a stop is heard, even after a last term, there is no sum.
            if (stopSignal)
                return Stopped;
            total += bi->multiplicity[i] + static_cast<long long>(nu) * K;
        }
    return static_cast<int>(total / 2);
}
