// The heterotic set-up: the parameters, the massless candidates and pattern roots of
// "compute heterotic", and the user's entries (filter generators, selected representations,
// representation names, algebra patterns).
#include "string/Heterotic.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "numeric/Loops.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "string/HeteroticInternal.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace heterotic_internal {

// These tables are the state shared by the set-up and the entry routines. ComputeHeterotic fills
// PatternRoots, empties the two filter tables, records in setup what it ran with, and then has the
// counted tables PatternAlgebra and Spectra rebuilt from the result files. SelectedReps and
// RepNames outlive a set-up while their row length still fits. The entry routines remake a table
// whose row length no longer matches the current parameters or product.
VectorSpace HeteroticFilterGenerators = declareVectorSpace("HeteroticFilterGenerators", 10);
VectorSpace HeteroticFilter = declareVectorSpace("HeteroticFilter", 1000);
VectorSpace SelectedReps = declareVectorSpace("SelectedReps", 10);
VectorSpace RepNames = declareVectorSpace("RepNames", 10);
VectorSpace PatternRoots = declareVectorSpace("PatternRoots", 20);
VectorSpace PatternAlgebra = declareVectorSpace("PatternAlgebra", 20);
VectorSpace Spectra = declareVectorSpace("Spectra", 1000);
// Entry i belongs to row i of RepNames. The length is fixed at MaxNames, so the row count has to
// be checked against that limit before a representation is entered.
std::vector<std::string> Names(MaxNames);
SetupStamp setup;
// Raised when names are entered, changed or reset. Its value means nothing by itself; setupChange
// compares it for equality with the copy taken at the set-up.
int namesGeneration = 0;

namespace {

int* pHeteroticFactors = nullptr;
int* pParticleFactors = nullptr;
int* pOldAlgorithm = nullptr;
int* pGraded = nullptr;
// The patterns of "pattern algebra" since "compute heterotic": entered again after the files
// are read, as they were entered after the files' patterns.
std::vector<std::vector<int>> enteredPatterns;

// The lookup comes first so that an unregistered parameter yields null, which the accessors below
// turn into a default.
int* bind(const char* name) {
    return findInternalParameter(name) ? static_cast<int*>(getIntParPointer(name)) : nullptr;
}

} // namespace

// Read through the pointer on each call, so a changed parameter takes effect at once, even between
// a set-up and its use; setupChange exists to notice that. Without a bound parameter the value is
// 1.
int heteroticFactors() {
    return pHeteroticFactors ? *pHeteroticFactors : 1;
}
int particleFactors() {
    return pParticleFactors ? *pParticleFactors : 1;
}
int oldAlgorithm() {
    return pOldAlgorithm ? *pOldAlgorithm : 0;
}
int gradedOn() {
    return pGraded ? *pGraded : 0;
}

void bindParameters() {
    pHeteroticFactors = bind("Heterotic factors");
    pParticleFactors = bind("Particle factors");
    pOldAlgorithm = bind("old_algorithm");
    pGraded = bind("Graded");
}

// Gives the reason why the recorded set-up no longer fits, or an empty string when it still does.
// The first difference found is the one reported.
std::string setupChange(TensorProduct* TP) {
    if (!setup.done)
        return "no heterotic set-up";
    // The lengths are compared first, so std::equal is not run past the end of TensorFactors. The
    // factors are compared by their pointers, not by their contents.
    const bool sameFactors =
        static_cast<int>(setup.factors.size()) == TP->NTensor &&
        std::equal(setup.factors.begin(), setup.factors.end(), TP->TensorFactors.X);
    if (!sameFactors)
        return "the tensor product changed";
    if (setup.NF != heteroticFactors())
        return "\"Heterotic factors\" changed";
    if (setup.SM != particleFactors())
        return "\"Particle factors\" changed";
    if (setup.namesGeneration != namesGeneration)
        return "the representation names changed";
    return {};
}

// ---- Rows ----

