// The store of named bulk invariants and the current invariant. Storing finds an equal stored
// invariant through an index of the normal forms, so that a long search does not compare each
// new invariant with every stored one field by field; the first equal record in store order
// still wins.
#include "modular/Invariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "lie/Galois.h"
#include "modular/InvariantsInternal.h"
#include "modular/Modular.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace invariants_internal;

namespace {

// ---- Parameters ----

struct ParameterBinding {
    const char* name;
    int fallback; // the value while the parameter is not bound
};

constexpr std::array<ParameterBinding, 13> parameterBindings{{
    {"Selection automorphism", 0},
    {"Selection symmetric", 0},
    {"Selection extension", 0},
    {"Reject permutations", 1},
    {"MIPF random", 0},
    {"Invariant info_level", 0},
    {"Invariant max_display", 100},
    {"Invariant statistics", 0},
    {"Autostore", 0},
    {"Reject info", 0},
    {"loop start", 0},
    {"loop end", 2000000000},
    {"ZNX_VERSION", 0},
}};

std::array<int*, parameterBindings.size()> boundParameters{};
std::array<int, parameterBindings.size()> unboundValues = [] {
    std::array<int, parameterBindings.size()> values{};
    for (std::size_t k = 0; k < parameterBindings.size(); k++)
        values[k] = parameterBindings[k].fallback;
    return values;
}();

int* parameterSlot(Par p) {
    const auto k = static_cast<std::size_t>(p);
    return boundParameters[k] ? boundParameters[k] : &unboundValues[k];
}

// ---- The store ----

constexpr int LoopEndDefault = 2000000000;

// Records in store order; the store owns them.
std::vector<std::unique_ptr<BulkInvariant>> stored;
BulkInvariant* firstBulkInvariant = nullptr;
// The number of the next automatic name, past every number a stored name of that form took.
int NameCount = 0;
// Automatic names handed out.
int AutomaticNames = 0;
int TotalMIPFCount = 0;
// Stores told to the user.
int Announcements = 0;

// The store as the outermost guard found it, for a stop to bring back: its counts, and its
// records once the command empties it.
struct StoreBefore {
    std::size_t records = 0;
    int names = 0;
    int automatic = 0;
    int checked = 0;
    int announcements = 0;
    bool emptied = false;
    std::vector<std::unique_ptr<BulkInvariant>> kept;
};
std::optional<StoreBefore> before;
int openGuards = 0;
// The answer "Stop" leaves the command for a nested terminal loop without ending its guards: the
// outermost one then does what it does at its end.
std::optional<UndoneAtStop> guardsAtStop;

// Stored records by the hash of their normal form, each list in store order. Records join the
// index at the next look-up, so that a record appended empty and filled by its caller is found
// with what it holds then.
std::unordered_map<std::uint64_t, std::vector<BulkInvariant*>> byForm;
std::size_t indexed = 0;
std::vector<std::uint64_t> hashes; // of the indexed records, in store order

std::unique_ptr<BulkInvariant> LocalBulk;
std::unique_ptr<BulkInvariant> DummyBulk;
BulkInvariant* CurrentBulk = nullptr;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Equal for invariants that compare equal: a row's labels enter as a sum, so neither their
// order nor the normal form's row clearing changes it, while repetitions do.
std::uint64_t formHash(BulkInvariant* bi) {
    adjustBulkInvariant(bi);
    std::uint64_t h = mix(static_cast<std::uint64_t>(bi->Nprimaries) + 1);
    for (int i = 0; i < bi->Nprimaries; i++) {
        std::uint64_t row = (static_cast<std::uint64_t>(bi->multiplicity[i]) << 32) ^
                            static_cast<std::uint32_t>(bi->orbitlength[i]);
        for (int k = 0; k < bi->orbitlength[i]; k++) {
            const std::uint64_t x =
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bi->orbits[i][k])) + 1) *
                0x9e3779b97f4a7c15ULL;
            row += x ^ (x >> 31);
        }
        h = (h ^ row) * 0x100000001b3ULL;
    }
    return mix(h);
}

void indexRecord(BulkInvariant* bi, std::uint64_t h) {
    hashes.push_back(h);
    byForm[h].push_back(bi);
    indexed++;
}

void indexPendingRecords() {
    while (indexed < stored.size()) {
        BulkInvariant* bi = stored[indexed].get();
        indexRecord(bi, formHash(bi));
    }
}

