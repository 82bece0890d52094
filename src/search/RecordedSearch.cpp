#include "search/RecordedSearch.h"

#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/InvariantIdentity.h"
#include "modular/Invariants.h"
#include "modular/KeptSearchSettings.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "search/GenericSearchSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

using filesettings::Reapplied;
using filesettings::RecordEntry;
using filesettings::Setting;

TensorProductBuilder tensorBuilder = nullptr;

std::string lowered(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return line;
}

// The blocks of a ".mipf_data" file: the lines of each run (without a carriage return), the last
// ending with "spectrum_action" or cut short.
std::vector<std::vector<std::string>> blocksOf(const std::string& file, bool* unreadable) {
    std::vector<std::vector<std::string>> blocks(1);
    // A record's longest line is the matrix of an invariant without a number: a longer one is no
    // record's (a file of zero bytes, say), and is not read in whole.
    constexpr std::size_t LongestLine = std::size_t{1} << 20;
    FileReader in(file, {.longestLine = LongestLine, .stopsHeard = false});
    if (!in.is_open()) {
        *unreadable = standingAt(file).kind != FileStanding::Absent;
        return {};
    }
    bool built = false;
    for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const std::string line = lowered(text);
        // A block cut short (a run killed as it wrote it) ends where the next one builds.
        if (line.rfind("build ", 0) == 0 && built)
            blocks.emplace_back();
        built = built || line.rfind("build ", 0) == 0;
        blocks.back().push_back(text);
        if (line == "spectrum_action") {
            blocks.emplace_back();
            built = false;
        }
    }
    if (in.bad()) {
        *unreadable = true;
        return {};
    }
    return blocks;
}

// The numbers of a record's line after `head`, each read as the replay of the line reads a number
// (wholly a decimal integer in range: "15x" and 4294967311 are none); `count` of them, the rest of
// the line after them in *rest. None where the line does not begin so or a number is no number.
std::optional<std::vector<int>> recordNumbers(const std::string& line, const std::string& head,
                                              std::size_t count, std::string* rest) {
    if (line.rfind(head, 0) != 0)
        return std::nullopt;
    std::vector<int> numbers;
    std::size_t at = head.size();
    while (numbers.size() < count) {
        const std::size_t begin = line.find_first_not_of(' ', at);
        if (begin == std::string::npos)
            return std::nullopt;
        at = std::min(line.find(' ', begin), line.size());
        int value = 0;
        if (plainInteger(line.substr(begin, at - begin).c_str(), &value) != 0)
            return std::nullopt;
        numbers.push_back(value);
    }
    *rest = line.substr(at);
    return numbers;
}

int selectedNumber(const std::string& line, std::string* rest) {
    const auto number = recordNumbers(line, "select invariant ", 1, rest);
    return number ? number->front() : -1;
}

// "set <name>", "set <name> on" or "set <name> off" sets to; any other line leaves it.
void readSwitch(const std::string& line, const char* name, int& to) {
    const std::string head = std::string("set ") + name;
    if (line == head || line == head + " on")
        to = 1;
    else if (line == head + " off")
        to = 0;
}

bool isRequirementLine(const std::string& line) {
    for (const char* head : {"set require ", "set present ", "set forbid "})
        if (line.rfind(head, 0) == 0)
            return true;
    return line.rfind("set selection automorphism ", 0) == 0 && line.find(':') != std::string::npos;
}

void putValue(std::vector<RecordEntry>& values, const std::string& name, const std::string& value) {
    for (RecordEntry& e : values)
        if (e.name == name) {
            e.value = value;
            return;
        }
    values.push_back({name, value});
}

