#include "base/ClaimHolder.h"

#include "base/SystemUtility.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool allOf(const std::string& text, int (*kind)(int)) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [kind](unsigned char c) { return kind(c) != 0; });
}

std::string readProcessSpace() {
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

// Whether /proc shows this process namespace: a process in a namespace of its own that kept its
// parent's /proc (unshare --pid without a /proc of its own) finds there other processes under its
// numbers.
bool readProcIsOwn() {
    char link[32] = "";
    const ssize_t n = readlink("/proc/self", link, sizeof link - 1);
    return n > 0 && std::string(link, static_cast<std::size_t>(n)) == std::to_string(getpid());
}

long long readStartTicks(long pid) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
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

// What a claim of this process says of it, read at its first claim: a child made by fork reads
// its own.
struct OwnFacts {
    bool known = false;
    std::string host;
    std::string nonce;
    std::string space;
    bool procIsOwn = false;
    std::string line;
};

OwnFacts& ownFacts();

void forgetOwnFacts() {
    ownFacts().known = false;
}

OwnFacts& ownFacts() {
    static OwnFacts facts;
    static const bool forgottenInChild = pthread_atfork(nullptr, nullptr, forgetOwnFacts) == 0;
    (void)forgottenInChild;
    if (!facts.known) {
        // The host as a claim's line holds it: a blank in a host's name would end the word.
        facts.host = getCurrentHostName();
        for (char& c : facts.host)
            if (std::isspace(static_cast<unsigned char>(c)))
                c = '_';
        std::random_device device;
        char text[24];
        std::snprintf(text, sizeof text, "%08x%08x", device(), device());
        facts.nonce = text;
        facts.space = readProcessSpace();
        facts.procIsOwn = readProcIsOwn();
        const long long start = facts.procIsOwn ? readStartTicks(getpid()) : -1;
        facts.line = facts.host + " " + std::to_string(getpid()) + " " + facts.nonce + " " +
                     facts.space + " " + (start >= 0 ? std::to_string(start) : "-") + "\n";
        facts.known = true;
    }
    return facts;
}

} // namespace

const std::string& processSpace() {
    return ownFacts().space;
}

long long processStartTicks(long pid) {
    return ownFacts().procIsOwn ? readStartTicks(pid) : -1;
}

const std::string& processNonce() {
    return ownFacts().nonce;
}

const std::string& ownClaimLine() {
    return ownFacts().line;
}

ClaimHolder claimHolderOf(const std::string& text) {
    ClaimHolder h;
    if (text.empty() || text.back() != '\n')
        return h;
    // Words apart by one blank, and nothing else: a line an editor changed (a carriage return, a
    // tab) is no claim this program made.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i + 1 < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ')
            words.emplace_back();
        else if (std::isgraph(c))
            words.back() += static_cast<char>(c);
        else
            return h;
    }
    // An earlier version's line ends with the namespace.
    if (words.size() < 4 || words.size() > 5)
        return h;
    const std::string& pid = words[1];
    const std::string start = words.size() == 5 ? words[4] : "-";
    if (words[0].empty() || !allOf(pid, isdigit) || pid.size() > 9 || !allOf(words[2], isxdigit) ||
        (words[3] != "-" && !allOf(words[3], isdigit)) ||
        (start != "-" && (!allOf(start, isdigit) || start.size() > 18)))
        return h;
    h.host = words[0];
    h.pid = std::stol(pid);
    h.nonce = words[2];
    h.space = words[3];
    h.start = start == "-" ? -1 : std::stoll(start);
    h.named = h.pid > 0;
    return h;
}

HolderState holderState(const ClaimHolder& holder) {
    const OwnFacts& own = ownFacts();
    if (!holder.named || holder.host != own.host || holder.space != own.space)
        return HolderState::Unknown;
    if (holder.pid == static_cast<long>(getpid()))
        return holder.nonce == own.nonce ? HolderState::Own : HolderState::Gone;
    if (kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH)
        return HolderState::Gone;
    // A process that got the number started after the holder.
    if (holder.start >= 0) {
        const long long start = processStartTicks(holder.pid);
        if (start >= 0 && start != holder.start)
            return HolderState::Gone;
    }
    return HolderState::Live;
}

std::string holderName(const ClaimHolder& holder) {
    std::string name = "process " + std::to_string(holder.pid);
    if (holder.host != ownFacts().host)
        name += " on host " + holder.host;
    else if (holder.space != ownFacts().space)
        name += " (another process namespace)";
    return name;
}

// ---- renewal ----

namespace {

// The claims this process renews, and the thread that renews them, told to stop through a pipe.
// The lock is held across a fork, so that a child never finds it held by a thread it has not.
struct Renewals {
    std::mutex lock;
    std::vector<int> fds;
    int stop[2] = {-1, -1};
    bool running = false;
    pthread_t thread{};
};

Renewals& renewals();

void* renewUntilStopped(void*) {
    Renewals& r = renewals();
    for (;;) {
        struct pollfd stop {
            r.stop[0], POLLIN, 0
        };
        const int ready = poll(&stop, 1, static_cast<int>(ClaimRenewSeconds) * 1000);
        if (ready > 0)
            return nullptr;
        if (ready == 0) {
            const std::lock_guard<std::mutex> held(r.lock);
            for (const int fd : r.fds)
                futimens(fd, nullptr);
        }
    }
}

// Set at the exit of the process, before the renewals are destroyed: claims let go after it (by
// handlers of the exit that ran before the renewals were made) no longer touch them.
bool renewalsEnded = false;

// The thread ended before what it uses is: at the exit of the process.
void stopRenewals() {
    Renewals& r = renewals();
    if (r.running) {
        [[maybe_unused]] const ssize_t told = write(r.stop[1], "s", 1);
        pthread_join(r.thread, nullptr);
        r.running = false;
    }
    renewalsEnded = true;
}

Renewals& renewals() {
    static Renewals r;
    static const bool handled =
        pthread_atfork([] { renewals().lock.lock(); }, [] { renewals().lock.unlock(); },
                       [] {
                           Renewals& child = renewals();
                           child.lock.unlock();
                           child.fds.clear();
                           for (int& fd : child.stop)
                               if (fd >= 0)
                                   close(std::exchange(fd, -1));
                           child.running = false;
                       }) == 0 &&
        std::atexit(stopRenewals) == 0;
    (void)handled;
    return r;
}

} // namespace

void renewClaim(int fd) {
    if (renewalsEnded)
        return;
    Renewals& r = renewals();
    {
        const std::lock_guard<std::mutex> held(r.lock);
        r.fds.push_back(fd);
    }
    if (r.running || (r.stop[0] < 0 && pipe2(r.stop, O_CLOEXEC) != 0))
        return;
    // Every signal stays with the threads that hear it: a stop ends a wait of the run's own.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    r.running = pthread_create(&r.thread, nullptr, renewUntilStopped, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void stopRenewingClaim(int fd) {
    if (renewalsEnded)
        return;
    Renewals& r = renewals();
    const std::lock_guard<std::mutex> held(r.lock);
    std::erase(r.fds, fd);
}
