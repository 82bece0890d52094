// Rows of S T^2 S of an extended product from rows of its factors, for sums that are rounded to
// integers (Moebius amplitudes): for a field a that no current fixes,
//   (S T^2 S)(a, b) = 1 / (|U_b| m_b) sum over the currents J of prod_k (S T^2 S)^k(a_k, (J b)_k),
// the sum over the whole extended spectrum done factor by factor. The values agree with the plain
// sum only to rounding.
#pragma once

#include "tensor/Coset.h"

#include <complex>
#include <cstddef>
#include <vector>

// (S T^2 S)(a, b) for every field b of TP, in b's order; false when a current fixes a, or a
// factor has no row of its own (a large block without a closed form). The fields' labels are
// kept while TP and the caller's generation stamp stay the same.
bool productSTTSRow(TensorProduct* TP, int a, int stamp, std::vector<std::complex<double>>& row);

// The bound on the factor values a row keeps per label (per factor, in values); the old bound.
// Above it a factor's values are made again where a row needs them: the rows stay the same.
std::size_t setKeptFactorValues(std::size_t bound);

// For checks: whether a row takes the plain complex products in its tail passes and makes a
// minimal factor's values one by one as met; else a factor's values at one l are made whole
// where they are at most wholeReads calls' reads (1 by default). The rows are the same to the
// last bit either way. Returns the old plain setting.
bool setPlainRowPasses(bool plain, std::size_t wholeReads = 1);

// (S T^2 S)(x, y) of one block for every field y, from the closed form of an N=2 minimal block
// or, for a block of at most maxPlain fields, from the plain sum over its S; false otherwise.
// Denominator factors enter conjugated: sign -1 conjugates the row.
bool blockSTTSRow(SpectrumData* sd, int x, int maxPlain, std::vector<std::complex<double>>& row);

// The same row as the plain sum over the block's fields gives it (for checks).
void blockSTTSRowPlain(SpectrumData* sd, int x, std::vector<std::complex<double>>& row);

// S(x, f) for every field x of TP, from the factors' S: equal to the product's S only to
// rounding. False when a current fixes f, or a factor has no column of its own; the stamp as for
// the rows.
bool productSColumn(TensorProduct* TP, int f, int stamp, std::vector<std::complex<double>>& column);
