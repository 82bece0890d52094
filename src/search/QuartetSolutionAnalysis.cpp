// The analysis of a tadpole solution of the quartet search: its solution profile, the canonical
// order of its hidden stacks, brane equivalences and the masses that the two-forms give.
#include "search/QuartetSolutionAnalysis.h"

#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "numeric/Discrete.h"
#include "numeric/MathUtility.h"
#include "numeric/Sorting.h"
#include "search/QuartetSearchState.h"
#include "search/Quartets.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace quartet {

namespace {

// The profiles of the two variants, each its own.
std::vector<int> sumvec, sumvec2;
// Backing store of the rows that OrderSpectrum returns. Each call sets it up again, so a result
// has to be used or copied before the next ordering.
VectorSpace Representations2 = declareVectorSpace("Representations2", 100);
std::array<int, 6> braneEquivalence{};
std::array<int, 4> hiddenEquivalence{};

constexpr int MassScale = 1000000;
constexpr int SMStackKey = 1000;

int families() {
    return value(parameters().Nfamily, 3);
}

int scaledMass(double m) {
    // The small offset lifts a product that floating-point rounding left just below a whole
    // number, since the cast truncates towards zero. A mass of 0.5 becomes 500000, and
    // printSolutionProfile divides by 1e6 again. The int has room for masses up to about 2147.
    return static_cast<int>(m * MassScale + 1e-6);
}

int stackCode(int type, int dim) {
    // The hundreds tell the group type: U(4) gives 204, O(2) gives 102 and Sp(2) gives 2, which is
    // how printSolutionProfile decodes them. A dimension of 100 or more runs into the next range:
    // O(150) and U(50) both give 250.
    return dim + (type == 0 ? 200 : type == 1 ? 100 : 0);
}

std::complex<double> reflection(int m, int x) {
    return quartetContext().reflection(m, x);
}

// The crosscap signs of the bulk group: one per cyclic factor.
int crosscapSignCount() {
    const BulkInvariant* bi = parameters().CurrentBulk ? *parameters().CurrentBulk : nullptr;
    // Without a bulk invariant or its group there are no signs, and the profile keeps its minimum
    // length.
    if (!bi || !bi->MD || !bi->MD->dg)
        return 0;
    return bi->MD->dg->Mult;
}

// ---- The profile ----

struct Row {
    const int* r; // the stack codes
    int n;        // all states
    int chi;      // net chirality
};

// What the two variants share: the stacks a, b, c at positions 0 to 2, the place where hidden
// vectors are looked for, and the stacks the d rules read (none for the three-stack variant).
struct Variant {
    bool fourStacks;
    int hiddenFrom;
};

// Clears the profile and sets the matter counts to minus the number of families, so that the rows
// added later leave only the excess over the chiral families. With 3 families, 5 states of (a,b)
// give -3 + 5 = 2, which finishProfile halves to one mirror pair.
void startProfile(std::vector<int>& s, const ChanPatonData* CPD, const Variant& v) {
    // Grows past ProfileLength only when the signs need it: 25 signs give 81 + 25 = 106 entries.
    s.assign(at(std::max(ProfileLength, CrosscapSignEntry + crosscapSignCount())), 0);
    const int N = families();
    s[0] = currentCandidate().type;
    s[1] = CPD->Nactive - CPD->Nfix;
    // Entries 5 to 7 count matter on the d stack. The three-stack variant has no rule that fills
    // them, so they must not start at minus the families.
    const int last = v.fourStacks ? 7 : 4;
    for (int i = 2; i <= last; i++)
        s[at(i)] = -N;
    // With a two-dimensional c, finishProfile copies entries 3 and 7 from 4 and 6, so no families
    // are subtracted from them here.
    if (CPD->dims[2] == 2) {
        s[3] = 0;
        if (v.fourStacks)
            s[7] = 0;
    }
}

// The rules of the standard-model pairs, in their order; false when none matched.
bool classifyPair(std::vector<int>& s, const Row& w, int dimc, bool fourStacks) {
    // The first matching rule takes the row, so the order of the tests matters. Without a d stack
    // rd is 0, which no rule accepts.
    const int ra = w.r[0], rb = w.r[1], rc = w.r[2], rd = fourStacks ? w.r[3] : 0;
    if (ra == 1 && std::abs(rb) == 1) {
        s[2] += w.n;
        // The factor 3 is the dimension of the a stack: each net chiral (a,b) state counts as
        // three doublets of b. Entry 12 instead weighs all states by the sign of b, giving the
        // difference between (a,b) and (a,b*).
        s[9] += 3 * rb * w.chi;
        s[12] += rb * w.n;
    } else if (ra == 1 && rc == 1) {
        s[4] += w.n;
    } else if (ra == 1 && rc == -1) {
        s[3] += w.n;
        if (dimc != 1)
            Alert("SpectrumStatistics", 0, 212404, "Unexpected complex SO(2)/Sp2) representation");
    } else if (fourStacks && rb == 1 && std::abs(rd) == 1) {
        s[5] += w.n;
        s[10] += w.chi;
        s[13] += rd * w.n;
    } else if (fourStacks && rc == 1 && rd == 1) {
        s[6] += w.n;
    } else if (fourStacks && rc == 1 && rd == -1) {
        s[7] += w.n;
        if (dimc != 1)
            Alert("SpectrumStatistics", 1, 212404, "Unexpected complex SO(2)/Sp2) representation");
    } else if (rb == 1 && std::abs(rc) == 1) {
        // A two-dimensional c stack supplies two doublets of b per state, hence the factor dimc in
        // all three Higgs entries.
        s[8] += dimc * w.n;
        s[11] += dimc * w.chi;
        s[14] += rc * dimc * w.n;
    } else if (fourStacks && ra == 1 && std::abs(rd) == 1) {
        s[rd == 1 ? 16 : 15] += w.n;
    } else {
        return false;
    }
    return true;
}

// Symmetric, antisymmetric and adjoint tensors of the first standard-model stack that has one.
bool classifyTensor(std::vector<int>& s, const Row& w, int stacks) {
    for (int k = 0; k < stacks; k++) {
        const int e = w.r[k];
        if (e >= 2 && e <= 4) {
            // Each stack owns three consecutive entries from 17 on: symmetric (2), antisymmetric
            // (3), adjoint (4). An adjoint of b has k = 1 and e = 4, so it goes to 17 + 3 + 4 - 2
            // = 22.
            s[at(17 + 3 * k + e - 2)] += w.n;
            return true;
        }
    }
    return false;
}

// Matter charged under a standard-model and a hidden stack, or purely hidden matter.
void classifyHidden(std::vector<int>& s, const Row& w, const ChanPatonData* CPD, const Variant& v,
                    int* confinement) {
    const int* dims = CPD->dims.data();
    const int stacks = v.fourStacks ? 4 : 3;
    auto mixed = [&](int entry) {
        // Counts states seen from the standard-model stack, so the hidden dimension multiplies: 2
        // states with a hidden vector of dimension 4 add 8. The same row also decides whether the
        // hidden group that binds these charges can confine.
        s[at(entry)] += w.n * getHiddenVectorDim(w.r, dims, CPD->Nactive, v.hiddenFrom);
        checkConfinement(w.r, CPD, confinement);
    };
    for (int k = 0; k < stacks - 1; k++) {
        if (w.r[k] == 1) {
            mixed(29 + k);
            return;
        }
    }
    // The last stack is reached only when no earlier one carries a vector. Its entry again is 29
    // plus its position: 32 for d, or 31 for c when there are three stacks.
    if (w.r[stacks - 1] == 1) {
        mixed(v.fourStacks ? 32 : 31);
        return;
    }
    // What is left is counted by the size of its hidden representation, once for all states and
    // once for the net chirality, whose sign is dropped.
    const int T = getHiddenTensorDim(w.r, dims, CPD->Nactive, v.hiddenFrom);
    s[33] += w.n * T;
    s[34] += std::abs(w.chi) * T;
}

} // namespace

