// The simple-current invariant search: every subgroup of the center (up to the theory's
// symmetries), every admissible X matrix of it, and the analysis of each candidate against the
// selection criteria, which numbers it, stores it or makes it current and may run the loop
// command on it. Scans, collections, the choice of one invariant of a subgroup and the building
// of an invariant from its number all run through here.
#include "modular/Invariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/InvariantsInternal.h"
#include "modular/Modular.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace invariants_internal;

namespace {

SC_ANALYSE MIPF_analysis_fcn = computeInvariant;
int Randomization = 0;
int SelectCurrentBulk = 0;
// Set while an invariant is built by number apart from the current one.
bool BuildApart = false;
int ScanMIPFCount = 0;
// Set when a scan of the center visited every subgroup to the end, and when a stop ended it.
bool scanCompleted = false;
bool scanStopped = false;
// Set when the candidate asked for by number became the current invariant.
int BuiltByNumber = 0;

std::unique_ptr<BulkInvariant> TempBulk;
// The record of one-subgroup searches without a record of their own, the record of the scan over
// all subgroups and that of the generic group search.
std::unique_ptr<SCData> subgroupRecord;
std::unique_ptr<SCData> scanRecord;
std::unique_ptr<SCData> genericRecord;

SearchCriteria& criteria() {
    return searchCriteria();
}

// A loop command runs inside the X loops of a search. A search it started would overwrite the
// records, the candidate and the subgroup list that the running one goes on with. The answer
// "Stop" to a question ends the loops too: the nested terminal loop may search again.
bool insideLoops = false;

class LoopsRunning {
public:
    LoopsRunning() { insideLoops = true; }
    ~LoopsRunning() { insideLoops = false; }
    LoopsRunning(const LoopsRunning&) = delete;
    LoopsRunning& operator=(const LoopsRunning&) = delete;

private:
    UndoneAtStop atStop{[] { insideLoops = false; }};
};

bool nestedSearch(const char* routine) {
    if (!insideLoops)
        return false;
    Alert(routine, 9, 100201, "A simple-current search is running; no second one is started");
    return true;
}

int infoLevel() {
    return param(Par::InfoLevel);
}

// A rejection or a step of the analysis, told from info level 4 on.
int tell(const char* text, int rc) {
    return invariantSelectionInformation(text, rc);
}

SCData* recordOf(std::unique_ptr<SCData>& record) {
    if (!record)
        record = std::make_unique<SCData>();
    return record.get();
}

BulkInvariant* candidate() {
    if (!TempBulk)
        TempBulk.reset(allocNewBulkInvariant("temp"));
    return TempBulk.get();
}

// The candidate lends the search's record; before a search writes into that record again, a
// current candidate moves into the local record, so the current invariant stays what it was.
void releaseCurrentCandidate() {
    BulkInvariant** current = getCurrentBulk();
    if (!TempBulk || *current != TempBulk.get())
        return;
    copyBulkInvariant(getLocalBulk(), TempBulk.get());
    *current = getLocalBulk();
}

void clearRecord(SCData* MD) {
    if (MD->sg && MD->sg_was_allocated)
        DG_freeSubgroup(MD->sg);
    MD->sg = nullptr;
    MD->sg_was_allocated = 0;
    MD->dg = DG_trivial();
    MD->PermutationFunction = nullptr;
    MD->CurrentCurrentCharge = nullptr;
    MD->CurrentWeight = nullptr;
    MD->DataPointer = nullptr;
    MD->ChargeMapAvailable = 0;
    MD->MIPF_id = MD->Subgroup_id = -1;
    MD->StartSubgroup = MD->StartCount = -1;
    MD->Ngen = 0;
    MD->AutoSelect = -1;
    MD->SymmetryRequired = MD->Automorphism = MD->Extension = 0;
    MD->RejectPermutations = MD->AutoStore = MD->AlgebraRestrictions = 0;
    MD->KernelSize = 1;
    MD->Symmetric = 1;
    MD->loopsize = MD->stabsize = MD->SelectionCount = 0;
}

// The criteria in force when the invariant is generated.
void recordCriteria(SCData* MD) {
    MD->SymmetryRequired = param(Par::SelectionSymmetric);
    MD->Automorphism = param(Par::SelectionAutomorphism);
    MD->Extension = param(Par::SelectionExtension);
    MD->RejectPermutations = param(Par::RejectPermutations);
    MD->AutoStore = param(Par::Autostore);
    MD->AlgebraRestrictions = algebraRestrictionsSet();
}

void startSubgroupLoops(SCData* MD) {
    MD->AutoSelect = -1;
    criteria().SubgroupSelectionCount = 0;
    Randomization = 0;
}

// Each required pair (i, j): the first partner of i is j.
bool pairingsHold(SCData* MD) {
    const int* pairs = criteria().AutomorphismSelection;
    if (!param(Par::SelectionAutomorphism) || !pairs)
        return true;
    for (const int* p = pairs; p[0] != -1; p += 2)
        if (getRightField(MD, p[0]) != p[1])
            return false;
    return true;
}

int displaySize() {
    const IntegerList* selection = criteria().PrimarySelection;
    return selection ? selection->cnt + 1 : theoryPrimaries();
}

// Subgroup selection: the n-th candidate when a number is set; otherwise a cyclic group's only
// candidate, or the user's answer.
int chooseInSubgroup(SCData* MD, BulkInvariant* temp) {
    makeSimpleCurrentBulkInvariant(temp);
    MD->MIPF_id = MD->Subgroup_id = MD->StartSubgroup = MD->StartCount = -1;
    const int count = criteria().SubgroupSelectionCount;
    if (criteria().AutoSelectionNumber != 0)
        return criteria().AutoSelectionNumber == count ? -5 : 0;
    if (MD->dg->Mult < 2)
        return -5;
    Print("Auto select nr. %d; MIPF nr. %d\n", count, totalMIPFCount());
    printMonodromy(MD);
    printBulkInvariant(temp, displaySize());
    Print("\n");
    const int answer =
        Alert("computeInvariant", 0, 332209, "Invariant Nr. %d; Accept this one?", count);
    return answer == 1 ? -5 : 0;
}

// The candidate's identifier is its scan number: the candidates that passed the criteria are
// counted in the order of the scan, those equal to one met before included, "Autostore" on or
// off. Outside a scan of all subgroups (a search of one subgroup) a candidate has none. With
// "Autostore" on the candidate is stored under its number; true when an equal invariant was
// stored already, which keeps its own.
bool numberCandidate(SCData* MD, BulkInvariant* temp, bool* built) {
    SearchCriteria& c = criteria();
    MD->Subgroup_id = c.SubgroupLabel;
    totalMIPFCount()++;
    MD->MIPF_id = MD->StartSubgroup = MD->StartCount = -1;
    if (c.SubgroupLabel >= 0) {
        MD->MIPF_id = ScanMIPFCount++;
        numberingStart(&MD->StartSubgroup, &MD->StartCount);
    }
    if (param(Par::Autostore) != 1)
        return false;
    makeSimpleCurrentBulkInvariant(temp);
    *built = true;
    const int notify = infoLevel() > 0 ? 1 : 0;
    BulkInvariant* stored =
        MD->MIPF_id >= 0
            ? storeNumberedCandidate(temp, notify)
            : storeRecord(nullptr, temp, 1, notify, false, StoreOf::Result, Sameness::Matrix);
    if (stored && stored != temp) {
        tell("Already present in storage\n", 0);
        return true;
    }
    return false;
}

// The next listed identifier is visited; any other is not, unless all are.
bool selectedNumber(int id) {
    SearchCriteria& c = criteria();
    if (c.MIPFSelection[0] == -2)
        return true;
    if (id >= 0 && c.MIPFSelection[c.NextSelectedMIPF] == id) {
        c.NextSelectedMIPF++;
        return true;
    }
    return false;
}

// Why the numbering passes over MD's X matrix, or null where it numbers it; its kernels are
// then known.
const char* numberingRejection(SCData* MD) {
    if (param(Par::RejectPermutations) && !Randomization && MD->sg && MD->sg->permsize > 0 &&
        MD->sg->Stabilizer) {
        if (!checkPermutationAcceptance(MD))
            return "Rejected by permutation test\n";
    } else {
        MD->stabsize = 0;
    }
    getXKernels(MD);
    if (param(Par::SelectionAutomorphism) && MD->KernelSize != 1)
        return "Rejected;  not an automorphism\n";
    if (param(Par::SelectionExtension) && MD->KernelSize == 1)
        return "Rejected; not an extension\n";
    if (!checkAlgebraSelectionCriteria(MD->KernelSize, MD->LeftKernel, MD->KernelSize,
                                       MD->RightKernel))
        return "Rejected by algebra requirements\n";
    if (!pairingsHold(MD))
        return "Rejected by automorphism requirements\n";
    return nullptr;
}

} // namespace

