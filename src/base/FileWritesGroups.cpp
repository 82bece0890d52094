// Write groups and their records: the writes of one command put in place together, with a record
// beside the first file of what the group is about to do, for a run killed on the way.
#include "base/FileWritesInternal.h"

#include "base/ClaimHolder.h"
#include "base/Digest.h"
#include "base/FileOpening.h"
#include "base/RecordLock.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace filewrites {

// ---- groups of writes ----

// One file of the open group.
struct GroupFile {
    std::string name; // as given: for the write fault and the reports
    std::string path;
    std::string part; // the replacement written so far; empty when the file only grows
    int fd = -1;      // of the replacement, open until it is put in place
    std::string appended;
    // What the replacement holds, by which a take-up knows it wherever it lies.
    long long length = 0;
    Digest digest;
};

struct OpenGroup {
    int depth = 0;
    std::vector<GroupFile> files;
    int error = 0; // of the write that failed: nothing of the group goes in place then
};

OpenGroup group;

// The replacements removed, the appends forgotten: every file as it was.
void dropGroupFiles() {
    for (GroupFile& file : group.files) {
        if (file.fd >= 0)
            close(file.fd);
        if (!file.part.empty())
            unlink(file.part.c_str());
    }
    group.files.clear();
}

int failGroup(int error) {
    dropGroupFiles();
    group.error = error;
    return error;
}

// The path by which a group knows a file. Appends and replacements of one file meet on the file a
// link leads to. The whole path: a record of the group is taken up by runs in other working
// folders too.
std::string groupPath(const std::string& path) {
    std::string file = replacedPath(path);
    std::error_code ec;
    if (const std::filesystem::path whole = std::filesystem::absolute(file, ec); !ec)
        file = whole.string();
    return file;
}

// The open group's entry for a file, made at its first write; null with the error in *error
// when the group has failed.
GroupFile* groupFile(const std::string& name, int* error) {
    if ((*error = group.error) != 0)
        return nullptr;
    std::string path;
    if ((*error = pathOf(name, &path)) != 0) {
        failGroup(*error);
        return nullptr;
    }
    path = groupPath(path);
    const auto at = std::find_if(group.files.begin(), group.files.end(),
                                 [&path](const GroupFile& file) { return file.path == path; });
    if (at != group.files.end())
        return &*at;
    group.files.push_back({name, path, "", -1, "", 0, {}});
    return &group.files.back();
}

// ---- the record of a group being put in place ----
//
// Before its first append, a closing group puts beside its first file a record of what it is
// about to do ("NAME.group", the process number, "@" and the host): the length of each file it
// appends to, before and after, and for each file it replaces a second name of the file as it
// is, a link to it ("NAME.kept", the process number, "@" and the host), with the inodes of the
// file and of the replacement that goes in its place. Files are named from the record's folder,
// so that a record still finds them when the folder is moved or reached by another path. The
// record is written whole under a temporary name, synced and linked in, its folder synced then,
// so that every record holds all its lines, after a crash of the host too, and its writer holds
// a record lock on it until it is removed. A run killed on the way leaves the record; the next run
// of its user on that host that reads or writes these files finds it, gets its lock (the writer is
// gone: the number says nothing, as numbers come back and a container numbers its processes anew),
// and puts every file back as it was before the killed run where what stands there is what that run
// left, so that the command run again gives what one uninterrupted run gives. The record ends with
// "done" once all of the group is in place: such a record only has its links removed. A record of
// another host or user is left to its writer's host and user, and no group of this run is put in
// place over its files.
//
// A record knows itself: its end line, and its "done", carry a digest of all the text before
// them, each append a digest of the text it adds, and each replacement the length of the file it
// keeps, so that a record changed since it was written (a line lost or edited, a step taken out,
// a "done" added) is found damaged and never acted on. The end line comes after a bare "end",
// which an earlier version reads as the end of the steps, taking the record up as one of its own.
// A file at a record's name that does not even read as the lines of one may stand for any file
// of its folder: no group is built over any of them.

constexpr const char* RecordHeader = "Tarvik write group";
constexpr const char* NamespaceLine = "namespace ";

// The first line of a record that the process named (its number, "@" and the host) wrote.
std::string recordHeader(const std::string& writer) {
    return std::string(RecordHeader) + " " + writer;
}

// A path on one line of the record: a backslash and a newline escaped.
std::string escapedPath(const std::string& path) {
    std::string line;
    for (const char c : path) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

std::string unescapedPath(const std::string& line) {
    std::string path;
    for (std::size_t i = 0; i < line.size(); i++) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            path += line[i + 1] == 'n' ? '\n' : line[i + 1];
            i++;
        } else {
            path += line[i];
        }
    }
    return path;
}

