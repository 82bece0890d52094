// The drivers of the rows, and those of the scans and collections of invariants: the Hodge
// numbers and the invariant data.
#include "ResumeDriver.h"

#include "TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

// Turns a table row into scripts of program commands, runs them and hands back what they print, so
// that the tests can compare a cut and resumed run with a fresh one. A row's driver supplies the
// lines, runLines joins them into one script, and runProgram runs that in a child process with a
// temporary home. The run under default settings is made once per row and shared, so callers copy
// its folder before they cut files in it. The free helpers hold what the search drivers have in
// common, and one class here serves both invariant scans.
std::string readFile(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines go into a command file in the temporary home, and the output is read back from the
// same folder, so it must be read before the folder is removed. HOME points there too, so a "~" in
// a line resolves inside it.
std::string runProgram(const std::vector<std::string>& lines) {
    namespace fs = std::filesystem;
    const fs::path home = testsupport::makeTempDirectory("tarvik_settings_home");
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the program starts.
    std::ofstream(home / "run.cmd") << text;
    // Leak detection is off so that a sanitizer build's leak report neither mixes into the output
    // nor changes the exit status. "2>&1" comes after the redirection to "printed", which sends
    // both streams to that file.
    const std::string command = "HOME=" + home.string() + " ASAN_OPTIONS=detect_leaks=0 " +
                                TARVIK_PROGRAM + " -b " + (home / "run.cmd").string() +
                                " < /dev/null > " + (home / "printed").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::string printed = readFile((home / "printed").string());
    if (status != 0)
        printed += "\n[exit status " + std::to_string(status) + "]";
    fs::remove_all(home);
    return printed;
}

// The order matters: the settings come after the fixture, so they act on a theory already built
// under the defaults, and a driver whose setting works earlier must repeat the build or collection
// in its command. OutputDir follows the settings, so it holds for the row's command whatever they
// contain.
std::vector<std::string> runLines(const ResumeDriver& driver, const std::vector<std::string>& set,
                                  const std::filesystem::path& output,
                                  const filesettings::Control* changed) {
    std::vector<std::string> lines = driver.fixture();
    lines.insert(lines.end(), set.begin(), set.end());
    lines.push_back("set OutputDir " + output.string());
    const std::vector<std::string> command = driver.command(changed);
    lines.insert(lines.end(), command.begin(), command.end());
    return lines;
}

namespace {

// The default runs of the process, removed at its end.
class DefaultRuns {
public:
    ~DefaultRuns() {
        for (const auto& [row, run] : runs)
            std::filesystem::remove_all(run.folder);
    }
    std::map<filesettings::Files, DefaultRun> runs;
};

} // namespace

// The key is the row alone: the driver is used on the first call and ignored on later ones. The
// returned reference stays valid while other rows are added, since a std::map does not move its
// elements.
const DefaultRun& defaultRun(filesettings::Files row, const ResumeDriver& driver) {
    static DefaultRuns made;
    auto found = made.runs.find(row);
    if (found == made.runs.end()) {
        DefaultRun run{testsupport::makeTempDirectory("tarvik_settings_default"), ""};
        run.printed = runProgram(runLines(driver, {}, run.folder, nullptr));
        found = made.runs.emplace(row, std::move(run)).first;
    }
    return found->second;
}

std::vector<filesettings::Files> tableRows() {
    std::vector<filesettings::Files> rows;
    for (const filesettings::FileGroup& g : filesettings::fileGroups())
        rows.push_back(g.id);
    return rows;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so other characters
// are dropped and each starts a new word. Letters within a word keep their case: "a-bC 2d" gives
// "ABC2d".
std::string rowTestName(filesettings::Files row) {
    std::string name;
    bool wordStart = true;
    for (char c : filesettings::fileGroup(row).name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name;
}

// The whole file is read before it is opened for truncation. A shorter file keeps all its lines,
// the last one gaining a newline if it had none; a missing file is created empty.
void keepLines(const std::string& file, int lines) {
    std::istringstream in(readFile(file));
    std::string kept;
    std::string line;
    for (int k = 0; k < lines && std::getline(in, line); k++)
        kept += line + "\n";
    std::ofstream(file, std::ios::trunc) << kept;
}

// The search drivers' commands and searchRefusal both ask this, so the controls that get an
// exceptional invariant are the same ones for which a refusal is expected.
bool exceptionalChoice(const std::string& control) {
    static const std::set<std::string> choices = {"make bulk exceptional", "select boundary_set",
                                                  "select klein", "select klein nr"};
    return choices.count(control) > 0;
}

std::optional<std::string> searchRefusal(const filesettings::Control& changed) {
    if (!exceptionalChoice(changed.name))
        return std::nullopt;
    return "has no orientifold list to search";
}

// Both texts must stand on the same line: a setting mentioned elsewhere in the report does not
// count.
bool movesAsideNaming(const std::string& report, const filesettings::Setting& setting) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.find("moved aside") != std::string::npos &&
            line.find(setting.name) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> gepner12466() {
    return {"build cy 12466", "set SM_search Nfamily 2", "collect simple_current_invariants"};
}

std::string notMeasuredInSearches(const std::string& name) {
    // Measured by the scans' rows, whose products are built again as fast.
    if (name == "Use_orbits")
        return "a search of the fixture takes 15 times as long with 1, and 500 times with 0";
    return "";
}

// With no control, or one that does not number the invariants, the result is the selection alone.
// "Maxperm" gives collect, then select; "ZNX_VERSION" is in the set as well as tested by itself,
// and gives build, collect, select. Without the new collection the selection would use the list
// the fixture made before the setting changed.
std::vector<std::string> selectInvariant17(const filesettings::Control* changed) {
    static const std::set<std::string> numbering = {"Selection symmetric",
                                                    "Selection extension",
                                                    "Selection automorphism",
                                                    "Reject permutations",
                                                    "set require left",
                                                    "set require right",
                                                    "set present left",
                                                    "set present right",
                                                    "set forbid left",
                                                    "set forbid right",
                                                    "set selection automorphism",
                                                    "MIPF random",
                                                    "Maxperm",
                                                    "Maxcurrent",
                                                    "start subgroup",
                                                    "set custom_perm",
                                                    "ZNX_VERSION"};
    std::vector<std::string> lines;
    // The ordering is the product's from its build on: it is built again under the other one.
    if (changed && changed->name == "ZNX_VERSION")
        lines.push_back("build cy 12466");
    if (changed && numbering.count(changed->name))
        lines.push_back("collect simple_current_invariants");
    lines.push_back("select invariant 17");
    return lines;
}

namespace {

using filesettings::Control;
using filesettings::Files;
using filesettings::Setting;

// "scan hodge_numbers NAME" and the other three: on the quintic 33333, whose 18 invariants in 8
// subgroups take a second or so.
class InvariantScanDriver : public ResumeDriver {
public:
    // In the initializers the name invariantData means the parameter, not the member, which is
    // declared last and so is not yet set when the strings are chosen.
    explicit InvariantScanDriver(bool invariantData)
        : suffix(invariantData ? ".mipf_data" : ".hodge"),
          scan(invariantData ? "scan MIPF_data" : "scan hodge_numbers"),
          collect(invariantData ? "collect MIPF_data" : "collect hodge_numbers"),
          invariantData(invariantData) {}

    std::vector<std::string> fixture() const override { return {"build cy 33333"}; }

    std::vector<std::string> command(const Control* changed) const override {
        // The choice between scanning and collecting is made by the command's own word, so no
        // "set" line can change it; the test sees that it is a change by comparing this result
        // with the one for null.
        const bool collecting = changed && changed->name == collect;
        return {(collecting ? collect : scan) + " " + Name};
    }

    // Seven whole lines, and an eighth cut within, as a kill while it is written leaves it.
    void cut(const std::string& folder) const override {
        // Only the main file is cut; the summary and settings files stay as the finished run left
        // them. keepLines would not do here, since it ends what it keeps with a newline.
        const std::string file = folder + "/" + Name + suffix;
        std::istringstream lines(readFile(file));
        std::string kept;
        std::string line;
        // The count is tested before the read, so the loop stops without consuming the eighth
        // line. Of that line the first half is kept without a newline: 20 characters of 41. With
        // seven lines or fewer nothing is cut.
        for (int k = 0; k < 7 && std::getline(lines, line); k++)
            kept += line + "\n";
        if (std::getline(lines, line))
            kept += line.substr(0, line.size() / 2);
        std::ofstream(file, std::ios::trunc) << kept;
    }

    std::vector<std::string> files() const override {
        std::vector<std::string> names = {Name + suffix, Name + suffix + "_summary",
                                          Name + suffix + "_settings"};
        if (invariantData)
            names.push_back(Name + suffix + "_summary_hodge");
        return names;
    }

    bool namesDifference(const std::string& report, const Setting& setting) const override {
        // The line break, the indent and the colon tie the match to a whole name at the start of
        // an entry, so a longer name that contains this one does not pass for it.
        return report.find("\n  " + setting.name + ": ") != std::string::npos;
    }

    // An invariant with orientifolds to choose from and crosscap signs to set.
    std::vector<std::string> context() const override {
        return {"select simple_current_invariant 1"};
    }

    // The quintic's simple currents are of order 5: a crosscap sign can only be 1, and the
    // invariant has one orientifold.
    std::optional<std::vector<std::string>> otherValueHere(const std::string& name) const override {
        if (name == "set crosscap_signs")
            return std::vector<std::string>{"set crosscap_signs 1"};
        if (name == "select orientifold")
            return std::vector<std::string>{"select orientifold 0"};
        return std::nullopt;
    }

private:
    // Both the command's argument and the stem of the files that cut and files look for, so the
    // two cannot drift apart.
    const std::string Name = "x";
    std::string suffix, scan, collect;
    bool invariantData;
};

} // namespace

// A row that falls to the default yields null, and the resume test skips it instead of failing, so
// a new row goes unmeasured until it has a case here.
std::unique_ptr<ResumeDriver> driverOf(Files row) {
    switch (row) {
    case Files::HodgeNumbers:
        return std::make_unique<InvariantScanDriver>(false);
    case Files::InvariantData:
        return std::make_unique<InvariantScanDriver>(true);
    case Files::QuartetSearch:
        return quartetSearchDriver();
    case Files::GenericSearch:
        return genericSearchDriver();
    case Files::TadpoleScan:
        return tadpoleScanDriver();
    default:
        return nullptr;
    }
}
