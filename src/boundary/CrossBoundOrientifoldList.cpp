// The list of inequivalent orientifolds of a symmetric simple-current invariant. Which simple
// currents may serve as Klein bottle current, how they fall into classes modulo squares and bulk
// currents, and three maps that carry a choice (K, crosscap signs) to an equivalent one: a shift
// by a bulk current, the reduction by a square, and a symmetry of the simple-current data. Every
// choice is enumerated, the choices of equal tension are closed under the maps, and one record
// per class is kept, sorted by tension.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace crossbound_internal {

// Indexed by simple current. rep is -1 while unassigned, -2 for a current that may not be used,
// and otherwise the smallest current of the class. For an assigned entry K = rep *
// SquareCurrents[square] * bulk, and signClass is a row of KleinDependentProjectionSigns.
std::vector<KleinEntry> KleinInfo;
std::vector<int> OrderTwoCurrents;
// Runs parallel to CurrentRoots: CurrentRoots[i] is the first current found whose square is
// SquareCurrents[i]. The root reduction takes one index for both, so they must be filled together.
std::vector<int> SquareCurrents;
std::vector<int> CurrentRoots;
// The distinct sign rows, one int per element of the bulk group. Currents with equal rows share
// one through signClass; row 0 belongs to K = 0, which is entered first.
std::vector<std::vector<int>> KleinDependentProjectionSigns;
// The bulk invariant number the Klein tables were finished for; initKleinInfo sets it as its last
// act.
int KleinInfoInitialized = -1;
// The rows stay in the order of enumeration. Tensions and rowIndex refer to them by position, so
// AllOri must not be sorted or thinned on its own.
std::vector<OrientifoldRow> AllOri;
std::vector<double> Tensions;

} // namespace crossbound_internal

using namespace crossbound_internal;