// The setting taken from records that a line of a block sets with `set NAME value` ("set maxperm
// 5"), with the value as written; the collection switches, the ordering, the requirements and the
// subgroup start are read apart.
void readSettingLine(const std::string& text, std::vector<RecordEntry>& values) {
    const std::string line = lowered(text);
    for (const Setting* s : filesettings::settingsTakenFromRecords()) {
        if (s->reapplied->stage != Reapplied::Stage::Search || s->name == "Subgroup start")
            continue;
        // The words before the value, as the setting's own lines write them.
        const char mark = '\x01';
        const std::vector<std::string> written = s->reapplied->lines(std::string(1, mark));
        const std::size_t at = written.empty() ? std::string::npos : written[0].find(mark);
        if (at == std::string::npos)
            continue;
        const std::string head = lowered(written[0].substr(0, at));
        if (line.rfind(head, 0) != 0 || line.size() == head.size())
            continue;
        putValue(values, s->name, text.substr(head.size()));
        return;
    }
}

// A "start subgroup" line (lowered) puts its value; false for any other line.
bool readSubgroupStartLine(const std::string& line, std::vector<RecordEntry>& values) {
    std::string rest;
    const auto numbers = recordNumbers(line, "start subgroup ", 2, &rest);
    if (!numbers || rest.find_first_not_of(' ') != std::string::npos)
        return false;
    const int subgroup = (*numbers)[0], count = (*numbers)[1];
    putValue(values, "Subgroup start",
             subgroup < 0 || (subgroup == 0 && count == 0)
                 ? "none"
                 : std::to_string(subgroup) + " " + std::to_string(count));
    return true;
}

// A value a block states after its selection line: a setting of the search, or the subgroup start
// in force for it.
void readAfterSelection(const std::string& text, std::vector<RecordEntry>& values) {
    readSettingLine(text, values);
    readSubgroupStartLine(lowered(text), values);
}

// What a block's lines say of the invariant: the switches as recordedCollection reads them, the
// ordering of the build and after it, and the values of the settings its lines state.
const char* const NoComputeLine =
    "a search's record without its line \"compute spectrum\" (an earlier version's, which "
    "numbered the invariants otherwise, has it) and without a name of its invariant";

void readBlock(const std::vector<std::string>& block, int invariant, RecordedSearch& r) {
    CollectionSwitches switches{0, 0, 0, 0};
    bool built = false, found = false, started = false, olderOrdering = false, computed = false,
         autostored = false, presentOrdering = false;
    std::string requirements, laterRequirements;
    std::vector<RecordEntry> values;
    // A search writes its output prefix after the build: a block of a search, of every version.
    bool bySearch = false;
    for (const std::string& text : block) {
        const std::string line = lowered(text);
        if (line.rfind("build ", 0) == 0)
            built = true;
        computed = computed || line == "compute spectrum";
        bySearch = bySearch || (built && line.rfind("set outputfileprefix", 0) == 0);
        // A subgroup start whose numbers the replay refuses leaves its block's numbering untold.
        if (std::vector<RecordEntry> start; line.rfind("start subgroup ", 0) == 0 &&
                                            !readSubgroupStartLine(line, start) && r.damage.empty())
            r.damage = "its line \"" + text + "\" holds no subgroup start";
        if (!built && line == "set znx_version on")
            olderOrdering = true;
        if (!built && line == "set znx_version off")
            presentOrdering = true;
        if (built && !found && (line == "set znx_version on" || line == "set znx_version off"))
            r.orderingAfterBuild = line == "set znx_version on" ? 1 : 0;
        readSwitch(line, "selection symmetric", switches.symmetric);
        readSwitch(line, "selection extension", switches.extension);
        readSwitch(line, "selection automorphism", switches.automorphism);
        readSwitch(line, "reject permutations", switches.reject);
        if (found) {
            r.listedReject = switches.reject;
            readAfterSelection(text, r.afterSelection);
            if (isRequirementLine(line))
                laterRequirements += "; " + line;
            continue;
        }
        if (isRequirementLine(line))
            requirements += (requirements.empty() ? "" : "; ") + line;
        autostored = autostored || line == "set autostore on";
        readSettingLine(text, values);
        started = readSubgroupStartLine(line, values) || started;
        std::string rest;
        if (selectedNumber(line, &rest) == invariant) {
            found = true;
            r.switches = switches;
            r.listedReject = switches.reject;
            char word[128] = "";
            if (std::sscanf(rest.c_str(), " %127s", word) == 1)
                r.identity = InvariantIdentity::ofWord(word);
        }
    }
    // A search's block (it computes the theory's spectrum, as every version's search wrote it;
    // a record written by hand need not) that names no identity and no subgroup start was written
    // by an earlier version, which numbered from no start, wrote "set ZNX_VERSION on" after the
    // build for a theory in the older ordering, and numbered as a collection does under
    // "Autostore".
    r.earlierVersion = computed && !r.identity && !started;
    // A search's block without its "compute spectrum" (cut or edited) may be an earlier version's,
    // which numbered otherwise: without a name of its invariant it tells no invariant.
    if (bySearch && !computed && !r.identity && !started && r.damage.empty())
        r.damage = NoComputeLine;
    // Its "set ZNX_VERSION on" after the build tells which ordering the theory was built in only
    // where a line before the build (one a user added) says it, or the user reading it has the
    // older ordering in force.
    if (r.earlierVersion && r.orderingAfterBuild == 1 && !olderOrdering && !presentOrdering) {
        if (orderingParameter() == 1) {
            olderOrdering = true;
            r.orderingAfterBuild.reset();
        } else {
            r.orderingUntold = true;
        }
    }
    r.afterCollection = r.earlierVersion && autostored;
    // A block that names the invariant writes the older ordering before "build cy", the present
    // one unsaid, and every requirement: the absence of those lines says "off" and "none".
    if (olderOrdering || presentOrdering || r.identity)
        putValue(values, "ZNX_VERSION", olderOrdering ? "on" : "off");
    if (r.identity)
        putValue(values, "Requirements", requirements.empty() ? "none" : requirements);
    // Requirements set after the selection are in force for the search with the others.
    if (!laterRequirements.empty())
        putValue(r.afterSelection, "Requirements",
                 requirements.empty() ? laterRequirements.substr(2)
                                      : requirements + laterRequirements);
    r.values = std::move(values);
}

