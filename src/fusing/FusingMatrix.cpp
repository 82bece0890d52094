// The common entry point of the fusing matrices, the coupling count, the Ising constants,
// braiding signs, single entries and S rebuilt from fusing matrices.
#include "fusing/Fusing.h"
#include "fusing/FusingInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "modular/Modular.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

// Selects the sign convention in getOrbifoldEpsilon and FusingSignFlip. 1 gives plain values
// without signs, 0 takes the sign from the parity of doublet parameters, and 2 uses the channel
// tests together with the phase tables. Another value raises an alert there and makes the sign 0,
// which wipes out the entry it multiplies.
int GaugeChoice = 2;
// Column of the phase tables, read under gauge choice 2. It must lie in 0..4; outside that range
// the phases raise an alert and fall back to 1.
int GaugeChoiceParameter = 0;
int UseFlippedVariables = 0;
// Indexed by the row number in PentagonVariables: 1 turns the sign of that unknown, 0 keeps it.
// Rows beyond its end count as unflipped.
std::vector<int> flippedvars;

// Takes a snapshot of both gauge settings, so a routine may change them freely and still leave
// them as found on an early return. UseFlippedVariables and flippedvars are not part of the
// snapshot.
GaugeSettingsGuard::GaugeSettingsGuard() : choice(GaugeChoice), parameter(GaugeChoiceParameter) {}

GaugeSettingsGuard::~GaugeSettingsGuard() {
    restore();
}

void GaugeSettingsGuard::restore() const {
    GaugeChoice = choice;
    GaugeChoiceParameter = parameter;
}

namespace fusing {

SpectrumData* currentBlockOrNull() {
    return getCosetMode() == 1 ? nullptr : getCurrentSD();
}

int blockType() {
    SpectrumData* sd = currentBlockOrNull();
    return sd ? sd->type : -1;
}

int orbifoldRank() {
    SpectrumData* sd = currentBlockOrNull();
    return sd ? sd->rank : 0;
}

namespace {

// A null result covers a missing block, a label out of range and rows with fewer than two entries,
// because kindOf and paramOf read row[0] and row[1] without further checks.
const int* labelsOf(int x) {
    SpectrumData* sd = currentBlockOrNull();
    if (!sd || x < 0 || x >= sd->Nprimaries || sd->RepSize < 2)
        return nullptr;
    return SM_getRep(sd, x);
}

} // namespace

int kindOf(int x) {
    const int* row = labelsOf(x);
    return row ? row[0] : -1;
}

int paramOf(int x) {
    const int* row = labelsOf(x);
    return row ? row[1] : 0;
}

bool isDoublet(int x) {
    return kindOf(x) == 1;
}

// Among the currents, labels 1 and 3 carry charge N and the others 0; a doublet's charge is its
// parameter. Twisted fields also give 0, so a channel test on them says nothing.
int chargeOf(int x) {
    const int N = orbifoldRank();
    switch (kindOf(x)) {
    case 0:
        return x == 1 || x == 3 ? N : 0;
    case 1:
        return paramOf(x);
    default:
        return 0;
    }
}

int reduced(int x) {
    const int N = orbifoldRank();
    if (N <= 0)
        return 0;
    // The remainder of a negative number is negative in C++, hence the added 2N and the second
    // remainder. With N = 5, x = -3 becomes 7 and is then folded to 10 - 7 = 3.
    const int m = ((x % (2 * N)) + 2 * N) % (2 * N);
    return m < N ? m : 2 * N - m;
}

int doubletOf(int x) {
    const int N = orbifoldRank();
    const int r = reduced(x);
    if (r == 0 || r == N)
        return -1;
    // The doublets follow the four currents in parameter order; the store decides otherwise.
    if (kindOf(r + 3) == 1 && paramOf(r + 3) == r)
        return r + 3;
    SpectrumData* sd = currentBlockOrNull();
    const int pair[2] = {1, r};
    return sd ? SM_getLieLabel(sd, pair) : -1;
}

} // namespace fusing

using namespace fusing;

namespace {

// ---- Coupling count ----

// The facade's fusion rows N_ab^k of the pairs asked for, kept while the theory stays the same;
// a whole N^3 table would not fit for large blocks. The fields of a free boson fuse by adding
// their labels modulo N, which needs none of the facade's modular data (whose charge table alone
// has N^2 entries).
struct FusionRows {
    SpectrumData* block = nullptr;
    bool boson = false;
    int stamp = -1;
    int N = 0;
    std::vector<int> conjugates;
    std::unordered_map<std::int64_t, std::vector<int>> rows;
    std::size_t entries = 0;

