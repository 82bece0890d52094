// The model-solution line and the reading back of earlier results, on fixture configurations and
// fixture files whose contents are worked out by hand.
#include "QuartetTestSupport.h"
#include "TestSupport.h"

#include "base/FileWrites.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "numeric/Discrete.h"
#include "numeric/Sorting.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionFiles.h"
#include "search/QuartetStages.h"
#include "search/QuartetStatistics.h"
#include "search/Quartets.h"
#include "string/OpenSpectrum.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quartet;

// The types of the searches whose files are tried.
constexpr int SearchedTypes[] = {7, -1};

class QuartetSolutionFiles : public testing::Test {
protected:
    void SetUp() override {
        quartettest::bindSearchParameters();
        current = getCurrentBulk();
        saved = *current;
        int orders[] = {2, 2};
        bulk.MD->dg = DG_find(orders, 2);
        bulk.MD->MIPF_id = 3;
        bulk.name = "Invariant_3";
        *current = &bulk;
        OI.SequenceNumber = 0;
        OI.ConjugatesAvailable = OI.OrientifoldNr;
        OI.Conjugates.reserve(20);
        for (int x = 0; x < 20; x++)
            OI.Conjugates[x] = x ^ 1;
        OI.KBC = 1;
        OI.CrosscapSigns.reserve(2);
        OI.CrosscapSigns[0] = 1;
        OI.CrosscapSigns[1] = -1;
        list[0] = &OI;
        context.OI = list.data();
        context.Ori = context.Ori_eff = 1;
        context.Bnd = 20;
        state().SD = &context;
        initCountedVectorCollection(getProfiles(), ProfileRowSize, 100);
        setStatFileStamp(7.4581, "d", "t");
    }
    void TearDown() override {
        *current = saved;
        bulk.MD->dg = nullptr;
        state().SD = nullptr;
    }

    // A profile row of type 7 whose entries 2 to 28 are id + i.
    int profile(int type, int id) {
        VectorSpace* P = getProfiles();
        int* row = rowOf(P, P->Nfill);
        for (int i = 0; i < ProfileRowSize; i++)
            row[i] = 0;
        row[0] = type;
        row[1] = 1;
        for (int i = 2; i < 29; i++)
            row[i] = id + i;
        for (int i = 30; i < 35; i++)
            row[i] = 1000 * i;
        row[ProfileStageField] = ProfileStatus;
        return addToCountedCollection(P, 1);
    }
    int stageOf(int p) { return rowOf(getProfiles(), p)[ProfileStageField]; }
    // The shortest ".msol" line of a profile row: 70 integers, position 30 (non-SM matter) 1.
    static std::string lineOf(const int* row, int confinement, int version = 74581) {
        std::vector<int> v(70, 0);
        v[0] = 70;
        for (int i = 0; i < 35; i++)
            v[static_cast<std::size_t>(i + 1)] = row[i];
        v[30] = 1;
        v[37] = confinement;
        v[69] = version;
        return msolLine(v);
    }
    std::string lineOfProfile(int p, int confinement, int version = 74581) {
        return lineOf(rowOf(getProfiles(), p), confinement, version);
    }
    void write(const char* suffix, const std::string& text) {
        std::ofstream(getCurrentOutputFileName(suffix)) << text;
    }
    int registered(int type, std::string* said = nullptr) {
        testsupport::Captured cap;
        const int r = registerPreviousSolutions(type);
        if (said)
            *said = cap.out() + cap.err();
        return r;
    }

    // The folders of the output folder on the way to file name let other users through.
    void letOthersThrough(const std::string& name) {
        for (std::filesystem::path p = name; p.has_parent_path() && p != p.parent_path();)
            if ((p = p.parent_path()).string().rfind(out.path(), 0) == 0)
                std::filesystem::permissions(p, std::filesystem::perms::others_exec,
                                             std::filesystem::perm_options::add);
    }

    testsupport::TempOutputDir out{"Q"};
    BulkInvariant bulk;
    BulkInvariant** current = nullptr;
    BulkInvariant* saved = nullptr;
    OrientifoldInfo OI;
    std::array<OrientifoldInfo*, 1> list{};
    SearchData context;
};