namespace {

// Serves both as the width within which two tensions count as equal and as the bound below which a
// tension counts as zero.
constexpr double TensionTolerance = 1e-7;
constexpr double Placeholder = -99999.0;
// Decides just whether progress lines are printed; the classification itself does not depend on
// it.
constexpr int LargeDegeneracy = 1000;
constexpr int FruitlessSteps = 10;
// CPU seconds one step loop may run before a fruitless stretch makes it give up.
constexpr double GiveUpSeconds = 60.0;
// The clock is read at most this often inside a fruitless step loop.
constexpr int ClockStride = 64;

// Work records, made on first use and sized again by stage 2 when the bulk invariant changes.
// Dummy serves the projection signs, TensionRecord the tensions.
OrientifoldInfo* Dummy = nullptr;
OrientifoldInfo* TensionRecord = nullptr;
// The invariant the list was last attempted for. The value -2 forces a new build at the next call.
int LastModInv = -2;
// The switches the list was built under; a change of either rebuilds it.
int LastRejectPermutations = -1;
int LastZNXVersion = -1;

// A switch that was not connected (null) reads as off.
int switchValue(const int* p) {
    return p ? *p : 0;
}

// "Reject permutations" is on by default.
int rejecting() {
    return RejectPermutations ? *RejectPermutations : 1;
}

// The bulk group as the maps use it, once per bulk generation.
struct BulkGroup {
    SCData* MD = nullptr;
    Discrete_Group* dg = nullptr;
    std::vector<int> generators; // of the cyclic factors
    // Turns a current label into an element number of the bulk group. A label outside the centre
    // gives -1, and carrySigns treats a negative number as an image outside the group.
    int elementOf(int current) const {
        if (current < 0 || current >= CenterOrder())
            return -1;
        return MD->inverse_map[current];
    }
};
// Shared by the maps, the enumeration and the printing. The pointers belong to the bulk invariant,
// so loadGroup has to run after a change of invariant and before any of these.
BulkGroup group;

// MD and its dg must exist, which listable checks on the way from loadOrientifolds. The generator
// of factor k is the element whose coordinates are 1 at k and 0 elsewhere, so d is set and cleared
// again in turn.
void loadGroup() {
    group.MD = currentBulk()->MD;
    group.dg = group.MD->dg;
    const int Mult = group.dg->Mult;
    group.generators.assign(static_cast<std::size_t>(Mult), 0);
    std::vector<int> d(static_cast<std::size_t>(Mult), 0);
    for (int k = 0; k < Mult; k++) {
        d[static_cast<std::size_t>(k)] = 1;
        group.generators[static_cast<std::size_t>(k)] = DG_findElement(group.dg, d.data());
        d[static_cast<std::size_t>(k)] = 0;
    }
}

// Multiplies by e until the identity, element 0, is reached. For an element of order two, n is 1
// at x = e and 2 when the product gives 0. The identity itself gives 1, and the bound on n ends
// the loop if 0 is not reached.
int elementOrder(int e) {
    int n = 1;
    for (int x = e; x != 0 && n <= group.dg->Order; n++)
        x = DG_product(x, e, group.dg);
    return n;
}

int product(int a, int b) {
    return simpleProduct(a, b, nullptr);
}

// The result refers into the table, so it must not be held across projectionSignClass, which may
// insert a row and move the others.
const std::vector<int>& projectionRow(int K) {
    return KleinDependentProjectionSigns[static_cast<std::size_t>(
        KleinInfo[static_cast<std::size_t>(K)].signClass)];
}

// Puts a choice into a work record and invalidates everything derived from the old one.
void putChoice(OrientifoldInfo* OI, int K, const int* signs) {
    // The record must already be sized by stage 2, since Mult signs are written in place. A null
    // sign pointer stands for +1 throughout.
    OI->KBC = K;
    for (int k = 0; k < group.dg->Mult; k++)
        OI->CrosscapSigns[k] = signs ? signs[k] : 1;
    OI->OrientifoldNr++;
    // Sets the availability marks back to -2; the tension is overwritten too, so that the value of
    // the former choice cannot be mistaken for that of the new one.
    resetOrientifoldStorageInfo(OI);
    OI->Tension = Placeholder;
    OI->CrosscapFlip = 1;
}

// The current record is whatever the caller had; the work records are only borrowed, also when
// the answer "Stop" to a question leaves the computation.
class KeepCurrent {
public:
    // Keeps the pointer, not the contents: a change made inside the saved record is not undone.
    KeepCurrent() : saved(CurrentOrientifold) {}
    ~KeepCurrent() { restore(); }
    KeepCurrent(const KeepCurrent&) = delete;
    KeepCurrent& operator=(const KeepCurrent&) = delete;

private:
    void restore() const {
        // Restoring may happen twice, at a stop and in the destructor. The second time nothing
        // differs, and the counter does not move again.
        if (CurrentOrientifold == saved)
            return;
        // Assigned directly because setSelectedOrientifold ignores a null pointer, and there may
        // have been no current record. The counter therefore has to be moved by hand.
        CurrentOrientifold = saved;
        OrientifoldChanged();
    }
    OrientifoldInfo* saved;
    // Declared after the pointer, so that saved is set before the lambda that reads it exists.
    UndoneAtStop atStop{[this] { restore(); }};
};

// ---------------------------------------------------------------- Klein bottle currents

// False when stopped: with thousands of currents each product and charge is slow while the
// table of simple currents, which the stop also left unbuilt, is missing.
bool collectSquares() {
    OrderTwoCurrents.clear();
    // Element 0 is the identity, of order one, so the search starts at 1.
    for (int e = 1; e < group.dg->Order; e++)
        if (elementOrder(e) == 2)
            OrderTwoCurrents.push_back(group.MD->map[e]);
    SquareCurrents.clear();
    CurrentRoots.clear();
    for (int K = 0; K < getTotalCurrents(); K++) {
        if (stopSignal)
            return false;
        const int sq = product(K, K);
        // The first root of a square is kept and later ones are dropped. If four currents multiply
        // by adding labels modulo 4, the squares are 0, 2, 0, 2, giving SquareCurrents {0, 2} and
        // CurrentRoots {0, 1}.
        if (std::find(SquareCurrents.begin(), SquareCurrents.end(), sq) == SquareCurrents.end()) {
            SquareCurrents.push_back(sq);
            CurrentRoots.push_back(K);
        }
        // A current with nonzero charge under an order-two bulk current is ruled out. The mark -2
        // fails both later tests, rep == -1 and rep >= 0, so it enters no class and no row.
        for (int J : OrderTwoCurrents)
            if (simpleCurrentCharge(J, K)->num != 0)
                KleinInfo[static_cast<std::size_t>(K)].rep = -2;
    }
    return true;
}

// The identity class (squares times bulk currents), then one class per smallest unassigned
// admissible current. False when the fusion of currents contradicts itself, or when stopped.
bool formClasses() {
    KleinInfo[0] = {0, 0, 0, 0};
    for (int s = 0; s < static_cast<int>(SquareCurrents.size()); s++)
        for (int e = 0; e < group.dg->Order; e++) {
            if (stopSignal)
                return false;
            const int J = group.MD->map[e];
            const int K = product(J, SquareCurrents[static_cast<std::size_t>(s)]);
            KleinEntry& k = KleinInfo[static_cast<std::size_t>(K)];
            // The first decomposition found is kept, and currents marked -2 stay excluded. As the
            // same K can arise from several pairs (s, e), overwriting would merely trade one
            // decomposition for another.
            if (k.rep == -1)
                k = {0, s, J, 0};
        }
    std::vector<int> identityClass;
    for (int M = 0; M < getTotalCurrents(); M++)
        if (KleinInfo[static_cast<std::size_t>(M)].rep == 0)
            identityClass.push_back(M);
    // K runs upward, so the first unassigned current is the smallest of its class and becomes its
    // rep. It enters its own class through M = 0, whose square and bulk parts are both the
    // identity.
    for (int K = 0; K < getTotalCurrents(); K++) {
        if (stopSignal)
            return false;
        if (KleinInfo[static_cast<std::size_t>(K)].rep != -1)
            continue;
        for (int M : identityClass) {
            const KleinEntry m = KleinInfo[static_cast<std::size_t>(M)];
            const int K2 =
                product(product(K, SquareCurrents[static_cast<std::size_t>(m.square)]), m.bulk);
            // M was stored as a square times a bulk current, so multiplying K by the two parts
            // must agree with multiplying by M. A difference means the fusion products are
            // inconsistent, and the decompositions could not be relied on.
            if (K2 != product(K, M)) {
                Alert("initKleinInfo", 1, 212404, "WRONG KLEIN PRODUCT");
                return false;
            }
            KleinEntry& k = KleinInfo[static_cast<std::size_t>(K2)];
            if (k.rep == -1)
                k = {K, m.square, m.bulk, 0};
        }
    }
    return true;
}

// The projection signs of every bulk element for K with all signs +1; K's class is the row of
// that vector.
void projectionSignClass(int K) {
    // The order matters: the choice is put in and selected before the metric and the correction
    // phases are loaded, and the row is computed from those phases.
    putChoice(Dummy, K, nullptr);
    setSelectedOrientifold(Dummy);
    loadIshibashiMetric(Dummy);
    loadCorrectionPhases(group.MD, Dummy);
    std::vector<int> row(static_cast<std::size_t>(group.dg->Order));
    for (int e = 0; e < group.dg->Order; e++)
        row[static_cast<std::size_t>(e)] = computeProjectionSign(
            Dummy, group.MD->map[e], Dummy->CorrectionPhases[e], Dummy->PhaseDenoms[e]);
    auto at =
        std::find(KleinDependentProjectionSigns.begin(), KleinDependentProjectionSigns.end(), row);
    // Insertion may move the table, so the iterator is taken from insert; the class number on the
    // next line is its distance from the start.
    if (at == KleinDependentProjectionSigns.end())
        at = KleinDependentProjectionSigns.insert(at, row);
    KleinInfo[static_cast<std::size_t>(K)].signClass =
        static_cast<int>(at - KleinDependentProjectionSigns.begin());
}

// ---------------------------------------------------------------- The maps

std::vector<int> mapped;

// Keeps the signs at the generators, reducing a vector of Order signs to the Mult signs that
// identify a choice. expand goes the other way.
void basicSigns(const int* full, int* out) {
    for (std::size_t k = 0; k < group.generators.size(); k++)
        out[k] = full[group.generators[k]];
}

// Fixes the overall sign so that the identity element carries +1. For example (-1, 1, -1) becomes
// (1, -1, 1), while a vector that starts with +1 is left as it is.
void normalise(std::vector<int>& beta) {
    if (beta[0] != -1)
        return;
    for (int& b : beta)
        b = -b;
}

// Packs a choice as K followed by Mult signs, so Vec_out needs Mult + 1 ints. rowVector, keyOf and
// getOrientifoldTension use the same layout.
void writeOut(int K, int* Vec_out) {
    Vec_out[0] = K;
    basicSigns(mapped.data(), Vec_out + 1);
}

// beta'(target(e)) = P_K(e) beta(e) P_K'(target(e)); false when an image leaves the bulk group.
template <typename Target> bool carrySigns(int K, const int* beta, int K2, Target target) {
    const std::vector<int>& P = projectionRow(K);
    const std::vector<int>& P2 = projectionRow(K2);
    mapped.assign(static_cast<std::size_t>(group.dg->Order), 1);
    for (int e = 0; e < group.dg->Order; e++) {
        const int e2 = target(group.MD->map[e]);
        // On failure the callers return without writing, so Vec_out keeps what it held. apply
        // relies on this by putting -1 in front beforehand.
        if (e2 < 0) {
            Alert("directOrientifoldMap", 0, 212404, "Permutation of element %d not found", e);
            return false;
        }
        mapped[static_cast<std::size_t>(e2)] =
            P[static_cast<std::size_t>(e)] * beta[e] * P2[static_cast<std::size_t>(e2)];
    }
    return true;
}

// The weights of the currents the root reductions ask for, again and again for each class and
// crosscap; kept for the theory and bulk invariant they were read under.
std::map<int, rat> KeptWeights;
// The theory and bulk invariant of the kept weights; the first call finds a difference and fills
// the pair in.
std::array<int, 2> KeptWeightsStamp{-1, -1};

rat weightOf(int lbl) {
    const std::array<int, 2> stamp{QueryCFT(), QueryBulkInvariant()};
    // The map is keyed by label alone, and a label may have another weight in another theory, so a
    // change of stamp must empty it before the lookup.
    if (stamp != KeptWeightsStamp) {
        KeptWeights.clear();
        KeptWeightsStamp = stamp;
    }
    auto found = KeptWeights.find(lbl);
    if (found == KeptWeights.end())
        found = KeptWeights.emplace(lbl, *ratWeight(lbl)).first;
    return found->second;
}

// x = [h(A) - 2 h(L A) + h(L L A) - 2 h(L)] / 2, reduced.
rat squareExponent(int A, int L) {
    // With A the identity, h(L) = 1/4 and h(L L) = 0, the sum is 0 - 1/2 + 0 - 1/2 = -1, and half
    // of it is -1/2. Were h(L L) = 1, the result would be 0.
    const rat hA = weightOf(A), hLA = weightOf(product(L, A)),
              hLLA = weightOf(product(L, product(L, A))), hL = weightOf(L);
    rat x{0, 1}, two{2, 1}, t;
    addRat(&hA, &hLLA, &x);
    multiplyRat(&two, &hLA, &t);
    subtractRat(&x, &t, &x);
    multiplyRat(&two, &hL, &t);
    subtractRat(&x, &t, &x);
    const rat half{1, 2};
    multiplyRat(&x, &half, &x);
    // The caller reads the sign off the denominator, so the fraction must be in lowest terms: 2/2
    // left unreduced would pass for a half-integer and flip the sign.
    simplifyRat(&x);
    return x;
}

// The number of steps of the permutation loop. Zero switches the map off, either because
// permutations are not to be rejected or because the data have no permutation function.
int PermutationCount() {
    if (!rejecting() || !group.MD->PermutationFunction)
        return 0;
    return group.MD->stabsize;
}

} // namespace

