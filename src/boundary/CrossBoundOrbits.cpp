// Simple currents acting on the two label sets of a simple-current invariant. The Ishibashi
// current group is the part of the centre with charge 0 under the bulk group; the boundary
// current group is the centre modulo the bulk currents that have charge 0 on every Ishibashi
// label. Both cut their label sets into orbits, so that reflection coefficients are kept per pair
// of orbits and amplitudes are summed over orbits.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularExtensions.h"
#include "tensor/FixedPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numbers>

namespace crossbound_internal {

// Holds the QueryBulkInvariant() value the orbits were built for, so a change of the bulk
// invariant makes them stale without any clearing; -1 means none were built yet.
int OrbitDataAvailable = -1;
// It is 1 only inside loadAllOrbits, between the finished Ishibashi orbits and the end of the
// boundary part, and goes back to 0 on both ways out from there.
int IshiOrbitsAvailable = 0;
int IshiOrder = 0;
int BoundaryOrder = 0;
int NIshiOrbit = 0;
int NBoundaryOrbit = 0;
// Turns a group position into a current label, in ascending order of labels. The orbit arrays and
// product tables are indexed by position, so the two kinds of number must not be mixed.
std::vector<int> IshiCurrentMap;
// Holds the smallest current label of each class modulo FixesAll; the index in this vector is the
// class number used by the boundary tables.
std::vector<int> BoundaryCurrents;
// Maps an orbit index to its representative, which is the lowest label of the orbit because the
// builders scan labels upwards.
std::vector<int> IshiOrbitMap;
std::vector<int> BoundaryOrbitMap;

} // namespace crossbound_internal

using namespace crossbound_internal;

