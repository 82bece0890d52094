// The answer "Stop" at a question leaves the command for a nested terminal loop that never returns
// to it: what the command held (its claim, its open write group and the temporaries of its
// replacements, the files it was writing) is let go before that loop takes over, as the command's
// end lets it go, on a file system with locks and on one whose locks fail.
#include "base/FileWrites.h"

#include "base/RecordLock.h"
#include "base/Terminal.h"

#include "StopAnswer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

using testsupport::entriesOf;
using testsupport::textOf;

int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}

std::string folder;
bool locksFail = false;

std::string path(const std::string& name) {
    return folder + "/" + name;
}

// Whether a process other than this one takes the claim on name now: where locks fail, one that
// is refused at once while the claim of a live holder stands.
bool claimedByAnotherProcess(const std::string& name) {
    int status = 0;
    const std::string said = testsupport::stdoutOfChild(
        [&] {
            const FilesClaim claim(name, locksFail ? ClaimWait::Never : ClaimWait::UntilFree);
            std::printf("%s", claim.held() ? "held" : "refused");
            std::fflush(stdout);
        },
        &status);
    return said.ends_with("held") && WIFEXITED(status);
}

// What the nested loop finds: the folder's names, the files' texts, and whether another process
// claims the file. A claim file still there is said without the look, which would wait for it.
std::string seenAfterTheStop() {
    std::string seen;
    for (const std::string& name : entriesOf(folder))
        seen += name + "=" + textOf(path(name)) + ";";
    if (std::filesystem::exists(path("data_claim")))
        return seen;
    // As at the next line typed at the prompt.
    clearStop();
    return seen + (claimedByAnotherProcess(path("data")) ? "claimed" : "not claimed");
}

// A command in the middle of its writes, asking a question.
void commandAtAQuestion() {
    if (locksFail)
        setLockCall(noLocks);
    const FilesClaim claim(path("data"));
    if (!claim.held())
        return;
    const WriteGroup group;
    replaceInGroup(path("data"), "new\n");
    appendInGroup(path("log"), "two\n");
    const WholeFile out(path("out"), WholeMode::Replace);
    std::fputs("output\n", out.stream());
    int error = 0;
    FILE* appended = openWhole(path("log"), WholeMode::Append, &error);
    std::fputs("three\n", appended);
    std::fflush(appended);
    testsupport::askAQuestion();
}

class StopLetsGo : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        folder = dir.path();
        locksFail = GetParam();
        std::ofstream(path("data")) << "old\n";
        std::ofstream(path("log")) << "one\n";
    }
    testsupport::TempDir dir;
};

TEST_P(StopLetsGo, WhatTheCommandHeldBeforeTheNestedLoop) {
    EXPECT_EQ(testsupport::seenAfterTheAnswerStop(commandAtAQuestion, seenAfterTheStop),
              "data=old\n;log=one\n;claimed");
}

INSTANTIATE_TEST_SUITE_P(Locks, StopLetsGo, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithoutLocks" : "WithLocks";
                         });

} // namespace
