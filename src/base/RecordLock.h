// Record locks waited for as a user can follow: whom the wait is for, and a stop heard.
#pragma once

#include <string>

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

// An open-file lock of the type on the whole file open on fd, set without waiting. It belongs to
// the open file, not to the process: closing another descriptor of the file does not let it go,
// and it is in the way of every other open file of it, this process's too. 0, or the error number
// (EAGAIN or EACCES where a lock stands in its way).
int setOpenFileLock(int fd, short type);
// Whether a lock of another open file, or a record lock, stands in the way of one of the type.
bool openFileLockInTheWay(int fd, short type);
// What a look for such a lock finds: Unknown where the look itself fails (ENOLCK, on a file system
// that keeps no locks), which tells nothing of a holder.
enum class LockLook { None, Held, Unknown };
LockLook lookForOpenFileLock(int fd, short type);

// Whether a lock was refused because the file system keeps none (ENOLCK: an NFS mount whose lock
// service cannot be reached).
bool locksMissing(int error);
// What a run does in a folder whose locks fail so: goes on there unclaimed, or keeps apart from
// other runs by files that name its process (the claims and records of FileWrites).
enum class WithoutLocks { Unclaimed, ByName };
// Said once in a run for the folder of the file at path, whose lock failed so ("Folder ... keeps no
// file locks (No locks available): ...", with what the run does there).
void sayLocksMissing(const std::string& path, int error,
                     WithoutLocks how = WithoutLocks::Unclaimed);

// Tests make locks fail as a file system without them does: every lock of this module is set and
// looked at through call (null: fcntl).
void setLockCall(RecordLockCall call);
