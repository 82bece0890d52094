// On a large product the Moebius sums of the diagonal sectors take their weights and crosscap
// coefficients from rows of P made factor by factor, equal to the plain ones only to rounding:
// with the route's size bound lowered, every M(a) on every orientifold and every chirality of a
// diagonal sector must be the integers of the plain sums, with and without fixed massless fields
// (whose rows stay plain). On the trivial invariant whole boundary orbits are summed at once from
// the leader's column and the members' charges: each member's sum must be that of its own row.
// Elsewhere one pass over a boundary's unflipped row takes the weights moved onto its labels: it
// must give the sum over the flipped row.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "string/SearchSetup.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using gepnertest::expect;

struct DiagonalCase {
    const char* name;
    std::vector<const char*> commands;
    int stride;         // every stride-th boundary
    bool fixedMassless; // some massless field has no row from the factors
    bool orbits;        // the invariant is trivial and has currents: orbits are summed at once
};

struct Diagonals {
    std::vector<int> moebius, chirality;
};

bool prepared() {
    testing::internal::CaptureStdout();
    const bool ok = initializeOpenString() == 0 && initStandardModelSearch() != nullptr &&
                    InitIntersection() == 0;
    testing::internal::GetCapturedStdout();
    return ok;
}

Diagonals diagonals(int stride) {
    const SearchData* SD = getSearchData();
    Diagonals d;
    testing::internal::CaptureStdout();
    for (int o = 0; o < SD->Ori_eff; o++)
        for (int a = 0; a < SD->Bnd; a += stride) {
            d.moebius.push_back(ComputeMoebiusSum(o, a));
            d.chirality.push_back(getDiagonalChirality(o, a));
        }
    testing::internal::GetCapturedStdout();
    return d;
}

// The massless fields with and without a row from the factors.
void countRows(int* with, int* without) {
    *with = *without = 0;
    for (const intersections::MasslessField& m : intersections::weightedMasslessFields())
        (compPRowFromFactors(m.field) ? *with : *without) += 1;
}

// One weight of no structure per Ishibashi label.
std::vector<std::complex<double>> unstructuredWeights(unsigned& seed) {
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 2001) / 1000.0 - 1.0;
    };
    std::vector<std::complex<double>> weights;
    for (int m = 0; m < TotalIshibashi(); m++)
        weights.emplace_back(next(), next());
    return weights;
}

// The flipped reflection coefficients of boundary a label by label, where a's kept row is made
// from the factors (the boundaries the orbit sums and the moved weights serve); false elsewhere.
bool flippedRow(int a, std::vector<std::complex<double>>& row) {
    bool fromFactors = false;
    crossbound::keptReflectionRow(a, &fromFactors);
    if (!fromFactors)
        return false;
    row.assign(static_cast<std::size_t>(TotalIshibashi()), {});
    for (int m = 0; m < TotalIshibashi(); m++) {
        double re = 0, im = 0;
        getCurrentReflectionCoefficientFlipped(m, a, &re, &im);
        row[static_cast<std::size_t>(m)] = {re, im};
    }
    return true;
}

bool close(std::complex<double> x, std::complex<double> y) {
    return std::abs(x - y) < 1e-9 * (1 + std::abs(x));
}

// Every member's orbit sum against its own flipped row, label by label, with weights of no
// structure, on every orientifold; the number of members the orbit sums gave into summed.
void compareOrbitSums(int stride, int* summed) {
    const SearchData* SD = getSearchData();
    OrientifoldInfo* caller = getCurrentOrientifold();
    unsigned seed = 12345;
    std::vector<std::complex<double>> weights, row;
    std::vector<std::pair<int, std::complex<double>>> members;
    for (int o = 0; o < SD->Ori_eff; o++) {
        setSelectedOrientifold(SD->OI[o]);
        weights = unstructuredWeights(seed);
        for (int a = 0; a < SD->Bnd; a += stride) {
            if (getBoundaryOrbitStart(a) != a || !crossbound::flippedOrbitSums(a, weights, members))
                continue;
            for (const auto& [b, sum] : members) {
                expect(flippedRow(b, row),
                       "no row of " + std::to_string(b));
                std::complex<double> direct;
                for (std::size_t m = 0; m < row.size() && m < weights.size(); m++)
                    direct += row[m] * weights[m];
                expect(close(direct, sum), "orientifold " + std::to_string(o) + ", boundary " +
                                               std::to_string(b) + " of orbit " +
                                               std::to_string(a));
                *summed += b != a;
            }
        }
    }
    setSelectedOrientifold(caller);
}

