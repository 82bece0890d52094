// "collect simple_current_invariants" stopped at any moment, typed at the prompt: the commands
// after it ("total invariants", "browse invariants", "select invariant 3", "browse
// bulk_invariant") say what they say in a fresh process where no collection ran, and a
// collection run again makes what a fresh process collects. The product A1_4 x A1_4 x A1_2 has
// 11 distinct simple-current invariants. Ctrl-C comes between two candidates through a loop
// command, or where a progress display reads the clock.
#include "StopMoments.h"
#include "main/MainTestHelpers.h"

#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "main/TarvikStartup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

const std::initializer_list<const char*> Product = {"tensor",  "reset tensor", "g a 1 4",
                                                    "g a 1 4", "g a 1 2",      "compute spectrum"};
const std::initializer_list<const char*> Following = {
    "total invariants", "browse invariants", "select invariant 3", "browse bulk_invariant"};
const char* const Collect = "collect simple_current_invariants";

void run(std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        executeCommandLine(line);
}

// What the lines print as the terminal shows it, without the progress displays, the symmetries
// of the product, which whoever needs them first tells, and the warning a process gives once.
std::string shownBy(std::initializer_list<const char*> lines) {
    testsupport::Captured cap;
    run(lines);
    std::string kept;
    for (const std::string& line : testsupport::shownLines(cap.out() + cap.err()))
        if (!line.starts_with("Degeneracies:") && line.find("Total time") == std::string::npos &&
            !line.ends_with(" started") && !line.starts_with("WARNING: MIPF selection") &&
            line != "(This message will not be repeated.)")
            kept += line + "\n";
    return kept;
}

// A process of its own that builds the product, runs the lines and prints what the following
// commands then say.
std::string freshProcess(std::initializer_list<const char*> lines) {
    return testsupport::stdoutOfChild([&] {
        maintest::atThePrompt();
        {
            testsupport::Captured quiet;
            run(Product);
            run(lines);
        }
        const std::string shown = shownBy(Following);
        std::fputs(shown.c_str(), stdout);
        std::fflush(stdout);
    });
}

int tick(void**, int) {
    testsupport::momentPassed();
    return 0;
}

TEST(CollectionStop, AStoppedCollectionIsNoCollection) {
    maintest::startUp();
    const std::string fresh = freshProcess({});
    const std::string collected = freshProcess({Collect});
    // Computing the spectrum stores the diagonal invariant.
    ASSERT_TRUE(fresh.starts_with("1\nInvariant_0\n")) << fresh;
    ASSERT_TRUE(collected.starts_with("11\nInvariant_0\n")) << collected;
    const std::string problems = testsupport::stdoutOfChild([&] {
        maintest::atThePrompt();
        initCommand("tick", "", tick, "");
        std::string found;
        int stops = 0;
        for (int moment = 0; moment < 2000; moment++) {
            {
                testsupport::Captured quiet;
                run(Product);
                executeCommandLine("set loop_command tick");
            }
            std::string said;
            const bool stopped = testsupport::stoppedAt(
                moment, [] { executeCommandLine(Collect); }, &said);
            {
                testsupport::Captured quiet;
                executeCommandLine("set loop_command off");
            }
            if (!stopped)
                break;
            stops++;
            // A collection not said to be interrupted kept its result before the stop came; one
            // said to be interrupted kept nothing, even where it had counted every candidate.
            const bool whole = said.find(" interrupted") == std::string::npos;
            const std::string after = shownBy(Following);
            if (after != (whole ? collected : fresh))
                found += "stopped at moment " + std::to_string(moment) + ":\n" + said +
                         "\nthen:\n" + after;
            if (moment % 10 == 0 && !shownBy({Collect, "total invariants"}).ends_with("\n11\n"))
                found += "collected again after a stop at moment " + std::to_string(moment);
        }
        if (stops < 20)
            found += "only " + std::to_string(stops) + " moments to stop at\n";
        std::fputs(found.c_str(), stdout);
        std::fflush(stdout);
    });
    EXPECT_EQ(problems, "") << "fresh:\n" << fresh << "collected:\n" << collected;
}

} // namespace

// "build brane_configuration" collects the invariants of its product and selects one of them:
// stopped between two candidates of the collection, it says that it was interrupted and refuses
// nothing, as the invariant that a stopped collection does not hold is no missing one. Invariant
// 3 of 133313 has 56 boundaries.
TEST(CollectionStop, AStoppedBraneConfigurationRefusesNothing) {
    maintest::startUp();
    const std::string problems = testsupport::stdoutOfChild([] {
        maintest::atThePrompt();
        initCommand("tick", "", tick, "");
        {
            // The loop command is set where the modular commands are on; building keeps it.
            testsupport::Captured quiet;
            executeCommandLine("build cy 133313");
            executeCommandLine("set loop_command tick");
        }
        std::string found;
        int stops = 0;
        for (int moment = 1;; moment++) {
            std::string said;
            clearStop();
            testsupport::readingsBeforeStop = moment;
            {
                testsupport::Captured cap;
                executeCommandLine("build brane_configuration 133313 3 0 0:4 1:4 2:4 3:4");
                said = cap.out() + cap.err();
            }
            const bool stopped = stopSignal != 0;
            testsupport::readingsBeforeStop = 0;
            clearStop();
            if (!stopped) {
                if (said.find("a=55") == std::string::npos)
                    found += "the whole run:\n" + said;
                break;
            }
            stops++;
            if (said.find("not available") != std::string::npos ||
                said.find("out of range") != std::string::npos ||
                said.find(" interrupted\n") == std::string::npos)
                found += "stopped at candidate " + std::to_string(moment) + ":\n" + said;
        }
        if (stops < 3)
            found += "only " + std::to_string(stops) + " candidates to stop at\n";
        std::fputs(found.c_str(), stdout);
        std::fflush(stdout);
    });
    EXPECT_EQ(problems, "");
}
