/*
 * Tests tables of fixed-width rows that lie in one growing block, mostly as collections whose rows
 * are also linked into a binary search tree. Rows are numbered by insertion and keep that number,
 * while the last two ints of a row link to its lesser and greater subtrees, with row 0 as the
 * root. Insertions fill the free row at Nfill and look for an equal row before counting it in. The
 * tests therefore check three things together: the payload in row order, look-up by content, and
 * the shape of the tree, walked by inOrder and measured by depth. A guard word after row Nrow - 1
 * shows whether writes stayed inside the block, and it has to move whenever the block is resized
 * or cut anew.
 */
#include "numeric/Sorting.h"

#include "base/Error.h"
#include "numeric/VectorUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Row3 = std::array<int, 3>;

// Row s.Nfill is also a valid argument: it is the free row that callers fill before adding it. The
// address must be taken again after an insertion, since growth can replace the block.
int* rowAt(VectorSpace& s, int r) {
    return s.Space + s.rowsize * r;
}

// All rows 0..n-1 of the collection's payload, in row order.
std::vector<Row3> rowsOf(VectorSpace& s) {
    // Three columns are read whatever the collection's width, so the payload must have at least
    // three ints.
    std::vector<Row3> rows;
    for (int r = 0; r < s.Nfill; r++)
        rows.push_back({rowAt(s, r)[0], rowAt(s, r)[1], rowAt(s, r)[2]});
    return rows;
}

// In-order walk along the links kept in the rows: must give the rows in increasing order.
void inOrder(VectorSpace& s, int node, std::vector<int>& out) {
    // A negative link means there is no child.
    if (node < 0)
        return;
    inOrder(s, rowAt(s, node)[s.rowsize - 2], out);
    out.push_back(node);
    inOrder(s, rowAt(s, node)[s.rowsize - 1], out);
}

// Yields range * (2 * range) * 2 distinct rows, so 100 for range 5 and 576 for range 12. The loops
// nest in column order, which makes the list lexicographically increasing, and tests use it as the
// sorted reference.
std::vector<Row3> allTriples(int range) {
    std::vector<Row3> rows;
    for (int a = 0; a < range; a++)
        for (int b = -range; b < range; b++)
            for (int c = 0; c < 2; c++)
                rows.push_back({a, b, c});
    return rows;
}

