// The lock file "Lock" that lets one process at a time number models in an output directory.
// A claim is a complete file linked to the name, so it is atomic also on a network file system;
// it holds the tensor-product identifier and "host pid nonce", the process namespace its pid is
// counted in, when that process began, and "held" when its holder keeps a lock of the open file on
// it, taken before the claim has the name. A holder that died is recognised, on its host, by no
// such lock on a claim that says it is held (whatever process its number names now), or where
// locks tell nothing (a claim of an earlier version, a file system without locks) by its process
// being gone in its own namespace, or its number held by a process begun at another time. Its file
// is moved aside before the claim, with a line naming it. No claim is broken by its age: a holder
// suspended for ten minutes (or judged by a host whose clock runs ahead) numbers on once it is
// continued, and another host cannot tell it from one that is gone. Such a claim, and a dead
// holder's that cannot be moved aside (another user's in a sticky folder), is named with the way
// on: the user's word ("take up"), or the claim's owner. A holder checks that the claim is still
// its own before each row it appends. A claim that cannot be written at all (a folder that is not
// writable, a full disk) is given up after ten minutes of retries. The files a process killed
// while it claimed or broke a claim left beside the lock are removed by the next claim once nobody
// can still use them.
#include "search/ModelLock.h"

#include "base/ClaimHolder.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "search/GenericSearchContext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned PollSeconds = 5;
// A holder renews its claim every RefreshSeconds: one not renewed for this long is not at work.
constexpr long long StaleSeconds = 600;
constexpr long long RefreshSeconds = 30;
constexpr long long StandardClaimPatience = 600;

long long claimPatience = StandardClaimPatience;

std::string gsmlock;
int LockSet = 0;
long long lastRefresh = 0;
// What this process wrote when it claimed.
std::string heldText;
// The claim open, with a lock of its open file on it, for as long as it is held.
int holdFd = -1;
// The claim is removed should the user stop the numbering at a question, as at its end.
std::optional<UndoneAtStop> removedAtStop;
LockRefusal refusal = LockRefusal::None;
// Once the claim was found taken, what the write services refuse the files it keeps with, until
// it is let go; and the output whose files it keeps ("NAME.", absolute).
std::string lostText;
std::string keptOutput;

long long standardClock() {
    return static_cast<long long>(std::time(nullptr));
}
LockClock lockClock = standardClock;

// This process's claim: identifier, host, pid, a nonce that no earlier process with the same pid
// can have had, the process namespace the pid is counted in ("pidns:N", left out where it cannot
// be told), when the process began ("start:TICKS", left out where it cannot be told), and "held"
// once a lock of the open file is kept on it. Readers of earlier versions pass over the words they
// do not know.
struct Claim {
    int identifier = 0;
    std::string host;
    long pid = 0;
    std::string nonce;
    unsigned long long pidNamespace = 0;
    long long start = -1;
    bool held = false;
    std::string text() const {
        std::string where = host + " " + std::to_string(pid) + " " + nonce;
        if (pidNamespace != 0)
            where += " pidns:" + std::to_string(pidNamespace);
        if (start >= 0)
            where += " start:" + std::to_string(start);
        if (held)
            where += " held";
        return std::to_string(identifier) + "\n" + where + "\n";
    }
};

