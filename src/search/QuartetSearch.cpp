#include "search/QuartetSearch.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionAnalysis.h"
#include "search/QuartetSolutionFiles.h"
#include "search/QuartetStages.h"
#include "search/QuartetStatistics.h"
#include "search/SearchMemory.h"
#include "string/Intersections.h"
#include "string/OpenSpectrum.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "string/TadpoleSolver.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace quartet {

namespace {

Parameters Params;
SearchState State;

constexpr std::array<int, TypeSlots> StdTypeList{7,  6,  1,  3,  5,  0,  2,  4, 17,
                                                 16, 11, 13, 15, 10, 12, 14, -1};
// The Pati-Salam types follow the eight basic ones.
constexpr int BasicTypeCount = 8;
constexpr int QuartetRoom = 10000;

} // namespace

const Parameters& parameters() {
    return Params;
}
int value(const int* p, int fallback) {
    return p ? *p : fallback;
}
SearchState& state() {
    return State;
}

// The number the invariant's files are named by, not its name's: an invariant built by its number
// and never stored, or stored under a name of the user's, has one too.
std::string invariantSuffix(const BulkInvariant* bi) {
    if (!bi || !bi->MD || MIPFIdentifier(bi) < 0)
        return "";
    return std::to_string(MIPFIdentifier(bi));
}

} // namespace quartet

using namespace quartet;

namespace {

int* intPointer(const char* name) {
    return static_cast<int*>(getIntParPointer(name));
}

// The open-sector report's statistics: the profile of the quartet in hand.
void quartetStatistics(VectorSpace* Reps, ChanPatonData* CPD) {
    solutionProfile(Reps, CPD);
}

bool newSearch() {
    return value(Params.NewSearch, 0) == 1;
}

void fillTypeList(const int* SelType) {
    const std::vector<int> types = plannedTypeList(SelType);
    std::copy(types.begin(), types.end(), State.TypeList.begin());
}

void clearPreselections() {
    setOrientifoldPreselection(-1);
    setBoundary_a_Preselection(-1);
    setBoundary_b_Preselection(-1);
    setBoundary_c_Preselection(-1);
    setBoundary_d_Preselection(-1);
}

// A pre-selection the context cannot hold would be read outside its tables.
bool preselectionOutside(const SearchData* SD) {
    const int o = getOrientifoldPreselection();
    if (o != -1 && (o < 0 || o >= SD->Ori)) {
        Alert("SearchSM", 0, 100302, "Orientifold %d out of range; valid: %s", o,
              indexRange(SD->Ori));
        return true;
    }
    for (int b : {getBoundary_a_Preselection(), getBoundary_b_Preselection(),
                  getBoundary_c_Preselection(), getBoundary_d_Preselection()}) {
        if (b != -1 && (b < 0 || b >= SD->Bnd)) {
            Alert("SearchSM", 1, 100302, "Label %d out of range; valid: %s", b,
                  indexRange(SD->Bnd));
            return true;
        }
    }
    return false;
}

// The place of counter k of orientifold o and type t in the statistics table; -1 outside it.
std::ptrdiff_t statPosition(int o, int t, int k) {
    if (o < 0 || t < 0 || t >= StatTypes || k < 0 || k >= StatCounters)
        return -1;
    const std::ptrdiff_t p =
        static_cast<std::ptrdiff_t>(o) * StatPerOrientifold + t * StatCounters + k;
    return p < static_cast<std::ptrdiff_t>(State.OrientifoldStatistics.size()) ? p : -1;
}

void resetSearchCounters() {
    State.READ_OLD = 0;
    State.ACCEPTED = 0;
    State.GlobalAnomalyCount = 0;
}

// Quartet table with its starting room, statistics zeroed for every orientifold of the context.
void sizeTables(const SearchData* SD) {
    State.Quartets.clear();
    State.RHSs.clear();
    State.Quartets.reserve(QuartetRoom);
    State.RHSs.reserve(QuartetRoom + 10);
    State.OrientifoldStatistics.assign(static_cast<std::size_t>(SD->Ori) * StatPerOrientifold, 0);
}

void prepareTadpoleEquations() {
    State.Quartets.clear();
    State.RHSs.clear();
    getTwoFormLabels();
    State.EquationCount = findTadpoleEquations();
    State.ActiveEquations = getActiveEquations();
    State.Nvar = getNumberOfLoopVariables();
}

// A stop's report: the files stay as they are (each block and line written whole), and a rerun
// resumes from them; before they were touched, the same command starts the search again. A
// failed write has said all that in its own report. 0.
int reportStop(bool filesTouched) {
    if (searchFilesFailed())
        return 0;
    announceStop("Standard model search");
    Print(filesTouched && newSearch()
              ? "To resume, set \"SM_search new_search\" off and rerun the search\n"
              : "To resume, rerun the search\n");
    return 0;
}

// Everything after the context, up to the closing of the statistics file; 0.
int runSearch(SearchData* SD, int* SelType) {
    resetSearchCounters();
    printOrientifoldsConsidered(SD);
    if (getBoundary_a_Preselection() != -1)
        PrintBoundarySelection();
    State.SolutionCountPerMIPF = 0;
    State.AbortCount = 0;
    determineTypeList(SelType);
    // An earlier search's files are moved aside only by a search that goes on.
    if (stopSignal)
        return reportStop(false);
    if (State.Fresh)
        initStatFile();
    else
        completeSolutionFile(getCurrentOutputFileName(".hsol"));
    if (searchFilesFailed())
        return reportStop(false);
    if (CY_Check('B') == 0)
        Print("Non-chiral bulk extension\n");
    if (CY_Check('I') == 0) {
        closeStatFile(ClosedNonChiral);
        clearPreselections();
        return 0;
    }
    if (SD->bndcnt <= 4) {
        closeStatFile(ClosedTooFewBoundaries);
        Print("Too few usable boundaries (%d)\n", SD->bndcnt);
        clearPreselections();
        return 0;
    }
    Print("Number of usable boundaries: %d (out of %d)\n", SD->bndcnt, SD->Bnd);
    if (State.Fresh)
        writeMIPFDataToStatFile();
    if (searchFilesFailed())
        return reportStop(false);
    prepareTadpoleEquations();
    sizeTables(SD);
    int unused = 0;
    CheckChirality(0, 0, 0, &unused, &unused, &unused);
    // The statistics file stays without its closing text after a stop: the search did not end.
    if (stopSignal)
        return reportStop(true);
    setAnalysisFunction(PrintSolutionInfo);
    FindBaryonAndLeptonBranes();
    resetAnalysisFunction();
    resetTraceFunction();
    if (stopSignal)
        return reportStop(true);
    closeStatFile(State.Fresh ? ClosedNewSearch : ClosedResumedSearch);
    return 0;
}

} // namespace