// The first stored record that is bi, whose normal form has the hash h: by identity, the same
// matrix told over the same group, as several groups may give one matrix with other orientifolds.
BulkInvariant* firstEqualStored(BulkInvariant* bi, std::uint64_t h, Sameness same) {
    indexPendingRecords();
    auto bucket = byForm.find(h);
    if (bucket == byForm.end())
        return nullptr;
    for (BulkInvariant* candidate : bucket->second)
        if (compareBulkInvariants(bi, candidate) == 0 &&
            (same == Sameness::Matrix || sameToldGroup(bi, candidate)))
            return candidate;
    return nullptr;
}

void append(std::unique_ptr<BulkInvariant> bi) {
    bi->next = nullptr;
    if (stored.empty())
        firstBulkInvariant = bi.get();
    else
        stored.back()->next = bi.get();
    stored.push_back(std::move(bi));
}

void ensureWorkingRecords() {
    if (!LocalBulk)
        LocalBulk.reset(allocNewBulkInvariant(nullptr));
    if (!DummyBulk)
        DummyBulk.reset(allocNewBulkInvariant(nullptr));
    if (!CurrentBulk)
        CurrentBulk = LocalBulk.get();
}

bool isWorkingRecord(const BulkInvariant* bi) {
    return bi == LocalBulk.get() || bi == DummyBulk.get();
}

// The current invariant moves into the local record before a stored record that holds it goes:
// it stays what it was, as the caches stamped with it assume.
void keepCurrentInvariant() {
    if (CurrentBulk == LocalBulk.get())
        return;
    // Nothing of what the local record held stays: a copy of an exceptional invariant leaves the
    // simple-current data, and with them the number, of the record it lands on.
    resetBulkInvariant(LocalBulk.get());
    copyBulkInvariant(LocalBulk.get(), CurrentBulk);
    CurrentBulk = LocalBulk.get();
}

void forgetIndex() {
    byForm.clear();
    hashes.clear();
    indexed = 0;
}

// The stored records go, from the last towards the first; those a guard found are set aside for
// it the first time.
void emptyStore() {
    ensureWorkingRecords();
    keepCurrentInvariant();
    if (before && !before->emptied) {
        before->emptied = true;
        while (stored.size() > before->records)
            stored.pop_back();
        before->kept = std::move(stored);
        stored.clear();
    }
    while (!stored.empty())
        stored.pop_back();
    firstBulkInvariant = nullptr;
    forgetIndex();
}

// The store as the guard found it, with its numbering; true when the user was told of what
// changed (an emptying or a store).
bool restoreStore(StoreBefore& found) {
    const bool told = found.emptied || Announcements != found.announcements;
    if (found.emptied) {
        emptyStore();
        stored = std::move(found.kept);
        for (std::size_t k = 0; k < stored.size(); k++)
            stored[k]->next = k + 1 < stored.size() ? stored[k + 1].get() : nullptr;
        firstBulkInvariant = stored.empty() ? nullptr : stored.front().get();
    }
    const bool changed = found.emptied || stored.size() > found.records;
    while (stored.size() > found.records)
        removeLastBulkInvariant();
    NameCount = found.names;
    AutomaticNames = found.automatic;
    TotalMIPFCount = found.checked;
    return changed && told;
}

void passNamesInUse() {
    while (findNamedBulkInvariant(automaticInvariantName(NameCount).c_str()))
        NameCount++;
}

// The numbers a stored record goes by: those of the invariant it holds, the number that builds it
// again, however it was stored (by hand, under a name or not, "Autostore" on or off). The diagonal
// invariant's are 0. A record no number builds (an exceptional invariant, an operation's result)
// has none.
struct Numbers {
    int identifier;
    int subgroup;
};

Numbers numbersOfStore(const BulkInvariant* bi) {
    if (bi->simpleCurrentInvariant != 1)
        return {-1, currentSubgroupLabel()};
    if (bi->trivial)
        return {0, 0}; // the trivial subgroup's, the first of every scan
    if (!bi->MD || bi->MD->MIPF_id < 0)
        return {-1, currentSubgroupLabel()};
    return {bi->MD->MIPF_id, bi->MD->Subgroup_id};
}

// A search's candidate is stored under the automatic name of its number. Where a record of
// another kind holds that name (the user's, a hand store, an operation's result), the candidate
// takes the first of that name with "_1", "_2", ... that is free, and still goes by its number.
std::string candidateName(int number) {
    const std::string name = automaticInvariantName(number);
    if (!findNamedBulkInvariant(name.c_str()))
        return name;
    for (int k = 1;; k++) {
        std::string other = name + "_" + std::to_string(k);
        if (!findNamedBulkInvariant(other.c_str()))
            return other;
    }
}

