/*
 * Checks the table of named parameters from declaration to status line. A parameter is declared
 * with a name, a text, a type letter and a flag; with the flag at 1 its text is also kept among
 * the saved defaults. The tests then change the live value through setIntPar or the setters and
 * compare it with the saved text, the runs of its action and the messages. The table, the defaults
 * and the run counter outlive a single test, so each test declares names of its own.
 */
#include "base/Parameters.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The writers return the end of what they wrote, and the string is built from that range, so no
// terminator is needed. A cell has to fit into the 128 bytes.
std::string cell(char* (*fn)(char*, InternalParameter*, int), InternalParameter* ip) {
    char buffer[128];
    char* end = fn(buffer, ip, 0);
    return std::string(buffer, end);
}

TEST(Parameters, RedeclaringKeepsTheRecordAndItsPointer) {
    InternalParameter* first = addInternalParameter("p_redeclare", "5", 'i', 0);
    auto* value = static_cast<int*>(getIntParPointer("p_redeclare"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 5);
    // The second declaration must hand back the same record and change it in place: the pointer
    // fetched before it reads 9 afterwards, so code may keep such a pointer across declarations.
    EXPECT_EQ(addInternalParameter("p_redeclare", "9", 'i', 0), first);
    EXPECT_EQ(*value, 9);
}

TEST(Parameters, SwitchTextsOnlyOnAndOffCount) {
    addInternalParameter("p_switch_texts", "ON", 't', 0);
    auto* value = static_cast<int*>(getIntParPointer("p_switch_texts"));
    EXPECT_EQ(*value, 1);
    // The value is 1 before this declaration and must still be 1 after it; the "OFF" below shows
    // that a redeclaration can change it.
    addInternalParameter("p_switch_texts", "on", 't', 0);
    EXPECT_EQ(*value, 1);
    addInternalParameter("p_switch_texts", "OFF", 't', 0);
    EXPECT_EQ(*value, 0);
}

TEST(Parameters, SavedSwitchTakesItsSavedTextOnlyFromGetIntParDefaults) {
    // The saved entry has to exist before the declaration. Declaring then neither overwrites the
    // saved "ON" nor reads it: the value is 0, from the declared "OFF", until getIntParDefaults
    // carries the saved text over.
    setDefault("p_saved_switch", "ON");
    addInternalParameter("p_saved_switch", "OFF", 't', 1);
    auto* value = static_cast<int*>(getIntParPointer("p_saved_switch"));
    EXPECT_EQ(*value, 0);
    EXPECT_STREQ(getDefaultValue("p_saved_switch"), "ON");
    getIntParDefaults();
    EXPECT_EQ(*value, 1);
}

TEST(Parameters, SavedIntegerWithoutEntryMakesOne) {
    // With no saved entry under this name, the declared text becomes the entry.
    addInternalParameter("p_saved_int", "42", 'i', 1);
    EXPECT_STREQ(getDefaultValue("p_saved_int"), "42");
    EXPECT_EQ(*static_cast<int*>(getIntParPointer("p_saved_int")), 42);
}

// What each action saw of the saved text when it ran.
std::string seenByIntegerAction;
void integerAction() {
    // The text is copied, so the test can still tell what it was while the action ran, whatever is
    // saved later.
    seenByIntegerAction = getDefaultValue("p_order_int");
}
std::string seenBySwitchAction;
void switchAction() {
    seenBySwitchAction = getDefaultValue("p_order_switch");
}

TEST(Parameters, IntegerTextIsUpdatedBeforeItsAction) {
    addInternalParameter("p_order_int", "1", 'i', 1);
    addDefaultAction("p_order_int", integerAction);
    // The action sees "-37", so an action of an integer may rely on the saved text being the new
    // one already.
    setIntPar("p_order_int", -37);
    EXPECT_EQ(seenByIntegerAction, "-37");
    EXPECT_STREQ(getDefaultValue("p_order_int"), "-37");
    EXPECT_EQ(*static_cast<int*>(getIntParPointer("p_order_int")), -37);
}

TEST(Parameters, SwitchActionRunsBeforeItsText) {
    addInternalParameter("p_order_switch", "OFF", 't', 1);
    addDefaultAction("p_order_switch", switchAction);
    // For a switch the order is the other way round: the action still reads "OFF", and "ON" is
    // there only after setIntPar returns. An action that needs the new state cannot take it from
    // the saved text.
    setIntPar("p_order_switch", 1);
    EXPECT_EQ(seenBySwitchAction, "OFF");
    EXPECT_STREQ(getDefaultValue("p_order_switch"), "ON");
}

// Shared by the tests that count, which set it to 0 after declaring and before the first change
// they count.
int actionRuns = 0;
void countAction() {
    ++actionRuns;
}

TEST(Parameters, SwitchSetToTwoKeepsItsSavedText) {
    addInternalParameter("p_switch_two", "ON", 't', 1);
    addDefaultAction("p_switch_two", countAction);
    actionRuns = 0;
    // A 2 is stored and counts as a change, so the action runs, but it has no switch text. Value
    // and saved text therefore differ from here on.
    setIntPar("p_switch_two", 2);
    EXPECT_EQ(*static_cast<int*>(getIntParPointer("p_switch_two")), 2);
    EXPECT_EQ(actionRuns, 1);
    EXPECT_STREQ(getDefaultValue("p_switch_two"), "ON");
}

// A value set to what the parameter already holds changes nothing: its action, which drops what
// was made under the value, runs only on a real change, whichever way the value is set.
TEST(Parameters, ActionRunsOnlyWhenTheValueChanges) {
    addInternalParameter("p_change_switch", "OFF", 't', 1);
    addInternalParameter("p_change_int", "5", 'i', 1);
    addDefaultAction("p_change_switch", countAction);
    addDefaultAction("p_change_int", countAction);
    // The setters in the table take the record rather than the name.
    InternalParameter* sw = findInternalParameter("p_change_switch");
    InternalParameter* number = findInternalParameter("p_change_int");
    // The rows build on each other and must stay in order, since runs is a running total. The
    // switch starts at 0, so the first row adds nothing, 0 to 1 gives 1, the repeat stays at 1,
    // and back to 0 gives 2. The integer starts at 5 and adds two more runs with -5 and 5.
    const struct {
        void (*set)(InternalParameter*, int);
        InternalParameter* ip;
        int value;
        int runs; // of the action, since the start of the table
        const char* saved;
    } steps[] = {
        {set_switch, sw, 0, 0, "OFF"},    {set_switch, sw, 1, 1, "ON"},
        {set_switch, sw, 1, 1, "ON"},     {set_switch, sw, 0, 2, "OFF"},
        {set_value, number, 5, 2, "5"},   {set_value, number, -5, 3, "-5"},
        {set_value, number, -5, 3, "-5"}, {set_value, number, 5, 4, "5"},
    };
    actionRuns = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.ip->name) + " = " + std::to_string(step.value));
        step.set(step.ip, step.value);
        EXPECT_EQ(step.ip->value, step.value);
        EXPECT_EQ(actionRuns, step.runs);
        EXPECT_STREQ(getDefaultValue(step.ip->name), step.saved);
    }
    // The route code takes is the same.
    setIntPar("p_change_int", 5);
    // The table left 5 and 0 behind, so these two calls change nothing and the total stays 4; only
    // the 6 below adds a run.
    setIntPar("p_change_switch", 0);
    EXPECT_EQ(actionRuns, 4);
    setIntPar("p_change_int", 6);
    EXPECT_EQ(actionRuns, 5);
}

