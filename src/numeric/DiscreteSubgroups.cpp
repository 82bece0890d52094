// Subgroups of a finite abelian group: all of them by canonical generators, the orbit data of a
// selection, and the enumeration up to a list of symmetries.
#include "numeric/Discrete.h"

#include "base/Allocation.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "numeric/DiscreteInternal.h"
#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"

#include <algorithm>
#include <vector>

using discrete_internal::DG_space;
using discrete_internal::elementOrder;

namespace {

// Enumerates subgroups as a linked list that serves as its own work queue: each record is tried
// with further generators, and accepted extensions are appended at the tail. A subgroup is reached
// through one canonical chain, in which each new generator is the smallest element not yet
// spanned. The enumerations with symmetries also drop a subgroup if a symmetry maps it to a
// smaller set, and they keep the symmetries that fix it. The selected variant needs its orbit
// tables built first. The module owns the latest list, and a new build frees the previous one.
Subgroup* firstSG = nullptr;
GuardedArray<int> sgElements("elements", &DG_space);
GuardedArray<int> generatorsSG("Generators", &DG_space);
GuardedArray<int> orbitsWork("Orbits", &DG_space);
GuardedArray<int*> orbitPointers("OrbitPointers", &DG_space);
// Group order for which the orbit tables were last built; the offsets of the flag sections depend
// on it.
int orbitGroupOrder = 0;

constexpr int GenSlack = 10;

// The two extra entries hold the guard words in front of and behind the data.
std::size_t genBytes(int n) {
    return (static_cast<std::size_t>(n) + 2) * sizeof(int);
}

// The back guard sits right after the entries in use, not at the end of the block, so the check
// must run before gen_oldsize changes.
void checkGenGuards(const Subgroup* sg, const char* label) {
    if (!sg->gen_true)
        return;
    if (sg->gen_true[0] != GuardValues<int>::front)
        reportGuardDamage(true, label);
    if (sg->gen[sg->gen_oldsize] != GuardValues<int>::back)
        reportGuardDamage(false, label);
}

void freeGen(Subgroup* sg) {
    if (!sg->gen_true)
        return;
    checkGenGuards(sg, "sg->gen");
    // The block is sized by gen_size, since gen_req can change on reuse without a reallocation. It
    // is counted by the general counter and must be returned to that one, whereas the record
    // itself belongs to DG_space.
    freespace(sg->gen_true, genBytes(sg->gen_size), generalAllocCounter(), "sg->gen");
    sg->gen = sg->gen_true = nullptr;
}

// v must be ascending; closures and coset unions are sorted for this reason.
bool inSorted(const int* v, int n, int x) {
    return std::binary_search(v, v + n, x);
}

// Pointers into the list of an earlier build are invalid after this call.
void startNewList(Subgroup* root) {
    DG_freeSubgroup(firstSG);
    firstSG = root;
}

Subgroup* lastOf(Subgroup* sg) {
    while (sg->next)
        sg = sg->next;
    return sg;
}

// A subgroup record that extends parent by the generator c, with its elements and stabiliser.
Subgroup* appendExtension(Subgroup* last, const Subgroup* parent, int c, const int* elements,
                          int order, const std::vector<int>& stabilizer) {
    const int nStab = static_cast<int>(stabilizer.size());
    // A fresh record starts with a null next, so it can serve as the new tail. With order 0 no
    // elements are copied and the pointer passed may be null.
    Subgroup* s = DG_allocSubGroup(nullptr, parent->size + 1, nStab, order);
    copyVec(parent->size, s->gen, parent->gen);
    s->gen[parent->size] = c;
    if (nStab > 0)
        copyVec(nStab, s->Stabilizer, stabilizer.data());
    copyVec(order, s->elements, elements);
    last->next = s;
    return s;
}

// H (closure of sg's generators) into the first region of the work array, K (with newElement)
// into the second; true when newElement is the smallest element of K outside H.
bool extendsCanonically(Subgroup* sg, int newElement, Discrete_Group* dg, int** K, int* kn) {
    // Generators must increase along the chain, so a smaller candidate is refused before any
    // closure is computed.
    for (int i = 0; i < sg->size; ++i)
        if (newElement <= sg->gen[i])
            return false;
    // Each region holds a closure plus the starting list with an inserted identity. The third
    // region is left for the image of K, which a caller places at this same offset, so the two
    // formulas must agree.
    const int room = dg->Order + sg->size + 2;
    int* buf = sgElements.reserve(3 * room);
    int* H = buf;
    *K = buf + room;
    copyVec(sg->size, H, sg->gen);
    const int hn = DG_closeSubgroup(H, sg->size, dg, DG_product);
    copyVec(sg->size, *K, sg->gen);
    (*K)[sg->size] = newElement;
    *kn = DG_closeSubgroup(*K, sg->size + 1, dg, DG_product);
    // Equal sizes mean newElement already lies in H.
    if (*kn == hn)
        return false;
    // Under addition modulo 6 with H = {0}, candidate 2 spans {0, 2, 4} and passes, while 4 spans
    // the same set and fails because 2 comes first. So the subgroup is listed once.
    for (int q = 0; q < *kn && (*K)[q] < newElement; ++q)
        if (!inSorted(H, hn, (*K)[q]))
            return false;
    return true;
}

// Compares the image of the sorted set K under a symmetry row with K itself.
int compareRowImage(const int* row, const int* K, int kn, int* image) {
    // A symmetry scrambles the order of the elements, so the image is sorted before the
    // comparison; the sets are compared, not the sequences.
    for (int q = 0; q < kn; ++q)
        image[q] = row[K[q]];
    std::sort(image, image + kn);
    return compareVec(kn, image, K);
}

} // namespace

