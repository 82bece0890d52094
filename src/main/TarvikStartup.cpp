#include "main/TarvikStartup.h"

#include "commands/Commands.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "interpreter/TerminalLoop.h"
#include "main/ControlUtility.h"
#include "modular/Modular.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* UsageText = "Usage: tarvik [option] [input files]\nOptions:\n"
                                  "-a       alloc_trace        shows all dynamical allocations\n"
                                  "-b       background         i/o option for background running\n"
                                  "-p       progress           i/o show progress info\n"
                                  "-i       info               show this list and quit\n\n"
                                  "\"Input files\" is an (optional) list of tarvik command files";

} // namespace

void catchSignals(bool background) {
    // Ctrl-C and the signals that end a run wait while the handlers change, so that none comes in
    // between.
    sigset_t interrupt;
    sigset_t before;
    sigemptyset(&interrupt);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        sigaddset(&interrupt, sig);
    sigprocmask(SIG_BLOCK, &interrupt, &before);
    flushOutputOnAbnormalEnd();
    // A run ended by a signal (a batch system's time limit, a terminal or a reader of the output
    // that went away, Ctrl-\, Ctrl-C in the background) ends as a stopped one does, with its files
    // closed and in place.
    stopOnTermination(background);
    // A write past the file-size limit ("ulimit -f") then fails as one on a full disk does, with
    // EFBIG, and is reported, instead of ending the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // From the first moment on, so that Ctrl-C at the terminal never ends the start-up.
    if (!background)
        stopOnInterrupt();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void printBanner(const char* host, const char* buildDate, const char* buildTime) {
    const double version = getTarvikVersionNumber();
    if (std::strstr(host, "unknown"))
        std::printf("Tarvik, version %5.4f, compiled on %s, at %s\n", version, buildDate,
                    buildTime);
    else
        std::printf("Tarvik (on %s), version %5.4f, compiled on %s, at %s\n", host, version,
                    buildDate, buildTime);
}

void printProcessorNote() {
    if (const char* cpu = std::getenv("CPUFREQ"))
        std::printf("CPU: %s\n", cpu);
}

void printUsage() {
    std::puts(UsageText);
}

namespace {

enum class LeadingOption { AllocTrace, Background, Progress, Info, None };

LeadingOption leadingOption(const char* word) {
    if (std::strcmp(word, "-a") == 0)
        return LeadingOption::AllocTrace;
    if (std::strcmp(word, "-b") == 0)
        return LeadingOption::Background;
    if (std::strcmp(word, "-p") == 0)
        return LeadingOption::Progress;
    if (std::strcmp(word, "-i") == 0)
        return LeadingOption::Info;
    return LeadingOption::None;
}

} // namespace

bool backgroundRequested(int argc, char** argv) {
    bool background = false;
    for (int at = 1; at < argc; ++at) {
        const LeadingOption option = leadingOption(argv[at]);
        if (option == LeadingOption::None || option == LeadingOption::Info)
            break;
        if (option == LeadingOption::Background)
            background = true;
        else if (option == LeadingOption::Progress)
            background = false;
    }
    return background;
}

int readLeadingOptions(int argc, char** argv) {
    for (int at = 1; at < argc; ++at) {
        switch (leadingOption(argv[at])) {
        case LeadingOption::AllocTrace:
            setAllocTrace(1);
            break;
        case LeadingOption::Background:
            setBackground(1);
            break;
        case LeadingOption::Progress:
            setBackground(0);
            break;
        case LeadingOption::Info:
            printUsage();
            std::exit(0);
        case LeadingOption::None:
            return at;
        }
    }
    return argc;
}

void startSingleAlgebraInput() {
    TerminalOutputOn();
    setCosetMode(0);
    disableCoset();
}

namespace {

// Set when a command file of the command line is standard input itself ("/dev/stdin", or the
// file standard input is): standard input is the files', run or left out after a failure, and the
// prompt after them reads none of it again.
bool standardInputTaken = false;

bool isStandardInput(const char* name) {
    struct stat input {
    }, named{};
    return fstat(STDIN_FILENO, &input) == 0 && stat(name, &named) == 0 &&
           input.st_dev == named.st_dev && input.st_ino == named.st_ino;
}

} // namespace

int runCommandFiles(int count, char** files) {
    setCommandLineFilesRunning(!getBackground());
    for (int i = 0; i < count; ++i)
        standardInputTaken = standardInputTaken || isStandardInput(files[i]);
    int unopened = 0;
    for (int i = 0; i < count; ++i) {
        endIfTerminated();
        // Opened once: a pipe opened to see whether it opens would lose what was written to it.
        std::unique_ptr<FileReader> file = openCommandFile(files[i]);
        if (file->is_open()) {
            executeCommandFile(std::move(file), files[i], 0);
            // A command that failed or was stopped ends the command files, as at the prompt.
            if (noteCommandOutcome())
                break;
        } else {
            // A missing file is said as it always was.
            const std::string why = file->why() == "is missing" ? "" : " (" + file->why() + ")";
            std::printf("cannot open input file %s%s\n", files[i], why.c_str());
            std::fflush(stdout);
            noteUnopenedCommandFile();
            ++unopened;
        }
    }
    setCommandLineFilesRunning(false);
    return unopened;
}

void finishCommandFiles(int unopened) {
    endIfTerminated();
    if (!getBackground() && standardInputTaken)
        endAsAtEndOfInput();
    if (!getBackground())
        readFromTerminal();
    Print("End of command file(s) reached; terminating\n");
    Print("CPU time used %10.2f seconds\n", CPUTime());
    const bool copyInPlace = closeOutputFileAtEnd() || !getBackground();
    std::exit(unopened > 0 || !copyInPlace ? 1 : 0);
}