TEST(Parameters, StringParametersLiveInTheDefaults) {
    testing::internal::CaptureStderr();
    addInternalParameter("p_string_unsaved", "text", 's', 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "String parameter must be in defaults data base\n");
    // The complaint does not stop the declaration: the text can be read all the same.
    EXPECT_STREQ(static_cast<char*>(getIntParPointer("p_string_unsaved")), "text");

    addInternalParameter("p_string", "short", 's', 1);
    setDefault("p_string", "a considerably longer text");
    // The pointer is fetched again after setDefault; the test does not count on an earlier one
    // surviving a longer text.
    EXPECT_STREQ(static_cast<char*>(getIntParPointer("p_string")), "a considerably longer text");
}

TEST(Parameters, UnknownNamesAndWrongTypesAreReported) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(getIntParPointer("p_nowhere"), nullptr);
    setIntPar("p_nowhere", 1);
    addDefaultAction("p_nowhere", countAction);
    addInternalParameter("p_string_set", "x", 's', 1);
    setIntPar("p_string_set", 3);
    addInternalParameter("p_bad_type", "x", 'q', 0);
    // The first three lines come from the lookup, the set and the action, in that order. Setting a
    // string by number gives the fourth, the letter 'q' the last; declaring "p_string_set" itself
    // is silent.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Parameter p_nowhere not found\n"
              "Parameter p_nowhere not found\n"
              "Parameter p_nowhere not found\n"
              "Invalid parameter type for parameter p_string_set\n"
              "Invalid parametertype\n");
    EXPECT_STREQ(getDefaultValue("p_string_set"), "x");
    // Asking for an unknown name must not create it.
    EXPECT_EQ(findInternalParameter("p_nowhere"), nullptr);
}

