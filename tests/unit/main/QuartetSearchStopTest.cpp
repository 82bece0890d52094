// A quartet search stopped by the user (Ctrl-C) ends at the next quartet and leaves files from
// which a rerun resumes: on the Gepner model 22266 with its simple-current invariant 36, three
// families and the Pati-Salam types, the stop is raised as soon as the first of the run's two
// solutions is written. The type under way gets no statistics line and the statistics file no
// closing; the rerun adds the missing solution and ends with the files of an uninterrupted run.
#include "main/GepnerModelHelpers.h"

#include "TestSupport.h"

#include "base/Tables.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStages.h"

#include <gtest/gtest.h>

#include <csignal>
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
    run({"build cy 22266", "collect simple_current_invariants", "select invariant 36",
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
    // The stage under way was cut short: neither its group under way nor the stage gets the
    // statistics of one that ended.
    const std::string lastStage = said.substr(said.rfind("Number of quartets to be analysed"));
    const std::string beforeStop = lastStage.substr(0, lastStage.find(" interrupted"));
    const std::size_t lineStart = beforeStop.rfind('\n', beforeStop.rfind('\n') - 1) + 1;
    const std::string lastLine = beforeStop.substr(lineStart);
    expect(lastStage.find("Time info:") == std::string::npos &&
               !(lastLine.size() > 0 && lastLine[0] >= '0' && lastLine[0] <= '9'),
           "the stopped stage has statistics:\n" + lastStage);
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

// Ctrl-C as the first solution is written, here as the solution file's header gets the table of
// simple currents: the stop waits for the solution, whose block is written whole with the file
// closed, and then stops the search through its own stop; the rerun adds the rest.
bool ctrlCSent = false;
COL_CONT realCell = nullptr;
char* cellThenCtrlC(char* txt, void* row, int lbl) {
    char* end = realCell(txt, row, lbl);
    if (!ctrlCSent && getSolutionCountPerMIPF() >= 1) {
        ctrlCSent = true;
        std::raise(SIGINT);
    }
    return end;
}

[[noreturn]] void checkStopWhileASolutionIsWritten() {
    maintest::startUp();
    // A test run as a background job starts with Ctrl-C ignored.
    signal(SIGINT, SIG_DFL);
    stopOnInterrupt();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run({"build cy 22266", "collect simple_current_invariants", "select invariant 36",
         "set SM_search Nfamily 3", "set SM_search new_search on", "set SM_search pati-salam on",
         "set OutputDir " + dir});
    ColumnData* cell = findTable("TensorSpectrum")->cols[0];
    realCell = cell->content;
    cell->content = cellThenCtrlC;
    const std::string said = run({"search standard_model"});
    cell->content = realCell;
    clearStop();
    clearInterrupt();
    expect(ctrlCSent, "no solution written");
    expect(count(said, "Standard model search interrupted") == 1 &&
               said.find("To resume, set \"SM_search new_search\" off") != std::string::npos,
           "no stop of the search's own:\n" + said);
    const std::string hsol = maintest::readFile(getCurrentOutputFileName(".hsol"));
    expect(count(hsol, "Bar code ") == 1 && count(hsol, "Solution nr. 1;") == 1 &&
               hsol.find("To resume") == std::string::npos,
           "the solution file does not hold the one whole block:\n" + hsol);
    const std::string rule = std::string(49, '-') + "\n";
    expect(count(hsol.substr(0, hsol.find(std::string(26, '#'))), rule) == 2,
           "the header lacks its table:\n" + hsol);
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

TEST(Gepner22266, CtrlCWhileASolutionIsWrittenStopsTheQuartetSearchItself) {
    EXPECT_EXIT(checkStopWhileASolutionIsWritten(), testing::ExitedWithCode(0), "");
}

TEST(Gepner22266, StoppedQuartetSearchResumesToTheSameSolutions) {
    EXPECT_EXIT(checkStopAndResume(), testing::ExitedWithCode(0), "");
}

} // namespace
