// Registration of command families through the one table, the modes and their switches. Six
// families are handed over, each complete, with handlers that record what ran; the command tree
// is global, so they are registered once per process.
#include "CommandsTestHelpers.h"

#include "base/Output.h"
#include "boundary/CrossBound.h"
#include "interpreter/IntCommands.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace cmdtest;

namespace {

// One entry per handler call, holding the word "ran" and the integer arguments. All tests share
// it, so SetUp clears it and a test can compare the whole vector.
std::vector<std::string> ran;

// Stands in for each registered handler. It reads every parameter as a pointer to int, so it suits
// only commands whose fields convert to integers or that have no fields. With parameters 1 and 7
// it stores "ran 1 7" and returns -2, and the command line that led there comes back as 0.
int record(void** params, int parnum) {
    std::string call = "ran";
    for (int i = 0; i < parnum; ++i)
        call += " " + std::to_string(*static_cast<int*>(params[i]));
    ran.push_back(call);
    return -parnum;
}

// The list is taken by value, so reversing it leaves the constant lists below untouched. Each
// definition keeps only the pointer to its words, which is enough because those are string
// literals. The argument string is empty, so a command made here declares no fields.
std::vector<CommandDefinition> definitions(std::vector<const char*> words) {
    // Handed over in another order than the table's, which alone fixes the order.
    std::reverse(words.begin(), words.end());
    std::vector<CommandDefinition> defs;
    for (const char* w : words)
        defs.push_back({w, "", record, "Test command."});
    return defs;
}

// The complete families, in the order in which their commands stand in the table.
const std::vector<const char*> fusingWords = {"Initialize"};
// A family does not decide the mode. These commands register under SingleAlgebra except "expand",
// which the table places among the Modular commands.
const std::vector<const char*> lieWords = {
    "browse Cartan",      "get fp_fusion",     "get fcft_shift",
    "check classes",      "Weyl reflection",   "Weyl orbit",
    "Weyl Parity Orbits", "Weyl Group",        "Weyl Order",
    "Weyl Multiply",      "Compute Gauss_sum", "Compute Gauss_sum Orbits",
    "browse twists",      "browse etatwists",  "expand"};
// This family spreads over three modes: the first four words are Default commands, the next three
// Tensor and the last three Modular.
const std::vector<const char*> browseWords = {
    "check branching",     "browse susy",           "browse Lorentz",
    "Browse permutations", "browse chiral_algebra", "browse decomposition",
    "browse groundstate",  "browse stabilizer",     "browse Lie",
    "browse CFT"};
// The whole family belongs to the Modular mode. The definition made for "s" is replaced in
// registerOnce by one that has fields.
const std::vector<const char*> modularWords = {"s",
                                               "pmatrix",
                                               "fusion",
                                               "simple_fusion",
                                               "benchmark fusion",
                                               "pfusion",
                                               "check fusion",
                                               "compute S_sum",
                                               "get schur",
                                               "get g_schur",
                                               "get order",
                                               "get weight",
                                               "get charge",
                                               "get twist",
                                               "get conjugate",
                                               "Compute S_analytic",
                                               "get S_fix",
                                               "get S_ola",
                                               "get permutation",
                                               "compute permutations"};
// The first four register under Default, "search non_susy_sm" under Modular and the last three
// under Boundary, so this one family tests the interleaving across three modes.
const std::vector<const char*> searchWords = {"scan instanton",     "set instanton intersection",
                                              "scan tadpoles",      "browse standard_model",
                                              "search non_susy_sm", "search sm_solution",
                                              "search generic_sm",  "search standard_model"};
// The first three run in the Default mode; from "browse current Orientifold" on, the commands need
// the Boundary mode.
const std::vector<const char*> orientifoldWords = {"cancellableTachyon",
                                                   "Total Orientifolds",
                                                   "Total All_orientifolds",
                                                   "browse current Orientifold",
                                                   "browse Orientifolds",
                                                   "identify Orientifold",
                                                   "search Moebius",
                                                   "search crosscap",
                                                   "set kleinbottle",
                                                   "select klein",
                                                   "select klein nr",
                                                   "select boundary_set",
                                                   "search Klein_bottle",
                                                   "search Klein_bottle kbc",
                                                   "search Klein_bottle trace",
                                                   "search Klein_bottle all",
                                                   "reset Orientifold",
                                                   "set crosscap_signs",
                                                   "compute boundary permutations",
                                                   "collect orientifolds",
                                                   "select orientifold",
                                                   "check susy_locality"};

// Kept at namespace scope so that the definitions passed to addCommandFamily live as long as the
// process, as the command tree does.
std::vector<CommandDefinition> fusingDefs, lieDefs, browseDefs, modularDefs, searchDefs,
    orientifoldDefs;

// A modular command that converts its two field labels.
const CommandDefinition fieldCommand{"s", "(field i)(field j)", record, "S matrix."};

// The general argument types the fusing commands of test builds take.
void registerCountType() {
    getConversion("non_neg_int",
                  makeConversionMethod(CONV_ExpressionToNat0, 'i', "Non-negative integer"));
    getConversion("int", makeConversionMethod(CONV_ExpressionToInt, 'i', "Integer"));
    getConversion("id", makeConversionMethod(nullptr, 'c', "String"));
}

// Fills the global command tree on the first call and does nothing afterwards. The order matters:
// the default mode and the argument types come first, then the families are handed over, and only
// then does registerApplicationCommands build the commands from them.
void registerOnce() {
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a registration that stops halfway is not repeated on a tree
    // that is already partly filled.
    done = true;
    if (!getDefaultMode())
        makeDefaultMode();
    registerCountType();
    fusingDefs = definitions(fusingWords);
    lieDefs = definitions(lieWords);
    browseDefs = definitions(browseWords);
    modularDefs = definitions(modularWords);
    // Only "s" gets real fields, which lets the tests below check the conversion of field labels
    // and ranges. The words are compared as std::string because comparing the pointers would not
    // compare the text.
    for (CommandDefinition& def : modularDefs)
        if (std::string(def.words) == "s")
            def = fieldCommand;
    searchDefs = definitions(searchWords);
    orientifoldDefs = definitions(orientifoldWords);
    addCommandFamily(CommandFamily::Fusing, fusingDefs);
    addCommandFamily(CommandFamily::Lie, lieDefs);
    addCommandFamily(CommandFamily::Browse, browseDefs);
    addCommandFamily(CommandFamily::ModularData, modularDefs);
    addCommandFamily(CommandFamily::Search, searchDefs);
    addCommandFamily(CommandFamily::Orientifold, orientifoldDefs);
    // Capturing begins just before the registration, so the check that follows sees the errors of
    // that call alone.
    Captured quiet;
    registerApplicationCommands();
    // This runs inside the SetUp of whichever fixture test comes first, so a failure here is
    // reported under that test's name.
    EXPECT_EQ(quiet.err(), "") << "registration of complete families reports nothing";
}

// Gives each test the same start: commands registered, a theory installed, no modular data, and
// the single algebra mode on. The modes, the invariants and the block type are global, so a test
// must not rely on what another one left behind.
class CommandsTest : public testing::Test {
protected:
    // Registration comes first because the mode switches need modes to act on. The closing
    // disableCoset puts the modes and data back to the start state: SingleAlgebra on; Tensor,
    // Modular and Boundary off; no stored invariants and Spectrum_Computed at 0. Its output is
    // captured so that it does not mix with the test's own.
    void SetUp() override {
        registerOnce();
        installTheory();
        flushErrors();
        unbufferErrors();
        setBreakParameter(0);
        ran.clear();
        Captured quiet;
        disableCoset();
    }
    // One test withdraws the theory itself, so withdrawTheory has to accept a second call in a
    // row.
    void TearDown() override { withdrawTheory(); }
    // The result is 0 when the command ran. A bad argument gives a positive number, a mode that is
    // off gives NotExecutable, and unknown words give NoCommandMatches.
    static int run(const char* line) { return composeCommandLine(line); }
    // Finds the node of a command or keyword, or nullptr if there is none. Case does not matter:
    // "initialize" finds the command registered as "Initialize".
    static CommandType* node(const char* words) { return matchComKey(words); }
};

// The expected list is grouped by mode and not by family. Since every family was handed over in
// reverse, a match shows that the order comes from the table alone.
TEST_F(CommandsTest, RegistrationFollowsTheTableModeByMode) {
    const std::vector<std::string> expected = {
        // Default
        "cancellableTachyon", "Total Orientifolds", "Total All_orientifolds", "scan instanton",
        "set instanton intersection", "scan tadpoles", "check branching", "browse susy",
        "browse Lorentz", "Browse permutations", "browse standard_model", "Initialize",
        // SingleAlgebra
        "browse Cartan", "get fp_fusion", "get fcft_shift", "check classes", "Weyl reflection",
        "Weyl orbit", "Weyl Parity Orbits", "Weyl Group", "Weyl Order", "Weyl Multiply",
        "Compute Gauss_sum", "Compute Gauss_sum Orbits", "browse twists", "browse etatwists",
        // Tensor
        "browse chiral_algebra", "browse decomposition", "browse groundstate",
        // Modular
        "search non_susy_sm", "s", "pmatrix", "fusion", "simple_fusion", "benchmark fusion",
        "pfusion", "check fusion", "compute S_sum", "get schur", "get g_schur", "get order",
        "get weight", "get charge", "get twist", "get conjugate", "browse stabilizer", "browse Lie",
        "browse CFT", "expand", "Compute S_analytic", "get S_fix", "get S_ola", "get permutation",
        "compute permutations",
        // Boundary
        "browse current Orientifold", "browse Orientifolds", "identify Orientifold",
        "search Moebius", "search crosscap", "set kleinbottle", "select klein", "select klein nr",
        "select boundary_set", "search Klein_bottle", "search Klein_bottle kbc",
        "search Klein_bottle trace", "search Klein_bottle all", "reset Orientifold",
        "set crosscap_signs", "compute boundary permutations", "search sm_solution",
        "search generic_sm", "search standard_model", "collect orientifolds", "select orientifold",
        "check susy_locality"};
    std::span<const char* const> got = registeredApplicationCommands();
    // The pointers are turned into strings first, so that the comparison is of text and not of
    // addresses.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), expected);
}

// Only Boundary commands carry a hook, and there are two of them: the oriented one for browsing
// and identifying orientifolds, the other for searches and checks. Every other row expects
// nullptr.
TEST_F(CommandsTest, EachCommandHasTheModeAndHookOfItsRow) {
    struct Row {
        const char* words;
        ModeType* mode;
        PRECOM hook;
    };
    // The rows are built inside the test because the mode pointers have their values only after
    // registration has made the modes.
    for (const Row& r :
         {Row{"initialize", getDefaultMode(), nullptr},
          Row{"total orientifolds", getDefaultMode(), nullptr},
          Row{"weyl order", SingleAlgebraMode, nullptr},
          Row{"browse decomposition", TensorMode, nullptr}, Row{"s", ModularMode, nullptr},
          Row{"expand", ModularMode, nullptr},
          Row{"browse current orientifold", BoundaryMode, initializeOrientedOpenString},
          Row{"identify orientifold", BoundaryMode, initializeOrientedOpenString},
          Row{"search moebius", BoundaryMode, initializeOpenString},
          Row{"check susy_locality", BoundaryMode, initializeOpenString},
          Row{"search standard_model", BoundaryMode, initializeOpenString}}) {
        CommandType* ct = node(r.words);
        // This must be an ASSERT, since the next two lines dereference the node.
        ASSERT_NE(ct, nullptr) << r.words;
        EXPECT_EQ(ct->mode, r.mode) << r.words;
        EXPECT_EQ(ct->pre_exec, r.hook) << r.words;
    }
}

// None of these three words belongs to the six families handed over, so no node may exist for
// them. Running one gives NoCommandMatches, which differs from the NotExecutable of a known
// command whose mode is off.
TEST_F(CommandsTest, OnlyHandedOverFamiliesAreRegistered) {
    Captured cap;
    EXPECT_EQ(node("status"), nullptr);
    EXPECT_EQ(node("h"), nullptr);
    EXPECT_EQ(node("algebra"), nullptr);
    EXPECT_EQ(run("status"), NoCommandMatches);
}

// Extenders are tied to commands one by one, and two commands may share one, as "browse
// decomposition" and "browse groundstate" do.
TEST_F(CommandsTest, HelpExtendersOfRegisteredCommands) {
    EXPECT_EQ(node("s")->helpexec, HLP_s);
    EXPECT_EQ(node("pmatrix")->helpexec, HLP_pmatrix);
    EXPECT_EQ(node("browse decomposition")->helpexec, HLP_decomp);
    EXPECT_EQ(node("browse groundstate")->helpexec, HLP_decomp);
    EXPECT_EQ(node("browse susy")->helpexec, HLP_susy);
    EXPECT_EQ(node("browse etatwists")->helpexec, HLP_twists);
    EXPECT_EQ(node("fusion")->helpexec, HLP_fusion);
}

// The refusal happens before the handler is reached, so nothing is recorded. The user sees the
// mode's own message and not the general "Invalid command" beside it.
TEST_F(CommandsTest, StartUpStateRefusesModularCommands) {
    Captured cap;
    EXPECT_EQ(run("s 1 2"), NotExecutable);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(has(cap.err(), "No modular data; type \"compute spectrum\" first.")) << cap.err();
    EXPECT_FALSE(has(cap.err(), "Invalid command")) << cap.err();
}

TEST_F(CommandsTest, ModularCommandRunsOnceTheSpectrumIsComputed) {
    useBlock(0, 10, 0); // U(1) at radius 10, where -5 is the conjugate of 5
    {
        // A separate capture for the switch keeps its output apart from that of the command, whose
        // error text must be empty below.
        Captured cap;
        enableModular();
        EXPECT_EQ(cap.out(), "");
    }
    Captured cap;
    EXPECT_EQ(run("s 1 -3"), 0);
    // A negative label means the conjugate field. With ten fields counted modulo 10, -3 becomes 10
    // - 3 = 7, and the handler receives the converted value.
    EXPECT_EQ(ran, std::vector<std::string>{"ran 1 7"});
    EXPECT_EQ(cap.err(), "");
}

TEST_F(CommandsTest, FieldRangeRunsTheHandlerOncePerValue) {
    Captured quiet;
    enableModular();
    // The range 2:4 is expanded by the interpreter, not by the handler: three separate calls with
    // first argument 2, 3 and 4, each paired with the same 0.
    EXPECT_EQ(run("s 2:4 0"), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"ran 2 0", "ran 3 0", "ran 4 0"}));
    ran.clear();
    // A range that runs downwards is an error and not an empty loop: the result is positive and
    // the handler is not called.
    EXPECT_GT(run("s 3:1"), 0);
    EXPECT_TRUE(ran.empty());
}

