// What a search's record names, read whole by every reader of it. A generic search writes two
// records of the invariant it searched: the commands of ".mipf_data" that rebuild the theory and
// the invariant (a block per run, each ending with "spectrum_action") and the settings of
// ".settings". A scan of the search's lines, the instanton scan and the model browser read both
// into one state, put that state in force before they build the theory and select the invariant,
// as the replay of the record does, and keep the user's own settings for after them. What a record
// cannot put in force (what the invariant is, an exceptional invariant's tables) is compared.
#pragma once

#include "search/CollectionRecords.h"
#include "search/FileSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UndoneAtStop;

struct RecordedSearch {
    // The files read: the ".mipf_data" whose last block selecting the invariant is taken, and the
    // ".settings" beside the search's files; empty where there is none.
    std::string record, settingsFile;
    // A block of the record selects the invariant, or the settings name its collection.
    bool recorded = false;
    // The ".mipf_data" is there and cannot be read.
    bool unreadable = false;
    // The switches the invariant was collected with (a switch a block does not set was off), and
    // "Reject permutations" as the block leaves it after the selection: the value its search
    // listed the orientifolds under. Without a record, those a scan collects with where nothing
    // says otherwise (CollectionSwitches::scanDefault, as lookUpRecordedSearch gives them).
    CollectionSwitches switches;
    int listedReject = 1;
    // What the record names the invariant by; none in a record written before records did.
    std::optional<InvariantIdentity> identity;
    // The values of the settings taken from records (settingsTakenFromRecords) that the record
    // holds: those a block states, and the others of ".settings".
    std::vector<filesettings::RecordEntry> values;
    // The values a block states after its selection line: those in force for the search where
    // they were not the ones the invariant was numbered under (a subgroup start set after it).
    std::vector<filesettings::RecordEntry> afterSelection;
    // "ZNX_VERSION" as the block sets it after the build, where it does: the orientifolds and the
    // invariant's group are made under the parameter in force.
    std::optional<int> orderingAfterBuild;
    // A block written before records named the invariant (an earlier version's): no identity and
    // no subgroup start on its lines.
    bool earlierVersion = false;
    // Such a block of a search that followed a collection, as its lines say ("set autostore on")
    // or the four digits of its file's number (more than 999 invariants stored).
    bool afterCollection = false;
    // Such a block says "set ZNX_VERSION on" after the build, as that version wrote it both for a
    // theory built in the older ordering and for one switched to it after its build, and no line
    // before the build says which (nor the older ordering in force as it is read).
    bool orderingUntold = false;
    // The ".settings" read beside a ".mipf_data" names another invariant than the block taken
    // (none of the number's blocks is the one it names).
    bool settingsOfOtherInvariant = false;
    // What makes a block of a search unreadable as written (a line of it cut or edited), said by
    // every reader that would take the invariant from it; empty for a whole block.
    std::string damage;
    // What a reader says of the record as it collects the invariants: that there is none, or
    // that it cannot be read.
    std::string note;

    const filesettings::RecordEntry* value(const std::string& name) const;
    bool operator==(const RecordedSearch&) const = default;
};

// The record of invariant `invariant` in the ".mipf_data" file `record` (its last block that
// selects it, or of those the last that names the invariant `settings` names) and in the
// ".settings" file `settings`; either may be empty or absent.
RecordedSearch readRecordedSearch(const std::string& record, const std::string& settings,
                                  int invariant);

// The entry that marks a ".settings" as a scan's own record of its results, written where the
// lines it scanned had no search's record there: it is no search's record of any line.
inline constexpr const char* ScanOwnRecordEntry = "Recorded by";
// Whether the ".settings" file is such a record of a scan's own.
bool scanOwnRecord(const std::string& settings);

// The record of the search whose lines of invariant `invariant` `input` holds (a ".models" file,
// or the ".analysed" its scan completed): its ".mipf_data" of the same name when that selects the
// invariant, with the ".settings" beside the results where that names no other invariant (its
// settingsFile is then that one); without such a ".mipf_data", the ".settings" alone. None where
// neither is there, and a scan's own ".settings" (scanOwnRecord) is none. Known before the theory
// is built.
std::optional<RecordedSearch> ownRecordedSearch(int invariant, const std::string& input);
// The record a reader of invariant `invariant` of the theory built takes where the input has no own
// record (ownRecordedSearch, which the reader looks at first): a ".mipf_data" of that invariant
// beside the input or in the output folder (another search's record of the number tells how it
// numbers the invariants, not what the lines of a file of the user's were found on: its identity
// is not taken) with its ".settings". Without one, the switches a scan collects with where nothing
// says otherwise; said, as a record that cannot be read is.
RecordedSearch lookUpRecordedSearch(int invariant, const std::string& input);

