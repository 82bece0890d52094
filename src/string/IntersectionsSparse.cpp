// Intersection rows from the fusion of the factors of an extended product.
#include "string/IntersectionsSparse.h"

#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "string/IntersectionsInternal.h"
#include "tensor/Coset.h"
#include "tensor/FixedPoints.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

using intersections::FusionRow;
using intersections::MasslessField;

// Beyond this many fields a factor without closed-form fusion would need too long Verlinde sums.
constexpr int VerlindeFactorLimit = 1000;
// Below this many fields the closed-field sums are cheap, and the search keeps them.
int SearchRowsFrom = 10000;
// The factors' products are forgotten beyond this many.
constexpr std::size_t KeptProducts = std::size_t{1} << 16;

// The anchor is the N=2 minimal factor with the most fields. Its fusion is the su(2) range of l
// with the charges (m, s) added, and the chiral algebra moves only those charges: the terms of one
// product share their anchor charges, one row of the chiral algebra brings all of them to the
// leading pair of the charges' orbit, and the terms with the same other labels are found by one
// look-up that lists their fields by l. The N=2 minimal factor with the most fields after it is
// ranged the same way, under the charges the row gives it: its l and the anchor's span the runs of
// one look-up. Charges are kept raw, without the identification (l, m, s) ~ (k - l, m + k + 2,
// s + 2), which the index holds by listing both forms of each label: labels the factor's currents
// fix need no canonical form of their own.
struct Ranged {
    int factor = -1, level = 0, modM = 4;
    int pair(int m, int s) const { return ((m % modM + modM) % modM) * 4 + ((s % 4 + 4) % 4); }
};
struct AnchorIndex {
    Ranged anchor, second;
    std::vector<int> leading; // per anchor charge pair, the leading pair of its orbit
    std::vector<int> rowTo;   // per anchor charge pair, a row of the chiral algebra taking it there
    std::vector<int> secondShift;           // per row, the charge pair it adds to the second factor
    std::vector<int> shifts;                // bit position of each other factor's label in a key
    int pairShift = 0, secondPairShift = 0; // bit positions of the two charge pairs
    struct Entry {
        int l2, l, field;
    };
    std::vector<Entry> entries;                                   // by key, then by l2 and l
    std::unordered_map<std::uint64_t, std::pair<int, int>> spans; // key -> entries [b, e)
    std::vector<std::pair<std::uint64_t, int>> terms;             // per product, scratch
    std::vector<int> firstCopy; // per field, the copy of a resolved field the entries name
    bool ranged(int k) const { return k == anchor.factor || k == second.factor; }
};

// What a route prepared for one invariant knows: the product, the products with its massless
// fields a row is summed from, the fusion of the factors and the index of the fields by the anchor.
struct Route {
    int invariant = -3, cft = -1;
    bool applies = false;
    TensorProduct* TP = nullptr;
    // Per field y, the weights with which a * y adds to I(a, x) and to I(x, a): a massless field
    // that is its own conjugate (137 of 1542922's 257) needs one product for both counts.
    struct Product {
        int field, ab, ba;
    };
    std::vector<Product> products;
    std::vector<int> fixed;                 // the fields a current fixes
    std::map<int, std::vector<int>> copies; // per first copy, the fixed fields sharing its labels
    std::unique_ptr<UnfixedFusion> fusion;
    AnchorIndex anchor;
};
Route Current;

// The rows of the leaders last asked for, made from the current route: the class analysis asks
// one leader for every partner, and the walk turns between the stacks of a node and their
// families (with 8 rows, half of 1542922's 16,700 rows were made again; 64 take about 17 MB).
class KeptRows {
public:
    void clear() {
        for (Slot& k : rows)
            k = Slot{};
    }
    FusionRow& of(int a) {
        Slot* oldest = &rows[0];
        for (Slot& k : rows) {
            if (k.row.leader == a) {
                k.used = ++clock;
                return k.row;
            }
            if (k.used < oldest->used)
                oldest = &k;
        }
        // A leader without a row keeps an empty one: every partner goes to the closed-field sums.
        intersections::fusionRow(a, oldest->row);
        oldest->row.leader = a;
        oldest->used = ++clock;
        made++;
        return oldest->row;
    }
    long long made = 0;

private:
    struct Slot {
        unsigned long long used = 0;
        FusionRow row;
    };
    std::array<Slot, 64> rows;
    unsigned long long clock = 0;
};
KeptRows Kept;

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

