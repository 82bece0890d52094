// The quartet construction on the hand-made context of QuartetTestSupport.h, whose triplets,
// quartets and profiles are worked out by hand, and on random contexts against its plain
// statement.
#include "QuartetTestSupport.h"
#include "TestSupport.h"

#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionAnalysis.h"
#include "search/Quartets.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using quartettest::HandContext;
using quartettest::Image;

struct Quartet {
    std::array<int, 4> abcd;
    int type;
    double rhs;
};

// The search state of one orientifold of the given tension over boundaries with the given
// images, all usable, asking the given context; taken down again at the end.
struct OneOrientifold {
    void install(const std::vector<int>& image, double tension, quartet::QuartetContext* context) {
        quartettest::registerQuartetParameters();
        initializeZNX_SearchSM();
        const int B = static_cast<int>(image.size());
        OI.Tension = tension;
        OI.ConjugatesAvailable = OI.OrientifoldNr;
        OI.Conjugates.reserve(B);
        usable.clear();
        for (int x = 0; x < B; x++) {
            OI.Conjugates[x] = image[static_cast<std::size_t>(x)];
            usable.push_back(x);
        }
        list[0] = &OI;
        SD.OI = list.data();
        SD.Ori = SD.Ori_eff = 1;
        SD.Bnd = SD.bndcnt = B;
        SD.InverseBoundaryMap = usable.data();
        quartet::SearchState& S = quartet::state();
        S.SD = &SD;
        S.OrientifoldStatistics.assign(quartet::StatPerOrientifold, 0);
        S.TypeList.fill(-1);
        S.BasicTypesOnly = 0;
        quartet::setQuartetContext(context);
    }
    ~OneOrientifold() {
        quartet::setQuartetContext(nullptr);
        quartet::freeIntersectionPairs();
        quartet::state().SD = nullptr;
        quartet::state().Quartets.clear();
        quartet::state().RHSs.clear();
    }
    OrientifoldInfo OI;
    std::array<OrientifoldInfo*, 1> list{};
    std::vector<int> usable;
    SearchData SD;
};

class Construction : public testing::Test {
protected:
    void SetUp() override {
        search.install(std::vector<int>(Image.begin(), Image.end()), 1.0, &used());
    }
    // The context the search asks.
    virtual quartet::QuartetContext& used() { return context; }
    void TearDown() override {
        setOrientifoldPreselection(-1);
        setBoundary_a_Preselection(-1);
        setBoundary_b_Preselection(-1);
        setBoundary_c_Preselection(-1);
        setBoundary_d_Preselection(-1);
    }
    // The tree, with everything printed on the way.
    std::string buildTree() {
        testsupport::Captured cap;
        quartet::FindBaryonAndLeptonBranes();
        return cap.out();
    }
    std::vector<Quartet> quartets(int type, std::string* printed = nullptr) {
        quartet::SearchState& S = quartet::state();
        S.PrefType = type;
        S.Quartets.clear();
        S.RHSs.clear();
        initCountedVectorCollection(quartet::getProfiles(), quartet::ProfileRowSize, 100);
        {
            testsupport::Captured cap;
            quartet::analyseIntersectionPairs();
            if (printed)
                *printed = cap.out() + cap.err();
        }
        std::vector<Quartet> out;
        for (std::size_t i = 0; i < S.Quartets.size(); i++) {
            const quartet::QuartetRow& q = S.Quartets[i];
            out.push_back({{q[0], q[1], q[2], q[3]}, q[5], S.RHSs[i]});
        }
        return out;
    }

    // The quartets of the type in table order, their stored types and tadpole values.
    void expectQuartets(int type, const std::vector<Quartet>& expected) {
        const std::vector<Quartet> found = quartets(type);
        ASSERT_EQ(found.size(), expected.size()) << type;
        for (std::size_t i = 0; i < expected.size(); i++) {
            EXPECT_EQ(found[i].abcd, expected[i].abcd) << i;
            EXPECT_EQ(found[i].type, expected[i].type) << i;
            EXPECT_NEAR(found[i].rhs, expected[i].rhs, 1e-9) << i;
        }
    }

