// Quark and lepton counting of a chain with its hypercharge: the traceless generators of the c
// and d stacks, the charge of every chiral sector, the classification into quark doublets,
// anti-quarks, lepton doublets and singlets, and the family test; also the enumeration of
// admissible hypercharges, the merging of identical stacks and the check of a particle table.
#include "search/GenericSearchCounting.h"

#include "base/Error.h"
#include "base/Output.h"
#include "numeric/EquationCollections.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"
#include "search/GenericSearchChain.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchRecords.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The sector being classified does not fit the standard model.
constexpr int Reject = 0;

// A sector with count m and charge y passes when y is a sixth of Norm: with Norm = 24, y must be
// 4. An empty sector passes whatever its charge, and the sign of m selects the counter, so
// classifySectors can take the difference as the net number.
int addQuarkDoublet(SMinfo& SM, int m, int y) {
    if (m == 0)
        return 1;
    if (y * 6 != SM.Norm)
        return Reject;
    SM.quark_doublets[m > 0 ? 0 : 1] += std::abs(m);
    return 1;
}

// The charge is that of the triplet form, so a negative m stands for anti-quarks and a positive
// one for their mirrors. With Norm = 24, y = 16 is the up kind and y = -8 the down kind; other
// charges reject the chain unless m is 0.
int addAntiQuark(SMinfo& SM, int m, int y) {
    if (m == 0)
        return 1;
    int kind;
    if (3 * y == 2 * SM.Norm)
        kind = 0;
    else if (3 * y == -SM.Norm)
        kind = 1;
    else
        return Reject;
    // Slots 0 and 1 hold up and down anti-quarks, 2 and 3 their mirrors; netUp and netDown rely on
    // this layout.
    SM.anti_quarks[m < 0 ? kind : kind + 2] += std::abs(m);
    return 1;
}

int addLeptonDoublet(SMinfo& SM, int m, int y) {
    if (m == 0)
        return 1;
    // A doublet with a negative count is the conjugate doublet with a positive count, so both
    // signs are turned and the charge alone selects the slot. For example m = -2 with y = Norm/2
    // becomes 2 doublets of charge -Norm/2 and lands in lepton_doublets[0].
    if (m < 0) {
        m = -m;
        y = -y;
    }
    if (2 * y == SM.Norm)
        SM.lepton_doublets[1] += m;
    else if (2 * y == -SM.Norm)
        SM.lepton_doublets[0] += m;
    else
        return Reject;
    return 1;
}

// Accepts charges of -1, 0 and 1 in units of Norm. The divisibility test must come before the
// division in the switch, which would otherwise round a fractional charge to an allowed one: with
// Norm = 24, y = 30 would pass as 1.
int addSinglet(SMinfo& SM, int m, int y) {
    if (m == 0)
        return 1;
    if (y % SM.Norm != 0)
        return Reject;
    // As for the lepton doublets, a negative count is turned into the conjugate, so slots 0 and 2
    // receive opposite charges and their difference is the net number.
    if (m < 0) {
        m = -m;
        y = -y;
    }
    switch (y / SM.Norm) {
    case 1:
        SM.singlets[0] += m;
        return 1;
    case 0:
        SM.singlets[1] += m;
        return 1;
    case -1:
        SM.singlets[2] += m;
        return 1;
    default:
        return Reject;
    }
}

// The pair indices of (a,b), (a,c), (a,d), (b,c), (b,d), (c,d).
enum Pair { AB, AC, AD, BC, BD, CD };

// The sectors of stack x (2 = c, 3 = d) with the tensors of stack x; multiplicity per block, the
// eigenvalues and the stack's coefficient.
struct Blocks {
    int m[2];
    int e[2];
};

Blocks blocksOf(const SMinfo& SM, int x) {
    if (x == 2)
        return {{SM.T2_mult[0], SM.T2_mult[1]}, {SM.T2_eig[0], SM.T2_eig[1]}};
    // With three stacks both d multiplicities are zero, so every d sector gets count 0 and passes
    // the add functions without a test of its charge. classifySectors needs no separate branch for
    // those loops.
    if (SM.Nbnd < 4)
        return {{0, 0}, {0, 0}};
    return {{SM.T3_mult[0], SM.T3_mult[1]}, {SM.T3_eig[0], SM.T3_eig[1]}};
}

// Splits the antisymmetric and symmetric tensors of stack x over the two eigenvalue blocks. Each
// block gives m(m-1)/2 or m(m+1)/2 states of charge 2(q + e), and the mixed part m0*m1 states of
// charge 2q + e0 + e1. For multiplicities (1, 1) the antisymmetric tensor is just the one mixed
// state, the symmetric one 1 + 1 + 1 = 3 states.
int tensorSinglets(SMinfo& SM, int x, const Blocks& B) {
    const int q = SM.coefs[x];
    for (int k = 0; k < 2; k++)
        if (!addSinglet(SM, B.m[k] * (B.m[k] - 1) / 2 * SM.A[x], 2 * (q + B.e[k])))
            return Reject;
    if (!addSinglet(SM, B.m[0] * B.m[1] * SM.A[x], 2 * q + B.e[0] + B.e[1]))
        return Reject;
    for (int k = 0; k < 2; k++)
        if (!addSinglet(SM, B.m[k] * (B.m[k] + 1) / 2 * SM.S[x], 2 * (q + B.e[k])))
            return Reject;
    return addSinglet(SM, B.m[0] * B.m[1] * SM.S[x], 2 * q + B.e[0] + B.e[1]);
}

