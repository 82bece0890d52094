// What an operation's result is told as follows from its matrix alone: where it is the matrix of a
// simple-current invariant, it is told as such an invariant, with the currents and labels that
// one of the invariants of that matrix has when built by its number, whatever is stored. On
// A1_4 x A1_4 x A1_2, whose currents fix fields (the spin-1 fields of A1_4), so that pairs of its
// invariants go through several currents of the centre at once, and one matrix may be that of
// several groups.
#include "SmallProductTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace invtest;

namespace {

using ToldByMatrix = SmallProductTest;

// The currents of the group and the labels.
using Told = std::pair<std::vector<int>, int>;

Told toldOf(const BulkInvariant* bi) {
    std::vector<int> currents(bi->MD->map.X, bi->MD->map.X + bi->MD->dg->Order);
    std::sort(currents.begin(), currents.end());
    return {currents, bi->IshibashiLabelCount};
}

// Each invariant of a number, given as a bare matrix (as an operation makes it), is told as an
// invariant of a number with that matrix.
TEST_F(ToldByMatrix, EveryMatrixOfANumberIsToldAsAnInvariantOfANumber) {
    std::map<Matrix, std::set<Told>> byNumber;
    for (int k = 1;; k++) {
        bool built = false;
        outputOf([&] { built = buildInvariant(std::to_string(k).c_str(), 1) == 0; });
        if (!built)
            break;
        ASSERT_EQ(current()->simpleCurrentInvariant, 1) << k;
        byNumber[dense(current())].insert(toldOf(current()));
    }
    EXPECT_EQ(byNumber.size(), 11u) << "the distinct invariants";
    int told = 0;
    for (const auto& [Z, numbered] : byNumber) {
        // A group whose invariant is the diagonal one: told as the diagonal invariant.
        if (Z == identity(static_cast<int>(Z.size())))
            continue;
        std::unique_ptr<BulkInvariant> bare = fromMatrix(Z);
        bool simple = false;
        outputOf([&] { simple = tellAsSimpleCurrentInvariant(bare.get()); });
        EXPECT_TRUE(simple) << "the invariant of " << numbered.begin()->first.size()
                            << " currents with " << numbered.begin()->second << " labels";
        if (!simple)
            continue;
        told++;
        EXPECT_EQ(dense(bare.get()), Z);
        EXPECT_TRUE(numbered.contains(toldOf(bare.get())))
            << "told with " << toldOf(bare.get()).first.size() << " currents and "
            << toldOf(bare.get()).second << " labels";
    }
    EXPECT_EQ(told, 10);
}

} // namespace
