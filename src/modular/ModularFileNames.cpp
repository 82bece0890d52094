// Output file names of the current theory, the boundary-range tag they end with, and the stand-in
// for the supersymmetric-search flag.
#include "modular/ModularFileNames.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "modular/InvariantIdentity.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string BoundaryLimitString;
int SusySearch = 1;

std::string plainName;
std::string extensionName;

// A text parameter's value moves when it grows, so it is looked up at each call.
std::string outputFilePrefix() {
    const char* prefix = static_cast<const char*>(getIntParPointer("OutputFilePrefix"));
    return prefix ? prefix : "N";
}

// Steps 1 and 2: the output directory, ending in "/", and the prefix with what follows it. True
// when the prefix holds a "/", which leaves out the theory part.
bool appendDirectoryAndPrefix(std::string& name) {
    name = getOutputDir();
    if (name.empty() || name.back() != '/')
        name += '/';
    const std::string prefix = outputFilePrefix();
    name += prefix;
    if (prefix.size() == 1)
        name += '_';
    if (prefix.find('/') != std::string::npos)
        return true;
    if (prefix.size() > 1)
        name += '/';
    return false;
}

// Step 3: "Tensor" or "Algebra" with the theory name, then the extension or the supersymmetry
// part. A product is named after its model, the same whatever "Heterotic factors" is, so that a
// search or scan finds its files again after it changed; the heterotic spectra after the theory
// beside the gauge factors that "Heterotic factors" counts.
void appendTheoryPart(std::string& name, bool heterotic = false) {
    if (getCosetMode() == 1) {
        name += "Tensor";
        name += heterotic ? getCurrentTensorFileName("", "", "") : getModelCode(getCurrentTensor());
        const int extension = getExtensionNumber(getCurrentTensor());
        if (extension != -1) {
            name += "/Ext" + std::to_string(extension);
            return;
        }
    } else {
        name += "Algebra";
        if (SpectrumData* sd = getCurrentSD())
            name += SM_getCurrentAlgebraFileName(sd, "", "", "");
    }
    name += getSusySearch() == 1 ? "/Susy_MIPF_" : "/NonSusy_MIPF_";
}

// Which spellings the invariant's files in the folder (those whose names start with leaf) have.
struct SpellingsFound {
    bool written = false, older = false;
};

SpellingsFound spellingsInFolder(const std::string& folder, const std::string& leaf,
                                 const std::vector<std::string>& spellings) {
    std::error_code error;
    SpellingsFound found;
    for (std::filesystem::directory_iterator it(folder, error), end;
         !error && it != end && !(found.written && found.older); it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<std::string_view> digits = invariantDigitsInName(name, leaf);
        found.written = found.written || (digits && *digits == spellings[0]);
        found.older = found.older || (digits && *digits == spellings[1]);
    }
    // A folder that cannot be read, or is not there yet, has no files to follow.
    return error ? SpellingsFound{} : found;
}

// stem with the number spelt for the name that tag and postfix complete: the file where it stands
// under either width, the one written now where both do. A name without a file takes the width of
// the invariant's files in the folder; where both widths stand (an earlier version's searches of
// the invariant by two routes), that of the search's record (".settings") where only one width
// has it, since the names a search reads with it are made from one another (".settings" from
// ".analysed", ".models" from the bare stem): its set is read whole.
std::string spelledStem(const std::string& stem, int number, const std::string& tag,
                        const std::string& postfix) {
    const std::vector<std::string> spellings = invariantFileNumbers(number);
    if (spellings.size() < 2)
        return stem + spellings.front();
    const auto stands = [&](const std::string& spelling, const std::string& rest) {
        struct stat st {};
        return lstat(convertFileName((stem + spelling + rest).c_str()), &st) == 0;
    };
    for (const std::string& spelling : spellings)
        if (stands(spelling, tag + postfix))
            return stem + spelling;
    const std::size_t slash = stem.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : stem.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? stem : stem.substr(slash + 1);
    const SpellingsFound found = spellingsInFolder(convertFileName(folder.c_str()), leaf, spellings);
    const bool older = found.older && (!found.written || (!stands(spellings[0], tag + ".settings") &&
                                                          stands(spellings[1], tag + ".settings")));
    return stem + spellings[older ? 1 : 0];
}

