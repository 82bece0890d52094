// The commands of the unoriented string: the orientifold choice (Klein bottle current and
// crosscap signs) with its displays, crosscap coefficients and the Ishibashi metric, the annulus,
// Moebius strip and Klein bottle tables, and the consistency checks of the amplitudes.
#include "commands/CommandsUnoriented.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

using commands::DoublePrecision;
using commands::intArgument;

namespace {

// Result with which getAnnulus, getMoebius and getKleinBottle report that the user stopped them.
// Compare a result with it before storing, adding or printing that result, or the marker would
// pass for a coefficient.
constexpr int StoppedSum = StoppedAmplitude;
// Up to this many boundaries, annulus and moebius print a whole matrix or row per field; above it
// they list one coefficient per line.
constexpr int MatrixLimit = 30;

// Looks the invariant up again on each call, so it follows a change of the current one. Callers
// dereference the result at once, so an invariant must be present.
const BulkInvariant* bulk() {
    return *getCurrentBulk();
}

// The refuse functions share one convention: true means the Alert has been given and the caller
// has only to return 1.
bool refuseWithoutReflection(const char* routine) {
    if (isRefCoefAvailable())
        return false;
    Alert(routine, 0, 100302, "Reflection coefficients not available");
    return true;
}

// The position goes to Alert as its second argument: commands that test the reflection
// coefficients first pass 1 here, the others 0.
bool refuseWithoutCrosscaps(const char* routine, int position) {
    if (isCrosscapAvailable())
        return false;
    Alert(routine, position, 100302, "Crosscap coefficients not available");
    return true;
}

// Only warns: the command goes on and computes its numbers. The text is passed through "%s" so
// that a percent sign in it could not act as a format.
void warnIfNotSymmetric(const char* text) {
    if (bulk()->symmetric != 1)
        Alert("COM_annulus", 0, 112301, "%s", text);
}

bool refuseNonSymmetric() {
    return refuseNonSymmetricInvariant();
}

// Without a parameter the limit is INT_MAX, which in practice means no limit on the messages.
int maxErrors(void** commands, int parnum) {
    return parnum > 0 ? intArgument(commands, 0) : INT_MAX;
}

// The labels a given parameter fixes, else the whole range.
void labelRange(void** commands, int parnum, int k, int total, int* from, int* to) {
    // Both ends are inclusive. With parameters "3 1" and 40 boundaries, k=0 gives 3..3, k=1 gives
    // 1..1 and k=2 gives 0..39. A total of 0 gives 0..-1, so the caller's loop does not run. A
    // label given by the user is passed on without a range check.
    if (parnum > k) {
        *from = *to = intArgument(commands, k);
        return;
    }
    *from = 0;
    *to = total - 1;
}

// One column more than the digits of the largest value, so that neighbours stay apart: 9 gives
// width 2, 12 gives width 3. A minus sign takes up that spare column.
const char* widthFormat(int largest) {
    if (largest <= 9)
        return "%2d";
    return largest <= 99 ? "%3d" : "%4d";
}

// False when the user stopped the sums; then nothing was printed.
bool printAnnulusMatrix(int i) {
    // The whole matrix is computed before the first Print, because the column width depends on the
    // largest entry and a stop must not leave half a matrix on the screen.
    const int B = TotalBoundaries();
    std::vector<int> A(static_cast<std::size_t>(B) * B, 0);
    int largest = 0;
    // Only entries with b >= a are computed and then mirrored, which takes the annulus to be
    // symmetric in a and b. For B = 3 that is 6 sums instead of 9.
    for (int a = 0; a < B; a++)
        for (int b = a; b < B; b++) {
            const int v = getAnnulus(i, a, b);
            if (v == StoppedSum)
                return false;
            // Row-major storage: with B = 3, the pair a=1, b=2 fills index 5 and its mirror, index
            // 7.
            A[static_cast<std::size_t>(a * B + b)] = A[static_cast<std::size_t>(b * B + a)] = v;
            largest = std::max(largest, v);
        }
    const char* format = widthFormat(largest);
    Print("A^%d = \n     ", i);
    for (int a = 0; a < B; a++) {
        // The header already ended with a line break and the indent, so the first row must not add
        // another.
        if (a > 0)
            Print("\n     ");
        for (int b = 0; b < B; b++)
            Print(format, A[static_cast<std::size_t>(a * B + b)]);
    }
    Print("\n");
    return true;
}

// Works as printAnnulusMatrix does, with one row of B values: it collects them first, then prints,
// and returns false without output after a stop.
bool printMoebiusVector(int i) {
    const int B = TotalBoundaries();
    std::vector<int> M(static_cast<std::size_t>(B));
    int largest = 0;
    for (int a = 0; a < B; a++) {
        const int v = getMoebius(i, a);
        if (v == StoppedSum)
            return false;
        M[static_cast<std::size_t>(a)] = v;
        // Moebius coefficients can be negative, so the width is taken from the magnitude;
        // otherwise a row whose largest magnitude is -12 would get too narrow a column.
        largest = std::max(largest, std::abs(v));
    }
    const char* format = widthFormat(largest);
    Print("M^%d =      ", i);
    for (int v : M)
        Print(format, v);
    Print("\n");
    return true;
}

// Every field without parameters (result 0), the field given (result -1); false from print ends
// the loop.
int printPerField(int parnum, void** commands, bool (*print)(int)) {
    // The loop leaves at the first false, so the fields already finished stay on the screen and no
    // further ones are started.
    if (parnum == 0) {
        for (int i = 0; i < getTotalPrimaries(); i++)
            if (!print(i))
                break;
        return 0;
    }
    // The result of print is not needed here: stopped or not, there is no further field. Callers
    // come here with at most one parameter, so -1 reports that one as used.
    print(intArgument(commands, 0));
    return -1;
}

} // namespace

