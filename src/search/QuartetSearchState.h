// What the files of the quartet search share: its parameters, the search-wide state of one run
// and the steps that the construction and the stages supply.
#pragma once

#include <array>
#include <string>
#include <vector>

struct BulkInvariant;
struct ChanPatonData;
struct SearchData;

namespace quartet {

// Parameter pointers bound at start-up; null until then, read as the registered defaults.
struct Parameters {
    int* Nfamily = nullptr;
    int* NewSearch = nullptr;
    int* NoFrac = nullptr;
    int* PatiSalam = nullptr;
    int* CheckMoebius = nullptr;
    int* RemoveIdentical = nullptr;
    int* TadpoleInfo = nullptr;
    int* OrientifoldInfo = nullptr;
    BulkInvariant** CurrentBulk = nullptr;
};
const Parameters& parameters();
int value(const int* p, int fallback);

inline constexpr int TypeSlots = 17;
inline constexpr int StatTypes = 20;

// The statistics counters of one orientifold and type; their positions are the columns of the
// statistics file. The found quartets must add up to counters 1 to 5 and 7.
enum StatCounter : int {
    StatFound = 0,
    StatSolvedStoring = 1,
    StatNoSolutionStoring = 2,
    StatSolvedComparing = 3,
    StatNoSolutionComparing = 4,
    StatAborted = 5,
    StatSolved = 6,
    StatDoneBySameProfile = 7,
    StatCounters = 8
};
inline constexpr int StatPerOrientifold = StatTypes * StatCounters;

// The fields of a quartet row: a, b, c, d from field 0, then the orientifold, the type (plus 10
// when d = a), the three couplings and five tensions, the profile row, a zero, the status and the
// right-hand-side row.
inline constexpr int QuartetFields = 18;
inline constexpr int OrientifoldField = 4;
inline constexpr int TypeField = 5;
inline constexpr int CouplingFields = 6;
inline constexpr int TensionFields = 9;
inline constexpr int ProfileField = 14;
inline constexpr int SpareField = 15;
inline constexpr int StatusField = 16;
inline constexpr int RHSField = 17;

using QuartetRow = std::array<int, QuartetFields>;

// The one run's state; the driver owns it.
struct SearchState {
    SearchData* SD = nullptr;
    std::array<int, TypeSlots> TypeList{};
    int BasicTypesOnly = 1;
    int PrefType = -1;
    // The run writes new files (moving earlier ones aside) instead of going on from them: a new
    // search, or one whose name has no files of a search it continues.
    bool Fresh = true;
    int SolutionCountPerMIPF = 0;
    // The largest number of a solution the files of a resumed search hold already: its own are
    // numbered after it.
    int SolutionsOnFile = 0;
    int SolutionCountPerType = 0;
    int AbortCount = 0;
    int GlobalAnomalyCount = 0;
    // Solutions read back and accepted: reset by each start and printed by one closing of the
    // statistics file; nothing counts them.
    int READ_OLD = 0;
    int ACCEPTED = 0;
    int EquationCount = 0;
    const int* ActiveEquations = nullptr;
    int Nvar = 0;
    // One row per quartet of the type in hand, with its tadpole value beside it.
    std::vector<QuartetRow> Quartets;
    std::vector<double> RHSs;
    // StatPerOrientifold counters per orientifold of the context.
    std::vector<int> OrientifoldStatistics;
};
SearchState& state();

// The statuses that still wait for a stage.
inline bool waitingForStage(const QuartetRow& q) {
    return q[StatusField] >= 0 && q[StatusField] <= 2;
}

// The invariant number of a name "Invariant_N": the text after its first ten characters, empty
// for a shorter or missing name.
std::string invariantSuffix(const BulkInvariant* bi);

// ---- Steps of the construction and the stages ----
// Builds the pair tree, then analyses each type of the list; 0.
int FindBaryonAndLeptonBranes();
// Builds the quartets of the preferred type into the quartet table.
void analyseIntersectionPairs();
// Runs one stage over the quartets of the table: those waiting for it after the stages before.
void analyseQuartets(int stage);
// Reads the solutions of earlier runs of this type back for a resumed search, which then writes
// only those of other profiles; 1 when there was a ".msol" file.
int registerPreviousSolutions(int type);
// The tadpole solver's analysis callback while the search runs.
int PrintSolutionInfo(ChanPatonData* CPD);

} // namespace quartet