    HandContext context;
    OneOrientifold search;
};

TEST_F(Construction, TripletsQuartetsAndProfiles) {
    const std::string printed = buildTree();
    EXPECT_NE(printed.find("Class analysis finished; 8 classes (out of 8) stored\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(
        printed.find("Number of candidate C-type branes: 4; Number of candidate triplets: 8\n"),
        std::string::npos)
        << printed;

    // Sp(2) weak stack b; e has M > 0 and is rejected.
    const std::vector<Quartet> sp{{{0, 6, 3, 4}, 0, -0.6},
                                  {{4, 6, 3, 0}, 0, -0.8},
                                  {{0, 6, 2, 4}, 0, -0.6},
                                  {{4, 6, 2, 0}, 0, -0.8}};
    expectQuartets(0, sp);
    EXPECT_EQ(getStat(0, 0, 0), 4);

    // c and c' give equal profiles: two rows, each counted twice.
    VectorSpace* profiles = quartet::getProfiles();
    ASSERT_EQ(rowCount(profiles), 2);
    const std::vector<std::vector<int>> tensions{
        {20000000, 40000000, 30000000, 10000000, 100000000},
        {10000000, 40000000, 30000000, 20000000, 100000000}};
    for (int r = 0; r < 2; r++) {
        const int* row = rowOf(profiles, r);
        EXPECT_EQ(countOf(profiles, r), 2) << r;
        EXPECT_EQ(row[0], 0);
        EXPECT_EQ(row[1], 1) << "non-zero tadpole value";
        EXPECT_EQ(std::vector<int>(row + 2, row + 30), std::vector<int>(28, 0)) << r;
        EXPECT_EQ(std::vector<int>(row + 30, row + 35), tensions[static_cast<std::size_t>(r)]);
        EXPECT_EQ(row[35], quartet::ProfileStatus);
    }
    EXPECT_EQ(quartet::state().Quartets[1][14], 1);
    EXPECT_EQ(quartet::state().Quartets[2][14], 0);

    for (int type = 1; type <= 9; type++)
        EXPECT_TRUE(quartets(type).empty()) << type;

    // Pati-Salam: d is a, which then carries four times its tension.
    const std::vector<Quartet> ps{{{0, 6, 3, 0}, 10, -0.5},
                                  {{4, 6, 3, 4}, 10, -0.9},
                                  {{0, 6, 2, 0}, 10, -0.5},
                                  {{4, 6, 2, 4}, 10, -0.9}};
    expectQuartets(10, ps);
    EXPECT_EQ(getStat(0, 10, 0), 4);
    // Their profiles carry the stored type, as the profile of a solution does.
    for (int r = 0; r < rowCount(profiles); r++)
        EXPECT_EQ(rowOf(profiles, r)[0], 10) << r;
}

TEST_F(Construction, PreselectedQuartet) {
    setOrientifoldPreselection(0);
    setBoundary_a_Preselection(0);
    setBoundary_b_Preselection(6);
    setBoundary_c_Preselection(3);
    setBoundary_d_Preselection(4);
    std::string printed = buildTree();
    std::string more;
    const std::vector<Quartet> found = quartets(0, &more);
    printed += more;
    std::vector<std::string> lines;
    for (std::size_t at = printed.find("Found selected"); at != std::string::npos;
         at = printed.find("Found selected", at + 1))
        lines.push_back(printed.substr(at, printed.find('\n', at) - at));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Found selected (a,c,orientifold) combination",
                                        "Found selected (d,c,orientifold) combination",
                                        "Found selected (a,c,d,orientifold) combination",
                                        "Found selected (a,c,b,d,orientifold) combination"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].abcd, (std::array<int, 4>{0, 6, 3, 4}));
}

