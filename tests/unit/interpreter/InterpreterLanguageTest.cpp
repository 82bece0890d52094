// The command language through whole command lines: expressions as arguments, macros,
// variables, procedures and commands called as functions. Every test starts from the built-in
// commands alone; the names it defines begin with "zq".
#include "interpreter/IntCommands.h"
#include "interpreter/Interpreter.h"

#include "base/Error.h"
#include "base/Output.h"
#include "interpreter/Evaluator.h"

#include "InterpreterTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs whole command lines and checks three things: the text they print, the result left in rc,
// and the variables, macros and procedures they store. run() returns the output of one line, and a
// positive rc means that the line failed. Definitions last from one run() to the next within a
// test, so the order of the calls matters. runAll() joins the output of several lines. The last
// test needs none of this and calls the placeholder replacement directly.
class LanguageTest : public interptest::CommandLineTest {
protected:
    std::string runAll(const std::vector<const char*>& lines) {
        std::string out;
        for (const char* line : lines)
            out += run(line);
        return out;
    }
};

// Null means that no such global exists, which differs from a global holding an empty text, as
// $last can.
const char* global(const char* name) {
    return findGlobalReplacement(name);
}

TEST_F(LanguageTest, EvaluatePrintsExactValues) {
    // Operators of equal rank group from the left, so 10-2-3 is 5. Decimals are taken as exact
    // fractions, which makes 0.1+0.2 print 3/10, and "|" joins texts.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"evaluate 2+3*4", "14\n"},         {"evaluate 10-2-3", "5\n"},
        {"evaluate 10-2+3", "11\n"},        {"evaluate 2*8/2", "8\n"},
        {"evaluate (1+2)*3", "9\n"},        {"evaluate 7/2", "7/2\n"},
        {"evaluate 1/3+1/6", "1/2\n"},      {"evaluate 9999+1", "10000\n"},
        {"evaluate 3*-2", "-6\n"},          {"evaluate 0.1+0.2", "3/10\n"},
        {"evaluate abc=~abc", "TRUE\n"},    {"evaluate 2>3", "FALSE\n"},
        {"evaluate {\"a b\"|c}", "a bc\n"},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(run(line), expected) << line;
        EXPECT_LE(rc, 0) << line;
    }
}

TEST_F(LanguageTest, RepeatedSquaringReachesTwoToTheHundred) {
    // 2^100 = 2^64 * 2^32 * 2^4
    const std::string out = runAll({"x=2", "x=x*x", "x=x*x", "y=x", "x=x*x", "x=x*x", "x=x*x",
                                    "z=x", "x=x*x", "evaluate x", "evaluate x*z*y"});
    // The squarings pass 4 and 16 (kept in y), then 2^8, 2^16 and 2^32 (kept in z), and end at
    // 2^64, which no 64-bit integer holds.
    EXPECT_EQ(out, "18446744073709551616\n1267650600228229401496703205376\n");
}

