// Boundary classes, their byte cache slots and the lookups that answer a member's numbers from
// its leader's slot; the chirality questions asked of brane configurations.
#include "string/IntersectionsInternal.h"
#include "string/IntersectionsSparse.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Index.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Modular.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using intersections::NotIntegral;
using intersections::Unknown;

AllocCount Intersections_alloc = ALLOC_COUNTER("Boundary Intersections");

// Leader, current index, orientifold index (or -1) per boundary label.
std::vector<int> FullBoundaryOrbits;
// Three tables over classes and labels: BoundaryClasses gives the leader of class c,
// BoundaryClassReality is 1 while no member of c is moved by the conjugations tested, and
// BoundaryClassInverse gives the class of any label, not only of leaders.
std::vector<int> BoundaryClasses, BoundaryClassReality, BoundaryClassInverse;
int BCSize = 0;
using Slot = GuardedArray<signed char>;
// Slots are held by pointer, so growing the vector moves the pointers and not the Slot objects.
// The slot numbered NClass is the open one, not yet bound to a class by bind.
std::vector<std::unique_ptr<Slot>> BoundaryClassIntersectionPointers;
// Slot number of each class, or -1 while the class has none. The numbers follow the order in which
// classes are first asked for, not the class order.
std::vector<int> ClassMap;
// Number of the open slot; -1 means that no slot exists, which classesReady takes as not prepared.
int NClass = -1;
// The usable-boundary count the slots are sized for, and the bulk generation of the classes.
int SlotU = 0;
// The value -3 marks classes that belong to no invariant, so the comparison in classesReady fails
// and they are built again.
int ClassesFor = -3;

const int* conjugatesOf(OrientifoldInfo* OI) {
    if (OI->ConjugatesAvailable != OI->OrientifoldNr)
        loadOrientifoldConjugates(OI, 0);
    return OI->Conjugates.X;
}

// Per slot, the numbers of the pairs the search asked that a byte cannot hold: intersections of
// large products reach hundreds, and each such pair was summed again at every look-up.
std::vector<std::unordered_map<int, std::pair<long long, long long>>> Wide;

// Marks all 2 * SlotU bytes unknown and drops the slot's wide entries with them. Both must go
// together: slotNumbers falls back to Wide when a byte is unknown, so an entry left behind would
// answer for the class that used the slot before.
void fillSlot(int s) {
    Slot* slot = BoundaryClassIntersectionPointers[at(s)].get();
    for (int i = 0; i < 2 * SlotU; i++)
        slot->X[i] = Unknown;
    if (at(s) >= Wide.size())
        Wide.resize(at(s) + 1);
    Wide[at(s)].clear();
}

// I(L,x) and c0 = chir(L,x) of usable partner u from slot s, if it holds them.
bool slotNumbers(int s, int u, long long* Ilx, long long* c0) {
    const Slot* slot = BoundaryClassIntersectionPointers[at(s)].get();
    const int bc = slot->X[u], bs = slot->X[SlotU + u];
    if (bc != Unknown && bs != Unknown) {
        *c0 = bc;
        *Ilx = (bs + bc) / 2;
        return true;
    }
    const auto& wide = Wide[at(s)];
    const auto it = wide.find(u);
    if (it == wide.end())
        return false;
    *Ilx = it->second.first;
    *c0 = it->second.second;
    return true;
}

// Stores the pair as bytes and, if either byte came out unknown, whole in Wide. For I = 100 and
// chir = 20 the sum byte would be 180, which does not fit, so the pair goes to Wide. A true value
// of 127 takes the same way, since that byte reads as unknown. Pairs that are not integral go to
// neither place.
void keepNumbers(int s, int u, long long Ilx, long long c0) {
    storeIntersectionData(s, u, static_cast<int>(Ilx), c0);
    const signed char* X = BoundaryClassIntersectionPointers[at(s)]->X;
    if (Ilx != NotIntegral && c0 != NotIntegral && (X[u] == Unknown || X[SlotU + u] == Unknown))
        Wide[at(s)][u] = {Ilx, c0};
}

// A member (a, partner b) reduced to the leader's pair (L, x).
struct Reduced {
    // L is the leader, k and o the current and orientifold that lead from L to a, cls the class, x
    // the partner moved along with a, and u the usable number of x, or -1 when the slot has no
    // byte for it.
    int L = 0, k = 0, o = -1, cls = 0, x = 0, u = -1;
};

