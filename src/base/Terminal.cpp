#include "base/Terminal.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StatusLine.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

volatile std::sig_atomic_t stopSignal = 0;
int isRunningModal = 0;

namespace {

volatile std::sig_atomic_t interrupted = 0;
// Set once a line has named what the user stopped (the command, or the search or scan it runs),
// so that it is said only once. A progress display that ends "interrupted" names only its own
// loop, often a set-up the command runs first: it does not count.
bool stopAnnounced = false;
// The command a stop is named after (StopNamedAs), else null.
const std::string* stopName = nullptr;
// Set when an error at the prompt ended the running command.
bool failedCommand = false;
// Set once a line has said that the command was interrupted.
bool stopLineSaid = false;
// Set when the user gave up at a question: the stop is the user's, and is said even after a
// failure had stopped the command without a word.
bool stoppedAtQuestion = false;
// Set at the first line the terminal loop takes: before it no prompt has been shown.
bool terminalLineBegun = false;
// Set while the command files of the command line run without background mode.
bool commandLineFiles = false;
// Set while the terminal loop reads lines piped in: its input is no terminal.
bool promptPiped = false;
// A line piped in that a question found to be none of its answers: the job's next command line,
// given back to the terminal loop, and how much of it the loop has taken.
std::string lineGivenBack;
std::size_t givenBackTaken = 0;
// The lines piped in that questions took as their answers.
int pipedAnswers = 0;
// Whether the terminal output was on when the current terminal line began, or as "terminal" set
// it on the line.
bool lineOutputOn = true;

// A stop asked for while stops are deferred; it becomes stopSignal when the last deferral ends.
volatile std::sig_atomic_t pendingStop = 0;
volatile std::sig_atomic_t deferredStops = 0;

// The running command committed its result.
volatile std::sig_atomic_t committed = 0;
// From a commit a stop from outside is too late for the result: it is held, and requested only
// when the command has ended, or in a command of several steps once the result is stored.
volatile std::sig_atomic_t holding = 0;
volatile std::sig_atomic_t heldStop = 0;
// The commits whose results are not yet stored, and the commands of several steps running.
int resultsBeingStored = 0;
int commandsOfSteps = 0;
// A stop held until the command ended, which the next command of the line has not met yet.
bool stopPassedOn = false;

// The descriptor a question is read from while Ctrl-C may end the read, else -1.
volatile std::sig_atomic_t readingFd = -1;

// Asks the running computation to stop at its next check, or, while a result is being made whole,
// once it is.
void requestStop() {
    if (deferredStops > 0)
        pendingStop = 1;
    else
        stopSignal = 1;
}

// The user gave up at a question: the stop is the user's, and is said even where a failure had
// stopped the command before.
void noteGivenUp() {
    stoppedAtQuestion = true;
    failedCommand = false;
}

extern "C" void noteInterrupt(int) {
    if (holding) {
        heldStop = 1;
    } else {
        requestStop();
        interrupted = 1;
    }
    // Ctrl-C just before the read begins would not cut it short: the read would wait for a line.
    // Made non-blocking, it returns at once.
    const int fd = readingFd;
    if (fd >= 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0)
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

// A wrapper that runs this process in its own process group at a terminal ("timeout --foreground")
// gets the terminal's Ctrl-C as well, and may send it on: a SIGINT its parent sends after one of
// the terminal's is the same Ctrl-C, heard once. The parent where it is of this process group, else
// 0, and the terminal's Ctrl-Cs that no copy has followed yet.
pid_t wrapperParent = 0;
volatile std::sig_atomic_t unmatchedTerminalInterrupts = 0;

bool forwardedCopy(const siginfo_t* info) {
    if (info == nullptr || wrapperParent == 0)
        return false;
    if (info->si_code == SI_KERNEL) {
        unmatchedTerminalInterrupts = unmatchedTerminalInterrupts + 1;
        return false;
    }
    if (info->si_code != SI_USER || info->si_pid != wrapperParent ||
        unmatchedTerminalInterrupts == 0)
        return false;
    unmatchedTerminalInterrupts = unmatchedTerminalInterrupts - 1;
    return true;
}

extern "C" void noteInterruptOnce(int sig, siginfo_t* info, void*) {
    if (!forwardedCopy(info))
        noteInterrupt(sig);
}

// Ctrl-C as a request to stop, with reads restarted or not (flags).
void catchInterrupt(int flags) {
    catchSignalUnlessIgnored(SIGINT, noteInterruptOnce, flags);
}

bool interruptIsOurs(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == noteInterruptOnce;
}

// The handler the line editor installed while it reads a line, behind the filter of copies.
struct sigaction lineEditorAction {};

extern "C" void interruptToLineEditor(int sig, siginfo_t* info, void* context) {
    if (forwardedCopy(info))
        return;
    if ((lineEditorAction.sa_flags & SA_SIGINFO) != 0)
        lineEditorAction.sa_sigaction(sig, info, context);
    else if (lineEditorAction.sa_handler != SIG_IGN && lineEditorAction.sa_handler != SIG_DFL)
        lineEditorAction.sa_handler(sig);
}

// The signal that asked the run to end (SIGTERM, SIGHUP, SIGQUIT, Ctrl-C in a background run); 0
// while none did. It stays for the rest of the run.
volatile std::sig_atomic_t terminationSignal = 0;

extern "C" void noteTermination(int sig) {
    if (terminationSignal == 0)
        terminationSignal = sig;
    noteInterrupt(sig);
}

// The reader of standard output or error went away (a pipe's reader, a socket's peer).
bool outputReaderGone() {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct pollfd end {
            fd, 0, 0
        };
        if (poll(&end, 1, 0) == 1 && (end.revents & (POLLERR | POLLHUP)) != 0)
            return true;
    }
    return false;
}

// Only the output's reader going away ends the run. A write to another pipe whose reader left
// (the copy of "file" into a pager that was quit) fails with EPIPE and is reported as any failed
// write.
extern "C" void noteBrokenPipe(int sig) {
    if (outputReaderGone())
        noteTermination(sig);
}

// Run by exit after everything else that exit runs (registered before any of it): the process
// ends by the signal that ended the run, so that whoever started it (a shell running a script, a
// batch system) sees how it ended.
void endBySignal() {
    const int sig = terminationSignal;
    if (sig == 0)
        return;
    std::fflush(nullptr);
    // Ended in order, the run leaves no core file (SIGQUIT's default action would write one).
    const struct rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
}

ProgressInfo* ProgressStart = nullptr;
ProgressInfo* Progress = nullptr;
int allowModal = 1;
int LineLen = 0;
int ErrorScrollMode = 0;
int* TerminalInput = nullptr;
int* math_mode = nullptr;
NestedTerminalLoop nestedTerminalLoop = nullptr;
RunEnd runEnd = nullptr;
int ownStopHandling = 0;
// What the commands running now undo when the answer "Stop" leaves them: the newest, linked to
// the one before it. A plain pointer, which no exit destroys: an UndoneAtStop that lives in a
// global of another file is destroyed at exit in an order the language leaves open, and must
// still find the list.
UndoneAtStop* newestUndo = nullptr;

// What the command undoes itself first, since that may need the files it has open; then every
// file it still has open, which it never returns to close.
void endDisplaysAtStop();

void undoAtStop() {
    UndoneAtStop::undoAll(true);
    closeDescriptorsAtStop();
}

// A computation left by the answer "Stop" never puts back what it changed of the output for its
// own use (the terminal output off, another file in place of the copy of "file"): the prompt
// that takes over, and the line saying that the command was interrupted, show as the line did.
void outputAsTheLineBegan() {
    if (!terminalLineBegun)
        return;
    if (lineOutputOn)
        TerminalOutputOn();
    else
        TerminalOutputOff();
    outputToTheUserFile();
}

// Shown also where the command turned the terminal output off for its own use ("verify"), as an
// error is: the line typed was cut short, and only this says so.
void sayInterrupted(const char* what) {
    whipe();
    const int on = OutputStatus();
    if (terminalLineBegun && lineOutputOn)
        TerminalOutputOn();
    Print("%s interrupted\n", what);
    if (!on)
        TerminalOutputOff();
}

[[noreturn]] void runNestedTerminalLoop() {
    if (nestedTerminalLoop)
        nestedTerminalLoop();
    // The loop never returns; without one there is nothing left to go back to.
    std::exit(0);
}

constexpr int Billion = 1000000000;
constexpr int MaxAlternatives = 10;
constexpr int MaxFailedAnswers = 11;

// Results of the alternatives beyond the three buttons.
constexpr int ScrollAnswer = -4;
constexpr int StopAnswer = -5;
constexpr int AutoAnswer = -6;

// Progress lines are terminal information: they follow the terminal-output switch and a standing
// status line, never go into the output file, and are flushed at once so that carriage-return
// lines show. They never become part of a command's captured value either.
int writeOut(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int writeOut(const char* fmt, ...) {
    va_list ap, count;
    va_start(ap, fmt);
    va_copy(count, ap);
    int length = std::vsnprintf(nullptr, 0, fmt, count);
    va_end(count);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    va_end(ap);
    if (getReturnToBuffer() == 0)
        return Inform("%s", text.c_str());
    if (!OutputStatus())
        return 0;
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return static_cast<int>(text.size());
}

bool isNamed(const char* button, const char* name) {
    return button && std::strcmp(button, name) == 0;
}

} // namespace

// ---------------------------------------------------------------- question panel

namespace {

struct Alternatives {
    std::array<const char*, MaxAlternatives> names{};
    std::array<int, MaxAlternatives> results{};
    int count = 0;