// The folder a path is in, "." for a bare name.
std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A file's name as a record in folder holds it: its name alone beside the record, else the way
// from the record's folder to it, else its whole path.
std::string namedFrom(const std::string& folder, const std::string& path) {
    if (path.empty())
        return path;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from = fs::absolute(folder, ec).lexically_normal();
    const fs::path to = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return path;
    const fs::path way = to.lexically_relative(from);
    return way.empty() ? to.string() : way.string();
}

// A name read from a record in folder. A record of an earlier version names its files by whole
// paths, from the folder it was written in (oldFolder: that of its first file, beside which it
// stands): those are found beside the record wherever the folder is now.
std::string foundFrom(const std::string& folder, const std::string& oldFolder,
                      const std::string& name) {
    if (name.empty() || name.front() != '/')
        return name.empty() ? name : folder + "/" + name;
    return folderOf(name) == oldFolder ? folder + "/" + nameOf(name) : name;
}

// A line of a word and the digest of all the record's text before it ("end DIGEST").
std::string signedLine(const char* word, std::string_view before) {
    Digest digest;
    digest.add(before.data(), before.size());
    return std::string(word) + " " + digest.text();
}

std::string recordText(const std::vector<GroupStep>& steps, const std::string& folder) {
    std::string text = recordHeader(std::to_string(getpid()) + "@" + partHost()) + "\n";
    const auto named = [&folder](const std::string& path) {
        return escapedPath(namedFrom(folder, path)) + "\n";
    };
    for (const GroupStep& step : steps) {
        if (step.replaces)
            text += "replace " + std::to_string(step.device) + " " + std::to_string(step.original) +
                    " " + std::to_string(step.replacement) + " " + std::to_string(step.length) +
                    " " + step.digest + " " + std::to_string(step.originalLength) + "\n" +
                    named(step.path) + named(step.kept) + named(step.part);
        else
            text += "append " + std::to_string(step.before) + " " + std::to_string(step.after) +
                    " " + step.digest + "\n" + named(step.path);
    }
    // Its writer's process namespace, where an earlier version reads nothing: where no lock
    // tells, a writer of another namespace is not judged by its number.
    text += "end\n" + std::string(NamespaceLine) + processSpace() + "\n";
    return text + signedLine("end", text) + "\n";
}

// What the first line of a step is.
enum class Head {
    None,    // no step's
    Earlier, // of an earlier version, without the digests
    Own,     // of this version
};

bool isDigest(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The first line of a step read into step.
Head readHead(const std::string& line, GroupStep& step) {
    char digest[17] = "";
    int end = -1;
    if (line.starts_with("replace")) {
        step.replaces = true;
        const int read = std::sscanf(line.c_str(), "replace %llu %llu %llu %lld %16[0-9a-f] %lld%n",
                                     &step.device, &step.original, &step.replacement, &step.length,
                                     digest, &step.originalLength, &end);
        step.known = read >= 3;
        if (read >= 5 && std::strlen(digest) == 16)
            step.digest = digest;
        else
            step.length = -1;
        if (read == 6 && end == static_cast<int>(line.size()) && !step.digest.empty())
            return Head::Own;
        step.originalLength = -1;
        return step.known || line == "replace" ? Head::Earlier : Head::None;
    }
    const int read = std::sscanf(line.c_str(), "append %lld %lld %16[0-9a-f]%n", &step.before,
                                 &step.after, digest, &end);
    if (read == 3 && end == static_cast<int>(line.size()) && std::strlen(digest) == 16) {
        step.digest = digest;
        return Head::Own;
    }
    return read >= 2 ? Head::Earlier : Head::None;
}

// The file's name (or as much of it as fits) that entry is a name of beside it, as the process
// writer ("PID@HOST") names its files of a kind: the file's name, ".KIND", the process number,
// "_n" after the first, "@" and the host; false where entry is no such name.
bool nameBefore(const std::string& entry, const std::string& kind, const std::string& writer,
                std::string* file) {
    const std::size_t at = writer.find('@');
    if (at == std::string::npos || !entry.ends_with(writer.substr(at)))
        return false;
    const std::string mark = "." + kind + writer.substr(0, at);
    std::string rest = entry.substr(0, entry.size() - (writer.size() - at));
    const std::size_t under = rest.rfind('_');
    if (under != std::string::npos && under + 1 < rest.size() &&
        rest.find_first_not_of("0123456789", under + 1) == std::string::npos &&
        std::string_view(rest).substr(0, under).ends_with(mark))
        rest.resize(under);
    if (!rest.ends_with(mark))
        return false;
    *file = rest.substr(0, rest.size() - mark.size());
    return true;
}

// Whether entry is a name that the process writer gives its files of a kind beside file.
bool writersName(const std::string& entry, const std::string& file, const std::string& kind,
                 const std::string& writer) {
    std::string before;
    return nameBefore(entry, kind, writer, &before) && file.starts_with(before);
}

// Whether the steps name what their writer's group writes: each file once, its second name and
// its replacement's temporary beside it under the writer's names, so that a take-up removes no
// other file as one of them.
bool stepsNamedRight(const std::vector<GroupStep>& steps, const std::string& writer) {
    std::set<std::string> paths;
    for (const GroupStep& step : steps) {
        if (step.path.empty() || !paths.insert(step.path).second)
            return false;
        for (const auto& [name, kind] : {std::pair{&step.kept, "kept"}, {&step.part, "part"}})
            if (!name->empty() && (folderOf(*name) != folderOf(step.path) ||
                                   !writersName(nameOf(*name), nameOf(step.path), kind, writer)))
                return false;
    }
    return true;
}

// The lines of a record's text, each with the place it starts at; a last line without its
// newline (a "done" cut as it was written) is not among them.
struct RecordLines {
    std::vector<std::string> lines;
    std::vector<std::size_t> starts;
};

RecordLines linesOf(const std::string& text) {
    RecordLines r;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        r.lines.push_back(text.substr(at, end - at));
        r.starts.push_back(at);
        at = end + 1;
    }
    return r;
}

