// A generic search cut at its candidate limit ("SM_search maxconf") is never complete. Its
// ".analysed" ended with the end line of a cut search ("name 0"), and the next search, with any
// limit, said "... is complete" and searched nothing: the candidates after the limit were never
// found. Run again, a cut search goes on where it was cut: the candidates solved already are not
// solved again, and once it runs to its end it leaves the files of a search never cut. On the
// Gepner model 122224 with invariant 43, one to three families and colour stack 0 alone: 48
// candidates.
#include "main/GepnerModelHelpers.h"

#include "base/Terminal.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using gepnertest::expect;
using gepnertest::run;
using maintest::filesBelow;
using Files = std::map<std::string, std::string>;

using gepnertest::rangeFile;
const auto& Theory = gepnertest::Theory122224;
const std::string Search = "search generic_sm 0 1";
constexpr int Candidates = 48;
const std::string CutEnd = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";

// The lines solved, counted; with StopAt the stop comes as that one starts. Solved by the tadpole
// solver, or (faster, where the solutions do not matter) given no solution.
int Solved = 0;
int StopAt = 0;
bool RealSolver = true;
int countedStep(const ModelLine& line) {
    if (++Solved == StopAt)
        stopSignal = 1;
    return RealSolver ? solveModelLine(line) : -1;
}

std::string limit(int n) {
    return "set SM_search maxconf " + std::to_string(n);
}

void expectWholeFiles(const std::string& dir, const Files& whole, const std::string& at) {
    gepnertest::expectFilesBelow(dir, whole, at + ": other files than a search never cut");
}

// The search cut at the limit: its results end with the end line of a cut search, and fewer
// than all candidates are found.
void expectCut(const std::string& said, const std::string& at) {
    const std::string results = maintest::readFile(rangeFile(".analysed"));
    const std::size_t lines = gepnertest::integerLines(results).size();
    expect(lines > 1 && lines < Candidates + 1 && results.ends_with("\n" + CutEnd),
           at + ": the results of the cut search\n" + results + said);
    expect(said.find("is complete") == std::string::npos,
           at + ": an earlier cut search taken as complete\n" + said);
}

[[noreturn]] void checkCutSearchGoesOn() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run(Theory);
    setModelSolver(countedStep);
    const auto wholeSearch = [] {
        const std::string dir = maintest::freshDirectory();
        Solved = 0;
        run({"set OutputDir " + dir, Search});
        expect(Solved == Candidates, "the search never cut solved " + std::to_string(Solved));
        const Files files = filesBelow(dir);
        std::filesystem::remove_all(dir);
        return files;
    };
    const Files whole = wholeSearch();
    RealSolver = false;
    const Files wholeUnsolved = wholeSearch();

    // Cut at the first candidate, in the middle and at the last but one; cut again at the same
    // limit (which finds nothing new), at a larger one and at a lower one; then run without a
    // limit. The solutions are written once only where the solver finds them.
    for (const int cut : {0, 20, Candidates - 2}) {
        RealSolver = cut == 20;
        const std::string at = "cut at " + std::to_string(cut);
        const std::string dir = maintest::freshDirectory();
        Solved = 0;
        expectCut(run({"set OutputDir " + dir, limit(cut), Search}), at);
        const int first = Solved;
        const std::string results = maintest::readFile(rangeFile(".analysed"));
        Solved = 0;
        expectCut(run({Search}), at + ", again");
        expect(Solved == 0, at + ", again: " + std::to_string(Solved) + " lines solved again");
        expect(maintest::readFile(rangeFile(".analysed")) == results,
               at + ", again: the results changed\n" + maintest::readFile(rangeFile(".analysed")));
        // A lower limit after a higher one numbers only the first of the candidates analysed.
        if (cut + 10 < Candidates)
            run({limit(cut + 10), Search, limit(cut / 2), Search});
        const int second = Solved;
        Solved = 0;
        const std::string said = run({limit(1000000000), Search});
        expect(said.find("is complete") == std::string::npos, at + ": taken as complete\n" + said);
        expect(first + second + Solved == Candidates,
               at + ": " + std::to_string(first + second + Solved) + " lines solved in all");
        expectWholeFiles(dir, RealSolver ? whole : wholeUnsolved, at);
        std::filesystem::remove_all(dir);
    }

    // Cut, and its scan stopped: the rerun with room searches again and scans what is left.
    RealSolver = false;
    const std::string dir = maintest::freshDirectory();
    Solved = 0;
    StopAt = 15;
    run({"set OutputDir " + dir, limit(30), Search});
    clearStop();
    StopAt = 0;
    Solved = 0;
    run({limit(1000000000), Search});
    expect(Solved == Candidates - 14,
           "after a stop in the cut search's scan " + std::to_string(Solved) + " lines solved");
    expectWholeFiles(dir, wholeUnsolved, "cut and stopped in the scan");
    std::filesystem::remove_all(dir);

    // A line the numbering does not give again (another search's, or of a database replaced
    // since): the cut results are moved aside and every candidate is solved afresh.
    const std::string other = maintest::freshDirectory();
    run({"set OutputDir " + other, limit(10), Search});
    const std::string analysed = rangeFile(".analysed");
    const std::string cut = maintest::readFile(analysed);
    const std::string foreign = "99 122224 43 1 0 17 2 0 3 2 2 1 U4S2O2_VVV_0_99 -1\n";
    std::ofstream(analysed) << cut.substr(0, cut.size() - CutEnd.size()) + foreign + CutEnd;
    Solved = 0;
    const std::string said = run({limit(1000000000), Search});
    expect(Solved == Candidates, "with a foreign line " + std::to_string(Solved) + " lines solved");
    expect(said.find("it is moved aside, and the candidates are solved afresh") !=
               std::string::npos,
           "the foreign results are not said:\n" + said);
    Files expected = wholeUnsolved;
    expected[std::filesystem::relative(analysed, other).string() + "_0"] =
        cut.substr(0, cut.size() - CutEnd.size()) + foreign + CutEnd;
    gepnertest::expectFilesBelow(other, expected, "with a foreign line: other files");
    std::filesystem::remove_all(other);
    setModelSolver(nullptr);
    gepnertest::report();
}

TEST(Gepner122224, CutSearchGoesOnToTheFilesOfAWholeSearch) {
    EXPECT_EXIT(checkCutSearchGoesOn(), testing::ExitedWithCode(0), "");
}

} // namespace
