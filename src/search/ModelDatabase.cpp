// Numbering of the generic search's records in the shared "Models.list": the database is read
// whole under the record lock (one descriptor, so no close elsewhere drops the lock), each new
// profile is appended as one line with one write, and the candidates of ".pre_models" are
// rewritten to ".models" with their model numbers and spectrum codes.
#include "search/ModelDatabase.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/ModularFileNames.h"
#include "numeric/Sorting.h"
#include "search/GenericSearchAnalysis.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchOrdering.h"
#include "search/GenericSearchRecords.h"
#include "search/ModelLock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DatabaseRowSize = 59;
constexpr int LineIntegers = 61;
// Tries of a record lock refused for another reason than a signal, one second apart.
constexpr int RecordLockTries = 60;

VectorSpace DatabaseRows = declareVectorSpace("Generic SM database", 10000);
// The last model number read from the database or given; kept between numberings.
int LastModelNumber = 0;

int standardRecordLock(int fd, int command, struct flock* lock) {
    return fcntl(fd, command, lock);
}
RecordLockCall recordLockCall = standardRecordLock;

// A test's writer of database lines; without one, lines are appended whole.
DatabaseLineWriter lineWriter = nullptr;

// Releases the lock file when the numbering ends, on every path.
struct LockRelease {
    ~LockRelease() { removeLock(); }
};

// Whether "Lock" is still this numbering's claim, checked before each write to the database: one
// whose claim was taken up (its run suspended for long) writes nothing more, and checkLock names
// what stands there now.
bool claimHeld() {
    return checkLock() == 1;
}

// "Models.list" on one descriptor: read-write, appending, created when absent.
class ModelList {
public:
    explicit ModelList(std::string path) : path_(std::move(path)) {}
    ~ModelList() { close(); }
    ModelList(const ModelList&) = delete;
    ModelList& operator=(const ModelList&) = delete;

