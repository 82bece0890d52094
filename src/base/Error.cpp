#include "base/Error.h"

#include "base/Allocation.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/RecordLock.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

AllocCount Error_alloc = ALLOC_COUNTER("Errors");

ErrorType* firstError = nullptr;

constexpr char DefaultSeverityMask[7] = "110000";
char severityMask[7] = "110000";
int errorSuppress = 0;
// Errors raised that end a background run: a command that raised one failed.
int failingErrors = 0;
int bufferError = 0;
int overrideBuffering = 0;
ErrorPositionReport errorPositionReport = nullptr;
// What a background run that an error of severity 3 ends says it ended on; null: "Syntax error".
const char* backgroundEnd = nullptr;
GuardedArray<char> errorBuffer("errorBuffer", &Error_alloc);
GuardedArray<char> txtbuf("txtbuf", &Error_alloc);
int seriousErrorCount = 0;
// The site whose message ended the command at the prompt: met again on the computation's way to
// its next check, it would repeat the message once per step.
const ErrorType* endedCommand = nullptr;

int* showErrorOrigin = nullptr;
int* writeLogFile = nullptr;
int* writeErrorFile = nullptr;
int* TerminalInput = nullptr;

constexpr std::size_t PathLength = 1024;
char LOGFILE[PathLength] = "";
char ERRORFILE[PathLength] = "";
bool logHeaderWritten = false;
bool errorFileHeaderWritten = false;

int outputToTerminal = 0;

constexpr const char* Titles[] = {"Information",
                                  "Warning",
                                  "Error",
                                  "Unsaved data",
                                  "Internal inconsistency",
                                  "Allocation Error",
                                  "File opening error",
                                  "InternalError",
                                  "User requested info",
                                  "Question",
                                  "Allocation info",
                                  "Feature not yet built in",
                                  "Invalid subroutine input",
                                  "Limit exceeded",
                                  "Interpretation error",
                                  "Input data error",
                                  "Message",
                                  "Interruption",
                                  "Warning"};
constexpr const char* DefaultAnswers[] = {nullptr, "OK", "Continue", "Yes", "Save", "Accept", "No"};
constexpr const char* SecondAnswers[] = {nullptr, "Ignore", "Quit", "No", "Explain", "Yes"};
constexpr const char* ThirdAnswers[] = {nullptr, "Cancel", "Quit", "Set repetition rate",
                                        "Interrupt"};
constexpr int ShownOnceTitle = 18;
constexpr int ScrollAnswer = -4;

struct CodeParts {
    int defaultAnswer;
    int secondAnswer;
    int thirdAnswer;
    int severity;
    int title;
};

CodeParts splitCode(int errorCode) {
    return {errorCode / 100000 % 10, errorCode / 10000 % 10, errorCode / 1000 % 10,
            errorCode / 100 % 10, errorCode % 100};
}

template <std::size_t N> const char* nameAt(const char* const (&names)[N], int index) {
    return index >= 0 && index < static_cast<int>(N) ? names[index] : nullptr;
}

bool isOn(const int* sw) {
    return sw && *sw;
}

bool maskHides(int severity) {
    return severity >= 0 && severity < 6 && severityMask[severity] == '1';
}

bool holdingBack() {
    return bufferError && !overrideBuffering && errorBuffer.reserved();
}

std::size_t bufferedLength() {
    return errorBuffer.reserved() ? std::strlen(errorBuffer.X) : 0;
}

// Reserving moves the end guard, so never reserve below the text already held.
void reserveErrorBuffer(std::size_t chars) {
    errorBuffer.reserve(static_cast<int>(std::max(chars, bufferedLength()) + 1));
}

void appendToErrorBuffer(const std::string& text) {
    const std::size_t used = bufferedLength();
    const bool separate = used > 0;
    reserveErrorBuffer(used + separate + text.size());
    char* end = errorBuffer.X + used;
    if (separate)
        *end++ = '\n';
    std::memcpy(end, text.c_str(), text.size() + 1);
}

// --- the size estimate of a message ------------------------------------------------------------