    void add(const char* name, int result) {
        if (count >= MaxAlternatives)
            return;
        names[count] = name;
        results[count++] = result;
    }
};

Alternatives buildAlternatives(const char* b1, const char* b2, const char* b3) {
    Alternatives alt;
    alt.add(b1, 1);
    if (b2) {
        alt.add(b2, 0);
        if (isNamed(b2, "Ignore"))
            alt.add("Scroll", ScrollAnswer);
        if (isNamed(b2, "Quit"))
            alt.add("Stop", StopAnswer);
    }
    if (b3) {
        alt.add(b3, -1);
        if (isNamed(b3, "Quit"))
            alt.add("Stop", StopAnswer);
    }
    alt.add("Auto", AutoAnswer);
    alt.add("Help", 0);
    return alt;
}

// The notice given instead of a question; 1, the default answer.
int answerWithoutAsking(const char* msg, const char* b1, const char* b2) {
    flushOutput();
    if (!getBackground())
        std::fprintf(ERROR_FILE, "%s\n", msg);
    if (!(isNamed(b1, "OK") && !b2))
        sayAssumedAnswer(b1);
    std::fflush(ERROR_FILE);
    return 1;
}

void askQuestion(const char* const* alternatives, const char* msg, int options) {
    flushOutput();
    std::fprintf(ERROR_FILE, "%s\a\n(", msg);
    for (int i = 0; i < options; ++i)
        std::fprintf(ERROR_FILE, "%s/", alternatives[i]);
    std::fprintf(ERROR_FILE, "Help):");
    std::fflush(ERROR_FILE);
}

// The index of the one alternative the answer abbreviates; -1 none, -2 more than one.
int selectAlternative(const char* const* alternatives, int count, const char* answer) {
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        if (cmpcom(alternatives[i], answer) != 0)
            continue;
        if (selected >= 0)
            return -2;
        selected = i;
    }
    return selected;
}

// The answer that stops what the question is about, or -1 when the question has none. A question
// asked Yes or No ("Continue?") is declined: its "Stop", which "Quit" brings, would suspend the
// computation under a nested terminal loop. An error question is left with "Stop".
int alternativeNamed(const char* const* alternatives, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (isNamed(alternatives[i], name))
            return i;
    return -1;
}

int stopAlternative(const char* const* alternatives, int count) {
    for (const char* name : {"No", "Stop", "Interrupt", "Cancel"})
        if (const int i = alternativeNamed(alternatives, count, name); i >= 0)
            return i;
    return -1;
}

void showHelp(const char* const* alternatives, int count) {
    flushOutput();
    std::fprintf(ERROR_FILE, "Enter one of the alternatives\n");
    for (int i = 0; i < count; ++i)
        std::fprintf(ERROR_FILE, "    %s\n", errorHelpText(alternatives[i]));
    std::fprintf(ERROR_FILE, "\n");
}

} // namespace

