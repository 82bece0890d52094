// Command lines, blocks and command files, run through commands of the test's own (all beginning
// with "zl").
#include "interpreter/Interpreter.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"

#include "TestSupport.h"

#include "InterpreterTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> calls;

// "zlw" records its words as one call: "w(a|b|c)".
int recordWords(void** params, int parnum) {
    std::string s = "w(";
    for (int i = 0; i < parnum; ++i)
        s += (i ? "|" : "") + std::string(static_cast<const char*>(params[i]));
    calls.push_back(s + ")");
    return -parnum;
}

int failSeven(void**, int) {
    calls.push_back("fail");
    return 7;
}

int recordInteractive(void**, int parnum) {
    calls.push_back("interactive=" +
                    std::to_string(*static_cast<int*>(getIntParPointer("interactive"))));
    return -parnum;
}

int showPosition(void**, int parnum) {
    printErrorInfo();
    return -parnum;
}

// "zlrun" runs its argument as a command line.
int runArgument(void** params, int parnum) {
    const int rc = executeCommandLine(static_cast<const char*>(params[0]));
    return rc > 0 ? rc : -parnum;
}

int evaluateSeen(void** params, int parnum) {
    calls.push_back("evaluate " + std::string(static_cast<const char*>(params[0])));
    return -parnum;
}

std::string nestedFile;
int runNestedFile(void**, int parnum) {
    executeCommandFile(nestedFile.c_str(), 0);
    return -parnum;
}

// "zlrecurse" runs itself again, without end.
int runItself(void**, int) {
    return executeCommandLine("zlrecurse");
}

void setUpInterpreter() {
    makeDefaultMode();
    getConversion("id", makeConversionMethod(nullptr, 'c', "String"));
    for (const char* name : {"interactive", "echo", "math"})
        addInternalParameter(name, "OFF", 't', 0);
    initCommand("zlw", "(word)...(word)", recordWords, "");
    initCommand("zlfail", "", failSeven, "");
    initCommand("zlinteractive", "", recordInteractive, "");
    initCommand("zlposition", "", showPosition, "");
    initCommand("zlnested", "", runNestedFile, "");
    initCommand("zlrecurse", "", runItself, "");
    initCommand("zlrun", "[line]", runArgument, "");
}

class InterpreterLinesTest : public interptest::FreshInterpreterTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        setUpInterpreter();
        calls.clear();
        dir = std::filesystem::temp_directory_path() /
              ("interp_lines_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        FreshInterpreterTest::TearDown();
    }
    std::string writeFile(const char* name, const std::string& text) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    static std::string buffered() {
        testing::internal::CaptureStderr();
        dumpErrorBuffer();
        return testing::internal::GetCapturedStderr();
    }
};

using Calls = std::vector<std::string>;

TEST_F(InterpreterLinesTest, BlocksRunInTurnAndBracedTextIsOneArgument) {
    composeCommandLine("zlw a; zlw b c");
    EXPECT_EQ(calls, (Calls{"w(a)", "w(b|c)"}));
    calls.clear();
    // A handler's line runs the same way.
    executeCommandLine("zlw {x; y  z} {p {q r}}");
    EXPECT_EQ(calls, (Calls{"w(x; y  z|p {q r})"}));
}

TEST_F(InterpreterLinesTest, BackslashJoinsPhysicalLines) {
    EXPECT_EQ(composeCommandLine("zlw ab\\"), -1);
    EXPECT_EQ(composeCommandLine("   cd"), 0);
    EXPECT_EQ(composeCommandLine("zlw ab \\"), -1);
    composeCommandLine("cd");
    EXPECT_EQ(calls, (Calls{"w(abcd)", "w(ab|cd)"}));
}

TEST_F(InterpreterLinesTest, OpenBraceContinuesTheLine) {
    // After "{" the next line follows a blank; after any other character a ";" and a blank.
    EXPECT_EQ(composeCommandLine("zlw {"), -1);
    EXPECT_EQ(composeCommandLine("x"), -1);
    EXPECT_EQ(composeCommandLine("y}"), 0);
    EXPECT_EQ(calls, (Calls{"w( x; y)"}));
}

