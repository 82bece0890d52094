// The other half of the table, measured: every parameter and command a row lists as leaving its
// files as they are is given another value, the row's fixture is run under it, and every file of
// the row must be as a run under the settings of a fresh start leaves it (after the driver's
// masks). The values are set together, in a few runs per row; only a run that differs is taken
// apart, one run per setting of it, to name the setting.
#include "ResumeDriver.h"

#include "main/MainTestHelpers.h"

#include "base/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

namespace {

namespace fs = std::filesystem;
using filesettings::FileGroup;
using filesettings::Files;

// Another value of a setting: lines run after the row's fixture and before its command.
struct OtherValue {
    std::vector<std::string> lines;
    // The values of one batch are set together in one run; values that undo or exclude each
    // other are in different batches.
    int batch = 0;
    // The row's fixture is built again after its lines: they make another theory current, as the
    // row's theory cannot take them, or change how a theory is built. What is measured is what
    // is left of them.
    bool rebuilds = false;
    // Under it the row's command may not run, or be cut short: where the files differ then, the
    // command is run again on them under the settings of a fresh start, as a user resumes it,
    // and they must end as those of a run never cut.
    bool resumed = false;
    // Files it names otherwise on purpose: a file whose name begins with `first` is looked for
    // with `second` in its place.
    std::pair<std::string, std::string> moved;
};

// The batches of values that cut the command short or keep it from running, one each, and of
// one that makes the run much longer.
constexpr int WithoutSuper = 10, WithoutGraded = 11, CutShort = 12, SlowWay = 13;

OtherValue setBy(std::vector<std::string> lines, int batch = 0) {
    OtherValue v;
    v.lines = std::move(lines);
    v.batch = batch;
    return v;
}

OtherValue rebuilt(std::vector<std::string> lines, int batch = 0) {
    OtherValue v = setBy(std::move(lines), batch);
    v.rebuilds = true;
    return v;
}

OtherValue resumedAfter(std::vector<std::string> lines, int batch) {
    OtherValue v = setBy(std::move(lines), batch);
    v.resumed = true;
    return v;
}

OtherValue movedBy(std::vector<std::string> lines, std::pair<std::string, std::string> moved) {
    OtherValue v = setBy(std::move(lines));
    v.moved = std::move(moved);
    return v;
}

// E6 of su(2) at level 10, the smallest exceptional invariant with boundaries and Klein bottles
// to choose from.
OtherValue onE6(const std::vector<std::string>& choices) {
    std::vector<std::string> lines = {"single", "algebra a 1 10", "select exceptional_invariant"};
    lines.insert(lines.end(), choices.begin(), choices.end());
    return rebuilt(lines);
}

// A value for every command a row lists, and for the parameters whose value derived from their
// type would not reach what the table says of them. In a run they are set in this order.
const std::vector<std::pair<std::string, OtherValue>>& givenValues() {
    static const std::vector<std::pair<std::string, OtherValue>> values = {
        // The products of "build cy" have no exceptional invariant and a chiral algebra already:
        // the choices among exceptional boundaries and Klein bottles, and an extension, are made
        // on theories that have them.
        {"select exceptional_invariant", onE6({})},
        {"select boundary_set", onE6({"search boundaries", "select boundary_set 0"})},
        {"select klein", onE6({"search Klein_bottle", "select klein 0:1"})},
        {"select klein nr", onE6({"search Klein_bottle", "select klein nr 1"})},
        {"select extension", rebuilt({"tensor", "reset tensor", "g a 1 1", "g a 1 1", "g a 1 1",
                                      "g a 1 1", "collect extensions", "select extension 1"})},
        // Modular data computed the other way, for the theory built again: apart, as it takes
        // several times as long.
        {"Use_orbits", rebuilt({"set Use_orbits 1"}, SlowWay)},
        // What the orientifold commands read, set on the invariant the row's command takes.
        {"set crosscap_signs", setBy({"set crosscap_signs -1"})},
        {"set kleinbottle", setBy({"set kleinbottle 1"})},
        {"select orientifold", setBy({"select orientifold 1"})},
        // Another invariant chosen before the row's command, which chooses its own or loops
        // over them all.
        {"select invariant", setBy({"collect simple_current_invariants", "select invariant 2"})},
        // The store emptied before the row chooses its invariant: a number names the same one
        // with a collection or without. Apart from the loop command, which an invariant built by
        // its number runs.
        {"reset invariants", setBy({"reset invariants"}, 2)},
        {"select simple_current_invariant", setBy({"select simple_current_invariant 1"})},
        {"select conjugation_invariant", setBy({"select conjugation_invariant"})},
        {"select diagonal_invariant", setBy({"select diagonal_invariant"})},
        {"set require extension", setBy({"set require extension 1"})},
        {"set require left", setBy({"set require left 5"})},
        {"set require right", setBy({"set require right 5"})},
        {"set present left", setBy({"set present left 5"})},
        {"set present right", setBy({"set present right 5"})},
        {"set forbid left", setBy({"set forbid left 5"})},
        {"set forbid right", setBy({"set forbid right 5"})},
        {"set selection automorphism", setBy({"set selection automorphism 1:1"})},
        // Refused while "Autostore" is on, which the first batch turns on.
        {"start subgroup", setBy({"start subgroup 1 0"}, 1)},
        {"set custom_perm", setBy({"set custom_perm ~/other_permutations"})},
        {"set Primary_selection massless", setBy({"set Primary_selection massless"})},
        {"set Primary_selection tachyons", setBy({"set Primary_selection tachyons"}, 1)},
        {"set Primary_selection vacuum", setBy({"set Primary_selection vacuum"}, 2)},
        // A loop command that would number the invariants otherwise, were it run.
        {"set loop_command", setBy({"set loop_command {set ZNX_VERSION on}"})},
        {"set autoselect", setBy({"set autoselect 1"})},
        {"set autoselect off", setBy({"set autoselect 1", "set autoselect off"}, 1)},
        {"set instanton intersection", setBy({"set instanton intersection a 1 2"})},
        // One component per "Heterotic factors", which the first batch changes.
        {"select rep", setBy({"select rep 0"}, 1)},
        {"set enable_sub", setBy({"set enable_sub search"})},
        {"set disable_sub", setBy({"set enable_sub search", "set disable_sub search"}, 1)},
        {"set debug level", setBy({"set debug level 4"})},
        {"set debug off", setBy({"set debug level 4", "set debug off"}, 1)},
        {"set debug alloc_trace on", setBy({"set debug alloc_trace on"})},
        {"set debug alloc_trace off",
         setBy({"set debug alloc_trace on", "set debug alloc_trace off"}, 1)},
        // Files named with another prefix: one of more letters is a folder of its own.
        {"OutputFilePrefix", movedBy({"set OutputFilePrefix Nx"}, {"N_", "Nx/"})},
        // The commands do not run without them, nor in math mode, where every line is an
        // expression.
        {"Super", resumedAfter({"set Super off"}, WithoutSuper)},
        {"Graded", resumedAfter({"set Graded off"}, WithoutGraded)},
        {"math", resumedAfter({"set math on"}, WithoutGraded)},
        // Limits that cut a run short, as a kill does.
        {"loop end", resumedAfter({"set loop end 5"}, CutShort)},
        {"SM_search maxconf", resumedAfter({"set SM_search maxconf 50"}, CutShort)},
    };
    return values;
}

const OtherValue* givenValue(const std::string& name) {
    for (const auto& [n, value] : givenValues())
        if (n == name)
            return &value;
    return nullptr;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The values the parameters have in a run after the row's fixture, as "show" prints them.
std::map<std::string, std::string> valuesInRun(const ResumeDriver& driver,
                                               const std::vector<std::string>& names) {
    std::vector<std::string> lines = driver.fixture();
    for (const std::string& n : names)
        lines.push_back("show " + n);
    const std::vector<std::string> printed = linesOf(runProgram(lines));
    const auto end = std::find_if(printed.begin(), printed.end(), [](const std::string& l) {
        return l.starts_with("End of command file(s) reached");
    });
    std::map<std::string, std::string> values;
    if (end - printed.begin() < static_cast<long>(names.size()))
        return values;
    for (std::size_t k = 0; k < names.size(); k++)
        values[names[k]] = *(end - static_cast<long>(names.size() - k));
    return values;
}

// Another value of a parameter from its type and the value it has: a switch turned over, an
// integer 0 made 1 and 1 made 2, a larger one (a limit) halved, a text lengthened.
std::optional<OtherValue> derivedValue(const std::string& name, const std::string& now) {
    const InternalParameter* ip = findInternalParameter(name.c_str());
    if (!ip)
        return std::nullopt;
    std::string value;
    if (ip->type == 't') {
        value = now == "ON" ? "off" : "on";
    } else if (ip->type == 'i') {
        long v = 0;
        std::istringstream in(now);
        if (!(in >> v))
            return std::nullopt;
        value = std::to_string(v == 0 ? 1 : v == 1 ? 2 : v / 2);
    } else {
        value = now + "x";
    }
    return setBy({"set " + name + " " + value});
}

struct Planned {
    std::string name;
    OtherValue value;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "; ") + l;
    return text;
}

// The last lines printed, for a report.
std::string tail(const std::string& printed) {
    const std::vector<std::string> lines = linesOf(printed);
    std::string text;
    for (std::size_t k = lines.size() > 12 ? lines.size() - 12 : 0; k < lines.size(); k++)
        text += "  " + lines[k] + "\n";
    return text;
}

// The line at which a run was ended by an error, and the error; empty when none ended it.
std::string endingError(const std::string& printed) {
    const std::size_t at = printed.find("Error occurred on line");
    if (at == std::string::npos)
        return "";
    const std::size_t start = printed.rfind("\n\n", at);
    return printed.substr(start == std::string::npos ? 0 : start + 2);
}

// Whether the error that ended a run was in one of the lines.
bool endedIn(const std::string& printed, const std::vector<std::string>& lines) {
    const std::string error = endingError(printed);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return error.find("\nLine: " + l + "\n") != std::string::npos;
    });
}