// Unlike warnIfNotSymmetric, this ends the command. Only the value 1 counts as symmetric; any
// other value is refused.
bool refuseNonSymmetricInvariant() {
    if (bulk()->symmetric == 1)
        return false;
    Alert("initializeOpenString", 0, 100302,
          "Non-symmetric invariant; no unoriented string functions available\n");
    return true;
}

// Has two forms of output. With few boundaries and at most the field given, it prints a matrix per
// field; as soon as a boundary is given, or there are more than MatrixLimit, it lists single
// coefficients.
int COM_annulus(void** commands, int parnum) {
    if (refuseWithoutReflection("COM_annulus"))
        return 1;
    warnIfNotSymmetric(
        "Non-symmetric invariant; oriented annulus not well-defined\nTry \"get NIMrep\" instead.");
    const int B = TotalBoundaries();
    if (B <= MatrixLimit && parnum <= 1)
        return printPerField(parnum, commands, printAnnulusMatrix);
    int i0, i1, a0, a1, b0, b1;
    // Each missing parameter becomes a full loop. With 40 boundaries and only the field given, i
    // takes one value while a and b run over 1600 pairs.
    labelRange(commands, parnum, 0, getTotalPrimaries(), &i0, &i1);
    labelRange(commands, parnum, 1, B, &a0, &a1);
    labelRange(commands, parnum, 2, B, &b0, &b1);
    for (int i = i0; i <= i1; i++)
        for (int a = a0; a <= a1; a++)
            for (int b = b0; b <= b1; b++) {
                const int v = getAnnulus(i, a, b);
                // Lines printed before the stop remain. The result is still -parnum, so a stop
                // does not count as a failed command.
                if (v == StoppedSum)
                    return -parnum;
                // A blank line sets off each new pair (i,a). When the user fixes b to a nonzero
                // label, no blank lines appear.
                if (b == 0)
                    Print("\n");
                // Zeros are left out here, so a coefficient missing from the list is zero, unless
                // the sums were stopped. The matrix form does show them.
                if (v != 0)
                    Print("A(%d,%d,%d)=%d\n", i, a, b, v);
            }
    return -parnum;
}

