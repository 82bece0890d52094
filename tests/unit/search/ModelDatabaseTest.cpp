// The model database of the generic search on three copies of the hand-made context of
// GenericSearchFixture.h (boundaries 0-23, copy k on 8k..8k+7, no intersections between copies).
// Copies 0 and 1 give the candidate of the chain test, profile X with the extra U(1) generators
// (0,1,-1,0 | 0,1,0,-2); copy 2 couples to the Ishibashi label with R(x,1) - R(x',1) = 1, 2, 2, 1,
// which changes only the generators, to (0,1,-2,0 | 0,1,0,-4) (profile Y): the massless U(1)
// combinations x with x_a + x_b + 2 x_c + x_d = 0 (copies 0, 1) or x_a + 2 x_b + 2 x_c + x_d = 0
// (copy 2) orthogonal to the hypercharge.
// Numberings run in child processes, as the processes sharing an output directory do.
#include "GenericSearchFixture.h"
#include "RecordLockHolder.h"
#include "TestSupport.h"

#include "base/ClaimHolder.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchDriver.h"
#include "search/GenericSearchOrdering.h"
#include "search/GenericSearchRecords.h"
#include "search/ModelDatabase.h"
#include "search/ModelLock.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The search run's chain in hand, which the stages read and the tests set up.
SMinfo& chain() {
    return genericSearchRun().chain;
}

class ThreeCopyFixture : public GenericSearchContext {
public:
    int usableCount() override { return 24; }
    int usableLabel(int j) override { return j; }
    int conjugate(int x) override { return x ^ 1; }
    int groupType(int) override { return 0; }
    double tension(int x) override { return base.tension(x % 8); }
    void diagonal(int x, int* Ann, int* Moe, int* Adj) override {
        base.diagonal(x % 8, Ann, Moe, Adj);
    }
    void intersection(int x, int y, int* G, int* D) override {
        *G = *D = 0;
        if (x / 8 == y / 8)
            base.intersection(x % 8, y % 8, G, D);
    }
    int maximalCP(int x) override { return base.maximalCP(x % 8); }
    double crosscap() override { return base.crosscap(); }
    int usedIshibashiCount() override { return 1; }
    double ishibashiPhase(int k) override { return base.ishibashiPhase(k); }
    std::complex<double> reflection(int x, int k) override {
        static const double copy2[4] = {1, 2, 2, 1};
        if (x / 8 != 2)
            return base.reflection(x % 8, k);
        return (x & 1) ? 0.0 : copy2[(x % 8) / 2];
    }
    double tadpoleRHS(int n, int* vars, int* mults) override {
        return base.tadpoleRHS(n, vars, mults);
    }
    int fileId() override { return 122224; }
    int mipfId() override { return 36; }
    void printOpenSector(FILE*) override {
        if (onOpenSector)
            onOpenSector();
    }
    // Run as a description comes to its open sector (the counts a stop cuts short).
    static inline std::function<void()> onOpenSector;

private:
    ChainFixture base;
};

const std::vector<int> SolX{0, 1, -1, 0, 0, 1, 0, -2};
const std::vector<int> SolY{0, 1, -2, 0, 0, 1, 0, -4};

ModelDatabaseFiles filesIn(const std::string& dir, int first, int last) {
    return {dir + "/Models.list",
            dir + "/Lock",
            dir + "/N[" + std::to_string(first) + ":" + std::to_string(last) + "]",
            {}};
}

// The chain search over colour stacks first..last-1 into ".pre_models" and its numbering;
// before the numbering, the writes are given the fault, and the files of the numbering to
// between (what another run does meanwhile, and the candidates as the search made them).
void searchAndNumber(const std::string& dir, int first, int last, int maxConf = 1000000000,
                     WriteFault fault = nullptr,
                     const std::function<void(ModelDatabaseFiles&)>& between = {}) {
    ModelDatabaseFiles files = filesIn(dir, first, last);
    FILE* pre = std::fopen((files.output + ".pre_models").c_str(), "a");
    ThreeCopyFixture fixture;
    setGenericSearchContext(&fixture);
    GenericSearchSettings& s = genericSearchSettings();
    s = GenericSearchSettings{};
    s.maxConf = maxConf;
    startGenericSearchRun(pre);
    chain() = SMinfo{};
    if (searchOrientifold(first, last) == 0)
        std::fprintf(pre, "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n");
    std::fclose(pre);
    genericSearchRun().preModels = nullptr;
    if (between)
        between(files);
    setWriteFault(fault);
    numberModels(files);
    setWriteFault(nullptr);
    setGenericSearchContext(nullptr);
}

// Everything a child writes, error output included.
template <class F> std::string outputOfChild(F&& f, int* status = nullptr) {
    return testsupport::stdoutOfChild(
        [&] {
            dup2(STDOUT_FILENO, STDERR_FILENO);
            TerminalOutputOn();
            f();
            std::fflush(stdout);
        },
        status);
}

// Waits replaced by a count printed on standard output.
void countedPause(unsigned seconds) {
    std::printf("[pause %u]\n", seconds);
}

std::vector<std::string> linesOf(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using testsupport::textOf;

std::vector<int> integersOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<int> v;
    for (int x; in >> x;)
        v.push_back(x);
    return v;
}

// Model number of each generator pair in "Models.list"; every line checked for its layout.
std::map<std::vector<int>, int> numbersBySol(const std::string& dir) {
    std::map<std::vector<int>, int> numbers;
    int k = 0;
    for (const std::string& line : linesOf(dir + "/Models.list")) {
        k++;
        const std::vector<int> v = integersOf(line);
        EXPECT_EQ(v.size(), 61u) << line;
        EXPECT_EQ(line.size(), 56u * 7 + 6 + 12 + 12) << line;
        if (v.size() != 61)
            continue;
        EXPECT_EQ(v[56], k);
        // A placeholder keeps a number taken: negative norm, no identifiers.
        if (v[32] < 0) {
            EXPECT_EQ(v[32], -k);
            EXPECT_EQ(v[59], 0);
            continue;
        }
        EXPECT_EQ(v[59], 122224);
        EXPECT_EQ(v[60], 36);
        numbers[std::vector<int>(v.begin() + 48, v.begin() + 56)] = v[56];
    }
    return numbers;
}

struct ModelLine {
    int nr;
    std::string code;
    int flag;
};

// The candidate lines of a ".models" file; the closing line must end it.
std::vector<ModelLine> modelLines(const std::string& file, int expectedFlag = -1) {
    const std::vector<std::string> lines = linesOf(file);
    EXPECT_FALSE(lines.empty()) << file;
    if (lines.empty())
        return {};
    EXPECT_EQ(lines.back(),
              "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name " + std::to_string(expectedFlag));
    std::vector<ModelLine> out;
    for (std::size_t k = 0; k + 1 < lines.size(); k++) {
        std::istringstream in(lines[k]);
        ModelLine m{};
        int skip = 0;
        in >> m.nr;
        for (int i = 0; i < 11; i++)
            in >> skip;
        in >> m.code >> m.flag;
        EXPECT_TRUE(in) << lines[k];
        out.push_back(m);
    }
    return out;
}

std::string codeOf(int nr) {
    return "U3U2U1U1_VVVV_0_" + std::to_string(nr);
}

std::set<std::string> filesOf(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// ---------------------------------------------------------------- spectrum codes

TEST(ModelDatabase, SpectrumCodes) {
    struct Case {
        int rhs, nr, s1, lastY;
        int norm, coefA, idAD, multD;
        const char* code;
    };
    const Case cases[] = {
        {1, 17, -1, 17, 6, 1, 0, 1, "U3U2U1U1_VVVV_0_17"},
        {0, 17, -1, 17, 6, 1, 0, 1, "U3U2U1U1_VVVV_1_17"},
        {1, 18, 17, 17, 6, 1, 0, 1, "U3U2U1U1_VVVV_0_18(17)"},
        {1, 19, 17, 18, 6, 1, 0, 1, "U3U2U1U1_VVVV_0_19[17]"},
        {1, 17, -1, 17, 12, 1, 0, 1, "U3U2U1U1_VVVV_0_17!"},
        {1, 5, -1, 5, 6, 1, 1, 3, "U6U2U1_VVV_0_5"},
    };
    for (const Case& c : cases) {
        chain() = SMinfo{};
        const int mults[4] = {3, 2, 1, c.multD};
        std::copy(mults, mults + 4, chain().mults);
        chain().Norm = c.norm;
        chain().coefs[0] = c.coefA;
        chain().brane_id[2] = c.idAD;
        EXPECT_STREQ(spectrumCode(chain(), c.rhs, c.nr, c.s1, 0, c.lastY), c.code);
    }
    // Tensor letters and group letters: an orthogonal b with symmetric tensors, a symplectic c
    // with antisymmetric ones, both on a, and no d stack.
    chain() = SMinfo{};
    const int types[4] = {0, 1, -1, -2};
    const int mults[4] = {3, 2, 2, 0};
    std::copy(types, types + 4, chain().types);
    std::copy(mults, mults + 4, chain().mults);
    chain().S[1] = 2;
    chain().A[2] = 1;
    chain().S[0] = chain().A[0] = 1;
    chain().Norm = 6;
    chain().coefs[0] = 1;
    EXPECT_STREQ(spectrumCode(chain(), 1, 4, -1, 0, 4), "U3O2S2_TSA_0_4");
}

// ---------------------------------------------------------------- the three copies

TEST(ModelDatabase, CopiesGiveTwoProfiles) {
    testsupport::TempDir dir;
    int status = 0;
    const std::string out = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(countOf(out, "New spectrum (nr. 1)  added to Models.list\n"), 1) << out;
    EXPECT_EQ(countOf(out, "New spectrum (nr. 2)  added to Models.list\n"), 1) << out;
    const std::map<std::vector<int>, int> numbers = numbersBySol(dir.path());
    ASSERT_EQ(numbers.size(), 2u);
    ASSERT_TRUE(numbers.count(SolX) && numbers.count(SolY));
    EXPECT_EQ(numbers.at(SolX), 1);
    EXPECT_EQ(numbers.at(SolY), 2);
    const std::string output = filesIn(dir.path(), 0, 24).output;
    const std::vector<ModelLine> lines = modelLines(output + ".models");
    ASSERT_EQ(lines.size(), 3u);
    const int expected[3] = {1, 1, 2};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(lines[k].nr, expected[k]);
        EXPECT_EQ(lines[k].code, codeOf(expected[k]));
        EXPECT_EQ(lines[k].flag, 0);
    }
    // The candidate lines of ".pre_models" keep their fields in ".models".
    EXPECT_EQ(linesOf(output + ".models")[2].rfind("2 122224 36 0 16 18 20 22 3 2 1 1 ", 0), 0u);
    EXPECT_EQ(countOf(textOf(output + ".spectra"), "Model nr "), 2);
    EXPECT_EQ(filesOf(dir.path()), (std::set<std::string>{"Models.list", "Models.ordering",
                                                          "N[0:24].models", "N[0:24].spectra"}));
}

// The ordering marker goes with a database this program starts. A database that has records
// already but no marker is older than the marker: it stays without one, and the present ordering
// numbers nothing into it, nor into a database marked with the older ordering; the candidates
// stay in ".pre_models".
TEST(ModelDatabase, OnlyANewDatabaseIsMarkedWithItsOrdering) {
    testsupport::TempDir dir;
    int status = 0;
    const std::string marker = dir.path() + "/Models.ordering";
    const std::string list = dir.path() + "/Models.list";
    outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    EXPECT_EQ(textOf(marker), "new\n");
    const std::string numbered = textOf(list);
    std::filesystem::remove(marker);
    for (const char* planted : {"", "ZNX\n"}) {
        if (*planted)
            std::ofstream(marker) << planted;
        const std::string out = outputOfChild([&] { searchAndNumber(dir.path(), 0, 8); }, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("written with the \"ZNX\" simple-current ordering"), std::string::npos)
            << out;
        EXPECT_EQ(countOf(out, "added to Models.list"), 0) << out;
        EXPECT_EQ(textOf(list), numbered);
        EXPECT_EQ(textOf(marker), planted);
        EXPECT_TRUE(std::filesystem::exists(filesIn(dir.path(), 0, 8).output + ".pre_models"));
        EXPECT_FALSE(std::filesystem::exists(filesIn(dir.path(), 0, 8).output + ".models"));
    }
}

