// Output file names of the current theory: one rule names every result file of the searches,
// spectra and scans, sorted in the output directory by theory, by extension or supersymmetry
// class and by bulk invariant. Both functions create the directory the file goes into and report
// a directory that cannot be made. The boundary-range tag the names end with is kept here too, and
// the supersymmetric-search flag that chooses between the supersymmetric and the other names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- The invariant number in file names ----
// A file's name follows from its invariant's number alone: at least three digits ("007", "042",
// "1234"), however many invariants are stored. Earlier versions wrote a fourth digit for numbers
// up to 999 while more than 999 invariants were stored ("0042"); such files are found and used
// where they stand, never renamed.

// The number as names are written now.
std::string invariantFileNumber(int number);
// Every spelling a file of that invariant may have: the one written now first, then the older
// one of four digits for numbers up to 999.
std::vector<std::string> invariantFileNumbers(int number);
// The digits a file name holds after leaf (the name up to the number, "Susy_MIPF__"), when
// nothing, "." or "[" follows them; none for a name of another stem or without them.
std::optional<std::string_view> invariantDigitsInName(std::string_view name, std::string_view leaf);

// The full file name for the current theory and bulk invariant: the output directory, the
// prefix "OutputFilePrefix", the theory part (a product's model code), the extension or
// supersymmetry part, the invariant number, the boundary-range tag and postfix. The number is
// spelt as the file stands, under either width (the one written now where both do); a file not
// there yet gets the older width while every file of the invariant in the folder has it, or, where
// files of both widths stand, while the search's ".settings" stands under the older one alone. An
// invariant without a number is named "unnumbered_" with its Ishibashi labels and digest. The text
// stays valid until the next call of the same function; it has no length limit.
char* getCurrentOutputFileName(const char* postfix);
// The same name, with no folder made: what the checks before a search look at.
std::string plannedOutputFileName(const char* postfix);
// The name of the heterotic spectra's files: a product is named by its tensor code, which leaves
// out the gauge factors "Heterotic factors" counts, where the other files name the model.
char* getCurrentHeteroticOutputFileName(const char* postfix);
// The name of the current theory as the files name it: a product's model code, a block's name.
std::string currentModelName();
// The same without the "_" and the invariant number: the name of files of the extension as a
// whole.
char* getCurrentOutputFileNameForExtension(const char* postfix);

// Whether a search or scan can write its files, tested before it does any work: a folder, the
// output directory, or the output directory and the current theory's folder in it. A folder not
// made yet is tried where it would be made, and none is made here. False after a report naming
// the folder that cannot be written.
bool outputFolderWritable(const char* routine, const char* folder);
bool outputDirectoryWritable(const char* routine);
bool currentOutputFoldersWritable(const char* routine);
// Why a file cannot be appended to; empty when it can or is not there. Anything but a plain file
// is refused for what it is ("a named pipe", "a symbolic link to a device").
std::string appendProblem(const std::string& name);
// Whether a file a search or scan will append to, and read back when it goes on, can be: false
// after the report, in the name of routine, that the command does nothing.
bool outputFileAppendable(const char* routine, int position, const std::string& name);
// Whether nothing but a plain file (or nothing) stands at each of the files of a run, tested
// before any of them is read, moved aside or written: a folder, a named pipe, a device or a link
// to one is none of the run's. False after the report of the first, as outputFileAppendable
// reports it.
bool onlyPlainFilesAt(const char* routine, int position, const std::vector<std::string>& files);

// The boundary-range tag "[a:b]" of the output file names; a = -1 empties it.
void setBoundaryLimitString(int a, int b);
const char* getBoundaryLimitString();

// ---- The supersymmetric-search flag ----
// The commands that start the searches set it; it lives here because the output file names read
// it afresh at each call and lie below the layers that search.

// 1 (the initial value) while the searches look for supersymmetric models, else 0.
int getSusySearch();
void setSusySearch(int value);