// The switches a ".settings" names, where no block says them.
void switchesOfSettings(const filesettings::SettingsRecord& settings, RecordedSearch& r) {
    const RecordEntry* symmetric = settings.find("Selection symmetric");
    const RecordEntry* reject = settings.find("Reject permutations");
    if (!symmetric || !reject)
        return;
    const auto on = [&settings](const char* name) {
        const RecordEntry* e = settings.find(name);
        return e && e->value.rfind("on", 0) == 0 ? 1 : 0;
    };
    r.switches = {on("Selection symmetric"), on("Selection extension"),
                  on("Selection automorphism"), on("Reject permutations")};
    // "on (off after the selection)": the orientifolds were listed under the other value.
    const std::string& value = reject->value;
    r.listedReject = value.find("(off after") != std::string::npos  ? 0
                     : value.find("(on after") != std::string::npos ? 1
                                                                    : r.switches.reject;
    r.recorded = true;
}

// Whether a setting taken from records is one of the collection switches, which the record's
// switches hold.
bool collectionSwitch(const std::string& name) {
    return name == "Selection symmetric" || name == "Selection extension" ||
           name == "Selection automorphism" || name == "Reject permutations";
}

// The values of ".settings" of the settings taken from records that no block stated, and the
// identity it holds, in the ordering it names, where no block gave one.
void valuesOfSettings(const filesettings::SettingsRecord& settings, RecordedSearch& r) {
    for (const Setting* s : filesettings::settingsTakenFromRecords())
        if (const RecordEntry* e = settings.find(s->name);
            e && !collectionSwitch(s->name) && !r.value(s->name))
            r.values.push_back(*e);
    if (r.identity)
        return;
    if (const RecordEntry* id = settings.find("Invariant")) {
        // The ordering the block built the theory in, where it says it (an earlier version's
        // ".settings" holds the value in force for its search, also after a switch after the build).
        const RecordEntry* ordering =
            r.value("ZNX_VERSION") ? r.value("ZNX_VERSION") : settings.find("ZNX_VERSION");
        r.identity =
            InvariantIdentity::ofFingerprint(id->value, ordering && ordering->value == "on");
    }
}