int COM_moebius(void** commands, int parnum) {
    // The tests run left to right and end at the first refusal, so the user hears of the
    // reflection coefficients before the crosscaps, and of one of them at a time.
    if (refuseWithoutReflection("COM_moebius") || refuseWithoutCrosscaps("COM_moebius", 1))
        return 1;
    warnIfNotSymmetric("Non-symmetric invariant; moebius amplitude not defined");
    const int B = TotalBoundaries();
    if (B <= MatrixLimit && parnum <= 1)
        return printPerField(parnum, commands, printMoebiusVector);
    int i0, i1, a0, a1;
    labelRange(commands, parnum, 0, getTotalPrimaries(), &i0, &i1);
    labelRange(commands, parnum, 1, B, &a0, &a1);
    for (int i = i0; i <= i1; i++)
        for (int a = a0; a <= a1; a++) {
            const int v = getMoebius(i, a);
            if (v == StoppedSum)
                return -parnum;
            if (a == 0)
                Print("\n");
            // Zeros are printed too, unlike in the annulus list.
            Print("M(%d,%d)=%d\n", i, a, v);
        }
    return -parnum;
}

int COM_klein(void** commands, int parnum) {
    // The warning comes before the crosscap test, so a non-symmetric invariant without crosscaps
    // gives both messages.
    warnIfNotSymmetric("Non-symmetric invariant; klein bottle coefficient not defined");
    if (refuseWithoutCrosscaps("COM_klein", 0))
        return 1;
    if (parnum > 0) {
        const int i = intArgument(commands, 0);
        const int K = getKleinBottle(i);
        if (K != StoppedSum)
            Print("K(%d)=%d\n", i, K);
        return -parnum;
    }
    const int N = getTotalPrimaries();
    // All coefficients are collected before the opening bracket is printed, so a stop leaves no
    // unfinished vector on the screen.
    std::vector<int> K(static_cast<std::size_t>(N));
    for (int i = 0; i < N; i++)
        if ((K[static_cast<std::size_t>(i)] = getKleinBottle(i)) == StoppedSum)
            return -parnum;
    Print("K = (");
    // The last entry closes the bracket instead of adding a comma: the values 1, 0, 1 give "K = (
    // 1, 0, 1)".
    for (int i = 0; i < N; i++)
        Print(i + 1 < N ? "%2d," : "%2d)\n", K[static_cast<std::size_t>(i)]);
    return -parnum;
}

int COM_crosscoeff(void** commands, int parnum) {
    if (refuseWithoutCrosscaps("COM_crosscoeff", 0))
        return 1;
    int m0, m1;
    labelRange(commands, parnum, 0, TotalIshibashi(), &m0, &m1);
    for (int m = m0; m <= m1; m++) {
        double re, im;
        getCurrentCrosscapCoefficient(m, 0, &re, &im);
        // The setting is reached through a pointer that may be null, in which case 8 decimals are
        // used. The digit count given to unsignedZero equals the decimals of the format beside it;
        // change the two together.
        if (DoublePrecision && *DoublePrecision == 1)
            Print("C(%d)=(%30.15f,%30.15f)\n", m, unsignedZero(re, 15), unsignedZero(im, 15));
        else
            Print("C(%d)=(%15.8f,%15.8f)\n", m, unsignedZero(re, 8), unsignedZero(im, 8));
    }
    return -parnum;
}

int COM_ishi_metric(void** commands, int parnum) {
    int m0, m1;
    labelRange(commands, parnum, 0, TotalIshibashi(), &m0, &m1);
    for (int m = m0; m <= m1; m++) {
        int n, d;
        getIshibashiMetric(m, &n, &d);
        Print("phase(%d)=(%d/%d)\n", m, n, d);
    }
    return -parnum;
}

int COM_browse_signs(void**, int parnum) {
    showSigns();
    return -parnum;
}

int COM_browse_orientifold(void**, int parnum) {
    const BulkInvariant* bi = bulk();
    // An invariant that is not made from simple currents is a plain answer, not a failure, and is
    // reported before symmetry is looked at. A non-symmetric one fails the command with 1.
    if (!bi->simpleCurrentInvariant) {
        Print("Not a simple current invariant; signs not defined\n");
        return -parnum;
    }
    if (refuseNonSymmetric())
        return 1;
    showOrientationInfo(getCurrentOrientifold());
    return -parnum;
}

