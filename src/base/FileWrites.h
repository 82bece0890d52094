// Every file the program writes is written here, so that a full disk (or a file-size limit) is
// never a silent loss: each write gives 0 or the error number of its failure, and leaves the file
// whole, holding all of the text or none of it, so that a run resumed once there is room again
// finds only whole records. Files are made with the permissions the umask leaves of read and
// write for everyone, so that a group sharing a folder can write each other's files.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// Appends text to the file, made when absent. On failure the file is cut back to what it held
// before, and a file made here is removed again. A leading "~" is the home folder.
int appendWhole(const std::string& name, std::string_view text);
// The same at the end of a descriptor open for appending that a caller holds (under its lock);
// name is the file's, for reports and the write fault. made: the caller made the file for this
// text, so that restoreFile from a mark of it absent removes it again.
int appendWholeTo(int fd, std::string_view text, const std::string& name, bool made = false);
// The file replaced by one holding text: written beside it under a temporary name, synced and
// renamed into place, so that it is never seen empty or cut. It keeps the permissions it had.
// The temporary is named and its folder tidied as for a stream that replaces (below).
int replaceWhole(const std::string& name, std::string_view text);
// The error of a plain file at the name that this user may not write (EACCES), else 0: what a
// shell's ">" meets there. The writers that stand for one (the copy of "file", the logs) keep
// such a file instead of replacing it, as "file append" is refused it.
int writeDenied(const std::string& name);
// True where a write goes where the name stands and never replaces it: a device or a pipe (a
// link to one), or the file this run's output or errors go to (/dev/stdout under ">> run.log").
bool writtenWhereItStands(const std::string& name);
// A descriptor for writing where the name stands (writtenWhereItStands), held by a caller that
// writes it many times: a device or a pipe opened in place (a pipe without reader waited on), this
// run's own output through a duplicate; -1 with the error in *error.
int openWhereItStands(const std::string& name, int* error);
// Text written whole to such a descriptor; 0 or the error (EPIPE once a pipe's reader has gone).
int writeWhereItStands(int fd, std::string_view text, const std::string& name);
// Text written to an open stream; 0 or the error number. What a failed write left in the file
// is the caller's to remove; a stream of openWhole (below) is given the text at once.
int putText(FILE* f, std::string_view text, const std::string& name);
// The text that the stream given to write receives, collected in memory (no file on disk).
std::string capturedText(const std::function<void(FILE*)>& write);

// A file written as a stream (with fprintf and the like, however long) that is whole or as it
// was when the stream ends:
// - Replace: written beside it under a temporary name ("NAME.part", the process number, "@" and
//   the host's name; a name too long for that keeps as much of its beginning as fits), and
//   renamed over it when the stream is closed; it keeps the permissions it had. The temporaries
//   that killed processes of this host left in its folder are removed when the folder is first
//   used in a run. A name that leads to this run's own output or errors (/dev/stdout, or the file
//   a shell sent them to), or a link to a file that has no name any more, is written in place;
//   one the file system cannot give a file (too long) is refused at the opening (ENAMETOOLONG);
// - Copy: as Replace, for a copy of printed output, under "NAME.copy", the process number, "@"
//   and the host: a killed run's copy stays there, up to its last write, and nothing removes it;
// - Append: added at its end, and cut back to what it held at the opening when a write fails;
// - Create: a file that must not exist yet (a name or a link already there is refused with
//   EEXIST), removed again when a write fails.
// A file that Append or Create made is removed when the stream is discarded or a write fails.
enum class WholeMode { Replace, Append, Create, Copy };
// The stream, or null with the error number in *error. Every write it makes goes through the
// write fault. It ends with closeWhole or discardWhole, never with fclose.
FILE* openWhole(const std::string& name, WholeMode mode, int* error);
// Ends the stream: 0 when the file holds all that was written to it (a replacement then stands
// in place), else the error of the first write that failed, or of the close, with the file left
// as it was at the opening. A whole Copy that cannot be renamed into place (its folder changed
// meanwhile) stays under its temporary name where that still exists, given in *kept (else empty).
int closeWhole(FILE* f, std::string* kept = nullptr);
// Ends the stream leaving the file as it was at the opening.
void discardWhole(FILE* f);
// A stream of openWhole is the running command's: should the user stop the command at a question
// (UndoneAtStop), it is discarded with the rest of what the command holds. One that stays open
// past the command (the output file of "file") is kept from that.
void keepPastStop(FILE* f);
// The name a stream of openWhole was opened with; empty for any other stream.
std::string wholeStreamName(FILE* f);

