// The two openings of every file: a reader opens a plain file only, without waiting on a pipe or
// reading a device without end; a writer opens anything else where it stands and never replaces
// it. (The words for each kind of object are checked through the preferences, in DefaultsTest.)
#include "base/FileOpening.h"

#include "base/FileWrites.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using testsupport::entriesOf;

// What a reader of the pipe, there before the write began, got from it.
std::string readThroughPipe(const std::string& pipe, const std::function<void()>& write) {
    const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    write();
    std::string got;
    char block[4096];
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        got.append(block, static_cast<std::size_t>(n));
    close(fd);
    return got;
}

// Each way of writing a file, given the text.
const std::pair<const char*, std::function<int(const std::string&, const std::string&)>>
    Writers[] = {
        {"appendWhole", [](auto& name, auto& text) { return appendWhole(name, text); }},
        {"replaceWhole", [](auto& name, auto& text) { return replaceWhole(name, text); }},
        {"a copy of printed output",
         [](auto& name, auto& text) {
             int error = 0;
             FILE* f = openWhole(name, WholeMode::Copy, &error);
             if (!f)
                 return error;
             std::fputs(text.c_str(), f);
             return closeWhole(f);
         }},
        {"a replacing stream",
         [](auto& name, auto& text) {
             WholeFile f(name, WholeMode::Replace);
             if (!f.stream())
                 return f.error();
             std::fputs(text.c_str(), f.stream());
             return f.close();
         }},
        {"a stream of the C library, as Fopen opens it",
         [](auto& name, auto& text) {
             int error = 0;
             FILE* f = openTextToWrite(name, WriteOpen::Truncate, &error);
             if (!f)
                 return error;
             std::fputs(text.c_str(), f);
             const int flushed = std::fflush(f) == 0 ? 0 : errno;
             std::fclose(f);
             return flushed;
         }},
};

bool isFifo(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool isLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A stop (SIGALRM standing for Ctrl-C, caught with SA_RESTART as the program catches its signals)
// after the given milliseconds; should nothing hear it, a second one ends the process 10 s later,
// instead of leaving the test waiting for ever.
void noteStop(int) {
    stopSignal = 1;
    const itimerval later{{0, 0}, {10, 0}};
    setitimer(ITIMER_REAL, &later, nullptr);
}

void stopAfter(int milliseconds) {
    struct sigaction action {};
    action.sa_handler = noteStop;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    const itimerval after{{0, 0}, {0, milliseconds * 1000}};
    setitimer(ITIMER_REAL, &after, nullptr);
}

void noMoreStops() {
    const itimerval none{};
    setitimer(ITIMER_REAL, &none, nullptr);
    signal(SIGALRM, SIG_DFL);
    stopSignal = 0;
}

} // namespace

// Nothing but a plain file is opened for reading, and nothing waits: a named pipe without a writer
// held every reader in a blocking open, and a link to /dev/zero was read until memory ran out.
TEST(FileOpening, OnlyAPlainFileIsReadAndNothingWaits) {
    testsupport::TempDir dir;
    const std::string pipe = dir.path() + "/pipe", zero = dir.path() + "/zero",
                      plain = dir.path() + "/plain";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", zero);
    writeText(plain, "first\nsecond\n");
    for (const auto& [name, why] : {std::pair{pipe, "is a named pipe"},
                                    {zero, "is a symbolic link to a device"},
                                    {dir.path(), "is a folder"},
                                    {dir.path() + "/none", "is missing"}}) {
        std::string said;
        EXPECT_EQ(openFileToRead(name, &said), -1) << name;
        EXPECT_EQ(said, why);
        for (const ReadOpen how : {ReadOpen::AndWrite, ReadOpen::AndAppend})
            EXPECT_EQ(openFileToRead(name, nullptr, how), -1) << name;
        const FileReader in(name);
        EXPECT_FALSE(in.is_open());
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(in.why(), why);
        std::string text;
        EXPECT_FALSE(readWholeText(name, text, said, 1 << 20));
        EXPECT_EQ(text, "");
        EXPECT_EQ(openTextToRead(name), nullptr);
    }
    // A claim takes a folder as it stands, and nothing else that is no plain file.
    const int folder = openFileToRead(dir.path(), nullptr, ReadOpen::FolderToo);
    EXPECT_GE(folder, 0);
    close(folder);
    EXPECT_EQ(openFileToRead(pipe, nullptr, ReadOpen::FolderToo), -1);
    EXPECT_TRUE(isFifo(pipe));

    std::string text, why;
    EXPECT_TRUE(readWholeText(plain, text, why, 13));
    EXPECT_EQ(text, "first\nsecond\n");
    EXPECT_FALSE(readWholeText(plain, text, why, 12));
    EXPECT_EQ(why, "is larger than 12 bytes");
}

