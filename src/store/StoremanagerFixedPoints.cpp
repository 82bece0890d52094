// Fixed-point resolution data of a block: for every simple current with fixed points its
// fixed-point theory (an ordinary block of the store), the shift that enters the resolution
// phases, and the label of each fixed point in that theory. The data are built on the first
// lookup, since most blocks never resolve fixed points.
#include "store/Storemanager.h"

#include "base/Error.h"
#include "lie/Tarvik.h"
#include "store/StoremanagerInternal.h"

#include <algorithm>
#include <climits>
#include <cstddef>

using store_internal::allocateFor;
using store_internal::allocateZeroedFor;
using store_internal::fcftLabelRow;
using store_internal::fixedCurrentPosition;
using store_internal::reduceCurrent;

namespace {

AllocCount FixedPointWork = ALLOC_COUNTER("Storemanager fixed points");
// Scratch space shared by the calls of fillLabelRow; its content holds for one field only, until
// the next fold writes over it.
GuardedArray<int> FoldedRep("FoldedRep", &FixedPointWork);

constexpr int NoFixedPoints = 100302;
constexpr int Inconsistent = 212404;

// The array pointer doubles as the mark that SM_initFCFTData has run. It says nothing about single
// entries, which can still be null, so a reader of one theory goes through positionOf.
bool hasData(const SpectrumData* sd) {
    return sd->FixedPointCFT != nullptr;
}

// As fixedCurrentPosition, but a current left without a theory (after "Unmatched fixed points")
// counts as one without fixed points, so that nobody reads its unwritten data.
int positionOf(SpectrumData* sd, int reduced) {
    const int n = fixedCurrentPosition(sd, reduced);
    return n >= 0 && sd->FixedPointCFT[n] ? n : -1;
}

// A field is fixed when fold returns 0, and the folded labels then name a field of F. Other fields
// are skipped, so the row must hold -1 throughout before the call; SM_initFCFTData sees to that.
void fillLabelRow(SpectrumData* sd, int position, SpectrumData* F) {
    const int current = sd->FixedPointCurrents[position];
    int* folded = FoldedRep.reserve(sd->RepSize + 1);
    int* row = fcftLabelRow(sd, position);
    for (int i = 0; i < sd->Nprimaries; i++) {
        if (fold(SM_getRep(sd, i), folded, sd->type, sd->rank, sd->level, current) != 0)
            continue;
        row[i] = SM_getLabel(F, folded);
        if (row[i] < 0)
            Alert("SM_initFCFTData", 4, Inconsistent, "Fixed point label not found");
    }
}

bool validField(const SpectrumData* sd, int field) {
    return field >= 0 && field < sd->Nprimaries;
}

} // namespace

namespace store_internal {

// FixedPointCurrents is searched by reduced number, so a current has to pass through here before
// any lookup. From type 6 on the number is used as it stands.
int reduceCurrent(const SpectrumData* sd, int current) {
    return sd->type < 6 ? ConvertToBasic(current, sd->type, sd->rank) : current;
}

// Builds the data if need be. The result is -1 both for a block without data and for a current
// that is not listed.
int fixedCurrentPosition(SpectrumData* sd, int reduced) {
    SM_initFCFTData(sd);
    if (!hasData(sd))
        return -1;
    for (int n = 0; n < sd->FCFTnumber; n++)
        if (sd->FixedPointCurrents[n] == reduced)
            return n;
    return -1;
}

int* fcftLabelRow(const SpectrumData* sd, int position) {
    // Rows lie one after another, one entry per field: with 10 primaries, field 3 at position 2 is
    // entry 23. The cast comes before the product so that it is not computed in int.
    return sd->FCFTlabels + static_cast<std::size_t>(position) * sd->Nprimaries;
}

} // namespace store_internal

