// Boundary conjugates and Chan-Paton group types of an orientifold record. The conjugate of a is
// the boundary b with A(0, a, b) = 1; a self-conjugate boundary carries an orthogonal or a
// symplectic group by the sign of its Moebius amplitude against the tension. The amplitudes read
// the current record, so the record is made current for the computation without moving the
// orientifold counter, and the caller's record comes back afterwards.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"

#include <cmath>
#include <optional>

using namespace crossbound_internal;

namespace {

constexpr double TensionZero = 1e-7;

// Makes a record current for the amplitudes and puts the caller's back on leaving (also by the
// answer "Stop" to a question).
class CurrentFor {
public:
    explicit CurrentFor(OrientifoldInfo* OI) : saved(CurrentOrientifold) {
        CurrentOrientifold = OI;
    }
    ~CurrentFor() { restore(); }
    CurrentFor(const CurrentFor&) = delete;
    CurrentFor& operator=(const CurrentFor&) = delete;

private:
    void restore() const { CurrentOrientifold = saved; }
    OrientifoldInfo* saved;
    UndoneAtStop atStop{[this] { restore(); }};
};

void prepare(OrientifoldInfo* OI) {
    // A record made for an earlier invariant is rebuilt for the present one.
    allocateOrientifoldInfo_stage2(&OI);
    for (int a = 0; a < BoundaryLabelCount; a++)
        OI->Conjugates[a] = -1;
    debugLine("Computing boundary conjugates for Orientifold %p\n", static_cast<void*>(OI));
}

void reportMissing(OrientifoldInfo* OI, int a, int c) {
    Alert("loadOrientifoldConjugates", 0, 212404, "No conjugate for %d", a);
    Print("Present value: %d\n", OI->Conjugates[a]);
    Print("Current conjugates\n");
    for (int b = 0; b < BoundaryLabelCount; b++)
        Print("%5d: %5d\n", b, OI->Conjugates[b]);
    for (int b = 0; b < BoundaryLabelCount; b++)
        if (getAnnulus(0, a, b) == 1)
            Print("Conjugate: %d (c=%d should be smaller)\n", b, c);
}

// Under the diagonal invariant A(0, a, b) sums S(a, m) S(m, b) exp(-2 pi i Q_K(m)) over the
// fields m; as S(K b, m) = exp(2 pi i Q_K(m)) S(b, m) and S^2 = C, it is 1 at b = K a^c and 0
// elsewhere. The sum would read a whole row of S for every boundary, which the largest products
// cannot afford. -1 when the sums would have been stopped, or no boundary has that field.
int diagonalPartner(const OrientifoldInfo* OI, int a) {
    if (stopSignal == 1)
        return -1;
    const int field = simpleFusion(OI->KBC, getConjugate(getBoundaryField(a)));
    return field < 0 || field >= getTotalPrimaries() ? -1 : getFirstBoundaryForPrimary(field);
}

bool diagonalInvariant() {
    const BulkInvariant* bi = currentBulk();
    return bi->simpleCurrentInvariant && bi->trivial == 1;
}

// The first unassigned label from c upward that a meets with the identity; -1 for none.
int findConjugate(const OrientifoldInfo* OI, int a, int c) {
    if (diagonalInvariant()) {
        const int b = diagonalPartner(OI, a);
        return b >= c && OI->Conjugates[b] == -1 ? b : -1;
    }
    for (int b = c; b < BoundaryLabelCount; b++)
        if (OI->Conjugates[b] == -1 && getAnnulus(0, a, b) == 1)
            return b;
    return -1;
}

void pair(OrientifoldInfo* OI, int a, int b) {
    OI->Conjugates[a] = b;
    OI->Conjugates[b] = a;
}

// Where the search for a's conjugate may start: the orbit of the conjugate primary. Boundaries
// of an exceptional invariant are numbered by the set that was found, not by primaries, so their
// search starts at 0.
int searchStart(int a) {
    if (!currentBulk()->simpleCurrentInvariant || ModularOrbitsAvailable() != QueryCFT())
        return 0;
    return getFirstBoundaryForPrimary(getOrbitStart(getConjugate(getBoundaryField(a))));
}

// An exceptional invariant's amplitudes follow its boundary set and Klein bottle, whose changes
// move the orientifold counter but not the record: the record and the counter its tables were
// last made under.
const OrientifoldInfo* ExceptionalTables = nullptr;
int ExceptionalTablesCounter = -1;

bool tablesCurrent(const OrientifoldInfo* OI) {
    if (OI->ConjugatesAvailable != OI->OrientifoldNr || OI->ModInvNr != QueryBulkInvariant())
        return false;
    return currentBulk()->simpleCurrentInvariant ||
           (OI == ExceptionalTables && ExceptionalTablesCounter == QueryOrientifold());
}

void markTablesCurrent(OrientifoldInfo* OI) {
    OI->ConjugatesAvailable = OI->OrientifoldNr;
    ExceptionalTables = OI;
    ExceptionalTablesCounter = QueryOrientifold();
}

// Type of a self-conjugate boundary from M(0, a); 3 when the amplitude vanishes.
int selfConjugateType(const OrientifoldInfo* OI, int a) {
    const int M = getMoebius(0, a);
    if (M == 0)
        return 3;
    if (std::fabs(OI->Tension) < TensionZero)
        return 2;
    return M * OI->Tension > 0 ? 1 : -1;
}

int maximalCP(int a, const OrientifoldInfo* OI) {
    double R, I;
    getCurrentReflectionCoefficient(0, a, &R, &I);
    const double ratio = std::fabs((OI->Conjugates[a] == a ? 4 : 2) * OI->Tension / R);
    return static_cast<int>(ratio + 1e-5);
}

// One step of a pass over the labels: true when a stop is requested. A caller's display
// (progress 1) counts the labels of the first pass. Without one, both passes show a display of
// their own, minutes long on a large product, begun at the first step; it stops as the tables do
// but never asks whether to go on.
class LabelSteps {
public:
    LabelSteps(int progress, double total) : progress_(progress), total_(total) {}
    bool stopped(bool firstPass) {
        if (progress_ == 0 && !own_)
            own_.emplace("Computing boundary conjugates", total_, StopWithoutAsking);
        if (own_)
            return own_->step();
        if (stopSignal)
            return true;
        if (progress_ == 1 && firstPass)
            incrementProgressInfo();
        return stopSignal != 0;
    }

private:
    int progress_;
    double total_;
    std::optional<LoopProgress> own_;
};

enum class Outcome { Whole, Stopped, Failed };

// Pairs every label with its conjugate, whole orbits at once where the orbits allow it.
Outcome pairLabels(OrientifoldInfo* OI, LabelSteps& steps) {
    const bool orbits = CrossBoundOrbitsAvailable() != 0;
    for (int a = 0; a < BoundaryLabelCount; a++) {
        if (steps.stopped(true))
            return Outcome::Stopped;
        if (OI->Conjugates[a] != -1)
            continue;
        const int c = searchStart(a);
        const int b = findConjugate(OI, a, c);
        // Stopped sums meet nothing: no partner is missing then.
        if (b < 0 && stopSignal)
            return Outcome::Stopped;
        if (b < 0) {
            reportMissing(OI, a, c);
            return Outcome::Failed;
        }
        pair(OI, a, b);
        if (orbits)
            for (int t = 0; t < BoundaryOrder; t++)
                pair(OI, FastBoundaryCurrentFusion(t, a), FastBoundaryCurrentInverseFusion(t, b));
    }
    return Outcome::Whole;
}

Outcome typeLabels(OrientifoldInfo* OI, LabelSteps& steps) {
    for (int a = 0; a < BoundaryLabelCount; a++) {
        if (steps.stopped(false))
            return Outcome::Stopped;
        if (OI->Conjugates[a] != a) {
            OI->GroupTypes[a] = 0;
            continue;
        }
        const int type = selfConjugateType(OI, a);
        if (stopSignal)
            return Outcome::Stopped;
        OI->GroupTypes[a] = type;
        if (type == 3) {
            Alert("loadOrientifoldConjugates", 0, 212404,
                  "Unexpectedly vanishing Moebius amplitude");
            return Outcome::Failed;
        }
    }
    return Outcome::Whole;
}

} // namespace

