#include "base/Error.h"

#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using testing::ExitedWithCode;

// Each test starts from the modules as the program starts them, binds switches of its own, and
// leaves the modules as it found them.
class ErrorTest : public testing::Test {
protected:
    int errorTrace = 0;
    int log = 0;
    int errorLog = 0;
    int interactive = 0;

    void SetUp() override {
        testsupport::resetBaseState();
        bindErrorSwitches(&errorTrace, &log, &errorLog, &interactive);
    }
    void TearDown() override { testsupport::resetBaseState(); }
    static std::string bufferedText() {
        testing::internal::CaptureStderr();
        dumpErrorBuffer();
        std::string out = testing::internal::GetCapturedStderr();
        return out.empty() ? out : out.substr(0, out.size() - 1);
    }
};

// In background mode the error output is standard output; death tests read standard error.
void backgroundToStderr() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setBackground(1);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A HOME of its own, removed with its Logs folder afterwards.
class TemporaryHome {
public:
    std::filesystem::path logs() const { return std::filesystem::path(home_.path()) / "Logs"; }

private:
    testsupport::TempHome home_{"tarvik_error"};
};

const std::string Rule(60, '-');
const std::regex CtimeLine(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)");

TEST_F(ErrorTest, MaskHidesSeveritiesZeroAndOneUntilCleared) {
    struct Case {
        int code;
        int withDefaultMask;
        int withOpenMask;
    };
    const Case cases[] = {{0, -3, 1}, {100001, -3, 1}, {100101, -3, 1}, {100201, 1, 1}};
    EXPECT_STREQ(getSeverity_Error(), "110000");
    for (const Case& c : cases) {
        EXPECT_EQ(Alert("MaskSite", c.code, c.code, "masked?"), c.withDefaultMask) << c.code;
        setSeverity_Error("000000");
        EXPECT_EQ(Alert("MaskSite", c.code, c.code, "masked?"), c.withOpenMask) << c.code;
        setSeverity_Error("110000");
    }
}

TEST_F(ErrorTest, RateThreeShowsEveryThirdOccurrence) {
    getError("RateSite", 0)->RepRate = 3;
    const int expected[] = {-3, -3, 1, -3, -3, 1, -3, -3, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Alert("RateSite", 0, 100201, "again"), expected[i]) << "occurrence " << i + 1;
    EXPECT_EQ(getError("RateSite", 0)->count, 9);
}

TEST_F(ErrorTest, IgnoredSiteStaysSilentUntilEnabledOrReset) {
    disableError("SilentSite", 1);
    EXPECT_EQ(Alert("SilentSite", 1, 112301, "quiet"), -3);
    enableError("SilentSite", 1);
    EXPECT_EQ(Alert("SilentSite", 1, 112301, "quiet"), 1);
    disableError("SilentSite", 1);
    resetError();
    EXPECT_EQ(Alert("SilentSite", 1, 112301, "quiet"), 1);
}

TEST_F(ErrorTest, TitleEighteenShownOnceUntilReset) {
    const std::string shown = "Look out 7 \n(This message will not be repeated.)\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Alert("OnceSite", 0, 100218, "Look out %d", 7), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), shown);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Alert("OnceSite", 0, 100218, "Look out %d", 7), -3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    resetError();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Alert("OnceSite", 0, 100218, "Look out %d", 7), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), shown);
}

// Held-back text shows what the message became after the origin line was or was not cut.
TEST_F(ErrorTest, OriginLineCutForSeverityUpToThreeWithoutTrace) {
    struct Case {
        int code;
        int trace;
        const char* text;
    };
    const Case cases[] = {
        {100301, 0, "Bad 1 "},
        {100301, 1, "Bad 1 \n(routine OriginSite, position 100301)\n"},
        {212404, 0, "Bad 1 \n(routine OriginSite, position 212404)\n"},
        {220502, 0, "Bad 1 \n(routine OriginSite, position 220502)\n"},
    };
    for (const Case& c : cases) {
        errorTrace = c.trace;
        flushErrors();
        bufferErrors();
        EXPECT_EQ(Alert("OriginSite", c.code, c.code, "Bad %d", 1), 1);
        unbufferErrors();
        EXPECT_EQ(bufferedText(), c.text) << c.code << " trace " << c.trace;
    }
}