// The files of the current theory's invariants, without the colour range of a search run before.
std::string invariantFilesBase() {
    std::string base = getCurrentOutputFileNameForExtension("");
    const std::string range = getBoundaryLimitString();
    if (!range.empty() && base.ends_with(range))
        base.resize(base.size() - range.size());
    return base;
}

// The ".settings" beside a ".mipf_data" of the same name.
std::string settingsBeside(const std::string& record) {
    const std::string ext = ".mipf_data";
    return record.ends_with(ext) ? record.substr(0, record.size() - ext.size()) + ".settings"
                                 : std::string();
}

// The record of the search of a ".models" input, or of the ".analysed" its scan completed: the
// ".mipf_data" of the same name (when it selects the invariant), and the ".settings" beside the
// results.
std::pair<std::string, std::string> ownFiles(int invariant, const std::string& input) {
    std::string record, settings;
    for (const char* ext : {"models", "analysed"}) {
        const char* name =
            input.empty() ? nullptr : changeExtension(input.c_str(), ext, "mipf_data");
        if (!name)
            continue;
        const std::string named = name;
        if (settings.empty())
            settings = settingsBeside(named);
        bool unreadable = false;
        if (record.empty() && checkDir(named.c_str()) == 1 &&
            recordedCollection(named, invariant, &unreadable))
            record = named;
    }
    return {record, settings};
}

// Whether a record's identity and the fingerprint a ".settings" holds name one invariant.
bool sameInvariant(const InvariantIdentity& identity, const RecordEntry& fingerprint) {
    const auto named = InvariantIdentity::ofFingerprint(fingerprint.value, identity.ordering);
    return named && *named == identity;
}

// The block of `record` that selects the invariant: the last one, or where a later search of the
// same number appended its own after it (the first one's files moved aside and given back their
// names), the last one of the invariant the ".settings" beside the lines names.
void readBlockOfSearch(const std::string& record, const RecordEntry* named, int invariant,
                       RecordedSearch& r) {
    const auto blocks = blocksOf(record, &r.unreadable);
    std::optional<RecordedSearch> last;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        std::string rest;
        if (std::none_of(block->begin(), block->end(), [&](const std::string& line) {
                return selectedNumber(lowered(line), &rest) == invariant;
            }))
            continue;
        RecordedSearch read = r;
        read.record = record;
        read.recorded = true;
        readBlock(*block, invariant, read);
        if (!named || (read.identity && sameInvariant(*read.identity, *named))) {
            r = std::move(read);
            return;
        }
        if (!last)
            last = std::move(read);
    }
    if (last)
        r = std::move(*last);
}

} // namespace

const RecordEntry* RecordedSearch::value(const std::string& name) const {
    return filesettings::findEntry(values, name);
}

RecordedSearch readRecordedSearch(const std::string& record, const std::string& settings,
                                  int invariant) {
    RecordedSearch r;
    std::optional<filesettings::SettingsRecord> held;
    if (!settings.empty() && checkDir(settings.c_str()) == 1)
        held = filesettings::SettingsRecord::ofFile(settings);
    if (!record.empty())
        readBlockOfSearch(record, held ? held->find("Invariant") : nullptr, invariant, r);
    if (held) {
        r.settingsFile = settings;
        if (!r.recorded)
            switchesOfSettings(*held, r);
        valuesOfSettings(*held, r);
    }
    // The ".settings" beside it names the invariant the lines were found on.
    if (r.damage == NoComputeLine && r.identity)
        r.damage.clear();
    if (r.earlierVersion && !r.value("Subgroup start"))
        r.values.push_back({"Subgroup start", "none"});
    // Four digits in its file name: more than 999 invariants were stored when that search ran,
    // which a collection (or "Autostore") did.
    if (r.earlierVersion) {
        const std::string name = std::filesystem::path(record).filename().string();
        const std::size_t at = name.find("_MIPF__");
        const std::size_t digits =
            at == std::string::npos ? 0 : name.find_first_not_of("0123456789", at + 7) - at - 7;
        r.afterCollection = r.afterCollection || (at != std::string::npos && digits >= 4);
    }
    const RecordEntry* named = held && !record.empty() ? held->find("Invariant") : nullptr;
    r.settingsOfOtherInvariant = named && r.identity && !sameInvariant(*r.identity, *named);
    return r;
}