// The hand-made context with Ctrl-C coming at its stopAt-th Moebius sum or diagonal sector (0:
// never): from then on every such sum is stopped and gives what a stopped sum gives, the marker
// StoppedAmplitude, and no chirality.
class StoppedSums : public HandContext {
public:
    int moebius(int o, int x) override {
        const int m = HandContext::moebius(o, x);
        return stopsNow() ? StoppedAmplitude : m;
    }
    void diagonalInfo(int o, int x, int* A, int* M, int* Adj) override {
        HandContext::diagonalInfo(o, x, A, M, Adj);
        if (stopsNow())
            *A = *M = *Adj = StoppedAmplitude;
    }
    int diagonalChirality(int o, int x) override {
        const int c = HandContext::diagonalChirality(o, x);
        return stopsNow() ? 0 : c;
    }
    int stopAt = 0;
    int calls = 0;

private:
    bool stopsNow() {
        if (++calls == stopAt)
            stopSignal = 1;
        return stopSignal != 0;
    }
};

class StoppedConstruction : public Construction {
protected:
    quartet::QuartetContext& used() override { return sums; }
    StoppedSums sums;
};

// Stopped at any sum the quartets of a type ask for, the construction stores no quartet and no
// profile made of stopped sums (the sanitizer build reports the profile's sum of two markers):
// what it kept is what the whole construction keeps first.
TEST_F(StoppedConstruction, AStoppedSumMakesNoQuartetAndNoProfile) {
    buildTree();
    sums.calls = 0;
    const std::vector<Quartet> whole = quartets(0);
    const int moments = sums.calls;
    ASSERT_EQ(whole.size(), 4u);
    ASSERT_GT(moments, 0);
    for (int moment = 1; moment <= moments; moment++) {
        sums.calls = 0;
        sums.stopAt = moment;
        const std::vector<Quartet> cut = quartets(0);
        const int profiles = rowCount(quartet::getProfiles());
        clearStop();
        ASSERT_LE(cut.size(), whole.size()) << "moment " << moment;
        for (std::size_t i = 0; i < cut.size(); i++) {
            EXPECT_EQ(cut[i].abcd, whole[i].abcd) << "moment " << moment;
            EXPECT_EQ(cut[i].type, whole[i].type) << "moment " << moment;
        }
        EXPECT_LE(profiles, static_cast<int>(cut.size())) << "moment " << moment;
    }
}

// ---- The construction against its plain statement ----

// B boundaries drawn at random: images in pairs, then boundaries that are their own; chiralities
// from -3 to 3, antisymmetric and odd under taking both images; small tensions; Moebius signs;
// and two-form labels (four unless said) whose reflection coefficients come from three rows, so
// that couplings agree often enough to leave quartets.
class RandomContext : public quartettest::OwnLeaders {
public:
    // rounded: the coefficients of the labels past the vacuum are not exact sums of halves, and
    // the metric phases not multiples of i, so couplings made by other operations than the plain
    // ones differ in their last bits.
    RandomContext(unsigned seed, int pairs, int own, int labels = 4, bool rounded = false)
        : OwnLeaders(2 * pairs + own), B(2 * pairs + own), Rounded(rounded) {
        std::mt19937 random(seed);
        for (int x = 0; x < B; x++)
            Image.push_back(x < 2 * pairs ? x ^ 1 : x);
        I.assign(static_cast<std::size_t>(B * B), 0);
        for (int x = 0; x < B; x++)
            for (int y = x + 1; y < B; y++) {
                const int v = static_cast<int>(random() % 11) - 5;
                const int value = v < -3 || v > 3 ? 0 : v;
                set(x, y, value);
                set(y, x, -value);
                set(image(x), image(y), -value);
                set(image(y), image(x), value);
            }
        for (int x = 0; x < B; x++) {
            Tension.push_back(0.01 + 0.01 * static_cast<double>(random() % 10));
            Moebius.push_back(random() % 2 ? 1 : -1);
            Row.push_back(static_cast<int>(random() % 3));
        }
        for (auto& row : Rows) {
            row.resize(static_cast<std::size_t>(labels));
            for (auto& r : row)
                r = rounded ? std::complex<double>(static_cast<double>(random() % 1000) / 7,
                                                   static_cast<double>(random() % 1000) / 11)
                            : std::complex<double>(static_cast<double>(random() % 3) / 2,
                                                   static_cast<double>(random() % 2));
        }
        initList(&Labels, 10);
        for (int t = 1; t <= labels; t++)
            addToList(&Labels, t);
    }
    int image(int x) const { return Image[static_cast<std::size_t>(x)]; }
    int intersection(int x, int y) override { return I[static_cast<std::size_t>(x * B + y)]; }
    int moebius(int, int x) override { return Moebius[static_cast<std::size_t>(x)]; }
    std::complex<double> reflection(int m, int x) override {
        const std::size_t u = static_cast<std::size_t>(x);
        return m == 0 ? Tension[u]
                      : Rows[static_cast<std::size_t>(Row[u])][static_cast<std::size_t>(m - 1)];
    }
    void metric(int m, int* n, int* d) override {
        *n = Rounded ? m : m % 2;
        *d = Rounded ? 7 : 2;
    }
    const IntegerList* twoFormLabels() override { return &Labels; }

