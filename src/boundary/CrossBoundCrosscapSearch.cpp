// Crosscap coefficients of a complete boundary set from the Moebius strip of one boundary whose
// reflection coefficients never vanish: every candidate strip within the diagonal annulus and
// of its parity gives U_m = S(0, m) sum_i P(m, i) M_i / R_{m,b}, which must yield an integer
// Klein bottle and integer strips on every boundary.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/Loops.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

using namespace crossbound_internal;

namespace {

// The parts are plain doubles, so load can hand their addresses to the routines that return a real
// and an imaginary part.
struct Complex {
    double re = 0.0, im = 0.0;
};

Complex times(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Multiplies a by the conjugate of b and divides by |b|^2. A zero b is not caught here, so
// crosscapFromStrip tests R before it calls. Example: 1 divided by i has d = 1 and gives re = 0,
// im = -1.
Complex divided(Complex a, Complex b) {
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// Both early exits of the search end here: no Ishibashi labels at all, or no boundary that
// chooseBoundary accepts.
void abandon() {
    Print("All boundary coefficients have at least one zero entry\n");
    Print("Moebius loop search abandoned.\n");
}

// The theory's tables for one search: P, S(0, m), the reflection coefficients by primary (zero
// off the Ishibashi primaries), the diagonal annuli and the standard Klein bottle.
struct CrosscapSearch {
    int N = 0;
    // Number of boundaries, taken from IshibashiLabelCount, because a complete set has as many
    // boundaries as Ishibashi states.
    int L = 0;
    std::vector<Complex> P;     // P(i, j) at i N + j
    std::vector<Complex> S;     // S(a, i) at a N + i
    std::vector<Complex> R;     // R_{m,c} at c N + m
    std::vector<int> ishibashi; // Ishibashi index of each primary, or -1
    std::vector<int> diagonal;  // A_{i^c,c}^{c} at c N + i
    std::vector<int> Z;         // Z(i, i^c)
    std::vector<Complex> U;     // the candidate crosscap
    // Klein bottle computed from U by kleinBottleAcceptable. It is complete only when that check
    // returns true, since a failing entry ends the loop early.
    std::vector<int> K;
    Complex p(int i, int j) const { return P[at(i * N + j)]; }
    Complex s(int a, int i) const { return S[at(a * N + i)]; }
};

// Needs N and L to be set. Everything the candidate loop reads repeatedly is fetched once here,
// because that loop can run over a very large number of strips.
void load(CrosscapSearch& c) {
    const int N = c.N, L = c.L;
    c.P.resize(at(N * N));
    c.S.resize(at(N * N));
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            compP(i, j, &c.P[at(i * N + j)].re, &c.P[at(i * N + j)].im);
            compS(i, j, &c.S[at(i * N + j)].re, &c.S[at(i * N + j)].im);
        }
    c.ishibashi.assign(at(N), -1);
    for (int m = 0; m < N; m++)
        c.ishibashi[at(m)] = getIshibashiLabel(m);
    c.R.assign(at(L * N), Complex{});
    c.diagonal.assign(at(L * N), 0);
    for (int b = 0; b < L; b++)
        for (int m = 0; m < N; m++) {
            if (c.ishibashi[at(m)] >= 0)
                getCurrentReflectionCoefficient(c.ishibashi[at(m)], b, &c.R[at(b * N + m)].re,
                                                &c.R[at(b * N + m)].im);
            // The minus sign asks for the conjugate primary. For m = 0 it changes nothing, and the
            // identity is its own conjugate.
            c.diagonal[at(b * N + m)] = getAnnulus(-m, b, b);
        }
    c.Z.assign(at(N), 0);
    // Without conjugates Z stays zero, and kleinBottleAcceptable then turns down every candidate,
    // because the required value 1 for the identity exceeds Z = 0.
    if (ConjugatesAvailable())
        resetExceptionalKleinBottle(c.Z.data());
    c.U.assign(at(N), Complex{});
    c.K.assign(at(N), 0);
}

// The boundary with non-zero coefficients everywhere and the shortest loop; -1 for none.
int chooseBoundary(const CrosscapSearch& c) {
    int best = -1;
    // The comparison below is strict, so a boundary whose loop has INT_MAX points or more is not
    // chosen, and of two equal lengths the lower boundary number wins.
    long long shortest = INT_MAX;
    for (int b = 0; b < c.L; b++) {
        bool nonZero = true;
        // Primaries without an Ishibashi label are passed over: their R is zero by construction
        // and says nothing about the boundary.
        for (int m = 0; m < c.N && nonZero; m++)
            if (c.ishibashi[at(m)] >= 0)
                nonZero = !CZeroCheck(c.R[at(b * c.N + m)].re, c.R[at(b * c.N + m)].im);
        if (!nonZero)
            continue;
        // The number of candidate strips. M_i runs from -A to A in steps of two, which is A + 1
        // values, so A = 2 contributes a factor 3 for -2, 0 and 2.
        long long length = 1;
        for (int i = 0; i < c.N; i++) {
            // A stopped sum has no usable value. The -1 is not reported as a missing boundary,
            // since the caller looks at stopSignal first.
            const int A = getAnnulus(i, b, b);
            if (A == StoppedAmplitude)
                return -1;
            // Capping the product at LLONG_MAX / 1024 leaves room for the next factor, up to 1024,
            // without overflow.
            length = std::min<long long>(length * (A + 1), LLONG_MAX / 1024);
        }
        if (searchInfoLevel() > 0)
            Print("Nonzero boundary: %d; loop length: %lld\n", b, length);
        if (length < shortest) {
            shortest = length;
            best = b;
        }
    }
    return best;
}

// U from the candidate strip M of boundary b; false when it leaves the Ishibashi states.
bool crosscapFromStrip(CrosscapSearch& c, int b, const int* M) {
    // Entries without an Ishibashi label must be zero, because kleinBottleAcceptable sums over all
    // primaries and does not filter them.
    c.U.assign(at(c.N), Complex{});
    for (int m = 0; m < c.N; m++) {
        Complex Q;
        for (int i = 0; i < c.N; i++) {
            Q.re += c.p(m, i).re * M[i];
            Q.im += c.p(m, i).im * M[i];
        }
        // No crosscap coefficient exists for this primary, so no U could reproduce a strip with a
        // non-zero component here. The candidate fails at once.
        if (c.ishibashi[at(m)] < 0) {
            if (!CZeroCheck(Q.re, Q.im)) {
                if (searchInfoLevel() > 7)
                    Print("Ishibashi label violation: label %d\n", m);
                return false;
            }
            continue;
        }
        const Complex R = c.R[at(b * c.N + m)];
        if (CZeroCheck(R.re, R.im)) {
            // The candidate is left as it is; the search goes on.
            Alert("FindCrosscapCoefsFromMoebius", 1, 212204,
                  "Vanishing R; boundary %d, Ishibashi label %d", b, c.ishibashi[at(m)]);
            continue;
        }
        // This is the relation evaluated by stripsAcceptable, solved for U_m: there R_m U_m / S(0,
        // m) is the amplitude that P turns into a strip.
        c.U[at(m)] = divided(times(c.s(0, m), Q), R);
    }
    return true;
}

// Computes K_a = sum_i S(a, i) U_i^2 / S(0, i) and stores it in c.K. Only the real part of S(0, i)
// divides, as that row is real. U must come from a successful crosscapFromStrip.
bool kleinBottleAcceptable(CrosscapSearch& c) {
    const bool tell = searchInfoLevel() > 0;
    for (int a = 0; a < c.N; a++) {
        Complex sum;
        for (int i = 0; i < c.N; i++) {
            const Complex term = times(c.s(a, i), times(c.U[at(i)], c.U[at(i)]));
            sum.re += term.re / c.s(0, i).re;
            sum.im += term.im / c.s(0, i).re;
        }
        // The vacuum has to appear exactly once. As a = 0 comes first, a wrongly normalised U is
        // dropped before the other rows are summed.
        if (a == 0 && !ZeroCheck(sum.re - 1.0)) {
            if (tell)
                Print("Identity Klein bottle not equal to 1\n");
            return false;
        }
        int value;
        if (!ComplexToInteger(sum.re, sum.im, &value)) {
            if (tell)
                Print("Klein bottle %d not integer\n", a);
            return false;
        }
        const int z = c.Z[at(a)];
        // The projected closed-string counts (Z + K) / 2 and (Z - K) / 2 may not be negative,
        // which bounds |K| by Z.
        if (std::abs(value) > z) {
            if (tell)
                Print("Klein bottle %d out of range (value %d, Z_ii=%d)\n", a, value, z);
            return false;
        }
        // The same counts must be whole numbers, so Z = 1 allows K = 1 or -1 but not 0. The test
        // is against 0 and not 1, because % gives -1 for a negative odd difference.
        if ((value - z) % 2 != 0) {
            if (tell)
                Print("Klein bottle %d has wrong parity (value %d, Z_ii=%d)\n", a, value, z);
            return false;
        }
        c.K[at(a)] = value;
    }
    if (tell)
        PrintVec(c.N, c.K.data(), "Klein bottle ");
    return true;
}

// Rebuilds the strip of each boundary from the one crosscap U, including the boundary the
// candidate came from. The first value that is not integer, too large or of wrong parity ends the
// check.
bool stripsAcceptable(const CrosscapSearch& c) {
    const bool tell = searchInfoLevel() > 0;
    for (int b = 0; b < c.L; b++)
        for (int i = 0; i < c.N; i++) {
            Complex sum;
            for (int m = 0; m < c.N; m++) {
                // Both R and U are zero for these primaries, so they add nothing to the sum.
                if (c.ishibashi[at(m)] < 0)
                    continue;
                const Complex term =
                    divided(times(c.p(i, m), times(c.R[at(b * c.N + m)], c.U[at(m)])), c.s(0, m));
                sum.re += term.re;
                sum.im += term.im;
            }
            int value;
            if (!ComplexToInteger(sum.re, sum.im, &value)) {
                if (tell)
                    Print("Moebius %d (boundary %d) not integer\n", i, b);
                return false;
            }
            const int A = c.diagonal[at(b * c.N + i)];
            // With the annulus A, the open-string counts (A + M) / 2 and (A - M) / 2 must be whole
            // and not negative. A = 3 allows M = -3, -1, 1 and 3; the parity test below removes
            // the even values.
            if (std::abs(value) > A) {
                if (tell)
                    Print("Moebius %d (boundary %d) out of range (value %d, annulus %d)\n", i, b,
                          value, A);
                return false;
            }
            if ((value - A) % 2 != 0) {
                if (tell)
                    Print("Moebius %d (boundary %d) has wrong parity (value %d, annulus %d)\n", i,
                          b, value, A);
                return false;
            }
        }
    return true;
}

// M and -M give U and -U, which share one Klein bottle since U enters it squared. Keeping the
// member whose first non-zero entry is positive halves the work: (0, 1, -2) stays and (0, -1, 2)
// goes. An all-zero strip counts as not negative.
bool firstEntryNegative(int N, const int* M) {
    for (int i = 0; i < N; i++)
        if (M[i] != 0)
            return M[i] < 0;
    return false;
}

} // namespace

void FindCrosscapCoefsFromMoebius() {
    const BulkInvariant* bi = currentBulk();
    if (!bi || !bi->EDT || bi->EDT->BoundariesLoaded != 1) {
        Alert("FindCrosscapCoefsFromMoebius", 0, 100301,
              "Moebius search requires complete set of boundaries\n");
        return;
    }
    CrosscapSearch c;
    c.N = getTotalPrimaries();
    c.L = IshibashiLabelCount;
    if (c.L < 1) {
        abandon();
        return;
    }
    load(c);
    // The loaded annuli and the loop bounds would be stand-ins of stopped sums.
    if (stopSignal)
        return;
    const int b = chooseBoundary(c);
    // This test must precede b < 0: a stopped annulus also returns -1, and the user would be told
    // that no boundary qualifies.
    if (stopSignal)
        return;
    if (b < 0) {
        abandon();
        return;
    }
    Print("\n######### Moebius loop search for boundary %d\n", b);
    const int N = c.N;
    std::vector<int> Min(at(N), 0), Max(at(N)), Loop(at(N)), M(at(N));
    std::vector<double> re(at(N)), im(at(N));
    for (int i = 0; i < N; i++) {
        const int A = getAnnulus(i, b, b);
        if (A == StoppedAmplitude)
            return;
        Max[at(i)] = A + 1;
    }
    if (incrementInit(N, Min.data(), Max.data(), Loop.data()) != 0)
        return;
    // A continue in this loop goes to the while condition, so a rejected candidate still advances
    // the loop vector. A solution does not end the search either.
    do {
        if (stopSignal)
            return;
        // Max - 1 is the annulus A, so loop values 0 to A become -A to A in steps of two. For A =
        // 3 the values 0, 1, 2, 3 give -3, -1, 1, 3, so range and parity hold for this boundary
        // from the start.
        for (int i = 0; i < N; i++)
            M[at(i)] = 2 * Loop[at(i)] - (Max[at(i)] - 1);
        if (firstEntryNegative(N, M.data()))
            continue;
        if (searchInfoLevel() > 6)
            PrintVec(N, M.data(), "Candidate Moebius:");
        if (!crosscapFromStrip(c, b, M.data()))
            continue;
        // Above level 6 the candidate was already printed before the crosscap test; at levels 1 to
        // 6 only those that passed it are shown.
        if (searchInfoLevel() >= 1 && searchInfoLevel() <= 6)
            PrintVec(N, M.data(), "Candidate Moebius:");
        // The Klein bottle goes first because it is one sum per primary, while the strips need one
        // per primary and boundary.
        if (!kleinBottleAcceptable(c) || !stripsAcceptable(c))
            continue;
        for (int m = 0; m < N; m++) {
            re[at(m)] = c.U[at(m)].re;
            im[at(m)] = c.U[at(m)].im;
        }
        Print("Crosscap coefficients determined: \n");
        PrintComplexVec(N, re.data(), im.data(), "Crosscap: ");
    } while (increment(N, Min.data(), Max.data(), Loop.data()) == 0);
}
