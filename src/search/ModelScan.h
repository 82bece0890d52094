// The model scan: the lines of a ".models" file solved for a hidden sector one by one and
// recorded in its ".analysed" file, the memory of the cases already analysed, and the building of
// the tensor products the lines name.
#pragma once

#include "base/FileOpening.h"
#include "search/RecordedSearch.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One line of a ".models" or ".analysed" file.
struct ModelLine {
    int nr = 0, code = 0, invariant = 0, ori = 0;
    int labels[4] = {}, mults[4] = {};
    char spectrum[256] = {};
    int status = 0;

    // The fourteen fields of one text line (without its newline): twelve integers, the spectrum
    // code and the status, and nothing else. What is wrong with the line when it is none; empty
    // when it is one.
    std::string parse(std::string_view text);
    // What a line is known by among analysed cases, KeySize ints: model number, tensor product,
    // invariant, orientifold, labels and multiplicities. The same stacks on another invariant
    // are another case (lines of several searches share one ".analysed").
    static constexpr int KeySize = 12;
    void key(int* k) const;
    // The twelve integers before the spectrum code, as a line writes them.
    std::string candidate() const;
    // Among the cases an incomplete ".analysed" file lists.
    bool analysed() const;
};

// A file of model lines read one text line at a time, so that a damaged line (words, a line cut
// short, a field missing or one too many) loses only itself: it is reported with the file and its
// line number and skipped.
class ModelLineReader {
public:
    // routine names the reports (null: damaged lines are skipped silently, where another reader
    // of the file reports them); the file is opened at once. A line longer than any a search
    // writes ends the reading as a read error does, and so does a stop, unless the caller hears
    // stops itself between the lines it takes (stopsHeard false).
    ModelLineReader(const std::string& path, const char* routine, bool stopsHeard = true);
    bool opened() const { return in_.is_open(); }
    // Why it did not open ("is missing", "is a named pipe", ...), or why the reading ended early
    // ("has a line longer than 65536 bytes (line 3)").
    const std::string& why() const { return in_.why(); }
    // The next model line; false at the end of the file or after a read error.
    bool next(ModelLine& line);
    // The end of the file was reached (not a read error).
    bool readToEnd() const { return atEnd_; }
    // A stop ended the reading.
    bool stopped() const { return in_.stopped(); }
    // A line longer than any a search writes ended the reading.
    bool longLine() const { return in_.tooLong(); }
    // The byte at which the line next() reads next begins; after a long line ended the reading,
    // that line.
    long long lineStart() const { return start_; }
    // The number of the line next() gave last.
    int lineNumber() const { return number_; }
    // Whether the last line that is not empty is an end line (model number -1): only a last line
    // marks a file complete.
    bool endsWithEndLine() const { return lastIsEnd_; }
    // The number of the last end line read, 0 for none.
    int lastEndLine() const { return endLine_; }
    // Whether the file ends with the end line of a search cut at its candidate limit.
    bool endsCut() const { return lastIsEnd_ && endStatus_ == CutSearchStatus; }
    // The status of the end line of a search that stopped at "SM_search maxconf" candidates.
    static constexpr int CutSearchStatus = 0;

private:
    FileReader in_;
    std::string path_;
    const char* routine_;
    int number_ = 0, endLine_ = 0, endStatus_ = 0;
    long long start_ = 0;
    bool atEnd_ = false, lastIsEnd_ = false;
};

// The tensor-product code and bulk invariant a scan built last, kept across its calls. They
// count only while the theory and invariant built are still current, and were built under the
// settings in force for the line (its record's): other commands may build others between two
// scans, and a requirement set since would not be the built invariant's.
class ScanMemory {
public:
    int code = -1;
    int invariant = -1;
    // At the start of a scan: forgets what is no longer current.
    void forgetStale();
    // With the record of a line in force: forgets what was built under other settings.
    void forgetBuiltUnderOthers();
    // What is built now was built under the settings in force.
    void builtUnderNow();
    // At its end, when only the scan itself changed the theory: what is current now is its own.
    void remember();

private:
    int theory = -1, bulk = -1;
    // The settings the product and invariant were built under, and of them those that the
    // build and the collection of the invariants read.
    std::string settings, numbering;
};

