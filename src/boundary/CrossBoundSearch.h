// The entries of the exceptional boundary searches that the commands call: "search boundaries",
// "try boundary", "assemble" and "search NIMrep", with the record of which search, bulk invariant
// and orientifold the shared candidate store belongs to. The stages these entries run have one
// header each, named after the stage.
#pragma once

// What the candidate store holds: 0 nothing, 1 collected with "Orientifold" on, 2 off, 3 NIM
// representation candidates; the bulk generation and orientifold counter it belongs to.
extern int BoundCandUse;
extern int BoundCandMIPF;
extern int BoundCandOrientifold;

// "search boundaries": every diagonal annulus vector with free entries up to maxloop (and their
// absolute maxima), then the assembly and the verdict.
void attemptBoundaries(int maxloop);

// The number of new candidates from the limits ("1,2,0:2,3"), or -1 after a reported error.
int tryBoundary(char* limits);
// One entry of the limits: the text after its comma, or null when it was the last; *failed is
// set when a number cannot be read.
char* getNextLimits(char* text, int* minimum, int* maximum, bool* failed);
void assembleBoundarySet(int distinct);

// "search NIMrep": every NIM-representation of the current invariant with L boundaries, its
// boundary conjugations, and the final table; maxloop caps every scanned annulus entry.
void attemptNIMrep(int MAXLOOP);
