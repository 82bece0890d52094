// The control-flow, help and run-control commands, run through whole command lines. Each test
// registers the handlers under words of its own (all beginning with "cf") beside small commands
// that record what ran and keep variables for the conditions.
#include "interpreter/IntCommandsControl.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "interpreter/Evaluator.h"
#include "interpreter/Interpreter.h"

#include "InterpreterTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <pty.h>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Tests compare this list as a whole, so a command that is missing, extra or out of order fails
// them.
Calls calls;
std::map<std::string, std::string> variables;

// Fits only parameters that reach the handler as C strings; the index counts them from zero.
const char* text(void** params, int i) {
    return static_cast<const char*>(params[i]);
}

// A negative return is no error and the line goes on after it. In these small commands its size
// equals the number of words the command takes, as with the -2 of cfset.
int cfRec(void** params, int) {
    calls.emplace_back(text(params, 0));
    return -1;
}

int cfSay(void** params, int) {
    Print("%s\n", text(params, 0));
    return -1;
}

// The code 5 is what tests look for when an error travels up through blocks and loops. The call is
// recorded first, so the list shows that the command ran.
int cfFail(void**, int) {
    calls.emplace_back("fail");
    return 5;
}

int cfSet(void** params, int) {
    variables[text(params, 0)] = text(params, 1);
    return -2;
}

// Counts the variable up and records its new value.
int cfInc(void** params, int) {
    // An unknown variable is created here with an empty text, which atoi reads as 0, so its first
    // count gives 1.
    std::string& value = variables[text(params, 0)];
    value = std::to_string(std::atoi(value.c_str()) + 1);
    calls.push_back(std::string(text(params, 0)) + "=" + value);
    return -1;
}

// Ctrl-C as the terminal sends it, in the second run of this command.
int ctrlCRuns = 0;
int cfCtrlC(void**, int) {
    calls.emplace_back("ctrlc");
    // Waiting for the second run shows that the loop was really going round. The command still
    // returns 0, so it is the signal and not a return code that has to end the line.
    if (++ctrlCRuns == 2)
        std::raise(SIGINT);
    return 0;
}

// nullptr tells the evaluator that the name is no variable. The pointer goes to the map's own
// string and holds until that variable changes.
const char* findVariable(const char* name) {
    auto it = variables.find(name);
    return it == variables.end() ? nullptr : it->second.c_str();
}

// convertCount hands out the address of this one object, so a result holds only until the next
// conversion.
ConversionResult countResult;
ConversionResult* convertCount(void* word, int) {
    countResult.rc = convertToInteger(static_cast<const char*>(word), &countResult.value);
    countResult.max = countResult.value;
    return &countResult;
}

// Runs after the help text of cfsay and supplies the last line that HelpOfACommand expects.
HLP helpExtender = [] { Print("    extended help"); };