namespace invariants_internal {

int runAnalysis(SCData* MD) {
    return MIPF_analysis_fcn(MD);
}

void setRandomization() {
    Randomization = 1;
}

} // namespace invariants_internal

// ============================================================ One candidate

int computeInvariant(SCData* MD) {
    SearchCriteria& c = criteria();
    const int I = infoLevel();
    c.SubgroupSelectionCount++;
    if (I > 3)
        Inform("\n\nTesting new invariant; subgroup selection count %d\n",
               c.SubgroupSelectionCount);
    // Any number of random samples makes the candidates' order random.
    if (c.AutoSelectionNumber != 0 && param(Par::MIPFRandom) != 0) {
        Alert("computeInvariant", 1, 100302,
              "Auto select is inconsistent with randomization; switching off autoselect\n");
        c.AutoSelectionNumber = 0;
    }
    if (const char* why = numberingRejection(MD))
        return tell(why, 0);
    MD->AutoSelect = c.SubgroupSelectionCount;
    BulkInvariant* temp = candidate();
    temp->MD = MD;
    if (c.PerformSubgroupSelection)
        return chooseInSubgroup(MD, temp);
    bool built = false;
    const bool met = numberCandidate(MD, temp, &built);
    // A collection goes on past an invariant it met before; one asked for by its number is
    // visited, as the number's own candidate.
    if (met && c.MIPFSelection[0] == -2)
        return 1;
    if (!selectedNumber(MD->MIPF_id))
        return tell("Not a selected MIPF number\n", 0);
    if (I <= 1 && !c.LoopCommand && !SelectCurrentBulk)
        return 1;
    if (MD->MIPF_id > param(Par::LoopEnd))
        return tell("Reached user-defined end of loops", -5);
    // The current invariant is always a built one, whatever made it current.
    if (!built)
        makeSimpleCurrentBulkInvariant(temp);
    // A candidate finished after a stop is none: the stopped scan selects and returns nothing.
    if (stopSignal)
        return -2;
    // A selection by number of the invariant in force leaves it as it is.
    if (!BuildApart && SelectCurrentBulk)
        selectBulkInvariant(temp);
    else if (!BuildApart)
        setCurrentBulkInvariant(temp);
    if (SelectCurrentBulk)
        BuiltByNumber = 1;
    if (I >= 2) {
        printMonodromy(MD);
        if (I >= 3)
            printBulkInvariant(temp, displaySize());
        Print("\n");
    }
    // The loop command acts on the current invariant, which one built apart is not. The loop
    // range is one of numbers: a candidate without one is in it.
    const bool inRange = MD->MIPF_id < 0 || (MD->MIPF_id >= param(Par::LoopStart) &&
                                             MD->MIPF_id <= param(Par::LoopEnd));
    if (!BuildApart && c.LoopCommand && inRange && executeCommandLine(c.LoopCommand) != 0) {
        // A loop command left out after Ctrl-C is a stop, not an error.
        if (stopSignal)
            return -2;
        return tell("Error during loop action", -3);
    }
    if (c.MIPFSelection[c.NextSelectedMIPF] == -1)
        return tell("End of loops", -5);
    return tell("Returning success", 1);
}

