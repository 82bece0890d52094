// The quartet search's hidden sector and solution analysis on the Gepner model 123418 with its
// third simple-current invariant, where "search sm_solution 1 5" with "SM_search Nfamily" 0 stores
// 78 quartets of type 5 on orientifold 1. Each check runs in a child process on the quartets that
// search left behind.
#include "main/GepnerModelHelpers.h"

#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionFiles.h"
#include "search/QuartetStages.h"
#include "search/Quartets.h"
#include "string/Anomalies.h"
#include "string/Intersections.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;
using gepnertest::integerLines;

void searchQuartets() {
    maintest::startUp();
    setIntPar("interactive", 0);
    {
        CapturedOut cap;
        for (const char* line :
             {"build cy 123418", "collect simple_current_invariants", "select invariant 3",
              "set SM_search Nfamily 0", "set SM_search new_search on", "set SM_search No_frac on",
              "search sm_solution 1 5"})
            executeCommandLine(line);
    }
    if (quartet::state().Quartets.size() != 78) {
        std::fprintf(stderr, "%zu quartets instead of 78\n", quartet::state().Quartets.size());
        std::exit(2);
    }
}

void loadQuartet(int nr) {
    quartet::setQuartetInfo(quartet::state().Quartets[static_cast<std::size_t>(nr)].data());
    quartet::currentCandidate().label = nr;
}

// The dilaton entry of the quartet's right-hand-side vector, in tension units: what the O-plane
// leaves after the quartet's stacks, each brane on a label and on its image counted.
double dilatonBudget(int nr) {
    const quartet::SearchState& S = quartet::state();
    std::vector<int> loc(static_cast<std::size_t>(2 * S.EquationCount + 2), 0);
    quartet::getTadpoleRHS(S.Quartets[static_cast<std::size_t>(nr)], loc.data());
    for (int k = 0; S.ActiveEquations[k] != -1; k++)
        if (S.ActiveEquations[k] == 0)
            return -loc[static_cast<std::size_t>(2 * k)] * 1e-6;
    return 0.0;
}

// A hidden stack of one brane on x (and one on its image) enters the stage-0 selection exactly
// when it fits into the O-plane tension the quartet leaves; the quartet's own tadpole value counts
// a pair of images once, the budget twice.
[[noreturn]] void checkHiddenBudget() {
    searchQuartets();
    setIntPar("Tadpole remove_identical", 0);
    const quartet::SearchState& S = quartet::state();
    int beyondHalf = 0;
    for (int nr = 0; nr < static_cast<int>(S.Quartets.size()); nr++) {
        loadQuartet(nr);
        const double budget = dilatonBudget(nr);
        const double RHS = S.RHSs[static_cast<std::size_t>(nr)];
        expect(std::fabs(budget + 2 * RHS) < 2e-6, "quartet " + std::to_string(nr) + ": budget " +
                                                       std::to_string(budget) + ", tadpole value " +
                                                       std::to_string(RHS));
        {
            CapturedOut cap;
            quartet::selectHiddenSector(RHS, 0);
        }
        const auto& B = quartet::currentCandidate().boundaries;
        const int* conj =
            quartet::orientifoldConjugates(S.Quartets[static_cast<std::size_t>(nr)][4]);
        for (int x = 0; x < S.SD->Bnd; x++) {
            const int xc = conj[x];
            bool overlaps = false;
            for (int y : B)
                overlaps = overlaps || getChiralSMHiddenIntersection(y, x, xc, 0) != 0;
            if (xc < x || overlaps)
                continue;
            const double t = (xc == x ? 1 : 2) * gepnertest::tension(x);
            const bool fits = t <= budget + 1e-7;
            expect(fits == (ActiveBoundaries(x) == 1),
                   "quartet " + std::to_string(nr) + ", label " + std::to_string(x) +
                       (fits ? " fits but is not admitted" : " is admitted but does not fit"));
            beyondHalf += fits && t > -RHS + 1e-7 ? 1 : 0;
        }
    }
    // Without them the check could not tell the two budgets apart.
    expect(beyondHalf > 0, "no stack needs more than half the budget");
    gepnertest::report();
}

