// The brane chain, its hypercharge and the candidate records of the generic search on the
// hand-made context of GenericSearchFixture.h, whose expected values are worked out by hand:
// with a = 0, b = 2, c = 4, d = 6 the anomaly conditions give N_c = N_d = 1, the hypercharge
// Y = (Q_a - 3 Q_c + 3 Q_d)/6, three quark doublets (2 from (a,b), 1 from (a,b')), three up and
// three down anti-quarks, three lepton doublets and three charged singlets.
#include "GenericSearchFixture.h"
#include "TestSupport.h"

#include "base/Terminal.h"
#include "numeric/Sorting.h"
#include "search/GenericSearchChain.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchDriver.h"
#include "search/GenericSearchRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The search run's chain in hand, which the stages read and the tests set up.
SMinfo& chain() {
    return genericSearchRun().chain;
}

struct SearchResult {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> records;
    int successLevel = 0;
};

// The colour stacks 0..last-1 (-1: all) of the context searched, with at most maxConf
// candidates.
SearchResult runContext(ChainFixture& fixture, int Nfamily = 3, int last = -1,
                        int maxConf = 1000000000) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/fixture.pre_models";
    FILE* pre = std::fopen(file.c_str(), "w");
    setGenericSearchContext(&fixture);
    GenericSearchSettings& s = genericSearchSettings();
    s = GenericSearchSettings{};
    s.Nfamily = Nfamily;
    s.maxConf = maxConf;
    startGenericSearchRun(pre);
    chain() = SMinfo{};
    searchOrientifold(0, last == -1 ? fixture.usableCount() : last);
    std::fclose(pre);
    SearchResult r;
    r.successLevel = genericSearchRun().SuccessLevel;
    genericSearchRun().preModels = nullptr;
    setGenericSearchContext(nullptr);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        r.lines.push_back(line);
    VectorSpace* records = getGenericSMProfiles();
    for (int k = 0; k < rowCount(records); k++) {
        std::vector<int> w(GenericSMRecordSize);
        getGenericSMRecord(k, w.data());
        r.records.push_back(w);
    }
    return r;
}

SearchResult runFixture(double fourGamma0, int Nfamily = 3, int last = -1,
                        int maxConf = 1000000000) {
    ChainFixture fixture(fourGamma0);
    return runContext(fixture, Nfamily, last, maxConf);
}

std::vector<int> slice(const std::vector<int>& v, int from, int count) {
    return {v.begin() + from, v.begin() + from + count};
}

