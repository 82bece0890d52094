// What the files of the invariant store share among themselves: the parameters, the state of the
// selection criteria that the store and the printer read, and the laying out of partner lists.
#pragma once

#include "modular/Invariants.h"

#include <functional>
#include <memory>

namespace invariants_internal {

// The parameters of the store; each reads its built-in default until initializeInvariants has
// bound it, and a value set before then stays with the module.
enum class Par {
    SelectionAutomorphism,
    SelectionSymmetric,
    SelectionExtension,
    RejectPermutations,
    MIPFRandom,
    InfoLevel,
    MaxDisplay,
    Statistics,
    Autostore,
    RejectInfo,
    LoopStart,
    LoopEnd,
    ZNX,
};
int param(Par p);
void setParam(Par p, int value);
void bindParameters();

// The number of fields of the current theory; 0 when there is none.
int theoryPrimaries();

// The part of the selection criteria that the simple-current search reads and advances; the
// criteria file owns it. Lists are the caller's, kept by pointer.
struct SearchCriteria {
    IntegerList* PrimarySelection = nullptr; // the fields invariants are built for; null: all
    int* AutomorphismSelection = nullptr;    // pairs i, j ended by -1
    // Identifiers to visit in increasing order, ended by -1; (-2) all, (-1) none.
    GuardedArray<int> MIPFSelection{"MIPFSelection", &Invariants_alloc};
    int NextSelectedMIPF = 0;
    int AutoSelectionNumber = 0; // the n-th candidate of a subgroup; 0 asks the user
    char* LoopCommand = nullptr;
    std::function<bool(int)> SubgroupsListed;
    int SubgroupStart = -1;
    int ScanMIPFCountStart = -1;
    int PerformSubgroupSelection = 0;
    int SubgroupSelectionCount = 0;
    int SubgroupLabel = -1; // of the subgroup being scanned; -1 outside scans
};
SearchCriteria& searchCriteria();

int currentSubgroupLabel();
// 1 when any list of required or forbidden currents is set.
int algebraRestrictionsSet();
void clearPrimarySelection();
// Gives the MIPF selection list its first room, once.
void prepareMIPFSelection();
// The MIPF selection becomes (-1): nothing to visit.
void clearMIPFSelection();

// Candidates of the search that passed the criteria since the store was last reset.
int& totalMIPFCount();

// The store in its order, and the automatic numbers it hands out: a number whose name is in use
// (a name the user gave) is passed over, so that no name is handed out twice.
BulkInvariant* getFirstBulkInvariant();
int takeAutomaticNumber();
// The stored record that the number n reaches: the one the search stored as invariant n, or one
// that goes by the automatic name of its own number, numbered under the switches, chiral algebra
// requirements and subgroup start in force. Null when none is: the number then builds it.
BulkInvariant* findNumberedBulkInvariant(int n);
// The subgroup start a scan numbers from now ("start subgroup i j"): -1 each when none is in
// force, or one that numbers as a scan from the first subgroup does (0 0).
void numberingStart(int* subgroup, int* count);

// The store's part of storing: record goes into the store when it is new (the pointer is then
// empty); otherwise it stays with the caller. The result is storeBulkInvariant's.
BulkInvariant* storeOwnedBulkInvariant(const char* name, std::unique_ptr<BulkInvariant>& record,
                                       int notify);
// The search's candidate with "Autostore" on, stored as a copy under the automatic name of its
// number, with that number.
BulkInvariant* storeNumberedCandidate(BulkInvariant* bi, int notify);
// What a store is to the command making it: its result, which a stop before it keeps out, or the
// record a theory begins with, which no command makes.
enum class StoreOf { Result, Beginning };
// What makes a stored record the one being stored ("already present"): the same matrix told over
// the same group, or the matrix alone for a search's candidates, which meet one invariant again
// under each group and X matrix that give its matrix and store it once.
enum class Sameness { Identity, Matrix };
// storeBulkInvariant, with candidate saying whether bi is that candidate.
BulkInvariant* storeRecord(const char* name, BulkInvariant* bi, int copy, int notify,
                           bool candidate, StoreOf what = StoreOf::Result,
                           Sameness same = Sameness::Identity);
// The one alert of a partner area that is too small.
void reportStorageOverflow(const char* routine, int position);

// Lays partner lists one after another into the partner area of a record whose rows have been
// allocated; a list that does not fit is reported once and not written.
class RowWriter {
public:
    RowWriter(BulkInvariant* bi, const char* routine, int position = 0)
        : bi_(bi), routine_(routine), position_(position) {}
    // Places count labels as the list of row i; orbitlength and multiplicity are the caller's.
    // A row without labels gets no list.
    bool put(int i, const int* labels, int count);
    bool overflowed() const { return overflow_; }
    int used() const { return used_; }

private:
    BulkInvariant* bi_;
    const char* routine_;
    int position_;
    int used_ = 0;
    bool overflow_ = false;
};

// What allocNewBulkInvariant and copyBulkInvariant make together, without laying out the
// diagonal invariant first.
std::unique_ptr<BulkInvariant> newCopyOfBulkInvariant(const char* name, const BulkInvariant* bi);
// A record with its simple-current data prepared and no rows yet, for a builder to lay out.
std::unique_ptr<BulkInvariant> newRecordWithoutRows();

// Room for Np rows and orbitspace partners, as allocBulkInvariantData gives it, not cleared.
void sizeBulkInvariantData(BulkInvariant* bi, int Np, int orbitspace);

// Where a current takes a field, and the monodromy charge of a field under a current (reduced,
// in [0, 1), a result the next call may overwrite): what simpleFusion and simpleCurrentCharge
// give, read off a table of the caller's.
struct CurrentTable {
    std::function<int(int current, int field)> act;
    std::function<const rat*(int current, int field)> charge;
};

// The rows of the simple-current invariant of bi's group and X matrix, for every field; with a
// table, the actions and charges are read off it.
void layOutSimpleCurrentRows(BulkInvariant* bi);
void layOutSimpleCurrentRows(BulkInvariant* bi, const CurrentTable& t);

// MD's group becomes that of the n currents listed (a closed subgroup), with the current of each
// element and the element of each current.
void mapGroupOfCurrents(SCData* MD, int* currents, int n);

// An X matrix over made's group whose simple-current invariant is target, found by trying them
// all, each laid out with the actions and charges of table; made then holds that invariant.
// False when none is, or while a search is running.
bool xMatrixOfGroup(BulkInvariant* made, BulkInvariant* target, const CurrentTable& table);

// The invariant of the numbering that is target, the first its scan reaches (over a group
// mayGive accepts, with an X matrix mayBe accepts before its rows are laid out), laid out in made
// with the actions and charges of table. False when none is, after a stop, or while a search is
// running.
bool numberedInvariantOf(BulkInvariant* made, BulkInvariant* target,
                         const std::function<bool(const int* generators, int count)>& mayGive,
                         const std::function<bool(SCData* MD)>& mayBe, const CurrentTable& table);

// The trivial group with its kernels, each holding the vacuum alone.
void makeTrivialGroup(SCData* md);

// The analysis callback of the search in progress, run on one candidate.
int runAnalysis(SCData* MD);
// The subgroup being searched is sampled at random.
void setRandomization();

// Sorts the first size labels of a list in place.
void sortLabels(int* list, int size);

} // namespace invariants_internal
