// The command tree, its registration and the argument types. Each test starts from an empty tree.
#include "interpreter/Interpreter.h"

#include "base/Error.h"
#include "base/Output.h"
#include "interpreter/Evaluator.h"

#include "InterpreterTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One result object serves every conversion made through convertTestInt, so each call overwrites
// what the previous one returned. A reader has to take the value before the next word is
// converted.
ConversionResult convResult;

// Wraps convertToInteger in the form a ConversionMethod calls. The code it returns goes into rc
// unchanged, so a refused word reaches the interpreter as a failed conversion, and max repeats
// value.
ConversionResult* convertTestInt(void* word, int) {
    convResult.rc = convertToInteger(static_cast<const char*>(word), &convResult.value);
    convResult.max = convResult.value;
    return &convResult;
}

// A reset forgets the default mode and all named types, so this has to run again after each one.
// "id" is needed too, because a parameter written without a type, such as [commandline], gets the
// "id" entry. Only the "reg_int" method is returned; "id" is looked up by name where a test wants
// it.
ConversionMethod* registerTestTypes() {
    makeDefaultMode();
    getConversion("id", makeConversionMethod(nullptr, 'c', "String"));
    return getConversion("reg_int", makeConversionMethod(convertTestInt, 'i', "Test integer"));
}

// Log of the handler runs in order. It sits at file scope because handlers are plain function
// pointers and cannot carry state of their own.
std::vector<std::string> calls;

// Logs the first parameter as a number, or "-" when there is none. It reads params[0] as an int,
// so a command using this handler may be run with an argument only if its first parameter is a
// reg_int. The result is minus the number of parameters received; composeCommandLine then gives 0
// to its caller.
int recordFirst(void** params, int parnum) {
    calls.push_back(parnum > 0 ? std::to_string(*static_cast<int*>(params[0])) : "-");
    return -parnum;
}

int recordOther(void**, int parnum) {
    calls.push_back("other");
    return -parnum;
}

// SetUp does not clear these counters, so a test that reads them must set them to zero first.
int preCount = 0;
int postCount = 0;
// Returns 0, after which the command's handler still runs.
int countingPre() {
    ++preCount;
    return 0;
}
void countingPost() {
    ++postCount;
}

// Registration comes after the base SetUp, since a reset following it would drop the types again.
class InterpreterTest : public interptest::FreshInterpreterTest {
protected:
    // Tests compare this address with the entries of a command. It must not be used after a reset
    // inside a test, which gives the types back.
    ConversionMethod* intType = nullptr;
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        intType = registerTestTypes();
        calls.clear();
    }
};

TEST_F(InterpreterTest, ParameterTextGivesCountsEntriesAndSubstitution) {
    ConversionMethod* id = findConversion("id")->conv;
    struct Case {
        const char* word;
        const char* parms;
        int parMin;
        int parMax;
        std::vector<ConversionMethod*> entries;
        int substitution;
    };
    // Square brackets raise both parMin and parMax, round ones only parMax, and dots lift parMax
    // to INT_MAX. So "[reg_int a](reg_int b)" gives 1 and 2. In "(command)(key_1)...(key_n)" only
    // the two parameters before the dots get entries, and "[cmd...]" gets none. Substitution is 0
    // as soon as one parameter is a reg_int, even beside an untyped one as in ptxa, and 1
    // otherwise.
    const std::vector<Case> cases = {
        {"ptxa", "[reg_int count][commandline]", 2, 2, {intType, id}, 0},
        {"ptxb", "[commandline]", 1, 1, {id}, 1},
        {"ptxc", "(fn)", 0, 1, {id}, 1},
        {"ptxd", "(command)(key_1)...(key_n)", 0, INT_MAX, {id, id}, 1},
        {"ptxe", "[cmd...]", 1, INT_MAX, {}, 1},
        {"ptxf", "", 0, 0, {}, 1},
        {"ptxg", "[reg_int a](reg_int b)", 1, 2, {intType, intType}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parms);
        CommandType* ct = initCommand(c.word, c.parms, recordFirst, "");
        ASSERT_NE(ct, nullptr);
        EXPECT_EQ(ct->parMin, c.parMin);
        EXPECT_EQ(ct->parMax, c.parMax);
        // Must stop the test on a mismatch, because the loop below indexes conversions by the
        // expected size.
        ASSERT_EQ(ct->ConversionCount, static_cast<int>(c.entries.size()));
        if (c.entries.empty()) {
            EXPECT_EQ(ct->conversions, nullptr);
        }
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(ct->conversions[i], c.entries[i]);
        EXPECT_EQ(ct->allowSubstitution, c.substitution);
        EXPECT_STREQ(ct->parms, c.parms);
    }
}