// The conversions are registered first, because the syntax strings below refer to cf_count by
// name. In those strings square brackets hold what must be given and round brackets what may be
// left out.
void registerCommands() {
    makeDefaultMode();
    getConversion("id", makeConversionMethod(nullptr, 'c', "String"));
    getConversion("cf_count", makeConversionMethod(convertCount, 'i', "Test count"));

    initCommand("cfrec", "[name]", cfRec, "");
    initCommand("cfsay", "[text]", cfSay, "Print $x$ the @text@.");
    initCommand("cffail", "", cfFail, "");
    initCommand("cfset", "[name][value]", cfSet, "");
    initCommand("cfinc", "[name]", cfInc, "");
    initCommand("cfctrlc", "", cfCtrlC, "");
    initCommand("cfbreak", "(cf_count count)", COM_break, "");

    initCommand("cfif", "[condition][true_commandline](false_commandline)", COM_if, "");
    initCommand("cfwhile", "[condition][commandline]", COM_while, "");
    initCommand("cffor", "[command1][condition][command2][commandline]", COM_for, "");
    initCommand("cfrepeat", "[cf_count count][commandline]", COM_repeat, "");
    initCommand("cfcontinue", "", COM_continue, "");
    initCommand("cfverify", "[commandline]", COM_verify, "");
    initCommand("cfload", "[filename]", COM_load, "");
    initCommand("cffile", "(fn)", COM_file, "");
    initCommand("cffile on", "(fn)", COM_file, "");
    initCommand("cffile append", "(fn)", COM_file_append, "");
    initCommand("cffile off", "", COM_file_off, "");
    initCommand("cfterminal off", "", COM_terminal_off, "");
    initCommand("cfterminal on", "", COM_terminal_on, "");
    initCommand("cftime", "", COM_CPU, "");
    initCommand("cfquit", "", COM_quit, "");
    initCommand("cfprompt", "", COM_prompt, "");
    initCommand("cfsystem", "[cmd...]", COM_system, "");
    initCommand("cfstatus", "", COM_show_Errors, "");
    initCommand("cfreset", "", COM_reseterrors, "");
    CommandType* help = initCommand("cfhelp", "(command)(key_1)...(key_n)", COM_help, "");
    // The words after cfhelp are names to look up; with substitution on, a variable of the same
    // name could take their place.
    applyToComKey(help, disableSubstitution);

    // cfgroup is registered only through its two keywords and has no handler of its own, which
    // gives the help tests a group that cannot run by itself.
    initCommand("cfgroup alpha", "[n]", cfRec, "");
    initCommand("cfgroup beta", "", cfFail, "");
    addHelp("cfsay", helpExtender);
    // cfdisabled is registered while a switched-off mode is current, which makes it known but not
    // enabled. The default mode has to become current again afterwards, or commands registered
    // later would belong to the switched-off mode too.
    ModeType* off = makeMode("Mode is off");
    switchMode(off, 0);
    setCurrentMode(off);
    initCommand("cfdisabled", "", cfFail, "");
    setCurrentMode(getDefaultMode());
}

class ControlCommands : public interptest::FreshInterpreterTest {
protected:
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        registerCommands();
        addInternalParameter("interactive", "OFF", 't', 0);
        calls.clear();
        variables.clear();
        // Only the global lookup is set, which is enough for conditions to read variables. They
        // are written by cfset and cfinc, not by assignments in expressions.
        EvaluatorHooks hooks;
        hooks.findGlobalReplacement = findVariable;
        setEvaluatorHooks(hooks);
    }
    // Runs a line as the terminal hands it over; the error output is kept in `errors`.
    int run(const char* line) {
        // Google Test cannot capture the same stream twice at once, so a test that captures
        // standard error itself has to call composeCommandLine directly instead of this method.
        testing::internal::CaptureStderr();
        const int rc = composeCommandLine(line);
        errors = testing::internal::GetCapturedStderr();
        return rc;
    }
    // Runs a line with terminal output on and returns what it printed.
    std::string printed(const char* line) {
        // Terminal output is on only for this one line and is switched off again for the rest of
        // the test. The return code is dropped; a test that needs it uses run.
        TerminalOutputOn();
        testing::internal::CaptureStdout();
        run(line);
        std::string out = testing::internal::GetCapturedStdout();
        TerminalOutputOff();
        return out;
    }
    static bool has(const std::string& text, const char* part) {
        return text.find(part) != std::string::npos;
    }
    std::string errors;
};

using ControlCommandsDeathTest = ControlCommands;

// A file that cannot be opened gives an empty text, so a missing file shows up as a failed
// comparison.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of the test's own, removed with what it holds.
struct TempDir {
    // Members are initialised in the order of their declaration, so dir has to stand before the
    // reference that is bound to its path.
    testsupport::TempDir dir{"cfcontrol"};
    const std::string& path = dir.path();
};

// ---------------------------------------------------------------- if

TEST_F(ControlCommands, IfRunsTheLineOfItsCondition) {
    struct Case {
        const char* line;
        Calls ran;
    } cases[] = {
        {"cfif {1<2} {cfrec yes} {cfrec no}", {"yes"}},
        {"cfif {2<1} {cfrec yes} {cfrec no}", {"no"}},
        {"cfif {2<1} {cfrec yes}; cfrec after", {"after"}},
        {"cfif {1==1} {cfrec a; cfrec b}; cfrec after", {"a", "b", "after"}},
    };
    // A false condition without a second line runs nothing and is no error, so the rest of the
    // command line still runs. Semicolons inside braces belong to the inner line, those outside to
    // the outer one.
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_EQ(run(c.line), 0) << c.line;
        EXPECT_EQ(calls, c.ran) << c.line;
    }
}

