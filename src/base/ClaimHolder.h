// Who holds a claim made without a lock, and what can be known of that holder here. Where the file
// system keeps no locks, no lock tells a holder at work from one that was killed: a claim file then
// names its holder, by host, process number, a nonce of the process (a later process of the same
// number has another) and its process namespace (where numbers are counted), and a holder is
// looked for by its number only on the same host and in the same namespace. Any other is judged
// by the claim's age: its holder renews it while it holds it, and one not renewed for ten minutes
// is taken for gone.
#pragma once

#include <pthread.h>
#include <string>
#include <sys/types.h>

// A claim not renewed for this long is one whose holder is gone; a holder renews it this often.
constexpr long long ClaimStaleSeconds = 600;
constexpr unsigned ClaimRenewSeconds = 30;

struct ClaimHolder {
    bool named = false; // the text names a holder in the form below
    std::string host;
    long pid = 0;
    std::string nonce;
    std::string space; // the process namespace, "-" where it cannot be told
};

// A number of this process that no earlier process of the same number had.
const std::string& processNonce();
// The process namespace this process counts its number in ("-" where it cannot be told): a
// container of its own numbers its processes anew, so that a number of another one names nothing
// here, or another process.
std::string processSpace();
// When process pid began, in clock ticks since its host started (the start time the kernel keeps
// of it, in this process namespace's numbering): with the number it tells a process from a later
// one that got the same number. -1 where no process of that number can be read here.
long long processStartTicks(long pid);
// The line of a claim that names this process: "HOST PID NONCE SPACE".
std::string ownClaimLine();
// The holder a claim's text names: one line of that form, nothing else.
ClaimHolder claimHolderOf(const std::string& text);

enum class HolderState {
    Own,     // this process
    Live,    // a process of that number runs here (the holder, or another that got its number)
    Gone,    // no process of that number here, or this process's number with another nonce
    Unknown, // on another host or in another process namespace: only the claim's age tells
};
HolderState holderState(const ClaimHolder& holder);
// "process N", with " on host H" for another host and " (another process namespace)" for that.
std::string holderName(const ClaimHolder& holder);

// The claim open on fd renewed (its modification time set to now) every ClaimRenewSeconds by a
// thread of its own, which takes no signal, until the renewal ends. A child made by fork has no
// such thread, and its copy ends without waiting for one.
class ClaimRenewal {
public:
    explicit ClaimRenewal(int fd);
    ~ClaimRenewal();
    ClaimRenewal(const ClaimRenewal&) = delete;
    ClaimRenewal& operator=(const ClaimRenewal&) = delete;

private:
    static void* renewUntilStopped(void* self);
    pid_t maker_;
    int fd_;
    int stop_[2] = {-1, -1};
    bool running_ = false;
    pthread_t thread_{};
};
