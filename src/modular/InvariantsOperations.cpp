// Invariants made from invariants: the transpose, the product with charge conjugation, the
// normalised product of two invariants, and the charge-conjugation invariant itself.
#include "modular/Invariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/InvariantsInternal.h"
#include "modular/Modular.h"
#include "numeric/MathUtility.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

using namespace invariants_internal;

namespace {

// The transpose's record is reused by every transpose; the others pass to the store when their
// result is stored, and a new one is made at the next call.
std::unique_ptr<BulkInvariant> transposeWork;
std::unique_ptr<BulkInvariant> conjugationWork;
std::unique_ptr<BulkInvariant> productWork;

BulkInvariant* workRecord(std::unique_ptr<BulkInvariant>& record) {
    if (!record)
        record.reset(allocNewBulkInvariant(nullptr));
    return record.get();
}

// Each column j of the transpose collects field i multiplicity[i] times per occurrence of j in
// row i. Columns start with room for C labels; a longer one doubles C and all are made again.
std::vector<std::vector<int>> transposedColumns(const BulkInvariant* bi) {
    const int N = bi->Nprimaries;
    std::vector<long long> lengths(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; i++)
        if (bi->multiplicity[i] > 0)
            for (int k = 0; k < bi->orbitlength[i]; k++)
                lengths[static_cast<std::size_t>(bi->orbits[i][k])] += bi->multiplicity[i];
    int largest = 1;
    for (int k = 0; k < bi->orbitlength[0]; k++)
        largest = std::max(largest, bi->orbits[0][k]);
    long long room = std::max(2LL * bi->left_extension_size * largest, 1LL);
    const long long longest =
        lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    while (longest > room) {
        Alert("reflectBulkInvariant", 0, 100210, "Orbit length overflow. Reallocating");
        room *= 2;
    }
    std::vector<std::vector<int>> columns(static_cast<std::size_t>(N));
    for (int i = 0; i < N; i++)
        if (bi->multiplicity[i] > 0)
            for (int k = 0; k < bi->orbitlength[i]; k++)
                columns[static_cast<std::size_t>(bi->orbits[i][k])].insert(
                    columns[static_cast<std::size_t>(bi->orbits[i][k])].end(),
                    static_cast<std::size_t>(bi->multiplicity[i]), i);
    return columns;
}

// Lays rows of folded lists (with their multiplicities) into a record of N rows whose partner
// area is at least minimalSpace; the area grows to what the lists need, so none is cut.
void layOutRows(BulkInvariant* bi, std::vector<std::vector<int>>& rows,
                const std::vector<int>& multiplicities, int minimalSpace, const char* routine,
                int position) {
    const int N = static_cast<int>(rows.size());
    long long needed = 0;
    for (const std::vector<int>& row : rows)
        needed += static_cast<long long>(row.size());
    allocBulkInvariantData(bi, N, static_cast<int>(std::max<long long>(minimalSpace, needed)));
    RowWriter writer(bi, routine, position);
    for (int i = 0; i < N; i++) {
        const std::vector<int>& row = rows[static_cast<std::size_t>(i)];
        bi->orbitlength[i] = static_cast<int>(row.size());
        bi->multiplicity[i] = multiplicities[static_cast<std::size_t>(i)];
        writer.put(i, row.data(), static_cast<int>(row.size()));
    }
}

// Folds a list in place; returns the folding factor (0 for an empty list).
int fold(std::vector<int>& list) {
    int f = 0;
    list.resize(
        static_cast<std::size_t>(removeRedundancy(list.data(), static_cast<int>(list.size()), &f)));
    return f;
}

void setLeftExtension(BulkInvariant* bi, const std::vector<int>& algebra, const char* routine,
                      int position) {
    const int size = std::min(static_cast<int>(algebra.size()), bi->Nprimaries);
    if (size < static_cast<int>(algebra.size()))
        reportStorageOverflow(routine, position);
    std::copy(algebra.begin(), algebra.begin() + size, bi->left_extension);
    bi->left_extension_size = size;
}

void clearStringFindings(BulkInvariant* bi) {
    bi->hasTachyons = bi->susy_L = bi->susy_R = -1;
}

int vacuumEntries(const int* list, int size) {
    return static_cast<int>(std::count(list, list + size, 0));
}

// ---- The product ----

struct ProductRows {
    std::vector<std::vector<int>> rows;
    std::vector<int> multiplicities;
    std::vector<int> leftAlgebra;
    int divisor = 0; // the gcd G of all multiplicities
};

// Row i of A B: for each partner j of i in A, (A_i B_j / g) copies of B's partners of j, folded.
ProductRows productRows(const BulkInvariant* A, const BulkInvariant* B) {
    const int N = A->Nprimaries;
    ProductRows p;
    p.rows.resize(static_cast<std::size_t>(N));
    p.multiplicities.assign(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; i++) {
        int g = 0;
        for (int k = 0; k < A->orbitlength[i]; k++)
            g = std::gcd(g, A->multiplicity[i] * B->multiplicity[A->orbits[i][k]]);
        if (A->orbitlength[i] == 0 || g == 0)
            continue;
        std::vector<int>& row = p.rows[static_cast<std::size_t>(i)];
        for (int k = 0; k < A->orbitlength[i]; k++) {
            const int j = A->orbits[i][k];
            const int copies = A->multiplicity[i] * B->multiplicity[j] / g;
            for (int c = 0; c < copies; c++)
                row.insert(row.end(), B->orbits[j], B->orbits[j] + B->orbitlength[j]);
        }
        int& m = p.multiplicities[static_cast<std::size_t>(i)];
        m = g;
        if (!row.empty()) {
            m = g * fold(row);
            p.divisor = std::gcd(p.divisor, m);
        }
        p.leftAlgebra.insert(
            p.leftAlgebra.end(),
            static_cast<std::size_t>(vacuumEntries(row.data(), static_cast<int>(row.size()))), i);
    }
    return p;
}

int conjugateOrSelf(int conjugate, int i) {
    return conjugate >= 0 ? conjugate : i;
}

// X^T in the record's units (row i in units of 1/N_i): X^T_ij = X_ji, given in units of 1/N_j.
// False when an entry is no multiple of 1/N_i, which no X matrix of the search has.
bool transposeXmatrix(SCData* MD) {
    const int M = MD->dg->Mult;
    const std::vector<int> X(MD->Xmatrix, MD->Xmatrix + M * M);
    for (int i = 0; i < M; i++)
        for (int j = 0; j < M; j++) {
            const long long units =
                static_cast<long long>(X[static_cast<std::size_t>(j * M + i)]) * MD->dg->Orders[i];
            if (units % MD->dg->Orders[j] != 0)
                return false;
            MD->Xmatrix[i * M + j] = static_cast<int>(units / MD->dg->Orders[j]);
        }
    return true;
}

// The transpose of the simple-current invariant of X is that of X^T over the same group: a
// pairs with J_b a under X exactly when J_b a pairs with a under X^T, as the monodromy charges of
// J_b add up to X + X^T. Its left and right chiral algebras are those of X exchanged. Built by
// its own builder, its rows carry the currents that fix each field, which the columns lack; it
// must hold the columns' matrix. False, after a report, when it does not.
bool describeTransposeByGroup(BulkInvariant* work, const BulkInvariant* bi) {
    std::unique_ptr<BulkInvariant> made = newCopyOfBulkInvariant(nullptr, bi);
    SCData* MD = made->MD;
    // Not a candidate of the search: no number of it, nor a place among a subgroup's.
    MD->ChargeMapAvailable = 0;
    MD->MIPF_id = MD->Subgroup_id = MD->AutoSelect = -1;
    if (transposeXmatrix(MD)) {
        getXKernels(MD);
        layOutSimpleCurrentRows(made.get());
        if (compareBulkInvariants(made.get(), work) == 0) {
            copyBulkInvariant(work, made.get());
            return true;
        }
    }
    Alert("reflectBulkInvariant", 2, 212404,
          "The transposed X matrix does not give the transposed invariant");
    return false;
}

// ---- The simple currents a matrix pairs its fields through ----

// The center's action on the fields and their monodromy charges, made one orbit at a time:
// applying a current is what costs on a large product, and about one is applied per field.
// Charges under a basis of the center add up, Q(c x) = Q(c) + Q(x), so the currents of one charge
// (a coset of the uncharged ones, D) take the orbit's first field r into one charge, and
// currents of distinct charges into distinct fields. The uncharged currents are applied to r,
// and one current of each other charge to each field of D r; every action on the orbit is read
// off as c (x r) = (c x) r, and every charge as Q(x) + Q(r). Where the conjugates are known, the
// conjugate orbit is read off too: c C(r) = C(c^-1 r).
class CenterOrbits {
public:
    explicit CenterOrbits(bool conjugatesKnown)
        : C_(CenterOrder()), N_(theoryPrimaries()), conjugates_(conjugatesKnown) {
        int* map = nullptr;
        center_ = getCenter(&map);
        whole_ = center_ && map && center_->Order == C_;
        if (whole_) {
            currentOf_.assign(map, map + C_);
            elementOf_.assign(static_cast<std::size_t>(C_), -1);
            for (int e = 0; e < C_; e++)
                if (map[e] >= 0 && map[e] < C_)
                    elementOf_[static_cast<std::size_t>(map[e])] = e;
            whole_ = std::find(elementOf_.begin(), elementOf_.end(), -1) == elementOf_.end();
        }
        if (whole_)
            sortByCharges();
        orbit_.assign(static_cast<std::size_t>(N_), -1);
        from_.assign(static_cast<std::size_t>(N_), 0);
    }