// The namespace this process's pid is counted in: a process in a container of its own counts
// from 1, so that its numbers name other processes here. 0 when it cannot be told.
unsigned long long processNamespace() {
    struct stat st {};
    return stat("/proc/self/ns/pid", &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}

Claim ownClaim() {
    Claim c;
    GenericSearchContext* ctx = getGenericSearchContext();
    c.identifier = ctx ? ctx->fileId() : 0;
    c.host = getCurrentHostName();
    c.pid = static_cast<long>(getpid());
    c.nonce = processNonce();
    c.pidNamespace = processNamespace();
    // -1 where /proc counts processes as another namespace does.
    c.start = processStartTicks(static_cast<long>(getpid()));
    return c;
}

// What a lock file held when it was read, and which file it was.
struct LockRecord {
    bool present = false;
    // A folder (or another file that is not plain) in the lock's place is no claim at all; what
    // tells what it is ("is a named pipe").
    bool plain = true;
    std::string what;
    std::string text;
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    timespec modified{};
    // Why a lock file that is there could not be read (another user's, made under umask 077).
    int readError = 0;

    bool sameAs(const LockRecord& o) const {
        return present == o.present && text == o.text && device == o.device && inode == o.inode &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
    bool sameFile(const LockRecord& o) const {
        return present && o.present && text == o.text && device == o.device && inode == o.inode;
    }
};

void takeFileData(LockRecord& r, const struct stat& st) {
    r.present = true;
    r.plain = S_ISREG(st.st_mode);
    r.device = st.st_dev;
    r.inode = st.st_ino;
    r.owner = st.st_uid;
    r.modified = st.st_mtim;
}

LockRecord readLockRecord(const std::string& path) {
    LockRecord r;
    struct stat st {};
    const int fd = openFileToRead(path);
    if (fd < 0) {
        // A file that is there but cannot be read is judged by its age alone.
        const int error = errno;
        if (const FileStanding at = standingAt(path); at.foreign()) {
            r.present = true;
            r.plain = false;
            r.what = at.what;
        } else if (error != ENOENT && stat(path.c_str(), &st) == 0) {
            takeFileData(r, st);
            r.readError = error;
        }
        return r;
    }
    if (fstat(fd, &st) == 0) {
        takeFileData(r, st);
        char block[512];
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0 && r.text.size() < 4096;)
            r.text.append(block, static_cast<std::size_t>(n));
    }
    close(fd);
    return r;
}

// The holder's identifier (the first line), and host, pid and nonce when a second line is there,
// with the namespace, start and "held" that claims of earlier versions do not have.
struct Holder {
    bool parsed = false;
    int identifier = 0;
    bool located = false;
    std::string host;
    long pid = 0;
    std::string nonce;
    unsigned long long pidNamespace = 0;
    long long start = -1;
    bool held = false;
};

Holder parseHolder(const std::string& text) {
    Holder h;
    std::istringstream in(text);
    if (!(in >> h.identifier))
        return h;
    h.parsed = true;
    if (!(in >> h.host >> h.pid >> h.nonce))
        return h;
    h.located = h.pid > 0;
    for (std::string word; in >> word;) {
        if (word == "held")
            h.held = true;
        else if (word.starts_with("pidns:"))
            h.pidNamespace = std::strtoull(word.c_str() + 6, nullptr, 10);
        else if (word.starts_with("start:"))
            h.start = std::strtoll(word.c_str() + 6, nullptr, 10);
    }
    return h;
}

// A holder whose process this host can look for.
bool checkableHere(const Holder& h, const Claim& own) {
    return h.located && h.host == own.host;
}

// A holder whose start this process can compare: same host and namespace, both starts told.
bool startComparable(const Holder& h, const Claim& own) {
    return checkableHere(h, own) && h.pidNamespace != 0 && h.pidNamespace == own.pidNamespace &&
           h.start >= 0 && own.start >= 0;
}

// A holder whose process is gone: same host and namespace and no process of that pid, or one
// begun at another time than the claim says (its number given to another process since), or
// this process's pid with another nonce (an earlier process that had the same pid). A claim that
// names no namespace (of an earlier version) is taken to count in this one, and one that names
// no start (of an earlier version) is judged by its number alone.
bool holderGone(const Holder& h, const Claim& own) {
    if (!checkableHere(h, own) || (h.pidNamespace != 0 && h.pidNamespace != own.pidNamespace))
        return false;
    if (h.pid == own.pid)
        return h.nonce != own.nonce;
    if (!processRuns(h.pid))
        return true;
    // A start that cannot be read (a /proc that hides other users' processes) tells nothing.
    const long long start = startComparable(h, own) ? processStartTicks(h.pid) : -1;
    return start >= 0 && start != h.start;
}

// A holder known to be there, at work or suspended: one that keeps its lock of the open file on
// the claim, or on this host the process its claim names, begun when the claim says.
bool holderLives(const Holder& h, const Claim& own, LockLook look) {
    if (look == LockLook::Held)
        return true;
    if (!startComparable(h, own))
        return false;
    if (h.pid == own.pid)
        return h.nonce == own.nonce;
    return processRuns(h.pid) && processStartTicks(h.pid) == h.start;
}

ClaimLockLook lockLook = lookForOpenFileLock;

// Whether st is of the file r was read from.
bool isRecordFile(const struct stat& st, const LockRecord& r) {
    return st.st_dev == r.device && st.st_ino == r.inode;
}

// Whether anybody keeps a lock of an open file on the file at path: Unknown where the file cannot
// be opened or the file system keeps no locks. Where of is given and the file at path is no
// longer the one it was read from, *moved tells so and no lock is looked for.
LockLook lockOnFile(const std::string& path, const LockRecord* of = nullptr,
                    bool* moved = nullptr) {
    const int fd = openFileToRead(path);
    if (fd < 0)
        return LockLook::Unknown;
    struct stat st {};
    if (of && !(fstat(fd, &st) == 0 && isRecordFile(st, *of))) {
        *moved = true;
        close(fd);
        return LockLook::Unknown;
    }
    const LockLook look = lockLook(fd, F_WRLCK);
    close(fd);
    return look;
}

// Whether the name at path leads to the file r was read from.
bool namesRecord(const std::string& path, const LockRecord& r) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && isRecordFile(st, r);
}

