// Comparison of stored complete boundary sets: sets whose coefficients agree in modulus are
// similar; their annulus tables are compared as stored and, failing that, up to a permutation of
// the second set's boundaries within classes of equal annulus data, and the phase relating the
// two sets is printed for every primary.
#include "boundary/CrossBoundCompare.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "numeric/MathUtility.h"
#include "numeric/Permutations.h"
#include "numeric/Sorting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace crossbound_internal;

namespace {

// Compares boundary a with boundary a, without any reordering. The sizes of the first set index
// both, so the sets must agree in Nfield and Nbound. Each boundary takes 2N doubles, the N real
// parts before the N imaginary ones.
bool similar(const CompleteBoundarySet& one, const CompleteBoundarySet& two) {
    const int N = one.Nfield;
    for (int a = 0; a < one.Nbound; a++) {
        const double* R1 = one.Bound.data() + static_cast<std::size_t>(a) * 2 * N;
        const double* R2 = two.Bound.data() + static_cast<std::size_t>(a) * 2 * N;
        for (int m = 0; m < N; m++)
            if (std::fabs(absC(R1[m], R1[N + m]) - absC(R2[m], R2[N + m])) >= 1e-7)
                return false;
    }
    return true;
}

void printConjugates(const AnnulusTable& t, int number) {
    char text[64];
    std::snprintf(text, sizeof text, "Boundary conjugates (set %d)", number);
    PrintVec(t.L, t.BC.data(), text);
}

// p sends boundary a of the first table to p[a] of the second. The second index goes through each
// table's own conjugation, after p has been applied, so that entries with a raised index are
// compared.
bool agree(const AnnulusTable& one, const AnnulusTable& two, const int* p) {
    for (int i = 0; i < one.N; i++)
        for (int a = 0; a < one.L; a++)
            for (int b = 0; b < one.L; b++)
                if (one.at(i, a, one.BC[static_cast<std::size_t>(b)]) !=
                    two.at(i, p[a], two.BC[static_cast<std::size_t>(p[b])]))
                    return false;
    return true;
}

} // namespace

int AnnulusTable::at(int i, int a, int b) const {
    // With L = 3, the entry (2, 1, 0) lies at (2 * 3 + 1) * 3 + 0 = 21.
    return A[(static_cast<std::size_t>(i) * L + a) * L + b];
}

// Selects the set as the current one, because getAnnulus works on the selection, and leaves it
// selected. Values of a stopped sum are stored like others, so the caller must look at stopSignal
// before using the table.
void storeAnnulus(const CompleteBoundarySet& set, AnnulusTable* table) {
    selectBoundary(set.Number, 1);
    const int N = set.Nfield, L = set.Nbound;
    table->N = N;
    table->L = L;
    table->A.assign(static_cast<std::size_t>(N) * L * L, 0);
    table->BC.assign(static_cast<std::size_t>(L), 0);
    for (int i = 0; i < N; i++)
        for (int a = 0; a < L; a++)
            for (int b = a; b < L; b++) {
                const int value = getAnnulus(i, a, b);
                table->A[(static_cast<std::size_t>(i) * L + a) * L + b] = value;
                table->A[(static_cast<std::size_t>(i) * L + b) * L + a] = value;
                // A vacuum annulus of 1 pairs a with its conjugate b, or with itself when a == b.
                // A boundary without such an entry keeps the initial 0.
                if (i == 0 && value == 1) {
                    table->BC[static_cast<std::size_t>(a)] = b;
                    table->BC[static_cast<std::size_t>(b)] = a;
                }
            }
}

// Splits classes of equal labels by value. Labels 0,0,0,0 with values 1,2,1,2 become 0,1,0,1: the
// first mismatch, at q = 1, opens class 1, and position 3 joins it through its equal value.
void AddGrading(int size, int* labels, const int* values) {
    int g = 0;
    // Starting from the largest label in use makes every class opened below a new number.
    for (int p = 0; p < size; p++)
        g = std::max(g, labels[p]);
    for (int p = 0; p < size; p++)
        for (int q = p + 1; q < size; q++) {
            if (labels[p] != labels[q] || values[p] == values[q])
                continue;
            g++;
            const int v = values[q];
            for (int r = q; r < size; r++)
                if (values[r] == v)
                    labels[r] = g;
        }
}

// Trying every permutation of L boundaries would be hopeless for larger L, so boundaries are first
// classed by the diagonal entries A_i_a^a of the second table, over all primaries i. The first
// permutation that makes the full tables agree is returned; an empty vector means that none did.
std::vector<int> attemptBoundaryReorder(const AnnulusTable& one, const AnnulusTable& two) {
    const int L = one.L;
    std::vector<int> id(static_cast<std::size_t>(L), 0), row(static_cast<std::size_t>(L));
    for (int i = 0; i < one.N; i++) {
        for (int a = 0; a < L; a++)
            row[static_cast<std::size_t>(a)] = two.at(i, a, two.BC[static_cast<std::size_t>(a)]);
        AddGrading(L, id.data(), row.data());
    }
    const VectorSpace* P = generateSubPermutations(L, id.data());
    // P may be null, in which case nothing is tried and the result is empty.
    for (int r = 0; P && r < P->Nfill; r++) {
        const int* p = rowOf(P, r);
        if (agree(one, two, p))
            return {p, p + L};
    }
    return {};
}