int NXRunAlertPanel(const char*, const char* msg, const char* defaultButton,
                    const char* alternateButton, const char* otherButton, ...) {
    const char* b1 = defaultButton ? defaultButton : "OK";
    bool onlyOK = isNamed(b1, "OK") && !alternateButton;
    // Nobody is there to decide while a job's files run, whatever "interactive" says.
    if (!getValue(TerminalInput) || nobodyAsked() || ErrorScrollMode || onlyOK)
        return answerWithoutAsking(msg, b1, alternateButton);

    Alternatives alt = buildAlternatives(b1, alternateButton, otherButton);
    int result = getErrorResponse(alt.names.data(), alt.results.data(), msg, alt.count - 1);
    switch (result) {
    case ScrollAnswer:
        ErrorScrollMode = 1;
        return ScrollAnswer;
    case AutoAnswer:
        if (TerminalInput)
            *TerminalInput = 0;
        return 1;
    case StopAnswer:
        // A computation that closes its files at a stop is stopped through its own checks; the
        // question takes its default answer meanwhile.
        if (ownStopHandling > 0) {
            stopAtQuestion();
            return 1;
        }
        endDisplaysAtStop();
        undoAtStop();
        forgetStatusLine();
        // The nested loop never returns to the command or the rest of its line; it says that the
        // command was interrupted.
        noteGivenUp();
        outputAsTheLineBegan();
        runNestedTerminalLoop();
    default:
        return result;
    }
}

// Nobody is left to answer (the input ended, or the lines piped in hold no answer): the question is
// answered as Ctrl-C answers it, with the answer that stops or declines, and the command stops,
// also where declining would carry it on (the next candidate offered, the next question asked).
// Where no answer stops anything the first is taken. While a result is being made whole, the
// question takes the answer a run without questions takes, and the stop comes once the result is
// whole, as after the answer "Stop". The words, after lead, name what happens: "Stop" where the
// question offers it, else the answer taken and, unless that answer is itself a stop, that the
// command stops.
int answerForNobody(const char* const* alternatives, const int* responses, int options,
                    const std::string& lead) {
    const int stop = stopAlternative(alternatives, options);
    const bool deferred = deferredStops > 0 && stop >= 0;
    const int stopNamed = alternativeNamed(alternatives, options, "Stop");
    const int taken = stop < 0 ? 0 : deferred ? 0 : stop;
    const int named = stop >= 0 && stopNamed >= 0 ? stopNamed : taken;
    const char* const name = alternatives[named] != nullptr ? alternatives[named] : "";
    const bool saysStop =
        isNamed(name, "Stop") || isNamed(name, "Interrupt") || isNamed(name, "Cancel");
    std::fprintf(ERROR_FILE, "%s; taken as %s%s\n", lead.c_str(), name,
                 stop >= 0 && !saysStop ? "; the command stops" : "");
    std::fflush(ERROR_FILE);
    if (stop >= 0)
        stopAtQuestion();
    return responses[taken];
}

int getErrorResponse(const char* const* alternatives, const int* responses, const char* msg,
                     int options) {
    char answer[78];
    for (int failed = 0;;) {
        const AnswerRead read = readAnswerLine([&] { askQuestion(alternatives, msg, options); },
                                               answer, 78, ERROR_FILE);
        if (read == AnswerRead::Interrupted) {
            // While the stop waits for a result to be made whole, the question takes the answer
            // a run without questions takes.
            const int stop = deferredStops > 0 ? 0 : stopAlternative(alternatives, options);
            if (stop >= 0) {
                std::fprintf(ERROR_FILE, "interrupted\n");
                std::fflush(ERROR_FILE);
                stopAtQuestion();
                return responses[stop];
            }
            // No answer stops anything here: the stop stays requested and the question stands.
            std::fprintf(ERROR_FILE, "\n");
            continue;
        }
        if (read != AnswerRead::Line)
            return answerForNobody(alternatives, responses, options, noAnswerLead(read));
        int selected = selectAlternative(alternatives, options + 1, answer);
        // Piped, a line that is none of the answers is the job's next command line: nobody is
        // there to answer again.
        if ((selected < 0 || selected == -2) && answerPiped())
            return answerForNobody(alternatives, responses, options, notAnAnswer());
        if (selected == -2) {
            std::printf("Answer ambiguous; please try again\n");
        } else if (selected < 0) {
            flushOutput();
            std::fprintf(ERROR_FILE, "Invalid input\n");
            std::fprintf(ERROR_FILE, "Please enter one of the following alternatives\n");
        } else if (selected == options) {
            showHelp(alternatives, options + 1);
        } else {
            return responses[selected];
        }
        std::fflush(stdout);
        if (++failed >= MaxFailedAnswers) {
            std::printf("Too many invalid answers; execution terminated\n");
            std::fflush(stdout);
            std::exit(8);
        }
    }
}

void sayAssumedAnswer(const char* answer) {
    std::fprintf(ERROR_FILE, "Non-interactive mode; Assuming default answer: %s\n", answer);
    std::fflush(ERROR_FILE);
}