// Each component of a repeated factor label is checked in its own factor.
TEST_F(CommandsTest, CurrentComponentsBeyondTheFactorsAreRefused) {
    // The command is added to the global tree, so the flag keeps a repeated run of this test in
    // one process from adding it twice.
    static bool made = false;
    if (!made) {
        made = true;
        // The dots declare a label that may be repeated, one component for each factor of the
        // theory.
        initCommand("zzcurrent", "(fcur current_1)...(fcur current_n)", record, "");
    }
    {
        Captured cap;
        EXPECT_EQ(run("zzcurrent 1 2"), 0);
        EXPECT_EQ(ran, std::vector<std::string>{"ran 1 2"});
        // Only the second component changes from the accepted call. The 3 is refused by the second
        // factor, and the message names the offending value.
        EXPECT_GT(run("zzcurrent 1 3"), 0);
        EXPECT_TRUE(has(cap.err(), "Invalid current: 3")) << cap.err();
    }
    Captured cap;
    // Two components were accepted above, so the third is one too many. The message is about the
    // count, although 0 is a plausible label.
    EXPECT_GT(run("zzcurrent 1 2 0"), 0);
    EXPECT_TRUE(has(cap.err(), "Too many current components")) << cap.err();
    // Still the single entry from the accepted call, so neither refused line reached the handler.
    EXPECT_EQ(ran.size(), 1u);
}