// A reader of a plain file gives its lines and tells where it stands, as a file stream does: the
// resumed scans cut a broken last line at the place read.
TEST(FileOpening, AReaderTellsWhereItIs) {
    testsupport::TempDir dir;
    const std::string plain = dir.path() + "/plain";
    std::string text;
    for (int k = 0; k < 20000; k++)
        text += "line " + std::to_string(k) + "\n";
    writeText(plain, text + "cut");
    // Within a bound, the reader holds the start of a line back until its end is read.
    for (const std::size_t bound : {std::size_t{0}, std::size_t{100}}) {
        FileReader in(plain, {.longestLine = bound});
        ASSERT_TRUE(in.is_open());
        std::size_t at = 0;
        std::string line;
        for (int k = 0; k < 20000; k++) {
            ASSERT_TRUE(std::getline(in, line));
            at += line.size() + 1;
            ASSERT_EQ(static_cast<std::size_t>(in.tellg()), at) << k << " within " << bound;
        }
        EXPECT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "cut");
        EXPECT_TRUE(in.eof());
        in.clear();
        in.seekg(-3, std::ios::end);
        EXPECT_EQ(static_cast<std::size_t>(in.tellg()), text.size());
        in.seekg(5);
        EXPECT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "0");
    }
}

// Anything but a plain file at a name that is written (a named pipe, a device, a link to one) is
// written where it stands, as any program writes it, and stays what it was: every writer put its
// text beside it and renamed it over it, so that the pipe's reader got nothing and the pipe was
// gone, and a device node became a plain file ("file /dev/null" as root replaced the system's).
TEST(FileOpening, WhatIsNoPlainFileIsWrittenWhereItStands) {
    for (const auto& [writer, write] : Writers) {
        SCOPED_TRACE(writer);
        testsupport::TempDir dir;
        const std::string pipe = dir.path() + "/pipe", link = dir.path() + "/link";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
        fs::create_symlink("pipe", link);
        for (const std::string& name : {pipe, link}) {
            int written = -1;
            EXPECT_EQ(readThroughPipe(pipe, [&] { written = write(name, "through\n"); }),
                      "through\n")
                << name;
            EXPECT_EQ(written, 0) << name;
        }
        EXPECT_TRUE(isFifo(pipe));
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"link", "pipe"}));

        // A device node of the test's own, a null device: only root may make one.
        const std::string device = dir.path() + "/null";
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            continue;
        fs::remove(link);
        fs::create_symlink("null", link);
        for (const std::string& name : {device, link})
            EXPECT_EQ(write(name, "discarded\n"), 0) << name;
        struct stat st {};
        ASSERT_EQ(stat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"link", "null", "pipe"}));
    }
}

// A named pipe without a reader is waited on as a blocking open waits, but a stop ends the wait
// (the program's signals restarted the blocking open after each one, and only SIGKILL ended it);
// after a stop no reader is waited for. The pipe stays.
TEST(FileOpening, AStopEndsTheWaitForAPipesReader) {
    testsupport::TempDir dir;
    const std::string pipe = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    stopAfter(200);
    EXPECT_EQ(appendWhole(pipe, "nobody reads\n"), EINTR);
    EXPECT_EQ(stopSignal, 1);
    int error = 0;
    EXPECT_EQ(openWhole(pipe, WholeMode::Copy, &error), nullptr);
    EXPECT_EQ(error, EINTR);
    noMoreStops();
    EXPECT_TRUE(isFifo(pipe));
    EXPECT_EQ(writeFailureText(pipe, EINTR),
              "Could not write file " + pipe + " (Interrupted system call)");
}

