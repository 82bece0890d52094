// Listings and help texts of the command tree. Each test lists a keyword level of its own, and
// searches use texts that only its own words contain.
#include "interpreter/Interpreter.h"

#include "base/Error.h"
#include "base/Output.h"

#include "InterpreterTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Registers small command trees and compares their listings, help texts and search results with
// the exact text printed. The fixture prepares the interpreter, defines two argument types and
// only then starts capturing standard output; out() ends that capture and hands over the text. A
// test therefore registers its commands first, prints, and reads out() last. The handler here only
// fills the slot that registration asks for, as no test runs a command line.
int nothing(void**, int parnum) {
    return -parnum;
}

class InterpreterHelpTest : public interptest::FreshInterpreterTest {
protected:
    // The types come before any test registers a command whose signature names zh_int. Capturing
    // starts last, so nothing printed during the set-up ends up in the compared text.
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        makeDefaultMode();
        getConversion("id", makeConversionMethod(nullptr, 'c', "String"));
        getConversion("zh_int", makeConversionMethod(nullptr, 'i', "Listing test integer"));
        TerminalOutputOn();
        testing::internal::CaptureStdout();
        capturing_ = true;
    }
    // Ends a capture the test never read, as in DataTypeCells: googletest allows one stdout
    // capture at a time, and an open one would abort the next test's SetUp.
    void TearDown() override {
        out();
        FreshInterpreterTest::TearDown();
    }
    // Gives the text once; a later call finds the flag cleared and returns an empty string, which
    // lets TearDown call it unconditionally.
    std::string out() {
        if (!capturing_)
            return {};
        capturing_ = false;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool capturing_ = false;
};

// Two digits with a leading zero make alphabetical order equal to numeric order, which the layout
// test relies on.
std::string keyword(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "k%02d", i);
    return name;
}

// 45 words, the longest of 12 letters: columns of width 16, five of them, nine rows of 80. An
// internal word, though longer, takes neither a cell nor width.
TEST_F(InterpreterHelpTest, ColumnLayoutOfAKnownLevel) {
    std::vector<std::string> words;
    for (int i = 0; i < 44; ++i)
        words.push_back(keyword(i));
    words.push_back("k44abcdefghi");
    for (const std::string& w : words)
        initCommand(("zhcols " + w).c_str(), "", nothing, "");
    // Sorted, this word would fall between k05 and k06, so counting it would shift every later
    // cell.
    initCommand("zhcols k05internal_word", "", nothing, "");
    makeInternal("zhcols k05internal_word");
    printComCol(matchComKey("zhcols")->keywords);
    const std::string text = out();

    ASSERT_EQ(text.size(), 9u * 80u) << text;
    for (int row = 0; row < 9; ++row) {
        const std::string line = text.substr(static_cast<std::size_t>(row) * 80, 80);
        EXPECT_EQ(line.back(), '\n');
        for (int col = 0; col < 5; ++col) {
            // Cells fill column by column: row 2 of column 3 shows word 3 * 9 + 2 = 29, "K29". The
            // last column is padded to 15 only, because the line feed is the 80th character.
            std::string shown = words[static_cast<std::size_t>(col * 9 + row)];
            shown[0] = 'K';
            shown.resize(col == 4 ? 15 : 16, ' ');
            EXPECT_EQ(line.substr(static_cast<std::size_t>(col) * 16, shown.size()), shown)
                << "row " << row << " column " << col;
        }
    }
}

TEST_F(InterpreterHelpTest, AllCommandsIndentsByLevel) {
    initCommand("zhtree beta", "", nothing, "");
    initCommand("zhtree alpha inner", "", nothing, "");
    makeInternal("zhtree beta");
    // Level 1 indents by four blanks and level 2 by eight. Beta is listed although internal,
    // unlike in the column listing, and after Alpha although registered first.
    printAllCommands(matchComKey("zhtree")->keywords, 1);
    EXPECT_EQ(out(), "    Alpha\n        Inner\n    Beta\n");
}

