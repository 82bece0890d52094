// Higher indices found from fusion, on su(3), whose indices of order 2 and 3 have closed forms:
// for the weight (p,q), dim = (p+1)(q+1)(p+q+2)/2, I2 = dim (p^2+q^2+pq+3p+3q)/12 and
// I3 = (p-q)(p+2q+3)(2p+q+3)(p+1)(q+1)(p+q+2)/120, normalised to 1 on the triplet (1,0).
#include "modular/Modular.h"

#include "ModularTestHelpers.h"
#include "TestSupport.h"
#include "base/FileWrites.h"
#include "base/StringUtility.h"
#include "base/Terminal.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using modulartest::fieldOf;
using modulartest::reportsOf;
using modulartest::useBlock;
using testsupport::contains;

struct Su3Indices {
    long long dim, I2, I3;
};

Su3Indices su3(int p, int q) {
    const long long dim = (p + 1LL) * (q + 1) * (p + q + 2) / 2;
    return {dim, dim * (p * p + q * q + p * q + 3 * p + 3 * q) / 12,
            (p - q) * (p + 2LL * q + 3) * (2 * p + q + 3) * (p + 1) * (q + 1) * (p + q + 2) / 120};
}

std::string readFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string record(int p, int q, const Su3Indices& x) {
    return std::to_string(p) + " " + std::to_string(q) + " \n" + std::to_string(x.dim) + "\n" +
           std::to_string(x.I2) + "\n" + std::to_string(x.I3) + "\n";
}

class IndicesFromFusion : public testing::Test {
protected:
    void SetUp() override {
        modulartest::registerModularParameters();
        library = home.path() + "/Library/Tarvik";
        std::filesystem::create_directories(library);
    }
    void TearDown() override {
        for (SpectrumData* sd : used)
            SM_resetIndices(sd);
        setCosetMode(0);
    }
    // su(3) at the level, current, with the index file holding the fields the test keeps (with
    // their closed-form indices, or the changed ones).
    SpectrumData* su3AtLevel(int level, bool (*keep)(int p, int q),
                             Su3Indices (*indices)(int p, int q) = su3) {
        SpectrumData* sd = useBlock(1, 2, level);
        SM_resetIndices(sd);
        used.push_back(sd);
        std::string text;
        for (int p = 0; p <= level; p++)
            for (int q = 0; p + q <= level; q++)
                if (keep(p, q))
                    text += record(p, q, indices(p, q));
        std::ofstream(indexFile()) << text;
        std::remove(characterFile().c_str());
        return sd;
    }
    // What "indices" prints and reports for the current block.
    static std::string indicesOutput() {
        return testsupport::outputOf([] {
            TerminalOutputOn();
            computeIndices();
            TerminalOutputOff();
        });
    }
    // Neither file, and nothing known of them.
    void fromTheStore(SpectrumData* sd) const {
        SM_resetIndices(sd);
        CFTChanged();
        std::remove(indexFile().c_str());
        std::remove(characterFile().c_str());
    }
    // The index and character files of one run from the store.
    std::pair<std::string, std::string> wholeRun(SpectrumData* sd) const {
        fromTheStore(sd);
        indicesOutput();
        return {readFile(indexFile()), readFile(characterFile())};
    }
    std::string indexFile() const { return library + "/A2_indices"; }
    std::string characterFile() const { return library + "/A2_characters"; }
    static void expectIndices(SpectrumData* sd, int p, int q) {
        const int f = fieldOf(sd, {p, q});
        const Su3Indices x = su3(p, q);
        const lint* const* row = sd->Indices + f * 3;
        ASSERT_NE(row[1], nullptr) << p << "," << q;
        EXPECT_EQ(std::string(lint_string(row[1])), std::to_string(x.I2)) << p << "," << q;
        EXPECT_EQ(std::string(lint_string(row[2])), std::to_string(x.I3)) << p << "," << q;
    }

    testsupport::TempHome home{"indices"};
    std::string library;
    std::vector<SpectrumData*> used;
};