    // c a; -1 when the theory cannot say.
    int act(int c, int a) {
        if (c == 0)
            return a;
        if (c < 0 || c >= C_ || !placed(a))
            return simpleFusion(c, a);
        const Orbit& o = orbitOf(a);
        return o.images[static_cast<std::size_t>(product(c, from_[static_cast<std::size_t>(a)]))];
    }

    // Q_J(a), reduced, in [0, 1); the next call overwrites it.
    const rat* charge(int J, int a) {
        if (J < 0 || J >= C_ || !placed(a) || !orbitOf(a).charged)
            return simpleCurrentCharge(J, a);
        const int M = center_->Mult;
        const int* k = center_->Decomp + static_cast<std::size_t>(elementOf_[static_cast<std::size_t>(J)]) * M;
        const int* x = basisCharges_.data() +
                       static_cast<std::size_t>(from_[static_cast<std::size_t>(a)]) * M;
        const int* r = orbitOf(a).charges.data();
        long long num = 0;
        for (int j = 0; j < M; j++)
            num += static_cast<long long>(k[j]) * (x[j] + r[j]) * (exponent_ / center_->Orders[j]);
        result_.num = static_cast<int>(num % exponent_);
        result_.den = exponent_;
        const int g = std::gcd(result_.num, result_.den);
        result_.num /= g;
        result_.den /= g;
        return &result_;
    }

    // Whether a current of MD's group other than the identity fixes a.
    bool fixedWithin(int a, const SCData* MD) {
        const auto within = [MD](int c) { return c != 0 && MD->inverse_map[c] >= 0; };
        if (!placed(a)) {
            for (int e = 1; e < MD->dg->Order; e++)
                if (simpleFusion(MD->map[e], a) == a)
                    return true;
            return false;
        }
        const Orbit& o = orbitOf(a);
        return std::any_of(o.stabilizer.begin(), o.stabilizer.end(), within);
    }

    // The group the generators close to; the elements come first in closed, the count is
    // returned.
    int close(const std::vector<int>& generators, std::vector<int>& closed) {
        closed = generators;
        closed.resize(static_cast<std::size_t>(C_) + 1, 0);
        const int size = static_cast<int>(generators.size());
        if (!whole_)
            return DG_closeSubgroup(closed.data(), size, nullptr, simpleProduct);
        return DG_closeSubgroup(closed.data(), size, this, [](int c, int d, void* self) {
            return static_cast<const CenterOrbits*>(self)->product(c, d);
        });
    }

    // The currents c with c a = b, ascending.
    void carrying(int a, int b, std::vector<int>& currents) {
        currents.clear();
        if (!placed(a) || !placed(b)) {
            for (int c = 0; c < C_; c++)
                if (simpleFusion(c, a) == b)
                    currents.push_back(c);
            return;
        }
        if (orbit_[static_cast<std::size_t>(a)] != orbit_[static_cast<std::size_t>(b)])
            return;
        // a = x r and b = y r: c x = y s for s in the stabilizer of r.
        const int shift =
            product(from_[static_cast<std::size_t>(b)], inverse(from_[static_cast<std::size_t>(a)]));
        for (int s : orbitOf(a).stabilizer)
            currents.push_back(product(shift, s));
        std::sort(currents.begin(), currents.end());
    }

