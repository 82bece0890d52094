// "browse standard_model" on a model database whose models lie on the Gepner model 122224 with
// invariant 43. Model 17 has stacks on the boundaries 2, 7, 12, 17 of orientifold 0 (conjugates
// 3, 8, 13, 18), whose chiral intersections and tensor counts all vanish; its record stores Gamma
// entries 999: the mismatch is reported after both vectors and the browse goes on with the
// recomputed counts. Model 19 is a three-stack model on the same a, b, c; model 20 names a label
// the invariant does not have. The convention switch and the info levels keep the user's values,
// and later browses in the process look for the files no more.
#include "StopMoments.h"
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using gepnertest::expect;

std::string writeDatabase() {
    const std::string dir = std::string(std::getenv("HOME")) + "/models";
    std::filesystem::create_directory(dir);
    std::ofstream(dir + "/Models.stat") << "0 17 1 4 U3U2U1U1_test *****#####\n"
                                        << "0 19 1 1 U3U2U1_test -\n"
                                        << "0 20 1 1 U3U2U1U1_bad -\n";
    // Model 19 has three stacks: the multiplicity 5 given for d is dropped.
    std::ofstream(dir + "/Models.data") << "17 0 2 3 7 8 12 13 17 18 3 2 1 1\n"
                                        << "19 0 2 3 7 8 12 13 -1 -1 3 2 1 5\n"
                                        << "20 0 2 3 7 8 12 13 17 4000 3 2 1 1\n";
    // Types, multiplicities, S, A, Gamma (999), Delta, hypercharge (1,0,-3,3)/6, one block each
    // for c and d, two extra U(1)s, model 17 of 122224 invariant 43.
    std::string record = "0 0 0 0 3 2 1 1 0 0 0 0 0 0 0 0 999 999 999 999 999 999 0 0 0 0 0 0 "
                         "1 0 -3 3 6 0 0 1 0 0 0 1 0 0 0 0 0 0 0 2 0 1 -1 0 0 1 0 -2 17 -1 0 "
                         "122224 43";
    std::string three = "0 0 0 0 3 2 1 0";
    for (int k = 8; k < 28; k++)
        three += " 0";
    three += " 1 0 -3 0 6 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 19 -1 0 122224 43";
    std::string bad = record;
    bad.replace(bad.find(" 17 -1 0 "), 9, " 20 -1 0 ");
    std::ofstream(dir + "/Models.list") << record << "\n" << three << "\n" << bad << "\n";
    return dir;
}

// Everything printed and reported, in order.
std::string run(const std::string& line) {
    FILE* errors = ERROR_FILE;
    TerminalOutputOn();
    testing::internal::CaptureStdout();
    ERROR_FILE = stdout;
    executeCommandLine(line.c_str());
    flushOutput();
    std::fflush(stdout);
    ERROR_FILE = errors;
    return testing::internal::GetCapturedStdout();
}

std::size_t at(const std::string& text, const std::string& part, std::size_t from = 0) {
    return text.find(part, from);
}

// The user's settings that the browse changes for its own use.
std::string browseSettings() {
    std::string text;
    for (const char* name : {"ZNX_VERSION", "Invariant info_level", "Orientifold info_level"})
        text += std::string(name) + " " +
                std::to_string(*static_cast<const int*>(getIntParPointer(name))) + "; ";
    return text;
}

// Settings of the user's other than those the browse works with.
std::string usersOwnSettings() {
    run("set ZNX_VERSION on");
    run("set Invariant info_level 2");
    run("set Orientifold info_level 3");
    return browseSettings();
}