TEST_F(LanguageTest, CommandFileRunsItsLinesInOrder) {
    // mkstemp writes the final name over the X's, so this must be a writable array.
    char name[] = "/tmp/zq_language_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // An assignment stores the value, not the text: b is 1/2, and b*4 gives 2. Pasting 1/3+1/6*4
    // instead would give 1. The last line joins "1/3" and "1/2" without a separator.
    const std::string text = "a=1/3\nb=a+1/6\nevaluate b*4\n# comment\nevaluate {a|b}\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    testing::internal::CaptureStdout();
    EXPECT_EQ(executeCommandFile(name, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n1/31/2\n");
    std::remove(name);
}

TEST_F(LanguageTest, LastHoldsTheLastValue) {
    EXPECT_EQ(run("evaluate 1/3+1/6"), "1/2\n");
    EXPECT_STREQ(global("$last"), "1/2");
    EXPECT_EQ(run("evaluate $last*4"), "2\n");
    // "execute" prints nothing but still sets $last.
    EXPECT_EQ(run("execute 6*7"), "");
    EXPECT_STREQ(global("$last"), "42");
    // An empty result replaces the 42 of the previous line rather than leaving it there.
    EXPECT_EQ(run("evaluate {\"\"}"), "");
    EXPECT_STREQ(global("$last"), "");
}

TEST_F(LanguageTest, FloatPrintsTheDoubleRightAligned) {
    // The field is 30 characters wide: 13 blanks and 17 characters here, 12 and 18 for the
    // negative number below. $last keeps the exact fraction, not the rounded double.
    EXPECT_EQ(run("float 1/3+1/6"), std::string(13, ' ') + "0.500000000000000\n");
    EXPECT_STREQ(global("$last"), "1/2");
    EXPECT_EQ(run("float -7/4"), std::string(12, ' ') + "-1.750000000000000\n");
}

TEST_F(LanguageTest, FloatOfAnErrorFails) {
    EXPECT_EQ(run("float 1/0"), "INFINITE\n");
    EXPECT_GT(rc, 0);
    EXPECT_EQ(run("float abc"), "Not a number\n");
    EXPECT_GT(rc, 0);
}

TEST_F(LanguageTest, ErrorValueStopsTheLine) {
    // The error value is printed like a result, but the positive rc keeps the second command from
    // running.
    EXPECT_EQ(run("evaluate 1/0;evaluate 5"), "INFINITE\n");
    EXPECT_GT(rc, 0);
}

TEST_F(LanguageTest, AssignmentMakesALevelZeroVariable) {
    EXPECT_EQ(run("x=5;evaluate x+1"), "6\n");
    EXPECT_STREQ(findReplacement("x", *getLocalVariableList(0)), "5");
    // A refused assignment stops the line.
    EXPECT_EQ(run("1x=3;evaluate 5"), "");
    EXPECT_EQ(findReplacement("1x", *getLocalVariableList(0)), nullptr);
}

TEST_F(LanguageTest, IntegerArgumentsAreExpressions) {
    addParameter("zq_count", "3", "non_neg_int", "test count", 0);
    EXPECT_EQ(run("x=4;set zq_count 2*x+1;show zq_count"), "9\n");
    // 7/2 is no integer, so "set" fails, the rest of the line is dropped and the parameter keeps
    // its 9.
    EXPECT_EQ(run("set zq_count 7/2;show zq_count"), "");
    EXPECT_GT(rc, 0);
    EXPECT_EQ(run("show zq_count"), "9\n");
    // Big integers that fit an int are read; larger ones are refused.
    EXPECT_EQ(run("set zq_count 100000*20000;show zq_count"), "2000000000\n");
    EXPECT_EQ(run("set zq_count 100000*30000"), "");
    EXPECT_GT(rc, 0);
}

TEST_F(LanguageTest, VariableArgumentIsSubstitutedWhole) {
    // zqv stands for 2, so the second number in the text is taken, 22.
    EXPECT_EQ(run("zqv=2;extract zqv {a1b22c333}"), "22\n");
    // The text holds two numbers, -1.5 and 7, so a third gives "---". Were the sign or the point
    // to split a number, there would be a third one.
    EXPECT_EQ(run("extract 3 {-1.5 and 7}"), "---\n");
    EXPECT_EQ(run("extract 2 {-1.5 and 7}"), "7\n");
}

TEST_F(LanguageTest, GlobalVariables) {
    EXPECT_EQ(run("global zqg=2+3"), "");
    EXPECT_STREQ(global("zqg"), "5");
    EXPECT_EQ(run("evaluate zqg*2"), "10\n");
    // Without "=" there is nothing to assign, and the line is refused.
    run("global zqg");
    EXPECT_EQ(rc, 1);
    // An error value is never stored: the name stays undefined.
    run("global zqh=1/0");
    EXPECT_GT(rc, 0);
    EXPECT_EQ(global("zqh"), nullptr);
}

TEST_F(LanguageTest, FreeVariableRemovesGlobalAndLocal) {
    // The name must afterwards be missing from the global list and from the local list of level 0,
    // while zql stays.
    run("global zqg=1;zqg=2;zql=3");
    EXPECT_EQ(run("free variable zqg"), "");
    EXPECT_EQ(global("zqg"), nullptr);
    EXPECT_EQ(findReplacement("zqg", *getLocalVariableList(0)), nullptr);
    // This name exists as a global only; freeing it must not bring a complaint that no local was
    // found.
    run("global zqo=1");
    testing::internal::CaptureStderr();
    run("free variable zqo");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(findReplacement("zql", *getLocalVariableList(0)), "3");
}

TEST_F(LanguageTest, MacrosAreSubstitutedOutsideBraces) {
    run("define zqm 4");
    // Substitution works on text, even inside a word: 1zqm+1 becomes 14+1.
    EXPECT_EQ(run("evaluate 1zqm+1"), "15\n");
    EXPECT_EQ(run("print {zqm}"), "zqm\n");
    // The braces keep the two words together as one replacement, which then serves as a whole
    // command.
    run("define zqcmd {evaluate 6*7}");
    EXPECT_EQ(run("zqcmd"), "42\n");
}

TEST_F(LanguageTest, ChainedMacrosNeedASecondPass) {
    run("define zqa zqb");
    run("define zqb 5");
    // The first pass turns zqa into zqb, the second turns that into 5.
    EXPECT_EQ(run("evaluate zqa+1"), "6\n");
    // The braces are needed: without them the name would be replaced by 5 before "undefine" saw
    // it.
    run("undefine {zqb}");
    EXPECT_EQ(run("evaluate zqa"), "zqb\n");
}

TEST_F(LanguageTest, MacroThatHoldsItsOwnNameIsRefused) {
    // The replacement contains zqa, so every pass would find the name again and the text would
    // grow without end.
    run("define zqa xzqa");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(findAlias("zqa", *getMacroList(), 1), nullptr);
}

TEST_F(LanguageTest, MacroCycleIsRefused) {
    run("define zqa zqb");
    // The braces keep zqa as written; unbraced, it would become zqb before the definition is
    // checked. Only this second definition closes the circle, so it is the one refused.
    run("define zqb {zqa+1}");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(findAlias("zqb", *getMacroList(), 1), nullptr);
}

TEST_F(LanguageTest, RunawayMacroSubstitutionStops) {
    // Neither text holds the other's name, but "zqb" gives "zqa", which forms "zqaz" with the
    // letter after it, which gives "zqbz" again.
    run("define zqaz zqbz");
    run("define zqb zqa");
    // Both definitions must be accepted, or the run below would have no circle to break.
    ASSERT_NE(findAlias("zqb", *getMacroList(), 1), nullptr);
    testing::internal::CaptureStderr();
    // Blocks are substituted as their turn comes: the first has printed its 1 before the second
    // goes from zqbz to zqaz and back. The failure also drops the third.
    EXPECT_EQ(run("evaluate 1;evaluate zqbz;evaluate 3"), "1\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Definition yields infinite recursion"),
              std::string::npos);
    // Unbraced, zqb would itself be replaced by zqa here and the wrong name would reach
    // "undefine".
    run("undefine {zqb}");
    EXPECT_EQ(run("evaluate 3"), "3\n");
}

TEST_F(LanguageTest, FreeMacrosOfAnUnknownNameOnlyReports) {
    // One entry of each kind, so that a name matching nothing can be shown to leave all the lists
    // alone.
    run("define zqm 4;procedure zqkeep {evaluate 1};global zqg=1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("free macros a"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a not defined"), std::string::npos);
    EXPECT_NE(findAlias("zqm", *getMacroList(), 1), nullptr);
    EXPECT_STREQ(global("zqg"), "1");
    EXPECT_EQ(run("zqkeep"), "1\n");
    // The other lists behave alike.
    for (const char* line : {"free procedures a", "free global a", "free local a"}) {
        run(line);
        EXPECT_NE(findAlias("zqm", *getMacroList(), 1), nullptr) << line;
        EXPECT_STREQ(global("zqg"), "1") << line;
    }
    // Braced so that "free" receives the name and not its replacement, 4.
    run("free macros {zqm}");
    EXPECT_EQ(findAlias("zqm", *getMacroList(), 1), nullptr);
}

