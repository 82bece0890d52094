// The anomaly checks of a model's particle spectrum on the candidate of the chain test (a = 0,
// b = 2, c = 4, d = 6, multiplicities 3, 2, 1, 1, Y = (Q_a - 3 Q_c + 3 Q_d)/6, extra U(1)s
// (0,1,-1,0) and (0,1,0,-2)). Its particles, worked out by hand from the intersections: Q with
// charges (1,1,0,0) twice and (1,-1,0,0) once, three u* (-1,0,1,0), three d* (-1,0,-1,0), three L
// (0,-1,0,-1), three e* (0,0,-1,1) and three singlet neutrinos (0,0,1,1); the Higgs candidates of
// the pairs bc and bd come in pairs of opposite charges.
#include "TestSupport.h"

#include "numeric/Sorting.h"
#include "search/GenericSearchAnalysis.h"
#include "search/GenericSearchContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The search run's chain in hand, which the stages read and the tests set up.
SMinfo& chain() {
    return genericSearchRun().chain;
}

struct Particle {
    std::array<int, 19> row;
    int kind;
    int count;
};

// Entries 0-18 of the particle rows: SU(3), SU(2), 6Y, 0, 0, the charges under a..d, the block
// charges of c and d, Y Norm, Norm and the parts of Y Norm from a..d.
const std::vector<Particle> FixtureParticles = {
    {{1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 6, 1, 0, 0, 0}, 1, 2},
    {{1, 1, 1, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0, 1, 6, 1, 0, 0, 0}, 1, 1},
    {{-1, 0, -4, 0, 0, -1, 0, 1, 0, 1, 0, 0, 0, -4, 6, -1, 0, -3, 0}, 2, 3},
    {{-1, 0, 2, 0, 0, -1, 0, -1, 0, -1, 0, 0, 0, 2, 6, -1, 0, 3, 0}, 3, 3},
    {{0, 1, -3, 0, 0, 0, -1, 0, -1, 0, 0, -1, 0, -3, 6, 0, 0, 0, -3}, 4, 3},
    {{0, 0, 6, 0, 0, 0, 0, -1, 1, -1, 0, 1, 0, 6, 6, 0, 0, 3, 3}, 5, 3},
    {{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 6, 0, 0, -3, 3}, 0, 3},
};

// Higgs candidates: (b, d) with charges (0, s, 0, s t) and (b, c) with (0, s, s t, 0).
std::vector<Particle> higgsCandidates() {
    std::vector<Particle> h;
    for (int s : {1, -1})
        for (int t : {1, -1}) {
            const int yd = 3 * s * t, yc = -3 * s * t;
            h.push_back({{0, 1, yd, 0, 0, 0, s, 0, s * t, 0, 0, s * t, 0, yd, 6, 0, 0, 0, yd},
                         yd == -3  ? 6
                         : yd == 3 ? -6
                                   : 7,
                         1});
            h.push_back({{0, 1, yc, 0, 0, 0, s, s * t, 0, s * t, 0, 0, 0, yc, 6, 0, 0, yc, 0},
                         yc == -3  ? 6
                         : yc == 3 ? -6
                                   : 7,
                         1});
        }
    return h;
}

void loadFixtureModel() {
    chain() = SMinfo{};
    chain().Nbnd = 4;
    const int mults[4] = {3, 2, 1, 1}, coefs[4] = {1, 0, -3, 3};
    const int sol[8] = {0, 1, -1, 0, 0, 1, 0, -2};
    std::copy(mults, mults + 4, chain().mults);
    std::copy(coefs, coefs + 4, chain().coefs);
    std::copy(sol, sol + 8, chain().Sol);
    chain().Norm = 6;
    chain().MasslessVectors = 2;
}

