#include "base/FileOpening.h"

#include "base/ClaimHolder.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- the descriptors open ----

// A descriptor opened here, known by the file it was opened on: a number that its holder closed
// and another open took since is not taken for it.
struct Opened {
    dev_t device = 0;
    ino_t inode = 0;
    // Serves the run past the command that opened it.
    bool kept = false;
};
// By number; a number given out again was closed in between. Made before any exit handler is
// registered, it outlives them all.
std::map<int, Opened> opened;

bool stillOpened(int fd, const Opened& o) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_dev == o.device && st.st_ino == o.inode;
}

// The descriptor, as the running command's; a failed open (-1) as it is.
int registered(int fd) {
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0)
        opened[fd] = Opened{st.st_dev, st.st_ino, false};
    return fd;
}

// A descriptor opened here closed here.
void closeOpened(int fd) {
    opened.erase(fd);
    close(fd);
}

// Read and write for everyone, less what the umask takes away.
constexpr mode_t NewFileMode = 0666;

// The words for a call that failed with error: "cannot be read (Permission denied)".
std::string failedWith(const char* words, int error) {
    return std::string(words) + " (" + std::strerror(error) + ")";
}

std::string pathOf(const std::string& name) {
    return convertFileName(name.c_str());
}

bool isLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The standing's error as the reading open sets it.
int readError(const FileStanding& at) {
    if (at.kind == FileStanding::Absent)
        return ENOENT;
    return at.error != 0 ? at.error : EINVAL;
}

void setWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

// The descriptor made blocking again once it is open: the reads and writes after the open wait
// as any others do.
void blockAgain(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A file read through its descriptor, a block at a time. Within a bound it hands out whole lines
// only: what was read of a line not ended yet waits for its end, so that no reader takes a word of
// a line that proves longer than the bound; such a line ends the reading once the lines before it
// are taken, and so does a stop. The stream that owns the buffer is then made bad, so that the
// line read so far is not taken for a whole one.
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer(int fd, std::istream& owner, const ReadBound& bound)
        : fd_(fd), owner_(owner), block_(BlockSize), longest_(bound.longestLine), from_(bound.from),
          stopsHeard_(bound.stopsHeard), atStop_([this] { letGo(); }) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = st.st_size;
            opened_ = st;
        }
        // A file of size 0 may give text all the same (as those of /proc do).
        if (bound.from == ReadFrom::AnyStream && size_ > 0)
            left_ = size_;
    }
    ~DescriptorBuffer() override { letGo(); }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    const std::string& why() const { return why_; }
    bool cut() const { return !why_.empty(); }
    bool tooLong() const { return tooLong_ && cut(); }
    bool stopped() const { return stopped_; }
    long long size() const { return size_; }
    const struct stat& opened() const { return opened_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (longest_ == 0)
            return fillAsItComes();
        for (;;) {
            if (cut() || tooLong_) {
                if (tooLong_)
                    endReading("has a line longer than " + std::to_string(longest_) +
                               " bytes (line " + std::to_string(tooLongLine_) + ")");
                return traits_type::eof();
            }
            keepUnhanded();
            const std::size_t before = filled_;
            const ssize_t n = readBlock();
            if (n < 0)
                return traits_type::eof();
            // The last line, without its newline, is whole at the end of the file.
            const std::size_t whole = n == 0 ? filled_ : wholeLines(before);
            if (whole > 0) {
                setg(block_.data(), block_.data(), block_.data() + whole);
                return traits_type::to_int_type(*gptr());
            }
            if (n == 0)
                return traits_type::eof();
        }
    }
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override {
        // What was read from the descriptor and not taken yet lies after the reader's place.
        const off_type unread = static_cast<off_type>(filled_) - (gptr() - eback());
        if (dir == std::ios::cur && off == 0) {
            const off_t at = lseek(fd_, 0, SEEK_CUR);
            return at < 0 ? pos_type(off_type(-1)) : pos_type(at - unread);
        }
        if (dir == std::ios::cur)
            off -= unread;
        const int whence = dir == std::ios::beg   ? SEEK_SET
                           : dir == std::ios::cur ? SEEK_CUR
                                                  : SEEK_END;
        const off_t at = lseek(fd_, static_cast<off_t>(off), whence);
        // Where a line begins is not known there: it counts from the new place.
        setg(nullptr, nullptr, nullptr);
        filled_ = 0;
        return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at));
    }
    pos_type seekpos(pos_type at, std::ios::openmode mode) override {
        return seekoff(off_type(at), std::ios::beg, mode);
    }

