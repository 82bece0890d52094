// The particle rows and the decomposed spectrum of the chain test's candidate (the record of
// GenericSearchFixture.h: a = 0, b = 2, c = 4, d = 6, multiplicities 3, 2, 1, 1, Y = (Q_a - 3 Q_c
// + 3 Q_d)/6, extra U(1)s (0,1,-1,0) and (0,1,0,-2)). From the fixture's intersections, by hand:
//   ab: Gamma 2, Delta 1 -> Q (3,2)_{1/6} with charges (1,1,0,0) twice and (1,-1,0,0) once;
//   ac: Gamma -3 -> 3 d^c (3*,1)_{1/3}, Delta -3 -> 3 u^c (3*,1)_{-2/3};
//   bd: Gamma -3 -> 3 L (1,2)_{-1/2};
//   cd: Gamma 3 -> 3 nu^c (1,1)_0, Delta -3 -> 3 e^c (1,1)_{1}.
// The Higgs candidates of bc and bd have 6Y = -3 (H1) or 3 (H2); the bd one with charges
// (0,-1,0,-1) is a lepton doublet's twin.
#include "TestSupport.h"

#include "numeric/Sorting.h"
#include "search/GenericSearchContext.h"
#include "search/ModelParticles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The search run's chain in hand, which the stages read and the tests set up.
SMinfo& chain() {
    return genericSearchRun().chain;
}

void loadFixtureRecord() {
    chain() = SMinfo{};
    chain().Nbnd = 4;
    const int labels[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int mults[4] = {3, 2, 1, 1}, coefs[4] = {1, 0, -3, 3};
    const int gamma[6] = {2, -3, 0, 0, -3, 3}, delta[6] = {1, -3, 0, 0, 0, -3};
    const int sol[8] = {0, 1, -1, 0, 0, 1, 0, -2};
    std::copy(labels, labels + 8, chain().boundaries);
    std::copy(mults, mults + 4, chain().mults);
    std::copy(coefs, coefs + 4, chain().coefs);
    std::copy(gamma, gamma + 6, chain().Gamma);
    std::copy(delta, delta + 6, chain().Delta);
    std::copy(sol, sol + 8, chain().Sol);
    chain().Norm = 6;
    chain().T2_mult[0] = chain().T3_mult[0] = 1;
    chain().MasslessVectors = 2;
}

struct Printed {
    std::string text;
    std::string messages;
};

Printed printDetailed() {
    FILE* out = std::tmpfile();
    Printed p;
    {
        testsupport::Captured cap;
        printDetailedStandardModelData(chain(), out);
        p.messages = cap.out() + cap.err();
    }
    std::rewind(out);
    for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out))
        p.text += static_cast<char>(ch);
    std::fclose(out);
    return p;
}

using testsupport::linesOf;

// The lines between a title line and the next line that is not a particle.
std::vector<std::string> section(const std::string& text, const std::string& title) {
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < lines.size(); k++)
        if (lines[k] == title) {
            for (std::size_t r = k + 1; r < lines.size() && lines[r].starts_with("nr. "); r++)
                rows.push_back(lines[r]);
            break;
        }
    return rows;
}