// ============================================================ Klein bottle currents

int initKleinInfo() {
    // The finished tables are reused for the same invariant. Returns 0 when stopped or when the
    // fusion is inconsistent, and in both cases the next call starts again from the beginning.
    if (KleinInfoInitialized == QueryBulkInvariant())
        return 1;
    KeepCurrent keep;
    // Dummy must have room for the signs and phases of this bulk group before projectionSignClass
    // writes and reads them.
    allocateOrientifoldInfo_stage2(&Dummy);
    loadGroup();
    KleinInfo.assign(static_cast<std::size_t>(getTotalCurrents()), {-1, 0, 0, 0});
    if (!collectSquares())
        return 0;
    if (SquareCurrents.size() != CurrentRoots.size())
        Alert("initKleinInfo", 0, 212404, "Square current mismatch");
    if (!formClasses())
        return 0;
    KleinDependentProjectionSigns.clear();
    // K = 0 goes first on the empty table, which makes its row number 0, the value formClasses
    // gave as signClass to the entries it filled.
    projectionSignClass(0);
    // Each class loads an orientifold's metric and crosscap: seconds on a Gepner model. A stop
    // leaves the classes unmarked, to be formed whole next time.
    for (int K = 0; K < getTotalCurrents(); K++) {
        if (stopSignal)
            return 0;
        if (KleinInfo[static_cast<std::size_t>(K)].rep >= 0)
            projectionSignClass(K);
    }
    // Set after the last class, so an early return above cannot leave partly filled tables marked
    // as complete.
    KleinInfoInitialized = QueryBulkInvariant();
    return 1;
}

