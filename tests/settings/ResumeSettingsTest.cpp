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
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines run by the program in a process of its own, with a home folder of its own; what it
// printed.
std::string runProgram(const std::vector<std::string>& lines) {
    const fs::path home = testsupport::makeTempDirectory("tarvik_settings_home");
    std::ofstream(home / "run.cmd") << [&] {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        return text;
    }();
    const std::string command = "HOME=" + home.string() + " ASAN_OPTIONS=detect_leaks=0 " +
                                TARVIK_PROGRAM + " -b " + (home / "run.cmd").string() + " > " +
                                (home / "printed").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::string printed = readWhole(home / "printed");
    if (status != 0)
        printed += "\n[exit status " + std::to_string(status) + "]";
    fs::remove_all(home);
    return printed;
}

std::vector<std::string> runLines(const ResumeDriver& driver, const std::vector<std::string>& set,
                                  const fs::path& output, const Control* changed) {
    std::vector<std::string> lines = driver.fixture();
    lines.insert(lines.end(), set.begin(), set.end());
    lines.push_back("set OutputDir " + output.string());
    const std::vector<std::string> command = driver.command(changed);
    lines.insert(lines.end(), command.begin(), command.end());
    return lines;
}

// "HodgeNumbers" for the row "Hodge numbers": the test's name, by which CTest picks it.
std::string rowName(const testing::TestParamInfo<Files>& info) {
    std::string name;
    bool wordStart = true;
    for (char c : filesettings::fileGroup(info.param).name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name;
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
    const fs::path whole = folder();
    const std::string first = runProgram(runLines(*driver, {}, whole, nullptr));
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
            const std::string report =
                runProgram(runLines(*driver, control.otherValue, resumed, &control));
            const std::string freshReport =
                runProgram(runLines(*driver, control.otherValue, fresh, &control));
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

INSTANTIATE_TEST_SUITE_P(Rows, ResumeSettings,
                         testing::Values(Files::QuartetSearch, Files::GenericSearch,
                                         Files::TadpoleScan, Files::HodgeNumbers,
                                         Files::InvariantData),
                         rowName);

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