// The steps of the record in folder, with their files found from folder. writer is the one its
// name names ("PID@HOST"): a whole record whose header names another one is a copy someone made
// under another name, which no run of that name's host would ever take up. Anything else at a
// record's name that does not read as a whole record is damaged: records are linked in whole, so a
// cut or unreadable one (a crash before it reached the disk, an editor's line ends) may stand for
// files that a killed run changed.
RecordRead readRecord(const std::string& text, const std::string& folder, const std::string& writer,
                      std::vector<GroupStep>& steps, bool* done) {
    const RecordLines r = linesOf(text);
    const std::vector<std::string>& lines = r.lines;
    // This version's end line, which holds the digest of all the text before it.
    const auto signedEnd = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("end ") && isDigest(std::string_view(line).substr(4));
    });
    const std::size_t last = static_cast<std::size_t>(signedEnd - lines.begin());
    const bool own = signedEnd != lines.end();
    const bool signedRight =
        own && *signedEnd == signedLine("end", std::string_view(text).substr(0, r.starts[last]));
    if (lines.empty() || (lines[0] != RecordHeader && lines[0] != recordHeader(writer))) {
        const std::string other = lines.empty() ? "" : lines[0];
        const std::string mark = std::string(RecordHeader) + " ";
        std::vector<GroupStep> copied;
        bool copiedDone = false;
        const bool copy = other.starts_with(mark) && other.size() > mark.size() &&
                          readRecord(text, folder, other.substr(mark.size()), copied,
                                     &copiedDone) == RecordRead::Whole;
        return copy ? RecordRead::Foreign : RecordRead::Damaged;
    }
    // A record of this version is whole and as written, or damaged; so is one of an earlier
    // version, whose end line follows its steps. One without it was cut: by a group of an earlier
    // version killed as it wrote it, which had changed nothing yet, or by damage since; which of
    // the two is not known.
    bool ownHeads = false;
    std::size_t i = 1;
    bool broken = false;
    for (; i < lines.size() && lines[i] != "end"; i++) {
        GroupStep step;
        const Head head = readHead(lines[i], step);
        const std::size_t names = step.replaces ? 3 : 1;
        if (head == Head::None || (own && head != Head::Own) || i + names >= lines.size()) {
            broken = true;
            break;
        }
        ownHeads = ownHeads || head == Head::Own;
        step.path = unescapedPath(lines[i + 1]);
        if (step.replaces) {
            step.kept = unescapedPath(lines[i + 2]);
            step.part = unescapedPath(lines[i + 3]);
        }
        i += names;
        steps.push_back(std::move(step));
    }
    RecordRead read = RecordRead::Whole;
    if (broken || i >= lines.size())
        read = RecordRead::Damaged;
    else if (!own && ownHeads)
        // This version's steps without its end line.
        read = RecordRead::Damaged;
    else if (!own)
        *done = i + 1 < lines.size() && lines[i + 1] == "done";
    else if (!signedRight ||
             (last != i + 1 && (last != i + 2 || !lines[i + 1].starts_with(NamespaceLine))))
        read = RecordRead::Damaged;
    else {
        // Nothing after the end line, or this version's "done"; a "done" cut as it was written
        // is none.
        const std::size_t after = r.starts[last] + lines[last].size() + 1;
        const std::string rest = text.substr(after);
        const std::string mark = signedLine("done", std::string_view(text).substr(0, after)) + "\n";
        *done = rest == mark;
        if (!rest.empty() && !*done && !(mark.starts_with(rest) && rest.back() != '\n'))
            read = RecordRead::Damaged;
    }
    const std::string oldFolder = steps.empty() ? "" : folderOf(steps.front().path);
    for (GroupStep& step : steps)
        for (std::string* name : {&step.path, &step.kept, &step.part})
            *name = foundFrom(folder, oldFolder, *name);
    if (read != RecordRead::Damaged && !stepsNamedRight(steps, writer))
        read = RecordRead::Damaged;
    return read;
}

