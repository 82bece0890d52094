// A quartet search that finds tadpole solutions: the Gepner model 22266 with its simple-current
// invariant 36, three families, the Pati-Salam types included. Two quartets, of types 12 and 14,
// get a hidden sector. The run is checked as a user would read it: the statistics balance, every
// solution in the ".hsol" file solves the tadpole conditions on its orientifold ("check CP") and
// has no anomaly, the ".msol" lines are complete, and a resumed search adds nothing.
#include "main/GepnerModelHelpers.h"

#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/Quartets.h"
#include "string/Anomalies.h"
#include "string/Tadpole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;
using gepnertest::integerLines;

std::string run(std::initializer_list<const char*> lines) {
    CapturedOut cap;
    for (const char* line : lines)
        executeCommandLine(line);
    return cap.out() + cap.err();
}

// The statistics of every orientifold and type: each quartet found is closed exactly once.
void expectBalancedStatistics() {
    const quartet::SearchState& S = quartet::state();
    const auto& T = S.OrientifoldStatistics;
    int solved = 0;
    for (std::size_t base = 0; base + 8 <= T.size(); base += 8) {
        const int closed =
            T[base + 1] + T[base + 2] + T[base + 3] + T[base + 4] + T[base + 5] + T[base + 7];
        expect(T[base] == closed, "orientifold " + std::to_string(base / 160) + ", type " +
                                      std::to_string(base % 160 / 8) + ": " +
                                      std::to_string(T[base]) + " found, " +
                                      std::to_string(closed) + " closed");
        solved += T[base + 6];
    }
    expect(solved == 2 && getSolutionCountPerMIPF() == 2,
           "solutions: " + std::to_string(solved) + " counted, " +
               std::to_string(getSolutionCountPerMIPF()) + " written");
}

// The position of the three identifiers in a ".msol" line; a, b, c, d and the orientifold index
// follow them.
std::size_t labelsOf(const std::vector<long long>& line) {
    const std::size_t nactive = static_cast<std::size_t>(line[36] + 4);
    const std::size_t nrep = static_cast<std::size_t>(line[49 + nactive]);
    return 50 + nactive + (nactive + 2) * nrep;
}

// A solution file without what differs between two runs: bar codes, times, dates, host, memory,
// the build.
std::string masked(const std::string& text) {
    static const std::regex varying(
        "Bar code.*|.*[Tt]ime.*|Started on.*|Version.*compiled.*|CPU:.*|"
        "[0-9]+   [0-9]+   [0-9]+$");
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out += std::regex_replace(line, varying, "") + "\n";
    return out;
}

// Each solution block of the ".hsol" file with the orientifold of its ".msol" line (the index
// follows a, b, c, d): the multiplicities solve the tadpole conditions and cancel every anomaly.
void expectSolutionsSolve(const std::string& hsol,
                          const std::vector<std::vector<long long>>& msol) {
    const std::regex block(" --- Solution \\(CP multiplicities\\): +([0-9: ]+)\n");
    int n = 0;
    for (auto it = std::sregex_iterator(hsol.begin(), hsol.end(), block);
         it != std::sregex_iterator(); ++it, ++n) {
        const std::string entries = (*it)[1].str();
        if (static_cast<std::size_t>(n) >= msol.size())
            break;
        const auto& line = msol[static_cast<std::size_t>(n)];
        const long long ori = line[labelsOf(line) + 7];
        const std::string said =
            run({("select orientifold " + std::to_string(ori)).c_str(),
                 "set Tadpole show_solution on", ("check CP " + entries).c_str()});
        expect(said.find(" --- Solution (CP multiplicities):") != std::string::npos &&
                   said.find("not satisfied") == std::string::npos,
               "solution " + std::to_string(n + 1) + " on orientifold " + std::to_string(ori) +
                   " does not solve the tadpoles: " + said);
        std::vector<int> labels, mults;
        OrientifoldInfo* OI = setStoredOrientifold(static_cast<int>(ori));
        loadOrientifoldConjugates(OI, 1);
        std::istringstream in(entries);
        for (std::string entry; in >> entry;) {
            const int label = std::stoi(entry), mult = std::stoi(entry.substr(entry.find(':') + 1));
            if (OI->Conjugates[label] >= label) {
                labels.push_back(label);
                mults.push_back(mult);
            }
        }
        ChanPatonData* CPD =
            generateChanPatonData(static_cast<int>(labels.size()), OI, labels.data(), mults.data());
        expect(CheckGlobalAnomalies(CPD) == 1,
               "solution " + std::to_string(n + 1) + ": global anomaly");
        CapturedOut cap;
        expect(CheckLocalAnomalies(CPD) == 1,
               "solution " + std::to_string(n + 1) + ": local anomaly");
    }
    expect(n == 2, std::to_string(n) + " solution blocks");
}

