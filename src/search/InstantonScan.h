// The instanton scan of one model's lines, and the intersections required of an instanton on each
// stack.
#pragma once

struct ChanPatonData;

int InstantonScan(const char* filename, int modelnr);
// inter[0] -1 clears the requirement of stack letter stack ('a' to 'z'); the pair is kept.
void setInstanton(char stack, const int* inter);
// 1 when stack letter stack has a requirement; its pair in inter either way.
int getInstanton(char stack, int* inter);
// No requirement on any stack (as at start-up).
void resetInstantonRequirements();
// The search data and checks of the invariant built for a line: -1 (after a refusal that ends a
// background run with `end`, or a stop) where the data cannot be set up.
int initInstantonScan(const char* end);
// The instanton scan's tadpole analysis: 1 accepts a solution, 0 rejects it.
int analyseGenericSM_with_instantons(ChanPatonData* CPD);
