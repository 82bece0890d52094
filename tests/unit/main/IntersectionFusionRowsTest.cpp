// Rows of intersections read off fusion must be the integers the closed-field sums give, pair by
// pair, with and without the orbit method and with fixed fields in the product (as leaders and as
// partners; only pairs of two fixed fields are left to the sums, but for the last copy of a
// partner's labels, which their total gives); and the closed form of an N=2 minimal model's fusion
// must be its Verlinde sum.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "string/IntersectionsSparse.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

struct RowCase {
    const char* name;
    std::vector<const char*> commands;
    std::vector<int> leaders;
    int fixedLeaders; // the first fixed fields taken as leaders as well; some exist when positive
};

void build(const std::vector<const char*>& commands, bool sums = true) {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line : commands)
        executeCommandLine(line);
    const bool built = !sums || InitIntersection() == 0;
    testing::internal::GetCapturedStdout();
    if (!built) {
        std::fputs("intersections not prepared\n", stderr);
        std::exit(1);
    }
}

// The closed-field sums, counted: open pairs derived from their copies' total do not call them.
int SumsCalls = 0;
int countedSums(int a, int b, int* chir) {
    SumsCalls++;
    return ComputeIntersectionEntry(a, b, chir);
}

[[noreturn]] void compareRows(const RowCase& c) {
    build(c.commands);
    expect(intersections::fusionRowsApply(), "the route does not apply");
    const int B = getTotalPrimaries();
    UnfixedFusion fusion(getCurrentTensor());
    std::vector<int> leaders = c.leaders;
    for (int f = 0, n = 0; f < B && n < c.fixedLeaders; f++)
        if (fusion.fixed(f)) {
            leaders.push_back(f);
            n++;
        }
    int compared = 0, chiral = 0, withFixed = 0, open = 0;
    SumsCalls = 0;
    for (int a : leaders) {
        intersections::FusionRow row;
        expect(intersections::fusionRow(a, row), "no row for " + std::to_string(a));
        for (int b = 0; b < B && !row.open.empty(); b++) {
            const std::string pair = "(" + std::to_string(a) + "," + std::to_string(b) + ")";
            const bool bothFixed = fusion.fixed(a) && fusion.fixed(b);
            expect(bothFixed == (row.open[static_cast<std::size_t>(b)] != 0),
                   "open" + pair + " " + std::to_string(row.open[static_cast<std::size_t>(b)]));
            int chir = 0;
            const int I = ComputeIntersectionEntry(a, b, &chir);
            if (bothFixed) {
                int chirOpen = 0;
                const int fromSums =
                    intersections::openIntersection(row, b, &chirOpen, countedSums);
                expect(I == fromSums && chir == chirOpen,
                       "open" + pair + ": sums " + std::to_string(I) + ", " +
                           std::to_string(fromSums) + " chirality " + std::to_string(chir) + ", " +
                           std::to_string(chirOpen));
                open++;
                continue;
            }
            const int fromRow = row.ab[static_cast<std::size_t>(b)];
            const int chirRow = fromRow - row.ba[static_cast<std::size_t>(b)];
            expect(I == fromRow, "I" + pair + ": sums " + std::to_string(I) + ", fusion " +
                                     std::to_string(fromRow));
            expect(chir == chirRow, "chirality" + pair + ": sums " + std::to_string(chir) +
                                        ", fusion " + std::to_string(chirRow));
            compared++;
            chiral += chir != 0;
            withFixed += (fusion.fixed(a) || fusion.fixed(b)) && I != 0;
        }
    }
    expect(compared > 0 && chiral > 0, "no chiral pair: the comparison says nothing");
    expect((c.fixedLeaders > 0) == (withFixed > 0),
           "non-zero pairs with a fixed field: " + std::to_string(withFixed));
    // Every fixed label has two copies here: the second is read off the total.
    expect(SumsCalls * 2 == open,
           "open pairs " + std::to_string(open) + ", sums called " + std::to_string(SumsCalls));
    gepnertest::report();
}

class FusionRows : public testing::TestWithParam<RowCase> {};

