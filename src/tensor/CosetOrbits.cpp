// Orbits of the chiral algebra on label combinations: the order that picks an orbit's
// generator, the graded minimal form, and the look-up of a combination's field in the spectrum.
#include "tensor/Coset.h"

#include "base/Error.h"
#include "base/Output.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "tensor/ChiralOrbitTable.h"
#include "tensor/CosetInternal.h"

#include <cstdio>
#include <cstdlib>

using namespace coset_internal;

namespace {

// Acts with the rows of the chiral algebra on a label combination and picks the lowest member, by
// weight and then labels, or by labels alone for a genuine coset. With grading on, factors are
// also exchanged for their multiplet partners, in even numbers. getRepresentative computes such a
// member, findOrbit looks it up in the spectrum, and IdentifyOrbit puts a charge test in front.
// The arrays are scratch space kept between calls, so a pointer returned from one is good only
// until its next use.
GuardedArray<int> representative("result", cosetAlloc());
GuardedArray<int> comb("comb", cosetAlloc());
GuardedArray<int> vectorBuffer("vector", cosetAlloc());
GuardedArray<int> shifted("shifted_current", cosetAlloc());
GuardedArray<int> freeOut("out", cosetAlloc());
GuardedArray<int> freeMember("member of extension", cosetAlloc());

bool weightIsOne(TensorProduct* TP, const int* v) {
    // The weight must be exactly 1, not merely an integer; rational arithmetic makes the test free
    // of rounding.
    rat h;
    TensorRatWeight(TP, v, &h);
    return h.num == h.den;
}

int chiralRows(TensorProduct* TP) {
    return rowCount(TP->ChiralAlgebra);
}

} // namespace

namespace {

// compareOrbitGenerators with the weights of a and b given.
int compareWeighted(TensorProduct* TP, const int* a, double ha, const int* b, double hb) {
    if (!TP->genuineCoset) {
        const double d = ha - hb;
        // A gap of at most 0.1 counts as equal weight, so rounding errors cannot decide the order
        // and the labels do.
        if (d < -0.1)
            return -1;
        if (d > 0.1)
            return 1;
    }
    return compareVec(TP->NTensor, a, b);
}

} // namespace

int compareOrbitGenerators(TensorProduct* TP, const int* a, const int* b) {
    // Leaves before the weights are computed, since a genuine coset does not use them.
    if (TP->genuineCoset)
        return compareVec(TP->NTensor, a, b);
    return compareWeighted(TP, a, tensorWeight(TP, a), b, tensorWeight(TP, b));
}

// Changes v in place and returns the number of exchanges, which is even. Entries beyond the
// factors, such as the resolution label, are not touched.
int GradedMinimalForm(TensorProduct* TP, int* v) {
    if (!graded())
        return 0;
    int flips = 0;
    int tracked = -1;
    int trackedDistance = 0;
    bool trackedFlipped = false;
    for (int k = 0; k < TP->NTensor; k++) {
        SpectrumData* sd = factor(TP, k);
        if (!sd->graded)
            continue;
        const int a = v[k];
        const int p = sd->multiplets[a];
        const int d = sd->Weight_num[p] - sd->Weight_num[a];
        // Exchanges for a lighter partner, or for the smaller label when the weights are equal.
        const bool flip = d < 0 || (d == 0 && a > p);
        // Remembers the factor whose exchange shifts the weight numerator least, for the parity
        // correction below; the first one wins a tie.
        if (tracked < 0 || std::abs(d) < trackedDistance) {
            tracked = k;
            trackedDistance = std::abs(d);
            trackedFlipped = flip;
        }
        if (flip) {
            v[k] = p;
            flips++;
        }
    }
    if (flips % 2 == 0)
        return flips;
    // An odd number of flips leaves the sector: the cheapest factor is flipped once more.
    SpectrumData* sd = factor(TP, tracked);
    // Takes back the exchange if this factor had one, otherwise adds one. With differences -3 and
    // +1 only the first factor is exchanged, so the second follows and the count is 2; with -1 and
    // +3 the first is undone and the count is 0.
    v[tracked] = sd->multiplets[v[tracked]];
    return trackedFlipped ? flips - 1 : flips + 1;
}

// Without grading this is the spectrum's own row, not a copy, so the caller must not write to it.
int* GradedMinimalFormForLabel(TensorProduct* TP, int lbl) {
    int* row = TensorField(TP, lbl);
    if (!graded())
        return row;
    int* out = vectorBuffer.reserve(TP->NTensor + 1);
    copyVec(TP->NTensor + 1, out, row);
    GradedMinimalForm(TP, out);
    return out;
}

int* getRepresentative(TensorProduct* TP, int* v) {
    ChiralOrbitTable orbit(TP);
    return getRepresentative(TP, v, orbit);
}

int* coset_internal::getRepresentative(TensorProduct* TP, int* v, ChiralOrbitTable& orbit) {
    const int N = TP->NTensor;
    // One buffer holds both the best member and the trial image behind it, so only the first N
    // entries of the result are meaningful: no resolution label follows them.
    int* rep = representative.reserve(2 * N + 11);
    int* w = rep + N;
    const bool isGraded = graded() != 0;
    // The caller's v is itself changed here when grading is on.
    if (isGraded)
        GradedMinimalForm(TP, v);
    copyVec(N, rep, v);
    const int rows = isGraded ? TP->NGradChirCurr : chiralRows(TP);
    orbit.actOn(v, rows);
    orbit.prepareGradedImages();
    // Each member's weight is taken once; a coset compares labels only.
    const bool weighed = !TP->genuineCoset;
    double repWeight = weighed ? tensorWeight(TP, rep) : 0.0;
    // An element whose image surely weighs more than 0.1 above the best so far cannot replace it.
    const bool bounded = weighed && orbit.bounded();
    for (int m = 0; m < rows; m++) {
        // The bound tightens as repWeight falls: with a best weight of 1.0, an image that must
        // weigh 1.5 is skipped without being built.
        if (bounded && !orbit.mayReach(m, repWeight + 0.1))
            continue;
        const double weight = orbit.gradedImage(m, w);
        const double h = weighed ? weight : 0.0;
        if (compareWeighted(TP, w, h, rep, repWeight) < 0) {
            copyVec(N, rep, w);
            repWeight = h;
        }
    }
    return rep;
}