int netUp(const SMinfo& SM) {
    return SM.anti_quarks[0] - SM.anti_quarks[2];
}
int netDown(const SMinfo& SM) {
    return SM.anti_quarks[1] - SM.anti_quarks[3];
}

void writeSeparator(const char* text) {
    std::fprintf(ERROR_FILE, "\n\n=============================================\n%s", text);
}

// The smaller label of stack x's pair (x, x^c).
int pairLabel(const SMinfo& SM, int x) {
    return std::min(SM.boundaries[2 * x], SM.boundaries[2 * x + 1]);
}

// 1 go on, 0 reject.
int degenerateCDTest(const SMinfo& SM, int cUp, int cDown, int dUp, int dDown) {
    // Chooses one of the two orders of c and d: c must give at least as many net up anti-quarks as
    // d, then, on a tie, at least as many down ones, then have the smaller label. With c giving
    // (2, 1) and d giving (1, 2) the chain is kept, and its swapped form is rejected with 2001.
    writeSeparator("Degenerate c, d brane\n");
    printCPD(SM, ERROR_FILE, -1, 1);
    if (cUp < dUp) {
        std::fprintf(ERROR_FILE, "Rejected (2001)\n");
        return 0;
    }
    if (cUp == dUp) {
        if (cDown < dDown) {
            std::fprintf(ERROR_FILE, "Rejected (2002)\n");
            return 0;
        }
        // Twins that give the same quarks: (a, b, c, d) and (a, b, d, c) are one model, kept
        // once, in the order of their labels (c and d are neither equal nor images).
        if (cDown == dDown && pairLabel(SM, 2) > pairLabel(SM, 3)) {
            std::fprintf(ERROR_FILE, "Rejected (2003)\n");
            return 0;
        }
    }
    std::fprintf(ERROR_FILE, "accepted\n");
    return 1;
}

// The add functions accumulate into SM, and one chain may be classified several times with
// different d generators or hypercharges, so the counters have to start from zero each time.
int clearCounts(SMinfo& SM) {
    SM.quark_doublets[0] = SM.quark_doublets[1] = 0;
    for (int& v : SM.anti_quarks)
        v = 0;
    SM.lepton_doublets[0] = SM.lepton_doublets[1] = 0;
    for (int& v : SM.singlets)
        v = 0;
    return 1;
}

// Goes through the sectors in the order quarks, leptons, singlets and leaves at the first charge
// or net number that does not fit. On a rejection the counters in SM are therefore partly filled
// and mean nothing. In a Gamma sector the charges and eigenvalues of both stacks add; in a Delta
// sector those of the second stack are subtracted.
int classifySectors(SMinfo& SM) {
    const int* q = SM.coefs;
    const int* G = SM.Gamma;
    const int* D = SM.Delta;
    const int F = genericSearchRun().FamiliesRequired;
    const Blocks c = blocksOf(SM, 2);
    const Blocks d = blocksOf(SM, 3);
    clearCounts(SM);
    if (!addQuarkDoublet(SM, G[AB], q[0] + q[1]) || !addQuarkDoublet(SM, D[AB], q[0] - q[1]))
        return Reject;
    if (SM.quark_doublets[0] - SM.quark_doublets[1] != F)
        return Reject;
    // Count and charge are both negated because addAntiQuark expects the charge of the triplet.
    // With q[0] = Norm/6 and A[0] = 2 it gets m = -2 and y = -Norm/3, which adds 2 to the down
    // anti-quarks.
    if (!addAntiQuark(SM, -SM.A[0], -2 * q[0]))
        return Reject;
    // The net numbers are noted before the c sectors and again after them, so that the shares of c
    // and of d can be told apart below. What the tensor of a contributes belongs to neither.
    const int up0 = netUp(SM), down0 = netDown(SM);
    for (int k = 0; k < 2; k++)
        if (!addAntiQuark(SM, c.m[k] * G[AC], q[0] + q[2] + c.e[k]) ||
            !addAntiQuark(SM, c.m[k] * D[AC], q[0] - q[2] - c.e[k]))
            return Reject;
    const int up1 = netUp(SM), down1 = netDown(SM);
    for (int l = 0; l < 2; l++)
        if (!addAntiQuark(SM, d.m[l] * G[AD], q[0] + q[3] + d.e[l]) ||
            !addAntiQuark(SM, d.m[l] * D[AD], q[0] - q[3] - d.e[l]))
            return Reject;
    if (netUp(SM) != F || netDown(SM) != F)
        return Reject;
    // This comes after the quark family test because degenerateCDTest prints the chain; chains
    // with wrong quark numbers stay out of the output.
    if (SM.equiv0 == 1) {
        const int r =
            degenerateCDTest(SM, up1 - up0, down1 - down0, netUp(SM) - up1, netDown(SM) - down1);
        if (r < 1)
            return Reject;
    }
    for (int k = 0; k < 2; k++)
        if (!addLeptonDoublet(SM, c.m[k] * G[BC], q[1] + q[2] + c.e[k]) ||
            !addLeptonDoublet(SM, c.m[k] * D[BC], q[1] - q[2] - c.e[k]))
            return Reject;
    for (int l = 0; l < 2; l++)
        if (!addLeptonDoublet(SM, d.m[l] * G[BD], q[1] + q[3] + d.e[l]) ||
            !addLeptonDoublet(SM, d.m[l] * D[BD], q[1] - q[3] - d.e[l]))
            return Reject;
    if (SM.lepton_doublets[0] - SM.lepton_doublets[1] != F)
        return Reject;
    if (!addSinglet(SM, SM.A[1], 2 * q[1]))
        return Reject;
    // Each pair of blocks is a sector of its own with m_c * m_d times the intersection number of
    // states, since the two eigenvalues shift its charge.
    for (int k = 0; k < 2; k++)
        for (int l = 0; l < 2; l++)
            if (!addSinglet(SM, c.m[k] * G[CD] * d.m[l], q[2] + q[3] + c.e[k] + d.e[l]) ||
                !addSinglet(SM, c.m[k] * D[CD] * d.m[l], q[2] - q[3] + c.e[k] - d.e[l]))
                return Reject;
    if (!tensorSinglets(SM, 2, c))
        return Reject;
    if (SM.Nbnd == 4 && !tensorSinglets(SM, 3, d))
        return Reject;
    // The net number of charged singlets must equal the family number too. Neutral singlets, in
    // slot 1, are counted but not restricted.
    return SM.singlets[0] - SM.singlets[2] == F;
}

