#include "base/FileWrites.h"

#include "base/Digest.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <regex>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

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

// The folder of path looked at for what killed runs left there (below: once in a run, and where
// records are made later).
void lookForLeftoversBeside(const std::string& path);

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

// Why a single file at path cannot be replaced, found before anything is written: anything but a
// plain file (EISDIR for a folder, EINVAL for any other kind), or a file whose rename would be
// refused; 0 when it can. (A group of files checks its own when it is put in place.)
int replacementRefused(const std::string& path) {
    if (const FileStanding at = standingAt(path); at.foreign())
        return at.kind == FileStanding::Folder ? EISDIR : EINVAL;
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

// The lock of a new file of this process, named name; 0, or the error. A file system without
// locks has it unheld, said once for its folder.
int holdNew(int fd, Hold hold, const std::string& name) {
    const int error =
        hold == Hold::Record ? waitForRecordLock(fd, F_WRLCK, name) : setOpenFileLock(fd, F_WRLCK);
    if (locksMissing(error))
        sayLocksMissing(name, error);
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
                  Hold hold = Hold::OpenFile, int* held = nullptr) {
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

// The temporary synced, renamed over path while it is still held, and closed; 0 or the error,
// the temporary removed then. Once synced, what the close could still report is in place.
int putInPlace(int fd, const std::string& part, const std::string& path, int error) {
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (error == 0 && std::rename(part.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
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
    int error = 0; // of the first write that failed
    int* closedWith = nullptr;
};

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
    if (s->error == 0) {
        int fault = 0;
        const std::string_view part = faultedPart({data, size}, s->name, &fault);
        s->error = writeAll(s->fd, part);
        if (s->error == 0)
            s->error = fault;
    }
    if (s->error == 0)
        return static_cast<ssize_t>(size);
    errno = s->error;
    return -1;
}

// The file as it was at the opening.
void undo(const WholeStream& s) {
    if (s.inPlace)
        return;
    if (replaces(s.mode))
        unlink(s.part.c_str());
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
        error = putInPlace(s->fd, s->part, s->path, 0);
    } else {
        if (close(s->fd) != 0 && error == 0 && !s->discarded)
            error = errno;
        if (error != 0 || s->discarded)
            undo(*s);
    }
    if (s->closedWith)
        *s->closedWith = error;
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
            return fcntl(fd, F_DUPFD_CLOEXEC, 3);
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
int openAtEnd(const std::string& path, bool onlyNew, bool* made, int* error,
              bool* inPlace = nullptr) {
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
    return fd;
}

} // namespace

bool writtenWhereItStands(const std::string& name) {
    std::string path;
    return pathOf(name, &path) == 0 && writtenInPlace(path);
}

int appendWholeTo(int fd, std::string_view text, const std::string& name) {
    const off_t before = lseek(fd, 0, SEEK_END);
    if (before < 0)
        return errno;
    return appendChecked(fd, before, text, name);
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
    error = before < 0 ? errno : appendChecked(fd, before, text, name);
    if (close(fd) != 0 && error == 0) {
        error = errno;
        if (before >= 0 && truncate(path.c_str(), before) != 0)
            error = error != 0 ? error : errno;
    }
    if (error != 0 && made)
        unlink(path.c_str());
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
    return putInPlace(fd, part, path, appendChecked(fd, 0, text, name));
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
    openStreams.emplace_back(f, s.release());
    return f;
}

int closeWhole(FILE* f) {
    WholeStream* s = streamOf(f);
    if (!s)
        return EBADF;
    int error = 0;
    s->closedWith = &error;
    std::fclose(f);
    return error;
}

void discardWhole(FILE* f) {
    if (WholeStream* s = streamOf(f))
        s->discarded = true;
    closeWhole(f);
}

std::string wholeStreamName(FILE* f) {
    const WholeStream* s = streamOf(f);
    return s ? s->name : "";
}

WholeFile::WholeFile(std::string name, WholeMode mode) : name_(std::move(name)) {
    stream_ = openWhole(name_, mode, &error_);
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
    struct stat st {};
    if (stat(mark.path.c_str(), &st) == 0)
        mark.size = st.st_size;
    return mark;
}

bool restoreFile(const FileMark& mark) {
    if (mark.size < 0)
        return unlink(mark.path.c_str()) == 0 || errno == ENOENT;
    return truncate(mark.path.c_str(), static_cast<off_t>(mark.size)) == 0;
}

std::string writeFailureText(const std::string& name, int error) {
    return "Could not write file " + name + " (" + fileErrorText(name, error) + ")";
}

namespace {

bool reportFailure(const char* routine, int position, const std::string& text) {
    stopAfterFailure();
    stoppedByFailure = true;
    Alert(routine, position, 120306, "%s", text.c_str());
    return false;
}

} // namespace

bool reportFailedWrite(const char* routine, int position, const std::string& name, int error) {
    return reportFailure(routine, position, writeFailureText(name, error));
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

void setWriteFault(WriteFault fault) {
    writeFault = fault;
}

void setMadeFileLook(MadeFileLook look) {
    madeFileLook = look;
}

// ---- groups of writes ----

namespace {

// One file of the open group.
struct GroupFile {
    std::string name; // as given: for the write fault and the reports
    std::string path;
    std::string part; // the replacement written so far; empty when the file only grows
    int fd = -1;      // of the replacement, open until it is put in place
    std::string appended;
    // What the replacement holds, by which a take-up knows it wherever it lies.
    long long length = 0;
    Digest digest;
};

struct OpenGroup {
    int depth = 0;
    std::vector<GroupFile> files;
    int error = 0; // of the write that failed: nothing of the group goes in place then
};

OpenGroup group;

// The replacements removed, the appends forgotten: every file as it was.
void dropGroupFiles() {
    for (GroupFile& file : group.files) {
        if (file.fd >= 0)
            close(file.fd);
        if (!file.part.empty())
            unlink(file.part.c_str());
    }
    group.files.clear();
}

int failGroup(int error) {
    dropGroupFiles();
    group.error = error;
    return error;
}

// The open group's entry for a file, made at its first write; null with the error in *error
// when the group has failed.
GroupFile* groupFile(const std::string& name, int* error) {
    if ((*error = group.error) != 0)
        return nullptr;
    std::string path;
    if ((*error = pathOf(name, &path)) != 0) {
        failGroup(*error);
        return nullptr;
    }
    // Appends and replacements of one file meet on the file a link leads to. The whole path: a
    // record of the group is taken up by runs in other working folders too.
    path = replacedPath(path);
    std::error_code ec;
    if (const std::filesystem::path whole = std::filesystem::absolute(path, ec); !ec)
        path = whole.string();
    const auto at = std::find_if(group.files.begin(), group.files.end(),
                                 [&path](const GroupFile& file) { return file.path == path; });
    if (at != group.files.end())
        return &*at;
    group.files.push_back({name, path, "", -1, "", 0, {}});
    return &group.files.back();
}

// ---- the record of a group being put in place ----
//
// Before its first append, a closing group puts beside its first file a record of what it is
// about to do ("NAME.group", the process number, "@" and the host): the length of each file it
// appends to, before and after, and for each file it replaces a second name of the file as it
// is, a link to it ("NAME.kept", the process number, "@" and the host), with the inodes of the
// file and of the replacement that goes in its place. Files are named from the record's folder,
// so that a record still finds them when the folder is moved or reached by another path. The
// record is written whole under a temporary name and linked in, so that every record holds all
// its lines, and its writer holds a record lock on it until it is removed. A run killed on the
// way leaves the record; the next run of its user on that host that reads or writes these files
// finds it, gets its lock (the writer is gone: the number says nothing, as numbers come back and
// a container numbers its processes anew), and puts every file back as it was before the killed
// run where what stands there is what that run left, so that the command run again gives what
// one uninterrupted run gives. The record ends with "done" once all of the group is in place:
// such a record only has its links removed. A record of another host or user is left to its
// writer's host and user, and no group of this run is put in place over its files.

// What the closing group does to one file.
struct GroupStep {
    bool replaces = false;
    std::string path;
    // An appended file's length before and after the append; before is -1 for a file the
    // group makes.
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
    // While closing: the file appended to, or -1; the replacement, held open until it is in
    // place, or -1; and its name as given, for the reports.
    int fd = -1;
    int partFd = -1;
    std::string name;
    const std::string* text = nullptr;
};

constexpr const char* RecordHeader = "Tarvik write group";

// The first line of a record that the process named (its number, "@" and the host) wrote.
std::string recordHeader(const std::string& writer) {
    return std::string(RecordHeader) + " " + writer;
}

// A path on one line of the record: a backslash and a newline escaped.
std::string escapedPath(const std::string& path) {
    std::string line;
    for (const char c : path) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

std::string unescapedPath(const std::string& line) {
    std::string path;
    for (std::size_t i = 0; i < line.size(); i++) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            path += line[i + 1] == 'n' ? '\n' : line[i + 1];
            i++;
        } else {
            path += line[i];
        }
    }
    return path;
}

// The folder a path is in, "." for a bare name.
std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A file's name as a record in folder holds it: its name alone beside the record, else the way
// from the record's folder to it, else its whole path.
std::string namedFrom(const std::string& folder, const std::string& path) {
    if (path.empty())
        return path;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from = fs::absolute(folder, ec).lexically_normal();
    const fs::path to = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return path;
    const fs::path way = to.lexically_relative(from);
    return way.empty() ? to.string() : way.string();
}

// A name read from a record in folder. A record of an earlier version names its files by whole
// paths, from the folder it was written in (oldFolder: that of its first file, beside which it
// stands): those are found beside the record wherever the folder is now.
std::string foundFrom(const std::string& folder, const std::string& oldFolder,
                      const std::string& name) {
    if (name.empty() || name.front() != '/')
        return name.empty() ? name : folder + "/" + name;
    return folderOf(name) == oldFolder ? folder + "/" + nameOf(name) : name;
}

std::string recordText(const std::vector<GroupStep>& steps, const std::string& folder) {
    std::string text = recordHeader(std::to_string(getpid()) + "@" + partHost()) + "\n";
    const auto named = [&folder](const std::string& path) {
        return escapedPath(namedFrom(folder, path)) + "\n";
    };
    for (const GroupStep& step : steps) {
        if (step.replaces)
            text += "replace " + std::to_string(step.device) + " " + std::to_string(step.original) +
                    " " + std::to_string(step.replacement) + " " + std::to_string(step.length) +
                    " " + step.digest + "\n" + named(step.path) + named(step.kept) +
                    named(step.part);
        else
            text += "append " + std::to_string(step.before) + " " + std::to_string(step.after) +
                    "\n" + named(step.path);
    }
    return text + "end\n";
}

// What a file at a record's name holds.
enum class RecordRead {
    Foreign, // not a record the program wrote (its writer's header does not start it)
    Cut,     // written by a group that had changed nothing yet
    Damaged, // written whole (its end line is there), with a line that is no step
    Whole,
};

// The steps of the record in folder, with their files found from folder. writer is the one its
// name names ("PID@HOST"): a record whose header names another one is a copy someone made under
// another name, which no run of that name's host would ever take up.
RecordRead readRecord(const std::string& text, const std::string& folder, const std::string& writer,
                      std::vector<GroupStep>& steps, bool* done) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.empty() || (lines[0] != RecordHeader && lines[0] != recordHeader(writer)))
        return RecordRead::Foreign;
    // A line that is no step: where the end line follows, the record was written whole and then
    // damaged; else a group killed as it wrote it, which had changed nothing yet.
    const auto unread = [&lines](std::size_t at) {
        return std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), "end") ==
                       lines.end()
                   ? RecordRead::Cut
                   : RecordRead::Damaged;
    };
    std::size_t i = 1;
    for (; i < lines.size() && lines[i] != "end"; i++) {
        GroupStep step;
        if (lines[i].starts_with("replace") && i + 3 < lines.size()) {
            step.replaces = true;
            char digest[17] = "";
            const int read =
                std::sscanf(lines[i].c_str(), "replace %llu %llu %llu %lld %16[0-9a-f]",
                            &step.device, &step.original, &step.replacement, &step.length, digest);
            step.known = read >= 3;
            if (read == 5 && std::strlen(digest) == 16)
                step.digest = digest;
            else
                step.length = -1;
            if (!step.known && lines[i] != "replace")
                return unread(i);
            step.path = unescapedPath(lines[i + 1]);
            step.kept = unescapedPath(lines[i + 2]);
            step.part = unescapedPath(lines[i + 3]);
            i += 3;
        } else if (std::sscanf(lines[i].c_str(), "append %lld %lld", &step.before, &step.after) ==
                       2 &&
                   i + 1 < lines.size()) {
            step.path = unescapedPath(lines[i + 1]);
            i += 1;
        } else {
            return unread(i);
        }
        steps.push_back(std::move(step));
    }
    if (i >= lines.size())
        return unread(1);
    *done = i + 1 < lines.size() && lines[i + 1] == "done";
    const std::string oldFolder = steps.empty() ? "" : folderOf(steps.front().path);
    for (GroupStep& step : steps)
        for (std::string* name : {&step.path, &step.kept, &step.part})
            *name = foundFrom(folder, oldFolder, *name);
    return RecordRead::Whole;
}

