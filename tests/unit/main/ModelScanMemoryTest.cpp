// What a scan resumes is read from its files at every scan, never from what an earlier command
// of the process remembers. A scan of a file, then its ".analysed" cut to two results (or
// removed) and the file written again: the second scan of the same process said "4 lines ... were
// analysed before; nothing left to do", appended the end line and removed the input, and the two
// candidates the results no longer held were never solved; a new process solves them. On the
// Gepner model 122224 with invariant 43.
#include "main/GepnerModelHelpers.h"

#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using gepnertest::expect;
using gepnertest::run;

const std::string Lines = "3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n"
                          "5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n"
                          "1 122224 43 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 0\n"
                          "7 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_7 0\n"
                          "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";

int Solved = 0;
int counted(const ModelLine&) {
    ++Solved;
    return -1;
}

// The first n lines of a text.
std::string firstLines(const std::string& text, int n) {
    std::size_t at = 0;
    for (int k = 0; k < n && at != std::string::npos; k++)
        at = text.find('\n', at) + 1;
    return text.substr(0, at);
}

[[noreturn]] void checkScanReadsItsResults() {
    maintest::startUp();
    setIntPar("interactive", 0);
    setModelSolver(counted);
    const std::string dir = maintest::freshDirectory();
    const std::string models = dir + "/x.models", analysed = dir + "/x.analysed";
    std::ofstream(models) << Lines;
    run({"set OutputDir " + dir, "scan tadpoles " + models});
    const std::string whole = maintest::readFile(analysed);
    expect(Solved == 4 && gepnertest::integerLines(whole).size() == 5,
           "the first scan: " + std::to_string(Solved) + " lines solved\n" + whole);

    // The results cut to two, then removed; each time the input is written again.
    for (const int kept : {2, 0}) {
        const std::string at = std::to_string(kept) + " results kept";
        if (kept > 0)
            std::ofstream(analysed) << firstLines(whole, kept);
        else
            std::filesystem::remove(analysed);
        std::ofstream(models) << Lines;
        Solved = 0;
        const std::string said = run({"scan tadpoles " + models});
        expect(Solved == 4 - kept, at + ": " + std::to_string(Solved) + " lines solved\n" + said);
        expect(maintest::readFile(analysed) == whole,
               at + ": the results\n" + maintest::readFile(analysed));
        expect(!std::filesystem::exists(models), at + ": the input stays");
    }
    std::filesystem::remove_all(dir);
    setModelSolver(nullptr);
    gepnertest::report();
}

TEST(Gepner122224, SecondScanReadsTheResultsFileAgain) {
    EXPECT_EXIT(checkScanReadsItsResults(), testing::ExitedWithCode(0), "");
}

} // namespace
