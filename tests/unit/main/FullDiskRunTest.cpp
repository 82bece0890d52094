// Searches on a disk that fills up: the k-th write of a run fails, for every k, as a full disk
// makes it fail (after part of its text). The run must say so, naming the file and the error,
// mark nothing finished or complete, and the rerun it asks for, once there is room again, must end
// with the files of a run that met no full disk.
#include "main/GepnerModelHelpers.h"

#include "TestSupport.h"

#include "base/FileWrites.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using gepnertest::expect;
using gepnertest::run;
using maintest::filesBelow;

// The write numbered FailAt fails; Writes counts them.
int Writes = 0;
int FailAt = 0;
int failingWrite(const char*) {
    return ++Writes == FailAt ? ENOSPC : 0;
}

// The lines run with the k-th write failing; false when the run made fewer writes.
bool runWithFailure(int k, std::initializer_list<std::string> lines, std::string* said) {
    Writes = 0;
    FailAt = k;
    setWriteFault(failingWrite);
    *said = run(lines);
    setWriteFault(nullptr);
    clearStop();
    return Writes >= k;
}

const std::string Failure = " (No space left on device)";

// ---------------------------------------------------------------- the quartet search

// A solution file without its bar codes, the one thing two runs write differently.
std::string withoutBarCodes(const std::string& text, bool lines) {
    static const std::regex block("Bar code [0-9]+");
    // In a ".msol" line the bar code stands before the solution number and the version.
    static const std::regex line("[0-9]+( +[0-9]+ +[0-9]+ *)$");
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out +=
            (lines ? std::regex_replace(l, line, "B$1") : std::regex_replace(l, block, "B")) + "\n";
    return out;
}

// Type 12 on orientifold 1 of 14444, symmetric invariant 16 without permutations, two families:
// two solutions among 16 quartets.
const std::initializer_list<std::string> QuartetTheory = {"build cy 14444",
                                                          "set Selection symmetric on",
                                                          "set Reject permutations on",
                                                          "collect simple_current_invariants",
                                                          "select invariant 16",
                                                          "set SM_search Nfamily 2",
                                                          "set SM_search pati-salam on"};
const std::string QuartetSearch = "search sm_solution 1 12";

struct QuartetFiles {
    std::string hsol, msol, stat;
    static QuartetFiles read() {
        return {maintest::readFile(getCurrentOutputFileName(".hsol")),
                maintest::readFile(getCurrentOutputFileName(".msol")),
                maintest::readFile(getCurrentOutputFileName(".stat"))};
    }
};

void expectSameSolutions(const QuartetFiles& got, const QuartetFiles& whole,
                         const std::string& when) {
    expect(withoutBarCodes(got.hsol, false) == withoutBarCodes(whole.hsol, false),
           when + ": .hsol differs from an uninterrupted run's:\n" + got.hsol);
    expect(withoutBarCodes(got.msol, true) == withoutBarCodes(whole.msol, true),
           when + ": .msol differs from an uninterrupted run's:\n" + got.msol);
}