// The invalid condition is reported but does not become an error code: the line returns 0 after
// taking the false branch.
TEST_F(ControlCommands, IfWithAConditionThatIsNoBooleanReportsItAndRunsTheFalseLine) {
    EXPECT_EQ(run("cfif {5} {cfrec yes} {cfrec no}"), 0);
    EXPECT_EQ(calls, (Calls{"no"}));
    EXPECT_TRUE(has(errors, "Invalid conditional expression: 5")) << errors;
}

// The 5 from cffail has to pass out of the braces and through cfif to become the code of the whole
// line, which skips what follows.
TEST_F(ControlCommands, AnErrorInsideIfStopsTheEnclosingLine) {
    EXPECT_EQ(run("cfif {1==1} {cffail}; cfrec after"), 5);
    EXPECT_EQ(calls, (Calls{"fail"}));
}

TEST_F(ControlCommands, ConditionsSeeVariables) {
    variables["cfv"] = "7";
    run("cfif {cfv==7} {cfrec seven} {cfrec other}");
    EXPECT_EQ(calls, (Calls{"seven"}));
}

// ---------------------------------------------------------------- loops

TEST_F(ControlCommands, WhileRunsUntilItsConditionFails) {
    // The condition is evaluated anew before each pass. After the third pass cfn is 3, 3<3 fails
    // and the line goes on.
    variables["cfn"] = "0";
    EXPECT_EQ(run("cfwhile {cfn<3} {cfinc cfn}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"cfn=1", "cfn=2", "cfn=3", "after"}));
}

TEST_F(ControlCommands, WhileWithAFalseConditionRunsNothingAndSucceeds) {
    EXPECT_EQ(run("cfwhile {1==2} {cfrec body}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"after"}));
}

// The condition stays true, so the error alone can end this loop, and its code becomes that of the
// line.
TEST_F(ControlCommands, AnErrorEndsTheLoopAndTheLine) {
    EXPECT_EQ(run("cfwhile {1==1} {cfrec body; cffail}; cfrec after"), 5);
    EXPECT_EQ(calls, (Calls{"body", "fail"}));
}

TEST_F(ControlCommands, BreakEndsAnEndlessWhile) {
    EXPECT_EQ(run("cfwhile {1==1} {cfrec body; cfbreak}"), 0);
    EXPECT_EQ(calls, (Calls{"body"}));
}

// Each loop that a break ends uses up one level. The inner loop takes the first of the two, the
// outer one the second before it reaches cfrec notreached, and with none left the rest of the line
// runs.
TEST_F(ControlCommands, BreakTwoInTheInnerOfTwoEndlessLoopsEndsBoth) {
    EXPECT_EQ(run("cfwhile {1==1} {cfrec outer; cfwhile {1==1} {cfrec inner; cfbreak 2}; "
                  "cfrec notreached}; cfrec after"),
              0);
    EXPECT_EQ(calls, (Calls{"outer", "inner", "after"}));
    // The number of pending levels is kept outside the loops, so a remainder would end a later
    // loop that has no break of its own.
    EXPECT_EQ(getBreakParameter(), 0);
}

// The inner loop uses up the single level, so cfrec back runs and the outer loop makes all its
// three passes.
TEST_F(ControlCommands, BreakOneInTheInnerLoopLetsTheOuterLoopGoOn) {
    variables["cfo"] = "0";
    EXPECT_EQ(run("cfwhile {cfo<3} {cfinc cfo; cfwhile {1==1} {cfrec inner; cfbreak 1}; "
                  "cfrec back}; cfrec after"),
              0);
    EXPECT_EQ(calls, (Calls{"cfo=1", "inner", "back", "cfo=2", "inner", "back", "cfo=3", "inner",
                            "back", "after"}));
}

TEST_F(ControlCommands, ABreakLeftPendingWhenTheConditionFailsReachesTheEnclosingLoop) {
    variables["cfn"] = "0";
    // The inner loop ends by its condition right after the break, which then ends the outer loop.
    EXPECT_EQ(run("cfwhile {1==1} {cfwhile {cfn<1} {cfinc cfn; cfbreak 2}; cfrec outer}"), 0);
    EXPECT_EQ(calls, (Calls{"cfn=1"}));
}

TEST_F(ControlCommands, ForRunsItsCommandsAroundTheLine) {
    // The first command runs once; then condition, line and step take turns. The third step raises
    // cfi to 3, so 3<3 ends the loop. cfset records nothing, which is why the list begins with
    // body.
    EXPECT_EQ(run("cffor {cfset cfi 0} {cfi<3} {cfinc cfi} {cfrec body}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"body", "cfi=1", "body", "cfi=2", "body", "cfi=3", "after"}));
}

// The condition is always true here, so a loop that ignored the failed first command would never
// end.
TEST_F(ControlCommands, ForWhoseFirstCommandFailsRunsNothingElse) {
    EXPECT_EQ(run("cffor {cffail} {1==1} {cfrec step} {cfrec body}; cfrec after"), 5);
    EXPECT_EQ(calls, (Calls{"fail"}));
}

TEST_F(ControlCommands, ForEndsOnABreakInItsLine) {
    EXPECT_EQ(run("cffor {cfset cfi 0} {1==1} {cfinc cfi} {cfrec body; cfbreak}"), 0);
    // The break is pending after the line: the step is skipped, which ends the loop.
    EXPECT_EQ(calls, (Calls{"body"}));
}

TEST_F(ControlCommands, RepeatRunsTheLineCountTimes) {
    variables["cfn"] = "0";
    EXPECT_EQ(run("cfrepeat 3 {cfinc cfn}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"cfn=1", "cfn=2", "cfn=3", "after"}));
    calls.clear();
    // Zero and negative counts run nothing and are no error, so all three commands of this line
    // are passed.
    EXPECT_EQ(run("cfrepeat 0 {cfrec body}; cfrepeat -2 {cfrec body}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"after"}));
}

TEST_F(ControlCommands, RepeatEndsOnABreakOrAnError) {
    // A break without a count goes on up to the terminal level, past the rest of the line.
    EXPECT_EQ(run("cfrepeat 5 {cfrec body; cfbreak}; cfrec after"), BlockSkippedByBreak);
    EXPECT_EQ(calls, (Calls{"body"}));
    calls.clear();
    // With a count of 1 the break is used up by this loop, so the code is 0 and the rest of the
    // line runs.
    EXPECT_EQ(run("cfrepeat 5 {cfrec body; cfbreak 1}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"body", "after"}));
    calls.clear();
    EXPECT_EQ(run("cfrepeat 5 {cfrec body; cffail}; cfrec after"), 5);
    EXPECT_EQ(calls, (Calls{"body", "fail"}));
}

TEST_F(ControlCommands, ContinueDoesNothing) {
    EXPECT_EQ(run("cfcontinue; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"after"}));
}

// Ctrl-C in the body of a loop ends the loop, the loops around it, the rest of the line and of
// the command file, and says once which command it stopped.
TEST_F(ControlCommands, CtrlCInALoopEndsItAndEverythingAfterIt) {
    TempDir dir;
    const std::string file = dir.path + "/loop.cmd";
    // The signal comes in the second pass of cfrepeat in the second line of the file, so the third
    // pass and the last line must not run.
    std::ofstream(file) << "cfrec first\ncfrepeat 3 {cfctrlc}\ncfrec second\n";
    const std::string load = "cfload " + file + "; cfrec after";
    struct Case {
        std::string line;
        Calls calls;
    } cases[] = {
        {"cfwhile {1==1} {cfctrlc}; cfrec after", {"ctrlc", "ctrlc"}},
        {"cfrepeat 5 {cfctrlc; cfrec body}; cfrec after", {"ctrlc", "body", "ctrlc"}},
        {"cffor {cfset cfi 0} {cfi<5} {cfinc cfi} {cfctrlc}; cfrec after",
         {"ctrlc", "cfi=1", "ctrlc"}},
        {"cfrepeat 3 {cfwhile {1==1} {cfctrlc}; cfrec inner}; cfrec after", {"ctrlc", "ctrlc"}},
        {load, {"first", "ctrlc", "ctrlc"}},
    };
    struct sigaction saved {};
    // The signal action belongs to the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    sigaction(SIGINT, nullptr, &saved);
    // A test run as a background job starts with Ctrl-C ignored.
    signal(SIGINT, SIG_DFL);
    // This has to follow the reset to the default action. The other way round the default would
    // replace the handler, and the raised signal would end the test process.
    stopOnInterrupt();
    for (const Case& c : cases) {
        calls.clear();
        // cfctrlc raises the signal only when its count is exactly 2, so each case has to start
        // from zero.
        ctrlCRuns = 0;
        const std::string out = printed(c.line.c_str());
        EXPECT_EQ(calls, c.calls) << c.line;
        EXPECT_EQ(out, "\"cfctrlc\" interrupted\n") << c.line;
        // The stop and the interrupt outlast the line they ended, so both are cleared before the
        // next case.
        clearStop();
        clearInterrupt();
    }
    sigaction(SIGINT, &saved, nullptr);
}

// ---------------------------------------------------------------- verify

TEST_F(ControlCommands, VerifyHidesOutputButNotErrors) {
    TerminalOutputOn();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This test captures both streams around one call and also needs the return code, so it does
    // without run and printed. The condition 7 is no boolean, and without a false line cfif then
    // prints only its error.
    const int rc = composeCommandLine("cfverify {cfsay hidden; cfif {7} {cfsay x}}; cfsay shown");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "shown\n");
    EXPECT_TRUE(has(err, "Invalid conditional expression: 7")) << err;
    EXPECT_EQ(OutputStatus(), 1);
}

TEST_F(ControlCommands, VerifyOfAFailingLineSucceeds) {
    // The nested line's error still counts for the line around it, whose rest is not run.
    EXPECT_EQ(run("cfverify {cfrec inside; cffail}; cfrec after"), 0);
    EXPECT_EQ(calls, (Calls{"inside", "fail"}));
}

// cfverify has to bring back the state it found; simply switching output on at its end would fail
// here.
TEST_F(ControlCommands, VerifyLeavesTerminalOutputOffWhenItWasOff) {
    run("cfverify {cfsay hidden}");
    EXPECT_EQ(OutputStatus(), 0);
}

// ---------------------------------------------------------------- load and file

TEST_F(ControlCommands, LoadRunsTheFileAndKeepsTheInteractiveSwitch) {
    TempDir dir;
    const std::string file = dir.path + "/lines.cmd";
    std::ofstream(file) << "cfrec one\n# a comment\ncfif {1==1} {cfrec two}\n";
    // Both values are tried because a load that always left the switch on, or always off, would
    // pass with one of them.
    for (int interactive : {0, 1}) {
        calls.clear();
        setIntPar("interactive", interactive);
        EXPECT_EQ(run(("cfload " + file + "; cfrec after").c_str()), 0);
        EXPECT_EQ(calls, (Calls{"one", "two", "after"}));
        EXPECT_EQ(findInternalParameter("interactive")->value, interactive);
    }
}

TEST_F(ControlCommands, FileSendsOutputToTheFileUntilFileOff) {
    TempDir dir;
    const char* oldHome = std::getenv("HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = oldHome ? oldHome : "";
    // The tilde in the file names stands for HOME, so they lead into the temporary folder and the
    // user's own files are left alone.
    setenv("HOME", dir.path.c_str(), 1);

    run("cffile ~/out.txt; cfsay first; cffile off; cfsay not_in_file");
    EXPECT_EQ(getOutputFile(), nullptr);
    EXPECT_EQ(fileText(dir.path + "/out.txt"), "first\n");

    run("cffile append ~/out.txt; cfsay second");
    // The file stays open from one command line to the next until cffile off, so third lands
    // behind second.
    run("cfsay third; cffile off");
    EXPECT_EQ(fileText(dir.path + "/out.txt"), "first\nsecond\nthird\n");

    // Unlike append, "on" starts the file afresh and the three earlier lines are gone. Naming a
    // second file ends the output to the first without a cffile off.
    run("cffile on ~/out.txt; cfsay anew; cffile ~/other.txt; cfsay other; cffile off");
    EXPECT_EQ(fileText(dir.path + "/out.txt"), "anew\n");
    EXPECT_EQ(fileText(dir.path + "/other.txt"), "other\n");

    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(ControlCommands, FileWithoutANameInARunThatIsNotInteractiveClosesTheOldFile) {
    TempDir dir;
    const std::string out = dir.path + "/out.txt";
    run(("cffile " + out + "; cfsay kept").c_str());
    EXPECT_NE(getOutputFile(), nullptr);
    // The missing name gives code 1, so cfsay lost does not run. The old file is closed all the
    // same and keeps what was written to it.
    EXPECT_EQ(run("cffile; cfsay lost"), 1);
    EXPECT_TRUE(has(errors, "No file specified")) << errors;
    EXPECT_EQ(getOutputFile(), nullptr);
    EXPECT_EQ(fileText(out), "kept\n");
}

// A name that is nothing once its quotes and blanks are taken off is no name: no file is made
// under it (whose copy would be dropped unseen at its close).
TEST_F(ControlCommands, FileWithANameOfNothingIsFileWithoutAName) {
    // A relative file name would end up in the working directory, so the test moves into an empty
    // one of its own and checks that it stays empty.
    const testsupport::TempWorkingDir here;
    EXPECT_EQ(run("cffile ''; cfsay lost"), 1);
    EXPECT_TRUE(has(errors, "No file specified")) << errors;
    EXPECT_EQ(getOutputFile(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(here.path()));
}

// ---------------------------------------------------------------- terminal, time, system

TEST_F(ControlCommands, TerminalOffSilencesPrintUntilTerminalOn) {
    // Switching output off stops the printing, not the commands: the later cfterminal on still
    // runs and c is printed.
    EXPECT_EQ(printed("cfsay a; cfterminal off; cfsay b; cfterminal on; cfsay c"), "a\nc\n");
}

TEST_F(ControlCommands, TimePrintsTheProcessorTime) {
    const std::string out = printed("cftime; cfrec after");
    // The time stands right-aligned in ten places.
    EXPECT_TRUE(std::regex_match(out, std::regex("CPU time used +[0-9]+\\.[0-9]{2} seconds\n")))
        << out;
    // The pattern accepts any number of blanks before the time; this length check is what fixes
    // the field at ten places.
    EXPECT_EQ(out.size(),
              std::string("CPU time used ").size() + 10 + std::string(" seconds\n").size());
    EXPECT_EQ(calls, (Calls{"after"}));
}

TEST_F(ControlCommands, SystemGivesItsWordsToTheShell) {
    TempDir dir;
    const std::string out = dir.path + "/sys.txt";
    // The redirection sign is passed on and carried out by the shell, while the semicolon ends the
    // command here, so cfrec after runs in the interpreter.
    EXPECT_EQ(run(("cfsystem echo one two > " + out + "; cfrec after").c_str()), 0);
    EXPECT_EQ(fileText(out), "one two\n");
    EXPECT_EQ(calls, (Calls{"after"}));
}

// Ctrl-C at the terminal while a shell command runs ends that command with the signal, while the
// shell's caller is kept from it: the shell command's end by Ctrl-C stops the line as Ctrl-C does
// anywhere else, and a shell command that ends otherwise stops nothing.
TEST_F(ControlCommands, AShellCommandEndedByCtrlCStopsTheLine) {
    struct sigaction saved {};
    sigaction(SIGINT, nullptr, &saved);
    // A test run as a background job starts with Ctrl-C ignored.
    signal(SIGINT, SIG_DFL);
    stopOnInterrupt();
    // In the shell $$ is its own process number, so the first command ends the shell by the signal
    // that Ctrl-C sends. The second ends normally with a code that is not zero, which must not
    // stop the line.
    for (const char* shell : {"kill -INT $$", "exit 3"}) {
        calls.clear();
        const bool interrupted = shell[0] == 'k';
        const std::string out =
            printed((std::string("cfsystem ") + shell + "; cfrec after").c_str());
        EXPECT_EQ(calls, interrupted ? Calls{} : Calls{"after"}) << shell;
        EXPECT_EQ(out, interrupted ? "\"cfsystem\" interrupted\n" : "") << shell;
        clearStop();
        clearInterrupt();
    }
    sigaction(SIGINT, &saved, nullptr);
}

// The shell writes straight to the terminal: a status line left standing ends first.
TEST_F(ControlCommands, SystemOutputStartsOnALineOfItsOwn) {
    TerminalOutputOn();
    // Google Test captures by redirecting the file descriptor, so what the child process writes
    // ends up in the same text as the program's own output.
    testing::internal::CaptureStdout();
    PrintNoRepeat("Case skipped", "");
    run("cfsystem echo done");
    const std::string out = testing::internal::GetCapturedStdout();
    TerminalOutputOff();
    const std::size_t status = out.find("Case skipped");
    const std::size_t done = out.find("done\n");
    ASSERT_NE(status, std::string::npos) << out;
    ASSERT_NE(done, std::string::npos) << out;
    // done + 4 is the newline that ends the shell's own word. The first newline after the status
    // must be a different one, which means that the status line was ended before the shell wrote.
    EXPECT_NE(out.find('\n', status), done + 4) << out;
    EXPECT_EQ(getAtLineBegin(), 0);
}

// ---------------------------------------------------------------- help

TEST_F(ControlCommands, HelpWithoutWordsPrintsTheGeneralTextAndEndsTheLine) {
    EXPECT_EQ(printed("cfhelp; cfrec after"),
              "\nGeneral command structure:\n"
              "Command (Keywords) (Parameters)\n"
              "Commands and Keywords are case insensitive and may be abbreviated\n\n"
              "For a list of commands type 'Commands'\n"
              "For help for a command type 'Help Command'\n\n"
              "Help syntax:\n"
              "Optional keywords or parameters are in round brackets\n"
              "Mandatory keywords or parameters are in square brackets\n\n");
    EXPECT_TRUE(calls.empty());
}

TEST_F(ControlCommands, HelpOfACommand) {
    struct Case {
        const char* line;
        const char* out;
    } cases[] = {
        {"cfhelp cfsay", "Command syntax: Cfsay [text]\n"
                         "    [Automatic parameter substitution enabled]\n"
                         "    Print x the text.\n"
                         "\n    extended help\n"},
        {"cfhelp CFGR al", "Command syntax: Cfgroup Alpha [n]\n"
                           "    [Automatic parameter substitution enabled]\n"},
        {"cfhelp cfgroup beta", "Command syntax: Cfgroup Beta \n"},
        {"cfhelp cfdisabled", "Command syntax: Cfdisabled \n    [Currently not enabled]\n"},
        {"cfhelp cfnothing", ""},
    };
    // Case does not matter and words may be shortened, so CFGR al finds cfgroup alpha. The note on
    // substitution appears for the commands listed here that take parameters, and the marks around
    // x and text are dropped. An unknown command prints nothing to standard output.
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.line), c.out) << c.line;
}

TEST_F(ControlCommands, HelpOfAGroupListsItsKeywordsWithoutAskingInARunThatIsNotInteractive) {
    const std::string out = printed("cfhelp cfgroup; cfrec after");
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix. The keyword list after it is checked only for its words, not for its layout.
    EXPECT_EQ(out.rfind("Command syntax: Cfgroup \n"
                        "    [Not executable without further keywords]\n"
                        "Keywords:\n",
                        0),
              0u)
        << out;
    EXPECT_TRUE(has(out, "Alpha")) << out;
    EXPECT_TRUE(has(out, "Beta")) << out;
    EXPECT_FALSE(has(out, "Enter Keyword")) << out;
    EXPECT_TRUE(calls.empty());
}

// Runs "cfhelp cfgroup" at a terminal in which the answer is already typed; ends the process.
void helpAtATerminal(const char* answer) {
    initCommand("help", "(command)(key_1)...(key_n)", COM_help, "");
    // The question is asked at a terminal only: the answer waits in one.
    int typing = -1;
    int terminal = -1;
    const auto length = static_cast<ssize_t>(std::strlen(answer));
    // What is written to the typing end can be read from the terminal end as if a user had typed
    // it. Exit code 7 marks a failed set-up, which the tests would otherwise take for a result of
    // the command.
    if (openpty(&typing, &terminal, nullptr, nullptr, nullptr) != 0 ||
        write(typing, answer, static_cast<std::size_t>(length)) != length)
        std::exit(7);
    // The terminal takes the place of standard input, where the help command reads the answer.
    dup2(terminal, STDIN_FILENO);
    setIntPar("interactive", 1);
    TerminalOutputOn();
    // EXPECT_EXIT matches its pattern against standard error only, so standard output is sent
    // there as well.
    dup2(2, 1);
    composeCommandLine("cfhelp cfgroup");
    std::fflush(stdout);
    std::exit(0);
}

// The typed word is shortened, so the answer is matched to a keyword as loosely as in a command
// line. The test runs in a child process because the helper replaces standard input and ends the
// process.
TEST_F(ControlCommandsDeathTest, InteractiveHelpOfAGroupShowsTheHelpOfTheTypedKeyword) {
    EXPECT_EXIT(helpAtATerminal("alp\n"), testing::ExitedWithCode(0),
                "Keywords:\n.*Alpha.*\nEnter Keyword \\(empty line to leave\\) > "
                "Command syntax: Cfgroup Alpha \\[n\\]\n");
}

TEST_F(ControlCommandsDeathTest, ALineThatIsNoKeywordLeavesTheHelpAndRunsAsACommand) {
    // The user took the question for the prompt: the whole line runs as typed there, and the
    // group's own help is not shown again.
    const std::pair<const char*, const char*> cases[] = {
        {"cfsay hello\n", "hello\n"},
        {"  cfsay {hello world}; cfsay again\n", "hello world\nagain\n"},
    };
    // The closing $ demands that the command's output is the last thing printed, so a second
    // display of the group's help would fail the test.
    for (const auto& [typed, printed] : cases)
        EXPECT_EXIT(helpAtATerminal(typed), testing::ExitedWithCode(0),
                    std::string("Enter Keyword \\(empty line to leave\\) > ") + printed + "$");
}

// ---------------------------------------------------------------- errors

TEST_F(ControlCommands, StatusErrorsListsTheSitesAndResetShowsDisabledOnesAgain) {
    // A repetition rate of 0 marks the site as disabled, yet it is still listed. The reset is seen
    // through the same pointer, where the rate is back to 1.
    ErrorType* site = getError("cfsite", 3);
    site->RepRate = 0;
    run("cfstatus");
    EXPECT_TRUE(has(errors, "Error in routine: cfsite, position: 3; occurred 0 times; *** "
                            "disabled ***"))
        << errors;
    EXPECT_EQ(run("cfreset; cfrec after"), 0);
    EXPECT_EQ(site->RepRate, 1);
    EXPECT_EQ(calls, (Calls{"after"}));
}

// ---------------------------------------------------------------- prompt and quit

TEST_F(ControlCommandsDeathTest, QuitPrintsTheProcessorTimeAndEndsWithCodeZero) {
    // Exit code 3 is reached only if cfquit returns, and would then fail the test. The anchors at
    // both ends of the pattern make the time line the only output allowed.
    EXPECT_EXIT(
        {
            TerminalOutputOn();
            dup2(2, 1);
            composeCommandLine("cfquit; cfrec never");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "^CPU time used +[0-9]+\\.[0-9][0-9] seconds\n$");
}

TEST_F(ControlCommandsDeathTest, PromptInBackgroundEndsTheProgram) {
    // A background job has no one to type commands, so cfprompt must end the process with code 0
    // after its message. Exit code 3 would show that it had come back.
    EXPECT_EXIT(
        {
            setBackground(1);
            dup2(2, 1);
            composeCommandLine("cfprompt; cfrec never");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "^Prompt not acceptable in background job\n$");
}

TEST_F(ControlCommandsDeathTest, PromptHandsTheRunToTheTerminalWithInputOn) {
    // The temporary file stands for what a user types after the prompt. Its name is removed once
    // the stream is open, so nothing is left behind when the child process ends. The end of that
    // input has to end the program with code 0 and the time line, before exit code 3 is reached.
    EXPECT_EXIT(
        {
            char input[] = "/tmp/cfpromptinXXXXXX";
            close(mkstemp(input));
            std::ofstream(input) << "cfsay from_terminal\n";
            std::freopen(input, "r", stdin);
            std::remove(input);
            setIntPar("interactive", 0);
            dup2(2, 1);
            composeCommandLine("cfprompt; cfsay never");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "\nfrom_terminal\n(.|\n)*CPU time used");
}

} // namespace