// Five unitary stacks (a, b, c, d and a hidden U(2)), seven representation rows, two cyclic
// factors: N = 69 + 5 + 7·7 + 2 + 2·10 = 145.
TEST_F(QuartetSolutionFiles, ModelSolutionLine) {
    ChanPatonData CPD;
    CPD.OI = &OI;
    CPD.Nactive = 5;
    CPD.Nfix = 4;
    CPD.Active = {0, 2, 4, 6, 8};
    CPD.Types = {0, 0, 0, 0, 0};
    CPD.dims = {3, 2, 1, 1, 2};
    OwnedVectorSpace reps("reps", 10);
    initRepresentationCollection(&reps.space, 5);
    for (int r = 0; r < 7; r++) {
        int* w = rowOf(&reps.space, reps.space.Nfill);
        for (int k = 0; k < 6; k++)
            w[k] = 0;
        w[r % 5] = 1;
        w[(r + 1) % 5] = r < 5 ? -1 : 4;
        w[5] = r - 3; // chirality
        addToCountedCollection(&reps.space, r + 1);
    }
    ASSERT_EQ(reps.space.Nfill, 7);
    std::vector<int> s(100, 0);
    s[0] = 7;
    s[1] = 1;
    s[70] = 2; // confining, but without non-SM matter
    CandidateInfo& CI = currentCandidate();
    CI.boundaries = {0, 1, 2, 3, 4, 5, 6, 7};
    CI.ori = 0;
    const int repcnt[] = {0, 2, 4, 6, 8, 11};
    std::FILE* f = std::tmpfile();
    writeMsol(f, s.data(), &reps.space, &CPD, 1, 123456789, 4, repcnt);
    std::rewind(f);
    char buffer[4096] = {};
    const std::string line = std::fgets(buffer, sizeof buffer, f) ? buffer : "";
    std::fclose(f);
    std::istringstream in(line);
    std::vector<int> v;
    for (int x; in >> x;)
        v.push_back(x);
    ASSERT_EQ(v.size(), 145u) << line;
    EXPECT_EQ(v[0], 145);
    EXPECT_EQ(v[144], 74580);
    EXPECT_EQ(v[30], 0);
    EXPECT_EQ(v[37], 0);
    EXPECT_EQ(v[36], 1);
    EXPECT_EQ(v[48], 1);
    EXPECT_EQ(v[49], 203);
    EXPECT_EQ(v[54], 7);
    // " %d  " for the bar code and the solution number, " %d" before the version.
    EXPECT_NE(line.find(" 123456789   4   74580\n"), std::string::npos) << line;
    EXPECT_EQ(line.rfind("145 7 1 ", 0), 0u) << line;
    // The orientifold twice: its index, then the Klein bottle current and the crosscap signs.
    const std::vector<int> tail = {0, 2, 4, 6, 0, 2, 1, 1, -1, 10};
    EXPECT_EQ(std::vector<int>(v.begin() + 107, v.begin() + 117), tail);
    // Each U stack: label, dimension, image, dimension; the closed counts halved.
    EXPECT_EQ(std::vector<int>(v.begin() + 117, v.begin() + 121), (std::vector<int>{0, 3, 1, 3}));
    EXPECT_EQ(std::vector<int>(v.begin() + 137, v.begin() + 142),
              (std::vector<int>{1, 2, 3, 4, 5}));
}

