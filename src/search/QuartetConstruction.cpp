// The quartet construction: candidate triplets (a, c, o) class by class into the pair tree, then
// per type the lepton stack d, the two-form couplings, the weak stacks b and the quartet table
// with the standard-model profile of each quartet.
#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Modular.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/QuartetSolutionAnalysis.h"
#include "search/Quartets.h"
#include "string/Anomalies.h"
#include "string/Intersections.h"
#include "string/IntersectionsSparse.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace quartet {

namespace {

// The current theory's boundaries as the search context numbers them.
class TheoryContext : public QuartetContext {
public:
    int classCount() override { return getBoundaryClassSize(); }
    int classReality(int k) override { return getBoundaryClassReality(k); }
    int classPreselected(int k) override { return BoundaryClassPreselectionCheck(k); }
    int classLeader(int k) override { return getLeadingClassBoundary(k); }
    const int* orbits() override { return getFullBoundaryOrbits(); }
    int fusion(int J, int x) override { return FastBoundaryCurrentFusion(J, x); }
    void resetSlot() override { resetLastBoundaryClassIntersection(); }
    void storeInSlot(int u, int n, int chirality) override {
        storeIntersectionData(getLastClass(), u, n, chirality);
    }
    void keepSlot(int k) override { keepBoundaryIntersectionData(k); }
    void dumpSlot(int k) override { dumpBoundaryIntersectionData(k); }
    void nextSlot() override { incrementBoundaryClassIntersectionPointer(); }
    int leaderIntersection(int a, int x, int* chirality) override {
        return LeaderIntersection(a, x, chirality);
    }
    bool leaderRowAnswers(int a, int x) override { return LeaderRowAnswers(a, x); }
    int intersection(int x, int y) override { return ComputeIntersectionForClassMember(x, y); }
    int fullIntersection(int x, int y, int* chirality) override {
        return FullIntersectionForClassMember(x, y, chirality);
    }
    int diagonalChirality(int o, int x) override { return getDiagonalChirality(o, x); }
    void diagonalInfo(int o, int x, int* A, int* M, int* Adj) override {
        getDiagonalInfo(o, x, A, M, Adj);
    }
    int maximalCP(int x, int o) override { return MaximalCPGroup(x, o); }
    int moebius(int o, int x) override { return keptVacuumMoebius(setStoredOrientifold(o), x); }
    std::complex<double> reflection(int m, int x) override {
        double r = 0.0, i = 0.0;
        getCurrentReflectionCoefficient(m, x, &r, &i);
        return {r, i};
    }
    void metric(int m, int* n, int* d) override { getIshibashiMetric(m, n, d); }
    bool masslessIshibashi(int m) override {
        return masslessCharacter(getIshibashiField(m), 0) == 1;
    }
    const IntegerList* twoFormLabels() override { return getTwoFormLabels(); }
    // A coefficient and its orientifold image name a label's orbit and two neighbouring boundary
    // orbits, and S's disk cache would take in the boundary's row for the pair, one row per
    // boundary; with the labels' rows kept, every coefficient is a look-up. Only where all of
    // them fit with room to spare.
    void keepTwoFormRows() override {
        const IntegerList* labels = getTwoFormLabels();
        if (!labels || labels->cnt == 0 || 2 * labels->cnt > cachedSRowRoom())
            return;
        for (int k = 0; k < labels->cnt; k++)
            keepSRowOf(getIshibashiField(labels->list[k]));
    }
    void loadGlobalAnomalies() override { ::loadGlobalAnomalies(0); }
};
TheoryContext Theory;
QuartetContext* Context = &Theory;

QuartetContext& context() {
    return quartetContext();
}

PairTree IP;
CandidateInfo CI;
VectorSpace SM_Profiles = declareVectorSpace("SM_Profiles", 100);

AllocCount Walk_alloc = ALLOC_COUNTER("Quartet walk");

// The reflection coefficients of the two-form labels at every boundary, kept for the walk: a
// stack takes part in hundreds of nodes, and a coefficient costs a row of S from its cache and a
// phase. A boundary's coefficients are made together the first time one is asked for, so that a
// look-up is one scattered read, not two. Kept only where the table stays under a ceiling (and
// under the size of a request that is announced); else each is computed when asked, as before.
class TwoFormReflections {
public:
    void bind(const std::vector<int>& list, int n) {
        if (list == labels && n == boundaries)
            return;
        labels = list;
        boundaries = n;
        const long long entries = static_cast<long long>(labels.size()) * n;
        kept = entries > 0 && entries <= Ceiling;
        if (kept) {
            value.reserveZeroed(static_cast<int>(2 * entries));
            known.assign(at(n), 0);
        } else {
            value.release();
            known.clear();
        }
    }
    void forget() {
        labels.clear();
        boundaries = -1;
        value.release();
        known.clear();
    }
    std::complex<double> operator()(int t, int x) {
        if (!kept)
            return context().reflection(labels[at(t)], x);
        const double* r = make(x);
        return {r[2 * at(t)], r[2 * at(t) + 1]};
    }
    // Boundary x's coefficients at every label, real and imaginary parts in turn; null where
    // they are not kept.
    const double* all(int x) { return kept ? make(x) : nullptr; }
    // Starts the read of a kept coefficient that will be asked for soon.
    void prefetch(int t, int x) const {
        if (kept && known[at(x)])
            __builtin_prefetch(&value.X[2 * (at(x) * labels.size() + at(t))]);
    }

private:
    const double* make(int x) {
        double* row = &value.X[2 * at(x) * labels.size()];
        if (!known[at(x)]) {
            for (std::size_t u = 0; u < labels.size(); u++) {
                const std::complex<double> r = context().reflection(labels[u], x);
                row[2 * u] = r.real();
                row[2 * u + 1] = r.imag();
            }
            known[at(x)] = 1;
        }
        return row;
    }

