// Writes that a full disk must not leave half done: /dev/full refuses every write as a full disk
// does, and the write fault lets the first half of a text in before it fails, as a disk that
// fills up in the middle of a write does.
#include "base/FileWrites.h"

#include "base/SystemUtility.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string textOf(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int fullDisk(const char*) {
    return ENOSPC;
}

class FileWrites : public testing::Test {
protected:
    void TearDown() override { setWriteFault(nullptr); }
    testsupport::TempDir dir;
};

TEST_F(FileWrites, AFullDiskIsReportedWithItsError) {
    EXPECT_EQ(appendWhole("/dev/full", "a line\n"), ENOSPC);
    FILE* f = Fopen("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(putText(f, "a line\n", "/dev/full"), 0) << "held back by the stream";
    EXPECT_EQ(Fclose(f), ENOSPC);
    EXPECT_EQ(writeFailureText("/dev/full", ENOSPC),
              "Could not write file /dev/full (No space left on device)");
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// Each write fails after half of its text: the file keeps what it held, a file the write made is
// gone, and a replaced file leaves no temporary beside it.
TEST_F(FileWrites, AFailedWriteLeavesTheFileAsItWas) {
    const std::string kept = dir.path() + "/kept", made = dir.path() + "/made";
    std::ofstream(kept) << "first line\n";
    setWriteFault(fullDisk);
    EXPECT_EQ(appendWhole(kept, "second line\n"), ENOSPC);
    EXPECT_EQ(appendWhole(made, "a line\n"), ENOSPC);
    EXPECT_EQ(replaceWhole(kept, "another text\n"), ENOSPC);
    EXPECT_EQ(textOf(kept), "first line\n");
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    setWriteFault(nullptr);
    EXPECT_EQ(appendWhole(kept, "second line\n"), 0);
    EXPECT_EQ(replaceWhole(made, "a line\n"), 0);
    EXPECT_EQ(textOf(kept), "first line\nsecond line\n");
    EXPECT_EQ(textOf(made), "a line\n");
}

TEST_F(FileWrites, AMarkTakesBackWhatCameAfterIt) {
    const std::string file = dir.path() + "/f";
    const FileMark absent = markFile(file);
    ASSERT_EQ(appendWhole(file, "one\n"), 0);
    const FileMark one = markFile(file);
    ASSERT_EQ(appendWhole(file, "two\n"), 0);
    EXPECT_TRUE(restoreFile(one));
    EXPECT_EQ(textOf(file), "one\n");
    EXPECT_TRUE(restoreFile(absent));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileWrites, CapturedTextNeedsNoFile) {
    EXPECT_EQ(capturedText([](FILE* f) { std::fprintf(f, "%d lines\n", 2); }), "2 lines\n");
}

} // namespace