class UnchangedSettings : public testing::TestWithParam<Files> {
protected:
    void TearDown() override {
        for (const fs::path& d : made)
            fs::remove_all(d);
    }

    // The row's command run under the values into a folder of its own, and run again under the
    // settings of a fresh start when one of them keeps it from running or cuts it short; what the
    // first run printed.
    std::string run(const ResumeDriver& driver, const std::vector<const Planned*>& values,
                    const fs::path& output) {
        std::vector<std::string> lines = driver.fixture();
        bool rebuild = false;
        for (const Planned* p : values)
            if (p->value.rebuilds) {
                lines.insert(lines.end(), p->value.lines.begin(), p->value.lines.end());
                rebuild = true;
            }
        if (rebuild) {
            const std::vector<std::string> fixture = driver.fixture();
            lines.insert(lines.end(), fixture.begin(), fixture.end());
        }
        const std::vector<std::string> context = driver.context();
        lines.insert(lines.end(), context.begin(), context.end());
        for (const Planned* p : values) {
            if (!p->value.rebuilds)
                lines.insert(lines.end(), p->value.lines.begin(), p->value.lines.end());
        }
        lines.push_back("set OutputDir " + output.string());
        const std::vector<std::string> command = driver.command(nullptr);
        lines.insert(lines.end(), command.begin(), command.end());
        const std::string printed = runProgram(lines);
        runs++;
        return printed;
    }