// Lays out generators, stabiliser and elements in one block between two guards. Size 2, permsize 3
// and order 6 need 11 entries: the stabiliser starts at gen + 2, the elements at gen + 5, and the
// back guard is gen[11]. A null grp creates a record; an existing one is reused and keeps its next
// link. The contents are left for the caller to fill.
Subgroup* DG_allocSubGroup(Subgroup* grp, int size, int permsize, int order) {
    if (!grp) {
        grp = static_cast<Subgroup*>(allocate(sizeof(Subgroup), &DG_space, "Subgroup pointer"));
        *grp = Subgroup{};
    }
    const int need = size + permsize + order;
    grp->gen_req = need + GenSlack;
    if (!grp->gen_true) {
        grp->gen_true =
            static_cast<int*>(allocate(genBytes(grp->gen_req), generalAllocCounter(), "grp->gen"));
        grp->gen_size = grp->gen_req;
    } else {
        checkGenGuards(grp, "grp->gen");
        // The slack lets a record grow a little without moving: a first need of 20 gives 30
        // entries, so 28 fits later and 31 reallocates.
        if (need > grp->gen_size) {
            grp->gen_true = static_cast<int*>(reallocate(grp->gen_true, genBytes(grp->gen_req),
                                                         genBytes(grp->gen_size),
                                                         generalAllocCounter(), "grp->gen"));
            grp->gen_size = grp->gen_req;
        }
    }
    grp->gen = grp->gen_true + 1;
    grp->gen_true[0] = GuardValues<int>::front;
    grp->gen[need] = GuardValues<int>::back;
    grp->gen_oldsize = need;
    // Pointers into the block are set again on each call, because reallocation may have moved it.
    grp->Stabilizer = permsize > 0 ? grp->gen + size : nullptr;
    grp->elements = grp->gen + size + permsize;
    grp->ancester = nullptr;
    grp->size = size;
    grp->permsize = permsize;
    grp->order = order;
    return grp;
}