[[noreturn]] void checkQuartetSearchOnAFullDisk() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run(QuartetTheory);
    const std::string wholeDir = maintest::freshDirectory();
    run({"set OutputDir " + wholeDir, "set SM_search new_search on", QuartetSearch});
    const QuartetFiles whole = QuartetFiles::read();
    const int solutions = static_cast<int>(gepnertest::integerLines(whole.msol).size());
    expect(solutions >= 2, "uninterrupted run: .msol\n" + whole.msol);

    // A block whose line is missing (a process ended between the two writes) is dropped by the
    // resumed search, which writes the solution again into both files.
    std::string cut = whole.msol.substr(0, whole.msol.rfind('\n', whole.msol.size() - 2) + 1);
    std::ofstream(getCurrentOutputFileName(".msol")) << cut;
    const std::string resumed =
        run({"set SM_search new_search off", QuartetSearch, "set SM_search new_search on"});
    expect(resumed.find("The last 1 solution block of ") != std::string::npos,
           "the unlisted block is not dropped:\n" + resumed);
    expectSameSolutions(QuartetFiles::read(), whole, "the block without its line");

    for (int k = 1;; k++) {
        const std::string dir = maintest::freshDirectory();
        run({"set OutputDir " + dir});
        std::string said;
        const bool failed = runWithFailure(k, {QuartetSearch}, &said);
        const std::string at = "write " + std::to_string(k);
        if (!failed) {
            expectSameSolutions(QuartetFiles::read(), whole, at + " not reached");
            std::filesystem::remove_all(dir);
            break;
        }
        expect(said.find("Could not write file " + dir) != std::string::npos &&
                   said.find(Failure + "; the search stopped") != std::string::npos,
               at + ": no report of the failed write:\n" + said);
        const QuartetFiles left = QuartetFiles::read();
        expect(left.stat.find("< Finished") == std::string::npos &&
                   left.stat.find("Number of solutions added") == std::string::npos,
               at + ": the search is marked finished:\n" + left.stat);
        const int before = static_cast<int>(gepnertest::integerLines(left.msol).size());
        expect(testsupport::occurrences(left.hsol, "\nBar code ") == before,
               at + ": .hsol and .msol hold other solutions");
        // The way on the report gives.
        const bool resume = said.find("set \"SM_search new_search\" off") != std::string::npos;
        const std::string again =
            run({resume ? "set SM_search new_search off" : "set SM_search new_search on",
                 QuartetSearch, "set SM_search new_search on"});
        expect(again.find("Could not write") == std::string::npos, at + ", rerun:\n" + again);
        const QuartetFiles after = QuartetFiles::read();
        expectSameSolutions(after, whole, at + ", rerun");
        const std::string closing =
            resume ? "Number of solutions added: " + std::to_string(solutions - before)
                   : "< Finished";
        expect(after.stat.find(closing) != std::string::npos,
               at + ", rerun: the statistics do not end with \"" + closing + "\":\n" + after.stat);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::remove_all(wholeDir);
    gepnertest::report();
}