// A holder of the claim r read at the lock file lock known dead, on its host: a claim that says it
// is held and that nobody keeps a lock on, whatever process its number names now (one in a
// container counts apart); where the locks tell nothing (a claim of an earlier version, or made or
// judged where the file system keeps no locks), a process gone in the namespace its number counts
// in. The lock is looked for on the file read, and that file must still have the name after the
// look: a holder removes its claim before it lets go of the lock, so one found unlocked and gone
// since was let go, and the name may lead to a live run's new claim by then.
bool claimHolderDead(const Holder& h, const Claim& own, const LockRecord& r,
                     const std::string& lock) {
    if (!checkableHere(h, own))
        return false;
    bool moved = false;
    const LockLook look = lockOnFile(lock, &r, &moved);
    if (moved || look == LockLook::Held)
        return false;
    return ((h.held && look == LockLook::None) || holderGone(h, own)) && namesRecord(lock, r);
}

// The lock of the open file on a claim about to get the lock's name, so that no judge finds it
// named without the lock; where the file system keeps no locks, said once for the folder.
bool lockNewClaim(int fd) {
    const int error = setOpenFileLock(fd, F_WRLCK);
    if (locksMissing(error))
        sayLocksMissing(gsmlock, error);
    return error == 0;
}

// The claim this process finds under its name, whose making it was not told of, kept open and
// locked until it is let go.
void holdClaim(const std::string& text) {
    const int fd = openFileToRead(gsmlock);
    if (fd < 0)
        return;
    if (readLockRecord(gsmlock).text != text || setOpenFileLock(fd, F_RDLCK) != 0) {
        close(fd);
        return;
    }
    holdFd = fd;
}

void letGoOfClaim() {
    if (holdFd >= 0)
        close(holdFd);
    holdFd = -1;
    removedAtStop.reset();
}

// A claim that names no tensor product: one that cannot be read, empty, or not of numbers.
std::string unnamedClaim(const LockRecord& r) {
    if (r.readError != 0)
        return std::string("claim that cannot be read (") + std::strerror(r.readError) + ")";
    return r.text.find_first_not_of(" \t\r\n") == std::string::npos ? "empty claim"
                                                                    : "unreadable claim";
}

// Who holds a claim, for the messages that name the holder.
std::string describeHolder(const Holder& h, const LockRecord& r) {
    if (!h.parsed)
        return (r.readError != 0 ? "a " : "an ") + unnamedClaim(r);
    if (!h.located)
        return "a process of tensor product " + std::to_string(h.identifier) +
               " (host and process not recorded)";
    return "process " + std::to_string(h.pid) + " on host " + h.host + " (tensor product " +
           std::to_string(h.identifier) + ")";
}

// The claim a lock file holds, as the messages about breaking it name it.
std::string claimText(const Holder& h, const LockRecord& r) {
    if (!h.parsed)
        return unnamedClaim(r);
    if (h.identifier == 0 && !h.located)
        return "released claim";
    return "claim of " + describeHolder(h, r);
}