// For each primary the ratio second/first must have one phase for all boundaries; the first
// boundary with a nonzero coefficient sets it and the others are held against it. A null
// permutation pairs equal boundary numbers. A primary whose coefficients all vanish gets no line.
void compareBoundaryPhases(const CompleteBoundarySet& one, const CompleteBoundarySet& two,
                           const int* permutation) {
    const int N = one.Nfield;
    Print("  Primary label    Phase (set %d/set %d)\n", two.Number, one.Number);
    for (int m = 0; m < N; m++) {
        bool printed = false;
        double first = 0.0;
        for (int a = 0; a < one.Nbound; a++) {
            const double* R1 = one.Bound.data() + static_cast<std::size_t>(a) * 2 * N;
            // The coefficient of the first set is the divisor below, so zeros must be left out.
            if (CZeroCheck(R1[m], R1[N + m]))
                continue;
            const int b = permutation ? permutation[a] : a;
            const double* R2 = two.Bound.data() + static_cast<std::size_t>(b) * 2 * N;
            double re, im;
            complexRatio(R2[m], R2[N + m], R1[m], R1[N + m], &re, &im);
            double phi = getPhase(re, im) / (2 * std::numbers::pi);
            // Phases are printed as fractions of a full turn in [0, 1): -pi/2 gives -0.25 and
            // becomes 0.75.
            while (phi < 0)
                phi += 1;
            while (phi >= 1)
                phi -= 1;
            if (!printed) {
                Print("  %3d              %15.7f\n", m, phi);
                first = phi;
                printed = true;
            } else if (std::fabs(phi - first) >= 1e-7) {
                Alert("compareBoundaryPhases", 0, 212404, "Inconsistent boundary phase relation");
            }
        }
    }
}

// Returns 1 when the annulus tables agree, directly or after a permutation, and 0 when the sets
// are not similar, the user stopped or no permutation fits.
int CompareBoundarySets(const CompleteBoundarySet& one, const CompleteBoundarySet& two) {
    if (!similar(one, two))
        return 0;
    Print("Boundary sets %d and %d are similar; Comparison:\n", one.Number, two.Number);
    AnnulusTable t1, t2;
    storeAnnulus(one, &t1);
    // Tables of stopped sums compare to nothing.
    if (stopSignal)
        return 0;
    printConjugates(t1, one.Number);
    storeAnnulus(two, &t2);
    if (stopSignal)
        return 0;
    printConjugates(t2, two.Number);
    const int N = one.Nfield, L = one.Nbound;
    for (int i = 0; i < N; i++)
        for (int a = 0; a < L; a++)
            for (int b = a; b < L; b++) {
                if (t1.at(i, a, t1.BC[static_cast<std::size_t>(b)]) ==
                    t2.at(i, a, t2.BC[static_cast<std::size_t>(b)]))
                    continue;
                Print("NIMreps not identical for this ordering: A_%d_%d^%d differs.\nTrying "
                      "reordering\n",
                      i, a, b);
                // The first difference settles that the given order fails, so the reordering is
                // tried once and both outcomes leave the function.
                const std::vector<int> p = attemptBoundaryReorder(t1, t2);
                if (p.empty())
                    return 0;
                Print("NIMreps identical up to permutations\n");
                char text[64];
                std::snprintf(text, sizeof text, "  Permutation (applied to set %d): ", two.Number);
                PrintVec(L, p.data(), text);
                compareBoundaryPhases(one, two, p.data());
                return 1;
            }
    Print("NIMreps identical\n");
    compareBoundaryPhases(one, two, nullptr);
    return 1;
}

void CompareAllBoundarySets() {
    // Starting t behind s compares each pair once, and no set with itself.
    for (const CompleteBoundarySet* s = completeBS.get(); s && !stopSignal; s = s->next.get())
        for (const CompleteBoundarySet* t = s->next.get(); t && !stopSignal; t = t->next.get())
            CompareBoundarySets(*s, *t);
}

// Measures the phase of (R1, I1) / (R2, I2) in quarter turns and holds it against *phase across
// calls. There -2 switches the test off, another negative value means not yet set, and 0 to 3 is
// the expected phase. The result is 0 for agreement or nothing to test, 1 for a different quarter
// turn and 2 for a phase that is no multiple of pi/2; in the last two cases *phase stays as it
// was.
int getRelativePhase(int* phase, double R1, double I1, double R2, double I2) {
    if (*phase == -2 || CZeroCheck(R2, I2))
        return 0;
    double re, im;
    complexRatio(R1, I1, R2, I2, &re, &im);
    const double t = 2 * getPhase(re, im) / std::numbers::pi;
    if (std::fabs(t - std::round(t)) >= 1e-7) {
        Alert("getRelativePhase", 0, 112301, "Unexpected relative phase: %15.7f", t / 2);
        return 2;
    }
    // The remainder of a negative number can be negative, hence the added 4: a phase of -pi/2 has
    // t = -1 and gives 3.
    const int q = ((static_cast<int>(std::lround(t)) % 4) + 4) % 4;
    if (*phase < 0) {
        *phase = q;
        return 0;
    }
    return q != *phase ? 1 : 0;
}
