// Every saved setting comes back whole: each name of the defaults database that a start makes (the
// parameters marked for saving, the built-in preferences) and the layout of every table, set to a
// long value, to one longer than can be saved (which "set" refuses) and to an odd one, saved, and
// read by a fresh start, gives what it gave after it was set, and the start warns of nothing.
// A name that the test does not know how to set fails the test, so that a new saved setting is
// covered the day it is added.
#include "main/MainTestHelpers.h"

#include "base/Defaults.h"
#include "base/Error.h"
#include "base/Parameters.h"
#include "base/Tables.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

enum Round { Long, TooLong, Odd };

// A line of the defaults file holds 8192 characters: the name and the text, each in quotes, and a
// blank between them.
std::size_t longestText(const char* name) {
    return 8192 - std::strlen(name) - 5;
}

// One record per line: a name, a separator and what the program gives for it.
constexpr char Separator = '\x1f';

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What "show" prints for a parameter, without its newline.
std::string shown(const InternalParameter* ip) {
    std::string out = testsupport::stdoutOf(
        [ip] { composeCommandLine(("show " + lowerCase(ip->name)).c_str()); });
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The room the library folder may take: the home folder, "/" and the value, with space left for
// the names of the files made in it.
std::size_t longestLibraryValue() {
    return sizeof tarvik_pathname - 64 - std::strlen(std::getenv("HOME")) - 1;
}

std::string oddText() {
    return "odd \"quoted\" back\\slash\\\\ \xc3\xa9t\xc3\xa9 \xe4\xb8\xad end";
}

// The parameter set by its "set" command, as a user sets it.
void setParameter(const InternalParameter* ip, Round round) {
    std::string value;
    if (ip->type == 't')
        value = ip->value == 1 ? (round == Long ? "off" : "oFf") : (round == Long ? "on" : "On");
    else if (ip->type == 'i')
        value = round == Long ? "2147483647" : round == TooLong ? "2147483648" : "0042";
    else if (round == Odd)
        value = "{" + oddText() + "}";
    else
        value = "{" + std::string(longestText(ip->name) + (round == TooLong), 'L') + "}";
    // A refusal is said on the output, which the test does not show.
    testsupport::stdoutOf(
        [&] { composeCommandLine(("set " + lowerCase(ip->name) + " " + value).c_str()); });
}

// The built-in preferences, set through the variables the program keeps them in.
bool setPreference(const std::string& name, Round round) {
    // No command sets the library folder: it is longest in both long rounds.
    if (name == "TarvikPath")
        std::snprintf(tarvik_pathname, sizeof tarvik_pathname, "%s/%s", std::getenv("HOME"),
                      round == Odd ? oddText().c_str()
                                   : std::string(longestLibraryValue(), 'L').c_str());
    else if (name == "MaximalLevel")
        MAXLEVEL = round == Odd ? 0 : 2147483647;
    else if (name == "SeverityMask")
        setSeverity_Error(round == Odd ? "1" : "101011");
    else if (name == "Keep S in Memory" || name == "Write S to Disk")
        setDefault(name.c_str(), std::strcmp(getDefault(name.c_str()), "Yes") == 0 ? "No" : "Yes");
    else
        return false;
    return true;
}

std::string preferenceGiven(const std::string& name) {
    if (name == "TarvikPath")
        return tarvik_pathname;
    if (name == "MaximalLevel")
        return std::to_string(MAXLEVEL);
    if (name == "SeverityMask")
        return getSeverity_Error();
    return getDefault(name.c_str());
}

// Every column of every table: hidden or shown, adjustment, spacing, and the header.
void setTableLayouts(Round round) {
    for (int n = 0; TableData* td = findTableN(n); ++n) {
        for (int i = 0; td->cols[i]; ++i) {
            ColumnData* cd = td->cols[i];
            cd->printPref = round != Odd ? 1 - cd->printPref : i % 2;
            cd->adjust = round != Odd || i % 3 == 0 ? 'R' : 'L';
            cd->space = round != Odd ? 9 : i % 10;
        }
        td->headerReq = 0;
    }
}

std::string tableLayout(const TableData* td) {
    std::string layout = "header " + std::to_string(td->headerReq) + ":";
    for (int i = 0; td->cols[i]; ++i)
        layout += " " + std::to_string(td->cols[i]->printPref) + td->cols[i]->adjust +
                  std::to_string(td->cols[i]->space);
    return layout;
}

// What the program gives for every saved name and table, with the start's warnings.
std::map<std::string, std::string> given(const std::string& startWarnings) {
    std::map<std::string, std::string> values{{"<start warnings>", startWarnings}};
    for (DefaultType* df = getFirstDefault(); df; df = nextDefault(df)) {
        if (!df->value || std::strncmp(df->name, "Table:", 6) == 0)
            continue;
        const InternalParameter* ip = findInternalParameter(df->name);
        values[df->name] = ip && ip->default_exists ? shown(ip) : preferenceGiven(df->name);
    }
    for (int n = 0; const TableData* td = findTableN(n); ++n)
        values[std::string("table ") + td->name] = tableLayout(td);
    return values;
}

void write(const std::string& file, const std::map<std::string, std::string>& values) {
    std::ofstream out(file);
    for (const auto& [name, value] : values)
        out << name << Separator << value << '\n';
}

std::map<std::string, std::string> read(const std::string& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(Separator);
        values[line.substr(0, at)] = at == std::string::npos ? "" : line.substr(at + 1);
    }
    return values;
}