// Skips one conversion after its '%' and takes its argument from ap; returns the
// room the estimate gives it.
std::size_t estimateConversion(const char*& p, va_list& ap) {
    while (*p && std::strchr("-+ #0'I", *p))
        ++p;
    auto skipNumber = [&]() {
        if (*p == '*') {
            (void)va_arg(ap, int);
            ++p;
        }
        while (*p >= '0' && *p <= '9')
            ++p;
    };
    skipNumber();
    if (*p == '.') {
        ++p;
        skipNumber();
    }
    int longs = 0;
    char size = 0;
    for (; *p && std::strchr("hlLqjzt", *p); ++p) {
        longs += *p == 'l';
        size = *p;
    }
    const char conversion = *p;
    if (*p)
        ++p;
    switch (conversion) {
    case '%':
    case 'm':
        return 0;
    case 's':
        if (longs) {
            (void)va_arg(ap, void*);
            return 30;
        } else {
            const char* s = va_arg(ap, const char*);
            return s ? std::strlen(s) : 6;
        }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (size == 'L')
            (void)va_arg(ap, long double);
        else
            (void)va_arg(ap, double);
        return 500;
    case 'c':
        (void)va_arg(ap, int);
        return 30;
    case 'p':
    case 'n':
        (void)va_arg(ap, void*);
        return 30;
    default:
        if (longs >= 2 || size == 'q' || size == 'L')
            (void)va_arg(ap, long long);
        else if (longs == 1)
            (void)va_arg(ap, long);
        else if (size == 'j')
            (void)va_arg(ap, std::intmax_t);
        else if (size == 'z')
            (void)va_arg(ap, std::size_t);
        else if (size == 't')
            (void)va_arg(ap, std::ptrdiff_t);
        else
            (void)va_arg(ap, int);
        return 30;
    }
}

std::size_t estimateMessage(const char* routine, const char* fmt, va_list& ap) {
    std::size_t estimate = std::strlen(routine) + std::strlen(fmt) + 10000;
    for (const char* p = fmt; *p;) {
        if (*p++ == '%')
            estimate += estimateConversion(p, ap);
    }
    return estimate;
}

struct Message {
    std::string text;
    std::size_t originStart; // where the origin line begins; text.size() when there is none
};

// Formats the message with its origin line in txtbuf.
Message formatMessage(const char* routine, int position, int errorCode, const char* fmt,
                      va_list ap) {
    va_list forEstimate;
    va_list forLength;
    va_copy(forEstimate, ap);
    va_copy(forLength, ap);
    const std::size_t estimate = estimateMessage(routine, fmt, forEstimate);
    const int length = std::max(0, std::vsnprintf(nullptr, 0, fmt, forLength));
    va_end(forEstimate);
    va_end(forLength);

    std::string origin;
    if (errorCode != 0) {
        const int n =
            std::snprintf(nullptr, 0, " \n(routine %s, position %d)\n", routine, position);
        origin.resize(static_cast<std::size_t>(n));
        std::snprintf(origin.data(), origin.size() + 1, " \n(routine %s, position %d)\n", routine,
                      position);
    }
    const std::size_t total = static_cast<std::size_t>(length) + origin.size();
    txtbuf.reserve(static_cast<int>(std::min<std::size_t>(std::max(estimate, total + 1), INT_MAX)));
    std::vsnprintf(txtbuf.X, static_cast<std::size_t>(length) + 1, fmt, ap);
    std::memcpy(txtbuf.X + length, origin.c_str(), origin.size() + 1);
    if (total >= estimate)
        printErrorMessage("!!!!!! ERROR TEXT BUFFER OVERFLOW !!!!!\n");
    return {std::string(txtbuf.X, total), static_cast<std::size_t>(length)};
}

// Keeps the message and the blank that followed it.
void cutOriginLine(Message& m) {
    if (m.originStart < m.text.size())
        m.text.resize(m.originStart + 1);
}

// --- the steps of Alert ------------------------------------------------------------------------

void announceSeriousError(const char* routine, int position, int severity) {
    if (severity != 4 && severity != 5)
        return;
    // A job has nobody to answer, so it must never wait for a question: the error ends it.
    if (TerminalInput && !nobodyAsked())
        *TerminalInput = 1;
    if (severity == 5) {
        printErrorMessage("Fatal error in routine %s (position %d)\n", routine, position);
        return;
    }
    if (seriousErrorCount == 0)
        printErrorMessage("Serious error in routine %s (position %d)\n", routine, position);
    if (++seriousErrorCount % 25 == 0)
        printErrorMessage("%d serious errors so far\n", seriousErrorCount);
}

