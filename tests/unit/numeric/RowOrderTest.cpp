// Ordering a collection's rows: equal rows stay in row order, exactly as a selection of the first
// least row left orders them pass after pass, and the comparisons grow as n log n, not n^2.
#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int Width = 3;

// The order of the selection: each pass holds the first row left and takes instead every later
// row left that comes strictly before the one held.
std::vector<int> selectionOrder(VectorSpace& s, VECCOMP cmp) {
    const int n = s.Nfill;
    std::vector<bool> done(static_cast<std::size_t>(n), false);
    std::vector<int> order;
    for (int pass = 0; pass < n; pass++) {
        int best = -1;
        for (int r = 0; r < n; r++)
            if (!done[static_cast<std::size_t>(r)] &&
                (best < 0 || cmp(s.id_size, rowOf(&s, r), rowOf(&s, best)) < 0))
                best = r;
        done[static_cast<std::size_t>(best)] = true;
        order.push_back(best);
    }
    return order;
}

int lexicographic(int size, int* a, int* b) {
    return compareVec(size, a, b);
}

int bySum(int size, int* a, int* b) {
    int sa = 0, sb = 0;
    for (int i = 0; i < size; i++) {
        sa += a[i];
        sb += b[i];
    }
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

int firstColumnDescending(int, int* a, int* b) {
    return a[0] > b[0] ? -1 : (a[0] < b[0] ? 1 : 0);
}

int allEqual(int, int*, int*) {
    return 0;
}

// n rows of values below `range`, appended without look-up so that duplicates stay.
void fillRows(VectorSpace& s, int n, int range, unsigned seed) {
    initVectorCollection(&s, Width, 4);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(0, range - 1);
    for (int r = 0; r < n; r++) {
        std::array<int, Width + 2> row{};
        for (int k = 0; k < Width; k++)
            row[static_cast<std::size_t>(k)] = value(gen);
        row[Width] = row[Width + 1] = -1;
        addNewVectorToSpace(&s, row.data());
    }
}

VECCOMP currentOrder = nullptr;
std::vector<int> visited;

int visitedComparison(int size, int* a, int* b, void*) {
    return currentOrder(size, a, b);
}

// The rows the ordered action visits, by row number.
std::vector<int> visitOrder(VectorSpace& s, VECCOMP cmp) {
    static VectorSpace* table = nullptr;
    table = &s;
    currentOrder = cmp;
    visited.clear();
    OrderedActionOnCollection(
        &s,
        [](int, int* row, void*) {
            visited.push_back(static_cast<int>((row - table->Space) / table->rowsize));
            return 0;
        },
        visitedComparison);
    return visited;
}

struct OrderCase {
    const char* name;
    VECCOMP cmp;
    int idSize; // leading columns compared
    int range;  // values per column: few values, many equal rows
};

TEST(RowOrderTest, EqualRowsKeepTheSelectionOrder) {
    const OrderCase cases[] = {
        {"whole rows, duplicates", lexicographic, Width, 3},
        {"two of three columns", lexicographic, 2, 2},
        {"by sum", bySum, Width, 4},
        {"first column, descending", firstColumnDescending, Width, 5},
        {"all equal", allEqual, Width, 3},
        {"wide values", lexicographic, Width, 1000},
    };
    for (const OrderCase& c : cases)
        for (int n : {0, 1, 2, 3, 9, 64, 300})
            for (unsigned seed : {1u, 2u}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << n << " rows, seed " << seed);
                OwnedVectorSpace table("row order", 10);
                VectorSpace& s = table.space;
                fillRows(s, n, c.range, seed);
                setIdentificationSize(&s, c.idSize);
                const std::vector<int> expected = selectionOrder(s, c.cmp);
                const int* order = OrderVectorCollection(&s, c.cmp);
                ASSERT_NE(order, nullptr);
                EXPECT_EQ(std::vector<int>(order, order + n), expected);
                EXPECT_EQ(visitOrder(s, c.cmp), expected);
            }
}

long long comparisons = 0;

int countedLexicographic(int size, int* a, int* b) {
    comparisons++;
    return compareVec(size, a, b);
}

// A filter orders tens of thousands of rows after each spectrum it finds: a selection compares
// n^2 / 2 pairs, which is what made it slow; an ordering by merges needs about n log2 n.
TEST(RowOrderTest, ComparisonsGrowAsNLogN) {
    const int n = 1 << 12;
    OwnedVectorSpace table("many rows", 10);
    VectorSpace& s = table.space;
    fillRows(s, n, 1 << 20, 3);
    const long long bound = 2LL * n * static_cast<long long>(std::log2(n));
    comparisons = 0;
    const int* order = OrderVectorCollection(&s, countedLexicographic);
    EXPECT_LE(comparisons, bound);
    for (int i = 1; i < n; i++)
        ASSERT_LE(compareVec(Width, rowOf(&s, order[i - 1]), rowOf(&s, order[i])), 0);
    comparisons = 0;
    visitOrder(s, countedLexicographic);
    EXPECT_LE(comparisons, bound);
}

} // namespace
