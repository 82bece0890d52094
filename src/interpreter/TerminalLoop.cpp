#include "interpreter/TerminalLoop.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "interpreter/IntCommandsControl.h"
#include "interpreter/Interpreter.h"

#include <readline/history.h>
#include <readline/readline.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

constexpr int MaxTerminalLines = 1000000;
constexpr int LineContinues = -1;

bool switchOn(const char* name) {
    const InternalParameter* ip = findInternalParameter(name);
    return ip && ip->value == 1;
}

[[noreturn]] void endWithMessage(const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
    std::exit(1);
}

// The first command of the job that failed or was stopped where nobody watched it: in the command
// files of the command line, or piped in (with the line of standard input it began on).
struct JobFailure {
    bool piped = false;
    int line = 0;
    std::string text;
};
std::optional<JobFailure> jobFailure;
// Set when a command file of the command line could not be opened.
bool unopenedFile = false;

// Lines piped in: how many the loop has read, and the line and text of the command running.
int pipedLinesRead = 0;
int commandLine = 0;
std::string commandText;

// The end of the input stands for "quit", so that a run fed through a pipe ends cleanly. The
// line editor ends the prompt line itself only on a terminal. A command line it cut before it was
// whole never ran: said as a command file says it, it is a command that failed.
[[noreturn]] void endOfInput() {
    // A terminal that went away ends the input too, after its hangup asked the run to end.
    endIfTerminated();
    if (!isatty(fileno(rl_instream ? rl_instream : stdin)))
        Inform("\n");
    if (reportOpenTerminalLine())
        noteCommandOutcome();
    COM_quit(nullptr, 0);
    std::exit(0);
}

// The line of standard input just read, counted with those questions took as answers; a line a
// question gave back was counted as it read it.
int notePipedLine(bool givenBack) {
    if (!givenBack)
        ++pipedLinesRead;
    return pipedLinesRead + linesPipedAsAnswers();
}

// Set when Ctrl-C abandoned the line being typed.
bool lineAbandoned = false;
// A key that came together with Ctrl-C: typed after it, it begins the next line.
int terminalKeyAhead = EOF;

// At a terminal, Ctrl-C abandons the line being typed: the line editor tidies up after the
// signal and passes it on (which marks the interrupt), and then gets an empty line.
int readTerminalKey(FILE* stream) {
    const int fd = fileno(stream);
    for (;;) {
        // Asked to end, the loop takes no further line.
        if (terminationRequested())
            return EOF;
        if (interruptRequested()) {
            rl_replace_line("", 0);
            lineAbandoned = true;
            return '\n';
        }
        if (terminalKeyAhead != EOF)
            return std::exchange(terminalKeyAhead, EOF);
        unsigned char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n == 1) {
            // The terminal drops what was typed before Ctrl-C: a key that came with it was typed
            // after it, and is kept for the line after the one dropped.
            rl_check_signals();
            if (!interruptRequested())
                return c;
            terminalKeyAhead = c;
            continue;
        }
        if (n == 0)
            return EOF;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0)
                return EOF;
            continue;
        }
        if (errno != EINTR)
            return EOF;
        rl_check_signals();
    }
}

// The line editor's keys at a terminal: a line a question read together with Ctrl-C (typed after
// it) comes first.
int readKey(FILE* stream) {
    // The line editor puts its handler back after each signal it passed on.
    hearInterruptsOnceInLineEditor();
    if (const int c = takeGivenBackKey(); c != EOF)
        return c;
    return readTerminalKey(stream);
}

// The line editor's handlers are in place when it starts a line.
int startLine() {
    hearInterruptsOnceInLineEditor();
    return 0;
}

// The next key of lines piped in: a line a question gave back first (the job's next command line),
// then the standard stream, through which the questions read their answers too (reading the
// descriptor directly would lose what a question's reading took into the stream's buffer). A
// signal that asked the run to end ends the wait; Ctrl-C has nothing to stop there.
int readPipedKey(FILE* stream) {
    if (const int c = takeGivenBackKey(); c != EOF)
        return c;
    for (;;) {
        if (terminationRequested())
            return EOF;
        const int c = std::fgetc(stream);
        if (c != EOF || !std::ferror(stream))
            return c;
        const int error = errno;
        std::clearerr(stream);
        if (error == EAGAIN || error == EWOULDBLOCK) {
            const int fd = fileno(stream);
            if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0)
                return EOF;
        } else if (error != EINTR) {
            return EOF;
        }
    }
}

// A line piped in, read as a command file's lines are read: a line feed, a carriage return or the
// two together end it (a carriage return between single quotes is text). Nothing edits it and
// nothing recalls it, so the line editor, whose work for each key would make a job's lines cost
// many times what the same lines cost as a command file, has no part in it; the line is shown
// after its prompt as a terminal shows a line typed. False at the end of the input.
bool readPipedLine(const std::string& prompt, std::string& line) {
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
    const InputWaitCutBySignals wait(fileno(stdin));
    line.clear();
    int c = EOF;
    while ((c = readPipedKey(stdin)) != EOF && c != '\n') {
        if (c != '\r') {
            line += static_cast<char>(c);
            continue;
        }
        const int next = readPipedKey(stdin);
        if (!line.empty() && line.back() == '\'' && next == '\'') {
            line += "\r'";
            continue;
        }
        // The key after it begins the next line, also for a question that reads its answer from
        // the stream: it goes back there, as the questions' own reader gives it back. A carriage
        // return is never in a line given back, so that key came from the stream.
        if (next != '\n' && next != EOF)
            std::ungetc(next, stdin);
        break;
    }
    if (c == EOF && line.empty())
        return false;
    std::fputs(zeroBytesShown(line).c_str(), stdout);
    std::fputc('\n', stdout);
    return true;
}