void SM_initFCFTData(SpectrumData* sd) {
    if (sd->FCFTnumber <= 0 || hasData(sd))
        return;
    if (sd->type == 7) {
        SM_initOrbifoldFCFTdata(sd);
        return;
    }
    SM_allocFCFT(sd);
    const int n = sd->FCFTnumber;
    // Filled before the loop, because the loop can skip a current or stop early; what it does not
    // reach then reads as shift 0 and "not fixed".
    std::fill(sd->FCFTshifts, sd->FCFTshifts + n, 0);
    std::fill(sd->FCFTlabels, sd->FCFTlabels + static_cast<std::size_t>(n) * sd->Nprimaries, -1);
    for (int c = 0; c < n; c++) {
        int type = 0, rank = 0, level = 0, shift = 0;
        if (FCFT(sd->type, sd->rank, sd->level, sd->FixedPointCurrents[c], &type, &rank, &level,
                 &shift) != 0) {
            Alert("SM_initFCFTData", 3, Inconsistent, "Unmatched fixed points");
            // Ends the whole loop, so the currents after c get no theory either. Since
            // FixedPointCFT is allocated by now, later calls do not try again.
            return;
        }
        SpectrumData* F = SM_getData(type, rank, level);
        if (!F)
            continue;
        sd->FixedPointCFT[c] = F;
        sd->FCFTshifts[c] = shift;
        fillLabelRow(sd, c, F);
    }
}

int* SM_getFixedPointCurrents(SpectrumData* sd) {
    SM_initFCFTData(sd);
    return sd->FixedPointCurrents;
}

int* SM_getFCFTlabels(SpectrumData* sd) {
    SM_initFCFTData(sd);
    return sd->FCFTlabels;
}

// Returns a label, not a position: 0 stands for the identity (the block itself), n + 1 for
// position n, and -1 for a current without fixed points. SM_getFixedPoint and SM_getInducedCurrent
// expect this label and subtract the 1 again.
int SM_getFCFTlbl(SpectrumData* sd, int current) {
    // In a block without such currents only a literal 0 gets past this line; the reduction is not
    // tried.
    if (sd->FCFTnumber <= 0 && current != 0)
        return -1;
    const int reduced = reduceCurrent(sd, current);
    if (reduced == 0)
        return 0;
    const int n = positionOf(sd, reduced);
    return n < 0 ? -1 : n + 1;
}

// The identity gives the block itself and a current without a theory gives null, so callers must
// test the result.
SpectrumData* SM_getFCFT(SpectrumData* sd, int current) {
    const int n = SM_getFCFTlbl(sd, current);
    if (n == 0)
        return sd;
    return n < 0 ? nullptr : sd->FixedPointCFT[n - 1];
}

int SM_getFCFTshift(SpectrumData* sd, int current) {
    const int n = SM_getFCFTlbl(sd, current);
    if (n == 0)
        return 0;
    if (n < 0) {
        Alert("SM_getFCFTshift", 0, NoFixedPoints, "Current has no fixed points\n");
        // The failure value has to differ from 0, which is the regular shift of the identity.
        return INT_MAX;
    }
    return sd->FCFTshifts[n - 1];
}

int SM_checkFP(SpectrumData* sd, int current, int field) {
    if (current == 0)
        return 1;
    // The range test must come before the row is indexed with the field.
    if (sd->FCFTnumber <= 0 || !validField(sd, field))
        return 0;
    const int n = SM_getFCFTlbl(sd, current);
    if (n == 0)
        return 1;
    return n > 0 && fcftLabelRow(sd, n - 1)[field] != -1 ? 1 : 0;
}

// Returns -1 when the current does not fix the field. A nonzero current that reduces to 0 is
// reported and gives -2 here, whereas SM_checkFP counts it as fixing the field.
int SM_getFPlabel(SpectrumData* sd, int current, int field) {
    if (current == 0)
        return field;
    if (sd->FCFTnumber <= 0 || !validField(sd, field))
        return -1;
    const int reduced = reduceCurrent(sd, current);
    if (reduced == 0) {
        Alert("SM_getFPlabel", 0, Inconsistent, "Unexpected label zero FCFT");
        return -2;
    }
    const int n = positionOf(sd, reduced);
    return n < 0 ? -1 : fcftLabelRow(sd, n)[field];
}