void initializeZNX_SearchSM() {
    Params.Nfamily = intPointer("SM_search Nfamily");
    Params.NewSearch = intPointer("SM_search new_search");
    Params.NoFrac = intPointer("SM_search No_frac");
    Params.PatiSalam = intPointer("SM_search pati-salam");
    Params.CheckMoebius = intPointer("SM_search check_moebius");
    Params.RemoveIdentical = intPointer("Tadpole remove_identical");
    Params.TadpoleInfo = intPointer("Tadpole info_level");
    Params.OrientifoldInfo = intPointer("Orientifold info_level");
    Params.CurrentBulk = getCurrentBulk();
    State.TypeList = StdTypeList;
    setSpectrumStatistics(quartetStatistics);
}

int SearchSM(int* SelType) {
    // A background run that a failure ends says what became of the search, not that a line was
    // wrong: refused before it begins (its prerequisites, another run's claim), as the command
    // table names it for the commands that run this, or cut short, as named below.
    if (const int unsearchable = refuseWithoutSuperstring())
        return unsearchable;
    // The user's orientifold and boundary selection stand after the candidates' own.
    const KeptBoundarySelection keptSelection;
    const KeptOrientifold keptOrientifold;
    // A question answered with "Stop" (or Ctrl-C) stops the search at its next check, with its
    // files closed, instead of leaving it for a nested terminal loop with a solution file open.
    OwnStopHandling ownStop;
    ProgressPrint("Standard Model Search Started\n");
    SearchData* SD = searchDataOrRefusal("Nothing searched", "SearchSM", 9);
    if (stopSignal)
        return reportStop(false);
    if (!SD)
        return 1;
    State.SD = SD;
    if (refuseWithoutOrientifolds(SD, "SearchSM", 7)) {
        clearPreselections();
        return 0;
    }
    if (preselectionOutside(SD)) {
        clearPreselections();
        return 1;
    }
    // Held until the search ends, however it ends.
    const SearchFilesInUse filesInUse;
    const auto claim = claimSearchFiles();
    if (!claim) {
        clearPreselections();
        return 0;
    }
    // The record of a resumed search's files is compared with the types this one runs.
    fillTypeList(SelType);
    State.Fresh = newSearch() || !resumeFromFiles(State.TypeList.data());
    State.SolutionsOnFile = prepareSolutionFiles(!State.Fresh);
    const NamedBackgroundEnd begun("Search not completed");
    return runSearch(SD, SelType);
}

