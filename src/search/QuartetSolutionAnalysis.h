// What a tadpole solution of the quartet search is reduced to: the solution profile of its open
// spectrum, the canonical order of its hidden stacks, the equivalences of its branes and the
// masses of the U(1) bosons that the two-forms give.
#pragma once

#include <complex>
#include <cstdio>

struct ChanPatonData;
struct VectorSpace;

namespace quartet {

// Entries of the solution profile before the crosscap signs; the profile holds at least
// ProfileLength entries, 81 + the number of crosscap signs when there are more.
inline constexpr int CrosscapSignEntry = 81;
inline constexpr int ProfileLength = 100;
inline constexpr int HiddenCodeEntries = 31;

// The profile of a configuration with the stacks a, b, c, d first, its rows in canonical order
// and the quartet in hand describing it; the configuration's orientifold must be current. Null,
// and nothing computed, for fewer than four stacks. Valid until the next call.
int* SpectrumStatistics(VectorSpace* Representations, ChanPatonData* CPD);
// The three-stack profile: the same for a configuration whose d stack is a, on the stacks a, b,
// c; null for fewer than three stacks.
int* SpectrumStatistics2(VectorSpace* Representations, ChanPatonData* CPD);
// The variant that fits the quartet in hand; what the open-sector report runs.
int* solutionProfile(VectorSpace* Representations, ChanPatonData* CPD);
// The number of ints the last profile of that variant holds.
int profileSize(bool threeStacks);
// The profile entry of the Higgs asymmetry, which a type with a U(2) weak stack and a real
// stack c (O(2) or Sp(2); base type 3 or 5, Pati-Salam or not) leaves 0: (b,c) and (b,c*) are
// the same states there.
inline constexpr int HiggsAsymmetryEntry = 14;
bool higgsAsymmetryCleared(int type);

// Sorts the hidden stacks into canonical order, rewriting the configuration's stacks, types,
// dimensions, equivalences and label map; returns the rows with their columns permuted, valid
// until the next call.
VectorSpace* OrderSpectrum(ChanPatonData* CPD, VectorSpace* Representations);
// Compares positions i and j of six parallel arrays in this priority: -1 when i is smaller in
// the first array where they differ, 1 when larger, 0 when all agree.
int compareIndices(const int* index, const int* index1, const int* index2, const int* index3,
                   const int* index4, const int* index5, int i, int j);

// The dimension of the part of rep on stacks nfix to N-1: a tensor of one stack or a
// bifundamental of two; 1 after a report when there is none.
int getHiddenTensorDim(const int* rep, const int* dim, int N, int nfix);
// The dimension of the first stack from nfix on that rep touches; 1 after a report.
int getHiddenVectorDim(const int* rep, const int* dim, int N, int nfix);
// Clears *confinement when the first hidden stack rep touches cannot confine: U(odd), O(1),
// O(2).
void checkConfinement(const int* rep, const ChanPatonData* CPD, int* confinement);

// Six flags for (a,b), (a,c), (a,d), (b,c), (b,d), (c,d): 1 when the two branes couple alike to
// every active tadpole equation and have the same group type. Valid until the next call.
int* checkBraneEquivalence(int a, int b, int c, int d, int ori);
// Four flags: hidden brane x equivalent to a, b, c, d. Valid until the next call.
int* checkSMHiddenBraneEquivalence(int a, int b, int c, int d, int x, int ori);
void printSMHiddenBraneEquivalences(FILE* ofp, ChanPatonData* CPD);

// The mass term of the U(1) inside the U(2) of brane b.
double computeWeakPhotonMass(int b, int ori);
// A two-form coupling: Im[e^(i pi n/d) diff], at half the metric phase n/d.
double twoFormCoupling(int n, int d, std::complex<double> diff);
// The phase e^(i pi n/d) of twoFormCoupling, which the walk makes once per label.
std::complex<double> twoFormPhase(int n, int d);
} // namespace quartet