// A text said on the error output and put into the copy of "file" as well.
void sayAndCopy(const std::string& text) {
    printErrorMessage("%s\n", text.c_str());
    copyMessageToOutputFile(text);
}

// What a run that the error ends says it ended on.
std::string runEndName(int severity) {
    return severity != 3 ? "Fatal error" : backgroundEnd ? backgroundEnd : "Syntax error";
}

// The same for the command files of the command line, where no fixed text stands: a well-formed
// line that failed was no syntax error.
std::string filesEndName(int severity) {
    return severity != 3 ? "Fatal error" : backgroundEnd ? backgroundEnd : "Command failed";
}

// The line of the command file the error was met on, said and copied.
void sayErrorPosition() {
    if (errorPositionReport) {
        // The interpreter writes the line the run ended on to the error output: caught there
        // for the copy.
        std::string where = capturedText([](FILE* f) {
            FILE* const screen = std::exchange(ERROR_FILE, f);
            errorPositionReport();
            ERROR_FILE = screen;
        });
        if (where.ends_with('\n'))
            where.pop_back();
        if (!where.empty())
            sayAndCopy(where);
    }
}

[[noreturn]] void endBackgroundRun(const std::string& text, int severity) {
    sayAndCopy(text);
    sayAndCopy(runEndName(severity) + "; terminating execution");
    sayErrorPosition();
    flushOutput();
    // The held-back messages hold the cause; they go where the other error texts went.
    if (errorBuffer.reserved())
        sayAndCopy(errorBuffer.X);
    std::exit(1);
}

// The command fails: at the prompt as the error ends a background run; in the command files of
// the command line, run without "-b", their rest is left out as a background run ends there, said
// at the first failure with where it was met, and the terminal loop follows them.
void failCommandAt(const ErrorType* site, int severity) {
    const bool first = !commandFailed();
    failCommand();
    if (first && commandFailed() && commandLineFilesRunning()) {
        sayAndCopy(filesEndName(severity) + "; the rest of the command files is not run");
        sayErrorPosition();
    }
    if (commandEnding())
        endedCommand = site;
}

int showOnce(ErrorType* site, Message& m) {
    cutOriginLine(m);
    m.text += "\n(This message will not be repeated.)";
    site->RepRate = -1;
    printErrorMessage("%s\n", m.text.c_str());
    copyMessageToOutputFile(m.text);
    return 1;
}

void takeSecondAnswer(ErrorType* site, const char* answer) {
    if (!answer)
        return;
    if (std::strcmp(answer, "Ignore") == 0)
        site->RepRate = 0;
    else if (std::strcmp(answer, "Quit") == 0)
        endRunOnQuit();
    else if (std::strcmp(answer, "Explain") == 0)
        explainErrors();
}

void takeThirdAnswer(ErrorType* site, const char* answer) {
    if (!answer)
        return;
    if (std::strcmp(answer, "Quit") == 0)
        endRunOnQuit();
    else if (std::strcmp(answer, "Set repetition rate") == 0)
        setRepRate(site);
}

// The answers that carry the computation on past an error that ends a background run: the
// others, the default "OK" above all, leave it as the background run leaves it.
bool goesOn(const CodeParts& code, int answer) {
    const char* taken = answer == 1   ? nameAt(DefaultAnswers, code.defaultAnswer)
                        : answer == 0 ? nameAt(SecondAnswers, code.secondAnswer)
                                      : nullptr;
    return answer == ScrollAnswer ||
           (taken && (std::strcmp(taken, "Continue") == 0 || std::strcmp(taken, "Ignore") == 0));
}

int askUser(ErrorType* site, const CodeParts& code, const std::string& text) {
    // A background run shows no text here.
    if (!getBackground())
        copyMessageToOutputFile(text);
    const char* second = nameAt(SecondAnswers, code.secondAnswer);
    const char* third = nameAt(ThirdAnswers, code.thirdAnswer);
    const char* title = nameAt(Titles, code.title);
    const int r = NXRunAlertPanel(title ? title : "", text.c_str(),
                                  nameAt(DefaultAnswers, code.defaultAnswer), second, third);
    if (r == 0)
        takeSecondAnswer(site, second);
    else if (r == -1)
        takeThirdAnswer(site, third);
    return r;
}