// Frees sg and all records after it. A record in front of sg would keep a dangling link, so pass
// the head of the list.
void DG_freeSubgroup(Subgroup* sg) {
    if (!sg)
        return;
    freeGen(sg);
    for (Subgroup* p = sg->next; p;) {
        // The link is read before the record that holds it is freed.
        Subgroup* following = p->next;
        freeGen(p);
        freespace(p, sizeof(Subgroup), &DG_space, "Subgroup pointer");
        p = following;
    }
    freespace(sg, sizeof(Subgroup), &DG_space, "Subgroup pointer");
}

void DG_printSubGroup(Subgroup* sg) {
    printVec(sg->size, sg->gen, "New subgroup: ");
}

// Keeps one generator for each cyclic subgroup except the trivial one: the smallest element. Under
// addition modulo 6 these are 1, 2 and 3. Nothing is lost, because the smallest element outside a
// subgroup is also the smallest generator of its own cyclic group. The result lies in a shared
// buffer, and dg->AllOrders must be filled.
int* DG_makeGenerators(Discrete_Group* dg, int* fill) {
    int* gens = generatorsSG.reserve(dg->Order);
    int n = 0;
    for (int e = 1; e < dg->Order; ++e) {
        bool smallest = true;
        // A power of e with the same order generates the same cyclic group, so a smaller one makes
        // e redundant.
        for (int x = DG_product(e, e, dg); x != 0 && smallest; x = DG_product(x, e, dg))
            smallest = !(x < e && dg->AllOrders[x] == dg->AllOrders[e]);
        if (smallest)
            gens[n++] = e;
    }
    *fill = n;
    return gens;
}

int DG_tryAdding(Subgroup* sg, int newElement, Discrete_Group* dg) {
    int* K;
    int kn;
    return extendsCanonically(sg, newElement, dg, &K, &kn) ? 1 : 0;
}

Subgroup* DG_buildSubgroups(Discrete_Group* dg) {
    int nGen;
    int* gens = DG_makeGenerators(dg, &nGen);
    // The root stands for the trivial subgroup. Records of this list store generators only, with
    // order 0 and no elements; the elements have to be obtained by closure.
    Subgroup* root = DG_allocSubGroup(nullptr, 0, 0, 0);
    startNewList(root);
    Subgroup* last = root;
    const std::vector<int> noStabilizer;
    // The loop also visits records appended while it runs. It ends because generators increase
    // along each chain, so the chains are finite.
    for (Subgroup* rec = root; rec; rec = rec->next)
        for (int g = 0; g < nGen; ++g)
            if (DG_tryAdding(rec, gens[g], dg) == 1)
                last = appendExtension(last, rec, gens[g], nullptr, 0, noStabilizer);
    return root;
}

// ---------------------------------------------------------------- orbit data

namespace {

// A null selection admits all elements.
bool isSelected(const int* Selected, int e) {
    return !Selected || Selected[e];
}

int orbitLength(Discrete_Group* dg, int e) {
    return dg->AllOrders[e] > 0 ? dg->AllOrders[e] : elementOrder(dg, e);
}

// Layout of "Orbits": lengths, start flags and accepted flags (Order ints each), then the lists.
void buildOrbits(Discrete_Group* dg, const int* Selected) {
    const int n = dg->Order;
    std::size_t entries = 3 * static_cast<std::size_t>(n);
    for (int e = 0; e < n; ++e)
        if (isSelected(Selected, e))
            entries += orbitLength(dg, e);
    int* store = orbitsWork.reserve(static_cast<int>(entries));
    // The zeros matter: an element that is not selected keeps length 0 and cleared flags.
    nullifyVec(static_cast<int>(entries), store);
    int** ptr = orbitPointers.reserve(n);
    orbitGroupOrder = n;
    int* length = store;
    int* start = store + n;
    int* accepted = store + 2 * n;
    int* end = store + 3 * n;
    for (int e = 0; e < n; ++e) {
        ptr[e] = end;
        if (!isSelected(Selected, e))
            continue;
        const int order = orbitLength(dg, e);
        int count = 0;
        // The list starts with e itself and ends with the identity, which later code relies on
        // when it counts the powers outside a subgroup.
        for (int x = e; count < order; x = DG_product(x, e, dg))
            end[count++] = x;
        length[e] = count;
        accepted[e] = 1;
        start[e] = 1;
        // Only a smaller element already given the same length clears the flag. An unselected one
        // has length 0, so it does not displace e as the start of its orbit.
        for (int t = 0; t < count; ++t)
            if (end[t] < e && length[end[t]] == count)
                start[e] = 0;
        end += count;
    }
}

} // namespace

