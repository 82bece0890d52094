// Invariants made from invariants: the transpose, the product with charge conjugation, the
// normalised product of two invariants, and the charge-conjugation invariant itself.
#include "modular/Invariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "modular/InvariantsInternal.h"
#include "modular/Modular.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace invariants_internal;

namespace {

// The transpose's record is reused by every transpose; the others pass to the store when their
// result is stored, and a new one is made at the next call.
std::unique_ptr<BulkInvariant> transposeWork;
std::unique_ptr<BulkInvariant> conjugationWork;
std::unique_ptr<BulkInvariant> productWork;

BulkInvariant* workRecord(std::unique_ptr<BulkInvariant>& record) {
    if (!record)
        record.reset(allocNewBulkInvariant(nullptr));
    return record.get();
}

// Each column j of the transpose collects field i multiplicity[i] times per occurrence of j in
// row i. Columns start with room for C labels; a longer one doubles C and all are made again.
std::vector<std::vector<int>> transposedColumns(const BulkInvariant* bi) {
    const int N = bi->Nprimaries;
    std::vector<long long> lengths(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; i++)
        if (bi->multiplicity[i] > 0)
            for (int k = 0; k < bi->orbitlength[i]; k++)
                lengths[static_cast<std::size_t>(bi->orbits[i][k])] += bi->multiplicity[i];
    int largest = 1;
    for (int k = 0; k < bi->orbitlength[0]; k++)
        largest = std::max(largest, bi->orbits[0][k]);
    long long room = std::max(2LL * bi->left_extension_size * largest, 1LL);
    const long long longest =
        lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    while (longest > room) {
        Alert("reflectBulkInvariant", 0, 100210, "Orbit length overflow. Reallocating");
        room *= 2;
    }
    std::vector<std::vector<int>> columns(static_cast<std::size_t>(N));
    for (int i = 0; i < N; i++)
        if (bi->multiplicity[i] > 0)
            for (int k = 0; k < bi->orbitlength[i]; k++)
                columns[static_cast<std::size_t>(bi->orbits[i][k])].insert(
                    columns[static_cast<std::size_t>(bi->orbits[i][k])].end(),
                    static_cast<std::size_t>(bi->multiplicity[i]), i);
    return columns;
}

// Lays rows of folded lists (with their multiplicities) into a record of N rows whose partner
// area is at least minimalSpace; the area grows to what the lists need, so none is cut.
void layOutRows(BulkInvariant* bi, std::vector<std::vector<int>>& rows,
                const std::vector<int>& multiplicities, int minimalSpace, const char* routine,
                int position) {
    const int N = static_cast<int>(rows.size());
    long long needed = 0;
    for (const std::vector<int>& row : rows)
        needed += static_cast<long long>(row.size());
    allocBulkInvariantData(bi, N, static_cast<int>(std::max<long long>(minimalSpace, needed)));
    RowWriter writer(bi, routine, position);
    for (int i = 0; i < N; i++) {
        const std::vector<int>& row = rows[static_cast<std::size_t>(i)];
        bi->orbitlength[i] = static_cast<int>(row.size());
        bi->multiplicity[i] = multiplicities[static_cast<std::size_t>(i)];
        writer.put(i, row.data(), static_cast<int>(row.size()));
    }
}

// Folds a list in place; returns the folding factor (0 for an empty list).
int fold(std::vector<int>& list) {
    int f = 0;
    list.resize(
        static_cast<std::size_t>(removeRedundancy(list.data(), static_cast<int>(list.size()), &f)));
    return f;
}

void setLeftExtension(BulkInvariant* bi, const std::vector<int>& algebra, const char* routine,
                      int position) {
    const int size = std::min(static_cast<int>(algebra.size()), bi->Nprimaries);
    if (size < static_cast<int>(algebra.size()))
        reportStorageOverflow(routine, position);
    std::copy(algebra.begin(), algebra.begin() + size, bi->left_extension);
    bi->left_extension_size = size;
}

void clearStringFindings(BulkInvariant* bi) {
    bi->hasTachyons = bi->susy_L = bi->susy_R = -1;
}

int vacuumEntries(const int* list, int size) {
    return static_cast<int>(std::count(list, list + size, 0));
}

// ---- The product ----

struct ProductRows {
    std::vector<std::vector<int>> rows;
    std::vector<int> multiplicities;
    std::vector<int> leftAlgebra;
    int divisor = 0; // the gcd G of all multiplicities
};

// Row i of A B: for each partner j of i in A, (A_i B_j / g) copies of B's partners of j, folded.
ProductRows productRows(const BulkInvariant* A, const BulkInvariant* B) {
    const int N = A->Nprimaries;
    ProductRows p;
    p.rows.resize(static_cast<std::size_t>(N));
    p.multiplicities.assign(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; i++) {
        int g = 0;
        for (int k = 0; k < A->orbitlength[i]; k++)
            g = std::gcd(g, A->multiplicity[i] * B->multiplicity[A->orbits[i][k]]);
        if (A->orbitlength[i] == 0 || g == 0)
            continue;
        std::vector<int>& row = p.rows[static_cast<std::size_t>(i)];
        for (int k = 0; k < A->orbitlength[i]; k++) {
            const int j = A->orbits[i][k];
            const int copies = A->multiplicity[i] * B->multiplicity[j] / g;
            for (int c = 0; c < copies; c++)
                row.insert(row.end(), B->orbits[j], B->orbits[j] + B->orbitlength[j]);
        }
        int& m = p.multiplicities[static_cast<std::size_t>(i)];
        m = g;
        if (!row.empty()) {
            m = g * fold(row);
            p.divisor = std::gcd(p.divisor, m);
        }
        p.leftAlgebra.insert(
            p.leftAlgebra.end(),
            static_cast<std::size_t>(vacuumEntries(row.data(), static_cast<int>(row.size()))), i);
    }
    return p;
}

int conjugateOrSelf(int conjugate, int i) {
    return conjugate >= 0 ? conjugate : i;
}

// X^T in the record's units (row i in units of 1/N_i): X^T_ij = X_ji, given in units of 1/N_j.
// False when an entry is no multiple of 1/N_i, which no X matrix of the search has.
bool transposeXmatrix(SCData* MD) {
    const int M = MD->dg->Mult;
    const std::vector<int> X(MD->Xmatrix, MD->Xmatrix + M * M);
    for (int i = 0; i < M; i++)
        for (int j = 0; j < M; j++) {
            const long long units =
                static_cast<long long>(X[static_cast<std::size_t>(j * M + i)]) * MD->dg->Orders[i];
            if (units % MD->dg->Orders[j] != 0)
                return false;
            MD->Xmatrix[i * M + j] = static_cast<int>(units / MD->dg->Orders[j]);
        }
    return true;
}

// The transpose of the simple-current invariant of X is that of X^T over the same group: a
// pairs with J_b a under X exactly when J_b a pairs with a under X^T, as the monodromy charges of
// J_b add up to X + X^T. Its left and right chiral algebras are those of X exchanged. Built by
// its own builder, its rows carry the currents that fix each field, which the columns lack; it
// must hold the columns' matrix. False, after a report, when it does not.
bool describeTransposeByGroup(BulkInvariant* work, const BulkInvariant* bi) {
    std::unique_ptr<BulkInvariant> made = newCopyOfBulkInvariant(nullptr, bi);
    SCData* MD = made->MD;
    // Not a candidate of the search: no number of it, nor a place among a subgroup's.
    MD->ChargeMapAvailable = 0;
    MD->MIPF_id = MD->Subgroup_id = MD->AutoSelect = -1;
    if (transposeXmatrix(MD)) {
        getXKernels(MD);
        layOutSimpleCurrentRows(made.get());
        if (compareBulkInvariants(made.get(), work) == 0) {
            copyBulkInvariant(work, made.get());
            return true;
        }
    }
    Alert("reflectBulkInvariant", 2, 212404,
          "The transposed X matrix does not give the transposed invariant");
    return false;
}

// An invariant an operation made is told as the simple-current invariant it is, when it is one:
// over the group of the currents its pairs go through, the X matrix those pairs call for must
// give back every row. The diagonal invariant is told as such, whether a product of diagonal
// ones or the conjugation of a theory whose fields are all self-conjugate; any other conjugation
// stays the conjugation invariant, as "select conjugation_invariant" makes it. Left as it is
// otherwise.
bool describeAsSimpleCurrentInvariant(BulkInvariant* work) {
    if (work->simpleCurrentInvariant)
        return false;
    std::unique_ptr<BulkInvariant> made(allocNewBulkInvariant(nullptr));
    if (compareBulkInvariants(made.get(), work) != 0) {
        if (work->conjugation)
            return false;
        made = newCopyOfBulkInvariant(nullptr, work);
        SCData* MD = made->MD;
        if (!groupOfPairs(MD, work))
            return false;
        bool given = xMatrixFromPairs(MD, work);
        if (given) {
            getXKernels(MD);
            layOutSimpleCurrentRows(made.get());
            given = compareBulkInvariants(made.get(), work) == 0;
        }
        if (!given && !xMatrixOfGroup(made.get(), work))
            return false;
        made->truncated = 0; // laid out for every field
    }
    copyBulkInvariant(work, made.get());
    clearStringFindings(work);
    // Symmetric as a matrix, whatever the X matrix's own symmetry. The transpose is laid out
    // apart: work may be the transpose's own record.
    std::vector<std::vector<int>> columns = transposedColumns(work);
    std::vector<int> multiplicities(columns.size(), 0);
    for (std::size_t j = 0; j < columns.size(); j++)
        multiplicities[j] = fold(columns[j]);
    std::unique_ptr<BulkInvariant> transposed(allocNewBulkInvariant(nullptr));
    layOutRows(transposed.get(), columns, multiplicities, work->orbitspace,
               "describeAsSimpleCurrentInvariant", 0);
    work->symmetric = compareBulkInvariants(transposed.get(), work) == 0 ? 1 : 0;
    return true;
}

// An operation's result is checked before it is stored; one equal to a stored invariant is not
// stored again, and that one was checked as it was made.
bool storable(BulkInvariant* made, const char* routine) {
    return locateBulkInvariant(made) || checkMadeInvariant(made, routine);
}

} // namespace

