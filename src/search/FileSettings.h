// The settings that change what the files of a search, scan or collection hold, and the records
// of them. A run that a later run resumes, or whose files a later run takes as complete, records
// the settings it ran with beside its files; the later run compares that record with its own
// first, and takes the files only when they agree.
//
// The table has a row for each group of such files. A row lists every setting that changes what
// its files hold, each with how to read its value now, how a recorded value is compared, and the
// parameters and commands through which it is set (with another value each, for the table
// tests); and it names every other parameter and `set`, `start` or `select` command as one that
// leaves its files as they are. A parameter or command that a row does not name either way fails
// the tests, so that a setting added later cannot go unrecorded unnoticed.
//
// To record a setting in a row: add it to the row's `settings` in FileSettings.cpp with its
// reader, and (if the row's files are not yet compared on it) `recorded = false` until the run
// compares it; add it to the row in docs/Files.md. The table tests
// (tests/settings/ResumeSettingsTest.cpp) then cut a run of the row, set each control of the
// setting to its other value, resume, and compare with a fresh run of that value: give the row a
// driver there (ResumeDriver.h) if it has none. The other tests of the rows
// (UnchangedSettingsTest.cpp) run each row under another value of every parameter and command its
// `unchanged` names, and find its files as a run of a fresh start leaves them: a command named
// there needs another value in that test's table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace filesettings {

// The rows of the table.
enum class Files { QuartetSearch, GenericSearch, TadpoleScan, HodgeNumbers, InvariantData };

struct RecordEntry {
    std::string name;
    std::string value;
    // "name value", as a record line and the reports show it.
    std::string text() const { return name + " " + value; }
    bool operator==(const RecordEntry&) const = default;
};

// How a recorded value is held against the value of a run.
enum class Rule {
    Same,    // the same text
    Within,  // every word of the run's value is among the recorded words (a list of types)
    Identity // the same invariant, each read as every record's identity of an invariant is
};

// Whether a run with value `wanted` may take files recorded with `recorded`.
bool agrees(Rule rule, const std::string& recorded, const std::string& wanted);

// A parameter or command through which the user sets a setting, and (for the table tests) the
// command lines that give the setting another value than the one a fresh start has.
struct Control {
    std::string name;
    std::vector<std::string> otherValue;
};

// How a reader of a record puts a recorded value in force again, as the lines a search writes for
// it into ".mipf_data" do for the replay of that record.
struct Reapplied {
    // When it is read: as the theory is built (its line stands before "build cy"), by the search
    // (the theory keeps it: it is in force around a reader, which keeps the user's value), on the
    // theory built (a build clears it; it is put before the invariants are collected), or on the
    // invariant selected (its line follows the selection: the search's own set-up reads it).
    enum class Stage { Build, Search, Theory, Selected };
    Stage stage = Stage::Search;
    // Read by the collection of the invariants as well, where it is in force for the search: it
    // numbers them, or decides which are met again.
    bool numbers = false;
    // The value in force now, which a reader keeps for the user.
    std::function<std::string()> held;
    // The value put in force; false when it is no value of the setting.
    std::function<bool(const std::string&)> put;
    // The command lines that put it in force in a replay; none where a fresh start has it.
    std::function<std::vector<std::string>(const std::string&)> lines;
};

struct Setting {
    std::string name; // as records and reports name it
    std::vector<Control> controls;
    // Its value now; none when it has none now (no invariant selected). Null for a setting the
    // running command itself decides (the command, the types searched): the run gives it.
    std::function<std::optional<std::string>()> current;
    Rule rule = Rule::Same;
    // False while the row's files are not yet compared on it: it changes them all the same.
    bool recorded = true;
    // How a record puts it in force again; none for what no record can set (what the invariant
    // is, the tables of an exceptional invariant, which come from searches made on it).
    std::optional<Reapplied> reapplied = std::nullopt;
};