// A Boundary command without modular data (before the spectrum, or after a stopped build) is
// refused as a Modular one is: the one message that says what to do, held back and shown as
// it is, not two that make the interpreter ask about them.
TEST_F(CommandsTest, BoundaryCommandBeforeTheSpectrumIsRefusedAsAModularOne) {
    Captured cap;
    EXPECT_EQ(run("select klein nr"), NotExecutable);
    const std::string& e = cap.err();
    EXPECT_EQ(e.find("Interpretation error"), std::string::npos) << e;
    EXPECT_EQ(e.find("No open string"), std::string::npos) << e;
    EXPECT_EQ(e.find("Invalid command"), std::string::npos) << e;
    EXPECT_NE(e.find("No modular data; type \"compute spectrum\" first."), std::string::npos) << e;
    // A refused command must not switch the mode on as a side effect.
    EXPECT_FALSE(BoundaryMode->enabled);
    EXPECT_TRUE(ran.empty());
}

// Both hooks build the labels first; a theory without charge conjugation has none, and the
// command does not run.
TEST_F(CommandsTest, BoundaryCommandRunsAfterItsHook) {
    // Type 26 does get its modular modes, so the commands are executable and it is the hook that
    // stops them. The run then returns 1 instead of NotExecutable, and the explanation goes to the
    // output stream instead of the error stream.
    blockType = 26;
    {
        Captured cap;
        enableModular();
        EXPECT_EQ(run("identify orientifold"), 1);
        EXPECT_EQ(run("search moebius"), 1);
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(has(cap.out(), "No conjugation defined for this algebra;\n"
                                   "Open string functions not available.\n"))
            << cap.out();
    }
    // A theory with charge conjugation replaces the earlier one. Calling enableModular again
    // computes its data before the hooks ask for labels.
    useBlock(1, 1, 4);
    Captured quiet;
    enableModular();
    crossbound::resetOrientifold(); // as the facade's hook does once start-up has installed it
    EXPECT_EQ(run("identify orientifold"), 0);
    EXPECT_EQ(run("search moebius"), 0);
    EXPECT_EQ(ran.size(), 2u);
}

