// The program: its banner, the one-time set-up, the leading options, the command files given on
// the command line and then the terminal. It ends only through exit.
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "interpreter/TerminalLoop.h"
#include "main/ControlUtility.h"
#include "main/TarvikStartup.h"

int main(int argc, char** argv) {
    enlargeOutputBuffer();
    const bool background = backgroundRequested(argc, argv);
    catchSignals(background);
    printBanner(getCurrentHostName(), __DATE__, __TIME__);
    printProcessorNote();
    CPUTime();
    initializeAll(background);
    if (auto* interactive = static_cast<int*>(getIntParPointer("interactive")))
        *interactive = 1;
    const int first = readLeadingOptions(argc, argv);
    startSingleAlgebraInput();
    if (first >= argc)
        readFromTerminal();
    finishCommandFiles(runCommandFiles(argc - first, argv + first));
}