    // The table the rows of a simple-current invariant are laid out with.
    CurrentTable table() {
        return {[this](int c, int a) { return act(c, a); },
                [this](int J, int a) { return charge(J, a); }};
    }

private:
    struct Orbit {
        std::vector<int> images;     // c r for every current c
        std::vector<int> stabilizer; // the currents that fix r
        std::vector<int> charges;    // of r under the basis, in units of 1/N_j
        bool charged = false;        // every charge of r a multiple of 1/N_j
    };

    const Orbit& orbitOf(int a) const {
        return orbits_[static_cast<std::size_t>(orbit_[static_cast<std::size_t>(a)])];
    }

    int product(int c, int d) const {
        return currentOf_[static_cast<std::size_t>(
            DG_product(elementOf_[static_cast<std::size_t>(c)],
                       elementOf_[static_cast<std::size_t>(d)], center_))];
    }
    int inverse(int c) const {
        return currentOf_[static_cast<std::size_t>(
            DG_inverse(center_, elementOf_[static_cast<std::size_t>(c)]))];
    }

    // Q under the basis in units of 1/N_j; false when some charge is no multiple of that.
    bool basisChargesOf(int a, int* q) const {
        for (int j = 0; j < center_->Mult; j++) {
            const int n = center_->Orders[j];
            const rat* c = simpleCurrentCharge(basis_[static_cast<std::size_t>(j)], a);
            const long long scaled = static_cast<long long>(n) * c->num;
            if (c->den == 0 || scaled % c->den != 0)
                return false;
            q[j] = mod(static_cast<int>(scaled / c->den), n);
        }
        return true;
    }

    // The charges of the currents; the uncharged ones, and one of each other charge.
    void sortByCharges() {
        const int M = center_->Mult;
        exponent_ = 1;
        for (int j = 0; j < M; j++) {
            basis_.push_back(currentOf_[static_cast<std::size_t>(DG_basis(center_, j))]);
            exponent_ = std::lcm(exponent_, center_->Orders[j]);
        }
        basisCharges_.assign(static_cast<std::size_t>(C_) * M, 0);
        std::set<std::vector<int>> seen;
        for (int c = 0; c < C_; c++) {
            int* q = basisCharges_.data() + static_cast<std::size_t>(c) * M;
            if (!basisChargesOf(c, q)) {
                whole_ = false; // charges that do not add up: the theory answers each question
                return;
            }
            if (std::all_of(q, q + M, [](int x) { return x == 0; }))
                uncharged_.push_back(c);
            else if (seen.insert(std::vector<int>(q, q + M)).second)
                charged_.push_back(c);
        }
    }

    // One current of each charge but the uncharged one, the charge of k with k a = C(a) first,
    // -2 Q(a): its coset shows k.
    std::vector<int> chargedFirst(const Orbit& o) const {
        std::vector<int> order = charged_;
        if (!conjugates_ || !o.charged)
            return order;
        const int M = center_->Mult;
        const auto wanted = [&](int c) {
            const int* q = basisCharges_.data() + static_cast<std::size_t>(c) * M;
            for (int j = 0; j < M; j++)
                if (q[j] != mod(-2 * o.charges[static_cast<std::size_t>(j)], center_->Orders[j]))
                    return false;
            return true;
        };
        const auto first = std::find_if(order.begin(), order.end(), wanted);
        if (first != order.end())
            std::rotate(order.begin(), first, first + 1);
        return order;
    }

    // Places a's orbit; false when the table cannot hold it (the theory could not say where a
    // current takes a field), and a's actions are then asked of the theory.
    bool placed(int a) {
        if (!whole_ || a < 0 || a >= N_)
            return false;
        if (orbit_[static_cast<std::size_t>(a)] >= 0)
            return true;
        if (orbit_[static_cast<std::size_t>(a)] == Unplaceable)
            return false;
        Orbit o;
        o.images.assign(static_cast<std::size_t>(C_), -1);
        o.charges.assign(static_cast<std::size_t>(center_->Mult), 0);
        o.charged = basisChargesOf(a, o.charges.data());
        // Once k a = C(a) is known, c a gives (c^-1 k) a = C(c a): where a is its own orbit's
        // conjugate, half its actions are read off the other half.
        const int conjugate = conjugates_ ? getConjugate(a) : -1;
        int k = -1;
        auto mirror = [&](int c) {
            const int y = o.images[static_cast<std::size_t>(c)];
            const auto m = static_cast<std::size_t>(product(inverse(c), k));
            if (y >= 0 && o.images[m] < 0)
                o.images[m] = getConjugate(y);
        };
        auto fill = [&](int c, int z) {
            o.images[static_cast<std::size_t>(c)] = z;
            if (k >= 0) {
                mirror(c);
            } else if (z == conjugate) {
                k = c;
                for (int x = 0; x < C_; x++)
                    mirror(x);
            }
        };
        std::vector<int> near; // D a, each field once
        for (int d : uncharged_) {
            const int y = d == 0 ? a : simpleFusion(d, a);
            fill(d, y);
            if (std::find(near.begin(), near.end(), y) == near.end())
                near.push_back(y);
        }
        for (int t : chargedFirst(o)) {
            for (int y : near) {
                std::vector<int> targets; // t d for the d with d a = y, not yet known
                for (int d : uncharged_)
                    if (o.images[static_cast<std::size_t>(d)] == y &&
                        o.images[static_cast<std::size_t>(product(t, d))] < 0)
                        targets.push_back(product(t, d));
                if (targets.empty())
                    continue;
                const int z = simpleFusion(t, y);
                for (int c : targets)
                    fill(c, z);
            }
        }
        if (!enter(a, std::move(o))) {
            orbit_[static_cast<std::size_t>(a)] = Unplaceable;
            return false;
        }
        placeConjugate(a);
        return true;
    }

    // The orbit of r = C(a) read off that of a, unless it is a's own or the conjugates do not
    // say.
    void placeConjugate(int a) {
        const int r = conjugates_ ? getConjugate(a) : -1;
        if (r < 0 || r >= N_ || orbit_[static_cast<std::size_t>(r)] != -1)
            return;
        const Orbit& from = orbitOf(a);
        Orbit o;
        o.images.resize(static_cast<std::size_t>(C_));
        for (int c = 0; c < C_; c++)
            o.images[static_cast<std::size_t>(c)] =
                getConjugate(from.images[static_cast<std::size_t>(inverse(c))]);
        o.charged = from.charged;
        for (std::size_t j = 0; j < from.charges.size(); j++)
            o.charges.push_back(mod(-from.charges[j], center_->Orders[j]));
        enter(r, std::move(o));
    }

