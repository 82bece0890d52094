// The model database of the generic search: the run's records numbered in the "Models.list" that
// processes sharing an output directory keep together, the ".models" file with each candidate's
// model number and spectrum code, and ".spectra" with a description of each new model. One
// process at a time numbers, holding the lock file of ModelLock.h.
#pragma once

#include "base/FileWrites.h"
#include "search/ModelLock.h"

#include <cstddef>
#include <string>

struct SMinfo;

// The files of one numbering: the database and the lock file of the output directory, and the
// run's output name, to which ".pre_models", ".models" and ".spectra" are appended.
struct ModelDatabaseFiles {
    std::string list;
    std::string lock;
    std::string output;
    // ".pre_models" as the search made it; where its path is empty, only the claims over it tell
    // whether it is still the run's own.
    FileMark preModels;
};
// The files of the current theory, bulk invariant and colour range.
ModelDatabaseFiles currentModelDatabaseFiles();
// The output directory's "Models.list"; unlike the files above, it makes no folder.
std::string currentModelListPath();

// Numbers the run's records in "Models.list" and writes ".models" (for the current files).
// Once the candidates are no longer the run's own (below), nothing is numbered or removed: the
// numbering ends on why, with the files as the other run left them. A stop ends it between two
// models, without ".models". numberModels gives the count of models it added to the database.
void getModelNumbers();
int numberModels(const ModelDatabaseFiles& files);
// Why the run's candidates are no longer its own to number or remove: a claim of the run over
// ".pre_models" was taken (the search's on its model, the numbering's on the database), or the
// name no longer leads to the file the search made (another run's search replaced or removed
// it). Empty while they are its own.
std::string candidatesLostText(const ModelDatabaseFiles& files);
// The model number the last numbering read or gave.
int lastModelNumber();

// The spectrum code of model nr from the profile loaded into SM; the buffer is overwritten by the
// next call.
char* spectrumCode(const SMinfo& SM, int rhs, int nr, int sub1, int sub2, int lastY_nr);
// Loads a record's profile (and, with placement, its stacks, orientifold and particle counts)
// into SM.
void loadRecordIntoSM(SMinfo& SM, const int* record, bool placement);

// Seams for tests; null restores the standard ones: the call that sets and clears the record
// lock, and a call made in place of writing each new database line (it must write the line
// itself).
void setRecordLockCall(RecordLockCall call);
using DatabaseLineWriter = long (*)(int fd, const char* line, std::size_t length);
void setDatabaseLineWriter(DatabaseLineWriter writer);