// A marker of zero bytes (a crash) was read whole as one word, whatever its size (3 GB: 2 GB in
// memory, no stop heard). Only its first line means anything: a longer line than any ordering's
// is named as a marker that names no ordering is; a marker whose first line is whole is read.
TEST(ModelDatabase, AMarkerWithALineLongerThanAnyOrderingIsNamed) {
    testsupport::TempDir dir;
    const std::string marker = dir.path() + "/Models.ordering";
    const auto read = [&] {
        return outputOfChild([&] { std::printf("ordering %d\n", readModelOrdering(dir.path())); });
    };
    std::ofstream(marker) << "ZNX\n" << std::string(1 << 20, '\0');
    EXPECT_NE(read().find("ordering 1\n"), std::string::npos);
    std::ofstream(marker, std::ios::trunc) << std::string(1 << 20, '\0');
    const std::string said = read();
    EXPECT_NE(said.find("ordering -1\n"), std::string::npos) << said;
    EXPECT_NE(said.find(marker + " has a line longer than 4096 bytes (line 1), not a record of the "
                                 "simple-current ordering"),
              std::string::npos)
        << said;
}

TEST(ModelDatabase, SecondNumberingReusesTheNumbers) {
    testsupport::TempDir dir;
    int status = 0;
    outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    const std::string output = filesIn(dir.path(), 0, 24).output;
    const std::vector<std::string> list = linesOf(dir.path() + "/Models.list");
    const auto spectraSize = std::filesystem::file_size(output + ".spectra");
    const std::vector<std::string> first = linesOf(output + ".models");
    const std::string again = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << again;
    EXPECT_FALSE(testsupport::contains(again, "New spectrum")) << again;
    EXPECT_EQ(linesOf(dir.path() + "/Models.list"), list);
    EXPECT_EQ(std::filesystem::file_size(output + ".spectra"), spectraSize);
    EXPECT_EQ(linesOf(output + ".models"), first);
}

// The numbering's k-th write fails, for every k, as on a full disk: the report names the file
// and its error, no ".models" is written and the lock is released; the rerun (which searches
// afresh) ends with the files of a numbering that met no full disk, each new model numbered and
// described once.
int Writes = 0;
int FailAt = 0;
int failingWrite(const char*) {
    return ++Writes == FailAt ? ENOSPC : 0;
}

std::map<std::string, std::string> textsBelow(const std::string& dir) {
    std::map<std::string, std::string> texts;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        texts[e.path().filename().string()] = textOf(e.path().string());
    return texts;
}

TEST(ModelDatabase, ANumberingOnAFullDiskIsCompletedByTheRerun) {
    testsupport::TempDir whole;
    int status = 0;
    outputOfChild([&] { searchAndNumber(whole.path(), 0, 24); }, &status);
    const std::map<std::string, std::string> expected = textsBelow(whole.path());
    ASSERT_EQ(countOf(expected.at("N[0:24].spectra"), "Model nr"), 2);
    for (int k = 1; k < 100; k++) {
        testsupport::TempDir dir;
        const std::string output = filesIn(dir.path(), 0, 24).output;
        FailAt = k;
        const std::string out = outputOfChild(
            [&] { searchAndNumber(dir.path(), 0, 24, 1000000000, failingWrite); }, &status);
        if (!testsupport::contains(out, "Could not write file")) {
            EXPECT_EQ(textsBelow(dir.path()), expected) << "write " << k << " not reached";
            break;
        }
        EXPECT_TRUE(testsupport::contains(out, "Could not write file " + dir.path()) &&
                    testsupport::contains(out, "(No space left on device); the models of " +
                                                   output + " are not numbered to their end"))
            << k << out;
        EXPECT_FALSE(std::filesystem::exists(output + ".models")) << k;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock")) << k;
        const std::string again =
            outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
        EXPECT_EQ(textsBelow(dir.path()), expected) << "write " << k << ", rerun:\n" << again;
    }
}

// A process that ended while it described a new model in ".spectra" (killed, or at a file-size
// limit), or between a description and its line in "Models.list", left the description of a
// model the database does not hold. For every byte the file may be cut at, the rerun (which
// searches afresh) drops the descriptions without a line and ends with the files of a numbering
// never cut: each model described once.
TEST(ModelDatabase, ADescriptionCutAtAnyByteIsWrittenOnceByTheRerun) {
    testsupport::TempDir whole;
    int status = 0;
    outputOfChild([&] { searchAndNumber(whole.path(), 0, 24); }, &status);
    const std::map<std::string, std::string> expected = textsBelow(whole.path());
    const std::string spectra = expected.at("N[0:24].spectra");
    const std::vector<std::string> list = linesOf(whole.path() + "/Models.list");
    ASSERT_EQ(list.size(), 2u);
    const std::size_t second = spectra.find("\n--------------- Spectrum analysis", 1);
    ASSERT_NE(second, std::string::npos);
    // Cuts at each line's start, end and middle (the bytes within a line are alike). The
    // descriptions a cut leaves whole have their lines; one ending at the cut may lack it.
    std::set<std::size_t> cuts{0, spectra.size()};
    for (std::size_t from = 0, to; (to = spectra.find('\n', from)) != std::string::npos;
         from = to + 1)
        cuts.insert({from + 1, (from + to) / 2, to, to + 1});
    std::vector<std::pair<std::size_t, std::size_t>> states;
    for (const std::size_t cut : cuts) {
        const std::size_t lines = cut >= spectra.size() ? 2 : cut >= second ? 1 : 0;
        states.emplace_back(cut, lines);
        if (cut == second || cut == spectra.size())
            states.emplace_back(cut, lines - 1);
    }
    for (const auto& [cut, lines] : states) {
        testsupport::TempDir dir;
        const std::string output = filesIn(dir.path(), 0, 24).output;
        std::ofstream(dir.path() + "/Models.ordering") << expected.at("Models.ordering");
        std::ofstream database(dir.path() + "/Models.list");
        for (std::size_t k = 0; k < lines; k++)
            database << list[k] << "\n";
        database.close();
        std::ofstream(output + ".spectra") << spectra.substr(0, cut);
        // In this process: a child for each of the many cuts would take long.
        testsupport::Captured captured;
        searchAndNumber(dir.path(), 0, 24);
        const std::string rerun = captured.err() + captured.out();
        EXPECT_EQ(textsBelow(dir.path()), expected)
            << "cut at " << cut << ", " << lines << " lines:\n"
            << rerun;
        const bool unlisted = cut > (lines == 0 ? 0 : lines == 1 ? second : spectra.size());
        EXPECT_EQ(testsupport::contains(rerun, "had no line in " + dir.path() +
                                                   "/Models.list; dropped, to be written again"),
                  unlisted)
            << "cut at " << cut << ", " << lines << " lines:\n"
            << rerun;
    }
}

// A numbering killed just before the newline of the line it appended (or at a file-size limit
// there) left the line whole: the rerun completes it, so that the model keeps its number and its
// description, and the files end as those of a numbering never killed (a placeholder for the line
// would give the model a second number and description).
TEST(ModelDatabase, ALineWholeButForItsNewlineKeepsItsModel) {
    testsupport::TempDir whole;
    int status = 0;
    outputOfChild([&] { searchAndNumber(whole.path(), 0, 24); }, &status);
    const std::map<std::string, std::string> expected = textsBelow(whole.path());
    const std::string spectra = expected.at("N[0:24].spectra");
    const std::string list = expected.at("Models.list");
    const std::size_t second = spectra.find("\n--------------- Spectrum analysis", 1);
    ASSERT_NE(second, std::string::npos);
    for (const std::size_t lines : {1, 2}) {
        testsupport::TempDir dir;
        const std::size_t end = lines == 1 ? list.find('\n') : list.size() - 1;
        std::ofstream(dir.path() + "/Models.ordering") << expected.at("Models.ordering");
        std::ofstream(dir.path() + "/Models.list") << list.substr(0, end);
        std::ofstream(filesIn(dir.path(), 0, 24).output + ".spectra")
            << spectra.substr(0, lines == 1 ? second : spectra.size());
        testsupport::Captured captured;
        searchAndNumber(dir.path(), 0, 24);
        const std::string rerun = captured.err() + captured.out();
        EXPECT_EQ(textsBelow(dir.path()), expected) << lines << " lines:\n" << rerun;
        EXPECT_TRUE(testsupport::contains(
            rerun, "The last line of " + dir.path() + "/Models.list (model " +
                       std::to_string(lines) + ") lacked its newline; completed"))
            << rerun;
    }
}

// A description left out by a stop stands in for the model's: without its line it goes as well.
TEST(ModelDatabase, ALeftOutDescriptionWithoutItsLineIsDropped) {
    testsupport::TempDir dir;
    int status = 0;
    outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    const std::map<std::string, std::string> expected = textsBelow(dir.path());
    const std::string output = filesIn(dir.path(), 0, 24).output;
    const std::string spectra = expected.at("N[0:24].spectra");
    const std::size_t second = spectra.find("\n--------------- Spectrum analysis", 1);
    std::filesystem::remove(output + ".models");
    const std::string first = linesOf(dir.path() + "/Models.list").at(0);
    std::ofstream(dir.path() + "/Models.list") << first << "\n";
    std::ofstream(output + ".spectra")
        << spectra.substr(0, second) << "\nModel nr 2: description left out (interrupted)\n";
    const std::string rerun = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rerun;
    EXPECT_TRUE(testsupport::contains(rerun, "The last 1 description of")) << rerun;
    EXPECT_EQ(textsBelow(dir.path()), expected) << rerun;
}

// A whole description whose number another process gave to a model of its own since (model 2 of
// another spectrum type, here one whose generators differ) is not its model's: it is dropped and
// the model described under its own new number.
TEST(ModelDatabase, ADescriptionOfANumberTakenSinceIsDropped) {
    testsupport::TempDir dir;
    int status = 0;
    outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    const std::string output = filesIn(dir.path(), 0, 24).output;
    std::vector<std::string> list = linesOf(dir.path() + "/Models.list");
    ASSERT_EQ(list.size(), 2u);
    std::filesystem::remove(output + ".models");
    // Model 2's profile with other tensor counts: another spectrum type.
    std::string other = list[1];
    other.replace(8 * 7, 7, "     9 ");
    std::ofstream(dir.path() + "/Models.list") << list[0] << "\n" << other << "\n";
    const std::string rerun = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rerun;
    EXPECT_TRUE(testsupport::contains(rerun, "The last 1 description of " + output +
                                                 ".spectra had no line in"))
        << rerun;
    EXPECT_TRUE(testsupport::contains(rerun, "New spectrum (nr. 3)")) << rerun;
    const std::string spectra = textOf(output + ".spectra");
    EXPECT_EQ(countOf(spectra, "Model nr "), 2) << spectra;
    EXPECT_EQ(countOf(spectra, "Model nr 1\n"), 1) << spectra;
    EXPECT_EQ(countOf(spectra, "Model nr 3\n"), 1) << spectra;
}

long lineThenStop(int fd, const char* line, std::size_t length) {
    const long written = write(fd, line, length);
    stopSignal = 1;
    return written;
}

