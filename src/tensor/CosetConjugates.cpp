// Charge conjugation of the fields of the extended product. A field that is no resolved fixed
// point is conjugated label by label; the resolved fields of a fixed point share their labels, so
// their conjugates are read off the rows of S: the conjugate's row is the complex conjugate one.
#include "tensor/Coset.h"

#include "base/Error.h"
#include "base/Terminal.h"
#include "store/Storemanager.h"
#include "tensor/CosetInternal.h"

#include <cmath>
#include <cstdio>

using namespace coset_internal;

namespace {

// The product whose factors' conjugations were made since the last spectrum computation.
const TensorProduct* prepared = nullptr;
GuardedArray<int> conjug("conjug", cosetAlloc());
GuardedArray<double> Srow("Srow", cosetAlloc());

void prepareFactors(TensorProduct* TP) {
    for (int k = 0; k < TP->NTensor; k++)
        SM_initConjugates(factor(TP, k));
    prepared = TP;
}

// -1 when some factor has no conjugation.
int conjugateLabels(TensorProduct* TP, int lbl) {
    const int N = TP->NTensor;
    const int* row = TensorField(TP, lbl);
    int* c = conjug.reserve(N + 1);
    for (int k = 0; k < N; k++) {
        const SpectrumData* sd = factor(TP, k);
        if (!sd->Conjugates || sd->Conjugates[row[k]] < 0)
            return -1;
        c[k] = sd->Conjugates[row[k]];
    }
    c[N] = row[N];
    return findOrbit(TP, c, nullptr);
}

bool rowMatches(TensorProduct* TP, int i, int n, const double* x, const double* y) {
    for (int j = 0; j < n; j++) {
        double re = 0.0, im = 0.0;
        getCosetS(TP, i, j, &re, &im);
        if (std::fabs(re - x[j]) > Tolerance || std::fabs(im - y[j]) > Tolerance)
            return false;
    }
    return true;
}

void (*ConjugateProbe)() = nullptr;

// True when a stoppable search is to end; each row of S read is a moment of the probe.
bool searchStopped(bool stoppable) {
    if (ConjugateProbe)
        ConjugateProbe();
    return stoppable && stopSignal;
}

// A stoppable search ends at a stop with -1: on a large product it reads many rows of S.
int conjugateFromS(TensorProduct* TP, int lbl, bool stoppable) {
    const int n = rowCount(TP->TensorSpectrum);
    double* x = Srow.reserve(2 * n);
    double* y = x + n;
    bool real = true;
    if (searchStopped(stoppable))
        return -1;
    for (int j = 0; j < n; j++) {
        double re = 0.0, im = 0.0;
        getCosetS(TP, lbl, j, &re, &im);
        x[j] = re;
        y[j] = -im;
        real = real && std::fabs(im) <= Tolerance;
    }
    if (real)
        return lbl;
    // Conjugation carries the stabilizer of a field onto that of its conjugate: only rows of a
    // stabilizer of the same order are read. A row of S matches one field alone.
    const int order = TP->Stabilizers[lbl]->dg->Order;
    for (int i = 0; i < n; i++) {
        if (TP->Stabilizers[i]->dg->Order != order)
            continue;
        if (searchStopped(stoppable))
            return -1;
        if (rowMatches(TP, i, n, x, y))
            return i;
    }
    Alert("getGenericTensorConjugate", 0, 212404, "No conjugate found");
    return -1;
}

TensorProduct* productOf(void* row) {
    return row ? static_cast<TensorProduct*>(row) : getCurrentTensor();
}

int conjugateOf(TensorProduct* TP, int lbl, bool stoppable) {
    if (prepared != TP)
        prepareFactors(TP);
    if (TP->Stabilizers[lbl]->dg->Order < 2)
        return conjugateLabels(TP, lbl);
    return conjugateFromS(TP, lbl, stoppable);
}

} // namespace

int getTensorConjugate(TensorProduct* TP, int lbl) {
    if (lbl == -1) {
        prepared = nullptr;
        return -1;
    }
    return conjugateOf(TP, lbl, false);
}

namespace {

// The time goes to the resolved fixed points. A table cut short by a stop is not marked made.
bool makeConjugates(TensorProduct* TP, int interruptable) {
    const int n = rowCount(TP->TensorSpectrum);
    TP->Conjugates.reserve(n + 10);
    LoopProgress progress("Computing conjugates", n, interruptable);
    for (int i = 0; i < n; i++) {
        if (progress.step())
            return false;
        TP->Conjugates[i] = conjugateOf(TP, i, interruptable != 0);
        if (interruptable && stopSignal)
            return false;
    }
    TP->ConjugAvailable = 1;
    return true;
}

} // namespace

void CT_initConjugates(TensorProduct* TP) {
    // Its callers need the table whole: the display only shows progress.
    makeConjugates(TP, 0);
}

void setConjugateProbe(void (*probe)()) {
    ConjugateProbe = probe;
}

bool CT_prepareConjugates(TensorProduct* TP) {
    return TP->ConjugAvailable || makeConjugates(TP, StopWithoutAsking);
}

int CT_getConjugate(TensorProduct* TP, int i) {
    if (!TP->ConjugAvailable)
        CT_initConjugates(TP);
    // A label beyond the computed spectrum (all of them before it is computed) has no conjugate.
    if (i < 0 || i >= rowCount(TP->TensorSpectrum))
        return -1;
    return TP->Conjugates[i];
}

char* CT_getConjString(char* txt, void* row, int lbl) {
    return txt + std::sprintf(txt, "%d", CT_getConjugate(productOf(row), lbl));
}

int CT_ConjugatesAvailable(void* row) {
    TensorProduct* TP = productOf(row);
    for (int k = 0; k < TP->NTensor; k++)
        if (!SM_ConjugatesAvailable(factor(TP, k)))
            return 0;
    return 1;
}