// Step 5: the invariant number as the invariant's files in the folder of stem spell it; the range
// tag and postfix follow it in the name. An invariant without a number is named by what it is, so
// that two of them never share files: "unnumbered_", its Ishibashi labels, "_" and the digest of
// its matrix and group.
std::string invariantNumber(const std::string& stem, const std::string& tag,
                            const std::string& postfix) {
    const BulkInvariant* bi = *getCurrentBulk();
    const int number = MIPFIdentifier(bi);
    if (number < 0) {
        const InvariantIdentity id = InvariantIdentity::of(bi);
        return "unnumbered_" + std::to_string(id.labels) + "_" + id.digest;
    }
    return spelledStem(stem, number, tag, postfix).substr(stem.size());
}

// A directory that cannot be made since some part of its path is a plain file; asking CreateDir
// would add an alert of its own before the one of the fallback.
bool blockedByFile(const std::string& directory) {
    const std::string path = getFullPath(directory.c_str(), nullptr);
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        if (checkDir(path.substr(0, end).c_str()) == 1)
            return true;
        if (end == std::string::npos)
            return false;
    }
}

// The directory part of a name, ending in "/".
std::string directoryOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "./" : name.substr(0, slash + 1);
}

// The directory made where it can be; whether it exists after that.
bool makeDirectory(const std::string& directory) {
    if (!blockedByFile(directory) && unknownUserOf(directory.c_str()).empty())
        CreateDir(directory.c_str());
    return checkDir(directory.c_str()) == 0;
}

// Steps 7 and 8: the directory part is made. A name whose directory cannot be made is reported
// and returned as it is, so that opening it fails: a name of our choosing in the shared
// temporary directory is one that another user can have planted a link under.
char* placeName(std::string& name) {
    const std::string directory = directoryOf(name);
    if (makeDirectory(directory))
        return name.data();
    const std::string user = unknownUserOf(directory.c_str());
    const std::string why = user.empty() ? "" : " (no user " + user + ")";
    Alert("getCurrentOutputFileName", 0, 120306,
          "Cannot write file %s: directory %s cannot be made%s", name.c_str(), directory.c_str(),
          why.c_str());
    return name.data();
}

// Empty when files can be written in the folder, else why not. A folder that does not exist yet
// is tried through the nearest one above it that does, where it would be made: a refused search
// leaves no folder behind. A link that leads nowhere stands where a folder would be made.
std::string folderWriteProblem(const char* folder) {
    const std::string user = unknownUserOf(folder);
    if (!user.empty())
        return "no user " + user;
    std::string path = convertFileName(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    while (checkDir(path.c_str()) == -1) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0) {
            const bool loop = stat(path.c_str(), &st) != 0 && errno == ELOOP;
            return loop ? std::strerror(ELOOP) : "dangling symbolic link " + path;
        }
        const std::size_t slash = path.rfind('/');
        path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
    const int error = checkDir(path.c_str()) == 1 ? ENOTDIR : writeTestDir(path.c_str());
    return error == 0 ? "" : std::strerror(error);
}

std::string currentOutputName(const char* postfix, bool heterotic = false) {
    std::string name;
    if (!appendDirectoryAndPrefix(name))
        appendTheoryPart(name, heterotic);
    name += '_';
    const std::string ending = postfix ? postfix : "";
    return name + invariantNumber(name, BoundaryLimitString, ending) + BoundaryLimitString + ending;
}

} // namespace

std::string invariantFileNumber(int number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return digits;
}

std::vector<std::string> invariantFileNumbers(int number) {
    const std::string written = invariantFileNumber(number);
    if (number < 0 || number > 999)
        return {written};
    return {written, "0" + written};
}

std::optional<std::string_view> invariantDigitsInName(std::string_view name,
                                                      std::string_view leaf) {
    if (!name.starts_with(leaf))
        return std::nullopt;
    const std::string_view rest = name.substr(leaf.size());
    const std::size_t end = rest.find_first_not_of("0123456789");
    const std::string_view digits = rest.substr(0, end);
    if (digits.empty() || (end != std::string_view::npos && rest[end] != '.' && rest[end] != '['))
        return std::nullopt;
    return digits;
}

