// With a simple-current group G, every field is J n for an orbit start n, and
//   S(a, J n) = w^(q_a(J)) S(a, n),   T_(J n) = T_n tau_J w^(-q_n(J)),   q_(J n) = q_n + d_J,
// w = exp(2 pi i / G), q_x the charges of x (a character of G), tau_J = T_(J 0) / T_0 and d_J the
// charges of the current J itself. A sum over all fields k becomes a sum over orbit starts n of
// a sum over J, which the characters do in closed form: for i = K a and j = K' c,
//   sum_k S(i,k) T_k S(k,j)      = sum_cl w^(cl(g)) F(q_a + q_c - cl + d_g) Y_ac(cl),  g = K K',
//   sum_k S(i,k) conj S(j,k)     = G [q_a - q_c + d_g = 0] sum_cl w^(cl(g)) Z_ac(cl),  g = K/K',
// with F(psi) = sum_J tau_J w^(psi(J)), and over the orbit starts n of charges cl
//   Y_ac(cl) = sum_n S(a,n) S(c,n) T_n / |stabiliser of n|,
//   Z_ac(cl) = sum_n S(a,n) conj S(c,n) / |stabiliser of n|.
// The orbit-start products cost L^3 for L orbits instead of L^2 N; everything the closed forms
// take for granted is first checked on the theory's own tables.
#include "modular/ModularChecksOrbits.h"

#include "base/Terminal.h"
#include "modular/Modular.h"
#include "modular/VerlindeKernel.h"
#include "numeric/MathUtility.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <set>

namespace modular_internal {
namespace {

using Complex = std::complex<double>;

// How far T and S may stray from what the currents make them before the closed forms are not
// used: rounding of the weights and of S, far below the 1e-5 the identities are judged by.
constexpr double StructureTolerance = 1e-11;

Complex turn(double x) {
    return std::polar(1.0, 2.0 * std::numbers::pi * x);
}

const int* chargesOf(int x) {
    return getOrbitInfo(x)->charge;
}

// The characters of G that the charges of the fields generate, numbered, with their sums.
class Characters {
public:
    // False when the charges are no characters (not additive) or generate more than G, or when
    // stopped (*stopped is then set). Each generator, each character found and each character
    // summed with all others is a step of progress.
    bool build(int G, const int* mult, const std::vector<const int*>& generators,
               LoopProgress& progress, bool* stopped) {
        G_ = G;
        for (const int* q : generators) {
            if ((*stopped = progress.step()))
                return false;
            for (int J = 0; J < G; J++)
                for (int K = 0; K < G; K++)
                    if (q[mult[J * G + K]] != (q[J] + q[K]) % G)
                        return false;
        }
        vectors_.assign(1, std::vector<int>(G, 0));
        numbers_.clear();
        numbers_.emplace(vectors_[0], 0);
        for (std::size_t next = 0; next < vectors_.size(); next++) {
            if ((*stopped = progress.step()))
                return false;
            for (const int* q : generators) {
                std::vector<int> v(vectors_[next]);
                for (int J = 0; J < G; J++)
                    v[J] = (v[J] + q[J]) % G;
                if (numbers_.emplace(v, static_cast<int>(vectors_.size())).second)
                    vectors_.push_back(v);
                if (static_cast<int>(vectors_.size()) > G)
                    return false;
            }
        }
        const int C = count();
        sum_.assign(static_cast<std::size_t>(C) * C, 0);
        negative_.assign(C, 0);
        std::vector<int> v(G);
        for (int x = 0; x < C; x++) {
            if ((*stopped = progress.step()))
                return false;
            for (int y = 0; y < C; y++) {
                for (int J = 0; J < G; J++)
                    v[J] = (vectors_[x][J] + vectors_[y][J]) % G;
                const int s = numbers_.at(v);
                sum_[static_cast<std::size_t>(x) * C + y] = s;
                if (s == 0)
                    negative_[x] = y;
            }
        }
        return true;
    }
    int count() const { return static_cast<int>(vectors_.size()); }
    int of(const int* q) const { return numbers_.at(std::vector<int>(q, q + G_)); }
    int value(int x, int J) const { return vectors_[x][J]; }
    int sum(int x, int y) const { return sum_[static_cast<std::size_t>(x) * count() + y]; }
    int difference(int x, int y) const { return sum(x, negative_[y]); }

private:
    int G_ = 1;
    std::vector<std::vector<int>> vectors_;
    std::map<std::vector<int>, int> numbers_;
    std::vector<int> sum_, negative_;
};

using Failures = std::map<std::pair<int, int>, FailingPair>;

class CharacterSums {
public:
    CharacterSums(const FusionColumns& t, const std::vector<double>& logT)
        : t_(t), logT_(logT), N_(static_cast<int>(logT.size())), L_(t.points()), G_(groupOrder()),
          mult_(curMultTable()) {}