const char* errorHelpText(const char* item) {
    static const struct {
        const char* name;
        const char* help;
    } helpLines[] = {
        {"OK", "OK:             Accept information"},
        {"Continue", "Continue:       Continue despite serious error"},
        {"Yes", "Yes:            Yes"},
        {"Save", "Save:           Save file"},
        {"Accept", "Accept:         Accept warning"},
        {"Auto", "Auto:           Auto-select first answer to all questions"},
        {"Ignore", "Ignore:         Switch off this error message.\n"
                   "                    (To switch it on again use \"reset errors\")"},
        {"Quit", "Quit:           Exit program"},
        {"No", "No:             No"},
        {"Explain", "Explain:        Give additional explanation (else if available)"},
        {"Set repetition rate", "Set rep. rate:  Set rate N at which message repeats\n"
                                "                    (To reset N to 1 use \"reset errors\")"},
        {"Not OK", "Not OK:         Decline option"},
        {"Interrupt", "Interrupt:      Interrupt computation in progress"},
        {"Scroll", "Scroll:         Stop prompting for response to errors"},
        {"Stop", "Stop:           Interrupt execution and return to command line"},
        {"Help", "Help:           Show this list"},
    };
    for (const auto& line : helpLines)
        if (std::strcmp(line.name, item) == 0)
            return line.help;
    static std::array<char, 200> unknown;
    std::snprintf(unknown.data(), unknown.size(),
                  "%s:              -- No further information available -- ", item);
    return unknown.data();
}

// ---------------------------------------------------------------- progress display

ProgressInfo* allocateProgressInfo(ProgressInfo* from) {
    void* block = allocate(sizeof(ProgressInfo), nullptr, "Progress Info Pointer");
    auto* P = new (block) ProgressInfo;
    P->previous = from;
    return P;
}

int getNextAction(ProgressInfo* P) {
    int percentage = P->MNextPercentage > P->MCount ? Billion : P->NextPercentage;
    return std::min(P->NextTimeCheck, percentage);
}

namespace {

// The record for a new display: the current one if idle, else the one above it.
ProgressInfo* recordForStart() {
    if (!Progress)
        Progress = ProgressStart = allocateProgressInfo(nullptr);
    if (Progress->active != 0) {
        if (!Progress->next)
            Progress->next = allocateProgressInfo(Progress);
        Progress = Progress->next;
    }
    return Progress;
}

// False when one percent of the loop does not fit the two-part counters.
bool setPercentageSteps(ProgressInfo* P, double total) {
    P->Count = P->MCount = 0;
    P->Total = total;
    double percent = total / 100.0;
    if (percent / Billion > 2000000000.0) {
        writeOut("Loop length overflow; disabling percentage counter\n");
        return false;
    }
    P->MPercentageStep = static_cast<int>(percent / Billion);
    P->PercentageStep = static_cast<int>(percent - P->MPercentageStep * double(Billion) + 1);
    P->NextPercentage = P->PercentageStep;
    P->MNextPercentage = P->MPercentageStep;
    P->NextTimeCheck = 10;
    P->NextAction = getNextAction(P);
    return true;
}

void setTitle(ProgressInfo* P, const char* title) {
    const char* text = title ? title : "";
    int length = static_cast<int>(std::strlen(text));
    P->Buffer.reserve(length + 1);
    std::memcpy(P->Buffer.X, text, static_cast<std::size_t>(length) + 1);
}

const char* titleOf(const ProgressInfo* P) {
    return P->Buffer.reserved() ? P->Buffer.X : "";
}

void showPercentage(ProgressInfo* P) {
    double now = CPUTime();
    ++P->lastpct;
    if (P->lastpct <= 100 && !getBackground()) {
        int p = P->lastpct;
        // Nested displays and the set-up ran once; their time would swell every later estimate.
        double remaining = (now - P->InfoStart - P->InitTime - P->SetupTime) * (100 - p) / p;
        LineLen = writeOut("\r%s; Progress: %d%%; Estimated remaining time: %7.2f sec\r",
                           titleOf(P), p, remaining);
    }
    P->LastPctTime = now;
    P->NextPercentage += P->PercentageStep;
    P->MNextPercentage += P->MPercentageStep;
    if (P->NextPercentage >= Billion) {
        P->NextPercentage -= Billion;
        ++P->MNextPercentage;
    }
}

// Ends the current display; its closing line says whether the loop ran to its end.
void endDisplay(const char* title, bool interrupted) {
    ProgressInfo* P = Progress;
    if (!P || P->active == 0)
        return;
    double elapsed = CPUTime() - P->InfoStart;
    if (P->active == 1 && !getBackground()) {
        whipe();
        if (std::strcmp(title ? title : "", titleOf(P)) != 0)
            writeOut("Process mismatch: %s <---> %s\n", title ? title : "", titleOf(P));
        LineLen = writeOut("%s %s; Total time %7.2f sec.\n", titleOf(P),
                           interrupted ? "interrupted" : "completed", elapsed);
    }
    P->active = 0;
    if (P->previous) {
        P->previous->InitTime += elapsed;
        Progress = P->previous;
    } else {
        isRunningModal = 0;
    }
}

// The title of the display a stop ended, until its owner ends it as well: a loop that breaks at
// the stop and then ends its display as usual must not end the display around it.
std::optional<std::string> stoppedDisplay;

// A command left for a nested terminal loop never ends its displays: each one running is ended
// there, the innermost first, its line saying that it was interrupted.
void endDisplaysAtStop() {
    stoppedDisplay.reset();
    while (Progress && Progress->active != 0)
        endDisplay(titleOf(Progress), true);
}

// The innermost running display of that title, else null.
const ProgressInfo* runningDisplay(const char* title) {
    for (const ProgressInfo* P = Progress; P && P->active != 0; P = P->previous)
        if (std::strcmp(titleOf(P), title ? title : "") == 0)
            return P;
    return nullptr;
}

void endStoppedDisplay(ProgressInfo* P) {
    stoppedDisplay = titleOf(P);
    endDisplay(titleOf(P), true);
}

double stepsDone(const ProgressInfo* P) {
    return P->MCount * double(Billion) + P->Count;
}

// The time the steps after the first have taken so far.
double stepTime(const ProgressInfo* P) {
    return CPUTime() - P->InfoStart - P->InitTime - P->SetupTime;
}

// The set-up and the first step are made once: the first term of a sum over a large product
// fills the rows and coefficients that every later term reads (half a minute where a term
// takes a millisecond), and counted as a step it made a loop of a minute look like hours.
void noteSetUp(ProgressInfo* P) {
    P->SetupTime = CPUTime() - P->InfoStart - P->InitTime;
    P->CheckedSteps = stepsDone(P);
    P->CheckedTime = 0.0;
}

// The time spent so far, and the rest at the rate of the steps since the last time check: steps
// before it may still have filled what later ones read.
double expectedTotalTime(const ProgressInfo* P, double steps, double done) {
    const double rate = (steps - P->CheckedTime) / (done - P->CheckedSteps);
    return P->SetupTime + steps + rate * std::max(0.0, P->Total - done);
}

// True when the user chose to stop.
bool checkTime(ProgressInfo* P) {
    const double steps = stepTime(P);
    const double done = stepsDone(P);
    if (steps < 1.0) {
        P->NextTimeCheck = static_cast<int>(std::min<long long>(P->NextTimeCheck * 10LL, INT_MAX));
        P->CheckedSteps = done;
        P->CheckedTime = steps;
        return false;
    }
    P->NextTimeCheck = INT_MAX;
    const double estimate = expectedTotalTime(P, steps, done);
    if (estimate <= 60.0 || P->lastpct > 0)
        return false;
    whipe();
    if (!P->Interruptable) {
        ProgressPrint("Process: %s; Expected total time %7.2f sec\n", titleOf(P), estimate);
        return false;
    }
    int answer = 0;
    {
        // "Stop" stops this loop as "No" does; a nested terminal loop would leave it suspended
        // and run the rest of the input on top of it.
        OwnStopHandling ownStop;
        answer =
            Alert("incrementProgressInfo", 0, 332209,
                  "Process: %s; Expected total time %7.2f sec. Continue?", titleOf(P), estimate);
    }
    if (deferredStops > 0) {
        // The result in hand is made whole first.
        if (answer == 0)
            pendingStop = 1;
        return false;
    }
    // "Stop" took the default answer and requested the stop.
    if (answer != 0 && !stopSignal)
        return false;
    stopSignal = 1;
    endStoppedDisplay(P);
    return true;
}

} // namespace