TEST_F(InterpreterTest, UnknownTypeIsReportedAndLeavesAnEmptyEntry) {
    testing::internal::CaptureStderr();
    CommandType* ct = initCommand("ptxunknown", "[no_such_type x][reg_int y]", recordFirst, "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unknown data type: no_such_type"), std::string::npos) << err;
    // The unknown type still takes up its place, so entry i keeps belonging to parameter i and
    // reg_int stays at index 1.
    ASSERT_EQ(ct->ConversionCount, 2);
    EXPECT_EQ(ct->conversions[0], nullptr);
    EXPECT_EQ(ct->conversions[1], intType);
}

TEST_F(InterpreterTest, WordsAreStoredInLowerCaseAndGroupWordsAreCreated) {
    CommandType* leaf = initCommand("RegLower SubWord", "", recordFirst, "Help.");
    ASSERT_NE(leaf, nullptr);
    // A node stores only its own word, not the path leading to it.
    EXPECT_STREQ(leaf->command, "subword");
    CommandType* group = matchComKey("reglower");
    ASSERT_NE(group, nullptr);
    // The group word was made on the way to its keyword, so it has no handler of its own.
    EXPECT_EQ(group->exec, nullptr);
    EXPECT_EQ(group->keywords, leaf);
    EXPECT_EQ(matchComKey("reglower subword"), leaf);
    EXPECT_GE(getMaxCommandSize(), static_cast<int>(std::strlen("subword")));
}

TEST_F(InterpreterTest, SecondRegistrationIsRefusedAndTheFirstHandlerStays) {
    CommandType* first = initCommand("regtwice", "", recordFirst, "");
    testing::internal::CaptureStderr();
    CommandType* second = initCommand("regtwice", "", recordOther, "");
    const std::string err = testing::internal::GetCapturedStderr();
    // A refused registration returns the existing node rather than null, so the caller still holds
    // a usable command.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->exec, recordFirst);
    EXPECT_NE(err.find("Attempt to re-initialize command regtwice"), std::string::npos) << err;
}

TEST_F(InterpreterTest, RegisteringMoreThanSevenWordsDropsTheRest) {
    testing::internal::CaptureStderr();
    initCommand("regw1 w2 w3 w4 w5 w6 w7 w8", "", recordFirst, "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Command number overflow"), std::string::npos);
    CommandType* seventh = matchComKey("regw1 w2 w3 w4 w5 w6 w7");
    ASSERT_NE(seventh, nullptr);
    // The eighth word is dropped but the registration goes on: the handler lands on w7, which gets
    // no keyword below it.
    EXPECT_EQ(seventh->exec, recordFirst);
    EXPECT_EQ(seventh->keywords, nullptr);
}