    bool open() {
        fd_ = openFileToRead(path_, nullptr, ReadOpen::AndAppendMade);
        return fd_ >= 0;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // A write lock on the whole file, waited for while another process holds it; a stop ends
    // the wait (error EINTR), other refusals are tried again for a minute. The error number of
    // the last refusal goes to error. Where the file system keeps no locks the numbering goes
    // on without it, said once for the folder: "Lock" alone keeps numberings apart there.
    bool lock(int* error) {
        for (int tries = 0;;) {
            *error = waitForRecordLock(fd_, F_WRLCK, path_, recordLockCall);
            if (*error == 0)
                return locked_ = true;
            if (locksMissing(*error)) {
                sayLocksMissing(path_, *error);
                *error = 0;
                return true;
            }
            if (*error == EINTR || ++tries >= RecordLockTries)
                return false;
            pauseFor(1);
        }
    }
    bool unlock() {
        if (!locked_)
            return true;
        locked_ = false;
        return releaseRecordLock(fd_, recordLockCall) == 0;
    }
    // Closed, its lock let go with it, should the user stop the numbering at a question.
    void release() {
        locked_ = false;
        close();
    }
    // Reads at the offset into the buffer; -1 on an error.
    long readAt(char* buffer, std::size_t size, off_t at) const {
        for (;;) {
            const ssize_t n = pread(fd_, buffer, size, at);
            if (n >= 0 || errno != EINTR)
                return static_cast<long>(n);
        }
    }
    off_t size() const {
        struct stat st {};
        return fstat(fd_, &st) == 0 ? st.st_size : 0;
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool locked_ = false;
    UndoneAtStop atStop_{[this] { release(); }};
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A line of blanks alone, which holds no model (an editor may leave one at the end).
bool blankLine(const char* from, const char* to) {
    return std::all_of(from, to, isBlank);
}

// The integers of one line; false when a character other than blanks and integers is met.
bool parseLine(const char* from, const char* to, int* values, int* count) {
    *count = 0;
    while (from < to) {
        if (isBlank(*from)) {
            from++;
            continue;
        }
        int v = 0;
        const auto [end, ec] = std::from_chars(from, to, v);
        if (ec != std::errc() || *count == LineIntegers)
            return false;
        values[(*count)++] = v;
        from = end;
    }
    return true;
}

// One database line: profile, model number, group-first number and hypercharge position, then
// the file and invariant identifiers.
std::string databaseLine(const int* row, int fileId, int mipfId) {
    char text[LineIntegers * 8 + 8];
    int n = 0;
    for (int i = 0; i < ProfileSize; i++)
        n += std::snprintf(text + n, sizeof text - n, "%6d ", row[i]);
    n += std::snprintf(text + n, sizeof text - n, "%5d ", row[56]);
    n += std::snprintf(text + n, sizeof text - n, "%5d %5d ", row[57], row[58]);
    n += std::snprintf(text + n, sizeof text - n, "%7d %4d\n", fileId, mipfId);
    return std::string(text, static_cast<std::size_t>(n));
}

// Appends a line whole, or cuts back what a failed write left; 0 or the error number.
int appendLine(ModelList& list, const std::string& line) {
    if (!lineWriter)
        return appendWholeTo(list.fd(), line, list.path());
    const off_t before = lseek(list.fd(), 0, SEEK_END);
    if (lineWriter(list.fd(), line.data(), line.size()) == static_cast<long>(line.size()))
        return 0;
    const int error = errno;
    if (before >= 0 && ftruncate(list.fd(), before) != 0)
        return error;
    return error;
}

// The row that keeps the number of a line cut off incomplete taken: no chain has a negative
// norm, so its profile matches none, and the norm -nr keeps two such rows apart.
void placeholderRow(int nr, int* row) {
    std::fill(row, row + DatabaseRowSize, 0);
    row[32] = -nr;
    row[56] = nr;
    row[57] = -1;
}

enum class ReadResult { Ok, CountError, Failed, Stopped, ClaimLost };

// A line of the database holds 61 numbers, some 400 bytes: a longer one was written by no search.
constexpr std::size_t LongestDatabaseLine = 64 << 10;

// Reads the database into DatabaseRows, a block at a time (a whole file in memory would
// cost more in fresh pages than the parsing). A trailing line that is incomplete (a writer killed
// while writing it) gives way to a placeholder, with a warning, or is completed when only its
// newline is missing; a bad line elsewhere is a count error. Empty lines are passed over.
class DatabaseReader {
public:
    explicit DatabaseReader(ModelList& list) : list_(list) {}

    // What is wrong with the database, for the report of a count error: the file, the first line
    // at fault and why.
    std::string fault() const {
        if (faultLine_ == 0)
            return "";
        return formatLine("Line %d of %s: %s", faultLine_, list_.path().c_str(), fault_.c_str());
    }

    // The error of a placeholder that could not be written; 0 when reading failed, or nothing.
    int writeError() const { return writeError_; }

    ReadResult read(int* rows) {
        VectorSpace* db = &DatabaseRows;
        // Room for the rows of a well-formed file, so that the collection grows at most once.
        const long expected = static_cast<long>(list_.size() / (LineIntegers * 7)) + 10000;
        initVectorCollection(db, DatabaseRowSize, static_cast<int>(std::min(expected, 30000000L)));
        setIdentificationSize(db, ProfileSize);
        LastModelNumber = 0;
        std::size_t filled = 0;
        // A database of gigabytes is read with a stop heard; nothing is numbered then.
        const StopSince since;
        for (bool more = true; more;) {
            if (blockStart_ > 0 && since.heard())
                return ReadResult::Stopped;
            const long n = list_.readAt(block().data() + filled, block().size() - filled,
                                        blockStart_ + static_cast<off_t>(filled));
            if (n < 0)
                return ReadResult::Failed;
            more = n > 0;
            filled += static_cast<std::size_t>(n);
            const std::size_t used = takeLines(filled);
            std::memmove(block().data(), block().data() + used, filled - used);
            blockStart_ += static_cast<off_t>(used);
            filled -= used;
            // A line longer than any a search writes (zero bytes a crash left) is not read on:
            // the database is at fault there.
            if (filled > LongestDatabaseLine) {
                noteFault(lineNumber_ + 1,
                          formatLine("a line longer than %zu bytes", LongestDatabaseLine));
                *rows = 0;
                return ReadResult::CountError;
            }
        }
        if (filled > 0) {
            lineNumber_++;
            if (!completedLastLine(filled)) {
                if (claimLost_)
                    return ReadResult::ClaimLost;
                if (writeError_ != 0)
                    return ReadResult::Failed;
                lineIsBad(blockStart_, "a last line without its newline");
            }
        }
        // A database wrong before its cut last line is refused as it stands: the placeholder
        // would take the number after a wrong one.
        if (cutAt_ >= 0 && (bad_ > 0 || faultLine_ > 0)) {
            bad_++;
            noteFault(pendingLine_, pending_);
        } else if (cutAt_ >= 0 && !replaceIncompleteLine()) {
            return claimLost_ ? ReadResult::ClaimLost : ReadResult::Failed;
        }
        balanceVectorCollection(db);
        // Equal rows are all found at the one nearest the root; a bad line counts as a row.
        *rows = bad_;
        for (int r = 0; r < rowCount(db); r++) {
            const int first = findVectorInCollection(db, rowOf(db, r));
            if (first == r)
                (*rows)++;
            else if (r < static_cast<int>(rowLines_.size()) && first >= 0)
                noteFault(rowLines_[at(r)],
                          formatLine("the spectrum of line %d again", rowLines_[at(first)]));
        }
        return bad_ > 0 || *rows != LastModelNumber ? ReadResult::CountError : ReadResult::Ok;
    }

private:
    static std::vector<char>& block() {
        static std::vector<char> buffer(1 << 20);
        return buffer;
    }
    // The complete lines of the block; the bytes they take.
    std::size_t takeLines(std::size_t filled) {
        const char* data = block().data();
        std::size_t at = 0;
        int values[LineIntegers];
        int row[DatabaseRowSize + 2] = {};
        while (const void* found = std::memchr(data + at, '\n', filled - at)) {
            const std::size_t end =
                static_cast<std::size_t>(static_cast<const char*>(found) - data);
            if (blankLine(data + at, data + end)) {
                lineNumber_++;
                at = end + 1;
                continue;
            }
            // A bad line followed by another one is not the last.
            if (cutAt_ >= 0) {
                bad_++;
                cutAt_ = -1;
                noteFault(pendingLine_, pending_);
            }
            lineNumber_++;
            int count = 0;
            const bool integers = parseLine(data + at, data + end, values, &count);
            if (integers && count == LineIntegers) {
                std::memcpy(row, values, DatabaseRowSize * sizeof(int));
                addNewVectorToSpace(&DatabaseRows, row);
                rowLines_.push_back(lineNumber_);
                // Line k holds model k.
                if (values[ProfileSize] != static_cast<int>(rowLines_.size()))
                    noteFault(lineNumber_,
                              formatLine("model number %d where %d is due", values[ProfileSize],
                                         static_cast<int>(rowLines_.size())));
                LastModelNumber = values[ProfileSize];
            } else {
                lineIsBad(blockStart_ + static_cast<off_t>(at),
                          !integers ? "not a line of integers"
                                    : formatLine("%d numbers, not %d", count, LineIntegers));
            }
            at = end + 1;
        }
        return at;
    }
    // A last line written whole but for its newline (its writer killed, or at a file-size limit,
    // just before it) completed with it, in a database sound before it: its model keeps its
    // number, and the profile its writer numbered is found there by the rerun. Whole means
    // written as a line is written, its last number padded in its field of four: a cut within a
    // longer one would read as a whole line (an invariant 1142 as 114 would not, 11420 as 1142
    // would), so that a line whose last number fills its field is taken for cut.
    bool completedLastLine(std::size_t filled) {
        if (cutAt_ >= 0 || bad_ > 0 || faultLine_ > 0)
            return false;
        const char* data = block().data();
        int values[LineIntegers];
        int count = 0;
        if (!parseLine(data, data + filled, values, &count) || count != LineIntegers ||
            values[ProfileSize] != static_cast<int>(rowLines_.size()) + 1 ||
            values[LineIntegers - 1] < -99 || values[LineIntegers - 1] > 999 ||
            databaseLine(values, values[LineIntegers - 2], values[LineIntegers - 1]) !=
                std::string(data, filled) + "\n")
            return false;
        if (!claimHeld()) {
            claimLost_ = true;
            return false;
        }
        writeError_ = appendWholeTo(list_.fd(), "\n", list_.path());
        if (writeError_ != 0)
            return false;
        int row[DatabaseRowSize + 2] = {};
        std::memcpy(row, values, DatabaseRowSize * sizeof(int));
        addNewVectorToSpace(&DatabaseRows, row);
        rowLines_.push_back(lineNumber_);
        LastModelNumber = values[ProfileSize];
        Alert("printSMdata", 1, 100201,
              "The last line of %s (model %d) lacked its newline; completed, the model kept",
              list_.path().c_str(), LastModelNumber);
        return true;
    }
    // The incomplete last line held the next number, which another process may have named in a
    // ".models" file already: a placeholder keeps it taken.
    bool replaceIncompleteLine() {
        // The line may be another run's being written, since this one's claim was taken.
        if (claimLost_ || !claimHeld()) {
            claimLost_ = true;
            return false;
        }
        if (ftruncate(list_.fd(), cutAt_) != 0) {
            writeError_ = errno;
            return false;
        }
        const int nr = LastModelNumber + 1;
        int row[DatabaseRowSize + 2] = {};
        placeholderRow(nr, row);
        writeError_ = appendLine(list_, databaseLine(row, 0, 0));
        if (writeError_ != 0)
            return false;
        addNewVectorToSpace(&DatabaseRows, row);
        LastModelNumber = nr;
        Alert("printSMdata", 1, 100201,
              "Incomplete last line of %s replaced by a placeholder; model number %d stays taken",
              list_.path().c_str(), nr);
        return true;
    }
    void lineIsBad(off_t start, const std::string& why) {
        if (cutAt_ >= 0) {
            bad_++;
            noteFault(pendingLine_, pending_);
        }
        cutAt_ = start;
        pendingLine_ = lineNumber_;
        pending_ = why;
    }
    // The first fault found is the one reported.
    void noteFault(int line, const std::string& why) {
        if (faultLine_ == 0 || line < faultLine_) {
            faultLine_ = line;
            fault_ = why;
        }
    }

    ModelList& list_;
    off_t blockStart_ = 0;
    off_t cutAt_ = -1;
    bool claimLost_ = false;
    int bad_ = 0;
    // Lines read so far, the line of each row, and the bad line that may yet be the last.
    int lineNumber_ = 0;
    std::vector<int> rowLines_;
    int pendingLine_ = 0;
    std::string pending_;
    int faultLine_ = 0;
    std::string fault_;
    int writeError_ = 0;
};

// The record's model number, or -1 for the index -1 or one that does not name a numbered record.
int modelNumberOfRecord(VectorSpace* records, int index) {
    if (index < 1 || index > rowCount(records))
        return -1;
    int record[GenericSMRecordSize];
    getGenericSMRecord(index - 1, record);
    return record[56];
}

// What describeNewModel gives for a description a stop cut: nothing of it was written.
constexpr int DescriptionStopped = -1;

// The description of a model appended to ".spectra"; 0, the error number or DescriptionStopped.
int describeNewModel(SMinfo& SM, GenericSearchContext* ctx, const int* record, int nr,
                     const std::string& spectra) {
    if (stopSignal)
        return DescriptionStopped;
    loadRecordIntoSM(SM, record, true);
    SM.nr = nr;
    ctx->selectOrientifold(SM.ori);
    const std::string text = capturedText([&SM, nr](FILE* out) { printCPD(SM, out, nr, 0); });
    // Its counts are cut short.
    if (stopSignal)
        return DescriptionStopped;
    return appendWhole(spectra, text);
}

// ---- descriptions without their line

constexpr std::string_view ModelHeader = "\nModel nr ";
constexpr std::string_view LeftOutEnding = ": description left out (interrupted)\n";

// The database row of model nr; null when no line holds it.
const int* rowOfModel(int nr) {
    VectorSpace* db = &DatabaseRows;
    if (nr >= 1 && nr <= rowCount(db) && rowOf(db, nr - 1)[56] == nr)
        return rowOf(db, nr - 1);
    for (int r = 0; r < rowCount(db); r++)
        if (rowOf(db, r)[56] == nr)
            return rowOf(db, r);
    return nullptr;
}

// The integer at the start of text; false when there is none.
bool leadingInteger(std::string_view text, int* v) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *v);
    return ec == std::errc() && end != text.data();
}

// The numbers a description prints as "label  (x,y,...)" on a line of its own.
bool describedNumbers(std::string_view d, const std::string& label, std::vector<int>* v) {
    const std::size_t at = d.find("\n" + label + "  (");
    if (at == std::string_view::npos)
        return false;
    v->clear();
    std::size_t p = at + label.size() + 4;
    for (int x = 0; leadingInteger(d.substr(p), &x);) {
        v->push_back(x);
        p = static_cast<std::size_t>(std::find_if(d.begin() + static_cast<long>(p), d.end(),
                                                  [](char c) { return c == ',' || c == ')'; }) -
                                     d.begin());
        if (p >= d.size() || d[p] == ')')
            return p < d.size();
        p++;
    }
    return false;
}

// The description shows the row's profile: groups and multiplicities of its stacks, tensors,
// intersections and hypercharge. A description these cannot be read from is not judged (true).
bool describesRow(std::string_view d, const int* row) {
    constexpr std::string_view NormLabel = "\nY charge coefficients; Norm ";
    const std::size_t norm = d.find(NormLabel);
    int Norm = 0;
    if (norm == std::string_view::npos || !leadingInteger(d.substr(norm + NormLabel.size()), &Norm))
        return true;
    const auto same = [&](const std::string& label, int from, int count) {
        std::vector<int> v;
        if (!describedNumbers(d, label, &v))
            return true;
        return static_cast<int>(v.size()) <= count && std::equal(v.begin(), v.end(), row + from);
    };
    return Norm == row[32] && same("types", 0, 4) && same("multiplicities", 4, 4) &&
           same("Chiral symmetric tensors", 8, 4) && same("Chiral antisymmetric tensors", 12, 4) &&
           same("Gamma", 16, 6) && same("Delta", 22, 6) &&
           same("Y charge coefficients; Norm " + std::to_string(Norm), 28, 4);
}

// Whether the whole description d (or the line that left it out) has its model's line: one that
// holds the profile it shows. Another process may have given the number to its own model since.
bool descriptionListed(std::string_view d) {
    const std::size_t header = d.find(ModelHeader);
    int nr = 0;
    if (header == std::string_view::npos ||
        !leadingInteger(d.substr(header + ModelHeader.size()), &nr))
        return true;
    const int* row = rowOfModel(nr);
    if (!row)
        return false;
    // A left-out description shows no profile; a placeholder (negative norm) is no model's.
    return d.ends_with(LeftOutEnding) ? row[32] > 0 : describesRow(d, row);
}

// Where the whole description (or left-out line) that ends at end starts; npos for none.
std::size_t descriptionStart(std::string_view text, std::size_t end) {
    const std::string_view before = text.substr(0, end);
    if (before.ends_with(DescriptionClosing))
        return text.rfind(DescriptionOpening, end - std::strlen(DescriptionClosing));
    if (!before.ends_with(LeftOutEnding))
        return std::string_view::npos;
    const std::size_t at = text.rfind(ModelHeader, end - 1);
    int nr = 0;
    if (at == std::string_view::npos || !leadingInteger(text.substr(at + ModelHeader.size()), &nr))
        return std::string_view::npos;
    return at;
}

// The length of the whole descriptions ".spectra" starts with: what follows them is the start of
// one cut short, or npos when it is text of another kind.
std::size_t wholeDescriptions(std::string_view text) {
    const std::size_t closing = text.rfind(DescriptionClosing);
    const std::size_t leftOut = text.rfind(LeftOutEnding);
    std::size_t end = 0;
    if (closing != std::string_view::npos)
        end = closing + std::strlen(DescriptionClosing);
    if (leftOut != std::string_view::npos)
        end = std::max(end, leftOut + LeftOutEnding.size());
    const std::string_view tail = text.substr(end);
    const std::string_view opening = DescriptionOpening;
    const auto begins = [&](std::string_view start) {
        return tail.starts_with(start) || start.starts_with(tail);
    };
    return tail.empty() || begins(opening) || begins(ModelHeader) ? end : std::string_view::npos;
}

// A line of a description shows a few groups and numbers: one longer than this was written by no
// search.
constexpr std::size_t LongestDescriptionLine = 1 << 20;

// The whole text of a file of descriptions; false when it is not there or cannot be read, and
// when a line too long or a stop ended its reading, which said says with the file's name.
bool descriptionsText(const std::string& path, std::string& text, bool said) {
    FileReader in(path, {.longestLine = LongestDescriptionLine});
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.cut())
        return in.is_open();
    if (said && !in.stopped())
        Alert("getModelNumbers", 5, 100215, "%s %s; its descriptions are not read", path.c_str(),
              in.why().c_str());
    text.clear();
    return false;
}

