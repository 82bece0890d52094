// The analysis of a NIM-representation matrix: the full check, its print per primary, every
// boundary conjugation that makes it symmetric, its automorphisms, and the conjugations that are
// not related by an automorphism, each handed to the Moebius and Klein bottle solve.
#include "boundary/CrossBoundNim.h"

#include "boundary/CrossBoundInternal.h"
#include "boundary/CrossBoundMoebius.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/Permutations.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace crossbound_internal {

// Holds the conjugations of the matrix under analysis, one permutation per row; analyseNIMrep
// empties it for the next matrix.
OwnedVectorSpace BoundaryConjugations{"BoundaryConjugations", 20};
OwnedVectorSpace NIMrepSymmetries{"NIMrepSymmetries", 100};
// Row numbers in the symmetry collection, not permutations: the symmetries that leave the current
// conjugation unchanged.
IntegerList S_NIMrepSymmetries;

} // namespace crossbound_internal

using namespace crossbound_internal;

namespace {

std::vector<int> stabilisers; // "work": counts, then one list per kept conjugation

int infoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}

void printConjugations(VectorSpace* conjugations, int L) {
    char text[48];
    for (int s = 0; s < rowCount(conjugations); s++) {
        std::snprintf(text, sizeof text, "Conjugation nr %d", s);
        PrintVec(L, rowOf(conjugations, s), text);
    }
}

// M[a][b] = M[s(b)][s(a)] for every a, b.
bool symmetrises(int** M, const std::vector<int>& sigma, int L) {
    for (int a = 0; a < L; a++)
        for (int b = 0; b < L; b++)
            if (M[a][b] !=
                M[sigma[static_cast<std::size_t>(b)]][sigma[static_cast<std::size_t>(a)]])
                return false;
    return true;
}

// Enumerates the permutations that are their own inverse, as a set of swapped pairs plus fixed
// labels, and prunes partial choices by comparing matrix entries.
struct ConjugationSearch {
    int** M;
    int L;
    VectorSpace* out;
    // Used as a stack during the recursion: search pushes a pair, descends and removes it again.
    std::vector<int> pairs; // p0, q0, p1, q1, ...

    // Turns the current pairs and the unpaired labels, which become fixed points, into a full
    // permutation.
    void add(const std::vector<int>& unpaired) {
        std::vector<int> sigma(static_cast<std::size_t>(L));
        for (int r : unpaired)
            sigma[static_cast<std::size_t>(r)] = r;
        for (std::size_t u = 0; u < pairs.size(); u += 2) {
            sigma[static_cast<std::size_t>(pairs[u])] = pairs[u + 1];
            sigma[static_cast<std::size_t>(pairs[u + 1])] = pairs[u];
        }
        // The pair tests see only the entries next to each new pair; the whole matrix decides.
        if (symmetrises(M, sigma, L))
            addVectorToCollection(out, sigma.data());
    }

    // First tries to leave all of R fixed, then extends the choice by one more pair and recurses.
    void search(const std::vector<int>& R) {
        bool fixed = true;
        // Two fixed labels x and y need M[x][y] = M[y][x].
        for (std::size_t x = 0; x < R.size() && fixed; x++)
            for (std::size_t y = 0; y < R.size() && fixed; y++)
                fixed = M[R[x]][R[y]] == M[R[y]][R[x]];
        // For a swapped pair p, q and a fixed r the condition reads M[p][r] = M[r][q]. The
        // counterpart with p and q exchanged is left to the full test in add.
        for (std::size_t u = 0; u < pairs.size() && fixed; u += 2)
            for (int r : R)
                if (M[pairs[u]][r] != M[r][pairs[u + 1]]) {
                    fixed = false;
                    break;
                }
        if (fixed)
            add(R);
        // First members of pairs must ascend, so a set of pairs is built in one order only. With
        // four labels, (0,1)(2,3) is reached from (0,1); after (2,3) the labels 0 and 1 are no
        // longer allowed to open a pair.
        const int lastFirst = pairs.empty() ? -1 : pairs[pairs.size() - 2];
        for (std::size_t x = 0; x < R.size(); x++) {
            const int r = R[x];
            if (r <= lastFirst)
                continue;
            for (std::size_t y = x + 1; y < R.size(); y++) {
                const int s = R[y];
                if (!admissible(R, r, s))
                    continue;
                std::vector<int> rest;
                for (int z : R)
                    if (z != r && z != s)
                        rest.push_back(z);
                pairs.push_back(r);
                pairs.push_back(s);
                if (rest.empty())
                    add(rest);
                else
                    search(rest);
                pairs.resize(pairs.size() - 2);
            }
        }
    }

