// Fixed points of the current building block: making its fixed-point theories current, the
// shifts, S^J and the orbit Lie algebra matrices, the twist tables and the eta phases with the
// checks that tie them together, the conjugacy classes against the charges, and the summary of
// the simple currents. The twist of two currents, S^J and the summary work for products too.
#include "commands/CommandsFixedPoints.h"

#include "commands/CommandsInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "lie/Tarvik.h"
#include "modular/Modular.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace commands;

namespace {

// Refused goes with arguments or theories a command cannot work on, NotForTensor with block-only
// commands called for a product, and TwistInconsistency with stored twists and phases that
// contradict each other.
constexpr int Refused = 100302;
constexpr int NotForTensor = 112311;
constexpr int TwistInconsistency = 100401;

bool tensorMode() {
    return getCosetMode() == 1;
}

// A twist t in -1..3 (the phase i^t, -1 undefined).
const char* twistName(int t) {
    // The table is shifted by one so that the undefined value -1 lands on index 0: t = 2 reads
    // names[3], "-1". A value outside -1..3 also gives UNDEF instead of reading past the table.
    static const char* const names[] = {"UNDEF", "1", " i", "-1", "-i"};
    return t >= -1 && t <= 3 ? names[t + 1] : names[0];
}

// The count includes the identity as current 0, so the loops over proper currents run from 1 to
// the count minus one.
int currentCount(SpectrumData* sd) {
    return SM_getCenter(sd);
}

// The current building block, or null after the refusal: the tensor product has no such data.
SpectrumData* blockOrRefusal(const char* routine, const char* refusal) {
    SpectrumData* sd = currentBlock();
    if (!tensorMode() && sd)
        return sd;
    Alert(routine, 0, NotForTensor, "%s", refusal);
    return nullptr;
}

// ---- Fixed-point theories ----

// Fixed-point theory f of sd: a block stored under the name "<name>_<f-1>" (a theory made
// elsewhere from sd), else the one of sd's fixed-point data.
SpectrumData* fixedPointTheory(SpectrumData* sd, int f) {
    // Labels count from 1 but the stored names count from 0, so label 1 of a block X looks for
    // "X_0".
    const std::string name = std::string(SM_getAlgebraName(sd)) + "_" + std::to_string(f - 1);
    if (SpectrumData* stored = SM_findCFT(name.c_str()))
        return stored;
    // The fixed-point data must be set up before the array is read. An entry may still be null,
    // which the caller has to test.
    SM_initFCFTData(sd);
    return sd->FixedPointCFT[f - 1];
}

// Label 0 keeps sd; label f makes its f-th fixed-point theory current and shows the status.
int loadFixedPointTheory(SpectrumData* sd, int f, int parnum) {
    // Label 0 belongs to the identity, which fixes all fields, so its fixed-point theory is sd
    // itself.
    if (f == 0) {
        makeBlockCurrent(sd);
        if (!tensorMode()) {
            COM_compute(nullptr, 0);
            setAlgebraView(sd->type, sd->rank, sd->level);
        }
        // A negative return hands back the number of arguments consumed; 1 stands for failure.
        return -parnum;
    }
    // A missing theory ends the command here, before the current block has been touched.
    SpectrumData* F = fixedPointTheory(sd, f);
    if (!F)
        return 1;
    // The order matters: COM_compute gets no theory passed in, so F must be current first, and the
    // flag is cleared so that it does not carry over from the previous theory.
    makeBlockCurrent(F);
    Spectrum_Computed = 0;
    COM_compute(nullptr, 0);
    setAlgebraView(F->type, F->rank, F->level);
    COM_status(nullptr, 0);
    return -parnum;
}

// The refusal of a current outside 0 .. order; for affine blocks the order is the identity.
bool outOfRange(SpectrumData* sd, int current, const char* routine, int site) {
    if (current >= 0 && current <= currentCount(sd))
        return false;
    Alert(routine, site, Refused, "Current out of range");
    return true;
}

// ---- Twists and eta phases ----

// The currents from 1 up whose fixed-point theory exists, in increasing order.
std::vector<int> fixedPointCurrents(SpectrumData* sd) {
    // A label above 0 names a fixed-point theory, 0 is the identity's own label, and a negative
    // one means that the current has no fixed points. Only the first kind is collected.
    std::vector<int> list;
    for (int J = 1; J < currentCount(sd); J++)
        if (SM_getFCFTlbl(sd, J) > 0)
            list.push_back(J);
    return list;
}

// The twist value of a phase G (0 or 1/2 for consistent data).
int etaTwistValue(const rat& G) {
    // The result uses the same units as the twists, powers of i: phase 0 gives 0 and phase 1/2
    // gives 2, since i^2 = -1. Any other phase is reported and comes back as 1.
    if (G.num == 0)
        return 0;
    if (2 * G.num == G.den)
        return 2;
    Alert("printTwists", 1, TwistInconsistency, "Strange eta-twist: %d/%d", G.num, G.den);
    return 1;
}

// Compares the stored twist F(a,J,K) with G = eta_J eta_K / eta_JK built from the eta phases. It
// prints one table row and raises an alert when the two differ, so the errors still stand out when
// the table itself is switched off.
void printTwists(SpectrumData* sd, int a, int J, int K) {
    // Eta and twist are read only on fields that both currents fix; the product JK then fixes the
    // field as well, so its eta may be asked for too.
    if (!SM_checkFP(sd, J, a) || !SM_checkFP(sd, K, a))
        return;
    const int JK = SM_SimpleAction(sd, J, K);
    const rat etaJ = *SM_getEta(sd, a, J);
    const rat etaK = *SM_getEta(sd, a, K);
    const rat etaJK = *SM_getEta(sd, a, JK);
    // The twist should not depend on the order of the two currents. A difference is only reported;
    // the comparison below goes on with this value.
    const int F = SM_getCurrentTwist(sd, a, J, K);
    if (F != SM_getCurrentTwist(sd, a, K, J))
        Alert("printTwists", 0, TwistInconsistency, "Asymmetric twist for (%d,%d)", J, K);
    // Phases are fractions of a full turn, so multiplying them means adding the fractions. Whole
    // turns do not count: 1/2 + 1/2 - 0 = 1 has to become 0 before etaTwistValue sees it, as that
    // accepts only 0 and 1/2.
    rat G;
    addRat(&etaJ, &etaK, &G);
    subtractRat(&G, &etaJK, &G);
    simplifyRat(&G);
    RatToFrac(&G);
    simplifyRat(&G);
    const int g = etaTwistValue(G);
    // The ratio F/G is a difference of exponents modulo 4: F = 3 and g = 2 give 1, printed as i.
    // Zero means agreement.
    const int h = mod(F - g, 4);
    char text[160];
    // Each call returns the end of what it wrote, so the next piece is appended there. The whole
    // row takes about 50 characters of the buffer.
    char* p = etaStr(text, &etaJ, 7);
    p = etaStr(p, &etaK, 7);
    p = etaStr(p, &etaJK, 7);
    p += std::sprintf(p, " %s      ", twistName(F));
    p = etaStr(p, &G, 7);
    std::sprintf(p, " %s    ", twistName(h));
    Print("%5d %3d %5.1f  %3d%5.1f    %s\n", a, J, SM_realWeight(sd, J), K, SM_realWeight(sd, K),
          text);
    if (h != 0)
        Alert("printTwists", 2, TwistInconsistency,
              "F/G unequal to 1 for currents %d %d (field %d) ", J, K, a);
}

// Searches the list of currents that fix field a, whose length is the return value of
// SM_MakeStabilizer.
bool stabilizerContains(SpectrumData* sd, int a, int K) {
    int* stabilizer = nullptr;
    const int n = SM_MakeStabilizer(sd, a, &stabilizer);
    for (int s = 0; s < n; s++)
        if (stabilizer[s] == K)
            return true;
    return false;
}

// One table for a fixed K: the rows are the fields K fixes, the columns the currents J from 1 up.
// The caller passes n, the label of K, which must be at least 1 because it selects a row of the
// label table.
void printAllTwists(SpectrumData* sd, int K, int n) {
    const int order = currentCount(sd);
    Print("_____________________________________________________\n");
    Print("Twists F(a,J,K) for K=%d (fixed point current nr. %d)\n", K, n);
    Print("=====================================================\n");
    Print(" Nr.  Orb.  ");
    for (int J = 1; J < order; J++)
        Print("J%-3d", J);
    Print("\n");
    // The label table holds Nprimaries entries for each fixed-point theory, one theory after
    // another. With 10 fields, theory 3 starts at entry 20. The cast makes the product in size_t,
    // so that it cannot overflow an int.
    const int* row = SM_getFCFTlabels(sd) + static_cast<std::size_t>(n - 1) * sd->Nprimaries;
    for (int a = 0; a < sd->Nprimaries; a++) {
        if (!stabilizerContains(sd, a, K))
            continue;
        Print("%4d %4d   ", a, sd->OrbitLabel[a]);
        for (int J = 1; J < order; J++) {
            // The entry depends on the field and K but not on J, so a field without a label in
            // this theory shows dashes across the whole row.
            if (row[a] == -1) {
                Print("--  ");
                continue;
            }
            // A star marks the currents J that fix the field as well. The label of J is tested
            // first, so that SM_getFPlabel is asked only about currents that have a fixed-point
            // theory.
            const bool fixedByJ = SM_getFCFTlbl(sd, J) > 0 && SM_getFPlabel(sd, J, a) >= 0;
            Print(fixedByJ ? "%s* " : "%s  ", twistName(SM_getCurrentTwist(sd, a, J, K)));
        }
        Print("\n");
    }
}

// The arguments (a, K, J) of a twist F(a, K, J).
struct TwistArguments {
    int a, K, J;
};

// Reports the twists F1 F2 != F that break the product rule in the named argument.
void checkProductRule(SpectrumData* sd, const char* argument, TwistArguments x1, TwistArguments x2,
                      TwistArguments x) {
    const int F1 = SM_getCurrentTwist(sd, x1.a, x1.K, x1.J);
    const int F2 = SM_getCurrentTwist(sd, x2.a, x2.K, x2.J);
    const int F = SM_getCurrentTwist(sd, x.a, x.K, x.J);
    // Twists are exponents of i, so the product rule is a sum modulo 4: 3 and 2 against 1 gives 5
    // - 1 = 4, which passes.
    if (mod(F1 + F2 - F, 4) == 0)
        return;
    Print("Product rule violation in %s argument: \n", argument);
    Print("F(%d,%d,%d) x F(%d,%d,%d) != F(%d,%d,%d) (values %s,%s,%s)\n", x1.a, x1.K, x1.J, x2.a,
          x2.K, x2.J, x.a, x.K, x.J, twistName(F1), twistName(F2), twistName(F));
}

// F(a,K1,J) F(a,K2,J) = F(a,K1 K2,J).
void checkTwistProdOne(SpectrumData* sd, int a, int J) {
    // Swapping K1 and K2 gives the same rule, so K2 starts at K1. The currents K need not fix the
    // field; J must, and the caller tests that.
    const int order = currentCount(sd);
    for (int K1 = 0; K1 < order; K1++)
        for (int K2 = K1; K2 < order; K2++)
            checkProductRule(sd, "second", {a, K1, J}, {a, K2, J},
                             {a, SM_SimpleCurrentFusion(sd, K1, K2), J});
}

// F(a,K,J1) F(a,K,J2) = F(a,K,J1 J2), over the currents that fix a.
void checkTwistProdTwo(SpectrumData* sd, int a, int K) {
    // Here the varying currents stand in the third argument, so both are tested against the field;
    // K is taken as it comes.
    const int order = currentCount(sd);
    for (int J1 = 0; J1 < order; J1++)
        for (int J2 = J1; J2 < order; J2++)
            if (SM_checkFP(sd, J1, a) && SM_checkFP(sd, J2, a))
                checkProductRule(sd, "third", {a, K, J1}, {a, K, J2},
                                 {a, K, SM_SimpleCurrentFusion(sd, J1, J2)});
}

// ---- Resolution matrices ----

using Resolution = void (*)(int J, int a, int b, double* Re, double* Im);

// Common body of "get S_fix" and "get S_ola", which differ only in the element function and the
// format. The format must take three integers and two doubles, in that order.
int printResolution(void** commands, int parnum, const char* routine, Resolution element,
                    const char* format) {
    const int J = intArgument(commands, 0);
    const int i = intArgument(commands, 1);
    const int j = intArgument(commands, 2);
    if (!MOD_fixedPointCurrent(J)) {
        Alert(routine, 0, Refused, "current %d has no fixed points", J);
        return 1;
    }
    // The matrices of J have rows and columns only for the fields J fixes, so both indices are
    // checked before the element is computed.
    for (int field : {i, j})
        if (simpleFusion(J, field) != field) {
            Alert(routine, 0, 100201, "current %d does not fix %d", J, field);
            return -parnum;
        }
    double re = 0.0, im = 0.0;
    element(J, i, j, &re, &im);
    Print(format, J, i, j, re, im);
    return -parnum;
}

// ---- Conjugation on the fixed points ----

constexpr int ConjugateMismatch = 212302;

// The theory number shown counts from 0, one below the label that SM_getFixedPoint takes.
void reportConjugates(int a, int conjugate, int found, int n) {
    Alert("COM_check_fpconj", 1, ConjugateMismatch,
          "Conjugates differ for field %d (%d != %d), for FCFT Nr %d", a, conjugate, found, n);
}

// A created theory or fixed-point theory: the conjugate of a field against the field its label's
// conjugate stands for in each fixed-point theory.
void checkBlockFixedPointConjugates(SpectrumData* sd) {
    // This must come first, since the number of theories and their array are read right after it.
    // Without any theory there is nothing to compare.
    SM_initFCFTData(sd);
    if (sd->FCFTnumber <= 0 || !sd->FixedPointCFT)
        return;
    // The conjugates of the fixed-point theories are prepared before the main loop, which reads
    // them for each field.
    for (int f = 0; f < sd->FCFTnumber; f++)
        if (sd->FixedPointCFT[f])
            SM_initConjugates(sd->FixedPointCFT[f]);
    const int* labels = SM_getFCFTlabels(sd);
    for (int a = 0; a < sd->Nprimaries; a++)
        for (int f = 0; f < sd->FCFTnumber; f++) {
            const int l = labels[static_cast<std::size_t>(f) * sd->Nprimaries + a];
            if (l == -1 || !sd->FixedPointCFT[f])
                continue;
            const int conjugate = SM_getConjugate(sd, a);
            // The way round is: field a, its label l in theory f, the conjugate of l there, and
            // back to a field of sd. That field has to be the conjugate of a. SM_getFixedPoint
            // counts theories from 1, hence f + 1.
            const int found = SM_getFixedPoint(sd, f + 1, SM_getConjugate(sd->FixedPointCFT[f], l));
            if (conjugate != found)
                reportConjugates(a, conjugate, found, f);
        }
}

// ---- Conjugacy classes and simple currents ----

// A weight's class read off the class vector, against the monodromy charge of the current.
void checkClassOfFields(SpectrumData* sd, int c, const std::vector<int>& v, int Z) {
    const int r = sd->rank;
    for (int l = 0; l < sd->Nprimaries; l++) {
        const int* weight = SM_getRep(sd, l);
        // The class is the scalar product of class vector and weight, taken modulo Z, the order of
        // the centre.
        int s = 0;
        for (int i = 0; i < r; i++)
            s += v[i] * weight[i];
        s = mod(s, Z);
        const rat q = *simpleCurrentCharge(c, l);
        // Class and charge must cancel modulo Z. With Z = 3 and charge 1/3 the second term is 1,
        // so the class has to be 2. Multiplying by Z before dividing keeps the integer division
        // from cutting the charge to 0.
        if (mod(s + Z * q.num / q.den, Z) != 0)
            Print("lbl %d: Charge %d/%d; Conj %d/%d\n", l, q.num, q.den, s, Z);
    }
}

const CommandDefinition theoryCommands[] = {
    {"algebra fcft", "[CFT_name][pos_int current]", COM_algebra,
     "Load fixed point cft of cft \"CFT_name\" and current \"current\"."},
    {"get fcft", "[pos_int current]", COM_fcft2, "Load fixed point cft for current \"current\"."},
};

const CommandDefinition lieCommands[] = {
    {"get fcft_shift", "[current J]", COM_get_fcftshift,
     "Get the shift parameter \"m\" that determines the phase\nbetween the fixed point "
     "resolution matrix $S^J$ and the orbit\nLie algebra matrix $O^J$: $S^J = @exp[-i @pi m/4] "
     "O^J$."},
    {"check classes", "", COM_check_class,
     "Check that conjugacy class definitions match simple\ncurrent charges for WZW models."},
    {"browse twists", "", COM_browse_twist, "Show simple current twists."},
    {"browse etatwists", "", COM_etatwist, "Compare current twists and eta twists."},
};

// The bracketed arguments are listed in the order the functions read them by position, so the two
// have to be changed together.
const CommandDefinition modularDataCommands[] = {
    {"get twist", "[field a][current K][current J]", COM_get_twist, "Get the twist F(a,K,J)."},
    {"get S_fix", "[current J][field i][field j]", COM_S_fix,
     "Compute the matrix element $S^J_{ij}$\nof the fixed point resolution matrix of current J.\n"},
    {"get S_ola", "[current J][field i][field j]", COM_S_ola,
     "Compute the matrix element $O^J_{ij}$\nof the orbit lie algebra matrix of current J.\n"},
};

const CommandDefinition checkCommands[] = {
    {"check twists", "", COM_check_twists,
     "Compare current twists and eta twists (only shows errors)."},
    {"check twist_prod", "", COM_check_twist_prod,
     "Check product rule in second argument of F(a,K,J)."},
    {"browse simple_currents", "", COM_browse_simple, "Show simple current data."},
    {"browse eta", "", COM_browse_eta, "Show charge conjugation twist and its field dependence."},
    {"check fp_conj", "", COM_check_fpconj, "Check $(S^J)^2=eta^J C$."},
};

} // namespace

