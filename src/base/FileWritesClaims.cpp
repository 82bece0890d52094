// The claims that keep two runs of one command on the same files apart: made by a lock of the
// claim's file, or by its name where the file system keeps no locks; judged, waited for or taken
// when another holds one; watched while this process holds one without a lock; taken up on the
// user's word; and said, with the claims a command meets further on, when they refuse a run.
#include "base/FileWritesInternal.h"

#include "base/ClaimHolder.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace filewrites {

namespace {

// What a look by name alone sees of the file at a claim's name: which file it is, its kind, links
// and length, and when its text and its state last changed, to the nanosecond.
struct ClaimState {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static ClaimState of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_mode, st.st_nlink, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const ClaimState& o) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == o.device && inode == o.inode && mode == o.mode && links == o.links &&
               size == o.size && same(modified, o.modified) && same(changed, o.changed);
    }
};

// A claim's file as its holder last read it and found it its own. Every change of the file gives
// it another change time, but two changes within one tick of the file system's clock give the same
// one: a state is taken on a look by name alone only once it was read again, still this
// process's, a tick after it was first seen (changes after that read fall in a later tick), and
// for a second after each such reading, which goes to the file server where a look by name may be
// answered from what this host last saw there.
struct OwnReading {
    ClaimState state;
    double firstSeen = 0;
    double lastRead = 0;
    bool settled = false;
};

// Seconds on a clock that runs on while the process is suspended.
double steadySeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The longest tick of the clock of a file system that keeps change times finer than seconds
// (a kernel's coarse clock ticks at least every 10 ms), with room; and of one that keeps seconds.
constexpr double FineTickSeconds = 0.1;
constexpr double WholeTickSeconds = 2;
// How long a settled state is taken on a look by name alone after the reading that found it.
constexpr double OwnReadingSeconds = 1;

// The state read at now, found this process's claim.
void noteOwnReading(OwnReading& own, const ClaimState& state, double now) {
    if (!(own.state == state)) {
        own = {state, now, now, false};
        return;
    }
    // A change time in whole seconds is of a file system that keeps no finer one.
    const bool whole = state.changed.tv_nsec == 0 && state.modified.tv_nsec == 0;
    own.lastRead = now;
    own.settled =
        own.settled || now - own.firstSeen >= (whole ? WholeTickSeconds : FineTickSeconds);
}

// A claim this process holds, let go by an exit (a background run that ends on an error) as by
// its end; a child made by fork only closes its copy.
struct HeldClaim {
    std::string path;
    int fd = -1;
    pid_t maker = 0;
    // Held without a lock: the claim, which names this process and is renewed, is the file open on
    // fd as long as it stands at its name; the claimed file, as a group names it, and what stood
    // there when this process last knew it.
    bool byName = false;
    std::string file;
    FileState state;
    // The claim's file, which no other process writes: one at the name that is another is not
    // this process's claim.
    dev_t device = 0;
    ino_t inode = 0;
    OwnReading own{};
};
std::vector<HeldClaim> heldClaims;

void letGo(HeldClaim& claim) {
    struct stat held {
    }, named{};
    const bool same = getpid() == claim.maker && fstat(claim.fd, &held) == 0 &&
                      lstat(claim.path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                      held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    if (claim.byName)
        stopRenewingClaim(claim.fd);
    // Removed while still held: a process that opened it meanwhile finds it gone once it holds
    // it, and claims the file then under the name. Of a claim held by a lock, only its empty file
    // is removed, not a link or a file with text that someone put at the name.
    if (same && (claim.byName || named.st_size == 0))
        unlink(claim.path.c_str());
    close(claim.fd);
}

void letGoHeldClaims() {
    for (HeldClaim& claim : heldClaims)
        letGo(claim);
    heldClaims.clear();
}

void keepHeld(HeldClaim claim) {
    static const bool letGoAtExit = std::atexit(letGoHeldClaims) == 0;
    (void)letGoAtExit;
    if (claim.byName)
        renewClaim(claim.fd);
    heldClaims.push_back(std::move(claim));
}

} // namespace

