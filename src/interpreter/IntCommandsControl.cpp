#include "interpreter/IntCommandsControl.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "interpreter/IntCommands.h"
#include "interpreter/Interpreter.h"
#include "interpreter/TerminalLoop.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

AllocCount ControlAlloc = ALLOC_COUNTER("Control commands");

GuardedArray<char> sysBuffer("sys_buffer", &ControlAlloc);
GuardedArray<char> helpOut("HelpOut", &ControlAlloc);

const char* word(void** params, int i) {
    return static_cast<const char*>(params[i]);
}

bool interactiveOn() {
    const InternalParameter* ip = findInternalParameter("interactive");
    return ip && ip->value == 1;
}

// Only TRUE counts: a value that is no boolean (reported) behaves as FALSE.
bool conditionIsTrue(const char* condition) {
    return checkConditionalExpression(condition) == 0;
}

// The end of a loop run by a code other than 0: a pending break is used up at this level.
int endLoop(int rc, int parnum) {
    return lowerBreakParameter(rc, parnum);
}

int openOutputFile(void** params, int parnum, const char* mode) {
    setOutputFile(nullptr);
    // A name of nothing ("file ''") is no name.
    if (parnum >= 1 && namesAFile(word(params, 0))) {
        char* fn = static_cast<char*>(params[0]);
        setOutputFile(getFile("file name", mode, &fn));
        return -1;
    }
    // Nobody is asked for the name in a job, whatever "interactive" says there: piped in, any
    // line would do for one, the job's next command too.
    if (interactiveOn() && !runsUnattended()) {
        setOutputFile(getFile("file name", mode, nullptr));
        return parnum >= 1 ? -1 : 0;
    }
    Alert("COM_file", 0, 100302, "No file specified");
    return 1;
}

void printCPUTime() {
    Print("CPU time used %10.2f seconds\n", CPUTime());
}

void printGeneralHelp() {
    Print("\n");
    Print("General command structure:\n");
    Print("Command (Keywords) (Parameters)\n");
    Print("Commands and Keywords are case insensitive and may be abbreviated\n\n");
    Print("For a list of commands type 'Commands'\n");
    Print("For help for a command type 'Help Command'\n\n");
    Print("Help syntax:\n");
    Print("Optional keywords or parameters are in round brackets\n");
    Print("Mandatory keywords or parameters are in square brackets\n\n");
}

void printCommandState(const CommandType* ct) {
    const ModeType* mode = ct->mode;
    if (!mode->enabled && !mode->function)
        Print("    [Currently not enabled]\n");
    if (!ct->exec)
        Print("    [Not executable without further keywords]\n");
    if (mode->enabled && ct->exec && ct->allowSubstitution && ct->parMax >= 1)
        Print("    [Automatic parameter substitution enabled]\n");
}

std::string firstWord(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_first_of(" \t", begin) - begin);
}

// True when the word is or abbreviates one of the keywords of the level; an ambiguous one counts,
// so that running it names the keywords it could mean.
bool isKeywordOf(const std::string& typed, const CommandType* level) {
    if (!level)
        return false;
    return cmpcom(level->command, typed.c_str()) == 0 || isKeywordOf(typed, level->left) ||
           isKeywordOf(typed, level->right);
}