    // Necessary conditions for swapping r and s, used to cut the recursion early; passing them
    // does not yet make a conjugation.
    bool admissible(const std::vector<int>& R, int r, int s) const {
        if (M[r][r] != M[s][s])
            return false;
        for (std::size_t u = 0; u < pairs.size(); u += 2) {
            // With p and q swapped too, the symmetry condition sends entry (p, s) to (r, q) and
            // entry (p, r) to (s, q).
            const int p = pairs[u], q = pairs[u + 1];
            if (M[p][s] != M[r][q] || M[p][r] != M[s][q])
                return false;
        }
        // The partners of the other labels are still open, but they stay among themselves. Column
        // r and row s over those labels must therefore agree up to order, for example 4, 7 against
        // 7, 4.
        std::vector<int> into, outof;
        for (int x : R)
            if (x != r && x != s) {
                into.push_back(M[x][r]);
                outof.push_back(M[s][x]);
            }
        // With no labels left there is nothing to compare, and the pair is accepted.
        return into.empty() ||
               compareDisorderedVectors(static_cast<int>(into.size()), into.data(), outof.data());
    }
};

} // namespace

// The matrix holds numbers of candidates; entry i of a candidate's annulus vector is the element
// of the matrix for primary i.
void printNIMrepForMatrix(int** matrix, int Nb) {
    const int N = AnnulusWidth;
    for (int i = 0; i < N; i++) {
        Print("\nA^%d=\n      ", i);
        for (int a = 0; a < Nb; a++) {
            for (int b = 0; b < Nb; b++)
                Print("%d ", candidateAnnulus(matrix[a][b])[i]);
            Print("\n      ");
        }
    }
    Print("\n");
}

// The search begins without pairs, so the identity is tried first and becomes conjugation 0 if the
// matrix is symmetric. The caller must have initialised the collection for rows of length Nb.
void findBoundaryConjugations(int** matrix, int Nb, VectorSpace* conjugations) {
    ConjugationSearch search{matrix, Nb, conjugations, {}};
    std::vector<int> all(static_cast<std::size_t>(Nb));
    for (int a = 0; a < Nb; a++)
        all[static_cast<std::size_t>(a)] = a;
    search.search(all);
}

// A symmetry relabels rows and columns alike and leaves every entry unchanged.
int checkNIMrepPermutation(int** matrix, const int* perm, int Nb) {
    for (int a = 0; a < Nb; a++)
        for (int b = 0; b < Nb; b++)
            if (matrix[perm[a]][perm[b]] != matrix[a][b])
                return 0;
    return 1;
}

