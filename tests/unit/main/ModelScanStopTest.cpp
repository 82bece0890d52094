// A generic search or model scan stopped by the user (Ctrl-C, or "No" to a question) ends at the
// line it is at and leaves files from which a rerun resumes: no result and no solution of the line
// cut short, no end line, its input kept. On the Gepner model 122224 with invariant 43 (one to
// three families, colour stack 0 alone: 48 candidates, 32 with a solution) the stop is raised in
// the middle of the scan, as the tadpole solver starts on a candidate with a solution, as a Ctrl-C
// there would.
#include "main/GepnerModelHelpers.h"

#include "base/FileWrites.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/ModelLock.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;
using gepnertest::run;
using maintest::filesBelow;

using gepnertest::rangeFile;
const auto& Theory = gepnertest::Theory122224;

// The solver's steps counted; the stop comes with the step numbered StopAt, before its solve,
// so that the whole solve runs under it.
int Steps = 0;
int StopAt = 0;
int countedStep(const ModelLine& line) {
    if (++Steps == StopAt)
        stopSignal = 1;
    return solveModelLine(line);
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        n++;
    return n;
}

// The multiplicities of the representation rows ("  12 x ( ...") of the model data files.
std::vector<int> rowMultiplicities(const std::map<std::string, std::string>& files) {
    static const std::regex row("^ *(-?[0-9]+) x \\(");
    std::vector<int> counts;
    for (const auto& [name, text] : files) {
        if (name.find('/') != std::string::npos || name.find("_V") == std::string::npos)
            continue;
        std::istringstream in(text);
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, row))
                counts.push_back(std::stoi(m[1]));
    }
    return counts;
}

[[noreturn]] void checkStoppedSearchResumes() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string whole = maintest::freshDirectory(), parted = maintest::freshDirectory();
    run(Theory);
    run({"set OutputDir " + whole, "search generic_sm 0 1"});
    const std::string analysed = rangeFile(".analysed");
    const auto wholeFiles = filesBelow(whole);
    const std::string wholeResults = maintest::readFile(analysed);
    expect(gepnertest::integerLines(wholeResults).size() == 48 + 1,
           "uninterrupted run: .analysed\n" + wholeResults);
    expect(count(wholeResults, " -2\n") == 32, "uninterrupted run: solutions\n" + wholeResults);

    setModelSolver(countedStep);
    // Candidate 22 has a solution, which its solve meets after the stop.
    StopAt = 22;
    const std::string said = run({"set OutputDir " + parted, "search generic_sm 0 1"});
    clearStop();
    expect(count(said, "\"search generic_sm\" interrupted") == 1, "the stop is not said:\n" + said);
    expect(said.find("To resume, run \"search generic_sm 0 1\" again") != std::string::npos,
           "no word on resuming:\n" + said);
    // After the stop no configuration the loops still meet is analysed.
    expect(said.find("rejected by analysis function") == std::string::npos,
           "solutions analysed after the stop:\n" + said);
    const auto stoppedFiles = filesBelow(parted);
    const std::string results = maintest::readFile(rangeFile(".analysed"));
    // The 21 candidates before the stop are recorded, as in the uninterrupted run; the 22nd is
    // not, nor is anything marked complete.
    expect(results == wholeResults.substr(0, results.size()) &&
               gepnertest::integerLines(results).size() == 21,
           "after the stop: .analysed\n" + results);
    expect(std::filesystem::exists(rangeFile(".models")), ".models removed");
    for (int m : rowMultiplicities(stoppedFiles))
        expect(m >= 0, "a negative multiplicity " + std::to_string(m) + " was written");
    std::size_t blocks = 0;
    for (const auto& [name, text] : stoppedFiles)
        blocks += count(text, "END OF DATA");
    expect(blocks == count(results, " -2\n"),
           "solution blocks " + std::to_string(blocks) + " for the lines recorded");

    // The same command resumes with the line cut short and ends with the files of an
    // uninterrupted run.
    Steps = 0;
    StopAt = 0;
    const std::string again = run({"search generic_sm 0 1"});
    setModelSolver(nullptr);
    expect(again.find("interrupted") == std::string::npos, "the rerun stops:\n" + again);
    expect(Steps == 48 - 21, "the rerun solved " + std::to_string(Steps) + " lines");
    const auto resumedFiles = filesBelow(parted);
    expect(resumedFiles.size() == wholeFiles.size(), "the resumed run has other files");
    for (const auto& [name, text] : wholeFiles)
        expect(resumedFiles.count(name) && resumedFiles.at(name) == text,
               name + " differs from the uninterrupted run's");
    std::filesystem::remove_all(whole);
    std::filesystem::remove_all(parted);
    gepnertest::report();
}