int COM_classalg(void** commands, int parnum) {
    if (refuseNonSymmetric())
        return 1;
    const int i = intArgument(commands, 0), j = intArgument(commands, 1),
              k = intArgument(commands, 2);
    // Prints the classifying algebra coefficient and the fusion number for the same three labels
    // on one line, so that they can be compared.
    Print("X(%d,%d,%d)=%3d   ", i, j, k, getClassifyingCoefficient(i, j, k));
    Print("N(%d,%d,%d)=%d\n", i, j, k, getFusionForClassifyingCoefficient(i, j, k));
    return -parnum;
}

int COM_browse_boundary_conjugation(void** commands, int parnum) {
    if (refuseNonSymmetric())
        return 1;
    // A NIM-rep alone gives boundary labels but no annulus to read the conjugate from.
    if (refuseWithoutReflection("COM_browse_boundary_conjugation"))
        return 1;
    const int a = intArgument(commands, 0);
    Print("Conj[%d]=%d\n", a, BoundaryConjugate(a));
    return -parnum;
}

int COM_set_crosscap(void** commands, int parnum) {
    // setKlein returns 0 when it does not accept the current; this is turned into the positive
    // result that marks a failed command.
    return setKlein(intArgument(commands, 0)) == 0 ? 1 : -parnum;
}

int COM_crosssign(void** commands, int parnum) {
    // The extra element keeps data() pointing at real storage when no sign is given. It is not
    // counted: for "1 -1" the array holds 1, -1, 0 and the count passed is 2.
    std::vector<int> signs(static_cast<std::size_t>(parnum) + 1);
    for (int k = 0; k < parnum; k++)
        signs[static_cast<std::size_t>(k)] = intArgument(commands, k);
    return setCrosscapSigns(parnum, signs.data()) == 0 ? 1 : -parnum;
}

// ============================================================ Checks

int COM_check_closed(void** commands, int parnum) {
    if (refuseWithoutCrosscaps("COM_check_closed", 0))
        return 1;
    // The check returns 0 when it found no violation. The stop signal is tested as well, so that
    // an interrupted run is not announced as OK. Violations do not fail the command, which returns
    // -parnum either way.
    if (checkClosed(maxErrors(commands, parnum)) == 0 && !stopSignal)
        Print("Closed sector OK\n");
    return -parnum;
}

int COM_check_open(void** commands, int parnum) {
    if (refuseWithoutReflection("COM_check_open") || refuseWithoutCrosscaps("COM_check_open", 1))
        return 1;
    if (checkOpen(maxErrors(commands, parnum)) == 0 && !stopSignal)
        Print("Open sector OK\n");
    return -parnum;
}

int COM_check_projection(void** commands, int parnum) {
    if (refuseWithoutCrosscaps("COM_check_projection", 0))
        return 1;
    if (checkKleinBottleConstraint(maxErrors(commands, parnum)) == 0 && !stopSignal)
        Print("Klein bottle constraint OK\n");
    return -parnum;
}

int COM_check_full_open(void** commands, int parnum) {
    if (refuseWithoutReflection("COM_check_full_open") ||
        refuseWithoutCrosscaps("COM_check_full_open", 1))
        return 1;
    // The limit is handed to each of the three checks separately; it is not shared among them.
    const int maxerr = maxErrors(commands, parnum);
    // A stop (-1) ends the command without further checks.
    const int closed = checkClosed(maxerr);
    // This test must come before the one for problems: -1 is also nonzero and would be announced
    // as a closed sector problem.
    if (closed < 0)
        return -parnum;
    if (closed != 0)
        Print("**** Closed sector problems ****\n");
    const int open = checkOpen(maxerr);
    if (open < 0)
        return -parnum;
    if (open != 0)
        Print("**** Open sector problems ****\n");
    const int klein = checkKleinBottleConstraint(maxerr);
    if (klein < 0)
        return -parnum;
    if (klein != 0)
        Print("**** Crosscap condition problems ****\n");
    // Negative results have already returned, so the sum is zero only when all three counts are
    // zero; no count can cancel another.
    if (closed + open + klein == 0 && !stopSignal)
        Print("Partition functions are integer; Klein bottle constraint is satisfied\n");
    return -parnum;
}

int COM_check_annulus(void** commands, int parnum) {
    if (!isRefCoefAvailable()) {
        Alert("COM_browse_bound", 0, 100302, "Boundaries not available");
        return 1;
    }
    // The verdict is left to checkAnnulusOrbits: its result is not looked at here, and the command
    // returns -parnum whatever was found.
    checkAnnulusOrbits(intArgument(commands, 0), intArgument(commands, 1),
                       intArgument(commands, 2));
    return -parnum;
}

