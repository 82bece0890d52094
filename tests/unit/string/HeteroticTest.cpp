// The heterotic module on the standard-model product A2_1 x A1_1 x U(1)_30 x U(1)_20: the
// massless candidates and pattern roots, the evaluation of counted spectra (charge quanta,
// anomalies, exotics, net family count), the stop at chiral exotics of quantum 6, and the
// result files with their reload.
#include "modular/InvariantsTestHelpers.h"
#include "modular/ModularTestHelpers.h"
#include "modular/ProductTestHelpers.h"

#include "StopAnswer.h"
#include "StopMoments.h"
#include "TestSupport.h"

#include "base/Defaults.h"
#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/RecordLock.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "store/Storemanager.h"
#include "string/Heterotic.h"
#include "string/HeteroticInternal.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace heterotic_internal;
using testsupport::Captured;

const auto& has = testsupport::contains;

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

std::string fileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One multiplet: colour (0 singlet, 1 triplet, 2 anti-triplet), weak (1 doublet), and the two
// abelian labels, negative values standing for their residues modulo 30 and 20.
struct Multiplet {
    const char* name;
    int colour, weak, y, z;
    std::vector<int> labels() const { return {colour, weak, (y + 30) % 30, (z + 20) % 20}; }
};

// The sixteen states of one family of SO(10) in su(3) + su(2) + u(1)_30 + u(1)_20.
const std::vector<Multiplet> family16 = {
    {"Q", 1, 1, -1, 1}, {"U", 2, 0, -2, -3}, {"D", 2, 0, 4, 1},
    {"E", 0, 0, -6, 1}, {"N", 0, 0, 0, 5},   {"L", 0, 1, 3, -3},
};

class HeteroticTest : public testing::Test {
protected:
    void SetUp() override {
        resetError(); // the warnings checked here are shown once per run
        modulartest::registerModularParameters();
        invtest::registerParameters();
        tensortest::registerParameters();
        for (const char* name : {"Particle factors", "old_algorithm"})
            if (!findInternalParameter(name))
                addInternalParameter(name, "1", 'i', 0);
        initializeHeterotic();
        TP = producttest::startProductTest();
        resetCoset(TP);
        for (auto [type, rank, level] : {std::array{1, 2, 1}, {1, 1, 1}, {0, 30, 0}, {0, 20, 0}})
            addTensorFactor(TP, SM_getData(type, rank, level), 0);
        ASSERT_EQ(computeTensorSpectrum(TP), 0);
        producttest::makeCurrent(TP);
        resetInvariantStore();
        resetCurrentBulkToDiagonal();
        setIntPar("Heterotic factors", 4);
        setIntPar("Particle factors", 4);
        setIntPar("old_algorithm", 0);
        resetRepNames();
        resetSelectedReps();
    }
    void TearDown() override {
        setIntPar("Graded", 0);
        setIntPar("Heterotic factors", 1);
        setIntPar("Particle factors", 1);
        resetRepNames();
        producttest::withdrawProduct(TP);
    }

    // flipped: with the colour labels conjugated.
    void nameFamily(bool flipped = false) {
        for (const Multiplet& m : family16) {
            std::vector<int> v = m.labels();
            if (flipped)
                v[0] = (3 - v[0]) % 3;
            ASSERT_EQ(addNewRepresentationName(TP, m.name, v.data()), 0) << m.name;
        }
    }
    // "compute heterotic", which ends as a command at the prompt does: its commit holds no stop
    // of what follows.
    void setUp() {
        Captured quiet;
        ASSERT_EQ(ComputeHeterotic(TP), 0);
        endCommand();
    }
    // RepCount holds one row per multiplet, left labels 0, with the given count.
    void countMultiplets(const std::vector<Multiplet>& list, int n = 1) {
        initCountedVectorCollection(&RepCount, 8, 100);
        for (const Multiplet& m : list) {
            std::vector<int> row(4, 0);
            for (int l : m.labels())
                row.push_back(l);
            enterCounted(&RepCount, row.data(), n);
        }
    }
    // Evaluates RepCount as one invariant of the (here trivial) filter would.
    int evaluateUncaptured() {
        static FilterContext context;
        context = FilterContext{TP, &HeteroticFilter, 0};
        SCData MD;
        MD.DataPointer = &context;
        unificationFlag = 0;
        return evaluateSpectrum(&MD, 0, 45);
    }
    int evaluate(std::string& text) {
        Captured cap;
        const int r = evaluateUncaptured();
        text = cap.out() + cap.err();
        return r;
    }
    std::string outputFile(const char* postfix) { return getCurrentOutputFileName(postfix); }

    testsupport::TempOutputDir out;
    TensorProduct* TP = nullptr;
};

