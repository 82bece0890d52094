#include "base/Output.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Memory.h"
#include "base/Parameters.h"
#include "base/StatusLine.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

FILE* ERROR_FILE = stderr;

namespace {

int returnToBuffer = 0;
GuardedArray<char> returnbuffer("returnbuffer");
int returnLength = 0; // the captured text ends at returnbuffer.X + returnLength

FILE* outputFile = nullptr;
// The file of "file": a stream of the checked writer, whole or as it was when it ends. getFile
// opens it; setOutputFile takes it on.
FILE* userFile = nullptr;
std::string userFileName;
int AtLineBegin = 0;
int background = 0;
char ProgName[30] = "X";
int debugLevel = 0;

int* echoSwitch = nullptr;
int* mathSwitch = nullptr;
int* logSwitch = nullptr;
int* interactiveSwitch = nullptr;

GuardedArray<char> oldmsg("oldmsg");
int repetitions = -1;

int alreadyPrinted = 0;

std::string lastPath; // the path getFile hands back through fn

int capture(std::string_view text) {
    int need = returnLength + static_cast<int>(text.size()) + 1;
    // The end guard stands at X_oldsize: the text must stay below it, not below X_size.
    if (!returnbuffer.reserved() || need > returnbuffer.X_oldsize)
        returnbuffer.reserve(2 * need);
    else
        returnbuffer.check();
    std::memcpy(returnbuffer.X + returnLength, text.data(), text.size());
    returnbuffer.X[returnLength + static_cast<int>(text.size())] = '\0';
    returnLength += static_cast<int>(text.size());
    return static_cast<int>(text.size());
}

// Print clears a running progress line, else ends a standing status line.
void endPendingLine() {
    if (isRunningModal)
        whipe();
    else if (AtLineBegin)
        endStatusLine();
}

int write(std::string_view text, FILE* fp) {
    return static_cast<int>(std::fwrite(text.data(), 1, text.size(), fp));
}

// Results are not flushed one by one: a listing of many lines would cost a write call per line.
// Standard output is written out at the end of each command, before questions, prompts and error
// messages, at exit, and at least once a second while results keep coming, so that the output of
// a long computation running in the background still shows while it runs.
using Clock = std::chrono::steady_clock;
Clock::time_point lastFlush = Clock::now();
constexpr auto FlushInterval = std::chrono::seconds(1);

void flushWhenDue() {
    if (Clock::now() - lastFlush >= FlushInterval)
        flushOutput();
}

// Whether text would go anywhere: with the terminal off (as under "verify"), no output file and
// nothing captured, Print need not even format it.
bool goesNowhere() {
    return returnToBuffer <= 0 && !outputFile && !OutputStatus();
}

// The output file of "file" closed: 0 when its text is in place, else the error, the file then
// left as it was before "file", and *kept the copy that could not be put in place, if it stays.
int closeUserFile(std::string* kept) {
    FILE* closing = userFile;
    userFile = nullptr;
    if (outputFile == closing)
        outputFile = nullptr;
    return closeWhole(closing, kept);
}

// The output file closed; one that could not be written whole or put in place is reported and
// the command stopped: a copy that lacks a part must not pass for the whole.
void endUserFile(const char* routine) {
    std::string kept;
    if (const int error = closeUserFile(&kept))
        reportFailedWrite(routine, 0, userFileName, error, kept);
}

// The process ends through exit: the output file is closed as "file off" closes it.
void closeUserFileAtExit() {
    closeOutputFileAtEnd();
}

int emit(std::string_view text, bool toOutputFile, bool modalFirst, bool flushNow) {
    if (returnToBuffer > 0) {
        int n = capture(text);
        if (debugLevel >= 4) {
            endPendingLine();
            std::printf(".......... Return buffer: %.*s\n", static_cast<int>(text.size()),
                        text.data());
        }
        return n;
    }
    int n = 0;
    if (OutputStatus()) {
        if (modalFirst) {
            endPendingLine();
        } else {
            if (AtLineBegin)
                endStatusLine();
            if (isRunningModal)
                whipe();
        }
        n = write(text, stdout);
    }
    if (toOutputFile && outputFile) {
        n = write(text, outputFile);
        std::fflush(outputFile);
        if (outputFile == userFile && std::ferror(userFile))
            endUserFile("Print");
    }
    if (flushNow)
        flushOutput();
    else
        flushWhenDue();
    return n;
}

void printDoubleRows(int Size, const double* Vector, const char* Text) {
    Print("%s (", Text);
    int indent = static_cast<int>(std::strlen(Text)) + 2;
    for (int i = 0; i < Size; ++i) {
        if (i == Size - 1) {
            Print("%12.9f)", Vector[i]);
            break;
        }
        Print("%12.9f,", Vector[i]);
        if ((i + 1) % 4 == 0)
            Print("\n%*s", indent, "");
    }
    Print("\n");
}

// The file a name stands for, as every writer names it in its messages: "~" is the home folder.
std::string wholePath(const std::string& name) {
    return convertFileName(name.c_str());
}

// Opens path: a file to be written through the checked writer, a file to be read through the
// file service, both quietly where nobody is asked: there the first message ends the job, and
// getFile's own report says why the file did not open. Null with the error in *error when it does
// not open.
FILE* openQuietly(const std::string& path, const char* mode, int* error) {
    const bool quiet = runsUnattended();
    if (mode[0] == 'w' || mode[0] == 'a') {
        FILE* f = openWhole(path, mode[0] == 'a' ? WholeMode::Append : WholeMode::Copy, error);
        // A stop that ended the wait for a pipe's reader asks nothing.
        if (!f && !quiet && *error != EINTR)
            Alert("Fopen", 0, 120306, "Could not open file \"%s\"", wholePath(path).c_str());
        return f;
    }
    // Tried first for the reason of a failure, which the file service's report would overwrite.
    FILE* probe = openTextToRead(path);
    if (probe)
        std::fclose(probe);
    else
        *error = errno;
    return probe || !quiet ? Fopen(path.c_str(), mode) : nullptr;
}

bool isWhitespace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The name in an answer or a "file" argument: whitespace of any kind around it is no part of it,
// and a name of whitespace alone, quoted or not, is none: nothing would show the file it names.
std::string cleanPath(const char* given) {
    std::string_view trimmed = given;
    while (!trimmed.empty() && isWhitespace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && isWhitespace(trimmed.back()))
        trimmed.remove_suffix(1);
    std::vector<char> text(trimmed.begin(), trimmed.end());
    text.push_back('\0');
    unblankString(text.data());
    std::string path = text.data();
    if (!path.empty() && path.front() == '\'')
        path.erase(0, 1);
    if (!path.empty() && path.back() == '\'')
        path.pop_back();
    if (std::all_of(path.begin(), path.end(), isWhitespace))
        path.clear();
    return path;
}

// The answers that give up at the file name, as "Stop" and "Quit" do at every other question.
bool givesUp(const std::string& answer) {
    return lowercmp(answer.c_str(), "quit") == 0 || lowercmp(answer.c_str(), "stop") == 0;
}

constexpr const char* TryAgain = "Try again (or type `quit' to stop trying) \n";

// The name typed at the question, or null where none is given. An answer that names no file (an
// empty line, blanks or tabs) is refused and the question asked again, as an empty answer to any
// question is; taken as a name, its copy would be dropped unseen at its close. "quit" and "stop"
// in any case, Ctrl-C and the end of input give up asking and stop the running command, as "Stop"
// does: after Ctrl-C the read would otherwise wait on and take the next command line for the
// answer.
char* readAnswer(const char* name) {
    static char answer[1024];
    for (;;) {
        const AnswerRead read = readAnswerLine(
            [name] {
                std::printf("Enter %s :", name);
                std::fflush(stdout);
            },
            answer, sizeof answer, stdout);
        if (read != AnswerRead::Line) {
            // The end of the input says what it takes, as at every other question.
            if (read == AnswerRead::Interrupted)
                std::printf("interrupted\n");
            else
                std::printf("%s; taken as quit\n", noAnswerLead(read));
            std::fflush(stdout);
        }
        if (read != AnswerRead::Line || givesUp(cleanPath(answer))) {
            stopAtQuestion();
            return nullptr;
        }
        if (namesAFile(answer))
            return answer;
        std::printf("No file specified\n%s", TryAgain);
    }
}

// The fallback: a file of our own in /tmp, created exclusively so that an existing name or a
// link planted there is never written through.
FILE* fallbackFile(char** fn) {
    std::string name;
    for (int i = 0; i <= 10000; ++i) {
        name = "/tmp/OUT#" + std::to_string(i);
        int error = 0;
        FILE* fp = openWhole(name, WholeMode::Create, &error);
        if (!fp) {
            if (error == EEXIST)
                continue;
            Alert("getFile", 0, 100301, "Unable to write to /tmp");
            return nullptr;
        }
        Alert("getFile", 0, 100301, "Writing to %s", name.c_str());
        lastPath = name;
        if (fn)
            *fn = lastPath.data();
        return fp;
    }
    Alert("getFile", 0, 100301, "Giving up on %s; too many attempts", name.c_str());
    return nullptr;
}

// ---- abnormal ends ----

// What standard output still holds is written before a fatal signal takes its default course.
// The process is ending, so the buffer is written even where that is not strictly safe inside a
// handler; the worst case is a garbled last line instead of a lost one.
void flushAndEnd(int sig) {
    std::fflush(stdout);
    std::raise(sig); // delivered, with the default action, when the handler returns
}

// What an allocation of the standard containers asked for and did not get, where nothing caught
// it (the heap refused it, or it was longer than a container can be); empty for anything else.
std::string failedAllocation() {
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::bad_alloc& e) {
        return e.what();
    } catch (const std::length_error& e) {
        return e.what();
    } catch (...) {
    }
    return "";
}