bool enterOnce(VectorSpace* s, const int* v) {
    // The candidate is written into the row just past the filled ones, and Nfill grows only when
    // addToCollection keeps it. The difference in Nfill therefore tells a new row from a
    // duplicate. A row has two ints beyond its entries, hence rowsize - 2.
    const int before = s->Nfill;
    copyVec(s->rowsize - 2, rowOf(s, s->Nfill), v);
    addToCollection(s);
    return s->Nfill > before;
}

int enterCounted(VectorSpace* s, const int* v, int count, bool* isNew) {
    const int before = s->Nfill;
    // A counted row has three ints beyond its entries instead of two. Calling enterOnce on a
    // counted table would copy one int too many from v.
    copyVec(s->rowsize - 3, rowOf(s, s->Nfill), v);
    const int r = addToCountedCollection(s, count);
    if (isNew)
        *isNew = s->Nfill > before;
    return r;
}

int findRow(VectorSpace* s, const int* v) {
    if (rowCount(s) == 0)
        return -1;
    return findVectorInCollection(s, const_cast<int*>(v));
}

// Adds without looking for a duplicate, so the caller must know that the row is new. Rows added
// this way need balanceVectorCollection before findRow or enterOnce can rely on finding them.
int appendRow(VectorSpace* s, const int* v) {
    const int r = s->Nfill;
    copyVec(s->rowsize - 2, rowOf(s, r), v);
    addVectorToSpace(s);
    return r;
}

// ---- Labels and products ----

void combine(TensorProduct* TP, const int* J, const int* a, int* out) {
    // Works factor by factor through the fusion tables, which ComputeHeterotic makes for every
    // factor. Each result depends only on position k, so out may be the same array as a.
    for (int k = 0; k < TP->NTensor; k++)
        out[k] = getResultFromFusionTable(TP->TensorFactors[k], J[k], a[k]);
}

bool passesWeightBound(TensorProduct* TP, const int* v) {
    double sum = 0.0;
    for (int k = 0; k < TP->NTensor; k++) {
        const SpectrumData* sd = TP->TensorFactors[k];
        const int num = sd->Weight_num[v[k]];
        if (num > sd->Weight_denom)
            return false;
        sum += static_cast<double>(num) / sd->Weight_denom;
        // The sum is a double, so fractions adding up to exactly 1 may come out slightly larger;
        // the margin of 0.001 keeps those. Stopping at a partial sum assumes that no weight is
        // negative.
        if (sum > 1.001)
            return false;
    }
    return true;
}

void conjugateLabels(TensorProduct* TP, int n, const int* in, int* out) {
    for (int k = 0; k < n; k++)
        out[k] = SM_getConjugate(TP->TensorFactors[k], in[k]);
}

int namedRepresentation(const int* labels) {
    return findRow(&RepNames, labels);
}

// The least common multiple of the orders in the factors: orders 2, 3 and 4 give 12. Without
// factors the result is 1.
int combinationOrder(TensorProduct* TP, const int* v) {
    int N = 1;
    for (int k = 0; k < TP->NTensor; k++)
        N = SCM(N, SM_getCurrentOrder(TP->TensorFactors[k], v[k]));
    return N;
}

} // namespace heterotic_internal

using namespace heterotic_internal;

