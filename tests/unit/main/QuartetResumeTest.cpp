// A quartet search resumed from the files a killed process left writes the files of a search
// never stopped, and a search whose files go while it runs stops. On 14444 (symmetric
// simple-current invariant 16 without permutations, two families): type 3 gives 8 solutions on
// orientifold 1, the first at stage 0 and the others at stage 1, after quartets of the other
// orientifolds; type 5 on orientifold 1 with boundary a = 81 gives 8 solutions.
#include "main/GepnerModelHelpers.h"

#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSolutionFiles.h"
#include "search/QuartetStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;
using gepnertest::maskedSolutions;
using gepnertest::run;

const std::string BlockStart = std::string(57, '*') + "\n --- Solution (CP multiplicities):";

std::vector<std::size_t> blockStarts(const std::string& hsol) {
    std::vector<std::size_t> starts;
    for (std::size_t at = hsol.find(BlockStart); at != std::string::npos;
         at = hsol.find(BlockStart, at + 1))
        starts.push_back(at);
    return starts;
}

// A solution file without its bar codes, which the time of day makes.
std::string maskedBarCodes(const std::string& hsol) {
    static const std::regex bar("Bar code [0-9]+");
    return std::regex_replace(hsol, bar, "Bar code");
}

void setUp14444() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run({"build cy 14444", "set Selection symmetric on", "set Reject permutations on",
         "collect simple_current_invariants", "select invariant 16", "set SM_search Nfamily 2"});
}

std::string file(const char* suffix) {
    return maintest::readFile(getCurrentOutputFileName(suffix));
}

// Each block's closed sector is written out, or said to be as above where the block above is of
// the same orientifold: what a reader of the file finds above it.
void expectClosedSectorsReferAbove(const std::string& hsol) {
    const std::vector<std::size_t> starts = blockStarts(hsol);
    int previous = -1, referred = 0;
    for (std::size_t k = 0; k < starts.size(); k++) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : hsol.size();
        const std::string block = hsol.substr(starts[k], end - starts[k]);
        const std::size_t nr = block.find(">>>>>>>>> Orientifold nr ");
        const int ori = nr == std::string::npos ? -2 : std::atoi(block.c_str() + nr + 25);
        const bool asAbove = block.find("Closed sector as above") != std::string::npos;
        expect(asAbove == (ori == previous),
               "block " + std::to_string(k + 1) + " of orientifold " + std::to_string(ori) +
                   (asAbove ? " refers to the block above, of orientifold "
                            : " writes its closed sector out below one of orientifold ") +
                   std::to_string(previous));
        referred += asAbove;
        previous = ori;
    }
    expect(referred > 0, "no block refers to the one above:\n" + hsol);
}

[[noreturn]] void checkResumeAfterKill() {
    setUp14444();
    const std::string whole = maintest::freshDirectory();
    run({"set OutputDir " + whole, "set SM_search new_search on", "search standard_model 3"});
    const std::string hsol = file(".hsol"), msol = file(".msol"), stat = file(".stat");
    expect(gepnertest::integerLines(msol).size() == 8, "uninterrupted run: .msol\n" + msol);
    expectClosedSectorsReferAbove(hsol);
    const std::vector<std::size_t> starts = blockStarts(hsol);
    if (starts.size() < 3)
        gepnertest::report();

    // What a process killed after its first solution leaves: the statistics file up to the
    // invariant's line, the first line and the first block; and one killed between the block of
    // the second solution and its line, a block the resume drops and writes again.
    for (const std::size_t blocks : {1u, 2u}) {
        const std::string killed = maintest::freshDirectory();
        const std::string at = std::to_string(blocks) + " block(s) and 1 line: ";
        run({"set OutputDir " + killed});
        std::ofstream(getCurrentOutputFileName(".stat"))
            << stat.substr(0, stat.find('\n', stat.find("\n> ") + 1) + 1);
        std::ofstream(getCurrentOutputFileName(".msol")) << msol.substr(0, msol.find('\n') + 1);
        std::ofstream(getCurrentOutputFileName(".hsol")) << hsol.substr(0, starts[blocks]);
        const std::string said = run({"set SM_search new_search off", "search standard_model 3"});
        expect(maskedBarCodes(file(".hsol")) == maskedBarCodes(hsol),
               at + "resumed .hsol:\n" + file(".hsol") + "\nuninterrupted:\n" + hsol + said);
        expect(maskedSolutions(file(".msol")) == maskedSolutions(msol),
               at + "resumed .msol:\n" + file(".msol") + "\nuninterrupted:\n" + msol);
        std::filesystem::remove_all(killed);
    }
    std::filesystem::remove_all(whole);
    gepnertest::report();
}

TEST(Gepner14444, QuartetSearchResumedAfterAKillWritesTheFilesOfOneNeverStopped) {
    EXPECT_EXIT(checkResumeAfterKill(), testing::ExitedWithCode(0), "");
}

