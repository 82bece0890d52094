// Exceptional invariants: the lazy set-up of their open-string data, the crosscap coefficients
// that follow from a Klein bottle by a square root, the choice of the exceptional Klein bottle and
// the search for Klein bottles consistent with the Ishibashi states, and the look-ups in the
// invariant's boundary and crosscap tables.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundSets.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/Loops.h"

#include <algorithm>
#include <cstdio>

using namespace crossbound_internal;

namespace {

// Filled by testCandidateKlein2 when it is called without a Klein bottle. Its later calls read
// this table, so the filling call must come first and again whenever the theory changes.
GuardedArray<int> FS{"FS", &CrossBound_alloc};                  // Y(i, 0, 0)
GuardedArray<int> kleinWork{"klein", &CrossBound_alloc};        // the candidate
GuardedArray<int> loopWork{"min", &CrossBound_alloc};           // minima, maxima, loop vector
GuardedArray<int> traceWork{"AnnulusTrace", &CrossBound_alloc}; // trace values

// The generations the crosscap status was last computed under: the oriented and the full set-up
// both run the exceptional one, and the second finds the work done.
int statusBulk = -1;
int statusOrientifold = -1;

// A null pointer counts as level 0, which prints nothing extra.
int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

// The display of the running Klein bottle search, stepped once per sign choice.
LoopProgress* kleinProgress = nullptr;

void printKlein(int N, const int* klein) {
    if (infoLevel() > 0)
        PrintVec(N, klein, "\nKlein Bottle:");
}

// X_m = Re S(0, m) sum_i S(i, m) K_i.
void crosscapSquare(int N, const int* klein, int m, double* re, double* im) {
    double sr, si;
    sumOverS(N, klein, m, &sr, &si);
    double s0r, s0i;
    compS(0, m, &s0r, &s0i);
    *re = s0r * sr;
    *im = s0r * si;
}

// T(a) over the first Np primaries with the given values of Y(i, 0, 0).
void traceValue(int Np, const int* klein, const int* Y, int a, double* re, double* im) {
    // The sum is T(a) = sum_i S(a, i) Y_i K_i / S(0, i), where S(0, i) is real and only its real
    // part divides.
    double tr = 0.0, ti = 0.0;
    for (int i = 0; i < Np; i++) {
        // Terms with a zero factor are left out before the two matrix elements are computed, which
        // saves most of the cost when K or Y has many zeros.
        if (klein[i] == 0 || Y[i] == 0)
            continue;
        double r, s, s0r, s0i;
        compS(a, i, &r, &s);
        compS(0, i, &s0r, &s0i);
        const double f = static_cast<double>(Y[i]) * klein[i] / s0r;
        tr += r * f;
        ti += s * f;
    }
    *re = tr;
    *im = ti;
}

// The Klein bottle exists, at least at its standard value, for the theory's N primaries.
int* exceptionalKlein() {
    // A Klein bottle that is long enough is returned untouched, so a choice made through
    // setKleinBottle survives later calls.
    const int N = getTotalPrimaries();
    if (ExceptionalKlein.reserved() && ExceptionalKlein.X_oldsize >= N)
        return ExceptionalKlein.X;
    // The old length has to be read before reserve changes it. It is below N at this point, so
    // only the added entries are cleared before the standard values are set.
    const int held = ExceptionalKlein.reserved() ? ExceptionalKlein.X_oldsize : 0;
    int* K = ExceptionalKlein.reserve(N + 10);
    std::fill(K + held, K + N + 10, 0);
    resetExceptionalKleinBottle(K);
    return K;
}

} // namespace