char* getCurrentOutputFileName(const char* postfix) {
    plainName = currentOutputName(postfix);
    return placeName(plainName);
}

std::string plannedOutputFileName(const char* postfix) {
    return currentOutputName(postfix);
}

char* getCurrentHeteroticOutputFileName(const char* postfix) {
    plainName = currentOutputName(postfix, true);
    return placeName(plainName);
}

std::string currentModelName() {
    if (getCosetMode() == 1)
        return getModelCode(getCurrentTensor());
    return getCFTname();
}

char* getCurrentOutputFileNameForExtension(const char* postfix) {
    std::string& name = extensionName;
    if (!appendDirectoryAndPrefix(name))
        appendTheoryPart(name);
    name += BoundaryLimitString;
    name += postfix ? postfix : "";
    return placeName(name);
}

bool outputFolderWritable(const char* routine, const char* folder) {
    const std::string problem = folderWriteProblem(folder);
    if (problem.empty())
        return true;
    Alert(routine, 0, 120306, "Output folder %s cannot be written (%s); nothing done", folder,
          problem.c_str());
    return false;
}

// Opened as a search opens it for appending, without creating it: the answer of the file system,
// for root and for a read-only file alike. Anything but a plain file is refused for what it is: a
// pipe would hold the run until its reader came, a device would take the results and keep nothing,
// and neither can be moved aside or read back.
std::string appendProblem(const std::string& name) {
    const FileStanding at = standingAt(name);
    if (at.kind == FileStanding::Absent)
        return "";
    if (at.kind == FileStanding::Folder || at.kind == FileStanding::Unreachable)
        return std::strerror(at.error);
    if (at.error == ENOENT)
        return "dangling symbolic link";
    if (!at.plain())
        return at.what.substr(3);
    int error = 0;
    const int fd = openFileToWrite(name, WriteOpen::Existing, &error);
    if (fd < 0)
        return std::strerror(error);
    close(fd);
    return "";
}

bool outputFileAppendable(const char* routine, int position, const std::string& name) {
    std::string problem = appendProblem(name);
    const char* refused = "written";
    // What a run appends to it reads back when it goes on: a file it cannot read would be taken
    // for an empty one, and what it holds written again after it.
    if (problem.empty() && plainFileAt(name)) {
        const int fd = openFileToRead(name);
        if (fd >= 0)
            close(fd);
        else if (errno != ENOENT) {
            problem = std::strerror(errno);
            refused = "read";
        }
    }
    if (problem.empty())
        return true;
    Alert(routine, position, 120306, "Output file %s cannot be %s (%s); nothing done", name.c_str(),
          refused, problem.c_str());
    return false;
}

bool onlyPlainFilesAt(const char* routine, int position, const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (!plainFileAt(f) && !outputFileAppendable(routine, position, f))
            return false;
    return true;
}

bool outputDirectoryWritable(const char* routine) {
    const std::string directory = getOutputDir();
    return outputFolderWritable(routine, directory.c_str());
}

bool currentOutputFoldersWritable(const char* routine) {
    if (!outputDirectoryWritable(routine))
        return false;
    // Without an invariant there are no names yet; the search will refuse for that reason.
    BulkInvariant** bulk = getCurrentBulk();
    return !bulk || !*bulk || !(*bulk)->MD ||
           outputFolderWritable(routine, directoryOf(currentOutputName("")).c_str());
}

void setBoundaryLimitString(int a, int b) {
    if (a == -1) {
        BoundaryLimitString.clear();
        return;
    }
    // Formatted, not concatenated: GCC 12 warns wrongly about "[" + std::to_string(a).
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%d:%d]", a, b);
    BoundaryLimitString = tag;
}

const char* getBoundaryLimitString() {
    return BoundaryLimitString.c_str();
}

int getSusySearch() {
    return SusySearch;
}

void setSusySearch(int value) {
    SusySearch = value;
}
