// Crosscap coefficients, the Ishibashi metric and the orientifold choice behind them: the Klein
// bottle current K and one crosscap sign per cyclic factor of the bulk group. The choice fixes,
// for every group element, a correction sign and phase (a quadratic function on the group);
// those give the projection signs of the crosscap sum and the phase g_m that relates each
// Ishibashi state to its image under orientation reversal.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularExtensions.h"
#include "tensor/FixedPoints.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

using namespace crossbound_internal;

namespace {

// Marks an entry of PhaseDenoms whose phase is still to be found. The closure tests the
// denominator alone, so a numerator or sign next to this value carries no meaning yet.
constexpr int Unset = INT_MAX;

// exp(2 pi i k / PhasePeriod) for k < PhasePeriod.
int PhasePeriod = 0;
std::vector<double> PhasesR, PhasesI;
// The number of currents the two tables were last built for. It starts at -1 so that the first
// call of loadPhases builds them.
int phaseCurrents = -1;

const IshibashiLabel& ishibashi(int m) {
    return IshibashiLabels[static_cast<std::size_t>(m)];
}

// Null when the bulk invariant has no group data. Callers then work with zero cyclic factors, or
// with the identity alone.
const SCData* bulkData() {
    const BulkInvariant* bi = currentBulk();
    return bi->MD && bi->MD->dg ? bi->MD : nullptr;
}

// A complex number counts as positive with real part above the tolerance, or real part within it
// and imaginary part not below it.
bool isPositive(double re, double im) {
    return re > Tolerance || (std::fabs(re) <= Tolerance && im >= -Tolerance);
}

// A record made for an earlier invariant is rebuilt for the present one.
void bringToBulk(OrientifoldInfo* OI) {
    allocateOrientifoldInfo_stage2(&OI);
}

// The order of element e by repeated multiplication.
int elementOrder(Discrete_Group* dg, int e) {
    int n = 1;
    // The bound on n ends the loop even if the products do not return to 0; the result is then
    // Order + 1. For an element of order 2, x becomes 0 after one product and n is 2. The identity
    // skips the loop and gives 1.
    for (int x = e; x != 0 && n <= dg->Order; n++)
        x = DG_product(x, e, dg);
    return n;
}

// Keeps the phase in lowest terms but does not reduce it to a range. A phase p/q enters as exp(-i
// pi p/q), so values that differ by 2 are equivalent, and adding 1 flips a sign.
void setPhase(OrientifoldInfo* OI, int e, rat q) {
    simplifyRat(&q);
    OI->CorrectionPhases[e] = q.num;
    OI->PhaseDenoms[e] = q.den;
}

rat phaseOf(const OrientifoldInfo* OI, int e) {
    return rat{OI->CorrectionPhases[e], OI->PhaseDenoms[e]};
}

rat scaled(rat a, int n) {
    rat f{n, 1}, r;
    multiplyRat(&a, &f, &r);
    simplifyRat(&r);
    return r;
}

// The generator of cyclic factor k.
int factorGenerator(Discrete_Group* dg, int k) {
    std::vector<int> d(static_cast<std::size_t>(dg->Mult), 0);
    d[static_cast<std::size_t>(k)] = 1;
    return DG_findElement(dg, d.data());
}

// Phases and signs of the factor generators.
void generatorPhases(SCData* MD, OrientifoldInfo* OI) {
    Discrete_Group* dg = MD->dg;
    for (int k = 0; k < dg->Mult; k++) {
        // The group is a product of cyclic factors Z_N. Fixing phase and sign on one generator per
        // factor is enough, since closurePass derives the other elements from these.
        const int g = factorGenerator(dg, k), N = dg->Orders[k];
        rat A = *computeXIJ(g, g, MD);
        if (N % 2 == 1) {
            // For odd N the factor N + 1 is even: with N = 3 and X = 1/3 the phase becomes 4/3. No
            // sign can be chosen here, because a sign s with s^N = 1 for odd N must be 1.
            A = scaled(A, N + 1);
            OI->CorrectionSigns[g] = 1;
        } else {
            OI->CorrectionSigns[g] = OI->CrosscapSigns[k];
        }
        // A Klein bottle current K shifts the phase by N + 1 times the charge of K under the
        // generator. For K = 0 there is nothing to add.
        if (OI->KBC != 0) {
            const rat Q = scaled(*simpleCurrentCharge(MD->map[g], OI->KBC), N + 1);
            addRat(&A, &Q, &A);
        }
        // The phase must be stored before the test below, which reads it back from the record. If
        // the projection sign comes out as -1 for even N, adding 1 to the phase, say 1/2 to 3/2,
        // turns it to +1. The generator's sign in the crosscap sum then comes from CrosscapSigns
        // alone.
        setPhase(OI, g, A);
        if (N % 2 == 0 && computeProjectionSign(OI, MD->map[g], OI->CorrectionPhases[g],
                                                OI->PhaseDenoms[g]) == -1)
            setPhase(OI, g, rat{A.num + A.den, A.den});
    }
}

// One pass of the closure; the number of phases it set.
int closurePass(SCData* MD, OrientifoldInfo* OI) {
    Discrete_Group* dg = MD->dg;
    int added = 0;
    // Phases set during this pass are used at once by later pairs, because both loops read
    // PhaseDenoms afresh. A Z_4 with elements in the order 0, g, g^2, g^3 therefore closes in one
    // pass: g times g gives g^2, then g times g^2 gives g^3.
    for (int a = 0; a < dg->Order; a++) {
        if (OI->PhaseDenoms[a] == Unset)
            continue;
        for (int b = 0; b < dg->Order; b++) {
            if (OI->PhaseDenoms[b] == Unset)
                continue;
            const int c = DG_product(a, b, dg);
            // Signs multiply along the group, so writing the sign again for an element already
            // known gives the same value: a factor of odd order has sign 1, and in a factor of
            // even order the parity of the exponent is well defined.
            OI->CorrectionSigns[c] = OI->CorrectionSigns[a] * OI->CorrectionSigns[b];
            if (OI->PhaseDenoms[c] != Unset)
                continue;
            rat pa = phaseOf(OI, a), pb = phaseOf(OI, b), s;
            // The quadratic rule: phase(ab) = phase(a) + 2 X(a, b) + phase(b). The first pair that
            // reaches c decides its phase, and later pairs leave it alone.
            const rat x = scaled(*computeXIJ(a, b, MD), 2);
            addRat(&pa, &x, &s);
            addRat(&s, &pb, &s);
            setPhase(OI, c, s);
            added++;
        }
    }
    return added;
}

} // namespace

