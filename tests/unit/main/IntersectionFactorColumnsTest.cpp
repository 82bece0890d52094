// On a large product the plain closed-field sums take a boundary's reflection coefficients from a
// column of the factors' S, equal to the label-by-label ones only to rounding. With the route's
// size bound lowered, every row must be the coefficients, refused exactly for the boundaries some
// current fixes, and every pair of boundaries must give the integers and chiralities of the
// label-by-label sums, on the trivial invariant and on a simple-current one.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"
#include "string/Intersections.h"
#include "string/IntersectionsInternal.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

struct ColumnCase {
    const char* name;
    std::vector<const char*> commands;
    bool trivial;
};

bool prepared() {
    testing::internal::CaptureStdout();
    const bool ok = initializeOpenString() == 0 && InitIntersection() == 0;
    testing::internal::GetCapturedStdout();
    return ok;
}

struct Pairs {
    std::vector<int> I, chir;
};

// Whether a current of the product fixes boundary a's field.
bool fixedBoundary(int a) {
    return getCurrentTensor()->Stabilizers[getBoundaryField(a)]->stab_order != 1;
}

// Every fixed boundary and every fourth of the others.
std::vector<int> sample() {
    std::vector<int> boundaries;
    for (int a = 0; a < TotalBoundaries(); a++)
        if (fixedBoundary(a) || a % 4 == 0)
            boundaries.push_back(a);
    return boundaries;
}

// I(a, b) for every pair of the sample, a major. The partners go in blocks whose rows stay kept
// while every a meets them.
Pairs allPairs(const std::vector<int>& boundaries) {
    const std::size_t n = boundaries.size(), block = 16;
    Pairs p;
    p.I.assign(n * n, 0);
    p.chir.assign(n * n, 0);
    testing::internal::CaptureStdout();
    for (std::size_t first = 0; first < n; first += block)
        for (std::size_t a = 0; a < n; a++)
            for (std::size_t b = first; b < n && b < first + block; b++)
                p.I[a * n + b] =
                    ComputeIntersectionEntry(boundaries[a], boundaries[b], &p.chir[a * n + b]);
    testing::internal::GetCapturedStdout();
    return p;
}

// Every boundary's row against its coefficients label by label; the boundaries with and without a
// row.
void compareRows(int* with, int* without) {
    *with = *without = 0;
    std::vector<std::complex<double>> row;
    for (int a = 0; a < TotalBoundaries(); a++) {
        const bool made = crossbound::reflectionRowFromFactors(a, row);
        expect(made != fixedBoundary(a),
               "row of boundary " + std::to_string(a) + (made ? " made" : " refused"));
        if (!made) {
            (*without)++;
            continue;
        }
        (*with)++;
        expect(static_cast<int>(row.size()) == TotalIshibashi(), "row length");
        for (int m = 0; m < TotalIshibashi() && m < static_cast<int>(row.size()); m++) {
            double re = 0, im = 0;
            getCurrentReflectionCoefficient(m, a, &re, &im);
            const std::complex<double> z(re, im), r = row[static_cast<std::size_t>(m)];
            expect(std::abs(z - r) < 1e-12 * (1 + std::abs(z)),
                   "R(" + std::to_string(m) + "," + std::to_string(a) + ")");
        }
    }
}

[[noreturn]] void compareSums(const ColumnCase& c) {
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
    expect(intersections::intersect_fcn == ComputeIntersectionWithoutOrbits, "not the plain sums");
    expect(((*getCurrentBulk())->trivial == 1) == c.trivial, "not the invariant meant");
    const std::vector<int> boundaries = sample();
    const Pairs plain = allPairs(boundaries);
    const int bound = crossbound::setFactorRowMinimum(0);
    // A new generation of the invariant: the sums and kept rows are made afresh.
    bulkInvariantChanged();
    expect(prepared(), "intersections not prepared again");
    int with = 0, without = 0;
    compareRows(&with, &without);
    expect(with > 0 && without > 0, "boundaries with a row " + std::to_string(with) + ", without " +
                                        std::to_string(without));
    const Pairs columns = allPairs(boundaries);
    crossbound::setFactorRowMinimum(bound);
    int nonZero = 0, chiral = 0, mixed = 0;
    const std::size_t n = boundaries.size();
    for (std::size_t k = 0; k < plain.I.size() && k < columns.I.size(); k++) {
        const int a = boundaries[k / n], b = boundaries[k % n];
        const std::string pair = "(" + std::to_string(a) + "," + std::to_string(b) + ")";
        expect(columns.I[k] == plain.I[k], "I" + pair + ": columns " +
                                               std::to_string(columns.I[k]) + ", plain " +
                                               std::to_string(plain.I[k]));
        expect(columns.chir[k] == plain.chir[k], "chirality" + pair);
        nonZero += plain.I[k] != 0;
        chiral += plain.chir[k] != 0;
        mixed += plain.chir[k] != 0 && fixedBoundary(a) != fixedBoundary(b);
    }
    expect(columns.I.size() == plain.I.size(), "not the same pairs");
    expect(nonZero > 0 && chiral > 0 && mixed > 0,
           "no chiral pair of a fixed and an unfixed boundary: the comparison says nothing");
    gepnertest::report();
}

class IntersectionFactorColumns : public testing::TestWithParam<ColumnCase> {};

TEST_P(IntersectionFactorColumns, GiveTheLabelByLabelIntegers) {
    EXPECT_EXIT(compareSums(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gepner, IntersectionFactorColumns,
    testing::Values(ColumnCase{"Trivial12466", {"set Use_orbits 0", "build cy 12466"}, true},
                    ColumnCase{"SimpleCurrentInvariant12466",
                               {"set Use_orbits 0", "build cy 12466",
                                "collect simple_current_invariants", "select invariant 2"},
                               false}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

} // namespace