    // Files o as the orbit of r; false when its images do not make an orbit of its own.
    bool enter(int r, Orbit&& o) {
        for (int c = 0; c < C_; c++) {
            const int y = o.images[static_cast<std::size_t>(c)];
            if (y < 0 || y >= N_ || orbit_[static_cast<std::size_t>(y)] >= 0)
                return false;
            if (y == r)
                o.stabilizer.push_back(c);
        }
        const int id = static_cast<int>(orbits_.size());
        for (int c = 0; c < C_; c++) {
            const auto y = static_cast<std::size_t>(o.images[static_cast<std::size_t>(c)]);
            if (orbit_[y] < 0) {
                orbit_[y] = id;
                from_[y] = c;
            }
        }
        orbits_.push_back(std::move(o));
        return true;
    }

    static constexpr int Unplaceable = -2;

    int C_;
    int N_;
    bool conjugates_;
    Discrete_Group* center_ = nullptr;
    bool whole_ = false; // the center's elements are the C currents, with charges that add up
    std::vector<int> currentOf_, elementOf_;
    std::vector<int> basis_;
    int exponent_ = 1;              // the lcm of the basis orders
    std::vector<int> basisCharges_; // of every current
    std::vector<int> uncharged_;    // D, the identity first
    std::vector<int> charged_;      // one current of each other charge
    std::vector<int> orbit_;        // of each field; -1 not yet placed
    std::vector<int> from_;         // a current taking the orbit's first field to this one
    std::vector<Orbit> orbits_;
    rat result_{0, 1};
};

// The currents through which each pair of target goes, with the center's action they were read
// off.
class PairCurrents {
public:
    PairCurrents(const BulkInvariant* target, bool conjugatesKnown) : orbits_(conjugatesKnown) {
        const int N = target->Nprimaries;
        rowStart_.assign(static_cast<std::size_t>(N), -1);
        std::vector<int> list;
        // Placing the orbits takes seconds on a large product: a stop leaves the pairs unread.
        for (int a = 0; a < N && complete_; a++) {
            if (stopSignal) {
                complete_ = false;
                break;
            }
            if (target->multiplicity[a] <= 0 || !target->orbits[a])
                continue;
            rowStart_[static_cast<std::size_t>(a)] = static_cast<int>(first_.size());
            for (int k = 0; k < target->orbitlength[a] && complete_; k++) {
                orbits_.carrying(a, target->orbits[a][k], list);
                first_.push_back(static_cast<int>(currents_.size()));
                currents_.insert(currents_.end(), list.begin(), list.end());
                complete_ = !list.empty();
            }
        }
        first_.push_back(static_cast<int>(currents_.size()));
    }