TEST_F(ErrorTest, SeriousErrorTurnsInteractiveBackOn) {
    for (int code : {212404, 220502}) {
        interactive = 0;
        bufferErrors();
        testing::internal::CaptureStderr();
        Alert("SeriousSite", code, code, "serious");
        const std::string notice = testing::internal::GetCapturedStderr();
        EXPECT_EQ(interactive, 1) << code;
        if (code == 220502) {
            EXPECT_EQ(notice, "Fatal error in routine SeriousSite (position 220502)\n");
        }
    }
}

TEST_F(ErrorTest, BufferingHoldsSeverityThreeAndDropsMinorOnes) {
    bufferErrors();
    EXPECT_EQ(Alert("BufSite", 0, 100301, "first %s", "word"), 1);
    EXPECT_EQ(Alert("BufSite", 1, 100201, "minor"), 1);
    EXPECT_EQ(Alert("BufSite", 2, 100302, "second"), 1);
    unbufferErrors();
    EXPECT_EQ(bufferedText(), "first word \nsecond ");

    // Two lines ask one question and keep the text for "Explain".
    printErrorBuffer();
    EXPECT_EQ(bufferedText(), "first word \nsecond ");

    // One line is shown as it is and the buffer is emptied.
    flushErrors();
    bufferErrors();
    Alert("BufSite", 0, 100301, "only %s", "one");
    printErrorBuffer();
    EXPECT_EQ(bufferedText(), "");
}

TEST_F(ErrorTest, BufferingAgainKeepsLongHeldText) {
    const std::string longText(300, 'x');
    bufferErrors();
    Alert("LongBufSite", 0, 100301, "%s", longText.c_str());
    unbufferErrors();
    testing::internal::CaptureStderr();
    bufferErrors();
    Alert("LongBufSite", 1, 100301, "tail");
    unbufferErrors();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no guard damage expected";
    EXPECT_EQ(bufferedText(), longText + " \ntail ");
}

TEST_F(ErrorTest, TextBufferOverflowIsReportedAndTextKeptWhole) {
    const std::string longWord(15000, 'w');
    struct Case {
        const char* fmt;
        bool overflow;
        std::size_t length;
    };
    // The estimate allows 10,000 characters plus 30 per number, 500 per double and the length of
    // each string argument.
    const Case cases[] = {{"%20000d", true, 20001}, {"%d %f %s", false, 1 + 1 + 8 + 1 + 15000 + 1}};
    for (const Case& c : cases) {
        flushErrors();
        bufferErrors();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Alert("OverflowSite", 0, 100301, c.fmt, 7, 0.5, longWord.c_str()), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        unbufferErrors();
        EXPECT_EQ(err == "!!!!!! ERROR TEXT BUFFER OVERFLOW !!!!!\n", c.overflow) << c.fmt;
        EXPECT_EQ(bufferedText().size(), c.length) << c.fmt;
    }
}

TEST_F(ErrorTest, ResetForgetsSitesAndGivesTheirMemoryBack) {
    const std::uint32_t before = testsupport::allocatedTo("Errors");
    disableError("ResetSite", 0);
    Alert("ResetSite", 1, 100201, "counted");
    setSeverity_Error("000000");
    bufferErrors();
    Alert("ResetSite", 2, 100301, "%s", std::string(500, 'h').c_str());
    noBuf();
    suppressError();
    TerminalOutputOn();
    ASSERT_GT(testsupport::allocatedTo("Errors"), before);

    resetErrorState();
    EXPECT_EQ(testsupport::allocatedTo("Errors"), before);
    EXPECT_STREQ(getSeverity_Error(), "110000");
    EXPECT_EQ(getErrorSuppression(), 0);
    EXPECT_EQ(OutputStatus(), 0);
    EXPECT_EQ(bufferedText(), "");
    // The site comes back new: counted from zero and shown.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Alert("ResetSite", 0, 100201, "shown"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown \n");
    EXPECT_EQ(getError("ResetSite", 0)->count, 1);
    EXPECT_EQ(getError("ResetSite", 1)->count, 0);
}

