// A quartet search resumed from the files a killed process left writes the files of a search
// never stopped. On 14444 (symmetric simple-current invariant 16 without permutations, two
// families): type 3 gives 8 solutions on orientifold 1, the first at stage 0 and the others at
// stage 1, after quartets of the other orientifolds.
#include "main/GepnerModelHelpers.h"

#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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
    const std::string whole = maintest::freshDirectory(), killed = maintest::freshDirectory();
    run({"set OutputDir " + whole, "set SM_search new_search on", "search standard_model 3"});
    const std::string hsol = file(".hsol"), msol = file(".msol"), stat = file(".stat");
    expect(gepnertest::integerLines(msol).size() == 8, "uninterrupted run: .msol\n" + msol);
    expectClosedSectorsReferAbove(hsol);

    // What a process killed after its first solution leaves: the statistics file up to the
    // invariant's line, the first line and the first block.
    run({"set OutputDir " + killed});
    const std::vector<std::size_t> starts = blockStarts(hsol);
    if (starts.size() < 2)
        gepnertest::report();
    std::ofstream(getCurrentOutputFileName(".stat"))
        << stat.substr(0, stat.find('\n', stat.find("\n> ") + 1) + 1);
    std::ofstream(getCurrentOutputFileName(".msol")) << msol.substr(0, msol.find('\n') + 1);
    std::ofstream(getCurrentOutputFileName(".hsol")) << hsol.substr(0, starts[1]);
    run({"set SM_search new_search off", "search standard_model 3"});
    expect(maskedBarCodes(file(".hsol")) == maskedBarCodes(hsol),
           "resumed .hsol:\n" + file(".hsol") + "\nuninterrupted:\n" + hsol);
    expect(maskedSolutions(file(".msol")) == maskedSolutions(msol),
           "resumed .msol:\n" + file(".msol") + "\nuninterrupted:\n" + msol);
    std::filesystem::remove_all(whole);
    std::filesystem::remove_all(killed);
    gepnertest::report();
}

TEST(Gepner14444, QuartetSearchResumedAfterAKillWritesTheFilesOfOneNeverStopped) {
    EXPECT_EXIT(checkResumeAfterKill(), testing::ExitedWithCode(0), "");
}

} // namespace