// MD's group becomes that of the n currents listed (a closed subgroup), with the current of each
// element and the element of each current.
void invariants_internal::mapGroupOfCurrents(SCData* MD, int* currents, int n) {
    const int C = CenterOrder();
    MD->map.reserve(n + 2 * C);
    MD->AllOrders = MD->map.X + n;
    MD->inverse_map = MD->AllOrders + C;
    std::fill(MD->AllOrders, MD->AllOrders + C, 0);
    MD->dg = param(Par::ZNX) == 1
                 ? DG_mapSubProduct_ZNX_VERSION(MD->map.X, MD->AllOrders, n, currents, nullptr,
                                                simpleProduct)
                 : DG_mapSubProduct(MD->map.X, MD->AllOrders, n, currents, nullptr, simpleProduct);
    std::fill(MD->inverse_map, MD->inverse_map + C, -1);
    for (int e = 0; e < MD->dg->Order && e < n; e++)
        if (MD->map[e] >= 0 && MD->map[e] < C)
            MD->inverse_map[MD->map[e]] = e;
}

// ============================================================ One subgroup

int ComputeAllSubgroupInvariants(int* currents, int Ngen, SCData* MD) {
    if (nestedSearch("ComputeAllSubgroupInvariants"))
        return 0;
    StoredUnlessStopped stored;
    if (!MD)
        MD = recordOf(subgroupRecord);
    releaseCurrentCandidate();
    if (MD->sg_was_allocated) {
        DG_freeSubgroup(MD->sg);
        MD->sg = nullptr;
        MD->sg_was_allocated = 0;
    }
    const int I = infoLevel();
    MD->Generators.reserve(std::max(Ngen, 1));
    std::copy(currents, currents + Ngen, MD->Generators.X);
    MD->Ngen = Ngen;
    const int n = DG_closeSubgroup(currents, Ngen, nullptr, simpleProduct);
    if (!SubgroupEffectiveCenterCheck(n, currents)) {
        PrintVec(n, currents, "Subgroup");
        Alert("ComputeAllSubgroupInvariants", 0, 100201,
              "Subgroup contains invalid currents (effective center check)");
        return 0;
    }
    if (I > 2)
        PrintVec(n, currents, "Subgroup elements:");
    mapGroupOfCurrents(MD, currents, n);
    if (I > 2)
        printDiscreteGroup(MD->dg, MD->map.X);
    computeMonodromies(MD);
    recordCriteria(MD);
    if (MD->RejectPermutations && !MD->sg) {
        addSubgroupStabilizerToModularData(MD);
        if (MD->sg) {
            MD->sg->reject = 0;
            MD->sg->order = n;
            std::copy(currents, currents + n, MD->sg->elements);
        }
    }
    startSubgroupLoops(MD);
    LoopsRunning running;
    return param(Par::SelectionSymmetric) ? generateSymmetricInvariants(MD)
                                          : generateInvariants(MD);
}