// Goes from the current's number to its label and from there to the theory. The range check comes
// first, so that the label is looked up only for a current that exists.
int COM_fcft2(void** commands, int parnum) {
    SpectrumData* sd = getCurrentSD();
    const int current = intArgument(commands, 0);
    if (!sd || outOfRange(sd, current, "COM_fcft2", 0))
        return 1;
    const int f = SM_getFCFTlbl(sd, current);
    if (f < 0) {
        Alert("COM_fcft2", 1, Refused, "Current has no fixed point");
        return 1;
    }
    return loadFixedPointTheory(sd, f, parnum);
}

int COM_get_fcftshift(void** commands, int parnum) {
    SpectrumData* sd = getCurrentSD();
    // Labels above 0 index FCFTshifts counted from 1: label 2 reads FCFTshifts[1].
    const int n = SM_getFCFTlbl(sd, intArgument(commands, 0));
    if (n < 0) {
        Print("Current has no fixed points\n");
        return 1;
    }
    // The identity has no shift to show. Its argument is consumed all the same: left over, it
    // would be read as a command word and stop the command line.
    if (n > 0)
        Print("Shift parameter: %d\n", sd->FCFTshifts[n - 1]);
    return -parnum;
}

// Runs over all ordered pairs of currents with fixed points, J = K included, so a pair of
// different currents appears in both orders.
int COM_etatwist(void**, int parnum) {
    SpectrumData* sd = blockOrRefusal("COM_etatwist", "Not yet built in for tensor mode");
    if (!sd)
        return -parnum;
    const std::vector<int> currents = fixedPointCurrents(sd);
    if (!currents.empty())
        Print("field   J  spin_J  K spin_K eta_J  eta_K  eta_JK  F(J,K)  G(J,K)  F/G\n");
    for (int a = 0; a < sd->Nprimaries; a++)
        for (int J : currents)
            for (int K : currents)
                printTwists(sd, a, J, K);
    return 0;
}