namespace {

// ---- The loop over light labels ----

// The light labels of every factor sorted by weight, with their weights as numerators over the
// common denominator of all factors, so that the sums are exact integers.
struct LightLabels {
    TensorProduct* TP = nullptr;
    int N = 0;
    // Set to 0 by prepareLight when the common denominator grows too large.
    long long den = 1;
    // labels[k][i] and weights[k][i] describe the same label. The loop variables are positions i
    // in these lists, not labels.
    std::vector<std::vector<int>> labels;
    std::vector<std::vector<long long>> weights;
    // Scratch row for the combination under test, one entry longer than the number of factors
    // because LightCheck adds a flag at the end.
    std::vector<int> combination;
    std::vector<int> extension; // the extension currents, NT labels each
    int extensionCount = 0;
    // Within one pass no combination comes twice: the first pass appends without looking up, and
    // the rows are linked for look-up only when a second pass follows (the candidates are
    // otherwise read in row order).
    bool lookUp = false;
};

long long commonDenominator(TensorProduct* TP, int n) {
    long long D = 1;
    for (int k = 0; k < n; k++) {
        D = std::lcm(D, static_cast<long long>(TP->TensorFactors[k]->Weight_denom));
        // Light labels weigh at most 1, so their scaled numerators are at most this denominator.
        // The limit of 2^40 leaves ample room for adding them over the factors in 64 bits. The 0
        // returned tells the caller to give up.
        if (D > (1LL << 40)) {
            Alert("CollectMassless", 0, 212404, "Common weight denominator too large");
            return 0;
        }
    }
    return D;
}

// Labels of weight at most 1; pass 0 takes all, 'N' or 'R' only those of that grade.
std::vector<int> lightLabels(SpectrumData* sd, char pass) {
    std::vector<int> list;
    // A factor whose graded value is neither 0 nor 1 gives an empty list in a graded pass, and
    // runLightLoop then finds nothing. A factor with value 0 gives the same labels in both passes,
    // which is how a combination can come up twice.
    if (pass != 0 && sd->graded != 0 && sd->graded != 1)
        return list;
    const bool byGrade = pass != 0 && sd->graded == 1;
    for (int l = 0; l < sd->Nprimaries; l++) {
        if (sd->Weight_num[l] > sd->Weight_denom)
            continue;
        if (byGrade && sd->grade[l] != pass)
            continue;
        list.push_back(l);
    }
    // The ascending order is required: MasslessPrimaryBound does a binary search in the weights.
    OrderWeights(static_cast<int>(list.size()), list.data(), sd);
    return list;
}

// Rebuilds the lists for one pass but leaves the extension currents alone, so CollectMassless
// gathers them once for both passes. False means that the common denominator was too large.
bool prepareLight(LightLabels& L, TensorProduct* TP, int n, char pass) {
    L.TP = TP;
    L.N = n;
    L.den = commonDenominator(TP, n);
    if (L.den == 0)
        return false;
    L.labels.assign(static_cast<std::size_t>(n), {});
    L.weights.assign(static_cast<std::size_t>(n), {});
    L.combination.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 0; k < n; k++) {
        SpectrumData* sd = TP->TensorFactors[k];
        auto& list = L.labels[static_cast<std::size_t>(k)];
        list = lightLabels(sd, pass);
        // Brings each weight to the common denominator. With denominators 16 and 10 that is 80, so
        // 1/16 becomes 5 and 6/10 becomes 48.
        for (int l : list)
            L.weights[static_cast<std::size_t>(k)].push_back(
                static_cast<long long>(sd->Weight_num[l]) * (L.den / sd->Weight_denom));
    }
    return true;
}

long long totalWeight(const LightLabels& L, int upto, const int* Loop) {
    long long w = 0;
    for (int k = 0; k < upto; k++)
        w += L.weights[static_cast<std::size_t>(k)][static_cast<std::size_t>(Loop[k])];
    return w;
}

// Narrows the range at one level to the labels that still fit beside those chosen at the levels
// before it. Both ends are inclusive.
void MasslessPrimaryBound(int, int level, int* Loop, int*, int* Max, int* lo, int* hi, void* Data) {
    const auto& L = *static_cast<const LightLabels*>(Data);
    const auto& w = L.weights[static_cast<std::size_t>(level)];
    *lo = 0;
    *hi = Max[level];
    if (w.empty())
        return;
    // With denominator 80 and 60 already used, the room is 20. For weights 0, 5, 20, 48 the first
    // one above it is at position 3, so hi becomes 2. If even the lightest label is too heavy, hi
    // stays at 0 and MasslessCheck rejects that combination.
    const long long room = L.den - totalWeight(L, level, Loop);
    const auto first = std::upper_bound(w.begin(), w.end(), room);
    if (first != w.end())
        *hi = std::max(0, static_cast<int>(first - w.begin()) - 1);
}

