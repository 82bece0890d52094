#include "base/Terminal.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"

#include "StopMoments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <stdio_ext.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

long fakeMicroseconds = 0;
std::clock_t fakeClock() {
    return fakeMicroseconds;
}
void setSeconds(double s) {
    fakeMicroseconds = static_cast<long>(s * 1000000.0);
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Interactive terminal with output on and a processor clock the test moves by hand.
class Terminal : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetBaseState();
        addInternalParameter("interactive", "OFF", 't', 0);
        addInternalParameter("math", "OFF", 't', 0);
        interactive = static_cast<int*>(getIntParPointer("interactive"));
        initializeTerminal();
        *interactive = 1;
        TerminalOutputOn();
        setProcessorClock(fakeClock);
        setSeconds(0);
    }
    void TearDown() override {
        setProcessorClock(nullptr);
        input.reset();
        testsupport::resetBaseState();
    }
    void feedStdin(const std::string& text) {
        input.reset();
        input.emplace(text);
    }
    int ask(const char* b1, const char* b2, const char* b3) {
        return NXRunAlertPanel("Question", "Message text", b1, b2, b3);
    }
    // Runs n steps and returns the number of the first step that asked to stop, or 0.
    int steps(int n) {
        for (int i = 1; i <= n; ++i)
            if (incrementProgressInfo())
                return i;
        return 0;
    }
    int* interactive = nullptr;
    std::optional<testsupport::StdinText> input;
};

// ---------------------------------------------------------------- questions

// An answer read from no terminal (piped in) is written after the question, which no terminal
// ended with the answer typed.
TEST_F(Terminal, QuestionListsItsAlternatives) {
    feedStdin("c\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Continue", "Ignore", "Quit"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Message text\a\n(Continue/Ignore/Scroll/Quit/Stop/Auto/Help):c\n");
}

TEST_F(Terminal, AnswersAreCaseInsensitivePrefixes) {
    struct Case {
        const char* b1;
        const char* b2;
        const char* b3;
        const char* answer;
        int result;
    } cases[] = {
        {"Continue", "Ignore", "Quit", "q", -1},
        {"Continue", "Ignore", "Quit", "IGN", 0},
        {"Continue", "Ignore", "Quit", "CoNt", 1},
        {"No", "Yes", "Quit", "y", 0},
        {"No", "Yes", "Quit", "n", 1},
        {"Yes", "No", "Set repetition rate", "se", -1},
        {"OK", "Explain", nullptr, "e", 0},
    };
    for (const Case& c : cases) {
        feedStdin(std::string(c.answer) + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ask(c.b1, c.b2, c.b3), c.result) << c.answer;
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(Terminal, EmptyAnswerIsAmbiguous) {
    feedStdin("\nquit\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Continue", "Ignore", "Quit"), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Answer ambiguous; please try again\n");
}

TEST_F(Terminal, HelpListsEveryAlternative) {
    feedStdin("help\nyes\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Yes", "No", "Quit"), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Enter one of the alternatives\n"
                       "    Yes:            Yes\n"
                       "    No:             No\n"
                       "    Quit:           Exit program\n"
                       "    Stop:           Interrupt execution and return to command line\n"
                       "    Auto:           Auto-select first answer to all questions\n"
                       "    Help:           Show this list\n"
                       "\n"),
              std::string::npos);
}

TEST_F(Terminal, TenFailedAnswersStillAllowTheEleventh) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "zz\n";
    feedStdin(text + "no\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Yes", "No", "Quit"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "Invalid input\nPlease enter one of the following alternatives\n"), 10);
}

using TerminalDeathTest = Terminal;

TEST_F(TerminalDeathTest, ElevenFailedAnswersEndTheProgram) {
    std::string invalid, helps;
    for (int i = 0; i < 11; ++i)
        invalid += "xx\n";
    for (int i = 0; i < 10; ++i)
        helps += "h\n";
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {{"invalid", invalid}, {"help", helps + "zz\n"}};
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                feedStdin(c.input);
                dup2(2, 1);
                ask("Continue", "Ignore", "Quit");
            },
            testing::ExitedWithCode(8), "Too many invalid answers; execution terminated\n")
            << c.name;
    }
}

