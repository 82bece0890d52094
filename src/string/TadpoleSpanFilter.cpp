#include "string/TadpoleSpanFilter.h"

#include "numeric/MathUtility.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double LargestEntry = 64.0;
constexpr int LargestDenominator = 256;
constexpr double Snap = 1e-12;

// The smallest d that makes every entry of the row d times an integer (within Snap), or 0.
// With entries at most 64, unknowns below 2^31 and d at most 256, a row sum that is not exactly
// zero in these integers misses zero by more than 1/256 minus roundings far below the row
// check's tolerance: only the exact integer relation passes that check.
int rowDenominator(const double* row, int count) {
    for (int k = 0; k < count; k++)
        if (std::fabs(row[k]) > LargestEntry)
            return 0;
    for (int d = 1; d <= LargestDenominator; d++) {
        bool integral = true;
        for (int k = 0; k < count && integral; k++)
            integral = std::fabs(d * row[k] - std::nearbyint(d * row[k])) <= Snap;
        if (integral)
            return d;
    }
    return 0;
}

// A fixed pseudo-random sequence: the test stays the same from run to run.
struct Sequence {
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
};

struct ModPrime {
    std::uint64_t p;
    std::uint64_t times(std::uint64_t a, std::uint64_t b) const { return a * b % p; }
    std::uint64_t plus(std::uint64_t a, std::uint64_t b) const { return (a + b) % p; }
    std::uint64_t minus(std::uint64_t a) const { return a ? p - a : 0; }
};

struct Reals {
    double times(double a, double b) const { return a * b; }
    double plus(double a, double b) const { return a + b; }
    double minus(double a) const { return -a; }
};

// to = from ^ column, with e_I ^ e_i = (-1)^(number of elements of I above i) e_(I + i).
template <class T, class Ring>
void wedge(const std::vector<T>& from, const T* column, int dim, const Ring& ring,
           std::vector<T>& to) {
    std::fill(to.begin(), to.end(), T{});
    for (unsigned mask = 1; mask < from.size(); mask++) {
        if (from[mask] == T{})
            continue;
        for (int i = 0; i < dim; i++) {
            if (mask & (1u << i))
                continue;
            const T term = ring.times(from[mask], column[i]);
            T& slot = to[mask | (1u << i)];
            const bool negative = std::popcount(mask >> (i + 1)) % 2 == 1;
            slot = ring.plus(slot, negative ? ring.minus(term) : term);
        }
    }
}

// The determinant is linear in the last column: its signed cofactors.
template <class T, class Ring>
void cofactors(const std::vector<T>& last, int dim, const Ring& ring, std::vector<T>& out) {
    const unsigned full = (1u << dim) - 1;
    out.resize(static_cast<std::size_t>(dim));
    for (int i = 0; i < dim; i++) {
        const T minor = last[full & ~(1u << i)];
        const bool negative = std::popcount(full >> (i + 1)) % 2 == 1;
        out[static_cast<std::size_t>(i)] = negative ? ring.minus(minor) : minor;
    }
}

// Wedges[k] holds the constant column with prefix[0 .. k-1]; the first `same` of them were
// built for the same members already.
template <class T, class Ring>
void extendWedges(std::span<const int> prefix, std::size_t same, const std::vector<T>& columns,
                  int dim, const Ring& ring, std::vector<std::vector<T>>& wedges,
                  std::vector<T>& cofs) {
    for (std::size_t k = same; k < prefix.size(); k++)
        wedge(wedges[k], &columns[static_cast<std::size_t>(prefix[k]) * dim], dim, ring,
              wedges[k + 1]);
    cofactors(wedges[prefix.size()], dim, ring, cofs);
}

// The rounded test of one candidate: its determinant with the prefix, from the prefix's cofactors
// and the candidate's scaled column, against the slack of the prefix and of the candidate.
inline bool withinSlack(const double* cofactor, const double* unit, int dim, double prefixSlack,
                        double slack) {
    double det = 0;
    for (int i = 0; i < dim; i++)
        det += cofactor[i] * unit[i];
    return std::fabs(det) <= prefixSlack + slack;
}

} // namespace

SubsetSpanFilter::SubsetSpanFilter(const double* rows, int nrows, int ncol, int nset)
    : Nset(nset), Dim(nset + 1) {
    // Beyond five coordinates the masks and products would outgrow what this filter is for.
    if (nset < 1 || Dim > 5 || nrows <= nset || ncol < 2)
        return;
    for (std::size_t k = 0; k < static_cast<std::size_t>(nrows) * ncol; k++)
        if (!std::isfinite(rows[k]))
            return;
    // A row with no variable in it sums to its constant term whatever the values: beyond the
    // tolerance, no subset can meet it.
    for (int r = 0; r < nrows; r++) {
        const double* row = rows + static_cast<std::size_t>(r) * ncol;
        if (std::all_of(row, row + ncol - 1, [](double x) { return x == 0.0; }) &&
            !ZeroCheck(row[ncol - 1])) {
            Mode = Impossible;
            return;
        }
    }
    if (!setUpExact(rows, nrows, ncol))
        setUpRounded(rows, nrows, ncol);
}