// What a killed group left at one of its files.
enum class Left {
    Before, // as it was before the group
    Group,  // as the group left it: its lines, or its replacement
    Grown,  // its lines, with lines another process added after them
    Other,  // neither: removed, or changed since (why says how)
};

struct Found {
    Left left;
    std::string why = "";
};

bool sameInode(const struct stat& st, unsigned long long device, unsigned long long inode) {
    return static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

// The digest of the plain file at path when it holds length bytes; empty for any other.
std::string digestOf(const std::string& path, long long length) {
    const int fd = openFileToRead(path, nullptr, ReadOpen::NotALink);
    if (fd < 0)
        return "";
    struct stat st {};
    Digest digest;
    long long total = 0;
    bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == length;
    char block[1 << 16];
    while (whole) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0 && total == length;
            break;
        }
        total += n;
        whole = total <= length;
        digest.add(block, static_cast<std::size_t>(n));
    }
    close(fd);
    return whole ? digest.text() : "";
}

// Whether the plain files at a and b hold the same text (one file reached by two names too).
bool sameText(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (lstat(a.c_str(), &sa) != 0 || lstat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    const std::string digest = digestOf(a, sa.st_size);
    return !digest.empty() && digest == digestOf(b, sb.st_size);
}

// What stands at a replaced file. The group's replacement is known by what it holds, wherever it
// lies: a folder copied elsewhere or mounted again gives every file another inode or device. What
// stood before is the file its second name keeps, or in a copied folder whatever stands there
// while the replacement is not renamed yet. A record without the replacement's digest knows it
// by its inode; one of an earlier version still by whether the rename was made.
Found foundReplaced(const GroupStep& step) {
    struct stat st {};
    const bool there = lstat(step.path.c_str(), &st) == 0;
    const bool keeps = !step.kept.empty() && access(step.kept.c_str(), F_OK) == 0;
    bool replaced = false;
    bool original = false;
    if (step.known) {
        replaced =
            there && (step.digest.empty() ? sameInode(st, step.device, step.replacement)
                                          : S_ISREG(st.st_mode) && st.st_size == step.length &&
                                                digestOf(step.path, step.length) == step.digest);
        // The replacement still under its temporary name, in a folder copied or mounted again
        // since (its inode is not the one recorded), was never renamed over the file, whose own
        // inode no longer tells it either: the group did not change what stands there.
        struct stat part {};
        const bool elsewhere = !step.part.empty() && lstat(step.part.c_str(), &part) == 0 &&
                               !sameInode(part, step.device, step.replacement);
        original =
            step.original == 0
                ? !there
                : there && (elsewhere || sameInode(st, step.device, step.original) ||
                            (keeps && S_ISREG(st.st_mode) && sameText(step.path, step.kept)));
    } else {
        const bool renamed = step.part.empty() || access(step.part.c_str(), F_OK) != 0;
        replaced = there && renamed;
        original = !renamed || (step.kept.empty() && !there);
    }
    if (original)
        return {Left::Before};
    if (!there)
        return {Left::Other, "not found"};
    if (!replaced)
        return {Left::Other, "changed since"};
    if (!step.kept.empty() && !keeps)
        return {Left::Other, "its earlier text is not found"};
    return {Left::Group};
}

// What stands at an appended file: its length before the group, after it, or beyond (lines
// another process added after the group's). One shorter than before, or not there, is neither.
Found foundAppended(const GroupStep& step) {
    struct stat st {};
    if (lstat(step.path.c_str(), &st) != 0)
        return step.before < 0 ? Found{Left::Before} : Found{Left::Other, "not found"};
    if (!S_ISREG(st.st_mode) || st.st_size < std::max(step.before, 0LL))
        return {Left::Other, "changed since"};
    if (st.st_size > step.after)
        return {Left::Grown, "lines were added after its own"};
    if (step.before >= 0 && st.st_size == step.before)
        return {Left::Before};
    return {Left::Group};
}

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

// A file of the group put back as it was: the second name of a replaced one renamed back over
// it (a file the group made removed), an appended one cut back (removed when the group made it).
// 0 or the error.
int putBackFile(const GroupStep& step) {
    if (!step.replaces) {
        if (step.before < 0)
            return unlink(step.path.c_str()) == 0 ? 0 : errno;
        return truncate(step.path.c_str(), step.before) == 0 ? 0 : errno;
    }
    if (step.kept.empty())
        return unlink(step.path.c_str()) == 0 ? 0 : errno;
    return std::rename(step.kept.c_str(), step.path.c_str()) == 0 ? 0 : errno;
}

// The second names and the temporaries of the group removed; never this process's own temporary,
// which a number used again could name.
void removeKeptFiles(const std::vector<GroupStep>& steps) {
    for (const GroupStep& step : steps) {
        if (!step.kept.empty())
            unlink(step.kept.c_str());
        if (!step.part.empty() && !madeHere(step.part))
            unlink(step.part.c_str());
    }
}

// The files of a killed group taken back as one: all of them as they were before it where every
// one is either so or as the group left it; all of them as it left them where it had put every one
// in place and others added lines after its own; else none is touched, since a part taken back
// would leave the files mixed of two runs.
PutBack putBack(const std::vector<GroupStep>& steps) {
    PutBack done;
    std::vector<Found> found;
    bool whole = true; // every file as the group left it
    for (const GroupStep& step : steps) {
        found.push_back(step.replaces ? foundReplaced(step) : foundAppended(step));
        const Left left = found.back().left;
        if (left == Left::Other || left == Left::Grown)
            done.notBack.push_back(step.path + " (" + found.back().why + ")");
        if (left == Left::Grown)
            done.grown.push_back(step.path);
        whole = whole && (left == Left::Group || left == Left::Grown);
    }
    if (whole && !done.grown.empty()) {
        done.outcome = PutBack::AsLeft;
        done.notBack.clear();
        for (const GroupStep& step : steps)
            done.files.push_back(step.path);
    } else if (!done.notBack.empty()) {
        done.outcome = PutBack::Stuck;
        done.grown.clear();
        return done;
    } else {
        for (std::size_t k = 0; k < steps.size(); k++) {
            const int error = found[k].left == Left::Group ? putBackFile(steps[k]) : 0;
            if (error == 0)
                done.files.push_back(steps[k].path);
            else
                done.notBack.push_back(steps[k].path + " (" + std::strerror(error) + ")");
        }
    }
    removeKeptFiles(steps);
    return done;
}

std::string joinedPaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}

