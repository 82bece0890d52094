// A model scan killed (kill -9, a job's time limit) at any moment, before or after any of its
// writes or in the middle of one. Its rerun must end with the files of a scan never killed: each
// solution block once in its model data file and each line once in ".analysed", also when the
// process ended between a block and the line that records it.
#include "main/GepnerModelHelpers.h"

#include "TestSupport.h"
#include "search/RecordLockHolder.h"

#include "base/FileWrites.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using gepnertest::expect;
using gepnertest::run;
using maintest::filesBelow;
using Files = std::map<std::string, std::string>;

// Three candidates of 122224, invariant 43: two with solutions, of two spectrum types, and one
// without.
const std::string ScannedLines = "1 122224 43 1 0 17 2 0 3 2 2 1 U4S2O2_VVV_0_1 0\n"
                                 "2 122224 43 1 0 17 2 6 3 2 2 1 U3S2O2U1_VVVV_0_2 0\n"
                                 "1 122224 43 1 0 17 20 0 3 2 2 1 U4S2O2_VVV_1_1 0\n"
                                 "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
const std::string Models = "N_Tensor122224/Susy_MIPF__043.models";

void writeFiles(const std::string& dir, const Files& files) {
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
}

std::string scanCommand(const std::string& dir) {
    return "scan tadpoles " + dir + "/" + Models;
}

// The scan killed before its k-th write, in a child; false when it ended before that write.
bool killedBefore(int k, const std::string& dir) {
    return gepnertest::killedBefore(k, {"set OutputDir " + dir, scanCommand(dir)});
}

// The file one write appended to between two states, and the text it appended; empty when the
// states differ otherwise.
std::pair<std::string, std::string> appended(const Files& before, const Files& after) {
    std::pair<std::string, std::string> found;
    for (const auto& [name, text] : after) {
        const std::string was = before.count(name) ? before.at(name) : "";
        if (text == was)
            continue;
        if (!found.first.empty() || !text.starts_with(was))
            return {};
        found = {name, text.substr(was.size())};
    }
    return found;
}

// Where a write may be cut: after its first byte and before its last (a whole line without its
// newline), and in a solution block within its opening line (what its reader takes for the start
// of a block cut short) and after the line that names the candidate. Each cut is a rerun: the
// bytes in between are alike to the readers.
std::set<std::size_t> cutsOf(const std::string& text) {
    std::set<std::size_t> cuts{1, text.size() - 1};
    std::size_t end = 0;
    for (int line = 0; line < 4 && end != std::string::npos; line++)
        end = text.find('\n', end + 1);
    if (end != std::string::npos && end + 1 < text.size())
        cuts.insert({10, end + 1});
    return cuts;
}

// The rerun in this process, in a folder holding the files a kill left.
void expectRerunEndsWhole(const Files& left, const Files& whole, const std::string& at) {
    const std::string dir = maintest::freshDirectory();
    writeFiles(dir, left);
    const std::string said = run({"set OutputDir " + dir, scanCommand(dir)});
    clearStop();
    const Files after = filesBelow(dir);
    expect(after == whole, at + ", rerun: other files than a scan never killed\n" + said);
    for (const auto& [name, text] : after)
        if (!whole.count(name) || whole.at(name) != text)
            expect(false, at + ": " + name + " is\n" + text);
    std::filesystem::remove_all(dir);
}

// The files of the scan run whole.
Files wholeScan() {
    const std::string dir = maintest::freshDirectory();
    writeFiles(dir, {{Models, ScannedLines}});
    run({"set OutputDir " + dir, scanCommand(dir)});
    const Files whole = filesBelow(dir);
    // The results, their settings record and the two model data files.
    expect(whole.size() == 4, "scan run whole: " + std::to_string(whole.size()) + " files");
    std::filesystem::remove_all(dir);
    return whole;
}

