// A quick necessary test for the few-brane stages of the tadpole solver: a subset of variables
// can carry an integer solution of integer equations only if the right-hand side lies in the span
// of the subset's columns, which survives reduction modulo a prime and a random projection to
// Nset + 1 dimensions, where it reads as a vanishing determinant.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class SubsetSpanFilter {
public:
    // Rows of ncol doubles (the last column the constant term); the filter is off unless every
    // row is a small rational multiple of a row of small integers, since only then does a row
    // check pass exactly.
    SubsetSpanFilter(const double* rows, int nrows, int ncol, int nset);
    bool active() const { return Active; }
    // False only when the variables of set (strictly increasing, nset of them) cannot carry an
    // integer solution of every row; the subsets of a stage are best asked in lexicographic
    // order, which keeps the work shared by their prefixes.
    bool mayHaveSolution(std::span<const int> set);

private:
    static constexpr std::uint64_t Prime = 1073741789; // below 2^30: five products fit 64 bits
    bool Active = false;
    bool Ready = false;
    int Nset = 0;
    int Dim = 0;
    // The projected columns, Dim entries per variable, and the projected constant column.
    std::vector<std::uint64_t> Columns;
    std::vector<std::uint64_t> Constant;
    // Wedge products of the constant column with the first k set columns, k = 0 .. Nset - 1,
    // indexed by bit masks of the Dim coordinates; Prefix the set they were built for.
    std::vector<std::vector<std::uint64_t>> Wedges;
    std::vector<int> Prefix;
    std::vector<std::uint64_t> Cofactors;
    void wedge(const std::vector<std::uint64_t>& from, const std::uint64_t* column,
               std::vector<std::uint64_t>& to) const;
};