// A process that ended while it described a new model, or before the model's line went in, left
// a description the rerun writes again: the descriptions at the end of ".spectra" whose model has
// no line in the database (read just now) are dropped, as solution blocks without their line are.
void dropUnlistedDescriptions(const std::string& spectra, const std::string& list) {
    const std::string path = convertFileName(spectra.c_str());
    std::string text;
    if (!descriptionsText(path, text, true))
        return;
    std::size_t end = wholeDescriptions(text);
    if (end == std::string::npos)
        return;
    int dropped = end < text.size() ? 1 : 0;
    for (std::size_t start; (start = descriptionStart(text, end)) != std::string::npos;) {
        if (descriptionListed(std::string_view(text).substr(start, end - start)))
            break;
        end = start;
        dropped++;
    }
    if (dropped == 0)
        return;
    if (truncate(path.c_str(), static_cast<off_t>(end)) != 0) {
        Alert("getModelNumbers", 4, 100215,
              "%s; its last %d description%s, without a line in %s, stay",
              writeFailureText(spectra, errno).c_str(), dropped, dropped == 1 ? "" : "s",
              list.c_str());
        return;
    }
    Alert("getModelNumbers", 3, 100215,
          "The last %d description%s of %s had no line in %s; dropped, to be written again",
          dropped, dropped == 1 ? "" : "s", spectra.c_str(), list.c_str());
}

