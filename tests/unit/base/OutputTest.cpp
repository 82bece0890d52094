#include "base/Output.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Memory.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool existsAsEntry(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

// Terminal output on, no output file, no capture, foreground, as a command runs in a session.
class Output : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetBaseState();
        addInternalParameter("interactive", "OFF", 't', 0);
        interactive = static_cast<int*>(getIntParPointer("interactive"));
        bindErrorSwitches(&errorTrace, &log, &errorLog, &errorInteractive);
        TerminalOutputOn();
        dir = fs::temp_directory_path() / ("tarvik_output_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        testsupport::resetBaseState();
        fs::remove_all(dir);
    }
    // The text the captured output of the current command holds.
    static std::string captured() { return std::string(getReturnBuffer(), getReturnPointer()); }
    int errorTrace = 0, log = 0, errorLog = 0, errorInteractive = 0;
    int* interactive = nullptr;
    fs::path dir;
};

TEST_F(Output, PrintGoesToTerminalAndOutputFileIndependently) {
    struct Case {
        bool terminal;
        bool file;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "terminal " << c.terminal << " file " << c.file);
        fs::path path = dir / "out.txt";
        if (c.file)
            setOutputFile(Fopen(path.c_str(), "w"));
        if (!c.terminal)
            TerminalOutputOff();
        testing::internal::CaptureStdout();
        int n = Print("x=%d\n", 42);
        std::string out = testing::internal::GetCapturedStdout();
        TerminalOutputOn();
        setOutputFile(nullptr);
        EXPECT_EQ(out, c.terminal ? "x=42\n" : "");
        EXPECT_EQ(n, c.terminal || c.file ? 5 : 0);
        if (c.file) {
            EXPECT_EQ(readFile(path), "x=42\n");
        }
        fs::remove(path);
    }
}

TEST_F(Output, InformNeverWritesToTheOutputFile) {
    fs::path path = dir / "out.txt";
    setOutputFile(Fopen(path.c_str(), "w"));
    testing::internal::CaptureStdout();
    Inform("note %s\n", "this");
    Print("result\n");
    std::string out = testing::internal::GetCapturedStdout();
    setOutputFile(nullptr);
    EXPECT_EQ(out, "note this\nresult\n");
    EXPECT_EQ(readFile(path), "result\n");
}

TEST_F(Output, SettingTheSameOutputFileAgainKeepsItOpen) {
    fs::path path = dir / "out.txt";
    FILE* fp = Fopen(path.c_str(), "w");
    setOutputFile(fp);
    setOutputFile(fp);
    TerminalOutputOff();
    Print("still open\n");
    setOutputFile(nullptr);
    EXPECT_EQ(readFile(path), "still open\n");
}

TEST_F(Output, CapturedOutputGoesNowhereElse) {
    fs::path path = dir / "out.txt";
    setOutputFile(Fopen(path.c_str(), "w"));
    testing::internal::CaptureStdout();
    returnBufferOn();
    int n = Print("%d+%d", 1, 2);
    Inform("!");
    std::string text = captured();
    returnBufferOff();
    std::string out = testing::internal::GetCapturedStdout();
    setOutputFile(nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(text, "1+2!");
    EXPECT_EQ(out, "");
    EXPECT_EQ(readFile(path), "");
}

TEST_F(Output, NestedCaptureReturnsOnlyItsOwnText) {
    testing::internal::CaptureStdout();
    returnBufferOn();
    Print("outer-");
    // A function call inside the captured command notes where its own text begins.
    returnBufferOn();
    EXPECT_EQ(getReturnToBuffer(), 2);
    long start = getReturnPointer() - getReturnBuffer();
    Print("inner");
    std::string inner(getReturnBuffer() + start, getReturnPointer());
    returnBufferOff();
    Print("-after");
    std::string outer = captured();
    returnBufferOff();
    EXPECT_EQ(getReturnToBuffer(), 0);
    Print("shown\n");
    returnBufferOn();
    std::string fresh = captured();
    returnBufferOff();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\n");
    EXPECT_EQ(inner, "inner");
    EXPECT_EQ(outer, "outer-inner-after");
    EXPECT_EQ(fresh, "");
}

// Growing text must stay inside the buffer's guards whatever size the buffer had before.
TEST_F(Output, LongCaptureKeepsEveryCharacterAndTheGuards) {
    testing::internal::CaptureStderr();
    returnBufferOn();
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        Print("%c", c);
        expected += c;
    }
    Print("%s", std::string(70000, 'z').c_str());
    expected += std::string(70000, 'z');
    std::string text = captured();
    returnBufferOff();
    returnBufferOn(); // reuse checks the guards
    returnBufferOff();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, expected);
    EXPECT_EQ(err.find("allocation of returnbuffer"), std::string::npos) << err;
}