// Moves to the partner what separates a from its leader. getBoundaryClasses forms a member by
// applying the current first and the conjugation second, so they are undone on b in the opposite
// order: conjugation, then inverse current. The classes must be ready, and a must be a valid
// label.
Reduced reduce(int a, int b) {
    SearchData* SD = getSearchData();
    Reduced r;
    r.L = FullBoundaryOrbits[at(3 * a)];
    r.k = FullBoundaryOrbits[at(3 * a + 1)];
    r.o = FullBoundaryOrbits[at(3 * a + 2)];
    r.cls = BoundaryClassInverse[at(r.L)];
    const int bp = r.o == -1 ? b : conjugatesOf(SD->OI[r.o])[b];
    r.x = r.k == 0 ? bp : FastBoundaryCurrentInverseFusion(r.k, bp);
    r.u = r.x >= 0 && r.x < SD->Bnd ? SD->BoundaryMap[r.x] : -1;
    // The slots were sized when the classes were made; a usable number beyond that size would run
    // from the chirality half into the sum half, or past the end.
    if (r.u >= SlotU)
        r.u = -1;
    return r;
}

// Gives the class the open slot at its first use and opens the next one. The slot is wiped first
// because numbers may have been stored in it while it was open. A class that already has a slot
// keeps its contents.
void bind(int cls) {
    if (ClassMap[at(cls)] != -1)
        return;
    fillSlot(NClass);
    ClassMap[at(cls)] = NClass;
    incrementBoundaryClassIntersectionPointer();
}

// I(L,x) and c0 = chir(L,x) turned into the member's numbers by the orientation rule: the pair
// itself without orientifold image, its transpose with one.
int oriented(const Reduced& r, long long Ilx, long long c0, int* chir) {
    // The marker is passed on before any arithmetic, since Ilx - c0 would turn it into an
    // ordinary-looking number.
    if (Ilx == NotIntegral || c0 == NotIntegral) {
        *chir = NotIntegral;
        return NotIntegral;
    }
    if (r.o == -1) {
        *chir = static_cast<int>(c0);
        return static_cast<int>(Ilx);
    }
    *chir = static_cast<int>(-c0);
    // The transposed count is I - chir: a stored pair I = 5, chir = 2 becomes 3 with chirality -2.
    return static_cast<int>(Ilx - c0);
}

long long TransposesRead = 0;

// I(L,x) and c0 of member a with partner b from the slot of b's class: a partner whose class had
// no partner was not tried again by later leaders, but it tried them, so the transposed pair is
// stored. I(a,b) = I(b,a) - chir(b,a) and chir(a,b) = -chir(b,a). Only where neither is
// an orientifold image of its leader: no product at hand has such members, so that case is left
// to the sums.
bool transposedNumbers(const Reduced& r, int a, int b, long long* Ilx, long long* c0) {
    if (r.o != -1)
        return false;
    // The roles are swapped: b is reduced to its own leader and a becomes the partner, so the slot
    // consulted is that of b's class. It is only read here; a class without a slot is not given
    // one.
    const Reduced t = reduce(b, a);
    if (t.u == -1 || t.o != -1 || ClassMap[at(t.cls)] == -1)
        return false;
    long long It = 0, ct = 0;
    if (!slotNumbers(ClassMap[at(t.cls)], t.u, &It, &ct))
        return false;
    *c0 = -ct;
    *Ilx = It - ct;
    // Counts only the pairs actually answered by a transposed slot; transposeReads reports the
    // running total.
    TransposesRead++;
    return true;
}

// I(L,x) and c0 of member a with partner b from the class's slot; when unknown, read from the
// leader's row, transposed or computed, and stored.
void leaderNumbers(const Reduced& r, int a, int b, long long* Ilx, long long* c0) {
    // The class must already have a slot: lookup binds it first, and
    // ComputeIntersectionUsingTranspose leaves before this call when there is none.
    const int s = ClassMap[at(r.cls)];
    if (slotNumbers(s, r.u, Ilx, c0))
        return;
    // The sources are tried in turn, and the sum over intersect_fcn runs only when both others
    // have failed. The transposed slot is asked with the original pair (a, b), the other two with
    // the leader's pair (L, x); all give numbers for (L, x).
    if (!transposedNumbers(r, a, b, Ilx, c0) && !intersections::leaderRowNumbers(r.L, r.x, Ilx, c0)) {
        int c = 0;
        *Ilx = intersections::intersect_fcn(r.L, r.x, &c);
        *c0 = c;
    }
    keepNumbers(s, r.u, *Ilx, *c0);
}