// The line that says a dead holder's claim was broken.
void sayBroken(const Holder& h, const LockRecord& r) {
    std::printf("Lock file %s: stale %s broken\n", gsmlock.c_str(), claimText(h, r).c_str());
}

// The claim on a file system without hard links: an exclusive create, whose content a reader
// may find still empty (which reads as a live holder). Its descriptor goes to *held.
int createExclusively(Claim& own, int* held) {
    int error = 0;
    const int fd = openFileToWrite(gsmlock, WriteOpen::New, &error);
    if (fd < 0) {
        errno = error;
        return error == EEXIST ? 0 : -1;
    }
    own.held = lockNewClaim(fd);
    error = appendWholeTo(fd, own.text(), gsmlock);
    if (error == 0) {
        *held = fd;
        return 1;
    }
    unlink(gsmlock.c_str());
    close(fd);
    errno = error;
    return -1;
}

// Claims the lock with a complete unique file, locked, linked to the lock's name. 1 on success,
// with the descriptor that keeps the lock in *held; 0 when the name is taken, -1 when the unique
// file could not be written.
int tryClaim(Claim& own, int* failure, int* held) {
    *held = -1;
    const std::string unique =
        gsmlock + "." + own.host + "." + std::to_string(own.pid) + "." + own.nonce;
    const int fd = openFileToWrite(unique, WriteOpen::New, failure);
    if (fd < 0)
        return -1;
    own.held = lockNewClaim(fd);
    *failure = appendWholeTo(fd, own.text(), unique);
    int claimed = -1;
    if (*failure == 0) {
        const int linked = link(unique.c_str(), gsmlock.c_str());
        const int error = errno;
        claimed = linked == 0 ? 1 : 0;
        // A link whose answer was lost on a network file system still shows as a second name.
        struct stat st {};
        if (claimed == 0 && stat(unique.c_str(), &st) == 0 && st.st_nlink == 2)
            claimed = 1;
        else if (linked != 0 && error != EEXIST)
            claimed = createExclusively(own, held);
        *failure = claimed < 0 ? errno : 0;
    }
    unlink(unique.c_str());
    if (claimed == 1 && *held < 0)
        *held = fd;
    else
        close(fd);
    return claimed;
}