// ---- descriptions moved aside

// Empty when it is no plain file or cannot be read; one whose reading a line too long ended is
// said (with said) and taken for empty.
std::string fileText(const std::string& path, bool said) {
    std::string text;
    descriptionsText(path, text, said);
    return text;
}

// The model numbers of the whole descriptions (or left-out lines) of a ".spectra" text; with
// listedOnly, of those whose model the database, read just now, holds as they show it.
std::set<int> describedModels(const std::string& text, bool listedOnly) {
    std::set<int> found;
    std::size_t end = wholeDescriptions(text);
    if (end == std::string::npos)
        return found;
    for (std::size_t start; (start = descriptionStart(text, end)) != std::string::npos;
         end = start) {
        const std::string_view d = std::string_view(text).substr(start, end - start);
        const std::size_t header = d.find(ModelHeader);
        int nr = 0;
        if (header != std::string_view::npos &&
            leadingInteger(d.substr(header + ModelHeader.size()), &nr) &&
            (!listedOnly || descriptionListed(d)))
            found.insert(nr);
    }
    return found;
}

// The models of the database whose descriptions went aside with the files of an earlier run of
// this name ("<spectra>_N") and are not in its ".spectra" now: a model is described where it was
// found first, and one whose description was moved aside is described again when it is found
// again, as a run in a fresh folder describes it.
std::set<int> describedAside(const std::string& spectra) {
    namespace fs = std::filesystem;
    const fs::path path(convertFileName(spectra.c_str()));
    const std::string stem = path.filename().string() + "_";
    std::set<int> aside;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == stem.size() || !name.starts_with(stem) ||
            !std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            !entry.is_regular_file(error))
            continue;
        aside.merge(describedModels(fileText(entry.path().string(), true), true));
    }
    // A ".spectra" that cannot be read was named as its descriptions were looked at.
    for (int nr : describedModels(fileText(path.string(), false), false))
        aside.erase(nr);
    return aside;
}