// Sets the d generator with eigenvalues (f0, f1) and multiplicities (n0, n1) in normal form.
void setDGenerator(SMinfo& SM, int f0, int f1, int n0, int n1) {
    // Normal form puts a single block in slot 0 with an empty slot 1. For a charge s = 0,
    // tryDGeneratorFromCharge passes eigenvalues (Norm, 0) with multiplicities (0, N), which
    // become (0, 0) and (N, 0), the trivial generator.
    if (n0 == 0) {
        f0 = f1 = 0;
        n0 = n1;
        n1 = 0;
    } else if (n1 == 0) {
        f1 = 0;
    }
    SM.T3_eig[0] = f0;
    SM.T3_eig[1] = f1;
    SM.T3_mult[0] = n0;
    SM.T3_mult[1] = n1;
    SM.T3_determined = 1;
}

// The tests of the generator determination on the eigenvalues (e0, e1) of a stack with N and
// group type t.
bool admissibleEigenvalues(const SMinfo& SM, int e0, int e1, int N, int type) {
    // The signs confine a charge s to 0 <= s <= Norm, and divisibility by Norm makes the block
    // sizes N*s/Norm and N*(Norm - s)/Norm exact. A stack of nonzero type also needs opposite
    // eigenvalues or one that vanishes.
    if (e0 < 0 || e1 > 0 || (N * e0) % SM.Norm != 0 || (N * e1) % SM.Norm != 0)
        return false;
    return type == 0 || e0 + e1 == 0 || e0 * e1 == 0;
}

// One d generator from a c-d sector of charge s: eigenvalues (Norm - s, -s).
int tryDGeneratorFromCharge(SMinfo& SM, int s) {
    // With these eigenvalues a Gamma sector of charge s splits into charges s + Norm - s = Norm
    // and s - s = 0, both allowed for singlets. The multiplicities make the generator traceless:
    // for N = 2 and s = Norm/2 the eigenvalues are Norm/2 and -Norm/2, each once.
    const int N = SM.mults[3];
    const int e0 = SM.Norm - s, e1 = -s;
    if (!admissibleEigenvalues(SM, e0, e1, N, SM.types[3]))
        return 0;
    setDGenerator(SM, e0, e1, N * s / SM.Norm, N * (SM.Norm - s) / SM.Norm);
    return countQuarksAndLeptons(SM, 1);
}

// Reads the d generator off the c-d sector; sign is 1 for Gamma and -1 for Delta and sets how the
// d coefficient enters the charge. Either attempt may store a model, and the result is 1 when at
// least one was accepted.
int dGeneratorFromCD(SMinfo& SM, int sign) {
    int first = -1;
    for (int k = 0; k < 2 && first < 0; k++)
        if (SM.T2_mult[k] != 0)
            first = k;
    const auto charge = [&](int k) { return SM.coefs[2] + sign * SM.coefs[3] + SM.T2_eig[k]; };
    const int r1 = first >= 0 ? tryDGeneratorFromCharge(SM, charge(first)) : 0;
    if (genericSearchRun().stopped)
        return 0;
    const int r2 = tryDGeneratorFromCharge(SM, charge(1));
    return r2 == 1 ? 1 : r1;
}

