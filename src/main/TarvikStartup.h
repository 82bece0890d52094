// The steps of the program's start: the banner, the leading options, the command files given on
// the command line and what follows them.
#pragma once

// What remains to be written goes out when a signal ends the process; Ctrl-C ends a background
// run so, and elsewhere asks for a stop. A write past the file-size limit fails with its error.
void catchSignals(bool background);
// The banner; the host name is left out when it contains "unknown".
void printBanner(const char* host, const char* buildDate, const char* buildTime);
// "CPU: " and the value of CPUFREQ, when that is set.
void printProcessorNote();
void printUsage();
// Acts on the options "-a", "-b", "-p" and "-i" from argv[1] on, up to the first other word, and
// returns the index of that word (argc when none is left). "-i" ends the process.
int readLeadingOptions(int argc, char** argv);
// Whether those options leave the run in background mode, read without acting on them.
bool backgroundRequested(int argc, char** argv);
// Terminal output on and back to single-algebra input with the building block current.
void startSingleAlgebraInput();
// Runs the files in order, each with "interactive" off; one that does not open is named and
// skipped. A command that fails (an error that ends a background run) or is stopped ends the
// files: the rest is left out, and the run ends with exit code 1. Returns the number of files
// skipped.
int runCommandFiles(int count, char** files);
// The terminal loop, or in background mode the closing lines and exit code 0 (1 when a command
// file could not be opened, so that a batch job with a mistyped name does not look successful).
[[noreturn]] void finishCommandFiles(int unopened = 0);