// A failed allocation ends the program as one of our own does: with what was asked, and exit
// code 1.
[[noreturn]] void flushAndTerminate() {
    const std::string asked = failedAllocation();
    if (!asked.empty()) {
        printErrorMessage("Cannot allocate memory (%s)\n", asked.c_str());
        std::exit(1);
    }
    std::fflush(stdout);
    std::abort();
}

#if defined(__SANITIZE_ADDRESS__)
void flushAtSanitizerDeath() {
    std::fflush(stdout);
}
#endif

void catchSignal(int sig, bool onOwnStack) {
    catchSignalUnlessIgnored(sig, flushAndEnd, SA_RESETHAND | (onOwnStack ? SA_ONSTACK : 0));
}

} // namespace

std::string formatText(const char* fmt, va_list ap) {
    // Most texts are short: one pass into a buffer of their own, a second only for a long one.
    char shortText[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(shortText, sizeof shortText, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof shortText)
        return std::string(shortText, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    return text;
}

// A signal that the process was started to ignore (a job started with nohup or in the
// background of a script) stays ignored.
namespace {

void installUnlessIgnored(int sig, struct sigaction& action) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

} // namespace

void catchSignalUnlessIgnored(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    installUnlessIgnored(sig, action);
}

void catchSignalUnlessIgnored(int sig, void (*handler)(int, siginfo_t*, void*), int flags) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = flags | SA_SIGINFO;
    installUnlessIgnored(sig, action);
}

void enlargeOutputBuffer() {
    // A listing to a file or a pipe is written in large blocks rather than a system call per 4 KB;
    // a terminal keeps its line buffering.
    if (!isatty(fileno(stdout)))
        std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 20);
}