// Multiplies K by the conjugate of the shift current and moves the sign of e to shift times e. For
// a group {0, J} with J its own conjugate and projection signs +1, signs (1, -1) become (-1, 1)
// and normalise to (1, -1).
void directOrientifoldShift(int KBC_in, int* crosscap_in, int* Vec_out, int shiftcur) {
    const int K2 = product(getConjugate(shiftcur), KBC_in);
    if (!carrySigns(KBC_in, crosscap_in, K2,
                    [shiftcur](int J) { return group.elementOf(product(shiftcur, J)); }))
        return;
    // Must come before writeOut: the shift can bring a -1 to the identity, and writeOut passes on
    // the generator signs alone, so the overall sign would be lost.
    normalise(mapped);
    writeOut(K2, Vec_out);
}

// Divides K by the square of L and keeps the elements in place; just their signs change. rootcur
// is an index into SquareCurrents and CurrentRoots, not a current.
void directOrientifoldRootReduction(int KBC_in, int* crosscap_in, int* Vec_out, int rootcur) {
    const int L = CurrentRoots[static_cast<std::size_t>(rootcur)];
    const int K2 = product(getConjugate(SquareCurrents[static_cast<std::size_t>(rootcur)]), KBC_in);
    const std::vector<int>& P = projectionRow(KBC_in);
    const std::vector<int>& P2 = projectionRow(K2);
    mapped.assign(static_cast<std::size_t>(group.dg->Order), 1);
    for (int e = 0; e < group.dg->Order; e++) {
        const std::size_t u = static_cast<std::size_t>(e);
        // The exponent is taken at the reduced K2 times the bulk current, not at the incoming K.
        // Denominator 1 gives the sign +1 and denominator 2 gives -1.
        const rat x = squareExponent(product(K2, group.MD->map[e]), L);
        int sign = 1;
        if (x.den == 2)
            sign = -1;
        else if (x.den != 1)
            // The rest of the vector is still worth having; this element keeps the even rule.
            Alert("directOrientifoldRootReduction", 0, 212404, "Invalid permutation sign");
        mapped[u] = sign * P[u] * crosscap_in[e] * P2[u];
    }
    normalise(mapped);
    writeOut(K2, Vec_out);
}

// Applies one symmetry to K and to the bulk elements alike. p indexes the Stabilizer table, below
// PermutationCount. The signs are not normalised here; the generator signs are written as carried.
void directOrientifoldPermutation(int KBC_in, int* crosscap_in, int* Vec_out, int p) {
    const int s = group.MD->Stabilizer[p];
    const int K2 = MOD_getCurrentPermutation(s, KBC_in);
    if (!carrySigns(KBC_in, crosscap_in, K2,
                    [s](int J) { return group.elementOf(MOD_getCurrentPermutation(s, J)); }))
        return;
    writeOut(K2, Vec_out);
}

namespace {

// Buffer behind expand, whose returned pointer holds good until the next call of expand.
std::vector<int> fullIn;

// Rebuilds one sign per group element from the Mult signs after K, as the direct maps need them.
// The cast is there because getFullCrosscapSigns takes a non-const pointer.
int* expand(const int* Vec_in) {
    fullIn.assign(static_cast<std::size_t>(group.dg->Order), 1);
    getFullCrosscapSigns(const_cast<int*>(Vec_in + 1), group.MD, fullIn.data());
    return fullIn.data();
}

} // namespace

// This and the next two accept the packed form (K, basic signs) and expand it for the direct maps.
// Since the input is copied out first, Vec_out may be the same array as Vec_in.
void computeOrientifoldShift(int* Vec_in, int* Vec_out, int shiftcur) {
    directOrientifoldShift(Vec_in[0], expand(Vec_in), Vec_out, shiftcur);
}

void computeOrientifoldRootReduction(int* Vec_in, int* Vec_out, int rootcur) {
    directOrientifoldRootReduction(Vec_in[0], expand(Vec_in), Vec_out, rootcur);
}

void computeOrientifoldPermutation(int* Vec_in, int* Vec_out, int p) {
    directOrientifoldPermutation(Vec_in[0], expand(Vec_in), Vec_out, p);
}

// ============================================================ Enumeration

double getOrientifoldTension(int* vec) {
    // Needs the group loaded, and leaves TensionRecord as the current orientifold. A caller that
    // has to keep its own selection holds a KeepCurrent, as loadOrientifolds does. The result may
    // be negative.
    allocateOrientifoldInfo_stage2(&TensionRecord);
    putChoice(TensionRecord, vec[0], vec + 1);
    setSelectedOrientifold(TensionRecord);
    loadIshibashiMetric(TensionRecord);
    return TensionRecord->Tension;
}