// A write of the numbering that failed: the file and its error; or the claim on the database
// found taken before a write, with the model whose line went in after the claim was last found
// this run's (0 for none).
struct WriteFailure {
    std::string file;
    int error = 0;
    bool claimLost = false;
    int unsure = 0;
};

bool claimLost(WriteFailure* failure, int unsure) {
    failure->claimLost = true;
    failure->unsure = unsure;
    return false;
}

// Every record of the run gets its model number; new profiles are appended to the database.
// A new model is described before its line goes in, and the description is taken back when the
// line fails: a model is new to a rerun exactly when it has no description yet. A model found
// again whose description went aside (`again`) is described once more. The claim is checked
// before a new model is named, again just before its line goes in, and after the last line: a
// run suspended between a check and its line (the claim taken up meanwhile) learns of it after.
// A stop ends the numbering between two models (*stopped): the models numbered keep their lines
// and descriptions, and the rerun, which searches afresh, numbers and describes the others.
bool numberRecords(SMinfo& SM, ModelList& list, GenericSearchContext* ctx,
                   const std::string& spectra, std::set<int>& again, WriteFailure* failure,
                   bool* stopped) {
    VectorSpace* db = &DatabaseRows;
    VectorSpace* records = getGenericSMProfiles();
    int record[GenericSMRecordSize];
    // The model whose line went in since the claim was last found this run's.
    int sinceCheck = 0;
    *stopped = false;
    for (int k = 0; k < rowCount(records); k++) {
        getGenericSMRecord(k, record);
        const int found = findVectorInCollection(db, record);
        if (found >= 0) {
            const int nr = rowOf(db, found)[56];
            setGenericSMRecordModel(k, nr);
            if (again.erase(nr) == 0)
                continue;
            Print("Spectrum nr. %d described again (its description went aside with the files of "
                  "an earlier run)\n",
                  nr);
            const int error = describeNewModel(SM, ctx, record, nr, spectra);
            if (error == DescriptionStopped) {
                *stopped = true;
                break;
            }
            if (error) {
                *failure = {spectra, error};
                return false;
            }
            continue;
        }
        if (stopSignal) {
            *stopped = true;
            break;
        }
        if (!claimHeld())
            return claimLost(failure, sinceCheck);
        Print("New spectrum (nr. %d)  added to Models.list\n", rowCount(db) + 1);
        const int nr = LastModelNumber + 1;
        int row[DatabaseRowSize + 2] = {};
        std::memcpy(row, record, ProfileSize * sizeof(int));
        row[56] = nr;
        row[57] = modelNumberOfRecord(records, record[57]);
        row[58] = record[58];
        record[56] = nr;
        const FileMark described = markFile(spectra);
        if (const int error = describeNewModel(SM, ctx, record, nr, spectra)) {
            if (error == DescriptionStopped) {
                *stopped = true;
                break;
            }
            // Refused as the claim was found taken: nothing of the model went in.
            if (error == EBUSY && !claimHeld())
                return claimLost(failure, sinceCheck);
            *failure = {spectra, error};
            return false;
        }
        if (!claimHeld()) {
            restoreFile(described);
            return claimLost(failure, 0);
        }
        if (const int error = appendLine(list, databaseLine(row, ctx->fileId(), ctx->mipfId()))) {
            restoreFile(described);
            *failure = {list.path(), error};
            return false;
        }
        sinceCheck = nr;
        LastModelNumber = nr;
        setGenericSMRecordModel(k, nr);
        addVectorToCollection(db, row);
        refreshLock();
    }
    return sinceCheck == 0 || claimHeld() || claimLost(failure, sinceCheck);
}