[[noreturn]] void checkRealRun() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string said =
        run({"build cy 22266", "collect simple_current_invariants", "select invariant 36",
             "set SM_search Nfamily 3", "set SM_search new_search on",
             "set SM_search pati-salam on", "search standard_model"});
    for (const char* bad : {"Count error", "Not divisible by 2", "Quartet not analysed", "FATAL"})
        expect(said.find(bad) == std::string::npos, std::string("the run reports ") + bad);
    expectBalancedStatistics();
    const std::string hsol = maintest::readFile(getCurrentOutputFileName(".hsol"));
    const std::string msolText = maintest::readFile(getCurrentOutputFileName(".msol"));
    const auto msol = integerLines(msolText);
    expect(msol.size() == 2, std::to_string(msol.size()) + " .msol lines");
    for (const auto& line : msol)
        expect(!line.empty() && static_cast<long long>(line.size()) == line[0] &&
                   line.back() >= 60000,
               ".msol line of " + std::to_string(line.size()) + " integers");
    expectSolutionsSolve(hsol, msol);
    // Resumed: the solutions of the files are registered and no quartet is solved again.
    run({"set SM_search new_search off", "search standard_model"});
    const std::string stat = maintest::readFile(getCurrentOutputFileName(".stat"));
    expect(stat.find("Number of solutions added: 0 (aborted 0)") != std::string::npos,
           "resumed run: " + stat.substr(stat.size() > 300 ? stat.size() - 300 : 0));
    expect(maintest::readFile(getCurrentOutputFileName(".msol")) == msolText,
           "the resumed run wrote .msol lines");
    // A fresh run into another directory writes the same files, but for times, dates, host,
    // memory and bar codes.
    const std::string first[] = {hsol, msolText, stat};
    const std::string second = maintest::freshDirectory();
    run({("set OutputDir " + second).c_str(), "set SM_search new_search on",
         "search standard_model"});
    const char* suffixes[] = {".hsol", ".msol", ".stat"};
    for (int k = 0; k < 3; k++) {
        const std::string again = maintest::readFile(getCurrentOutputFileName(suffixes[k]));
        // The first file also holds the resumed run's closing line.
        const std::string before = k == 2 ? first[k].substr(0, again.size()) : first[k];
        expect(masked(before) == masked(again),
               std::string(suffixes[k]) + " differs between two fresh runs");
    }
    // "search sm_solution" with a line's orientifold, type, a, b, c and d, in a fresh directory,
    // finds that quartet with the profile the line holds.
    const auto& line = msol.back();
    const std::size_t ids = labelsOf(line);
    const std::string third = maintest::freshDirectory();
    run({("set OutputDir " + third).c_str(),
         ("search sm_solution " + std::to_string(line[ids + 7]) + " " + std::to_string(line[1]) +
          " " + std::to_string(line[ids + 3]) + " " + std::to_string(line[ids + 4]) + " " +
          std::to_string(line[ids + 5]) + " " + std::to_string(line[ids + 6]))
             .c_str()});
    const auto& Q = quartet::state().Quartets;
    expect(Q.size() == 1, std::to_string(Q.size()) + " quartets for the line's a, b, c, d");
    if (Q.size() == 1) {
        const int* profile = rowOf(quartet::getProfiles(), Q[0][14]);
        for (int k = 0; k < 35; k++)
            if (k != 29)
                expect(profile[k] == line[static_cast<std::size_t>(k + 1)],
                       "profile entry " + std::to_string(k) + ": " + std::to_string(profile[k]) +
                           ", the line " + std::to_string(line[static_cast<std::size_t>(k + 1)]));
    }
    // With "SM_search No_frac" only stage 0 runs and is the last: the type-14 quartets of
    // orientifold 1 are all closed there, and the one solved at stage 0 is found again.
    const std::string fourth = maintest::freshDirectory();
    const std::string noFrac = run({("set OutputDir " + fourth).c_str(), "set SM_search No_frac on",
                                    "search sm_solution 1 14"});
    for (const char* bad : {"Count error", "Quartet not analysed"})
        expect(noFrac.find(bad) == std::string::npos, std::string("No_frac run reports ") + bad);
    expect(noFrac.find(">>> Quartet analysis: stage 1") == std::string::npos,
           "No_frac run has a stage 1");
    expect(getSolutionCountPerMIPF() == 1,
           "No_frac run: " + std::to_string(getSolutionCountPerMIPF()) + " solutions");
    std::filesystem::remove_all(fourth);
    std::filesystem::remove_all(second);
    std::filesystem::remove_all(third);
    gepnertest::report();
}