TEST_F(ErrorTest, UnpackErrorCodeReadsTheSixDigits) {
    struct Case {
        int code;
        int parts[5];
    };
    const Case cases[] = {{212404, {1, 1, 2, 4, 4}},
                          {100218, {0, 0, 0, 2, 18}},
                          {653209, {5, 5, 3, 2, 9}},
                          {140314, {0, 4, 0, 3, 14}}};
    for (const Case& c : cases) {
        int parts[5] = {};
        unpackErrorCode(c.code, parts);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(parts[i], c.parts[i]) << c.code << " digit " << i;
    }
}

TEST_F(ErrorTest, TerminalOutputSwitch) {
    const int before = OutputStatus();
    TerminalOutputOn();
    EXPECT_EQ(OutputStatus(), 1);
    TerminalOutputOff();
    EXPECT_EQ(OutputStatus(), 0);
    if (before)
        TerminalOutputOn();
}

// --- background runs ---------------------------------------------------------------------------

TEST_F(ErrorTest, BackgroundSeverityTwoPrintedWhateverMaskSuppressionAndBuffering) {
    EXPECT_EXIT(
        {
            backgroundToStderr();
            setSeverity_Error("111111");
            suppressError();
            bufferErrors();
            const int r = Alert("BgWarnSite", 0, 100201, "Careful %s", "now");
            std::exit(r == 1 ? 0 : 2);
        },
        ExitedWithCode(0), "^Careful now \n$");
}

TEST_F(ErrorTest, BackgroundSeriousErrorsEndTheRun) {
    struct Case {
        int code;
        const char* output;
    };
    const Case cases[] = {
        {100302, "^Broken \n\\(routine BgSite, position 1\\)\n\nSyntax error; terminating "
                 "execution\n"},
        {212404, "Broken \n\\(routine BgSite, position 1\\)\n\nFatal error; terminating "
                 "execution\n"},
        {120505, "^Fatal error in routine BgSite \\(position 1\\)\nBroken \n\\(routine BgSite, "
                 "position 1\\)\n\nFatal error; terminating execution\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                backgroundToStderr();
                Alert("BgSite", 1, c.code, "Broken");
                std::exit(0);
            },
            ExitedWithCode(1), c.output)
            << c.code;
    }
}

// Under a named end a serious error is the command's refusal: the run shows it as the prompt does,
// without the routine (unless "error_trace" is on), and closes with the end's name; an internal
// error keeps its routine and ends as fatal. An end that has gone gives the one before it back.
TEST_F(ErrorTest, BackgroundRunNamesTheEndOfARefusal) {
    struct Case {
        const char* name;
        bool trace;
        void (*raise)();
        const char* output;
    };
    const auto refused = [] {
        const NamedBackgroundEnd end("Nothing searched");
        Alert("BgSite", 1, 100302, "Too many");
    };
    const Case cases[] = {
        {"refusal", false, refused, "^Too many \nNothing searched; terminating execution\n$"},
        {"traced", true, refused,
         "^Too many \n\\(routine BgSite, position 1\\)\n\nNothing searched; terminating "
         "execution\n$"},
        {"internal", false,
         [] {
             const NamedBackgroundEnd end("Nothing searched");
             Alert("BgSite", 1, 212404, "Broken");
         },
         "\nBroken \n\\(routine BgSite, position 1\\)\n\nFatal error; terminating execution\n$"},
        {"not done", false,
         [] {
             const NamedBackgroundEnd end("Nothing scanned");
             reportNotDone("Scan not completed", "BgSite", 2, "Half; the rest is left");
         },
         "^Half; the rest is left \nScan not completed; terminating execution\n$"},
        {"outer again", false,
         [] {
             const NamedBackgroundEnd outer("Nothing scanned");
             { const NamedBackgroundEnd inner("Scan not completed"); }
             Alert("BgSite", 1, 100302, "Refused");
         },
         "^Refused \nNothing scanned; terminating execution\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                backgroundToStderr();
                errorTrace = c.trace ? 1 : 0;
                c.raise();
                std::exit(0);
            },
            ExitedWithCode(1), c.output)
            << c.name;
    }
}

TEST_F(ErrorTest, BackgroundEndShowsHeldBackMessagesAsInterpretationError) {
    EXPECT_EXIT(
        {
            backgroundToStderr();
            bufferErrors();
            Alert("BgBufSite", 0, 100301, "first");
            Alert("BgBufSite", 1, 100301, "second");
            printErrorBuffer();
            std::exit(0);
        },
        ExitedWithCode(1),
        "^Interpretation error \n\\(routine printErrorBuffer, position 0\\)\n\nSyntax error; "
        "terminating execution\nfirst \n\\(routine BgBufSite, position 0\\)\n\nsecond ");
}