// What a take-up of the record of process writer did, in the words the run says it.
std::string putBackText(const std::string& writer, const PutBack& done, const std::string& record) {
    std::string said = "Process " + writer + " was killed while it put these files in place";
    if (done.outcome == PutBack::Stuck)
        return said + "; none is put back, as not all of them can be: not put back: " +
               joinedPaths(done.notBack) + "; its record stays (" + record +
               "): put the files back as they were before it, or remove the record to keep them as "
               "they stand";
    if (done.outcome == PutBack::AsLeft)
        said += "; it had put all of them in place, and they stay so: " + joinedPaths(done.files);
    else if (!done.files.empty())
        said += "; they are as they were before it: " + joinedPaths(done.files);
    if (!done.notBack.empty())
        said += "; not put back: " + joinedPaths(done.notBack);
    if (!done.grown.empty())
        said += "\nLines that process " + writer + " added stay in " + joinedPaths(done.grown) +
                ": other lines were added after them";
    return said;
}

// A name made as a record's: the process number and the host after "@"; false for any other.
bool recordNamed(const std::string& entry, std::string* pid, std::string* host) {
    if (entry.find(".group") == std::string::npos)
        return false;
    static const std::regex form(R"((.+)\.group([0-9]{1,9})(_[0-9]+)?@(.+))");
    std::smatch match;
    if (!std::regex_match(entry, match, form))
        return false;
    *pid = match[2].str();
    *host = match[4].str();
    return true;
}