// ============================================================ Signs

void getFullCrosscapSigns(int* bas_signs, SCData* MD, int* crosscap) {
    Discrete_Group* dg = MD->dg;
    for (int e = 0; e < dg->Order; e++) {
        // An element's sign is the product of the signs of those factors where its exponent is
        // odd. With signs (-1, -1), the element with exponents (1, 2) gets -1 and the one with (1,
        // 1) gets +1. The caller provides room for Order entries.
        crosscap[e] = 1;
        for (int k = 0; k < dg->Mult; k++)
            if (DG_decomp(dg, e, k) % 2 == 1)
                crosscap[e] *= bas_signs[k];
    }
}

// The reverse of getFullCrosscapSigns: it reads the factor signs off at the generators. The result
// lives in a static buffer that the next call overwrites. The extra entry keeps the buffer
// non-empty when there is no group.
int* getCrosscapSigns(int* crosscap) {
    static std::vector<int> signs;
    const SCData* MD = bulkData();
    const int Mult = MD ? MD->dg->Mult : 0;
    signs.assign(static_cast<std::size_t>(Mult) + 1, 1);
    for (int k = 0; k < Mult; k++)
        signs[static_cast<std::size_t>(k)] = crosscap[factorGenerator(MD->dg, k)];
    return signs.data();
}

int* checkCrosscapSigns(int* crosscap, const char* origin) {
    int* basic = getCrosscapSigns(crosscap);
    SCData* MD = currentBulk()->MD;
    if (!MD || !MD->dg)
        return basic;
    // The signs per element are rebuilt from the generators alone and compared with the input. A
    // difference means that the input is not a product of factor signs. It raises an alert for
    // each such element, but the factor signs are returned all the same.
    std::vector<int> full(static_cast<std::size_t>(MD->dg->Order));
    getFullCrosscapSigns(basic, MD, full.data());
    for (int e = 0; e < MD->dg->Order; e++)
        if (full[static_cast<std::size_t>(e)] != crosscap[e])
            Alert("checkCrosscapSigns", 0, 212404, "Crosscap sign inconsistency in %s", origin);
    return basic;
}

// ============================================================ Editing the choice

namespace {

void choiceChanged(OrientifoldInfo* OI) {
    // The data derived from the choice carry the OrientifoldNr they were made for, so raising the
    // number makes them stale and they are rebuilt at their next use. The flip goes back to 1
    // until loadIshibashiMetric has looked at the new tension.
    OI->OrientifoldNr++;
    OI->CrosscapFlip = 1;
    OrientifoldCounter++;
}

} // namespace

int verifyKleinBottleCurrent(OrientifoldInfo* OI) {
    const SCData* MD = bulkData();
    if (!MD)
        return 1;
    Discrete_Group* dg = MD->dg;
    // Elements of order 2 are the ones tested: K must have zero charge under them. A violation is
    // reported but does not refuse the choice, and the function returns 1 in every case.
    for (int e = 1; e < dg->Order; e++) {
        if (elementOrder(dg, e) != 2)
            continue;
        if (simpleCurrentCharge(MD->map[e], OI->KBC)->num != 0)
            Alert("setKlein", 0, 220302,
                  "Klein bottle inconsistent with bulk invariant.\nThis will probably lead to "
                  "integrality violations.\nYou may continue to find out.\n");
    }
    // The range test comes first because inverse_map is indexed by current. A negative result
    // means that K lies outside the group, and 0 is the identity, which deserves no notice.
    const int k = OI->KBC >= 0 && OI->KBC < getTotalCurrents() ? MD->inverse_map[OI->KBC] : -1;
    if (k > 0)
        Alert("setKlein", 1, 100201,
              "Klein bottle current is an element of the simple current group;\nThis has no "
              "effect (up to crosscap sign changes).");
    return 1;
}

int setQUELTKleinBottleCurrent(OrientifoldInfo* OI, int value) {
    const BulkInvariant* bi = currentBulk();
    if (!bi->simpleCurrentInvariant && value != 0) {
        Alert("setKlein", 0, 100301,
              "Non-trivial Klein bottle choices not allowed for "
              "exceptional MIPF");
        return 0;
    }
    // Read before the record: a look at the settings may size it anew.
    const int bulk = QueryBulkInvariant();
    // An exceptional invariant's Klein bottle lives outside the record, which is never sized for
    // it: the only current it admits, 0, leaves nothing to set.
    if (!bi->simpleCurrentInvariant && OI->ModInvNr != bulk)
        return 1;
    // A record describes the orientifold of one bulk invariant. Writing a current into a record
    // made for another one would mix the two, so the call fails.
    if (OI->ModInvNr != bulk) {
        Alert("setKlein", 1, 212404, "Orientifold/Bulk invariant mismatch (%p)",
              static_cast<void*>(OI));
        return 0;
    }
    // Setting the same current again leaves the record and its computed data untouched. For a real
    // change editableRecord may hand back a different record, so the old pointer must not be used
    // after it, and a null result ends the call with nothing changed.
    if (value != OI->KBC) {
        OI = editableRecord(OI);
        if (!OI)
            return 0;
        choiceChanged(OI);
        OI->KBC = value;
    }
    // The current 0 has zero charge and the diagonal invariant has no group to test against, so
    // neither needs verification.
    if (value == 0 || bi->trivial == 1)
        return 1;
    return verifyKleinBottleCurrent(OI);
}

