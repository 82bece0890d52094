// A stop while a scan analyses a solution it has just accepted. From the stop on, the annulus and
// Moebius look-ups give a stand-in, no number: the analysis must neither compute with it (the
// sanitizer build ends at the overflow) nor judge by it (a parity or size violation, an unknown
// representation, a rejection), and the scan says only that it was interrupted, with no result
// or solution of the line written. On "build cy 122224", invariant 43, model 1 puts one brane on
// each of the unitary boundaries 2, 7, 12 and 17, and the hidden sector the scans find for it is
// analysed; the stop comes at each look-up of a rerun in turn, once everything else the line
// needs was made by a first, whole run.
#include "StopMoments.h"
#include "main/GepnerModelHelpers.h"

#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using gepnertest::expect;

// What an analysis of stand-ins said.
const std::vector<std::string> Verdicts = {"violation", "Unknown representation",
                                           "Unexpected CP gauge group",
                                           "rejected by analysis function", "Serious error"};

struct Scan {
    const char* command; // as the stop announces it
    const char* ending;  // after the models file
    const char* solved;  // what the whole run says of its solution
};

// Without its digits: the instanton scan numbers the configurations it scans on from run to run.
std::string digitsOut(std::string line) {
    std::erase_if(line, [](char c) { return c >= '0' && c <= '9'; });
    return line;
}

// The lines of a stopped run: those the whole run said until the stop, and what the scan says
// of the stop.
void expectOnlyTheStop(const Scan& scan, const testsupport::StoppedRuns& runs) {
    std::vector<std::string> whole;
    for (const std::string& line : testsupport::shownLines(runs.whole))
        whole.push_back(digitsOut(line));
    const std::string stopped = "\"" + std::string(scan.command) + "\" interrupted";
    for (std::size_t moment = 0; moment < runs.stopped.size(); moment++) {
        const std::string& said = runs.stopped[moment];
        const std::string at = " at moment " + std::to_string(moment) + ":\n" + said;
        expect(testsupport::occurrences(said, stopped) == 1, "the stop is not said" + at);
        for (const std::string& verdict : Verdicts)
            expect(said.find(verdict) == std::string::npos, verdict + at);
        for (const std::string& line : testsupport::shownLines(said)) {
            bool known = line == stopped || line.find(" stopped at line ") != std::string::npos ||
                         line.starts_with("To resume") ||
                         line.find("run it again") != std::string::npos;
            for (const std::string& w : whole)
                known = known || w.starts_with(digitsOut(line));
            expect(known, "\"" + line + "\" said" + at);
        }
    }
}

// Run in a child, which says what went wrong on standard output and ends with 1 then.
[[noreturn]] void checkStoppedAnalysis(const Scan& scan) {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    const std::string models = dir + "/x.models", results = dir + "/x.analysed";
    const std::string data = dir + "/U1U1U1U1_VVVV_0_1";
    const std::string command = std::string(scan.command) + " " + models + scan.ending;
    gepnertest::run({"set OutputDir " + dir, "set instanton intersection a 0 4",
                     "set instanton intersection d 6 2"});
    // The line again, and the scan's memory of the lines it analysed without it.
    const auto prepare = [&] {
        std::filesystem::remove(results);
        std::filesystem::remove(data);
        std::ofstream(models) << "1 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_1 0\n"
                                 "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
        forgetAnalysedCases();
    };
    prepare();
    const std::string first = gepnertest::run({command});
    expect(first.find(scan.solved) != std::string::npos, "the first run:\n" + first);

    bool leftBehind = false;
    setAmplitudeProbe(testsupport::momentPassed);
    // The analysis makes some 2000 look-ups; a stride of a prime meets them at every place of
    // the pattern they come in (a Moebius coefficient, its annulus, those of the pairs).
    const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment(
        prepare,
        [&] {
            executeCommandLine(command.c_str());
            // The line is left to a rerun.
            if (stopSignal)
                leftBehind =
                    leftBehind || std::filesystem::exists(results) || std::filesystem::exists(data);
        },
        61);
    setAmplitudeProbe(nullptr);
    expect(runs.ended && runs.whole.find(scan.solved) != std::string::npos,
           "the whole rerun:\n" + runs.whole);
    expect(runs.stopped.size() > 10, "too few look-ups to stop at");
    expectOnlyTheStop(scan, runs);
    expect(!leftBehind, "a stopped line left its result or its solution");
    std::filesystem::remove_all(dir);
    std::fputs(gepnertest::problems.c_str(), stdout);
    std::fflush(stdout);
    _exit(gepnertest::problems.empty() ? 0 : 1);
}

void expectOnlyAStop(const Scan& scan) {
    int status = 0;
    const std::string said =
        testsupport::stdoutOfChild([&] { checkStoppedAnalysis(scan); }, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << " (the sanitizers end a child at their first finding)\n"
        << said;
}

TEST(Gepner122224, AStopWhileAScannedSolutionIsAnalysedIsOnlyAStop) {
    expectOnlyAStop({"scan tadpoles", "", "tadpole/global anomaly free solution"});
}

TEST(Gepner122224, AStopWhileAnInstantonSolutionIsAnalysedIsOnlyAStop) {
    expectOnlyAStop({"scan instanton", " 1", "Solution found"});
}

} // namespace
