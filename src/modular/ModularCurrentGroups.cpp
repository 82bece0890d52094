// Groups of simple currents of the current theory: orbits, the closure of a set of currents with
// its greedy basis, the symmetries of the theory acting on its currents, and the look-ups in the
// orbit data that the boundary and string code use.
#include "modular/ModularExtensions.h"

#include "base/Error.h"
#include "base/Terminal.h"
#include "modular/Modular.h"
#include "modular/ModularInternal.h"
#include "numeric/VectorUtility.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace modular_internal;

namespace {

// Shared by every call of computeOrbit, which returns a reference to it: the next call, also one
// made through findOrbitGenerator, overwrites what an earlier caller still holds.
std::vector<int> orbitList;
// MOD_findBasis hands out a pointer into this vector, so its result lasts until the next basis is
// computed.
std::vector<int> basis;
// Counts the generators alone, without the closing -1 and the padding.
int basisEntries = 0;
// The group generated by the basis entries so far, and the buffer for the next one. They must be
// two vectors, since MOD_completeAlgebra reads the one while it fills the other.
std::vector<int> nested, nextNested;
std::vector<char> basisMarks;

// The symmetries' images of every current, while the table stays small; beyond it the
// forwarders are asked each time.
constexpr long long MaxImageTable = 1LL << 22;
// Zero until the symmetries have been asked for, which MOD_listPermutations takes as the sign to
// ask.
int symmetryCount = 0;
int symmetryCurrents = 0;
std::vector<int> images;

// The orbit table may still belong to an earlier product, since entering factors does not renew
// the theory counter: a tensor product is asked directly.
int productOf(int a, int b) {
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    if (tensorMode())
        return simpleCurrentProduct(a, b, getCurrentTensor());
    return simpleProduct(a, b, nullptr);
}

// Membership of currents 0 .. Ncur-1 in a growing list.
class CurrentSet {
public:
    // Labels outside the range are dropped by add and denied by has, so a caller may pass a failed
    // product without a check of its own.
    explicit CurrentSet(int n) : in_(static_cast<std::size_t>(std::max(n, 0)), 0) {}
    bool has(int x) const { return x >= 0 && x < size() && in_[static_cast<std::size_t>(x)]; }
    void add(int x) {
        if (x >= 0 && x < size())
            in_[static_cast<std::size_t>(x)] = 1;
    }

private:
    int size() const { return static_cast<int>(in_.size()); }
    std::vector<char> in_;
};

// Refuses c when it is smaller than a current already chosen at levels 1 to level; a c outside the
// valid list passes. With valid = {0, 3, 5, 8}, loop[1] = 2 and level 1 the chosen current is 5: 3
// is refused, 8 is not.
bool refusedByLoop(int c, const std::vector<int>* valid, const int* loop, int level) {
    if (!valid || !loop)
        return false;
    const auto at = std::find(valid->begin(), valid->end(), c);
    if (at == valid->end())
        return false;
    for (int l = 0; l < level; l++)
        if (c < (*valid)[static_cast<std::size_t>(loop[l + 1])])
            return true;
    return false;
}

// Ends the basis with -1 and pads it to the ten entries its printers show.
const int* finishBasis() {
    basisEntries = static_cast<int>(basis.size());
    basis.push_back(-1);
    if (basis.size() < 10)
        basis.resize(10, 0);
    return basis.data();
}

// Leaves an empty basis behind, so that basisSize() gives 0 after a failure and not the size of an
// earlier result.
const int* abandonBasis(std::span<const int> algebra, const char* message) {
    printVec(static_cast<int>(algebra.size()), algebra.data(), "Algebra");
    Alert("MOD_findBasis", 0, 212404, "%s", message);
    basis.assign(10, 0);
    basis[0] = -1;
    basisEntries = 0;
    return nullptr;
}

// The simple currents whose rows belong to the present factors: after a factor is added the
// product's rows are those of the old factors until its spectrum is computed again.
int currentCount() {
    if (!tensorMode())
        return CenterOrder();
    return std::min(CenterOrder(), CT_spectrumRows(getCurrentTensor()));
}

// An image that is no simple current is replaced by the current itself, which keeps every stored
// image a usable label.
int askImage(int perm, int elt) {
    const int image = MOD_getCurrentPermutation(perm, elt);
    return image >= 0 && image < CenterOrder() ? image : elt;
}

} // namespace

// Entry k of the result is the k-th power of J, starting with 0. The walk ends when the product
// returns to 0 or is negative; the limit stops it if the table never leads back.
const std::vector<int>& computeOrbit(int J) {
    orbitList.assign(1, 0);
    if (J == 0)
        return orbitList;
    const int limit = CenterOrder();
    int x = J;
    for (int n = 0; n < limit && x > 0; n++) {
        orbitList.push_back(x);
        x = productOf(J, x);
    }
    return orbitList;
}

