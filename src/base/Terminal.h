// The terminal outside the command output: the question panel through which Alert asks what to
// do about a message, and the progress display of long loops.
#pragma once

#include "base/Allocation.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// One progress display; displays nest as a stack (a nested one lies on next).
struct ProgressInfo {
    ProgressInfo* next = nullptr;
    ProgressInfo* previous = nullptr;
    GuardedArray<char> Buffer{"Progress->Buffer"}; // the title
    double InfoStart = 0.0;
    double InitTime = 0.0; // spent in nested displays, kept out of the time estimate
    // To the second step: the set-up and the first step, which fills what the later ones share
    // (rows, caches) and which they do not repeat.
    double SetupTime = 0.0;
    // Steps done and their time at the last time check: the estimate takes the rate of the steps
    // since then.
    double CheckedSteps = 0.0;
    double CheckedTime = 0.0;
    double LastPctTime = 0.0;
    double Total = 0.0;
    // Counts in two parts: M-part times 1,000,000,000 plus the plain part.
    int Count = 0;
    int MCount = 0;
    int PercentageStep = 0;
    int MPercentageStep = 0;
    int NextPercentage = 0;
    int MNextPercentage = 0;
    int NextTimeCheck = 0;
    int NextAction = 0; // the only value the per-step test compares with
    int lastpct = 0;
    int Interruptable = 0;
    int active = 0; // 0 idle, 1 running with display, 2 running without display
};

// 1 after the user declined to continue or pressed Ctrl-C; long computations poll it and stop.
extern volatile std::sig_atomic_t stopSignal;
// 1 while a display runs; output then wipes the progress line before writing.
extern int isRunningModal;

// Asks the user about a message; 1 default answer, 0 second, -1 third, -4 "Scroll".
int NXRunAlertPanel(const char* title, const char* msg, const char* defaultButton,
                    const char* alternateButton, const char* otherButton, ...);
int getErrorResponse(const char* const* alternatives, const int* responses, const char* msg,
                     int options);
const char* errorHelpText(const char* item);
// The line of a run that asks no questions, for a question it answers itself with answer.
void sayAssumedAnswer(const char* answer);