bool crossbound_internal::kleinConstraintHolds(int N, const int* K) {
    for (int i = 0; i < N; i++) {
        if (K[i] == 0)
            continue;
        // The product is symmetric in i, j and k, so ordered triples i <= j <= k are enough.
        // Example: three fields with K = -1 and fusion coefficient 1 give -1 and break the
        // constraint.
        for (int j = i; j < N; j++) {
            if (K[j] == 0)
                continue;
            // Triples with a zero entry cannot be negative, so K[k] is tested before the costly
            // fusion call.
            for (int k = j; k < N; k++)
                if (K[k] != 0 && K[i] * K[j] * K[k] * fusion(i, j, k, 0) < 0)
                    return false;
        }
    }
    return true;
}

// ============================================================ Set-up

void ExamineBulkData(ExceptBoundData* EDT) {
    // The crosscap states used here are 1 for present, 0 for still to be computed, -1 for not
    // needed and -2 for a Klein bottle that gives no consistent crosscaps.
    if (!orientifoldOn())
        EDT->CrosscapsLoaded = -1;
    // Comes after the orientifold test on purpose: without boundaries the state is 0 even when the
    // line above has just set -1.
    if (EDT->BoundariesLoaded != 1)
        EDT->CrosscapsLoaded = 0;
    // Only the states 1 and -2 were derived from a particular Klein bottle. In the others there is
    // nothing to compare.
    if (EDT->BoundariesLoaded != 1 || (EDT->CrosscapsLoaded != 1 && EDT->CrosscapsLoaded != -2))
        return;
    const int N = EDT->Nprimaries;
    // The length is tested before std::equal, which would otherwise read past the end of a shorter
    // Klein bottle.
    const bool same = ExceptionalKlein.reserved() && EDT->Klein.reserved() &&
                      ExceptionalKlein.X_oldsize >= N &&
                      std::equal(EDT->Klein.X, EDT->Klein.X + N, ExceptionalKlein.X);
    if (same)
        return;
    Alert("ExamineBulkData", 0, 100201,
          "Klein bottle has changed; dumping crosscaps and boundaries");
    // The boundaries go together with the crosscaps, so that the two tables do not describe
    // different Klein bottles.
    EDT->BoundariesLoaded = EDT->CrosscapsLoaded = 0;
}

// The label count and both label sets are set first, because the allocation and the Ishibashi test
// of the crosscaps use them. The return value is 1 also when no consistent crosscap exists;
// CrosscapStatus carries that result.
int initExceptionalBCFT() {
    BulkInvariant* bi = currentBulk();
    IshibashiLabelCount = LabelCount(bi);
    getIshibashiLabels();
    getBoundaryLabels();
    ExamineBulkData(bi->EDT);
    const bool fresh =
        statusBulk == QueryBulkInvariant() && statusOrientifold == crossbound::QueryOrientifold();
    // Computed crosscaps live in SBI and not in the invariant's own tables, whose state can stay
    // 0. When nothing has changed since, that 0 must not overwrite the status, or each call would
    // compute them again.
    if (!fresh || bi->EDT->CrosscapsLoaded != 0)
        CrosscapStatus = bi->EDT->CrosscapsLoaded;
    // A non-symmetric invariant has no unoriented strings: its crosscaps are not needed, and
    // the standard Klein bottle of one would call for crosscaps off its Ishibashi labels.
    const bool crosscapsNeeded = orientifoldOn() && bi->symmetric == 1;
    // The -1 may stem from a set-up without orientifold. Now that crosscaps are wanted it becomes
    // 0, which starts the computation below.
    if (crosscapsNeeded && CrosscapStatus == -1)
        CrosscapStatus = 0;
    if (CrosscapStatus == 0) {
        allocExceptBound(bi->EDT, getTotalPrimaries(), IshibashiLabelCount);
        allocSingleBoundaryInfo(&SBI);
        if (crosscapsNeeded) {
            // The Klein bottle still belongs to another invariant. It is reset before use, as its
            // values need not fit the Ishibashi labels of this one.
            if (KleinBottleModInvNr != QueryBulkInvariant()) {
                Alert("initExceptionalBCFT", 0, 212404,
                      "Klein bottle not adapted to modular invariant; resetting");
                crossbound::resetOrientifold();
            }
            CrosscapStatus = ComputeExceptionalCrosscap(&SBI, exceptionalKlein(), 1) ? 1 : -2;
        } else {
            CrosscapStatus = -1;
        }
        // The orientifold number is read at the end, after a possible reset, so that the next call
        // compares with the Klein bottle really used.
        statusBulk = QueryBulkInvariant();
        statusOrientifold = crossbound::QueryOrientifold();
    }
    debugLine("Exceptional BCFT initiated\n");
    return 1;
}