// The numbering a record was numbered in is the one in force: the same switches and chiral
// algebra requirements, the same subgroup start. A number of another numbering is another
// invariant's.
bool numberedAsNow(const SCData* md) {
    int start = -1, count = -1;
    numberingStart(&start, &count);
    return md->SymmetryRequired == param(Par::SelectionSymmetric) &&
           md->Automorphism == param(Par::SelectionAutomorphism) &&
           md->Extension == param(Par::SelectionExtension) &&
           md->RejectPermutations == param(Par::RejectPermutations) &&
           md->AlgebraRestrictions == algebraRestrictionsSet() && md->StartSubgroup == start &&
           md->StartCount == count;
}

void announceStored(const BulkInvariant* bi, const std::string& name) {
    Announcements++;
    if (bi->trivial)
        Print("Diagonal invariant stored as \"%s\"\n", name.c_str());
    else
        Print("Modular invariant stored as \"%s\"\n", name.c_str());
}

void announcePresent(const BulkInvariant* found) {
    char text[64];
    std::snprintf(text, sizeof text, " %-15s", found->name.c_str());
    PrintNoRepeat("This invariant is already present as", text);
}

} // namespace

// ============================================================ Shared with the other files

namespace invariants_internal {

int param(Par p) {
    return *parameterSlot(p);
}

void setParam(Par p, int value) {
    *parameterSlot(p) = value;
}

void bindParameters() {
    for (std::size_t k = 0; k < parameterBindings.size(); k++)
        if (InternalParameter* ip = findInternalParameter(parameterBindings[k].name))
            boundParameters[k] = &ip->value;
}

BulkInvariant* getFirstBulkInvariant() {
    return firstBulkInvariant;
}

int takeAutomaticNumber() {
    passNamesInUse();
    AutomaticNames++;
    return NameCount++;
}

int& totalMIPFCount() {
    return TotalMIPFCount;
}

BulkInvariant* storeNumberedCandidate(BulkInvariant* bi, int notify) {
    return storeRecord(nullptr, bi, 1, notify, true, StoreOf::Result, Sameness::Matrix);
}

BulkInvariant* storeOwnedBulkInvariant(const char* name, std::unique_ptr<BulkInvariant>& record,
                                       int notify) {
    BulkInvariant* bi = record.get();
    BulkInvariant* result = storeBulkInvariant(name, bi, 0, notify);
    if (result == bi)
        record.release(); // the store has taken it
    return result;
}

} // namespace invariants_internal

// ============================================================ Start-up and storing

std::string automaticInvariantName(int number) {
    return "Invariant_" + std::to_string(number);
}

void initializeInvariants() {
    bindParameters();
    prepareMIPFSelection();
    ensureWorkingRecords();
    CurrentBulk = LocalBulk.get();
    setAcceptCandidateInvariant(acceptCandidateInvariant);
}

BulkInvariant* storeBulkInvariant(const char* name, BulkInvariant* bi, int copy, int notify) {
    return invariants_internal::storeRecord(name, bi, copy, notify, false);
}

void storeBeginningInvariant(BulkInvariant* bi) {
    invariants_internal::storeRecord(nullptr, bi, 1, 0, false, StoreOf::Beginning);
}

