// Completion of an incomplete boundary set: the linear equations that a missing boundary meets in
// the coefficients of a basis of the complement of the present members, and the integer points
// of their ranges, each tested as a new candidate.
#pragma once

#include "boundary/CrossBoundSets.h"

#include <vector>

// The linear equations in the basis coefficients x of a missing boundary: rows of m real, then m
// imaginary coefficients, with the range of their integer value; room for 10 c m rows.
struct CompletionSystem {
    std::vector<double> CompEq;
    std::vector<int> CompMinima;
    std::vector<int> CompMaxima;
    std::vector<int> CompUsed;
    int CompEqCount = 0;
    int m = 0;
    int limit = 0;
    void start(int size);
    double* row(int k);
};
extern CompletionSystem CompSystem;

// What the completion loop evaluates: the inverted system (m rows of 4m doubles), the pivot
// column of each chosen equation, the columns used, the set completed.
struct ComplEqnInfo {
    double* Eqns;
    int Size;
    int* sweep;
    int* Swept;
    BoundarySet* BS;
};

// 1 when a completion found no orthogonal basis; cleared by "search boundaries".
extern int CompletionImpossible;

// Every set of the list with at least minSize members, last to first.
void attemptCompletion(int minSize, int L, BoundarySet* list);
void attempt_completion(int L, BoundarySet* set);
// Takes the equation written at row CompEqCount into the system, or drops it.
void ProcessCompEq(int m, int isMoebius);
// 1 when the integer points of m chosen equations gave a new candidate.
int SolveCompEq(int m, BoundarySet* set);
int checkComplEqns(int m, int* y, void* data);
// The unchosen equation of smallest range, or -1.
int getNextCompEq(int m);
int CheckCompEqSolution(int m, const double* x);
