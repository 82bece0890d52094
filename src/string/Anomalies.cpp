#include "string/Anomalies.h"

#include "base/Error.h"
#include "base/Index.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "numeric/EquationCollections.h"
#include "numeric/Sorting.h"
#include "string/AnomaliesInternal.h"
#include "string/Intersections.h"
#include "string/Tadpole.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

namespace {

// The display of loadGlobalAnomalies, stepped once per boundary of each of the two passes.
LoopProgress* anomalyProgress = nullptr;

// One step of the rows of an orientifold; true when a stop was requested.
bool anomalyStepStopped() {
    return anomalyProgress ? anomalyProgress->step() : stopSignal != 0;
}

constexpr int NotIntegral = 2147483647;

INTERSECT intersect = FullIntersectionForClassMember;
anomalies::MOEBIUS moebius = getMoebiusSum;
anomalies::BOUNDARY_COUNT boundaryCount = TotalBoundaries;

PackedBinaryEquations WorkRows;
int GLOBAL_ANOMALIES_LOADED = 0;

// False when the conjugates could not be had (a stop): nothing may read them then.
bool ensureConjugates(OrientifoldInfo* OI) {
    return loadOrientifoldConjugates(OI, 1);
}

int chirality(int a, int b) {
    int chir = 0;
    intersect(a, b, &chir);
    return chir;
}

// Room for one stack more: a record built from given stacks has no spare entry.
void growStacks(ChanPatonData* CPD, int n) {
    for (std::vector<int>* v : {&CPD->Active, &CPD->Types, &CPD->dims, &CPD->equivalences})
        if (v->size() <= at(n))
            v->resize(at(n + 1), 0);
}

void appendMarkerStack(ChanPatonData* CPD, int b) {
    const int bc = CPD->OI->Conjugates.X[b];
    const int n = CPD->Nactive;
    growStacks(CPD, n);
    CPD->CPmults[at(b)] = CPD->CPmults[at(bc)] = 5;
    CPD->Active[at(n)] = std::min(b, bc);
    CPD->dims[at(n)] = 5;
    CPD->Types[at(n)] = CPD->OI->GroupTypes[b];
    if (CPD->CPlabelsToGroupFactors.size() < at(CPD->Nbnd))
        CPD->CPlabelsToGroupFactors.resize(at(CPD->Nbnd), -1);
    CPD->CPlabelsToGroupFactors[at(b)] = CPD->CPlabelsToGroupFactors[at(bc)] = n;
    CPD->Nactive = n + 1;
}

// Modulo 2 in the variables of a configuration: symplectic stacks hold even numbers of branes,
// and a unitary pair is one variable at its lower label.
void reduceForConfigurations(const OrientifoldInfo* OI, int n, int* v) {
    const int* conj = OI->Conjugates.X;
    for (int a = 0; a < n; a++) {
        if (OI->GroupTypes[a] == -1)
            v[a] = 0;
        else if (OI->GroupTypes[a] == 0 && a < conj[a]) {
            v[a] = (v[a] + v[conj[a]]) % 2;
            v[conj[a]] = 0;
        }
    }
}

void collectRow(OrientifoldInfo* OI, int n, std::vector<int>& v) {
    for (int& x : v)
        x = ((x % 2) + 2) % 2;
    reduceForConfigurations(OI, n, v.data());
    v[at(n)] = 0;
    WorkRows.collect(v.data());
}

void storeGlobalRows(OrientifoldInfo* OX, int n, int L) {
    const int rows = WorkRows.rows() - L;
    VectorSpace* G = OX->GlobalAnomalies;
    initEquationCollection(G, n, rows + 1);
    for (int r = 0; r < rows; r++) {
        int* row = rowOf(G, r);
        WorkRows.unpack(L + r, row);
        row[n] = 0;
    }
    G->Nfill = rows;
    OX->GlobalAnomaliesAvailable = OX->OrientifoldNr;
}

} // namespace

namespace anomalies {

void setSources(INTERSECT i, MOEBIUS m, BOUNDARY_COUNT b) {
    intersect = i ? i : FullIntersectionForClassMember;
    moebius = m ? m : getMoebiusSum;
    boundaryCount = b ? b : TotalBoundaries;
}

void resetAnomalyState() {
    setSources(nullptr, nullptr, nullptr);
    GLOBAL_ANOMALIES_LOADED = 0;
    WorkRows.release();
}

std::int64_t localAnomaly(ChanPatonData* CPD, int b) {
    OrientifoldInfo* OI = CPD->OI;
    const int* conj = OI->Conjugates.X;
    const int bc = conj[b];
    const int M = moebius(OI->SequenceNumber, b), Mc = moebius(OI->SequenceNumber, bc);
    if (M == NotIntegral || Mc == NotIntegral)
        return NotIntegral;
    std::int64_t A = 4 * (std::int64_t{M} - Mc);
    for (int k = 0; k < CPD->Nactive; k++) {
        const int a = CPD->Active[at(k)];
        std::int64_t chi = chirality(a, bc);
        if (chi == NotIntegral)
            return NotIntegral;
        if (conj[a] != a) {
            const int chic = chirality(conj[a], bc);
            if (chic == NotIntegral)
                return NotIntegral;
            chi += chic;
        }
        A += CPD->dims[at(k)] * chi;
    }
    return A;
}

} // namespace anomalies

int CheckLocalAnomalies(ChanPatonData* CPD) {
    if (!ensureConjugates(CPD->OI))
        return 0;
    for (int b = 0; b < CPD->Nbnd; b++) {
        const std::int64_t A = anomalies::localAnomaly(CPD, b);
        if (A == 0)
            continue;
        std::printf("Local anomaly not cancelled: b=%d, anomaly=%lld\n", b,
                    static_cast<long long>(A));
        appendMarkerStack(CPD, b);
        return 0;
    }
    return 1;
}