// Short texts are formatted in one pass, long ones in two; text handed over as "%s" is passed
// through untouched, percent signs included.
TEST_F(Output, TextsOfEveryLengthArriveWhole) {
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{510}, std::size_t{511},
                               std::size_t{512}, std::size_t{513}, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string body(length, 'q');
        testing::internal::CaptureStdout();
        const int formatted = Print("[%s|%d]", body.c_str(), 7);
        const int passed = Print("%s", (body + "%d%s").c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "[" + body + "|7]" + body + "%d%s");
        EXPECT_EQ(formatted, static_cast<int>(length) + 4);
        EXPECT_EQ(passed, static_cast<int>(length) + 4);
    }
}

TEST_F(Output, DebugLevelFourEchoesCapturedText) {
    setDebugLevel(4);
    testing::internal::CaptureStdout();
    returnBufferOn();
    Print("abc");
    returnBufferOff();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ".......... Return buffer: abc\n");
}

TEST_F(Output, StatusLinesRepeatInPlaceWithACount) {
    testing::internal::CaptureStdout();
    PrintNoRepeat("Scanning: ", "step");
    PrintNoRepeat("Scanning: ", "step");
    PrintNoRepeat("Scanning: ", "step");
    PrintNoRepeat("Sorting: ", "done");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\nScanning: step\r"
                   "Scanning: step [1]\r"
                   "Scanning: step [2]\r"
                   "\nSorting: done\r");
    EXPECT_EQ(getAtLineBegin(), 1);
}

TEST_F(Output, AResultAfterAStatusLineStartsOnANewLine) {
    testing::internal::CaptureStdout();
    PrintNoRepeat("Status ", "x");
    Print("result\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(getAtLineBegin(), 0);
    std::string status = "\nStatus x\r";
    ASSERT_EQ(out.rfind(status, 0), 0u) << out;
    std::string rest = out.substr(status.size());
    // A new line, the status line blanked out, then the result.
    EXPECT_EQ(rest.front(), '\n');
    EXPECT_EQ(rest.substr(rest.size() - 7), "result\n");
    EXPECT_EQ(rest.find_first_not_of(" \r\n"), rest.size() - 7);
}

// An error message goes its own way, but it too ends a standing status line first, so that it
// does not run into the status text where the output is kept.
TEST_F(Output, AnErrorMessageAfterAStatusLineStartsOnANewLine) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PrintNoRepeat("Status ", "x");
    printErrorMessage("message\n");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(getAtLineBegin(), 0);
    const std::string ended = "\nStatus x\r\n";
    EXPECT_EQ(out.rfind(ended, 0), 0u) << out;
    EXPECT_NE((out + err).find("message\n"), std::string::npos) << out << err;
}

TEST_F(Output, StatusLinesStayOutOfCaptureAndOutputFile) {
    fs::path path = dir / "out.txt";
    setOutputFile(Fopen(path.c_str(), "w"));
    testing::internal::CaptureStdout();
    returnBufferOn();
    PrintNoRepeat("Captured? ", "no");
    std::string text = captured();
    returnBufferOff();
    std::string out = testing::internal::GetCapturedStdout();
    setOutputFile(nullptr);
    EXPECT_EQ(text, "");
    EXPECT_EQ(out, "\nCaptured? no\r");
    EXPECT_EQ(readFile(path), "");
}