    static constexpr long long Ceiling = 12000000;
    std::vector<int> labels;
    int boundaries = -1;
    bool kept = false;
    GuardedArray<double> value{"Two-form reflections", &Walk_alloc};
    // known[x]: the coefficients of boundary x are in value.
    std::vector<char> known;
};
TwoFormReflections TwoFormR;

// The two-form couplings of the node in hand, per entry j and label t: A(j, t) of a_j against c
// (the first table) and A2(j, t) of a_j alone (the second). An entry costs two reflection
// coefficients per label, there are hundreds of labels, and nearly every pair of entries differs
// at one of the first labels compared: entries are computed when first asked for.
class NodeCouplings {
public:
    void reset(const IntersectionPair* p) {
        QuartetContext& ctx = context();
        const IntegerList* list = ctx.twoFormLabels();
        L = list ? list->cnt : 0;
        labels.assign(L ? list->list.X : nullptr, L ? list->list.X + L : nullptr);
        node = p;
        TwoFormR.bind(labels, state().SD->Bnd);
        conj = orientifoldConjugates(p->ori);
        setStoredOrientifold(p->ori);
        n = p->size;
        // Entry by entry: a pair that passes the key labels reads both entries at every label.
        known.assign(at(n * L), 0);
        A.resize(at(n * L));
        A2.resize(at(n * L));
        entryComplete.assign(at(n), 0);
        label.assign(at(L), Label{});
        everyLabelKnown = false;
        byLabelReady = false;
        if (static_cast<int>(order.size()) != L) {
            order.resize(at(L));
            for (int t = 0; t < L; t++)
                order[at(t)] = t;
        }
    }
    int count() const { return L; }
    double first(int j, int t) {
        fill(j, t);
        return A[at(j * L + t)];
    }
    // A(j, t) at every label t.
    const double* row(int j) {
        complete(j);
        return A.data() + at(j * L);
    }
    // A(k, t) = A2(j, t) at every label t, within the tolerance. Which labels are compared first
    // does not change the answer; the one that told the last pair apart usually tells the next.
    // The candidates passed two labels already and nearly all of them match (on 1542922 all but
    // 8 of 14 million): past the first few labels both entries are made whole.
    bool match(int k, int j) {
        bool filled = entryComplete[at(k)] && entryComplete[at(j)];
        const double* a = A.data() + at(k * L);
        const double* a2 = A2.data() + at(j * L);
        for (int i = 0; i < L; i++) {
            const int t = order[at(i)];
            if (!filled && i == LazyLabels) {
                complete(k);
                complete(j);
                filled = true;
            }
            if (!filled) {
                fill(k, t);
                fill(j, t);
            }
            // ZeroCheck's test, spelt out in the walk's innermost loop; not a number fails it.
            if (!(std::fabs(a[t] - a2[t]) <= Tolerance)) {
                std::rotate(order.begin(), order.begin() + i, order.begin() + i + 1);
                return false;
            }
        }
        complete(k);
        complete(j);
        return true;
    }

