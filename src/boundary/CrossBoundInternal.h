// What the files of the boundary module share: its parameters, the label arrays with their orbits,
// the orientifold records with the Klein bottle currents and the orientifold list, the Klein
// bottle of exceptional invariants with the equation stores of its searches, and the records of
// the NIM-representation search. The exceptional searches' own stages have headers of their own.
#pragma once

#include "boundary/CrossBound.h"
#include "modular/Modular.h"
#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"

#include <memory>
#include <vector>

struct BulkInvariant;
struct FPType;

namespace crossbound_internal {

// ---- Parameters; null until initializeCrossBound, when the built-in defaults apply ----

extern int* OrientifoldSwitch;
extern int* UseOrbits;
extern int* InitDebug;
extern int* BoundarySearchInfo;
extern int* BoundarySearchCapacity;
extern int* BoundarySearchAllSets;
extern int* RejectPermutations;
extern int* RejectInfo;
extern int* NIMrepMaxRow;
extern int* MoebiusSecurity;
extern int* OrientifoldInfoLevel;
extern int* ZNXVersion;

int orientifoldOn();
// "Boundary_search info_level"; 0 before start-up.
inline int searchInfoLevel() {
    return BoundarySearchInfo ? *BoundarySearchInfo : 0;
}
int useOrbits();
// Writes a "##init: " line to the terminal while "Init_debug" is on.
void debugLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The current bulk invariant, read through the facade's pointer at each use.
BulkInvariant* currentBulk();

// ---- Labels ----
// The arrays hold exactly the labels built; the counts are their sizes.

extern std::vector<IshibashiLabel> IshibashiLabels;
extern std::vector<BoundaryLabel> BoundaryLabels;
extern int IshibashiLabelCount;
extern int BoundaryLabelCount;
extern GuardedArray<int> FirstBoundaryForPrimary;
extern FPType* startFP; // the module's own stabiliser types
extern int TotalOrder;  // order of the bulk simple-current group

// ---- Orientifolds ----

extern int OrientifoldCounter;
extern OrientifoldInfo* User;
extern OrientifoldInfo* Trivial;
extern OrientifoldInfo* Loop;
extern OrientifoldInfo* CurrentOrientifold;
extern GuardedArray<OrientifoldInfo*> Orientifolds;
extern int N_Ori;
// The user's record, made on first need.
OrientifoldInfo* userRecord();
// Looks at the settings the invariant's data are made under, so that a change of them since the
// last look has made the orientifolds again before a record or a stamp is read.
void settleBulkInvariant();
// The current record, for the invariant data in force; the user's when none is current yet.
OrientifoldInfo* currentRecord();
// The record an edit of OI's choice goes to. A listed record (and the trivial and work records)
// stays as it was listed or made: when it is the current one, the user's record takes its choice
// and becomes current, and takes the edit. Null, after an internal error, for such a record that
// is not current.
OrientifoldInfo* editableRecord(OrientifoldInfo* OI);

// ---- Exceptional invariants ----

extern GuardedArray<int> ExceptionalKlein;
extern int KleinBottleModInvNr;
extern int CrosscapStatus;
extern VectorSpace* KleinBottleStorage;
extern VectorSpace* MoebiusEquations;
extern VectorSpace* KleinBottleEquations;
// The orientifold reset that closes a Klein bottle search: the rows it found stay.
int resetOrientifoldKeepingKleinBottles();
// The Klein bottle constraint: K_i K_j N_ij^k K_k >= 0 for i <= j <= k with all three non-zero.
bool kleinConstraintHolds(int N, const int* K);
// A search on a simple-current invariant treats it as exceptional (makeBulkExceptional); stopped,
// it puts the invariant back as it found it, whose boundaries are known, instead of leaving an
// exceptional one without boundaries.
struct ExceptionalConversion {
    BulkInvariant* before = nullptr; // the current invariant before; null: nothing converted
    int boundariesLoaded = 0;
    int crosscapsLoaded = 0;
};
ExceptionalConversion convertToExceptional();
void undoExceptionalConversion(const ExceptionalConversion& made);

// ---- Orbits of the label sets ----
// Valid while OrbitDataAvailable equals the bulk generation; IshiOrbitsAvailable is 1 only while
// the boundary orbits are being built on top of finished Ishibashi orbits.

extern int OrbitDataAvailable;
extern int IshiOrbitsAvailable;
extern int IshiOrder;
extern int BoundaryOrder;
extern int NIshiOrbit;
extern int NBoundaryOrbit;
extern std::vector<int> IshiCurrentMap;   // the current of each Ishibashi group position
extern std::vector<int> BoundaryCurrents; // the representative current of each class
extern std::vector<int> IshiOrbitMap;     // the representative of each Ishibashi orbit
extern std::vector<int> BoundaryOrbitMap; // the representative of each boundary orbit

// ---- Orientifold data ----
// Correction phases and signs of the bulk group, and the Ishibashi metric with the tension, of
// one record; each once per OrientifoldNr.

void loadCorrectionPhases(SCData* MD, OrientifoldInfo* OI);
void loadIshibashiMetric(OrientifoldInfo* OI);

// ---- Klein bottle currents and the orientifold list ----
// Built once per bulk generation. A simple current K is rep x (square) x (bulk current).

struct KleinEntry {
    int rep = -1;      // -2 not admissible; else the representative of K's class (0: identity)
    int square = 0;    // index into SquareCurrents
    int bulk = 0;      // a bulk current
    int signClass = 0; // row of KleinDependentProjectionSigns
};
extern std::vector<KleinEntry> KleinInfo;
extern std::vector<int> OrderTwoCurrents; // bulk currents of order 2
extern std::vector<int> SquareCurrents;   // distinct L x L, in order of first appearance
extern std::vector<int> CurrentRoots;     // the first L of each square
// Projection signs of every bulk element, one row per class of Klein bottle currents.
extern std::vector<std::vector<int>> KleinDependentProjectionSigns;
extern int KleinInfoInitialized;

// One enumerated choice: K, one sign per cyclic factor, its class (-1 unclassified) and how it
// was reached (4 never, 1 square, 2 shift, 3 permutation, 0 processed).
struct OrientifoldRow {
    int K = 0;
    std::vector<int> signs;
    int cls = -1;
    int status = 4;
};
extern std::vector<OrientifoldRow> AllOri;
extern std::vector<double> Tensions; // |tension| of each row

// sum_i S(i, m) v_i over the N fields, the zero entries of v skipped.
template <class T> void sumOverS(int N, const T* v, int m, double* re, double* im) {
    double sr = 0.0, si = 0.0;
    for (int i = 0; i < N; i++) {
        if (v[i] == 0)
            continue;
        double r, s;
        compS(i, m, &r, &s);
        sr += r * v[i];
        si += s * v[i];
    }
    *re = sr;
    *im = si;
}

// ---- NIM-representation search ----
// Candidate k of the search is a possible matrix entry over all primaries at once: its annulus
// vector (A_0 .. A_{N-1}) in Annuli, its coefficient products in the shared candidate store and
// its record in NIMrepInfo. Candidates 0 .. D-1 are diagonal (A_0 = 1), the rest off-diagonal.

struct NIMrepBoundary {
    int accepted = 1;  // 0 once a reduction removed the candidate
    int diagonal = 0;  // 1 for a diagonal candidate
    int nlink = 0;     // diagonal: links; off-diagonal: link pairs
    int zerocount = 0; // labels where the product vanishes, plus the extra multiplicities
    int nsol = 0;      // single-row solutions stored
    int difflink = 0;  // distinct off-diagonal candidates among the links (groups)
    // Diagonal: link k joins this candidate to linked_to[k] through the off-diagonal candidate
    // linked_by[k] (non-decreasing), at most link_maxima[k] times in one matrix row.
    std::vector<int> linked_to;
    std::vector<int> linked_by;
    std::vector<int> link_maxima;
    std::vector<int> link_pairs; // off-diagonal: nlink pairs (a, b), a <= b, of diagonals
    std::vector<int> off_diags;  // diagonal: the off-diagonal candidate of each group
    std::vector<int> solutions;  // diagonal: nsol rows of difflink group counts
};

extern std::vector<std::unique_ptr<NIMrepBoundary>> NIMrepInfo; // one per candidate
extern std::vector<int> Annuli;                                 // AnnulusWidth per candidate
extern int AnnulusWidth;                                        // the N of the candidates
// The candidate whose products are the complex conjugates of each candidate's, or -1.
extern std::vector<int> NIMrepConjugates;

inline const int* candidateAnnulus(int x) {
    return Annuli.data() + static_cast<std::size_t>(x) * AnnulusWidth;
}
inline int conjugateCandidate(int x) {
    return NIMrepConjugates[static_cast<std::size_t>(x)];
}

// The analysis of a matrix M (L x L candidate numbers, M[a][b] the entry between boundaries a
// and b): its boundary conjugations (involutions s of the boundaries with M[a][b] = M[s(b)][s(a)],
// rows of L), after equivalence removal only the inequivalent ones; its automorphisms (rows of
// L); the numbers of the automorphisms that commute with the conjugation being solved; and the
// result rows of N + 7 (NIM-rep number, conjugation number, five flags, Klein bottle).
extern OwnedVectorSpace BoundaryConjugations;
extern OwnedVectorSpace NIMrepSymmetries;
extern IntegerList S_NIMrepSymmetries;
extern OwnedVectorSpace UNIMreps;
extern OwnedVectorSpace KnownNIMrepVectors; // closed-form rows the search must find (rows of N)
extern int NIMrepCount;
extern int S_NIMrepCount;
extern int U_NIMrepCount;

} // namespace crossbound_internal

// True, after a notice that the check does not apply, when the current invariant has no orbit
// data for the orbit checks to compare with.
bool noOrbitDataToCheck();