struct FileGroup {
    Files id;
    std::string name;     // the row's name in docs/Files.md
    std::string files;    // the files, as docs/Files.md names them
    std::string commands; // the commands that write them
    // What a record that does not name a setting says of it: nothing that contradicts the run
    // (false), or that it cannot be told, which differs from every value (true).
    bool unrecordedDiffers = true;
    std::vector<Setting> settings;
    // The parameters and `set`, `start` and `select` commands that leave these files as they are.
    std::vector<std::string> unchanged;
};

const std::vector<FileGroup>& fileGroups();
const FileGroup& fileGroup(Files id);
// The row's setting of that name; null when it has none.
const Setting* findSetting(Files id, const std::string& name);

// The entry of that name; null when there is none.
const RecordEntry* findEntry(const std::vector<RecordEntry>& entries, const std::string& name);

// A record of settings: entries in the order of the row's settings.
class SettingsRecord {
public:
    SettingsRecord() = default;
    explicit SettingsRecord(std::vector<RecordEntry> entries) : entries_(std::move(entries)) {}
    // The recorded settings of the row as they are now; `given` holds the values of those the
    // running command decides. A setting without a value now is left out.
    static SettingsRecord current(Files id, const std::vector<RecordEntry>& given = {});
    // Read from "Name: value" lines; other lines are passed over.
    static SettingsRecord ofLines(const std::string& text);
    // Read from a file of such lines; none when it is not there or cannot be read, and then why
    // in `why` when given.
    static std::optional<SettingsRecord> ofFile(const std::string& file,
                                                std::string* why = nullptr);

    // One "Name: value" line per entry.
    std::string lines() const;
    const std::vector<RecordEntry>& entries() const { return entries_; }
    const RecordEntry* find(const std::string& name) const { return findEntry(entries_, name); }
    void add(RecordEntry entry) { entries_.push_back(std::move(entry)); }

private:
    std::vector<RecordEntry> entries_;
};

// A setting in which files recorded one thing and a run wants another. `unknown` when the
// record does not name it (its recorded value is then empty).
struct RecordDifference {
    RecordEntry recorded;
    RecordEntry wanted;
    bool unknown = false;
};
// The settings of the run's record that the files' record contradicts, by the rules of the row.
std::vector<RecordDifference> differences(Files id, const SettingsRecord& files,
                                          const SettingsRecord& run);
// "RECORD records a RUN with <recorded values>; THIS is with <values now>", and the same for
// settings the record does not name. `run` says what wrote the files ("search", "run"), `self`
// what compares ("this one", "this scan").
std::string differenceStatement(const std::string& record, const std::string& run,
                                const std::string& self,
                                const std::vector<RecordDifference>& differences);
// What becomes of the files of another RUN moved aside with `suffix` appended, and how to go on
// with that run instead: the end of the line that says why they are, and a line more.
std::string movedAsideText(const std::string& run, const std::string& suffix);
// Why the files whose record is `record` are moved aside with `suffix` appended: the statement
// above, and what becomes of them.
std::string differenceReport(const std::string& record, const std::string& run,
                             const std::vector<RecordDifference>& differences,
                             const std::string& suffix);

// Whether a setting of the generic search decides which candidates it finds and on which
// invariant: all of its row but those of the tadpole solver, which only the scan of the
// candidates applies. Candidates found under one value are no search's under another.
bool decidesCandidates(const std::string& name);
// Whether a setting's value is read from the current invariant (the switches it was collected
// with, its exceptional tables, what it is) rather than from the settings in force.
bool readFromInvariant(const std::string& name);

// The settings that a search's record holds and that the invariant, its numbering or the search's
// lines depend on (those that decide its candidates) and that a record can put in force again:
// every reader of the record takes them from it, and ".mipf_data" writes their lines. In the
// order of the generic search's row.
std::vector<const Setting*> settingsTakenFromRecords();

} // namespace filesettings
