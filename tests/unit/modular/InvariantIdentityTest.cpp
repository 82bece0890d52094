// What the records of the searches name an invariant by: the identity word "select invariant"
// checks, and the matrix text of an invariant without a number, read back by the parser of
// "select invariant" as the same matrix. On su(2) at level 4, whose D-type invariant pairs the
// vacuum with the current and takes field 4 twice, and on so(8) at level 1.
#include "InvariantsTestHelpers.h"

#include "modular/InvariantIdentity.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace invtest;

namespace {

TEST(InvariantIdentityWord, ReadsBackWhatIsWrittenAndNothingElse) {
    const InvariantIdentity id{258, "5d1324ced57c6b51", 1};
    EXPECT_EQ(id.word(), "258:5d1324ced57c6b51:ZNX");
    EXPECT_EQ(InvariantIdentity::ofWord(id.word()), id);
    EXPECT_EQ(id.text(), "258 Ishibashi labels, 5d1324ced57c6b51, simple currents ordered ZNX");
    // A record or a command line read in lower case gives the same identity.
    EXPECT_EQ(InvariantIdentity::ofWord("258:5D1324CED57C6B51:znx"), id);
    EXPECT_EQ(InvariantIdentity::ofWord("4:00ff:new"), (InvariantIdentity{4, "00ff", 0}));
    // Words that are no identity: the next command of a line, a number, other forms.
    for (const char* other : {"browse", "16", "258:5d13", "258:5d13:old", ":5d13:new",
                              "258::new", "-1:5d13:new", "258:5g13:new", "1234567890:ab:new"})
        EXPECT_EQ(InvariantIdentity::ofWord(other), std::nullopt) << other;
}

// The identity a record of settings holds ("Invariant: ...") is read as the word is: its digest is
// a hexadecimal number, the same in capitals.
TEST(InvariantIdentityWord, TheFingerprintOfARecordIsReadAsTheWordIs) {
    const InvariantIdentity id{120, "849ddeeb61cd7546", 0};
    EXPECT_EQ(InvariantIdentity::ofFingerprint(id.fingerprint(), 0), id);
    EXPECT_EQ(InvariantIdentity::ofFingerprint("120 Ishibashi labels, 849DDEEB61CD7546", 0), id);
    EXPECT_EQ(InvariantIdentity::ofWord("120:849DDEEB61CD7546:new"), id);
    EXPECT_EQ(InvariantIdentity::ofFingerprint(id.fingerprint(), 1)->ordering, 1);
    for (const char* other : {"120 Ishibashi labels, 849g", "120 labels, 849d",
                              "Ishibashi labels, 84", "x Ishibashi labels, 84",
                              "120 Ishibashi labels, "})
        EXPECT_EQ(InvariantIdentity::ofFingerprint(other, 0), std::nullopt) << other;
}

class MatrixText : public InvariantsTest {};

// Z read back from the text by the parser of "select invariant", as the dense matrix.
Matrix parsed(const std::string& text, int N) {
    const int* Z = buildMatrix(text.c_str());
    Matrix M(static_cast<std::size_t>(N), std::vector<int>(static_cast<std::size_t>(N), 0));
    if (!Z)
        return {};
    for (int a = 0; a < N; a++)
        for (int b = 0; b < N; b++)
            M[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = Z[a * N + b];
    return M;
}

TEST_F(MatrixText, ReadsBackAsTheSameMatrix) {
    useTheory(1, 1, 4);
    // su(2) at level 4: the D-type invariant, its permutation of 2 and 3 times the diagonal of the
    // others, and a matrix of a row of multiplicity 3 and repeated partners.
    const Matrix cases[] = {
        {{1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 2}},
        {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 1}},
        {{1, 2, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 3, 0, 6}, {0, 0, 0, 0, 0}, {0, 0, 3, 0, 6}},
        identity(5)};
    for (const Matrix& Z : cases) {
        const std::unique_ptr<BulkInvariant> bi = fromMatrix(Z);
        const std::string text = invariantMatrixText(bi.get());
        ASSERT_FALSE(text.empty());
        // A text beginning with a digit would name an invariant.
        EXPECT_EQ(text.front(), '(') << text;
        EXPECT_EQ(parsed(text, 5), Z) << text;
    }
    EXPECT_EQ(invariantMatrixText(fromMatrix(identity(5)).get()), "(0)^2+(1)^2+(2)^2+(3)^2+(4)^2");
    // No row of multiplicity 1 to begin with: no text.
    Matrix twice = identity(5);
    twice[0][0] = 2;
    EXPECT_EQ(invariantMatrixText(fromMatrix(twice).get()), "");
}

// The invariant a matrix of a record gives is selected only when it is the one recorded; a
// simple-current invariant rebuilt from its matrix is told as one, with its group.
TEST_F(MatrixText, SelectsTheRecordedInvariantOrKeepsTheOneBefore) {
    useTheory(1, 1, 4);
    outputOf([] { buildInvariant("1", 1); });
    BulkInvariant* searched = current();
    ASSERT_EQ(searched->simpleCurrentInvariant, 1);
    const InvariantIdentity recorded = InvariantIdentity::of(searched);
    const std::string text = invariantMatrixText(searched);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(recorded.labels, 4);

    resetCurrentBulkToDiagonal();
    bool selected = false;
    outputOf([&] { selected = selectInvariantAsRecorded(text.c_str(), recorded); });
    EXPECT_TRUE(selected);
    EXPECT_EQ(current()->simpleCurrentInvariant, 1);
    EXPECT_EQ(InvariantIdentity::of(current()), recorded);
    EXPECT_EQ(dense(current()), parsed(text, 5));

    // Another digest, or the number of another invariant: refused in one line naming both, and
    // the invariant before stays.
    InvariantIdentity other = recorded;
    other.digest = "0123456789abcdef";
    for (const std::string& given : {text, std::string("0")}) {
        resetCurrentBulkToDiagonal();
        const InvariantIdentity before = InvariantIdentity::of(current());
        const auto [out, err] =
            outputOf([&] { selected = selectInvariantAsRecorded(given.c_str(), other); });
        EXPECT_FALSE(selected) << given;
        EXPECT_EQ(InvariantIdentity::of(current()), before);
        const std::string said = out + err;
        EXPECT_NE(said.find("the record names " + other.text()), std::string::npos) << said;
        EXPECT_NE(said.find(" here has "), std::string::npos) << said;
    }
}

} // namespace