    // The entries j that may match k, by increasing j: those whose A2 passes match's test against
    // A(k) at two labels, the ones that told pairs apart last. fl(a - v) falls as v grows, so at
    // one label they lie together in the order of A2 there, and are found by two searches
    // instead of a test of every pair.
    void candidates(int k, std::vector<int>& out) {
        out.clear();
        if (L == 0) {
            for (int j = 0; j < n; j++)
                out.push_back(j);
            return;
        }
        const int keys = std::min(L, 2);
        if (!byLabelReady) {
            for (int i = 0; i < keys; i++) {
                const int t = key[at(i)] = order[at(i)];
                std::vector<double>& v = keyValue[at(i)];
                std::vector<int>& sorted = byLabel[at(i)];
                v.resize(at(n));
                sorted.clear();
                // Computed as fill does, but not kept in the tables: the entries lie apart
                // there, and few of them are asked for again. The coefficients lie apart too,
                // so they are fetched a few entries ahead.
                const Label& l = labelAt(t);
                for (int j = 0; j < n; j++) {
                    if (j + Ahead < n) {
                        const int x = node->a[at(j + Ahead)];
                        TwoFormR.prefetch(t, x);
                        TwoFormR.prefetch(t, conj[x]);
                    }
                    const std::complex<double> d = difference(t, node->a[at(j)]);
                    v[at(j)] = valuesAt(l, d.real(), d.imag())[1];
                    // A value that is not a number matches nothing, and would break the order.
                    if (!std::isnan(v[at(j)]))
                        sorted.push_back(j);
                }
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [&](int x, int y) { return v[at(x)] < v[at(y)]; });
            }
            mark.assign(at(n), 0);
            stamp = 0;
            byLabelReady = true;
        }
        std::span<const int> range[2];
        for (int i = 0; i < keys; i++) {
            const int t = key[at(i)];
            fill(k, t);
            const double a = A[at(k * L + t)];
            const std::vector<double>& v = keyValue[at(i)];
            const std::vector<int>& sorted = byLabel[at(i)];
            const auto from = std::partition_point(sorted.begin(), sorted.end(),
                                                   [&](int j) { return a - v[at(j)] > Tolerance; });
            const auto to = std::partition_point(from, sorted.end(),
                                                 [&](int j) { return a - v[at(j)] >= -Tolerance; });
            range[i] = std::span<const int>(from, to);
        }
        if (keys == 1) {
            out.assign(range[0].begin(), range[0].end());
        } else {
            const bool firstSmaller = range[0].size() <= range[1].size();
            const std::span<const int> small = range[firstSmaller ? 0 : 1];
            const std::span<const int> large = range[firstSmaller ? 1 : 0];
            stamp++;
            for (int j : small)
                mark[at(j)] = stamp;
            for (int j : large)
                if (mark[at(j)] == stamp)
                    out.push_back(j);
        }
        std::sort(out.begin(), out.end());
    }

private:
    struct Label {
        bool known = false;
        int n = 0, d = 1;
        std::complex<double> phase, dc;
    };
    // At the label in place t of the list.
    std::complex<double> difference(int t, int x) {
        return TwoFormR(t, x) - TwoFormR(t, conj[x]);
    }
    const Label& labelAt(int t) {
        Label& l = label[at(t)];
        if (!l.known) {
            context().metric(labels[at(t)], &l.n, &l.d);
            l.phase = twoFormPhase(l.n, l.d);
            l.dc = difference(t, node->c);
            l.known = true;
        }
        return l;
    }
    void fill(int j, int t) {
        const std::size_t e = at(j * L + t);
        if (known[e])
            return;
        set(e, labelAt(t), difference(t, node->a[at(j)]));
    }
    // Entry e's couplings at label l from the difference da of its boundary's coefficients.
    void set(std::size_t e, const Label& l, std::complex<double> da) {
        const std::array<double, 2> v = valuesAt(l, da.real(), da.imag());
        A[e] = v[0];
        A2[e] = v[1];
        known[e] = 1;
    }
    // A and A2 at label l where a boundary's coefficients differ from its image's by (re, im): the
    // imaginary parts of phase (d - dc) and of phase d, term for term as twoFormCoupling's complex
    // products form them for finite values. fill and complete both make their values here, so an
    // entry's bits do not depend on which of them made it.
    static std::array<double, 2> valuesAt(const Label& l, double re, double im) {
        const double pr = l.phase.real(), pi = l.phase.imag();
        return {pr * (im - l.dc.imag()) + pi * (re - l.dc.real()), pr * im + pi * re};
    }
    // Every label of entry j, as fill makes them, in one pass over the kept
    // coefficients of its boundary and of the boundary's image. The pass makes the labels fill
    // made already over again, to the same bits: a pass without a test per label is the cheaper.
    void complete(int j) {
        if (entryComplete[at(j)])
            return;
        entryComplete[at(j)] = 1;
        const int x = node->a[at(j)];
        const double* rx = TwoFormR.all(x);
        const double* rc = TwoFormR.all(conj[x]);
        if (!rx || !rc) {
            for (int t = 0; t < L; t++)
                fill(j, t);
            return;
        }
        if (!everyLabelKnown) {
            for (int t = 0; t < L; t++)
                labelAt(t);
            everyLabelKnown = true;
        }
        double* a = A.data() + at(j * L);
        double* a2 = A2.data() + at(j * L);
        for (int t = 0; t < L; t++) {
            const auto u = at(t);
            const std::array<double, 2> v =
                valuesAt(label[u], rx[2 * u] - rc[2 * u], rx[2 * u + 1] - rc[2 * u + 1]);
            a[u] = v[0];
            a2[u] = v[1];
        }
        std::fill_n(known.begin() + static_cast<std::ptrdiff_t>(j * L), L, 1);
    }

    static constexpr int Ahead = 8;
    // Labels match compares one by one before it makes both entries whole.
    static constexpr int LazyLabels = 4;
    const IntersectionPair* node = nullptr;
    const int* conj = nullptr;
    std::vector<int> labels;
    int L = 0, n = 0;
    std::vector<Label> label;
    // Every label's record is made: complete reads them without labelAt's test.
    bool everyLabelKnown = false;
    std::vector<double> A, A2;
    std::vector<char> known;
    // entryComplete[j]: every label of entry j is filled.
    std::vector<char> entryComplete;
    std::vector<int> order;
    // The entries by A2 at each of two key labels, made when a node first asks for candidates,
    // with A2 there by entry; mark[j] == stamp for the entries of the smaller range of the query
    // in hand.
    std::array<int, 2> key{};
    std::array<std::vector<double>, 2> keyValue;
    std::array<std::vector<int>, 2> byLabel;
    bool byLabelReady = false;
    std::vector<unsigned> mark;
    unsigned stamp = 0;
};
NodeCouplings Couplings;

// Weak-stack flags per boundary label, valid for (WeakC, WeakOri): 0 once b failed a test that
// does not involve a or d.
std::vector<int> WeakFlags;
int WeakC = -1, WeakOri = -1;
// Per orientifold, the weak stacks b a type of the parity may take at all (their own image for
// even types, not for odd ones; only the pre-selected one if any), by increasing R(b), stable.
struct WeakList {
    const int* conj = nullptr;
    int odd = -1, preB = -2, bnd = -1;
    std::vector<int> b;
    // Tells the lists apart for the families found along them.
    long serial = 0;
};
std::vector<WeakList> WeakLists;
long WeakListsMade = 0;
// The weak stacks of a list that a stack a can take with its N families: I(a,b) + I(a,b') = N
// where b is not its own image, I(a,b) = N where it is. They depend on neither c nor d, and a
// stack takes part in hundreds of nodes, so each one's are found once per list, along its tension
// order as far as a bound on R(b) has asked.
struct Family {
    int place = 0, Ib = 0, Ibc = 0;
};
struct Families {
    std::vector<Family> b;
    int filled = 0;
    const Family* find(int place) const {
        const auto it = std::lower_bound(b.begin(), b.end(), place,
                                         [](const Family& e, int p) { return e.place < p; });
        return it != b.end() && it->place == place ? &*it : nullptr;
    }
};
struct FamilySet {
    long serial = -1;
    std::vector<Families> of;
};
std::vector<FamilySet> FamilyStore;