bool scanOwnRecord(const std::string& settings) {
    const auto held = filesettings::SettingsRecord::ofFile(settings);
    return held && held->find(ScanOwnRecordEntry);
}

std::optional<RecordedSearch> ownRecordedSearch(int invariant, const std::string& input) {
    auto [record, settings] = ownFiles(invariant, input);
    // A scan of lines that had no search's record there (of several searches, or written by
    // hand) records its own results there: no line's search.
    if (!settings.empty() && checkDir(settings.c_str()) == 1 && scanOwnRecord(settings))
        settings.clear();
    if (record.empty() && (settings.empty() || checkDir(settings.c_str()) != 1))
        return std::nullopt;
    // The ".settings" of a search whose ".mipf_data" of that name selects another invariant is
    // that one's: the lines of others (a file written by hand) have no record there. An empty one
    // is the claim the scan itself made.
    if (record.empty())
        for (const char* ext : {"models", "analysed"}) {
            const char* named = changeExtension(input.c_str(), ext, "mipf_data");
            std::error_code error;
            if (named && checkDir(named) == 1 && std::filesystem::file_size(named, error) > 0 &&
                !error)
                return std::nullopt;
        }
    RecordedSearch r = readRecordedSearch(record, settings, invariant);
    if (!r.recorded && r.settingsFile.empty())
        return std::nullopt;
    // Nor is a ".settings" that names another invariant than every block of the number the
    // record of the line: the lines of several searches joined into one file are each read under
    // their own search's block.
    if (r.settingsOfOtherInvariant)
        return readRecordedSearch(record, "", invariant);
    return r;
}

RecordedSearch lookUpRecordedSearch(int invariant, const std::string& input) {
    const std::string base = invariantFilesBase();
    // The search that wrote a scanned file recorded its switches beside it; the output folder
    // may be another one now, with other records or none.
    std::string where = "in " + std::filesystem::path(base).parent_path().string();
    std::string found;
    if (!input.empty()) {
        const std::filesystem::path folder = std::filesystem::path(input).parent_path();
        found = recordedSwitchesFile((folder / std::filesystem::path(base).filename()).string(),
                                     invariant);
        where = "beside " + input + " or " + where;
    }
    if (found.empty())
        found = recordedSwitchesFile(base, invariant);
    RecordedSearch r = readRecordedSearch(found, settingsBeside(found), invariant);
    // Another search's record of that number tells the switches that number it, not what the
    // lines of a file of the user's were found on.
    if (!input.empty())
        r.identity.reset();
    if (!r.recorded)
        r.switches = CollectionSwitches::scanDefault();
    if (r.unreadable)
        r.note = "The collection switches in " + found +
                 " cannot be read; invariants symmetric, permutations rejected";
    else if (!r.recorded)
        r.note = "No record of the switches invariant " + std::to_string(invariant) +
                 " was collected with (no \".mipf_data\" selecting it " + where +
                 "); invariants symmetric, permutations rejected";
    return r;
}

namespace {

// The stage of a setting taken from records.
Reapplied::Stage stageOf(const Setting& s) {
    return s.reapplied->stage;
}

} // namespace