// Builds a symmetry as rho after g: g rearranges labels that look alike from label 0, and rho
// carries row 0 onto row r. Symmetries from r = 0 are all stored; for other rows one
// representative suffices, because closing the set under products supplies the rest.
VectorSpace* generateNIMrepSymmetries(int** matrix, int Nb) {
    const int L = Nb;
    int** M = matrix;
    VectorSpace* S = &NIMrepSymmetries.space;
    initVectorCollection(S, L, 100);
    std::vector<int> diag(static_cast<std::size_t>(L)), first(static_cast<std::size_t>(L)),
        id(static_cast<std::size_t>(L)), identity(static_cast<std::size_t>(L));
    for (int b = 0; b < L; b++) {
        diag[static_cast<std::size_t>(b)] = M[b][b];
        first[static_cast<std::size_t>(b)] = M[0][b];
        identity[static_cast<std::size_t>(b)] = b;
    }
    // Labels are distinguished by their diagonal entry and their entry in row 0, which a symmetry
    // fixing label 0 must preserve. This keeps the list of permutations to be tried short.
    multiplyIds(L, diag.data(), first.data(), id.data());
    VectorSpace* P = generatePermutations(L, 0, identity.data(), id.data(), INT_MAX);
    std::vector<int> G;
    for (int g = 0; g < rowCount(P); g++)
        G.insert(G.end(), rowOf(P, g), rowOf(P, g) + L);
    const int nG = rowCount(P);
    if (infoLevel() >= 3)
        Print("Looking for symmetries: \n");
    std::vector<int> rho(static_cast<std::size_t>(L)), pi(static_cast<std::size_t>(L));
    std::vector<char> matched(static_cast<std::size_t>(L));
    for (int r = 0; r < L; r++) {
        // rho maps row 0 onto row r read from column r on: M[r][rho(j)] = M[0][j].
        std::fill(matched.begin(), matched.end(), 0);
        bool found = true;
        // Reading from column r makes rho(0) = r whenever M[r][r] equals M[0][0]. Equal entries
        // are matched in order of appearance, and matched prevents a label from being used twice.
        for (int k = 0; k < L && found; k++) {
            const int col = (r + k) % L;
            int j = 0;
            while (j < L && (matched[static_cast<std::size_t>(j)] || M[0][j] != M[r][col]))
                j++;
            // Row r is no rearrangement of row 0, so no symmetry takes label 0 to r.
            if (j == L) {
                found = false;
                break;
            }
            matched[static_cast<std::size_t>(j)] = 1;
            rho[static_cast<std::size_t>(j)] = col;
        }
        if (!found)
            continue;
        for (int g = 0; g < nG; g++) {
            const int* perm = G.data() + static_cast<std::size_t>(g) * L;
            for (int i = 0; i < L; i++)
                pi[static_cast<std::size_t>(i)] = rho[static_cast<std::size_t>(perm[i])];
            if (!checkNIMrepPermutation(M, pi.data(), L))
                continue;
            // If the permutation is already there, the closure has covered this r, and the search
            // can move on to the next row.
            if (findVectorInCollection(S, pi.data()) >= 0)
                break;
            addVectorToCollection(S, pi.data());
            if (r > 0) {
                ClosePermutations(S);
                break;
            }
        }
    }
    if (infoLevel() >= 3) {
        Print("Symmetries: \n");
        printVectorSpace(S);
    }
    return S;
}