int CBraneCount = 0, CBraneDone = 0;
// Large products have more than 2^31 triplets.
long long TripletCount = 0, TripletDone = 0;
double TypeStart = 0.0, LastReport = 0.0;

constexpr double TensionScale = 1e8;
constexpr double CouplingScale = 1e6;
constexpr int PairRoom = 110;
constexpr int PairGrowth = 11;

int families() {
    return value(parameters().Nfamily, 3);
}

double tension(int o) {
    return state().SD->OI[o]->Tension;
}

int I(int x, int y) {
    return context().intersection(x, y);
}

// One boundary's intersections with the others, each asked of the context once: a is tested
// against every d of its node, c against the weak stacks of every (a, d), and a look-up through
// the class slots costs a dozen scattered reads.
class IntersectionRow {
public:
    void bind(int x, int n) {
        if (x == owner && static_cast<int>(stamp.size()) == n)
            return;
        owner = x;
        if (static_cast<int>(stamp.size()) != n) {
            stamp.assign(at(n), 0);
            value.assign(at(n), 0);
            generation = 0;
        }
        if (++generation == 0) {
            std::fill(stamp.begin(), stamp.end(), 0u);
            generation = 1;
        }
    }
    void forget() { owner = -1; }
    int operator()(int y) {
        unsigned& s = stamp[at(y)];
        if (s != generation) {
            s = generation;
            value[at(y)] = I(owner, y);
        }
        return value[at(y)];
    }

private:
    int owner = -1;
    unsigned generation = 0;
    std::vector<unsigned> stamp;
    std::vector<int> value;
};
IntersectionRow RowA, RowC;

// R(x), the vacuum reflection coefficient, read once per label and search: the quartets ask for
// the same labels billions of times. The weak-stack lists, ordered by it, go with it.
std::vector<double> VacuumR;

void forgetVacuumR() {
    VacuumR.clear();
    WeakLists.clear();
    FamilyStore.clear();
    TwoFormR.forget();
    RowA.forget();
    RowC.forget();
}

double R(int x) {
    if (x < 0)
        return context().reflection(0, x).real();
    if (at(x) >= VacuumR.size())
        VacuumR.resize(at(x) + 1, std::nan(""));
    double& r = VacuumR[at(x)];
    if (std::isnan(r))
        r = context().reflection(0, x).real();
    return r;
}

int moebius(int o, int x) {
    const int m = context().moebius(o, x);
    return tension(o) < 0 ? -m : m;
}

const WeakList& weakCandidates(int o, bool odd, int preB, int Bnd, const int* conj) {
    if (at(o) >= WeakLists.size())
        WeakLists.resize(at(o) + 1);
    WeakList& w = WeakLists[at(o)];
    if (w.conj == conj && w.odd == odd && w.preB == preB && w.bnd == Bnd)
        return w;
    w = {conj, odd, preB, Bnd, {}, ++WeakListsMade};
    for (int b = 0; b < Bnd; b++)
        if ((preB == -1 || b == preB) && (conj[b] != b) == odd)
            w.b.push_back(b);
    std::stable_sort(w.b.begin(), w.b.end(), [](int x, int y) { return R(x) < R(y); });
    return w;
}

const Families& familiesOf(const WeakList& w, int o, int a, int cut) {
    if (at(o) >= FamilyStore.size())
        FamilyStore.resize(at(o) + 1);
    FamilySet& set = FamilyStore[at(o)];
    if (set.serial != w.serial) {
        set.serial = w.serial;
        set.of.assign(at(w.bnd), Families{});
    }
    Families& f = set.of[at(a)];
    const int N = families();
    for (; f.filled < cut; f.filled++) {
        const int b = w.b[at(f.filled)], bc = w.conj[b];
        const int Ib = I(a, b), Ibc = bc == b ? Ib : I(a, bc);
        if (bc == b ? Ib == N : Ib + Ibc == N)
            f.b.push_back({f.filled, Ib, Ibc});
    }
    return f;
}

int scaled(double x) {
    return IntegerPart(x * TensionScale);
}

// Budget left for a and d after c: 2|T(o)| - R(c).
double budget(const IntersectionPair* p) {
    return 2 * std::fabs(tension(p->ori)) - R(p->c);
}

// ---- Candidate triplets ----

struct Partner {
    int x;
    int chir;
};