// The whole text of a small file open at fd; false when it is larger than a record can be.
bool recordOf(int fd, std::string& text) {
    char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        text.append(block, static_cast<std::size_t>(n));
        if (text.size() > (std::size_t{1} << 20))
            return false;
    }
}

// The record this process holds while it puts its group in place: never taken up by it.
struct HeldRecord {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
} heldRecord;

bool heldHere(const struct stat& st) {
    return heldRecord.held && st.st_dev == heldRecord.device && st.st_ino == heldRecord.inode;
}

// What a take-up of a record did.
enum class TakeUp {
    Not,   // not taken up: not this user's, not the program's, gone, or a stop ended the wait
    Taken, // its files put back (or left whole), the record removed
    Stuck, // its files could not be taken back as one: they and the record stay
};

// The record at path in folder, of this user, written by process pid of host, of a killed group
// taken up: its files taken back as one (putBack), its links and the record removed. Two runs
// that find it at once take it one after the other, and the second finds it gone. Only a record
// of this user is taken: the files it names are put back with the rights of the run that finds
// it, and anyone may make a file of that name in a shared folder; and only one the program wrote.
TakeUp takeUpRecord(const std::string& path, const std::string& folder, const std::string& pid,
                    const std::string& host) {
    // Read and write: a lock that excludes the writer's is a write lock.
    const int fd = openFileToRead(path, nullptr, ReadOpen::AndWrite);
    if (fd < 0)
        return TakeUp::Not;
    // Looked at before the lock is waited for: only a run of this user taking up the same record
    // may hold it, not whoever put something else at that name (a link is never followed).
    struct stat st {
    }, named{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || heldHere(st) ||
        lstat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
        named.st_dev != st.st_dev) {
        close(fd);
        return TakeUp::Not;
    }
    // Held by a writer still at work, or by another run taking it up: this one waits for it (a
    // stop ends the wait) and then finds it gone or done.
    std::string text;
    if (waitForRecordLock(fd, F_WRLCK, path) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0 ||
        !recordOf(fd, text)) {
        close(fd);
        return TakeUp::Not;
    }
    std::vector<GroupStep> steps;
    bool done = false;
    const RecordRead read = readRecord(text, folder, pid + "@" + host, steps, &done);
    if (read == RecordRead::Foreign) {
        close(fd);
        return TakeUp::Not;
    }
    const std::string writer = host == partHost() ? pid : pid + " on host " + host;
    if (read == RecordRead::Damaged) {
        // Which of its files it had changed is not known: none is touched.
        const std::string said =
            "Process " + writer + " was killed while it put these files in place; its record (" +
            path +
            ") is damaged and stays, and none of its files is put back: put them back "
            "as they were before it and remove the record, or remove it to keep them as "
            "they stand";
        printErrorMessage("%s\n", said.c_str());
        copyMessageToOutputFile(said);
        close(fd);
        return TakeUp::Stuck;
    }
    if (read == RecordRead::Whole && !done) {
        const PutBack back = putBack(steps);
        const std::string said = putBackText(writer, back, path);
        printErrorMessage("%s\n", said.c_str());
        copyMessageToOutputFile(said);
        if (back.outcome == PutBack::Stuck) {
            close(fd);
            return TakeUp::Stuck;
        }
    } else {
        removeKeptFiles(steps);
    }
    unlink(path.c_str());
    close(fd);
    return TakeUp::Taken;
}

// "Cannot make files in folder FOLDER (the error's text)": what a file of the program's own
// beside the user's files (a record, a claim) meets where the user may write files but make none.
std::string newFilesRefusedText(const std::string& folder, int error) {
    return "Cannot make files in folder " + folder + " (" + std::strerror(error) + ")";
}

// The error of a file that could not be made says that its folder takes no new file from this
// user, though its files may be written.
bool folderForbidsNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// ---- what killed runs left in a folder ----
//
// A folder is looked through for what killed runs left there once in a run, when a file of it is
// first read or written: the records of this host and user are taken up, and the temporaries that
// dead processes of this host left are removed. From then on it is watched: a record made in it
// later (a run of this host killed meanwhile) is taken up at its next use, without the folder
// being read again, however many files it holds. Where it cannot be watched it is looked through
// at every use.

// A record of another host or user found in a folder, by its name there, or one of this host
// and user whose files could not be taken back as one (stuck), which is not tried again in the
// run: both keep the groups of this run from building over their files.
struct ForeignRecord {
    std::string name;
    dev_t device;
    ino_t inode;
    bool stuck = false;
};

struct LookedFolder {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;                // -1: not watched, looked through again at its next use
    std::vector<std::string> made; // records made in it since, to be looked at
    std::vector<ForeignRecord> foreign;
};

struct Leftovers {
    int watcher = -1; // -2 when none can be had
    pid_t process = 0;
    std::vector<LookedFolder> folders;
};

// A child made by fork shares its parent's watch, whose changes each would take from the other:
// it looks through its folders for itself.
Leftovers& leftovers() {
    static Leftovers known;
    if (known.process != getpid()) {
        if (known.watcher >= 0)
            close(known.watcher);
        known = {-1, getpid(), {}};
    }
    return known;
}

