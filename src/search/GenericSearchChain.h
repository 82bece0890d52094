// The brane chain a -> b -> c -> d of the generic search and its hypercharge, on the chain in
// hand.
#pragma once

struct SMinfo;

int findWeakSMBrane(SMinfo& SM);
int findAntiquarkSMBrane(SMinfo& SM);
int findLastSMBrane(SMinfo& SM);
int computeY(SMinfo& SM);
int check_cd_BraneOrdering(SMinfo& SM);
int getTracelessGenerator(SMinfo& SM, int brane, int is1, int is2, int* determined, int* eig,
                          int* mult);
// The first 48 ints of the chain's profile (types to MasslessVectors).
void fillChainProfile(const SMinfo& SM, int* v);
int* interChange_c(const SMinfo& SM);
int* interChange_d(const SMinfo& SM);
// Gathers what the links read of the context's orientifold; called before its colour stacks.
void prepareLinkTables();
// The colour stack a at usable index j is tried and the chain continued from it.
void tryColourStack(SMinfo& SM, int j);