// Ranks rows by the sum of their entries, so different rows can compare equal; the tie tests
// depend on that.
int sumOrder(int size, int* a, int* b) {
    int sa = std::accumulate(a, a + size, 0);
    int sb = std::accumulate(b, b + size, 0);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

TEST(SortingTest, ShuffledRowsTraverseInOrderAndAreFound) {
    std::vector<Row3> rows = allTriples(5); // 100 distinct rows
    std::vector<Row3> shuffled = rows;
    std::mt19937 gen(7);
    std::shuffle(shuffled.begin(), shuffled.end(), gen);

    OwnedVectorSpace sBlock("sorted set", 10);
    VectorSpace& s = sBlock.space;
    // The last argument gives four rows plus one spare, so a hundred insertions also take the
    // collection through several enlargements.
    initVectorCollection(&s, 3, 4);
    for (const Row3& r : shuffled) {
        int before = s.Nfill;
        addVectorToCollection(&s, const_cast<int*>(r.data()));
        EXPECT_EQ(s.Nfill, before + 1);
    }
    ASSERT_EQ(s.Nfill, static_cast<int>(rows.size()));

    // Rows never move: row i is the i-th inserted payload.
    EXPECT_EQ(rowsOf(s), shuffled);
    // A look-up returns the row number, so it must equal the insertion index and not the place in
    // sorted order.
    for (std::size_t i = 0; i < shuffled.size(); i++)
        EXPECT_EQ(findVectorInCollection(&s, const_cast<int*>(shuffled[i].data())),
                  static_cast<int>(i));
    Row3 absent{9, 9, 9};
    EXPECT_EQ(findVectorInCollection(&s, absent.data()), -1);

    std::vector<int> walk;
    inOrder(s, 0, walk);
    std::vector<Row3> walked;
    for (int r : walk)
        walked.push_back(shuffled[r]);
    EXPECT_EQ(walked, rows); // allTriples is generated in lexicographic order

    // The result lists row numbers in sorted order; the rows themselves are not moved, so it is
    // read as shuffled[order[i]].
    int* order =
        OrderVectorCollection(&s, [](int n, int* a, int* b) { return compareVec(n, a, b); });
    ASSERT_NE(order, nullptr);
    for (std::size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(shuffled[order[i]], rows[i]);
    // The guard word stands after the last row.
    EXPECT_EQ(s.Space[s.rowsize * s.Nrow], VectorSpaceGuard);
}

// Counts levels with the root included: 0 for an empty tree, 1 for a lone row, and the number of
// rows when the tree is a plain list.
int depth(VectorSpace& s, int node) {
    if (node < 0)
        return 0;
    return 1 + std::max(depth(s, rowAt(s, node)[s.rowsize - 2]),
                        depth(s, rowAt(s, node)[s.rowsize - 1]));
}

// Rows appended without links, in orders that would make the insertion tree a list, are all
// found after balancing, and the tree is shallow. Row 0 stays the root wherever it falls in the
// order; a column of widely spread values is sorted by comparison instead of by counting.
TEST(SortingTest, BalancedLinksForRowsAppendedInOrder) {
    std::vector<Row3> rows = allTriples(12); // 576 rows in increasing order
    std::vector<Row3> wide = rows;
    // A positive factor keeps the lexicographic order and spreads the second column from -12000036
    // to 11000033, which still fits an int.
    for (Row3& r : wide)
        r[1] *= 1000003;
    std::vector<Row3> descending(rows.rbegin(), rows.rend());
    std::vector<Row3> middleFirst = rows;
    // Sorted row 300 becomes row 0 and thus the root, with 300 rows below it and 275 above. In the
    // other three orders the root is the least or the greatest row, with everything on one side.
    std::rotate(middleFirst.begin(), middleFirst.begin() + 300, middleFirst.end());
    for (const std::vector<Row3>* order : {&rows, &wide, &descending, &middleFirst}) {
        OwnedVectorSpace sBlock("appended", 10);
        VectorSpace& s = sBlock.space;
        initVectorCollection(&s, 3, 4);
        for (const Row3& r : *order) {
            // The payload goes straight into the free row and is counted in without links.
            // Look-ups have no tree to follow until the balancing call after the loop.
            std::copy(r.begin(), r.end(), rowAt(s, s.Nfill));
            addVectorToSpace(&s);
        }
        balanceVectorCollection(&s);
        for (std::size_t i = 0; i < order->size(); i++)
            ASSERT_EQ(findVectorInCollection(&s, const_cast<int*>((*order)[i].data())),
                      static_cast<int>(i));
        // Greater than the narrow second column reaches, but in the widened rows it falls into the
        // gap between 0 and 1000003, so both kinds of miss are covered.
        Row3 absent{5, 99, 0};
        EXPECT_EQ(findVectorInCollection(&s, absent.data()), -1);
        std::vector<int> walk;
        inOrder(s, 0, walk);
        std::vector<Row3> walked;
        for (int r : walk)
            walked.push_back((*order)[static_cast<std::size_t>(r)]);
        EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
        // The sorted check alone would pass if a subtree were cut off; the length shows that the
        // links reach the whole table.
        EXPECT_EQ(walked.size(), order->size());
        EXPECT_LE(depth(s, 0), 12) << "576 rows: about log2(576) + 2 levels";
    }
}

// The rows of a scan's memory, as keys: model number first, so that a long search's results come
// in increasing order.
std::vector<Row3> keyRows(int n) {
    std::vector<Row3> rows;
    // Four rows share a first value, with second values -2 to 1: i = 5 gives {1, -1, 7}. The rows
    // are distinct and increasing.
    for (int i = 0; i < n; i++)
        rows.push_back({i / 4, i % 4 - 2, 7});
    return rows;
}

// The depth a tree of this many rows may have, root included, however they came: about 1.4 times
// the least depth.
double depthBound(std::size_t rows) {
    // A subtree holding at most 3/5 of its parent's rows gives a depth that grows as the logarithm
    // to base 5/3. For 3000 rows this is about 17.7, so 17 levels pass, where a list would have
    // 3000. The argument must be at least 1.
    return 2 + std::log(static_cast<double>(rows)) / std::log(5.0 / 3.0);
}

// Rows inserted one at a time, in key order, reversed, shuffled or alternating between the ends
// (each twice, the second a duplicate): every row stays where it was stored, is found there, the
// links walk the rows in increasing order, and the tree stays within its depth bound at every
// stage, where rows in key order used to make it a list.
TEST(SortingTest, InsertionTreeStaysShallowWhateverTheOrder) {
    const std::vector<Row3> sorted = keyRows(3000);
    std::vector<Row3> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    std::vector<Row3> alternating;
    for (std::size_t lo = 0, hi = sorted.size(); lo < hi;) {
        alternating.push_back(sorted[lo++]);
        // With an odd number of rows the middle one is reached from both ends, and this test keeps
        // it from being added twice: three rows come out as 0, 2, 1.
        if (lo < hi)
            alternating.push_back(sorted[--hi]);
    }
    const std::vector<std::pair<const char*, std::vector<Row3>>> orders = {
        {"in order", sorted},
        {"reversed", std::vector<Row3>(sorted.rbegin(), sorted.rend())},
        {"shuffled", shuffled},
        {"alternating", alternating}};
    for (const auto& [name, rows] : orders) {
        SCOPED_TRACE(name);
        VectorSpace s = declareVectorSpace("insertion order", 10);
        initVectorCollection(&s, 3, 4);
        for (std::size_t i = 0; i < rows.size(); i++) {
            Row3 row = rows[i];
            addVectorToCollection(&s, row.data());
            // The repeat must leave the count at i + 1, including right after an insertion that
            // rearranged the links.
            addVectorToCollection(&s, row.data());
            ASSERT_EQ(s.Nfill, static_cast<int>(i + 1));
            // Measuring the depth walks the whole tree, so it is done at every 500th row rather
            // than after each insertion.
            if ((i + 1) % 500 == 0) {
                ASSERT_LE(depth(s, 0), depthBound(i + 1)) << (i + 1) << " rows";
            }
        }
        // Keeping the tree shallow may change links but not row numbers, so the payload still
        // reads in insertion order.
        EXPECT_EQ(rowsOf(s), rows);
        for (std::size_t i = 0; i < rows.size(); i++)
            ASSERT_EQ(findVectorInCollection(&s, const_cast<int*>(rows[i].data())),
                      static_cast<int>(i));
        // Less than the least row, so the search runs off the low end of the tree.
        Row3 absent{-1, 0, 7};
        EXPECT_EQ(findVectorInCollection(&s, absent.data()), -1);
        std::vector<int> walk;
        inOrder(s, 0, walk);
        std::vector<Row3> walked;
        for (int r : walk)
            walked.push_back(rows[static_cast<std::size_t>(r)]);
        EXPECT_EQ(walked, sorted);
        freeVectorCollection(&s);
    }
}

// The counted collection and the relinking after a removal or a change in place keep the same
// bound, and give what a plain map of the rows gives: the first row stored with a key, the sum
// of its multiplicities.
TEST(SortingTest, CountedRemovedAndReindexedTreesStayShallow) {
    VectorSpace c = declareVectorSpace("counted in order", 10);
    initCountedVectorCollection(&c, 3, 4);
    std::map<Row3, std::pair<int, int>> expected; // first row, total count
    const std::vector<Row3> rows = keyRows(2000);
    // The first pass creates the rows and the second meets them again, with the multiplicity one
    // higher. Row 4 gets 2 and then 3, so its count must end at 5.
    for (int pass = 0; pass < 2; pass++)
        for (std::size_t i = 0; i < rows.size(); i++) {
            // The payload is placed in the free row before the call. In the second pass that row
            // is overwritten again and again, because a known payload does not advance Nfill.
            std::copy(rows[i].begin(), rows[i].end(), rowAt(c, c.Nfill));
            const int multiplicity = static_cast<int>(i % 3) + pass + 1;
            const int at = addToCountedCollection(&c, multiplicity);
            // An existing entry is left as it is, so the map remembers the row number of the first
            // pass and the second pass is compared with it.
            auto [entry, added] = expected.try_emplace(rows[i], at, 0);
            EXPECT_EQ(at, entry->second.first);
            entry->second.second += multiplicity;
        }
    ASSERT_EQ(c.Nfill, static_cast<int>(rows.size()));
    EXPECT_LE(depth(c, 0), depthBound(rows.size()));
    for (const auto& [row, first] : expected)
        EXPECT_EQ(countOf(&c, first.first), first.second);
    freeVectorCollection(&c);

    VectorSpace s = declareVectorSpace("relinked", 10);
    initVectorCollection(&s, 3, 4);
    for (Row3 row : rows)
        addVectorToCollection(&s, row.data());
    // Row 0 is the root, so this is the removal that takes away the start of the tree. Later rows
    // move up by one, and old row i is then expected at i - 1.
    removeVectorFromCollection(&s, 0);
    EXPECT_LE(depth(s, 0), depthBound(rows.size()));
    for (std::size_t i = 1; i < rows.size(); i++)
        ASSERT_EQ(findVectorInCollection(&s, const_cast<int*>(rows[i].data())),
                  static_cast<int>(i - 1));
    // The links still describe the old order at this point, so no look-up may come before the
    // reindexing. Negation keeps the rows distinct, and each must be found under its own number.
    for (int r = 0; r < s.Nfill; r++)
        rowAt(s, r)[0] = -rowAt(s, r)[0]; // the order reversed in place
    reindexVectorCollection(&s);
    EXPECT_LE(depth(s, 0), depthBound(rows.size()));
    for (int r = 0; r < s.Nfill; r++)
        ASSERT_EQ(findVectorInCollection(&s, rowAt(s, r)), r);
    freeVectorCollection(&s);
}

TEST(SortingTest, DuplicateIsNotStoredAndScratchRowStays) {
    OwnedVectorSpace sBlock("dups", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 2, 5);
    int v[2] = {4, 1};
    int* first = addVectorToCollection(&s, v);
    int* again = addVectorToCollection(&s, v);
    EXPECT_EQ(s.Nfill, 1);
    // The repeat returns the stored row and not the free one. The pointers can be compared because
    // two calls do not outgrow the six rows allotted.
    EXPECT_EQ(first, again);
    EXPECT_EQ(findVectorInCollection(&s, v), 0);
}

TEST(SortingTest, EmptyCollectionFindsNothing) {
    OwnedVectorSpace sBlock("empty", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 2, 5);
    int v[2] = {0, 0};
    // Row 0 exists as memory but is not yet a stored row, so whatever it contains must not count
    // as a match.
    EXPECT_EQ(findVectorInCollection(&s, v), -1);
}

TEST(SortingTest, IdentificationSizeLimitsComparison) {
    OwnedVectorSpace sBlock("idsize", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 3, 5);
    // Set before the first insertion, so that the tree is built with the same comparison that
    // later look-ups use. The other two ints are carried along as data.
    setIdentificationSize(&s, 1);
    int a[3] = {1, 2, 3};
    int b[3] = {1, 7, 7};
    int c[3] = {2, 7, 7};
    addVectorToCollection(&s, a);
    addVectorToCollection(&s, b);
    EXPECT_EQ(s.Nfill, 1);
    addVectorToCollection(&s, c);
    EXPECT_EQ(s.Nfill, 2);
    EXPECT_EQ(findVectorInCollection(&s, b), 0); // only the first int decides
    EXPECT_EQ(s.Space[1], 2);                    // the stored row keeps its own payload
}

TEST(SortingTest, CountedCollectionAddsMultiplicities) {
    OwnedVectorSpace sBlock("counted", 10);
    VectorSpace& s = sBlock.space;
    initCountedVectorCollection(&s, 2, 3);
    int* scratch = s.Space;
    scratch[0] = 3;
    scratch[1] = 4;
    EXPECT_EQ(addToCountedCollection(&s, 2), 0);
    // Row 0 is now taken, so the free row has moved and its address is computed anew.
    scratch = s.Space + s.rowsize * s.Nfill;
    scratch[0] = 3;
    scratch[1] = 4;
    EXPECT_EQ(addToCountedCollection(&s, 3), 0);
    EXPECT_EQ(s.Nfill, 1);
    // The count stands right after the two payload ints: 2 + 3 = 5, with the second copy merged
    // into row 0.
    EXPECT_EQ(s.Space[2], 5);

    // Many payloads with random multiplicities: the counts equal the sums per payload.
    OwnedVectorSpace tBlock("counted2", 10);
    VectorSpace& t = tBlock.space;
    initCountedVectorCollection(&t, 2, 3);
    std::map<std::pair<int, int>, int> expected;
    std::mt19937 gen(3);
    // Six values in each column allow at most 36 payloads, so 500 additions mostly meet rows
    // already stored.
    for (int i = 0; i < 500; i++) {
        int x = static_cast<int>(gen() % 6), y = static_cast<int>(gen() % 6) - 3;
        int m = static_cast<int>(gen() % 5) + 1;
        // Taken afresh in every round, because an addition can change both Nfill and the block.
        int* row = t.Space + t.rowsize * t.Nfill;
        row[0] = x;
        row[1] = y;
        int idx = addToCountedCollection(&t, m);
        expected[{x, y}] += m;
        EXPECT_EQ(t.Space[t.rowsize * idx], x);
        EXPECT_EQ(t.Space[t.rowsize * idx + 1], y);
    }
    ASSERT_EQ(t.Nfill, static_cast<int>(expected.size()));
    for (int r = 0; r < t.Nfill; r++) {
        int* row = t.Space + t.rowsize * r;
        EXPECT_EQ(row[2], (expected[{row[0], row[1]}])) << "row " << r;
    }
}

TEST(SortingTest, GrowthStepsRestartFromDeclaredIncrement) {
    OwnedVectorSpace sBlock("growth", 100);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 1, 5);
    EXPECT_EQ(s.Nrow, 6);
    int v[1];
    for (int i = 0; i < 5; i++) {
        v[0] = i;
        addVectorToCollection(&s, v);
    }
    // The block grows when Nfill + 1 reaches Nrow, which keeps a row free for the next payload: 5
    // + 1 = 6 is reached, and 6 + 100 = 106.
    EXPECT_EQ(s.Nfill, 5);
    EXPECT_EQ(s.Nrow, 106);
    for (int i = 5; i < 104; i++) {
        v[0] = i;
        addVectorToCollection(&s, v);
    }
    // After 104 insertions 104 + 1 = 105 is still below 106, so nothing has changed.
    EXPECT_EQ(s.Nrow, 106);
    v[0] = 104;
    addVectorToCollection(&s, v); // the 105th insertion
    EXPECT_EQ(s.Nrow, 206);
    for (int i = 105; i < 205; i++) {
        v[0] = i;
        addVectorToCollection(&s, v);
    }
    // At 205 rows 205 + 1 reaches 206 and this time 200 rows are added: the steps are 100, 100 and
    // then 200.
    EXPECT_EQ(s.Nrow, 406);
    EXPECT_EQ(s.Space[s.rowsize * s.Nrow], VectorSpaceGuard);
    for (int i = 0; i < 205; i++) {
        v[0] = i;
        EXPECT_EQ(findVectorInCollection(&s, v), i);
    }
}

TEST(SortingTest, ReinitialisationRecutsLargeEnoughBlock) {
    OwnedVectorSpace sBlock("recut", 100);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 10, 999); // 1000 rows of 12 ints
    ASSERT_EQ(s.Nrow, 1000);
    int* block = s.Space;
    // 2000 rows of 4 + 2 ints need 12000 ints, exactly what 1000 rows of 12 occupied, so the block
    // is reused as it is. One row more needs 12006 and forces a larger one.
    initVectorCollection(&s, 4, 1999);
    EXPECT_EQ(s.Space, block);
    EXPECT_EQ(s.rowsize, 6);
    EXPECT_EQ(s.Nrow, 2000);
    EXPECT_EQ(s.Nfill, 0);
    EXPECT_EQ(s.Space[6 * 2000], VectorSpaceGuard);
    initVectorCollection(&s, 4, 2000); // one row too many: grows
    EXPECT_EQ(s.Nrow, 2001);
    EXPECT_EQ(s.Space[6 * 2001], VectorSpaceGuard);
}

