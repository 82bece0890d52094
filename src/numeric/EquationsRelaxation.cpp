// The linear relaxation of a box under rows A·x ≤ b: a dense bounded-variable simplex that
// minimises the total violation of the rows. A positive minimum proves the box empty, and the
// prices of the rows at the optimum are the non-negative multipliers of a single row that shows
// it on its own. The caller re-checks that row with its own safe rounding, so a slip of this
// floating-point solver costs a missed cut, never a lost solution.
//
// The basis stays from one box to the next: the boxes of a search differ in a few columns, and
// a few pivots usually repair the basis the previous box left. The inverse of the basis is kept
// explicitly (rows × rows), and columns are formed from it only when they are needed, so a
// pivot costs in proportion to the columns that still have a range.
#include "numeric/EquationsInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace equations_internal {

namespace {

// v·w over n entries, in four running sums.
double dot(const double* v, const double* w, std::size_t n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += v[k] * w[k];
        s1 += v[k + 1] * w[k + 1];
        s2 += v[k + 2] * w[k + 2];
        s3 += v[k + 3] * w[k + 3];
    }
    for (; k < n; k++)
        s0 += v[k] * w[k];
    return (s0 + s1) + (s2 + s3);
}

constexpr double PivotTolerance = 1e-9;
constexpr double PriceTolerance = 1e-9;
constexpr double FeasibilityTolerance = 1e-9;
constexpr double Infinite = std::numeric_limits<double>::infinity();
// Pivots after which the search starts again from the basis of the slacks, so that rounding in
// the inverse cannot pile up.
constexpr int PivotsPerRefresh = 2000;

} // namespace

void BoxRelaxation::start(int m, int n, const double* A, const double* b) {
    rows = m;
    structural = n;
    cols = n + m; // x, then a slack per row
    const std::size_t M = static_cast<std::size_t>(m);
    const std::size_t N = static_cast<std::size_t>(cols);
    columns.assign(static_cast<std::size_t>(n) * M, 0.0);
    for (std::size_t i = 0; i < M; i++)
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); j++)
            columns[j * M + i] = A[i * static_cast<std::size_t>(n) + j];
    bound.assign(b, b + m);
    lower.assign(N, 0.0);
    upper.assign(N, Infinite);
    value.assign(N, 0.0);
    basic.assign(M, 0);
    isBasic.assign(N, 0);
    inverse.assign(M * M, 0.0);
    beta.assign(M, 0.0);
    alpha.assign(M, 0.0);
    price.assign(M, 0.0);
    reduced.assign(N, 0.0);
    fresh = false;
}

// The basis of the slacks, whose inverse is the unit matrix.
void BoxRelaxation::refresh() {
    const std::size_t M = static_cast<std::size_t>(rows);
    std::fill(isBasic.begin(), isBasic.end(), 0);
    std::fill(inverse.begin(), inverse.end(), 0.0);
    for (int i = 0; i < rows; i++) {
        inverse[static_cast<std::size_t>(i) * M + i] = 1.0;
        basic[i] = structural + i;
        isBasic[static_cast<std::size_t>(structural + i)] = 1;
    }
    for (int j = 0; j < structural; j++)
        value[j] = clamped(j, value[j]);
    pivotsSinceRefresh = 0;
    fresh = true;
    basicValues();
}

// beta = B⁻¹·(b - N·x_N) over the non-basic columns.
void BoxRelaxation::basicValues() {
    const std::size_t M = static_cast<std::size_t>(rows);
    std::vector<double>& rhs = alpha;
    std::copy(bound.begin(), bound.end(), rhs.begin());
    for (int j = 0; j < cols; j++) {
        if (isBasic[j] || value[j] == 0.0)
            continue;
        if (j >= structural) {
            rhs[static_cast<std::size_t>(j - structural)] -= value[j];
            continue;
        }
        const double* a = columns.data() + static_cast<std::size_t>(j) * M;
        for (std::size_t i = 0; i < M; i++)
            rhs[i] -= a[i] * value[j];
    }
    applyInverse(rhs.data(), beta.data());
    work += static_cast<long long>(rows) * cols;
}