namespace {

// Rows are found by their identifying ints (K and the basic signs) packed into one key.
std::unordered_map<std::uint64_t, int> rowIndex;

// Reads the signs as base-3 digits, -1 as 0 and +1 as 2. K = 5 with signs (1, -1) gives 5 * 3 + 2
// = 17, then 17 * 3 + 0 = 51. Keys are distinct as long as they fit into 64 bits.
std::uint64_t keyOf(const int* vec) {
    std::uint64_t key = static_cast<std::uint64_t>(vec[0]);
    for (int k = 0; k < group.dg->Mult; k++)
        key = key * 3 + static_cast<std::uint64_t>(vec[1 + k] + 1);
    return key;
}

int findRow(const int* vec) {
    const auto at = rowIndex.find(keyOf(vec));
    return at == rowIndex.end() ? -1 : at->second;
}

// Appends the row and records its position at once. Whoever clears AllOri has to clear rowIndex as
// well, or findRow returns positions that no longer exist.
void addRow(int K, const std::vector<int>& signs) {
    OrientifoldRow row;
    row.K = K;
    row.signs = signs;
    AllOri.push_back(row);
    std::vector<int> vec(signs.size() + 1);
    vec[0] = K;
    std::copy(signs.begin(), signs.end(), vec.begin() + 1);
    rowIndex[keyOf(vec.data())] = static_cast<int>(AllOri.size()) - 1;
}

// Every admissible K with every sign vector, factor Mult-1 fastest, +1 before -1.
void enumerateRows() {
    AllOri.clear();
    rowIndex.clear();
    const int Mult = group.dg->Mult;
    for (int K = 0; K < getTotalCurrents(); K++) {
        if (KleinInfo[static_cast<std::size_t>(K)].rep < 0)
            continue;
        std::vector<int> signs(static_cast<std::size_t>(Mult), 1);
        while (true) {
            addRow(K, signs);
            int k = Mult - 1;
            for (; k >= 0; k--) {
                // Counts like an odometer, where a factor of odd order stays at +1. Orders {2, 3,
                // 2} give (+,+,+), (+,+,-), (-,+,+), (-,+,-): four rows per K.
                if (group.dg->Orders[k] % 2 == 0 && signs[static_cast<std::size_t>(k)] == 1) {
                    signs[static_cast<std::size_t>(k)] = -1;
                    break;
                }
                signs[static_cast<std::size_t>(k)] = 1;
            }
            // No factor could be turned to -1, so the signs have wrapped round to the start and
            // this K is finished.
            if (k < 0)
                break;
        }
    }
}

std::vector<int> rowVector(const OrientifoldRow& row) {
    std::vector<int> vec(row.signs.size() + 1);
    vec[0] = row.K;
    std::copy(row.signs.begin(), row.signs.end(), vec.begin() + 1);
    return vec;
}

// The values do triple duty: they index the message tables below, whose entry 0 is blank, they
// offset the alert numbers, and they are stored as the status of a row to tell which map reached
// it. Status 0 is left for a row already processed.
enum MapKind { Square = 1, Shift = 2, Permutation = 3 };

const char* const OutOfOrbit[] = {"", "Square current shift out of orbit",
                                  "Group current shift out of orbit", "Permutation out of orbit"};
const char* const NotFound[] = {"", "Reduced orientifold not found",
                                "Shifted orientifold not found",
                                "Permutated orientifold not found"};
const char* const Incomplete[] = {"", "Reduced orientifold not found. Permutations incomplete?\n",
                                  "Shifted orientifold not found. Permutations incomplete?\n",
                                  "Permutated orientifold not found. Permutations incomplete?\n"};
const char* const Mismatch[] = {"", "Tension mismatch for reduced orientifold",
                                "Tension mismatch for shifted orientifold",
                                "Tension mismatch for permutated orientifold"};
const char* const Analyzed[] = {"", "Analyzed %d squared currents; giving up at time  %7.2f\n",
                                "Analyzed %d shifts; giving up at time  %7.2f\n",
                                "Analyzed %d permutations; giving up at time  %7.2f\n"};

// One class being closed: its number, tension and the candidates of that tension.
class ClassBuilder {
public:
    ClassBuilder(bool older, bool large) : older(older), large(large) {}

    void build(int c, double T, double start);
    bool gaveUp() const { return givenUp; }

private:
    // older switches off giving up and skips more maps; large turns on the progress lines.
    bool older, large;
    // Not cleared between classes: after one loop has given up, later loops stop after a short
    // fruitless stretch without looking at the clock.
    bool givenUp = false;
    bool incompleteShown = false;
    // The seed is not counted, which is why the progress lines print found + 1.
    int found = 0; // members reached by a map
    int c = 0;
    double T = 0.0;
    // Parallel to AllOri, with 1 for the rows the present class may take.
    std::vector<char> candidate;
    std::vector<int> image;

