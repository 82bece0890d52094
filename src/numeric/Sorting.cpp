/*
 * Stores rows of ints or bytes in growing blocks and finds equal rows through binary trees whose
 * links sit in the last two entries of a row. A candidate is written into the scratch row behind
 * the stored ones; insertion walks from row 0, hangs a new row, and growSpace moves on to the next
 * scratch row, enlarging the block when needed. Links are row numbers and survive a move of the
 * block, while pointers do not. The named vector arrays work differently: their vectors share one
 * memory block, and separate tree nodes hold offsets into it.
 */
#include "numeric/Sorting.h"

#include "base/Error.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "numeric/VectorUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr int MaxIncrement = 1000000;
constexpr char CharGuard = 'z';

GuardedArray<int> distinctLinks("Gt");
GuardedArray<int> ordering("ordering");

AllocCount VectorUtilities = ALLOC_COUNTER("Vector utilities");
VectorArray* namedArrays = nullptr;

// The guard has the element type of the block, so a byte collection gets a guard of one byte.
template <class T> constexpr T guardOf() {
    if constexpr (sizeof(T) == 1)
        return CharGuard;
    else
        return VectorSpaceGuard;
}

template <class T> std::size_t blockBytes(long long elements) {
    // One element more than the rows need, for the guard. The sum is done in wide types because it
    // can exceed an int.
    return static_cast<std::size_t>(elements + 1) * sizeof(T);
}

// The elements a collection's block holds according to its layout (the guard not counted).
template <class S> long long heldElements(const S* s) {
    // Follows rowsize and Nrow, so a caller that changes either must take the old size first.
    return s->Space ? static_cast<long long>(s->rowsize) * s->Nrow : 0;
}

template <class S> bool guardIntact(const S* s) {
    using T = std::remove_pointer_t<decltype(s->Space)>;
    return s->Space[heldElements(s)] == guardOf<T>();
}

template <class S> void reportDamagedGuard(const S* s) {
    if (s->Space && !guardIntact(s))
        printErrorMessage("!!!!! Overflow in allocation of vector space %s\n", s->name);
}

// Gives a collection the row size R with room for n rows plus the scratch row, reusing (and
// re-cutting) its block when that is large enough.
template <class S> auto prepareSpace(S* s, int R, int n) {
    using T = std::remove_pointer_t<decltype(s->Space)>;
    const long long wanted = static_cast<long long>(n + 1) * R;
    if (!s->Space) {
        s->Space = static_cast<T*>(allocate(blockBytes<T>(wanted), nullptr, s->name));
        s->Nrow = n + 1;
    } else if (wanted > heldElements(s)) {
        reportDamagedGuard(s);
        s->Space = static_cast<T*>(reallocate(s->Space, blockBytes<T>(wanted),
                                              blockBytes<T>(heldElements(s)), nullptr, s->name));
        s->Nrow = n + 1;
    } else {
        // A block of 12 rows of 10 holds 120 ints and is cut into 17 rows of 7, with the guard
        // then at index 119. At least n + 1 rows result, because wanted did not exceed what is
        // held.
        s->Nrow = R > 0 ? static_cast<int>(heldElements(s) / R) : s->Nrow;
    }
    // Set only now, since heldElements above had to describe the old layout; the guard below is
    // placed by the new one.
    s->rowsize = R;
    s->Space[heldElements(s)] = guardOf<T>();
    s->Nfill = 0;
    return s->Space;
}

// The growth step of every operation that appends a row; returns the new scratch row.
template <class S> auto growSpace(S* s) {
    using T = std::remove_pointer_t<decltype(s->Space)>;
    // The step doubles as a collection grows. One that is filled again from the start goes back to
    // its small first step.
    if (s->Nfill <= 9)
        s->increment = s->orig_increment;
    if (s->increment == 0) {
        printErrorMessage("Zero increment for %s\n", s->name);
        std::exit(0);
    }
    s->Nfill += 1;
    // Checked before the guard is written at a new end, so that an overrun by the row just filled
    // is still noticed.
    reportDamagedGuard(s);
    // Grows as soon as the scratch row is the last row of the block. The test is for equality, so
    // a collection has to start with room for at least one row besides the scratch row.
    if (s->Nfill == s->Nrow - 1) {
        const long long old = heldElements(s);
        s->Nrow += s->increment;
        s->Space = static_cast<T*>(reallocate(s->Space, blockBytes<T>(heldElements(s)),
                                              blockBytes<T>(old), nullptr, s->name));
        s->Space[heldElements(s)] = guardOf<T>();
        // A first step of 100 is followed by 200, 400 and so on up to MaxIncrement, which keeps
        // the number of moves small for large collections.
        s->increment = std::min(2 * s->increment, MaxIncrement);
    }
    if (s->Nfill > s->Nrow)
        printErrorMessage("\n!!!!! Overflow in vector space %s\n", s->name);
    return s->Space + static_cast<long long>(s->rowsize) * s->Nfill;
}