// The holder a leftover file of a claim names after the lock's name and a dot: "host.pid.nonce"
// (a claim's unique file) or "stale.host.pid.nonce" (a claim moved aside to be deleted); not
// located when the name is of another kind.
Holder leftoverHolder(std::string_view rest) {
    Holder h;
    if (rest.starts_with("stale."))
        rest.remove_prefix(6);
    const std::size_t nonceDot = rest.rfind('.');
    if (nonceDot == std::string_view::npos || nonceDot == 0)
        return h;
    const std::size_t pidDot = rest.rfind('.', nonceDot - 1);
    const std::string_view pid = rest.substr(pidDot + 1, nonceDot - pidDot - 1);
    const std::string_view nonce = rest.substr(nonceDot + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto hex = [&](char c) { return digit(c) || (c >= 'a' && c <= 'f'); };
    if (pidDot == std::string_view::npos || pidDot == 0 || pid.empty() || pid.size() > 9 ||
        !std::all_of(pid.begin(), pid.end(), digit) || nonce.empty() ||
        !std::all_of(nonce.begin(), nonce.end(), hex))
        return h;
    h.parsed = h.located = true;
    h.host = std::string(rest.substr(0, pidDot));
    h.pid = std::stol(std::string(pid));
    h.nonce = std::string(nonce);
    return h;
}

// The unique files and claims moved aside that processes killed before they removed them left
// beside the lock: those of this host whose process is gone, and those older than a claim can
// wait unrenewed (by the time they got their name). A live process's stay; so does a unique file
// it keeps locked. One of this host that nobody keeps locked goes whatever its number names now
// (a claimant in a container counts apart): a claimant that had not linked it yet claims by an
// exclusive create instead.
void removeLeftoverClaims(const Claim& own) {
    const std::filesystem::path lock(gsmlock);
    const std::string prefix = lock.filename().string() + ".";
    const std::filesystem::path folder =
        lock.has_parent_path() ? lock.parent_path() : std::filesystem::path(".");
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const Holder h = leftoverHolder(rest);
        struct stat st {};
        const std::string path = entry->path().string();
        if (!h.located || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const LockLook look = lockOnFile(path);
        if (look == LockLook::Held)
            continue;
        const bool unheld =
            look == LockLook::None && !rest.starts_with("stale.") && checkableHere(h, own);
        if (unheld || holderGone(h, own) || lockClock() - st.st_ctim.tv_sec >= StaleSeconds)
            unlink(path.c_str());
    }
}

int standardRename(const char* from, const char* to) {
    return rename(from, to);
}
LockRename renameCall = standardRename;

enum class Broken { Yes, Replaced, Refused };

// Moves the judged record aside and deletes it; a file that proves not to be the one judged (a
// new claim made meanwhile) is put back. Refused, with the error, when it cannot be moved.
Broken moveAside(const LockRecord& judged, const Claim& own, int* error) {
    const std::string aside =
        gsmlock + ".stale." + own.host + "." + std::to_string(own.pid) + "." + own.nonce;
    // Broken by another run meanwhile and perhaps claimed anew: not moved, as the new holder would
    // find its claim gone while it is aside, and a third run could take the name meanwhile.
    if (!namesRecord(gsmlock, judged))
        return Broken::Replaced;
    if (renameCall(gsmlock.c_str(), aside.c_str()) != 0) {
        *error = errno;
        // Removed meanwhile by its holder: there is nothing left to break.
        return *error == ENOENT ? Broken::Replaced : Broken::Refused;
    }
    const bool judgedOne = readLockRecord(aside).sameFile(judged);
    if (!judgedOne && link(aside.c_str(), gsmlock.c_str()) != 0)
        std::printf("Lock file %s was replaced while it was broken\n", gsmlock.c_str());
    unlink(aside.c_str());
    return judgedOne ? Broken::Yes : Broken::Replaced;
}

// The owner of a claim in a sticky folder that belongs to another user, whom alone (and an
// administrator) the folder lets remove it; empty for any other claim.
std::string stickyOwner(const LockRecord& r) {
    const std::string folder = std::filesystem::path(gsmlock).parent_path().string();
    struct stat st {};
    if (r.owner == geteuid() || geteuid() == 0 ||
        stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !(st.st_mode & S_ISVTX))
        return "";
    const passwd* pw = getpwuid(r.owner);
    return pw ? "user " + std::string(pw->pw_name) : "user id " + std::to_string(r.owner);
}

// Why a stale claim cannot be moved aside: the error, and in a sticky folder the owner of the
// file.
std::string refusalText(const LockRecord& r, int error) {
    std::string why = std::strerror(error);
    const std::string owner = error == EPERM || error == EACCES ? stickyOwner(r) : "";
    if (!owner.empty())
        why += ": the folder is sticky and the file belongs to " + owner;
    return why;
}

// The end of a claim that could not be written for the whole patience: the wait and the holder
// on lines of their own.
void reportClaimGivenUp(long long waited) {
    std::printf("Gave up claiming lock file %s after %lld s\n", gsmlock.c_str(), waited);
    const LockRecord r = readLockRecord(gsmlock);
    std::printf("Lock file holder: %s\n", !r.present ? "none"
                                          : !r.plain
                                              ? "none (a folder stands in its place)"
                                              : describeHolder(parseHolder(r.text), r).c_str());
    std::fflush(stdout);
}

// What stands in the way of a claim, once judged.
enum class Standing {
    Renewed,    // a holder at work: waited for
    Unrenewed,  // nobody renewed it for ten minutes, and its holder is not known dead
    Unbreakable // its holder is known dead, and it cannot be moved aside
};

// The line that names what stands in the way: the holder waited for (a claim that names no
// process by what is wrong with its file); a claim not renewed for ten minutes with its age and
// the way on, which breaking it by its age is not (its holder may only be suspended, or judged by
// a clock that runs ahead); a dead holder's claim that cannot be broken with why not. At the prompt
// the wait goes on; a job (with -b or not) ends there, and the line says what is left to do.
std::string standingText(Standing standing, const Holder& h, const LockRecord& r, long long age,
                         bool lives, const std::string& why) {
    const bool waits = !runsUnattended();
    const std::string lock = "Lock file " + gsmlock;
    if (standing == Standing::Renewed)
        return h.parsed ? "Waiting for " + describeHolder(h, r)
                        : "Waiting for lock file " + gsmlock + ": " + describeHolder(h, r) +
                              ", naming no process";
    if (standing == Standing::Unbreakable)
        return lock + ": stale " + claimText(h, r) + " cannot be broken (" + why + ")" +
               (waits ? "; waiting until it is removed"
                      : "; it goes once its owner or an administrator removes it");
    std::string text = lock + ": " + claimText(h, r) + (h.parsed ? "" : ", naming no process") +
                       ", not renewed for " + std::to_string(age / 60) + " minutes";
    const std::string owner = stickyOwner(r);
    const std::string removal = owner.empty()
                                    ? "\"take up " + gsmlock + "\" removes it"
                                    : "its owner (" + owner + ") or an administrator removes it";
    if (lives)
        text += ", though its process is there (suspended?): it is not broken; it goes when that "
                "process is continued to its end or ended";
    else if (h.parsed)
        text += " (its run suspended or gone, or the clocks of the hosts apart): it is not "
                "broken; once that run is gone, " +
                removal;
    else
        text += ": it is not broken; once no search numbers in this folder, " + removal;
    return waits ? text + "; waiting until it is renewed or removed" : text;
}

// A stop ends the wait: false when one was asked for, before or during the pause.
bool pauseUnlessStopped(unsigned seconds = PollSeconds) {
    if (stopSignal)
        return false;
    pauseFor(seconds);
    return !stopSignal;
}

// The end of a wait that a stop (Ctrl-C) ended.
bool stopped() {
    refusal = LockRefusal::Stopped;
    return false;
}

void releaseAtExit() {
    removeLock();
}

// Whether the claim keeps the file at path (absolute): the database beside it, and the files of
// the output it numbers ("NAME.spectra" ...).
bool keptByLock(const std::string& path) {
    const std::filesystem::path lock = std::filesystem::absolute(gsmlock);
    return path == (lock.parent_path() / "Models.list").string() ||
           (!keptOutput.empty() && path.starts_with(keptOutput));
}

// The write services ask before each write whether the claim, once found taken, keeps the file:
// nothing more of the numbering goes in there until its claim is let go.
std::string refusalByLock(const std::string& path) {
    if (!keptByLock(path))
        return "";
    if (lostText.empty())
        checkLock();
    return lostText;
}

} // namespace