int MasslessCheck(int Size, int* Loop, void* Data) {
    auto& L = *static_cast<LightLabels*>(Data);
    const long long w = totalWeight(L, Size, Loop);
    // The bound removes totals above 1 where it can; totals strictly between 0 and 1 are dropped
    // here. Integers over the common denominator make the test for exactly 1 reliable.
    if (w != 0 && w != L.den)
        return 0;
    int* v = L.combination.data();
    for (int k = 0; k < Size; k++)
        v[k] = L.labels[static_cast<std::size_t>(k)][static_cast<std::size_t>(Loop[k])];
    for (int c = 0; c < L.extensionCount; c++) {
        rat Q;
        // The currents lie one after another, NT labels each. Using Size as the step is right
        // because this check runs over all NT factors.
        TensorRatCharge(L.TP, L.extension.data() + static_cast<std::size_t>(c) * Size, v, &Q);
        if (!isInteger(Q))
            return 0;
    }
    if (L.lookUp)
        enterOnce(L.TP->MasslessFields, v);
    else
        appendRow(L.TP->MasslessFields, v);
    // Also 1 when enterOnce found the combination already present, so with two passes the count
    // can exceed the number of rows.
    return 1;
}

// Like MasslessCheck, but for the leading factors alone: totals strictly between 0 and 1 are kept
// too, since the remaining factors may supply the rest. The extension currents are not tested.
int LightCheck(int Size, int* Loop, void* Data) {
    auto& L = *static_cast<LightLabels*>(Data);
    const long long w = totalWeight(L, Size, Loop);
    if (w > L.den)
        return 0;
    int* v = L.combination.data();
    for (int k = 0; k < Size; k++)
        v[k] = L.labels[static_cast<std::size_t>(k)][static_cast<std::size_t>(Loop[k])];
    // The flag marks a total strictly between 0 and 1; with denominator 80, a sum of 53 gives 1,
    // while 0 and 80 give 0. It lies beyond the identification size of PatternRoots, so it plays
    // no part in finding duplicates.
    v[Size] = w > 0 && w < L.den ? 1 : 0;
    enterOnce(&PatternRoots, v);
    return 1;
}

// Runs the loop over the n leading factors; a factor without labels gives nothing.
int runLightLoop(LightLabels& L, DOUBLEBOUND squeeze, EVAL evaluate) {
    const int n = L.N;
    // An empty list would give an upper limit of -1 below, so the loop is not started at all.
    for (const auto& list : L.labels)
        if (list.empty())
            return 0;
    std::vector<int> Min(static_cast<std::size_t>(n), 0), Max(static_cast<std::size_t>(n));
    std::vector<int> Loop(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; k++)
        Max[static_cast<std::size_t>(k)] =
            static_cast<int>(L.labels[static_cast<std::size_t>(k)].size()) - 1;
    return NestedLoops(n, Min.data(), Max.data(), Loop.data(), &L, squeeze, evaluate);
}

void collectExtensionCurrents(LightLabels& L, TensorProduct* TP) {
    L.extension.clear();
    L.extensionCount = 0;
    // Without an extension the list stays empty, and MasslessCheck then applies no locality
    // condition.
    if (!TP->Currents || !checkForExtension(TP))
        return;
    for (int c = 0; c < rowCount(TP->Currents); c++) {
        const int* row = rowOf(TP->Currents, c);
        L.extension.insert(L.extension.end(), row, row + TP->NTensor);
        L.extensionCount++;
    }
}

void collectPatternRoots(TensorProduct* TP) {
    LightLabels L;
    const int n = heteroticFactors();
    // Pass 0 takes light labels of either grade, whatever "Graded" says. If the denominator is too
    // large, PatternRoots stays as it was.
    if (!prepareLight(L, TP, n, 0))
        return;
    runLightLoop(L, nullptr, LightCheck);
}

