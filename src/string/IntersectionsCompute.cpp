// The closed-field sums every intersection shares and the intersection numbers themselves.
#include "string/IntersectionsInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Modular.h"
#include "modular/ModularExtensions.h"
#include "modular/ModularFileNames.h"
#include "numeric/MathUtility.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

using Complex = std::complex<double>;

namespace intersections {

INTERSECT intersect_fcn = nullptr;

} // namespace intersections

namespace {

using intersections::intersect_fcn;
using intersections::MasslessField;
using intersections::weightedMasslessFields;

int IntersectionsInitiated = -3;
int FailureReason = 3;
int* SuperSwitch = nullptr;
int* CheckMoebiusSwitch = nullptr;

// Plain method: one weight per Ishibashi label.
std::vector<Complex> Sfac;
// Orbit method: the weight F(c, o) at c * Norbit + o.
int Norbit = 0;
int DifCh = 0;
std::vector<int> chargeMap;
std::vector<Complex> FS;
// The cached variant: n_o R(o,a) F(c,o) and n_o conj(R(o,a)) F(c,o) of the remembered a.
std::vector<Complex> FSc, FScConj;
int CachedBoundary = -1;

// Kept for the invariant of the orbit sums (cleared when they are made): every class leader asks
// the cached variant for the same boundaries, which would recompute R(o, x) over all orbits o for
// each of them. The rows R(o, x) of the boundaries, up to RowCacheLimit values (8 MB) in all, ...
std::vector<Complex> OrbitRows;
std::vector<unsigned char> OrbitRowKnown;
constexpr std::size_t RowCacheLimit = std::size_t{1} << 19;
// Released after the class analysis, or too many: not taken before the next invariant's sums.
bool OrbitRowsReleased = false;
// ... the index of each boundary's charge vector among the stored ones (-2 not yet asked, -1 none
// found), and the charge classes (c1, c2) of a pair of such indices, for up to ClassPairLimit
// stored vectors (Unasked where not yet asked).
std::vector<int> BoundaryChargeIndex;
std::vector<std::pair<int, int>> ClassPairs;
int ClassPairCount = 0;
constexpr int ClassPairLimit = 1024;
constexpr std::pair<int, int> Unasked{-3, -3};

// The kept rows and classes belong to the sums of one invariant.
void resetKeptRows() {
    OrbitRows.clear();
    OrbitRowKnown.clear();
    OrbitRowsReleased = false;
    BoundaryChargeIndex.clear();
    ClassPairCount = getNumberOfChargeVectors();
    if (ClassPairCount > ClassPairLimit)
        ClassPairCount = 0;
    ClassPairs.assign(static_cast<std::size_t>(ClassPairCount) * ClassPairCount, Unasked);
}

// The row cache of S takes in the row of an orbit named in two requests in a row: asked for
// S(m, m) first, it serves the requests S(m, x) that follow from m's row instead of computing the
// row of each x whose orbit the next request names again.
void preferRowOf(int m) {
    double re = 0, im = 0;
    compS(m, m, &re, &im);
}

int InitIntersectionWithoutOrbits() {
    return intersections::weightsPerIshibashi("Initializing intersection computation", compS, Sfac);
}

int chargeIndexOf(int field) {
    const int* q = getChargeVector(field);
    return q ? findChargeVector(q) : -1;
}

// The index of (qa - qb) mod N, componentwise.
int differenceIndex(const int* qa, const int* qb, std::vector<int>& v) {
    const int N = static_cast<int>(v.size());
    for (int j = 0; j < N; j++)
        v[static_cast<std::size_t>(j)] = ((qa[j] - qb[j]) % N + N) % N;
    return findChargeVector(v.data());
}

// Charge classes: the cosets of the trivial orientifold's charge list, numbered by their
// smallest index.
int buildChargeClasses() {
    const int N = getTotalCurrents();
    IntegerList* G = getTrivialModInvGroupCharges();
    const int size = G ? G->cnt : 0;
    chargeMap.assign(static_cast<std::size_t>(N), -1);
    DifCh = 0;
    const int stored = getNumberOfChargeVectors();
    std::vector<int> v(static_cast<std::size_t>(N));
    for (int q = 0; q < N && q < stored; q++) {
        if (chargeMap[static_cast<std::size_t>(q)] != -1)
            continue;
        for (int k = 0; k < size; k++) {
            const int idx = differenceIndex(getChargePointer(q), getChargePointer(G->list[k]), v);
            if (idx >= 0 && idx < N)
                chargeMap[static_cast<std::size_t>(idx)] = DifCh;
        }
        DifCh++;
    }
    if (size == 0 || N / size != DifCh) {
        Alert("InitFastIntersection", 0, 212404,
              "Charge count mismatch: Total %d, List %d,DifCh %d", N, size, DifCh);
        return 4;
    }
    return 0;
}

int InitFastIntersection() {
    Norbit = getNumberOfIshiOrbits();
    if (const int rc = buildChargeClasses())
        return rc;
    resetKeptRows();
    const std::vector<MasslessField> fields = weightedMasslessFields();
    FS.assign(static_cast<std::size_t>(Norbit) * static_cast<std::size_t>(DifCh), Complex());
    const char* title = "Initializing fast intersection computation";
    startProgressInfo(title, static_cast<double>(Norbit) * getTotalPrimaries(), 0);
    std::vector<int> classOf;
    for (const MasslessField& m : fields) {
        const int idx = chargeIndexOf(m.field);
        classOf.push_back(idx >= 0 ? chargeMap[static_cast<std::size_t>(idx)] : -1);
    }
    std::vector<int> rep(static_cast<std::size_t>(Norbit));
    for (int o = 0; o < Norbit; o++)
        rep[static_cast<std::size_t>(o)] = getIshibashiFieldForOrbit(o);
    // Massless row by massless row, as the weights per Ishibashi label are made; each sum keeps
    // the order of its terms. A stop ends the display and leaves the sums half made: the caller
    // does not take them.
    for (std::size_t k = 0; k < fields.size(); k++) {
        preferRowOf(fields[k].field);
        for (int o = 0; o < Norbit; o++) {
            if (incrementProgressInfo())
                return 4;
            if (classOf[k] < 0)
                continue;
            double re = 0, im = 0;
            compS(fields[k].field, rep[static_cast<std::size_t>(o)], &re, &im);
            FS[static_cast<std::size_t>(classOf[k] * Norbit + o)] +=
                static_cast<double>(fields[k].weight) * Complex(re, -im);
        }
    }
    for (int o = 0; o < Norbit; o++) {
        double s0 = 0, s0i = 0;
        compS(0, rep[static_cast<std::size_t>(o)], &s0, &s0i);
        for (int c = 0; c < DifCh; c++)
            FS[static_cast<std::size_t>(c * Norbit + o)] /= s0;
    }
    stopProgressInfo(title);
    CachedBoundary = -1;
    return 0;
}

Complex reflectionOrb(int o, int a) {
    double re = 0, im = 0;
    getCurrentReflectionCoefficient_orb(o, a, &re, &im);
    return {re, im};
}

// I(a,b) from the two sums, the chirality into chir; a sum that is not integral makes both so.
int finish(Complex ab, Complex ba, int* chir) {
    const int Iab = ComplexToInt(ab.real(), ab.imag()), Iba = ComplexToInt(ba.real(), ba.imag());
    *chir = Iab == intersections::NotIntegral || Iba == intersections::NotIntegral
                ? intersections::NotIntegral
                : Iab - Iba;
    return Iab;
}

// The charge classes c1 of (Qa - Qb) and c2 of (Qb - Qa), as computed from the charge vectors.
void computeChargeClasses(int a, int b, int* c1, int* c2) {
    const int N = getTotalCurrents();
    std::vector<int> v(static_cast<std::size_t>(N));
    const int* qa = getChargeVector(getBoundaryField(a));
    const int* qb = getChargeVector(getBoundaryField(b));
    const int i1 = qa && qb ? differenceIndex(qa, qb, v) : -1;
    const int i2 = qa && qb ? differenceIndex(qb, qa, v) : -1;
    *c1 = i1 >= 0 && i1 < N ? chargeMap[static_cast<std::size_t>(i1)] : -1;
    *c2 = i2 >= 0 && i2 < N ? chargeMap[static_cast<std::size_t>(i2)] : -1;
}

// The stored charge vector of boundary a's field (its orbit record points to that row), -1 when
// it is none of them.
int boundaryChargeIndex(int a) {
    const auto k = static_cast<std::size_t>(a);
    if (k >= BoundaryChargeIndex.size())
        BoundaryChargeIndex.resize(k + 1, -2);
    int& index = BoundaryChargeIndex[k];
    if (index == -2) {
        index = -1;
        if (const int* q = getChargeVector(getBoundaryField(a)))
            for (int i = 0; i < ClassPairCount && index < 0; i++)
                if (getChargePointer(i) == q)
                    index = i;
    }
    return index;
}

// The classes depend on the two charge vectors only: they are computed once per pair of them.
// A pair without both classes is computed again at each call, with its messages.
void chargeClassesOf(int a, int b, int* c1, int* c2) {
    const int ia = ClassPairs.empty() ? -1 : boundaryChargeIndex(a);
    const int ib = ia < 0 ? -1 : boundaryChargeIndex(b);
    if (ib < 0) {
        computeChargeClasses(a, b, c1, c2);
        return;
    }
    std::pair<int, int>& kept =
        ClassPairs[static_cast<std::size_t>(ia) * ClassPairCount + static_cast<std::size_t>(ib)];
    if (kept == Unasked) {
        computeChargeClasses(a, b, c1, c2);
        if (*c1 >= 0 && *c2 >= 0)
            kept = {*c1, *c2};
        return;
    }
    *c1 = kept.first;
    *c2 = kept.second;
}

// R(o, x) for every orbit o, from the rows kept when all of them fit, in one block taken at the
// first request.
const Complex* orbitRow(int x, std::vector<Complex>& scratch) {
    const auto n = static_cast<std::size_t>(Norbit);
    const auto k = static_cast<std::size_t>(x);
    if (OrbitRowKnown.empty() && n > 0 && !OrbitRowsReleased) {
        // All rows or none: a product too large for them keeps the memory it had.
        const auto rows = static_cast<std::size_t>(std::max(TotalBoundaries(), 0));
        if (rows * n <= RowCacheLimit) {
            OrbitRowKnown.assign(rows, 0);
            OrbitRows.assign(rows * n, Complex());
        } else {
            OrbitRowsReleased = true;
        }
    }
    Complex* row = nullptr;
    if (k < OrbitRowKnown.size()) {
        row = &OrbitRows[k * n];
        if (OrbitRowKnown[k])
            return row;
        OrbitRowKnown[k] = 1;
    } else {
        scratch.resize(n);
        row = scratch.data();
    }
    for (int o = 0; o < Norbit; o++)
        row[o] = reflectionOrb(o, x);
    return row;
}

// From the boundary layer's bound on, the rows of P for the Moebius weights come from the
// factors: read through the product's S, each element of P costs a sum over all fields. (S keeps
// its rows: the row cache they fill serves the set-up after the sums.)
bool factorRowsApply(void (*matrix)(int, int, double*, double*)) {
    return matrix == compP && getTotalPrimaries() >= crossbound::factorRowMinimum();
}

// The weights per field of weightsPerIshibashi, for one matrix, kept for the theory and the
// massless fields they were summed over, and for the way they were made.
struct FieldWeights {
    int cft = -1;
    bool fromFactors = false;
    void (*matrix)(int, int, double*, double*) = nullptr;
    std::vector<std::pair<int, int>> fields;
    std::vector<Complex> values;
    std::vector<unsigned char> known;
};
std::array<FieldWeights, 2> KeptWeights;
// Theories of more primaries (the largest c = 9 products) are summed afresh each time.
constexpr int KeptWeightsLimit = 50000;

// The kept weights of matrix under the current theory and fields, started afresh when those
// changed; null when they are not kept.
FieldWeights* keptFieldWeights(void (*matrix)(int, int, double*, double*),
                               const std::vector<MasslessField>& fields,
                               const std::vector<int>& asked) {
    const int N = getTotalPrimaries();
    if (N <= 0 || N > KeptWeightsLimit)
        return nullptr;
    for (int f : asked)
        if (f < 0 || f >= N)
            return nullptr;
    std::vector<std::pair<int, int>> key;
    for (const MasslessField& m : fields)
        key.emplace_back(m.field, m.weight);
    FieldWeights* slot = nullptr;
    for (FieldWeights& w : KeptWeights)
        if (w.matrix == matrix)
            slot = &w;
    if (!slot)
        for (FieldWeights& w : KeptWeights)
            if (!w.matrix)
                slot = &w;
    if (!slot)
        slot = &KeptWeights[1];
    const bool fromFactors = factorRowsApply(matrix);
    if (slot->matrix != matrix || slot->cft != QueryCFT() || slot->fields != key ||
        slot->fromFactors != fromFactors || static_cast<int>(slot->known.size()) != N) {
        slot->matrix = matrix;
        slot->cft = QueryCFT();
        slot->fromFactors = fromFactors;
        slot->fields = std::move(key);
        slot->values.assign(static_cast<std::size_t>(N), Complex());
        slot->known.assign(static_cast<std::size_t>(N), 0);
    }
    return slot;
}

} // namespace

