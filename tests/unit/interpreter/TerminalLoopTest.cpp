// The terminal loop never returns, so every test runs it in a child process with its standard
// input read from a file and its standard output sent to the error output, which the death test
// matches. The commands are the test's own (all beginning with "tl").
#include "base/Terminal.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "interpreter/IntCommandsControl.h"
#include "interpreter/Interpreter.h"
#include "interpreter/TerminalLoop.h"

#include "InterpreterTestHelpers.h"

#include <gtest/gtest.h>

#include <readline/history.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <span>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

int tlSay(void** params, int) {
    Print("%s\n", static_cast<const char*>(params[0]));
    return -1;
}

// A message whose question offers "Stop".
int tlAsk(void**, int) {
    Alert("tlAsk", 0, 120301, "Asked");
    return 0;
}

// A message whose question offers "Scroll".
int tlWarn(void**, int) {
    Alert("tlWarn", 0, 110301, "Warned");
    return 0;
}

int tlExit(void**, int) {
    std::exit(5);
}

int tlSignal(void**, int) {
    Print("signal %d\n", stopSignal);
    return 0;
}

int tlHistory(void**, int) {
    std::string s = "history:";
    for (int i = 0; i < history_length; ++i)
        s += std::string(" <") + history_get(history_base + i)->line + ">";
    Print("%s\n", s.c_str());
    return 0;
}

// Ctrl-C as the terminal would send it, in the middle of a command.
int tlInterrupt(void**, int) {
    std::raise(SIGINT);
    return 0;
}

// A long loop with a progress display, which says how it ended; it gives up after 20 seconds.
int tlSpin(void**, int) {
    Print("spinning\n");
    flushOutput();
    startProgressInfo("Spin", 1e12, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end)
        if (incrementProgressInfo()) {
            Print("spin stopped\n");
            return 0;
        }
    stopProgressInfo("Spin");
    Print("spin ran out\n");
    return 0;
}

// A message whose question offers "Set repetition rate".
int tlRate(void**, int) {
    Alert("tlRate", 0, 113301, "Repeated");
    return 0;
}

// A result file that could not be written: the failure is reported, and its question asked.
int tlFail(void**, int) {
    reportFailedWrite("tlFail", 0, "/tl/blocked/out.txt", ENOTDIR);
    return 0;
}

// The same in a computation that takes the answer "Stop" itself and stops at its next check.
int tlOwnFail(void**, int) {
    const OwnStopHandling own;
    reportFailedWrite("tlOwnFail", 0, "/tl/blocked/out.txt", ENOTDIR);
    return 0;
}

// A computation that writes through the output file into a file of its own, and fails while that
// file stands in place of the copy of "file".
int tlAside(void**, int) {
    FILE* own = std::tmpfile();
    FILE* user = swapOutputFile(own);
    reportFailedWrite("tlAside", 0, "/tl/blocked/out.txt", ENOTDIR);
    swapOutputFile(user);
    std::fclose(own);
    return 0;
}

// The terminal loop that the answer "Stop" opens, as the program installs it.
[[noreturn]] void loopAfterStop() {
    announceLeftCommand();
    readFromTerminal();
}

void registerCommands() {
    makeDefaultMode();
    getConversion("id", makeConversionMethod(nullptr, 'c', "String"));
    initCommand("tlsay", "[text]", tlSay, "");
    initCommand("tlask", "", tlAsk, "");
    initCommand("tlwarn", "", tlWarn, "");
    initCommand("tlexit", "", tlExit, "");
    initCommand("tlsignal", "", tlSignal, "");
    initCommand("tlhistory", "", tlHistory, "");
    initCommand("tlinterrupt", "", tlInterrupt, "");
    initCommand("tlspin", "", tlSpin, "");
    initCommand("tlrate", "", tlRate, "");
    initCommand("tlfail", "", tlFail, "");
    initCommand("tlownfail", "", tlOwnFail, "");
    initCommand("tlverify", "[commandline]", COM_verify, "");
    initCommand("tlaside", "", tlAside, "");
    initCommand("tlquiet", "", COM_terminal_off, "");
    initCommand("tlloud", "", COM_terminal_on, "");
    initCommand("tlfile", "[text]", COM_file, "");
    // "file" without a name asks for one.
    initCommand("tlname", "", COM_file, "");
    initCommand("tlgroup alpha", "", tlSignal, "");
    initCommand("tlgroup beta", "", tlSignal, "");
    initCommand("help", "(command)(key_1)...(key_n)", COM_help, "");
}