TEST_F(InterpreterHelpTest, DetailsShowDescriptionsWithoutFormulaMarks) {
    initCommand("zhdetail full", "", nothing, "Gives $x_1 @alpha$ at once.");
    initCommand("zhdetail quiet", "", nothing, "");
    printCommandDetails(matchComKey("zhdetail")->keywords, 1);
    EXPECT_EQ(out(), "  Full\n"
                     "             Gives x_1 alpha at once.\n"
                     "  Quiet\n");
}

TEST_F(InterpreterHelpTest, TexListingKeepsFormulasAndEscapesTheRest) {
    initCommand("zhtex show", "[zh_int n_max]", nothing,
                "Shows $x_1 @alpha$ and a_b with \"quotes\".");
    initCommand("zhtex bare", "", nothing, "");
    // The buffer already holds the six characters "Zhtex ", and path + 6 points at its end, where
    // the keywords of this level are appended.
    char path[1024] = "Zhtex ";
    printCommandTex(matchComKey("zhtex")->keywords, 1, path, path + 6);
    EXPECT_EQ(out(), "\\nextline\\leftline{\\ttquad\\tt > Zhtex Bare  }\n"
                     "\\nextline\\leftline{\\ttquad\\tt > Zhtex Show  [zh\\_int n\\_max]}\n"
                     "    Shows $x_1 \\alpha$ and a\\_b with ``quotes\".\n");
    char tex[64];
    // Outside a formula "^" is escaped, between dollar signs it stays; "@" becomes a backslash,
    // and only the opening quote turns into two backticks.
    CopyToTex(tex, "a^2 $b^2$ @c \"d\"");
    EXPECT_STREQ(tex, "a\\^2 $b^2$ \\c ``d\"");
}

TEST_F(InterpreterHelpTest, FindPrintsTheFullPathOfMatchingKeywords) {
    initCommand("zhfind outer zhuniquekeyword", "", nothing, "");
    initCommand("zhfind other", "", nothing, "");
    // The capitals match a keyword registered in small letters, so the search ignores case.
    findCommandString(getRootCommand(), "UNIQUEKEYW", 0);
    EXPECT_EQ(out(), "Zhfind Outer Zhuniquekeyword \n");
}

TEST_F(InterpreterHelpTest, AproposSearchesHelpTextsToo) {
    initCommand("zhapropos item", "", nothing, "Finds the zhhelpmarker text.");
    aproposCommandString(getRootCommand(), "zhhelpmarker", 0);
    EXPECT_EQ(out(), "Zhapropos Item \n"
                     "   Description:  Finds the zhhelpmarker text.\n");
}

TEST_F(InterpreterHelpTest, HandlersListWithTheirResults) {
    char word[] = "zhnothingmatches";
    void* params[] = {word, nullptr};
    // Finding nothing is no failure: the result is still the negated argument count, -1, and
    // nothing is printed.
    EXPECT_EQ(COM_find(params, 1), -1);
    EXPECT_EQ(COM_apropos(params, 1), -1);
    EXPECT_EQ(out(), "");
}

TEST_F(InterpreterHelpTest, DataTypeCells) {
    getConversion("zh_wide_type_name", makeConversionMethod(nullptr, 'c', "Wide"));
    char txt[128];
    Conversion* c = findConversion("zh_int");
    char* end = getDataTypeString(txt, c, 0, 0);
    EXPECT_STREQ(txt, "zh_int");
    EXPECT_EQ(end, txt + 6);
    getTypeDescriptionString(txt, c, 0, 0);
    EXPECT_STREQ(txt, "Listing test integer");
    // The longest type name here has 17 letters and the longest description 20; each width adds
    // two. Other types may be longer, hence the lower bounds.
    EXPECT_GE(getDataTypeWidth(), 19);
    EXPECT_GE(getTypeDescriptionWidth(), 22);
}

} // namespace