// ============================================================ The X matrix of a group's pairs

namespace {

// The matrix an X matrix of the loops must give, and the record its rows are laid out in.
BulkInvariant* wantedMatrix = nullptr;
BulkInvariant* trialRecord = nullptr;
bool wantedFound = false;
bool wantedNumbered = false; // only an X the numbering numbers is compared
const CurrentTable* wantedTable = nullptr; // the caller's: each X is laid out with its actions
// The caller's look at an X before its layout, which costs most; null where there is none.
const std::function<bool(SCData*)>* wantedMayBe = nullptr;

int compareWithWanted(SCData* MD) {
    if (wantedNumbered) {
        if (numberingRejection(MD) || (wantedMayBe && !(*wantedMayBe)(MD)))
            return 0;
    } else {
        getXKernels(MD);
    }
    layOutSimpleCurrentRows(trialRecord, *wantedTable);
    if (compareBulkInvariants(trialRecord, wantedMatrix) != 0)
        return 0;
    wantedFound = true;
    return -5; // the loops end with this X in MD
}

// The loops run with the comparison as their analysis while one lives; a stop puts the search's
// own analysis back as the end does.
class WantedMatrixLoops {
public:
    WantedMatrixLoops(BulkInvariant* made, BulkInvariant* target, bool numbered,
                      const CurrentTable* table,
                      const std::function<bool(SCData*)>* mayBe = nullptr) {
        wantedMatrix = target;
        trialRecord = made;
        wantedFound = false;
        wantedNumbered = numbered;
        wantedTable = table;
        wantedMayBe = mayBe;
        MIPF_analysis_fcn = compareWithWanted;
    }
    ~WantedMatrixLoops() { restore(randomization_); }
    WantedMatrixLoops(const WantedMatrixLoops&) = delete;
    WantedMatrixLoops& operator=(const WantedMatrixLoops&) = delete;

private:
    static void restore(int randomization) {
        MIPF_analysis_fcn = computeInvariant;
        Randomization = randomization;
        wantedMatrix = trialRecord = nullptr;
        wantedNumbered = false;
        wantedTable = nullptr;
        wantedMayBe = nullptr;
    }
    int randomization_ = Randomization;
    UndoneAtStop atStop_{[r = randomization_] { restore(r); }};
};

} // namespace

