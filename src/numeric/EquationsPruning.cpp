// Narrowing of the loop ranges of the bounded integer search by the rows the determined
// variables must satisfy.
//
// A candidate is accepted only when every determined variable comes out a non-negative whole
// number. Each row used here reads L(x) + Σ d_v·x_v = 0, with L over the loop columns (the
// constant among them) and the d_v of the determined variables all of one sign, made
// non-negative; an accepted candidate then has L(x) ≤ m, m the slack that the rounding of the
// determined values leaves. When even the least value of L over a subtree (outer levels at
// their values, inner levels anywhere in their box) exceeds m, no candidate of the subtree is
// accepted, and the range of the level is cut to the values that may still lead to one. Only
// candidates the check would reject are skipped, so the accepted ones and their order stay
// those of the full loops.
#include "numeric/EquationsInternal.h"
#include "numeric/MathUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace equations_internal {

namespace {

// Relative allowance for the roundings of the row reduction and of sums of a few thousand
// products, far above their worst case.
constexpr double RoundingAllowance = 1e-9;
// Each level-major table holds at most this many doubles; a larger system runs unpruned.
constexpr long long MaxTableEntries = 1LL << 25;

double largest(int a, int b) {
    return std::max(std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)));
}

} // namespace

void LoopPruning::start(EquationData* ED, const int* VarsFromEqs, const int* Min, const int* Max) {
    on = false;
    Ncol = ED->Ncol;
    const std::size_t n = static_cast<std::size_t>(Ncol);
    std::vector<char> determined(n, 0);
    std::vector<int> pivotRows;
    for (int b = 0; b < ED->IndEq; b++)
        if (VarsFromEqs[b] >= 0) {
            determined[static_cast<std::size_t>(VarsFromEqs[b])] = 1;
            pivotRows.push_back(b);
        }
    const int loopRows = static_cast<int>(pivotRows.size());
    if (loopRows == 0 || static_cast<long long>(2 * ED->IndEq) * (Ncol + 1) > MaxTableEntries)
        return;
    std::vector<double> rows; // row-major while they are collected
    margin.clear();
    // Loop part of a row times f, with its magnitude over the box.
    auto addLoopPart = [&](const double* row, double f, double slack, double extent) {
        double mag = extent;
        for (int k = 0; k < Ncol; k++) {
            const double a = determined[static_cast<std::size_t>(k)] ? 0.0 : f * row[k];
            rows.push_back(a);
            mag += std::fabs(a) * largest(Min[k], Max[k]);
        }
        margin.push_back(slack + RoundingAllowance * (mag + 1.0));
        return mag;
    };
    // The optimised rows, each scaled to coefficient 1 at the variable it determines: that
    // variable is -L(x) and must not fall below -Tolerance. Its magnitude bounds the variable.
    std::vector<double> reach(n, 0.0);
    const double* opt = ED->OptimizedEquations.X;
    for (int b : pivotRows) {
        const double* r = opt + static_cast<long long>(b) * Ncol;
        const int v = VarsFromEqs[b];
        reach[static_cast<std::size_t>(v)] = addLoopPart(r, 1.0 / r[v], 2.0 * Tolerance, 0.0);
    }
    // The independent rows they were reduced from: each optimised row holds within
    // |pivot|·Tolerance at an accepted candidate, and a combination of them within the sum of
    // its determined coefficients times Tolerance.
    for (int i = 0; i < ED->IndEq; i++) {
        const double* e = independentRow(ED, i);
        int sign = 0;
        bool mixed = false;
        double dsum = 0.0;
        double extent = 0.0;
        for (int k = 0; k < Ncol - 1; k++) {
            if (!determined[static_cast<std::size_t>(k)] || e[k] == 0.0)
                continue;
            const int s = e[k] > 0.0 ? 1 : -1;
            mixed = mixed || (sign != 0 && s != sign);
            sign = s;
            dsum += std::fabs(e[k]);
            extent += std::fabs(e[k]) * reach[static_cast<std::size_t>(k)];
        }
        if (mixed)
            continue;
        // Without determined columns the row bounds L from both sides.
        for (int side : {1, -1})
            if (sign == 0 || side == sign)
                addLoopPart(e, side, 2.0 * Tolerance * dsum, extent);
    }
    R = static_cast<int>(margin.size());
    const std::size_t rn = static_cast<std::size_t>(R);
    coeff.assign(n * rn, 0.0);
    for (int r = 0; r < R; r++)
        for (int k = 0; k < Ncol; k++)
            coeff[static_cast<std::size_t>(k) * rn + r] = rows[static_cast<std::size_t>(r) * n + k];
    least.assign((n + 1) * rn, 0.0);
    for (int k = Ncol - 1; k >= 0; k--)
        for (int r = 0; r < R; r++) {
            const double a = coeff[static_cast<std::size_t>(k) * rn + r];
            const double low = a == 0.0 ? 0.0 : std::min(a * Min[k], a * Max[k]);
            least[static_cast<std::size_t>(k) * rn + r] =
                least[static_cast<std::size_t>(k + 1) * rn + r] + low;
        }
    outer.assign(n * rn, 0.0);
    valid = 0;
    on = true;
}

void LoopPruning::narrow(int index, const int* Loop, int* lo, int* hi) {
    const std::size_t rn = static_cast<std::size_t>(R);
    // The levels before `valid` have not moved since their sums were formed.
    for (int k = valid + 1; k <= index; k++) {
        const double x = Loop[k - 1];
        const double* a = coeff.data() + static_cast<std::size_t>(k - 1) * rn;
        const double* from = outer.data() + static_cast<std::size_t>(k - 1) * rn;
        double* to = outer.data() + static_cast<std::size_t>(k) * rn;
        for (int r = 0; r < R; r++)
            to[r] = from[r] + a[r] * x;
    }
    valid = index;
    const double* a = coeff.data() + static_cast<std::size_t>(index) * rn;
    const double* out = outer.data() + static_cast<std::size_t>(index) * rn;
    const double* in = least.data() + static_cast<std::size_t>(index + 1) * rn;
    constexpr double Big = 2147483647.0;
    double low = *lo;
    double high = *hi;
    for (int r = 0; r < R && low <= high; r++) {
        const double room = margin[static_cast<std::size_t>(r)] - out[r] - in[r];
        if (a[r] > 0.0)
            high = std::min(high, std::floor(std::clamp(room / a[r], -Big, Big)));
        else if (a[r] < 0.0)
            low = std::max(low, std::ceil(std::clamp(room / a[r], -Big, Big)));
        else if (room < 0.0)
            low = high + 1.0;
    }
    if (low <= high) {
        *lo = static_cast<int>(low);
        *hi = static_cast<int>(high);
    } else if (*lo > std::numeric_limits<int>::min()) {
        *hi = *lo - 1; // empty: the loops carry on outward
    } else {
        *lo = *hi + 1;
    }
}

} // namespace equations_internal