RecordInForce::RecordInForce(RecordedSearch search)
    : search_(std::move(search)), atStop_(std::make_unique<UndoneAtStop>([this] { restore(); })) {
    // The record writes "set autostore off" before its subgroup start: a start is no
    // inconsistency then, as in its replay.
    if (const int* autostore = static_cast<const int*>(getIntParPointer("Autostore"));
        autostore && findInternalParameter("Autostore")) {
        autostore_ = *autostore;
        if (autostore_ != 0)
            setIntPar("Autostore", 0);
    }
    // The ordering parameter, which the record may set after the build as well.
    if (findInternalParameter("ZNX_VERSION"))
        ordering_ = orderingParameter();
    std::string taken;
    for (const Setting* s : filesettings::settingsTakenFromRecords()) {
        const RecordEntry* e = search_.value(s->name);
        if (!e || stageOf(*s) == Reapplied::Stage::Theory ||
            stageOf(*s) == Reapplied::Stage::Selected)
            continue;
        const std::string held = s->reapplied->held();
        if (held == e->value)
            continue;
        if (!s->reapplied->put(e->value)) {
            notPut_.push_back(e->text());
            continue;
        }
        kept_.emplace_back(s, held);
        taken += (taken.empty() ? "" : ", ") + e->text();
    }
    const std::string& from = search_.settingsFile.empty() ? search_.record : search_.settingsFile;
    if (!taken.empty())
        Print("Settings as recorded in %s: %s\n", from.c_str(), taken.c_str());
}

RecordInForce::~RecordInForce() {
    restore();
}

void RecordInForce::restore() {
    if (restored_)
        return;
    restored_ = true;
    for (auto k = kept_.rbegin(); k != kept_.rend(); ++k)
        k->first->reapplied->put(k->second);
    if (autostore_ > 0)
        setIntPar("Autostore", autostore_);
    if (ordering_ >= 0 && orderingParameter() != ordering_)
        setIntPar("ZNX_VERSION", ordering_);
}

void RecordInForce::putOnTheory() const {
    // The group of the invariant and its orientifolds are made under the parameter in force,
    // which the record may set after the build.
    if (search_.orderingAfterBuild && findInternalParameter("ZNX_VERSION"))
        setIntPar("ZNX_VERSION", *search_.orderingAfterBuild);
    const CollectionSwitches& w = search_.switches;
    setIntPar("Selection symmetric", w.symmetric);
    setIntPar("Selection extension", w.extension);
    setIntPar("Selection automorphism", w.automorphism);
    setIntPar("Reject permutations", w.reject);
    for (const Setting* s : filesettings::settingsTakenFromRecords())
        if (const RecordEntry* e = search_.value(s->name);
            e && stageOf(*s) == Reapplied::Stage::Theory && !collectionSwitch(s->name))
            s->reapplied->put(e->value);
}

void RecordInForce::putOnSelection() {
    for (const Setting* s : filesettings::settingsTakenFromRecords()) {
        const RecordEntry* e = stageOf(*s) == Reapplied::Stage::Selected
                                   ? search_.value(s->name)
                                   : filesettings::findEntry(search_.afterSelection, s->name);
        if (!e)
            continue;
        const std::string held = s->reapplied->held();
        if (held == e->value)
            continue;
        // The user's value is kept once, from before the record put any of its own.
        if (stageOf(*s) == Reapplied::Stage::Search &&
            std::none_of(kept_.begin(), kept_.end(),
                         [s](const auto& k) { return k.first == s; }))
            kept_.emplace_back(s, held);
        if (!s->reapplied->put(e->value) &&
            std::find(notPut_.begin(), notPut_.end(), e->text()) == notPut_.end())
            notPut_.push_back(e->text());
    }
}

bool RecordInForce::builtAsRecorded() const {
    for (const Setting* s : filesettings::settingsTakenFromRecords())
        if (const RecordEntry* e = search_.value(s->name);
            e && stageOf(*s) == Reapplied::Stage::Build && s->current &&
            s->current().value_or("") != e->value)
            return false;
    return true;
}

bool RecordInForce::collectedAsRecorded() const {
    const BulkInvariant* bi = *getCurrentBulk();
    return bi && bi->simpleCurrentInvariant && bi->MD &&
           CollectionSwitches::of(*bi->MD) == search_.switches && theoryAsRecorded();
}