int COM_check_nim_moebius(void** commands, int parnum) {
    if (refuseWithoutReflection("COM_check_nim_moebius") ||
        refuseWithoutCrosscaps("COM_check_nim_moebius", 1))
        return 1;
    checkUNIMMoebius(intArgument(commands, 0), intArgument(commands, 1), intArgument(commands, 2));
    return -parnum;
}

int COM_check_nim_klein(void** commands, int parnum) {
    if (refuseWithoutReflection("COM_check_nim_klein") ||
        refuseWithoutCrosscaps("COM_check_nim_klein", 1))
        return 1;
    checkUNIMKlein(intArgument(commands, 0), intArgument(commands, 1));
    return -parnum;
}

namespace {

// sum over fields m and right partners p = m^c of Y_m00 K_m S_im / S_0m; false when stopped.
bool traceSum(int i, const std::vector<int>& K, double* re, double* im) {
    const BulkInvariant* bi = bulk();
    *re = *im = 0.0;
    for (int m = 0; m < getTotalPrimaries(); m++) {
        // For the trivial invariant each field has just itself as partner, so the orbit tables are
        // not read.
        const int length = bi->trivial == 1 ? 1 : bi->orbitlength[m];
        for (int k = 0; k < length; k++) {
            const int p = bi->trivial == 1 ? m : bi->orbits[m][k];
            // Only pairs in which p is the conjugate of m contribute. For the trivial invariant p
            // equals m, so this leaves the self-conjugate fields.
            if (getConjugate(p) != m)
                continue;
            const int Y = Pfusion(m, 0, 0);
            // Pfusion can be interrupted, so its value is used only after the stop signal has been
            // tested.
            if (stopSignal)
                return false;
            double sr, si, s0r, s0i;
            compS(i, m, &sr, &si);
            compS(0, m, &s0r, &s0i);
            // Only the real part of S_0m divides; row 0 of S is real. For i = 0 the ratio
            // S_im/S_0m is 1, so each pair adds just Y times K, for example 1 * 1 = 1.
            const double f = Y * K[static_cast<std::size_t>(m)] / s0r;
            *re += f * sr;
            *im += f * si;
        }
    }
    return true;
}

// The trace formula for every field, its violations said as they are found; false when one was
// found or the user stopped. N Klein bottle coefficients, then per field B annuli and the trace
// sum: on a large product with many boundaries, minutes.
bool traceFormulaHolds(int N, int B) {
    // N steps for the Klein bottles, N*B for the annuli and N for the trace sums make N*(B+2): 10
    // fields and 4 boundaries give 60. The product is taken in double so that large theories do
    // not overflow an int. Every step() below belongs to this count.
    LoopProgress progress("Checking the trace formula",
                          static_cast<double>(N) * (static_cast<double>(B) + 2));
    std::vector<int> K(static_cast<std::size_t>(N));
    // The Klein bottle coefficients do not depend on i, so they are computed once and reused by
    // traceSum for every field. step() is asked first, and a true result ends the check before
    // another coefficient is started.
    for (int m = 0; m < N; m++)
        if (progress.step() || (K[static_cast<std::size_t>(m)] = getKleinBottle(m)) == StoppedSum)
            return false;
    bool ok = true;
    for (int i = 0; i < N; i++) {
        long long T = 0;
        for (int a = 0; a < B; a++) {
            if (progress.step())
                return false;
            // The field label is passed negated, unlike in COM_annulus; only for i = 0 do the two
            // calls coincide.
            const int A = getAnnulus(-i, a, a);
            if (A == StoppedSum)
                return false;
            T += A;
        }
        double re, im;
        if (progress.step() || !traceSum(i, K, &re, &im))
            return false;
        int Z;
        // Z is set by ComplexToInteger, so it is compared only after that call has succeeded. A
        // sum that is not an integer counts as a violation, just as a wrong integer does.
        if (ComplexToInteger(re, im, &Z) && Z == T)
            continue;
        // The loop goes on after a violation so that every offending label is listed; only a stop
        // cuts it short.
        ok = false;
        Print("Trace formula violated for label %d [%d != (%15.7f,%15.7f)]\n", i,
              static_cast<int>(T), re, im);
    }
    return ok;
}

} // namespace

