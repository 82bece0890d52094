// The solution profile, the canonical order of hidden stacks and the coupling formulas of the
// quartet search, on hand-made configurations whose profiles are worked out by hand.
#include "QuartetTestSupport.h"
#include "TestSupport.h"

#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "numeric/Discrete.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionAnalysis.h"
#include "search/Quartets.h"
#include "string/OpenSpectrum.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::complex_literals;

// Runs the quartet analysis functions on small brane configurations and compares the integers they
// return with numbers that can be recomputed from the rows. A test calls configure first, which
// fixes the stacks and the row width, then add for the representations, and profile copies out the
// result. The candidate record and the search state are globals, so SetUp resets what the tests
// depend on, and tests that hang their own objects on globals detach them again. The coupling
// tests replace real spectrum data by a table of reflection coefficients, served through a context
// object.
struct Rep {
    // One code per stack: 0 for none, 1 a vector, -1 its conjugate, 2 symmetric, 3 antisymmetric,
    // 4 adjoint. {1, 0, -1, ...} is a vector of a and a conjugate vector of c.
    std::vector<int> codes;
    int chirality;
    // Copies counted without sign, while chirality is the net number: 4 copies of chirality 2
    // contain (4 - 2) / 2 = 1 vector-like pair.
    int mult;
};

// U(3), U(2), U(1), U(1), hidden U(1), Sp(2).
const std::vector<Rep> ProfileRows{
    {{1, 1, 0, 0, 0, 0}, 2, 4},  {{1, -1, 0, 0, 0, 0}, 1, 1}, {{1, 0, -1, 0, 0, 0}, 3, 3},
    {{1, 0, 1, 0, 0, 0}, 3, 3},  {{0, 1, 0, -1, 0, 0}, 3, 3}, {{0, 0, 1, 1, 0, 0}, 3, 3},
    {{0, 0, 1, -1, 0, 0}, 3, 5}, {{0, 1, 1, 0, 0, 0}, 0, 2},  {{0, 1, -1, 0, 0, 0}, 0, 2},
    {{1, 0, 0, -1, 0, 0}, 0, 2}, {{3, 0, 0, 0, 0, 0}, 0, 2},  {{0, 4, 0, 0, 0, 0}, 0, 1},
    {{1, 0, 0, 0, 1, 0}, 0, 2},  {{0, 1, 0, 0, 0, 1}, 0, 2},  {{0, 0, 0, 0, 1, 1}, 2, 2},
    {{0, 0, 0, 0, 0, 3}, 0, 1}};
// The leading rows whose last two codes are 0, so they carry no hidden matter. A row inserted
// among them must keep this, or the tests without hidden stacks lose matter silently.
constexpr int StandardModelRows = 12;

class SolutionAnalysis : public testing::Test {
protected:
    // The parameters are registered before one of them is set. The candidate is cleared as a whole
    // because it outlives a single test.
    void SetUp() override {
        quartettest::registerQuartetParameters();
        initializeZNX_SearchSM();
        setIntPar("SM_search Nfamily", 3);
        quartet::state().SD = nullptr;
        quartet::state().EquationCount = 0;
        quartet::CandidateInfo& CI = quartet::currentCandidate();
        CI = {};
        // Label and image of a, b, c and d in turn. The profile keeps the labels 0, 2, 4, 6 in
        // entries 76 to 79.
        CI.boundaries = {0, 1, 2, 3, 4, 5, 6, 7};
        // Masses enter the profile in millionths, so this one becomes 2500000 in entry 37.
        CI.MB = 2.5;
        CI.tensions = {20000000, 40000000, 30000000, 10000000, 100000000};
        initRepresentationCollection(&reps, 6);
    }
    void TearDown() override { freeVectorCollection(&reps); }