// A freed collection holds nothing and takes a new block on its next use; freeing twice is
// harmless, as the owner's destructor may follow a reset.
TEST(SortingTest, FreedCollectionIsEmptyAndUsableAgain) {
    OwnedVectorSpace owned("owned", 7);
    VectorSpace& s = owned.space;
    initVectorCollection(&s, 3, 4);
    // Twenty distinct rows outgrow the first five, so the block released below is one that has
    // already been enlarged.
    for (int r = 0; r < 20; r++) {
        int v[] = {r, -r, 1};
        addVectorToCollection(&s, v);
    }
    ASSERT_EQ(rowCount(&s), 20);
    freeVectorCollection(&s);
    EXPECT_EQ(s.Space, nullptr);
    EXPECT_EQ(rowCount(&s), 0);
    // The declared step survives the release; without it the collection could not grow after its
    // next initialisation.
    EXPECT_EQ(s.increment, 7);
    freeVectorCollection(&s);
    initVectorCollection(&s, 3, 2);
    int v[] = {5, 6, 7};
    addVectorToCollection(&s, v);
    EXPECT_EQ(findVectorInCollection(&s, v), 0);
    EXPECT_EQ(s.Space[s.rowsize * s.Nrow], VectorSpaceGuard);
}

TEST(SortingTest, RemovalMovesLaterRowsUpAndKeepsLookUp) {
    OwnedVectorSpace sBlock("remove", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 3, 4);
    std::vector<Row3> rows = {{5, 0, 0}, {1, 0, 0}, {9, 0, 0}, {3, 0, 0}, {7, 0, 0}};
    for (Row3& r : rows)
        addVectorToCollection(&s, r.data());

    removeVectorFromCollection(&s, 4); // the last row
    // The plain vector undergoes the same removals and serves as the model for row order.
    rows.erase(rows.begin() + 4);
    EXPECT_EQ(rowsOf(s), rows);
    // Every remaining row is renumbered and row 1 becomes the root, so links that hold old row
    // numbers cannot stay as they were.
    removeVectorFromCollection(&s, 0); // the root
    rows.erase(rows.begin());
    EXPECT_EQ(rowsOf(s), rows);
    for (std::size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(findVectorInCollection(&s, rows[i].data()), static_cast<int>(i));
    Row3 gone{5, 0, 0};
    EXPECT_EQ(findVectorInCollection(&s, gone.data()), -1);
    std::vector<int> walk;
    inOrder(s, 0, walk);
    EXPECT_EQ(walk, (std::vector<int>{0, 2, 1})); // 1, 3, 9 in increasing order
}

TEST(SortingTest, ReindexAfterChangingRowsInPlace) {
    OwnedVectorSpace sBlock("reindex", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 1, 4);
    for (int i = 0; i < 6; i++) {
        int v[1] = {i};
        addVectorToCollection(&s, v);
    }
    // The values become 100, 90 down to 50. Lesser and greater change sides, and a search along
    // the old links would turn the wrong way.
    for (int r = 0; r < 6; r++)
        s.Space[s.rowsize * r] = 100 - 10 * r; // reverse the order
    reindexVectorCollection(&s);
    for (int r = 0; r < 6; r++) {
        int v[1] = {100 - 10 * r};
        EXPECT_EQ(findVectorInCollection(&s, v), r);
    }
}

TEST(SortingTest, CopyIntoLargerBlockKeepsBlockAndCopiesRows) {
    OwnedVectorSpace srcBlock("source", 10);
    VectorSpace& src = srcBlock.space;
    initVectorCollection(&src, 3, 4);
    std::vector<Row3> rows = {{2, 2, 2}, {1, 1, 1}, {3, 3, 3}};
    for (Row3& r : rows)
        addVectorToCollection(&src, r.data());

    OwnedVectorSpace dstBlock("destination", 50);
    VectorSpace& dst = dstBlock.space;
    initVectorCollection(&dst, 8, 100);
    int* block = dst.Space;
    // The source needs 5 rows of 5 ints, while the destination has 101 rows of 10, so the larger
    // block stays. Row layout, row count and increment come from the source, but the name remains
    // the destination's.
    copyVectorCollection(&dst, &src);
    EXPECT_EQ(dst.Space, block);
    EXPECT_STREQ(dst.name, "destination");
    EXPECT_EQ(dst.Nfill, src.Nfill);
    EXPECT_EQ(dst.Nrow, src.Nrow);
    EXPECT_EQ(dst.rowsize, src.rowsize);
    EXPECT_EQ(dst.increment, src.increment);
    EXPECT_EQ(rowsOf(dst), rows);
    // The guard moves to the end of the adopted layout, index 25, far inside the block that was
    // kept.
    EXPECT_EQ(dst.Space[dst.rowsize * dst.Nrow], VectorSpaceGuard);
    for (Row3& r : rows)
        EXPECT_GE(findVectorInCollection(&dst, r.data()), 0);
}

TEST(SortingTest, ZeroIncrementEndsProcess) {
    // The statement runs in a child process, which must end with status 0 and the message on
    // stderr. One row would fit the four allotted, so a zero increment is refused even before
    // growth is needed.
    EXPECT_EXIT(
        {
            VectorSpace s = declareVectorSpace("nostep", 0);
            initVectorCollection(&s, 1, 3);
            int v[1] = {1};
            addVectorToCollection(&s, v);
        },
        testing::ExitedWithCode(0), "Zero increment for nostep");
}

TEST(SortingTest, DamagedGuardIsReported) {
    OwnedVectorSpace sBlock("guarded", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 1, 3);
    // Index 3 * 4 = 12 is the guard itself, the first int after the four rows. The damage is
    // noticed by the next insertion, so the capture starts before that call.
    s.Space[s.rowsize * s.Nrow] = 0; // a write past the last row
    testing::internal::CaptureStderr();
    int v[1] = {1};
    addVectorToCollection(&s, v);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("!!!!! Overflow in allocation of vector space guarded\n"),
              std::string::npos);
    EXPECT_EQ(s.Nfill, 1); // the run goes on
}