TEST(Gepner123418, HiddenStacksFillTheWholeBudgetTheQuartetLeaves) {
    EXPECT_EXIT(checkHiddenBudget(), testing::ExitedWithCode(0), "");
}

// The fixed multiplicities of the quartet's stacks follow its group structure: U(3) on a (U(4)
// when d is a), two branes on b, one on c where the base type makes c a U(1) (bases 0, 1, 6, 7)
// and two where it is O(2) or Sp(2), one on d.
[[noreturn]] void checkFixedStacks() {
    searchQuartets();
    loadQuartet(0);
    quartet::CandidateInfo& CI = quartet::currentCandidate();
    const auto B = CI.boundaries;
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17}) {
        const bool patiSalam = type >= 10;
        CI.boundaries = B;
        if (patiSalam) {
            CI.boundaries[6] = B[0];
            CI.boundaries[7] = B[1];
        }
        CI.type = type;
        {
            CapturedOut cap;
            quartet::selectHiddenSector(-1.0, 0);
        }
        const int base = type % 10;
        const int c = base == 0 || base == 1 || base == 6 || base == 7 ? 1 : 2;
        const std::string t = "type " + std::to_string(type) + ": ";
        expect(FixedVariables(B[0]) == (patiSalam ? 4 : 3),
               t + "a fixed to " + std::to_string(FixedVariables(B[0])));
        expect(FixedVariables(B[2]) == 2, t + "b fixed to " + std::to_string(FixedVariables(B[2])));
        expect(FixedVariables(B[4]) == c, t + "c fixed to " + std::to_string(FixedVariables(B[4])));
        if (!patiSalam)
            expect(FixedVariables(B[6]) == 1,
                   t + "d fixed to " + std::to_string(FixedVariables(B[6])));
    }
    gepnertest::report();
}

TEST(Gepner123418, FixedStacksFollowTheGroupStructure) {
    EXPECT_EXIT(checkFixedStacks(), testing::ExitedWithCode(0), "");
}

// Two branes on each of four stacks meet every global condition (they are parities). With a stack
// that has chiral intersections in place of a, and no hidden sector, the cubic anomaly of some
// probe does not cancel: an accepted solution that fails the local check is an internal
// inconsistency and ends the program with code 1.
ChanPatonData* fourStacks(OrientifoldInfo* OI, int a) {
    const auto& B = quartet::currentCandidate().boundaries;
    const int vars[] = {a, B[2], B[4], B[6]};
    const int mults[] = {2, 2, 2, 2};
    ChanPatonData* CPD = generateChanPatonData(4, OI, vars, mults);
    CPD->Nfix = 4;
    return CPD;
}

bool anomalousWith(OrientifoldInfo* OI, int a) {
    CapturedOut cap;
    return CheckLocalAnomalies(fourStacks(OI, a)) == 0;
}

[[noreturn]] void acceptLocallyAnomalous() {
    searchQuartets();
    loadQuartet(0);
    OrientifoldInfo* OI = setStoredOrientifold(quartet::currentCandidate().ori);
    int a = 0;
    while (a < TotalBoundaries() && !anomalousWith(OI, a))
        a++;
    if (a == TotalBoundaries()) {
        std::fputs("no stack with an uncancelled anomaly\n", stderr);
        std::exit(2);
    }
    ChanPatonData* CPD = fourStacks(OI, a);
    if (CheckGlobalAnomalies(CPD) != 1) {
        std::fputs("even multiplicities fail a global condition\n", stderr);
        std::exit(2);
    }
    // The report goes to standard output; the death test reads standard error.
    dup2(2, 1);
    quartet::PrintSolutionInfo(CPD);
    std::fputs("PrintSolutionInfo returned\n", stderr);
    std::exit(0);
}

