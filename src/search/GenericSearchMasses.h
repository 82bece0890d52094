// Masses of U(1) combinations of the chain's stacks: the hypercharge's, the coefficients that keep
// it massless, and the further massless U(1)s.
#pragma once

#include "numeric/Sorting.h"

struct SMinfo;

double computeGenericAbelianMasses(const SMinfo& SM);
// What solveGenericAbelianMasses made of the free hypercharge coefficients.
enum class MasslessHypercharge {
    // Inconsistent conditions, a failed integer conversion or a massive Y.
    Rejected,
    // Every coefficient found and Y massless.
    Complete,
    // Not determined: the conditions left are in Coefs2.
    Underdetermined,
    // Conditions or solution that are no integers.
    NotIntegral
};
MasslessHypercharge solveGenericAbelianMasses(SMinfo& SM, VectorSpace* Coefs, VectorSpace* Coefs2,
                                              int* unknown);
int countMasslessAbelianVectors(SMinfo& SM, int* Sol);