TEST(SortingTest, OrderingTiesStayInRowOrder) {
    OwnedVectorSpace sBlock("ties", 10);
    VectorSpace& s = sBlock.space;
    initVectorCollection(&s, 2, 4);
    int rows[][2] = {{3, 0}, {1, 1}, {0, 2}, {0, 0}, {2, 1}};
    for (auto& r : rows)
        addVectorToCollection(&s, r);
    int* order = OrderVectorCollection(&s, sumOrder); // sums 3, 2, 2, 0, 3
    std::vector<int> got(order, order + 5);
    // Row 3 has the least sum; rows 1 and 2 tie at 2 and rows 0 and 4 at 3, and both pairs stay in
    // row order.
    EXPECT_EQ(got, (std::vector<int>{3, 1, 2, 0, 4}));
    EXPECT_EQ(OrderVectorCollection(nullptr, sumOrder), nullptr);

    // Static because the action is passed as a plain function pointer, and a lambda that converts
    // to one cannot capture a local. It is cleared in case the test is repeated in one process.
    static std::vector<int> firsts;
    firsts.clear();
    OrderedActionOnCollection(
        &s,
        [](int, int* row, void*) {
            firsts.push_back(row[0]);
            return 0;
        },
        [](int n, int* a, int* b, void*) { return sumOrder(n, a, b); });
    EXPECT_EQ(firsts, (std::vector<int>{0, 1, 0, 3, 2}));
}