TEST_F(LanguageTest, ProcedureWithParameters) {
    // The body is stored with its parameters numbered from zero, a as %0 and b as %1; the
    // arguments are put in as text when it is called, giving "evaluate 3+4".
    run("procedure zqadd(a,b) {evaluate a+b}");
    EXPECT_EQ(run("zqadd 3 4"), "7\n");
    EXPECT_EQ(run("zqadd 1/2 1/3"), "5/6\n");
    CommandType* ct = matchComKey("zqadd");
    ASSERT_NE(ct, nullptr);
    EXPECT_STREQ(ct->parms, "[a][b]");
    EXPECT_STREQ(findReplacement("zqadd", *getProcedureList()), "evaluate %0+%1");
}

TEST_F(LanguageTest, OptionalParameterAndFunctionValue) {
    run("procedure zqf(x|y) {return x*y}");
    CommandType* ct = matchComKey("zqf");
    ASSERT_NE(ct, nullptr);
    // The "|" in the parameter list separates required parameters, shown in square brackets, from
    // optional ones, shown in round brackets.
    EXPECT_STREQ(ct->parms, "[x](y)");
    EXPECT_STREQ(findReplacement("zqf", *getProcedureList()), "return %0*%1");
    EXPECT_EQ(run("evaluate zqf(3,4)+1"), "13\n");
    // At the prompt "return" prints nothing.
    EXPECT_EQ(run("zqf 3 4"), "");
}

