// The tensor-product record: its factors, what is invalidated when they change, and the
// quantities of a label combination that every later computation uses (weights, charges,
// central charge, dimensions).
#include "tensor/Coset.h"

#include "base/Error.h"
#include "base/Parameters.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "tensor/CosetInternal.h"

#include <climits>
#include <cstdint>
#include <new>
#include <utility>

using namespace coset_internal;

namespace {

// Keeps one current product and one built aside, and turns a combination of factor labels into
// numbers for the whole product. Weights, charges and the central charge are signed sums over the
// factors; ground-state dimensions are unsigned products. Every change of the factors ends in
// setInputDataChanged, which lowers the validity flags of the derived data. The flag genuineCoset
// steers the weight and dimension routines, so setGenuineCoset has to run once the factors are in
// place. Level lists, charge vectors and big dimensions are handed out in module buffers that the
// next such call overwrites.
AllocCount CosetAlloc = ALLOC_COUNTER("Tensor products");

TensorProduct* currentTensor = nullptr;
TensorProduct* tensorAside = nullptr;

// Parameter pointers, bound by initializeCoset; null reads the default.
int* Graded = nullptr;
int* Super = nullptr;
int* TraceResolution = nullptr;
int* CreateShowInfo = nullptr;
int* RejectPermutations = nullptr;
int* MaxPrimaries = nullptr;
int* MaxPerm = nullptr;
int* MaxCurrent = nullptr;
int* ZNX = nullptr;
int* InvariantInfoLevel = nullptr;
int* HeteroticFactors = nullptr;

GuardedArray<int> levels("levels", &CosetAlloc);
GuardedArray<int> chargeVector("charge vector", &CosetAlloc);
// Two separate slots: tensorDimension multiplies the running product in the first by a factor read
// into the second, so sharing one would destroy the product.
LintPtr dimensionResult;
LintPtr dimensionScratch;

int* bind(const char* name) {
    // An unregistered parameter gives null, which valueOf turns into the caller's fallback; the
    // same defaults hold before initializeCoset has run.
    return findInternalParameter(name) ? static_cast<int*>(getIntParPointer(name)) : nullptr;
}

int valueOf(const int* p, int fallback) {
    return p ? *p : fallback;
}

VectorSpace* newCollection(int increment, const char* name) {
    return NewVectorSpace(0, 0, increment, &CosetAlloc, name);
}

// Room for one more factor in the per-factor arrays.
void growFactorArrays(TensorProduct* TP) {
    // Room is asked for in steps: an empty product reserves 12 entries, and with 12 stored in an
    // array of 12 the test 13 > 12 reserves 24. Earlier entries must survive the growth, since
    // addTensorFactor writes only the new one.
    if (!TP->TensorFactors.reserved() || TP->NTensor + 1 > TP->TensorFactors.X_oldsize)
        TP->TensorFactors.reserve(TP->NTensor + 12);
    if (!TP->GH.reserved() || TP->NTensor + 1 > TP->GH.X_oldsize)
        TP->GH.reserve(TP->NTensor + 12);
}

// The block's dimensions, made on first use; null when the block has none.
const int* dimensionsOf(SpectrumData* sd) {
    // The outcome of the call is not tested here; the pointer read afterwards tells whether the
    // block has dimensions, and callers must check it for null.
    if (!sd->Dimensions)
        SM_initDimensions(sd);
    return sd->Dimensions;
}

// sum += s_k term.
void addSigned(TensorProduct* TP, int k, const rat* term, rat* sum) {
    if (signOf(TP, k) > 0)
        addRat(sum, term, sum);
    else
        subtractRat(sum, term, sum);
}

lint* result(LintPtr& slot) {
    // Allocated once and reused, so the pointer stays the same while its value changes from call
    // to call.
    if (!slot)
        slot.reset(lint_alloc(5));
    return slot.get();
}

} // namespace

