// Scans and collections of Hodge numbers and invariant data cut short, by a disk that fills up, by
// a stop or by their files removed, and then run again: the rerun must end with the files of a run
// that was never cut short, each invariant recorded once and counted once in the summaries.
#include "main/GepnerModelHelpers.h"

#include "StopMoments.h"

#include "base/FileWrites.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;
using maintest::filesBelow;

// What the lines print, each run as the prompt runs a line typed there: a command that failed
// does not keep the next one from running.
std::string run(std::initializer_list<std::string> lines) {
    gepnertest::CapturedOut cap;
    for (const std::string& line : lines) {
        clearStop();
        composeCommandLine(line.c_str());
    }
    return cap.out() + cap.err();
}

// The write numbered FailAt fails; Writes counts them.
int Writes = 0;
int FailAt = 0;
int failingWrite(const char*) {
    return ++Writes == FailAt ? ENOSPC : 0;
}

// The product 115519 has four invariants, one in each of four subgroups: quick enough to cut
// each write of a run in turn.
const char* const Commands[] = {"collect hodge_numbers", "collect MIPF_data", "scan hodge_numbers",
                                "scan MIPF_data"};

// The data file of a command's run in dir.
std::string dataFile(const std::string& dir, const std::string& command) {
    const bool mipf = command.ends_with("MIPF_data");
    return maintest::readFile(dir + "/115519" + (mipf ? ".mipf_data" : ".hodge"));
}

// The files of an uninterrupted run of the command in a fresh directory (removed again).
std::map<std::string, std::string> wholeRun(const std::string& command) {
    const std::string dir = maintest::freshDirectory();
    const std::string said = run({"set OutputDir " + dir, command});
    auto files = filesBelow(dir);
    expect(!files.empty(), command + ": an uninterrupted run wrote nothing:\n" + said);
    std::filesystem::remove_all(dir);
    return files;
}

[[noreturn]] void checkCollectionsOnAFullDisk() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 115519"});
    for (const std::string command : Commands) {
        const auto whole = wholeRun(command);
        const bool mipf = command.ends_with("MIPF_data");
        if (whole.size() != (mipf ? 4u : 3u)) {
            expect(false, command + ": " + std::to_string(whole.size()) +
                              " files in an uninterrupted run");
            continue;
        }
        for (int k = 1;; k++) {
            const std::string at = command + ", write " + std::to_string(k);
            const std::string dir = maintest::freshDirectory();
            run({"set OutputDir " + dir});
            Writes = 0;
            FailAt = k;
            setWriteFault(failingWrite);
            const std::string said = run({command});
            setWriteFault(nullptr);
            if (Writes < k) {
                // At least a write for each line of the data file.
                expect(k > testsupport::occurrences(whole.begin()->second, "\n"),
                       at + " not reached: the writes are not all checked");
                expect(filesBelow(dir) == whole, at + " not reached: other files");
                std::filesystem::remove_all(dir);
                break;
            }
            expect(said.find("Could not write file " + dir) != std::string::npos &&
                       said.find(" (No space left on device)") != std::string::npos,
                   at + ": no report of the failed write:\n" + said);
            // Whole lines of the uninterrupted run, and not the end line that marks them complete.
            const std::string data = dataFile(dir, command);
            const std::string wholeData = whole.begin()->second;
            expect(wholeData.starts_with(data) && data != wholeData &&
                       data.ends_with('\n') == !data.empty(),
                   at + ": the data file is not a cut of the whole one:\n" + data);
            const std::string again = run({command});
            expect(again.find("Could not write") == std::string::npos, at + ", rerun:\n" + again);
            expect(filesBelow(dir) == whole,
                   at + ", rerun: other files than an uninterrupted run's:\n" +
                       dataFile(dir, command));
            std::filesystem::remove_all(dir);
        }
    }
    gepnertest::report();
}

TEST(Gepner115519, CollectionsOnAFullDiskResumeToTheSameFiles) {
    EXPECT_EXIT(checkCollectionsOnAFullDisk(), testing::ExitedWithCode(0), "");
}

