// Registration of the built-in commands and the parameter commands, through typed lines. The
// parameters of these tests have names of their own (beginning with "zp").
#include "interpreter/IntCommands.h"

#include "base/Defaults.h"
#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Evaluator.h"

#include "InterpreterTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both run(), which returns what a typed line printed, and rc, the result of that line, come from
// the base class.
class ParameterCommandTest : public interptest::CommandLineTest {};

CommandType* command(const char* words) {
    return matchComKey(words);
}

// Outlives the single test, so a test that compares it must clear it first.
std::vector<std::string> seen;

// Keeps the first word as it arrives, after any substitution, and reports all words as used by
// returning minus their number.
int recordWord(void** params, int parnum) {
    seen.emplace_back(static_cast<const char*>(params[0]));
    return -parnum;
}

TEST_F(ParameterCommandTest, SwitchSetAndShow) {
    addParameter("zp_switch", "OFF", "switch", "test switching", 0);
    EXPECT_EQ(run("show zp_switch"), "OFF\n");
    // Without a word, "set" turns a switch on.
    EXPECT_EQ(run("set zp_switch;show zp_switch"), "ON\n");
    EXPECT_EQ(run("set zp_switch off;show zp_switch"), "OFF\n");
    EXPECT_EQ(run("set zp_switch On;show zp_switch"), "ON\n");
    testing::internal::CaptureStderr();
    // The refused "set" ends the whole line: the "show" behind it does not run, hence the empty
    // output.
    EXPECT_EQ(run("set zp_switch yes;show zp_switch"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Parameter (yes) must be ON or OFF"),
              std::string::npos);
    EXPECT_EQ(run("show zp_switch"), "ON\n");
    // Writes the value directly, past the check in "set", to reach a state that no typed word
    // gives.
    findInternalParameter("zp_switch")->value = 2;
    EXPECT_EQ(run("show zp_switch"), "Undefined\n");
}

// At namespace scope, so that the lambdas below can count without capturing anything.
int hookRuns = 0;
int actionRuns = 0;

// The hook of a parameter's commands and its change action run only when the command changed the
// value: "show", and "set" to the value in force, leave what was made under it as it was.
TEST_F(ParameterCommandTest, HooksRunOnlyOnARealChange) {
    // The hook is taken up when a parameter is added, so it must be set before the three
    // declarations. Clearing it afterwards keeps it off later commands, while these three still
    // run it.
    setCurrentPostCommand([] { ++hookRuns; });
    addParameter("zphook", "OFF", "switch", "hooked switch", 0);
    addParameter("zphookn", "3", "int", "hooked number", 0);
    addParameter("zphooks", "/zp_a", nullptr, "hooked text", 1);
    setCurrentPostCommand(nullptr);
    addDefaultAction("zphook", [] { ++actionRuns; });
    addDefaultAction("zphookn", [] { ++actionRuns; });
    // The runs of the hook and of the change action since the start; the text has no action.
    const struct {
        const char* line;
        int hooks;
        int actions;
    } steps[] = {
        {"show zphook", 0, 0},       {"set zphook off", 0, 0},
        {"set zphook on", 1, 1},     {"set zphook", 1, 1},
        {"set zphook off", 2, 2},    {"show zphookn", 2, 2},
        {"set zphookn 3", 2, 2},     {"set zphookn 1+2", 2, 2},
        {"set zphookn 4", 3, 3},     {"set zphookn 2+2", 3, 3},
        {"show zphooks", 3, 3},      {"set zphooks /zp_a", 3, 3},
        {"set zphooks /zp_b", 4, 3}, {"set zphookn 4;set zphook off", 4, 3},
    };
    // Counting starts only after the declarations, and the expected numbers are running totals.
    // "set zphookn 1+2" gives 3, the value in force, so the totals stay at 2; "set zphookn 4"
    // raises both to 3, and "2+2" leaves them there. The new text "/zp_b" raises only the hook's
    // count.
    hookRuns = actionRuns = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        run(step.line);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(hookRuns, step.hooks);
        EXPECT_EQ(actionRuns, step.actions);
    }
}

// A switch whose "set" word already stands as a keyword group, as when "set orientifold
// info_level" is declared before the switch "set orientifold".
TEST_F(ParameterCommandTest, SwitchAfterItsKeywordGroup) {
    // The order matters to this test: the longer name comes first and makes "set zporient" a
    // keyword group before the switch claims the same words.
    addParameter("Zporient info_level", "0", "int", "orient info level", 0);
    addParameter("Zporient", "ON", "switch", "orient test", 0);
    // The word after "zporient" decides: "off" goes to the switch, while "info_level" leads on to
    // the command below it.
    EXPECT_EQ(run("set zporient off;show zporient"), "OFF\n");
    EXPECT_EQ(run("set zporient;show zporient"), "ON\n");
    EXPECT_EQ(run("set zporient info_level 3;show zporient info_level"), "3\n");
    // Setting the level must leave the switch as it was.
    EXPECT_EQ(run("show zporient"), "ON\n");
}