// Exactly one of the two modes is on at any point here. Each half runs one command and has the
// other refused, which is why two handler calls are recorded in the end.
TEST_F(CommandsTest, SingleAlgebraAndTensorModesExcludeEachOther) {
    {
        Captured cap;
        EXPECT_EQ(run("browse decomposition"), NotExecutable);
        EXPECT_TRUE(has(cap.err(), "Command only works in tensor mode")) << cap.err();
        EXPECT_EQ(run("weyl order"), 0);
    }
    enableCoset();
    Captured cap;
    EXPECT_EQ(run("browse decomposition"), 0);
    EXPECT_EQ(run("weyl order"), NotExecutable);
    EXPECT_TRUE(has(cap.err(), "Command only works in single algebra mode")) << cap.err();
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_FALSE(has(cap.err(), "Invalid command")) << cap.err();
}

// The command has a row and a node, but its keyword is disabled. The Modular mode is switched on
// first so that the refusal cannot come from the mode.
TEST_F(CommandsTest, StabilizerIsNeverExecuted) {
    Captured cap;
    enableModular();
    EXPECT_NE(run("browse stabilizer"), 0);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(has(cap.err(), "Keyword \"stabilizer\" disabled")) << cap.err();
}

// The same command runs at the start, in tensor mode and with modular data present, so the mode
// switches leave the Default mode alone.
TEST_F(CommandsTest, DefaultCommandsRunInEveryState) {
    Captured quiet;
    EXPECT_EQ(run("initialize"), 0);
    enableCoset();
    EXPECT_EQ(run("initialize"), 0);
    enableModular();
    EXPECT_EQ(run("initialize"), 0);
    EXPECT_EQ(ran.size(), 3u);
}

