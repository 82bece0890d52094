// Another process that holds a write lock on a file, as a process writing it does, until the
// holder object ends; after a minute it lets go by itself, so that a wait that would not end
// fails its test instead of hanging it.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class RecordLockHolder {
public:
    explicit RecordLockHolder(const std::string& path) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const char held = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? '1' : '0';
            if (write(ready[1], &held, 1) != 1)
                _exit(1);
            pollfd end{release[0], POLLIN, 0};
            poll(&end, 1, 60000);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char held = '0';
        held_ = read(ready[0], &held, 1) == 1 && held == '1';
        close(ready[0]);
    }
    ~RecordLockHolder() {
        if (release_ >= 0)
            close(release_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    RecordLockHolder(const RecordLockHolder&) = delete;
    RecordLockHolder& operator=(const RecordLockHolder&) = delete;
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};