TEST(ModelParticles, DecomposedSpectrumOfTheFixtureCandidate) {
    loadFixtureRecord();
    const Printed p = printDetailed();
    EXPECT_TRUE(p.text.starts_with("------------------------------------------------------\n"
                                   "Correct standard model spectrum\n"))
        << p.text;
    const std::vector<std::string> expected[] = {
        {"nr.  0       2 x ( 3,2, 1/6)< 1, 1> \tB.C: (1,1,0,0,0,0) \tDec.: (1,0,0,0)/6",
         "nr.  1       1 x ( 3,2, 1/6)<-1,-1> \tB.C: (1,-1,0,0,0,0) \tDec.: (1,0,0,0)/6"},
        {"nr.  2       3 x (3*,1,-2/3)<-1, 0> \tB.C: (-1,0,1,0,0,0) \tDec.: (-1,0,-3,0)/6"},
        {"nr.  3       3 x (3*,1, 1/3)< 1, 0> \tB.C: (-1,0,-1,0,0,0) \tDec.: (-1,0,3,0)/6"},
        {"nr.  4       3 x ( 1,2,-1/2)<-1, 1> \tB.C: (0,-1,0,0,-1,0) \tDec.: (0,0,0,-3)/6"},
        {"nr.  5       3 x ( 1,1, 1  )< 1,-2> \tB.C: (0,0,-1,0,1,0) \tDec.: (0,0,3,3)/6"},
        {"nr.  6       3 x ( 1,1, 0  )<-1,-2> \tB.C: (0,0,1,0,1,0) \tDec.: (0,0,-3,3)/6"}};
    const char* const titles[] = {"Quark doublets",          "Up quark singlets",
                                  "Down quark singlets",     "Lepton doublets",
                                  "Charged lepton singlets", "Neutrino singlets"};
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(section(p.text, titles[k]), expected[k]) << titles[k] << "\n" << p.text;
    // Each section sums to three.
    VectorSpace* ordered = getOrderedModelSpectrum();
    for (int kind = 0; kind <= 5; kind++) {
        int sum = 0;
        for (int r = 0; r < rowCount(ordered); r++)
            if (std::abs(rowOf(ordered, r)[ParticleKindEntry]) == kind)
                sum += rowOf(ordered, r)[ParticleMultiplicityEntry];
        EXPECT_EQ(sum, 3) << "kind " << kind;
    }
    const std::vector<std::string> h1 = section(p.text, "Higgs candidates H1");
    const std::vector<std::string> h2 = section(p.text, "Higgs candidates H2");
    ASSERT_EQ(h1.size(), 4u) << p.text;
    EXPECT_EQ(h2.size(), 4u) << p.text;
    EXPECT_EQ(h1[3], "nr. 13 (=4 ) 1 x ( 1,2,-1/2)<-1, 1> \tB.C: (0,-1,0,0,-1,0) \tDec.: "
                     "(0,0,0,-3)/6");
    EXPECT_EQ(h1[0], "nr.  7       1 x ( 1,2,-1/2)< 0, 1> \tB.C: (0,1,1,0,0,0) \tDec.: "
                     "(0,0,-3,0)/6");
    EXPECT_FALSE(testsupport::contains(p.text, "Exotically")) << p.text;
    EXPECT_TRUE(p.text.ends_with(
        "\n\nExact chiral SM spectrum (0 susy Higgs pairs and 3 singlet neutrinos)\n\n"))
        << p.text;
    // The anomaly checks run on the collections: Y is anomaly free, the extra U(1)s are not.
    EXPECT_FALSE(testsupport::contains(p.messages, "Y has")) << p.messages;
    EXPECT_TRUE(testsupport::contains(p.messages, "Extra U(1) is anomalous")) << p.messages;
    EXPECT_TRUE(testsupport::contains(p.messages, "Extra U(1) not anomaly free")) << p.messages;
}

TEST(ModelParticles, AnEmptySpectrumPrintsEveryTitle) {
    chain() = SMinfo{};
    chain().Nbnd = 4;
    const Printed p = printDetailed();
    EXPECT_EQ(p.text, "------------------------------------------------------\n"
                      "Quark doublets\nUp quark singlets\nDown quark singlets\nLepton doublets\n"
                      "Charged lepton singlets\nNeutrino singlets\nHiggs candidates H1\n"
                      "Higgs candidates H2\n\n\nSM spectrum with mirrors (-1 susy Higgs pairs and "
                      "0 singlet neutrinos)\n\n");
    EXPECT_TRUE(testsupport::contains(p.messages, "Wrong number of quark doublets")) << p.messages;
}

