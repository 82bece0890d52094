// A stop inside the set-up that many commands run first (the simple-current products, orbits and
// charges of the product, the boundary labels with their orbits, the orientifold list) leaves
// nothing half made, and the command stopped says that it was interrupted and prints no result.
// On the Gepner model 122224 each command is stopped at each of its moments in turn, on a theory
// built afresh; then the same command runs again and must print, and write, what a process that
// never stopped prints and writes.
#include "main/PromptStopHelpers.h"

#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using promptstop::said;
using testsupport::shownLines;

// What a run printed, without what the stop may change without anything being half made: a part
// of the set-up made whole before the stop is not made again, so neither its progress display
// nor what it announces (the symmetries of the product, the number of orientifolds listed) is
// shown again; and the messages shown once per process.
std::vector<std::string> resultLines(const std::string& text) {
    std::vector<std::string> kept;
    const std::vector<std::string> lines = shownLines(text);
    for (std::size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        if (i + 1 < lines.size() && lines[i + 1] == "(This message will not be repeated.)") {
            i++;
            continue;
        }
        if (line.find("; Total time") != std::string::npos || line.ends_with(" started") ||
            line.starts_with("CPU time: ") || line.starts_with("Degeneracies: ") ||
            line.ends_with(" integers for CurrPerms") ||
            line.starts_with("Number of orientifolds: ") || line.empty())
            continue;
        kept.push_back(line);
    }
    return kept;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The files below the output folder, which the next run starts without.
std::map<std::string, std::string> takeFiles(const std::string& dir) {
    std::map<std::string, std::string> files = maintest::filesBelow(dir);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
    return files;
}

int readings = 0;
std::clock_t countingClock() {
    readings++;
    return 0;
}

// The moments of the set-up of the labels and orientifold data on the theory built afresh.
int setUpMoments() {
    testsupport::Captured quiet;
    setProcessorClock(countingClock);
    readings = 0;
    initializeOpenString();
    setProcessorClock(nullptr);
    return readings;
}

struct Command {
    const char* line;
    const char* stop; // what the stop says
    // What a search says of its own stop instead, stopped past the set-up.
    const char* ownStop;
    // The moments from the twelfth on (past the set-up of the labels) are taken every so many.
    int stride;
    // A line the command prints before its set-up, which a stop there may show.
    const char* opening = nullptr;
    // Its files carry times and dates: only their names are compared.
    bool dated = false;
    // A setting made once, before the runs.
    const char* setting = "";
    // The theory each run starts on: the product built afresh, then these lines.
    const char* product = "122224";
    const char* invariant = "";
};

std::map<std::string, std::string> namesOnly(std::map<std::string, std::string> files) {
    for (auto& [name, text] : files)
        text.clear();
    return files;
}

// In a child at the prompt: the command on the product built afresh, whole, then stopped at its
// first, second, ... moment (each on the product built afresh) and run again after each stop.
std::string stoppedAtEveryMoment(const Command& c) {
    const std::string command = c.line;
    return testsupport::stdoutOfChild([&] {
        maintest::atThePrompt();
        const testsupport::TempOutputDir out;
        std::ostringstream problems;
        auto build = [&] {
            said(std::string("build cy ") + c.product);
            for (const std::string& line : testsupport::linesOf(c.invariant))
                said(line);
        };
        if (*c.setting)
            said(c.setting);
        build();
        const int setUp = setUpMoments();
        build();
        const std::vector<std::string> whole = resultLines(said(command));
        const auto filed = [&] {
            const auto files = takeFiles(out.path());
            return c.dated ? namesOnly(files) : files;
        };
        const auto wholeFiles = filed();
        const std::string name = c.stop;
        int moments = 0;
        for (int moment = 0; moment < 2000; moment += moment < 12 ? 1 : c.stride) {
            build();
            promptstop::tryingMoment(moment);
            std::string stopped;
            if (!testsupport::stoppedAt(
                    moment, [&] { composeCommandLine(command.c_str()); }, &stopped))
                break;
            moments++;
            const std::string at = command + " stopped at moment " + std::to_string(moment);
            if (testsupport::occurrences(stopped, name) +
                    (c.ownStop ? testsupport::occurrences(stopped, c.ownStop) : 0) !=
                1)
                problems << at << " does not say once that it was interrupted:\n" << stopped;
            // No line but those the whole run prints, and what is said of the stop; stopped in
            // the set-up, which prints nothing, only what is said of the stop.
            for (const std::string& line : resultLines(stopped)) {
                bool known = line.ends_with(" interrupted") || line.ends_with(" stopped") ||
                             line == "aborted" || line.starts_with("To resume") ||
                             (c.opening && line == c.opening);
                for (const std::string& w : whole)
                    known = known || (moment > setUp && w.starts_with(line));
                if (!known)
                    problems << at << " printed \"" << line << "\"\n";
            }
            // A stopped run writes no file whole.
            takeFiles(out.path());
            const std::vector<std::string> again = resultLines(said(command));
            if (again != whole)
                problems << at << ", the next run printed\n"
                         << joined(again) << "instead of\n"
                         << joined(whole);
            if (filed() != wholeFiles)
                problems << at << ", the next run wrote other files\n";
        }
        promptstop::endReport(problems.str(), moments);
    });
}

const char* const Invariant31 = "collect simple_current_invariants\nselect invariant 31";

class SetUpStop : public testing::TestWithParam<Command> {};

TEST_P(SetUpStop, AStoppedCommandSaysSoAndItsNextRunIsAFreshOne) {
    maintest::startUp();
    promptstop::expectStopsAndNoProblems(stoppedAtEveryMoment(GetParam()));
}

// Commands that run into the set-up: the counts and lists of labels and orientifolds, the
// chiral intersections, the brane scan (whose files carry the first boundary of each orbit), the
// quartet search (whose classes are unions of boundary orbits) and S.
INSTANTIATE_TEST_SUITE_P(
    Commands, SetUpStop,
    testing::Values(
        Command{"total boundaries", "\"total boundaries\" interrupted", nullptr, 1},
        Command{"browse orbit boundary 7", "\"browse orbit boundary\" interrupted", nullptr, 1},
        Command{"Intersect 0 1", "\"Intersect\" interrupted", nullptr, 1},
        Command{"s", "\"s\" interrupted", nullptr, 1},
        Command{"Total All_orientifolds", "\"Total All_orientifolds\" interrupted", nullptr, 10},
        Command{"browse Orientifolds", "\"browse Orientifolds\" interrupted", nullptr, 10},
        Command{"branescan", "\"branescan\" interrupted", nullptr, 40},
        Command{"search standard_model 3 5", "\"search standard_model\" interrupted",
                "Standard model search interrupted", 40, "Standard Model Search Started", true,
                "set SM_search new_search on"},
        // An invariant other than the diagonal one keeps its reflection coefficients by orbit
        // pair, in a store made as the set-up ends.
        Command{"Intersect 0 1", "\"Intersect\" interrupted", nullptr, 1, nullptr, false, "",
                "122224", Invariant31},
        Command{"branescan", "\"branescan\" interrupted", nullptr, 40, nullptr, false, "", "122224",
                Invariant31}));

} // namespace