// For a single algebra, three outcomes are possible: the type gets both modes, it is refused with
// a message, or, for the negative types listed, it is refused silently. The thousands matter too:
// 13 and 26 are accepted while 1013 and 1026 are not.
TEST_F(CommandsTest, EnableModularFollowsTheBlockType) {
    struct Case {
        int type;
        bool modes;
        bool message;
    };
    for (const Case& c : {Case{1, true, false}, Case{5, true, false}, Case{10, true, false},
                          Case{11, false, true}, Case{12, false, true}, Case{13, true, false},
                          Case{14, false, true}, Case{16, false, true}, Case{26, true, false},
                          Case{27, true, false}, Case{1001, true, false}, Case{1013, false, true},
                          Case{1026, false, true}, Case{1027, true, false}, Case{-1, false, false},
                          Case{-13, false, false}, Case{-27, false, false}}) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        {
            // Clears the modes and invariants left by the previous case; otherwise an accepted
            // type would make the next refused one look accepted.
            Captured quiet;
            disableCoset();
        }
        // The value 2 is neither the 0 of cleared data nor the 1 of computed data, so a refused
        // type can be seen to leave it unchanged.
        Spectrum_Computed = 2;
        blockType = c.type;
        // Read after the reset above, so that the difference measured below comes from
        // enableModular alone.
        const int counter = QueryCFT();
        Captured cap;
        enableModular();
        EXPECT_EQ(ModularMode->enabled, c.modes);
        EXPECT_EQ(BoundaryMode->enabled, c.modes);
        EXPECT_EQ(Spectrum_Computed, c.modes ? 1 : 2);
        EXPECT_EQ(TotalInvariants(), c.modes ? 1 : 0) << "the diagonal invariant is stored";
        EXPECT_EQ(QueryCFT(), counter + (c.modes ? 1 : 0));
        EXPECT_EQ(cap.out(), c.message ? "No modular data are available for this algebra\n" : "");
    }
}

// Block type 11 is refused for a single algebra in the test above. In coset mode the type does not
// decide, and both modes come on without a message.
TEST_F(CommandsTest, TensorProductAlwaysGetsItsModes) {
    setCosetMode(1);
    blockType = 11;
    Captured cap;
    enableModular();
    EXPECT_TRUE(ModularMode->enabled);
    EXPECT_TRUE(BoundaryMode->enabled);
    EXPECT_EQ(cap.out(), "");
}