void startProgressInfo(const char* title, double total, int interruptable) {
    if (!OutputStatus() || !allowModal)
        return;
    ProgressInfo* P = recordForStart();
    P->InfoStart = P->LastPctTime = CPUTime();
    P->InitTime = 0.0;
    isRunningModal = 1;
    P->active = 2;
    // Even a display not shown is known by its title, should a stop end it.
    setTitle(P, title);
    stoppedDisplay.reset();
    if (total <= 2000 || getBackground())
        return;
    whipe();
    LineLen = writeOut("%s started\r", title ? title : "");
    if (!setPercentageSteps(P, total))
        return;
    P->Interruptable = interruptable;
    P->lastpct = 0;
    P->active = 1;
    P->SetupTime = 0.0;
    P->NextAction = 2; // the second step notes the set-up time
}

int incrementProgressInfo() {
    ProgressInfo* P = Progress;
    // A stop asked for elsewhere (Ctrl-C, or a "No" to an inner loop) ends this loop too, as the
    // answer "No" does: the display stops and the loop is told.
    if (stopSignal) {
        if (P && P->active != 0)
            endStoppedDisplay(P);
        return 1;
    }
    if (!P || P->active != 1)
        return 0;
    if (++P->Count != P->NextAction)
        return 0;
    if (P->Count == 2 && P->MCount == 0)
        noteSetUp(P);
    if (P->Count == Billion) {
        P->Count = 0;
        ++P->MCount;
    }
    if (P->Count == P->NextPercentage && P->MCount == P->MNextPercentage)
        showPercentage(P);
    if (P->Count == P->NextTimeCheck && checkTime(P))
        return 1;
    P->NextAction = getNextAction(P);
    return 0;
}

void stopProgressInfo(const char* title) {
    if (stoppedDisplay && *stoppedDisplay == (title ? title : "")) {
        stoppedDisplay.reset();
        return;
    }
    stoppedDisplay.reset();
    // A stop may cut short inner loops before they end their displays: those end with the one
    // named, as interrupted, and no other display is ended under its name.
    if (stopSignal && Progress && Progress->active != 0) {
        const ProgressInfo* named = runningDisplay(title);
        if (!named)
            return;
        while (Progress != named)
            endDisplay(titleOf(Progress), true);
    }
    // A loop that may be stopped and ends while a stop is requested was cut short by it.
    endDisplay(title, stopSignal && Progress && Progress->Interruptable);
}

int getProgressInfo() {
    return Progress && Progress->active == 1 ? Progress->lastpct : 0;
}

int ProgressPrint(const char* fmt, ...) {
    if (!OutputStatus())
        return 0;
    if (isRunningModal && Progress && Progress->active == 1 && Progress->lastpct > 0)
        whipe();
    va_list ap;
    va_start(ap, fmt);
    int length = std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
    return length;
}

