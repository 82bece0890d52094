// Intersection rows from the fusion of the factors of an extended product.
#include "string/IntersectionsSparse.h"

#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "string/IntersectionsInternal.h"
#include "tensor/Coset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

using intersections::FusionRow;
using intersections::MasslessField;

// Beyond this many fields a factor without closed-form fusion would need too long Verlinde sums.
constexpr int VerlindeFactorLimit = 1000;
// Below this many fields the closed-field sums are cheap, and the search keeps them.
constexpr int SearchRowsFrom = 10000;
// The label combinations found, and the factors' products, are forgotten beyond this many.
constexpr std::size_t KeptCombinations = std::size_t{1} << 20;
constexpr std::size_t KeptProducts = std::size_t{1} << 16;

// What a route prepared for one invariant knows: the product, its massless fields with their
// conjugates, the fusion of the factors and the fields already found for label combinations.
struct Route {
    int invariant = -3, cft = -1;
    bool applies = false;
    TensorProduct* TP = nullptr;
    std::vector<MasslessField> massless;
    std::vector<int> conjugates;
    std::unique_ptr<UnfixedFusion> fusion;
    std::unordered_map<std::string, int> fields;
    // The anchor: the largest factor. Every combination is carried by a row of the chiral algebra
    // to one whose anchor label leads its orbit of the factor's currents; the images of that kind
    // of every field are indexed, so that a combination is found by one action and one look-up.
    int anchor = -1;
    std::vector<int> rowTaking; // per anchor current p, a row carrying J_p g to g, or -1
    std::unordered_map<std::uint64_t, int> led;
    std::vector<int> shifts; // bit position of each factor's label in a packed combination
    std::vector<int> scratch;
};
Route Current;
FusionRow Kept;

bool factorsFuse(TensorProduct* TP) {
    for (int k = 0; k < TP->NTensor; k++) {
        SpectrumData* sd = getTensorFactor(TP, k);
        if (!sd || getGH(TP, k) != 0)
            return false;
        if (sd->type != MinimalModelType && sd->Nprimaries > VerlindeFactorLimit)
            return false;
    }
    return true;
}

// The boundaries are the fields themselves, label by label.
bool cardyBoundaries(int N) {
    if (TotalBoundaries() != N)
        return false;
    for (int b = 0; b < N; b++)
        if (getBoundaryField(b) != b)
            return false;
    return true;
}

bool trivialInvariant() {
    BulkInvariant** bulk = getCurrentBulk();
    return bulk && *bulk && (*bulk)->trivial == 1;
}

void indexByAnchor();

void prepare() {
    if (Current.invariant == QueryBulkInvariant() && Current.cft == QueryCFT())
        return;
    Current = Route{};
    Current.invariant = QueryBulkInvariant();
    Current.cft = QueryCFT();
    Kept = FusionRow{};
    if (getCosetMode() != 1 || !trivialInvariant())
        return;
    TensorProduct* TP = getCurrentTensor();
    const int N = getTotalPrimaries();
    if (!TP || *NumberOfTensorPrimaries(TP) != N || !factorsFuse(TP) || !cardyBoundaries(N))
        return;
    Current.TP = TP;
    Current.fusion = std::make_unique<UnfixedFusion>(TP);
    Current.massless = intersections::weightedMasslessFields();
    for (const MasslessField& m : Current.massless) {
        const int mc = getConjugate(m.field);
        if (mc < 0 || Current.fusion->fixed(m.field) || Current.fusion->fixed(mc))
            return;
        Current.conjugates.push_back(mc);
    }
    Current.applies = !Current.massless.empty();
    if (Current.applies)
        indexByAnchor();
}

// A combination in one word: string keys made the look-ups the larger part of a row.
std::uint64_t packed(const int* v) {
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < Current.shifts.size(); k++)
        key |= static_cast<std::uint64_t>(v[k]) << Current.shifts[k];
    return key;
}

