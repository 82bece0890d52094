// The quartet construction's records: the pair tree of (c, orientifold) keys with the stacks a
// that meet c and c' in the right number of families, the quartet in hand and its profile.
#pragma once

#include "numeric/Sorting.h"

#include <array>
#include <complex>
#include <functional>
#include <map>
#include <utility>
#include <vector>

struct IntegerList;

namespace quartet {

// Everything the construction asks about the boundaries of the search context: their classes
// and the intersection cache of the class leaders, reflection and Moebius coefficients,
// intersections and diagonal sectors. The current theory answers unless a test installs its own.
class QuartetContext {
public:
    virtual ~QuartetContext() = default;
    virtual int classCount() = 0;
    virtual int classReality(int k) = 0;
    // 0 when a pre-selection rules the class out.
    virtual int classPreselected(int k) = 0;
    virtual int classLeader(int k) = 0;
    // Per boundary: its leader, the current relating it to the leader, the orientifold or -1.
    virtual const int* orbits() = 0;
    virtual int fusion(int J, int x) = 0;
    // The class cache: the slot in hand is reset, filled, kept for a class or dumped.
    virtual void resetSlot() = 0;
    virtual void storeInSlot(int u, int n, int chirality) = 0;
    virtual void keepSlot(int k) = 0;
    virtual void dumpSlot(int k) = 0;
    virtual void nextSlot() = 0;
    // The count and chirality of a class leader a with boundary x.
    virtual int leaderIntersection(int a, int x, int* chirality) = 0;
    // Whether a row kept for leader a holds its numbers with x, so that they cost a look-up.
    virtual bool leaderRowAnswers(int, int) { return false; }
    virtual int intersection(int x, int y) = 0;
    virtual int fullIntersection(int x, int y, int* chirality) = 0;
    virtual int diagonalChirality(int o, int x) = 0;
    virtual void diagonalInfo(int o, int x, int* A, int* M, int* Adj) = 0;
    virtual int maximalCP(int x, int o) = 0;
    // M(x) for orientifold o, before the sign of its tension.
    virtual int moebius(int o, int x) = 0;
    virtual std::complex<double> reflection(int m, int x) = 0;
    virtual void metric(int m, int* n, int* d) = 0;
    // 1 when the primary of Ishibashi label m is massless.
    virtual bool masslessIshibashi(int m) = 0;
    virtual const IntegerList* twoFormLabels() = 0;
    // Readies the reflection coefficients of the two-form labels, asked for every boundary.
    virtual void keepTwoFormRows() {}
    virtual void loadGlobalAnomalies() = 0;
};
// The context the construction and the solution analysis ask; null puts the current theory
// back.
void setQuartetContext(QuartetContext* context);
QuartetContext& quartetContext();

inline constexpr int ProfileSize = 35;
inline constexpr int ProfileRowSize = ProfileSize + 1;
inline constexpr int ProfileStatus = 4;

struct IntersectionPair {
    int c = 0;
    int ori = 0;
    int size = 0;
    // 0 when c is not its own image; else 1 (orthogonal) or -1 (symplectic) by the sign of M(c).
    int GroupType = 0;
    std::vector<int> a;
};

struct CandidateInfo {
    std::array<int, 8> boundaries{}; // a, a', b, b', c, c', d, d'
    std::array<int, ProfileSize> SMdata{};
    int nr = 8;
    int type = 0;
    int ori = 0;
    std::array<int, 5> tensions{};
    int SMid = 0;
    int label = 0;
    double MBL = 0.0;
    double MB = 0.0;
    double ML = 0.0;
};

// The images of the boundary labels under orientifold o of the search context.
const int* orientifoldConjugates(int o);
CandidateInfo& currentCandidate();
// Rows of ProfileRowSize ints, counted; emptied for each type.
VectorSpace* getProfiles();
// The pairs keyed by (c, orientifold), walked by decreasing c, then decreasing orientifold.
using PairTree = std::map<std::pair<int, int>, IntersectionPair, std::greater<>>;
const PairTree& getPairTree();
void freeIntersectionPairs();

void AddPairToList(int c, int i, int a);
// Adds the c stacks and triplets of the tree to the totals.
void countIntersectionPairs(const PairTree& tree, int* CBraneCount, long long* TripletCount);
int checkCbraneTwoFormCouplings(const IntersectionPair* IP);
// Makes the node's coupling tables the current ones; their entries are computed on first use.
void storeTwoFormCouplings(const IntersectionPair* IP);
// The first table's entry of a_j at the t-th two-form label.
double twoFormCouplingOf(int j, int t);
// Whether a_k's first-table entries equal a_j's second-table entries at every label.
bool twoFormCouplingsMatch(int k, int j);
void findWeakBrane(int a, int c, int d, int ori, double C_acd, double MBL, double MB, double ML,
                   int* tensions);
// Neither stores a quartet nor a profile made of sums a stop cut short (-1 for the profile then).
void storeQuartet(double RHS);
int computeStandardModelData();
void setQuartetInfo(const int* v);

} // namespace quartet
