// The table of the settings that change what resumable files hold, row by row: a run cut as a kill
// leaves it and resumed under another value of one setting must end with the files of a fresh run
// of that value, and say which setting its files' record differs in. And the table names every
// parameter and every `set`, `start` and `select` command, in every row, as changing the row's
// files or not, as docs/Files.md does.
#include "ResumeDriver.h"

#include "main/MainTestHelpers.h"

#include "base/Parameters.h"
#include "interpreter/IntCommands.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using filesettings::Control;
using filesettings::FileGroup;
using filesettings::Files;
using filesettings::Setting;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string readWhole(const fs::path& file) {
    return readFile(file.string());
}

class ResumeSettings : public testing::TestWithParam<Files> {
protected:
    void TearDown() override {
        for (const fs::path& d : made)
            fs::remove_all(d);
    }
    fs::path folder() {
        made.push_back(testsupport::makeTempDirectory("tarvik_settings"));
        return made.back();
    }
    std::vector<fs::path> made;
};

// A run cut short and resumed under another value of one setting moves the files aside, and so
// ends as a fresh run of that value.
TEST_P(ResumeSettings, EverySettingIsComparedBeforeFilesAreResumed) {
    const FileGroup& row = filesettings::fileGroup(GetParam());
    const std::unique_ptr<ResumeDriver> driver = driverOf(row.id);
    if (!driver)
        GTEST_SKIP() << "driver of row " << row.name << " not built yet";
    const DefaultRun& base = defaultRun(row.id, *driver);
    const fs::path& whole = base.folder;
    const std::string& first = base.printed;
    for (const std::string& f : driver->files())
        ASSERT_TRUE(fs::exists(whole / f)) << "a run of the fixture wrote no " << f << ":\n"
                                           << first;
    int changedFiles = 0, tried = 0;
    for (const Setting& setting : row.settings) {
        if (!setting.recorded) {
            ADD_FAILURE() << row.name << ": \"" << setting.name
                          << "\" changes the files and is not compared";
            continue;
        }
        for (const Control& control : setting.controls) {
            const std::string what = row.name + ", " + setting.name + " by " + control.name;
            const bool byCommand = driver->command(&control) != driver->command(nullptr);
            if (control.otherValue.empty() && !byCommand) {
                // The control that stands for the run as the base makes it.
                EXPECT_FALSE(setting.current) << what << ": no other value to set";
                continue;
            }
            tried++;
            const fs::path resumed = folder(), fresh = folder();
            fs::copy(whole, resumed, fs::copy_options::recursive);
            driver->cut(resumed.string());
            const fs::path cut = folder();
            fs::copy(resumed, cut, fs::copy_options::recursive);
            const std::string report =
                runProgram(runLines(*driver, control.otherValue, resumed, &control));
            const std::string freshReport =
                runProgram(runLines(*driver, control.otherValue, fresh, &control));
            // Refused under the other value, a run leaves the files it found as they were and a
            // fresh one writes none: no file of one value is taken for a run of the other.
            if (const std::optional<std::string> refused = driver->refusal(control)) {
                EXPECT_NE(report.find(*refused), std::string::npos) << what << ":\n" << report;
                for (const std::string& f : driver->rowFiles()) {
                    EXPECT_EQ(fs::exists(resumed / f), fs::exists(cut / f)) << what << ": " << f;
                    EXPECT_EQ(readWhole(resumed / f), readWhole(cut / f)) << what << ": " << f;
                    EXPECT_FALSE(fs::exists(fresh / f)) << what << ": " << f << "\n" << freshReport;
                }
                continue;
            }
            EXPECT_TRUE(driver->namesDifference(report, setting))
                << what << ": the resume does not name the setting:\n"
                << report;
            bool differs = false;
            for (const std::string& f : driver->files()) {
                EXPECT_EQ(fs::exists(resumed / f), fs::exists(fresh / f)) << what << ": " << f;
                const auto text = [&](const fs::path& folder) {
                    return driver->comparable(f, readWhole(folder / f));
                };
                EXPECT_EQ(text(resumed), text(fresh))
                    << what << ": " << f << " resumed is not as fresh; the resume said:\n"
                    << report << "\nthe fresh run:\n"
                    << freshReport;
                differs = differs || text(whole) != text(fresh);
            }
            changedFiles += differs ? 1 : 0;
        }
    }
    // How many of the other values change the fixture's files beyond their record.
    RecordProperty("controls", tried);
    RecordProperty("controls_changing_data", changedFiles);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResumeSettings, testing::ValuesIn(tableRows()),
                         [](const testing::TestParamInfo<Files>& info) {
                             return rowTestName(info.param);
                         });

// ---- The table names every setting ----