int setKlein(int value) {
    return setQUELTKleinBottleCurrent(currentRecord(), value);
}

int setQUELTCrosscapSigns(int parnum, int* crosssigns, OrientifoldInfo* OI) {
    const BulkInvariant* bi = currentBulk();
    if (!bi) {
        Alert("setCrosscapSigns", 0, 212404, "NULL bulk pointer");
        return 0;
    }
    if (bi->trivial == 1) {
        Alert("setCrosscapSigns", 1, 100302, "No crosscap signs allowed for diagonal invariant");
        return 1;
    }
    if (!bi->simpleCurrentInvariant) {
        Alert("setCrosscapSigns", 2, 100302, "No crosscap signs allowed for exceptional invariant");
        return 1;
    }
    const int bulk = QueryBulkInvariant(); // before the record, as for the Klein bottle
    if (OI->ModInvNr != bulk) {
        Alert("setCrosscapSigns", 3, 212404, "Orientifold/Bulk invariant mismatch (%p)",
              static_cast<void*>(OI));
        return 0;
    }
    const SCData* MD = bulkData();
    const int Mult = MD ? MD->dg->Mult : 0;
    std::vector<int> signs(static_cast<std::size_t>(Mult));
    bool changed = false;
    for (int k = 0; k < Mult; k++) {
        // Factors beyond the given signs get +1: one sign -1 for a group with two factors of even
        // order gives (-1, 1).
        int s = k < parnum ? crosssigns[k] : 1;
        if (s == -1 && MD->dg->Orders[k] % 2 == 1) {
            Alert("setCrosscapSigns", 4, 100302,
                  "Negative sign not allowed in Z_%d factor; ignored", MD->dg->Orders[k]);
            s = 1;
        }
        // The comparison uses the corrected sign, so a -1 that was refused for an odd factor does
        // not count as a change by itself.
        changed = changed || OI->CrosscapSigns[k] != s;
        signs[static_cast<std::size_t>(k)] = s;
    }
    // The signs are gathered first and written in one step, so a failure of editableRecord leaves
    // no half-made choice. Unchanged signs keep the derived data valid.
    if (changed) {
        OI = editableRecord(OI);
        if (!OI)
            return 0;
        std::copy(signs.begin(), signs.end(), OI->CrosscapSigns.X);
        choiceChanged(OI);
    }
    if (parnum > Mult)
        Alert("setCrosscapSigns", 5, 100302, "Too many crosscap signs; remainder ignored");
    return 1;
}

int setCrosscapSigns(int parnum, int* crosssigns) {
    return setQUELTCrosscapSigns(parnum, crosssigns, currentRecord());
}

// ============================================================ Correction phases

int closeCorrectionPhases(SCData* MD, OrientifoldInfo* OI) {
    const int Order = MD->dg->Order;
    // Each round either finds nothing missing, sets at least one more phase, or gives up. The
    // number of rounds is therefore bounded by the group order. Giving up means that the known
    // elements do not generate the rest.
    for (;;) {
        int missing = 0;
        for (int e = 0; e < Order; e++)
            missing += OI->PhaseDenoms[e] == Unset ? 1 : 0;
        if (missing == 0)
            return 1;
        if (closurePass(MD, OI) == 0) {
            Alert("loadCorrectionPhases", 1, 212404,
                  "Correction phases not determined for %d group elements", missing);
            return 0;
        }
    }
}

void crossbound_internal::loadCorrectionPhases(SCData* MD, OrientifoldInfo* OI) {
    // Both tests are needed: the stamp notices a change of Klein bottle or signs, and ModInvNr
    // notices a change of the bulk invariant.
    if (OI->CorrectionPhasesAvailable == OI->OrientifoldNr && OI->ModInvNr == QueryBulkInvariant())
        return;
    bringToBulk(OI);
    if (!MD || !MD->dg) {
        // Without a group the identity is the only element, with phase 0/1 and sign 1.
        OI->CorrectionPhases[0] = 0;
        OI->PhaseDenoms[0] = 1;
        OI->CorrectionSigns[0] = 1;
        OI->CorrectionPhasesAvailable = OI->OrientifoldNr;
        return;
    }
    // Old phases must be cleared first, since closurePass takes each set denominator as known and
    // would build on values from the earlier choice.
    for (int e = 0; e < MD->dg->Order; e++)
        OI->PhaseDenoms[e] = Unset;
    OI->CorrectionPhases[0] = 0;
    OI->PhaseDenoms[0] = 1;
    OI->CorrectionSigns[0] = 1;
    generatorPhases(MD, OI);
    // The stamp is set on success only, so after a failed closure the next call starts afresh.
    if (closeCorrectionPhases(MD, OI))
        OI->CorrectionPhasesAvailable = OI->OrientifoldNr;
}

// ============================================================ Projection signs and the metric

