#include "string/TadpoleColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

struct ColumnView {
    std::span<const double* const> rows;
    std::span<const int> groups;
    double tolerance;

    int group(int c) const { return groups.empty() ? 0 : groups[static_cast<std::size_t>(c)]; }
    bool close(int a, int b) const {
        if (group(a) != group(b))
            return false;
        for (const double* r : rows)
            if (!(std::fabs(r[a] - r[b]) < tolerance))
                return false;
        return true;
    }
    bool sameBits(int a, int b) const {
        if (group(a) != group(b))
            return false;
        for (const double* r : rows)
            if (!(r[a] == r[b] && std::isfinite(r[a])))
                return false;
        return true;
    }
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t bitsOf(double x) {
    if (x == 0.0)
        x = 0.0; // +0 and -0 are the same entry
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Classes of columns with exactly the same entries: the lowest column of each class stands for
// it. Hashing row by row keeps the reads of the row store sequential.
std::vector<int> exactClasses(const ColumnView& view, int ncol, std::vector<int>& leaders) {
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(ncol));
    for (int c = 0; c < ncol; c++)
        hash[static_cast<std::size_t>(c)] = static_cast<std::uint64_t>(view.group(c));
    for (const double* r : view.rows)
        for (int c = 0; c < ncol; c++)
            hash[static_cast<std::size_t>(c)] = mix(hash[static_cast<std::size_t>(c)], bitsOf(r[c]));
    std::unordered_map<std::uint64_t, std::vector<int>> byHash;
    std::vector<int> classOf(static_cast<std::size_t>(ncol));
    for (int c = 0; c < ncol; c++) {
        std::vector<int>& sameHash = byHash[hash[static_cast<std::size_t>(c)]];
        auto found = std::find_if(sameHash.begin(), sameHash.end(), [&](int k) {
            return view.sameBits(leaders[static_cast<std::size_t>(k)], c);
        });
        if (found == sameHash.end()) {
            sameHash.push_back(static_cast<int>(leaders.size()));
            classOf[static_cast<std::size_t>(c)] = static_cast<int>(leaders.size());
            leaders.push_back(c);
        } else {
            classOf[static_cast<std::size_t>(c)] = *found;
        }
    }
    return classOf;
}

// For each class, the classes whose leaders are close to its own (itself included). Close
// columns have close projections on a fixed positive weighting of the rows, so after sorting by
// projection only neighbours within the summed tolerance need the full comparison.
std::vector<std::vector<int>> closeClasses(const ColumnView& view,
                                           const std::vector<int>& leaders) {
    const std::size_t n = leaders.size();
    std::vector<double> projection(n, 0.0), size(n, 0.0);
    // A column with an entry that is not finite is close to no other column.
    std::vector<char> finite(n, 1);
    double reach = 0.0;
    std::uint64_t state = 0x2545f4914f6cdd1dULL;
    for (const double* r : view.rows) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double w = 0.5 + static_cast<double>(state >> 11) / 9007199254740992.0 * 0.5;
        reach += w * view.tolerance;
        for (std::size_t k = 0; k < n; k++) {
            const double x = r[leaders[k]];
            finite[k] &= static_cast<char>(std::isfinite(x));
            projection[k] += w * x;
            size[k] += w * std::fabs(x);
        }
    }
    std::vector<int> order;
    double largest = 0.0;
    for (std::size_t k = 0; k < n; k++)
        if (finite[k]) {
            order.push_back(static_cast<int>(k));
            largest = std::max(largest, size[k]);
        }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return projection[static_cast<std::size_t>(a)] < projection[static_cast<std::size_t>(b)];
    });
    // Round-off in the sums must not drop a close pair.
    reach += 4.0 * static_cast<double>(view.rows.size() + 1) * 1.2e-16 * largest;
    std::vector<std::vector<int>> close(n);
    for (std::size_t k = 0; k < n; k++)
        close[k].push_back(static_cast<int>(k));
    for (std::size_t p = 0; p < order.size(); p++) {
        const auto a = static_cast<std::size_t>(order[p]);
        for (std::size_t q = p + 1; q < order.size(); q++) {
            const auto b = static_cast<std::size_t>(order[q]);
            if (projection[b] - projection[a] > reach)
                break;
            if (view.close(leaders[a], leaders[b])) {
                close[a].push_back(static_cast<int>(b));
                close[b].push_back(static_cast<int>(a));
            }
        }
    }
    return close;
}

} // namespace

std::vector<int> repeatedColumns(std::span<const double* const> rows, int ncol,
                                 std::span<const int> groups, double tolerance) {
    const ColumnView view{rows, groups, tolerance};
    std::vector<int> leaders;
    const std::vector<int> classOf = exactClasses(view, ncol, leaders);
    const std::vector<std::vector<int>> close = closeClasses(view, leaders);
    // A column goes with the lowest earlier column close to it: the leader of a close class,
    // since every member of a class is as close as its leader.
    std::vector<std::pair<int, int>> found; // (earlier column, repeated column)
    for (int c = 0; c < ncol; c++) {
        int first = c;
        for (int k : close[static_cast<std::size_t>(classOf[static_cast<std::size_t>(c)])])
            first = std::min(first, leaders[static_cast<std::size_t>(k)]);
        if (first < c)
            found.emplace_back(first, c);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> repeated;
    repeated.reserve(found.size());
    for (const auto& [earlier, column] : found)
        repeated.push_back(column);
    return repeated;
}
