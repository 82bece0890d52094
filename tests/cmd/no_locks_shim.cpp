// Preloaded into the program, this makes every lock fail as a file system without a reachable lock
// service fails it (an NFS mount whose lock daemon is gone): fcntl record locks, open-file locks
// and flock give ENOLCK; every other fcntl goes through.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

extern "C" {

int fcntl(int fd, int command, ...) {
    va_list ap;
    va_start(ap, command);
    void* argument = va_arg(ap, void*);
    va_end(ap);
    switch (command) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
        errno = ENOLCK;
        return -1;
    default:
        break;
    }
    using Call = int (*)(int, int, ...);
    static const Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "fcntl"));
    return next(fd, command, argument);
}

int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

int flock(int, int) {
    errno = ENOLCK;
    return -1;
}
}