int COM_browse_twist(void**, int parnum) {
    SpectrumData* sd =
        blockOrRefusal("COM_browse_twist", "Twist not available for tensor products");
    if (!sd)
        return 1;
    for (int K = 1; K < currentCount(sd); K++) {
        const int n = SM_getFCFTlbl(sd, K);
        if (n > 0)
            printAllTwists(sd, K, n);
    }
    return -parnum;
}

int COM_get_twist(void** commands, int parnum) {
    const int a = intArgument(commands, 0);
    const int K = intArgument(commands, 1);
    const int J = intArgument(commands, 2);
    // A product's twist reads both currents on the stabilizer of the field; a block's takes any K.
    for (int current : tensorMode() ? std::vector<int>{J, K} : std::vector<int>{J})
        if (simpleFusion(current, a) != a) {
            Print("Current %d does not fix field %d\n", current, a);
            return 1;
        }
    // Both routines take K before J, the order in which the user typed them.
    const int F = tensorMode() ? CT_getCurrentTwist(getCurrentTensor(), a, K, J)
                               : SM_getCurrentTwist(getCurrentSD(), a, K, J);
    Print("Twist %s\n", twistName(F));
    return -parnum;
}

int COM_browse_eta(void**, int parnum) {
    SpectrumData* sd =
        blockOrRefusal("COM_browse_eta", "Feature not available for tensor products");
    if (!sd)
        return 1;
    // A count below 2 leaves only the identity, which has no column in this table.
    if (currentCount(sd) < 2)
        return -parnum;
    std::vector<int> currents;
    for (int J = 1; J < currentCount(sd); J++)
        if (SM_getFCFTlbl(sd, J) != -1)
            currents.push_back(J);
    Print(" Nr.  Orb.  ");
    for (int J : currents)
        Print("J%-3d", J);
    Print("\n");
    int* stabilizer = nullptr;
    for (int a = 0; a < sd->Nprimaries; a++) {
        // The identity fixes any field, so a stabilizer with fewer than two members means that no
        // other current does, and the row would hold only dashes.
        if (SM_MakeStabilizer(sd, a, &stabilizer) < 2)
            continue;
        Print("%4d %4d   ", a, sd->OrbitLabel[a]);
        for (int J : currents) {
            if (SM_getFPlabel(sd, J, a) < 0) {
                Print("--  ");
                continue;
            }
            // Width 4 matches the header columns "J%-3d". At this width a phase with a two-digit
            // denominator, such as 1/16, shows as ***.
            char text[16];
            etaStr(text, SM_getEta(sd, a, J), 4);
            Print("%s", text);
        }
        Print("\n");
    }
    return -parnum;
}

