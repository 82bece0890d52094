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
// Rows the relaxation may add; a full table replaces its oldest cut.
constexpr int MaxCuts = 64;
// Multiply-adds the relaxation may spend before the narrowing has earned them.
constexpr double StartCredit = 5e7;
constexpr double Big = 2147483647.0;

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
    if (loopRows == 0 ||
        static_cast<long long>(3 * ED->IndEq + MaxCuts) * (Ncol + 1) > MaxTableEntries)
        return;
    std::vector<double> rows; // row-major while they are collected
    margin.clear();
    size.clear();
    // Loop part of a row times f, with its magnitude over the box.
    auto addLoopPart = [&](const double* row, double f, double slack, double extent) {
        double mag = extent;
        for (int k = 0; k < Ncol; k++) {
            const double a = determined[static_cast<std::size_t>(k)] ? 0.0 : f * row[k];
            rows.push_back(a);
            mag += std::fabs(a) * largest(Min[k], Max[k]);
        }
        margin.push_back(slack + RoundingAllowance * (mag + 1.0));
        size.push_back(mag);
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
    pivots = loopRows;
    base = R = static_cast<int>(margin.size());
    stride = base + MaxCuts;
    const std::size_t st = static_cast<std::size_t>(stride);
    margin.resize(st, 0.0);
    size.resize(st, 0.0);
    coeff.assign(n * st, 0.0);
    for (int r = 0; r < R; r++)
        for (int k = 0; k < Ncol; k++)
            coeff[static_cast<std::size_t>(k) * st + r] = rows[static_cast<std::size_t>(r) * n + k];
    boxMin.assign(Min, Min + Ncol);
    boxMax.assign(Max, Max + Ncol);
    least.assign((n + 1) * st, 0.0);
    for (int r = 0; r < R; r++)
        sumLeast(r);
    outer.assign(n * st, 0.0);
    valid = 0;
    lastLevel = -1;
    nextCut = cutCount = 0;
    credit = StartCredit;
    startRelaxation();
    on = true;
}

// least[k][r] for every level k: the minimum of row r over the levels from k on.
void LoopPruning::sumLeast(int r) {
    const std::size_t st = static_cast<std::size_t>(stride);
    least[static_cast<std::size_t>(Ncol) * st + r] = 0.0;
    for (int k = Ncol - 1; k >= 0; k--) {
        const double a = coeff[static_cast<std::size_t>(k) * st + r];
        const double low = a == 0.0 ? 0.0 : std::min(a * boxMin[k], a * boxMax[k]);
        least[static_cast<std::size_t>(k) * st + r] =
            least[static_cast<std::size_t>(k + 1) * st + r] + low;
    }
}

void LoopPruning::sumOuterLevels(int index, const int* Loop) {
    const std::size_t st = static_cast<std::size_t>(stride);
    // The levels before `valid` have not moved since their sums were formed.
    for (int k = valid + 1; k <= index; k++) {
        const double x = Loop[k - 1];
        const double* a = coeff.data() + static_cast<std::size_t>(k - 1) * st;
        const double* from = outer.data() + static_cast<std::size_t>(k - 1) * st;
        double* to = outer.data() + static_cast<std::size_t>(k) * st;
        for (int r = 0; r < R; r++)
            to[r] = from[r] + a[r] * x;
    }
    valid = index;
}

void LoopPruning::rangeFromRows(int index, double* low, double* high) const {
    const std::size_t st = static_cast<std::size_t>(stride);
    const double* a = coeff.data() + static_cast<std::size_t>(index) * st;
    const double* out = outer.data() + static_cast<std::size_t>(index) * st;
    const double* in = least.data() + static_cast<std::size_t>(index + 1) * st;
    // Rounding to whole numbers is monotone, so it may follow the least and largest quotient.
    double up = Big;
    double down = -Big;
    bool none = false;
    for (int r = 0; r < R; r++) {
        const double room = margin[static_cast<std::size_t>(r)] - out[r] - in[r];
        if (a[r] > 0.0)
            up = std::min(up, room / a[r]);
        else if (a[r] < 0.0)
            down = std::max(down, room / a[r]);
        else
            none = none || room < 0.0;
    }
    *high = std::min(*high, std::floor(std::clamp(up, -Big, Big)));
    *low = std::max(*low, std::ceil(std::clamp(down, -Big, Big)));
    if (none)
        *low = *high + 1.0;
}