// The inverse of SM_getFPlabel, by a linear search of the row; if several fields carry the label,
// the lowest one is returned. currentLbl is the label from SM_getFCFTlbl, not the number of a
// current.
int SM_getFixedPoint(SpectrumData* sd, int currentLbl, int FCFTfield) {
    if (currentLbl == 0)
        return FCFTfield;
    SM_initFCFTData(sd);
    if (currentLbl < 1 || currentLbl > sd->FCFTnumber || !hasData(sd)) {
        Alert("SM_getFixedPoint", 0, Inconsistent, "FCFT label out of range");
        return -1;
    }
    const int* row = fcftLabelRow(sd, currentLbl - 1);
    // -1 marks the fields that are not fixed; it is never a label.
    if (FCFTfield >= 0)
        for (int i = 0; i < sd->Nprimaries; i++)
            if (row[i] == FCFTfield)
                return i;
    Alert("SM_getFixedPoint", 1, Inconsistent, "Fixed point not found");
    return -1;
}

// Finds the field f0 that has label 0 in the fixed-point theory, lets the current act on it, and
// reads the label of the image: that is the current as the theory sees it. The result is -1 also
// when the image is not a fixed point.
int SM_getInducedCurrent(SpectrumData* sd, int current, int FCFTlbl) {
    if (FCFTlbl == 0)
        return current;
    const int f0 = SM_getFixedPoint(sd, FCFTlbl, 0);
    if (f0 < 0)
        return -1;
    const int x = SM_SimpleAction(sd, current, f0);
    // The row can be read here because SM_getFixedPoint has already built the data and checked the
    // range of FCFTlbl.
    return validField(sd, x) ? fcftLabelRow(sd, FCFTlbl - 1)[x] : -1;
}

// Makes a block from the fields of cft whose entry in FCFTlabels is not -1, numbered in order of
// appearance. Only the -1 matters: {-1, 4, -1, 7} with size 2 makes field 1 the new field 0 and
// field 3 the new field 1.
SpectrumData* SM_createFCFT(int NP, const char* FCFTname, SpectrumData* cft, const int* FCFTlabels,
                            int size, int FCFTtype) {
    SpectrumData* sd = allocateSpectrumData(FCFTname);
    sd->type = 10;
    sd->rank = 0;
    sd->level = 0;
    sd->CentralCharge = cft->CentralCharge;
    sd->FCFT_type = FCFTtype;
    sd->RepSize = cft->RepSize;
    sd->S_Symmetry = 0;
    sd->StoreS = 1;
    sd->Nprimaries = size;
    sd->SimpleCurrents = DG_trivial();
    sd->exactWeights = 0;
    // The numerators are copied unchanged below, so the denominator must be that of cft.
    sd->Weight_denom = cft->Weight_denom;

    // Blocks sized for the larger of the two counts, so that neither can read past them.
    const auto N = static_cast<std::size_t>(std::max({NP, size, 1}));
    // One allocation cut into three arrays of N. It is zeroed, which already gives each one-field
    // orbit its position 0.
    int* orbits = allocateZeroedFor<int>(sd, 3 * N, "Orbit data (FCFT)");
    sd->OrbitLabel = orbits;
    sd->OrbitGenerator = orbits + N;
    sd->OrbitPosition = orbits + 2 * N;
    for (int i = 0; i < size; i++)
        sd->OrbitLabel[i] = sd->OrbitGenerator[i] = i;
    sd->Norbits = size;

    const auto R = static_cast<std::size_t>(sd->RepSize);
    // The first R * N entries hold the labels, R per field, and the last N the weight numerators.
    int* labels = allocateZeroedFor<int>(sd, (R + 1) * N, "Labels (FCFT)");
    sd->ExtDynkin = labels;
    sd->Weight_num = labels + R * N;
    int next = 0;
    // Stops once size fields are filled. If fewer qualify, the remaining ones keep labels and
    // weight 0.
    for (int i = 0; i < NP && next < size; i++) {
        if (FCFTlabels[i] == -1)
            continue;
        std::copy_n(SM_getRep(cft, i), R, sd->ExtDynkin + static_cast<std::size_t>(next) * R);
        sd->Weight_num[next++] = cft->Weight_num[i];
    }
    return sd;
}
