// The defaults database: named texts that outlive the run, read at start-up from the defaults
// file below the home directory and written back whole by "save preferences".
#pragma once

#include <string>

struct BS_default {
    BS_default* next;
    char* name;
    char* value;   // null only for an entry made by a lookup that found nothing
    int valueSize; // bytes held by value, so a longer text can grow it in place
};
using DefaultType = BS_default;

// Why a saved text is no value of its entry, in the words "set" uses for the same value; empty
// when it is one. It may put the text in the form "set" gives it ("on" becomes "ON").
using DefaultCheck = std::string (*)(const char* name, std::string& text);

// One built-in pair, with the check of the texts saved for it; tables of them end with a null name.
struct BS_defaults {
    const char* name;
    const char* value;
    DefaultCheck check = nullptr;
};

using DEF_SET = void (*)();

void registerDefaults(const char* owner, const BS_defaults* DV, DEF_SET setDef);
void setDefaultFile(const char* owner);
const char* getDefaultFile();

DefaultType* setDefault(const char* name, const char* value);
void changeDefault(DefaultType* sd, const char* value);
DefaultType* findDefaultPointer(const char* name);
DefaultType* getDefaultPointer(const char* name);
char* getDefaultValue(const char* name);
const char* getDefault(const char* name);
void setDefaults(const BS_defaults* DV);

// The check of the texts saved under one name. A name without a check is no saved setting: a
// line of the defaults file that gives one is skipped.
void setDefaultCheck(const char* name, DefaultCheck check);
// Why a text cannot be saved under the name: its line in the defaults file would be longer than a
// start reads. Empty when it can be.
std::string savedLineRefusal(const char* name, const std::string& text);
// The lines of the defaults file, read at registration, enter the database: each is checked as
// "set" checks the same value, and a bad one is skipped with a warning that names the file, the
// line and why, so that the start goes on with the other lines. Runs once at start-up, when every
// saved setting has its check and before any is read.
void takeDefaultsFile();

// 0, or the error number of a failed write, reported here; the file written before stays whole.
int savePreferences();
int writeDefaults();
void printDefaults();
// "status preferences": the table "Preferences" over the first 1,000 entries, with header, on
// standard output.
void displayDefaults();

char* getDefaultNameString(char* txt, DefaultType* df, int lbl);
char* getDefaultValueString(char* txt, DefaultType* df, int lbl);

void getTableDefaults();
DefaultType* getFirstDefault();
DefaultType* nextDefault(DefaultType* df);

// The value a switch pointer points to; 0 for a null pointer.
int getValue(const int* parameter);

// The output tables store and read their preferences through these two, which they register
// when they are set up.
using TABLE_DEF_STORE = void (*)();
using TABLE_DEF_READ = void (*)(const char* name, const char* value);
// Why a saved table preference cannot be applied; empty when it can.
using TABLE_DEF_CHECK = std::string (*)(const char* name, const char* value);
void setTablePreferenceHandlers(TABLE_DEF_STORE store, TABLE_DEF_READ read,
                                TABLE_DEF_CHECK check = nullptr);

// Back to the state the process starts with: no entries, no file, no lines read, no checks, no
// conversion and no table handlers. Parameters kept in the database die with it, so they are reset
// along with this.
void resetDefaultState();
