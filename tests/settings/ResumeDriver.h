// A row's driver for the table tests of the file settings: how a run of the row is made, cut as a
// kill leaves it, and told apart. The tests run every line in a process of the program of its own
// ("tarvik -b" with a home folder of its own), as a user's runs are.
//
// A driver for a row that has none: derive from ResumeDriver in a file of this folder and return
// it from driverOf (ResumeDrivers.cpp) for the row. The test then, for each control of each
// setting of the row, cuts a run made with the settings of a fresh start, sets the control to its
// other value (Control::otherValue), runs again, and expects the files of a fresh run of the other
// value, and a report that names the setting. The other test of the row sets every parameter and
// command the row lists as leaving its files as they are to another value and expects every file
// of the row (rowFiles) as a run of a fresh start leaves it.
#pragma once

#include "search/FileSettings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResumeDriver {
public:
    virtual ~ResumeDriver() = default;
    // The lines that make the fixture's theory current, run first in every process.
    virtual std::vector<std::string> fixture() const = 0;
    // The lines that run the row's command into the output folder set before them. `changed` is
    // the control set to its other value, or null: a setting the command itself decides
    // (Setting::current null) is changed here.
    virtual std::vector<std::string> command(const filesettings::Control* changed) const = 0;
    // Leaves the files in folder as a run killed in the middle leaves them.
    virtual void cut(const std::string& folder) const = 0;
    // The files a resumed run must leave as a fresh one does, relative to the output folder.
    virtual std::vector<std::string> files() const = 0;
    // Every file of the row as the table names it: what a setting that leaves the files as they
    // are must leave byte for byte (after the masks of comparable).
    virtual std::vector<std::string> rowFiles() const { return files(); }
    // Whether a run's report names the setting as one its files' record differs in.
    virtual bool namesDifference(const std::string& report,
                                 const filesettings::Setting& setting) const = 0;
    // The lines that make current what the row's command works on where the command chooses it
    // itself (the searches' invariant): the settings tied to it are set after them, as a user
    // sets them on it before the command.
    virtual std::vector<std::string> context() const { return {}; }
    // Another value, as lines, of a setting the row lists as leaving its files as they are, where
    // the row's theory takes none of the one the tests give; none where it does.
    virtual std::optional<std::vector<std::string>> otherValueHere(const std::string& name) const {
        (void)name;
        return std::nullopt;
    }
    // Why the row does not measure a setting it lists as leaving its files as they are (a run
    // under its other value takes too long on the fixture); empty when it does.
    virtual std::string notMeasuredHere(const std::string& name) const {
        (void)name;
        return "";
    }
    // A text of the report of a run refused under the control's other value (nothing to do on
    // what it makes current); none where the run goes on.
    virtual std::optional<std::string> refusal(const filesettings::Control& changed) const {
        (void)changed;
        return std::nullopt;
    }
    // A file's text as two runs are compared: what differs from one run to the next of the same
    // settings (a date, a time) masked.
    virtual std::string comparable(const std::string& file, const std::string& text) const {
        (void)file;
        return text;
    }
};

// The text of a file; empty when it cannot be read.
std::string readFile(const std::string& file);
// The lines run by the program in a process of its own, with a home folder of its own and
// nothing on its standard input; what it printed, followed by "[exit status N]" when N is not 0.
std::string runProgram(const std::vector<std::string>& lines);
// A run of the row: the fixture, the lines that set, the output folder, the row's command.
std::vector<std::string> runLines(const ResumeDriver& driver, const std::vector<std::string>& set,
                                  const std::filesystem::path& output,
                                  const filesettings::Control* changed);
// The row's run under the settings of a fresh start, made once per process and kept to its end:
// its output folder and what it printed.
struct DefaultRun {
    std::filesystem::path folder;
    std::string printed;
};
const DefaultRun& defaultRun(filesettings::Files row, const ResumeDriver& driver);
// The first lines of a file kept, the rest cut off as a kill between two lines leaves it.
void keepLines(const std::string& file, int lines);
// Whether a line of the report says that files are moved aside and names the setting.
bool movesAsideNaming(const std::string& report, const filesettings::Setting& setting);
// The fixture of the searches: the Gepner model 12466, two families, its simple-current
// invariants collected.
std::vector<std::string> gepner12466();
// Why the searches' rows do not measure a setting that leaves their files as they are.
std::string notMeasuredInSearches(const std::string& name);
// A control that chooses among an exceptional invariant's boundaries or Klein bottles: refused on a
// simple-current invariant, it is stood for by that invariant made exceptional, without boundaries.
bool exceptionalChoice(const std::string& control);
// What the searches say on such an invariant, which has no orientifold list: nothing is searched.
std::optional<std::string> searchRefusal(const filesettings::Control& changed);
// Its invariant 17 selected; a control that numbers the invariants acts as the user has it act,
// by a collection made after it, and the ordering of the simple currents by a build after it.
std::vector<std::string> selectInvariant17(const filesettings::Control* changed);

// Every row of the table, in its order.
std::vector<filesettings::Files> tableRows();
// "HodgeNumbers" for the row "Hodge numbers": the tests' name for it, by which CTest picks them.
std::string rowTestName(filesettings::Files row);

// The row's driver; null while it has none.
std::unique_ptr<ResumeDriver> driverOf(filesettings::Files row);
std::unique_ptr<ResumeDriver> quartetSearchDriver();
std::unique_ptr<ResumeDriver> genericSearchDriver();
std::unique_ptr<ResumeDriver> tadpoleScanDriver();