int COM_check_twists(void**, int parnum) {
    // The previous state is remembered so that output which was already off stays off afterwards.
    // With the table silenced, the alerts raised by printTwists are what reports a mismatch.
    const int wasOn = OutputStatus();
    if (wasOn)
        TerminalOutputOff();
    COM_etatwist(nullptr, 0);
    if (wasOn)
        TerminalOutputOn();
    return -parnum;
}

int COM_check_twist_prod(void**, int parnum) {
    SpectrumData* sd = blockOrRefusal("COM_check_twist_prod", "Not yet built in for tensor mode");
    if (!sd)
        return -parnum;
    const int order = currentCount(sd);
    if (order < 2)
        return -parnum;
    for (int a = 0; a < sd->Nprimaries; a++)
        for (int J = 1; J < order; J++) {
            if (SM_checkFP(sd, J, a))
                checkTwistProdOne(sd, a, J);
            // Here J takes the place of K in F(a,K,J), so it need not fix the field;
            // checkTwistProdTwo does its own tests on the other two currents.
            checkTwistProdTwo(sd, a, J);
        }
    return -parnum;
}

int COM_S_fix(void** commands, int parnum) {
    return printResolution(commands, parnum, "COM_S_fix", MOD_getFCFT_Smatrix,
                           "S^%d_%d_%d = (%15.7f,%15.7f)\n");
}