TEST(SortingTest, PlainTableAndDistinctRows) {
    // The counter joins the list of all counters: it lasts as long as the list.
    static AllocCount stat = ALLOC_COUNTER("SortingTest");
    VectorSpace* t = NewVectorSpace(2, 2, 5, &stat, "plain");
    EXPECT_STREQ(t->name, "plain");
    int rows[][2] = {{1, 2}, {3, 4}, {1, 2}, {0, 0}, {3, 4}, {5, 5}};
    for (auto& r : rows)
        addNewVectorToSpace(t, r);
    EXPECT_EQ(t->Nfill, 6); // no look-up: duplicates are appended
    static std::vector<int> seen;
    seen.clear();
    int marker = 42;
    // Repeated rows are passed over, and the remaining ones come in the order of their first
    // appearance: rows 0, 1, 3 and 5. The last argument reaches the action unchanged as data.
    actOnDistinct(
        t,
        [](int size, int* row, void* data) {
            EXPECT_EQ(size, 2);
            EXPECT_EQ(*static_cast<int*>(data), 42);
            seen.push_back(row[0] * 10 + row[1]);
            return 0;
        },
        &marker);
    EXPECT_EQ(seen, (std::vector<int>{12, 34, 0, 55}));
    std::vector<int> Gt(6), Lt(6);
    // Here the tree links are kept in two arrays beside the table, one entry per row. The result
    // is 1 for a row newly linked and 0 for row 2, which equals row 0.
    EXPECT_EQ(AddToIndex(t, 0, Gt.data(), Lt.data()), 1);
    EXPECT_EQ(AddToIndex(t, 1, Gt.data(), Lt.data()), 1);
    EXPECT_EQ(AddToIndex(t, 2, Gt.data(), Lt.data()), 0);
    // The record and its name are charged to the counter given; the rows are not.
    freeVectorCollection(t);
    // The name is reached through the record, so it has to be released before the record. The size
    // from sizeof includes the terminating zero, and the counter returns to zero only if the sizes
    // match what was charged.
    freespace(const_cast<char*>(t->name), sizeof "plain", &stat, "VectorSpace name");
    freespace(t, sizeof(VectorSpace), &stat, "VectorSpace");
    EXPECT_EQ(stat.TotalAlloc, 0u);
}