// The six trial generators of a d stack that no intersection fixes; charges are doubled first.
int dGeneratorTrials(SMinfo& SM) {
    // Doubling Norm, coefficients and eigenvalues together leaves all charges unchanged as
    // fractions of Norm, while making Norm even so that the halves of D below are exact. The
    // doubled values stay in SM afterwards, so a caller that needs the old Norm has to keep a
    // copy.
    SM.Norm *= 2;
    for (int& v : SM.coefs)
        v *= 2;
    for (int k = 0; k < 2; k++) {
        SM.T2_eig[k] *= 2;
        SM.T3_eig[k] *= 2;
    }
    const int D = SM.Norm, y = SM.coefs[3], N = SM.mults[3];
    int accepted = 0;
    // Each trial overwrites the previous d generator and stores its model if it is accepted, so
    // one call can store several. After a stop the remaining trials do nothing.
    const auto trial = [&](int n0, int n1, int f0, int f1) {
        if (genericSearchRun().stopped)
            return;
        setDGenerator(SM, f0, f1, n0, n1);
        if (countQuarksAndLeptons(SM, 1) == 1)
            accepted = 1;
    };
    if (y == 0 || D == 2 * y || D == -2 * y)
        trial(N, 0, 0, -D);
    // The products are formed in 64 bits. p and m add up to 2*D*N, so when both are divisible by
    // 2*D the two multiplicities add up to N: for y = 0 and N = 2 each is 1.
    const long long p = static_cast<long long>(2 * y + D) * N;
    const long long m = static_cast<long long>(D - 2 * y) * N;
    if (p > 0 && m > 0 && p % (2 * D) == 0 && m % (2 * D) == 0)
        trial(static_cast<int>(p / (2 * D)), static_cast<int>(m / (2 * D)), (D - 2 * y) / 2,
              (2 * y + D) / 2);
    // Testing y first keeps it from being a zero divisor, and the remainder test makes the
    // quotient exact. The condition thus means N*y = D, for example N = 2 with y = D/2.
    const bool exactHalf = y != 0 && (2 * D) % (2 * y) == 0 && (2 * D) / (2 * y) == N;
    if (exactHalf)
        trial(1, N - 1, D - y, y);
    if (2 * y + D != 0 && (4 * D) % (2 * y + D) == 0 && (4 * D) / (2 * y + D) == N)
        trial(1, N - 1, 3 * D / 2 - y, D / 2 + y);
    if (exactHalf)
        trial(N - 1, 1, -y, y + D);
    if (D != 2 * y && (4 * D) % (D - 2 * y) == 0 && (4 * D) / (D - 2 * y) == N)
        trial(N - 1, 1, D / 2 - y, 3 * D / 2 + y);
    return accepted;
}

// The image rule of a stack under its coefficient: 0 reject, 1 go on.
int imageRule(int equiv, int q, int* equivY) {
    *equivY = equiv;
    // When equiv is 1, a positive coefficient is rejected, a negative one is kept with the flag
    // cleared, and zero keeps the flag, as the sign cannot separate the stack from its image
    // there. Other values of equiv are passed on unchanged.
    if (equiv == 1) {
        if (q > 0)
            return 0;
        if (q < 0)
            *equivY = 0;
    }
    return 1;
}

} // namespace

// Classifies the chain with the hypercharge and generators now in SM, which must be set
// beforehand, and stores it if it is accepted and prt is 1. The stop flag is read first, so
// nothing is classified or stored once the run has stopped.
int countQuarksAndLeptons(SMinfo& SM, int prt) {
    if (genericSearchRun().stopped || !classifySectors(SM))
        return 0;
    if (prt == 1)
        storeSMdata(SM);
    return 1;
}

// Needs Norm and coefs in SM. It applies the image rules, obtains the c and d generators and then
// counts. If the c generator stays open the chain is logged and dropped; an open d generator is
// tried out by the functions above, which do their own counting and storing.
int computeQuarkAndLeptonCharges(SMinfo& SM) {
    if (!imageRule(SM.equiv1, SM.coefs[2], &SM.equiv1Y))
        return 0;
    // Reset here because the image rule of d runs for four stacks only; a three-stack chain would
    // otherwise keep an old value.
    SM.equiv2Y = 0;
    if (SM.Nbnd == 4 && !imageRule(SM.equiv2, SM.coefs[3], &SM.equiv2Y))
        return 0;
    // The flags are cleared first so that a generator found for an earlier hypercharge of the same
    // chain is not taken for the current one.
    SM.T2_determined = SM.T3_determined = 0;
    if (!getTracelessGenerator(SM, 2, 1, 3, &SM.T2_determined, SM.T2_eig, SM.T2_mult))
        return 0;
    if (!getTracelessGenerator(SM, 3, 2, 4, &SM.T3_determined, SM.T3_eig, SM.T3_mult))
        return 0;
    if (!SM.T2_determined) {
        writeSeparator("T_c not determined\n");
        printCPD(SM, ERROR_FILE, -1, 1);
        return 0;
    }
    if (SM.Nbnd == 4 && !SM.T3_determined) {
        // An intersecting c-d pair fixes the charge from which the d generator follows, with Gamma
        // taken before Delta. The general trials are left for a d stack with neither.
        if (SM.Gamma[CD] != 0)
            return dGeneratorFromCD(SM, 1);
        if (SM.Delta[CD] != 0)
            return dGeneratorFromCD(SM, -1);
        return dGeneratorTrials(SM);
    }
    return countQuarksAndLeptons(SM, 1);
}

