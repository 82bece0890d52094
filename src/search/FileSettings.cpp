#include "search/FileSettings.h"

#include "base/Digest.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "modular/InvariantIdentity.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "numeric/Permutations.h"
#include "numeric/VectorUtility.h"
#include "search/CollectionRecords.h"
#include "string/SearchPreselection.h"
#include "string/StringTheory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <sstream>

namespace filesettings {

namespace {

using Reader = std::function<std::optional<std::string>()>;
using Names = std::vector<std::string>;

template <class T> void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

const char* onOff(int v) {
    return v ? "on" : "off";
}

// A parameter not registered (a test of this layer alone) reads as its fresh value.
int parameterOr(const char* name, int fallback) {
    if (!findInternalParameter(name))
        return fallback;
    return *static_cast<const int*>(getIntParPointer(name));
}

// The first word of a recorded value: "on (off after the selection)" is "on".
std::string firstWord(const std::string& value) {
    const std::size_t end = value.find(' ');
    return end == std::string::npos ? value : value.substr(0, end);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A parameter put in force again with `set NAME value`, as the user sets it. Not registered (a
// test of this layer alone), it takes nothing.
Reapplied parameterReapplied(const char* name, int fallback, bool isSwitch,
                             Reapplied::Stage stage = Reapplied::Stage::Search,
                             bool freshUnsaid = false) {
    Reapplied r;
    r.stage = stage;
    r.held = [name, fallback, isSwitch] {
        const int v = parameterOr(name, fallback);
        return isSwitch ? std::string(onOff(v)) : std::to_string(v);
    };
    r.put = [name, isSwitch](const std::string& value) {
        const std::string word = firstWord(value);
        int v = 0;
        if (isSwitch) {
            if (word != "on" && word != "off")
                return false;
            v = word == "on" ? 1 : 0;
        } else {
            const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
            if (ec != std::errc() || end != word.data() + word.size() || v < 0)
                return false;
        }
        if (!findInternalParameter(name))
            return false;
        setIntPar(name, v);
        return true;
    };
    r.lines = [name, fallback, freshUnsaid](const std::string& value) {
        if (freshUnsaid && firstWord(value) == std::to_string(fallback))
            return std::vector<std::string>{};
        return std::vector<std::string>{"set " + lowered(name) + " " + firstWord(value)};
    };
    return r;
}

Reader switchValue(const char* name, int fallback) {
    return
        [name, fallback] { return std::optional<std::string>(onOff(parameterOr(name, fallback))); };
}

Reader numberValue(const char* name, int fallback) {
    return [name, fallback] {
        return std::optional<std::string>(std::to_string(parameterOr(name, fallback)));
    };
}

// A setting the row does not compare yet is not read yet either.
std::optional<std::string> notReadYet() {
    return std::nullopt;
}

// One parameter, set with `set NAME value`.
Setting switchSetting(const char* name, int fallback, bool recorded = true) {
    return {name,
            {{name, {std::string("set ") + name + " " + onOff(!fallback)}}},
            switchValue(name, fallback),
            Rule::Same,
            recorded,
            parameterReapplied(name, fallback, true)};
}

// freshUnsaid: a fresh start's value is none that `set` takes ("Dimension" 0, no dimension
// chosen); a record leaves it unsaid.
Setting numberSetting(const char* name, int fallback, int other, bool recorded = true,
                      bool freshUnsaid = false) {
    return {name,
            {{name, {std::string("set ") + name + " " + std::to_string(other)}}},
            numberValue(name, fallback),
            Rule::Same,
            recorded,
            parameterReapplied(name, fallback, false, Reapplied::Stage::Search, freshUnsaid)};
}

const SCData* collected() {
    BulkInvariant** bulk = getCurrentBulk();
    return bulk && *bulk ? (*bulk)->MD : nullptr;
}

// A collection switch is put on the theory built, which clears it; the record writes "set NAME"
// or "set NAME off", and the switch of automorphisms only where it is on (its pairings are the
// requirements').
Reapplied collectedReapplied(const char* name) {
    Reapplied r = parameterReapplied(name, 0, true, Reapplied::Stage::Theory);
    const bool automorphism = std::string(name) == "Selection automorphism";
    r.lines = [name, automorphism](const std::string& value) {
        const bool on = firstWord(value) == "on";
        if (automorphism)
            return on ? std::vector<std::string>{"set " + lowered(name)}
                      : std::vector<std::string>{};
        return std::vector<std::string>{"set " + lowered(name) + (on ? "" : " off")};
    };
    return r;
}

// A switch the current invariant was collected with: the numbering "select invariant N" used.
Setting collectedSwitch(const char* name, int CollectionSwitches::*field, const char* otherValue,
                        bool recorded = true) {
    return {name,
            {{name, {otherValue}}},
            [field]() -> std::optional<std::string> {
                const SCData* md = collected();
                if (!md)
                    return std::nullopt;
                return onOff(CollectionSwitches::of(*md).*field);
            },
            Rule::Same,
            recorded,
            collectedReapplied(name)};
}

// "Reject permutations" as the invariant was collected with. The orientifolds are listed under
// the value in force, which a change after the selection makes another (the invariant stays, the
// list is made anew): that value is then said too. Where they agree the value is as earlier
// versions recorded it.
Setting permutationRejection(bool recorded) {
    Setting s = collectedSwitch("Reject permutations", &CollectionSwitches::reject,
                                "set Reject permutations off", recorded);
    s.current = []() -> std::optional<std::string> {
        const SCData* md = collected();
        if (!md)
            return std::nullopt;
        const int was = CollectionSwitches::of(*md).reject;
        const int now = parameterOr("Reject permutations", 1) ? 1 : 0;
        std::string text = onOff(was);
        if (now != was)
            text += std::string(" (") + onOff(now) + " after the selection)";
        return text;
    };
    return s;
}

std::vector<Setting> collectedSwitches(bool recorded) {
    return {collectedSwitch("Selection symmetric", &CollectionSwitches::symmetric,
                            "set Selection symmetric on", recorded),
            collectedSwitch("Selection extension", &CollectionSwitches::extension,
                            "set Selection extension on", recorded),
            collectedSwitch("Selection automorphism", &CollectionSwitches::automorphism,
                            "set selection automorphism 0:0", recorded),
            permutationRejection(recorded)};
}

// The requirements on the chiral algebras and the automorphism pairings, as the commands that set
// them; each of these commands changes which invariants a collection meets and so their numbers.
// The other values require `required` and forbid current 5.
std::vector<Control> requirementControls(const std::string& required) {
    return {
        {"set require left", {"set require left " + required}},
        {"set require right", {"set require right " + required}},
        {"set present left", {"set present left " + required}},
        {"set present right", {"set present right " + required}},
        {"set forbid left", {"set forbid left 5"}},
        {"set forbid right", {"set forbid right 5"}},
        // 0:0 leaves invariant 17 of the fixture 12466 in place, where 1:1 meets only 16.
        {"set selection automorphism", {"set selection automorphism 0:0"}},
    };
}

std::optional<std::string> requirementsNow() {
    std::istringstream lines(capturedText(writeInvariantRequirements));
    std::string text;
    for (std::string line; std::getline(lines, line);)
        text += (text.empty() ? "" : "; ") + line;
    return text.empty() ? "none" : text;
}

// The lists a record's requirements are put in force with, kept while they are in force: the
// criteria keep them by pointer. Each is one of the commands' six and the pairings.
struct RecordedRequirements {
    std::vector<int> lists[7];
};

RecordedRequirements& recordedRequirements() {
    static RecordedRequirements kept;
    return kept;
}

// "i:j" with two integers.
bool readPairing(const std::string& word, int* i, int* j) {
    char end = 0;
    return std::sscanf(word.c_str(), "%d:%d%c", i, j, &end) == 2;
}

// The requirements as requirementsNow gives them ("set require left 2; set forbid left  5; set
// selection automorphism 1:1", or "none") put in force on the theory built.
bool putRequirements(const std::string& value) {
    using Setter = void (*)(int*);
    static const std::pair<const char*, Setter> commands[] = {
        {"set require left", setRequireLeft},    {"set require right", setRequireRight},
        {"set present left", setRequireLeftAny}, {"set present right", setRequireRightAny},
        {"set forbid left", setForbidLeft},      {"set forbid right", setForbidRight}};
    RecordedRequirements read;
    bool pairings = false;
    std::istringstream lines(value == "none" ? std::string() : value);
    for (std::string line; std::getline(lines, line, ';');) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;)
            w.push_back(lowered(word));
        if (w.empty())
            continue;
        if (w.size() < 3 || w[0] != "set")
            return false;
        const std::string head = w[0] + " " + w[1] + " " + w[2];
        if (head == "set selection automorphism") {
            pairings = true;
            for (std::size_t k = 3; k < w.size(); k++) {
                int i = 0, j = 0;
                if (!readPairing(w[k], &i, &j))
                    return false;
                read.lists[6].insert(read.lists[6].end(), {i, j});
            }
            continue;
        }
        std::size_t c = 0;
        while (c < 6 && head != commands[c].first)
            c++;
        if (c == 6)
            return false;
        for (std::size_t k = 3; k < w.size(); k++) {
            int current = 0;
            const auto [end, ec] =
                std::from_chars(w[k].data(), w[k].data() + w[k].size(), current);
            if (ec != std::errc() || end != w[k].data() + w[k].size() || current < 0)
                return false;
            read.lists[c].push_back(current);
        }
    }
    RecordedRequirements& kept = recordedRequirements();
    kept = std::move(read);
    // "require" and "present" set one list each side: all are cleared before any is set.
    for (const auto& [name, setter] : commands)
        setter(nullptr);
    for (std::size_t c = 0; c < 6; c++) {
        std::vector<int>& list = kept.lists[c];
        if (list.empty())
            continue;
        list.push_back(-1);
        commands[c].second(list.data());
    }
    if (pairings) {
        kept.lists[6].push_back(-1);
        setRequireAuto(kept.lists[6].data());
    }
    return true;
}

Setting requirements(bool recorded, const std::string& required = "5") {
    Setting s{"Requirements", requirementControls(required),
              recorded ? Reader(requirementsNow) : Reader(notReadYet), Rule::Same, recorded};
    Reapplied r;
    r.stage = Reapplied::Stage::Theory;
    r.held = [] { return requirementsNow().value_or("none"); };
    r.put = putRequirements;
    r.lines = [](const std::string& value) {
        std::vector<std::string> lines;
        std::istringstream in(value == "none" ? std::string() : value);
        for (std::string line; std::getline(in, line, ';');)
            if (const std::size_t at = line.find_first_not_of(' '); at != std::string::npos)
                lines.push_back(line.substr(at));
        return lines;
    };
    s.reapplied = std::move(r);
    return s;
}

// Pending settings of the searches and model scans that are no parameter.
Setting pendingCommands(const char* name, std::vector<Control> controls) {
    return {name, std::move(controls), notReadYet, Rule::Same, false};
}

// The fields invariants are built for; a search on an invariant built for some only finds the
// boundaries of those.
std::optional<std::string> primarySelectionNow() {
    const IntegerList* selected = getPrimarySelection();
    if (!selected)
        return "all";
    std::string text = std::to_string(selected->cnt);
    text += ':';
    // Piece by piece: a concatenated temporary trips a false -Wrestrict in g++ 12.
    for (int k = 0; k < selected->cnt; k++) {
        text += ' ';
        text += std::to_string(selected->list[k]);
    }
    return text;
}

// The fields of a record's primary selection, kept while the selection is in force: the criteria
// keep it by pointer.
IntegerList& recordedPrimarySelection() {
    static IntegerList kept{};
    return kept;
}

// "all", or "N: a b ..." as primarySelectionNow gives it.
bool putPrimarySelection(const std::string& value) {
    if (value == "all") {
        setPrimarySelection(nullptr);
        return true;
    }
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos)
        return false;
    std::vector<int> fields;
    std::istringstream in(value.substr(colon + 1));
    for (std::string word; in >> word;) {
        int field = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), field);
        if (ec != std::errc() || end != word.data() + word.size() || field < 0)
            return false;
        fields.push_back(field);
    }
    // A selection of no field at all ("0:", the tachyons of a theory that has none) is one too.
    if (std::to_string(fields.size()) != value.substr(0, colon))
        return false;
    IntegerList& kept = recordedPrimarySelection();
    initList(&kept, std::max(static_cast<int>(fields.size()), 1));
    for (int field : fields)
        addToList(&kept, field);
    setPrimarySelection(&kept);
    return true;
}

