// (S T^2 S) rows of an extended product from its factors. A row of the product's P read through
// its S costs a whole S matrix of the product; factor by factor it costs the product's size times
// the number of currents. The N=2 minimal blocks, too large for any sum over their fields, have
// S = A(l, l') B(m, m') C(s, s') on the label triples: the sum over the fields is half the sum
// over the triples with l + m + s even, which splits by the parities of l, m and s into sums over
// each label alone.
#include "tensor/FactorRows.h"

#include "lie/Smatrix.h"
#include "numeric/MathUtility.h"
#include "store/Storemanager.h"
#include "tensor/CosetInternal.h"
#include "tensor/FixedPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <unordered_map>

using namespace coset_internal;

namespace {

constexpr double Pi = std::numbers::pi;

Complex phase(double turns) {
    return std::polar(1.0, 2.0 * Pi * turns);
}

Complex tSquared(SpectrumData* sd, int y) {
    return phase(2.0 * SM_getLogT(sd, y));
}

// One factor's row at a fixed label, read at any label of the factor.
class FactorRow {
public:
    virtual ~FactorRow() = default;
    virtual Complex at(int y) const = 0;
};

class DenseRow : public FactorRow {
public:
    DenseRow(SpectrumData* sd, int x) { blockSTTSRowPlain(sd, x, row_); }
    Complex at(int y) const override { return row_[static_cast<std::size_t>(y)]; }

private:
    std::vector<Complex> row_;
};

// What the rows and columns of an N=2 minimal block share: exp(2 pi i j / M) and the rows of A,
// made on first use. A column is read for every boundary of a product.
struct MinimalTables {
    SpectrumData* sd;
    int rank, level;
    std::vector<Complex> turn;
    std::vector<std::vector<double>> a; // by l, empty until used
};
std::vector<MinimalTables> minimalTables;

MinimalTables& tablesOf(SpectrumData* sd) {
    for (MinimalTables& t : minimalTables)
        if (t.sd == sd && t.rank == sd->rank && t.level == sd->level)
            return t;
    const int M = 2 * sd->level + 4;
    MinimalTables t{sd, sd->rank, sd->level, {}, {}};
    for (int j = 0; j < M; j++)
        t.turn.push_back(phase(static_cast<double>(j) / M));
    t.a.resize(static_cast<std::size_t>(sd->level) + 1);
    minimalTables.push_back(std::move(t));
    return minimalTables.back();
}

const std::vector<double>& aRow(MinimalTables& t, int x) {
    std::vector<double>& row = t.a[static_cast<std::size_t>(x)];
    if (row.empty())
        for (int l = 0; l <= t.level; l++) {
            const int r1[3] = {l, 0, 0}, r2[3] = {x, 0, 0};
            double re = 0.0, im = 0.0;
            SDirect(MinimalModelType, t.rank, t.level, r1, r2, &re, &im);
            row.push_back(re);
        }
    return row;
}

// The N=2 minimal block at level k: S = A(l, l') exp(2 pi i m m' / M) exp(-i pi s s' / 2) with
// M = 2k + 4, A as the block computes it, and T^2 = T^2(0) exp(4 pi i h) with
// h = l(l+2)/2M - m^2/2M + s^2/8, well defined modulo 1/2 on every triple. The parity tables hold
// sum over l of one parity of A(x_l, l) T_l^2 A(l, l'), and likewise for m (mod M) and s (mod 4).
class MinimalRow : public FactorRow {
public:
    MinimalRow(SpectrumData* sd, int x) : sd_(sd), k_(sd->level), M_(2 * sd->level + 4) {
        const int* t = SM_getRep(sd, x);
        fillL(t[0]);
        fillM(t[1]);
        fillS(t[2]);
        vacuum_ = tSquared(sd, 0) * 0.5;
    }
    Complex at(int y) const override {
        const int* t = SM_getRep(sd_, y);
        return atTriple(t[0], mod(t[1], M_), mod(t[2], 4));
    }
    // At a triple with 0 <= m < M and 0 <= s < 4.
    Complex atTriple(int l, int m, int s) const {
        const auto L = static_cast<std::size_t>(l), Mi = static_cast<std::size_t>(m),
                   S = static_cast<std::size_t>(s);
        const Complex sum = l_[0][L] * (m_[0][Mi] * s_[0][S] + m_[1][Mi] * s_[1][S]) +
                            l_[1][L] * (m_[0][Mi] * s_[1][S] + m_[1][Mi] * s_[0][S]);
        return vacuum_ * sum;
    }
    // The two (m, s) parts of atTriple by (m, s), at 2 (4 m + s) and the next: a row reads every
    // label at every shift of the currents.
    void fillMSTable(std::vector<Complex>& table) const {
        table.resize(8 * static_cast<std::size_t>(M_));
        for (std::size_t m = 0; m < static_cast<std::size_t>(M_); m++)
            for (std::size_t s = 0; s < 4; s++) {
                table[2 * (4 * m + s)] = m_[0][m] * s_[0][s] + m_[1][m] * s_[1][s];
                table[2 * (4 * m + s) + 1] = m_[0][m] * s_[1][s] + m_[1][m] * s_[0][s];
            }
    }
    Complex lPart(int parity, int l) const {
        return l_[static_cast<std::size_t>(parity)][static_cast<std::size_t>(l)];
    }
    Complex vacuum() const { return vacuum_; }
    // The shifts of m and s by a current of the block, read off its image of the vacuum
    // (l_J, m_J, s_J): l_J = k reflects l, which the identification turns into shifts by k + 2
    // and 2. False when the block does not place the image.
    bool shiftOf(int current, int* m, int* s) const {
        const int J = SM_SimpleAction(sd_, current, 0);
        if (J < 0)
            return false;
        const int* t = SM_getRep(sd_, J);
        const bool reflects = t[0] == k_ && k_ != 0;
        *m = mod(t[1] + (reflects ? k_ + 2 : 0), M_);
        *s = mod(t[2] + (reflects ? 2 : 0), 4);
        return t[0] == 0 || reflects;
    }
    int modulus() const { return M_; }

private:
    // A(l1, l2) is row l2 of the block's table at l1.
    void fillL(int x) {
        MinimalTables& tables = tablesOf(sd_);
        const int n = k_ + 1;
        std::vector<Complex> left(static_cast<std::size_t>(n));
        for (int l = 0; l < n; l++)
            left[static_cast<std::size_t>(l)] = aRow(tables, l)[static_cast<std::size_t>(x)] *
                                                phase(static_cast<double>(l * (l + 2)) / M_);
        for (auto& v : l_)
            v.assign(static_cast<std::size_t>(n), 0.0);
        for (int l2 = 0; l2 < n; l2++) {
            const std::vector<double>& a = aRow(tables, l2);
            for (int l = 0; l < n; l++)
                l_[l % 2][static_cast<std::size_t>(l2)] +=
                    left[static_cast<std::size_t>(l)] * a[static_cast<std::size_t>(l)];
        }
    }
    // exp(2 pi i j / M) for j modulo M.
    Complex mPhase(long long j) const { return phase(static_cast<double>(j % M_) / M_); }
    void fillM(int x) {
        std::vector<Complex> left(static_cast<std::size_t>(M_)), turn(static_cast<std::size_t>(M_));
        for (int j = 0; j < M_; j++)
            turn[static_cast<std::size_t>(j)] = mPhase(j);
        for (int m = 0; m < M_; m++) {
            // exp(-4 pi i m^2 / 2M) = exp(-2 pi i m^2 / M), m^2 taken modulo M.
            const long long sq = (static_cast<long long>(m) * m) % M_;
            left[static_cast<std::size_t>(m)] =
                turn[static_cast<std::size_t>(mod(static_cast<int>(x * 1LL * m % M_), M_))] *
                std::conj(turn[static_cast<std::size_t>(sq)]);
        }
        for (auto& v : m_)
            v.assign(static_cast<std::size_t>(M_), 0.0);
        // m m2 modulo M by steps of m2: a row of the largest blocks (M near 2000) makes M^2 terms.
        for (int m2 = 0; m2 < M_; m2++) {
            Complex sums[2] = {0.0, 0.0};
            for (int m = 0, j = 0; m < M_; m++) {
                sums[m % 2] +=
                    left[static_cast<std::size_t>(m)] * turn[static_cast<std::size_t>(j)];
                j += m2;
                if (j >= M_)
                    j -= M_;
            }
            m_[0][static_cast<std::size_t>(m2)] = sums[0];
            m_[1][static_cast<std::size_t>(m2)] = sums[1];
        }
    }
    void fillS(int x) {
        for (auto& v : s_)
            v.fill(0.0);
        for (int s2 = 0; s2 < 4; s2++)
            for (int s = 0; s < 4; s++)
                s_[s % 2][static_cast<std::size_t>(s2)] += phase(-0.25 * mod(x * s, 4)) *
                                                           phase(0.25 * s * s) *
                                                           phase(-0.25 * (s * s2 % 4));
    }