    // True when the structure holds; false also when stopped (*stopped is then set).
    bool build(bool* stopped) {
        const OrbitInfo* vacuum = getOrbitInfo(0);
        if (N_ == 0 || vacuum->orbit_start != 0 || !vacuum->orbit || orbitMap()[0] != 0)
            return false;
        vacuum_ = vacuum->orbit;
        inverse_.assign(G_, -1);
        for (int J = 0; J < G_; J++)
            for (int K = 0; K < G_; K++)
                if (mult_[J * G_ + K] == 0)
                    inverse_[J] = K;
        for (int J = 0; J < G_; J++)
            tau_.push_back(turn(logT_[vacuum_[J]] - logT_[0]));
        for (int y = 0; y < N_; y++) {
            conjT_.push_back(std::conj(turn(logT_[y])));
            charge_.push_back(chargesOf(y));
        }
        members_.resize(L_);
        for (int y = 0; y < N_; y++) {
            const OrbitInfo* oy = getOrbitInfo(y);
            members_[oy->orbit_index].push_back({y, oy->current});
        }
        return std::ranges::find(inverse_, -1) == inverse_.end() && currentsConsistent() &&
               fieldsFollowStarts() && stabilisersHarmless() && numberCharacters(stopped);
    }

    void scan(PairScan& result, std::size_t keep);

private:
    Complex phase(int k) const { return {PhasesR[k], PhasesI[k]}; }
    int d(int J, int K) const { return chargesOf(vacuum_[J])[K]; }
    Complex S(int point, int k) const {
        const double* c = t_.column(k);
        return {c[point], c[L_ + point]};
    }

    // The charges of the currents are symmetric and additive, and so are their weights.
    bool currentsConsistent() const {
        for (int J = 0; J < G_; J++)
            for (int K = 0; K < G_; K++) {
                if (d(J, K) != d(K, J))
                    return false;
                const int JK = mult_[J * G_ + K];
                const Complex expected = tau_[J] * tau_[K] * phase((G_ - d(J, K)) % G_);
                if (std::abs(tau_[JK] - expected) > StructureTolerance)
                    return false;
            }
        return true;
    }

    // Charges and T of every field follow from its orbit start's and its current's.
    bool fieldsFollowStarts() const {
        for (int y = 0; y < N_; y++) {
            const OrbitInfo* oy = getOrbitInfo(y);
            const int n = oy->orbit_start, J = oy->current;
            const int *qy = chargesOf(y), *qn = chargesOf(n);
            if (qy[0] != 0)
                return false;
            for (int K = 0; K < G_; K++)
                if (qy[K] != (qn[K] + d(J, K)) % G_)
                    return false;
            const Complex expected = conjT_[n] * std::conj(tau_[J]) * phase(qn[J]);
            if (std::abs(conjT_[y] - expected) > StructureTolerance)
                return false;
        }
        return true;
    }