private:
    static constexpr std::size_t BlockSize = 1 << 16;

    // Closed at its end, or before at a stop, after which it reads as at the end of the file.
    void letGo() {
        if (fd_ >= 0)
            closeOpened(fd_);
        fd_ = -1;
    }

    // Without a bound, as any file stream reads.
    int_type fillAsItComes() {
        ssize_t n = 0;
        while ((n = read(fd_, block_.data(), block_.size())) < 0 && errno == EINTR) {
        }
        filled_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (n <= 0) {
            setg(nullptr, nullptr, nullptr);
            return traits_type::eof();
        }
        setg(block_.data(), block_.data(), block_.data() + n);
        return traits_type::to_int_type(*gptr());
    }

    // A command file ends at Ctrl-C (after which its lines are left out) or at a signal that ends
    // the run; other files at a stop asked for since they were opened (a reader opened after a
    // stop, to finish what was stopped, reads to its end).
    bool stopHeard() const {
        if (!stopsHeard_)
            return false;
        if (from_ == ReadFrom::AnyStream)
            return interruptRequested() != 0 || terminationRequested() != 0;
        return since_.heard();
    }

    void endReading(std::string why) {
        why_ = std::move(why);
        owner_.setstate(std::ios::badbit);
    }

    // The line begun and not ended yet moves to the front of the buffer, before the next block.
    void keepUnhanded() {
        const std::size_t handed = static_cast<std::size_t>(egptr() - eback());
        if (handed > 0)
            std::memmove(block_.data(), block_.data() + handed, filled_ - handed);
        filled_ -= handed;
        setg(nullptr, nullptr, nullptr);
    }

    // The next block, after what the buffer holds: 0 at the end, -1 when the reading ended. A
    // stream is waited on a little at a time, so that a stop is heard while its writer is silent.
    ssize_t readBlock() {
        constexpr int PollMilliseconds = 100;
        if (block_.size() < filled_ + BlockSize)
            block_.resize(filled_ + BlockSize);
        for (;;) {
            if (stopHeard()) {
                stopped_ = true;
                endReading("was not read to its end (stopped)");
                return -1;
            }
            if (size_ < 0) {
                pollfd ready{fd_, POLLIN, 0};
                if (poll(&ready, 1, PollMilliseconds) <= 0)
                    continue;
            }
            std::size_t want = BlockSize;
            if (left_ >= 0)
                want = std::min(want, static_cast<std::size_t>(left_));
            if (want == 0)
                return 0;
            const ssize_t n = read(fd_, block_.data() + filled_, want);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0) {
                endReading(failedWith("cannot be read", errno));
                return -1;
            }
            if (left_ >= 0)
                left_ -= n;
            filled_ += static_cast<std::size_t>(n);
            return n;
        }
    }

    // The end of the whole lines within the bound the buffer holds, which begins with a line and
    // has no newline before from; a line beyond the bound is noted, to end the reading once
    // those before it are taken.
    std::size_t wholeLines(std::size_t from) {
        const char* const begin = block_.data();
        for (std::size_t start = 0, at = from;;) {
            const void* found = std::memchr(begin + at, '\n', filled_ - at);
            const std::size_t end = found ? static_cast<const char*>(found) - begin : filled_;
            if (end - start > longest_) {
                tooLong_ = true;
                tooLongLine_ = lines_ + 1;
                return start;
            }
            if (!found)
                return start;
            lines_++;
            start = at = end + 1;
        }
    }

    int fd_;
    std::istream& owner_;
    std::vector<char> block_;
    // The bytes of block_ read from the descriptor; those handed out come first.
    std::size_t filled_ = 0;
    std::size_t longest_;
    ReadFrom from_;
    bool stopsHeard_;
    StopSince since_;
    long long size_ = -1;
    struct stat opened_ {};
    // What a plain file read as a stream has left of what it held at the opening; -1: no end.
    long long left_ = -1;
    // The lines handed out.
    long long lines_ = 0, tooLongLine_ = 0;
    bool tooLong_ = false, stopped_ = false;
    std::string why_;
    UndoneAtStop atStop_;
};