// The command whose selection a record holds, where one of them gives it on the theory in force:
// a replay makes it again from the theory, as the search had it made.
std::vector<std::string> primarySelectionLines(const std::string& value) {
    if (value == "all")
        return {};
    const std::string vacuum = "1: 0";
    if (value == vacuum)
        return {"set Primary_selection vacuum"};
    const auto listed = [](const IntegerList* list, int first) {
        std::string text = std::to_string(list ? list->cnt - first : 0);
        text += ':';
        // Piece by piece: a concatenated temporary trips a false -Wrestrict in g++ 12.
        for (int k = first; list && k < list->cnt; k++) {
            text += ' ';
            text += std::to_string(list->list[k]);
        }
        return text;
    };
    if (value == listed(getTachyonLabels(), 0))
        return {"set Primary_selection tachyons"};
    if (value == listed(getBosonicMasslessLabels(), 1))
        return {"set Primary_selection massless"};
    return {};
}

Setting primarySelection(bool recorded) {
    Setting s{"Primary selection",
              {{"set Primary_selection massless", {"set Primary_selection massless"}},
               {"set Primary_selection tachyons", {"set Primary_selection tachyons"}},
               {"set Primary_selection vacuum", {"set Primary_selection vacuum"}}},
              recorded ? Reader(primarySelectionNow) : Reader(notReadYet),
              Rule::Same,
              recorded};
    Reapplied r;
    // The search works on the invariant whole (built again where the selection truncated it),
    // with the fields it was built for in force.
    r.stage = Reapplied::Stage::Selected;
    r.held = [] { return primarySelectionNow().value_or("all"); };
    r.put = putPrimarySelection;
    r.lines = primarySelectionLines;
    s.reapplied = std::move(r);
    return s;
}