TEST_F(Output, NotraceFileSilencesStatusLinesInBackgroundOnly) {
    std::string saved = getProgName();
    std::string name = "OutTest" + std::to_string(getpid());
    setProgName(name.c_str());
    std::string control = "/tmp/" + name + "_notrace";
    std::ofstream(control) << "";
    EXPECT_EQ(ProgressInfoRequired(), 0);

    testing::internal::CaptureStdout();
    PrintNoRepeat("Foreground ", "shown");
    setBackground(1);
    PrintNoRepeat("Background ", "hidden");
    std::remove(control.c_str());
    EXPECT_EQ(ProgressInfoRequired(), 1);
    PrintNoRepeat("Background ", "shown");
    std::string out = testing::internal::GetCapturedStdout();
    setProgName(saved.c_str());
    EXPECT_EQ(out, "\nForeground shown\r\nBackground shown\r");
}

TEST_F(Output, BackgroundSendsErrorsToStandardOutputAndEndsInteraction) {
    *interactive = 1;
    setBackground(1);
    EXPECT_EQ(getBackground(), 1);
    EXPECT_EQ(*interactive, 0);
    EXPECT_EQ(ERROR_FILE, stdout);
    setBackground(0);
    EXPECT_EQ(getBackground(), 0);
}

TEST_F(Output, LongProgramNamesAreCutTo24Characters) {
    std::string saved = getProgName();
    testing::internal::CaptureStderr();
    setProgName("abcdefghijklmnopqrstuvwxyz");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(getProgName(), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(err, "Name abcdefghijklmnopqrstuvwxyz too long; truncated to 24 characters\n");
    setProgName("abcdefghijklmnopqrstuvwx");
    EXPECT_STREQ(getProgName(), "abcdefghijklmnopqrstuvwx");
    setProgName(saved.c_str());
}

// ---------------------------------------------------------------- vector printers

TEST_F(Output, IntegerVectors) {
    int v[] = {1, -2, 3};
    testing::internal::CaptureStdout();
    PrintVec(3, v, "w");
    PrintSignedVec(3, v, "s");
    PrintVec(0, v, "none");
    PrintSignedVec(-1, v, "none");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "w  (1,-2,3)\ns  ( 1,-2, 3)\n");
}