namespace {

// Position of each current label in the Ishibashi group, -1 outside it.
std::vector<int> IshiPosition;
// Row-major product table: entry a * IshiOrder + b is the group position of the product of
// positions a and b.
std::vector<int> IshiCurMultTable;
// The bulk currents with charge 0 on every Ishibashi label, and the class of each current.
std::vector<int> FixesAll;
// Indexed by current label and gives the position in BoundaryCurrents, so currents that differ by
// a member of FixesAll share one entry.
std::vector<int> CurrentClass;
std::vector<int> BoundaryCurMultTable;
std::vector<int> BoundaryCurrentInverse;
// The first Ishibashi label of each primary, -1 for none; labels of a primary are adjacent.
std::vector<int> FirstIshibashiForPrimary;

// Orbit arrays, handed out one per orbit. A deque keeps the arrays in place while it grows, so
// there is room for as many orbits as a build asks for.
struct OrbitArrays {
    std::deque<std::vector<int>> arrays;
    int length = 0;
    // Frees every array handed out before, which leaves the orbit pointers in the labels dangling;
    // the loaders therefore null those pointers right after the reset. The null result only says
    // that no orbit was allocated.
    int* reset(int order) {
        arrays.clear();
        length = order;
        return nullptr;
    }
    // Entries start at -1, meaning no image. The pointer stays valid until the next reset, since
    // appending to a deque does not move its elements.
    int* next() {
        arrays.emplace_back(static_cast<std::size_t>(length), -1);
        return arrays.back().data();
    }
};
OrbitArrays ishiArrays, boundaryArrays;

IshibashiLabel& ishibashi(int m) {
    return IshibashiLabels[static_cast<std::size_t>(m)];
}

BoundaryLabel& boundaryLabel(int a) {
    return BoundaryLabels[static_cast<std::size_t>(a)];
}

const SCData* bulkData() {
    return currentBulk()->MD;
}

// Without bulk current data each e yields current 0, so the group loops below still run.
int bulkCurrent(int e) {
    const SCData* MD = bulkData();
    return MD && MD->dg ? MD->map[e] : 0;
}

// Only the numerator is looked at, so an integer charge counts as zero only if it arrives reduced
// to numerator 0.
bool chargeZero(int K, int field) {
    return simpleCurrentCharge(K, field)->num == 0;
}

void indexIshibashiPrimaries() {
    FirstIshibashiForPrimary.assign(static_cast<std::size_t>(getTotalPrimaries()), -1);
    // Running downwards makes the lowest label win: if primary 7 has labels 3 and 4, the entry is
    // first 4 and then 3.
    for (int m = IshibashiLabelCount - 1; m >= 0; m--)
        FirstIshibashiForPrimary[static_cast<std::size_t>(ishibashi(m).label)] = m;
}

// The Ishibashi label on primary with the given current; -1 when there is none.
int ishibashiOf(int primary, int current) {
    // A negative primary, as a failed fusion may give, ends here instead of indexing the vector.
    if (primary < 0 || primary >= static_cast<int>(FirstIshibashiForPrimary.size()))
        return -1;
    // Starts at the first label of the primary and stops at the first label of another one, which
    // is only right while labels of a primary are adjacent and the index matches the current label
    // list.
    for (int n = FirstIshibashiForPrimary[static_cast<std::size_t>(primary)];
         n >= 0 && n < IshibashiLabelCount && ishibashi(n).label == primary; n++)
        if (ishibashi(n).current == current)
            return n;
    return -1;
}

// One orbit, from its representative: the image under every group position, and the orbit
// fields of each label reached for the first time.
template <class Label, class Image>
void placeOrbit(std::vector<Label>& labels, int rep, int order, int* orbit, int index,
                Image image) {
    // The array belongs to the representative alone; other members reach it through orbit_start.
    // That is why readers look up orbit_start first and then use orbit_member to shift the
    // position.
    Label& r = labels[static_cast<std::size_t>(rep)];
    r.orbit = orbit;
    int size = 0;
    for (int k = 0; k < order; k++) {
        const int n = image(k);
        orbit[k] = n;
        if (n < 0)
            continue;
        Label& l = labels[static_cast<std::size_t>(n)];
        // When some currents fix the representative, the same label comes up at several positions;
        // only the first counts. With order 4 and images 5, 9, 5, 9 the array keeps all four
        // entries, but the size is 2 and the members are 0 and 1.
        if (l.orbit_start != -1)
            continue;
        if (n != rep)
            l.orbit = nullptr;
        l.orbit_member = k;
        l.orbit_start = rep;
        l.orbit_index = index;
        size++;
    }
    // The size is stored on the representative only, so the size accessors go through orbit_start
    // or the orbit map.
    r.orbitsize = size;
}

// R(m, c) / R(m, a) = exp(2 pi i Q_J(m)) up to the shared tolerance.
bool sameRatio(double ar, double ai, double cr, double ci, double phase) {
    // Divides c by a, so the caller must have ruled out a zero a. Real and imaginary deviations
    // are added before the comparison; for a phase of pi the quotient has to be -1.
    double qr, qi;
    complexRatio(cr, ci, ar, ai, &qr, &qi);
    return std::fabs(qr - std::cos(phase)) + std::fabs(qi - std::sin(phase)) < 1e-7;
}

// Works from the two labels and the bulk data without needing orbit fields, which matters because
// it runs while the boundary orbits are still being placed.
void directReflection(int m, int a, double* re, double* im) {
    const BulkInvariant* bi = currentBulk();
    getSCReflectionCoefficient(&ishibashi(m), &boundaryLabel(a), bi->trivial, bi->MD, re, im);
}

// The untwisted stabiliser of a, apart from the current 0.
std::vector<int> usableCurrents(const BoundaryLabel& b) {
    // An empty list means there is no current that could tell candidates apart by their reflection
    // coefficients.
    std::vector<int> currents;
    if (!b.fptype || !b.fptype->dg)
        return currents;
    for (int k = 0; k < b.fptype->dg->Order; k++)
        if (b.fptype->identifier[k] != 0)
            currents.push_back(b.fptype->identifier[k]);
    return currents;
}

} // namespace

// ============================================================ Validity