// Works on the local invariant, so a stored one is copied and keeps its form. If the local one is
// already current it is changed in place, which is why undoExceptionalConversion treats the two
// cases differently.
void makeBulkExceptional() {
    BulkInvariant* local = getLocalBulk();
    if (*getCurrentBulk() != local) {
        copyBulkInvariant(local, *getCurrentBulk());
        setCurrentBulkInvariant(local);
    }
    // Open-string tables of a simple current invariant are not taken over. The flag has to be read
    // before makeExceptional works on the invariant.
    if (local->simpleCurrentInvariant)
        local->EDT->BoundariesLoaded = local->EDT->CrosscapsLoaded = 0;
    makeExceptional(local);
    bulkInvariantChanged();
}

ExceptionalConversion crossbound_internal::convertToExceptional() {
    // The pointer and both load states are recorded before the conversion, which may clear them.
    // An invariant without open-string data is recorded with zeros.
    BulkInvariant* before = *getCurrentBulk();
    ExceptionalConversion made{before, before->EDT ? before->EDT->BoundariesLoaded : 0,
                               before->EDT ? before->EDT->CrosscapsLoaded : 0};
    makeBulkExceptional();
    return made;
}

void crossbound_internal::undoExceptionalConversion(const ExceptionalConversion& made) {
    // A null pointer means that no conversion was recorded, so nothing is undone.
    if (!made.before)
        return;
    BulkInvariant* local = getLocalBulk();
    // A stored invariant was copied, not changed: it is current again.
    if (made.before != local) {
        setCurrentBulkInvariant(made.before);
        return;
    }
    // Here the local invariant itself was converted. Its simple current flag and load states are
    // put back by hand, which presumes it was a simple current invariant before.
    local->simpleCurrentInvariant = 1;
    local->EDT->BoundariesLoaded = made.boundariesLoaded;
    local->EDT->CrosscapsLoaded = made.crosscapsLoaded;
    bulkInvariantChanged();
}

// ============================================================ Table look-ups

void getExceptionalReflectionCoefficient(const IshibashiLabel* Ishibashi, const BoundaryLabel* Bnd,
                                         double* R, double* I) {
    const ExceptBoundData* EDT = currentBulk()->EDT;
    // Both results are set to zero when the table is absent, so the caller does not go on with
    // undefined numbers.
    if (EDT->BoundariesLoaded != 1 || !EDT->Bound) {
        Alert("getExceptionalReflectionCoefficient", 0, 100302,
              "Boundaries for this MIPF not available");
        *R = *I = 0.0;
        return;
    }
    const int N = EDT->Nprimaries;
    // Each boundary takes 2 N doubles: N real parts by primary, then N imaginary parts. With N = 3
    // and boundary label 2 the row starts at 12, so Ishibashi label 1 has its parts at 13 and 16.
    // The cast makes the product a size_t and keeps it from overflowing an int.
    const double* row = EDT->Bound + static_cast<std::size_t>(Bnd->label) * 2 * N;
    *R = row[Ishibashi->label];
    *I = row[N + Ishibashi->label];
}