// ---------------------------------------------------------------- undetermined hypercharge

namespace {

// Both spaces are shared by the functions below. Inversion is filled once per chain by
// collectChargeForms and read throughout the enumeration, whereas solveWithTrials rebuilds Trial
// for each candidate and leaves Inversion alone.
VectorSpace Inversion = declareVectorSpace("Hypercharge inversion", 20);
VectorSpace Trial = declareVectorSpace("Hypercharge trial", 8);

// The charge forms of the chain's sectors as inversion rows: the form over x, then the tag of
// its column.
void collectChargeForms(const SMinfo& SM) {
    // A row has n columns for the coefficients, 16 tag columns and a last slot for the pivot. Tags
    // 0 to 3 mark the tensors of the stacks, 4 + 2p the Gamma sector of pair p and 5 + 2p its
    // Delta sector; getChargeList depends on this numbering. A nonzero Delta between b and c (p =
    // 3) gives the form x1 - x2 with tag 11. The tags record from which sectors a reduced row was
    // combined.
    const int n = SM.Nbnd;
    initInversionCollection(&Inversion, n, 16, 20);
    int row[4 + 16 + 1];
    const auto add = [&](int column, int i, int j, int sign) {
        for (int& v : row)
            v = 0;
        row[i] += i == j ? 2 : 1;
        if (i != j)
            row[j] += sign;
        row[n + column] = 1;
        CollectInversionEquations(&Inversion, row);
    };
    for (int i = 0; i < n; i++)
        if (SM.A[i] != 0 || SM.S[i] != 0 || SM.types[i] != 0)
            add(i, i, i, 1);
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (int p = 0; p < 6; p++) {
        const int i = pairs[p][0], j = pairs[p][1];
        if (j >= n)
            continue;
        if (SM.Gamma[p] != 0)
            add(4 + 2 * p, i, j, 1);
        if (SM.Delta[p] != 0)
            add(5 + 2 * p, i, j, -1);
    }
}

// The column of a row's pivot is kept in its last slot, so code that rescales a row must leave
// that slot untouched.
int pivotOfRow(const VectorSpace* s, int r) {
    return rowOf(s, r)[s->rowsize - 1];
}

// The inversion row of stack i, or null.
int* inversionRowOf(int i) {
    // The result points into Inversion itself and is valid until that is filled again.
    // determinedInversion adds an offset to it at once and so relies on being entered with one row
    // per stack.
    for (int r = 0; r < rowCount(&Inversion); r++)
        if (pivotOfRow(&Inversion, r) == i)
            return rowOf(&Inversion, r);
    return nullptr;
}

// Solves Coefs2 with the extra rows (stack, P, value) and runs the counting; 1 accepted.
int solveWithTrials(SMinfo& SM, VectorSpace* Coefs2, const int* stacks, const int* P,
                    const int* values, int count, int position) {
    initEquationCollection(&Trial, 4, 8);
    int row[6];
    for (int r = 0; r < rowCount(Coefs2); r++) {
        copyVec(5, row, rowOf(Coefs2, r));
        CollectIntegerEquations(&Trial, row);
    }
    for (int t = 0; t < count; t++) {
        // The condition P*x = value is written with the constant on the left, as P*x - value = 0,
        // with the constant in column 4.
        for (int& v : row)
            v = 0;
        row[stacks[t]] = P[t];
        row[4] = -values[t];
        if (CollectIntegerEquations(&Trial, row) < 0)
            return 0;
    }
    // All four coefficients must be fixed, also for a three-stack chain, so Coefs2 and the trial
    // values together have to supply four independent equations.
    if (rowCount(&Trial) != 4) {
        Alert("computeDegeneracy2", position, 212404, "Equations not solved");
        return 0;
    }
    int solution[4];
    const int denominator = SolveIntegerEquations(&Trial, solution);
    if (denominator <= 0)
        return 0;
    // Norm becomes a common multiple of 24, the denominator and the multiplicities, so every
    // coefficient is an integer. With denominator 6 and multiplicities 3, 2, 1, 1 it is 24, and a
    // solution entry of 1 becomes 1 * 24 / 6 = 4. Norm and coefs in SM are overwritten by each
    // trial.
    int Norm = SCM(24, denominator);
    for (int i = 0; i < SM.Nbnd; i++)
        Norm = SCM(Norm, SM.mults[i]);
    SM.Norm = Norm;
    for (int i = 0; i < 4; i++)
        SM.coefs[i] = static_cast<int>(static_cast<long long>(solution[i]) * Norm / denominator);
    return computeQuarkAndLeptonCharges(SM) == 1 ? 1 : 0;
}

// Starts behind the index after, so -1 searches from the first stack. The bound Nbnd keeps the
// empty fourth slot of a three-stack chain out.
int firstUnknown(const SMinfo& SM, const int* unknown, int after) {
    for (int i = after + 1; i < SM.Nbnd; i++)
        if (unknown[i])
            return i;
    return -1;
}

// Used when the sectors fix every coefficient in terms of their charges. The allowed charges then
// give a finite list for each unknown stack, and every candidate is solved and counted: one list
// when Coefs2 has three equations, all pairs from two lists otherwise. The result is the number of
// accepted candidates, not just 0 or 1.
int determinedInversion(SMinfo& SM, VectorSpace* Coefs2, int* unknown) {
    const int rows = rowCount(Coefs2);
    if (rows == 1) {
        Alert("computeDegeneracy2", 2, 112311, "Only one equation: this case is not built in");
        return 0;
    }
    const int i = firstUnknown(SM, unknown, -1);
    if (i < 0)
        return 0;
    int Pi = 0;
    IntegerList* list = getChargeList(SM, i, inversionRowOf(i) + SM.Nbnd, Coefs2, &Pi);
    // The list is copied because getChargeList returns the same static list each time; the second
    // call below would overwrite the first one's values.
    const std::vector<int> first(list->list.X, list->list.X + list->cnt);
    int accepted = 0;
    if (rows == 3) {
        for (int v : first)
            accepted += solveWithTrials(SM, Coefs2, &i, &Pi, &v, 1, 0);
        return accepted;
    }
    int j = firstUnknown(SM, unknown, i);
    if (j < 0) {
        Alert("computeDegeneracy2", 1, 212404, "Equations not solved");
        return 0;
    }
    int Pj = 0;
    list = getChargeList(SM, j, inversionRowOf(j) + SM.Nbnd, Coefs2, &Pj);
    const std::vector<int> second(list->list.X, list->list.X + list->cnt);
    const int stacks[2] = {i, j};
    const int P[2] = {Pi, Pj};
    for (int v : first)
        for (int w : second) {
            const int values[2] = {v, w};
            accepted += solveWithTrials(SM, Coefs2, stacks, P, values, 2, 1);
        }
    return accepted;
}

// Used when the sector forms leave one combination of coefficients free. It builds that direction
// and checks it against the equations: if they leave it free too, one representative is enough,
// otherwise a range of values is scanned.
int flatDirection(SMinfo& SM, VectorSpace* Coefs2, int* unknown) {
    const int n = SM.Nbnd;
    bool pivot[4] = {};
    for (int r = 0; r < rowCount(&Inversion); r++)
        pivot[pivotOfRow(&Inversion, r)] = true;
    // Looks for a column without a pivot that still occurs in some row; a shift of its coefficient
    // must be compensated by the pivot coefficients.
    int column = -1;
    for (int i = 0; i < n && column < 0; i++)
        if (!pivot[i])
            for (int r = 0; r < rowCount(&Inversion); r++)
                if (rowOf(&Inversion, r)[i] != 0)
                    column = i;
    if (column < 0) {
        Alert("computeDegeneracy2", 3, 100304, "No variable column found");
        return 0;
    }
    int w[4] = {};
    // The vector w solves all the forms: for each row, row[p]*w[p] + row[column]*w[column] = 0.
    // The factor 64 allows integer division by a pivot of 2. A row (2, -2) gives w = (-64, -64),
    // the common shift that leaves x0 - x1 unchanged.
    w[column] = -64;
    for (int r = 0; r < rowCount(&Inversion); r++) {
        const int* row = rowOf(&Inversion, r);
        const int p = pivotOfRow(&Inversion, r);
        w[p] = 64 * row[column] / row[p];
    }
    // The constant column is left out, since a shift along w respects an equation exactly when the
    // coefficient part vanishes on it.
    bool flat = true;
    for (int r = 0; r < rowCount(Coefs2); r++) {
        long long s = 0;
        for (int i = 0; i < 4; i++)
            s += static_cast<long long>(rowOf(Coefs2, r)[i]) * w[i];
        flat = flat && s == 0;
    }
    // Set before any solving, because accepted models are stored from SM while the trial runs.
    if (flat)
        SM.Ycharge_degeneracy = 1;
    const int i = firstUnknown(SM, unknown, -1);
    if (i < 0) {
        Alert("computeDegeneracy2", 4, 100304, "Impossible logical flow");
        return 0;
    }
    // A copy is needed since solveWithTrials writes a new Norm into SM, and dGeneratorTrials may
    // double it. The scan limits and the factor P must stay the same for all values of t.
    const int Norm = SM.Norm;
    int accepted = 0;
    if (flat) {
        // Along a flat direction no sector charge changes, so a single value stands for all: 1/6
        // for stack a, 1/2 for b and -1/2 for c or d, as t is divided by P = Norm.
        const int t = i == 0 ? Norm / 6 : i == 1 ? Norm / 2 : -Norm / 2;
        return solveWithTrials(SM, Coefs2, &i, &Norm, &t, 1, 0);
    }
    // Tries the coefficients t/Norm from -1 to 1, which is 2*Norm + 1 values, and ends early when
    // the run is stopped.
    for (int t = -Norm; t <= Norm && !genericSearchRun().stopped; t++)
        accepted += solveWithTrials(SM, Coefs2, &i, &Norm, &t, 1, 0);
    return accepted;
}

} // namespace

