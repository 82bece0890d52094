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

} // namespace
