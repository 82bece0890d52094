// Standard output sent to /dev/null (or appended to a file) while a benchmark runs commands that
// print.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Standard output goes to /dev/null, or to the end of file, while the object lives.
class Silenced {
public:
    explicit Silenced(const char* file = "/dev/null") {
        std::fflush(stdout);
        saved_ = dup(1);
        const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, 1);
        close(fd);
    }
    ~Silenced() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

private:
    int saved_ = -1;
};