// One process at a time works on a run's files: a search on its ".mipf_data", a scan on its
// input. The claim is a lock of the open file (not of the process, so that the file may be opened
// and closed elsewhere meanwhile) and ends with the object or the process. It needs only to read
// the file, so that a read-only file, or another user's in a shared folder, is claimed as well.
// Where the file system keeps no locks, the run claims by name as a filter does (FilesClaim), on
// "NAME_claim" beside the file (on the file itself where it is such a claim file, made for the
// claim alone), and refuses a second run at once as the lock does; where no file can be made in
// the folder it goes on unclaimed there, said once for the folder.
class FilesClaim;
class UndoneAtStop;
class RunClaim {
public:
    // create: the file is made when absent; dropUnused: the file, when it is still empty as the
    // claim ends, is removed (nothing was written under it, or under a claim a killed process
    // left).
    RunClaim(const std::string& path, bool create, bool dropUnused = false);
    ~RunClaim();
    RunClaim(const RunClaim&) = delete;
    RunClaim& operator=(const RunClaim&) = delete;
    // True when this process holds the file (or works unclaimed: a folder without locks where it
    // can make no claim).
    bool free() const;
    // Another process holds the file.
    bool taken() const { return taken_; }
    // Neither: the file could not be opened or claimed (another run's claim not renewed for ten
    // minutes, too); reported in the name of routine, and named by end in a background run's last
    // line, as what reportNotDone says is.
    void reportFailure(const char* end, const char* routine, int position) const;
    // With dropUnused, the file removed when it is empty: as the claim ends, or the process.
    void dropIfUnused();

private:
    void claim(bool create);
    // The file opened and locked; false when it cannot be opened or claimed.
    bool openAndLock(bool create);
    // Where the lock fails so: the claim by name (made: the file was made here just now).
    bool claimByName(bool made);
    // As the claim's end: let go, and held no more.
    void release();
    // The file open on fd_ removed where it is still empty and still at its name.
    void removeIfEmpty();
    std::string path_;
    int fd_ = -1;
    bool taken_ = false, dropUnused_ = false;
    int error_ = 0;
    std::unique_ptr<FilesClaim> named_;
    std::unique_ptr<UndoneAtStop> atStop_;
};


// The claim on the files of a scan named after its data file (the Hodge-number and
// invariant-data scans), held on the data file's name with "_claim" appended: the data file
// itself is moved aside with the run's other files when it was begun with other settings. Made
// empty when absent and removed at the end. Null, after a report in the name of routine, when
// another process holds it or it cannot be taken.
std::unique_ptr<RunClaim> claimDataFileRun(const std::string& dataFile, const char* routine);

// How a model scan ended. A stopped scan (Ctrl-C, or a question answered "No") wrote no result for
// the line it was at and no end line, and kept its input: run again, it resumes at that line.
struct ScanOutcome {
    enum Status { Complete, Partial, Stopped, Ended, Failed };
    // Complete: read to the end of the input, and for a ".models" input its results completed
    // with the end line (a plain file completes no results file). Partial: the lines of one model
    // number scanned, the input not read to its end, or a ".models" input without its end line.
    // Ended: refused or broken off before or at a theory it could not build. Failed: a write
    // failed (reported, with the way to resume); nothing after it was written.
    Status status = Ended;
    // The input line and model number a stopped scan stopped at; 0 when it stopped while it built
    // a theory, before it knew whether the line is analysed.
    int line = 0, model = 0;
    std::string input, results;
    // The input was gone, its results complete: only the theory of their last line was built.
    bool completedBefore = false;
    bool stopped() const { return status == Stopped; }
};

