// Intersection rows from the fusion of the factors of an extended product.
#include "string/IntersectionsSparse.h"

#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "string/IntersectionsInternal.h"
#include "tensor/Coset.h"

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
// The label combinations found are forgotten beyond this many.
constexpr std::size_t KeptCombinations = std::size_t{1} << 20;
constexpr int MinimalModelType = 27;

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
}

// The field whose orbit holds the label combination v (NTensor + 1 entries).
int fieldOf(const std::vector<int>& v) {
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