    // Stacks from position Nfix on are hidden. Call this before add, which takes the row width
    // from Nactive, and expect to add the rows anew after calling it again.
    void configure(std::vector<int> types, std::vector<int> dims, int Nfix) {
        CPD.Nactive = static_cast<int>(types.size());
        CPD.Nfix = Nfix;
        CPD.Types = types;
        CPD.dims = dims;
        CPD.Active.clear();
        // Stack k gets the even label 2k, which leaves 2k + 1 for its image, as in the conjugation
        // x ^ 1 used below.
        for (int k = 0; k < CPD.Nactive; k++)
            CPD.Active.push_back(2 * k);
        CPD.equivalences.assign(types.size(), 0);
        CPD.Nbnd = 2 * CPD.Nactive;
        initRepresentationCollection(&reps, CPD.Nactive);
    }
    void add(const Rep& r) {
        // The row is filled in place in the first free slot and becomes part of the collection
        // with addToCountedCollection, which raises the count if an equal row exists.
        int* v = rowOf(&reps, reps.Nfill);
        for (int k = 0; k < CPD.Nactive; k++)
            v[k] = r.codes[static_cast<std::size_t>(k)];
        // Chirality sits right behind the codes and belongs to the row, so rows merge only if it
        // agrees too.
        v[CPD.Nactive] = r.chirality;
        addToCountedCollection(&reps, r.mult);
    }
    void profileConfiguration(std::size_t rows) {
        // Stack b is U(2) here even when a test asks for type 0: the weak-stack rules follow the
        // candidate's type, not this entry.
        configure({0, 0, 0, 0, 0, -1}, {3, 2, 1, 1, 1, 2}, 4);
        for (std::size_t r = 0; r < rows; r++)
            add(ProfileRows[r]);
    }
    // The profile and everything printed while it was computed.
    std::vector<int> profile(int type, std::string* printed = nullptr) {
        // The analysis reads the type from the current candidate, so it must be set before the
        // call.
        quartet::currentCandidate().type = type;
        testsupport::Captured cap;
        const int* s = quartet::SpectrumStatistics(&reps, &CPD);
        if (printed)
            *printed = cap.out() + cap.err();
        // An empty vector stands for "no profile"; tests check for it before indexing.
        if (!s)
            return {};
        // Returned as a copy, so a later call in the same test cannot change it. The length grows
        // with the number of crosscap signs.
        return {s, s + quartet::profileSize(false)};
    }
    // Both ends are included: slice(s, 39, 41) has three entries.
    static std::vector<int> slice(const std::vector<int>& s, int from, int to) {
        return {s.begin() + from, s.begin() + to + 1};
    }

    VectorSpace reps = declareVectorSpace("Test representations", 100);
    ChanPatonData CPD;
};

// Entry 2 is (4 - 2) / 2 = 1 from the (a,b) row. Entry 33 adds the purely hidden matter: two
// copies of U(1) x Sp(2), 2·1·2 = 4, and one antisymmetric tensor of Sp(2) of dimension 1, giving
// 5.
TEST_F(SolutionAnalysis, ProfileOfAWorkedConfiguration) {
    profileConfiguration(ProfileRows.size());
    std::string printed;
    const std::vector<int> s = profile(1, &printed);
    ASSERT_FALSE(s.empty());
    const std::vector<int> expected{1, 2, 1, 0, 0, 0, 0, 1, 2, 3, 3, 0, 3, -3, 0, 1, 0, 0, 1,
                                    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0,  5, 4, 0, 0, 2500000};
    EXPECT_EQ(slice(s, 0, 37), expected);
    // Hidden group codes: 200 plus the dimension for a unitary stack, so U(1) is 201, the plain
    // dimension 2 for Sp(2), and 0 where no stack is left.
    EXPECT_EQ(slice(s, 39, 41), (std::vector<int>{201, 2, 0}));
    EXPECT_EQ(s[70], 1) << "the hidden U(1) that a couples to cannot confine";
    EXPECT_EQ(slice(s, 71, 79),
              (std::vector<int>{20000000, 40000000, 30000000, 10000000, 100000000, 0, 2, 4, 6}));
    EXPECT_EQ(printed.find("Not divisible"), std::string::npos) << printed;

    // Sp(2) weak stack: no SU(2) anomalies or asymmetries, the (b, hidden) matter not halved.
    const std::vector<int> even = profile(0);
    EXPECT_EQ(slice(even, 9, 14), std::vector<int>(6, 0));
    // Two (b, hidden) rows of Sp(2) dimension 2 make 4; type 1 halves this to the 2 expected
    // above.
    EXPECT_EQ(even[30], 4);
}