    // Every pair goes through some current; false also where a stop left pairs unread.
    bool complete() const { return complete_; }
    std::size_t pairs() const { return first_.size() - 1; }
    // The currents of pair p, or of the k-th pair of row a, ascending; count receives their
    // number.
    const int* currents(std::size_t p, int& count) const {
        count = first_[p + 1] - first_[p];
        return currents_.data() + first_[p];
    }
    const int* currentsOf(int a, int k, int& count) const {
        return currents(static_cast<std::size_t>(rowStart_[static_cast<std::size_t>(a)] + k),
                        count);
    }
    bool hasPairs(int a) const { return rowStart_[static_cast<std::size_t>(a)] >= 0; }
    CenterOrbits& orbits() { return orbits_; }

private:
    CenterOrbits orbits_;
    std::vector<int> rowStart_; // the first pair of each row; -1 for none
    std::vector<int> first_;    // the first current of each pair, and the end
    std::vector<int> currents_;
    bool complete_ = true;
};

// The currents that alone carry a pair: the group of a simple-current invariant holds each.
std::vector<int> singleCurrents(PairCurrents& pairs) {
    std::vector<int> generators;
    for (std::size_t p = 0; p < pairs.pairs(); p++) {
        int count = 0;
        const int* currents = pairs.currents(p, count);
        if (count == 1 && currents[0] != 0 &&
            std::find(generators.begin(), generators.end(), currents[0]) == generators.end())
            generators.push_back(currents[0]);
    }
    return generators;
}

// The group the generators close to, its elements marked in inGroup; its order.
int closeGroup(PairCurrents& pairs, const std::vector<int>& generators, std::vector<int>& closed,
               std::vector<char>& inGroup) {
    const int n = pairs.orbits().close(generators, closed);
    const int C = CenterOrder();
    inGroup.assign(static_cast<std::size_t>(C), 0);
    for (int e = 0; e < n; e++)
        if (closed[static_cast<std::size_t>(e)] >= 0 && closed[static_cast<std::size_t>(e)] < C)
            inGroup[static_cast<std::size_t>(closed[static_cast<std::size_t>(e)])] = 1;
    return n;
}

// The first pair no current of the group carries; pairs.pairs() where it carries each.
std::size_t uncarriedPair(PairCurrents& pairs, const std::vector<char>& inGroup) {
    std::size_t p = 0;
    for (; p < pairs.pairs(); p++) {
        int count = 0;
        const int* currents = pairs.currents(p, count);
        if (std::none_of(currents, currents + count,
                         [&](int c) { return inGroup[static_cast<std::size_t>(c)] != 0; }))
            break;
    }
    return p;
}

// MD's group becomes the one the generators close to (the n currents first in closed), with its
// monodromies, as a search lays out a subgroup. False when the group made has another order.
bool takeGroup(SCData* MD, const std::vector<int>& generators, std::vector<int>& closed, int n) {
    if (MD->sg_was_allocated)
        DG_freeSubgroup(MD->sg);
    MD->sg = nullptr;
    MD->sg_was_allocated = 0;
    MD->Generators.reserve(std::max(static_cast<int>(generators.size()), 1));
    std::copy(generators.begin(), generators.end(), MD->Generators.X);
    MD->Ngen = static_cast<int>(generators.size());
    mapGroupOfCurrents(MD, closed.data(), n);
    computeMonodromies(MD);
    MD->ChargeMapAvailable = 0;
    MD->MIPF_id = MD->Subgroup_id = MD->AutoSelect = -1;
    MD->StartSubgroup = MD->StartCount = -1;
    return MD->dg->Order == n;
}

// Q_i(a) in units of 1/N_i under the i-th basis current of MD's group; -1 when it is no
// multiple of that.
int chargeUnder(const SCData* MD, int i, int a) {
    if (a == 0)
        return 0;
    const int n = MD->dg->Orders[i];
    const rat* q = simpleCurrentCharge(MD->map[DG_basis(MD->dg, i)], a);
    const long long scaled = static_cast<long long>(n) * q->num;
    if (scaled % q->den != 0)
        return -1;
    return mod(static_cast<int>(scaled / q->den), n);
}

// What the pairs of the fields no current of the group fixes say of its X matrix: they give it,
// since they reach every element of the group (no other X gives those pairs); they contradict
// every X (pairs through one element that call for two values); or they leave some of it open.
enum class PairsGive { X, Contradiction, Unreached };

// The X matrix over MD's group under which target's pairs are those of a simple-current
// invariant, read off the pairs of the fields no current of the group fixes. The fields are read
// until the group is reached: the caller builds the invariant of that X and compares it with
// target, which tells whether the other fields agree.
PairsGive xMatrixFromPairs(SCData* MD, const BulkInvariant* target, PairCurrents& pairs,
                           int& contradicting) {
    const int M = MD->dg->Mult;
    const int n = MD->dg->Order;
    // values[e M + i] = sum_j X_ij e_j (mod N_i), a homomorphism of the group for each i: a
    // field a that no current fixes pairs with J a through J alone, so that pair gives its value
    // at J, -Q_i(a); products of known elements give the rest.
    std::vector<int> values(static_cast<std::size_t>(n) * M, 0);
    std::vector<char> known(static_cast<std::size_t>(n), 0);
    known[0] = 1;
    int reached = 1;
    std::vector<int> observed;
    auto settle = [&](int e, const int* v) {
        int* at = values.data() + static_cast<std::size_t>(e) * M;
        if (known[static_cast<std::size_t>(e)])
            return std::equal(v, v + M, at);
        std::copy(v, v + M, at);
        known[static_cast<std::size_t>(e)] = 1;
        reached++;
        return true;
    };
    std::vector<int> v(static_cast<std::size_t>(M));
    auto close = [&] {
        for (bool grown = true; grown;) {
            grown = false;
            for (int x = 0; x < n; x++) {
                if (!known[static_cast<std::size_t>(x)])
                    continue;
                for (int g : observed) {
                    const int y = DG_product(x, g, MD->dg);
                    const bool before = known[static_cast<std::size_t>(y)];
                    for (int i = 0; i < M; i++)
                        v[static_cast<std::size_t>(i)] =
                            mod(values[static_cast<std::size_t>(x) * M + i] +
                                    values[static_cast<std::size_t>(g) * M + i],
                                MD->dg->Orders[i]);
                    if (!settle(y, v.data()))
                        return false;
                    grown = grown || !before;
                }
            }
        }
        return true;
    };
    for (int a = 0; a < target->Nprimaries && reached < n; a++) {
        if (!pairs.hasPairs(a) || pairs.orbits().fixedWithin(a, MD))
            continue;
        bool charged = true;
        for (int i = 0; i < M && charged; i++) {
            const int q = chargeUnder(MD, i, a);
            charged = q >= 0;
            v[static_cast<std::size_t>(i)] = charged ? mod(-q, MD->dg->Orders[i]) : 0;
        }
        if (!charged)
            continue;
        const std::size_t before = observed.size();
        for (int k = 0; k < target->orbitlength[a]; k++) {
            int count = 0;
            const int* currents = pairs.currentsOf(a, k, count);
            // No current of the group fixes a: at most one of the group gives the pair.
            const int* c = std::find_if(currents, currents + count,
                                        [MD](int x) { return MD->inverse_map[x] >= 0; });
            if (c == currents + count) {
                contradicting = a;
                return PairsGive::Contradiction;
            }
            const int e = MD->inverse_map[*c];
            const bool seen = known[static_cast<std::size_t>(e)];
            if (!settle(e, v.data())) {
                contradicting = a;
                return PairsGive::Contradiction;
            }
            if (!seen)
                observed.push_back(e);
        }
        if (observed.size() > before && !close()) {
            contradicting = a;
            return PairsGive::Contradiction;
        }
    }
    if (reached < n)
        return PairsGive::Unreached;
    for (int j = 0; j < M; j++)
        for (int i = 0; i < M; i++)
            MD->Xmatrix[i * M + j] = values[static_cast<std::size_t>(DG_basis(MD->dg, j)) * M + i];
    MD->Symmetric = 1;
    for (int i = 0; i < M; i++)
        for (int j = 0; j < M; j++)
            if (static_cast<long long>(MD->Xmatrix[i * M + j]) * MD->dg->Orders[j] !=
                static_cast<long long>(MD->Xmatrix[j * M + i]) * MD->dg->Orders[i])
                MD->Symmetric = 0;
    return PairsGive::X;
}

// The first row of a that differs from that of b; -1 where none does.
int firstDifferentRow(const BulkInvariant* a, const BulkInvariant* b) {
    std::vector<int> x, y;
    for (int i = 0; i < a->Nprimaries; i++) {
        const auto row = [i](const BulkInvariant* bi, std::vector<int>& labels) {
            labels.clear();
            if (bi->multiplicity[i] > 0 && bi->orbits[i])
                labels.assign(bi->orbits[i], bi->orbits[i] + bi->orbitlength[i]);
            std::sort(labels.begin(), labels.end());
        };
        row(a, x);
        row(b, y);
        if (x != y || (!x.empty() && a->multiplicity[i] != b->multiplicity[i]))
            return i;
    }
    return -1;
}

// Whether made, over the group its record holds, is target's simple-current invariant; else a
// row that the group gives wrongly, -1 where none is known.
bool invariantOfGroup(BulkInvariant* made, BulkInvariant* target, PairCurrents& pairs,
                      int& wrongRow) {
    wrongRow = -1;
    SCData* MD = made->MD;
    switch (xMatrixFromPairs(MD, target, pairs, wrongRow)) {
    case PairsGive::Contradiction:
        return false;
    case PairsGive::X:
        // The only X the pairs allow: the matrix is its invariant or none of the group.
        getXKernels(MD);
        layOutSimpleCurrentRows(made, pairs.orbits().table());
        wrongRow = firstDifferentRow(made, target);
        return wrongRow < 0 && compareBulkInvariants(made, target) == 0;
    case PairsGive::Unreached:
        return xMatrixOfGroup(made, target, pairs.orbits().table());
    }
    return false;
}

// Whether every pair of target is one the simple-current invariant of MD's X matrix has: a
// current of the group carries it, and a's charges with X ask for that current. What a layout of
// X would show wrong is mostly seen here first, at the cost of a few charges already known.
bool pairsAllowedByX(const SCData* MD, const BulkInvariant* target, PairCurrents& pairs) {
    const int M = MD->dg->Mult;
    std::vector<int> q(static_cast<std::size_t>(M));
    for (int a = 0; a < target->Nprimaries; a++) {
        if (!pairs.hasPairs(a))
            continue;
        for (int i = 0; i < M; i++) {
            const int n = MD->dg->Orders[i];
            const rat* c = a == 0 ? nullptr
                                  : pairs.orbits().charge(MD->map[DG_basis(MD->dg, i)], a);
            const long long scaled = c ? static_cast<long long>(n) * c->num : 0;
            if (c && scaled % c->den != 0)
                return false; // no current pairs a under X
            q[static_cast<std::size_t>(i)] = c ? mod(static_cast<int>(scaled / c->den), n) : 0;
        }
        const auto asked = [&](int current) {
            const int e = MD->inverse_map[current];
            if (e < 0)
                return false;
            const int* b = MD->dg->Decomp + static_cast<std::size_t>(e) * M;
            for (int i = 0; i < M; i++) {
                long long sum = q[static_cast<std::size_t>(i)];
                for (int j = 0; j < M; j++)
                    sum += static_cast<long long>(MD->Xmatrix[i * M + j]) * b[j];
                if (sum % MD->dg->Orders[i] != 0)
                    return false;
            }
            return true;
        };
        for (int k = 0; k < target->orbitlength[a]; k++) {
            int count = 0;
            const int* currents = pairs.currentsOf(a, k, count);
            if (std::none_of(currents, currents + count, asked))
                return false;
        }
    }
    return true;
}

// Several groups may give one matrix (where currents fix the fields they would pair), and what
// it is told as (its orientifolds) follows the group: the one of the invariant the numbering
// reaches first with that matrix is taken, where one does, whatever is stored. Only groups that
// hold every current that alone carries a pair, and carry every pair, are searched, and only the
// X matrices that allow every pair are laid out. Null where no numbered invariant has the matrix.
std::unique_ptr<BulkInvariant> numberedWithMatrix(BulkInvariant* target, PairCurrents& pairs) {
    const std::vector<int> singles = singleCurrents(pairs);
    std::vector<int> closed;
    std::vector<char> inGroup;
    const auto mayGive = [&](const int* generators, int count) {
        closeGroup(pairs, std::vector<int>(generators, generators + count), closed, inGroup);
        return std::all_of(singles.begin(), singles.end(),
                           [&](int c) { return inGroup[static_cast<std::size_t>(c)] != 0; }) &&
               uncarriedPair(pairs, inGroup) == pairs.pairs();
    };
    const auto mayBe = [&](SCData* MD) { return pairsAllowedByX(MD, target, pairs); };
    std::unique_ptr<BulkInvariant> numbered = newRecordWithoutRows();
    if (numberedInvariantOf(numbered.get(), target, mayGive, mayBe, pairs.orbits().table()))
        return numbered;
    return nullptr;
}

// Groups tried for one matrix at most: each costs a layout of every row.
constexpr int MaxGroupsTried = 32;

// The simple-current invariant whose matrix target is, or null: asNumbered, the numbered one
// where one has the matrix, else the one over the group found first. Its group holds every current
// that alone carries a pair, and one current of each pair. A current that fixes the fields of a
// pair carries it together with others, so the pairs do not show every current of the group
// (where the currents of the group fix the fields they would pair, it may hold currents that
// no pair shows alone): a group that carries no pair, or gives a row wrongly, is widened by
// each current of that pair or row in turn, the smaller groups tried first.
std::unique_ptr<BulkInvariant> simpleCurrentInvariantOf(BulkInvariant* target,
                                                        PairCurrents& pairs, bool asNumbered) {
    if (!pairs.complete())
        return nullptr;
    if (asNumbered)
        if (std::unique_ptr<BulkInvariant> numbered = numberedWithMatrix(target, pairs))
            return numbered;
    std::deque<std::vector<int>> waiting{singleCurrents(pairs)};
    std::set<std::vector<char>> seen;
    std::vector<char> inGroup;
    std::vector<int> closed;
    for (int tried = 0; !waiting.empty() && tried < MaxGroupsTried && !stopSignal;) {
        const std::vector<int> generators = std::move(waiting.front());
        waiting.pop_front();
        // Most groups are dropped by what their currents show: the record holds the group
        // alone, laid out only for a group that may give the matrix.
        const int n = closeGroup(pairs, generators, closed, inGroup);
        if (!SubgroupEffectiveCenterCheck(n, closed.data()))
            continue;
        std::unique_ptr<BulkInvariant> made = newRecordWithoutRows();
        if (!takeGroup(made->MD, generators, closed, n) || !seen.insert(inGroup).second)
            continue;
        const auto widen = [&](const int* currents, int count) {
            for (int k = 0; k < count; k++)
                if (!inGroup[static_cast<std::size_t>(currents[k])]) {
                    std::vector<int> wider = generators;
                    wider.push_back(currents[k]);
                    waiting.push_back(std::move(wider));
                }
        };
        // A pair no current of the group carries.
        const std::size_t p = uncarriedPair(pairs, inGroup);
        int count = 0;
        if (p < pairs.pairs()) {
            const int* currents = pairs.currents(p, count);
            widen(currents, count);
            continue;
        }
        if (generators.empty())
            continue; // the pairs are diagonal, and the matrix is not
        tried++;
        int wrongRow = -1;
        if (invariantOfGroup(made.get(), target, pairs, wrongRow))
            return made;
        if (wrongRow >= 0 && pairs.hasPairs(wrongRow))
            for (int k = 0; k < target->orbitlength[wrongRow]; k++) {
                const int* currents = pairs.currentsOf(wrongRow, k, count);
                widen(currents, count);
            }
    }
    return nullptr;
}

// An invariant an operation made is told as the simple-current invariant it is, when it is one
// (simpleCurrentInvariantOf). The diagonal invariant is told as such, whether a product of
// diagonal ones or the conjugation of a theory whose fields are all self-conjugate, and so is
// the conjugation invariant where it is a simple-current invariant: its labels, boundaries and
// orientifolds are those of that invariant. Left as it is otherwise. A result with the matrix of
// an invariant it was made of (operands, the whole ones, first to last) is that invariant, with
// its group and number: of the groups that give the matrix, it is the one the user had.
bool describeAsSimpleCurrentInvariant(BulkInvariant* work, bool conjugatesKnown = false,
                                      bool asNumbered = true,
                                      std::initializer_list<BulkInvariant*> operands = {}) {
    for (BulkInvariant* operand : operands)
        if (operand && operand != work && compareBulkInvariants(operand, work) == 0) {
            copyBulkInvariant(work, operand);
            return true;
        }
    if (work->simpleCurrentInvariant)
        return false;
    std::unique_ptr<BulkInvariant> made(allocNewBulkInvariant(nullptr));
    if (compareBulkInvariants(made.get(), work) != 0) {
        PairCurrents pairs(work, conjugatesKnown);
        made = simpleCurrentInvariantOf(work, pairs, asNumbered);
        if (!made)
            return false;
        made->truncated = 0; // laid out for every field
    }
    copyBulkInvariant(work, made.get());
    clearStringFindings(work);
    // Symmetric as a matrix, whatever the X matrix's own symmetry. The transpose is laid out
    // apart: work may be the transpose's own record.
    std::vector<std::vector<int>> columns = transposedColumns(work);
    std::vector<int> multiplicities(columns.size(), 0);
    for (std::size_t j = 0; j < columns.size(); j++)
        multiplicities[j] = fold(columns[j]);
    std::unique_ptr<BulkInvariant> transposed(allocNewBulkInvariant(nullptr));
    layOutRows(transposed.get(), columns, multiplicities, work->orbitspace,
               "describeAsSimpleCurrentInvariant", 0);
    work->symmetric = compareBulkInvariants(transposed.get(), work) == 0 ? 1 : 0;
    return true;
}

// An operation's result is checked before it is stored; one equal to a stored invariant is not
// stored again, and that one was checked as it was made.
bool storable(BulkInvariant* made, const char* routine) {
    return locateBulkInvariant(made) || checkMadeInvariant(made, routine);
}

} // namespace