    // How the row's files differ from those of the default run after a run under the values;
    // where one of them cuts the run short or keeps it from running, after the command is run
    // again under the settings of a fresh start, as a user resumes it.
    std::vector<std::string> resultOf(const ResumeDriver& driver, const fs::path& base,
                                      const fs::path& output,
                                      const std::vector<const Planned*>& values) {
        std::vector<std::string> found = differences(driver, base, output, values);
        if (found.empty() || std::none_of(values.begin(), values.end(),
                                          [](const Planned* p) { return p->value.resumed; }))
            return found;
        runProgram(runLines(driver, {}, output, nullptr));
        runs++;
        return differences(driver, base, output, values);
    }

    // How the row's files in `output` differ from those of the default run: one text per file.
    std::vector<std::string> differences(const ResumeDriver& driver, const fs::path& base,
                                         const fs::path& output,
                                         const std::vector<const Planned*>& values) {
        std::vector<std::string> found;
        for (const std::string& f : driver.rowFiles()) {
            std::string there = f;
            for (const Planned* p : values)
                if (const auto& [from, to] = p->value.moved;
                    !from.empty() && there.starts_with(from))
                    there = to + there.substr(from.size());
            const bool inBase = fs::exists(base / f), inRun = fs::exists(output / there);
            if (inBase != inRun) {
                found.push_back(there + (inBase ? " is not written" : " is written") +
                                (inBase ? "" : ", where a fresh run writes none"));
                continue;
            }
            if (!inBase)
                continue;
            const std::vector<std::string> a =
                linesOf(driver.comparable(f, readFile((base / f).string())));
            const std::vector<std::string> b =
                linesOf(driver.comparable(f, readFile((output / there).string())));
            if (a == b)
                continue;
            std::size_t k = 0;
            while (k < a.size() && k < b.size() && a[k] == b[k])
                k++;
            found.push_back(there + " differs from line " + std::to_string(k + 1) + " on (" +
                            std::to_string(b.size()) + " lines, a fresh run's " +
                            std::to_string(a.size()) + "): \"" + (k < b.size() ? b[k] : "") +
                            "\" where a fresh run has \"" + (k < a.size() ? a[k] : "") + "\"");
        }
        return found;
    }