    // Must run before row(), which relies on N for its keys and on rows that belong to the current
    // theory. Both users of the cache call it first.
    void refresh(SpectrumData* sd) {
        if (sd == block && QueryCFT() == stamp && N == sd->Nprimaries)
            return;
        block = sd;
        stamp = QueryCFT();
        N = sd->Nprimaries;
        rows.clear();
        entries = 0;
        boson = sd->type == 0;
        conjugates.resize(N);
        // The outer remainder keeps the conjugate of 0 at 0 instead of N. For other blocks a
        // negative conjugate may be stored; countFusingCouplings skips those labels.
        for (int k = 0; k < N; k++)
            conjugates[k] = boson ? (N - k) % N : getConjugate(k);
    }
    const std::vector<int>& row(int a, int b) {
        // a * N + b is unique for labels in 0..N-1. The widening comes before the multiplication,
        // since the product can exceed an int for large blocks.
        const std::int64_t key = static_cast<std::int64_t>(a) * N + b;
        auto it = rows.find(key);
        if (it != rows.end())
            return it->second;
        if (entries > (std::size_t{1} << 24)) {
            rows.clear();
            entries = 0;
        }
        std::vector<int> n(N, 0);
        if (boson) {
            n[(a + b) % N] = 1;
        } else {
            fusionProduct(a, b, 0, n.data());
            // Negative counts are cut to 0 because countFusingCouplings multiplies two of them: -1
            // times -1 would otherwise show up as a channel.
            for (int& x : n)
                x = std::max(x, 0);
        }
        // A row a stop cut short is no row of the block: it is made again when next asked for.
        if (stopSignal) {
            cut = std::move(n);
            return cut;
        }
        entries += n.size();
        return rows.emplace(key, std::move(n)).first->second;
    }

private:
    std::vector<int> cut;
};

FusionRows fusionRows;
// When its entry function is set, it replaces the built-in matrices for whatever block is current.
// Its epsilon function replaces the braiding signs independently of that.
FusingProvider provider;
std::vector<int> pqLists;
std::vector<int> basisBuffer;
std::vector<double> matrixBuffer;

bool validLabel(SpectrumData* sd, int x) {
    return x >= 0 && x < sd->Nprimaries;
}

// ---- Flips ----

// The flip of a row of the unknowns; rows that are not unknowns stay unflipped.
int flipOf(int* key) {
    if (UseFlippedVariables != 1 || !PentagonVariables.Space || PentagonVariables.Nfill == 0)
        return 1;
    const int row = findVectorInCollection(&PentagonVariables, key);
    if (row < 0 || row >= static_cast<int>(flippedvars.size()))
        return 1;
    return 1 - 2 * flippedvars[row];
}

void applyFlips(int a, int b, int c, int d, int n, const int* basis, double* matrix) {
    if (UseFlippedVariables != 1)
        return;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // Unknowns are keyed as (p, q, a, b, c, d). The row index runs over p, stored in the
            // second half of the basis, and the column index over q, stored in the first half.
            int key[6] = {basis[n + i], basis[j], a, b, c, d};
            matrix[i * n + j] *= flipOf(key);
        }
}

bool isIsingBlock(SpectrumData* sd) {
    return sd->type == 6 && sd->rank == 0 && sd->level == 1;
}

// The braiding sign of the block without flip.
int plainEpsilon(int a, int b, int c) {
    if (provider.epsilon)
        return provider.epsilon(a, b, c);
    return blockType() == 7 ? getOrbifoldEpsilon(a, b, c) : 1;
}

} // namespace

// Returns a shared list in three sections of length N: the p labels from 0, the q labels from N
// and the conjugates from 2N. A p counts N_ab^p times N_cd^p*, a q counts N_bc^q times N_ad^q*.
// The next call overwrites the list. An invalid label gives size 0 with the conjugates still
// filled in, while a missing block gives null.
int* countFusingCouplings(int a, int b, int c, int d, int* size) {
    *size = 0;
    if (getCosetMode() == 1) {
        Alert("countFusingCouplings", 0, 112311,
              "Routine countFusingCouplings only works in single algebra mode");
        return nullptr;
    }
    SpectrumData* sd = getCurrentSD();
    if (!sd)
        return nullptr;
    fusionRows.refresh(sd);
    const int N = sd->Nprimaries;
    pqLists.assign(3 * static_cast<std::size_t>(N) + 10, 0);
    std::copy(fusionRows.conjugates.begin(), fusionRows.conjugates.end(), pqLists.begin() + 2 * N);
    if (!validLabel(sd, a) || !validLabel(sd, b) || !validLabel(sd, c) || !validLabel(sd, d))
        return pqLists.data();
    const std::vector<int>& ab = fusionRows.row(a, b);
    const std::vector<int>& cd = fusionRows.row(c, d);
    const std::vector<int>& bc = fusionRows.row(b, c);
    const std::vector<int>& ad = fusionRows.row(a, d);
    int np = 0, nq = 0;
    for (int p = 0; p < N; p++) {
        const int conj = fusionRows.conjugates[p];
        if (conj < 0)
            continue;
        // A label is listed once per coupling, so multiplicities 2 and 1 enter it twice. The bound
        // np < N keeps the p section from running into the q section.
        for (int m = ab[p] * cd[conj]; m > 0 && np < N; m--)
            pqLists[np++] = p;
        for (int m = bc[p] * ad[conj]; m > 0 && nq < N; m--)
            pqLists[N + nq++] = p;
    }
    *size = np;
    return pqLists.data();
}