// The next line at the prompt: piped in, or typed through the line editor. False at the end of the
// input.
bool readPromptLine(bool piped, const std::string& prompt, std::string& line) {
    if (piped)
        return readPipedLine(prompt, line);
    char* typed = readline(prompt.c_str());
    if (!typed)
        return false;
    line = typed;
    std::free(typed);
    return true;
}

// A line that holds a zero byte (a damaged file piped in, a binary byte pasted) is refused as a
// command file that holds one is: neither its head nor any other part of it runs, nor the command
// line it belongs to, which is read to its end and dropped. The job fails, as the -b run of the
// file does. Returns the state of the command line, as composeCommandLine does.
int refuseDamagedLine(const std::string& line, int number) {
    const std::size_t zero = line.find('\0');
    Alert("readFromTerminal", 0, 100302,
          "Rubbish in line %d of standard input at position %d: a zero byte; the line is not run",
          number, static_cast<int>(zero));
    std::string rest = line;
    std::erase(rest, '\0');
    return refuseTerminalLine(rest.c_str());
}

// The prompt for the next line; a full prompt sets the prefix that continuation prompts keep.
std::string nextPrompt(int lineState, std::string& prefix) {
    std::string prompt;
    if (lineState == LineContinues)
        return prompt.append(prefix).append("... ");
    clearErrorScrollMode();
    prefix.assign(getAtLineBegin() == 1 ? 1 : 0, '\n');
    return prompt.append(prefix).append(switchOn("math") ? "==> " : "> ");
}

} // namespace

bool noteCommandOutcome() {
    const bool ended = commandEnding() || interruptRequested() != 0;
    if (ended && !jobFailure) {
        if (commandLineFilesRunning())
            jobFailure = JobFailure{};
        else if (linesPipedIn())
            jobFailure = JobFailure{true, commandLine, commandText};
    }
    return ended;
}

bool unattendedCommandFailed() {
    return jobFailure.has_value();
}

std::string jobFailureText() {
    if (!jobFailure)
        return {};
    if (!jobFailure->piped)
        return "A command of the command files failed or was stopped";
    return "A command piped in failed or was stopped (line " + std::to_string(jobFailure->line) +
           ": " + pipedLineShown(jobFailure->text) + ")";
}

void endAsAtEndOfInput() {
    Print("Standard input was run as a command file; it is not read again\n");
    // Its lines were the job's, as lines piped in at the prompt are: an output copy not put in
    // place at the end fails the run as it fails theirs.
    setPromptLinesPiped(!isatty(fileno(stdin)));
    COM_quit(nullptr, 0);
    std::exit(0);
}

void noteUnopenedCommandFile() {
    unopenedFile = true;
}

bool commandFileUnopened() {
    return unopenedFile;
}

void resetJobOutcome() {
    jobFailure.reset();
    unopenedFile = false;
    pipedLinesRead = 0;
    commandLine = 0;
    commandText.clear();
}

void readFromTerminal() {
    // Entered after a stop at a question, the loop never returns to the line nor to the command
    // files it came from. (A Ctrl-C during the start-up stopped nothing.)
    if (commandEnding())
        noteCommandOutcome();
    if (!switchOn("interactive"))
        endWithMessage("Interactive mode is OFF");
    rl_readline_name = "Tarvik";
    rl_attempted_completion_function = commandCompletion;
    rl_getc_function = readKey;
    rl_startup_hook = startLine;
    const bool piped = !isatty(fileno(stdin));
    // Lines piped in are a job's: what ends it, and what it may wait for, is decided as in one.
    setPromptLinesPiped(piped);
    // A line that was being continued when this loop took over is dropped.
    int lineState = composeCommandLine(nullptr);
    std::string prefix;
    for (int count = 0;;) {
        // A signal that asked the run to end stopped the last line; nothing more is read.
        endIfTerminated();
        flushOutput();
        // A Ctrl-C that stopped the last line is used up; one from now on abandons the next.
        clearInterrupt();
        const bool givenBack = lineWaitsForPrompt();
        const std::string prompt = nextPrompt(lineState, prefix);
        std::string line;
        if (!readPromptLine(piped, prompt, line))
            endOfInput();
        const int number = piped ? notePipedLine(givenBack) : 0;
        if (piped && lineState != LineContinues) {
            commandLine = number;
            commandText = line;
        }
        endIfTerminated();
        if (lineAbandoned) {
            lineAbandoned = false;
            lineState = composeCommandLine(nullptr);
        }
        // Piped, no line is typed: a Ctrl-C while the next one was awaited had nothing to stop.
        clearInterrupt();
        if (line[0] == '@')
            endWithMessage("Maximal number of commands exceeded (readline); quitting");
        if (!line.empty()) {
            clearStop();
            // Typed lines are kept for the line editor to recall; lines piped in are recalled by
            // nobody, and a history that grows with a job makes each line cost more than the last.
            if (!piped)
                add_history(line.c_str());
            lineState = line.find('\0') != std::string::npos ? refuseDamagedLine(line, number)
                                                             : composeCommandLine(line.c_str());
            // A command piped in that failed or was stopped is the job's failure.
            noteCommandOutcome();
        }
        if (++count >= MaxTerminalLines)
            endWithMessage("Maximal number of commands exceeded (readline); quitting");
    }
}
