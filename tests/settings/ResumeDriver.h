// A row's driver for the table tests of the file settings: how a run of the row is made, cut as a
// kill leaves it, and told apart. The tests run every line in a process of the program of its own
// ("tarvik -b" with a home folder of its own), as a user's runs are.
//
// A driver for a row that has none: derive from ResumeDriver in a file of this folder and return
// it from driverOf (ResumeDrivers.cpp) for the row. The test then, for each control of each
// setting of the row, cuts a run made with the settings of a fresh start, sets the control to its
// other value (Control::otherValue), runs again, and expects the files of a fresh run of the other
// value, and a report that names the setting.
#pragma once

#include "search/FileSettings.h"

#include <memory>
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
    // Whether a run's report names the setting as one its files' record differs in.
    virtual bool namesDifference(const std::string& report,
                                 const filesettings::Setting& setting) const = 0;
    // A file's text as two runs are compared: what differs from one run to the next of the same
    // settings (a date, a time) masked.
    virtual std::string comparable(const std::string& file, const std::string& text) const {
        (void)file;
        return text;
    }
};

// The text of a file; empty when it cannot be read.
std::string readFile(const std::string& file);
// The first lines of a file kept, the rest cut off as a kill between two lines leaves it.
void keepLines(const std::string& file, int lines);
// Whether a line of the report says that files are moved aside and names the setting.
bool movesAsideNaming(const std::string& report, const filesettings::Setting& setting);
// The fixture of the searches: the Gepner model 12466, two families, its simple-current
// invariants collected.
std::vector<std::string> gepner12466();
// A control that chooses among an exceptional invariant's boundaries or Klein bottles: refused on a
// simple-current invariant, it is stood for by that invariant made exceptional, without boundaries.
bool exceptionalChoice(const std::string& control);
// Its 15th invariant selected; a control that numbers the invariants acts as the user has it act,
// by a collection made after it.
std::vector<std::string> selectInvariant15(const filesettings::Control* changed);

// The row's driver; null while it has none.
std::unique_ptr<ResumeDriver> driverOf(filesettings::Files row);
std::unique_ptr<ResumeDriver> quartetSearchDriver();
std::unique_ptr<ResumeDriver> genericSearchDriver();
std::unique_ptr<ResumeDriver> tadpoleScanDriver();
