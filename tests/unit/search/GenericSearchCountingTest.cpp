// Quark and lepton counting, the admissible hypercharge lists, the merging of identical stacks,
// the check of a particle table, the masses of U(1) combinations and the tachyon callback of the
// generic search, and the stop when two stacks c and d cannot be told apart.
#include "GenericSearchFixture.h"
#include "TestSupport.h"

#include "base/Output.h"
#include "numeric/Sorting.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchCounting.h"
#include "search/GenericSearchDriver.h"
#include "search/GenericSearchMasses.h"
#include "search/GenericSearchRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The search run's chain in hand, which the stages read and the tests set up.
SMinfo& chain() {
    return genericSearchRun().chain;
}

std::vector<int> chargeList(int factor, int mult, std::vector<int> counts, int* Norm) {
    chain() = SMinfo{};
    chain().mults[factor] = mult;
    counts.resize(16, 0);
    IntegerList* list = getChargeList(chain(), factor, counts.data(), nullptr, Norm);
    return {list->list.X, list->list.X + list->cnt};
}

// The candidates of a stack with multiplicity m over Norm = 12 m: the counts d_k widen the bounds
// [lo, hi] by fixed steps per count (a negative count with the other pair of steps), both are
// scaled by m, and every x from lo to hi in steps of 6 m is a candidate; for c and d also
// x - 12, ..., x - 12 m. Repeats are listed once, in the order first met.
TEST(GenericCounting, ChargeLists) {
    struct Case {
        int factor, mult;
        std::vector<int> counts;
        int Norm;
        std::vector<int> list;
    };
    const Case cases[] = {
        // No counts: lo = hi = 0, the single candidate 0 over 12 * 3.
        {0, 3, {}, 36, {0}},
        // Stack c, m = 1, d2 = 1: hi = 12, lo = -12; x = -12, -6, 0, 6, 12, each with x - 12.
        {2, 1, {0, 0, 1}, 12, {-12, -24, -6, -18, 0, 6, 12}},
        // Stack b, m = 2, d6 = 1 (hi + 4, lo - 2) and d10 = -1 (hi + 3, lo - 3): hi = 7 * 2,
        // lo = -5 * 2, in steps of 12.
        {1, 2, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1}, 24, {-10, 2, 14}},
    };
    for (const Case& c : cases) {
        int Norm = 0;
        EXPECT_EQ(chargeList(c.factor, c.mult, c.counts, &Norm), c.list) << c.factor;
        EXPECT_EQ(Norm, c.Norm) << c.factor;
    }
}

class SpectrumTable : public testing::Test {
protected:
    void SetUp() override { initCountedVectorCollection(&table, 19, 100); }
    void TearDown() override { freeVectorCollection(&table); }
    void add(int s3, int s2, int y, int count) {
        int* w = rowOf(&table, table.Nfill);
        std::fill(w, w + 19, 0);
        w[0] = s3;
        w[1] = s2;
        w[2] = y;
        addToCountedCollection(&table, count);
    }
    void addStandardModel() {
        for (const auto& r :
             {std::vector<int>{1, 1, 1}, {-1, 0, -4}, {-1, 0, 2}, {0, 1, -3}, {0, 0, 6}, {0, 0, 0}})
            add(r[0], r[1], r[2], 3);
    }
    int check(std::string* messages) {
        int r = 0;
        *messages = testsupport::outputOf([&] { r = checkSpectrum(&table); });
        return r;
    }
    VectorSpace table = declareVectorSpace("spectrum", 100);
};

TEST_F(SpectrumTable, EmptyTableLacksQuarkDoublets) {
    std::string out;
    EXPECT_EQ(check(&out), 0);
    EXPECT_TRUE(testsupport::contains(out, "Wrong number of quark doublets")) << out;
}

TEST_F(SpectrumTable, ThreeFamiliesPass) {
    addStandardModel();
    std::string out;
    EXPECT_EQ(check(&out), 1);
}

TEST_F(SpectrumTable, MirrorQuarkDoubletCountsAgainst) {
    addStandardModel();
    add(-1, 1, -1, 1);
    std::string out;
    EXPECT_EQ(check(&out), 0);
    EXPECT_TRUE(testsupport::contains(out, "Wrong number of quark doublets")) << out;
}

TEST_F(SpectrumTable, ForeignRepresentationIsReported) {
    addStandardModel();
    add(1, 1, 4, 1);
    std::string out;
    EXPECT_EQ(check(&out), 0);
    EXPECT_TRUE(testsupport::contains(out, "Invalid representation")) << out;
}