    int apply(MapKind kind, const int* source, int* full, int step);
    bool sourcePass(int r);
    bool stepLoop(MapKind kind, int steps, const int* source, int* full);
    void notFound(MapKind kind, const int* source, const int* full);
};

// 1 when the image is a new member of the class.
int ClassBuilder::apply(MapKind kind, const int* source, int* full, int step) {
    const int Mult = group.dg->Mult;
    image.assign(static_cast<std::size_t>(Mult) + 1, 0);
    // A map that fails writes nothing, and the image (-1, 0, ...) then matches no enumerated row,
    // so it is handled as not found.
    image[0] = -1;
    // step means something different for each kind: an index into the squares, an element of the
    // bulk group, or an index into the stabilizer.
    if (kind == Square)
        directOrientifoldRootReduction(source[0], full, image.data(), step);
    else if (kind == Shift)
        directOrientifoldShift(source[0], full, image.data(), group.MD->map[step]);
    else
        directOrientifoldPermutation(source[0], full, image.data(), step);
    const int r = findRow(image.data());
    if (r >= 0 && candidate[static_cast<std::size_t>(r)]) {
        OrientifoldRow& row = AllOri[static_cast<std::size_t>(r)];
        if (row.cls == -1) {
            row.cls = c;
            // Remembers the map that reached the row; sourcePass uses it to leave out steps that
            // would repeat work.
            row.status = kind;
            found++;
            return 1;
        }
        if (row.cls != c)
            Alert("generateAllOrientifolds", kind, 212404, "%s", OutOfOrbit[kind]);
        return 0;
    }
    notFound(kind, source, full);
    return 0;
}

void ClassBuilder::notFound(MapKind kind, const int* source, const int* full) {
    const int Mult = group.dg->Mult;
    if (kind == Square) {
        printVec(Mult + 1, source, "v");
        printVec(Mult + 1, image.data(), "w");
        printVec(group.dg->Order, full, "crosscap");
    }
    const int r = findRow(image.data());
    // The image was not enumerated at all, because its K is not admissible or the map failed.
    // Below this point the row exists but is no candidate.
    if (r < 0) {
        Alert("generateAllOrientifolds", 3 + kind, 212404, "%s", NotFound[kind]);
        return;
    }
    if (kind == Permutation) {
        printVec(Mult + 1, source, "init");
        printVec(group.dg->Order, full, "crosscap");
        printVec(Mult + 1, image.data(), "Searching for");
    }
    // Shown once per run of classify, whichever kind of map comes first.
    if (!incompleteShown) {
        incompleteShown = true;
        Alert("generateAllOrientifolds", 6 + kind, 520318, "%s", Incomplete[kind]);
    }
    // If the tensions agree, the row was missing from the candidates because an earlier class had
    // already processed it, so no mismatch is reported.
    if (std::fabs(Tensions[static_cast<std::size_t>(r)] - T) >= TensionTolerance)
        Alert("generateAllOrientifolds", 9 + kind, 212404, "%s", Mismatch[kind]);
}

// False when the loop gave up, which ends the processing of its source.
bool ClassBuilder::stepLoop(MapKind kind, int steps, const int* source, int* full) {
    // With nothing found, steps 0 to 9 pass freely. The clock is first read at i = 63, where i -
    // lastNew is 64. Once givenUp is set, the loop ends at i = 10 instead. A new member restarts
    // the count.
    const double begin = CPUTime();
    int lastNew = -1;
    for (int i = 0; i < steps; i++) {
        if (apply(kind, source, full, i))
            lastNew = i;
        // The older way runs through to the last step however long nothing new turns up.
        if (older || i - lastNew <= FruitlessSteps)
            continue;
        if (!givenUp && (i - lastNew) % ClockStride != 0)
            continue;
        if (givenUp || CPUTime() - begin > GiveUpSeconds) {
            Print(Analyzed[kind], i + 1, CPUTime());
            givenUp = true;
            return false;
        }
    }
    return true;
}

// The maps of one source; true when a new member was found.
bool ClassBuilder::sourcePass(int r) {
    OrientifoldRow& row = AllOri[static_cast<std::size_t>(r)];
    const int status = row.status;
    // A copy, because the maps need K and the signs in one packed array, and the row stores them
    // apart.
    const std::vector<int> source = rowVector(row);
    std::vector<int> full(static_cast<std::size_t>(group.dg->Order));
    getFullCrosscapSigns(const_cast<int*>(source.data() + 1), group.MD, full.data());
    const int before = found;
    const bool skipSquares = older && status == Square;
    // Two shifts in a row make one shift, and the row that reached this one has already tried
    // them. That holds just while the loops ran to their end, so after a giving up the default way
    // runs the shifts again.
    const bool skipShifts = status == Shift && (older || !givenUp);
    const bool skipPerms = status == Permutation && (older || !givenUp);
    // A loop that gives up ends the processing of its source.
    if (skipSquares ||
        stepLoop(Square, static_cast<int>(SquareCurrents.size()), source.data(), full.data()))
        if (skipShifts || stepLoop(Shift, group.dg->Order, source.data(), full.data()))
            if (!skipPerms)
                stepLoop(Permutation, PermutationCount(), source.data(), full.data());
    // Marks the row as processed, so that later sweeps pass over it and a later class does not
    // take it as a candidate.
    AllOri[static_cast<std::size_t>(r)].status = 0;
    return found > before;
}

} // namespace

namespace {

void ClassBuilder::build(int cls, double tension, double start) {
    c = cls;
    T = tension;
    found = 0;
    candidate.assign(AllOri.size(), 0);
    std::vector<int> searchList;
    // Status 4 is the mark of a row not yet processed or reached by a map. The seed still has it,
    // so it is in the search list and its class is grown from it.
    for (std::size_t r = 0; r < AllOri.size(); r++)
        if (AllOri[r].status == 4 && std::fabs(Tensions[r] - T) < TensionTolerance) {
            candidate[r] = 1;
            searchList.push_back(static_cast<int>(r));
        }
    const int size = static_cast<int>(searchList.size());
    if (large) {
        Print("New SearchList; size %d\n", size);
        Print("Iteration %d; presently identified %d/%d; time %7.2f\n", 0, found + 1, size,
              CPUTime() - start);
    }
    // Sweeps until nothing new appears. A member found further down the list is processed in the
    // same sweep, one found higher up in the next; the last sweep finds nothing left to do.
    for (int iteration = 1;; iteration++) {
        bool grew = false;
        for (int r : searchList) {
            if (stopSignal)
                return;
            const OrientifoldRow& row = AllOri[static_cast<std::size_t>(r)];
            if (row.cls == c && row.status > 0 && sourcePass(r))
                grew = true;
        }
        if (!grew)
            return;
        if (large)
            Print("Iteration %d; presently identified %d/%d; time %7.2f\n", iteration, found + 1,
                  size, CPUTime() - start);
    }
}

constexpr const char* TensionTitle = "Computing orientifold tensions";
constexpr const char* ClassTitle = "Identifying orientifolds";

void classify(bool older) {
    const int P = PermutationCount();
    const int squares = static_cast<int>(SquareCurrents.size());
    const bool large = !older && (squares > LargeDegeneracy || group.dg->Order > LargeDegeneracy ||
                                  P > LargeDegeneracy);
    if (large)
        Print("Large orientifold degeneracy: %d x %d x %d\n", squares, group.dg->Order, P);
    ClassBuilder builder(older, large);
    const double start = CPUTime();
    int c = 0;
    LoopProgress progress(ClassTitle, static_cast<double>(AllOri.size()));
    // Seeds are taken in row order, so the first row of a class is its seed. Class numbers come
    // out without gaps, and fillList counts on both.
    for (std::size_t seed = 0; seed < AllOri.size(); seed++) {
        if (progress.step())
            return;
        if (AllOri[seed].cls != -1)
            continue;
        AllOri[seed].cls = c;
        builder.build(c, Tensions[seed], start);
        c++;
    }
    if (builder.gaveUp()) {
        Print("Orientifold identification aborted\n");
        Alert("generateAllOrientifolds", 20, 100201,
              "Orientifold identification aborted; some orientifolds may be identical");
    }
}

void enumerate(bool older) {
    enumerateRows();
    Tensions.assign(AllOri.size(), 0.0);
    {
        LoopProgress progress(TensionTitle, static_cast<double>(AllOri.size()));
        for (std::size_t r = 0; r < AllOri.size(); r++) {
            if (progress.step())
                return;
            std::vector<int> vec = rowVector(AllOri[r]);
            // The sign is dropped, so choices with opposite tensions land in the same candidate
            // set and the maps may join them.
            Tensions[r] = std::fabs(getOrientifoldTension(vec.data()));
        }
    }
    classify(older);
}

} // namespace