bool indexByAnchor();

void prepare() {
    if (Current.invariant == QueryBulkInvariant() && Current.cft == QueryCFT())
        return;
    Current = Route{};
    Current.invariant = QueryBulkInvariant();
    Current.cft = QueryCFT();
    Kept.clear();
    if (getCosetMode() != 1 || !trivialInvariant())
        return;
    TensorProduct* TP = getCurrentTensor();
    const int N = getTotalPrimaries();
    if (!TP || *NumberOfTensorPrimaries(TP) != N || !factorsFuse(TP) || !cardyBoundaries(N))
        return;
    Current.TP = TP;
    Current.fusion = std::make_unique<UnfixedFusion>(TP);
    std::map<int, std::size_t> productOf;
    const auto weigh = [&](int y, int ab, int ba) {
        const auto [at, added] = productOf.try_emplace(y, Current.products.size());
        if (added)
            Current.products.push_back({y, 0, 0});
        Current.products[at->second].ab += ab;
        Current.products[at->second].ba += ba;
    };
    for (const MasslessField& m : intersections::weightedMasslessFields()) {
        const int mc = getConjugate(m.field);
        if (mc < 0 || Current.fusion->fixed(m.field) || Current.fusion->fixed(mc)) {
            Current.products.clear();
            return;
        }
        weigh(mc, m.weight, 0);
        weigh(m.field, 0, m.weight);
    }
    for (int f = 0; f < N; f++)
        if (Current.fusion->fixed(f))
            Current.fixed.push_back(f);
    Current.applies = !Current.products.empty() && indexByAnchor();
    for (std::size_t i = 0; Current.applies && i < Current.fixed.size(); i++) {
        const int f = Current.fixed[i];
        Current.copies[Current.anchor.firstCopy[static_cast<std::size_t>(f)]].push_back(f);
    }
}

// The bit positions of the other factors' labels and of the charge pairs; false beyond 64 bits.
bool packing(TensorProduct* TP, AnchorIndex& ix) {
    int bits = 0;
    ix.shifts.assign(static_cast<std::size_t>(TP->NTensor), 0);
    auto room = [&bits](int n) {
        for (n--; n > 0; n >>= 1)
            bits++;
    };
    for (int k = 0; k < TP->NTensor; k++) {
        ix.shifts[static_cast<std::size_t>(k)] = bits;
        if (!ix.ranged(k))
            room(getTensorFactor(TP, k)->Nprimaries);
    }
    ix.pairShift = bits;
    room(ix.anchor.modM * 4);
    ix.secondPairShift = bits;
    room(ix.second.modM * 4);
    return bits <= 64;
}

// The charges (m, s) the current q of an N=2 minimal factor adds, as a pair of f; -1 when its
// field has l other than 0 or k.
int chargeShift(TensorProduct* TP, const Ranged& f, int q) {
    if (f.factor < 0)
        return 0;
    SpectrumData* sd = getTensorFactor(TP, f.factor);
    const int J = SM_SimpleAction(sd, q, 0);
    if (J < 0)
        return -1;
    const int* t = SM_getRep(sd, J);
    if (t[0] == 0)
        return f.pair(t[1], t[2]);
    if (t[0] == f.level)
        return f.pair(t[1] + f.level + 2, t[2] + 2);
    return -1;
}

// Per anchor charge pair, the leading pair of its orbit under the anchor's parts of the chiral
// algebra and a row taking it there; the rows are listed per anchor charge shift.
bool orbitLeaders(TensorProduct* TP, AnchorIndex& ix, std::map<int, std::vector<int>>& rowsBy) {
    const Ranged& A = ix.anchor;
    const int K = rowCount(TP->ChiralAlgebra);
    for (int r = 0; r < K; r++) {
        const int* row = rowOf(TP->ChiralAlgebra, r);
        const int h = chargeShift(TP, A, row[A.factor]);
        const int h2 = chargeShift(TP, ix.second, ix.second.factor < 0 ? 0 : row[ix.second.factor]);
        if (h < 0 || h2 < 0)
            return false;
        rowsBy[h].push_back(r);
        ix.secondShift.push_back(h2);
    }
    const int pairs = A.modM * 4;
    ix.leading.assign(static_cast<std::size_t>(pairs), -1);
    ix.rowTo.assign(static_cast<std::size_t>(pairs), -1);
    for (int p = 0; p < pairs; p++) {
        if (ix.leading[static_cast<std::size_t>(p)] >= 0)
            continue;
        const int pm = p / 4, ps = p % 4;
        for (const auto& [h, rows] : rowsBy) {
            // q = p + h is led back to p by the rows of shift -h.
            const auto back = rowsBy.find(A.pair(-(h / 4), -(h % 4)));
            if (back == rowsBy.end())
                return false;
            const auto q = static_cast<std::size_t>(A.pair(pm + h / 4, ps + h % 4));
            ix.leading[q] = p;
            ix.rowTo[q] = back->second.front();
        }
    }
    return true;
}

