// The instanton scan where no theory is needed: an input that cannot be read, and a file without
// a line of the model asked for, which builds nothing.
#include "TestSupport.h"

#include "search/InstantonScan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::string scan(const std::string& file, int modelnr) {
    testsupport::Captured cap;
    EXPECT_EQ(InstantonScan(file.c_str(), modelnr), 0);
    return cap.out() + cap.err();
}

TEST(InstantonScan, AnUnreadableInputIsReported) {
    const std::string text = scan("/nowhere/S.models", 1);
    EXPECT_TRUE(testsupport::contains(text, "Could not open input file /nowhere/S.models")) << text;
}

TEST(InstantonScan, OnlyLinesOfTheModelAskedForAreScanned) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    std::ofstream(models) << "1 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n"
                             "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
    // Neither model 2 nor the end line is a model to scan: nothing is built.
    for (int nr : {2, -1}) {
        const std::string text = scan(models, nr);
        EXPECT_FALSE(testsupport::contains(text, "Scanning raw input configuration")) << text;
        EXPECT_FALSE(testsupport::contains(text, "Building CY")) << text;
    }
}

// The tadpole scan that completes a ".models" file's results removes it; the results hold its
// model lines, and an instanton scan after it reads them there.
TEST(InstantonScan, AnInputItsCompletedTadpoleScanRemovedIsReadFromItsResults) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    // Model 3 names no tensor product: its line is read and refused, and nothing is built.
    std::ofstream(dir.path() + "/S.analysed") << "3 999 36 0 0 0 0 0 1 0 0 0 U1_V_0_3 -1\n"
                                                 "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
    const std::string text = scan(models, 3);
    EXPECT_TRUE(testsupport::contains(text, "its lines are read there")) << text;
    EXPECT_FALSE(testsupport::contains(text, "Could not open")) << text;
    EXPECT_TRUE(testsupport::contains(text, "Model 3 refused: 999 is no tensor product code"))
        << text;
}

} // namespace