class UndoneAtStop;
// The stream of openWhole kept by a scope: one that is not closed by close() is discarded.
class WholeFile {
public:
    WholeFile(std::string name, WholeMode mode);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    // Null when the file could not be opened; error() tells why.
    FILE* stream() const { return stream_; }
    const std::string& name() const { return name_; }
    int error() const { return error_; }
    // closeWhole: 0, or the error, which error() then tells too.
    int close();
    void discard();

private:
    std::string name_;
    FILE* stream_ = nullptr;
    int error_ = 0;
    std::unique_ptr<UndoneAtStop> atStop_;
};

// A file as this process left it: which file it is, its length and when its status last changed,
// taken from the file itself (the descriptor it wrote or read it through), never from its name
// afterwards, where another run may have put its own in the meantime. A process that finds the
// same at the name later knows that no other hand wrote, replaced, made or removed it since, and
// may hold what it knows of it instead of reading it again.
struct FileAsLeft {
    std::string path; // as the writer or reader named it
    bool there = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;
};
// The file at path as the status of its descriptor tells it.
FileAsLeft fileAsLeft(const std::string& path, const struct stat& st);
// Nothing at path, as this process found it.
FileAsLeft noFileAt(const std::string& path);
// Whether what stands at its path now is that file, unchanged.
bool stillAsLeft(const FileAsLeft& file);