// Clears the marks of stacks that are pivots in Coefs2, so the caller must pass unknown with the
// others already marked. The number of independent charge forms then decides: as many as stacks
// leads to a finite list, one fewer with three equations to the free direction, and anything else
// is reported and gives 0.
int computeChargeDegeneracy(SMinfo& SM, VectorSpace* Coefs2, int* unknown, int) {
    collectChargeForms(SM);
    for (int r = 0; r < rowCount(Coefs2); r++)
        unknown[pivotOfRow(Coefs2, r)] = 0;
    for (int r = 0; r < rowCount(&Inversion); r++) {
        int* row = rowOf(&Inversion, r);
        const int p = pivotOfRow(&Inversion, r);
        // Rows are scaled to pivot 2 because getChargeList reads them as twice the coefficient. A
        // row starting (4, 2) becomes (2, 1), its tags being scaled along. The loop ends before
        // the last slot, which holds the pivot's column and not a number to scale.
        if (row[p] != 2 && row[p] != 0) {
            const int g = row[p];
            for (int k = 0; k < Inversion.rowsize - 1; k++)
                row[k] = row[k] * 2 / g;
        }
    }
    const int rows = rowCount(&Inversion);
    const int eqs = rowCount(Coefs2);
    if (rows == SM.Nbnd)
        return determinedInversion(SM, Coefs2, unknown);
    if (rows == SM.Nbnd - 1 && eqs == 3)
        return flatDirection(SM, Coefs2, unknown);
    if (rows == SM.Nbnd - 1 && eqs == 2) {
        Alert("computeDegeneracy2", 5, 112311, "Possibly degenerate case");
        return 0;
    }
    Alert("computeDegeneracy2", 6, 112311, "Not foreseen (%d,%d)", rows, eqs);
    return 0;
}