// The key of labels v carried by row r, but for the ranged factors, whose charge pairs P (anchor)
// and P2 (second) come instead.
std::uint64_t keyOf(TensorProduct* TP, const AnchorIndex& ix, const int* row, const int* v, int P,
                    int P2) {
    std::uint64_t key = static_cast<std::uint64_t>(P) << ix.pairShift |
                        static_cast<std::uint64_t>(P2) << ix.secondPairShift;
    for (int k = 0; k < TP->NTensor; k++)
        if (!ix.ranged(k))
            key |= static_cast<std::uint64_t>(SM_SimpleAction(getTensorFactor(TP, k), row[k], v[k]))
                   << ix.shifts[static_cast<std::size_t>(k)];
    return key;
}

// Both raw forms (l, m, s) of label x of a ranged factor; a single zero form without one.
std::vector<std::array<int, 3>> rawForms(TensorProduct* TP, const Ranged& f, const int* v) {
    if (f.factor < 0)
        return {{0, 0, 0}};
    const int* t = SM_getRep(getTensorFactor(TP, f.factor), v[f.factor]);
    return {{t[0], t[1], t[2]}, {f.level - t[0], t[1] + f.level + 2, t[2] + 2}};
}

// The N=2 minimal factor with the most fields but for factor skip; -1 when there is none.
Ranged largestMinimal(TensorProduct* TP, int skip) {
    Ranged f;
    for (int k = 0; k < TP->NTensor; k++) {
        SpectrumData* sd = getTensorFactor(TP, k);
        if (k != skip && sd->type == MinimalModelType &&
            (f.factor < 0 || sd->Nprimaries > getTensorFactor(TP, f.factor)->Nprimaries))
            f.factor = k;
    }
    if (f.factor >= 0) {
        f.level = getTensorFactor(TP, f.factor)->level;
        f.modM = 2 * f.level + 4;
    }
    return f;
}

struct Item {
    std::uint64_t key;
    int l2, l, field;
};

// Every key under which the images of field c are found, by both raw forms of its ranged labels.
void itemsOf(TensorProduct* TP, const AnchorIndex& ix,
             const std::map<int, std::vector<int>>& rowsBy, int c, std::vector<Item>& items) {
    const int* v = TensorField(TP, c);
    const Ranged &A = ix.anchor, &B = ix.second;
    const auto seconds = rawForms(TP, B, v);
    for (const auto& [l, m, s] : rawForms(TP, A, v)) {
        const int p = A.pair(m, s);
        const int P = ix.leading[static_cast<std::size_t>(p)];
        for (int r : rowsBy.find(A.pair(P / 4 - p / 4, P % 4 - p % 4))->second) {
            const int h2 = ix.secondShift[static_cast<std::size_t>(r)];
            for (const auto& [l2, m2, s2] : seconds) {
                const int P2 = B.pair(m2 + h2 / 4, s2 + h2 % 4);
                items.push_back({keyOf(TP, ix, rowOf(TP->ChiralAlgebra, r), v, P, P2), l2, l, c});
            }
        }
    }
}

