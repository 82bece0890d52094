// Every file the program opens is opened by one of two functions: openFileToRead and
// openFileToWrite (the writers of FileWrites use the second). Whatever stands at a name, neither
// waits on it unheard, reads it without end, or replaces it:
// - a reader opens a plain file only, without blocking, and names anything else in one line ("is
//   a named pipe", "is a symbolic link to a device", "is a loop of symbolic links");
// - a writer opens anything but a plain file (a device, a named pipe, a link to one) in place, as
//   any program does: only a plain file is ever replaced. A named pipe is waited on until its
//   reader comes, and a stop (Ctrl-C, SIGTERM) ends the wait.
#pragma once

#include <cstddef>
#include <cstdio>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

struct stat;

// What stands at a name, looked at without opening anything: opening a pipe waits for its other
// end, and a device may never end its text.
struct FileStanding {
    enum Kind { Absent, Unreachable, PlainFile, Folder, Other } kind = Absent;
    // "is a named pipe", "is a symbolic link to a device", ...; empty for a plain file and for
    // nothing.
    std::string what;
    // What a write there would meet; 0 for a plain file and for nothing.
    int error = 0;
    bool plain() const { return kind == PlainFile; }
    // Something stands there that is no plain file (nor a folder when folders are taken).
    bool foreign(bool folderTaken = false) const {
        return kind == Other || (kind == Folder && !folderTaken);
    }
};
// A leading "~" is the home folder, as for every file name.
FileStanding standingAt(const std::string& name);
// A plain file (or a link to one) stands at the name.
bool plainFileAt(const std::string& name);

// ---- reading ----

enum class ReadOpen {
    Text,          // read only
    AndWrite,      // read and write: a record lock, a cut of the last line
    AndAppend,     // read and append, under a record lock
    AndAppendMade, // the same, an absent file made first
    FolderToo,     // read only, a folder taken as it stands: a claim locks either
    NotALink, // read only, a symbolic link refused (ELOOP): a record anyone may plant a link for
};
// The descriptor of the plain file at the name, opened without blocking (and then blocking again),
// or -1 with errno set (ENOENT for nothing there, EISDIR for a folder, EINVAL for any other kind)
// and *why telling it in words ("is missing", "is a named pipe", "cannot be read (Permission
// denied)"). With AndAppendMade, *made (where given) tells that this call made the file.
int openFileToRead(const std::string& name, std::string* why = nullptr,
                   ReadOpen how = ReadOpen::Text, bool* made = nullptr);
// The whole text of the plain file at the name, at most limit bytes: a larger one is not read
// ("is larger than LIMIT bytes"). False with *why as for openFileToRead.
bool readWholeText(const std::string& name, std::string& text, std::string& why, std::size_t limit);
// A stream to read the plain file with the C library (fgets, fscanf), closed with fclose; null
// with *why and errno as for openFileToRead.
FILE* openTextToRead(const std::string& name, std::string* why = nullptr);

// A stop (Ctrl-C, the answer "No", SIGTERM) asked for since it was made: what reads a long file
// looks at it between blocks. One asked for before is not heard: a reader that finishes what was
// stopped reads to its end.
class StopSince {
public:
    StopSince();
    bool heard() const;

private:
    bool stopBefore_, endBefore_;
};

// What a reader within a bound reads: a plain file, or (a command file) whatever stands at the name
// and gives text as it comes: a named pipe, a terminal, a device.
enum class ReadFrom { PlainFile, AnyStream };

// How a reader reads within a bound: a line longer than longestLine bytes ends the reading where
// it begins, without its text being taken in, and so does a stop asked for after the opening
// (Ctrl-C, SIGTERM; for a stream also while it waits for its writer) unless the reader's caller
// hears stops itself between the lines it takes.
struct ReadBound {
    std::size_t longestLine = 0;
    bool stopsHeard = true;
    ReadFrom from = ReadFrom::PlainFile;
};

// An input stream on the plain file at the name, read line by line or as a whole; when it cannot
// be opened it is failed from the start and why() tells the reason.
class FileReader : public std::istream {
public:
    explicit FileReader(const std::string& name);
    // Read within a bound. When the bound or a stop ends the reading, the stream is bad (the line
    // read so far is not taken for a whole one), and why() says it in words ("has a line longer
    // than 4096 bytes (line 1)"). A stream (AnyStream) is opened without waiting for its writer; a
    // plain file so opened is read no further than it reached at the opening, so that lines added
    // while they run are not run.
    FileReader(const std::string& name, const ReadBound& bound);
    ~FileReader() override;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    bool is_open() const;
    // Why it did not open ("is missing", "is a named pipe"), or why the reading ended early.
    const std::string& why() const;
    // The reading ended early: a line too long, a stop, a read that failed.
    bool cut() const;
    // ... by a stop.
    bool stopped() const;
    // A line longer than the bound ended the reading.
    bool tooLong() const;
    // The size of the plain file read, at the opening; -1 for a stream.
    long long plainSize() const;
    // The status of the plain file read, from its descriptor at the opening (which file it is,
    // whatever stands at its name since); false for a stream.
    bool plainFileRead(struct stat* st) const;

private:
    void open(const std::string& name, const ReadBound& bound);
    std::unique_ptr<std::streambuf> buffer_;
    std::string why_;
};

// ---- writing ----

enum class WriteOpen {
    Append,   // at the end, made when absent
    New,      // made anew: a name taken by anything (a link that leads nowhere too) is EEXIST
    Existing, // at the end of what is there, never made: nothing there is ENOENT
    Truncate, // emptied, made when absent, as the C library's "w" opens it
};
// The descriptor of the file at the name opened for writing, or -1 with the error in *error. A
// plain file (or nothing) is opened as asked, *made telling whether it was made here. Anything
// else but a folder is opened in place for writing (a folder is EISDIR, a link that leads nowhere
// ENOENT, a loop of links ELOOP, a socket EINVAL): a named pipe without reader is waited on, and a
// stop ends the wait with EINTR. *inPlace tells that a device or a pipe was opened: it cannot be
// cut back or replaced.
int openFileToWrite(const std::string& name, WriteOpen how, int* error, bool* made = nullptr,
                    bool* inPlace = nullptr);
// A new plain file without a name in the folder, open for appending as a file made by
// openFileToWrite is, to be given a name once it is ready (linkat through /proc/self/fd); -1 with
// the error in *error, EOPNOTSUPP or EISDIR where the file system makes no such file.
int openUnnamedFile(const std::string& folder, int* error);

// A second descriptor of the run's own output or error (fd), to write a name that leads there
// where the run writes it; -1 with errno set.
int duplicateOutput(int fd);

// A stream to write the file with the C library, closed with fclose; null with the error in
// *error.
FILE* openTextToWrite(const std::string& name, WriteOpen how, int* error);

// ---- what a stop lets go ----

// Every descriptor opened here (and every stream on one) is the running command's until it is
// closed. A command the user stops at a question is never returned to, so that it never closes
// what it opened: the stop closes every one still open, after what the command itself undoes at a
// stop (UndoneAtStop). What a command keeps open for the run (a log, the copy of "file") is kept
// from that, and so is what outlived the terminal line it was opened in.
void keepDescriptorPastStop(int fd);
// The descriptors of the stopped command closed; what the stop runs last.
void closeDescriptorsAtStop();
// What is open now outlived its line: the terminal loop calls it at each new line.
void keepDescriptorsOfEarlierLines();

// The reason of a failed open or write, for the reports: what stands at the name when it was
// refused for not being a plain file ("is a named pipe"), else the error's text.
std::string fileErrorText(const std::string& name, int error);
