// The generic search's driver before it touches the theory: the stop file ends the program with
// exit code 12 and writes nothing; and the cut of a damaged results file.
#include "TestSupport.h"

#include "base/FileWrites.h"
#include "base/SystemUtility.h"
#include "search/GenericSearchDriver.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The output of a child process that runs the driver with the given stop file.
std::string driverOutput(const std::string& stop, int* status) {
    return testsupport::stdoutOfChild(
        [&] {
            setControlFiles(nullptr, nullptr, stop.c_str());
            FindSM(nullptr);
        },
        status);
}

TEST(GenericDriver, StopFileEndsTheProgram) {
    testsupport::TempDir dir;
    const std::string stop = dir.path() + "/stop";
    std::ofstream(stop) << "";
    int status = 0;
    const std::string text = driverOutput(stop, &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 12);
    EXPECT_EQ(text, "Stop signal received\n");
    // The stop file stays; nothing else was written.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        files++;
    EXPECT_EQ(files, 1);
}

// A stop file that is a link, even to a plain file of the user, is not obeyed: another user could
// plant it in the shared temporary folder. The search goes on (here to its refusal without a
// theory).
TEST(GenericDriver, LinkedStopFileIsIgnored) {
    testsupport::TempDir dir;
    const std::string target = dir.path() + "/target";
    const std::string stop = dir.path() + "/stop";
    std::ofstream(target) << "";
    std::filesystem::create_symlink(target, stop);
    int status = 0;
    const std::string text = driverOutput(stop, &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 12);
    EXPECT_EQ(text.find("Stop signal received"), std::string::npos) << text;
}

// A results file with a line longer than any a search writes and a line after it, whose cut fails
// to be written, stays as it was under its own name alone: a second name of it, or the file moved
// aside without its cut in place, would be left by every rerun that fails so. The file itself,
// whose second name is a hard link, and a symbolic link to a file on another file system, which
// goes aside by a rename.
TEST(GenericDriver, AResultsFileWhoseCutFailsStaysAsItWas) {
    const std::string text = "1 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n" +
                             std::string(65538, '7') +
                             "\n2 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_2 -3\n";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a symbolic link to another file system" : "a plain file");
        testsupport::TempDir dir;
        const std::string analysed = dir.path() + "/x.analysed";
        const std::string elsewhere = "/dev/shm/tarvik_cut_" + std::to_string(getpid());
        const std::string file = linked ? elsewhere : analysed;
        std::ofstream(file) << text;
        if (linked)
            std::filesystem::create_symlink(elsewhere, analysed);
        // In a process of its own, as a failed write stops what runs; its messages, of both
        // streams, go to said.
        int status = 0;
        const std::string said = testsupport::stdoutOfChild(
            [&] {
                dup2(STDOUT_FILENO, STDERR_FILENO);
                forgetAnalysedCases();
                setWriteFault([](const char*) { return ENOSPC; });
                std::exit(checkModelFileCompletion(analysed.c_str()) == -1 ? 0 : 2);
            },
            &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the cut said done";
        EXPECT_NE(said.find("Could not write file " + analysed + " (No space left on device)"),
                  std::string::npos)
            << said;
        EXPECT_EQ(testsupport::textOf(analysed), text);
        EXPECT_EQ(testsupport::entriesOf(dir.path()), std::vector<std::string>{"x.analysed"});
        EXPECT_EQ(std::filesystem::is_symlink(analysed), linked);
        std::filesystem::remove(elsewhere);
    }
}

TEST(GenericDriver, StopFileDefaultsToTheFixedName) {
    setControlFiles(nullptr, nullptr, "/nowhere/stop");
    EXPECT_STREQ(getStopFile(), "/nowhere/stop");
    setControlFiles(nullptr, nullptr);
    EXPECT_STREQ(getStopFile(), "/tmp/tarvik_stop");
}

} // namespace
