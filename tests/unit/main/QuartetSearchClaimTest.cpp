// The quartet search's files with two processes on one invariant, and after a process ended in
// the middle of a line. On 14444 (symmetric simple-current invariant 16 without permutations,
// two families, the Pati-Salam types 13 and 15): a second search while another holds the
// invariant's claim moves and reads nothing; a resume of invariant 16 of another collection
// moves the files of the first aside, whole; a resumed search after a ".msol" whose last line was
// cut (or lost only its newline) writes that solution again whole, and ends with the lines of
// the uninterrupted run.
#include "main/GepnerModelHelpers.h"

#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;
using gepnertest::maskedSolutions;
using gepnertest::OtherProcess;
using gepnertest::run;

std::string search() {
    CapturedOut cap;
    int types[] = {13, 15, -1};
    SearchSM(types);
    return cap.out() + cap.err();
}

[[noreturn]] void checkClaimAndCutLines() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run({"set OutputDir " + dir, "build cy 14444", "set Selection symmetric on",
         "set Reject permutations on", "collect simple_current_invariants", "select invariant 16",
         "set SM_search Nfamily 2", "set SM_search new_search on", "set SM_search pati-salam on"});
    const std::string msol = getCurrentOutputFileName(".msol");
    const std::string stat = getCurrentOutputFileName(".stat");
    search();
    const std::string whole = maintest::readFile(msol);
    const std::string wholeStat = maintest::readFile(stat);
    expect(gepnertest::integerLines(whole).size() >= 2, "uninterrupted run: .msol\n" + whole);

    // Another process holds the invariant: a new search and a resumed one leave its files be,
    // also where this process may not write the claimed file (a folder stands for a read-only
    // file, which root may write).
    const std::string trace = getCurrentOutputFileName(".trace");
    for (const bool unwritable : {false, true}) {
        if (unwritable) {
            std::filesystem::remove(trace);
            std::filesystem::create_directory(trace);
        }
        for (const char* fresh : {"on", "off"}) {
            OtherProcess other(trace);
            std::string said = run({std::string("set SM_search new_search ") + fresh});
            said += search();
            expect(said.find("Another process is searching this invariant") != std::string::npos,
                   std::string("the second search, new_search ") + fresh + ":\n" + said);
            expect(maintest::readFile(msol) == whole && maintest::readFile(stat) == wholeStat,
                   std::string("the other's files were changed, new_search ") + fresh);
            expect(!std::filesystem::exists(msol + "_0"), "the other's files were moved aside");
        }
    }
    std::filesystem::remove(trace);

    // Invariant 16 of a collection with permutations kept is another invariant: the files of
    // the first are not resumed from (nor cut, read or appended to) but moved aside, whole, and
    // the search writes its own.
    run({"set Reject permutations off", "collect simple_current_invariants", "select invariant 16",
         "set SM_search new_search off"});
    const std::string other = search();
    // The invariant, another one, is named too.
    expect(other.find(stat + " records a search with Reject permutations on, Invariant ") !=
                   std::string::npos &&
               other.find("; this one is with Reject permutations off, Invariant ") !=
                   std::string::npos,
           "the resume on another collection's files:\n" + other);
    expect(maintest::readFile(msol + "_0") == whole && maintest::readFile(stat + "_0") == wholeStat,
           "another collection's files were changed");
    expect(maintest::readFile(stat).find("Reject permutations off") != std::string::npos,
           "no statistics of this collection's own");
    // Back to the first collection, with its files in their place.
    for (const char* suffix : {".msol", ".hsol", ".stat", ".tpi", ".err"}) {
        const std::string name = getCurrentOutputFileName(suffix);
        std::filesystem::remove(name);
        if (std::filesystem::exists(name + "_0"))
            std::filesystem::rename(name + "_0", name);
    }
    run({"set Reject permutations on", "collect simple_current_invariants", "select invariant 16"});

    // The last line cut short, or without its newline: the resume writes it again whole.
    const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    const std::string cuts[] = {whole.substr(0, lastLine + (whole.size() - lastLine) / 2),
                                whole.substr(0, whole.size() - 1)};
    for (const std::string& cut : cuts) {
        std::ofstream(msol, std::ios::trunc) << cut;
        std::string said = run({"set SM_search new_search off"});
        said += search();
        expect(said.find("was cut short") != std::string::npos,
               "no word on the cut line:\n" + said);
        const std::string resumed = maintest::readFile(msol);
        expect(maskedSolutions(resumed) == maskedSolutions(whole),
               "resumed after a cut at " + std::to_string(cut.size()) + ":\n" + resumed +
                   "\nuninterrupted:\n" + whole);
        expect(!resumed.empty() && resumed.back() == '\n', "the resumed .msol ends in a cut line");
    }
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner14444, OneQuartetSearchPerInvariantAndCutLinesWrittenAgain) {
    EXPECT_EXIT(checkClaimAndCutLines(), testing::ExitedWithCode(0), "");
}

} // namespace