void getExceptionalCrosscap(int Bulk, double* R, double* I) {
    const ExceptBoundData* EDT = currentBulk()->EDT;
    if (EDT->CrosscapsLoaded != 1 || !EDT->Gamma) {
        Alert("getExceptionalCrosscap", 0, 100302, "Crosscaps not available");
        *R = *I = 0.0;
        return;
    }
    // The argument counts Ishibashi labels, whereas Gamma is indexed by primary, with the
    // imaginary parts N places after the real ones.
    const int m = IshibashiLabels[static_cast<std::size_t>(Bulk)].label;
    *R = EDT->Gamma[m];
    *I = EDT->Gamma[EDT->Nprimaries + m];
}

// ============================================================ Crosscaps from a Klein bottle

int ComputeExceptionalCrosscap(SingleBoundaryInfo* sbi, const int* klein, int output) {
    // Takes U_m as the square root of X_m for each primary. The result is 1 on success and 0 when
    // the Klein bottle needs a crosscap off the Ishibashi labels; Gamma is then filled only up to
    // that primary.
    const int N = getTotalPrimaries();
    std::copy(klein, klein + N, sbi->Klein);
    if (output == 1)
        printKlein(N, klein);
    for (int m = 0; m < N; m++) {
        double re, im;
        crosscapSquare(N, klein, m, &re, &im);
        // A vanishing X is acceptable with or without an Ishibashi label, so this test comes
        // before the label test.
        if (CZeroCheck(re, im)) {
            sbi->Gamma[m] = sbi->Gamma[N + m] = 0.0;
            continue;
        }
        if (!isIshibashiLabel(m)) {
            // The Klein bottle was shown above; the error ends the command.
            if (output == 1 && orientifoldOn())
                Alert("ComputeExceptionalCrosscap", 0, 100302, "Non-zero gamma: label %d", m);
            return 0;
        }
        // One of the two roots is stored. The Klein bottle depends on the square and does not fix
        // the sign.
        complexSquareRoot(re, im, &sbi->Gamma[m], &sbi->Gamma[N + m]);
    }
    if (output == 0 || infoLevel() < 2)
        return 1;
    Print("\nCoefficients U(m) = Gamma(m)*sqrt(S_{0m}) \n");
    PrintComplexVec(N, sbi->Gamma, sbi->Gamma + N, "U:");
    // The call without a Klein bottle fills the Y table that the next call reads. A failed trace
    // test gives only an alert here and does not change the result.
    testCandidateKlein2(N, nullptr, nullptr);
    int* trace = traceWork.reserve(N + 10);
    if (testCandidateKlein2(N, klein, trace))
        PrintVec(N, trace, "Annulus trace: ");
    else
        Alert("ComputeExceptionalCrosscap", 1, 100201, "Annulus trace condition not satisfied");
    return 1;
}

int testCandidateKlein2(int Size, const int* klein, int* AnnulusTrace) {
    // The first of two uses: a null Klein bottle only prepares Y(i, 0, 0), once for a whole series
    // of candidates. The 0 returned is no verdict.
    if (!klein) {
        int* Y = FS.reserve(Size + 10);
        for (int i = 0; i < Size; i++)
            Y[i] = Pfusion(i, 0, 0);
        return 0;
    }
    const int N = getTotalPrimaries();
    // The second use tests that T(a) is an integer for every primary. AnnulusTrace may be null; on
    // a failure it holds only the values before the failing one.
    for (int a = 0; a < N; a++) {
        double re, im;
        traceValue(Size, klein, FS.X, a, &re, &im);
        int value;
        if (!ComplexToInteger(re, im, &value))
            return 0;
        if (AnnulusTrace)
            AnnulusTrace[a] = value;
    }
    return 1;
}

int checkTraceValues(int Np, const int* Kln, const int* TraceValues) {
    // Y is computed locally, so this check needs no preparing call and leaves the table of a
    // running search alone.
    std::vector<int> Y(static_cast<std::size_t>(Np));
    for (int i = 0; i < Np; i++)
        Y[static_cast<std::size_t>(i)] = Pfusion(i, 0, 0);
    for (int a = 0; a < Np; a++) {
        double re, im;
        traceValue(Np, Kln, Y.data(), a, &re, &im);
        // Stricter than the integer test: each trace must be real and equal to the value given.
        if (!ZeroCheck(im) || !ZeroCheck(re - TraceValues[a]))
            return 0;
    }
    return 1;
}