// --- the log files ------------------------------------------------------------------------------

void setLogPath(char* path, const std::string& value) {
    if (value.size() >= PathLength) {
        printErrorMessage("file name too large in initLog");
        path[0] = '\0';
        return;
    }
    std::memcpy(path, value.c_str(), value.size() + 1);
}

std::string logDirectory() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/Logs/";
}

const char* now() {
    const std::time_t t = std::time(nullptr);
    return std::ctime(&t);
}

constexpr const char* Rule = "------------------------------------------------------------";

// Why a log could not be written: what stands in the place of its folder when that is no folder,
// else the error's text.
std::string logFailureReason(const char* path, int error) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat st {};
    const char* found = nullptr;
    if (lstat(folder.c_str(), &st) != 0)
        return fileErrorText(path, error);
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (stat(folder.c_str(), &target) != 0)
            found = errno == ELOOP ? "a symbolic link loop" : "a symbolic link that leads nowhere";
        else if (!S_ISDIR(target.st_mode))
            found = "a symbolic link to something that is no folder";
    } else if (!S_ISDIR(st.st_mode)) {
        found = fileKindName(st.st_mode);
    }
    if (!found)
        return fileErrorText(path, error);
    return folder + " is " + found + ", not a folder";
}

// A log file that cannot be written is given up for the run: its switch goes off (the saved
// setting stays), and the failure is said once, on the error output. It neither stops the
// command nor asks: a run, in the background or with its lines piped in, goes on with every line.
void logNotWritten(int* logSwitch, const char* path, int error, bool diagnostics) {
    if (logSwitch)
        *logSwitch = 0;
    printErrorMessage("Could not write file %s (%s); \"%s\" is off for this run\n", path,
                      logFailureReason(path, error).c_str(), diagnostics ? "error_log" : "log");
}

// Where a run writes one of its logs: the log's own name, or a second name beside it while another
// run writes that one, and the descriptor it is written through for the run: the plain file,
// which it holds a record lock on, or what the log is written to where it stands (inPlace); -1
// for one not begun.
struct LogHold {
    std::string name;
    int fd = -1;
    bool inPlace = false;
    void release() {
        if (fd >= 0)
            close(fd);
        fd = -1;
        inPlace = false;
        name.clear();
    }
};
LogHold logHold;
LogHold errorFileHold;

constexpr int HeldByAnotherRun = -2;
// Second names tried beside a log that other runs write, "Tarvik_2.log" to "Tarvik_100.log".
constexpr int MaxLogNames = 100;

bool sameFileAt(int fd, const std::string& name) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The plain file at name opened to be appended to, made when absent, and locked for this run: its
// descriptor, HeldByAnotherRun, or -1 with the error in *error. The lock belongs to the open file,
// so that no other descriptor of it that this process closes (the log run by "load") lets it go; a
// file system without record locks has the log written unlocked, as before.
int holdLog(const std::string& name, int* error) {
    // The file locked may be replaced by another run before the lock is had; then it is opened
    // again.
    for (int tries = 0; tries < 10; tries++) {
        const int fd = openFileToRead(name, nullptr, ReadOpen::AndAppendMade);
        if (fd < 0) {
            *error = errno;
            return -1;
        }
        const int locked = setOpenFileLock(fd, F_WRLCK);
        if (locked == EAGAIN || locked == EACCES) {
            close(fd);
            return HeldByAnotherRun;
        }
        if (locksMissing(locked))
            sayLocksMissing(name, locked);
        if (sameFileAt(fd, name))
            return fd;
        close(fd);
    }
    *error = EAGAIN;
    return -1;
}