// A link is a row number, or -1 for no child. Row 0 is the root and so is not the child of another
// row.
int& lessLink(VectorSpace* s, int r) {
    return rowOf(s, r)[s->rowsize - 2];
}
int& greaterLink(VectorSpace* s, int r) {
    return rowOf(s, r)[s->rowsize - 1];
}

// Hangs the sorted rows order[lo..hi) as a balanced subtree; returns its root.
int linkBalanced(VectorSpace* s, const std::vector<int>& order, std::size_t lo, std::size_t hi) {
    if (lo >= hi)
        return -1;
    // The middle row becomes the root: of four sorted rows it is the third, with two on the lesser
    // side and one on the greater. Halving keeps the recursion about log2 of the row count deep.
    const std::size_t mid = lo + (hi - lo) / 2;
    const int node = order[mid];
    lessLink(s, node) = linkBalanced(s, order, lo, mid);
    greaterLink(s, node) = linkBalanced(s, order, mid + 1, hi);
    return node;
}

// The rows of the subtree below node, in increasing order.
void subtreeInOrder(VectorSpace* s, int node, std::vector<int>& out) {
    // An explicit stack instead of recursion, so that a tree as deep as a list uses heap memory
    // and not the call stack.
    std::vector<int> pending;
    while (node >= 0 || !pending.empty()) {
        for (; node >= 0; node = lessLink(s, node))
            pending.push_back(node);
        node = pending.back();
        pending.pop_back();
        out.push_back(node);
        node = greaterLink(s, node);
    }
}

int subtreeSize(VectorSpace* s, int node) {
    int size = 0;
    std::vector<int> pending;
    if (node >= 0)
        pending.push_back(node);
    while (!pending.empty()) {
        const int r = pending.back();
        pending.pop_back();
        size++;
        for (int next : {lessLink(s, r), greaterLink(s, r)})
            if (next >= 0)
                pending.push_back(next);
    }
    return size;
}

// Rows that come in key order (a long search writes its results so) would make the tree a list,
// and every insertion a walk through all rows before it. A subtree is linked anew, balanced, when
// one side of it holds more than 3/5 of its rows and a new row hangs deeper than a tree without
// such a subtree can be: the depth stays below 2 + log(rows) / log(5/3), about 1.4 log2(rows), at
// an amortised cost of log(rows) an insertion. Row 0 stays the root, where every walk starts.
constexpr int LopsidedNumerator = 3, LopsidedDenominator = 5;

int deepestAllowed(int rows) {
    const double shrink = static_cast<double>(LopsidedDenominator) / LopsidedNumerator;
    // For 100 rows this gives 1 + 9 = 10, as log(100) / log(5/3) lies just above 9. The maximum
    // keeps log away from zero.
    return 1 + static_cast<int>(std::log(std::max(rows, 1)) / std::log(shrink));
}

// The rows from row 0 to the parent of the row last hung by findOrLink.
std::vector<int> walkedPath;

void rebalanceAbove(VectorSpace* s, int label) {
    // The length of the path is the depth of the new row below row 0. On an insertion that row is
    // not yet in Nfill, hence the + 1.
    if (static_cast<int>(walkedPath.size()) <= deepestAllowed(s->Nfill + 1))
        return;
    int child = label, childSize = 1;
    // Climbs from the new row, knowing the size of the side it came from and counting the other,
    // and relinks at the first lopsided node. Sides of 4 and 1 make 6 rows, and 4 * 5 > 6 * 3
    // holds; sides of 3 and 1 make 5, and 15 > 15 does not. The climb stops before row 0, whose
    // place as root is fixed.
    for (std::size_t i = walkedPath.size() - 1; i > 0; i--) {
        const int node = walkedPath[i];
        const int other = lessLink(s, node) == child ? greaterLink(s, node) : lessLink(s, node);
        const int size = 1 + childSize + subtreeSize(s, other);
        if (static_cast<long long>(childSize) * LopsidedDenominator >
            static_cast<long long>(size) * LopsidedNumerator) {
            std::vector<int> order;
            subtreeInOrder(s, node, order);
            const int root = linkBalanced(s, order, 0, order.size());
            const int parent = walkedPath[i - 1];
            (lessLink(s, parent) == node ? lessLink(s, parent) : greaterLink(s, parent)) = root;
            return;
        }
        child = node;
        childSize = size;
    }
}

// Walks the tree from row 0 for the candidate; returns the equal row, or -1 after hanging the
// row `label` (its links cleared) below the last node visited.
int findOrLink(VectorSpace* s, const int* candidate, int label) {
    // Leaves the path for rebalanceAbove, which runs before the next walk clears it. Row 0 must
    // exist and be filled, as the walk compares with it at once.
    walkedPath.clear();
    int node = 0;
    for (;;) {
        walkedPath.push_back(node);
        int c = compareVec(s->id_size, candidate, rowOf(s, node));
        if (c == 0)
            return node;
        // The reference stays good because nothing in this walk moves the block; the block grows
        // later, in growSpace.
        int& link = c < 0 ? lessLink(s, node) : greaterLink(s, node);
        if (link < 0) {
            link = label;
            rebalanceAbove(s, label);
            return -1;
        }
        node = link;
    }
}