// The commands are found in lower case although the name was declared with a capital. Their
// parameter text is built from the type's name, and their help from the description with "Set" or
// "Show" before it.
TEST_F(ParameterCommandTest, IntegerParameterCommands) {
    addParameter("Zpmaxrank", "8", "non_neg_int", "maximal rank", 0);
    CommandType* set = command("set zpmaxrank");
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->parms, "[non_neg_int value]");
    EXPECT_STREQ(set->help, "    Set maximal rank");
    CommandType* show = command("show zpmaxrank");
    ASSERT_NE(show, nullptr);
    EXPECT_STREQ(show->help, "    Show maximal rank");
    EXPECT_EQ(run("show zpmaxrank"), "8\n");
    EXPECT_EQ(run("set zpmaxrank 0;show zpmaxrank"), "0\n");
    testing::internal::CaptureStderr();
    run("set zpmaxrank -1");
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Parameter (-1) must be positive or zero"),
        std::string::npos);
    EXPECT_GT(rc, 0);
    // The refused -1 has left the earlier 0 in place.
    EXPECT_EQ(run("show zpmaxrank"), "0\n");
}

// Words are evaluated as expressions before the range is checked: "2-1" gives 1 and passes as a
// sign, and "-7*3" gives -21. When a conversion fails, only its rc is compared, so the values
// listed with rc 1 have no meaning.
TEST_F(ParameterCommandTest, ConversionLimits) {
    struct Case {
        const char* type;
        const char* word;
        int rc;
        int value;
    };
    const std::vector<Case> cases = {
        {"pos_int", "1", 0, 1},      {"pos_int", "0", 1, 0},  {"non_neg_int", "0", 0, 0},
        {"non_neg_int", "-1", 1, 0}, {"sign", "-1", 0, -1},   {"sign", "2-1", 0, 1},
        {"sign", "0", 1, 0},         {"int", "-7*3", 0, -21}, {"switch", "OFF", 0, 0},
        {"switch", "on", 0, 1},      {"switch", "onn", 1, 0},
    };
    for (const Case& c : cases) {
        Conversion* type = findConversion(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // The conversion takes a writable text, so it gets a copy and not the literal.
        std::string word = c.word;
        ConversionResult* r = type->conv->conversion(word.data(), 0);
        EXPECT_EQ(r->rc, c.rc) << c.type << " " << c.word;
        if (c.rc == 0) {
            EXPECT_EQ(r->value, c.value) << c.type << " " << c.word;
        }
    }
    // This type has no conversion function, so code that converts by type must test the pointer
    // before calling it.
    Conversion* id = findConversion("id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->conv->conversion, nullptr);
    EXPECT_EQ(id->conv->type, 'c');
}

// A null type declares a text parameter, whose commands show "[string]" as their parameter. A
// "set" also reaches the stored default, which getDefault then returns under the declared name.
TEST_F(ParameterCommandTest, StringParameter) {
    addParameter("ZpOutputDir", "/tmp/zp_a", nullptr, "output directory", 1);
    CommandType* set = command("set zpoutputdir");
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->parms, "[string]");
    EXPECT_STREQ(set->help, "    Set output directory");
    EXPECT_EQ(run("show zpoutputdir"), "/tmp/zp_a\n");
    EXPECT_EQ(run("set zpoutputdir /tmp/zp_b;show zpoutputdir"), "/tmp/zp_b\n");
    EXPECT_STREQ(getDefault("ZpOutputDir"), "/tmp/zp_b");
}

TEST_F(ParameterCommandTest, SavePreferencesWritesTheDefaultsFile) {
    const testsupport::TempHome tempHome("zp_home");
    const std::string& home = tempHome.path();
    // Comes after the temporary home is in place, as the file is expected beneath that folder.
    setDefaultFile("Tarvik6");
    addParameter("ZpSaved", "7", "int", "saved number", 1);
    addParameter("ZpSavedSwitch", "OFF", "switch", "saved switch", 1);
    // The file gets results, not the typed words: 3*4 is saved as 12, and the switch as ON. The
    // folder .Defaults does not exist yet, so saving has to create it.
    run("set zpsaved 3*4;set zpsavedswitch on;save preferences");
    EXPECT_EQ(rc, 0);
    const std::string file = home + "/.Defaults/Tarvik6";
    EXPECT_EQ(run("show default_file"), file + "\n");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"ZpSaved\" \"12\"\n"), std::string::npos);
    EXPECT_NE(text.str().find("\"ZpSavedSwitch\" \"ON\"\n"), std::string::npos);
}