int COM_S_ola(void** commands, int parnum) {
    return printResolution(commands, parnum, "COM_S_ola", MOD_getOLA_Smatrix,
                           "O^%d_%d_%d = (%15.7f,%15.7f)\n");
}

int COM_check_fpconj(void**, int parnum) {
    SpectrumData* sd = tensorMode() ? nullptr : currentBlock();
    // In tensor mode sd was set to null above, so products get the same refusal as blocks of any
    // type other than 9 and 10.
    if (!sd || (sd->type != 9 && sd->type != 10)) {
        Alert("COM_check_fpconj", 0, Refused, "Check not avaiable; only for cft's");
        return -parnum;
    }
    checkBlockFixedPointConjugates(sd);
    return -parnum;
}

// Makes two checks for each current: its class vector must be unchanged modulo Z under the simple
// Weyl reflections, and the classes it gives the fields must match the monodromy charges. Only
// violations are printed besides the vectors themselves.
int COM_check_class(void**, int parnum) {
    SpectrumData* sd = currentBlock();
    if (tensorMode() || !sd || sd->type < 1 || sd->type > 5) {
        Alert("COM_check_class", 0, Refused, "Command not defined for this algebra");
        return 1;
    }
    const int t = sd->type, r = sd->rank;
    const int Z = Center(t, r);
    std::vector<int> w(r + 1);
    for (int c = 0; c < Z; c++) {
        Print("Current %d:\n", c);
        const int* classVector = conjugacyClassVector(t, r, c);
        // The vector is copied, so later calls into the Lie algebra routines cannot change it
        // under the loop.
        const std::vector<int> v(classVector, classVector + r);
        printVec(r, v.data(), "Class vector ");
        for (int root = 0; root < r; root++) {
            // A reflection may shift entries by multiples of Z without changing the class, so the
            // result is reduced before it is compared; for Z = 3 an entry 4 counts as 1.
            WeylReflectionInRootBasis(t, r, v.data(), w.data(), root);
            for (int i = 0; i < r; i++)
                w[i] = mod(w[i], Z);
            if (compareVec(r, w.data(), v.data()) == 0)
                continue;
            char text[32];
            std::snprintf(text, sizeof text, "Weyl refl. %d ", root);
            printVec(r, w.data(), text);
        }
        checkClassOfFields(sd, c, v, Z);
    }
    return -parnum;
}