// Besides switching the modes, enableModular raises the theory counter by one and stores the
// diagonal invariant as number 0 under the name "Invariant_0".
TEST_F(CommandsTest, EnableModularMarksTheTheoryAndStoresTheBulkInvariant) {
    {
        Captured quiet;
        initializeCommandParameters();
    }
    const int counter = QueryCFT();
    Captured cap;
    enableModular();
    EXPECT_EQ(QueryCFT(), counter + 1) << "the theory is marked changed";
    EXPECT_EQ(cap.out(), "") << "stored silently";
    ASSERT_EQ(TotalInvariants(), 1);
    BulkInvariant* stored = findNamedBulkInvariant("Invariant_0");
    // The lines below read through this pointer, so the test has to stop here if the name is not
    // found.
    ASSERT_NE(stored, nullptr);
    // Were the current invariant itself stored, later changes to it would also change the stored
    // entry.
    EXPECT_NE(stored, *getCurrentBulk()) << "a copy is stored";
    EXPECT_EQ(MIPFIdentifier(stored), 0);
    EXPECT_EQ(stored->trivial, 1);
    // As many primaries as the installed theory has fields, which shows that the invariant was
    // built for this theory.
    EXPECT_EQ(stored->Nprimaries, 10);
    EXPECT_EQ(Spectrum_Computed, 1);
}

TEST_F(CommandsTest, DisableModularDiscardsTheTheoryData) {
    Captured cap;
    enableModular();
    int left[] = {1, -1};
    // Two selection criteria are set so that the discard has something to remove. Without them,
    // "No selection criteria" below would hold even if disableModular left criteria alone.
    setRequireLeft(left);
    IntegerList vacuum;
    setPrimarySelection(&vacuum);
    disableModular();
    EXPECT_EQ(TotalInvariants(), 0);
    EXPECT_EQ(getLastBulkInvariant(), nullptr);
    displaySelectionCriteria(1);
    EXPECT_EQ(cap.out(), "No selection criteria\n");
    EXPECT_FALSE(ModularMode->enabled);
    EXPECT_FALSE(BoundaryMode->enabled);
    // Only the modular side is switched off; the theory is still a single algebra.
    EXPECT_TRUE(SingleAlgebraMode->enabled);
    EXPECT_EQ(Spectrum_Computed, 0);
    EXPECT_EQ(cap.err(), "");
}

// The warning depends on stored invariants and not on the mode. With the mode forced on by hand
// and nothing stored, the call stays silent about erasing but still switches the mode off.
TEST_F(CommandsTest, VerboseDisableReportsOnlyWhenInvariantsAreStored) {
    {
        Captured cap;
        switchMode(ModularMode, 1);
        disableModularVerbose();
        EXPECT_FALSE(has(cap.err(), "erased")) << "nothing stored yet";
        EXPECT_FALSE(ModularMode->enabled);
    }
    // This time the mode comes on through enableModular, which also stores the diagonal invariant,
    // so there is something to report as erased.
    enableModular();
    Captured cap;
    disableModularVerbose();
    EXPECT_TRUE(has(cap.err(), "All previous modular data and stored MIPFs are erased"))
        << cap.err();
    EXPECT_EQ(TotalInvariants(), 0);
    EXPECT_FALSE(ModularMode->enabled);
    EXPECT_FALSE(BoundaryMode->enabled);
    EXPECT_EQ(Spectrum_Computed, 0);
}

TEST_F(CommandsTest, ChangingGradedDiscardsTheModularData) {
    // As the start-up attaches it.
    addInternalParameter("Graded", "OFF", 't', 0);
    // The action belongs to the parameter, so any code that sets "Graded" drops the data without
    // calling the switch itself.
    addDefaultAction("Graded", disableModularVerbose);
    enableModular();
    Captured cap;
    // Changing the value from 0 to 1 triggers the action. The message and the two modes going off
    // are the signs that it ran.
    setIntPar("Graded", 1);
    EXPECT_TRUE(has(cap.err(), "All previous modular data and stored MIPFs are erased"))
        << cap.err();
    EXPECT_FALSE(ModularMode->enabled);
    EXPECT_FALSE(BoundaryMode->enabled);
}

// The two switches are not mirror images. Going to tensor mode turns the modular modes off but
// keeps the stored invariant and Spectrum_Computed; going back also erases the data.
TEST_F(CommandsTest, CosetSwitches) {
    Captured quiet;
    enableModular();
    enableCoset();
    EXPECT_TRUE(TensorMode->enabled);
    EXPECT_FALSE(SingleAlgebraMode->enabled);
    EXPECT_FALSE(ModularMode->enabled);
    EXPECT_FALSE(BoundaryMode->enabled);
    EXPECT_EQ(TotalInvariants(), 1) << "enableCoset touches no data";
    EXPECT_EQ(Spectrum_Computed, 1);
    disableCoset();
    EXPECT_FALSE(TensorMode->enabled);
    EXPECT_TRUE(SingleAlgebraMode->enabled);
    EXPECT_FALSE(ModularMode->enabled);
    EXPECT_FALSE(BoundaryMode->enabled);
    EXPECT_EQ(TotalInvariants(), 0);
    EXPECT_EQ(Spectrum_Computed, 0);
}