TEST(GenericCounting, IdenticalStacksAreMerged) {
    ChainFixture fixture;
    setGenericSearchContext(&fixture);
    int vars[4] = {0, 2, 0, 2};
    int mults[4] = {3, 2, 1, 4};
    EXPECT_EQ(mapVarsToSMData(chain(), 1, vars, mults), 2);
    EXPECT_EQ(std::vector<int>(vars, vars + 4), (std::vector<int>{0, 2, -1, -1}));
    EXPECT_EQ(std::vector<int>(mults, mults + 4), (std::vector<int>{4, 6, 0, 0}));
    EXPECT_EQ(chain().Nbnd, 4);
    EXPECT_EQ(chain().ori, 1);
    int three[4] = {4, 2, 6, -1};
    int m3[4] = {3, 2, 1, 0};
    EXPECT_EQ(mapVarsToSMData(chain(), 0, three, m3), 3);
    EXPECT_EQ(chain().Nbnd, 3);
    EXPECT_EQ(chain().boundaries[1], 5);
    setGenericSearchContext(nullptr);
}

// The chain a, b, c, d = 0, 2, 4, 6 of the fixture with N = (3, 2, 1, 1) and its hypercharge.
void loadFixtureChain(ChainFixture* fixture) {
    setGenericSearchContext(fixture);
    chain() = SMinfo{};
    chain().Nbnd = 4;
    for (int k = 0; k < 8; k++)
        chain().boundaries[k] = k;
    const int mults[4] = {3, 2, 1, 1};
    std::copy(mults, mults + 4, chain().mults);
    const int Y[4] = {1, 0, -3, 3};
    std::copy(Y, Y + 4, chain().coefs);
}

// The fixture's hypercharge couples with Q = 3 q_a + 2 q_b + 2 q_c + q_d at one label of phase
// 1/2, so its mass is Q^2.
TEST(GenericMasses, MassOfACombination) {
    ChainFixture fixture;
    loadFixtureChain(&fixture);
    EXPECT_NEAR(computeGenericAbelianMasses(chain()), 0.0, 1e-12);
    chain().coefs[2] = -2;
    EXPECT_NEAR(computeGenericAbelianMasses(chain()), 4.0, 1e-12);
    setGenericSearchContext(nullptr);
}

// The extra massless U(1)s of the fixture's chain: x_a = 0 and 3 x_a + 2 x_b + 2 x_c + x_d = 0
// leave two directions, (0,1,-1,0) and (0,1,0,-2).
TEST(GenericMasses, ExtraMasslessVectors) {
    ChainFixture fixture;
    loadFixtureChain(&fixture);
    int Sol[8];
    EXPECT_EQ(countMasslessAbelianVectors(chain(), Sol), 2);
    EXPECT_EQ(std::vector<int>(Sol, Sol + 8), (std::vector<int>{0, 1, -1, 0, 0, 1, 0, -2}));
    // Three stacks: x_a = 0 and 3 x_a + 2 x_b + 2 x_c = 0 leave (0,1,-1).
    chain().Nbnd = 3;
    chain().boundaries[6] = chain().boundaries[7] = -1;
    EXPECT_EQ(countMasslessAbelianVectors(chain(), Sol), 1);
    EXPECT_EQ(std::vector<int>(Sol, Sol + 8), (std::vector<int>{0, 1, -1, 0, 0, 0, 0, 0}));
    setGenericSearchContext(nullptr);
}

// The fixture with a weak stack that does not couple to the Ishibashi label: masslessness leaves
// its hypercharge coefficient free.
class UncoupledWeakStack : public ChainFixture {
public:
    std::complex<double> reflection(int x, int) override {
        static const double couplings[4] = {1, 0, 2, 1};
        return (x & 1) ? 0.0 : couplings[x / 2];
    }
};