// Selections and names survive the set-up, but rows made for another "Heterotic factors" or
// "Particle factors" would be compared beyond their length.
void dropEntriesOfOtherLength() {
    if (rowCount(&SelectedReps) > 0 && SelectedReps.id_size != heteroticFactors()) {
        Alert("ComputeHeterotic", 4, 100218,
              "Selected representations of %d components dropped (\"Heterotic factors\" is %d)",
              SelectedReps.id_size, heteroticFactors());
        resetSelectedReps();
    }
    if (rowCount(&RepNames) > 0 && RepNames.id_size != particleFactors()) {
        Alert("ComputeHeterotic", 5, 100218,
              "Representation names of %d components dropped (\"Particle factors\" is %d)",
              RepNames.id_size, particleFactors());
        resetRepNames();
    }
}

} // namespace

// ============================================================ Start-up

void initializeHeterotic() {
    bindParameters();
}

// ============================================================ Candidates

void OrderWeights(int size, int* labels, SpectrumData* sd) {
    // The numerators suffice because all labels belong to one factor and share its denominator.
    // With numerators 0, 3, 3 the labels 0, 1, 2 come out as 0, 2, 1.
    std::stable_sort(labels, labels + size, [sd](int a, int b) {
        const long long wa = static_cast<long long>(sd->Weight_num[a]);
        const long long wb = static_cast<long long>(sd->Weight_num[b]);
        return wa != wb ? wa < wb : a > b;
    });
}

// Order 4 and weight 3/4 give 3 and pass; order 2 with the same weight gives 3/2 and fails.
int CT_effectiveCenterCheck(TensorProduct* TP, int* current) {
    rat h;
    TensorRatWeight(TP, current, &h);
    rat Nh;
    rat N;
    torat(combinationOrder(TP, current), &N);
    multiplyRat(&N, &h, &Nh);
    return isInteger(Nh) ? 1 : 0;
}

int CollectMassless(TensorProduct* TP) {
    const int NT = TP->NTensor;
    initVectorCollection(TP->MasslessFields, NT, 100000);
    LightLabels L;
    collectExtensionCurrents(L, TP);
    const bool graded = gradedOn() != 0;
    int total = 0;
    // With "Graded" on, the candidates come from two loops, one per grade, into the same table.
    // Otherwise a single loop takes all light labels.
    for (char pass : graded ? std::vector<char>{'N', 'R'} : std::vector<char>{0}) {
        if (!prepareLight(L, TP, NT, pass))
            return total;
        L.lookUp = pass == 'R';
        const int count = runLightLoop(L, MasslessPrimaryBound, MasslessCheck);
        // The first pass appended its rows unlinked; the 'R' pass looks each combination up and
        // needs the links made before it starts.
        if (pass == 'N')
            balanceVectorCollection(TP->MasslessFields);
        Print("Pass %c; total number %d\n", pass ? pass : 'N', count);
        total += count;
    }
    return total;
}

void computePatternRoots(TensorProduct* TP) {
    const int n = heteroticFactors();
    // The extra last entry stays 0, so roots entered here carry no flag. Labels already present
    // are not entered again and keep the flag they have.
    std::vector<int> v(static_cast<std::size_t>(n) + 1, 0);
    for (int r = 0; r < rowCount(TP->MasslessFields); r++) {
        std::copy_n(rowOf(TP->MasslessFields, r), n, v.begin());
        enterOnce(&PatternRoots, v.data());
    }
    std::printf("Pattern roots: %d\n", rowCount(&PatternRoots));
}

// The checks run in this order: a product at all, then the two parameters, then the dimensions,
// and the first failure is reported. With needNF 0 the "Heterotic factors" test is skipped.
int refuseHeteroticSetup(TensorProduct* TP, const char* routine, int needNF) {
    const int NT = TP->NTensor;
    if (NT == 0) {
        Alert(routine, 0, 100302, "No tensor product");
        return 1;
    }
    if (needNF && heteroticFactors() > NT) {
        Alert(routine, 1, 100302, "\"Heterotic factors\" (%d) exceeds the number of factors (%d)",
              heteroticFactors(), NT);
        return 1;
    }
    if (particleFactors() > NT) {
        Alert(routine, 2, 100302, "\"Particle factors\" (%d) exceeds the number of factors (%d)",
              particleFactors(), NT);
        return 1;
    }
    // All factors are tested, not just the leading ones. The call also prepares the dimensions, so
    // passing this routine is more than a check.
    for (int k = 0; k < NT; k++)
        if (!SM_initDimensions(TP->TensorFactors[k])) {
            Alert(routine, 3, 100302, "Factor %d has no ground-state dimensions", k);
            return 1;
        }
    return 0;
}