// A block without its line that another process wrote a block after (of another candidate of the
// same spectrum type) is taken out of the file's middle: the other block stays where it is, and
// the file keeps its mode.
void checkBlockBeforeAnotherProcess(const Files& whole) {
    const std::string data = "U4S2O2_VVV_0_1";
    const std::string block = whole.at(data);
    const std::string own = "Candidate: 1 122224 43 1 0 17 2 0 3 2 2 1\n";
    std::string other = block;
    const std::size_t at = other.find(own);
    expect(at != std::string::npos, "the block names no candidate:\n" + block);
    if (at == std::string::npos)
        return;
    other.replace(at, own.size(), "Candidate: 1 122224 43 1 0 17 20 0 3 2 2 1\n");
    const std::string dir = maintest::freshDirectory();
    writeFiles(dir, {{Models, ScannedLines}, {data, block + other}});
    std::filesystem::permissions(dir + "/" + data, std::filesystem::perms(0640));
    const std::string said = run({"set OutputDir " + dir, scanCommand(dir)});
    Files expected = whole;
    expected[data] = other + block;
    expect(filesBelow(dir) == expected,
           "a block before another process's: other files after the rerun\n" + said);
    expect(said.find("Candidate \"1 122224 43 1 0 17 2 0 3 2 2 1\" has no line in " + dir) !=
               std::string::npos,
           "the dropped block is not said:\n" + said);
    expect(std::filesystem::status(dir + "/" + data).permissions() == std::filesystem::perms(0640),
           "the model data file has another mode");
    std::filesystem::remove_all(dir);
}

[[noreturn]] void checkKilledScanResumes() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const Files whole = wholeScan();
    Files before = {{Models, ScannedLines}};
    for (int k = 1;; k++) {
        const std::string dir = maintest::freshDirectory();
        writeFiles(dir, {{Models, ScannedLines}});
        const bool killed = killedBefore(k, dir);
        const Files left = filesBelow(dir);
        std::filesystem::remove_all(dir);
        const std::string at = "killed before write " + std::to_string(k);
        // The write before this one cut at each place that matters to its reader. The record is
        // written whole, under another name first: a kill leaves it as it was or whole, never cut
        // (a record cut short names fewer settings, and the scan refuses the lines beside it).
        const auto [name, text] = appended(before, killed ? left : whole);
        expect(k == 1 || !name.empty(), at + ": the write before did not append to one file");
        const bool replacedWhole = name.ends_with(".settings");
        for (const std::size_t cut :
             name.empty() || replacedWhole ? std::set<std::size_t>{} : cutsOf(text)) {
            Files cutShort = before;
            cutShort[name] += text.substr(0, cut);
            expectRerunEndsWhole(cutShort, whole,
                                 "write " + std::to_string(k - 1) + " cut at byte " +
                                     std::to_string(cut) + " of " + name);
        }
        if (!killed)
            break;
        expectRerunEndsWhole(left, whole, at);
        before = left;
    }
    checkBlockBeforeAnotherProcess(whole);
    gepnertest::report();
}

// Another process holds the record lock of a model data file the scan writes to (one writing it,
// or stopped there with Ctrl-Z): the scan waits for it, saying so, and a stop ends the wait as a
// stop within the line's solving does, the line neither recorded nor its block written. (A wait
// that went on would end when the holder lets go after a minute.)
int Pauses = 0;
void pauseThatStops(unsigned) {
    if (++Pauses == 2)
        stopSignal = 1;
}

[[noreturn]] void checkStopWhileWaitingForAModelDataFile() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const Files whole = wholeScan();
    const std::string dir = maintest::freshDirectory();
    writeFiles(dir, {{Models, ScannedLines}});
    const std::string data = dir + "/U4S2O2_VVV_0_1";
    {
        const RecordLockHolder holder(data);
        expect(holder.held(), "the other process holds no lock");
        setInterruptServices(pauseThatStops, nullptr);
        const std::string said = run({"set OutputDir " + dir, scanCommand(dir)});
        clearStop();
        setInterruptServices(nullptr, nullptr);
        expect(Pauses == 2, "the wait went on for " + std::to_string(Pauses) + " pauses");
        expect(said.find("Waiting for process " + std::to_string(holder.pid()) +
                         ", which holds the record lock on " + data + "\n") != std::string::npos,
               "no word on the wait:\n" + said);
        expect(said.find("\"scan tadpoles\" interrupted") != std::string::npos,
               "the stop is not said:\n" + said);
        expect(maintest::readFile(data).empty(), "a block was written:\n" + said);
        const Files left = filesBelow(dir);
        for (const auto& [name, text] : left)
            expect(!name.ends_with(".analysed") ||
                       text.find(" 0 3 2 2 1 U4S2O2") == std::string::npos,
                   "the line is recorded:\n" + text);
    }
    // Once the holder has let go, the rerun ends with the files of a scan never stopped.
    run({scanCommand(dir)});
    expect(filesBelow(dir) == whole, "the rerun ends with other files");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