int computeProjectionSign(OrientifoldInfo* OI, int J, int p, int q) {
    rat h;
    if (OI->KBC != 0) {
        // With a Klein bottle current the weight that counts is h(JK) - h(K). For K = 0 this
        // reduces to h(J).
        const rat hk = *ratWeight(OI->KBC);
        h = *ratWeight(simpleFusion(J, OI->KBC));
        subtractRat(&h, &hk, &h);
    } else {
        h = *ratWeight(J);
    }
    simplifyRat(&h);
    // The sign is the parity of h + p/q, taken over a common denominator in 64 bits because the
    // products can exceed an int. For h = 1/4 and p/q = 3/4, top and bottom are both 16, the
    // quotient is 1 and the sign is -1.
    const long long n = h.num, d = h.den, Q = q;
    const long long top = Q * n + static_cast<long long>(p) * d, bottom = Q * d;
    if (top % bottom != 0)
        Alert("computeProjectionSign", 0, 212404,
              "Phase found, sign expected: \nCurrent J: %d; Weight JK: %d/%d; Phase: %d/%d", J,
              h.num, h.den, p, q);
    // The absolute value is needed because the remainder of a negative odd number is -1 in C++.
    const long long parity = std::llabs((top / bottom) % 2);
    return 1 - 2 * static_cast<int>(parity);
}

void loadPhases(int Ncur) {
    if (Ncur == phaseCurrents)
        return;
    phaseCurrents = Ncur;
    // Two steps per current make the period even, so that a sign -1 is a whole number of steps,
    // namely half the period. elementExponent relies on this.
    PhasePeriod = 2 * Ncur;
    PhasesR.assign(static_cast<std::size_t>(PhasePeriod), 0.0);
    PhasesI.assign(static_cast<std::size_t>(PhasePeriod), 0.0);
    for (int k = 0; k < PhasePeriod; k++) {
        const double t = 2 * std::numbers::pi * k / PhasePeriod;
        // Exact at the quarter turns, so that real coefficients stay real.
        const bool quarter = (4 * k) % PhasePeriod == 0;
        static constexpr double q[] = {1, 0, -1, 0};
        // The sine is the cosine a quarter turn earlier, hence the index shifted by 3. With Ncur =
        // 2 the period is 4, and k = 1 gives cosine q[1] = 0 and sine q[0] = 1.
        PhasesR[static_cast<std::size_t>(k)] = quarter ? q[(4 * k / PhasePeriod) % 4] : std::cos(t);
        PhasesI[static_cast<std::size_t>(k)] =
            quarter ? q[(4 * k / PhasePeriod + 3) % 4] : std::sin(t);
    }
}

namespace {

// The exponent of element j's part of the metric: the correction sign and exp(-i pi phi(j)).
int elementExponent(const OrientifoldInfo* OI, int j, int k) {
    const int P = PhasePeriod;
    // A sign -1 is half a turn in the exponent.
    if (OI->CorrectionSigns[j] == -1)
        k = mod(k + P / 2, P);
    // Subtracts P * phase / 2 steps. With P = 8, phase 3/2, sign +1 and k = 0 the shift is 6 and
    // the result is 2, which is exp(i pi / 2), equal to exp(-3 i pi / 2). The double remainder
    // brings negative values into 0 to P - 1.
    const long long shift =
        (static_cast<long long>(P) * OI->CorrectionPhases[j] / 2) / OI->PhaseDenoms[j];
    return static_cast<int>(((k - shift) % P + P) % P);
}

void fillMetric(OrientifoldInfo* OI) {
    const SCData* MD = bulkData();
    const int P = PhasePeriod;
    for (int m = 0; m < IshibashiLabelCount; m++) {
        const IshibashiLabel& l = ishibashi(m);
        int k = 0;
        // The Klein bottle current contributes exp(-2 pi i Q), with Q its charge on the label's
        // field. With P = 12 and Q = 1/3 this is -4 steps, stored as 8.
        if (OI->KBC != 0) {
            rat Q = *simpleCurrentCharge(OI->KBC, l.label);
            simplifyRat(&Q);
            k = static_cast<int>(((-static_cast<long long>(P) * Q.num / Q.den) % P + P) % P);
        }
        // Labels that belong to a non-trivial current also take the phase of that group element,
        // on top of the Klein bottle part already in k. A current outside the group leaves k as it
        // is.
        if (l.current != 0 && MD) {
            const int j = MD->inverse_map[l.current];
            if (j >= 0)
                k = elementExponent(OI, j, k);
        }
        OI->IshibashiMetric[m] = k;
    }
}

} // namespace

void crossbound_internal::loadIshibashiMetric(OrientifoldInfo* OI) {
    if (OI->IshibashiMetricAvailable == OI->OrientifoldNr && OI->ModInvNr == QueryBulkInvariant())
        return;
    bringToBulk(OI);
    debugLine("Loading Ishibashi metric for Orientifold %p\n", static_cast<void*>(OI));
    BulkInvariant* bi = currentBulk();
    // The order matters: fillMetric reads the correction phases and the phase period, and the
    // coefficient computed below uses the correction phases and the flip.
    loadCorrectionPhases(bi->MD, OI);
    loadPhases(getTotalCurrents());
    fillMetric(OI);
    OI->IshibashiMetricAvailable = OI->OrientifoldNr;
    double re, im;
    // Label 0 supplies the tension, which should be real. Its sign decides the overall sign of the
    // crosscap.
    getQUELTCrosscapCoefficient(&ishibashi(0), bi->trivial, bi->MD, OI, &re, &im);
    if (!ZeroCheck(im))
        Alert("loadIshibashiMetric", 0, 212404,
              "Imaginary dilaton crosscap coefficient: (%15.7f,%15.7f)", re, im);
    OI->Tension = re;
    if (!isPositive(re, im)) {
        // The sign convention: every crosscap of the orientifold changes sign, and whatever was
        // built from the old sign is stale.
        OI->OrientifoldNr++;
        OI->Tension = std::fabs(re);
        OI->CrosscapFlip = -1;
        OI->CrosscapsAvailable = OI->ConjugatesAvailable = OI->GlobalAnomaliesAvailable = -2;
        // The new number makes the metric stale, so this call runs the whole load again with the
        // flip at -1. Coming from a flip of 1, the coefficient now has the opposite sign, passes
        // the test, and the inner call finishes the work, including the orbit charges.
        loadIshibashiMetric(OI);
        return;
    }
    if (useOrbits() != 0)
        loadModInvGroupCharges(OI);
}