TEST_F(LanguageTest, ProcedureLocalsVanishOnReturn) {
    run("procedure zqloc(v) {zqt=v*2;evaluate zqt}");
    EXPECT_EQ(run("zqloc 5"), "10\n");
    // With the procedure's variable gone, zqt is plain text again and evaluates to itself.
    EXPECT_EQ(run("evaluate zqt"), "zqt\n");
    EXPECT_EQ(findReplacement("zqt", *getLocalVariableList(0)), nullptr);
}

TEST_F(LanguageTest, ExactProcedureNameWinsOverLongerOne) {
    // zqab is also the beginning of zqabc, so a lookup by leading letters alone would find two
    // candidates.
    run("procedure zqab {evaluate 1}");
    run("procedure zqabc {evaluate 2}");
    EXPECT_EQ(run("zqab"), "1\n");
    EXPECT_EQ(run("zqabc"), "2\n");
}

TEST_F(LanguageTest, ProcedureNameInUseIsRefused) {
    run("procedure zqp {evaluate 1}");
    EXPECT_LE(rc, 0);
    run("procedure zqp {evaluate 2}");
    EXPECT_EQ(rc, 1);
    // The refused definition has not touched the first one.
    EXPECT_EQ(run("zqp"), "1\n");
    run("procedure evaluate {evaluate 2}");
    EXPECT_EQ(rc, 1);
    // A word that only groups keywords is in use too: "free procedures" must go on working.
    testing::internal::CaptureStderr();
    run("procedure free {evaluate 2}");
    EXPECT_EQ(rc, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Command free is already in use"),
              std::string::npos);
    // Freeing removes the command word as well as the stored body, which makes the name available
    // again.
    run("free procedures zqp");
    EXPECT_EQ(matchComKey("zqp"), nullptr);
    run("procedure zqp {evaluate 3}");
    EXPECT_EQ(run("zqp"), "3\n");
}