int ComputeHeterotic(TensorProduct* TP) {
    if (refuseHeteroticSetup(TP, "ComputeHeterotic", 1))
        return 1;
    const int NT = TP->NTensor;
    const int NF = heteroticFactors();
    // Must come before RepNames is counted below, since dropping the names changes both that count
    // and namesGeneration.
    dropEntriesOfOtherLength();
    initVectorCollection(&PatternRoots, NF + 1, 20);
    // Roots are told apart by their NF labels alone; the flag in the last entry is carried along.
    setIdentificationSize(&PatternRoots, NF);
    // A provisional width: the right one is the number of pattern roots, known only after the
    // candidates are collected. reloadResultCounts remakes the table with it.
    initCountedVectorCollection(&PatternAlgebra, 10, 20);
    CollectMassless(TP);
    collectPatternRoots(TP);
    // The spectrum computation made the chiral algebra of these factors and currents already;
    // computing it again would release the stabilizers that the spectrum table reads.
    if (TP->InputDataChanged || rowCount(TP->ChiralAlgebra) == 0)
        computeChiralAlgebra(TP);
    for (int k = 0; k < NT; k++)
        makeFusionTable(TP->TensorFactors[k]);
    // Stopped, the massless fields and pattern roots above are cut short and the set-up before is
    // gone with them: no filter may run on either. The filter entered stays.
    if (!commitUnlessStopped()) {
        setup.done = false;
        return 1;
    }
    initVectorCollection(&HeteroticFilterGenerators, NT, 10);
    initVectorCollection(&HeteroticFilter, NT, 1000);
    const int R = rowCount(&RepNames);
    // Recorded before the reload below, because reloadResultCounts takes the width of Spectra from
    // setup.R.
    setup.done = true;
    setup.NF = NF;
    setup.SM = particleFactors();
    setup.R = R;
    setup.namesGeneration = namesGeneration;
    setup.factors.assign(TP->TensorFactors.X, TP->TensorFactors.X + NT);

    // Emptied before the reload, which would otherwise enter patterns given for the previous roots
    // whenever their length happened to match.
    enteredPatterns.clear();
    reloadResultCounts(true);
    return 0;
}

std::string heterotic_internal::reloadResultCounts(bool echo, std::vector<FileAsLeft>* read) {
    initCountedVectorCollection(&PatternAlgebra, std::max(rowCount(&PatternRoots), 1), 20);
    // The width follows the names counted at the set-up, not those entered since. With R = 4 a row
    // has 11 entries, of which the first 9 identify a spectrum; the last two do not distinguish
    // rows.
    initCountedVectorCollection(&Spectra, setup.R + 7, 1000);
    setIdentificationSize(&Spectra, setup.R + 5);
    const std::string unread = readResultFiles(echo, read);
    for (std::vector<int>& pattern : enteredPatterns)
        if (static_cast<int>(pattern.size()) == PatternAlgebra.id_size)
            enterCounted(&PatternAlgebra, pattern.data(), 1);
    return unread;
}

// ============================================================ The user's entries

void addNewFilterCurrent(TensorProduct* TP, int* candidate) {
    const int NT = TP->NTensor;
    // Generators of another length belong to a different product. They are dropped together with
    // the filter, so that both tables keep the same row length.
    if (!HeteroticFilterGenerators.Space || HeteroticFilterGenerators.id_size != NT) {
        initVectorCollection(&HeteroticFilterGenerators, NT, 10);
        initVectorCollection(&HeteroticFilter, NT, 1000);
    }
    enterOnce(&HeteroticFilterGenerators, candidate);
}

