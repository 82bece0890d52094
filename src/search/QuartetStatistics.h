// The statistics file ".stat" of a quartet search and its three small companions ".err",
// ".glob" and ".trace", each named after the current output file name.
#pragma once

#include "search/ModelScan.h"

#include <memory>
#include <string>

// The program's version and build stamp for the header; start-up installs them.
void setStatFileStamp(double version, const char* date, const char* time);
// The version installed there; 0 until then.
double getProgramVersion();

// The files of the current output name that a search of the types given (ended by -1) will write:
// a resumed search appends to those of the earlier one, which must open for appending; a new one,
// or one whose files record a search they are not of, moves plain files aside and writes new
// ones, so only something else in their place (a folder, a dangling link) stops it. False, with a
// report naming the first file that cannot be written, when one cannot.
bool searchFilesWritable(const char* routine, const int* types);
// One search at a time works on an invariant's files: a second process would move the first
// one's files aside under it, or read and append to them while the first one writes. The claim
// is held on ".trace", the one file of the search never moved aside (made empty when absent).
// Null, after a report, when another process holds it.
std::unique_ptr<RunClaim> claimSearchFiles();
// Whether a search that is not new goes on from the files of its name (types: its list, ended by
// -1). It does when the record in their ".stat" holds nothing it contradicts; then ".msol" and
// ".hsol" lose a last line cut short (no newline) here, before they are read or appended to.
// Files that record a search of other settings, or a narrower one, are not its own: it says
// which settings differ and writes new files, as a new search does, moving those aside. Without
// any of ".stat", ".msol" and ".hsol" there is nothing to go on from.
bool resumeFromFiles(const int* types);
// The file as the search left it after its own last change: it must stay in its place while the
// search runs.
void noteSearchFile(const std::string& name);
// False when a file the search began or resumed was removed or replaced while it ran (the folder
// removed, say): that stops the search as a failed write does, after a report, so that it writes
// nothing more and marks nothing finished. Also false after any failed write.
bool searchFilesInPlace();
// Moves an earlier search's files to the first free "_0", "_1", ... and writes the header,
// ending in the unfinished "> " line of the bulk invariant.
void initStatFile();
// Completes the "> " line with the usable boundaries and the invariant's generation data.
void writeMIPFDataToStatFile();
// One line per quartet type with its entries per orientifold; the count check goes to ".err".
void writeStat(int type);
// How a search ended, for its closing text; any other value writes the time line alone.
enum StatFileClosing : int {
    ClosedNonChiral = 1,
    ClosedBoundaryError = 2,
    ClosedTooFewBoundaries = 3,
    ClosedNewSearch = 4,
    ClosedResumedSearch = 5,
    // As a new search, with the two counters of read and accepted solutions.
    ClosedNewSearchWithCounters = 6
};
void closeStatFile(int mode);

// The files of the search take whole texts only (a full disk leaves each as it was), and the
// first write that fails stops the search, with a report naming the file, the error and how to
// resume; nothing is written after it. Each start of a search clears the failure; while it lives
// the files the search begins or resumes are watched (noteSearchFile, searchFilesInPlace).
class SearchFilesInUse {
public:
    SearchFilesInUse();
    ~SearchFilesInUse();
    SearchFilesInUse(const SearchFilesInUse&) = delete;
    SearchFilesInUse& operator=(const SearchFilesInUse&) = delete;
};
bool searchFilesFailed();
// The report of a failed write of the file name; false.
bool searchFileFailed(const std::string& name, int error);
// The name of the search's file with that suffix. While the search watches its files the name
// makes no folder, so that a write after the folder was removed fails instead of making it again.
std::string searchFileName(const char* suffix);
// Text appended to the file of the current output name with that suffix; false after a failure.
bool appendToSearchFile(const char* suffix, const std::string& text);

void writeTadpoleError(const char* txt);
void writeGlobalAnomalyInfo(const char* txt);
void writeTadpoleTrace(const char* txt);