void triplesOfMember(int m, const std::vector<Partner>& partners, int N) {
    SearchState& S = state();
    const int* orbits = context().orbits();
    const int J = orbits[3 * m + 1], p = orbits[3 * m + 2], leader = orbits[3 * m];
    std::vector<int> cand;
    for (const Partner& x : partners) {
        if (x.chir != (p == -1 ? -N : N))
            continue;
        const int f = J == 0 ? x.x : context().fusion(J, x.x);
        cand.push_back(p == -1 ? f : orientifoldConjugates(p)[f]);
    }
    // Looked up for every candidate on every orientifold: a linear search made the class
    // analysis of the largest products quadratic in the partners. Sorted once an orientifold
    // needs it.
    std::vector<int> sorted;
    const int pre = getOrientifoldPreselection();
    const int preA = getBoundary_a_Preselection(), preC = getBoundary_c_Preselection(),
              preD = getBoundary_d_Preselection();
    for (int o = 0; o < S.SD->Ori_eff; o++) {
        if (pre != -1 && o != pre)
            continue;
        const int* conj = orientifoldConjugates(o);
        if (conj[m] == m || I(m, conj[m]) != 0 || context().maximalCP(m, o) < 1)
            continue;
        if (sorted.empty() && !cand.empty()) {
            sorted = cand;
            std::sort(sorted.begin(), sorted.end());
        }
        for (int c : cand) {
            if (!std::binary_search(sorted.begin(), sorted.end(), conj[c]))
                continue;
            if (2 * std::fabs(tension(o)) - R(c) - R(m) < 0 ||
                context().diagonalChirality(o, c) != 0 || context().diagonalChirality(o, m) != 0)
                continue;
            if (!(S.BasicTypesOnly == 1 && conj[c] == c))
                AddPairToList(c, o, m);
            if (preA != -1 && c == preC && o == pre) {
                if (leader == preA)
                    Print("Found selected (a,c,orientifold) combination\n");
                if (leader == preD)
                    Print("Found selected (d,c,orientifold) combination\n");
            }
        }
    }
}

// The classes: returns the number of slots kept.
int analyseClasses(int classes, int realClasses) {
    SearchState& S = state();
    SearchData* SD = S.SD;
    const int N = families();
    QuartetContext& ctx = context();
    const int* orbits = ctx.orbits();
    std::vector<int> flag(at(SD->bndcnt), 1);
    startProgressInfo("Searching (a,c,i) triplets", static_cast<double>(SD->bndcnt) * realClasses,
                      1);
    double mark = CPUTime();
    int kept = 0;
    for (int k = 0; k < classes && !stopSignal; k++) {
        ctx.resetSlot();
        if (ctx.classPreselected(k) == 0 || ctx.classReality(k) == 1) {
            ctx.dumpSlot(k);
        } else {
            const int a = ctx.classLeader(k);
            std::vector<Partner> partners;
            for (int u = 0; u < SD->bndcnt; u++) {
                if (incrementProgressInfo() != 0)
                    break;
                const int x = SD->InverseBoundaryMap[u];
                // One not tried as a partner again is still asked for by the weak-stack search:
                // from the leader's row its numbers cost a look-up, later a sum.
                const bool tried = flag[at(u)] == 1;
                if (!tried && !ctx.leaderRowAnswers(a, x))
                    continue;
                int chir = 0;
                const int n = ctx.leaderIntersection(a, x, &chir);
                ctx.storeInSlot(u, n, chir);
                if (tried && std::abs(chir) == N)
                    partners.push_back({x, chir});
            }
            // A class cut short by a stop is not kept: its partners are incomplete.
            if (stopSignal)
                break;
            std::vector<int> members;
            for (int u = 0; u < SD->bndcnt; u++)
                if (orbits[3 * SD->InverseBoundaryMap[u]] == a)
                    members.push_back(u);
            ctx.keepSlot(k);
            kept++;
            if (partners.empty()) {
                // A leader without partner has members without partner: none is tried again.
                for (int u : members)
                    flag[at(u)] = 0;
            } else {
                for (int u : members)
                    triplesOfMember(SD->InverseBoundaryMap[u], partners, N);
            }
            ctx.nextSlot();
        }
        if (getBackground() && CPUTime() - mark > 1000)
            Print("Finished: %d/%d classes (%d stored)\n", k, classes, kept);
        mark = CPUTime();
    }
    stopProgressInfo("Searching (a,c,i) triplets");
    return kept;
}

// ---- Quartets of one type ----

bool nodePasses(const IntersectionPair* p, int base) {
    switch (base) {
    case 0:
    case 1:
        return p->GroupType == 0 && checkCbraneTwoFormCouplings(p) != 1;
    case 2:
    case 3:
        return p->GroupType == 1;
    case 4:
    case 5:
        return p->GroupType == -1;
    case 6:
    case 7:
        return p->GroupType == 0 && checkCbraneTwoFormCouplings(p) == 1;
    default:
        return false;
    }
}