// Whatever stands at the name that gives text as it comes: a plain file, a named pipe (opened
// without waiting for its writer), a terminal, a device. The rest is refused as a reader of plain
// files refuses it. A stream stays without blocking: its reader waits on it a little at a time.
int openStreamToRead(const std::string& name, std::string* why) {
    const std::string path = pathOf(name);
    const FileStanding at = standingAt(path);
    if (at.plain() || at.kind != FileStanding::Other || at.error != EINVAL)
        return openFileToRead(name, why);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened (ENXIO).
        setWhy(why, error == ENXIO ? at.what : failedWith("cannot be read", error));
        errno = error;
        return -1;
    }
    setWhy(why, "");
    return registered(fd);
}

// A named pipe opened for writing: without a reader the open is tried again until one comes, as
// a blocking open would wait, except that a stop ends the wait (a blocking open is restarted
// after the signal). Ctrl-C counts while stops are deferred too, and a signal that ends the run
// however it came.
int openPipeToWrite(const std::string& path, int flags, int* error) {
    const bool interruptedBefore = interruptRequested() != 0;
    // A reader that takes more than a second is waited for with a word.
    constexpr int SaidAfter = 20, PollMilliseconds = 50;
    for (int polls = 0;; polls++) {
        const int fd = open(path.c_str(), flags | O_NONBLOCK);
        if (fd >= 0 || (errno != ENXIO && errno != EINTR)) {
            *error = fd < 0 ? errno : 0;
            return fd;
        }
        // After a stop a reader that is there still takes the text; one that is not there is no
        // longer waited for.
        if (stopSignal || terminationRequested() != 0 ||
            (!interruptedBefore && interruptRequested() != 0)) {
            *error = EINTR;
            return -1;
        }
        if (polls == SaidAfter) {
            // Straight to the terminal: the printed output may be copied into this very pipe.
            std::printf("Waiting for a reader of the named pipe %s\n", path.c_str());
            std::fflush(stdout);
        }
        poll(nullptr, 0, PollMilliseconds);
    }
}

// Anything but a plain file or a folder, opened for writing where it stands.
int openInPlace(const std::string& path, const FileStanding& at, int* error) {
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) {
        *error = at.error != 0 ? at.error : errno;
        return -1;
    }
    if (S_ISSOCK(target.st_mode)) {
        *error = EINVAL;
        return -1;
    }
    constexpr int Flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
    const int fd = S_ISFIFO(target.st_mode) ? openPipeToWrite(path, Flags, error)
                                            : open(path.c_str(), Flags | O_NONBLOCK);
    if (fd < 0) {
        if (!S_ISFIFO(target.st_mode))
            *error = errno;
        return -1;
    }
    blockAgain(fd);
    return registered(fd);
}

} // namespace

StopSince::StopSince() : stopBefore_(stopSignal != 0), endBefore_(terminationRequested() != 0) {}

bool StopSince::heard() const {
    return (stopSignal && !stopBefore_) || (terminationRequested() != 0 && !endBefore_);
}

FileStanding standingAt(const std::string& name) {
    const std::string path = pathOf(name);
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        return {FileStanding::Unreachable, failedWith("cannot be reached", error), error};
    }
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) {
        const int error = errno;
        if (error == ELOOP)
            return {FileStanding::Other, "is a loop of symbolic links", error};
        if (error == ENOENT)
            return {FileStanding::Other, "is a symbolic link to a missing file", error};
        return {FileStanding::Other,
                failedWith("is a symbolic link that cannot be followed", error), error};
    }
    if (S_ISREG(target.st_mode))
        return {FileStanding::PlainFile, "", 0};
    const char* via = S_ISLNK(link.st_mode) ? "is a symbolic link to " : "is ";
    const std::string what = via + std::string(fileKindName(target.st_mode));
    if (S_ISDIR(target.st_mode))
        return {FileStanding::Folder, what, EISDIR};
    return {FileStanding::Other, what, EINVAL};
}