TEST(GenericChain, FixtureGivesOneCandidate) {
    const SearchResult r = runFixture(1.4);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "1 122224 36 0 0 2 4 6 3 2 1 1 1 0");
    ASSERT_EQ(r.records.size(), 1u);
    const std::vector<int>& w = r.records[0];
    EXPECT_EQ(slice(w, 0, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(slice(w, 4, 4), (std::vector<int>{3, 2, 1, 1}));
    EXPECT_EQ(slice(w, 16, 6), (std::vector<int>{2, -3, 0, 0, -3, 3}));
    EXPECT_EQ(slice(w, 22, 6), (std::vector<int>{1, -3, 0, 0, 0, -3}));
    EXPECT_EQ(slice(w, 28, 4), (std::vector<int>{1, 0, -3, 3}));
    EXPECT_EQ(w[32], 6);
    // Generators of c and d: one block each, eigenvalue 0.
    EXPECT_EQ(slice(w, 33, 4), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(slice(w, 37, 4), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(w[47], 2);
    EXPECT_EQ(slice(w, 48, 8), (std::vector<int>{0, 1, -1, 0, 0, 1, 0, -2}));
    EXPECT_EQ(slice(w, 60, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(slice(w, 74, 2), (std::vector<int>{3, 0}));
    EXPECT_EQ(slice(w, 76, 2), (std::vector<int>{3, 0}));
    EXPECT_EQ(slice(w, 78, 4), (std::vector<int>{3, 3, 0, 0}));
    EXPECT_EQ(slice(w, 82, 3), (std::vector<int>{3, 3, 0}));
    // Not numbered yet, first of its group, first of its hypercharge group, record 1.
    EXPECT_EQ(slice(w, 56, 4), (std::vector<int>{0, -1, 0, 1}));
    EXPECT_EQ(w[68], 0);
    // c and d differ by their quark intersections; c is its image's twin until q_c < 0 picks it.
    EXPECT_EQ(slice(w, 69, 5), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(w[85], 1);
}

// A stop by the user (Ctrl-C) ends the search before the next colour stack and marks the run
// stopped, so that no unfinished candidate list is numbered.
TEST(GenericChain, StopEndsTheSearch) {
    stopSignal = 1;
    const SearchResult r = runFixture(1.4);
    const int stopped = genericSearchRun().stopped;
    clearStop();
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(stopped, 1);
}

// The context with Ctrl-C coming as the stopAt-th diagonal sector is asked for: from then on the
// sums are stopped, and what they give stands for no count (the largest int, as a stopped
// Moebius sum is marked). 0 never stops; calls counts the requests.
class StoppedDiagonals : public ChainFixture {
public:
    StoppedDiagonals(double fourGamma0, int stopAt) : ChainFixture(fourGamma0), stopAt(stopAt) {}
    void diagonal(int x, int* Ann, int* Moe, int* Adj) override {
        if (++calls == stopAt)
            stopSignal = 1;
        ChainFixture::diagonal(x, Ann, Moe, Adj);
        if (stopSignal)
            *Ann = *Moe = *Adj = INT_MAX;
    }
    int stopAt;
    int calls = 0;
};

// Stopped as any diagonal sector is asked for, the chain takes no count from the stopped sums
// (the sanitizer build reports the sum of two such marks): the run is marked stopped and its
// candidates are those the whole run found before.
TEST(GenericChain, AStopInTheDiagonalSectorsIsHeardBeforeTheirCounts) {
    StoppedDiagonals whole(4.0, 0);
    const SearchResult all = runContext(whole);
    ASSERT_GT(whole.calls, 4);
    ASSERT_EQ(all.lines.size(), 4u);
    for (int moment = 1; moment <= whole.calls; moment++) {
        StoppedDiagonals cut(4.0, moment);
        const SearchResult r = runContext(cut);
        const int stopped = genericSearchRun().stopped;
        clearStop();
        EXPECT_EQ(stopped, 1) << "moment " << moment;
        ASSERT_LE(r.lines.size(), all.lines.size());
        EXPECT_TRUE(std::equal(r.lines.begin(), r.lines.end(), all.lines.begin()))
            << "moment " << moment;
    }
}

// A record reads back as it was stored, the flags -1 and the boundaries -1 of a three-stack
// chain included.
TEST(GenericChain, RecordsReadBackWhole) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/records.pre_models";
    FILE* pre = std::fopen(file.c_str(), "w");
    testsupport::Captured cap;
    ChainFixture fixture;
    setGenericSearchContext(&fixture);
    genericSearchSettings() = GenericSearchSettings{};
    startGenericSearchRun(pre);
    const int flags[2][5] = {{-1, 1, -1, 0, 1}, {1, -1, 0, -1, -1}};
    for (int k = 0; k < 2; k++) {
        chain() = SMinfo{};
        chain().Nbnd = 3;
        chain().Norm = 6;
        chain().mults[0] = 3;
        chain().mults[1] = 2;
        chain().mults[2] = 1 + k;
        const int labels[8] = {0, 1, 2, 3, 4, 5, -1, -1};
        std::copy(labels, labels + 8, chain().boundaries);
        chain().equiv0 = flags[k][0];
        chain().equiv1 = flags[k][1];
        chain().equiv2 = flags[k][2];
        chain().equiv1Y = flags[k][3];
        chain().equiv2Y = flags[k][4];
        chain().singlets[2] = -7 - k;
        chain().ori = 3;
        storeSMdata(chain());
    }
    std::fclose(pre);
    genericSearchRun().preModels = nullptr;
    ASSERT_EQ(rowCount(getGenericSMProfiles()), 2);
    for (int k = 0; k < 2; k++) {
        std::vector<int> w(GenericSMRecordSize);
        getGenericSMRecord(k, w.data());
        EXPECT_EQ(w[6], 1 + k);
        EXPECT_EQ(w[59], k + 1);
        EXPECT_EQ(slice(w, 60, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, -1, -1}));
        EXPECT_EQ(w[68], 3);
        EXPECT_EQ(slice(w, 69, 5), std::vector<int>(flags[k], flags[k] + 5));
        EXPECT_EQ(w[84], -7 - k);
    }
    setGenericSMRecordModel(1, 17);
    std::vector<int> w(GenericSMRecordSize);
    getGenericSMRecord(1, w.data());
    EXPECT_EQ(w[56], 17);
    setGenericSearchContext(nullptr);
}

TEST(GenericChain, LargerTensionAdmitsMoreChains) {
    const SearchResult r = runFixture(4.0);
    std::vector<std::vector<int>> seen;
    for (const std::string& line : r.lines) {
        std::istringstream is(line);
        std::vector<int> v;
        for (int x; is >> x;)
            v.push_back(x);
        ASSERT_EQ(v.size(), 14u);
        seen.push_back({v[4], v[5], v[6], v[7], v[11]});
    }
    // Depth first: for a = 0 the d scan meets d = 0 before d = 6.
    const std::vector<std::vector<int>> expected{
        {0, 2, 4, 0, 3}, {0, 2, 4, 6, 1}, {6, 2, 4, 0, 9}, {6, 2, 4, 6, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(r.records.size(), 4u);
}

// The candidate limit leaves chains out a whole stack d at a time, so that a cut search has the
// first candidates of the search with room, which a rerun goes on after; and whenever it left a
// chain untried the search is marked cut (the abort line), also when that was within its last
// colour stack (colour stack 6 here; d = 7 is still to be tried after the fourth candidate).
TEST(GenericChain, CandidateLimitCutsTheFirstCandidatesAndSaysSo) {
    const SearchResult whole = runFixture(4.0, 3, 7);
    ASSERT_EQ(whole.lines.size(), 4u);
    const std::string cutLine = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 0";
    for (int maxConf = 0; maxConf < 4; maxConf++) {
        const SearchResult r = runFixture(4.0, 3, 7, maxConf);
        const auto n = static_cast<std::size_t>(maxConf + 1);
        ASSERT_EQ(r.lines.size(), n + 1) << "maxconf " << maxConf;
        EXPECT_EQ(std::vector<std::string>(r.lines.begin(), r.lines.begin() + n),
                  std::vector<std::string>(whole.lines.begin(), whole.lines.begin() + n))
            << "maxconf " << maxConf;
        EXPECT_EQ(r.lines.back(), cutLine) << "maxconf " << maxConf;
    }
    EXPECT_EQ(runFixture(4.0, 3, 7, 4).lines, whole.lines);
}

TEST(GenericChain, SmallTensionStopsAtTheColourStack) {
    const SearchResult r = runFixture(0.4);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.successLevel, 0);
}

TEST(GenericChain, FamilyNumberMustMatch) {
    // Gamma_ab + Delta_ab = 3 for the only weak stack; two families admit no chain.
    EXPECT_TRUE(runFixture(1.4, 2).lines.empty());
    EXPECT_EQ(runFixture(1.4, 0).lines.size(), 1u);
    EXPECT_TRUE(runFixture(1.4, 4).lines.empty());
}

// The traceless generator of a stack x from Gamma(a,x) alone, with Norm 6 and q_a = 1: the
// quark charge 2/3 - (q_a + q_x)/Norm fixes eigenvalue and block sizes.
TEST(GenericChain, TracelessGeneratorFromOneIntersection) {
    struct Case {
        int N, qx, ok;
        std::vector<int> eig, mult;
    };
    const Case cases[] = {
        {1, -3, 1, {0, 0}, {1, 0}}, {2, 0, 1, {3, -3}, {1, 1}}, {1, 1, 0, {}, {}}};
    for (const Case& c : cases) {
        chain() = SMinfo{};
        chain().Nbnd = 4;
        chain().Norm = 6;
        chain().coefs[0] = 1;
        chain().coefs[2] = c.qx;
        chain().mults[2] = c.N;
        chain().Gamma[1] = -3;
        int determined = 0, eig[2], mult[2];
        EXPECT_EQ(getTracelessGenerator(chain(), 2, 1, 3, &determined, eig, mult), c.ok) << c.qx;
        if (c.ok) {
            EXPECT_EQ(std::vector<int>(eig, eig + 2), c.eig);
            EXPECT_EQ(std::vector<int>(mult, mult + 2), c.mult);
        }
    }
}

} // namespace