int COM_check_trace_formula(void**, int parnum) {
    const int N = getTotalPrimaries(), B = TotalBoundaries();
    // A stop that is already pending once the two totals have been fetched ends the command before
    // the long check begins.
    if (stopSignal)
        return -parnum;
    // The display has ended before the verdict.
    const bool ok = traceFormulaHolds(N, B);
    if (ok && !stopSignal)
        Print("Trace formula OK\n");
    return -parnum;
}

namespace {

// Square brackets mark parameters that the handler reads unconditionally, round brackets those it
// can do without by looking at parnum. Keep the brackets in step with the handler when changing
// either.
const CommandDefinition unorientedCommands[] = {
    {"annulus", "(field i)(bound a)(bound b)", COM_annulus,
     "Compute annulus coefficient $A^i_{ab}=A(i,a,b)$."},
    {"moebius", "(field i)(bound a)", COM_moebius,
     "Compute Moebius strip coefficient $M^i_a=M(i,a)$."},
    {"klein", "(field i)", COM_klein, "Compute Klein bottle coefficient $K^i$."},
    {"get crosscap", "(Ishibashi i)", COM_crosscoeff,
     "Get the crosscap coefficient for Ishibashi field \"i\"."},
    {"browse metric", "(Ishibashi i)", COM_ishi_metric,
     "Show the diagonal Ishibashi metric \"i\"."},
    {"browse signs", "", COM_browse_signs,
     "Show phase shifts used in reflection coefficients\nand signs used in crosscap "
     "computation.\nPhase shifts x:   Refl. coeffs are $@exp[-i @pi x/4] S^J$ \nCrosscap signs "
     "e: Crosscaps are $@sum_J e(J) P_{Jm}$ \nHere $S^J$ is the fixed point resolution "
     "matrix:\n$S^J = @exp[-i @pi m/4] O^J$, the orbit Lie algebra matrix.\nthe phase \"m\" is "
     "listed under \"FCFT shift.\"\nA \"*\" indicates that there are no fixed points."},
    {"check closed", "(pos_int max_err)", COM_check_closed,
     "Check positivity and integrality of Torus + Klein bottle.\n(\"max_err\" is the maximum "
     "number of error messages;\nDefaults to no limit)."},
    {"check open", "(pos_int max_err)", COM_check_open,
     "Check positivity and integrality of Annulus + Moebius strip\n(\"max_err\" is the maximum "
     "number of error messages;\nDefaults to no limit)."},
    {"check klein", "(pos_int max_err)", COM_check_projection,
     "Check positivity of $N_{ijk} K_i K_j K_k$\n(\"max_err\" is the maximum number of error "
     "messages;\nDefaults to no limit)."},
    {"check full_open", "(pos_int max_err)", COM_check_full_open,
     "Check all open string consistency conditions\n(\"max_err\" is the maximum number of error "
     "messages;\nDefaults to no limit)."},
    {"check annulus", "[field i][bound a][bound b]", COM_check_annulus,
     "Check that the direct computation of the annulus\ngives the same answer as the orbit "
     "method."},
    {"check UNIMrep moebius", "[field i][field j][bound a]", COM_check_nim_moebius,
     "Check U-NIMrep condition for moebius/annulus:\n$@sum_b A_{ia}^b M_{ib} = @sum_k Y_{ij}^k "
     "M_{ka}$."},
    {"check UNIMrep klein", "[field i][field j]", COM_check_nim_klein,
     "Check U-NIMrep condition for moebius/klein:\n$@sum_b M_i^b M_{jb} = @sum_k Y^k_{ij} K_k$."},
    {"check trace_formula", "", COM_check_trace_formula,
     "Check the boundary trace formula for the annulus."},
    {"get class_alg", "[Ishibashi i][Ishibashi j][Ishibashi k]", COM_classalg,
     "Compute classifying algebra coefficients."},
    {"browse conjugation boundary", "[bound a]", COM_browse_boundary_conjugation,
     "Show boundary conjugate of a."},
};

// Kept apart from the table above because these commands are registered under the Orientifold
// family, not under Boundary.
const CommandDefinition orientifoldChoiceCommands[] = {
    {"browse current Orientifold", "", COM_browse_orientifold,
     "Show current orientifold properties."},
    {"set kleinbottle", "[current J]", COM_set_crosscap,
     "Specify simple current \"J\" to be used to modify\nKlein bottle projection."},
    {"set crosscap_signs", "(sign s_1)...(sign s_n)", COM_crosssign,
     "Set signs used in crosscap formula.\nThere is one sign choice for each cyclic factor in "
     "the\nsimple current group that defines the bulk invariant.\nSigns for odd cyclic factors "
     "are ignored.\nMissing signs are set to 1."},
};

} // namespace