bool plainFileAt(const std::string& name) {
    return standingAt(name).plain();
}

int openFileToRead(const std::string& name, std::string* why, ReadOpen how, bool* made) {
    if (made)
        *made = false;
    const std::string path = pathOf(name);
    FileStanding at = standingAt(path);
    if (how == ReadOpen::NotALink && isLink(path)) {
        setWhy(why, "is a symbolic link");
        errno = ELOOP;
        return -1;
    }
    if (how == ReadOpen::AndAppendMade && at.kind == FileStanding::Absent) {
        const int fd =
            open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            setWhy(why, fd >= 0 ? "" : failedWith("cannot be made", errno));
            if (made)
                *made = fd >= 0;
            return registered(fd);
        }
        // Made by another process meanwhile: opened as it stands.
        at = standingAt(path);
    }
    const bool folderTaken = how == ReadOpen::FolderToo && at.kind == FileStanding::Folder;
    if (!at.plain() && !folderTaken) {
        setWhy(why, at.kind == FileStanding::Absent ? "is missing" : at.what);
        errno = readError(at);
        return -1;
    }
    // Not blocking all the same: a pipe may take the file's place after the look.
    const int access = how == ReadOpen::AndWrite ? O_RDWR
                       : how == ReadOpen::AndAppend || how == ReadOpen::AndAppendMade
                           ? O_RDWR | O_APPEND
                           : O_RDONLY;
    const int fd = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                          (how == ReadOpen::NotALink ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int error = errno;
        setWhy(why, error == ENOENT ? "is missing" : failedWith("cannot be read", error));
        errno = error;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (folderTaken && S_ISDIR(st.st_mode)))) {
        close(fd);
        setWhy(why, std::string("is ") + fileKindName(st.st_mode));
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    blockAgain(fd);
    setWhy(why, "");
    return registered(fd);
}

bool readWholeText(const std::string& name, std::string& text, std::string& why,
                   std::size_t limit) {
    text.clear();
    const int fd = openFileToRead(name, &why);
    if (fd < 0)
        return false;
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            why = failedWith("cannot be read", errno);
        if (n <= 0)
            break;
        text.append(block.data(), static_cast<std::size_t>(n));
        if (text.size() > limit) {
            why = "is larger than " + std::to_string(limit) + " bytes";
            break;
        }
    }
    closeOpened(fd);
    return why.empty();
}

FILE* openTextToRead(const std::string& name, std::string* why) {
    const int fd = openFileToRead(name, why);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "r");
    if (!f) {
        const int error = errno;
        closeOpened(fd);
        setWhy(why, failedWith("cannot be read", error));
        errno = error;
    }
    return f;
}

FileReader::FileReader(const std::string& name) : std::istream(nullptr) {
    open(name, ReadBound{});
}

FileReader::FileReader(const std::string& name, const ReadBound& bound) : std::istream(nullptr) {
    open(name, bound);
}

void FileReader::open(const std::string& name, const ReadBound& bound) {
    const int fd = bound.from == ReadFrom::AnyStream ? openStreamToRead(name, &why_)
                                                     : openFileToRead(name, &why_);
    if (fd >= 0)
        buffer_ = std::make_unique<DescriptorBuffer>(fd, *this, bound);
    rdbuf(buffer_.get());
    if (!buffer_)
        setstate(std::ios::failbit);
}

FileReader::~FileReader() = default;

bool FileReader::is_open() const {
    return buffer_ != nullptr;
}

namespace {
const DescriptorBuffer* bufferOf(const std::unique_ptr<std::streambuf>& buffer) {
    return static_cast<const DescriptorBuffer*>(buffer.get());
}
} // namespace

const std::string& FileReader::why() const {
    return buffer_ ? bufferOf(buffer_)->why() : why_;
}

bool FileReader::cut() const {
    return buffer_ && bufferOf(buffer_)->cut();
}