[[noreturn]] void browseTheDatabase() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = writeDatabase();
    // Every serious error asks; each answer takes the default.
    std::string auto40;
    for (int k = 0; k < 40; k++)
        auto40 += "Auto\n";
    testsupport::StdinText answers(auto40);
    run("set ModelDir " + dir);
    const std::string users = usersOwnSettings();
    const std::string first = run("browse standard_model 17");
    expect(browseSettings() == users,
           "not the user's settings after a browse: " + browseSettings());
    const int* znx = static_cast<const int*>(getIntParPointer("ZNX_VERSION"));
    expect(at(first, " Looking for data files in directory " + dir) != std::string::npos,
           "no directory text: " + first);
    const std::size_t gamma = at(first, "Gamma  (0,0,0,0,0,0)\nv      (999,999,999,999,999,999)\n");
    const std::size_t mismatch = at(first, "Gamma mismatch", gamma);
    expect(gamma != std::string::npos && mismatch != std::string::npos,
           "no Gamma vectors before the mismatch: " + first);
    expect(at(first, "Delta mismatch") == std::string::npos, "Delta reported: " + first);
    const std::size_t spectrum = at(first, "Boundaries  (2,3,7,8,12,13,17,18)\n", mismatch);
    expect(spectrum != std::string::npos &&
               at(first, "Quark doublets", spectrum) != std::string::npos,
           "the browse did not go on: " + first);
    // Three stacks: three pairs and three tensor counts, d's multiplicity 0, nothing to report.
    const std::string three = run("browse standard_model 19");
    expect(at(three, "Looking for data files") == std::string::npos,
           "the directory text again: " + three);
    expect(at(three, "Boundaries  (2,3,7,8,12,13,-1,-1)\nMultiplicities  (3,2,1,0)\n") !=
               std::string::npos,
           "not browsed as three stacks: " + three);
    expect(at(three, "Dimension   3  2  1\n") != std::string::npos, "not three stacks: " + three);
    for (const char* report : {"mismatch", "discrepancy"})
        expect(at(three, report) == std::string::npos, std::string(report) + ": " + three);
    // A label the rebuilt invariant does not have ends the browse before anything is computed.
    const std::string bad = run("browse standard_model 20 1");
    expect(at(bad, "Label 4000 out of range") != std::string::npos &&
               at(bad, "Boundaries") == std::string::npos,
           "label out of range: " + bad);
    expect(browseSettings() == users,
           "not the user's settings after a refused browse: " + browseSettings());
    run("set ZNX_VERSION off");
    const std::string second = run("browse standard_model 18");
    expect(*znx == 0, "the convention switch was not restored to off");
    expect(at(second, "Looking for data files") == std::string::npos,
           "the directory text again: " + second);
    expect(at(second, "Model nr. 18 is not contained in the database") != std::string::npos,
           "no report of the missing model: " + second);
    gepnertest::report();
}

TEST(Gepner122224, BrowsingAModelOfTheDatabase) {
    EXPECT_EXIT(browseTheDatabase(), testing::ExitedWithCode(0), "");
}

// Stopped in the collection that rebuilds the model's theory (at a reading of the clock its
// progress takes), the browse says only that it was interrupted: invariant 43, which the stopped
// collection does not hold, is not reported missing, and no model is shown.
[[noreturn]] void browseStopped() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = writeDatabase();
    run("build cy 122224");
    run("set ModelDir " + dir);
    setProcessorClock(testsupport::clockThatStops);
    const std::string users = usersOwnSettings();
    for (int candidate : {1, 20}) {
        clearStop();
        testsupport::readingsBeforeStop = candidate;
        const std::string said = run("browse standard_model 17");
        const bool stopped = stopSignal != 0;
        testsupport::readingsBeforeStop = 0;
        clearStop();
        const std::string at = " at candidate " + std::to_string(candidate) + ": " + said;
        expect(stopped, "no stop" + at);
        expect(said.find(" interrupted") != std::string::npos, "the stop is not said" + at);
        for (const char* result : {"not available", "Boundaries", "Constructing invariant 43\n"})
            expect(said.find(result) == std::string::npos, result + at);
        expect(browseSettings() == users, "not the user's settings" + at);
    }
    setProcessorClock(nullptr);
    gepnertest::report();
}

TEST(Gepner122224, AStoppedBrowseRefusesNothing) {
    EXPECT_EXIT(browseStopped(), testing::ExitedWithCode(0), "");
}

// The answer "Stop" to the question of the first mismatch leaves the browse for the nested loop,
// where the user's settings are in force again.
std::string usersSettings;
[[noreturn]] void browseStoppedAtAQuestion() {
    maintest::startUp();
    const std::string dir = writeDatabase();
    run("set ModelDir " + dir);
    usersSettings = usersOwnSettings();
    maintest::answersOnStdin("stop\n");
    setIntPar("interactive", 1);
    setNestedTerminalLoop([] {
        expect(browseSettings() == usersSettings,
               "not the user's settings in the nested loop: " + browseSettings());
        gepnertest::report();
    });
    run("browse standard_model 17");
    expect(false, "no question was answered \"Stop\"");
    gepnertest::report();
}

TEST(Gepner122224, TheAnswerStopLeavesTheBrowseWithTheUsersSettings) {
    EXPECT_EXIT(browseStoppedAtAQuestion(), testing::ExitedWithCode(0), "");
}

} // namespace