    const int B;
    const bool Rounded;
    std::vector<int> Image;

private:
    void set(int x, int y, int v) { I[static_cast<std::size_t>(x * B + y)] = v; }
    std::vector<int> I, Moebius, Row;
    std::vector<double> Tension;
    std::array<std::vector<std::complex<double>>, 3> Rows;
    IntegerList Labels;
};

// The weak stacks b of (a, c, d) as the construction states them: every label in turn, through
// the bound on its tension and the intersections, each found quartet stored as the search does.
void plainWeakStacks(quartet::QuartetContext& ctx, int a, int c, int d, int o, double C, double MBL,
                     double MB, double ML, int* tensions) {
    quartet::SearchState& S = quartet::state();
    const int* conj = quartet::orientifoldConjugates(o);
    const bool odd = S.PrefType % 2 == 1;
    auto R = [&](int x) { return ctx.reflection(0, x).real(); };
    auto I = [&](int x, int y) { return ctx.intersection(x, y); };
    const int sign = S.SD->OI[o]->Tension < 0 ? -1 : 1;
    auto baseOf = [&](int first) {
        const int m = sign * ctx.moebius(o, c);
        return conj[c] != c ? first : m > 0 ? first + 2 : m < 0 ? first + 4 : first;
    };
    quartet::CandidateInfo& CI = quartet::currentCandidate();
    CI.MBL = MBL;
    CI.MB = MB;
    CI.ML = ML;
    for (int b = 0; b < S.SD->Bnd; b++) {
        const int bc = conj[b];
        int base = 0;
        double RHS = 0;
        if (bc == b) {
            if (odd || R(b) - C > 1e-7 || I(a, b) != 3 || I(d, b) != 3 || I(c, b) != 0 ||
                sign * ctx.moebius(o, b) > 0)
                continue;
            base = baseOf(0);
            RHS = R(b) - C;
        } else {
            if (!odd || 2 * R(b) - C > 1e-7)
                continue;
            const int Icb = I(c, b), Icbc = I(c, bc);
            if (Icbc + Icb != 0 || Icbc < 0 || (Icbc == 0 && b > bc))
                continue;
            const int Iab = I(a, b), Iabc = I(a, bc), Idb = I(d, b), Idbc = I(d, bc);
            if (Iabc + Iab != 3 || Idb + Idbc != 3 ||
                Idb != 3 * (Iabc - Iab) + (Icbc - Icb) + Idbc || ctx.diagonalChirality(o, b) == 1)
                continue;
            base = baseOf(1);
            RHS = 2 * R(b) - C;
        }
        if (std::fabs(MBL) > 1e-7)
            base += 6;
        IncStat(o, base + (d == a ? 10 : 0), quartet::StatFound, 0);
        CI.boundaries = {a, conj[a], b, bc, c, conj[c], d, conj[d]};
        CI.nr = 8;
        CI.type = base;
        CI.ori = o;
        tensions[1] = IntegerPart(R(b) * 1e8);
        for (int i = 0; i < 5; i++)
            CI.tensions[static_cast<std::size_t>(i)] = tensions[i];
        quartet::storeQuartet(RHS);
    }
}