std::string writerNamespace(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text).lines;
    for (std::size_t i = lines.size(); i-- > 1;)
        if (lines[i].starts_with(NamespaceLine) && lines[i - 1] == "end")
            return lines[i].substr(std::strlen(NamespaceLine));
    return "";
}

std::vector<std::string> namesInRecord(const std::string& text, const std::string& folder,
                                       const std::string& writer) {
    std::vector<std::string> names;
    const std::vector<std::string> lines = linesOf(text).lines;
    for (std::size_t i = 1; i < lines.size(); i++) {
        GroupStep step;
        if (lines[i].empty() || lines[i] == "end" || lines[i].starts_with("end ") ||
            lines[i].starts_with("done") || lines[i].starts_with(NamespaceLine) ||
            readHead(lines[i], step) != Head::None)
            continue;
        names.push_back(unescapedPath(lines[i]));
        // A second name or a temporary names the file beside it, whose own line may be the one
        // lost.
        const std::string name = nameOf(names.back());
        std::string file;
        for (const char* kind : {"kept", "part"})
            if (nameBefore(name, kind, writer, &file) && !file.empty())
                names.push_back(names.back().substr(0, names.back().size() - name.size()) + file);
    }
    const auto whole = std::find_if(names.begin(), names.end(),
                                    [](const std::string& name) { return name.front() == '/'; });
    const std::string oldFolder = whole == names.end() ? "" : folderOf(*whole);
    for (std::string& name : names)
        name = foundFrom(folder, oldFolder, name);
    return names;
}

bool namesItsFiles(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text).lines;
    const std::string mark = std::string(RecordHeader) + " ";
    const auto endLine = [](const std::string& line) {
        return line == "end" || (line.starts_with("end ") && isDigest(line.substr(4)));
    };
    return text.find('\0') == std::string::npos && !lines.empty() &&
           (lines[0] == RecordHeader || lines[0].starts_with(mark)) &&
           std::find_if(lines.begin() + 1, lines.end(), endLine) != lines.end();
}

HeldRecord heldRecord;

SyncCall syncCall = nullptr;

bool heldHere(const struct stat& st) {
    return heldRecord.held && st.st_dev == heldRecord.device && st.st_ino == heldRecord.inode;
}

// "Cannot make files in folder FOLDER (the error's text)": what a file of the program's own
// beside the user's files (a record, a claim) meets where the user may write files but make none.
std::string newFilesRefusedText(const std::string& folder, int error) {
    return "Cannot make files in folder " + folder + " (" + std::strerror(error) + ")";
}

// The error of a file that could not be made says that its folder takes no new file from this
// user, though its files may be written.
bool folderForbidsNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// ---- closing a group ----

// Why this process may not replace the plain file at path: 0, or the error, with *why for
// what stands there when it is no plain file. A file this user may not write is refused as an
// appended one is, and so is one that the sticky bit of its folder keeps from being renamed
// over (another user's file in another user's shared folder), before anything is touched.
int replaceRefusal(const std::string& path, std::string* why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode)) {
        // A link the replacement did not follow leads nowhere.
        *why =
            path + " is " +
            (S_ISLNK(st.st_mode) ? "a symbolic link that leads nowhere" : fileKindName(st.st_mode));
        return EINVAL;
    }
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return renameRefused(path);
}