int CrossBoundOrbitsAvailable() {
    // All four conditions are needed: orbits switched on, a simple-current invariant, modular
    // orbits of the current CFT, and orbit data stamped for the current bulk invariant.
    return useOrbits() != 0 && currentBulk()->simpleCurrentInvariant &&
                   ModularOrbitsAvailable() == QueryCFT() &&
                   OrbitDataAvailable == QueryBulkInvariant()
               ? 1
               : 0;
}

// ============================================================ Orbit arrays

int* allocateIshiOrbitData(int mode) {
    // Mode 0 drops the old arrays and fixes the length at the present IshiOrder, so the group has
    // to be computed before it; any other mode hands out one new array.
    return mode == 0 ? ishiArrays.reset(IshiOrder) : ishiArrays.next();
}

int* allocateBoundaryOrbitData(int mode) {
    return mode == 0 ? boundaryArrays.reset(BoundaryOrder) : boundaryArrays.next();
}

// ============================================================ Groups

void getIshiCurrentGroup() {
    const int G = getTotalCurrents();
    IshiCurrentMap.clear();
    IshiPosition.assign(static_cast<std::size_t>(G), -1);
    // J is a member if every bulk current has charge 0 on it. If of four currents 0 and 2 pass,
    // IshiCurrentMap is {0, 2} and IshiPosition is {0, -1, 1, -1}.
    for (int J = 0; J < G; J++) {
        bool inGroup = true;
        for (int e = 0; e < TotalOrder && inGroup; e++)
            inGroup = chargeZero(bulkCurrent(e), J);
        if (!inGroup)
            continue;
        IshiPosition[static_cast<std::size_t>(J)] = static_cast<int>(IshiCurrentMap.size());
        IshiCurrentMap.push_back(J);
    }
    IshiOrder = static_cast<int>(IshiCurrentMap.size());
    IshiCurMultTable.assign(static_cast<std::size_t>(IshiOrder) * IshiOrder, -1);
    for (int a = 0; a < IshiOrder; a++)
        for (int b = 0; b < IshiOrder; b++) {
            const int p = simpleFusion(IshiCurrentMap[a], IshiCurrentMap[b]);
            const int pos = p >= 0 && p < G ? IshiPosition[static_cast<std::size_t>(p)] : -1;
            // A product outside the group would make the table unusable as an array index, so it
            // is reported here; the entry itself stays -1.
            if (pos < 0)
                Alert("getIshiCurrentGroup", 0, 212404, "Ishibashi center not closed");
            IshiCurMultTable[static_cast<std::size_t>(a * IshiOrder + b)] = pos;
        }
}

// Needs the Ishibashi labels in place, since they decide which bulk currents go into FixesAll. The
// classes, the product table and the inverses all follow from that list.
void getBoundaryCurrentGroup() {
    const int G = getTotalCurrents();
    FixesAll.clear();
    for (int e = 0; e < TotalOrder; e++) {
        const int K = bulkCurrent(e);
        bool fixes = true;
        for (int m = 0; m < IshibashiLabelCount && fixes; m++)
            fixes = chargeZero(K, ishibashi(m).label);
        if (fixes)
            FixesAll.push_back(K);
    }
    BoundaryCurrents.clear();
    CurrentClass.assign(static_cast<std::size_t>(G), -1);
    // J represents its class if no member of FixesAll takes it to a smaller label. For four
    // currents adding modulo 4 and FixesAll {0, 2}, 0 and 1 stay, while 2 goes to 0 and 3 goes to
    // 1; CurrentClass becomes {0, 1, 0, 1}.
    for (int J = 0; J < G; J++) {
        bool smallest = true;
        for (int F : FixesAll)
            smallest = smallest && FastSimpleFusion(F, J) >= J;
        if (smallest)
            BoundaryCurrents.push_back(J);
    }
    BoundaryOrder = static_cast<int>(BoundaryCurrents.size());
    for (int r = 0; r < BoundaryOrder; r++)
        for (int F : FixesAll) {
            const int rF = FastSimpleFusion(F, BoundaryCurrents[static_cast<std::size_t>(r)]);
            if (rF >= 0 && rF < G)
                CurrentClass[static_cast<std::size_t>(rF)] = r;
        }
    BoundaryCurMultTable.assign(static_cast<std::size_t>(BoundaryOrder) * BoundaryOrder, -1);
    BoundaryCurrentInverse.assign(static_cast<std::size_t>(BoundaryOrder), -1);
    for (int r = 0; r < BoundaryOrder; r++)
        for (int s = 0; s < BoundaryOrder; s++) {
            // The product of two representatives need not be a representative, so it is reduced
            // through CurrentClass. In the modulo 4 example 1 times 1 is 2, which lies in class 0.
            const int p = simpleFusion(BoundaryCurrents[static_cast<std::size_t>(r)],
                                       BoundaryCurrents[static_cast<std::size_t>(s)]);
            const int c = p >= 0 && p < G ? CurrentClass[static_cast<std::size_t>(p)] : -1;
            BoundaryCurMultTable[static_cast<std::size_t>(r * BoundaryOrder + s)] = c;
            // Class 0 is the class of current 0, the identity, so a product landing there makes s
            // the inverse of r.
            if (c == 0)
                BoundaryCurrentInverse[static_cast<std::size_t>(r)] = s;
        }
}