// The smallest label generating the same cyclic group as J. The k-th power does so exactly when k
// and the order n are coprime: for n = 6 only the powers 1 and 5 compete.
int findOrbitGenerator(int J) {
    const std::vector<int>& orbit = computeOrbit(J);
    const int n = static_cast<int>(orbit.size());
    if (n == 1)
        return 0;
    int best = orbit[1];
    for (int k = 1; k < n; k++)
        if (std::gcd(k, n) == 1)
            best = std::min(best, orbit[static_cast<std::size_t>(k)]);
    return best;
}

int integerSpinCurrent(int J) {
    if (J < 0 || J >= currentCount())
        return 0;
    return ratWeight(J)->den == 1 ? 1 : 0;
}

// Extends the group A by k into B. With A = {0, 1}, k = 2 of order 2 and 1 times 2 = 3, the powers
// give {0, 1, 2} and the products add 3. Returns 0 when k brings nothing new, or when a product
// lacks integer spin or is refused; B is then left as far as it got.
int MOD_completeAlgebra(std::span<const int> A, int k, std::vector<int>& B,
                        const std::vector<int>* ValidCurrents, const int* AlgLoop, int level,
                        int check) {
    const int Ncur = CenterOrder();
    CurrentSet in(Ncur);
    B.assign(A.begin(), A.end());
    for (int a : A)
        in.add(a);
    auto append = [&](int x) {
        if (!in.has(x)) {
            B.push_back(x);
            in.add(x);
        }
    };
    append(k);
    int power = k;
    for (int n = 0; k != 0 && n < Ncur; n++) {
        power = productOf(k, power);
        if (power <= 0)
            break;
        append(power);
    }
    if (B.size() == A.size())
        return 0;
    // Fixed before the loop, because append lengthens B: only the new powers of k are multiplied
    // by A. If A holds 0, its products put the powers themselves to the spin test.
    const std::size_t added = B.size();
    for (int a : A)
        for (std::size_t j = A.size(); j < added; j++) {
            const int c = productOf(a, B[j]);
            if (!integerSpinCurrent(c))
                return 0;
            if (check == 1 && level >= 1 && refusedByLoop(c, ValidCurrents, AlgLoop, level))
                return 0;
            append(c);
        }
    return 1;
}

// Takes the smallest element not yet generated, closes the group with it and marks what that
// covers. The algebra must be closed and, unless empty, contain 0, which becomes the first entry:
// {0, 1, 2, 3} with 1 times 2 = 3 gives 0, 1, 2, -1.
const int* MOD_findBasis(std::span<const int> algebra) {
    const std::size_t n = algebra.size();
    basisMarks.assign(n, 0);
    nested.assign(1, 0);
    basis.clear();
    for (;;) {
        int m = 99999999;
        bool found = false;
        for (std::size_t i = 0; i < n; i++)
            if (!basisMarks[i] && algebra[i] < m) {
                m = algebra[i];
                found = true;
            }
        if (!found)
            return finishBasis();
        if (m < 0)
            return abandonBasis(algebra, "Negative basis element");
        // Products of many Z2 factors need more than a handful of entries: the basis grows.
        basis.push_back(m);
        // For m = 0 this returns 0 and copies nested unchanged, which is what the first round
        // needs.
        MOD_completeAlgebra(nested, m, nextNested);
        nested.swap(nextNested);
        for (int x : nested) {
            bool present = false;
            // Runs through the whole list without stopping at a match, so repeated elements are
            // all marked and none comes back as a generator.
            for (std::size_t i = 0; i < n; i++)
                if (algebra[i] == x) {
                    basisMarks[i] = 1;
                    present = true;
                }
            if (!present)
                return abandonBasis(algebra, "Algebra element not found");
        }
    }
}

int basisSize() {
    return basisEntries;
}

// Closes A in place, without duplicates, and returns its basis. On a null result A may already
// have been shortened or extended.
const int* MOD_closeAlgebra(std::vector<int>& A) {
    const int Ncur = currentCount();
    for (int a : A)
        if (a < 0 || a >= Ncur) {
            Alert("MOD_closeAlgebra", 0, 212404, "Current %d is not a simple current", a);
            return nullptr;
        }
    CurrentSet in(Ncur);
    std::vector<int> distinct;
    for (int a : A)
        if (!in.has(a)) {
            in.add(a);
            distinct.push_back(a);
        }
    A.swap(distinct);
    // A.size() is read anew each round, so appended products are multiplied too; j <= i suffices
    // as the product is commutative. From {1} of order 3 with 1 times 1 = 2, the list grows to {1,
    // 2} and then {1, 2, 0}.
    for (std::size_t i = 0; i < A.size(); i++)
        for (std::size_t j = 0; j <= i; j++) {
            const int c = productOf(A[i], A[j]);
            // A product outside the currents would never close the list.
            if (c < 0 || c >= Ncur) {
                Alert("MOD_closeAlgebra", 0, 212404, "Current %d is not a simple current", c);
                return nullptr;
            }
            if (!in.has(c)) {
                in.add(c);
                A.push_back(c);
            }
        }
    return MOD_findBasis(A);
}