bool tellAsSimpleCurrentInvariant(BulkInvariant* bi) {
    return describeAsSimpleCurrentInvariant(bi);
}

// ============================================================ Folding

int removeRedundancy(int* orbit, int size, int* factor) {
    if (size <= 0) {
        *factor = 0;
        return 0;
    }
    std::sort(orbit, orbit + size);
    std::vector<std::pair<int, int>> runs; // label, count
    for (int k = 0; k < size; k++)
        if (runs.empty() || runs.back().first != orbit[k])
            runs.emplace_back(orbit[k], 1);
        else
            runs.back().second++;
    int f = 0;
    for (const auto& run : runs)
        f = std::gcd(f, run.second);
    int n = 0;
    for (const auto& [label, count] : runs)
        for (int c = 0; c < count / f; c++)
            orbit[n++] = label;
    *factor = f;
    return n;
}

// ============================================================ Transpose

BulkInvariant* reflectBulkInvariant(BulkInvariant* bi) {
    if (bi->symmetric == 1)
        return bi;
    BulkInvariant* work = workRecord(transposeWork);
    // Transposing the work record itself reads a copy: the record is rebuilt as it is read.
    std::unique_ptr<BulkInvariant> copy;
    if (bi == work) {
        copy.reset(allocNewBulkInvariant(nullptr));
        copyBulkInvariant(copy.get(), bi);
        bi = copy.get();
    }
    const int N = bi->Nprimaries;
    std::vector<std::vector<int>> columns = transposedColumns(bi);
    std::vector<int> multiplicities(static_cast<std::size_t>(N), 0);
    for (int j = 0; j < N; j++)
        multiplicities[static_cast<std::size_t>(j)] = fold(columns[static_cast<std::size_t>(j)]);
    // The record is described anew: nothing of an earlier transpose, nor the diagonal group of a
    // fresh record, may describe this one.
    resetBulkInvariant(work);
    work->trivial = work->conjugation = work->symmetric = 0;
    work->simpleCurrentInvariant = 0;
    work->IshibashiLabelCount = bi->IshibashiLabelCount;
    clearStringFindings(work);
    layOutRows(work, columns, multiplicities, bi->orbitspace, "reflectBulkInvariant", 0);
    const std::vector<int> vacuumPartners(bi->orbits[0], bi->orbits[0] + bi->orbitlength[0]);
    setLeftExtension(work, vacuumPartners, "reflectBulkInvariant", 1);
    work->right_extension = work->orbits[0];
    if (bi->simpleCurrentInvariant == 1 && bi->MD && bi->MD->dg && bi->MD->dg->Order > 1)
        describeTransposeByGroup(work, bi);
    return work;
}