    SpectrumData* sd_;
    int k_, M_;
    Complex vacuum_;
    std::array<std::vector<Complex>, 2> l_, m_;
    std::array<std::array<Complex, 4>, 2> s_{};
};

// S(y, x) of a block for every y, as the product's S reads it.
class DenseColumn : public FactorRow {
public:
    DenseColumn(SpectrumData* sd, int x) {
        column_.resize(static_cast<std::size_t>(sd->Nprimaries));
        for (int y = 0; y < sd->Nprimaries; y++)
            column_[static_cast<std::size_t>(y)] = factorS(sd, 1, y, x);
    }
    Complex at(int y) const override { return column_[static_cast<std::size_t>(y)]; }

private:
    std::vector<Complex> column_;
};

// S(y, x) of an N=2 minimal block from its three parts.
class MinimalColumn : public FactorRow {
public:
    MinimalColumn(SpectrumData* sd, int x) : sd_(sd), M_(2 * sd->level + 4) {
        const int* t = SM_getRep(sd, x);
        MinimalTables& tables = tablesOf(sd);
        l_ = &aRow(tables, t[0]);
        const int m = mod(t[1], M_);
        s_ = mod(t[2], 4);
        turn_.resize(static_cast<std::size_t>(M_));
        for (int j = 0; j < M_; j++)
            turn_[static_cast<std::size_t>(j)] =
                tables.turn[static_cast<std::size_t>(static_cast<long long>(j) * m % M_)];
    }
    Complex at(int y) const override {
        const int* t = SM_getRep(sd_, y);
        return atTriple(t[0], mod(t[1], M_), mod(t[2], 4));
    }
    // At a triple with 0 <= m < M and 0 <= s < 4.
    Complex atTriple(int l, int m, int s) const {
        static const Complex quarters[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        return (*l_)[static_cast<std::size_t>(l)] * turn_[static_cast<std::size_t>(m)] *
               quarters[(s * s_) & 3];
    }

private:
    SpectrumData* sd_;
    int M_, s_;
    const std::vector<double>* l_;
    std::vector<Complex> turn_; // exp(2 pi i m m_x / M) by m
};

bool isMinimal(SpectrumData* sd) {
    return sd->type == MinimalModelType && sd->permutation_order < 2 && SM_getRepSize(sd) >= 3;
}

std::unique_ptr<FactorRow> makeRow(SpectrumData* sd, int x, int maxPlain) {
    if (isMinimal(sd))
        return std::make_unique<MinimalRow>(sd, x);
    if (sd->Nprimaries > 0 && sd->Nprimaries <= maxPlain)
        return std::make_unique<DenseRow>(sd, x);
    return nullptr;
}

// Blocks up to this size get their rows from the plain sum over their fields.
constexpr int MaxPlainFields = 2000;

} // namespace

void blockSTTSRowPlain(SpectrumData* sd, int x, std::vector<Complex>& row) {
    const int n = sd->Nprimaries;
    std::vector<Complex> left(static_cast<std::size_t>(n));
    for (int z = 0; z < n; z++)
        left[static_cast<std::size_t>(z)] = factorS(sd, 1, x, z) * tSquared(sd, z);
    row.assign(static_cast<std::size_t>(n), 0.0);
    for (int y = 0; y < n; y++) {
        Complex sum = 0.0;
        for (int z = 0; z < n; z++)
            sum += left[static_cast<std::size_t>(z)] * factorS(sd, 1, z, y);
        row[static_cast<std::size_t>(y)] = sum;
    }
}

bool blockSTTSRow(SpectrumData* sd, int x, int maxPlain, std::vector<Complex>& row) {
    const std::unique_ptr<FactorRow> r = makeRow(sd, x, maxPlain);
    if (!r)
        return false;
    row.resize(static_cast<std::size_t>(sd->Nprimaries));
    for (int y = 0; y < sd->Nprimaries; y++)
        row[static_cast<std::size_t>(y)] = r->at(y);
    return true;
}

namespace {

// The currents of the product by their components: the distinct labels each factor's component
// takes, and per current the index of its component among them. A factor's row is then read once
// per component and field instead of once per current and field.
struct Components {
    std::vector<std::vector<int>> labels;
    std::vector<int> index; // current J, factor k at J * factors + k
};

Components componentsOf(TensorProduct* TP) {
    const int nf = TP->NTensor, G = rowCount(TP->ChiralAlgebra);
    Components c;
    c.labels.resize(static_cast<std::size_t>(nf));
    c.index.resize(static_cast<std::size_t>(G) * static_cast<std::size_t>(nf));
    for (int k = 0; k < nf; k++) {
        std::vector<int> seen;
        std::vector<int>& labels = c.labels[static_cast<std::size_t>(k)];
        for (int J = 0; J < G; J++) {
            const int x = rowOf(TP->ChiralAlgebra, J)[k];
            if (x >= static_cast<int>(seen.size()))
                seen.resize(static_cast<std::size_t>(x) + 1, -1);
            int& at = seen[static_cast<std::size_t>(x)];
            if (at < 0) {
                at = static_cast<int>(labels.size());
                labels.push_back(x);
            }
            c.index[static_cast<std::size_t>(J) * nf + k] = at;
        }
    }
    return c;
}

// The sum over the currents J of prod_k v_k(J_k), factor by factor. Split the factors at s into
// a head and a tail: the currents form blocks X_c x Y_c of their heads and tails (a subgroup of a
// product is a union of such blocks, one per coset of the currents with trivial tail), and the
// block of a current at s + 1 follows from its block at s and its part in factor s. The sum of
// the head products per block then passes from factor to factor: a few products per block and
// label instead of one per current and factor. Kept per product and generation.
struct CurrentChain {
    struct Step {
        int from, part, to;
    };
    const TensorProduct* TP = nullptr;
    int stamp = -1;
    bool usable = false;
    // The steps of a factor that end in one block of the split before it, in their order.
    struct Run {
        int from;
        std::size_t begin, end;
    };
    std::vector<int> blocks;              // per split 0..nf
    std::vector<std::vector<Step>> steps; // per factor, by block at the split before and part
    std::vector<std::vector<Run>> runs;   // per factor
};
CurrentChain currentChain;

int findRoot(std::vector<int>& parent, int x) {
    while (parent[static_cast<std::size_t>(x)] != x)
        x = parent[static_cast<std::size_t>(x)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
    return x;
}

// The block of every current at one split into blockOf; the number of blocks, or -1 when the
// heads and tails do not make whole blocks.
int blocksAtSplit(const Components& c, std::size_t nf, std::size_t G, std::size_t split,
                  std::vector<int>& blockOf) {
    std::map<std::vector<int>, int> heads, tails;
    std::vector<int> headOf(G), tailOf(G);
    for (std::size_t J = 0; J < G; J++) {
        const int* index = &c.index[J * nf];
        headOf[J] =
            heads.emplace(std::vector<int>(index, index + split), static_cast<int>(heads.size()))
                .first->second;
        tailOf[J] = tails
                        .emplace(std::vector<int>(index + split, index + nf),
                                 static_cast<int>(tails.size()))
                        .first->second;
    }
    const int nh = static_cast<int>(heads.size()), nt = static_cast<int>(tails.size());
    std::vector<int> parent(static_cast<std::size_t>(nh + nt));
    for (int x = 0; x < nh + nt; x++)
        parent[static_cast<std::size_t>(x)] = x;
    for (std::size_t J = 0; J < G; J++)
        parent[static_cast<std::size_t>(findRoot(parent, headOf[J]))] =
            findRoot(parent, nh + tailOf[J]);
    std::vector<int> id(static_cast<std::size_t>(nh + nt), -1);
    std::vector<long long> headCount, tailCount;
    int blocks = 0;
    for (int x = 0; x < nh + nt; x++) {
        int& b = id[static_cast<std::size_t>(findRoot(parent, x))];
        if (b < 0) {
            b = blocks++;
            headCount.push_back(0);
            tailCount.push_back(0);
        }
        (x < nh ? headCount : tailCount)[static_cast<std::size_t>(b)]++;
    }
    long long covered = 0;
    for (int b = 0; b < blocks; b++)
        covered += headCount[static_cast<std::size_t>(b)] * tailCount[static_cast<std::size_t>(b)];
    blockOf.resize(G);
    for (std::size_t J = 0; J < G; J++)
        blockOf[J] = id[static_cast<std::size_t>(findRoot(parent, headOf[J]))];
    return covered == static_cast<long long>(G) ? blocks : -1;
}

// The steps of every factor; false when the blocks do not follow from the parts as they must.
bool chainSteps(const Components& c, std::size_t nf, std::size_t G, CurrentChain& out) {
    std::vector<std::vector<int>> blockOf(nf + 1, std::vector<int>(G, 0));
    out.blocks.assign(nf + 1, 1);
    for (std::size_t s = 1; s < nf; s++) {
        out.blocks[s] = blocksAtSplit(c, nf, G, s, blockOf[s]);
        if (out.blocks[s] < 0)
            return false;
    }
    out.steps.assign(nf, {});
    for (std::size_t s = 0; s < nf; s++) {
        std::map<std::pair<int, int>, int> to;
        for (std::size_t J = 0; J < G; J++) {
            const std::pair<int, int> key{blockOf[s][J], c.index[J * nf + s]};
            const auto [it, added] = to.emplace(key, blockOf[s + 1][J]);
            if (!added && it->second != blockOf[s + 1][J])
                return false;
        }
        for (const auto& [key, b] : to)
            out.steps[s].push_back({key.first, key.second, b});
    }
    // Every current once: the heads of the last split are the currents.
    std::map<std::vector<int>, int> distinct;
    for (std::size_t J = 0; J < G; J++)
        distinct.emplace(std::vector<int>(&c.index[J * nf], &c.index[J * nf] + nf), 0);
    return distinct.size() == G;
}

// The chain of TP, usable when it takes fewer products than the plain sum.
const CurrentChain& chainOf(TensorProduct* TP, int stamp, const Components& c) {
    if (currentChain.TP == TP && currentChain.stamp == stamp)
        return currentChain;
    const auto nf = static_cast<std::size_t>(TP->NTensor);
    const auto G = static_cast<std::size_t>(rowCount(TP->ChiralAlgebra));
    CurrentChain chain;
    if (nf > 1 && chainSteps(c, nf, G, chain)) {
        std::size_t cost = 0;
        for (const auto& steps : chain.steps)
            cost += steps.size();
        chain.usable = cost < G * nf;
        for (const std::vector<CurrentChain::Step>& steps : chain.steps) {
            std::vector<CurrentChain::Run>& runs = chain.runs.emplace_back();
            for (std::size_t i = 0; i < steps.size(); i++)
                if (runs.empty() || runs.back().from != steps[i].from)
                    runs.push_back({steps[i].from, i, i + 1});
                else
                    runs.back().end = i + 1;
        }
    }
    chain.TP = TP;
    chain.stamp = stamp;
    currentChain = std::move(chain);
    return currentChain;
}

// The sums per block after factor k from those before it, x holding factor k's values.
void headStage(const CurrentChain& chain, std::size_t k, const Complex* x,
               std::vector<Complex>& now, std::vector<Complex>& next) {
    next.assign(static_cast<std::size_t>(chain.blocks[k + 1]), 0.0);
    for (const CurrentChain::Step& st : chain.steps[k])
        next[static_cast<std::size_t>(st.to)] +=
            now[static_cast<std::size_t>(st.from)] * x[static_cast<std::size_t>(st.part)];
    now.swap(next);
}

// The sum over the currents through the chain, from the factors' values at their labels.
Complex chainSum(const CurrentChain& chain, const std::vector<std::vector<Complex>>& values,
                 std::vector<Complex>& now, std::vector<Complex>& next) {
    now.assign(1, 1.0);
    for (std::size_t k = 0; k < chain.steps.size(); k++)
        headStage(chain, k, values[k].data(), now, next);
    return now[0];
}

// How a row through the chain meets in the middle: the head sums up to a split depend only on a
// field's labels there, the tail sums only on its other labels, so both are made once per
// combination met; the split is the one of fewest products, if any takes fewer than the chain
// at every field. The layout depends on the fields' labels alone: kept per product and
// generation with the chain.
constexpr std::size_t MaxKeptSums = std::size_t{1} << 20;
struct ChainLayout {
    const TensorProduct* TP = nullptr;
    int stamp = -1;
    bool fits = false;
    std::size_t split = 0;
    std::vector<std::vector<int>> carrier; // per factor, a field carrying each label met
    std::vector<int> idOf;                 // field b, factor k at b * nf + k: the label's number
    std::vector<int> headOf, tailOf;       // per field, its combination's number
    std::vector<int> headCarrier, tailCarrier;
    // The tails by their labels from the last factor down: consecutive tails share the sums of
    // the factors from redo + 1 on.
    std::vector<int> tailOrder, redo;
};
ChainLayout chainLayout;

// Numbers the labels each factor takes over the fields (labels as triples, field b and factor k
// at 3 (b nf + k)): idOf at b nf + k, and per factor a field carrying each label.
void numberLabels(const std::vector<int>& labels, std::size_t n, std::size_t nf,
                  std::vector<int>& idOf, std::vector<std::vector<int>>& carrier) {
    std::vector<std::unordered_map<std::uint64_t, int>> ids(nf);
    carrier.assign(nf, {});
    idOf.assign(n * nf, 0);
    for (std::size_t b = 0; b < n; b++)
        for (std::size_t k = 0; k < nf; k++) {
            const int* t = &labels[3 * (b * nf + k)];
            const std::uint64_t key = (static_cast<std::uint64_t>(t[0]) << 32) |
                                      (static_cast<std::uint64_t>(t[1]) << 2) |
                                      static_cast<std::uint64_t>(t[2]);
            const auto [it, added] = ids[k].emplace(key, static_cast<int>(carrier[k].size()));
            if (added)
                carrier[k].push_back(static_cast<int>(b));
            idOf[b * nf + k] = it->second;
        }
}

// The last factor's labels go by their first label (l of an N=2 minimal factor), whose values
// a row shares.
void orderTails(ChainLayout& L, const std::vector<int>& labels, std::size_t nf) {
    auto id = [&](int t, std::size_t k) {
        return L
            .idOf[static_cast<std::size_t>(L.tailCarrier[static_cast<std::size_t>(t)]) * nf + k];
    };
    auto first = [&](int t) {
        return labels[3 *
                      (static_cast<std::size_t>(L.tailCarrier[static_cast<std::size_t>(t)]) * nf +
                       nf - 1)];
    };
    L.tailOrder.resize(L.tailCarrier.size());
    for (std::size_t t = 0; t < L.tailOrder.size(); t++)
        L.tailOrder[t] = static_cast<int>(t);
    std::sort(L.tailOrder.begin(), L.tailOrder.end(), [&](int x, int y) {
        if (first(x) != first(y))
            return first(x) < first(y);
        for (std::size_t k = nf; k-- > L.split;)
            if (id(x, k) != id(y, k))
                return id(x, k) < id(y, k);
        return false;
    });
    L.redo.assign(L.tailOrder.size(), static_cast<int>(nf) - 1);
    for (std::size_t i = 1; i < L.tailOrder.size(); i++) {
        std::size_t k = nf - 1;
        while (k > L.split && id(L.tailOrder[i], k) == id(L.tailOrder[i - 1], k))
            k--;
        L.redo[i] = static_cast<int>(k);
    }
}

const ChainLayout& layoutOf(TensorProduct* TP, int stamp, const CurrentChain& chain,
                            const std::vector<int>& labels, int N) {
    ChainLayout& L = chainLayout;
    if (L.TP == TP && L.stamp == stamp)
        return L;
    L = ChainLayout{};
    L.TP = TP;
    L.stamp = stamp;
    const std::size_t nf = chain.steps.size(), n = static_cast<std::size_t>(N);
    numberLabels(labels, n, nf, L.idOf, L.carrier);
    // The combination of labels of factors [from, to) of field b as one word.
    std::vector<std::uint64_t> radix(nf + 1, 1);
    for (std::size_t k = 0; k < nf; k++) {
        const std::uint64_t count = std::max<std::size_t>(L.carrier[k].size(), 1);
        if (radix[k] > (std::uint64_t{1} << 62) / count)
            return L;
        radix[k + 1] = radix[k] * count;
    }
    auto word = [&](std::size_t b, std::size_t from, std::size_t to) {
        std::uint64_t w = 0;
        for (std::size_t k = from; k < to; k++)
            w += radix[k] * static_cast<std::uint64_t>(L.idOf[b * nf + k]);
        return w;
    };
    std::vector<std::size_t> steps(nf + 1, 0); // steps of the factors below k
    for (std::size_t k = 0; k < nf; k++)
        steps[k + 1] = steps[k] + chain.steps[k].size();
    // Against every field passing through all steps.
    std::size_t best = n * steps[nf];
    for (std::size_t s = 1; s < nf; s++) {
        std::unordered_map<std::uint64_t, int> heads, tails;
        for (std::size_t b = 0; b < n; b++) {
            heads.emplace(word(b, 0, s), 0);
            tails.emplace(word(b, s, nf), 0);
        }
        const std::size_t cost = heads.size() * steps[s] + tails.size() * (steps[nf] - steps[s]) +
                                 n * static_cast<std::size_t>(chain.blocks[s]);
        // The sums kept for a row must stay in the caches' reach.
        const std::size_t kept =
            (heads.size() + tails.size()) * static_cast<std::size_t>(chain.blocks[s]);
        if (cost < best && kept <= MaxKeptSums) {
            best = cost;
            L.split = s;
        }
    }
    if (L.split == 0)
        return L;
    std::unordered_map<std::uint64_t, int> heads, tails;
    L.headOf.assign(n, 0);
    L.tailOf.assign(n, 0);
    for (std::size_t b = 0; b < n; b++) {
        const auto [h, newHead] =
            heads.emplace(word(b, 0, L.split), static_cast<int>(L.headCarrier.size()));
        if (newHead)
            L.headCarrier.push_back(static_cast<int>(b));
        const auto [t, newTail] =
            tails.emplace(word(b, L.split, nf), static_cast<int>(L.tailCarrier.size()));
        if (newTail)
            L.tailCarrier.push_back(static_cast<int>(b));
        L.headOf[b] = h->second;
        L.tailOf[b] = t->second;
    }
    orderTails(L, labels, nf);
    L.fits = true;
    return L;
}

// x y as the compiler's complex product forms it, without its check for infinities: the chain's
// values are finite.
inline Complex times(Complex x, Complex y) {
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

// One factor's step of a tail pass: next(from) = sum of x(part) now(to) over the factor's steps, in
// their order. Two blocks at a time, each sum in its own order, so that the additions of one wait
// less on each other. The plain form, which the paired lanes below must equal to the last bit.
void tailStagePlain(const std::vector<CurrentChain::Step>& steps,
                    const std::vector<CurrentChain::Run>& runs, const Complex* x,
                    const Complex* now, Complex* next, std::size_t width) {
    std::fill(next, next + width, Complex(0.0));
    const CurrentChain::Step* st = steps.data();
    std::size_t r = 0;
    for (; r + 1 < runs.size(); r += 2) {
        const CurrentChain::Run &a = runs[r], &b = runs[r + 1];
        const std::size_t n = std::min(a.end - a.begin, b.end - b.begin);
        Complex sa = 0.0, sb = 0.0;
        for (std::size_t i = 0; i < n; i++) {
            const CurrentChain::Step &u = st[a.begin + i], &v = st[b.begin + i];
            sa += times(x[u.part], now[u.to]);
            sb += times(x[v.part], now[v.to]);
        }
        for (std::size_t i = a.begin + n; i < a.end; i++)
            sa += times(x[st[i].part], now[st[i].to]);
        for (std::size_t i = b.begin + n; i < b.end; i++)
            sb += times(x[st[i].part], now[st[i].to]);
        next[a.from] = sa;
        next[b.from] = sb;
    }
    if (r < runs.size()) {
        Complex sum = 0.0;
        for (std::size_t i = runs[r].begin; i < runs[r].end; i++)
            sum += times(x[st[i].part], now[st[i].to]);
        next[runs[r].from] = sum;
    }
}

// A complex number as two lanes (re, im).
using Lanes = double __attribute__((vector_size(16)));
using LaneIndex = long long __attribute__((vector_size(16)));

Lanes lanesOf(const Complex& z) {
    Lanes v;
    std::memcpy(&v, &z, sizeof v);
    return v;
}

// A factor's value x as (re x, re x) and (-im x, im x): x y is then (re x) y + (-im x)(im y, re y)
// lane by lane, the products and the sums of times() (adding -(u v) is subtracting u v).
struct SplitValue {
    Lanes re, im;
};

Lanes timesSplit(const SplitValue& x, Lanes y) {
    return x.re * y + x.im * __builtin_shuffle(y, LaneIndex{1, 0});
}

bool plainRowPasses = false;
// A minimal factor's values at one l are made whole when they are at most this many calls' reads.
std::size_t wholeTableReads = 1;

// tailStagePlain with the factor's values split once per pass: a value serves several blocks.
void tailStage(const std::vector<CurrentChain::Step>& steps,
               const std::vector<CurrentChain::Run>& runs, const Complex* x, std::size_t parts,
               const Complex* now, Complex* next, std::size_t width,
               std::vector<SplitValue>& split) {
    if (plainRowPasses) {
        tailStagePlain(steps, runs, x, now, next, width);
        return;
    }
    std::fill(next, next + width, Complex(0.0));
    split.resize(parts);
    for (std::size_t p = 0; p < parts; p++)
        split[p] = {Lanes{x[p].real(), x[p].real()}, Lanes{-x[p].imag(), x[p].imag()}};
    const SplitValue* xs = split.data();
    const CurrentChain::Step* st = steps.data();
    auto store = [next](int from, Lanes sum) { next[from] = Complex(sum[0], sum[1]); };
    std::size_t r = 0;
    for (; r + 1 < runs.size(); r += 2) {
        const CurrentChain::Run &a = runs[r], &b = runs[r + 1];
        const std::size_t n = std::min(a.end - a.begin, b.end - b.begin);
        Lanes sa{0.0, 0.0}, sb{0.0, 0.0};
        for (std::size_t i = 0; i < n; i++) {
            const CurrentChain::Step &u = st[a.begin + i], &v = st[b.begin + i];
            sa += timesSplit(xs[u.part], lanesOf(now[u.to]));
            sb += timesSplit(xs[v.part], lanesOf(now[v.to]));
        }
        for (std::size_t i = a.begin + n; i < a.end; i++)
            sa += timesSplit(xs[st[i].part], lanesOf(now[st[i].to]));
        for (std::size_t i = b.begin + n; i < b.end; i++)
            sb += timesSplit(xs[st[i].part], lanesOf(now[st[i].to]));
        store(a.from, sa);
        store(b.from, sb);
    }
    if (r < runs.size()) {
        Lanes sum{0.0, 0.0};
        for (std::size_t i = runs[r].begin; i < runs[r].end; i++)
            sum += timesSplit(xs[st[i].part], lanesOf(now[st[i].to]));
        store(runs[r].from, sum);
    }
}

// The last factor's step, from the sums 1 past it: x(part) 1 differs from x(part) only in the
// sign of a zero part, which no sum begun at +0 keeps (+0 + -0 = +0, and a sum cancelled to
// zero is +0 again), so the values are added as they are.
void lastTailStage(const std::vector<CurrentChain::Step>& steps,
                   const std::vector<CurrentChain::Run>& runs, const Complex* x, Complex* next,
                   std::size_t width) {
    std::fill(next, next + width, Complex(0.0));
    const CurrentChain::Step* st = steps.data();
    for (const CurrentChain::Run& run : runs) {
        Lanes sum{0.0, 0.0};
        for (std::size_t i = run.begin; i < run.end; i++)
            sum += lanesOf(x[st[i].part]);
        next[run.from] = Complex(sum[0], sum[1]);
    }
}

// The factors' values of a row at the labels met, and the sums on the way, kept from row to row
// so that a row allocates nothing large. A factor's values are kept per label while they fit;
// else they are made where a pass needs them, once per label for the last factor.
struct ChainScratch {
    std::vector<std::vector<Complex>> values, made; // per factor
    std::vector<std::vector<int>> madeFor;          // per factor and label: the row that made them
    std::vector<std::vector<Complex>> level;        // per split: a tail's sums there
    std::vector<Complex> headSums, tailSums, now, next;
    std::vector<SplitValue> split;
    int row = 0;
};
ChainScratch chainScratch;
std::size_t maxKeptValues = std::size_t{1} << 21;

// The row through the chain and its layout; values(k, b, out) gives factor k's values at field b's
// label, one per part. False when a value could not be read.
template <class Values>
bool chainRow(const CurrentChain& chain, const ChainLayout& L,
              const std::vector<std::size_t>& parts, Values values, std::vector<Complex>& out) {
    const std::size_t nf = chain.steps.size(), split = L.split;
    ChainScratch& S = chainScratch;
    S.row++;
    S.values.resize(nf);
    S.made.resize(nf);
    S.madeFor.resize(nf);
    for (std::size_t k = 0; k < nf; k++) {
        const std::size_t labels = L.carrier[k].size();
        if (labels * parts[k] <= maxKeptValues) {
            S.made[k].resize(labels * parts[k]);
            S.madeFor[k].resize(labels, 0);
        } else {
            S.values[k].resize(parts[k]);
            S.madeFor[k].clear();
        }
    }
    bool failed = false;
    auto at = [&](std::size_t k, int b) -> const Complex* {
        if (S.madeFor[k].empty()) {
            failed = failed || !values(k, b, S.values[k].data());
            return S.values[k].data();
        }
        const auto id = static_cast<std::size_t>(L.idOf[static_cast<std::size_t>(b) * nf + k]);
        Complex* x = &S.made[k][id * parts[k]];
        if (S.madeFor[k][id] != S.row) {
            S.madeFor[k][id] = S.row;
            failed = failed || !values(k, b, x);
        }
        return x;
    };
    const auto width = static_cast<std::size_t>(chain.blocks[split]);
    S.headSums.assign(L.headCarrier.size() * width, 0.0);
    S.tailSums.resize(L.tailCarrier.size() * width);
    std::vector<Complex>&now = S.now, &next = S.next;
    for (std::size_t h = 0; h < L.headCarrier.size(); h++) {
        now.assign(1, 1.0);
        for (std::size_t k = 0; k < split; k++)
            headStage(chain, k, at(k, L.headCarrier[h]), now, next);
        std::copy(now.begin(), now.end(), S.headSums.begin() + static_cast<long>(h * width));
    }
    // Tail by tail in the order of their labels from the last factor down, each factor's sums
    // made afresh only where the tail's labels from it on change.
    S.level.resize(nf + 1);
    S.level[nf].assign(1, 1.0);
    for (std::size_t k = split; k < nf; k++)
        S.level[k].resize(static_cast<std::size_t>(chain.blocks[k]));
    for (std::size_t i = 0; i < L.tailOrder.size(); i++) {
        const auto t = static_cast<std::size_t>(L.tailOrder[i]);
        for (auto k = static_cast<std::size_t>(L.redo[i]) + 1; k-- > split;) {
            const Complex* x = at(k, L.tailCarrier[t]);
            if (k + 1 == nf && !plainRowPasses)
                lastTailStage(chain.steps[k], chain.runs[k], x, S.level[k].data(),
                              S.level[k].size());
            else
                tailStage(chain.steps[k], chain.runs[k], x, parts[k], S.level[k + 1].data(),
                          S.level[k].data(), S.level[k].size(), S.split);
        }
        std::copy(S.level[split].begin(), S.level[split].end(),
                  S.tailSums.begin() + static_cast<long>(t * width));
    }
    if (failed)
        return false;
    for (std::size_t b = 0; b < out.size(); b++) {
        Complex sum = 0.0;
        const Complex* hs = &S.headSums[static_cast<std::size_t>(L.headOf[b]) * width];
        const Complex* ts = &S.tailSums[static_cast<std::size_t>(L.tailOf[b]) * width];
        for (std::size_t c = 0; c < width; c++)
            sum += hs[c] * ts[c];
        out[b] = sum;
    }
    return true;
}

} // namespace

namespace {

// Every field's labels in each factor, as triples (label, 0, 0), or (l, m mod M, s mod 4) in an
// N=2 minimal factor: a column of S is read for every boundary. Kept per product and generation.
struct FieldLabels {
    const TensorProduct* TP = nullptr;
    int stamp = -1;
    std::vector<int> triples; // field x, factor k at 3 * (x * factors + k)
};
FieldLabels fieldLabels;

const std::vector<int>& labelsOf(TensorProduct* TP, int stamp) {
    const int N = TP->TensorSpectrum->Nfill, nf = TP->NTensor;
    const auto size = 3 * static_cast<std::size_t>(N) * static_cast<std::size_t>(nf);
    if (fieldLabels.TP == TP && fieldLabels.stamp == stamp && fieldLabels.triples.size() == size)
        return fieldLabels.triples;
    fieldLabels.TP = TP;
    fieldLabels.stamp = stamp;
    std::vector<int>& t = fieldLabels.triples;
    t.assign(size, 0);
    for (int x = 0; x < N; x++) {
        const int* fx = TensorField(TP, x);
        for (int k = 0; k < nf; k++) {
            int* out = &t[3 * (static_cast<std::size_t>(x) * nf + k)];
            SpectrumData* sd = factor(TP, k);
            out[0] = fx[k];
            if (!isMinimal(sd))
                continue;
            const int* r = SM_getRep(sd, fx[k]);
            out[0] = r[0];
            out[1] = mod(r[1], 2 * sd->level + 4);
            out[2] = mod(r[2], 4);
        }
    }
    return t;
}

} // namespace

namespace {

// A minimal factor's values of a row at one l, by shifted (m, s); madeIn marks those made since
// l was last set.
struct ValuesOfL {
    int l = -1, row = -1;
    unsigned generation = 0;
    std::vector<Complex> value;
    std::vector<unsigned> madeIn;
};
int rowsMade = 0;

std::vector<ValuesOfL>& valuesOfL(std::size_t factors) {
    static std::vector<ValuesOfL> kept;
    kept.resize(factors);
    return kept;
}

// Per factor the table of a minimal factor's (m, s) parts, kept from row to row.
std::vector<std::vector<Complex>>& msPartTables(std::size_t factors) {
    static std::vector<std::vector<Complex>> tables;
    tables.resize(factors);
    return tables;
}

} // namespace

bool setPlainRowPasses(bool plain, std::size_t wholeReads) {
    std::swap(plain, plainRowPasses);
    wholeTableReads = wholeReads;
    return plain;
}

std::size_t setKeptFactorValues(std::size_t bound) {
    std::swap(bound, maxKeptValues);
    return bound;
}

bool productSTTSRow(TensorProduct* TP, int a, int stamp, std::vector<Complex>& row) {
    const FPType* Ta = TP->Stabilizers[a];
    if (Ta->stab_order != 1)
        return false;
    const int nf = TP->NTensor;
    const auto factors = static_cast<std::size_t>(nf);
    const int* fa = TensorField(TP, a);
    std::vector<std::unique_ptr<MinimalRow>> minimal(factors);
    std::vector<std::unique_ptr<FactorRow>> dense(factors);
    for (int k = 0; k < nf; k++) {
        SpectrumData* sd = factor(TP, k);
        const auto at = static_cast<std::size_t>(k);
        if (isMinimal(sd))
            minimal[at] = std::make_unique<MinimalRow>(sd, fa[k]);
        else if (sd->Nprimaries > 0 && sd->Nprimaries <= MaxPlainFields)
            dense[at] = std::make_unique<DenseRow>(sd, fa[k]);
        else
            return false;
    }
    const Components c = componentsOf(TP);
    // The shifts of m (modulo M) and of s (modulo 4) by each minimal factor's current labels.
    std::vector<std::vector<std::array<int, 2>>> shifts(factors);
    for (std::size_t k = 0; k < factors; k++)
        if (minimal[k])
            for (int x : c.labels[k]) {
                std::array<int, 2> ms{};
                if (!minimal[k]->shiftOf(x, &ms[0], &ms[1]))
                    return false;
                shifts[k].push_back(ms);
            }
    const std::vector<int>& labels = labelsOf(TP, stamp);
    const int N = TP->TensorSpectrum->Nfill;
    const std::size_t G = static_cast<std::size_t>(rowCount(TP->ChiralAlgebra));
    // Per factor the values at its current labels.
    std::vector<std::vector<Complex>> values(factors);
    std::vector<Complex> out(static_cast<std::size_t>(N));
    const CurrentChain& chain = chainOf(TP, stamp, c);
    std::vector<Complex> now, next;
    // The (m, s) parts of each minimal factor by shifted label.
    std::vector<std::vector<Complex>>& msTables = msPartTables(factors);
    for (std::size_t k = 0; k < factors; k++)
        if (minimal[k])
            minimal[k]->fillMSTable(msTables[k]);
    std::vector<ValuesOfL>& keptByL = valuesOfL(factors);
    const int rowNumber = ++rowsMade;
    // Factor k's values at the current labels at field b, denominator factors conjugated.
    auto valuesInto = [&](std::size_t k, int b, Complex* out) {
        const int* t = &labels[3 * (static_cast<std::size_t>(b) * factors + k)];
        const std::vector<int>& currents = c.labels[k];
        const std::size_t n = currents.size();
        const double conj = signOf(TP, static_cast<int>(k)) == 1 ? 1.0 : -1.0;
        if (minimal[k]) {
            const MinimalRow& r = *minimal[k];
            const int M = r.modulus();
            const Complex l0 = r.lPart(0, t[0]), l1 = r.lPart(1, t[0]), vacuum = r.vacuum();
            const Complex* table = msTables[k].data();
            // A value depends on l and the shifted (m, s) alone: kept while l stays.
            ValuesOfL& kept = keptByL[k];
            auto make = [&](std::size_t at) {
                const Complex v =
                    times(vacuum, times(l0, table[2 * at]) + times(l1, table[2 * at + 1]));
                return Complex(v.real(), conj * v.imag());
            };
            auto shifted = [&](std::size_t x) {
                const int m = t[1] + shifts[k][x][0];
                return static_cast<std::size_t>(4 * (m >= M ? m - M : m) +
                                                ((t[2] + shifts[k][x][1]) & 3));
            };
            const std::size_t size = 4 * static_cast<std::size_t>(M);
            const bool whole = !plainRowPasses && size <= n * wholeTableReads;
            if (kept.l != t[0] || kept.row != rowNumber) {
                kept.l = t[0];
                kept.row = rowNumber;
                if (kept.madeIn.size() != size || ++kept.generation == 0) {
                    kept.value.resize(size);
                    kept.madeIn.assign(size, 0);
                    kept.generation = 1;
                }
                // A table no larger than one call's reads is made whole at once: the labels
                // sharing l then read it without a check per value.
                if (whole)
                    for (std::size_t at = 0; at < size; at++)
                        kept.value[at] = make(at);
            }
            if (whole) {
                for (std::size_t x = 0; x < n; x++)
                    out[x] = kept.value[shifted(x)];
                return true;
            }
            for (std::size_t x = 0; x < n; x++) {
                const std::size_t at = shifted(x);
                if (kept.madeIn[at] != kept.generation) {
                    kept.value[at] = make(at);
                    kept.madeIn[at] = kept.generation;
                }
                out[x] = kept.value[at];
            }
            return true;
        }
        const int* fb = TensorField(TP, b);
        SpectrumData* sd = factor(TP, static_cast<int>(k));
        for (std::size_t x = 0; x < n; x++) {
            const int y = currents[x] == 0 ? fb[k] : simpleAction(sd, currents[x], fb[k]);
            if (y < 0)
                return false;
            const Complex v = dense[k]->at(y);
            out[x] = Complex(v.real(), conj * v.imag());
        }
        return true;
    };
    const ChainLayout* layout = chain.usable ? &layoutOf(TP, stamp, chain, labels, N) : nullptr;
    if (layout && layout->fits) {
        std::vector<std::size_t> parts(factors);
        for (std::size_t k = 0; k < factors; k++)
            parts[k] = c.labels[k].size();
        if (!chainRow(chain, *layout, parts, valuesInto, out))
            return false;
    } else {
        for (int b = 0; b < N; b++) {
            for (std::size_t k = 0; k < factors; k++) {
                values[k].resize(c.labels[k].size());
                if (!valuesInto(k, b, values[k].data()))
                    return false;
            }
            if (chain.usable) {
                out[static_cast<std::size_t>(b)] = chainSum(chain, values, now, next);
                continue;
            }
            double sr = 0.0, si = 0.0;
            const int* index = c.index.data();
            for (std::size_t J = 0; J < G; J++, index += nf) {
                const Complex x0 = values[0][static_cast<std::size_t>(index[0])];
                double xr = x0.real(), xi = x0.imag();
                for (std::size_t k = 1; k < factors; k++) {
                    const Complex y = values[k][static_cast<std::size_t>(index[k])];
                    const double r = xr * y.real() - xi * y.imag();
                    xi = xr * y.imag() + xi * y.real();
                    xr = r;
                }
                sr += xr;
                si += xi;
            }
            out[static_cast<std::size_t>(b)] = Complex(sr, si);
        }
    }
    for (int b = 0; b < N; b++) {
        const FPType* Tb = TP->Stabilizers[b];
        out[static_cast<std::size_t>(b)] /= static_cast<double>(Tb->dg->Order * Tb->mult);
    }
    row.swap(out);
    return true;
}

namespace {

// The fields' labels numbered per factor and their prefixes: a column's product over the factors
// is made once per prefix of labels met, since only a few take the first factors' labels.
// Kept per product and generation.
struct FieldPrefixes {
    const TensorProduct* TP = nullptr;
    int stamp = -1;
    std::vector<int> idOf;
    std::vector<std::vector<int>> carrier;
    // By length j >= 1: each prefix of j labels as its prefix of j - 1 and its label in factor
    // j - 1.
    std::vector<std::vector<std::pair<int, int>>> prefixes;
    std::vector<int> longest; // per field, its prefix without the last factor
    // Per field, the column's normalisation |G| / (|U| mult): read through the field's stabilizer
    // record, it cost a pointer chase and a division per element of every column.
    std::vector<double> scale;
};
FieldPrefixes fieldPrefixes;

const FieldPrefixes& prefixesOf(TensorProduct* TP, int stamp) {
    FieldPrefixes& P = fieldPrefixes;
    if (P.TP == TP && P.stamp == stamp)
        return P;
    const auto nf = static_cast<std::size_t>(TP->NTensor);
    const auto n = static_cast<std::size_t>(TP->TensorSpectrum->Nfill);
    P = FieldPrefixes{};
    P.TP = TP;
    P.stamp = stamp;
    numberLabels(labelsOf(TP, stamp), n, nf, P.idOf, P.carrier);
    P.prefixes.resize(std::max<std::size_t>(nf, 1));
    P.longest.assign(n, 0);
    for (std::size_t j = 1; j < nf; j++) {
        std::unordered_map<std::uint64_t, int> seen;
        for (std::size_t x = 0; x < n; x++) {
            const std::pair<int, int> key{P.longest[x], P.idOf[x * nf + j - 1]};
            const auto [it, added] = seen.emplace((static_cast<std::uint64_t>(key.first) << 32) |
                                                      static_cast<std::uint32_t>(key.second),
                                                  static_cast<int>(P.prefixes[j].size()));
            if (added)
                P.prefixes[j].push_back(key);
            P.longest[x] = it->second;
        }
    }
    const double G = rowCount(TP->ChiralAlgebra);
    P.scale.resize(n);
    for (std::size_t x = 0; x < n; x++) {
        const FPType* Tx = TP->Stabilizers[x];
        P.scale[x] = G / (Tx->dg->Order * Tx->mult);
    }
    return P;
}

} // namespace

bool productSColumn(TensorProduct* TP, int f, int stamp, std::vector<Complex>& column) {
    const FPType* Tf = TP->Stabilizers[f];
    if (Tf->stab_order != 1)
        return false;
    const int nf = TP->NTensor;
    if (nf < 1)
        return false;
    const auto factors = static_cast<std::size_t>(nf);
    const int* ff = TensorField(TP, f);
    std::vector<std::unique_ptr<MinimalColumn>> minimal(factors);
    std::vector<std::unique_ptr<FactorRow>> dense(factors);
    for (int k = 0; k < nf; k++) {
        SpectrumData* sd = factor(TP, k);
        if (isMinimal(sd))
            minimal[static_cast<std::size_t>(k)] = std::make_unique<MinimalColumn>(sd, ff[k]);
        else if (sd->Nprimaries > 0 && sd->Nprimaries <= MaxPlainFields)
            dense[static_cast<std::size_t>(k)] = std::make_unique<DenseColumn>(sd, ff[k]);
        else
            return false;
    }
    const std::vector<int>& labels = labelsOf(TP, stamp);
    const FieldPrefixes& P = prefixesOf(TP, stamp);
    const int N = TP->TensorSpectrum->Nfill;
    // Per factor its value at each label met; then the products 1 v_0 v_1 ... per prefix, in the
    // order the product over the factors takes.
    static std::vector<std::vector<Complex>> values;
    static std::vector<Complex> now, next;
    values.resize(factors);
    for (std::size_t k = 0; k < factors; k++) {
        values[k].resize(P.carrier[k].size());
        for (std::size_t id = 0; id < P.carrier[k].size(); id++) {
            const int* t = &labels[3 * (static_cast<std::size_t>(P.carrier[k][id]) * factors + k)];
            const Complex v =
                minimal[k] ? minimal[k]->atTriple(t[0], t[1], t[2]) : dense[k]->at(t[0]);
            values[k][id] = signOf(TP, static_cast<int>(k)) == 1 ? v : std::conj(v);
        }
    }
    now.assign(1, 1.0);
    for (std::size_t j = 1; j < factors; j++) {
        next.resize(P.prefixes[j].size());
        for (std::size_t p = 0; p < next.size(); p++) {
            const auto [shorter, id] = P.prefixes[j][p];
            next[p] = now[static_cast<std::size_t>(shorter)];
            next[p] *= values[j - 1][static_cast<std::size_t>(id)];
        }
        now.swap(next);
    }
    column.resize(static_cast<std::size_t>(N));
    const std::vector<Complex>& last = values[factors - 1];
    for (std::size_t x = 0; x < column.size(); x++) {
        Complex s = now[static_cast<std::size_t>(P.longest[x])];
        s *= last[static_cast<std::size_t>(P.idOf[x * factors + factors - 1])];
        column[x] = s * P.scale[x];
    }
    return true;
}