// The summary of a type-5 solution with 40 hidden U(2) stacks: the profile holds 31 codes, and
// the group line counts the other 9.
TEST_F(QuartetSolutionFiles, ProfileSummaryOfManyHiddenStacks) {
    std::vector<int> s(100, 0);
    s[0] = 5;
    s[1] = 40;
    for (int k = 39; k < 70; k++)
        s[static_cast<std::size_t>(k)] = 202;
    s[76] = 1;
    s[77] = 2;
    s[78] = 3;
    s[79] = 4;
    s[80] = 1;
    s[81] = 1;
    s[82] = -1;
    s[36] = 2500000;
    std::FILE* f = std::tmpfile();
    printSolutionProfile(f, s.data(), 6);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(f);
    std::string group = "\nGroup: U(3) x U(2) x Sp(2) x U(1) [";
    for (int k = 0; k < 31; k++)
        group += " x U(2)";
    group += " x ... (9 factors) ]\n";
    EXPECT_EQ(text.rfind("\nSolution nr. 6; (a,b,c,d)=(1,2,3,4)\n"
                         "Klein bottle current: 1; Crosscap signs:  1 -1" +
                             group,
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("SU(2) anomalies (Q,L,H)"), std::string::npos);
    EXPECT_NE(
        text.find("U(1) boson masses (Y,B-L,B,PQ):    0.0000    2.5000    0.0000    0.0000\n\n"
                  "Tarvik version: 7.4581 \n"),
        std::string::npos)
        << text;
}

TEST(QuartetVersion, ExtendedPrecisionTruncates) {
    EXPECT_EQ(versionInteger(7.4581), 74580);
    EXPECT_EQ(static_cast<int>(7.4581 * 10000), 74581);
    EXPECT_EQ(versionInteger(6.5), 65000);
}

// Position 37 of 2, 1, 0 and 9 gives the codes 1, 2, 0 and 4; of two lines of one profile the
// smaller code counts; lines of other types and of unknown spectra change nothing. The codes are
// the file's: the profiles stay unsolved for the stages.
TEST_F(QuartetSolutionFiles, ReadBackCodes) {
    const int p[] = {profile(7, 0),   profile(7, 100), profile(7, 200),
                     profile(7, 300), profile(7, 400), profile(7, 500)};
    int other[ProfileRowSize] = {6};
    int unknown[ProfileRowSize] = {7, 1, 999};
    write(".msol", lineOfProfile(p[0], 2) + lineOfProfile(p[1], 1) + lineOfProfile(p[2], 0) +
                       lineOfProfile(p[3], 9) + lineOfProfile(p[4], 0) + lineOfProfile(p[4], 9) +
                       lineOf(other, 2) + lineOf(unknown, 2));
    std::string said;
    EXPECT_EQ(registered(7, &said), 1);
    const int expected[] = {1, 2, 0, 4, 0, 4};
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(stageOnFile(p[k]), expected[k]) << k;
        EXPECT_EQ(stageOf(p[k]), ProfileStatus) << k;
    }
    EXPECT_NE(said.find("Looking for file "), std::string::npos);
    EXPECT_NE(said.find("Reading file "), std::string::npos);
    // Read for the next type, the codes are that type's.
    registered(6);
    EXPECT_EQ(stageOnFile(p[0]), ProfileStatus);
}

// A line without non-SM matter reads as code 0 whatever its confinement entry.
TEST_F(QuartetSolutionFiles, NoNonStandardMatterReadsAsCodeZero) {
    const int p = profile(7, 0);
    std::string text = lineOfProfile(p, 2);
    std::istringstream in(text);
    std::vector<int> v;
    for (int x; in >> x;)
        v.push_back(x);
    v[30] = 0;
    write(".msol", msolLine(v));
    registered(7);
    EXPECT_EQ(stageOnFile(p), 0);
}

// Only a ".solinfo" file: its lines count with code 3, and the result is 0.
TEST_F(QuartetSolutionFiles, SolinfoAlone) {
    const int p = profile(7, 0);
    write(".solinfo", lineOfProfile(p, 2));
    EXPECT_EQ(registered(7), 0);
    EXPECT_EQ(stageOf(p), 3);
}

