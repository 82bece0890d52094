// A model scan stopped while it builds the Gepner product a line names (Ctrl-C just after
// "Building CY 122224"): the product is left without its spectrum, and nothing may be sized from
// the count that stands in for it (the sanitizer build ends at the overflow, the release build
// at the allocation it asks for). The scan says that it was interrupted and how to resume, and
// the next line runs. The stop comes at each moment of the build in turn.
#include "main/PromptStopHelpers.h"

#include "base/Terminal.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using promptstop::said;

int noSolution(const ModelLine&) {
    return -1;
}

struct Scan {
    const char* command; // before the file name and its model number, as the stop names it
    const char* resume;  // what the stop says of resuming
};

// In a child at the prompt: the scan of one line stopped at its first, second, ... moment until
// a stop comes after the product is built; after each stop the next lines run.
std::string stoppedWhileBuilding(const Scan& scan) {
    return testsupport::stdoutOfChild([&] {
        maintest::atThePrompt();
        const testsupport::TempOutputDir out;
        const std::string models = out.path() + "/x.models";
        const std::string command = std::string(scan.command) + " " + models + " 3";
        setModelSolver(noSolution);
        std::ostringstream problems;
        int moments = 0;
        for (int moment = 1; moment < 100; moment++) {
            std::filesystem::remove(out.path() + "/x.analysed");
            std::ofstream(models) << "3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n";
            // A product built before is not built again: the scan starts from another theory.
            said("single");
            said("algebra a 1 3");
            promptstop::tryingMoment(moment);
            std::string stopped;
            const bool stop = testsupport::stoppedAt(
                moment, [&] { composeCommandLine(command.c_str()); }, &stopped);
            if (!stop || stopped.find("Building MIPF") != std::string::npos)
                break;
            moments++;
            const std::string at = "stopped at moment " + std::to_string(moment) + ":\n" + stopped;
            const std::string name = "\"" + std::string(scan.command) + "\" interrupted";
            if (testsupport::occurrences(stopped, name) != 1)
                problems << "the stop is not said once, " << at;
            if (stopped.find(scan.resume) == std::string::npos)
                problems << "no word on resuming, " << at;
            const std::string next = said("single") + said("algebra a 1 3");
            if (next.find("CFT A1 level 3; 4 primaries") == std::string::npos)
                problems << "the next line, " << at << "printed\n" << next;
        }
        setModelSolver(nullptr);
        promptstop::endReport(problems.str(), moments);
    });
}

class ScanBuildStop : public testing::TestWithParam<Scan> {};

TEST_P(ScanBuildStop, SaysSoAndTheNextLineRuns) {
    maintest::startUp();
    promptstop::expectStopsAndNoProblems(stoppedWhileBuilding(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Scans, ScanBuildStop,
                         testing::Values(Scan{"scan tadpoles", "To resume, run \"scan tadpoles "},
                                         Scan{"scan instanton", "run it again to scan the line"}));

} // namespace
