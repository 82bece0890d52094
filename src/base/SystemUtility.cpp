#include "base/SystemUtility.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/RecordLock.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int openedFiles = 0;

struct ClockState {
    double last = 0.0;
    bool taken = false;
    int wraps = 0;
};
ClockState clockState;
ProcessorClock clockReader = std::clock;
double lastDifference = 0.0;

// What one wrap of the 32-bit microsecond counter is worth, as the system has always added it.
constexpr double WrapSeconds = 4294.96;

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// The user a name's leading "~user" names, "" for a bare "~"; false when it does not start so.
bool tildeUser(std::string_view name, std::string* user) {
    if (name.empty() || name[0] != '~')
        return false;
    *user = std::string(name.substr(1, name.find('/') - 1));
    return true;
}

bool homeOfUser(const std::string& user, std::string* home) {
    if (user.empty()) {
        *home = homeDirectory();
        return true;
    }
    std::vector<char> buffer(16384);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !entry.pw_dir)
            return false;
        *home = entry.pw_dir;
        return true;
    }
}

// A leading "~" or "~user" as the shell reads it; the name as it stands for an unknown user,
// whom the folder makers refuse (read as the home folder's own name, it landed beside it).
std::string tildeExpanded(const std::string& name) {
    std::string user, home;
    if (!tildeUser(name, &user) || !homeOfUser(user, &home))
        return name;
    return home + name.substr(1 + user.size());
}

std::string expandedName(const char* fn) {
    return convertFileName(fn);
}

bool statOf(const char* name, struct stat& st) {
    return name && stat(name, &st) == 0;
}

// Inside double quotes the shell still expands these; a backslash keeps them literal.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string formatted(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    return text;
}

int runShell(const std::string& command) {
    return System("%s", command.c_str());
}

// The first line that a command prints, without its newline, at most limit characters.
std::string firstOutputLine(const char* command, int limit) {
    std::string line;
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return line;
    int c;
    while (static_cast<int>(line.size()) < limit && (c = std::fgetc(pipe)) != EOF && c != '\n')
        line += static_cast<char>(c);
    pclose(pipe);
    return line;
}

} // namespace

// ---------------------------------------------------------------- files

FILE* Fopen(const char* fn, const char* mode) {
    // Read only a plain file, without waiting on a pipe.
    int error = 0;
    FILE* file = mode[0] == 'r'   ? openTextToRead(fn)
                 : mode[0] == 'w' ? openTextToWrite(fn, WriteOpen::Truncate, &error)
                 : mode[0] == 'a' ? openTextToWrite(fn, WriteOpen::Append, &error)
                                  : nullptr;
    if (!file) {
        // A folder, a pipe or a link that leads nowhere is named for what it is.
        const std::string why = fileErrorText(fn, error != 0 ? error : errno);
        Alert("Fopen", 0, 120306, "Could not open file \"%s\" (%s)", fn, why.c_str());
        return nullptr;
    }
    if (++openedFiles > 10)
        std::printf("Number of open files: %d\n", openedFiles);
    return file;
}

int Fclose(FILE* ifp) {
    if (!ifp) {
        Alert("Fclose", 0, 120406, "Could not close file ; null pointer");
        return EBADF;
    }
    // What the stream still holds is written here, and may not fit on the disk.
    int error = std::fflush(ifp) != 0 ? errno : 0;
    if (error == 0 && std::ferror(ifp))
        error = EIO;
    if (std::fclose(ifp) != 0 && error == 0)
        error = errno;
    --openedFiles;
    return error;
}

const char* convertFileName(const char* fn) {
    static std::string filename;
    if (!fn || fn[0] != '~')
        return fn;
    filename = tildeExpanded(fn);
    return filename.c_str();
}

std::string unknownUserOf(const char* name) {
    std::string user, home;
    if (!name || !tildeUser(name, &user) || homeOfUser(user, &home))
        return "";
    return user;
}

int checkDir(const char* name) {
    if (!name)
        return -1;
    struct stat st;
    if (!statOf(convertFileName(name), st))
        return -1;
    return S_ISDIR(st.st_mode) ? 0 : 1;
}

long fsize(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<long>(st.st_size) : -1;
}

int checkSocket(const char* name) {
    struct stat st;
    if (!statOf(name, st))
        return -1;
    return S_ISSOCK(st.st_mode) ? 0 : 1;
}

int getUid(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<int>(st.st_uid) : 0;
}

int getGid(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<int>(st.st_gid) : 0;
}

int getMode(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<int>(st.st_mode) : 0;
}

long modtime(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<long>(st.st_mtime) : 0;
}

long acctime(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<long>(st.st_atime) : 0;
}