// ============================================================ Orbits

void loadIshiOrbitInfo() {
    // Must follow getIshiCurrentGroup, because the array length and the images both come from the
    // group.
    allocateIshiOrbitData(0);
    IshiOrbitMap.clear();
    NIshiOrbit = 0;
    // The image lookup below searches through this index, so it has to be rebuilt before the first
    // orbit is placed.
    indexIshibashiPrimaries();
    for (IshibashiLabel& l : IshibashiLabels) {
        l.orbit_start = -1;
        l.orbit = nullptr;
    }
    for (int m = 0; m < IshibashiLabelCount; m++) {
        if (ishibashi(m).orbit_start != -1)
            continue;
        IshiOrbitMap.push_back(m);
        const int field = ishibashi(m).label, current = ishibashi(m).current;
        placeOrbit(IshibashiLabels, m, IshiOrder, allocateIshiOrbitData(1), NIshiOrbit++,
                   [&](int k) {
                       const int J = IshiCurrentMap[static_cast<std::size_t>(k)];
                       const int target = simpleFusion(J, field);
                       // A simple current moves the primary and leaves the label's own current
                       // unchanged, so the image is looked up with the same current.
                       const int n = ishibashiOf(target, current);
                       if (n < 0) {
                           std::printf("Current %d; mapped to %d; Ishibashi label %d=(%d,%d)\n", J,
                                       target, m, field, current);
                           Alert("loadIshiOrbitInfo", 0, 212404, "Ishibashi state not found");
                       }
                       return n;
                   });
    }
}

void loadBoundaryOrbitInfo() {
    // Must follow getBoundaryCurrentGroup, which sets the array length and the currents used for
    // the images.
    allocateBoundaryOrbitData(0);
    BoundaryOrbitMap.clear();
    NBoundaryOrbit = 0;
    for (BoundaryLabel& l : BoundaryLabels) {
        l.orbit_start = -1;
        l.orbit = nullptr;
    }
    for (int a = 0; a < BoundaryLabelCount; a++) {
        if (boundaryLabel(a).orbit_start != -1)
            continue;
        BoundaryOrbitMap.push_back(a);
        placeOrbit(BoundaryLabels, a, BoundaryOrder, allocateBoundaryOrbitData(1), NBoundaryOrbit++,
                   [&](int k) {
                       // The slow fusion is required here: FastBoundaryCurrentFusion reads the
                       // very arrays that are being filled.
                       return BoundaryCurrentFusion(BoundaryCurrents[static_cast<std::size_t>(k)],
                                                    a);
                   });
    }
}