void PrintProgress(const char* fmt, ...) {
    if (getBackground())
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

void whipe() {
    if (LineLen == 0)
        return;
    std::printf("%*s\r", LineLen + 1, "");
    std::fflush(stdout);
    LineLen = 0;
}

void setLineLen(int len) {
    LineLen = len;
}

void startModal() {
    isRunningModal = 1;
}

void stopModal() {
    isRunningModal = 0;
}

LoopProgress::LoopProgress(const char* title, double total, int interruptable)
    // A loop that begins while a stop is requested ends at its first step: nothing to show.
    : title_(title), running_(!getBackground() && !(interruptable && stopSignal)),
      interruptable_(interruptable != 0), stopsWithoutAsking_(interruptable == StopWithoutAsking) {
    if (running_)
        startProgressInfo(title, total, stopsWithoutAsking_ ? 0 : interruptable);
}

LoopProgress::~LoopProgress() {
    if (!running_)
        return;
    // Ended plainly, a display that may not ask would say "completed" after its loop stopped.
    if (stopsWithoutAsking_ && stopSignal)
        incrementProgressInfo();
    else
        stopProgressInfo(title_.c_str());
}

bool LoopProgress::step() {
    if (!running_)
        return interruptable_ && stopSignal != 0;
    // A loop that cannot be stopped runs on; its display waits for its end.
    if (!interruptable_ && stopSignal)
        return false;
    if (incrementProgressInfo() == 0)
        return false;
    running_ = false;
    return true;
}

void stopOnInterrupt() {
    const pid_t parent = getppid();
    wrapperParent = parent > 1 && getpgid(parent) == getpgrp() ? parent : 0;
    unmatchedTerminalInterrupts = 0;
    // Reads and writes of the computation go on; the terminal loop's line editor installs its
    // own handler while it waits for a key and passes the signal on afterwards.
    catchInterrupt(SA_RESTART);
}

void hearInterruptsOnceInLineEditor() {
    struct sigaction current {};
    if (wrapperParent == 0 || sigaction(SIGINT, nullptr, &current) != 0 ||
        current.sa_handler == SIG_IGN || interruptIsOurs(current) ||
        ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == interruptToLineEditor))
        return;
    lineEditorAction = current;
    struct sigaction filter = current;
    filter.sa_sigaction = interruptToLineEditor;
    filter.sa_flags = current.sa_flags | SA_SIGINFO;
    sigaction(SIGINT, &filter, nullptr);
}

void stopOnTermination(bool withInterrupt) {
    static const bool endsBySignal = std::atexit(endBySignal) == 0;
    (void)endsBySignal;
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT})
        catchSignalUnlessIgnored(sig, noteTermination, SA_RESTART);
    catchSignalUnlessIgnored(SIGPIPE, noteBrokenPipe, SA_RESTART);
    if (withInterrupt)
        catchSignalUnlessIgnored(SIGINT, noteTermination, SA_RESTART);
}

int terminationRequested() {
    return terminationSignal;
}

void endIfTerminated() {
    const int sig = terminationSignal;
    if (sig == 0)
        return;
    whipe();
    Print("Signal SIG%s received; terminating\n", sigabbrev_np(sig));
    Print("CPU time used %10.2f seconds\n", CPUTime());
    // In place before anything else exit does: a failure to close is said while it can be.
    setOutputFile(nullptr);
    std::exit(128 + sig);
}

InputWaitCutBySignals::InputWaitCutBySignals(int fd)
    : fd_(fd), flags_(fcntl(fd, F_GETFL)), before_(readingFd) {
    if (flags_ >= 0)
        readingFd = fd;
}

InputWaitCutBySignals::~InputWaitCutBySignals() {
    readingFd = before_;
    if (flags_ >= 0)
        fcntl(fd_, F_SETFL, flags_);
}

bool interruptedWhileReading(const std::function<void()>& read) {
    // The computation's own handler restarts reads, so that Ctrl-C cannot cut a file short.
    struct sigaction current {};
    const bool ours = sigaction(SIGINT, nullptr, &current) == 0 && interruptIsOurs(current);
    const std::sig_atomic_t before = interrupted;
    interrupted = 0;
    const int flags = ours ? fcntl(STDIN_FILENO, F_GETFL) : -1;
    if (ours) {
        // Marked first: Ctrl-C between the two steps still makes the read return.
        if (flags >= 0)
            readingFd = STDIN_FILENO;
        catchInterrupt(0);
    }
    read();
    if (ours) {
        readingFd = -1;
        catchInterrupt(SA_RESTART);
        if (flags >= 0)
            fcntl(STDIN_FILENO, F_SETFL, flags);
    }
    const bool hit = interrupted != 0;
    if (before)
        interrupted = 1;
    return hit;
}

int interruptRequested() {
    return interrupted;
}

void clearInterrupt() {
    interrupted = 0;
    stopPassedOn = false;
}

void announceStop(const char* what) {
    // A failure that stopped the command has said why, unless the user then gave up at a question.
    if (!stopSignal || (stopAnnounced && (stopLineSaid || !stoppedAtQuestion)))
        return;
    stopAnnounced = true;
    stopLineSaid = true;
    sayInterrupted(stopName ? stopName->c_str() : what);
}

StopNamedAs::StopNamedAs(std::string what) : what_(std::move(what)) {
    if (!stopName)
        stopName = &what_;
}

StopNamedAs::~StopNamedAs() {
    if (stopName == &what_)
        stopName = nullptr;
}

OwnStopHandling::OwnStopHandling() {
    ownStopHandling++;
}

OwnStopHandling::~OwnStopHandling() {
    ownStopHandling--;
}

DeferredStop::DeferredStop() {
    deferredStops = deferredStops + 1;
    // A stop asked for just before waits as well.
    if (stopSignal) {
        pendingStop = 1;
        stopSignal = 0;
    }
}

DeferredStop::~DeferredStop() {
    deferredStops = deferredStops - 1;
    if (deferredStops == 0 && pendingStop) {
        pendingStop = 0;
        stopSignal = 1;
    }
}

