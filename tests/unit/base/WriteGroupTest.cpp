// Files written together by one command: nothing of the group is seen before it closes, and a
// write that fails anywhere in it, or the end of the process, leaves every one of its files as it
// was. The write fault lets half of a text in before it fails, as a disk that fills up does.
#include "base/FileWrites.h"

#include "base/Digest.h"

#include "base/Output.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

using testsupport::textOf;

Files filesIn(const std::string& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = textOf(e.path());
    return files;
}

// The user's files in dir: not the program's own beside them (records, second names,
// temporaries), which are counted in *own.
Files usersFilesIn(const std::string& dir, int* own = nullptr) {
    Files files = filesIn(dir);
    const auto program = [](const auto& f) {
        return f.first.find(".part") != std::string::npos ||
               f.first.find(".group") != std::string::npos ||
               f.first.find(".kept") != std::string::npos;
    };
    const std::size_t all = files.size();
    std::erase_if(files, program);
    if (own)
        *own = static_cast<int>(all - files.size());
    return files;
}

// The name of the one record in folder.
std::string recordIn(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".group") != std::string::npos)
            return e.path().string();
    return "";
}

int Writes = 0;
int FailAt = 0;
int failingWrite(const char*) {
    return ++Writes == FailAt ? ENOSPC : 0;
}

class WriteGroups : public testing::Test {
protected:
    void SetUp() override { writeBefore(); }
    void TearDown() override {
        setWriteFault(nullptr);
        setSyncCall(nullptr);
        setLockCall(nullptr);
    }
    void writeBefore() const {
        std::ofstream(path("grown")) << "one\n";
        std::ofstream(path("replaced")) << "old\n";
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // The name of a record beside a file that a process which has ended would have written.
    std::string recordOfEndedProcess(const std::string& name) const {
        const pid_t gone = fork();
        if (gone == 0)
            _exit(0);
        waitpid(gone, nullptr, 0);
        return path(name + ".group") + std::to_string(gone) + "@" + getCurrentHostName();
    }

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

    // The group killed between its two renames: "replaced" is in place, "made twice" not yet
    // (the four replacements' writes, the record's and the two appends come first).
    bool killedBetweenRenames() const {
        return testsupport::killedAtWrite(9, [this] {
            WriteGroup group;
            writeTheGroup();
            group.close("Killed");
        });
    }

    // What f prints in a background child, run by the user other (as root: no permission holds
    // for root).
    static std::string saidInBackground(bool asOther, uid_t other, const std::function<void()>& f,
                                        int* status) {
        return testsupport::stdoutOfChild(
            [&] {
                if (asOther && (setgid(other) != 0 || setuid(other) != 0))
                    _exit(3);
                testsupport::resetBaseState();
                setBackground(1);
                f();
            },
            status);
    }

    // The files in the folder but the temporaries.
    Files filesButTemporaries() const {
        Files files = filesIn(folder);
        std::erase_if(files,
                      [](const auto& f) { return f.first.find(".part") != std::string::npos; });
        return files;
    }

    // The name of the record that the group killed between its renames left in a folder made
    // for it; empty where the kill failed.
    std::string recordKilledBetweenRenamesIn(const std::string& killed) {
        folder = killed;
        fs::create_directory(folder);
        writeBefore();
        return killedBetweenRenames() ? fs::path(recordIn(killed)).filename().string() : "";
    }

    // The folder killed copied to one of its own (n), its record's text made text and the folder
    // looked through: the record is said to be damaged and nothing changes. The files then.
    Files damagedTakenUp(const std::string& killed, std::size_t n, const std::string& recordName,
                         const std::string& text, const std::string& what) {
        folder = dir.path() + "/" + std::to_string(n);
        fs::copy(killed, folder, fs::copy_options::recursive);
        const std::string record = path(recordName);
        std::ofstream(record, std::ios::trunc | std::ios::binary) << text;
        const Files asKilled = filesButTemporaries();
        testsupport::Captured cap;
        takeUpKilledGroups(path("grown"));
        EXPECT_NE(cap.err().find("its record (" + record + ") is damaged and stays"),
                  std::string::npos)
            << what << ":\n"
            << cap.err();
        EXPECT_EQ(filesButTemporaries(), asKilled) << what;
        return asKilled;
    }

    // A group over file, in a background run, refused for the damaged record, one that cannot
    // name its files where unreadable.
    void expectRefusedOverDamaged(const std::string& file, const std::string& record,
                                  const std::string& what, bool unreadable = false) const {
        int status = 0;
        const std::string said = saidInBackground(
            false, 0,
            [&] {
                WriteGroup group;
                appendInGroup(path(file), "again\n");
                if (group.close("OverDamaged"))
                    std::printf("closed\n");
                std::fflush(stdout);
            },
            &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << what << ":\n" << said;
        EXPECT_NE(said.find("its record (" + record + ") is damaged" +
                            (unreadable ? " and cannot say which files of its folder they are: "
                                          "check them, put them back"
                                        : ": put them back")),
                  std::string::npos)
            << what << ":\n"
            << said;
    }

    const Files before = {{"grown", "one\n"}, {"replaced", "old\n"}};
    const Files after = {{"grown", "one\ntwo\nthree\n"},
                         {"replaced", "second\nmore\n"},
                         {"made", "made\n"},
                         {"made twice", "kept\n"}};
    testsupport::TempDir dir;
    std::string folder = dir.path();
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
        EXPECT_EQ(filesIn(dir.path()), before) << "write " << k << ":\n" << said;
    }
    // The replacements are written as they come; at the end the record of the group, the
    // appends, one per file, and the renames.
    EXPECT_EQ(k, 10);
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

// A run killed at any moment of the close (the fault kills it at its k-th write or rename:
// before each append, between the appends and the renames, between two renames) leaves what the
// next group closed in that folder puts back as it was before the killed one, first: the group
// written again gives the files of one uninterrupted run, with nothing left beside them. (The
// rerun appended again: the lines stood twice.)
TEST_F(WriteGroups, ARunKilledWhileItPutsTheGroupInPlaceIsPutBackByTheNext) {
    int k = 1;
    for (;; k++) {
        folder = dir.path() + "/" + std::to_string(k);
        fs::create_directory(folder);
        writeBefore();
        const bool killed = testsupport::killedAtWrite(k, [&] {
            WriteGroup group;
            writeTheGroup();
            group.close("Killed");
        });
        if (!killed) {
            EXPECT_EQ(filesIn(folder), after);
            break;
        }
        WriteGroup again;
        writeTheGroup();
        EXPECT_TRUE(again.close("Again"));
        EXPECT_EQ(filesIn(folder), after) << "killed at " << k;
    }
    EXPECT_EQ(k, 10);
}

// A run killed at any moment of the close, whose folder is then copied elsewhere (a move across
// file systems, a restore: every file gets another inode, the second names no longer links of
// the files they kept) or mounted again (another device): the take-up knows the killed run's
// replacements by what they hold and puts every file back as it was. (They were known by device
// and inode alone: the appends were cut back, the renamed replacements left as "changed since",
// and the command run again built over the mix.)
TEST_F(WriteGroups, AKilledGroupIsPutBackWholeInAFolderCopiedElsewhere) {
    int k = 1;
    for (;; k++) {
        const std::string killed = dir.path() + "/killed" + std::to_string(k);
        folder = killed;
        fs::create_directory(folder);
        writeBefore();
        if (!testsupport::killedAtWrite(k, [&] {
                WriteGroup group;
                writeTheGroup();
                group.close("Killed");
            }))
            break;
        folder = dir.path() + "/copy" + std::to_string(k);
        fs::copy(killed, folder, fs::copy_options::recursive);
        fs::remove_all(killed);
        testsupport::Captured cap;
        takeUpKilledGroups(path("grown"));
        Files seen = filesIn(folder);
        std::erase_if(seen,
                      [](const auto& f) { return f.first.find(".part") != std::string::npos; });
        EXPECT_EQ(seen, before) << "killed at " << k << ":\n" << cap.err();
        EXPECT_EQ(cap.err().find("not put back"), std::string::npos) << cap.err();
    }
    EXPECT_EQ(k, 10);
}

// Lines another process appended after those of a killed group are never cut. Where the killed
// group had put all its files in place, they stay as it left them, and the record goes; where it
// had not, neither it nor what stood before can be had whole: nothing is changed, the record
// stays, and the run that finds it says so. (The other files were put back and the grown one
// left, a mix that the command run again added its lines to once more.)
TEST_F(WriteGroups, LinesAddedAfterAKilledGroupsAppendStay) {
    // Killed at the append of "made", after that of "grown" (the four replacements' writes, the
    // record's and the append to "grown" before it).
    ASSERT_TRUE(testsupport::killedAtWrite(7, [&] {
        WriteGroup group;
        writeTheGroup();
        group.close("Killed");
    }));
    std::ofstream(path("grown"), std::ios::app) << "another\n";
    {
        testsupport::Captured cap;
        takeUpKilledGroups(path("grown"));
        EXPECT_NE(cap.err().find("none is put back, as not all of them can be: not put back: " +
                                 path("grown") + " (lines were added after its own)"),
                  std::string::npos)
            << cap.err();
    }
    // The record, the second name of "replaced" and the temporaries of both replacements stay,
    // and "made" as the kill left it.
    int own = 0;
    EXPECT_EQ(
        usersFilesIn(folder, &own),
        (Files{{"grown", "one\ntwo\nthree\nanother\n"}, {"made", ""}, {"replaced", "old\n"}}));
    EXPECT_EQ(own, 4);

    // A group whose appends are all in place, with lines added after them.
    folder = dir.path() + "/whole";
    fs::create_directory(folder);
    std::ofstream(path("grown")) << "one\ntwo\nanother\n";
    const std::string record = recordOfEndedProcess("grown");
    const std::string writer = record.substr(record.rfind(".group") + 6);
    std::ofstream(record) << "Tarvik write group " << writer << "\nappend 4 8\ngrown\nend\n";
    testsupport::Captured cap;
    takeUpKilledGroups(path("grown"));
    EXPECT_NE(cap.err().find("it had put all of them in place, and they stay so: " + path("grown") +
                             "\nLines that process " + writer.substr(0, writer.find('@')) +
                             " added stay in " + path("grown")),
              std::string::npos)
        << cap.err();
    EXPECT_EQ(filesIn(folder), (Files{{"grown", "one\ntwo\nanother\n"}}));
}

// A record is taken up only when it is the user's own: anyone may make a file of a record's name
// in a shared folder, naming files of the user who runs there to be cut back.
TEST_F(WriteGroups, ARecordOfAnotherUserIsLeftAlone) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the record to another user";
    const std::string record = recordOfEndedProcess("grown");
    std::ofstream(record) << "Tarvik write group\nappend 0 100\n" << path("grown") << "\nend\n";
    ASSERT_EQ(chown(record.c_str(), 65534, 65534), 0);
    takeUpKilledGroups(path("grown"));
    EXPECT_EQ(textOf(path("grown")), "one\n");
    EXPECT_TRUE(fs::exists(record));
    // The same record of the user's own is taken up.
    ASSERT_EQ(chown(record.c_str(), 0, 0), 0);
    {
        testsupport::Captured quiet;
        takeUpKilledGroups(path("grown"));
    }
    EXPECT_EQ(textOf(path("grown")), "");
    EXPECT_FALSE(fs::exists(record));
}

// A record says nothing of its process by its number: numbers come back (a rerun in a container
// with process numbers of its own gets the killed run's number). A record whose writer is gone is
// taken up whatever process holds its number now, this one too; one whose writer is still putting
// its files in place is waited for and left to it. (A record under this process's number was
// taken for its own and skipped, and one under a number that a live process held meanwhile was
// skipped until a later run put its stale files back over newer ones.)
TEST_F(WriteGroups, ARecordIsTakenUpByWhetherItsWriterLivesNotByItsNumber) {
    const pid_t sleeper = fork();
    if (sleeper == 0) {
        pause();
        _exit(0);
    }
    const std::vector<std::pair<const char*, pid_t>> numbers = {{"this process's", getpid()},
                                                                {"a live process's", sleeper}};
    for (const auto& [whose, number] : numbers) {
        std::ofstream(path("grown")) << "one\n";
        const std::string record =
            path("grown.group") + std::to_string(number) + "@" + getCurrentHostName();
        std::ofstream(record) << "Tarvik write group\nappend 0 100\n" << path("grown") << "\nend\n";
        testsupport::Captured cap;
        takeUpKilledGroups(path("grown"));
        EXPECT_EQ(textOf(path("grown")), "") << "a killed writer under " << whose << " number";
        EXPECT_FALSE(fs::exists(record)) << whose;
        EXPECT_NE(cap.err().find("Process " + std::to_string(number) + " was killed"),
                  std::string::npos)
            << cap.err();
    }
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);

