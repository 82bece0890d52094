// The unitarity and (ST)^3 = S^2 sums of every pair from the simple-current structure, against
// the plain sums over every field: on blocks (with and without fixed points, without currents),
// on extended and plain products, on S kept whole and rebuilt from orbit starts, and on an S
// broken at a pair of orbits.
#include "modular/ModularChecksOrbits.h"
#include "modular/Modular.h"
#include "modular/ModularInternal.h"

#include "ModularTestHelpers.h"
#include "ProductTestHelpers.h"
#include "TestSupport.h"
#include "base/Parameters.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;
using modular_internal::PairScan;
using V = std::vector<int>;

struct Reference {
    double modular = 0.0, unitary = 0.0;
    std::vector<modular_internal::FailingPair> failed;
};

// Both identities summed over every field k for every pair i <= j.
Reference plainSums() {
    const int N = getTotalPrimaries();
    std::vector<Complex> T(N), s(static_cast<std::size_t>(N) * N);
    for (int i = 0; i < N; i++) {
        T[i] = std::polar(1.0, 2.0 * std::numbers::pi * modular_internal::currentLogT(i));
        for (int j = 0; j < N; j++)
            s[static_cast<std::size_t>(i) * N + j] = modulartest::S(i, j);
    }
    auto S = [&](int i, int j) { return s[static_cast<std::size_t>(i) * N + j]; };
    Reference r;
    for (int i = 0; i < N; i++)
        for (int j = i; j < N; j++) {
            Complex right = 0.0, U = 0.0;
            for (int k = 0; k < N; k++) {
                right += S(i, k) * T[k] * S(k, j);
                U += S(i, k) * std::conj(S(j, k));
            }
            const double modular = std::abs(S(i, j) * std::conj(T[i] * T[j]) - right);
            const double unitary = std::abs(U - (i == j ? 1.0 : 0.0));
            r.modular = std::max(r.modular, modular);
            r.unitary = std::max(r.unitary, unitary);
            if (modular * modular > 1e-10 || unitary * unitary > 1e-10)
                r.failed.push_back({i, j, right, U});
        }
    return r;
}

PairScan scanned() {
    std::vector<double> logT(getTotalPrimaries());
    for (int i = 0; i < static_cast<int>(logT.size()); i++)
        logT[i] = modular_internal::currentLogT(i);
    const modular_internal::FusionColumns* t = modular_internal::fusionColumns(true, true);
    EXPECT_NE(t, nullptr);
    return t ? modular_internal::scanPairsByCharacters(*t, logT, 400) : PairScan{};
}

void expectPlainSums(const std::string& what) {
    initSMATRIX();
    ASSERT_EQ(ModularOrbitsAvailable(), QueryCFT()) << what;
    const PairScan scan = scanned();
    const Reference plain = plainSums();
    ASSERT_TRUE(scan.applies) << what;
    EXPECT_FALSE(scan.stopped);
    EXPECT_NEAR(scan.largestModular, plain.modular, 1e-12) << what;
    EXPECT_NEAR(scan.largestUnitary, plain.unitary, 1e-12) << what;
    ASSERT_EQ(scan.failed.size(), plain.failed.size()) << what;
    for (std::size_t e = 0; e < plain.failed.size(); e++) {
        const auto &got = scan.failed[e], &want = plain.failed[e];
        EXPECT_EQ(std::make_pair(got.i, got.j), std::make_pair(want.i, want.j)) << what;
        EXPECT_LT(std::abs(got.right - want.right), 1e-12) << what;
        EXPECT_LT(std::abs(got.U - want.U), 1e-12) << what;
    }
}

// Scales S(x, y) for every x on the orbit of a and y on the orbit of b in the packed S (upper
// triangle): S still follows its orbit starts, but its identities fail.
void scaleOrbitPair(int a, int b, double factor) {
    const int N = getTotalPrimaries();
    double* packed = initSMATRIX();
    const long long half = static_cast<long long>(N) * (N + 1) / 2;
    std::set<long long> done;
    for (int x = 0; x < N; x++)
        for (int y = 0; y < N; y++) {
            if (getOrbitInfo(x)->orbit_start != a || getOrbitInfo(y)->orbit_start != b)
                continue;
            const int i = std::min(x, y), j = std::max(x, y);
            const long long p = static_cast<long long>(i) * (2 * N - 1 - i) / 2 + j;
            if (!done.insert(p).second)
                continue;
            packed[p] *= factor;
            packed[half + p] *= factor;
        }
}

class OrbitPairSums : public testing::Test {
protected:
    void SetUp() override { TP = producttest::startProductTest(); }
    void TearDown() override {
        setIntPar("S_matrix maxsize", 400);
        producttest::withdrawProduct(TP);
    }
    void useProduct(const std::vector<V>& factors, const std::vector<V>& currents) {
        resetCoset(TP);
        for (const V& f : factors)
            addTensorFactor(TP, SM_getData(1, f[0], f[1]), f[2]);
        for (V c : currents)
            ASSERT_EQ(addNewCurrent(TP, c.data()), 0);
        ASSERT_EQ(computeTensorSpectrum(TP), 0);
        producttest::makeCurrent(TP);
    }
    TensorProduct* TP = nullptr;
};

