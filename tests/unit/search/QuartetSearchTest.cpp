// The quartet search's type list and its statistics file on a fixture context: four orientifolds
// with the sequence numbers 3, 0, 2 and 5, and the current invariant "Invariant_12".
#include "QuartetTestSupport.h"
#include "TestSupport.h"

#include "base/Parameters.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetStatistics.h"
#include "search/Quartets.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

bool flockRefused = false;

using Counters = std::array<int, 8>;

using quartettest::fileText;

std::string outputFile(const char* suffix) {
    return getCurrentOutputFileName(suffix);
}

class QuartetStatistics : public testing::Test {
protected:
    void SetUp() override {
        quartettest::registerQuartetParameters();
        initializeZNX_SearchSM();
        // Begun as a search's files are, unfailed: a test whose write failed leaves it failed.
        { const SearchFilesInUse fresh; }
        setIntPar("SM_search pati-salam", 0);
        current = getCurrentBulk();
        saved = *current;
        bulk.name = "Invariant_12";
        bulk.MD->MIPF_id = 12;
        *current = &bulk;
        const int sequence[] = {3, 0, 2, 5};
        for (int o = 0; o < 4; o++) {
            orientifolds[o].SequenceNumber = sequence[o];
            list[o] = &orientifolds[o];
        }
        context.OI = list.data();
        context.Ori = context.Ori_eff = 4;
        quartet::state().SD = &context;
        quartet::state().OrientifoldStatistics.assign(4 * 160, 0);
        quartet::state().Quartets.clear();
        quartet::state().SolutionCountPerMIPF = 0;
        quartet::state().AbortCount = 0;
        determineQuietly(nullptr);
    }
    void TearDown() override {
        // A write failed here is this test's alone: later tests' searches begin unfailed.
        { const SearchFilesInUse fresh; }
        *current = saved;
        quartet::state().SD = nullptr;
        quartet::state().OrientifoldStatistics.clear();
        setOrientifoldPreselection(-1);
        setBoundary_a_Preselection(-1);
    }
    void determineQuietly(int* types) {
        testsupport::outputOf([&] { determineTypeList(types); });
    }
    void count(int o, int type, const Counters& c) {
        for (int k = 0; k < 8; k++)
            for (int n = 0; n < c[k]; n++)
                IncStat(o, type, k, 0);
    }

    // A blank and a quote in the directory reach the shell that moves old files.
    testsupport::TempOutputDir out{"Q/S", "tarvik out'q"};
    BulkInvariant bulk;
    BulkInvariant** current = nullptr;
    BulkInvariant* saved = nullptr;
    std::array<OrientifoldInfo, 4> orientifolds;
    std::array<OrientifoldInfo*, 4> list{};
    SearchData context;
};

