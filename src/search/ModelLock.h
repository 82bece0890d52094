// The lock file "Lock" that lets one process at a time number models in an output directory.
#pragma once

#include <string>

// The lock file protocol on the given path (the numbering sets it to its files' lock).
// obtainLock waits for a live holder as long as it holds; a claim that cannot be written is
// given up after the patience (ten minutes), with a report, and the result is false; anything but
// a plain file at the path (a folder, a named pipe, a link that leads nowhere) is named at once
// and the result is false. A stop (Ctrl-C) ends any wait with the result false and nothing said:
// the caller says it.
void setLockFile(const std::string& path);
bool obtainLock();
int checkLock();
void removeLock();
// Touches the lock file when the last touch is half a minute old, so that waiters never judge a
// working holder stale.
void refreshLock();

// A record lock of the type (F_RDLCK or F_WRLCK) on the whole file open on fd, which is named
// name, set through the call (null: fcntl). It is waited for while another process holds one in
// its way, tried again every second, the wait said after the first second ("Waiting for process
// %ld, which holds the record lock on %s") and every 100 seconds after; a stop ends the wait. 0
// when it is set; EINTR when a stop ended the wait; else the error number of the refusal.
struct flock;
using RecordLockCall = int (*)(int fd, int command, struct flock* lock);
int waitForRecordLock(int fd, short type, const std::string& name, RecordLockCall call = nullptr);
// The record lock on the whole file let go; 0 or the error number.
int releaseRecordLock(int fd, RecordLockCall call = nullptr);

// Seam for tests; null restores the standard one: the clock staleness is measured with
// (seconds).
using LockClock = long long (*)();
void setLockClock(LockClock clock);
// The call that moves a stale claim aside (rename).
using LockRename = int (*)(const char* from, const char* to);
void setLockRenameCall(LockRename call);
// The patience with a claim that cannot be written, in seconds of that clock; 0 restores ten
// minutes.
void setLockClaimPatience(long long seconds);