TEST_F(ErrorTest, BackgroundSeriousErrorNeverTurnsInteractiveOn) {
    EXPECT_EXIT(
        {
            backgroundToStderr();
            int on = 0;
            bindErrorSwitches(nullptr, nullptr, nullptr, &on);
            bufferErrors();
            Alert("BgInteractiveSite", 0, 212404, "held back");
            Alert("BgInteractiveSite", 1, 220502, "held back");
            std::exit(on == 0 ? 0 : 3);
        },
        ExitedWithCode(0), "");
}

TEST_F(ErrorTest, ShowPreviousErrorsListsDisabledSites) {
    EXPECT_EXIT(
        {
            backgroundToStderr();
            Alert("ListSite", 4, 100201, "x");
            Alert("ListSite", 4, 100201, "x");
            disableError("ListSite", 4);
            showPreviousErrors();
            std::exit(0);
        },
        ExitedWithCode(0),
        "Error in routine: ListSite, position: 4; occurred 2 times; \\*\\*\\* disabled \\*\\*\\* "
        "\n");
}

// --- repetition rate from standard input ---------------------------------------------------------

TEST_F(ErrorTest, SetRepRateAsksUntilAnInteger) {
    EXPECT_EXIT(
        {
            testsupport::StdinText input("abc\n1 2\n  4  \n9\n");
            ErrorType* site = getError("AskSite", 0);
            setRepRate(site);
            std::exit(site->RepRate == 4 ? 0 : 2);
        },
        ExitedWithCode(0),
        "^Enter repetition rate: abc\nEnter repetition rate: 1 2\n"
        "Enter repetition rate:   4  \n$");
}

// Nobody is left to answer the questions after it either: the rate is kept and the command stops,
// as at Ctrl-C.
TEST_F(ErrorTest, SetRepRateKeepsRateAndStopsWhenInputEnds) {
    EXPECT_EXIT(
        {
            testsupport::StdinText input("x\n");
            ErrorType* site = getError("EndSite", 0);
            site->RepRate = 5;
            setRepRate(site);
            std::exit(site->RepRate == 5 && stopSignal && commandEnding() ? 0 : 2);
        },
        ExitedWithCode(0),
        "^Enter repetition rate: x\nEnter repetition rate: end of input; the rate stays 5; the "
        "command stops\n$");
}

// --- answers to questions ----------------------------------------------------------------------

// The program's switches with "interactive" on, bound as at start-up.
int* startInteractive() {
    for (const char* name : {"error_trace", "log", "error_log", "math"})
        addInternalParameter(name, "OFF", 't', 0);
    addInternalParameter("interactive", "ON", 't', 0);
    initializeError();
    return static_cast<int*>(getIntParPointer("interactive"));
}

TEST_F(ErrorTest, AnswerIgnoreSilencesTheSite) {
    EXPECT_EXIT(
        {
            testsupport::StdinText input("ig\n");
            startInteractive();
            const int first = Alert("IgnoreSite", 0, 112301, "noisy");
            const int second = Alert("IgnoreSite", 0, 112301, "noisy");
            std::exit(first == 0 && second == -3 ? 0 : 2);
        },
        ExitedWithCode(0), "noisy \a\n\\(OK/Ignore/Scroll/Quit/Stop/Auto/Help\\):");
}

TEST_F(ErrorTest, AnswerQuitEndsTheProgramWithZero) {
    for (int code : {112301, 332209}) {
        EXPECT_EXIT(
            {
                testsupport::StdinText input("quit\n");
                startInteractive();
                Alert("QuitSite", 0, code, "really?");
                std::exit(2);
            },
            ExitedWithCode(0), "really\\?")
            << code;
    }
}

[[noreturn]] void endAsAFailedJob() {
    std::exit(1);
}