// The file the store writes holds the trivial and fundamental weights; fusion finds the other
// seven fields of level 3 and appends them.
TEST_F(IndicesFromFusion, Su3LevelThreeFromTheFundamentals) {
    SpectrumData* sd = useBlock(1, 2, 3);
    SM_resetIndices(sd);
    used.push_back(sd);
    std::remove(indexFile().c_str());
    std::remove(characterFile().c_str());
    const std::string out = indicesOutput();
    EXPECT_TRUE(contains(out, "Characters are expressed in terms of 3 previously determined "
                              "ones\n"))
        << out;
    EXPECT_TRUE(contains(out, "All indices determined\n")) << out;
    for (int p = 0; p <= 3; p++)
        for (int q = 0; p + q <= 3; q++)
            expectIndices(sd, p, q);
    const std::string file = readFile(indexFile());
    for (auto [p, q] : {std::pair{1, 1}, {2, 0}, {0, 2}, {3, 0}, {0, 3}, {2, 1}, {1, 2}})
        EXPECT_TRUE(contains(file, record(p, q, su3(p, q)))) << p << "," << q << "\n" << file;
    const std::string characters = readFile(characterFile());
    int records = 0;
    for (std::size_t at = 0;
         (at = characters.find(";\n#call fixfac{}\n.store\n", at)) != std::string::npos; at++)
        records++;
    EXPECT_EQ(records, 7) << characters;
    EXPECT_TRUE(contains(characters, "G char_1_1 = char2 * char1\n -1 * char0 ;\n")) << characters;

    // A second theory of the same algebra reads them all: nothing is left to fusion.
    SM_resetIndices(sd);
    CFTChanged();
    const std::string again = indicesOutput();
    EXPECT_FALSE(contains(again, "Determining")) << again;
    EXPECT_TRUE(contains(again, "All indices determined\n")) << again;
}

// The records of the index file, sorted: four lines each for su(3).
std::vector<std::string> recordsOf(const std::string& text) {
    std::vector<std::string> records;
    std::string record;
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        record += line + "\n";
        if (++n % 4 == 0)
            records.push_back(std::exchange(record, {}));
    }
    if (!record.empty())
        records.push_back(record);
    std::sort(records.begin(), records.end());
    return records;
}

// The characters the character file expands, sorted.
std::vector<std::string> namesOf(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("G ", 0) == 0)
            names.push_back(line.substr(0, line.find(" = ")));
    std::sort(names.begin(), names.end());
    return names;
}

int writes = 0;
int failAt = 0;
int failingWrite(const char*) {
    return ++writes == failAt ? ENOSPC : 0;
}

// The k-th write failing, for every k: the same process, asked again with room, must leave the
// records of a run that never failed, each once (found in another order, as a resumed run finds
// them). A field found by the failed run but not written is not known
// either (before, the run again wrote the characters after it in terms of ones the file lacked).
TEST_F(IndicesFromFusion, RunAgainAfterAFailedWriteWritesWhatTheFailedRunFound) {
    SpectrumData* sd = useBlock(1, 2, 3);
    used.push_back(sd);
    const auto [wholeIndices, wholeCharacters] = wholeRun(sd);
    for (failAt = 1;; failAt++) {
        fromTheStore(sd);
        writes = 0;
        setWriteFault(failingWrite);
        const std::string failed = indicesOutput();
        setWriteFault(nullptr);
        clearStop();
        if (writes < failAt)
            break;
        EXPECT_FALSE(contains(failed, "All indices determined")) << failAt << "\n" << failed;
        const std::string again = indicesOutput();
        EXPECT_TRUE(contains(again, "All indices determined\n")) << failAt << "\n" << again;
        EXPECT_EQ(recordsOf(readFile(indexFile())), recordsOf(wholeIndices))
            << "write " << failAt << " failed first";
        // A character may be expanded through another product than before: each once.
        EXPECT_EQ(namesOf(readFile(characterFile())), namesOf(wholeCharacters))
            << "write " << failAt << " failed first";
        for (int p = 0; p <= 3; p++)
            for (int q = 0; p + q <= 3; q++)
                expectIndices(sd, p, q);
    }
    EXPECT_GT(failAt, 7);
}

// A run killed at any moment while it puts a field's character and indices in place (the fault
// kills it at its k-th write or rename) leaves them for the next run to put back before it reads
// the index file: that run then leaves the records of a run never killed, each once. (The
// character's expansion stood twice in the character file.)
TEST_F(IndicesFromFusion, ARunKilledWhileItWritesAFieldIsPutBackByTheNext) {
    SpectrumData* sd = useBlock(1, 2, 3);
    used.push_back(sd);
    const auto [wholeIndices, wholeCharacters] = wholeRun(sd);
    int k = 1;
    for (;; k++) {
        fromTheStore(sd);
        if (!testsupport::killedAtWrite(k, [] { indicesOutput(); }))
            break;
        SM_resetIndices(sd);
        CFTChanged();
        const std::string again = indicesOutput();
        EXPECT_TRUE(contains(again, "All indices determined\n")) << k << "\n" << again;
        EXPECT_EQ(recordsOf(readFile(indexFile())), recordsOf(wholeIndices)) << "killed at " << k;
        EXPECT_EQ(namesOf(readFile(characterFile())), namesOf(wholeCharacters))
            << "killed at " << k;
    }
    EXPECT_GT(k, 7);
}