TEST_F(InterpreterLinesTest, ExtraClosingBraceDiscardsTheLine) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(composeCommandLine("zlw a}; zlw b"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Too many closing brackets (\"}\")"), std::string::npos) << err;
    EXPECT_TRUE(calls.empty());
    // The record was emptied: the next line starts afresh.
    composeCommandLine("zlw c");
    EXPECT_EQ(calls, (Calls{"w(c)"}));
}

TEST_F(InterpreterLinesTest, PercentStartsAComment) {
    composeCommandLine("zlw a % zlw b");
    EXPECT_EQ(calls, (Calls{"w(a)"}));
    calls.clear();
    // Inside braces too: the brace stays open and the line continues.
    EXPECT_EQ(composeCommandLine("zlw {p % q}"), -1);
    composeCommandLine("r}");
    EXPECT_EQ(calls, (Calls{"w(p; r)"}));
}

TEST_F(InterpreterLinesTest, ErrorStopsTheLineAndTheRemainderIsHeldBack) {
    EXPECT_EQ(composeCommandLine("zlfail; zlw b; zlw c"), 7);
    EXPECT_EQ(calls, (Calls{"fail"}));
    EXPECT_NE(buffered().find("Remainder (zlw b; zlw c) ignored"), std::string::npos);
    EXPECT_EQ(getErrorCount(), 1);
    // A new terminal line starts counting again.
    composeCommandLine("zlw d");
    EXPECT_EQ(calls, (Calls{"fail", "w(d)"}));
}

TEST_F(InterpreterLinesTest, UnknownCommandIsReportedAndTheNextBlockRuns) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(composeCommandLine("zlnosuchcommand; zlw b"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Command zlnosuchcommand not known"), std::string::npos) << err;
    EXPECT_EQ(calls, (Calls{"w(b)"}));
}

// An empty command (a doubled ";") is passed over as an empty line is: the rest of the line runs.
TEST_F(InterpreterLinesTest, EmptyCommandIsAnErrorOfItsLine) {
    for (const char* line : {"zlw a;; zlw b", "zlw a; ; zlw b"}) {
        calls.clear();
        testing::internal::CaptureStderr();
        composeCommandLine(line);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, (Calls{"w(a)"})) << line;
        EXPECT_NE(err.find("Empty command"), std::string::npos) << line;
    }
    // A ";" that ends the line leaves no command behind it; braces around white space alone
    // run nothing and leave nothing out.
    calls.clear();
    composeCommandLine("zlw a;");
    composeCommandLine("zlw b; { }; zlw c");
    EXPECT_EQ(calls, (Calls{"w(a)", "w(b)", "w(c)"}));
}

TEST_F(InterpreterLinesTest, LineFeedInALineRunsNothing) {
    testing::internal::CaptureStderr();
    composeCommandLine("zlw x");
    EXPECT_EQ(executeCommandLine("zlw a\nzlw b"), 9995);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Line feed not allowed in command line"), std::string::npos);
    EXPECT_EQ(calls, (Calls{"w(x)"}));
}

TEST_F(InterpreterLinesTest, ManyWordsGrowTheWordList) {
    std::string line = "zlw";
    std::string expected = "w(";
    for (int i = 0; i < 40; ++i) {
        line += " " + std::to_string(i);
        expected += (i ? "|" : "") + std::to_string(i);
    }
    composeCommandLine(line.c_str());
    EXPECT_EQ(calls, (Calls{expected + ")"}));
}

TEST_F(InterpreterLinesTest, RecordsAreReused) {
    composeCommandLine("zlw a");
    executeCommandLine("zlw a; zlw b");
    const long used = showCommandLinesUsed(0);
    for (int i = 0; i < 20; ++i)
        executeCommandLine("zlw a; zlw b");
    EXPECT_EQ(showCommandLinesUsed(0), used);
}

TEST_F(InterpreterLinesTest, EchoPrintsTheLine) {
    setIntPar("echo", 1);
    TerminalOutputOn();
    testing::internal::CaptureStdout();
    composeCommandLine("zlw   e  ");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "zlw   e\n");
    EXPECT_EQ(calls, (Calls{"w(e)"}));
}