void analyseNode(const IntersectionPair* p) {
    SearchState& S = state();
    if (CPUTime() - LastReport > 500) {
        const double now = CPUTime();
        Print("Done: %d/%d C-Branes,%lld/%lld Triplets; %d Quartets found (%7.2f sec./%7.2f sec. "
              "total)\n",
              CBraneDone, CBraneCount, TripletDone, TripletCount,
              static_cast<int>(S.Quartets.size()), now - TypeStart, now);
        std::fflush(stdout);
        LastReport = now;
    }
    CBraneDone++;
    if (!nodePasses(p, S.PrefType % 10))
        return;
    storeTwoFormCouplings(p);
    const int L = Couplings.count();
    const double B = budget(p);
    const int* conj = orientifoldConjugates(p->ori);
    static std::vector<double> r, sorted;
    static std::vector<int> candidates;
    r.clear();
    for (int x : p->a)
        r.push_back(R(x));
    // The triplets are the d within the budget left by a; C < 0 holds for the largest R(d), and
    // never for one that is not a number.
    sorted.clear();
    long long unordered = 0;
    for (double x : r) {
        if (std::isnan(x))
            unordered++;
        else
            sorted.push_back(x);
    }
    std::sort(sorted.begin(), sorted.end());
    const int Bnd = S.SD->Bnd;
    for (int k = 0; k < p->size; k++) {
        const double rk = r[at(k)];
        if (B - 3 * rk < 0)
            continue;
        if (S.PrefType != 9) {
            const auto within = std::partition_point(
                sorted.begin(), sorted.end(), [&](double rd) { return !(B - 3 * rk - rd < 0); });
            const long long all = (within - sorted.begin()) + unordered;
            const bool self = !(B - 3 * rk - rk < 0);
            TripletDone += S.PrefType >= 10 ? (self ? 1 : 0) : all - (self ? 1 : 0);
        }
        const int a = p->a[at(k)];
        RowA.bind(a, Bnd);
        // Only the d whose couplings can match a's are walked; the others were counted above.
        Couplings.candidates(k, candidates);
        for (int j : candidates) {
            if (S.PrefType == 9 || (S.PrefType <= 8 && j == k) || (S.PrefType >= 10 && j != k))
                continue;
            const int d = p->a[at(j)];
            const double C = B - 3 * rk - r[at(j)];
            if (C < 0)
                continue;
            // The couplings are the cheaper and much the stronger test; the intersections only
            // read a cache, so their order is free.
            if (!Couplings.match(k, j) || RowA(d) != 0 || RowA(conj[d]) != 0)
                continue;
            double MBL = 0, MB = 0, ML = 0;
            const double* rowA = Couplings.row(k);
            const double* rowD = Couplings.row(j);
            for (int t = 0; t < L; t++) {
                const double A = rowA[t];
                const double D = rowD[t];
                MBL += (A - D) * (A - D);
                MB += A * A;
                ML += D * D;
            }
            int tensions[5] = {scaled(rk), 0, scaled(R(p->c)), scaled(r[at(j)]),
                               scaled(std::fabs(tension(p->ori)))};
            findWeakBrane(a, p->c, d, p->ori, C, MBL, MB, ML, tensions);
        }
    }
}

void groupTypeTest(int o, int c) {
    OrientifoldInfo* OI = state().SD->OI[o];
    const int m = moebius(o, c);
    // A stopped sum has no sign to test.
    if (stopSignal)
        return;
    const int sign = (m > 0) - (m < 0);
    if (OI->GroupTypes && sign * OI->GroupTypes[c] < 0) {
        Print("GROUP TYPE TEST FAILED\n");
        std::exit(1);
    }
}

// Base type by the stack c: not its own image, orthogonal or symplectic.
int baseOf(int o, int c, int first) {
    if (orientifoldConjugates(o)[c] != c)
        return first;
    const int m = moebius(o, c);
    return m > 0 ? first + 2 : m < 0 ? first + 4 : first;
}

} // namespace

void setQuartetContext(QuartetContext* c) {
    Context = c ? c : &Theory;
    forgetVacuumR();
}

QuartetContext& quartetContext() {
    return *Context;
}

const int* orientifoldConjugates(int o) {
    OrientifoldInfo* OI = state().SD->OI[o];
    if (OI->ConjugatesAvailable != OI->OrientifoldNr)
        loadOrientifoldConjugates(OI, 0);
    return OI->Conjugates.X;
}

CandidateInfo& currentCandidate() {
    return CI;
}

VectorSpace* getProfiles() {
    return &SM_Profiles;
}

const PairTree& getPairTree() {
    return IP;
}

void freeIntersectionPairs() {
    IP.clear();
}

void AddPairToList(int c, int i, int a) {
    const auto [it, added] = IP.try_emplace({c, i});
    IntersectionPair& p = it->second;
    if (!added) {
        if (p.a.size() == p.a.capacity())
            p.a.reserve(p.a.size() + PairGrowth);
        p.a.push_back(a);
        p.size++;
        return;
    }
    p.c = c;
    p.ori = i;
    p.size = 1;
    p.a.reserve(PairRoom);
    p.a.push_back(a);
    if (orientifoldConjugates(i)[c] == c) {
        const int m = moebius(i, c);
        p.GroupType = m > 0 ? 1 : m < 0 ? -1 : 0;
    }
}

void countIntersectionPairs(const PairTree& tree, int* cbranes, long long* triplets) {
    std::vector<double> r;
    for (const auto& [key, q] : tree) {
        if (q.size < 2)
            continue;
        (*cbranes)++;
        const double B = budget(&q);
        // B - 3 R(a) - R(d) falls as R(d) grows: the d of each a are a prefix of the sorted R.
        r.clear();
        for (int x : q.a)
            r.push_back(R(x));
        std::sort(r.begin(), r.end());
        for (int k = 0; k < q.size; k++) {
            const double rk = R(q.a[at(k)]);
            if (B - 3 * rk < 0)
                continue;
            const auto end = std::partition_point(r.begin(), r.end(),
                                                  [&](double rd) { return B - 3 * rk - rd >= 0; });
            // d = a is no triplet.
            *triplets += (end - r.begin()) - (B - 3 * rk - rk >= 0 ? 1 : 0);
        }
    }
}

int checkCbraneTwoFormCouplings(const IntersectionPair* p) {
    QuartetContext& ctx = context();
    const IntegerList* labels = ctx.twoFormLabels();
    const int cc = orientifoldConjugates(p->ori)[p->c];
    setStoredOrientifold(p->ori);
    for (int k = 0; labels && k < labels->cnt; k++) {
        const std::complex<double> diff =
            ctx.reflection(labels->list[k], p->c) - ctx.reflection(labels->list[k], cc);
        if (ZeroCheck(diff.real()) == 0 || ZeroCheck(diff.imag()) == 0)
            return 1;
    }
    return 0;
}

void storeTwoFormCouplings(const IntersectionPair* p) {
    Couplings.reset(p);
}

double twoFormCouplingOf(int j, int t) {
    return Couplings.first(j, t);
}