// A search's candidate (Autostore on) is stored under its number.
BulkInvariant* invariants_internal::storeRecord(const char* name, BulkInvariant* bi, int copy,
                                                int notify, bool candidate, StoreOf what,
                                                Sameness same) {
    if (!bi)
        return nullptr;
    ensureWorkingRecords();
    // The store holds whole invariants: rows a primary selection left out are built first, and
    // an invariant is looked up by what it is.
    std::unique_ptr<BulkInvariant> whole;
    BulkInvariant* form = wholeInvariant(bi, whole);
    adjustBulkInvariant(form);
    if (name && findNamedBulkInvariant(name)) {
        Alert("storeBulkInvariant", 0, 100302, "Name \"%s\n already in use", name);
        return nullptr;
    }
    // After a stop nothing is stored. Under a guard the guard commits what was stored; a store
    // alone is the command's result, committed here.
    CommittedResult result;
    if (what == StoreOf::Result && (openGuards > 0 ? stopSignal != 0 : !result.commit()))
        return nullptr;
    const std::uint64_t h = formHash(form);
    if (BulkInvariant* found = firstEqualStored(form, h, same)) {
        if (notify == 1)
            announcePresent(found);
        return found;
    }
    std::string chosen;
    Numbers numbers = numbersOfStore(bi);
    if (name) {
        chosen = name;
    } else if (candidate) {
        numbers = {bi->MD->MIPF_id, bi->MD->Subgroup_id};
        chosen = candidateName(numbers.identifier);
        NameCount = std::max(NameCount, numbers.identifier + 1);
        AutomaticNames++;
    } else {
        chosen = automaticInvariantName(takeAutomaticNumber());
    }
    BulkInvariant* entry = bi;
    // A working record of the store stays where it is; the store keeps a copy of it.
    const bool kept = copy == 1 || isWorkingRecord(bi);
    if (kept && whole) {
        whole->name = chosen;
        entry = whole.get();
        append(std::move(whole));
    } else if (kept) {
        std::unique_ptr<BulkInvariant> made = newCopyOfBulkInvariant(chosen.c_str(), bi);
        entry = made.get();
        append(std::move(made));
    } else {
        if (whole)
            copyBulkInvariant(bi, whole.get());
        append(std::unique_ptr<BulkInvariant>(bi));
        bi->name = chosen;
    }
    indexRecord(entry, h); // the look-up above indexed every record before it
    entry->MD->MIPF_id = numbers.identifier;
    entry->MD->Subgroup_id = numbers.subgroup;
    entry->numberedBySearch = candidate;
    if (notify == 1)
        announceStored(bi, chosen);
    return bi;
}

void resetInvariantStore() {
    NameCount = AutomaticNames = TotalMIPFCount = 0;
    clearPrimarySelection();
    emptyStore();
    setParam(Par::LoopStart, 0);
    setParam(Par::LoopEnd, LoopEndDefault);
}

void permutationRejectionChanged() {
    if (NameCount == 0)
        return;
    if (!getBackground())
        Print("Resetting invariant storage\n");
    resetInvariantStore();
}

void AutostoreChanged() {
    if (param(Par::Autostore) != 1)
        return;
    resetInvariantStore();
    Print("Resetting invariant storage\n");
    storeBeginningInvariant(CurrentBulk);
}

// ============================================================ The current invariant

BulkInvariant** getCurrentBulk() {
    ensureWorkingRecords();
    return &CurrentBulk;
}

int TotalInvariants() {
    return AutomaticNames;
}

int automaticNumbersEnd() {
    return NameCount;
}

BulkInvariant* getDummyBulk() {
    ensureWorkingRecords();
    return DummyBulk.get();
}

BulkInvariant* getLocalBulk() {
    ensureWorkingRecords();
    return LocalBulk.get();
}

int setCurrentBulkInvariant(BulkInvariant* bi) {
    CurrentBulk = bi;
    bulkInvariantChanged();
    return 0;
}

// The same whole invariant told as the same kind: what rests on the invariant (its orientifolds,
// boundaries, fixes) holds for either record, whatever number, name or truncated rows the
// record brought along.
bool isInvariantInForce(BulkInvariant* bi) {
    ensureWorkingRecords();
    BulkInvariant* current = CurrentBulk;
    if (bi == current)
        return true;
    if (bi->trivial != current->trivial ||
        bi->simpleCurrentInvariant != current->simpleCurrentInvariant ||
        bi->conjugation != current->conjugation)
        return false;
    std::unique_ptr<BulkInvariant> wholeNew, wholeCurrent;
    return invariantFingerprint(wholeInvariant(bi, wholeNew)) ==
           invariantFingerprint(wholeInvariant(current, wholeCurrent));
}

namespace {

// The invariant in force keeps its record. Rows a primary selection left out were never used
// (a use rebuilds them whole in place), so they take the view bi has; whole rows stay, as the
// boundaries and amplitudes in force were computed from them.
void takeRowsOf(BulkInvariant* bi) {
    BulkInvariant* current = CurrentBulk;
    if (bi == current || !current->simpleCurrentInvariant || !rowsAreTruncated(current))
        return;
    if (rowsAreTruncated(bi)) {
        makeSimpleCurrentBulkInvariant(current);
        return;
    }
    layOutSimpleCurrentRows(current);
    current->truncated = 0;
}

} // namespace

int selectBulkInvariant(BulkInvariant* bi, bool asLocalCopy) {
    if (isInvariantInForce(bi)) {
        takeRowsOf(bi);
        return 0;
    }
    // The local record takes nothing of what it held: a copy of an exceptional invariant leaves
    // the simple-current data of the record it lands on.
    if (asLocalCopy && bi != LocalBulk.get()) {
        resetBulkInvariant(LocalBulk.get());
        copyBulkInvariant(LocalBulk.get(), bi);
        bi = LocalBulk.get();
    }
    setCurrentBulkInvariant(bi);
    return 1;
}