TEST_F(InterpreterLinesTest, MathModeRunsTheLineAsAnExpression) {
    // The words of the math line go to "evaluate" in braces; the trace shows the line built.
    initCommand("evaluate", "[expression]", evaluateSeen, "");
    setIntPar("math", 1);
    EXPECT_EQ(composeCommandLine("(1 +"), -1);
    setDebugLevel(1);
    testing::internal::CaptureStdout();
    composeCommandLine("2)*3");
    const std::string out = testing::internal::GetCapturedStdout();
    setDebugLevel(0);
    EXPECT_NE(out.find(".... Command Block: evaluate {(1 + 2)*3}\n"), std::string::npos) << out;
    EXPECT_EQ(calls, (Calls{"evaluate (1 + 2)*3"}));
}

TEST_F(InterpreterLinesTest, CommandFileWithCarriageReturnsAndHashLines) {
    const std::string file = writeFile("run.cmd", "# a comment line\r"
                                                  "zlw one\r\n"
                                                  "\r\n"
                                                  "zlinteractive\r"
                                                  "zlw {two\r"
                                                  "three}\r");
    setIntPar("interactive", 1);
    EXPECT_EQ(executeCommandFile(file.c_str(), 0), 0);
    EXPECT_EQ(calls, (Calls{"w(one)", "interactive=0", "w(two; three)"}));
    EXPECT_EQ(*static_cast<int*>(getIntParPointer("interactive")), 1);
}