bool twoFormCouplingsMatch(int k, int j) {
    return Couplings.match(k, j);
}

void findWeakBrane(int a, int c, int d, int o, double C, double MBL, double MB, double ML,
                   int* tensions) {
    SearchState& S = state();
    const int Bnd = S.SD->Bnd;
    if (c != WeakC || o != WeakOri || static_cast<int>(WeakFlags.size()) != Bnd) {
        WeakFlags.assign(at(Bnd), 1);
        WeakC = c;
        WeakOri = o;
    }
    const int preA = getBoundary_a_Preselection(), preB = getBoundary_b_Preselection(),
              preC = getBoundary_c_Preselection(), preD = getBoundary_d_Preselection(),
              preO = getOrientifoldPreselection();
    if ((preA != -1 && preA != a) || (preC != -1 && preC != c) || (preD != -1 && preD != d) ||
        (preO != -1 && preO != o))
        return;
    if (preA != -1)
        Print("Found selected (a,c,d,orientifold) combination\n");
    CI.MBL = MBL;
    CI.MB = MB;
    CI.ML = ML;
    const int* conj = orientifoldConjugates(o);
    const bool odd = S.PrefType % 2 == 1;
    // Beyond the bound on R(b) no b of the tension-ordered list can be taken; those within that
    // a and d can both take are tried by increasing label.
    const WeakList& weak = weakCandidates(o, odd, preB, Bnd, conj);
    const std::vector<int>& list = weak.b;
    const auto end = std::partition_point(
        list.begin(), list.end(), [&](int b) { return !((odd ? 2 * R(b) : R(b)) - C > 1e-7); });
    const auto cut = static_cast<int>(end - list.begin());
    const Families& fa = familiesOf(weak, o, a, cut);
    const Families& fd = familiesOf(weak, o, d, cut);
    static std::vector<Family> within;
    within.clear();
    for (const Family& e : fa.b) {
        if (e.place >= cut)
            break;
        if (WeakFlags[at(list[at(e.place)])] == 1)
            within.push_back(e);
    }
    std::sort(within.begin(), within.end(), [&](const Family& x, const Family& y) {
        return list[at(x.place)] < list[at(y.place)];
    });
    RowC.bind(c, Bnd);
    for (const Family& ea : within) {
        const int b = list[at(ea.place)];
        int& flag = WeakFlags[at(b)];
        const int bc = conj[b];
        const Family* ed = fd.find(ea.place);
        if (!ed)
            continue;
        int base = 0;
        double RHS = 0;
        if (bc == b) {
            if (RowC(b) != 0 || moebius(o, b) > 0) {
                flag = 0;
                continue;
            }
            base = baseOf(o, c, 0);
            RHS = R(b) - C;
        } else {
            const int Icb = RowC(b), Icbc = RowC(bc);
            if (Icbc + Icb != 0 || Icbc < 0 || (Icbc == 0 && b > bc)) {
                flag = 0;
                continue;
            }
            const int Iab = ea.Ib, Iabc = ea.Ibc, Idb = ed->Ib, Idbc = ed->Ibc;
            if (Idb != 3 * (Iabc - Iab) + (Icbc - Icb) + Idbc)
                continue;
            if (context().diagonalChirality(o, b) == 1) {
                flag = 0;
                continue;
            }
            base = baseOf(o, c, 1);
            RHS = 2 * R(b) - C;
        }
        if (conj[c] == c)
            groupTypeTest(o, c);
        // What the sums gave after a stop is no quartet; the search hears the stop next.
        if (stopSignal)
            return;
        if (ZeroCheck(MBL) == 0)
            base += 6;
        IncStat(o, base + (d == a ? 10 : 0), StatFound, 0);
        CI.boundaries = {a, conj[a], b, bc, c, conj[c], d, conj[d]};
        CI.nr = 8;
        CI.type = base;
        CI.ori = o;
        if (base != S.PrefType % 10) {
            printVec(8, CI.boundaries.data(), "Boundaries");
            Alert("findWeakBrane", bc == b ? 1 : 0, 212404, "Non-preferred type (CI=%d,Pref=%d)",
                  base, S.PrefType);
        }
        tensions[1] = scaled(R(b));
        for (int i = 0; i < 5; i++)
            CI.tensions[at(i)] = tensions[i];
        if (preA != -1)
            Print("Found selected (a,c,b,d,orientifold) combination\n");
        storeQuartet(RHS);
    }
}

void storeQuartet(double RHS) {
    SearchState& S = state();
    CI.SMdata[1] = ZeroCheck(RHS) ? 0 : 1;
    CI.SMid = computeStandardModelData();
    if (stopSignal)
        return;
    const auto& B = CI.boundaries;
    QuartetRow q{};
    for (int k = 0; k < 4; k++)
        q[at(k)] = B[at(2 * k)];
    q[OrientifoldField] = CI.ori;
    q[TypeField] = CI.type + (B[6] == B[0] ? 10 : 0);
    const double couplings[3] = {CI.MBL, CI.MB, CI.ML};
    for (int i = 0; i < 3; i++)
        q[at(CouplingFields + i)] = static_cast<int>(couplings[i] * CouplingScale + 1e-6);
    for (int i = 0; i < 5; i++)
        q[at(TensionFields + i)] = CI.tensions[at(i)];
    q[ProfileField] = CI.SMid;
    q[SpareField] = 0;
    q[StatusField] = 0;
    q[RHSField] = -1;
    S.Quartets.push_back(q);
    S.RHSs.push_back(RHS);
}