long createtime(const char* name) {
    struct stat st;
    return statOf(name, st) ? static_cast<long>(st.st_ctime) : 0;
}

namespace {
int ownerPermission(const char* name, mode_t bit) {
    struct stat st;
    if (!statOf(name, st))
        return -1;
    return (st.st_mode & bit) ? 1 : 0;
}
} // namespace

int getReadPerm(const char* name) {
    return ownerPermission(name, S_IRUSR);
}
int getWritePerm(const char* name) {
    return ownerPermission(name, S_IWUSR);
}
int getExecPerm(const char* name) {
    return ownerPermission(name, S_IXUSR);
}

namespace {

// The checks shared by fileToString and HexfileToString; the room the text needs, or -1.
int roomForFile(const char* filename) {
    const FileStanding at = standingAt(filename);
    if (at.kind == FileStanding::Absent) {
        Alert("fileToString", 0, 120306, "File %s does not exist", filename);
        return -1;
    }
    if (at.kind == FileStanding::Folder) {
        Alert("fileToString", 1, 120306, "%s is a directory", filename);
        return -1;
    }
    // Nothing but a plain file is read: a pipe would wait for its writer, a device never end.
    if (!at.plain()) {
        Alert("fileToString", 1, 120306, "%s %s", filename, at.what.c_str());
        return -1;
    }
    long size = fsize(convertFileName(filename));
    return size < 0 ? 999 : static_cast<int>(size) + 1000;
}

void checkForZeroBytes(const char* filename, const char* text, std::size_t bytes) {
    const void* zero = std::memchr(text, '\0', bytes);
    if (!zero)
        return;
    Alert("fileToString", 4, 120306, "Rubbish in file %s at position %d", filename,
          static_cast<int>(static_cast<const char*>(zero) - text));
    std::size_t length = std::strlen(text);
    if (length < bytes)
        Alert("fileToString", 5, 120306, "Length mismatch for file %s (%d/%d)\n", filename,
              static_cast<int>(bytes), static_cast<int>(length));
}

} // namespace

char* fileToString(const char* filename, const char* buffername) {
    int room = roomForFile(filename);
    if (room < 0)
        return nullptr;
    char* text = getCharSpace(buffername, room);
    if (!text) {
        Alert("fileToString", 2, 120505, "Cannot allocate filebuffer %s", filename);
        return nullptr;
    }
    FILE* file = Fopen(filename, "r");
    if (!file) {
        Alert("fileToString", 3, 120306, "Cannot open file %s", filename);
        return nullptr;
    }
    std::size_t bytes = std::fread(text, 1, static_cast<std::size_t>(room - 1), file);
    Fclose(file);
    text[bytes] = '\0';
    checkForZeroBytes(filename, text, bytes);
    return text;
}

int* HexfileToString(const char* filename, const char* buffername) {
    int room = roomForFile(filename);
    if (room < 0)
        return nullptr;
    int* values = getIntSpace(buffername, room);
    if (!values) {
        Alert("fileToString", 2, 120505, "Cannot allocate filebuffer %s", filename);
        return nullptr;
    }
    FILE* file = Fopen(filename, "r");
    if (!file) {
        Alert("fileToString", 3, 120306, "Cannot open file %s", filename);
        return nullptr;
    }
    int n = 0;
    int c;
    while (n < room - 1 && (c = std::fgetc(file)) != EOF)
        values[n++] = c;
    Fclose(file);
    values[n] = -1;
    return values;
}

int firstlinelen(const char* name) {
    FILE* file = Fopen(name, "r");
    if (!file) {
        Alert("firstlinelen", 0, 120306, "Cannot open %s", name);
        return -1;
    }
    int count = 0;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        ++count;
        if (c == '\n')
            break;
    }
    Fclose(file);
    return c == '\n' ? count : count + 1;
}

char* getstring(char* string, int maxlen) {
    if (maxlen < 1)
        return nullptr;
    // Whoever is asked sees everything printed before the question.
    flushOutput();
    int n = 0;
    int c = 0;
    while (n < maxlen - 1 && (c = std::getchar()) != EOF && c != '\n')
        string[n++] = static_cast<char>(c);
    // A read cut short by a signal, or Ctrl-D at a terminal, leaves the stream usable for the
    // next one; piped input that has ended simply ends again.
    if (c == EOF)
        std::clearerr(stdin);
    if (n == 0 && c == EOF)
        return nullptr;
    string[n] = '\0';
    return string;
}

// ---------------------------------------------------------------- paths