// Asks for one of the keywords and shows its help: the typed keyword is appended to the words
// that led here. An empty line leaves, and so does Ctrl-C; a line that is no keyword leaves too
// and runs as typed, since the user took the question for the prompt.
void askForKeyword(void** params, int keycnt, CommandType* keywords) {
    std::string line = "Help ";
    for (int i = 0; i < keycnt; ++i)
        line += std::string(word(params, i)) + " ";
    copyStringToBuffer("HelpLineBuffer", line.c_str());
    const char* full = nullptr;
    // Asked only once Ctrl-C would end the read, and not at all after one.
    const auto ask = [&] {
        std::printf("Enter Keyword (empty line to leave) > ");
        std::fflush(stdout);
        if (!interruptRequested())
            full = readLineToEndBuffer("HelpLineBuffer", stdin);
    };
    if (interruptRequested())
        return;
    if (interruptedWhileReading(ask)) {
        std::clearerr(stdin);
        std::printf("\n");
        return;
    }
    // Ctrl-D leaves the question only; the stream reads the next answer as before.
    if (std::feof(stdin)) {
        std::clearerr(stdin);
        std::printf("\n");
        return;
    }
    if (!full || std::strlen(full) <= line.size())
        return;
    // The buffer is filled again by a nested question, so the line is run from a copy.
    const std::string typed(full);
    const std::string answer = firstWord(typed.substr(line.size()));
    if (answer.empty())
        return;
    executeCommandLine(isKeywordOf(answer, keywords) ? typed.c_str() : typed.c_str() + line.size());
}

bool mentionsDefault(const char* text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("default") != std::string::npos;
}

// A setting's value before any change, unless its help already names it.
void printDefault(const CommandType* ct) {
    const char* value = builtInDefaultOf(ct);
    if (value && !mentionsDefault(ct->help))
        Print("    Default: %s\n", *value ? value : "(empty)");
}

void printCommandHelp(void** params, int parnum) {
    std::vector<void*> words(params, params + parnum);
    words.push_back(nullptr);
    const std::size_t maxWord = static_cast<std::size_t>(getMaxCommandSize()) + 1;
    std::vector<char> syntax(sizeof "Command syntax: " +
                             static_cast<std::size_t>(parnum) * maxWord);
    int keycnt = 0;
    CommandType* ct = findComKey(words.data(), syntax.data(), &keycnt);
    if (!ct || ct == getAmbiguous() || ct->internal == 2)
        return;
    Print("%s%s\n", syntax.data(), ct->parms);
    printCommandState(ct);
    if (*ct->help)
        printHelp(ct->help);
    printDefault(ct);
    if (ct->helpexec) {
        Print("\n");
        ct->helpexec();
        Print("\n");
    }
    if (!ct->keywords)
        return;
    Print("Keywords:\n");
    printComCol(ct->keywords);
    // Piped input holds the next command lines, not an answer.
    if (interactiveOn() && !runsUnattended() && isatty(fileno(stdin)))
        askForKeyword(params, keycnt, ct->keywords);
}

} // namespace

void printHelp(const char* string) {
    helpOut.reserve(static_cast<int>(std::strlen(string)) + 1);
    char* out = helpOut.X;
    for (const char* p = string; *p; ++p)
        if (*p != '$' && *p != '@')
            *out++ = *p;
    *out = '\0';
    helpOut.check();
    Print("%s\n", helpOut.X);
}

// ---- Conditions and loops ----

int COM_if(void** params, int parnum) {
    const char* line = nullptr;
    if (conditionIsTrue(word(params, 0)))
        line = word(params, 1);
    else if (parnum >= 3)
        line = word(params, 2);
    if (!line)
        return -parnum;
    const int rc = executeCommandLine(line);
    return rc != 0 ? rc : -parnum;
}

int COM_while(void** params, int parnum) {
    while (conditionIsTrue(word(params, 0))) {
        const int rc = executeCommandLine(word(params, 1));
        if (rc != 0)
            return endLoop(rc, parnum);
    }
    return -parnum;
}

int COM_repeat(void** params, int parnum) {
    const int count = *static_cast<int*>(params[0]);
    for (int i = 0; i < count; ++i) {
        const int rc = executeCommandLine(word(params, 1));
        if (rc != 0)
            return endLoop(rc, parnum);
    }
    return -parnum;
}