TEST_F(Output, DoubleVectorsStandFourToALine) {
    double v[] = {1, 2, 3, 4, -0.5, 6, 7, 8, 9};
    struct Case {
        int size;
        const char* expected;
    } cases[] = {
        {1, "v ( 1.000000000)\n"},
        {4, "v ( 1.000000000, 2.000000000, 3.000000000, 4.000000000)\n"},
        {5, "v ( 1.000000000, 2.000000000, 3.000000000, 4.000000000,\n"
            "   -0.500000000)\n"},
        {8, "v ( 1.000000000, 2.000000000, 3.000000000, 4.000000000,\n"
            "   -0.500000000, 6.000000000, 7.000000000, 8.000000000)\n"},
        {9, "v ( 1.000000000, 2.000000000, 3.000000000, 4.000000000,\n"
            "   -0.500000000, 6.000000000, 7.000000000, 8.000000000,\n"
            "    9.000000000)\n"},
        {0, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        PrintDoubleVec(c.size, v, "v");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.size;
    }
}

// ---------------------------------------------------------------- files

TEST_F(Output, GetFileCleansTheGivenName) {
    std::string path = (dir / "result file.txt").string();
    std::string given = "   '" + path + "'  ";
    char* fn = given.data();
    FILE* fp = getFile("output file", "w", &fn);
    ASSERT_NE(fp, nullptr);
    std::fputs("data", fp);
    closeWhole(fp);
    EXPECT_EQ(std::string(fn), path);
    EXPECT_EQ(readFile(path), "data");
}

TEST_F(Output, GetFileInBackgroundOpensAWritablePathSilently) {
    std::string path = (dir / "background.txt").string();
    setBackground(1);
    char* fn = path.data();
    testing::internal::CaptureStdout();
    FILE* fp = getFile("output file", "a", &fn);
    std::string out = testing::internal::GetCapturedStdout();
    setBackground(0);
    ASSERT_NE(fp, nullptr);
    closeWhole(fp);
    EXPECT_EQ(out, "");
    EXPECT_EQ(std::string(fn), path);
}

TEST_F(Output, GetFileReadsTheNameWhenNoneIsGiven) {
    std::string path = (dir / "typed.txt").string();
    testsupport::StdinText input(path + "\n");
    char* fn = nullptr;
    testing::internal::CaptureStdout();
    FILE* fp = getFile("table file", "w", &fn);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(fp, nullptr);
    closeWhole(fp);
    EXPECT_EQ(out, "Enter table file :" + path + "\n");
    EXPECT_EQ(std::string(fn), path);
    EXPECT_TRUE(fs::exists(path));
}

// The first /tmp/OUT# name that is free, found without touching any file.
int firstFreeOutNumber() {
    int i = 0;
    while (existsAsEntry("/tmp/OUT#" + std::to_string(i)))
        ++i;
    return i;
}

[[noreturn]] void noNestedLoop() {
    std::exit(0);
}

// Where the failure ends no command (nobody asked, no prompt to go back to), the output goes to a
// fresh file in /tmp, said; the name that failed is named whole, "~" as the home folder, with the
// reason.
TEST_F(Output, AFailureThatEndsNothingFallsBackToAFreshFileInTmp) {
    const testsupport::TempHome home;
    std::string given = "~/missing/x.txt";
    const std::string path = home.path() + "/missing/x.txt";
    int expected = firstFreeOutNumber();
    char* fn = given.data();
    testing::internal::CaptureStderr();
    FILE* fp = getFile("output file", "w", &fn);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(fp, nullptr);
    std::string name = "/tmp/OUT#" + std::to_string(expected);
    std::fputs("kept", fp);
    closeWhole(fp);
    EXPECT_EQ(std::string(fn), name);
    EXPECT_EQ(readFile(name), "kept");
    EXPECT_TRUE(testsupport::contains(
        said, "Cannot open " + path + " (No such file or directory) \nWriting to " + name + " \n"))
        << said;
    std::remove(name.c_str());
}

// A job's output that cannot go where it was asked to goes nowhere else: a background run ends
// there with exit code 1, and the command files of the command line end there; no stand-in in
// /tmp takes it on as if the job had its file.
TEST_F(Output, AJobWhoseOutputFileDoesNotOpenEndsThereWithoutAStandIn) {
    const std::string path = (dir / "missing" / "x.txt").string();
    const int free = firstFreeOutNumber();
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            setBackground(1);
            std::string given = path;
            char* fn = given.data();
            getFile("output file", "w", &fn);
            std::printf("went on\n");
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        "Cannot open " + path +
            " \\(No such file or directory\\) .*Syntax error; "
            "terminating execution\n$");
    EXPECT_EQ(firstFreeOutNumber(), free);

    setNestedTerminalLoop(noNestedLoop);
    setCommandLineFilesRunning(true);
    std::string given = path;
    char* fn = given.data();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    FILE* fp = getFile("output file", "a", &fn);
    const std::string said = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fp, nullptr);
    EXPECT_TRUE(commandFailed());
    EXPECT_EQ(said, "Cannot open " + path +
                        " (No such file or directory) \nCommand failed; the rest of the command "
                        "files is not run\n");
    EXPECT_EQ(firstFreeOutNumber(), free);
}