// ".pre_models" removed only while it is the run's own: the file its search made, under claims
// still its own.
void removeCandidates(const ModelDatabaseFiles& files) {
    removeOwnFile(files.output + ".pre_models",
                  files.preModels.path.empty() ? nullptr : &files.preModels);
}

// Looked at before each step that reads what the search made: candidates no longer the run's own
// end the numbering on why, its claim let go and the files left as the other run left them.
bool candidatesStillOwn(const ModelDatabaseFiles& files) {
    const std::string lost = candidatesLostText(files);
    if (lost.empty())
        return true;
    removeLock();
    Alert("getModelNumbers", 7, 120306,
          "%s: the models of %s are not numbered, and this run puts nothing more in place over "
          "that run's\nTo resume, run the search again on this invariant once no other run is at "
          "work on it",
          lost.c_str(), files.output.c_str());
    return false;
}

// A write of the numbering that failed, reported once the lock is released: the models
// numbered so far keep their numbers and descriptions, and a rerun, which searches afresh,
// numbers the others (the candidates of this run are dropped with ".pre_models").
void reportNumberingFailure(const WriteFailure& failure, const ModelDatabaseFiles& files) {
    removeLock();
    // Once a claim was taken the candidates may be the other run's: they stay.
    if (!failure.claimLost)
        removeCandidates(files);
    if (failure.claimLost) {
        const std::string unsure =
            failure.unsure == 0
                ? ""
                : formatLine("\nThe line of model %d went in after the claim was last found this "
                             "run's: should it follow another run's lines in %s, remove it",
                             failure.unsure, files.list.c_str());
        Alert("getModelNumbers", 6, 120306,
              "The claim %s was taken from this run, which writes nothing more to %s; the models "
              "of %s are not numbered to their end%s\nTo resume, run the search again on this "
              "invariant: it numbers the models not numbered yet",
              files.lock.c_str(), files.list.c_str(), files.output.c_str(), unsure.c_str());
        return;
    }
    Alert("getModelNumbers", 2, 120306,
          "%s; the models of %s are not numbered to their end\nTo resume, run the search again "
          "on this invariant: it numbers the models not numbered yet",
          writeFailureText(failure.file, failure.error).c_str(), files.output.c_str());
}

// ".models" from ".pre_models", written whole under a temporary name and renamed into place.
// False after the report of a file that did not open or could not be written.
bool writeModelsFile(SMinfo& SM, const ModelDatabaseFiles& files) {
    const std::string pre = files.output + ".pre_models";
    const std::string models = files.output + ".models";
    FILE* in = openTextToRead(pre);
    if (!in) {
        removeLock();
        Alert("getModelNumbers", 0, 120406, "Could not open input file %s\n", pre.c_str());
        return false;
    }
    std::string out;
    VectorSpace* db = &DatabaseRows;
    VectorSpace* records = getGenericSMProfiles();
    // Without a closing line the search did not end: the file is marked as not complete.
    int stopFlag = 0;
    int v[14];
    while (std::fscanf(in, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3],
                       &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                       &v[13]) == 14) {
        if (v[0] == -1) {
            stopFlag = v[13];
            break;
        }
        if (v[0] < 1 || v[0] > rowCount(records))
            continue;
        int record[GenericSMRecordSize];
        getGenericSMRecord(v[0] - 1, record);
        loadRecordIntoSM(SM, record, false);
        const int n = record[56];
        const int found = findVectorInCollection(db, record);
        const int s1 = found >= 0 ? rowOf(db, found)[57] : -1;
        const int s2 = found >= 0 ? rowOf(db, found)[58] : 0;
        const int lastY = modelNumberOfRecord(records, record[85]);
        out += formatLine("%d %d %d %d %d %d %d %d %d %d %d %d %s %d\n", n, v[1], v[2], v[3], v[4],
                          v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                          spectrumCode(SM, v[12], n, s1, s2, lastY), v[13]);
    }
    std::fclose(in);
    out += formatLine("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name %d\n", stopFlag);
    if (const int error = replaceWhole(models, out)) {
        reportNumberingFailure({models, error}, files);
        return false;
    }
    return true;
}