bool SubsetSpanFilter::setUpExact(const double* rows, int nrows, int ncol) {
    std::vector<double> scale(static_cast<std::size_t>(nrows));
    for (int r = 0; r < nrows; r++) {
        const int d = rowDenominator(rows + static_cast<std::size_t>(r) * ncol, ncol);
        if (d == 0)
            return false;
        scale[static_cast<std::size_t>(r)] = d;
    }
    const auto P = static_cast<std::int64_t>(Prime);
    Sequence random;
    std::vector<std::uint64_t> U(static_cast<std::size_t>(Dim) * nrows);
    for (auto& u : U)
        u = random.next() % Prime;
    auto reduce = [P](double v) {
        const std::int64_t m = std::llround(v) % P;
        return static_cast<std::uint64_t>(m < 0 ? m + P : m);
    };
    Columns.resize(static_cast<std::size_t>(ncol) * Dim);
    for (int c = 0; c < ncol; c++)
        for (int i = 0; i < Dim; i++) {
            std::uint64_t s = 0;
            for (int r = 0; r < nrows; r++)
                s = (s + U[static_cast<std::size_t>(i) * nrows + r] *
                             reduce(scale[static_cast<std::size_t>(r)] *
                                    rows[static_cast<std::size_t>(r) * ncol + c])) %
                    Prime;
            Columns[static_cast<std::size_t>(c) * Dim + i] = s;
        }
    Wedges.assign(static_cast<std::size_t>(Nset), std::vector<std::uint64_t>(1u << Dim, 0));
    for (int i = 0; i < Dim; i++)
        Wedges[0][1u << i] = Columns[static_cast<std::size_t>(ncol - 1) * Dim + i];
    Mode = Exact;
    return true;
}

// For values that meet every row, the residual r of each row is within the row check's
// tolerance plus the rounding of its sum, and the determinant of the projected constant column
// with the subset's columns scaled to length 1 is that of the projected r with them: by the
// bound of a determinant by the product of its column lengths, at most |P r|. The projection
// adds the rows with random factors in [-1, 1] (not signs: the many columns with a single entry
// would share a few directions), each row scaled by a power of two to entries below 1, so that
// rows of large entries do not swamp the others. Its rounding is bounded as well, and a column
// whose projection cancels too far for that bound to be small is set to zero, which passes.
void SubsetSpanFilter::setUpRounded(const double* rows, int nrows, int ncol) {
    const double u = std::numeric_limits<double>::epsilon() / 2;
    // Values of a loop variable stay below 2^31; the row check adds Nset + 1 products.
    const double largestValue = 2147483648.0;
    const double sumRounding = 2 * (Nset + 1) * u;
    const double projectionRounding = 2 * (nrows + 2) * u;
    // |P r| <= sqrt(Dim) times the largest |(P r)_i|, itself at most the scaled sum over the
    // rows of their residuals: tolerances, and the rounding of each term, which grows with the
    // subset's columns. Twice that, for safety.
    const double perCoordinate = 2 * std::sqrt(static_cast<double>(Dim));
    std::vector<double> weight(static_cast<std::size_t>(nrows), 0.0);
    double tolerances = 0;
    for (int r = 0; r < nrows; r++) {
        const double* row = rows + static_cast<std::size_t>(r) * ncol;
        double largest = 0;
        for (int c = 0; c < ncol; c++)
            largest = std::max(largest, std::fabs(row[c]));
        if (largest > 0) {
            int exponent = 0;
            std::frexp(largest, &exponent);
            weight[static_cast<std::size_t>(r)] = std::ldexp(1.0, -exponent);
        }
        tolerances += weight[static_cast<std::size_t>(r)] * Tolerance;
    }
    std::vector<double> factor(static_cast<std::size_t>(Dim) * nrows);
    Sequence random;
    for (std::size_t k = 0; k < factor.size(); k++)
        factor[k] = (static_cast<double>(random.next()) / 2147483648.0 - 1.0) *
                  weight[k % static_cast<std::size_t>(nrows)];
    Units.assign(static_cast<std::size_t>(ncol) * Dim, 0.0);
    Slack.assign(static_cast<std::size_t>(ncol), 0.0);
    double constantLength = 0, constantError = 0;
    for (int c = 0; c < ncol; c++) {
        double* out = &Units[static_cast<std::size_t>(c) * Dim];
        double length = 0, size = 0;
        for (int r = 0; r < nrows; r++)
            size += weight[static_cast<std::size_t>(r)] *
                    std::fabs(rows[static_cast<std::size_t>(r) * ncol + c]);
        for (int i = 0; i < Dim; i++) {
            double s = 0;
            for (int r = 0; r < nrows; r++)
                s += factor[static_cast<std::size_t>(i) * nrows + r] *
                     rows[static_cast<std::size_t>(r) * ncol + c];
            out[i] = s;
            length += s * s;
        }
        length = std::sqrt(length);
        const double error = std::sqrt(static_cast<double>(Dim)) * projectionRounding * size;
        const bool constant = c == ncol - 1;
        Slack[static_cast<std::size_t>(c)] =
            perCoordinate * sumRounding * (constant ? 1.0 : largestValue) * size;
        if (constant) {
            constantLength = length;
            constantError = error;
        } else if (length > 0 && error <= 1e-8 * length) {
            for (int i = 0; i < Dim; i++)
                out[i] /= length;
        } else {
            std::fill(out, out + Dim, 0.0);
        }
    }
    // The scaled columns are off by at most 1e-8 of their length each, which moves the
    // determinant by far less than 1e-6 of the constant's length.
    Allowance = perCoordinate * tolerances + Slack[static_cast<std::size_t>(ncol - 1)] +
                2 * constantError + 1e-6 * constantLength;
    RoundedWedges.assign(static_cast<std::size_t>(Nset), std::vector<double>(1u << Dim, 0.0));
    for (int i = 0; i < Dim; i++)
        RoundedWedges[0][1u << i] = Units[static_cast<std::size_t>(ncol - 1) * Dim + i];
    Mode = Rounded;
}