// Where the file system keeps no locks, a scan stopped (SIGSTOP, a scheduler's preemption) at one
// of its writes while its claims were taken up and another run completed the same scan: continued,
// it puts nothing more in place, cuts nothing of the other run's model data files, and names its
// claim. The other run stands here for all that happens at the write: its claims gone, its files
// those of a scan run whole, each written a second after this run's (a model data file in place,
// as its appends leave it). (A block taken back, or dropped as without a line, cut the other run's
// block of the same candidate, and a block went in after it.)
int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}
bool flockRefused = false;

struct TakenUpAt {
    std::string file; // the write, as the end of its file's name
    int nth;          // of that file
};
TakenUpAt takenUpAt;
int takenUpWrites = 0;
std::string takenUpDir;
const Files* takenUpBy = nullptr;

int takeUpAtTheWrite(const char* name) {
    if (!std::string(name).ends_with(takenUpAt.file) || ++takenUpWrites != takenUpAt.nth)
        return 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(takenUpDir))
        if (e.path().string().ends_with("_claim"))
            std::filesystem::remove(e.path());
    std::filesystem::remove(takenUpDir + "/" + Models);
    struct timespec later[2];
    clock_gettime(CLOCK_REALTIME, &later[0]);
    later[0].tv_sec += 1;
    later[1] = later[0];
    for (const auto& [file, text] : *takenUpBy) {
        const std::string path = takenUpDir + "/" + file;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        utimensat(AT_FDCWD, path.c_str(), later, 0);
    }
    return 0;
}

[[noreturn]] void checkTakenUpScanLeavesTheOtherRunsFiles() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const Files whole = wholeScan();
    setLockCall(noLocks);
    flockRefused = true;
    const std::vector<TakenUpAt> moments = {
        {"/U4S2O2_VVV_0_1", 1},    // the first block, into the file this run made
        {".analysed", 1},          // its line, the block in
        {"/U3S2O2U1_VVVV_0_2", 1}, // the second block
        {".analysed", 2},          // its line
    };
    for (const TakenUpAt& at : moments) {
        const std::string dir = maintest::freshDirectory();
        writeFiles(dir, {{Models, ScannedLines}});
        takenUpAt = at;
        takenUpWrites = 0;
        takenUpDir = dir;
        takenUpBy = &whole;
        setWriteFault(takeUpAtTheWrite);
        const std::string said = run({"set OutputDir " + dir, scanCommand(dir)});
        setWriteFault(nullptr);
        clearStop();
        const std::string where = "taken up at write " + std::to_string(at.nth) + " of " + at.file;
        expect(takenUpWrites >= at.nth, where + ": no such write\n" + said);
        expect(said.find("held without a lock, was removed (\"take up\", or another hand): this "
                         "run puts nothing more in place over that run's") != std::string::npos,
               where + ": the claim is not named\n" + said);
        const Files after = filesBelow(dir);
        for (const auto& [name, text] : whole)
            expect(after.count(name) && after.at(name) == text,
                   where + ": " + name + " is not as the other run left it:\n" +
                       (after.count(name) ? after.at(name) : "(gone)"));
        expect(after.size() == whole.size(), where + ": files of its own are left");
        std::filesystem::remove_all(dir);
    }
    setLockCall(nullptr);
    flockRefused = false;
    gepnertest::report();
}

TEST(Gepner122224, AScanWhoseClaimWasTakenUpLeavesTheOtherRunsFiles) {
    EXPECT_EXIT(checkTakenUpScanLeavesTheOtherRunsFiles(), testing::ExitedWithCode(0), "");
}

TEST(Gepner122224, AStopEndsTheWaitForAModelDataFile) {
    EXPECT_EXIT(checkStopWhileWaitingForAModelDataFile(), testing::ExitedWithCode(0), "");
}

TEST(Gepner122224, KilledModelScanResumesToTheSameFiles) {
    EXPECT_EXIT(checkKilledScanResumes(), testing::ExitedWithCode(0), "");
}

} // namespace

// The locks the claims of runs take of their files (flock) fail as a file system without locks
// fails them, while a test asks: the program's calls come here before the C library's.
extern "C" int flock(int fd, int operation) noexcept {
    if (flockRefused) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}