// Scans the lines of model `model` of the file, or every line without one.
ScanOutcome ModelScan(const char* filename, std::optional<int> model, int generate_model);
// The results of a ".models" input that is gone and whose ".analysed" is complete (a scan that
// completes its results removes its input): the ".analysed", which holds the input's model lines.
// Empty when the input is there, has another name, or its results are not complete.
std::string completedResultsOf(const std::string& input);
// The scanned file no longer exists (removed while the scan ran, with its folder, say).
bool inputGone(const ScanOutcome& outcome);
// Says that a scan stopped, where, and how to resume: "command" is the command interrupted, as
// the interpreter names it, and "resume" the way to go on; for an input that is gone, that
// nothing is left to resume from.
void reportStoppedScan(const ScanOutcome& outcome, const char* command, const std::string& resume);
// The step that solves one line for the model scan, giving the line's status; null restores the
// tadpole solver. The benchmark measures the scan's own work per line with a step of its own.
using ModelSolver = int (*)(const ModelLine& line);
void setModelSolver(ModelSolver step);
// The scan's own step: a hidden sector for the line's stacks by the tadpole solver. Its status,
// or TadpoleSolveStopped when a stop came while it ran (what it found is then partial).
int solveModelLine(const ModelLine& line);
// The line's orientifold, boundary labels and multiplicities exist in the current invariant
// (stacks after a may be absent, -1, from the first absent one on); otherwise the refusal is
// reported in the name of routine. Both scans ask it before they read a line's stacks.
bool modelLineFitsTheory(const ModelLine& line, const char* routine);
// The line names a tensor product of the table of minimal-model products and an invariant
// number; otherwise the refusal is reported in the name of routine. Both scans ask it before
// they build what the line names.
bool modelLineNamesTheory(const ModelLine& line, const char* routine);
// A line of an invariant without a number (-1 in its third field), which a scan cannot build:
// refused in the name of routine, nothing scanned; false then.
bool lineOfNumberedInvariant(const ModelLine& l, const std::string& input, const char* routine);
// The record of the search whose lines a ".models" input holds, where it is there; else words
// that name it.
std::string invariantRecordOf(const std::string& input);
// The refusal of a line whose tensor product has no such invariant.
void refuseAbsentInvariant(const ModelLine& line, const char* routine);
// The tadpole budget the line's n fixed stacks leave, when they already exceed it: that is the
// line's result (no solution), said in its status line. False when there is room.
bool fixedStacksExceedBound(int ori, int n, const int* labels, const int* mults);
// Whether the lines of input (a ".models" file, or the ".analysed" of results) are candidates of
// the search whose record of settings stands beside results, with that record in force (inForce)
// and the theory and invariant of `line` built: of the settings that decide which candidates a
// search finds and on which invariant, what no record sets (what the invariant is) and differs or
// is not named, and a value of the record that could not be put in force, refuse them in the name
// of routine, in one line naming the settings both ways and what to do, and give false.
bool linesOfRecordedSearch(const std::string& input, const std::string& results,
                           const ModelLine& line, const RecordInForce& inForce,
                           const char* routine);
// The record of a line's search holds the ".settings" beside `results` (those of a ".models"
// input, or the ".analysed" its completed scan left): the search's own, whose lines the input
// holds, compared whole by linesOfRecordedSearch. Another search's lines among them, or lines
// written by hand, have their record elsewhere or none, and that ".settings" is the scan's own.
bool recordBesideResults(const RecordedSearch& search, const std::string& results);
// "Building CY N", and the product of code cy built under the record in force.
int BuildCY(int cy, const RecordInForce& inForce);
// The record of the invariant of the line a scan is at, in force while the scan reads lines of
// that invariant; the user's settings are back once it goes.
struct LineRecord {
    std::unique_ptr<RecordInForce> inForce;
    int code = -1, invariant = -1;
};
// The record of the line's invariant put in force in `held`, where another is, and the line's
// product built under it with `build` (which prints what the reader says of it and builds with
// BuildCY) where `memory` holds none or one built under other settings: the record of the input
// of the same name where there is one, known before anything is built, else, once the product is
// built, one of the invariant beside the input or in the output folder, under which the product
// is built again where it was built under others. False when a build failed or a stop came.
bool recordedProductOfLine(LineRecord& held, ScanMemory& memory, const ModelLine& line,
                           const std::string& input, const std::function<bool()>& build);
// 1 when the key of a line (ModelLine::key) is among the
// cases an incomplete ".analysed" file lists.
int isAlreadyAnalysed(const int* key);
// A case just written to the ".analysed" file the memory was read from: not to be solved again.
void rememberAnalysedCase(const int* key);
// The memory of analysed cases emptied, for a scan of another ".analysed" file.
void forgetAnalysedCases();
