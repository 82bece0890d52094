#include "base/RecordLock.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

// A record lock is tried every second; the wait is said every 100 seconds.
constexpr int RecordLockReportPauses = 100;

int standardRecordLock(int fd, int command, struct flock* lock) {
    return fcntl(fd, command, lock);
}

RecordLockCall lockCall = standardRecordLock;

struct flock wholeFileLock(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_pid = getpid();
    return fl;
}

// The process that holds a record lock on the file in the way of one of the type; 0 when it is
// not known (on another host, or let go meanwhile).
long recordLockHolder(int fd, short type, RecordLockCall call) {
    struct flock fl = wholeFileLock(type);
    return call(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK && fl.l_pid > 0 ? fl.l_pid : 0;
}

// A second's pause; false when a stop was asked for, before or during it.
bool pausedASecond() {
    if (stopSignal)
        return false;
    pauseFor(1);
    return !stopSignal;
}

} // namespace

int waitForRecordLock(int fd, short type, const std::string& name, RecordLockCall call) {
    if (!call)
        call = lockCall;
    for (int w = 0;;) {
        struct flock fl = wholeFileLock(type);
        if (call(fd, F_SETLK, &fl) == 0)
            return 0;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EAGAIN && error != EACCES)
            return error;
        // A holder that lets go within a second (another process appending) is not worth a word.
        if (w % RecordLockReportPauses == 1) {
            const long holder = recordLockHolder(fd, type, call);
            if (holder > 0)
                Print("Waiting for process %ld, which holds the record lock on %s\n", holder,
                      name.c_str());
            else
                Print("Waiting for the record lock on %s\n", name.c_str());
            std::fflush(stdout);
        }
        w++;
        if (!pausedASecond())
            return EINTR;
    }
}

int releaseRecordLock(int fd, RecordLockCall call) {
    struct flock fl = wholeFileLock(F_UNLCK);
    return (call ? call : lockCall)(fd, F_SETLK, &fl) == 0 ? 0 : errno;
}

namespace {

// The process number stays 0: an open-file lock has no process.
struct flock wholeOpenFileLock(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fl;
}

} // namespace

int setOpenFileLock(int fd, short type) {
    struct flock fl = wholeOpenFileLock(type);
    return lockCall(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

bool openFileLockInTheWay(int fd, short type) {
    struct flock fl = wholeOpenFileLock(type);
    return lockCall(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

LockLook lookForOpenFileLock(int fd, short type) {
    struct flock fl = wholeOpenFileLock(type);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return LockLook::Unknown;
    return fl.l_type != F_UNLCK ? LockLook::Held : LockLook::None;
}

bool locksMissing(int error) {
    return error == ENOLCK;
}

void setLockCall(RecordLockCall call) {
    lockCall = call ? call : standardRecordLock;
}

void sayLocksMissing(const std::string& path, int error, WithoutLocks how) {
    static std::set<std::string> said;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (ec)
        folder = std::filesystem::path(path).parent_path();
    const std::string name = folder.lexically_normal().string();
    if (!said.insert(name).second)
        return;
    if (how == WithoutLocks::ByName)
        printErrorMessage("Folder %s keeps no file locks (%s): runs there are kept apart by claims "
                          "that name their process instead, and a record a killed run left there "
                          "is judged by its process number\n",
                          name.c_str(), std::strerror(error));
    else
        printErrorMessage("Folder %s keeps no file locks (%s): this run writes its files there "
                          "unclaimed, and runs at once in it are not kept apart\n",
                          name.c_str(), std::strerror(error));
}