// The modes must be switchable with no theory behind them, as can happen early in start-up.
TEST_F(CommandsTest, SwitchesWorkBeforeTheModularDataExist) {
    withdrawTheory();
    Captured cap;
    enableModular();
    EXPECT_TRUE(ModularMode->enabled);
    EXPECT_TRUE(BoundaryMode->enabled);
    EXPECT_EQ(Spectrum_Computed, 1);
    // The one-field diagonal invariant that stands in without a theory was stored.
    disableModularVerbose();
    EXPECT_FALSE(ModularMode->enabled);
    disableCoset();
    EXPECT_TRUE(SingleAlgebraMode->enabled);
    // The exact text shows that the erasure was reported once. The later disableCoset finds no
    // stored invariant and adds nothing.
    EXPECT_EQ(cap.err(), "All previous modular data and stored MIPFs are erased\n \n");
}

// The mode's function leaves the reason to the refusal that follows it, which gives the Modular
// mode's message, and reports only a Boundary mode off beside modular data.
TEST_F(CommandsTest, OpenStringFunctionNeverEnablesTheBoundaryMode) {
    {
        Captured cap;
        // Without modular data this function gives the message that tells the user what to do. The
        // refusal that follows must add nothing, so the length of the error text is compared
        // before and after.
        InitializeOpenStrings();
        EXPECT_TRUE(has(cap.err(), "No modular data; type \"compute spectrum\" first."))
            << cap.err();
        const std::size_t said = cap.err().size();
        refuseBoundaryCommand();
        EXPECT_EQ(cap.err().size(), said) << cap.err();
    }
    // Modular on with Boundary off is not a state that enableModular leaves, as it switches both
    // together. It is forced here to reach the report of an unexpected call.
    switchMode(ModularMode, 1);
    for (void (*function)() : {InitializeOpenStrings, refuseBoundaryCommand}) {
        Captured cap;
        function();
        EXPECT_TRUE(has(cap.err(), "Unexpected call of function InitializeOpenStrings"))
            << cap.err();
    }
    EXPECT_FALSE(BoundaryMode->enabled);
}

// The first answer is once per process: the calls run in a child, so this process keeps its -2
// for the next run of the test.
TEST(PreviousType, MinusTwoOnceThenMinusOne) {
    const std::string answers = testsupport::stdoutOfChild([] {
        for (int k = 0; k < 3; k++)
            std::printf("%d ", PreviousType());
        // The text sits in the buffer of stdout, so it is pushed out before the child ends;
        // otherwise the parent might read nothing.
        std::fflush(stdout);
    });
    EXPECT_EQ(answers, "-2 -1 -1 ");
}

// The help functions only print, so these tests need neither the fixture nor any registered
// command.
TEST(Help, PmatrixAddsItsDefinitionToTheLinesOfS) {
    Captured cap;
    HLP_pmatrix();
    EXPECT_EQ(cap.out(), "    Definition: P=T^(1/2) S T^2 S T^(1/2)\n"
                         "    No parameters:           display all\n"
                         "    One parameter  (i):      display row i\n"
                         "    Two parameters (i)(j):   display row S(i,j)\n");
}

TEST(Help, PfusionWritesASlash) {
    Captured cap;
    HLP_pfusion();
    EXPECT_TRUE(has(cap.out(), "(P_kn)^*/ S_0n \n")) << cap.out();
}

} // namespace

namespace {

// The words match no row of the command table, so the definition must be reported and not
// registered.
const CommandDefinition incompleteFusing[] = {
    {"zz stray", "", record, "Not in the table."},
};

// Registration is once per process, so this runs in a fresh one. The row "Initialize" of the
// family has no definition: a family may arrive in parts, so that is not reported.
void registerIncompleteFamily() {
    // The default mode has to exist before registration, as in registerOnce.
    makeDefaultMode();
    addCommandFamily(CommandFamily::Fusing, incompleteFusing);
    Captured cap;
    registerApplicationCommands();
    const std::string& err = cap.err();
    // The parent matches its pattern against the child's stderr, so the captured text has to be
    // passed on there.
    std::fputs(err.c_str(), stderr);
    const bool quietAboutRows = !has(err, "missing");
    // A failed EXPECT in the child would not reach the parent, so every check is folded into the
    // exit code. The keyword "zz" is looked up as well: a refused command must not leave its first
    // word behind as a node.
    std::exit(registeredApplicationCommands().empty() && !matchComKey("zz") && quietAboutRows ? 0
                                                                                              : 1);
}

TEST(CommandsDeathTest, DefinitionsWithoutRowsAreReportedRowsWithoutDefinitionsSkipped) {
    // The threadsafe style starts the test program afresh for the child. A plain fork would
    // inherit any commands already registered in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(registerIncompleteFamily(), testing::ExitedWithCode(0),
                "Command \"zz stray\" has no place in the command table");
}