// The log at name begun anew in place of an earlier run's, with its header, and held: 0,
// HeldByAnotherRun, or the error. The earlier log stays locked while it is replaced, so that two
// runs never begin it at once; one that the header does not fit in (a full disk) is kept.
int beginLogAt(const std::string& name, const std::string& header, LogHold& hold) {
    const bool existed = standingAt(name).kind != FileStanding::Absent;
    int error = 0;
    const int earlier = holdLog(name, &error);
    if (earlier < 0)
        return earlier == HeldByAnotherRun ? HeldByAnotherRun : error;
    // An earlier log you may not write is kept: its replacement would keep its permissions and
    // refuse the next line.
    error = writeDenied(name);
    if (error == 0)
        error = replaceWhole(name, header);
    const int fd = error == 0 ? holdLog(name, &error) : -1;
    close(earlier);
    if (error != 0 && !existed)
        unlink(name.c_str());
    if (fd < 0)
        return fd == HeldByAnotherRun ? HeldByAnotherRun : error;
    hold.name = name;
    hold.fd = fd;
    keepDescriptorPastStop(fd);
    return 0;
}

// "Tarvik_2.log" beside "Tarvik.log".
std::string secondLogName(const std::string& path, int n) {
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    return path.substr(0, dot) + "_" + std::to_string(n) + path.substr(dot);
}

// A log written where it stands (a device, a named pipe, this run's own output) is opened once for
// the run, as a plain one is: a pipe's reader reads one stream, and one that leaves (a pager quit)
// ends the log as a failed write does, where a pipe opened again for each line would wait for a
// new reader at the next one. False after the report of a failure.
bool beginLogInPlace(LogHold& hold, int* logSwitch, const char* path, bool diagnostics,
                     const std::string& header) {
    int error = writeDenied(path);
    const int fd = error == 0 ? openWhereItStands(path, &error) : -1;
    if (fd >= 0 && (error = writeWhereItStands(fd, header, path)) != 0)
        close(fd);
    if (fd < 0 || error != 0) {
        logNotWritten(logSwitch, path, error, diagnostics);
        return false;
    }
    hold.name = path;
    hold.fd = fd;
    hold.inPlace = true;
    keepDescriptorPastStop(fd);
    return true;
}

// A log begun for this run, with its header: in place of the one of an earlier run, or, while
// another running run writes that one, under a second name beside it, said once, so that each
// run's lines stay whole and apart. False after the report of a failure.
bool beginLog(LogHold& hold, int* logSwitch, const char* path, bool diagnostics,
              const std::string& header) {
    hold.release();
    const FileStanding at = standingAt(path);
    if ((!at.plain() && at.kind != FileStanding::Absent) || writtenWhereItStands(path)) {
        if (struct stat st{}; writtenWhereItStands(path) && stat(path, &st) == 0)
            return beginLogInPlace(hold, logSwitch, path, diagnostics, header);
        // Refused for what stands there (a folder, a socket, a link that leads nowhere).
        int error = writeDenied(path);
        if (error == 0)
            error = replaceWhole(path, header);
        if (error != 0)
            logNotWritten(logSwitch, path, error, diagnostics);
        else
            hold.name = path;
        return error == 0;
    }
    for (int n = 1; n <= MaxLogNames; n++) {
        const std::string name = n == 1 ? std::string(path) : secondLogName(path, n);
        const int result = beginLogAt(name, header, hold);
        if (result == HeldByAnotherRun)
            continue;
        if (result != 0) {
            logNotWritten(logSwitch, name.c_str(), result, diagnostics);
            return false;
        }
        if (n > 1)
            printErrorMessage("%s is in use by another run; this run writes its %s to %s\n", path,
                              diagnostics ? "diagnostics" : "log", name.c_str());
        return true;
    }
    logNotWritten(logSwitch, path, EAGAIN, diagnostics);
    return false;
}

// False after the report of a failure.
bool appendToLog(const LogHold& hold, int* logSwitch, bool diagnostics, const char* fmt,
                 va_list ap) {
    const std::string text = formatText(fmt, ap);
    const int error = hold.inPlace   ? writeWhereItStands(hold.fd, text, hold.name)
                      : hold.fd >= 0 ? appendWholeTo(hold.fd, text, hold.name)
                                     : appendWhole(hold.name, text);
    if (error != 0)
        logNotWritten(logSwitch, hold.name.c_str(), error, diagnostics);
    return error == 0;
}

} // namespace

// --- the error output ---------------------------------------------------------------------------

void printErrorMessage(const char* fmt, ...) {
    flushOutput();
    clearProgressLine();
    // A status line waits for the next text to end it; a message must not run into it.
    if (getAtLineBegin())
        endStatusLine();
    // What was printed before the message comes before it also where both streams are captured
    // together.
    std::fflush(stdout);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERROR_FILE, fmt, ap);
    va_end(ap);
    std::fflush(ERROR_FILE);
}

