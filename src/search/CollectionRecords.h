// The switches that number the simple-current invariants of a theory: "select invariant N" names
// another invariant when they differ. The searches record them (".mipf_data", the invariant line
// of ".stat"), so that files of one name are known to be of the invariant searched.
#pragma once

#include "modular/InvariantIdentity.h"

#include <optional>
#include <string>

struct BulkInvariant;
struct SCData;

struct CollectionSwitches {
    int symmetric = 1, extension = 0, automorphism = 0, reject = 1;
    bool operator==(const CollectionSwitches&) const = default;
    // Those in force for the next collection.
    static CollectionSwitches inForce();
    // What a scan collects with where no record says otherwise: those in force, with invariants
    // symmetric and permutations rejected.
    static CollectionSwitches scanDefault();
    // Those an invariant was collected with.
    static CollectionSwitches of(const SCData& collected);
    // As the parameters are named: "Selection symmetric on, Reject permutations off", with
    // extension and automorphism only when on.
    std::string text() const;
};

// The switches of the last record of a ".mipf_data" file that selects invariant `invariant` (a
// switch the record does not set was off: every version writes those that are on); none when no
// record selects it. unreadable is set when the file is there and cannot be read. listedReject
// gets "Reject permutations" as that record leaves it after the selection: the value its search
// listed the orientifolds under, which is the collection's where the record changes nothing
// there (as every earlier version wrote it). identity gets what that record names the invariant
// by, after its number on the line; none in a record written before it did.
std::optional<CollectionSwitches> recordedCollection(
    const std::string& file, int invariant, bool* unreadable = nullptr, int* listedReject = nullptr,
    std::optional<InvariantIdentity>* identity = nullptr);
// The switches on the invariant line of a quartet search's ".stat"; none without such a line.
std::optional<CollectionSwitches> statCollection(const std::string& file);
// The ".mipf_data" of invariant `invariant` among the files `base` starts the names of (the plain
// one or one of a colour range; a bare name's folder is the working folder; its number in either
// width, the one written now where both stand); empty when there is none.
std::string recordedSwitchesFile(const std::string& base, int invariant);
// The lines of a record that select bi as the theory in force has it: "start subgroup" with the
// start in force ("-1 -1" for none), which numbers the invariants after it, and "select invariant"
// with the number, or the matrix of an invariant without one, followed by the invariant's
// identity, which the command checks. No newline after the last.
std::string invariantSelectionLines(BulkInvariant* bi);