// With "interactive" on, a name that does not open is asked for again at the prompt; in the
// command files of the command line nobody is asked, whatever "interactive" says there: the
// command fails, and the line waiting in the input is left for the prompt, never taken as a name.
TEST_F(Output, AnUnopenedNameIsAskedForAgainOnlyAtThePrompt) {
    const std::string path = (dir / "missing" / "x.txt").string();
    for (const bool files : {false, true}) {
        SCOPED_TRACE(files ? "command files" : "prompt");
        testsupport::resetBaseState();
        for (const char* name : {"interactive", "echo", "math", "log"})
            addInternalParameter(name, "OFF", 't', 0);
        interactive = static_cast<int*>(getIntParPointer("interactive"));
        bindErrorSwitches(&errorTrace, &log, &errorLog, &errorInteractive);
        initializeInterpreter();
        TerminalOutputOn();
        *interactive = 1;
        setNestedTerminalLoop(noNestedLoop);
        setCommandLineFilesRunning(files);
        const testsupport::StdinText input("quit\n");
        std::string given = path;
        char* fn = given.data();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        FILE* fp = getFile("output file", "w", &fn);
        testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fp, nullptr);
        EXPECT_EQ(testsupport::contains(out, "Try again"), !files) << out;
        EXPECT_EQ(testsupport::contains(out, "Enter output file :"), !files) << out;
        EXPECT_EQ(commandFailed(), files);
        EXPECT_EQ(std::fgetc(stdin), files ? 'q' : EOF);
    }
}

// A link planted under the next free name must be skipped, never written through, even when
// it points nowhere yet.
TEST_F(Output, FallbackNeverWritesThroughAPlantedLink) {
    int free = firstFreeOutNumber();
    std::string planted = "/tmp/OUT#" + std::to_string(free);
    fs::path target = dir / "victim";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    std::string path = (dir / "missing" / "x.txt").string();
    char* fn = path.data();
    testing::internal::CaptureStderr();
    FILE* fp = getFile("output file", "a", &fn);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(fp, nullptr);
    std::fputs("x", fp);
    closeWhole(fp);
    std::string used = fn;
    EXPECT_NE(used, planted);
    EXPECT_EQ(used.rfind("/tmp/OUT#", 0), 0u);
    EXPECT_FALSE(fs::exists(target));
    std::remove(used.c_str());
    std::remove(planted.c_str());
}

TEST_F(Output, NoFallbackForReading) {
    std::string path = (dir / "missing.txt").string();
    char* fn = path.data();
    testing::internal::CaptureStderr();
    FILE* fp = getFile("input file", "r", &fn);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fp, nullptr);
    EXPECT_TRUE(
        testsupport::contains(said, "Cannot open " + path + " (No such file or directory) \n"))
        << said;
    EXPECT_FALSE(testsupport::contains(said, "Writing to")) << said;
}