// The quartets of one type as the construction states them: every node the type admits, both
// coupling tables in full, and every pair (a, d) of its stacks in order through the budget, the
// intersections and the couplings, to the weak stacks.
void plainQuartets(quartet::QuartetContext& ctx, int type) {
    quartet::SearchState& S = quartet::state();
    const int L = ctx.twoFormLabels()->cnt;
    const int* labels = ctx.twoFormLabels()->list.X;
    auto R = [&](int x) { return ctx.reflection(0, x).real(); };
    for (const auto& [key, node] : quartet::getPairTree()) {
        if (node.size < (type >= 10 ? 1 : 2))
            continue;
        const int base = type % 10, coupled = quartet::checkCbraneTwoFormCouplings(&node);
        const bool passes = base <= 1   ? node.GroupType == 0 && coupled != 1
                            : base <= 3 ? node.GroupType == 1
                            : base <= 5 ? node.GroupType == -1
                            : base <= 7 ? node.GroupType == 0 && coupled == 1
                                        : false;
        if (!passes)
            continue;
        const int* conj = quartet::orientifoldConjugates(node.ori);
        auto difference = [&](int t, int x) {
            return ctx.reflection(t, x) - ctx.reflection(t, conj[x]);
        };
        std::vector<double> A(static_cast<std::size_t>(node.size * L));
        std::vector<double> A2(A.size());
        for (int t = 0; t < L; t++) {
            int n = 0, d = 1;
            ctx.metric(labels[t], &n, &d);
            for (int j = 0; j < node.size; j++) {
                const auto da = difference(labels[t], node.a[static_cast<std::size_t>(j)]);
                A[static_cast<std::size_t>(j * L + t)] =
                    quartet::twoFormCoupling(n, d, da - difference(labels[t], node.c));
                A2[static_cast<std::size_t>(j * L + t)] = quartet::twoFormCoupling(n, d, da);
            }
        }
        const double T = std::fabs(S.SD->OI[node.ori]->Tension);
        const double budget = 2 * T - R(node.c);
        for (int k = 0; k < node.size; k++) {
            const int a = node.a[static_cast<std::size_t>(k)];
            for (int j = 0; j < node.size; j++) {
                const int d = node.a[static_cast<std::size_t>(j)];
                const double C = budget - 3 * R(a) - R(d);
                if ((type < 10) == (j == k) || budget - 3 * R(a) < 0 || C < 0)
                    continue;
                if (ctx.intersection(a, d) != 0 || ctx.intersection(a, conj[d]) != 0)
                    continue;
                double MBL = 0, MB = 0, ML = 0;
                bool match = true;
                for (int t = 0; t < L; t++) {
                    const double x = A[static_cast<std::size_t>(k * L + t)];
                    const double y = A[static_cast<std::size_t>(j * L + t)];
                    match = match && std::fabs(x - A2[static_cast<std::size_t>(j * L + t)]) <= 1e-7;
                    MBL += (x - y) * (x - y);
                    MB += x * x;
                    ML += y * y;
                }
                if (!match)
                    continue;
                auto scaled = [](double x) { return IntegerPart(x * 1e8); };
                int tensions[5] = {scaled(R(a)), 0, scaled(R(node.c)), scaled(R(d)), scaled(T)};
                plainWeakStacks(ctx, a, node.c, d, node.ori, C, MBL, MB, ML, tensions);
            }
        }
    }
}

class PlainConstruction : public testing::TestWithParam<unsigned> {};

struct Found {
    std::vector<quartet::QuartetRow> rows;
    std::vector<double> rhs;
    std::vector<int> statistics;
};

