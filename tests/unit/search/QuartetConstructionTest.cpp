// The quartet construction on the hand-made context of QuartetTestSupport.h, whose triplets,
// quartets and profiles are worked out by hand.
#include "QuartetTestSupport.h"
#include "TestSupport.h"

#include "boundary/CrossBound.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/Quartets.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using quartettest::Bnd;
using quartettest::HandContext;
using quartettest::Image;

struct Quartet {
    std::array<int, 4> abcd;
    int type;
    double rhs;
};

class Construction : public testing::Test {
protected:
    void SetUp() override {
        quartettest::registerQuartetParameters();
        initializeZNX_SearchSM();
        OI.Tension = 1.0;
        OI.ConjugatesAvailable = OI.OrientifoldNr;
        OI.Conjugates.reserve(Bnd);
        for (int x = 0; x < Bnd; x++) {
            OI.Conjugates[x] = Image[static_cast<std::size_t>(x)];
            usable[static_cast<std::size_t>(x)] = x;
        }
        list[0] = &OI;
        SD.OI = list.data();
        SD.Ori = SD.Ori_eff = 1;
        SD.Bnd = SD.bndcnt = Bnd;
        SD.InverseBoundaryMap = usable.data();
        quartet::SearchState& S = quartet::state();
        S.SD = &SD;
        S.OrientifoldStatistics.assign(quartet::StatPerOrientifold, 0);
        S.TypeList.fill(-1);
        S.BasicTypesOnly = 0;
        quartet::setQuartetContext(&context);
    }
    void TearDown() override {
        quartet::setQuartetContext(nullptr);
        quartet::freeIntersectionPairs();
        quartet::state().SD = nullptr;
        quartet::state().Quartets.clear();
        quartet::state().RHSs.clear();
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
    OrientifoldInfo OI;
    std::array<OrientifoldInfo*, 1> list{};
    std::array<int, Bnd> usable{};
    SearchData SD;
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

} // namespace