bool higgsAsymmetryCleared(int type) {
    // The last digit is the base type, so 13 and 15 are treated as 3 and 5. registerLine applies
    // the same rule to lines read back, so that their keys match profile rows.
    const int base = type % 10;
    return base == 3 || base == 5;
}

namespace {

void halve(std::vector<int>& s, int i) {
    s[at(i)] = divTwo(s[at(i)], i);
}

// Turns the raw sums of the rows into the final entries, then adds what does not come from rows:
// masses, hidden stack codes, confinement, tensions, boundaries and orientifold data. It must run
// once, after the last row, because a second halving would spoil the counts.
void finishProfile(std::vector<int>& s, const ChanPatonData* CPD, int confinement) {
    const CandidateInfo& CI = currentCandidate();
    const int type = CI.type;
    const bool odd = type % 2 == 1;
    const int dimc = CPD->dims[2];
    // The copies must precede the halving below, which then treats both entries of each pair
    // alike.
    if (dimc == 2) {
        s[3] = s[4];
        s[7] = s[6];
    }
    for (int i : {2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 18})
        halve(s, i);
    // Odd types have a U(2) weak stack, whose symmetric and antisymmetric tensors are counted in
    // pairs. For even types entries 9 to 14, the anomalies and asymmetries of that U(2), are
    // cleared instead.
    if (odd) {
        halve(s, 20);
        halve(s, 21);
    } else {
        std::fill(s.begin() + 9, s.begin() + 15, 0);
    }
    if (higgsAsymmetryCleared(type))
        s[HiggsAsymmetryEntry] = 0;
    // Only a one-dimensional c stack has its tensor counts halved here, and its mixed matter in
    // entry 31 below.
    if (dimc == 1) {
        halve(s, 23);
        halve(s, 24);
    }
    halve(s, 26);
    halve(s, 27);
    halve(s, 29);
    if (odd)
        halve(s, 30);
    if (dimc == 1)
        halve(s, 31);
    halve(s, 32);
    s[35] = 0;
    s[36] = scaledMass(CI.MBL);
    s[37] = scaledMass(CI.MB);
    s[38] = odd ? scaledMass(computeWeakPhotonMass(CI.boundaries[2], CI.ori)) : 0;
    // At most 31 codes fit in entries 39 to 69, just before the confinement entry 70. Unused
    // places stay 0, which ends the list when the group is printed.
    const int hiddenEnd = std::min(CPD->Nactive, CPD->Nfix + HiddenCodeEntries);
    for (int i = CPD->Nfix; i < hiddenEnd; i++)
        s[at(39 + i - CPD->Nfix)] = stackCode(CPD->Types[at(i)], CPD->dims[at(i)]);
    // Stored as 2 when no charged row cleared the flag and 1 otherwise; writeRemarks tests for 2.
    s[70] = confinement + 1;
    for (int i = 0; i < 5; i++)
        s[at(71 + i)] = CI.tensions[at(i)];
    // The boundary list holds each brane followed by its partner, so the even positions 0, 2, 4
    // and 6 are a, b, c and d.
    for (int i = 0; i < 4; i++)
        s[at(76 + i)] = CI.boundaries[at(2 * i)];
    const OrientifoldInfo* OI = getCurrentOrientifold();
    s[80] = OI ? OI->KBC : 0;
    const int signs = crosscapSignCount();
    for (int i = 0; OI && OI->CrosscapSigns.reserved() && i < signs; i++)
        s[at(CrosscapSignEntry + i)] = OI->CrosscapSigns[i];
}

int* profile(std::vector<int>& s, VectorSpace* Reps, ChanPatonData* CPD, const Variant& v) {
    const int stacks = v.fourStacks ? 4 : 3;
    // The rules read the standard-model stacks of every row.
    if (!CPD || CPD->Nactive < stacks)
        return nullptr;
    state().Nvar = getNumberOfLoopVariables();
    startProfile(s, CPD, v);
    const int dimc = CPD->dims[2];
    // Starts as confining and can only be cleared: checkConfinement leaves it alone once it is 0.
    int confinement = 1;
    for (int k = 0; k < rowCount(Reps); k++) {
        const Row w{rowOf(Reps, k), countOf(Reps, k), rowOf(Reps, k)[CPD->Nactive]};
        // Each row lands in one class, tried from the most specific: a standard-model pair, a
        // tensor of one standard-model stack, then matter that involves hidden stacks.
        if (!classifyPair(s, w, dimc, v.fourStacks) && !classifyTensor(s, w, stacks))
            classifyHidden(s, w, CPD, v, &confinement);
    }
    finishProfile(s, CPD, confinement);
    // finishProfile wrote the boundary of d here. In this variant d is the same brane as a, so the
    // entry is cleared afterwards.
    if (!v.fourStacks)
        s[79] = 0;
    return s.data();
}

// ---- Canonical order ----

// The seven vectors of the ordering, one entry per stack.
struct OrderIndex {
    std::vector<int> key, position, tensor, smCoupling, hidden, chiralTensor, chiralHidden;
    void reset(int n) {
        for (auto* v :
             {&key, &position, &tensor, &smCoupling, &hidden, &chiralTensor, &chiralHidden})
            v->assign(at(n), 0);
    }
    int compare(int i, int j) const {
        // The position is left out of the comparison: it only records where a stack came from, and
        // including it would make every two stacks differ.
        return compareIndices(key.data(), tensor.data(), smCoupling.data(), hidden.data(),
                              chiralTensor.data(), chiralHidden.data(), i, j);
    }
    void swap(int i) {
        // All seven vectors move together, so that each index keeps describing one stack
        // throughout the sort.
        for (auto* v :
             {&key, &position, &tensor, &smCoupling, &hidden, &chiralTensor, &chiralHidden})
            std::swap((*v)[at(i)], (*v)[at(i + 1)]);
    }
};
// Working state of the ordering: OrderSpectrum resets it and sets the keys, collectCodes adds the
// couplings, bubbleSort arranges it, and permuteStacks and setEquivalences read the result.
OrderIndex index;

// Weights for couplings to a, b, c and d, two decimal digits apiece below the first: 2 states with
// b and 3 with d give 20003. Counts of 100 or more carry into the next field.
constexpr int SMCouplingWeight[4] = {1000000, 10000, 100, 1};

// Describes every hidden stack by numbers that do not depend on its place in the list, which makes
// them usable as sort keys. The type and dimension keys must already be set, since hidden
// couplings are weighted with them.
void collectCodes(const ChanPatonData* CPD, VectorSpace* Reps) {
    const int Nactive = CPD->Nactive, Nfix = CPD->Nfix;
    for (int r = 0; r < rowCount(Reps); r++) {
        const int* v = rowOf(Reps, r);
        const int n = countOf(Reps, r), chi = std::abs(v[Nactive]);
        for (int j = 0; j < std::min(Nfix, 4) && Nactive > Nfix; j++) {
            if (std::abs(v[j]) != 1)
                continue;
            for (int k = Nfix; k < Nactive; k++)
                if (std::abs(v[k]) == 1)
                    index.smCoupling[at(k)] += n * SMCouplingWeight[j];
        }
        for (int i = Nfix; i < Nactive; i++) {
            const int e = std::abs(v[i]);
            if (e == 1) {
                for (int k = Nfix; k < Nactive; k++) {
                    if (k == i || std::abs(v[k]) != 1)
                        continue;
                    // Weighted with the partner's key, so the sum shows which kind of stack it
                    // couples to: 2 states with a U(4) add 2 * 204 = 408. The partner gets its own
                    // share when i reaches it.
                    index.hidden[at(i)] += n * index.key[at(k)];
                    index.chiralHidden[at(i)] += chi * index.key[at(k)];
                }
            } else if (e == 2 || e == 3) {
                // Symmetric, antisymmetric and adjoint tensors share one number: 2, 1 and 3 of
                // them give 20103. Adjoints add nothing to the chiral code.
                const int w = e == 2 ? 10000 : 100;
                index.tensor[at(i)] += n * w;
                index.chiralTensor[at(i)] += chi * w;
            } else if (e == 4) {
                index.tensor[at(i)] += n;
            }
        }
    }
}

void bubbleSort(int from, int to) {
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int i = from; i + 1 < to; i++) {
            // Swapping only when the left stack is strictly smaller gives descending order. Equal
            // stacks keep their relative order, and the loop ends because they are not exchanged
            // again and again.
            if (index.compare(i, i + 1) == -1) {
                index.swap(i);
                exchanged = true;
            }
        }
    }
}