// The ends of a numbering that the background run does not survive: the message of a database
// that does not open ends it with exit code 1, the locks released first. Elsewhere the command
// fails, and with it the command files of the command line, as that run ends.
void endAfterOpenFailure(const std::string& path) {
    removeLock();
    if (!getBackground()) {
        Alert("printSMdata", 2, 120306, "File %s could not be opened", path.c_str());
        return;
    }
    std::printf("File %s could not be opened\n", path.c_str());
    flushOutput();
    std::exit(1);
}

void appendText(char* buffer, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(buffer);
    std::snprintf(buffer + used, size - used, "%s", text);
}

} // namespace

std::string currentModelListPath() {
    return std::string(convertFileName(getOutputDir())) + "Models.list";
}

ModelDatabaseFiles currentModelDatabaseFiles() {
    ModelDatabaseFiles files;
    const std::string dir = convertFileName(getOutputDir());
    files.list = currentModelListPath();
    files.lock = dir + "Lock";
    files.output = convertFileName(getCurrentOutputFileName(""));
    return files;
}

void getModelNumbers() {
    (void)numberModels(currentModelDatabaseFiles());
}

int lastModelNumber() {
    return LastModelNumber;
}

void setRecordLockCall(RecordLockCall call) {
    recordLockCall = call ? call : standardRecordLock;
}

void setDatabaseLineWriter(DatabaseLineWriter writer) {
    lineWriter = writer;
}

int numberModels(const ModelDatabaseFiles& files) {
    SMinfo& SM = genericSearchRun().chain;
    GenericSearchContext* ctx = getGenericSearchContext();
    if (!ctx) {
        Alert("getModelNumbers", 1, 100404, "No search whose records could be numbered");
        return 0;
    }
    // A background run that a failure of the numbering ends says so, not that a command was wrong.
    const NamedBackgroundEnd named("Numbering not completed");
    if (!candidatesStillOwn(files))
        return 0;
    setLockFile(files.lock);
    if (!obtainLock()) {
        // Stopped while waiting: the command stopped says so.
        if (stopSignal)
            return 0;
        // A claim left to its holder was named with the way on; the claims the run meets after
        // it that refuse it as well are named here.
        const bool left = lockRefusal() == LockRefusal::LeftToItsHolder;
        Alert("getModelNumbers", 0, 120306,
              "Models not numbered; the candidates are kept in %s.pre_models%s\nTo resume, run "
              "the search again once %s %s",
              files.output.c_str(), left ? refusingClaimsAheadText(files.lock).c_str() : "",
              files.lock.c_str(), left ? "is gone" : "can be written");
        return 0;
    }
    std::fflush(stdout);
    LockRelease release;
    keepUnderLock(files.output);
    // The wait for the claim may have been long.
    if (!candidatesStillOwn(files))
        return 0;
    // Checked again under the lock: another process may have started the database meanwhile.
    if (!modelOrderingMatches("getModelNumbers", files.list)) {
        Alert("getModelNumbers", 0, 120306,
              "Models not numbered; the candidates are kept in %s.pre_models",
              files.output.c_str());
        return 0;
    }
    ModelList list(files.list);
    if (!list.open()) {
        endAfterOpenFailure(files.list);
        return 0;
    }
    int error = 0;
    if (!list.lock(&error)) {
        list.close();
        removeLock();
        // Stopped while waiting for another process to let go: the command stopped says so.
        if (error == EINTR)
            return 0;
        Alert("printSMdata", 0, 120306, "Could not set write lock for file %s (%s)",
              files.list.c_str(), std::strerror(error));
        return 0;
    }
    int rows = 0;
    DatabaseReader reader(list);
    const ReadResult read = reader.read(&rows);
    if (read != ReadResult::Ok) {
        list.close();
        removeLock();
        // The command stopped says so.
        if (read == ReadResult::Stopped)
            return 0;
        // The line at fault says what to mend; counts, which may even agree, would not.
        if (read == ReadResult::ClaimLost)
            reportNumberingFailure({files.list, 0, true}, files);
        else if (reader.writeError() != 0)
            reportNumberingFailure({files.list, reader.writeError()}, files);
        else if (read == ReadResult::Failed)
            endAfterOpenFailure(files.list);
        else if (!reader.fault().empty())
            Alert("printSMdata", 0, 220502, "%s", reader.fault().c_str());
        else
            Alert("printSMdata", 0, 220502, "Fatal count error in model list (%d <--> %d)", rows,
                  LastModelNumber);
        return 0;
    }
    dropUnlistedDescriptions(files.output + ".spectra", files.list);
    const int before = rowCount(&DatabaseRows);
    // A database started here is written with this process's simple-current ordering.
    WriteFailure failure;
    if (before == 0)
        failure.error = markModelOrdering(files.list, &failure.file);
    std::set<int> again = describedAside(files.output + ".spectra");
    bool stopped = false;
    if (failure.error != 0 ||
        !numberRecords(SM, list, ctx, files.output + ".spectra", again, &failure, &stopped)) {
        list.close();
        reportNumberingFailure(failure, files);
        return 0;
    }
    if (rowCount(&DatabaseRows) != before && fsync(list.fd()) != 0) {
        failure = {files.list, errno};
        list.close();
        reportNumberingFailure(failure, files);
        return 0;
    }
    if (!list.unlock()) {
        list.close();
        removeLock();
        Alert("getModelNumbers", 0, 120406, "Could not unlockfile %s", files.list.c_str());
        return 0;
    }
    list.close();
    // Stopped before its end, the numbering writes no ".models": the rerun starts afresh.
    if (stopped) {
        removeLock();
        return rowCount(&DatabaseRows) - before;
    }
    if (!candidatesStillOwn(files) || !writeModelsFile(SM, files))
        return 0;
    // The claim goes as soon as ".models" is in place, before anything else: a run killed after
    // that leaves no claim for a numbering on another host to wait for, and what it does leave
    // the rerun that finds ".models" complete removes.
    removeLock();
    removeCandidates(files);
    return rowCount(&DatabaseRows) - before;
}