bool RecordInForce::theoryAsRecorded() const {
    for (const Setting* s : filesettings::settingsTakenFromRecords())
        if (const RecordEntry* e = search_.value(s->name);
            e && stageOf(*s) == Reapplied::Stage::Theory && !collectionSwitch(s->name) &&
            s->reapplied->held() != e->value)
            return false;
    return true;
}

void setTensorProductBuilder(TensorProductBuilder builder) {
    tensorBuilder = builder;
}

TensorProductBuilder tensorProductBuilder() {
    return tensorBuilder;
}

bool buildRecordedProduct(int cy, const RecordInForce& inForce) {
    if (!tensorBuilder)
        return false;
    tensorBuilder(cy, [&inForce] { inForce.putOnTheory(); });
    return true;
}

void sayHowRecorded(const RecordedSearch& search) {
    if (!search.note.empty())
        Print("%s\n", search.note.c_str());
}

void collectAsRecorded(int cy, const RecordInForce& inForce) {
    const RecordedSearch& r = inForce.search();
    sayHowRecorded(r);
    // A store emptied since its collection (by "Reject permutations" changed to list the
    // orientifolds as a search did) does not number the invariants as a collection does.
    if ((r.switches == CollectionSwitches::inForce() && inForce.theoryAsRecorded() &&
         TotalInvariants() > 0) ||
        !tensorBuilder)
        return;
    if (r.recorded)
        Print("Collecting invariants as recorded in %s\n",
              (r.record.empty() ? r.settingsFile : r.record).c_str());
    else
        Print("Collecting invariants symmetric, permutations rejected\n");
    tensorBuilder(cy, [&inForce] { inForce.putOnTheory(); });
}

void listOrientifoldsAsRecorded(const RecordedSearch& search) {
    const int* reject = static_cast<const int*>(getIntParPointer("Reject permutations"));
    if (!reject || (*reject ? 1 : 0) == search.listedReject)
        return;
    const std::string& from = search.record.empty() ? search.settingsFile : search.record;
    if (!search.recorded)
        Print("Orientifolds listed with Reject permutations %s, as the invariant was collected\n",
              search.listedReject ? "on" : "off");
    else
        Print("Orientifolds listed with Reject permutations %s, as recorded in %s\n",
              search.listedReject ? "on" : "off", from.c_str());
    // The switch empties the invariant store, which resets the user's loop range and primary
    // selection: they are the user's, as around the scan's collection.
    const KeptSearchSettings kept;
    setIntPar("Reject permutations", search.listedReject);
}

std::string builtOtherThanRecorded(const RecordedSearch& search, int code, int invariant) {
    BulkInvariant** bulk = getCurrentBulk();
    if (!search.identity || !bulk || !*bulk)
        return "";
    const InvariantIdentity here = InvariantIdentity::of(*bulk);
    if (here == *search.identity)
        return "";
    const std::string& from = search.record.empty() ? search.settingsFile : search.record;
    return "Invariant " + std::to_string(invariant) + " of " + std::to_string(code) +
           " built here has " + here.text() + "; " + from + " names " + search.identity->text();
}

namespace {

// The automatic number of the invariant a collection stored at place `place` (from 0, the
// diagonal invariant first), in the order it stored them; -1 when it stored fewer.
int storedAtPlace(int place) {
    for (int number = 0, seen = 0; number < automaticNumbersEnd(); number++)
        if (findNamedBulkInvariant(automaticInvariantName(number).c_str()) && seen++ == place)
            return number;
    return -1;
}

// The identity of invariant `number` made current; none when there is no such invariant.
std::optional<InvariantIdentity> identityOfNumber(int number) {
    if (buildInvariant(std::to_string(number).c_str(), 1) != 0 || stopSignal)
        return std::nullopt;
    return InvariantIdentity::of(*getCurrentBulk());
}

} // namespace