// The closing title of a decomposed spectrum given row by row as (SU(3), SU(2), 6Y, multiplicity):
// exact only with three quark doublets, up and down singlets and charged leptons and none of their
// mirrors, and lepton doublets three more than their mirrors (the Higgs pairs).
TEST(ModelParticles, OnlyThreeOfEverySectionIsAnExactSpectrum) {
    struct Row {
        int su3, su2, y6, mult;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char* title;
    };
    const Row Q{1, 1, 1, 3}, U{-1, 0, -4, 3}, D{-1, 0, 2, 3}, L{0, 1, -3, 3}, E{0, 0, 6, 3};
    const char* const exact = "Exact chiral SM spectrum";
    const char* const mirrors = "SM spectrum with mirrors";
    const Case cases[] = {
        {"three families", {Q, U, D, L, E}, "Exact chiral SM spectrum (0 susy Higgs pairs"},
        {"no quark doublets", {U, D, L, E}, mirrors},
        {"two quark doublets", {{1, 1, 1, 2}, U, D, L, E}, mirrors},
        {"no down quarks", {Q, U, L, E}, mirrors},
        {"no charged leptons", {Q, U, D, L}, mirrors},
        {"two lepton doublets", {Q, U, D, {0, 1, -3, 2}, E}, mirrors},
        {"a mirror up quark", {Q, {-1, 0, -4, 2}, {1, 0, 4, 1}, D, L, E}, mirrors},
        {"a mirror charged lepton", {Q, U, D, L, {0, 0, 6, 2}, {0, 0, -6, 1}}, mirrors},
        {"one Higgs pair",
         {Q, U, D, {0, 1, -3, 4}, {0, 1, 3, 1}, E},
         "Exact chiral SM spectrum (1 susy Higgs pairs"},
        {"four lepton doublets", {Q, U, D, {0, 1, -3, 4}, E}, mirrors},
    };
    for (const Case& c : cases) {
        OwnedVectorSpace ordered("Test SM spectrum", 10);
        initVectorCollection(&ordered.space, ParticleRowSize, 10);
        setIdentificationSize(&ordered.space, ParticleRowSize - 1);
        for (const Row& r : c.rows) {
            int w[ParticleRowSize] = {r.su3, r.su2, r.y6};
            addToOrderedSpectrum(&ordered.space, w, r.mult);
        }
        FILE* out = std::tmpfile();
        printDecomposedSpectrum(chain(), &ordered.space, out);
        std::rewind(out);
        std::string text;
        for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out))
            text += static_cast<char>(ch);
        std::fclose(out);
        EXPECT_TRUE(testsupport::contains(text, c.title)) << c.what << "\n" << text;
        if (std::string(c.title).starts_with(mirrors)) {
            EXPECT_FALSE(testsupport::contains(text, exact)) << c.what;
        }
    }
}

// With Delta_ab = -1 the (a, b) sector holds one mirror doublet Q* = (3*, 2)_{-1/6}: the spectrum
// check counts it, the decomposed spectrum does not list it.
TEST(ModelParticles, MirrorQuarkDoubletsAreCountedNotListed) {
    loadFixtureRecord();
    chain().Delta[0] = -1;
    const Printed p = printDetailed();
    EXPECT_TRUE(testsupport::contains(p.messages, "Wrong number of quark doublets")) << p.messages;
    VectorSpace* counted = getModelSpectrum();
    int mirrors = 0;
    for (int r = 0; r < rowCount(counted); r++) {
        const int* w = rowOf(counted, r);
        if (w[0] == -1 && w[1] == 1 && w[2] == -1)
            mirrors += countOf(counted, r);
    }
    EXPECT_EQ(mirrors, 1);
    EXPECT_EQ(section(p.text, "Quark doublets"),
              (std::vector<std::string>{"nr.  0       2 x ( 3,2, 1/6)< 1, 1> \tB.C: (1,1,0,0,0,0) "
                                        "\tDec.: (1,0,0,0)/6"}));
}

// A tensor of stack a is an anti-triplet; a row whose Y Norm is not a multiple of Norm/6 keeps its
// fraction.
TEST(ModelParticles, RowsOfTensorsAndUndividedHypercharges) {
    loadFixtureRecord();
    int w[ParticleRowSize] = {};
    // Two antisymmetric tensors of U(3)_a: (3*, 1) with Q_a = 2 and 6Y = 2 q_a / (Norm/6) = 2;
    // a negative count is the conjugate, (3, 1) with Q_a = -2.
    EXPECT_EQ(SM_tensor(chain(), 0, 2, -1, 0, w), 2);
    EXPECT_EQ(std::vector<int>(w, w + 19),
              (std::vector<int>{-1, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 6, 2, 0, 0, 0}));
    EXPECT_EQ(SM_tensor(chain(), 0, -2, -1, 0, w), 2);
    EXPECT_EQ(std::vector<int>(w, w + 3), (std::vector<int>{1, 0, -2}));
    // Norm 9 for Y = (Q_a)/9 on the ab state: Y Norm 1 is printed as 1/9.
    chain().Norm = 9;
    chain().coefs[2] = chain().coefs[3] = 0;
    w[ParticleMultiplicityEntry] = 0;
    {
        testsupport::Captured cap;
        EXPECT_EQ(SM_multiplet(chain(), 0, 2, 1, 0, 0, w), 2);
        EXPECT_TRUE(testsupport::contains(cap.out() + cap.err(), "Norm not divisible by 6"));
    }
    // Norm 3: 6Y = 6 (Y Norm)/Norm exactly, never a division by zero.
    chain().Norm = 3;
    EXPECT_EQ(SM_multiplet(chain(), 0, 2, 1, 0, 0, w), 2);
    EXPECT_EQ(w[2], 2);
    chain().Norm = 9;
    w[2] = UndividedHypercharge;
    w[13] = 1;
    w[14] = 9;
    w[ParticleMultiplicityEntry] = 2;
    chain().MasslessVectors = 0;
    FILE* out = std::tmpfile();
    printParticleData(chain(), 5, w, out, -1);
    std::rewind(out);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    std::fclose(out);
    EXPECT_EQ(std::string(line), "nr.  5       2 x ( 3,2,1/9) \tB.C: (1,1,0,0,0,0) \tDec.: "
                                 "(1,0,0,0)/9\n");
}