void LoopPruning::narrow(int index, const int* Loop, int* lo, int* hi) {
    sumOuterLevels(index, Loop);
    // The loops fetch a level's range again before they move it; only a deeper level than the
    // previous call's is a node not seen before.
    const bool fresh = index > lastLevel;
    lastLevel = index;
    credit += R;
    double low = *lo;
    double high = *hi;
    rangeFromRows(index, &low, &high);
    // A node whose box the relaxation proves empty ends its whole subtree, and the cut it leaves
    // ends others like it. The relaxation spends at most the work the narrowing has done.
    if (low <= high && fresh && credit > 0.0 && relaxationEmpty(index, Loop)) {
        low = high + 1.0;
        // Its ancestors at doubling distances may be empty as well: the cut of the highest one
        // ends the levels in between as the loops carry outward.
        for (int step = 1; index - step >= 0 && relaxationEmpty(index - step, Loop); step *= 2) {
        }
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

void LoopPruning::forget() {
    valid = 0;
    lastLevel = -1;
}

// The relaxation over the columns that have a range and reach a row of a determined variable;
// the others are constants of its rows. Off when its tableau would be too large.
void LoopPruning::startRelaxation() {
    const std::size_t st = static_cast<std::size_t>(stride);
    lpColumns.clear();
    for (int k = 0; k < Ncol; k++) {
        const double* a = coeff.data() + static_cast<std::size_t>(k) * st;
        if (boxMin[k] < boxMax[k] && std::any_of(a, a + pivots, [](double v) { return v != 0.0; }))
            lpColumns.push_back(k);
    }
    const std::size_t n = lpColumns.size();
    relaxing = n > 0 && static_cast<long long>(pivots) * static_cast<long long>(n + pivots) <=
                            MaxTableEntries / 4;
    if (!relaxing)
        return;
    std::vector<double> A(static_cast<std::size_t>(pivots) * n);
    std::vector<double> b(static_cast<std::size_t>(pivots));
    for (int r = 0; r < pivots; r++) {
        double c = margin[static_cast<std::size_t>(r)];
        for (int k = 0; k < Ncol; k++)
            if (boxMin[k] >= boxMax[k])
                c -= coeff[static_cast<std::size_t>(k) * st + r] * boxMin[k];
        b[static_cast<std::size_t>(r)] = c;
        for (std::size_t c2 = 0; c2 < n; c2++)
            A[static_cast<std::size_t>(r) * n + c2] =
                coeff[static_cast<std::size_t>(lpColumns[c2]) * st + r];
    }
    relaxation.start(pivots, static_cast<int>(n), A.data(), b.data());
    lpLower.resize(n);
    lpUpper.resize(n);
}

// The relaxation of the node at `level` of the current path: the levels before it at their
// values, the others anywhere in the box, the rows of the determined variables.
bool LoopPruning::relaxationEmpty(int level, const int* Loop) {
    if (!relaxing)
        return false;
    for (std::size_t c = 0; c < lpColumns.size(); c++) {
        const int k = lpColumns[c];
        lpLower[c] = k < level ? Loop[k] : boxMin[static_cast<std::size_t>(k)];
        lpUpper[c] = k < level ? Loop[k] : boxMax[static_cast<std::size_t>(k)];
    }
    const bool none = relaxation.empty(lpLower.data(), lpUpper.data(), multipliers);
    // Work that ended a subtree has paid for itself.
    if (none && addCut(level, Loop))
        return true;
    credit -= static_cast<double>(relaxation.cost());
    return false;
}

// The combination of the rows by the multipliers, as a row of its own with its own allowance;
// kept when it shows the node at `level` empty under the safe rounding of the narrowing.
bool LoopPruning::addCut(int level, const int* Loop) {
    const std::size_t st = static_cast<std::size_t>(stride);
    scratch.assign(static_cast<std::size_t>(Ncol), 0.0);
    double slack = 0.0;
    double extent = 0.0;
    for (int r = 0; r < pivots; r++) {
        const double y = multipliers[static_cast<std::size_t>(r)];
        if (y == 0.0)
            continue;
        slack += y * margin[static_cast<std::size_t>(r)];
        extent += y * size[static_cast<std::size_t>(r)];
        for (int k = 0; k < Ncol; k++)
            scratch[static_cast<std::size_t>(k)] += y * coeff[static_cast<std::size_t>(k) * st + r];
    }
    const bool appended = R < stride;
    const int r = appended ? R++ : base + nextCut++ % MaxCuts;
    double mag = extent;
    for (int k = 0; k < Ncol; k++) {
        coeff[static_cast<std::size_t>(k) * st + r] = scratch[static_cast<std::size_t>(k)];
        mag += std::fabs(scratch[static_cast<std::size_t>(k)]) * largest(boxMin[k], boxMax[k]);
    }
    margin[static_cast<std::size_t>(r)] = slack + RoundingAllowance * (mag + 1.0);
    size[static_cast<std::size_t>(r)] = mag;
    sumLeast(r);
    outer[static_cast<std::size_t>(r)] = 0.0;
    for (int k = 1; k <= valid; k++)
        outer[static_cast<std::size_t>(k) * st + r] =
            outer[static_cast<std::size_t>(k - 1) * st + r] +
            coeff[static_cast<std::size_t>(k - 1) * st + r] * Loop[k - 1];
    const double lowest = outer[static_cast<std::size_t>(level) * st + r] +
                          least[static_cast<std::size_t>(level) * st + r];
    if (lowest > margin[static_cast<std::size_t>(r)]) {
        cutCount++;
        return true;
    }
    if (appended)
        R--; // a valid row, but not worth its time
    return false;
}

} // namespace equations_internal
