// The standard-model searches' state as other commands prepare it, and what they need of it.
#pragma once

struct SearchData;

// The search data of the current invariant, as the searches and scans read it. Where they cannot
// be set up, null after a refusal that ends a background run with `end` ("Nothing searched",
// "Nothing scanned"); null without a word after a stop, or after an error that failed the command
// already.
SearchData* searchDataOrRefusal(const char* end, const char* routine, int position);

// Prepares the search state without searching: 0, 1 without a search context, 2 (after the
// report) while "Super" is off.
int initSearchMemory();

// The searches run over the orientifold list of the invariant. Without one (an exceptional
// invariant has none) a search covers nothing, which must not be recorded as a search that found
// no standard model: true after the report ("nothing is searched", which ends a background run
// as an error does).
bool refuseWithoutOrientifolds(const SearchData* SD, const char* routine, int position);
