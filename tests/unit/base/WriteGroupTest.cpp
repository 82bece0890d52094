// Files written together by one command: nothing of the group is seen before it closes, and a
// write that fails anywhere in it, or the end of the process, leaves every one of its files as it
// was. The write fault lets half of a text in before it fails, as a disk that fills up does.
#include "base/FileWrites.h"

#include "base/Output.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

Files filesIn(const std::string& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path());
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

int Writes = 0;
int FailAt = 0;
int failingWrite(const char*) {
    return ++Writes == FailAt ? ENOSPC : 0;
}

class WriteGroups : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(path("grown")) << "one\n";
        std::ofstream(path("replaced")) << "old\n";
    }
    void TearDown() override { setWriteFault(nullptr); }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }

    // Appends and replacements of existing and new files, a file replaced twice and then added
    // to, a file added to and then replaced; each write reported as the writers report theirs.
    void writeTheGroup() const {
        const auto written = [](const std::string& name, int error) {
            return writtenOrReported("writeTheGroup", name, error);
        };
        written(path("grown"), appendInGroup(path("grown"), "two\n"));
        written(path("replaced"), replaceInGroup(path("replaced"), "first\n"));
        written(path("made"), appendInGroup(path("made"), "made\n"));
        written(path("replaced"), replaceInGroup(path("replaced"), "second\n"));
        written(path("grown"), appendInGroup(path("grown"), "three\n"));
        written(path("replaced"), appendInGroup(path("replaced"), "more\n"));
        written(path("made twice"), appendInGroup(path("made twice"), "lost\n"));
        written(path("made twice"), replaceInGroup(path("made twice"), "kept\n"));
    }

    const Files before = {{"grown", "one\n"}, {"replaced", "old\n"}};
    const Files after = {{"grown", "one\ntwo\nthree\n"},
                         {"replaced", "second\nmore\n"},
                         {"made", "made\n"},
                         {"made twice", "kept\n"}};
    testsupport::TempDir dir;
};

TEST_F(WriteGroups, NothingIsSeenBeforeTheGroupClosesAndThenAllOfIt) {
    WriteGroup group;
    writeTheGroup();
    // Only the replacements' temporaries are new beside the files.
    Files seen = filesIn(dir.path());
    std::erase_if(seen,
                  [](const auto& file) { return file.first.find(".part") != std::string::npos; });
    EXPECT_EQ(seen, before);
    EXPECT_TRUE(group.close("NothingIsSeen"));
    EXPECT_EQ(filesIn(dir.path()), after);
}

// Every write of the group fails in turn: the run says which file and why, ends (a background
// run ends on a failed write), and leaves every file as it was, with no temporary beside them.
TEST_F(WriteGroups, AWriteThatFailsLeavesEveryFileOfTheGroupAsItWas) {
    int k = 1;
    for (;; k++) {
        int status = 0;
        const std::string said = testsupport::stdoutOfChild(
            [&] {
                testsupport::resetBaseState();
                setBackground(1);
                Writes = 0;
                FailAt = k;
                setWriteFault(failingWrite);
                WriteGroup group;
                writeTheGroup();
                if (group.close("AWriteThatFails"))
                    std::printf("closed after %d writes\n", Writes);
                std::fflush(stdout);
            },
            &status);
        if (said.find("closed after") != std::string::npos) {
            EXPECT_EQ(filesIn(dir.path()), after);
            break;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "write " << k << ":\n"
                                                                   << said;
        EXPECT_NE(said.find("Could not write file " + dir.path() + "/"), std::string::npos)
            << "write " << k << ":\n"
            << said;
        EXPECT_NE(said.find(" (No space left on device)"), std::string::npos) << said;
        EXPECT_EQ(filesIn(dir.path()), before) << "write " << k;
    }
    // The replacements are written as they come, the appends at the end, one per file.
    EXPECT_EQ(k, 7);
}

// A folder where a replacement is to go takes its temporary beside it all the same, and fails only
// when the group closes: the appends must not be made by then (".origin" and ".algebra" of a
// "compute filter" whose ".heterotic" had a folder in its place got their lines, written again by
// the run after).
TEST_F(WriteGroups, AFolderInPlaceOfAReplacementLeavesEveryFileAsItWas) {
    fs::remove(path("replaced"));
    fs::create_directory(path("replaced"));
    int status = 0;
    const std::string said = testsupport::stdoutOfChild(
        [&] {
            testsupport::resetBaseState();
            setBackground(1);
            WriteGroup group;
            writeTheGroup();
            if (group.close("AFolderInPlace"))
                std::printf("closed\n");
            std::fflush(stdout);
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_NE(said.find("Could not write file " + path("replaced") + " (Is a directory)"),
              std::string::npos)
        << said;
    fs::remove(path("replaced"));
    EXPECT_EQ(filesIn(dir.path()), (Files{{"grown", "one\n"}}));
}

TEST_F(WriteGroups, AGroupOpenedInsideAnotherJoinsIt) {
    {
        WriteGroup outer;
        {
            WriteGroup inner;
            EXPECT_EQ(appendInGroup(path("grown"), "two\n"), 0);
            EXPECT_TRUE(inner.close("inner"));
        }
        EXPECT_EQ(filesIn(dir.path()), before);
        EXPECT_EQ(replaceInGroup(path("replaced"), "new\n"), 0);
        // Not closed: nothing goes in place, and no temporary stays.
    }
    EXPECT_EQ(filesIn(dir.path()), before);
    // With no group open the writes go in at once, each file whole on its own.
    EXPECT_EQ(appendInGroup(path("grown"), "two\n"), 0);
    EXPECT_EQ(replaceInGroup(path("replaced"), "new\n"), 0);
    EXPECT_EQ(filesIn(dir.path()), (Files{{"grown", "one\ntwo\n"}, {"replaced", "new\n"}}));
}

// A run that ends through exit in the middle of a command (a background run ending on an error)
// leaves the files of its open group as they were.
TEST_F(WriteGroups, ARunEndingWithAGroupOpenLeavesItsFilesAsTheyWere) {
    int status = 0;
    testsupport::stdoutOfChild(
        [&] {
            WriteGroup group;
            writeTheGroup();
            std::exit(1);
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(filesIn(dir.path()), before);
}

} // namespace