// A word made first as a keyword group takes on everything of the command it becomes.
TEST_F(InterpreterTest, HandlerAttachedToAGroupWordTakesParametersModeAndHooks) {
    // Registering the two-word command first creates regorient as a bare group word, the state the
    // later registration has to fill in.
    initCommand("regorient info_level", "[reg_int level]", recordOther, "");
    ModeType* mode = makeMode("Orientifold mode off");
    // The current mode and hooks are settings that initCommand copies into the node it registers.
    // They are put back right afterwards so that later registrations do not pick them up.
    setCurrentMode(mode);
    setCurrentPreCommand(countingPre);
    setCurrentPostCommand(countingPost);
    CommandType* ct = initCommand("regorient", "(reg_int value)", recordFirst, "Switch it.");
    setCurrentMode(getDefaultMode());
    setCurrentPreCommand(nullptr);
    setCurrentPostCommand(nullptr);

    EXPECT_EQ(ct->exec, recordFirst);
    EXPECT_EQ(ct->parMin, 0);
    EXPECT_EQ(ct->parMax, 1);
    ASSERT_EQ(ct->ConversionCount, 1);
    EXPECT_EQ(ct->conversions[0], intType);
    EXPECT_EQ(ct->allowSubstitution, 0);
    EXPECT_EQ(ct->mode, mode);
    EXPECT_EQ(ct->pre_exec, countingPre);
    EXPECT_EQ(ct->post_exec, countingPost);
    EXPECT_STREQ(ct->help, "    Switch it.");

    preCount = postCount = 0;
    // "0" is no keyword of regorient, so it is read as the optional reg_int although the word also
    // has a subcommand.
    EXPECT_EQ(composeCommandLine("regorient 0"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"0"});
    EXPECT_EQ(preCount, 1);
    EXPECT_EQ(postCount, 1);
}

TEST_F(InterpreterTest, HelpIsLaidOutWithIndentationFourAndLineLengthSeventy) {
    std::string words;
    for (int i = 0; i < 20; ++i)
        words += i ? " aaaa" : "aaaa";
    CommandType* ct = initCommand("reghelp", "", recordFirst, words.c_str());
    // Fifteen words make 74 characters, the first break after more than 70.
    std::string first;
    std::string second;
    // With fourteen words the line has 14*4+13 = 69 characters, not yet past 70, so a fifteenth
    // still goes on it. The break then takes the place of the blank, and the next line starts with
    // the indentation.
    for (int i = 0; i < 15; ++i)
        first += i ? " aaaa" : "aaaa";
    for (int i = 0; i < 5; ++i)
        second += i ? " aaaa" : "aaaa";
    EXPECT_EQ(std::string(ct->help), "    " + first + "\n    " + second);

    CommandType* two = initCommand("reghelptwo", "(macro)", recordFirst,
                                   "Remove \"macro\";\n    without parameters: remove all.");
    // A line break already in the text is kept with the blanks after it; only the start gains the
    // four blanks. An empty help text stays empty, without indentation.
    EXPECT_STREQ(two->help, "    Remove \"macro\";\n    without parameters: remove all.");
    EXPECT_STREQ(initCommand("reghelpnone", "", recordFirst, "")->help, "");
}

TEST_F(InterpreterTest, ChangeOperationsFindTheirCommand) {
    CommandType* ct = initCommand("regchange sub", "", recordFirst, "");
    disableCommand("regchange sub");
    EXPECT_EQ(ct->enabled, 0);
    enableCommand("regchange sub");
    EXPECT_EQ(ct->enabled, 1);
    makeInternal("regchange sub");
    EXPECT_EQ(ct->internal, 1);
    int info = 0;
    // The node keeps the address itself, so the object must outlive every use made of it through
    // the command.
    addFunctionInfo("regchange sub", &info);
    EXPECT_EQ(ct->FunctionInfo, &info);

    testing::internal::CaptureStderr();
    // The two operations report a missing word in different terms, so both messages are looked
    // for.
    makeInternal("regchange nosuch");
    disableCommand("regchange nosuch");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Command not found; not made internal"), std::string::npos) << err;
    EXPECT_NE(err.find("No exact match found for keyword nosuch"), std::string::npos) << err;
}