namespace {

// Drops empty and "." components; ".." is kept, since a symbolic link may stand before it.
std::string cleanPath(const std::string& path) {
    bool absolute = !path.empty() && path[0] == '/';
    std::string clean;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!clean.empty() || absolute)
                clean += '/';
            clean += part;
        }
        start = end + 1;
    }
    if (clean.empty())
        return absolute ? "/" : ".";
    return clean;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

char* getFullPath(const char* filename, const char* currentdir) {
    static std::string fullPath;
    std::string name = filename ? filename : "";
    if (!name.empty() && name[0] == '/')
        fullPath = name;
    else if (!name.empty() && name[0] == '~' && unknownUserOf(name.c_str()).empty())
        fullPath = tildeExpanded(name);
    else
        fullPath = (currentdir ? std::string(currentdir) : currentDirectory()) + "/" + name;
    fullPath = cleanPath(fullPath);
    return fullPath.data();
}

const char* getExtension(const char* filename) {
    const char* dot = std::strrchr(filename, '.');
    return dot ? dot + 1 : nullptr;
}

int verifyExtension(const char* filename, const char* extension) {
    const char* ext = getExtension(filename);
    return ext && std::strcmp(ext, extension) == 0 ? 1 : 0;
}

char* changeExtension(const char* name, const char* oldExtension, const char* newExtension) {
    static std::string newname;
    const char* ext = getExtension(name);
    if (!ext || std::strcmp(ext, oldExtension) != 0)
        return nullptr;
    newname.assign(name, static_cast<std::size_t>(ext - name));
    newname += newExtension;
    return newname.data();
}

const char* getRelativeName(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

void stripToPath(char* fn) {
    char* slash = std::strrchr(fn, '/');
    if (slash == fn)
        fn[1] = '\0';
    else if (slash)
        *slash = '\0';
    else if (fn[0])
        std::strcpy(fn, ".");
}

char* getLink(const char* filename) {
    static std::string target;
    std::vector<char> buffer(4096);
    ssize_t length = readlink(filename, buffer.data(), buffer.size() - 1);
    if (length < 0)
        return nullptr;
    buffer[static_cast<std::size_t>(length)] = '\0';
    std::vector<char> linkDir(filename, filename + std::strlen(filename) + 1);
    stripToPath(linkDir.data());
    std::string base = getFullPath(linkDir.data(), nullptr);
    target = getFullPath(buffer.data(), base.c_str());
    return target.data();
}

int isFileInDirectory(const char* filename, const char* directory) {
    return std::strncmp(filename, directory, std::strlen(directory)) == 0 ? 1 : 0;
}

void trunc_path(char* path) {
    std::size_t length = std::strlen(path);
    path[length] = '\n';
    path[length + 1] = '\0';
    for (std::size_t i = 1; i < length; ++i)
        if (path[i] == '/')
            path[i] = '\0';
}

int nextdir(char* path) {
    std::size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\n')
        return -1;
    path[length] = '/';
    return 0;
}

// ---------------------------------------------------------------- directories

namespace {

// A folder for "~user" of an unknown user would be made under a name nobody meant.
bool refusedForUnknownUser(const char* name) {
    const std::string user = unknownUserOf(name);
    if (user.empty())
        return false;
    Alert("createDir", 1, 120306, "Cannot create directory %s; there is no user %s", name,
          user.c_str());
    return true;
}

} // namespace

namespace {

// Made by the process itself, not by a shell: Ctrl-C at the terminal would end the shell, and
// the folder with it, while the computation only notes the stop.
int makeFolder(const std::string& path, const char* name) {
    if (mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && checkDir(path.c_str()) == 0))
        return 0;
    printErrorMessage("Cannot create directory %s (%s)\n", name, std::strerror(errno));
    return -1;
}

} // namespace

int createDir(const char* name) {
    if (refusedForUnknownUser(name))
        return -1;
    int kind = checkDir(name);
    if (kind == 0)
        return 0;
    if (kind == 1) {
        Alert("createDir", 0, 112406, "Cannot create directory %s; There is a file with that name",
              name);
        return -1;
    }
    return makeFolder(expandedName(name), name);
}

int CreateDir(const char* path) {
    if (refusedForUnknownUser(path))
        return -1;
    std::string full = getFullPath(path, nullptr);
    if (checkDir(full.c_str()) == 0)
        return 0;
    std::size_t end = 0;
    while (end != std::string::npos) {
        end = full.find('/', end + 1);
        std::string level = full.substr(0, end);
        int kind = checkDir(level.c_str());
        if (kind == 0)
            continue;
        if (kind == 1) {
            Alert("createDir", 0, 112406,
                  "Cannot create directory %s; There is a file with that name", level.c_str());
            return -1;
        }
        if (makeFolder(level, level.c_str()) != 0)
            return -1;
    }
    return 0;
}