bool tellAsSimpleCurrentInvariant(BulkInvariant* bi, bool asNumbered) {
    return describeAsSimpleCurrentInvariant(bi, false, asNumbered);
}

// ============================================================ Folding

int removeRedundancy(int* orbit, int size, int* factor) {
    if (size <= 0) {
        *factor = 0;
        return 0;
    }
    std::sort(orbit, orbit + size);
    std::vector<std::pair<int, int>> runs; // label, count
    for (int k = 0; k < size; k++)
        if (runs.empty() || runs.back().first != orbit[k])
            runs.emplace_back(orbit[k], 1);
        else
            runs.back().second++;
    int f = 0;
    for (const auto& run : runs)
        f = std::gcd(f, run.second);
    int n = 0;
    for (const auto& [label, count] : runs)
        for (int c = 0; c < count / f; c++)
            orbit[n++] = label;
    *factor = f;
    return n;
}

// ============================================================ Transpose

BulkInvariant* reflectBulkInvariant(BulkInvariant* bi) {
    if (bi->symmetric == 1)
        return bi;
    BulkInvariant* work = workRecord(transposeWork);
    // Transposing the work record itself reads a copy: the record is rebuilt as it is read.
    std::unique_ptr<BulkInvariant> copy;
    if (bi == work) {
        copy.reset(allocNewBulkInvariant(nullptr));
        copyBulkInvariant(copy.get(), bi);
        bi = copy.get();
    }
    const int N = bi->Nprimaries;
    std::vector<std::vector<int>> columns = transposedColumns(bi);
    std::vector<int> multiplicities(static_cast<std::size_t>(N), 0);
    for (int j = 0; j < N; j++)
        multiplicities[static_cast<std::size_t>(j)] = fold(columns[static_cast<std::size_t>(j)]);
    // The record is described anew: nothing of an earlier transpose, nor the diagonal group of a
    // fresh record, may describe this one.
    resetBulkInvariant(work);
    work->trivial = work->conjugation = work->symmetric = 0;
    work->simpleCurrentInvariant = 0;
    work->IshibashiLabelCount = bi->IshibashiLabelCount;
    clearStringFindings(work);
    layOutRows(work, columns, multiplicities, bi->orbitspace, "reflectBulkInvariant", 0);
    const std::vector<int> vacuumPartners(bi->orbits[0], bi->orbits[0] + bi->orbitlength[0]);
    setLeftExtension(work, vacuumPartners, "reflectBulkInvariant", 1);
    work->right_extension = work->orbits[0];
    if (bi->simpleCurrentInvariant == 1 && bi->MD && bi->MD->dg && bi->MD->dg->Order > 1)
        describeTransposeByGroup(work, bi);
    return work;
}

