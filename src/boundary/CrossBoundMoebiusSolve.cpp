// The Moebius equations of a complete boundary set or of a NIM-representation: the strips
// M_{i,b} satisfy sum_b A(i^c, a, b^c) M_{j,b} = sum_k Y(i, j, k) M_{k,a}, are bounded by the
// diagonal annulus and share its parity. The equations are collected modulo a prime, the
// undetermined variables are looped over, and every solution is handed to the Klein bottle
// equations.
#include "boundary/CrossBound.h"

#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundMoebius.h"

#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/EquationCollections.h"
#include "numeric/Loops.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace crossbound_internal;

namespace {

// Level 0 lets collectEquations stop early, level 2 adds the exact integer check in runLoops, and
// an unset option counts as 0.
int securityLevel() {
    return MoebiusSecurity ? *MoebiusSecurity : 0;
}

// What a NIM-representation is read through.
std::span<const int> nimAnnulusRows;
// Not owned. Set by setMoebiusNIMrepData and null outside a NIM-representation analysis, so users
// test it before storing a solution.
VectorSpace* nimResultRows = nullptr;

// Y(i, j, k) of the theory it was built for.
int tableStamp = -1;
// Together with tableStamp this is the key of the cached table; -1 matches no size, so the first
// call of PfusionTable fills it.
int tableSize = -1;
std::vector<int> Ytable;

// Backs the pointer that getLimitsEnvelop returns, so the next call overwrites the earlier
// envelope.
GuardedArray<int> envelope{"Envelop", &CrossBound_alloc};

// The reference strips of checkMoebiusEqn and the modulus its sums are taken in.
std::vector<int> referenceMoebius;
// Zero means that checkMoebiusEqn compares exact integer sums; SolveForMoebius sets it to the
// prime of its rows.
int referenceModulus = 0;

// The equations of the last collection: whether it stopped early, and the primary at which it
// goes on. They describe MoebiusEquations and so serve later passes of one NIM-representation.
int shortcut = 0;
int resumeAt = -1;
// Number of consecutive primaries i that added no independent row. It feeds the early stop and has
// to be reset before a resume, or the collection would stop again at the same primary.
int stagnant = 0;

// One solve: the variables, their limits and the annulus entries the equations need.
struct MoebiusProblem {
    int N = 0;
    int L = 0;
    int V = 0;
    int modulus = 0;
    // Null for a loaded boundary set; otherwise matrix[a][b] is the number of a row in
    // nimAnnulusRows.
    int** matrix = nullptr;
    int* permutation = nullptr;
    std::vector<int> variableMap; // b N + i -> variable, or -1
    std::vector<int> Limits;      // per variable
    std::vector<int> Velder;      // annulus traces
    std::vector<int> Standard;    // Z(i, i^c)
    std::vector<int> annulus;     // A'(i^c, a, b, conj 1) at (i L + a) L + b
    // Gives -1 for a strip that is fixed at zero; callers must test this before they index a row
    // or a value with it.
    int variable(int i, int b) const { return variableMap[at(b * N + i)]; }
    int A(int i, int a, int b) const { return annulus[at((i * L + a) * L + b)]; }
};

// A negative i asks for the conjugate primary. Since -0 equals 0, primary 0 cannot be marked this
// way and is read as itself.
int annulusEntry(std::span<const int> rows, int N, int row, int i) {
    const int field = i < 0 ? getConjugate(-i) : i;
    return rows[at(row * N + field)];
}

// Tabulates the coefficients once, because collectEquations needs the same entry again for every
// j. A stop during the filling leaves unusable entries, so the solver tests stopSignal right after
// this call.
void fillAnnulus(MoebiusProblem& p) {
    p.annulus.assign(at(p.N * p.L * p.L), 0);
    for (int i = 0; i < p.N; i++)
        for (int a = 0; a < p.L; a++)
            for (int b = 0; b < p.L; b++)
                p.annulus[at((i * p.L + a) * p.L + b)] = getAnnulusForMoebiusSearch(
                    -i, a, b, p.matrix, p.permutation, 1, nimAnnulusRows);
}

// Numbers the strips that may be nonzero. Variables are counted with i outermost, while
// variableMap is indexed with b outermost: with N = 2, L = 2 and every entry allowed, strip (i=0,
// b=1) is variable 1 but sits at map index 2.
void fillVariables(MoebiusProblem& p, const int* Envelop) {
    p.variableMap.assign(at(p.N * p.L), -1);
    p.Velder.assign(at(p.N), 0);
    p.Limits.clear();
    for (int i = 0; i < p.N; i++)
        for (int b = 0; b < p.L; b++) {
            const int B =
                getAnnulusForMoebiusSearch(-i, b, b, p.matrix, p.permutation, 0, nimAnnulusRows);
            // The caller sees the stop; a stand-in is no trace term.
            if (B == StoppedAmplitude)
                return;
            // The trace runs over all b, including those that yield no variable, since the Klein
            // bottle equations get the whole sum.
            p.Velder[at(i)] += B;
            // With an envelope the choice of variables does not depend on the conjugation, so rows
            // collected on pass 0 keep their column meaning on later passes. A strip allowed by
            // the envelope may then have limit 0 here, which confines it to the value 0.
            const bool isVariable = Envelop ? Envelop[b * p.N + i] > 0 : B >= 1;
            if (!isVariable)
                continue;
            p.variableMap[at(b * p.N + i)] = static_cast<int>(p.Limits.size());
            p.Limits.push_back(B);
        }
    p.V = static_cast<int>(p.Limits.size());
}

// Collects from resumeAt down to 0: 1 when done or stopped early, 0 after a reported failure.
int collectEquations(const MoebiusProblem& p) {
    const int N = p.N, L = p.L, V = p.V;
    const int* Y = PfusionTable();
    std::vector<int> row(at(V + 2));
    double lastReport = CPUTime();
    int rowNumber = 0;
    for (int i = resumeAt; i >= 0; i--) {
        const double now = CPUTime();
        if (now - lastReport >= 55.0) {
            Print("i=%d (counting down to 0), number of equations: %d\n", i,
                  rowCount(MoebiusEquations));
            lastReport = now;
        }
        const int stored = rowCount(MoebiusEquations);
        // Gives up on further rows when the system is nearly complete and four primaries in a row
        // brought nothing. With V = 30 this needs at least 21 stored rows. The primary i has not
        // been treated yet, so resumeAt is i itself and a resume loses no equation.
        if (securityLevel() == 0 && stored > V / 2 && V - stored < 10 && stagnant >= 4) {
            shortcut = 1;
            resumeAt = i;
            Print("Equation collection stopped; Primary range used: %d -- %d\nRemaining equations "
                  "are assumed to be dependent\n",
                  i, N - 1);
            return 1;
        }
        for (int j = 0; j < N; j++)
            for (int a = 0; a < L; a++) {
                std::fill(row.begin(), row.end(), 0);
                // Left side of the equation: the strips of the fixed primary j, summed over the
                // boundaries b.
                for (int b = 0; b < L; b++) {
                    const int v = p.variable(j, b);
                    if (v >= 0)
                        row[at(v)] += p.A(i, a, b);
                }
                // Right side, moved over with a minus sign. For b = a and k = j both sums reach
                // the same variable, so the two loops must accumulate and not assign.
                for (int k = 0; k < N; k++) {
                    const int v = p.variable(k, a);
                    if (v >= 0)
                        row[at(v)] -= Y[(i * N + j) * N + k];
                }
                // Subtraction can leave negative coefficients; they are brought to residues of the
                // prime before the row is reduced against the stored ones.
                for (int v = 0; v < V; v++)
                    row[at(v)] = mod(row[at(v)], p.modulus);
                if (++rowNumber % 100 == 0 && searchInfoLevel() > 3)
                    Print("Eqn nr %d; Stored: %d (max %d)\n", rowNumber, rowCount(MoebiusEquations),
                          V);
                if (CollectCyclicEquations(MoebiusEquations, row.data(), p.modulus) < 0) {
                    Alert("SolveForMoebius", 1, 212404,
                          "Moebius polynomial equations are inconsistent");
                    return 0;
                }
                const int n = rowCount(MoebiusEquations);
                // Independent rows cannot outnumber the variables, so this signals a broken
                // collection and ends the solve.
                if (n > V) {
                    Alert("SolveForMoebius", 2, 212404, "More equations than variables");
                    return 0;
                }
                // At full rank no further row can add anything. The constants are zero, so the
                // zero vector is the sole solution left modulo the prime, and clearing shortcut
                // marks the system as complete.
                if (n == V) {
                    resumeAt = -1;
                    shortcut = 0;
                    return 1;
                }
            }
        // Compares with the count taken before this i, so one new row anywhere in the j and a
        // loops starts the count of idle primaries afresh.
        stagnant = rowCount(MoebiusEquations) == stored ? stagnant + 1 : 0;
    }
    // Nothing is left out any more: a later failure is a failure, not a reason to resume.
    resumeAt = -1;
    shortcut = 0;
    return 1;
}

// The last entry of a stored row holds the column of its pivot, not a coefficient.
int pivotOf(int r) {
    return rowOf(MoebiusEquations, r)[MoebiusEquations->rowsize - 1];
}

// The stored rows against the loaded Moebius coefficients.
void checkRowsAgainstReference(const MoebiusProblem& p) {
    Print("Checking Moebius Equations\n");
    std::vector<int> eqn(at(p.N * p.L));
    for (int r = 0; r < rowCount(MoebiusEquations); r++) {
        const int* row = rowOf(MoebiusEquations, r);
        for (int k = 0; k < p.N * p.L; k++)
            eqn[at(k)] = p.variableMap[at(k)] >= 0 ? row[p.variableMap[at(k)]] : 0;
        char text[16];
        std::snprintf(text, sizeof text, "%d", r);
        // The text must not be null here: a null text makes checkMoebiusEqn reload the reference
        // instead of testing the row.
        checkMoebiusEqn(eqn.data(), text);
    }
}

// The equations are homogeneous and the limits symmetric, so M and -M come in pairs. Keeping the
// one whose first nonzero entry is positive removes the double: (0, 1, -1) stays, (0, -1, 1) goes.
// The zero vector is dropped as well.
bool firstEntryPositive(const std::vector<int>& v) {
    for (int x : v)
        if (x != 0)
            return x > 0;
    return false;
}

// M_{i,b} + M_{i^c,b} = M_{i,pi(b)} + M_{i^c,pi(b)}.
bool orientifoldSymmetric(const MoebiusProblem& p, const std::vector<int>& M) {
    for (int b = 0; b < p.L; b++) {
        const int c = p.permutation ? p.permutation[b] : BoundaryConjugate(b);
        if (c < 0)
            continue;
        for (int i = 0; i < p.N; i++) {
            const int ic = getConjugate(i);
            if (M[at(b * p.N + i)] + M[at(b * p.N + ic)] !=
                M[at(c * p.N + i)] + M[at(c * p.N + ic)])
                return false;
        }
    }
    return true;
}

// The row just past the stored ones serves as a work area: header and flags are written there
// first, and addVectorToSpace then makes it permanent. Requires nimResultRows to be set.
int* freeResultRow() {
    return rowOf(nimResultRows, nimResultRows->Nfill);
}

void printStrips(const MoebiusProblem& p, const std::vector<int>& M) {
    Print("Corresponding to Moebius strip:\n");
    for (int b = 0; b < p.L; b++) {
        char text[32];
        std::snprintf(text, sizeof text, b <= 9 ? "      M(*,%d)  =" : "      M(*,%d) =", b);
        PrintSignedVec(p.N, M.data() + b * p.N, text);
    }
}

// Resume means that a candidate failed while equations were still left out, so the solver collects
// those and starts the loops again. Failed is the same event with the full set, where no more
// equations could explain it.
enum class LoopOutcome { Done, Resume, Failed };

// The loops over the undetermined variables; *count receives the solutions.
LoopOutcome runLoops(MoebiusProblem& p, VectorSpace* Perms, IntegerList* Symms, int* Envelop,
                     bool reference, int* count) {
    const int N = p.N, V = p.V, m = p.modulus;
    // A variable that is the pivot of some row follows from the others; the remaining ones have to
    // be looped over.
    std::vector<char> determined(at(V), 0);
    for (int r = 0; r < rowCount(MoebiusEquations); r++)
        determined[at(pivotOf(r))] = 1;
    if (searchInfoLevel() > 0)
        Print("Variables:%d; Equations: %d\n", V, rowCount(MoebiusEquations));
    if (reference && searchInfoLevel() > 0)
        checkRowsAgainstReference(p);
    std::vector<int> free;
    for (int v = 0; v < V; v++)
        if (!determined[at(v)]) {
            free.push_back(v);
            if (searchInfoLevel() > 0)
                Print("Undetermined variable: %d; range: %d\n", v, p.Limits[at(v)]);
        }
    if (searchInfoLevel() > 0)
        Print("Undetermined variable loops started\n");
    const int U = static_cast<int>(free.size());
    std::vector<int> Min(at(U), 0), Max(at(U)), Loop(at(U));
    // A limit B allows the B + 1 values -B, -B + 2, ..., B, which is the number of loop steps.
    for (int u = 0; u < U; u++)
        Max[at(u)] = p.Limits[at(free[at(u)])] + 1;
    std::vector<int> inverse(at(rowCount(MoebiusEquations)));
    // Pivots need not be 1. The modulus is prime, so a nonzero pivot has an inverse, and computing
    // it here saves doing so for every combination.
    for (int r = 0; r < rowCount(MoebiusEquations); r++)
        inverse[at(r)] = cyclicInverse(rowOf(MoebiusEquations, r)[pivotOf(r)], m);
    std::vector<int> value(at(V), 0), Solution(at(N * p.L), 0), work(at(N * p.L));
    if (incrementInit(U, Min.data(), Max.data(), Loop.data()) != 0)
        return LoopOutcome::Done;
    do {
        for (int u = 0; u < U; u++) {
            const int v = free[at(u)];
            // Steps of two keep the parity of the annulus entry: with limit 3 the loop values 0,
            // 1, 2, 3 become -3, -1, 1, 3.
            value[at(v)] = 2 * Loop[at(u)] - p.Limits[at(v)];
        }
        bool admissible = true;
        // Solves each row for its pivot. Just the constant and the free columns are read, so this
        // relies on the rows being fully reduced, with no other pivot left in them.
        for (int r = 0; r < rowCount(MoebiusEquations) && admissible; r++) {
            const int* row = rowOf(MoebiusEquations, r);
            long long s = -static_cast<long long>(row[V]);
            for (int v : free)
                s -= static_cast<long long>(row[v]) * value[at(v)];
            const int pivot = pivotOf(r);
            // The 64-bit sum is reduced before the cast, then made non-negative, and 1LL keeps the
            // product in 64 bits. With m = 7, pivot 2 (inverse 4) and s = -4 this gives 3 * 4 % 7
            // = 5.
            int M = static_cast<int>((mod(static_cast<int>(s % m), m) * 1LL * inverse[at(r)]) % m);
            const int limit = p.Limits[at(pivot)];
            // Picks the representative nearest to the allowed range. The modulus exceeds twice the
            // largest limit, so at most one residue fits: with m = 7 and limit 2, the value 5
            // becomes -2.
            if (M > limit)
                M -= m;
            // The lower bound and the parity of the diagonal annulus. For limit 2 the value -2
            // passes and -1 fails; comparing with 0 also works for negative remainders.
            admissible = M >= -limit && (M - limit) % 2 == 0;
            value[at(pivot)] = M;
        }
        // Here and below, continue goes to the loop condition, so the variables still advance to
        // the next combination.
        if (!admissible)
            continue;
        for (int k = 0; k < N * p.L; k++)
            Solution[at(k)] = p.variableMap[at(k)] >= 0 ? value[at(p.variableMap[at(k)])] : 0;
        if (!firstEntryPositive(Solution))
            continue;
        // The modular rows may be incomplete after an early stop, so a failure here is an error
        // only if shortcut is clear; otherwise the skipped equations may remove this candidate.
        if (!checkMoebiusIshibashiMap(Solution.data())) {
            if (!shortcut) {
                Alert("SolveForMoebius", 3, 212404, "Moebius solution inconsistent");
                return LoopOutcome::Failed;
            }
            Alert("SolveForMoebius", 4, 100201, "Including previously skipped Moebius equations");
            return LoopOutcome::Resume;
        }
        if (searchInfoLevel() > 0)
            Print("Non-trivial Moebius coefficients found\n");
        if (Perms && Symms) {
            if (searchInfoLevel() > 0)
                Print("Checking Moebius boundary permutations\n");
            if (!checkMoebiusPermutations(N, p.L, Solution.data(), work.data(), Perms, Symms)) {
                if (searchInfoLevel() > 0)
                    Print(" --- Equivalent to previous solution\n");
                continue;
            }
        }
        // A result of -3 reports inconsistent equations and is treated like a failed crosscap
        // test. Zero just means that this candidate has no Klein bottle, and the search goes on.
        const int r = SolveForKlein(Solution.data(), p.Standard.data(), p.permutation,
                                    p.Velder.data(), Envelop);
        if (r == -3) {
            if (!shortcut) {
                Alert("SolveForMoebius", 5, 212404, "Klein bottle solution inconsistent");
                return LoopOutcome::Failed;
            }
            Alert("SolveForMoebius", 6, 100201,
                  "Klein bottle problem; Including previously skipped Moebius equations");
            return LoopOutcome::Resume;
        }
        if (r == 0) {
            if (searchInfoLevel() > 0)
                Print(" --- No consistent Klein bottle for this solution\n");
            continue;
        }
        if (securityLevel() == 2) {
            Print("Checking Moebius equations\n");
            // The stored rows hold modulo the prime, whereas this test uses exact integers and all
            // primaries, so it also covers equations left out by an early stop.
            if (!checkMoebiusEquations(p.matrix, p.permutation, Solution.data()))
                continue;
        }
        if (shortcut == 1 && securityLevel() < 2)
            Print("!!! WARNING: Not all Moebius equations were checked\n");
        ++*count;
        printStrips(p, Solution);
        const bool symmetric = orientifoldSymmetric(p, Solution);
        if (!symmetric)
            Print("!!! Solution violates orientifold symmetry condition (M_ia=M_i^ca^c)\n");
        if (p.matrix && nimResultRows) {
            int* row = freeResultRow();
            if (!symmetric)
                row[4] = 1;
            // The header is saved before the append, because afterwards the free row is a
            // different one. The new row is cleared and gets the same header, ready for the next
            // solution of this conjugation.
            const int nim = row[0], conjugation = row[1];
            addVectorToSpace(nimResultRows);
            row = freeResultRow();
            std::fill(row, row + N + 7, 0);
            row[0] = nim;
            row[1] = conjugation;
        }
    } while (!stopSignal && increment(U, Min.data(), Max.data(), Loop.data()) == 0);
    return LoopOutcome::Done;
}

} // namespace