// Index -1 builds the tables and, like -2, returns the lengths; -3 gives the start flags, -4 the
// accepted flags, and an element number its list of powers. dg and Selected matter for -1 alone.
// Null comes back before the first build or for an element out of range. A later build invalidates
// the pointers.
int* DG_getOrbit(Discrete_Group* dg, int* Selected, int i) {
    if (i == -1)
        buildOrbits(dg, Selected);
    if (!orbitsWork.reserved())
        return nullptr;
    const int n = orbitGroupOrder;
    switch (i) {
    case -1:
    case -2:
        return orbitsWork.X;
    case -3:
        return orbitsWork.X + n;
    case -4:
        return orbitsWork.X + 2 * n;
    default:
        return i >= 0 && i < n ? orbitPointers.X[i] : nullptr;
    }
}

// ---------------------------------------------------------------- selected enumeration

namespace {

// A candidate generator c over H: its powers o[0 .. k-1] lie outside H, o[k] inside.
struct Extension {
    int c;
    // Points into the shared orbit store and is not owned.
    const int* o;
    int k;
};

Extension powersOutside(const Subgroup* H, int c) {
    const int* o = DG_getOrbit(nullptr, nullptr, c);
    // The last power is the identity, which lies in H, so at most length - 1 powers are outside.
    // For c = 1 modulo 4 and H = {0, 2} the powers are 1, 2, 3, 0; the second is in H, so k drops
    // from 3 to 1.
    int k = DG_getOrbit(nullptr, nullptr, -2)[c] - 1;
    for (int t = 1; t < k; ++t)
        if (inSorted(H->elements, H->order, o[t])) {
            k = t;
            break;
        }
    return {c, o, k};
}

bool powersAdmissible(const Subgroup* H, const Extension& x, const int* Selected, PERM permfunc) {
    for (int t = 0; t < x.k; ++t)
        if (!isSelected(Selected, x.o[t]))
            return false;
    // A symmetry that fixes H but takes a power below c would map the extension to a smaller set.
    // Finding this here saves building the cosets.
    for (int s = 0; s < H->permsize; ++s)
        for (int t = 0; t < x.k; ++t)
            if (permfunc(H->Stabilizer[s], x.o[t]) < x.c)
                return false;
    return true;
}

// H followed by the cosets h * o[t], sorted; -1 when an element is not selected or lies below c.
int cosetsOfPowers(Discrete_Group* dg, const Subgroup* H, const Extension& x, const int* Selected,
                   int* K) {
    copyVec(H->order, K, H->elements);
    int m = H->order;
    // Up to the first power inside H the cosets are distinct, so K gets H->order * (k + 1)
    // elements and never more than the group holds.
    for (int t = 0; t < x.k; ++t)
        for (int q = 0; q < H->order; ++q) {
            const int y = DG_product(H->elements[q], x.o[t], dg);
            if (!isSelected(Selected, y) || y < x.c)
                return -1;
            K[m++] = y;
        }
    std::sort(K, K + m);
    return m;
}

// The symmetries that map K onto itself; false when one maps it to a smaller set.
bool stabilizerOfCosets(Discrete_Group* dg, const Subgroup* H, const Extension& x, const int* K,
                        int m, int Nperm, PERM permfunc, int* image, std::vector<int>& stab) {
    stab.clear();
    // Any symmetry maps the complete group onto itself, so no images need computing.
    if (m == dg->Order) {
        for (int r = 0; r < Nperm; ++r)
            stab.push_back(r);
        return true;
    }
    std::vector<int> rh(H->order);
    for (int r = 0; r < Nperm; ++r) {
        int q = 0;
        // The image of h * o[t] is formed as the product of the two images, which requires the
        // symmetries to respect the group product. For 8 elements in H and k = 3 this takes 11
        // calls of permfunc instead of 32.
        for (int h = 0; h < H->order; ++h)
            image[q++] = rh[h] = permfunc(r, H->elements[h]);
        for (int t = 0; t < x.k; ++t) {
            const int ro = permfunc(r, x.o[t]);
            for (int h = 0; h < H->order; ++h)
                image[q++] = DG_product(rh[h], ro, dg);
        }
        std::sort(image, image + m);
        const int cmp = compareVec(m, image, K);
        if (cmp < 0)
            return false;
        if (cmp == 0)
            stab.push_back(r);
    }
    return true;
}

} // namespace