TEST(Gepner22266, QuartetSearchFindsSolutionsThatSolveTheTadpoles) {
    EXPECT_EXIT(checkRealRun(), testing::ExitedWithCode(0), "");
}

// The Pati-Salam types with a U(2) weak stack and a real stack c: on 14444 (symmetric
// simple-current invariant 16 without permutations, two families) types 13 and 15 find solutions,
// and a resumed search must know every one of them again from its ".msol" line.
[[noreturn]] void checkPatiSalamResume() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    run({("set OutputDir " + dir).c_str(), "build cy 14444", "set Selection symmetric on",
         "set Reject permutations on", "collect simple_current_invariants", "select invariant 16",
         "set SM_search Nfamily 2", "set SM_search new_search on", "set SM_search pati-salam on"});
    int types[] = {13, 15, -1};
    {
        CapturedOut cap;
        SearchSM(types);
    }
    const std::string msolText = maintest::readFile(getCurrentOutputFileName(".msol"));
    int found[2] = {0, 0};
    for (const auto& line : integerLines(msolText))
        if (line.size() > 1 && (line[1] == 13 || line[1] == 15))
            found[line[1] == 15]++;
    expect(found[0] > 0 && found[1] > 0,
           "solutions of types 13 and 15: " + std::to_string(found[0]) + ", " +
               std::to_string(found[1]));
    // A solution file whose header lost its table (a search stopped while writing the header
    // left only its opening, and a resumed search appended its blocks) is whole again after the
    // resume.
    const std::string hsolName = getCurrentOutputFileName(".hsol");
    const std::string hsolText = maintest::readFile(hsolName);
    const std::string opening = "Simple Currents:\n" + std::string(49, '-') + "\n";
    const std::size_t firstBlock = hsolText.find(std::string(26, '#'));
    expect(hsolText.starts_with(opening) && firstBlock != std::string::npos,
           "no header and block in .hsol");
    std::ofstream(hsolName, std::ios::trunc) << opening << hsolText.substr(firstBlock);
    run({"set SM_search new_search off"});
    {
        CapturedOut cap;
        SearchSM(types);
    }
    expect(maintest::readFile(hsolName) == hsolText,
           "the resumed run left .hsol without its table");
    const std::string stat = maintest::readFile(getCurrentOutputFileName(".stat"));
    expect(stat.find("Number of solutions added: 0 (aborted 0)") != std::string::npos,
           "resumed run: " + stat.substr(stat.size() > 300 ? stat.size() - 300 : 0));
    expect(maintest::readFile(getCurrentOutputFileName(".msol")) == msolText,
           "the resumed run wrote .msol lines");
    // The quartets of the last type, 15, hold the profiles the lookup compares the lines with:
    // each type-15 line agrees with its quartet's profile (but for the flag the reader clears).
    int compared = 0;
    for (const auto& line : integerLines(msolText)) {
        if (line.size() < 60 || line[1] != 15)
            continue;
        const std::size_t ids = labelsOf(line);
        for (const quartet::QuartetRow& q : quartet::state().Quartets) {
            bool same = q[quartet::OrientifoldField] == line[ids + 7];
            for (std::size_t k = 0; k < 4; k++)
                same = same && q[k] == line[ids + 3 + k];
            if (!same)
                continue;
            compared++;
            const int* profile = rowOf(quartet::getProfiles(), q[quartet::ProfileField]);
            for (int k = 0; k < 35; k++)
                if (k != 29)
                    expect(profile[k] == line[static_cast<std::size_t>(k + 1)],
                           "type 15, profile entry " + std::to_string(k) + ": " +
                               std::to_string(profile[k]) + ", the line " +
                               std::to_string(line[static_cast<std::size_t>(k + 1)]));
        }
    }
    expect(compared == found[1], std::to_string(compared) + " of " + std::to_string(found[1]) +
                                     " type-15 lines matched a quartet");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner14444, ResumedSearchKnowsThePatiSalamSolutions) {
    EXPECT_EXIT(checkPatiSalamResume(), testing::ExitedWithCode(0), "");
}

} // namespace
