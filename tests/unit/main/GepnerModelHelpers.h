// The Gepner model 133313 set up as "build brane_configuration" does, for checks that run in a
// child process (so that the other tests of the program still start from a fresh program). The
// child collects what went wrong and reports it on standard error, which belongs to the death
// test.
#pragma once

#include "main/MainTestHelpers.h"

#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsInvariants.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/SearchMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gepnertest {

// The integers of each line of a text.
inline std::vector<std::vector<long long>> integerLines(const std::string& text) {
    std::vector<std::vector<long long>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        lines.emplace_back();
        for (long long v = 0; words >> v;)
            lines.back().push_back(v);
    }
    return lines;
}

inline std::string problems;
inline void expect(bool holds, const std::string& what) {
    if (!holds)
        problems += what + "\n";
}

[[noreturn]] inline void report() {
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

// Standard output and the error file while the scope lasts.
class CapturedOut {
public:
    CapturedOut() : errors(std::tmpfile()), saved(ERROR_FILE) {
        TerminalOutputOn();
        ERROR_FILE = errors;
        testing::internal::CaptureStdout();
    }
    ~CapturedOut() {
        finish();
        ERROR_FILE = saved;
        std::fclose(errors);
    }
    CapturedOut(const CapturedOut&) = delete;
    CapturedOut& operator=(const CapturedOut&) = delete;
    const std::string& out() {
        finish();
        return text;
    }
    std::string err() {
        finish();
        std::string s;
        std::rewind(errors);
        for (int ch = std::fgetc(errors); ch != EOF; ch = std::fgetc(errors))
            s += static_cast<char>(ch);
        return s;
    }

private:
    void finish() {
        if (done)
            return;
        done = true;
        flushOutput();
        std::fflush(stdout);
        std::fflush(errors);
        text = testing::internal::GetCapturedStdout();
    }
    FILE* errors;
    FILE* saved;
    bool done = false;
    std::string text;
};

// The Gepner model 122224 with invariant 43, one to three families: the theory of the tests of
// the generic search that run it on colour stack 0 alone ("search generic_sm 0 1").
inline const std::initializer_list<std::string> Theory122224 = {"build cy 122224",
                                                                "set Selection symmetric on",
                                                                "set Reject permutations on",
                                                                "collect simple_current_invariants",
                                                                "select invariant 43",
                                                                "set SM_search Nfamily 0"};

// The files of "search generic_sm 0 1", which carry its range (the current name does not once
// the search is over).
inline std::string rangeFile(const char* suffix) {
    setBoundaryLimitString(0, 1);
    std::string name = getCurrentOutputFileName(suffix);
    setBoundaryLimitString(-1, -1);
    return name;
}

// The files below dir against those expected, with the ones that differ.
inline void expectFilesBelow(const std::string& dir,
                             const std::map<std::string, std::string>& expected,
                             const std::string& what) {
    const auto after = maintest::filesBelow(dir);
    if (after == expected)
        return;
    std::string differ;
    for (const auto& [name, text] : after)
        if (!expected.count(name) || expected.at(name) != text)
            differ += name + ":\n" + text + "\n";
    for (const auto& [name, text] : expected)
        if (!after.count(name))
            differ += name + " is missing\n";
    expect(false, what + "\n" + differ);
}

// What a line prints, run as the prompt runs it: a command refused before does not keep it from
// running.
inline std::string runAtThePrompt(const std::string& line) {
    CapturedOut cap;
    clearStop();
    composeCommandLine(line.c_str());
    return cap.out() + cap.err();
}

// What the command lines print, to standard output and the error file.
inline std::string run(std::initializer_list<std::string> lines) {
    CapturedOut cap;
    for (const std::string& line : lines)
        executeCommandLine(line.c_str());
    return cap.out() + cap.err();
}

// The lines run in a forked child that ends, as kill -9 ends a process, just before its write
// numbered k (a write of the file services); false when it ended before that write.
inline int childWrites = 0;
inline int childKilledAt = 0;
inline bool killedBefore(int k, std::initializer_list<std::string> lines) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        childWrites = 0;
        childKilledAt = k;
        setWriteFault([](const char*) {
            if (++childWrites == childKilledAt)
                _exit(9);
            return 0;
        });
        run(lines);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 9;
}

// The lock another process holds on a file while it works on it (opened for reading, as a
// process that may not write the file holds it).
class OtherProcess {
public:
    explicit OtherProcess(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
        if (fd_ < 0)
            fd_ = open(path.c_str(), O_RDONLY | O_CREAT, 0644);
        if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0)
            expect(false, "the test could not lock " + path);
    }
    ~OtherProcess() {
        if (fd_ >= 0)
            close(fd_);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

private:
    int fd_;
};

// A ".msol" file without the bar code, solution number and version that end each line.
inline std::string maskedSolutions(const std::string& text) {
    static const std::regex trailer("( +[0-9]+){3} *$");
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out += std::regex_replace(line, trailer, "") + "\n";
    return out;
}

// Orientifold 0 of the diagonal invariant, current; null when something failed.
inline OrientifoldInfo* buildGepner133313() {
    maintest::startUp();
    // Alerts take their default answer instead of asking.
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    bool built = buildSupersymmetricCY(133313, false) == 0;
    setIntPar("Selection symmetric", 1);
    setIntPar("Reject permutations", 1);
    COM_load_sim(nullptr, 0);
    built = built && buildInvariant("0", 1) == 0;
    initializeOpenString();
    built = built && initSearchMemory() == 0;
    testing::internal::GetCapturedStdout();
    return built ? setStoredOrientifold(0) : nullptr;
}

// Re R(0, a) of the current orientifold's boundary a.
inline double tension(int a) {
    double re = 0, im = 0;
    getCurrentReflectionCoefficient(0, a, &re, &im);
    return re;
}

// The first orthogonal boundary whose Re R(0, a) is the given fraction of the O-plane tension; -1
// when there is none. On 133313 x (fraction 1) and y (0.408977) are unique.
inline int orthogonalOfTension(OrientifoldInfo* OI, double fraction) {
    for (int a = 0; a < TotalBoundaries(); a++)
        if (OI->GroupTypes[a] == 1 && std::fabs(tension(a) - fraction * OI->Tension) < 1e-6)
            return a;
    return -1;
}

} // namespace gepnertest