// Without a usable number there is no byte to keep the result in, so the pair is summed at each
// call and nothing is stored.
void unusablePartner(const Reduced& r, long long* Ilx, long long* c0) {
    Alert("ComputeIntersectionForClassMember", 1, 100218,
          "Intersection(*,%d) not in storage; recomputed each time", r.x);
    int c = 0;
    *Ilx = intersections::intersect_fcn(r.L, r.x, &c);
    *c0 = c;
}

// The common path of the member lookups: reduce to the leader, make sure its class has a slot,
// fetch or compute the leader's numbers, then orient them for the member. Returns I(a,b) and sets
// *chir; both are 0 when the classes cannot be made ready.
int lookup(const char* routine, int a, int b, int* chir) {
    *chir = 0;
    if (!intersections::classesReady(routine))
        return 0;
    const Reduced r = reduce(a, b);
    bind(r.cls);
    long long Ilx = 0, c0 = 0;
    if (r.u == -1)
        unusablePartner(r, &Ilx, &c0);
    else
        leaderNumbers(r, a, b, &Ilx, &c0);
    return oriented(r, Ilx, c0, chir);
}

} // namespace

namespace intersections {

int classesBuiltFor() {
    return ClassesFor;
}

long long transposeReads() {
    return TransposesRead;
}

// True when the sums and the classes both belong to the current bulk invariant and a slot is open.
// Otherwise it tries once to prepare them and tests again, so a preparation that failed halfway is
// not taken for success.
bool classesReady(const char* routine) {
    const int now = QueryBulkInvariant();
    auto ready = [&] {
        return getIntersectionsInitiated() == now && intersect_fcn && ClassesFor == now &&
               NClass >= 0;
    };
    if (ready())
        return true;
    // The context of a new invariant brings the sums and the classes with it.
    initStandardModelSearch();
    // The search set-up may already have built the classes; they are built here only if still
    // missing, as building again would throw away filled slots.
    if (InitIntersection() == 0 && (ClassesFor != now || NClass < 0)) {
        initBoundaryClassStorage();
        // initBoundaryClassStorage leaves no slot open, and bind needs one.
        incrementBoundaryClassIntersectionPointer();
    }
    if (ready())
        return true;
    // A stopped preparation is no fault: the caller stops too.
    if (!stopSignal)
        Alert(routine, 0, 212404, "Intersections not initialized");
    return false;
}

} // namespace intersections