// A three-stack chain whose coefficients q_a = 2 and q_c = -1 (over 12) keep Y massless
// (3 * 2 - 3 * 2 * 1 = 0) whatever q_b is. Its remaining conditions fix every known
// coefficient, the absent stack d's 0 among them, so that one free coefficient is read as one:
// without that row the count looked for a second free stack and ended the search with "Equations
// not solved".
TEST(GenericMasses, ThreeStacksLeaveOneCoefficientFree) {
    UncoupledWeakStack fixture;
    setGenericSearchContext(&fixture);
    // A run stopped by a test before this one would read as stopped here.
    genericSearchRun() = GenericSearchRun{};
    chain() = SMinfo{};
    chain().Nbnd = 3;
    const int labels[8] = {0, 1, 2, 3, 4, 5, -1, -1};
    std::copy(labels, labels + 8, chain().boundaries);
    const int mults[4] = {3, 2, 3, 0}, coefs[4] = {2, 0, -1, 0};
    std::copy(mults, mults + 4, chain().mults);
    std::copy(coefs, coefs + 4, chain().coefs);
    chain().Norm = 12;
    chain().types[3] = -2;
    chain().A[0] = chain().Gamma[0] = chain().Gamma[1] = 1;
    OwnedVectorSpace conditions("Test Y conditions", 7), left("Test Y remaining", 7);
    VectorSpace& remaining = left.space;
    initEquationCollection(&conditions.space, 4, 7);
    int unknown[4] = {0, 1, 0, 0};
    ASSERT_EQ(solveGenericAbelianMasses(chain(), &conditions.space, &remaining, unknown),
              MasslessHypercharge::Underdetermined);
    ASSERT_EQ(rowCount(&remaining), 3);
    bool dFixed = false;
    for (int r = 0; r < rowCount(&remaining); r++) {
        const int* row = rowOf(&remaining, r);
        dFixed =
            dFixed || (row[0] == 0 && row[1] == 0 && row[2] == 0 && row[3] != 0 && row[4] == 0);
    }
    EXPECT_TRUE(dFixed);
    const std::string out =
        testsupport::outputOf([&] { computeChargeDegeneracy(chain(), &remaining, unknown, 1); });
    EXPECT_FALSE(testsupport::contains(out, "Equations not solved")) << out;
    EXPECT_EQ(genericSearchRun().stopped, 0);
    genericSearchRun() = GenericSearchRun{};
    setGenericSearchContext(nullptr);
}

TEST(GenericDriver, TachyonCallbackModes) {
    EXPECT_EQ(findTachyonFreeSM(-1), 0);
    EXPECT_EQ(findTachyonFreeSM(0), 0);
    std::string out = testsupport::outputOf([] { EXPECT_EQ(findTachyonFreeSM(5), 0); });
    EXPECT_TRUE(testsupport::contains(out, "Invalid mode")) << out;
}

} // namespace

namespace {

// Two families from stacks c and d that are each other's twin: each gives one up-type
// anti-quark (Gamma_ac = -1 at charge q_a + q_c = 4/6) and one down-type (Delta_ac = -1 at
// q_a - q_c = -2/6), so neither can be told from the other.
void setTwinChain() {
    chain() = SMinfo{};
    chain().Nbnd = 4;
    const int labels[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::copy(labels, labels + 8, chain().boundaries);
    const int mults[4] = {3, 2, 1, 1}, coefs[4] = {1, 0, 3, 3};
    std::copy(mults, mults + 4, chain().mults);
    std::copy(coefs, coefs + 4, chain().coefs);
    chain().Norm = 6;
    chain().T2_mult[0] = chain().T3_mult[0] = 1;
    chain().Gamma[0] = 2;
    chain().Gamma[1] = chain().Delta[1] = chain().Gamma[2] = chain().Delta[2] = -1;
    chain().equiv0 = 1;
}

// The chains (a, b, c, d) and (a, b, d, c) of such twins are one model: the one whose c has the
// smaller labels is kept and the other refused, and the search goes on (it ended at the first
// pair of twins, so that a search meeting one never finished).
TEST(GenericCounting, IndistinguishableTwinsKeepOneOrder) {
    ChainFixture fixture;
    setGenericSearchContext(&fixture);
    startGenericSearchRun(nullptr);
    genericSearchRun().FamiliesRequired = 2;
    const struct {
        int c, d;
        const char* verdict;
    } orders[] = {{4, 6, "accepted"}, {6, 4, "Rejected (2003)"}};
    for (const auto& order : orders) {
        setTwinChain();
        const int labels[4] = {order.c, order.c + 1, order.d, order.d + 1};
        std::copy(labels, labels + 4, chain().boundaries + 4);
        std::string out;
        {
            testsupport::Captured cap;
            countQuarksAndLeptons(chain(), 1);
            out = cap.out() + cap.err();
        }
        EXPECT_TRUE(testsupport::contains(out, order.verdict)) << order.c << "\n" << out;
        EXPECT_FALSE(testsupport::contains(out, "Cannot distinguish")) << out;
        EXPECT_EQ(genericSearchRun().stopped, 0);
    }
    genericSearchRun() = GenericSearchRun{};
    setGenericSearchContext(nullptr);
}

} // namespace