// Lists every field under each key its images can take, by l2 and l, in both forms of its ranged
// labels; false when the product has no N=2 minimal factor or its keys need more than 64 bits.
bool indexByAnchor() {
    TensorProduct* TP = Current.TP;
    AnchorIndex ix;
    ix.anchor = largestMinimal(TP, -1);
    if (ix.anchor.factor < 0)
        return false;
    ix.second = largestMinimal(TP, ix.anchor.factor);
    std::map<int, std::vector<int>> rowsBy;
    if (!packing(TP, ix) || !orbitLeaders(TP, ix, rowsBy))
        return false;
    std::vector<Item> items;
    const int fields = getTotalPrimaries();
    for (int c = 0; c < fields; c++)
        itemsOf(TP, ix, rowsBy, c, items);
    // Resolved copies of a fixed field share their labels: the first stands for all.
    std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
        return std::tie(x.key, x.l2, x.l, x.field) < std::tie(y.key, y.l2, y.l, y.field);
    });
    ix.firstCopy.assign(static_cast<std::size_t>(fields), -1);
    for (std::size_t i = 0; i < items.size(); i++) {
        const Item& it = items[i];
        const bool repeated = i > 0 && it.key == items[i - 1].key && it.l2 == items[i - 1].l2 &&
                              it.l == items[i - 1].l;
        if (!repeated) {
            const int at = static_cast<int>(ix.entries.size());
            auto [span, added] = ix.spans.try_emplace(it.key, at, at);
            span->second.second = at + 1;
            ix.entries.push_back({it.l2, it.l, it.field});
        }
        ix.firstCopy[static_cast<std::size_t>(it.field)] = ix.entries.back().field;
    }
    Current.anchor = std::move(ix);
    return true;
}

// The factors' products of a * y but for the ranged factors, null for one that is no integer;
// empty when one is empty.
bool factorProducts(const int* fa, const int* fy, std::vector<const FusionSupport*>& parts) {
    parts.clear();
    for (int k = 0; k < Current.TP->NTensor; k++) {
        if (Current.anchor.ranged(k)) {
            parts.push_back(nullptr);
            continue;
        }
        parts.push_back(Current.fusion->factorSupport(k, fa[k], fy[k]));
        if (!parts.back())
            return false;
        if (parts.back()->empty()) {
            parts.clear();
            return true;
        }
    }
    return true;
}

// The su(2) range [lo, hi] of l in x * y of a ranged factor, and the charges added as a pair
// moved by shift h; [0, 0] without the factor.
struct Range {
    int lo = 0, hi = 0, pair = 0;
};
Range rangeOf(TensorProduct* TP, const Ranged& f, const int* fa, const int* fy, int h) {
    if (f.factor < 0)
        return {};
    SpectrumData* sd = getTensorFactor(TP, f.factor);
    const int* ta = SM_getRep(sd, fa[f.factor]);
    const int* ty = SM_getRep(sd, fy[f.factor]);
    const auto [lo, hi] = minimalFusionRange(f.level, ta[0], ty[0]);
    return {lo, hi, f.pair(ta[1] + ty[1] + h / 4, ta[2] + ty[2] + h % 4)};
}

// Both counts of a field, I(a, x) and I(x, a), side by side.
using Counts = std::vector<std::array<int, 2>>;

// Adds to the counts the entries under key for every l2 and l of the ranges, mult times the
// weights each; false when one is missing.
bool addRuns(std::uint64_t key, const Range& r1, const Range& r2, std::array<int, 2> mult,
             Counts& counts) {
    const AnchorIndex& ix = Current.anchor;
    const auto span = ix.spans.find(key);
    if (span == ix.spans.end())
        return false;
    const auto first = ix.entries.begin() + span->second.first;
    const auto last = ix.entries.begin() + span->second.second;
    const int expected = (r1.hi - r1.lo) / 2 + 1;
    auto e = first;
    for (int l2 = r2.lo; l2 <= r2.hi; l2 += 2) {
        e = std::lower_bound(e, last, std::pair{l2, r1.lo},
                             [](const AnchorIndex::Entry& x, const std::pair<int, int>& y) {
                                 return std::pair{x.l2, x.l} < y;
                             });
        int found = 0;
        for (; e != last && e->l2 == l2 && e->l <= r1.hi; ++e, ++found) {
            std::array<int, 2>& c = counts[static_cast<std::size_t>(e->field)];
            c[0] += mult[0];
            c[1] += mult[1];
        }
        if (found != expected)
            return false;
    }
    return true;
}

