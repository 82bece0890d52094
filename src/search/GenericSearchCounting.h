// Quark and lepton counting of the chain in hand, the admissible hypercharges when they are not
// determined, and the check of a counted particle table.
#pragma once

#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"

struct SMinfo;

int computeQuarkAndLeptonCharges(SMinfo& SM);
int countQuarksAndLeptons(SMinfo& SM, int prt);
int computeChargeDegeneracy(SMinfo& SM, VectorSpace* Coefs2, int* unknown, int prt);
int mapVarsToSMData(SMinfo& SM, int ori, int* vars, int* mults);
int checkSpectrum(VectorSpace* spectrum);
// Whether the row's (SU(3), SU(2), 6Y) is a standard-model particle, a mirror of one or a neutral
// singlet: checkSpectrum calls any other an invalid representation.
bool standardModelRepresentation(const int* w);
IntegerList* getChargeList(const SMinfo& SM, int factor, int* dependencies, VectorSpace* Coefs2,
                           int* Norm);
