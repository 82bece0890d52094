// The pairwise combinations of the bound propagation against a plain version of the same
// algorithm kept here: every combination rebuilt densely from the independent rows and
// normalised afresh. Both must leave the same bits: bounds, status, attempt count, stored rows
// and their decompositions, the failure reason and the messages.
#include "numeric/Equations.h"

#include "EquationsTestHelpers.h"
#include "base/Output.h"
#include "numeric/MathUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace equationstest;

struct Reason {
    int code = 0, info = 0, info1 = 0, info2 = 0;
};

// The propagation written plainly, counting its own attempts.
struct PlainPropagation {
    EquationData* ED;
    int verbosity;
    int MaxCnt;
    int attempts = 0;
    int dropped = 0;
    Reason reason;
    std::vector<double> exact;

    double* row(int r) { return ED->Equations.X + static_cast<long long>(r) * ED->Ncol; }
    double* decomposition(int r) {
        return ED->Decompositions.X + static_cast<long long>(r) * ED->IndEq;
    }

    static void normalize(double* Eqn, int n, double* Maxcoeff) {
        int first = 0;
        while (first < n && ZeroCheck(Eqn[first]))
            Eqn[first++] = 0.0;
        *Maxcoeff = 0.0;
        if (first == n)
            return;
        const double lead = Eqn[first];
        for (int k = first; k < n; k++) {
            double v = k == first ? 1.0 : Eqn[k] / lead;
            int nearest = 0;
            if (ZeroCheck(v))
                v = 0.0;
            else if (DoubleToInteger(v, &nearest))
                v = nearest;
            Eqn[k] = v;
            *Maxcoeff = std::max(*Maxcoeff, std::fabs(v));
        }
    }

    int bounds(double* Eqn, int* Min, int* Max) {
        attempts += 1;
        const int s = getVariableBounds(Eqn, ED->Ncol, Min, Max);
        double d5 = 0.0;
        QueryFailureReason(&reason.code, &reason.info, &reason.info1, &reason.info2, &d5);
        return s;
    }

    int exceeded() {
        if (attempts + dropped <= MaxCnt)
            return 0;
        if (verbosity >= 1)
            Print("Terminating bound analysis (more than %d attempts)\n", MaxCnt);
        return -2;
    }

    int tryPair(int r1, int r2, int c, int* Min, int* Max, bool* wasDropped) {
        const int Ncol = ED->Ncol, n = ED->IndEq;
        exact.assign(static_cast<std::size_t>(Ncol + n), 0.0);
        double* e = exact.data();
        double* d = e + Ncol;
        const double f = -row(r1)[c] / row(r2)[c];
        for (int b = 0; b < n; b++)
            d[b] = decomposition(r1)[b] + f * decomposition(r2)[b];
        for (int b = 0; b < n; b++) {
            if (d[b] == 0.0)
                continue;
            const double* rb = row(ED->OrigEq + b);
            for (int k = 0; k < Ncol; k++)
                e[k] += d[b] * rb[k];
        }
        double maxCoeff = 0.0;
        normalize(e, Ncol + n, &maxCoeff);
        *wasDropped = maxCoeff >= 1000.0;
        if (*wasDropped) {
            dropped += 1;
            return exceeded();
        }
        const int s = bounds(e, Min, Max);
        if (s == -1)
            reason = {4, reason.info, r1, r2};
        if (exceeded() < 0)
            return -2;
        if (attempts % 10000 == 0 && verbosity >= 1)
            Print("BndCnt=%d; MaxCnt=%d\n", attempts, MaxCnt);
        if (s > 0 && !compareEquations(ED->Decompositions.X, d, ED->AllEq, n)) {
            const int pos = getNewPosition(ED->AllEq, ED->Size, ED->OrigEq + n, verbosity);
            if (pos >= 0) {
                std::copy(e, e + Ncol, row(pos));
                std::copy(d, d + n, decomposition(pos));
                if (pos == ED->AllEq)
                    ED->AllEq += 1;
            }
        }
        return s;
    }