// "Quit" ends the run as its other ends do, through the end the layer above installs: a job
// whose command files failed ends with its exit code, not with 0.
TEST_F(ErrorTest, AnswerQuitEndsTheRunThroughItsInstalledEnd) {
    for (int code : {112301, 332209}) {
        EXPECT_EXIT(
            {
                testsupport::StdinText input("quit\n");
                startInteractive();
                setRunEnd(endAsAFailedJob);
                Alert("QuitSite", 0, code, "really?");
                std::exit(2);
            },
            ExitedWithCode(1), "really\\?")
            << code;
    }
}

TEST_F(ErrorTest, AnswerSetRepetitionRateReadsTheRate) {
    EXPECT_EXIT(
        {
            testsupport::StdinText input("set\n3\n");
            startInteractive();
            const int r = Alert("AskRateSite", 0, 653209, "again?");
            std::exit(r == -1 && getError("AskRateSite", 0)->RepRate == 3 ? 0 : 2);
        },
        ExitedWithCode(0), "Enter repetition rate: 3\n$");
}

TEST_F(ErrorTest, AnswerExplainShowsTheHeldBackText) {
    EXPECT_EXIT(
        {
            testsupport::StdinText input("e\n");
            startInteractive();
            bufferErrors();
            Alert("ExplainSite", 0, 100301, "first");
            Alert("ExplainSite", 1, 100302, "second");
            printErrorBuffer();
            // Emptied: a third message alone is shown without a question that has no answer.
            bufferErrors();
            Alert("ExplainSite", 2, 100301, "third");
            printErrorBuffer();
            std::exit(0);
        },
        ExitedWithCode(0),
        "Interpretation error \a\n\\(OK/Explain/Auto/Help\\):e\nfirst \nsecond  \nthird  \n$");
}

TEST_F(ErrorTest, SeriousErrorAsksAgainAfterAuto) {
    EXPECT_EXIT(
        {
            testsupport::StdinText input("auto\nc\n");
            int* interactiveSwitch = startInteractive();
            const int first = Alert("AutoSite", 0, 112301, "first");
            const int off = *interactiveSwitch;
            const int second = Alert("AutoSite", 1, 212404, "second");
            std::exit(first == 1 && off == 0 && second == 1 && *interactiveSwitch == 1 ? 0 : 2);
        },
        ExitedWithCode(0), "second \n\\(routine AutoSite, position 1\\)\n\a\n\\(Continue/");
}

// --- the command files of the command line, run without "-b" ---------------------------------

[[noreturn]] void noNestedLoop() {
    std::exit(9);
}

// Nobody is asked there: an error that ends a background run fails the command whatever answer
// its question would take (OK, Continue), said once with what a background run says, and a second
// message of the same failure adds nothing to it. A question a background run takes its default
// for, a suppressed or held-back message, does not fail it. The files are over at the first
// terminal line: the prompt asks its questions.
TEST_F(ErrorTest, AnErrorThatEndsABackgroundRunFailsTheCommandLineFiles) {
    const std::string ended = "Command failed; the rest of the command files is not run\n";
    const struct {
        int code;
        bool quiet;
        bool held;
        bool fails;
        std::string output;
    } cases[] = {
        {100302, false, false, true, "Broken \n" + ended},
        {212302, false, false, true, "Broken \n" + ended},
        {110201, false, false, false,
         "Broken \nNon-interactive mode; Assuming default answer: OK\n"},
        {100302, true, false, false, "Broken \n"},
        {100302, false, true, false, ""},
    };
    // "interactive" turned on in a file changes none of it: nothing is read, the answer waiting
    // in the input is left for the prompt.
    for (int on : {0, 1})
        for (const auto& c : cases) {
            testsupport::resetBaseState();
            bindErrorSwitches(&errorTrace, &log, &errorLog, &interactive);
            interactive = on;
            setNestedTerminalLoop(noNestedLoop);
            setCommandLineFilesRunning(true);
            if (c.quiet)
                suppressError();
            if (c.held)
                bufferErrors();
            const testsupport::StdinText input("Ignore\n");
            testing::internal::CaptureStderr();
            Alert("FilesSite", 0, c.code, "Broken");
            if (c.fails)
                Alert("FilesSite", 1, c.code, "Follows");
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(commandFailed(), c.fails) << c.code << " interactive " << on;
            EXPECT_EQ(stopSignal != 0, c.fails) << c.code << " interactive " << on;
            EXPECT_EQ(said, c.fails ? c.output + "Follows \n" : c.output)
                << c.code << " interactive " << on;
            EXPECT_EQ(std::fgetc(stdin), 'I') << c.code << " interactive " << on;
        }
    testsupport::resetBaseState();
    bindErrorSwitches(&errorTrace, &log, &errorLog, &interactive);
    setNestedTerminalLoop(noNestedLoop);
    setCommandLineFilesRunning(true);
    clearStop();
    EXPECT_FALSE(commandLineFilesRunning());
}

