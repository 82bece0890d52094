// Candidate records of a generic search run: one per spectrum type, their lines in ".pre_models",
// the printed description of a chain and the commands that rebuild the model.
#pragma once

#include "numeric/Sorting.h"

#include <cstdio>

struct SMinfo;

// Starts a run: counters zeroed, the record collection emptied, candidates to preModels.
void startGenericSearchRun(FILE* preModels);
// A line for ".pre_models"; a write that fails stops the search, its error kept in the run.
// False then, and for every line after it.
bool writePreModels(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A chain's profile: the ints that identify its spectrum type in a run and in the database.
inline constexpr int ProfileSize = 56;
// The records of the run, identified by their first 56 ints (the profile). They are kept
// packed: read a record whole through getGenericSMRecord.
VectorSpace* getGenericSMProfiles();
inline constexpr int GenericSMRecordSize = 86;
// The 86 ints of record r (0-based): 0-55 the profile, 56 the model number, 57 the group's first
// record, 58 the position in the hypercharge group, 59 r + 1, 60-67 the boundaries, 68 ori, 69-73
// equiv0, equiv1, equiv2, equiv1Y, equiv2Y, 74-84 the quark, lepton and singlet counts, 85 the
// first record of the hypercharge group.
void getGenericSMRecord(int r, int* record);
// Sets the model number (position 56) of record r.
void setGenericSMRecordModel(int r, int nr);
int storeSMdata(SMinfo& SM);
void printCPD(const SMinfo& SM, FILE* ofp, int nr, int reason);
// The first and the last line of a description printCPD writes to a file, with the newlines
// around them: ".spectra" is read back by them.
inline constexpr const char* DescriptionOpening =
    "\n--------------- Spectrum analysis ------------------------\n";
inline constexpr const char* DescriptionClosing =
    "\n--------------- End of spectrum analysis -----------------\n\n";