    // The closed forms sum over all of G, each field |stabiliser| times: a current s fixing n
    // must carry no charge, leave the weight of n alone, and meet only rows a of no charge
    // under s (S(a, n) vanishes for the others).
    bool stabilisersHarmless() {
        stabiliser_.assign(L_, 1);
        for (int m = 0; m < L_; m++) {
            const int n = orbitMap()[m];
            const OrbitInfo* on = getOrbitInfo(n);
            if (on->length == G_)
                continue;
            stabiliser_[m] = G_ / on->length;
            for (int s = 1; s < G_; s++) {
                if (on->orbit[s] != n)
                    continue;
                for (int K = 0; K < G_; K++)
                    if (d(s, K) != 0)
                        return false;
                if (std::abs(tau_[s] * phase((G_ - chargesOf(n)[s]) % G_) - 1.0) >
                    StructureTolerance)
                    return false;
                for (int a = 0; a < L_; a++)
                    if (chargesOf(orbitMap()[a])[s] != 0 && std::abs(S(a, n)) > StructureTolerance)
                        return false;
            }
        }
        return true;
    }

    // With thousands of currents the characters cost minutes before the first pair is judged.
    bool numberCharacters(bool* stopped) {
        std::set<const int*> distinct;
        for (int x = 0; x < N_; x++)
            distinct.insert(chargesOf(x));
        LoopProgress progress("Numbering charge characters",
                              static_cast<double>(distinct.size()) + 2.0 * G_, StopWithoutAsking);
        if (!characters_.build(G_, mult_, {distinct.begin(), distinct.end()}, progress, stopped))
            return false;
        const int C = characters_.count();
        F_.assign(C, 0.0);
        for (int x = 0; x < C; x++)
            for (int J = 0; J < G_; J++)
                F_[x] += tau_[J] * phase(characters_.value(x, J));
        for (int g = 0; g < G_; g++)
            currentCharacter_.push_back(characters_.of(chargesOf(vacuum_[g])));
        for (int m = 0; m < L_; m++)
            pointCharacter_.push_back(characters_.of(chargesOf(orbitMap()[m])));
        groupPointsByClass();
        weighClasses();
        return true;
    }

    // The orbit starts by their charges, each class's S columns side by side: the real parts
    // of S(c, n) for the n of the class, then the imaginary parts, per point c.
    void groupPointsByClass() {
        std::map<int, int> classOf;
        for (int m = 0; m < L_; m++) {
            auto [at, added] =
                classOf.emplace(pointCharacter_[m], static_cast<int>(classMembers_.size()));
            if (added) {
                classMembers_.emplace_back();
                classCharacter_.push_back(pointCharacter_[m]);
            }
            classMembers_[at->second].push_back(m);
        }
        for (const std::vector<int>& members : classMembers_) {
            const int m = static_cast<int>(members.size());
            std::vector<double>& block = classColumns_.emplace_back(2ULL * m * L_);
            for (int c = 0; c < L_; c++)
                for (int e = 0; e < m; e++) {
                    const Complex s = S(c, orbitMap()[members[e]]);
                    block[2ULL * m * c + e] = s.real();
                    block[2ULL * m * c + m + e] = s.imag();
                }
        }
    }

    int classes() const { return static_cast<int>(classMembers_.size()); }

    // right = sum_cl modularWeight(chi, g, cl) Y(cl), chi = q_a + q_c, and the phases w^(cl(g))
    // of the unitarity sums.
    void weighClasses() {
        const int C = classes(), X = characters_.count();
        modularWeight_.assign(static_cast<std::size_t>(X) * G_ * C, 0.0);
        classPhase_.assign(static_cast<std::size_t>(G_) * C, 0.0);
        for (int g = 0; g < G_; g++)
            for (int cl = 0; cl < C; cl++) {
                const Complex p = phase(characters_.value(classCharacter_[cl], g));
                classPhase_[static_cast<std::size_t>(g) * C + cl] = p;
                for (int chi = 0; chi < X; chi++) {
                    const int psi = characters_.sum(
                        characters_.difference(chi, classCharacter_[cl]), currentCharacter_[g]);
                    modularWeight_[(static_cast<std::size_t>(chi) * G_ + g) * C + cl] = p * F_[psi];
                }
            }
    }

    void sumBlock(int r0, int rows);
    void orbitPairSums(int a, int c, const Complex* Y, const Complex* Z);
    bool judgeOrbitPair(int a, int c, PairScan& result, Failures& failed, std::size_t keep);