bool diagonalInvariantInForce() {
    std::unique_ptr<BulkInvariant> diagonal(allocNewBulkInvariant(nullptr));
    setDiagonalInvariant(diagonal.get());
    return isInvariantInForce(diagonal.get());
}

void resetCurrentBulkToDiagonal() {
    ensureWorkingRecords();
    setDiagonalInvariant(LocalBulk.get());
    setCurrentBulkInvariant(LocalBulk.get());
    generateDiagonalSelectionWarning();
}

// ============================================================ Walks of the store

BulkInvariant* getLastBulkInvariant() {
    return stored.empty() ? nullptr : stored.back().get();
}

BulkInvariant* locateBulkInvariant(BulkInvariant* bi) {
    return firstEqualStored(bi, formHash(bi), Sameness::Identity);
}

// The record the search stored as invariant n, or one that goes by the automatic name of its own
// number (the diagonal invariant's "Invariant_0"), numbered as the search numbers now.
BulkInvariant* invariants_internal::findNumberedBulkInvariant(int n) {
    if (n < 0)
        return nullptr;
    const std::string name = automaticInvariantName(n);
    for (const auto& bi : stored)
        if (bi->simpleCurrentInvariant == 1 && bi->MD->MIPF_id == n &&
            (bi->numberedBySearch || bi->name == name) && numberedAsNow(bi->MD))
            return bi.get();
    return nullptr;
}

BulkInvariant* findNamedBulkInvariant(const char* name) {
    if (!name)
        return nullptr;
    for (const auto& bi : stored)
        if (bi->name == name)
            return bi.get();
    return nullptr;
}

BulkInvariant* addNewBulkInvariantToStorage(const char* name) {
    if (!name) {
        Alert("addNewBulkInvariantToStorage", 0, 212404, "Unexpected NULL name");
        return nullptr;
    }
    std::unique_ptr<BulkInvariant> bi(allocNewBulkInvariant(name));
    BulkInvariant* entry = bi.get();
    append(std::move(bi));
    return entry;
}

int removeLastBulkInvariant() {
    if (stored.empty())
        return 0;
    const bool several = stored.size() >= 2;
    if (stored.back().get() == CurrentBulk)
        keepCurrentInvariant();
    if (indexed == stored.size()) {
        auto bucket = byForm.find(hashes.back());
        bucket->second.pop_back();
        if (bucket->second.empty())
            byForm.erase(bucket);
        hashes.pop_back();
        indexed--;
    }
    stored.pop_back();
    if (stored.empty())
        firstBulkInvariant = nullptr;
    else
        stored.back()->next = nullptr;
    return several ? 1 : 0;
}

namespace {

void closeOutermostGuard(bool keep) {
    openGuards = 0;
    StoreBefore found = std::move(*before);
    before.reset();
    if (keep)
        return;
    if (restoreStore(found))
        Print("The invariant store is left as it was before the command: it was stopped\n");
}

} // namespace

StoredUnlessStopped::StoredUnlessStopped() {
    if (openGuards++ > 0)
        return;
    outermost_ = true;
    before = StoreBefore{};
    before->records = stored.size();
    before->names = NameCount;
    before->automatic = AutomaticNames;
    before->checked = TotalMIPFCount;
    before->announcements = Announcements;
    guardsAtStop.emplace([this] { closeOutermostGuard(kept_); });
}

bool StoredUnlessStopped::commit() {
    if (!outermost_)
        return stopSignal == 0;
    if (!kept_ && result_.commit())
        kept_ = true;
    return kept_;
}

StoredUnlessStopped::~StoredUnlessStopped() {
    if (--openGuards > 0)
        return;
    guardsAtStop.reset();
    closeOutermostGuard(kept_ || !stopSignal);
}

void freeAllBulkInvariants() {
    emptyStore();
}

void printBulkInvariantPointers() {
    ensureWorkingRecords();
    std::printf("Local bulk: %p\n", static_cast<void*>(LocalBulk.get()));
    std::printf("Current bulk: %p\n", static_cast<void*>(CurrentBulk));
    std::printf("First bulk: %p\n", static_cast<void*>(firstBulkInvariant));
    for (BulkInvariant* bi = firstBulkInvariant; bi; bi = bi->next)
        std::printf("Next: %p\n", static_cast<void*>(bi));
}