// ---------------------------------------------------------------- merging, tables, lists

int mapVarsToSMData(SMinfo& SM, int ori, int* vars, int* mults) {
    SM.ori = ori;
    SM.Nbnd = vars[3] != -1 ? 4 : 3;
    GenericSearchContext* ctx = getGenericSearchContext();
    for (int k = 0; k < 4; k++) {
        SM.boundaries[2 * k] = vars[k];
        SM.boundaries[2 * k + 1] = vars[k] >= 0 && ctx ? ctx->conjugate(vars[k]) : -1;
    }
    int n = 4;
    // For each earlier stack the later ones are compared from the last backwards. Closing a gap
    // therefore moves down only entries already compared with that stack, and no pair is missed.
    static const int merges[6][2] = {{3, 0}, {2, 0}, {1, 0}, {3, 1}, {2, 1}, {3, 2}};
    for (const auto& mg : merges) {
        const int later = mg[0], earlier = mg[1];
        if (later >= n || vars[later] < 0 || vars[later] != vars[earlier])
            continue;
        mults[earlier] += mults[later];
        for (int k = later; k < n - 1; k++) {
            vars[k] = vars[k + 1];
            mults[k] = mults[k + 1];
        }
        vars[n - 1] = -1;
        mults[n - 1] = 0;
        n--;
    }
    int distinct = 0;
    for (int k = 0; k < 4; k++)
        distinct += vars[k] >= 0;
    return distinct;
}

// The third number is six times the hypercharge: (1, 1, 1) is a quark doublet of charge 1/6 and
// (1, 0, 4) an up quark of charge 2/3. Conjugates are listed as well, and so is the neutral
// singlet.
bool standardModelRepresentation(const int* w) {
    static constexpr int Representations[][3] = {{1, 1, 1},  {-1, 1, -1}, {1, 0, 4},  {-1, 0, -4},
                                                 {1, 0, -2}, {-1, 0, 2},  {0, 1, -3}, {0, 1, 3},
                                                 {0, 0, -6}, {0, 0, 6},   {0, 0, 0}};
    for (const auto& r : Representations)
        if (w[0] == r[0] && w[1] == r[1] && w[2] == r[2])
            return true;
    return false;
}

