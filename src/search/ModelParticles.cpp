// The particle rows of a generic standard-model candidate, its decomposed spectrum and the
// anomaly checks run on it.
#include "search/ModelParticles.h"

#include "base/Error.h"
#include "base/Terminal.h"
#include "numeric/MathUtility.h"
#include "search/GenericSearchAnalysis.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchCounting.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

VectorSpace CountedParticles = declareVectorSpace("SM spectrum", 100);
VectorSpace OrderedParticles = declareVectorSpace("Ordered SM spectrum", 100);

constexpr int CountedRowSize = 19;
constexpr int ExoticKind = 7;
constexpr int UnknownKind = 99;

// Stack indices a, b, c, d of the pairs ab, ac, ad, bc, bd, cd.
constexpr int PairStacks[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

struct KindOf {
    int su3, su2, y6, kind;
    const char* name;
};
// The standard-model particles by (SU(3), SU(2), 6Y), in the order the decomposed spectrum
// lists them.
constexpr KindOf SMKinds[] = {{1, 1, 1, 1, "Q"},   {-1, 0, -4, 2, "u*"}, {1, 0, 4, -2, "u"},
                              {-1, 0, 2, 3, "d*"}, {1, 0, -2, -3, "d"},  {0, 1, -3, 4, "L"},
                              {0, 1, 3, -4, "L*"}, {0, 0, 6, 5, "e*"},   {0, 0, -6, -5, "e"},
                              {0, 0, 0, 0, "n*"},  {-1, 1, -1, -1, "Q*"}};
constexpr int OrderedKinds = 10; // Q* is counted, never listed

const char* const HyperchargeTexts[13] = {"-1",  "-5/6", "-2/3", "-1/2", "-1/3", "-1/6", " 0  ",
                                          "1/6", "1/3",  "1/2",  "2/3",  "5/6",  " 1  "};

int signOf(int v) {
    return (v > 0) - (v < 0);
}

// The traceless generator splitting stack c (2) or d (3) into two blocks.
struct Blocks {
    const int* mult;
    const int* eig;
    int entry; // first block entry of the row
    int part;  // the stack's part of Y Norm
};
Blocks blocksOf(const SMinfo& SM, int stack) {
    return stack == 2 ? Blocks{SM.T2_mult, SM.T2_eig, 9, 17}
                      : Blocks{SM.T3_mult, SM.T3_eig, 11, 18};
}

// A state of stack c or d in block e with charge sign s under it.
void addBlock(const SMinfo& SM, int stack, int e, int s, long long* mult, int* w) {
    const Blocks b = blocksOf(SM, stack);
    *mult *= b.mult[e];
    if (SM.types[stack] != 0) {
        w[b.entry] = 1 - 2 * e;
        w[b.entry + 1] = 0;
    } else {
        w[b.entry + e] = s;
    }
    w[2] += s * b.eig[e];
    w[b.part] += s * b.eig[e];
}

// Entry 2 and the parts 15-18 of Y Norm from the stack charges 5-8.
void stackHypercharge(const SMinfo& SM, int* w) {
    w[2] = 0;
    for (int k = 0; k < 4; k++) {
        w[15 + k] = w[5 + k] * SM.coefs[k];
        w[2] += w[15 + k];
    }
}

// Entry 13 keeps Y Norm, entry 14 Norm and entry 2 becomes 6Y when that is an integer.
void renormalizeY(const SMinfo& SM, int* w) {
    w[13] = w[2];
    w[14] = SM.Norm;
    if (SM.Norm > 6 && SM.Norm % 6 != 0)
        Alert("renormalizeY", 0, 212404, "Norm not divisible by 6");
    const int n = SM.Norm / 6;
    if (n > 0) {
        w[2] = w[13] % n == 0 ? w[13] / n : UndividedHypercharge;
        return;
    }
    // Norm below 6 (a stored record may hold one): 6Y directly, never a division by zero.
    const long long six = 6LL * w[13];
    w[2] =
        SM.Norm > 0 && six % SM.Norm == 0 ? static_cast<int>(six / SM.Norm) : UndividedHypercharge;
}

void addCounted(const int* w, int mult) {
    if (mult == 0)
        return;
    std::memcpy(rowOf(&CountedParticles, rowCount(&CountedParticles)), w,
                CountedRowSize * sizeof(int));
    addToCountedCollection(&CountedParticles, mult);
}

void addWithKind(VectorSpace* OrderedSpectrum, int* w, int kind, int mult) {
    w[ParticleKindEntry] = kind;
    w[ParticleMultiplicityEntry] = mult;
    addVectorToCollection(OrderedSpectrum, w);
}

int kindOf(const int* w) {
    for (const KindOf& k : SMKinds)
        if (w[0] == k.su3 && w[1] == k.su2 && w[2] == k.y6)
            return k.kind;
    return UnknownKind;
}

int blockCount(int stack) {
    return stack >= 2 ? 2 : 1;
}

void collectBifundamentals(const SMinfo& SM) {
    for (int p = 0; p < 6; p++)
        for (int e1 = 0; e1 < blockCount(PairStacks[p][0]); e1++)
            for (int e2 = 0; e2 < blockCount(PairStacks[p][1]); e2++) {
                int w[ParticleRowSize] = {};
                addCounted(w, SM_multiplet(SM, p, SM.Gamma[p], 1, e1, e2, w));
                int v[ParticleRowSize] = {};
                addCounted(v, SM_multiplet(SM, p, SM.Delta[p], -1, e1, e2, v));
            }
}

void collectTensors(const SMinfo& SM) {
    for (int index = 0; index < 4; index++)
        for (int e1 = 0; e1 < (index >= 2 ? 3 : 1); e1++) {
            int w[ParticleRowSize] = {};
            addCounted(w, SM_tensor(SM, index, SM.A[index], -1, e1, w));
            int v[ParticleRowSize] = {};
            addCounted(v, SM_tensor(SM, index, SM.S[index], 1, e1, v));
        }
}

// The scalars of the pairs bc and bd that may be Higgs doublets, by their hypercharge (bd only
// when there is a stack d).
void collectHiggsCandidates(const SMinfo& SM) {
    const int lastPair = SM.Nbnd == 3 ? 3 : 4;
    for (int pair = 3; pair <= lastPair; pair++)
        for (int e2 = 0; e2 < 2; e2++)
            for (int value : {1, -1})
                for (int type : {1, -1}) {
                    int w[ParticleRowSize] = {};
                    const int mult = SM_multiplet(SM, pair, value, type, 0, e2, w);
                    if (mult == 0)
                        continue;
                    const int kind = w[2] == -3 ? 6 : w[2] == 3 ? -6 : ExoticKind;
                    addWithKind(&OrderedParticles, w, kind, mult);
                }
}

// The row equal to w in entries 0-18 with the given kind; -1 for none.
int twinOf(VectorSpace* OrderedSpectrum, const int* w, int kind) {
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* v = rowOf(OrderedSpectrum, r);
        if (v[ParticleKindEntry] == kind && std::memcmp(v, w, CountedRowSize * sizeof(int)) == 0)
            return r;
    }
    return -1;
}