// Norm 12 for the fixture's hypercharge halves every 6Y: the quark doublets (Y Norm 1) and the
// lepton doublets (-3) are left with the placeholder of an undivided hypercharge, and u*, d*, e*
// become (3*,1,-2), (3*,1,1) and (1,1,3): six rows of no standard-model representation, asked
// about and, past the question, left out of the spectrum and the anomaly sums (the placeholder is
// never squared), which says so. The neutrinos (6Y 0) stay.
TEST(ModelParticles, RowsOfInvalidRepresentationAreLeftOutAndSaid) {
    loadFixtureRecord();
    chain().Norm = 12;
    const Printed p = printDetailed();
    EXPECT_TRUE(testsupport::contains(p.messages, "Invalid representation")) << p.messages;
    EXPECT_TRUE(testsupport::contains(
        p.text, "Left out of this spectrum and its anomaly checks: 6 rows of invalid "
                "representation\nQuark doublets\nUp quark singlets\n"))
        << p.text;
    EXPECT_EQ(section(p.text, "Neutrino singlets").size(), 1u) << p.text;
    EXPECT_FALSE(testsupport::contains(p.messages, "Y has")) << p.messages;
    // A sound spectrum says nothing of the kind.
    loadFixtureRecord();
    EXPECT_FALSE(testsupport::contains(printDetailed().text, "Left out")) << p.text;
}

// At the bounds of a record (multiplicities 100, counts 1000) a tensor's and a bifundamental's
// multiplicities are exact: 1000 x 100 x 101 / 2 and 1000 x 100 x 100.
TEST(ModelParticles, MultiplicitiesAtTheBoundsOfARecord) {
    loadFixtureRecord();
    chain().T2_mult[0] = chain().T2_mult[1] = chain().T3_mult[0] = 100;
    int w[ParticleRowSize] = {};
    EXPECT_EQ(SM_tensor(chain(), 2, 1000, 1, 0, w), 5050000);
    EXPECT_EQ(SM_tensor(chain(), 2, -1000, -1, 1, w), 10000000);
    EXPECT_EQ(SM_multiplet(chain(), 5, -1000, 1, 1, 0, w), 10000000);
}

TEST(ModelParticles, KindsAndNames) {
    struct Case {
        int su3, su2, y6;
        const char* name;
    };
    const Case cases[] = {{1, 1, 1, "Q"},    {-1, 1, -1, "Q*"}, {1, 0, 4, "u"},
                          {-1, 0, -4, "u*"}, {1, 0, -2, "d"},   {-1, 0, 2, "d*"},
                          {0, 1, -3, "L"},   {0, 1, 3, "L*"},   {0, 0, 6, "e*"},
                          {0, 0, -6, "e"},   {0, 0, 0, "n*"},   {0, 1, 1, "unknown"}};
    OwnedVectorSpace ordered("Kinds", 20);
    initVectorCollection(&ordered.space, ParticleRowSize, 20);
    setIdentificationSize(&ordered.space, ParticleRowSize - 1);
    for (const Case& c : cases) {
        int w[ParticleRowSize] = {c.su3, c.su2, c.y6};
        addToOrderedSpectrum(&ordered.space, w, 1);
        char name[8];
        EXPECT_STREQ(ParticleType(w, name), c.name) << c.su3 << c.su2 << c.y6;
    }
    int w[ParticleRowSize] = {};
    char name[8];
    for (const auto& [kind, text] :
         std::vector<std::pair<int, const char*>>{{6, "H1"}, {-6, "H2"}, {7, "Exotic"}}) {
        w[ParticleKindEntry] = kind;
        EXPECT_STREQ(ParticleType(w, name), text);
    }
}

} // namespace