// A file of the run removed or renamed, or its folder removed, as line GoneAt goes into the data
// file, as a user's "rm" or "mv" at another terminal would; or an earlier copy of the data file
// put back over it ("cp", which keeps the file), its first line alone, as the summary that counts
// line GoneAt goes in.
enum class Gone { DataRemoved, DataRenamed, SummaryRemoved, FolderRemoved, DataPutBack };
Gone Act = Gone::DataRemoved;
std::string DataPath;
int DataWrites = 0;
int SummaryWrites = 0;
int GoneAt = 2;
int goneAtLine(const char* name) {
    if (Act == Gone::DataPutBack) {
        if (name == DataPath + "_summary" && ++SummaryWrites == GoneAt) {
            const std::string data = maintest::readFile(DataPath);
            std::ofstream(DataPath, std::ios::in | std::ios::out | std::ios::trunc)
                << data.substr(0, data.find('\n') + 1);
        }
        return 0;
    }
    if (name != DataPath || ++DataWrites != GoneAt)
        return 0;
    if (Act == Gone::DataRenamed)
        std::filesystem::rename(DataPath, DataPath + ".elsewhere");
    else if (Act == Gone::FolderRemoved)
        std::filesystem::remove_all(std::filesystem::path(DataPath).parent_path());
    else
        std::filesystem::remove(Act == Gone::DataRemoved ? DataPath : DataPath + "_summary");
    return 0;
}

// The scan writes no more once a file of it is gone: it does not make the file or its folder
// anew with the invariants from there on, nor write summaries or the end line that marks it
// complete, and it says so. Run again, it ends with the files of a run never cut.
[[noreturn]] void checkFilesRemovedWhileScanning() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 115519"});
    for (const std::string command : Commands) {
        const auto whole = wholeRun(command);
        for (const Gone act : {Gone::DataRemoved, Gone::DataRenamed, Gone::SummaryRemoved,
                               Gone::FolderRemoved, Gone::DataPutBack}) {
            const std::string at = command + ", case " + std::to_string(static_cast<int>(act));
            const std::string dir = maintest::freshDirectory();
            run({"set OutputDir " + dir});
            DataPath = dir + "/115519" + (command.ends_with("MIPF_data") ? ".mipf_data" : ".hodge");
            Act = act;
            DataWrites = 0;
            SummaryWrites = 0;
            GoneAt = 2;
            setWriteFault(goneAtLine);
            const std::string said = run({command});
            setWriteFault(nullptr);
            const bool putBack = act == Gone::DataPutBack;
            const std::string gone = act == Gone::SummaryRemoved  ? DataPath + "_summary"
                                     : act == Gone::FolderRemoved ? dir
                                                                  : DataPath;
            expect(said.find(gone + (putBack ? " was replaced" : " was removed") +
                             " while the scan ran; the scan stopped and marks nothing "
                             "complete") != std::string::npos,
                   at + ": no word of the file gone:\n" + said);
            expect(putBack || !std::filesystem::exists(gone), at + ": " + gone + " was made anew");
            // The lines written before, where they went; the copy put back as it was.
            const std::string lines = act == Gone::DataRenamed      ? DataPath + ".elsewhere"
                                      : act == Gone::SummaryRemoved ? DataPath
                                      : putBack                     ? DataPath
                                                                    : "";
            if (!lines.empty())
                expect(testsupport::occurrences(maintest::readFile(lines), "\n") ==
                           (putBack ? 1 : 2),
                       at + ": other lines than those before:\n" + maintest::readFile(lines));
            std::filesystem::remove(DataPath + ".elsewhere");
            const std::string again = run({command});
            expect(maintest::filesBelow(dir) == whole,
                   at + ", rerun: other files than an uninterrupted run's:\n" + again);
            std::filesystem::remove_all(dir);
        }
    }
    // The folder removed after any line but the end line, also one of an invariant counted
    // already, which no summary follows: the scan does not make the folder again for the next.
    run({"build cy 33333"});
    const std::string wholeDir = maintest::freshDirectory();
    run({"set OutputDir " + wholeDir, "scan hodge_numbers"});
    const int lines = testsupport::occurrences(maintest::readFile(wholeDir + "/33333.hodge"), "\n");
    std::filesystem::remove_all(wholeDir);
    expect(lines > 10, "only " + std::to_string(lines) + " lines of 33333");
    for (GoneAt = 1; GoneAt < lines; GoneAt++) {
        const std::string dir = maintest::freshDirectory();
        run({"set OutputDir " + dir});
        DataPath = dir + "/33333.hodge";
        Act = Gone::FolderRemoved;
        DataWrites = 0;
        setWriteFault(goneAtLine);
        const std::string said = run({"scan hodge_numbers"});
        setWriteFault(nullptr);
        const std::string at = "33333, the folder removed at line " + std::to_string(GoneAt);
        expect(said.find(dir + " was removed while the scan ran") != std::string::npos,
               at + ": no word of the folder gone:\n" + said);
        expect(!std::filesystem::exists(dir), at + ": the folder was made again");
        std::filesystem::remove_all(dir);
    }
    gepnertest::report();
}

TEST(Gepner115519, AScanStopsWhenItsFilesGo) {
    EXPECT_EXIT(checkFilesRemovedWhileScanning(), testing::ExitedWithCode(0), "");
}