int writeTestDir(const char* path) {
    std::string folder = convertFileName(path);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // A file without a name where the file system makes one: a run killed during the test leaves
    // nothing behind. Elsewhere a name of this process, made anew (never a file that is there
    // already), and removed at once.
    int error = 0;
    int fd = openUnnamedFile(folder, &error);
    if (fd < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        return error;
    std::string name;
    for (int n = 0; fd < 0 && (n == 0 || error == EEXIST) && n < 100; n++) {
        name = folder + ".write_test_" + std::to_string(getpid()) + "_" + std::to_string(n);
        fd = openFileToWrite(name, WriteOpen::New, &error);
    }
    if (fd < 0)
        return error;
    if (!name.empty())
        unlink(name.c_str());
    // A full disk may still grant the name; only data that reaches it shows the room.
    static const char text[] = "write test\n";
    const ssize_t n = write(fd, text, sizeof text - 1);
    if (n != static_cast<ssize_t>(sizeof text - 1))
        error = n < 0 ? errno : ENOSPC;
    else if (fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int CreateFile(const char* fileA) {
    if (checkDir(fileA) == 1)
        return 0;
    std::string name = fileA;
    std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return CreateDir(".");
    return CreateDir(slash == 0 ? "/" : name.substr(0, slash).c_str());
}

void getCurrentDirectory(char* fullpath, int Size) {
    if (Size < 1)
        return;
    if (!getcwd(fullpath, static_cast<std::size_t>(Size)))
        fullpath[0] = '\0';
}

void dirwalk(const char* dir, void (*fcn)(const char*)) {
    DIR* dfd = opendir(dir);
    if (!dfd) {
        printErrorMessage("dirwalk: cannot open %s\n", dir);
        return;
    }
    std::size_t length = std::strlen(dir);
    const char* separator = length > 0 && dir[length - 1] == '/' ? "" : "/";
    while (dirent* dp = readdir(dfd)) {
        if (std::strcmp(dp->d_name, ".") == 0 || std::strcmp(dp->d_name, "..") == 0)
            continue;
        std::string path = std::string(dir) + separator + dp->d_name;
        if (path.size() >= 1024) {
            printErrorMessage("dirwalk: name %s/%s too long\n", dir, dp->d_name);
            continue;
        }
        fcn(path.c_str());
    }
    closedir(dfd);
}

// ---------------------------------------------------------------- shell

namespace {

// The process root and every process below it, found through /proc, newest generation last.
std::vector<pid_t> processTree(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents; // (process, its parent)
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0')
                continue;
            std::string stat;
            std::string why;
            // A process gone meanwhile leaves the text empty, and is passed over.
            readWholeText("/proc/" + std::string(entry->d_name) + "/stat", stat, why, 4096);
            // "pid (name) state ppid ...": the name may hold blanks and parentheses.
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            long parent = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2)
                parents.emplace_back(static_cast<pid_t>(pid), static_cast<pid_t>(parent));
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t at = 0; at < tree.size(); at++)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[at])
                tree.push_back(pid);
    return tree;
}

// Ctrl-C and SIGQUIT while a command runs: that one came, and that it was sent to this process
// alone (by kill), not by the terminal, which gives it to the whole process group, the command
// included.
struct SignalWhileWaiting {
    volatile std::sig_atomic_t came = 0;
    volatile std::sig_atomic_t sentAlone = 0;
    void clear() {
        came = 0;
        sentAlone = 0;
    }
    void note(const siginfo_t* info) {
        came = 1;
        if (info == nullptr || info->si_code != SI_KERNEL)
            sentAlone = 1;
    }
};
SignalWhileWaiting interruptWhileWaiting;
SignalWhileWaiting quitWhileWaiting;

extern "C" void noteInterruptWhileWaiting(int, siginfo_t* info, void*) {
    interruptWhileWaiting.note(info);
}

extern "C" void noteQuitWhileWaiting(int, siginfo_t* info, void*) {
    quitWhileWaiting.note(info);
}

// A signal's handler while the scope lasts, unless the process ignores the signal.
class HandlerWhileWaiting {
public:
    HandlerWhileWaiting(int sig, void (*handler)(int, siginfo_t*, void*)) : sig_(sig) {
        if (sigaction(sig, nullptr, &before_) != 0 || before_.sa_handler == SIG_IGN)
            return;
        struct sigaction action {};
        action.sa_sigaction = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_SIGINFO;
        sigaction(sig, &action, nullptr);
    }
    ~HandlerWhileWaiting() { sigaction(sig_, &before_, nullptr); }
    // A command gets the signal as the process had it before: ignored only if it was.
    void addDefaultTo(sigset_t* defaults) const {
        if (before_.sa_handler != SIG_IGN)
            sigaddset(defaults, sig_);
    }
    HandlerWhileWaiting(const HandlerWhileWaiting&) = delete;
    HandlerWhileWaiting& operator=(const HandlerWhileWaiting&) = delete;

private:
    int sig_;
    struct sigaction before_ {};
};

// The shell command's wait status, as std::system gives it. The command stays in the process group
// of this process, so that whatever ends the group ends the command and all it started: a kill of
// the group (a batch system's time limit, "timeout -s KILL", which leave no signal to pass on), the
// terminal's Ctrl-C, Ctrl-\, Ctrl-Z and hangup, and the shell's job control. A signal that asks the
// run to end, and a Ctrl-C or SIGQUIT sent to this process alone, is passed on to the command and
// what it started: the run does not wait on for a command that would go on for hours. A stopped
// command is continued with the signal, as the shell's "kill" does, so that it cannot hold the run.
int runShellCommand(const char* command) {
    interruptWhileWaiting.clear();
    quitWhileWaiting.clear();
    // As std::system: Ctrl-C and Ctrl-\ are for the command while it runs; what they mean for the
    // run is decided when it has ended.
    HandlerWhileWaiting interrupt(SIGINT, noteInterruptWhileWaiting);
    HandlerWhileWaiting quit(SIGQUIT, noteQuitWhileWaiting);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    interrupt.addDefaultTo(&defaults);
    quit.addDefaultTo(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const char* arguments[] = {"sh", "-c", command, nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, "/bin/sh", nullptr, &attributes,
                                   const_cast<char* const*>(arguments), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return -1;
    const auto passOn = [child](int sig) {
        for (int each : {sig, SIGCONT})
            for (pid_t pid : processTree(child))
                kill(pid, each);
    };
    bool terminationPassedOn = false, interruptPassedOn = false, quitPassedOn = false;
    for (int status = 0;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            return ended == child ? status : -1;
        const int sig = terminationRequested();
        if (sig != 0 && !terminationPassedOn) {
            terminationPassedOn = true;
            passOn(sig);
        }
        if (interruptWhileWaiting.sentAlone && !interruptPassedOn) {
            interruptPassedOn = true;
            passOn(SIGINT);
        }
        if (quitWhileWaiting.sentAlone && !quitPassedOn) {
            quitPassedOn = true;
            passOn(SIGQUIT);
        }
        // A signal ends the pause at once.
        const struct timespec pause { 0, 20000000 };
        nanosleep(&pause, nullptr);
    }
}

} // namespace

int System(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string command = formatted(fmt, ap);
    va_end(ap);
    char* buffer = getCharSpace("SystemBuffer", static_cast<int>(command.size()) + 1);
    if (!buffer)
        return -1;
    std::memcpy(buffer, command.c_str(), command.size() + 1);
    std::fflush(stdout);
    const int status = runShellCommand(buffer);
    // SIGQUIT ends the run at the end of the command as at any other moment.
    if (quitWhileWaiting.came)
        std::raise(SIGQUIT);
    // Passed on to the command, Ctrl-C was meant for this process too.
    if (interruptWhileWaiting.sentAlone)
        std::raise(SIGINT);
    return status;
}

namespace {

// A file of a run is moved aside only while it is still the run's: once a claim of the run over
// it was taken, the file may be the other run's. False after saying so.
bool stillTheRunsToMove(const std::string& name) {
    const std::string lost = claimRefusalAt(name);
    if (lost.empty())
        return true;
    Alert("moveOldFile", 1, 120306,
          "%s: %s is not moved aside, and this run puts nothing more in place over that run's",
          lost.c_str(), name.c_str());
    return false;
}

} // namespace

void moveOldFile(const char* fn) {
    std::string name = expandedName(fn);
    if (checkDir(name.c_str()) != 1 || !stillTheRunsToMove(name))
        return;
    for (int i = 0;; ++i) {
        std::string aside = name + "_" + std::to_string(i);
        const int kind = checkDir(aside.c_str());
        if (kind == 1)
            continue;
        // A folder of that name takes the file in, as "mv" would. Renamed here, not by a shell
        // "mv": Ctrl-C would end that child and leave the file to be overwritten.
        if (kind == 0) {
            const std::size_t slash = name.rfind('/');
            aside += '/';
            aside.append(name, slash == std::string::npos ? 0 : slash + 1);
        }
        if (std::rename(name.c_str(), aside.c_str()) != 0)
            Alert("moveOldFile", 0, 120306, "Could not move %s to %s (%s)", name.c_str(),
                  aside.c_str(), std::strerror(errno));
        return;
    }
}

namespace {

// A file, folder or link of that name, a link that leads nowhere included.
bool namePresent(const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0;
}

} // namespace

std::string freeAsideSuffix(const std::vector<std::string>& files) {
    for (int n = 0;; n++) {
        std::string suffix = "_";
        suffix += std::to_string(n);
        if (std::none_of(files.begin(), files.end(), [&suffix](const std::string& f) {
                return namePresent(expandedName(f.c_str()) + suffix);
            }))
            return suffix;
    }
}

bool moveOldFilesTogether(const std::vector<std::string>& files) {
    return moveOldFilesTogether(files, freeAsideSuffix(files));
}

bool moveOldFilesTogether(const std::vector<std::string>& files, const std::string& suffix) {
    // All of them or none: looked at before the first goes.
    for (const std::string& file : files)
        if (const std::string name = expandedName(file.c_str());
            checkDir(name.c_str()) == 1 && !stillTheRunsToMove(name))
            return false;
    for (const std::string& file : files) {
        const std::string name = expandedName(file.c_str());
        if (checkDir(name.c_str()) != 1)
            continue;
        const std::string aside = name + suffix;
        if (std::rename(name.c_str(), aside.c_str()) != 0) {
            Alert("moveOldFile", 0, 120306, "Could not move %s to %s (%s)", name.c_str(),
                  aside.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

std::string lastLineOf(int fd, off_t& start) {
    struct stat st {};
    const off_t end = fstat(fd, &st) == 0 ? st.st_size : 0;
    // Back from the end to the newline before the last line, a block at a time. Each block is
    // searched once and the line read once: a last line of megabytes (a cut file, another
    // program's) took time that grew with its square, with no stop heard meanwhile. One of
    // gigabytes (the zero bytes a crash leaves) is searched with a stop heard, and only its
    // beginning is read: it reads as a line cut short.
    constexpr std::size_t LongestRead = std::size_t{16} << 20;
    std::vector<char> block(1 << 16);
    const StopSince since;
    start = 0;
    for (off_t at = end; at > 0;) {
        if (at != end && since.heard()) {
            start = end;
            return "";
        }
        const off_t from =
            at > static_cast<off_t>(block.size()) ? at - static_cast<off_t>(block.size()) : 0;
        const std::size_t n = static_cast<std::size_t>(at - from);
        if (readAt(fd, from, std::span(block).first(n)) != 0) {
            start = end;
            return "";
        }
        // The file's last byte is the last line's own newline, when it has one.
        const std::size_t searched = at == end ? n - 1 : n;
        if (const void* newline = memrchr(block.data(), '\n', searched)) {
            start = from + (static_cast<const char*>(newline) - block.data()) + 1;
            break;
        }
        at = from;
    }
    std::string tail(std::min(static_cast<std::size_t>(end - start), LongestRead), '\0');
    if (readAt(fd, start, tail) != 0) {
        start = end;
        return "";
    }
    return tail;
}

int readAt(int fd, off_t from, std::span<char> into) {
    for (std::size_t got = 0; got < into.size();) {
        const ssize_t n = pread(fd, into.data() + got, into.size() - got, from + off_t(got));
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

std::string dropCutLastLine(const char* name) {
    const int fd = openFileToRead(name, nullptr, ReadOpen::AndWrite);
    if (fd < 0)
        return "";
    off_t start = 0;
    std::string tail = lastLineOf(fd, start);
    if (!tail.empty() && tail.back() == '\n')
        tail.clear();
    if (!tail.empty() && ftruncate(fd, start) != 0) {
        Alert("dropCutLastLine", 0, 120306, "%s", writeFailureText(name, errno).c_str());
        tail.clear();
    }
    close(fd);
    return tail;
}

int FullCopy(const char* fileA, const char* fileB) {
    if (!fileA || checkDir(fileA) < 0)
        return -1;
    CreateFile(fileB);
    return runShell("cp -p " + shellQuoted(fileA) + " " + shellQuoted(fileB));
}

namespace {

void replaceAll(std::string& line, const std::string& tag, const std::string& replacement) {
    if (tag.empty())
        return;
    for (std::size_t at = line.find(tag); at != std::string::npos;
         at = line.find(tag, at + replacement.size())) {
        line.replace(at, tag.size(), replacement);
    }
}

std::string processCommandString(const char* command, const char* filename, int dot) {
    std::string line = command;
    std::string full = getFullPath(filename, nullptr);
    replaceAll(line, "$p", full);
    replaceAll(line, "$f", filename);
    if (dot >= 0) {
        std::string name = filename;
        std::string head = name.substr(0, std::min<std::size_t>(name.size(), dot));
        std::string tail = static_cast<std::size_t>(dot) < name.size() ? name.substr(dot + 1) : "";
        std::size_t slash = head.rfind('/');
        std::string dirOfFull = full.substr(0, full.rfind('/'));
        replaceAll(line, "$t", head);
        replaceAll(line, "$e", tail);
        replaceAll(line, "$r", slash == std::string::npos ? head : head.substr(slash + 1));
        replaceAll(line, "$d", dirOfFull.empty() ? "/" : dirOfFull);
    }
    return line;
}

} // namespace

int Execute(const char* command, const char* filename, int dot) {
    if (!std::strchr(command, '$'))
        return System("%s %s\n", command, filename);
    return System("%s\n", processCommandString(command, filename, dot).c_str());
}

void replaceString(char* line, const char* tag, const char* replacement) {
    std::string text = line;
    replaceAll(text, tag, replacement);
    std::memcpy(line, text.c_str(), text.size() + 1);
}

char* ExecuteSilent(const char* buffer, int verbose) {
    static std::string output;
    output.clear();
    if (verbose == 0)
        output = firstOutputLine(buffer, 1020);
    else
        System("%s", buffer);
    return output.data();
}

// ---------------------------------------------------------------- clock and calendar

namespace {
double correctedReading() {
    double reading = static_cast<double>(clockReader()) / 1000000.0;
    if (clockState.taken && reading < clockState.last - 0.1)
        ++clockState.wraps;
    clockState.last = reading;
    clockState.taken = true;
    return reading + clockState.wraps * WrapSeconds;
}
} // namespace

double CPUTime() {
    return correctedReading();
}

double TimeDifference(double* last, int reset) {
    double now = correctedReading();
    lastDifference = now - *last;
    if (reset == 1)
        *last = now;
    return lastDifference;
}

void setProcessorClock(ProcessorClock reader) {
    clockReader = reader ? reader : std::clock;
    clockState = ClockState{};
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CPUTimeBoundedByWallClock() {
    return clockReader == static_cast<ProcessorClock>(std::clock);
}

int hourFromDateLine(const char* line) {
    const char* colon = line ? std::strchr(line, ':') : nullptr;
    if (!colon || colon - line < 2) {
        std::printf("No valid hour determined: %s\n", "");
        return 24;
    }
    return (colon[-2] - '0') * 10 + (colon[-1] - '0');
}

int weekDayFromDateLine(const char* line) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int day = 0; day < 7; ++day)
        if (line && std::strstr(line, days[day]))
            return day;
    std::printf("No valid week day determined: %s\n", line ? line : "");
    return 7;
}

int isWorkingTime(int weekDay, int hour) {
    return weekDay != 0 && weekDay != 6 && hour >= 9 && hour < 19 ? 1 : 0;
}

int getHour() {
    static std::string dateLine;
    dateLine = firstOutputLine("date", 1023);
    return hourFromDateLine(dateLine.c_str());
}

int getWeekDay() {
    static std::string dateLine;
    dateLine = firstOutputLine("date", 1023);
    return weekDayFromDateLine(dateLine.c_str());
}

int WeekDayCheck() {
    System("date");
    int day = getWeekDay();
    return isWorkingTime(day, getHour());
}

void Clock(const char*) {}

int TimeDif(timeval*) {
    return 0;
}

// ---------------------------------------------------------------- other

char* getCurrentHostName() {
    static char hostname[81];
    if (gethostname(hostname, 80) != 0)
        std::strcpy(hostname, "unknown");
    hostname[80] = '\0';
    return hostname;
}

const char* getArch() {
    return "";
}

void printenv(const char* name) {
    const char* value = std::getenv(name);
    if (value)
        std::printf("Variable: %s; Value: %s\n", name, value);
    else
        std::printf("Variable %s not defined\n", name);
}

void StartupMessage(int argc, char** argv) {
    std::string text = std::string(argv[0]) + " started";
    if (argc <= 1) {
        text += "\n";
    } else if (argc == 2) {
        text += " with parameter " + std::string(argv[1]) + "\n";
    } else {
        text += " with parameters: \n";
        for (int i = 1; i < argc; ++i)
            text += std::string(argv[i]) + "\n";
    }
    const char* name = "~/Startup.info";
    if (const int error = appendWhole(name, text))
        Alert("StartupMessage", 0, 120306, "%s", writeFailureText(name, error).c_str());
}

namespace {

// The stack grows downwards; the highest frame address seen stands for its top.
std::uintptr_t stackTop = 0;

std::uintptr_t stackSize() {
    static const std::uintptr_t size = [] {
        rlimit limit{};
        if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return static_cast<std::uintptr_t>(limit.rlim_cur);
        return std::uintptr_t{8} << 20;
    }();
    return size;
}

} // namespace

bool stackNearlyExhausted(int percent) {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (here > stackTop) {
        stackTop = here;
        return false;
    }
    return stackTop - here > stackSize() / 100 * static_cast<std::uintptr_t>(percent);
}

// ============================================================ output directory and pause points

namespace {

GuardedArray<char> outdir{"outdir"};

} // namespace

const char* getOutputDir() {
    // A text parameter's value moves when it grows, so it is looked up afresh.
    const char* outputdir = static_cast<const char*>(getIntParPointer("OutputDir"));
    std::string dir = outputdir ? outputdir : "";
    // Expanded as any file name is, so that every writer gets the same folder.
    dir = dir == "HOME" ? homeDirectory() : convertFileName(dir.c_str());
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    outdir.reserve(static_cast<int>(dir.size()) + 1);
    std::memcpy(outdir.X, dir.c_str(), dir.size() + 1);
    return outdir.X;
}

const char* checkedOutputDir(const char* routine) {
    const char* dir = getOutputDir();
    const std::string user = unknownUserOf(dir);
    if (user.empty())
        return dir;
    Alert(routine, 0, 120306, "Output folder %s cannot be written (no user %s); nothing done", dir,
          user.c_str());
    return nullptr;
}

const char* getDoneDir() {
    return getOutputDir();
}

namespace {

constexpr const char* DefaultSleepFile = "/tmp/tarvik_sleep";
constexpr const char* DefaultNiceFile = "/tmp/tarvik_nice";
constexpr const char* DefaultStopFile = "/tmp/tarvik_stop";
constexpr unsigned PauseSeconds = 600;

std::string sleepFile = DefaultSleepFile;
std::string niceFile = DefaultNiceFile;
std::string stopFile = DefaultStopFile;

// The signal that renews claims held without a lock cuts a sleep short: only a stop or an end
// asked for meanwhile ends it early. The wait is for a time on the clock, not for the seconds left
// after each cut, which would lose the fraction of a second each signal cuts.
void standardSleep(unsigned seconds) {
    const StopSince since;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(seconds);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR &&
           !since.heard()) {
    }
}

InterruptSleep waitFor = standardSleep;
WorkingTimeTest workingTime = WeekDayCheck;

} // namespace

void setInterruptServices(InterruptSleep sleeper, WorkingTimeTest test) {
    waitFor = sleeper ? sleeper : standardSleep;
    workingTime = test ? test : WeekDayCheck;
}

namespace {

int standardWholeFileLock(int fd, int command, struct flock* lock) {
    return fcntl(fd, command, lock);
}
RecordLockCall wholeFileLockCall = standardWholeFileLock;

} // namespace

void setWholeFileLockCall(RecordLockCall call) {
    wholeFileLockCall = call ? call : standardWholeFileLock;
}

int lockWholeFile(int fd, short type, const std::string& name) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    while (wholeFileLockCall(fd, F_SETLKW, &fl) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (!locksMissing(error))
            return error;
        if (type != F_UNLCK)
            sayLocksMissing(name, error);
        return 0;
    }
    return 0;
}

void pauseFor(unsigned seconds) {
    waitFor(seconds);
}

void setControlFiles(const char* sleepName, const char* niceName, const char* stopName) {
    sleepFile = sleepName ? sleepName : DefaultSleepFile;
    niceFile = niceName ? niceName : DefaultNiceFile;
    stopFile = stopName ? stopName : DefaultStopFile;
}

const char* getStopFile() {
    return stopFile.c_str();
}

bool isOwnControlFile(const char* name) {
    // The control files lie in a folder every user can write to: a link or a file of another
    // user there is not a request of the user running the program.
    struct stat st;
    return name && lstat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

void checkInterrupt() {
    while (isOwnControlFile(sleepFile.c_str())) {
        std::puts("Sleep signal received; waiting ten minutes");
        std::fflush(stdout);
        waitFor(PauseSeconds);
    }
    if (!isOwnControlFile(niceFile.c_str()))
        return;
    std::puts("Nice signal received; running only at night");
    std::fflush(stdout);
    while (workingTime()) {
        if (!isOwnControlFile(niceFile.c_str()))
            return;
        waitFor(PauseSeconds);
    }
}

const char* fileKindName(mode_t mode) {
    if (S_ISREG(mode))
        return "a file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "no plain file";
}