int getBoundaryClasses() {
    SearchData* SD = getSearchData();
    std::vector<const int*> conj;
    // All conjugation lists are fetched before any table is touched, so a stop at this point
    // leaves the old classes whole.
    for (int o = 0; o < SD->Ori; o++) {
        if (!loadOrientifoldConjugates(SD->OI[o], 0))
            return -1;
        conj.push_back(SD->OI[o]->Conjugates.X);
    }
    const int B = SD->Bnd;
    const bool orbits = CrossBoundOrbitsAvailable() != 0;
    const int K = orbits ? getBoundaryOrder() : 1;
    FullBoundaryOrbits.assign(at(3 * B), -1);
    // The first assignment wins. A label reached twice, as in an orbit with repeated entries,
    // keeps its earliest description, and one reached by a current alone is never recorded as an
    // orientifold image.
    auto assign = [](int y, int L, int k, int o) {
        if (FullBoundaryOrbits[at(3 * y)] != -1)
            return;
        FullBoundaryOrbits[at(3 * y)] = L;
        FullBoundaryOrbits[at(3 * y + 1)] = k;
        FullBoundaryOrbits[at(3 * y + 2)] = o;
    };
    std::vector<int> scratch(at(K));
    // Labels run upwards, so a leader is the lowest label of its class. With K = 2, orbit {0, 3}
    // and conjugates 0 -> 0 and 3 -> 5, label 3 is entered as (0, 1, -1) and label 5 as (0, 1, 0);
    // neither becomes a leader later.
    for (int b = 0; b < B; b++) {
        if (FullBoundaryOrbits[at(3 * b)] != -1)
            continue;
        assign(b, b, 0, -1);
        const int* list = orbits ? getBoundaryOrbit(b, scratch.data()) : &b;
        for (int k = 0; k < K; k++)
            assign(list[k], b, k, -1);
        for (int k = 0; k < K; k++)
            for (int o = 0; o < SD->Ori; o++)
                assign(conj[at(o)][list[k]], b, k, o);
    }
    BoundaryClasses.clear();
    BoundaryClassInverse.assign(at(B), -1);
    // Leaders are numbered in a pass of their own, because the next loop looks up the class of
    // each member through its leader.
    for (int b = 0; b < B; b++)
        if (FullBoundaryOrbits[at(3 * b + 1)] == 0 && FullBoundaryOrbits[at(3 * b + 2)] == -1 &&
            FullBoundaryOrbits[at(3 * b)] == b) {
            BoundaryClassInverse[at(b)] = static_cast<int>(BoundaryClasses.size());
            BoundaryClasses.push_back(b);
        }
    BCSize = static_cast<int>(BoundaryClasses.size());
    BoundaryClassReality.assign(at(BCSize), 1);
    for (int b = 0; b < B; b++) {
        const int L = FullBoundaryOrbits[at(3 * b)];
        const int c = BoundaryClassInverse[at(L)];
        if (c < 0) {
            Alert("getBoundaryClasses", 0, 212404, "Incorrect class inverse");
            continue;
        }
        BoundaryClassInverse[at(b)] = c;
        // One member moved by one of the first Ori_eff conjugations is enough to make the whole
        // class not real. The orbits above were built with all Ori of them.
        for (int o = 0; o < SD->Ori_eff; o++)
            if (conj[at(o)][b] != b)
                BoundaryClassReality[at(c)] = 0;
    }
    return BCSize;
}

// Rebuilds the classes and drops all slots, but opens none:
// incrementBoundaryClassIntersectionPointer must follow before a lookup can bind. Wide is not
// cleared here, as fillSlot clears each entry when its slot is opened.
void initBoundaryClassStorage() {
    if (InitIntersection() != 0)
        return;
    int unused = 0;
    // The first boundary -1 makes the cached routine forget the products it remembered.
    ComputeFastIntersection_cached(-1, 0, &unused);
    const int classes = getBoundaryClasses();
    if (classes < 0) {
        ClassesFor = -3;
        NClass = -1;
        return;
    }
    BCSize = classes;
    BoundaryClassIntersectionPointers.clear();
    BoundaryClassIntersectionPointers.reserve(at(BCSize + 11));
    ClassMap.assign(at(BCSize), -1);
    NClass = -1;
    // Must be set before the first slot is opened, since both the allocation and the offset of the
    // sum byte come from it.
    SlotU = getSearchData()->bndcnt;
    ClassesFor = QueryBulkInvariant();
}

int initBoundaryClasses() {
    incrementBoundaryClassIntersectionPointer();
    return 0;
}

void incrementBoundaryClassIntersectionPointer() {
    NClass++;
    // The table grows with the slots; a class bound again after a dump simply takes a new one.
    while (static_cast<int>(BoundaryClassIntersectionPointers.size()) <= NClass)
        BoundaryClassIntersectionPointers.push_back(
            std::make_unique<Slot>("Boundary class slot", &Intersections_alloc));
    // Two bytes per usable boundary: chiralities in the first half, sums in the second.
    BoundaryClassIntersectionPointers[at(NClass)]->reserve(2 * SlotU);
    fillSlot(NClass);
}

void resetLastBoundaryClassIntersection() {
    if (NClass >= 0)
        fillSlot(NClass);
}

// Binds the class to the open slot with what was stored there, but does not open another. Until
// incrementBoundaryClassIntersectionPointer is called, a reset or the binding of another class
// wipes these same bytes.
void keepBoundaryIntersectionData(int cls) {
    ClassMap[at(cls)] = NClass;
}

// Only the link is cut; the slot stays allocated, and the next lookup of the class begins with an
// empty one.
void dumpBoundaryIntersectionData(int cls) {
    ClassMap[at(cls)] = -1;
}