int fusingCoupling(int a, int b, int c) {
    SpectrumData* sd = currentBlockOrNull();
    if (!sd || !validLabel(sd, a) || !validLabel(sd, b) || !validLabel(sd, c))
        return 0;
    fusionRows.refresh(sd);
    return fusionRows.row(a, b)[c];
}

// Holds the constants for labels 0 to 2 of the Ising block. With one coupling, reordered entries
// are reciprocal, such as 0.5 for (1,1,2,2) and 2 for (1,2,2,1). Otherwise the 2x2 matrix is its
// own inverse: 0.5 + 0.35355 * 1.41421 = 1 on the diagonal.
double* getMinimalFusingMatrix(int a, int b, int c, int d, int* size, int* basis, double* fusing) {
    if (*size == 1) {
        auto is = [&](int x, int y, int z, int w) { return a == x && b == y && c == z && d == w; };
        double f = 1.0;
        if (is(1, 2, 1, 2) || is(2, 1, 2, 1))
            f = -1.0;
        else if (is(1, 1, 2, 2) || is(2, 2, 1, 1))
            f = 0.5;
        else if (is(1, 2, 2, 1) || is(2, 1, 1, 2))
            f = 2.0;
        fusing[0] = f;
        return fusing;
    }
    *size = 2;
    const int pairs[4] = {0, 1, 0, 1};
    std::copy(pairs, pairs + 4, basis);
    fusing[0] = 0.7071067811865475;
    fusing[1] = 0.35355339059327373;
    fusing[2] = 1.414213562373095;
    fusing[3] = -0.7071067811865475;
    return fusing;
}

// Counts the couplings, fills the basis and matrix from the provider or the block's own formula,
// then applies the flips. Rows are p labels, columns q labels, and the basis lists the n q labels
// before the n p labels. Null means no coupling, twisted labels or an unsupported block, and *bas
// is then null too. Both results point into shared buffers that the next call reuses; CopiedMatrix
// keeps a copy.
double* getFusingMatrix(int a, int b, int c, int d, int* size, int** bas) {
    int n = 0;
    const int* lists = countFusingCouplings(a, b, c, d, &n);
    *size = n;
    *bas = nullptr;
    if (!lists || n == 0)
        return nullptr;
    SpectrumData* sd = getCurrentSD();
    const int N = sd->Nprimaries;
    // The minimum sizes leave room for a 4x4 matrix with its 8 labels. Assigning zeros also
    // removes what the previous call left behind.
    basisBuffer.assign(std::max(2 * n, 8) + 10, 0);
    matrixBuffer.assign(std::max(n * n, 16) + 10, 0.0);
    int* basis = basisBuffer.data();
    double* matrix = matrixBuffer.data();
    // The labels have to be in place before the dispatch: getOrbifoldFusingMatrix reads q from
    // basis[0] and p from basis[1] when there is one coupling, and does not set them itself.
    if (n == 1) {
        basis[0] = lists[N];
        basis[1] = lists[0];
    }
    if (provider.entry) {
        for (int k = 0; k < n; k++) {
            basis[k] = lists[N + k];
            basis[n + k] = lists[k];
        }
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                matrix[i * n + j] = provider.entry(basis[n + i], basis[j], a, b, c, d);
    } else if (sd->type == 7) {
        if (!getOrbifoldFusingMatrix(a, b, c, d, &n, basis, matrix))
            return nullptr;
    } else if (sd->type == 0) {
        // Each fusion row of a free boson holds a single 1, so there is never more than one
        // coupling here.
        matrix[0] = 1.0;
    } else if (isIsingBlock(sd)) {
        getMinimalFusingMatrix(a, b, c, d, &n, basis, matrix);
    } else {
        Alert("getFusingMatrix", 0, 112412, "Invalid algebra");
        return nullptr;
    }
    applyFlips(a, b, c, d, n, basis, matrix);
    *size = n;
    *bas = basis;
    return matrix;
}