// Candidates are the combinations of exact total weight 0 or 1; pattern roots those of weight
// at most 1 in the first four factors. Both counts follow from the weights h = 1/3, 1/4, m^2/60
// and m^2/40 by hand.
TEST_F(HeteroticTest, CandidatesAndPatternRootsOfTheStandardModelProduct) {
    Captured cap;
    ASSERT_EQ(ComputeHeterotic(TP), 0);
    EXPECT_TRUE(has(cap.out(), "Pass N; total number 25\n")) << cap.out();
    EXPECT_EQ(rowCount(TP->MasslessFields), 25);
    EXPECT_EQ(std::vector<int>(rowOf(TP->MasslessFields, 0), rowOf(TP->MasslessFields, 0) + 4),
              std::vector<int>(4, 0))
        << "the vacuum comes first";
    EXPECT_EQ(getNumberOfPatternRoots(), 618);
    for (int r = 0; r < rowCount(TP->MasslessFields); r++) {
        rat h;
        TensorRatWeight(TP, rowOf(TP->MasslessFields, r), &h);
        EXPECT_TRUE(h.num == 0 || (h.num == 1 && h.den == 1)) << r;
    }
}

// With "Graded" on and no graded factor both passes find the same candidates, entered once.
TEST_F(HeteroticTest, GradedPassesEnterCandidatesOnce) {
    setIntPar("Graded", 1);
    Captured cap;
    ASSERT_EQ(ComputeHeterotic(TP), 0);
    EXPECT_TRUE(has(cap.out(), "Pass N; total number 25\nPass R; total number 25\n")) << cap.out();
    EXPECT_EQ(rowCount(TP->MasslessFields), 25);
}

// D5 level 1 graded by its vector: NS labels {0, v}, R labels the spinors (weight 5/8). Beside
// U(1)_12 (weights m^2/24) pass N finds only the vacuum (m^2 = 12 or 24 has no solution), pass R
// the four combinations of a spinor with m = +-3 (5/8 + 9/24 = 1).
TEST_F(HeteroticTest, GradedFactorContributesOneGradePerPass) {
    SpectrumData* d5 = SM_getData(4, 5, 1);
    ASSERT_NE(d5, nullptr);
    int vector = -1;
    for (int l = 0; l < d5->Nprimaries; l++)
        if (2 * d5->Weight_num[l] == d5->Weight_denom)
            vector = l;
    ASSERT_EQ(SM_grade(d5, vector), -1);
    resetCoset(TP);
    addTensorFactor(TP, d5, 0);
    addTensorFactor(TP, SM_getData(0, 12, 0), 0);
    setIntPar("Heterotic factors", 2);
    setIntPar("Particle factors", 2);
    setIntPar("Graded", 1);
    Captured cap;
    ASSERT_EQ(ComputeHeterotic(TP), 0);
    EXPECT_TRUE(has(cap.out(), "Pass N; total number 1\nPass R; total number 4\n")) << cap.out();
    EXPECT_EQ(rowCount(TP->MasslessFields), 5);
}

// The sign of either abelian charge is a convention: a pattern and its images under the
// conjugation of factor 2, of factor 3 or of both have one canonical form.
TEST_F(HeteroticTest, CanonicalPatternIsTheSameForConjugateAbelianCharges) {
    setUp();
    const int n = getNumberOfPatternRoots();
    auto rootOf = [](std::vector<int> labels) {
        labels.push_back(0);
        return findRow(&PatternRoots, labels.data());
    };
    auto canonical = [&](std::vector<std::pair<std::vector<int>, int>> entries) {
        std::vector<int> p(static_cast<std::size_t>(n), 0);
        for (auto& [labels, m] : entries)
            p[static_cast<std::size_t>(rootOf(labels))] = m;
        int* c = optimizedPattern(TP, p.data());
        return std::vector<int>(c, c + n);
    };
    // A triplet of charges (1, 4) with its conjugate, and a singlet of charges (5, 3).
    const std::vector<int> a{1, 0, 1, 4}, abar{2, 0, 29, 16}, s{0, 0, 5, 3};
    const std::vector<int> expected = canonical({{a, 3}, {abar, 3}, {s, 1}});
    EXPECT_EQ(canonical({{{1, 0, 29, 4}, 3}, {{2, 0, 1, 16}, 3}, {{0, 0, 25, 3}, 1}}), expected);
    EXPECT_EQ(canonical({{{1, 0, 1, 16}, 3}, {{2, 0, 29, 4}, 3}, {{0, 0, 5, 17}, 1}}), expected);
    EXPECT_EQ(canonical({{{1, 0, 29, 16}, 3}, {{2, 0, 1, 4}, 3}, {{0, 0, 25, 17}, 1}}), expected);
    EXPECT_NE(canonical({{a, 3}, {s, 1}}), expected);
}

// A selection or names made for other parameters are dropped by the set-up, with a warning.
TEST_F(HeteroticTest, EntriesOfAnotherLengthAreDroppedBySetUp) {
    setIntPar("Heterotic factors", 2);
    std::vector<int> rep{1, 1};
    addNewSelectedRep(rep.data());
    setIntPar("Heterotic factors", 4);
    Captured cap;
    ASSERT_EQ(ComputeHeterotic(TP), 0);
    EXPECT_TRUE(has(cap.out() + cap.err(), "Selected representations of 2 components dropped"));
    EXPECT_EQ(rowCount(&SelectedReps), 0);
}