// out = B⁻¹·v.
void BoxRelaxation::applyInverse(const double* v, double* out) {
    const std::size_t M = static_cast<std::size_t>(rows);
    for (std::size_t i = 0; i < M; i++)
        out[i] = dot(inverse.data() + i * M, v, M);
    work += static_cast<long long>(rows) * rows;
}

double BoxRelaxation::clamped(int j, double v) const {
    return std::clamp(v, lower[j], upper[j]);
}

// alpha = B⁻¹·(column j).
void BoxRelaxation::formColumn(int j) {
    const std::size_t M = static_cast<std::size_t>(rows);
    if (j >= structural) {
        const std::size_t r = static_cast<std::size_t>(j - structural);
        for (std::size_t i = 0; i < M; i++)
            alpha[i] = inverse[i * M + r];
        return;
    }
    applyInverse(columns.data() + static_cast<std::size_t>(j) * M, alpha.data());
}

// New bounds of the structural columns. A non-basic column outside its new range moves to its
// edge and the basic values follow; one inside stays where it is (the steps allow a non-basic
// value between its bounds), so a point that meets the rows and the new box costs no pivot.
void BoxRelaxation::setBox(const double* l, const double* u) {
    open.clear();
    moves.clear();
    for (int j = 0; j < structural; j++) {
        if (l[j] < u[j])
            open.push_back(j);
        if (lower[j] == l[j] && upper[j] == u[j])
            continue;
        lower[j] = l[j];
        upper[j] = u[j];
        if (isBasic[j] || !fresh)
            continue;
        const double target = clamped(j, value[j]);
        if (target != value[j])
            moves.emplace_back(j, target - value[j]);
        value[j] = target;
    }
    for (int i = 0; i < rows; i++)
        open.push_back(structural + i);
    // A few moves are cheaper one column at a time than all values afresh.
    if (static_cast<long long>(moves.size()) * rows > cols) {
        basicValues();
        return;
    }
    for (const auto& [j, delta] : moves) {
        formColumn(j);
        for (int i = 0; i < rows; i++)
            beta[i] -= delta * alpha[static_cast<std::size_t>(i)];
    }
}

bool BoxRelaxation::empty(const double* l, const double* u, std::vector<double>& y) {
    work = 0;
    setBox(l, u);
    if (!fresh || pivotsSinceRefresh > PivotsPerRefresh)
        refresh();
    const int limit = 60 * rows + 100;
    for (int it = 0; it < limit; it++) {
        if (!priceRows())
            return false; // every row met: the box has points
        const int j = entering(it > limit / 2);
        if (j < 0)
            return certificate(y);
        if (!step(j))
            break;
    }
    fresh = false; // perhaps cycling: start afresh next time
    return false;
}

// The phase costs of the basic values (-1 below their range, +1 above) and the row prices they
// give; false when no basic value is out of range.
bool BoxRelaxation::priceRows() {
    const std::size_t M = static_cast<std::size_t>(rows);
    std::fill(price.begin(), price.end(), 0.0);
    bool any = false;
    for (std::size_t i = 0; i < M; i++) {
        const int k = basic[i];
        double c = 0.0;
        if (beta[i] < lower[k] - FeasibilityTolerance)
            c = 1.0;
        else if (beta[i] > upper[k] + FeasibilityTolerance)
            c = -1.0;
        if (c == 0.0)
            continue;
        any = true;
        const double* b = inverse.data() + i * M;
        for (std::size_t r = 0; r < M; r++)
            price[r] += c * b[r];
        work += rows;
    }
    return any;
}

double BoxRelaxation::reducedCost(int j) const {
    const std::size_t M = static_cast<std::size_t>(rows);
    if (j >= structural)
        return price[static_cast<std::size_t>(j - structural)];
    return dot(price.data(), columns.data() + static_cast<std::size_t>(j) * M, M);
}