TEST(Gepner14444, QuartetSearchOnAFullDiskResumesToTheSameSolutions) {
    EXPECT_EXIT(checkQuartetSearchOnAFullDisk(), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the model scan

// Three candidates of 122224, invariant 43 (the scan builds both): two with solutions, of two
// spectrum types, and one without.
const std::string ScannedLines = "1 122224 43 1 0 17 2 0 3 2 2 1 U4S2O2_VVV_0_1 0\n"
                                 "2 122224 43 1 0 17 2 6 3 2 2 1 U3S2O2U1_VVVV_0_2 0\n"
                                 "1 122224 43 1 0 17 20 0 3 2 2 1 U4S2O2_VVV_1_1 0\n"
                                 "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";

[[noreturn]] void checkScanOnAFullDisk() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const auto scanned = [](const std::string& dir) {
        std::filesystem::create_directories(dir + "/N_Tensor122224");
        const std::string models = dir + "/N_Tensor122224/Susy_MIPF__043.models";
        std::ofstream(models) << ScannedLines;
        run({"set OutputDir " + dir});
        return models;
    };
    const std::string wholeDir = maintest::freshDirectory();
    run({"scan tadpoles " + scanned(wholeDir)});
    const auto whole = filesBelow(wholeDir);
    // The results, their settings record and the two model data files.
    expect(whole.size() == 4 &&
               testsupport::occurrences(whole.at("N_Tensor122224/Susy_MIPF__043.analysed"),
                                        " -2\n") == 2,
           "uninterrupted scan: " + std::to_string(whole.size()) + " files");
    for (int k = 1;; k++) {
        const std::string dir = maintest::freshDirectory();
        const std::string models = scanned(dir);
        std::string said;
        const bool failed = runWithFailure(k, {"scan tadpoles " + models}, &said);
        const std::string at = "write " + std::to_string(k);
        if (!failed) {
            expect(filesBelow(dir) == whole, at + " not reached: other files");
            std::filesystem::remove_all(dir);
            break;
        }
        expect(said.find("Could not write file " + dir) != std::string::npos &&
                   said.find(Failure + "; the scan of " + models) != std::string::npos &&
                   said.find("To resume, run \"scan tadpoles " + models + "\" again") !=
                       std::string::npos,
               at + ": no report of the failed write:\n" + said);
        // Not complete: the input stays, and the results have no end line.
        const std::string results =
            maintest::readFile(dir + "/N_Tensor122224/Susy_MIPF__043.analysed");
        expect(maintest::readFile(models) == ScannedLines &&
                   results.find("name") == std::string::npos,
               at + ": marked complete:\n" + results);
        const std::string again = run({"scan tadpoles " + models});
        expect(again.find("Could not write") == std::string::npos, at + ", rerun:\n" + again);
        const auto after = filesBelow(dir);
        expect(after == whole, at + ", rerun: other files than an uninterrupted scan's");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::remove_all(wholeDir);
    gepnertest::report();
}

TEST(Gepner122224, ModelScanOnAFullDiskResumesToTheSameFiles) {
    EXPECT_EXIT(checkScanOnAFullDisk(), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the generic search

// The writes of the files a name ends with fail from the n-th on; every other write goes in.
std::string FailingFile;
int FileWrites = 0;
int FailFrom = 0;
int failingFileWrite(const char* name) {
    return std::string(name).ends_with(FailingFile) && ++FileWrites >= FailFrom ? ENOSPC : 0;
}

int noSolution(const ModelLine&) {
    return -1;
}

// The files below dir are those of the uninterrupted run, the commands of ".mipf_data" once.
bool sameFilesAfterRerun(const std::string& dir, const std::map<std::string, std::string>& whole) {
    return filesBelow(dir) == whole;
}

// On 122224 with invariant 43 and three families no colour stack has a weak stack: the search
// writes ".mipf_data" and the ".none" marker, each of which may fail. With one to three families
// colour stack 0 gives 48 candidates, written to ".pre_models" before their numbering (the scan
// solves nothing here): a failure at the first line, at one in the middle or at the end line
// leaves no ".pre_models" that the numbering could take for the search's whole, and the rerun
// searches afresh to the files of a search that met no full disk.
[[noreturn]] void checkGenericSearchOnAFullDisk() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 122224", "set Selection symmetric on", "set Reject permutations on",
         "collect simple_current_invariants", "select invariant 43", "set SM_search Nfamily 3"});
    const std::string wholeDir = maintest::freshDirectory();
    run({"set OutputDir " + wholeDir, "search generic_sm 0 1"});
    const auto whole = filesBelow(wholeDir);
    // ".mipf_data", ".none" and the record of the settings.
    expect(whole.size() == 3, std::to_string(whole.size()) + " files without candidates");
    for (int k = 1;; k++) {
        const std::string dir = maintest::freshDirectory();
        run({"set OutputDir " + dir});
        std::string said;
        if (!runWithFailure(k, {"search generic_sm 0 1"}, &said)) {
            std::filesystem::remove_all(dir);
            break;
        }
        const std::string at = "no candidates, write " + std::to_string(k);
        expect(said.find("Could not write file " + dir) != std::string::npos &&
                   said.find(Failure + "; the search stopped\nTo resume, run \"search "
                                       "generic_sm 0 1\" again") != std::string::npos,
               at + ": no report of the failed write:\n" + said);
        run({"search generic_sm 0 1"});
        expect(sameFilesAfterRerun(dir, whole),
               at + ", rerun: other files than an uninterrupted search's");
        std::filesystem::remove_all(dir);
    }

    run({"set SM_search Nfamily 0"});
    setModelSolver(noSolution);
    const std::string candidatesDir = maintest::freshDirectory();
    run({"set OutputDir " + candidatesDir, "search generic_sm 0 1"});
    const auto numbered = filesBelow(candidatesDir);
    for (int n : {1, 20, 49}) {
        const std::string dir = maintest::freshDirectory();
        FailingFile = ".pre_models";
        FileWrites = 0;
        FailFrom = n;
        setWriteFault(failingFileWrite);
        const std::string said = run({"set OutputDir " + dir, "search generic_sm 0 1"});
        setWriteFault(nullptr);
        const bool stopped = stopSignal != 0;
        clearStop();
        const std::string at = "line " + std::to_string(n) + " of .pre_models";
        expect(said.find(".pre_models" + Failure + "; the search stopped") != std::string::npos,
               at + ": no report of the failed write:\n" + said);
        expect(stopped, at + ": the command that ran the search was not stopped");
        const auto left = filesBelow(dir);
        // The record of the settings stays, for the rerun to compare.
        for (const auto& [name, text] : left)
            expect(name.ends_with(".mipf_data") || name.ends_with(".settings"),
                   at + ": " + name + " was left");
        run({"search generic_sm 0 1"});
        expect(sameFilesAfterRerun(dir, numbered),
               at + ", rerun: other files than an uninterrupted search's");
        std::filesystem::remove_all(dir);
    }
    setModelSolver(nullptr);
    std::filesystem::remove_all(candidatesDir);
    std::filesystem::remove_all(wholeDir);
    gepnertest::report();
}

TEST(Gepner122224, GenericSearchOnAFullDiskStartsAfreshToTheSameFiles) {
    EXPECT_EXIT(checkGenericSearchOnAFullDisk(), testing::ExitedWithCode(0), "");
}

} // namespace