// What can be written neither where it stands nor in its place is refused at the opening, named
// for what it is, and left as it was: a socket, a folder (whose copy was written whole and only
// its rename failed, at the end), a link that leads nowhere (replaced by a plain file).
TEST(FileOpening, WhatCannotBeWrittenIsRefusedAtTheOpening) {
    testsupport::TempDir dir;
    const std::string socketPath = dir.path() + "/socket", dangling = dir.path() + "/dangling",
                      folder = dir.path() + "/folder";
    testsupport::makeSocketFile(socketPath);
    fs::create_symlink("nowhere", dangling);
    fs::create_directory(folder);
    for (const auto& [name, reason] :
         {std::pair{socketPath, "is a socket"},
          {dangling, "is a symbolic link to a missing file"},
          {folder, "Is a directory"}}) {
        for (const auto& [writer, write] : Writers) {
            const int error = write(name, "text\n");
            EXPECT_NE(error, 0) << name << ", " << writer;
            EXPECT_EQ(writeFailureText(name, error),
                      "Could not write file " + name + " (" + reason + ")")
                << writer;
        }
        int error = 0;
        EXPECT_EQ(openWhole(name, WholeMode::Copy, &error), nullptr) << name;
    }
    EXPECT_TRUE(isLink(dangling));
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"dangling", "folder", "socket"}));
}