TEST_P(FusionRows, EqualTheClosedFieldSums) {
    EXPECT_EXIT(compareRows(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, FusionRows,
    testing::Values(
        RowCase{"Plain133313", {"set Use_orbits 0", "build cy 133313"}, {0, 76, 129}, 0},
        RowCase{"Orbits133313", {"build cy 133313"}, {0, 76, 129}, 0},
        RowCase{"Orbits6666", {"build cy 6666"}, {0, 129, 2753, 5000}, 2}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// N_xy^z of one block for every z by its Verlinde sum, read off the block's S.
class Verlinde {
public:
    explicit Verlinde(SpectrumData* sd) : n(sd->Nprimaries), S(static_cast<std::size_t>(n * n)) {
        for (int p = 0; p < n; p++)
            for (int q = 0; q < n; q++) {
                double re = 0, im = 0;
                SM_getS(sd, p, q, &re, &im);
                S[static_cast<std::size_t>(p * n + q)] = {re, im};
            }
    }
    std::vector<int> row(int x, int y) const {
        std::vector<std::complex<double>> w(static_cast<std::size_t>(n));
        for (int i = 0; i < n; i++)
            w[static_cast<std::size_t>(i)] = s(x, i) * s(y, i) / s(0, i);
        std::vector<int> N(static_cast<std::size_t>(n));
        for (int z = 0; z < n; z++) {
            std::complex<double> sum;
            for (int i = 0; i < n; i++)
                sum += w[static_cast<std::size_t>(i)] * std::conj(s(z, i));
            N[static_cast<std::size_t>(z)] = static_cast<int>(std::lround(sum.real()));
        }
        return N;
    }

private:
    std::complex<double> s(int p, int q) const { return S[static_cast<std::size_t>(p * n + q)]; }
    int n;
    std::vector<std::complex<double>> S;
};

// Every coefficient of a sample of pairs (x, y), for the factors of odd and even level (the latter
// with the factor's own fixed points).
[[noreturn]] void compareMinimalFusion(const char* product) {
    build({product}, false);
    TensorProduct* TP = getCurrentTensor();
    UnfixedFusion fusion(TP);
    int terms = 0, multiple = 0;
    std::vector<int> levels;
    for (int k = 1; k < TP->NTensor; k++) {
        SpectrumData* sd = getTensorFactor(TP, k);
        expect(sd->type == 27, "factor " + std::to_string(k) + " is no N=2 minimal model");
        // One factor per level.
        if (std::find(levels.begin(), levels.end(), sd->level) != levels.end())
            continue;
        levels.push_back(sd->level);
        const int n = sd->Nprimaries;
        const Verlinde V(sd);
        // About 150 pairs per factor, spread over its fields.
        for (int x = 0; x < n; x += std::max(1, n / 12))
            for (int y = 0; y < n; y += std::max(1, n / 13)) {
                const FusionSupport* support = fusion.factorSupport(k, x, y);
                expect(support != nullptr, "no support");
                if (!support)
                    continue;
                std::vector<int> closed(static_cast<std::size_t>(n), 0);
                for (const auto& [z, N] : *support)
                    closed[static_cast<std::size_t>(z)] = N;
                const std::vector<int> sums = V.row(x, y);
                for (int z = 0; z < n; z++) {
                    expect(sums[static_cast<std::size_t>(z)] == closed[static_cast<std::size_t>(z)],
                           "N_" + std::to_string(x) + "," + std::to_string(y) + "^" +
                               std::to_string(z) + " of factor " + std::to_string(k));
                    terms += sums[static_cast<std::size_t>(z)] != 0;
                }
                multiple += support->size() > 1;
            }
    }
    expect(terms > 0 && multiple > 0, "only simple-current products were compared");
    gepnertest::report();
}

TEST(MinimalModelFusion, ClosedFormIsTheVerlindeSum) {
    EXPECT_EXIT(compareMinimalFusion("build cy 133313"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(compareMinimalFusion("build cy 6666"), testing::ExitedWithCode(0), "");
}

} // namespace
