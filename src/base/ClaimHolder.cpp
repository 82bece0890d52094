#include "base/ClaimHolder.h"

#include "base/FileOpening.h"
#include "base/SystemUtility.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The host as a claim's line holds it: a blank in a host's name would end the word.
std::string claimHost() {
    std::string host = getCurrentHostName();
    for (char& c : host)
        if (std::isspace(static_cast<unsigned char>(c)))
            c = '_';
    return host;
}

bool allOf(const std::string& text, int (*kind)(int)) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [kind](unsigned char c) { return kind(c) != 0; });
}

} // namespace

std::string processSpace() {
    char link[64] = "";
    const ssize_t n = readlink("/proc/self/ns/pid", link, sizeof link - 1);
    if (n <= 0)
        return "-";
    const std::string text(link, static_cast<std::size_t>(n));
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1)
        return "-";
    return text.substr(open + 1, close - open - 1);
}

long long processStartTicks(long pid) {
    std::string stat;
    std::string why;
    if (!readWholeText("/proc/" + std::to_string(pid) + "/stat", stat, why, 4096))
        return -1;
    const char* text = stat.c_str();
    // The command's name, in parentheses, may hold blanks and parentheses: fields count from the
    // last closing one, the start time being the 20th after it.
    const char* at = std::strrchr(text, ')');
    if (!at)
        return -1;
    for (int field = 0; field < 20 && at; field++)
        at = std::strchr(at + 1, ' ');
    if (!at)
        return -1;
    char* end = nullptr;
    const long long ticks = std::strtoll(at + 1, &end, 10);
    return end != at + 1 && ticks >= 0 ? ticks : -1;
}

const std::string& processNonce() {
    // Drawn anew in a child made by fork, which would otherwise share its parent's.
    static pid_t drawnBy = 0;
    static std::string nonce;
    if (drawnBy != getpid()) {
        std::random_device device;
        char text[24];
        std::snprintf(text, sizeof text, "%08x%08x", device(), device());
        nonce = text;
        drawnBy = getpid();
    }
    return nonce;
}

std::string ownClaimLine() {
    return claimHost() + " " + std::to_string(getpid()) + " " + processNonce() + " " +
           processSpace() + "\n";
}

ClaimHolder claimHolderOf(const std::string& text) {
    ClaimHolder h;
    if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1)
        return h;
    std::istringstream in(text);
    std::string pid, rest;
    if (!(in >> h.host >> pid >> h.nonce >> h.space) || (in >> rest))
        return h;
    if (!allOf(pid, isdigit) || pid.size() > 9 || !allOf(h.nonce, isxdigit) ||
        (h.space != "-" && !allOf(h.space, isdigit)))
        return h;
    h.pid = std::stol(pid);
    h.named = h.pid > 0;
    return h;
}

HolderState holderState(const ClaimHolder& holder) {
    if (!holder.named || holder.host != claimHost() || holder.space != processSpace())
        return HolderState::Unknown;
    if (holder.pid == static_cast<long>(getpid()))
        return holder.nonce == processNonce() ? HolderState::Own : HolderState::Gone;
    return kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH ? HolderState::Gone
                                                                          : HolderState::Live;
}

std::string holderName(const ClaimHolder& holder) {
    std::string name = "process " + std::to_string(holder.pid);
    if (holder.host != claimHost())
        name += " on host " + holder.host;
    else if (holder.space != processSpace())
        name += " (another process namespace)";
    return name;
}

void* ClaimRenewal::renewUntilStopped(void* self) {
    const auto* renewal = static_cast<const ClaimRenewal*>(self);
    for (;;) {
        struct pollfd stop {
            renewal->stop_[0], POLLIN, 0
        };
        const int ready = poll(&stop, 1, static_cast<int>(ClaimRenewSeconds) * 1000);
        if (ready > 0)
            return nullptr;
        if (ready == 0)
            futimens(renewal->fd_, nullptr);
    }
}

ClaimRenewal::ClaimRenewal(int fd) : maker_(getpid()), fd_(fd) {
    if (pipe2(stop_, O_CLOEXEC) != 0)
        return;
    // Every signal stays with the threads that hear it: a stop ends a wait of the run's own.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    running_ = pthread_create(&thread_, nullptr, renewUntilStopped, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ClaimRenewal::~ClaimRenewal() {
    if (running_ && getpid() == maker_) {
        [[maybe_unused]] const ssize_t told = write(stop_[1], "s", 1);
        pthread_join(thread_, nullptr);
    }
    for (const int fd : stop_)
        if (fd >= 0)
            close(fd);
}