void transposeNamedBulkInvariant(const char* name1, const char* name2) {
    // An operand built by number may be stored ("Autostore"): it stays only with the result.
    StoredUnlessStopped stored;
    BulkInvariant* source =
        name1 ? getBulkInvariantForUserInput(name1, ByNumber::Apart) : *getCurrentBulk();
    if (!source || stopSignal)
        return;
    std::unique_ptr<BulkInvariant> whole;
    source = wholeInvariant(source, whole);
    BulkInvariant* transposed = reflectBulkInvariant(source);
    if (transposed != source)
        describeAsSimpleCurrentInvariant(transposed, false, true, {source});
    if (transposed != source && !storable(transposed, "transposeNamedBulkInvariant"))
        return;
    if (!stored.commit())
        return;
    BulkInvariant* result = storeBulkInvariant(name2, transposed, 1, 1);
    if (name1 || !result)
        return;
    // A symmetric invariant in force is its own transpose: it stays in force, its rows whole as
    // what was stored.
    if (transposed == source) {
        selectBulkInvariant(transposed, true);
        return;
    }
    // The work record is rebuilt by the next transpose: the current invariant must not change
    // with it, so it gets the local record.
    selectBulkInvariant(result, result == transposed);
}

// ============================================================ Conjugation

void conjugateBulkInvariant(BulkInvariant* bi) {
    if (bi->conjugation) {
        bi->trivial = bi->simpleCurrentInvariant = 1;
        bi->conjugation = 0;
        makeTrivialGroup(bi->MD);
    } else if (bi->trivial) {
        bi->trivial = bi->simpleCurrentInvariant = 0;
        bi->conjugation = 1;
    } else {
        bi->trivial = bi->simpleCurrentInvariant = bi->conjugation = 0;
    }
    for (int i = 0; i < bi->Nprimaries; i++) {
        for (int k = 0; k < bi->orbitlength[i]; k++)
            bi->orbits[i][k] = conjugateOrSelf(getConjugate(bi->orbits[i][k]), bi->orbits[i][k]);
        sortLabels(bi->orbits[i], bi->orbitlength[i]);
    }
    // The diagonal of Z C is not that of Z: count the labels of the new matrix.
    bi->IshibashiLabelCount = bi->trivial ? bi->Nprimaries : LabelCount(bi);
}

