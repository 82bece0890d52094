// The diagonal sectors of the Gepner model 12466 (annulus, Moebius sum, adjoints and chirality of
// each boundary with its image, kept per orientifold) stopped at every moment of their first
// look-ups on a new generation of the invariant, as Ctrl-C stops a search that asks for them: an
// answer under the stop is the whole one or the mark of a stopped sum, never a count made of a
// cut sum, and nothing cut is kept, so that once the stop is over every sector is the whole one.
#include "main/GepnerModelHelpers.h"

#include "StopMoments.h"
#include "TestSupport.h"
#include "boundary/CrossBound.h"
#include "string/Intersections.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using gepnertest::expect;

bool prepared() {
    testsupport::Captured quiet;
    return initializeOpenString() == 0 && initStandardModelSearch() != nullptr &&
           InitIntersection() == 0;
}

// Every sector of every boundary on every orientifold of non-zero tension.
std::vector<int> allSectors() {
    const SearchData* SD = getSearchData();
    std::vector<int> all;
    for (int o = 0; o < SD->Ori_eff; o++)
        for (int a = 0; a < SD->Bnd; a++) {
            int A = 0, M = 0, Adj = 0;
            getDiagonalInfo(o, a, &A, &M, &Adj);
            all.insert(all.end(), {A, M, Adj, getDiagonalChirality(o, a)});
        }
    return all;
}

std::vector<int> sectors() {
    testsupport::Captured quiet;
    return allSectors();
}

// What went wrong, on standard output.
void stopTheSectors() {
    {
        testsupport::Captured quiet;
        maintest::startUp();
        setIntPar("interactive", 0);
        for (const char* line : {"build cy 12466", "collect simple_current_invariants",
                                 "select invariant 17"})
            executeCommandLine(line);
    }
    if (!prepared()) {
        std::puts("intersections not prepared");
        return;
    }
    const std::vector<int> whole = sectors();
    int moebius = 0;
    for (std::size_t k = 1; k < whole.size(); k += 4)
        moebius += whole[k] != 0;
    expect(moebius > 0, "no Moebius sum: the comparison says nothing");
    int moment = 0;
    for (bool stopped = true; stopped && moment < 100; moment++) {
        // A new generation of the invariant: the sums and the kept sectors are made afresh.
        bulkInvariantChanged();
        expect(prepared(), "not prepared again");
        std::vector<int> cut;
        stopped = testsupport::stoppedAt(moment, [&] { cut = allSectors(); });
        const std::string at = "moment " + std::to_string(moment);
        expect(cut.size() == whole.size(), at + ": other boundaries");
        for (std::size_t k = 0; k < cut.size() && k < whole.size(); k++)
            expect(cut[k] == whole[k] || cut[k] == StoppedAmplitude,
                   at + ", entry " + std::to_string(k) + ": " + std::to_string(cut[k]) +
                       " where the whole sector is " + std::to_string(whole[k]));
        expect(sectors() == whole, at + ": other sectors after the stop");
    }
    expect(moment > 2, "the look-ups were never stopped inside");
    expect(moment < 100, "the look-ups never ran whole");
    std::fputs(gepnertest::problems.c_str(), stdout);
    std::fflush(stdout);
}

TEST(DiagonalSectors, AStopKeepsNoCutSumAndAnswersNoCountOfOne) {
    int status = 0;
    EXPECT_EQ(testsupport::stdoutOfChild(stopTheSectors, &status), "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