NamedBackgroundEnd::NamedBackgroundEnd(const char* what) : before_(backgroundEnd) {
    backgroundEnd = what;
}

NamedBackgroundEnd::~NamedBackgroundEnd() {
    backgroundEnd = before_;
}

void reportNotDone(const char* end, const char* routine, int position, const std::string& text) {
    // Of the severity of an error, with the one answer and the title of the warning it was.
    constexpr int NotDoneCode = 100315;
    const NamedBackgroundEnd named(end);
    Alert(routine, position, NotDoneCode, "%s", text.c_str());
}

void printAllocMessage(const char* fmt, ...) {
    if (getBackground())
        return;
    flushOutput();
    clearProgressLine();
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ERROR_FILE, fmt, ap);
    va_end(ap);
    std::fflush(ERROR_FILE);
}

// --- Alert --------------------------------------------------------------------------------------

ErrorType* getError(const char* routine, int position) {
    for (ErrorType* e = firstError; e; e = e->next)
        if (e->position == position && std::strcmp(e->routine, routine) == 0)
            return e;
    auto* e = static_cast<ErrorType*>(allocate(sizeof(ErrorType), &Error_alloc, "ErrorType"));
    const std::size_t len = std::strlen(routine) + 1;
    e->routine = static_cast<char*>(allocate(len, &Error_alloc, "ErrorType->routine"));
    std::memcpy(e->routine, routine, len);
    e->position = position;
    e->count = 0;
    e->RepRate = 1;
    e->next = firstError;
    firstError = e;
    return e;
}

int Alert(const char* routine, int position, int errorCode, const char* fmt, ...) {
    ErrorType* site = getError(routine, position);
    ++site->count;
    const CodeParts code = splitCode(errorCode);
    const int S = code.severity;
    const bool background = getBackground() != 0;
    announceSeriousError(routine, position, S);
    if (S >= 3 && !errorSuppress && !holdingBack())
        ++failingErrors;

    if (S <= 2 && !background) {
        if (errorSuppress || holdingBack())
            return 1;
        // A masked message is still formatted while the diagnostics file is being written,
        // since that file keeps every message.
        if (!isOn(writeErrorFile) && maskHides(S))
            return -3;
    }

    va_list ap;
    va_start(ap, fmt);
    Message m = formatMessage(routine, position, errorCode, fmt, ap);
    va_end(ap);

    if (site->RepRate == -1)
        return -3;
    if (isOn(writeErrorFile))
        writeError("%s", m.text.c_str());
    if (site == endedCommand && !background && commandEnding())
        return -3;
    if (S <= 3 && !isOn(showErrorOrigin) && (!background || (S == 3 && backgroundEnd)))
        cutOriginLine(m);
    if (background && S >= 3 && !errorSuppress && !holdingBack())
        endBackgroundRun(m.text, S);
    // Nobody is asked in a command file of the command line, whatever "interactive" says there:
    // the error fails the command where it ends a background run, whatever answer a question
    // would have taken, and nowhere else.
    const bool unattended = S >= 3 && commandLineFilesRunning();
    if (unattended && !errorSuppress && !holdingBack()) {
        sayAndCopy(m.text);
        failCommandAt(site, S);
        return 1;
    }
    if (background && S == 2 && code.title != ShownOnceTitle) {
        cutOriginLine(m);
        printErrorMessage("%s\n", m.text.c_str());
        copyMessageToOutputFile(m.text);
        // A question is answered here as where nobody is asked, and said so as there.
        if (code.defaultAnswer > 1)
            sayAssumedAnswer(nameAt(DefaultAnswers, code.defaultAnswer));
        return 1;
    }
    if (holdingBack()) {
        appendToErrorBuffer(m.text);
        return 1;
    }
    if (code.title == ShownOnceTitle)
        return showOnce(site, m);
    if (maskHides(S) || site->RepRate == 0 || site->count % site->RepRate != 0)
        return -3;
    if (errorCode == 0)
        return 1;
    const int answer = askUser(site, code, m.text);
    // At the prompt the error ends the command as it ends a background run: the computation
    // that raised it would go on with the neutral value and print it as a result.
    if (S >= 3 && !background && !unattended && !goesOn(code, answer))
        failCommandAt(site, S);
    return answer;
}