void setLockFile(const std::string& path) {
    if (path != gsmlock)
        removeLock();
    gsmlock = path;
}

void setLockClock(LockClock clock) {
    lockClock = clock ? clock : standardClock;
}

void setLockRenameCall(LockRename call) {
    renameCall = call ? call : standardRename;
}

void setClaimLockLook(ClaimLockLook look) {
    lockLook = look ? look : lookForOpenFileLock;
}

void setLockClaimPatience(long long seconds) {
    claimPatience = seconds > 0 ? seconds : StandardClaimPatience;
}

int checkLock() {
    if (LockSet != 1)
        return 0;
    LockRecord r = readLockRecord(gsmlock);
    // The claim may have been taken up while it was read, its file moved aside: the name must
    // still lead to the file read, the last look before a write. What stands there then is named.
    struct stat st {};
    if (r.present && r.text == heldText) {
        if (lstat(gsmlock.c_str(), &st) == 0 && st.st_dev == r.device && st.st_ino == r.inode)
            return 1;
        r = readLockRecord(gsmlock);
    }
    // Taken up on the user's word, or broken by a run of another version.
    const std::string now = !r.present ? "it was removed"
                            : !r.plain ? "it " + r.what
                                       : "it holds the " + claimText(parseHolder(r.text), r);
    std::printf("Lock file %s is no longer this run's claim: %s\n", gsmlock.c_str(), now.c_str());
    std::fflush(stdout);
    LockSet = 0;
    letGoOfClaim();
    lostText = "lock file " + gsmlock + " is no longer this run's claim: " + now;
    return 0;
}