void transposeNamedBulkInvariant(const char* name1, const char* name2) {
    BulkInvariant* source =
        name1 ? getBulkInvariantForUserInput(name1, ByNumber::Apart) : *getCurrentBulk();
    if (!source)
        return;
    std::unique_ptr<BulkInvariant> whole;
    source = wholeInvariant(source, whole);
    BulkInvariant* transposed = reflectBulkInvariant(source);
    if (transposed != source)
        describeAsSimpleCurrentInvariant(transposed);
    if (transposed != source && !storable(transposed, "transposeNamedBulkInvariant"))
        return;
    BulkInvariant* result = storeBulkInvariant(name2, transposed, 1, 1);
    // A symmetric invariant in force is its own transpose: it stays as it is.
    if (name1 || !result || transposed == source)
        return;
    // The work record is rebuilt by the next transpose: the current invariant must not change
    // with it, so it gets the local record.
    selectBulkInvariant(result, result == transposed);
}

// ============================================================ Conjugation

void conjugateBulkInvariant(BulkInvariant* bi) {
    if (bi->conjugation) {
        bi->trivial = bi->simpleCurrentInvariant = 1;
        bi->conjugation = 0;
        makeTrivialGroup(bi->MD);
    } else if (bi->trivial) {
        bi->trivial = bi->simpleCurrentInvariant = 0;
        bi->conjugation = 1;
    } else {
        bi->trivial = bi->simpleCurrentInvariant = bi->conjugation = 0;
    }
    for (int i = 0; i < bi->Nprimaries; i++) {
        for (int k = 0; k < bi->orbitlength[i]; k++)
            bi->orbits[i][k] = conjugateOrSelf(getConjugate(bi->orbits[i][k]), bi->orbits[i][k]);
        sortLabels(bi->orbits[i], bi->orbitlength[i]);
    }
    // The diagonal of Z C is not that of Z: count the labels of the new matrix.
    bi->IshibashiLabelCount = bi->trivial ? bi->Nprimaries : LabelCount(bi);
}