// Stacks, types and dimensions follow their stacks; the codes cannot hold dimensions of 100 or
// more.
void permuteStacks(ChanPatonData* CPD) {
    // Copies are needed because the entries are overwritten in place while later ones still read
    // the old order.
    const std::vector<int> active = CPD->Active, types = CPD->Types, dims = CPD->dims;
    for (int i = CPD->Nfix; i < CPD->Nactive; i++) {
        const int from = index.position[at(i)];
        CPD->Active[at(i)] = active[at(from)];
        CPD->Types[at(i)] = types[at(from)];
        CPD->dims[at(i)] = dims[at(from)];
    }
}

void setEquivalences(ChanPatonData* CPD) {
    if (CPD->equivalences.size() < at(CPD->Nactive))
        CPD->equivalences.resize(at(CPD->Nactive), 0);
    // Each stack begins as its own representative. Sorting has put equal stacks side by side, so
    // comparing neighbours is enough.
    for (int i = CPD->Nfix; i < CPD->Nactive; i++)
        CPD->equivalences[at(i)] = i;
    for (int i = CPD->Nfix; i + 1 < CPD->Nactive; i++)
        if (index.compare(i, i + 1) == 0 && CPD->Types[at(i)] == CPD->Types[at(i + 1)] &&
            CPD->dims[at(i)] == CPD->dims[at(i + 1)])
            CPD->equivalences[at(i + 1)] = CPD->equivalences[at(i)];
}