TEST(SortingTest, CountedCollectionPrintsByDecreasingCount) {
    OwnedVectorSpace sBlock("printed", 10);
    VectorSpace& s = sBlock.space;
    initCountedVectorCollection(&s, 1, 3);
    for (int count : {2, 5, 2}) {
        // Nfill is read before the row is counted in, so the payloads are 20, 51 and 22, and the
        // two rows with count 2 can be told apart in the output.
        s.Space[s.rowsize * s.Nfill] = 10 * count + s.Nfill; // distinct payloads
        addToCountedCollection(&s, count);
    }
    TerminalOutputOn();
    testing::internal::CaptureStdout();
    printCountedVectorCollection(&s);
    std::string out = testing::internal::GetCapturedStdout();
    // The total is the number of rows, 3, and not the sum of the counts, 9. Rows with equal counts
    // keep their row order, 20 before 22.
    EXPECT_EQ(out, "\nTotal number of cases in collection: 3\n\n5 x   (51)\n2 x   (20)\n"
                   "2 x   (22)\n");
    OwnedVectorSpace eBlock("printed empty", 10);
    VectorSpace& e = eBlock.space;
    initCountedVectorCollection(&e, 1, 3);
    testing::internal::CaptureStdout();
    printCountedVectorCollection(&e);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Empty collection\n");
    TerminalOutputOff();
}

