// The temporaries and the replacement of one file: every write of the program made whole or not at
// all (appends cut back, replacements written beside their file and renamed over it), streams
// written so, and the failed write reported and stopping its command.
#include "base/FileWritesInternal.h"

#include "base/Digest.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace filewrites {

WriteFault writeFault = nullptr;
MadeFileLook madeFileLook = nullptr;
// A failed write stopped the running command.
bool stoppedByFailure = false;

// The text a write is to put in, and the error it is to fail with after that: a fault given by
// a test lets only the first half through.
std::string_view faultedPart(std::string_view text, const std::string& name, int* error) {
    *error = writeFault ? writeFault(name.c_str()) : 0;
    return *error == 0 ? text : text.substr(0, text.size() / 2);
}

int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The text written whole or not at all at the end of fd, which held before bytes.
int appendChecked(int fd, off_t before, std::string_view text, const std::string& name) {
    int fault = 0;
    const std::string_view part = faultedPart(text, name, &fault);
    int error = writeAll(fd, part);
    if (error == 0)
        error = fault;
    // Should the cut fail for another reason, the write is reported failed all the same.
    while (error != 0 && ftruncate(fd, before) != 0 && errno == EINTR) {
    }
    return error;
}

int claimTaken(const std::string& path) {
    return refusalOver(path).empty() ? 0 : EBUSY;
}

// Whether fd is still the file at path, with its length in *size: another run may have put
// another file there meanwhile.
bool stillAt(int fd, const std::string& path, off_t* size) {
    struct stat held {
    }, named{};
    if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
        return false;
    *size = held.st_size;
    return true;
}

// A file made for a text that failed goes again only while it is as made: another run that took
// the claim meanwhile may have written it.
bool stillEmpty(int fd, const std::string& path) {
    off_t size = 0;
    return stillAt(fd, path, &size) && size == 0;
}

// The text appended at the end of fd, which held before bytes, while every claim of this run over
// path is its own: looked at before the write, and again after it, since a run stopped between the
// look and the write finds its claim taken only then: its text is taken back while the file is as
// the write left it (the same file, nothing after the text), and stays where another run wrote
// after it. 0 or the error (EBUSY for a claim taken); *kept tells that the text stayed.
int appendWhileClaimed(int fd, off_t before, std::string_view text, const std::string& path,
                       const std::string& name, bool* kept) {
    *kept = false;
    if (const int taken = claimTaken(path))
        return taken;
    if (const int error = appendChecked(fd, before, text, name))
        return error;
    const int taken = claimTaken(path);
    if (taken == 0)
        return 0;
    *kept = !takeBackAppended(fd, text.size(), path);
    return taken;
}

bool takeBackAppended(int fd, std::size_t length, const std::string& path) {
    // The text went in at the end as it stood at the write, which another run may have moved
    // since the descriptor was opened (a run stopped in between): where it ends tells where it is.
    const off_t end = lseek(fd, 0, SEEK_CUR);
    const off_t start = end - static_cast<off_t>(length);
    off_t size = 0;
    const bool asLeft = start >= 0 && stillAt(fd, path, &size) && size == end;
    return asLeft && ftruncate(fd, start) == 0;
}