Found quartetsBy(int type, auto&& construct) {
    quartet::SearchState& S = quartet::state();
    S.PrefType = type;
    S.Quartets.clear();
    S.RHSs.clear();
    initCountedVectorCollection(quartet::getProfiles(), quartet::ProfileRowSize, 100);
    const std::vector<int> before = S.OrientifoldStatistics;
    {
        testsupport::Captured cap;
        construct();
    }
    Found f{S.Quartets, S.RHSs, S.OrientifoldStatistics};
    for (std::size_t i = 0; i < before.size(); i++)
        f.statistics[i] -= before[i];
    return f;
}

// The counts printed and the quartets of every type, with their order, tadpole values, profile
// rows and statistics, are those of the plain statement.
TEST_P(PlainConstruction, SameTripletsAndQuartets) {
    RandomContext ctx(GetParam(), 24, 16);
    OneOrientifold search;
    search.install(ctx.Image, 0.5, &ctx);

    std::string printed;
    {
        testsupport::Captured cap;
        quartet::FindBaryonAndLeptonBranes();
        printed = cap.out();
    }
    int cbranes = 0, triplets = 0;
    const double T = 2 * search.OI.Tension;
    for (const auto& [key, node] : quartet::getPairTree()) {
        if (node.size < 2)
            continue;
        cbranes++;
        for (std::size_t k = 0; k < node.a.size(); k++)
            for (std::size_t j = 0; j < node.a.size(); j++) {
                const double C = T - ctx.reflection(0, node.c).real() -
                                 3 * ctx.reflection(0, node.a[k]).real() -
                                 ctx.reflection(0, node.a[j]).real();
                triplets += j != k && C >= 0 ? 1 : 0;
            }
    }
    EXPECT_NE(printed.find("Number of candidate C-type branes: " + std::to_string(cbranes) +
                           "; Number of candidate triplets: " + std::to_string(triplets) + "\n"),
              std::string::npos)
        << printed;

    int total = 0;
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17}) {
        const Found fast = quartetsBy(type, [] { quartet::analyseIntersectionPairs(); });
        const Found plain = quartetsBy(type, [&] { plainQuartets(ctx, type); });
        EXPECT_EQ(fast.rows, plain.rows) << type;
        EXPECT_EQ(fast.rhs, plain.rhs) << type;
        EXPECT_EQ(fast.statistics, plain.statistics) << type;
        total += static_cast<int>(fast.rows.size());
    }
    EXPECT_GT(total, 0) << "no quartet to compare";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlainConstruction, testing::Values(1u, 2u, 3u, 4u));

// A node's couplings, read entry by entry after some pairs were matched and others told apart
// (entries complete, partly made and not made at all), are the plain values bit for bit, and the
// matches are the plain ones. More labels than a match compares one by one before it makes both
// entries whole. The coefficients are rounded, so a value made by other operations fails.
TEST(NodeCouplings, PlainValuesWhateverWasAskedBefore) {
    RandomContext ctx(5, 24, 16, 9, true);
    OneOrientifold search;
    search.install(ctx.Image, 0.5, &ctx);
    {
        testsupport::Captured cap;
        quartet::FindBaryonAndLeptonBranes();
    }
    const int L = ctx.twoFormLabels()->cnt;
    const int* labels = ctx.twoFormLabels()->list.X;
    auto bits = [](double x) { return std::bit_cast<unsigned long long>(x); };
    int matches = 0, apart = 0;
    for (const auto& [key, node] : quartet::getPairTree()) {
        const int* conj = quartet::orientifoldConjugates(node.ori);
        auto difference = [&](int t, int x) {
            return ctx.reflection(t, x) - ctx.reflection(t, conj[x]);
        };
        const int n = node.size;
        std::vector<double> A(static_cast<std::size_t>(n * L)), A2(A.size());
        for (int j = 0; j < n; j++)
            for (int t = 0; t < L; t++) {
                int nn = 0, d = 1;
                ctx.metric(labels[t], &nn, &d);
                const auto da = difference(labels[t], node.a[static_cast<std::size_t>(j)]);
                A[static_cast<std::size_t>(j * L + t)] =
                    quartet::twoFormCoupling(nn, d, da - difference(labels[t], node.c));
                A2[static_cast<std::size_t>(j * L + t)] = quartet::twoFormCoupling(nn, d, da);
            }
        quartet::storeTwoFormCouplings(&node);
        // Every other entry is matched against the next ones, so that the rest are read first
        // through a single coupling.
        for (int k = 0; k < n; k += 2)
            for (int j = k + 1; j < n; j++) {
                bool plain = true;
                for (int t = 0; t < L; t++)
                    plain = plain && std::fabs(A[static_cast<std::size_t>(k * L + t)] -
                                               A2[static_cast<std::size_t>(j * L + t)]) <= 1e-7;
                EXPECT_EQ(quartet::twoFormCouplingsMatch(k, j), plain) << k << " " << j;
                (plain ? matches : apart)++;
            }
        for (int j = n - 1; j >= 0; j--)
            for (int t = L - 1; t >= 0; t--)
                ASSERT_EQ(bits(quartet::twoFormCouplingOf(j, t)),
                          bits(A[static_cast<std::size_t>(j * L + t)]))
                    << j << " " << t;
    }
    EXPECT_GT(matches, 0);
    EXPECT_GT(apart, 0);
}