    int combinations(int* Min, int* Max) {
        reason.code = 0;
        if (ED->AllEq < 1) {
            ED->LastAdded = ED->AllEq;
            return 0;
        }
        const int A = ED->AllEq;
        int total = 0;
        for (int r1 = 0; r1 < A; r1++)
            for (int r2 = std::max(r1 + 1, ED->LastAdded); r2 < A; r2++) {
                std::set<double> droppedFactors;
                for (int c = 0; c < ED->Ncol; c++) {
                    const double e1 = row(r1)[c], e2 = row(r2)[c];
                    if (ZeroCheck(e1) || ZeroCheck(e2))
                        continue;
                    const double f = -e1 / e2;
                    int s = 0;
                    if (droppedFactors.count(f) != 0) {
                        dropped += 1;
                        s = exceeded();
                    } else {
                        bool wasDropped = false;
                        s = tryPair(r1, r2, c, Min, Max, &wasDropped);
                        if (wasDropped)
                            droppedFactors.insert(f);
                        else if (s > 0)
                            droppedFactors.clear();
                    }
                    if (s < 0)
                        return s;
                    total += s;
                }
            }
        ED->LastAdded = A;
        return total;
    }

    int improve(int* Min, int* Max, int persistence) {
        for (int iteration = 1;; iteration++) {
            if (attempts + dropped > MaxCnt)
                return -2;
            reason.code = 0;
            int changes = 0;
            for (int r = 0; r < ED->AllEq; r++) {
                const int s = bounds(row(r), Min, Max);
                if (s == -1) {
                    reason = {3, reason.info, r, reason.info2};
                    return -1;
                }
                if (s < 0)
                    return s;
                changes += s;
            }
            if (MaxCnt >= 1) {
                const int c = combinations(Min, Max);
                if (c < 0)
                    return c;
                changes += c;
            }
            if (iteration > persistence)
                return changes;
            if (iteration >= 5) {
                const double length = OptimizedLoopLength(ED->Ncol - 1, Min, Max, ED);
                Print("Boundary improvement iteration %d completed; Loop length: %20.0f\n",
                      iteration, length);
                if (length < 1e9)
                    return -3;
            }
            if (changes == 0)
                return 1;
        }
    }
};

struct Shape {
    const char* name;
    int rows, rank, Ncol;
    double density;
    int maxEntry;  // entries in ±[1, maxEntry]
    bool halves;   // some entries halves, for non-integral combinations
    int wideEntry; // an occasional entry this large, for dropped combinations (0: none)
    int lo, hi;    // the box of every variable
    int spare;     // room for stored rows beyond the working copies
    int tail;      // every other base row not zero on this many last variables, a long run
};

// Caller's rows: sparse base rows and small integer combinations of them, constant included,
// so that the system is consistent.
std::vector<std::vector<double>> randomRows(const Shape& S, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> base(static_cast<std::size_t>(S.rank),
                                          std::vector<double>(static_cast<std::size_t>(S.Ncol)));
    for (std::size_t i = 0; i < base.size(); i++)
        for (int k = 0; k < S.Ncol; k++) {
            auto& b = base[i];
            // A few zeros inside the run; the other shapes draw no more numbers for it.
            const bool inTail =
                i % 2 == 0 && k < S.Ncol - 1 && k >= S.Ncol - 1 - S.tail && unit(rng) < 0.85;
            if (inTail || unit(rng) < (k < S.Ncol - 1 ? S.density : 0.5)) {
                double v = (rng() % 2 != 0 ? 1 : -1) * (1 + static_cast<int>(rng() % S.maxEntry));
                if (S.halves && rng() % 5 == 0)
                    v /= 2;
                if (S.wideEntry > 0 && rng() % 11 == 0)
                    v *= S.wideEntry;
                b[static_cast<std::size_t>(k)] = v;
            }
        }
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < S.rows; r++) {
        std::vector<double> row = base[static_cast<std::size_t>(r % S.rank)];
        if (r >= S.rank) {
            const auto& other = base[rng() % base.size()];
            const double f = static_cast<double>(static_cast<int>(rng() % 5) - 2);
            for (std::size_t k = 0; k < row.size(); k++)
                row[k] += f * other[k];
        }
        rows.push_back(row);
    }
    return rows;
}

struct Outcome {
    int status = 0;
    int attempts = 0;
    int dropped = 0; // counted by the plain propagation only
    int AllEq = 0;
    int IndEq = 0;
    int LastAdded = 0;
    Reason reason;
    std::vector<int> Min, Max;
    std::vector<double> rows, decompositions;
    std::string printed;
};