TEST_F(InterpreterLinesTest, HashAfterBlanksRunsAsAnUnknownCommand) {
    const std::string file = writeFile("hash.cmd", "  # not a comment\nzlw after\n");
    testing::internal::CaptureStderr();
    executeCommandFile(file.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Command # not known"), std::string::npos) << err;
    EXPECT_EQ(calls, (Calls{"w(after)"}));
}

// The remainder of a stopped file line is held back for that line only: it must not come out
// with the messages of a later line, as it does not at the terminal.
TEST_F(InterpreterLinesTest, RemainderOfAFileLineIsNotShownWithTheNextLine) {
    const std::string file = writeFile("rest.cmd", "zlfail; zlw skipped\nzlnosuchcommand\n");
    testing::internal::CaptureStderr();
    executeCommandFile(file.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // Held alone, the message of the second line is shown as it is.
    EXPECT_NE(err.find("Command zlnosuchcommand not known"), std::string::npos) << err;
    EXPECT_EQ(err.find("Remainder (zlw skipped) ignored"), std::string::npos) << err;
    EXPECT_EQ(calls, (Calls{"fail"}));
}

TEST_F(InterpreterLinesTest, MissingFileRunsNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(executeCommandFile((dir / "absent.cmd").c_str(), 0), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(calls.empty());
}

// The position names the line as an editor counts it, from 1, comment and empty lines included,
// and the line the failing block stands on where a command spans lines; a line of braces that
// runs other lines is named by the line it begins on, and the blocks a macro brings by the line
// of the macro.
TEST_F(InterpreterLinesTest, PositionInTheCommandFile) {
    setAlias("zlmacro", "zlw a; zlw with a longer text; zlposition", getMacroList());
    const struct {
        std::string text;
        int line;
        const char* shown;
    } cases[] = {
        {"# comment\n% comment\n\n  \nzlw a\nzlposition\n", 6, "zlposition"},
        {"zlw a \\\n b; zlposition\nzlw c\n", 2, " b; zlposition"},
        {"zlposition; zlw \\\n b\n", 1, "zlposition; zlw \\"},
        {"zlw x\nzlrun {\nzlw a\n\nzlposition\n}\n", 2, "zlrun {"},
        {"zlrun {\nzlw a\n}; zlposition\n", 3, "}; zlposition"},
        {"zlw a\r\n\r\nzlposition\r\n", 3, "zlposition"},
        {"zlw a\rzlposition\n", 2, "zlposition"},
        {"zlw a; \\\nzlmacro\n", 2, "zlmacro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = writeFile("pos.cmd", c.text);
        testing::internal::CaptureStderr();
        executeCommandFile(file.c_str(), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "Error occurred on line " + std::to_string(c.line) + ", file " + file +
                           "\nLine: " + c.shown + "\n");
    }
}

TEST_F(InterpreterLinesTest, NoPositionOutsideACommandFile) {
    testing::internal::CaptureStderr();
    composeCommandLine("zlposition");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file loaded from a file reuses the file buffer; the outer file must go on unharmed.
TEST_F(InterpreterLinesTest, NestedCommandFileLeavesTheOuterFileIntact) {
    nestedFile = writeFile("inner.cmd", "zlw inner\n\nzlposition\n");
    const std::string outer =
        writeFile("outer.cmd", "zlw first\nzlnested; zlposition\nzlw last\nzlposition\n");
    testing::internal::CaptureStderr();
    executeCommandFile(outer.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, (Calls{"w(first)", "w(inner)", "w(last)"}));
    EXPECT_EQ(err, "Error occurred on line 3, file " + nestedFile +
                       "\nLine: zlposition\nError occurred on line 2, file " + outer +
                       "\nLine: zlnested; zlposition\nError occurred on line 4, file " + outer +
                       "\nLine: zlposition\n");
}

// A file that ends inside a command (its last line continued with "\", or a brace left open) never
// ran it, and says so; a file that loaded that one goes on. Blanks continued to the end are no
// command. (The line named is shown where the error ends a background run.)
TEST_F(InterpreterLinesTest, FileEndingInsideACommandIsAnError) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"zlw a\nzlw b \\\n", "Command file ends in a continued line"},
        {"zlw a\nzlw b \\\n c \\\n\n# comment\n", "Command file ends in a continued line"},
        {"zlw a\r\nzlw b\\", "Command file ends in a continued line"},
        {"zlw a\nzlrun {\nzlw b \\\n", "Bracket mismatch"},
        {"zlw a\n \\\n", nullptr},
        {"zlw a\n; \\\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        calls.clear();
        nestedFile = writeFile("inner.cmd", c.text);
        const std::string outer = writeFile("outer.cmd", "zlnested\nzlw after\n");
        testing::internal::CaptureStderr();
        executeCommandFile(outer.c_str(), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, (Calls{"w(a)", "w(after)"}));
        if (c.error)
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

// The prompt and the command files read lines by one set of rules: a "#" line and an empty line
// are passed over, also inside a block or between continued lines (a brace in a comment opens
// nothing), "%" ends the text, "\" and an open brace continue the command, and input that ends
// inside a command leaves it unrun and says so. Each text is run as a command file and typed line
// by line at the prompt (its end as the end of the input).
TEST_F(InterpreterLinesTest, ThePromptAndACommandFileReadLinesAlike) {
    const struct {
        std::string text;
        Calls ran;
        const char* error; // said at the end of the input, else none
    } cases[] = {
        {"# a job\nzlw a\n#no blank after the mark\n\nzlw b\n", {"w(a)", "w(b)"}, nullptr},
        {"zlrun {\n# note\n  zlw b\n}\nzlw c\n", {"w(b)", "w(c)"}, nullptr},
        {"zlrun {\n# a { brace\nzlw b\n}\nzlw c\n", {"w(b)", "w(c)"}, nullptr},
        {"zlw a \\\n# between\n\nb\n", {"w(a|b)"}, nullptr},
        {"zlw a % zlw b {\nzlw c\n", {"w(a)", "w(c)"}, nullptr},
        {"zlw a\nzlrun {\nzlw b\n", {"w(a)"}, "Bracket mismatch"},
        {"zlw a\nzlw b \\\n# the end\n", {"w(a)"}, "Command file ends in a continued line"},
        {"zlw a\n# only { a comment\n", {"w(a)"}, nullptr},
        // A tab is white space as a blank is: a line of it is empty, and a command or "%" note
        // indented with it is read as indented with blanks.
        {"zlrun {\n\tzlw a\n\t\n\t% note\n   % note\n\tzlw b\t\n}\n", {"w(a)", "w(b)"}, nullptr},
        {"\tzlw a\t% note\n \t\nzlw b \\\t\n\tc\n", {"w(a)", "w(b|c)"}, nullptr},
        {"zlw a\t; zlw b \t ;\tzlw c\n", {"w(a)", "w(b)", "w(c)"}, nullptr},
        // An empty command stops its line, in a block and around it; braces around white space
        // alone run nothing and stop nothing.
        {"zlw a;; zlw b\nzlw c; ;\n;zlw d;;\nzlrun {zlw e;; zlw f}\nzlrun { }; zlw g\n",
         {"w(a)", "w(c)", "w(e)", "w(g)"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        calls.clear();
        const std::string file = writeFile("job.cmd", c.text);
        testing::internal::CaptureStderr();
        executeCommandFile(file.c_str(), 0);
        const std::string fileErr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, c.ran);
        calls.clear();
        testing::internal::CaptureStderr();
        std::size_t from = 0;
        for (std::size_t end; (end = c.text.find('\n', from)) != std::string::npos; from = end + 1)
            composeCommandLine(c.text.substr(from, end - from).c_str());
        EXPECT_EQ(reportOpenTerminalLine(), c.error != nullptr);
        const std::string promptErr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, c.ran);
        for (const std::string& err : {fileErr, promptErr}) {
            if (c.error)
                EXPECT_NE(err.find(c.error), std::string::npos) << err;
            else
                EXPECT_EQ(err.find("not known"), std::string::npos) << err;
        }
        // Said once, the command line is gone: the next line starts afresh.
        EXPECT_FALSE(reportOpenTerminalLine());
        calls.clear();
        EXPECT_EQ(composeCommandLine("zlw next"), 0);
        EXPECT_EQ(calls, (Calls{"w(next)"}));
    }
}

// A refused line of the prompt (one that held a zero byte) runs nothing, nor does the command line
// it belongs to, which is read to its end before it is dropped; the next line runs as typed.
TEST_F(InterpreterLinesTest, ARefusedLineRunsNothingOfItsCommandLine) {
    EXPECT_EQ(refuseTerminalLine("zlw a"), 0);
    EXPECT_EQ(composeCommandLine("zlrun {"), -1);
    EXPECT_EQ(refuseTerminalLine("zlw b"), -1);
    EXPECT_EQ(composeCommandLine("zlw c"), -1);
    EXPECT_EQ(composeCommandLine("}"), 0);
    EXPECT_EQ(refuseTerminalLine("zlrun {zlw d"), -1);
    EXPECT_EQ(composeCommandLine("}"), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(composeCommandLine("zlw e"), 0);
    // Input that ends inside a refused command line says so, and the next one runs.
    EXPECT_EQ(refuseTerminalLine("zlrun {"), -1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(reportOpenTerminalLine());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(composeCommandLine("zlw f"), 0);
    EXPECT_EQ(calls, (Calls{"w(e)", "w(f)"}));
}

// A comment line while a command is being continued keeps the continuation prompt: the line
// state stays "continues".
TEST_F(InterpreterLinesTest, APassedOverLineKeepsTheLineState) {
    EXPECT_EQ(composeCommandLine("# alone"), 0);
    EXPECT_EQ(composeCommandLine("zlw {"), -1);
    EXPECT_EQ(composeCommandLine("# inside"), -1);
    EXPECT_EQ(composeCommandLine(""), -1);
    EXPECT_EQ(composeCommandLine("x}"), 0);
    EXPECT_EQ(calls, (Calls{"w( x)"}));
}

// A command file is read as a stream, whatever it is: commands piped in ("tarvik -b /dev/stdin",
// "tarvik -b <(...)", "load" of a named pipe) were refused as no plain file.
TEST_F(InterpreterLinesTest, CommandFileFromAPipeRuns) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        // Nobody reading (a file refused), the writer gives up.
        alarm(10);
        std::ofstream(fifo) << "zlw one\nzlw two\n";
        _exit(0);
    }
    executeCommandFile(fifo.c_str(), 0);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(calls, (Calls{"w(one)", "w(two)"}));
    calls.clear();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text = "zlw three\n";
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    executeCommandFile(("/dev/fd/" + std::to_string(ends[0])).c_str(), 0);
    close(ends[0]);
    EXPECT_EQ(calls, (Calls{"w(three)"}));
}

// A line longer than any command line (a file of a single line of 100 MB, or of zero bytes) was
// read whole before anything ran; the reading now ends at it with a line naming the file, and the
// lines before it have run.
TEST_F(InterpreterLinesTest, LineLongerThanAnyCommandLineEndsTheFile) {
    const std::string file =
        writeFile("long.cmd", "zlw one\n" + std::string((16 << 20) + 1, 'x') + "\nzlw never\n");
    testing::internal::CaptureStderr();
    executeCommandFile(file.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, (Calls{"w(one)"}));
    EXPECT_NE(err.find("Command file " + file +
                       " has a line longer than 16777216 bytes (line 2); its lines from there on "
                       "are not run"),
              std::string::npos)
        << err.substr(0, 300);
}

// Read line by line, a command file still ends at a zero byte, said before any line runs, and a
// carriage return ends a line unless it stands between two single quotes.
TEST_F(InterpreterLinesTest, ZeroByteAndCarriageReturnsEndTheTextAsBefore) {
    const std::string file =
        writeFile("zero.cmd", std::string("zlw a'\r'b\rzlw c\0junk\nzlw d\n", 27));
    testing::internal::CaptureStderr();
    executeCommandFile(file.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, (Calls{"w(a'\r'b)", "w(c)"}));
    EXPECT_NE(err.find("Rubbish in file " + file + " at position 15"), std::string::npos) << err;
    EXPECT_NE(err.find("Length mismatch for file " + file + " (27/15)"), std::string::npos) << err;
}

TEST_F(InterpreterLinesTest, ReadCommandFileRunsAnOpenStream) {
    const std::string file = writeFile("stream.cmd", "zlw s1\n#skip\nzlw s2");
    FILE* f = std::fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    readCommandFile(f, 0);
    std::fclose(f);
    EXPECT_EQ(calls, (Calls{"w(s1)", "w(s2)"}));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos;
         pos = text.find(part, pos + 1))
        ++n;
    return n;
}

// A recursion without end is stopped before the stack runs out, as an error of the innermost
// line that stops every line around it at once.
TEST_F(InterpreterLinesTest, RunawayRecursionStopsEveryEnclosingLine) {
    testing::internal::CaptureStderr();
    EXPECT_GT(composeCommandLine("zlrecurse; zlw after"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(err, "Command lines nested too deeply"), 1u) << err.substr(0, 500);
    EXPECT_TRUE(calls.empty());
    composeCommandLine("zlw next");
    EXPECT_EQ(calls, (Calls{"w(next)"}));
}

// A command file that loads itself: each file goes on with its next line after the innermost one
// was refused.
TEST_F(InterpreterLinesTest, CommandFileLoadingItselfIsStopped) {
    nestedFile = writeFile("self.cmd", "zlnested\nzlw back\n");
    testing::internal::CaptureStderr();
    executeCommandFile(nestedFile.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Command lines nested too deeply"), std::string::npos);
    ASSERT_GT(calls.size(), 10u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "w(back)"),
              static_cast<std::ptrdiff_t>(calls.size()));
}

// What a command printed is written out when the command ends: a crash afterwards, even one that
// nothing can catch, does not take it along. Text printed by a command still running is held.
TEST_F(InterpreterLinesTest, OutputIsWrittenWhenACommandEnds) {
    initCommand(
        "zlprint", "",
        [](void**, int) {
            Print("printed by zlprint");
            return 0;
        },
        "");
    initCommand(
        "zlprintcrash", "",
        [](void**, int) {
            Print(" and by zlprintcrash");
            std::raise(SIGKILL);
            return 0;
        },
        "");
    const std::string out = testsupport::stdoutOfChild([] {
        TerminalOutputOn();
        flushOutput();
        composeCommandLine("zlprint");
        composeCommandLine("zlprintcrash");
    });
    EXPECT_EQ(out, "printed by zlprint");
}

// A background run that ends on an error names the file position of the failing line.
TEST_F(InterpreterLinesTest, BackgroundErrorReportsTheFilePosition) {
    // As the interpreter's start-up installs it.
    setErrorPositionReport(printErrorInfo);
    initCommand(
        "zlsevere", "",
        [](void**, int) {
            Alert("zlsevere", 0, 100301, "Severe problem");
            return 0;
        },
        "");
    const std::string file = writeFile("bg.cmd", "zlw a\nzlsevere\nzlw never\n");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            setBackground(1);
            executeCommandFile(file.c_str(), 0);
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        "Severe problem.*Syntax error; terminating execution\n.*Error occurred on line 2, "
        "file .*bg.cmd\nLine: zlsevere");
}

} // namespace