// The file appended to, opened without making it (a missing one is made when the appends are
// made, once the record is written): its descriptor, or -1 for a missing file that its folder
// lets this user make. Anything but a plain file is refused, and nothing waits on a pipe.
int openAppended(const std::string& path, int* error, std::string* why) {
    // Looked at before it is opened, since a pipe or a device would be opened where it stands.
    if (const FileStanding at = standingAt(path);
        at.kind == FileStanding::Other && at.error != ENOENT) {
        *why = path + " " + at.what;
        *error = EINVAL;
        return -1;
    }
    const int fd = openFileToWrite(path, WriteOpen::Existing, error);
    if (fd < 0) {
        struct stat st {};
        if (*error == ENOENT && lstat(path.c_str(), &st) == 0) {
            *why = path + " is a symbolic link that leads nowhere";
            *error = EINVAL;
        } else if (*error == ENOENT) {
            *error = faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0
                         ? 0
                         : errno;
        }
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = path + " is " + fileKindName(st.st_mode);
        *error = EINVAL;
        close(fd);
        return -1;
    }
    return fd;
}

// The group being put in place, with what failed.
struct Closing {
    std::vector<GroupStep> steps;
    std::string record;
    std::string text; // the record's
    int recordFd = -1;
    int error = 0;
    std::string failed; // the file, as given
    std::string why;    // what stands there, when that says more than the error
    std::string said;   // the whole report, when it is about a folder and no file
    // The files are being changed: a failure from here on puts them back.
    bool started = false;
    // An append or rename of this group was begun: before it, nothing of the files is this run's
    // to put back (another run that took its claim meanwhile may have written them).
    bool changed = false;
    // The files in place, each as it went in.
    std::vector<FileAsLeft> placed;

    bool fail(int e, const std::string& name) {
        error = e;
        failed = name;
        return false;
    }
};

// Every file checked, and every replacement synced, before any file is touched: a disk that
// cannot keep a replacement, a file that cannot be replaced or added to fails the group here.
bool checkFiles(Closing& c) {
    for (GroupFile& file : group.files) {
        GroupStep step;
        step.path = file.path;
        step.name = file.name;
        if (file.fd >= 0) {
            step.replaces = true;
            step.part = file.part;
            step.length = file.length;
            step.digest = file.digest.text();
            int error = replaceRefusal(file.path, &c.why);
            if (error == 0 && fsync(file.fd) != 0)
                error = errno;
            // Open, and so held, until it is put in place.
            step.partFd = std::exchange(file.fd, -1);
            if (error != 0) {
                c.steps.push_back(std::move(step));
                return c.fail(error, file.name);
            }
        } else if (!file.appended.empty()) {
            int error = 0;
            step.fd = openAppended(file.path, &error, &c.why);
            if (error != 0)
                return c.fail(error, file.name);
            struct stat st {};
            if (step.fd >= 0 && fstat(step.fd, &st) != 0) {
                c.steps.push_back(std::move(step));
                return c.fail(errno, file.name);
            }
            step.before = step.fd >= 0 ? st.st_size : -1;
            step.after = std::max(step.before, 0LL) + static_cast<long long>(file.appended.size());
            step.text = &file.appended;
            Digest added;
            added.add(file.appended.data(), file.appended.size());
            step.digest = added.text();
        } else {
            continue;
        }
        c.steps.push_back(std::move(step));
    }
    return true;
}

// The steps' second names, and the inodes of what stands at each replaced file and of its
// replacement: the record names them before the links are made. Names alike up to where a long
// one is cut for the tail are told apart by a number.
void nameKeptFiles(Closing& c) {
    std::set<std::string> kept;
    for (GroupStep& step : c.steps) {
        struct stat st {
        }, part{};
        if (!step.replaces)
            continue;
        step.known = stat(step.part.c_str(), &part) == 0;
        step.device = part.st_dev;
        step.replacement = part.st_ino;
        step.originalLength = 0;
        if (lstat(step.path.c_str(), &st) != 0)
            continue;
        step.original = st.st_ino;
        step.originalLength = st.st_size;
        for (int n = 0; step.kept.empty() || !kept.insert(step.kept).second; n++)
            step.kept = numberedOwnName(step.path, "kept", n);
    }
}

// fsync, or the call a test looks through; 0 or the error. A file system that syncs nothing of
// such a file (EINVAL, some for folders) keeps it as it writes it.
int syncedToDisk(int fd) {
    return (syncCall ? syncCall(fd) : fsync(fd)) == 0 || errno == EINVAL ? 0 : errno;
}