// The added row equals the first one and merges with it: 5 copies of chirality 2 leave 3, and 3 /
// 2 is stored as 1.
TEST_F(SolutionAnalysis, OddVectorLikeCountIsReportedAndTruncated) {
    profileConfiguration(ProfileRows.size());
    add({{1, 1, 0, 0, 0, 0}, 2, 1});
    std::string printed;
    const std::vector<int> s = profile(1, &printed);
    EXPECT_EQ(s[2], 1);
    const std::string alert = "Not divisible by 2: 3 (variable nr 2";
    const std::size_t first = printed.find(alert);
    EXPECT_NE(first, std::string::npos) << printed;
    // Searching again behind the first hit shows that the report is printed once.
    EXPECT_EQ(printed.find(alert, first + 1), std::string::npos) << printed;
}

TEST_F(SolutionAnalysis, WithoutHiddenStacksNothingHiddenIsCounted) {
    configure({0, 0, 0, 0}, {3, 2, 1, 1}, 4);
    for (int r = 0; r < StandardModelRows; r++) {
        Rep row = ProfileRows[static_cast<std::size_t>(r)];
        // Cuts off the two hidden columns, which are 0 in these rows.
        row.codes.resize(4);
        add(row);
    }
    const std::vector<int> s = profile(1);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(slice(s, 29, 34), std::vector<int>(6, 0));
    EXPECT_EQ(slice(s, 39, 69), std::vector<int>(31, 0));
    // With nothing hidden to spoil it, the confinement entry keeps its value 2.
    EXPECT_EQ(s[70], 2);
}

// a = U(3), b = Sp(2), c = U(1), a hidden U(2); d is a. Rows: 3 (a,b), 3 (a,c), 3 (a,c*), 2
// (c,h) and a symmetric tensor of h.
TEST_F(SolutionAnalysis, ThreeStackProfile) {
    // Nfix is 3 because d shares its stack with a, so the hidden U(2) stands at position 3.
    configure({0, -1, 0, 0}, {3, 2, 1, 2}, 3);
    for (const Rep& r : {Rep{{1, 1, 0, 0}, 3, 3}, Rep{{1, 0, 1, 0}, 3, 3}, Rep{{1, 0, -1, 0}, 3, 3},
                         Rep{{0, 0, 1, 1}, 0, 2}, Rep{{0, 0, 0, 2}, 0, 1}})
        add(r);
    quartet::CandidateInfo& CI = quartet::currentCandidate();
    // The last pair repeats the first, which is how d is marked as being a; b has the same label
    // twice because it is its own image.
    CI.boundaries = {8, 9, 2, 2, 4, 5, 8, 9};
    CI.type = 10;
    const int* s = nullptr;
    {
        testsupport::Captured cap;
        s = quartet::solutionProfile(&reps, &CPD);
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::vector<int>(s, s + 8), (std::vector<int>{10, 1, 0, 0, 0, 0, 0, 0}));
    // 2 copies times dimension 2 is 4, halved to 2.
    EXPECT_EQ(s[31], 2) << "two U(2) doublets of the U(1) stack c, halved";
    EXPECT_EQ(s[33], 3) << "the symmetric tensor of U(2)";
    EXPECT_EQ(s[39], 202);
    EXPECT_EQ(s[70], 2) << "U(2) may confine";
    // The label of d stays 0 in a three-stack profile.
    EXPECT_EQ(s[79], 0);
}

// The rules read stacks 0 to 3 (0 to 2 when d is a) of every row.
TEST_F(SolutionAnalysis, TooFewStacksComputeNothing) {
    // Three stacks are too few for the four-stack statistics but enough for the variant in which d
    // is a; two are too few for both.
    configure({0, 0, 0}, {3, 2, 1}, 3);
    add({{1, 1, 0}, 3, 3});
    EXPECT_EQ(quartet::SpectrumStatistics(&reps, &CPD), nullptr);
    EXPECT_NE(quartet::SpectrumStatistics2(&reps, &CPD), nullptr);
    configure({0, 0}, {3, 2}, 2);
    add({{1, 1}, 3, 3});
    EXPECT_EQ(quartet::SpectrumStatistics2(&reps, &CPD), nullptr);
    // Making d equal to a sends solutionProfile to the three-stack rules, so the null result must
    // come through that path too.
    quartet::currentCandidate().boundaries = {0, 1, 2, 3, 4, 5, 0, 1};
    EXPECT_EQ(quartet::solutionProfile(&reps, &CPD), nullptr);
}