namespace {

RecordedSelection selectedAs(int invariant, const RecordedSearch& search, std::string* why);

} // namespace

RecordedSelection selectRecordedInvariant(int invariant, RecordInForce& inForce,
                                          std::string* why) {
    // A stop while the invariants were collected leaves nothing to select from.
    if (stopSignal)
        return RecordedSelection::Absent;
    const RecordedSelection selected = selectedAs(invariant, inForce.search(), why);
    if (selected == RecordedSelection::Selected && !stopSignal)
        inForce.putOnSelection();
    return selected;
}

namespace {

RecordedSelection selectedAs(int invariant, const RecordedSearch& search, std::string* why) {
    const std::string number = std::to_string(invariant);
    if (!search.damage.empty()) {
        *why = search.record + " is refused: " + search.damage + "; it does not tell which " +
               "invariant " + number + " its lines were found on";
        return RecordedSelection::Untold;
    }
    // The two orderings give the invariant the same matrix and other orientifolds: no identity
    // of that version tells which the search had.
    if (search.orderingUntold) {
        *why = search.record + " was written by an earlier version, which wrote \"set ZNX_VERSION " +
               "on\" after the build both for a theory built in the older ordering and for one " +
               "switched to it after its build, and neither it nor its \".settings\" says which: " +
               "type \"set ZNX_VERSION on\" before the scan where the theory was built in the " +
               "older ordering, or put \"set ZNX_VERSION off\" before the record's \"build cy\" " +
               "where it was switched after";
        return RecordedSelection::Untold;
    }
    // Under these switches that version found no invariant meeting them where this one does, and
    // searched the diagonal invariant in its place: its number names another invariant here.
    if (search.earlierVersion && !search.identity &&
        (search.switches.extension || search.switches.automorphism)) {
        *why = search.record + " was written by an earlier version under \"Selection " +
               (search.switches.extension ? "extension" : "automorphism") + " on\", which " +
               "numbered the invariants under it otherwise, and does not name its invariant: put " +
               "the search's \".settings\", which names it, beside the lines";
        return RecordedSelection::Untold;
    }
    const int stored = search.earlierVersion ? storedAtPlace(invariant) : -1;
    if (stored < 0 || stored == invariant)
        return buildInvariant(number.c_str(), 1) == 0 ? RecordedSelection::Selected
                                                      : RecordedSelection::Absent;
    const std::optional<InvariantIdentity> met = identityOfNumber(invariant);
    if (stopSignal)
        return RecordedSelection::Absent;
    if (met && search.identity && *met == *search.identity)
        return RecordedSelection::Selected;
    const std::optional<InvariantIdentity> collected = identityOfNumber(stored);
    if (stopSignal)
        return RecordedSelection::Absent;
    if (!collected)
        return buildInvariant(number.c_str(), 1) == 0 ? RecordedSelection::Selected
                                                      : RecordedSelection::Absent;
    const bool named = search.identity ? *collected == *search.identity : search.afterCollection;
    if (named || (met && *met == *collected)) {
        if (named)
            Print("Invariant %d of %s, written by an earlier version after a collection, is "
                  "invariant %d here (%s)\n",
                  invariant, search.record.c_str(), stored, collected->text().c_str());
        return RecordedSelection::Selected;
    }
    // What the record's settings name, where they name it, is neither: the number's own
    // invariant is held against it as any other invariant is.
    if (search.identity)
        return met && buildInvariant(number.c_str(), 1) == 0 ? RecordedSelection::Selected
                                                             : RecordedSelection::Absent;
    *why = search.record + " was written by an earlier version, which numbered the invariants " +
           "of a collection as it stored them, and does not say whether its search followed a " +
           "collection: invariant " + number + " here has " +
           (met ? met->text() : std::string("no invariant")) + ", and the invariant a " +
           "collection stores at that place, " + std::to_string(stored) + " here, has " +
           collected->text() + "; with the search's \".settings\" beside it, which names its " +
           "invariant, the lines are read on that one";
    return RecordedSelection::Untold;
}

} // namespace