int computeStandardModelData() {
    const int N = families();
    const auto& B = CI.boundaries;
    const int a = B[0], ac = B[1], b = B[2], bc = B[3], c = B[4], cc = B[5], d = B[6], dc = B[7];
    auto& v = CI.SMdata;
    for (int i = 2; i < ProfileSize; i++)
        v[at(i)] = 0;
    v[0] = CI.type;
    struct Numbers {
        int n, chir, t;
    };
    auto full = [](int x, int y) {
        Numbers r{};
        r.n = context().fullIntersection(x, y, &r.chir);
        r.t = 2 * r.n - r.chir;
        return r;
    };
    const bool selfB = bc == b;
    // The pairs of x with the weak stack: extra pairs, chirality and count differences.
    auto weak = [&](int x, int pairs, int chirIdx, int tIdx, int chirFactor, int subtract) {
        const Numbers xb = full(x, b), xbc = full(x, bc);
        v[at(pairs)] = selfB ? (xbc.t - subtract) / 2 : (xb.t + xbc.t - subtract) / 2;
        if (!selfB) {
            v[at(chirIdx)] = chirFactor * (xbc.chir - xb.chir);
            v[at(tIdx)] = xbc.t - xb.t;
        }
    };
    weak(a, 2, 9, 12, 3, N);
    v[3] = full(ac, cc).n - N;
    v[4] = full(ac, c).n - N;
    weak(d, 5, 10, 13, 1, N);
    v[6] = full(dc, c).n - N;
    v[7] = full(dc, cc).n - N;
    weak(c, 8, 11, 14, 1, 0);
    v[15] = full(a, d).n;
    v[16] = full(a, dc).n;
    auto diagonal = [&](int x, int at0, bool self) {
        int A = 0, M = 0, Adj = 0;
        context().diagonalInfo(CI.ori, x, &A, &M, &Adj);
        if (stopSignal)
            return;
        v[at(at0)] = (A + M) / 2;
        v[at(at0 + 1)] = (A - M) / 2;
        v[at(at0 + 2)] = self ? 0 : Adj;
    };
    diagonal(a, 17, false);
    diagonal(b, 20, selfB);
    diagonal(c, 23, cc == c);
    diagonal(d, 26, false);
    // Sums a stop cut short make no profile.
    if (stopSignal)
        return -1;
    v[29] = 0;
    for (int i = 0; i < 5; i++)
        v[at(30 + i)] = CI.tensions[at(i)];
    // With d = a the lepton counts are the quark counts again and the a-d states are a's own: the
    // profile a solution gives (without d) has them 0 and carries the stored type, and the two
    // must agree for a resumed search to recognise the solution.
    if (d == a) {
        v[0] = CI.type + 10;
        for (int i : {5, 6, 7, 10, 13, 15, 16, 26, 27, 28})
            v[at(i)] = 0;
    }
    int* row = rowOf(&SM_Profiles, SM_Profiles.Nfill);
    for (int i = 0; i < ProfileSize; i++)
        row[i] = v[at(i)];
    row[ProfileSize] = ProfileStatus;
    return addToCountedCollection(&SM_Profiles, 1);
}

void setQuartetInfo(const int* v) {
    CI.type = v[TypeField];
    CI.nr = 8;
    CI.ori = v[OrientifoldField];
    CI.MBL = v[CouplingFields] / CouplingScale;
    CI.MB = v[CouplingFields + 1] / CouplingScale;
    CI.ML = v[CouplingFields + 2] / CouplingScale;
    const int* conj = orientifoldConjugates(CI.ori);
    CI.boundaries = {v[0], conj[v[0]], v[1], conj[v[1]], v[2], conj[v[2]], v[3], conj[v[3]]};
    for (int i = 0; i < 5; i++)
        CI.tensions[at(i)] = v[TensionFields + i];
    CI.SMid = v[ProfileField];
}

int FindBaryonAndLeptonBranes() {
    SearchState& S = state();
    freeIntersectionPairs();
    forgetVacuumR();
    WeakC = WeakOri = -1;
    const int classes = context().classCount();
    int realClasses = 0;
    for (int k = 0; k < classes; k++)
        if (context().classReality(k) == 0)
            realClasses++;
    const double start = CPUTime();
    const int stored = analyseClasses(classes, realClasses);
    // The leaders' rows have served: the quartets read the stored class numbers.
    releaseKeptIntersectionRows();
    if (stopSignal)
        return 0;
    Print("Class analysis finished; %d classes (out of %d) stored\n", stored, realClasses);
    Print("CPU time: %7.2f sec.\n", CPUTime() - start);
    std::fflush(stdout);
    context().loadGlobalAnomalies();
    context().keepTwoFormRows();
    CBraneCount = TripletCount = 0;
    countIntersectionPairs(IP, &CBraneCount, &TripletCount);
    Print("Number of candidate C-type branes: %d; Number of candidate triplets: %lld\n",
          CBraneCount, TripletCount);
    for (const int* t = S.TypeList.data(); *t != -1 && !stopSignal; t++) {
        initCountedVectorCollection(&SM_Profiles, ProfileRowSize, 100);
        analyseStandardModelType(*t);
    }
    return 0;
}

void analyseIntersectionPairs() {
    CBraneDone = TripletDone = 0;
    TypeStart = LastReport = CPUTime();
    WeakC = WeakOri = -1;
    // A Pati-Salam quartet takes d = a, so one stack a is enough; with a, b, c and d pre-selected
    // only their classes are analysed and the node of c holds that a alone.
    const int least = state().PrefType >= 10 ? 1 : 2;
    for (const auto& [key, p] : IP)
        if (p.size >= least && !stopSignal)
            analyseNode(&p);
}

} // namespace quartet