void setLabelMap(ChanPatonData* CPD) {
    const SearchData* SD = state().SD;
    const int Bnd = SD ? SD->Bnd : CPD->Nbnd;
    // Labels that belong to no stack keep -1. A brane and its conjugate both lead to the same
    // stack: if stack 2 is brane 7 with conjugate 9, entries 7 and 9 both become 2.
    CPD->CPlabelsToGroupFactors.assign(at(std::max(Bnd, CPD->Nbnd)), -1);
    auto& map = CPD->CPlabelsToGroupFactors;
    for (int k = 0; k < CPD->Nactive; k++) {
        const int x = CPD->Active[at(k)];
        if (x >= 0 && at(x) < map.size())
            map[at(x)] = k;
        if (CPD->OI && CPD->OI->Conjugates.reserved()) {
            const int xc = CPD->OI->Conjugates[x];
            if (xc >= 0 && at(xc) < map.size())
                map[at(xc)] = k;
        }
    }
}

// ---- Equivalences ----

// R(m,x) + R(m,x') for every active equation m.
std::vector<std::complex<double>> couplingSums(int x, const int* conj) {
    const SearchState& S = state();
    std::vector<std::complex<double>> sums;
    for (int e = 0; e < S.EquationCount && S.ActiveEquations; e++) {
        const int m = S.ActiveEquations[e];
        // Without a conjugate table the brane serves as its own image, so its coefficient is
        // counted twice.
        sums.push_back(reflection(m, x) + reflection(m, conj ? conj[x] : x));
    }
    return sums;
}