// The record written beside the first file, before anything is changed: whole under a temporary
// name, locked, synced, and then linked to its own name, so that no record is ever seen cut.
bool writeRecord(Closing& c) {
    if (c.steps.empty())
        return true;
    nameKeptFiles(c);
    const std::string first = c.steps.front().path;
    const std::string name = numberedOwnName(first, "group", 0);
    std::string part;
    int error = 0;
    int held = 0;
    c.recordFd = openTemporary(first, "part", &part, &error, Hold::Record, &held);
    if (c.recordFd < 0 && folderForbidsNewFiles(error)) {
        // Appends alone go in as they did before groups kept a record, without what it gives a
        // run killed on the way; a replacement needs a new file in its folder anyway.
        const bool replaces = std::any_of(c.steps.begin(), c.steps.end(),
                                          [](const GroupStep& step) { return step.replaces; });
        if (!replaces) {
            c.started = true;
            return true;
        }
        c.said = newFilesRefusedText(folderOf(first), error) + "; nothing written";
        return c.fail(error, c.steps.front().name);
    }
    if (c.recordFd < 0)
        return c.fail(error, name);
    // Where the file system keeps no locks it stands unheld, and whoever meets it tells its writer
    // at work or gone by the writer's number. It is on the disk before it has its name, so that
    // a crash of the host leaves none at that name but a whole one.
    error = locksMissing(held) ? 0 : held;
    c.text = recordText(c.steps, folderOf(first));
    if (error == 0)
        error = appendChecked(c.recordFd, 0, c.text, name);
    if (error == 0)
        error = syncedToDisk(c.recordFd);
    if (error == 0)
        c.record = ownName(first, "group", &error, [&part](const std::string& record) {
            if (link(part.c_str(), record.c_str()) == 0)
                return 0;
            if (errno == EEXIST)
                return EEXIST;
            // A file system without hard links: renamed in where nothing stands.
            struct stat st {};
            if (lstat(record.c_str(), &st) == 0)
                return EEXIST;
            return std::rename(part.c_str(), record.c_str()) == 0 ? 0 : errno;
        });
    unlink(part.c_str());
    struct stat st {};
    if (c.record.empty() || fstat(c.recordFd, &st) != 0)
        return c.fail(error != 0 ? error : errno, name);
    heldRecord = {true, st.st_dev, st.st_ino};
    c.started = true;
    return true;
}