// The writes of one command to files that are read back together (a table and the records it
// numbers, a record and its description): none of them is put in place before all of them are
// written, so that a write that fails, an error that ends the run, or a run killed on the way
// leaves every one of these files as it was, and running the command again gives what one
// uninterrupted run gives. A replacement is written at once beside its file; an append waits for
// the end of the group. Closing the group checks that every file can be added to or replaced
// (a plain file this user may write, and may rename over in its folder, and not named by the
// unfinished group of another host or user, which only that host and user put back) and syncs the
// replacements; then it records beside the first file what it is about to do, makes the appends
// and renames the replacements into place; a failure on the way puts every file back. In a folder
// where the user may write the files but make none, a group of appends alone is made without the
// record, and one that also replaces a file is refused ("Cannot make files in folder ..."); where
// the file system keeps no locks (said once for the folder), the record is made all the same, and
// whoever meets it tells its writer at work or gone by the writer's number. A group opened while
// another is open joins it: the outermost one closes. A group not closed leaves the files as they
// were; so does the end of the process through exit while a group is open.
class WriteGroup {
public:
    WriteGroup();
    ~WriteGroup();
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;
    // True when every write of the group is in place (a joined group: when none has failed).
    // A failure in putting them in place is reported as reportFailedWrite reports it, with the
    // file that failed, the files left as they were; one that the writer met is its to report.
    bool close(const char* routine);
    // The files that close() put in place, each as it went in (taken from the file this process
    // wrote, not from its name afterwards) under the name it was given to the group; an appended
    // file that grew by another's lines at once is not among them. Null where close() put nothing
    // in place of its own: it failed, or the group joined one open before it, which puts the
    // files in place at its own close.
    const std::vector<FileAsLeft>* placed() const;

private:
    // As the group's end: its files left as they were.
    void release();
    bool open_ = true;
    bool placedHere_ = false;
    std::vector<FileAsLeft> placed_;
    std::unique_ptr<UndoneAtStop> atStop_;
};
// The files that groups of processes of this host and user that were killed while putting them
// in place left in the folder of name, put back as they were before those groups where what
// stands there is what they left (said in a line, with the files not put back): a command that
// reads the files of a group calls it first. Closing a group does it for its own folders. A folder
// is read for this once in a run and watched after, so that a record made there later is found
// at its next use without reading the folder again.
void takeUpKilledGroups(const std::string& name);
// The record of a killed group at name ("NAME.groupN@HOST"), of this user, taken up from any host
// as a run of its writer's host takes it up (its files put back, its second names and the
// temporaries it names removed, said in a line): the way on where that host will not come back,
// once its run is known to be gone. False when it was not taken up, with why in *refusal in one
// line (empty when a stop ended the wait for it).
bool takeUpRecordOf(const std::string& name, std::string* refusal);
// A claim on the files of a command that reads what they hold at its start and writes what it
// goes on from at its end (counts, numbers): while one process, of any host, holds it, another
// waits for it ("Waiting for process N, which holds the record lock on ..."; a stop ends the wait),
// so that two runs at once give what they give one after the other. It is a record lock on
// "NAME_claim" beside the file NAME, an empty file made for the claim and removed when it is let
// go (a link or a file with text there is locked and left); one that a killed process left holds
// nothing and is taken. Where the file system keeps no locks (said once for the folder), the claim
// is the file "NAME_claim" made whole by this process alone (a link, or an exclusive creation),
// naming it by host, number, nonce, process namespace and start time, renewed while it is held and
// removed when it is let go. A claim so made by another process is waited for ("Waiting for process
// N, which holds the claim on ...") while its holder may be at work, and taken at once where it is
// gone: on this host and in this process namespace, no process has its number, or the one that has
// it started after the claim's holder. Of another host or process namespace, where nothing here
// tells, a claim that nobody renewed for ten minutes is named, with its holder, how long it went
// unrenewed and the way on ("take up NAME_claim" once its run is known to be gone), and never
// taken: a background run is refused there, a run at the prompt waits and says so. Text there that
// names no claim is refused, with the way on. A lock-held claim respects such a claim too. Where
// the claim holds without a lock, a group of this process over NAME is refused, before it puts
// anything in place and again before each of its appends and renames, when the claim is no longer
// this process's or NAME changed since the claim was taken or since this process last wrote it.
enum class ClaimWait {
    UntilFree, // a claim held by another process is waited for
    // Refused at once (taken()), and made by name without a lock: the claim of a run whose own
    // lock failed as where the file system keeps none, which says so for the folder.
    Never,
};
namespace filewrites {
struct ClaimSeen;
struct ClaimWatch;
enum class Verdict;
} // namespace filewrites
struct ClaimHolder;
class FilesClaim {
public:
    explicit FilesClaim(const std::string& name, ClaimWait wait = ClaimWait::UntilFree);
    ~FilesClaim();
    FilesClaim(const FilesClaim&) = delete;
    FilesClaim& operator=(const FilesClaim&) = delete;
    // True where the run goes on: the claim is held, by a lock or by its name.
    bool held() const { return fd_ >= 0 || named_; }
    // ClaimWait::Never: another process holds it, and may be at work.
    bool taken() const { return taken_; }
    // Not held because no file can be made in its folder (said by report).
    bool folderRefused() const { return folderRefused_; }
    // A claim not held, nor taken: said, unless a stop ended the wait ("Cannot make files in
    // folder ... (...); nothing done", "File ... cannot be claimed for this run (...); nothing
    // done", or the stale claim that refused it).
    void report(const char* routine) const;

private:
    // As the claim's end: let go, and held no more.
    void release();
    int byName(const std::string& file);
    // What a claim of another process seen at the name comes to: true to try again (taken away,
    // or waited for a second), false where the run ends here (error_ says why).
    bool metAnother(filewrites::Verdict verdict, const filewrites::ClaimSeen& seen,
                    const ClaimHolder& holder, filewrites::ClaimWatch& watch);
    std::string path_;
    ClaimWait wait_;
    int fd_ = -1;
    int error_ = 0;
    std::string why_;  // what stands at the claim's name, where that says more than the error
    std::string said_; // the whole refusal, where it is no failure to claim the name
    bool folderRefused_ = false;
    bool named_ = false;
    bool taken_ = false;
    std::unique_ptr<UndoneAtStop> atStop_;
};
// The claim NAME_claim (the file at name) that a process made without a lock, removed on the
// user's word that its run is gone (said, with its holder and when it was last renewed): the way
// on from a claim no run here can judge. False, with why in *refusal, for an empty (lock-held)
// claim, one of this process, or one whose holder runs on this host by its number and start time.
bool takeUpClaimOf(const std::string& name, std::string* refusal);
// What holds the claim on the files of name that refuses a run, as the refusal names it: a lock
// of the file itself by a process at work (its number where this host lists it), or a claim
// "NAME_claim" made without a lock with its holder, when it was last renewed and the way on
// ("take up NAME_claim" once its run is known to be gone; one not renewed for ten minutes as a
// stale claim refusing a run says it). Only looked at: nothing is taken or
// removed. Empty where nothing refuses it (no claim, this process's own, or one whose holder is
// gone, which the run takes).
std::string refusingClaimText(const std::string& name);
// Each of those claims of the names that refuses, a line each after a newline, then those of the
// claims ahead (below) that are not among them: the run names all that stand in its way at once.
std::string refusingClaimsText(const std::vector<std::string>& names);
// The claims a command goes on to meet after the one it takes first, declared before that one and
// kept while the object lives (a stop at a question lets them go): a refusal by a claim of another
// run then names each of them that refuses the run as well, looked at and never taken, so that a
// run refused by several learns of all of them in one message, not one resubmission at a time.
// Each is a name as refusingClaimText takes it, or a claim kept above these services with the call
// that names it so (empty where it refuses nothing). A stale claim, or text that names no claim,
// refusing a FilesClaim is said with them (report); refusingClaimsText adds them. So is each
// record of an unfinished group of another host or user over the files the command's groups put
// in place (groupFiles), which would refuse its group in turn: only read, nothing taken up or put
// back.
using RefusingClaimLook = std::string (*)(const std::string& path);
struct ClaimAhead {
    std::string name;
    RefusingClaimLook look = nullptr; // null: refusingClaimText
};
class ClaimsAhead {
public:
    explicit ClaimsAhead(std::vector<ClaimAhead> claims, std::vector<std::string> groupFiles = {});
    ~ClaimsAhead();
    ClaimsAhead(const ClaimsAhead&) = delete;
    ClaimsAhead& operator=(const ClaimsAhead&) = delete;
    const std::vector<ClaimAhead>& claims() const { return claims_; }
    const std::vector<std::string>& groupFiles() const { return groupFiles_; }

private:
    void release();
    std::vector<ClaimAhead> claims_;
    std::vector<std::string> groupFiles_;
    std::unique_ptr<UndoneAtStop> atStop_;
};
// The claims ahead that refuse the run but the one at named (said already), a line each after a
// newline; empty where none does.
std::string refusingClaimsAheadText(const std::string& named);
// Where the file system keeps no locks, a run whose claim (FilesClaim) was taken (another run's
// claim at its name, or none there any more) puts nothing more in place over the claimed file and
// the files beside it named after it ("NAME.mipf_data" keeps "NAME.analysed"): every write above,
// a group's and a cut back with restoreFile refuse them with EBUSY, which writeFailureText says as
// the claim that was lost; the claim stays taken for the rest of its command, also where its name
// is free again. The refusal for the file at name, or empty: for writers that change a file in
// place themselves, asked before each change.
std::string claimRefusalAt(const std::string& name);
// A claim kept above these services (the numbering's): while a call is given, it answers for
// each file about to be written or cut back, as an absolute path, with the refusal where that
// claim keeps the file and was taken from this run, else empty; null removes it.
using ClaimLook = std::string (*)(const std::string& path);
void setClaimLook(ClaimLook look);
// A file a holder writes under its claim though it is not named after the file claimed (the
// example files a model scan adds its solutions to in the output folder): from now on the writes
// and cut backs here, and claimRefusalAt, answer for it to the claims over claimed as for claimed
// itself. Named before each write: the file written under another claim later answers to that.
void writtenUnderClaim(const std::string& name, const std::string& claimed);
// Added to or replaced within the open group, 0 or the error number (the group then fails as a
// whole); with no group open the same as appendWhole and replaceWhole.
int appendInGroup(const std::string& name, std::string_view text);
int replaceInGroup(const std::string& name, std::string_view text);