// Adds the weights times every term of a * y to the counts through the anchor index: per
// combination of the other factors' terms, the ranges of l of the ranged factors are runs under
// one key.
bool addProduct(const int* fa, const int* fy, std::array<int, 2> w, Counts& counts) {
    AnchorIndex& ix = Current.anchor;
    TensorProduct* TP = Current.TP;
    const Range r1 = rangeOf(TP, ix.anchor, fa, fy, 0);
    const int* row = rowOf(TP->ChiralAlgebra, ix.rowTo[static_cast<std::size_t>(r1.pair)]);
    const Range r2 = rangeOf(
        TP, ix.second, fa, fy,
        ix.secondShift[static_cast<std::size_t>(ix.rowTo[static_cast<std::size_t>(r1.pair)])]);
    if (r1.lo > r1.hi || r2.lo > r2.hi)
        return true;
    std::vector<const FusionSupport*> parts;
    if (!factorProducts(fa, fy, parts))
        return false;
    if (parts.empty())
        return true;
    // The other factors' terms carried by the row, as parts of a key, one run per factor.
    ix.terms.clear();
    std::vector<std::size_t> begin, at;
    for (int k = 0; k < TP->NTensor; k++) {
        if (ix.ranged(k))
            continue;
        begin.push_back(ix.terms.size());
        for (const auto& [z, n] : *parts[static_cast<std::size_t>(k)])
            ix.terms.emplace_back(
                static_cast<std::uint64_t>(SM_SimpleAction(getTensorFactor(TP, k), row[k], z))
                    << ix.shifts[static_cast<std::size_t>(k)],
                n);
    }
    begin.push_back(ix.terms.size());
    const std::size_t F = begin.size() - 1;
    at.assign(begin.begin(), begin.end() - 1);
    const std::uint64_t base =
        static_cast<std::uint64_t>(ix.leading[static_cast<std::size_t>(r1.pair)]) << ix.pairShift |
        static_cast<std::uint64_t>(r2.pair) << ix.secondPairShift;
    while (true) {
        std::uint64_t key = base;
        int n = 1;
        for (std::size_t f = 0; f < F; f++) {
            key |= ix.terms[at[f]].first;
            n *= ix.terms[at[f]].second;
        }
        if (!addRuns(key, r1, r2, {n * w[0], n * w[1]}, counts))
            return false;
        std::size_t f = 0;
        while (f < F && ++at[f] == begin[f + 1]) {
            at[f] = begin[f];
            f++;
        }
        if (f == F)
            return true;
    }
}

// |S| of a fixed field resolved without multiplicity, 1 for a field no current fixes, else 0.
int stabilizerOrder(int f) {
    const FPType* T = Current.TP->Stabilizers[f];
    if (!T || T->stab_order == 1)
        return 1;
    return T->mult == 1 ? T->stab_order : 0;
}

// The counts, made per label combination, as intersections of the resolved boundaries. With at
// most one of a, b fixed the resolution matrices drop out of the Verlinde sum, for the massless
// field is fixed by no current: every copy of a fixed partner b takes the count of its labels, and
// a fixed leader shares the count of an unfixed partner among its |S_a| copies. A pair of fixed
// fields needs the resolution and stays open; summed over the copies of b the resolution's terms
// cancel (the characters of S_b sum to zero off the identity), which leaves |S_b| times the count
// over |S_a| as their total.
void resolve(int a, FusionRow& row) {
    const std::size_t N = row.ab.size();
    const int Sa = stabilizerOrder(a);
    row.open.assign(N, 0);
    struct Total {
        bool whole;
        int ab, ba;
    };
    std::vector<Total> totals;
    for (int f : Current.fixed) {
        const int Sf = stabilizerOrder(f);
        const auto c =
            static_cast<std::size_t>(Current.anchor.firstCopy[static_cast<std::size_t>(f)]);
        const bool whole =
            Sa > 1 && Sf > 0 && c < N && (Sf * row.ab[c]) % Sa == 0 && (Sf * row.ba[c]) % Sa == 0;
        totals.push_back(whole ? Total{true, Sf * row.ab[c] / Sa, Sf * row.ba[c] / Sa}
                               : Total{false, 0, 0});
    }
    for (std::size_t f = 0; Sa > 1 && f < N; f++) {
        if (row.ab[f] % Sa || row.ba[f] % Sa)
            row.open[f] = 1;
        row.ab[f] /= Sa;
        row.ba[f] /= Sa;
    }
    // The first copy keeps its count: the others read it after it is final.
    for (std::size_t i = 0; i < Current.fixed.size(); i++) {
        const auto b = static_cast<std::size_t>(Current.fixed[i]);
        const auto c = static_cast<std::size_t>(Current.anchor.firstCopy[b]);
        if (Sa > 1 || stabilizerOrder(Current.fixed[i]) == 0 || c >= N) {
            row.open[b] = totals[i].whole ? 2 : 1;
            row.ab[b] = totals[i].ab;
            row.ba[b] = totals[i].ba;
            continue;
        }
        row.ab[b] = row.ab[c];
        row.ba[b] = row.ba[c];
    }
}

} // namespace