std::vector<int> plannedTypeList(const int* SelType) {
    std::vector<int> types;
    const int* from = SelType ? SelType : StdTypeList.data();
    while (types.size() + 1 < State.TypeList.size() && from[types.size()] != -1)
        types.push_back(from[types.size()]);
    if (value(Params.PatiSalam, 0) == 0 && types.size() > BasicTypeCount)
        types.resize(BasicTypeCount);
    types.push_back(-1);
    return types;
}

int determineTypeList(int* SelType) {
    fillTypeList(SelType);
    std::string line = "Types considered: ";
    State.BasicTypesOnly = 1;
    for (int t : State.TypeList) {
        if (t == -1)
            break;
        line += std::to_string(t) + " ";
        const int base = t % 10;
        if (base >= 2 && base <= 5)
            State.BasicTypesOnly = 0;
    }
    Print("%s\n", line.c_str());
    return 0;
}

void analyseStandardModelType(int type) {
    State.PrefType = type;
    State.Quartets.clear();
    State.RHSs.clear();
    State.SolutionCountPerType = 0;
    analyseIntersectionPairs();
    if (State.Quartets.empty()) {
        Print("No quartets of type %d\n", State.PrefType);
    } else {
        const std::string hyphens(57, '-');
        Print("%s\n", hyphens.c_str());
        Print("Starting analysis of %d quartets of type %d\n",
              static_cast<int>(State.Quartets.size()), State.PrefType);
        Print("%s\n", hyphens.c_str());
        if (!State.Fresh)
            registerPreviousSolutions(type);
        for (int stage = 0; stage <= lastStage() && !stopSignal; stage++)
            analyseQuartets(stage);
    }
    // A type cut short by a stop is not finished: no record, so that a resumed search redoes it.
    if (stopSignal)
        return;
    for (const QuartetRow& q : State.Quartets)
        if (waitingForStage(q))
            Alert("analyseStandardModelType", 0, 212404, "Quartet not analysed\n");
    if (State.Fresh)
        writeStat(type);
}

const int* getTypeList() {
    return State.TypeList.data();
}
const int* getStdTypeList() {
    return StdTypeList.data();
}
int getBasicTypesOnly() {
    return State.BasicTypesOnly;
}
int getPreferredType() {
    return State.PrefType;
}

void IncStat(int n_ori, int n_type, int n_level, int) {
    if (const std::ptrdiff_t k = statPosition(n_ori, n_type, n_level); k >= 0)
        State.OrientifoldStatistics[static_cast<std::size_t>(k)]++;
}

int getStat(int o, int t, int k) {
    const std::ptrdiff_t p = statPosition(o, t, k);
    return p < 0 ? 0 : State.OrientifoldStatistics[static_cast<std::size_t>(p)];
}

void countSolution() {
    State.SolutionCountPerMIPF++;
    State.SolutionCountPerType++;
}
void countAbortedQuartet() {
    State.AbortCount++;
}
void countGlobalAnomaly() {
    State.GlobalAnomalyCount++;
}
int getSolutionCountPerMIPF() {
    return State.SolutionCountPerMIPF;
}
int getSolutionNumber() {
    return State.SolutionsOnFile + State.SolutionCountPerMIPF;
}
int getSolutionCountPerType() {
    return State.SolutionCountPerType;
}
int getAbortCount() {
    return State.AbortCount;
}
int getGlobalAnomalyCount() {
    return State.GlobalAnomalyCount;
}
void resetGlobalAnomalyCount() {
    State.GlobalAnomalyCount = 0;
}

void printSearchCriteria(FILE* ofp) {
    std::fprintf(ofp, value(Params.RemoveIdentical, 1) == 1 ? "Equivalent boundaries removed\n"
                                                            : "Equivalent boundaries kept\n");
    if (value(Params.CheckMoebius, 1) == 1)
        std::fprintf(ofp, "Moebius chirality check\n");
    if (value(Params.NoFrac, 0) == 1)
        std::fprintf(ofp, "No massless fractional charges allowed\n");
    std::fprintf(ofp, "Number of families searched for: %d\n", value(Params.Nfamily, 3));
}

void printOrientifoldsConsidered(const SearchData* SD) {
    Print("Orientifolds considered: \n");
    const int p = getOrientifoldPreselection();
    if (p >= 0 && p < SD->Ori) {
        Print("Nr. %d; Tension %15.7f\n", p, SD->OI[p]->Tension);
        return;
    }
    for (int o = 0; o < SD->Ori_eff; o++)
        Print("Nr. %d; Tension %15.7f\n", o, SD->OI[o]->Tension);
}