// The pairs of fields that currents of the group fix do not show every X value the group has:
// every X matrix of the group is tried instead, as a search of the group tries them, and the
// first that gives the whole matrix is kept. Inside a running search its loops are not touched.
bool invariants_internal::xMatrixOfGroup(BulkInvariant* made, BulkInvariant* target,
                                         const CurrentTable& table) {
    if (insideLoops)
        return false;
    WantedMatrixLoops loops(made, target, false, &table);
    LoopsRunning running;
    generateInvariants(made->MD);
    return wantedFound;
}

// ============================================================ All subgroups

Subgroup* buildSubGroups(Discrete_Group* dg, int* map, bool quiet) {
    if (!param(Par::RejectPermutations)) {
        if (!quiet)
            Print("Permutations and Outer automorphisms (if any) are ignored.\n");
        return DG_buildSubgroups(dg);
    }
    MOD_getCurrentOuterAutomorphisms();
    // Stopped while the symmetries were found: none are known, and every subgroup would be
    // listed without them.
    if (stopSignal)
        return nullptr;
    const int n = MOD_TotalOuterAutomorphisms();
    if (infoLevel() > 0 && !quiet)
        Print("Total number of permutations and automorphisms used in subgroup reduction: %d\n", n);
    computeGroupPermutation(0, -1);
    if (n <= 1)
        return DG_buildSubgroups(dg);
    const int* effective = getEffectiveCenter();
    const int Ncur = CenterOrder();
    std::vector<int> selected(static_cast<std::size_t>(dg->Order), 0);
    for (int e = 0; e < dg->Order; e++)
        selected[static_cast<std::size_t>(e)] =
            map[e] >= 0 && map[e] < Ncur ? effective[map[e]] : 0;
    return DG_buildInequivalentSubgroupsSelected(dg, selected.data(), n, computeGroupPermutation);
}