std::string candidatesLostText(const ModelDatabaseFiles& files) {
    const std::string pre = files.output + ".pre_models";
    if (std::string lost = claimRefusalAt(pre); !lost.empty()) {
        lost[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(lost[0])));
        return lost;
    }
    if (files.preModels.path.empty())
        return "";
    const MarkedFileAt at = markedFileAt(pre, files.preModels);
    if (at == MarkedFileAt::Same)
        return "";
    return "File " + pre + (at == MarkedFileAt::Replaced ? " was replaced" : " was removed") +
           " since this run's search wrote it";
}

void loadRecordIntoSM(SMinfo& SM, const int* w, bool placement) {
    std::memcpy(SM.types, w, 4 * sizeof(int));
    std::memcpy(SM.mults, w + 4, 4 * sizeof(int));
    std::memcpy(SM.S, w + 8, 4 * sizeof(int));
    std::memcpy(SM.A, w + 12, 4 * sizeof(int));
    std::memcpy(SM.Gamma, w + 16, 6 * sizeof(int));
    std::memcpy(SM.Delta, w + 22, 6 * sizeof(int));
    std::memcpy(SM.coefs, w + 28, 4 * sizeof(int));
    SM.Norm = w[32];
    SM.T2_eig[0] = w[33];
    SM.T2_eig[1] = w[34];
    SM.T2_mult[0] = w[35];
    SM.T2_mult[1] = w[36];
    SM.T3_eig[0] = w[37];
    SM.T3_eig[1] = w[38];
    SM.T3_mult[0] = w[39];
    SM.T3_mult[1] = w[40];
    std::memcpy(SM.brane_id, w + 41, 6 * sizeof(int));
    SM.MasslessVectors = w[47] % 10;
    SM.Ycharge_degeneracy = w[47] > 9 ? 1 : 0;
    std::memcpy(SM.Sol, w + 48, 8 * sizeof(int));
    if (!placement)
        return;
    std::memcpy(SM.boundaries, w + 60, 8 * sizeof(int));
    SM.Nbnd = SM.boundaries[6] == -1 ? 3 : 4;
    SM.ori = w[68];
    SM.equiv0 = w[69];
    SM.equiv1 = w[70];
    SM.equiv2 = w[71];
    SM.equiv1Y = w[72];
    SM.equiv2Y = w[73];
    SM.quark_doublets[0] = w[74];
    SM.quark_doublets[1] = w[75];
    SM.lepton_doublets[0] = w[76];
    SM.lepton_doublets[1] = w[77];
    std::memcpy(SM.anti_quarks, w + 78, 4 * sizeof(int));
    std::memcpy(SM.singlets, w + 82, 3 * sizeof(int));
}

char* spectrumCode(const SMinfo& SM, int rhs, int nr, int sub1, int /*sub2*/, int lastY_nr) {
    static char code[80];
    code[0] = '\0';
    // brane_id of the stack pair (x, y), x < y: (a,b), (a,c), (a,d), (b,c), (b,d), (c,d).
    static const int pair[4][4] = {{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}};
    const auto id = [&](int x, int y) { return SM.brane_id[pair[x][y]]; };
    bool independent[4] = {true, id(0, 1) == 0, id(0, 2) == 0 && id(1, 2) == 0,
                           id(0, 3) == 0 && id(1, 3) == 0 && id(2, 3) == 0 && SM.types[3] != -2};
    char text[32];
    for (int x = 0; x < 4; x++) {
        if (!independent[x])
            continue;
        int multiplicity = SM.mults[x];
        for (int y = x + 1; y < 4; y++)
            if (id(x, y) == 1)
                multiplicity += SM.mults[y];
        const int type = SM.types[x];
        std::snprintf(text, sizeof text, "%s%d",
                      type == 0    ? "U"
                      : type == 1  ? "O"
                      : type == -1 ? "S"
                                   : "",
                      multiplicity);
        appendText(code, sizeof code, text);
    }
    appendText(code, sizeof code, "_");
    for (int x = 0; x < 4; x++)
        if (independent[x])
            appendText(code, sizeof code,
                       SM.A[x] == 0 ? (SM.S[x] == 0 ? "V" : "S") : (SM.S[x] == 0 ? "A" : "T"));
    std::snprintf(text, sizeof text, "_%d_%d", 1 - rhs, nr);
    appendText(code, sizeof code, text);
    if (sub1 != -1 && sub1 != lastY_nr) {
        std::snprintf(text, sizeof text, "[%d]", sub1);
        appendText(code, sizeof code, text);
    } else if (lastY_nr != nr) {
        std::snprintf(text, sizeof text, "(%d)", sub1);
        appendText(code, sizeof code, text);
    }
    if (SM.Norm == 0 || 6 * SM.coefs[0] / SM.Norm != 1)
        appendText(code, sizeof code, "!");
    return code;
}