    const FusionColumns& t_;
    const std::vector<double>& logT_;
    int N_, L_, G_;
    const int* mult_;
    const int* vacuum_ = nullptr;
    std::vector<int> inverse_;
    std::vector<Complex> tau_, conjT_;
    std::vector<const int*> charge_;
    // Per orbit its fields with their currents.
    struct Member {
        int field, current;
    };
    std::vector<std::vector<Member>> members_;
    std::vector<int> stabiliser_;
    Characters characters_;
    std::vector<Complex> F_;
    std::vector<int> currentCharacter_, pointCharacter_;
    std::vector<std::vector<int>> classMembers_;
    std::vector<int> classCharacter_;
    std::vector<std::vector<double>> classColumns_;
    std::vector<Complex> modularWeight_, classPhase_;
    // Per block of rows: Y and Z of (row, column from the block's first row on, class).
    std::vector<Complex> Y_, Z_;
    int blockColumns_ = 0;
    // Per orbit pair (a, c): right and U of (K a, K' c) by K K', resp. K / K' and K' / K.
    std::vector<Complex> right_, unitaryAC_, unitaryCA_;
    double worstModular_ = 0.0, worstUnitary_ = 0.0; // squared
};

// Y and Z of rows r0 .. r0 + rows - 1 against every point from r0 on.
void CharacterSums::sumBlock(int r0, int rows) {
    const int C = classes(), count = L_ - r0;
    blockColumns_ = count;
    Y_.assign(static_cast<std::size_t>(rows) * count * C, 0.0);
    Z_.assign(static_cast<std::size_t>(rows) * count * C, 0.0);
    std::vector<double> x, out;
    std::vector<const double*> columns(count);
    for (int cl = 0; cl < C; cl++) {
        const std::vector<int>& members = classMembers_[cl];
        const int m = static_cast<int>(members.size()), length = 2 * m;
        const std::vector<double>& block = classColumns_[cl];
        for (int c = 0; c < count; c++)
            columns[c] = &block[static_cast<std::size_t>(length) * (r0 + c)];
        // Per row a four rows of x: [Re B, -Im B] and [Im B, Re B] give Y = sum B S(c, .) with
        // B = S(a, n) T_n / stab; [Re D, Im D] and [Im D, -Re D] give Z = sum D conj S(c, .)
        // with D = S(a, n) / stab.
        x.assign(static_cast<std::size_t>(4) * rows * length, 0.0);
        for (int r = 0; r < rows; r++) {
            const double* own = &block[static_cast<std::size_t>(length) * (r0 + r)];
            double* y0 = &x[static_cast<std::size_t>(4 * r) * length];
            double *y1 = y0 + length, *z0 = y1 + length, *z1 = z0 + length;
            for (int e = 0; e < m; e++) {
                const int point = members[e];
                const Complex D = Complex(own[e], own[m + e]) / double(stabiliser_[point]);
                const Complex B = D * std::conj(conjT_[orbitMap()[point]]);
                y0[e] = B.real();
                y0[m + e] = -B.imag();
                y1[e] = B.imag();
                y1[m + e] = B.real();
                z0[e] = D.real();
                z0[m + e] = D.imag();
                z1[e] = D.imag();
                z1[m + e] = -D.real();
            }
        }
        out.resize(static_cast<std::size_t>(4) * rows * count);
        dotColumns(x.data(), 4 * rows, columns.data(), count, length, out.data());
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < count; c++) {
                const std::size_t at = (static_cast<std::size_t>(r) * count + c) * C + cl;
                const double* o = &out[static_cast<std::size_t>(4 * r) * count + c];
                Y_[at] = {o[0], o[count]};
                Z_[at] = {o[2 * count], o[3 * count]};
            }
    }
}

void CharacterSums::orbitPairSums(int a, int c, const Complex* Y, const Complex* Z) {
    const int C = classes();
    const int qa = pointCharacter_[a], qc = pointCharacter_[c];
    const int chi = characters_.sum(qa, qc);
    const int ac = characters_.difference(qa, qc), ca = characters_.difference(qc, qa);
    right_.assign(G_, 0.0);
    unitaryAC_.assign(G_, 0.0);
    unitaryCA_.assign(G_, 0.0);
    for (int g = 0; g < G_; g++) {
        const Complex* w = &modularWeight_[(static_cast<std::size_t>(chi) * G_ + g) * C];
        Complex r = 0.0;
        for (int cl = 0; cl < C; cl++)
            r += w[cl] * Y[cl];
        right_[g] = r;
        const int gc = currentCharacter_[g];
        const bool acSurvives = characters_.sum(ac, gc) == 0;
        const bool caSurvives = characters_.sum(ca, gc) == 0;
        if (!acSurvives && !caSurvives)
            continue;
        const Complex* p = &classPhase_[static_cast<std::size_t>(g) * C];
        Complex u = 0.0, v = 0.0;
        for (int cl = 0; cl < C; cl++) {
            u += p[cl] * Z[cl];
            v += p[cl] * std::conj(Z[cl]);
        }
        if (acSurvives)
            unitaryAC_[g] = double(G_) * u;
        if (caSurvives)
            unitaryCA_[g] = double(G_) * v;
    }
}

// Every field pair of the orbits a <= c, each once, as (first, second) with first <= second.
bool CharacterSums::judgeOrbitPair(int a, int c, PairScan& result, Failures& failed,
                                   std::size_t keep) {
    for (const Member& fa : members_[a])
        for (const Member& fc : members_[c]) {
            if (a == c && fc.field < fa.field)
                continue;
            if (incrementProgressInfo()) {
                result.stopped = true;
                return false;
            }
            const bool forward = fa.field <= fc.field;
            const Member &first = forward ? fa : fc, &second = forward ? fc : fa;
            const Complex s =
                phase(charge_[second.field][first.current]) * S(forward ? a : c, second.field);
            const Complex left = s * conjT_[first.field] * conjT_[second.field];
            const Complex right = right_[mult_[first.current * G_ + second.current]];
            const int g = mult_[first.current * G_ + inverse_[second.current]];
            const Complex U = forward ? unitaryAC_[g] : unitaryCA_[g];
            const double modular = std::norm(left - right);
            const double unitary = std::norm(first.field == second.field ? U - 1.0 : U);
            worstModular_ = std::max(worstModular_, modular);
            worstUnitary_ = std::max(worstUnitary_, unitary);
            if (modular <= 1e-10 && unitary <= 1e-10)
                continue;
            const std::pair<int, int> key{first.field, second.field};
            if (failed.size() >= keep && (keep == 0 || key > failed.rbegin()->first))
                continue;
            failed[key] = {first.field, second.field, right, U};
            if (failed.size() > keep)
                failed.erase(std::prev(failed.end()));
        }
    return true;
}

void CharacterSums::scan(PairScan& result, std::size_t keep) {
    constexpr int Block = 16;
    const int C = classes();
    Failures failed;
    for (int r0 = 0; r0 < L_ && !result.stopped; r0 += Block) {
        const int rows = std::min(Block, L_ - r0);
        sumBlock(r0, rows);
        for (int r = 0; r < rows && !result.stopped; r++) {
            const int a = r0 + r;
            for (int c = a; c < L_; c++) {
                const std::size_t at = (static_cast<std::size_t>(r) * blockColumns_ + (c - r0)) * C;
                orbitPairSums(a, c, &Y_[at], &Z_[at]);
                if (!judgeOrbitPair(a, c, result, failed, keep))
                    break;
            }
        }
    }
    result.largestModular = std::sqrt(worstModular_);
    result.largestUnitary = std::sqrt(worstUnitary_);
    for (const auto& [key, pair] : failed)
        result.failed.push_back(pair);
}

} // namespace

PairScan scanPairsByCharacters(const FusionColumns& t, const std::vector<double>& logT,
                               std::size_t keep) {
    PairScan result;
    if (!t.onOrbits() || !orbitDataValid())
        return result;
    CharacterSums sums(t, logT);
    const bool holds = sums.build(&result.stopped);
    // A stopped set-up has judged nothing, and said so.
    result.applies = holds || result.stopped;
    if (!holds)
        return result;
    sums.scan(result, keep); // its steps go to the caller's display
    return result;
}

} // namespace modular_internal