    // A live writer, held at its first rename, after its appends: its record stays its own.
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    std::ofstream(path("grown")) << "one\n";
    const pid_t writer = fork();
    if (writer == 0) {
        static int heldPipe = held[1];
        static int calls = 0;
        // The four replacements' writes, the record's and the two appends' come first.
        setWriteFault([](const char*) {
            if (++calls == 8) {
                [[maybe_unused]] const ssize_t told = write(heldPipe, "r", 1);
                usleep(1500 * 1000);
            }
            return 0;
        });
        {
            testsupport::Captured quiet;
            WriteGroup group;
            writeTheGroup();
            _exit(group.close("Held") ? 0 : 1);
        }
    }
    close(held[1]);
    char seen = 0;
    ASSERT_EQ(read(held[0], &seen, 1), 1);
    close(held[0]);
    testsupport::Captured cap;
    takeUpKilledGroups(path("grown"));
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(cap.err().find("was killed"), std::string::npos) << cap.err();
    EXPECT_EQ(filesIn(folder), after);
}

// A group written in one working folder and killed between its append and its rename is put
// back by a run in another, which reaches the files by their whole path, and that run's own
// files of the same names are not touched. (The record named the files from the working folder:
// the run elsewhere said they were put back, left the killed run's lines for the command to
// write again, and cut its own "grown".)
TEST_F(WriteGroups, ARecordIsTakenUpFromAnotherWorkingFolder) {
    folder = dir.path() + "/work";
    const std::string elsewhere = dir.path() + "/elsewhere";
    fs::create_directory(folder);
    fs::create_directory(elsewhere);
    writeBefore();
    const Files others = {{"grown", "mine\n"}, {"replaced", "mine\n"}};
    for (const auto& [name, text] : others)
        std::ofstream(elsewhere + "/" + name) << text;
    const fs::path start = fs::current_path();
    // The replacement's write, the record's, the append; then the rename.
    ASSERT_TRUE(testsupport::killedAtWrite(4, [&] {
        fs::current_path(folder);
        WriteGroup group;
        appendInGroup("grown", "two\n");
        replaceInGroup("replaced", "new\n");
        group.close("Killed");
    }));
    fs::current_path(elsewhere);
    {
        testsupport::Captured quiet;
        takeUpKilledGroups(path("grown"));
    }
    fs::current_path(start);
    EXPECT_EQ(filesIn(folder), before);
    EXPECT_EQ(filesIn(elsewhere), others);
}