class TerminalLoopDeathTest : public interptest::FreshInterpreterTest {
protected:
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        registerCommands();
        addInternalParameter("interactive", "OFF", 't', 0);
        addInternalParameter("math", "OFF", 't', 0);
        initializeTerminal();
        // As the interpreter installs it at start-up.
        setNestedTerminalLoop(readFromTerminal);
    }
    // In the child: the input, an interactive terminal with output on, and the output joined to
    // the error output.
    static void prepareChild(const std::string& input, int interactive = 1) {
        char name[] = "/tmp/terminal_loopXXXXXX";
        close(mkstemp(name));
        std::ofstream(name) << input;
        if (!std::freopen(name, "r", stdin))
            std::exit(7);
        std::remove(name);
        setIntPar("interactive", interactive);
        TerminalOutputOn();
        dup2(2, 1);
    }
};

constexpr const char* CpuLine = "CPU time used +[0-9]+\\.[0-9][0-9] seconds\n";
// The run's end after a piped line whose command failed or was stopped: exit code 1.
constexpr const char* PipedFailure =
    "A command piped in failed or was stopped \\(line 1: [^\n]*\\); exit code 1\n";

TEST_F(TerminalLoopDeathTest, EndOfInputQuitsWithTheProcessorTime) {
    EXPECT_EXIT(
        {
            prepareChild("tlsay one\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(0), std::string("^> tlsay one\none\n> \n") + CpuLine + "$");
}

// Piped input that ends where a question waits for its answer: the question is asked once and
// ends, and the run ends as at the end of input, never after a string of invalid answers.
TEST_F(TerminalLoopDeathTest, EndOfInputAtAQuestionEndsItAndThenTheRun) {
    struct Case {
        const char* input;
        std::string output;
    } cases[] = {
        {"tlwarn\n", "Warned \a\n\\(OK/Ignore/Scroll/Auto/Help\\):end of input; taken as OK\n"},
        // "Stop" leaves for a nested loop, which finds the end of input as well.
        {"tlask\n", "Asked \a\n\\(OK/Quit/Stop/Auto/Help\\):end of input; taken as Stop\n"},
        {"tlrate\nset\n",
         "Enter repetition rate: end of input; the rate stays [0-9]+; the command stops\n"
         "\"tlrate\" interrupted\n"},
        // Lines piped in are asked for no file name: the command has none.
        {"tlname\n", "No file specified [^\n]*\n"},
    };
    // The command the question ended did not do what the job asked: the run ends with 1.
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                prepareChild(c.input);
                readFromTerminal();
            },
            testing::ExitedWithCode(1),
            std::string("^> tl(.|\n)*") + c.output + "> \n" + CpuLine + PipedFailure + "$")
            << c.input;
}

TEST_F(TerminalLoopDeathTest, ALineBeginningWithAtEndsTheProgram) {
    EXPECT_EXIT(
        {
            prepareChild("tlsay one\n@whatever\ntlsay two\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(1),
        "^> tlsay one\none\n> @whatever\n"
        "Maximal number of commands exceeded \\(readline\\); quitting\n$");
}

TEST_F(TerminalLoopDeathTest, InteractiveOffEndsTheProgram) {
    EXPECT_EXIT(
        {
            prepareChild("tlsay one\n", 0);
            readFromTerminal();
        },
        testing::ExitedWithCode(1), "^Interactive mode is OFF\n$");
}

TEST_F(TerminalLoopDeathTest, AContinuedLineGetsTheContinuationPrompt) {
    EXPECT_EXIT(
        {
            prepareChild("tlsay {a\nb}\ntlsay x\\\ny\ntlexit\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(5),
        "^> tlsay \\{a\n\\.\\.\\. b\\}\na; b\n> tlsay x\\\\\n\\.\\.\\. y\nxy\n> tlexit\n$");
}

TEST_F(TerminalLoopDeathTest, MathModeChangesThePrompt) {
    EXPECT_EXIT(
        {
            prepareChild("1+1\n");
            setIntPar("math", 1);
            readFromTerminal();
        },
        testing::ExitedWithCode(1), std::string("^==> 1\\+1\n(.|\n)*==> \n") + CpuLine + PipedFailure);
}

TEST_F(TerminalLoopDeathTest, ALineLeftOpenAtTheLineBeginKeepsThePrefixOnContinuation) {
    EXPECT_EXIT(
        {
            prepareChild("tlexit {\n}\n");
            setAtLineBegin();
            readFromTerminal();
        },
        testing::ExitedWithCode(5), "^\n> tlexit \\{\n\n\\.\\.\\. \\}\n$");
}

// Lines piped in are recalled by nobody: they stay out of the line editor's history, which would
// make each line of a long job cost more than the last.
TEST_F(TerminalLoopDeathTest, NonEmptyLinesClearTheStopSignalAndPipedLinesStayOutOfTheHistory) {
    EXPECT_EXIT(
        {
            prepareChild("tlsignal\n\n   \ntlsay x\ntlhistory\ntlexit\n");
            stopSignal = 1;
            readFromTerminal();
        },
        testing::ExitedWithCode(5), "signal 0\n(.|\n)*history:\n");
}

// Lines piped in are read as a command file's: comment and empty lines are passed over, also
// between a question and its answer and inside a block, and input that ends inside a command
// leaves it unrun, says so and fails the job, named by the line the command began on (the lines
// the question passed over are counted).
TEST_F(TerminalLoopDeathTest, PipedLinesAreReadAsACommandFileIs) {
    EXPECT_EXIT(
        {
            prepareChild("# job\ntlsay a\n\ntlwarn\n\n# the answer follows\n   \nignore\n"
                         "tlsay {b\n# inside {\nc}\ntlsay {cut\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(1),
        std::string("^> # job\n> tlsay a\na\n> \n> tlwarn\nWarned \a\n"
                    "\\(OK/Ignore/Scroll/Auto/Help\\):ignore\n> tlsay \\{b\n\\.\\.\\. # inside \\{\n"
                    "\\.\\.\\. c\\}\nb; c\n> tlsay \\{cut\n\\.\\.\\. \nBracket mismatch[^\n]*\n") +
            CpuLine +
            "A command piped in failed or was stopped \\(line 12: tlsay \\{cut\\); exit code 1\n$");
}

TEST_F(TerminalLoopDeathTest, StopAtAQuestionRunsANestedLoopAndDropsTheRestOfTheLine) {
    EXPECT_EXIT(
        {
            prepareChild("tlask; tlexit\nstop\ntlsay after\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(1),
        std::string("^> tlask; tlexit\nAsked \a\n\\(OK/Quit/Stop/Auto/Help\\):stop\n"
                    "> tlsay after\nafter\n> \n") +
            CpuLine + PipedFailure + "$");
}

// Answers piped in are not echoed by a terminal: the question line is ended with the answer, and
// what the stop says stands on a line of its own. No file name is asked of lines piped in: the
// command has none, the rest of its line is left out, and the next line is the next command.
TEST_F(TerminalLoopDeathTest, AQuestionAnsweredWithAStopFromAPipeIsEndedBeforeTheStopIsSaid) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"tlfail; tlsay same\nstop\n",
         "^> tlfail; tlsay same\nCould not write file /tl/blocked/out.txt \\(Not a directory\\) "
         "\a\n\\(OK/Quit/Stop/Auto/Help\\):stop\n\"tlfail\" interrupted\n"},
        // Under "verify", which has the terminal output off, the stop is said, whether the
        // command is left for the nested loop (which has the output on again) or stops itself;
        // after "terminal off" it is not, and the output stays off.
        {"tlverify tlfail; tlsay same\nstop\n",
         "^> tlverify tlfail; tlsay same\nCould not write file /tl/blocked/out.txt \\(Not a "
         "directory\\) \a\n\\(OK/Quit/Stop/Auto/Help\\):stop\n\"tlfail\" interrupted\n"},
        {"tlverify tlownfail; tlsay same\nstop\n",
         "^> tlverify tlownfail; tlsay same\nCould not write file /tl/blocked/out.txt \\(Not a "
         "directory\\) \a\n\\(OK/Quit/Stop/Auto/Help\\):stop\n\"tlownfail\" interrupted\n"},
        {"tlquiet; tlfail; tlsay same\nstop\ntlsay hidden\ntlloud\n",
         "^> tlquiet; tlfail; tlsay same\nCould not write file /tl/blocked/out.txt \\(Not a "
         "directory\\) \a\n\\(OK/Quit/Stop/Auto/Help\\):stop\n> tlsay hidden\n> tlloud\n"},
        {"tlverify tlname; tlsay same\ntlsay next\n",
         "^> tlverify tlname; tlsay same\nNo file specified [^\n]*\n> tlsay next\nnext\n"},
        {"tlfile ' '; tlsay same\ntlsay next\n",
         "^> tlfile ' '; tlsay same\nNo file specified [^\n]*\n> tlsay next\nnext\n"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                prepareChild(std::string(c.input) + "tlsay after\ntlexit\n");
                setNestedTerminalLoop(loopAfterStop);
                readFromTerminal();
            },
            testing::ExitedWithCode(5), std::string(c.output) + "> tlsay after\nafter\n> tlexit\n$")
            << c.input;
}

// Left where its own file stood in place of the copy of "file", the computation never puts the
// copy back: the nested loop does, and the copy holds what follows.
TEST_F(TerminalLoopDeathTest, TheCopyOfFileGoesOnAfterStopWhereAComputationHadItsOwnFile) {
    const testsupport::TempDir here;
    const std::string copy = here.path() + "/copy.txt";
    EXPECT_EXIT(
        {
            prepareChild("tlfile " + copy + "\ntlaside\nstop\ntlsay after\ntlexit\n");
            setNestedTerminalLoop(loopAfterStop);
            readFromTerminal();
        },
        testing::ExitedWithCode(5), "\"tlaside\" interrupted\n> tlsay after\nafter\n");
    std::ifstream in(copy);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("\"tlaside\" interrupted\nafter\n"), std::string::npos) << text;
}

TEST_F(TerminalLoopDeathTest, AFullPromptEndsTheScrollingOfMessages) {
    EXPECT_EXIT(
        {
            // The second message of the first line is not asked; the one of the next line is.
            prepareChild("tlwarn; tlwarn\nscroll\ntlwarn\nok\ntlexit\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(5),
        "^> tlwarn; tlwarn\nWarned \a\n\\(OK/Ignore/Scroll/Auto/Help\\):scroll\n"
        "Warned \nNon-interactive mode; Assuming default answer: OK\n"
        "> tlwarn\nWarned \a\n\\(OK/Ignore/Scroll/Auto/Help\\):ok\n> tlexit\n$");
}

TEST_F(TerminalLoopDeathTest, HelpOfAGroupWithPipedInputListsTheKeywordsAndTheNextLineRuns) {
    EXPECT_EXIT(
        {
            prepareChild("help tlgroup\ntlsay after\ntlexit\n");
            readFromTerminal();
        },
        testing::ExitedWithCode(5),
        "^> help tlgroup\nCommand syntax: Tlgroup \n.*\nKeywords:\n.*Alpha.*Beta.*\n"
        "> tlsay after\nafter\n> tlexit\n$");
}

TEST_F(TerminalLoopDeathTest, CtrlCInACommandDropsTheRestOfTheLineAndTheNextLineRuns) {
    EXPECT_EXIT(
        {
            prepareChild("tlinterrupt; tlsay same; tlsay line\ntlsignal; tlsay next\ntlexit\n");
            stopOnInterrupt();
            readFromTerminal();
        },
        testing::ExitedWithCode(5),
        "^> tlinterrupt; tlsay same; tlsay line\n\"tlinterrupt\" interrupted\n"
        "> tlsignal; tlsay next\nsignal 0\nnext\n> tlexit\n$");
}

TEST_F(TerminalLoopDeathTest, CtrlCInACommandFileLeavesOutTheRestOfTheFile) {
    char name[] = "/tmp/terminal_loop_fileXXXXXX";
    close(mkstemp(name));
    std::ofstream(name) << "tlsay first\ntlinterrupt\ntlsay second\n";
    EXPECT_EXIT(
        {
            prepareChild(std::string("load ") + name + "\ntlsay next\ntlexit\n");
            initCommand("load", "[text]", COM_load, "");
            stopOnInterrupt();
            readFromTerminal();
        },
        testing::ExitedWithCode(5),
        "^> load .*\nfirst\n\"tlinterrupt\" interrupted\n> tlsay next\nnext\n> tlexit\n$");
    std::remove(name);
}

// Lines piped in by a writer that presses Ctrl-C while the loop waits for its first line: at the
// prompt there is nothing to stop, and no line is being typed, so the line that comes runs.
TEST_F(TerminalLoopDeathTest, CtrlCWhileAPipedLineIsAwaitedLeavesTheLineToRun) {
    EXPECT_EXIT(
        {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0)
                std::exit(7);
            // Heard before the writer can send anything: on a loaded machine its Ctrl-C may come
            // before the loop waits, and must not find the default action still in place.
            stopOnInterrupt();
            const pid_t loop = getpid();
            if (fork() == 0) {
                close(pipeEnds[0]);
                // The loop is waiting by then; a second Ctrl-C changes nothing.
                usleep(200000);
                kill(loop, SIGINT);
                usleep(100000);
                kill(loop, SIGINT);
                usleep(100000);
                const char lines[] = "tlsay first\ntlsay second\ntlexit\n";
                if (write(pipeEnds[1], lines, sizeof lines - 1) < 0)
                    _exit(1);
                _exit(0);
            }
            close(pipeEnds[1]);
            dup2(pipeEnds[0], STDIN_FILENO);
            setIntPar("interactive", 1);
            TerminalOutputOn();
            dup2(2, 1);
            readFromTerminal();
        },
        testing::ExitedWithCode(5), "^> tlsay first\nfirst\n> tlsay second\nsecond\n> tlexit\n$");
}

// The loop at a real terminal: the test types into a pseudo-terminal and reads what the loop
// writes there.
class TerminalAtAPty : public TerminalLoopDeathTest {
protected:
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0)
            close(master);
        TerminalLoopDeathTest::TearDown();
    }
    // Starts the loop in a child on the terminal's other side.
    void start() {
        std::fflush(nullptr);
        child = forkpty(&master, nullptr, nullptr, nullptr);
        if (child != 0)
            return;
        setenv("TERM", "dumb", 1);
        setIntPar("interactive", 1);
        TerminalOutputOn();
        // As the program start does.
        stopOnTermination(false);
        stopOnInterrupt();
        readFromTerminal();
        _exit(9);
    }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Types each step's keys and waits for what the loop writes next.
    void play(std::span<const std::pair<const char*, const char*>> steps) {
        for (const auto& [keys, answer] : steps) {
            type(keys);
            ASSERT_TRUE(waitFor(answer)) << "after " << keys << ":\n" << seen;
        }
    }
    // Reads until `text` has come after what was read before; false after ten seconds.
    bool waitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::size_t at = seen.find(text, consumed);
            if (at != std::string::npos) {
                consumed = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int exitCode() {
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    pid_t child = -1;
    int master = -1;
    std::string seen;
    std::size_t consumed = 0;
};

TEST_F(TerminalAtAPty, CtrlCStopsTheComputationAndAtThePromptGivesAFreshPrompt) {
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    // What the test types, and what the loop writes next.
    const std::pair<const char*, const char*> steps[] = {
        {"tlspin\n", "spinning"},
        {"\x03", "spin stopped"},
        {"", "> "},
        // A line being typed is dropped, a continued one too; a second Ctrl-C only prompts again.
        {"tlsay dropped", "dropped"},
        {"\x03", "> "},
        {"tlsay {\n", "... "},
        {"\x03", "> "},
        {"\x03", "> "},
        {"tlsignal\n", "signal 0"},
        {"tlsay alive\n", "\nalive\r\n"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
    EXPECT_EQ(seen.find("\ndropped"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("spin ran out"), std::string::npos) << seen;
}

// Ctrl-C where a file name or a repetition rate is asked for gives up asking at once: the prompt
// comes back, and the next line typed runs as a command instead of being taken as the answer.
TEST_F(TerminalAtAPty, CtrlCWhereAFileNameOrARateIsAskedForLeavesAtOnce) {
    const testsupport::TempWorkingDir here;
    const std::string fileLine = "tlfile " + here.path() + "/no/such/dir/x.txt\n";
    const std::pair<const char*, const char*> steps[] = {
        {fileLine.c_str(), "Could not open file"},
        {"OK\n", "Enter file name :"},
        {"\x03", "interrupted"},
        {"", "> "},
        {"tlsay alive\n", "\nalive\r\n"},
        {"tlrate\n", "(OK/Ignore/Scroll/Set repetition rate/Auto/Help):"},
        {"Set\n", "Enter repetition rate: "},
        {"\x03", "interrupted"},
        {"", "> "},
        {"tlsay again\n", "\nagain\r\n"},
    };
    // The output module asks again for a name only where "interactive" is on.
    for (const char* name : {"echo", "log"})
        addInternalParameter(name, "OFF", 't', 0);
    initializeInterpreter();
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    ASSERT_NO_FATAL_FAILURE(play(steps));
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
    // Nothing typed after Ctrl-C was taken for a file name.
    EXPECT_TRUE(std::filesystem::is_empty(here.path())) << seen;
}

// Ctrl-D at a question of a terminal ends that question only: the prompt comes back, and the
// next question is asked and read as before.
TEST_F(TerminalAtAPty, CtrlDAtAQuestionEndsItAndLaterQuestionsAreAnswered) {
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    const std::pair<const char*, const char*> steps[] = {
        {"tlwarn\n", "(OK/Ignore/Scroll/Auto/Help):"},
        {"\x04", "end of input; taken as OK"},
        {"", "> "},
        {"tlname\n", "Enter file name :"},
        {"\x04", "end of input"},
        {"", "> "},
        {"tlrate\n", "(OK/Ignore/Scroll/Set repetition rate/Auto/Help):"},
        {"Set\n", "Enter repetition rate: "},
        {"\x04", "end of input"},
        {"", "> "},
        {"help tlgroup\n", "Enter Keyword (empty line to leave) > "},
        {"\x04", "> "},
        {"tlwarn\n", "(OK/Ignore/Scroll/Auto/Help):"},
        {"ignore\n", "> "},
        // Ignored, the message is not asked again.
        {"tlwarn\n", "> "},
        {"tlsay alive\n", "\nalive\r\n"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
    EXPECT_EQ(seen.find("Invalid input"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Warned", seen.rfind("ignore")), std::string::npos) << seen;
}

// Every answer that gives up at a question a command asks ends the command, which says that it
// was interrupted, also after a failure it reported (a result file that could not be written),
// whether the answer leaves the computation for a nested loop or the computation stops itself;
// the rest of the line is left out. An empty file name is asked again, and makes no copy; "stop"
// and "quit" in any case at the file name make none either.
TEST_F(TerminalAtAPty, EveryAnswerThatStopsAtAQuestionSaysTheCommandWasInterrupted) {
    const testsupport::TempWorkingDir here;
    const struct {
        const char* command;
        const char* question;
        const char* keys;
    } cases[] = {
        {"tlfail", "(OK/Quit/Stop/Auto/Help):", "Stop\n"},
        {"tlfail", "(OK/Quit/Stop/Auto/Help):", "\x03"},
        {"tlfail", "(OK/Quit/Stop/Auto/Help):", "\x04"},
        {"tlownfail", "(OK/Quit/Stop/Auto/Help):", "st\n"},
        {"tlownfail", "(OK/Quit/Stop/Auto/Help):", "\x03"},
        {"tlownfail", "(OK/Quit/Stop/Auto/Help):", "\x04"},
        {"tlask", "(OK/Quit/Stop/Auto/Help):", "Stop\n"},
        {"tlname", "Enter file name :", "quit\n"},
        {"tlname", "Enter file name :", "\n  \nquit\n"},
        {"tlname", "Enter file name :", "STOP\n"},
        {"tlname", "Enter file name :", "Quit\n"},
        {"tlname", "Enter file name :", "\x03"},
        {"tlname", "Enter file name :", "\n\x04"},
    };
    for (const char* name : {"echo", "log"})
        addInternalParameter(name, "OFF", 't', 0);
    initializeInterpreter();
    setNestedTerminalLoop(loopAfterStop);
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " answered " + c.keys);
        const std::string line = std::string(c.command) + "; tlsay same\n";
        const std::string said = std::string("\"") + c.command + "\" interrupted\r\n";
        const std::pair<const char*, const char*> steps[] = {
            {line.c_str(), c.question},
            {c.keys, said.c_str()},
            {"", "> "},
            {"tlsay alive\n", "\nalive\r\n"},
            {"", "> "},
        };
        ASSERT_NO_FATAL_FAILURE(play(steps));
    }
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
    EXPECT_EQ(seen.find("\nsame\r"), std::string::npos) << seen;
    EXPECT_TRUE(std::filesystem::is_empty(here.path())) << seen;
}

// One Ctrl-C is one stop: typed with the next line at once (the keys come together, as a quick
// typist's or a paste's do), at a question, during a computation or at the prompt, it stops what
// it stops, and the line typed after it runs at the fresh prompt.
TEST_F(TerminalAtAPty, OneCtrlCIsOneStopAndTheLineTypedAfterItRuns) {
    setNestedTerminalLoop(loopAfterStop);
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    const std::pair<const char*, const char*> steps[] = {
        {"tlask\n", "(OK/Quit/Stop/Auto/Help):"},
        {"\x03tlsay one\n", "\"tlask\" interrupted"},
        {"", "\none\r\n"},
        {"tlspin\n", "spinning"},
        {"\x03tlsay two\n", "spin stopped"},
        {"", "\ntwo\r\n"},
        {"tlsay dropped\x03tlsay three\n", "\nthree\r\n"},
        {"tlask\n", "(OK/Quit/Stop/Auto/Help):"},
        {"\x03tlsay four\n", "\nfour\r\n"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
    EXPECT_EQ(seen.find("\ndropped"), std::string::npos) << seen;
}

// Typed lines go into the line editor's history; empty ones do not.
TEST_F(TerminalAtAPty, TypedLinesGoIntoTheHistory) {
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    const std::pair<const char*, const char*> steps[] = {
        {"tlsay x\n", "\nx\r\n"},
        {"\n", "> "},
        {"tlhistory\n", "history: <tlsay x> <tlhistory>"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
}

TEST_F(TerminalAtAPty, CtrlCAtTheKeywordQuestionOfHelpLeavesItAtOnce) {
    start();
    ASSERT_TRUE(waitFor("> ")) << seen;
    const std::pair<const char*, const char*> steps[] = {
        {"help tlgroup\n", "Enter Keyword (empty line to leave) > "},
        {"alp\x03", "interrupted"},
        {"", "> "},
        {"tlsay alive\n", "\nalive\r\n"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    type("tlexit\n");
    EXPECT_EQ(exitCode(), 5) << seen;
    EXPECT_EQ(seen.find("Command syntax: Tlgroup Alpha"), std::string::npos) << seen;
}

// A terminal that goes away (the window closed) while a computation runs, and a signal to end
// (SIGTERM) while the prompt waits: the computation stops at its next check, nothing more is
// read, and the run ends by that signal with its output file in place, whole to its last line.
TEST_F(TerminalAtAPty, ARunEndedByItsTerminalOrASignalPutsItsOutputFileInPlace) {
    struct Case {
        int sig;
        bool spinning;
        const char* expected;
    };
    const Case cases[] = {
        {SIGHUP, true,
         "one\nspinning\nspin stopped\n\"tlspin\" interrupted\n"
         "Signal SIGHUP received; terminating\n"},
        {SIGTERM, false, "one\nSignal SIGTERM received; terminating\n"},
    };
    const testsupport::TempDir here;
    const std::string file = here.path() + "/out.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        std::ofstream(file) << "an earlier run\n";
        seen.clear();
        consumed = 0;
        start();
        ASSERT_TRUE(waitFor("> ")) << seen;
        type("tlfile " + file + "\n");
        type("tlsay one\n");
        ASSERT_TRUE(waitFor("\none\r\n")) << seen;
        if (c.spinning) {
            type("tlspin\n");
            ASSERT_TRUE(waitFor("spinning")) << seen;
            close(master);
            master = -1;
        } else {
            ASSERT_TRUE(waitFor("> ")) << seen;
            kill(child, c.sig);
        }
        EXPECT_EQ(exitCode(), -c.sig) << seen;
        std::ifstream in(file);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(text.substr(0, text.rfind("CPU time used")), c.expected);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(here.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

} // namespace