// Every boundary's flipped row (label by label, where its kept row is made from the factors)
// against weights of no structure, summed as it is and as the unflipped kept row against the
// weights moved onto its labels, on every orientifold.
void compareMovedWeights(int stride) {
    const SearchData* SD = getSearchData();
    OrientifoldInfo* caller = getCurrentOrientifold();
    unsigned seed = 6789;
    std::vector<std::complex<double>> weights, onRows, row;
    int rows = 0;
    for (int o = 0; o < SD->Ori_eff; o++) {
        setSelectedOrientifold(SD->OI[o]);
        weights = unstructuredWeights(seed);
        expect(crossbound::flippedWeights(weights, onRows), "weights not moved");
        for (int a = 0; a < SD->Bnd; a += stride) {
            if (!flippedRow(a, row))
                continue;
            std::complex<double> direct, unflipped;
            for (std::size_t m = 0; m < row.size() && m < weights.size(); m++)
                direct += row[m] * weights[m];
            const std::vector<std::complex<double>>& plain = crossbound::keptReflectionRow(a);
            for (std::size_t n = 0; n < plain.size() && n < onRows.size(); n++)
                unflipped += plain[n] * onRows[n];
            expect(close(direct, unflipped),
                   "orientifold " + std::to_string(o) + ", boundary " + std::to_string(a));
            rows++;
        }
    }
    expect(rows > 0, "no row from the factors: the comparison says nothing");
    setSelectedOrientifold(caller);
}

[[noreturn]] void compareDiagonals(const DiagonalCase& c) {
    maintest::startUp();
    setIntPar("interactive", 0);
    testing::internal::CaptureStdout();
    for (const char* line : c.commands)
        executeCommandLine(line);
    testing::internal::GetCapturedStdout();
    if (!prepared()) {
        std::fputs("intersections not prepared\n", stderr);
        std::exit(1);
    }
    expect(getTotalPrimaries() < 20000, "the plain sums are not the default here");
    const Diagonals plain = diagonals(c.stride);
    int with = 0, without = 0;
    countRows(&with, &without);
    expect(with > 0, "no massless field has a row from the factors");
    expect(c.fixedMassless == (without > 0),
           "massless fields without a row: " + std::to_string(without));
    const int bound = crossbound::setFactorRowMinimum(0);
    // A new generation of the invariant: the weights, sums and bytes are made afresh.
    bulkInvariantChanged();
    expect(prepared(), "intersections not prepared again");
    const Diagonals rows = diagonals(c.stride);
    int summed = 0;
    compareOrbitSums(c.stride, &summed);
    expect(c.orbits == (summed > 0), "members summed with their orbit: " + std::to_string(summed));
    compareMovedWeights(c.stride);
    crossbound::setFactorRowMinimum(bound);
    expect(rows.moebius.size() == plain.moebius.size(), "not the same boundaries");
    int nonZero = 0, chiral = 0;
    for (std::size_t k = 0; k < plain.moebius.size() && k < rows.moebius.size(); k++) {
        expect(rows.moebius[k] == plain.moebius[k],
               "M #" + std::to_string(k) + ": rows " + std::to_string(rows.moebius[k]) +
                   ", plain " + std::to_string(plain.moebius[k]));
        expect(rows.chirality[k] == plain.chirality[k], "chirality #" + std::to_string(k));
        nonZero += plain.moebius[k] != 0;
        chiral += plain.chirality[k] != 0;
    }
    expect(nonZero > 0 && chiral > 0, "no Moebius sum or chirality: the comparison says nothing");
    gepnertest::report();
}

class MoebiusFactorRows : public testing::TestWithParam<DiagonalCase> {};

TEST_P(MoebiusFactorRows, GiveThePlainSums) {
    EXPECT_EXIT(compareDiagonals(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, MoebiusFactorRows,
    testing::Values(DiagonalCase{"NoFixedFields133313", {"build cy 133313"}, 7, false, true},
                    DiagonalCase{"FixedFields12466", {"build cy 12466"}, 1, true, true},
                    DiagonalCase{"SimpleCurrentInvariant133313",
                                 {"build cy 133313", "collect simple_current_invariants",
                                  "select invariant 2"},
                                 1,
                                 false,
                                 false}),
    [](const testing::TestParamInfo<DiagonalCase>& info) { return std::string(info.param.name); });

} // namespace