TEST_F(SolutionAnalysis, MassesAndCrosscapSignsBeyondNineteenFactors) {
    profileConfiguration(StandardModelRows);
    // 25 cyclic factors: the signs run past entry 99.
    discrete_group group{};
    // The profile then needs 81 + 25 = 106 entries, the last sign being entry 105.
    group.Mult = 25;
    BulkInvariant bulk;
    bulk.MD->dg = &group;
    BulkInvariant** current = getCurrentBulk();
    // The current bulk is global and bulk is a local, so the old pointer has to be put back before
    // the test ends.
    BulkInvariant* saved = *current;
    *current = &bulk;
    OrientifoldInfo OI;
    OI.KBC = 3;
    OI.CrosscapSigns.reserve(25);
    for (int i = 0; i < 25; i++)
        OI.CrosscapSigns[i] = i % 3 == 0 ? -1 : 1;
    OrientifoldInfo* previous = getCurrentOrientifold();
    setSelectedOrientifold(&OI);
    quartet::currentCandidate().MBL = 4e-7;
    const std::vector<int> s = profile(0);
    *current = saved;
    // The group is a local of this test, so bulk lets go of it before being destroyed.
    bulk.MD->dg = nullptr;
    if (previous)
        setSelectedOrientifold(previous);
    else
        setUserDefinedOrientifold(); // no record of this test stays current
    // A failed ASSERT leaves the test at once, so it comes after the globals are restored; it also
    // guards the indexing up to 105.
    ASSERT_EQ(s.size(), 106u);
    // 4e-7 is 0.4 millionths, which is stored as 0.
    EXPECT_EQ(s[36], 0) << "below half a millionth";
    EXPECT_EQ(s[37], 2500000);
    EXPECT_EQ(s[80], 3);
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(s[static_cast<std::size_t>(81 + i)], i % 3 == 0 ? -1 : 1) << i;
}

// Hidden Sp(2), U(1), U(2), U(2) as h4, h3, h2, h1 with (a,h1), (a,h2), two (b,h3), (h3,h4).
class Ordering : public SolutionAnalysis {
protected:
    // The flag gives h1 an antisymmetric tensor, the one thing that sets it apart from h2: both
    // are U(2) and couple once to a.
    void build(bool antisymmetric) {
        configure({0, 0, 0, 0, -1, 0, 0, 0}, {3, 2, 1, 1, 2, 1, 2, 2}, 4);
        // Eight stacks use the labels 0 to 15, images included.
        OI.Conjugates.reserve(16);
        for (int x = 0; x < 16; x++)
            OI.Conjugates[x] = x ^ 1;
        CPD.OI = &OI;
        add({{1, 0, 0, 0, 0, 0, 0, 1}, 1, 1});
        add({{1, 0, 0, 0, 0, 0, 1, 0}, 1, 1});
        add({{0, 1, 0, 0, 0, 1, 0, 0}, 0, 2});
        add({{0, 0, 0, 0, 1, 1, 0, 0}, 1, 1});
        if (antisymmetric)
            add({{0, 0, 0, 0, 0, 0, 0, 3}, 0, 1});
    }
    static std::vector<int> hidden(const std::vector<int>& v) { return {v.begin() + 4, v.end()}; }
    OrientifoldInfo OI;
};