class Spectra {
public:
    Spectra() {
        initCountedVectorCollection(&counted.space, 19, 100);
        initVectorCollection(&ordered.space, 21, 100);
        setIdentificationSize(&ordered.space, 20);
        for (const Particle& p : FixtureParticles) {
            std::copy(p.row.begin(), p.row.end(), rowOf(&counted.space, rowCount(&counted.space)));
            addToCountedCollection(&counted.space, p.count);
            addOrdered(p);
        }
        for (const Particle& p : higgsCandidates())
            addOrdered(p);
    }
    VectorSpace* spectrum() { return &counted.space; }
    void addCounted(const std::array<int, 19>& row, int count) {
        std::copy(row.begin(), row.end(), rowOf(&counted.space, rowCount(&counted.space)));
        addToCountedCollection(&counted.space, count);
    }
    VectorSpace* orderedSpectrum() { return &ordered.space; }

private:
    void addOrdered(const Particle& p) {
        int w[21];
        std::copy(p.row.begin(), p.row.end(), w);
        w[19] = p.kind;
        w[20] = p.count;
        addVectorToCollection(&ordered.space, w);
    }
    OwnedVectorSpace counted{"Test spectrum", 100};
    OwnedVectorSpace ordered{"Test ordered spectrum", 100};
};

std::string alertsOf(VectorSpace* spectrum) {
    testsupport::Captured cap;
    anomalyEquations(chain(), spectrum, 0);
    return cap.err() + cap.out();
}

TEST(ModelAnomalies, RowsOfTheFixtureAreOrthogonalToY) {
    loadFixtureModel();
    Spectra s;
    const std::array<AnomalyRow, 3> rows = anomalyRows(s.spectrum());
    EXPECT_EQ(rows[0], (AnomalyRow{0, 2, 0, 0}));
    EXPECT_EQ(rows[1], (AnomalyRow{9, 0, 0, -3}));
    EXPECT_EQ(rows[2], (AnomalyRow{-162, -48, 0, 54}));
    const std::string text = alertsOf(s.spectrum());
    EXPECT_FALSE(testsupport::contains(text, "Y has")) << text;
    // Both extra U(1)s have a component along b, which the SU(3) row (0,2,0,0) sees.
    EXPECT_TRUE(testsupport::contains(text, "position 6")) << text;
    EXPECT_TRUE(testsupport::contains(text, "position 8")) << text;
    EXPECT_TRUE(testsupport::contains(text, "Extra U(1) is anomalous")) << text;
    EXPECT_FALSE(testsupport::contains(text, "trivial")) << text;
}

TEST(ModelAnomalies, AHyperchargeThatIsNotAnomalyFreeIsReported) {
    struct Case {
        std::array<int, 4> coefs;
        int realStack;
        std::vector<std::string> reported;
    };
    // Without the d term, SU(2) (9,0,0,-3) and Y^3 (-162,-48,0,54) no longer vanish; a real
    // stack d carries a U(1) component of Y.
    const Case cases[] = {{{1, 0, -3, 0}, -1, {"Y has SU(2) anomaly", "Y has Y^3 anomaly"}},
                          {{1, 0, -3, 3}, 3, {"Y has U(1) component for real brane"}}};
    for (const Case& c : cases) {
        loadFixtureModel();
        std::copy(c.coefs.begin(), c.coefs.end(), chain().coefs);
        if (c.realStack >= 0)
            chain().types[c.realStack] = 1;
        Spectra s;
        const std::string text = alertsOf(s.spectrum());
        for (const std::string& r : c.reported)
            EXPECT_TRUE(testsupport::contains(text, r)) << text;
        EXPECT_FALSE(testsupport::contains(text, "Y has SU(3) anomaly")) << text;
    }
}

TEST(ModelAnomalies, CubicSumsOfTheExtraU1s) {
    loadFixtureModel();
    Spectra s;
    long long s1 = 1, s2 = 1;
    extraAnomalySums(chain(), s.orderedSpectrum(), &s1, &s2);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, -36);
    testsupport::Captured cap;
    checkExtraAnomalies(chain(), s.orderedSpectrum());
    const std::string text = cap.err() + cap.out();
    const std::string message = "Extra U(1) not anomaly free";
    EXPECT_TRUE(testsupport::contains(text, message)) << text;
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
}

// Rows of no standard-model representation (a placeholder 6Y, an exotic one) are left out: the
// rows are the fixture's, however large their counts.
TEST(ModelAnomalies, RowsOfInvalidRepresentationAreNotSummed) {
    loadFixtureModel();
    Spectra s;
    s.addCounted({1, 1, -99999, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 12, 1, 0, 0, 0}, 1000000);
    s.addCounted({0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0}, 7);
    const std::array<AnomalyRow, 3> rows = anomalyRows(s.spectrum());
    EXPECT_EQ(rows[0], (AnomalyRow{0, 2, 0, 0}));
    EXPECT_EQ(rows[1], (AnomalyRow{9, 0, 0, -3}));
    EXPECT_EQ(rows[2], (AnomalyRow{-162, -48, 0, 54}));
}