int groupTypeOf(int ori, int x) {
    const SearchData* SD = state().SD;
    const OrientifoldInfo* OI = SD && ori >= 0 && ori < SD->Ori ? SD->OI[ori] : nullptr;
    return OI && OI->GroupTypes ? OI->GroupTypes[x] : 0;
}

const int* imagesUnder(int ori) {
    const SearchData* SD = state().SD;
    if (!SD || ori < 0 || ori >= SD->Ori)
        return nullptr;
    return orientifoldConjugates(ori);
}

bool alike(const std::vector<std::complex<double>>& x, const std::vector<std::complex<double>>& y) {
    // Both vectors come from couplingSums over the same equations, so they have equal length. One
    // equation that differs in its real or imaginary part is enough to tell the branes apart.
    for (std::size_t m = 0; m < x.size(); m++)
        if (ZeroCheck(x[m].real() - y[m].real()) == 0 || ZeroCheck(x[m].imag() - y[m].imag()) == 0)
            return false;
    return true;
}

// Flags of brane pairs (first[k], second[k]) compared over the active equations.
template <std::size_t N>
void equivalenceFlags(std::array<int, N>& flags, const int* branes, int count, int ori,
                      const std::array<std::array<int, 2>, N>& pairs) {
    // The orientifold is selected before any coefficient is read, because the couplings and images
    // used below belong to it.
    if (state().SD && ori >= 0 && ori < state().SD->Ori)
        setStoredOrientifold(ori);
    // Flags start at 1 and are cleared by a difference. With no active equations nothing is
    // compared, not even the group types, and all stay 1.
    flags.fill(1);
    if (state().EquationCount == 0 || !state().ActiveEquations)
        return;
    const int* conj = imagesUnder(ori);
    std::vector<std::vector<std::complex<double>>> sums;
    // The sums are made once per brane, since the same brane occurs in several pairs.
    for (int k = 0; k < count; k++)
        sums.push_back(couplingSums(branes[k], conj));
    for (std::size_t p = 0; p < N; p++) {
        const int x = pairs[p][0], y = pairs[p][1];
        if (groupTypeOf(ori, branes[x]) != groupTypeOf(ori, branes[y]) ||
            !alike(sums[at(x)], sums[at(y)]))
            flags[p] = 0;
    }
}