// Walks the tree for the candidate without changing it.
int findInTree(VectorSpace* s, const int* candidate) {
    if (!s->Space || s->Nfill < 1)
        return -1;
    int node = 0;
    while (node >= 0) {
        int c = compareVec(s->id_size, candidate, rowOf(s, node));
        if (c == 0)
            return node;
        node = c < 0 ? lessLink(s, node) : greaterLink(s, node);
    }
    return -1;
}

// Links every row anew, in row order, as if each had just been inserted in place.
void rebuildTree(VectorSpace* s) {
    const int n = s->Nfill;
    // All links are cleared before any row is hung, because old ones may name rows that have
    // moved. A row equal to an earlier one stays out of the tree, so a search returns the earlier.
    for (int r = 0; r < n; r++)
        lessLink(s, r) = greaterLink(s, r) = -1;
    for (int r = 1; r < n; r++)
        findOrLink(s, rowOf(s, r), r);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Initialisation

int* initVectorCollection(VectorSpace* storage, int rowlen, int Nrow) {
    // Multiplied as doubles, because the int product could itself overflow: 100000 x 100000
    // already does.
    if (static_cast<double>(rowlen) * static_cast<double>(Nrow) >= 2147483547.0)
        Alert("initVectorCollection", 0, 112413, "Integer overflow in allocation size (%d x %d)",
              rowlen, Nrow);
    // Two entries more than the caller's row, for the links; id_size keeps them out of every
    // comparison.
    prepareSpace(storage, rowlen + 2, Nrow);
    storage->id_size = rowlen;
    return storage->Space;
}

int* initCountedVectorCollection(VectorSpace* storage, int rowlen, int Nrow) {
    // Three entries more than the caller's row: the count and the two links. None of them takes
    // part in comparisons, so equal rows are merged whatever their counts.
    prepareSpace(storage, rowlen + 3, Nrow);
    storage->id_size = rowlen;
    return storage->Space;
}

int* initEquationCollection(VectorSpace* storage, int Nvar, int Nrow) {
    prepareSpace(storage, Nvar + 2, Nrow);
    // The compared part covers all but the last entry, so a tree link would overwrite part of it.
    // Such rows go in by addVectorToSpace or addNewVectorToSpace, which set no links.
    storage->id_size = Nvar + 1;
    return storage->Space;
}

// Rows are told apart by their first Nvar entries alone; the N_LHS + 1 entries after them are
// carried along uncompared.
int* initInversionCollection(VectorSpace* storage, int Nvar, int N_LHS, int Nrow) {
    prepareSpace(storage, Nvar + N_LHS + 1, Nrow);
    storage->id_size = Nvar;
    return storage->Space;
}

// Here rowlen is the whole row and nothing is added for links. To use addToCollection on such a
// space, rowlen must include two spare entries at the end, and setIdentificationSize must leave
// them out of the comparison.
VectorSpace* NewVectorSpace(int rowlen, int Nrow, int increment, AllocCount* stat,
                            const char* name) {
    auto* s = static_cast<VectorSpace*>(allocate(sizeof(VectorSpace), stat, "VectorSpace"));
    // The name is copied, so the caller's text need not outlive the collection.
    const std::size_t len = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(allocate(len, stat, "VectorSpace name"));
    std::memcpy(copy, name, len);
    *s = declareVectorSpace(copy, increment);
    prepareSpace(s, rowlen, Nrow);
    s->id_size = rowlen;
    return s;
}

// Keeps the block and the row layout. Old links stay in the rows, but addToCollection and
// addToCountedCollection clear them when a row is used again.
int* resetVectorCollection(VectorSpace* storage) {
    storage->Nfill = 0;
    return storage->Space;
}

namespace {

template <class S> void freeBlockOf(S* storage) {
    using T = std::remove_pointer_t<decltype(storage->Space)>;
    if (!storage->Space)
        return;
    reportDamagedGuard(storage);
    // The size comes from the row layout, so the block is given back before rowsize and Nrow are
    // zeroed.
    freespace(storage->Space, blockBytes<T>(heldElements(storage)), nullptr, storage->name);
    storage->Space = nullptr;
    storage->Nrow = storage->Nfill = storage->rowsize = 0;
    storage->increment = storage->orig_increment;
}

} // namespace

void freeVectorCollection(VectorSpace* storage) {
    freeBlockOf(storage);
}

void freeVectorCollection(CharVectorSpace* storage) {
    freeBlockOf(storage);
}

// Copies the whole block, unused rows and links included; as links are row numbers, the tree works
// in the copy at once. The target keeps its own name, and a block that is large enough is used
// again.
void copyVectorCollection(VectorSpace* storage1, VectorSpace* storage2) {
    const long long needed = heldElements(storage2);
    const long long held = heldElements(storage1);
    if (!storage1->Space)
        storage1->Space =
            static_cast<int*>(allocate(blockBytes<int>(needed), nullptr, storage1->name));
    else if (needed > held)
        storage1->Space =
            static_cast<int*>(reallocate(storage1->Space, blockBytes<int>(needed),
                                         blockBytes<int>(held), nullptr, storage1->name));
    storage1->rowsize = storage2->rowsize;
    storage1->Nrow = storage2->Space ? storage2->Nrow : 0;
    storage1->Nfill = storage2->Space ? storage2->Nfill : 0;
    storage1->orig_increment = storage2->orig_increment;
    storage1->increment = storage2->increment;
    storage1->id_size = storage2->id_size;
    // A source without a block leaves the target empty, with a block that holds just the guard.
    if (needed > 0)
        std::memcpy(storage1->Space, storage2->Space,
                    static_cast<std::size_t>(needed) * sizeof(int));
    storage1->Space[needed] = VectorSpaceGuard;
}

// On a filled collection the tree still follows the old size, so reindexVectorCollection has to be
// called before the next search or insertion.
void setIdentificationSize(VectorSpace* storage, int id_size) {
    storage->id_size = id_size;
}

// ---------------------------------------------------------------------------------------------
// Insertion and look-up

int* addToCollection(VectorSpace* storage) {
    // The candidate must already stand in the scratch row. The result is where the next candidate
    // goes: the same row after a duplicate, a new one otherwise. An unchanged Nfill is the sign of
    // a duplicate.
    VectorSpace* s = storage;
    int* candidate = rowOf(s, s->Nfill);
    // Cleared before it is hung: linking it may relink the rows around it.
    lessLink(s, s->Nfill) = greaterLink(s, s->Nfill) = -1;
    if (s->Nfill > 0 && findOrLink(s, candidate, s->Nfill) >= 0)
        return candidate;
    return growSpace(s);
}

int* addVectorToCollection(VectorSpace* storage, int* vector) {
    copyVec(storage->rowsize - 2, rowOf(storage, storage->Nfill), vector);
    return addToCollection(storage);
}

// Returns the number of the row, new or found, which stays the same until a row is removed. Adding
// one vector with multiplicity 2 and then 3 leaves a single row with count 5.
int addToCountedCollection(VectorSpace* storage, int multiplicity) {
    VectorSpace* s = storage;
    const int label = s->Nfill;
    int* candidate = rowOf(s, label);
    lessLink(s, label) = greaterLink(s, label) = -1;
    if (label > 0) {
        int found = findOrLink(s, candidate, label);
        if (found >= 0) {
            countOf(s, found) += multiplicity;
            return found;
        }
    }
    // Assigned and not added to, since the scratch row may still hold an old count.
    countOf(s, label) = multiplicity;
    growSpace(s);
    return label;
}

int findVectorInCollection(VectorSpace* storage, int* vector) {
    return findInTree(storage, vector);
}

// Copies the full row, including its last two entries, and neither compares nor links it. Searches
// in the tree can rely on such rows only after reindexVectorCollection.
int* addNewVectorToSpace(VectorSpace* storage, int* vector) {
    copyVec(storage->rowsize, rowOf(storage, storage->Nfill), vector);
    return growSpace(storage);
}

int* addVectorToSpace(VectorSpace* storage) {
    return growSpace(storage);
}

// Later rows move down by one, so row numbers kept elsewhere change: without row 1, the rows 2 and
// 3 become 1 and 2. The links are row numbers too, hence the full rebuild, which makes removing
// many rows one by one costly. A number out of range changes nothing.
int* removeVectorFromCollection(VectorSpace* storage, int lbl) {
    VectorSpace* s = storage;
    if (lbl < 0 || lbl >= s->Nfill)
        return rowOf(s, s->Nfill);
    const int later = s->Nfill - 1 - lbl;
    if (later > 0)
        std::memmove(rowOf(s, lbl), rowOf(s, lbl + 1),
                     static_cast<std::size_t>(later) * s->rowsize * sizeof(int));
    s->Nfill -= 1;
    rebuildTree(s);
    return rowOf(s, s->Nfill);
}

// Needed after rows were changed in place or appended without links, as the tree then no longer
// matches them.
int* reindexVectorCollection(VectorSpace* storage) {
    rebuildTree(storage);
    return rowOf(storage, storage->Nfill);
}

namespace {

// Columns whose values span at most this many numbers are sorted by counting.
constexpr long long CountingRange = 1 << 16;

// Stable sorts of the rows by one column each, last column first, leave them in the order of
// the whole row; false (nothing done) when some column spans too many values.
bool sortByColumns(VectorSpace* s, std::vector<int>& order) {
    const int size = s->id_size;
    const int n = s->Nfill;
    // One column at a time, read in row order, so that the passes look values up in a short
    // array instead of across the whole collection.
    std::vector<int> column(static_cast<std::size_t>(n));
    std::vector<int> sorted(order.size());
    std::vector<int> count;
    for (int c = size - 1; c >= 0; c--) {
        // Row 0 is read as well, although balanceVectorCollection leaves it out of order; at worst
        // it widens the range of values.
        for (int r = 0; r < n; r++)
            column[static_cast<std::size_t>(r)] = rowOf(s, r)[c];
        const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
        const int low = *lo;
        // Tested in long long, which makes the int difference below free of overflow. Earlier
        // passes may already have rearranged order, but it still lists each row once, and that is
        // enough for the std::sort that follows a false.
        if (static_cast<long long>(*hi) - low >= CountingRange)
            return false;
        // Counts are kept one place up, so that the running sums give the first position of each
        // value. The column 5 7 5 gives 0 2 0 1, then 0 2 2 3: the fives start at 0 and the seven
        // at 2.
        count.assign(static_cast<std::size_t>(*hi - low) + 2, 0);
        for (int r : order)
            count[static_cast<std::size_t>(column[static_cast<std::size_t>(r)] - low) + 1]++;
        for (std::size_t v = 1; v < count.size(); v++)
            count[v] += count[v - 1];
        // Taking the rows in their present order keeps equal values in the order the later columns
        // gave them; without that the passes would not add up to a sort by whole rows.
        for (int r : order)
            sorted[static_cast<std::size_t>(
                count[static_cast<std::size_t>(column[static_cast<std::size_t>(r)] - low)]++)] = r;
        order.swap(sorted);
    }
    return true;
}

} // namespace

// Changes links only. No row moves, so row numbers held elsewhere stay valid.
void balanceVectorCollection(VectorSpace* storage) {
    VectorSpace* s = storage;
    const int n = s->Nfill;
    if (n < 1)
        return;
    const int size = s->id_size;
    std::vector<int> order;
    for (int r = 1; r < n; r++)
        order.push_back(r);
    // Both ways of sorting must agree with the order of compareVec, because later searches choose
    // their side by it.
    if (order.empty() || !sortByColumns(s, order))
        std::sort(order.begin(), order.end(), [s, size](int a, int b) {
            const int* x = rowOf(s, a);
            const int* y = rowOf(s, b);
            return std::lexicographical_compare(x, x + size, y, y + size);
        });
    // Every search starts at row 0, so it stays the root; the others split around it.
    std::size_t split = 0;
    // Counts the rows below row 0. If row 0 is the least, split stays 0 and all other rows hang on
    // its greater side.
    while (split < order.size() && compareVec(size, rowOf(s, order[split]), rowOf(s, 0)) < 0)
        split++;
    lessLink(s, 0) = linkBalanced(s, order, 0, split);
    greaterLink(s, 0) = linkBalanced(s, order, split, order.size());
}

// ---------------------------------------------------------------------------------------------
// Traversal and printing

namespace {

// The row numbers in increasing order, equal rows in row order: the order a selection of the
// first least row left gives, pass after pass, but in n log n (a filter rewrites a table of tens
// of thousands of rows so after each spectrum it finds). It is that order only for a comparison
// that is a strict weak order, as every caller's is (rows compared lexicographically or by a key).
template <class Less> void sortRows(VectorSpace* s, int* out, Less comesFirst) {
    const int n = s->Nfill;
    std::iota(out, out + n, 0);
    std::stable_sort(out, out + n,
                     [&](int a, int b) { return comesFirst(rowOf(s, a), rowOf(s, b)); });
}

} // namespace

// The row numbers stand in a shared buffer that the next call overwrites. An empty collection with
// a block gives a pointer too, but no entries to read; nullptr means there is no collection or no
// block.
int* OrderVectorCollection(VectorSpace* storage, VECCOMP cmp) {
    if (!storage || !storage->Space)
        return nullptr;
    int* out = ordering.reserve(std::max(storage->Nfill, 1));
    sortRows(storage, out, [&](int* a, int* b) { return cmp(storage->id_size, a, b) < 0; });
    return out;
}

void OrderedActionOnCollection(VectorSpace* storage, VECACTION fcn, VECCOMPAR cmp) {
    if (!storage || !storage->Space)
        return;
    // A local list, so fcn may itself call OrderVectorCollection. It must not add rows: the loop
    // reads Nfill again, while this list keeps its length.
    std::vector<int> order(static_cast<std::size_t>(std::max(storage->Nfill, 1)));
    sortRows(storage, order.data(),
             [&](int* a, int* b) { return cmp(storage->id_size, a, b, nullptr) < 0; });
    for (int i = 0; i < storage->Nfill; i++)
        fcn(storage->id_size, rowOf(storage, order[i]), nullptr);
}

// Builds a tree in the arrays Gt and Lt and leaves the rows untouched, so it also works for rows
// without links. Entries must come in the order 0, 1, 2 and so on, because each walk starts at
// entry 0. Returns 1 for a new row and 0 for one equal to an earlier row.
int AddToIndex(VectorSpace* storage, int entry, int* Gt, int* Lt) {
    Gt[entry] = Lt[entry] = -1;
    if (entry == 0)
        return 1;
    int* row = rowOf(storage, entry);
    int node = 0;
    for (;;) {
        int c = compareVec(storage->id_size, row, rowOf(storage, node));
        if (c == 0)
            return 0;
        int& link = c > 0 ? Gt[node] : Lt[node];
        if (link < 0) {
            link = entry;
            return 1;
        }
        node = link;
    }
}

void actOnDistinct(VectorSpace* storage, VECACTION fcn, void* data) {
    const int n = storage->Nfill;
    if (n < 1)
        return;
    // One buffer serves as two arrays of n links each. It is shared between calls, so fcn must not
    // call actOnDistinct.
    int* Gt = distinctLinks.reserve(2 * n);
    int* Lt = Gt + n;
    for (int r = 0; r < n; r++)
        if (AddToIndex(storage, r, Gt, Lt))
            fcn(storage->rowsize, rowOf(storage, r), data);
}

void printVectorSpace(VectorSpace* space) {
    char text[32];
    for (int r = 0; r < space->Nfill; r++) {
        std::snprintf(text, sizeof text, "Nr. %d", r);
        printVec(space->id_size, rowOf(space, r), text);
    }
}

void printCountedVectorCollection(VectorSpace* space) {
    if (space->Nfill < 1) {
        Print("Empty collection\n");
        return;
    }
    Print("\nTotal number of cases in collection: %d\n\n", space->Nfill);
    std::vector<int> rows;
    // Rows with a negative count are left out, although the total printed above includes them.
    for (int r = 0; r < space->Nfill; r++)
        if (countOf(space, r) >= 0)
            rows.push_back(r);
    // Largest count first; rows with the same count stay in row order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return countOf(space, a) > countOf(space, b); });
    char text[32];
    for (int r : rows) {
        std::snprintf(text, sizeof text, "%d x ", countOf(space, r));
        PrintVec(space->id_size, rowOf(space, r), text);
    }
}

int checkVectorOrdering(VectorSpace* storage, int* vector) {
    const int size = storage->rowsize;
    for (int r = 0; r < storage->Nfill; r++)
        printVec(size, rowOf(storage, r), "row ");
    std::vector<int> k(static_cast<std::size_t>(std::max(size, 0)), 0);
    int c = 0;
    for (int r = 0; r < storage->Nfill; r++) {
        const int* row = rowOf(storage, r);
        for (int j = 0; j < size; j++) {
            k[j] += c;
            if (j + 1 < size && k[j + 1] == k[j] && row[j] != row[j + 1])
                c += 1;
        }
    }
    // Entries may not decrease between neighbouring columns with the same k. With no rows stored
    // every k is 0, so the whole vector must be non-decreasing: 1 2 2 passes and 2 1 2 is
    // rejected.
    for (int j = 1; j < size; j++) {
        if (k[j] == k[j - 1] && vector[j] < vector[j - 1]) {
            printVec(size, vector, "Rejected");
            return 0;
        }
    }
    printVec(size, vector, "Accepted");
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Storage in a named work area

int Collect(int** storage, const char* StorageName, int RowLen, int* NewVector, int* fill) {
    // Vectors without entries are all equal, so the first one stored answers for every later one.
    if (RowLen < 1 && *fill > 0)
        return 0;
    const int rowlen = std::max(RowLen, 0);
    *storage = getIntSpace(StorageName, (*fill + 10) * rowlen);
    // The same -1 as for a newly stored vector, but *fill has not risen.
    if (!*storage)
        return -1;
    // A plain search through all stored vectors. It relies on the named area keeping its contents
    // from one call to the next.
    for (int r = 0; r < *fill; r++)
        if (compareVec(rowlen, *storage + static_cast<long long>(r) * rowlen, NewVector) == 0)
            return r;
    copyVec(rowlen, *storage + static_cast<long long>(*fill) * rowlen, NewVector);
    *fill += 1;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Byte rows

namespace {

char* charRow(CharVectorSpace* s, int r) {
    return s->Space + static_cast<long long>(s->rowsize) * r;
}
// Links in byte rows are row numbers in one signed byte, so 127 is the largest they can hold. They
// are read as signed so that -1 means no child even where plain char is unsigned.
signed char& charLess(CharVectorSpace* s, int r) {
    return reinterpret_cast<signed char&>(charRow(s, r)[s->rowsize - 2]);
}
signed char& charGreater(CharVectorSpace* s, int r) {
    return reinterpret_cast<signed char&>(charRow(s, r)[s->rowsize - 1]);
}

} // namespace

CharVectorSpace* NewCharVectorSpace(int rowlen, int Nrow, int increment, AllocCount* stat,
                                    const char* name) {
    auto* s =
        static_cast<CharVectorSpace*>(allocate(sizeof(CharVectorSpace), stat, "CharVectorSpace"));
    const std::size_t len = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(allocate(len, stat, "CharVectorSpace name"));
    std::memcpy(copy, name, len);
    *s = declareCharVectorSpace(copy, increment);
    prepareSpace(s, rowlen, Nrow);
    s->id_size = rowlen;
    return s;
}

char* initCharVectorCollection(CharVectorSpace* storage, int rowlen, int Nrow) {
    prepareSpace(storage, rowlen + 2, Nrow);
    storage->id_size = rowlen;
    return storage->Space;
}

// Works like addToCollection but without rebalancing, so rows arriving in sorted order form a
// list.
char* addToCharCollection(CharVectorSpace* storage) {
    CharVectorSpace* s = storage;
    const int label = s->Nfill;
    char* candidate = charRow(s, label);
    if (label > 0) {
        int node = 0;
        for (;;) {
            int c = compareCharVec(s->id_size, candidate, charRow(s, node));
            if (c == 0)
                return candidate;
            signed char& link = c < 0 ? charLess(s, node) : charGreater(s, node);
            if (link < 0) {
                link = static_cast<signed char>(label);
                break;
            }
            node = link;
        }
    }
    // Clearing the links after hanging the row is enough here, since no relinking walks over it in
    // between.
    charLess(s, label) = charGreater(s, label) = -1;
    return growSpace(s);
}

// ---------------------------------------------------------------------------------------------
// Named vector arrays

namespace {

// Asked for again at each use, because the block can move when vectors are added.
int* arrayData(VectorArray* v) {
    return v->mt ? v->mt->AllocatedSpace.iSpace : nullptr;
}

int* vectorAt(VectorArray* v, int offset) {
    return arrayData(v) + offset;
}

VectorNode* newNode(int offset) {
    auto* node =
        static_cast<VectorNode*>(allocate(sizeof(VectorNode), &VectorUtilities, "VectorNode"));
    *node = VectorNode{offset, nullptr, nullptr};
    return node;
}

// Makes room for `rows` vectors of the array's row size.
void ensureRows(VectorArray* v, int rows) {
    if (v->mt && v->mt->Size <= rows * v->rowsize)
        allocMemoryDirect(v->mt, rows * v->rowsize);
}

// The node slot where a vector equal to `vector` hangs, or where it would be hung.
VectorNode** slotFor(VectorNode** p, VectorArray* v, int* vector, bool* equal) {
    *equal = false;
    // Returns the address of the link, so a caller hangs a node simply by assigning to it. The
    // address outlasts growth of the vector block, as the nodes are allocated on their own.
    while (*p) {
        int c = v->function(v->vectorsize, vectorAt(v, (*p)->offset), vector, v->control);
        if (c == 0) {
            *equal = true;
            return p;
        }
        // The stored vector is the first argument of the comparison, so a positive result means
        // the new one comes before it and belongs on the left.
        p = c > 0 ? &(*p)->left : &(*p)->right;
    }
    return p;
}

VectorArray* unknownArray(const char* routine, const char* name) {
    Alert(routine, 0, 120505, "Vector array %s not initiated", name);
    return nullptr;
}

} // namespace

int defaultComparison(int size, int* v1, int* v2, void*) {
    return compareVec(size, v1, v2);
}

// Compares the sums over runs of neighbouring positions with equal labels; the vector with the
// larger sum comes first, and compareVec settles ties. Labels 0 0 1 with 1 2 5 and 2 2 0 give 3
// against 4 in the first run, so the result is 1. data must point to size labels.
int pcwComp(int size, int* v1, int* v2, void* data) {
    const int* label = static_cast<const int*>(data);
    long long sum1 = 0;
    long long sum2 = 0;
    for (int i = 0; i < size; i++) {
        sum1 += v1[i];
        sum2 += v2[i];
        // The test for the last position comes first, so label[size] is not read.
        if (i + 1 == size || label[i + 1] != label[i]) {
            if (sum1 < sum2)
                return 1;
            if (sum1 > sum2)
                return -1;
            sum1 = sum2 = 0;
        }
    }
    return compareVec(size, v1, v2);
}

// Finds the array or creates it empty. The greater name lies on the left here, and findVectorArray
// has to turn the same way.
VectorArray* getVectorArray(VectorArray** p, const char* name) {
    while (*p) {
        int c = std::strcmp(name, (*p)->name);
        if (c == 0)
            return *p;
        p = c > 0 ? &(*p)->left : &(*p)->right;
    }
    auto* v =
        static_cast<VectorArray*>(allocate(sizeof(VectorArray), &VectorUtilities, "VectorArray"));
    const std::size_t len = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(allocate(len, &VectorUtilities, "VectorArray name"));
    std::memcpy(copy, name, len);
    *v = VectorArray{0,       0,       0,      0, 0, copy, nullptr, nullptr, defaultComparison,
                     nullptr, nullptr, nullptr};
    *p = v;
    return v;
}

VectorArray* findVectorArray(VectorArray* p, const char* name) {
    while (p) {
        int c = std::strcmp(name, p->name);
        if (c == 0)
            return p;
        p = c > 0 ? p->left : p->right;
    }
    return nullptr;
}

VectorArray* findNamedVectorArray(const char* name) {
    VectorArray* v = findVectorArray(namedArrays, name);
    return v ? v : unknownArray("findNamedVectorArray", name);
}

// An existing array of this name is emptied and keeps its memory block. The sizes are zero
// afterwards, so resetVectorArray must set them before vectors are added.
VectorArray* initVectorArray(const char* name, int increment, VECCOMPAR fnc, void* control) {
    VectorArray* v = getVectorArray(&namedArrays, name);
    if (!v->mt)
        v->mt = initMemory(v->name, 'i', 0, increment);
    else
        v->mt->Increment = increment;
    freeVectorNode(v->root);
    v->root = nullptr;
    v->fill = v->vectorsize = v->rowsize = v->prealloc_size = 0;
    v->increment = increment;
    v->function = fnc ? fnc : defaultComparison;
    // The control pointer is kept only together with a comparison of the caller's, as the default
    // one ignores it.
    v->control = fnc ? control : nullptr;
    if (!fnc && control)
        Alert("initVectorArray", 1, 110301, "Last argument of initVectorArray ignored");
    return v;
}

// Forgets the vectors but keeps memory, comparison and control. The array must already exist under
// this name. vectorsize entries are compared, while rowsize entries are stored for each vector.
VectorArray* resetVectorArray(const char* name, int vectorsize, int rowsize, int colsize) {
    VectorArray* v = findVectorArray(namedArrays, name);
    if (!v)
        return unknownArray("resetVectorArray", name);
    v->fill = 0;
    v->vectorsize = vectorsize;
    v->rowsize = rowsize;
    v->prealloc_size = colsize > 0 ? colsize : 0;
    if (colsize > 0 && v->mt)
        allocMemoryDirect(v->mt, (colsize + 1) * rowsize);
    freeVectorNode(v->root);
    v->root = nullptr;
    return v;
}

int addVectorToStorage(VectorArray* v, int* vector) {
    // A reserved block that fills up grows too, so no vector is written past its end.
    if (!v->mt || v->mt->Size < (v->fill + 1) * v->rowsize + 1)
        ensureRows(v, v->fill + 10);
    // Offsets count ints from the start of the block and stay right when it moves. The vector
    // passed in should not lie in this block, since making room above can move it before the copy.
    const int offset = v->fill * v->rowsize;
    copyVec(v->rowsize, vectorAt(v, offset), vector);
    v->fill += 1;
    return offset;
}

// Gives nullptr whether or not the vector was new; a rise in v->fill tells the difference.
VectorNode* addVectorPlusNode(VectorNode** p, int* vector, VectorArray* v) {
    bool equal = false;
    VectorNode** slot = slotFor(p, v, vector, &equal);
    if (equal)
        return nullptr;
    *slot = newNode(addVectorToStorage(v, vector));
    return nullptr;
}

VectorNode* addVectorToArray(VectorArray* v, int* vector) {
    return addVectorPlusNode(&v->root, vector, v);
}

// Hangs a node for the next free place without storing anything. The caller has to store the
// vector there before the next search, which would otherwise compare with whatever that place
// holds.
VectorNode* addVectorNode(VectorNode** p, int* vector, VectorArray* v) {
    bool equal = false;
    VectorNode** slot = slotFor(p, v, vector, &equal);
    if (!equal)
        *slot = newNode(v->rowsize * v->fill);
    return nullptr;
}

// The pointer returned leads into the vector block, so it is good only until the block next grows.
int* findVector(VectorNode* p, VectorArray* v, int* vector) {
    bool equal = false;
    VectorNode** slot = slotFor(&p, v, vector, &equal);
    return equal ? vectorAt(v, (*slot)->offset) : nullptr;
}

int* findVectorInArray(VectorArray* v, int* vector) {
    return findVector(v->root, v, vector);
}

void printVectorNode(int size, VectorArray* v, VectorNode* p) {
    if (!p)
        return;
    printVectorNode(size, v, p->left);
    printVec(size, vectorAt(v, p->offset), " --> ");
    printVectorNode(size, v, p->right);
}

void printVectorArray(VectorArray* v) {
    printVectorNode(v->rowsize, v, v->root);
}

// Children go first, as their addresses are lost with the node. The stored vectors are not
// touched.
void freeVectorNode(VectorNode* p) {
    if (!p)
        return;
    freeVectorNode(p->left);
    freeVectorNode(p->right);
    freespace(p, sizeof(VectorNode), &VectorUtilities, "VectorNode");
}

VectorArray* readVectorArrayFromFile(const char* fn, const char* name, int size) {
    FILE* ifp = Fopen(fn, "r");
    if (!ifp) {
        Alert("readVectorArrayFromFile", 0, 120306, "Cannot open  file %s", fn);
        return nullptr;
    }
    std::fseek(ifp, 0, SEEK_END);
    const long bytes = std::ftell(ifp);
    std::rewind(ifp);
    VectorArray* v = resetVectorArray(name, size, size, 0);
    if (!v) {
        Fclose(ifp);
        return nullptr;
    }
    // The size in bytes serves as a number of ints: a text file cannot hold more integers than
    // characters, so this is room enough for all of them.
    if (v->mt && bytes > 0)
        allocMemoryDirect(v->mt, static_cast<int>(bytes));
    std::vector<int> line(static_cast<std::size_t>(std::max(size, 1)));
    while (readVectorFromFile(ifp, line.data(), size) == 0) {
        // Every line is stored, in file order, but one that equals an earlier line gets no node.
        // So v->fill counts the lines read, and the tree holds the distinct ones.
        const int offset = addVectorToStorage(v, line.data());
        bool equal = false;
        VectorNode** slot = slotFor(&v->root, v, vectorAt(v, offset), &equal);
        if (!equal)
            *slot = newNode(offset);
    }
    Fclose(ifp);
    return v;
}