// Counts near 2^31 are summed exactly: Q rows of counts c1 = 2^31 - 1 with charges (1,1,0,0) and
// c2 = 2 with (1,-1,0,0) give the SU(3) row 2 (c1 + c2, c1 - c2, 0, 0), SU(2) 3 (...) and Y^3
// 6 (...). Divided by their common factor 2, 3 or 6 the rows still pass int: each is left out of
// the equations, said.
TEST(ModelAnomalies, LargeCountsAreSummedExactly) {
    loadFixtureModel();
    OwnedVectorSpace counted{"Large counts", 10};
    initCountedVectorCollection(&counted.space, 19, 10);
    const long long c1 = std::numeric_limits<int>::max(), c2 = 2;
    const std::array<int, 19> up = {1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 6, 1, 0, 0, 0};
    std::array<int, 19> down = up;
    down[6] = -1;
    for (const auto& [row, count] : {std::pair{up, c1}, std::pair{down, c2}}) {
        std::copy(row.begin(), row.end(), rowOf(&counted.space, rowCount(&counted.space)));
        addToCountedCollection(&counted.space, static_cast<int>(count));
    }
    const std::array<AnomalyRow, 3> rows = anomalyRows(&counted.space);
    for (int k = 0; k < 3; k++) {
        const long long f = k == 0 ? 2 : k == 1 ? 3 : 6;
        EXPECT_EQ(rows[static_cast<std::size_t>(k)],
                  (AnomalyRow{f * (c1 + c2), f * (c1 - c2), 0, 0}))
            << k;
    }
    const std::string text = alertsOf(&counted.space);
    EXPECT_TRUE(testsupport::contains(
        text, "An anomaly equation beyond the range of the integers is left out"))
        << text;
    EXPECT_TRUE(testsupport::contains(text, "Y has SU(3) anomaly")) << text;
}

// A multiplicity near 2^31 in the cubic sums of the extra U(1)s: exact where long long holds the
// sum (a (3,2) row of multiplicity 2^31 - 1 and charge 1 under the generator: 6 (2^31 - 1)), and
// its nearest end where it does not (charge 2 x 10000: 8 x 10^12 x 6 (2^31 - 1)), never 0.
TEST(ModelAnomalies, CubicSumsOfHugeMultiplicities) {
    loadFixtureModel();
    chain().MasslessVectors = 1;
    const int most = std::numeric_limits<int>::max();
    struct Case {
        int charge, generator;
        long long sum;
    };
    const Case cases[] = {{1, 1, 6LL * most},
                          {2, 10000, std::numeric_limits<long long>::max()},
                          {-2, 10000, std::numeric_limits<long long>::min()}};
    for (const Case& c : cases) {
        OwnedVectorSpace ordered{"Huge multiplicity", 10};
        initVectorCollection(&ordered.space, 21, 10);
        setIdentificationSize(&ordered.space, 20);
        int w[21] = {1, 1, 1};
        w[5] = c.charge;
        w[20] = most;
        addVectorToCollection(&ordered.space, w);
        std::fill(chain().Sol, chain().Sol + 8, 0);
        chain().Sol[0] = c.generator;
        long long s1 = 0, s2 = 0;
        extraAnomalySums(chain(), &ordered.space, &s1, &s2);
        EXPECT_EQ(s1, c.sum) << c.charge;
        EXPECT_EQ(s2, 0);
    }
}

TEST(ModelAnomalies, NoExtraU1NothingToReport) {
    loadFixtureModel();
    chain().MasslessVectors = 0;
    Spectra s;
    const std::string text = alertsOf(s.spectrum());
    EXPECT_FALSE(testsupport::contains(text, "Extra U(1)")) << text;
    testsupport::Captured cap;
    checkExtraAnomalies(chain(), s.orderedSpectrum());
    EXPECT_EQ(cap.err() + cap.out(), "");
}

} // namespace