// A collection from a later subgroup on gives the invariants other numbers.
std::optional<std::string> subgroupStartNow() {
    int subgroup = -1, count = -1;
    getSubgroupStart(&subgroup, &count);
    if (subgroup < 0 && count < 0)
        return "none";
    return std::to_string(subgroup) + " " + std::to_string(count);
}

// "none" or "i j", as subgroupStartNow gives it; "start subgroup -1 -1" is none.
bool readSubgroupStart(const std::string& value, int* subgroup, int* count) {
    if (value == "none") {
        *subgroup = *count = -1;
        return true;
    }
    char end = 0;
    return std::sscanf(value.c_str(), "%d %d%c", subgroup, count, &end) == 2;
}

Setting subgroupStart(bool recorded) {
    Setting s{"Subgroup start",
              {{"start subgroup", {"start subgroup 1 0"}}},
              recorded ? Reader(subgroupStartNow) : Reader(notReadYet),
              Rule::Same,
              recorded};
    Reapplied r;
    r.numbers = true;
    r.held = [] { return subgroupStartNow().value_or("none"); };
    r.put = [](const std::string& value) {
        int subgroup = -1, count = -1;
        if (!readSubgroupStart(value, &subgroup, &count))
            return false;
        setSubgroupStart(subgroup, count);
        return true;
    };
    r.lines = [](const std::string& value) {
        int subgroup = -1, count = -1;
        readSubgroupStart(value, &subgroup, &count);
        return std::vector<std::string>{"start subgroup " + std::to_string(subgroup) + " " +
                                        std::to_string(count)};
    };
    s.reapplied = std::move(r);
    return s;
}