void setFusingProvider(FusingProvider replacement) {
    provider = std::move(replacement);
}

// ---- Braiding signs ----

int channelCheck(int a, int b, int c) {
    const int N = orbifoldRank();
    const int qa = chargeOf(a), qb = chargeOf(b), qc = chargeOf(c);
    if (qc == qa + qb || qc == qa - qb || qc == qb - qa)
        return 1;
    if (qc == 2 * N - qb - qa)
        return 0;
    Alert("channelCheck", 0, 212404, "Channel inconsistency: a=%d, b=%d, c=%d", a, b, c);
    return 0;
}

int getOrbifoldEpsilon(int a, int b, int c) {
    const int N = orbifoldRank();
    switch (GaugeChoice) {
    case 1:
        return 1;
    case 2:
        // A twist field has no charge channel: its sign is not known, so it is not made -1 by
        // a failed channel test.
        if (!OrbifoldFusingLabelCheck(a) || !OrbifoldFusingLabelCheck(b) ||
            !OrbifoldFusingLabelCheck(c))
            return 1;
        // For even N the channel test is not reached, so the sign is 1 and no inconsistency is
        // reported.
        return N % 2 == 1 && channelCheck(a, b, c) != 1 ? -1 : 1;
    case 0:
        // With N = 5, parameters 1 and 2 sum to 8 and give 1, while 1 and 1 sum to 7 and give -1.
        if (isDoublet(a) && isDoublet(b) && isDoublet(c))
            return 1 - 2 * ((N + paramOf(a) + paramOf(b)) % 2);
        return 1;
    default:
        Alert("getOrbifoldEpsilon", 0, 212404, "Invalid gauge");
        return 0;
    }
}

int getEpsilon(int a, int b, int c) {
    // A braiding sign is stored as an unknown with -1 in the p, q and d slots and the larger of a
    // and b first. One flip therefore serves both orders, whereas plainEpsilon still sees a and b
    // as given.
    int key[6] = {-1, -1, std::max(a, b), std::min(a, b), c, -1};
    return plainEpsilon(a, b, c) * flipOf(key);
}

// ---- Single entries ----

double getFusingVariableValue(const int* idvec) {
    if (idvec[0] == -1)
        return getEpsilon(idvec[2], idvec[3], idvec[4]);
    int n = 0;
    int* basis = nullptr;
    const double* M = getFusingMatrix(idvec[2], idvec[3], idvec[4], idvec[5], &n, &basis);
    if (!M) {
        Alert("getFusingVariableValue", 0, 100302, "Entry does not exist");
        return 0.0;
    }
    const int i = Present(basis + n, n, idvec[0]);
    const int j = Present(basis, n, idvec[1]);
    if (i < 0 || j < 0) {
        Alert("getFusingVariableValue", 0, 212404, "Fusing label not found");
        return 0.0;
    }
    return M[i * n + j];
}

void getFusingMatrixEntry(int p, int q, int a, int b, int c, int d) {
    GaugeSettingsGuard keep;
    const int idvec[6] = {p, q, a, b, c, d};
    GaugeChoice = 1;
    const double v = getFusingVariableValue(idvec);
    // A missing entry comes back as 0.0, so this test catches it together with true zeros. It also
    // keeps the quotient v / w below away from zero values.
    if (std::fabs(v) <= 1e-6) {
        Print("Non-existing or vanishing entry\n");
        return;
    }
    Print("Variable (%d,%d,%d,%d,%d,%d)\n", p, q, a, b, c, d);
    int signature[11];
    computeSignatureForLabels(idvec, signature);
    PrintVec(11, signature, "signature");
    Print("Type: %s\n", getVariableTypeName(signature[0]));
    Print("         Naive value: %15.7f\n", v);
    for (int g = 0; g <= 1; g++) {
        GaugeChoice = 2;
        GaugeChoiceParameter = g;
        const double w = getFusingVariableValue(idvec);
        Print("Gauge choice %d; value %15.7f (sign flip %d)\n", g, w, DoubleToInt(v / w));
    }
}

// The quotient isolates the gauge sign: a flip from flippedvars depends on the labels alone,
// enters both values and cancels. The entry must be non-zero, as the naive value is the divisor.
int getOurFusingVariableSign(const int* idvec, int gauge) {
    GaugeSettingsGuard keep;
    GaugeChoice = 2;
    GaugeChoiceParameter = gauge;
    const double ours = getFusingVariableValue(idvec);
    GaugeChoice = 1;
    const double naive = getFusingVariableValue(idvec);
    return DoubleToInt(ours / naive);
}