// The title and the rows whose |kind| is kind; the sum of their multiplicities.
int printSection(const SMinfo& SM, VectorSpace* OrderedSpectrum, FILE* ofp, const char* title,
                 int kind) {
    std::fputs(title, ofp);
    int sum = 0;
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* w = rowOf(OrderedSpectrum, r);
        if (std::abs(w[ParticleKindEntry]) != kind)
            continue;
        printParticleData(SM, r, w, ofp, -1);
        sum += w[ParticleMultiplicityEntry];
    }
    return sum;
}

// The summed multiplicity of the rows of exactly this kind (sign included).
int multiplicityOfKind(VectorSpace* OrderedSpectrum, int kind) {
    int sum = 0;
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* w = rowOf(OrderedSpectrum, r);
        if (w[ParticleKindEntry] == kind)
            sum += w[ParticleMultiplicityEntry];
    }
    return sum;
}

void printHiggsSection(const SMinfo& SM, VectorSpace* OrderedSpectrum, FILE* ofp, const char* title,
                       int kind, int leptonKind) {
    std::fputs(title, ofp);
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* w = rowOf(OrderedSpectrum, r);
        if (w[ParticleKindEntry] == kind && w[ParticleMultiplicityEntry] != 0)
            printParticleData(SM, r, w, ofp, twinOf(OrderedSpectrum, w, leptonKind));
    }
}

// The rows of non-zero count that checkSpectrum calls an invalid representation.
int invalidRows(VectorSpace* spectrum) {
    int n = 0;
    for (int r = 0; r < rowCount(spectrum); r++)
        n += countOf(spectrum, r) != 0 && !standardModelRepresentation(rowOf(spectrum, r));
    return n;
}

int dot4(const int* u, const int* v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + u[3] * v[3];
}

} // namespace

