// The answer "Stop" to a question asked in the middle of a computation: it leaves the computation
// for a nested terminal loop that never returns to it, so what that loop sees is what the user's
// next commands see.
#pragma once

#include "TestSupport.h"

#include "base/Parameters.h"
#include "base/Terminal.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace testsupport {

inline std::function<std::string()> seenByTheNestedLoop;

// A question as a computation asks it at a serious error, "Stop" among its answers.
inline void askAQuestion() {
    NXRunAlertPanel("Serious error", "Go on?", "Continue", "Ignore", "Quit");
}

// Runs computation in a child process on an interactive terminal whose user answers "Stop" to
// every question; the text returned is what probe() says in the nested loop that takes over, or
// "no nested loop" when the computation ended without one.
template <class Computation>
std::string seenAfterTheAnswerStop(Computation computation, std::function<std::string()> probe) {
    const std::string said = stdoutOfChild([&] {
        if (!findInternalParameter("interactive"))
            addInternalParameter("interactive", "OFF", 't', 0);
        if (!findInternalParameter("math"))
            addInternalParameter("math", "OFF", 't', 0);
        initializeTerminal();
        setIntPar("interactive", 1);
        const StdinText answers("stop\nstop\nstop\n");
        seenByTheNestedLoop = std::move(probe);
        setNestedTerminalLoop([] {
            const std::string seen = seenByTheNestedLoop();
            std::printf("\n@nested loop@%s", seen.c_str());
            std::fflush(stdout);
            _exit(0);
        });
        computation();
        std::printf("\n@nested loop@no nested loop");
        std::fflush(stdout);
    });
    const std::size_t at = said.rfind("@nested loop@");
    return at == std::string::npos ? "no answer: " + said : said.substr(at + 13);
}

} // namespace testsupport