TEST(Gepner122224, StoppedGenericSearchResumesToTheSameFiles) {
    EXPECT_EXIT(checkStoppedSearchResumes(), testing::ExitedWithCode(0), "");
}

// A stop while the scan builds the tensor product its lines name: the rest of the set-up (the
// invariant, the search data) must not be taken as made, the lines not as unbuildable.
TensorProductBuilder realBuilder = nullptr;
void builderStoppedAtItsEnd(int cy, const std::function<void()>& onTheory) {
    realBuilder(cy, onTheory);
    stopSignal = 1;
}

int noSolution(const ModelLine&) {
    return -1;
}

[[noreturn]] void checkStopWhileBuilding() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    const std::string models = dir + "/x.models";
    const std::string lines = "1 122224 43 0 2 7 12 -1 3 2 1 0 U3U2U1_VVV_0_1 0\n"
                              "2 122224 43 0 2 7 17 -1 3 2 1 0 U3U2U1_VVV_0_2 0\n"
                              "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";
    std::ofstream(models) << lines;
    setModelSolver(noSolution);
    realBuilder = tensorProductBuilder();
    setTensorProductBuilder(builderStoppedAtItsEnd);
    const std::string said = run({"set OutputDir " + dir, "scan tadpoles " + models});
    setTensorProductBuilder(realBuilder);
    clearStop();
    expect(count(said, "\"scan tadpoles\" interrupted") == 1, "the stop is not said:\n" + said);
    expect(said.find("refused") == std::string::npos, "a line was refused:\n" + said);
    expect(maintest::readFile(models) == lines, "the input was changed or removed");
    expect(!std::filesystem::exists(dir + "/x.analysed"),
           "results were written:\n" + maintest::readFile(dir + "/x.analysed"));

    // Run again, the scan builds the theory afresh and scans both lines.
    const std::string again = run({"scan tadpoles " + models});
    setModelSolver(nullptr);
    expect(again.find("Building CY 122224") != std::string::npos, "not built again:\n" + again);
    expect(maintest::readFile(dir + "/x.analysed") ==
               "1 122224 43 0 2 7 12 -1 3 2 1 0 U3U2U1_VVV_0_1 -1\n"
               "2 122224 43 0 2 7 17 -1 3 2 1 0 U3U2U1_VVV_0_2 -1\n"
               "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n",
           "the rerun: " + maintest::readFile(dir + "/x.analysed"));
    expect(!std::filesystem::exists(models), "the scanned input stays");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, StopWhileAScanBuildsItsTheory) {
    EXPECT_EXIT(checkStopWhileBuilding(), testing::ExitedWithCode(0), "");
}

// The instanton scan stopped while it builds: no table of the half-made theory, and the next
// scan builds it again.
[[noreturn]] void checkInstantonScanStop() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    const std::string models = dir + "/i.models";
    std::ofstream(models) << "1 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_1 -1\n";
    realBuilder = tensorProductBuilder();
    setTensorProductBuilder(builderStoppedAtItsEnd);
    const std::string said = run({"scan instanton " + models + " 1"});
    setTensorProductBuilder(realBuilder);
    clearStop();
    expect(count(said, "\"scan instanton\" interrupted") == 1, "the stop is not said:\n" + said);
    expect(said.find("stopped at line 1 (model 1)") != std::string::npos, "no place:\n" + said);
    expect(said.find("Serious error") == std::string::npos &&
               said.find("Model Data") == std::string::npos,
           "the scan went on:\n" + said);
    const std::string again = run({"scan instanton " + models + " 1"});
    expect(again.find("Building CY 122224") != std::string::npos &&
               again.find("Starting Instanton Search") != std::string::npos &&
               again.find("interrupted") == std::string::npos,
           "the rerun:\n" + again);
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, StopWhileTheInstantonScanBuildsItsTheory) {
    EXPECT_EXIT(checkInstantonScanStop(), testing::ExitedWithCode(0), "");
}

// Another process numbers into the same database: the search waits at its claim ("Lock"), where
// Ctrl-C ends the wait with nothing numbered, and the rerun starts afresh. The pauses of the wait
// are counted; the stop comes at the first. (Should the wait go on, the holder goes away at the
// fortieth, so that the test ends.)
std::string LockPath;
int LockPauses = 0;
void pauseAtTheLock(unsigned) {
    if (++LockPauses == 1)
        stopSignal = 1;
    if (LockPauses == 40)
        std::filesystem::remove(LockPath);
}