void conjugateNamedBulkInvariant(const char* name1, const char* name2) {
    BulkInvariant* source =
        name1 ? getBulkInvariantForUserInput(name1, ByNumber::Apart) : *getCurrentBulk();
    if (!source)
        return;
    std::unique_ptr<BulkInvariant> whole;
    source = wholeInvariant(source, whole);
    BulkInvariant* work = workRecord(conjugationWork);
    resetBulkInvariant(work);
    copyBulkInvariant(work, source);
    conjugateBulkInvariant(work);
    describeAsSimpleCurrentInvariant(work);
    if (!storable(work, "conjugateNamedBulkInvariant"))
        return;
    if (name1) {
        storeOwnedBulkInvariant(name2, conjugationWork, 1);
        return;
    }
    if (BulkInvariant* result = storeOwnedBulkInvariant(nullptr, conjugationWork, 1))
        selectBulkInvariant(result);
}

void setConjugationInvariant() {
    // Made apart: selected while it is in force, it stays as it is.
    std::unique_ptr<BulkInvariant> made(allocNewBulkInvariant(nullptr));
    BulkInvariant* bi = made.get();
    bi->simpleCurrentInvariant = 0;
    bi->conjugation = 1;
    bi->symmetric = 1;
    bi->trivial = 0;
    clearStringFindings(bi);
    int selfConjugate = 0;
    for (int i = 0; i < bi->Nprimaries; i++) {
        bi->orbits[i][0] = conjugateOrSelf(getConjugate(i), i);
        if (bi->orbits[i][0] == i)
            selfConjugate++;
    }
    bi->IshibashiLabelCount = selfConjugate;
    selectBulkInvariant(bi, true);
    if (param(Par::Autostore))
        storeBulkInvariant(nullptr, bi, 1, 1);
}

