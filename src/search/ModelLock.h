// The lock file "Lock" that lets one process at a time number models in an output directory.
#pragma once

// The record locks that the numbering and the scans wait for.
#include "base/RecordLock.h"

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
// The claim at the lock file's path moved aside and deleted when its holder is known dead: a claim
// of this host that says it is held and that nobody keeps locked, or (where the lock tells
// nothing) whose process is gone in the namespace its number counts in. A claim of another host,
// one that names no process, and this process's own stay. True when one was removed (with a line).
// The files killed claims left beside it go as the next claim removes them.
bool removeDeadLock();
// Touches the lock file when the last touch is half a minute old, so that waiters never judge a
// working holder stale.
void refreshLock();

// Seam for tests; null restores the standard one: the clock staleness is measured with
// (seconds).
using LockClock = long long (*)();
void setLockClock(LockClock clock);
// The look for a lock of an open file on a claim.
using ClaimLockLook = LockLook (*)(int fd, short type);
void setClaimLockLook(ClaimLockLook look);
// The call that moves a stale claim aside (rename).
using LockRename = int (*)(const char* from, const char* to);
void setLockRenameCall(LockRename call);
// The patience with a claim that cannot be written, in seconds of that clock; 0 restores ten
// minutes.
void setLockClaimPatience(long long seconds);
