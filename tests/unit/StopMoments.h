// A computation stopped at each of its moments, as Ctrl-C or the answer "No" may stop it, and
// what a stopped run may say.
#pragma once

#include "TestSupport.h"

#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>
#include <vector>

namespace testsupport {

// SIGINT goes to stopOnInterrupt's handler while one lives, as Ctrl-C does in the program; the
// handler before comes back.
class InterruptHandler {
public:
    InterruptHandler() {
        sigaction(SIGINT, nullptr, &saved_);
        stopOnInterrupt();
    }
    ~InterruptHandler() { sigaction(SIGINT, &saved_, nullptr); }
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    struct sigaction saved_ {};
};

// Ctrl-C as a loop begins: the stop request is set at the n-th reading of the processor clock,
// which every progress display takes as it starts (and at its time checks), or at the n-th call
// of another probe a computation offers (the amplitude look-ups have one).
inline int readingsBeforeStop = 0;
inline void momentPassed() {
    if (readingsBeforeStop > 0 && --readingsBeforeStop == 0)
        stopSignal = 1;
}
// A probe's moment that also counts the moments that came after the stop: a loop that hears the
// stop at its next step passes none.
inline int momentsAfterStop = 0;
inline void momentCountedAfterStop() {
    if (stopSignal)
        ++momentsAfterStop;
    momentPassed();
}
inline std::clock_t clockThatStops() {
    momentPassed();
    return 0;
}

struct StoppedRuns {
    std::vector<std::string> stopped; // what each stopped run said, output and messages
    std::string whole;                // what the first run that met no stop said
    bool ended = false;               // such a run came
};

// Runs the computation with the stop requested as it starts, then at its first, second, ... clock
// reading, until a run ends without meeting the stop; prepare() before each run starts it afresh
// (and keeps what it prints to itself). With every > 1 only every so many moments are taken,
// for a computation with thousands of them.
template <class Prepare, class Run>
StoppedRuns runAtEveryMoment(Prepare prepare, Run run, int every = 1) {
    StoppedRuns runs;
    setProcessorClock(clockThatStops);
    for (int moment = 0; moment < 1000 * every; moment += every) {
        prepare();
        clearStop();
        stopSignal = moment == 0 ? 1 : 0;
        readingsBeforeStop = moment;
        std::string said;
        {
            Captured cap;
            run();
            said = cap.out() + cap.err();
        }
        const bool stopped = stopSignal != 0;
        readingsBeforeStop = 0;
        clearStop();
        if (!stopped) {
            runs.whole = said;
            runs.ended = true;
            break;
        }
        runs.stopped.push_back(said);
    }
    setProcessorClock(nullptr);
    return runs;
}

// Runs the computation once with the stop requested at the moment-th call of a probe that counts
// the moments after the stop (momentCountedAfterStop; 0: as it starts), keeping what it prints to
// itself (said, when given, receives it); true when the stop came, which is then cleared, so that
// what follows runs unstopped. momentsAfterStop then holds the moments that came after it.
template <class Run> bool stoppedAtProbe(int moment, Run run, std::string* said = nullptr) {
    clearStop();
    stopSignal = moment == 0 ? 1 : 0;
    readingsBeforeStop = moment;
    momentsAfterStop = 0;
    {
        Captured quiet;
        run();
        if (said)
            *said = quiet.out() + quiet.err();
    }
    const bool stopped = stopSignal != 0;
    readingsBeforeStop = 0;
    clearStop();
    return stopped;
}

// The same with the stop at the computation's moment-th clock reading.
template <class Run> bool stoppedAt(int moment, Run run, std::string* said = nullptr) {
    setProcessorClock(clockThatStops);
    const bool stopped = stoppedAtProbe(moment, run, said);
    setProcessorClock(nullptr);
    return stopped;
}

// The lines of a text as the terminal shows them: what a wipe of a progress line left before a
// carriage return is gone.
inline std::vector<std::string> shownLines(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    for (std::string& line : lines)
        line.erase(0, line.find_last_of('\r') + 1);
    return lines;
}

// A stopped run says nothing the whole run would not say but the stop itself: each of its lines
// is a line of the whole run, the start of one that the stop cut short, the "aborted" of a
// stopped report or a line saying what was interrupted or stopped; and no verdict, which only
// the whole run may give.
inline void expectNoVerdictWhenStopped(const StoppedRuns& runs,
                                       const std::vector<std::string>& verdicts,
                                       const std::string& name) {
    ASSERT_TRUE(runs.ended) << name;
    EXPECT_FALSE(runs.stopped.empty()) << name;
    const std::vector<std::string> whole = shownLines(runs.whole);
    for (std::size_t moment = 0; moment < runs.stopped.size(); ++moment) {
        const std::string& said = runs.stopped[moment];
        for (const std::string& verdict : verdicts)
            EXPECT_FALSE(said.find(verdict) != std::string::npos)
                << name << " stopped at moment " << moment << ": " << verdict << "\n"
                << said;
        for (const std::string& line : shownLines(said)) {
            bool known = line == "aborted" || line.ends_with(" interrupted") ||
                         line.ends_with(" stopped") ||
                         line.find(" interrupted; Total time") != std::string::npos;
            for (const std::string& w : whole)
                known = known || w.starts_with(line);
            EXPECT_TRUE(known) << name << " stopped at moment " << moment << " said \"" << line
                               << "\"\n"
                               << said << "\nwhole run:\n"
                               << runs.whole;
        }
    }
}

} // namespace testsupport