namespace intersections {

int weightsPerIshibashi(const char* title, void (*matrix)(int, int, double*, double*),
                        std::vector<std::complex<double>>& weights) {
    const int NI = TotalIshibashi();
    const std::vector<MasslessField> fields = weightedMasslessFields();
    weights.assign(static_cast<std::size_t>(NI), Complex());
    std::vector<int> field(static_cast<std::size_t>(NI));
    for (int i = 0; i < NI; i++)
        field[static_cast<std::size_t>(i)] = getIshibashiField(i);
    // A weight depends on the Ishibashi label's field only: the fields of the theory keep theirs
    // from invariant to invariant, and only those not met before are summed, once each.
    FieldWeights* kept = keptFieldWeights(matrix, fields, field);
    std::vector<int> todo;
    if (kept) {
        std::vector<unsigned char> queued(kept->known.size(), 0);
        for (int f : field)
            if (!kept->known[static_cast<std::size_t>(f)] && !queued[static_cast<std::size_t>(f)]) {
                queued[static_cast<std::size_t>(f)] = 1;
                todo.push_back(f);
            }
    } else {
        todo = field;
    }
    std::vector<Complex> sums(todo.size());
    const bool fromFactors = factorRowsApply(matrix);
    // Massless field by massless field: asked label by label, S would bring in the whole row of
    // every Ishibashi field, where only the few massless rows are read. Each weight still adds
    // its terms in the order of the massless fields.
    startProgressInfo(title, static_cast<double>(fields.size()) + 1, 1);
    for (const MasslessField& m : fields) {
        // The step that reports a stop has ended the display.
        if (incrementProgressInfo())
            return 4;
        if (todo.empty())
            continue;
        // The whole row from the factors, equal to P only to rounding, which the rounded Moebius
        // sums allow; a field some current fixes has no such row.
        if (const std::vector<Complex>* row =
                fromFactors ? compPRowFromFactors(m.field) : nullptr) {
            for (std::size_t t = 0; t < todo.size(); t++)
                sums[t] += static_cast<double>(m.weight) *
                           std::conj((*row)[static_cast<std::size_t>(todo[t])]);
            continue;
        }
        preferRowOf(m.field);
        for (std::size_t t = 0; t < todo.size(); t++) {
            double re = 0, im = 0;
            matrix(m.field, todo[t], &re, &im);
            sums[t] += static_cast<double>(m.weight) * Complex(re, -im);
        }
    }
    incrementProgressInfo();
    for (std::size_t t = 0; t < todo.size(); t++) {
        double s0 = 0, s0i = 0;
        compS(0, todo[t], &s0, &s0i);
        sums[t] /= s0;
    }
    if (kept) {
        for (std::size_t t = 0; t < todo.size(); t++) {
            kept->values[static_cast<std::size_t>(todo[t])] = sums[t];
            kept->known[static_cast<std::size_t>(todo[t])] = 1;
        }
        for (int i = 0; i < NI; i++)
            weights[static_cast<std::size_t>(i)] =
                kept->values[static_cast<std::size_t>(field[static_cast<std::size_t>(i)])];
    } else {
        weights = std::move(sums);
    }
    std::fflush(stdout);
    stopProgressInfo(title);
    return 0;
}

std::vector<MasslessField> weightedMasslessFields() {
    std::vector<MasslessField> fields;
    IntegerList* L = getMasslessLabels();
    for (int k = 0; L && k < L->cnt; k++) {
        const int m = L->list[k];
        const int* rep = getRepInfo(m);
        if (rep && rep[1] != 0)
            fields.push_back({m, rep[1]});
    }
    return fields;
}

int parameter(const char* name) {
    if (std::string_view(name) == "Super" && SuperSwitch)
        return *SuperSwitch;
    if (std::string_view(name) == "SM_search check_moebius" && CheckMoebiusSwitch)
        return *CheckMoebiusSwitch;
    return findInternalParameter(name) ? *static_cast<int*>(getIntParPointer(name)) : 0;
}

bool sumsReady(const char* routine) {
    if (IntersectionsInitiated == QueryBulkInvariant() && intersect_fcn)
        return true;
    if (InitIntersection() == 0)
        return true;
    // A stopped preparation is no fault: the caller stops too.
    if (!stopSignal)
        Alert(routine, 0, 212404, "Intersections not initialized");
    return false;
}

int failureReason() {
    return FailureReason;
}

} // namespace intersections