void forgetFolders() {
    Leftovers& l = leftovers();
    for (const LookedFolder& f : l.folders)
        if (f.watch >= 0)
            inotify_rm_watch(l.watcher, f.watch);
    l.folders.clear();
}

void noteWatchedChange(const struct inotify_event& e) {
    Leftovers& l = leftovers();
    if (e.mask & IN_Q_OVERFLOW) {
        forgetFolders();
        return;
    }
    const auto at = std::find_if(l.folders.begin(), l.folders.end(),
                                 [&e](const LookedFolder& f) { return f.watch == e.wd; });
    if (at == l.folders.end())
        return;
    // Removed or moved: looked through anew under the name it has at its next use.
    if (e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        if (!(e.mask & IN_IGNORED))
            inotify_rm_watch(l.watcher, at->watch);
        l.folders.erase(at);
        return;
    }
    std::string pid, host;
    if (e.len > 0 && recordNamed(e.name, &pid, &host))
        at->made.emplace_back(e.name);
}

void readWatchedChanges() {
    const int watcher = leftovers().watcher;
    if (watcher < 0)
        return;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = read(watcher, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
            noteWatchedChange(*e);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
        }
    }
}

// A record met in folder: taken up when it is of this host and user, else kept among the
// records of others that the groups of this run do not build over, as is one of this host and
// user that is stuck.
void meetRecord(const std::string& folder, const std::string& name, LookedFolder& seen,
                bool stuck = false) {
    std::string pid, host;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (!recordNamed(name, &pid, &host) || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        heldHere(st))
        return;
    if (!stuck && host == partHost() && st.st_uid == geteuid()) {
        if (takeUpRecord(path, folder, pid, host) != TakeUp::Stuck)
            return;
        stuck = true;
    }
    const bool known = std::any_of(seen.foreign.begin(), seen.foreign.end(), [&](const auto& r) {
        return r.device == st.st_dev && r.inode == st.st_ino && r.name == name;
    });
    if (!known)
        seen.foreign.push_back({name, st.st_dev, st.st_ino, stuck});
}

// Whether a temporary of this host in a folder was left by a dead process.
bool deadPart(const std::filesystem::path& entry) {
    const pid_t pid = partWriter(entry.filename().string());
    const bool gone =
        pid == getpid() ? !madeHere(entry) : pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
    return gone && !temporaryHeld(entry.string());
}

LookedFolder lookThrough(const std::string& folder, const struct stat& st) {
    Leftovers& l = leftovers();
    LookedFolder seen{st.st_dev, st.st_ino, -1, {}, {}};
    if (l.watcher == -1) {
        l.watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        l.watcher = l.watcher < 0 ? -2 : l.watcher;
    }
    // Watched before it is read: a record made meanwhile is met either way.
    if (l.watcher >= 0)
        seen.watch =
            inotify_add_watch(l.watcher, folder.c_str(),
                              IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    std::vector<std::string> records;
    std::vector<std::filesystem::path> dead;
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        std::string pid, host;
        const std::string name = entries->path().filename().string();
        if (recordNamed(name, &pid, &host))
            records.push_back(name);
        else if (deadPart(entries->path()))
            dead.push_back(entries->path());
    }
    // The records first: a record names its own temporaries.
    for (const std::string& name : records)
        meetRecord(folder, name, seen);
    for (const std::filesystem::path& part : dead)
        unlink(part.c_str());
    return seen;
}

// No folder is looked at while this is set: while a look takes up a record (which says so, and a
// first line of the log replaces the log), and while a group is put in place, whose lengths a
// take-up would change under it. Such a folder is looked at on a later use.
bool lookHeld = false;

struct LookHeld {
    bool was = std::exchange(lookHeld, true);
    ~LookHeld() { lookHeld = was; }
};

// The folder looked at for what killed runs left there, as the text above says; its entry, or
// null where it was not looked at.
LookedFolder* lookForLeftovers(const std::string& folder) {
    struct stat st {};
    if (lookHeld || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    const LookHeld held;
    readWatchedChanges();
    std::vector<LookedFolder>& folders = leftovers().folders;
    const auto same = [&st](const LookedFolder& f) {
        return f.device == st.st_dev && f.inode == st.st_ino;
    };
    auto at = std::find_if(folders.begin(), folders.end(), same);
    if (at != folders.end() && at->watch < 0) {
        folders.erase(at);
        at = folders.end();
    }
    if (at == folders.end()) {
        LookedFolder seen = lookThrough(folder, st);
        folders.push_back(std::move(seen));
        return &folders.back();
    }
    LookedFolder seen = std::move(*at);
    folders.erase(at);
    // Records made since, and those of others met before: gone, or of this user now.
    std::vector<ForeignRecord> foreign = std::exchange(seen.foreign, {});
    for (const ForeignRecord& r : foreign) {
        struct stat now {};
        const std::string path = folder + "/" + r.name;
        if (lstat(path.c_str(), &now) == 0 && now.st_dev == r.device && now.st_ino == r.inode)
            meetRecord(folder, r.name, seen, r.stuck);
    }
    std::vector<std::string> made = std::exchange(seen.made, {});
    std::sort(made.begin(), made.end());
    made.erase(std::unique(made.begin(), made.end()), made.end());
    for (const std::string& name : made)
        meetRecord(folder, name, seen);
    folders.push_back(std::move(seen));
    return &folders.back();
}

// The user's name, or the number where it has none.
std::string userName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec;
    return std::filesystem::absolute(a, ec).lexically_normal() ==
           std::filesystem::absolute(b, ec).lexically_normal();
}

// Whether the record of another host or user at path names one of paths among the files of a
// group it has not finished: read when it may be read (a writer still at work is waited for),
// else, or where it is damaged, told by its name, which begins with that of its first file.
bool namesUnfinished(const std::string& folder, const ForeignRecord& r,
                     const std::vector<std::string>& paths) {
    const std::string path = folder + "/" + r.name;
    const auto byName = [&] {
        return std::any_of(paths.begin(), paths.end(),
                           [&](const auto& p) { return r.name.starts_with(nameOf(p) + ".group"); });
    };
    const int fd = openFileToRead(path, nullptr, ReadOpen::NotALink);
    if (fd < 0)
        return errno == EACCES && byName();
    // A writer at work holds its lock for the moment it takes to put its files in place; anyone
    // else who holds one is not waited for long: the record is read as it stands then, as it is
    // where locks do not reach (some shared file systems).
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    for (int tries = 0; tries < 20 && !stopSignal && fcntl(fd, F_SETLK, &lock) != 0 &&
                        (errno == EACCES || errno == EAGAIN);
         tries++)
        usleep(100 * 1000);
    struct stat st {};
    std::string text;
    const bool read = fstat(fd, &st) == 0 && st.st_nlink > 0 && st.st_dev == r.device &&
                      st.st_ino == r.inode && recordOf(fd, text);
    close(fd);
    std::vector<GroupStep> steps;
    bool done = false;
    std::string pid, host;
    if (!read || !recordNamed(r.name, &pid, &host))
        return false;
    const RecordRead how = readRecord(text, folder, pid + "@" + host, steps, &done);
    if (how == RecordRead::Damaged)
        return byName();
    if (how != RecordRead::Whole || done)
        return false;
    return std::any_of(steps.begin(), steps.end(), [&paths](const GroupStep& step) {
        return std::any_of(paths.begin(), paths.end(),
                           [&step](const std::string& p) { return sameFile(step.path, p); });
    });
}