[[noreturn]] void checkStopWhileWaitingForTheLock() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run(Theory);
    LockPath = dir + "/Lock";
    // Process 1 lives as long as the system does.
    const std::string holder = "777\n" + std::string(getCurrentHostName()) + " 1 feedface\n";
    std::ofstream(LockPath) << holder;
    setInterruptServices(pauseAtTheLock, nullptr);
    setModelSolver(noSolution);
    const std::string said = run({"set OutputDir " + dir, "search generic_sm 0 1"});
    clearStop();
    setInterruptServices(nullptr, nullptr);
    expect(LockPauses == 1, "the wait went on for " + std::to_string(LockPauses) + " pauses");
    expect(count(said, "Waiting for process 1 on host " + std::string(getCurrentHostName()) +
                           " (tensor product 777)") == 1,
           "no word on the wait:\n" + said);
    expect(count(said, "\"search generic_sm\" interrupted") == 1, "the stop is not said:\n" + said);
    expect(said.find("No model was numbered; to resume, run \"search generic_sm 0 1\" again on "
                     "this invariant: it starts afresh") != std::string::npos,
           "no word on resuming:\n" + said);
    expect(said.find("Models not numbered") == std::string::npos,
           "reported as a failure:\n" + said);
    expect(!std::filesystem::exists(dir + "/Models.list") ||
               maintest::readFile(dir + "/Models.list").empty(),
           "models were numbered:\n" + maintest::readFile(dir + "/Models.list"));
    expect(!std::filesystem::exists(rangeFile(".models")), "a .models was written");
    expect(maintest::readFile(LockPath) == holder, "the other process's claim was changed");

    // Once the other process is done, the same command numbers and scans.
    std::filesystem::remove(LockPath);
    const std::string record = maintest::readFile(rangeFile(".mipf_data"));
    const std::string again = run({"search generic_sm 0 1"});
    setModelSolver(nullptr);
    expect(again.find("interrupted") == std::string::npos, "the rerun stops:\n" + again);
    expect(gepnertest::integerLines(maintest::readFile(rangeFile(".analysed"))).size() == 48 + 1,
           "the rerun: .analysed\n" + maintest::readFile(rangeFile(".analysed")));
    expect(!std::filesystem::exists(rangeFile(".pre_models_0")),
           "the stopped run's candidates were moved aside");
    expect(maintest::readFile(rangeFile(".mipf_data")) == record,
           "the commands of .mipf_data changed:\n" + maintest::readFile(rangeFile(".mipf_data")));
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, StopWhileWaitingForTheDatabaseLock) {
    EXPECT_EXIT(checkStopWhileWaitingForTheLock(), testing::ExitedWithCode(0), "");
}

// A claim that cannot be written (a full disk takes none of it) is given up after the patience:
// nothing is numbered and the candidates stay in ".pre_models". The rerun, once the claim can be
// written, is a fresh start: it searches, numbers and scans, and leaves no ".pre_models" (nor the
// old one moved aside, which held the candidates it found again) and the commands of
// ".mipf_data" once.
long long LockSeconds = 0;
long long advancingClock() {
    return LockSeconds += 10;
}

// The claim's own file, "Lock.HOST.PID.NONCE", finds the disk full.
int fullDiskForTheClaim(const char* name) {
    return std::string(name).find("/Lock.") != std::string::npos ? ENOSPC : 0;
}