// Appends the accepted extensions of sg at the tail. Returns 0 when all candidates have been
// tried, 1 on a stop signal, and -1 if sg is null or already the complete group; a nonzero value
// ends the build loop. The orbit tables must already exist for this group and selection.
int DG_addInequivalentGeneratorSelected(Discrete_Group* dg, Subgroup* sg, int* Selected, int Nperm,
                                        PERM permfunc) {
    if (!sg || sg->order == dg->Order)
        return -1;
    Subgroup* last = lastOf(sg);
    // Generators increase along a chain, so smaller candidates need no trial.
    const int first = sg->size > 0 ? sg->gen[sg->size - 1] + 1 : 0;
    if (Nperm > 20000 && !getBackground())
        PrintVec(sg->size, sg->gen, "Starting from subgroup");
    const int* start = DG_getOrbit(dg, Selected, -3);
    const int* accepted = DG_getOrbit(dg, Selected, -4);
    int* K = sgElements.reserve(2 * dg->Order);
    int* image = K + dg->Order;
    std::vector<int> stab;
    for (int c = first; c < dg->Order; ++c) {
        // Each candidate meets every symmetry (hundreds of thousands of them): a stop is heard
        // here, and the list is left short.
        if (stopSignal)
            return 1;
        // The start flag leaves one candidate for each cyclic group among the selected elements.
        if (!start[c] || !accepted[c] || inSorted(sg->elements, sg->order, c))
            continue;
        const Extension x = powersOutside(sg, c);
        if (!powersAdmissible(sg, x, Selected, permfunc))
            continue;
        const int m = cosetsOfPowers(dg, sg, x, Selected, K);
        if (m < 0 || !stabilizerOfCosets(dg, sg, x, K, m, Nperm, permfunc, image, stab))
            continue;
        last = appendExtension(last, sg, c, K, m, stab);
        // Set after the append, because allocating a record clears this field.
        last->ancester = sg;
    }
    return 0;
}

Subgroup* DG_buildInequivalentSubgroupsSelected(Discrete_Group* dg, int* Selected, int Nperm,
                                                PERM permfunc) {
    // The root holds the identity as its one element, and all symmetries fix it.
    Subgroup* root = DG_allocSubGroup(nullptr, 0, Nperm, 1);
    for (int r = 0; r < Nperm; ++r)
        root->Stabilizer[r] = r;
    root->elements[0] = 0;
    startNewList(root);
    // The orbit tables must stand before the first extension is tried, since that step only reads
    // them.
    DG_getOrbit(dg, Selected, -1);
    if (Nperm > 20000 && !getBackground())
        Print("Subgroup generation modulo %d permutations\n", Nperm);
    Subgroup* rec = root;
    while (DG_addInequivalentGeneratorSelected(dg, rec, Selected, Nperm, permfunc) == 0)
        rec = rec->next;
    return root;
}