int SM_multiplet(const SMinfo& SM, int index, int value, int type, int e1, int e2, int* w) {
    if (value == 0 || index < 0 || index > 5)
        return 0;
    const int i = PairStacks[index][0], j = PairStacks[index][1];
    const int s = signOf(value);
    std::memset(w, 0, 15 * sizeof(int));
    if (i == 0)
        w[0] = s;
    if (i == 1 || j == 1)
        w[1] = 1;
    w[5 + i] = s;
    w[5 + j] = s * type;
    for (int k = 0; k < 4; k++)
        if (SM.types[k] != 0)
            w[5 + k] = 0;
    // A count times two block multiplicities: within a record's bounds an int holds it, but
    // not on the way for any count.
    long long mult = std::llabs(value);
    stackHypercharge(SM, w);
    if (i == 2)
        addBlock(SM, 2, e1, s, &mult, w);
    if (j >= 2)
        addBlock(SM, j, e2, s * type, &mult, w);
    renormalizeY(SM, w);
    return static_cast<int>(mult);
}

int SM_tensor(const SMinfo& SM, int index, int value, int type, int e1, int* w) {
    if (value == 0 || index < 0 || index > 3)
        return 0;
    const int s = signOf(value);
    std::memset(w, 0, 15 * sizeof(int));
    if (index == 0) {
        w[0] = -s;
        if (type == 1)
            Alert("SM_tensor", 0, 212404, "Unexpected symmetric SU(3) tensor");
    }
    if (index == 1 && type == 1)
        Alert("SM_tensor", 1, 212404, "Unexpected symmetric SU(2) tensor");
    if (SM.types[index] == 0)
        w[5 + index] = 2 * s;
    long long mult = std::llabs(value);
    stackHypercharge(SM, w);
    if (index >= 2) {
        const Blocks b = blocksOf(SM, index);
        const long long m0 = b.mult[0], m1 = b.mult[1];
        int charge = 0;
        if (e1 == 0) {
            mult *= m0 * (m0 + type) / 2;
            w[b.entry] = 2 * s;
            charge = 2 * s * b.eig[0];
        } else if (e1 == 1) {
            mult *= m0 * m1;
            w[b.entry] = w[b.entry + 1] = s;
            charge = s * (b.eig[0] + b.eig[1]);
        } else {
            mult *= m1 * (m1 + type) / 2;
            w[b.entry + 1] = 2 * s;
            charge = 2 * s * b.eig[1];
        }
        w[2] += charge;
        w[b.part] += charge;
    }
    renormalizeY(SM, w);
    return static_cast<int>(mult);
}

void addToOrderedSpectrum(VectorSpace* OrderedSpectrum, int* w, int mult) {
    addWithKind(OrderedSpectrum, w, kindOf(w), mult);
}

void addParticleTypeToOrderedCollection(VectorSpace* spectrum, VectorSpace* OrderedSpectrum, int r1,
                                        int r2, int Y) {
    for (int r = 0; r < rowCount(spectrum); r++) {
        const int* v = rowOf(spectrum, r);
        const int count = countOf(spectrum, r);
        if (count == 0 || v[0] != r1 || v[1] != r2 || v[2] != Y)
            continue;
        int w[ParticleRowSize] = {};
        std::memcpy(w, v, CountedRowSize * sizeof(int));
        addToOrderedSpectrum(OrderedSpectrum, w, count);
    }
}

char* ParticleType(const int* w, char* name) {
    const int kind = w[ParticleKindEntry];
    const char* text = kind == 6            ? "H1"
                       : kind == -6         ? "H2"
                       : kind == ExoticKind ? "Exotic"
                                            : nullptr;
    for (const KindOf& k : SMKinds)
        if (!text && k.kind == kind)
            text = k.name;
    std::strcpy(name, text ? text : "unknown");
    return name;
}

void printParticleData(const SMinfo& SM, int nr, const int* w, FILE* ofp, int lbl) {
    if (lbl == -1)
        std::fprintf(ofp, "nr. %2d      ", nr);
    else
        std::fprintf(ofp, "nr. %2d (=%-2d)", nr, lbl);
    const int y6 = w[2];
    const char* su3 = w[0] == -1 ? "3*" : w[0] == 1 ? "3" : "1";
    const char* su2 = w[1] != 0 ? "2" : "1";
    const int mult = w[ParticleMultiplicityEntry];
    if (y6 >= -6 && y6 <= 6)
        std::fprintf(ofp, "%2d x (%2s,%s,%4s)", mult, su3, su2, HyperchargeTexts[y6 + 6]);
    else
        std::fprintf(ofp, "%2d x (%2s,%s,%d/%d)", mult, su3, su2, w[13], w[14]);
    if (SM.MasslessVectors >= 1) {
        std::fprintf(ofp, "<%2d", dot4(SM.Sol, w + 5));
        if (SM.MasslessVectors >= 2)
            std::fprintf(ofp, ",%2d", dot4(SM.Sol + 4, w + 5));
        std::fprintf(ofp, ">");
    }
    std::fprintf(ofp, " \tB.C: (%d,%d,%d,%d,%d,%d)", w[5], w[6], w[9], w[10], w[11], w[12]);
    std::fprintf(ofp, " \tDec.: (%d,%d,%d,%d)/%d\n", w[15], w[16], w[17], w[18], SM.Norm);
}