// A stop that comes before "save preferences" (Ctrl-C as it starts) writes no file; the command
// run afterwards writes it.
TEST_F(ParameterCommandTest, StoppedSavePreferencesWritesNothing) {
    const testsupport::TempHome tempHome("zp_home");
    setDefaultFile("Tarvik6");
    const std::string file = tempHome.path() + "/.Defaults/Tarvik6";
    clearStop();
    // Raises the stop by hand, so that it is already pending when the handler starts.
    stopSignal = 1;
    COM_save_prefs(nullptr, 0);
    // Read before clearStop() wipes it: the handler must leave the stop pending for its caller,
    // not use it up.
    const bool stopped = stopSignal != 0;
    clearStop();
    EXPECT_TRUE(stopped);
    struct stat st{};
    EXPECT_NE(stat(file.c_str(), &st), 0) << "written after a stop";
    // The same call without a stop writes the file, which shows that the stop alone held it back.
    EXPECT_EQ(COM_save_prefs(nullptr, 0), 0);
    EXPECT_EQ(stat(file.c_str(), &st), 0);
}

// What "set" refuses of a parameter, the defaults file refuses in the same words at the next
// start: the checks are one.
TEST_F(ParameterCommandTest, SetAndTheDefaultsFileRefuseTheSameValues) {
    addParameter("ZpCount", "5", "non_neg_int", "saved count", 1);
    addParameter("ZpFolder", "/zp", nullptr, "saved folder", 1);
    // The check returns the reason for a refusal; an empty text accepts the value.
    setTextCheck("ZpFolder", [](const char*, std::string& text) {
        return text == "/" ? std::string("no root folder") : "";
    });
    const struct {
        const char* line;
        const char* name;
        const char* refusal;
        const char* keeps;
    } cases[] = {
        {"set zpcount -3", "ZpCount", "Parameter (-3) must be positive or zero", "5"},
        {"set zpfolder /", "ZpFolder", "no root folder", "/zp"},
    };
    // First the typed commands: each is refused with its message and the stored default stays as
    // declared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStderr();
        run(c.line);
        EXPECT_EQ(rc, 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.refusal), std::string::npos);
        EXPECT_STREQ(getDefault(c.name), c.keeps);
    }
    const testsupport::TempHome tempHome("zp_home");
    const std::string folder = tempHome.path() + "/.Defaults";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The file is written by hand, because "set" would not let these values through to be saved.
    std::ofstream(folder + "/Tarvik6") << "\"ZpCount\" \"-3\"\n\"ZpFolder\" \"/\"\n";
    // Holds just the null pair that ends the list, so no built-in default takes part.
    static const BS_defaults noBuiltIns[] = {{nullptr, nullptr}};
    testing::internal::CaptureStderr();
    registerDefaults("Tarvik6", noBuiltIns, nullptr);
    takeDefaultsFile();
    const std::string warnings = testing::internal::GetCapturedStderr();
    for (const auto& c : cases) {
        // The file's warning wraps the same refusal, as in "skipped (Parameter (-3) must be
        // positive or zero)", and the declared values stay in force.
        EXPECT_NE(warnings.find(std::string("skipped (") + c.refusal + ")"), std::string::npos)
            << warnings;
        EXPECT_STREQ(getDefault(c.name), c.keeps);
    }
}

// A preferences file that cannot be written fails the command.
TEST_F(ParameterCommandTest, SavePreferencesThatCannotBeWrittenFails) {
    const testsupport::TempHome tempHome("zp_home");
    // A plain file under the folder's name blocks both creating the folder and opening a file in
    // it. Unlike missing permissions, this also stops a test run as root.
    std::ofstream(tempHome.path() + "/.Defaults") << "a file where the folder belongs\n";
    testing::internal::CaptureStderr();
    setDefaultFile("Tarvik6");
    run("save preferences");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(report.find("the preferences were not saved"), std::string::npos) << report;
}

// A switch is recognised by its type 't'. Its texts differ from those of the other types: the
// parameter reads "(switch ON/OFF)", and the help starts with "Switch" or "Show setting of".
TEST_F(ParameterCommandTest, InterpreterSwitchesAreDeclared) {
    for (const char* name : {"echo", "math", "error_trace", "log", "error_log", "interactive"}) {
        InternalParameter* ip = findInternalParameter(name);
        ASSERT_NE(ip, nullptr) << name;
        EXPECT_EQ(ip->type, 't') << name;
        ASSERT_NE(command((std::string("set ") + name).c_str()), nullptr) << name;
    }
    CommandType* echo = command("set echo");
    EXPECT_STREQ(echo->parms, "(switch ON/OFF)");
    EXPECT_STREQ(echo->help, "    Switch command echoing");
    EXPECT_STREQ(command("show echo")->help, "    Show setting of command echoing");
}