bool loadOrientifoldConjugates_OLD(OrientifoldInfo* OI, int progress) {
    Print("SERIOUS CONJUGATION ERROR\nTRYING OLD ROUTINE\n");
    prepare(OI);
    CurrentFor current(OI);
    loadIshibashiMetric(OI);
    bool complete = true;
    for (int a = 0; a < BoundaryLabelCount; a++) {
        if (progress == 1 && !stopSignal)
            incrementProgressInfo();
        if (stopSignal)
            return false;
        if (OI->Conjugates[a] != -1)
            continue;
        const int b = findConjugate(OI, a, 0);
        if (b < 0 && stopSignal)
            return false;
        if (b < 0) {
            reportMissing(OI, a, 0);
            complete = false;
            continue;
        }
        pair(OI, a, b);
    }
    for (int a = 0; a < BoundaryLabelCount; a++) {
        if (OI->Conjugates[a] != a) {
            OI->GroupTypes[a] = 0;
            continue;
        }
        const int type = selfConjugateType(OI, a);
        if (stopSignal)
            return false;
        if (type == 3) {
            // No sign to read: the group stays undetermined, as on a zero tension.
            Alert("loadOrientifoldConjugates_OLD", 0, 212404,
                  "Unexpectedly vanishing Moebius amplitude");
            OI->GroupTypes[a] = 2;
            continue;
        }
        OI->GroupTypes[a] = type;
    }
    // Tables with a boundary left without conjugate are not trusted by the next caller.
    if (!complete)
        return false;
    markTablesCurrent(OI);
    Print("OLD ROUTINE SUCCESSFULL\n");
    return true;
}