// One massless label's share of the mass: -Re[e^(2 pi i n/d) diff^2], diff being the difference
// of the couplings of a brane and its image.
double weakPhotonMassTerm(int n, int d, std::complex<double> diff) {
    // A zero denominator is read as 1, so the phase stays defined. For n/d = 1/2 and diff = 2 the
    // phase is -1, and the term is -(-1 * 4) = 4.
    const std::complex<double> phase = std::polar(1.0, 2 * std::numbers::pi * n / (d ? d : 1));
    return -(phase * diff * diff).real();
}

} // namespace

// ---- Profile ----

int* SpectrumStatistics(VectorSpace* Representations, ChanPatonData* CPD) {
    return profile(sumvec, Representations, CPD, {true, 4});
}

int* SpectrumStatistics2(VectorSpace* Representations, ChanPatonData* CPD) {
    return profile(sumvec2, Representations, CPD, {false, 3});
}

int* solutionProfile(VectorSpace* Representations, ChanPatonData* CPD) {
    const CandidateInfo& CI = currentCandidate();
    // Positions 0 and 6 are the a and d branes. When they coincide there is no separate d stack,
    // and hidden stacks begin at position 3 instead of 4.
    if (CI.boundaries[0] == CI.boundaries[6])
        return SpectrumStatistics2(Representations, CPD);
    return SpectrumStatistics(Representations, CPD);
}

int profileSize(bool threeStacks) {
    // Each variant has its own vector, so the flag must name the variant that ran last; the size
    // is 0 before its first run.
    return static_cast<int>((threeStacks ? sumvec2 : sumvec).size());
}

