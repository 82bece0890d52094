/*
 * Pins down the int-array permutation routines by exact results: products, inverses, cycle text,
 * generation, closure and label-respecting rearrangements. Results that come back as a VectorSpace
 * are turned into plain vectors by rowsOf, so a test can compare contents and row order in one
 * expression. Messages on the error stream are collected by errorsOf, and the tests for ten
 * objects also place a file in a temporary home directory, because that size consults the manual
 * permutations file. The home object has to exist before the generator is called.
 */
#include "numeric/Permutations.h"

#include "base/Error.h"
#include "numeric/Sorting.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::stdoutOf;

using Rows = std::vector<std::vector<int>>;

// Copies the first id_size ints of the Nfill used rows. A row is rowsize ints long, which can
// exceed id_size, so the step and the copied width are kept apart. P must not be null, so results
// that may be null are compared directly instead.
Rows rowsOf(const VectorSpace* P) {
    Rows rows;
    const int n = P->id_size;
    for (int r = 0; r < P->Nfill; ++r) {
        const int* row = P->Space + static_cast<std::size_t>(P->rowsize) * r;
        rows.emplace_back(row, row + n);
    }
    return rows;
}

// Sorts a copy and expects value i at index i, which rules out gaps, repeats and values out of
// range together: {0, 0, 2} fails at index 1. An empty vector passes.
bool isPermutation(const std::vector<int>& p) {
    std::vector<int> sorted = p;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i)
        if (sorted[i] != i)
            return false;
    return true;
}