void generateAllOrientifolds() {
    enumerate(false);
}

// Differs from the default in that no loop gives up, and the map that reached a row is not applied
// to it again, squares included.
void generateAllOrientifolds_ZNX_VERSION() {
    enumerate(true);
}

// ============================================================ The list

int compareOrientifolds(OrientifoldInfo* A, OrientifoldInfo* B) {
    // A positive result puts A ahead of B: larger tension first, then smaller K, then +1 before -1
    // at the first differing sign. With equal tensions, K = 1 thus precedes K = 3. The tension is
    // compared with its sign.
    loadIshibashiMetric(A);
    loadIshibashiMetric(B);
    if (std::fabs(A->Tension - B->Tension) >= TensionTolerance)
        return A->Tension > B->Tension ? 1 : -1;
    if (A->KBC != B->KBC)
        return A->KBC < B->KBC ? 1 : -1;
    const SCData* MD = currentBulk()->MD;
    const int Mult = MD && MD->dg ? MD->dg->Mult : 0;
    for (int k = 0; k < Mult; k++)
        if (A->CrosscapSigns[k] != B->CrosscapSigns[k])
            return A->CrosscapSigns[k] > B->CrosscapSigns[k] ? 1 : -1;
    Alert("compareOrientifolds", 0, 212404, "Identical orientifolds in list");
    return 0;
}

namespace {

// The list of a symmetric simple-current invariant; an empty one for any other.
bool listable() {
    const BulkInvariant* bi = currentBulk();
    // loadGroup dereferences MD and dg, and formClasses writes entry 0 of the Klein table, so all
    // three conditions have to hold before rows are built.
    return bi->simpleCurrentInvariant && bi->symmetric == 1 && bi->MD && bi->MD->dg &&
           getTotalCurrents() > 0;
}

// AllOri with its classes; false when the currents' fusion is inconsistent.
bool buildRows() {
    loadGroup();
    // With three currents that add labels modulo 3, the squares are 0, 2, 1, so each current is a
    // square. One row with K = 0 is enough, and the Klein tables are not built; its tension here
    // is a plain 0, not a computed one.
    if (getTotalCurrents() % 2 == 1) {
        AllOri.clear();
        rowIndex.clear();
        addRow(0, std::vector<int>(static_cast<std::size_t>(group.dg->Mult), 1));
        AllOri[0].cls = 0;
        Tensions.assign(1, 0.0);
        return true;
    }
    if (!initKleinInfo())
        return false;
    SCData* MD = group.MD;
    // Has to be done before the enumeration, which takes its number of permutation steps from
    // stabsize.
    if (rejecting() && (!MD->PermutationFunction || MD->stabsize == 0))
        addPermutationInfo(MD);
    if (switchValue(ZNXVersion))
        generateAllOrientifolds_ZNX_VERSION();
    else
        generateAllOrientifolds();
    // A list the user stopped is incomplete.
    return !stopSignal;
}

void fillList() {
    int classes = 0;
    for (const OrientifoldRow& row : AllOri)
        classes = std::max(classes, row.cls + 1);
    allocateOrientifolds(classes);
    N_Ori = classes;
    for (int c = 0; c < classes; c++) {
        // The first row of the class is its seed and speaks for it. listPosition looks up the same
        // row to recognise the class, so the two searches must agree.
        const auto row = std::find_if(AllOri.begin(), AllOri.end(),
                                      [c](const OrientifoldRow& r) { return r.cls == c; });
        // An entry holding one of the module's own records gets a record of its own.
        if (Orientifolds[c] == User || Orientifolds[c] == Trivial || Orientifolds[c] == Loop)
            Orientifolds[c] = nullptr;
        // Makes a record for a null entry and sizes an existing one for the present invariant, so
        // records from an earlier list are used again.
        allocateOrientifoldInfo_stage2(&Orientifolds[c]);
        putChoice(Orientifolds[c], row->K, row->signs.data());
    }
    for (int c = 0; c < classes; c++)
        loadIshibashiMetric(Orientifolds[c]);
    // Exchanges pointers, not contents. After this the position in the list is no longer the class
    // number in AllOri.
    for (int i = 0; i + 1 < classes; i++)
        for (int j = i + 1; j < classes; j++)
            if (compareOrientifolds(Orientifolds[i], Orientifolds[j]) < 0)
                std::swap(Orientifolds[i], Orientifolds[j]);
    // Numbered after sorting, since KeptOrientifold checks that the record found under
    // SequenceNumber is the same one before it restores by number.
    for (int c = 0; c < classes; c++)
        Orientifolds[c]->SequenceNumber = c;
}

void printEntry(int i) {
    const OrientifoldInfo* OI = Orientifolds[i];
    Print("%5d | ", i);
    Print(" %15.7f |", unsignedZero(OI->Tension, 7));
    Print(" %5d | ", OI->KBC);
    // A trivial bulk invariant shows tension and K alone.
    if (currentBulk()->trivial != 1)
        for (int k = 0; k < group.dg->Mult; k++)
            Print("%3d", OI->CrosscapSigns[k]);
    Print("\n");
}

} // namespace

