// Invariants given as matrices on A1 at levels 4 and 10 (field 2j is l = j, field 2j+1 is
// l = k - j): the two text notations, the S-commutator check against the A-D-E invariants worked
// out by hand, and the records made from a matrix.
#include "InvariantsTestHelpers.h"

#include "modular/Invariants.h"
#include "modular/Modular.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

using namespace invtest;

namespace {

// Follows a matrix from its text through the check against S into a stored record and back.
// buildMatrix gives an N x N array for the current theory, or null with a message. checkInvariant
// needs initSMATRIX to have run for that theory. makeExceptionalBulkInvariant condenses the array
// into a record, which dense expands again for comparison.
class ExceptionalTest : public InvariantsTest {};

using Entries = std::map<std::pair<int, int>, int>;

// The non-zero entries of the N x N matrix Z.
Entries entries(const int* Z, int N) {
    Entries e;
    for (int a = 0; a < N; a++)
        for (int b = 0; b < N; b++)
            if (Z[a * N + b])
                e[{a, b}] = Z[a * N + b];
    return e;
}

// Starts from the identity. A change to 0 erases the cell instead of storing a zero, because the
// maps made by entries hold no zeros and would otherwise compare unequal.
Entries diagonalExcept(int N, const Entries& changes) {
    Entries e;
    for (int a = 0; a < N; a++)
        e[{a, a}] = 1;
    for (const auto& [k, v] : changes) {
        if (v)
            e[k] = v;
        else
            e.erase(k);
    }
    return e;
}

TEST_F(ExceptionalTest, TextNotationsGiveTheirMatrices) {
    useTheory(1, 1, 4);
    struct Case {
        const char* text;
        Entries expected;
    };
    // In a cycle each label is the row and the next one its column, the last returning to the
    // first: <1,2,3> sets (1,2), (2,3) and (3,1). Fields named in no cycle, here 0 and 4, keep
    // their diagonal 1.
    for (const Case& c : {
             // The left bracket gives rows and the right one columns, so 2*(1)(2) fills (1,2) and
             // not (2,1). Repeats and factors multiply: (0+0)^2 puts 2 * 2 = 4 at (0,0), and
             // 3*(2*1)*(0+4) puts 3 * 2 = 6 at (1,0) and (1,4). A trailing plus is accepted.
             Case{"(0+3)^2+2*(1)(2)",
                  {{{0, 0}, 1}, {{0, 3}, 1}, {{3, 0}, 1}, {{3, 3}, 1}, {{1, 2}, 2}}},
             Case{"(0+0)^2", {{{0, 0}, 4}}},
             Case{"(0+1)^2+2*(4)^2+",
                  {{{0, 0}, 1}, {{0, 1}, 1}, {{1, 0}, 1}, {{1, 1}, 1}, {{4, 4}, 2}}},
             Case{"3*(2*1)*(0+4)", {{{1, 0}, 6}, {{1, 4}, 6}}},
             Case{"2147483647*(0)(0)", {{{0, 0}, 2147483647}}},
             Case{"<1,2><3,4>", diagonalExcept(5, {{{1, 1}, 0},
                                                   {{2, 2}, 0},
                                                   {{3, 3}, 0},
                                                   {{4, 4}, 0},
                                                   {{1, 2}, 1},
                                                   {{2, 1}, 1},
                                                   {{3, 4}, 1},
                                                   {{4, 3}, 1}})},
             Case{"<1,2,3>", diagonalExcept(5, {{{1, 1}, 0},
                                                {{2, 2}, 0},
                                                {{3, 3}, 0},
                                                {{1, 2}, 1},
                                                {{2, 3}, 1},
                                                {{3, 1}, 1}})},
         }) {
        const int* Z = buildMatrix(c.text);
        ASSERT_NE(Z, nullptr) << c.text;
        EXPECT_EQ(entries(Z, 5), c.expected) << c.text;
    }
}

TEST_F(ExceptionalTest, MalformedTextsGiveNoMatrix) {
    useTheory(1, 1, 4);
    struct Case {
        const char* text;
        const char* message;
    };
    // Level 4 has the labels 0 to 4, so 5 and 7 are already too large. The limit on entries
    // applies to the sum over terms: 1 + 2147483647 at (0,0) is one more than an int holds.
    for (const Case& c :
         {Case{"<3>", "Non-numerical label"}, Case{"<1,5>", "out of range"},
          Case{"<1,2>x", "Syntax error"}, Case{"<1,2;", "Syntax error"},
          Case{"(0)", "Missing anti-holomorphic factor"},
          Case{"(0)^3", "Missing anti-holomorphic factor"},
          Case{"(0)(1)x(2)^2", "Syntax error: unexpected x"}, Case{"(0+a)^2", "Invalid character"},
          Case{"(7)^2", "Label 7 out of range"}, Case{"2(0)^2", "Syntax error"},
          // Numbers beyond int are refused, not wrapped onto a small label or entry.
          Case{"(4294967296)^2", "Label 4294967296 out of range"},
          Case{"(0)(0)+2147483647*(0)(0)", "Multiplicity of (0,0) too large"},
          Case{"(0)(2147483648*4)", "Multiplicity of (0,4) too large"},
          Case{"(0)(0)+4294967297*(0)(0)", "Multiplicity factor 4294967297 too large"}}) {
        // Starting from a non-null value that is never dereferenced proves that the null comes
        // from the call.
        const int* Z = reinterpret_cast<const int*>(1);
        const auto [out, err] = outputOf([&] { Z = buildMatrix(c.text); });
        EXPECT_EQ(Z, nullptr) << c.text;
        // The message may arrive on either stream, so both are searched.
        EXPECT_NE((out + err).find(c.message), std::string::npos) << c.text << ": " << out << err;
    }
}

// The rejected texts are near misses: D4 with its fixed point l = 2 counted once instead of twice,
// l = 0 joined to l = 1, whose weight 1/8 is no integer, and the level 10 permutation with just
// one of its two exchanges.
TEST_F(ExceptionalTest, CheckSeparatesInvariantsFromOtherMatrices) {
    struct Case {
        int level;
        const char* text;
        int invariant;
    };
    // D4: |l0+l4|^2 + 2|l2|^2; E6 on level 10: |l0+l6|^2 + |l3+l7|^2 + |l4+l10|^2; the
    // permutation l 1 <-> 9, 3 <-> 7 of level 10.
    for (const Case& c : {Case{4, "(0+1)^2+2*(4)^2", 1}, Case{4, "(0+2)^2", 0},
                          Case{4, "(0+1)^2+(4)^2", 0}, Case{10, "(0+9)^2+(6+7)^2+(1+8)^2", 1},
                          Case{10, "<2,3><6,7>", 1}, Case{10, "<2,3>", 0}}) {
        useTheory(1, 1, c.level);
        // The S matrix belongs to one theory, so it is computed again after each change of level.
        initSMATRIX();
        const int* Z = buildMatrix(c.text);
        ASSERT_NE(Z, nullptr);
        int verdict = -1;
        outputOf([&] { verdict = checkInvariant(Z, 10); });
        EXPECT_EQ(verdict, c.invariant) << "level " << c.level << ": " << c.text;
    }
}

TEST_F(ExceptionalTest, BuiltInInvariantsHaveTheirSizes) {
    struct Case {
        int type, rank, level, mode, entries;
    };
    // E6, E7, E8 and their counterparts on the N=2 blocks of the same levels.
    for (const Case& c :
         {Case{1, 1, 10, 1, 12}, Case{1, 1, 16, 2, 17}, Case{1, 1, 28, 3, 32},
          Case{1, 1, 10, 0, 11}, Case{27, 2, 10, 4, 288}, Case{27, 2, 16, 5, 612}}) {
        useTheory(c.type, c.rank, c.level);
        parameter("Autostore") = 1;
        // The theory's diagonal invariant is already counted here, so it is the difference that
        // shows whether a new one was stored.
        const int before = TotalInvariants();
        outputOf([&] { buildExceptionalInvariant(c.mode); });
        BulkInvariant* stored = getLastBulkInvariant();
        // Sums all entries of the matrix. E6 has three blocks of two fields, 3 * 4 = 12, and E8
        // two blocks of four, 2 * 16 = 32.
        int total = 0;
        for (const auto& row : dense(stored))
            for (int z : row)
                total += z;
        if (c.mode == 0) {
            EXPECT_EQ(TotalInvariants(), before) << "the diagonal invariant is stored already";
        } else {
            EXPECT_EQ(TotalInvariants(), before + 1) << c.level;
            EXPECT_EQ(total, c.entries) << c.level;
            EXPECT_EQ(stored->symmetric, 1);
        }
    }
}

TEST_F(ExceptionalTest, RecordsHoldAVacuumColumnLargerThanTheFieldCount) {
    useTheory(1, 1, 4);
    // Column 0 sums to 6 on 5 fields; rows carry their gcd as multiplicity.
    const int* Z = buildMatrix("3*(0+1)^2+2*(2)(3+4)");
    ASSERT_NE(Z, nullptr);
    std::unique_ptr<BulkInvariant> bi(allocNewBulkInvariant(nullptr));
    // Row 0 holds 3 and 3, so its multiplicity is 3; row 2 holds 2 and 2, giving 2. The diagonal
    // adds up to 3 + 3 = 6 Ishibashi labels. Entry (2,3) is 2 while (3,2) is 0, so the record is
    // not symmetric.
    makeExceptionalBulkInvariant(Z, bi.get(), 0, 0);
    EXPECT_EQ(std::vector<int>(bi->left_extension, bi->left_extension + bi->left_extension_size),
              (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(bi->multiplicity[0], 3);
    EXPECT_EQ(bi->multiplicity[2], 2);
    EXPECT_EQ(bi->IshibashiLabelCount, 6);
    EXPECT_EQ(bi->symmetric, 0);
    Matrix expected(5, std::vector<int>(5, 0));
    for (const auto& [k, v] : entries(Z, 5))
        expected[k.first][k.second] = v;
    EXPECT_EQ(dense(bi.get()), expected);
    std::unique_ptr<BulkInvariant> copy(allocNewBulkInvariant(nullptr));
    // The extension list has 6 entries on 5 fields, so a copy sized by the number of fields would
    // lose the last one.
    copyBulkInvariant(copy.get(), bi.get());
    EXPECT_EQ(dense(copy.get()), expected);
    EXPECT_EQ(
        std::vector<int>(copy->left_extension, copy->left_extension + copy->left_extension_size),
        (std::vector<int>{0, 0, 0, 1, 1, 1}));
}

} // namespace