void storeCharacterEntry(signed char* x, long long a) {
    *x = a >= -128 && a <= 127 ? static_cast<signed char>(a) : static_cast<signed char>(Unknown);
}

// Writes the two bytes for usable boundary usb, which must lie in 0 to SlotU - 1 as it is not
// checked. Only bytes are written: numbers too large for them are kept in Wide by keepNumbers, not
// by this call.
void storeIntersectionData(int slot, int usb, int N1, long long chir) {
    if (slot < 0 || slot >= static_cast<int>(BoundaryClassIntersectionPointers.size()) ||
        !BoundaryClassIntersectionPointers[at(slot)]->X) {
        Alert("storeIntersectionData", 0, 120505,
              "BoundaryClassIntersectionPointers not allocated");
        std::exit(1);
    }
    signed char* X = BoundaryClassIntersectionPointers[at(slot)]->X;
    // A sum that was not integral is kept unknown, so it is computed afresh at every lookup.
    if (N1 == NotIntegral || chir == NotIntegral) {
        X[usb] = X[SlotU + usb] = static_cast<signed char>(Unknown);
        return;
    }
    storeCharacterEntry(&X[usb], chir);
    // The transpose is N1 - chir, so count plus transpose is 2 * N1 - chir; it is formed in long
    // long so that doubling cannot overflow an int.
    storeCharacterEntry(&X[SlotU + usb], 2LL * N1 - chir);
}

// With NClass at -1, classesReady finds the classes unprepared and rebuilds them, class map
// included, at the next lookup.
void freeBoundaryClassIntersectionPointers() {
    BoundaryClassIntersectionPointers.clear();
    Wide.clear();
    NClass = -1;
}

int getLastClass() {
    return NClass;
}

int getBoundaryClassSize() {
    return BCSize;
}

// The pointer holds until getBoundaryClasses fills the table again.
const int* getFullBoundaryOrbits() {
    return FullBoundaryOrbits.data();
}

int getBoundaryClass(int a) {
    return a >= 0 && a < static_cast<int>(BoundaryClassInverse.size()) ? BoundaryClassInverse[at(a)]
                                                                       : -1;
}

// The class number is not checked; it must lie below getBoundaryClassSize().
int getLeadingClassBoundary(int cls) {
    return BoundaryClasses[at(cls)];
}

int getBoundaryClassReality(int cls) {
    return BoundaryClassReality[at(cls)];
}

const signed char* getBoundaryClassSlot(int s) {
    if (s < 0 || s >= static_cast<int>(BoundaryClassIntersectionPointers.size()))
        return nullptr;
    return BoundaryClassIntersectionPointers[at(s)]->X;
}

int FullIntersectionForClassMember(int a, int b, int* chir) {
    return lookup("FullIntersectionForClassMember", a, b, chir);
}

// Returns the chirality I(a,b) - I(b,a), which is signed; the count itself comes from
// ComputeOverlapForClassMember.
int ComputeIntersectionForClassMember(int a, int b) {
    int chir = 0;
    lookup("ComputeIntersectionForClassMember", a, b, &chir);
    return chir;
}

int ComputeOverlapForClassMember(int a, int b) {
    int chir = 0;
    return lookup("ComputeOverlapForClassMember", a, b, &chir);
}

// Gives I(b,a) and chir(b,a) from the slot of a's class, useful when that class has been filled
// and b's has not. Unlike lookup it binds no slot: without one the pair is summed directly.
int ComputeIntersectionUsingTranspose(int b, int a, int* chir) {
    *chir = 0;
    if (!intersections::classesReady("ComputeIntersectionUsingTranspose"))
        return 0;
    const Reduced r = reduce(a, b);
    if (ClassMap[at(r.cls)] == -1)
        return CrossBoundOrbitsAvailable() ? ComputeFastIntersection_cached(b, a, chir)
                                           : intersections::intersect_fcn(b, a, chir);
    // A partner that is not usable is reported and answered with 0, not summed as lookup would do.
    if (r.u == -1) {
        const int seq = r.o >= 0 ? getSearchData()->OI[r.o]->SequenceNumber : -1;
        Alert("ComputeIntersectionUsingTranspose", 1, 212404,
              "Element %d not in unitary class (b_in=%d,J=%d,ori=%d)", r.x, b, r.k, seq);
        return 0;
    }
    long long Ilx = 0, c0 = 0;
    leaderNumbers(r, a, b, &Ilx, &c0);
    int cab = 0;
    const long long Iab = oriented(r, Ilx, c0, &cab);
    if (Iab == NotIntegral) {
        *chir = NotIntegral;
        return NotIntegral;
    }
    *chir = -cab;
    // I(b,a) = I(a,b) - chir(a,b): with I(a,b) = 5 and chirality 2 the result is 3, and *chir is
    // -2.
    return static_cast<int>(Iab - cab);
}

