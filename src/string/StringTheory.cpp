/*
 * Decides whether the current theory can be read as a superstring and in how many space-time
 * dimensions. getCosetMode selects the source throughout: the current tensor product, or else the
 * current block. getSuperstringSpaceTimeDimension compares 26 - c with the lattice dimension and
 * records its finding in the string data; stringDataFit applies it silently, getStringData aloud.
 * When getStringData fails it switches "Super" off, so later calls of CheckSpaceTime and
 * OrientifoldMultiplicity take the bosonic formula.
 */
#include "string/StringTheory.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "modular/Modular.h"
#include "numeric/MathUtility.h"
#include "store/Storemanager.h"
#include "store/StringData.h"
#include "string/StringTheoryInternal.h"
#include "tensor/Coset.h"

#include <cmath>

namespace {

// Looked up at each use: start-up registers the parameters after this module.
int intParameter(const char* name) {
    // An unregistered parameter reads as 0, so "Super" counts as off and "Dimension" as no
    // request.
    return findInternalParameter(name) ? *static_cast<int*>(getIntParPointer(name)) : 0;
}

int requestedDimension() {
    return intParameter("Dimension");
}

Heterotic* switchOffSuper(const char* text) {
    Print("%s", text);
    setIntPar("Super", 0);
    return nullptr;
}

} // namespace

int superstringReading() {
    return intParameter("Super");
}

void initializeStringTheory() {
    setSuperstringDimensionRule(getSuperstringSpaceTimeDimension);
    initializeTachyonCheck();
}

int getSuperstringSpaceTimeDimension(Heterotic* H, int silent) {
    getTensorFactor(getCurrentTensor(), 0);
    const double c = Central_Charge();
    int d = 0;
    if (!DoubleToInteger(26.0 - c, &d)) {
        if (!silent)
            Alert("getConformalSpaceTimeDimension", 1, 100302,
                  "Non-integer space-time dimension: %30.15f", 26.0 - c);
        return 1;
    }
    if (d < 0)
        return 1;
    // A request of 0, or one above the lattice dimension, falls back to the lattice dimension; a
    // smaller one is kept.
    int D = requestedDimension();
    if (D == 0 || D > H->CovLatDim)
        D = H->CovLatDim;
    // Stored before the comparison, so H carries this dimension even when the function goes on to
    // return 1.
    H->SpaceTimeDim = D;
    if (d == D) {
        H->ImplicitE8 = 0;
        return 0;
    }
    // With D = 10, c = 16 gives d = 10 and fits directly, while c = 8 gives d = 18 and fits with
    // the implicit E8, as 18 - 10 = 8.
    if (d - D == 8) {
        if (!silent)
            Alert("getSuperstringSpaceTimeDimension", 1, 100218, "Implicit E_8 factor assumed");
        H->ImplicitE8 = 1;
        return 0;
    }
    if (!silent)
        Alert("getSuperstringSpaceTimeDimension", 2, 100302,
              "Conformal anomaly does not cancel\nCov. Lat. dim. = %d; Conformal inv. dim. = %d", D,
              d);
    return 1;
}

int getConformalSpaceTimeDimension(int silent) {
    const double c = Central_Charge();
    int d = 0;
    if (DoubleToInteger(26.0 - c, &d))
        return d;
    if (!silent)
        Alert("getConformalSpaceTimeDimension", 1, 100302,
              "Non-integer space-time dimension: %30.15f", 26.0 - c);
    return -1;
}

Heterotic* getStringData() {
    Heterotic* H = nullptr;
    if (getCosetMode()) {
        TensorProduct* TP = getCurrentTensor();
        H = getTensorStringData(TP);
        // The rule again, aloud: "Dimension" may have changed, and its notices belong here.
        if (H && H->error != 1 && getSuperstringSpaceTimeDimension(H, 0) == 0)
            return H;
        // Data that fail the rule are marked before the attempt to compute them again, so if they
        // cannot be recomputed the error test below rejects them.
        if (H)
            H->error = 1;
        if (InfoComputable(TP, 0)) {
            initializeStringData(TP, 0);
            H = &TP->StringData;
        }
    } else if (SpectrumData* sd = currentBlock()) {
        H = sd->string_spectrum;
    }
    if (!H)
        return switchOffSuper("Superstring data not available;\nSwitching off superstring mode.\n");
    if (H->error == 1)
        return switchOffSuper("Incorrect superstring data;\nSwitching off superstring mode.\n");
    return H;
}

bool stringDataFit() {
    if (getCosetMode()) {
        Heterotic* H = getTensorStringData(getCurrentTensor());
        // Silent, but not without effect: the rule still writes SpaceTimeDim, and ImplicitE8 on
        // success, into the stored data.
        return H && H->error != 1 && getSuperstringSpaceTimeDimension(H, 1) == 0;
    }
    const SpectrumData* sd = currentBlock();
    return sd && sd->string_spectrum && sd->string_spectrum->error != 1;
}

int CheckSpaceTime() {
    if (superstringReading()) {
        const Heterotic* H = getStringData();
        return H ? H->SpaceTimeDim : -1;
    }
    return getConformalSpaceTimeDimension(0);
}

// Dimension 4 gives 4 and dimension 10 gives 32. If the string data fail, the bosonic value is
// used; a negative or fractional 26 - c also goes into the exponent, with a message only for the
// fractional one.
double OrientifoldMultiplicity() {
    if (superstringReading())
        if (const Heterotic* H = getStringData())
            return std::pow(2.0, H->SpaceTimeDim * 0.5);
    const double c = Central_Charge();
    int d = 0;
    if (DoubleToInteger(26.0 - c, &d) && d >= 0)
        return std::pow(2.0, d * 0.5);
    if (!DoubleToInteger(26.0 - c, &d))
        Alert("getConformalSpaceTimeDimension", 1, 100302,
              "Non-integer space-time dimension: %30.15f", 26.0 - c);
    return std::pow(2.0, (26.0 - c) * 0.5);
}

int* getRepInfo(int lbl) {
    if (getCosetMode())
        return getCosetRepInfo(getCurrentTensor(), lbl);
    SpectrumData* sd = currentBlock();
    return sd ? SM_getContent(sd, lbl) : nullptr;
}

int isTrivial(int lbl) {
    if (getCosetMode())
        return CT_isTrivial(getCurrentTensor(), lbl);
    SpectrumData* sd = currentBlock();
    return sd ? SM_isTrivial(sd, lbl) : 1;
}
