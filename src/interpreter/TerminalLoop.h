// The terminal loop: command lines read with the line editor and handed to the interpreter.
#pragma once

#include <string>

// Never returns: the process ends through one of its exits.
[[noreturn]] void readFromTerminal();
// Notes how the command just run ended: one of the command files of the command line, or of the
// lines piped in at the prompt, that failed (an error that ends a background run) or was stopped
// (at a question, by Ctrl-C) is a failure of the job, which then ends with exit code 1 however it
// ends. True when the command failed or was stopped, wherever it was typed.
bool noteCommandOutcome();
// True once a command of the command files of the command line, or piped in, failed or was
// stopped.
bool unattendedCommandFailed();
// What failed, said where the job ends or a "finish" is refused: "A command of the command files
// failed or was stopped", or the line piped in it began on; empty while nothing failed.
std::string jobFailureText();
// Standard input was a command file of the command line, read whole: the run ends as at the end
// of its input, without reading any of it again at the prompt.
[[noreturn]] void endAsAtEndOfInput();
// A command file of the command line could not be opened: the job did not run it, and the run
// ends with exit code 1, also where the prompt follows the files.
void noteUnopenedCommandFile();
bool commandFileUnopened();
// Neither of the two: a run begun afresh.
void resetJobOutcome();