// Returns what f writes to stderr. GoogleTest allows one stderr capture at a time, so calls must
// not be nested in each other, though one may sit inside a stdout capture.
template <class F> std::string errorsOf(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// A HOME of its own for the manual permutations file "~/MP", restored afterwards.
class ManualFileHome {
public:
    // The path is handed over with its tilde, and the messages expected below show it in the same
    // form.
    ManualFileHome() { setManualPermutations("~/MP"); }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before a generator reads it.
    void write(const std::string& text) const { std::ofstream(home_.path() + "/MP") << text; }

private:
    testsupport::TempHome home_{"tarvik_perm"};
};

TEST(PermutationsTest, ProductsAndInverses) {
    int A[] = {1, 2, 0}, B[] = {1, 0, 2}, C[3];
    // The product is C[i] = A[B[i]], B being applied first: C[0] = A[1] = 2. The other order would
    // give {0, 2, 1}.
    multiplyPermutations(3, A, B, C);
    EXPECT_EQ(std::vector<int>(C, C + 3), (std::vector<int>{2, 1, 0}));
    // Writing straight into A would spoil entries still to be read: A[0] = A[1] = 2, and then A[1]
    // = A[0] would read the new 2 instead of the old 1.
    multiplyPermutations(3, A, B, A); // the result may overwrite an argument
    EXPECT_EQ(std::vector<int>(A, A + 3), (std::vector<int>{2, 1, 0}));

    char a[] = {1, 2, 0}, b[] = {1, 0, 2}, c[3];
    multiplyCharPermutations(3, a, b, c);
    EXPECT_EQ(std::vector<char>(c, c + 3), (std::vector<char>{2, 1, 0}));

    int P[] = {2, 0, 1}, Q[3];
    // The inverse satisfies Q[P[i]] = i: P[0] = 2 gives Q[2] = 0.
    inversePermutation(3, P, Q);
    EXPECT_EQ(std::vector<int>(Q, Q + 3), (std::vector<int>{1, 2, 0}));
    int R[5] = {3, 0, 4, 1, 2}, S[5], T[5];
    inversePermutation(5, R, S);
    multiplyPermutations(5, R, S, T);
    EXPECT_EQ(std::vector<int>(T, T + 5), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(PermutationsTest, InverseOfANonPermutationReportsTheMissingValue) {
    int A[] = {0, 0, 1}, B[3];
    std::string err = errorsOf([&] { inversePermutation(3, A, B); });
    // Value 0 occurs at positions 0 and 1 and the first is kept; value 1 is at position 2; value 2
    // occurs nowhere and gets -1.
    EXPECT_EQ(std::vector<int>(B, B + 3), (std::vector<int>{0, 2, -1}));
    EXPECT_NE(err.find("Non-invertible permutation"), std::string::npos);
    // The 7 lies outside 0 .. 1 and must not be used as an index into C. Nothing then maps to 0,
    // hence C[0] = -1.
    int outside[] = {7, 1}, C[2];
    errorsOf([&] { inversePermutation(2, outside, C); });
    EXPECT_EQ(std::vector<int>(C, C + 2), (std::vector<int>{-1, 1}));
}

TEST(PermutationsTest, SmallChecks) {
    struct Case {
        std::vector<int> p;
        int involution, fixed;
    };
    // An involution undoes itself when applied twice, which the empty permutation does trivially,
    // whereas the 3-cycle {1, 2, 0} does not. {3, 2, 1, 0} is an involution without a fixed entry.
    for (Case c : {Case{{}, 1, 0}, Case{{0, 1, 2}, 1, 3}, Case{{1, 0, 2}, 1, 1},
                   Case{{1, 2, 0}, 0, 0}, Case{{3, 2, 1, 0}, 1, 0}}) {
        EXPECT_EQ(InvolutionCheck(static_cast<int>(c.p.size()), c.p.data()), c.involution);
        EXPECT_EQ(countFixedEntries(static_cast<int>(c.p.size()), c.p.data()), c.fixed);
    }
    int id0[] = {1, 1, 2, 1}, id1[] = {0, 0, 0, 5}, id2[4];
    // Two positions share a result when they agree in both labelings, and the result is the first
    // such position. The pairs are (1,0), (1,0), (2,0), (1,5), giving 0, 0, 2, 3.
    multiplyIds(4, id0, id1, id2);
    EXPECT_EQ(std::vector<int>(id2, id2 + 4), (std::vector<int>{0, 0, 2, 3}));

    int A[] = {10, 11, 12, 13, 14}, B[5];
    // Only the first three entries rotate: direction 1 takes B[i] from A[(i + 1) % 3], direction
    // -1 from the entry before, and positions 3 and 4 are copied unchanged.
    cyclicPermutation(5, 3, A, B, 1);
    EXPECT_EQ(std::vector<int>(B, B + 5), (std::vector<int>{11, 12, 10, 13, 14}));
    cyclicPermutation(5, 3, A, B, -1);
    EXPECT_EQ(std::vector<int>(B, B + 5), (std::vector<int>{12, 10, 11, 13, 14}));
}

TEST(PermutationsTest, CyclicDecomposition) {
    struct Case {
        std::vector<int> p;
        const char* text;
    };
    // A cycle starts at the least index not yet written and follows p: in {2, 0, 1, 4, 3}, 0 goes
    // to 2, 2 to 1 and 1 back to 0. Fixed entries are written too, and the text starts with a
    // space even when empty.
    for (Case c : {Case{{1, 0, 2}, " (0,1)(2)"}, Case{{0, 1}, " (0)(1)"},
                   Case{{2, 0, 1, 4, 3}, " (0,2,1)(3,4)"},
                   Case{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}, " (0,1,2,3,4,5,6,7,8,9,10,11)"},
                   Case{{}, " "}})
        EXPECT_STREQ(cyclicDecomposition(static_cast<int>(c.p.size()), c.p.data()), c.text);
    // A cycle also ends at an entry already written (1 leads to 0) or outside the range (2 leads
    // to 5), so bad input still terminates.
    int broken[] = {0, 0, 5};
    EXPECT_STREQ(cyclicDecomposition(3, broken), " (0)(1)(2)");
}

TEST(PermutationsTest, AllPermutationsOfThreeInGenerationOrder) {
    // The row order is part of the expectation, not just the set; the class tables tested further
    // down list three objects in the same order.
    EXPECT_EQ(rowsOf(generateAllPermutations(3)),
              (Rows{{0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}}));
    VectorSpace* none = generateAllPermutations(0);
    // Zero objects have one arrangement, the empty one, so the count is 1 and not 0.
    EXPECT_EQ(none->Nfill, 1);
    EXPECT_EQ(rowsOf(generateAllPermutations(1)), (Rows{{0}}));
}

TEST(PermutationsTest, AllPermutationsOfFiveAreDistinct) {
    Rows rows = rowsOf(generateAllPermutations(5));
    EXPECT_EQ(rows.size(), 120u);
    // Distinctness and count together prove completeness: 120 different permutations of five
    // objects are all 5! of them.
    EXPECT_EQ(std::set<std::vector<int>>(rows.begin(), rows.end()).size(), 120u);
    for (const auto& r : rows)
        EXPECT_TRUE(isPermutation(r));
    EXPECT_EQ(rows[0], (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(PermutationsTest, TenObjectsWithoutManualFileFixTheLastPosition) {
    ManualFileHome home;
    VectorSpace* P = nullptr;
    std::string err = errorsOf([&] { P = generateAllPermutations(10); });
    EXPECT_NE(err.find("Could not open file \"~/MP\""), std::string::npos);
    // Without the file nine objects are permuted and the tenth stays: 9! = 362880 rows instead of
    // 10! = 3628800.
    ASSERT_EQ(P->Nfill, 362880);
    for (int r = 0; r < P->Nfill; ++r)
        ASSERT_EQ(P->Space[static_cast<std::size_t>(P->rowsize) * r + 9], 9);
}

TEST(PermutationsTest, TenObjectsFromTheManualFile) {
    ManualFileHome home;
    home.write("1 2 3 4 5 6 7 8 9 0\n");
    VectorSpace* P = nullptr;
    // The terminal setting is shared by the whole process, so it is remembered here and put back
    // after the run that needs the message printed.
    const int terminal = OutputStatus();
    TerminalOutputOn();
    std::string out = stdoutOf([&] { errorsOf([&] { P = generateAllPermutations(10); }); });
    if (!terminal)
        TerminalOutputOff();
    EXPECT_NE(out.find("Reading manual permutations from file ~/MP\n"), std::string::npos);
    Rows rows = rowsOf(P);
    ASSERT_EQ(rows.size(), 10u);
    // The powers of the 10-cycle: i -> i + s.
    std::set<std::vector<int>> expected;
    // The file gives just the shift by one; closing it under products adds the others, up to s = 9
    // and the identity s = 0.
    for (int s = 0; s < 10; ++s) {
        std::vector<int> p(10);
        for (int i = 0; i < 10; ++i)
            p[i] = (i + s) % 10;
        expected.insert(p);
    }
    EXPECT_EQ(std::set<std::vector<int>>(rows.begin(), rows.end()), expected);
}

// Lines that are no permutation of 0 .. 9 would make the closure index outside its rows: each
// is reported and skipped, and the good line still counts.
TEST(PermutationsTest, BadManualFileLinesAreRejected) {
    ManualFileHome home;
    home.write("0 1 2 3 4 5 6 7 8 99\n"
               "\n"
               "0 0 1 2 3 4 5 6 7 8\n"
               "1 0 2 3 4 5 6 7 8 9\n"
               "0 1 2 x 4 5 6 7 8 9\n"
               "0 1 2\n"
               "0 1 2 3 4 5 6 7 8 9 10\n"
               "-1 1 2 3 4 5 6 7 8 0\n");
    VectorSpace* P = nullptr;
    std::string err;
    stdoutOf([&] { err = errorsOf([&] { P = generateAllPermutations(10); }); });
    // Numbering skips the blank line, so the good line \"1 0 2 ...\" is number 3 although it is
    // the fourth line of text. The bad ones fail by a value too large, a repeat, a non-number, too
    // few, too many and a negative value.
    for (int bad : {1, 2, 4, 5, 6, 7})
        EXPECT_NE(err.find("Permutation " + std::to_string(bad) +
                           " of the manual permutations file ~/MP is not a permutation of 0 .. 9"),
                  std::string::npos)
            << bad << "\n"
            << err;
    EXPECT_EQ(err.find("Permutation 3 of"), std::string::npos);
    // The one accepted line swaps 0 and 1 and is its own inverse, so the closure holds just the
    // identity and that swap.
    EXPECT_EQ(rowsOf(P), (Rows{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}}));
}

TEST(PermutationsTest, ReadPermutationLine) {
    FILE* f = std::tmpfile();
    std::fputs("  3 1 2  \n\n\t\n2 1\n4 5 6", f);
    // C requires repositioning between writing a stream and reading it; here it also returns to
    // the first line.
    std::rewind(f);
    int v[3];
    EXPECT_EQ(readPermutationLine(f, v, 3), 0);
    EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{3, 1, 2}));
    // Blank and whitespace-only lines are passed over, so this call reaches \"2 1\", which has two
    // numbers instead of three. The results are 0 for a full line, 1 for an unusable one and -1 at
    // the end of the file.
    EXPECT_EQ(readPermutationLine(f, v, 3), 1);
    EXPECT_EQ(readPermutationLine(f, v, 3), 0); // the last line needs no newline
    EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(readPermutationLine(f, v, 3), -1);
    std::fclose(f);
}

TEST(PermutationsTest, ClosureGeneratesTheSymmetricGroup) {
    OwnedVectorSpace PBlock("closure test", 10);
    VectorSpace& P = PBlock.space;
    initVectorCollection(&P, 4, 4);
    int id[] = {0, 1, 2, 3}, cycle[] = {1, 2, 3, 0}, swap[] = {1, 0, 2, 3};
    addVectorToCollection(&P, id);
    addVectorToCollection(&P, cycle);
    ClosePermutations(&P);
    EXPECT_EQ(P.Nfill, 4); // the cyclic group of order 4
    // The closed set is extended in place, so it must be closed again: the 4-cycle and a swap of
    // two neighbours generate all 4! = 24 permutations.
    addVectorToCollection(&P, swap);
    ClosePermutations(&P);
    EXPECT_EQ(P.Nfill, 24);
}

TEST(PermutationsTest, LabelPreservingRearrangements) {
    int vector[] = {5, 6, 7}, identical[] = {0, 0, 1};
    // Equal labels mark positions whose values may be exchanged. Positions 0 and 1 share label 0,
    // so 5 and 6 swap while 7 stays.
    EXPECT_EQ(rowsOf(generatePermutations(3, -1, vector, identical, 100)),
              (Rows{{5, 6, 7}, {6, 5, 7}}));
    EXPECT_EQ(rowsOf(generatePermutations(3, 0, vector, identical, 100)), (Rows{{5, 6, 7}}));
    // The last argument limits the number of rows: two rearrangements do not fit in one, and the
    // result is null rather than a shortened table.
    EXPECT_EQ(generatePermutations(3, -1, vector, identical, 1), nullptr);

    int four[] = {1, 2, 3, 4}, same[] = {0, 0, 0, 0};
    Rows rows = rowsOf(generatePermutations(4, -1, four, same, 1000));
    EXPECT_EQ(rows.size(), 24u);
    int repeated[] = {1, 1, 2, 2};
    EXPECT_EQ(generatePermutations(4, -1, repeated, same, 1000)->Nfill, 6); // 4! / (2! 2!)
}

TEST(PermutationsTest, PermutationsInsideLabelClasses) {
    int id[] = {0, 1, 0, 1};
    // Positions 0 and 2 form one class, 1 and 3 the other, giving 2! * 2! = 4 rows. The first
    // class runs fastest and the identity comes first.
    EXPECT_EQ(rowsOf(generateSubPermutations(4, id)),
              (Rows{{0, 1, 2, 3}, {2, 1, 0, 3}, {0, 3, 2, 1}, {2, 3, 0, 1}}));
    int classes[] = {4, 9, 4, 4, 9, 1};
    Rows rows = rowsOf(generateSubPermutations(6, classes));
    EXPECT_EQ(rows.size(), 12u); // 3! * 2!
    for (const auto& p : rows) {
        EXPECT_TRUE(isPermutation(p));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(classes[p[i]], classes[i]);
    }
}

TEST(PermutationsTest, ClassPermutations) {
    int distinct[] = {0, 1, 2};
    // When no label is repeated, or there are no positions, there is nothing to permute and the
    // result is null instead of an empty list.
    EXPECT_EQ(getSubPermutations(3, distinct), nullptr);
    EXPECT_EQ(getSubPermutations(0, distinct), nullptr);
    int labels[] = {7, 7, 7, 3};
    VectorSpace** classes = nullptr;
    std::string out = stdoutOf([&] { classes = getSubPermutations(4, labels); });
    ASSERT_NE(classes, nullptr);
    ASSERT_NE(classes[0], nullptr);
    // The list ends with a null pointer. Label 3 occurs once and gets no table, so the end follows
    // the table for label 7 directly.
    EXPECT_EQ(classes[1], nullptr);
    EXPECT_STREQ(classes[0]->name, "SubPerm_0");
    EXPECT_EQ(rowsOf(classes[0]),
              (Rows{{0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}}));
    EXPECT_NE(out.find("allocated: 10\n"), std::string::npos);
    EXPECT_NE(out.find("Finishing getSubPermutations\n"), std::string::npos);

    int two[] = {1, 2, 1, 2, 2};
    stdoutOf([&] { classes = getSubPermutations(5, two); });
    // Rows hold positions in the full vector, not within the class: label 1 stands at 0 and 2, and
    // label 2 at 1, 3 and 4, which gives 3! = 6 rows.
    EXPECT_EQ(rowsOf(classes[0]), (Rows{{0, 2}, {2, 0}}));
    EXPECT_EQ(classes[1]->Nfill, 6);
    EXPECT_EQ(rowsOf(classes[1])[0], (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(classes[2], nullptr);
}

TEST(PermutationsTest, ApplyingSubAndCyclicPermutations) {
    OwnedVectorSpace PBlock("apply test", 10);
    VectorSpace& P = PBlock.space;
    initVectorCollection(&P, 4, 4);
    int start[] = {0, 1, 2, 3};
    addVectorToCollection(&P, start);
    OwnedVectorSpace SPBlock("class test", 10);
    VectorSpace& SP = SPBlock.space;
    initVectorCollection(&SP, 2, 4);
    int base[] = {1, 3}, swapped[] = {3, 1};
    addVectorToCollection(&SP, base);
    addVectorToCollection(&SP, swapped);
    // The first row of SP names the places and the later row what goes there: place 1 receives
    // entry 3 and place 3 entry 1. The unchanged row stays first.
    applySubPermutations(&P, &SP, 4, 2);
    EXPECT_EQ(rowsOf(&P), (Rows{{0, 1, 2, 3}, {0, 3, 2, 1}}));

    applyCyclicPermutations(&P, 3);
    Rows rows = rowsOf(&P);
    // Both rows gain the two further rotations of their first three entries: 2 * 3 = 6. The
    // originals keep rows 0 and 1, the rotations of row 0 follow, and the fourth entry does not
    // move.
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2], (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(rows[3], (std::vector<int>{2, 0, 1, 3}));
}

} // namespace
