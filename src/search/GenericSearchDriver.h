// The driver of the generic standard-model search: start-up binding, the loop over orientifolds
// and colour stacks, the preparation of its files, and the entry from the tachyon analysis.
#pragma once

#include "numeric/VectorUtility.h"
#include "search/GenericSearchContext.h"

#include <cstdio>

void initializeSearchSM();
int FindSM(IntegerList* ORI);
int findTachyonFreeSM(int mode);
// The context of the current bulk invariant on orientifold list entry ori made current, as a
// search binds it (for checks of the theory's own context); null without a search context.
GenericSearchContext* bindGenericSearchTheory(int ori, bool susy);
void setFirstBoundary(int a);
void setLastBoundary(int a);
// Prepares a search or scan: 1 to search, 0 nothing to do (after the report),
// ModelsFileComplete when a complete ".models" is there to be scanned.
// analysedFile names the ".analysed" file whose cases are read; null for the current output
// name's. A scan names its own: ".none" and ".models" are then those beside it.
int initGenericSearchMemory(int MaxBnd, const char* analysedFile = nullptr);
// The ".pre_models" and ".models" of an earlier search of the current output name removed or
// moved aside, before a search writes its own; an incomplete ".analysed" stays, to go on with.
void moveOldRunFiles();
inline constexpr int ModelsFileComplete = -15;
// 1 when the file ends with its end line; a file of a search cut at its candidate limit is
// complete only when cutIsComplete (for a scan, which reads the whole of it). A ".analysed" whose
// reading a line longer than any a search writes ended is cut before that line, so that the
// results appended next are read back; -1 after the report of a cut that failed.
int checkModelFileCompletion(const char* filename, bool cutIsComplete = false);
// The commands of ".mipf_data" that rebuild the current model.
void writeModelData(FILE* ofp);
// Runs the chain from every colour stack of usable indices first..last-1 on the current context;
// 1 when the candidate limit left chains untried (the abort line written), 0 otherwise.
int searchOrientifold(int first, int last);
// The charge table of the bulk invariant's simple currents on the Nbnd labels.
void checkSMBoundarySymmetries(int Nbnd, int* vars);
// The current model's name as "build cy" set it, written by writeModelData; installed by the
// command layer.
using CurrentCYPrinter = void (*)(FILE* stream);
void setCurrentCYPrinter(CurrentCYPrinter printer);