// Without a metric for the current invariant (an exceptional one) every phase is 1.
void getIshibashiMetric(int m, int* n, int* d) {
    // Reads the record as it stands and loads nothing, so a metric not yet loaded also reads as
    // phase 1. The phase is n/d of a full turn.
    const OrientifoldInfo* OI = CurrentOrientifold;
    const bool loaded = OI && OI->ModInvNr == QueryBulkInvariant() &&
                        OI->IshibashiMetricAvailable == OI->OrientifoldNr;
    *n = loaded ? OI->IshibashiMetric[m] : 0;
    *d = PhasePeriod > 0 ? PhasePeriod : 1;
}

// J is the index of a group element here, not a current. The text sits in a static buffer that the
// next call overwrites. With a period of 8 the exponent 6 is printed as 3/4.
const char* IshibashiMetricPhaseString(OrientifoldInfo* OI, int J) {
    static char text[30];
    loadIshibashiMetric(OI);
    const int k = elementExponent(OI, J, 0);
    if (k == 0) {
        std::snprintf(text, sizeof text, "  1        ");
        return text;
    }
    const int g = GCD(k, PhasePeriod);
    std::snprintf(text, sizeof text, "e^{2 pi (%d/%d)}", k / g, PhasePeriod / g);
    return text;
}

// ============================================================ Crosscap coefficients

namespace {

// Beyond the trivial invariant the crosscap sums rows of P over the currents L of the bulk group:
// the fields K * L with their signs, correction and projection.
std::vector<std::pair<int, int>> crosscapTerms(SCData* MD, OrientifoldInfo* OI) {
    // The projection signs below are built from the correction phases, so these must be loaded for
    // the present choice first.
    loadCorrectionPhases(MD, OI);
    const int G = MD->dg->Order;
    std::vector<std::pair<int, int>> terms;
    for (int L = 0; L < G; L++)
        terms.emplace_back(simpleFusion(OI->KBC, MD->map[L]),
                           OI->CorrectionSigns[L] * computeProjectionSign(OI, MD->map[L],
                                                                          OI->CorrectionPhases[L],
                                                                          OI->PhaseDenoms[L]));
    return terms;
}

} // namespace

void getQUELTCrosscapCoefficient(const IshibashiLabel* Ishi, int trivial, SCData* MD,
                                 OrientifoldInfo* OI, double* R, double* I) {
    initPMATRIX();
    *R = *I = 0.0;
    // Labels with a non-trivial current do not couple to the crosscap, so their coefficient stays
    // 0.
    if (Ishi->current != 0)
        return;
    const int i = Ishi->label;
    if (trivial == 1 || !MD || !MD->dg) {
        // In the diagonal case the sum has a single term, the element of P between K and the
        // field.
        compP(OI->KBC, i, R, I);
        *R *= OI->CrosscapFlip;
        *I *= OI->CrosscapFlip;
        return;
    }
    double sr = 0.0, si = 0.0;
    for (const auto& [field, eps] : crosscapTerms(MD, OI)) {
        double pr, pi;
        compP(field, i, &pr, &pi);
        sr += eps * pr;
        si += eps * pi;
    }
    // The sum over the group is normalised by the root of its order, so for four elements it is
    // halved. The flip is taken as it stands: callers that need the final sign run
    // loadIshibashiMetric first.
    const double f = OI->CrosscapFlip / std::sqrt(static_cast<double>(MD->dg->Order));
    *R = f * sr;
    *I = f * si;
}

bool crossbound::crosscapRowFromFactors(std::vector<std::complex<double>>& out) {
    BulkInvariant* bi = currentBulk();
    if (!bi->simpleCurrentInvariant)
        return false;
    OrientifoldInfo* OI = currentRecord();
    // This must come before CrosscapFlip is read, because loading the metric can turn the flip.
    loadIshibashiMetric(OI);
    SCData* MD = bi->MD;
    // The sum of getQUELTCrosscapCoefficient, over whole rows of P.
    std::vector<std::pair<int, int>> terms; // (field, projection sign)
    double f = OI->CrosscapFlip;
    if (bi->trivial == 1 || !MD || !MD->dg) {
        terms.emplace_back(OI->KBC, 1);
    } else {
        terms = crosscapTerms(MD, OI);
        f /= std::sqrt(static_cast<double>(MD->dg->Order));
    }
    std::vector<std::complex<double>> sum;
    for (const auto& [field, eps] : terms) {
        // If a row cannot be had from the factors the function returns false before it touches
        // out, and the caller can fall back on single coefficients.
        const std::vector<std::complex<double>>* row = compPRowFromFactors(field);
        if (!row)
            return false;
        sum.resize(row->size(), 0.0);
        for (std::size_t b = 0; b < row->size(); b++)
            sum[b] += static_cast<double>(eps) * (*row)[b];
    }
    out.assign(static_cast<std::size_t>(IshibashiLabelCount), 0.0);
    for (int m = 0; m < IshibashiLabelCount; m++) {
        const IshibashiLabel& l = ishibashi(m);
        // The sum is indexed by field and the result by Ishibashi label, so the label's field
        // picks the entry. Labels with a non-trivial current keep the 0 from the assignment.
        if (l.current == 0)
            out[static_cast<std::size_t>(m)] = f * sum[static_cast<std::size_t>(l.label)];
    }
    return true;
}