// Sums the table into five net numbers, conjugates counting negatively, and fails at the first
// foreign representation or wrong number. Rows with count 0 are skipped before their
// representation is looked at, and neutral singlets pass without being counted.
int checkSpectrum(VectorSpace* spectrum) {
    int Q = 0, U = 0, D = 0, L = 0, E = 0;
    const int width = spectrum->id_size;
    for (int r = 0; r < rowCount(spectrum); r++) {
        int* w = rowOf(spectrum, r);
        const int m = countOf(spectrum, r);
        if (m == 0)
            continue;
        const int key[3] = {w[0], w[1], w[2]};
        const auto is = [&](int s3, int s2, int y) {
            return key[0] == s3 && key[1] == s2 && key[2] == y;
        };
        if (is(1, 1, 1))
            Q += m;
        else if (is(-1, 1, -1))
            Q -= m;
        else if (is(1, 0, 4))
            U += m;
        else if (is(-1, 0, -4))
            U -= m;
        else if (is(1, 0, -2))
            D += m;
        else if (is(-1, 0, 2))
            D -= m;
        else if (is(0, 1, -3))
            L += m;
        else if (is(0, 1, 3))
            L -= m;
        else if (is(0, 0, -6))
            E += m;
        else if (is(0, 0, 6))
            E -= m;
        else if (!standardModelRepresentation(w)) {
            printVec(width, w, "");
            Alert("checkSpectrum", 0, 212404, "Invalid representation");
            return 0;
        }
    }
    // Three families are required here whatever FamiliesRequired says. U, D and E are counted in
    // the conjugate form of the anti-quarks and the charged singlets, hence the required -3.
    const struct {
        int value, required, position;
        const char* message;
    } checks[] = {{Q, 3, 1, "Wrong number of quark doublets"},
                  {U, -3, 2, "Wrong number of up quark singlets"},
                  {D, -3, 3, "Wrong number of down quark doublets"},
                  {L, 3, 4, "Wrong number of lepton doublets"},
                  {E, -3, 4, "Wrong number of charged lepton singlets"}};
    for (const auto& c : checks)
        if (c.value != c.required) {
            Alert("checkSpectrum", c.position, 212404, "%s", c.message);
            return 0;
        }
    return 1;
}

// Lists candidates for the coefficient of one stack, each to be divided by Norm = 12m. The row has
// pivot 2, so twice the coefficient is the sum of dependencies times sector charges, and the
// allowed charges bound it. For b with m = 2 and the single dependency 1 on its own tensor (k =
// 1), the bounds are -12 and 12 and the list is -12, 0, 12, that is -1/2, 0, 1/2.
IntegerList* getChargeList(const SMinfo& SM, int factor, int* dependencies, VectorSpace*,
                           int* Norm) {
    // The list is static and cleared at each call, so a caller must copy the values before it asks
    // for another stack.
    static IntegerList list;
    const int m = SM.mults[factor];
    *Norm = 12 * m;
    initList(&list, 24 * m + 1);
    list.cnt = 0;
    // Per count: the bound steps for a positive count (hi, lo) and for a negative one.
    struct Step {
        int hiPos, loPos, hiNeg, loNeg;
    };
    // The steps are six times the charges allowed in the sector with tag k. For a-c and a-d (6 to
    // 9) the charges 2/3 and -1/3 give 4 and -2; for a-b (4, 5) the one charge 1/6 gives 1.
    const auto stepOf = [](int k) -> Step {
        if (k == 0)
            return {2, -4, -4, 2};
        if (k == 1 || k >= 14)
            return {6, -6, -6, 6};
        if (k <= 3)
            return {12, -12, -12, 12};
        if (k <= 5)
            return {1, 1, 1, 1};
        if (k <= 9)
            return {4, -2, -2, 4};
        return {3, -3, -3, 3};
    };
    long long lo = 0, hi = 0;
    for (int k = 0; k < 16; k++) {
        const int d = dependencies ? dependencies[k] : 0;
        const Step s = stepOf(k);
        // A negative dependency turns the interval around, so the lower charge then gives the
        // upper bound. For k = 0 and d = -1, hi grows by -4 * -1 = 4 and lo by 2 * -1 = -2.
        hi += static_cast<long long>(d > 0 ? s.hiPos : s.hiNeg) * d;
        lo += static_cast<long long>(d > 0 ? s.loPos : s.loNeg) * d;
    }
    hi *= m;
    lo *= m;
    // A multiplicity of 0 has to leave here, since the loop below would advance by 6 * 0 and not
    // end.
    if (hi < lo || m <= 0)
        return &list;
    // A step of 6m changes the coefficient by 1/2. For c and d, whose generators may split the
    // stack into blocks, the values lowered by k/m for k = 0 to m are added.
    const int n = factor >= 2 ? m + 1 : 1;
    for (long long x = lo; x <= hi; x += 6 * m)
        for (int k = 0; k < n; k++)
            addToList(&list, static_cast<int>(x - 12 * k));
    return &list;
}