// Two replaced files whose names are alike up to where a name too long for the second name's
// tail is cut keep each its own second name: a kill at any moment puts each back as it was.
// (Both took one name; the second link removed the first, and the first file got the second
// one's text back.)
TEST_F(WriteGroups, ReplacedFilesAlikeInTheirFirstCharactersAreEachPutBack) {
    const std::string one = std::string(250, 'x') + "1";
    const std::string two = std::string(250, 'x') + "2";
    int k = 1;
    for (;; k++) {
        folder = dir.path() + "/" + std::to_string(k);
        fs::create_directory(folder);
        std::ofstream(path(one)) << "old one\n";
        std::ofstream(path(two)) << "old two\n";
        const bool killed = testsupport::killedAtWrite(k, [&] {
            WriteGroup group;
            replaceInGroup(path(one), "new one\n");
            replaceInGroup(path(two), "new two\n");
            group.close("Killed");
        });
        if (!killed) {
            EXPECT_EQ(filesIn(folder), (Files{{one, "new one\n"}, {two, "new two\n"}}));
            break;
        }
        {
            testsupport::Captured quiet;
            takeUpKilledGroups(path(one));
        }
        Files seen = filesIn(folder);
        std::erase_if(seen,
                      [](const auto& f) { return f.first.find(".part") != std::string::npos; });
        EXPECT_EQ(seen, (Files{{one, "old one\n"}, {two, "old two\n"}})) << "killed at " << k;
    }
    EXPECT_EQ(k, 6);
}

// Hard links refused to this process, as on a file system that has none: the calls fail with
// EPERM.
void withoutHardLinks() {
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
#ifdef SYS_link
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
#endif
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(4);
}