// A serious error asks nobody in the command files of the command line either: interactive mode
// stays off, and the error ends the files as it ends a background run, said as one of its kind.
TEST_F(ErrorTest, ASeriousErrorEndsTheCommandLineFilesWithoutAsking) {
    for (int code : {212404, 220502}) {
        testsupport::resetBaseState();
        bindErrorSwitches(&errorTrace, &log, &errorLog, &interactive);
        interactive = 0;
        setNestedTerminalLoop(noNestedLoop);
        setCommandLineFilesRunning(true);
        testing::internal::CaptureStderr();
        Alert("FilesSite", 0, code, "Broken");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(interactive, 0) << code;
        EXPECT_TRUE(commandFailed()) << code;
        EXPECT_NE(said.find("Broken"), std::string::npos) << said;
        EXPECT_NE(said.find("Fatal error; the rest of the command files is not run\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("Help):"), std::string::npos) << said;
    }
}

// --- diagnostics file and command log ----------------------------------------------------------

TEST_F(ErrorTest, DiagnosticsFileHasHeaderAndFullMessages) {
    TemporaryHome home;
    ErrorFileName("Tarvik");
    errorLog = 1;
    EXPECT_EQ(Alert("DiagSite", 0, 100001, "masked %d", 5), -3);
    testing::internal::CaptureStderr();
    Alert("DiagOnce", 0, 100218, "once");
    Alert("DiagOnce", 0, 100218, "once");
    testing::internal::GetCapturedStderr();
    Alert("DiagZero", 0, 0, "plain");
    errorLog = 0;
    Alert("DiagOff", 0, 100201, "not written");

    const std::string text = readFile(home.logs() / "Tarvik.diagnostics");
    const std::string head = "Tarvik diagnostics \ncreated ";
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::smatch date;
    const std::string rest = text.substr(head.size());
    ASSERT_TRUE(std::regex_search(rest, date, CtimeLine, std::regex_constants::match_continuous));
    EXPECT_EQ(rest.substr(date.length()), "\n" + Rule + "\n" +
                                              "masked 5 \n(routine DiagSite, position 0)\n"
                                              "once \n(routine DiagOnce, position 0)\n"
                                              "plain");
}

TEST_F(ErrorTest, CommandLogHasCommentHeaderThenLines) {
    TemporaryHome home;
    ErrorFileName("Tarvik");
    LogFileName("Tarvik");
    writeLog("%s\n", "before");
    log = 1;
    writeLog("%s\n", "set x 1");
    writeLog("%s\n", "quit");

    const std::string text = readFile(home.logs() / "Tarvik.log");
    const std::string head = "%Tarvik command file \n%created ";
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::smatch date;
    const std::string rest = text.substr(head.size());
    ASSERT_TRUE(std::regex_search(rest, date, CtimeLine, std::regex_constants::match_continuous));
    EXPECT_EQ(rest.substr(date.length()), "%" + Rule + "\nset x 1\nquit\n");
}

// On a full disk the log files keep what they held: a log not yet begun keeps the earlier run's,
// a line that does not fit is taken back. The failure is said once, naming the file, and the
// switch goes off for the run, so that neither the run nor the messages stumble over it at every
// line; the command goes on, and the saved setting stays.
TEST_F(ErrorTest, ALogFileThatCannotBeWrittenIsReportedAndSwitchedOff) {
    TemporaryHome home;
    ErrorFileName("Tarvik");
    LogFileName("Tarvik");
    const auto log_ = home.logs() / "Tarvik.log", diagnostics = home.logs() / "Tarvik.diagnostics";
    std::ofstream(log_) << "earlier run\n";
    std::ofstream(diagnostics) << "earlier run\n";
    setWriteFault([](const char*) { return ENOSPC; });
    log = 1;
    errorLog = 1;
    testsupport::Captured cap;
    writeLog("%s\n", "set x 1");
    writeLog("%s\n", "quit");
    Alert("DiagSite", 0, 100201, "a message");
    Alert("DiagSite", 1, 100201, "another");
    setWriteFault(nullptr);
    const std::string said = cap.err() + cap.out();
    for (const auto& [file, name] : {std::pair{log_, "log"}, std::pair{diagnostics, "error_log"}}) {
        EXPECT_EQ(testsupport::occurrences(said, "Could not write file " + file.string() +
                                                     " (No space left on device); \"" + name +
                                                     "\" is off for this run\n"),
                  1)
            << said;
        EXPECT_EQ(readFile(file), "earlier run\n");
    }
    EXPECT_EQ(log, 0);
    EXPECT_EQ(errorLog, 0);
    EXPECT_EQ(stopSignal, 0);
    EXPECT_TRUE(testsupport::contains(said, "another")) << said;

    // Begun, the log loses only the line that did not fit.
    log = 1;
    LogFileName("Tarvik");
    writeLog("%s\n", "first");
    const std::string begun = readFile(log_);
    setWriteFault([](const char*) { return ENOSPC; });
    testsupport::Captured again;
    writeLog("%s\n", "second");
    setWriteFault(nullptr);
    EXPECT_EQ(readFile(log_), begun);
    EXPECT_TRUE(testsupport::contains(begun, "first\n")) << begun;
    EXPECT_EQ(log, 0);
    EXPECT_EQ(stopSignal, 0);
}

// An earlier log made read-only, to keep it, is kept: it was replaced by the new log's header,
// which kept its permissions, so that the next line failed and the log went off all the same.
// Where the test runs as root, for whom no permission holds, another user logs.
TEST_F(ErrorTest, AReadOnlyEarlierLogIsKeptAndTheLogGoesOff) {
    namespace fs = std::filesystem;
    TemporaryHome home;
    fs::create_directory(home.logs());
    const fs::path file = home.logs() / "Tarvik.log";
    std::ofstream(file) << "%an earlier log\nprint kept\n";
    fs::permissions(file, fs::perms::owner_read);
    int status = 0;
    const std::string said = testsupport::stdoutOfUnprivilegedChild(
        {home.logs().parent_path(), home.logs(), file},
        [&] {
            std::string text;
            {
                testsupport::Captured logged;
                LogFileName("Tarvik");
                log = 1;
                writeLog("%s\n", "set x 1");
                writeLog("%s\n", "quit");
                text = logged.err() + logged.out();
            }
            std::printf("%s(log %d)\n", text.c_str(), log);
            std::fflush(stdout);
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, "Could not write file " + file.string() +
                        " (Permission denied); \"log\" is off for this run\n(log 0)\n");
    EXPECT_EQ(readFile(file), "%an earlier log\nprint kept\n");
}

// Another process that holds a record lock on each of the files, as a run writing them does, until
// it is let go.
class AnotherWriter {
public:
    explicit AnotherWriter(const std::vector<std::filesystem::path>& files) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release_[1]);
            for (const auto& file : files) {
                const int fd = open(file.c_str(), O_RDWR);
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0)
                    _exit(1);
            }
            char c = 0;
            [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
            [[maybe_unused]] const ssize_t waited = read(release_[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char c = 0;
        holding_ = read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    ~AnotherWriter() {
        close(release_[1]);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }
    AnotherWriter(const AnotherWriter&) = delete;
    AnotherWriter& operator=(const AnotherWriter&) = delete;
    bool holding() const { return holding_; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// A log that another running run writes is left to it: this run writes its own beside it under a
// second name, said once, so that each run's lines stay whole and apart, and each file still runs
// as a command file. With no other run writing it, the log is begun anew as before. (The second
// run made the log anew, so that the first run's earlier lines were lost and its later ones mixed
// into the second's.)
TEST_F(ErrorTest, ALogThatAnotherRunWritesIsLeftToItAndThisRunWritesItsOwnBeside) {
    TemporaryHome home;
    ErrorFileName("Tarvik");
    LogFileName("Tarvik");
    const auto theLog = home.logs() / "Tarvik.log";
    const auto theDiagnostics = home.logs() / "Tarvik.diagnostics";
    std::ofstream(theLog) << "%another run\nprint 111\n";
    std::ofstream(theDiagnostics) << "another run's message\n";
    std::string said;
    {
        AnotherWriter other({theLog, theDiagnostics});
        ASSERT_TRUE(other.holding());
        testsupport::Captured cap;
        log = 1;
        errorLog = 1;
        writeLog("%s\n", "set x 1");
        Alert("DiagSite", 0, 100201, "a message");
        writeLog("%s\n", "quit");
        Alert("DiagSite", 1, 100201, "another");
        said = cap.err() + cap.out();
        EXPECT_EQ(readFile(theLog), "%another run\nprint 111\n");
        EXPECT_EQ(readFile(theDiagnostics), "another run's message\n");
    }
    const auto ownLog = home.logs() / "Tarvik_2.log";
    const auto ownDiagnostics = home.logs() / "Tarvik_2.diagnostics";
    const std::string inUse = " is in use by another run; this run writes its ";
    EXPECT_EQ(testsupport::occurrences(said, theLog.string() + inUse + "log to " + ownLog.string() +
                                                 "\n"),
              1)
        << said;
    EXPECT_EQ(testsupport::occurrences(said, theDiagnostics.string() + inUse + "diagnostics to " +
                                                 ownDiagnostics.string() + "\n"),
              1)
        << said;
    const std::string logged = readFile(ownLog);
    ASSERT_EQ(logged.substr(0, 22), "%Tarvik command file \n") << logged;
    EXPECT_EQ(logged.substr(logged.find(Rule)), Rule + "\nset x 1\nquit\n");
    const std::string diagnosed = readFile(ownDiagnostics);
    EXPECT_TRUE(testsupport::contains(diagnosed, "a message") &&
                testsupport::contains(diagnosed, "another"))
        << diagnosed;
    EXPECT_EQ(log, 1);
    EXPECT_EQ(errorLog, 1);

    // The next run, with nobody writing the log, begins it anew.
    LogFileName("Tarvik");
    writeLog("%s\n", "print 3");
    const std::string next = readFile(theLog);
    EXPECT_EQ(next.substr(0, 22), "%Tarvik command file \n") << next;
    EXPECT_EQ(next.substr(next.find(Rule)), Rule + "\nprint 3\n");
}

// Whatever stands where the log folder goes: the start says nothing (it is not asked at every
// start, nor does a shell complain) and never waits, and a log switched on is given up once with
// a line that says what it found there; nothing is asked.
TEST_F(ErrorTest, WhateverStandsInPlaceOfTheLogFolderIsNamedOnceByTheLogThatNeedsIt) {
    struct Case {
        const char* found;
        std::function<void(const std::filesystem::path&)> make;
        std::string reason; // after the folder's name, or the error's text
    };
    namespace fs = std::filesystem;
    const Case cases[] = {
        {"file", [](const fs::path& p) { std::ofstream(p) << "not a folder\n"; },
         " is a file, not a folder"},
        {"named pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); },
         " is a named pipe, not a folder"},
        {"link to nothing", [](const fs::path& p) { fs::create_symlink(p.string() + "_gone", p); },
         " is a symbolic link that leads nowhere, not a folder"},
        {"link loop", [](const fs::path& p) { fs::create_symlink(p, p); },
         " is a symbolic link loop, not a folder"},
        {"folder without permission",
         [](const fs::path& p) {
             fs::create_directory(p);
             fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        if (c.reason == "Permission denied" && geteuid() == 0)
            continue; // the superuser writes there all the same
        TemporaryHome home;
        c.make(home.logs());
        testsupport::Captured start;
        ErrorFileName("Tarvik");
        LogFileName("Tarvik");
        EXPECT_EQ(start.err() + start.out(), "");
        testsupport::Captured logged;
        log = 1;
        writeLog("%s\n", "set x 1");
        writeLog("%s\n", "quit");
        const std::string said = logged.err() + logged.out();
        const std::string reason =
            c.reason.front() == ' ' ? home.logs().string() + c.reason : c.reason;
        EXPECT_EQ(said, "Could not write file " + (home.logs() / "Tarvik.log").string() + " (" +
                            reason + "); \"log\" is off for this run\n");
        EXPECT_EQ(log, 0);
        EXPECT_EQ(stopSignal, 0);
        std::error_code ec;
        fs::permissions(home.logs(), fs::perms::owner_all, ec);
    }
}

} // namespace