void loadAllOrbits() {
    // Does nothing if the orbits are already those of the current bulk invariant, so repeated
    // calls are cheap.
    if (useOrbits() == 0 || ModularOrbitsAvailable() != QueryCFT() ||
        OrbitDataAvailable == QueryBulkInvariant())
        return;
    // The order matters: each group comes before its orbits, and the boundary group comes after
    // the Ishibashi part.
    getIshiCurrentGroup();
    loadIshiOrbitInfo();
    IshiOrbitsAvailable = 1;
    getTrivialModInvGroupCharges();
    getBoundaryCurrentGroup();
    loadBoundaryOrbitInfo();
    // A fixed label's image may need annuli, which a stop leaves unknown: orbits made then are
    // not taken.
    if (stopSignal) {
        // OrbitDataAvailable is not stamped on this path, so CrossBoundOrbitsAvailable does not
        // accept the partial orbits and a later call builds them again.
        IshiOrbitsAvailable = 0;
        return;
    }
    // Widened before multiplying, since 50000 times 50000 is 2500000000 and already exceeds a
    // 32-bit int.
    const long long pairs = static_cast<long long>(NBoundaryOrbit) * NIshiOrbit;
    if (!refCoefStoreFits(pairs)) {
        // The diagonal invariant reads its coefficients from S and never stores them: nothing
        // was refused there.
        if (currentBulk()->trivial != 1) {
            Alert("loadAllOrbits", 0, 100201,
                  "Reflection coefficients not stored (Memory limit exceeded)");
            std::fprintf(stderr, "Number of Ishibashi orbits: %d; Boundary Orbits: %d\n",
                         NIshiOrbit, NBoundaryOrbit);
        }
    } else {
        if (useOrbits() >= 2)
            initRefCoefStorage();
        // Stamped last, after the store is set up, because this value is what declares the orbits
        // usable. If the store does not fit, it is not set and the orbits stay unused.
        OrbitDataAvailable = QueryBulkInvariant();
        debugLine("Orbits loaded\n");
    }
    IshiOrbitsAvailable = 0;
}

// ============================================================ Current actions

int IshiCurrentFusion(int J, int a) {
    // J is a group position, not a current label; a position out of range gives -1, as does an
    // image that does not exist.
    if (J < 0 || J >= IshiOrder)
        return -1;
    const IshibashiLabel& l = ishibashi(a);
    return ishibashiOf(simpleFusion(IshiCurrentMap[static_cast<std::size_t>(J)], l.label),
                       l.current);
}

// J is a class position. Label a is its representative moved by orbit_member, so moving it by J
// means reading the representative's array at the product position. With order 2, J = 1 and member
// 1, the product is position 0, the representative itself. The orbits must be loaded.
int FastBoundaryCurrentFusion(int J, int a) {
    const BoundaryLabel& l = boundaryLabel(a);
    const BoundaryLabel& rep = boundaryLabel(l.orbit_start);
    return rep
        .orbit[BoundaryCurMultTable[static_cast<std::size_t>(J * BoundaryOrder + l.orbit_member)]];
}

int FastBoundaryCurrentInverseFusion(int J, int a) {
    return FastBoundaryCurrentFusion(BoundaryCurrentInverse[static_cast<std::size_t>(J)], a);
}

// Here J is a current label, unlike in the fast version. An unfixed label is settled by its
// primary alone; a fixed one needs its image picked among several labels on the same primary.
int BoundaryCurrentFusion(int J, int a) {
    const BoundaryLabel& l = boundaryLabel(a);
    if (!l.isfixed)
        return getFirstBoundaryForPrimary(simpleFusion(J, l.label));
    return FixedBoundaryCurrentFusion3(J, a);
}