// Returns 1 for a consistent Klein bottle, 0 for a non-zero sum off the Ishibashi labels, and -1
// when a sum on a label is negative or not real. The first violation decides.
int checkKleinIshibashiMap(const int* Solution) {
    const int N = getTotalPrimaries();
    for (int m = 0; m < N; m++) {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < N; i++) {
            double r, s;
            compS(m, i, &r, &s);
            re += r * Solution[i];
            im += s * Solution[i];
        }
        if (isIshibashiLabel(m)) {
            // ZeroCheck comes first so that a tiny negative number from rounding counts as zero
            // and not as an imaginary coefficient.
            if ((!ZeroCheck(re) && re < 0) || !ZeroCheck(im)) {
                std::printf("!!! Imaginary crosscap coefficient [root of (%8.3f,%8.3f)]\n", re, im);
                return -1;
            }
        } else if (!CZeroCheck(re, im)) {
            // A rejected candidate: the solver goes on with the next one.
            Alert("checkKleinIshibashiMap", 0, 212204,
                  "Candidate Klein bottle coefficients lead to inconsistent crosscap "
                  "coefficients");
            return 0;
        }
    }
    return 1;
}

// ============================================================ Choice of the Klein bottle

void setKleinBottle(const int* newBottle) {
    const int N = getTotalPrimaries();
    // exceptionalKlein makes sure the target has room for N entries, so newBottle must hold at
    // least N as well.
    std::copy(newBottle, newBottle + N, exceptionalKlein());
    // Stepping the counter marks the Klein bottle as changed, even when the new values equal the
    // old ones.
    OrientifoldCounter++;
}

void storedKleinBottle(int nr) {
    const int rows = rowCount(KleinBottleStorage);
    if (rows == 0) {
        Alert("storedKleinBottle", 1, 100301, "No Klein bottles in storage");
        return;
    }
    // Numbers start at 0, as in the list printed by the search, so nr equal to the row count is
    // already out of range.
    if (nr < 0 || nr >= rows) {
        Alert("storedKleinBottle", 2, 100301, "Klein bottle number out of range");
        return;
    }
    setKleinBottle(rowOf(KleinBottleStorage, nr));
}

// ============================================================ The search

int testCandidateKlein(int Size, int* loop, void* data) {
    // The progress display can ask for a stop, and this is checked before any work on the
    // candidate.
    if (kleinProgress && kleinProgress->step())
        return -2;
    SingleBoundaryInfo* sbi = static_cast<SingleBoundaryInfo*>(data);
    int* K = kleinWork.X;
    // The loop value flips signs: a standard value 1 gives 1 for loop 0 and -1 for loop 1. Where
    // it is 0 the loop maximum is 0 too, and the entry stays 0.
    for (int i = 0; i < Size; i++)
        K[i] = sbi->StandardKlein[i] - 2 * loop[i];
    // Consistent crosscaps are always demanded, with output off because most failures are of no
    // interest. The call overwrites Klein and Gamma in sbi.
    if (!ComputeExceptionalCrosscap(sbi, K, 0))
        return 0;
    // Trace and constraint are both evaluated even if not required, because an accepted candidate
    // is tagged with what it violates.
    const bool trace = testCandidateKlein2(Size, K, nullptr) == 1;
    if (sbi->Trace_required == 1 && !trace)
        return 0;
    const bool constraint = kleinConstraintHolds(Size, K);
    if (sbi->KBC_required == 1 && !constraint)
        return 0;
    // The first index is the constraint and the second the trace, 1 meaning satisfied: X marks a
    // broken constraint and Y a broken trace.
    static constexpr const char* tags[2][2] = {{"%3d: (X,Y)  ", "%3d: (X)    "},
                                               {"%3d: (Y)    ", "%3d:        "}};
    char text[32];
    // The row count is read before the vector is added, so the printed number is the one
    // storedKleinBottle takes.
    std::snprintf(text, sizeof text, tags[constraint][trace], rowCount(KleinBottleStorage));
    PrintVec(Size, K, text);
    addVectorToCollection(KleinBottleStorage, K);
    return 1;
}