// The boundaries and crosscaps of an exceptional invariant come from the boundary and Klein
// bottle searches and the choices among their results, not from the invariant's number: what the
// search reads of them is recorded, "none" for a simple-current invariant.
std::optional<std::string> exceptionalTablesNow() {
    BulkInvariant** bulk = getCurrentBulk();
    if (!bulk || !*bulk)
        return std::nullopt;
    const BulkInvariant* bi = *bulk;
    if (bi->simpleCurrentInvariant || !bi->EDT)
        return "none";
    const ExceptBoundData& e = *bi->EDT;
    const std::size_t N = e.Nprimaries > 0 ? static_cast<std::size_t>(e.Nprimaries) : 0;
    std::string text = "boundaries ";
    if (e.BoundariesLoaded == 1 && e.Bound) {
        Digest d;
        d.add(e.Bound, 2 * N * static_cast<std::size_t>(std::max(e.Nlabels, 0)));
        text += std::to_string(e.Nlabels) + " " + d.text();
    } else {
        text += "none";
    }
    text += ", crosscaps ";
    if ((e.CrosscapsLoaded == 1 || e.CrosscapsLoaded == -2) && e.Gamma && e.Klein.X) {
        Digest d;
        d.add(e.Gamma, 2 * N);
        d.add(e.Klein.X, N);
        text += std::to_string(e.CrosscapsLoaded) + " " + d.text();
    } else {
        text += "none";
    }
    return text;
}

// A search on an exceptional invariant is on another invariant than one on the simple-current
// invariant of that number, the one "make bulk exceptional" started from.
Setting exceptionalChoices(bool recorded) {
    if (!recorded)
        return pendingCommands(
            "Exceptional boundaries and Klein bottles",
            {{"select boundary_set", {}}, {"select klein", {}}, {"select klein nr", {}}});
    return {"Exceptional boundaries and Klein bottles",
            {{"make bulk exceptional", {}},
             {"select boundary_set", {}},
             {"select klein", {}},
             {"select klein nr", {}}},
            exceptionalTablesNow,
            Rule::Same,
            true};
}

Setting permutationsFile(bool recorded) {
    Setting s{"Permutations file",
              {{"set custom_perm", {"set custom_perm ~/other_permutations"}}},
              recorded ? Reader([] { return std::optional<std::string>(getManualPermutations()); })
                       : Reader(notReadYet),
              Rule::Same,
              recorded};
    Reapplied r;
    r.numbers = true;
    r.held = [] { return std::string(getManualPermutations()); };
    r.put = [](const std::string& value) {
        // A name that the command line could not give back is no name of it.
        if (value.empty() || value.find_first_of(" \t;{}") != std::string::npos)
            return false;
        setManualPermutations(value.c_str());
        return true;
    };
    // The name a fresh start has goes unsaid.
    r.lines = [](const std::string& value) {
        return value == "~/MP" ? std::vector<std::string>{}
                               : std::vector<std::string>{"set custom_perm " + value};
    };
    s.reapplied = std::move(r);
    return s;
}

// The tadpole criteria: which hidden sectors count as solutions.
std::vector<Setting> tadpoleCriteria(bool recorded) {
    return {switchSetting("Tadpole remove_identical", 1, recorded),
            numberSetting("Tadpole completeness", 2, 0, recorded),
            switchSetting("Tadpole unitary_groups_only", 0, recorded),
            switchSetting("Tadpole orthogonal_groups_only", 0, recorded),
            switchSetting("Tadpole symplectic_groups_only", 0, recorded),
            switchSetting("Tadpole real_groups_only", 0, recorded),
            switchSetting("Tadpole require_confinement", 0, recorded),
            // Every value from 3 on allows all observable-hidden matter.
            {"Tadpole allow_OH_matter",
             {{"Tadpole allow_OH_matter", {"set Tadpole allow_OH_matter 0"}}},
             [] {
                 return std::optional<std::string>(
                     std::to_string(std::min(parameterOr("Tadpole allow_OH_matter", 3), 3)));
             },
             Rule::Same,
             recorded},
            switchSetting("Tadpole allow_tachyons", 0, recorded)};
}

// What else changes the boundaries, orientifolds and invariants a search or a model scan works
// with, and which solutions it finds.
std::vector<Setting> modelSettings(bool recorded) {
    // "select invariant N" takes invariant N only while it meets the requirements in force: those
    // the tests set require the vacuum, in every chiral algebra, so that N and its files stay.
    Setting random = numberSetting("MIPF random", 0, 1000000, recorded);
    Setting maxperm = numberSetting("Maxperm", 100000, 10, recorded);
    Setting maxcurrent = numberSetting("Maxcurrent", 1000, 10, recorded);
    for (Setting* collected : {&random, &maxperm, &maxcurrent})
        collected->reapplied->numbers = true;
    return {random,
            numberSetting("Tadpole max_iter", 0, 5, recorded),
            switchSetting("Tadpole check_solution", 0, recorded),
            numberSetting("Moebius security_level", 0, 1, recorded),
            switchSetting("Orientifold", 1, recorded),
            numberSetting("Dimension", 0, 4, recorded, true),
            maxperm,
            maxcurrent,
            requirements(recorded, "0"),
            primarySelection(recorded),
            subgroupStart(recorded)};
}