FileState fileStateOf(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

FileState fileStateAt(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? fileStateOf(st) : FileState{};
}

// The files marked to be cut back: as this process left them, and the length from which its
// appends went on one after the other (-1: from its making) since it last found another's change.
struct Watched {
    FileState left;
    long long from = -1;
};
std::map<std::string, Watched>& watchedFiles() {
    static std::map<std::string, Watched> watched;
    return watched;
}

// A marked file that this process appended to: before as it stood just before, after as the
// append left it.
void noteOwnAppend(const std::string& path, const FileState& before, const FileState& after) {
    const auto at = watchedFiles().find(path);
    if (at == watchedFiles().end())
        return;
    if (!(at->second.left == before))
        at->second.from = before.there ? before.size : -1;
    at->second.left = after;
}

// A marked file as it stands before this process appends to fd, for noteOwnAppend after; none
// for a file not marked, or made for the text.
FileState beforeOwnAppend(int fd, const std::string& path, bool made) {
    struct stat st {};
    return watchedFiles().contains(path) && !made && fstat(fd, &st) == 0 ? fileStateOf(st)
                                                                         : FileState{};
}

// The file a name stands for; ENOENT for a name below the home folder of a user that does not
// exist, which would otherwise be written below a folder "~user" in the working folder.
int pathOf(const std::string& name, std::string* path) {
    if (!unknownUserOf(name.c_str()).empty())
        return ENOENT;
    *path = convertFileName(name.c_str());
    return 0;
}

// The file a replacement goes to: the one a symbolic link leads to, so that the link stays.
std::string replacedPath(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::vector<char> target(PATH_MAX + 1);
    return realpath(path.c_str(), target.data()) ? std::string(target.data()) : path;
}

// A temporary names its process and host ("NAME.partPID@HOST", or "NAME.partPID_N@HOST" for the
// N-th of the same file at once), so that one left by a process that was killed can be told from
// one still being written, in a folder that processes on other hosts share. A copy of printed
// output is named "NAME.copyPID@HOST": it may be all that is left of a killed run's output, and
// no clean-up touches it.
const std::string& partHost() {
    static const std::string host = getCurrentHostName();
    return host;
}

// The process of this host that wrote a file named in form ("NAME.KIND", the process number,
// "@" and the host); 0 for any other name.
pid_t writerOf(const std::string& entry, const std::regex& form) {
    const std::string tail = "@" + partHost();
    std::smatch match;
    const std::string rest = entry.substr(0, entry.size() - std::min(tail.size(), entry.size()));
    if (!entry.ends_with(tail) || !std::regex_match(rest, match, form))
        return 0;
    return static_cast<pid_t>(std::stol(match[2].str()));
}

// The process a temporary of this host was written by; 0 for any other name.
pid_t partWriter(const std::string& entry) {
    static const std::regex form(R"((.+)\.part([0-9]{1,9})(_[0-9]+)?)");
    return writerOf(entry, form);
}

// The temporaries this process made (name in its folder, device and inode: an inode of one
// removed since is used again): one under its number that it did not make was left by a killed
// process that had the same number (numbers come back, and a container numbers its processes
// anew).
using MadeTemporary = std::tuple<std::string, dev_t, ino_t>;
std::set<MadeTemporary>& temporariesMadeHere() {
    static std::set<MadeTemporary> made;
    return made;
}

MadeTemporary temporaryOf(const std::filesystem::path& entry, const struct stat& st) {
    return {entry.filename().string(), st.st_dev, st.st_ino};
}

bool madeHere(const std::filesystem::path& entry) {
    struct stat st {};
    return lstat(entry.c_str(), &st) == 0 && temporariesMadeHere().count(temporaryOf(entry, st));
}

// The longest name of an entry of folder, and the room left for one within the longest path.
std::size_t entryNameLimit(const std::string& folder) {
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const long room = PATH_MAX - 2 - static_cast<long>(folder.size());
    return static_cast<std::size_t>(std::max(0L, std::min(limit > 0 ? limit : NAME_MAX, room)));
}

// The temporary of path with the given tail: a name too long for its folder with the tail keeps
// as much of its beginning as fits, cut between two characters, so that a temporary fits
// wherever its file fits.
std::string temporaryPath(const std::string& path, const std::string& tail) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t limit = entryNameLimit(folder);
    if (name.size() + tail.size() > limit && limit > tail.size()) {
        std::size_t keep = limit - tail.size();
        // Not within a character of several bytes (a byte 10xxxxxx continues one).
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name.resize(keep);
    }
    return (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + name + tail;
}

// Whether the rename over path will be refused: in a folder with the sticky bit (a shared /tmp,
// a group folder with +t) only the owner of a file, or of the folder, may rename over it. EPERM
// then, else 0.
int renameRefused(const std::string& path) {
    struct stat file {
    }, folder{};
    if (geteuid() == 0 || lstat(path.c_str(), &file) != 0 || file.st_uid == geteuid())
        return 0;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    if (stat(dir.c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX) ||
        folder.st_uid == geteuid())
        return 0;
    return EPERM;
}

// ENAMETOOLONG where the file system cannot give a file this name (the whole path, or its last
// part in its folder, too long), else 0: the temporary beside it takes a name that fits, and
// only the rename at the close would find it.
int nameRefused(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return ENAMETOOLONG;
    const std::filesystem::path p(path);
    const std::string folder = p.parent_path().string();
    const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return most > 0 && p.filename().string().size() > static_cast<std::size_t>(most) ? ENAMETOOLONG
                                                                                     : 0;
}

// Why a single file at path cannot be replaced, found before anything is written: anything but a
// plain file (EISDIR for a folder, EINVAL for any other kind), or a file whose rename would be
// refused; 0 when it can. (A group of files checks its own when it is put in place.)
int replacementRefused(const std::string& path) {
    if (const FileStanding at = standingAt(path); at.foreign())
        return at.kind == FileStanding::Folder ? EISDIR : EINVAL;
    if (const int error = nameRefused(path))
        return error;
    return renameRefused(path);
}

// The name beside path of this process's n-th file of a kind: ".KIND", the process number, "_n"
// after the first, "@" and the host.
std::string numberedOwnName(const std::string& path, const char* kind, int n) {
    std::string base = std::string(".") + kind + std::to_string(getpid());
    if (n > 0)
        base += "_" + std::to_string(n);
    return temporaryPath(path, base + "@" + partHost());
}

// The lock of a new file of this process, named name; 0, or the error. A file system without
// locks has it unheld, said once for its folder: its name tells its writer.
int holdNew(int fd, Hold hold, const std::string& name) {
    const int error =
        hold == Hold::Record ? waitForRecordLock(fd, F_WRLCK, name) : setOpenFileLock(fd, F_WRLCK);
    if (locksMissing(error))
        sayLocksMissing(name, error, WithoutLocks::ByName);
    return error;
}

// Whether the temporary at path is held by its writer (holdNew).
bool temporaryHeld(const std::string& path) {
    const int fd = openFileToRead(path, nullptr, ReadOpen::NotALink);
    if (fd < 0)
        return false;
    const bool held = openFileLockInTheWay(fd, F_WRLCK);
    close(fd);
    return held;
}

// A new file beside path, held before it has a name: made without one, locked, and linked under a
// name of this process; -1 where the file system makes no file without a name (or no link to it),
// *error telling the error of a name that could not be had.
int heldBeforeNamed(const std::string& path, const char* kind, Hold hold, std::string* part,
                    int* error, int* held) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    int unnamed = 0;
    const int fd = openUnnamedFile(folder.empty() ? "." : folder, &unnamed);
    if (fd < 0)
        return -1;
    *held = holdNew(fd, hold, path);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    *part = ownName(path, kind, error, [&self](const std::string& name) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    });
    if (!part->empty())
        return fd;
    close(fd);
    return -1;
}