// A record put in force for a reader: the values it holds of the settings the theory build and
// the search read (the ordering of the simple currents, the search limits, the subgroup start,
// ...), with "Autostore" off as the record sets it, the user's own values kept and put back when
// it ends, also at a stop. The values of the theory itself (the collection switches, requirements
// and primary selection), which a build clears, are put on the theory built by putOnTheory.
class RecordInForce {
public:
    explicit RecordInForce(RecordedSearch search);
    ~RecordInForce();
    RecordInForce(const RecordInForce&) = delete;
    RecordInForce& operator=(const RecordInForce&) = delete;

    const RecordedSearch& search() const { return search_; }
    // The values of the theory put in force on the theory just built, before its invariants are
    // collected.
    void putOnTheory() const;
    // The values of the invariant selected (the primary selection) and those the block states
    // after its selection line, put in force once the invariant is selected, as in its replay.
    void putOnSelection();
    // The theory in force was built as the record's values of the build say (its ordering).
    bool builtAsRecorded() const;
    // The values of the theory in force (requirements, primary selection) are the record's.
    bool theoryAsRecorded() const;
    // The current invariant was collected with the record's switches, and the values of the
    // theory in force are the record's.
    bool collectedAsRecorded() const;
    // The settings the record holds that could not be put in force, as "Name value".
    const std::vector<std::string>& notPut() const { return notPut_; }

private:
    void restore();
    RecordedSearch search_;
    std::vector<std::pair<const filesettings::Setting*, std::string>> kept_;
    int autostore_ = -1, ordering_ = -1;
    std::vector<std::string> notPut_;
    bool restored_ = false;
    std::unique_ptr<UndoneAtStop> atStop_;
};

// Steps that make the tensor product of code cy (its levels already valid) the current theory, put
// the values of the theory on it (onTheory) and collect its simple-current invariants; installed
// by the command layer.
using TensorProductBuilder = void (*)(int cy, const std::function<void()>& onTheory);
void setTensorProductBuilder(TensorProductBuilder builder);
TensorProductBuilder tensorProductBuilder();

// The product of code cy built under the record in force, its invariants collected as it says.
// False when no builder is installed.
bool buildRecordedProduct(int cy, const RecordInForce& inForce);
// What the reader says of the record before it takes the invariant: its note, where it has one.
void sayHowRecorded(const RecordedSearch& search);
// The invariants collected again as the record in force says, on the product in force, where
// they are not (said first, as sayHowRecorded says it).
void collectAsRecorded(int cy, const RecordInForce& inForce);
// How the invariant a record names was selected.
enum class RecordedSelection {
    Selected, // the invariant of that number (or the one the record names by it) is current
    Absent,   // the theory has no invariant of that number
    Untold    // an earlier version's record that can name two invariants, and names neither
};
// The invariant of number `invariant` the record names made current. A block of an earlier
// version, which numbered the invariants of a collection as it stored them and said nothing of
// a collection, names either the invariant of that number or the one a collection stores at that
// place (the N-th distinct invariant met): the one the record's settings name, or the one both
// are. Untold, with the refusal in *why naming both and why, where they differ and nothing tells
// which. Selected, the values of the selected invariant are put in force (putOnSelection). Absent
// after a stop, which leaves nothing selected.
RecordedSelection selectRecordedInvariant(int invariant, RecordInForce& inForce,
                                          std::string* why);
// After the selection of the invariant: the orientifolds listed with "Reject permutations" as the
// record leaves it after the invariant's line.
void listOrientifoldsAsRecorded(const RecordedSearch& search);
// Empty when the invariant in force is the one the record names, or the record names none;
// otherwise a statement naming both: "Invariant 31 of 22266 built here has ...; X.mipf_data
// names ...".
std::string builtOtherThanRecorded(const RecordedSearch& search, int code, int invariant);