int COM_for(void** params, int parnum) {
    int rc = executeCommandLine(word(params, 0));
    if (rc > 0)
        return endLoop(rc, parnum);
    for (;;) {
        if (!conditionIsTrue(word(params, 1)))
            return -parnum;
        rc = executeCommandLine(word(params, 3));
        if (rc > 0)
            break;
        rc = executeCommandLine(word(params, 2));
        if (rc > 0)
            break;
    }
    return endLoop(rc, parnum);
}

int COM_continue(void**, int) {
    return 0;
}

int COM_verify(void** params, int) {
    const int wasOn = OutputStatus();
    TerminalOutputOff();
    executeCommandLine(word(params, 0));
    if (wasOn)
        TerminalOutputOn();
    return -1;
}

// ---- Command files and output ----

int COM_load(void** params, int parnum) {
    const InternalParameter* ip = findInternalParameter("interactive");
    const int before = ip ? ip->value : 0;
    executeCommandFile(word(params, 0), 1);
    if (ip)
        setIntPar("interactive", before);
    return -parnum;
}

int COM_file(void** params, int parnum) {
    return openOutputFile(params, parnum, "w");
}

int COM_file_append(void** params, int parnum) {
    return openOutputFile(params, parnum, "a");
}

int COM_file_off(void**, int) {
    setOutputFile(nullptr);
    return 0;
}

int COM_terminal_on(void**, int) {
    TerminalOutputOn();
    keepTerminalOutputForTheLine();
    return 0;
}

int COM_terminal_off(void**, int) {
    TerminalOutputOff();
    keepTerminalOutputForTheLine();
    return 0;
}

// ---- The run ----

int COM_prompt(void**, int) {
    if (getBackground()) {
        std::fputs("Prompt not acceptable in background job\n", stdout);
        std::fflush(stdout);
        std::exit(0);
    }
    TerminalOutputOn();
    setIntPar("interactive", 1);
    readFromTerminal();
}

int COM_quit(void**, int) {
    printCPUTime();
    endJob();
}

void endJob() {
    // A command that the answer "Quit" left in its middle was stopped.
    noteCommandOutcome();
    // A batch job whose output copy was not put in place did not do all it was asked, whether it
    // ran in the background or its lines were piped in; nor did a run one of whose command files
    // of the command line, or lines piped in, failed or was stopped, or a command file that did
    // not open.
    if (unattendedCommandFailed())
        Print("%s; exit code 1\n", jobFailureText().c_str());
    const bool copyInPlace = closeOutputFileAtEnd() || !(getBackground() || answerPiped());
    std::exit(copyInPlace && !unattendedCommandFailed() && !commandFileUnopened() ? 0 : 1);
}

int COM_CPU(void**, int) {
    printCPUTime();
    return 0;
}

int COM_system(void** params, int parnum) {
    std::size_t size = 10;
    for (int i = 0; i < parnum; ++i)
        size += std::strlen(word(params, i)) + 1;
    sysBuffer.reserve(static_cast<int>(size));
    char* end = sysBuffer.X;
    for (int i = 0; i < parnum; ++i) {
        const std::size_t len = std::strlen(word(params, i));
        std::memcpy(end, word(params, i), len);
        end += len;
        *end++ = ' ';
    }
    *end = '\0';
    sysBuffer.check();
    // The command writes straight to the terminal: a status line left standing would run into it.
    if (getAtLineBegin())
        endStatusLine();
    std::fflush(stdout);
    const int status = System("%s", sysBuffer.X);
    // Ctrl-C at the terminal ends the shell command, while this process is kept from the signal:
    // given on, it stops the line as Ctrl-C does anywhere else.
    if (status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        std::raise(SIGINT);
    return -parnum;
}

int COM_help(void** params, int parnum) {
    if (parnum == 0)
        printGeneralHelp();
    else
        printCommandHelp(params, parnum);
    return 1;
}

int COM_reseterrors(void**, int parnum) {
    resetError();
    return -parnum;
}

int COM_show_Errors(void**, int parnum) {
    showPreviousErrors();
    return -parnum;
}
