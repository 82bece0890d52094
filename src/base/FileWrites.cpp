#include "base/FileWrites.h"

#include "base/SystemUtility.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

WriteFault writeFault = nullptr;

// The text a write is to put in, and the error it is to fail with after that: a fault given by
// a test lets only the first half through.
std::string_view faultedPart(std::string_view text, const std::string& name, int* error) {
    *error = writeFault ? writeFault(name.c_str()) : 0;
    return *error == 0 ? text : text.substr(0, text.size() / 2);
}

int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

int appendWholeTo(int fd, std::string_view text, const std::string& name) {
    const off_t before = lseek(fd, 0, SEEK_END);
    if (before < 0)
        return errno;
    int fault = 0;
    const std::string_view part = faultedPart(text, name, &fault);
    int error = writeAll(fd, part);
    if (error == 0)
        error = fault;
    // Should the cut fail for another reason, the write is reported failed all the same.
    while (error != 0 && ftruncate(fd, before) != 0 && errno == EINTR) {
    }
    return error;
}

int appendWhole(const std::string& name, std::string_view text) {
    const std::string path = convertFileName(name.c_str());
    bool made = true;
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0)
        return errno;
    const off_t before = lseek(fd, 0, SEEK_END);
    int error = appendWholeTo(fd, text, name);
    if (close(fd) != 0 && error == 0) {
        error = errno;
        if (before >= 0 && truncate(path.c_str(), before) != 0)
            error = error != 0 ? error : errno;
    }
    if (error != 0 && made)
        unlink(path.c_str());
    return error;
}

int replaceWhole(const std::string& name, std::string_view text) {
    const std::string path = convertFileName(name.c_str());
    const std::string part = path + ".part" + std::to_string(getpid());
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = appendWholeTo(fd, text, name);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(part.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(part.c_str());
    return error;
}

int putText(FILE* f, std::string_view text, const std::string& name) {
    int fault = 0;
    const std::string_view part = faultedPart(text, name, &fault);
    if (std::fwrite(part.data(), 1, part.size(), f) != part.size())
        return errno != 0 ? errno : EIO;
    if (fault != 0)
        std::fflush(f);
    return fault;
}

std::string capturedText(const std::function<void(FILE*)>& writer) {
    char* data = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f)
        return "";
    writer(f);
    std::fclose(f);
    std::string text(data ? data : "", size);
    std::free(data);
    return text;
}

FileMark markFile(const std::string& name) {
    FileMark mark{convertFileName(name.c_str()), -1};
    struct stat st {};
    if (stat(mark.path.c_str(), &st) == 0)
        mark.size = st.st_size;
    return mark;
}

bool restoreFile(const FileMark& mark) {
    if (mark.size < 0)
        return unlink(mark.path.c_str()) == 0 || errno == ENOENT;
    return truncate(mark.path.c_str(), static_cast<off_t>(mark.size)) == 0;
}

std::string writeFailureText(const std::string& name, int error) {
    return "Could not write file " + name + " (" + std::strerror(error) + ")";
}

void setWriteFault(WriteFault fault) {
    writeFault = fault;
}