void initializeIntersections() {
    SuperSwitch = static_cast<int*>(getIntParPointer("Super"));
    CheckMoebiusSwitch = static_cast<int*>(getIntParPointer("SM_search check_moebius"));
}

int getIntersectionsInitiated() {
    return IntersectionsInitiated;
}

int getChargeClassCount() {
    return intersect_fcn == ComputeFastIntersection ? DifCh : 0;
}

int InitIntersection() {
    if (!intersections::parameter("Super")) {
        FailureReason = 1;
        return 1;
    }
    if (QueryBulkInvariant() == IntersectionsInitiated)
        return 0;
    if (!MOD_initContents()) {
        FailureReason = 0;
        return 1;
    }
    if (getSusySearch() == 1 && !CY_Check('I')) {
        FailureReason = 2;
        return 1;
    }
    getSearchData();
    // The labels' set-up stopped: sums made now would be of no labels, without their orbits.
    if (stopSignal) {
        FailureReason = 3;
        return 1;
    }
    const bool orbits = CrossBoundOrbitsAvailable() != 0;
    const int rc = orbits ? InitFastIntersection() : InitIntersectionWithoutOrbits();
    if (rc != 0) {
        // The routine must not read sums of another invariant or half-built ones.
        intersect_fcn = nullptr;
        IntersectionsInitiated = -3;
        FailureReason = 3;
        return rc;
    }
    intersect_fcn = orbits ? ComputeFastIntersection : ComputeIntersectionWithoutOrbits;
    IntersectionsInitiated = QueryBulkInvariant();
    return 0;
}