int getHiddenTensorDim(const int* rep, const int* dim, int N, int nfix) {
    // Holds the dimension of the first vector found, until a second one completes a bifundamental:
    // dimensions 2 and 3 give 6. A tensor returns at once: for dimension 4, the symmetric one
    // gives 10, the antisymmetric 6 and the adjoint 16. A lone vector reaches the report at the
    // end.
    int first = 0;
    for (int k = nfix; k < N; k++) {
        const int e = std::abs(rep[k]);
        if (e == 0)
            continue;
        const int d = dim[k];
        if (e == 1) {
            if (first > 0)
                return first * d;
            first = d;
        } else if (e == 2) {
            return d * (d + 1) / 2;
        } else if (e == 3) {
            return d * (d - 1) / 2;
        } else if (rep[k] == 4) {
            return d * d;
        } else {
            Alert("getHiddenTensorDim", 0, 212404, "Unexpected representation in hidden group: %d",
                  rep[k]);
        }
    }
    std::string line = "Representation: ";
    for (int k = 0; k < N; k++)
        line += std::to_string(rep[k]) + " ";
    std::printf("%s\n", line.c_str());
    Alert("getHiddenTensorDim", 1, 212404, "No tensor found in hidden group");
    return 1;
}

int getHiddenVectorDim(const int* rep, const int* dim, int N, int nfix) {
    for (int k = nfix; k < N; k++)
        if (rep[k] != 0)
            return dim[k];
    Alert("getHiddenVectorDim", 0, 212404, "No vector found in hidden group");
    return 1;
}

void checkConfinement(const int* rep, const ChanPatonData* CPD, int* confinement) {
    // One stack that cannot confine settles the matter for the whole spectrum, so later rows are
    // not examined.
    if (*confinement != 1)
        return;
    for (int k = CPD->Nfix; k < CPD->Nactive; k++) {
        if (rep[k] == 0)
            continue;
        const int type = CPD->Types[at(k)], dim = CPD->dims[at(k)];
        switch (type) {
        // Symplectic stacks leave the flag as it is, whatever their dimension.
        case -1:
            return;
        case 0:
            if (dim % 2 == 1)
                *confinement = 0;
            return;
        case 1:
            if (dim == 1 || dim == 2)
                *confinement = 0;
            return;
        default:
            Alert("checkConfinement", 0, 212404, "Invalid CP group Type: %s",
                  std::to_string(type).c_str());
        }
    }
}

// ---- Canonical order ----

int compareIndices(const int* index0, const int* index1, const int* index2, const int* index3,
                   const int* index4, const int* index5, int i, int j) {
    // The arrays are compared lexicographically: a later one matters only when all earlier ones
    // tie. That keeps equal stacks adjacent after sorting, which setEquivalences relies on.
    for (const int* v : {index0, index1, index2, index3, index4, index5}) {
        if (v[i] < v[j])
            return -1;
        if (v[i] > v[j])
            return 1;
    }
    return 0;
}

VectorSpace* OrderSpectrum(ChanPatonData* CPD, VectorSpace* Representations) {
    const int Nactive = CPD->Nactive, Nfix = CPD->Nfix;
    initCountedVectorCollection(&Representations2, Nactive + 1, 100);
    setIdentificationSize(&Representations2, Nactive);
    index.reset(Nactive);
    for (int i = 0; i < Nactive; i++) {
        index.position[at(i)] = i;
        index.key[at(i)] = i < Nfix ? SMStackKey : stackCode(CPD->Types[at(i)], CPD->dims[at(i)]);
    }
    // The order of these steps is fixed: codes need the keys, the sort needs the codes, and
    // equivalences and label map must see the stacks already permuted.
    collectCodes(CPD, Representations);
    bubbleSort(Nfix, Nactive);
    permuteStacks(CPD);
    setEquivalences(CPD);
    setLabelMap(CPD);
    std::vector<int> from(at(Nactive));
    for (int i = 0; i < Nactive; i++)
        from[at(i)] = index.position[at(i)];
    for (int r = 0; r < rowCount(Representations); r++) {
        const int* v = rowOf(Representations, r);
        // The row is built in the first unfilled slot of the collection and then added with its
        // count. Its columns follow the sorted stacks, while the last one, the chirality, stays in
        // place.
        int* w = rowOf(&Representations2, Representations2.Nfill);
        for (int i = 0; i < Nactive; i++)
            w[i] = v[from[at(i)]];
        w[Nactive] = v[Nactive];
        addToCountedCollection(&Representations2, countOf(Representations, r));
    }
    return &Representations2;
}