// The bit positions of the factors' labels; false when a combination needs more than 64 bits.
bool packing(TensorProduct* TP) {
    int bits = 0;
    Current.shifts.clear();
    for (int k = 0; k < TP->NTensor; k++) {
        Current.shifts.push_back(bits);
        for (int n = getTensorFactor(TP, k)->Nprimaries - 1; n > 0; n >>= 1)
            bits++;
    }
    return bits <= 64;
}

bool freeOrbit(SpectrumData* sd, int x) {
    const int mult = sd->SimpleCurrents ? sd->SimpleCurrents->Mult : 0;
    for (int j = 0; j < mult; j++)
        if (sd->Stabilizer[static_cast<std::size_t>(x) * mult + j] != 0)
            return false;
    return true;
}

// The current inverse to current q of block sd.
int inverseCurrent(SpectrumData* sd, int q) {
    return SM_SimpleCurrentPower(sd, q, SM_getCurrentOrder(sd, q) - 1);
}

// Indexes the images of every field whose anchor label leads its orbit; without a usable anchor
// the combinations are looked up one by one.
void indexByAnchor() {
    TensorProduct* TP = Current.TP;
    const int N = TP->NTensor;
    int A = 0;
    for (int k = 1; k < N; k++)
        if (getTensorFactor(TP, k)->Nprimaries > getTensorFactor(TP, A)->Nprimaries)
            A = k;
    SpectrumData* sd = getTensorFactor(TP, A);
    if (sd->type != MinimalModelType || !sd->SimpleCurrents || !packing(TP))
        return;
    const int K = rowCount(TP->ChiralAlgebra);
    std::unordered_map<int, std::vector<int>> rowsWith;
    for (int m = 0; m < K; m++)
        rowsWith[rowOf(TP->ChiralAlgebra, m)[A]].push_back(m);
    // A row whose anchor current inverts J_p takes J_p g to g.
    Current.rowTaking.assign(static_cast<std::size_t>(sd->Nprimaries), -1);
    for (const auto& [q, rows] : rowsWith) {
        const int p = inverseCurrent(sd, q);
        if (p < 0 || p >= sd->Nprimaries)
            return;
        Current.rowTaking[static_cast<std::size_t>(p)] = rows.front();
    }
    std::vector<int> w(static_cast<std::size_t>(N) + 1);
    auto insertImages = [&](int c, const std::vector<int>& rows) {
        for (int m : rows) {
            tensorSimpleAction(TP, rowOf(TP->ChiralAlgebra, m), TensorField(TP, c), w.data());
            Current.led.emplace(packed(w.data()), c);
        }
    };
    const int fields = getTotalPrimaries();
    for (int c = 0; c < fields; c++) {
        const int x = TensorField(TP, c)[A];
        const int g = sd->OrbitGenerator[x];
        if (freeOrbit(sd, x)) {
            // Only the rows with the inverse of x's position lead x to g.
            const auto rows = rowsWith.find(inverseCurrent(sd, sd->OrbitPosition[x]));
            if (rows != rowsWith.end())
                insertImages(c, rows->second);
            continue;
        }
        for (const auto& [q, rows] : rowsWith)
            if (SM_SimpleAction(sd, q, x) == g)
                insertImages(c, rows);
    }
    Current.anchor = A;
}

// The field of v through the anchor index; -1 when it does not answer.
int ledField(const std::vector<int>& v) {
    TensorProduct* TP = Current.TP;
    const int N = TP->NTensor;
    const int x = v[static_cast<std::size_t>(Current.anchor)];
    SpectrumData* sd = getTensorFactor(TP, Current.anchor);
    const int m = Current.rowTaking[static_cast<std::size_t>(sd->OrbitPosition[x])];
    if (m < 0)
        return -1;
    std::vector<int>& w = Current.scratch;
    w.resize(static_cast<std::size_t>(N) + 1);
    tensorSimpleAction(TP, rowOf(TP->ChiralAlgebra, m), v.data(), w.data());
    const auto found = Current.led.find(packed(w.data()));
    return found == Current.led.end() ? -1 : found->second;
}