// A new file beside path, made exclusively under a name of this process and held (the lock of
// hold, whose error *held tells), with the group and the permissions of the file it is to
// replace, so that a replacement never narrows who may write it. It is held before anyone can
// find it where the file system makes a file without a name (a look for leftovers elsewhere would
// take one found unheld for a dead process's), else at once after it is made. The descriptor, or
// -1 with the error in *error.
int openTemporary(const std::string& path, const char* kind, std::string* part, int* error,
                  Hold hold, int* held) {
    lookForLeftoversBeside(path);
    int holdError = 0;
    int fd = heldBeforeNamed(path, kind, hold, part, error, &holdError);
    if (fd < 0) {
        *part = ownName(path, kind, error, [&fd](const std::string& name) {
            int made = 0;
            fd = openFileToWrite(name, WriteOpen::New, &made);
            return made;
        });
        if (fd < 0)
            return -1;
        if (madeFileLook)
            madeFileLook(part->c_str());
        holdError = holdNew(fd, hold, *part);
    } else if (madeFileLook) {
        madeFileLook(part->c_str());
    }
    if (held)
        *held = holdError;
    struct stat st {};
    if (fstat(fd, &st) == 0)
        temporariesMadeHere().insert(temporaryOf(*part, st));
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Not a member of that group: the folder's group stays, as for a file made anew.
        [[maybe_unused]] const int grouped = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        fchmod(fd, st.st_mode & 0777);
    }
    return fd;
}

// ---- replacements under a claim held without a lock ----

RenameCall renameCall = nullptr;

// renameat2, or the call a test looks through; 0 or the error.
int renamed(const std::string& from, const std::string& to, unsigned flags) {
    const int done = renameCall ? renameCall(from.c_str(), to.c_str(), flags)
                                : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
    return done == 0 ? 0 : errno;
}

// A rename that swaps two names, or makes one only where none stands, refused by the file system
// (the network file systems) or the kernel.
bool flagsRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Where a replacement put the file it displaced until the look after it tells whether it goes.
struct Displaced {
    std::string at;       // its name now; empty where nothing stood there
    bool swapped = false; // at is the temporary's name: the two names were swapped
};