void SubsetSpanFilter::prepare(std::span<const int> prefix) {
    std::size_t same = 0;
    while (Ready && same < Prefix.size() && same < prefix.size() && Prefix[same] == prefix[same])
        same++;
    if (Ready && same == prefix.size() && Prefix.size() == prefix.size())
        return;
    Ready = true;
    Prefix.assign(prefix.begin(), prefix.end());
    if (Mode == Exact) {
        extendWedges(prefix, same, Columns, Dim, ModPrime{Prime}, Wedges, Cofactors);
        return;
    }
    extendWedges(prefix, same, Units, Dim, Reals{}, RoundedWedges, RoundedCofactors);
    PrefixSlack = Allowance;
    for (int v : prefix)
        PrefixSlack += Slack[static_cast<std::size_t>(v)];
}

bool SubsetSpanFilter::passes(int last) const {
    const auto at = static_cast<std::size_t>(last) * Dim;
    if (Mode == Exact) {
        // Five products below 2^60 each: the sum stays below 2^63.
        std::uint64_t det = 0;
        for (int i = 0; i < Dim; i++)
            det += Cofactors[static_cast<std::size_t>(i)] * Columns[at + i];
        return det % Prime == 0;
    }
    return withinSlack(RoundedCofactors.data(), &Units[at], Dim, PrefixSlack,
                       Slack[static_cast<std::size_t>(last)]);
}

bool SubsetSpanFilter::mayHaveSolution(std::span<const int> set) {
    if (Mode == Off)
        return true;
    if (Mode == Impossible)
        return false;
    prepare(set.first(set.size() - 1));
    return passes(set.back());
}

void SubsetSpanFilter::completions(std::span<const int> prefix, std::span<const int> candidates,
                                   std::vector<int>& kept) {
    kept.clear();
    if (Mode == Off) {
        kept.assign(candidates.begin(), candidates.end());
        return;
    }
    if (Mode == Impossible)
        return;
    prepare(prefix);
    if (Mode == Rounded) {
        switch (Dim) {
        case 3:
            roundedCompletions<3>(candidates, kept);
            return;
        case 4:
            roundedCompletions<4>(candidates, kept);
            return;
        case 5:
            roundedCompletions<5>(candidates, kept);
            return;
        default:
            break;
        }
    }
    for (int v : candidates)
        if (passes(v))
            kept.push_back(v);
}

// The test of passes() for every candidate with the prefix's cofactors and slack held in
// registers and the size fixed: passes() read them again through the filter for each candidate,
// since the stores of kept might have changed them.
template <int D>
void SubsetSpanFilter::roundedCompletions(std::span<const int> candidates,
                                          std::vector<int>& kept) const {
    double cofactor[D];
    for (int i = 0; i < D; i++)
        cofactor[i] = RoundedCofactors[static_cast<std::size_t>(i)];
    const double* units = Units.data();
    const double* slack = Slack.data();
    const double prefixSlack = PrefixSlack;
    for (int v : candidates)
        if (withinSlack(cofactor, units + static_cast<std::size_t>(v) * D, D, prefixSlack,
                        slack[v]))
            kept.push_back(v);
}
