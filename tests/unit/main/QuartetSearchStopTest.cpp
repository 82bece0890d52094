// A quartet search stopped by the user (Ctrl-C) ends at the next quartet and leaves files from
// which a rerun resumes: on the Gepner model 22266 with its simple-current invariant 31, three
// families and the Pati-Salam types, the stop is raised as soon as the first of the run's two
// solutions is written. The type under way gets no statistics line and the statistics file no
// closing; the rerun adds the missing solution and ends with the files of an uninterrupted run.
#include "main/GepnerModelHelpers.h"

#include "TestSupport.h"

#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;
using gepnertest::maskedSolutions;
using gepnertest::run;

// The closing of a quartet raises the stop once a solution has been written, as a Ctrl-C
// between two quartets would.
void (*realClearSelection)() = nullptr;
void stopAfterFirstSolution() {
    realClearSelection();
    if (getSolutionCountPerMIPF() >= 1)
        stopSignal = 1;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        n++;
    return n;
}

[[noreturn]] void checkStopAndResume() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string whole = maintest::freshDirectory(), parted = maintest::freshDirectory();
    run({"build cy 22266", "collect simple_current_invariants", "select invariant 31",
         "set SM_search Nfamily 3", "set SM_search new_search on", "set SM_search pati-salam on",
         "set OutputDir " + whole, "search standard_model"});
    const std::string wholeSolutions = maintest::readFile(getCurrentOutputFileName(".msol"));
    expect(gepnertest::integerLines(wholeSolutions).size() == 2,
           "uninterrupted run: .msol\n" + wholeSolutions);

    realClearSelection = quartet::solverSteps().clearSelection;
    quartet::solverSteps().clearSelection = stopAfterFirstSolution;
    const std::string said = run({"set OutputDir " + parted, "search standard_model"});
    quartet::resetSolverSteps();
    const int stoppedType = getPreferredType();
    clearStop();
    expect(count(said, "interrupted") == 1, "the stop is not said once:\n" + said);
    expect(said.find("To resume") != std::string::npos, "no word on resuming:\n" + said);
    expect(said.find("Quartet not analysed") == std::string::npos, "a stop left unanalysed");
    const std::string stat = maintest::readFile(getCurrentOutputFileName(".stat"));
    expect(stat.find("Type " + std::to_string(stoppedType) + ":") == std::string::npos &&
               stat.find("< Finished") == std::string::npos,
           "type " + std::to_string(stoppedType) + " recorded as finished:\n" + stat);
    expect(gepnertest::integerLines(maintest::readFile(getCurrentOutputFileName(".msol")))
                   .size() == 1,
           "the solution written before the stop is not kept");

    // The same command resumes, the solutions of the files registered.
    const std::string again = run({"set SM_search new_search off", "search standard_model"});
    expect(again.find("interrupted") == std::string::npos, "the rerun stops:\n" + again);
    const std::string resumed = maintest::readFile(getCurrentOutputFileName(".stat"));
    expect(resumed.find("Number of solutions added: 1 (aborted 0)") != std::string::npos,
           "rerun: " + resumed.substr(stat.size()));
    expect(maskedSolutions(maintest::readFile(getCurrentOutputFileName(".msol"))) ==
               maskedSolutions(wholeSolutions),
           "the resumed solutions differ from an uninterrupted run's");
    std::filesystem::remove_all(whole);
    std::filesystem::remove_all(parted);
    gepnertest::report();
}

// At a terminal the first solution's spectrum table asks "Re-allocating table buffer"; the answer
// "Stop" (which Ctrl-C there gives) stops the search through its own stop: the block is written
// whole and the solution file closed, the search says how to resume, and the rerun adds the rest.
[[noreturn]] void checkStopAtAQuestion() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run({"build cy 22266", "collect simple_current_invariants", "select invariant 31",
         "set SM_search Nfamily 3", "set SM_search new_search on", "set SM_search pati-salam on",
         "set OutputDir " + dir});
    std::string said;
    {
        // Further questions, which a search that went on would ask, take the default.
        testsupport::StdinText input("Stop\nOK\nOK\nOK\nOK\nOK\n");
        setIntPar("interactive", 1);
        said = run({"search standard_model"});
        setIntPar("interactive", 0);
    }
    clearStop();
    expect(count(said, "Help):") == 1 &&
               said.find("Re-allocating table buffer") != std::string::npos,
           "not the one question:\n" + said);
    expect(count(said, "Standard model search interrupted") == 1 &&
               said.find("To resume, set \"SM_search new_search\" off") != std::string::npos,
           "no stop of the search's own:\n" + said);
    const std::string hsol = maintest::readFile(getCurrentOutputFileName(".hsol"));
    expect(count(hsol, "Bar code ") == 1 && count(hsol, "Solution nr. 1;") == 1 &&
               hsol.find("To resume") == std::string::npos,
           "the solution file does not hold the one whole block:\n" + hsol);
    expect(gepnertest::integerLines(maintest::readFile(getCurrentOutputFileName(".msol"))).size() ==
               1,
           "the solution line is not written");
    const std::string again = run({"set SM_search new_search off", "search standard_model"});
    const std::string stat = maintest::readFile(getCurrentOutputFileName(".stat"));
    expect(stat.find("Number of solutions added: 1 (aborted 0)") != std::string::npos,
           "rerun: " + again);
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner22266, StopAtAQuestionStopsTheQuartetSearchItself) {
    EXPECT_EXIT(checkStopAtAQuestion(), testing::ExitedWithCode(0), "");
}

TEST(Gepner22266, StoppedQuartetSearchResumesToTheSameSolutions) {
    EXPECT_EXIT(checkStopAndResume(), testing::ExitedWithCode(0), "");
}

} // namespace