int getFusingVariableSign(int i) {
    if (i < 0 || i >= PentagonVariables.Nfill)
        return 1;
    return getFusingVariableValue(rowOf(&PentagonVariables, i)) >= 0.0 ? 1 : -1;
}

// ---- S from fusing matrices ----

namespace fusing {

bool CopiedMatrix::take(int a, int b, int c, int d) {
    int* bas = nullptr;
    const double* M = getFusingMatrix(a, b, c, d, &n, &bas);
    if (!M) {
        // getFusingMatrix may report a positive size and still fail, so n is reset. The vectors
        // keep their old contents, but lookups then search zero entries.
        n = 0;
        return false;
    }
    basis.assign(bas, bas + 2 * n);
    matrix.assign(M, M + n * n);
    return true;
}

int CopiedMatrix::q(int x) const {
    return Present(basis.data(), n, x);
}

int CopiedMatrix::p(int x) const {
    return Present(basis.data() + n, n, x);
}

} // namespace fusing

using fusing::CopiedMatrix;

// Sums over the channels x of i with j: the entry of F1 linking the identity to x, times the entry
// of F2 linking x's conjugate back to the identity, times two braiding signs and the phase 2 pi
// (h_i + h_j - h_x). The factor P, built from S entries with 0, sets the normalisation. Two copies
// are needed because the second matrix overwrites the first in the shared buffers.
void SmatrixFromFusing(int i, int j, double* R, double* I) {
    *R = 0.0;
    *I = 0.0;
    const int ic = getConjugate(i), jc = getConjugate(j);
    CopiedMatrix F1, F2;
    if (!F1.take(ic, i, j, jc) || !F2.take(ic, jc, j, i)) {
        Alert("SmatrixFromFusing", 0, 212404, "Invalid label");
        return;
    }
    double s0i, s0j, s00, im;
    compS(0, i, &s0i, &im);
    compS(0, j, &s0j, &im);
    compS(0, 0, &s00, &im);
    const double P = getEpsilon(jc, j, 0) * getEpsilon(0, i, i) * s0i * s0j / s00;
    SpectrumData* sd = getCurrentSD();
    // s is the row of the identity in F1 and t its column in F2; both stay fixed during the sum.
    const int s = F1.p(0), t = F2.q(0);
    for (int k = 0; k < F1.n; k++) {
        const int x = F1.basis[k];
        const int r = F2.p(getConjugate(x));
        if (r < 0 || s < 0 || t < 0) {
            Alert("SmatrixFromFusing", 0, 212404, "Invalid label");
            continue;
        }
        const double term = getEpsilon(j, i, x) * getEpsilon(jc, x, i) * F1.matrix[s * F1.n + k] *
                            F2.matrix[r * F2.n + t];
        const double phase = 6.283185307179586 *
                             (SM_realWeight(sd, i) + SM_realWeight(sd, j) - SM_realWeight(sd, x));
        *R += term * std::cos(phase);
        *I += term * std::sin(phase);
    }
    *R *= P;
    *I *= P;
}

// ---- Orbifold routines reached by nothing ----

int OrbifoldFusingLabelCheck(int a) {
    if (kindOf(a) < 2)
        return 1;
    Alert("OrbifoldFusingLabelCheck", 0, 112311,
          "Fusing matrices for twisted fields are not (yet) available");
    return 0;
}

int mapOrbifoldPrimaryToRange(int rank, int label) {
    if (rank <= 0)
        return 0;
    const int m = ((label % (2 * rank)) + 2 * rank) % (2 * rank);
    return m < rank ? m : 2 * rank - m;
}

// Unlike doubletOf, this does not sort out the parameters 0 and N first; it hands back whatever
// the store answers for such a pair.
int findUField(int label) {
    SpectrumData* sd = currentBlockOrNull();
    if (!sd)
        return -1;
    const int pair[2] = {1, mapOrbifoldPrimaryToRange(sd->rank, label)};
    return SM_getLieLabel(sd, pair);
}

// Gives 1 when all four vertices close without wrapping by 2N. The tests stop at the first
// failure, so later vertices raise no alerts after it.
int descendantCheck(int p, int q, int a, int b, int c, int d) {
    return channelCheck(a, b, p) && channelCheck(c, d, p) && channelCheck(a, d, q) &&
                   channelCheck(b, c, q)
               ? 1
               : 0;
}
