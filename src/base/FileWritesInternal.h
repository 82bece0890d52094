// What the four files of the write services share, and no other module uses: the temporaries and
// names of this process (FileWrites.cpp), the records of write groups (FileWritesGroups.cpp), the
// claims of this process on its files (FileWritesClaims.cpp) and the take-up of what killed runs
// left (FileWritesTakeUp.cpp).
#pragma once

#include "base/FileWrites.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace filewrites {

// ---- temporaries and names of this process (FileWrites.cpp) ----

extern WriteFault writeFault;
extern RenameCall renameCall;

int writeAll(int fd, std::string_view text);
// The text written whole or not at all at the end of fd, which held before bytes.
int appendChecked(int fd, off_t before, std::string_view text, const std::string& name);
// The file a name stands for; ENOENT for a name below the home folder of a user that does not
// exist.
int pathOf(const std::string& name, std::string* path);
// Which file stands at a name, how long, and when it last changed: a change by anyone else since
// this process last looked shows in one of them (there false: nothing stands there).
struct FileState {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileState& o) const {
        return there == o.there && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileState fileStateOf(const struct stat& st);
FileState fileStateAt(const std::string& path);
// The file a replacement goes to: the one a symbolic link leads to, so that the link stays.
std::string replacedPath(const std::string& path);
// This host's name as the names of temporaries, records and second names carry it.
const std::string& partHost();
// The process a temporary of this host was written by; 0 for any other name.
pid_t partWriter(const std::string& entry);
// Whether this process made the temporary (a number used again names another's).
bool madeHere(const std::filesystem::path& entry);
// EPERM where the sticky bit of path's folder keeps this user from renaming over it, else 0.
int renameRefused(const std::string& path);
// The name beside path of this process's n-th file of a kind: ".KIND", the process number, "_n"
// after the first, "@" and the host.
std::string numberedOwnName(const std::string& path, const char* kind, int n);

// A name beside path for this process, made exclusively by make (a name left by a dead process
// of the same number is taken over); the path, or empty with the error of make.
template <class Make>
std::string ownName(const std::string& path, const char* kind, int* error, Make make) {
    for (int n = 0; n < 100; n++) {
        const std::string name = numberedOwnName(path, kind, n);
        if ((*error = make(name)) != EEXIST)
            return *error == 0 ? name : "";
    }
    return "";
}

// A temporary is held, by a lock that belongs to its open file, until it is in place: a run that
// finds no process of the temporary's number (one of another process namespace on the same host
// numbers its processes apart) still sees that its writer is at work. A group's record is held by
// its own record lock instead, which a hold of the open file would keep it from taking.
enum class Hold { OpenFile, Record };

// Whether the temporary at path is held by its writer.
bool temporaryHeld(const std::string& path);
// A new file beside path, made exclusively under a name of this process and held (the lock of
// hold, whose error *held tells), with the group and the permissions of the file it is to
// replace. The descriptor, or -1 with the error in *error.
int openTemporary(const std::string& path, const char* kind, std::string* part, int* error,
                  Hold hold = Hold::OpenFile, int* held = nullptr);
// The temporary synced, renamed over path while it is still held, and closed; 0 or the error,
// the temporary removed then, unless kept is given: a whole temporary that the rename alone
// failed stays where it still has its name, which *kept then tells. claimed: the claims of this
// process over path are looked at after the sync, and where they are watched the rename is made
// under them (renameUnderClaims).
int putInPlace(int fd, const std::string& part, const std::string& path, int error,
               std::string* kept = nullptr, bool claimed = false);
// The replacement at part (open on fd) renamed over path, where a claim this process holds without
// a lock may have been taken meanwhile: what stood there is kept (its name and the replacement's
// swapped, or, where the file system swaps no names, a link to it made first), taken() looks at
// the claims after the rename, and where one was taken meanwhile what stood there is put back
// (while the replacement still stands there), EBUSY. Anything but a plain file that stood there
// is put back too (EISDIR for a folder, EINVAL else). 0 when the replacement stays in place, what
// it displaced removed; whatever then stands at part is the caller's to remove.
int renameUnderClaims(int fd, const std::string& part, const std::string& path,
                      const std::function<bool()>& taken);
// The length bytes that this process's last write to fd appended at the end of the file at path
// cut off again, while the file is as the write left it (the same file, nothing after the text);
// false where they stay.
bool takeBackAppended(int fd, std::size_t length, const std::string& path);
// The file opened for appending, made when absent unless only a new file will do (*made tells);
// -1 with the error in *error.
int openAtEnd(const std::string& path, bool onlyNew, bool* made, int* error,
              bool* inPlace = nullptr);
// A failure said as the file services say theirs, the running command stopped; false.
bool reportFailure(const char* routine, int position, const std::string& text);

// ---- write groups and their records (FileWritesGroups.cpp) ----

// What a closing group does to one file.
struct GroupStep {
    bool replaces = false;
    std::string path;
    // An appended file's length before and after the append; before is -1 for a file the
    // group makes. Its digest below is that of the text appended (empty in a record of an
    // earlier version).
    long long before = -1;
    long long after = 0;
    // A replaced file: the link that keeps it as it was (empty: there was none) and the
    // replacement that goes in its place, with their inodes on the file's device (original 0:
    // no file); a record of an earlier version tells no inode (known false).
    std::string kept;
    std::string part;
    bool known = false;
    unsigned long long device = 0;
    unsigned long long original = 0;
    unsigned long long replacement = 0;
    // What the replacement holds: its length and digest (empty in a record of an earlier
    // version), which tell it wherever it lies, in a folder copied or mounted again.
    long long length = -1;
    std::string digest;
    // The length of the file it replaces, which its second name keeps (-1: not recorded).
    long long originalLength = -1;
    // While closing: the file appended to, or -1; the replacement, held open until it is in
    // place, or -1; and its name as given, for the reports.
    int fd = -1;
    int partFd = -1;
    std::string name;
    const std::string* text = nullptr;
};

// What a file at a record's name holds.
enum class RecordRead {
    Foreign, // a whole record of another writer: a copy made under another name
    Damaged, // not as its writer wrote it: cut, a line lost, changed or added, unreadable; or
             // naming what no group writes
    Whole,
};

// The steps of the record in folder, with their files found from folder. writer is the one its
// name names ("PID@HOST").
RecordRead readRecord(const std::string& text, const std::string& folder, const std::string& writer,
                      std::vector<GroupStep>& steps, bool* done);
// The process namespace that the writer of a record of this version counted its number in, as
// the record says it; empty for a record that does not.
std::string writerNamespace(const std::string& text);
// Every file a damaged record in folder, of the process writer, may name: each of its lines that
// is no step's head, and the file beside which a second name or a temporary stands.
std::vector<std::string> namesInRecord(const std::string& text, const std::string& folder,
                                       const std::string& writer);
// Whether a damaged record still reads as the lines of one, from its header to an end line, so
// that namesInRecord tells the files it may stand for; one that does not (emptied, zeroed, cut
// before its end line, its line ends changed, any other file at such a name) may stand for any
// file of its folder.
bool namesItsFiles(const std::string& text);

// The folder a path is in, "." for a bare name; the name alone.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// The record this process holds while it puts its group in place: never taken up by it.
struct HeldRecord {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
};
extern HeldRecord heldRecord;
bool heldHere(const struct stat& st);

// The path by which a group knows a file: the file a link leads to, whole.
std::string groupPath(const std::string& path);

// "Cannot make files in folder FOLDER (the error's text)".
std::string newFilesRefusedText(const std::string& folder, int error);
// Whether the error of a file that could not be made says that its folder takes no new file
// from this user, though its files may be written.
bool folderForbidsNewFiles(int error);

// ---- the claims of this process on its files (FileWritesClaims.cpp) ----

// A file this process wrote outside a group: where it holds a claim on it without a lock, what
// stands there now is its own.
void noteWrittenHere(const std::string& path);
// Where a claim this process held without a lock over the file at path (the claimed file, or one
// named after it beside it) was found taken, now or earlier in its command: "This run's claim ...,
// held without a lock, was ..."; empty while every such claim is its own, or none is held.
std::string refusalOver(const std::string& path);
// EBUSY where refusalOver refuses path, else 0: asked before each write that puts text in place
// (FileWrites.cpp, beside those writes).
int claimTaken(const std::string& path);
// Whether any claim is held without a lock, or was found taken: else no write need ask.
bool claimsWatched();
// Where this process holds a claim without a lock on one of paths, the refusal of a group over it
// when the claim is no longer its own, or the claimed file changed since this process last knew
// it (begun: the group has begun to put its files in place); empty when there is none.
std::string claimedFilesChanged(const std::vector<std::string>& paths, bool begun = false);
// The same for the claims alone, not the claimed files: asked after the group's own change.
std::string claimsLost(const std::vector<std::string>& paths, bool begun);
// A claimed file as this process left it: the state of the file it wrote, taken from its
// descriptor (a stat of the name afterwards could find another run's file there).
void noteClaimedFile(const std::string& path, const FileState& left);
// Whether this process holds a claim without a lock; whether one was found taken (claimTakenOver).
bool holdsClaimsByName();
bool claimsFoundTaken();

// ---- the take-up of what killed runs left (FileWritesTakeUp.cpp) ----

// What putting a group's files back did.
struct PutBack {
    enum Outcome {
        AsBefore, // every file as it was before the group
        AsLeft,   // the group was in place whole, and lines were added after it: it stays
        Stuck,    // neither can be had: nothing is changed, and the record stays
    } outcome = AsBefore;
    std::vector<std::string> files;   // the files as the outcome says
    std::vector<std::string> grown;   // with lines another process added after the group's
    std::vector<std::string> notBack; // "PATH (why)": left as they stand
};

// The files of a killed group taken back as one, its second names removed.
PutBack putBack(const std::vector<GroupStep>& steps);

// No folder is looked at while one of these stands: while a look takes up a record, and while a
// group is put in place, whose lengths a take-up would change under it.
extern bool lookHeld;
struct LookHeld {
    bool was = std::exchange(lookHeld, true);
    ~LookHeld() { lookHeld = was; }
};

// The folder of path looked at for what killed runs left there (once in a run, and where
// records are made later).
void lookForLeftoversBeside(const std::string& path);
// Every folder looked at anew at its next use.
void forgetFolders();
// The refusal of a group whose files an unfinished group of another host or user (or one stuck)
// left as they stand; empty when there is none.
std::string othersUnfinished(const std::vector<std::string>& paths);
// Each record of an unfinished group of another host or user over any of paths, said as such a
// refusal says it, a line each after a newline: only looked at, nothing taken up or put back.
std::string othersUnfinishedText(const std::vector<std::string>& paths);

} // namespace filewrites
