// The take-up of what killed runs left: the records of write groups killed on the way, their files
// put back as they were before the killed run or left as they stand (and then no group built over
// them), and the temporaries of dead processes removed, looked for once in a run in each folder.
#include "base/FileWritesInternal.h"

#include "base/ClaimHolder.h"
#include "base/Digest.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <regex>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace filewrites {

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

// The digest of the bytes from `from` up to `to` of the plain file at path, which holds exactly
// `to` bytes where it is to be whole and at least that many otherwise; empty for any other.
std::string digestOf(const std::string& path, long long to, long long from = 0, bool whole = true) {
    const int fd = openFileToRead(path, nullptr, ReadOpen::NotALink);
    if (fd < 0)
        return "";
    struct stat st {};
    Digest digest;
    long long at = from;
    bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && 0 <= from && from <= to &&
                    (whole ? st.st_size == to : st.st_size >= to);
    char block[1 << 16];
    while (readable && at < to) {
        const ssize_t n = pread(
            fd, block, static_cast<std::size_t>(std::min<long long>(sizeof block, to - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            readable = false;
            break;
        }
        at += n;
        digest.add(block, static_cast<std::size_t>(n));
    }
    close(fd);
    return readable ? digest.text() : "";
}

// Whether an appended file holds the text the group added where the record says it did (a record
// of an earlier version tells no digest of it).
bool holdsAdded(const GroupStep& step) {
    return step.digest.empty() ||
           digestOf(step.path, step.after, std::max(step.before, 0LL), false) == step.digest;
}

// Whether the second name of a replaced file holds the file as it was: the one recorded, where
// the device is the one recorded, else (a folder copied or mounted again, a copy kept where the
// file system makes no links) a plain file of the length recorded. A record of an earlier version
// tells no length.
bool keepsOriginal(const GroupStep& step) {
    struct stat st {};
    if (lstat(step.kept.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return step.originalLength < 0 || sameInode(st, step.device, step.original) ||
           st.st_size == step.originalLength;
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
    // What would be put back over the file, or removed as its second name, is nothing else.
    if (keeps && !keepsOriginal(step))
        return {Left::Other, "its second name holds another file"};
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
    // Where the group's text is whole it is checked: other bytes there are not cut.
    if (st.st_size >= step.after && !holdsAdded(step))
        return {Left::Other, "changed since"};
    if (st.st_size > step.after)
        return {Left::Grown, "lines were added after its own"};
    if (step.before >= 0 && st.st_size == step.before)
        return {Left::Before};
    return {Left::Group};
}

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

// The whole text of a small file open at fd; false when it cannot be read or is larger than a
// record can be (text then holds what was read, up to about that much).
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

// What a take-up of a record did.
enum class TakeUp {
    Not,      // not taken up: not this user's, not the program's, gone, or a stop ended the wait
    Taken,    // its files put back (or left whole), the record removed
    Stuck,    // its files could not be taken back as one: they and the record stay
    Unjudged, // no lock tells whether its writer is at work, nor its number (*why says which)
};

// What a take-up of the record st says, said once in a run: a record that stays is met again
// where its folder is looked through again (a claim that a killed run left has it looked at anew).
void sayTakeUp(const struct stat& st, const std::string& said, bool again) {
    static std::set<std::tuple<dev_t, ino_t, std::string>> saidBefore;
    if (!saidBefore.emplace(st.st_dev, st.st_ino, said).second && !again)
        return;
    printErrorMessage("%s\n", said.c_str());
    copyMessageToOutputFile(said);
}

// A writer at work puts its files in place in moments: where no lock tells, a record whose
// writer's number names a process is looked at this long before it is left unjudged.
constexpr int UnjudgedPauses = 20;
constexpr useconds_t UnjudgedPause = 100 * 1000;

// Whether the writer of a record of this host that no lock can judge is gone: no process of its
// number runs, or the number is this process's (whose own record is held here, and so never
// met), or its group ended meanwhile (the record removed). One that runs is given a few moments
// to end its group (a record already left unjudged once in the run is not waited for again); a
// stop ends them.
bool unheldWriterGone(int fd, const std::string& pid, bool waited) {
    const long number = std::stol(pid);
    if (number == static_cast<long>(getpid()))
        return true;
    for (int pauses = 0;; pauses++) {
        struct stat st {};
        if (!processRuns(number) || (fstat(fd, &st) == 0 && st.st_nlink == 0))
            return true;
        if (waited || pauses >= UnjudgedPauses || stopSignal)
            return false;
        usleep(UnjudgedPause);
    }
}

// The record at path in folder, of this user, written by process pid of host, of a killed group
// taken up: its files taken back as one (putBack), its links and the record removed. Two runs
// that find it at once take it one after the other, and the second finds it gone. Only a record
// of this user is taken: the files it names are put back with the rights of the run that finds
// it, and anyone may make a file of that name in a shared folder; and only one the program wrote.
// byUser: the user's "take up", which says again what it said before in the run, and where the
// file system keeps no locks takes the user's word that the writer is gone (else judged by its
// number, on this host). What stopped a take-up goes to *why.
TakeUp takeUpRecord(const std::string& path, const std::string& folder, const std::string& pid,
                    const std::string& host, bool byUser = false, std::string* why = nullptr,
                    bool waited = false) {
    std::string stopped;
    if (!why)
        why = &stopped;
    // Read and write: a lock that excludes the writer's is a write lock.
    const int fd = openFileToRead(path, nullptr, ReadOpen::AndWrite);
    if (fd < 0) {
        *why = "Cannot take up " + path + " (" + fileErrorText(path, errno) + ")";
        return TakeUp::Not;
    }
    // Looked at before the lock is waited for: only a run of this user taking up the same record
    // may hold it, not whoever put something else at that name (a link is never followed).
    struct stat st {
    }, named{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || heldHere(st) ||
        lstat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
        named.st_dev != st.st_dev) {
        *why = path + " is no record of a write group";
        close(fd);
        return TakeUp::Not;
    }
    // Held by a writer still at work, or by another run taking it up: this one waits for it (a
    // stop ends the wait) and then finds it gone or done.
    const int locked = waitForRecordLock(fd, F_WRLCK, path);
    if (locksMissing(locked)) {
        sayLocksMissing(path, locked, WithoutLocks::ByName);
        std::string text;
        const std::string space = recordOf(fd, text) ? writerNamespace(text) : "";
        if (!byUser && !space.empty() && space != processSpace()) {
            *why = "it was written in another process namespace of this host, where its number "
                   "tells nothing here";
            close(fd);
            return TakeUp::Unjudged;
        }
        if (!byUser && (host != partHost() || !unheldWriterGone(fd, pid, waited))) {
            *why = "a process of that number runs, still putting them in place or numbered as a "
                   "run that was killed";
            close(fd);
            return stopSignal ? TakeUp::Not : TakeUp::Unjudged;
        }
    } else if (locked != 0) {
        if (locked != EINTR)
            *why = "Cannot take up " + path + ": its record lock cannot be had (" +
                   std::strerror(locked) + ")";
        close(fd);
        return TakeUp::Not;
    }
    std::string text;
    if (fstat(fd, &st) != 0 || st.st_nlink == 0) {
        *why = path + " was taken up meanwhile, or its group ended";
        close(fd);
        return TakeUp::Not;
    }
    std::vector<GroupStep> steps;
    bool done = false;
    // One too large to be a record, or that cannot be read, is damaged as well.
    const bool readable = lseek(fd, 0, SEEK_SET) == 0 && recordOf(fd, text);
    const RecordRead read =
        readable ? readRecord(text, folder, pid + "@" + host, steps, &done) : RecordRead::Damaged;
    if (read == RecordRead::Foreign) {
        *why = path + " is no record of a write group";
        close(fd);
        return TakeUp::Not;
    }
    const std::string writer = host == partHost() ? pid : pid + " on host " + host;
    if (read == RecordRead::Damaged) {
        // Which of its files it had changed is not known: none is touched.
        const std::string said =
            "Process " + writer + " was killed while it put these files in place; its record (" +
            path + ") is damaged and stays, and " +
            (readable && namesItsFiles(text)
                 ? "none of its files is put back: put them back"
                 : "cannot say which files of its folder they are, so none is put back: check "
                   "them, put them back") +
            " as they were before it and remove the record, or remove it to keep them as they "
            "stand";
        sayTakeUp(st, said, byUser);
        close(fd);
        return TakeUp::Stuck;
    }
    if (read == RecordRead::Whole && !done) {
        const PutBack back = putBack(steps);
        sayTakeUp(st, putBackText(writer, back, path), byUser);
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
// run, or one whose writer no lock can judge (unjudged: why not), which is judged again at each
// look: all keep the groups of this run from building over their files.
struct ForeignRecord {
    std::string name;
    dev_t device;
    ino_t inode;
    bool stuck = false;
    std::string unjudged;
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
// user that is stuck, or whose writer cannot be judged (unjudged: met so before).
void meetRecord(const std::string& folder, const std::string& name, LookedFolder& seen,
                bool stuck = false, std::string unjudged = "") {
    std::string pid, host;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (!recordNamed(name, &pid, &host) || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        heldHere(st))
        return;
    if (!stuck && host == partHost() && st.st_uid == geteuid()) {
        std::string why;
        const TakeUp taken = takeUpRecord(path, folder, pid, host, false, &why, !unjudged.empty());
        if (taken != TakeUp::Stuck && taken != TakeUp::Unjudged)
            return;
        stuck = taken == TakeUp::Stuck;
        unjudged = taken == TakeUp::Unjudged ? why : "";
    }
    const auto known = std::find_if(seen.foreign.begin(), seen.foreign.end(), [&](const auto& r) {
        return r.device == st.st_dev && r.inode == st.st_ino && r.name == name;
    });
    if (known == seen.foreign.end())
        seen.foreign.push_back({name, st.st_dev, st.st_ino, stuck, unjudged});
}

// Whether a temporary of this host in a folder was left by a dead process.
bool deadPart(const std::filesystem::path& entry) {
    const pid_t pid = partWriter(entry.filename().string());
    const bool gone = pid == getpid() ? !madeHere(entry) : pid > 0 && !processRuns(pid);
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
    // The records first: a record names its own temporaries. Those of a record that stays are
    // left with it, since a temporary gone may be what tells that its rename was made.
    for (const std::string& name : records)
        meetRecord(folder, name, seen);
    std::set<pid_t> staying;
    for (const ForeignRecord& r : seen.foreign) {
        std::string pid, host;
        if (recordNamed(r.name, &pid, &host) && host == partHost())
            staying.insert(static_cast<pid_t>(std::stol(pid)));
    }
    for (const std::filesystem::path& part : dead)
        if (!staying.count(partWriter(part.filename().string())))
            unlink(part.c_str());
    return seen;
}

// No folder is looked at while this is set: while a look takes up a record (which says so, and a
// first line of the log replaces the log), and while a group is put in place, whose lengths a
// take-up would change under it. Such a folder is looked at on a later use.
bool lookHeld = false;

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
            meetRecord(folder, r.name, seen, r.stuck, r.unjudged);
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
// else told by its name, which begins with that of its first file. A damaged record (*damaged
// tells) may name any of its files in any of its lines: each line that names a file counts; one
// that cannot name its files (*unnamed tells) may stand for any file of its folder, where paths
// are.
bool namesUnfinished(const std::string& folder, const ForeignRecord& r,
                     const std::vector<std::string>& paths, bool* damaged, bool* unnamed) {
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
    const bool same =
        fstat(fd, &st) == 0 && st.st_nlink > 0 && st.st_dev == r.device && st.st_ino == r.inode;
    const bool whole = same && recordOf(fd, text);
    close(fd);
    std::vector<GroupStep> steps;
    bool done = false;
    std::string pid, host;
    if (!same || !recordNamed(r.name, &pid, &host))
        return false;
    const RecordRead how =
        whole ? readRecord(text, folder, pid + "@" + host, steps, &done) : RecordRead::Damaged;
    const auto named = [&paths](const std::string& name) {
        return std::any_of(paths.begin(), paths.end(),
                           [&name](const std::string& p) { return sameFile(name, p); });
    };
    if (how == RecordRead::Damaged) {
        *damaged = true;
        *unnamed = !whole || !namesItsFiles(text);
        if (*unnamed)
            return true;
        const std::vector<std::string> names = namesInRecord(text, folder, pid + "@" + host);
        return byName() || std::any_of(names.begin(), names.end(), named);
    }
    if (how != RecordRead::Whole || done)
        return false;
    return std::any_of(steps.begin(), steps.end(),
                       [&named](const GroupStep& step) { return named(step.path); });
}

// What keeps a group over paths from being built over the files that the record r in folder names
// as its unfinished group's, without "; nothing written"; empty where it names none of them.
std::string unfinishedRecordText(const std::string& folder, const ForeignRecord& r,
                                 const std::vector<std::string>& paths) {
    bool damaged = false;
    bool unnamed = false;
    if (!namesUnfinished(folder, r, paths, &damaged, &unnamed))
        return "";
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
    if (!r.unjudged.empty())
        return "The files of " + whose + " are named by its record (" + record +
               "), which no lock can judge where the file system keeps none: " + r.unjudged +
               "; once no run of that number is at work on them, \"take " + "up " + record +
               "\" puts them back";
    if (damaged && owner == geteuid())
        return "The files of " + whose +
               ", killed while it put them in place, are not put back: its record (" + record +
               ") is damaged" +
               (unnamed ? " and cannot say which files of its folder they are: check "
                          "them, put them back"
                        : ": put them back") +
               " as they were before it and remove the record, or remove it to keep "
               "them as they stand";
    if (r.stuck)
        return "The files of " + whose +
               ", killed while it put them in place, cannot all be put back (" + record +
               "): put them back as they were before it, or remove the record to keep "
               "them as they stand";
    // Only this user may take up a record of this user's, from any host.
    const std::string here = owner == geteuid() ? ", or \"take up " + record + "\" here if " +
                                                      host + " will not come back"
                                                : "";
    return "The files of " + whose + ", killed while it put them in place, are not put " +
           "back yet (" + record + "): run the command" + where + " first, which puts them back" +
           here;
}

// The folders of paths, each once.
std::vector<std::string> foldersOf(const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    for (const std::string& path : paths)
        if (const std::string folder = folderOf(path);
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    return folders;
}

// The refusal of a group whose files an unfinished group of another host or user left as they
// stand: only its writer's host and user put them back. Empty when there is none.
std::string othersUnfinished(const std::vector<std::string>& paths) {
    for (const std::string& folder : foldersOf(paths)) {
        const LookedFolder* seen = lookForLeftovers(folder);
        if (!seen)
            continue;
        for (const ForeignRecord& r : std::vector<ForeignRecord>(seen->foreign))
            if (const std::string text = unfinishedRecordText(folder, r, paths); !text.empty())
                return text + "; nothing written";
    }
    return "";
}

std::string othersUnfinishedText(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& folder : foldersOf(paths)) {
        std::vector<std::string> names;
        std::error_code ec;
        std::filesystem::directory_iterator entries(folder, ec);
        for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
            std::string pid, host;
            if (std::string name = entries->path().filename().string();
                recordNamed(name, &pid, &host))
                names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string pid, host;
            struct stat st {};
            recordNamed(name, &pid, &host);
            // Those of this host and user are the run's own to take up (their writers gone).
            if (lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                heldHere(st) || (host == partHost() && st.st_uid == geteuid()))
                continue;
            const ForeignRecord r{name, st.st_dev, st.st_ino, false, ""};
            if (const std::string said = unfinishedRecordText(folder, r, paths); !said.empty())
                text += "\n" + said;
        }
    }
    return text;
}

void lookForLeftoversBeside(const std::string& path) {
    lookForLeftovers(folderOf(path));
}

} // namespace filewrites

using namespace filewrites;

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
    // The user's word that its run is gone is all that tells where no lock can.
    const LookHeld held;
    std::string why;
    const TakeUp taken = takeUpRecord(path, folderOf(path), pid, host, true, &why);
    if (taken == TakeUp::Stuck)
        *refusal = "Nothing taken up";
    else if (taken == TakeUp::Not && !why.empty())
        *refusal = why + "; nothing taken up";
    return taken == TakeUp::Taken;
}