// U(2) comes before U(1) and Sp(2). Between the two U(2) stacks the tensor puts h1, label 14,
// ahead of h2, label 12, although h2 came first.
TEST_F(Ordering, HiddenStacksByCodeThenTensorsThenCouplings) {
    build(true);
    VectorSpace* out = quartet::OrderSpectrum(&CPD, &reps);
    EXPECT_EQ(hidden(CPD.Active), (std::vector<int>{14, 12, 10, 8})) << "h1, h2, h3, h4";
    EXPECT_EQ(hidden(CPD.Types), (std::vector<int>{0, 0, 0, -1}));
    EXPECT_EQ(hidden(CPD.dims), (std::vector<int>{2, 2, 1, 2}));
    // Each stack is its own class here, named by its position.
    EXPECT_EQ(hidden(CPD.equivalences), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(CPD.CPlabelsToGroupFactors[14], 4);
    // An image label leads to the same position as its stack: 15 is the image of 14, and 9 that of
    // 8.
    EXPECT_EQ(CPD.CPlabelsToGroupFactors[15], 4);
    EXPECT_EQ(CPD.CPlabelsToGroupFactors[9], 7);
    EXPECT_EQ(CPD.CPlabelsToGroupFactors[1], 0);
    ASSERT_EQ(rowCount(out), 5);
    // The rows follow their stacks; chirality and multiplicity stay.
    const std::vector<std::vector<int>> rows{{1, 0, 0, 0, 1, 0, 0, 0, 1, 1},
                                             {1, 0, 0, 0, 0, 1, 0, 0, 1, 1},
                                             {0, 1, 0, 0, 0, 0, 1, 0, 0, 2},
                                             {0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
                                             {0, 0, 0, 0, 3, 0, 0, 0, 0, 1}};
    for (int r = 0; r < 5; r++) {
        const int* v = rowOf(out, r);
        // Eight codes and the chirality; the count is kept outside the row and appended for the
        // comparison.
        std::vector<int> row(v, v + 9);
        row.push_back(countOf(out, r));
        EXPECT_EQ(row, rows[static_cast<std::size_t>(r)]) << r;
    }
}

// Without the tensor nothing ranks h1 against h2, so the input order 12, 14 stays, and both carry
// the class of the first, 4.
TEST_F(Ordering, AlikeStacksStayInOrderAndAreEquivalent) {
    build(false);
    quartet::OrderSpectrum(&CPD, &reps);
    EXPECT_EQ(hidden(CPD.Active), (std::vector<int>{12, 14, 10, 8})) << "h2, h1, h3, h4";
    EXPECT_EQ(hidden(CPD.equivalences), (std::vector<int>{4, 4, 6, 7}));
}

// A dimension of 150 must not disturb the type or the sorting: the stack stays unitary and moves
// ahead of Sp(2).
TEST_F(Ordering, LargeStacksKeepTheirGroup) {
    configure({0, 0, 0, 0, -1, 0}, {3, 2, 1, 1, 2, 150}, 4);
    add({{1, 0, 0, 0, 0, 1}, 0, 2});
    quartet::OrderSpectrum(&CPD, &reps);
    EXPECT_EQ(hidden(CPD.Types), (std::vector<int>{0, -1}));
    EXPECT_EQ(hidden(CPD.dims), (std::vector<int>{150, 2}));
    EXPECT_EQ(hidden(CPD.Active), (std::vector<int>{10, 8}));
}

TEST(HiddenDimensions, TensorsBifundamentalsAndConfinement) {
    struct Case {
        std::vector<int> rep, dims;
        int tensor;
    };
    const Case cases[] = {
        {{0, 2}, {1, 3}, 6},       // symmetric of U(3)
        {{0, 3}, {1, 4}, 6},       // antisymmetric of U(4)
        {{0, 4}, {1, 2}, 4},       // adjoint of U(2)
        {{0, 1, -1}, {1, 2, 3}, 6} // (2,3)
    };
    // With Nfix 1 the first entry is skipped. The dimensions are 3·4/2 = 6, 4·3/2 = 6, 2·2 = 4 and
    // 2·3 = 6.
    for (const Case& c : cases) {
        const int N = static_cast<int>(c.rep.size());
        EXPECT_EQ(quartet::getHiddenTensorDim(c.rep.data(), c.dims.data(), N, 1), c.tensor);
    }
    // One hidden vector, of the stack of dimension 2, is no tensor: the tensor function reports it
    // and returns 1, while the vector function returns 2.
    const int lone[] = {1, 0, 1}, dims[] = {3, 5, 2};
    std::string printed;
    {
        testsupport::Captured cap;
        EXPECT_EQ(quartet::getHiddenTensorDim(lone, dims, 3, 1), 1);
        printed = cap.out() + cap.err();
    }
    EXPECT_NE(printed.find("Representation: 1 0 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("No tensor found in hidden group"), std::string::npos) << printed;
    EXPECT_EQ(quartet::getHiddenVectorDim(lone, dims, 3, 1), 2);

    struct Group {
        int type, dim, confines;
    };
    // A vector of the first stack couples to each group. In this table type 0 passes at even
    // dimensions, type 1 at 3 but not at 1 or 2, and type -1 at both.
    const Group groups[] = {{0, 1, 0}, {0, 3, 0}, {0, 2, 1},  {0, 4, 1}, {1, 1, 0},
                            {1, 2, 0}, {1, 3, 1}, {-1, 2, 1}, {-1, 6, 1}};
    for (const Group& g : groups) {
        ChanPatonData CPD;
        CPD.Nfix = 1;
        CPD.Nactive = 2;
        CPD.Types = {0, g.type};
        CPD.dims = {3, g.dim};
        const int rep[] = {1, 1};
        // The flag is passed by pointer and starts at 1, so an expected 0 shows that the call
        // cleared it.
        int confinement = 1;
        quartet::checkConfinement(rep, &CPD, &confinement);
        EXPECT_EQ(confinement, g.confines) << g.type << " " << g.dim;
    }
}

// Metric phase 1/2 with R(t,a) - R(t,a') = 0.4 + 0.4i and R(t,c) - R(t,c') = -0.1i; the full
// phase would give -0.5 and -0.4.
TEST(TwoFormCouplings, HalfTheMetricPhase) {
    const std::complex<double> da = 0.4 + 0.4i, dc = -0.1i;
    // da - dc is 0.4 + 0.5i. At phase 1/2 the expected value is its real part, 0.4, which da alone
    // shares.
    EXPECT_NEAR(quartet::twoFormCoupling(1, 2, da - dc), 0.4, 1e-12);
    EXPECT_NEAR(quartet::twoFormCoupling(1, 2, da), 0.4, 1e-12);
    // At phase 1 minus the imaginary part remains, which does tell da - dc (-0.5) from da (-0.4).
    EXPECT_NEAR(quartet::twoFormCoupling(2, 2, da - dc), -0.5, 1e-12);
    EXPECT_NEAR(quartet::twoFormCoupling(2, 2, da), -0.4, 1e-12);
}

// Boundaries 0-9 with images x^1 under one orientifold; at Ishibashi label 0 (metric phase 1/2)
// and label 1 (phase 0) the couplings below.
class Couplings : public quartettest::HandContext {
public:
    std::map<std::pair<int, int>, std::complex<double>> R;
    std::complex<double> reflection(int m, int x) override {
        const auto it = R.find({m, x});
        // Pairs missing from the table reflect with 0, so a test lists just the nonzero ones.
        return it == R.end() ? 0.0 : it->second;
    }
    void metric(int m, int* n, int* d) override {
        *n = m == 0 ? 1 : 0;
        *d = m == 0 ? 2 : 1;
    }
};

class CouplingTests : public SolutionAnalysis {
protected:
    // The base part runs first because it sets the search data to null and would undo the
    // assignment below.
    void SetUp() override {
        SolutionAnalysis::SetUp();
        OI.ConjugatesAvailable = OI.OrientifoldNr;
        OI.Conjugates.reserve(10);
        for (int x = 0; x < 10; x++)
            OI.Conjugates[x] = x ^ 1;
        OI.GroupTypes = groupTypes.data();
        list[0] = &OI;
        SD.OI = list.data();
        SD.Ori = SD.Ori_eff = 1;
        SD.Ishi = 2;
        quartet::state().SD = &SD;
        quartet::setQuartetContext(&couplings);
    }
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        quartet::setQuartetContext(nullptr);
        quartet::state().SD = nullptr;
        quartet::state().EquationCount = 0;
        quartet::state().ActiveEquations = nullptr;
        SolutionAnalysis::TearDown();
    }
    Couplings couplings;
    OrientifoldInfo OI;
    std::array<OrientifoldInfo*, 1> list{};
    // One type per boundary label; 2 and 3, brane b and its image, differ from the rest.
    std::array<int, 10> groupTypes{0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    SearchData SD;
};

// Phases 1/2 and 0 with differences 0.5 and 0.2i: -(-0.25) - (-0.04); nothing carries over to
// the next call.
TEST_F(CouplingTests, WeakPhotonMass) {
    // R(0,2) - R(0,3) = 0.5 and R(1,2) - R(1,3) = 0.3i - 0.1i = 0.2i. For the image both
    // differences change sign, and their squares do not.
    couplings.R = {{{0, 2}, 0.5}, {{1, 2}, 0.3i}, {{1, 3}, 0.1i}};
    EXPECT_NEAR(quartet::computeWeakPhotonMass(2, 0), 0.29, 1e-12);
    EXPECT_NEAR(quartet::computeWeakPhotonMass(2, 0), 0.29, 1e-12);
    EXPECT_NEAR(quartet::computeWeakPhotonMass(3, 0), 0.29, 1e-12) << "the image: same square";
}

// a, b, c, d = 0, 2, 4, 6 couple as 0.4, 0.4, 0.4, 0.2 + 0.1i with their images; b alone is
// orthogonal. Hidden brane 8 couples as 0.4 and is unitary.
TEST_F(CouplingTests, EquivalentBranesNeedEqualCouplingsAndGroupTypes) {
    // Label and image are added: 0.3 + 0.1 for a, 0.2 + 0.2 for b, 0.4 + 0 for c and 0.1 + 0.1 for
    // d at Ishibashi label 0.
    couplings.R = {{{0, 0}, 0.3}, {{0, 1}, 0.1}, {{0, 2}, 0.2}, {{0, 3}, 0.2}, {{0, 4}, 0.4},
                   {{0, 6}, 0.1}, {{0, 7}, 0.1}, {{0, 8}, 0.2}, {{0, 9}, 0.2}, {{1, 6}, 0.1i}};
    const int active[] = {0, 1};
    quartet::state().EquationCount = 1;
    quartet::state().ActiveEquations = active;
    const int* six = quartet::checkBraneEquivalence(0, 2, 4, 6, 0);
    // The 1 is the pair (a, c). Brane b has the same coupling but another group type, and d has
    // the type but couples as 0.2.
    EXPECT_EQ(std::vector<int>(six, six + 6), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    const int* four = quartet::checkSMHiddenBraneEquivalence(0, 2, 4, 6, 8, 0);
    EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{1, 0, 1, 0}));
    // A second equation on which c differs from a leaves no pair equivalent.
    quartet::state().EquationCount = 2;
    // At label 1 brane c now gives 0.5 and a gives 0, and one differing equation is enough to
    // separate them.
    couplings.R[{1, 4}] = 0.5;
    six = quartet::checkBraneEquivalence(0, 2, 4, 6, 0);
    EXPECT_EQ(std::vector<int>(six, six + 6), std::vector<int>(6, 0));
}

// With no equation there is no coupling to differ in, so the answer is 1 throughout, although
// SetUp left the search data null.
TEST_F(SolutionAnalysis, NoActiveEquationMakesEveryBraneEquivalent) {
    const int* six = quartet::checkBraneEquivalence(0, 2, 4, 6, 0);
    EXPECT_EQ(std::vector<int>(six, six + 6), std::vector<int>(6, 1));
    const int* four = quartet::checkSMHiddenBraneEquivalence(0, 2, 4, 6, 8, 0);
    EXPECT_EQ(std::vector<int>(four, four + 4), std::vector<int>(4, 1));
    configure({0, 0, 0, 0, 0}, {3, 2, 1, 1, 1}, 4);
    std::FILE* f = std::tmpfile();
    quartet::printSMHiddenBraneEquivalences(f, &CPD);
    std::rewind(f);
    char line[200] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    // The hidden stack is at position 4 and so has label 8; the blank before the line end is part
    // of the expected text.
    EXPECT_STREQ(line, "Hidden brane 8 is equivalent to SM brane(s) 0 2 4 6 \n");
}

} // namespace