void startProgressInfo(const char* title, double total, int interruptable);
int incrementProgressInfo();
void stopProgressInfo(const char* title);
int getProgressInfo();
int ProgressPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void PrintProgress(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void whipe();
void setLineLen(int len);
void startModal();
void stopModal();
ProgressInfo* allocateProgressInfo(ProgressInfo* from);
int getNextAction(ProgressInfo* P);

// The display of one loop, for the terminal only: a background run starts none, so that its
// output stays what it was without the display. step() once per step is true when the user asked
// to stop (the display has then ended); a display still running ends with the object. A loop
// that may not be interrupted never asks "Continue?" and never stops: step() is then false. One
// made with StopWithoutAsking stops as an interruptable one does but never asks.
constexpr int StopWithoutAsking = 2;
class LoopProgress {
public:
    LoopProgress(const char* title, double total, int interruptable = 1);
    ~LoopProgress();
    LoopProgress(const LoopProgress&) = delete;
    LoopProgress& operator=(const LoopProgress&) = delete;
    bool step();

private:
    std::string title_;
    bool running_;
    bool interruptable_;
    bool stopsWithoutAsking_;
};

// Makes Ctrl-C a request to stop instead of the end of the process: it sets stopSignal and
// marks an interrupt, which the interpreter and the terminal loop act on. A process started
// with the signal ignored keeps ignoring it. One Ctrl-C is one stop: where a wrapper of this
// process group ("timeout --foreground") sends on the Ctrl-C the terminal sent to both, its copy
// is not heard again.
void stopOnInterrupt();
// The same filter of copies in front of the handler the line editor installed while it reads a
// line; nothing where no wrapper may send copies.
void hearInterruptsOnceInLineEditor();
// Makes SIGTERM, SIGHUP and SIGQUIT (a batch system's time limit, a terminal that went away,
// Ctrl-\ at a terminal), SIGPIPE when the reader of standard output or error went away (a pager
// quit: for the output the terminal went away; a write to any other pipe without reader only
// fails, with EPIPE), and with withInterrupt Ctrl-C (a background run), a request to end the
// run: the running command stops at its next check as at Ctrl-C, the rest of the command files
// and of the line is left out, and endIfTerminated then ends the process. A signal the process
// was started to ignore (nohup) stays ignored. Called first thing at start-up: the process ends
// by the signal after everything that exit runs.
void stopOnTermination(bool withInterrupt);
// The signal that asked the run to end; 0 when none did.
int terminationRequested();
// When a signal asked the run to end: says so (the output file of "file" gets the line too) and
// ends through exit, so that every file is closed as at the end of a run (the output file put in
// place, files being written left whole), and then by that signal. Nothing otherwise.
void endIfTerminated();
// Runs a read of the terminal with Ctrl-C ending it instead of letting it wait on; true when
// Ctrl-C came meanwhile. A stop that was asked for before stays asked for.
bool interruptedWhileReading(const std::function<void()>& read);
// While one lives, Ctrl-C and a signal that asks the run to end cut short a wait for input on fd:
// a read there returns at once (EAGAIN) instead of waiting, so that a loop reading lines piped in
// hears them while the writer is silent. fd is left blocking as it was.
class InputWaitCutBySignals {
public:
    explicit InputWaitCutBySignals(int fd);
    ~InputWaitCutBySignals();
    InputWaitCutBySignals(const InputWaitCutBySignals&) = delete;
    InputWaitCutBySignals& operator=(const InputWaitCutBySignals&) = delete;

private:
    int fd_;
    int flags_;
    int before_;
};
// 1 after Ctrl-C since the last clearInterrupt().
int interruptRequested();
void clearInterrupt();
// After a stop (Ctrl-C or the answer "No"), tells the user once that "what" was interrupted;
// nothing without a stop. A progress display that said its own loop was interrupted does not
// count: the loop may be a set-up the user never named, the command is what the user stopped.
void announceStop(const char* what);
// The same for a command that goes on to say where it stopped and how to resume: said even when
// a stop was named before. Call it once per stop; announceStop says nothing after it.
void announceCommandStop(const char* what);
// While one lives, announceStop names the command the user typed, given here quoted, whatever
// runs inside it: a command that runs command lines of its own (a scan's loop command, the
// search it runs) was stopped, not the line it ran. The outermost one names the stop, until the
// next terminal line (clearStop).
class StopNamedAs {
public:
    explicit StopNamedAs(std::string what);
    ~StopNamedAs();
    StopNamedAs(const StopNamedAs&) = delete;
    StopNamedAs& operator=(const StopNamedAs&) = delete;

private:
    std::string what_;
};
// A failure already reported (a result file that could not be written) ends the running
// computation as a stop does, at its next check, without being announced as an interruption.
void stopAfterFailure();
// At the prompt an error that would end a background run ends the running command instead: the
// computation stops at its next check as after stopAfterFailure, the rest of the line (its
// loops, the command files) is left out as after Ctrl-C, and later messages of the command,
// which only follow from the first, are not shown. Over at the next terminal line (clearStop).
void failCommand();
// True after failCommand until clearStop.
bool commandFailed();
// The command files of the command line run without background mode (true), or are over. While
// they run, until a terminal line, an error that would end a background run fails the command
// there as at the prompt (failCommand), which leaves the rest of the files out.
void setCommandLineFilesRunning(bool running);
bool commandLineFilesRunning();
// Nobody is asked: a background run, or the command files of the command line, whatever
// "interactive" says there; a question takes the answer a run without questions takes.
bool nobodyAsked();
// The terminal loop reads lines piped in (its input is no terminal): set as it begins.
void setPromptLinesPiped(bool piped);
// A line piped in at the prompt runs: a job's line, whose questions are answered only by lines
// piped in that are among their answers.
bool linesPipedIn();
// Nobody is there to decide: a background run, the command files of the command line, or lines
// piped in at the prompt. A job decides alike in every form: what ends the one ends the others,
// nothing waits for a user, and no question that any line answers (a file name) is asked.
bool runsUnattended();
// The user gave up at a question (the answer "Stop"; Ctrl-C, or the end of input, where they take
// the answer that stops; a file name not given): the running command stops as at Ctrl-C, the rest
// of the line is left out, and the command says that it was interrupted, also where a failure it
// reported had stopped it before. An error met on the way out no longer fails it.
void stopAtQuestion();
// True after failCommand or stopAtQuestion until clearStop: the command is on its way out.
bool commandEnding();
// A line that the reader of command lines passes over, at the prompt and in command files alike:
// an empty line, or a comment line ("#" first).
bool isPassedOverLine(const char* line);
// A line of a job that gives no command: one passed over, one of blanks and tabs alone, or a "%"
// comment alone (which the reader makes an empty command of). A question reading its answer from
// lines piped in passes over it.
bool givesNoCommand(std::string_view line);
// How the answer to a question was read: NoneGiven where a line piped in was found to be no
// answer and waits for the prompt, so that nothing after it is an answer either.
enum class AnswerRead { Line, Interrupted, EndOfInput, NoneGiven };
// Puts the question (ask) and reads the answer line into answer, with Ctrl-C ending the read as in
// interruptedWhileReading. Lines piped in that give no command are passed over. An answer no
// terminal showed as it was typed (piped in) is written after the question on echo, so that the
// question's line ends there as it does at a terminal; it is read whole, however long. A line read
// together with Ctrl-C was typed after it (a terminal drops what was typed before): it is given
// back to the terminal loop, which runs it at the fresh prompt.
AnswerRead readAnswerLine(const std::function<void()>& ask, char* answer, int size, FILE* echo);
// The answers are read from lines piped in at the prompt: a job's, where a line that is none of
// a question's answers is the next command.
bool answerPiped();
// The answer just read, piped in, is none of the question's: the job's next command line, given
// back to the terminal loop to run. The words that begin the line saying what is taken instead.
std::string notAnAnswer();
// The words that begin that line where the read gave no line ("end of input").
const char* noAnswerLead(AnswerRead read);
// A line piped in as a message names it: its first 57 characters and "..." where it is long.
std::string pipedLineShown(const std::string& line);
// The line as a terminal shows it, with a zero byte written "\x00", so that what follows it is
// shown too.
std::string zeroBytesShown(std::string_view line);
// The next key of a line given back, or EOF when none waits: the terminal loop reads it first.
int takeGivenBackKey();
// A line given back waits for the terminal loop.
bool lineWaitsForPrompt();
// The lines piped in that questions read, so far: their answers, the lines they passed over and
// those they gave back.
int linesPipedAsAnswers();
// While one lives, the answer "Stop" to a question (which Ctrl-C there gives) does not leave the
// running computation for a nested terminal loop: the stop is requested, the question takes its
// default answer, and the computation stops at its next check, closing the files it has open.
class OwnStopHandling {
public:
    OwnStopHandling();
    ~OwnStopHandling();
    OwnStopHandling(const OwnStopHandling&) = delete;
    OwnStopHandling& operator=(const OwnStopHandling&) = delete;
};
// While one lives, a stop request (one standing when it begins, Ctrl-C, the answer "Stop" under
// OwnStopHandling) is noted and becomes the stop request again only when the last one ends: what is
// computed meanwhile (a result written to a file) is made whole, as every computation returns its
// stop value at once while a stop is requested.
class DeferredStop {
public:
    DeferredStop();
    ~DeferredStop();
    DeferredStop(const DeferredStop&) = delete;
    DeferredStop& operator=(const DeferredStop&) = delete;
};
// A command's result (an invariant stored, a list kept for the commands after it) is committed
// only where no stop came first: true then, and a stop from outside (Ctrl-C, a signal) is held
// while the result is stored, too late for it. False after a stop: nothing may be committed.
// Committing again while a stop is held is true. The hold ends with the command (endCommand): the
// command completes, is not said to be interrupted and counts as having run, and the stop reaches
// what follows it. In a command of several steps (StopsHeardBetweenSteps) it ends sooner, where
// the result is stored (resultStored), and the stop is then heard at the next check.
bool commitUnlessStopped();
// The result of one commit that was true is stored: in a command of several steps, once every
// result committed is, a stop held meanwhile is requested, and the command says it was
// interrupted as after any stop. Elsewhere the hold goes on until the command ends.
void resultStored();
// A commit and the storing of its result as one scope: commit() is commitUnlessStopped, once,
// and the end of the scope is resultStored when it was true.
class CommittedResult {
public:
    CommittedResult() = default;
    ~CommittedResult();
    CommittedResult(const CommittedResult&) = delete;
    CommittedResult& operator=(const CommittedResult&) = delete;
    bool commit();

private:
    bool committed_ = false;
};
// Whether the running command committed its result.
bool resultCommitted();
// While one lives, the running command is one of several steps (the lines of a scan, each built
// and stored before the next): a stop waits for a result being stored, never for the steps after
// it, which the stop leaves out.
class StopsHeardBetweenSteps {
public:
    StopsHeardBetweenSteps();
    ~StopsHeardBetweenSteps();
    StopsHeardBetweenSteps(const StopsHeardBetweenSteps&) = delete;
    StopsHeardBetweenSteps& operator=(const StopsHeardBetweenSteps&) = delete;
};
// The command ends: a stop that came too late for its result is requested now, for the command
// running it (a scan's loop command) to hear at its next check, and leaves out the next command
// of the line (lateStopLeavesOut), without naming the command that completed.
void endCommand();
// True where a stop that came too late for the command before leaves out this one, which then
// counts as stopped by Ctrl-C.
bool lateStopLeavesOut();
// While one lives, a question answered "Stop", which leaves the running command for a nested
// terminal loop that never returns to it, first runs undo: a setting that the command changed for
// its own use is put back as the command puts it back when it ends, and what it holds (a claim, a
// lock, a group of writes, a temporary, a file being written) is let go as its end lets it go,
// before the prompt comes back. The newest runs first. An undo leaves its holder as let go, so
// that its end, or an exit meanwhile, does nothing twice.
class UndoneAtStop {
public:
    explicit UndoneAtStop(std::function<void()> undo);
    ~UndoneAtStop();
    UndoneAtStop(const UndoneAtStop&) = delete;
    UndoneAtStop& operator=(const UndoneAtStop&) = delete;

    // Every one living taken off the list, newest first, and its undo run when run is true.
    static void undoAll(bool run);

private:
    std::function<void()> undo_;
    // The list of those living, newest first; taken off it when undone.
    UndoneAtStop* older_ = nullptr;
    UndoneAtStop* newer_ = nullptr;
    bool listed_ = false;
};
// No stop requested and none announced: the state at each new terminal line.
void clearStop();
// The terminal output as it is now is the user's own for the rest of the line ("terminal off"):
// a command left by the answer "Stop" leaves it so, and the line saying that a command was
// interrupted is shown only where it is on.
void keepTerminalOutputForTheLine();

void initializeTerminal();
// Back to the state the process starts with: no progress records, no display running, no stop
// requested, nothing bound and no nested loop installed.
void resetTerminalState();
// Wipes the progress line standing on the terminal, if a display is running.
void clearProgressLine();

// Ends the scrolling that the answer "Scroll" started; the terminal loop does it at each prompt.
void clearErrorScrollMode();

// The answer "Stop" runs a nested terminal loop, which belongs to the interpreter above this
// layer: the interpreter installs it at start-up. Without one, "Stop" ends the process.
using NestedTerminalLoop = void (*)();
void setNestedTerminalLoop(NestedTerminalLoop loop);

// The answer "Quit" ends the run as the run's own end does (how the job went decides the exit
// code, which the interpreter knows): it installs that end. Without one, "Quit" ends with code 0.
using RunEnd = void (*)();
void setRunEnd(RunEnd end);
[[noreturn]] void endRunOnQuit();