// Rows and decompositions as bytes, so that -0.0 and +0.0 differ.
void keepState(const System& s, Outcome& o) {
    const EquationData& ED = s.ED;
    o.AllEq = ED.AllEq;
    o.IndEq = ED.IndEq;
    o.LastAdded = ED.LastAdded;
    o.rows.assign(ED.Equations.X, ED.Equations.X + static_cast<long long>(ED.AllEq) * ED.Ncol);
    o.decompositions.assign(ED.Decompositions.X,
                            ED.Decompositions.X + static_cast<long long>(ED.AllEq) * ED.IndEq);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void expectSame(const Outcome& a, const Outcome& b, const std::string& what) {
    EXPECT_EQ(a.status, b.status) << what;
    EXPECT_EQ(a.attempts, b.attempts) << what;
    EXPECT_EQ(a.AllEq, b.AllEq) << what;
    EXPECT_EQ(a.LastAdded, b.LastAdded) << what;
    EXPECT_EQ(a.reason.code, b.reason.code) << what;
    // The other fields of the reason keep older values unless its code sets them.
    if (a.reason.code == 3 || a.reason.code == 4) {
        EXPECT_EQ(a.reason.info1, b.reason.info1) << what;
    }
    if (a.reason.code == 4) {
        EXPECT_EQ(a.reason.info2, b.reason.info2) << what;
    }
    if (a.reason.code == 2 || a.reason.code == 4) {
        EXPECT_EQ(a.reason.info, b.reason.info) << what;
    }
    EXPECT_EQ(a.Min, b.Min) << what;
    EXPECT_EQ(a.Max, b.Max) << what;
    EXPECT_TRUE(sameBits(a.rows, b.rows)) << what;
    EXPECT_TRUE(sameBits(a.decompositions, b.decompositions)) << what;
    EXPECT_EQ(a.printed, b.printed) << what;
}

// Each independent row but the last plus twice the next one: the rows' first columns are no
// longer free of the other rows, as after a caller has changed the reduced rows.
void mixIndependentRows(EquationData& ED) {
    for (int b = 0; b + 1 < ED.IndEq; b++) {
        double* r = ED.Equations.X + static_cast<long long>(ED.OrigEq + b) * ED.Ncol;
        const double* next = r + ED.Ncol;
        for (int k = 0; k < ED.Ncol; k++)
            r[k] += 2.0 * next[k];
    }
}

// ImproveBounds, or one call of AnalyseBoundsForCombinations (persistence < 0), on a freshly
// reduced system, the new code or the plain one; the random positions of stored rows start
// from the same seed.
Outcome run(const Shape& S, unsigned seed, int budget, int persistence, int verbosity, bool plain,
            bool mixRows = false) {
    System s(S.Ncol, randomRows(S, seed), S.spare);
    s.box(S.lo, S.hi);
    Outcome o;
    if (getIndependentEquations(&s.ED, nullptr) < 0) {
        o.status = -100;
        return o;
    }
    if (mixRows)
        mixIndependentRows(s.ED);
    std::vector<int> lo = vec(s.ED.min, S.Ncol), hi = vec(s.ED.max, S.Ncol);
    // A budget below zero only resets the attempt counts, which a single call of the
    // combinations goes on from.
    ImproveBounds(&s.ED, lo.data(), hi.data(), -1, 0, 0);
    std::srand(seed);
    startPrintCapture();
    if (plain) {
        PlainPropagation P{&s.ED, verbosity, budget, 0, 0, {}, {}};
        o.status = persistence < 0 ? P.combinations(lo.data(), hi.data())
                                   : P.improve(lo.data(), hi.data(), persistence);
        o.attempts = P.attempts;
        o.dropped = P.dropped;
        o.reason = P.reason;
    } else {
        o.status =
            persistence < 0
                ? AnalyseBoundsForCombinations(&s.ED, verbosity, lo.data(), hi.data(), budget, 0)
                : ImproveBounds(&s.ED, lo.data(), hi.data(), budget, persistence, verbosity);
        o.attempts = getBndCnt();
        double d5 = 0.0;
        QueryFailureReason(&o.reason.code, &o.reason.info, &o.reason.info1, &o.reason.info2, &d5);
    }
    o.printed = printed();
    o.Min = lo;
    o.Max = hi;
    keepState(s, o);
    return o;
}

const Shape Shapes[] = {
    // name, rows, rank, Ncol, density, maxEntry, halves, wide, lo, hi, spare, tail
    {"sparse", 60, 20, 50, 0.15, 2, false, 0, 0, 40, 200, 0},
    {"dense", 30, 12, 25, 0.8, 3, false, 0, -10, 10, 200, 0},
    {"halves", 40, 15, 30, 0.3, 2, true, 0, 0, 30, 200, 0},
    {"wide entries", 40, 15, 30, 0.3, 1, false, 1500, 0, 30, 200, 0},
    {"tight box", 40, 15, 30, 0.3, 2, false, 0, 0, 3, 200, 0},
    {"few spare rows", 40, 12, 30, 0.3, 2, true, 0, 0, 20, 3, 0},
    {"unit entries", 50, 20, 40, 0.2, 1, false, 0, -5, 50, 100, 0},
    // Stored rows soon take random places among the earlier stored ones, one of a pair too.
    {"rows overwritten", 14, 14, 30, 0.3, 2, true, 0, 0, 20, 2, 0},
    {"rows overwritten, integral", 16, 16, 30, 0.25, 1, false, 0, 0, 12, 2, 0},
    // Rows made integral by a factor lead with it; most combinations dropped.
    {"wide entries, halves", 40, 15, 30, 0.3, 2, true, 1500, -20, 40, 200, 0},
    {"wide entries, many rows", 90, 30, 40, 0.25, 2, false, 1500, -20, 40, 300, 0},
    // Independent rows of a product: a first column, then a long run with a few zeros, next to
    // short sparse rows; combinations built, dropped and stored.
    {"long runs", 60, 20, 50, 0.1, 2, true, 0, -5, 30, 200, 24},
    {"long runs, wide entries", 60, 20, 50, 0.1, 2, false, 1500, -20, 40, 200, 30},
};

TEST(EquationsCombinationsTest, ImproveBoundsMatchesThePlainPropagation) {
    for (const Shape& S : Shapes)
        for (unsigned seed : {1u, 2u, 3u})
            for (int budget : {0, 40, 700, 12000})
                for (int persistence : {1, 6}) {
                    const int verbosity = seed == 1 ? 1 : 0;
                    const std::string what = std::string(S.name) + " seed " + std::to_string(seed) +
                                             " budget " + std::to_string(budget) + " persistence " +
                                             std::to_string(persistence);
                    const Outcome a = run(S, seed, budget, persistence, verbosity, false);
                    const Outcome b = run(S, seed, budget, persistence, verbosity, true);
                    expectSame(a, b, what);
                }
}

// Combinations are dropped from a few of their entries where the rows allow it; with reduced
// rows changed by the caller the first columns of the rows are shared, and the lead of a
// combination is a sum like any other entry.
TEST(EquationsCombinationsTest, ChangedIndependentRowsMatchThePlainPropagation) {
    for (const Shape& S : Shapes)
        for (unsigned seed : {6u, 7u})
            for (int budget : {300, 12000}) {
                const std::string what = std::string(S.name) + " seed " + std::to_string(seed) +
                                         " budget " + std::to_string(budget) + ", rows mixed";
                const Outcome a = run(S, seed, budget, 2, 0, false, true);
                const Outcome b = run(S, seed, budget, 2, 0, true, true);
                expectSame(a, b, what);
            }
}

// A stored row takes the place of the second row of the pair under way, and a factor met
// before it comes again: the combination must be built from the new row (found among 60 seeds).
TEST(EquationsCombinationsTest, AStoredRowThatReplacesOneOfThePairIsUsedAtOnce) {
    const Shape& S = Shapes[7];
    ASSERT_EQ(std::string(S.name), "rows overwritten");
    const Outcome a = run(S, 40, 20000, 1, 0, false);
    const Outcome b = run(S, 40, 20000, 1, 0, true);
    expectSame(a, b, "seed 40");
}

// One call of the combinations alone, where the first rows are not yet tightened by a pass.
TEST(EquationsCombinationsTest, OneCallOfTheCombinationsMatchesThePlainOne) {
    for (const Shape& S : Shapes)
        for (unsigned seed : {4u, 5u})
            for (int budget : {25, 3000}) {
                const std::string what = std::string(S.name) + " seed " + std::to_string(seed) +
                                         " budget " + std::to_string(budget);
                const Outcome a = run(S, seed, budget, -1, 1, false);
                const Outcome b = run(S, seed, budget, -1, 1, true);
                expectSame(a, b, what);
            }
}

// The outcomes the comparison rests on all occur: a budget that runs out, an infeasible box,
// dropped combinations and stored rows, so that the equal results above are not vacuous.
TEST(EquationsCombinationsTest, TheRandomSystemsReachEveryOutcome) {
    std::set<int> statuses;
    bool stored = false;
    for (const Shape& S : Shapes)
        for (unsigned seed : {1u, 2u, 3u}) {
            const Outcome o = run(S, seed, 700, 6, 0, false);
            statuses.insert(o.status);
            stored = stored || o.AllEq > S.rows + o.IndEq;
        }
    EXPECT_TRUE(statuses.count(-2)) << "no budget ran out";
    EXPECT_TRUE(statuses.count(-1)) << "no infeasible box";
    EXPECT_TRUE(stored);
    // Combinations dropped for their coefficients, from the rows as reduced and as changed.
    for (const Shape& S : Shapes)
        if (S.wideEntry > 0)
            for (bool mixed : {false, true}) {
                int most = 0;
                for (unsigned seed : {1u, 2u, 3u, 6u, 7u})
                    most = std::max(most, run(S, seed, 3000, 2, 0, true, mixed).dropped);
                EXPECT_GT(most, 100) << S.name;
            }
}

// A non-finite factor takes the dense path: an infinite entry of a caller's row makes the
// decomposition infinite, and the combination must carry the NaNs that inf·0 gives.
TEST(EquationsCombinationsTest, NonFiniteEntriesGiveThePlainBits) {
    const Shape S{"inf", 12, 6, 10, 0.5, 2, false, 0, 0, 10, 50, 0};
    // Seeds where the NaNs reach the bounds.
    for (unsigned seed : {148u, 190u, 244u}) {
        auto rows = randomRows(S, seed);
        rows[9][3] = std::numeric_limits<double>::infinity();
        Outcome out[2];
        for (int plain = 0; plain < 2; plain++) {
            System s(S.Ncol, rows, S.spare);
            s.box(S.lo, S.hi);
            getIndependentEquations(&s.ED, nullptr);
            std::vector<int> lo = vec(s.ED.min, S.Ncol), hi = vec(s.ED.max, S.Ncol);
            ImproveBounds(&s.ED, lo.data(), hi.data(), -1, 0, 0);
            std::srand(seed);
            Outcome& o = out[plain];
            if (plain) {
                PlainPropagation P{&s.ED, 0, 500, 0, 0, {}, {}};
                o.status = P.combinations(lo.data(), hi.data());
                o.attempts = P.attempts;
            } else {
                o.status = AnalyseBoundsForCombinations(&s.ED, 0, lo.data(), hi.data(), 500, 0);
                o.attempts = getBndCnt();
            }
            o.Min = lo;
            o.Max = hi;
            keepState(s, o);
        }
        EXPECT_EQ(out[0].status, out[1].status);
        EXPECT_EQ(out[0].attempts, out[1].attempts);
        EXPECT_EQ(out[0].Min, out[1].Min);
        EXPECT_EQ(out[0].Max, out[1].Max);
        EXPECT_TRUE(sameBits(out[0].rows, out[1].rows));
    }
}

// Zero entries normalise to +0.0 whatever their sign, next to the plain division.
TEST(EquationsCombinationsTest, NormalizeEquationMatchesThePlainDivision) {
    const std::vector<std::vector<double>> cases = {
        {0.0, 2.0, -0.0, 4.0, 0.0, -6.0}, {-0.0, -3.0, 0.0, 1.5, -0.0},
        {4.0, 1e-12, -0.0, 2.0},          {0.0, -0.0, 0.0},
        {2.0, 0.0, 7.0, -0.0, 1.0 / 3.0},
    };
    for (const auto& c : cases) {
        std::vector<double> a = c, b = c;
        double ma = -1.0, mb = -1.0;
        NormalizeEquation(a.data(), static_cast<int>(a.size()), &ma);
        PlainPropagation::normalize(b.data(), static_cast<int>(b.size()), &mb);
        EXPECT_TRUE(sameBits(a, b));
        EXPECT_EQ(ma, mb);
    }
}

} // namespace