// The fixture has already registered the commands, so a repeated call must leave their number
// unchanged.
TEST_F(ParameterCommandTest, SecondInitializationRegistersNothing) {
    int before = 0;
    int maxlen = 0;
    countCommands(getRootCommand(), &before, &maxlen);
    initializeGeneralCommands();
    int after = 0;
    countCommands(getRootCommand(), &after, &maxlen);
    EXPECT_EQ(before, after);
}

TEST_F(ParameterCommandTest, BuiltInCommandsAndTheirSettings) {
    for (const char* words : {"verify",
                              "repeat",
                              "help",
                              "commands tex",
                              "apropos",
                              "set debug level",
                              "set enable_sub",
                              "continue",
                              "free all",
                              "file off",
                              "terminal on",
                              "system",
                              "status memory more_detail",
                              "status definitions",
                              "save preferences",
                              "global",
                              "while",
                              "break",
                              "procedure",
                              "return",
                              "extract",
                              "undefine",
                              "table set_space",
                              "time",
                              "browse datatypes",
                              "background"}) {
        // Each of these must be a command that can run, not just a keyword on the way to longer
        // ones, and must carry the default mode.
        CommandType* ct = command(words);
        ASSERT_NE(ct, nullptr) << words;
        EXPECT_NE(ct->exec, nullptr) << words;
        EXPECT_EQ(ct->mode, getDefaultMode()) << words;
    }
    // Bare "set" is only a group and has nothing to run, whereas "file" and "terminal" alone act
    // like their "on" forms.
    EXPECT_EQ(command("set")->exec, nullptr);
    EXPECT_EQ(command("set debug")->internal, 1);
    EXPECT_EQ(command("file")->exec, command("file on")->exec);
    EXPECT_EQ(command("terminal")->exec, command("terminal on")->exec);
    // These commands get their words as typed. With substitution, "free variable x" would receive
    // the value of x in place of its name.
    for (const char* words : {"evaluate", "float", "print", "execute", "return", "help", "free",
                              "free macros", "free variable"})
        EXPECT_EQ(command(words)->allowSubstitution, 0) << words;
    EXPECT_EQ(command("extract")->allowSubstitution, 1);
    // Opposite commands share one help function, so a change to it shows under both.
    EXPECT_EQ(command("define")->helpexec, HLP_undefine);
    EXPECT_EQ(command("set disable_sub")->helpexec, HLP_enable_sub);
    // An empty text and not a null pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(command("terminal")->parms, "");
    EXPECT_STREQ(command("repeat")->parms, "[pos_int count][commandline]");
}

TEST_F(ParameterCommandTest, SubstitutionCanBeSwitched) {
    initCommand("zpsub", "[word]", recordWord, "");
    seen.clear();
    // zpv holds "hello", so the three calls record "hello" with substitution, "zpv" without it,
    // and "hello" again. The upper-case ZPSUB finds the same command.
    run("zpv=hello;zpsub zpv");
    run("set disable_sub zpsub;zpsub zpv");
    run("set enable_sub ZPSUB;zpsub zpv");
    EXPECT_EQ(seen, (std::vector<std::string>{"hello", "zpv", "hello"}));
    testing::internal::CaptureStderr();
    run("set enable_sub zpnosuch");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Command zpnosuch not found"),
              std::string::npos);
    EXPECT_EQ(rc, 1);
}

TEST_F(ParameterCommandTest, TablesOfTypesAndParameters) {
    const std::string types = run("browse datatypes");
    EXPECT_NE(types.find("pos_int"), std::string::npos);
    EXPECT_NE(types.find("Positive integer"), std::string::npos);
    EXPECT_NE(types.find("Sign (+1 or -1)"), std::string::npos);
    // The final 1 puts the parameter in the default data base, which is what the "(*)" in its row
    // stands for.
    addParameter("zp_listed", "5", "int", "listed", 1);
    const std::string params = run("status parameters");
    // Searching backwards from position 0 can match only there, so this tests that the output
    // begins with the text.
    EXPECT_EQ(params.rfind("Parameters labelled with \"(*)\" are in default data base\n", 0), 0u);
    const std::size_t row = params.find("zp_listed");
    ASSERT_NE(row, std::string::npos);
    // Cut to the one row, so that a "5" or "(*)" of another parameter cannot satisfy the checks.
    const std::string line = params.substr(row, params.find('\n', row) - row);
    EXPECT_NE(line.find('5'), std::string::npos);
    EXPECT_NE(line.find("(*)"), std::string::npos);
    const std::string prefs = run("status preferences");
    EXPECT_NE(prefs.find("zp_listed"), std::string::npos);
}

} // namespace