// Where a replaced file cannot be linked to, it is kept as a copy; a copy that the file-size
// limit cuts fails the group, and the file stays whole. (The cut copy was renamed back over the
// file: ".heterotic" emptied by a full disk.)
TEST_F(WriteGroups, ACopyOfAReplacedFileThatIsCutLeavesTheFileWhole) {
    const std::string large(8192, 'o');
    std::ofstream(path("replaced"), std::ios::trunc) << large;
    int status = 0;
    const std::string said = testsupport::stdoutOfChild(
        [&] {
            withoutHardLinks();
            testsupport::resetBaseState();
            setBackground(1);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            WriteGroup group;
            appendInGroup(path("grown"), "two\n");
            replaceInGroup(path("replaced"), "new\n");
            if (group.close("CutCopy"))
                std::printf("closed\n");
            std::fflush(stdout);
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_NE(said.find("Could not write file " + path("replaced") + " (File too large)"),
              std::string::npos)
        << said;
    EXPECT_EQ(fs::file_size(path("replaced")), large.size());
    EXPECT_TRUE(textOf(path("replaced")) == large);
    EXPECT_EQ(textOf(path("grown")), "one\n");
    EXPECT_EQ(filesIn(folder).size(), 2u);
}

// A run that finds a record waits only for a run of its own user that takes it up at the same
// moment: what stands at a record's name that is not a plain file of this user is passed by,
// whoever holds a lock on it. (The run waited on the lock: another user could hold "compute
// filter" in a shared folder for as long as he liked.)
TEST_F(WriteGroups, ALockedRecordThatIsNotTheUsersOwnIsNotWaitedFor) {
    const std::string record = recordOfEndedProcess("grown");
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void()> place;
    };
    const std::vector<Case> cases = {
        {"a folder", false, [&] { fs::create_directory(record); }},
        {"another user's record", true,
         [&] {
             std::ofstream(record) << "Tarvik write group\nappend 0 4\n"
                                   << path("grown") << "\nend\n";
             ASSERT_EQ(chown(record.c_str(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue;
        fs::remove_all(record);
        c.place();
        const int held = open(record.c_str(), O_RDONLY);
        ASSERT_GE(held, 0) << c.what;
        ASSERT_EQ(flock(held, LOCK_SH), 0) << c.what;
        int status = 0;
        testsupport::stdoutOfChild(
            [&] {
                alarm(5);
                takeUpKilledGroups(path("grown"));
            },
            &status);
        close(held);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " was waited for";
        EXPECT_EQ(textOf(path("grown")), "one\n") << c.what;
    }
}

// Whatever keeps one file of the group from being added to or replaced is met before any file
// is touched (the writes before the close are the group's four replacements alone): the run says
// which file and why, and every file stays as it was. (A read-only replacement was renamed over
// while a read-only appended file was refused; a replacement that the sticky bit of a shared
// folder keeps another user from renaming over failed only after the appends, which stayed.)
// Where the test runs as root, for whom no permission holds, the group is written by another
// user.
TEST_F(WriteGroups, AFileThatCannotBeWrittenFailsTheGroupBeforeAnyIsTouched) {
    const bool root = geteuid() == 0;
    const uid_t other = 65534;
    struct Case {
        const char* what;
        std::function<void(const std::string& grown, const std::string& replaced)> place;
        const char* file; // the file refused, and why; "is ..." follows its path
        const char* why;
        bool othersFiles; // the files stay root's, in a shared folder with the sticky bit
    };
    const auto readOnly = [](const std::string& file) {
        fs::permissions(file, fs::perms::owner_read);
    };
    const auto pipeAt = [](const std::string& file) {
        fs::remove(file);
        mkfifo(file.c_str(), 0666);
    };
    const std::vector<Case> cases = {
        {"a read-only replacement", [&](auto&, auto& r) { readOnly(r); }, "replaced",
         "Permission denied", false},
        {"a read-only appended file", [&](auto& g, auto&) { readOnly(g); }, "grown",
         "Permission denied", false},
        {"a named pipe to be replaced", [&](auto&, auto& r) { pipeAt(r); }, "replaced",
         "is a named pipe", false},
        {"a named pipe to be appended to", [&](auto& g, auto&) { pipeAt(g); }, "grown",
         "is a named pipe", false},
        {"another user's file in a shared folder with the sticky bit",
         [](auto& g, auto& r) {
             fs::permissions(fs::path(g).parent_path(), fs::perms::all | fs::perms::sticky_bit);
             fs::permissions(g, fs::perms::all);
             fs::permissions(r, fs::perms::all);
         },
         "replaced", "Operation not permitted", true},
    };
    // What stands in the folder, without opening a pipe.
    const auto standing = [this] {
        Files files;
        for (const auto& e : fs::directory_iterator(folder))
            files[e.path().filename().string()] = e.is_fifo() ? "a named pipe" : textOf(e.path());
        return files;
    };
    fs::permissions(dir.path(), fs::perms::all);
    for (const Case& c : cases) {
        if (c.othersFiles && !root)
            continue;
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::all);
        writeBefore();
        c.place(path("grown"), path("replaced"));
        if (root && !c.othersFiles) {
            for (const auto& e : fs::directory_iterator(folder))
                ASSERT_EQ(lchown(e.path().c_str(), other, other), 0);
        }
        const Files before = standing();
        int status = 0;
        const std::string said = saidInBackground(
            root, other,
            [&] {
                setWriteFault([](const char* name) {
                    std::printf("write to %s\n", name);
                    return 0;
                });
                WriteGroup group;
                writeTheGroup();
                if (group.close("Refused"))
                    std::printf("closed\n");
                std::fflush(stdout);
            },
            &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        const std::string why =
            std::string(c.why).starts_with("is ") ? path(c.file) + " " + c.why : std::string(c.why);
        EXPECT_NE(said.find("Could not write file " + path(c.file) + " (" + why + ")"),
                  std::string::npos)
            << c.what << ":\n"
            << said;
        int writes = 0;
        for (std::size_t at = 0; (at = said.find("write to ", at)) != std::string::npos; at++)
            writes++;
        EXPECT_EQ(writes, 4) << c.what << ":\n" << said;
        EXPECT_EQ(standing(), before) << c.what;
    }
}

// A folder where the user may write the files but not make new ones (another user's, mode 755):
// appends alone go in as they went before groups kept a record, with no file of the group's own
// named; a group that also replaces a file there is refused in terms of the folder, before
// anything is touched. Where the test runs as root, for whom no permission holds, the group is
// written by another user.
TEST_F(WriteGroups, AFolderWhereNoFileCanBeMadeTakesAppendsAlone) {
    const bool root = geteuid() == 0;
    const uid_t other = 65534;
    struct Case {
        const char* what;
        bool replaces;   // the group replaces "replaced" in a folder where files can be made
        bool fails;      // the second append fails as on a full disk
        const char* out; // what the child says
    };
    const std::vector<Case> cases = {
        {"appends alone", false, false, "closed\n"},
        {"appends alone, the second failing", false, true, "(No space left on device)"},
        {"appends and a replacement elsewhere", true, false, "Cannot make files in folder "},
    };
    fs::permissions(dir.path(), fs::perms::all);
    for (const Case& c : cases) {
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        const std::string elsewhere = folder + "-writable";
        fs::create_directory(folder);
        fs::create_directory(elsewhere);
        writeBefore();
        std::ofstream(elsewhere + "/replaced") << "old\n";
        for (const std::string& f : {path("grown"), path("replaced"), elsewhere + "/replaced"})
            fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write |
                                   fs::perms::others_read | fs::perms::others_write);
        fs::permissions(elsewhere, fs::perms::all);
        // Not writable by the one who writes the group.
        fs::permissions(folder, root ? fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec
                                     : fs::perms::owner_read | fs::perms::owner_exec);
        int status = 0;
        const std::string said = saidInBackground(
            root, other,
            [&] {
                if (c.fails)
                    setWriteFault([](const char* name) {
                        return std::string(name).ends_with("replaced") ? ENOSPC : 0;
                    });
                WriteGroup group;
                writtenOrReported("Appends", path("grown"), appendInGroup(path("grown"), "two\n"));
                writtenOrReported("Appends", path("replaced"),
                                  appendInGroup(path("replaced"), "new\n"));
                if (c.replaces)
                    writtenOrReported("Appends", elsewhere + "/replaced",
                                      replaceInGroup(elsewhere + "/replaced", "new\n"));
                if (group.close("Appends"))
                    std::printf("closed\n");
                std::fflush(stdout);
            },
            &status);
        fs::permissions(folder, fs::perms::all);
        EXPECT_NE(said.find(c.out), std::string::npos) << c.what << ":\n" << said;
        EXPECT_EQ(said.find(".group"), std::string::npos) << c.what << ":\n" << said;
        if (c.replaces) {
            EXPECT_NE(said.find(folder + " (Permission denied); nothing written"),
                      std::string::npos)
                << said;
            EXPECT_EQ(filesIn(elsewhere), (Files{{"replaced", "old\n"}})) << c.what;
        }
        if (c.replaces || c.fails) {
            EXPECT_EQ(filesIn(folder), before) << c.what;
        } else {
            EXPECT_EQ(filesIn(folder), (Files{{"grown", "one\ntwo\n"}, {"replaced", "old\nnew\n"}}))
                << c.what;
        }
    }
}

// A record finds its files beside it when their folder has been moved or renamed (or is reached
// through another mount) between the kill and the next run, the record of an earlier version
// too, which names them by whole paths: the killed run's appends are taken back and its second
// names removed. (The take-up found none of the whole paths, put nothing back and said that the
// files were as they were; the rerun added the lines twice and the second names stayed.)
TEST_F(WriteGroups, ARecordFindsItsFilesWhenTheirFolderIsMoved) {
    folder = dir.path() + "/first";
    fs::create_directory(folder);
    writeBefore();
    // The replacement's write, the record's, the append; killed at the rename.
    ASSERT_TRUE(testsupport::killedAtWrite(4, [&] {
        WriteGroup group;
        appendInGroup(path("grown"), "two\n");
        replaceInGroup(path("replaced"), "new\n");
        group.close("Killed");
    }));
    folder = dir.path() + "/moved";
    fs::rename(dir.path() + "/first", folder);
    testsupport::Captured cap;
    takeUpKilledGroups(path("grown"));
    Files seen = filesIn(folder);
    std::erase_if(seen, [](const auto& f) { return f.first.find(".part") != std::string::npos; });
    EXPECT_EQ(seen, before);
    EXPECT_NE(cap.err().find("they are as they were before it: " + path("grown") + ", " +
                             path("replaced") + "\n"),
              std::string::npos)
        << cap.err();

    // An earlier version's record: whole paths of the folder it was written in.
    std::ofstream(path("grown"), std::ios::app) << "two\n";
    const std::string record = recordOfEndedProcess("grown");
    const std::string writer = record.substr(record.rfind(".group") + 6);
    std::ofstream(record) << "Tarvik write group " << writer << "\nappend 4 8\n"
                          << dir.path() << "/first/grown\nend\n";
    takeUpKilledGroups(path("grown"));
    EXPECT_EQ(filesIn(folder), before);
}

// A take-up says which files it could not put back, and never that a file is as it was when it
// put nothing back: an appended file gone, one cut shorter than before the killed run, a replaced
// file whose place another file took since (another run finished it: its newer text stays). None
// of the group is then put back: a part of it put back would leave the files mixed of two runs.
// The record stays, and a group of this run over its files is refused, naming it and the way on.
// (The files that could be were put back and the rest left: the appends cut back beside the
// killed run's replacements, which the command run again then built over.)
TEST_F(WriteGroups, AGroupThatCannotBeTakenBackWholeIsNotTakenBackAtAll) {
    ASSERT_TRUE(testsupport::killedAtWrite(4, [&] {
        WriteGroup group;
        appendInGroup(path("grown"), "two\n");
        replaceInGroup(path("replaced"), "new\n");
        group.close("Killed");
    }));
    std::ofstream(path("newer")) << "newer\n";
    fs::rename(path("newer"), path("replaced"));
    std::ofstream(path("grown"), std::ios::trunc) << "o";
    testsupport::Captured cap;
    takeUpKilledGroups(path("grown"));
    EXPECT_EQ(cap.err().find("they are as they were"), std::string::npos) << cap.err();
    EXPECT_NE(cap.err().find(
                  "none is put back, as not all of them can be: not put back: " + path("grown") +
                  " (changed since), " + path("replaced") + " (changed since)"),
              std::string::npos)
        << cap.err();
    int own = 0;
    EXPECT_EQ(usersFilesIn(folder, &own), (Files{{"grown", "o"}, {"replaced", "newer\n"}}));
    EXPECT_EQ(own, 3) << "the record, the second name and the replacement's temporary";

    // Killed at the second rename, after the first: "replaced" holds the killed run's text; then
    // another run replaced it. The killed run's append to "grown" stays with it.
    folder = dir.path() + "/second";
    fs::create_directory(folder);
    writeBefore();
    ASSERT_TRUE(testsupport::killedAtWrite(6, [&] {
        WriteGroup group;
        replaceInGroup(path("replaced"), "killed\n");
        replaceInGroup(path("made"), "killed\n");
        appendInGroup(path("grown"), "two\n");
        group.close("Killed");
    }));
    ASSERT_EQ(textOf(path("replaced")), "killed\n");
    std::ofstream(path("newer")) << "newer\n";
    fs::rename(path("newer"), path("replaced"));
    int status = 0;
    const std::string said = saidInBackground(
        false, 0,
        [&] {
            WriteGroup group;
            appendInGroup(path("grown"), "three\n");
            if (group.close("OverStuck"))
                std::printf("closed\n");
            std::fflush(stdout);
        },
        &status);
    EXPECT_NE(said.find("none is put back"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot all be put back (" + folder + "/replaced.group"), std::string::npos)
        << said;
    EXPECT_NE(said.find("remove the record to keep them as they stand; nothing written"),
              std::string::npos)
        << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_EQ(usersFilesIn(folder, &own),
              (Files{{"grown", "one\ntwo\n"}, {"replaced", "newer\n"}}));
    EXPECT_EQ(own, 3)
        << "the record, the second name of \"replaced\" and the temporary of \"made\"";
}

// A group is not put in place over the files of an unfinished group of another host or user
// (a run on another node sharing the folder, killed between its appends and renames): only that
// host and user may put them back, so the group is refused in one line naming the record and
// how to go on, and a background run ends as on a failed write; a lock that someone holds on
// such a record keeps the group waiting two seconds at most. A record of another that is done,
// that names other files, or a whole copy of one under another name is passed by. (The group went
// on over the other's appends, and their lines stood twice.)
TEST_F(WriteGroups, AGroupIsNotPutInPlaceOverAnotherHostsUnfinishedOne) {
    const bool root = geteuid() == 0;
    const std::string host = getCurrentHostName();
    struct Case {
        const char* what;
        std::string record; // its name beside "grown"
        std::string text;
        bool othersUser;
        std::string said;    // the refusal (RECORD: its whole name), or empty when the group closes
        bool locked = false; // a process holds a lock on the record meanwhile
    };
    const std::string steps = "append 4 8\ngrown\nend\n";
    const std::vector<Case> cases = {
        {"another host's unfinished group", "grown.group4242@nodeA",
         "Tarvik write group 4242@nodeA\n" + steps, false,
         "The files of process 4242 on host nodeA, killed while it put them in place, are not "
         "put back yet (RECORD): run the command on nodeA first, which puts them back, or \"take "
         "up RECORD\" here if nodeA will not come back; nothing written"},
        {"another user's unfinished group", "grown.group4243@" + host,
         "Tarvik write group 4243@" + host + "\n" + steps, true,
         "The files of process 4243 of user nobody, killed while it put them in place, are not "
         "put back yet (RECORD): run the command as nobody first, which puts them back; nothing "
         "written"},
        {"another host's unfinished group, locked by a process that holds on",
         "grown.group4242@nodeA", "Tarvik write group 4242@nodeA\n" + steps, false,
         "The files of process 4242 on host nodeA, killed while it put them in place, are not "
         "put back yet (RECORD): run the command on nodeA first, which puts them back, or \"take "
         "up RECORD\" here if nodeA will not come back; nothing written",
         true},
        {"another host's finished group", "grown.group4242@nodeA",
         "Tarvik write group 4242@nodeA\n" + steps + "done\n", false, ""},
        {"another host's group of other files", "grown.group4242@nodeA",
         "Tarvik write group 4242@nodeA\nappend 0 4\nother\nend\n", false, ""},
        // Damaged, or a user's file: either way it may stand for any file of its folder.
        {"a file at a record's name that is no record", "grown.group4242@nodeA", "grown\n", false,
         "The files of process 4242 on host nodeA, killed while it put them in place, are not put "
         "back: its record (RECORD) is damaged and cannot say which files of its folder they are: "
         "check them, put them back as they were before it and remove the record, or remove it to "
         "keep them as they stand; nothing written"},
        // Its header names the writer its name does not: a host of that name never takes it up.
        {"a user's copy of another host's record", "grown.group4242@nodeA.save",
         "Tarvik write group 4242@nodeA\n" + steps, false, ""},
    };
    for (const Case& c : cases) {
        if (c.othersUser && !root)
            continue;
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        writeBefore();
        std::ofstream(path(c.record)) << c.text;
        if (c.othersUser) {
            ASSERT_EQ(chown(path(c.record).c_str(), 65534, 65534), 0);
        }
        int held[2];
        ASSERT_EQ(pipe(held), 0);
        const pid_t holder = c.locked ? fork() : -1;
        if (holder == 0) {
            const int fd = open(path(c.record).c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            [[maybe_unused]] const int set = fcntl(fd, F_SETLK, &lock);
            [[maybe_unused]] const ssize_t told = write(held[1], "l", 1);
            pause();
            _exit(0);
        }
        char told = 0;
        if (holder > 0) {
            ASSERT_EQ(read(held[0], &told, 1), 1);
        }
        close(held[0]);
        close(held[1]);
        int status = 0;
        const std::string said = saidInBackground(
            false, 0,
            [&] {
                alarm(10);
                WriteGroup group;
                writeTheGroup();
                if (group.close("OverAnother"))
                    std::printf("closed\n");
                std::fflush(stdout);
            },
            &status);
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        Files seen = filesIn(folder);
        EXPECT_EQ(seen[c.record], c.text) << c.what;
        seen.erase(c.record);
        if (c.said.empty()) {
            EXPECT_NE(said.find("closed\n"), std::string::npos) << c.what << ":\n" << said;
            EXPECT_EQ(seen, after) << c.what;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        std::string refusal = c.said;
        for (std::size_t at = refusal.find("RECORD"); at != std::string::npos;
             at = refusal.find("RECORD", at))
            refusal.replace(at, 6, path(c.record));
        EXPECT_NE(said.find(refusal), std::string::npos) << c.what << ":\n" << said;
        EXPECT_EQ(seen, before) << c.what;
    }
}

// A host that never comes back (a container named anew at each run, a node the next job does not
// get): the user who knows its run is gone takes its record up here ("take up RECORD"), as that
// host would: the files put back, the second names and the temporaries the record names removed,
// and a group then closes over them. A file that is no record, or the record of another user, is
// refused in one line and left as it is.
TEST_F(WriteGroups, AnotherHostsRecordIsTakenUpHereWhenTheUserSaysSo) {
    // Killed after its append and its first rename, before the second.
    std::ofstream(path("grown"), std::ios::app) << "two\n";
    std::ofstream(path("replaced.kept4242@nodeA")) << "old\n";
    std::ofstream(path("replaced")) << "new\n";
    std::ofstream(path("made.part4242@nodeA")) << "made\n";
    Digest replacedText, madeText;
    replacedText.add("new\n", 4);
    madeText.add("made\n", 5);
    const std::string record = path("grown.group4242@nodeA");
    std::ofstream(record) << "Tarvik write group 4242@nodeA\nappend 4 8\ngrown\nreplace 1 2 3 4 "
                          << replacedText.text()
                          << "\nreplaced\nreplaced.kept4242@nodeA\nreplaced.part4242@nodeA\n"
                          << "replace 1 0 5 5 " << madeText.text()
                          << "\nmade\n\nmade.part4242@nodeA\nend\n";
    std::string refusal;
    EXPECT_FALSE(takeUpRecordOf(path("grown"), &refusal));
    EXPECT_EQ(refusal, path("grown") + " is no record of a write group; nothing taken up");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(record.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(takeUpRecordOf(record, &refusal));
        EXPECT_EQ(refusal,
                  record +
                      " is the record of user nobody, who alone takes it up; nothing taken up");
        ASSERT_EQ(chown(record.c_str(), 0, 0), 0);
    }
    testsupport::Captured cap;
    EXPECT_TRUE(takeUpRecordOf(record, &refusal)) << refusal;
    EXPECT_NE(cap.err().find("Process 4242 on host nodeA was killed while it put these files in "
                             "place; they are as they were before it: " +
                             path("grown") + ", " + path("replaced") + ", " + path("made")),
              std::string::npos)
        << cap.err();
    EXPECT_EQ(filesIn(folder), before);
    WriteGroup group;
    writeTheGroup();
    EXPECT_TRUE(group.close("AfterTakeUp"));
    EXPECT_EQ(filesIn(folder), after);
}

// The folder is read once in a run, however many groups close there; a record that a run of
// this host leaves there later (killed while the first one goes on) is taken up all the same
// before the files are read again, and so is one in a folder made anew where a folder looked at
// stood.
TEST_F(WriteGroups, ARecordMadeAfterTheFolderWasLookedAtIsTakenUp) {
    for (int round = 0; round < 2; round++) {
        takeUpKilledGroups(path("grown"));
        ASSERT_TRUE(testsupport::killedAtWrite(4, [&] {
            WriteGroup group;
            appendInGroup(path("grown"), "two\n");
            replaceInGroup(path("replaced"), "new\n");
            group.close("Killed");
        }));
        {
            testsupport::Captured quiet;
            takeUpKilledGroups(path("grown"));
        }
        Files seen = filesIn(folder);
        std::erase_if(seen,
                      [](const auto& f) { return f.first.find(".part") != std::string::npos; });
        EXPECT_EQ(seen, before) << "round " << round;
        fs::remove_all(folder);
        fs::create_directory(folder);
        writeBefore();
    }
}

// The text of a record's lines.
std::string recordFrom(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A record is acted on only when it is whole and says what its group did: the record that a group
// killed between its two renames left, edited as a user or a damaged disk would (each number
// changed, each line taken out in turn, two lines swapped, a line or a step doubled, a step taken
// out, "done" added), is damaged: the take-up says so and changes no file, and the record stays.
// A group over any file that it still names (by its name, or by its second name) is refused, not
// only one over the file it is named after. (Each edit was taken as true: a user's file removed as
// a second name, an appended file cut inside the killed run's lines, or its lines kept for the
// command run again to add a second time; a group over the record's other files went on.)
TEST_F(WriteGroups, AnEditedRecordIsNeverActedOn) {
    using Lines = std::vector<std::string>;
    struct Edit {
        std::string what;
        std::function<void(Lines&)> edit;
        bool refusalTried = false; // a group over one of its files is tried as well (some: each
                                   // is a process of its own)
        std::string over = "";     // that file, where not the first it still names
    };
    const std::string killed = dir.path() + "/killed";
    const std::string recordName = recordKilledBetweenRenamesIn(killed);
    ASSERT_FALSE(recordName.empty());
    const Lines layout = testsupport::linesOf(textOf(killed + "/" + recordName));
    ASSERT_GT(layout.size(), 10u);
    std::vector<Edit> edits;
    for (std::size_t n = 0; n < layout.size(); n++) {
        // Each number, or digest, of the line with its last digit changed.
        const std::string& line = layout[n];
        for (std::size_t from = 0; from < line.size();) {
            const std::size_t to = std::min(line.find_first_of(" @", from), line.size());
            const bool number =
                to > from && std::all_of(line.begin() + static_cast<long>(from),
                                         line.begin() + static_cast<long>(to),
                                         [](unsigned char ch) { return std::isxdigit(ch) != 0; });
            if (number)
                edits.push_back(
                    {"line " + std::to_string(n) + ", the number at " + std::to_string(from) +
                         " changed",
                     [n, at = to - 1](Lines& l) { l[n][at] = l[n][at] == '1' ? '2' : '1'; },
                     n == 1 && from == 7});
            from = to + 1;
        }
        edits.push_back({"line " + std::to_string(n) + " taken out",
                         [n](Lines& l) { l.erase(l.begin() + static_cast<long>(n)); },
                         n == 1 || n + 1 == layout.size()});
    }
    const auto at = [&layout](const std::string& line) {
        return static_cast<long>(std::find(layout.begin(), layout.end(), line) - layout.begin());
    };
    const long replaced = at("replaced");
    const long made = at("made");
    ASSERT_LT(std::max(made, replaced + 1), static_cast<long>(layout.size()));
    edits.push_back({"the file and its second name swapped",
                     [replaced](Lines& l) { std::swap(l[replaced], l[replaced + 1]); }, true});
    edits.push_back({"two steps swapped",
                     [made](Lines& l) {
                         std::swap(l[1], l[made - 1]);
                         std::swap(l[2], l[made]);
                     },
                     true});
    edits.push_back({"a name doubled", [made](Lines& l) { l.insert(l.begin() + made, l[made]); }});
    edits.push_back({"a step doubled", [made](Lines& l) {
                         l.insert(l.begin() + made + 1, {l[made - 1], l[made]});
                     }});
    edits.push_back({"a step taken out",
                     [made](Lines& l) { l.erase(l.begin() + made - 1, l.begin() + made + 1); },
                     true});
    edits.push_back({"\"done\" added", [](Lines& l) { l.push_back("done"); }, true});
    // Its second name still names it.
    edits.push_back({"the name of a replaced file taken out",
                     [replaced](Lines& l) { l.erase(l.begin() + replaced); }, true, "replaced"});

    for (const Edit& e : edits) {
        Lines lines = testsupport::linesOf(textOf(killed + "/" + recordName));
        e.edit(lines);
        const Files asKilled = damagedTakenUp(killed, static_cast<std::size_t>(&e - edits.data()),
                                              recordName, recordFrom(lines), e.what);
        const std::string record = path(recordName);
        if (!e.refusalTried)
            continue;
        // A group over a file the record is not named after, one that it still names.
        std::string other = e.over;
        for (const char* name : {"made", "made twice", "replaced"})
            if (other.empty() && std::find(lines.begin(), lines.end(), name) != lines.end())
                other = name;
        expectRefusedOverDamaged(other, record, e.what);
        EXPECT_EQ(filesButTemporaries(), asKilled) << e.what;
    }
}

// What a whole record says is checked against its files before any is touched: the lines a
// killed group added, changed since in place (the same length), and the second name of a
// replaced file that holds another file since. None is put back, the record stays and the run
// says which file stands in the way. (The file was cut back over the changed lines, and the other
// file renamed over the replaced one.)
TEST_F(WriteGroups, WhatARecordSaysIsCheckedAgainstItsFiles) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string notBack;
    };
    const std::vector<Case> cases = {
        {"the added lines changed",
         [this] { std::ofstream(path("grown"), std::ios::trunc) << "one\nTWO\nthree\n"; },
         "grown (changed since)"},
        {"the lines of a file the group made changed",
         [this] { std::ofstream(path("made"), std::ios::trunc) << "MADE\n"; },
         "made (changed since)"},
        {"another file at a second name",
         [this] {
             std::ofstream(path("other")) << "a file of the user's\n";
             for (const auto& e : fs::directory_iterator(folder))
                 if (e.path().filename().string().starts_with("replaced.kept"))
                     fs::rename(path("other"), e.path());
         },
         "replaced (its second name holds another file)"},
    };
    for (const Case& c : cases) {
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        writeBefore();
        ASSERT_TRUE(killedBetweenRenames());
        c.change();
        Files changed = filesIn(folder);
        std::erase_if(changed,
                      [](const auto& f) { return f.first.find(".part") != std::string::npos; });
        testsupport::Captured cap;
        takeUpKilledGroups(path("grown"));
        EXPECT_NE(cap.err().find("none is put back, as not all of them can be: not put back: " +
                                 path(c.notBack)),
                  std::string::npos)
            << c.what << ":\n"
            << cap.err();
        Files seen = filesIn(folder);
        std::erase_if(seen,
                      [](const auto& f) { return f.first.find(".part") != std::string::npos; });
        EXPECT_EQ(seen, changed) << c.what;
    }
}

// A damaged record is said once in a run, however often its folder is looked through (a claim
// that a killed run left has the folder looked through again). (The same line was said twice
// before the command's refusal.)
TEST_F(WriteGroups, ADamagedRecordIsSaidOnceInARun) {
    ASSERT_TRUE(killedBetweenRenames());
    const std::string record = recordIn(folder);
    std::vector<std::string> lines = testsupport::linesOf(textOf(record));
    lines.erase(lines.begin() + 1);
    std::ofstream(record, std::ios::trunc) << recordFrom(lines);
    std::ofstream(path("grown_claim")).flush();
    testsupport::Captured cap;
    takeUpKilledGroups(path("grown"));
    {
        const FilesClaim claim(path("grown"));
        EXPECT_TRUE(claim.held());
        takeUpKilledGroups(path("grown"));
    }
    EXPECT_EQ(testsupport::occurrences(cap.err(), "is damaged and stays"), 1) << cap.err();
}

// Records are linked in whole, so a file at a record's name that is no whole record is damage (an
// unsynced record after a crash: cut, zeroed or empty; line ends an editor changed; junk grown
// past any record's size) or a user's file there: it stays as it is, touches nothing, is said,
// and a group over the file it is named after is refused with the way on. (A cut record was
// removed without a word, the others passed by; either way the command run again added the
// killed run's lines a second time.)
TEST_F(WriteGroups, AFileAtARecordsNameThatIsNoWholeRecordStaysAndRefusesGroups) {
    const std::string killed = dir.path() + "/killed";
    const std::string recordName = recordKilledBetweenRenamesIn(killed);
    ASSERT_FALSE(recordName.empty());
    const std::string whole = textOf(killed + "/" + recordName);
    const std::size_t firstStep = whole.find('\n') + 1;
    ASSERT_GT(firstStep, 1u);
    const auto cut = [&whole](std::size_t n) { return whole.substr(0, n); };
    std::string crlf;
    for (const char c : whole)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        std::string what;
        std::string text;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"zeroed", std::string(whole.size(), '\0')},
        {"with CRLF line ends", crlf},
        {"with junk past a record's size", whole + std::string(std::size_t{3} << 19, 'x') + "\n"},
        {"a user's notes", "notes of mine\n"},
        {"a list of the files", path("grown") + "\nend\n"},
    };
    // Cut at every byte: inside its header and its first step too.
    for (std::size_t n = 1; n < whole.size(); n++)
        cases.push_back({"cut to " + std::to_string(n) + " bytes", cut(n)});
    for (const Case& c : cases) {
        const Files asKilled = damagedTakenUp(killed, static_cast<std::size_t>(&c - cases.data()),
                                              recordName, c.text, c.what);
        const std::string record = path(recordName);
        // Groups in child processes for a few of the cases only: each takes a while.
        if (c.what.starts_with("cut") && c.text.size() != firstStep + 8)
            continue;
        expectRefusedOverDamaged("grown", record, c.what, true);
        EXPECT_EQ(filesButTemporaries(), asKilled) << c.what;
    }
}

// A file at a record's name that cannot name its files (emptied or zeroed, as a crash before its
// blocks reached the disk leaves it; cut before its end line; its line ends changed by an editor)
// may stand for any file of its folder: a group over any file there is refused, naming it and the
// way on, and writes nothing until the user removes it. A damaged record that still names its
// files refuses the groups over those alone. (A group over a file that such a record was not
// named after went on: a filter killed between its renames and run again added its ".origin"
// lines a second time.)
TEST_F(WriteGroups, ARecordThatCannotNameItsFilesRefusesEveryGroupInItsFolder) {
    const std::string killed = dir.path() + "/killed";
    const std::string recordName = recordKilledBetweenRenamesIn(killed);
    ASSERT_FALSE(recordName.empty());
    const std::string writer = recordName.substr(recordName.find(".group") + 6);
    const std::string pid = writer.substr(0, writer.find('@'));
    const std::string whole = textOf(killed + "/" + recordName);
    const std::size_t end = whole.find("\nend\n");
    const std::size_t firstStep = whole.find('\n') + 1;
    ASSERT_NE(end, std::string::npos);
    std::string crlf;
    for (const char c : whole)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string edited = whole;
    const std::size_t digit = whole.find_first_of("0123456789", firstStep);
    edited[digit] = edited[digit] == '1' ? '2' : '1';
    struct Case {
        std::string what;
        std::string text;
        bool namesItsFiles;
    };
    const std::vector<Case> cases = {
        {"emptied", "", false},
        {"zeroed", std::string(whole.size(), '\0'), false},
        {"cut inside its first step", whole.substr(0, firstStep + 8), false},
        {"cut before its end line", whole.substr(0, end + 1), false},
        {"with CR LF line ends", crlf, false},
        {"a number changed", edited, true},
    };
    for (const Case& c : cases) {
        const Files asKilled = damagedTakenUp(killed, static_cast<std::size_t>(&c - cases.data()),
                                              recordName, c.text, c.what);
        const std::string record = path(recordName);
        const auto groupOverOther = [this](int* status) {
            return saidInBackground(
                false, 0,
                [this] {
                    WriteGroup group;
                    appendInGroup(path("other"), "other\n");
                    if (group.close("OverOther"))
                        std::printf("closed\n");
                    std::fflush(stdout);
                },
                status);
        };
        int status = 0;
        std::string said = groupOverOther(&status);
        if (c.namesItsFiles) {
            EXPECT_TRUE(testsupport::contains(said, "closed\n")) << c.what << ":\n" << said;
            EXPECT_EQ(textOf(path("other")), "other\n") << c.what;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        EXPECT_TRUE(testsupport::contains(
            said, "The files of process " + pid +
                      ", killed while it put them in place, are not put back: its record (" +
                      record +
                      ") is damaged and cannot say which files of its folder they are: check "
                      "them, put them back as they were before it and remove the record, or "
                      "remove it to keep them as they stand; nothing written"))
            << c.what << ":\n"
            << said;
        EXPECT_EQ(filesButTemporaries(), asKilled) << c.what;
        // The way on: the record removed once the files are checked.
        fs::remove(record);
        said = groupOverOther(&status);
        EXPECT_TRUE(testsupport::contains(said, "closed\n")) << c.what << ":\n" << said;
        EXPECT_EQ(textOf(path("other")), "other\n") << c.what;
    }
}

// What the sync seam saw: whether a whole record was synced, and then its folder with its name in
// it; and at each change of a file the group guards after the record was written, whether both
// had been.
struct RecordSyncs {
    static inline bool record = false;
    static inline bool folder = false;
    static inline bool recordWritten = false;
    static inline std::vector<std::pair<std::string, bool>> changes;
};

int lookedAtSync(int fd) {
    // Opened anew by its entry: the record is open for writing alone.
    const std::string entry = "/proc/self/fd/" + std::to_string(fd);
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        RecordSyncs::folder = RecordSyncs::record && !recordIn(fs::read_symlink(entry)).empty();
    } else {
        const std::string text = textOf(entry);
        const std::size_t end = text.rfind("\nend ");
        RecordSyncs::record = text.starts_with("Tarvik write group ") && end != std::string::npos &&
                              end + 5 + 16 + 1 == text.size();
    }
    return fsync(fd);
}

int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}

int lookedAtChange(const char* name) {
    if (std::string(name).find(".group") != std::string::npos)
        RecordSyncs::recordWritten = true;
    else if (RecordSyncs::recordWritten)
        RecordSyncs::changes.emplace_back(name, RecordSyncs::record && RecordSyncs::folder);
    return 0;
}

// A group's record is on the disk, whole and under its name, before any file it guards changes,
// where locks work and where they fail: a crash of the host between its renames leaves it for
// the next run to put the files back by. (It was not synced: such a crash could leave it cut,
// zeroed or empty, or gone, over files half changed.)
TEST_F(WriteGroups, TheRecordIsOnTheDiskBeforeAnyFileItGuardsChanges) {
    for (const bool locks : {true, false}) {
        folder = dir.path() + (locks ? "/locks" : "/none");
        fs::create_directory(folder);
        writeBefore();
        RecordSyncs::record = RecordSyncs::folder = RecordSyncs::recordWritten = false;
        RecordSyncs::changes.clear();
        setLockCall(locks ? nullptr : noLocks);
        setSyncCall(lookedAtSync);
        setWriteFault(lookedAtChange);
        bool closed = false;
        {
            testsupport::Captured quiet;
            WriteGroup group;
            writeTheGroup();
            closed = group.close("Synced");
        }
        setWriteFault(nullptr);
        setSyncCall(nullptr);
        setLockCall(nullptr);
        EXPECT_TRUE(closed);
        EXPECT_EQ(usersFilesIn(folder), after);
        // The appends to "grown" and "made", then the renames of the two replacements.
        ASSERT_EQ(RecordSyncs::changes.size(), 4u) << locks;
        for (const auto& [name, synced] : RecordSyncs::changes)
            EXPECT_TRUE(synced) << name << (locks ? "" : " without locks");
    }
}

// A record that stays keeps the temporaries it names: the earliest records (a bare "replace")
// tell a rename not made by its temporary alone. Lines added after a killed group's own leave
// its files as they are, at each run. (The first run removed the dead process's temporary; the
// next read the rename as made, said that all the files were in place and removed the record.)
TEST_F(WriteGroups, TheTemporariesOfARecordThatStaysStayWithIt) {
    std::ofstream(path("grown"), std::ios::app) << "two\nthree\n";
    const std::string record = recordOfEndedProcess("grown");
    const std::string writer = record.substr(record.rfind(".group") + 6);
    std::ofstream(path("replaced.kept" + writer)) << "old\n";
    std::ofstream(path("replaced.part" + writer)) << "new\n";
    std::ofstream(record) << "Tarvik write group " << writer << "\nappend 4 8\n"
                          << path("grown") << "\nreplace\n"
                          << path("replaced") << "\n"
                          << path("replaced.kept" + writer) << "\n"
                          << path("replaced.part" + writer) << "\nend\n";
    const Files left = filesIn(folder);
    for (int run = 0; run < 2; run++) {
        int status = 0;
        const std::string said = saidInBackground(
            false, 0, [&] { takeUpKilledGroups(path("grown")); }, &status);
        EXPECT_NE(said.find("none is put back"), std::string::npos) << run << ":\n" << said;
        EXPECT_EQ(filesIn(folder), left) << run << ":\n" << said;
    }
}

// A record of an earlier version is read as before, and one that says what no group writes (a
// second name or a temporary that is not one of its writer's names beside its file) is damaged:
// nothing is removed. One without its end line (cut as its writer wrote it, or since: which, is
// not known) or without its header is damaged as well. (The file named as a second name was
// removed, the cut record went with its second names while the killed run's lines stayed, and one
// without its header was passed by.)
TEST_F(WriteGroups, ARecordOfAnEarlierVersionIsReadAsBeforeUnlessDamaged) {
    struct Case {
        const char* what;
        std::string text; // H stands for its header, W for its writer
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"whole", "H\nappend 4 8\ngrown\nreplace\nreplaced\nreplaced.keptW\nreplaced.partW\nend\n",
         false},
        {"its file and second name swapped",
         "H\nappend 4 8\ngrown\nreplace\nreplaced.keptW\nreplaced\nreplaced.partW\nend\n", true},
        {"a temporary that is a user's file",
         "H\nappend 4 8\ngrown\nreplace\nreplaced\nreplaced.keptW\ngrown\nend\n", true},
        {"cut as it was written, or since", "H\nappend 4 8\ngrown\nrepl", true},
        {"without its end line, of a version writing records whole",
         "H\nappend 4 8\ngrown\nreplace 1 2 3 4 0123456789abcdef\nreplaced\nreplaced.keptW\n"
         "replaced.partW\n",
         true},
        {"without its header", "append 4 8\ngrown\nend\n", true},
    };
    for (const Case& c : cases) {
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        std::ofstream(path("grown")) << "one\ntwo\n";
        std::ofstream(path("replaced")) << "new\n";
        const std::string record = recordOfEndedProcess("grown");
        const std::string writer = record.substr(record.rfind(".group") + 6);
        std::string text = c.text;
        if (text.starts_with("H\n"))
            text.replace(0, 1, "Tarvik write group " + writer);
        for (std::size_t w = text.find('W'); w != std::string::npos; w = text.find('W', w))
            text.replace(w, 1, writer);
        std::ofstream(path("replaced.kept" + writer)) << "old\n";
        std::ofstream(record) << text;
        const Files left = filesIn(folder);
        testsupport::Captured cap;
        takeUpKilledGroups(path("grown"));
        if (c.damaged) {
            EXPECT_NE(cap.err().find("is damaged and stays"), std::string::npos) << c.what << ":\n"
                                                                                 << cap.err();
            EXPECT_EQ(filesIn(folder), left) << c.what;
        } else {
            EXPECT_EQ(filesIn(folder), (Files{{"grown", "one\n"}, {"replaced", "old\n"}}))
                << c.what << ":\n"
                << cap.err();
        }
    }
}

} // namespace