// An answer that names no file is refused and the question asked again: opened under an empty
// name, a file's copy would be dropped unseen at its close, the output lost; under a name of
// blanks or tabs it would stand unseen in the working folder. "quit" and "stop" in any case, and
// the end of input, give up asking and stop the running command, as the answer "Stop" does at
// every other question.
TEST_F(Output, AnAnswerNamingNoFileIsAskedAgainAndQuitStops) {
    const testsupport::TempWorkingDir here;
    const struct {
        const char* answers;
        const char* name; // the file opened, or null
        int asked;
    } cases[] = {
        {"\n   \n''\nkept.txt\n", "kept.txt", 4},
        // Whitespace of any kind is no name, quoted or not; around a name it is no part of it.
        {"\t\n \t \n'\t'\n' '\n\v\f\r\n\t kept.txt \t\n", "kept.txt", 6},
        {"quit\n", nullptr, 1},
        {"\n quit \n", nullptr, 2},
        {"\t\nQuit\n", nullptr, 2},
        {"Stop\n", nullptr, 1},
        {"\tSTOP \n", nullptr, 1},
        {"stop\n", nullptr, 1},
        {"\n", nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        testsupport::StdinText input(c.answers);
        char* fn = nullptr;
        testing::internal::CaptureStdout();
        FILE* fp = getFile("output file", "w", &fn);
        const std::string out = testing::internal::GetCapturedStdout();
        std::size_t asked = 0;
        for (std::size_t at = out.find("Enter output file :"); at != std::string::npos;
             at = out.find("Enter output file :", at + 1))
            ++asked;
        EXPECT_EQ(asked, static_cast<std::size_t>(c.asked)) << out;
        EXPECT_EQ(fp != nullptr, c.name != nullptr);
        EXPECT_EQ(stopSignal, c.name ? 0 : 1);
        if (fp) {
            closeWhole(fp);
            EXPECT_EQ(std::string(fn), c.name);
            EXPECT_TRUE(fs::remove(here.path() + "/" + c.name));
        }
        clearStop();
        clearInterrupt();
        EXPECT_TRUE(fs::is_empty(here.path()));
    }
}

// The output file replaces a file of its name only when it is closed: until then the old text
// stays, and the copy grows beside it.
TEST_F(Output, TheOutputFileReplacesTheOldOneWhenClosed) {
    const std::string path = (dir / "out.txt").string();
    std::ofstream(path) << "old\n";
    char* fn = const_cast<char*>(path.c_str());
    setOutputFile(getFile("output file", "w", &fn));
    TerminalOutputOff();
    Print("new\n");
    EXPECT_EQ(readFile(path), "old\n");
    setOutputFile(nullptr);
    EXPECT_EQ(readFile(path), "new\n");
    setOutputFile(getFile("output file", "a", &fn));
    Print("more\n");
    setOutputFile(nullptr);
    EXPECT_EQ(readFile(path), "new\nmore\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A run that ends while the output file is open (the end of the command files, "quit", an error
// in the background) puts the copy in place, as "file off" would.
TEST_F(Output, TheOutputFileIsPutInPlaceWhenTheRunEnds) {
    const std::string path = (dir / "out.txt").string();
    std::ofstream(path) << "old\n";
    testsupport::stdoutOfChild([&] {
        char* fn = const_cast<char*>(path.c_str());
        setOutputFile(getFile("output file", "w", &fn));
        TerminalOutputOff();
        Print("the run's text\n");
        std::exit(1);
    });
    EXPECT_EQ(readFile(path), "the run's text\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A write of the output file that fails (a full disk) is reported with the file's name and the
// error, ends the copy and stops the command, and leaves the file as it was before "file".
// The file is named whole, "~" as the home folder, as every writer names its files.
TEST_F(Output, AFailedWriteOfTheOutputFileIsReportedAndLeavesTheOldFile) {
    const testsupport::TempHome home;
    const std::string path = home.path() + "/out.txt";
    std::string given = "~/out.txt";
    for (const char* mode : {"w", "a"}) {
        SCOPED_TRACE(mode);
        std::ofstream(path) << "old\n";
        char* fn = given.data();
        setOutputFile(getFile("output file", mode, &fn));
        stopSignal = 0;
        TerminalOutputOff();
        Print("one\n");
        setWriteFault([](const char*) { return ENOSPC; });
        testsupport::Captured cap;
        TerminalOutputOff();
        Print("two\n");
        Print("three\n");
        setWriteFault(nullptr);
        EXPECT_EQ(testsupport::occurrences(cap.err() + cap.out(), "Could not write file " + path +
                                                                      " (No space left on device)"),
                  1)
            << cap.err() << cap.out();
        EXPECT_EQ(getOutputFile(), nullptr);
        EXPECT_NE(stopSignal, 0);
        stopSignal = 0;
        EXPECT_EQ(readFile(path), "old\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
    }
}

// A copy that cannot be put in place at "file off" (a folder put at its name meanwhile) is kept,
// and the report says where: it was removed whatever the answer, and with it every line printed.
TEST_F(Output, ACopyThatCannotBePutInPlaceIsKeptAndNamed) {
    const std::string path = (dir / "out.txt").string();
    const std::string copy = path + ".copy" + std::to_string(getpid()) + "@" + getCurrentHostName();
    char* fn = const_cast<char*>(path.c_str());
    setOutputFile(getFile("output file", "w", &fn));
    TerminalOutputOff();
    Print("the only copy\n");
    fs::create_directory(path);
    stopSignal = 0;
    testsupport::Captured cap;
    setOutputFile(nullptr);
    EXPECT_EQ(testsupport::occurrences(cap.err() + cap.out(),
                                       "Could not write file " + path +
                                           " (Is a directory); its output is kept in " + copy),
              1)
        << cap.err() << cap.out();
    EXPECT_NE(stopSignal, 0);
    stopSignal = 0;
    EXPECT_EQ(readFile(copy), "the only copy\n");
}

// A run killed while the output file is open (kill -9) leaves its copy beside the file, under a
// name that says whose it is, whole to the last line printed; no later run's clean-up of its
// folder removes it, since it may be all that is left of that run's output.
TEST_F(Output, TheCopyOfAKilledRunStaysBesideTheFile) {
    const fs::path folder = dir / "killed";
    fs::create_directory(folder);
    const std::string path = (folder / "out.txt").string();
    std::ofstream(path) << "an earlier run\n";
    int status = 0;
    const std::string killed = testsupport::stdoutOfChild(
        [&] {
            std::printf("%d", getpid());
            std::fflush(stdout);
            char* fn = const_cast<char*>(path.c_str());
            setOutputFile(getFile("output file", "w", &fn));
            TerminalOutputOff();
            Print("first line\n");
            Print("last line\n");
            std::raise(SIGKILL);
        },
        &status);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string copy = path + ".copy" + killed + "@" + getCurrentHostName();
    EXPECT_EQ(readFile(copy), "first line\nlast line\n");
    EXPECT_EQ(readFile(path), "an earlier run\n");
    // This process replaces a file of that folder, which looks for what killed processes left.
    ASSERT_EQ(replaceWhole((folder / "other.txt").string(), "x\n"), 0);
    char* fn = const_cast<char*>(path.c_str());
    setOutputFile(getFile("output file", "w", &fn));
    Print("a later run\n");
    setOutputFile(nullptr);
    EXPECT_EQ(readFile(copy), "first line\nlast line\n");
    EXPECT_EQ(readFile(path), "a later run\n");
}

// A run ended by a signal that asks it to end (SIGTERM from a batch system's time limit, SIGHUP
// from a terminal that went away) puts the copy in place, with the line that says how it ended.
TEST_F(Output, TheOutputFileOfARunEndedByASignalIsPutInPlace) {
    const std::string path = (dir / "out.txt").string();
    std::ofstream(path) << "old\n";
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        int status = 0;
        testsupport::stdoutOfChild(
            [&] {
                stopOnTermination(false);
                char* fn = const_cast<char*>(path.c_str());
                setOutputFile(getFile("output file", "w", &fn));
                Print("the run's text\n");
                std::raise(sig);
                endIfTerminated();
                Print("not reached\n");
                std::exit(3);
            },
            &status);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        const std::string text = readFile(path);
        const std::string head = std::string("the run's text\nSignal ") +
                                 (sig == SIGTERM ? "SIGTERM" : "SIGHUP") +
                                 " received; terminating\nCPU time used ";
        EXPECT_EQ(text.substr(0, head.size()), head) << text;
        EXPECT_TRUE(text.ends_with(" seconds\n")) << text;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST_F(Output, ResetEndsCaptureClosesTheFileAndComesBackToTheForeground) {
    const std::string path = (dir / "reset.txt").string();
    setOutputFile(Fopen(path.c_str(), "w"));
    returnBufferOn();
    returnBufferOn();
    setBackground(1);
    setDebugLevel(4);
    setProgName("Elsewhere");
    testing::internal::CaptureStdout();
    PrintNoRepeat("status ", "line");
    testing::internal::GetCapturedStdout();

    resetOutputState();
    EXPECT_EQ(getReturnToBuffer(), 0);
    EXPECT_EQ(getReturnPointer(), nullptr);
    EXPECT_EQ(getOutputFile(), nullptr);
    EXPECT_EQ(getBackground(), 0);
    EXPECT_EQ(ERROR_FILE, stderr);
    EXPECT_EQ(getDebugLevel(), 0);
    EXPECT_STREQ(getProgName(), "X");
    EXPECT_EQ(getAtLineBegin(), 0);
    // Printing neither reaches the old file nor is captured.
    TerminalOutputOn();
    testing::internal::CaptureStdout();
    Print("after\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
    EXPECT_EQ(readFile(path), "");
}

// ---------------------------------------------------------------- ModText

TEST_F(Output, ModTextIsShownFromWhereTheLastDisplayStopped) {
    if (!findMemory("ModText"))
        initMemory("ModText", 'c', 0, 50000);
    char* text = nullptr;
    char* at = reserveModText(&text, nullptr, 100);
    ASSERT_EQ(at, text);
    at += std::sprintf(at, "part1");
    testing::internal::CaptureStdout();
    displayModIntermediate();
    at = reserveModText(&text, at, 200000); // may move the area; the offset stays
    ASSERT_EQ(at - text, 5);
    std::sprintf(at, "part2");
    displayMod();
    displayMod();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "part1\npart2\npart1part2\n");
}

// Results are not flushed one by one; whatever standard output still holds when the process ends
// abnormally is written out then. A process killed outright (nothing can catch that) shows that
// the text was really held back.
TEST_F(Output, AbnormalEndsWriteWhatStandardOutputHolds) {
    struct End {
        const char* name;
        void (*end)();
        bool written;
    };
    const End ends[] = {
        {"fault", [] { std::raise(SIGSEGV); }, true},
        {"abort", [] { std::abort(); }, true},
        {"uncaught exception", [] { std::terminate(); }, true},
        {"termination request", [] { std::raise(SIGTERM); }, true},
        {"exit", [] { std::exit(3); }, true},
        {"killed", [] { std::raise(SIGKILL); }, false},
    };
    for (const End& e : ends) {
        const std::string out = testsupport::stdoutOfChild([&] {
            flushOutputOnAbnormalEnd();
            flushOutput();
            Print("held back");
            e.end();
        });
        EXPECT_EQ(out, e.written ? "held back" : "") << e.name;
    }
}

// An allocation of the standard containers that fails, wherever it is not caught, ends the
// program as a failed allocation of our own does: "Cannot allocate ..." and exit code 1, not an
// abort without a word. The exceptions are thrown as the containers throw them.
TEST_F(Output, AnAllocationThatFailsUncaughtEndsWithItsMessage) {
    struct Failure {
        const char* name;
        void (*fail)();
        const char* said;
    };
    const Failure failures[] = {
        {"heap refused", [] { throw std::bad_alloc(); }, "Cannot allocate memory (std::bad_alloc)"},
        {"array too long", [] { throw std::bad_array_new_length(); },
         "Cannot allocate memory (std::bad_array_new_length)"},
        {"container too long",
         [] {
             std::vector<char> v;
             v.reserve(v.max_size() + 1);
         },
         "Cannot allocate memory (vector::reserve)"},
    };
    for (const Failure& f : failures) {
        int status = 0;
        const std::string out = testsupport::stdoutOfChild(
            [&] {
                flushOutputOnAbnormalEnd();
                setBackground(1); // the error output is standard output now
                Print("held back\n");
                // Past a function that lets no exception out, as past main: nothing catches it.
                [&]() noexcept { f.fail(); }();
            },
            &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << f.name << ": " << status;
        EXPECT_EQ(out, "held back\n" + std::string(f.said) + "\n") << f.name;
    }
}

// A value that rounds to zero at the printed precision prints without a sign; one that does not
// keeps it.
TEST(PrintedZero, RoundsToAnUnsignedZeroOnlyBelowHalfTheLastDigit) {
    struct Case {
        double x;
        int decimals;
        const char* printed;
    };
    const Case cases[] = {
        {-0.0, 7, "0.0000000"},      {-1e-12, 7, "0.0000000"},      {-4.9e-8, 7, "0.0000000"},
        {-5.1e-8, 7, "-0.0000001"},  {-4.9e-9, 8, "0.00000000"},    {-1e-8, 8, "-0.00000001"},
        {-4e-4, 3, "0.000"},         {-0.7071068, 7, "-0.7071068"}, {3e-9, 7, "0.0000000"},
        {0.2309699, 7, "0.2309699"},
    };
    char text[32];
    for (const Case& c : cases) {
        std::snprintf(text, sizeof text, "%.*f", c.decimals, unsignedZero(c.x, c.decimals));
        EXPECT_STREQ(text, c.printed) << c.x << " at " << c.decimals;
    }
}

} // namespace