void getLocalAnomalyMod2(OrientifoldInfo* OI, int b, int* vector) {
    const int n = boundaryCount();
    if (!ensureConjugates(OI)) {
        std::fill_n(vector, n, 0);
        return;
    }
    const int* conj = OI->Conjugates.X;
    std::vector<std::int64_t> v(at(n), 0);
    for (int a = 0; a < n; a++) {
        v[at(a)] = chirality(a, conj[b]);
        if (v[at(a)] == NotIntegral) {
            Alert("getLocalAnomalyMod2", 0, 212404,
                  "Chirality of %d with the image of probe %d not integral", a, b);
            std::fill_n(vector, n, 0);
            return;
        }
    }
    for (int a = 0; a < n; a++) {
        if (OI->GroupTypes[a] == -1)
            v[at(a)] *= 2;
        else if (OI->GroupTypes[a] == 0 && a < conj[a]) {
            v[at(a)] += v[at(conj[a])];
            v[at(conj[a])] = 0;
        }
    }
    // Entries are sums of two bounded chiralities, so they fit. Modulo 2 only the power of 2 in
    // the common divisor matters: an odd divisor and the sign leave every parity as it is.
    int twos = 32;
    for (int a = 0; a < n; a++) {
        vector[a] = static_cast<int>(v[at(a)]);
        if (vector[a] != 0)
            twos = std::min(twos, std::countr_zero(static_cast<unsigned>(vector[a])));
    }
    for (int a = 0; a < n; a++)
        vector[a] = twos == 32 ? 0 : static_cast<int>(static_cast<unsigned>(vector[a]) >> twos) & 1;
}

void CorrectGlobalAnomaly(OrientifoldInfo* OI, int* vector) {
    if (ensureConjugates(OI))
        reduceForConfigurations(OI, boundaryCount(), vector);
}

void CorrectLocalAnomaly(OrientifoldInfo* OI, int* vector) {
    if (!ensureConjugates(OI))
        return;
    const int* conj = OI->Conjugates.X;
    for (int a = 0; a < boundaryCount(); a++)
        if (OI->GroupTypes[a] == 0 && a < conj[a]) {
            vector[a] += vector[conj[a]];
            vector[conj[a]] = 0;
        }
}

void loadGlobalAnomaliesForOrientifold(OrientifoldInfo* OX) {
    if (OX->GlobalAnomaliesAvailable == OX->OrientifoldNr)
        return;
    // Rows cut short by a stop would stand as the orientifold's anomalies: none are kept then.
    if (!ensureConjugates(OX))
        return;
    const int n = boundaryCount();
    WorkRows.reset(n);
    std::vector<int> v(at(n + 1), 0);
    for (int b = 0; b < n; b++) {
        if (anomalyStepStopped())
            return;
        getLocalAnomalyMod2(OX, b, v.data());
        collectRow(OX, n, v);
    }
    const int L = WorkRows.rows();
    for (int a = 0; a < n; a++) {
        if (anomalyStepStopped())
            return;
        if (OX->GroupTypes[a] != -1)
            continue;
        for (int c = 0; c < n; c++) {
            int unused = 0;
            const int I = intersect(a, c, &unused);
            if (I == NotIntegral)
                Alert("loadGlobalAnomaliesForOrientifold", 0, 212404,
                      "Intersection of symplectic probe %d with %d not integral", a, c);
            v[at(c)] = I == NotIntegral ? 0 : I % 2;
        }
        v[at(a)] = 0;
        collectRow(OX, n, v);
    }
    storeGlobalRows(OX, n, L);
}

void loadGlobalAnomalies(int mode) {
    if (mode == 2) {
        GLOBAL_ANOMALIES_LOADED = 0;
        return;
    }
    if (mode == 1 && GLOBAL_ANOMALIES_LOADED)
        return;
    int total = 0, positive = 0;
    OrientifoldInfo** list = getPositiveTensionOrientifolds(&total, &positive);
    // Mode 0 comes from searches that do not yet know whether they will judge any configuration,
    // and the conditions cost every chirality of every pair of boundaries: an orientifold's are
    // computed when a configuration on it is first checked, which gives the same rows.
    if (mode != 0) {
        LoopProgress progress("Computing global anomalies", 2.0 * positive * boundaryCount(),
                              StopWithoutAsking);
        anomalyProgress = &progress;
        for (int o = 0; o < positive && !stopSignal; o++)
            loadGlobalAnomaliesForOrientifold(list[o]);
        anomalyProgress = nullptr;
    }
    if (!stopSignal)
        GLOBAL_ANOMALIES_LOADED = 1;
}

int CheckGlobalAnomalies(ChanPatonData* CPD) {
    OrientifoldInfo* OI = CPD->OI;
    loadGlobalAnomaliesForOrientifold(OI);
    // Stopped, the rows are not there to judge by.
    if (OI->GlobalAnomaliesAvailable != OI->OrientifoldNr)
        return 0;
    const VectorSpace* G = OI->GlobalAnomalies;
    const int* conj = OI->Conjugates.X;
    int ok = 1;
    for (int r = 0; r < rowCount(G); r++) {
        const int* row = rowOf(G, r);
        int s = 0;
        for (int k = 0; k < CPD->Nactive; k++) {
            const int a = CPD->Active[at(k)], N = CPD->dims[at(k)];
            s += (row[a] * N) % 2;
            if (a > conj[a])
                s += (row[conj[a]] * N) % 2;
        }
        if (s % 2 != 0)
            ok = 0;
    }
    return ok;
}