// The refusal of a group whose files an unfinished group of another host or user left as they
// stand: only its writer's host and user put them back. Empty when there is none.
std::string othersUnfinished(const std::vector<std::string>& paths) {
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        const std::string folder = folderOf(path);
        if (!folders.insert(folder).second)
            continue;
        const LookedFolder* seen = lookForLeftovers(folder);
        if (!seen)
            continue;
        for (const ForeignRecord& r : std::vector<ForeignRecord>(seen->foreign)) {
            if (!namesUnfinished(folder, r, paths))
                continue;
            std::string pid, host;
            recordNamed(r.name, &pid, &host);
            struct stat st {};
            const std::string record = folder + "/" + r.name;
            const uid_t owner = lstat(record.c_str(), &st) == 0 ? st.st_uid : geteuid();
            std::string whose = "process " + pid;
            std::string where;
            if (owner != geteuid()) {
                whose += " of user " + userName(owner);
                where += " as " + userName(owner);
            }
            if (host != partHost()) {
                whose += " on host " + host;
                where += " on " + host;
            }
            if (r.stuck)
                return "The files of " + whose +
                       ", killed while it put them in place, cannot all be put back (" + record +
                       "): put them back as they were before it, or remove the record to keep "
                       "them as they stand; nothing written";
            // Only this user may take up a record of this user's, from any host.
            const std::string here =
                owner == geteuid()
                    ? ", or \"take up " + record + "\" here if " + host + " will not come back"
                    : "";
            return "The files of " + whose + ", killed while it put them in place, are not put " +
                   "back yet (" + record + "): run the command" + where +
                   " first, which puts them back" + here + "; nothing written";
        }
    }
    return "";
}

// ---- closing a group ----

// Why this process may not replace the plain file at path: 0, or the error, with *why for
// what stands there when it is no plain file. A file this user may not write is refused as an
// appended one is, and so is one that the sticky bit of its folder keeps from being renamed
// over (another user's file in another user's shared folder), before anything is touched.
int replaceRefusal(const std::string& path, std::string* why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode)) {
        // A link the replacement did not follow leads nowhere.
        *why =
            path + " is " +
            (S_ISLNK(st.st_mode) ? "a symbolic link that leads nowhere" : fileKindName(st.st_mode));
        return EINVAL;
    }
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return renameRefused(path);
}

// The file appended to, opened without making it (a missing one is made when the appends are
// made, once the record is written): its descriptor, or -1 for a missing file that its folder
// lets this user make. Anything but a plain file is refused, and nothing waits on a pipe.
int openAppended(const std::string& path, int* error, std::string* why) {
    // Looked at before it is opened, since a pipe or a device would be opened where it stands.
    if (const FileStanding at = standingAt(path);
        at.kind == FileStanding::Other && at.error != ENOENT) {
        *why = path + " " + at.what;
        *error = EINVAL;
        return -1;
    }
    const int fd = openFileToWrite(path, WriteOpen::Existing, error);
    if (fd < 0) {
        struct stat st {};
        if (*error == ENOENT && lstat(path.c_str(), &st) == 0) {
            *why = path + " is a symbolic link that leads nowhere";
            *error = EINVAL;
        } else if (*error == ENOENT) {
            *error = faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0
                         ? 0
                         : errno;
        }
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = path + " is " + fileKindName(st.st_mode);
        *error = EINVAL;
        close(fd);
        return -1;
    }
    return fd;
}

// The group being put in place, with what failed.
struct Closing {
    std::vector<GroupStep> steps;
    std::string record;
    int recordFd = -1;
    int error = 0;
    std::string failed; // the file, as given
    std::string why;    // what stands there, when that says more than the error
    std::string said;   // the whole report, when it is about a folder and no file
    // The files are being changed: a failure from here on puts them back.
    bool started = false;

    bool fail(int e, const std::string& name) {
        error = e;
        failed = name;
        return false;
    }
};

// Every file checked, and every replacement synced, before any file is touched: a disk that
// cannot keep a replacement, a file that cannot be replaced or added to fails the group here.
bool checkFiles(Closing& c) {
    for (GroupFile& file : group.files) {
        GroupStep step;
        step.path = file.path;
        step.name = file.name;
        if (file.fd >= 0) {
            step.replaces = true;
            step.part = file.part;
            step.length = file.length;
            step.digest = file.digest.text();
            int error = replaceRefusal(file.path, &c.why);
            if (error == 0 && fsync(file.fd) != 0)
                error = errno;
            // Open, and so held, until it is put in place.
            step.partFd = std::exchange(file.fd, -1);
            if (error != 0) {
                c.steps.push_back(std::move(step));
                return c.fail(error, file.name);
            }
        } else if (!file.appended.empty()) {
            int error = 0;
            step.fd = openAppended(file.path, &error, &c.why);
            if (error != 0)
                return c.fail(error, file.name);
            struct stat st {};
            if (step.fd >= 0 && fstat(step.fd, &st) != 0) {
                c.steps.push_back(std::move(step));
                return c.fail(errno, file.name);
            }
            step.before = step.fd >= 0 ? st.st_size : -1;
            step.after = std::max(step.before, 0LL) + static_cast<long long>(file.appended.size());
            step.text = &file.appended;
        } else {
            continue;
        }
        c.steps.push_back(std::move(step));
    }
    return true;
}

// The steps' second names, and the inodes of what stands at each replaced file and of its
// replacement: the record names them before the links are made. Names alike up to where a long
// one is cut for the tail are told apart by a number.
void nameKeptFiles(Closing& c) {
    std::set<std::string> kept;
    for (GroupStep& step : c.steps) {
        struct stat st {
        }, part{};
        if (!step.replaces)
            continue;
        step.known = stat(step.part.c_str(), &part) == 0;
        step.device = part.st_dev;
        step.replacement = part.st_ino;
        if (lstat(step.path.c_str(), &st) != 0)
            continue;
        step.original = st.st_ino;
        for (int n = 0; step.kept.empty() || !kept.insert(step.kept).second; n++)
            step.kept = numberedOwnName(step.path, "kept", n);
    }
}