// --- suppression and buffering -----------------------------------------------------------------

void suppressError() {
    errorSuppress = 1;
}
void unsuppressError() {
    errorSuppress = 0;
}
int getErrorSuppression() {
    return errorSuppress;
}

int failingErrorCount() {
    return failingErrors;
}

void bufferErrors() {
    bufferError = 1;
    const bool fresh = !errorBuffer.reserved();
    reserveErrorBuffer(256);
    if (fresh)
        errorBuffer.X[0] = '\0';
}

void unbufferErrors() {
    bufferError = 0;
}

void flushErrors() {
    if (errorBuffer.reserved())
        errorBuffer.X[0] = '\0';
}

void printErrorBuffer() {
    if (!errorBuffer.reserved())
        return;
    bufferError = 0;
    const std::size_t len = bufferedLength();
    if (len == 0)
        return;
    const auto breaks = std::count(errorBuffer.X, errorBuffer.X + len - 1, '\n');
    if (breaks == 0)
        explainErrors();
    else
        Alert("printErrorBuffer", 0, 140314, "Interpretation error");
}

void noBuf() {
    overrideBuffering = 1;
}
void noBufOff() {
    overrideBuffering = 0;
}

void dumpErrorBuffer() {
    flushOutput();
    if (errorBuffer.reserved())
        std::fprintf(stderr, "%s\n", errorBuffer.X);
}

void explainErrors() {
    if (bufferedLength() == 0)
        return;
    const std::string text(errorBuffer.X);
    Alert("explainErrors", 0, 100301, "%s", text.c_str());
    flushErrors();
}

void Msg(const char* text) {
    Alert("Msg", 0, 100216, "%s", text);
}

// --- sites and rates ---------------------------------------------------------------------------

void resetError() {
    for (ErrorType* e = firstError; e; e = e->next)
        e->RepRate = 1;
    endedCommand = nullptr;
}

void showPreviousErrors() {
    for (ErrorType* e = firstError; e; e = e->next) {
        if (e->RepRate == 0)
            Alert("showPreviousErrors", 0, 100208,
                  "Error in routine: %s, position: %d; occurred %d times; *** disabled ***",
                  e->routine, e->position, e->count);
        else
            Alert("showPreviousErrors", 1, 100208,
                  "Error in routine: %s, position: %d; occurred %d times;", e->routine, e->position,
                  e->count);
    }
}

void enableError(const char* routine, int position) {
    getError(routine, position)->RepRate = 1;
}
void disableError(const char* routine, int position) {
    getError(routine, position)->RepRate = 0;
}

void setRepRate(ErrorType* sd) {
    char line[80];
    int rate = 0;
    do {
        // Ctrl-C, and the end of the input (nobody is left to answer the questions after it),
        // keep the rate and stop the command.
        const AnswerRead read = readAnswerLine([] { printErrorMessage("Enter repetition rate: "); },
                                               line, 78, ERROR_FILE);
        if (read == AnswerRead::Interrupted) {
            printErrorMessage("interrupted\n");
            stopAtQuestion();
            return;
        }
        // Piped, a line that is no number is the job's next command line.
        const bool none =
            read != AnswerRead::Line || (strnumChk(line, &rate) != 0 && answerPiped());
        if (none) {
            const std::string lead = read == AnswerRead::Line ? notAnAnswer() : noAnswerLead(read);
            printErrorMessage("%s; the rate stays %d; the command stops\n", lead.c_str(),
                              sd->RepRate);
            stopAtQuestion();
            return;
        }
    } while (strnumChk(line, &rate) != 0);
    // What was typed ahead at the terminal is dropped; lines piped in are the job's next ones.
    if (!answerPiped())
        __fpurge(stdin);
    sd->RepRate = rate;
}

void unpackErrorCode(int errorCode, int* codes) {
    const CodeParts c = splitCode(errorCode);
    codes[0] = c.defaultAnswer - 1;
    codes[1] = c.secondAnswer;
    codes[2] = c.thirdAnswer;
    codes[3] = c.severity;
    codes[4] = c.title;
}

