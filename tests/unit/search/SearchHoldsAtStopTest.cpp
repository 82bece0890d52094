// The answer "Stop" at a question of a search leaves it for a nested terminal loop that never
// returns to it: its claim on the run's file and the numbering's claim "Lock" are let go before
// that loop takes over, so that another process searching the same model is not kept off.
#include "search/ModelLock.h"
#include "search/ModelScan.h"

#include "StopAnswer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string folder;

// Whether another process takes the lock of the run's file at once.
bool takenByAnotherProcess(const std::string& path) {
    int status = 0;
    const std::string said = testsupport::stdoutOfChild(
        [&] {
            const int fd = open(path.c_str(), O_RDONLY);
            std::printf("%s", fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? "free" : "held");
            std::fflush(stdout);
        },
        &status);
    return said == "free";
}

TEST(SearchHoldsAtStop, AreLetGoBeforeTheNestedLoop) {
    testsupport::TempDir dir;
    folder = dir.path();
    const std::string seen = testsupport::seenAfterTheAnswerStop(
        [] {
            const RunClaim claim(folder + "/N.mipf_data", true);
            setLockFile(folder + "/Lock");
            if (!claim.free() || !obtainLock())
                return;
            testsupport::askAQuestion();
        },
        [] {
            return std::string(takenByAnotherProcess(folder + "/N.mipf_data") ? "run file free"
                                                                              : "run file held") +
                   (std::filesystem::exists(folder + "/Lock") ? ", Lock stands" : ", no Lock");
        });
    EXPECT_EQ(seen, "run file free, no Lock");
}

} // namespace