// The record written beside the first file, before anything is changed: whole under a temporary
// name, locked, and then linked to its own name, so that no record is ever seen cut.
bool writeRecord(Closing& c) {
    if (c.steps.empty())
        return true;
    nameKeptFiles(c);
    const std::string first = c.steps.front().path;
    const std::string name = numberedOwnName(first, "group", 0);
    std::string part;
    int error = 0;
    int held = 0;
    c.recordFd = openTemporary(first, "part", &part, &error, Hold::Record, &held);
    if (c.recordFd < 0 && folderForbidsNewFiles(error)) {
        // Appends alone go in as they did before groups kept a record, without what it gives a
        // run killed on the way; a replacement needs a new file in its folder anyway.
        const bool replaces = std::any_of(c.steps.begin(), c.steps.end(),
                                          [](const GroupStep& step) { return step.replaces; });
        if (!replaces) {
            c.started = true;
            return true;
        }
        c.said = newFilesRefusedText(folderOf(first), error) + "; nothing written";
        return c.fail(error, c.steps.front().name);
    }
    if (c.recordFd < 0)
        return c.fail(error, name);
    if (locksMissing(held)) {
        // A record nobody can hold tells no writer at work from a killed one, and would be taken up
        // under a live one: the group goes in without it, as where no file can be made.
        unlink(part.c_str());
        close(std::exchange(c.recordFd, -1));
        c.started = true;
        return true;
    }
    // Not synced: the record is for a process killed on the way, whose writes the system keeps.
    error = held;
    if (error == 0)
        error = appendChecked(c.recordFd, 0, recordText(c.steps, folderOf(first)), name);
    if (error == 0)
        c.record = ownName(first, "group", &error, [&part](const std::string& record) {
            if (link(part.c_str(), record.c_str()) == 0)
                return 0;
            if (errno == EEXIST)
                return EEXIST;
            // A file system without hard links: renamed in where nothing stands.
            struct stat st {};
            if (lstat(record.c_str(), &st) == 0)
                return EEXIST;
            return std::rename(part.c_str(), record.c_str()) == 0 ? 0 : errno;
        });
    unlink(part.c_str());
    struct stat st {};
    if (c.record.empty() || fstat(c.recordFd, &st) != 0)
        return c.fail(error != 0 ? error : errno, name);
    heldRecord = {true, st.st_dev, st.st_ino};
    c.started = true;
    return true;
}

// The file as it is, whose content nothing may change any more, copied to kept: written beside
// it under a temporary name and renamed to kept when whole, since whatever stands at kept is put
// back over the file.
int copyOf(const std::string& path, const std::string& kept) {
    const int in = openFileToRead(path);
    if (in < 0)
        return errno;
    std::string part;
    int error = 0;
    const int out = openTemporary(path, "part", &part, &error);
    char block[1 << 16];
    while (error == 0) {
        const ssize_t n = read(in, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        error = writeAll(out, {block, static_cast<std::size_t>(n)});
    }
    close(in);
    if (out < 0)
        return error;
    return putInPlace(out, part, kept, error);
}

// Each replaced file kept under its second name, a link where the file system allows one.
bool keepReplaced(Closing& c) {
    for (const GroupStep& step : c.steps) {
        if (step.kept.empty())
            continue;
        // A name of this process left by a dead one of the same number.
        unlink(step.kept.c_str());
        if (link(step.path.c_str(), step.kept.c_str()) == 0)
            continue;
        if (const int error = copyOf(step.path, step.kept))
            return c.fail(error, step.name);
    }
    return true;
}

bool makeAppends(Closing& c) {
    for (GroupStep& step : c.steps) {
        if (step.replaces)
            continue;
        bool made = false;
        int error = 0;
        if (step.fd < 0)
            step.fd = openAtEnd(step.path, false, &made, &error);
        if (step.fd < 0)
            return c.fail(error, step.name);
        const off_t end = lseek(step.fd, 0, SEEK_END);
        error = end < 0 ? errno : appendChecked(step.fd, end, *step.text, step.name);
        if (error != 0)
            return c.fail(error, step.name);
    }
    return true;
}

bool renameReplacements(Closing& c) {
    for (const GroupStep& step : c.steps) {
        if (!step.replaces)
            continue;
        int error = writeFault ? writeFault(step.name.c_str()) : 0;
        if (error == 0 && std::rename(step.part.c_str(), step.path.c_str()) != 0)
            error = errno;
        if (error != 0)
            return c.fail(error, step.name);
    }
    return true;
}

// The links and the record removed, the descriptors closed: done, or put back.
void endClosing(Closing& c) {
    const bool done = c.error == 0;
    // Files changed under the group meanwhile: the record stays, for the next run to refuse.
    const bool stuck = !done && c.started && putBack(c.steps).outcome == PutBack::Stuck;
    if (done && c.recordFd >= 0)
        // Should the mark not go in, a run that finds the record puts the files back whole.
        writeAll(c.recordFd, "done\n");
    for (GroupStep& step : c.steps) {
        for (int* fd : {&step.fd, &step.partFd})
            if (*fd >= 0)
                close(std::exchange(*fd, -1));
        if (done && !step.kept.empty())
            unlink(step.kept.c_str());
    }
    if (!c.record.empty() && !stuck)
        unlink(c.record.c_str());
    if (c.recordFd >= 0)
        close(c.recordFd);
    heldRecord.held = false;
}

void lookForLeftoversBeside(const std::string& path) {
    lookForLeftovers(folderOf(path));
}

} // namespace

void takeUpKilledGroups(const std::string& name) {
    std::string path;
    if (pathOf(name, &path) == 0)
        lookForLeftoversBeside(path);
}

bool takeUpRecordOf(const std::string& name, std::string* refusal) {
    std::string path;
    struct stat st {};
    int error = pathOf(name, &path);
    if (error == 0 && lstat(path.c_str(), &st) != 0)
        error = errno;
    if (error != 0) {
        *refusal = "Cannot take up " + name + " (" + fileErrorText(name, error) + ")";
        return false;
    }
    std::string pid, host;
    if (!recordNamed(nameOf(path), &pid, &host) || !S_ISREG(st.st_mode)) {
        *refusal = path + " is no record of a write group; nothing taken up";
        return false;
    }
    if (st.st_uid != geteuid()) {
        *refusal = path + " is the record of user " + userName(st.st_uid) +
                   ", who alone takes it up; nothing taken up";
        return false;
    }
    const LookHeld held;
    const TakeUp taken = takeUpRecord(path, folderOf(path), pid, host);
    if (taken == TakeUp::Stuck)
        *refusal = "Nothing taken up";
    else if (taken == TakeUp::Not && !stopSignal)
        *refusal = path + " is no record of a write group; nothing taken up";
    return taken == TakeUp::Taken;
}