int COM_browse_simple(void**, int parnum) {
    int* map = nullptr;
    Discrete_Group* group = getCenter(&map);
    SpectrumData* sd = currentBlock();
    if (group->Order > 1) {
        Print("Total simple current order: %d\n", group->Order);
        Print("Basis decomposition of currents: \n");
        Print("Group:                          ");
        // Prints the cyclic factors joined by stars, for example Z_2 *Z_4, with the line end after
        // the last one.
        for (int k = 0; k < group->Mult; k++)
            Print(k + 1 < group->Mult ? "Z_%-2d*" : "Z_%-3d\n", group->Orders[k]);
        for (int n = 0; n < group->Order; n++) {
            // In a product the n-th group element is the field map[n]; in a single block the
            // currents are the first fields, so n is the field itself.
            const int field = tensorMode() && map ? map[n] : n;
            const rat h = *ratWeight(field);
            Print("Nr. %4d: ", field);
            Print("  Weight: %4d/%-4d ", h.num, h.den);
            // Decomp stores Mult numbers for each element in turn: with two factors, element 3 has
            // entries 6 and 7.
            for (int k = 0; k < group->Mult; k++)
                Print("%4d ", group->Decomp[n * group->Mult + k]);
            if (sd && SM_getFCFTlbl(sd, n) > 0)
                Print(" (fixed points) ");
            Print("\n");
        }
    } else if (sd && sd->type == 5 && sd->rank == 8 && sd->level == 2) {
        // This current does not come from the centre of the algebra, so the group found above is
        // trivial and the case has to be named by hand.
        Print("Exceptional simple current of spin 3/2 (not built in)\n");
    } else {
        Print("No simple currents (except possibly from fixed points)\n");
    }
    // Runs after all three branches, also when the group is trivial.
    getExceptionalSimpleCurrents(group->Order);
    return -parnum;
}