// Handed over before theoryFirst although its row comes later in the table, so keeping the order
// of arrival would fail the check.
const CommandDefinition theoryLater[] = {
    {"algebra u", "", record, "Free boson."},
};
const CommandDefinition theoryFirst[] = {
    {"algebra a", "", record, "Type A."},
    {"single", "", record, "Single."},
};
const CommandDefinition spectrumPart[] = {
    {"list", "", record, "List."},
};

// Parts of one family, handed over in any order, register in the table's order; a keyword node
// comes only with a command beneath it, and an extender only with its command.
void registerFamiliesInParts() {
    makeDefaultMode();
    registerCountType();
    addCommandFamily(CommandFamily::Theory, theoryLater);
    addCommandFamily(CommandFamily::Theory, theoryFirst);
    addCommandFamily(CommandFamily::Spectrum, spectrumPart);
    Captured cap;
    registerApplicationCommands();
    const std::string& err = cap.err();
    std::fputs(err.c_str(), stderr);
    std::span<const char* const> got = registeredApplicationCommands();
    // The keyword "algebra" appears in the result although no definition was handed over for it.
    // It comes just before the first command beneath it and is listed once for both.
    const std::vector<std::string> expected = {"list", "single", "algebra", "algebra a",
                                               "algebra u"};
    const bool order = std::vector<std::string>(got.begin(), got.end()) == expected;
    // No command beneath "h" or "g" was handed over, so neither keyword may exist, while "algebra"
    // exists and has its help extender.
    const bool keywords =
        !matchComKey("h") && !matchComKey("g") && matchComKey("algebra")->helpexec == HLP_algebra;
    // "unlist" shares the extender of "list" but was not handed over.
    const bool extenders = matchComKey("list")->helpexec == HLP_restore && !matchComKey("unlist");
    // Complete parts must also register without any error text. That text went to stderr above, so
    // a failing child shows its reason.
    std::exit(order && keywords && extenders && err.empty() ? 0 : 1);
}

TEST(CommandsDeathTest, FamiliesArriveInParts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any output, so the exit code alone decides.
    EXPECT_EXIT(registerFamiliesInParts(), testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// The built-in commands first, then the application's argument types in their order.
void initializeAndCheckTypes() {
    initializeCommands();
    // The second call is deliberate: a repeated initialization must leave all the checks below
    // true.
    initializeCommands();
    std::vector<std::string> names;
    for (Conversion* c = getFirstConversion(); c; c = nextConversion(c))
        names.emplace_back(c->name);
    // The list runs newest first.
    const std::vector<std::string> newest = {"Ishibashi", "bound", "dim",    "rank",
                                             "radius",    "level", "N_susy", "simple_root",
                                             "field",     "fprim", "fcur",   "current"};
    // The size is tested first because std::equal reads as many names as newest has. The strict
    // comparison also demands at least one older type after the application's twelve.
    const bool typesInOrder =
        names.size() > newest.size() && std::equal(newest.begin(), newest.end(), names.begin());
    const bool builtIns = findConversion("pos_int") && matchComKey("set");
    // The pointers are tested before BoundaryMode and ModularMode are dereferenced, so a mode that
    // was not made gives exit code 1 and not a crash. The messages are compared as text, since
    // both modes must say the same to the user.
    const bool modes = SingleAlgebraMode && TensorMode && ModularMode && BoundaryMode &&
                       BoundaryMode->function == refuseBoundaryCommand &&
                       std::strcmp(BoundaryMode->message, ModularMode->message) == 0;
    std::exit(typesInOrder && builtIns && modes ? 0 : 1);
}

TEST(CommandsDeathTest, InitializeCommandsRegistersTheTypesAfterTheBuiltIns) {
    // A fresh process is needed because the check covers the start of the conversion list, where
    // types added by other tests would also appear.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(initializeAndCheckTypes(), testing::ExitedWithCode(0), "");
}

} // namespace