WriteGroup::WriteGroup() {
    // A process that ends through exit with a group open leaves its files as they were.
    static const bool droppedAtExit = std::atexit(dropGroupFiles) == 0;
    (void)droppedAtExit;
    if (group.depth++ == 0)
        group.error = 0;
}

WriteGroup::~WriteGroup() {
    if (!open_)
        return;
    if (--group.depth == 0)
        dropGroupFiles();
}

bool WriteGroup::close(const char* routine) {
    if (!open_)
        return group.error == 0;
    open_ = false;
    if (--group.depth > 0)
        return group.error == 0;
    if (group.error != 0)
        return false;
    // What a killed group of this host and user left in these folders is put back before this one
    // adds to it; files that one of another host or user left are not built over.
    std::vector<std::string> paths;
    for (const GroupFile& file : group.files)
        paths.push_back(file.path);
    if (const std::string refused = othersUnfinished(paths); !refused.empty()) {
        dropGroupFiles();
        group.error = EBUSY;
        return reportFailure(routine, 0, refused);
    }
    Closing c;
    bool written = false;
    {
        const LookHeld held;
        written = checkFiles(c) && writeRecord(c) && keepReplaced(c) && makeAppends(c) &&
                  renameReplacements(c);
        endClosing(c);
    }
    dropGroupFiles();
    if (written)
        return true;
    group.error = c.error;
    if (!c.said.empty())
        return reportFailure(routine, 0, c.said);
    if (!c.why.empty())
        return reportFailure(routine, 0, "Could not write file " + c.failed + " (" + c.why + ")");
    return reportFailedWrite(routine, 0, c.failed, c.error);
}

namespace {

// The claims held, let go by an exit (a background run that ends on an error) as by their end.
std::vector<std::pair<std::string, int>> heldClaims;

void letGo(const std::string& path, int fd) {
    // Removed while still held: a process that opened it meanwhile finds it gone once it holds
    // it, and claims the file then under the name. Only the empty file of a claim is removed,
    // not a link or a file with text that someone put at the name.
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev && named.st_size == 0)
        unlink(path.c_str());
    close(fd);
}

void letGoHeldClaims() {
    for (const auto& [path, fd] : heldClaims)
        letGo(path, fd);
    heldClaims.clear();
}

} // namespace

FilesClaim::FilesClaim(const std::string& name) {
    std::string file;
    if ((error_ = pathOf(name, &file)) != 0)
        return;
    path_ = file + "_claim";
    for (int attempt = 0; attempt < 100; attempt++) {
        // Anything but a plain file is refused, and nothing waits on a pipe.
        if (const FileStanding at = standingAt(path_); at.foreign()) {
            error_ = at.kind == FileStanding::Folder ? EISDIR : EINVAL;
            return;
        }
        const bool there = standingAt(path_).kind != FileStanding::Absent;
        bool inPlace = false;
        const int fd = openFileToWrite(path_, WriteOpen::Append, &error_, nullptr, &inPlace);
        if (fd < 0) {
            folderRefused_ = !there && folderForbidsNewFiles(error_);
            return;
        }
        struct stat held {
        }, named{};
        if (inPlace || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            error_ = EINVAL;
            return;
        }
        if ((error_ = waitForRecordLock(fd, F_WRLCK, path_)) != 0) {
            // Where the file system keeps no locks the run goes on unclaimed, as its log does.
            if (locksMissing(error_)) {
                sayLocksMissing(path_, error_);
                unclaimed_ = true;
                letGo(path_, fd);
                return;
            }
            close(fd);
            return;
        }
        if (stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            // Left by a holder that was killed, maybe while it put the files in place: their
            // folders are looked through again (on a file system shared by hosts, a record made
            // by another host is seen no other way).
            if (there)
                forgetFolders();
            static const bool letGoAtExit = std::atexit(letGoHeldClaims) == 0;
            (void)letGoAtExit;
            heldClaims.emplace_back(path_, fd_);
            return;
        }
        // Its holder removed it as it let go: the claim is taken again on what is now there.
        close(fd);
    }
    error_ = EAGAIN;
}

FilesClaim::~FilesClaim() {
    if (fd_ < 0)
        return;
    std::erase(heldClaims, std::make_pair(path_, fd_));
    letGo(path_, fd_);
}

void FilesClaim::report(const char* routine) const {
    if (held() || error_ == EINTR)
        return;
    if (folderRefused_)
        Alert(routine, 0, 120306, "%s; nothing done",
              newFilesRefusedText(folderOf(path_), error_).c_str());
    else
        Alert(routine, 0, 120306, "File %s cannot be claimed for this run (%s); nothing done",
              path_.c_str(), fileErrorText(path_, error_).c_str());
}

int appendInGroup(const std::string& name, std::string_view text) {
    if (group.depth == 0)
        return appendWhole(name, text);
    int error = 0;
    GroupFile* file = groupFile(name, &error);
    if (!file)
        return error;
    if (file->part.empty()) {
        file->appended += text;
        return 0;
    }
    const off_t end = lseek(file->fd, 0, SEEK_END);
    error = end < 0 ? errno : appendChecked(file->fd, end, text, name);
    if (error != 0)
        return failGroup(error);
    file->length += static_cast<long long>(text.size());
    file->digest.add(text.data(), text.size());
    return 0;
}

int replaceInGroup(const std::string& name, std::string_view text) {
    if (group.depth == 0)
        return replaceWhole(name, text);
    int error = 0;
    GroupFile* file = groupFile(name, &error);
    if (!file)
        return error;
    if (file->fd >= 0)
        close(file->fd);
    if (!file->part.empty())
        unlink(file->part.c_str());
    file->appended.clear();
    file->fd = openTemporary(file->path, "part", &file->part, &error);
    if (file->fd < 0) {
        file->part.clear();
        return failGroup(error);
    }
    error = appendChecked(file->fd, 0, text, name);
    if (error != 0)
        return failGroup(error);
    file->length = static_cast<long long>(text.size());
    file->digest = Digest();
    file->digest.add(text.data(), text.size());
    return 0;
}