// The image lies among the u labels starting at b0. Candidate c survives if R(m, c) equals R(m, a)
// times exp(2 pi i Q_J(m)) for the Ishibashi labels tested, and the search ends once one is left.
int FixedBoundaryCurrentFusion3(int J, int a) {
    const BoundaryLabel& b = boundaryLabel(a);
    const int u = b.fptype && b.fptype->dg ? b.fptype->dg->Order : 1;
    const int b0 = getFirstBoundaryForPrimary(simpleFusion(J, b.label));
    std::vector<char> allowed(static_cast<std::size_t>(u), 1);
    std::vector<int> usable = usableCurrents(b);
    auto allowedCount = [&] {
        int n = 0;
        for (char c : allowed)
            n += c;
        return n;
    };
    auto onlyAllowed = [&] {
        for (int c = 0; c < u; c++)
            if (allowed[static_cast<std::size_t>(c)])
                return b0 + c;
        return -1;
    };
    for (int m = 0; m < IshibashiLabelCount; m++) {
        // Checked before any coefficient is computed, so with u = 1 the answer is b0 at once. An
        // empty set at this point returns -1 without the annulus search.
        const int n = allowedCount();
        if (n == 1)
            return onlyAllowed();
        if (n == 0) {
            Alert("FixedBoundaryCurrentFusion3", 0, 212404,
                  "No consistent fixed point label found");
            return -1;
        }
        auto used = std::find(usable.begin(), usable.end(), ishibashi(m).current);
        if (used == usable.end())
            continue;
        double ar, ai;
        directReflection(m, a, &ar, &ai);
        // A vanishing coefficient has no ratio to compare. The current stays in the list, so a
        // later Ishibashi label with the same current can still be used.
        if (CZeroCheck(ar, ai))
            continue;
        // Each current is tested at one Ishibashi label only, the first with a nonzero
        // coefficient, which keeps the number of coefficients small.
        usable.erase(used);
        // A charge of 1/2 gives phase pi: if R(m, a) is 0.5, a candidate with -0.5 stays and one
        // with 0.5 is dropped.
        const rat* q = simpleCurrentCharge(J, ishibashi(m).label);
        const double phase = 2 * std::numbers::pi * q->num / q->den;
        for (int c = 0; c < u; c++) {
            if (!allowed[static_cast<std::size_t>(c)])
                continue;
            double cr, ci;
            directReflection(m, b0 + c, &cr, &ci);
            if (!sameRatio(ar, ai, cr, ci, phase))
                allowed[static_cast<std::size_t>(c)] = 0;
        }
    }
    // The loop counts only before each label, so the effect of the last one is seen here.
    const int n = allowedCount();
    if (n == 1)
        return onlyAllowed();
    if (n > 1)
        Alert("FixedBoundaryCurrentFusion3", 1, 212404,
              "Multiple consistent fixed point label found");
    else
        Alert("FixedBoundaryCurrentFusion3", 2, 212404, "No consistent fixed point label found");
    // Whether several candidates or none remain, the choice is passed to the slower search through
    // annuli.
    return FixedBoundaryCurrentFusion(J, a);
}

namespace {

// The first label from b0 on with oriented annulus A(J^c, a, b) = 1, fixed ones only if asked;
// -1 for none, -2 once the user stopped the sums.
int annulusPartner(int J, int a, int b0, bool fixedOnly) {
    for (int b = b0 < 0 ? 0 : b0; b < BoundaryLabelCount; b++) {
        if (fixedOnly && !boundaryLabel(b).isfixed)
            continue;
        const int A = getOrientedAnnulus(-J, a, b);
        // A stop has its own value so that the caller does not take it for a failed search and
        // start a second one.
        if (A == StoppedAmplitude)
            return -2;
        if (A == 1)
            return b;
    }
    return -1;
}

} // namespace

int FixedBoundaryCurrentFusion(int J, int a) {
    const int b0 = getFirstBoundaryForPrimary(simpleFusion(J, boundaryLabel(a).label));
    int b = annulusPartner(J, a, b0, true);
    // Only a real miss is retried; -2 from a stop skips both the retry and the alerts.
    if (b == -1) {
        Alert("FixedBoundaryCurrentFusion", 0, 112301,
              "No fixed boundary found for boundary fusion %d x %d; trying again", J, a);
        b = annulusPartner(J, a, b0, false);
        if (b == -1)
            Alert("FixedBoundaryCurrentFusion", 1, 212404,
                  "No boundary found for boundary fusion %d x %d", J, a);
    }
    // Callers see a single failure value: a stop and a miss both become -1.
    return b < 0 ? -1 : b;
}