// A stop (Ctrl-C, SIGTERM) while the models are numbered ends the numbering between two models:
// the models numbered keep their lines and whole descriptions, the others have neither (no
// "description left out" stands in for one), and no ".models" is written. The rerun, which
// searches afresh, numbers and describes the others: its files are those of a numbering never
// stopped. The stop comes once model 1's line went in, or while model 2 is described.
TEST(ModelDatabase, AStopEndsTheNumberingBetweenTwoModels) {
    testsupport::TempDir whole;
    int status = 0;
    outputOfChild([&] { searchAndNumber(whole.path(), 0, 24); }, &status);
    const std::map<std::string, std::string> expected = textsBelow(whole.path());
    const std::string spectra = expected.at("N[0:24].spectra");
    ASSERT_EQ(countOf(spectra, "Model nr "), 2);
    const std::string firstDescription =
        spectra.substr(0, spectra.find("\n--------------- Spectrum analysis", 1));
    const std::string firstLine = linesOf(whole.path() + "/Models.list").at(0) + "\n";
    for (const bool inDescription : {false, true}) {
        testsupport::TempDir dir;
        const std::string output = filesIn(dir.path(), 0, 24).output;
        const std::string out = outputOfChild(
            [&] {
                int described = 0;
                searchAndNumber(dir.path(), 0, 24, 1000000000, nullptr, [&](ModelDatabaseFiles&) {
                    if (inDescription)
                        ThreeCopyFixture::onOpenSector = [&described] {
                            if (++described == 2)
                                stopSignal = 1;
                        };
                    else
                        setDatabaseLineWriter(lineThenStop);
                });
                std::printf("stopped: %d\n", static_cast<int>(stopSignal));
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_TRUE(testsupport::contains(out, "stopped: 1")) << inDescription << out;
        EXPECT_EQ(textOf(dir.path() + "/Models.list"), firstLine) << inDescription;
        EXPECT_EQ(textOf(output + ".spectra"), firstDescription) << inDescription;
        EXPECT_FALSE(std::filesystem::exists(output + ".models")) << inDescription;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock")) << inDescription;
        // The rerun searches afresh, as the search's rerun does after removing the candidates.
        std::filesystem::remove(output + ".pre_models");
        const std::string again =
            outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << again;
        EXPECT_EQ(textsBelow(dir.path()), expected) << inDescription << ", rerun:\n" << again;
    }
}

TEST(ModelDatabase, MaxconfStopMarksTheModelsFile) {
    testsupport::TempDir dir;
    int status = 0;
    const std::string out = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24, 0); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::vector<ModelLine> lines =
        modelLines(filesIn(dir.path(), 0, 24).output + ".models", 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].code, codeOf(1));
}

