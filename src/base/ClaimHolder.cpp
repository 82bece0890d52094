#include "base/ClaimHolder.h"

#include "base/FileOpening.h"
#include "base/SystemUtility.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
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

// What /proc tells of process pid: the text of its "stat" after the command's name, which may
// hold blanks and parentheses (fields count from the last closing one: " STATE PPID ..."); empty
// where no process of that number can be read.
std::string procStatFields(long pid) {
    std::string text, why;
    if (!readWholeText("/proc/" + std::to_string(pid) + "/stat", text, why, 4096))
        return "";
    const std::size_t close = text.rfind(')');
    return close == std::string::npos ? "" : text.substr(close);
}

long long readStartTicks(long pid) {
    const std::string fields = procStatFields(pid);
    // The start time is the 20th field after the state.
    const char* at = fields.empty() ? nullptr : fields.c_str();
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

bool processRuns(long pid) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    if (!ownFacts().procIsOwn)
        return true;
    // Killed or ended, and not yet reaped by its parent: it holds nothing any more.
    const std::string fields = procStatFields(pid);
    return fields.size() < 3 || (fields[2] != 'Z' && fields[2] != 'X');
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
    if (!processRuns(holder.pid))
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

// The claims this process renews, by their descriptor plus one (0: a free slot). A timer's signal
// renews them in whatever thread it finds, between any two steps of the run: a claim held a moment
// costs no thread, and one held for hours is renewed while the run computes or sleeps. The signal
// restarts the calls it finds waiting (SA_RESTART), and a pause it cuts short is one every loop
// that pauses here takes again. More claims at once than the slots are not renewed: a run holds a
// few.
constexpr int RenewedSlots = 256;
std::atomic<int> renewed[RenewedSlots];
int renewedCount = 0;
unsigned renewSeconds = ClaimRenewSeconds;

// The timer of the process that made it: a child made by fork has none of its parent's.
pid_t timerOf = 0;
timer_t timer{};

void renewHeldClaims(int) {
    const int saved = errno;
    for (const std::atomic<int>& slot : renewed)
        if (const int held = slot.load(std::memory_order_relaxed); held > 0)
            futimens(held - 1, nullptr);
    errno = saved;
}

// A child made by fork renews none of its parent's claims.
void forgetRenewals() {
    for (std::atomic<int>& slot : renewed)
        slot.store(0, std::memory_order_relaxed);
    renewedCount = 0;
}

void armTimer(unsigned seconds) {
    struct itimerspec every {};
    every.it_interval.tv_sec = seconds;
    every.it_value.tv_sec = seconds;
    timer_settime(timer, 0, &every, nullptr);
}

bool timerMade() {
    if (timerOf == getpid())
        return true;
    static const bool handled = [] {
        pthread_atfork(nullptr, nullptr, forgetRenewals);
        struct sigaction renew {};
        renew.sa_handler = renewHeldClaims;
        renew.sa_flags = SA_RESTART;
        sigemptyset(&renew.sa_mask);
        return sigaction(SIGRTMAX, &renew, nullptr) == 0;
    }();
    struct sigevent event {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGRTMAX;
    if (!handled || timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    timerOf = getpid();
    return true;
}

} // namespace

void renewClaim(int fd) {
    if (!timerMade())
        return;
    for (std::atomic<int>& slot : renewed) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1)) {
            if (renewedCount++ == 0)
                armTimer(renewSeconds);
            return;
        }
    }
}

void stopRenewingClaim(int fd) {
    for (std::atomic<int>& slot : renewed) {
        int held = fd + 1;
        if (slot.compare_exchange_strong(held, 0)) {
            if (--renewedCount == 0 && timerOf == getpid())
                armTimer(0);
            return;
        }
    }
}

void setClaimRenewSeconds(unsigned seconds) {
    renewSeconds = seconds;
}