void searchKlein(int KBC, int trace) {
    const int savedStatus = CrosscapStatus;
    if (currentBulk()->simpleCurrentInvariant) {
        Alert("searchKlein", 0, 100301,
              "Arbitary Klein bottle choices are only allowed for exceptional MIPF's\nUse the "
              "command \"make bulk exceptional\" before searching");
        return;
    }
    const int N = getTotalPrimaries();
    // A stopped search leaves the list of the search before: a part of its own is no list.
    OwnedVectorSpace before("Klein bottle storage before the search", 100);
    copyVectorCollection(&before.space, KleinBottleStorage);
    // Shared by the stopped exits: it puts back the earlier list and status, then resets the
    // orientifold without touching the list just restored.
    const auto stopped = [&] {
        copyVectorCollection(KleinBottleStorage, &before.space);
        CrosscapStatus = savedStatus;
        resetOrientifoldKeepingKleinBottles();
    };
    initVectorCollection(KleinBottleStorage, N, 100);
    // One block holds the three loop vectors, N entries each. Only minima and maxima are cleared
    // here.
    int* loops = loopWork.reserve(3 * N + 10);
    int *Min = loops, *Max = loops + N, *Loop = loops + 2 * N;
    std::fill(loops, loops + 2 * N, 0);
    kleinWork.reserve(N + 10);
    if (initializeOpenString() == 1) {
        if (stopSignal)
            stopped();
        return;
    }
    // SBI may have been allocated for a smaller theory, or not at all.
    if (!SBI.Data.reserved() || SBI.Data.X_oldsize < 5 * N + 10)
        allocSingleBoundaryInfo(&SBI);
    resetExceptionalKleinBottle(SBI.StandardKlein);
    // Fills the Y table that testCandidateKlein relies on; without it the trace test would use
    // values of an earlier theory or none.
    testCandidateKlein2(N, nullptr, nullptr);
    if (stopSignal)
        return stopped();
    Print("\nConsistent Klein bottles \n");
    if (KBC == 0)
        Print("[(X) indicates Klein bottle constraint violations]\n");
    if (trace == 0)
        Print("[(Y) indicates trace formula violations]\n");
    // Starts at 1, so the maximum of the identity stays 0 and its Klein bottle entry keeps the
    // standard value in all candidates.
    for (int i = 1; i < N; i++)
        Max[i] = SBI.StandardKlein[i];
    // A value of 1 turns the condition into a filter. With 0 a violating candidate is still
    // listed, with its tag.
    SBI.KBC_required = KBC;
    SBI.Trace_required = trace;
    {
        // Every sign choice is a point: 2^(fields with a Klein bottle entry) in all.
        LoopProgress progress("Searching Klein bottles", getLoopLength(N, Min, Max));
        kleinProgress = &progress;
        NestedLoops(N, Min, Max, Loop, &SBI, nullptr, testCandidateKlein);
        // The pointer refers to an object local to this block and is cleared before that object is
        // destroyed.
        kleinProgress = nullptr;
    }
    if (stopSignal)
        return stopped();
    // SBI now holds the data of the last candidate tried, not of the chosen Klein bottle. The
    // reset makes later commands start afresh, while the solutions found stay in storage.
    CrosscapStatus = savedStatus;
    resetOrientifoldKeepingKleinBottles();
}