TEST(SortingTest, CollectStoresInNamedArea) {
    int* storage = nullptr;
    int fill = 0;
    int a[3] = {1, 2, 3};
    int b[3] = {1, 2, 4};
    // The result is -1 when the row was new and has been stored, otherwise the index of the equal
    // row; fill advances in the first case alone.
    EXPECT_EQ(Collect(&storage, "SortingTestCollect", 3, a, &fill), -1);
    EXPECT_EQ(fill, 1);
    EXPECT_EQ(Collect(&storage, "SortingTestCollect", 3, b, &fill), -1);
    EXPECT_EQ(fill, 2);
    EXPECT_EQ(Collect(&storage, "SortingTestCollect", 3, a, &fill), 0);
    EXPECT_EQ(Collect(&storage, "SortingTestCollect", 3, b, &fill), 1);
    EXPECT_EQ(fill, 2);
    // Rows are packed without links, so row 1 begins at index 3.
    EXPECT_EQ(storage[3], 1);
    EXPECT_EQ(storage[5], 4);
    for (int i = 0; i < 100; i++) { // growth keeps earlier rows
        // No {i, i, i} equals {1, 2, 3} or {1, 2, 4}, so the loop adds exactly 100 rows to the two
        // present, and b must still be found at index 1.
        int v[3] = {i, i, i};
        Collect(&storage, "SortingTestCollect", 3, v, &fill);
    }
    EXPECT_EQ(fill, 102);
    EXPECT_EQ(Collect(&storage, "SortingTestCollect", 3, b, &fill), 1);
    EXPECT_EQ(Collect(&storage, "SortingTestCollect", 0, b, &fill), 0);
}

