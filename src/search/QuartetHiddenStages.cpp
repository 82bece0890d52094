// The stages of the hidden-sector search: quartets of equal tadpole value form a group, whose
// leader is solved in full while the quartets with its right-hand side are compared with it; the
// closing of each quartet sets its status and the statistics counters.
#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "numeric/MathUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStages.h"
#include "search/Quartets.h"
#include "string/Tadpole.h"
#include "string/TadpoleSolver.h"

#include <array>
#include <cstdio>

namespace quartet {

namespace {

int MAXTIME = DefaultMaxTime;
std::array<double, PhaseCount> PhaseTime{};
std::array<int, PhaseCount> PhaseAnalysed{};

int& status(int nr) {
    return state().Quartets[at(nr)][StatusField];
}

// The status of a quartet that found no solution at this stage: the next stage, or 3 after the
// last stage that runs.
int noSolutionStatus(int stage) {
    return stage >= lastStage() ? StatusNoSolution : stage + 1;
}

int* profileRow(int nr) {
    return rowOf(getProfiles(), state().Quartets[at(nr)][ProfileField]);
}

void count(int k) {
    const CandidateInfo& CI = currentCandidate();
    IncStat(CI.ori, CI.type, k, 0);
}

void solvedWithOldStatus(int old, int mode, int nr) {
    if (old == StatusNoSolution)
        Alert("closeSolutionSearch", 0, 212404, "Quartet %d solved, previously no solution", nr);
    if (mode == ModeStore || mode == ModeCompare) {
        if (old == StatusSolved)
            Alert("closeSolutionSearch", 1, 100201, "Quartet %d solved, already solved previously",
                  nr);
        else if (old == StatusAborted)
            Alert("closeSolutionSearch", 2, 100201, "Quartet %d solved, previously aborted", nr);
        else if (old == StatusDone)
            Alert("closeSolutionSearch", 3, 100201, "Quartet %d solved, previously marked as done",
                  nr);
        count(StatSolved);
        count(mode == ModeStore ? StatSolvedStoring : StatSolvedComparing);
        return;
    }
    if (old == StatusSolved)
        return;
    if (old == StatusAborted)
        Alert("closeSolutionSearch", 2, 100201, "Quartet %d solved, previously aborted", nr);
    else if (old == StatusDone)
        Print("Previously marked as done\n");
    else {
        count(StatSolved);
        count(StatSolvedStoring);
    }
}

// Every other quartet of the solved profile is done.
void markSameProfile(int nr) {
    SearchState& S = state();
    const int profile = S.Quartets[at(nr)][ProfileField];
    const int type = currentCandidate().type;
    for (int j = 0; j < static_cast<int>(S.Quartets.size()); j++) {
        QuartetRow& q = S.Quartets[at(j)];
        if (j == nr || q[ProfileField] != profile)
            continue;
        const int old = q[StatusField];
        if (old == StatusNoSolution)
            Print("Quartet %d had no solution, same SM spectrum found for quartet %d\n", j, nr);
        else if (old == StatusSolved)
            Print("Solution found for quartet %d, but spectrum already found for quartet %d\n", nr,
                  j);
        else if (old == StatusAborted)
            Print("Quartet %d previously aborted, same SM spectrum found for quartet %d\n", j, nr);
        else if (old < StatusNoSolution)
            IncStat(q[OrientifoldField], type, StatDoneBySameProfile, 0);
        q[StatusField] = StatusDone;
    }
}

// The columns of a group's line: its passes with the leaders solved, the quartets compared with
// those the comparison decided, and how the group's quartets ended.
struct GroupCounts {
    int passes = 0, leadersSolved = 0, compared = 0, comparedDecided = 0;
    int solved = 0, done = 0, aborted = 0, noSolution = 0;
};

// The leader of the next pass: a waiting quartet of the group, the one with the largest
// right-hand-side row, or else the smallest orientifold; -1 when none waits.
int groupLeader(int stage, const std::vector<int>& group) {
    int leader = -1;
    for (int q : group) {
        if (status(q) != stage)
            continue;
        if (leader < 0) {
            leader = q;
            continue;
        }
        const int o = state().Quartets[at(q)][OrientifoldField];
        const int oL = state().Quartets[at(leader)][OrientifoldField];
        if (rhsRowOf(q) > rhsRowOf(leader) || o < oL)
            leader = q;
    }
    return leader;
}

void countStatuses(int stage, const std::vector<int>& group, GroupCounts* c) {
    for (int q : group) {
        const int s = status(q);
        if (s == StatusAborted)
            c->aborted++;
        else if (s == StatusDone)
            c->done++;
        else if (s == StatusSolved)
            c->solved++;
        else if (s == noSolutionStatus(stage))
            c->noSolution++;
        else
            Alert("analyseSimilarQuartets", 0, 112301, "Invalid status %d (stage %d)", s, stage);
    }
}

void loadQuartet(int nr) {
    setQuartetInfo(state().Quartets[at(nr)].data());
    currentCandidate().label = nr;
}

int waitingCount(int stage) {
    int n = 0;
    for (const QuartetRow& q : state().Quartets)
        n += q[StatusField] == stage;
    return n;
}

// A resumed search stages its quartets as a search never stopped does, by their outcome at the
// stages before: the leader each group elects depends on every quartet that waited before it,
// those whose profile is on file included.
void restage(int stage) {
    Print("Number of quartets to be analysed: %d\n", waitingCount(stage));
    Print("Set\t  New(sol)\t  Comp(OK)\tLeft\tSolved\tSkip\tAbort\tNo sol.\tTot.\tGlob\n");
}

// The waiting quartets of the largest tadpole value; empty when none waits.
std::vector<int> nextGroup(int stage) {
    const SearchState& S = state();
    const int n = static_cast<int>(S.Quartets.size());
    int best = -1;
    double value = -10000;
    for (int q = 0; q < n; q++)
        if (S.Quartets[at(q)][StatusField] == stage && S.RHSs[at(q)] > value) {
            best = q;
            value = S.RHSs[at(q)];
        }
    std::vector<int> group;
    if (best < 0)
        return group;
    for (int q = 0; q < n; q++)
        if (S.Quartets[at(q)][StatusField] == stage && ZeroCheck(S.RHSs[at(q)] - value))
            group.push_back(q);
    return group;
}

void printTimeInfo() {
    static constexpr const char* lines[PhaseCount] = {
        "Init:                      %7.2f (total analysed %d)\n",
        "First boundary analysis:   %7.2f (total analysed %d)\n",
        "Second boundary analysis:  %7.2f (total analysed %d)\n",
        "Simple solutions:          %7.2f (total analysed %d)\n",
        "Kernel analysis:           %7.2f (total analysed %d)\n",
        "Final boundary analysis:   %7.2f (total analysed %d)\n",
        "Loops:                     %7.2f (total analysed %d)\n"};
    Print("Time info:\n");
    for (int p = 0; p < PhaseCount; p++)
        Print(lines[p], PhaseTime[at(p)], PhaseAnalysed[at(p)]);
}

} // namespace

void setMAXTIME(int t) {
    MAXTIME = t;
    setTadpoleMaxtime(t);
}
int getMAXTIME() {
    return MAXTIME;
}

int lastStage() {
    return value(parameters().NoFrac, 0) == 1 ? 0 : 2;
}

void notePhase(int phase, double start) {
    PhaseTime[at(phase)] += CPUTime() - start;
    PhaseAnalysed[at(phase)]++;
}

int closeSolutionSearch(int rc, int mode, int stage, int pos, int nr) {
    const int old = status(nr);
    switch (rc) {
    case CloseSolved:
        solvedWithOldStatus(old, mode, nr);
        status(nr) = StatusSolved;
        profileRow(nr)[ProfileStageField] = stage;
        markSameProfile(nr);
        break;
    case CloseNoSolution:
    case ClosePassedOn:
        if (stage >= lastStage())
            count(mode == ModeStore ? StatNoSolutionStoring : StatNoSolutionComparing);
        status(nr) = noSolutionStatus(stage);
        // Passed on: its record and selection stay for the next stage.
        if (rc == ClosePassedOn)
            return CloseAborted;
        break;
    case CloseAborted:
        countAbortedQuartet();
        // For the progress record, not the user: the statistics count the aborted quartets.
        bufferTadpoleProgressInfo("Quartet %d aborted (mode %d, stage %d, closed at %d)", nr, mode,
                                  stage, pos);
        count(StatAborted);
        status(nr) = StatusAborted;
        break;
    default:
        status(nr) = stage;
    }
    if (progressRecordOpen()) {
        bufferTadpoleProgressInfo("Solution search closed at %d, rc=%d", pos, rc);
        printTadpoleProgressInfo();
    }
    solverSteps().clearSelection();
    return rc;
}

void analyseSimilarQuartets(int stage, const std::vector<int>& group) {
    GroupCounts c;
    for (;;) {
        storeTadpoleEquations(StoreReset, nullptr);
        // A stop ends the group between quartets; the quartets not reached keep their stage.
        if (group.empty() || stopSignal)
            break;
        const int leader = groupLeader(stage, group);
        if (leader < 0) {
            countStatuses(stage, group, &c);
            break;
        }
        loadQuartet(leader);
        if (findTadpoleSolutionForQuartet(ModeStore, stage, leader) == CloseSolved)
            c.leadersSolved++;
        if (storeTadpoleEquations(StoreQuery, nullptr) == 1) {
            storeTadpoleEquations(StoreStopAccepting, nullptr);
            const int row = rhsRowOf(leader);
            for (int q : group) {
                if (stopSignal)
                    break;
                if (status(q) != stage || rhsRowOf(q) != row)
                    continue;
                c.compared++;
                loadQuartet(q);
                if (findTadpoleSolutionForQuartet(ModeCompare, stage, q) != CloseUndecided)
                    c.comparedDecided++;
            }
        }
        c.passes++;
    }
    // The counts of a group cut short are not its statistics.
    if (stopSignal)
        return;
    Print("%d\t%6d(%d)\t%6d(%d)\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", static_cast<int>(group.size()),
          c.passes, c.leadersSolved, c.compared, c.comparedDecided, waitingCount(stage), c.solved,
          c.done, c.aborted, c.noSolution, getSolutionCountPerType(), getGlobalAnomalyCount());
}

void analyseQuartets(int stage) {
    if (stage < 0)
        return;
    resetTadpoleRHSs();
    for (QuartetRow& q : state().Quartets)
        q[RHSField] = -1;
    setMAXTIME(DefaultMaxTime);
    PhaseTime.fill(0.0);
    PhaseAnalysed.fill(0);
    Print(">>> Quartet analysis: stage %d <<<<<<<<<<<<<<<<<<<<<<<<<<<\n", stage);
    restage(stage);
    for (std::vector<int> group = nextGroup(stage); !group.empty() && !stopSignal;
         group = nextGroup(stage))
        analyseSimilarQuartets(stage, group);
    if (!stopSignal)
        printTimeInfo();
}

} // namespace quartet