void conjugateNamedBulkInvariant(const char* name1, const char* name2) {
    // An operand built by number may be stored ("Autostore"): it stays only with the result.
    StoredUnlessStopped stored;
    BulkInvariant* source =
        name1 ? getBulkInvariantForUserInput(name1, ByNumber::Apart) : *getCurrentBulk();
    // The table of conjugates takes seconds on a large product: made so that a stop ends it.
    if (!source || stopSignal || !prepareConjugates())
        return;
    std::unique_ptr<BulkInvariant> whole;
    source = wholeInvariant(source, whole);
    BulkInvariant* work = workRecord(conjugationWork);
    resetBulkInvariant(work);
    copyBulkInvariant(work, source);
    conjugateBulkInvariant(work);
    describeAsSimpleCurrentInvariant(work, true, true, {source});
    // Z C is checked against S and T no more than Z was: C commutes with both, so Z C is a
    // modular invariant exactly when the whole invariant Z is.
    if (!stored.commit())
        return;
    if (name1) {
        storeOwnedBulkInvariant(name2, conjugationWork, 1);
        return;
    }
    if (BulkInvariant* result = storeOwnedBulkInvariant(nullptr, conjugationWork, 1))
        selectBulkInvariant(result);
}

void setConjugationInvariant() {
    // Made apart: selected while it is in force, it stays as it is.
    std::unique_ptr<BulkInvariant> made(allocNewBulkInvariant(nullptr));
    BulkInvariant* bi = made.get();
    bi->simpleCurrentInvariant = 0;
    bi->conjugation = 1;
    bi->symmetric = 1;
    bi->trivial = 0;
    clearStringFindings(bi);
    int selfConjugate = 0;
    for (int i = 0; i < bi->Nprimaries && !stopSignal; i++) {
        bi->orbits[i][0] = conjugateOrSelf(getConjugate(i), i);
        if (bi->orbits[i][0] == i)
            selfConjugate++;
    }
    bi->IshibashiLabelCount = selfConjugate;
    // The table of conjugates is the long part: a stop heard while it was made selects nothing.
    if (!commitUnlessStopped())
        return;
    selectBulkInvariant(bi, true);
    if (param(Par::Autostore))
        storeBulkInvariant(nullptr, bi, 1, 1);
}

// ============================================================ Products

// An operand built by number is the search's candidate record, which building the second operand
// by number overwrites: the first is copied before.
int multiplyBulkInvariants(const char* name1, const char* name2, const char* name3, int display) {
    // Operands built by number may be stored ("Autostore"): they stay only with the result.
    StoredUnlessStopped stored;
    BulkInvariant* A = name1 ? getBulkInvariantForUserInput(name1, ByNumber::Apart) : nullptr;
    std::unique_ptr<BulkInvariant> firstCopy, wholeA, wholeB;
    // An operand built by number under a primary selection is truncated: both are made whole.
    if (A && (findNamedBulkInvariant(A->name.c_str()) != A || A->truncated)) {
        firstCopy.reset(allocNewBulkInvariant(nullptr));
        copyBulkInvariant(firstCopy.get(), wholeInvariant(A, wholeA));
        A = firstCopy.get();
    }
    BulkInvariant* B = A && name2 ? getBulkInvariantForUserInput(name2, ByNumber::Apart) : nullptr;
    B = wholeInvariant(B, wholeB);
    if (!A || !B || A->Nprimaries != B->Nprimaries || stopSignal)
        return 1;
    const int N = A->Nprimaries;
    BulkInvariant* P = workRecord(productWork);
    resetBulkInvariant(P);
    ProductRows rows = productRows(A, B);
    // The area is what the lists need: the bound by the vacuum rows can be too small, and a cut
    // list would store a wrong invariant.
    layOutRows(P, rows.rows, rows.multiplicities, 0, "multiplyBulkInvariants", 1);
    P->simpleCurrentInvariant = 0;
    P->trivial = A->trivial * B->trivial;
    P->conjugation = 0;
    setLeftExtension(P, rows.leftAlgebra, "multiplyBulkInvariants", 1);
    if (rows.divisor > 0)
        for (int i = 0; i < N; i++)
            P->multiplicity[i] /= rows.divisor;
    P->right_extension = P->orbits[0];
    const int vacuumInRowZero = vacuumEntries(rows.rows[0].data(), P->orbitlength[0]);
    const int vacuumInAlgebra =
        vacuumEntries(rows.leftAlgebra.data(), static_cast<int>(rows.leftAlgebra.size()));
    const bool normalizable = !rows.leftAlgebra.empty() && rows.divisor > 0 &&
                              vacuumInRowZero * P->multiplicity[0] * vacuumInAlgebra == 1;
    // A stopped product is told nothing of.
    if (stopSignal)
        return 1;
    if (!normalizable) {
        Print("Invariant not normalizable\n");
        P->symmetric = -1;
        clearStringFindings(P);
        P->IshibashiLabelCount = 0;
        printBulkInvariant(P, 0);
        return 1;
    }
    P->IshibashiLabelCount = P->trivial ? N : LabelCount(P);
    P->symmetric = 0;
    clearStringFindings(P);
    if (compareBulkInvariants(reflectBulkInvariant(P), P) == 0)
        P->symmetric = 1;
    describeAsSimpleCurrentInvariant(P, false, true, {A, B});
    // Cut short by a stop, the description may be wrong.
    if (stopSignal)
        return 1;
    if (display == 1)
        printBulkInvariant(P, 0);
    if (!storable(P, "multiplyBulkInvariants") || !stored.commit())
        return 1;
    BulkInvariant* result = storeOwnedBulkInvariant(name3, productWork, 1);
    return result ? 0 : 1;
}

void autoSwap(int* modmat, int size, int i, int j) {
    modmat[i * size + i] = 0;
    modmat[i * size + j] = 1;
}