namespace coset_internal {

AllocCount* cosetAlloc() {
    return &CosetAlloc;
}
int graded() {
    return valueOf(Graded, 0);
}
int superMode() {
    return valueOf(Super, 0);
}
int heteroticFactors() {
    return valueOf(HeteroticFactors, 1);
}
int maxPrimaries() {
    return valueOf(MaxPrimaries, 2000000000);
}
int createShowInfo() {
    return valueOf(CreateShowInfo, 0);
}
int rejectPermutations() {
    return valueOf(RejectPermutations, 1);
}
int swapGraded(int value) {
    // The old value is returned so that a caller can switch the mode for a while and put it back.
    // With the parameter unbound nothing is stored and the answer is 0.
    const int old = graded();
    if (Graded)
        *Graded = value;
    return old;
}
int znxVersion() {
    return valueOf(ZNX, 0);
}
int traceResolution() {
    return valueOf(TraceResolution, 0);
}
int maxPerm() {
    return valueOf(MaxPerm, 100000);
}
int maxCurrent() {
    return valueOf(MaxCurrent, 1000);
}
int invariantInfoLevel() {
    return valueOf(InvariantInfoLevel, 0);
}

// The N=2 minimal blocks act by arithmetic, which leaves nearly half the fields to a search of
// the block's orbits, and a product's orbit look-up applies a current to each member of a field's
// chiral orbit. Their table holds (4k+8) rows of 2(k+1)(k+2) fields, far beyond memory at the
// large levels of the CY products: made up to a megabyte.
constexpr long long MinimalActionTable = 1LL << 18;

void prepareFactorActions(TensorProduct* TP) {
    for (int k = 0; k < TP->NTensor; k++) {
        SpectrumData* sd = factor(TP, k);
        // A table already made is kept, so repeated calls cost only this test.
        if (sd->fusion_table)
            continue;
        // With the sizes given above, level 30 has 128 rows of 1984 fields, 253952 entries, and
        // gets its table; level 31 has 132 rows of 2112, 278784 entries, and stays with
        // arithmetic. The product is formed in 64 bits because large levels would overflow an int.
        // Blocks of other types get a table whatever their size.
        if (sd->type != 27 ||
            static_cast<long long>(currentsOf(sd)) * sd->Nprimaries <= MinimalActionTable)
            makeFusionTable(sd);
    }
}

} // namespace coset_internal

TensorProduct::TensorProduct(AllocCount* counter)
    : TensorFactors("Tensor factors", counter), Stabilizers("Stabilizers", counter),
      TensorDimensions("Tensor dimensions", counter), TensorInfo("Tensor info", counter),
      FullStabilizers("Full stabilizers", counter), Conjugates("Tensor conjugates", counter),
      FixCenterOrders("FixCenter orders", counter), GH("GH", counter),
      FixedPointCurrents("Fixed point currents", counter) {}

// ============================================================ Start-up and factors

void initializeCoset() {
    Graded = bind("Graded");
    Super = bind("Super");
    TraceResolution = bind("Trace_resolution");
    CreateShowInfo = bind("Create show_info");
    RejectPermutations = bind("Reject permutations");
    MaxPrimaries = bind("Max_primaries");
    MaxPerm = bind("Maxperm");
    MaxCurrent = bind("Maxcurrent");
    ZNX = bind("ZNX_VERSION");
    InvariantInfoLevel = bind("Invariant info_level");
    // A product made earlier by getCurrentTensor is passed in and comes back unchanged, so its
    // factors are not lost.
    currentTensor = initializeTensorProduct(currentTensor);
    HeteroticFactors = bind("Heterotic factors");
}

TensorProduct* getCurrentTensor() {
    if (!currentTensor)
        currentTensor = initializeTensorProduct(nullptr);
    return currentTensor;
}

TensorProduct* productAside() {
    if (!tensorAside)
        tensorAside = initializeTensorProduct(nullptr);
    return tensorAside;
}

void makeProductAsideCurrent() {
    // Makes sure there is a product to move aside, since resetCoset below dereferences it. If none
    // was built aside, the current pointer becomes null here and getCurrentTensor makes a new
    // product on the next request.
    getCurrentTensor();
    std::swap(currentTensor, tensorAside);
    // The product that was current keeps no rows it no longer answers for.
    resetCoset(tensorAside);
}

TensorProduct* initializeTensorProduct(TensorProduct* TP) {
    if (TP)
        return TP;
    // The record is constructed in place in counted memory, so it must not be released with
    // delete.
    void* block = allocate(sizeof(TensorProduct), &CosetAlloc, "Tensor pointer");
    TP = new (block) TensorProduct(&CosetAlloc);
    TP->TensorOuterAutomorphisms = newCollection(100, "Tensor Outer Automorphisms");
    TP->TensorPermutations = newCollection(100, "Full Tensor Permutations");
    TP->TensorOuterPerm = newCollection(100, "Tensor Outer automorphisms times Permutations");
    TP->CurrPerms = newCollection(100, "Tensor Current Permutations");
    TP->CurrentPermutations = newCollection(100, "Tensor Current Permutations");
    TP->TensorSpectrum = newCollection(1000, "Tensor Spectrum");
    TP->ChiralAlgebra = newCollection(100, "Tensor Chiral Algebra");
    TP->FixCenter = newCollection(100, "Tensor FixCenter");
    TP->Currents = newCollection(10, "Tensor Currents");
    TP->MasslessFields = newCollection(100, "MasslessFields");
    return TP;
}