// ---- Equivalences ----

int* checkBraneEquivalence(int a, int b, int c, int d, int ori) {
    const int branes[4] = {a, b, c, d};
    // The order of the pairs is the order of the returned flags, which writeSMInfoToSolutionFile
    // matches with its own list of names.
    equivalenceFlags<6>(braneEquivalence, branes, 4, ori,
                        {{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}});
    return braneEquivalence.data();
}

int* checkSMHiddenBraneEquivalence(int a, int b, int c, int d, int x, int ori) {
    // The hidden brane comes first, so that every pair compares position 0 with one of the four
    // standard-model branes.
    const int branes[5] = {x, a, b, c, d};
    equivalenceFlags<4>(hiddenEquivalence, branes, 5, ori, {{{0, 1}, {0, 2}, {0, 3}, {0, 4}}});
    return hiddenEquivalence.data();
}

void printSMHiddenBraneEquivalences(FILE* ofp, ChanPatonData* CPD) {
    const CandidateInfo& CI = currentCandidate();
    const int sm[4] = {CI.boundaries[0], CI.boundaries[2], CI.boundaries[4], CI.boundaries[6]};
    for (int k = CPD->Nfix; k < CPD->Nactive; k++) {
        const int x = CPD->Active[at(k)];
        // The flags live in a shared array that the next call overwrites, so they are used up
        // within this pass.
        const int* flags = checkSMHiddenBraneEquivalence(sm[0], sm[1], sm[2], sm[3], x, CI.ori);
        if (std::none_of(flags, flags + 4, [](int f) { return f == 1; }))
            continue;
        std::fprintf(ofp, "Hidden brane %d is equivalent to SM brane(s) ", x);
        for (int i = 0; i < 4; i++)
            if (flags[i] == 1)
                std::fprintf(ofp, "%d ", sm[i]);
        std::fprintf(ofp, "\n");
    }
}

// ---- Masses and couplings ----

std::complex<double> twoFormPhase(int n, int d) {
    return std::polar(1.0, std::numbers::pi * n / (d ? d : 1));
}

double twoFormCoupling(int n, int d, std::complex<double> diff) {
    // With z = e^(i pi n/d) diff, the mass term of the same label is -Re(z^2) = Im(z)^2 - Re(z)^2,
    // so it equals this coupling squared when z is purely imaginary. For n/d = 1/2 and diff = 2, z
    // = 2i gives a coupling of 2 and a mass term of 4.
    return (twoFormPhase(n, d) * diff).imag();
}

double computeWeakPhotonMass(int b, int ori) {
    const SearchData* SD = state().SD;
    const int* conj = imagesUnder(ori);
    if (!SD || !conj)
        return 0.0;
    QuartetContext& ctx = quartetContext();
    double M = 0.0;
    for (int m = 0; m < SD->Ishi; m++) {
        if (!ctx.masslessIshibashi(m))
            continue;
        int n = 0, d = 1;
        ctx.metric(m, &n, &d);
        // Only massless labels contribute. A brane that is its own image has a zero difference for
        // each label, so its mass is 0.
        M += weakPhotonMassTerm(n, d, reflection(m, b) - reflection(m, conj[b]));
    }
    return M;
}

} // namespace quartet