int ComputeIntersectionWithoutOrbits(int a, int b, int* chir) {
    *chir = 0;
    if (!intersections::sumsReady("ComputeIntersectionWithoutOrbits"))
        return 0;
    if (intersect_fcn != ComputeIntersectionWithoutOrbits)
        return intersect_fcn(a, b, chir);
    // Whole rows: asked in turns, a row cache of S would take in the row of each Ishibashi
    // label's field, where the diagonal invariant's coefficients lie in a's and b's. The kept
    // rows hold the last ones: b's cannot take a's, used just before.
    const std::vector<Complex>& ra = crossbound::keptReflectionRow(a);
    const std::vector<Complex>& rb = crossbound::keptReflectionRow(b);
    Complex ab, ba;
    for (std::size_t i = 0; i < Sfac.size() && i < ra.size() && i < rb.size(); i++) {
        const Complex t = ra[i] * std::conj(rb[i]);
        ab += t * Sfac[i];
        ba += std::conj(t) * Sfac[i];
    }
    return finish(ab, ba, chir);
}

int ComputeFastIntersection(int a, int b, int* chir) {
    *chir = 0;
    if (!intersections::sumsReady("ComputeFastIntersection"))
        return 0;
    if (intersect_fcn != ComputeFastIntersection)
        return intersect_fcn(a, b, chir);
    int c1 = -1, c2 = -1;
    chargeClassesOf(a, b, &c1, &c2);
    Complex ab, ba;
    for (int o = 0; o < Norbit; o++) {
        const Complex t = static_cast<double>(getIshibashiOrbitSize_orb(o)) * reflectionOrb(o, a) *
                          std::conj(reflectionOrb(o, b));
        if (c1 >= 0)
            ab += t * FS[static_cast<std::size_t>(c1 * Norbit + o)];
        if (c2 >= 0)
            ba += std::conj(t) * FS[static_cast<std::size_t>(c2 * Norbit + o)];
    }
    return finish(ab, ba, chir);
}

