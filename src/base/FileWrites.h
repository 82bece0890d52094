// Writes of result files that a full disk must not turn into silent losses: each gives 0 or the
// error number of its failure, and leaves the file whole, holding all of the text or none of it,
// so that a run resumed once there is room again finds only whole records.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Appends text to the file, made when absent. On failure the file is cut back to what it held
// before, and a file made here is removed again. A leading "~" is the home folder.
int appendWhole(const std::string& name, std::string_view text);
// The same at the end of a descriptor open for appending that a caller holds (under its lock);
// name is the file's, for reports and the write fault.
int appendWholeTo(int fd, std::string_view text, const std::string& name);
// The file replaced by one holding text: written beside it under a temporary name, synced and
// renamed into place, so that it is never seen empty or cut.
int replaceWhole(const std::string& name, std::string_view text);
// Text written to an open stream; 0 or the error number. What a failed write left in the file
// is the caller's to remove.
int putText(FILE* f, std::string_view text, const std::string& name);
// The text that the stream given to write receives, collected in memory (no file on disk).
std::string capturedText(const std::function<void(FILE*)>& write);
// What a file holds now (its size; -1 when it is absent), so that a write that went in can be
// taken back when a write belonging with it fails.
struct FileMark {
    std::string path;
    long long size = -1;
};
FileMark markFile(const std::string& name);
// The file cut back to the mark, or removed when it was absent then; false when that fails.
bool restoreFile(const FileMark& mark);
// "Could not write file NAME (the error's text)".
std::string writeFailureText(const std::string& name, int error);

// Tests make writes fail: the fault is asked before every write of these functions with the
// file's name and gives the error number the write fails with (after half of its text is
// written, as a disk that fills up leaves it), 0 for a write that goes ahead; null removes it.
using WriteFault = int (*)(const char* name);
void setWriteFault(WriteFault fault);