int addTensorFactor(TensorProduct* TP, SpectrumData* sd, int gh) {
    // The room must be there before the entry at NTensor is written, and the count goes up only
    // after both arrays are filled. The block is stored by pointer and must outlive its use in the
    // product.
    growFactorArrays(TP);
    TP->TensorFactors[TP->NTensor] = sd;
    TP->GH[TP->NTensor] = gh;
    // A current entered before has one label too few.
    resetVectorCollection(TP->Currents);
    TP->NTensor++;
    setInputDataChanged(TP);
    return 0;
}

void removeTensorFactor(TensorProduct* TP) {
    // On an empty product the count stays 0, but the currents are still emptied and the flags
    // lowered.
    if (TP->NTensor > 0)
        TP->NTensor--;
    resetVectorCollection(TP->Currents);
    // A spectrum whose rows carry the removed label must not stay valid.
    setInputDataChanged(TP);
}

void resetCoset(TensorProduct* TP) {
    resetVectorCollection(TP->Currents);
    TP->StringData.error = 0;
    // Setting the count to 0 is enough to drop the factors: the arrays keep their memory, and
    // addTensorFactor overwrites the entries from the start.
    TP->NTensor = 0;
    TP->TensorSimpleCurrentOrder = 0;
    TP->Ngenerator = 0;
    TP->NGradChirCurr = 0;
    TP->TensorCenterMult = 0;
    TP->genuineCoset = 0;
    TP->FCFTnumber = 0;
    TP->ExtensionNumber = -1;
    resetVectorCollection(TP->TensorSpectrum);
    resetVectorCollection(TP->CurrPerms);
    setInputDataChanged(TP);
}

void setInputDataChanged(TensorProduct* TP) {
    // Only flags change here; no row is emptied. Rows of the old input can still be in the
    // collections, so readers must consult the flags first.
    TP->InputDataChanged = 1;
    TP->SimpleCurrentRowsAvailable = 0;
    TP->DimAvailable = 0;
    TP->InfoAvailable = 0;
    TP->ConjugAvailable = 0;
    TP->PermutationsAvailable = 0;
    TP->FCFTinitialized = 0;
}

SpectrumData* getTensorFactor(TensorProduct* TP, int k) {
    if (k < 0 || k >= TP->NTensor) {
        Alert("getTensorFactor", 0, 212404, "Tensor factor %d does not exist", k);
        return nullptr;
    }
    return factor(TP, k);
}

int getGH(TensorProduct* TP, int k) {
    if (k < 0 || k >= TP->NTensor) {
        Alert("getGH", 0, 212404, "Tensor factor %d does not exist", k);
        return 0;
    }
    return TP->GH[k];
}

int* getCurrentLevels(int* n) {
    TensorProduct* TP = getCurrentTensor();
    int* out = levels.reserve(TP->NTensor);
    for (int k = 0; k < TP->NTensor; k++)
        out[k] = factor(TP, k)->level;
    *n = TP->NTensor;
    return out;
}

// ============================================================ Rows and counts

int* TensorField(TensorProduct* TP, int lbl) {
    return rowOf(TP->TensorSpectrum, lbl);
}

int* NumberOfTensorPrimaries(TensorProduct* TP) {
    // The address of the live count, not a copy: it follows the spectrum as rows are added, and
    // writing through it would change the number of rows.
    return &TP->TensorSpectrum->Nfill;
}

int* NumberOfTensorSimpleCurrents(TensorProduct* TP) {
    return &TP->TensorSimpleCurrentOrder;
}

void setGenuineCoset(TensorProduct* TP) {
    // Adding or removing a factor does not update this flag, so it has to be derived again
    // afterwards. One H factor or one block with inexact weights is enough to set it.
    TP->genuineCoset = 0;
    for (int k = 0; k < TP->NTensor; k++)
        if (TP->GH[k] == 1 || factor(TP, k)->exactWeights == 0)
            TP->genuineCoset = 1;
}