bool commitUnlessStopped() {
    if (holding) {
        resultsBeingStored++;
        return true;
    }
    // Marked first: a stop from now on is held, one before it is seen below.
    holding = 1;
    if (stopSignal || pendingStop) {
        holding = 0;
        return false;
    }
    committed = 1;
    resultsBeingStored++;
    return true;
}

void resultStored() {
    if (resultsBeingStored > 0)
        resultsBeingStored--;
    if (resultsBeingStored > 0 || commandsOfSteps == 0 || !holding)
        return;
    holding = 0;
    if (heldStop) {
        heldStop = 0;
        requestStop();
        interrupted = 1;
    }
}

bool CommittedResult::commit() {
    if (!committed_)
        committed_ = commitUnlessStopped();
    return committed_;
}

CommittedResult::~CommittedResult() {
    if (committed_)
        resultStored();
}

bool resultCommitted() {
    return committed != 0;
}

StopsHeardBetweenSteps::StopsHeardBetweenSteps() {
    commandsOfSteps++;
}

StopsHeardBetweenSteps::~StopsHeardBetweenSteps() {
    commandsOfSteps--;
}

void endCommand() {
    resultsBeingStored = 0;
    committed = 0;
    if (!holding)
        return;
    holding = 0;
    if (heldStop) {
        heldStop = 0;
        requestStop();
        stopPassedOn = true;
    }
}

bool lateStopLeavesOut() {
    if (!stopPassedOn)
        return false;
    stopPassedOn = false;
    interrupted = 1;
    return true;
}

UndoneAtStop::UndoneAtStop(std::function<void()> undo)
    : undo_(std::move(undo)), older_(newestUndo), listed_(true) {
    if (older_)
        older_->newer_ = this;
    newestUndo = this;
}

UndoneAtStop::~UndoneAtStop() {
    if (!listed_)
        return;
    (newer_ ? newer_->older_ : newestUndo) = older_;
    if (older_)
        older_->newer_ = newer_;
}

void UndoneAtStop::undoAll(bool run) {
    // Each runs once: the list is empty before the first runs. The undos are taken out of their
    // holders, since one that lets a hold go may end another holder (a claim its owner holds).
    std::vector<std::function<void()>> undos;
    for (UndoneAtStop* undo = std::exchange(newestUndo, nullptr); undo;) {
        undos.push_back(std::exchange(undo->undo_, nullptr));
        undo->listed_ = false;
        undo->newer_ = nullptr;
        undo = std::exchange(undo->older_, nullptr);
    }
    for (const std::function<void()>& undo : undos)
        if (run && undo)
            undo();
}

void clearStop() {
    // The status line of a stopped command is none of the next command's.
    if (stopSignal || stopAnnounced)
        forgetStatusLine();
    stopSignal = 0;
    committed = 0;
    holding = 0;
    heldStop = 0;
    resultsBeingStored = 0;
    stopPassedOn = false;
    stopAnnounced = false;
    stopLineSaid = false;
    stoppedAtQuestion = false;
    // A command left for a terminal loop by the answer "Stop" is never returned to.
    stopName = nullptr;
    failedCommand = false;
    terminalLineBegun = true;
    keepTerminalOutputForTheLine();
    // What the lines before left open is no command's to let go at a stop of this one.
    keepDescriptorsOfEarlierLines();
}

void keepTerminalOutputForTheLine() {
    lineOutputOn = OutputStatus() != 0;
}

void initializeTerminal() {
    TerminalInput = static_cast<int*>(getIntParPointer("interactive"));
    math_mode = static_cast<int*>(getIntParPointer("math"));
    if (!ProgressStart)
        ProgressStart = allocateProgressInfo(nullptr);
    Progress = ProgressStart;
}

void resetTerminalState() {
    for (ProgressInfo* P = ProgressStart; P;) {
        ProgressInfo* next = P->next;
        P->~ProgressInfo();
        freespace(P, sizeof(ProgressInfo), nullptr, "Progress Info Pointer");
        P = next;
    }
    ProgressStart = nullptr;
    Progress = nullptr;
    stopSignal = 0;
    interrupted = 0;
    wrapperParent = 0;
    unmatchedTerminalInterrupts = 0;
    terminationSignal = 0;
    pendingStop = 0;
    deferredStops = 0;
    committed = 0;
    holding = 0;
    heldStop = 0;
    resultsBeingStored = 0;
    stopPassedOn = false;
    ownStopHandling = 0;
    commandsOfSteps = 0;
    UndoneAtStop::undoAll(false);
    stopAnnounced = false;
    stopLineSaid = false;
    stoppedAtQuestion = false;
    stopName = nullptr;
    failedCommand = false;
    terminalLineBegun = false;
    commandLineFiles = false;
    promptPiped = false;
    lineGivenBack.clear();
    givenBackTaken = 0;
    pipedAnswers = 0;
    lineOutputOn = true;
    isRunningModal = 0;
    allowModal = 1;
    LineLen = 0;
    ErrorScrollMode = 0;
    TerminalInput = nullptr;
    math_mode = nullptr;
    nestedTerminalLoop = nullptr;
    runEnd = nullptr;
}

void clearProgressLine() {
    if (isRunningModal)
        whipe();
}

void setNestedTerminalLoop(NestedTerminalLoop loop) {
    nestedTerminalLoop = loop;
}

void setRunEnd(RunEnd end) {
    runEnd = end;
}

void endRunOnQuit() {
    // The command asking was left in its middle: a job counts it as stopped.
    stopAtQuestion();
    if (runEnd)
        runEnd();
    std::exit(0);
}

void clearErrorScrollMode() {
    ErrorScrollMode = 0;
}

void stopAfterFailure() {
    requestStop();
    stopAnnounced = true;
}