// ---------------------------------------------------------------- enumeration with symmetry rows

int DG_addInequivalentGenerator(Discrete_Group* dg, Subgroup* sg, VectorSpace* Permutations) {
    if (!sg || sg->order == dg->Order)
        return -1;
    Subgroup* last = lastOf(sg);
    const int first = sg->size > 0 ? sg->gen[sg->size - 1] + 1 : 0;
    const int nRows = rowCount(Permutations);
    const int room = dg->Order + sg->order + 2;
    int* K = sgElements.reserve(2 * room);
    int* image = K + room;
    std::vector<int> stab;
    for (int c = first; c < dg->Order; ++c) {
        if (inSorted(sg->elements, sg->order, c))
            continue;
        bool lowered = false;
        // If a row that fixes sg lowers c, the image of the extension holds a smaller new element,
        // so c is refused before the costly closure.
        for (int s = 0; s < sg->permsize && !lowered; ++s)
            lowered = rowOf(Permutations, sg->Stabilizer[s])[c] < c;
        if (lowered)
            continue;
        copyVec(sg->order, K, sg->elements);
        K[sg->order] = c;
        const int m = DG_closeSubgroup(K, sg->order + 1, dg, DG_product);
        bool canonical = true;
        // Any element below c that sg lacks would have been the proper next generator.
        for (int q = 0; q < m && K[q] < c && canonical; ++q)
            canonical = inSorted(sg->elements, sg->order, K[q]);
        if (!canonical)
            continue;
        stab.clear();
        bool smallest = true;
        for (int r = 0; r < nRows && smallest; ++r) {
            const int cmp = compareRowImage(rowOf(Permutations, r), K, m, image);
            // An image smaller than K means that another subgroup represents this class. The
            // partial stabiliser is then dropped with the candidate.
            smallest = cmp >= 0;
            if (cmp == 0)
                stab.push_back(r);
        }
        if (smallest)
            last = appendExtension(last, sg, c, K, m, stab);
    }
    return 0;
}

Subgroup* DG_buildInequivalentSubgroups(Discrete_Group* dg, VectorSpace* Permutations) {
    const int nRows = rowCount(Permutations);
    Subgroup* root = DG_allocSubGroup(nullptr, 0, nRows, 1);
    for (int r = 0; r < nRows; ++r)
        root->Stabilizer[r] = r;
    root->elements[0] = 0;
    startNewList(root);
    Subgroup* rec = root;
    while (DG_addInequivalentGenerator(dg, rec, Permutations) == 0) {
        std::fflush(stdout);
        rec = rec->next;
    }
    std::fflush(stdout);
    return root;
}

// Returns 0 if newElement is not the canonical next generator, 2 if a row maps the result to a
// smaller set, and 1 if it is accepted. *permsize is set only for 1; after 2 the Stabilizer array
// may already be partly written. It needs room for as many entries as there are rows.
int DG_tryAddingInequivalent(Subgroup* sg, int newElement, Discrete_Group* dg,
                             VectorSpace* Permutations, int* Stabilizer, int* permsize) {
    int* K;
    int kn;
    if (!extendsCanonically(sg, newElement, dg, &K, &kn))
        return 0;
    // This is the third region of the buffer laid out by extendsCanonically, so K stays intact
    // while images are formed.
    int* image = K + dg->Order + sg->size + 2;
    int count = 0;
    // Row 0 is taken to be the identity and enters without a comparison.
    Stabilizer[count++] = 0;
    for (int r = 1; r < rowCount(Permutations); ++r) {
        const int cmp = compareRowImage(rowOf(Permutations, r), K, kn, image);
        if (cmp < 0)
            return 2;
        if (cmp == 0)
            Stabilizer[count++] = r;
    }
    *permsize = count;
    return 1;
}