namespace {

// The store of OI's crosscap coefficients is stale: it starts again with none computed. A
// coefficient is computed at its first use, since a search asks for the massless labels only, a
// small part of all, each of which costs a sum over a row of S.
void restartCrosscaps(OrientifoldInfo* OI) {
    if (OI->CrosscapsAvailable == OI->OrientifoldNr && OI->ModInvNr == QueryBulkInvariant())
        return;
    bringToBulk(OI);
    // The flip is settled first, so that the store holds the final sign.
    loadIshibashiMetric(OI);
    debugLine("Loading Crosscaps for Orientifold %p\n", static_cast<void*>(OI));
    // Clearing the flags is enough: an old number in Crosscap is not read until storedCrosscap has
    // replaced it.
    OI->CrosscapKnown.reserveZeroed(IshibashiLabelCount);
    // The number is read after loadIshibashiMetric, which may have raised it.
    OI->CrosscapsAvailable = OI->OrientifoldNr;
}

// The stored coefficient of label m, computed now if it is not yet.
void storedCrosscap(OrientifoldInfo* OI, int m) {
    if (OI->CrosscapKnown[m])
        return;
    BulkInvariant* bi = currentBulk();
    // Real parts fill the first IshibashiLabelCount places of the store and imaginary parts the
    // next ones, so label m uses places m and m + IshibashiLabelCount.
    getQUELTCrosscapCoefficient(&ishibashi(m), bi->trivial, bi->MD, OI, &OI->Crosscap[m],
                                &OI->Crosscap[m + IshibashiLabelCount]);
    OI->CrosscapKnown[m] = 1;
}

} // namespace

void loadCrosscapCoefficients(OrientifoldInfo* OI) {
    restartCrosscaps(OI);
    const signed char* known = OI->CrosscapKnown.X;
    // With each coefficient already known there is no work, and no progress display is started.
    if (std::find(known, known + IshibashiLabelCount, 0) == known + IshibashiLabelCount)
        return;
    char title[80];
    if (OI->SequenceNumber == -1)
        std::snprintf(title, sizeof title, "Loading crosscap coefficients");
    else
        std::snprintf(title, sizeof title, "Loading crosscap coefficients for orientifold %d",
                      OI->SequenceNumber);
    startProgressInfo(title, IshibashiLabelCount, 0);
    // A stop ends the display; the coefficients are needed whole.
    bool display = true;
    for (int m = 0; m < IshibashiLabelCount; m++) {
        if (display && incrementProgressInfo())
            display = false;
        storedCrosscap(OI, m);
    }
    if (display)
        stopProgressInfo(title);
}

void getCurrentCrosscapCoefficient(int m, int, double* R, double* I) {
    BulkInvariant* bi = currentBulk();
    if (!bi->simpleCurrentInvariant) {
        getExceptionalCrosscap(m, R, I);
        return;
    }
    OrientifoldInfo* OI = currentRecord();
    // The store serves the higher orbit settings. Otherwise the coefficient is computed anew at
    // each call, and the metric is loaded first so that the sign is final.
    if (useOrbits() >= 2 && CrossBoundOrbitsAvailable()) {
        restartCrosscaps(OI);
        storedCrosscap(OI, m);
        *R = OI->Crosscap[m];
        *I = OI->Crosscap[m + IshibashiLabelCount];
        return;
    }
    loadIshibashiMetric(OI);
    getQUELTCrosscapCoefficient(&ishibashi(m), bi->trivial, bi->MD, OI, R, I);
}

namespace {

void timesMetric(int m, double* R, double* I) {
    OrientifoldInfo* OI = currentRecord();
    loadIshibashiMetric(OI);
    const std::size_t k = static_cast<std::size_t>(OI->IshibashiMetric[m]);
    // Both products need the old real and imaginary parts, so the results go through temporaries
    // before they are written back.
    const double pr = *R * PhasesR[k] - *I * PhasesI[k];
    const double pi = *R * PhasesI[k] + *I * PhasesR[k];
    *R = pr;
    *I = pi;
}

// The phase of Ishibashi label m's metric on the record OI, whose metric is loaded.
std::complex<double> metricPhase(const OrientifoldInfo* OI, int m) {
    const std::size_t k = static_cast<std::size_t>(OI->IshibashiMetric[m]);
    return {PhasesR[k], PhasesI[k]};
}

} // namespace

void getCurrentCrosscapCoefficientFlipped(int m, int column, double* R, double* I) {
    getCurrentCrosscapCoefficient(m, column, R, I);
    // Exceptional invariants have no metric in the record, so their coefficient is passed on
    // without a phase.
    if (currentBulk()->simpleCurrentInvariant)
        timesMetric(m, R, I);
}

int isCrosscapAvailable() {
    const BulkInvariant* bi = currentBulk();
    if (bi->symmetric != 1)
        return 0;
    if (bi->simpleCurrentInvariant)
        return 1;
    return bi->EDT && bi->EDT->CrosscapsLoaded == 1 ? 1 : 0;
}

// ============================================================ Flipped reflection coefficients

void getCurrentReflectionCoefficientFlipped(int m, int a, double* R, double* I) {
    if (!currentBulk()->simpleCurrentInvariant) {
        getCurrentReflectionCoefficient(m, a, R, I);
        return;
    }
    // The coefficient is read at the image of m under the flip, but the phase is that of m itself.
    // flippedWeights follows the same convention.
    getCurrentReflectionCoefficient(getIshibashiMetricFlip(m), a, R, I);
    timesMetric(m, R, I);
}