// ============================================================ Shared pieces

const int* crossbound_internal::PfusionTable() {
    const int N = getTotalPrimaries();
    if (tableStamp != QueryCFT() || tableSize != N) {
        Ytable.assign(at(N * N * N), 0);
        for (int i = 0; i < N; i++)
            for (int j = 0; j < N; j++)
                for (int k = 0; k < N; k++)
                    Ytable[at((i * N + j) * N + k)] = Pfusion(i, j, k);
        // Coefficients of a stopped S or P are stand-ins: the next use computes them again.
        if (stopSignal)
            return Ytable.data();
        tableStamp = QueryCFT();
        tableSize = N;
    }
    return Ytable.data();
}

VectorSpace* crossbound_internal::moebiusResultRows() {
    return nimResultRows;
}

// Residues must tell apart all integers from -largest to largest, which are 2 largest + 1 values.
// For largest = 3 the bound is 7; since 7 is not above it, the result is 11.
int moebiusModulus(int largest) {
    int k = 0;
    while (prime(k) <= 2 * largest + 1)
        k++;
    return prime(k);
}

// Stores references without copying: the rows must stay in place until the solves are finished,
// and an empty span with a null pointer detaches them again.
void setMoebiusNIMrepData(std::span<const int> annulusRows, VectorSpace* resultRows) {
    nimAnnulusRows = annulusRows;
    nimResultRows = resultRows;
}