    fs::path folder() {
        made.push_back(testsupport::makeTempDirectory("tarvik_unchanged"));
        return made.back();
    }

    std::vector<fs::path> made;
    int runs = 0;
};

TEST_P(UnchangedSettings, EverySettingListedAsLeavingTheFilesLeavesThem) {
    const FileGroup& row = filesettings::fileGroup(GetParam());
    const std::unique_ptr<ResumeDriver> driver = driverOf(row.id);
    if (!driver)
        GTEST_SKIP() << "driver of row " << row.name << " not built yet";
    maintest::startUp();
    const DefaultRun& base = defaultRun(row.id, *driver);
    ASSERT_EQ(base.printed.find("[exit status"), std::string::npos) << base.printed;

    std::vector<std::string> parameters;
    for (const std::string& name : row.unchanged)
        if (findInternalParameter(name.c_str()) && !givenValue(name))
            parameters.push_back(name);
    const std::map<std::string, std::string> now = valuesInRun(*driver, parameters);
    ASSERT_EQ(now.size(), parameters.size()) << "the parameters' values after the fixture";

    std::vector<Planned> plan;
    for (const std::string& name : row.unchanged) {
        // Every run of these tests writes into an output folder of its own, and the files are
        // compared relative to it: another "OutputDir" is what every comparison is made with.
        if (name == "OutputDir")
            continue;
        if (const std::string why = driver->notMeasuredHere(name); !why.empty()) {
            std::cout << row.name << ": \"" << name << "\" is not measured here: " << why << "\n";
            continue;
        }
        if (const OtherValue* given = givenValue(name)) {
            plan.push_back({name, *given});
            if (auto here = driver->otherValueHere(name))
                plan.back().value.lines = std::move(*here);
        } else if (const auto found = now.find(name); found != now.end()) {
            const std::optional<OtherValue> value = derivedValue(name, found->second);
            if (value)
                plan.push_back({name, *value});
            else
                ADD_FAILURE() << row.name << ": no other value derived for \"" << name
                              << "\" from \"" << found->second << "\"";
        } else {
            ADD_FAILURE() << row.name << ": the command \"" << name
                          << "\" has no other value beside the table";
        }
    }

    // The derived values first, then the given ones in the order of their table, which sets each
    // command where the ones before it leave what it needs.
    const auto place = [](const Planned& p) {
        const auto& given = givenValues();
        const auto at = std::find_if(given.begin(), given.end(),
                                     [&](const auto& g) { return g.first == p.name; });
        return at == given.end() ? -1L : static_cast<long>(at - given.begin());
    };
    std::stable_sort(plan.begin(), plan.end(),
                     [&](const Planned& a, const Planned& b) { return place(a) < place(b); });
    std::map<int, std::vector<const Planned*>> batches;
    for (const Planned& p : plan)
        batches[p.value.batch].push_back(&p);
    for (const auto& [batch, values] : batches) {
        const fs::path together = folder();
        const std::string printed = run(*driver, values, together);
        std::vector<std::string> set;
        for (const Planned* p : values)
            set.insert(set.end(), p->value.lines.begin(), p->value.lines.end());
        // A value refused is no value measured.
        EXPECT_FALSE(endedIn(printed, set)) << row.name << ": a value is refused:\n"
                                            << endingError(printed);
        const std::vector<std::string> togetherFound =
            resultOf(*driver, base.folder, together, values);
        if (togetherFound.empty())
            continue;
        bool named = false;
        for (const Planned* p : values) {
            const fs::path alone = folder();
            const std::string report = run(*driver, {p}, alone);
            const std::vector<std::string> found = resultOf(*driver, base.folder, alone, {p});
            if (found.empty())
                continue;
            named = true;
            std::string what;
            for (const std::string& f : found)
                what += "\n  " + f;
            ADD_FAILURE() << row.name << ": \"" << p->name
                          << "\" is listed as leaving the files as they are, but under "
                          << joined(p->value.lines) << ":" << what << "\nThe run ended:\n"
                          << tail(report);
        }
        if (!named) {
            std::string names;
            for (const Planned* p : values)
                names += (names.empty() ? "" : ", ") + p->name;
            std::string what;
            for (const std::string& f : togetherFound)
                what += "\n  " + f;
            ADD_FAILURE() << row.name << ": the settings " << names
                          << " change the files together, none alone:" << what
                          << "\nThe run ended:\n"
                          << tail(printed);
        }
    }
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnchangedSettings, testing::ValuesIn(tableRows()),
                         [](const testing::TestParamInfo<Files>& info) {
                             return rowTestName(info.param);
                         });

} // namespace
