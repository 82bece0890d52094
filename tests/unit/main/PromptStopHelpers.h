// Commands stopped at each of their moments in turn, in a child process at the prompt: the lines
// typed, and the report the child writes of what went wrong.
#pragma once

#include "StopMoments.h"
#include "main/MainTestHelpers.h"

#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace promptstop {

// What a line typed at the prompt prints.
inline std::string said(const std::string& line) {
    testsupport::Captured cap;
    // As the terminal loop does before each typed line: what ended the last one is not this one's.
    clearStop();
    composeCommandLine(line.c_str());
    return cap.out() + cap.err();
}

// Written by the child before each stopped run, so that a run that ends the process is known by
// its moment.
inline void tryingMoment(int moment) {
    std::printf("trying moment %d\n", moment);
    std::fflush(stdout);
}

// The child's last line: the number of stops it made.
inline void endReport(const std::string& problems, int moments) {
    std::printf("%smoments %d\n", problems.c_str(), moments);
    std::fflush(stdout);
}

// What the child wrote: a few stops made, and no line saying what went wrong.
inline void expectStopsAndNoProblems(const std::string& written) {
    std::string report;
    for (const std::string& line : testsupport::linesOf(written))
        if (!line.starts_with("trying moment "))
            report += line + "\n";
    const std::size_t last = report.rfind("moments ");
    ASSERT_NE(last, std::string::npos) << written;
    EXPECT_GT(std::stoi(report.substr(last + 8)), 2) << report;
    EXPECT_EQ(report.substr(0, last), "");
}

} // namespace promptstop