// The two sources differ in what conj means. A matrix entry already belongs to the conjugated
// second label, so it is read directly for conj = 1 and through the permutation for conj = 0. A
// loaded set is the reverse. With a matrix and conj = 0 the permutation must not be null.
int getAnnulusForMoebiusSearch(int i, int a, int b, int** annulus_matrix, int* permutation,
                               int conj, std::span<const int> annulusRows) {
    if (annulus_matrix) {
        const int row = annulus_matrix[a][conj != 0 ? b : permutation[b]];
        return annulusEntry(annulusRows, getTotalPrimaries(), row, i);
    }
    if (conj == 0)
        return getAnnulus(i, a, b);
    const int c = permutation ? permutation[b] : BoundaryConjugate(b);
    // A boundary without a conjugate contributes no annulus.
    return c < 0 ? 0 : getAnnulus(i, a, c);
}

// Takes, strip by strip, the largest diagonal annulus over all conjugations. If two conjugations
// give 0 and 2, the entry is 2, and the strip is a variable for both. An entry 0 means that no
// conjugation allows the strip.
int* getLimitsEnvelop(int** matrix, int Nb, VectorSpace* BoundaryConjugations,
                      std::span<const int> annulusRows) {
    const int N = getTotalPrimaries();
    int* E = envelope.reserve(Nb * N + 10);
    std::fill(E, E + Nb * N + 10, 0);
    for (int s = 0; s < rowCount(BoundaryConjugations); s++) {
        int* sigma = rowOf(BoundaryConjugations, s);
        for (int i = 0; i < N; i++)
            for (int a = 0; a < Nb; a++)
                E[a * N + i] =
                    std::max(E[a * N + i],
                             getAnnulusForMoebiusSearch(-i, a, a, matrix, sigma, 0, annulusRows));
    }
    return E;
}