TEST_F(HeteroticTest, FamilyOfSO10IsAnomalyFreeWithQuantaTwoAndSix) {
    setUp();
    countMultiplets(family16);
    std::array<int, 2> quanta{};
    EXPECT_EQ(computeChargeQuanta(quanta.data()), 1) << "coloured states";
    EXPECT_EQ(quanta, (std::array<int, 2>{2, 6}));
    Captured cap;
    EXPECT_EQ(GSC_computeAnomalies(1), 1);
    EXPECT_EQ(cap.out(), "Anomalies: 0 0 0\nMixed Anomalies: 0 0 0 0 0 0\nTraces: 0 0\n");
}

// Each lepton doublet row weighs twice, each coloured doublet six times: dropping the lepton
// doublet (y, z) = (3, -3) leaves y^3 = -54, z^3 = 54, weak mixed -3 and 3, y^2 z = 54,
// y z^2 = -54 and traces -6 and 6.
TEST_F(HeteroticTest, MissingLeptonDoubletLeavesTheAnomalies) {
    setUp();
    std::vector<Multiplet> partial(family16.begin(), family16.end() - 1);
    countMultiplets(partial);
    Captured cap;
    EXPECT_EQ(GSC_computeAnomalies(1), 0);
    EXPECT_EQ(cap.out(), "Anomalies: 0 -54 54\nMixed Anomalies: 0 0 -3 3 54 -54\nTraces: -6 6\n");
}

// The family is correctly quantized (quantum 6) with the colour labels conjugated; named in that
// convention, the first pass finds chiral exotics at quantum 2 and only records them, the second
// reports the family.
TEST_F(HeteroticTest, NamedFamilyIsReportedInTheConventionOfQuantumSix) {
    nameFamily(true);
    EXPECT_EQ(rowCount(&RepNames), 12) << "every multiplet of the family is chiral";
    setUp();
    countMultiplets(family16);
    std::string text;
    EXPECT_EQ(evaluate(text), 0);
    EXPECT_FALSE(has(text, "Anomalies!")) << text;
    EXPECT_FALSE(has(text, "--- Spectrum --------------------\n")) << text;
    EXPECT_TRUE(has(text, "--- Spectrum (color flipped) ----\nNET FAMILY COUNT: 1\n")) << text;
    EXPECT_TRUE(has(text, "Charge quantum 6\n")) << text;
    ASSERT_EQ(rowCount(&Spectra), 2);
    const int R = setup.R;
    const int* exotics = rowOf(&Spectra, 0);
    EXPECT_EQ(exotics[R + 2], 2);
    EXPECT_EQ(exotics[R + 6], -1);
    const int* family = rowOf(&Spectra, 1);
    std::vector<int> expected(static_cast<std::size_t>(R) + 7, 0);
    expected[0] = 1;
    for (int i = 0; i < R; i += 2)
        expected[static_cast<std::size_t>(i) + 1] = 1; // each named multiplet once, no conjugate
    expected[static_cast<std::size_t>(R) + 2] = 6;
    expected[static_cast<std::size_t>(R) + 4] = 45;
    expected[static_cast<std::size_t>(R) + 6] = 1;
    EXPECT_EQ(std::vector<int>(family, family + R + 7), expected);
}

// Three anti-families: the count is printed with its sign and stored without it.
TEST_F(HeteroticTest, NetFamilyCountIsStoredWithoutSign) {
    nameFamily();
    setUp();
    countMultiplets(family16, 1);
    std::vector<int> qbar = {2, 1, 1, 19};
    std::vector<int> row(4, 0);
    row.insert(row.end(), qbar.begin(), qbar.end());
    enterCounted(&RepCount, row.data(), 4);
    Captured cap;
    GSC_printSpectrum(nullptr, 2, 0, 0, 0, 45);
    EXPECT_TRUE(has(cap.out(), "NET FAMILY COUNT: -3\n")) << cap.out();
    EXPECT_EQ(rowOf(&Spectra, 0)[0], 3);
}

TEST_F(HeteroticTest, UnnamedChiralStatesAtQuantumSixWriteTheCountsAndStop) {
    setUp();
    countMultiplets(family16);
    std::string text;
    EXPECT_EQ(evaluate(text), -5);
    EXPECT_TRUE(has(text, "Exotics in correctly quantized theory!\n")) << text;
    EXPECT_TRUE(has(text, "\"compute filter\" stopped")) << text;
    // Pass 0 (quantum 2) and pass 1 (quantum 6) each leave an exotics record.
    const std::string file = fileText(outputFile(".heterotic"));
    EXPECT_EQ(file, "    0     0     2     0     0     0    -1          1 \n"
                    "    0     0     6     0     0     0    -1          1 \n");
}