// The ordering of the simple currents of the theory, which "ZNX_VERSION" sets when the theory is
// built: set after the build, the parameter leaves the theory, its boundaries and the files of its
// searches as they are.
Setting builtOrdering() {
    Setting s = switchSetting("ZNX_VERSION", 0);
    s.current = [] { return std::optional<std::string>(onOff(theoryOrdering())); };
    // Read as the theory is built; the present ordering, a fresh start's, goes unsaid.
    s.reapplied->stage = Reapplied::Stage::Build;
    s.reapplied->lines = [](const std::string& value) {
        return firstWord(value) == "on" ? std::vector<std::string>{"set ZNX_VERSION on"}
                                        : std::vector<std::string>{};
    };
    return s;
}

// What the invariant is, which its number alone does not tell where the number was given on
// another route (a record of an earlier version, or another ordering of the same criteria). No
// command changes it under the same settings: every route numbers alike.
Setting invariantIdentity() {
    return {"Invariant",
            {},
            []() -> std::optional<std::string> {
                BulkInvariant** bulk = getCurrentBulk();
                if (!bulk || !*bulk)
                    return std::nullopt;
                return invariantFingerprint(*bulk);
            },
            Rule::Identity};
}

// What else a search of the current invariant meets: how the product is read, the permutations
// that reject invariants, and the boundaries and Klein bottles of an exceptional invariant.
std::vector<Setting> productSettings() {
    return {permutationsFile(true), exceptionalChoices(true), invariantIdentity()};
}

// ---- What leaves files as they are ----

// What only shows more or less, on the terminal or in the logs.
const Names Shown = {"Tadpole info_level",
                     "Invariant max_display",
                     "Tadpole show_spectrum",
                     "Tadpole detailed_spectrum",
                     "Tadpole show_solution",
                     "String_spectra info_level",
                     "SM_search info_level",
                     "Invariant info_level",
                     "Orientifold info_level",
                     "Create show_info",
                     "Boundary_search info_level",
                     "Invariant statistics",
                     "Reject info",
                     "Init_debug",
                     "High_precision",
                     "Trace_resolution",
                     "Fusion sumcheck",
                     "interactive",
                     "error_log",
                     "log",
                     "error_trace",
                     "math",
                     "echo",
                     "set debug level",
                     "set debug alloc_trace on",
                     "set debug alloc_trace off",
                     "set debug off",
                     "set enable_sub",
                     "set disable_sub",
                     "select rep"};

// Where files go, and which theory and invariant they are of: other values are other files. The
// extensions a product is extended by are chosen from a list that "set require extension" narrows.
const Names Named = {"OutputDir",
                     "OutputFilePrefix",
                     "OutputFilePostfix",
                     "set require extension",
                     "select invariant",
                     "select simple_current_invariant",
                     "select exceptional_invariant",
                     "select conjugation_invariant",
                     "select diagonal_invariant",
                     "select extension"};

// How results are computed and kept, not what they are; limits that refuse a theory before it is
// built; and what other commands alone read.
const Names Elsewhere = {"S_matrix maxsize",     "S_matrix maxdisk", "Store_S",
                         "Use_orbits",           "Max_primaries",    "Maxrank",
                         "NIMrep Max_row",       "Tadpole maxconf",  "ModelDir",
                         "Heterotic factors",    "Particle factors", "old_algorithm",
                         "SM_search new_search", "set autoselect",   "set autoselect off",
                         "select orientifold",   "set kleinbottle",  "set crosscap_signs"};

// The store of invariants and the loops over them with a command of their own: a search or model
// scan works on an invariant chosen before it, or collected whole, numbered alike on every route.
const Names InvariantLoops = {"Autostore", "reset invariants", "set loop_command", "loop start",
                              "loop end"};

Names unchangedBy(const std::vector<const Names*>& groups, const Names& more) {
    Names names;
    for (const Names* g : groups)
        append(names, *g);
    append(names, more);
    return names;
}

// ---- The rows ----

// What the searches do not run without, or read only through what they record.
const Names SearchPrerequisites = {
    // A search that does not run without them: on a product of graded blocks it ends at the
    // first orbit it looks up, before it touches a file, and changing "Graded" erases the theory.
    "Super", "Graded",
    // They choose among the sets a boundary search finds; the set an exceptional invariant is
    // searched with is recorded by its tables.
    "Boundary_search capacity", "Boundary_search use_all_sets"};