// ============================================================ Checks

int checkMoebiusIshibashiMap(int* Solution) {
    const int N = getTotalPrimaries();
    const int L = IshibashiLabelCount;
    for (int m = 0; m < N; m++) {
        if (isIshibashiLabel(m))
            continue;
        std::vector<double> Pr(at(N)), Pi(at(N));
        for (int i = 0; i < N; i++)
            compP(m, i, &Pr[at(i)], &Pi[at(i)]);
        for (int b = 0; b < L; b++) {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < N; i++) {
                re += Pr[at(i)] * Solution[b * N + i];
                im += Pi[at(i)] * Solution[b * N + i];
            }
            if (!ZeroCheck(re) || !ZeroCheck(im)) {
                // A rejected candidate: the solver resumes or goes on.
                Alert("checkMoebiusIshibashiMap", 0, 212204,
                      "Candidate moebius coefficients lead to inconsistent crosscap "
                      "coefficients");
                return 0;
            }
        }
    }
    return 1;
}

// Tests the equations as integers and stops at the first violation. With a matrix it reads
// nimAnnulusRows, so it must run while those are set.
int checkMoebiusEquations(int** annulus_matrix, int* permutation, int* Sol) {
    const int N = getTotalPrimaries();
    const int L = IshibashiLabelCount;
    const int* Y = PfusionTable();
    for (int i = 0; i < N; i++)
        for (int a = 0; a < L; a++) {
            // These coefficients do not depend on j, so they are read once for each pair i, a.
            std::vector<int> A(at(L));
            for (int b = 0; b < L; b++)
                A[at(b)] = getAnnulusForMoebiusSearch(-i, a, b, annulus_matrix, permutation, 1,
                                                      nimAnnulusRows);
            for (int j = 0; j < N; j++) {
                long long sum = 0;
                for (int b = 0; b < L; b++)
                    sum += static_cast<long long>(A[at(b)]) * Sol[b * N + j];
                for (int k = 0; k < N; k++)
                    sum -= static_cast<long long>(Y[(i * N + j) * N + k]) * Sol[a * N + k];
                if (sum != 0) {
                    Alert("checkMoebiusEquations", 0, 212404,
                          "Polynomial equation not satisfied; sum=%d", static_cast<int>(sum));
                    return 0;
                }
            }
        }
    return 1;
}