// What happens to the files once the first solution is written: the closing of its quartet does
// it, as a user at another terminal would.
void (*realClearSelection)() = nullptr;
void (*afterFirstSolution)() = nullptr;
void clearSelectionThenAct() {
    realClearSelection();
    if (afterFirstSolution && getSolutionCountPerMIPF() >= 1) {
        afterFirstSolution();
        afterFirstSolution = nullptr;
    }
}

std::string searchWhile(void (*act)()) {
    realClearSelection = quartet::solverSteps().clearSelection;
    quartet::solverSteps().clearSelection = clearSelectionThenAct;
    afterFirstSolution = act;
    const std::string said = run({"search sm_solution 1 5 81"});
    quartet::resetSolverSteps();
    clearStop();
    return said;
}

std::string Folder;

void removeFolder() {
    std::filesystem::remove_all(Folder);
}

void replaceSolutionLines() {
    const std::string msol = getCurrentOutputFileName(".msol");
    std::filesystem::copy_file(msol, msol + ".copy");
    std::filesystem::rename(msol + ".copy", msol);
}

// The copy taken before the first solution put back over the solution lines: "cp" writes into the
// file that stands there, which stays the same file.
void putBackSolutionLines() {
    std::ofstream(getCurrentOutputFileName(".msol"),
                  std::ios::in | std::ios::out | std::ios::trunc);
}

std::vector<long long> solutionNumbers(const std::string& msol) {
    std::vector<long long> numbers;
    for (const auto& line : gepnertest::integerLines(msol))
        if (line.size() > 3)
            numbers.push_back(line[line.size() - 2]);
    return numbers;
}

[[noreturn]] void checkFilesThatGo() {
    setUp14444();
    const std::string dir = maintest::freshDirectory();
    run({"set OutputDir " + dir, "set SM_search new_search on"});
    Folder = std::filesystem::path(getCurrentOutputFileName(".stat")).parent_path();

    // The folder removed: the search stops without making it again.
    std::string said = searchWhile(removeFolder);
    expect(said.find(Folder + " was removed while the search ran; the search stopped and marks "
                              "nothing finished") != std::string::npos,
           "the removed folder:\n" + said);
    expect(!std::filesystem::exists(getCurrentOutputFileName(".msol")) &&
               !std::filesystem::exists(getCurrentOutputFileName(".stat")),
           "the search wrote on in a folder made again");

    // The folder removed while a solution is analysed, after the search looked at its files for
    // that solution: the solution is not written into a folder made again.
    quartet::setBeforeSolutionAnalysis(removeFolder);
    said = run({"search sm_solution 1 5 81"});
    quartet::setBeforeSolutionAnalysis(nullptr);
    clearStop();
    expect(said.find(Folder + " was removed while the search ran") != std::string::npos,
           "the folder removed during an analysis:\n" + said);
    expect(!std::filesystem::exists(getCurrentOutputFileName(".hsol")) &&
               !std::filesystem::exists(getCurrentOutputFileName(".msol")),
           "a solution was written into a folder made again");

    // The solution lines replaced by another file: the search writes no more to it, and no
    // closing.
    said = searchWhile(replaceSolutionLines);
    expect(said.find(".msol was replaced while the search ran") != std::string::npos,
           "the replaced file:\n" + said);
    expect(gepnertest::integerLines(file(".msol")).size() == 1 &&
               file(".stat").find("< Finished") == std::string::npos,
           "the search went on:\n" + file(".msol") + file(".stat"));

    said = searchWhile(putBackSolutionLines);
    expect(said.find(".msol was replaced while the search ran") != std::string::npos,
           "the copy put back:\n" + said);
    expect(gepnertest::integerLines(file(".msol")).empty() &&
               file(".stat").find("< Finished") == std::string::npos,
           "the search went on after the copy put back:\n" + file(".msol") + file(".stat"));

    // Lines gone from the middle of ".msol": the solutions found again are numbered after the
    // largest number, not after the count of lines.
    run({"search sm_solution 1 5 81"});
    const std::string whole = file(".msol");
    const std::vector<long long> first = solutionNumbers(whole);
    expect(first == std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8}, "uninterrupted:\n" + whole);
    std::ofstream(getCurrentOutputFileName(".msol"), std::ios::trunc)
        << whole.substr(whole.find('\n', whole.find('\n', whole.find('\n') + 1) + 1) + 1);
    run({"set SM_search new_search off", "search sm_solution 1 5 81"});
    const std::vector<long long> numbers = solutionNumbers(file(".msol"));
    const std::set<long long> distinct(numbers.begin(), numbers.end());
    expect(numbers.size() == 8 && distinct.size() == 8 &&
               std::is_sorted(numbers.begin(), numbers.end()),
           "resumed after three lines went:\n" + file(".msol"));
    expect(file(".hsol").find("Solution nr. 9;") != std::string::npos,
           "no block of solution 9 in .hsol");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner14444, QuartetSearchStopsWhenItsFilesGoAndNumbersAfterTheLargest) {
    EXPECT_EXIT(checkFilesThatGo(), testing::ExitedWithCode(0), "");
}

} // namespace