// A procedure is called by typing its name as command words: a name that cannot be typed so is
// refused plainly, as a name in use is, and nothing is registered. Odd names that can be typed
// are taken and called.
TEST_F(LanguageTest, ProceduresWithoutAUsableNameAreRefusedPlainly) {
    const std::pair<const char*, const char*> refused[] = {
        {"procedure (a) {print a}", "Procedure without a name"},
        {"procedure {(|)} {print 1}", "Procedure without a name"},
        {"procedure { } {print 1}", "Procedure without a name"},
        {"procedure {()} {print 1}", "Procedure without a name"},
        {"procedure {zq;p} {print 1}",
         "Procedure name zq;p unusable: a command word cannot hold \";\""},
        {"procedure {zq=1} {print 1}",
         "Procedure name zq=1 unusable: a command word cannot hold \"=\""},
        {"procedure {zq\\} {print 1}",
         "Procedure name zq\\ unusable: a command word cannot hold \"\\\""},
        {"procedure {#zq} {print 1}",
         "Procedure name #zq unusable: a command line cannot begin with \"#\""},
        {"procedure {@zq} {print 1}",
         "Procedure name @zq unusable: a command line cannot begin with \"@\""},
    };
    for (const auto& [line, message] : refused) {
        SCOPED_TRACE(line);
        // Equal counts before and after show that a refused name leaves no keyword behind, not
        // even a partly built one. maxlen is only there because the count asks for it.
        int before = 0, maxlen = 0;
        countCommands(getRootCommand(), &before, &maxlen);
        testing::internal::CaptureStderr();
        run(line);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1);
        EXPECT_NE(report.find(message), std::string::npos) << report;
        EXPECT_EQ(report.find("too short"), std::string::npos) << report;
        int after = 0;
        countCommands(getRootCommand(), &after, &maxlen);
        EXPECT_EQ(after, before);
    }
    // The braces pass each name as one argument, even the one with a blank. All the names stay
    // defined together, so each call must also pick its own procedure among the earlier ones.
    for (const char* name : {"zq)", "zq,x", "zq\"x\"", "zq$x", "zq|x", "zq.x", "zqa zqb", "zq9"}) {
        SCOPED_TRACE(name);
        run((std::string("procedure {") + name + "} {evaluate 5}").c_str());
        EXPECT_LE(rc, 0);
        EXPECT_EQ(run(name), "5\n");
    }
}

TEST_F(LanguageTest, MacrosAndVariablesWithoutANameAreRefused) {
    // In the first case the macro name is a single blank; in the second nothing stands before "=".
    const std::pair<const char*, const char*> refused[] = {
        {"define { } x", "Macro without a name"},
        {"global =5", "Variable without a name"},
        {"global 3zq=5", "Variable name (3zq) cannot start with number"},
    };
    for (const auto& [line, message] : refused) {
        SCOPED_TRACE(line);
        testing::internal::CaptureStderr();
        run(line);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1);
        EXPECT_NE(report.find(message), std::string::npos) << report;
    }
    // Nothing was defined: blanks still separate words, and no variable has those names.
    EXPECT_EQ(run("evaluate 2+3"), "5\n");
    EXPECT_EQ(global(""), nullptr);
    EXPECT_EQ(global("3zq"), nullptr);
}

TEST_F(LanguageTest, FunctionValueIsTheCapturedOutput) {
    run("procedure zqtwo {evaluate 1;evaluate 2}");
    // The value of a call is everything its commands print, here both lines.
    EXPECT_EQ(run("evaluate zqtwo()"), "1\n2\n");
    EXPECT_EQ(run("execute zqtwo()"), "");
    // The line feed at the end is dropped from the value, the one between the two results stays.
    EXPECT_STREQ(global("$last"), "1\n2");
}

TEST_F(LanguageTest, NestedFunctionCallKeepsOuterCapture) {
    run("procedure zqinner {evaluate 5}");
    // The call to zqinner starts while the output of zqouter is being collected. The 1 must
    // survive it, and the returned 5*2 is added after it.
    run("procedure zqouter {evaluate 1;return zqinner()*2}");
    EXPECT_EQ(run("evaluate zqouter()"), "1\n10\n");
}