int loadOrientifolds() {
    const int reject = rejecting(), older = switchValue(ZNXVersion);
    // The list is kept while the invariant and both switches are as they were at the last attempt.
    if (LastModInv == QueryBulkInvariant() && LastRejectPermutations == reject &&
        LastZNXVersion == older)
        return N_Ori;
    KeepCurrent keep;
    N_Ori = 0;
    // Stamped before the build, so an invariant that cannot be listed gives its empty list at once
    // next time instead of being tried again.
    LastModInv = QueryBulkInvariant();
    LastRejectPermutations = reject;
    LastZNXVersion = older;
    AllOri.clear();
    rowIndex.clear();
    const bool canList = listable();
    if (!canList || !buildRows()) {
        AllOri.clear();
        rowIndex.clear();
        // Being stopped says nothing about the invariant, so the stamp is withdrawn and the next
        // call builds the list anew.
        if (canList && stopSignal) {
            LastModInv = -2;
            Print("Orientifold collection stopped\n");
        }
        return N_Ori;
    }
    fillList();
    const int level = OrientifoldInfoLevel ? *OrientifoldInfoLevel : 0;
    if (level > 0)
        for (int i = 0; i < N_Ori; i++)
            printEntry(i);
    if (level >= 1)
        printOrientifoldList();
    else if (!getBackground())
        Print("Number of orientifolds: %d\n", N_Ori);
    return N_Ori;
}

void printOrientifoldList() {
    const char* rule = "-------------------------------------------------\n";
    Print("%s", rule);
    Print("                  Orientifolds                        \n");
    Print("%s", rule);
    Print("\n  Nr. |         Tension  |   KBC | Crosscap signs\n");
    Print("%s", rule);
    for (int i = 0; i < N_Ori; i++)
        printEntry(i);
    Print("-------------------------------------------------\n\n");
}

namespace {

// Both are negative, so a caller can test for j >= 0. The value -1 is also what callers report as
// no position, and matchToNewOrientifoldList hands it on as it is.
constexpr int NotEnumerated = -1;
constexpr int NotListed = -2;

// The list position of the class of a choice; NotEnumerated for a choice outside the enumeration
// (an inadmissible K), NotListed when the list does not hold the class.
int listPosition(int mult, int KBC, const int* signs) {
    // The test for empty rows comes first because group.dg may not be loaded when nothing has been
    // listed.
    if (AllOri.empty() || mult != group.dg->Mult || N_Ori <= 0)
        return NotListed;
    // With an odd number of simple currents every current is a square, and every choice is
    // equivalent to the one orientifold, which was listed without enumerating the others.
    if (getTotalCurrents() % 2 == 1)
        return KBC >= 0 && KBC < getTotalCurrents() ? 0 : NotEnumerated;
    std::vector<int> vec(static_cast<std::size_t>(mult) + 1);
    vec[0] = KBC;
    std::copy(signs, signs + mult, vec.begin() + 1);
    const int r = findRow(vec.data());
    if (r < 0)
        return NotEnumerated;
    const int c = AllOri[static_cast<std::size_t>(r)].cls;
    const auto first = std::find_if(AllOri.begin(), AllOri.end(),
                                    [c](const OrientifoldRow& row) { return row.cls == c; });
    // The list was sorted after the classes were numbered, so the class is looked for by the K and
    // signs of its first row.
    for (int j = 0; j < N_Ori; j++) {
        const OrientifoldInfo* OI = Orientifolds[j];
        if (OI->KBC == first->K &&
            std::equal(first->signs.begin(), first->signs.end(), OI->CrosscapSigns.X))
            return j;
    }
    return NotListed;
}

int oldOrientifoldNotFound() {
    Alert("findOrientifoldClass", 0, 212404, "Old orientifold not found");
    return -1;
}

} // namespace

// Searches the rows of the last load and does not load them itself. Both kinds of failure give an
// alert and -1.
int findOrientifoldClass(int mult, int KBC, int* signs) {
    const int j = listPosition(mult, KBC, signs);
    return j >= 0 ? j : oldOrientifoldNotFound();
}

int matchToNewOrientifoldList(OrientifoldInfo* Old) {
    const int mult = AllOri.empty() ? 0 : group.dg->Mult;
    // listPosition copies mult signs, so a record sized for a smaller group must be turned away
    // first.
    if (!Old || !Old->CrosscapSigns.reserved() || Old->CrosscapSigns.X_oldsize < mult)
        return oldOrientifoldNotFound();
    // A choice the enumeration does not hold is plainly not in the list.
    const int j = listPosition(mult, Old->KBC, Old->CrosscapSigns.X);
    return j == NotListed ? oldOrientifoldNotFound() : j;
}

int TotalOrientifolds() {
    return loadOrientifolds();
}

int TotalOrientifoldsWithTension() {
    int Total = 0, positive = 0;
    getPositiveTensionOrientifolds(&Total, &positive);
    return positive;
}

OrientifoldInfo** getPositiveTensionOrientifolds(int* Total, int* PosTensCount) {
    *Total = loadOrientifolds();
    *PosTensCount = 0;
    // Tests the magnitude, so a negative tension is counted as well; what is left out is a tension
    // below the tolerance.
    for (int i = 0; i < N_Ori; i++) {
        loadIshibashiMetric(Orientifolds[i]);
        if (std::fabs(Orientifolds[i]->Tension) >= TensionTolerance)
            (*PosTensCount)++;
    }
    // The whole list is returned, tensionless entries included. PosTensCount is a count and not
    // the length of a leading part.
    return Orientifolds.X;
}

void collectOrientifolds() {
    loadOrientifolds();
    // loadOrientifolds puts the former selection back, and this replaces it by the user's record
    // whatever it was.
    OrientifoldInfo* OI = setUserDefinedOrientifold();
    if (OrientifoldInfoLevel && *OrientifoldInfoLevel > 0) {
        Print("\nOrientifold reset to original value:\n");
        showOrientationInfo(OI);
    }
}
