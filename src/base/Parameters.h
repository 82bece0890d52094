// Named parameters: switches, integers and strings whose live values modules read through a
// pointer obtained once by name, so that a change takes effect everywhere at once.
#pragma once

#include "base/Defaults.h"

#include <string>
#include <vector>

// Run after each change of a parameter's value (caches that depend on it are dropped this way);
// a value set to what it already is runs nothing.
using DFACT = void (*)();

struct InternalParameter {
    InternalParameter* next;
    char* name;
    char type;       // 't' switch, 'i' integer, 's' string
    DefaultType* DF; // the saved text; a string's text lives only there
    DFACT default_action;
    int value;
    int default_exists;
};

InternalParameter* addInternalParameter(const char* name, const char* value, char datatype,
                                        int addToDefaults);
void getIntParDefaults();
void* getIntParPointer(const char* name);
void setIntPar(const char* name, int value);
void set_switch(InternalParameter* ip, int value);
void set_value(InternalParameter* ip, int value);
void addDefaultAction(const char* name, DFACT action);
InternalParameter* findInternalParameter(const char* name);
InternalParameter* getInternalParameter(const char* name);
InternalParameter* FirstParameter();
InternalParameter* nextParameter(InternalParameter* ip);
// The checks "set" makes of a value, which the defaults file is held to as well: each gives why a
// value is refused, in the words "set" uses, or an empty text when it is taken.
using ValueCheck = std::string (*)(int value);
std::string positiveRefusal(int value);
std::string nonNegativeRefusal(int value);
std::string signRefusal(int value);
// The check of a standard integer type ("pos_int", "non_neg_int", "sign"); null for a type that
// takes every integer.
ValueCheck integerCheckOf(const char* datatype);
// The check an integer parameter's "set" makes of its value.
void setIntegerCheck(const char* name, ValueCheck check);
// The check a text parameter's "set" makes of its value, and its verdict on a text.
void setTextCheck(const char* name, DefaultCheck check);
std::string textRefusal(const char* name, std::string& text);
// 1 for "on" and 0 for "off", in any case; -1 for any other text, which switchRefusal explains.
int switchValueOf(const char* text);
std::string switchRefusal(const char* text);
// A saved integer: decimal digits with an optional sign that fit an int, and pass check when
// there is one. The text is put in the form the parameter writes.
std::string savedIntegerRefusal(std::string& text, ValueCheck check);

// What a parameter holds: its value and the text saved for it (a string's value is its text).
struct ParameterState {
    std::string name;
    int value = 0;
    bool hasSaved = false;
    std::string saved;
    bool operator==(const ParameterState&) const = default;
};
// Every parameter of the table as it is now, in the table's order.
std::vector<ParameterState> parameterStates();
// Each parameter of `states` that still exists given back its value (its action run, as "set"
// runs it, where the value changes) and its saved text; a parameter made since is left as it is.
void restoreParameterStates(const std::vector<ParameterState>& states);

// Back to the state the process starts with: no parameters. Pointers to their values die with
// them, so the modules bound to them are reset along with this.
void resetParameterState();

// The value as "show" says it: the saved text, but for a switch that the run turned off for
// itself while it is saved on (a log that cannot be written), "OFF for this run".
std::string parameterValueText(const InternalParameter* ip);
// Cell texts of the table "Parameters"; each returns the end of what it wrote.
char* getParameterNameString(char* txt, InternalParameter* ip, int lbl);
char* getParameterValueString(char* txt, InternalParameter* ip, int lbl);
char* getParameterDefaultString(char* txt, InternalParameter* ip, int lbl);