// A folder in the index file's place is no file of no indices: it is said, nothing is taken as
// read, and once it is gone the same process reads and writes the file as a new one would (it
// read "0 indices" from the folder and never found one again).
TEST_F(IndicesFromFusion, AFolderInPlaceOfTheIndexFileIsSaidAndNotTakenAsRead) {
    SpectrumData* sd = useBlock(1, 2, 3);
    SM_resetIndices(sd);
    used.push_back(sd);
    std::remove(indexFile().c_str());
    std::remove(characterFile().c_str());
    std::filesystem::create_directory(indexFile());
    const std::string refused = indicesOutput();
    EXPECT_TRUE(contains(refused, indexFile() + " is a folder")) << refused;
    EXPECT_FALSE(contains(refused, "All indices determined")) << refused;
    std::filesystem::remove(indexFile());
    CFTChanged();
    const std::string again = indicesOutput();
    EXPECT_TRUE(contains(again, "All indices determined\n")) << again;
    for (int p = 0; p <= 3; p++)
        for (int q = 0; p + q <= 3; q++)
            expectIndices(sd, p, q);
}

// An index file that cannot be read is said and left as it is: it was taken for a missing one and
// replaced by the trivial and fundamental weights alone, losing every index found before, without
// a word (as a user who is not root, in a child; root reads it all the same).
TEST_F(IndicesFromFusion, AnIndexFileThatCannotBeReadIsSaidAndKept) {
    su3AtLevel(3, [](int, int) { return true; });
    const std::string before = readFile(indexFile());
    using std::filesystem::perms;
    std::filesystem::permissions(indexFile(),
                                 perms::owner_write | perms::group_write | perms::others_write);
    // The other user may replace files in the folder, as its owner may.
    std::filesystem::permissions(library, perms::all);
    for (std::filesystem::path p = library; p != home.path() && p.has_parent_path();)
        std::filesystem::permissions(p = p.parent_path(), perms::others_exec,
                                     std::filesystem::perm_options::add);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const std::string out = indicesOutput();
        _exit(contains(out, "Cannot read index file " + indexFile() + " (Permission denied)") &&
                      !contains(out, "All indices determined")
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::permissions(indexFile(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(readFile(indexFile()), before);
}

// A process that read the library before another found the fields (a field shown, then another
// run of "indices" meanwhile) read it once and went on from what it had read: it found every
// field again and added them twice. A run reads the files as they are when it starts.
TEST_F(IndicesFromFusion, ARunGoesOnFromWhatAnotherProcessWroteMeanwhile) {
    SpectrumData* sd = useBlock(1, 2, 3);
    used.push_back(sd);
    const auto [wholeIndices, wholeCharacters] = wholeRun(sd);
    fromTheStore(sd);
    char txt[200];
    computeIndicesSingle(fieldOf(sd, {1, 0}), txt);
    ASSERT_TRUE(contains(txt, "Dimension = 3\n")) << txt;
    int status = 0;
    testsupport::stdoutOfChild(
        [&] {
            SM_resetIndices(sd);
            CFTChanged();
            computeIndices();
        },
        &status);
    ASSERT_EQ(readFile(indexFile()), wholeIndices);
    const std::string out = indicesOutput();
    EXPECT_FALSE(contains(out, "Determining")) << out;
    EXPECT_TRUE(contains(out, "All indices determined\n")) << out;
    EXPECT_EQ(readFile(indexFile()), wholeIndices);
    EXPECT_EQ(readFile(characterFile()), wholeCharacters);
}

// Whether another process could take the claim on the index files now, asked at every write.
std::string claimName;
int writesProbed = 0, writesUnclaimed = 0;
int probeClaim(const char*) {
    writesProbed++;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(claimName.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        _exit(fd < 0 || fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        writesUnclaimed++;
    return 0;
}

// Two runs at once each read the library and each added what they found, so that a pair of
// "indices" started together left fields twice. A run holds a claim on the files from their
// reading to its last write (the store's file of the fundamental weights among them), and lets
// it go at its end.
TEST_F(IndicesFromFusion, TheClaimIsHeldAtEveryWrite) {
    SpectrumData* sd = useBlock(1, 2, 3);
    used.push_back(sd);
    fromTheStore(sd);
    claimName = indexFile() + "_claim";
    writesProbed = writesUnclaimed = 0;
    setWriteFault(probeClaim);
    const std::string out = indicesOutput();
    setWriteFault(nullptr);
    EXPECT_TRUE(contains(out, "All indices determined\n")) << out;
    EXPECT_GT(writesProbed, 7);
    EXPECT_EQ(writesUnclaimed, 0) << "of " << writesProbed << " writes";
    EXPECT_FALSE(std::filesystem::exists(claimName));
}

// A second run waits for the first one's claim, then adds only what the first did not: here the
// first holds the claim with the store's file written and adds the seven fields found from
// fusion meanwhile.
TEST_F(IndicesFromFusion, ASecondRunWaitsAndAddsOnlyWhatIsMissing) {
    SpectrumData* sd = useBlock(1, 2, 3);
    used.push_back(sd);
    const auto [wholeIndices, wholeCharacters] = wholeRun(sd);
    fromTheStore(sd);
    ASSERT_EQ(SM_loadIndices(sd), 3);
    SM_resetIndices(sd);
    const std::string basic = readFile(indexFile());
    ASSERT_TRUE(wholeIndices.starts_with(basic));
    const pid_t first = testsupport::childHoldingClaim(indexFile(), [&] {
        usleep(300000);
        std::ofstream(indexFile(), std::ios::app) << wholeIndices.substr(basic.size());
        std::ofstream(characterFile(), std::ios::app) << wholeCharacters;
    });
    ASSERT_GT(first, 0);
    CFTChanged();
    const std::string out = indicesOutput();
    waitpid(first, nullptr, 0);
    EXPECT_TRUE(contains(out, "All indices determined\n")) << out;
    EXPECT_EQ(readFile(indexFile()), wholeIndices);
    EXPECT_EQ(readFile(characterFile()), wholeCharacters);
}

// Where no file can be made, as in a library folder shared read-only, the claim cannot be made
// either: a library that holds every field is read all the same (as a user who is not root).
TEST_F(IndicesFromFusion, AWholeLibraryInAFolderOfNoNewFilesIsRead) {
    su3AtLevel(3, [](int, int) { return true; });
    const std::vector<std::string> reachable = {home.path(), home.path() + "/Library", library};
    int status = 0;
    const std::string out = testsupport::stdoutOfUnprivilegedChild(
        reachable,
        [&] {
            using std::filesystem::perms;
            std::filesystem::permissions(library, perms::owner_read | perms::owner_exec);
            std::printf("%s", indicesOutput().c_str());
            std::fflush(stdout);
        },
        &status);
    std::filesystem::permissions(library, std::filesystem::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(contains(out, "Read 10 indices from file " + indexFile())) << out;
    EXPECT_TRUE(contains(out, "All indices determined\n")) << out;
}

// 15 x 15bar = 1 + 2 (8) + 10 + 10bar + 2 (27) + 35 + 35bar + 64 at level 6: the adjoint, the one
// field unknown, occurs twice, and the sums left over are twice its indices.
TEST_F(IndicesFromFusion, UnknownFieldOfMultiplicityTwo) {
    SpectrumData* sd = su3AtLevel(6, [](int p, int q) { return !(p == 1 && q == 1); });
    ASSERT_EQ(SM_loadIndices(sd), 27);
    std::string reports;
    reports = reportsOf([&] {
        EXPECT_EQ(indicesFromFusion(fieldOf(sd, {2, 1}), fieldOf(sd, {1, 2})), 1);
    });
    EXPECT_EQ(reports, "");
    expectIndices(sd, 1, 1);
    EXPECT_TRUE(readFile(indexFile()).ends_with(record(1, 1, su3(1, 1))));
    // The character file states the same division: char_1_1 is half the rest of the product.
    const std::string characters = readFile(characterFile());
    EXPECT_TRUE(characters.starts_with("G char_1_1 = (char_2_1 * char_1_2\n")) << characters;
    EXPECT_TRUE(characters.ends_with(" -2 * char_2_2 )/2;\n#call fixfac{}\n.store\n"))
        << characters;
}

// The same product with the index of order 2 of the 64 (3,3) off by one: what is left for the
// adjoint is odd, no multiple of its multiplicity two, so the adjoint stays undetermined and
// nothing is written.
TEST_F(IndicesFromFusion, RestNotDivisibleByTheMultiplicityLeavesTheFieldOpen) {
    SpectrumData* sd = su3AtLevel(
        6, [](int p, int q) { return !(p == 1 && q == 1); },
        [](int p, int q) {
            Su3Indices x = su3(p, q);
            if (p == 3 && q == 3)
                x.I2 += 1;
            return x;
        });
    ASSERT_EQ(SM_loadIndices(sd), 27);
    const std::string before = readFile(indexFile());
    EXPECT_EQ(indicesFromFusion(fieldOf(sd, {2, 1}), fieldOf(sd, {1, 2})), 0);
    EXPECT_EQ(sd->Indices[fieldOf(sd, {1, 1}) * 3 + 1], nullptr);
    EXPECT_EQ(readFile(indexFile()), before);
    EXPECT_EQ(readFile(characterFile()), "");
}

// (2,0) x (1,0) = (3,0) + (1,1): with both unknown the pair stays open and is tried again once
// (1,1) is known.
TEST_F(IndicesFromFusion, TwoUnknownFieldsLeaveThePairOpen) {
    SpectrumData* sd =
        su3AtLevel(3, [](int p, int q) { return !(p == 1 && q == 1) && !(p == 3 && q == 0); });
    SM_loadIndices(sd);
    const int six = fieldOf(sd, {2, 0}), three = fieldOf(sd, {1, 0});
    EXPECT_EQ(indicesFromFusion(six, three), 0);
    EXPECT_EQ(indicesFromFusion(three, fieldOf(sd, {0, 1})), 1);
    expectIndices(sd, 1, 1);
    EXPECT_EQ(indicesFromFusion(six, three), 1);
    expectIndices(sd, 3, 0);
    // Now analysed completely.
    EXPECT_EQ(indicesFromFusion(six, three), 0);
}

// A decomposition whose fields are all known writes nothing when consistent and reports each
// index whose sum rule fails.
TEST_F(IndicesFromFusion, KnownDecompositionsAreChecked) {
    SpectrumData* sd = su3AtLevel(3, [](int, int) { return true; });
    SM_loadIndices(sd);
    const std::string before = readFile(indexFile());
    const int three = fieldOf(sd, {1, 0}), bar = fieldOf(sd, {0, 1});
    EXPECT_EQ(reportsOf([&] { EXPECT_EQ(indicesFromFusion(three, three), 0); }), "");
    EXPECT_EQ(readFile(indexFile()), before);

    sd = su3AtLevel(
        3, [](int, int) { return true; },
        [](int p, int q) {
            Su3Indices x = su3(p, q);
            if (p == 1 && q == 1)
                x.I2 += 1;
            return x;
        });
    SM_loadIndices(sd);
    CFTChanged();
    const std::string reports = reportsOf([&] { EXPECT_EQ(indicesFromFusion(three, bar), 0); });
    EXPECT_TRUE(contains(reports, "Non-zero index sum rule; index 0, fusion (" +
                                      std::to_string(three) + ")x(" + std::to_string(bar) + ")"))
        << reports;
    EXPECT_FALSE(contains(reports, "index 1,")) << reports;
}

TEST_F(IndicesFromFusion, SingleFieldIsPrintedWithItsCasimirDegrees) {
    SpectrumData* sd = su3AtLevel(3, [](int, int) { return true; });
    char txt[200];
    const int f = fieldOf(sd, {2, 1});
    *computeIndicesSingle(f, txt) = '\0';
    EXPECT_EQ(std::string(txt),
              "Field " + std::to_string(f) + "\nDimension = 15\nIndex[2] = 20\nIndex[3] = 14\n");
}

TEST_F(IndicesFromFusion, MeaninglessForTensorProducts) {
    SpectrumData* sd = su3AtLevel(3, [](int, int) { return true; });
    SM_loadIndices(sd);
    setCosetMode(1);
    const std::string reports = reportsOf([] { EXPECT_EQ(indicesFromFusion(1, 2), 0); });
    setCosetMode(0);
    EXPECT_TRUE(contains(reports, "Index computation meaningless in coset mode")) << reports;
}

} // namespace