int ComputeFastIntersection_cached(int a, int b, int* chir) {
    *chir = 0;
    if (a == -1) {
        CachedBoundary = -1;
        return 0;
    }
    // Without orbit sums of this invariant the plain routine answers.
    if (IntersectionsInitiated != QueryBulkInvariant() || intersect_fcn != ComputeFastIntersection)
        return ComputeIntersectionEntry(a, b, chir);
    const std::size_t total = static_cast<std::size_t>(Norbit) * static_cast<std::size_t>(DifCh);
    if (a != CachedBoundary || FSc.size() != total) {
        FSc.assign(total, Complex());
        FScConj.assign(total, Complex());
        for (int o = 0; o < Norbit; o++) {
            const Complex r =
                static_cast<double>(getIshibashiOrbitSize_orb(o)) * reflectionOrb(o, a);
            for (int c = 0; c < DifCh; c++) {
                const std::size_t p = static_cast<std::size_t>(c * Norbit + o);
                FSc[p] = r * FS[p];
                FScConj[p] = std::conj(r) * FS[p];
            }
        }
        CachedBoundary = a;
    }
    int c1 = -1, c2 = -1;
    chargeClassesOf(a, b, &c1, &c2);
    Complex ab, ba;
    std::vector<Complex> scratch;
    const Complex* row = orbitRow(b, scratch);
    for (int o = 0; o < Norbit; o++) {
        const Complex rb = row[o];
        if (c1 >= 0)
            ab += std::conj(rb) * FSc[static_cast<std::size_t>(c1 * Norbit + o)];
        if (c2 >= 0)
            ba += rb * FScConj[static_cast<std::size_t>(c2 * Norbit + o)];
    }
    return finish(ab, ba, chir);
}

void releaseKeptIntersectionRows() {
    std::vector<Complex>().swap(OrbitRows);
    std::vector<unsigned char>().swap(OrbitRowKnown);
    OrbitRowsReleased = true;
}

int ComputeIntersectionEntry(int a, int b, int* chir) {
    *chir = 0;
    if (!intersections::sumsReady("ComputeIntersectionEntry"))
        return 0;
    return intersect_fcn(a, b, chir);
}

int PrintIntersectionEntry(int a, int b) {
    if (InitIntersection() > 0) {
        // A stopped preparation is no failure: the command is said to be interrupted.
        if (stopSignal)
            return 0;
        reportTypeIIBError(FailureReason);
        return 1;
    }
    int chir = 0;
    const int I = ComputeIntersectionEntry(a, b, &chir);
    // Stopped, or ended by an error on the way (coefficients not available), it has no figure.
    if (stopSignal)
        return 0;
    Print("Intersection(%d,%d)=%d (chirality %d)\n", a, b, I, chir);
    return 0;
}
