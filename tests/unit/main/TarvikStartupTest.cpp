#include "main/TarvikStartup.h"

#include "main/MainTestHelpers.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "interpreter/TerminalLoop.h"
#include "main/ControlUtility.h"
#include "modular/Modular.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using maintest::freshDirectory;
using maintest::readFile;
using maintest::startUp;

int interactive() {
    return findInternalParameter("interactive")->value;
}

// argv as main gets it: the program name first.
struct Arguments {
    explicit Arguments(std::vector<std::string> words) : words(std::move(words)) {
        pointers.push_back(program.data());
        for (std::string& w : this->words)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(pointers.size()) - 1; }
    char** argv() { return pointers.data(); }
    std::string program = "tarvik";
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

const char* const Usage = "Usage: tarvik [option] [input files]\nOptions:\n"
                          "-a       alloc_trace        shows all dynamical allocations\n"
                          "-b       background         i/o option for background running\n"
                          "-p       progress           i/o show progress info\n"
                          "-i       info               show this list and quit\n\n"
                          "\"Input files\" is an (optional) list of tarvik command files\n";

class TarvikStartup : public ::testing::Test {
protected:
    void SetUp() override {
        startUp();
        dir = freshDirectory();
    }
    void TearDown() override {
        setBackground(0);
        ERROR_FILE = stderr;
        setIntPar("interactive", 1);
        resetJobOutcome();
        fs::remove_all(dir);
    }
    // Where a child writes its standard output, for the parent to read afterwards.
    std::string outputFile() const { return dir + "/stdout"; }
    std::string dir;
};

// ------------------------------------------------------------ banner

TEST_F(TarvikStartup, BannerNamesTheHost) {
    testing::internal::CaptureStdout();
    printBanner("node7", "Dec 10 2026", "15:04:05");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Tarvik (on node7), version 7.4581, compiled on Dec 10 2026, at 15:04:05\n");
}

TEST_F(TarvikStartup, BannerLeavesOutAnUnknownHost) {
    for (const char* host : {"unknown", "host-unknown-3"}) {
        testing::internal::CaptureStdout();
        printBanner(host, "Jan  1 2027", "00:00:00");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Tarvik, version 7.4581, compiled on Jan  1 2027, at 00:00:00\n");
    }
}

TEST_F(TarvikStartup, ProcessorNoteOnlyWithCpuFrequency) {
    setenv("CPUFREQ", "2400 MHz", 1);
    testing::internal::CaptureStdout();
    printProcessorNote();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CPU: 2400 MHz\n");
    unsetenv("CPUFREQ");
    testing::internal::CaptureStdout();
    printProcessorNote();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ------------------------------------------------------------ options

TEST_F(TarvikStartup, OptionsEndAtTheFirstOtherWord) {
    struct Case {
        std::vector<std::string> words;
        int first;
        int background;
    };
    const Case cases[] = {
        {{}, 1, 0},
        {{"run.cmd"}, 1, 0},
        {{"-b", "run.cmd"}, 2, 1},
        {{"-b", "-p", "run.cmd"}, 3, 0},
        {{"-p", "-b"}, 3, 1},
        {{"run.cmd", "-b"}, 1, 0},  // "-b" after a file name is a file name
        {{"-x", "run.cmd"}, 1, 0},  // an unknown option is a file name
        {{"-bp", "run.cmd"}, 1, 0}, // options are whole words
        {{"-b", "-x", "-p"}, 2, 1}, // nothing after the first file is an option
    };
    for (const Case& c : cases) {
        setBackground(0);
        Arguments args(c.words);
        // Known before the options are read, for the handling of Ctrl-C during the start-up.
        EXPECT_EQ(backgroundRequested(args.argc(), args.argv()), c.background == 1)
            << c.words.size();
        EXPECT_EQ(getBackground(), 0);
        EXPECT_EQ(readLeadingOptions(args.argc(), args.argv()), c.first) << c.words.size();
        EXPECT_EQ(getBackground(), c.background) << c.first;
    }
}

TEST_F(TarvikStartup, BackgroundTurnsInteractiveOffAndProgressLeavesItOff) {
    setIntPar("interactive", 1);
    Arguments background({"-b"});
    readLeadingOptions(background.argc(), background.argv());
    EXPECT_EQ(interactive(), 0);
    EXPECT_EQ(ERROR_FILE, stdout);
    Arguments progress({"-p"});
    readLeadingOptions(progress.argc(), progress.argv());
    EXPECT_EQ(getBackground(), 0);
    EXPECT_EQ(interactive(), 0);
    EXPECT_EQ(ERROR_FILE, stdout);
}

void infoOption(const std::string& out, std::vector<std::string> words) {
    if (!std::freopen(out.c_str(), "w", stdout))
        std::exit(3);
    Arguments args(std::move(words));
    readLeadingOptions(args.argc(), args.argv());
    std::exit(2); // "-i" must not come back
}

TEST_F(TarvikStartup, InfoPrintsTheUsageAndEnds) {
    EXPECT_EXIT(infoOption(outputFile(), {"-i"}), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(outputFile()), Usage);
}

TEST_F(TarvikStartup, InfoAmongOptionsEndsAtOnce) {
    EXPECT_EXIT(infoOption(outputFile(), {"-b", "-i", "-a", "run.cmd"}), testing::ExitedWithCode(0),
                "");
    EXPECT_EQ(readFile(outputFile()), Usage);
}

TEST_F(TarvikStartup, InfoAfterAFileNameIsAFileName) {
    Arguments args({"run.cmd", "-i"});
    EXPECT_EQ(readLeadingOptions(args.argc(), args.argv()), 1);
}

// ------------------------------------------------------------ Ctrl-C

// A signal once the signals are caught: 0 when it asked for a stop, and for the end of the run
// when endsRun. The process may have been started with it ignored (a job started by a script),
// which the handling keeps; it is reset first.
void signalAfterCatching(bool background, int sig, bool endsRun) {
    std::signal(sig, SIG_DFL);
    catchSignals(background);
    std::raise(sig);
    const bool stopped = interruptRequested() && stopSignal;
    // Not through exit, which ends a run asked to end by the signal.
    _exit(stopped && (terminationRequested() == sig) == endsRun ? 0 : 3);
}

// Ctrl-C asks for a stop, in a background run also for the end of the run; SIGTERM and SIGHUP
// ask for both everywhere. A run asked to end ends by the signal, whatever way it ends.
TEST_F(TarvikStartup, CtrlCAsksForAStopAndSignalsToEndAlsoForTheEndOfTheRun) {
    EXPECT_EXIT(signalAfterCatching(false, SIGINT, false), testing::ExitedWithCode(0), "");
    for (bool background : {false, true})
        for (int sig : {SIGTERM, SIGHUP})
            EXPECT_EXIT(signalAfterCatching(background, sig, true), testing::ExitedWithCode(0), "")
                << sig;
    EXPECT_EXIT(signalAfterCatching(true, SIGINT, true), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            catchSignals(true);
            std::raise(SIGINT);
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

// ------------------------------------------------------------ the file-size limit

// A write past the file-size limit ("ulimit -f") fails as a write on a full disk does, with the
// limit's error, instead of ending the process without a word. The file keeps what it held.
void writePastTheSizeLimit(const std::string& file) {
    std::signal(SIGXFSZ, SIG_DFL);
    catchSignals(true);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int error = appendWhole(file, std::string(10000, 'x'));
    std::fprintf(stderr, "%s\n", writeFailureText(file, error).c_str());
    std::exit(error == EFBIG && fs::file_size(file) == 3 ? 0 : 3);
}

TEST_F(TarvikStartup, AWritePastTheFileSizeLimitFailsWithItsError) {
    const std::string dir = freshDirectory(), file = dir + "/big";
    std::ofstream(file) << "old";
    EXPECT_EXIT(writePastTheSizeLimit(file), testing::ExitedWithCode(0),
                "Could not write file " + file + " \\(File too large\\)");
    fs::remove_all(dir);
}

// ------------------------------------------------------------ command files

TEST_F(TarvikStartup, FileThatDoesNotOpenIsNamedAndSkipped) {
    const std::string missing = dir + "/missing.cmd";
    const std::string present = dir + "/present.cmd";
    std::ofstream(present) << "# nothing to do\n\n";
    Arguments args({"-x", missing, present, missing});
    const int first = readLeadingOptions(args.argc(), args.argv());
    testing::internal::CaptureStdout();
    EXPECT_EQ(runCommandFiles(args.argc() - first, args.argv() + first), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cannot open input file -x\ncannot open input file " + missing +
                  "\ncannot open input file " + missing + "\n");
}

TEST_F(TarvikStartup, CommandFileRunsWithInteractiveOffAndRestoresIt) {
    const std::string file = dir + "/probe.cmd";
    std::ofstream(file) << "# a comment only\n";
    setIntPar("interactive", 1);
    std::vector<std::string> names{file};
    std::vector<char*> files{names[0].data()};
    testing::internal::CaptureStdout();
    runCommandFiles(1, files.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(interactive(), 1);
}

// Without "-b", an error that ends a background run ends the command files where it is met: the
// rest of the file and the files after it are left out, and the job is noted as failed (its exit
// code 1); files whose commands all do what they are asked, or a file that does not open, fail
// nothing, the latter being noted on its own. The prompt that follows is no command file.
TEST_F(TarvikStartup, AFailedCommandEndsTheCommandFilesAndFailsTheJob) {
    const std::string failing = dir + "/failing.cmd", good = dir + "/good.cmd";
    std::ofstream(failing) << "print before\nnosuchcommand 3\nprint after\n";
    std::ofstream(good) << "print second\n";
    const struct {
        std::vector<std::string> names;
        std::string printed;
        bool failed;
        bool unopened;
    } cases[] = {
        {{failing, good}, "before\n", true, false},
        {{good, failing, good}, "second\nbefore\n", true, false},
        {{good, dir + "/missing.cmd", good}, "second\nsecond\n", false, true},
    };
    for (const auto& c : cases) {
        const std::string out = testsupport::stdoutOfChild([&] {
            maintest::atThePrompt();
            std::vector<std::string> names = c.names;
            std::vector<char*> files;
            for (std::string& name : names)
                files.push_back(name.data());
            runCommandFiles(static_cast<int>(files.size()), files.data());
            std::printf("failed %d unopened %d running %d\n", unattendedCommandFailed(),
                        commandFileUnopened(), commandLineFilesRunning());
            std::fflush(stdout);
        });
        const std::string said = "failed " + std::to_string(c.failed) + " unopened " +
                                 std::to_string(c.unopened) + " running 0\n";
        EXPECT_EQ(out.find("after"), std::string::npos) << out;
        EXPECT_NE(out.find(said), std::string::npos) << out;
        std::string results;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line == "before" || line == "second")
                results += line + "\n";
        EXPECT_EQ(results, c.printed) << out;
    }
}

void finishInBackground(const std::string& out, int unopened = 0) {
    if (!std::freopen(out.c_str(), "w", stdout))
        std::exit(3);
    TerminalOutputOn();
    setBackground(1);
    finishCommandFiles(unopened);
}

TEST_F(TarvikStartup, BackgroundEndsAfterTheCommandFiles) {
    EXPECT_EXIT(finishInBackground(outputFile()), testing::ExitedWithCode(0), "");
    const std::string text = readFile(outputFile());
    const std::string head = "End of command file(s) reached; terminating\nCPU time used ";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    // "%10.2f seconds\n"
    const std::string rest = text.substr(head.size());
    ASSERT_EQ(rest.size(), 10u + std::string(" seconds\n").size()) << text;
    EXPECT_EQ(rest.substr(10), " seconds\n");
    EXPECT_EQ(rest[7], '.');
}

TEST_F(TarvikStartup, BackgroundRunWithAnUnopenedFileEndsWithCodeOne) {
    EXPECT_EXIT(finishInBackground(outputFile(), 1), testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile(outputFile()).rfind("End of command file(s) reached; terminating\n", 0), 0u);
}

TEST_F(TarvikStartup, WithoutBackgroundTheTerminalFollows) {
    // With "interactive" off the terminal loop refuses to start and the process ends with 1.
    auto finish = [] {
        setIntPar("interactive", 0);
        finishCommandFiles();
    };
    EXPECT_EXIT(finish(), testing::ExitedWithCode(1), "");
}

TEST_F(TarvikStartup, SingleAlgebraInputMakesTheBlockCurrent) {
    setCosetMode(1);
    startSingleAlgebraInput();
    EXPECT_EQ(getCosetMode(), 0);
}

} // namespace