int CT_currentCheck(TensorProduct* TP, int c) {
    // The simple currents fill the first spectrum rows, so a row number below their count is the
    // whole test: with 4 currents, rows 0 to 3 pass.
    return c >= 0 && c < TP->TensorSimpleCurrentOrder ? 1 : 0;
}

int StabilizerOrder(TensorProduct* TP, int lbl) {
    return TP->Stabilizers[lbl]->stab_order;
}

int getCurrentsEntry(TensorProduct* TP, int i, int k) {
    return rowOf(TP->Currents, i)[k];
}

int checkForExtension(TensorProduct* TP) {
    // Compares the width of the stored rows with the number of factors: rows of 3 labels beside 4
    // factors answer 0.
    return TP->Currents->id_size == TP->NTensor ? 1 : 0;
}

void assignExtensionNumber(TensorProduct* TP, int n) {
    TP->ExtensionNumber = n;
}

int getExtensionNumber(TensorProduct* TP) {
    return TP->ExtensionNumber;
}

int CT_S_Symmetry(TensorProduct* TP) {
    if (TP->NTensor == 0)
        return 1;
    return factor(TP, 0)->S_Symmetry ? 1 : 0;
}

int DimComputable(TensorProduct* TP) {
    if (TP->genuineCoset)
        return 0;
    // Asking also makes the dimensions of the factors visited, up to the first one that has none.
    for (int k = 0; k < TP->NTensor; k++)
        if (!SM_initDimensions(factor(TP, k)))
            return 0;
    return 1;
}

int modTest(TensorProduct* TP) {
    for (int k = 0; k < TP->NTensor; k++) {
        const int type = factor(TP, k)->type;
        if (type >= 6 && type != 13)
            return 1;
    }
    return 0;
}

// ============================================================ Weights, charges, dimensions

void TensorRatWeight(TensorProduct* TP, const int* v, rat* h) {
    setzero(h);
    for (int k = 0; k < TP->NTensor; k++) {
        rat hk;
        SM_getRatWeight(factor(TP, k), v[k], &hk);
        addSigned(TP, k, &hk, h);
    }
    // Reduced after the signed sum: a G weight of 1/4 and an H weight of 3/4 give -1/2, which
    // becomes 1/2.
    if (TP->genuineCoset)
        RatToFrac(h);
}

void TensorRatCharge(TensorProduct* TP, const int* J, const int* v, rat* Q) {
    coset_internal::partialRatCharge(TP, J, v, TP->NTensor, Q);
    simplifyRat(Q);
}

void coset_internal::partialRatCharge(TensorProduct* TP, const int* J, const int* v, int factors,
                                      rat* Q) {
    // Covers only the first `factors` factors, so that a charge can be followed as a combination
    // is filled in; simplifying the result is left to the caller.
    setzero(Q);
    for (int k = 0; k < factors; k++) {
        rat qk;
        SM_getRatCharge(factor(TP, k), J[k], v[k], &qk);
        addSigned(TP, k, &qk, Q);
    }
}

// The orbit generators are picked by weight in the spectrum's inner loops: the block's weight
// h = Weight_num / Weight_denom is read in place.
double tensorWeight(TensorProduct* TP, const int* v) {
    double h = 0.0;
    for (int k = 0; k < TP->NTensor; k++) {
        const SpectrumData* sd = factor(TP, k);
        // The numerator is cast before the division, since an integer division would turn 3/8 into
        // 0. The sum is not reduced for a coset; cosetWeight does that.
        h += signOf(TP, k) * static_cast<double>(sd->Weight_num[v[k]]) / sd->Weight_denom;
    }
    return h;
}

double cosetWeight(TensorProduct* TP, const int* v) {
    const double h = tensorWeight(TP, v);
    return TP->genuineCoset ? DoubleToFrac(h) : h;
}

double cosetCentralCharge(TensorProduct* TP) {
    double c = 0.0;
    for (int k = 0; k < TP->NTensor; k++)
        c += signOf(TP, k) * factor(TP, k)->CentralCharge;
    return c;
}

int TotalTensorDimension(TensorProduct* TP, const int* v) {
    std::int64_t product = 1;
    for (int k = 0; k < TP->NTensor; k++) {
        const int* dims = dimensionsOf(factor(TP, k));
        const int d = dims ? dims[v[k]] : -1;
        // Tested by division before multiplying: with product 50000 and d 50000, INT_MAX / d is
        // 42949, so the result is refused. The test d > 0 keeps a zero dimension from dividing. A
        // negative d means missing dimensions or the handle of a big integer, and neither can be
        // multiplied here.
        if (d < 0 || (d > 0 && product > INT_MAX / d)) {
            Alert("TotalTensorDimension", 0, 212404,
                  "Ground state dimension too large for an integer; use the exact one");
            return -1;
        }
        product *= d;
    }
    return static_cast<int>(product);
}