// What a file holds now (its size; -1 when it is absent) and which file it is, so that a write
// that went in can be taken back when a write belonging with it fails.
struct FileMark {
    std::string path;
    long long size = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
FileMark markFile(const std::string& name);
// Whether path still leads to the file marked, to another put there since, or to none.
enum class MarkedFileAt { Same, Replaced, Gone };
MarkedFileAt markedFileAt(const std::string& path, const FileMark& mark);
// The file cut back to the mark, or removed when it was absent then, only while it is as this
// process left it: the same file, changed since the mark by this process's appends alone, made one
// after the other from the mark (with none, a file cut under a claim still this run's). Another
// run's lines since, or a file replaced, are left as they stand (said in a line, errno EBUSY), also
// where this run's claim was taken. False when it is not cut back.
bool restoreFile(const FileMark& mark);
// The file at name removed only where it is still this run's to remove: no claim of this run that
// keeps it was taken (looked at right before, as claimRefusalAt does), and, given made (the file
// as this run made it, markFile), the name still leads to that file and not to one another run
// put there since. 0 when it is gone or was not there; EBUSY where it stays (nothing said), or
// the error of the removal.
int removeOwnFile(const std::string& name, const FileMark* made = nullptr);
// "Could not write file NAME (the error's text)", and "; its output is kept in KEPT" where a copy
// that could not be put in place was kept (closeWhole).
std::string writeFailureText(const std::string& name, int error, const std::string& kept = "");
// A write that failed, reported as the file services report theirs, with writeFailureText (a
// background run ends there), and the running command stopped as a stop stops it, so that
// nothing it does afterwards is taken for done. False, for the caller to return.
bool reportFailedWrite(const char* routine, int position, const std::string& name, int error,
                       const std::string& kept = "");
// True while the command that met a failed write is being stopped: writers that run on until the
// command looks at the stop leave their files as they are, and the one failure is said once.
bool writesStopped();
// The outcome of a write: true for 0, else false after reportFailedWrite.
bool writtenOrReported(const char* routine, const std::string& name, int error);

// Tests make writes fail: the fault is asked before every write of these functions, and before
// each rename that puts a group's replacement in place, with the file's name and gives the error
// number the write fails with (after half of its text is written, as a disk that fills up leaves
// it), 0 for a write that goes ahead; null removes it.
using WriteFault = int (*)(const char* name);
void setWriteFault(WriteFault fault);
// Tests look at each file that a look for leftovers may remove (a temporary, the temporary of a
// group's record) at the moment it has its name, through the call given; null removes it.
using MadeFileLook = void (*)(const char* path);
void setMadeFileLook(MadeFileLook look);
// Tests look at each sync that puts a group's record on the disk before its files change (its
// text, then the folders of its name and of the second names): the call given is made instead of
// fsync with the descriptor, and gives what fsync gives; null removes it.
using SyncCall = int (*)(int fd);
void setSyncCall(SyncCall call);
// Tests look at each rename that puts a replacement in place, of one file or of a group, under a
// claim held without a lock: the call given is made instead of renameat2 with the names and flags
// (0, RENAME_EXCHANGE, RENAME_NOREPLACE), and gives what renameat2 gives; null removes it.
using RenameCall = int (*)(const char* from, const char* to, unsigned flags);
void setRenameCall(RenameCall call);