FileGroup quartetSearch() {
    FileGroup g{Files::QuartetSearch,
                "Quartet search",
                "\".stat\", \".msol\", \".hsol\"",
                "`search standard_model`, `search sm_solution`",
                true,
                {},
                {}};
    // The order of the record line.
    g.settings = {numberSetting("SM_search Nfamily", 3, 1), switchSetting("SM_search No_frac", 0),
                  switchSetting("SM_search check_moebius", 1)};
    append(g.settings, tadpoleCriteria(true));
    // The ordering of the simple currents numbers the boundaries the files name.
    g.settings.push_back(builtOrdering());
    append(g.settings, collectedSwitches(true));
    g.settings.push_back({"types",
                          {{"SM_search pati-salam", {"set SM_search pati-salam on"}},
                           {"search standard_model", {}},
                           {"search sm_solution", {}}},
                          nullptr,
                          Rule::Within});
    // A search of some of the types finds for them what the search of all finds. A search of one
    // orientifold or of given boundaries finds other hidden sectors for its quartets than the
    // search of all, not a part of its solutions: only the same selection goes on from the files.
    g.settings.push_back({"orientifold",
                          {{"search sm_solution", {}}},
                          [] {
                              const int o = getOrientifoldPreselection();
                              return std::optional<std::string>(o == -1 ? "*" : std::to_string(o));
                          },
                          Rule::Same});
    g.settings.push_back({"boundaries",
                          {{"search sm_solution", {}}},
                          [] {
                              std::string text;
                              for (int b :
                                   {getBoundary_a_Preselection(), getBoundary_b_Preselection(),
                                    getBoundary_c_Preselection(), getBoundary_d_Preselection()}) {
                                  // Piece by piece: a concatenated temporary trips a false
                                  // -Wrestrict in g++ 12.
                                  if (!text.empty())
                                      text += ' ';
                                  text += b == -1 ? std::string("*") : std::to_string(b);
                              }
                              return std::optional<std::string>(text);
                          },
                          Rule::Same});
    append(g.settings, modelSettings(true));
    append(g.settings, productSettings());
    g.unchanged = unchangedBy({&Shown, &Named, &Elsewhere, &InvariantLoops, &SearchPrerequisites},
                              {// Of the generic search and the model scans alone.
                               "SM_search maxconf", "set instanton intersection"});
    return g;
}

FileGroup genericSearch() {
    FileGroup g{Files::GenericSearch,
                "Generic search",
                "\".mipf_data\", \".pre_models\", \".models\", \".analysed\", \".none\", "
                "\".spectra\", \".settings\"",
                "`search generic_sm`",
                true,
                {},
                {}};
    // The collection switches are recorded by the commands of ".mipf_data" as well.
    g.settings = collectedSwitches(true);
    g.settings.push_back(numberSetting("SM_search Nfamily", 3, 1));
    g.settings.push_back(switchSetting("SM_search check_moebius", 1));
    append(g.settings, tadpoleCriteria(true));
    g.settings.push_back(builtOrdering());
    append(g.settings, modelSettings(true));
    append(g.settings, productSettings());
    g.unchanged =
        unchangedBy({&Shown, &Named, &Elsewhere, &InvariantLoops, &SearchPrerequisites},
                    {// A search cut at its candidate limit is never complete: a rerun
                     // under any limit numbers its candidates again and goes on with
                     // the results of those it numbers alike.
                     "SM_search maxconf",
                     // Of the quartet search alone.
                     "SM_search No_frac", "SM_search pati-salam", "set instanton intersection"});
    return g;
}

// A model scan builds each line's product and invariant itself (`build cy`, with "Super" and
// "Graded" on), the invariant from a simple-current collection: exceptional choices and more than
// nine identical factors do not arise. Its results, ".analysed", share the record of the search of
// their invariant, ".settings".
FileGroup tadpoleScan() {
    FileGroup g{Files::TadpoleScan,
                "Tadpole scan",
                "\".analysed\", \".settings\"",
                "`scan tadpoles`",
                true,
                {},
                {}};
    g.settings = collectedSwitches(true);
    // A scan collects symmetric invariants with permutations rejected, unless the search's
    // record of the invariant beside its input says otherwise: the parameters do not reach it.
    for (Setting& s : g.settings)
        if (s.name == "Selection symmetric" || s.name == "Reject permutations")
            s.controls.clear();
    g.settings.push_back(numberSetting("SM_search Nfamily", 3, 1));
    g.settings.push_back(switchSetting("SM_search check_moebius", 1));
    append(g.settings, tadpoleCriteria(true));
    g.settings.push_back(builtOrdering());
    append(g.settings, modelSettings(true));
    // The scan collects the invariant of each line itself: a store of the user's does not reach it.
    g.settings.push_back(invariantIdentity());
    g.settings.back().controls.clear();
    // The product a scan builds for its lines is new: the requirements and the primary selection
    // set on the one before do not reach it. They are recorded as its invariant has them (none),
    // so that results of an invariant of that number made under them are not taken as its own.
    // An automorphism pairing turns the switch on, which the scan's collection keeps; its pairs
    // go with the product.
    Names cleared;
    for (Setting& s : g.settings) {
        if (s.name != "Requirements" && s.name != "Primary selection")
            continue;
        for (const Control& c : s.controls)
            if (c.name != "set selection automorphism")
                cleared.push_back(c.name);
        s.controls.clear();
    }
    for (Setting& s : g.settings)
        if (s.name == "Selection automorphism")
            s.controls.push_back(
                {"set selection automorphism", {"set selection automorphism 1:1"}});
    // Its record holds the file, with the search's settings it writes there.
    g.settings.push_back(permutationsFile(true));
    g.unchanged = unchangedBy({&Shown, &Named, &Elsewhere, &InvariantLoops, &cleared},
                              {"Selection symmetric", "Reject permutations", "Super", "Graded",
                               "SM_search No_frac", "SM_search pati-salam", "SM_search maxconf",
                               "Boundary_search capacity", "Boundary_search use_all_sets",
                               "select boundary_set", "select klein", "select klein nr",
                               // Of the instanton scan, which writes no file.
                               "set instanton intersection"});
    return g;
}