TEST(Gepner123418, LocallyAnomalousSolutionEndsWithCodeOne) {
    EXPECT_EXIT(acceptLocallyAnomalous(), testing::ExitedWithCode(1),
                "Local anomaly not cancelled: b=[0-9]+, anomaly=-?[1-9][0-9]*\n(.|\n)*FATAL: the "
                "solution above cancels the global anomalies but leaves a local one");
}

// A hidden label that shares no open-string state with the quartet's eight boundaries; -1 when
// none does.
int separateHiddenLabel(const quartet::CandidateInfo& CI) {
    const int* conj = quartet::orientifoldConjugates(CI.ori);
    for (int h = 0; h < TotalBoundaries(); h++) {
        bool meets = conj[h] < h;
        for (int y : CI.boundaries)
            meets = meets || y == h || getChiralSMHiddenIntersection(y, h, conj[h], 0) != 0;
        if (!meets)
            return h;
    }
    return -1;
}

// The solution files of a configuration made of a quartet's stacks with their standard-model
// multiplicities and one hidden stack that meets none of them (not a tadpole solution: the
// solver is not involved, the files are written and read as for one). The profile that the open
// spectrum gives must be the one the quartet construction computed from the intersection numbers,
// so that reading the line back finds the quartet's profile.
[[noreturn]] void checkSolutionFiles() {
    searchQuartets();
    loadQuartet(0);
    const quartet::CandidateInfo& CI = quartet::currentCandidate();
    OrientifoldInfo* OI = setStoredOrientifold(CI.ori);
    const auto& B = CI.boundaries;
    const int h = separateHiddenLabel(CI);
    const int vars[] = {B[0], B[2], B[4], B[6], h};
    const int mults[] = {3, 2, CI.type % 10 % 6 <= 1 ? 1 : 2, 1, 2};
    expect(h >= 0, "no separate hidden label");
    if (h < 0)
        gepnertest::report();
    // An output file the user opened stays the output file and open.
    FILE* user = std::tmpfile();
    FILE* before = swapOutputFile(user);
    for (int n = 1; n <= 2; n++) {
        ChanPatonData* CPD = generateChanPatonData(5, OI, vars, mults);
        CPD->Nfix = 4;
        CapturedOut cap;
        expect(quartet::PrintSolutionInfo(CPD) == 1, "configuration rejected");
    }
    Print("after the solutions\n");
    flushOutput();
    expect(getOutputFile() == user, "the user's output file was replaced");
    std::rewind(user);
    char text[64] = {};
    expect(std::fgets(text, sizeof text, user) && std::string(text) == "after the solutions\n",
           std::string("the user's file holds: ") + text);
    swapOutputFile(before);
    std::fclose(user);
    const std::string hsol = maintest::readFile(getCurrentOutputFileName(".hsol"));
    const auto count = [&hsol](const std::string& s) {
        int n = 0;
        for (auto p = hsol.find(s); p != std::string::npos; p = hsol.find(s, p + 1))
            n++;
        return n;
    };
    expect(count("MIPF INFO") == 1, "MIPF INFO blocks: " + std::to_string(count("MIPF INFO")));
    const std::string quartetText = "(a,b,c,d)=(" + std::to_string(B[0]) + "," +
                                    std::to_string(B[2]) + "," + std::to_string(B[4]) + "," +
                                    std::to_string(B[6]) + ")";
    for (const char* nr : {"1", "2"})
        expect(count(std::string("Solution nr. ") + nr + "; " + quartetText) == 1,
               std::string("no summary of solution ") + nr);
    const auto lines = integerLines(maintest::readFile(getCurrentOutputFileName(".msol")));
    expect(lines.size() == 2, ".msol lines: " + std::to_string(lines.size()));
    const int row = quartet::state().Quartets[0][14];
    int* profile = rowOf(quartet::getProfiles(), row);
    for (std::size_t n = 0; n < lines.size(); n++) {
        const auto& v = lines[n];
        const std::string l = ".msol line " + std::to_string(n + 1) + ": ";
        expect(!v.empty() && static_cast<long long>(v.size()) == v[0],
               l + std::to_string(v.size()) + " integers");
        if (v.size() < 40)
            continue;
        expect(v[v.size() - 2] == static_cast<long long>(n + 1), l + "solution number");
        expect(v.back() >= 60000, l + "version " + std::to_string(v.back()));
        // Without states between the quartet and the hidden stack: no non-standard-model flag.
        expect(v[30] == 0 && v[37] == 0, l + "positions 30 and 37 not 0");
        for (int k = 0; k < 35; k++)
            expect(v[static_cast<std::size_t>(k + 1)] == profile[k],
                   l + "position " + std::to_string(k + 1) + " holds " +
                       std::to_string(v[static_cast<std::size_t>(k + 1)]) + ", the profile " +
                       std::to_string(profile[k]));
    }
    // The same configuration gives the same line but for its bar code and solution number.
    if (lines.size() == 2 && lines[0].size() == lines[1].size() && lines[0].size() > 3) {
        auto first = lines[0], second = lines[1];
        for (auto* v : {&first, &second})
            (*v)[v->size() - 3] = (*v)[v->size() - 2] = 0;
        expect(first == second, "the two lines differ beyond bar code and solution number");
    }
    // Read back: a line without non-standard-model matter registers its profile with code 0.
    {
        CapturedOut cap;
        expect(quartet::registerPreviousSolutions(CI.type) == 1, "nothing read back");
    }
    expect(quartet::stageOnFile(row) == 0,
           "read-back code " + std::to_string(quartet::stageOnFile(row)));
    // Resuming the search of that quartet registers the lines again and analyses the quartet as
    // the search never stopped did: its hidden sector has no tadpole solution (the lines are of a
    // configuration, not of a solution), and nothing is added to ".msol".
    const std::string labels = std::to_string(B[0]) + " " + std::to_string(B[2]) + " " +
                               std::to_string(B[4]) + " " + std::to_string(B[6]);
    const std::string resume = "search sm_solution " + std::to_string(CI.ori) + " " +
                               std::to_string(CI.type) + " " + labels;
    // The lines stand for a search of that quartet alone, and its record says so: a search of
    // other boundaries does not take the files.
    const std::string stat = getCurrentOutputFileName(".stat");
    std::string header = maintest::readFile(stat);
    const std::string every = "; boundaries * * * *;";
    expect(header.find(every) != std::string::npos, "no record of every boundary:\n" + header);
    if (const std::size_t at = header.find(every); at != std::string::npos)
        header.replace(at, every.size(), "; boundaries " + labels + ";");
    std::ofstream(stat, std::ios::trunc) << header;
    std::string said;
    {
        CapturedOut cap;
        executeCommandLine("set SM_search new_search off");
        executeCommandLine(resume.c_str());
        said = cap.out();
    }
    const auto& Q = quartet::state().Quartets;
    expect(Q.size() == 1 && Q[0][16] == quartet::StatusNoSolution,
           "the resumed quartet not analysed anew: status " +
               std::to_string(Q.empty() ? -1 : Q[0][16]));
    expect(said.find("Number of quartets to be analysed: 1\n") != std::string::npos,
           "resumed search: " + said);
    const auto after = integerLines(maintest::readFile(getCurrentOutputFileName(".msol")));
    expect(after.size() == 2, ".msol lines after the resume: " + std::to_string(after.size()));
    gepnertest::report();
}

TEST(Gepner123418, SolutionFilesOfAQuartetConfigurationReadBackToItsProfile) {
    EXPECT_EXIT(checkSolutionFiles(), testing::ExitedWithCode(0), "");
}

} // namespace