bool FileReader::stopped() const {
    return buffer_ && bufferOf(buffer_)->stopped();
}

bool FileReader::tooLong() const {
    return buffer_ && bufferOf(buffer_)->tooLong();
}

long long FileReader::plainSize() const {
    return buffer_ ? bufferOf(buffer_)->size() : -1;
}

bool FileReader::plainFileRead(struct stat* st) const {
    if (plainSize() < 0)
        return false;
    *st = bufferOf(buffer_)->opened();
    return true;
}

int openUnnamedFile(const std::string& folder, int* error) {
    const int fd =
        open(pathOf(folder).c_str(), O_TMPFILE | O_WRONLY | O_APPEND | O_CLOEXEC, NewFileMode);
    *error = fd < 0 ? errno : 0;
    return registered(fd);
}

int duplicateOutput(int fd) {
    return registered(fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

int openFileToWrite(const std::string& name, WriteOpen how, int* error, bool* made, bool* inPlace) {
    const std::string path = pathOf(name);
    if (made)
        *made = false;
    if (inPlace)
        *inPlace = false;
    *error = 0;
    const FileStanding at = standingAt(path);
    if (at.kind == FileStanding::Unreachable) {
        *error = at.error;
        return -1;
    }
    if (how == WriteOpen::New && at.kind != FileStanding::Absent) {
        *error = EEXIST;
        return -1;
    }
    if (how == WriteOpen::Existing && at.kind == FileStanding::Absent) {
        *error = ENOENT;
        return -1;
    }
    if (at.kind == FileStanding::Folder) {
        *error = EISDIR;
        return -1;
    }
    if (at.foreign()) {
        const int fd = openInPlace(path, at, error);
        if (inPlace)
            *inPlace = fd >= 0;
        return fd;
    }
    constexpr int Flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    if (how == WriteOpen::Truncate) {
        // Not blocking: a pipe may take the file's place after the look.
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                  NewFileMode);
        if (fd >= 0)
            blockAgain(fd);
        else
            *error = errno;
        return registered(fd);
    }
    if (how == WriteOpen::Existing)
        errno = EEXIST;
    else
        fd = open(path.c_str(), Flags | O_CREAT | O_EXCL, NewFileMode);
    if (made)
        *made = fd >= 0;
    // Something came in its place meanwhile: a plain file is appended to; anything else is
    // looked at again, to be opened as what it is.
    if (fd < 0 && errno == EEXIST && how != WriteOpen::New) {
        if (!plainFileAt(path))
            return openFileToWrite(name, how, error, made, inPlace);
        fd = open(path.c_str(), Flags | O_NONBLOCK);
        if (fd >= 0)
            blockAgain(fd);
    }
    if (fd < 0)
        *error = errno;
    return registered(fd);
}

FILE* openTextToWrite(const std::string& name, WriteOpen how, int* error) {
    const int fd = openFileToWrite(name, how, error);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, how == WriteOpen::Truncate ? "w" : "a");
    if (!f) {
        *error = errno;
        closeOpened(fd);
    }
    return f;
}

std::string fileErrorText(const std::string& name, int error) {
    if (error == EINVAL || error == ENOENT || error == ELOOP) {
        const FileStanding at = standingAt(name);
        if (at.kind == FileStanding::Other && (error == EINVAL || error == at.error))
            return at.what;
    }
    return std::strerror(error);
}

void keepDescriptorPastStop(int fd) {
    if (const auto at = opened.find(fd); at != opened.end())
        at->second.kept = true;
}

void closeDescriptorsAtStop() {
    for (auto at = opened.begin(); at != opened.end();) {
        if (at->second.kept) {
            ++at;
            continue;
        }
        // A claim renewed by the timer is renewed no more: its number may be given out again.
        if (stillOpened(at->first, at->second)) {
            stopRenewingClaim(at->first);
            close(at->first);
        }
        at = opened.erase(at);
    }
}

void keepDescriptorsOfEarlierLines() {
    for (auto at = opened.begin(); at != opened.end();) {
        if (!stillOpened(at->first, at->second)) {
            at = opened.erase(at);
            continue;
        }
        at->second.kept = true;
        ++at;
    }
}