// Where the input has ended nobody can answer: the question is asked once and ends as Ctrl-C
// ends it, with its answer that stops or declines and the command stopped (declining may carry it
// on: the next candidate offered), or else with the answer a run without questions takes. While a
// stop waits for a result to be made whole, the question takes that answer, and the stop comes
// once the result is whole. The words say that the command stops: "Stop" where it is offered,
// else the answer taken and that the command stops.
TEST_F(Terminal, EndOfInputEndsAQuestionAtOnce) {
    struct Case {
        std::vector<const char*> alternatives; // "Help" last, as the panel builds them
        std::vector<int> responses;
        bool deferred;
        int result;
        const char* taken;
        bool stops;
    } cases[] = {
        {{"Yes", "No", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -1, -5, -6, 0},
         false,
         0,
         "Stop",
         true},
        {{"No", "Yes", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -1, -5, -6, 0},
         false,
         1,
         "Stop",
         true},
        {{"Yes", "No", "Auto", "Help"}, {1, 0, -6, 0}, false, 0, "No; the command stops", true},
        {{"Yes", "No", "Auto", "Help"}, {1, 0, -6, 0}, true, 1, "Yes; the command stops", true},
        {{"OK", "Ignore", "Scroll", "Interrupt", "Auto", "Help"},
         {1, 0, -4, -1, -6, 0},
         false,
         -1,
         "Interrupt",
         true},
        {{"Continue", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -4, -1, -5, -6, 0},
         false,
         -5,
         "Stop",
         true},
        {{"OK", "Ignore", "Scroll", "Auto", "Help"}, {1, 0, -4, -6, 0}, false, 1, "OK", false},
        {{"Yes", "No", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -1, -5, -6, 0},
         true,
         1,
         "Stop",
         true},
        {{"OK", "Quit", "Stop", "Auto", "Help"}, {1, 0, -5, -6, 0}, true, 1, "Stop", true},
        {{"OK", "Ignore", "Scroll", "Auto", "Help"}, {1, 0, -4, -6, 0}, true, 1, "OK", false},
    };
    for (const Case& c : cases) {
        feedStdin("");
        std::optional<DeferredStop> whole;
        if (c.deferred)
            whole.emplace();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int options = static_cast<int>(c.alternatives.size()) - 1;
        EXPECT_EQ(getErrorResponse(c.alternatives.data(), c.responses.data(), "Go on?", options),
                  c.result)
            << c.taken;
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(countOf(err, "Go on?"), 1) << err;
        EXPECT_NE(err.find(std::string("Help):end of input; taken as ") + c.taken + "\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("Invalid input"), std::string::npos) << err;
        if (c.deferred) {
            EXPECT_EQ(stopSignal, 0) << "no stop before the result is whole";
        }
        whole.reset();
        EXPECT_EQ(stopSignal != 0, c.stops) << c.taken << (c.deferred ? ", deferred" : "");
        EXPECT_EQ(commandEnding(), c.stops) << c.taken;
        clearStop();
        clearInterrupt();
    }
}

// The keys of the line given back to the terminal loop, up to the end of what waits.
std::string givenBack() {
    std::string line;
    for (int c; (c = takeGivenBackKey()) != EOF;)
        line += static_cast<char>(c);
    return line;
}

// Lines piped in at the prompt are a job's: a question takes a line only where it is one of its
// answers. Any other line (none, more than one, long) is the job's next command line: the
// question takes what the end of input takes, says so once, and gives the whole line back to the
// terminal loop; a question asked before the loop took it reads nothing, and the line after it
// waits in the input.
TEST_F(Terminal, APipedLineThatIsNoAnswerIsTheNextCommand) {
    const std::string longLine = "print " + std::string(200, 'x');
    struct Case {
        std::vector<const char*> alternatives; // "Help" last, as the panel builds them
        std::vector<int> responses;
        std::string line;
        int result;
        std::string said; // after the question; empty where the line is an answer
        bool stops;
    } cases[] = {
        {{"Yes", "No", "Auto", "Help"},
         {1, 0, -6, 0},
         "print 5",
         0,
         "\"print 5\" is no answer; taken as No; the command stops",
         true},
        {{"Continue", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -4, -1, -5, -6, 0},
         "finish",
         -5,
         "\"finish\" is no answer; taken as Stop",
         true},
        {{"OK", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -4, -1, -5, -6, 0},
         longLine,
         -5,
         "\"print " + std::string(51, 'x') + "...\" is no answer; taken as Stop",
         true},
        {{"OK", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -4, -1, -5, -6, 0},
         "ig",
         0,
         "",
         false},
    };
    setPromptLinesPiped(true);
    for (const Case& c : cases) {
        feedStdin(c.line + "\nnext\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int options = static_cast<int>(c.alternatives.size()) - 1;
        EXPECT_EQ(getErrorResponse(c.alternatives.data(), c.responses.data(), "Go on?", options),
                  c.result)
            << c.line;
        // Asked again before the loop took the line: nothing is read.
        const int again = c.said.empty() ? 0
                                         : getErrorResponse(c.alternatives.data(),
                                                            c.responses.data(), "Again?", options);
        std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(err.find("Invalid input"), std::string::npos) << err;
        if (c.said.empty()) {
            EXPECT_EQ(givenBack(), "") << c.line;
        } else {
            EXPECT_EQ(countOf(err, " is no answer"), 1) << err;
            EXPECT_NE(err.find("Help):" + c.line + "\n" + c.said + "\n"), std::string::npos)
                << err;
            EXPECT_NE(err.find("Again?\a\n"), std::string::npos) << err;
            EXPECT_NE(err.find("no answer piped; taken as"), std::string::npos) << err;
            EXPECT_EQ(again, c.result) << c.line;
            EXPECT_EQ(givenBack(), c.line + "\n");
        }
        EXPECT_EQ(commandEnding(), c.stops) << c.line;
        char rest[20];
        EXPECT_STREQ(getstring(rest, sizeof rest), "next") << c.line;
        clearStop();
        clearInterrupt();
    }
}

// A line piped in that gives no command (empty, blanks, a "#" comment, a "%" comment alone) is
// passed over by a question as by the prompt: the answer is the next line that says something, and
// every line read is counted, so that a later failure names its line right. Where nothing but such
// lines is left, the question finds the end of the input.
TEST_F(Terminal, PipedLinesThatGiveNoCommandArePassedOverByAQuestion) {
    const char* const alternatives[] = {"OK", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"};
    const int responses[] = {1, 0, -4, -1, -5, -6, 0};
    setPromptLinesPiped(true);
    const struct {
        std::string lines;
        int result;
        int read;
        const char* said;
    } cases[] = {
        {"\n# a note\n   \n% aside\n  %\nig\nnext\n", 0, 6, "Help):ig\n"},
        {"\n#\n\n", -5, 3, "Help):end of input; taken as Stop\n"},
        {"# last, without a line feed", -5, 1, "Help):end of input; taken as Stop\n"},
        // Blanks before "#" make a command ("#", not known): no answer, the next command.
        {"  # x\nig\n", -5, 1, "Help):  # x\n\"  # x\" is no answer; taken as Stop\n"},
        // Tabs are white space as blanks are: a line of them gives no command.
        {"\t\n \t\n\t% aside\nig\n", 0, 4, "Help):ig\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        feedStdin(c.lines);
        const int before = linesPipedAsAnswers();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(getErrorResponse(alternatives, responses, "Go on?", 6), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(linesPipedAsAnswers() - before, c.read);
        EXPECT_EQ(err.find("Invalid input"), std::string::npos) << err;
        while (takeGivenBackKey() != EOF) {
        }
        clearStop();
        clearInterrupt();
    }
}

// A question reads a line piped in as a command file reads it: a "%" comment after the answer and
// white space around it are no part of it. A line holding a zero byte answers nothing, not even
// with its head: it is shown whole, and given back whole for the prompt to refuse. At a terminal
// it is asked again.
TEST_F(Terminal, APipedAnswerIsReadAsACommandFileReadsALine) {
    const char* const alternatives[] = {"OK", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"};
    const int responses[] = {1, 0, -4, -1, -5, -6, 0};
    const std::string zero("Ign\0ore", 7);
    const struct {
        std::string line;
        int result;
        const char* said; // after the question's alternatives
        std::string back;
    } cases[] = {
        {"Ignore   % go on", 0, "Help):Ignore   % go on\n", ""},
        {"\tig\t% go on", 0, "Help):\tig\t% go on\n", ""},
        {" Ignore", 0, "Help): Ignore\n", ""},
        {"Ignore \t", 0, "Help):Ignore \t\n", ""},
        {"stop % enough", -5, "Help):stop % enough\n", ""},
        {zero, -5, "Help):Ign\\x00ore\n\"Ign\\x00ore\" is no answer; taken as Stop\n", zero + "\n"},
    };
    setPromptLinesPiped(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        feedStdin(c.line + "\nnext\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(getErrorResponse(alternatives, responses, "Go on?", 6), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(givenBack(), c.back);
        clearStop();
        clearInterrupt();
    }
    setPromptLinesPiped(false);
    feedStdin(zero + "\nig\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(getErrorResponse(alternatives, responses, "Go on?", 6), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("please try again"), std::string::npos);
    EXPECT_EQ(givenBack(), "");
    EXPECT_FALSE(commandEnding());
}

TEST_F(Terminal, AutoTurnsInteractiveOffAndTakesTheDefault) {
    feedStdin("AUTO\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Yes", "No", "Quit"), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(*interactive, 0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Yes", "No", "Quit"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Message text\nNon-interactive mode; Assuming default answer: Yes\n");
}

TEST_F(Terminal, OkAloneIsNeverAsked) {
    feedStdin("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("OK", nullptr, nullptr), 1);
    EXPECT_EQ(ask("OK", nullptr, "Quit"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Message text\nMessage text\n");
}

TEST_F(TerminalDeathTest, ScrollSilencesLaterQuestions) {
    EXPECT_EXIT(
        {
            // A question asked after "Scroll" would read "ignore" and give 0.
            feedStdin("s\nsc\nignore\n");
            testing::internal::CaptureStdout();
            bool ok = ask("Continue", "Ignore", "Quit") == -4;
            ok = ok &&
                 testing::internal::GetCapturedStdout() == "Answer ambiguous; please try again\n";
            ok = ok && ask("Continue", "Ignore", "Quit") == 1;
            std::exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(TerminalDeathTest, BackgroundModeShowsOnlyTheNotice) {
    EXPECT_EXIT(
        {
            setBackground(1);
            *interactive = 0;
            testing::internal::CaptureStdout();
            bool ok = ask("Continue", "Quit", nullptr) == 1;
            ok = ok && testing::internal::GetCapturedStdout() ==
                           "Non-interactive mode; Assuming default answer: Continue\n";
            std::exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// The command left for the nested loop never ends its displays: each one running ends at the
// stop, the innermost first, saying that it was interrupted and naming nothing else; the next
// command's display is one of its own.
TEST_F(TerminalDeathTest, StopEndsEveryDisplayAsInterruptedAndEntersTheTerminalLoop) {
    EXPECT_EXIT(
        {
            feedStdin("stop\n");
            dup2(2, 1);
            setNestedTerminalLoop([] {
                std::fprintf(stderr, "nested loop, display running: %d\n", isRunningModal);
                startProgressInfo("Next", 5000, 1);
                stopProgressInfo("Next");
                std::exit(0);
            });
            startProgressInfo("Outer", 5000, 1);
            startProgressInfo("Inner", 5000, 1);
            ask("Continue", "Ignore", "Quit");
        },
        testing::ExitedWithCode(0),
        "Help\\):stop\n[ \r]*Inner interrupted; Total time +[0-9.]+ sec\\.\n[ \r]*"
        "Outer interrupted; Total time +[0-9.]+ sec\\.\nnested loop, display running: 0\n"
        "[ \r]*Next started[ \r]*Next completed; Total time +[0-9.]+ sec\\.\n");
}

// The answer "Stop" leaves the command for a nested terminal loop that never returns to it: what
// the command undoes at its end is undone before the loop takes over, the newest first, and only
// what is still in force.
TEST_F(TerminalDeathTest, StopUndoesWhatTheRunningCommandChangedBeforeTheNestedLoop) {
    EXPECT_EXIT(
        {
            feedStdin("stop\n");
            dup2(2, 1);
            setNestedTerminalLoop([] {
                std::fprintf(stderr, "nested loop\n");
                std::exit(0);
            });
            const UndoneAtStop outer([] { std::fprintf(stderr, "outer undone\n"); });
            {
                const UndoneAtStop ended([] { std::fprintf(stderr, "ended undone\n"); });
            }
            const UndoneAtStop inner([] { std::fprintf(stderr, "inner undone\n"); });
            ask("No", "Yes", "Quit");
        },
        testing::ExitedWithCode(0),
        "\\(No/Yes/Quit/Stop/Auto/Help\\):stop\ninner undone\nouter undone\nnested loop\n");
}

// What the command left for the nested loop reads and writes is let go before the loop takes
// over, as what it holds is: no descriptor of its files stays open at the prompt.
TEST_F(TerminalDeathTest, StopClosesTheFilesTheCommandHasOpenBeforeTheNestedLoop) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/models";
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fputs("line\n", made);
    std::fclose(made);
    static std::string opened;
    opened = file;
    EXPECT_EXIT(
        {
            feedStdin("stop\n");
            dup2(2, 1);
            setNestedTerminalLoop([] {
                int left = 0;
                for (int fd = 0; fd < 1024; fd++) {
                    char link[4096];
                    const std::string at = "/proc/self/fd/" + std::to_string(fd);
                    const ssize_t n = readlink(at.c_str(), link, sizeof link);
                    left += n > 0 && std::string(link, static_cast<std::size_t>(n)) == opened;
                }
                std::fprintf(stderr, "nested loop, descriptors of the file: %d\n", left);
                std::exit(0);
            });
            FileReader reader(opened);
            int error = 0;
            const int fd = openFileToWrite(opened, WriteOpen::Append, &error);
            const UndoneAtStop atStop([fd] {
                std::fprintf(stderr, "undone, file open: %d\n", fcntl(fd, F_GETFD) != -1);
            });
            ask("OK", "Quit", nullptr);
        },
        testing::ExitedWithCode(0),
        "undone, file open: 1\nnested loop, descriptors of the file: 0\n");
}

// A command that stops itself at "Stop" (it closes its files) ends as it would at any other
// answer: nothing is undone at the question.
TEST_F(Terminal, StopUnderOwnStopHandlingUndoesNothingAtTheQuestion) {
    int undone = 0;
    {
        OwnStopHandling own;
        const UndoneAtStop atStop([&] { ++undone; });
        feedStdin("stop\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ask("No", "Yes", "Quit"), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(undone, 0);
    }
    EXPECT_EQ(undone, 0);
    clearStop();
}

// A command that runs command lines of its own names the stop whatever it ran inside: the
// outermost naming holds, once per stop, and none is left over for the commands typed after it.
TEST_F(Terminal, AStopIsNamedAfterTheCommandTyped) {
    testing::internal::CaptureStdout();
    {
        const StopNamedAs typed("\"scan hodge_numbers\"");
        const StopNamedAs inner("\"scan simple_current_invariants\"");
        stopSignal = 1;
        announceStop("\"account heterotic\"");
        announceStop("Scanning subgroups");
        clearStop();
        stopSignal = 1;
        announceStop("Scanning subgroups");
        clearStop();
    }
    stopSignal = 1;
    announceStop("\"branescan\"");
    clearStop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\"scan hodge_numbers\" interrupted\nScanning subgroups interrupted\n"
              "\"branescan\" interrupted\n");
}

// A stopped command's status line is none of the next command's: the next one's first status
// line stands on a line of its own, without a repeat count, as in a new process. Without a stop
// the count goes on.
TEST_F(Terminal, AStopEndsTheRepeatCountOfTheStatusLine) {
    struct Case {
        const char* id;
        int stop;
        const char* next;
    } cases[] = {{"Stopped: ", 1, "\nStopped: 1\r"}, {"Not stopped: ", 0, "Not stopped: 1 [2]\r"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        PrintNoRepeat(c.id, "1");
        PrintNoRepeat(c.id, "1");
        stopSignal = c.stop;
        clearStop();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n" + std::string(c.id) + "1\r" + c.id + "1 [1]\r");
        testing::internal::CaptureStdout();
        PrintNoRepeat(c.id, "1");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.next) << c.id;
    }
}

// The answer "Stop" leaves the command for the nested loop: the loop's commands show their status
// lines as a new process does.
TEST_F(TerminalDeathTest, TheAnswerStopEndsTheRepeatCountOfTheStatusLine) {
    EXPECT_EXIT(
        {
            feedStdin("stop\n");
            dup2(2, 1);
            setNestedTerminalLoop([] {
                PrintNoRepeat("Candidates so far: ", "1");
                std::fflush(stdout);
                std::exit(0);
            });
            PrintNoRepeat("Candidates so far: ", "1");
            PrintNoRepeat("Candidates so far: ", "1");
            ask("No", "Yes", "Quit");
        },
        testing::ExitedWithCode(0), "Candidates so far: 1 \\[1\\]\r.*\nCandidates so far: 1\r$");
}

TEST_F(Terminal, HelpLinesOfUnknownAnswers) {
    EXPECT_STREQ(errorHelpText("Cancel"),
                 "Cancel:              -- No further information available -- ");
    EXPECT_STREQ(errorHelpText("Set repetition rate"),
                 "Set rep. rate:  Set rate N at which message repeats\n"
                 "                    (To reset N to 1 use \"reset errors\")");
    EXPECT_STREQ(errorHelpText("ok"), "ok:              -- No further information available -- ");
}

// ---------------------------------------------------------------- progress display

TEST_F(Terminal, ResetDropsTheDisplaysAndTheBindings) {
    resetTerminalState();
    const std::uint32_t before = testsupport::allocatedTo("WorkSpace");
    initializeTerminal();
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 1e6, 1);
    startProgressInfo("Inner", 1e6, 1);
    steps(10);
    stopSignal = 1;
    testing::internal::GetCapturedStdout();
    ASSERT_GT(testsupport::allocatedTo("WorkSpace"), before);

    resetTerminalState();
    EXPECT_EQ(testsupport::allocatedTo("WorkSpace"), before);
    EXPECT_EQ(getProgressInfo(), 0);
    EXPECT_EQ(isRunningModal, 0);
    EXPECT_EQ(stopSignal, 0);
    // Unbound, the terminal asks nothing although "interactive" is on.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("Yes", "No", "Quit"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Message text\nNon-interactive mode; Assuming default answer: Yes\n");
}

TEST_F(Terminal, TwoThousandStepsShowNothing) {
    testing::internal::CaptureStdout();
    startProgressInfo("Short", 2000, 1);
    EXPECT_EQ(steps(2000), 0);
    EXPECT_EQ(getProgressInfo(), 0);
    stopProgressInfo("Short");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(isRunningModal, 0);
}

TEST_F(Terminal, LongerLoopShowsStartPercentagesAndCompletion) {
    testing::internal::CaptureStdout();
    startProgressInfo("Long", 2001, 1);
    EXPECT_EQ(isRunningModal, 1);
    EXPECT_EQ(steps(2001), 0);
    int reached = getProgressInfo();
    stopProgressInfo("Long");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Long started\r", 0), 0u);
    EXPECT_GE(reached, 90);
    EXPECT_LE(reached, 100);
    EXPECT_EQ(countOf(out, "; Progress: "), reached);
    EXPECT_NE(out.find("\rLong; Progress: 1%; Estimated remaining time:    0.00 sec\r"),
              std::string::npos);
    std::string last = "Long completed; Total time    0.00 sec.\n";
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
    EXPECT_EQ(isRunningModal, 0);
}

TEST_F(Terminal, RemainingTimeScalesWithThePercentageLeft) {
    testing::internal::CaptureStdout();
    startProgressInfo("Est", 10000, 0);
    steps(100); // the time checks at 10 and 100 see no time passing
    setSeconds(1.0);
    for (int i = 0; i < 200 && getProgressInfo() == 0; ++i)
        incrementProgressInfo();
    EXPECT_EQ(getProgressInfo(), 1);
    stopProgressInfo("Est");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Est; Progress: 1%; Estimated remaining time:   99.00 sec"),
              std::string::npos);
    EXPECT_EQ(out.find("Expected total time"), std::string::npos);
}

TEST_F(Terminal, LongLoopAsksToContinueAndNoStopsIt) {
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 5000, 0);
    startProgressInfo("Q", 1e6, 1);
    EXPECT_EQ(steps(10), 0);
    setSeconds(2.0);
    feedStdin("no\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(steps(1000), 90); // the time check at step 100
    std::string err = testing::internal::GetCapturedStderr();
    // 2 s for the 90 steps since the check of step 10: 22,220 s for the rest.
    EXPECT_NE(err.find("Process: Q; Expected total time 22222.00 sec. Continue?"),
              std::string::npos);
    EXPECT_EQ(stopSignal, 1);
    EXPECT_EQ(isRunningModal, 1); // the outer display is current again
    // The loop ends its display as usual: the answer ended it already, and the outer display is
    // left to its own end.
    stopProgressInfo("Q");
    EXPECT_EQ(isRunningModal, 1);
    stopProgressInfo("Outer");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Q interrupted; Total time    2.00 sec.\n"), std::string::npos);
    EXPECT_EQ(out.find("Process mismatch"), std::string::npos) << out;
    EXPECT_NE(out.find("Outer completed"), std::string::npos) << out;
    EXPECT_EQ(isRunningModal, 0);
}

// While a result is made whole, "No" or "Stop" at "Continue?" waits for its end: the loop runs on
// to its last step and the stop is requested after the deferral.
TEST_F(Terminal, AStopAnsweredAtContinueWhileDeferredWaitsForTheResult) {
    for (const char* answer : {"No\n", "Stop\n"}) {
        OwnStopHandling own;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int stoppedAt = -1;
        {
            DeferredStop whole;
            startProgressInfo("Q", 1000000, 1);
            steps(10);
            setSeconds(2.0);
            feedStdin(answer);
            stoppedAt = steps(1000);
            EXPECT_EQ(stopSignal, 0) << answer;
            stopProgressInfo("Q");
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stoppedAt, 0) << answer;
        EXPECT_NE(err.find("Continue?"), std::string::npos) << err;
        EXPECT_NE(out.find("Q completed"), std::string::npos) << answer << out;
        EXPECT_EQ(stopSignal, 1) << answer;
        clearStop();
        setSeconds(0);
    }
}

// The work before the first step (1.5 s of set-up here) is no step: the steps that follow take no
// time, and a loop of a million of them is neither said to take 150000 s at the check of step 10
// nor to need 148.5 s more at its first percent.
TEST_F(Terminal, SetUpBeforeTheFirstStepIsLeftOutOfTheEstimate) {
    testing::internal::CaptureStdout();
    startProgressInfo("Setup", 1e6, 1);
    setSeconds(1.5);
    feedStdin("no\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(steps(1000000), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Continue?"), std::string::npos) << err;
    EXPECT_EQ(stopSignal, 0);
    stopProgressInfo("Setup");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Setup; Progress: 1%; Estimated remaining time:    0.00 sec"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Setup completed; Total time    1.50 sec.\n"), std::string::npos) << out;
}

// Steps of like cost after the set-up: 2 s for the 900 steps since the check of step 100 give
// 2,220 s for the rest of the million, and the question adds the 3.5 s spent so far.
TEST_F(Terminal, EstimateAfterASetUpComesFromTheSteps) {
    testing::internal::CaptureStdout();
    startProgressInfo("Slow", 1e6, 1);
    setSeconds(1.5);
    feedStdin("no\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(steps(100), 0); // step time is still below a second at the checks of 10 and 100
    setSeconds(3.5);
    EXPECT_EQ(steps(1000), 900); // the check at step 1000
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Process: Slow; Expected total time 2223.50 sec. Continue?"),
              std::string::npos)
        << err;
    EXPECT_EQ(stopSignal, 1);
    testing::internal::GetCapturedStdout();
}

// A sum over a large product whose first term fills the coefficients that every later term
// reads: 28 s for the first of 9,399 terms and 1 ms for each other one, 37 s in all, asks
// nothing (taken for the cost of a step, the first term made it 26,000 s); 30 s and then 2 ms
// for each of a million terms, 2,030 s in all, asks with about that figure (not 3,000,000 s).
TEST_F(Terminal, AnExpensiveFirstStepIsNoMeasureOfTheOthers) {
    struct Case {
        double first, each, total;
        bool asks;
    } cases[] = {{28.0, 0.001, 9399, false}, {30.0, 0.002, 1e6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " s, then " << c.each << " s a step");
        const double whole = c.first + (c.total - 1) * c.each;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        feedStdin("no\n");
        setSeconds(0);
        startProgressInfo("Sum", c.total, 1);
        double now = 0.0;
        int stoppedAt = 0;
        // The checks of steps 10, 100 and 1000 come before the first percent of the million.
        for (int i = 1; i <= std::min(c.total, 20000.0) && stoppedAt == 0; ++i) {
            if (incrementProgressInfo())
                stoppedAt = i;
            now += i == 1 ? c.first : c.each;
            setSeconds(now);
        }
        if (stoppedAt == 0)
            stopProgressInfo("Sum");
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        const std::size_t at = err.find("Process: Sum; Expected total time ");
        EXPECT_EQ(at != std::string::npos, c.asks) << err;
        if (at != std::string::npos) {
            const double estimate = std::atof(err.c_str() + at + 34);
            EXPECT_GT(estimate, whole / 2) << err;
            EXPECT_LT(estimate, whole * 2) << err;
            EXPECT_EQ(stoppedAt, 1000);
        }
        clearStop();
    }
}

TEST_F(Terminal, AnswerYesGoesOnWithoutAskingAgain) {
    testing::internal::CaptureStdout();
    startProgressInfo("Y", 1e6, 1);
    steps(10);
    setSeconds(2.0);
    feedStdin("yes\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(steps(200000), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "Continue?"), 1);
    EXPECT_EQ(stopSignal, 0);
    stopProgressInfo("Y");
    testing::internal::GetCapturedStdout();
}

TEST_F(Terminal, NoQuestionOnceAPercentageWasShown) {
    testing::internal::CaptureStdout();
    startProgressInfo("Late", 1e6, 1);
    EXPECT_EQ(steps(10001), 0); // past the first percent with no time passing
    EXPECT_EQ(getProgressInfo(), 1);
    setSeconds(2.0);
    feedStdin("no\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(steps(100000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Continue?"), std::string::npos);
    stopProgressInfo("Late");
    testing::internal::GetCapturedStdout();
}

TEST_F(Terminal, DisplayThatMayNotAskPrintsTheEstimate) {
    testing::internal::CaptureStdout();
    startProgressInfo("NI", 1e6, 0);
    steps(10);
    setSeconds(2.0);
    EXPECT_EQ(steps(100), 0);
    stopProgressInfo("NI");
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Process: NI; Expected total time 22222.00 sec\n"),
              std::string::npos);
}

TEST_F(Terminal, NestedTimeIsLeftOutOfTheEstimateButNotTheTotal) {
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 1e6, 0);
    startProgressInfo("Inner", 5000, 0);
    setSeconds(5.0);
    stopProgressInfo("Inner");
    EXPECT_EQ(steps(100), 0); // checks at 10 and 100 see 0 s of the outer loop's own
    setSeconds(6.0);
    stopProgressInfo("Outer");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Inner completed; Total time    5.00 sec.\n"), std::string::npos);
    EXPECT_NE(out.find("Outer completed; Total time    6.00 sec.\n"), std::string::npos);
    EXPECT_EQ(out.find("Expected total time"), std::string::npos);
    EXPECT_EQ(out.find("mismatch"), std::string::npos);
}

// 9 s in a nested display, then 1 s of the outer loop's own for its first percent: 99 s remain.
TEST_F(Terminal, RemainingTimeLeavesNestedTimeOut) {
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 10000, 0);
    startProgressInfo("Inner", 5000, 0);
    setSeconds(9.0);
    stopProgressInfo("Inner");
    EXPECT_EQ(steps(100), 0);
    setSeconds(10.0);
    for (int i = 0; i < 200 && getProgressInfo() == 0; ++i)
        incrementProgressInfo();
    EXPECT_EQ(getProgressInfo(), 1);
    stopProgressInfo("Outer");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Outer; Progress: 1%; Estimated remaining time:   99.00 sec"),
              std::string::npos)
        << out;
}

TEST_F(Terminal, DisplayInsideAQuietOneNestsAboveIt) {
    testing::internal::CaptureStdout();
    startProgressInfo("Quiet", 100, 0);
    startProgressInfo("Loud", 5000, 0);
    stopProgressInfo("Loud");
    EXPECT_EQ(isRunningModal, 1);
    stopProgressInfo("Quiet");
    EXPECT_EQ(isRunningModal, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Loud completed"), std::string::npos);
    EXPECT_EQ(out.find("Quiet"), std::string::npos);
}

TEST_F(Terminal, MismatchedStopIsReportedAndStillStops) {
    testing::internal::CaptureStdout();
    startProgressInfo("A", 5000, 0);
    stopProgressInfo("B");
    stopProgressInfo("B"); // nothing is running any more
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Process mismatch: B <---> A\nA completed; Total time"), std::string::npos);
    EXPECT_EQ(countOf(out, "completed"), 1);
}

TEST_F(Terminal, NothingIsShownWhileTerminalOutputIsOff) {
    TerminalOutputOff();
    testing::internal::CaptureStdout();
    startProgressInfo("Off", 5000, 0);
    steps(5000);
    stopProgressInfo("Off");
    EXPECT_EQ(ProgressPrint("status %d\n", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(isRunningModal, 0);
}

// A command run as a function captures its output as a value; the display stays on the terminal.
TEST_F(Terminal, ProgressLinesStayOutOfACapturedValue) {
    returnBufferOn();
    testing::internal::CaptureStdout();
    startProgressInfo("Captured", 5000, 0);
    steps(5000);
    stopProgressInfo("Captured");
    std::string out = testing::internal::GetCapturedStdout();
    std::string captured(getReturnBuffer(), getReturnPointer());
    returnBufferOff();
    EXPECT_EQ(captured, "");
    EXPECT_EQ(out.rfind("Captured started\r", 0), 0u);
    // One percent of 5000 steps is a line every 51 steps: 98 lines.
    EXPECT_EQ(countOf(out, "Captured; Progress: "), 98);
    EXPECT_NE(out.find("Captured completed; Total time"), std::string::npos);
}

TEST_F(Terminal, WipingWritesBlanksOverTheStandingLine) {
    testing::internal::CaptureStdout();
    setLineLen(5);
    stopModal();
    clearProgressLine();
    startModal();
    clearProgressLine();
    clearProgressLine();
    stopModal();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "      \r");
}

// ---------------------------------------------------------------- Ctrl-C

using testsupport::InterruptHandler;

TEST_F(Terminal, CtrlCStopsTheRunningLoopAndEveryEnclosingOneAndTheProcessGoesOn) {
    InterruptHandler handler;
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 5000, 1);
    startProgressInfo("Inner", 1e6, 1);
    EXPECT_EQ(steps(100), 0);
    std::raise(SIGINT);
    EXPECT_EQ(stopSignal, 1);
    EXPECT_EQ(interruptRequested(), 1);
    // The inner display stops at its next step, the outer one at its own next step.
    EXPECT_EQ(steps(10), 1);
    EXPECT_EQ(isRunningModal, 1);
    EXPECT_EQ(steps(10), 1);
    EXPECT_EQ(isRunningModal, 0);
    // Stopping after the stop, as loops do on their way out, changes nothing.
    stopProgressInfo("Outer");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Inner interrupted; Total time"), std::string::npos) << out;
    EXPECT_NE(out.find("Outer interrupted; Total time"), std::string::npos) << out;
    EXPECT_EQ(out.find("completed"), std::string::npos) << out;
    EXPECT_EQ(out.find("Process mismatch"), std::string::npos) << out;

    // A loop that starts while the stop is still asked for ends at its first step.
    startProgressInfo("Later", 100, 0);
    EXPECT_EQ(steps(5), 1);
    stopSignal = 0;
    clearInterrupt();
    EXPECT_EQ(interruptRequested(), 0);
    startProgressInfo("Again", 100, 0);
    EXPECT_EQ(steps(100), 0);
    stopProgressInfo("Again");
}

// Standard input is an empty pipe while the scope lasts, and Ctrl-C reaches this thread every
// 50 ms until finish(). A read that ignores Ctrl-C gets the fallback line after two seconds, so a
// question that sits out Ctrl-C is answered and never hangs the test.
class InterruptedInput {
public:
    explicit InterruptedInput(std::string fallback)
        : saved_(dup(STDIN_FILENO)), target_(pthread_self()), fallback_(std::move(fallback)) {
        if (pipe(fds_) != 0) {
            ADD_FAILURE() << "cannot make a pipe";
            return;
        }
        __fpurge(stdin);
        dup2(fds_[0], STDIN_FILENO);
        std::clearerr(stdin);
        sender_ = std::thread([this] {
            for (int k = 0; k < 40 && !done_; ++k) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (!done_)
                    pthread_kill(target_, SIGINT);
            }
            if (!done_)
                type(fallback_ + "\n");
        });
    }
    ~InterruptedInput() {
        finish();
        __fpurge(stdin);
        dup2(saved_, STDIN_FILENO);
        std::clearerr(stdin);
        close(saved_);
        close(fds_[0]);
        close(fds_[1]);
    }
    InterruptedInput(const InterruptedInput&) = delete;
    InterruptedInput& operator=(const InterruptedInput&) = delete;
    void finish() {
        done_ = true;
        if (sender_.joinable())
            sender_.join();
    }
    void type(const std::string& text) const {
        if (write(fds_[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ADD_FAILURE() << "cannot write to the pipe";
    }

private:
    int saved_;
    int fds_[2] = {-1, -1};
    pthread_t target_;
    std::string fallback_;
    std::atomic<bool> done_{false};
    std::thread sender_;
};

// Ctrl-C that comes after the last check for it but before the read has begun still ends the
// read at once (it would otherwise wait for a line that never comes), and the input is left
// blocking as it was.
TEST_F(TerminalDeathTest, CtrlCJustBeforeTheReadEndsItAtOnce) {
    EXPECT_EXIT(
        {
            // A test run as a background job starts with Ctrl-C ignored.
            signal(SIGINT, SIG_DFL);
            stopOnInterrupt();
            int fds[2];
            if (pipe(fds) != 0)
                std::_Exit(4);
            dup2(fds[0], STDIN_FILENO);
            std::clearerr(stdin);
            alarm(5); // a read that waits ends the child by the alarm
            char answer[80];
            const char* line = answer;
            const bool hit = interruptedWhileReading([&] {
                std::raise(SIGINT);
                line = getstring(answer, sizeof answer);
            });
            alarm(0);
            const bool blocking = (fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) == 0;
            std::fprintf(stderr, "hit %d line %d blocking %d\n", hit, line != nullptr, blocking);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "hit 1 line 0 blocking 1\n$");
}

// A wrapper run in this process's group at a terminal ("timeout --foreground") gets the terminal's
// Ctrl-C too and sends it on: its copy, which follows the terminal's, is the same Ctrl-C and is not
// heard again; a SIGINT it sends of its own accord (none from the terminal before it) is heard.
TEST(TerminalInterrupt, ACopyOfCtrlCSentOnByAWrapperIsHeardOnce) {
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        signal(SIGINT, SIG_DFL);
        stopOnInterrupt();
        // After each step the parent (the wrapper) sends a SIGINT before it answers.
        const auto step = [&] {
            char c = 's';
            clearInterrupt();
            if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1)
                _exit(90);
            return interruptRequested();
        };
        // The terminal's Ctrl-C, sent as the terminal sends it.
        siginfo_t info{};
        info.si_signo = SIGINT;
        info.si_code = SI_KERNEL;
        syscall(SYS_rt_sigqueueinfo, getpid(), SIGINT, &info);
        const int terminal = interruptRequested();
        const int copy = step();
        const int own = step();
        _exit(terminal * 100 + copy * 10 + own);
    }
    for (int i = 0; i < 2; ++i) {
        char c = 0;
        ASSERT_EQ(read(toParent[0], &c, 1), 1);
        kill(child, SIGINT);
        ASSERT_EQ(write(toChild[1], &c, 1), 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 101);
}

// Ctrl-C at a question answers it at once with the answer that stops: "No" where the question
// asks Yes or No (also where "Quit" brings "Stop"), else "Stop", and the line says so. The input
// is read normally afterwards.
TEST_F(Terminal, CtrlCAtAQuestionAnswersItWithItsStop) {
    InterruptHandler handler;
    struct Case {
        std::vector<const char*> alternatives; // "Help" last, as the panel builds them
        std::vector<int> responses;
        int result;
    } cases[] = {
        {{"Yes", "No", "Auto", "Help"}, {1, 0, -6, 0}, 0},
        {{"Yes", "No", "Quit", "Stop", "Auto", "Help"}, {1, 0, -1, -5, -6, 0}, 0},
        {{"No", "Yes", "Quit", "Stop", "Auto", "Help"}, {1, 0, -1, -5, -6, 0}, 1},
        {{"Continue", "Ignore", "Scroll", "Quit", "Stop", "Auto", "Help"},
         {1, 0, -4, -1, -5, -6, 0},
         -5},
    };
    for (const Case& c : cases) {
        InterruptedInput input(c.alternatives[0]);
        testing::internal::CaptureStderr();
        const int options = static_cast<int>(c.alternatives.size()) - 1;
        EXPECT_EQ(getErrorResponse(c.alternatives.data(), c.responses.data(), "Go on?", options),
                  c.result);
        input.finish();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Help):interrupted\n"), std::string::npos) << err;
        EXPECT_EQ(stopSignal, 1);
        input.type("next\n");
        char line[20];
        EXPECT_STREQ(getstring(line, 20), "next");
        clearStop();
        clearInterrupt();
    }
}

// A computation that handles its stop itself (files to close) is not left for a nested terminal
// loop: Ctrl-C at its question, or the answer "Stop", requests the stop and takes the default
// answer, and the computation goes on to its next check. Without the scope "Stop" leaves.
// While a result is written the stop waits for its end.
TEST_F(Terminal, OwnStopHandlingTakesTheDefaultAnswerAndDeferralHoldsTheStop) {
    struct sigaction saved {};
    sigaction(SIGINT, nullptr, &saved);
    // A test run as a background job starts with Ctrl-C ignored.
    signal(SIGINT, SIG_DFL);
    stopOnInterrupt();
    setNestedTerminalLoop([] { std::_Exit(3); });
    for (bool ctrlC : {false, true}) {
        OwnStopHandling own;
        std::optional<InterruptedInput> interrupted;
        if (ctrlC)
            interrupted.emplace("Quit");
        else
            feedStdin("Stop\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ask("Continue", "Ignore", "Quit"), 1) << ctrlC;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(stopSignal, 1) << ctrlC;
        clearStop();
        clearInterrupt();
    }
    // Within a deferral the stop waits for its end: Ctrl-C, the answer "Stop", a stop that stood
    // when it began, and Ctrl-C at a question asked Yes or No, which takes its default answer
    // (its "No" would cut short what is made whole).
    for (int way : {0, 1, 2, 3}) {
        OwnStopHandling own;
        if (way == 2)
            stopSignal = 1;
        {
            DeferredStop whole;
            if (way == 0)
                std::raise(SIGINT);
            if (way == 1) {
                feedStdin("Stop\n");
                testing::internal::CaptureStderr();
                EXPECT_EQ(ask("Continue", "Ignore", "Quit"), 1);
                testing::internal::GetCapturedStderr();
            }
            if (way == 3) {
                InterruptedInput interrupted("Quit");
                testing::internal::CaptureStderr();
                EXPECT_EQ(ask("Yes", "No", "Quit"), 1);
                interrupted.finish();
                testing::internal::GetCapturedStderr();
            }
            EXPECT_EQ(stopSignal, 0) << way;
        }
        EXPECT_EQ(stopSignal, 1) << way;
        clearStop();
        clearInterrupt();
    }
    feedStdin("Stop\n");
    EXPECT_EXIT(ask("Continue", "Ignore", "Quit"), testing::ExitedWithCode(3), "");
    sigaction(SIGINT, &saved, nullptr);
}

// Ctrl-C at "Continue?", or the answer "Stop", stops the loop as the answer "No" does: its display
// says it was interrupted and the computation goes on to its own end instead of a nested terminal
// loop, which would take the rest of the input; no display is ended as another one.
TEST_F(TerminalDeathTest, CtrlCOrStopAtContinueStopsTheLoopAsNoDoes) {
    for (const bool ctrlC : {true, false}) {
        EXPECT_EXIT(
            {
                // A test run as a background job starts with Ctrl-C ignored.
                signal(SIGINT, SIG_DFL);
                stopOnInterrupt();
                setNestedTerminalLoop([] { std::_Exit(3); });
                dup2(2, 1);
                startProgressInfo("Q", 1e6, 1);
                steps(10);
                setSeconds(2.0);
                int stoppedAt = 0;
                if (ctrlC) {
                    InterruptedInput input("yes");
                    stoppedAt = steps(1000);
                } else {
                    feedStdin("Stop\n");
                    stoppedAt = steps(1000);
                }
                stopProgressInfo("Q");
                std::printf("stopped at step %d; stop %d\n", stoppedAt, stopSignal);
                std::fflush(stdout);
                std::exit(0);
            },
            testing::ExitedWithCode(0),
            std::string("Expected total time 22222.00 sec. Continue\\? \a\n"
                        "\\(Yes/No/Quit/Stop/Auto/Help\\):") +
                (ctrlC ? "interrupted\n" : "Stop\n") +
                "Q interrupted; Total time    2.00 sec.\nstopped at step 90; stop 1\n$")
            << ctrlC;
    }
}

TEST_F(Terminal, ALoopDisplayShowsOnTheTerminalAndEndsOnceAtAStop) {
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 5000, 0);
    {
        LoopProgress progress("Loop", 5000);
        EXPECT_FALSE(progress.step());
        stopSignal = 1;
        EXPECT_TRUE(progress.step());
        EXPECT_TRUE(progress.step()); // the outer display is left alone
        EXPECT_EQ(isRunningModal, 1);
    }
    stopSignal = 0;
    {
        LoopProgress progress("Whole", 3000);
        for (int i = 0; i < 3000; ++i)
            EXPECT_FALSE(progress.step());
    }
    stopProgressInfo("Outer");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "Loop interrupted"), 1) << out;
    EXPECT_EQ(countOf(out, "Whole completed"), 1) << out;
    EXPECT_EQ(countOf(out, "Outer completed"), 1) << out;
    EXPECT_EQ(out.find("Process mismatch"), std::string::npos) << out;
    EXPECT_EQ(isRunningModal, 0);
}

TEST_F(Terminal, ALoopThatMayNotBeInterruptedRunsOnThroughAStopAndCompletes) {
    testing::internal::CaptureStdout();
    {
        LoopProgress progress("Firm", 5000, 0);
        EXPECT_FALSE(progress.step());
        stopSignal = 1;
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(progress.step());
        EXPECT_EQ(isRunningModal, 1);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "Firm completed; Total time"), 1) << out;
    EXPECT_EQ(out.find("interrupted"), std::string::npos) << out;
    EXPECT_EQ(isRunningModal, 0);
}

// A loop that stops without asking prints the estimate where another would ask, stops at a stop
// request seen by step() or by the loop itself, and says "interrupted" once either way, leaving
// the display around it running.
// A stop may cut an inner loop short before it ends its display: the outer loop, ending its own
// under the stop, ends the inner one too, both as interrupted, and no line names the mismatch of
// their titles; a display that no longer runs is not ended under another's name.
TEST_F(Terminal, AStopEndsTheDisplaysItsInnerLoopsLeft) {
    testing::internal::CaptureStdout();
    startProgressInfo("Outer", 5000, 1);
    startProgressInfo("Inner", 5000, 1);
    startProgressInfo("Innermost", 5000, 0);
    stopSignal = 1;
    stopProgressInfo("Outer");
    EXPECT_EQ(isRunningModal, 0);
    startProgressInfo("Next", 5000, 1);
    stopProgressInfo("Outer");
    EXPECT_EQ(isRunningModal, 1);
    stopProgressInfo("Next");
    stopSignal = 0;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
    for (const char* title : {"Innermost", "Inner", "Outer", "Next"})
        EXPECT_EQ(countOf(out, std::string(title) + " interrupted; Total time"), 1) << out;
    EXPECT_LT(out.find("Innermost interrupted"), out.find("Inner interrupted")) << out;
    EXPECT_LT(out.find("Inner interrupted"), out.find("Outer interrupted")) << out;
}

TEST_F(Terminal, ALoopThatStopsWithoutAskingNeverAsksAndEndsInterrupted) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    feedStdin("no\n");
    startProgressInfo("Outer", 5000, 0);
    {
        LoopProgress progress("Quiet", 1e6, StopWithoutAsking);
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(progress.step());
        setSeconds(2.0);
        for (int i = 0; i < 100; ++i)
            EXPECT_FALSE(progress.step());
        stopSignal = 1;
        EXPECT_TRUE(progress.step());
        EXPECT_TRUE(progress.step());
    }
    stopSignal = 0;
    {
        LoopProgress progress("Left", 5000, StopWithoutAsking);
        EXPECT_FALSE(progress.step());
        stopSignal = 1; // seen by the loop before its next step
    }
    EXPECT_EQ(isRunningModal, 1);
    stopSignal = 0;
    stopProgressInfo("Outer");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err.find("Continue?"), std::string::npos) << err;
    EXPECT_EQ(countOf(out, "Process: Quiet; Expected total time 22222.00 sec\n"), 1) << out;
    EXPECT_EQ(countOf(out, "Quiet interrupted; Total time"), 1) << out;
    EXPECT_EQ(countOf(out, "Left interrupted; Total time"), 1) << out;
    EXPECT_EQ(countOf(out, "Outer completed"), 1) << out;
    EXPECT_EQ(out.find("Process mismatch"), std::string::npos) << out;
    EXPECT_EQ(isRunningModal, 0);
}

TEST_F(Terminal, ALoopBegunWhileAStopIsRequestedEndsAtOnceAndShowsNothing) {
    stopSignal = 1;
    testing::internal::CaptureStdout();
    {
        LoopProgress progress("Late", 5000);
        EXPECT_TRUE(progress.step());
        EXPECT_EQ(isRunningModal, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A display that says its own loop was interrupted names a loop, not the command the user
// stopped: the command is named as well.
TEST_F(Terminal, AStopIsAnnouncedOnceAlsoAfterADisplaySaidIt) {
    testing::internal::CaptureStdout();
    announceStop("\"nothing stopped\"");
    stopSignal = 1;
    announceStop("\"first\"");
    announceStop("\"second\"");
    clearStop();
    EXPECT_EQ(stopSignal, 0);
    startProgressInfo("Shown", 5000, 1);
    stopSignal = 1;
    EXPECT_EQ(steps(1), 1);
    announceStop("\"after the display\"");
    clearStop();
    // A display of fewer than 2,001 steps shows nothing, so the stop is still to be said.
    startProgressInfo("Quiet", 100, 1);
    stopSignal = 1;
    EXPECT_EQ(steps(1), 1);
    announceStop("\"quiet loop\"");
    clearStop();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "interrupted"), 4) << out;
    EXPECT_EQ(countOf(out, "\"first\" interrupted\n"), 1) << out;
    EXPECT_EQ(countOf(out, "Shown interrupted; Total time    0.00 sec.\n"), 1) << out;
    EXPECT_EQ(countOf(out, "\"after the display\" interrupted\n"), 1) << out;
    EXPECT_EQ(countOf(out, "\"quiet loop\" interrupted\n"), 1) << out;
}

TEST_F(Terminal, ALoopDisplayOfABackgroundRunShowsNothingAndChangesNothing) {
    setBackground(1);
    testing::internal::CaptureStdout();
    {
        LoopProgress progress("Quiet", 5000);
        for (int i = 0; i < 5000; ++i)
            EXPECT_FALSE(progress.step());
        EXPECT_EQ(isRunningModal, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    setBackground(0);
}

TEST_F(Terminal, CtrlCStaysIgnoredInAProcessStartedToIgnoreIt) {
    struct sigaction saved {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved);
    stopOnInterrupt();
    std::raise(SIGINT);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    sigaction(SIGINT, &saved, nullptr);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    EXPECT_EQ(stopSignal, 0);
    EXPECT_EQ(interruptRequested(), 0);
}

// ---------------------------------------------------------------- signals that end the run

// The signals that end a run (and Ctrl-C in a background run) stop the running computation as
// Ctrl-C does, leave out the rest of what was to run, and stay asked for: nothing clears them.
// Each in a process of its own, whose handlers it changes.
TEST_F(TerminalDeathTest, ASignalThatEndsTheRunStopsAsCtrlCDoesAndStays) {
    struct Case {
        int sig;
        bool background;
    };
    for (Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, true}}) {
        SCOPED_TRACE(c.sig);
        EXPECT_EXIT(
            {
                std::signal(c.sig, SIG_DFL);
                stopOnTermination(c.background);
                std::raise(c.sig);
                const bool stopped = stopSignal && interruptRequested();
                clearStop();
                clearInterrupt();
                // Not through exit, which would end the process by the signal.
                _exit(stopped && terminationRequested() == c.sig ? 0 : 3);
            },
            testing::ExitedWithCode(0), "");
    }
}

// A write to a pipe whose reader went away ends the run only when the pipe is standard output (its
// pager quit, "| head"); a write to another such pipe (the copy of "file" into a pager that was
// quit) fails with EPIPE and the run goes on, to report the failed write.
TEST_F(TerminalDeathTest, ABrokenPipeEndsTheRunOnlyWhenItIsStandardOutput) {
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);
            stopOnTermination(false);
            int copy[2];
            int output[2];
            if (pipe(copy) != 0 || pipe(output) != 0 || dup2(output[1], STDOUT_FILENO) < 0)
                _exit(4);
            close(copy[0]);
            const bool copyFailed = write(copy[1], "x", 1) < 0 && errno == EPIPE;
            const bool goesOn = terminationRequested() == 0 && stopSignal == 0;
            close(output[0]);
            const bool outputFailed = write(STDOUT_FILENO, "x", 1) < 0 && errno == EPIPE;
            const bool ends = terminationRequested() == SIGPIPE && stopSignal != 0;
            _exit(copyFailed && goesOn && outputFailed && ends ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// The end says which signal ended the run and comes from that signal, so that whoever started the
// run (a script, a batch system) sees how it ended. Without such a signal nothing happens.
TEST_F(TerminalDeathTest, AnEndAskedForBySignalSaysSoAndComesFromThatSignal) {
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            stopOnTermination(false);
            endIfTerminated();
            Print("going on\n");
            std::raise(SIGHUP);
            std::raise(SIGTERM);
            endIfTerminated();
            std::exit(3);
        },
        testing::KilledBySignal(SIGHUP),
        "^going on\nSignal SIGHUP received; terminating\nCPU time used +[0-9.]+ seconds\n$");
}

// A run started to ignore them (nohup) keeps ignoring them.
TEST_F(TerminalDeathTest, SignalsThatEndTheRunStayIgnoredInAProcessStartedToIgnoreThem) {
    EXPECT_EXIT(
        {
            for (int sig : {SIGTERM, SIGHUP, SIGINT})
                std::signal(sig, SIG_IGN);
            stopOnTermination(true);
            for (int sig : {SIGTERM, SIGHUP, SIGINT})
                std::raise(sig);
            std::exit(stopSignal == 0 && terminationRequested() == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

// ---------------------------------------------------------------- committing a result

// A stop before the commit leaves nothing to commit; one after it is too late for the command,
// which completes unnamed, and reaches what follows: the command running it hears it, and the
// next command of the line is left out as after Ctrl-C.
TEST_F(Terminal, AStopBeforeTheCommitCommitsNothingAndOneAfterItStopsOnlyWhatFollows) {
    InterruptHandler handler;
    clearStop();
    std::raise(SIGINT);
    EXPECT_FALSE(commitUnlessStopped());
    EXPECT_FALSE(resultCommitted());
    clearInterrupt();
    clearStop();

    ASSERT_TRUE(commitUnlessStopped());
    EXPECT_TRUE(commitUnlessStopped()) << "a command commits once";
    std::raise(SIGINT);
    // The command runs on to its end untouched and is not said to be interrupted.
    EXPECT_EQ(stopSignal, 0);
    EXPECT_EQ(interruptRequested(), 0);
    testing::internal::CaptureStdout();
    announceStop("\"conjugate\"");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    endCommand();
    EXPECT_FALSE(resultCommitted());
    EXPECT_EQ(stopSignal, 1) << "what runs the command hears the stop";
    EXPECT_EQ(interruptRequested(), 0) << "the command that completed counts as run";
    EXPECT_TRUE(lateStopLeavesOut());
    EXPECT_EQ(interruptRequested(), 1);
    EXPECT_FALSE(lateStopLeavesOut()) << "one stop leaves out one line";
    clearInterrupt();
    clearStop();

    // Without a stop the commit changes nothing of what follows; the next line starts afresh.
    ASSERT_TRUE(commitUnlessStopped());
    endCommand();
    EXPECT_EQ(stopSignal, 0);
    EXPECT_FALSE(lateStopLeavesOut());
    ASSERT_TRUE(commitUnlessStopped());
    std::raise(SIGINT);
    clearStop();
    clearInterrupt();
    endCommand();
    EXPECT_EQ(stopSignal, 0);
    EXPECT_FALSE(lateStopLeavesOut());
}

// In a command of several steps a stop waits for the result being stored, never for the steps
// after it: it is heard once the last result committed is stored (nested commits included), and
// the command is then said to be interrupted as after any stop. A later step commits nothing.
// Outside such a command, the hold lasts until the command ends, whatever is stored meanwhile.
TEST_F(Terminal, AStopWaitsForTheResultBeingStoredAloneInACommandOfSteps) {
    InterruptHandler handler;
    clearStop();
    {
        const StopsHeardBetweenSteps steps;
        {
            CommittedResult first;
            ASSERT_TRUE(first.commit());
            std::raise(SIGINT);
            EXPECT_EQ(stopSignal, 0) << "held while the result is stored";
            {
                CommittedResult nested;
                EXPECT_TRUE(nested.commit()) << "what the held stop is too late for commits";
            }
            EXPECT_EQ(stopSignal, 0) << "the outer result is still being stored";
        }
        EXPECT_EQ(stopSignal, 1) << "heard before the next step";
        EXPECT_EQ(interruptRequested(), 1) << "the rest of the line is left out";
        EXPECT_TRUE(resultCommitted());
        CommittedResult next;
        EXPECT_FALSE(next.commit()) << "the next step stores nothing";
        testing::internal::CaptureStdout();
        announceStop("\"scan tadpoles\"");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"scan tadpoles\" interrupted\n");
        endCommand();
        EXPECT_FALSE(lateStopLeavesOut()) << "a stop heard by the command is not passed on";
    }
    clearInterrupt();
    clearStop();

    // Steps without a stop: each step commits afresh, and nothing is requested.
    {
        const StopsHeardBetweenSteps steps;
        for (int step = 0; step < 3; step++) {
            CommittedResult result;
            EXPECT_TRUE(result.commit()) << "step " << step;
        }
        EXPECT_EQ(stopSignal, 0);
        endCommand();
        EXPECT_FALSE(lateStopLeavesOut());
    }

    // One step: the stored result does not end the hold; the command completes unnamed.
    {
        CommittedResult result;
        ASSERT_TRUE(result.commit());
    }
    std::raise(SIGINT);
    EXPECT_EQ(stopSignal, 0);
    testing::internal::CaptureStdout();
    announceStop("\"store\"");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    endCommand();
    EXPECT_EQ(stopSignal, 1);
    EXPECT_TRUE(lateStopLeavesOut());
    clearInterrupt();
    clearStop();
}

// A failure or a stop asked for by a question before the commit counts as a stop.
TEST_F(Terminal, AFailedCommandCommitsNothing) {
    clearStop();
    stopAfterFailure();
    EXPECT_FALSE(commitUnlessStopped());
    clearStop();
    EXPECT_TRUE(commitUnlessStopped());
    endCommand();
}