namespace intersections {

bool fusionRowsApply() {
    prepare();
    return Current.applies;
}

int setLeaderRowsFrom(int fields) {
    const int previous = SearchRowsFrom;
    SearchRowsFrom = fields;
    return previous;
}

long long leaderRowsMade() {
    return Kept.made;
}

bool fusionRow(int a, FusionRow& row) {
    row = FusionRow{};
    if (!fusionRowsApply() || a < 0 || a >= getTotalPrimaries() || stabilizerOrder(a) == 0)
        return false;
    const auto N = static_cast<std::size_t>(getTotalPrimaries());
    Current.fusion->limitKeptProducts(KeptProducts);
    const int* fa = TensorField(Current.TP, a);
    Counts counts(N, {0, 0});
    for (const Route::Product& p : Current.products)
        if (!addProduct(fa, TensorField(Current.TP, p.field), {p.ab, p.ba}, counts))
            return false;
    row.ab.resize(N);
    row.ba.resize(N);
    for (std::size_t f = 0; f < N; f++) {
        row.ab[f] = counts[f][0];
        row.ba[f] = counts[f][1];
    }
    resolve(a, row);
    row.leader = a;
    return true;
}

int openIntersection(FusionRow& row, int x, int* chir, int (*sums)(int, int, int*)) {
    const auto b = static_cast<std::size_t>(x);
    const auto group = Current.copies.find(Current.anchor.firstCopy[b]);
    if (row.open[b] == 2 && group != Current.copies.end()) {
        int ab = row.ab[b], ba = row.ba[b];
        bool othersKnown = true;
        for (int y : group->second) {
            const auto k = row.known.find(y);
            if (y == x)
                continue;
            if (k == row.known.end()) {
                othersKnown = false;
                break;
            }
            ab -= k->second.first;
            ba -= k->second.second;
        }
        if (othersKnown) {
            *chir = ab - ba;
            return ab;
        }
    }
    const int I = sums(row.leader, x, chir);
    if (row.open[b] == 2 && I != NotIntegral && *chir != NotIntegral)
        row.known[x] = {I, I - *chir};
    return I;
}

} // namespace intersections

namespace {

// a's row, null below the size where rows pay.
FusionRow* keptRowOf(int a) {
    if (getTotalPrimaries() < SearchRowsFrom)
        return nullptr;
    prepare();
    return &Kept.of(a);
}

// Whether the row holds I(a,x) without closed-field sums.
bool holds(const FusionRow& row, int x) {
    return x >= 0 && static_cast<std::size_t>(x) < row.open.size() &&
           !row.open[static_cast<std::size_t>(x)];
}

} // namespace

bool intersections::leaderRowNumbers(int a, int x, long long* I, long long* chir) {
    const FusionRow* row = keptRowOf(a);
    if (!row || !holds(*row, x))
        return false;
    const auto k = static_cast<std::size_t>(x);
    *I = row->ab[k];
    *chir = row->ab[k] - row->ba[k];
    return true;
}

bool LeaderRowAnswers(int a, int x) {
    const FusionRow* row = keptRowOf(a);
    return row && holds(*row, x);
}

int LeaderIntersection(int a, int x, int* chir) {
    FusionRow* row = keptRowOf(a);
    if (!row)
        return ComputeIntersectionUsingTranspose(a, x, chir);
    const auto k = static_cast<std::size_t>(x);
    if (holds(*row, x)) {
        *chir = row->ab[k] - row->ba[k];
        return row->ab[k];
    }
    if (k < row->open.size())
        return intersections::openIntersection(*row, x, chir, ComputeIntersectionUsingTranspose);
    return ComputeIntersectionUsingTranspose(a, x, chir);
}