// The field whose orbit holds the label combination v (NTensor + 1 entries).
int fieldOf(const std::vector<int>& v) {
    if (Current.anchor >= 0)
        if (const int f = ledField(v); f >= 0)
            return f;
    std::string key(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(int));
    auto found = Current.fields.find(key);
    if (found != Current.fields.end())
        return found->second;
    const int f = findOrbit(Current.TP, v.data(), nullptr);
    if (Current.fields.size() >= KeptCombinations)
        Current.fields.clear();
    Current.fields.emplace(std::move(key), f);
    return f;
}

// Adds w times every term of a * y (factor by factor) to the row counts.
bool addProduct(const int* fa, const int* fy, int w, std::vector<int>& counts) {
    const int N = Current.TP->NTensor;
    std::vector<const FusionSupport*> parts;
    for (int k = 0; k < N; k++) {
        parts.push_back(Current.fusion->factorSupport(k, fa[k], fy[k]));
        if (!parts.back())
            return false;
        if (parts.back()->empty())
            return true;
    }
    // Odometer over the factors' terms.
    std::vector<std::size_t> at(static_cast<std::size_t>(N), 0);
    std::vector<int> v(static_cast<std::size_t>(N) + 1, 0);
    while (true) {
        int mult = 1;
        for (int k = 0; k < N; k++) {
            const auto& term =
                (*parts[static_cast<std::size_t>(k)])[at[static_cast<std::size_t>(k)]];
            v[static_cast<std::size_t>(k)] = term.first;
            mult *= term.second;
        }
        const int c = fieldOf(v);
        if (c < 0 || c >= static_cast<int>(counts.size()))
            return false;
        counts[static_cast<std::size_t>(c)] += w * mult;
        int k = 0;
        while (k < N &&
               ++at[static_cast<std::size_t>(k)] == parts[static_cast<std::size_t>(k)]->size()) {
            at[static_cast<std::size_t>(k)] = 0;
            k++;
        }
        if (k == N)
            return true;
    }
}

} // namespace

namespace intersections {

bool fusionRowsApply() {
    prepare();
    return Current.applies;
}

bool fusionRow(int a, FusionRow& row) {
    row = FusionRow{};
    if (!fusionRowsApply() || a < 0 || a >= getTotalPrimaries() || Current.fusion->fixed(a))
        return false;
    const auto N = static_cast<std::size_t>(getTotalPrimaries());
    row.ab.assign(N, 0);
    row.ba.assign(N, 0);
    row.open.assign(N, 0);
    // A fixed field is resolved into several boundaries that share their labels: all of them
    // are left to the sums, whichever one a product names.
    for (std::size_t f = 0; f < N; f++)
        row.open[f] = Current.fusion->fixed(static_cast<int>(f)) ? 1 : 0;
    Current.fusion->limitKeptProducts(KeptProducts);
    const int* fa = TensorField(Current.TP, a);
    for (std::size_t i = 0; i < Current.massless.size(); i++) {
        const int w = Current.massless[i].weight;
        const int* fm = TensorField(Current.TP, Current.massless[i].field);
        const int* fmc = TensorField(Current.TP, Current.conjugates[i]);
        if (!addProduct(fa, fmc, w, row.ab) || !addProduct(fa, fm, w, row.ba)) {
            row = FusionRow{};
            return false;
        }
    }
    row.leader = a;
    return true;
}

} // namespace intersections

int LeaderIntersection(int a, int x, int* chir) {
    prepare();
    if (getTotalPrimaries() < SearchRowsFrom)
        return ComputeIntersectionUsingTranspose(a, x, chir);
    if (Kept.leader != a) {
        // A leader without a row keeps an empty one: every partner goes to the closed-field sums.
        intersections::fusionRow(a, Kept);
        Kept.leader = a;
    }
    const auto k = static_cast<std::size_t>(x);
    if (k < Kept.open.size() && !Kept.open[k]) {
        *chir = Kept.ab[k] - Kept.ba[k];
        return Kept.ab[k];
    }
    return ComputeIntersectionUsingTranspose(a, x, chir);
}