bool crossbound::flippedWeights(const std::vector<std::complex<double>>& w,
                                std::vector<std::complex<double>>& v) {
    if (!currentBulk()->simpleCurrentInvariant || static_cast<int>(w.size()) != IshibashiLabelCount)
        return false;
    OrientifoldInfo* OI = currentRecord();
    loadIshibashiMetric(OI);
    v.assign(w.size(), 0.0);
    // Moves the flip and the phase from the coefficients to the weights: the sum over m of w[m]
    // times the flipped coefficient equals the plain sum of v[n] times the coefficient at n. If
    // label 3 flips to 5 with phase -1, then v[5] receives -w[3]. Adding keeps both terms when two
    // labels share an image.
    for (int m = 0; m < IshibashiLabelCount; m++)
        v[static_cast<std::size_t>(getIshibashiMetricFlip(m))] +=
            metricPhase(OI, m) * w[static_cast<std::size_t>(m)];
    return true;
}

bool crossbound::keptRowSum(int a, const std::vector<std::complex<double>>& v,
                            std::complex<double>* z) {
    bool fromFactors = false;
    const std::vector<std::complex<double>>& row = keptReflectionRow(a, &fromFactors);
    // The sum is valid only for a row taken from the factors and as long as v. Otherwise z is left
    // untouched and the caller must sum another way.
    if (!fromFactors || row.size() != v.size())
        return false;
    double re = 0, im = 0;
    // A plain product without complex conjugation, since the phases are already in v when it comes
    // from flippedWeights.
    for (std::size_t n = 0; n < row.size(); n++) {
        re += row[n].real() * v[n].real() - row[n].imag() * v[n].imag();
        im += row[n].real() * v[n].imag() + row[n].imag() * v[n].real();
    }
    *z = {re, im};
    return true;
}

namespace {

// Per theory: each field's charge vector as a small index, and the vectors in that order. The
// charges of a field under all currents take at most as many values as there are currents.
struct ChargeClasses {
    int cft = -1;
    // False together with a matching cft records that the theory has no usable charge vectors, so
    // the attempt is not repeated for it.
    bool made = false;
    std::vector<int> of;
    std::vector<const int*> vectors;
};
ChargeClasses Classes;

const ChargeClasses* chargeClasses() {
    // The table depends on the theory alone, so changes of the invariant or the orientifold leave
    // it valid.
    if (Classes.cft == QueryCFT())
        return Classes.made ? &Classes : nullptr;
    Classes = ChargeClasses{};
    Classes.cft = QueryCFT();
    const int N = getTotalPrimaries();
    Classes.of.assign(static_cast<std::size_t>(N), -1);
    for (int x = 0; x < N; x++) {
        // The vectors are stored once each: equal vectors are the same pointer.
        const int* q = getChargeVector(x);
        if (!q)
            return nullptr;
        std::size_t c = 0;
        while (c < Classes.vectors.size() && Classes.vectors[c] != q)
            c++;
        if (c == Classes.vectors.size())
            Classes.vectors.push_back(q);
        Classes.of[static_cast<std::size_t>(x)] = static_cast<int>(c);
    }
    Classes.made = true;
    return &Classes;
}

} // namespace

bool crossbound::flippedOrbitSums(int a, const std::vector<std::complex<double>>& weights,
                                  std::vector<std::pair<int, std::complex<double>>>& out) {
    out.clear();
    const BulkInvariant* bi = currentBulk();
    // The shortcut holds for the diagonal invariant with orbits loaded. A false return leaves out
    // empty, and the caller has to compute the sums directly.
    if (!bi->simpleCurrentInvariant || bi->trivial != 1 || !CrossBoundOrbitsAvailable() ||
        static_cast<int>(weights.size()) != IshibashiLabelCount || a < 0 || a >= BoundaryLabelCount)
        return false;
    const int L = BoundaryLabels[static_cast<std::size_t>(a)].orbit_start;
    if (L < 0)
        return false;
    const BoundaryLabel& rep = BoundaryLabels[static_cast<std::size_t>(L)];
    const ChargeClasses* classes = chargeClasses();
    // The phase relation is applied from an orbit leader that is not a fixed point, so other
    // leaders are turned away.
    if (!rep.orbit || rep.isfixed || !classes)
        return false;
    const std::vector<std::complex<double>>* column = compSColumnFromFactors(rep.label);
    if (!column)
        return false;
    OrientifoldInfo* OI = currentRecord();
    loadIshibashiMetric(OI);
    // S_{J L, x} = exp(2 pi i Q_J(x)) S_{L, x}: the leader's terms binned by the charge vector of
    // x give every member's sum as a short sum over the bins.
    std::vector<std::complex<double>> bins(classes->vectors.size());
    // One pass over the labels serves the whole orbit: terms whose fields have equal charges under
    // the currents get the same factor for each member, so they can be added up before the member
    // is known.
    for (int m = 0; m < IshibashiLabelCount; m++) {
        const int x = ishibashi(getIshibashiMetricFlip(m)).label;
        bins[static_cast<std::size_t>(classes->of[static_cast<std::size_t>(x)])] +=
            (*column)[static_cast<std::size_t>(x)] * metricPhase(OI, m) *
            weights[static_cast<std::size_t>(m)];
    }
    const int G = CenterOrder();
    std::vector<std::complex<double>> roots(static_cast<std::size_t>(G));
    // Charge entries are whole numbers in units of 1/G and index this table directly. With G = 4
    // an entry of 1 gives the factor i.
    for (int q = 0; q < G; q++)
        roots[static_cast<std::size_t>(q)] = std::polar(1.0, 2 * std::numbers::pi * q / G);
    for (int k = 0; k < BoundaryOrder; k++) {
        // The orbit and BoundaryCurrents run in parallel: place k holds the boundary reached by
        // current J. Places without a boundary or a usable current are skipped, so out may hold
        // fewer members than the orbit.
        const int b = rep.orbit[k];
        const int J = BoundaryCurrents[static_cast<std::size_t>(k)];
        if (b < 0 || J < 0 || J >= G)
            continue;
        // A member reached twice is given once; one that is not the current's image of the
        // leader's field keeps the plain way.
        const BoundaryLabel& member = BoundaryLabels[static_cast<std::size_t>(b)];
        if (member.isfixed || member.label != simpleFusion(J, rep.label))
            continue;
        bool again = false;
        for (const auto& done : out)
            again = again || done.first == b;
        if (again)
            continue;
        std::complex<double> z;
        // For the leader itself, reached by J = 0, the factors are 1 and the result is the sum of
        // the bins.
        for (std::size_t c = 0; c < bins.size(); c++)
            z += bins[c] * roots[static_cast<std::size_t>(classes->vectors[c][J])];
        out.emplace_back(b, z);
    }
    return true;
}