// In a folder with the sticky bit (a shared /tmp, a group folder with +t) a file of another user
// cannot be renamed over: replacing it is refused at the opening, before anything is written. The
// copy of "file NAME" was written whole and lost when its rename was refused at the end.
TEST(FileOpening, AFileThatCannotBeRenamedOverIsRefusedAtTheOpening) {
    if (geteuid() != 0)
        GTEST_SKIP() << "writing as another user needs root";
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const std::string theirs = dir.path() + "/theirs";
    writeText(theirs, "kept\n");
    EXPECT_EXIT(
        {
            // The user nobody.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            int error = 0;
            const bool copyRefused = !openWhole(theirs, WholeMode::Copy, &error) && error == EPERM;
            _exit(copyRefused && replaceWhole(theirs, "new\n") == EPERM ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    std::string text, why;
    EXPECT_TRUE(readWholeText(theirs, text, why, 100));
    EXPECT_EQ(text, "kept\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"theirs"});
}

// ---------------------------------------------------------------- reading within a bound

namespace {

std::vector<std::string> linesOf(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines given before the reading ended, and why it ended ("" at the end of the file).
struct Reading {
    std::vector<std::string> lines;
    std::string why;
};

Reading readWithin(const std::string& file, const ReadBound& bound) {
    FileReader in(file, bound);
    Reading read{linesOf(in), ""};
    if (in.cut()) {
        EXPECT_TRUE(in.bad());
        read.why = in.why();
    }
    return read;
}

// SIGINT goes to stopOnInterrupt's handler while the scope lasts, sent by a child of the test
// after the given milliseconds; the handler and the stop before come back.
class InterruptAfter {
public:
    explicit InterruptAfter(int milliseconds) {
        sigaction(SIGINT, nullptr, &saved_);
        stopOnInterrupt();
        const pid_t parent = getpid();
        child_ = fork();
        if (child_ == 0) {
            usleep(static_cast<useconds_t>(milliseconds) * 1000);
            kill(parent, SIGINT);
            _exit(0);
        }
    }
    ~InterruptAfter() {
        waitpid(child_, nullptr, 0);
        sigaction(SIGINT, &saved_, nullptr);
        clearInterrupt();
        clearStop();
    }
    InterruptAfter(const InterruptAfter&) = delete;
    InterruptAfter& operator=(const InterruptAfter&) = delete;

private:
    struct sigaction saved_ {};
    pid_t child_ = -1;
};

} // namespace

// A file of zero bytes (a sparse gigabyte, as a crash leaves at the end of an appended file) was
// read whole as one line: gigabytes in memory, and no stop heard meanwhile. A line longer than the
// bound now ends the reading where it begins, after the lines before it, without its text taken
// in; a line as long as the bound is read, also one that spans the reader's blocks.
TEST(FileOpening, AReaderWithinABoundEndsAtTheFirstLineLongerThanIt) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/zeros";
    writeText(file, "first\nsecond\n");
    ASSERT_EQ(truncate(file.c_str(), off_t{1} << 30), 0);
    const Reading zeros = readWithin(file, {.longestLine = 100});
    EXPECT_EQ(zeros.lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(zeros.why, "has a line longer than 100 bytes (line 3)");

    const std::string block(70000, 'x'); // more than a block of the reader
    struct Case {
        std::string text;
        std::size_t bound;
        std::vector<std::string> lines;
        const char* why;
    } cases[] = {
        {"abc\n" + block + "\nend", 70000, {"abc", block, "end"}, ""},
        {"abc\n" + block + "\nend", 69999, {"abc"}, "has a line longer than 69999 bytes (line 2)"},
        {"abc\n" + block, 69999, {"abc"}, "has a line longer than 69999 bytes (line 2)"},
        {"four\nfive5\n", 4, {"four"}, "has a line longer than 4 bytes (line 2)"},
        {"four\nfive\n", 4, {"four", "five"}, ""},
    };
    for (const Case& c : cases) {
        writeText(file, c.text);
        const Reading read = readWithin(file, {.longestLine = c.bound});
        EXPECT_EQ(read.lines, c.lines) << c.why;
        EXPECT_EQ(read.why, c.why);
    }
}

// The bytes of a line were handed out as they came and the bound was met only at a later block, so
// that a reader taking words (an index file's numbers) took the start of a line of numbers longer
// than the bound for records before the reading ended. A line is now handed out once it is known
// whole within the bound: no word of a longer one is taken, wherever it falls among the blocks.
TEST(FileOpening, NoWordOfALineLongerThanTheBoundIsTaken) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/numbers";
    std::string numbers;
    for (int k = 1; numbers.size() <= 70000; k++)
        numbers += std::to_string(k % 13) + " ";
    const std::string near(65000, ' ');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> words;
        const char* why;
    } cases[] = {
        {"at the start", numbers + "\n", {}, "has a line longer than 65536 bytes (line 1)"},
        {"after a line",
         "7 8\n" + numbers + "\n9\n",
         {"7", "8"},
         "has a line longer than 65536 bytes (line 2)"},
        {"begun near the end of a block",
         "7" + near + "8\n" + numbers,
         {"7", "8"},
         "has a line longer than 65536 bytes (line 2)"},
        {"as long as the bound, across blocks", "7\n" + numbers.substr(0, 65536) + "\n9", {}, ""},
    };
    for (const Case& c : cases) {
        writeText(file, c.text);
        FileReader in(file, {.longestLine = 65536});
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        std::vector<std::string> expected = c.words;
        if (expected.empty() && *c.why == '\0') { // the whole file, word by word
            std::istringstream all(c.text);
            for (std::string word; all >> word;)
                expected.push_back(word);
        }
        EXPECT_EQ(words, expected) << c.what;
        EXPECT_EQ(in.cut() ? in.why() : "", c.why) << c.what;
    }
}

// A stop (Ctrl-C, SIGTERM) asked for while a file of gigabytes of short lines is read was heard
// only when it had all been read. A reader within a bound ends at the next block; one opened
// after the stop (to finish what was stopped), or whose caller hears stops itself, reads on.
TEST(FileOpening, AStopEndsTheReadingOfAReaderWithinABound) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/lines";
    std::string text;
    for (int k = 0; k < 100000; k++)
        text += "line " + std::to_string(k) + "\n";
    writeText(file, text);
    FileReader in(file, {.longestLine = 100});
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    stopSignal = 1;
    const std::size_t more = linesOf(in).size();
    EXPECT_LT(more, 10000u);
    EXPECT_TRUE(in.bad());
    EXPECT_TRUE(in.stopped());
    EXPECT_EQ(in.why(), "was not read to its end (stopped)");
    FileReader after(file, {.longestLine = 100});
    EXPECT_EQ(linesOf(after).size(), 100000u);
    EXPECT_FALSE(after.cut());
    stopSignal = 0;
    FileReader own(file, {.longestLine = 100, .stopsHeard = false});
    ASSERT_TRUE(std::getline(own, line));
    stopSignal = 1;
    EXPECT_EQ(linesOf(own).size(), 99999u);
    stopSignal = 0;
}

// A stream (a command file) is whatever gives text as it comes: a named pipe is opened without
// waiting for its writer and read as the writer writes, and Ctrl-C ends the wait for a writer that
// is silent. A plain file is read as far as it reached at the opening. What gives no text is
// refused in one line.
TEST(FileOpening, AStreamIsReadAsItComesAndAStopEndsTheWait) {
    testsupport::TempDir dir;
    const std::string pipe = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const ReadBound stream{.longestLine = 100, .from = ReadFrom::AnyStream};
    const pid_t writer = fork();
    if (writer == 0) {
        alarm(10); // should nobody read
        const int fd = open(pipe.c_str(), O_WRONLY);
        for (const char* part : {"one\ntw", "o\n", "three"}) {
            usleep(20000);
            if (write(fd, part, std::strlen(part)) < 0)
                _exit(1);
        }
        _exit(0);
    }
    EXPECT_EQ(readWithin(pipe, stream).lines, (std::vector<std::string>{"one", "two", "three"}));
    waitpid(writer, nullptr, 0);

    const pid_t silent = fork();
    if (silent == 0) {
        const int fd = open(pipe.c_str(), O_WRONLY);
        sleep(20);
        _exit(fd < 0);
    }
    {
        InterruptAfter interrupt(200);
        FileReader in(pipe, stream);
        EXPECT_TRUE(linesOf(in).empty());
        EXPECT_TRUE(in.stopped());
    }
    kill(silent, SIGKILL);
    waitpid(silent, nullptr, 0);

    const std::string plain = dir.path() + "/plain";
    writeText(plain, "before\n");
    FileReader in(plain, stream);
    EXPECT_EQ(in.plainSize(), 7);
    std::ofstream(plain, std::ios::app) << "added while it runs\n";
    EXPECT_EQ(linesOf(in), std::vector<std::string>{"before"});

    fs::create_symlink("loop", dir.path() + "/loop");
    for (const auto& [name, why] : {std::pair{dir.path(), "is a folder"},
                                    {dir.path() + "/loop", "is a loop of symbolic links"},
                                    {dir.path() + "/none", "is missing"}}) {
        const FileReader refused(name, stream);
        EXPECT_FALSE(refused.is_open()) << name;
        EXPECT_EQ(refused.why(), why);
    }
}

// A command the user stops at a question is never returned to, so that it never closes what it
// opened (the reader of a scan's ".models" stayed open at the prompt, one more at each stop). The
// stop closes every descriptor and stream opened here that is still open, readers and writers
// alike, once what the command undoes itself (which may need them) is undone. What the run keeps
// past the command (a log) stays open, and so does what outlived an earlier line; a number that
// its holder closed and a file opened some other way took since is not touched.
TEST(FileOpening, AStopClosesWhatTheStoppedCommandHasOpen) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/data";
    writeText(file, "one\ntwo\n");
    const auto isOpen = [](int fd) { return fcntl(fd, F_GETFD) != -1; };
    const int earlier = openFileToRead(file);
    keepDescriptorsOfEarlierLines();

    int error = 0;
    const int raw = openFileToRead(file);
    const int written = openFileToWrite(dir.path() + "/out", WriteOpen::Append, &error);
    const int unnamed = openUnnamedFile(dir.path(), &error);
    FILE* stream = openTextToRead(file);
    FileReader reader(file);
    std::string line;
    ASSERT_TRUE(std::getline(reader, line));
    const int log = openFileToWrite(dir.path() + "/log", WriteOpen::Append, &error);
    keepDescriptorPastStop(log);
    const int closed = openFileToRead(file);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(dup2(ends[0], closed), closed);
    for (const int fd : {earlier, raw, written, stream ? fileno(stream) : -1, log, closed})
        ASSERT_TRUE(isOpen(fd)) << fd;

    bool openAtTheUndo = false;
    const UndoneAtStop atStop([&] { openAtTheUndo = isOpen(raw) && isOpen(fileno(stream)); });
    UndoneAtStop::undoAll(true);
    closeDescriptorsAtStop();
    EXPECT_TRUE(openAtTheUndo);
    for (const int fd : {raw, written, unnamed, fileno(stream)})
        EXPECT_FALSE(isOpen(fd)) << fd;
    // The reader's too: of the file, only the descriptor of the earlier line stays open.
    int ofTheFile = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code unread;
        ofTheFile += fs::read_symlink(entry.path(), unread) == fs::path(file);
    }
    EXPECT_EQ(ofTheFile, 1);
    for (const int fd : {earlier, log, closed})
        EXPECT_TRUE(isOpen(fd)) << fd;
    struct stat st {};
    ASSERT_EQ(fstat(closed, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Its descriptor closed by the stop, the stream is let go without another close.
    std::fclose(stream);
    for (const int fd : {earlier, log, closed, ends[0], ends[1]})
        close(fd);
}