// Both arguments and the result are group positions, not current labels; the last argument is
// ignored.
int FastIshiCurrentProduct(int J, int K, void*) {
    return IshiCurMultTable[static_cast<std::size_t>(J * IshiOrder + K)];
}

int FastBoundaryCurrentProduct(int J, int K, void*) {
    return BoundaryCurMultTable[static_cast<std::size_t>(J * BoundaryOrder + K)];
}

// ============================================================ Accessors

int getNumberOfIshiOrbits() {
    return NIshiOrbit;
}

int getNumberOfBoundaryOrbits() {
    return NBoundaryOrbit;
}

int getBoundaryOrder() {
    return BoundaryOrder;
}

int getIshiOrder() {
    return IshiOrder;
}

int getBoundaryOrbitStart(int a) {
    return boundaryLabel(a).orbit_start;
}

int getBoundaryOrbitSize(int a) {
    return boundaryLabel(boundaryLabel(a).orbit_start).orbitsize;
}

int getIshibashiOrbitSize(int m) {
    return ishibashi(ishibashi(m).orbit_start).orbitsize;
}

// Takes an orbit index, whereas getIshibashiOrbitSize takes a label.
int getIshibashiOrbitSize_orb(int i) {
    return ishibashi(IshiOrbitMap[static_cast<std::size_t>(i)]).orbitsize;
}

int getIshibashiFieldForOrbit(int i) {
    return ishibashi(IshiOrbitMap[static_cast<std::size_t>(i)]).label;
}

int getIshibashiOrbitRepresentative(int i) {
    return IshiOrbitMap[static_cast<std::size_t>(i)];
}

// The result is either the representative's own array or the caller's vector, which needs room for
// BoundaryOrder entries. Treat it as read-only, since writing could change the stored orbit.
int* getBoundaryOrbit(int a, int* vector) {
    const BoundaryLabel& l = boundaryLabel(a);
    if (l.orbit_member == 0)
        return l.orbit;
    const BoundaryLabel& rep = boundaryLabel(l.orbit_start);
    // Reorders the orbit so that entry k is the image of a under position k. With order 2 and a
    // stored orbit {4, 9}, label 9 has member 1 and gets {9, 4}.
    for (int k = 0; k < BoundaryOrder; k++)
        vector[k] = rep.orbit[BoundaryCurMultTable[static_cast<std::size_t>(
            l.orbit_member * BoundaryOrder + k)]];
    return vector;
}

// The Ishibashi image under group position k, read from the representative's orbit.
int getIshibashiOrbitImage(int m, int k) {
    const IshibashiLabel& l = ishibashi(m);
    return ishibashi(l.orbit_start)
        .orbit[IshiCurMultTable[static_cast<std::size_t>(l.orbit_member * IshiOrder + k)]];
}

// Gives the same label as FastBoundaryCurrentFusion(k, a); only the factors in the table index are
// swapped, which makes no difference for commuting currents.
int getBoundaryOrbitImage(int a, int k) {
    const BoundaryLabel& l = boundaryLabel(a);
    return boundaryLabel(l.orbit_start)
        .orbit[BoundaryCurMultTable[static_cast<std::size_t>(l.orbit_member * BoundaryOrder + k)]];
}

int getIshiCurrent(int k) {
    return IshiCurrentMap[static_cast<std::size_t>(k)];
}

int getBoundaryCurrent(int k) {
    return BoundaryCurrents[static_cast<std::size_t>(k)];
}

// Any current label may be asked for; -1 comes back outside the range, and also before the groups
// are built, when the vector is still empty.
int getBoundaryCurrentClass(int J) {
    return J >= 0 && J < static_cast<int>(CurrentClass.size())
               ? CurrentClass[static_cast<std::size_t>(J)]
               : -1;
}

int getFixesAllCount() {
    return static_cast<int>(FixesAll.size());
}

// There is no range check, so k must lie below getFixesAllCount().
int getFixesAll(int k) {
    return FixesAll[static_cast<std::size_t>(k)];
}