// In a background run the same spectrum ends the program with code 1, the counts written first.
TEST_F(HeteroticTest, UnnamedChiralStatesAtQuantumSixEndABackgroundRun) {
    // Forked where it stands, the child writes below this test's output directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    setUp();
    countMultiplets(family16);
    EXPECT_EXIT(
        {
            setBackground(1);
            evaluateUncaptured();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(count(fileText(outputFile(".heterotic")), "\n"), 2);
}

TEST_F(HeteroticTest, ExoticsAreCountedAgainstTheirConjugates) {
    nameFamily();
    setUp();
    // An unnamed vector-like pair and one more unpaired state: chiral 1, total 3.
    std::vector<Multiplet> list = family16;
    list.push_back({"", 0, 0, 1, 0});
    list.push_back({"", 0, 0, -1, 0});
    list.push_back({"", 0, 0, 2, 2});
    countMultiplets(list);
    int total = 0;
    EXPECT_EQ(findExotics(TP, &total), 1);
    EXPECT_EQ(total, 3);
    countMultiplets(family16);
    EXPECT_EQ(findExotics(TP, &total), -1) << "no unnamed representation";
    EXPECT_EQ(total, 0);
}

// ".heterotic" values are separated, so five-digit values survive, and ".AlgebraList" is read
// by whitespace, so multiplicities of 100 and more come back; lines of the wrong length are
// skipped with a warning.
TEST_F(HeteroticTest, ResultFilesAreReadBackWhateverTheWidthOfTheirValues) {
    setUp();
    const int roots = getNumberOfPatternRoots();
    {
        std::ofstream f(outputFile(".heterotic"));
        f << "    0 12345     2     0    45     1     0          7 \n";
        f << "    1     2     3 \n";
    }
    {
        std::ofstream f(outputFile(".AlgebraList"));
        f << "    0 ";
        for (int k = 0; k < roots; k++)
            f << (k == 1 ? "128 " : " 0 ");
        f << "\n    1  5 \n";
    }
    Captured cap;
    ASSERT_EQ(ComputeHeterotic(TP), 0);
    const std::string text = cap.out() + cap.err();
    ASSERT_EQ(rowCount(&Spectra), 1) << text;
    EXPECT_EQ(rowOf(&Spectra, 0)[1], 12345);
    EXPECT_EQ(countOf(&Spectra, 0), 7);
    ASSERT_EQ(rowCount(&PatternAlgebra), 1) << text;
    EXPECT_EQ(rowOf(&PatternAlgebra, 0)[1], 128);
    EXPECT_EQ(count(text, "skipped"), 2) << text;
}

class HeteroticFilterTest : public HeteroticTest {
protected:
    std::vector<int> J{1, 1, 1, 4}; // weight 1, order 30
    int filter(std::string& text) {
        Captured cap;
        const int r = ComputeFilter(TP, 0);
        text = cap.out() + cap.err();
        return r;
    }
    const std::vector<const char*> endings = {".heterotic", ".origin", ".algebra", ".AlgebraList"};
    // The texts of the filter's files, in the order of endings.
    std::vector<std::string> resultFiles() {
        std::vector<std::string> texts;
        for (const char* e : endings)
            texts.push_back(fileText(outputFile(e)));
        return texts;
    }
    // No files, and the filter of current after a new set-up.
    void freshFilter(std::vector<int>& current) {
        for (const char* e : endings)
            std::filesystem::remove(outputFile(e));
        setUp();
        addNewFilterCurrent(TP, current.data());
    }
};

TEST_F(HeteroticFilterTest, GeneratorsAreKeptOnceAndEmptiedBySetUp) {
    setUp();
    addNewFilterCurrent(TP, J.data());
    addNewFilterCurrent(TP, J.data());
    EXPECT_EQ(getNumberOfFilterCurrents(), 1);
    setUp();
    EXPECT_EQ(getNumberOfFilterCurrents(), 0);
}

// With "old_algorithm" on the group is built (the powers of J: order 30) and nothing analysed.
TEST_F(HeteroticFilterTest, OldAlgorithmBuildsTheGroupAndWritesNothing) {
    setUp();
    setIntPar("old_algorithm", 1);
    addNewFilterCurrent(TP, J.data());
    std::string text;
    EXPECT_EQ(filter(text), 0);
    setIntPar("old_algorithm", 0);
    EXPECT_EQ(rowCount(&HeteroticFilter), 30);
    EXPECT_FALSE(has(text, "New algebra")) << text;
    EXPECT_FALSE(std::filesystem::exists(outputFile(".heterotic")));
    EXPECT_FALSE(std::filesystem::exists(outputFile(".algebra")));
}

// The doublet alone has weight 1/4 and order 2: outside the effective center.
TEST_F(HeteroticFilterTest, ProductOutsideTheEffectiveCenterIsReported) {
    setUp();
    std::vector<int> doublet{0, 1, 0, 0};
    EXPECT_EQ(CT_effectiveCenterCheck(TP, doublet.data()), 0);
    EXPECT_EQ(CT_effectiveCenterCheck(TP, J.data()), 1);
    addNewFilterCurrent(TP, doublet.data());
    std::string text;
    EXPECT_EQ(filter(text), 1);
    EXPECT_TRUE(has(text, "Generator  (0,1,0,0)")) << text;
    EXPECT_TRUE(has(text, "Filter element  (0,0,0,0)")) << text;
    EXPECT_TRUE(has(text, "outside the effective center")) << text;
}

TEST_F(HeteroticFilterTest, ChangesSinceTheSetUpAreRefused) {
    std::string text;
    setUp();
    std::vector<int> q{1, 1, 29, 1};
    addNewRepresentationName(TP, "Q", q.data());
    EXPECT_EQ(filter(text), 1);
    EXPECT_TRUE(has(text, "the representation names changed")) << text;
    setUp();
    setIntPar("Particle factors", 3);
    EXPECT_EQ(filter(text), 1);
    EXPECT_TRUE(has(text, "\"Particle factors\" changed")) << text;
    setIntPar("Particle factors", 4);
    EXPECT_EQ(filter(text), 0) << text;
}

namespace {
int writes = 0;
int failAt = 0;
int failingWrite(const char*) {
    return ++writes == failAt ? ENOSPC : 0;
}
} // namespace

// A filter whose k-th write fails leaves its files as they were, and the same process, asked
// again, must count from those files, not from what the failed run counted: run again with room,
// it leaves the files of one whole run (before, the spectra of the failed run were counted twice
// and the ".origin" lines never written).
TEST_F(HeteroticFilterTest, FilterRunAgainInTheSameProcessAfterAFailedWriteCountsOnce) {
    std::string text;
    freshFilter(J);
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> whole = resultFiles();
    ASSERT_TRUE(has(whole[1], "1   1   1   4")) << whole[1];
    for (failAt = 1;; failAt++) {
        freshFilter(J);
        writes = 0;
        setWriteFault(failingWrite);
        const int failed = filter(text);
        setWriteFault(nullptr);
        clearStop();
        if (writes < failAt) {
            EXPECT_EQ(failed, 0) << text;
            break;
        }
        EXPECT_EQ(failed, 1) << "write " << failAt << ": " << text;
        ASSERT_EQ(filter(text), 0) << "write " << failAt << ": " << text;
        EXPECT_EQ(resultFiles(), whole) << "write " << failAt << " failed first";
    }
    EXPECT_GT(failAt, 2);
}

// A filter forms the names of its files once, at its start. Stopped at a question (its first
// write failed, answered "Stop"), it leaves them to the settings again: a name the next command
// forms follows a prefix changed at the prompt, as in a fresh process, and is not the stopped
// filter's.
TEST_F(HeteroticFilterTest, AFilterStoppedAtAQuestionLeavesTheNamesOfItsFilesToTheSettings) {
    freshFilter(J);
    const std::string seen = testsupport::seenAfterTheAnswerStop(
        [this] {
            writes = 0;
            failAt = 1;
            setWriteFault(failingWrite);
            ComputeFilter(TP, 0);
        },
        [] {
            setWriteFault(nullptr);
            changeDefault(findInternalParameter("OutputFilePrefix")->DF, "Other");
            const std::string name = outputName(".origin");
            return name == getCurrentHeteroticOutputFileName(".origin") ? "names follow"
                                                                        : "stale name " + name;
        });
    EXPECT_EQ(seen, "names follow");
}

// Ctrl-C at the k-th moment of a second filter, for every k (each clock reading of its progress
// displays, each write of its files and each rename that puts one in place): one that says it was
// interrupted (the stop came before its commit) leaves the files as the first filter left them
// and says no "File written"; one past its commit completes, says "File written" and leaves the
// files of the two filters whole. The same process then runs the stopped filter again and ends
// with those files too.
namespace {
int momentsBeforeInterrupt = 0;
void momentThatInterrupts() {
    if (--momentsBeforeInterrupt == 0)
        std::raise(SIGINT);
}
int interruptingWrite(const char*) {
    momentThatInterrupts();
    return 0;
}
std::clock_t interruptingClock() {
    momentThatInterrupts();
    return 0;
}
} // namespace

TEST_F(HeteroticFilterTest, AFilterStoppedAtAnyWriteStoresNothingOrCompletes) {
    std::vector<int> other{1, 1, 1, 2};
    std::string text;
    freshFilter(J);
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> first = resultFiles();
    setUp();
    addNewFilterCurrent(TP, other.data());
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> both = resultFiles();
    ASSERT_NE(both, first);
    const testsupport::InterruptHandler ctrlC;
    int stopped = 0, completed = 0;
    for (int k = 1; k < 1000; k++) {
        freshFilter(J);
        ASSERT_EQ(filter(text), 0) << text;
        // The command ends, as at the prompt: its commit holds no stop of the next.
        endCommand();
        setUp();
        addNewFilterCurrent(TP, other.data());
        momentsBeforeInterrupt = k;
        setWriteFault(interruptingWrite);
        setProcessorClock(interruptingClock);
        const int r = filter(text);
        setProcessorClock(nullptr);
        setWriteFault(nullptr);
        const bool interrupted = stopSignal != 0;
        const bool reached = momentsBeforeInterrupt <= 0;
        endCommand();
        clearStop();
        if (!reached)
            break;
        if (interrupted) {
            stopped++;
            EXPECT_EQ(r, 1) << "stopped at moment " << k;
            EXPECT_EQ(resultFiles(), first) << "stopped at moment " << k << ":\n" << text;
            EXPECT_FALSE(has(text, "File written")) << "stopped at moment " << k << ":\n" << text;
            ASSERT_EQ(filter(text), 0) << text;
        } else {
            completed++;
            EXPECT_EQ(r, 0) << "stopped at moment " << k << ":\n" << text;
            EXPECT_TRUE(has(text, "File written")) << "stopped at moment " << k << ":\n" << text;
        }
        EXPECT_EQ(resultFiles(), both) << "stopped at moment " << k;
    }
    EXPECT_GT(stopped, 2);
    EXPECT_GT(completed, 0);
}

// "compute heterotic" stopped (here as it starts: its loop over the fields hears the stop at its
// first step) leaves no set-up: its massless fields are cut short, so a filter then refuses to
// run, where it ran on them as on a whole set-up. The filter entered stays, and the set-up made
// again is whole.
TEST_F(HeteroticFilterTest, AStoppedSetUpLeavesNoneAndKeepsTheFilterEntered) {
    setUp();
    std::string text;
    addNewFilterCurrent(TP, J.data());
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> whole = resultFiles();
    for (const char* e : endings)
        std::filesystem::remove(outputFile(e));
    setUp();
    addNewFilterCurrent(TP, J.data());
    int r = 0;
    ASSERT_TRUE(testsupport::stoppedAt(0, [&] { r = ComputeHeterotic(TP); }));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(getNumberOfFilterCurrents(), 1);
    EXPECT_EQ(filter(text), 1);
    EXPECT_TRUE(has(text, "no heterotic set-up")) << text;
    clearStop();
    setUp();
    addNewFilterCurrent(TP, J.data());
    ASSERT_EQ(filter(text), 0) << text;
    EXPECT_EQ(resultFiles(), whole);
}

// Two filters, the second of another current, with or without a folder standing at
// ".heterotic" through a first try of the second: with it that try is refused, and the counts must
// not be read while the folder stands (they found no spectra). Once the folder is gone the same
// process runs the second filter again and must count on from the file, as a new process does:
// the files equal those of the two filters run without the folder. (".heterotic" held the second
// filter's two spectra alone, and ".origin" numbered them 0 and 1 again.)
TEST_F(HeteroticFilterTest, AFilterRunAgainOnceAFolderInPlaceOfItsSpectraIsGoneCountsOnFromThem) {
    std::vector<int> other{1, 1, 1, 2};
    const std::string spectra = outputFile(".heterotic");
    auto twoFilters = [&](bool folderFirst) {
        std::string text;
        freshFilter(J);
        EXPECT_EQ(filter(text), 0) << text;
        setUp();
        addNewFilterCurrent(TP, other.data());
        if (folderFirst) {
            std::filesystem::rename(spectra, spectra + ".kept");
            std::filesystem::create_directory(spectra);
            EXPECT_EQ(filter(text), 1) << text;
            clearStop();
            EXPECT_TRUE(has(text, "File " + spectra + " is a folder; nothing done")) << text;
            std::filesystem::remove(spectra);
            std::filesystem::rename(spectra + ".kept", spectra);
        }
        EXPECT_EQ(filter(text), 0) << text;
        return resultFiles();
    };
    const std::vector<std::string> whole = twoFilters(false);
    ASSERT_EQ(count(whole[0], "\n"), 4) << whole[0];
    EXPECT_EQ(twoFilters(true), whole);
}

// A filter reads the files of counts only when another hand changed them since this process put
// its last filter's in place, and then counts on from what they hold: here they are emptied where
// they stand (as "cp" of an empty file over them does, the same inode) between two filters of one
// process, and the second gives what it gives on no files at all.
TEST_F(HeteroticFilterTest, FilesOfCountsChangedInPlaceBetweenTwoFiltersAreReadAgain) {
    std::vector<int> other{1, 1, 1, 2};
    std::string text;
    freshFilter(other);
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> alone = resultFiles();
    freshFilter(J);
    ASSERT_EQ(filter(text), 0) << text;
    ASSERT_NE(resultFiles(), alone);
    for (const char* e : endings)
        std::ofstream(outputFile(e), std::ios::trunc).flush();
    resetFilterCurrents(TP);
    addNewFilterCurrent(TP, other.data());
    ASSERT_EQ(filter(text), 0) << text;
    EXPECT_EQ(resultFiles(), alone);
}

namespace {
// The files with each spectrum's line of ".origin" once: every hundredth report of a process
// writes one again, which a run's count of reports so far decides.
std::vector<std::string> withOriginsOnce(std::vector<std::string> files) {
    std::istringstream in(files[1]);
    std::set<int> numbered;
    std::string once;
    for (std::string line; std::getline(in, line);)
        if (numbered.insert(std::atoi(line.c_str())).second)
            once += line + "\n";
    files[1] = once;
    return files;
}
// What the other run left, put in place when this run says its first filter's files written.
std::vector<std::pair<std::string, std::string>> othersFiles;
std::string othersClaim;
bool tookOver = false;
ssize_t takeOverAtWritten(void*, const char* text, std::size_t size) {
    if (!tookOver && std::string_view(text, size).find("File written") != std::string_view::npos) {
        tookOver = true;
        std::filesystem::remove(othersClaim);
        for (const auto& [name, content] : othersFiles) {
            std::ofstream(name + ".other") << content;
            std::filesystem::rename(name + ".other", name);
        }
    }
    return static_cast<ssize_t>(size);
}
int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}
} // namespace

// Where the file system keeps no locks, a job of two filters ("add filter J", "compute filter",
// "add filter other", "compute filter") stopped right after its first filter's files went in
// place, whose claim another run of the same job took up meanwhile and ran both filters over
// them, goes on from the files that run left: they end as the four filters one after the other
// leave them. (The second filter took the other run's files for those it had left, went on from
// the counts it held, and wrote them over the other run's: its counts lost, ".origin" doubled.)
TEST_F(HeteroticFilterTest, AFilterGoesOnFromFilesAnotherRunPutInPlaceAfterTheFilterBefore) {
    std::vector<int> other{1, 1, 1, 2};
    std::string text;
    // Each filter as a run of its own would have it, one after the other: this run's first, the
    // other run's two, and this run's second.
    freshFilter(J);
    ASSERT_EQ(filter(text), 0) << text;
    setUp();
    addNewFilterCurrent(TP, J.data());
    ASSERT_EQ(filter(text), 0) << text;
    addNewFilterCurrent(TP, other.data());
    ASSERT_EQ(filter(text), 0) << text;
    othersFiles.clear();
    for (const char* e : endings)
        othersFiles.emplace_back(outputFile(e), fileText(outputFile(e)));
    setUp();
    addNewFilterCurrent(TP, J.data());
    addNewFilterCurrent(TP, other.data());
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> inTurn = withOriginsOnce(resultFiles());

    setLockCall(noLocks);
    othersClaim = outputFile(".heterotic") + "_claim";
    tookOver = false;
    freshFilter(J);
    FILE* hook = fopencookie(nullptr, "w", {nullptr, takeOverAtWritten, nullptr, nullptr});
    FILE* const was = swapOutputFile(hook);
    const int first = filter(text);
    swapOutputFile(was);
    std::fclose(hook);
    EXPECT_EQ(first, 0) << text;
    ASSERT_TRUE(tookOver) << text;
    addNewFilterCurrent(TP, other.data());
    const int second = filter(text);
    setLockCall(nullptr);
    EXPECT_EQ(second, 0) << text;
    EXPECT_EQ(withOriginsOnce(resultFiles()), inTurn);
}

// A filter killed at any moment while it puts its files in place (the fault kills it at its k-th
// write or rename: before an append, between the appends and the renames, between two renames)
// leaves them for the next run to put back before it reads them: the filter run again then
// gives the files of one uninterrupted filter. (Its ".origin" and ".algebra" lines stood twice.)
TEST_F(HeteroticFilterTest, AFilterKilledWhileItPutsItsFilesInPlaceIsPutBackByTheNextRun) {
    std::string text;
    freshFilter(J);
    ASSERT_EQ(filter(text), 0) << text;
    const std::vector<std::string> whole = resultFiles();
    int k = 1;
    for (;; k++) {
        freshFilter(J);
        if (!testsupport::killedAtWrite(k, [&] { filter(text); }))
            break;
        setUp();
        addNewFilterCurrent(TP, J.data());
        ASSERT_EQ(filter(text), 0) << "killed at " << k << ": " << text;
        EXPECT_EQ(resultFiles(), whole) << "killed at " << k;
    }
    EXPECT_GT(k, 6);
}

// A file of counts that the filter must read and cannot (no read permission, as its user runs) is
// named with the reason, and nothing is written: every file stays as it was. (It was read as
// empty and replaced by the new filter's lines alone, exit 0: the earlier spectra were lost.)
TEST_F(HeteroticFilterTest, AFileOfCountsThatCannotBeReadLeavesEveryFileAsItWas) {
    std::vector<int> other{1, 1, 1, 2};
    for (const char* unreadable : {".heterotic", ".AlgebraList"}) {
        std::string text;
        freshFilter(J);
        ASSERT_EQ(filter(text), 0) << text;
        const std::vector<std::string> before = resultFiles();
        setUp();
        addNewFilterCurrent(TP, other.data());
        const std::string file = outputFile(unreadable);
        std::vector<std::string> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(out.path()))
            paths.push_back(e.path().string());
        paths.push_back(out.path());
        ASSERT_EQ(chmod(file.c_str(), 0200), 0);
        int status = 0;
        const std::string said = testsupport::stdoutOfUnprivilegedChild(
            paths,
            [&] {
                dup2(STDOUT_FILENO, STDERR_FILENO); // where the refusal is said
                TerminalOutputOn();
                std::printf("exit %d\n", ComputeFilter(TP, 0));
                std::fflush(stdout);
            },
            &status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        EXPECT_TRUE(has(said, "exit 1\n")) << unreadable << ":\n" << said;
        EXPECT_TRUE(has(said, "File " + file + " cannot be read (Permission denied); nothing done"))
            << said;
        EXPECT_EQ(resultFiles(), before) << unreadable;
    }
}

// A crash can leave zero bytes at the end of a file being appended to. Such a file of counts was
// read whole as one line (300 MB: 900 MB in memory, and no stop heard meanwhile), the line
// skipped, and the files replaced: the filter went on. A line longer than any a filter writes is
// now named, as a file that cannot be read is, and nothing is written.
TEST_F(HeteroticFilterTest, AFileOfCountsWithALineLongerThanAnyFilterWritesLeavesEveryFileAsItWas) {
    std::vector<int> other{1, 1, 1, 2};
    for (const char* damaged : {".heterotic", ".AlgebraList"}) {
        std::string text;
        freshFilter(J);
        ASSERT_EQ(filter(text), 0) << text;
        const std::string file = outputFile(damaged);
        std::ofstream(file, std::ios::app) << std::string(2 << 20, '\0');
        const std::vector<std::string> before = resultFiles();
        setUp();
        addNewFilterCurrent(TP, other.data());
        const std::string said = testsupport::stdoutOfChild([&] {
            dup2(STDOUT_FILENO, STDERR_FILENO); // where the refusal is said
            TerminalOutputOn();
            std::printf("exit %d\n", ComputeFilter(TP, 0));
            std::fflush(stdout);
        });
        EXPECT_TRUE(has(said, "exit 1\n")) << damaged << ":\n" << said.substr(0, 500);
        EXPECT_TRUE(has(said, "File " + file + " has a line longer than 1048576 bytes")) << said;
        EXPECT_EQ(resultFiles(), before) << damaged;
    }
}

TEST_F(HeteroticTest, SetUpRefusesParametersBeyondTheFactorsAndFactorsWithoutDimensions) {
    setIntPar("Heterotic factors", 5);
    Captured cap;
    EXPECT_EQ(ComputeHeterotic(TP), 1);
    setIntPar("Heterotic factors", 4);
    setIntPar("Particle factors", 5);
    EXPECT_EQ(ComputeHeterotic(TP), 1);
    setIntPar("Particle factors", 4);
    SpectrumData* plain = tensortest::madeUpBlock("no dimensions", {0}, 1);
    plain->type = 9;
    addTensorFactor(TP, plain, 0);
    EXPECT_EQ(ComputeHeterotic(TP), 1);
    const std::string text = cap.out() + cap.err();
    EXPECT_TRUE(has(text, "\"Heterotic factors\" (5) exceeds the number of factors (4)")) << text;
    EXPECT_TRUE(has(text, "\"Particle factors\" (5) exceeds the number of factors (4)")) << text;
    EXPECT_TRUE(has(text, "Factor 4 has no ground-state dimensions")) << text;
}

// Names: a conjugate pair gets a starred twin, a self-conjugate one none, and the hundred-and-
// first is refused before it is entered.
TEST_F(HeteroticTest, RepresentationNamesAndTheirLimits) {
    std::vector<int> q{1, 1, 29, 1}, singlet{0, 0, 0, 0}, doublet{0, 1, 0, 0};
    EXPECT_EQ(addNewRepresentationName(TP, "Q", q.data()), 0);
    EXPECT_EQ(addNewRepresentationName(TP, "H", doublet.data()), 0);
    ASSERT_EQ(rowCount(&RepNames), 3);
    EXPECT_EQ(Names[1], "Q*");
    EXPECT_EQ(Names[2], "H");
    Captured cap;
    EXPECT_EQ(addNewRepresentationName(TP, "TOOLONGX", singlet.data()), 1);
    EXPECT_EQ(rowCount(&RepNames), 4) << "entered without a name";
    for (int y = 1; rowCount(&RepNames) < 100; y++) {
        std::vector<int> v{0, 0, y % 30, y / 30};
        addNewRepresentationName(TP, "x", v.data());
    }
    std::vector<int> last{1, 0, 0, 0};
    EXPECT_EQ(addNewRepresentationName(TP, "y", last.data()), 1);
    EXPECT_EQ(rowCount(&RepNames), 100);
    EXPECT_TRUE(has(cap.out() + cap.err(), "Too many representation names"));
    EXPECT_TRUE(has(cap.out() + cap.err(), "Name too long"));
}

} // namespace