// A check run in a child, where a stopped run's output is captured as the parent's is not: it says
// what went wrong on standard output and ends with 1 then.
[[noreturn]] void reportToParent() {
    std::fputs(gepnertest::problems.c_str(), stdout);
    std::fflush(stdout);
    _exit(gepnertest::problems.empty() ? 0 : 1);
}

void expectPassedInChild(void (*check)()) {
    int status = 0;
    const std::string said = testsupport::stdoutOfChild(check, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << " (the sanitizers end a child at their first finding)\n"
        << said;
}

// A stop as the write numbered StopAt goes in: Ctrl-C between two writes that belong together,
// such as a line and the summary that counts it.
int StopAt = 0;
int stoppingWrite(const char*) {
    if (++Writes == StopAt)
        stopSignal = 1;
    return 0;
}

// The command stopped at its moment-th clock reading, or before its moment-th write; false when
// the run met no stop.
bool stoppedRun(const std::string& command, int moment, bool atWrite, std::string* said = nullptr) {
    const auto runIt = [&] { composeCommandLine(command.c_str()); };
    if (!atWrite)
        return testsupport::stoppedAt(moment, runIt, said);
    Writes = 0;
    StopAt = moment;
    setWriteFault(stoppingWrite);
    const bool stopped = testsupport::stoppedAt(-1, runIt, said);
    setWriteFault(nullptr);
    return stopped;
}

// A stop was named after what the command ran for itself: '"account heterotic" interrupted' (the
// loop command that records an invariant) when it came as an invariant was written, "Scanning
// subgroups interrupted" at other moments; the command typed was named nowhere. At every moment,
// the one line that says what was interrupted names the command typed.
[[noreturn]] void checkStopsNameTheCommandTyped() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 115519"});
    for (const std::string command : Commands) {
        for (const bool atWrite : {false, true}) {
            int stops = 0;
            for (int moment = atWrite ? 1 : 0;; moment++) {
                const std::string dir = maintest::freshDirectory();
                run({"set OutputDir " + dir});
                std::string said;
                const bool stopped = stoppedRun(command, moment, atWrite, &said);
                std::filesystem::remove_all(dir);
                if (!stopped)
                    break;
                stops++;
                std::vector<std::string> named;
                for (const std::string& line : testsupport::shownLines(said))
                    if (line.ends_with(" interrupted"))
                        named.push_back(line);
                expect(named == std::vector<std::string>{"\"" + command + "\" interrupted"},
                       command + " stopped at " + (atWrite ? "write " : "moment ") +
                           std::to_string(moment) + ":\n" + said);
            }
            expect(stops >= 3, command + ": only " + std::to_string(stops) + " stops");
        }
    }
    reportToParent();
}

TEST(Gepner115519, AStopNamesTheCommandTyped) {
    expectPassedInChild(checkStopsNameTheCommandTyped);
}

// The quintic 33333 has 18 invariants in 8 subgroups, several in a subgroup: a collection
// stopped at any moment and run again has the files of one never stopped.
[[noreturn]] void checkStoppedCollections() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 33333"});
    for (const std::string command : {"collect hodge_numbers", "scan hodge_numbers"}) {
        const std::string wholeDir = maintest::freshDirectory();
        run({"set OutputDir " + wholeDir, command});
        const auto whole = filesBelow(wholeDir);
        std::filesystem::remove_all(wholeDir);
        for (const bool atWrite : {false, true}) {
            int stops = 0;
            // Every third write, which meets lines and summaries alike.
            for (int moment = atWrite ? 1 : 0;; moment += atWrite ? 3 : 1) {
                const std::string at = command + " stopped at " + (atWrite ? "write " : "moment ") +
                                       std::to_string(moment);
                const std::string dir = maintest::freshDirectory();
                run({"set OutputDir " + dir});
                if (!stoppedRun(command, moment, atWrite)) {
                    expect(filesBelow(dir) == whole, at + " not reached: other files");
                    std::filesystem::remove_all(dir);
                    break;
                }
                stops++;
                const std::string again = run({command});
                expect(filesBelow(dir) == whole,
                       at + ", rerun: other files than an uninterrupted run's:\n" + again);
                std::filesystem::remove_all(dir);
            }
            expect(stops >= (atWrite ? 6 : 1), command + ": only " + std::to_string(stops) +
                                                   (atWrite ? " writes" : " clock readings"));
        }
    }
    reportToParent();
}

TEST(Gepner33333, StoppedCollectionsResumeToTheSameFiles) {
    expectPassedInChild(checkStoppedCollections);
}

} // namespace