// The file as it is, whose content nothing may change any more, copied to kept: written beside
// it under a temporary name and renamed to kept when whole, since whatever stands at kept is put
// back over the file.
int copyOf(const std::string& path, const std::string& kept) {
    const int in = openFileToRead(path);
    if (in < 0)
        return errno;
    std::string part;
    int error = 0;
    const int out = openTemporary(path, "part", &part, &error);
    char block[1 << 16];
    while (error == 0) {
        const ssize_t n = read(in, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        error = writeAll(out, {block, static_cast<std::size_t>(n)});
    }
    close(in);
    if (out < 0)
        return error;
    return putInPlace(out, part, kept, error);
}

// Each replaced file kept under its second name, a link where the file system allows one.
bool keepReplaced(Closing& c) {
    for (const GroupStep& step : c.steps) {
        if (step.kept.empty())
            continue;
        // A name of this process left by a dead one of the same number.
        unlink(step.kept.c_str());
        if (link(step.path.c_str(), step.kept.c_str()) == 0)
            continue;
        if (const int error = copyOf(step.path, step.kept))
            return c.fail(error, step.name);
    }
    return true;
}

// The names of the record and of the second names on the disk before any file of the group
// changes: a crash of the host from then on leaves the record for the next run to put the files
// back by (a record gone with the crash would leave them changed without a word). One sync of
// each folder. A folder that cannot be read, or whose file system syncs no folder, keeps the names
// as its system writes them.
bool syncRecordFolders(Closing& c) {
    if (c.record.empty())
        return true;
    std::set<std::string> folders = {folderOf(c.record)};
    for (const GroupStep& step : c.steps)
        if (!step.kept.empty())
            folders.insert(folderOf(step.kept));
    for (const std::string& folder : folders) {
        const int fd = openFileToRead(folder, nullptr, ReadOpen::FolderToo);
        if (fd < 0)
            continue;
        const int error = syncedToDisk(fd);
        close(fd);
        if (error != 0)
            return c.fail(error, c.record);
    }
    return true;
}

// Before each append and rename: nothing more goes in place over the files of a run that took
// this run's claim without a lock meanwhile (the group is then put back as on a failure). After
// it (after): the claims alone, the group's own change being there now, since a run stopped
// between the look and its change finds its claim taken only then.
bool claimsStillHeld(Closing& c, const GroupStep& step, bool after = false) {
    if (!claimsWatched())
        return true;
    std::vector<std::string> paths;
    for (const GroupStep& each : c.steps)
        paths.push_back(each.path);
    const std::string lost =
        after ? claimsLost(paths, true) : claimedFilesChanged(paths, c.changed);
    if (lost.empty())
        return true;
    c.said = lost;
    return c.fail(EBUSY, step.name);
}

// The record taken up meanwhile ("take up" while this run was stopped): that put the files back
// as they were before this run, and other runs may have written them since; nothing of them is
// this run's to mark done or put back.
bool recordStillOwn(Closing& c) {
    struct stat st {};
    if (c.record.empty() || (lstat(c.record.c_str(), &st) == 0 && heldHere(st)))
        return true;
    c.said = "This run's record " + c.record +
             " was taken up while it put its files in place: they are as that left them, and "
             "this run's results are not among them; run the command again";
    c.record.clear();
    c.changed = false;
    return c.fail(EBUSY, c.steps.front().name);
}

bool makeAppends(Closing& c) {
    for (GroupStep& step : c.steps) {
        if (step.replaces)
            continue;
        if (!claimsStillHeld(c, step))
            return false;
        c.changed = true;
        bool made = false;
        int error = 0;
        if (step.fd < 0)
            step.fd = openAtEnd(step.path, false, &made, &error);
        if (step.fd < 0)
            return c.fail(error, step.name);
        const off_t end = lseek(step.fd, 0, SEEK_END);
        error = end < 0 ? errno : appendChecked(step.fd, end, *step.text, step.name);
        if (error != 0)
            return c.fail(error, step.name);
        if (!claimsStillHeld(c, step, true)) {
            takeBackAppended(step.fd, step.text->size(), step.path);
            return false;
        }
        // The text went in at the end as it stood at the write: where it ends tells where it is.
        // Grown by this text alone: lines another run added at once are not this run's.
        const off_t at = lseek(step.fd, 0, SEEK_CUR);
        struct stat st {};
        const bool last = at >= 0 && fstat(step.fd, &st) == 0 && st.st_size == at;
        const off_t from = at - static_cast<off_t>(step.text->size());
        if (last && from == end)
            c.placed.push_back(fileAsLeft(step.name, st));
        if (last && from == end && holdsClaimsByName())
            noteClaimedFile(step.path, fileStateOf(st));
    }
    return true;
}

bool renameReplacements(Closing& c) {
    for (const GroupStep& step : c.steps) {
        if (!step.replaces)
            continue;
        int error = writeFault ? writeFault(step.name.c_str()) : 0;
        if (error == 0 && !claimsStillHeld(c, step))
            return false;
        c.changed = true;
        if (error == 0 && claimsWatched())
            error = renameUnderClaims(step.partFd, step.part, step.path,
                                      [&c, &step] { return !claimsStillHeld(c, step, true); });
        else if (error == 0 && std::rename(step.part.c_str(), step.path.c_str()) != 0)
            error = errno;
        // A claim found taken after the rename was said by the look.
        if (error == EBUSY && c.error == EBUSY)
            return false;
        if (error != 0)
            return c.fail(error, step.name);
        // The replacement, held open, is the file put in place whatever stands at the name by now.
        struct stat st {};
        if (fstat(step.partFd, &st) != 0)
            continue;
        c.placed.push_back(fileAsLeft(step.name, st));
        if (holdsClaimsByName())
            noteClaimedFile(step.path, fileStateOf(st));
    }
    return true;
}

// The links and the record removed, the descriptors closed: done, or put back.
void endClosing(Closing& c) {
    const bool done = c.error == 0;
    // Files changed under the group meanwhile: the record stays, for the next run to refuse.
    const bool stuck =
        !done && c.started && c.changed && putBack(c.steps).outcome == PutBack::Stuck;
    if (done && c.recordFd >= 0)
        // Should the mark not go in, a run that finds the record puts the files back whole.
        writeAll(c.recordFd, signedLine("done", c.text) + "\n");
    for (GroupStep& step : c.steps) {
        for (int* fd : {&step.fd, &step.partFd})
            if (*fd >= 0)
                close(std::exchange(*fd, -1));
        if ((done || !c.changed) && !step.kept.empty())
            unlink(step.kept.c_str());
    }
    if (!c.record.empty() && !stuck)
        unlink(c.record.c_str());
    if (c.recordFd >= 0)
        close(c.recordFd);
    heldRecord.held = false;
}

} // namespace filewrites

