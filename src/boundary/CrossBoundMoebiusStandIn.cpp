// Until the Moebius and Klein bottle solver exists, a boundary conjugation yields no solution.
#include "boundary/CrossBoundInternal.h"

int SolveForMoebius(int**, int*, VectorSpace*, IntegerList*, int*, int, int) {
    return 0;
}