// Writes a phase n/d of a full turn as text, pads it with blanks to width w and returns the
// position of the closing zero, so that calls can be chained. The buffer needs room for w
// characters and that zero.
char* etaStr(char* txt, const rat* eta, int w) {
    // A copy is reduced, because simplifyRat works in place and the caller's phase is constant.
    rat r = *eta;
    simplifyRat(&r);
    // The quarter turns are found by multiplying out: 1/4 is i and 3/4 is -i. Other phases appear
    // as denominator^numerator, so 3/8 becomes 8^3. The tests on w pick a form only if it leaves
    // at least one blank before the next column.
    const int n = r.num, d = r.den;
    char* p = txt;
    if (n == 0)
        p += std::sprintf(p, " 1");
    else if (2 * n == d)
        p += std::sprintf(p, "-1");
    else if (4 * n == d)
        p += std::sprintf(p, " i");
    else if (4 * n == 3 * d)
        p += std::sprintf(p, "-i");
    else if (d <= 9 && w >= 4)
        p += std::sprintf(p, "%1d^%1d", d, n);
    else if (d <= 99 && n <= 9 && w >= 5)
        p += std::sprintf(p, "%2d^%1d", d, n);
    else if (d <= 99 && n <= 99 && w >= 6)
        p += std::sprintf(p, "%2d^%2d", d, n);
    else
        p += std::sprintf(p, "***");
    while (p - txt < w)
        *p++ = ' ';
    *p = '\0';
    return p;
}

// Does the same as COM_fcft2 for a theory given by name in the first argument, with the current in
// the second. All refusals come before the last step, so a failed call leaves the current block as
// it was.
int COM_fcft(void** commands, int parnum) {
    SpectrumData* sd = SM_findCFT(static_cast<const char*>(commands[0]));
    if (!sd) {
        Alert("COM_fcft", 0, Refused, "No such algebra");
        return 1;
    }
    const int current = intArgument(commands, 1);
    if (outOfRange(sd, current, "COM_fcft", 1))
        return 1;
    const int f = SM_getFCFTlbl(sd, current);
    if (f < 0) {
        Alert("COM_fcft", 2, Refused, "Current has no fixed point");
        return 1;
    }
    return loadFixedPointTheory(sd, f, parnum);
}

// A command becomes known only through the table it stands in, and the table decides its family.
// The tables are passed whole, so a new entry needs no change here.
void installFixedPointCommands() {
    addCommandFamily(CommandFamily::Theory, theoryCommands);
    addCommandFamily(CommandFamily::Lie, lieCommands);
    addCommandFamily(CommandFamily::ModularData, modularDataCommands);
    addCommandFamily(CommandFamily::Checks, checkCommands);
}