char* getSeverity_Error() {
    return severityMask;
}

void setSeverity_Error(const char* Mask) {
    if (!Mask)
        return;
    std::strncpy(severityMask, Mask, 6);
    severityMask[6] = '\0';
}

std::string severityMaskRefusal(const char*, std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("01") != std::string::npos)
        return "the severity mask is one to six digits 0 or 1";
    return "";
}

// --- terminal output ---------------------------------------------------------------------------

void TerminalOutputOn() {
    outputToTerminal = 1;
}
void TerminalOutputOff() {
    outputToTerminal = 0;
}
int OutputStatus() {
    return outputToTerminal;
}

// --- command log and diagnostics file ----------------------------------------------------------

// A new path is a new file, whose header is still to be written.
void ErrorFileName(const char* filename) {
    const std::string dir = logDirectory();
    // Made without a word: where it cannot be (a plain file of that name), only a log switched on
    // needs it, and that log's first write says so once.
    mkdir(dir.c_str(), 0777);
    setLogPath(ERRORFILE, dir + filename + ".diagnostics");
    errorFileHeaderWritten = false;
    errorFileHold.release();
}

void LogFileName(const char* filename) {
    setLogPath(LOGFILE, logDirectory() + filename + ".log");
    logHeaderWritten = false;
    logHold.release();
}

void initErrorFile() {
    if (errorFileHeaderWritten)
        return;
    const std::string header =
        std::string("Tarvik diagnostics \ncreated ") + now() + "\n" + Rule + "\n";
    errorFileHeaderWritten = beginLog(errorFileHold, writeErrorFile, ERRORFILE, true, header);
}

void initLog() {
    if (logHeaderWritten)
        return;
    const std::string header =
        std::string("%Tarvik command file \n%created ") + now() + "%" + Rule + "\n";
    logHeaderWritten = beginLog(logHold, writeLogFile, LOGFILE, false, header);
}

void writeError(const char* fmt, ...) {
    if (!isOn(writeErrorFile) || ERRORFILE[0] == '\0')
        return;
    initErrorFile();
    if (!errorFileHeaderWritten)
        return;
    va_list ap;
    va_start(ap, fmt);
    appendToLog(errorFileHold, writeErrorFile, true, fmt, ap);
    va_end(ap);
}

void writeLog(const char* fmt, ...) {
    if (!isOn(writeLogFile) || LOGFILE[0] == '\0')
        return;
    initLog();
    if (!logHeaderWritten)
        return;
    va_list ap;
    va_start(ap, fmt);
    appendToLog(logHold, writeLogFile, false, fmt, ap);
    va_end(ap);
}

// --- start-up -----------------------------------------------------------------------------------

void bindErrorSwitches(int* errorTrace, int* log, int* errorLog, int* interactive) {
    showErrorOrigin = errorTrace;
    writeLogFile = log;
    writeErrorFile = errorLog;
    TerminalInput = interactive;
}

void setErrorPositionReport(ErrorPositionReport report) {
    errorPositionReport = report;
}

void resetErrorState() {
    while (ErrorType* e = firstError) {
        firstError = e->next;
        freespace(e->routine, std::strlen(e->routine) + 1, &Error_alloc, "ErrorType->routine");
        freespace(e, sizeof(ErrorType), &Error_alloc, "ErrorType");
    }
    setSeverity_Error(DefaultSeverityMask);
    errorSuppress = 0;
    bufferError = 0;
    overrideBuffering = 0;
    errorPositionReport = nullptr;
    errorBuffer.release();
    txtbuf.release();
    seriousErrorCount = 0;
    failingErrors = 0;
    endedCommand = nullptr;
    bindErrorSwitches(nullptr, nullptr, nullptr, nullptr);
    LOGFILE[0] = '\0';
    ERRORFILE[0] = '\0';
    logHeaderWritten = false;
    errorFileHeaderWritten = false;
    logHold.release();
    errorFileHold.release();
    outputToTerminal = 0;
}

void initializeError() {
    bindErrorSwitches(static_cast<int*>(getIntParPointer("error_trace")),
                      static_cast<int*>(getIntParPointer("log")),
                      static_cast<int*>(getIntParPointer("error_log")),
                      static_cast<int*>(getIntParPointer("interactive")));
    initializeTerminal();
}