lint* tensorDimension(TensorProduct* TP, const int* v) {
    lint* big = result(dimensionResult);
    int p = 1;
    bool exact = false; // the product has moved to the big integer
    for (int k = 0; k < TP->NTensor; k++) {
        const int* dims = dimensionsOf(factor(TP, k));
        if (!dims) {
            Alert("tensorDimension", 0, 212404, "No dimensions for tensor factor %d", k);
            lint_assign(big, 0);
            return big;
        }
        const int d = dims[v[k]];
        if (!exact) {
            // Small products stay in an int, with the test made in double so that it cannot
            // overflow. From p = 40000 a dimension of 30000 would give 1.2e9, so 40000 moves to
            // the big integer and the same d is multiplied in below.
            if (d >= 0 && static_cast<double>(d) * p <= 1e9) {
                p *= d;
                continue;
            }
            lint_assign(big, p);
            exact = true;
        }
        // A negative entry is a handle for a dimension too large for an int; its value is fetched
        // into the scratch slot first.
        if (d >= 0)
            lint_intprod(big, d);
        else
            lint_multiply(big, makeOrRetrieveLint(d, result(dimensionScratch)));
    }
    // When every step fitted, the int is copied over, so the caller gets the same buffer in either
    // case.
    if (!exact)
        lint_assign(big, p);
    return big;
}

int SpinOneCount(TensorProduct* TP) {
    // Coset weights are reduced to [0, 1), so a current of weight 1 could not be told from one of
    // weight 0.
    if (TP->genuineCoset) {
        Alert("SpinOneCount", 0, 112311, "Spin one multiplicity not available for coset CFT's");
        return 0;
    }
    // Starts from the currents inside the factors and adds the ground states of the chiral-algebra
    // rows of weight exactly 1; the identity in row 0 has weight 0 and is passed over.
    int count = 0;
    for (int k = 0; k < TP->NTensor; k++)
        count += factor(TP, k)->AdjDimension;
    for (int m = 0; m < rowCount(TP->ChiralAlgebra); m++) {
        const int* J = rowOf(TP->ChiralAlgebra, m);
        rat h;
        TensorRatWeight(TP, J, &h);
        if (h.num != 1 || h.den != 1)
            continue;
        // Converted at once, because the next row's call overwrites the big integer.
        const int d = lint_to_int(tensorDimension(TP, J));
        // The overflow mark is tested first; only a real dimension may enter the comparison that
        // keeps the sum within an int.
        if (d == LintIntOverflow || count > INT_MAX - d) {
            Alert("SpinOneCount", 1, 212404, "Spin one multiplicity too large for an integer");
            return -1;
        }
        count += d;
    }
    return count;
}

int* CT_getChargeVector(int lbl) {
    TensorProduct* TP = getCurrentTensor();
    const int n = TP->NTensor - 1;
    if (n < 1) {
        // Nothing to write: the buffer stays as the last call left it.
        if (!chargeVector.reserved())
            chargeVector.reserve(1)[0] = 0;
        return chargeVector.X;
    }
    int* out = chargeVector.reserve(n);
    const int* row = TensorField(TP, lbl);
    // Factor 0 is left out, so factor k lands in entry k - 1.
    for (int k = 1; k <= n; k++) {
        SpectrumData* sd = factor(TP, k);
        // The middle entry of the field's own labels (three of them for the blocks this serves).
        out[k - 1] = SM_getRep(sd, row[k])[1];
    }
    return out;
}

void count_massless(TensorProduct* TP, const int* cnt) {
    const Branching* B = TP->StringData.CovLatEmbedding;
    if (!B)
        return;
    // Capped at 4 after the report, so larger classes are left out and the table is not overrun.
    int n = B->N_G;
    if (n > 4) {
        Alert("count_massless", 0, 212404, "Too many covariant lattice classes (%d > 4)", n);
        n = 4;
    }
    // Counts accumulate over calls, so the table must be cleared before a new tally. For cnt = (1,
    // 0, 2, 0), entries [0][0], [0][2], [2][0] and [2][2] grow by 1, 2, 2 and 4.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            TP->StringData.massless[i][j] += cnt[i] * cnt[j];
}