// The scans and collections of invariants set their own loop command, subgroup start, primary
// selection and "Autostore"; "loop end" only cuts a run short, which then gets no end line.
FileGroup invariantScan(Files id, const char* name, const char* files, const char* scan,
                        const char* collect) {
    FileGroup g{id,   name, files, std::string("`") + collect + " NAME`, `" + scan + " NAME`",
                true, {},   {}};
    g.settings = {
        {"Command", {{scan, {}}, {collect, {}}}, nullptr},
        // The numbers a collection labels its invariants with, which those of an earlier
        // version's collection are not: recorded by a collection alone.
        {"Numbering", {}, nullptr},
        {"Theory",
         {{"build cy", {"build cy 115519"}}},
         [] {
             return std::optional<std::string>(
                 currentModelName() + ", " + std::to_string(getTotalPrimaries()) + " primaries, " +
                 std::to_string(getTotalCurrents()) + " simple currents");
         }},
        {"Collection switches",
         {{"Selection symmetric", {"set Selection symmetric on"}},
          {"Selection extension", {"set Selection extension on"}},
          {"Selection automorphism", {"set selection automorphism 0:0"}},
          // All invariants, not the orbits under permutations: cut short, so that a test is quick.
          {"Reject permutations", {"set Reject permutations off", "set loop end 20"}}},
         [] { return std::optional<std::string>(CollectionSwitches::inForce().text()); }},
        requirements(true),
        numberSetting("MIPF random", 0, 1000000),
        // The first invariant recorded: a run from a later one covers part of the range only.
        numberSetting("loop start", 0, 5),
        // The ordering of the simple currents, which numbers the invariants.
        switchSetting("ZNX_VERSION", 0),
        numberSetting("Dimension", 0, 4),
        // Which permutations of the factors reject an invariant as another's image.
        numberSetting("Maxperm", 100000, 10),
        numberSetting("Maxcurrent", 1000, 10),
        permutationsFile(true)};
    g.unchanged = unchangedBy(
        {&Shown, &Named},
        {// Without them the scan stops at the first invariant, writing nothing.
         "Super", "Graded",
         // The scan's own.
         "Autostore", "set loop_command", "start subgroup", "set Primary_selection massless",
         "set Primary_selection tachyons", "set Primary_selection vacuum",
         // The lines are of the bulk invariants alone.
         "SM_search Nfamily", "SM_search No_frac", "SM_search check_moebius",
         "SM_search pati-salam", "SM_search maxconf", "Tadpole remove_identical",
         "Tadpole completeness", "Tadpole unitary_groups_only", "Tadpole orthogonal_groups_only",
         "Tadpole symplectic_groups_only", "Tadpole real_groups_only",
         "Tadpole require_confinement", "Tadpole allow_OH_matter", "Tadpole allow_tachyons",
         "Tadpole max_iter", "Tadpole check_solution", "Moebius security_level", "Orientifold",
         "Boundary_search capacity", "Boundary_search use_all_sets", "select boundary_set",
         "select klein", "select klein nr", "set instanton intersection",
         // It cuts a run short, which then gets no end line; every line is as a whole run's.
         "loop end"});
    append(g.unchanged, Elsewhere);
    return g;
}

std::vector<FileGroup> makeTable() {
    return {quartetSearch(), genericSearch(), tadpoleScan(),
            invariantScan(Files::HodgeNumbers, "Hodge numbers",
                          "\"NAME.hodge\", \"NAME.hodge_summary\", \"NAME.hodge_settings\"",
                          "scan hodge_numbers", "collect hodge_numbers"),
            invariantScan(Files::InvariantData, "Invariant data",
                          "\"NAME.mipf_data\", \"NAME.mipf_data_summary\", "
                          "\"NAME.mipf_data_summary_hodge\", \"NAME.mipf_data_settings\"",
                          "scan MIPF_data", "collect MIPF_data")};
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    return w;
}

} // namespace

bool agrees(Rule rule, const std::string& recorded, const std::string& wanted) {
    if (rule == Rule::Same)
        return recorded == wanted;
    if (rule == Rule::Identity) {
        const auto r = InvariantIdentity::ofFingerprint(recorded, 0);
        const auto w = InvariantIdentity::ofFingerprint(wanted, 0);
        return r && w ? *r == *w : recorded == wanted;
    }
    const std::vector<std::string> r = words(recorded), w = words(wanted);
    const std::set<std::string> allowed(r.begin(), r.end());
    return std::all_of(w.begin(), w.end(), [&](const std::string& x) { return allowed.count(x); });
}

const std::vector<FileGroup>& fileGroups() {
    static const std::vector<FileGroup> table = makeTable();
    return table;
}

const FileGroup& fileGroup(Files id) {
    for (const FileGroup& g : fileGroups())
        if (g.id == id)
            return g;
    return fileGroups().front();
}

const Setting* findSetting(Files id, const std::string& name) {
    for (const Setting& s : fileGroup(id).settings)
        if (s.name == name)
            return &s;
    return nullptr;
}

SettingsRecord SettingsRecord::current(Files id, const std::vector<RecordEntry>& given) {
    SettingsRecord r;
    for (const Setting& s : fileGroup(id).settings) {
        if (!s.recorded)
            continue;
        if (!s.current) {
            for (const RecordEntry& e : given)
                if (e.name == s.name)
                    r.add(e);
            continue;
        }
        if (const std::optional<std::string> value = s.current())
            r.add({s.name, *value});
    }
    return r;
}

SettingsRecord SettingsRecord::ofLines(const std::string& text) {
    SettingsRecord r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const std::size_t colon = line.find(": "); colon != std::string::npos)
            r.add({line.substr(0, colon), line.substr(colon + 2)});
    }
    return r;
}