// ============================================================ Brane configurations

void BraneIntersection(int ori, int a, int b, int* Gamma, int* Delta) {
    braneIntersectionOf(conjugatesOf(getSearchData()->OI[ori]), a, b, Gamma, Delta,
                        ComputeIntersectionForClassMember);
}

// Tests each stack with its own image first, then the ordered pairs, with b and with its
// conjugate. The answer 0 is also given for a missing configuration or orientifold, or when the
// classes cannot be prepared.
int checkSolutionChirality(ChanPatonData* CPD) {
    if (!CPD || !CPD->OI || !intersections::classesReady("checkSolutionChirality"))
        return 0;
    const int* conj = conjugatesOf(CPD->OI);
    std::vector<int> stacks;
    // A stack whose dimension is 0 is left out; one beyond the end of dims counts as present.
    for (int i = 0; i < CPD->Nactive; i++)
        if (at(i) >= CPD->dims.size() || CPD->dims[at(i)] != 0)
            stacks.push_back(CPD->Active[at(i)]);
    for (int a : stacks)
        if (intersections::diagonalChirality(CPD->OI, a) != 0)
            return 1;
    for (int a : stacks)
        for (int b : stacks)
            if (ComputeIntersectionForClassMember(a, b) != 0 ||
                ComputeIntersectionForClassMember(a, conj[b]) != 0)
                return 1;
    return 0;
}

// Returns 1 as soon as a hidden boundary meets a in a way the mode forbids. The boundaries come as
// pairs (b, conjugate of b), and an odd last entry is ignored. Mode 0 forbids any overlap with a
// or ac, modes 1 and 2 forbid chirality with a, and mode 3 forbids nothing.
int GenericSMHiddenIntersection(int a, int ac, int mode, int Nfix, const int* boundaries) {
    if (mode == 3)
        return 0;
    if (mode < 0 || mode > 3) {
        Alert("GenericSMHiddenIntersection", 0, 212404,
              "Invalid argument in GenericSMHiddenIntersection");
        return 0;
    }
    for (int p = 0; p + 1 < Nfix; p += 2) {
        const int b = boundaries[p], bc = boundaries[p + 1];
        if (mode == 0) {
            if (ComputeOverlapForClassMember(b, a) + ComputeOverlapForClassMember(b, ac) != 0)
                return 1;
            if (b != bc &&
                ComputeOverlapForClassMember(bc, a) + ComputeOverlapForClassMember(bc, ac) != 0)
                return 1;
            continue;
        }
        // A self-conjugate b is tested in mode 1 and passed over in mode 2; this is the only
        // difference between the two.
        if (b == bc) {
            if (mode == 1 && ComputeIntersectionForClassMember(b, a) != 0)
                return 1;
            continue;
        }
        if (ComputeIntersectionForClassMember(b, a) != 0 ||
            ComputeIntersectionForClassMember(bc, a) != 0)
            return 1;
    }
    return 0;
}

// For mode 1 and above the result is a signed chirality and ac is not used; below that it is the
// sum of the overlaps with a and ac.
int getChiralSMHiddenIntersection(int i, int a, int ac, int mode) {
    if (mode >= 1)
        return ComputeIntersectionForClassMember(i, a);
    return ComputeOverlapForClassMember(i, a) + ComputeOverlapForClassMember(i, ac);
}

// Runs over all boundaries, not only the usable ones, and ends at the first partner with nonzero
// chirality. It sums directly and needs no classes; 0 is also the answer when the sums are not
// ready.
int ComputeChirality(int a) {
    if (!intersections::sumsReady("ComputeChirality"))
        return 0;
    const int B = getSearchData()->Bnd;
    for (int b = 0; b < B; b++) {
        int chir = 0;
        intersections::intersect_fcn(a, b, &chir);
        if (chir != 0)
            return 1;
    }
    return 0;
}
