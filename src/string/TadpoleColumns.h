#pragma once

#include <span>
#include <vector>

// Columns of a system that repeat an earlier column: equal within the tolerance in every row and,
// when groups are given, of the same group. Each repeated column comes once, in the order a pass
// over all pairs (earlier column first, later column second) would meet it.
std::vector<int> repeatedColumns(std::span<const double* const> rows, int ncol,
                                 std::span<const int> groups, double tolerance);