// Four processes number at once into one directory, ten times, in shuffled order: the
// database stays exact and every ".models" agrees with it.
TEST(ModelDatabase, FourProcessesAtOnce) {
    const int ranges[4][2] = {{0, 8}, {8, 16}, {16, 24}, {0, 24}};
    std::mt19937 shuffle(20261211);
    for (int round = 0; round < 10; round++) {
        testsupport::TempDir dir;
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        int order[4] = {0, 1, 2, 3};
        std::shuffle(order, order + 4, shuffle);
        std::fflush(stdout);
        std::fflush(stderr);
        std::vector<pid_t> children;
        for (int k : order) {
            const pid_t child = fork();
            if (child == 0) {
                close(go[1]);
                char byte;
                while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
                }
                const std::string log = dir.path() + "/out" + std::to_string(k);
                const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
                close(fd);
                TerminalOutputOn();
                setInterruptServices([](unsigned s) { usleep(s * 200); }, nullptr);
                searchAndNumber(dir.path(), ranges[k][0], ranges[k][1]);
                std::fflush(stdout);
                _exit(0);
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        std::string printed;
        for (int k = 0; k < 4; k++)
            printed += textOf(dir.path() + "/out" + std::to_string(k));
        EXPECT_EQ(countOf(printed, "New spectrum"), 2) << printed;
        const std::map<std::vector<int>, int> numbers = numbersBySol(dir.path());
        ASSERT_EQ(numbers.size(), 2u) << "round " << round;
        ASSERT_TRUE(numbers.count(SolX) && numbers.count(SolY));
        const int x = numbers.at(SolX), y = numbers.at(SolY);
        EXPECT_EQ(std::set<int>({x, y}), (std::set<int>{1, 2}));
        const std::vector<std::vector<int>> expected{{x}, {x}, {y}, {x, x, y}};
        for (int k = 0; k < 4; k++) {
            const std::vector<ModelLine> lines =
                modelLines(filesIn(dir.path(), ranges[k][0], ranges[k][1]).output + ".models");
            std::vector<int> got;
            for (const ModelLine& m : lines) {
                got.push_back(m.nr);
                EXPECT_EQ(m.code, codeOf(m.nr));
            }
            EXPECT_EQ(got, expected[k]) << "round " << round << ", range " << k << "\n" << printed;
        }
        for (const std::string& name : filesOf(dir.path())) {
            EXPECT_EQ(name.find(".pre_models"), std::string::npos) << name;
            EXPECT_EQ(name.find("Lock"), std::string::npos) << name;
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        }
    }
}

// ---------------------------------------------------------------- a holder killed while writing

long halfLineThenKilled(int fd, const char* line, std::size_t length) {
    if (write(fd, line, length / 2) < 0)
        _exit(3);
    raise(SIGKILL);
    return -1;
}

TEST(ModelDatabase, KilledHolderIsRecoveredFrom) {
    testsupport::TempDir dir;
    int status = 0;
    outputOfChild(
        [&] {
            setDatabaseLineWriter(halfLineThenKilled);
            searchAndNumber(dir.path(), 0, 8);
        },
        &status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The dead process left both its claim and half a line.
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Lock"));
    EXPECT_TRUE(std::filesystem::exists(filesIn(dir.path(), 0, 8).output + ".pre_models"));
    ASSERT_EQ(linesOf(dir.path() + "/Models.list").size(), 1u);
    EXPECT_LT(integersOf(linesOf(dir.path() + "/Models.list")[0]).size(), 61u);

    const std::string next = outputOfChild(
        [&] {
            setInterruptServices(countedPause, nullptr);
            searchAndNumber(dir.path(), 16, 24);
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << next;
    EXPECT_FALSE(testsupport::contains(next, "[pause")) << next;
    // The cut line held number 1, which the dead process may have named already: it stays
    // taken.
    EXPECT_TRUE(testsupport::contains(next, "Incomplete last line of " + dir.path() +
                                                "/Models.list replaced by a placeholder; model "
                                                "number 1 stays taken"))
        << next;
    EXPECT_FALSE(testsupport::contains(next, "count error")) << next;
    EXPECT_FALSE(testsupport::contains(next, "New spectrum (nr. 1)")) << next;
    EXPECT_TRUE(testsupport::contains(next, "New spectrum (nr. 2)")) << next;

    // The killed range run again: its own profile is new, the other one keeps its number.
    const std::string rerun = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rerun;
    const std::map<std::vector<int>, int> numbers = numbersBySol(dir.path());
    EXPECT_EQ(numbers, (std::map<std::vector<int>, int>{{SolY, 2}, {SolX, 3}}));
    EXPECT_EQ(linesOf(dir.path() + "/Models.list").size(), 3u);
    std::vector<int> got;
    for (const ModelLine& m : modelLines(filesIn(dir.path(), 0, 24).output + ".models"))
        got.push_back(m.nr);
    EXPECT_EQ(got, (std::vector<int>{3, 3, 2}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock"));
}

// ---------------------------------------------------------------- the lock file

struct LockSetup {
    testsupport::TempDir dir;
    std::string lock = dir.path() + "/Lock";
    ChainFixture context;
    LockSetup() {
        setGenericSearchContext(&context);
        setLockFile(lock);
    }
    ~LockSetup() {
        // A wait cut by the bound of testPause leaves its stop to no other test.
        stopSignal = 0;
        removeLock();
        setGenericSearchContext(nullptr);
        setInterruptServices(nullptr, nullptr);
        setLockClock(nullptr);
        setClaimLockLook(nullptr);
        setBackground(0);
    }
    void holder(const std::string& text) { std::ofstream(lock) << text; }
    std::string held() { return textOf(lock); }
};

int pauses = 0;
long long fakeNow = 0;
std::string pauseRemoves;
int pauseRemovesAfter = 0;

// No wait of these tests pauses nearly this often: one that does would never end, and is stopped
// as Ctrl-C stops it, so that its test fails instead of turning for ever.
constexpr int EndlessPauses = 100000;

void testPause(unsigned seconds) {
    pauses++;
    fakeNow += seconds;
    if (pauses == pauseRemovesAfter)
        std::filesystem::remove(pauseRemoves);
    if (pauses == EndlessPauses) {
        ADD_FAILURE() << "a wait went on for " << pauses << " pauses";
        stopSignal = 1;
    }
}
long long testClock() {
    return fakeNow;
}

void startPauses(const std::string& removes = "", int after = 0) {
    pauses = 0;
    fakeNow = 1000;
    pauseRemoves = removes;
    pauseRemovesAfter = after;
    setInterruptServices(testPause, nullptr);
    setLockClock(testClock);
}

std::string ownText() {
    return "122224\n" + std::string(getCurrentHostName()) + " " + std::to_string(getpid()) + " ";
}

TEST(ModelLock, AbsentOrFreeLockIsClaimedWithoutWaiting) {
    for (const char* before : {"", "0\n"}) {
        LockSetup s;
        if (*before)
            s.holder(before);
        startPauses();
        testsupport::Captured out;
        EXPECT_TRUE(obtainLock());
        EXPECT_EQ(out.out(), "") << before;
        EXPECT_EQ(pauses, 0) << before;
        EXPECT_EQ(s.held().rfind(ownText(), 0), 0u) << s.held();
        EXPECT_EQ(checkLock(), 1);
        removeLock();
        EXPECT_FALSE(std::filesystem::exists(s.lock));
        EXPECT_TRUE(filesOf(s.dir.path()).empty());
    }
}

// A live holder is waited for, also one working on the same tensor product; a lock file that
// names no process (a claim still being written) is waited for under its own name.
// A process killed while it claimed the lock or broke a stale claim leaves a file beside it
// ("Lock.host.pid.nonce", "Lock.stale.host.pid.nonce"): the next claim removes those of this host
// whose process is gone, and any older than a claim lives unrenewed (ten minutes); a live
// process's file and files of other kinds stay. A claim's file of this host that nobody keeps
// locked goes whatever process its number names (one in a container counts apart); one that
// somebody keeps locked is about to be linked and stays.
long long lateClock() {
    return static_cast<long long>(std::time(nullptr)) + 601;
}

TEST(ModelLock, LeftoversOfKilledClaimsAreRemoved) {
    const std::string host = getCurrentHostName();
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead), nonce = ".0123456789abcdef";
    struct Case {
        std::string name;
        bool keptFresh, keptOld;
        bool locked = false;
    };
    const Case cases[] = {
        {"Lock." + host + "." + gone + nonce, false, false},
        {"Lock.stale." + host + "." + gone + nonce, false, false},
        // An earlier process that had this process's pid.
        {"Lock." + host + "." + std::to_string(getpid()) + nonce, false, false},
        // Process 1 lives as long as the system does.
        {"Lock." + host + ".1" + nonce, false, false},
        {"Lock.stale." + host + ".1" + nonce, true, false},
        {"Lock." + host + "." + gone + ".fedcba9876543210", true, true, true},
        {"Lock.stale.node7.example.org." + gone + nonce, true, false},
        {"Lock.node7.example.org.1" + nonce, true, false},
        {"Lock.txt", true, true},
        {"Lock.a.b.c", true, true},
        {"Lock.stale", true, true},
        {"Locksmith." + host + "." + gone + nonce, true, true},
    };
    for (const bool old : {false, true}) {
        LockSetup s;
        std::vector<int> keepers;
        for (const Case& c : cases) {
            const std::string path = s.dir.path() + "/" + c.name;
            std::ofstream(path) << "122224\n";
            if (c.locked) {
                keepers.push_back(open(path.c_str(), O_RDONLY));
                ASSERT_EQ(setOpenFileLock(keepers.back(), F_RDLCK), 0);
            }
        }
        const std::string folder = "Lock." + host + "." + gone + ".abc";
        std::filesystem::create_directory(s.dir.path() + "/" + folder);
        setLockClock(old ? lateClock : nullptr);
        ASSERT_TRUE(obtainLock());
        for (const Case& c : cases)
            EXPECT_EQ(std::filesystem::exists(s.dir.path() + "/" + c.name),
                      old ? c.keptOld : c.keptFresh)
                << c.name << (old ? ", old" : ", fresh");
        EXPECT_TRUE(std::filesystem::is_directory(s.dir.path() + "/" + folder));
        EXPECT_EQ(checkLock(), 1);
        for (const int fd : keepers)
            close(fd);
    }
}

TEST(ModelLock, LiveHolderIsWaitedFor) {
    struct Case {
        std::string text, waiting;
    };
    const std::string host = getCurrentHostName();
    const std::string live = host + " 1 feedface\n";
    const std::string unnamed = ", naming no process\n";
    // The wait names the holder's process, not the tensor product it works on.
    for (const Case& c :
         {Case{"777\n" + live, "Waiting for process 1 on host " + host + " (tensor product 777)\n"},
          Case{"122224\n" + live,
               "Waiting for process 1 on host " + host + " (tensor product 122224)\n"},
          Case{"6666\n", "Waiting for a process of tensor product 6666 (host and process not "
                         "recorded)\n"},
          Case{"", "Waiting for lock file <lock>: an empty claim" + unnamed},
          Case{"words\n", "Waiting for lock file <lock>: an unreadable claim" + unnamed}}) {
        LockSetup s;
        // Process 1 lives as long as the system does.
        s.holder(c.text);
        startPauses(s.lock, 25);
        testsupport::Captured out;
        obtainLock();
        EXPECT_EQ(pauses, 25);
        std::string waiting = c.waiting;
        if (const std::size_t at = waiting.find("<lock>"); at != std::string::npos)
            waiting.replace(at, 6, s.lock);
        EXPECT_EQ(out.out(), waiting + waiting) << c.text;
        EXPECT_EQ(checkLock(), 1);
    }
}

TEST(ModelLock, StaleHolderIsBroken) {
    struct Case {
        std::string text;
        int pauses;
        std::string claim;
    };
    // A process of this host that is gone is known at once, and so is an earlier process that had
    // this process's number. The line names the claim by its holder.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string host = getCurrentHostName();
    const Case cases[] = {
        {"777\n" + host + " " + std::to_string(gone) + " abc\n", 0,
         "claim of process " + std::to_string(gone) + " on host " + host + " (tensor product 777)"},
        {"777\n" + host + " " + std::to_string(getpid()) + " earlier\n", 0,
         "claim of process " + std::to_string(getpid()) + " on host " + host +
             " (tensor product 777)"},
    };
    for (const Case& c : cases) {
        LockSetup s;
        s.holder(c.text);
        startPauses();
        testsupport::Captured out;
        obtainLock();
        EXPECT_EQ(pauses, c.pauses) << c.text;
        // The line ends the output, after the reports of the wait.
        EXPECT_TRUE(("\n" + out.out())
                        .ends_with("\nLock file " + s.lock + ": stale " + c.claim + " broken\n"))
            << out.out();
        EXPECT_EQ(checkLock(), 1) << c.text;
        removeLock();
        EXPECT_TRUE(filesOf(s.dir.path()).empty()) << c.text;
    }
}

// A claim names the namespace its holder's number counts in and says "held" when its holder keeps
// a lock of the open file on it. On its host a held claim that nobody keeps locked is dead whatever
// process its number names now (process 1 lives as long as the system does; a dead search in a
// container leaves the number it had there), and one somebody keeps locked lives, whatever its
// number. Where the lock tells nothing (the claim was made, or is judged, where the file system
// keeps no locks) its number is judged, in its own namespace alone: another container's number,
// this process's own included, names nothing here; a process of that number begun at another time
// than the claim says got the number since (a claim of an earlier version says no time, and is
// judged by its number alone). A search's start (removeDeadLock) and a numbering judge alike.
LockLook noLockLook(int, short) {
    return LockLook::Unknown;
}

TEST(ModelLock, AClaimIsJudgedByItsLockThenByItsNumber) {
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    struct stat ns {};
    ASSERT_EQ(stat("/proc/self/ns/pid", &ns), 0);
    const std::string here = " pidns:" + std::to_string(ns.st_ino);
    const std::string there = " pidns:" + std::to_string(ns.st_ino + 1);
    const std::string gone = std::to_string(dead), own = std::to_string(getpid());
    // Process 1 lives as long as the system does, begun when the system was.
    const long long first = processStartTicks(1);
    ASSERT_GE(first, 0);
    const std::string began = " start:" + std::to_string(first);
    const std::string later = " start:" + std::to_string(first + 100);
    struct Case {
        std::string pid, rest;
        bool locked, locksFail, dead;
    };
    const Case cases[] = {
        {"1", here + " held", false, false, true},
        {"1", there + " held", false, false, true},
        {gone, here + " held", true, false, false},
        {"1", here + " held", false, true, false},
        {gone, here + " held", false, true, true},
        {gone, there + " held", false, true, false},
        // Made where the file system keeps no locks: judged by its number, locks or not here.
        {gone, here, false, false, true},
        {"1", here, false, false, false},
        {gone, there, false, false, false},
        {own, there, false, false, false},
        {own, there, false, true, false},
        {"1", here + later, false, false, true},
        {"1", here + later + " held", false, true, true},
        {"1", here + began, false, false, false},
        {"1", here + began + " held", false, true, false},
        {"1", there + later, false, false, false},
    };
    const std::string host = getCurrentHostName();
    for (const Case& c : cases) {
        const std::string text = "777\n" + host + " " + c.pid + " abc" + c.rest + "\n";
        LockSetup s;
        s.holder(text);
        int keeper = -1;
        if (c.locked) {
            keeper = open(s.lock.c_str(), O_RDONLY);
            ASSERT_EQ(setOpenFileLock(keeper, F_RDLCK), 0);
        }
        setClaimLockLook(c.locksFail ? noLockLook : nullptr);
        startPauses(s.lock, 25);
        testsupport::Captured out;
        const bool removed = removeDeadLock();
        const bool claimed = obtainLock();
        if (keeper >= 0)
            close(keeper);
        const std::string holder =
            "process " + c.pid + " on host " + host + " (tensor product 777)";
        const std::string waiting = "Waiting for " + holder + "\n";
        EXPECT_EQ(removed, c.dead) << text << c.locksFail;
        EXPECT_TRUE(claimed) << text;
        EXPECT_EQ(pauses, c.dead ? 0 : 25) << text << c.locksFail;
        EXPECT_EQ(out.out(),
                  c.dead ? "Lock file " + s.lock + ": stale claim of " + holder + " broken\n"
                         : waiting + waiting)
            << text << c.locksFail;
    }
}

// The claim made says the namespace, when its process began and that it is held, and is held as
// long as it is.
TEST(ModelLock, TheClaimMadeIsHeldWhileItIs) {
    LockSetup s;
    ASSERT_TRUE(obtainLock());
    struct stat ns {};
    ASSERT_EQ(stat("/proc/self/ns/pid", &ns), 0);
    EXPECT_TRUE(s.held().ends_with(" pidns:" + std::to_string(ns.st_ino) + " start:" +
                                   std::to_string(processStartTicks(getpid())) + " held\n"))
        << s.held();
    const auto look = [&] {
        const int fd = open(s.lock.c_str(), O_RDONLY);
        const LockLook found = lookForOpenFileLock(fd, F_RDLCK);
        close(fd);
        return found;
    };
    EXPECT_EQ(look(), LockLook::Held);
    const int kept = open(s.lock.c_str(), O_RDONLY);
    removeLock();
    EXPECT_FALSE(std::filesystem::exists(s.lock));
    EXPECT_EQ(lookForOpenFileLock(kept, F_RDLCK), LockLook::None);
    close(kept);
}

// A numbering whose claim was taken up while it was stopped (and may have been claimed and let go
// by another run since) writes nothing more to the database or to the files of the output it
// numbers, which another run may have written meanwhile, until it lets the claim go; another
// output's files stay free, and a description it had added is taken back only while nobody wrote
// after it. (A description went in after the take-up, and its cut took the other run's with it.)
TEST(ModelLock, AClaimTakenUpKeepsTheNumberingFromItsFiles) {
    for (const bool othersWrote : {false, true}) {
        LockSetup s;
        const std::string output = s.dir.path() + "/N/Susy_MIPF__031";
        const std::string spectra = output + ".spectra";
        const std::string list = s.dir.path() + "/Models.list";
        std::filesystem::create_directories(s.dir.path() + "/N");
        std::ofstream(spectra) << "model 1\n";
        std::ofstream(list) << "1\n";
        ASSERT_TRUE(obtainLock());
        keepUnderLock(output);
        const FileMark described = markFile(spectra);
        ASSERT_EQ(appendWhole(spectra, "model 2\n"), 0);
        {
            testsupport::Captured out;
            std::filesystem::remove(s.lock);
            if (othersWrote)
                std::ofstream(spectra, std::ios::app) << "other's model 2\n";
            EXPECT_EQ(appendWhole(spectra, "model 3\n"), EBUSY);
            EXPECT_EQ(appendWhole(list, "2\n"), EBUSY);
            EXPECT_EQ(appendWhole(s.dir.path() + "/N/Susy_MIPF__032.spectra", "x\n"), 0);
            EXPECT_EQ(checkLock(), 0);
            EXPECT_EQ(restoreFile(described), !othersWrote);
            EXPECT_TRUE(out.out().find("Lock file " + s.lock +
                                       " is no longer this run's claim: it was removed") !=
                        std::string::npos)
                << out.out();
        }
        EXPECT_EQ(writeFailureText(spectra, EBUSY),
                  "Could not write file " + spectra + ": lock file " + s.lock +
                      " is no longer this run's claim: it was removed: this run puts nothing "
                      "more in place over that run's; run the command again");
        EXPECT_EQ(textOf(spectra),
                  othersWrote ? "model 1\nmodel 2\nother's model 2\n" : "model 1\n");
        EXPECT_EQ(textOf(list), "1\n");
        removeLock();
        EXPECT_EQ(appendWhole(list, "2\n"), 0);
    }
}

// No claim is broken by its age: its holder may only be suspended (or judged by a host whose clock
// runs ahead), and numbers on once continued. A claim nobody renewed for ten minutes, by its
// file's time (which its holder renews) or while this process watched it, is named with its
// holder, its age and the way on; a background run ends there with nothing claimed, and the
// prompt waits on, saying so, until it is renewed or removed. A claim renewed a minute ago is
// waited for until nobody has renewed it for ten minutes.
TEST(ModelLock, AnUnrenewedClaimIsNamedNotBroken) {
    const std::string host = getCurrentHostName();
    struct stat ns {};
    ASSERT_EQ(stat("/proc/self/ns/pid", &ns), 0);
    const pid_t suspended = fork();
    if (suspended == 0) {
        pause();
        _exit(0);
    }
    const std::string live = std::to_string(suspended);
    const std::string began = std::to_string(processStartTicks(suspended));
    enum Way { Gone, Lives, Unnamed };
    struct Case {
        std::string text;
        long long age; // -1: the file's time lies ahead of the test's clock; watching tells
        int pauses;
        std::string claim;
        Way way;
        int minutes;
    };
    const std::string other = "claim of process 4242 on host elsewhere (tensor product 555)";
    const Case cases[] = {
        {"555\nelsewhere 4242 abc pidns:7 start:99 held\n", 660, 0, other, Gone, 11},
        {"555\nelsewhere 4242 abc\n", 60, 108, other, Gone, 10},
        {"555\nelsewhere 4242 abc\n", -1, 120, other, Gone, 10},
        // Of this host: in another namespace, of an earlier version whose number lives, and the
        // holder itself, there but stopped.
        {"777\n" + host + " 1 abc pidns:" + std::to_string(ns.st_ino + 1) + " start:5\n", 660, 0,
         "claim of process 1 on host " + host + " (tensor product 777)", Gone, 11},
        {"777\n" + host + " 1 feedface\n", 1200, 0,
         "claim of process 1 on host " + host + " (tensor product 777)", Gone, 20},
        {"777\n" + host + " " + live + " abc pidns:" + std::to_string(ns.st_ino) +
             " start:" + began + "\n",
         660, 0, "claim of process " + live + " on host " + host + " (tensor product 777)", Lives,
         11},
        {"6666\n", 1200, 0,
         "claim of a process of tensor product 6666 (host and process not recorded)", Gone, 20},
        {"", 1200, 0, "empty claim", Unnamed, 20},
        {"words\n", -1, 120, "unreadable claim", Unnamed, 10},
    };
    // A job ends there with -b and without (its command files): nobody may be there to end a wait.
    const std::pair<bool, bool> forms[] = {{true, false}, {false, true}, {false, false}};
    for (const Case& c : cases)
        for (const auto& [background, inFiles] : forms) {
            const bool ends = background || inFiles;
            LockSetup s;
            s.holder(c.text);
            setClaimLockLook(noLockLook);
            // A job that waited as the prompt does would claim once the holder goes, and fail.
            startPauses(s.lock, c.pauses + 25);
            fakeNow = 2000000;
            if (c.age >= 0) {
                const struct timespec times[2] = {{0, UTIME_NOW}, {fakeNow - c.age, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, s.lock.c_str(), times, 0), 0);
            }
            // The form as a run has it before its first line at the prompt: a stop that another
            // test cleared counts as a line begun there, after which the command files run no more.
            resetTerminalState();
            setBackground(background ? 1 : 0);
            setCommandLineFilesRunning(inFiles);
            testsupport::Captured out;
            const bool claimed = obtainLock();
            setBackground(0);
            setCommandLineFilesRunning(false);
            const std::string text = out.out();
            std::string named = "Lock file " + s.lock + ": " + c.claim +
                                (c.way == Unnamed ? ", naming no process" : "") +
                                ", not renewed for " + std::to_string(c.minutes) + " minutes";
            named += c.way == Lives
                         ? ", though its process is there (suspended?): it is not broken; it goes "
                           "when that process is continued to its end or ended"
                     : c.way == Gone
                         ? " (its run suspended or gone, or the clocks of the hosts apart): it is "
                           "not broken; once that run is gone, \"take up " +
                               s.lock + "\" removes it"
                         : ": it is not broken; once no search numbers in this folder, \"take up " +
                               s.lock + "\" removes it";
            EXPECT_FALSE(testsupport::contains(text, "broken\n")) << text;
            if (ends) {
                EXPECT_FALSE(claimed) << c.text << (inFiles ? ", in the command files" : "");
                EXPECT_EQ(lockRefusal(), LockRefusal::LeftToItsHolder);
                EXPECT_EQ(pauses, c.pauses) << c.text;
                EXPECT_TRUE(("\n" + text).ends_with("\n" + named + "\n")) << text;
                EXPECT_EQ(s.held(), c.text);
                EXPECT_EQ(checkLock(), 0);
            } else {
                EXPECT_TRUE(claimed) << c.text;
                EXPECT_EQ(pauses, c.pauses + 25) << c.text;
                EXPECT_TRUE(testsupport::contains(
                    "\n" + text, "\n" + named + "; waiting until it is renewed or removed\n"))
                    << text;
                EXPECT_EQ(checkLock(), 1);
            }
        }
    kill(suspended, SIGKILL);
    waitpid(suspended, nullptr, 0);
}

// The files of the database, the lock and the run claims are made as the umask allows, so that
// a group sharing a folder (umask 002) can write the "Models.list" one of them made.
TEST(ModelLock, FilesAreMadeAsTheUmaskAllows) {
    for (const mode_t mask : {002, 022, 077}) {
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                umask(mask);
                const auto modeOf = [](const std::string& file) {
                    struct stat st {};
                    return stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
                };
                const mode_t expected = 0666 & ~mask;
                testsupport::TempDir dir;
                searchAndNumber(dir.path(), 0, 24);
                std::printf("list %o\n", modeOf(dir.path() + "/Models.list") ^ expected);
                const RunClaim claim(dir.path() + "/N.mipf_data", true);
                std::printf("claim %o\n", modeOf(dir.path() + "/N.mipf_data") ^ expected);
                LockSetup s;
                obtainLock();
                std::printf("lock %o\n", modeOf(s.lock) ^ expected);
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_TRUE(testsupport::contains(out, "list 0\nclaim 0\nlock 0\n")) << mask << out;
    }
}

TEST(ModelLock, RefreshedHolderIsNotBroken) {
    LockSetup s;
    s.holder("555\nelsewhere 4242 abc\n");
    pauses = 0;
    fakeNow = 1000;
    // The holder touches its file every minute; after an hour it releases.
    setInterruptServices(
        [](unsigned seconds) {
            testPause(seconds);
            if (pauses % 12 == 0) {
                std::ifstream in(pauseRemoves);
                const std::string text((std::istreambuf_iterator<char>(in)), {});
                std::ofstream(pauseRemoves) << text;
                struct timespec times[2] = {{0, UTIME_NOW}, {fakeNow, 0}};
                utimensat(AT_FDCWD, pauseRemoves.c_str(), times, 0);
            }
            if (pauses == 720)
                std::filesystem::remove(pauseRemoves);
        },
        nullptr);
    setLockClock(testClock);
    pauseRemoves = s.lock;
    pauseRemovesAfter = 0;
    testsupport::Captured out;
    obtainLock();
    EXPECT_EQ(pauses, 720);
    EXPECT_EQ(checkLock(), 1);
}

// A claim that cannot be written (the lock's folder is a plain file) is given up after the
// patience, with the wait and the holder on lines of their own.
TEST(ModelLock, UnwritableClaimIsGivenUp) {
    LockSetup s;
    std::ofstream(s.dir.path() + "/file") << "x";
    const std::string lock = s.dir.path() + "/file/Lock";
    setLockFile(lock);
    setLockClaimPatience(60);
    startPauses();
    testsupport::Captured out;
    EXPECT_FALSE(obtainLock());
    setLockClaimPatience(0);
    EXPECT_EQ(pauses, 12);
    EXPECT_EQ(out.out(), "Could not write lock file " + lock +
                             " (Not a directory); retrying for 60 s\nGave up claiming lock file " +
                             lock + " after 60 s\nLock file holder: none\n");
    EXPECT_EQ(checkLock(), 0);
}

// A stop (Ctrl-C) ends the wait for a live holder and the retries of a claim that cannot be
// written: nothing is claimed, broken or given up.
int pausesBeforeStop = 0;
void pauseThatStops(unsigned seconds) {
    testPause(seconds);
    if (pauses == pausesBeforeStop)
        stopSignal = 1;
}

TEST(ModelLock, AStopEndsTheWait) {
    for (const bool unwritable : {false, true}) {
        LockSetup s;
        const std::string live = "777\n" + std::string(getCurrentHostName()) + " 1 feedface\n";
        if (unwritable) {
            std::ofstream(s.dir.path() + "/file") << "x";
            setLockFile(s.dir.path() + "/file/Lock");
        } else {
            s.holder(live);
        }
        startPauses();
        pausesBeforeStop = 3;
        setInterruptServices(pauseThatStops, nullptr);
        testsupport::Captured out;
        EXPECT_FALSE(obtainLock()) << unwritable;
        const bool stopped = stopSignal != 0;
        stopSignal = 0;
        EXPECT_TRUE(stopped);
        EXPECT_EQ(pauses, 3) << unwritable;
        EXPECT_FALSE(testsupport::contains(out.out(), "Gave up")) << out.out();
        EXPECT_FALSE(testsupport::contains(out.out(), "broken")) << out.out();
        EXPECT_EQ(checkLock(), 0);
        if (!unwritable) {
            EXPECT_EQ(s.held(), live);
        }
    }
}

// Anything but a plain file in the lock's place is no claim, and no wait makes it one: it is named
// at once and nothing is claimed. A link that leads nowhere waited without a word for ever (the
// claim's link found the name taken, the read found no file, and the lock was taken for released
// meanwhile), a pipe held the numbering in a blocking open, and a folder or a device waited ten
// minutes as "Is a directory". What stands there stays.
TEST(ModelLock, AnythingButAPlainFileAtTheLockIsNamedAtOnce) {
    const std::pair<const char*, std::function<void(const std::string&)>> kinds[] = {
        {"is a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"is a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"is a symbolic link to a missing file",
         [](const std::string& p) { std::filesystem::create_symlink("/nonexistent/claim", p); }},
        {"is a symbolic link to a device",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }},
        {"is a loop of symbolic links",
         [](const std::string& p) { std::filesystem::create_symlink(p, p); }},
    };
    for (const auto& [what, make] : kinds) {
        LockSetup s;
        make(s.lock);
        const auto before = std::filesystem::symlink_status(s.lock).type();
        setLockClaimPatience(60);
        startPauses();
        // A wait that never ends is ended here, to be seen.
        pausesBeforeStop = 50;
        setInterruptServices(pauseThatStops, nullptr);
        testsupport::Captured out;
        EXPECT_FALSE(obtainLock()) << what;
        stopSignal = 0;
        setLockClaimPatience(0);
        EXPECT_EQ(pauses, 0) << what;
        EXPECT_EQ(out.out(),
                  "Lock file " + s.lock + " " + what + ", not a claim; nothing can claim it\n");
        EXPECT_EQ(checkLock(), 0);
        EXPECT_EQ(std::filesystem::symlink_status(s.lock).type(), before) << what;
        EXPECT_EQ(filesOf(s.dir.path()), std::set<std::string>{"Lock"}) << what;
    }
}

// A stale claim that cannot be moved aside (another user's in a sticky folder, where only its
// owner may remove it) is waited for at the prompt as a live holder is: a line every 100 seconds
// says which claim cannot be broken and why, until the file is gone or a stop ends the wait. A
// retry that neither pauses nor says anything would keep a processor busy instead. A background
// run, which nothing but the owner's hand would let go on, ends there with the line.
int renames = 0;
int refusedRename(const char* from, const char*) {
    if (++renames == 1000)
        std::filesystem::remove(from);
    errno = EPERM;
    return -1;
}

TEST(ModelLock, AStaleClaimThatCannotBeBrokenIsWaitedFor) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string host = getCurrentHostName();
    const std::string claim = "777\n" + host + " " + std::to_string(gone) + " abc\n";
    for (const bool stop : {false, true})
        for (const bool background : {false, true}) {
            if (stop && background)
                continue;
            LockSetup s;
            s.holder(claim);
            renames = 0;
            startPauses(s.lock, 25);
            pausesBeforeStop = stop ? 3 : 0;
            if (stop)
                setInterruptServices(pauseThatStops, nullptr);
            setLockRenameCall(refusedRename);
            setBackground(background ? 1 : 0);
            testsupport::Captured out;
            const bool claimed = obtainLock();
            setBackground(0);
            setLockRenameCall(nullptr);
            const bool stopped = stopSignal != 0;
            stopSignal = 0;
            EXPECT_EQ(claimed, !stop && !background);
            EXPECT_EQ(stopped, stop);
            EXPECT_EQ(pauses, stop ? 3 : background ? 0 : 25);
            const std::string line =
                "Lock file " + s.lock + ": stale claim of process " + std::to_string(gone) +
                " on host " + host + " (tensor product 777) cannot be broken (Operation not " +
                "permitted); " +
                (background ? "it goes once its owner or an administrator removes it\n"
                            : "waiting until it is removed\n");
            EXPECT_EQ(out.out(), stop || background ? line : line + line) << stop;
            if (stop || background) {
                EXPECT_EQ(s.held(), claim);
                EXPECT_EQ(checkLock(), 0);
            }
        }
}

// A claim this process cannot read (another user's, made under umask 077) names no holder: it is
// waited for under its own name and named, not broken, once nobody renewed it for ten minutes (a
// background run ends there). Run as another user than the file's owner (root reads every file).
TEST(ModelLock, AClaimThatCannotBeReadIsNamedByItsAge) {
    for (const long long age : {60LL, 1200LL}) {
        LockSetup s;
        s.holder("555\nelsewhere 4242 abc\n");
        const long long now = 2000000;
        const struct timespec times[2] = {{0, UTIME_NOW}, {now - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, s.lock.c_str(), times, 0), 0);
        ASSERT_EQ(chmod(s.lock.c_str(), 0), 0);
        ASSERT_EQ(chmod(s.dir.path().c_str(), 0777), 0);
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                if (geteuid() == 0 && setuid(65534) != 0)
                    _exit(3);
                // Taken away at last, should it be waited for without end.
                startPauses(s.lock, 500);
                fakeNow = now;
                setBackground(1);
                const bool claimed = obtainLock();
                setBackground(0);
                std::printf("claimed %d after %d pauses\n", claimed ? 1 : 0, pauses);
                removeLock();
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        const std::string waiting = "Waiting for lock file " + s.lock +
                                    ": a claim that cannot be read (Permission denied), naming "
                                    "no process\n";
        const std::string named =
            "Lock file " + s.lock +
            ": claim that cannot be read (Permission denied), naming no process, not renewed for " +
            (age < 600 ? "10" : "20") +
            " minutes: it is not broken; once no search numbers in this folder, \"take up " +
            s.lock + "\" removes it\n";
        EXPECT_EQ(out, (age < 600 ? waiting + waiting + waiting + waiting + waiting + waiting
                                  : std::string()) +
                           named + "claimed 0 after " + (age < 600 ? "108" : "0") + " pauses\n")
            << age;
    }
}

TEST(ModelLock, LostClaimIsReportedOnALineOfItsOwn) {
    LockSetup s;
    ASSERT_TRUE(obtainLock());
    std::filesystem::remove(s.lock);
    testsupport::Captured c;
    EXPECT_EQ(checkLock(), 0);
    EXPECT_EQ(c.out(), "Lock file " + s.lock + " is no longer this run's claim: it was removed\n");
}

// Another run's claim in its place is named, and stays; so does one of the same tensor product.
TEST(ModelLock, ReleaseLeavesAnotherClaim) {
    for (const std::string other : {"777\nelsewhere 4242 abc\n", "122224\nelsewhere 4242 abc\n"}) {
        LockSetup s;
        obtainLock();
        s.holder(other);
        testsupport::Captured c;
        EXPECT_EQ(checkLock(), 0);
        EXPECT_EQ(c.out(), "Lock file " + s.lock +
                               " is no longer this run's claim: it holds the claim of process "
                               "4242 on host elsewhere (tensor product " +
                               other.substr(0, other.find('\n')) + ")\n");
        removeLock();
        EXPECT_EQ(s.held(), other);
    }
}

// "take up" of a numbering's claim, on the user's word that its run is gone: the claim is removed
// with a line naming whose it was, and kept, with why, where its holder is known to be there (it
// keeps its lock on the claim, or its process of this host began when the claim says), where it
// cannot be removed, or where there is no claim. Any other name is left to the other take-ups.
TEST(ModelLock, TakingUpAClaim) {
    const std::string host = getCurrentHostName();
    struct stat ns {};
    ASSERT_EQ(stat("/proc/self/ns/pid", &ns), 0);
    const std::string here = " pidns:" + std::to_string(ns.st_ino);
    const pid_t suspended = fork();
    if (suspended == 0) {
        pause();
        _exit(0);
    }
    const std::string live = std::to_string(suspended);
    const std::string thisHost = " on host " + host + " (tensor product 777)";
    enum Put { Text, Locked, Folder, Nothing, Unremovable };
    struct Case {
        Put put;
        std::string text;
        LockTakeUp result;
        std::string said; // <lock> for the lock's path
    };
    const std::string stays = ", whose claim it is, is still there (suspended?): the claim goes "
                              "when that process is continued to its end or ended; nothing taken "
                              "up";
    const Case cases[] = {
        {Text, "555\nelsewhere 4242 abc\n", LockTakeUp::Taken,
         "Took up lock file <lock>: the claim of process 4242 on host elsewhere (tensor product "
         "555), last renewed 11 minutes ago; its run must be gone (one still at work numbers "
         "nothing more)\n"},
        {Text, "", LockTakeUp::Taken,
         "Took up lock file <lock>: the empty claim, last renewed 11 minutes ago; its run must be "
         "gone (one still at work numbers nothing more)\n"},
        // Of an earlier version, whose number lives here: the user's word tells.
        {Text, "777\n" + host + " 1 feedface\n", LockTakeUp::Taken,
         "Took up lock file <lock>: the claim of process 1" + thisHost +
             ", last renewed 11 minutes ago; its run must be gone (one still at work numbers "
             "nothing more)\n"},
        {Text,
         "777\n" + host + " " + live + " abc" + here +
             " start:" + std::to_string(processStartTicks(suspended)) + "\n",
         LockTakeUp::Refused, "Lock file <lock>: process " + live + thisHost + stays},
        {Locked, "777\n" + host + " 4242 abc" + here + " held\n", LockTakeUp::Refused,
         "Lock file <lock>: process 4242" + thisHost + stays},
        {Unremovable, "555\nelsewhere 4242 abc\n", LockTakeUp::Refused,
         "Lock file <lock>: the claim of process 4242 on host elsewhere (tensor product 555) "
         "cannot be removed (Operation not permitted); nothing taken up"},
        {Folder, "", LockTakeUp::Refused,
         "Lock file <lock> is a folder, not a claim; nothing taken up"},
        {Nothing, "", LockTakeUp::Refused, "Lock file <lock> holds no claim; nothing taken up"},
    };
    for (const Case& c : cases) {
        LockSetup s;
        int keeper = -1;
        if (c.put == Folder)
            std::filesystem::create_directory(s.lock);
        else if (c.put != Nothing)
            s.holder(c.text);
        if (c.put == Locked) {
            keeper = open(s.lock.c_str(), O_RDONLY);
            ASSERT_EQ(setOpenFileLock(keeper, F_RDLCK), 0);
        }
        startPauses();
        fakeNow = 2000000;
        const struct timespec times[2] = {{0, UTIME_NOW}, {fakeNow - 660, 0}};
        utimensat(AT_FDCWD, s.lock.c_str(), times, 0);
        renames = 0;
        if (c.put == Unremovable)
            setLockRenameCall(refusedRename);
        std::string refusal;
        testsupport::Captured out;
        EXPECT_EQ(takeUpLock(s.lock, &refusal), c.result) << c.text;
        setLockRenameCall(nullptr);
        if (keeper >= 0)
            close(keeper);
        std::string said = c.said;
        said.replace(said.find("<lock>"), 6, s.lock);
        EXPECT_EQ(c.result == LockTakeUp::Taken ? out.out() : refusal, said);
        EXPECT_EQ(refusal.empty(), c.result == LockTakeUp::Taken);
        EXPECT_EQ(std::filesystem::exists(s.lock),
                  c.result != LockTakeUp::Taken && c.put != Nothing)
            << c.text;
        if (c.put == Text && c.result == LockTakeUp::Refused) {
            EXPECT_EQ(s.held(), c.text);
        }
        EXPECT_TRUE(filesOf(s.dir.path()).size() <= 1) << c.text;
    }
    std::string refusal;
    EXPECT_EQ(takeUpLock("/nonexistent/Lock.txt", &refusal), LockTakeUp::NotALock);
    EXPECT_EQ(takeUpLock("/nonexistent/Models.list", &refusal), LockTakeUp::NotALock);
    EXPECT_EQ(refusal, "");
    kill(suspended, SIGKILL);
    waitpid(suspended, nullptr, 0);
}

// A holder lets its claim go while another run judges it (the judge found the claim, then the lock
// let go) and a second run claims the name at once: the judge finds the second run's claim in
// place of the one it read. Nothing is broken or moved aside, not even for a moment, in which a
// third run could link its claim to the name and the second's would be lost (so that two runs
// numbered at once).
struct LetGoWhileJudged {
    std::string lock, second, third;
    int keeper = -1, secondKeeper = -1, looks = 0, renames = 0;
};
LetGoWhileJudged letGo;

void claimAt(const std::string& lock, const std::string& text, int* keeper) {
    const std::string unique = lock + ".new";
    std::ofstream(unique) << text;
    if (keeper) {
        *keeper = open(unique.c_str(), O_RDONLY);
        ASSERT_EQ(setOpenFileLock(*keeper, F_RDLCK), 0);
    }
    ASSERT_EQ(link(unique.c_str(), lock.c_str()), 0);
    std::filesystem::remove(unique);
}

LockLook lookWhileLetGo(int fd, short type) {
    if (letGo.looks++ == 0) {
        std::filesystem::remove(letGo.lock);
        close(letGo.keeper);
        claimAt(letGo.lock, letGo.second, &letGo.secondKeeper);
    }
    return lookForOpenFileLock(fd, type);
}

int renameThenThirdClaims(const char* from, const char* to) {
    const int moved = rename(from, to);
    if (letGo.renames++ == 0)
        claimAt(letGo.lock, letGo.third, nullptr);
    return moved;
}

TEST(ModelLock, AClaimLetGoWhileJudgedLeavesTheNextClaimInPlace) {
    const std::string host = getCurrentHostName();
    struct stat ns {};
    ASSERT_EQ(stat("/proc/self/ns/pid", &ns), 0);
    const std::string here = " pidns:" + std::to_string(ns.st_ino) + " held\n";
    enum Judge { Numbering, SearchStart, TakeUp };
    for (const Judge judge : {Numbering, SearchStart, TakeUp}) {
        LockSetup s;
        letGo = {s.lock, "888\n" + host + " 4343 def" + here, "999\n" + host + " 4444 fed" + here};
        s.holder("777\n" + host + " 4242 abc" + here);
        letGo.keeper = open(s.lock.c_str(), O_RDONLY);
        ASSERT_EQ(setOpenFileLock(letGo.keeper, F_RDLCK), 0);
        setClaimLockLook(lookWhileLetGo);
        setLockRenameCall(renameThenThirdClaims);
        startPauses();
        pausesBeforeStop = 1;
        setInterruptServices(pauseThatStops, nullptr);
        testsupport::Captured out;
        std::string said;
        if (judge == Numbering) {
            EXPECT_FALSE(obtainLock());
            said = out.out();
        } else if (judge == SearchStart) {
            EXPECT_FALSE(removeDeadLock());
            said = out.out();
        } else {
            EXPECT_EQ(takeUpLock(s.lock, &said), LockTakeUp::Refused);
            said += out.out();
        }
        stopSignal = 0;
        setLockRenameCall(nullptr);
        struct stat at {};
        struct stat second {};
        ASSERT_EQ(stat(s.lock.c_str(), &at), 0);
        ASSERT_EQ(fstat(letGo.secondKeeper, &second), 0);
        close(letGo.secondKeeper);
        EXPECT_EQ(letGo.renames, 0) << judge;
        EXPECT_EQ(s.held(), letGo.second) << judge;
        EXPECT_EQ(at.st_ino, second.st_ino) << judge;
        const std::string expected[] = {
            "Waiting for process 4242 on host " + host + " (tensor product 777)\n", "",
            "Lock file " + s.lock + " changed while it was taken up; nothing taken up"};
        EXPECT_EQ(said, expected[judge]) << judge;
        std::filesystem::remove(s.lock);
    }
}

// ---------------------------------------------------------------- record locks held by another
// process

// Another process holds a record lock on the file (as one numbering or writing a model data file
// does, or one stopped there with Ctrl-Z): the wait for it is said once it has lasted a second,
// and ends when the holder lets go or at a stop.
std::optional<RecordLockHolder> Holder;
int letGoAt = 0, stopAt = 0;
void pauseAtTheRecordLock(unsigned seconds) {
    testPause(seconds);
    if (pauses == letGoAt)
        Holder.reset();
    if (pauses == stopAt)
        stopSignal = 1;
}

TEST(ModelLock, ARecordLockIsWaitedForUntilLetGoOrStopped) {
    struct Case {
        int letGoAt, stopAt;
        int result, pauses;
        bool said;
    };
    for (const Case c : {Case{1, 0, 0, 1, false}, Case{3, 0, 0, 3, true},
                         Case{0, 3, EINTR, 3, true}, Case{0, 1, EINTR, 1, false}}) {
        testsupport::TempDir dir;
        const std::string file = dir.path() + "/Models.list";
        Holder.emplace(file);
        ASSERT_TRUE(Holder->held());
        const std::string waiting = "Waiting for process " + std::to_string(Holder->pid()) +
                                    ", which holds the record lock on " + file + "\n";
        startPauses();
        letGoAt = c.letGoAt;
        stopAt = c.stopAt;
        setInterruptServices(pauseAtTheRecordLock, nullptr);
        const int fd = open(file.c_str(), O_RDWR);
        testsupport::Captured out;
        EXPECT_EQ(waitForRecordLock(fd, F_WRLCK, file), c.result) << c.letGoAt << c.stopAt;
        stopSignal = 0;
        close(fd);
        Holder.reset();
        EXPECT_EQ(pauses, c.pauses) << c.letGoAt << c.stopAt;
        EXPECT_EQ(out.out(), c.said ? waiting : "") << c.letGoAt << c.stopAt;
    }
}

// A numbering that finds "Models.list" locked by another process waits for it; a stop ends the
// wait with nothing numbered, the candidates kept and the lock file released, and the search
// says that it stopped (a wait that went on would number once the holder lets go after a minute).
TEST(ModelDatabase, AStopEndsTheWaitForTheDatabase) {
    testsupport::TempDir dir;
    const RecordLockHolder holder(dir.path() + "/Models.list");
    ASSERT_TRUE(holder.held());
    int status = 0;
    const std::string out = outputOfChild(
        [&] {
            startPauses();
            stopAt = 2;
            letGoAt = 0;
            setInterruptServices(pauseAtTheRecordLock, nullptr);
            searchAndNumber(dir.path(), 0, 8);
            std::printf("stopped: %d\n", static_cast<int>(stopSignal));
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_TRUE(testsupport::contains(out, "stopped: 1")) << out;
    EXPECT_EQ(countOf(out, "Waiting for process " + std::to_string(holder.pid())), 1) << out;
    EXPECT_FALSE(testsupport::contains(out, "Could not set write lock")) << out;
    const std::string output = filesIn(dir.path(), 0, 8).output;
    EXPECT_FALSE(std::filesystem::exists(output + ".models")) << out;
    EXPECT_TRUE(std::filesystem::exists(output + ".pre_models")) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock")) << out;
    EXPECT_TRUE(linesOf(dir.path() + "/Models.list").empty());
}

// ---------------------------------------------------------------- failures of a numbering

int refusedLock(int, int command, struct flock* lock) {
    const bool refused = command == F_SETLK && lock->l_type == F_WRLCK;
    errno = refused ? EINVAL : 0;
    return refused ? -1 : 0;
}
// As a file system without locks (an NFS mount whose lock service is gone) refuses every lock.
int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}
int interruptedTwice(int fd, int command, struct flock* lock) {
    static int interrupted = 0;
    if (command == F_SETLK && lock->l_type == F_WRLCK && interrupted++ < 2) {
        errno = EINTR;
        return -1;
    }
    return fcntl(fd, command, lock);
}
int refusedUnlock(int fd, int command, struct flock* lock) {
    if (command == F_SETLK && lock->l_type == F_UNLCK) {
        errno = EINVAL;
        return -1;
    }
    return fcntl(fd, command, lock);
}

// A lock refused is tried again for a minute and then named with its reason; where the file
// system keeps no locks the numbering goes on without one, said once for the folder ("Lock" keeps
// numberings apart there).
TEST(ModelDatabase, RecordLockFailures) {
    struct Case {
        RecordLockCall call;
        const char* message;
        int pauses;
        bool numbered;
    };
    const Case cases[] = {
        {refusedLock, "Could not set write lock for file %/Models.list (Invalid argument)", 59,
         false},
        {interruptedTwice, "", 0, true},
        {refusedUnlock, "Could not unlockfile", 0, false},
        {noLocks, "Folder % keeps no file locks (No locks available)", 0, true},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                setInterruptServices(countedPause, nullptr);
                setRecordLockCall(c.call);
                searchAndNumber(dir.path(), 0, 8);
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        std::string message = c.message;
        if (const std::size_t at = message.find('%'); at != std::string::npos)
            message.replace(at, 1, dir.path());
        if (!message.empty()) {
            EXPECT_EQ(countOf(out, message), 1) << out;
        }
        EXPECT_EQ(countOf(out, "[pause 1]"), c.pauses) << out;
        const std::string output = filesIn(dir.path(), 0, 8).output;
        EXPECT_EQ(std::filesystem::exists(output + ".models"), c.numbered) << out;
        EXPECT_EQ(std::filesystem::exists(output + ".pre_models"), !c.numbered) << out;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock")) << out;
    }
    // A refused lock writes nothing.
    testsupport::TempDir dir;
    outputOfChild([&] {
        setInterruptServices(countedPause, nullptr);
        setRecordLockCall(refusedLock);
        searchAndNumber(dir.path(), 0, 8);
    });
    EXPECT_TRUE(linesOf(dir.path() + "/Models.list").empty());
}

// Database line k of n distinct profiles, numbered k.
std::string databaseLine(int k) {
    std::vector<int> v = {0, 0, 0, 0, 3, 2, 1, 1};
    v.resize(56, 0);
    v[18] = 100 + k % 100;
    v[19] = 100 + k / 100;
    std::string text;
    char field[16];
    for (int x : v) {
        std::snprintf(field, sizeof field, "%6d ", x);
        text += field;
    }
    std::snprintf(field, sizeof field, "%5d ", k);
    return text + field + "   -1     0   122224   36\n";
}

std::string databaseLines(int first, int last) {
    std::string text;
    for (int k = first; k <= last; k++)
        text += databaseLine(k);
    return text;
}

TEST(ModelDatabase, BadDatabaseIsACountError) {
    testsupport::TempDir first;
    outputOfChild([&] { searchAndNumber(first.path(), 0, 24); });
    const std::vector<std::string> good = linesOf(first.path() + "/Models.list");
    ASSERT_EQ(good.size(), 2u);
    struct Case {
        std::string text;
        // the line at fault and what is wrong with it
        const char* fault;
    };
    // One profile under the numbers 1 and 2; a short line before the last; a line of words, a
    // line cut to 60 numbers, an empty line, each in the middle of a file.
    std::string twice = good[0];
    twice.replace(56 * 7, 5, "    2");
    std::string cut = databaseLine(3);
    cut.erase(cut.rfind(' '));
    cut += "\n";
    const Case cases[] = {
        {good[0] + "\n" + twice + "\n", "Line 2 of %/Models.list: the spectrum of line 1 again"},
        {good[0] + "\n" + good[1].substr(0, 100) + "\n" + good[1] + "\n",
         "Line 2 of %/Models.list: 14 numbers, not 61"},
        {databaseLines(1, 4) + "these are not numbers\n" + databaseLines(5, 8),
         "Line 5 of %/Models.list: not a line of integers"},
        {databaseLines(1, 2) + cut + databaseLines(4, 8),
         "Line 3 of %/Models.list: 60 numbers, not 61"},
        // A wrong number before a cut last line: the file is refused as it stands, the cut line
        // not replaced (whose number would follow the largest there is).
        {databaseLine(2147483647) + databaseLine(3).substr(0, 100),
         "Line 1 of %/Models.list: model number 2147483647 where 1 is due"},
        {databaseLine(1) + databaseLine(5) + databaseLine(3).substr(0, 100),
         "Line 2 of %/Models.list: model number 5 where 2 is due"},
        // Zero bytes a crash left at the end: read whole as one last line (3 GB: gigabytes in
        // memory, no stop heard) and replaced by a placeholder.
        {databaseLines(1, 2) + std::string(100000, '\0'),
         "Line 3 of %/Models.list: a line longer than 65536 bytes"},
    };
    // Interactively the numbering ends; a background run ends with exit code 1.
    for (const Case& c : cases)
        for (int background : {0, 1}) {
            testsupport::TempDir dir;
            std::ofstream(dir.path() + "/Models.list") << c.text;
            std::ofstream(dir.path() + "/Models.ordering") << "new\n";
            int status = 0;
            const std::string out = outputOfChild(
                [&] {
                    setBackground(background);
                    searchAndNumber(dir.path(), 0, 24);
                },
                &status);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == background) << out;
            // The line at fault says it all; counts that may even agree would only confuse.
            EXPECT_FALSE(testsupport::contains(out, "count error")) << out;
            std::string fault = c.fault;
            fault.replace(fault.find('%'), 1, dir.path());
            EXPECT_TRUE(testsupport::contains(out, fault)) << out;
            EXPECT_FALSE(testsupport::contains(out, "New spectrum")) << out;
            EXPECT_EQ(textOf(dir.path() + "/Models.list"), c.text);
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock"));
        }
}

// An empty line, one of blanks alone included, holds no model wherever it is: the next new
// spectrum takes the number after the last one written.
TEST(ModelDatabase, EmptyLinesHoldNoModel) {
    const std::string texts[] = {
        databaseLines(1, 5) + "\n",
        databaseLines(1, 5) + " \t \n\n",
        databaseLines(1, 2) + "\n" + databaseLines(3, 5),
    };
    for (const std::string& text : texts) {
        testsupport::TempDir dir;
        std::ofstream(dir.path() + "/Models.list") << text;
        std::ofstream(dir.path() + "/Models.ordering") << "new\n";
        int status = 0;
        const std::string out = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_FALSE(testsupport::contains(out, "placeholder")) << out;
        EXPECT_FALSE(testsupport::contains(out, "Line ")) << out;
        EXPECT_TRUE(testsupport::contains(out, "New spectrum (nr. 6)")) << out;
        EXPECT_TRUE(testsupport::contains(out, "New spectrum (nr. 7)")) << out;
        std::vector<int> numbers;
        for (const std::string& line : linesOf(dir.path() + "/Models.list"))
            if (line.find_first_not_of(" \t") != std::string::npos)
                numbers.push_back(integersOf(line).at(56));
        EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
        std::set<int> named;
        for (const ModelLine& m : modelLines(filesIn(dir.path(), 0, 24).output + ".models"))
            named.insert(m.nr);
        EXPECT_EQ(named, (std::set<int>{6, 7}));
    }
}

// A database of several read blocks (3,000 lines of other profiles) with a half line at its end.
TEST(ModelDatabase, LargeDatabaseWithAHalfLastLine) {
    testsupport::TempDir dir;
    std::string text;
    char field[16];
    for (int k = 0; k < 3000; k++) {
        std::vector<int> v = {0, 0, 0, 0, 3, 2, 1, 1};
        v.resize(56, 0);
        v[18] = 100 + k % 100;
        v[19] = 100 + k / 100;
        for (int x : v) {
            std::snprintf(field, sizeof field, "%6d ", x);
            text += field;
        }
        std::snprintf(field, sizeof field, "%5d ", k + 1);
        text += field;
        text += "   -1     0   122224   36\n";
    }
    std::ofstream(dir.path() + "/Models.list") << text << text.substr(0, 200);
    std::ofstream(dir.path() + "/Models.ordering") << "new\n";
    int status = 0;
    const std::string out = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_TRUE(testsupport::contains(out, "model number 3001 stays taken")) << out;
    EXPECT_FALSE(testsupport::contains(out, "count error")) << out;
    EXPECT_TRUE(testsupport::contains(out, "New spectrum (nr. 3002)")) << out;
    EXPECT_TRUE(testsupport::contains(out, "New spectrum (nr. 3003)")) << out;
    const std::vector<std::string> lines = linesOf(dir.path() + "/Models.list");
    ASSERT_EQ(lines.size(), 3003u);
    EXPECT_EQ(textOf(dir.path() + "/Models.list").substr(0, text.size()), text);
    EXPECT_EQ(lines[3000].size(), 56u * 7 + 6 + 12 + 12);
    EXPECT_EQ(integersOf(lines[3000])[56], 3001);
    EXPECT_EQ(integersOf(lines[3002])[56], 3003);
}

// Which last lines without a newline are whole: only one written as a line is written, in a
// database sound before it. A line cut within its last number, or one whose last number fills its
// field (invariant 1142, which a cut of 11420 would read as), keeps its number with a
// placeholder.
TEST(ModelDatabase, OnlyAWholeLastLineIsCompleted) {
    // As the numbering writes it.
    std::string third = databaseLine(3);
    third.replace(third.find("   122224"), 9, "  122224");
    std::string wide = third;
    wide.replace(wide.size() - 3, 2, "1142");
    struct Case {
        std::string last;
        bool completed;
    };
    for (const Case& c : {Case{third.substr(0, third.size() - 1), true},
                          Case{third.substr(0, third.size() - 2), false},
                          Case{wide.substr(0, wide.size() - 1), false},
                          Case{wide.substr(0, wide.size() - 2), false}}) {
        testsupport::TempDir dir;
        std::ofstream(dir.path() + "/Models.ordering") << "new\n";
        std::ofstream(dir.path() + "/Models.list") << databaseLines(1, 2) << c.last;
        int status = 0;
        const std::string out = outputOfChild([&] { searchAndNumber(dir.path(), 0, 24); }, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_EQ(testsupport::contains(out, "replaced by a placeholder; model number 3"),
                  !c.completed)
            << c.last << "\n"
            << out;
        EXPECT_EQ(testsupport::contains(out, "lacked its newline; completed"), c.completed) << out;
        const std::vector<std::string> lines = linesOf(dir.path() + "/Models.list");
        ASSERT_EQ(lines.size(), 5u) << out;
        EXPECT_EQ(lines[2] + "\n" == third, c.completed) << lines[2];
        EXPECT_EQ(integersOf(lines[2])[32], c.completed ? 0 : -3) << lines[2];
        EXPECT_TRUE(testsupport::contains(out, "New spectrum (nr. 5)")) << out;
    }
}

TEST(ModelDatabase, MissingPreModelsReleasesTheLock) {
    testsupport::TempDir dir;
    int status = 0;
    const std::string out = outputOfChild(
        [&] {
            ThreeCopyFixture fixture;
            setGenericSearchContext(&fixture);
            startGenericSearchRun(nullptr);
            numberModels(filesIn(dir.path(), 0, 8));
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_TRUE(testsupport::contains(out, "Could not open input file " + dir.path() +
                                               "/N[0:8].pre_models"))
        << out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock"));
}

// A numbering whose lock cannot be claimed numbers nothing and keeps the candidates; a
// background run ends with exit code 1.
TEST(ModelDatabase, UnclaimableLockKeepsTheCandidates) {
    for (int background : {0, 1}) {
        testsupport::TempDir dir;
        std::ofstream(dir.path() + "/file") << "x";
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                setBackground(background);
                setLockClaimPatience(20);
                startPauses();
                const ModelDatabaseFiles files = filesIn(dir.path(), 0, 8);
                std::ofstream(files.output + ".pre_models")
                    << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n";
                ThreeCopyFixture fixture;
                setGenericSearchContext(&fixture);
                startGenericSearchRun(nullptr);
                numberModels({files.list, dir.path() + "/file/Lock", files.output, {}});
                std::printf("numbering returned\n");
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), background) << out;
        EXPECT_TRUE(testsupport::contains(out, "Gave up claiming lock file")) << out;
        EXPECT_TRUE(testsupport::contains(out, "Models not numbered; the candidates are kept in " +
                                                   dir.path() + "/N[0:8].pre_models"))
            << out;
        EXPECT_TRUE(testsupport::contains(out, "To resume, run the search again once " +
                                                   dir.path() + "/file/Lock can be written"))
            << out;
        EXPECT_EQ(testsupport::contains(out, "numbering returned"), background == 0) << out;
        EXPECT_EQ(filesOf(dir.path()), (std::set<std::string>{"file", "N[0:8].pre_models"}));
    }
}

// A numbering whose claim "Lock" was taken from it (taken up on the user's word while it was
// suspended, another run's claim made since, or only removed) writes nothing more to the database:
// neither the next row nor the repair of a last line cut short, which may be another run's being
// written. It names what stands at "Lock" and the line that went in since it last found the claim
// its own, keeps the other run's claim, and ends as a numbering that failed: no ".models", and
// exit 1 in background.
std::string TakenLock;
bool ClaimTaken = false;
const char* TakerClaim = nullptr;
void takeTheClaim() {
    if (ClaimTaken)
        return;
    ClaimTaken = true;
    if (!TakerClaim) {
        std::filesystem::remove(TakenLock);
        return;
    }
    std::ofstream(TakenLock + ".new") << TakerClaim;
    std::filesystem::rename(TakenLock + ".new", TakenLock);
}
long lineThenClaimTaken(int fd, const char* line, std::size_t length) {
    const long written = write(fd, line, length);
    takeTheClaim();
    return written;
}
int claimTakenBeforeTheRead(int fd, int command, struct flock* lock) {
    takeTheClaim();
    return fcntl(fd, command, lock);
}

TEST(ModelDatabase, ANumberingWhoseClaimWasTakenWritesNothingMore) {
    const std::string cut = databaseLines(1, 2) + databaseLine(3).substr(0, 100);
    const char* other = "777\nelsewhere 4242 abc\n";
    const std::pair<bool, const char*> cases[] = {{false, other}, {false, nullptr}, {true, other}};
    for (const auto& [beforeTheRead, taker] : cases) {
        testsupport::TempDir dir;
        TakenLock = dir.path() + "/Lock";
        ClaimTaken = false;
        TakerClaim = taker;
        if (beforeTheRead) {
            std::ofstream(dir.path() + "/Models.list") << cut;
            std::ofstream(dir.path() + "/Models.ordering") << "new\n";
        }
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                setBackground(1);
                if (beforeTheRead)
                    setRecordLockCall(claimTakenBeforeTheRead);
                else
                    setDatabaseLineWriter(lineThenClaimTaken);
                searchAndNumber(dir.path(), 0, 24);
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 1) << out;
        const std::string now =
            taker ? "it holds the claim of process 4242 on host elsewhere (tensor product 777)"
                  : "it was removed";
        EXPECT_TRUE(testsupport::contains(out, "Lock file " + TakenLock +
                                                   " is no longer this run's claim: " + now + "\n"))
            << out;
        EXPECT_TRUE(
            testsupport::contains(out, "The claim " + TakenLock + " was taken from this run"))
            << out;
        EXPECT_FALSE(testsupport::contains(out, "New spectrum (nr. 2)")) << out;
        // The line that went in after the last check is named.
        EXPECT_EQ(testsupport::contains(out, "The line of model 1 went in after the claim was "
                                             "last found this run's"),
                  !beforeTheRead)
            << out;
        if (beforeTheRead) {
            EXPECT_EQ(textOf(dir.path() + "/Models.list"), cut);
        } else {
            EXPECT_EQ(linesOf(dir.path() + "/Models.list").size(), 1u);
        }
        EXPECT_FALSE(std::filesystem::exists(filesIn(dir.path(), 0, 24).output + ".models"));
        if (taker) {
            EXPECT_EQ(textOf(TakenLock), taker);
        } else {
            EXPECT_FALSE(std::filesystem::exists(TakenLock));
        }
    }
}

// Candidates that are no longer the run's own stay as the other run left them, for that run to
// number: the numbering's claim taken while it numbered (another run's search put its own
// ".pre_models" in place meanwhile), or, before it began, the candidates the run's search made
// replaced or removed by another run's search. The run ends on why, and numbers nothing from
// what is not its own.
std::string CandidatesToReplace;
const std::string OthersCandidates = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n";
void putOthersCandidates(const std::string& pre) {
    std::ofstream(pre + ".new") << OthersCandidates;
    std::filesystem::rename(pre + ".new", pre);
}
long lineThenClaimAndCandidatesTaken(int fd, const char* line, std::size_t length) {
    const long written = lineThenClaimTaken(fd, line, length);
    if (!CandidatesToReplace.empty())
        putOthersCandidates(CandidatesToReplace);
    CandidatesToReplace.clear();
    return written;
}

TEST(ModelDatabase, CandidatesNoLongerTheRunsOwnStayAsTheOtherRunLeftThem) {
    enum class Other { TakesTheClaim, ReplacesThem, RemovesThem };
    struct Case {
        Other other;
        bool marked; // the numbering knows the file the search made
        const char* said;
    };
    const Case cases[] = {
        {Other::TakesTheClaim, false,
         " is no longer this run's claim: it holds the claim of process 4242 on host elsewhere"},
        {Other::TakesTheClaim, true,
         " is no longer this run's claim: it holds the claim of process 4242 on host elsewhere"},
        {Other::ReplacesThem, true,
         "].pre_models was replaced since this run's search wrote it: "
         "the models of "},
        {Other::RemovesThem, true,
         "].pre_models was removed since this run's search wrote it: "
         "the models of "},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(&c - cases) + ": ";
        testsupport::TempDir dir;
        TakenLock = dir.path() + "/Lock";
        ClaimTaken = false;
        TakerClaim = "777\nelsewhere 4242 abc\n";
        const std::string pre = filesIn(dir.path(), 0, 24).output + ".pre_models";
        CandidatesToReplace = c.other == Other::TakesTheClaim ? pre : "";
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                setBackground(1);
                setDatabaseLineWriter(lineThenClaimAndCandidatesTaken);
                searchAndNumber(dir.path(), 0, 24, 1000000000, nullptr,
                                [&](ModelDatabaseFiles& files) {
                                    if (c.marked)
                                        files.preModels = markFile(pre);
                                    if (c.other == Other::ReplacesThem)
                                        putOthersCandidates(pre);
                                    if (c.other == Other::RemovesThem)
                                        std::filesystem::remove(pre);
                                });
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << what << out;
        EXPECT_EQ(WEXITSTATUS(status), 1) << what << out;
        EXPECT_TRUE(testsupport::contains(out, c.said)) << what << out;
        EXPECT_FALSE(testsupport::contains(out, "Could not open input file")) << what << out;
        EXPECT_FALSE(std::filesystem::exists(filesIn(dir.path(), 0, 24).output + ".models"))
            << what;
        if (c.other == Other::RemovesThem) {
            EXPECT_FALSE(std::filesystem::exists(pre)) << what;
        } else {
            EXPECT_EQ(textOf(pre), OthersCandidates) << what;
        }
        if (c.other == Other::TakesTheClaim) {
            EXPECT_EQ(textOf(TakenLock), TakerClaim) << what;
        } else {
            // Found before the numbering began: nothing of it was claimed or written.
            EXPECT_FALSE(std::filesystem::exists(TakenLock)) << what;
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Models.list")) << what;
        }
    }
}

TEST(ModelDatabase, UnopenableDatabaseEndsABackgroundRun) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.path() + "/Models.list");
    for (int background : {0, 1}) {
        int status = 0;
        const std::string out = outputOfChild(
            [&] {
                setBackground(background);
                searchAndNumber(dir.path(), 0, 8);
                std::printf("numbering returned\n");
            },
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), background) << out;
        EXPECT_TRUE(
            testsupport::contains(out, "File " + dir.path() + "/Models.list could not be opened"))
            << out;
        EXPECT_EQ(testsupport::contains(out, "numbering returned"), background == 0) << out;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Lock"));
    }
}

} // namespace