// Conjugations related by a symmetry describe the same case under other labels, so the first of a
// class is kept. On return the collection is renumbered, and the result refers to the new numbers.
int* removeEquivalentBoundaryConjugations(int Nb, VectorSpace* conjugations, VectorSpace* Perms) {
    const int L = Nb;
    const int C = rowCount(conjugations);
    const int G = rowCount(Perms);
    std::vector<int> kept;
    std::vector<std::vector<int>> stabs;
    std::vector<int> inverse(static_cast<std::size_t>(L)), tmp(static_cast<std::size_t>(L)),
        tau(static_cast<std::size_t>(L));
    for (int s = 0; s < C; s++) {
        std::vector<int> stab;
        bool equivalent = false;
        for (int g = 0; g < G && !equivalent; g++) {
            int* perm = rowOf(Perms, g);
            inversePermutation(L, perm, inverse.data());
            multiplyPermutations(L, rowOf(conjugations, s), perm, tmp.data());
            multiplyPermutations(L, inverse.data(), tmp.data(), tau.data());
            const int t = findVectorInCollection(conjugations, tau.data());
            // The transformed conjugation is looked up by its row number: s itself means that the
            // symmetry leaves it unchanged, and a smaller number means that its class has been met
            // before.
            if (t == s) {
                stab.push_back(g);
            } else if (t < s) {
                if (infoLevel() >= 3)
                    Print("Boundary conjugation nr. %d is equivalent to  nr. %d\n", s, t);
                equivalent = true;
            }
        }
        if (equivalent)
            continue;
        // Reached only after all symmetries were tried, so the list of stabilising ones is
        // complete.
        kept.push_back(s);
        stabs.push_back(stab);
    }
    const int K = static_cast<int>(kept.size());
    // Layout: K counts, then K blocks of G slots. With K = 2 and G = 3 the counts are at 0 and 1
    // and the lists start at 2 and 5. analyse_S_NIMrep computes the same offsets.
    stabilisers.assign(static_cast<std::size_t>(K) * (G + 1) + 10, 0);
    for (int q = 0; q < K; q++) {
        const std::vector<int>& stab = stabs[static_cast<std::size_t>(q)];
        stabilisers[static_cast<std::size_t>(q)] = static_cast<int>(stab.size());
        std::copy(stab.begin(), stab.end(),
                  stabilisers.begin() + K + static_cast<std::ptrdiff_t>(q) * G);
    }
    // The kept rows lie inside the collection that is about to be reset, so they are copied out
    // first.
    std::vector<int> rows;
    for (int s : kept)
        rows.insert(rows.end(), rowOf(conjugations, s), rowOf(conjugations, s) + L);
    initVectorCollection(conjugations, L, std::max(20, K));
    for (int q = 0; q < K; q++)
        addVectorToCollection(conjugations, rows.data() + static_cast<std::size_t>(q) * L);
    return stabilisers.data();
}

void analyse_S_NIMrep(int** matrix, int Nb, VectorSpace* conjugations, VectorSpace* Perms,
                      int* work) {
    const int L = Nb;
    const int N = AnnulusWidth;
    const int K = rowCount(conjugations);
    const int G = rowCount(Perms);
    const char* dashes = "-----------------------------------------------------------------\n";
    char text[64];
    // The solver reads the entries the matrix numbers and appends its solutions to UNIMreps.
    const std::span<const int> rows(Annuli.data(), Annuli.size());
    setMoebiusNIMrepData(rows, &UNIMreps.space);
    // One envelope and one modulus serve all conjugations, because the equations collected for the
    // first are reused for the others. The modulus must therefore cover the largest limit of any
    // of them.
    int* envelope = getLimitsEnvelop(matrix, L, conjugations, rows);
    int largest = 0;
    for (int k = 0; k < L * N; k++)
        largest = std::max(largest, envelope[k]);
    const int modulus = moebiusModulus(largest);
    for (int s = 0; s < K && !stopSignal; s++) {
        Print("%s", dashes);
        std::snprintf(text, sizeof text, "Boundary conjugation Nr. %d", s);
        PrintVec(L, rowOf(conjugations, s), text);
        Print("%s", dashes);
        // The free row of the result table, which the solve fills and appends.
        VectorSpace* rowsOut = &UNIMreps.space;
        if (rowsOut->Space) {
            int* row = rowOf(rowsOut, rowsOut->Nfill);
            std::fill(row, row + N + 7, 0);
            // NIMrepCount was already raised for this matrix, so its number counted from zero is
            // one less.
            row[0] = NIMrepCount - 1;
            row[1] = s;
        }
        S_NIMrepCount++;
        initList(&S_NIMrepSymmetries, G + 1);
        const int* list = work + K + static_cast<std::size_t>(s) * G;
        for (int u = 0; u < work[s]; u++)
            addToList(&S_NIMrepSymmetries, list[u]);
        if (infoLevel() >= 3 && S_NIMrepSymmetries.cnt > 0) {
            Print("   S-NIMrep symmetries\n");
            for (int u = 0; u < S_NIMrepSymmetries.cnt; u++) {
                std::snprintf(text, sizeof text, "     Symmetry nr. %d ", u);
                PrintVec(L, rowOf(Perms, S_NIMrepSymmetries.list[u]), text);
            }
        }
        // The conjugation number doubles as the pass: s = 0 collects the equations, later values
        // reuse them. A failed solve adds 0, and the loop goes on to the next conjugation.
        U_NIMrepCount += SolveForMoebius(matrix, rowOf(conjugations, s), Perms, &S_NIMrepSymmetries,
                                         envelope, modulus, s);
    }
    // Detaches the solver from the annulus rows and the result table once they are no longer
    // needed, so later solves do not read or extend them.
    setMoebiusNIMrepData({}, nullptr);
}

