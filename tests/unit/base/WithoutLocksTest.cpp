// A folder whose file system keeps no locks (every lock fails with ENOLCK, "No locks available", as
// on an NFS mount whose lock service cannot be reached): two runs are kept apart by a claim that
// names its holder, a group killed on the way leaves its record all the same, and a record met
// there is taken up when no process has its writer's number, else refused until "take up".
#include "base/FileWrites.h"

#include "base/ClaimHolder.h"
#include "base/Digest.h"
#include "base/Error.h"
#include "base/Output.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

char saidPath[512];
int saidTicks = 0;

// From a signal handler: only calls safe there.
void endWaitOnceSaid() {
    char text[4096];
    ssize_t n = 0;
    if (const int fd = open(saidPath, O_RDONLY); fd >= 0) {
        n = read(fd, text, sizeof text - 1);
        close(fd);
    }
    text[n > 0 ? n : 0] = '\0';
    if (std::strstr(text, "Waiting") != nullptr || ++saidTicks >= 60)
        stopSignal = 1;
    else
        alarm(1);
}

using testsupport::contains;
using testsupport::endedProcess;
using testsupport::textOf;

int noLocks(int, int, struct flock*) {
    errno = ENOLCK;
    return -1;
}

// The words of this process's claim line: host, number, nonce, process namespace.
std::vector<std::string> ownClaimWords() {
    std::istringstream in(ownClaimLine());
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A claim line; without a start time (below 0), as an earlier version wrote it.
std::string claimLine(const std::string& host, long pid, const std::string& nonce,
                      const std::string& space, long long start = -1) {
    return host + " " + std::to_string(pid) + " " + nonce + " " + space +
           (start >= 0 ? " " + std::to_string(start) : "") + "\n";
}

// The modification time of the file at path set that many seconds back.
void renewedAgo(const std::string& path, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class WithoutLocks : public testing::Test {
protected:
    void SetUp() override {
        setLockCall(noLocks);
        std::ofstream(path("grown")) << "one\n";
    }
    void TearDown() override {
        setLockCall(nullptr);
        setWriteFault(nullptr);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    std::map<std::string, std::string> filesIn() const {
        std::map<std::string, std::string> files;
        // A folder stands for "/".
        for (const auto& e : fs::directory_iterator(folder))
            files[e.path().filename().string()] = e.is_directory() ? "/" : textOf(e.path());
        return files;
    }
    // What f prints in a background child, with its wait status.
    static std::string saidInBackground(const std::function<void()>& f, int* status) {
        return testsupport::stdoutOfChild(
            [&] {
                testsupport::resetBaseState();
                setBackground(1);
                f();
                std::fflush(stdout);
            },
            status);
    }
    // What f prints in a background child that holds the claim on the file claimed without a
    // lock, with its wait status.
    static std::string saidHoldingClaim(const std::string& claimed, const std::function<void()>& f,
                                        int* status) {
        return saidInBackground(
            [&] {
                const FilesClaim claim(claimed);
                if (!claim.held())
                    _exit(3);
                f();
            },
            status);
    }
    // What the claim on data says as it refuses a background run (what follows a line "said"),
    // with the claims ahead and the files of the groups ahead declared where claims is given.
    static std::string refusalOf(const std::string& data,
                                 const std::vector<ClaimAhead>* claims = nullptr,
                                 const std::vector<std::string>& groupFiles = {}) {
        int status = 0;
        std::string said = saidInBackground(
            [&] {
                dup2(STDOUT_FILENO, STDERR_FILENO);
                TerminalOutputOn();
                std::optional<ClaimsAhead> ahead;
                if (claims)
                    ahead.emplace(*claims, groupFiles);
                const FilesClaim claim(data, ClaimWait::Never);
                std::printf("said\n");
                std::fflush(stdout);
                claim.report("Claim");
            },
            &status);
        return said.substr(std::min(said.find("said\n") + 5, said.size()));
    }
    // What writes print in a background child holding the claim on "run.mipf_data" without a
    // lock, where fault stands for the claim's take-up while the child is stopped at a write.
    std::string saidWhenTakenUpAtTheWrite(WriteFault fault, const std::function<void()>& writes) {
        const std::string data = path("run.mipf_data");
        std::ofstream(data) << "d\n";
        int status = 0;
        return saidHoldingClaim(
            data,
            [&] {
                setWriteFault(fault);
                writes();
            },
            &status);
    }
    // A fresh folder for case k of a table.
    void caseFolder(std::size_t k) {
        folder = dir.path() + "/" + std::to_string(k);
        fs::create_directory(folder);
    }
    // What a group that appends text to the file name says in a background run ("closed" once it
    // is in place), with its wait status.
    std::string appendedInBackground(const std::string& name, const std::string& text,
                                     int* status) const {
        return saidInBackground(
            [&] {
                WriteGroup group;
                appendInGroup(path(name), text);
                if (group.close("Appended"))
                    std::printf("closed\n");
            },
            status);
    }

    testsupport::TempDir dir;
    std::string folder = dir.path();
};

// The start time read of a process is when it began, as the host's uptime counts it: a child made
// between two readings of the uptime began between them, and a child that was reaped has none.
TEST(ProcessStart, IsWhenTheProcessBeganAndNoneOnceItIsGone) {
    const auto uptime = [] {
        double seconds = 0;
        std::ifstream("/proc/uptime") >> seconds;
        return seconds;
    };
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double before = uptime();
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const long long started = processStartTicks(child);
    const double after = uptime();
    EXPECT_GE(started / ticks, before - 0.02);
    EXPECT_LE(started / ticks, after + 0.02);
    EXPECT_LE(processStartTicks(getpid()), started);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(processStartTicks(child), -1);
}

// The second of two runs at once waits for the first's claim, which names the first by host and
// number, and then reads what the first wrote. (The second went on unclaimed at once, and read
// the counts of before the first.)
TEST_F(WithoutLocks, TwoRunsTakeTheClaimOneAfterTheOther) {
    const std::string counts = path("counts");
    std::ofstream(counts) << "";
    const pid_t first = testsupport::childHoldingClaim(counts, [&] {
        usleep(2500 * 1000);
        std::ofstream(counts, std::ios::app) << "first\n";
    });
    ASSERT_GT(first, 0);
    const ClaimHolder holder = claimHolderOf(textOf(counts + "_claim"));
    EXPECT_TRUE(holder.named);
    EXPECT_EQ(holder.pid, first);
    EXPECT_EQ(holder.host, ownClaimWords()[0]);
    std::string seen;
    {
        testsupport::Captured cap;
        {
            const FilesClaim claim(counts);
            EXPECT_TRUE(claim.held());
            seen = textOf(counts);
            EXPECT_EQ(textOf(counts + "_claim"), ownClaimLine());
        }
        EXPECT_TRUE(contains(cap.out(), "Waiting for process " + std::to_string(first) +
                                            ", which holds the claim on " + counts + "_claim\n"))
            << cap.out();
        EXPECT_TRUE(contains(cap.err(), "Folder " + folder + " keeps no file locks")) << cap.err();
    }
    waitpid(first, nullptr, 0);
    EXPECT_EQ(seen, "first\n");
    EXPECT_FALSE(fs::exists(counts + "_claim"));
}

// A claim held without a lock costs what it holds: a short one starts no thread, and one held
// long is renewed all the same while the run computes (aged here as by ten minutes unrenewed, and
// renewed every second instead of every half minute).
TEST_F(WithoutLocks, AClaimIsRenewedWhileHeldWithoutAThreadOfItsOwn) {
    const auto threads = [] {
        const auto tasks = fs::directory_iterator("/proc/self/task");
        return std::distance(fs::begin(tasks), fs::end(tasks));
    };
    const std::string counts = path("counts");
    int status = 0;
    const std::string said = testsupport::stdoutOfChild(
        [&] {
            testsupport::resetBaseState();
            setClaimRenewSeconds(1);
            {
                const FilesClaim claim(counts);
                std::printf("held %d, threads %ld\n", claim.held(), threads());
                renewedAgo(counts + "_claim", 660);
                // Computing, as a search does between its writes.
                const long long start = std::time(nullptr);
                volatile long spins = 0;
                while (std::time(nullptr) < start + 3)
                    spins = spins + 1;
                struct stat st {};
                stat((counts + "_claim").c_str(), &st);
                std::printf("unrenewed %lld s, threads %ld\n",
                            static_cast<long long>(std::time(nullptr) - st.st_mtime), threads());
            }
            std::printf("claim left %d\n", fs::exists(counts + "_claim"));
            std::fflush(stdout);
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_TRUE(contains(said, "held 1, threads 1\n")) << said;
    EXPECT_TRUE(contains(said, "unrenewed 0 s, threads 1\n") ||
                contains(said, "unrenewed 1 s, threads 1\n"))
        << said;
    EXPECT_TRUE(contains(said, "claim left 0\n")) << said;
}

// A claim found at the name, where locks fail and where they work: taken at once when its holder
// is gone on this host (no process has its number, or the one that has it started at another time
// than the claim says), else waited for until a stop. One of another host or process namespace
// that nobody renewed for ten minutes is never taken, as its run may be stopped or cut off: a
// background run is refused there, naming it and the way on, and a run at the prompt waits and
// says the same. Where locks fail, text that names no holder is refused with the way on; a
// lock-held claim locks it and leaves it. (A claim of another host aged ten minutes was broken
// under a run that was only stopped; a number another process got since kept a dead claim; text
// that names no claim refused every run without saying what to do.)
TEST_F(WithoutLocks, AClaimFoundIsTakenWhenItsHolderIsGoneAndElseWaitedFor) {
    const std::vector<std::string> own = ownClaimWords();
    const std::string host = own[0];
    const std::string space = own[3];
    const std::string nonce = "0123456789abcdef";
    const pid_t live = getpid(); // the children's parent
    const long long liveStart = processStartTicks(live);
    ASSERT_GE(liveStart, 0);
    const pid_t gone = endedProcess();
    const std::string stale =
        " holds the claim CLAIM and has not renewed it for 11 minutes: its run may be gone, or "
        "stopped, or cut off from this folder; once that run is known to be gone, \"take up "
        "CLAIM\" (or removing the file) frees it";
    const std::string damaged =
        "File CLAIM holds text that names no claim of this program (damaged, or put there by "
        "another hand), and no run takes its claim while it stands: once no run is at work on "
        "its files, remove it, or \"take up CLAIM\"; nothing done";
    struct Case {
        const char* what;
        std::string text; // NUMBER: the child's own number
        int age;          // seconds since it was renewed
        bool held;
        std::string said; // CLAIM: the claim's name
        bool keptWithLocks = false;
        bool atPrompt = false;
        bool inCommandFiles = false; // of the command line, without -b
    };
    const std::vector<Case> cases = {
        {"an ended process of this host, of an earlier version",
         claimLine(host, gone, nonce, space), 0, true, ""},
        {"an ended process of this host", claimLine(host, gone, nonce, space, 12345), 0, true, ""},
        {"this process's number, of an earlier process",
         host + " NUMBER " + nonce + " " + space + "\n", 0, true, ""},
        {"a live number of this host, of a process that started at another time",
         claimLine(host, live, nonce, space, liveStart + 1), 0, true, ""},
        {"an empty file, left by a killed run", "", 60, true, ""},
        {"another host, not renewed for eleven minutes", claimLine("nodeA", 4242, nonce, space),
         660, false, "Process 4242 on host nodeA" + stale + "; nothing done"},
        {"another host, not renewed for eleven minutes, at the prompt",
         claimLine("nodeA", 4242, nonce, space, 77), 660, false,
         "Waiting: process 4242 on host nodeA" + stale + " (Ctrl-C ends the wait)\n", false, true},
        // A job without -b ends there as with it: nobody may be there to end the wait.
        {"another host, not renewed for eleven minutes, in the command files",
         claimLine("nodeA", 4242, nonce, space, 77), 660, false,
         "Process 4242 on host nodeA" + stale + "; nothing done", false, true, true},
        {"another process namespace, not renewed for eleven minutes",
         claimLine(host, gone, nonce, "1", 77), 660, false,
         "Process " + std::to_string(gone) + " (another process namespace)" + stale +
             "; nothing done"},
        {"another host, renewed a minute ago", claimLine("nodeA", 4242, nonce, space), 60, false,
         "Waiting for process 4242 on host nodeA, which holds the claim on CLAIM\n"},
        {"a live process of this host, of an earlier version", claimLine(host, live, nonce, space),
         660, false,
         "Waiting for process " + std::to_string(live) + ", which holds the claim on CLAIM\n"},
        {"a live process of this host", claimLine(host, live, nonce, space, liveStart), 660, false,
         "Waiting for process " + std::to_string(live) + ", which holds the claim on CLAIM\n"},
        {"a process of another process namespace", claimLine(host, gone, nonce, "1"), 60, false,
         "Waiting for process " + std::to_string(gone) +
             " (another process namespace), which holds the claim on CLAIM\n"},
        {"text that names no holder", "notes\n", 60, false, damaged, true},
        {"a claim line cut short", claimLine(host, live, nonce, space).substr(0, 12), 60, false,
         damaged, true},
        {"a claim line with a carriage return",
         host + " " + std::to_string(live) + " " + nonce + " " + space + "\r\n", 60, false, damaged,
         true},
        {"two claim lines",
         claimLine("nodeA", 4242, nonce, space) + claimLine("nodeA", 4243, nonce, space), 60, false,
         damaged, true},
        {"binary junk",
         std::string("\x7f"
                     "ELF\0\x01\x02",
                     7),
         60, false, damaged, true},
    };
    // Each case in a child of its own, all at once: a stop ends a wait once it is said.
    struct Run {
        std::string folder;
        pid_t child;
        bool locks;
    };
    std::vector<Run> runs;
    std::fflush(stdout);
    std::fflush(stderr);
    for (const bool locks : {false, true})
        for (const Case& c : cases) {
            const std::string at =
                dir.path() + "/" + (locks ? "locks" : "none") + std::to_string(&c - cases.data());
            fs::create_directory(at);
            const pid_t child = fork();
            if (child == 0) {
                if (FILE* out = std::freopen((at + "/said").c_str(), "w", stdout))
                    dup2(fileno(out), STDERR_FILENO);
                testsupport::resetBaseState();
                setBackground(c.atPrompt ? 0 : 1);
                setCommandLineFilesRunning(c.inCommandFiles);
                TerminalOutputOn();
                setLockCall(locks ? nullptr : noLocks);
                // The wait is ended once it has been said, or after a minute: a fixed two
                // seconds ran out before the first second's wait was said on a loaded machine.
                std::snprintf(saidPath, sizeof saidPath, "%s/said", at.c_str());
                std::signal(SIGALRM, [](int) { endWaitOnceSaid(); });
                alarm(1);
                std::string text = c.text;
                if (const std::size_t number = text.find("NUMBER"); number != std::string::npos)
                    text.replace(number, 6, std::to_string(getpid()));
                std::ofstream(at + "/counts_claim") << text;
                renewedAgo(at + "/counts_claim", c.age);
                {
                    const FilesClaim claim(at + "/counts");
                    std::printf("%s\n", claim.held() ? "held" : "not held");
                    std::fflush(stdout);
                    if (!claim.held())
                        claim.report("Claim");
                }
                std::fflush(stdout);
                _exit(0);
            }
            runs.push_back({at, child, locks});
        }
    for (const Run& run : runs) {
        waitpid(run.child, nullptr, 0);
        const Case& c = cases[static_cast<std::size_t>(&run - runs.data()) % cases.size()];
        const std::string why = std::string(run.locks ? "with locks: " : "without: ") + c.what;
        const std::string said = textOf(run.folder + "/said");
        const std::string claim = run.folder + "/counts_claim";
        const bool kept = run.locks && c.keptWithLocks;
        const bool held = c.held || kept;
        EXPECT_TRUE(contains(said, held ? "held\n" : "not held\n")) << why << ":\n" << said;
        std::string line = kept ? "" : c.said;
        for (std::size_t at = line.find("CLAIM"); at != std::string::npos; at = line.find("CLAIM"))
            line.replace(at, 5, claim);
        EXPECT_TRUE(contains(said, line)) << why << ":\n" << said;
        // Let go by a holder that took it, or left as it stood.
        EXPECT_EQ(fs::exists(claim), !c.held) << why;
        if (fs::exists(claim)) {
            EXPECT_EQ(textOf(claim), c.text) << why;
        }
    }
}

// "take up" of a claim that no run here can judge (another host's, unrenewed), one whose text is
// damaged, or one of an earlier version removes it on the user's word, saying whose it was, and
// the next claim is had at once; it refuses an empty claim (held by a lock alone), this process's
// own, and one whose holder runs here by its number and start time, which stay. (Nothing took a
// claim up: a damaged one refused every run until it was found and removed by hand.)
// A run refused by a claim is told who holds it and the way on, without a thing taken or removed:
// a claim made by name (no file to lock beside it) by its holder and when it was last renewed; a
// lock of the file by the process that holds it. Nothing stands in the way where the claim is this
// process's, or its holder is gone (the run takes it), and all that refuse are named at once.
TEST_F(WithoutLocks, ARefusingClaimIsNamedWithItsHolderAndTheWayOn) {
    const std::vector<std::string> own = ownClaimWords();
    const std::string host = own[0], space = own[3], nonce = "0123456789abcdef";
    const pid_t live = getppid(); // another process of this host, at work while the test runs
    const pid_t gone = endedProcess();
    struct Case {
        const char* what;
        std::string text;
        int age;
        std::string said; // CLAIM: the claim's name
    };
    const std::vector<Case> cases = {
        {"another host, renewed three minutes ago", claimLine("nodeA", 4242, nonce, space, 77), 180,
         "Process 4242 on host nodeA holds the claim CLAIM, last renewed 3 minutes ago (a run at "
         "work renews it every 30 s): once that run is known to be gone, \"take up CLAIM\" frees "
         "it"},
        {"another process namespace, just renewed", claimLine(host, gone, nonce, "1", 77), 0,
         "Process " + std::to_string(gone) +
             " (another process namespace) holds the claim CLAIM, last renewed less than a minute "
             "ago (a run at work renews it every 30 s): once that run is known to be gone, \"take "
             "up CLAIM\" frees it"},
        {"a live process of this host",
         claimLine(host, live, nonce, space, processStartTicks(live)), 120,
         "Process " + std::to_string(live) +
             " holds the claim CLAIM (last renewed 2 minutes ago) and runs on this host: the claim "
             "goes when it ends"},
        {"text that names no holder", "notes\n", 60,
         "Claim CLAIM holds text that names no claim of this program: once no run is at work on "
         "its files, remove it, or \"take up CLAIM\""},
        {"an ended process of this host", claimLine(host, gone, nonce, space, 12345), 60, ""},
        {"this process", ownClaimLine(), 60, ""},
        {"an empty claim, held by a lock or left by a killed run", "", 60, ""},
    };
    std::vector<std::string> names;
    std::string all;
    for (std::size_t k = 0; k < cases.size(); k++) {
        const Case& c = cases[k];
        // No file of that name beside it: only its claim by name holds it.
        const std::string name = path("run" + std::to_string(k)), claim = name + "_claim";
        std::ofstream(claim) << c.text;
        renewedAgo(claim, c.age);
        std::string said = c.said;
        for (std::size_t at; (at = said.find("CLAIM")) != std::string::npos;)
            said.replace(at, 5, claim);
        EXPECT_EQ(refusingClaimText(name), said) << c.what;
        EXPECT_EQ(textOf(claim), c.text) << c.what;
        names.push_back(name);
        all += said.empty() ? "" : "\n" + said;
    }
    EXPECT_EQ(refusingClaimsText(names), all);
    EXPECT_EQ(refusingClaimText(path("none")), "");

    // A file locked by another process: named by its number while it runs, free once it ends.
    const std::string locked = path("locked.mipf_data");
    std::ofstream(locked) << "";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(locked.c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(refusingClaimText(locked),
              "File " + locked + " is locked by process " + std::to_string(holder) +
                  " of this host, at work on it: the lock goes when that process ends");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(refusingClaimText(locked), "");
    // This process's own lock is no refusal.
    const int fd = open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(refusingClaimText(locked), "");
    close(fd);
}

// A run refused by a claim learns in the same message of every other claim its command declared
// ahead that refuses it too, whichever refuses first: one left stale, one renewed minutes later
// (made at a later step of the same killed run) and one kept above these services, named by its
// own look; each once, with its holder and the way on, and nothing taken or removed. A claim ahead
// whose holder is gone (the run takes it) is not named. Without claims ahead, and once they are
// let go, the refusal is the one claim's alone. (A stale claim was said alone, and each of the
// others refused the resubmitted run in turn.)
TEST_F(WithoutLocks, ARefusalNamesEveryClaimAheadThatRefusesTheRun) {
    const std::vector<std::string> own = ownClaimWords();
    const std::string nonce = "00000000000000aa";
    const std::string data = path("run.mipf_data"), models = path("run.models"),
                      analysed = path("run.analysed"), lock = path("Lock");
    std::ofstream(data + "_claim") << claimLine("nodeA", 4242, nonce, own[3], 77);
    renewedAgo(data + "_claim", 660);
    std::ofstream(models + "_claim") << claimLine("nodeA", 4242, nonce, own[3], 77);
    renewedAgo(models + "_claim", 360);
    std::ofstream(analysed + "_claim") << claimLine(own[0], endedProcess(), nonce, own[3], 12345);
    std::ofstream(lock) << "numbering claim\n";
    const auto before = filesIn();
    const RefusingClaimLook lockLook = [](const std::string& at) {
        return "Lock file " + at + ", kept above: \"take up " + at + "\"";
    };
    const std::vector<ClaimAhead> ahead = {{data}, {models}, {analysed}, {lock, lockLook}};
    const std::string staleClaim =
        "Process 4242 on host nodeA holds the claim " + data + "_claim and has not renewed it " +
        "for 11 minutes: its run may be gone, or stopped, or cut off from this folder; once that " +
        "run is known to be gone, \"take up " + data + "_claim\" (or removing the file) frees it";
    const std::string stale = staleClaim + "; nothing done";
    const std::string young = "Process 4242 on host nodeA holds the claim " + models +
                              "_claim, last renewed 6 minutes ago (a run at work renews it every " +
                              "30 s): once that run is known to be gone, \"take up " + models +
                              "_claim\" frees it";
    const std::string kept = lockLook(lock);
    const std::string alone = refusalOf(data);
    EXPECT_TRUE(alone.starts_with(stale + " \n(routine Claim")) << alone;
    const std::string all = refusalOf(data, &ahead);
    EXPECT_TRUE(all.starts_with(stale + "\n" + young + "\n" + kept + " \n(routine Claim")) << all;
    EXPECT_FALSE(contains(all, analysed)) << all;

    // Named first by the caller (a claim that another run holds and may be at work on), the
    // stale one follows, said as when it refuses first.
    {
        const ClaimsAhead claims(ahead);
        EXPECT_EQ(refusingClaimsText({models}), "\n" + young + "\n" + staleClaim + "\n" + kept);
        EXPECT_EQ(refusingClaimsAheadText(lock), "\n" + staleClaim + "\n" + young);
    }
    EXPECT_EQ(refusingClaimsText({models}), "\n" + young);
    EXPECT_EQ(refusingClaimsAheadText(data), "");
    // A command stopped at a question, whose scope never ends, lets its claims ahead go as well:
    // the next command's refusal names its own.
    const ClaimsAhead stopped(ahead);
    UndoneAtStop::undoAll(true);
    EXPECT_EQ(refusingClaimsAheadText(data), "");
    EXPECT_EQ(filesIn(), before);
}

// A run refused by a claim learns in the same message of the unfinished groups of other hosts over
// the files its command's groups put in place, which would refuse it next: each record once, with
// the way on, read and never taken up or put back. A finished one, one over other files, and one
// of this host whose writer is gone (the run's own to take up once it runs) are not named. (The
// job, resubmitted after "take up" of the claim, was refused by such a record in turn.)
TEST_F(WithoutLocks, ARefusalNamesTheUnfinishedGroupsOfOtherHostsOverItsFiles) {
    const std::vector<std::string> own = ownClaimWords();
    const std::string data = path("run.mipf_data");
    std::ofstream(data + "_claim") << claimLine("nodeA", 4242, "00000000000000aa", own[3], 77);
    renewedAgo(data + "_claim", 660);
    std::ofstream(path("other")) << "x\n";
    const std::string header = "Tarvik write group ";
    const std::map<std::string, std::string> records = {
        {"grown.group4242@nodeA", header + "4242@nodeA\nappend 4 8\ngrown\nend\n"},
        {"run.analysed.group77@nodeB", header + "77@nodeB\nappend 0 4\nrun.analysed\nend\n"},
        {"grown.group4245@nodeA", header + "4245@nodeA\nappend 4 8\ngrown\nend\ndone\n"},
        {"other.group4246@nodeA", header + "4246@nodeA\nappend 2 4\nother\nend\n"},
    };
    const std::string gone = std::to_string(endedProcess()) + "@" + own[0];
    std::ofstream(path("grown.group" + gone)) << header << gone << "\nappend 4 8\ngrown\nend\n";
    for (const auto& [name, text] : records)
        std::ofstream(path(name)) << text;
    const auto before = filesIn();
    const auto unfinished = [&](const std::string& record, const char* pid, const char* host) {
        const std::string at = path(record);
        return std::string("The files of process ") + pid + " on host " + host +
               ", killed while it put them in place, are not put back yet (" + at +
               "): run the command on " + host + " first, which puts them back, or \"take up " +
               at + "\" here if " + host + " will not come back";
    };
    const std::string stale =
        "Process 4242 on host nodeA holds the claim " + data + "_claim and has not renewed it " +
        "for 11 minutes: its run may be gone, or stopped, or cut off from this folder; once that " +
        "run is known to be gone, \"take up " + data + "_claim\" (or removing the file) frees " +
        "it; nothing done";
    const std::string alone = refusalOf(data);
    EXPECT_TRUE(alone.starts_with(stale + " \n(routine Claim")) << alone;
    const std::vector<ClaimAhead> noClaims;
    const std::string all = refusalOf(data, &noClaims, {path("grown"), path("run.analysed")});
    EXPECT_TRUE(all.starts_with(
        stale + "\n" + unfinished("grown.group4242@nodeA", "4242", "nodeA") + "\n" +
        unfinished("run.analysed.group77@nodeB", "77", "nodeB") + " \n(routine Claim"))
        << all;
    EXPECT_EQ(filesIn(), before);
}

TEST_F(WithoutLocks, TakeUpRemovesAClaimOnTheUsersWordOnly) {
    const std::vector<std::string> own = ownClaimWords();
    const std::string nonce = "00000000000000aa";
    const pid_t live = fork();
    if (live == 0) {
        pause();
        _exit(0);
    }
    struct Case {
        const char* what;
        std::string text; // OWN: this process's claim line
        bool taken;
        std::string said; // CLAIM: the claim's name
    };
    const std::vector<Case> cases = {
        {"another host's, not renewed for eleven minutes",
         claimLine("nodeA", 4242, nonce, own[3], 99), true,
         "Claim CLAIM of process 4242 on host nodeA, last renewed 11 minutes ago, taken up on "
         "your word that its run is gone: should it still run, it puts nothing more in place "
         "over these files\n"},
        {"an earlier version's, of a live number of this host",
         claimLine(own[0], live, nonce, own[3]), true,
         "Claim CLAIM of process " + std::to_string(live) + ", last renewed 11 minutes ago"},
        {"a damaged one", "vm 12 zz\r\n", true, "CLAIM, which named no run, removed\n"},
        {"an empty one", "", false,
         "CLAIM is an empty claim, which a run where locks work holds by its lock alone and the "
         "next run takes once that run is gone; nothing taken up"},
        {"this process's", "OWN", false, "CLAIM is held by this run; nothing taken up"},
        {"a live process of this host",
         claimLine(own[0], live, nonce, own[3], processStartTicks(live)), false,
         "Process " + std::to_string(live) +
             ", which holds the claim CLAIM, runs on this host and lets it go when it ends; "
             "nothing taken up"},
    };
    for (const Case& c : cases) {
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        const std::string claim = path("counts_claim");
        const std::string text = c.text == "OWN" ? ownClaimLine() : c.text;
        std::ofstream(claim) << text;
        renewedAgo(claim, 660);
        std::string said = c.said;
        for (std::size_t at = said.find("CLAIM"); at != std::string::npos; at = said.find("CLAIM"))
            said.replace(at, 5, claim);
        std::string refusal;
        bool taken = false;
        {
            testsupport::Captured cap;
            taken = takeUpClaimOf(claim, &refusal);
            EXPECT_TRUE(contains(taken ? cap.out() : refusal, said)) << c.what << ":\n"
                                                                     << cap.out() << refusal;
        }
        EXPECT_EQ(taken, c.taken) << c.what;
        if (!c.taken) {
            EXPECT_EQ(textOf(claim), text) << c.what;
            continue;
        }
        EXPECT_FALSE(fs::exists(claim)) << c.what;
        testsupport::Captured quiet;
        const FilesClaim again(path("counts"), ClaimWait::Never);
        EXPECT_TRUE(again.held()) << c.what;
    }
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
}

// A holder whose claim held without a lock was taken while it put its group in place (stopped
// between two of its steps, while "take up" and another run took it) puts nothing more in place:
// it looks before each append and each rename, refuses the group naming the run that took it,
// and takes back what it had put, so that the files are as before the group. (It went on, and
// renamed its files over the other run's.)
TEST_F(WithoutLocks, AHolderWhoseClaimIsTakenMidwayPutsNothingMoreInPlace) {
    struct Case {
        const char* at; // the write at which the claim is taken: of the file named so
        bool begun;     // the group had put something in place by its next step
        bool wrote;     // the run that took it wrote its own results meanwhile
    };
    const std::vector<Case> cases = {
        {"first.group", false, false}, // its record written, nothing in place yet
        {"first.group", false, true},  // the same, the other run's line added to "first"
        {"first", true, false},        // the first append made, the second not yet
        {"second", true, false},       // both appends made, the rename next
        {"third", true, false},        // just before the rename
    };
    static std::string takenAt;
    static std::string claimPath;
    static std::string othersLine;
    static int writes = 0;
    for (const Case& c : cases) {
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        const std::map<std::string, std::string> before = {
            {"first", "1\n"}, {"second", "2\n"}, {"third", "3\n"}};
        for (const auto& [name, text] : before)
            std::ofstream(path(name)) << text;
        takenAt = path(c.at);
        claimPath = path("third_claim");
        othersLine = c.wrote ? path("first") : "";
        writes = 0;
        int status = 0;
        const std::string said = saidInBackground(
            [&] {
                const FilesClaim claim(path("third"));
                if (!claim.held())
                    _exit(3);
                WriteGroup group;
                appendInGroup(path("first"), "one\n");
                appendInGroup(path("second"), "two\n");
                replaceInGroup(path("third"), "three\n");
                setWriteFault([](const char* name) {
                    const std::string written = name;
                    const bool at = written == takenAt ||
                                    (takenAt.ends_with(".group") && written.starts_with(takenAt));
                    if (at && ++writes == 1) {
                        fs::remove(claimPath);
                        std::ofstream(claimPath)
                            << claimLine("nodeA", 4242, "00000000000000aa", "1");
                        if (!othersLine.empty())
                            std::ofstream(othersLine, std::ios::app) << "A\n";
                    }
                    return 0;
                });
                if (group.close("Midway"))
                    std::printf("closed\n");
            },
            &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.at << ":\n" << said;
        EXPECT_TRUE(contains(said, "This run's claim " + claimPath + " on " + path("third") +
                                       ", held without a lock, was taken by process 4242 on "
                                       "host nodeA: " +
                                       (c.begun ? "this run puts nothing more in place over "
                                                  "that run's, and takes back what it had put; "
                                                  "run the command again"
                                                : "this run's results are not put in place over "
                                                  "that run's; run the command again; nothing "
                                                  "written")))
            << c.at << ":\n"
            << said;
        // The other run's results stay, and nothing of this run: no record, no kept copy.
        std::map<std::string, std::string> expected = before;
        expected["third_claim"] = claimLine("nodeA", 4242, "00000000000000aa", "1");
        if (c.wrote)
            expected["first"] += "A\n";
        EXPECT_EQ(filesIn(), expected) << c.at << (c.wrote ? " (the other run wrote)" : "");
    }
}

// A claim taken up while its holder was stopped, and let go again by the run that took it over (its
// name free, or claimed anew there, or its file written over in place, as a file made there anew
// that got the same number), is taken all the same: the holder puts nothing more in place over the
// claimed file and the files named after it, by an append, a replacement, a stream or a group,
// says which claim, and claims it no more for the rest of its command. (Each of these writes went
// in: the holder counted only another run's claim at its name as taken.)
TEST_F(WithoutLocks, AClaimTakenUpAndLetGoIsTakenForTheRestOfTheCommand) {
    struct Case {
        const char* what;
        std::function<void(const std::string& claim)> after; // what the other run left at its name
        const char* lost;                                    // as the refusal says it
    };
    const std::vector<Case> cases = {
        {"taken up and let go", [](const std::string& claim) { fs::remove(claim); },
         "was removed (\"take up\", or another hand)"},
        {"claimed anew by another host",
         [](const std::string& claim) {
             fs::remove(claim);
             std::ofstream(claim) << claimLine("nodeA", 4242, "00000000000000aa", "1");
         },
         "was taken by process 4242 on host nodeA"},
        {"written over in place (the same file number)",
         [](const std::string& claim) {
             std::ofstream(claim, std::ios::trunc)
                 << claimLine("nodeA", 4242, "00000000000000aa", "1");
         },
         "was taken by process 4242 on host nodeA"},
    };
    for (const Case& c : cases) {
        caseFolder(&c - cases.data());
        const std::string data = path("run.mipf_data");
        const std::string results = path("run.analysed");
        std::ofstream(data) << "d\n";
        std::ofstream(results) << "0\n";
        std::ofstream(path("other.analysed")) << "x\n";
        int status = 0;
        const std::string said = saidInBackground(
            [&] {
                auto claim = std::make_unique<FilesClaim>(data);
                if (!claim->held() || appendWhole(results, "1\n") != 0)
                    _exit(3);
                c.after(data + "_claim");
                // Every way of putting text in place, each refused; a file named after another
                // stays free.
                std::printf("append %d\n", appendWhole(results, "2\n"));
                std::printf("replace %d\n", replaceWhole(data, "new\n"));
                int error = 0;
                FILE* f = openWhole(results, WholeMode::Append, &error);
                if (f)
                    std::fputs("3\n", f);
                std::printf("stream %d\n", f ? closeWhole(f) : error);
                std::printf("other %d\n", appendWhole(path("other.analysed"), "y\n"));
                std::printf("%s\n", writeFailureText(results, EBUSY).c_str());
                // The name free again, and claimed anew by this process, it stays taken.
                fs::remove(data + "_claim");
                claim.reset();
                {
                    const FilesClaim again(data);
                    std::printf("again %d\n", again.held() ? 1 : 0);
                }
                std::printf("append %d\n", appendWhole(results, "5\n"));
                // A group is refused as the run's end (exit 1).
                std::fflush(stdout);
                WriteGroup group;
                appendInGroup(results, "4\n");
                if (group.close("Taken"))
                    std::printf("group closed\n");
            },
            &status);
        const std::string refusal =
            "this run's claim " + data + "_claim on " + data + ", held without a lock, " + c.lost;
        EXPECT_TRUE(contains(said, "append 16\nreplace 16\nstream 16\nother 0\n"))
            << c.what << ":\n"
            << said;
        EXPECT_TRUE(contains(said, "Could not write file " + results + ": " + refusal +
                                       ": this run puts nothing more in place over that run's; "
                                       "run the command again"))
            << c.what << ":\n"
            << said;
        EXPECT_TRUE(contains(said, "again 0\nappend 16\n")) << c.what << ":\n" << said;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        EXPECT_FALSE(contains(said, "group closed")) << c.what << ":\n" << said;
        EXPECT_EQ(textOf(results), "0\n1\n") << c.what;
        EXPECT_EQ(textOf(data), "d\n") << c.what;
        EXPECT_EQ(textOf(path("other.analysed")), "x\ny\n") << c.what;
    }
}

// A file of a run is removed only while it is still the run's: with its claim on the model still
// its own, and, where the run knows the file it made, with the name still leading to that file.
// Once the claim was taken, or another run put its own file at the name, the file stays as that
// run left it; a file named after another claim is the run's to remove.
TEST_F(WithoutLocks, AFileIsRemovedOnlyWhileItIsStillTheRunsOwn) {
    struct Case {
        const char* what;
        bool taken;    // the claim taken by another host's run
        bool replaced; // another run's file put at the name since this run made its own
        bool marked;   // the removal knows the file this run made
        bool removed;
    };
    const std::vector<Case> cases = {
        {"own", false, false, true, true},
        {"own, not marked", false, false, false, true},
        {"claim taken", true, false, true, false},
        {"claim taken, not marked", true, false, false, false},
        {"replaced", false, true, true, false},
    };
    for (const Case& c : cases) {
        caseFolder(&c - cases.data());
        const std::string data = path("run.mipf_data");
        const std::string pre = path("run.pre_models");
        std::ofstream(data) << "d\n";
        int status = 0;
        const std::string said = saidHoldingClaim(
            data,
            [&] {
                if (appendWhole(pre, "own\n") != 0)
                    _exit(4);
                const FileMark made = markFile(pre);
                std::ofstream(path("other.pre_models")) << "x\n";
                if (c.taken) {
                    fs::remove(data + "_claim");
                    std::ofstream(data + "_claim")
                        << claimLine("nodeB", 4242, "00000000000000bb", "1");
                }
                if (c.replaced) {
                    std::ofstream(pre + ".new") << "other's\n";
                    fs::rename(pre + ".new", pre);
                }
                std::printf("removed %d\n", removeOwnFile(pre, c.marked ? &made : nullptr));
                std::printf("other %d\n", removeOwnFile(path("other.pre_models")));
            },
            &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ":\n" << said;
        EXPECT_TRUE(contains(said, c.removed ? "removed 0\n" : "removed 16\n")) << c.what << ":\n"
                                                                                << said;
        EXPECT_TRUE(contains(said, "other 0\n")) << c.what << ":\n" << said;
        EXPECT_EQ(fs::exists(pre), !c.removed) << c.what;
        if (!c.removed) {
            EXPECT_EQ(textOf(pre), c.replaced ? "other's\n" : "own\n") << c.what;
        }
        EXPECT_FALSE(fs::exists(path("other.pre_models"))) << c.what;
    }
}

// A holder stopped between its look at the claim and its write (the claim taken up and let go
// meanwhile) finds it taken after the write, and takes its line back: the file ends as the other
// run left it. (The line went in after the other run's end line.)
TEST_F(WithoutLocks, AHolderStoppedBetweenItsLookAndItsWriteTakesItsLineBack) {
    const std::string results = path("run.analysed");
    std::ofstream(results) << "0\nend\n";
    static std::string claimPath;
    claimPath = path("run.mipf_data_claim");
    // Taken up while stopped just before the write.
    const std::string said = saidWhenTakenUpAtTheWrite(
        [](const char*) {
            fs::remove(claimPath);
            return 0;
        },
        [&] {
            std::printf("append %d\n", appendWhole(results, "1\n"));
            const int fd = open(results.c_str(), O_WRONLY | O_APPEND);
            std::printf("appendTo %d\n", appendWholeTo(fd, "2\n", results));
            close(fd);
            std::printf("made %d %d\n", appendWhole(path("run.models"), "3\n"),
                        fs::exists(path("run.models")) ? 1 : 0);
        });
    EXPECT_TRUE(contains(said, "append 16\nappendTo 16\nmade 16 0\n")) << said;
    EXPECT_EQ(textOf(results), "0\nend\n");
}

// The same where the other run wrote the file while this one was stopped after opening it: the
// line went in after the other run's, and only it is taken back. (Taken back from the length at
// the opening, it stayed, after the other run's end line.)
TEST_F(WithoutLocks, ALineTakenBackIsFoundWhereItWentIn) {
    const std::string results = path("run.analysed");
    std::ofstream(results) << "0\n";
    static std::string claimPath, resultsPath;
    claimPath = path("run.mipf_data_claim");
    resultsPath = results;
    const std::string said = saidWhenTakenUpAtTheWrite(
        [](const char*) {
            fs::remove(claimPath);
            std::ofstream(resultsPath, std::ios::app) << "other\nend\n";
            return 0;
        },
        [&] { std::printf("append %d\n", appendWhole(results, "1\n")); });
    EXPECT_TRUE(contains(said, "append 16\n")) << said;
    EXPECT_EQ(textOf(results), "0\nother\nend\n");
}

// A file is cut back to its mark only while it is as this process left it: its own appends since
// the mark go; lines another run added after them, or between the mark and them while this run's
// claim was later taken, and a file put in its place, stay, said in a line. (The cut took the other
// run's lines with it: a numbering continued after its claim was taken cut the descriptions of the
// run that took over.)
TEST_F(WithoutLocks, AFileIsCutBackOnlyWhileAsThisRunLeftIt) {
    struct Case {
        const char* what;
        bool claimed; // a claim held without a lock, taken at the end
        std::function<void(const std::string&)> mid; // between the mark and this run's append
        std::function<void(const std::string&)> end; // after this run's append
        const char* left;                            // what the file holds after the cut
        bool made = false; // the file made by this run's first append, before the mark
    };
    const auto othersLine = [](const std::string& file) {
        std::ofstream(file, std::ios::app) << "other\n";
    };
    const auto none = [](const std::string&) {};
    const std::vector<Case> cases = {
        {"only this run's append", false, none, none, "0\n"},
        {"only this run's append, its claim taken since", true, none, none, "0\n"},
        {"a file this run made, its claim taken since", true, none, none, "0\n", true},
        {"another run's line after this run's", false, none, othersLine, "0\nown\nother\n"},
        {"another run's line before this run's, its claim taken", true, othersLine, none,
         "0\nother\nown\n"},
        {"the file replaced", false, none,
         [](const std::string& file) {
             std::ofstream(file + ".new") << "0\nown\n";
             fs::rename(file + ".new", file);
         },
         "0\nown\n"},
    };
    for (const Case& c : cases) {
        caseFolder(&c - cases.data());
        const std::string file = path("run.spectra");
        if (!c.made)
            std::ofstream(file) << "0\n";
        int status = 0;
        const std::string said = saidInBackground(
            [&] {
                TerminalOutputOn();
                std::optional<FilesClaim> claim;
                if (c.claimed)
                    claim.emplace(path("run.mipf_data"));
                // Marked before it is made, as a writer's first block is.
                if (c.made && (markFile(file), appendWhole(file, "0\n") != 0))
                    _exit(3);
                const FileMark mark = markFile(file);
                c.mid(file);
                if (appendWhole(file, "own\n") != 0)
                    _exit(3);
                c.end(file);
                if (c.claimed)
                    fs::remove(path("run.mipf_data_claim"));
                std::printf("cut %d\n", restoreFile(mark) ? 1 : 0);
            },
            &status);
        const bool cut = std::string(c.left) == "0\n";
        EXPECT_TRUE(contains(said, cut ? "cut 1\n" : "cut 0\n")) << c.what << ":\n" << said;
        EXPECT_EQ(contains(said, "File " + file +
                                     " was changed by another run since this run wrote it: it is "
                                     "not cut back, and stays as it stands\n"),
                  !cut)
            << c.what << ":\n"
            << said;
        EXPECT_EQ(textOf(file), c.left) << c.what;
    }
}

// A record taken up ("take up") while its run was stopped with its files half in place puts them
// back as they were; the run, continued, must not end as one whose results went in.
TEST_F(WithoutLocks, ARunWhoseRecordWasTakenUpMeanwhileFails) {
    folder = dir.path() + "/taken";
    fs::create_directory(folder);
    std::ofstream(path("first")) << "1\n";
    std::ofstream(path("third")) << "3\n";
    static std::string recordsFolder;
    recordsFolder = folder;
    int status = 0;
    const std::string said = saidInBackground(
        [&] {
            const FilesClaim claim(path("third"));
            if (!claim.held())
                _exit(3);
            WriteGroup group;
            appendInGroup(path("first"), "one\n");
            replaceInGroup(path("third"), "three\n");
            setWriteFault([](const char*) {
                for (const auto& e : fs::directory_iterator(recordsFolder))
                    if (e.path().filename().string().find(".group") != std::string::npos)
                        fs::remove(e.path());
                return 0;
            });
            if (group.close("TakenUp"))
                std::printf("closed\n");
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_FALSE(contains(said, "closed")) << said;
    EXPECT_TRUE(contains(said, "was taken up while it put its files in place")) << said;
}

// Where another run took the claim this run held without a lock (one that took it for left, as a
// claim of another host not renewed in time), or wrote the claimed file without it (a run of an
// earlier version, which went on unclaimed), that run's files are not built over: this run's
// group over the claimed file is refused, naming the other run, and the files stay as they are.
// This run's own writes before, in groups and out of them, are not taken for another's. (The
// group went in, and one run's results were lost without a word.)
TEST_F(WithoutLocks, AGroupOverAClaimedFileAnotherRunHadIsRefused) {
    struct Case {
        const char* what;
        bool claimTaken;
        std::string said; // COUNTS: the claimed file
    };
    const std::vector<Case> cases = {
        {"its claim taken by another host's run", true,
         "This run's claim COUNTS_claim on COUNTS, held without a lock, was taken by process 4242 "
         "on host nodeA: this run's results are not put in place over that run's; run the "
         "command again; nothing written"},
        {"its file replaced by a run without the claim", false,
         "File COUNTS was written by another run while this run held the claim COUNTS_claim "
         "without a lock: this run's results are not put in place over that run's; run the "
         "command again; nothing written"},
    };
    for (const Case& c : cases) {
        folder = dir.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(folder);
        const std::string counts = path("counts");
        const std::string numbered = path("numbered");
        std::ofstream(counts) << "none\n";
        int status = 0;
        const std::string said = saidInBackground(
            [&] {
                const FilesClaim claim(counts);
                if (!claim.held())
                    _exit(3);
                for (const char* line : {"0 first\n", "1 first\n"}) {
                    WriteGroup group;
                    replaceInGroup(counts, line);
                    appendInGroup(numbered, line);
                    if (!group.close("Own"))
                        _exit(4);
                }
                if (appendWhole(counts, "1 more\n") != 0)
                    _exit(5);
                std::ofstream(counts + ".other") << "0 other\n";
                fs::rename(counts + ".other", counts);
                if (c.claimTaken) {
                    fs::remove(counts + "_claim");
                    std::ofstream(counts + "_claim")
                        << claimLine("nodeA", 4242, "00000000000000aa", "1");
                }
                WriteGroup group;
                replaceInGroup(counts, "2 first\n");
                appendInGroup(numbered, "2 first\n");
                if (group.close("AfterOther"))
                    std::printf("closed\n");
            },
            &status);
        std::string line = c.said;
        for (std::size_t at = line.find("COUNTS"); at != std::string::npos;
             at = line.find("COUNTS"))
            line.replace(at, 6, counts);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        EXPECT_TRUE(contains(said, line)) << c.what << ":\n" << said;
        EXPECT_EQ(textOf(counts), "0 other\n") << c.what;
        EXPECT_EQ(textOf(numbered), "0 first\n1 first\n") << c.what;
    }
}

// A group killed at any moment of its close where locks fail leaves its record all the same, and
// the next run there puts every file back before it writes them again: one uninterrupted run's
// files, nothing left beside them. (No record was made: the rerun added its lines a second time
// over the killed run's.)
TEST_F(WithoutLocks, AGroupKilledOnTheWayIsPutBackByTheNextRun) {
    const std::map<std::string, std::string> before = {{"grown", "one\n"}, {"replaced", "old\n"}};
    const std::map<std::string, std::string> after = {
        {"grown", "one\ntwo\n"}, {"replaced", "new\n"}, {"made", "made\n"}};
    const auto writeTheGroup = [this] {
        appendInGroup(path("grown"), "two\n");
        replaceInGroup(path("replaced"), "new\n");
        appendInGroup(path("made"), "made\n");
    };
    int k = 1;
    for (;; k++) {
        folder = dir.path() + "/" + std::to_string(k);
        fs::create_directory(folder);
        for (const auto& [name, text] : before)
            std::ofstream(path(name)) << text;
        const bool killed = testsupport::killedAtWrite(k, [&] {
            WriteGroup group;
            writeTheGroup();
            group.close("Killed");
        });
        if (!killed) {
            EXPECT_EQ(filesIn(), after);
            break;
        }
        bool closed = false;
        {
            testsupport::Captured quiet;
            WriteGroup again;
            writeTheGroup();
            closed = again.close("Again");
        }
        EXPECT_TRUE(closed) << "killed at " << k;
        EXPECT_EQ(filesIn(), after) << "killed at " << k;
    }
    EXPECT_GT(k, 4);
}

// A process that runs until it is killed, at its end: a number that names a running process.
struct Sleeper {
    pid_t pid = fork();
    Sleeper() {
        if (pid == 0) {
            pause();
            _exit(0);
        }
    }
    ~Sleeper() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
};

// A record of this version, of the process writer ("PID@HOST") of the process namespace space,
// killed after it appended "two\n" to "grown" (4 bytes long before).
std::string recordOfThisVersion(const std::string& writer, const std::string& space) {
    Digest added;
    added.add("two\n", 4);
    std::string text = "Tarvik write group " + writer + "\nappend 4 8 " + added.text() +
                       "\ngrown\nend\nnamespace " + space + "\n";
    Digest whole;
    whole.add(text.data(), text.size());
    return text + "end " + whole.text() + "\n";
}

// A record of this host met where no lock can judge its writer: taken up when no process has its
// writer's number, and removed, so that a later run where locks work finds nothing to put back;
// refused, naming it and "take up", while a process of that number runs, or where the record says
// its writer counted its number in another process namespace; "take up" then takes it up on the
// user's word. (All were passed by: the group went in over the killed run's lines, and a later
// run with locks put the files back over the rerun's.)
TEST_F(WithoutLocks, ARecordIsJudgedByItsWritersNumber) {
    const Sleeper running;
    const pid_t sleeper = running.pid;
    const std::string host = getCurrentHostName();
    const std::string space = ownClaimWords()[3];
    struct Case {
        const char* what;
        pid_t writer;
        std::string space; // empty: a record of an earlier version, which names none
        std::string refused;
    };
    const std::vector<Case> cases = {
        {"an ended writer, of an earlier version", endedProcess(), "", ""},
        {"an ended writer, of this version", endedProcess(), space, ""},
        {"a running process of its number", sleeper, "",
         "a process of that number runs, still putting them in place or numbered as a run that "
         "was killed"},
        {"a writer of another process namespace", endedProcess(), "1",
         "it was written in another process namespace of this host, where its number tells "
         "nothing here"},
    };
    for (const Case& c : cases) {
        caseFolder(&c - cases.data());
        // Killed after its append, before its end.
        std::ofstream(path("grown")) << "one\ntwo\n";
        const std::string writer = std::to_string(c.writer) + "@" + host;
        const std::string record = path("grown.group") + writer;
        std::ofstream(record) << (c.space.empty() ? "Tarvik write group\nappend 4 8\ngrown\nend\n"
                                                  : recordOfThisVersion(writer, c.space));
        int status = 0;
        std::string said = appendedInBackground("grown", "two\n", &status);
        if (c.refused.empty()) {
            EXPECT_TRUE(contains(said, "closed\n")) << c.what << ":\n" << said;
            EXPECT_TRUE(contains(said, "Process " + std::to_string(c.writer) +
                                           " was killed while it put these files in place; "
                                           "they are as they were before it: " +
                                           path("grown")))
                << c.what << ":\n"
                << said;
            EXPECT_EQ(filesIn(), (std::map<std::string, std::string>{{"grown", "one\ntwo\n"}}))
                << c.what;
            // A later run where locks work.
            said = saidInBackground(
                [&] {
                    setLockCall(nullptr);
                    takeUpKilledGroups(path("grown"));
                },
                &status);
            EXPECT_EQ(textOf(path("grown")), "one\ntwo\n") << c.what << ":\n" << said;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        EXPECT_TRUE(contains(said, "The files of process " + std::to_string(c.writer) +
                                       " are named by its record (" + record +
                                       "), which no lock can judge where the file system keeps "
                                       "none: " +
                                       c.refused +
                                       "; once no run of that number is at work on them, \"take "
                                       "up " +
                                       record + "\" puts them back; nothing written"))
            << c.what << ":\n"
            << said;
        EXPECT_EQ(textOf(path("grown")), "one\ntwo\n") << c.what;
        EXPECT_TRUE(fs::exists(record)) << c.what;
        std::string refusal;
        {
            testsupport::Captured cap;
            EXPECT_TRUE(takeUpRecordOf(record, &refusal)) << c.what << ": " << refusal;
            EXPECT_TRUE(contains(cap.err(), "they are as they were before it: " + path("grown")))
                << c.what << ":\n"
                << cap.err();
        }
        EXPECT_EQ(filesIn(), (std::map<std::string, std::string>{{"grown", "one\n"}})) << c.what;
    }
}

// A record that cannot name its files (zeroed, cut before its end line) met where no lock can judge
// it refuses a group over any file of its folder, not only over the file it is named after: once
// its writer's number is gone, as damaged, with the way on; while a process has that number, as
// one no lock judges, with "take up". Removed, the group goes on. (A group over another file of
// its folder went on over files the killed run may have changed.)
TEST_F(WithoutLocks, ARecordThatCannotNameItsFilesRefusesEveryGroupInItsFolder) {
    const Sleeper running;
    const pid_t sleeper = running.pid;
    const std::string host = getCurrentHostName();
    const std::string space = ownClaimWords()[3];
    struct Case {
        const char* what;
        pid_t writer;
        bool zeroed; // else cut before its end line
        std::string refused;
    };
    const std::vector<Case> cases = {
        {"zeroed, its writer gone", endedProcess(), true,
         ", killed while it put them in place, are not put back: its record (RECORD) is damaged "
         "and cannot say which files of its folder they are: check them, put them back as they "
         "were before it and remove the record, or remove it to keep them as they stand; nothing "
         "written"},
        {"cut, a process of its number running", sleeper, false,
         " are named by its record (RECORD), which no lock can judge where the file system keeps "
         "none: a process of that number runs"},
    };
    for (const Case& c : cases) {
        caseFolder(&c - cases.data());
        std::ofstream(path("grown")) << "one\ntwo\n";
        const std::string writer = std::to_string(c.writer) + "@" + host;
        const std::string record = path("grown.group") + writer;
        const std::string whole = recordOfThisVersion(writer, space);
        std::ofstream(record) << (c.zeroed ? std::string(whole.size(), '\0')
                                           : whole.substr(0, whole.find("\nend\n") + 1));
        int status = 0;
        std::string said = appendedInBackground("other", "other\n", &status);
        std::string refused = c.refused;
        refused.replace(refused.find("RECORD"), 6, record);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ":\n" << said;
        EXPECT_TRUE(contains(said, "The files of process " + std::to_string(c.writer) + refused))
            << c.what << ":\n"
            << said;
        EXPECT_FALSE(fs::exists(path("other"))) << c.what;
        EXPECT_EQ(textOf(path("grown")), "one\ntwo\n") << c.what;
        fs::remove(record);
        said = appendedInBackground("other", "other\n", &status);
        EXPECT_TRUE(contains(said, "closed\n")) << c.what << ":\n" << said;
        EXPECT_EQ(textOf(path("other")), "other\n") << c.what;
    }
}

// What happens at the name of a replacement between the last look at its claim and its rename: the
// take-up on another host as the run was stopped there. Tests give it through the rename call, at
// the first rename that goes to the file system (a file system that swaps no names refuses the
// flags first).
struct AtTheRename {
    static inline bool swaps = true;
    static inline int calls = 0;
    static inline void (*happens)() = nullptr;
};

int renameWhereTakenUp(const char* from, const char* to, unsigned flags) {
    if (flags != 0 && !AtTheRename::swaps) {
        errno = EINVAL;
        return -1;
    }
    if (AtTheRename::calls++ == 0 && AtTheRename::happens)
        AtTheRename::happens();
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

// A run stopped between its last look at its claim and the rename of a replacement, whose claim
// another run took up meanwhile (and wrote its own file there), finds it taken after the rename
// and puts back what stood at the name: the other run's file stays, and nothing of this run is
// left beside it. So does a file, a stream and a group alike; where the file system swaps no
// names, what stood there is linked aside first. Anything but a plain file that stood there goes
// back too. (The replacement went in over the other run's complete file: a scan continued after
// the take-up replaced the other run's summary with its own of a few lines.)
TEST_F(WithoutLocks, AReplacementWhoseClaimIsTakenUpAtItsRenamePutsBackWhatStoodThere) {
    enum class Other { Nothing, TookTheClaim, WroteItsFile, MadeAFolder };
    struct Case {
        const char* what;
        bool swaps; // the file system swaps two names in one rename
        bool stood; // a file stood at the name before
        Other other;
        int error;
        const char* left; // at the name afterwards: its text, "" for none, "/" for a folder
    };
    const std::vector<Case> cases = {
        {"the other run wrote its file", true, true, Other::WroteItsFile, EBUSY, "other\n"},
        {"the other run took the claim", true, true, Other::TookTheClaim, EBUSY, "before\n"},
        {"the other run made the file", true, false, Other::WroteItsFile, EBUSY, "other\n"},
        {"the other run took the claim of a file not made", true, false, Other::TookTheClaim, EBUSY,
         ""},
        {"no swap: the other run took the claim", false, true, Other::TookTheClaim, EBUSY,
         "before\n"},
        {"no swap: the other run took the claim of a file not made", false, false,
         Other::TookTheClaim, EBUSY, ""},
        {"a folder made at the name", true, true, Other::MadeAFolder, EISDIR, "/"},
        {"nothing happened", true, true, Other::Nothing, 0, "ours\n"},
        {"no swap: nothing happened", false, true, Other::Nothing, 0, "ours\n"},
        {"no swap: nothing happened to a file not made", false, false, Other::Nothing, 0, "ours\n"},
    };
    enum class Way { Whole, Stream, Group };
    static std::string summary, claimPath, recordsFolder;
    static Other other;
    for (const Way way : {Way::Whole, Way::Stream, Way::Group}) {
        for (const Case& c : cases) {
            // A group's files are checked before they are put in place: a folder there then is
            // a file changed under the group, which its record stays for.
            if (way == Way::Group && c.other == Other::MadeAFolder)
                continue;
            // A stream is put in place as a file is: the swapped names suffice.
            if (way == Way::Stream && !(c.swaps && c.stood))
                continue;
            const std::string what = c.what + std::string(way == Way::Whole    ? " (a file)"
                                                          : way == Way::Stream ? " (a stream)"
                                                                               : " (a group)");
            caseFolder(static_cast<std::size_t>(way) * 100 + (&c - cases.data()));
            const std::string data = path("run.mipf_data");
            summary = path("run.mipf_data_summary");
            claimPath = data + "_claim";
            recordsFolder = way == Way::Group ? folder : "";
            other = c.other;
            std::ofstream(data) << "d\n";
            if (c.stood)
                std::ofstream(summary) << "before\n";
            AtTheRename::swaps = c.swaps;
            AtTheRename::calls = 0;
            AtTheRename::happens = [] {
                if (other == Other::MadeAFolder) {
                    fs::remove(summary);
                    fs::create_directory(summary);
                }
                if (other == Other::TookTheClaim || other == Other::WroteItsFile) {
                    fs::remove(claimPath);
                    std::ofstream(claimPath) << claimLine("nodeA", 4242, "00000000000000aa", "1");
                    // A group's record and second names go with the take-up.
                    if (!recordsFolder.empty())
                        for (const auto& e : fs::directory_iterator(recordsFolder))
                            if (const std::string name = e.path().filename().string();
                                contains(name, ".group") || contains(name, ".kept"))
                                fs::remove(e.path());
                }
                if (other == Other::WroteItsFile)
                    std::ofstream(summary) << "other\n";
            };
            int status = 0;
            const std::string said = saidHoldingClaim(
                data,
                [&] {
                    setRenameCall(renameWhereTakenUp);
                    int error = 0;
                    if (way == Way::Whole) {
                        error = replaceWhole(summary, "ours\n");
                    } else if (way == Way::Stream) {
                        FILE* f = openWhole(summary, WholeMode::Replace, &error);
                        if (f)
                            std::fputs("ours\n", f);
                        error = f ? closeWhole(f) : error;
                    } else {
                        WriteGroup group;
                        replaceInGroup(summary, "ours\n");
                        error = group.close("Renamed") ? 0 : -1;
                    }
                    std::printf("error %d\n", error);
                },
                &status);
            // A group that fails ends the background run there.
            if (way == Way::Group && c.error != 0) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << what << ":\n" << said;
            } else {
                EXPECT_TRUE(contains(said, "error " + std::to_string(c.error) + "\n"))
                    << what << ":\n"
                    << said;
            }
            if (way == Way::Group && c.error == EBUSY) {
                EXPECT_TRUE(contains(said, "This run's claim " + claimPath + " on " + data +
                                               ", held without a lock, was taken by process "
                                               "4242 on host nodeA: this run puts nothing more "
                                               "in place over that run's, and takes back what it "
                                               "had put; run the command again"))
                    << what << ":\n"
                    << said;
            }
            std::map<std::string, std::string> expectedFiles = {{"run.mipf_data", "d\n"}};
            expectedFiles["run.mipf_data_claim"] =
                c.other == Other::TookTheClaim || c.other == Other::WroteItsFile
                    ? claimLine("nodeA", 4242, "00000000000000aa", "1")
                    : "";
            if (*c.left)
                expectedFiles["run.mipf_data_summary"] = c.left;
            if (expectedFiles["run.mipf_data_claim"].empty())
                expectedFiles.erase("run.mipf_data_claim");
            EXPECT_EQ(filesIn(), expectedFiles) << what << ":\n" << said;
        }
    }
}

// A group's append made by a run stopped between its look at its claim and the append, whose
// claim another run took up meanwhile and wrote the file after it, is looked at after the append
// and taken back: the file ends as the other run left it. (The line stayed after the other run's
// end line.)
TEST_F(WithoutLocks, AGroupsAppendWhoseClaimIsTakenUpAtItIsTakenBack) {
    const std::string data = path("run.mipf_data");
    const std::string results = path("run.analysed");
    std::ofstream(data) << "d\n";
    std::ofstream(results) << "0\n";
    static std::string claimPath, resultsPath, recordsFolder;
    claimPath = data + "_claim";
    resultsPath = results;
    recordsFolder = folder;
    int status = 0;
    const std::string said = saidHoldingClaim(
        data,
        [&] {
            WriteGroup group;
            appendInGroup(results, "1\n");
            setWriteFault([](const char* name) {
                if (std::string(name) != resultsPath)
                    return 0;
                fs::remove(claimPath);
                std::ofstream(claimPath) << claimLine("nodeA", 4242, "00000000000000aa", "1");
                for (const auto& e : fs::directory_iterator(recordsFolder))
                    if (contains(e.path().filename().string(), ".group"))
                        fs::remove(e.path());
                std::ofstream(resultsPath, std::ios::app) << "other\nend\n";
                return 0;
            });
            if (group.close("Appended"))
                std::printf("closed\n");
        },
        &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_FALSE(contains(said, "closed")) << said;
    EXPECT_TRUE(contains(said, "held without a lock, was taken by process 4242 on host nodeA"))
        << said;
    EXPECT_EQ(textOf(results), "0\nother\nend\n");
}

// A holder killed and not yet reaped by its parent (a zombie, as a job killed a moment before its
// resubmission leaves it) is gone: its claim is taken at once, also by a run that refuses a claim
// of a holder at work. (It counted as running, and the resubmitted job was refused.)
TEST_F(WithoutLocks, AHolderKilledAndNotYetReapedIsGone) {
    const std::string counts = path("counts");
    std::ofstream(counts) << "";
    const pid_t holder = testsupport::childHoldingClaim(counts, [] { pause(); });
    ASSERT_GT(holder, 0);
    EXPECT_TRUE(processRuns(holder));
    kill(holder, SIGKILL);
    siginfo_t info{};
    // Ended, and left unreaped.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(holder), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(processRuns(holder));
    EXPECT_EQ(claimHolderOf(textOf(counts + "_claim")).pid, holder);
    {
        testsupport::Captured cap;
        const FilesClaim claim(counts, ClaimWait::Never);
        EXPECT_TRUE(claim.held());
        EXPECT_FALSE(claim.taken());
        EXPECT_EQ(textOf(counts + "_claim"), ownClaimLine());
    }
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(fs::exists(counts + "_claim"));
}

// The look at a claim held without a lock costs one look at its name while its file stands as
// last read; a claim rewritten in place, though it keeps its file, its length and its times, is
// found taken all the same: at once after the claim was made (within the same tick of the file
// system's clock, which its change time cannot tell), and once it has stood a while.
TEST_F(WithoutLocks, AClaimRewrittenInPlaceIsFoundTaken) {
    struct Case {
        const char* what;
        bool settled;   // looked at for a while before the rewrite
        bool timesKept; // its modification time set back to what it was
    };
    const std::vector<Case> cases = {
        {"at once after it was made", false, false},
        {"at once after it was made, its times kept", false, true},
        {"after it stood a while", true, false},
        {"after it stood a while, its times kept", true, true},
    };
    for (const Case& c : cases) {
        caseFolder(&c - cases.data());
        const std::string data = path("run.mipf_data");
        std::ofstream(data) << "d\n";
        int status = 0;
        const std::string said = saidHoldingClaim(
            data,
            [&] {
                const std::string claimPath = data + "_claim";
                std::printf("own %d\n", claimRefusalAt(data).empty() ? 1 : 0);
                if (c.settled) {
                    for (int k = 0; k < 30; k++) {
                        usleep(10 * 1000);
                        if (!claimRefusalAt(data).empty())
                            std::printf("lost while it stood\n");
                    }
                }
                struct stat before {};
                stat(claimPath.c_str(), &before);
                // Another holder's line of the same length, written into the same file.
                std::string line = ownClaimLine();
                line.replace(0, line.find(' '), std::string(line.find(' '), 'x'));
                std::ofstream(claimPath, std::ios::in | std::ios::out) << line;
                if (c.timesKept) {
                    const timespec times[2] = {before.st_atim, before.st_mtim};
                    utimensat(AT_FDCWD, claimPath.c_str(), times, 0);
                }
                struct stat after {};
                stat(claimPath.c_str(), &after);
                std::printf("same file %d, same length %d\n", before.st_ino == after.st_ino ? 1 : 0,
                            before.st_size == after.st_size ? 1 : 0);
                std::printf("%s\n", claimRefusalAt(data).c_str());
            },
            &status);
        EXPECT_TRUE(contains(said, "own 1\nsame file 1, same length 1\n")) << c.what << ":\n"
                                                                           << said;
        EXPECT_FALSE(contains(said, "lost while it stood")) << c.what << ":\n" << said;
        EXPECT_TRUE(contains(said, "This run's claim " + data + "_claim on " + data +
                                       ", held without a lock, was taken by process "))
            << c.what << ":\n"
            << said;
    }
}

} // namespace