TEST(SortingTest, CharRowsInsertOnceAndLinkBytes) {
    CharVectorSpace s = declareCharVectorSpace("bytes", 4);
    initCharVectorCollection(&s, 2, 2);
    const char rows[][2] = {{'b', 'a'}, {'a', 'z'}, {'b', 'a'}, {'c', 'c'}, {'a', 'z'}};
    for (auto& r : rows) {
        // Computed anew for each row: the three rows first allotted cannot hold the fifth payload,
        // which is written to row 3, so the block has been enlarged by then.
        char* scratch = s.Space + s.rowsize * s.Nfill;
        scratch[0] = r[0];
        scratch[1] = r[1];
        addToCharCollection(&s);
    }
    EXPECT_EQ(s.Nfill, 3);
    EXPECT_EQ(s.Space[s.rowsize * s.Nrow], 'z');
    // Row 0 is the root; 'a','z' hangs to its less side, 'c','c' to its greater side.
    EXPECT_EQ(static_cast<signed char>(s.Space[2]), 1);
    EXPECT_EQ(static_cast<signed char>(s.Space[3]), 2);
    freeVectorCollection(&s);
    EXPECT_EQ(s.Space, nullptr);
}

TEST(SortingTest, NamedVectorArrayKeepsDistinctVectors) {
    VectorArray* v = initVectorArray("SortingTestArray", 16, nullptr, nullptr);
    ASSERT_NE(v, nullptr);
    // The first two ints identify a vector of three, and the third is carried along as data. The
    // array has to exist under this name already, since an unknown name gives null, as checked at
    // the end.
    ASSERT_NE(resetVectorArray("SortingTestArray", 2, 3, 0), nullptr);
    int rows[][3] = {{2, 1, 9}, {1, 5, 8}, {2, 1, 7}, {0, 0, 6}, {3, 3, 5}, {1, 5, 4}};
    for (auto& r : rows)
        addVectorToArray(v, r);
    EXPECT_EQ(v->fill, 4); // two rows equal on their first two entries
    int probe[3] = {1, 5, 0};
    int* found = findVectorInArray(v, probe);
    ASSERT_NE(found, nullptr);
    // Two vectors begin with 1, 5, and the first one stored wins: its third entry is 8, while the
    // later 4 was dropped.
    EXPECT_EQ(found[2], 8);
    int missing[3] = {1, 6, 0};
    EXPECT_EQ(findVectorInArray(v, missing), nullptr);
    for (int i = 0; i < 40; i++) { // growth past the first block
        int r[3] = {10 + i, 0, i};
        addVectorToArray(v, r);
    }
    EXPECT_EQ(v->fill, 44);
    // Searched again instead of reusing the earlier pointer, which need not survive growth of the
    // array.
    EXPECT_NE(findVectorInArray(v, probe), nullptr);
    EXPECT_EQ(findNamedVectorArray("SortingTestArray"), v);
    EXPECT_EQ(findVectorArray(nullptr, "x"), nullptr);
    EXPECT_EQ(resetVectorArray("SortingTestNoSuchArray", 1, 1, 0), nullptr);
}

TEST(SortingTest, PiecewiseComparisonOrdersByRunSums) {
    int labels[4] = {0, 0, 1, 1};
    int a[4] = {1, 1, 0, 5};
    int b[4] = {2, 0, 9, 9};
    int c[4] = {0, 3, 0, 0};
    // The larger run sum comes first, so the sign is the reverse of a plain numeric comparison: 1
    // means that a goes after b.
    EXPECT_EQ(pcwComp(4, a, b, labels), 1);  // run sums 2 = 2, then 5 < 18
    EXPECT_EQ(pcwComp(4, c, a, labels), -1); // first run: 3 > 2
    EXPECT_EQ(pcwComp(4, a, c, labels), 1);
    int d[4] = {1, 1, 2, 3};
    // Both have run sums 2 and 5, so the decision falls to the entry-by-entry comparison, which
    // meets the first difference at the third entry, 0 against 2.
    EXPECT_EQ(pcwComp(4, a, d, labels), compareVec(4, a, d)); // all run sums equal
}

} // namespace