// Anything but a plain file at ".solinfo" is named and not read: a folder, a pipe or a link that
// leads nowhere was passed over without a word, and the solutions the user listed there were
// searched for again as new ones.
TEST_F(QuartetSolutionFiles, SolinfoThatIsNoFileIsNamed) {
    const std::string name = getCurrentOutputFileName(".solinfo");
    struct Case {
        const char* said;
        void (*make)(const std::string&);
    };
    const Case cases[] = {
        {"is a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"is a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
        {"is a symbolic link to a missing file",
         [](const std::string& p) { std::filesystem::create_symlink("nowhere", p); }},
    };
    for (const Case& c : cases) {
        c.make(name);
        std::string said;
        EXPECT_EQ(registered(7, &said), 0);
        EXPECT_TRUE(testsupport::contains(said, name + " " + c.said + "; not read")) << said;
        std::filesystem::remove(name);
    }
}

// A line of an earlier version for a type with a U(2) weak stack and a real stack c holds the
// Higgs asymmetry (entry 14, line position 15), which the quartet's profile has as 0: it is
// still known for types 3, 5, 13 and 15, and the entry still tells other types apart.
TEST_F(QuartetSolutionFiles, HiggsAsymmetryOfARealStackCIsNotCompared) {
    for (const int type : {3, 5, 13, 15, 11}) {
        initCountedVectorCollection(getProfiles(), ProfileRowSize, 100);
        const int p = profile(type, 0);
        rowOf(getProfiles(), p)[14] = 0;
        std::istringstream in(lineOfProfile(p, 2));
        std::vector<int> v;
        for (int x; in >> x;)
            v.push_back(x);
        v[15] = 4;
        write(".msol", msolLine(v));
        registered(type);
        EXPECT_EQ(stageOnFile(p), type == 11 ? ProfileStatus : 1) << type;
    }
}

// A resumed search appends to the files of the earlier one, which must open for appending; a new
// search moves plain files aside, but not a folder in their place. What cannot be written is
// refused before the search starts, with a report naming the file.
TEST_F(QuartetSolutionFiles, SearchTriesTheFilesItWillWrite) {
    for (int fresh : {0, 1}) {
        setIntPar("SM_search new_search", fresh);
        testsupport::Captured cap;
        EXPECT_TRUE(searchFilesWritable("test", SearchedTypes));
        EXPECT_EQ(cap.out() + cap.err(), "");
    }
    for (const char* suffix : {".stat", ".msol", ".hsol", ".tpi"})
        write(suffix, "x\n");
    for (const char* suffix : {".stat", ".msol", ".hsol", ".tpi"}) {
        const std::string name = getCurrentOutputFileName(suffix);
        std::filesystem::remove(name);
        std::filesystem::create_directory(name);
        for (int fresh : {0, 1}) {
            setIntPar("SM_search new_search", fresh);
            testsupport::Captured cap;
            EXPECT_FALSE(searchFilesWritable("test", SearchedTypes)) << suffix;
            const std::string said = cap.out() + cap.err();
            EXPECT_EQ(said.find("Output file " + name + " cannot be written (Is a directory)"), 0u)
                << said;
        }
        std::filesystem::remove(name);
        write(suffix, "x\n");
    }
    setIntPar("SM_search new_search", 0);
}

// A file that cannot be written, or cannot be read back, refuses a resumed search of a user who is
// not root (root writes and reads it all the same, and is let on); a new search moves it aside.
// One that could not be read was taken for an empty one: its solutions were written again after
// the old ones, and the blocks of ".hsol" without a line in it were dropped.
TEST_F(QuartetSolutionFiles, FileThatCannotBeWrittenOrReadRefusesTheResumedSearch) {
    using std::filesystem::perms;
    struct Case {
        perms mode;
        const char* refusal;
    };
    const Case cases[] = {
        {perms::owner_read | perms::group_read | perms::others_read,
         "cannot be written (Permission denied)"},
        {perms::owner_write | perms::group_write | perms::others_write,
         "cannot be read (Permission denied)"},
    };
    const std::string name = getCurrentOutputFileName(".msol");
    // The record of this search, which the other user may append to.
    const std::string stat = getCurrentOutputFileName(".stat");
    quartettest::writeSearchRecord(stat, SearchedTypes);
    std::filesystem::permissions(stat, perms::owner_read | perms::owner_write | perms::group_read |
                                           perms::group_write | perms::others_read |
                                           perms::others_write);
    for (const Case& c : cases) {
        write(".msol", "x\n");
        std::filesystem::permissions(name, c.mode);
        // 0 as expected, else what went wrong.
        const auto check = [&name, &c] {
            const std::string refusal = "Output file " + name + " " + c.refusal;
            for (int fresh : {0, 1}) {
                setIntPar("SM_search new_search", fresh);
                testsupport::Captured cap;
                const bool writable = searchFilesWritable("test", SearchedTypes);
                if (writable != (fresh == 1))
                    return 1;
                if (!fresh && (cap.out() + cap.err()).find(refusal) != 0)
                    return 2;
            }
            setIntPar("SM_search new_search", 0);
            return 0;
        };
        if (geteuid() != 0) {
            EXPECT_EQ(check(), 0) << c.refusal;
            continue;
        }
        setIntPar("SM_search new_search", 0);
        {
            testsupport::Captured cap;
            EXPECT_TRUE(searchFilesWritable("test", SearchedTypes));
        }
        // As another user, in a child: the folders on the way must let that user through.
        letOthersThrough(name);
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            _exit(check());
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.refusal << " " << status;
    }
}

// A resumed search moves the files of a search of other settings aside, as a new search does: a
// read-only ".stat" of such a search does not refuse it (as a user who is not root; root writes
// read-only files all the same). The files of a search of its own settings refuse it.
TEST_F(QuartetSolutionFiles, ReadOnlyFileOfAnotherSearchIsMovedAside) {
    setIntPar("SM_search new_search", 0);
    setIntPar("SM_search Nfamily", 3);
    const std::string name = getCurrentOutputFileName(".stat");
    const auto tried = [this, &name](int families) {
        setIntPar("SM_search Nfamily", families);
        quartettest::writeSearchRecord(name, SearchedTypes);
        setIntPar("SM_search Nfamily", 3);
        std::filesystem::permissions(name, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        letOthersThrough(name);
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            testsupport::Captured cap;
            _exit(searchFilesWritable("test", SearchedTypes) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::filesystem::remove(name);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(tried(1), 0);
    EXPECT_EQ(tried(3), 1);
}

TEST_F(QuartetSolutionFiles, LineWithoutVersionIsUsed) {
    const int p = profile(7, 0);
    write(".msol", lineOfProfile(p, 2, 59999));
    std::string said;
    EXPECT_EQ(registered(7, &said), 1);
    EXPECT_NE(said.find("No version number in solinfo file"), std::string::npos) << said;
    EXPECT_EQ(stageOnFile(p), 1);
}

// A damaged line between two good ones (cut short, a first integer absurd or negative, a token
// that is no integer, two lines run together) is skipped alone: the line after it is registered
// too, so a resumed search does not write its solution again.
TEST_F(QuartetSolutionFiles, DamagedLineLosesOnlyItself) {
    const int p = profile(7, 0), q = profile(7, 100);
    const std::string good = lineOfProfile(q, 2);
    const std::string damage[] = {"70 7 1 2 3\n",
                                  "69 7 1\n",
                                  "-5 7 1\n",
                                  "2147483647 7\n",
                                  "10000001 7\n",
                                  "70 7 x 2\n",
                                  good.substr(0, good.size() - 1) + " " + good};
    for (const std::string& bad : damage) {
        write(".msol", lineOfProfile(p, 2) + bad + good);
        std::string said;
        EXPECT_EQ(registered(7, &said), 1) << bad;
        EXPECT_EQ(stageOnFile(p), 1) << bad;
        EXPECT_EQ(stageOnFile(q), 1) << bad;
        EXPECT_NE(said.find("Unreadable line 2 in "), std::string::npos) << said;
        EXPECT_EQ(said.find("the rest of the file"), std::string::npos) << said;
    }
}

// A last line cut short, as a run stopped while writing leaves it: the lines before it count.
TEST_F(QuartetSolutionFiles, CutLastLineEndsTheFile) {
    const int p = profile(7, 0), q = profile(7, 100);
    write(".msol", lineOfProfile(p, 2) + lineOfProfile(q, 1) + "70 7 1 2 3");
    std::string said;
    EXPECT_EQ(registered(7, &said), 1);
    EXPECT_EQ(stageOnFile(p), 1);
    EXPECT_EQ(stageOnFile(q), 2);
    EXPECT_NE(said.find("Premature end of solinfo file"), std::string::npos) << said;
}

// A solution file whose header was cut short, as a search stopped while writing it left it, gets
// the header whole, and what followed the cut stays: the blocks written after it by a resumed
// search, which did not look at the header. A whole header, and text that is no header of ours,
// are left alone.
TEST_F(QuartetSolutionFiles, CutHeaderIsCompletedAndItsBlocksStay) {
    const std::string name = getCurrentOutputFileName(".hsol");
    initSolutionFile(name.c_str());
    const std::string header = quartettest::fileText(name);
    const std::string opening = "Simple Currents:\n" + std::string(49, '-') + "\n";
    ASSERT_TRUE(header.starts_with(opening)) << header;
    const std::string bulkBlock = std::string(67, '#') + "\nInvariant nr.    3\n";
    const std::string block = std::string(57, '*') + "\n --- Solution (CP multiplicities): 0:1\n";
    struct Case {
        std::string before, after;
    } cases[] = {
        {"", header},
        {opening, header},
        {opening.substr(0, 20), header},
        {opening + bulkBlock + block, header + bulkBlock + block},
        // A table row cut in the middle runs into the block after it.
        {opening + "  0  (0", header},
        {opening + "  0  (0" + block, header + block},
        {header + bulkBlock + block, header + bulkBlock + block},
        {"Another file\n" + block, "Another file\n" + block},
    };
    for (const Case& c : cases) {
        std::ofstream(name, std::ios::trunc) << c.before;
        {
            testsupport::Captured quiet;
            completeSolutionFile(name.c_str());
        }
        EXPECT_EQ(quartettest::fileText(name), c.after) << c.before;
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(name).parent_path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// The header made whole replaces the file: it keeps its permissions, and a write that fails (a
// full disk) leaves it as it was, is reported naming it and stops the search; a file that is not
// ours stays too.
TEST_F(QuartetSolutionFiles, CompletingAHeaderKeepsTheModeOrTheWholeFile) {
    const std::string name = getCurrentOutputFileName(".hsol");
    const std::string cut = "Simple Currents:\n" + std::string(20, '-');
    std::ofstream(name, std::ios::trunc) << cut;
    ASSERT_EQ(chmod(name.c_str(), 0600), 0);
    setWriteFault([](const char*) { return ENOSPC; });
    std::string said;
    bool failed = false;
    {
        testsupport::Captured out;
        SearchFilesInUse files;
        completeSolutionFile(name.c_str());
        failed = searchFilesFailed();
        said = out.out() + out.err();
    }
    setWriteFault(nullptr);
    clearStop();
    EXPECT_TRUE(failed);
    EXPECT_NE(said.find(writeFailureText(name, ENOSPC) + "; the search stopped"), std::string::npos)
        << said;
    EXPECT_EQ(quartettest::fileText(name), cut);
    {
        testsupport::Captured quiet;
        SearchFilesInUse files;
        completeSolutionFile(name.c_str());
        EXPECT_FALSE(searchFilesFailed());
    }
    const std::string whole = name + ".whole";
    initSolutionFile(whole.c_str());
    EXPECT_EQ(quartettest::fileText(name), quartettest::fileText(whole));
    std::filesystem::remove(whole);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(name).parent_path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

} // namespace

namespace {

// The open spectrum of a solution goes to ".hsol" through Print; a file the user opened with
// "file" keeps receiving text after it, and the terminal gets what it got before.
TEST(QuartetPrintRedirect, UserFileReceivesTextAfterTheBlock) {
    testsupport::TempDir dir;
    const std::string userName = dir.path() + "/user.txt", solName = dir.path() + "/sol.txt";
    setOutputFile(Fopen(userName.c_str(), "w"));
    FILE* sol = Fopen(solName.c_str(), "w");
    std::string terminal;
    {
        testsupport::Captured cap;
        Print("before\n");
        {
            quartet::PrintRedirect toFile(sol);
            Print("inside\n");
        }
        Print("after\n");
        terminal = cap.out();
    }
    Fclose(sol);
    setOutputFile(nullptr);
    EXPECT_EQ(quartettest::fileText(userName), "before\nafter\n");
    EXPECT_EQ(quartettest::fileText(solName), "inside\n");
    EXPECT_EQ(terminal, "before\nafter\n");
}

} // namespace