void failCommand() {
    // Only a line typed at the prompt or of the command files of the command line, with the
    // terminal loop to go back to or to follow; a command the user gave up at a question was
    // stopped, not failed.
    if (!nestedTerminalLoop || !(terminalLineBegun || commandLineFilesRunning()) ||
        stoppedAtQuestion)
        return;
    stopAfterFailure();
    failedCommand = true;
}

bool commandFailed() {
    return failedCommand;
}

void setCommandLineFilesRunning(bool running) {
    commandLineFiles = running;
}

bool commandLineFilesRunning() {
    return commandLineFiles && !terminalLineBegun;
}

bool nobodyAsked() {
    return getBackground() != 0 || commandLineFilesRunning();
}

void setPromptLinesPiped(bool piped) {
    promptPiped = piped;
}

bool linesPipedIn() {
    return promptPiped && terminalLineBegun && !commandLineFilesRunning();
}

bool runsUnattended() {
    return nobodyAsked() || linesPipedIn();
}

void stopAtQuestion() {
    requestStop();
    // The rest of the line is left out, as after Ctrl-C.
    interrupted = 1;
    noteGivenUp();
}

bool commandEnding() {
    return failedCommand || stoppedAtQuestion;
}

namespace {

// The whole line piped in that the last answer was read from.
std::string answerLine;

// Reads the next line of standard input whole, however long, without its end: false where the
// input ended, or Ctrl-C cut the read short, before the line ended. A line ends as the prompt's
// lines piped in end: at a line feed, a carriage return, or the two together.
bool readWholeLine(std::string& line) {
    line.clear();
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\r') {
            if (const int next = std::getchar(); next != '\n' && next != EOF)
                std::ungetc(next, stdin);
            return true;
        }
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
    // A read cut short by a signal, or Ctrl-D at a terminal, leaves the stream usable for the next
    // one; piped input that has ended simply ends again.
    std::clearerr(stdin);
    return false;
}

// The answer a line gives. Piped, it is read as a command file reads a line: a "%" comment after
// it, and the white space around it, are no part of it. A line that holds a zero byte answers
// nothing, not even with its head: piped, the prompt refuses it next.
std::string answerOf(const std::string& line, bool piped) {
    if (line.find('\0') != std::string::npos)
        return {};
    return piped ? std::string(commandOfLine(line)) : line;
}

// The line waits for the terminal loop, which reads it before anything else: the job's next
// command line, or the line typed after Ctrl-C.
void giveBack(const std::string& line) {
    lineGivenBack = line + '\n';
    givenBackTaken = 0;
}

} // namespace

bool isPassedOverLine(const char* line) {
    return isPassedOverText(line);
}

bool givesNoCommand(std::string_view line) {
    return commandOfLine(line).empty();
}

bool answerPiped() {
    return promptPiped;
}

int linesPipedAsAnswers() {
    return pipedAnswers;
}

std::string notAnAnswer() {
    giveBack(answerLine);
    std::string said(1, '"');
    return said.append(pipedLineShown(answerLine)).append("\" is no answer");
}

std::string pipedLineShown(const std::string& line) {
    constexpr std::size_t Shown = 60;
    const std::string shown = zeroBytesShown(line);
    return shown.size() > Shown ? shown.substr(0, Shown - 3) + "..." : shown;
}

std::string zeroBytesShown(std::string_view line) {
    std::string shown;
    for (const char c : line) {
        if (c == '\0')
            shown += "\\x00";
        else
            shown += c;
    }
    return shown;
}

const char* noAnswerLead(AnswerRead read) {
    return read == AnswerRead::NoneGiven ? "no answer piped" : "end of input";
}

bool lineWaitsForPrompt() {
    return givenBackTaken < lineGivenBack.size();
}

int takeGivenBackKey() {
    if (givenBackTaken < lineGivenBack.size())
        return static_cast<unsigned char>(lineGivenBack[givenBackTaken++]);
    lineGivenBack.clear();
    givenBackTaken = 0;
    return EOF;
}

AnswerRead readAnswerLine(const std::function<void()>& ask, char* answer, int size, FILE* echo) {
    // The line piped in after the last answer was none: it waits for the prompt, and no other
    // line is an answer before it.
    if (lineWaitsForPrompt()) {
        ask();
        return AnswerRead::NoneGiven;
    }
    const bool piped = !isatty(STDIN_FILENO);
    const bool passOver = answerPiped();
    std::string line;
    // A line ended by its line feed, or any line read (the last of the input may have none).
    bool whole = false;
    bool got = false;
    // The question is put inside the read's window, so that Ctrl-C typed as soon as it shows is
    // not lost. Piped, a line that gives no command (empty, a comment) is passed over as the
    // prompt passes over it: the answer is the next line that says something.
    const bool interrupted = interruptedWhileReading([&] {
        ask();
        flushOutput();
        for (;;) {
            whole = readWholeLine(line);
            got = whole || !line.empty();
            if (!(got && passOver && givesNoCommand(line)) || interruptRequested())
                break;
            ++pipedAnswers;
        }
    });
    if (piped && got)
        ++pipedAnswers;
    if (interrupted) {
        // A terminal drops what was typed before Ctrl-C: a whole line read with it was typed
        // after it, at once, and is the prompt's. Piped, the line is the job's next one.
        if (whole && !(passOver && givesNoCommand(line)))
            giveBack(line);
        return AnswerRead::Interrupted;
    }
    if (!got)
        return AnswerRead::EndOfInput;
    std::snprintf(answer, static_cast<std::size_t>(size), "%s", answerOf(line, passOver).c_str());
    answerLine = std::move(line);
    if (piped) {
        std::fprintf(echo, "%s\n", zeroBytesShown(answerLine).c_str());
        std::fflush(echo);
    }
    return AnswerRead::Line;
}

void announceCommandStop(const char* what) {
    // An error that ended the command has said why; nothing interrupted it.
    if (!stopSignal || failedCommand)
        return;
    stopAnnounced = true;
    stopLineSaid = true;
    sayInterrupted(what);
}