namespace {

void printTotal(int total, bool status) {
    char text[100];
    if (param(Par::Autostore))
        std::snprintf(text, sizeof text, " %d (checked %d, stored %d)", total, totalMIPFCount(),
                      TotalInvariants());
    else
        std::snprintf(text, sizeof text, " %d", total);
    if (status)
        PrintNoRepeat("Total number of MIPFs so far:", text);
    else
        Print("Total number of MIPFs generated:%s\n", text);
}

// The scan ends; a result that stopped it is told first.
int endScan(int rc, const char* text) {
    if (text)
        Inform("%s", text);
    scanRecord->sg = nullptr;
    scanRecord->PermutationFunction = nullptr;
    return resetSubgroupLabel(rc);
}

constexpr const char* ScanTitle = "Scanning subgroups";

// The currents generating a listed subgroup the numbering goes through (not passed over, a
// subgroup of the effective center); false for one it passes over.
bool numberedSubgroupCurrents(const Subgroup* sg, const int* map, std::vector<int>& currents) {
    if (sg->reject)
        return false;
    for (int k = 0; k < sg->size; k++)
        currents[static_cast<std::size_t>(k)] = map[sg->gen[k]];
    return SubgroupEffectiveCenterCheck(sg->size, currents.data()) != 0;
}

// MD loops over the subgroup as the numbering does: under "Reject permutations" its X matrices
// are those no permutation maps onto an earlier one.
void takeNumberedSubgroup(SCData* MD, Subgroup* sg) {
    const bool reject = param(Par::RejectPermutations) != 0;
    MD->sg = reject ? sg : nullptr;
    MD->sg_was_allocated = 0;
    MD->PermutationFunction = reject ? computeGroupPermutation : nullptr;
}

int scanSubgroups(int* map, Subgroup* list, int K) {
    SearchCriteria& c = criteria();
    scanCompleted = scanStopped = false;
    bool stopped = false;
    const int I = infoLevel();
    SCData* MD = scanRecord.get();
    std::vector<int> currents(static_cast<std::size_t>(CenterOrder()) + 2);
    int total = 0;
    int label = 0;
    // A stop in the hook stops the scan as one in the loop does.
    const bool listed = !c.SubgroupsListed || c.SubgroupsListed(K);
    if (!listed && !stopSignal)
        return endScan(-3, nullptr);
    LoopProgress progress(ScanTitle, K);
    for (Subgroup* sg = listed ? list : nullptr; sg; sg = sg->next, label++) {
        if (progress.step()) {
            stopped = true;
            break;
        }
        c.SubgroupLabel = label;
        if (K > 100) {
            char text[40];
            std::snprintf(text, sizeof text, "%d/%d", label, K);
            PrintNoRepeat("Subgroup ", text);
        }
        if (label < c.SubgroupStart)
            continue;
        if (label == c.SubgroupStart)
            ScanMIPFCount = c.ScanMIPFCountStart;
        if (!numberedSubgroupCurrents(sg, map, currents))
            continue;
        if (I > 1)
            PrintVec(sg->size, currents.data(), "Subgroup generated by: ");
        takeNumberedSubgroup(MD, sg);
        const int r = ComputeAllSubgroupInvariants(currents.data(), sg->size, MD);
        if (stopSignal) {
            stopped = true;
            break;
        }
        if (r == -3)
            return endScan(-3, "Error during loop command\n");
        if (r == -5)
            return endScan(1, "Invariant found\n");
        if (r == -2) {
            stopped = true;
            break;
        }
        total += r;
        if (sg->next && I >= 1)
            printTotal(total, true);
    }
    // A stop before the first subgroup (the list is then empty) ends the scan as well.
    stopped = stopped || stopSignal;
    // The count of the subgroups reached is no total: a stopped scan says only that.
    if (stopped)
        announceStop(ScanTitle);
    else
        printTotal(total, false);
    scanCompleted = !stopped;
    scanStopped = stopped;
    return endScan(total, nullptr);
}

} // namespace

int ComputeAllSimpleCurrentInvariants(Discrete_Group* dg, int* map) {
    if (nestedSearch("ComputeAllSimpleCurrentInvariants"))
        return 0;
    const int I = infoLevel();
    criteria().SubgroupLabel = 0;
    if (dg->Mult > 3 && I > 0)
        Print("\nGenerating all subgroups of the center...\n");
    Subgroup* list = buildSubGroups(dg, map);
    int K = 0;
    for (Subgroup* sg = list; sg; sg = sg->next)
        K++;
    releaseCurrentCandidate();
    clearRecord(recordOf(scanRecord));
    if (I < 2)
        startModal();
    StoredUnlessStopped stored;
    const int result = scanSubgroups(map, list, K);
    if (!scanStopped)
        stored.keep();
    return result;
}

