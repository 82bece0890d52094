// A ".models" input holding the lines of two invariants of the Gepner model 122224 (36 and 43,
// no record of either: each collected symmetric, permutations rejected), as a file of several
// searches' lines or one sorted on another column comes: each invariant is set up once and its
// lines taken together, in the order of the invariants' first lines; a line is known among the
// analysed cases with its invariant, so the same stacks on the other invariant are solved; and
// the ".settings" the scan writes for these results is its own, which a later scan of them
// neither refuses nor moves aside for the other invariant. A solver step of the test answers
// "no solution" at once and records which lines it was given.
#include "main/GepnerModelHelpers.h"

#include "interpreter/Interpreter.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;

std::vector<std::string> Solved;
int recordedStep(const ModelLine& line) {
    Solved.push_back(std::to_string(line.invariant) + "/" + std::to_string(line.nr));
    return -1;
}

// Candidate k of invariant i: stacks on boundaries k, k + 1 and k + 2 of orientifold 0, alike on
// both invariants.
std::string candidate(int i, int k, int status = 0) {
    return std::to_string(k) + " 122224 " + std::to_string(i) + " 0 " + std::to_string(k) + " " +
           std::to_string(k + 1) + " " + std::to_string(k + 2) + " -1 1 1 1 0 U1U1U1_VVV_0_" +
           std::to_string(k) + " " + std::to_string(status) + "\n";
}

const std::string EndLine = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

std::string scan(const std::string& command) {
    Solved.clear();
    CapturedOut cap;
    executeCommandLine(command.c_str());
    return cap.out() + cap.err();
}

std::string listText(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& k : v)
        s += k + " ";
    return s;
}

[[noreturn]] void checkLinesInTurn() {
    const std::string dir = maintest::freshDirectory();
    maintest::startUp();
    setIntPar("interactive", 0);
    setModelSolver(recordedStep);
    {
        CapturedOut cap;
        executeCommandLine(("set OutputDir " + dir).c_str());
    }
    // Lines 1 to 4 of both invariants in turn, 43 first; the first scan takes those of model 2
    // alone, and leaves its results and its own record of them.
    const std::string models = dir + "/x.models";
    std::string lines;
    for (int k = 1; k <= 4; k++)
        lines += candidate(43, k) + candidate(36, k);
    std::ofstream(models) << lines << EndLine;
    std::string said = scan("scan tadpoles " + models + " 2");
    expect(listText(Solved) == "43/2 36/2 ", "model 2: solved " + listText(Solved) + "\n" + said);
    expect(maintest::readFile(dir + "/x.analysed") == candidate(43, 2, -1) + candidate(36, 2, -1),
           "model 2: results\n" + maintest::readFile(dir + "/x.analysed"));
    // The whole file: each invariant built once, its lines together; the lines of model 2 on
    // both invariants analysed before, the others solved, however alike their stacks.
    said = scan("scan tadpoles " + models);
    expect(listText(Solved) == "43/1 43/3 43/4 36/1 36/3 36/4 ",
           "whole: solved " + listText(Solved) + "\n" + said);
    expect(count(said, "Building MIPF") == 2, "whole: the invariants built\n" + said);
    expect(said.find("2 lines of " + models + " were analysed before") != std::string::npos,
           "whole:\n" + said);
    for (const char* wrong : {"moved aside", "not this one's", "Nothing scanned", "not completed"})
        expect(said.find(wrong) == std::string::npos, std::string("whole: ") + wrong + "\n" + said);
    std::string results = candidate(43, 2, -1) + candidate(36, 2, -1);
    for (int i : {43, 36})
        for (int k : {1, 3, 4})
            results += candidate(i, k, -1);
    expect(maintest::readFile(dir + "/x.analysed") == results + EndLine,
           "whole: results\n" + maintest::readFile(dir + "/x.analysed"));
    expect(!std::filesystem::exists(models), "whole: the scanned input stays");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, LinesOfTwoInvariantsInTurnAreScannedByInvariant) {
    EXPECT_EXIT(checkLinesInTurn(), testing::ExitedWithCode(0), "");
}

} // namespace