void resetFilterCurrents(TensorProduct* TP) {
    // The minimum of 1 keeps a valid row length when there is no tensor product.
    initVectorCollection(&HeteroticFilterGenerators, std::max(TP->NTensor, 1), 10);
    initVectorCollection(&HeteroticFilter, std::max(TP->NTensor, 1), 1000);
}

int getNumberOfFilterCurrents() {
    return rowCount(&HeteroticFilterGenerators);
}

void addNewSelectedRep(int* candidate) {
    const int NF = heteroticFactors();
    if (!SelectedReps.Space || SelectedReps.id_size != NF)
        initVectorCollection(&SelectedReps, NF, 10);
    enterOnce(&SelectedReps, candidate);
}

void resetSelectedReps() {
    initVectorCollection(&SelectedReps, std::max(heteroticFactors(), 1), 10);
}

// Enters a representation and, unless it is already there, its conjugate. An existing
// representation is renamed in place, and an existing conjugate keeps the name it has.
int addNewRepresentationName(TensorProduct* TP, const char* name, int* candidate) {
    const int SM = particleFactors();
    if (!RepNames.Space || RepNames.id_size != SM) {
        initVectorCollection(&RepNames, SM, 10);
        std::fill(Names.begin(), Names.end(), std::string());
    }
    int at = findRow(&RepNames, candidate);
    if (at < 0 && rowCount(&RepNames) >= MaxNames) {
        Alert("addNewRepresentationName", 0, 520218, "Too many representation names");
        return 1;
    }
    if (at < 0) {
        at = rowCount(&RepNames);
        enterOnce(&RepNames, candidate);
        // Raised here as well as after naming, because a name that is too long returns in between
        // with the new row already in place.
        namesGeneration++;
    }
    if (std::strlen(name) > MaxNameLength) {
        Alert("addNewRepresentationName", 1, 520218, "Name too long");
        return 1;
    }
    // Row and name stay in step because a new representation lands at the old row count, the value
    // held in at.
    Names[static_cast<std::size_t>(at)] = name;
    namesGeneration++;
    std::vector<int> conj(static_cast<std::size_t>(SM));
    conjugateLabels(TP, SM, candidate, conj.data());
    // This also covers a self-conjugate representation, whose conjugate is the row just entered.
    // Otherwise a representation named Q gets a conjugate named Q*.
    if (findRow(&RepNames, conj.data()) >= 0)
        return 0;
    // The conjugate cannot take a name beyond the limit; its own entry is refused like any other.
    if (rowCount(&RepNames) >= MaxNames) {
        Alert("addNewRepresentationName", 0, 520218, "Too many representation names");
        return 1;
    }
    const int c = rowCount(&RepNames);
    enterOnce(&RepNames, conj.data());
    Names[static_cast<std::size_t>(c)] = std::string(name) + "*";
    return 0;
}

void resetRepNames() {
    initVectorCollection(&RepNames, std::max(particleFactors(), 1), 10);
    std::fill(Names.begin(), Names.end(), std::string());
    namesGeneration++;
}

void addPatternAlgebra(int* candidate) {
    // A pattern has one entry per pattern root, so candidate must hold n ints. When the number of
    // roots differs from the table's width, the earlier patterns are dropped with the table.
    const int n = rowCount(&PatternRoots);
    if (!PatternAlgebra.Space || PatternAlgebra.id_size != n) {
        initCountedVectorCollection(&PatternAlgebra, n, 20);
        enteredPatterns.clear();
    }
    enterCounted(&PatternAlgebra, candidate, 1);
    // Kept even when the pattern was already in the table, so that a reload enters it as often as
    // the user did.
    enteredPatterns.emplace_back(candidate, candidate + n);
}

void resetPatterns() {
    enteredPatterns.clear();
    initVectorCollection(&PatternRoots, heteroticFactors() + 1, 20);
    setIdentificationSize(&PatternRoots, heteroticFactors());
    // No roots remain, so the width is provisional; addPatternAlgebra remakes the table when the
    // number of roots differs from it.
    initCountedVectorCollection(&PatternAlgebra, 1, 20);
}

int getNumberOfPatternRoots() {
    return rowCount(&PatternRoots);
}