void printDecomposedSpectrum(const SMinfo& SM, VectorSpace* OrderedSpectrum, FILE* ofp) {
    // Exact: three of each quark and charged lepton and none of their mirrors, and lepton
    // doublets three beyond their mirrors, which pair with them as Higgs doublets. A missing
    // section is no exact spectrum.
    const auto threeFamilies = [&](int sum, int kind) {
        return sum == 3 && multiplicityOfKind(OrderedSpectrum, -kind) == 0;
    };
    bool exact = threeFamilies(printSection(SM, OrderedSpectrum, ofp, "Quark doublets\n", 1), 1);
    exact =
        threeFamilies(printSection(SM, OrderedSpectrum, ofp, "Up quark singlets\n", 2), 2) && exact;
    exact = threeFamilies(printSection(SM, OrderedSpectrum, ofp, "Down quark singlets\n", 3), 3) &&
            exact;
    const int leptons = printSection(SM, OrderedSpectrum, ofp, "Lepton doublets\n", 4);
    exact = leptons - 2 * multiplicityOfKind(OrderedSpectrum, -4) == 3 && exact;
    exact =
        threeFamilies(printSection(SM, OrderedSpectrum, ofp, "Charged lepton singlets\n", 5), 5) &&
        exact;
    const int higgsPairs = rowCount(OrderedSpectrum) == 0 ? -1 : (leptons - 3) / 2;
    const int neutrinos = printSection(SM, OrderedSpectrum, ofp, "Neutrino singlets\n", 0);
    printHiggsSection(SM, OrderedSpectrum, ofp, "Higgs candidates H1\n", 6, 4);
    printHiggsSection(SM, OrderedSpectrum, ofp, "Higgs candidates H2\n", -6, -4);
    bool titled = false;
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* w = rowOf(OrderedSpectrum, r);
        if (w[ParticleKindEntry] != ExoticKind || w[ParticleMultiplicityEntry] == 0)
            continue;
        if (!titled)
            std::fputs("Exotically charged particles\n", ofp);
        titled = true;
        printParticleData(SM, r, w, ofp, -1);
    }
    std::fprintf(ofp,
                 exact ? "\n\nExact chiral SM spectrum (%d susy Higgs pairs and %d singlet "
                         "neutrinos)\n\n"
                       : "\n\nSM spectrum with mirrors (%d susy Higgs pairs and %d singlet "
                         "neutrinos)\n\n",
                 higgsPairs, neutrinos);
}

void printDetailedStandardModelData(const SMinfo& SM, FILE* ofp) {
    std::fprintf(ofp, "------------------------------------------------------\n");
    initCountedVectorCollection(&CountedParticles, CountedRowSize, 100);
    initVectorCollection(&OrderedParticles, ParticleRowSize, 100);
    setIdentificationSize(&OrderedParticles, ParticleRowSize - 1);
    collectBifundamentals(SM);
    collectTensors(SM);
    if (checkSpectrum(&CountedParticles) == 1)
        std::fprintf(ofp, "Correct standard model spectrum\n");
    // Stopped at the question of an invalid representation: no spectrum.
    if (stopSignal)
        return;
    // Past it, a row of no standard-model representation has no place in the decomposed
    // spectrum and no sound hypercharge for the anomaly sums: it is left out of both, and said.
    if (const int invalid = invalidRows(&CountedParticles))
        std::fprintf(ofp,
                     "Left out of this spectrum and its anomaly checks: %d row%s of invalid "
                     "representation\n",
                     invalid, invalid == 1 ? "" : "s");
    for (int k = 0; k < OrderedKinds; k++)
        addParticleTypeToOrderedCollection(&CountedParticles, &OrderedParticles, SMKinds[k].su3,
                                           SMKinds[k].su2, SMKinds[k].y6);
    collectHiggsCandidates(SM);
    printDecomposedSpectrum(SM, &OrderedParticles, ofp);
    anomalyEquations(SM, &CountedParticles, SM.nr);
    checkExtraAnomalies(SM, &OrderedParticles);
}

VectorSpace* getModelSpectrum() {
    return &CountedParticles;
}
VectorSpace* getOrderedModelSpectrum() {
    return &OrderedParticles;
}