// Order matters: conjugations come first, since without one there is nothing to solve; then the
// symmetries, which are needed to thin them out; then the solve for those that remain.
void analyseNIMrep(int** matrix, int Nb) {
    const int L = Nb;
    if (!checkNIMrep(matrix, L))
        return;
    // Counted before the symmetrization test, so a matrix without any boundary conjugation is
    // included in the count.
    NIMrepCount++;
    Print("------------------ NIMrep found -------------------------\n");
    printNIMrepForMatrix(matrix, L);
    VectorSpace* conjugations = &BoundaryConjugations.space;
    initVectorCollection(conjugations, L, 20);
    if (infoLevel() >= 3)
        Print("Looking for boundary conjugations\n");
    findBoundaryConjugations(matrix, L, conjugations);
    const int found = rowCount(conjugations);
    if (found == 0) {
        Print("Non-symmetrizable NIMrep\n");
        return;
    }
    if (found == 1) {
        Print("NIMrep has a unique symmetrization\n");
    } else if (infoLevel() >= 5) {
        Print("Boundary conjugations (total %d, equivalences not yet removed)\n", found);
        printConjugations(conjugations, L);
    }
    VectorSpace* symmetries = generateNIMrepSymmetries(matrix, L);
    Print("Starting removal of equivalent boundaries\n");
    int* work = removeEquivalentBoundaryConjugations(L, conjugations, symmetries);
    Print("Nr of inequivalent S-NIMreps: %d\n", rowCount(conjugations));
    if (infoLevel() >= 3) {
        Print("Boundary conjugations (total %d, inequivalent)\n", rowCount(conjugations));
        printConjugations(conjugations, L);
    }
    analyse_S_NIMrep(matrix, L, conjugations, symmetries, work);
    if (stopSignal)
        return;
    Print("\n---- NIMrep analysis finished ----------------------------------\n\n");
}

// Gives each distinct annulus vector a number in order of first appearance and prints the numbers
// as a matrix. Two boundaries with equal diagonal vectors and another vector off the diagonal
// print 0 1 and 1 0.
void storeNIMrep() {
    const int N = getTotalPrimaries();
    const int L = IshibashiLabelCount;
    VectorSpace* known = &KnownNIMrepVectors.space;
    initVectorCollection(known, N, 20);
    std::vector<int> v(static_cast<std::size_t>(N));
    for (int a = 0; a < L; a++) {
        for (int b = 0; b < L; b++) {
            for (int i = 0; i < N; i++)
                v[static_cast<std::size_t>(i)] = getOrientedAnnulus(i, a, b);
            // A vector of stopped sums is none the search may meet.
            if (stopSignal)
                return;
            // A new vector is appended at the end, so the row count before the insertion is its
            // number.
            const int before = rowCount(known);
            const int found = findVectorInCollection(known, v.data());
            int number = found;
            if (found < 0) {
                addVectorToCollection(known, v.data());
                number = before;
            }
            Print("%3d ", number);
        }
        Print("\n");
    }
    Print("Stored %d nimrep vectors\n", rowCount(known));
}
