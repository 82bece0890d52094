// Writes that a full disk must not leave half done: /dev/full refuses every write as a full disk
// does, and the write fault lets the first half of a text in before it fails, as a disk that
// fills up in the middle of a write does.
#include "base/FileWrites.h"

#include "base/RecordLock.h"
#include "base/SystemUtility.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::endedProcess;
using testsupport::textOf;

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

// A temporary that a killed process of this host left beside a file that stands whole is an
// unfinished replacement of it, and goes when a file of its folder is next replaced. What may be
// the only copy of a text stays: the temporary of a file that is not there, and a copy of printed
// output. So do the temporaries of a process that lives, of another host, and names that are no
// temporary of ours. A temporary under this process's own number that it did not make was left
// by a killed run that had the number (a rerun in a container gets it again) and goes; one this
// process is writing stays. (Every temporary of this process's number stayed.)
TEST_F(FileWrites, ATemporaryOfAKilledProcessGoesButACopyOfOutputStays) {
    const std::string file = dir.path() + "/f";
    std::ofstream(file) << "old\n";
    const pid_t ended = endedProcess();
    ASSERT_GT(ended, 0);
    const std::string dead = file + ".part" + std::to_string(ended);
    const std::string live = file + ".part" + std::to_string(getppid());
    const std::string host = getCurrentHostName();
    const std::string gone[] = {dead + "@" + host, dead + "_3@" + host,
                                dir.path() + "/other.part" + std::to_string(ended) + "@" + host,
                                file + ".part" + std::to_string(getpid()) + "_7@" + host};
    const std::string kept[] = {file + ".copy" + std::to_string(ended) + "@" + host,
                                live + "@" + host,
                                live + "_1@" + host,
                                dead + "@x" + host,
                                dead,
                                dead + "x@" + host,
                                dead + "_@" + host};
    for (const std::string& name : gone)
        std::ofstream(name) << "cut";
    for (const std::string& name : kept)
        std::ofstream(name) << "cut";
    // Being written, in the same folder named otherwise: looked for apart from the first.
    int error = 0;
    FILE* writing = openWhole(dir.path() + "/./g", WholeMode::Replace, &error);
    ASSERT_NE(writing, nullptr) << std::strerror(error);
    std::fputs("written\n", writing);
    ASSERT_EQ(replaceWhole(file, "new\n"), 0);
    EXPECT_EQ(textOf(file), "new\n");
    EXPECT_EQ(closeWhole(writing), 0);
    EXPECT_EQ(textOf(dir.path() + "/g"), "written\n");
    for (const std::string& name : gone)
        EXPECT_FALSE(fs::exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
}

// A temporary whose writer still holds it is at work, whatever its number says: a run of another
// process namespace on this host numbers its processes apart, and one of this process's own
// number may be that run's. (Such temporaries were removed under a filter still writing them.)
TEST_F(FileWrites, ATemporaryHeldByItsWriterStaysWhateverItsNumber) {
    const std::string file = dir.path() + "/f";
    const pid_t ended = endedProcess();
    ASSERT_GT(ended, 0);
    const std::string host = getCurrentHostName();
    const std::string held[] = {file + ".part" + std::to_string(ended) + "@" + host,
                                file + ".part" + std::to_string(getpid()) + "_7@" + host};
    std::vector<int> holds;
    for (const std::string& name : held) {
        const int fd = open(name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0) << name;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
        holds.push_back(fd);
    }
    ASSERT_EQ(replaceWhole(file, "new\n"), 0);
    EXPECT_EQ(textOf(file), "new\n");
    for (const std::string& name : held)
        EXPECT_TRUE(fs::exists(name)) << name;
    for (const int fd : holds)
        close(fd);
}

// Whether another process finds the file at path held, as a look for leftovers asks it.
bool heldAsAnotherProcessSees(const char* path) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        _exit(fd >= 0 && openFileLockInTheWay(fd, F_WRLCK) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::vector<std::pair<std::string, bool>> madeFiles;

void lookAtMadeFile(const char* path) {
    madeFiles.emplace_back(fs::path(path).filename().string(), heldAsAnotherProcessSees(path));
}

// A run of another process namespace on this host finds no process of a temporary's number: the
// temporary must be held from the moment it has its name, that of a group's record too, or that
// run removes it under its writer. (The record's temporary was locked only a few calls after it
// was made, and the others a call after.)
TEST_F(FileWrites, EveryTemporaryIsHeldFromTheMomentItHasItsName) {
    const std::string a = dir.path() + "/a", b = dir.path() + "/b", c = dir.path() + "/c";
    std::ofstream(b) << "old\n";
    madeFiles.clear();
    setMadeFileLook(lookAtMadeFile);
    EXPECT_EQ(replaceWhole(a, "replaced\n"), 0);
    {
        WholeFile stream(c, WholeMode::Replace);
        ASSERT_NE(stream.stream(), nullptr);
        std::fputs("streamed\n", stream.stream());
        EXPECT_EQ(stream.close(), 0);
    }
    {
        WriteGroup group;
        EXPECT_EQ(appendInGroup(a, "appended\n"), 0);
        EXPECT_EQ(replaceInGroup(b, "new\n"), 0);
        EXPECT_TRUE(group.close("test"));
    }
    setMadeFileLook(nullptr);
    EXPECT_EQ(textOf(a), "replaced\nappended\n");
    EXPECT_EQ(textOf(b), "new\n");
    EXPECT_EQ(textOf(c), "streamed\n");
    // The replacements of a, c and b, the group's record, and b kept as it was (a link here).
    EXPECT_GE(madeFiles.size(), 4u);
    for (const auto& [name, held] : madeFiles)
        EXPECT_TRUE(held) << name << " was not held when it was made";
}

// A copy of printed output is written beside its file under a name of its own ("NAME.copy", the
// process and the host) and put in place when it is closed, as a replacement is.
TEST_F(FileWrites, ACopyIsWrittenBesideItsFileUnderANameOfItsOwn) {
    const std::string file = dir.path() + "/out.txt";
    std::ofstream(file) << "old\n";
    int error = 0;
    FILE* f = openWhole(file, WholeMode::Copy, &error);
    ASSERT_NE(f, nullptr) << std::strerror(error);
    std::fputs("printed\n", f);
    std::fflush(f);
    const std::string copy = file + ".copy" + std::to_string(getpid()) + "@" + getCurrentHostName();
    EXPECT_EQ(textOf(copy), "printed\n");
    EXPECT_EQ(textOf(file), "old\n");
    EXPECT_EQ(closeWhole(f), 0);
    EXPECT_EQ(textOf(file), "printed\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A copy that is whole but cannot be renamed into place at its close (a folder put at its name
// meanwhile) stays under its own name, since it may be all there is of its output: it was removed
// as a part-written replacement is, which does not stay.
TEST_F(FileWrites, AWholeCopyThatCannotBePutInPlaceStays) {
    const std::string file = dir.path() + "/out.txt";
    const std::string copy = file + ".copy" + std::to_string(getpid()) + "@" + getCurrentHostName();
    for (const WholeMode mode : {WholeMode::Copy, WholeMode::Replace}) {
        const bool isCopy = mode == WholeMode::Copy;
        SCOPED_TRACE(isCopy ? "copy" : "replace");
        int error = 0;
        FILE* f = openWhole(file, mode, &error);
        ASSERT_NE(f, nullptr) << std::strerror(error);
        std::fputs("printed\n", f);
        fs::create_directory(file);
        std::string kept = "stale";
        EXPECT_EQ(closeWhole(f, &kept), EISDIR);
        EXPECT_EQ(kept, isCopy ? copy : "");
        if (isCopy) {
            EXPECT_EQ(textOf(copy), "printed\n");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                  isCopy ? 2 : 1);
        fs::remove(copy);
        fs::remove(file);
    }
}

// A file you may not write is not replaced by the copy of "file" any more than "file append"
// adds to it ("file out.txt" over a read-only out.txt put the copy in its place without a word).
// Where the test runs as root, for whom no permission holds, another user opens it.
TEST_F(FileWrites, ACopyDoesNotReplaceAFileYouMayNotWrite) {
    const std::string file = dir.path() + "/out.txt";
    std::ofstream(file) << "kept\n";
    fs::permissions(file, fs::perms::owner_read);
    int status = 0;
    const std::string said = testsupport::stdoutOfUnprivilegedChild(
        {dir.path(), file},
        [&] {
            for (WholeMode mode : {WholeMode::Copy, WholeMode::Append}) {
                int error = 0;
                FILE* f = openWhole(file, mode, &error);
                std::printf("%s\n", f ? "opened" : std::strerror(error));
                if (f)
                    closeWhole(f);
            }
            std::fflush(stdout);
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, "Permission denied\nPermission denied\n");
    EXPECT_EQ(textOf(file), "kept\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The longest name an entry of the folder may have.
std::size_t nameLimit(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// A name longer than its folder takes is refused at the opening, as any name that cannot be
// opened is: the temporary beside it took a name that fits, and only the rename at the close
// failed, after everything had been written to it.
TEST_F(FileWrites, ANameItsFolderCannotTakeIsRefusedAtTheOpening) {
    const std::string folder = dir.path();
    const std::string tooLong = folder + "/" + std::string(nameLimit(folder) + 1, 'y');
    const std::string pathTooLong = folder + "/" + std::string(PATH_MAX, 'y');
    for (const std::string& file : {tooLong, pathTooLong})
        for (const WholeMode mode : {WholeMode::Copy, WholeMode::Replace}) {
            int error = 0;
            FILE* f = openWhole(file, mode, &error);
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(error, ENAMETOOLONG);
            if (f)
                closeWhole(f);
            EXPECT_TRUE(fs::is_empty(folder));
        }
}

// Whether text is made of whole characters of UTF-8.
bool wholeCharacters(const std::string& text) {
    std::size_t following = 0;
    for (unsigned char c : text) {
        if (following > 0) {
            if ((c & 0xC0) != 0x80)
                return false;
            --following;
        } else if ((c & 0xE0) == 0xC0) {
            following = 1;
        } else if ((c & 0xF0) == 0xE0) {
            following = 2;
        } else if ((c & 0xC0) == 0x80) {
            return false;
        }
    }
    return following == 0;
}

// A name as long as its folder allows is written by every writer: the temporary beside it keeps
// as much of the name as fits with its tail, never half a character. A killed process's
// temporary of such a name stays, since the file it belongs to cannot be told from it.
TEST_F(FileWrites, ATemporaryFitsWhereverItsFileFits) {
    const std::string host = getCurrentHostName();
    const std::string mine = std::to_string(getpid()) + "@" + host;
    for (const std::string& letter : {std::string("r"), std::string("\xc3\xa9")}) {
        SCOPED_TRACE(letter.size());
        // A folder of its own: its dead temporaries are looked for at its first replacement.
        const std::string folder = dir.path() + "/" + std::to_string(letter.size());
        fs::create_directory(folder);
        const std::size_t limit = nameLimit(folder);
        std::string name;
        while (name.size() + letter.size() <= limit)
            name += letter;
        const std::string file = folder + "/" + name;
        const std::string deadCut = folder + "/" + name.substr(0, 100) + ".part" +
                                    std::to_string(endedProcess()) + "@" + host;
        std::ofstream(deadCut) << "cut";
        // A dead temporary whose name was shortened is an unfinished replacement all the same.
        ASSERT_EQ(replaceWhole(file, "replaced\n"), 0);
        EXPECT_EQ(textOf(file), "replaced\n");
        EXPECT_FALSE(fs::exists(deadCut));
        for (WholeMode mode : {WholeMode::Replace, WholeMode::Copy}) {
            int error = 0;
            FILE* f = openWhole(file, mode, &error);
            ASSERT_NE(f, nullptr) << std::strerror(error);
            std::fputs("streamed\n", f);
            std::fflush(f);
            std::string temporary;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().ends_with(mine))
                    temporary = entry.path().filename().string();
            EXPECT_LE(temporary.size(), limit);
            EXPECT_TRUE(wholeCharacters(temporary)) << temporary;
            EXPECT_EQ(temporary.substr(0, 20), name.substr(0, 20));
            EXPECT_EQ(textOf(folder + "/" + temporary), "streamed\n");
            EXPECT_EQ(closeWhole(f), 0);
            EXPECT_EQ(textOf(file), "streamed\n");
        }
    }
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

// ---------------------------------------------------------------- streams

// A stream of each kind on a disk that fills up at its second write: what it wrote goes, and the
// file is as it was at the opening; no temporary is left beside it.
TEST_F(FileWrites, AStreamThatFailsLeavesTheFileAsItWasOpened) {
    const std::string kept = dir.path() + "/kept", made = dir.path() + "/made";
    for (WholeMode mode : {WholeMode::Replace, WholeMode::Append, WholeMode::Create}) {
        std::ofstream(kept) << "first line\n";
        const std::string name = mode == WholeMode::Create ? made : kept;
        int error = 0;
        FILE* f = openWhole(name, mode, &error);
        ASSERT_NE(f, nullptr) << std::strerror(error);
        std::fputs("one\n", f);
        ASSERT_EQ(std::fflush(f), 0);
        static int writes = 0;
        writes = 0;
        setWriteFault([](const char*) { return ++writes == 1 ? ENOSPC : 0; });
        std::fputs("two\n", f);
        EXPECT_NE(std::fflush(f), 0);
        EXPECT_EQ(closeWhole(f), ENOSPC);
        setWriteFault(nullptr);
        EXPECT_EQ(textOf(kept), "first line\n");
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST_F(FileWrites, AStreamClosedWholePutsItsTextInPlace) {
    const std::string file = dir.path() + "/f";
    std::ofstream(file) << "old\n";
    int error = 0;
    FILE* f = openWhole(file, WholeMode::Replace, &error);
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%d lines\n", 2);
    EXPECT_EQ(textOf(file), "old\n") << "replaced only when closed";
    EXPECT_EQ(closeWhole(f), 0);
    EXPECT_EQ(textOf(file), "2 lines\n");
    f = openWhole(file, WholeMode::Append, &error);
    std::fputs("more\n", f);
    EXPECT_EQ(closeWhole(f), 0);
    EXPECT_EQ(textOf(file), "2 lines\nmore\n");
    EXPECT_EQ(openWhole(file, WholeMode::Create, &error), nullptr);
    EXPECT_EQ(error, EEXIST);
    // Discarded: as it was.
    f = openWhole(file, WholeMode::Replace, &error);
    std::fputs("never\n", f);
    discardWhole(f);
    f = openWhole(file, WholeMode::Append, &error);
    std::fputs("never\n", f);
    std::fflush(f);
    discardWhole(f);
    EXPECT_EQ(textOf(file), "2 lines\nmore\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(FileWrites, AScopedFileNotClosedIsDiscarded) {
    const std::string file = dir.path() + "/f";
    {
        WholeFile w(file, WholeMode::Replace);
        ASSERT_NE(w.stream(), nullptr);
        std::fputs("cut short\n", w.stream());
    }
    EXPECT_FALSE(fs::exists(file));
    WholeFile w(file, WholeMode::Replace);
    std::fputs("whole\n", w.stream());
    EXPECT_EQ(w.close(), 0);
    EXPECT_EQ(textOf(file), "whole\n");
    WholeFile missing(dir.path() + "/no/such/folder/f", WholeMode::Replace);
    EXPECT_EQ(missing.stream(), nullptr);
    EXPECT_EQ(missing.error(), ENOENT);
}

// "~user" of a user that does not exist names no folder: the file is refused, also where a folder
// of that very name stands in the working folder, which it would otherwise be taken for.
TEST_F(FileWrites, ANameBelowTheHomeOfNoUserIsRefused) {
    const testsupport::TempWorkingDir here;
    fs::create_directories("~nosuchuser_tarvik/x");
    const std::string name = "~nosuchuser_tarvik/x/f";
    EXPECT_EQ(appendWhole(name, "a line\n"), ENOENT);
    EXPECT_EQ(replaceWhole(name, "a line\n"), ENOENT);
    int error = 0;
    EXPECT_EQ(openWhole(name, WholeMode::Append, &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(fs::is_empty("~nosuchuser_tarvik/x"));
}

// A run that ends through exit while it writes (a background run ending on an error) leaves the
// files as they were.
TEST_F(FileWrites, StreamsOpenAtExitLeaveTheirFilesAsTheyWere) {
    const std::string replaced = dir.path() + "/r", appended = dir.path() + "/a";
    std::ofstream(replaced) << "old\n";
    std::ofstream(appended) << "old\n";
    testsupport::stdoutOfChild([&] {
        int error = 0;
        for (const auto& [name, mode] :
             {std::pair{replaced, WholeMode::Replace}, std::pair{appended, WholeMode::Append}}) {
            FILE* f = openWhole(name, mode, &error);
            std::fputs("cut sho", f);
            std::fflush(f);
        }
        std::exit(1);
    });
    EXPECT_EQ(textOf(replaced), "old\n");
    EXPECT_EQ(textOf(appended), "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A name that leads to the run's own output or errors ("tarvik -b job.cmd >> run.log" and
// "file /dev/stdout", a log linked to /dev/stdout) is written in place, through the run's own
// descriptor, as a device is: the file the shell sent the output to keeps what it held and what
// the run prints after. (The replacement followed the link to run.log and renamed itself over
// it: the earlier log was lost, and the shell's descriptor wrote on into the removed file.)
TEST_F(FileWrites, ANameOfTheRunsOwnOutputIsWrittenInPlace) {
    const std::string log = dir.path() + "/run.log";
    // Links made as /dev/stdout and /dev/stderr are, so that a build that fails here replaces
    // none of the machine's (as root it did: "/dev/stdout" became a plain file for every process);
    // and a log linked to the one of them.
    const std::string out = dir.path() + "/stdout", err = dir.path() + "/stderr";
    const std::string linked = dir.path() + "/linked";
    fs::create_symlink("/proc/self/fd/1", out);
    fs::create_symlink("/proc/self/fd/2", err);
    fs::create_symlink(out, linked);
    struct Case {
        std::string name;
        int descriptor; // the one sent to run.log
        WholeMode mode;
    };
    const std::vector<Case> cases = {
        {out, 1, WholeMode::Replace},
        {"/dev/fd/1", 1, WholeMode::Copy},
        {"/proc/self/fd/1", 1, WholeMode::Replace},
        {err, 2, WholeMode::Copy},
        {linked, 1, WholeMode::Replace},
        {log, 1, WholeMode::Copy},
        {out, 1, WholeMode::Append},
    };
    for (const Case& c : cases) {
        std::ofstream(log, std::ios::trunc) << "earlier\n";
        struct stat was {};
        ASSERT_EQ(stat(log.c_str(), &was), 0);
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
            dup2(fd, c.descriptor);
            close(fd);
            int error = replaceWhole(c.name, "whole\n");
            if (FILE* f = openWhole(c.name, c.mode, &error)) {
                std::fputs("copy\n", f);
                error = error != 0 ? error : closeWhole(f);
            }
            [[maybe_unused]] const ssize_t after = write(c.descriptor, "after\n", 6);
            _exit(error == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        struct stat now {};
        ASSERT_EQ(stat(log.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << c.name;
        EXPECT_EQ(textOf(log), "earlier\nwhole\ncopy\nafter\n") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4)
            << c.name;
    }
}

// A link that leads to a file with no name (as /dev/stdout does once the file the run's output
// went to is removed or replaced) is written where it leads and never replaced by a file. (The
// replacement was renamed over the link itself: run as root, "file /dev/stdout" made /dev/stdout a
// plain file for every process of the machine.)
TEST_F(FileWrites, ALinkToAFileWithNoNameStaysALink) {
    const std::string removed = dir.path() + "/removed", link = dir.path() + "/stdout";
    const int fd = open(removed.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    fs::remove(removed);
    fs::create_symlink("/proc/self/fd/" + std::to_string(fd), link);
    EXPECT_EQ(replaceWhole(link, "whole\n"), 0);
    WholeFile copy(link, WholeMode::Copy);
    EXPECT_EQ(copy.close(), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 6);
    close(fd);
}

// ---------------------------------------------------------------- permissions

// The umask decides: a group that shares a folder under umask 002 can write every file one of
// its members made, and a replaced file keeps the mode it had.
TEST_F(FileWrites, FilesAreMadeAsTheUmaskAllows) {
    const mode_t before = umask(002);
    const auto modeOf = [](const std::string& file) {
        return fs::status(file).permissions() & fs::perms::all;
    };
    const auto rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::group_write | fs::perms::others_read;
    const std::string appended = dir.path() + "/a", replaced = dir.path() + "/r",
                      streamed = dir.path() + "/s", created = dir.path() + "/c";
    EXPECT_EQ(appendWhole(appended, "x\n"), 0);
    EXPECT_EQ(replaceWhole(replaced, "x\n"), 0);
    WholeFile s(streamed, WholeMode::Replace);
    EXPECT_EQ(s.close(), 0);
    WholeFile c(created, WholeMode::Create);
    EXPECT_EQ(c.close(), 0);
    for (const std::string& f : {appended, replaced, streamed, created})
        EXPECT_EQ(modeOf(f), rw) << f;
    // Under a narrower umask a group-writable file stays so when it is replaced, and a file its
    // owner keeps to himself stays his.
    umask(077);
    EXPECT_EQ(replaceWhole(replaced, "y\n"), 0);
    EXPECT_EQ(modeOf(replaced), rw);
    fs::permissions(streamed, fs::perms::owner_read | fs::perms::owner_write);
    WholeFile again(streamed, WholeMode::Replace);
    EXPECT_EQ(again.close(), 0);
    EXPECT_EQ(modeOf(streamed), fs::perms::owner_read | fs::perms::owner_write);
    umask(before);
}

} // namespace