TEST(Parameters, NewestParameterComesFirst) {
    addInternalParameter("p_older", "1", 'i', 0);
    InternalParameter* newer = addInternalParameter("p_newer", "2", 'i', 0);
    EXPECT_EQ(FirstParameter(), newer);
    EXPECT_STREQ(nextParameter(newer)->name, "p_older");
    // Unlike findInternalParameter, this call creates a missing record, with value 0, and returns
    // the same one when asked again.
    InternalParameter* bare = getInternalParameter("p_bare");
    EXPECT_EQ(bare->value, 0);
    EXPECT_EQ(bare->DF, nullptr);
    EXPECT_EQ(getInternalParameter("p_bare"), bare);
}

TEST(Parameters, ResetForgetsEveryParameterAndGivesItsMemoryBack) {
    // Clears what earlier tests declared, so that the memory counted below belongs to this test.
    testsupport::resetBaseState();
    addInternalParameter("p_reset_switch", "ON", 't', 0);
    addInternalParameter("p_reset_number", "4", 'i', 1);
    addDefaultAction("p_reset_number", countAction);
    // Without memory in use here, the zero after the reset would prove nothing.
    ASSERT_GT(testsupport::allocatedTo("Parameters"), 0u);

    resetParameterState();
    EXPECT_EQ(testsupport::allocatedTo("Parameters"), 0u);
    EXPECT_EQ(FirstParameter(), nullptr);
    EXPECT_EQ(findInternalParameter("p_reset_switch"), nullptr);
    // Declared again, a parameter is new: no action, and its value from the new text.
    InternalParameter* again = addInternalParameter("p_reset_number", "9", 'i', 0);
    EXPECT_EQ(again->value, 9);
    EXPECT_EQ(again->default_action, nullptr);
    testsupport::resetBaseState();
}

TEST(Parameters, StatusCellsShowTheSavedText) {
    // A saved parameter shows its saved text, not its value: the direct write of 1 leaves "OFF" in
    // the cell. An unsaved one is shown from the value, so 1 gives "ON" and 5, which is neither
    // state, "Undefined".
    InternalParameter* saved = addInternalParameter("p_cells_saved", "OFF", 't', 1);
    *static_cast<int*>(getIntParPointer("p_cells_saved")) = 1; // a direct write
    EXPECT_EQ(cell(getParameterNameString, saved), "p_cells_saved ");
    EXPECT_EQ(cell(getParameterValueString, saved), "OFF");
    EXPECT_EQ(cell(getParameterDefaultString, saved), "(*)");

    InternalParameter* plain = addInternalParameter("p_cells_plain", "ON", 't', 0);
    EXPECT_EQ(cell(getParameterValueString, plain), "ON");
    set_switch(plain, 5);
    EXPECT_EQ(cell(getParameterValueString, plain), "Undefined");
    EXPECT_EQ(cell(getParameterDefaultString, plain), "");
    InternalParameter* number = addInternalParameter("p_cells_int", "-8", 'i', 0);
    EXPECT_EQ(cell(getParameterValueString, number), "-8");
    set_value(number, 12);
    EXPECT_EQ(cell(getParameterValueString, number), "12");
}

} // namespace