TEST_F(QuartetStatistics, TypeLines) {
    struct Entry {
        int ori;
        Counters c;
    };
    struct Case {
        int type;
        std::vector<Entry> entries;
        const char* line;
    };
    const Case cases[] = {
        {7, {{0, {5, 2, 1, 1, 0, 1, 3, 0}}}, "    Type 7:   3:7(5)<2+,1->(1,0,1,0)[3]\n"},
        {1, {{1, {4, 3, 1, 0, 0, 0, 0, 0}}}, "    Type 1:   0:1(4)<3+,1->\n"},
        {0, {{2, {6, 0, 0, 0, 0, 0, 0, 6}}}, "    Type 0:   2:0(6)<0+,0->(0,0,0,6)\n"},
        // Quartets on two orientifolds: two entries, in list order.
        {3,
         {{3, {2, 0, 2, 0, 0, 0, 0, 0}}, {1, {1, 1, 0, 0, 0, 0, 1, 0}}},
         "    Type 3:   0:3(1)<1+,0->[1]  5:3(2)<0+,2->\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(outputFile(".stat"));
        for (const Entry& e : c.entries)
            count(e.ori, c.type, e.c);
        writeStat(c.type);
        EXPECT_EQ(fileText(outputFile(".stat")), c.line) << c.type;
    }
    EXPECT_FALSE(std::filesystem::exists(outputFile(".err")));
}

TEST_F(QuartetStatistics, CountErrorGoesToErrFileAndTheEntryStays) {
    count(0, 7, {4, 2, 1, 1, 0, 1, 3, 0});
    writeStat(7);
    EXPECT_EQ(fileText(outputFile(".err")), "Invariant   12; Count error: ori=3 type=7 (5 != 4)\n");
    EXPECT_EQ(fileText(outputFile(".stat")), "    Type 7:   3:7(4)<2+,1->(1,0,1,0)[3]\n");
}

TEST_F(QuartetStatistics, NoLineWithoutQuartetsOrWithoutNumberedInvariant) {
    writeStat(4);
    EXPECT_FALSE(std::filesystem::exists(outputFile(".stat")));
    count(0, 4, {1, 1, 0, 0, 0, 0, 1, 0});
    bulk.MD->MIPF_id = -1;
    writeStat(4);
    EXPECT_FALSE(std::filesystem::exists(outputFile(".stat")));
}

// With a list of its own the first orientifold is listed even without quartets, once the
// quartet list is empty.
TEST_F(QuartetStatistics, ChosenTypesListTheFirstOrientifold) {
    int types[] = {5, -1};
    determineQuietly(types);
    count(2, 5, {1, 1, 0, 0, 0, 0, 1, 0});
    writeStat(5);
    EXPECT_EQ(fileText(outputFile(".stat")), "    Type 5:   3:5(0)<0+,0->  2:5(1)<1+,0->[1]\n");
}

TEST_F(QuartetStatistics, Closings) {
    struct Case {
        int mode;
        int solutions;
        bool preselected;
        const char* start;
        bool timeLine;
    };
    const Case cases[] = {
        {3, 0, false, "\nToo few usable boundaries\n< Finished; Total time ", true},
        {4, 0, false, "< Finished; Total time ", true},
        {4, 2, false, "< Finished; Total time ", true},
        {5, 1, false, "\nNumber of solutions added: 1 (aborted 2) on ", false},
        {5, 1, true, "\nNumber of solutions added: 1 (partial search) on ", false},
    };
    setStatFileStamp(7.4581, "d", "t");
    for (const Case& c : cases) {
        std::filesystem::remove(outputFile(".stat"));
        quartet::state().SolutionCountPerMIPF = c.solutions;
        quartet::state().AbortCount = 2;
        setOrientifoldPreselection(c.preselected ? 1 : -1);
        closeStatFile(c.mode);
        const std::string text = fileText(outputFile(".stat"));
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.mode << "\n" << text;
        EXPECT_EQ(text.find("-----------------------------------------------\nTime: ") !=
                      std::string::npos,
                  c.timeLine)
            << c.mode;
        if (c.mode == 4) {
            EXPECT_EQ(text.find(c.solutions ? "(Version 7.4581); 2 solutions\n"
                                            : "(Version 7.4581)\n") != std::string::npos,
                      true)
                << text;
        }
    }
}

// The number the files are named by, whatever the invariant's name: a name of the user's keeps
// the number of the invariant stored under it.
TEST_F(QuartetStatistics, InvariantNumberIsThatOfTheFiles) {
    EXPECT_EQ(quartet::invariantSuffix(&bulk), "12");
    bulk.name = "UNDEFINED";
    EXPECT_EQ(quartet::invariantSuffix(&bulk), "12");
    bulk.MD->MIPF_id = -1;
    EXPECT_EQ(quartet::invariantSuffix(&bulk), "");
    EXPECT_EQ(quartet::invariantSuffix(nullptr), "");
}

TEST_F(QuartetStatistics, TypeLists) {
    struct Case {
        std::vector<int> types; // empty: the standard list
        int patiSalam;
        const char* printed;
        int basicOnly;
    };
    const Case cases[] = {
        {{}, 0, "Types considered: 7 6 1 3 5 0 2 4 \n", 0},
        {{}, 1, "Types considered: 7 6 1 3 5 0 2 4 17 16 11 13 15 10 12 14 \n", 0},
        {{3, 5}, 0, "Types considered: 3 5 \n", 0},
        {{7, 6, 1, 0}, 0, "Types considered: 7 6 1 0 \n", 1},
        {{17}, 0, "Types considered: 17 \n", 1},
        {{12}, 0, "Types considered: 12 \n", 0},
    };
    for (const Case& c : cases) {
        setIntPar("SM_search pati-salam", c.patiSalam);
        std::vector<int> list = c.types;
        list.push_back(-1);
        testsupport::Captured cap;
        determineTypeList(c.types.empty() ? nullptr : list.data());
        EXPECT_EQ(cap.out(), c.printed);
        EXPECT_EQ(getBasicTypesOnly(), c.basicOnly) << c.printed;
    }
}

TEST_F(QuartetStatistics, NewSearchMovesOldFilesAside) {
    const char* rotated[] = {".msol", ".glob", ".err", ".att", ".tpi", ".hsol", ".stat"};
    for (const char* suffix : rotated)
        std::ofstream(outputFile(suffix)) << suffix;
    std::ofstream(outputFile(".trace")) << "trace";
    // An unset CPUFREQ is written as unknown.
    const char* cpu = std::getenv("CPUFREQ");
    const std::string savedCpu = cpu ? cpu : "";
    unsetenv("CPUFREQ");
    testsupport::outputOf([] { initStatFile(); });
    if (cpu)
        setenv("CPUFREQ", savedCpu.c_str(), 1);
    for (const char* suffix : rotated)
        EXPECT_EQ(fileText(outputFile(suffix) + std::string("_0")), suffix);
    EXPECT_EQ(fileText(outputFile(".trace")), "trace");
    const std::string header = fileText(outputFile(".stat"));
    EXPECT_EQ(header.rfind("Tensor product: ", 0), 0u) << header;
    EXPECT_NE(header.find("\nCPU: unknown\n"), std::string::npos) << header;
    // No string data: the heterotic summary is absent and its three entries read -1.
    const std::string bulkLine = ">   12     0     0     0   4  -1  -1  -1 > ";
    EXPECT_EQ(header.substr(header.size() - bulkLine.size()), bulkLine) << header;

    testsupport::outputOf([] { initStatFile(); });
    EXPECT_EQ(fileText(outputFile(".stat_1")), header);
    EXPECT_EQ(fileText(outputFile(".stat_0")), ".stat");
    EXPECT_FALSE(std::filesystem::exists(outputFile(".msol")));
}

// Read bosonically the search is refused before it touches a file, its pre-selections freed.
TEST_F(QuartetStatistics, RefusedWhileNotFermionic) {
    quartettest::registerSwitch("Super", "0");
    setIntPar("Super", 0);
    setIntPar("SM_search new_search", 1);
    setOrientifoldPreselection(0);
    setBoundary_a_Preselection(2);
    testsupport::Captured cap;
    EXPECT_EQ(SearchSM(nullptr), 2);
    EXPECT_NE((cap.out() + cap.err()).find("Not a fermionic string"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    EXPECT_EQ(getOrientifoldPreselection(), -1);
    EXPECT_EQ(getBoundary_a_Preselection(), -1);
    setIntPar("SM_search new_search", 0);
}

// A type without quartets says so; the stand-in of the construction builds none.
TEST_F(QuartetStatistics, TypeWithoutQuartetsWritesNoLine) {
    setIntPar("SM_search new_search", 1);
    testsupport::Captured cap;
    analyseStandardModelType(9);
    EXPECT_EQ(cap.out(), "No quartets of type 9\n");
    EXPECT_EQ(getPreferredType(), 9);
    EXPECT_FALSE(std::filesystem::exists(outputFile(".stat")));
    setIntPar("SM_search new_search", 0);
}

} // namespace

// The pair tree: a key met again appends to its list; the walk visits the keys by
// decreasing c, and by decreasing orientifold for equal c.
TEST_F(QuartetStatistics, PairTreeKeysWalkedByDecreasingStackThenOrientifold) {
    for (OrientifoldInfo& OI : orientifolds) {
        OI.ConjugatesAvailable = OI.OrientifoldNr;
        OI.Conjugates.reserve(10);
        for (int x = 0; x < 10; x++)
            OI.Conjugates[x] = x ^ 1; // no boundary is its own image
    }
    quartet::freeIntersectionPairs();
    const int adds[][3] = {{4, 1, 7}, {8, 0, 2}, {4, 3, 5}, {2, 2, 9}, {4, 1, 6}, {8, 2, 1}};
    for (const auto& a : adds)
        quartet::AddPairToList(a[0], a[1], a[2]);
    std::vector<std::vector<int>> walk;
    for (const auto& [key, p] : quartet::getPairTree()) {
        std::vector<int> v{p.c, p.ori, p.size, p.GroupType};
        v.insert(v.end(), p.a.begin(), p.a.end());
        walk.push_back(v);
    }
    const std::vector<std::vector<int>> expected{
        {8, 2, 1, 0, 1}, {8, 0, 1, 0, 2}, {4, 3, 1, 0, 5}, {4, 1, 2, 0, 7, 6}, {2, 2, 1, 0, 9}};
    EXPECT_EQ(walk, expected);
    quartet::freeIntersectionPairs();
    EXPECT_TRUE(quartet::getPairTree().empty());

    // Many insertions, in increasing, decreasing and random key order: each key once, by
    // decreasing (c, orientifold), with its stacks in the order they came.
    std::mt19937 random(7);
    for (int order = 0; order < 3; order++) {
        std::vector<std::array<int, 3>> adds;
        for (int n = 0; n < 2000; n++)
            adds.push_back({static_cast<int>(random() % 10), static_cast<int>(random() % 4),
                            static_cast<int>(random() % 1000)});
        if (order < 2)
            std::stable_sort(adds.begin(), adds.end(), [order](const auto& x, const auto& y) {
                const auto kx = std::make_pair(x[0], x[1]), ky = std::make_pair(y[0], y[1]);
                return order == 0 ? kx < ky : ky < kx;
            });
        std::map<std::pair<int, int>, std::vector<int>> lists;
        for (const auto& a : adds) {
            quartet::AddPairToList(a[0], a[1], a[2]);
            lists[{a[0], a[1]}].push_back(a[2]);
        }
        auto expectedKey = lists.rbegin();
        for (const auto& [key, p] : quartet::getPairTree()) {
            ASSERT_NE(expectedKey, lists.rend());
            EXPECT_EQ(std::make_pair(p.c, p.ori), expectedKey->first);
            EXPECT_EQ(p.a, expectedKey->second);
            EXPECT_EQ(p.size, static_cast<int>(p.a.size()));
            ++expectedKey;
        }
        EXPECT_EQ(expectedKey, lists.rend());
        quartet::freeIntersectionPairs();
    }
}

namespace {

// The lock another process holds on a file while it searches.
class OtherProcess {
public:
    explicit OtherProcess(const std::string& path)
        : fd_(open(path.c_str(), O_WRONLY | O_CREAT, 0644)) {
        locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherProcess() {
        if (fd_ >= 0)
            close(fd_);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

// A second search on the same invariant, new or resumed, neither moves nor reads the first one's
// files; once the first is done, or its claim ends, the next one may start.
TEST_F(QuartetStatistics, SecondSearchOfAnInvariantIsRefused) {
    const char* files[] = {".msol", ".hsol", ".stat", ".tpi"};
    for (const char* suffix : files)
        std::ofstream(outputFile(suffix)) << "the other's " << suffix << " 1 2";
    const auto untouched = [&](const std::string& what) {
        for (const char* suffix : files) {
            EXPECT_EQ(fileText(outputFile(suffix)), std::string("the other's ") + suffix + " 1 2")
                << what;
            EXPECT_FALSE(std::filesystem::exists(outputFile(suffix) + std::string("_0"))) << what;
        }
    };
    for (int fresh : {1, 0}) {
        setIntPar("SM_search new_search", fresh);
        OtherProcess other(outputFile(".trace"));
        ASSERT_TRUE(other.locked());
        testsupport::Captured cap;
        EXPECT_EQ(claimSearchFiles(), nullptr) << fresh;
        EXPECT_NE((cap.out() + cap.err()).find("Another process is searching this invariant"),
                  std::string::npos)
            << cap.out() + cap.err();
        untouched(fresh ? "new search" : "resumed search");
    }
    setIntPar("SM_search new_search", 1);
    {
        const auto first = claimSearchFiles();
        ASSERT_NE(first, nullptr);
        testsupport::Captured cap;
        EXPECT_EQ(claimSearchFiles(), nullptr);
    }
    EXPECT_NE(claimSearchFiles(), nullptr);
    untouched("after the claims");
    setIntPar("SM_search new_search", 0);
}

// Where the file system keeps no locks, a search whose claim was taken up stops at its next look
// and names the claim, not what the other run changed since. (It went on, or named a file of the
// other run's as changed, without a word of the claim.)
TEST_F(QuartetStatistics, ASearchWhoseClaimWasTakenNamesIt) {
    setIntPar("SM_search new_search", 1);
    const SearchFilesInUse inUse;
    flockRefused = true;
    {
        const auto claim = claimSearchFiles();
        ASSERT_NE(claim, nullptr);
        EXPECT_TRUE(searchFilesInPlace());
        const std::string claimFile = outputFile(".trace") + std::string("_claim");
        ASSERT_TRUE(std::filesystem::remove(claimFile));
        testsupport::Captured cap;
        EXPECT_FALSE(searchFilesInPlace());
        const std::string said = cap.out() + cap.err();
        EXPECT_NE(said.find("this run's claim " + claimFile), std::string::npos) << said;
        EXPECT_EQ(said.find("while the search ran"), std::string::npos) << said;
        EXPECT_TRUE(searchFilesFailed());
    }
    flockRefused = false;
    clearStop();
    setIntPar("SM_search new_search", 0);
}

// A line without its newline was never finished: a resumed search drops it from its solution
// files before it reads them, and writes that solution again whole, not glued onto the cut one.
TEST_F(QuartetStatistics, ResumedSearchDropsACutLastLine) {
    static const int Types[] = {3, -1};
    const std::string longCut = "7 8\n" + std::string(5000, '9');
    struct Case {
        std::string text, kept;
        bool dropped;
    };
    const Case cases[] = {
        {"3 1 2\n3 4 5\n", "3 1 2\n3 4 5\n", false},
        {"3 1 2\n3 4", "3 1 2\n", true},
        // Whole but for its newline: the process ended before it, so the line goes too.
        {"3 1 2\n3 4 5", "3 1 2\n", true},
        {"3 4", "", true},
        {"", "", false},
        {"\n", "\n", false},
        // A cut line longer than the block the file's end is read in.
        {longCut, "7 8\n", true},
        {std::string(5000, '9'), "", true},
    };
    setIntPar("SM_search new_search", 0);
    quartettest::writeSearchRecord(outputFile(".stat"), Types);
    for (const Case& c : cases) {
        for (const char* suffix : {".msol", ".hsol"})
            std::ofstream(outputFile(suffix)) << c.text;
        testsupport::Captured cap;
        EXPECT_NE(claimSearchFiles(), nullptr);
        EXPECT_TRUE(resumeFromFiles(Types));
        for (const char* suffix : {".msol", ".hsol"})
            EXPECT_EQ(fileText(outputFile(suffix)), c.kept) << suffix << " " << c.text.size();
        const std::string said = cap.out() + cap.err();
        EXPECT_EQ(said.find("was cut short") != std::string::npos, c.dropped) << said;
    }
    // What a crash can leave at a file's end, NUL bytes, is shown escaped, as is a terminal's
    // escape sequence.
    std::ofstream(outputFile(".msol")) << std::string("3 1 2\n\0\0\x1b[2J", 12);
    std::ofstream(outputFile(".hsol")) << "";
    {
        testsupport::Captured cap;
        EXPECT_NE(claimSearchFiles(), nullptr);
        EXPECT_TRUE(resumeFromFiles(Types));
        const std::string said = cap.out() + cap.err();
        EXPECT_NE(said.find("was cut short (\"\\x00\\x00\\x1b[2J\"); dropped"), std::string::npos)
            << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    }
    // A new search moves the files aside whole.
    setIntPar("SM_search new_search", 1);
    std::ofstream(outputFile(".msol")) << "3 1 2\n3 4";
    EXPECT_NE(claimSearchFiles(), nullptr);
    EXPECT_EQ(fileText(outputFile(".msol")), "3 1 2\n3 4");
    setIntPar("SM_search new_search", 0);
}

} // namespace

// The locks of the search's claim (flock) fail as on a file system without locks while a test
// asks: the program's calls come here before the C library's.
extern "C" int flock(int fd, int operation) noexcept {
    if (flockRefused) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}