void flushOutput() {
    std::fflush(stdout);
    lastFlush = Clock::now();
}

void flushOutputOnAbnormalEnd() {
    std::set_terminate(flushAndTerminate);
    for (int sig : {SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        catchSignal(sig, false);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reports faults itself and ends the process without flushing; it keeps its
    // own handlers and signal stack, and tells us before it ends.
    __sanitizer_set_death_callback(flushAtSanitizerDeath);
#else
    // Faults run the handler on a stack of its own, so that a stack overflow is caught too.
    static std::vector<char> signalStack(1 << 16);
    stack_t stack{};
    stack.ss_sp = signalStack.data();
    stack.ss_size = signalStack.size();
    sigaltstack(&stack, nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        catchSignal(sig, true);
#endif
}

int Print(const char* fmt, ...) {
    if (goesNowhere()) {
        flushWhenDue();
        return 0;
    }
    va_list ap;
    va_start(ap, fmt);
    // Text formatted already is passed through as it is.
    if (std::strcmp(fmt, "%s") == 0) {
        const char* text = va_arg(ap, const char*);
        va_end(ap);
        return emit(text ? std::string_view(text) : std::string_view("(null)"), true, true, false);
    }
    std::string text = formatText(fmt, ap);
    va_end(ap);
    return emit(text, true, true, false);
}

void copyMessageToOutputFile(std::string_view text) {
    // Only into the copy of "file", and only while it is the output file: a command that writes
    // a file of its own through the output file keeps the messages out of that file.
    if (!userFile || outputFile != userFile)
        return;
    write(text, userFile);
    write("\n", userFile);
    std::fflush(userFile);
    if (std::ferror(userFile))
        endUserFile("Print");
}

int Inform(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = formatText(fmt, ap);
    va_end(ap);
    // Terminal information (progress lines ending in a carriage return) must show at once.
    return emit(text, false, false, true);
}

void PrintNoRepeat(const char* id_msg, const char* msg) {
    CPUTime();
    if (background && !ProgressInfoRequired())
        return;
    setLineLen(static_cast<int>(std::strlen(id_msg) + std::strlen(msg)) + 10);
    bool same = repetitions >= 0 && std::strcmp(oldmsg.X, id_msg) == 0;
    if (!same) {
        int len = static_cast<int>(std::strlen(id_msg));
        oldmsg.reserve(len < 1000 ? 1000 : len + 1);
        std::memcpy(oldmsg.X, id_msg, static_cast<std::size_t>(len) + 1);
        repetitions = 0;
        std::printf("\n%s%s\r", id_msg, msg);
    } else {
        ++repetitions;
        std::printf("%s%s [%d]\r", id_msg, msg, repetitions);
    }
    std::fflush(stdout);
    AtLineBegin = 1;
}

void forgetStatusLine() {
    repetitions = -1;
}

void PrintVec(int Size, const int* Vector, const char* Text) {
    if (Size <= 0)
        return;
    Print("%s  (", Text);
    for (int i = 0; i < Size - 1; ++i)
        Print("%d,", Vector[i]);
    Print("%d)\n", Vector[Size - 1]);
}

void PrintSignedVec(int Size, const int* Vector, const char* Text) {
    if (Size <= 0)
        return;
    Print("%s  (", Text);
    for (int i = 0; i < Size - 1; ++i)
        Print("%2d,", Vector[i]);
    Print("%2d)\n", Vector[Size - 1]);
}

void PrintDoubleVec(int Size, const double* Vector, const char* Text) {
    if (Size <= 0)
        return;
    printDoubleRows(Size, Vector, Text);
}

double unsignedZero(double x, int decimals) {
    // Asks the formatting itself, so that values at the rounding edge follow printf.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return std::strspn(text, "-0.") == std::strlen(text) ? 0.0 : x;
}

void returnBufferOn() {
    ++returnToBuffer;
    if (!returnbuffer.reserved())
        returnbuffer.reserve(256);
    if (returnToBuffer == 1) {
        returnLength = 0;
        returnbuffer.X[0] = '\0';
    }
}

void returnBufferOff() {
    if (returnToBuffer > 0)
        --returnToBuffer;
}

int getReturnToBuffer() {
    return returnToBuffer;
}

char* getReturnBuffer() {
    return returnbuffer.X;
}

char* getReturnPointer() {
    return returnbuffer.X ? returnbuffer.X + returnLength : nullptr;
}

void setOutputFile(FILE* out) {
    // The file that stays the output file, and the standard streams, are not closed.
    if (outputFile && outputFile != out && outputFile != stdout && outputFile != stderr) {
        if (outputFile != userFile)
            Fclose(outputFile);
        else
            endUserFile("setOutputFile");
    }
    outputFile = out;
    const std::string name = out ? wholeStreamName(out) : "";
    if (!name.empty()) {
        static const bool closedAtExit = std::atexit(closeUserFileAtExit) == 0;
        (void)closedAtExit;
        userFile = out;
        userFileName = wholePath(name);
        // It stays the output file after the command that named it, whatever stops a later one.
        keepPastStop(out);
    }
}

bool closeOutputFileAtEnd() {
    if (!userFile)
        return true;
    std::string kept;
    const int error = closeUserFile(&kept);
    // Nobody is asked: the process is ending anyway.
    if (error != 0)
        printErrorMessage("%s\n", writeFailureText(userFileName, error, kept).c_str());
    return error == 0;
}

FILE* swapOutputFile(FILE* out) {
    FILE* previous = outputFile;
    outputFile = out;
    return previous;
}

FILE* getOutputFile() {
    return outputFile;
}

void outputToTheUserFile() {
    outputFile = userFile;
}

bool namesAFile(const char* given) {
    return !cleanPath(given).empty();
}

FILE* getFile(const char* name, const char* mode, char** fn) {
    const char* given = (fn && *fn) ? *fn : readAnswer(name);
    if (!given)
        return nullptr;
    std::string path = given;
    for (;;) {
        path = cleanPath(path.c_str());
        // A name of nothing is never opened: what was written under it would be dropped unseen.
        if (path.empty())
            return nullptr;
        int error = 0;
        if (FILE* fp = openQuietly(path, mode, &error)) {
            lastPath = path;
            if (fn)
                *fn = lastPath.data();
            return fp;
        }
        Alert("getFile", 0, 100301, "Cannot open %s (%s)", wholePath(path).c_str(),
              fileErrorText(path, error != 0 ? error : EIO).c_str());
        // A stop ended the wait for a pipe's reader: nothing else is tried.
        if (error == EINTR)
            return nullptr;
        // Nobody is asked again in a job, whatever "interactive" says there: piped in, the next
        // line is the job's next command, not a name.
        if (!(interactiveSwitch && *interactiveSwitch == 1 && OutputStatus()) || runsUnattended())
            break;
        std::printf("%s", TryAgain);
        const char* again = readAnswer(name);
        if (!again)
            return nullptr;
        path = again;
    }
    if (std::strcmp(mode, "w") != 0 && std::strcmp(mode, "a") != 0)
        return nullptr;
    // The failure ended the command (a background run ended with it): output that the user never
    // sees would go on into a stand-in, and a job would go on as if it had its file.
    if (commandEnding())
        return nullptr;
    return fallbackFile(fn);
}

void endStatusLine() {
    std::fputs("\n", stdout);
    whipe();
    AtLineBegin = 0;
}

void setAtLineBegin() {
    AtLineBegin = 1;
}

int getAtLineBegin() {
    return AtLineBegin;
}

void setBackground(int value) {
    background = value;
    if (value == 1) {
        if (findInternalParameter("interactive"))
            setIntPar("interactive", 0);
        ERROR_FILE = stdout;
    }
}

int getBackground() {
    return background;
}

void setProgName(const char* name) {
    if (std::strlen(name) < 25) {
        std::strcpy(ProgName, name);
        return;
    }
    flushOutput();
    std::fprintf(stderr, "Name %s too long; truncated to 24 characters\n", name);
    std::memcpy(ProgName, name, 24);
    ProgName[24] = '\0';
}

const char* getProgName() {
    return ProgName;
}

int ProgressInfoRequired() {
    std::string control = std::string("/tmp/") + ProgName + "_notrace";
    return checkDir(control.c_str()) == 1 ? 0 : 1;
}

void setDebugLevel(int level) {
    debugLevel = level;
}

int getDebugLevel() {
    return debugLevel;
}

void initializeInterpreter() {
    echoSwitch = static_cast<int*>(getIntParPointer("echo"));
    mathSwitch = static_cast<int*>(getIntParPointer("math"));
    logSwitch = static_cast<int*>(getIntParPointer("log"));
    interactiveSwitch = static_cast<int*>(getIntParPointer("interactive"));
    std::strcpy(ProgName, "X");
    ERROR_FILE = stderr;
}

void resetOutputState() {
    ERROR_FILE = stderr;
    returnToBuffer = 0;
    returnbuffer.release();
    returnLength = 0;
    setOutputFile(nullptr);
    AtLineBegin = 0;
    background = 0;
    std::strcpy(ProgName, "X");
    debugLevel = 0;
    echoSwitch = nullptr;
    mathSwitch = nullptr;
    logSwitch = nullptr;
    interactiveSwitch = nullptr;
    oldmsg.release();
    repetitions = -1;
    alreadyPrinted = 0;
    lastPath.clear();
}

void displayMod() {
    char* text = findExistingMemory("ModText").cSpace;
    if (text)
        Print("%s\n", text + alreadyPrinted);
    alreadyPrinted = 0;
}

void displayModIntermediate() {
    char* text = findExistingMemory("ModText").cSpace;
    if (!text)
        return;
    Print("%s\n", text + alreadyPrinted);
    alreadyPrinted += static_cast<int>(std::strlen(text + alreadyPrinted));
}

char* reserveModText(char** ModText, char* Mpt, int ReqBytes) {
    int offset = (Mpt && *ModText) ? static_cast<int>(Mpt - *ModText) : 0;
    *ModText = allocMemory("ModText", offset + ReqBytes).cSpace;
    return *ModText ? *ModText + offset : nullptr;
}