// What stands at a claim's name, read without following a link.
struct ClaimSeen {
    int error = 0; // ENOENT: nothing there
    std::string what;
    std::string text;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};

    bool sameAs(const ClaimSeen& o) const {
        return error == o.error && text == o.text && device == o.device && inode == o.inode &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

namespace {

ClaimSeen claimAt(const std::string& path) {
    ClaimSeen seen;
    if (const FileStanding at = standingAt(path); at.foreign()) {
        seen.error = at.kind == FileStanding::Folder ? EISDIR : EINVAL;
        seen.what = path + " " + at.what;
        return seen;
    }
    const int fd = openFileToRead(path, &seen.what, ReadOpen::NotALink);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        seen.error = fd < 0 && errno != 0 ? errno : EIO;
        seen.what = seen.error == ELOOP ? path + " is a symbolic link" : "";
        if (fd >= 0)
            close(fd);
        return seen;
    }
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.modified = st.st_mtim;
    char block[512];
    for (ssize_t n; seen.text.size() < 4096 && (n = read(fd, block, sizeof block)) > 0;)
        seen.text.append(block, static_cast<std::size_t>(n));
    close(fd);
    return seen;
}

// A claim of this process made at path whole, naming it (line): a file written under a name of
// its own and linked to path, or where the file system makes no hard link, made at path
// exclusively and written at once. 1 with its descriptor in *fd; 0 where path is taken; -1 with
// the error.
int makeNamedClaim(const std::string& path, const std::string& line, int* fd, int* error) {
    int made = -1;
    const std::string part = ownName(path, "part", error, [&made](const std::string& name) {
        int refused = 0;
        made = openFileToWrite(name, WriteOpen::New, &refused);
        return refused;
    });
    if (part.empty())
        return -1;
    *error = writeAll(made, line);
    const int linked = *error != 0 ? *error : link(part.c_str(), path.c_str()) == 0 ? 0 : errno;
    unlink(part.c_str());
    if (linked == 0) {
        *fd = made;
        return 1;
    }
    close(made);
    if (*error != 0)
        return -1;
    if (linked == EEXIST)
        return 0;
    made = openFileToWrite(path, WriteOpen::New, error);
    if (made < 0)
        return *error == EEXIST ? 0 : -1;
    if ((*error = writeAll(made, line)) != 0) {
        unlink(path.c_str());
        close(made);
        return -1;
    }
    *fd = made;
    return 1;
}

// The claim seen at path moved aside and removed: 0; EAGAIN where what was moved proves to be
// another (a claim made meanwhile, put back); else the error of the move.
int breakClaim(const std::string& path, const ClaimSeen& judged) {
    const std::string aside = numberedOwnName(path, "part", 1);
    unlink(aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        return errno;
    const ClaimSeen moved = claimAt(aside);
    const bool same =
        moved.device == judged.device && moved.inode == judged.inode && moved.text == judged.text;
    if (!same)
        link(aside.c_str(), path.c_str());
    unlink(aside.c_str());
    return same ? 0 : EAGAIN;
}

// "11 minutes", "3 hours", "2 days": how long a claim has gone unrenewed.
std::string durationText(long long seconds) {
    const auto of = [](long long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (seconds < 120 * 60)
        return of(std::max(seconds, 0LL) / 60, "minute");
    if (seconds < 48 * 3600)
        return of(seconds / 3600, "hour");
    return of(seconds / 86400, "day");
}

// A claim of another host or process namespace that nobody renewed for the stale time: its run
// may be gone, or stopped (a job its scheduler suspended), or cut off from the folder (a stalled
// file server), or on a host whose clock is ahead; only the user can tell, and nothing here takes
// it from that run. "PROCESS N on host H holds the claim C and has not renewed it for 11
// minutes: ...".
std::string staleClaimText(const std::string& path, const ClaimHolder& holder, long long age) {
    return holderName(holder) + " holds the claim " + path + " and has not renewed it for " +
           durationText(age) +
           ": its run may be gone, or stopped, or cut off from this folder; once that run is " +
           "known to be gone, \"take up " + path + "\" (or removing the file) frees it";
}

std::string capitalized(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

// What a claim seen at a name is to a process that wants it.
enum class Verdict {
    Take,    // its holder is gone: it is removed and the name claimed again
    Wait,    // its holder may be at work
    Own,     // this process holds it
    NoClaim, // text that names no holder
    Stale,   // of a holder nothing here can judge, not renewed for the stale time
};

// The claims seen at one name while a process waits for it: one unchanged for as long as a claim
// goes unrenewed is stale whatever its clock says.
struct ClaimWatch {
    ClaimSeen seen;
    long long since = 0;
    long long age = 0; // seconds since the claim seen was renewed, as far as can be told here
    int waits = 0;
    std::string refusal; // why a claim whose holder is gone could not be removed

    Verdict judge(const ClaimSeen& now, ClaimHolder* holder) {
        const long long clock = static_cast<long long>(std::time(nullptr));
        if (!now.sameAs(seen)) {
            seen = now;
            since = clock;
        }
        age = std::max(clock - now.modified.tv_sec, clock - since);
        *holder = claimHolderOf(now.text);
        // Empty: held by a lock alone, or left so by a killed run; one made where no hard link can
        // be made is empty, or not yet whole, for a moment.
        const bool young = clock - now.modified.tv_sec < 2 && clock - since < 2;
        if (now.text.empty())
            return young ? Verdict::Wait : Verdict::Take;
        if (!holder->named)
            return young ? Verdict::Wait : Verdict::NoClaim;
        switch (holderState(*holder)) {
        case HolderState::Own:
            return Verdict::Own;
        case HolderState::Gone:
            return Verdict::Take;
        case HolderState::Live:
            return Verdict::Wait;
        case HolderState::Unknown:
            break;
        }
        return age >= ClaimStaleSeconds ? Verdict::Stale : Verdict::Wait;
    }

    // The claim of a holder that is gone taken away: true to try again at once, false where it
    // cannot be removed (why in refusal).
    bool broken(const std::string& path, const ClaimSeen& now) {
        const int error = breakClaim(path, now);
        if (error == 0 || error == EAGAIN) {
            // Its holder may have been killed while it put the files in place: their folders are
            // looked through again.
            if (error == 0)
                forgetFolders();
            return true;
        }
        refusal = std::strerror(error);
        return false;
    }

    // A second's wait, said after the first second and every 100 seconds after; false when a
    // stop ended it.
    bool waited(const std::string& path, const ClaimHolder& holder, bool stale) {
        if (waits++ % 100 == 1) {
            if (!refusal.empty())
                Print("Waiting for the claim on %s, which cannot be removed (%s)\n", path.c_str(),
                      refusal.c_str());
            else if (stale)
                Print("Waiting: %s (Ctrl-C ends the wait)\n",
                      staleClaimText(path, holder, age).c_str());
            else if (holder.named)
                Print("Waiting for %s, which holds the claim on %s\n", holderName(holder).c_str(),
                      path.c_str());
            else
                Print("Waiting for the claim on %s\n", path.c_str());
            std::fflush(stdout);
        }
        if (stopSignal)
            return false;
        pauseFor(1);
        return !stopSignal;
    }
};

namespace {

// The refusal of a claim file that names no holder of this program's, and the way on.
std::string noClaimText(const std::string& path) {
    return "File " + path + " holds text that names no claim of this program (damaged, or put " +
           "there by another hand), and no run takes its claim while it stands: once no run is " +
           "at work on its files, remove it, or \"take up " + path + "\"; nothing done";
}

// Why a claim this process holds without a lock is no longer its own: empty while it is. Read,
// not merely looked up, unless it stands as last read (OwnReading): an open asks the file server,
// where a look may be answered from what this host last saw there. Its own is the file it made,
// holding this process's line: a file made at the name since (the claim taken up and let go
// meanwhile) may have the number of the one removed.
std::string claimLostText(HeldClaim& claim) {
    const double readAt = steadySeconds();
    struct stat named {};
    if (claim.own.settled && readAt - claim.own.lastRead < OwnReadingSeconds &&
        lstat(claim.path.c_str(), &named) == 0 && ClaimState::of(named) == claim.own.state)
        return "";
    const int fd = openFileToRead(claim.path, nullptr, ReadOpen::NotALink);
    bool ours = fd >= 0 && fstat(fd, &named) == 0 && named.st_dev == claim.device &&
                named.st_ino == claim.inode;
    if (ours) {
        const std::string& line = ownClaimLine();
        std::string text(line.size() + 1, '\0');
        const ssize_t n = pread(fd, text.data(), text.size(), 0);
        ours = n == static_cast<ssize_t>(line.size()) && text.compare(0, line.size(), line) == 0;
    }
    if (fd >= 0)
        close(fd);
    if (ours) {
        noteOwnReading(claim.own, ClaimState::of(named), readAt);
        return "";
    }
    claim.own = {};
    const ClaimSeen now = claimAt(claim.path);
    if (now.error == ENOENT)
        return "was removed (\"take up\", or another hand)";
    const ClaimHolder holder = claimHolderOf(now.text);
    return "was taken by " + (holder.named ? holderName(holder) : std::string("another run"));
}

// The folders where a claim's lock failed as on a file system without locks: claims there are
// made by name at once.
std::set<std::string>& foldersWithoutLocks() {
    static std::set<std::string> folders;
    return folders;
}

ClaimLook claimLook = nullptr;

// The files written under the claims over another file (writtenUnderClaim), with that file.
std::map<std::string, std::string> writtenUnder;

// A claim of this process found taken: from then on it is taken for as long as the command that
// held it runs, also where its name is free again or claimed anew by this process, so that nothing
// more of that command goes in.
struct TakenClaim {
    std::string path; // the claim
    std::string file; // the file claimed
    std::string lost; // how it was lost ("was removed ...")
};
std::vector<TakenClaim> takenClaims;

// The claims found taken are forgotten once their command has ended: no claim by name is held,
// and no stop is under way; a background run ends on them.
void forgetEndedTakenClaims() {
    if (!takenClaims.empty() && !stopSignal && !getBackground() && !holdsClaimsByName())
        takenClaims.clear();
}

const TakenClaim* takenAt(const std::string& claimPath) {
    forgetEndedTakenClaims();
    for (const TakenClaim& taken : takenClaims)
        if (taken.path == claimPath)
            return &taken;
    return nullptr;
}

// Whether the file at path is of those a claim on file keeps: the claimed file, and those beside
// it named after it ("NAME.mipf_data" keeps "NAME.analysed", "NAME.spectra" ...).
bool keptByClaim(const std::string& file, const std::string& path) {
    if (path == file)
        return true;
    if (folderOf(path) != folderOf(file))
        return false;
    std::string stem = nameOf(file);
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    return nameOf(path).starts_with(stem + ".");
}

// The claim of this process that keeps path, found taken now or before (then taken for good);
// null while every such claim is still its own.
const TakenClaim* claimTakenOver(const std::string& path) {
    forgetEndedTakenClaims();
    for (const TakenClaim& taken : takenClaims)
        if (keptByClaim(taken.file, path))
            return &taken;
    for (HeldClaim& claim : heldClaims) {
        if (!claim.byName || !keptByClaim(claim.file, path))
            continue;
        if (std::string lost = claimLostText(claim); !lost.empty()) {
            takenClaims.push_back({claim.path, claim.file, std::move(lost)});
            return &takenClaims.back();
        }
    }
    return nullptr;
}

std::string takenText(const TakenClaim& taken) {
    return "This run's claim " + taken.path + " on " + taken.file + ", held without a lock, " +
           taken.lost;
}

} // namespace

std::string refusalOver(const std::string& path) {
    if (!claimsWatched())
        return "";
    const std::string whole = groupPath(path);
    if (const TakenClaim* taken = claimTakenOver(whole))
        return takenText(*taken);
    if (std::string refused = claimLook ? claimLook(whole) : ""; !refused.empty())
        return refused;
    const auto under = writtenUnder.find(whole);
    return under == writtenUnder.end() || under->second == whole ? "" : refusalOver(under->second);
}

namespace {

// How a group refused over the files of another run goes on.
std::string groupRefused(bool begun) {
    return begun ? ": this run puts nothing more in place over that run's, and takes back what it "
                   "had put; run the command again"
                 : ": this run's results are not put in place over that run's; run the command "
                   "again; nothing written";
}

} // namespace

std::string claimsLost(const std::vector<std::string>& paths, bool begun) {
    for (const std::string& path : paths) {
        if (const TakenClaim* taken = claimTakenOver(path))
            return takenText(*taken) + groupRefused(begun);
        if (const std::string taken = claimLook ? claimLook(path) : ""; !taken.empty())
            return taken + groupRefused(begun);
    }
    return "";
}

std::string claimedFilesChanged(const std::vector<std::string>& paths, bool begun) {
    if (std::string lost = claimsLost(paths, begun); !lost.empty())
        return lost;
    const std::string refused = groupRefused(begun);
    for (const HeldClaim& claim : heldClaims) {
        if (!claim.byName || std::find(paths.begin(), paths.end(), claim.file) == paths.end())
            continue;
        if (!(fileStateAt(claim.file) == claim.state))
            return "File " + claim.file +
                   " was written by another run while this run held the claim " + claim.path +
                   " without a lock" + refused;
    }
    return "";
}

void noteClaimedFile(const std::string& path, const FileState& left) {
    for (HeldClaim& claim : heldClaims)
        if (claim.byName && claim.file == path)
            claim.state = left;
}

bool holdsClaimsByName() {
    return std::any_of(heldClaims.begin(), heldClaims.end(),
                       [](const HeldClaim& claim) { return claim.byName; });
}

bool claimsFoundTaken() {
    return !takenClaims.empty();
}

bool claimsWatched() {
    return claimLook || claimsFoundTaken() || holdsClaimsByName();
}

void noteWrittenHere(const std::string& path) {
    if (holdsClaimsByName())
        noteClaimedFile(groupPath(path), fileStateAt(groupPath(path)));
}

} // namespace filewrites

using namespace filewrites;

void setClaimLook(ClaimLook look) {
    claimLook = look;
}

void writtenUnderClaim(const std::string& name, const std::string& claimed) {
    std::string path, file;
    if (pathOf(name, &path) == 0 && pathOf(claimed, &file) == 0)
        writtenUnder[groupPath(path)] = groupPath(file);
}

FilesClaim::FilesClaim(const std::string& name, ClaimWait wait)
    : wait_(wait), atStop_(std::make_unique<UndoneAtStop>([this] { release(); })) {
    std::string file;
    if ((error_ = pathOf(name, &file)) != 0)
        return;
    path_ = file + "_claim";
    if (const TakenClaim* taken = takenAt(path_)) {
        // Its name free again, or claimed anew here, it is still not this command's.
        said_ = takenText(*taken) + ": this run puts nothing more in place over that run's; run "
                                    "the command again";
        error_ = EBUSY;
        return;
    }
    if (wait_ == ClaimWait::Never || foldersWithoutLocks().contains(folderOf(path_))) {
        error_ = byName(file);
        return;
    }
    ClaimWatch watch;
    for (int removed = 0; removed < 100;) {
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
        HeldClaim claim{path_, fd, getpid(), false, "", {}};
        if ((error_ = waitForRecordLock(fd, F_WRLCK, path_)) != 0) {
            if (locksMissing(error_)) {
                sayLocksMissing(path_, error_, WithoutLocks::ByName);
                foldersWithoutLocks().insert(folderOf(path_));
                // Only the file this run made goes: an empty one that stood there may be a claim
                // held by a lock, or one a run is still writing its name into.
                if (there)
                    close(fd);
                else
                    letGo(claim);
                error_ = byName(file);
                return;
            }
            close(fd);
            return;
        }
        if (stat(path_.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            // Its holder removed it as it let go: the claim is taken again on what is now there.
            close(fd);
            removed++;
            continue;
        }
        // A claim that a process where locks fail made by its name: waited for while its holder
        // may be at work, taken away once it is gone.
        if (held.st_size > 0) {
            const ClaimSeen seen = claimAt(path_);
            ClaimHolder holder;
            const Verdict verdict = watch.judge(seen, &holder);
            if (holder.named && verdict != Verdict::Own) {
                close(fd);
                if (metAnother(verdict, seen, holder, watch))
                    continue;
                return;
            }
        }
        fd_ = fd;
        // Left by a holder that was killed, maybe while it put the files in place: their
        // folders are looked through again (on a file system shared by hosts, a record made
        // by another host is seen no other way).
        if (there)
            forgetFolders();
        keepHeld(std::move(claim));
        return;
    }
    error_ = EAGAIN;
}

// The claim made where the file system keeps no locks: a file that names this process, made by
// it alone. 0 when it is held; EINTR when a stop ended the wait; else the error, with why_.
int FilesClaim::byName(const std::string& file) {
    const std::string& line = ownClaimLine();
    ClaimWatch watch;
    for (int vanished = 0;;) {
        int fd = -1;
        int error = 0;
        const int made = makeNamedClaim(path_, line, &fd, &error);
        if (made > 0) {
            fd_ = fd;
            // What killed runs left there is put back first: the files are then as this run
            // reads them.
            lookForLeftoversBeside(file);
            const std::string claimed = groupPath(file);
            struct stat st {};
            fstat(fd, &st);
            HeldClaim claim{path_, fd, getpid(), true, claimed, fileStateAt(claimed)};
            claim.device = st.st_dev;
            claim.inode = st.st_ino;
            keepHeld(std::move(claim));
            return 0;
        }
        if (made < 0) {
            folderRefused_ = folderForbidsNewFiles(error);
            return error;
        }
        const ClaimSeen seen = claimAt(path_);
        if (seen.error == ENOENT) {
            // Let go meanwhile: taken at once, and after a pause where that goes on.
            if (vanished++ > 0 && (stopSignal || (pauseFor(1), stopSignal)))
                return EINTR;
            continue;
        }
        vanished = 0;
        if (seen.error != 0) {
            why_ = seen.what;
            return seen.error;
        }
        ClaimHolder holder;
        const Verdict verdict = watch.judge(seen, &holder);
        if (verdict == Verdict::Own) {
            // Held by this process already, by a claim that lets it go.
            named_ = true;
            return 0;
        }
        if (!metAnother(verdict, seen, holder, watch))
            return error_;
    }
}

bool FilesClaim::metAnother(Verdict verdict, const ClaimSeen& seen, const ClaimHolder& holder,
                            ClaimWatch& watch) {
    switch (verdict) {
    case Verdict::Take:
        if (watch.broken(path_, seen))
            return true;
        if (wait_ == ClaimWait::Never) {
            why_ =
                "the claim of a run that is gone, which cannot be removed (" + watch.refusal + ")";
            error_ = EBUSY;
            return false;
        }
        break;
    case Verdict::NoClaim:
        said_ = noClaimText(path_) + refusingClaimsAheadText(path_);
        error_ = EINVAL;
        return false;
    case Verdict::Stale:
        // Nobody but the user knows whether its run is gone: a job ends here rather than wait
        // without end, or take it from a run still at work.
        if (wait_ == ClaimWait::Never || runsUnattended()) {
            said_ = capitalized(staleClaimText(path_, holder, watch.age)) + "; nothing done" +
                    refusingClaimsAheadText(path_);
            error_ = EBUSY;
            return false;
        }
        break;
    case Verdict::Wait:
        if (wait_ == ClaimWait::Never) {
            taken_ = true;
            error_ = EBUSY;
            return false;
        }
        break;
    case Verdict::Own:
        break;
    }
    if (!watch.waited(path_, holder, verdict == Verdict::Stale)) {
        error_ = EINTR;
        return false;
    }
    return true;
}

FilesClaim::~FilesClaim() {
    release();
}

void FilesClaim::release() {
    named_ = false;
    const int fd = std::exchange(fd_, -1);
    if (fd < 0)
        return;
    const auto at = std::find_if(heldClaims.begin(), heldClaims.end(),
                                 [fd](const HeldClaim& claim) { return claim.fd == fd; });
    if (at == heldClaims.end())
        return;
    HeldClaim claim = std::move(*at);
    heldClaims.erase(at);
    letGo(claim);
}

void FilesClaim::report(const char* routine) const {
    if (held() || taken_ || error_ == EINTR)
        return;
    if (!said_.empty())
        Alert(routine, 0, 120306, "%s", said_.c_str());
    else if (folderRefused_)
        Alert(routine, 0, 120306, "%s; nothing done",
              newFilesRefusedText(folderOf(path_), error_).c_str());
    else if (!why_.empty())
        Alert(routine, 0, 120306, "File %s cannot be claimed for this run (%s); nothing done",
              path_.c_str(),
              why_.substr(why_.starts_with(path_ + " ") ? path_.size() + 1 : 0).c_str());
    else
        Alert(routine, 0, 120306, "File %s cannot be claimed for this run (%s); nothing done",
              path_.c_str(), fileErrorText(path_, error_).c_str());
}

bool takeUpClaimOf(const std::string& name, std::string* refusal) {
    std::string path;
    const int error = pathOf(name, &path);
    ClaimSeen seen;
    if (error == 0)
        seen = claimAt(path);
    else
        seen.error = error;
    if (seen.error != 0) {
        *refusal =
            "Cannot take up " + name + " (" +
            (seen.what.empty()
                 ? fileErrorText(name, seen.error)
                 : seen.what.substr(seen.what.starts_with(path + " ") ? path.size() + 1 : 0)) +
            "); nothing taken up";
        return false;
    }
    if (seen.text.empty()) {
        *refusal = path + " is an empty claim, which a run where locks work holds by its lock " +
                   "alone and the next run takes once that run is gone; nothing taken up";
        return false;
    }
    const ClaimHolder holder = claimHolderOf(seen.text);
    const HolderState state = holderState(holder);
    if (state == HolderState::Own) {
        *refusal = path + " is held by this run; nothing taken up";
        return false;
    }
    // A process that is the holder by its number and its start: its claim goes when it ends.
    if (state == HolderState::Live && holder.start >= 0) {
        *refusal = capitalized(holderName(holder)) + ", which holds the claim " + path +
                   ", runs on this host and lets it go when it ends; nothing taken up";
        return false;
    }
    if (const int broken = breakClaim(path, seen); broken != 0) {
        *refusal = broken == EAGAIN ? path + " was claimed anew meanwhile; nothing taken up"
                                    : "Cannot take up " + path + " (" + std::strerror(broken) +
                                          "); nothing taken up";
        return false;
    }
    forgetFolders();
    const long long age = static_cast<long long>(std::time(nullptr)) - seen.modified.tv_sec;
    if (holder.named)
        Print("Claim %s of %s, last renewed %s ago, taken up on your word that its run is gone: "
              "should it still run, it puts nothing more in place over these files\n",
              path.c_str(), holderName(holder).c_str(), durationText(age).c_str());
    else
        Print("%s, which named no run, removed\n", path.c_str());
    return true;
}

namespace {

// The process of this host that holds a lock of the file (as /proc/locks lists it); 0 where none
// is listed: a lock held from another host, or in another process namespace.
long lockHolderOf(const struct stat& file) {
    FileReader in("/proc/locks");
    char node[96];
    std::snprintf(node, sizeof node, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    for (std::string line; std::getline(in, line);) {
        // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; "1: -> FLOCK ..." waits for it.
        std::istringstream fields(line);
        std::string number, kind, mode, access, inode;
        long pid = 0;
        if ((fields >> number >> kind >> mode >> access >> pid >> inode) && kind != "->" &&
            inode == node && pid > 0)
            return pid;
    }
    return 0;
}

// A claim held by a lock of the file itself: its holder is at work (the lock goes with its
// process). Empty where no lock is held, or where locks are missing or the file is absent
// (*missing then set: a claim by name is looked for). A lock of this process is its own claim.
std::string lockedClaimText(const std::string& file, bool* missing) {
    *missing = false;
    const int fd = openFileToRead(file, nullptr, ReadOpen::FolderToo);
    if (fd < 0) {
        // No file to lock: only a claim by name can stand there.
        *missing = errno == ENOENT;
        return "";
    }
    int locked = 0;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const int refused = locked != 0 ? errno : 0;
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    close(fd);
    *missing = locksMissing(refused);
    if (refused != EWOULDBLOCK)
        return "";
    const long pid = known ? lockHolderOf(st) : 0;
    if (pid == getpid())
        return "";
    return "File " + file + " is locked by " +
           (pid > 0 ? "process " + std::to_string(pid) + " of this host"
                    : std::string("a process of another host, or of another process namespace")) +
           ", at work on it: the lock goes when that process ends";
}

} // namespace

std::string refusingClaimText(const std::string& name) {
    std::string file;
    if (pathOf(name, &file) != 0)
        return "";
    bool missing = false;
    if (std::string locked = lockedClaimText(file, &missing); !missing)
        return locked;
    const std::string path = file.ends_with("_claim") ? file : file + "_claim";
    const ClaimSeen seen = claimAt(path);
    if (seen.error != 0 || seen.text.empty())
        return "";
    const ClaimHolder holder = claimHolderOf(seen.text);
    if (!holder.named)
        return "Claim " + path +
               " holds text that names no claim of this program: once no run is " +
               "at work on its files, remove it, or \"take up " + path + "\"";
    const long long age = static_cast<long long>(std::time(nullptr)) - seen.modified.tv_sec;
    const std::string renewed = age < 60 ? "less than a minute ago" : durationText(age) + " ago";
    switch (holderState(holder)) {
    case HolderState::Own:
    case HolderState::Gone:
        return "";
    case HolderState::Live:
        return capitalized(holderName(holder)) + " holds the claim " + path + " (last renewed " +
               renewed + ") and runs on this host: the claim goes when it ends";
    case HolderState::Unknown:
        break;
    }
    // Said as it is when it refuses a run first, whichever claim does.
    if (age >= ClaimStaleSeconds)
        return capitalized(staleClaimText(path, holder, age));
    return capitalized(holderName(holder)) + " holds the claim " + path + ", last renewed " +
           renewed + " (a run at work renews it every " + std::to_string(ClaimRenewSeconds) +
           " s): once that run is known to be gone, \"take up " + path + "\" frees it";
}

namespace {

// The declared claims ahead of the commands under way, the outermost first.
std::vector<const ClaimsAhead*> claimsAhead;

// The file a claim stands for, whether named by it or by its claim file "NAME_claim".
std::string claimedFile(const std::string& name) {
    std::string file;
    if (pathOf(name, &file) != 0)
        file = name;
    const std::string mark = "_claim";
    return file.ends_with(mark) ? file.substr(0, file.size() - mark.size()) : file;
}

// Each claim ahead that refuses, but those of the files named (said already), once; then the
// unfinished group records of others over the files of the groups ahead.
std::string claimsAheadText(std::vector<std::string> named) {
    std::string text;
    std::vector<std::string> groupFiles;
    for (const ClaimsAhead* ahead : claimsAhead) {
        for (const ClaimAhead& claim : ahead->claims()) {
            std::string file = claimedFile(claim.name);
            if (std::find(named.begin(), named.end(), file) != named.end())
                continue;
            named.push_back(std::move(file));
            const std::string said =
                claim.look ? claim.look(claim.name) : refusingClaimText(claim.name);
            if (!said.empty())
                text += "\n" + said;
        }
        for (const std::string& name : ahead->groupFiles())
            if (std::string path; !name.empty() && pathOf(name, &path) == 0)
                groupFiles.push_back(groupPath(path));
    }
    return groupFiles.empty() ? text : text + othersUnfinishedText(groupFiles);
}

} // namespace

std::string refusingClaimsText(const std::vector<std::string>& names) {
    std::string text;
    std::vector<std::string> named;
    for (const std::string& name : names) {
        named.push_back(claimedFile(name));
        if (const std::string claim = refusingClaimText(name); !claim.empty())
            text += "\n" + claim;
    }
    return text + claimsAheadText(std::move(named));
}

ClaimsAhead::ClaimsAhead(std::vector<ClaimAhead> claims, std::vector<std::string> groupFiles)
    : claims_(std::move(claims)), groupFiles_(std::move(groupFiles)),
      atStop_(std::make_unique<UndoneAtStop>([this] { release(); })) {
    claimsAhead.push_back(this);
}

ClaimsAhead::~ClaimsAhead() {
    release();
}

void ClaimsAhead::release() {
    std::erase(claimsAhead, this);
}

std::string refusingClaimsAheadText(const std::string& named) {
    return claimsAheadText({claimedFile(named)});
}