// Four boundaries, each its own class: 0 has no partner, so the later classes skip it as a
// partner; 1-3 pair with I(1,2) = I(1,3) = -3, and I(1,0), I(2,0), I(3,0) are 1, 2, 4.
class SkippedPartner : public quartettest::OwnLeaders {
public:
    explicit SkippedPartner(bool rows) : OwnLeaders(4), rows_(rows) {}
    int intersection(int x, int y) override {
        if (y == 0 && x != 0)
            return x == 3 ? 4 : x;
        if (x == 0 && y != 0)
            return y == 3 ? -4 : -y;
        if (x == 1 && y > 1)
            return -3;
        if (y == 1 && x > 1)
            return 3;
        return 0;
    }
    bool leaderRowAnswers(int, int) override { return rows_; }
    void storeInSlot(int u, int n, int chirality) override { stored.push_back({u, n, chirality}); }
    int moebius(int, int) override { return 0; }
    std::complex<double> reflection(int m, int) override { return m == 0 ? 0.1 : 0.0; }
    void metric(int, int* n, int* d) override { *n = 0, *d = 1; }
    const IntegerList* twoFormLabels() override { return nullptr; }
    std::vector<std::array<int, 3>> stored;

private:
    bool rows_;
};

// Where the leaders' rows answer, the partner the class analysis skips still gets its numbers
// in every later class's slot, and nothing else changes; without rows it stays out.
TEST(SkippedPartners, StoredOnlyFromKeptRows) {
    std::vector<std::vector<std::array<int, 3>>> stored;
    std::vector<std::string> printed;
    for (bool rows : {false, true}) {
        SkippedPartner ctx(rows);
        OneOrientifold search;
        search.install({1, 0, 3, 2}, 1.0, &ctx);
        testsupport::Captured cap;
        quartet::FindBaryonAndLeptonBranes();
        // Without its time line, which may differ by a tick.
        std::string out = cap.out();
        const std::size_t t = out.find("CPU time:");
        if (t != std::string::npos)
            out.erase(t, out.find('\n', t) - t);
        printed.push_back(out);
        stored.push_back(ctx.stored);
    }
    EXPECT_EQ(printed[0], printed[1]);
    auto ofZero = [](const std::vector<std::array<int, 3>>& s) {
        std::vector<std::array<int, 3>> z;
        for (const auto& e : s)
            if (e[0] == 0)
                z.push_back(e);
        return z;
    };
    // Class 0 stores its own entry with itself; the classes 1-3 store 0 only from rows.
    const std::vector<std::array<int, 3>> alone{{0, 0, 0}};
    const std::vector<std::array<int, 3>> filled{{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 4, 4}};
    EXPECT_EQ(ofZero(stored[0]), alone);
    EXPECT_EQ(ofZero(stored[1]), filled);
    EXPECT_EQ(stored[1].size(), stored[0].size() + 3);
}

} // namespace