// S kept whole (maxsize 400) and S rebuilt from orbit starts (maxsize 0). A1 level 4, A2 level 3
// and A3 level 2 have fixed points; E8 level 2 has no current besides the vacuum.
TEST_F(OrbitPairSums, BlocksAgreeWithThePlainSums) {
    struct Block {
        int type, rank, level;
    };
    for (const Block b : {Block{1, 1, 4}, Block{1, 1, 5}, Block{1, 2, 3}, Block{1, 3, 2},
                          Block{4, 5, 1}, Block{4, 6, 1}, Block{5, 8, 2}})
        for (int maxsize : {400, 0}) {
            setIntPar("S_matrix maxsize", maxsize);
            modulartest::useBlock(b.type, b.rank, b.level);
            expectPlainSums(std::to_string(b.type) + "," + std::to_string(b.rank) + "," +
                            std::to_string(b.level) + " maxsize " + std::to_string(maxsize));
        }
}

// Extended products, with resolved fixed points, and plain products with and without currents.
TEST_F(OrbitPairSums, ProductsAgreeWithThePlainSums) {
    struct Product {
        const char* name;
        std::vector<V> factors, currents;
    };
    const Product products[] = {
        {"su(4)_1 from (A1_2)^2", {{1, 2, 0}, {1, 2, 0}}, {{1, 1}}},
        {"(A1_2)^4 / (J,J,0,0), (0,0,J,J)",
         {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}},
         {{1, 1, 0, 0}, {0, 0, 1, 1}}},
        {"A1_2 x A1_2 / A1_4", {{1, 2, 0}, {1, 2, 0}, {1, 4, 1}}, {{1, 1, 1}}},
        {"A1_3 x A2_2 x A1_4", {{1, 3, 0}, {2, 2, 0}, {1, 4, 0}}, {}},
        {"A1_4 / A1_4", {{1, 4, 0}, {1, 4, 1}}, {}},
        {"A1_8 / J", {{1, 8, 0}}, {{1}}}};
    for (const Product& p : products)
        for (int maxsize : {400, 0}) {
            setIntPar("S_matrix maxsize", maxsize);
            useProduct(p.factors, p.currents);
            expectPlainSums(std::string(p.name) + " maxsize " + std::to_string(maxsize));
        }
}

// An S scaled at a pair of orbits still follows its orbit starts, so that the structure applies:
// it must find the same failing pairs with the same sums as the plain sums.
TEST_F(OrbitPairSums, BrokenSFailsAsInThePlainSums) {
    struct Broken {
        int type, rank, level, a, b;
    };
    for (const Broken w : {Broken{1, 1, 4, 1, 2}, Broken{1, 1, 4, 0, 0}, Broken{1, 2, 3, 0, 4},
                           Broken{1, 3, 2, 1, 1}}) {
        modulartest::useBlock(w.type, w.rank, w.level);
        initSMATRIX();
        const int a = getOrbitInfo(w.a)->orbit_start, b = getOrbitInfo(w.b)->orbit_start;
        scaleOrbitPair(a, b, 1.001);
        const std::string what = std::to_string(w.rank) + "," + std::to_string(w.level);
        expectPlainSums(what);
        EXPECT_FALSE(scanned().failed.empty()) << what;
        CFTChanged();
    }
    useProduct({{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}}, {{1, 1, 0, 0}, {0, 0, 1, 1}});
    initSMATRIX();
    scaleOrbitPair(0, getOrbitInfo(getTotalPrimaries() - 1)->orbit_start, 0.999);
    expectPlainSums("(A1_2)^4");
    EXPECT_FALSE(scanned().failed.empty());
}

// The report of "check modular" on such an S: the failure lines, in their order, and the verdict
// are those of the sums over every field (up to the sign of a printed zero, which rounding
// decides).
TEST_F(OrbitPairSums, ReportOnABrokenSIsTheDirectOne) {
    auto report = [](int fields) {
        modular_internal::setOrbitCheckFields(fields);
        std::vector<char> txt(10000);
        modulartest::reportsOf([&] { *STcheck(txt.data(), 10000) = '\0'; });
        modular_internal::setOrbitCheckFields(1000);
        std::string st = txt.data();
        st = st.substr(0, st.find("Maximal deviation"));
        for (std::size_t at; (at = st.find("-0.0000 ")) != std::string::npos;)
            st.replace(at, 1, " ");
        return std::make_pair(st, getAccuracy());
    };
    modulartest::useBlock(1, 1, 4);
    initSMATRIX();
    scaleOrbitPair(getOrbitInfo(1)->orbit_start, getOrbitInfo(2)->orbit_start, 1.001);
    const auto [direct, directDeviation] = report(1000000);
    const auto [orbits, orbitDeviation] = report(0);
    EXPECT_TRUE(testsupport::contains(direct, "(ST)^3=S^2 failure for (")) << direct;
    EXPECT_TRUE(testsupport::contains(direct, "Unitarity  failure for (")) << direct;
    EXPECT_EQ(orbits, direct);
    EXPECT_NEAR(orbitDeviation, directDeviation, 1e-12);
}

} // namespace