// A fresh process: the start's warnings, the whole program set up with this home folder.
std::string startIn(const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    initializeAll();
    testing::internal::GetCapturedStdout();
    const std::string warnings = testing::internal::GetCapturedStderr();
    maintest::atThePrompt();
    return warnings;
}

void setEverySavedSettingAndSave(const std::string& home, Round round) {
    const std::string warnings = startIn(home);
    for (DefaultType* df = getFirstDefault(); df; df = nextDefault(df)) {
        if (!df->value)
            continue;
        if (const InternalParameter* ip = findInternalParameter(df->name); ip && ip->default_exists)
            setParameter(ip, round);
        else if (!setPreference(df->name, round)) {
            std::fprintf(stderr, "saved name the test cannot set: %s\n", df->name);
            std::exit(2);
        }
    }
    setTableLayouts(round);
    write(home + "/set.txt", given(warnings));
    std::exit(savePreferences() == 0 ? 0 : 3);
}

void startAgain(const std::string& home) {
    const std::string warnings = startIn(home);
    write(home + "/read.txt", given(warnings));
    std::exit(0);
}

// The home folder of one round, shared by the children that start from scratch.
std::string roundHome(Round round) {
    const std::string variable = "TARVIK_ROUND_TRIP_HOME_" + std::to_string(round);
    if (!std::getenv(variable.c_str()))
        setenv(variable.c_str(), maintest::freshDirectory().c_str(), 1);
    return std::getenv(variable.c_str());
}

TEST(SavedSettingsRoundTrip, EverySavedSettingComesBackAsItWasSet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (Round round : {Long, TooLong, Odd}) {
        SCOPED_TRACE(round == Long ? "long values" : round == TooLong ? "too long" : "odd values");
        const std::string home = roundHome(round);
        EXPECT_EXIT(setEverySavedSettingAndSave(home, round), testing::ExitedWithCode(0), "");
        EXPECT_EXIT(startAgain(home), testing::ExitedWithCode(0), "");
        const auto set = read(home + "/set.txt");
        const auto back = read(home + "/read.txt");
        EXPECT_GT(set.size(), 30u) << "the saved names were found";
        for (const auto& [name, value] : set) {
            const auto found = back.find(name);
            ASSERT_NE(found, back.end()) << name;
            EXPECT_EQ(found->second, value) << name;
        }
        EXPECT_EQ(back.size(), set.size());
        std::filesystem::remove_all(home);
    }
}

} // namespace