// With elt = -1 it renews the symmetries and their table and returns their number; otherwise it
// returns the image of elt. Symmetry 0 is the identity.
int MOD_computeIntegerSpinPermutation(int perm, int elt) {
    if (elt == -1) {
        MOD_getCurrentOuterAutomorphisms();
        symmetryCount = std::max(MOD_TotalOuterAutomorphisms(), 1);
        symmetryCurrents = CenterOrder();
        images.clear();
        // Multiplied as long long, since the product of two large counts could overflow an int.
        if (static_cast<long long>(symmetryCount) * symmetryCurrents <= MaxImageTable) {
            images.resize(static_cast<std::size_t>(symmetryCount) * symmetryCurrents);
            for (int p = 0; p < symmetryCount; p++)
                for (int e = 0; e < symmetryCurrents; e++)
                    images[static_cast<std::size_t>(p) * symmetryCurrents + e] = askImage(p, e);
        }
        return symmetryCount;
    }
    if (perm == 0 || elt < 0)
        return elt;
    if (!images.empty() && perm < symmetryCount && elt < symmetryCurrents)
        return images[static_cast<std::size_t>(perm) * symmetryCurrents + elt];
    return askImage(perm, elt);
}

// A null list just renews the table. Otherwise the basis of each symmetry's image of A is printed;
// 0 means success, 1 that a current or an image failed the spin test or an image had no basis.
int MOD_listPermutations(const std::vector<int>* A) {
    if (!A || symmetryCount == 0 || symmetryCurrents != CenterOrder())
        MOD_computeIntegerSpinPermutation(0, -1);
    if (!A)
        return 0;
    for (int x : *A)
        if (!integerSpinCurrent(x)) {
            Alert("MOD_listPermutations", 0, 100302,
                  "Current %d is not a simple current of integer spin", x);
            return 1;
        }
    std::vector<int> image(A->size());
    for (int p = 0; p < symmetryCount; p++) {
        for (std::size_t i = 0; i < A->size(); i++) {
            image[i] = MOD_computeIntegerSpinPermutation(p, (*A)[i]);
            if (!integerSpinCurrent(image[i])) {
                Alert("MOD_listPermutations", 1, 212404, "Permutation %d of current %d not in list",
                      p, (*A)[i]);
                return 1;
            }
        }
        const int* b = MOD_findBasis(image);
        if (!b)
            return 1;
        // One more than the basis size shows the closing -1, and finishBasis guarantees at least
        // ten entries to read.
        printVec(std::max(10, basisSize() + 1), b, "basis");
    }
    return 0;
}

// ============================================================ Orbit data

int FastSimpleFusion(int J, int i) {
    if (!orbitDataValid()) {
        Alert("FastSimpleFusion", 0, 220502, "Orbit data not available (FastSimpleFusion)");
        return -1;
    }
    // With valid orbit data the facade reads the same table entry.
    return simpleFusion(J, i);
}

// Builds the orbit data on first need. Callers must expect null, for a bad label as well as for a
// table that could not be completed.
const int* getChargeVector(int lbl) {
    if (lbl < 0 || lbl >= totalPrimaries()) {
        Alert("getChargeVector", 0, 212404, "Label out of range: %d\n", lbl);
        return nullptr;
    }
    if (!orbitDataValid())
        initOrbitData();
    // A table the user stopped is no fault.
    if (!orbitDataValid()) {
        if (!stopSignal)
            Alert("getChargeVector", 1, 220502, "Orbit data not available (getChargeVector)");
        return nullptr;
    }
    return getOrbitInfo(lbl)->charge;
}

// Returns the phase for charge q2[cur1] + q1[cur2], or the neutral factor 1 when either charge
// vector is unavailable.
void ChargeCorrectionFactor(int lbl1, int cur1, int lbl2_start, int cur2, double* RealS,
                            double* ImS) {
    *RealS = 1.0;
    *ImS = 0.0;
    const int* q1 = getChargeVector(lbl1);
    const int* q2 = getChargeVector(lbl2_start);
    if (!q1 || !q2)
        return;
    const int N = groupOrder();
    // Reduced modulo the group order to stay inside the phase tables: charges 3 and 2 with N = 4
    // give entry 1.
    const int k = (q2[cur1] + q1[cur2]) % N;
    *RealS = PhasesR[k];
    *ImS = PhasesI[k];
}