TEST_F(InterpreterTest, ApplyToComKeyVisitsTheNodeAndItsKeywordsInOrder) {
    initCommand("regapply b", "", recordFirst, "");
    initCommand("regapply a", "", recordFirst, "");
    initCommand("regapply c", "", recordFirst, "");
    // Static because the lambda is passed as a plain function and so cannot capture a local. It is
    // cleared first since it would keep its contents if the test ran again in the same process.
    static std::vector<std::string> seen;
    seen.clear();
    applyToComKey(matchComKey("regapply"), [](CommandType* ct) { seen.push_back(ct->command); });
    // The node itself comes first, then its keywords alphabetically, although they were registered
    // as b, a, c.
    EXPECT_EQ(seen, (std::vector<std::string>{"regapply", "a", "b", "c"}));
    applyToComKey(matchComKey("regapply"), disableSubstitution);
    // A command without parameters starts with substitution allowed, so 0 here shows that the
    // keyword was reached and not just its parent.
    EXPECT_EQ(matchComKey("regapply b")->allowSubstitution, 0);
}

TEST_F(InterpreterTest, RemovedCommandCannotRun) {
    initCommand("regremoved", "", recordFirst, "");
    removeCommand("regremoved");
    // Removal keeps the node but overwrites the first letter of its word with '$' and sets
    // internal to 2. Running it under the new name gives NotExecutable and never reaches the
    // handler.
    CommandType* ct = matchComKey("$egremoved");
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->internal, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(composeCommandLine("$egremoved"), NotExecutable);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(calls.empty());
}

// The removed word sorts elsewhere now; the words around it must still be found exactly.
TEST_F(InterpreterTest, RemovalKeepsOtherWordsReachableAndTheWordFree) {
    // The word to be removed goes in first, followed by words on both sides of it. As '$' sorts
    // before the letters, "$egrm_m" belongs ahead of regrm_a, no longer between regrm_b and
    // regrm_y.
    initCommand("regrm_m", "", recordFirst, "");
    initCommand("regrm_a", "", recordFirst, "");
    initCommand("regrm_z", "", recordFirst, "");
    initCommand("regrm_y", "", recordFirst, "");
    initCommand("regrm_b", "", recordFirst, "");
    removeCommand("regrm_m");
    for (const char* w : {"regrm_a", "regrm_b", "regrm_y", "regrm_z", "$egrm_m"})
        EXPECT_NE(matchComKey(w), nullptr) << w;
    // Were the old word still taken, this would return the removed node and keep recordFirst;
    // internal 0 and the logged "other" show a new command.
    CommandType* again = initCommand("regrm_m", "", recordOther, "");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->internal, 0);
    EXPECT_EQ(composeCommandLine("regrm_m"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"other"});
}

TEST_F(InterpreterTest, NamedTypesAreKeptOnceNewestFirst) {
    ConversionMethod* a = getConversion("reg_type_a", makeConversionMethod(nullptr, 'c', "A"));
    // The method passed for a name already known is not used (it stays with its maker).
    static ConversionMethod* unused = makeConversionMethod(nullptr, 'c', "Other");
    EXPECT_EQ(getConversion("reg_type_a", unused), a);
    getConversion("reg_type_b", makeConversionMethod(nullptr, 'c', "B"));
    EXPECT_STREQ(getFirstConversion()->name, "reg_type_b");
    EXPECT_STREQ(nextConversion(getFirstConversion())->name, "reg_type_a");
    EXPECT_EQ(findConversion("reg_type_none"), nullptr);
}