int findOrbit(TensorProduct* TP, const int* v, int* shift) {
    const int N = TP->NTensor;
    int* best = comb.reserve(2 * N + 2);
    int* w = best + N + 1;
    // Before the chiral algebra is computed the combination is its own orbit.
    copyVec(N + 1, best, v);
    GradedMinimalForm(TP, best);
    // With graded currents present the look-up waits for the loop, which stops at the first member
    // found in the spectrum.
    int found = TP->NGradChirCurr > 0 ? -1 : findRow(TP->TensorSpectrum, best);
    for (int m = 0; m < TP->NGradChirCurr && found < 0; m++) {
        getOrbitMember(TP, rowOf(TP->ChiralAlgebra, m), v, w);
        GradedMinimalForm(TP, w);
        // The first member is taken unconditionally; later ones that sort above the best so far
        // are not worth a look-up.
        if (m > 0 && compareOrbitGenerators(TP, w, best) > 0)
            continue;
        copyVec(N + 1, best, w);
        found = findRow(TP->TensorSpectrum, best);
    }
    if (found < 0) {
        printVec(N + 1, v, "in  --> ");
        printVec(N + 1, best, "out --> ");
        Alert("findOrbit", 0, 212404, "Minimal orbit not present");
        return -1;
    }
    if (!shift)
        return found;
    // The loop's own index will not do as the shift, because GradedMinimalForm may have altered
    // the labels afterwards. The whole algebra is searched for a current that takes v straight to
    // the row found.
    for (int m = 0; m < chiralRows(TP); m++) {
        getOrbitMember(TP, rowOf(TP->ChiralAlgebra, m), v, w);
        if (compareVec(N + 1, w, best) == 0) {
            *shift = m;
            return found;
        }
    }
    Alert("findOrbit", 1, 212404, "Orbit not found");
    return -1;
}

// Needs room for NTensor+1 entries, as the resolution label is reset to 0. A combination that
// fails the charge test returns -1 without an alert, whereas a failed look-up reports one.
int IdentifyOrbit(TensorProduct* TP, int* v) {
    v[TP->NTensor] = 0;
    for (int m = 0; m < chiralRows(TP); m++) {
        rat Q;
        TensorRatCharge(TP, rowOf(TP->ChiralAlgebra, m), v, &Q);
        if (intcheck(&Q) != 0)
            return -1;
    }
    return findOrbit(TP, v, nullptr);
}

int isTensorSuperCurrent(int lbl, TensorProduct* TP) {
    int* w = shifted.reserve(TP->NTensor);
    const int* field = TensorField(TP, lbl);
    for (int m = 0; m < chiralRows(TP); m++) {
        tensorSimpleAction(TP, rowOf(TP->ChiralAlgebra, m), field, w);
        // Besides weight 1, the member needs an odd label in the first factor.
        if (weightIsOne(TP, w) && w[0] % 2 == 1)
            return 1;
    }
    return 0;
}

// An entry of 1 marks a factor in which some weight-one member has a nonzero label; entries left
// at 0 belong to factors that no such member touches.
int* findFreeFactors(TensorProduct* TP, const Extension* ext) {
    const int N = TP->NTensor;
    int* out = freeOut.reserve(N);
    int* w = freeMember.reserve(N);
    nullifyVec(N, out);
    for (int m = 0; m < chiralRows(TP); m++)
        for (int i = 0; i < ext->size; i++) {
            tensorSimpleAction(TP, rowOf(TP->ChiralAlgebra, m), TensorField(TP, ext->currents[i]),
                               w);
            if (!weightIsOne(TP, w))
                continue;
            for (int k = 0; k < N; k++)
                if (w[k] != 0)
                    out[k] = 1;
        }
    return out;
}

void browseChiral(TensorProduct* TP) {
    // A chiral algebra made for other factors has nothing to show for these.
    const bool fits = TP->ChiralAlgebra->id_size == TP->NTensor;
    const int rows = fits ? chiralRows(TP) : 0;
    Print("Chiral algebra size: %d\n", rows);
    Print("Graded Chiral algebra size: %d\n", fits ? TP->NGradChirCurr : 0);
    char title[80];
    for (int m = 0; m < rows; m++) {
        const int* J = rowOf(TP->ChiralAlgebra, m);
        rat h;
        TensorRatWeight(TP, J, &h);
        std::snprintf(title, sizeof title, "Current %d (weight  %d/%d) :", m, h.num, h.den);
        PrintVec(TP->NTensor, J, title);
    }
}

// Unlike GradedMinimalForm, this ignores weights and does not keep the number of exchanges even;
// the mask alone decides, and only entries equal to 1 count.
void gradeFlip(TensorProduct* TP, int n, int* v, const int* mask) {
    for (int k = 0; k < n; k++)
        if (mask[k] == 1)
            v[k] = factor(TP, k)->multiplets[v[k]];
}