// ============================================================ Profiles and boundary permutations

namespace {

// The type is tested before the crosscaps, so in any other theory the user is told that the
// command does not apply, rather than being sent to obtain crosscaps first.
bool refuseProfile(const char* routine) {
    const int t = getCFTtype();
    if (t != 0 && t != 7) {
        Alert(routine, 0, 100302, "Not available for this type of CFT");
        return true;
    }
    return refuseWithoutCrosscaps(routine, 0);
}

} // namespace

int COM_localize_boundary(void** commands, int parnum) {
    if (refuseProfile("COM_localize_boundary"))
        return 1;
    LocalizeDefect(intArgument(commands, 0));
    return -parnum;
}

int COM_localize_crosscap(void**, int parnum) {
    if (refuseProfile("COM_localize_crosscap"))
        return 1;
    // -1 in place of a boundary label selects the crosscap; both localize commands share this one
    // routine.
    LocalizeDefect(-1);
    return -parnum;
}

int COM_boundary_permutations(void** commands, int parnum) {
    // Parallel lists: entry n of first is suggested to map to entry n of second. The parameters
    // "3:5" and "5:3" give first = {3, 5} and second = {5, 3}.
    std::vector<int> first, second;
    for (int k = 0; k < parnum; k++) {
        int i = 0, j = 0;
        if (!commands::readAssignment(commands::textArgument(commands, k), &i, &j)) {
            Alert("COM_permutations", 0, 100302, "Invalid assignment: %s\n",
                  commands::textArgument(commands, k));
            return -1;
        }
        first.push_back(i);
        second.push_back(j);
    }
    // Called without any input, this asks for the field permutation left by "compute
    // permutations"; null means there is none, and then the boundaries cannot be worked out.
    int* images = CloseTensorPermutations(nullptr, 0, 0, 0, nullptr, nullptr);
    if (!images) {
        Alert("COM_boundary_permutations", 0, 100302,
              "No field permutation; run \"compute permutations\" first");
        return 1;
    }
    // The suggestions are optional: without parameters the count is 0 and the lists are empty.
    CloseBoundaryPermutations(images, static_cast<int>(first.size()), first.data(), second.data());
    return -parnum;
}

namespace {

const CommandDefinition profileCommands[] = {
    {"Localize boundary", "[bound a]", COM_localize_boundary,
     "Find location of D-brane (U(1) and orbifold only)"},
    {"Localize crosscap", "", COM_localize_crosscap,
     "Find location of O-plane (U(1) and orbifold only)"},
};

const CommandDefinition permutationCommands[] = {
    {"compute boundary permutations", "(entry_1)...(entry_n)", COM_boundary_permutations,
     "Work out the effect of the last CFT permutation on the boundaries.\nThe command \"compute "
     "permutations\" must be executed first.\nParameter \"entry_i\" is of the form i:j, and its "
     "function is to\nsuggest that the permutation of \"i\" is \"j\" in cases of degeneracies."},
};

} // namespace

// Each table is registered with the family its commands belong to. A new entry in one of these
// tables needs no change here, but a new table has to be added.
void installUnorientedCommands() {
    addCommandFamily(CommandFamily::Boundary, unorientedCommands);
    addCommandFamily(CommandFamily::Orientifold, orientifoldChoiceCommands);
    addCommandFamily(CommandFamily::Boundary, profileCommands);
    addCommandFamily(CommandFamily::Orientifold, permutationCommands);
    installOrientifoldListCommands();
}