namespace {

bool computeTables(OrientifoldInfo* OI, LabelSteps& steps) {
    if (tablesCurrent(OI))
        return true;
    // Begun during a stop, the sums would find no partner at all.
    if (stopSignal)
        return false;
    prepare(OI);
    Outcome outcome = Outcome::Whole;
    {
        CurrentFor current(OI);
        loadIshibashiMetric(OI);
        outcome = pairLabels(OI, steps);
        if (outcome == Outcome::Whole)
            outcome = typeLabels(OI, steps);
    }
    // A stop leaves the stamp stale: prepare() moved the choice's generation on, or found it so.
    if (outcome == Outcome::Whole)
        markTablesCurrent(OI);
    if (outcome != Outcome::Failed)
        return outcome == Outcome::Whole;
    return loadOrientifoldConjugates_OLD(OI, 0);
}

} // namespace

bool loadOrientifoldConjugates(OrientifoldInfo* OI, int progress) {
    LabelSteps steps(progress, 2.0 * BoundaryLabelCount);
    return computeTables(OI, steps);
}

bool loadAllOrientifoldConjugates(int exclude_zero_tension) {
    int N;
    OrientifoldInfo** list = getOrientifolds(&N);
    auto counted = [&](int i) {
        return !exclude_zero_tension || std::fabs(list[i]->Tension) >= TensionZero;
    };
    int total = 0;
    for (int i = 0; i < N; i++) {
        loadIshibashiMetric(list[i]);
        if (counted(i))
            total += 2 * BoundaryLabelCount;
    }
    LabelSteps steps(0, total);
    for (int i = 0; i < N; i++)
        if (counted(i) && !computeTables(list[i], steps))
            return false;
    return true;
}

int BoundaryConjugate(int i) {
    if (i < 0 || i >= BoundaryLabelCount) {
        Alert("BoundaryConjugate", 0, 212404, "No boundary conjugate for boundary %d", i);
        return -1;
    }
    if (currentBulk()->simpleCurrentInvariant) {
        OrientifoldInfo* OI = currentRecord();
        const bool whole = loadOrientifoldConjugates(OI, 0);
        if (whole && OI->Conjugates[i] >= 0)
            return OI->Conjugates[i];
    } else {
        if (getAnnulus(0, i, i) == 1)
            return i;
        for (int b = 0; b < BoundaryLabelCount; b++)
            if (getAnnulus(0, i, b) == 1)
                return b;
    }
    if (!stopSignal)
        Alert("BoundaryConjugate", 0, 212404, "No boundary conjugate for boundary %d", i);
    return -1;
}

int MaximalCPGroup(int a, int i) {
    OrientifoldInfo* OI = getOrientifoldByNumber(i);
    if (!OI || a < 0 || a >= BoundaryLabelCount) {
        Alert("MaximalCPGroup", 0, 212404, "No orientifold %d or boundary %d", i, a);
        return 0;
    }
    return loadOrientifoldConjugates(OI, 0) ? maximalCP(a, OI) : 0;
}

void printMaximalCPGroup(int a, OrientifoldInfo* OI) {
    if (!loadOrientifoldConjugates(OI, 0))
        return;
    const int N = maximalCP(a, OI);
    if (OI->Conjugates[a] == a)
        Print("a=%d; i=%d: O/S-group, N_max=%d\n", a, OI->SequenceNumber, N);
    else
        Print("a=%d; i=%d: U-group, N_max=%d\n", a, OI->SequenceNumber, N);
}

void getCurrentReflectionCoefficientTransposeConjugated(int a, int m, double* R, double* I) {
    const int c = BoundaryConjugate(a);
    if (c < 0) {
        *R = *I = 0.0;
        return;
    }
    getCurrentReflectionCoefficient(m, c, R, I);
}

int getClassifyingCoefficient(int i, int j, int k) {
    return GenericVerlinde(i, j, k, IshibashiLabelCount, getCurrentReflectionCoefficientTranspose,
                           getCurrentReflectionCoefficientTranspose,
                           getCurrentReflectionCoefficientTransposeConjugated,
                           getCurrentReflectionCoefficientTranspose);
}

int getFusionForClassifyingCoefficient(int i, int j, int k) {
    return GenericVerlinde(getIshibashiField(i), getIshibashiField(j), getIshibashiField(k),
                           getTotalPrimaries(), compS, compS, compS, compS);
}