// Every command of the tree whose first word is "set", "start" or "select", without those that
// set a parameter; and every command of the tree.
void collectCommands(CommandType* node, const std::string& prefix, std::set<std::string>& settings,
                     std::set<std::string>& all) {
    if (!node)
        return;
    collectCommands(node->left, prefix, settings, all);
    collectCommands(node->right, prefix, settings, all);
    const std::string name = prefix.empty() ? node->command : prefix + " " + node->command;
    if (node->exec && node->internal != 2) {
        all.insert(lower(name));
        const std::string head = name.substr(0, name.find(' '));
        if ((head == "set" || head == "start" || head == "select") && !builtInDefaultOf(node))
            settings.insert(lower(name));
    }
    collectCommands(node->keywords, name, settings, all);
}

TEST(SettingsTable, EveryParameterAndSettingCommandIsClassifiedInEveryRow) {
    maintest::startUp();
    std::set<std::string> parameters;
    for (InternalParameter* ip = FirstParameter(); ip; ip = nextParameter(ip))
        parameters.insert(lower(ip->name));
    std::set<std::string> commands, all;
    collectCommands(getRootCommand(), "", commands, all);
    ASSERT_GT(parameters.size(), 50u);
    ASSERT_TRUE(commands.count("set require left") && commands.count("start subgroup"));
    for (const FileGroup& row : filesettings::fileGroups()) {
        std::map<std::string, int> named;
        for (const Setting& s : row.settings)
            for (const Control& c : s.controls)
                named[lower(c.name)] |= 1;
        for (const std::string& n : row.unchanged) {
            EXPECT_FALSE(named[lower(n)] & 2) << row.name << ": \"" << n << "\" named twice";
            named[lower(n)] |= 2;
        }
        for (const auto& [name, how] : named) {
            EXPECT_NE(how, 3) << row.name << ": \"" << name
                              << "\" both changes the files and leaves them";
            EXPECT_TRUE(parameters.count(name) || all.count(name))
                << row.name << ": \"" << name << "\" is neither a parameter nor a command";
        }
        for (const std::set<std::string>* set : {&parameters, &commands})
            for (const std::string& name : *set)
                EXPECT_TRUE(named.count(name))
                    << row.name << ": \"" << name
                    << "\" is not classified as changing the row's files or not";
    }
}

// ---- docs/Files.md shows the same table ----

// A settings cell as docs/Files.md writes it: each setting's name in double quotes, followed by
// the parameters and commands that set it in parentheses unless it is one parameter of its name
// (or is set by no parameter or command).
std::string cellOf(const FileGroup& row, bool recorded) {
    std::string cell;
    for (const Setting& s : row.settings) {
        if (s.recorded != recorded)
            continue;
        if (!cell.empty())
            cell += ", ";
        cell += "\"" + s.name + "\"";
        if (s.controls.empty() || (s.controls.size() == 1 && s.controls[0].name == s.name))
            continue;
        std::string controls;
        for (const Control& c : s.controls)
            controls += (controls.empty() ? "`" : ", `") + c.name + "`";
        cell += " (" + controls + ")";
    }
    return cell.empty() ? "-" : cell;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> found;
    std::string rest = line.substr(1);
    for (std::size_t bar; (bar = rest.find(" |")) != std::string::npos; rest.erase(0, bar + 2)) {
        std::string cell = rest.substr(0, bar);
        while (!cell.empty() && cell.front() == ' ')
            cell.erase(0, 1);
        found.push_back(cell);
    }
    return found;
}

TEST(SettingsTable, TheFilesDocumentShowsTheTable) {
    const std::string text = readWhole(fs::path(TARVIK_SOURCE_DIR) / "docs" / "Files.md");
    const std::string title = "## Settings recorded with resumable files";
    const std::size_t at = text.find(title);
    ASSERT_NE(at, std::string::npos) << "docs/Files.md has no section \"" << title << "\"";
    std::istringstream lines(text.substr(at + title.size()));
    std::map<std::string, std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line) && !line.starts_with("## ");)
        if (line.starts_with("| ") && !line.starts_with("| Files ") && !line.starts_with("|--"))
            if (const std::vector<std::string> c = cells(line); c.size() == 5)
                rows[c[0]] = c;
    EXPECT_EQ(rows.size(), filesettings::fileGroups().size());
    for (const FileGroup& row : filesettings::fileGroups()) {
        const auto found = rows.find(row.name);
        if (found == rows.end()) {
            ADD_FAILURE() << "docs/Files.md has no row \"" << row.name << "\"";
            continue;
        }
        const std::vector<std::string>& c = found->second;
        EXPECT_EQ(c[1], row.files) << row.name;
        EXPECT_EQ(c[2], row.commands) << row.name;
        EXPECT_EQ(c[3], cellOf(row, true)) << row.name;
        EXPECT_EQ(c[4], cellOf(row, false)) << row.name;
    }
}

} // namespace
