#include "string/TadpoleSpanFilter.h"

#include <bit>
#include <cmath>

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
        if (!std::isfinite(row[k]) || std::fabs(row[k]) > LargestEntry)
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

} // namespace

SubsetSpanFilter::SubsetSpanFilter(const double* rows, int nrows, int ncol, int nset)
    : Nset(nset), Dim(nset + 1) {
    // Beyond five coordinates the masks and products would outgrow what this filter is for.
    if (nset < 1 || Dim > 5 || nrows <= nset || ncol < 2)
        return;
    std::vector<double> scale(static_cast<std::size_t>(nrows));
    for (int r = 0; r < nrows; r++) {
        const int d = rowDenominator(rows + static_cast<std::size_t>(r) * ncol, ncol);
        if (d == 0)
            return;
        scale[static_cast<std::size_t>(r)] = d;
    }
    const auto P = static_cast<std::int64_t>(Prime);
    // A fixed pseudo-random projection: the test stays the same from run to run.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    std::vector<std::uint64_t> U(static_cast<std::size_t>(Dim) * nrows);
    for (auto& u : U) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        u = (state >> 33) % Prime;
    }
    auto reduce = [P](double v) {
        const std::int64_t m = std::llround(v) % P;
        return static_cast<std::uint64_t>(m < 0 ? m + P : m);
    };
    auto project = [&](int col, std::uint64_t* out) {
        for (int i = 0; i < Dim; i++) {
            std::uint64_t s = 0;
            for (int r = 0; r < nrows; r++)
                s = (s + U[static_cast<std::size_t>(i) * nrows + r] *
                             reduce(scale[static_cast<std::size_t>(r)] *
                                    rows[static_cast<std::size_t>(r) * ncol + col])) %
                    Prime;
            out[i] = s;
        }
    };
    const int nvar = ncol - 1;
    Columns.resize(static_cast<std::size_t>(nvar) * Dim);
    for (int v = 0; v < nvar; v++)
        project(v, &Columns[static_cast<std::size_t>(v) * Dim]);
    Constant.resize(static_cast<std::size_t>(Dim));
    project(nvar, Constant.data());
    Wedges.assign(static_cast<std::size_t>(Nset), std::vector<std::uint64_t>(1u << Dim, 0));
    for (int i = 0; i < Dim; i++)
        Wedges[0][1u << i] = Constant[static_cast<std::size_t>(i)];
    Active = true;
}

// to = from ^ column, with e_I ^ e_i = (-1)^(number of elements of I above i) e_(I + i).
void SubsetSpanFilter::wedge(const std::vector<std::uint64_t>& from, const std::uint64_t* column,
                             std::vector<std::uint64_t>& to) const {
    std::fill(to.begin(), to.end(), 0);
    for (unsigned mask = 1; mask < from.size(); mask++) {
        if (from[mask] == 0)
            continue;
        for (int i = 0; i < Dim; i++) {
            if (mask & (1u << i))
                continue;
            const std::uint64_t term = from[mask] * column[i] % Prime;
            std::uint64_t& slot = to[mask | (1u << i)];
            const bool negative = std::popcount(mask >> (i + 1)) % 2 == 1;
            slot = (slot + (negative ? Prime - term : term)) % Prime;
        }
    }
}

bool SubsetSpanFilter::mayHaveSolution(std::span<const int> set) {
    if (!Active)
        return true;
    // Wedges[k] holds the constant column with set[0 .. k-1]; reuse what the last subset built.
    std::size_t same = 0;
    while (same < Prefix.size() && same + 1 < set.size() && Prefix[same] == set[same])
        same++;
    if (!Ready || same + 1 < set.size() || Prefix.size() + 1 != set.size()) {
        Ready = true;
        Prefix.resize(same);
        for (std::size_t k = same; k + 1 < set.size(); k++) {
            wedge(Wedges[k], &Columns[static_cast<std::size_t>(set[k]) * Dim], Wedges[k + 1]);
            Prefix.push_back(set[k]);
        }
        // The determinant is linear in the last column: its signed cofactors.
        const std::vector<std::uint64_t>& last = Wedges[set.size() - 1];
        const unsigned full = (1u << Dim) - 1;
        Cofactors.resize(static_cast<std::size_t>(Dim));
        for (int i = 0; i < Dim; i++) {
            const std::uint64_t minor = last[full & ~(1u << i)];
            const bool negative = std::popcount(full >> (i + 1)) % 2 == 1;
            Cofactors[static_cast<std::size_t>(i)] = negative && minor ? Prime - minor : minor;
        }
    }
    const std::uint64_t* column = &Columns[static_cast<std::size_t>(set.back()) * Dim];
    // Five products below 2^60 each: the sum stays below 2^63.
    std::uint64_t det = 0;
    for (int i = 0; i < Dim; i++)
        det += Cofactors[static_cast<std::size_t>(i)] * column[i];
    return det % Prime == 0;
}
