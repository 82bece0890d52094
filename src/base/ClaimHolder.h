// Who holds a claim made without a lock, and what can be known of that holder here. Where the file
// system keeps no locks, no lock tells a holder at work from one that was killed: a claim file then
// names its holder, by host, process number, a nonce of the process (a later process of the same
// number has another), its process namespace (where numbers are counted) and when the kernel
// started it (a later process that got the number started later), and a holder is looked for by
// its number only on the same host and in the same namespace. Any other is at work for all this
// host can tell: its holder renews the claim while it holds it, and one not renewed for ten minutes
// is named to the user, who alone knows whether its run is gone (a job stopped by its scheduler, a
// host whose clock is ahead or a stalled file server look the same from here).
#pragma once

#include <string>

// A claim not renewed for this long is named as one whose holder may be gone; a holder renews it
// this often.
constexpr long long ClaimStaleSeconds = 600;
constexpr unsigned ClaimRenewSeconds = 30;

struct ClaimHolder {
    bool named = false; // the text names a holder in the form below
    std::string host;
    long pid = 0;
    std::string nonce;
    std::string space; // the process namespace, "-" where it cannot be told
    // When the holder started (processStartTicks); -1 where the claim does not tell: one of an
    // earlier version, or of a process that could not read it.
    long long start = -1;
};

// A number of this process that no earlier process of the same number had.
const std::string& processNonce();
// The process namespace this process counts its number in ("-" where it cannot be told): a
// container of its own numbers its processes anew, so that a number of another one names nothing
// here, or another process. Read once in a process.
const std::string& processSpace();
// When process pid began, in clock ticks since its host started (the start time the kernel keeps
// of it, in this process namespace's numbering): with the number it tells a process from a later
// one that got the same number. -1 where no process of that number can be read here, and for every
// number where /proc is not of this process namespace (its entries would be of other processes).
long long processStartTicks(long pid);
// Whether a process of number pid runs here: none does where no process has the number, or where
// the one that has it was killed or ended and is not yet reaped by its parent (a zombie), which
// holds nothing any more. Where /proc is not of this process namespace, the number alone tells.
bool processRuns(long pid);
// The line of a claim that names this process: "HOST PID NONCE SPACE START" (START "-" where it
// cannot be read).
const std::string& ownClaimLine();
// The holder a claim's text names: one line of that form, or of the earlier one without START,
// nothing else.
ClaimHolder claimHolderOf(const std::string& text);

enum class HolderState {
    Own,     // this process
    Live,    // a process of that number runs here (the holder, or, where the claim tells no start
             // time, maybe another that got its number)
    Gone,    // no process of that number here, one that started at another time, or this
             // process's number with another nonce
    Unknown, // on another host or in another process namespace: nothing here tells
};
HolderState holderState(const ClaimHolder& holder);
// "process N", with " on host H" for another host and " (another process namespace)" for that.
std::string holderName(const ClaimHolder& holder);

// The claims held open on these descriptors are renewed (their modification time set to now)
// every ClaimRenewSeconds while they are held, by a timer's signal (the last real-time one), armed
// while any is held: no thread is made for them. A child made by fork renews none of its parent's.
void renewClaim(int fd);
// No longer renewed: called before the descriptor is closed.
void stopRenewingClaim(int fd);
// For tests: claims renewed every that many seconds instead of ClaimRenewSeconds.
void setClaimRenewSeconds(unsigned seconds);
