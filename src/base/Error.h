// Error reporting: every message of the system goes through Alert, whose six-digit code gives
// the answers offered, the severity and the title.
#pragma once

#include <cstddef>
#include <string>

struct ErrorType {
    ErrorType* next;
    int position;
    int count;
    int RepRate; // show at every RepRate-th occurrence; 0 never, -1 shown once already
    char* routine;
};

int Alert(const char* routine, int position, int errorCode, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
ErrorType* getError(const char* routine, int position);

void printErrorMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// While one lives, a background run that an error of severity 3 ends closes with "WHAT;
// terminating execution" in place of "Syntax error; terminating execution": for a failure that
// no command text caused. Such an error is a refusal in the user's words: the background run
// shows it as the prompt does, without the routine it was raised in (unless "error_trace" is on).
class NamedBackgroundEnd {
public:
    explicit NamedBackgroundEnd(const char* what);
    ~NamedBackgroundEnd();
    NamedBackgroundEnd(const NamedBackgroundEnd&) = delete;
    NamedBackgroundEnd& operator=(const NamedBackgroundEnd&) = delete;

private:
    const char* before_;
};
// Said when a search or scan does nothing of what it was asked (its input refused, its files left
// to another process) or stops short of it: at the prompt a message, as a warning is, and the
// prompt comes back; a "-b" run ends on it as on an error (exit code 1, no later command, no
// ".finish"), so that its job does not take the command for done. `end` names it in the run's
// last line ("Nothing scanned; terminating execution").
void reportNotDone(const char* end, const char* routine, int position, const std::string& text);
void printAllocMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void suppressError();
void unsuppressError();
int getErrorSuppression();
// The errors raised so far that end a background run (severity 3 and above, neither suppressed
// nor held back), whether shown or not: one raised while a command ran failed it.
int failingErrorCount();
void bufferErrors();
void unbufferErrors();
void flushErrors();
void printErrorBuffer();
void noBuf();
void noBufOff();
void dumpErrorBuffer();
void explainErrors();
void Msg(const char* text);
void resetError();
void showPreviousErrors();
void enableError(const char* routine, int position);
void disableError(const char* routine, int position);
void setRepRate(ErrorType* sd);
void unpackErrorCode(int errorCode, int* codes);
char* getSeverity_Error();
void setSeverity_Error(const char* Mask);
// The check of a saved severity mask: one to six digits 0 or 1.
std::string severityMaskRefusal(const char* name, std::string& text);

void TerminalOutputOn();
void TerminalOutputOff();
int OutputStatus();

void ErrorFileName(const char* filename);
void LogFileName(const char* filename);
void writeError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void writeLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void initErrorFile();
void initLog();
void initializeError();
// What a background run reports of the command position before it ends on a serious error; the
// interpreter, which knows the position, installs it at start-up.
using ErrorPositionReport = void (*)();
void setErrorPositionReport(ErrorPositionReport report);
// Binds the switches "error_trace", "log", "error_log" and "interactive"; a null pointer reads as
// off. initializeError binds the named parameters; tests bind ints of their own.
void bindErrorSwitches(int* errorTrace, int* log, int* errorLog, int* interactive);
// Back to the state the process starts with: no sites, the default mask, nothing suppressed or
// held back, no switches, position report or log files bound, and terminal output off.
void resetErrorState();