std::optional<SettingsRecord> SettingsRecord::ofFile(const std::string& file, std::string* why) {
    // A record is a few lines: a larger file is none, and a device is not read without end.
    constexpr std::size_t MaxRecord = std::size_t{1} << 20;
    std::string text, reason;
    if (!readWholeText(file, text, reason, MaxRecord)) {
        if (why)
            *why = reason;
        return std::nullopt;
    }
    return ofLines(text);
}

std::string SettingsRecord::lines() const {
    std::string text;
    for (const RecordEntry& e : entries_)
        text += e.name + ": " + e.value + "\n";
    return text;
}

const RecordEntry* findEntry(const std::vector<RecordEntry>& entries, const std::string& name) {
    for (const RecordEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::vector<RecordDifference> differences(Files id, const SettingsRecord& files,
                                          const SettingsRecord& run) {
    const FileGroup& group = fileGroup(id);
    std::vector<RecordDifference> found;
    for (const RecordEntry& wanted : run.entries()) {
        const Setting* s = findSetting(id, wanted.name);
        const RecordEntry* recorded = files.find(wanted.name);
        if (!recorded) {
            if (group.unrecordedDiffers)
                found.push_back({{wanted.name, ""}, wanted, true});
            continue;
        }
        if (!agrees(s ? s->rule : Rule::Same, recorded->value, wanted.value))
            found.push_back({*recorded, wanted, false});
    }
    return found;
}

namespace {

// A value as a report shows it: a primary selection by the number of its fields, not each
// ("564: 0 12 ..." is "564 fields"); `other` says that it differs from the one beside it, which
// has as many.
std::string shownValue(const RecordEntry& e, bool other = false) {
    const std::size_t colon = e.value.find(':');
    if (e.name != "Primary selection" || colon == std::string::npos)
        return e.value;
    const std::string count = e.value.substr(0, colon);
    return count + (other ? " other" : "") + (count == "1" ? " field" : " fields");
}

std::string shownText(const RecordDifference& d, bool recorded) {
    if (recorded)
        return d.recorded.name + " " + shownValue(d.recorded);
    const bool sameShown = !d.unknown && shownValue(d.recorded) == shownValue(d.wanted);
    return d.wanted.name + " " + shownValue(d.wanted, sameShown);
}

// The settings as the files recorded them, or as the run has them; a setting the record does not
// name is left to the list of those.
std::string joinedTexts(const std::vector<RecordDifference>& differences, bool recorded) {
    std::string text;
    for (const RecordDifference& d : differences) {
        if (recorded && d.unknown)
            continue;
        if (!text.empty())
            text += ", ";
        text += shownText(d, recorded);
    }
    return text;
}

std::string unrecordedNames(const std::vector<RecordDifference>& differences) {
    std::string text;
    for (const RecordDifference& d : differences)
        if (d.unknown)
            text += (text.empty() ? "" : ", ") + d.wanted.name;
    return text;
}

// The settings of the tadpole solver: the model scan applies them to each candidate.
bool solverSetting(const std::string& name) {
    static const std::set<std::string> names = [] {
        std::set<std::string> n = {"Tadpole max_iter", "Tadpole check_solution"};
        for (const Setting& s : tadpoleCriteria(true))
            n.insert(s.name);
        return n;
    }();
    return names.count(name) > 0;
}

} // namespace

std::string differenceStatement(const std::string& record, const std::string& run,
                                const std::string& self,
                                const std::vector<RecordDifference>& differences) {
    const std::string recorded = joinedTexts(differences, true);
    const std::string unrecorded = unrecordedNames(differences);
    const std::string now = "; " + self + " is with " + joinedTexts(differences, false);
    if (unrecorded.empty())
        return record + " records a " + run + " with " + recorded + now;
    if (recorded.empty())
        return record + " has no record of the " + run + "'s " + unrecorded + now;
    return record + " records a " + run + " with " + recorded + " and has no record of its " +
           unrecorded + now;
}

std::string movedAsideText(const std::string& run, const std::string& suffix) {
    return ": the files of that " + run + " are moved aside with \"" + suffix +
           "\" appended, kept whole beside those of this one\nTo go on with that " + run +
           " instead, give its files back their names (without \"" + suffix +
           "\") and run it again with its settings";
}

std::string differenceReport(const std::string& record, const std::string& run,
                             const std::vector<RecordDifference>& differences,
                             const std::string& suffix) {
    return differenceStatement(record, run, "this one", differences) + movedAsideText(run, suffix);
}

bool readFromInvariant(const std::string& name) {
    static const std::set<std::string> names = [] {
        std::set<std::string> n = {exceptionalChoices(true).name, invariantIdentity().name};
        for (const Setting& s : collectedSwitches(true))
            n.insert(s.name);
        return n;
    }();
    return names.count(name) > 0;
}

bool decidesCandidates(const std::string& name) {
    return findSetting(Files::GenericSearch, name) && !solverSetting(name);
}

std::vector<const Setting*> settingsTakenFromRecords() {
    std::vector<const Setting*> taken;
    for (const Setting& s : fileGroup(Files::GenericSearch).settings)
        if (s.reapplied && decidesCandidates(s.name))
            taken.push_back(&s);
    return taken;
}

} // namespace filesettings
