// A quick necessary test for the few-brane stages of the tadpole solver: a subset of variables
// can carry a solution of the rows only if the right-hand side lies in (or, for rounded rows,
// near) the span of the subset's columns. After a projection to Nset + 1 dimensions that reads
// as a vanishing (or small) determinant.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class SubsetSpanFilter {
public:
    // Rows of ncol doubles (the last column the constant term). Where every row is a small
    // rational multiple of a row of small integers the test is exact, modulo a prime; otherwise
    // it bounds what the row check's tolerance lets through. Off where there are no more rows
    // than unknowns or an entry is not finite.
    SubsetSpanFilter(const double* rows, int nrows, int ncol, int nset);
    bool active() const { return Mode != Off; }
    bool refusesAll() const { return Mode == Impossible; }
    bool exact() const { return Mode == Exact; }
    // False only when the variables of set (strictly increasing, nset of them) cannot carry
    // values that meet every row to within the row check's tolerance; the subsets of a stage are
    // best asked in lexicographic order, which keeps the work shared by their prefixes.
    bool mayHaveSolution(std::span<const int> set);
    // The last members v of candidates (each above the prefix's, nset - 1 of them) for which
    // prefix + v may have a solution, in the order given.
    void completions(std::span<const int> prefix, std::span<const int> candidates,
                     std::vector<int>& kept);

private:
    static constexpr std::uint64_t Prime = 1073741789; // below 2^30: five products fit 64 bits
    // Impossible: a row that no values can meet.
    enum { Off, Impossible, Exact, Rounded } Mode = Off;
    bool Ready = false;
    int Nset = 0;
    int Dim = 0;
    // Exact: the projected columns modulo Prime, Dim entries per variable, then the constant.
    std::vector<std::uint64_t> Columns;
    // Rounded: the projected columns scaled to length 1 (zero where the projection cannot be
    // trusted), then the projected constant column. The largest determinant a subset that meets
    // every row can give is Allowance plus the Slack of each of its columns; PrefixSlack holds
    // that sum without the last column.
    std::vector<double> Units;
    std::vector<double> Slack;
    double Allowance = 0;
    double PrefixSlack = 0;
    // Wedge products of the constant column with the first k set columns, k = 0 .. Nset - 1,
    // indexed by bit masks of the Dim coordinates; Prefix the set they were built for.
    std::vector<std::vector<std::uint64_t>> Wedges;
    std::vector<std::vector<double>> RoundedWedges;
    std::vector<int> Prefix;
    std::vector<std::uint64_t> Cofactors;
    std::vector<double> RoundedCofactors;
    bool setUpExact(const double* rows, int nrows, int ncol);
    // Builds the wedges and cofactors of a prefix, sharing what the last prefix built.
    void prepare(std::span<const int> prefix);
    bool passes(int last) const;
    template <int D>
    void roundedCompletions(std::span<const int> candidates, std::vector<int>& kept) const;
    void setUpRounded(const double* rows, int nrows, int ncol);
};