// The replacement at part renamed over path where the file system swaps no names: what stands
// there linked to a name of this process first (a file put there between the link and the rename
// goes with the rename).
int renameAside(const std::string& part, const std::string& path, Displaced* displaced) {
    int error = 0;
    std::string aside = ownName(path, "part", &error, [&path](const std::string& name) {
        return link(path.c_str(), name.c_str()) == 0 ? 0 : errno;
    });
    struct stat st {};
    if (aside.empty() && error != ENOENT)
        return error == EPERM && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR
                                                                                      : error;
    if (!aside.empty() && (lstat(aside.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
        unlink(aside.c_str());
        return EINVAL;
    }
    if ((error = renamed(part, path, 0)) != 0) {
        if (!aside.empty())
            unlink(aside.c_str());
        return error;
    }
    *displaced = {std::move(aside), false};
    return 0;
}

// The replacement at part renamed over path, what stood there kept (*displaced): swapped into
// part's name, or renamed in where nothing stands; 0 or the error.
int renameKeeping(const std::string& part, const std::string& path, Displaced* displaced) {
    for (int attempt = 0; attempt < 3; attempt++) {
        int error = renamed(part, path, RENAME_EXCHANGE);
        if (error == 0) {
            *displaced = {part, true};
            return 0;
        }
        if (error == ENOENT) {
            error = renamed(part, path, RENAME_NOREPLACE);
            if (error == 0) {
                *displaced = {};
                return 0;
            }
            // Made there meanwhile: swapped after all.
            if (error == EEXIST)
                continue;
        }
        return flagsRefused(error) ? renameAside(part, path, displaced) : error;
    }
    return EAGAIN;
}

// What stood at path put back where the replacement of fd still stands there (another run may have
// put its own since): the replacement then at part's name where the two were swapped, else
// removed; what was kept aside is removed where it is not put back.
void putDisplacedBack(int fd, const std::string& part, const std::string& path,
                      const Displaced& displaced) {
    struct stat ours {
    }, named{};
    const bool stands = fstat(fd, &ours) == 0 && lstat(path.c_str(), &named) == 0 &&
                        ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
    if (stands && displaced.at.empty())
        unlink(path.c_str());
    else if (stands)
        renamed(displaced.swapped ? part : displaced.at, path,
                displaced.swapped ? RENAME_EXCHANGE : 0);
    if (!displaced.swapped && !displaced.at.empty())
        unlink(displaced.at.c_str());
}

int renameUnderClaims(int fd, const std::string& part, const std::string& path,
                      const std::function<bool()>& taken) {
    Displaced displaced;
    int error = renameKeeping(part, path, &displaced);
    if (error != 0)
        return error;
    // Only a plain file is replaced: anything else made there since the file was looked at goes
    // back.
    struct stat st {};
    if (displaced.swapped && lstat(part.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (taken())
        error = EBUSY;
    if (error != 0) {
        putDisplacedBack(fd, part, path, displaced);
        return error;
    }
    if (!displaced.at.empty())
        unlink(displaced.at.c_str());
    return 0;
}

// The temporary synced, renamed over path while it is still held, and closed; 0 or the error,
// the temporary removed then. Once synced, what the close could still report is in place. Under
// claims, everything slow is done before the last look at them, the rename follows it at once, and
// it is looked at again after it (renameUnderClaims): a run stopped anywhere on the way puts
// nothing in place over the files of a run that took its claim meanwhile.
int putInPlace(int fd, const std::string& part, const std::string& path, int error,
               std::string* kept, bool claimed) {
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (error == 0 && claimed)
        error = claimTaken(path);
    bool whole = false;
    if (error == 0 && claimed && claimsWatched()) {
        error = renameUnderClaims(fd, part, path, [&path] { return claimTaken(path) != 0; });
    } else if (error == 0 && std::rename(part.c_str(), path.c_str()) != 0) {
        error = errno;
        whole = true;
    }
    struct stat st {};
    // A whole copy may be all there is of its output: it stays where it still has its name.
    if (whole && kept && fstat(fd, &st) == 0 && st.st_nlink > 0)
        *kept = part;
    else if (error != 0)
        unlink(part.c_str());
    close(fd);
    return error;
}

// ---- streams ----

bool replaces(WholeMode mode) {
    return mode == WholeMode::Replace || mode == WholeMode::Copy;
}

struct WholeStream {
    std::string name; // as given: for the write fault
    std::string path; // the file
    std::string part; // the temporary of a replacement
    WholeMode mode = WholeMode::Replace;
    int fd = -1;
    off_t start = 0; // what an appended file held at the opening
    bool made = false;
    bool inPlace = false; // a device or a pipe, written where it stands
    bool discarded = false;
    int error = 0;  // of the first write that failed
    FileState left; // an appended or made file as its last write left it
    int* closedWith = nullptr;
    std::string* keptWith = nullptr;
    // Discarded should the user stop the command that writes it at a question.
    std::unique_ptr<UndoneAtStop> atStop;
};

// A stream discarded at a stop: what the command printed into it goes nowhere until the prompt
// puts the output back as the line began.
void discardAtStop(FILE* f) {
    if (f && getOutputFile() == f)
        swapOutputFile(nullptr);
    discardWhole(f);
}

// The streams open, for closeWhole and discardWhole to find what they end.
std::vector<std::pair<FILE*, WholeStream*>> openStreams;

// The process ends through exit with streams still open (a background run that ends on an
// error): their files are left as they were, no temporary beside them. Streams to be kept are
// closed before, by handlers registered later (the output file of "file").
void discardOpenStreams() {
    while (!openStreams.empty())
        discardWhole(openStreams.back().first);
}

WholeStream* streamOf(FILE* f) {
    const auto at = std::find_if(openStreams.begin(), openStreams.end(),
                                 [f](const auto& entry) { return entry.first == f; });
    return at == openStreams.end() ? nullptr : at->second;
}

ssize_t streamWrite(void* cookie, const char* data, std::size_t size) {
    auto* s = static_cast<WholeStream*>(cookie);
    if (s->discarded)
        return static_cast<ssize_t>(size);
    if (s->error == 0 && !replaces(s->mode) && !s->inPlace)
        s->error = claimTaken(s->path);
    if (s->error == 0) {
        int fault = 0;
        const std::string_view part = faultedPart({data, size}, s->name, &fault);
        s->error = writeAll(s->fd, part);
        if (s->error == 0)
            s->error = fault;
        if (struct stat st{}; !replaces(s->mode) && fstat(s->fd, &st) == 0)
            s->left = fileStateOf(st);
    }
    if (s->error == 0)
        return static_cast<ssize_t>(size);
    errno = s->error;
    return -1;
}

// The file as it was at the opening; an appended or made file only while it is as the stream
// left it (another run's lines after its own stay).
void undo(const WholeStream& s) {
    if (s.inPlace)
        return;
    if (replaces(s.mode))
        unlink(s.part.c_str());
    else if (!(fileStateAt(s.path) == s.left))
        return;
    else if (s.made)
        unlink(s.path.c_str());
    else {
        // Should the cut fail, nothing more can be done: the write is reported failed all the same.
        [[maybe_unused]] const int cut = truncate(s.path.c_str(), s.start);
    }
}

int streamClose(void* cookie) {
    const std::unique_ptr<WholeStream> s(static_cast<WholeStream*>(cookie));
    std::erase_if(openStreams, [&s](const auto& entry) { return entry.second == s.get(); });
    int error = s->discarded ? 0 : s->error;
    if (replaces(s->mode) && !s->inPlace && !s->discarded && error == 0) {
        const bool copy = s->mode == WholeMode::Copy;
        error = putInPlace(s->fd, s->part, s->path, 0, copy ? s->keptWith : nullptr, !copy);
    } else {
        if (close(s->fd) != 0 && error == 0 && !s->discarded)
            error = errno;
        if (error != 0 || s->discarded)
            undo(*s);
    }
    if (s->closedWith)
        *s->closedWith = error;
    if (error == 0 && !s->discarded)
        noteWrittenHere(s->path);
    if (error == 0)
        return 0;
    errno = error;
    return -1;
}

// A descriptor on this run's standard output or error when path leads to what it writes to (a
// name such as /dev/stdout, /dev/fd/1 or /dev/stderr, or the file a shell sent it to), else -1:
// written through it, as the run's own output is, at the same place in the same file.
int standardStreamAt(const std::string& path) {
    struct stat at {};
    if (stat(path.c_str(), &at) != 0)
        return -1;
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_dev == at.st_dev && st.st_ino == at.st_ino)
            return duplicateOutput(fd);
    }
    return -1;
}

bool leadsToStandardStream(const std::string& path) {
    const int fd = standardStreamAt(path);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// Anything but a plain file (a device, a pipe, a link to one) is written where it stands, and
// never replaced.
bool deviceOrPipeAt(const std::string& path) {
    const FileStanding at = standingAt(path);
    return at.foreign() && at.kind != FileStanding::Folder;
}

// So is the file this run's output or errors go to.
bool writtenInPlace(const std::string& path) {
    return deviceOrPipeAt(path) || leadsToStandardStream(path);
}

// A replacement at path, which replacedPath gave: also written where it stands when path is still
// a link, one that leads to no name (/dev/stdout of a run whose output file was removed), so that
// no link is ever replaced by a file.
bool replacedInPlace(const std::string& path) {
    struct stat st {};
    return writtenInPlace(path) || (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

// The file opened for appending, made when absent unless only a new file will do (*made tells);
// -1 with the error in *error. A device or a pipe is opened where it stands when the caller takes
// one (inPlace, which then tells), and refused (EINVAL) when it does not.
int openAtEnd(const std::string& path, bool onlyNew, bool* made, int* error, bool* inPlace) {
    // Refused before it is opened: a pipe would be waited on for nothing.
    if (!inPlace && deviceOrPipeAt(path)) {
        *error = EINVAL;
        return -1;
    }
    if (const int fd = inPlace && !onlyNew ? standardStreamAt(path) : -1; fd >= 0) {
        *inPlace = true;
        *made = false;
        return fd;
    }
    bool opened = false;
    const int fd =
        openFileToWrite(path, onlyNew ? WriteOpen::New : WriteOpen::Append, error, made, &opened);
    if (inPlace)
        *inPlace = opened;
    else if (opened) {
        close(fd);
        *error = EINVAL;
        return -1;
    }
    return fd;
}

// The text written to the device or pipe at path, which can neither be cut back nor replaced.
int writeInPlace(const std::string& path, std::string_view text, const std::string& name) {
    bool made = false, inPlace = false;
    int error = 0;
    const int fd = openAtEnd(path, false, &made, &error, &inPlace);
    if (fd < 0)
        return error;
    error = writeWhereItStands(fd, text, name);
    return close(fd) != 0 && error == 0 ? errno : error;
}

// The descriptor of a stream's file, opened as its mode asks; -1 with the error in *error.
int openFor(WholeStream& s, int* error) {
    if (replaces(s.mode) && replacedInPlace(s.path)) {
        const int fd = openAtEnd(s.path, false, &s.made, error, &s.inPlace);
        s.inPlace = fd >= 0;
        return fd;
    }
    if (replaces(s.mode) && (*error = replacementRefused(s.path)) != 0)
        return -1;
    if (s.mode == WholeMode::Copy && (*error = writeDenied(s.path)) != 0)
        return -1;
    if (replaces(s.mode))
        return openTemporary(s.path, s.mode == WholeMode::Copy ? "copy" : "part", &s.part, error);
    const int fd = openAtEnd(s.path, s.mode == WholeMode::Create, &s.made, error, &s.inPlace);
    const off_t end = fd < 0 ? 0 : lseek(fd, 0, SEEK_END);
    s.start = end < 0 ? 0 : end;
    if (struct stat st{}; fd >= 0 && fstat(fd, &st) == 0)
        s.left = fileStateOf(st);
    return fd;
}

} // namespace filewrites

using namespace filewrites;

bool writtenWhereItStands(const std::string& name) {
    std::string path;
    return pathOf(name, &path) == 0 && writtenInPlace(path);
}

int appendWholeTo(int fd, std::string_view text, const std::string& name, bool made) {
    const off_t before = lseek(fd, 0, SEEK_END);
    if (before < 0)
        return errno;
    std::string path;
    if (pathOf(name, &path) != 0)
        return appendChecked(fd, before, text, name);
    // A marked file goes on being known as this process leaves it, as appendWhole's are.
    const FileState found = beforeOwnAppend(fd, path, made);
    bool kept = false;
    const int error = claimsWatched() ? appendWhileClaimed(fd, before, text, path, name, &kept)
                                      : appendChecked(fd, before, text, name);
    off_t size = 0;
    if (error != 0 && made && !kept && stillEmpty(fd, path))
        unlink(path.c_str());
    else if (error == 0 && watchedFiles().contains(path) && stillAt(fd, path, &size))
        noteOwnAppend(path, found, fileStateAt(path));
    return error;
}

int openWhereItStands(const std::string& name, int* error) {
    std::string path;
    if ((*error = pathOf(name, &path)) != 0)
        return -1;
    bool made = false, inPlace = false;
    return openAtEnd(path, false, &made, error, &inPlace);
}

int writeWhereItStands(int fd, std::string_view text, const std::string& name) {
    int fault = 0;
    const std::string_view part = faultedPart(text, name, &fault);
    const int error = writeAll(fd, part);
    return error != 0 ? error : fault;
}

int appendWhole(const std::string& name, std::string_view text) {
    std::string path;
    if (const int error = pathOf(name, &path))
        return error;
    if (writtenInPlace(path))
        return writeInPlace(path, text, name);
    bool made = false;
    int error = 0;
    const int fd = openAtEnd(path, false, &made, &error);
    if (fd < 0)
        return error;
    // One write of the whole text: processes that share the file append whole records.
    const off_t before = lseek(fd, 0, SEEK_END);
    const bool watched = watchedFiles().contains(path);
    const FileState found = beforeOwnAppend(fd, path, made);
    bool kept = false;
    error = before < 0 ? errno : appendWhileClaimed(fd, before, text, path, name, &kept);
    kept = kept || (made && error != 0 && !stillEmpty(fd, path));
    if (close(fd) != 0 && error == 0) {
        error = errno;
        if (before >= 0 && truncate(path.c_str(), before) != 0)
            error = error != 0 ? error : errno;
    }
    if (error != 0 && made && !kept)
        unlink(path.c_str());
    if (error == 0 && watched)
        noteOwnAppend(path, found, fileStateAt(path));
    if (error == 0)
        noteWrittenHere(path);
    return error;
}

int replaceWhole(const std::string& name, std::string_view text) {
    std::string path;
    if (const int error = pathOf(name, &path))
        return error;
    path = replacedPath(path);
    if (replacedInPlace(path))
        return writeInPlace(path, text, name);
    int error = replacementRefused(path);
    if (error != 0)
        return error;
    std::string part;
    const int fd = openTemporary(path, "part", &part, &error);
    if (fd < 0)
        return error;
    error = appendChecked(fd, 0, text, name);
    error = putInPlace(fd, part, path, error, nullptr, true);
    if (error == 0)
        noteWrittenHere(path);
    return error;
}

int writeDenied(const std::string& name) {
    std::string path;
    if (pathOf(name, &path) != 0 || !plainFileAt(path))
        return 0;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

FILE* openWhole(const std::string& name, WholeMode mode, int* error) {
    auto s = std::make_unique<WholeStream>();
    s->name = name;
    s->mode = mode;
    if ((*error = pathOf(name, &s->path)) != 0)
        return nullptr;
    if (replaces(mode))
        s->path = replacedPath(s->path);
    s->fd = openFor(*s, error);
    if (s->fd < 0)
        return nullptr;
    const cookie_io_functions_t io{nullptr, streamWrite, nullptr, streamClose};
    FILE* f = fopencookie(s.get(), "w", io);
    if (!f) {
        *error = errno != 0 ? errno : ENOMEM;
        s->discarded = true;
        streamClose(s.release());
        return nullptr;
    }
    // Written in large blocks: a replacement is seen by nobody until it is whole anyway.
    std::setvbuf(f, nullptr, _IOFBF, std::size_t{1} << 16);
    static const bool discardedAtExit = std::atexit(discardOpenStreams) == 0;
    (void)discardedAtExit;
    s->atStop = std::make_unique<UndoneAtStop>([f] { discardAtStop(f); });
    openStreams.emplace_back(f, s.release());
    return f;
}

int closeWhole(FILE* f, std::string* kept) {
    WholeStream* s = streamOf(f);
    if (!s)
        return EBADF;
    int error = 0;
    s->closedWith = &error;
    if (kept)
        kept->clear();
    s->keptWith = kept;
    std::fclose(f);
    return error;
}

void discardWhole(FILE* f) {
    if (WholeStream* s = streamOf(f))
        s->discarded = true;
    closeWhole(f);
}

void keepPastStop(FILE* f) {
    if (WholeStream* s = streamOf(f)) {
        s->atStop.reset();
        keepDescriptorPastStop(s->fd);
    }
}

std::string wholeStreamName(FILE* f) {
    const WholeStream* s = streamOf(f);
    return s ? s->name : "";
}

WholeFile::WholeFile(std::string name, WholeMode mode)
    : name_(std::move(name)), atStop_(std::make_unique<UndoneAtStop>(
                                  [this] { discardAtStop(std::exchange(stream_, nullptr)); })) {
    // Discarded at a stop through this object, which then holds no stream to end twice.
    stream_ = openWhole(name_, mode, &error_);
    keepPastStop(stream_);
}

WholeFile::~WholeFile() {
    discard();
}

int WholeFile::close() {
    if (!stream_)
        return error_;
    error_ = closeWhole(stream_);
    stream_ = nullptr;
    return error_;
}

void WholeFile::discard() {
    if (stream_)
        discardWhole(stream_);
    stream_ = nullptr;
}

int putText(FILE* f, std::string_view text, const std::string& name) {
    // A stream of openWhole meets the fault in its own writes.
    if (streamOf(f)) {
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
            return errno != 0 ? errno : EIO;
        return 0;
    }
    int fault = 0;
    const std::string_view part = faultedPart(text, name, &fault);
    if (std::fwrite(part.data(), 1, part.size(), f) != part.size())
        return errno != 0 ? errno : EIO;
    if (fault != 0)
        std::fflush(f);
    return fault;
}

std::string capturedText(const std::function<void(FILE*)>& writer) {
    char* data = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f)
        return "";
    writer(f);
    std::fclose(f);
    std::string text(data ? data : "", size);
    std::free(data);
    return text;
}

FileMark markFile(const std::string& name) {
    FileMark mark{convertFileName(name.c_str()), -1};
    const FileState now = fileStateAt(mark.path);
    if (now.there) {
        mark.size = now.size;
        mark.device = now.device;
        mark.inode = now.inode;
    }
    // As this process left it still, its appends go on from where they went on before.
    Watched& watched = watchedFiles()[mark.path];
    if (!(watched.left == now))
        watched = {now, now.there ? now.size : -1};
    return mark;
}

bool restoreFile(const FileMark& mark) {
    const FileState now = fileStateAt(mark.path);
    if (mark.size < 0 && !now.there)
        return true;
    const auto at = watchedFiles().find(mark.path);
    const Watched* w = at == watchedFiles().end() ? nullptr : &at->second;
    // As this process last left it: where its claim over it was taken, only its own appends since
    // the mark are taken back (all of a file it made itself is its own).
    const bool own = claimTaken(mark.path) == 0;
    const bool asLeft =
        w && w->left == now &&
        (mark.size < 0 ? own || w->from < 0
                       : now.there && now.device == mark.device && now.inode == mark.inode &&
                             (own || w->from <= mark.size));
    if (!asLeft) {
        Print("File %s was changed by another run since this run wrote it: it is not cut back, "
              "and stays as it stands\n",
              mark.path.c_str());
        errno = EBUSY;
        return false;
    }
    const bool cut = mark.size < 0
                         ? unlink(mark.path.c_str()) == 0 || errno == ENOENT
                         : truncate(mark.path.c_str(), static_cast<off_t>(mark.size)) == 0;
    if (cut)
        at->second.left = fileStateAt(mark.path);
    return cut;
}

MarkedFileAt markedFileAt(const std::string& path, const FileMark& mark) {
    const FileState now = fileStateAt(path);
    if (!now.there)
        return MarkedFileAt::Gone;
    return now.device == mark.device && now.inode == mark.inode ? MarkedFileAt::Same
                                                                : MarkedFileAt::Replaced;
}

int removeOwnFile(const std::string& name, const FileMark* made) {
    std::string path;
    if (const int error = pathOf(name, &path))
        return error;
    if (!claimRefusalAt(path).empty())
        return EBUSY;
    if (made) {
        const MarkedFileAt at = markedFileAt(path, *made);
        if (at == MarkedFileAt::Gone)
            return 0;
        if (at == MarkedFileAt::Replaced)
            return EBUSY;
    }
    return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

std::string writeFailureText(const std::string& name, int error, const std::string& kept) {
    if (std::string path; error == EBUSY && pathOf(name, &path) == 0)
        if (std::string taken = refusalOver(path); !taken.empty()) {
            taken[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(taken[0])));
            return "Could not write file " + name + ": " + taken +
                   ": this run puts nothing more in place over that run's; run the command again";
        }
    std::string text = "Could not write file " + name + " (" + fileErrorText(name, error) + ")";
    if (!kept.empty())
        text += "; its output is kept in " + kept;
    return text;
}

namespace filewrites {

bool reportFailure(const char* routine, int position, const std::string& text) {
    stopAfterFailure();
    stoppedByFailure = true;
    Alert(routine, position, 120306, "%s", text.c_str());
    return false;
}

} // namespace filewrites

bool reportFailedWrite(const char* routine, int position, const std::string& name, int error,
                       const std::string& kept) {
    return reportFailure(routine, position, writeFailureText(name, error, kept));
}

bool writesStopped() {
    // The stop ends with the command: the next one writes again.
    if (!stopSignal)
        stoppedByFailure = false;
    return stoppedByFailure;
}

bool writtenOrReported(const char* routine, const std::string& name, int error) {
    return error == 0 || reportFailedWrite(routine, 0, name, error);
}

std::string claimRefusalAt(const std::string& name) {
    std::string path;
    return claimsWatched() && pathOf(name, &path) == 0 ? refusalOver(path) : "";
}

void setWriteFault(WriteFault fault) {
    writeFault = fault;
}

void setMadeFileLook(MadeFileLook look) {
    madeFileLook = look;
}

void setRenameCall(RenameCall call) {
    renameCall = call;
}