TEST_F(InterpreterTest, ConvertToIntegerAcceptsTheWholeIntRange) {
    struct Case {
        const char* text;
        int rc;
        int value;
    };
    // Code 0 means accepted, 1 not a number, 2 out of range. Both ends of the int range are tried
    // with the first value beyond them, and blanks around a number are allowed.
    const Case cases[] = {
        {"2000000000", 0, 2000000000},
        {"2147483647", 0, INT_MAX},
        {"-2147483648", 0, INT_MIN},
        {" 42 ", 0, 42},
        {"-7", 0, -7},
        {"2147483648", 2, 0},
        {"-2147483649", 2, 0},
        {"abc", 1, 0},
        {"12x", 1, 0},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(convertToInteger(c.text, &value), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Integer too large"), std::string::npos);
    EXPECT_NE(err.find("Non-numerical parameter: abc"), std::string::npos);
}

// Every numeric argument of a command is read here: a word wholly a number in range, or an
// expression of the evaluator that gives an integer. A word read by its leading digits, or a
// number past the range taken as its largest value, would make a command act on a number it was
// not given.
TEST_F(InterpreterTest, ConvertToIntegerTakesOnlyWordsThatAreWhollyNumbers) {
    // Gives the evaluator a variable to resolve, so that "regnumber+1" comes to 5+1 = 6.
    setAlias("regnumber", "5", getGlobalVariableList());
    struct Case {
        const char* text;
        int rc;              // read as a command argument
        int value;           // when accepted
        const char* message; // when refused
        int rcAsFunction;    // read by a command run as a function: the word as it stands
    };
    // 4294967300 is 2^32+4 and would turn into 4 if cut to 32 bits; it must give code 2 instead.
    // "2+2" and "regnumber+1" are the cases whose code depends on the mode: accepted as command
    // arguments, refused with 1 in a function.
    const Case cases[] = {
        {"4", 0, 4, "", 0},
        {"-0", 0, 0, "", 0},
        {"007", 0, 7, "", 0},
        {"2+2", 0, 4, "", 1},
        {"regnumber+1", 0, 6, "", 1},
        {"4x", 1, 0, "Non-numerical parameter: 4x", 1},
        {"4.5", 1, 0, "Non-numerical parameter: 4.5", 1},
        {"1e1", 1, 0, "Non-numerical parameter: 1e1", 1},
        {"0x3", 1, 0, "Non-numerical parameter: 0x3", 1},
        {"4294967300", 2, 0, "Integer too large", 2},
        {"-", 1, 0, "Syntax error", 1},
        {" ", 1, 0, "Non-numerical parameter", 1},
    };
    for (const Case& c : cases) {
        // No case expects -99, so an accepted word whose value was never stored would show up.
        int value = -99;
        testing::internal::CaptureStderr();
        const int rc = convertToInteger(c.text, &value);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.text << ": " << err;
        }
    }
    // From here on words are taken as they stand and no expression is evaluated. The setting
    // outlasts the calls, so it is put back to 0 at the end.
    setExFunc(1);
    for (const Case& c : cases) {
        int value = -99;
        testing::internal::CaptureStderr();
        const int rc = convertToInteger(c.text, &value);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rcAsFunction) << c.text << " as a function";
        if (c.rcAsFunction == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    setExFunc(0);
}

TEST_F(InterpreterTest, ConvertToDoubleAndToString) {
    double d = 0;
    EXPECT_EQ(convertToDouble("-12", &d), 0);
    EXPECT_EQ(d, -12.0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(convertToDouble("zz", &d), 1);
    testing::internal::GetCapturedStderr();
    char txt[16];
    // The filling makes a missing terminator visible: without a zero byte at txt[5] the string
    // would run on into the x's. The limit of 5 does not count that byte, so the buffer needs 6,
    // and the returned pointer stands on the terminator.
    std::memset(txt, 'x', sizeof txt);
    char* end = convertToString("abcdefgh", txt, 5);
    EXPECT_STREQ(txt, "abcde");
    EXPECT_EQ(end, txt + 5);
}

// Every test of this program starts from this reset, so what it leaves must be a fresh start.
TEST_F(InterpreterTest, ResetGivesBackEverythingAndForgetsEveryName) {
    // Drops what SetUp registered, so the baseline taken next is that of an empty interpreter.
    resetInterpreterState();
    const std::uint32_t before = testsupport::allocatedTo("Interpreter");
    registerTestTypes();
    makeMode("Another mode");
    initCommand("regreset first", "[reg_int n]", recordFirst, "Some help.");
    initCommand("regreset second", "", recordOther, "");
    composeCommandLine("regreset first 3; regreset second");
    // The open brace leaves the line unfinished, so no handler runs and the log below holds just
    // three entries.
    composeCommandLine("regreset {");
    executeCommandLine("regreset second");
    setAlias("regmacro", "1", getMacroList());
    setAlias("regglobal", "2", getGlobalVariableList());
    setAlias("reglocal", "3", getLocalVariableList(0));
    testing::internal::CaptureStdout();
    printComCol(getRootCommand());
    testing::internal::GetCapturedStdout();
    // Guards the comparison after the reset, which would prove nothing if the steps above had
    // allocated nothing.
    ASSERT_GT(testsupport::allocatedTo("Interpreter"), before);
    EXPECT_EQ(calls, (std::vector<std::string>{"3", "other", "other"}));

    resetInterpreterState();
    EXPECT_EQ(testsupport::allocatedTo("Interpreter"), before);
    EXPECT_EQ(getRootCommand(), nullptr);
    EXPECT_EQ(getMaxCommandSize(), 0);
    EXPECT_EQ(getDefaultMode(), nullptr);
    EXPECT_EQ(getFirstConversion(), nullptr);
    // The list functions return the address of the list's head, hence the dereference: the head
    // must be null, while the address stays valid.
    EXPECT_EQ(*getMacroList(), nullptr);
    EXPECT_EQ(*getGlobalVariableList(), nullptr);
    EXPECT_EQ(*getLocalVariableList(0), nullptr);
    EXPECT_EQ(showCommandLinesUsed(0), 0);
    // The half-typed line is gone with its record: a new line starts afresh.
    calls.clear();
    registerTestTypes();
    initCommand("regreset", "[reg_int n]", recordFirst, "");
    // If the open brace had survived, this text would continue the old line and the handler would
    // not run.
    EXPECT_EQ(composeCommandLine("regreset 4"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"4"});
}

// The cell of a user column evaluates its expression as the interpreter does.
class UserColumn : public interptest::FreshInterpreterTest {
protected:
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        initEvaluator();
    }
};

// Each '#' in the expression is replaced by the label, so "2*#" gives 34 for 17 and "#*#+1" gives
// 12*12+1 = 145. The same array serves three labels, so a call must leave the expression
// unchanged. The returned pointer stands on the terminator of the cell.
TEST_F(UserColumn, UserColumnEvaluatesItsExpressionPerLabel) {
    char cell[256];
    char expression[] = "2*#";
    for (int lbl : {0, 3, 17}) {
        char* end = getExtraColumn(cell, expression, lbl);
        EXPECT_EQ(std::string(cell), std::to_string(2 * lbl));
        EXPECT_EQ(end, cell + std::strlen(cell));
    }
    char square[] = "#*#+1";
    getExtraColumn(cell, square, 12);
    EXPECT_STREQ(cell, "145");
}

TEST_F(UserColumn, UserColumnIsAtMostEightyCharacters) {
    char cell[256];
    // Five factors 10^20 and the label 1: 10^100, of 101 digits.
    char expression[] = "100000000000000000000*100000000000000000000*100000000000000000000*"
                        "100000000000000000000*100000000000000000000*#";
    char* end = getExtraColumn(cell, expression, 1);
    // Of the 101 digits the first 80 are kept, the 1 and 79 zeros, and the other 21 are cut off
    // without a mark. The terminator follows them, so a cell needs room for at least 81
    // characters.
    EXPECT_EQ(end - cell, 80);
    EXPECT_EQ(std::string(cell), "1" + std::string(79, '0'));
}

} // namespace