// The numbering's subgroups in its order, passing over those it passes over, and in each the X
// matrices it numbers: the first whose invariant is target is laid out in made, so that a matrix
// is told over the group and X of the numbered invariant that has it, whatever several groups
// give it. A group mayGive refuses is passed by without its loops.
bool invariants_internal::numberedInvariantOf(
    BulkInvariant* made, BulkInvariant* target,
    const std::function<bool(const int* generators, int count)>& mayGive,
    const std::function<bool(SCData* MD)>& mayBe, const CurrentTable& table) {
    if (insideLoops)
        return false;
    int* map = nullptr;
    Discrete_Group* dg = getCenter(&map);
    if (!dg)
        return false;
    Subgroup* list = buildSubGroups(dg, map, true);
    SCData* MD = made->MD;
    std::vector<int> currents(static_cast<std::size_t>(CenterOrder()) + 2);
    WantedMatrixLoops loops(made, target, true, &table, &mayBe);
    int label = 0;
    for (Subgroup* sg = list; sg && !wantedFound && !stopSignal; sg = sg->next, label++) {
        if (label < criteria().SubgroupStart || !numberedSubgroupCurrents(sg, map, currents) ||
            !mayGive(currents.data(), sg->size))
            continue;
        takeNumberedSubgroup(MD, sg);
        ComputeAllSubgroupInvariants(currents.data(), sg->size, MD);
    }
    // The list is the builder's, and is rebuilt by the next scan.
    MD->sg = nullptr;
    MD->PermutationFunction = nullptr;
    MD->ChargeMapAvailable = 0;
    MD->MIPF_id = MD->Subgroup_id = MD->AutoSelect = -1;
    MD->StartSubgroup = MD->StartCount = -1;
    return wantedFound && !stopSignal;
}

// ============================================================ The generic group

int GSC_computeAllGroupInvariants(Discrete_Group* dg, int* map, SC_CHARGE fcn, SC_WEIGHT fcn2,
                                  SC_ANALYSE fcn3, void* X) {
    if (nestedSearch("GSC_computeAllGroupInvariants"))
        return 0;
    SCData* MD = recordOf(genericRecord);
    releaseCurrentCandidate();
    clearRecord(MD);
    MD->CurrentCurrentCharge = fcn;
    MD->CurrentWeight = fcn2;
    MD->DataPointer = X;
    MD->dg = dg;
    const int order = dg->Order;
    MD->map.reserve(3 * order);
    std::copy(map, map + order, MD->map.X);
    MD->AllOrders = MD->map.X + order;
    MD->inverse_map = MD->AllOrders + order;
    std::fill(MD->AllOrders, MD->AllOrders + order, 0);
    for (int k = 0; k < order; k++) {
        const int* at = std::find(map, map + order, k);
        MD->inverse_map[k] = at == map + order ? -1 : static_cast<int>(at - map);
    }
    MD->Ngen = dg->Mult;
    MD->Generators.reserve(std::max(dg->Mult, 1));
    for (int i = 0; i < dg->Mult; i++)
        MD->Generators[i] = map[DG_basis(dg, i)];
    if (infoLevel() > 2)
        printDiscreteGroup(dg, map);
    GSC_computeMonodromies(MD);
    if (param(Par::SelectionSymmetric))
        Alert("GSC_computeAllGroupInvariants", 0, 112311, "Symmetry requirement ignored\n");
    MD->SymmetryRequired = 0;
    MD->Automorphism = param(Par::SelectionAutomorphism);
    MD->Extension = param(Par::SelectionExtension);
    MD->RejectPermutations = 0;
    MD->AutoStore = 0;
    MD->AlgebraRestrictions = algebraRestrictionsSet();
    startSubgroupLoops(MD);
    MIPF_analysis_fcn = fcn3;
    LoopsRunning running;
    const int r = generateInvariants(MD);
    MIPF_analysis_fcn = computeInvariant;
    return r;
}

// ============================================================ Scans

namespace {

// A scan of the whole center from scan number 0, outside subgroup selection.
int scanCenter(const char* routine) {
    Alert(routine, 0, 100218, "WARNING: MIPF selection numbers depend on selection criteria");
    resetSubgroupAutoSelection(0);
    ScanMIPFCount = 0;
    if (param(Par::Autostore))
        initSMATRIX();
    int* map = nullptr;
    Discrete_Group* dg = getCenter(&map);
    return ComputeAllSimpleCurrentInvariants(dg, map);
}

} // namespace

int simpleCurrentScanCompleted() {
    return scanCompleted ? 1 : 0;
}

void buildSelectedSimpleCurrentInvariants() {
    if (nestedSearch("buildSelectedSimpleCurrentInvariants"))
        return;
    scanCenter("buildSelectedSimpleCurrentInvariants");
    Print("\n");
    clearMIPFSelection();
}

