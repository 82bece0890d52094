// The lock file "Lock" that lets one process at a time number models in an output directory.
#pragma once

// The record locks that the numbering and the scans wait for.
#include "base/RecordLock.h"

#include <string>

// The lock file protocol on the given path (the numbering sets it to its files' lock).
// obtainLock waits for a holder as long as it renews its claim, and breaks the claim of a holder
// known dead; no claim is broken by its age. A claim nobody renewed for ten minutes (its run
// suspended, on another host or gone, or the clocks of the hosts apart) and a dead holder's claim
// that cannot be removed are named with the way on, and waited for at the prompt; a background run
// is refused there. A claim that cannot be written is given up after the patience (ten minutes),
// with a report; anything but a plain file at the path (a folder, a named pipe, a link that leads
// nowhere) is named at once. A stop (Ctrl-C) ends any wait with nothing said: the caller says it.
// The result is false whenever no claim was made, and lockRefusal() says why.
void setLockFile(const std::string& path);
bool obtainLock();
enum class LockRefusal { None, Stopped, Unwritable, NotAClaim, LeftToItsHolder };
LockRefusal lockRefusal();
// 1 while this process's claim is still at the lock file; 0 when it is not (taken up, or taken by
// another run), said once in a line naming what stands there now.
int checkLock();
void removeLock();
// While the claim is held, the files of output ("NAME.spectra" ...) are kept by it as the database
// beside it is: once it is found taken, the write services refuse every further write to them
// until removeLock.
void keepUnderLock(const std::string& output);
// "take up" of a numbering's claim at name, a file named "Lock" (NotALock for any other name):
// on the user's word that its run is gone, the claim is removed with a line naming whose it was; a
// holder known to live (it keeps its lock on the claim, or its process of this host began when
// the claim says) keeps it. Refused, with why in *refusal in one line, when it was not removed.
// The numbering's claim at path as a run it stands in the way of names it, with its holder, when
// it was last renewed and the way on ("take up PATH" once its run is known to be gone); empty
// where none stands there, or the numbering would take it (released, this process's, or its holder
// known dead). Only looked at.
std::string lockClaimText(const std::string& path);
enum class LockTakeUp { NotALock, Taken, Refused };
LockTakeUp takeUpLock(const std::string& name, std::string* refusal);
// The claim at the lock file's path moved aside and deleted when its holder is known dead: a claim
// of this host that says it is held and that nobody keeps locked, or (where the lock tells
// nothing) whose process is gone in the namespace its number counts in, or began at another time
// than the claim says. A claim of another host, one that names no process, and this process's own
// stay. True when one was removed (with a line).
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