[[noreturn]] void checkRerunAfterAnUnwritableLock() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run(Theory);
    setWriteFault(fullDiskForTheClaim);
    setInterruptServices([](unsigned) {}, nullptr);
    setLockClock(advancingClock);
    setLockClaimPatience(30);
    setModelSolver(noSolution);
    const std::string said = run({"set OutputDir " + dir, "search generic_sm 0 1"});
    expect(said.find("Models not numbered; the candidates are kept in") != std::string::npos,
           "no word on the claim given up:\n" + said);
    const std::string pre = rangeFile(".pre_models");
    const std::string kept = maintest::readFile(pre);
    expect(gepnertest::integerLines(kept).size() == 48 + 1, "the candidates kept:\n" + kept);
    const std::string record = maintest::readFile(rangeFile(".mipf_data"));
    expect(!std::filesystem::exists(rangeFile(".models")), "a .models was written");

    setWriteFault(nullptr);
    const std::string again = run({"search generic_sm 0 1"});
    setLockClock(nullptr);
    setLockClaimPatience(0);
    setInterruptServices(nullptr, nullptr);
    setModelSolver(nullptr);
    expect(!std::filesystem::exists(pre), "a .pre_models was left:\n" + again);
    expect(!std::filesystem::exists(pre + "_0"), "the first run's candidates were moved aside");
    expect(maintest::readFile(rangeFile(".mipf_data")) == record,
           "the commands of .mipf_data changed:\n" + maintest::readFile(rangeFile(".mipf_data")));
    expect(gepnertest::integerLines(maintest::readFile(rangeFile(".analysed"))).size() == 48 + 1,
           "the rerun: .analysed\n" + maintest::readFile(rangeFile(".analysed")));
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, RerunAfterAnUnwritableLockStartsAfresh) {
    EXPECT_EXIT(checkRerunAfterAnUnwritableLock(), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- reruns after a stop or kill

// A generic search stopped (Ctrl-C) or killed (kill -9, a job's time limit) while it looks for
// candidates or numbers them starts afresh when run again, and the rerun must end with the files
// of a search never stopped: no ".pre_models" of the stopped run moved aside beside them, and the
// commands of ".mipf_data" once. On 122224 with invariant 43, one to three families and colour
// stack 0 alone, the search writes its ".mipf_data" record, 48 candidates and the end line to
// ".pre_models", numbers them and scans them (the solver here finds no solution).

using Files = std::map<std::string, std::string>;
const std::string Search = "search generic_sm 0 1";

// The writes of the run counted; the stop comes with the one numbered At, before it goes in.
int Writes = 0;
int At = 0;
int stoppingWrite(const char*) {
    if (++Writes == At)
        stopSignal = 1;
    return 0;
}

void expectWholeFiles(const std::string& dir, const Files& whole, const std::string& at) {
    gepnertest::expectFilesBelow(dir, whole,
                                 at + ", rerun: other files than a search never stopped");
}

Files wholeSearch() {
    const std::string dir = maintest::freshDirectory();
    run({"set OutputDir " + dir, Search});
    const Files whole = filesBelow(dir);
    std::filesystem::remove_all(dir);
    return whole;
}

// Stopped as the record of ".mipf_data" is written, and as the first, the twentieth and the last
// but one candidate go to ".pre_models" (a stop at the last one is met only by the numbering),
// and stopped again at the same moment of the rerun: the same command, run once more, ends with
// the files of a search never stopped.
[[noreturn]] void checkStoppedSearchRerun() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run(Theory);
    setModelSolver(noSolution);
    const Files whole = wholeSearch();
    for (const int k : {1, 2, 21, 48}) {
        const std::string dir = maintest::freshDirectory();
        const std::string at = "stopped at write " + std::to_string(k);
        run({"set OutputDir " + dir});
        for (int time = 0; time < 2; time++) {
            Writes = 0;
            At = k;
            setWriteFault(stoppingWrite);
            const std::string said = run({Search});
            setWriteFault(nullptr);
            const bool stopped = stopSignal != 0;
            clearStop();
            expect(stopped && said.find("\"search generic_sm\" interrupted") != std::string::npos,
                   at + ": the stop is not said:\n" + said);
        }
        run({Search});
        expectWholeFiles(dir, whole, at + " twice");
        std::filesystem::remove_all(dir);
    }
    setModelSolver(nullptr);
    gepnertest::report();
}

TEST(Gepner122224, StoppedCandidateSearchRerunsToTheFilesOfOneSearch) {
    EXPECT_EXIT(checkStoppedSearchRerun(), testing::ExitedWithCode(0), "");
}

// Killed before the record of ".mipf_data" is written, before the first, the twenty-fourth and
// the last candidate and the end line go to ".pre_models", and before the numbering's first
// write: the rerun ends with the files of a search never killed.
[[noreturn]] void checkKilledSearchRerun() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run(Theory);
    setModelSolver(noSolution);
    const Files whole = wholeSearch();
    for (const int k : {1, 2, 25, 49, 50, 51}) {
        const std::string dir = maintest::freshDirectory();
        const std::string at = "killed before write " + std::to_string(k);
        expect(gepnertest::killedBefore(k, {"set OutputDir " + dir, Search}),
               at + ": the search ended before");
        run({"set OutputDir " + dir, Search});
        clearStop();
        expectWholeFiles(dir, whole, at);
        std::filesystem::remove_all(dir);
    }
    setModelSolver(nullptr);
    gepnertest::report();
}

TEST(Gepner122224, KilledCandidateSearchRerunsToTheFilesOfOneSearch) {
    EXPECT_EXIT(checkKilledSearchRerun(), testing::ExitedWithCode(0), "");
}

} // namespace