// ============================================================ Products

// An operand built by number is the search's candidate record, which building the second operand
// by number overwrites: the first is copied before.
int multiplyBulkInvariants(const char* name1, const char* name2, const char* name3, int display) {
    BulkInvariant* A = name1 ? getBulkInvariantForUserInput(name1, ByNumber::Apart) : nullptr;
    std::unique_ptr<BulkInvariant> firstCopy, wholeA, wholeB;
    // An operand built by number under a primary selection is truncated: both are made whole.
    if (A && (findNamedBulkInvariant(A->name.c_str()) != A || A->truncated)) {
        firstCopy.reset(allocNewBulkInvariant(nullptr));
        copyBulkInvariant(firstCopy.get(), wholeInvariant(A, wholeA));
        A = firstCopy.get();
    }
    BulkInvariant* B = A && name2 ? getBulkInvariantForUserInput(name2, ByNumber::Apart) : nullptr;
    B = wholeInvariant(B, wholeB);
    if (!A || !B || A->Nprimaries != B->Nprimaries)
        return 1;
    const int N = A->Nprimaries;
    BulkInvariant* P = workRecord(productWork);
    resetBulkInvariant(P);
    ProductRows rows = productRows(A, B);
    // The area is what the lists need: the bound by the vacuum rows can be too small, and a cut
    // list would store a wrong invariant.
    layOutRows(P, rows.rows, rows.multiplicities, 0, "multiplyBulkInvariants", 1);
    P->simpleCurrentInvariant = 0;
    P->trivial = A->trivial * B->trivial;
    P->conjugation = 0;
    setLeftExtension(P, rows.leftAlgebra, "multiplyBulkInvariants", 1);
    if (rows.divisor > 0)
        for (int i = 0; i < N; i++)
            P->multiplicity[i] /= rows.divisor;
    P->right_extension = P->orbits[0];
    const int vacuumInRowZero = vacuumEntries(rows.rows[0].data(), P->orbitlength[0]);
    const int vacuumInAlgebra =
        vacuumEntries(rows.leftAlgebra.data(), static_cast<int>(rows.leftAlgebra.size()));
    const bool normalizable = !rows.leftAlgebra.empty() && rows.divisor > 0 &&
                              vacuumInRowZero * P->multiplicity[0] * vacuumInAlgebra == 1;
    if (!normalizable) {
        Print("Invariant not normalizable\n");
        P->symmetric = -1;
        clearStringFindings(P);
        P->IshibashiLabelCount = 0;
        printBulkInvariant(P, 0);
        return 1;
    }
    P->IshibashiLabelCount = P->trivial ? N : LabelCount(P);
    P->symmetric = 0;
    clearStringFindings(P);
    if (compareBulkInvariants(reflectBulkInvariant(P), P) == 0)
        P->symmetric = 1;
    describeAsSimpleCurrentInvariant(P);
    if (display == 1)
        printBulkInvariant(P, 0);
    if (!storable(P, "multiplyBulkInvariants"))
        return 1;
    BulkInvariant* result = storeOwnedBulkInvariant(name3, productWork, 1);
    return result ? 0 : 1;
}

void autoSwap(int* modmat, int size, int i, int j) {
    modmat[i * size + i] = 0;
    modmat[i * size + j] = 1;
}
