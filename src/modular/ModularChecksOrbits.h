// The unitarity and (ST)^3 = S^2 sums of every pair of fields from the simple-current structure:
// sums over orbit starts only, weighted by characters of the current group.
#pragma once

#include "modular/ModularInternal.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace modular_internal {

// A pair (i, j), i <= j, failing either identity, with its sums: right = sum_k S(i,k) T_k S(k,j)
// and U = sum_k S(i,k) conj S(j,k).
struct FailingPair {
    int i, j;
    std::complex<double> right, U;
};

struct PairScan {
    bool applies = false; // false: the structure does not hold, nothing was judged
    bool stopped = false;
    double largestModular = 0.0;     // max over pairs of |S(i,j) conj T_i conj T_j - right|
    double largestUnitary = 0.0;     // max over pairs of |U - delta_ij|
    std::vector<FailingPair> failed; // the first `keep` failing pairs in the order (i, j)
};

// Judges every pair i <= j of the current theory, whose columns on orbit starts are t and whose
// T exponents are logT, under the progress display "Checking unitarity" over N(N+1)/2 steps.
// Applies when S is kept whole or rebuilt from orbit starts, and the charges and the weights of
// every field follow from those of its orbit start and its current as simple currents make them.
PairScan scanPairsByCharacters(const FusionColumns& t, const std::vector<double>& logT,
                               std::size_t keep);

} // namespace modular_internal