// Works in two modes: a null text loads the reference strips and ignores Eqn; otherwise the
// equation is evaluated on them. Returns 1 if it is violated, so 0 means success, unlike in the
// other checks.
int checkMoebiusEqn(int* Eqn, char* txt) {
    const int N = getTotalPrimaries();
    const int L = IshibashiLabelCount;
    if (!txt) {
        referenceMoebius.assign(at(N * L), 0);
        for (int b = 0; b < L; b++)
            for (int i = 0; i < N; i++)
                referenceMoebius[at(b * N + i)] = getMoebius(-i, b);
        return 0;
    }
    long long sum = 0;
    for (int k = 0; k < N * L && k < static_cast<int>(referenceMoebius.size()); k++)
        sum += static_cast<long long>(Eqn[k]) * referenceMoebius[at(k)];
    // The solver's rows hold only modulo its prime.
    if (referenceModulus > 0)
        sum %= referenceModulus;
    if (sum == 0)
        return 0;
    Print("Eqn %s: Sum=%d\n", txt, static_cast<int>(sum));
    printVec(N * L, Eqn, " ");
    return 1;
}

// Of a set of solutions related by symmetries, the lexicographically largest is kept: 0 is
// returned as soon as a permuted copy is larger. With one primary and a swap of two boundaries,
// (1, 3) is dropped for (3, 1). Entry 0 of Symms is not compared.
int checkMoebiusPermutations(int Np, int Nb, int* Eqn, int* vec, VectorSpace* Perms,
                             IntegerList* Symms) {
    if (searchInfoLevel() > 0)
        Print("Checking Moebius boundary permutations\n");
    for (int s = 1; s < Symms->cnt; s++) {
        const int* perm = rowOf(Perms, Symms->list.X[s]);
        for (int b = 0; b < Nb; b++)
            std::copy(Eqn + perm[b] * Np, Eqn + perm[b] * Np + Np, vec + b * Np);
        if (std::lexicographical_compare(Eqn, Eqn + Np * Nb, vec, vec + Np * Nb))
            return 0;
    }
    return 1;
}