namespace {

// A chosen scan with "Autostore" on keeps the store when it holds the last chosen invariant
// already, stored under its number; false when the scan has nothing to visit.
bool prepareStoreForChosenScan(const int* selection) {
    if (selection[0] == -1)
        return false;
    int last = 0;
    while (selection[last + 1] != -1)
        last++;
    if (!findNumberedBulkInvariant(selection[last]))
        resetInvariantStore();
    return true;
}

void restoreCurrentInvariant(BulkInvariant* saved) {
    copyBulkInvariant(getLocalBulk(), saved);
    setCurrentBulkInvariant(getLocalBulk());
}

} // namespace

// A collection keeps what it stored: emptying the store after it would leave a collection
// without result. A stopped one is no collection: the store stays as it was before.
void buildMultipleSimpleCurrentInvariants(int* selection, int autostore_override) {
    if (nestedSearch("buildMultipleSimpleCurrentInvariants"))
        return;
    const int wasAutostore = param(Par::Autostore);
    if (autostore_override != 2)
        setParam(Par::Autostore, autostore_override);
    std::unique_ptr<BulkInvariant> saved(allocNewBulkInvariant(nullptr));
    copyBulkInvariant(saved.get(), *getCurrentBulk());
    setMIPFSelection(selection);
    StoredUnlessStopped stored;
    bool scan = true;
    if (param(Par::Autostore) && selection)
        scan = prepareStoreForChosenScan(selection);
    if (!selection && autostore_override == 1) {
        resetInvariantStore();
        Inform("Collecting MIPFs; Invariants storage was reset\n");
    }
    bool stopped = false;
    if (scan) {
        buildSelectedSimpleCurrentInvariants();
        stopped = scanStopped;
    } else {
        clearMIPFSelection();
    }
    if (!stopped && stored.commit()) {
        if (!wasAutostore && autostore_override == 0) {
            resetInvariantStore();
            Inform("Invariants storage was reset\n");
        }
    }
    restoreCurrentInvariant(saved.get());
    if (autostore_override != 2)
        setParam(Par::Autostore, wasAutostore);
}

// ============================================================ Choosing one invariant

int selectBulkInvariantInSubgroup(int* currents, int Ngen) {
    if (nestedSearch("selectBulkInvariantInSubgroup"))
        return 0;
    SearchCriteria& c = criteria();
    c.PerformSubgroupSelection = 1;
    c.SubgroupSelectionCount = 0;
    if (Ngen == 1 && currents[0] == 0)
        return resetSubgroupAutoSelection(0);
    displaySelectionCriteria(0);
    std::unique_ptr<BulkInvariant> saved(allocNewBulkInvariant(nullptr));
    copyBulkInvariant(saved.get(), *getCurrentBulk());
    // The candidate chosen is the command's result: selected only where no stop came first.
    CommittedResult result;
    if (ComputeAllSubgroupInvariants(currents, Ngen, nullptr) == -5 && result.commit()) {
        selectBulkInvariant(candidate());
        return resetSubgroupAutoSelection(1);
    }
    restoreCurrentInvariant(saved.get());
    return resetSubgroupAutoSelection(0);
}

// ============================================================ By number

BulkInvariant* getBulkInvariantByNumber(int n, ByNumber how) {
    if (nestedSearch("getBulkInvariantByNumber"))
        return nullptr;
    // A stop requested before ends the scan before it starts: nothing is constructed.
    if (stopSignal) {
        announceStop(("Constructing invariant " + std::to_string(n)).c_str());
        return nullptr;
    }
    Inform("Constructing invariant %d\n", n);
    const int selection[] = {n, -1};
    setMIPFSelection(selection);
    SelectCurrentBulk = 1;
    BuildApart = how == ByNumber::Apart;
    BuiltByNumber = 0;
    scanCenter("getBulkInvariantByNumber");
    SelectCurrentBulk = 0;
    BuildApart = false;
    clearMIPFSelection();
    if (!BuiltByNumber) {
        // A stopped scan did not look at them all.
        if (scanCompleted)
            Print("No invariant found that meets criteria\n");
        return nullptr;
    }
    return candidate();
}