using namespace filewrites;

void setSyncCall(SyncCall call) {
    syncCall = call;
}

WriteGroup::WriteGroup() : atStop_(std::make_unique<UndoneAtStop>([this] { release(); })) {
    // A process that ends through exit with a group open leaves its files as they were.
    static const bool droppedAtExit = std::atexit(dropGroupFiles) == 0;
    (void)droppedAtExit;
    if (group.depth++ == 0)
        group.error = 0;
}

WriteGroup::~WriteGroup() {
    release();
}

void WriteGroup::release() {
    if (!std::exchange(open_, false))
        return;
    if (--group.depth == 0)
        dropGroupFiles();
}

FileAsLeft fileAsLeft(const std::string& path, const struct stat& st) {
    return {path,
            true,
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_ctim.tv_sec),
            static_cast<long long>(st.st_ctim.tv_nsec)};
}

FileAsLeft noFileAt(const std::string& path) {
    return {path, false, 0, 0, 0, 0, 0};
}

bool stillAsLeft(const FileAsLeft& file) {
    struct stat st {};
    if (stat(file.path.c_str(), &st) != 0)
        return !file.there && errno == ENOENT;
    const FileAsLeft now = fileAsLeft(file.path, st);
    return file.there && now.device == file.device && now.inode == file.inode &&
           now.size == file.size && now.changedSeconds == file.changedSeconds &&
           now.changedNanoseconds == file.changedNanoseconds;
}

const std::vector<FileAsLeft>* WriteGroup::placed() const {
    return placedHere_ ? &placed_ : nullptr;
}

bool WriteGroup::close(const char* routine) {
    if (!open_)
        return group.error == 0;
    open_ = false;
    if (--group.depth > 0)
        return group.error == 0;
    if (group.error != 0)
        return false;
    // What a killed group of this host and user left in these folders is put back before this one
    // adds to it; files that one of another host or user left are not built over.
    std::vector<std::string> paths;
    for (const GroupFile& file : group.files)
        paths.push_back(file.path);
    std::string refused = othersUnfinished(paths);
    if (refused.empty() && claimsWatched())
        refused = claimedFilesChanged(paths);
    if (!refused.empty()) {
        dropGroupFiles();
        group.error = EBUSY;
        return reportFailure(routine, 0, refused);
    }
    Closing c;
    bool written = false;
    {
        const LookHeld held;
        written = checkFiles(c) && writeRecord(c) && keepReplaced(c) && syncRecordFolders(c) &&
                  makeAppends(c) && renameReplacements(c) && recordStillOwn(c);
        endClosing(c);
    }
    dropGroupFiles();
    if (written) {
        placedHere_ = true;
        placed_ = std::move(c.placed);
        return true;
    }
    group.error = c.error;
    if (!c.said.empty())
        return reportFailure(routine, 0, c.said);
    if (!c.why.empty())
        return reportFailure(routine, 0, "Could not write file " + c.failed + " (" + c.why + ")");
    return reportFailedWrite(routine, 0, c.failed, c.error);
}

int appendInGroup(const std::string& name, std::string_view text) {
    if (group.depth == 0)
        return appendWhole(name, text);
    int error = 0;
    GroupFile* file = groupFile(name, &error);
    if (!file)
        return error;
    if (file->part.empty()) {
        file->appended += text;
        return 0;
    }
    const off_t end = lseek(file->fd, 0, SEEK_END);
    error = end < 0 ? errno : appendChecked(file->fd, end, text, name);
    if (error != 0)
        return failGroup(error);
    file->length += static_cast<long long>(text.size());
    file->digest.add(text.data(), text.size());
    return 0;
}

int replaceInGroup(const std::string& name, std::string_view text) {
    if (group.depth == 0)
        return replaceWhole(name, text);
    int error = 0;
    GroupFile* file = groupFile(name, &error);
    if (!file)
        return error;
    if (file->fd >= 0)
        close(file->fd);
    if (!file->part.empty())
        unlink(file->part.c_str());
    file->appended.clear();
    file->fd = openTemporary(file->path, "part", &file->part, &error);
    if (file->fd < 0) {
        file->part.clear();
        return failGroup(error);
    }
    error = appendChecked(file->fd, 0, text, name);
    if (error != 0)
        return failGroup(error);
    file->length = static_cast<long long>(text.size());
    file->digest = Digest();
    file->digest.add(text.data(), text.size());
    return 0;
}