bool obtainLock() {
    refusal = LockRefusal::None;
    if (checkLock() == 1)
        return true;
    static const bool registered = std::atexit(releaseAtExit) == 0;
    (void)registered;
    Claim own = ownClaim();
    LockRecord seen;
    long long seenSince = 0;
    int vanished = 0;
    // Since when the claim could not be written; -1 while it could.
    long long failingSince = -1;
    int held = -1;
    // What the wait said last: a change is said at once, and the same again every 100 seconds.
    std::optional<Standing> said;
    for (int w = 0;;) {
        int error = 0;
        int claimed = tryClaim(own, &error, &held);
        if (claimed == 1)
            break;
        // A lock released meanwhile is claimed again at once; one that cannot be read waits.
        const LockRecord r = claimed == 0 ? readLockRecord(gsmlock) : LockRecord{};
        // Nothing can be linked in the place of a folder, a pipe or a link that leads nowhere,
        // however long one waits: refused at once, as a claim is.
        if (r.present && !r.plain) {
            std::printf("Lock file %s %s, not a claim; nothing can claim it\n", gsmlock.c_str(),
                        r.what.c_str());
            std::fflush(stdout);
            refusal = LockRefusal::NotAClaim;
            return false;
        }
        if (claimed < 0) {
            if (failingSince < 0) {
                failingSince = lockClock();
                std::printf("Could not write lock file %s (%s); retrying for %lld s\n",
                            gsmlock.c_str(), std::strerror(error), claimPatience);
                std::fflush(stdout);
            } else if (lockClock() - failingSince >= claimPatience) {
                reportClaimGivenUp(lockClock() - failingSince);
                refusal = LockRefusal::Unwritable;
                return false;
            }
            if (!pauseUnlessStopped())
                return stopped();
            continue;
        }
        failingSince = -1;
        if (!r.present) {
            if (vanished++ > 0 && !pauseUnlessStopped())
                return stopped();
            continue;
        }
        vanished = 0;
        if (!r.sameAs(seen)) {
            seen = r;
            seenSince = lockClock();
        }
        // A claim whose link was made but not reported is this process's own.
        if (r.text == own.text())
            break;
        const Holder h = parseHolder(r.text);
        const bool free = h.parsed && h.identifier == 0 && !h.located;
        Standing standing = Standing::Renewed;
        std::string why;
        if (free || claimHolderDead(h, own, r, gsmlock)) {
            const Broken broken = moveAside(r, own, &error);
            if (broken == Broken::Yes && !free)
                sayBroken(h, r);
            if (broken != Broken::Refused) {
                seen = LockRecord{};
                continue;
            }
            standing = Standing::Unbreakable;
            why = refusalText(r, error);
        }
        // A claim is as old as its file's last renewal, which may lie before this process began
        // to watch, or after by a clock behind this host's.
        const long long age = std::max(lockClock() - r.modified.tv_sec, lockClock() - seenSince);
        if (standing == Standing::Renewed && age >= StaleSeconds)
            standing = Standing::Unrenewed;
        if (said != standing || w % 20 == 0) {
            const bool lives =
                standing == Standing::Unrenewed && holderLives(h, own, lockOnFile(gsmlock));
            Print("%s\n", standingText(standing, h, r, age, lives, why).c_str());
            said = standing;
            w = 0;
        }
        std::fflush(stdout);
        if (standing != Standing::Renewed && runsUnattended()) {
            refusal = LockRefusal::LeftToItsHolder;
            return false;
        }
        w++;
        if (!pauseUnlessStopped())
            return stopped();
    }
    LockSet = 1;
    lostText.clear();
    setClaimLook(refusalByLock);
    if (held >= 0)
        holdFd = held;
    else
        holdClaim(own.text());
    removeLeftoverClaims(own);
    heldText = own.text();
    lastRefresh = lockClock();
    removedAtStop.emplace([] { removeLock(); });
    return true;
}

LockRefusal lockRefusal() {
    return refusal;
}

void refreshLock() {
    if (LockSet != 1 || lockClock() - lastRefresh < RefreshSeconds)
        return;
    lastRefresh = lockClock();
    utimensat(AT_FDCWD, gsmlock.c_str(), nullptr, 0);
}

