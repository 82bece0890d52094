// The selection criteria: their tests in their order, the display, the command lines that set
// them again and the tag line, on su(3) at level 1 (fields 0, 1, 2, all simple currents).
#include "InvariantsTestHelpers.h"

#include "modular/Invariants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace invtest;

namespace {

// Sets criteria through the setters and the parameter table, then checks what they lead to: a
// verdict on an algebra or a finished matrix, the printed reason, the display or the command lines
// written to a file. The criteria are global state and add up, so a test that moves on to another
// criterion first resets or withdraws the earlier one. Lists are int arrays ended by -1 that stay
// in the caller's hands. The fixture sets the info level to 2, because the tests tell one
// rejection from another by its message.
class CriteriaTest : public InvariantsTest {
protected:
    void SetUp() override {
        useTheory(1, 2, 1);
        parameter("Invariant info_level") = 2; // rejections say why
    }
    // outputOf returns a pair, the ordinary output first and the error text second; the display is
    // read from the first.
    static std::string display(int request) {
        return outputOf([request] { displaySelectionCriteria(request); }).first;
    }
};

// What a file written by f holds.
template <class F> std::string fileText(F f) {
    // The writers take a FILE*, so their text goes through a temporary file, which vanishes when
    // it is closed. The rewind between writing and reading is required: it moves back to the start
    // and makes the switch from output to input legal.
    std::FILE* file = std::tmpfile();
    f(file);
    std::rewind(file);
    std::string text;
    // c is an int because EOF must stay distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// The left algebra {0, 1}, the right one {0, 2}.
const int leftAlgebra[] = {0, 1};
// Field 0 is in both algebras, 1 only in the left and 2 only in the right, so a criterion applied
// to the wrong side gives another verdict.
const int rightAlgebra[] = {0, 2};

std::pair<int, std::string> algebraVerdict() {
    int verdict = -1;
    const std::string out = outputOf([&] {
                                // The verdict is set inside the captured call, so the pair may be
                                // built only after outputOf has returned.
                                verdict =
                                    checkAlgebraSelectionCriteria(2, leftAlgebra, 2, rightAlgebra);
                            }).first;
    return {verdict, out};
}

TEST_F(CriteriaTest, AlgebraTestsInTheirOrder) {
    // The lists are tried in the order written. For the left algebra {0, 1}, the list {0, 2, 1}
    // passes 0 and stops at 2, while {2, 1} as an any-list misses 2 and is satisfied by 1. An
    // any-list holding just the -1 still counts as set and rejects, since no member of it can be
    // present.
    int all[] = {0, 2, 1, -1}, any[] = {2, 1, -1}, none[] = {2, -1}, empty[] = {-1};
    struct Case {
        void (*setter)(int*);
        int* list;
        int verdict;
        const char* message;
    };
    for (const Case& c :
         {Case{setRequireLeft, all, 0, "Rejected; does not contain current 2\n"},
          Case{setRequireLeftAny, any, 1, ""},
          Case{setRequireLeftAny, none, 0,
               "Rejected; does not contain any required left current\n"},
          Case{setRequireLeftAny, empty, 0,
               "Rejected; does not contain any required left current\n"},
          Case{setRequireRight, none, 1, ""},
          Case{setRequireRightAny, empty, 0,
               "Rejected; does not contain any required right current\n"},
          Case{setForbidLeft, none, 1, ""},
          Case{setForbidLeft, any, 0, "Rejected; Left algebra contains forbidden current 1\n"},
          Case{setForbidRight, any, 0, "Rejected; Right algebra contains forbidden current 2\n"}}) {
        // Without the reset the first row's list would stay in force, and its missing current 2
        // would reject each later row as well.
        resetAlgebraRequirements();
        c.setter(c.list);
        const auto [verdict, out] = algebraVerdict();
        EXPECT_EQ(verdict, c.verdict) << c.message;
        EXPECT_EQ(out, c.message);
    }
}

TEST_F(CriteriaTest, RequiredCurrentsComeBeforeForbiddenOnes) {
    // Both criteria fail here, as 1 is missing from the right {0, 2} and 0 is in the left {0, 1}.
    // The one message printed therefore shows which is tested first.
    int required[] = {1, -1}, forbidden[] = {0, -1};
    setRequireRight(required);
    setForbidLeft(forbidden);
    EXPECT_EQ(algebraVerdict().second, "Rejected; does not contain current 1\n");
    // The level governs just the message: the verdict stays 0.
    parameter("Invariant info_level") = 1;
    EXPECT_EQ(algebraVerdict(), (std::pair<int, std::string>{0, ""})) << "said from level 2 on";
}

TEST_F(CriteriaTest, SettersKeepTheCallersList) {
    int currents[] = {1, -1};
    setRequireLeft(currents);
    EXPECT_EQ(algebraVerdict().first, 1);
    // The setter is not called again, yet 1 gives way to 2, which the left algebra {0, 1} lacks.
    // An array handed to a setter must therefore live as long as its criterion is in force.
    currents[0] = 2;
    EXPECT_EQ(algebraVerdict().first, 0) << "the list is read where the caller keeps it";
}

TEST_F(CriteriaTest, FinishedInvariantsAreTestedInOrder) {
    std::unique_ptr<BulkInvariant> conjugation = fromMatrix(permutation({0, 2, 1}));
    std::unique_ptr<BulkInvariant> extension = fromMatrix({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    // Entry (1,2) is 1 but (2,1) is 0, which breaks the symmetry. The other two matrices are
    // symmetric and can pass while that switch stays on for the rest of the test.
    std::unique_ptr<BulkInvariant> oneWay = fromMatrix({{1, 0, 0}, {0, 1, 1}, {0, 0, 0}});
    auto verdict = [](const BulkInvariant* bi) {
        int v = -1;
        const std::string out = outputOf([&] { v = checkSelectionCriteria(bi); }).first;
        return std::pair<int, std::string>{v, out};
    };
    parameter("Selection symmetric") = 1;
    EXPECT_EQ(verdict(oneWay.get()).second, "Rejected: not symmetric\n");
    EXPECT_EQ(verdict(conjugation.get()).first, 1);
    parameter("Selection extension") = 1;
    EXPECT_EQ(verdict(conjugation.get()).second, "Rejected: pure automorphism\n");
    EXPECT_EQ(verdict(extension.get()).first, 1);
    // The conjugation is a pure permutation and could not pass again with this switch left on.
    parameter("Selection extension") = 0;
    // The list is read in twos: 1 to 2, then 2 to 2. The conjugation meets the first pair and
    // fails the second, since it maps 2 to 1. Setting the list also turns on the automorphism
    // switch.
    int pairs[] = {1, 2, 2, 2, -1};
    setRequireAuto(pairs);
    EXPECT_EQ(parameter("Selection automorphism"), 1);
    EXPECT_EQ(verdict(extension.get()).second, "Rejected: not an automorphism\n");
    EXPECT_EQ(verdict(conjugation.get()).second, "Rejected: does not map 2 to 2\n");
    EXPECT_EQ(outputOf([&] {
                  EXPECT_EQ(checkAutomorphismSelectionCriteria(conjugation.get()), 0);
              }).first,
              "Rejected: does not map 2 to 2\n");
    // An earlier end mark in the live array cuts the list down to the pair 1 to 2, without another
    // call of the setter.
    pairs[2] = -1;
    EXPECT_EQ(verdict(conjugation.get()).first, 1);
    // Finished invariants are held to the algebra lists too. The conjugation pairs the vacuum only
    // with itself, so its right algebra lacks current 1.
    int right[] = {1, -1};
    setRequireRight(right);
    EXPECT_EQ(verdict(conjugation.get()).second, "Rejected; does not contain current 1\n");
    // A null list withdraws the pairs and turns the switch off with them, so even the extension
    // passes the automorphism check.
    setRequireAuto(nullptr);
    EXPECT_EQ(parameter("Selection automorphism"), 0);
    EXPECT_EQ(checkAutomorphismSelectionCriteria(extension.get()), 1);
}

TEST_F(CriteriaTest, DisplayShowsWhatIsInForce) {
    // The request matters when nothing is in force: 0 then prints nothing, 1 says so in words.
    EXPECT_EQ(display(0), "");
    EXPECT_EQ(display(1), "No selection criteria\n");
    int left[] = {1, 2, -1}, right[] = {2, -1}, pairs[] = {1, 2, 2, 1, -1};
    setRequireLeft(left);
    EXPECT_EQ(display(1), "Required left currents (all):  1 2\n");
    parameter("Selection symmetric") = 1;
    parameter("Selection extension") = 1;
    setRequireAuto(pairs);
    setRequireRightAny(right);
    // Two arrays serve four lists, crossed over, so that a left list shown as a right one would be
    // noticed.
    setForbidLeft(right);
    setForbidRight(left);
    setSelection(3);
    EXPECT_EQ(display(0), "Selection restricted to symmetric invariants\n"
                          "Selection restricted to non-trivial chiral algebra extensions\n"
                          "Selection restricted to automorphism invariants\n"
                          "Required pairings:  1:2 2:1\n"
                          "Required left currents (all):  1 2\n"
                          "Required right currents (any):  2\n"
                          "Forbidden left currents:  2\n"
                          "Forbidden right currents:  1 2\n"
                          "Auto selection: nr. 3\n");
    // This clears the switches, the lists and the automatic choice together, whereas
    // resetAlgebraRequirements leaves the switches alone.
    resetSelectionCriteria();
    EXPECT_EQ(display(1), "No selection criteria\n");
}

TEST_F(CriteriaTest, WrittenLinesSetTheCriteriaAgain) {
    // Two lines appear before the test sets anything, because rejection of permutations starts
    // switched on and autostore starts at 0.
    EXPECT_EQ(fileText(writeInvariantSelectionCriteria),
              "set reject permutations\nset autostore off\n");
    int left[] = {1, 2, -1}, right[] = {0, -1};
    parameter("Selection symmetric") = 1;
    parameter("Selection extension") = 1;
    // At 0 this writer leaves the line out, unlike the writer for collections, which writes it
    // with "off".
    parameter("Reject permutations") = 0;
    parameter("Autostore") = 1;
    // An any-list is written as "present" and an all-list as "require", so the two kinds stay
    // apart when the lines are read back.
    setRequireLeftAny(left);
    setRequireRight(right);
    setForbidLeft(right);
    setForbidRight(left);
    EXPECT_EQ(fileText(writeInvariantSelectionCriteria), "set selection symmetric\n"
                                                         "set selection extension\n"
                                                         "set autostore on\n"
                                                         "set present left 1 2\n"
                                                         "set require right 0\n"
                                                         "set forbid left  0\n"
                                                         "set forbid right  1 2\n");
    parameter("Autostore") = 2;
    // Only the list lines disappear; the two selection switches survive.
    resetAlgebraRequirements();
    EXPECT_EQ(fileText(writeInvariantSelectionCriteria),
              "set selection symmetric\nset selection extension\n")
        << "no autostore line for a value other than 0 and 1";
}

// A collection's own switches are written, off ones too, whatever is in force when writing.
TEST_F(CriteriaTest, CollectionLinesSetTheSwitchesOfTheCollection) {
    SCData collected;
    collected.SymmetryRequired = 1;
    // This contradicts the collection, whose own extension switch is off, and the line written
    // must follow the collection.
    parameter("Selection extension") = 1;
    parameter("Autostore") = 1;
    // The collection is captured by reference, so the second writing sees the changes made to it
    // in between.
    auto write = [&collected](std::FILE* file) {
        writeInvariantCollectionCriteria(file, &collected);
    };
    // The automorphism switch is the exception among those at 0: it gets no line here.
    EXPECT_EQ(fileText(write), "set selection symmetric\n"
                               "set selection extension off\n"
                               "set reject permutations off\n"
                               "set autostore on\n");
    collected.SymmetryRequired = 0;
    collected.Extension = collected.Automorphism = collected.RejectPermutations = 1;
    parameter("Reject permutations") = 0;
    EXPECT_EQ(fileText(write), "set selection symmetric off\n"
                               "set selection extension\n"
                               "set selection automorphism\n"
                               "set reject permutations\n"
                               "set autostore on\n");
}

// Any number of random samples counts as randomised.
TEST_F(CriteriaTest, RandomScansTagTheCriteriaAndRefuseAnAutomaticChoice) {
    EXPECT_EQ(fileText(printInvariantSelectionCriteria), "(Permutations suppressed)\n");
    parameter("MIPF random") = 1000;
    parameter("Selection automorphism") = 1;
    EXPECT_EQ(fileText(printInvariantSelectionCriteria),
              "Automorphism (Randomized) (Permutations suppressed)\n");
    auto [out, err] = outputOf([] { setSelection(5); });
    EXPECT_NE(err.find("Autoselect is inconsistent with randomization"), std::string::npos) << err;
    // The automorphism line would otherwise fill the display and hide whether the refused choice 5
    // was stored.
    parameter("Selection automorphism") = 0;
    EXPECT_EQ(display(1), "No selection criteria\n") << "0 was stored";
    parameter("MIPF random") = 0;
    setSelection(5);
    EXPECT_EQ(display(1), "Auto selection: nr. 5\n");
}

TEST_F(CriteriaTest, SubgroupStartWarnsUnderAutostore) {
    EXPECT_EQ(outputOf([] { setSubgroupStart(1, 2); }).second, "");
    // The same start (1, 2) passed in silence just above, so the warning depends on this switch.
    parameter("Autostore") = 1;
    EXPECT_NE(outputOf([] {
                  setSubgroupStart(1, 2);
              }).second.find("Non-zero loop start is inconsistent with autostore"),
              std::string::npos);
    // No start, or the first subgroup, skips nothing a collection must store.
    EXPECT_EQ(outputOf([] { setSubgroupStart(-1, -1); }).second, "");
    EXPECT_EQ(outputOf([] { setSubgroupStart(0, 0); }).second, "");
}

TEST_F(CriteriaTest, TheDiagonalInvariantIsWarnedAbout) {
    EXPECT_EQ(outputOf([] { generateDiagonalSelectionWarning(); }).first, "");
    // The algebra of the diagonal invariant is the vacuum alone. Forbidding field 0 excludes it,
    // and so does asking for a non-trivial extension.
    int forbidden[] = {0, -1};
    setForbidRight(forbidden);
    parameter("Selection extension") = 1;
    EXPECT_EQ(outputOf([] { generateDiagonalSelectionWarning(); }).first,
              "WARNING: the diagonal invariant does not satisfy the chosen selection criteria\n"
              "WARNING: the diagonal invariant may not satisfy the chosen selection criteria\n");
    EXPECT_EQ(outputOf([] { resetBulk(); }).first,
              "WARNING: the diagonal invariant does not satisfy the chosen selection criteria\n"
              "WARNING: the diagonal invariant may not satisfy the chosen selection criteria\n")
        << "returning to the diagonal invariant warns";
}

} // namespace