// ============================================================ The solver

int SolveForMoebius(int** annulus_matrix, int* permutation, VectorSpace* Perms, IntegerList* Symms,
                    int* Envelop, int modulus, int pass) {
    const BulkInvariant* bi = currentBulk();
    if (!annulus_matrix && (!bi || !bi->EDT || bi->EDT->BoundariesLoaded != 1)) {
        Alert("SolveForMoebius", 0, 100301, "Moebius search requires complete set of boundaries\n");
        return 0;
    }
    Print("\n######### Moebius search using polynomial equations (integer version) \n");
    // Known strips exist only where a loaded set has its crosscaps.
    const bool reference = CrosscapStatus == 1 && bi && bi->EDT && bi->EDT->BoundariesLoaded == 1;
    if (reference)
        checkMoebiusEqn(nullptr, nullptr);
    MoebiusProblem p;
    p.N = getTotalPrimaries();
    p.L = IshibashiLabelCount;
    p.modulus = modulus;
    p.matrix = annulus_matrix;
    p.permutation = permutation;
    fillVariables(p, Envelop);
    // The strips, variables and annuli read after a stop are stand-ins.
    if (stopSignal)
        return 0;
    Print("Number of variables: %d\n", p.V);
    p.Standard.assign(at(p.N), 0);
    resetExceptionalKleinBottle(p.Standard.data());
    fillAnnulus(p);
    if (stopSignal)
        return 0;
    referenceModulus = modulus;
    if (pass < 1) {
        initEquationCollection(MoebiusEquations, p.V, 100);
        shortcut = 0;
        resumeAt = p.N - 1;
        stagnant = 0;
    }
    // Marks where the rows of this solve begin, so that a resume can take them back.
    const int firstRow = nimResultRows ? nimResultRows->Nfill : 0;
    int count = 0;
    // A later pass reuses the equations as they are; a resume collects the skipped ones.
    bool collect = pass < 1;
    // Alternates collecting and looping until the loops finish. A resume is possible only while
    // equations are left out, and each one moves further down the primaries, so the repetition
    // ends.
    for (;;) {
        if (collect && !collectEquations(p))
            return 0;
        collect = true;
        // Equations of stand-in coefficients and a part of the loops give no count.
        if (stopSignal)
            return 0;
        const LoopOutcome outcome = runLoops(p, Perms, Symms, Envelop, reference, &count);
        if (outcome == LoopOutcome::Failed || stopSignal)
            return 0;
        if (outcome == LoopOutcome::Done)
            break;
        // The loops start again: what they counted and stored is found once more.
        count = 0;
        stagnant = 0;
        if (annulus_matrix && nimResultRows && nimResultRows->Nfill > firstRow) {
            // The header must be read before Nfill is set back, since that changes which row is
            // the free one.
            const int nim = freeResultRow()[0], conjugation = freeResultRow()[1];
            nimResultRows->Nfill = firstRow;
            int* row = freeResultRow();
            std::fill(row, row + p.N + 7, 0);
            row[0] = nim;
            row[1] = conjugation;
        }
    }
    if (count == 0)
        Print("\nNo solutions\n\n");
    else if (count == 1)
        Print("\nOne solution\n\n");
    else
        Print("\n%d solutions\n\n", count);
    if (count >= 2 && !Symms)
        Print("Permutations not removed\n");
    return count;
}

// For a complete boundary set there is a single pass, without an envelope and without symmetries,
// so equivalent solutions remain in the count.
int searchMoebius(int* conjugates, int largestAnnulus) {
    // The largest annulus of stopped sums is a stand-in, no bound for the modulus.
    if (stopSignal)
        return 0;
    return SolveForMoebius(nullptr, conjugates, nullptr, nullptr, nullptr,
                           moebiusModulus(largestAnnulus), 0);
}