void getCurrentReflectionCoefficientFlipped_orb(int o, int a, double* R, double* I) {
    const int rep = getIshibashiOrbitRepresentative(o);
    getCurrentReflectionCoefficientFlipped(rep, a, R, I);
    // One representative stands for its orbit, so its coefficient is weighted by the number of
    // labels it replaces.
    const double size = ishibashi(rep).orbitsize;
    *R *= size;
    *I *= size;
}

void getFlippedReflectionCoefficientFromStorage(int m, int a, double* R, double* I) {
    // Same convention as getCurrentReflectionCoefficientFlipped, with the coefficient taken from
    // storage. There is no branch for exceptional invariants, so a metric in the current record is
    // a precondition.
    getReflectionCoefficientFromStorage(getIshibashiMetricFlip(m), a, 0, R, I);
    timesMetric(m, R, I);
}

// ============================================================ Displays

namespace {

// The trivial invariant has no signs to choose.
void printChoice(OrientifoldInfo* OI) {
    Print("Klein bottle current:       %d\n", OI->KBC);
    if (currentBulk()->trivial == 1) {
        Print("Invariant is trivial (diagonal case, no crosscap sign choices)\n");
        return;
    }
    const SCData* MD = bulkData();
    PrintVec(MD ? MD->dg->Mult : 0, OI->CrosscapSigns.X, "Selected crosscap signs: ");
}

void printPhaseTable(OrientifoldInfo* OI) {
    SCData* MD = currentBulk()->MD;
    // The table reads signs and phases straight from the record, so they are brought up to date
    // first.
    loadCorrectionPhases(MD, OI);
    Print("\nPhases used in boundary coefficients and crosscap computation:\n");
    Print("---------------------------------------------------------------\n");
    Print("Current  Weight  Crosscap_sign    Beta(J,K)      FCFT_shift\n");
    for (int e = 0; e < MD->dg->Order; e++) {
        const int J = MD->map[e];
        if (J < 0) {
            Alert("showSigns", 0, 212404, "Negative current index");
            continue;
        }
        const rat h = *ratWeight(J);
        const int sign = computeProjectionSign(OI, J, OI->CorrectionPhases[e], OI->PhaseDenoms[e]);
        // Currents without fixed points have no entry in the last two columns and show stars
        // there. The identity is kept as a full row, with its shift set to 0 instead of being
        // looked up.
        if (J != 0 && !MOD_fixedPointCurrent(J)) {
            Print("%7d   %2d/%-2d %10d           *               *\n", J, h.num, h.den, sign);
            continue;
        }
        const int shift = J == 0 ? 0 : MOD_getFCFTshift(J);
        Print("%7d   %2d/%-2d %10d     %15s %7d\n", J, h.num, h.den, sign,
              IshibashiMetricPhaseString(OI, e), shift);
    }
}

} // namespace

void printOrientationInfo(OrientifoldInfo* OI, FILE* ofp) {
    // Prints the choice alone and loads nothing, so it can write a record without starting the
    // computation of the metric or the tension.
    std::fprintf(ofp, "Klein bottle current:       %d\n", OI->KBC);
    if (currentBulk()->trivial == 1) {
        std::fprintf(ofp, "Invariant is trivial (diagonal case, no crosscap sign choices)\n");
        return;
    }
    const SCData* MD = bulkData();
    std::fprintf(ofp, "Crosscap signs: ");
    for (int k = 0; MD && k < MD->dg->Mult; k++)
        std::fprintf(ofp, "%3d", OI->CrosscapSigns[k]);
    std::fprintf(ofp, "\n");
}

void getKleinBottlePhase(int label, OrientifoldInfo* OI, int* num, int* den) {
    // The phase is exp(2 pi i num/den), given as the charge of the label under K in lowest terms.
    rat Q = *simpleCurrentCharge(OI->KBC, label);
    simplifyRat(&Q);
    *num = Q.num;
    *den = Q.den;
}

void showOrientationInfo(OrientifoldInfo* OI) {
    printChoice(OI);
    // The tension is set while the metric is loaded, so this has to precede the print.
    loadIshibashiMetric(OI);
    Print("O-plane tension: %15.7f\n", unsignedZero(OI->Tension, 7));
}

void showSigns() {
    const BulkInvariant* bi = currentBulk();
    if (!bi->simpleCurrentInvariant) {
        Print("Not a simple current invariant; signs not defined\n");
        return;
    }
    if (bi->symmetric != 1) {
        Print("Invariant is not symmetric; signs not meaningful\n");
        return;
    }
    OrientifoldInfo* OI = CurrentOrientifold;
    showOrientationInfo(OI);
    // The phase table runs over the group elements, so it needs group data and is left out for the
    // diagonal invariant.
    if (bi->trivial != 1 && bulkData())
        printPhaseTable(OI);
}
