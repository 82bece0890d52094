// System services: files, directories, paths, shell commands, the processor clock, the calendar
// and the host. Texts returned in reused buffers stay valid until the next call of the same
// function.
#pragma once

#include "base/RecordLock.h"

#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <sys/time.h>
#include <sys/types.h>
#include <vector>

// Files
FILE* Fopen(const char* fn, const char* mode);
// 0, or the error number of a write to the file that failed (a full disk) or of the close.
int Fclose(FILE* ifp);
// A leading "~" is the home folder, "~user" that user's; a name of an unknown user is left as
// it is.
const char* convertFileName(const char* fn);
// The user that a leading "~user" names when no such user exists, else "".
std::string unknownUserOf(const char* name);
int checkDir(const char* name);
long fsize(const char* name);
int checkSocket(const char* name);
int getUid(const char* name);
int getGid(const char* name);
int getMode(const char* name);
long modtime(const char* name);
long acctime(const char* name);
long createtime(const char* name);
int getReadPerm(const char* name);
int getWritePerm(const char* name);
int getExecPerm(const char* name);
char* fileToString(const char* filename, const char* buffername);
int* HexfileToString(const char* filename, const char* buffername);
int firstlinelen(const char* name);
char* getstring(char* string, int maxlen);

// What a file of that mode is, in words: "a folder", "a named pipe", "a socket", "a device", "a
// file" (a plain one), or "no plain file".
const char* fileKindName(mode_t mode);

// Paths
char* getFullPath(const char* filename, const char* currentdir);
const char* getExtension(const char* filename);
int verifyExtension(const char* filename, const char* extension);
char* changeExtension(const char* name, const char* oldExtension, const char* newExtension);
const char* getRelativeName(const char* name);
void stripToPath(char* fn);
char* getLink(const char* filename);
int isFileInDirectory(const char* filename, const char* directory);
// The path must have room for one more character (the newline that ends the last component).
void trunc_path(char* path);
int nextdir(char* path);

// Directories
int createDir(const char* name);
int CreateDir(const char* path);
int CreateFile(const char* fileA);
// 0 when a file can be made and written in the directory (the test file is removed again),
// otherwise the error number of the first step that failed.
int writeTestDir(const char* path);
void getCurrentDirectory(char* fullpath, int Size);
void dirwalk(const char* dir, void (*fcn)(const char*));

// Shell
int System(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void moveOldFile(const char* fn);
// The first suffix "_N" under which none of the files has a namesake (a file, a folder or a link),
// so that files of one run moved aside stay together.
std::string freeAsideSuffix(const std::vector<std::string>& files);
// The files that are there moved aside together under that suffix; false after the report of one
// that could not be.
bool moveOldFilesTogether(const std::vector<std::string>& files);
// The same under a suffix chosen before (freeAsideSuffix of these files and others).
bool moveOldFilesTogether(const std::vector<std::string>& files, const std::string& suffix);
// The last line of an open file, with its newline when it has one, and the offset it starts at;
// empty when the file is empty or cannot be read, or a stop came (since the call) while a last
// line of megabytes was searched. Of a last line longer than 16 MiB, which no file of the program
// holds, only the first 16 MiB are read: it reads as cut short, without its newline.
std::string lastLineOf(int fd, off_t& start);
// Fills into with the bytes of the open file from offset from on, as many as it holds; 0, or
// the error (EIO where the file ends first). An interrupted read is taken up again.
int readAt(int fd, off_t from, std::span<char> into);
// A line without its newline was never finished: the last line of a file that does not end in
// one is cut off. The text dropped; empty when the file ended whole or could not be opened.
std::string dropCutLastLine(const char* name);
int FullCopy(const char* fileA, const char* fileB);
int Execute(const char* command, const char* filename, int dot);
// Replaces every occurrence of tag in line; line must have room for the grown text.
void replaceString(char* line, const char* tag, const char* replacement);
char* ExecuteSilent(const char* buffer, int verbose);

// Clock and calendar
double CPUTime();
double TimeDifference(double* last, int reset);
int getHour();
int getWeekDay();
int WeekDayCheck();
void Clock(const char* location);
int TimeDif(timeval* last);

// The parsing steps of getHour, getWeekDay and WeekDayCheck, on a line as "date" prints it.
int hourFromDateLine(const char* line);
int weekDayFromDateLine(const char* line);
int isWorkingTime(int weekDay, int hour);

// Replaces the processor clock read by CPUTime (null restores the standard one), so the
// wrap-around correction can be exercised.
using ProcessorClock = std::clock_t (*)();
void setProcessorClock(ProcessorClock reader);

// Seconds of a monotonic wall clock, read without the system call that CPUTime costs. The process
// runs one thread, so while the standard processor clock is read (CPUTimeBoundedByWallClock) its
// CPU seconds grow no faster than these.
double WallSeconds();
bool CPUTimeBoundedByWallClock();

// Other
char* getCurrentHostName();
const char* getArch();
void printenv(const char* name);
void StartupMessage(int argc, char** argv);
// True when the calls nested below the outermost caller seen so far take more than the given
// percentage of the process stack. Recursion in the command language (procedures, command files,
// function calls) has no depth limit of its own and stops through this test before the stack
// runs out.
bool stackNearlyExhausted(int percent);

// Output directory and pause points
// The value of "OutputDir" ending in "/" (the home directory for "HOME"), "~" and "~user"
// expanded; valid until the next call.
const char* getOutputDir();
// The same for a writer: null when "OutputDir" begins with "~user" of a user that does not
// exist, after a report as a file service's (a background run ends there), since the name would
// otherwise be taken for a folder "~user" below the working folder.
const char* checkedOutputDir(const char* routine);
const char* getDoneDir();
// Pauses while the control files ask for it.
void checkInterrupt();
// A record lock of type (F_RDLCK, F_WRLCK or F_UNLCK) on the whole of the open file fd, whose
// name is name, waited for through signals: 0, or the error number when it cannot be had. Where
// the file system keeps no locks the caller goes on without it (0), said once for the folder.
int lockWholeFile(int fd, short type, const std::string& name);
// The call that sets it (null: fcntl), for tests.
void setWholeFileLockCall(RecordLockCall call);
// The pause between two looks at the control files and the working-time test can be replaced,
// so that the pauses can be exercised without waiting; null restores the standard one.
using InterruptSleep = void (*)(unsigned seconds);
using WorkingTimeTest = int (*)();
void setInterruptServices(InterruptSleep sleeper, WorkingTimeTest workingTime);
// Sleeps through that replaceable pause, for every wait that tests must be able to skip.
void pauseFor(unsigned seconds);
// The control files looked at; null restores "/tmp/tarvik_sleep", "/tmp/tarvik_nice" and
// "/tmp/tarvik_stop" (the stop file, read by the generic standard-model search at its start).
void setControlFiles(const char* sleepFile, const char* niceFile, const char* stopFile = nullptr);
const char* getStopFile();
// A control file is obeyed only when it is a plain file, not a link, owned by the user running
// the program.
bool isOwnControlFile(const char* name);
