// One process at a time works on a run's files. A second "search generic_sm" on the same model,
// invariant and range moved the first one's ".pre_models" aside under it, numbered from the
// other's and ended in "Could not open input file ...pre_models"; a second scan of one ".models"
// solved its lines again and wrote each result twice. Here the other process is stood for by a
// lock the test holds on the file, as that process would (Gepner model 122224, invariant 43).
#include "main/GepnerModelHelpers.h"

#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;
using gepnertest::OtherProcess;
using gepnertest::run;

[[noreturn]] void checkOneProcessPerRun() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run({"set OutputDir " + dir, "build cy 122224", "set Selection symmetric on",
         "set Reject permutations on", "collect simple_current_invariants", "select invariant 43",
         "set SM_search Nfamily 0"});
    // While another process searches the model, colour stack 0: nothing is written or moved.
    std::filesystem::create_directories(dir + "/N_Tensor122224");
    const std::string run0 = dir + "/N_Tensor122224/Susy_MIPF__043[0:1]";
    {
        OtherProcess other(run0 + ".mipf_data");
        std::ofstream(run0 + ".pre_models") << "its candidates\n";
        const std::string said = run({"search generic_sm 0 1"});
        expect(said.find("Another process is searching this model") != std::string::npos,
               "the second search:\n" + said);
        expect(maintest::readFile(run0 + ".pre_models") == "its candidates\n",
               "the other process's candidates were moved or changed");
    }
    // Once it is done, the search runs.
    const std::string said = run({"search generic_sm 0 1"});
    expect(gepnertest::integerLines(maintest::readFile(run0 + ".analysed")).size() == 49,
           "the search after the other:\n" + said);

    // Two scans of one ".models".
    const std::string scanned = dir + "/x.models";
    const std::string line = "1 122224 43 0 2 7 12 -1 3 2 1 0 U3U2U1_VVV_0_1 0\n"
                             "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";
    std::ofstream(scanned) << line;
    {
        OtherProcess other(scanned);
        const std::string said = run({"scan tadpoles " + scanned});
        expect(said.find("Another process is scanning " + scanned) != std::string::npos,
               "the second scan:\n" + said);
    }
    expect(maintest::readFile(scanned) == line, "the scanned file was changed");
    expect(!std::filesystem::exists(dir + "/x.analysed"), "the second scan wrote results");
    // Once the other process is done, the scan runs.
    run({"scan tadpoles " + scanned});
    expect(gepnertest::integerLines(maintest::readFile(dir + "/x.analysed")).size() == 2,
           "the scan after the other: " + maintest::readFile(dir + "/x.analysed"));

    // The claim covers the results as well: a ".models" whose invariant's run another process
    // holds (a generic search of it, or a scan writing its ".analysed") is left to that one.
    std::ofstream(scanned) << line;
    std::filesystem::remove(dir + "/x.analysed");
    {
        OtherProcess other(dir + "/x.mipf_data");
        const std::string said = run({"scan tadpoles " + scanned});
        expect(said.find("Another process is searching or scanning the invariant of " + scanned) !=
                   std::string::npos,
               "a scan of the other's invariant:\n" + said);
    }
    expect(!std::filesystem::exists(dir + "/x.analysed"), "the scan wrote the other's results");
    std::filesystem::remove(dir + "/x.mipf_data");

    // Files whose names lack ".models" write their results to the ".analysed" of the lines'
    // invariant: two of them scanned at once listed its lines twice.
    const std::string plain = dir + "/y.txt", run43 = dir + "/N_Tensor122224/Susy_MIPF__043";
    std::ofstream(plain) << line;
    {
        OtherProcess other(run43 + ".mipf_data");
        const std::string said = run({"scan tadpoles " + plain});
        expect(said.find("Another process is searching or scanning invariant 43 of 122224") !=
                       std::string::npos &&
                   said.find("the scan of " + plain + " stopped at line 1 (model 1)") !=
                       std::string::npos,
               "a scan of lines of the other's invariant:\n" + said);
    }
    expect(!std::filesystem::exists(run43 + ".analysed"), "the scan wrote the other's results");
    std::filesystem::remove(run43 + ".mipf_data");
    run({"scan tadpoles " + plain});
    expect(gepnertest::integerLines(maintest::readFile(run43 + ".analysed")).size() == 1,
           "the scan after the other: " + maintest::readFile(run43 + ".analysed"));
    expect(!std::filesystem::exists(run43 + ".mipf_data"), "the scan left its claim behind");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, OneProcessAtATimeWorksOnARun) {
    EXPECT_EXIT(checkOneProcessPerRun(), testing::ExitedWithCode(0), "");
}

} // namespace