void keepUnderLock(const std::string& output) {
    keptOutput = output.empty() ? "" : std::filesystem::absolute(output).string() + ".";
}

void removeLock() {
    setClaimLook(nullptr);
    lostText.clear();
    keptOutput.clear();
    if (LockSet != 1)
        return;
    LockSet = 0;
    const LockRecord r = readLockRecord(gsmlock);
    if (r.present && r.text == heldText)
        unlink(gsmlock.c_str());
    letGoOfClaim();
}

bool removeDeadLock() {
    if (LockSet == 1 || gsmlock.empty())
        return false;
    const Claim own = ownClaim();
    removeLeftoverClaims(own);
    const LockRecord r = readLockRecord(gsmlock);
    if (!r.present || !r.plain)
        return false;
    const Holder h = parseHolder(r.text);
    if (!claimHolderDead(h, own, r, gsmlock))
        return false;
    int error = 0;
    if (moveAside(r, own, &error) != Broken::Yes)
        return false;
    sayBroken(h, r);
    std::fflush(stdout);
    return true;
}

std::string lockClaimText(const std::string& path) {
    // Looked at where it stands: setting the lock file's path would let go of a claim held on
    // another.
    const LockRecord r = readLockRecord(path);
    if (!r.present || !r.plain)
        return "";
    const Claim own = ownClaim();
    const Holder h = parseHolder(r.text);
    // A released claim, this process's own and one the numbering takes from a dead holder are in
    // nobody's way.
    if ((h.parsed && h.identifier == 0 && !h.located) || r.text == own.text() ||
        claimHolderDead(h, own, r, path))
        return "";
    const long long age = std::max(lockClock() - r.modified.tv_sec, 0LL);
    std::string text = "Lock file " + path + ": " + claimText(h, r) +
                       (h.parsed ? "" : ", naming no process") + ", last renewed " +
                       std::to_string(age / 60) + " minutes ago";
    if (holderLives(h, own, lockOnFile(path)))
        return text + ", whose process is still there: it goes when that process ends";
    return text + ": once its run is known to be gone, \"take up " + path + "\" removes it";
}

LockTakeUp takeUpLock(const std::string& name, std::string* refusal) {
    const std::string path = convertFileName(name.c_str());
    if (std::filesystem::path(path).filename() != "Lock")
        return LockTakeUp::NotALock;
    setLockFile(path);
    const LockRecord r = readLockRecord(gsmlock);
    if (!r.present) {
        *refusal = "Lock file " + gsmlock + " holds no claim; nothing taken up";
        return LockTakeUp::Refused;
    }
    if (!r.plain) {
        *refusal = "Lock file " + gsmlock + " " + r.what + ", not a claim; nothing taken up";
        return LockTakeUp::Refused;
    }
    const Claim own = ownClaim();
    const Holder h = parseHolder(r.text);
    const std::string claim = claimText(h, r);
    if (holderLives(h, own, lockOnFile(gsmlock))) {
        const std::string whose = h.parsed ? describeHolder(h, r) + ", whose claim it is,"
                                           : "the process of its " + claim;
        *refusal = "Lock file " + gsmlock + ": " + whose +
                   " is still there (suspended?): the claim goes when that process is continued "
                   "to its end or ended; nothing taken up";
        return LockTakeUp::Refused;
    }
    int error = 0;
    const Broken broken = moveAside(r, own, &error);
    if (broken == Broken::Refused) {
        *refusal = "Lock file " + gsmlock + ": the " + claim + " cannot be removed (" +
                   refusalText(r, error) + "); nothing taken up";
        return LockTakeUp::Refused;
    }
    if (broken == Broken::Replaced) {
        *refusal = "Lock file " + gsmlock + " changed while it was taken up; nothing taken up";
        return LockTakeUp::Refused;
    }
    const long long age = lockClock() - r.modified.tv_sec;
    Print("Took up lock file %s: the %s, last renewed %lld minutes ago; its run must be gone (one "
          "still at work numbers nothing more)\n",
          gsmlock.c_str(), claim.c_str(), std::max(age, 0LL) / 60);
    return LockTakeUp::Taken;
}