// The value of a failed call names the function; the reason was told when it failed, and the
// interpreter's internal code is no news to the user.
TEST_F(LanguageTest, FailingFunctionGivesAnErrorNamingIt) {
    run("procedure zqbad {evaluate 1/0}");
    EXPECT_EQ(run("evaluate zqbad()"), "Function zqbad failed\n");
    EXPECT_GT(rc, 0);
    run("procedure zqnone {evaluate 1}");
    testing::internal::CaptureStderr();
    // zqnone takes no parameters, so the 7 is one too many. The reason goes to standard error,
    // while the failed value is printed as the result.
    EXPECT_EQ(run("evaluate zqnone(7)"), "Function zqnone failed\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Too many arguments for function zqnone"),
              std::string::npos);
}

TEST_F(LanguageTest, BuiltInCommandAsFunction) {
    // Arguments are separated by commas, and the second number of the quoted text is 22, to which
    // 1 is added.
    EXPECT_EQ(run("evaluate extract(2,\"a1b22\")+1"), "23\n");
    EXPECT_EQ(run("evaluate evaluate(3)*2"), "6\n");
}

TEST_F(LanguageTest, PrintIsNotCaptured) {
    run("procedure zqpr {print 7;return 8}");
    // "print" writes straight to the output, so the 7 appears first and is no part of the value:
    // 8+1 gives 9. Captured, it would have become part of the function's result.
    EXPECT_EQ(run("evaluate zqpr()+1"), "7\n9\n");
}

TEST_F(LanguageTest, StatusDefinitionsListsEverything) {
    // One line defines an entry of each kind. The listing is searched for them rather than
    // compared whole, so further entries do no harm.
    run("define zqm {evaluate 1};procedure zqp(a) {print a};global zqg=2;zql=3");
    const std::string out = run("status definitions");
    EXPECT_NE(out.find("Macro \"zqm\"; Replacement: \"evaluate 1\"\n"), std::string::npos);
    EXPECT_NE(out.find("Procedure \"zqp\"; Value: \"print %0\"\n"), std::string::npos);
    EXPECT_NE(out.find("Global variable \"zqg\"; Value: \"2\"\n"), std::string::npos);
    EXPECT_NE(out.find("Local var.(level 0) \"zql\"; Value: \"3\"\n"), std::string::npos);
}

TEST_F(LanguageTest, MathModeEvaluatesLines) {
    setIntPar("math", 1);
    const std::string out = run("1+2*3");
    // Switched back by a direct call, because in this mode a typed command would itself be read as
    // an expression.
    setIntPar("math", 0);
    EXPECT_EQ(out, "7\n");
}

TEST_F(LanguageTest, ConditionsThroughTheVariables) {
    run("zqc=3");
    // The results run against C truth values: 0 means the condition holds, 1 that it does not, and
    // -1 that the text is no condition, as with a bare value.
    EXPECT_EQ(checkConditionalExpression("zqc==3"), 0);
    EXPECT_EQ(checkConditionalExpression("zqc>3"), 1);
    EXPECT_EQ(checkConditionalExpression("zqc"), -1);
}

TEST(ReplaceDummies, ValuesBeyondTheArgumentsStay) {
    char a[] = "3";
    char b[] = "x";
    // The null pointer marks the end of the values; placeholders numbered beyond it stay in the
    // text.
    char* values[] = {a, b, nullptr};
    // %10 is read as one number and kept, since there is no value 10; taking it as %1 followed by
    // a zero would give "x0".
    EXPECT_STREQ(replaceDummiesbyValues("f %0 %1 %2 %10", values), "f 3 x %2 %10");
    EXPECT_STREQ(replaceDummiesbyValues("%0%1", values), "3x");
}

} // namespace