// A non-basic column whose move lowers the violation, or -1 at the optimum. The columns are
// priced a part at a time from where the last search stopped, and the best of the first part
// with a candidate wins; when the solver may be cycling, the first candidate in column order.
int BoxRelaxation::entering(bool bland) {
    const int n = static_cast<int>(open.size());
    const int part = bland ? n : std::max(64, n / 8);
    const int first = bland ? 0 : cursor % n;
    int best = -1;
    double bestGain = PriceTolerance;
    int priced = 0;
    for (int seen = 0; seen < n; seen++) {
        const int j = open[static_cast<std::size_t>((first + seen) % n)];
        if (!isBasic[j]) {
            const double d = reducedCost(j);
            reduced[j] = d;
            priced++;
            double gain = 0.0;
            if (d < 0.0 && value[j] < upper[j])
                gain = -d;
            else if (d > 0.0 && value[j] > lower[j])
                gain = d;
            if (gain > bestGain) {
                best = j;
                bestGain = gain;
                if (bland)
                    break;
            }
        }
        if (best >= 0 && (seen + 1) % part == 0) {
            cursor = first + seen + 1;
            break;
        }
    }
    work += static_cast<long long>(rows) * priced;
    return best;
}

// How far a basic value may move at `rate` per unit before it reaches the next bound where the
// violation changes its slope; *at is that bound.
double BoxRelaxation::room(int i, double rate, double* at) const {
    const int k = basic[i];
    const double b = beta[i];
    if (rate < 0.0) {
        *at = b > upper[k] + FeasibilityTolerance ? upper[k] : lower[k];
        if (b >= lower[k] - FeasibilityTolerance)
            return std::max(b - *at, 0.0) / -rate;
    } else if (rate > 0.0) {
        *at = b < lower[k] - FeasibilityTolerance ? lower[k] : upper[k];
        if (b <= upper[k] + FeasibilityTolerance && *at < Infinite)
            return std::max(*at - b, 0.0) / rate;
    }
    return Infinite;
}

// Moves column j in its improving direction up to the first break of the violation; false when
// nothing stops it, which only rounding can cause.
bool BoxRelaxation::step(int j) {
    formColumn(j);
    const double dir = reduced[j] < 0.0 ? 1.0 : -1.0;
    double t = dir > 0.0 ? upper[j] - value[j] : value[j] - lower[j];
    int leave = -1;
    double leaveAt = 0.0;
    for (int i = 0; i < rows; i++) {
        const double a = alpha[static_cast<std::size_t>(i)];
        if (std::fabs(a) <= PivotTolerance)
            continue;
        double at = 0.0;
        const double r = room(i, -dir * a, &at);
        if (r < t) {
            t = r;
            leave = i;
            leaveAt = at;
        }
    }
    if (leave < 0 && t == Infinite)
        return false;
    for (int i = 0; i < rows; i++)
        beta[i] -= dir * t * alpha[static_cast<std::size_t>(i)];
    if (leave < 0) { // a bound flip
        value[j] = dir > 0.0 ? upper[j] : lower[j];
        return true;
    }
    value[j] += dir * t;
    const int out = basic[leave];
    value[out] = leaveAt;
    pivot(leave);
    beta[leave] = value[j];
    isBasic[out] = 0;
    isBasic[j] = 1;
    basic[leave] = j;
    return true;
}

// The inverse after column alpha replaces the basic column of row r.
void BoxRelaxation::pivot(int r) {
    const std::size_t M = static_cast<std::size_t>(rows);
    double* pr = inverse.data() + static_cast<std::size_t>(r) * M;
    const double inv = 1.0 / alpha[static_cast<std::size_t>(r)];
    for (std::size_t k = 0; k < M; k++)
        pr[k] *= inv;
    for (std::size_t i = 0; i < M; i++) {
        const double f = alpha[i];
        if (i == static_cast<std::size_t>(r) || f == 0.0)
            continue;
        double* row = inverse.data() + i * M;
        for (std::size_t k = 0; k < M; k++)
            row[k] -= f * pr[k];
    }
    pivotsSinceRefresh++;
    work += static_cast<long long>(rows) * rows;
}

// At the optimum with rows still violated: the prices of the rows, which the reduced costs of
// the slacks carry, are the multipliers of the rows.
bool BoxRelaxation::certificate(std::vector<double>& y) const {
    y.assign(static_cast<std::size_t>(rows), 0.0);
    double top = 0.0;
    for (int i = 0; i < rows; i++) {
        y[i] = std::max(price[static_cast<std::size_t>(i)], 0.0);
        top = std::max(top, y[i]);
    }
    if (top <= 0.0)
        return false;
    for (double& v : y)
        v /= top;
    return true;
}

} // namespace equations_internal
