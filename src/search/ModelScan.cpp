// The model scan: the lines of a ".models" file (or another file of model lines) solved for a
// hidden sector one by one, each outcome appended to the ".analysed" file so that a stopped scan
// resumes where it stopped; and the builder of the tensor products the lines name.
#include "search/ModelScan.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/FilesInPlace.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/RecordLock.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/InvariantIdentity.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "search/CollectionRecords.h"
#include "search/GenericSearchAnalysis.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchCounting.h"
#include "search/GenericSearchDriver.h"
#include "search/GenericSearchSettings.h"
#include "search/ScanStateGuard.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"
#include "string/TadpoleSolver.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The status of a line refused unsolved; the results still account for it, since a complete scan
// removes its input.
constexpr int RefusedStatus = 0;

// Kept across calls: what the last scan built, so that a scan resumes without rebuilding.
ScanMemory Built;

// EBUSY where the claim this run held over the results without a lock was taken: nothing more of
// it goes in, and nothing is taken off (an end line there is the other run's), else 0.
int claimTakenOver(const std::string& results) {
    return claimRefusalAt(results).empty() ? 0 : EBUSY;
}

// The last line of a results file, after a cut one (no newline: a process ended while writing)
// was ended, when it is a whole model line, or dropped: a line appended to it would be glued on.
// The file's last line as read; the error of a newline that could not be written goes to error.
std::string endCutLastLine(const std::string& results, int* error) {
    if ((*error = claimTakenOver(results)) != 0)
        return "";
    const int fd = openFileToRead(results, nullptr, ReadOpen::AndWrite);
    if (fd < 0)
        return "";
    off_t start = 0;
    std::string tail = lastLineOf(fd, start);
    if (!tail.empty() && tail.back() != '\n') {
        ModelLine whole;
        if (whole.parse(tail).empty()) {
            *error = appendWholeTo(fd, "\n", results);
        } else {
            Alert("ModelScan", 17, 100215, "The last line of %s was cut short (\"%.60s\"); dropped",
                  results.c_str(), tail.c_str());
            if (ftruncate(fd, start) != 0)
                *error = errno;
            tail.clear();
        }
    }
    close(fd);
    if (!tail.empty() && tail.back() == '\n')
        tail.pop_back();
    return tail;
}

bool isEndLine(const std::string& text) {
    ModelLine line;
    return line.parse(text).empty() && line.nr == -1;
}

// 0 or the error number.
int dropLastLine(const std::string& results) {
    if (const int taken = claimTakenOver(results))
        return taken;
    const int fd = openFileToRead(results, nullptr, ReadOpen::AndWrite);
    if (fd < 0)
        return errno;
    off_t start = 0;
    lastLineOf(fd, start);
    const int error = ftruncate(fd, start) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// 0 or the error number. An end line stands last only: one that a line is appended after (the
// end line of a search cut at its candidate limit, which its rerun goes on after) is taken off.
int appendLine(const std::string& results, const std::string& text) {
    int error = 0;
    const std::string last = endCutLastLine(results, &error);
    if (error == 0 && isEndLine(last))
        error = dropLastLine(results);
    return error != 0 ? error : appendWhole(results, text);
}

// 0, or the error number when the result could not be written.
int appendResult(const std::string& results, const ModelLine& l, int status) {
    if (results.empty())
        return 0;
    const std::string text = l.candidate() + " " + l.spectrum + " " + std::to_string(status) + "\n";
    if (const int error = appendLine(results, text))
        return error;
    // A later scan of the same file in this process must not solve the case again.
    int key[ModelLine::KeySize];
    l.key(key);
    rememberAnalysedCase(key);
    return 0;
}

// A file complete already keeps its one end line; an end line of a cut search is replaced when
// the search went on to its end. 0 or the error number.
int appendEndLine(const std::string& results, int status) {
    if (results.empty())
        return 0;
    ModelLine last;
    int error = 0;
    if (checkDir(results.c_str()) == 1 && last.parse(endCutLastLine(results, &error)).empty() &&
        last.nr == -1 && last.status == status)
        return error;
    return error != 0 ? error
                      : appendLine(results, "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name " +
                                                std::to_string(status) + "\n");
}

} // namespace

namespace {

// A stack of more branes than its boundary can carry on the orientifold (its tension alone
// beyond the O-plane's) is none: a number from a damaged or hand-made line, which the sums of the
// tadpole budget would not even hold.
bool stackFits(const ModelLine& l, int k, const char* routine) {
    const int most = MaximalCPGroup(l.labels[k], l.ori);
    if (l.mults[k] <= most || stopSignal)
        return !stopSignal;
    Alert(routine, 16, 100215,
          "Model %d refused: multiplicity %d of stack %c is more than the %d branes boundary %d "
          "can carry on orientifold %d",
          l.nr, l.mults[k], 'a' + k, most, l.labels[k], l.ori);
    return false;
}

} // namespace

// A damaged line, or one of another theory, would index the built invariant's tables out of
// range: its orientifold, labels and multiplicities must exist there.
bool modelLineFitsTheory(const ModelLine& l, const char* routine) {
    const SearchData* SD = initStandardModelSearch();
    // Stopped, the search data are not made: the caller stops without a refusal.
    if (stopSignal)
        return false;
    if (!SD || l.ori < 0 || l.ori >= SD->Ori_eff || !SD->OI || !SD->OI[l.ori]) {
        Alert(routine, 11, 100215, "Model %d refused: orientifold %d does not exist", l.nr, l.ori);
        return false;
    }
    bool absent = false;
    for (int k = 0; k < 4; k++) {
        if (absent && l.labels[k] != -1) {
            Alert(routine, 12, 100215, "Model %d refused: stack %c follows an absent stack", l.nr,
                  'a' + k);
            return false;
        }
        absent = absent || (k > 0 && l.labels[k] == -1);
        if (!absent && (l.labels[k] < 0 || l.labels[k] >= SD->Bnd)) {
            Alert(routine, 13, 100215,
                  "Model %d refused: boundary label %d of stack %c is not one of the %d "
                  "boundaries",
                  l.nr, l.labels[k], 'a' + k, SD->Bnd);
            return false;
        }
        if (l.mults[k] < 0) {
            Alert(routine, 14, 100215, "Model %d refused: multiplicity %d of stack %c", l.nr,
                  l.mults[k], 'a' + k);
            return false;
        }
        if (!absent && !stackFits(l, k, routine))
            return false;
    }
    return true;
}

void refuseAbsentInvariant(const ModelLine& l, const char* routine) {
    Alert(routine, 10, 100215, "Model %d refused: no invariant %d of tensor product %d", l.nr,
          l.invariant, l.code);
}

// The decoder's own report of a code outside its table would end a command file: the whole rest
// of the input would stay unscanned, at every rerun.
bool modelLineNamesTheory(const ModelLine& l, const char* routine) {
    // -1 is the scan memory's mark for nothing built: such a line would take the theory that
    // happens to be current.
    if (l.code < 0 || l.invariant < 0) {
        refuseAbsentInvariant(l, routine);
        return false;
    }
    if (!isMinimalTensorCode(l.code)) {
        Alert(routine, 23, 100215,
              "Model %d refused: %d is no tensor product code (see \"list cy\")", l.nr, l.code);
        return false;
    }
    return true;
}

std::string invariantRecordOf(const std::string& input) {
    const char* record = changeExtension(input.c_str(), "models", "mipf_data");
    // An empty one is the claim the scan itself made.
    std::error_code error;
    return record && checkDir(record) == 1 && std::filesystem::file_size(record, error) > 0 && !error
               ? std::string(record)
               : "the \".mipf_data\" of the search that found the lines";
}

bool lineOfNumberedInvariant(const ModelLine& l, const std::string& input, const char* routine) {
    if (l.invariant != -1 || l.code < 0)
        return true;
    reportNotDone("Nothing scanned", routine, 37,
                  "Model " + std::to_string(l.nr) + " of " + input +
                      " is of an invariant without a number (-1), which a scan cannot build; "
                      "nothing is scanned");
    return false;
}

bool fixedStacksExceedBound(int ori, int n, const int* labels, const int* mults) {
    double RHS = 0;
    if (!tadpoleBudgetExceeded(ori, n, labels, mults, &RHS))
        return false;
    Print("No solution: the fixed stacks exceed the tadpole bound by %.7f\n", RHS);
    return true;
}

int solveModelLine(const ModelLine& line) {
    SMinfo& SM = genericSearchRun().chain;
    int labels[4], mults[4];
    std::memcpy(labels, line.labels, sizeof labels);
    std::memcpy(mults, line.mults, sizeof mults);
    setAnalysisFunction(analyseGenericSM);
    const int n = mapVarsToSMData(SM, line.ori, labels, mults);
    SM.nr = line.nr;
    if (fixedStacksExceedBound(line.ori, n, labels, mults))
        return stopSignal ? TadpoleSolveStopped : -1;
    const int rc = findTadpoleSolutionForSM(n, line.ori, labels, mults);
    return rc == 1 ? -3 : rc;
}

namespace {

ModelSolver solver = solveModelLine;

// The solver's analysis, the model data file and the solutions held for a line are the scan's
// only while it runs.
struct ScanCleanup {
    ~ScanCleanup() {
        Built.remember();
        resetAnalysisFunction();
        setModelDataFile("");
        dropHeldSolutions();
    }
};

} // namespace

std::string ModelLine::parse(std::string_view text) {
    constexpr int Fields = 14, Word = 12;
    std::string_view field[Fields + 1];
    int count = 0;
    for (std::size_t at = 0; count <= Fields;) {
        at = text.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t\r", at), text.size());
        field[count++] = text.substr(at, end - at);
        at = end;
    }
    if (count == 0)
        return "an empty line";
    int* value[Fields] = {&nr,        &code,      &invariant, &ori,      &labels[0],
                          &labels[1], &labels[2], &labels[3], &mults[0], &mults[1],
                          &mults[2],  &mults[3],  nullptr,    &status};
    for (int k = 0; k < std::min(count, Fields); k++) {
        const std::string_view f = field[k];
        if (k == Word) {
            if (f.size() >= sizeof spectrum)
                return "a spectrum code of more than 255 characters";
            f.copy(spectrum, f.size());
            spectrum[f.size()] = '\0';
            continue;
        }
        const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), *value[k]);
        if (ec != std::errc() || end != f.data() + f.size())
            return "field " + std::to_string(k + 1) + " is not an integer";
    }
    if (count != Fields)
        return count > Fields ? "more than 14 fields" : std::to_string(count) + " fields, not 14";
    return "";
}

namespace {

// The claims whose files go with them when empty: a run ended by exit (a background run after a
// failed write) drops them as its end would.
std::vector<RunClaim*> DroppedClaims;

void dropClaimsAtExit() {
    for (RunClaim* claim : DroppedClaims)
        claim->dropIfUnused();
}

void keepForExit(RunClaim* claim) {
    static const bool installed = std::atexit(dropClaimsAtExit) == 0;
    if (installed)
        DroppedClaims.push_back(claim);
}

} // namespace

RunClaim::RunClaim(const std::string& path, bool create, bool dropUnused)
    : path_(convertFileName(path.c_str())), dropUnused_(dropUnused),
      atStop_(std::make_unique<UndoneAtStop>([this] { release(); })) {
    claim(create);
    if (dropUnused_ && fd_ >= 0)
        keepForExit(this);
}

void RunClaim::claim(bool create) {
    // A claim that its holder removed as it ended (a file made for it and left empty) is no
    // claim: it is taken again on the file now under the name, made when absent.
    for (int attempt = 0; attempt < 100; attempt++) {
        if (!openAndLock(create) || taken_ || fd_ < 0)
            return;
        struct stat held {};
        struct stat named {};
        if (fstat(fd_, &held) == 0 && stat(path_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return;
        close(fd_);
        fd_ = -1;
    }
    // The name changing under it all this time, another process is at work on it.
    taken_ = true;
}

bool RunClaim::openAndLock(bool create) {
    // Made only when absent: a folder in its place is claimed as it stands, anything else but a
    // plain file is refused.
    int error = 0;
    if (create)
        fd_ = openFileToWrite(path_, WriteOpen::New, &error);
    const bool made = fd_ >= 0;
    if (fd_ < 0 && (fd_ = openFileToRead(path_, nullptr, ReadOpen::FolderToo)) < 0)
        error = errno;
    if (fd_ < 0 && create && error == ENOENT && !standingAt(path_).foreign())
        fd_ = openFileToWrite(path_, WriteOpen::Append, &error);
    if (fd_ < 0) {
        error_ = error;
        return false;
    }
    int locked = 0;
    while ((locked = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const int refused = locked != 0 ? errno : 0;
    if (locksMissing(refused))
        return claimByName(made);
    if (refused == EWOULDBLOCK) {
        taken_ = true;
        close(fd_);
        fd_ = -1;
    }
    return true;
}

bool RunClaim::claimByName(bool made) {
    if (named_ && named_->held())
        return true;
    // A file made for the claim alone is the claim itself: the empty one made here goes, for the
    // claim to be made there whole.
    const std::string mark = "_claim";
    const bool alone = path_.ends_with(mark);
    if (alone && made) {
        unlink(path_.c_str());
        close(fd_);
        fd_ = -1;
    }
    named_ = std::make_unique<FilesClaim>(
        alone ? path_.substr(0, path_.size() - mark.size()) : path_, ClaimWait::Never);
    if (named_->folderRefused()) {
        // As the log is: the run goes on there unclaimed.
        sayLocksMissing(path_, ENOLCK);
        named_.reset();
        return fd_ >= 0;
    }
    sayLocksMissing(path_, ENOLCK, WithoutLocks::ByName);
    if (named_->held() && !alone)
        return true;
    taken_ = named_->taken();
    if (fd_ >= 0) {
        // A refused run leaves the folder as it found it: the file made here for the claim goes
        // again while it is the one made, still empty.
        if (made && !named_->held())
            removeIfEmpty();
        close(fd_);
    }
    fd_ = -1;
    return named_->held() || taken_;
}

void RunClaim::removeIfEmpty() {
    struct stat held {
    }, named{};
    if (fstat(fd_, &held) == 0 && held.st_size == 0 && stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        unlink(path_.c_str());
}

bool RunClaim::free() const {
    return fd_ >= 0 || (named_ && named_->held());
}

void RunClaim::dropIfUnused() {
    if (fd_ >= 0 && dropUnused_)
        removeIfEmpty();
}

RunClaim::~RunClaim() {
    release();
}

void RunClaim::release() {
    if (fd_ >= 0) {
        std::erase(DroppedClaims, this);
        dropIfUnused();
        close(std::exchange(fd_, -1));
    }
    named_.reset();
}

void RunClaim::reportFailure(const char* end, const char* routine, int position) const {
    const NamedBackgroundEnd named(end);
    if (named_) {
        named_->report(routine);
        return;
    }
    Alert(routine, position, 120306, "File %s cannot be claimed for this run (%s); nothing done",
          path_.c_str(), fileErrorText(path_, error_).c_str());
}

std::unique_ptr<RunClaim> claimDataFileRun(const std::string& dataFile, const char* routine) {
    auto claim = std::make_unique<RunClaim>(dataFile + "_claim", true, true);
    if (claim->taken()) {
        reportNotDone("Nothing scanned", routine, 3,
                      "Another process is writing " +
                          std::string(convertFileName(dataFile.c_str())) +
                          " (a scan or collection of the same name); it is left to that one" +
                          refusingClaimsText({dataFile + "_claim"}));
        return nullptr;
    }
    if (!claim->free()) {
        claim->reportFailure("Nothing scanned", routine, 4);
        return nullptr;
    }
    return claim;
}

namespace {
// A model line holds twelve numbers, a spectrum code of at most 255 characters and a status, some
// 420 bytes at most: a line longer than this was written by no search or scan.
constexpr std::size_t LongestModelLine = 64 << 10;
} // namespace

ModelLineReader::ModelLineReader(const std::string& path, const char* routine, bool stopsHeard)
    : in_(path, {.longestLine = LongestModelLine, .stopsHeard = stopsHeard}), path_(path),
      routine_(routine) {}

bool ModelLineReader::next(ModelLine& line) {
    for (std::string text; std::getline(in_, text);) {
        number_++;
        start_ += static_cast<long long>(text.size()) + 1;
        const std::string wrong = line.parse(text);
        if (wrong.empty()) {
            lastIsEnd_ = line.nr == -1;
            if (lastIsEnd_) {
                endLine_ = number_;
                endStatus_ = line.status;
            }
            return true;
        }
        // A last line that is empty ends the file as its newline would.
        if (wrong == "an empty line" && in_.peek() == std::char_traits<char>::eof())
            break;
        lastIsEnd_ = false;
        if (routine_)
            Alert(routine_, 15, 100215, "Line %d of %s skipped: %s (\"%s\")", number_,
                  path_.c_str(), wrong.c_str(), escapedText(text, 60).c_str());
    }
    atEnd_ = in_.eof() && !in_.bad();
    return false;
}

void ModelLine::key(int* k) const {
    k[0] = nr;
    k[1] = code;
    k[2] = invariant;
    k[3] = ori;
    std::memcpy(k + 4, labels, sizeof labels);
    std::memcpy(k + 8, mults, sizeof mults);
}

std::string ModelLine::candidate() const {
    char text[256];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %d %d %d", nr, code, invariant,
                  ori, labels[0], labels[1], labels[2], labels[3], mults[0], mults[1], mults[2],
                  mults[3]);
    return text;
}

bool ModelLine::analysed() const {
    int k[KeySize];
    key(k);
    return isAlreadyAnalysed(k) == 1;
}

namespace {

// "search generic_sm", with the colour range of the results' name ("...[0:40].analysed").
std::string searchOf(const std::string& results) {
    const std::string base = genericsettings::resultsBase(results);
    const std::size_t open = base.rfind('[');
    int first = 0, last = 0;
    char end = 0;
    if (base.empty() || base.back() != ']' || open == std::string::npos ||
        std::sscanf(base.c_str() + open, "[%d:%d%c", &first, &last, &end) != 3 || end != ']')
        return "search generic_sm";
    return "search generic_sm " + std::to_string(first) + " " + std::to_string(last);
}

// The settings now in force that decide which invariant a line's number names and which
// candidates it has; those of the current invariant itself change with it. The ordering a scan
// builds its products in is the parameter's.
std::string candidateSettingsNow(bool numberingOnly = false) {
    using filesettings::Reapplied;
    const filesettings::SettingsRecord now =
        filesettings::SettingsRecord::current(filesettings::Files::GenericSearch);
    std::string text = "ordering " + std::to_string(orderingParameter()) + "\n";
    // The product is built with the superstring reading and the grading on: a product is taken
    // again only under its own.
    for (const char* built : {"Super", "Graded"})
        if (findInternalParameter(built))
            text += std::string(built) + " " +
                    std::to_string(*static_cast<const int*>(getIntParPointer(built))) + "\n";
    for (const filesettings::RecordEntry& e : now.entries()) {
        if (!filesettings::decidesCandidates(e.name) || filesettings::readFromInvariant(e.name))
            continue;
        const filesettings::Setting* s =
            filesettings::findSetting(filesettings::Files::GenericSearch, e.name);
        const bool numbering = !s || !s->reapplied ||
                               s->reapplied->stage != Reapplied::Stage::Search ||
                               s->reapplied->numbers;
        if (numbering || !numberingOnly)
            text += e.text() + "\n";
    }
    return text;
}

} // namespace

bool linesOfRecordedSearch(const std::string& input, const std::string& results,
                           const ModelLine& line, const RecordInForce& inForce,
                           const char* routine) {
    using namespace filesettings;
    const std::string record = genericsettings::recordFileOf(results);
    // A scan of tadpoles records its own settings where there are none; an instanton scan writes
    // nothing.
    const bool recording = std::string(routine) == "ModelScan";
    const std::string searchAgain = "run \"" + searchOf(results) + "\" on invariant " +
                                    std::to_string(line.invariant) + " of " +
                                    std::to_string(line.code);
    std::string why;
    const std::optional<SettingsRecord> recorded = SettingsRecord::ofFile(record, &why);
    if (!recorded) {
        reportNotDone("Nothing scanned", routine, 32,
                      record + " " + why +
                          ", so the settings of the search that found the lines of " + input +
                          " cannot be told; nothing is scanned; to scan them under this scan's "
                          "settings, remove " +
                          record +
                          (recording ? " (a scan records its own where there is none)" : "") +
                          ", or " + searchAgain + " to search afresh");
        return false;
    }
    // The settings a record sets are in force as the record holds them (a value its ".mipf_data"
    // states counting first): what is held against it is what no record sets, and a value of the
    // record that could not be put in force.
    std::vector<RecordDifference> differ =
        differences(Files::GenericSearch, *recorded, SettingsRecord::current(Files::GenericSearch));
    const std::vector<std::string>& notPut = inForce.notPut();
    std::erase_if(differ, [&notPut](const RecordDifference& d) {
        const Setting* s = findSetting(Files::GenericSearch, d.wanted.name);
        const bool taken = s && s->reapplied &&
                           std::find(notPut.begin(), notPut.end(), d.recorded.text()) == notPut.end();
        return !decidesCandidates(d.wanted.name) || taken;
    });
    if (differ.empty())
        return true;
    const std::string statement = differenceStatement(record, "search", "this scan", differ);
    const std::string rebuild = "build the invariant as the last record of " +
                                invariantRecordOf(input) +
                                " does (its lines, with \"search generic_sm\" in place of "
                                "\"spectrum_action\"), which goes on with them";
    if (std::all_of(differ.begin(), differ.end(),
                    [](const RecordDifference& d) { return d.unknown; })) {
        reportNotDone("Nothing scanned", routine, 30,
                      statement + ": the lines of " + input +
                          " cannot be told to be this scan's candidates; nothing is scanned; to "
                          "scan them under this scan's settings, remove " +
                          record + ", or " + rebuild);
        return false;
    }
    reportNotDone("Nothing scanned", routine, 30,
                  statement + ": the lines of " + input +
                      " are that search's candidates, not this scan's; nothing is scanned; to go "
                      "on with them, " +
                      rebuild);
    return false;
}

bool recordBesideResults(const RecordedSearch& search, const std::string& results) {
    return !results.empty() && !search.settingsFile.empty() &&
           search.settingsFile == genericsettings::recordFileOf(results);
}

void ScanMemory::forgetStale() {
    if (QueryCFT() != theory)
        code = invariant = -1;
    else if (QueryBulkInvariant() != bulk)
        invariant = -1;
}

void ScanMemory::forgetBuiltUnderOthers() {
    if (candidateSettingsNow(true) != numbering) {
        code = invariant = -1;
    } else if (candidateSettingsNow() != settings) {
        // The invariants are numbered alike: the invariant is taken again, its boundaries and
        // search data made under the settings now.
        invariant = -1;
        settings = candidateSettingsNow();
    }
}

void ScanMemory::builtUnderNow() {
    settings = candidateSettingsNow();
    numbering = candidateSettingsNow(true);
}

void ScanMemory::remember() {
    theory = QueryCFT();
    bulk = QueryBulkInvariant();
    builtUnderNow();
}

void setModelSolver(ModelSolver step) {
    solver = step ? step : solveModelLine;
}

int BuildCY(int cy, const RecordInForce& inForce) {
    Print("Building CY %d\n", cy);
    setIgnoreOuterAutomorphisms(1);
    Alert("BuildCY", 0, 100218,
          "Outer automorphims will be ignored (irrelevant for Susy tensor product)");
    int levels[9];
    if (interpretMinimalTensor(cy, levels) < 0 || !buildRecordedProduct(cy, inForce))
        return -1;
    return 1;
}

namespace {

// The record put in force for the line, where another one is.
void takeRecord(LineRecord& held, RecordedSearch search) {
    if (held.inForce && held.inForce->search() == search)
        return;
    // The user's settings are back before the next record keeps them.
    held.inForce.reset();
    held.inForce = std::make_unique<RecordInForce>(std::move(search));
}

// No record put in force yet: the product a record found once it is built decides.
void takeNoRecordYet(LineRecord& held) {
    held.inForce.reset();
    RecordedSearch none;
    none.switches = CollectionSwitches::scanDefault();
    held.inForce = std::make_unique<RecordInForce>(std::move(none));
}

// The product built by `build` under the record in force, as memory then holds it.
bool productBuilt(ScanMemory& memory, int code, const std::function<bool()>& build) {
    const bool built = build();
    memory.code = built && !stopSignal ? code : -1;
    memory.invariant = -1;
    if (memory.code == code)
        memory.builtUnderNow();
    return memory.code == code;
}

} // namespace

bool recordedProductOfLine(LineRecord& held, ScanMemory& memory, const ModelLine& line,
                           const std::string& input, const std::function<bool()>& build) {
    if (held.inForce && held.code == line.code && held.invariant == line.invariant)
        return memory.code == line.code || productBuilt(memory, line.code, build);
    held.code = line.code;
    held.invariant = line.invariant;
    // The input's own record is known before anything is built.
    std::optional<RecordedSearch> own = ownRecordedSearch(line.invariant, input);
    const bool ownRecord = own && own->recorded;
    if (ownRecord) {
        takeRecord(held, std::move(*own));
        memory.forgetBuiltUnderOthers();
    } else {
        takeNoRecordYet(held);
    }
    if (memory.code != line.code && !productBuilt(memory, line.code, build))
        return false;
    if (ownRecord)
        return true;
    // Another record of the invariant is looked for with the product current, whose files it
    // names.
    takeRecord(held, lookUpRecordedSearch(line.invariant, input));
    memory.forgetBuiltUnderOthers();
    if (!held.inForce->builtAsRecorded())
        memory.code = -1;
    return memory.code == line.code || productBuilt(memory, line.code, build);
}

namespace {

// One scan's input, results file and the theory it could not build.
struct ScanFiles {
    // Whether the input's own status column counts: a ".models" file, whose results go to the
    // ".analysed" beside it.
    bool useStatus = false;
    std::string input, results;
    // The theory a line named that could not be prepared: an invariant its product does not
    // have (its lines are refused) or one whose model memory failed (they are left unscanned).
    int failedCode = -1, failedInvariant = -1;
    bool failedAbsent = false;
    // Lines skipped as analysed before or by their status, and lines given a result in this
    // scan.
    int analysedBefore = 0, skippedByStatus = 0, handled = 0;
    // Lines left without a result: the input keeps them for a later scan, but where the results
    // file of their invariant was complete (named here), which no later scan goes on in.
    int leftOut = 0;
    // Of them, lines of an invariant without a number, which no scan builds.
    int unnumbered = 0;
    std::string completeResults;
    // The cases of the results file were read in this scan: what an earlier one read may have
    // changed on disk since.
    bool memoryRead = false;
    // The write that failed, which stops the scan.
    std::string failedFile;
    int writeError = 0;
    // The results file as the scan read or last wrote it. Removed, renamed or replaced since (a
    // user's "rm", "mv" or "cp" of an older copy), it is not the scan's to go on with: made anew
    // from the next line, or completed, it would lose the lines before and say it is whole.
    FilesInPlace resultsAsLeft;
    std::optional<FilesInPlace::Change> changed;
    // A ".models" input's results file was there before the scan: one the scan made holds only
    // its own results, of lines it has taken as they come, and is neither moved aside nor held
    // against a later line.
    bool resultsBefore = false;
    // The record of the invariant of the line at hand, in force while its lines are scanned.
    LineRecord record;
    // The input holds lines of more than one theory or invariant.
    bool severalInvariants = false;
    // The lines of a ".models" input refused before the settings of its results were compared:
    // held until then, as results of other settings, or of candidates the scan does not take,
    // must not get them.
    bool resultsCompared = false;
    std::vector<ModelLine> refusedBefore;
    // The claim held for the results file named.
    std::unique_ptr<RunClaim> resultsClaim;
    std::string claimedResults;
    // The file of the claim that another process was found to hold.
    std::string takenClaim;
    // False, with the failure noted, when error is one.
    bool written(const std::string& file, int error) {
        if (error != 0 && writeError == 0) {
            failedFile = file;
            writeError = error;
        }
        return error == 0;
    }
    bool failed() const { return writeError != 0 || changed.has_value(); }
};

enum class ClaimState { Held, Taken, Failed };

// The results are an invariant's ".analysed", which its generic search writes too: the scan takes
// the claim of the invariant's run, held on its ".mipf_data" as the search holds it, before it
// reads which lines are analysed. Failed has been reported.
ClaimState claimResults(ScanFiles& scan, const std::string& results) {
    if (results == scan.claimedResults)
        return ClaimState::Held;
    scan.resultsClaim.reset();
    scan.claimedResults.clear();
    const char* record = changeExtension(results.c_str(), "analysed", "mipf_data");
    if (!record)
        return ClaimState::Held;
    auto claim = std::make_unique<RunClaim>(record, true, true);
    if (claim->taken()) {
        scan.takenClaim = record;
        return ClaimState::Taken;
    }
    if (!claim->free()) {
        claim->reportFailure(scan.handled > 0 ? "Scan not completed" : "Nothing scanned",
                             "ModelScan", 28);
        return ClaimState::Failed;
    }
    scan.resultsClaim = std::move(claim);
    scan.claimedResults = results;
    return ClaimState::Held;
}

// Before each write of a result: false, with the change kept, when the results file is not as the
// scan left it, or with the write failed when the claim on its run was taken (which any change
// since comes from).
bool resultsInPlace(ScanFiles& scan) {
    if (!scan.changed && !claimRefusalAt(scan.results).empty())
        return scan.written(scan.results, EBUSY);
    if (!scan.changed)
        scan.changed = scan.resultsAsLeft.firstChange();
    return !scan.changed;
}

std::string changeText(const FilesInPlace::Change& change) {
    return change.statement() + " while the scan ran; the scan stopped and marks nothing complete";
}

// Why the scan stopped: its results changed, or a write failed.
std::string failureText(const ScanFiles& scan) {
    return scan.changed ? changeText(*scan.changed)
                        : writeFailureText(scan.failedFile, scan.writeError);
}

// How to go on after a scan stopped: with the lines not analysed yet, unless what changed is the
// record of the results, which the rerun compares again.
std::string resumeText(const ScanFiles& scan, const std::string& input) {
    // A run that took the scan's claim over removes the input once it completed its results.
    if (checkDir(convertFileName(input.c_str())) != 1)
        return input + " is no longer there (completed by the run that took it over, or "
                       "removed): nothing of it is left to scan";
    const std::string again = "run \"scan tadpoles " + input + "\" again";
    const std::string record = genericsettings::recordFileOf(scan.results);
    if (scan.changed && scan.changed->name == convertFileName(record.c_str()))
        return "To go on, " + again + ": it compares the record then in place with its settings " +
               "(without one, it moves the results aside and scans the lines afresh)";
    return "To resume, " + again + ": it goes on with the lines not analysed yet";
}

void noteResults(ScanFiles& scan) {
    scan.resultsAsLeft.note(convertFileName(scan.results.c_str()));
}

// The record beside the results as it stands now, after the scan's own write of it. Removed or
// replaced while the scan runs, it no longer says what the results are: completed, they would be
// moved aside by the next search as of unknown settings.
void noteRecord(ScanFiles& scan, const std::string& results) {
    scan.resultsAsLeft.note(convertFileName(genericsettings::recordFileOf(results).c_str()));
}

// The line's result appended to the results file that is still the scan's; false when it is not
// or the write failed (noted in the scan).
bool resultWritten(ScanFiles& scan, const ModelLine& line, int status) {
    if (!resultsInPlace(scan) ||
        !scan.written(scan.results, appendResult(scan.results, line, status)))
        return false;
    noteResults(scan);
    return true;
}

// Without ".models" in its name the input names no results file: the current output name does.
void nameResultsFile(ScanFiles& scan) {
    if (scan.results.empty())
        scan.results = getCurrentOutputFileName(".analysed");
}

// A refused line counts as scanned. Only a ".models" input has a results file of its own: any
// other's results go to the file of the invariant built, which is not the line's.
void recordRefusal(ScanFiles& scan, const ModelLine& line) {
    if (scan.useStatus && !scan.resultsCompared) {
        // A line given twice is refused once.
        const auto same = [&line](const ModelLine& held) {
            int a[ModelLine::KeySize], b[ModelLine::KeySize];
            line.key(a);
            held.key(b);
            return std::equal(a, a + ModelLine::KeySize, b);
        };
        if (std::none_of(scan.refusedBefore.begin(), scan.refusedBefore.end(), same))
            scan.refusedBefore.push_back(line);
    } else if (scan.useStatus && !resultWritten(scan, line, RefusedStatus)) {
        return;
    }
    scan.handled++;
}

// The refusals held written, but for lines the results list already; false when a write failed
// (noted in the scan).
bool writeHeldRefusals(ScanFiles& scan) {
    for (const ModelLine& line : scan.refusedBefore)
        if (!line.analysed() && !resultWritten(scan, line, RefusedStatus))
            return false;
    scan.refusedBefore.clear();
    return true;
}

// Read to its end line, a results file is complete: no scan writes on in it.
bool resultsFileComplete(const std::string& results) {
    ModelLineReader reader(results, nullptr);
    for (ModelLine line; reader.next(line);) {
    }
    return reader.readToEnd() && reader.endsWithEndLine();
}

// A line of the theory that could not be prepared, refused or left.
void skipFailedTheory(ScanFiles& scan, const ModelLine& line) {
    if (!scan.failedAbsent) {
        scan.leftOut++;
        return;
    }
    refuseAbsentInvariant(line, "ModelScan");
    recordRefusal(scan, line);
}

// A line left alone: analysed already, or marked in the input as without solution or aborted, or
// of a theory that could not be built. Names the line's model data file first.
bool skipLine(ScanFiles& scan, const ModelLine& line) {
    if (line.analysed()) {
        scan.analysedBefore++;
        return true;
    }
    setModelDataFile(std::string(getOutputDir()) + line.spectrum);
    // An empty file (one a full disk or a stopped write left) holds no example.
    std::error_code error;
    const std::string& data = getModelDataFile();
    if (checkDir(data.c_str()) == 1 && std::filesystem::is_regular_file(data, error) &&
        std::filesystem::file_size(data, error) == 0 && !error)
        Print("The model data file %s is empty: no example of this type is kept yet\n",
              data.c_str());
    else if (checkDir(data.c_str()) == 1)
        Alert("ModelScan", 2, 100218,
              "An example of this type (%s) already exists, continuing anyway", line.spectrum);
    if (scan.useStatus && line.status == -1) {
        PrintNoRepeat("Case skipped; no solutions previously", "");
        scan.skippedByStatus++;
        return true;
    }
    if (scan.useStatus && line.status == -3) {
        PrintNoRepeat("Case skipped; aborted previously", "");
        scan.skippedByStatus++;
        return true;
    }
    if (line.code != scan.failedCode || line.invariant != scan.failedInvariant)
        return false;
    skipFailedTheory(scan, line);
    return true;
}


bool settingsOfLineSearch(const ScanFiles& scan) {
    return scan.useStatus && recordBesideResults(scan.record.inForce->search(), scan.results);
}

// The lines of a ".models" input are the candidates of the search its record describes. Without a
// record (lines written by hand) the scan's own settings are recorded for them, and it says so.
bool inputOfTheseSettings(const ScanFiles& scan, const ModelLine& line) {
    const std::string record = genericsettings::recordFileOf(scan.results);
    // One that cannot be read cannot be told to be no search's: the lines are refused.
    if (settingsOfLineSearch(scan) ||
        (checkDir(record.c_str()) != -1 && !filesettings::SettingsRecord::ofFile(record)))
        return linesOfRecordedSearch(scan.input, scan.results, line, *scan.record.inForce,
                                     "ModelScan");
    if (!scan.resultsCompared && checkDir(record.c_str()) == -1)
        Print("No record of the settings of a search that found the lines of %s (%s is "
              "missing): they are scanned under this scan's settings, which are recorded for "
              "them\n",
              scan.input.c_str(), record.c_str());
    return true;
}

// Whether the record of a ".models" input's results, which is not the record of the line's search,
// names other settings than those in force for the line, but for those that the line's own
// record, or its invariant, decides: the results of lines of several searches hold each search's,
// which are none of the others'. Lines without any record, of an input of one invariant, are held
// against it whole.
bool ownResultsOfOtherSettings(const std::string& results, const RecordInForce& inForce,
                               bool severalInvariants) {
    using namespace filesettings;
    const std::optional<SettingsRecord> recorded =
        SettingsRecord::ofFile(genericsettings::recordFileOf(results));
    if (!recorded)
        return true;
    std::vector<RecordDifference> differ =
        differences(Files::TadpoleScan, *recorded, SettingsRecord::current(Files::TadpoleScan));
    const RecordedSearch& search = inForce.search();
    std::erase_if(differ, [&](const RecordDifference& d) {
        const std::string& name = d.wanted.name;
        return !d.unknown && (search.recorded || severalInvariants) &&
               (readFromInvariant(name) || search.value(name));
    });
    return !differ.empty();
}

// Whether the lines of a file are of more than one theory or invariant.
bool ofSeveralInvariants(const std::string& file) {
    ModelLineReader reader(file, nullptr);
    std::optional<std::pair<int, int>> first;
    for (ModelLine line; reader.next(line);) {
        const std::pair<int, int> theory{line.code, line.invariant};
        if (line.nr == -1)
            continue;
        if (first && *first != theory)
            return true;
        first = theory;
    }
    return false;
}

// The line's record is the ".mipf_data" of the input's name: the input is its search's lines.
bool lineOfInputsSearch(const ScanFiles& scan) {
    const char* own = changeExtension(scan.input.c_str(), "models", "mipf_data");
    return own && scan.record.inForce->search().record == own;
}

// The record of the results of a ".models" input whose lines have no search's record there: the
// scan's settings and the search's now, marked as the scan's own, so that no later reader takes
// it for the record of a search of its lines. The error of the write, 0 when it went in.
int recordOwnResults(const std::string& results) {
    using namespace filesettings;
    SettingsRecord own = SettingsRecord::current(Files::TadpoleScan);
    const SettingsRecord search = SettingsRecord::current(Files::GenericSearch);
    for (const RecordEntry& e : search.entries())
        if (!own.find(e.name))
            own.add(e);
    own.add({ScanOwnRecordEntry, "scan tadpoles, for its results alone (no search's record)"});
    return replaceWhole(genericsettings::recordFileOf(results), own.lines());
}

// The results file and the ".none" beside it moved aside when they were made under other
// settings than the scan's, and the scan's recorded for the results it writes; false when the
// input is refused, a file could not be moved (reported) or the record could not be written
// (noted in the scan).
bool scanSettingsTaken(ScanFiles& scan, const std::string& results, const ModelLine& line) {
    using genericsettings::Resume;
    const bool ownResults = scan.useStatus && results == scan.results;
    if (ownResults && !inputOfTheseSettings(scan, line))
        return false;
    const std::string record = genericsettings::recordFileOf(results);
    // The scan's own record of the results of lines of several searches stays as the first of
    // them left it: it is held against what the scan itself decides, and each line is read under
    // its own search's record.
    if (ownResults && !settingsOfLineSearch(scan) && checkDir(record.c_str()) == 1 &&
        !ownResultsOfOtherSettings(results, *scan.record.inForce, scan.severalInvariants)) {
        scan.resultsCompared = true;
        noteRecord(scan, results);
        return true;
    }
    std::vector<std::string> files = {genericsettings::resultsBase(results) + ".none"};
    if (!ownResults || scan.resultsBefore)
        files.push_back(results);
    const Resume resume = genericsettings::setAsideOtherSettings(filesettings::Files::TadpoleScan,
                                                                 results, files, "run");
    if (resume == Resume::Failed)
        return false;
    if (ownResults)
        scan.resultsCompared = true;
    // The search's settings are the scan's to record only where there is no record: one that
    // does not name a setting keeps it unnamed, so that the next search moves the lines aside
    // rather than take them for its own.
    const std::optional<filesettings::Files> search =
        checkDir(record.c_str()) == -1
            ? std::optional<filesettings::Files>(filesettings::Files::GenericSearch)
            : std::nullopt;
    const int error =
        ownResults && search && !lineOfInputsSearch(scan)
            ? recordOwnResults(results)
            : genericsettings::recordSettings(filesettings::Files::TadpoleScan, results, search);
    if (error == 0)
        noteRecord(scan, results);
    return scan.written(record, error);
}

// Claimed: another process holds the run of the line's invariant.
enum class LineTheory { Ready, Skip, Stop, Stopped, Claimed };

// The cases of the results file read into the model memory of the line's invariant, current
// when built is true; Skip when the memory cannot be prepared or the line is among those cases.
LineTheory readLineMemory(ScanFiles& scan, const ModelLine& line, bool built) {
    scan.memoryRead = true;
    // The cases analysed are those of the file the results go to.
    const std::string memory =
        scan.useStatus ? scan.results : getCurrentOutputFileName(".analysed");
    if (built)
        if (const ClaimState claim = claimResults(scan, memory); claim != ClaimState::Held) {
            Built.invariant = -1;
            return claim == ClaimState::Taken ? LineTheory::Claimed : LineTheory::Stop;
        }
    // A memory refused before it reads its file would keep the cases of the previous invariant.
    forgetAnalysedCases();
    // Results, or a ".none", of other settings are no answer for this scan's lines.
    if (built && !scanSettingsTaken(scan, memory, line)) {
        Built.invariant = -1;
        return LineTheory::Stop;
    }
    const bool ready = built && initGenericSearchMemory(200000, memory.c_str()) != 0;
    // A stop in the middle leaves the invariant half made: built again by the resumed scan,
    // and not taken for one that cannot be built.
    if (stopSignal) {
        Built.invariant = -1;
        return LineTheory::Stopped;
    }
    if (!ready) {
        scan.failedCode = line.code;
        scan.failedInvariant = line.invariant;
        scan.failedAbsent = !built;
        Built.invariant = -1;
        // The lines of the theory left from here on are left for good when it was complete.
        if (built && checkDir(memory.c_str()) == 1 && resultsFileComplete(memory))
            scan.completeResults = memory;
        // A complete results file was read before it refused: its lines are analysed.
        if (built && line.analysed()) {
            scan.analysedBefore++;
            if (!scan.useStatus)
                scan.results = memory;
        } else {
            skipFailedTheory(scan, line);
        }
        return LineTheory::Skip;
    }
    Built.invariant = line.invariant;
    if (!scan.useStatus)
        scan.results = getCurrentOutputFileName(".analysed");
    // The file the memory has just read is the one the results go on in.
    scan.resultsAsLeft.clear();
    noteResults(scan);
    noteRecord(scan, memory);
    if (scan.useStatus && !writeHeldRefusals(scan))
        return LineTheory::Skip;
    // The memory has just read the cases an incomplete ".analysed" lists.
    if (!line.analysed())
        return LineTheory::Ready;
    scan.analysedBefore++;
    return LineTheory::Skip;
}

// The lines of a number that names here another invariant than the record of their search are
// not this invariant's: the scan ends at the first, which it leaves unanalysed. False after the
// refusal.
bool invariantAsRecorded(const ScanFiles& scan, const ModelLine& line) {
    const RecordedSearch& record = scan.record.inForce->search();
    const std::string other = builtOtherThanRecorded(record, line.code, line.invariant);
    if (other.empty())
        return true;
    reportNotDone(scan.handled > 0 ? "Scan not completed" : "Nothing scanned", "ModelScan", 36,
                  other + ": the lines of invariant " + std::to_string(line.invariant) +
                      " are not this one's; the scan of " + scan.input + " stopped at model " +
                      std::to_string(line.nr) + ", which is not analysed; to scan them, build " +
                      "the invariant as the last record of " + record.record +
                      " does (its lines, with \"search generic_sm\" in place of "
                      "\"spectrum_action\"): that search goes on with them");
    return false;
}

// The line's bulk invariant built under its record, with the cases of the results file read;
// Skip when it cannot be or when the line is among those cases.
LineTheory buildLineInvariant(ScanFiles& scan, const ModelLine& line) {
    Print("Building MIPF %d\n", line.invariant);
    RecordInForce& record = *scan.record.inForce;
    collectAsRecorded(line.code, record);
    // An invariant that is not there would leave the models to the previous one.
    std::string untold;
    const RecordedSelection selected = selectRecordedInvariant(line.invariant, record, &untold);
    if (selected == RecordedSelection::Untold) {
        Built.invariant = -1;
        reportNotDone(scan.handled > 0 ? "Scan not completed" : "Nothing scanned", "ModelScan", 38,
                      untold + "; the scan of " + scan.input + " stopped at model " +
                          std::to_string(line.nr) + ", which is not analysed");
        return LineTheory::Stop;
    }
    const bool built = selected == RecordedSelection::Selected;
    if (built)
        listOrientifoldsAsRecorded(record.search());
    // The record of settings beside a ".models" input, compared once the invariant is built,
    // names what differs; without one, the search's record of the invariant is all there is.
    if (built && !stopSignal && !settingsOfLineSearch(scan) && !invariantAsRecorded(scan, line)) {
        Built.invariant = -1;
        return LineTheory::Stop;
    }
    // Stopped in the set-up of its labels, nothing more of the line is made.
    if (built && initializeOpenString() != 0 && stopSignal) {
        Built.invariant = -1;
        return LineTheory::Stopped;
    }
    return readLineMemory(scan, line, built);
}

// The invariant an earlier scan built, still current, taken again as a new process would build
// it: collected again where the record in force names other switches or values of the theory, and
// with the cases its results file lists now (cut, removed or written by another process since).
LineTheory takeBuiltInvariant(ScanFiles& scan, const ModelLine& line) {
    if (!scan.record.inForce->collectedAsRecorded())
        return buildLineInvariant(scan, line);
    sayHowRecorded(scan.record.inForce->search());
    scan.record.inForce->putOnSelection();
    listOrientifoldsAsRecorded(scan.record.inForce->search());
    if (!settingsOfLineSearch(scan) && !invariantAsRecorded(scan, line)) {
        Built.invariant = -1;
        return LineTheory::Stop;
    }
    return readLineMemory(scan, line, true);
}

// The tensor product and invariant the line names made current, when the scan generates them;
// Stop ends the scan.
LineTheory buildLineTheory(ScanFiles& scan, const ModelLine& line) {
    // The candidates of an invariant without a number, which a scan cannot build, are kept for
    // the search of that invariant (its record rebuilds it by its matrix), which scans them.
    if (line.invariant == -1 && line.code >= 0) {
        Print("Model %d of %s is of an invariant without a number (-1), which a scan cannot "
              "build; the line is kept for a later scan\n",
              line.nr, scan.input.c_str());
        scan.leftOut++;
        scan.unnumbered++;
        return LineTheory::Skip;
    }
    if (!modelLineNamesTheory(line, "ModelScan")) {
        recordRefusal(scan, line);
        return LineTheory::Skip;
    }
    // Also when the code was built before: the theory built since is no longer it.
    if (getSusySearch() == 0) {
        Alert("ModelScan", 0, 112311,
              "Model re-generation for non-supersymmetric spectra not yet built in");
        return LineTheory::Stop;
    }
    const bool built = recordedProductOfLine(scan.record, Built, line, scan.input, [&] {
        return BuildCY(line.code, *scan.record.inForce) == 1;
    });
    if (stopSignal)
        return LineTheory::Stopped;
    if (!built)
        return LineTheory::Stop;
    if (line.invariant != Built.invariant)
        return buildLineInvariant(scan, line);
    if (!scan.memoryRead)
        return takeBuiltInvariant(scan, line);
    return LineTheory::Ready;
}

// The line solved and its result written, with the solutions it found; false when a stop cut it
// short, which leaves no trace of it.
bool scanLine(ScanFiles& scan, const ModelLine& line) {
    nameResultsFile(scan);
    const bool fits = modelLineFitsTheory(line, "ModelScan");
    setSolvedCandidate(line.candidate());
    const int rc = fits && !stopSignal ? solver(line) : RefusedStatus;
    flushOutput();
    std::fflush(stdout);
    if (rc == TadpoleSolveStopped || stopSignal) {
        dropHeldSolutions();
        return false;
    }
    // Nor the solutions of a line whose result cannot go in.
    if (!resultsInPlace(scan)) {
        dropHeldSolutions();
        return true;
    }
    // The solutions go in before the result that names the line analysed: a line whose result
    // could not be written is solved again by a rerun, its solutions taken back, and those of a
    // process that ended between the two writes are dropped by the rerun.
    std::string blocks;
    const int error = writeHeldSolutions(scan.results, &blocks);
    // Stopped while another process held a model data file: the line is left as a stop within
    // its solving leaves it.
    if (error == EINTR && stopSignal)
        return false;
    if (!scan.written(blocks, error))
        return true;
    if (!resultWritten(scan, line, rc)) {
        takeBackHeldSolutions();
        return true;
    }
    scan.handled++;
    return true;
}

// The cases the results file lists of lines the input does not hold: those of the candidates
// after a lower candidate limit, or of lines scanned from another file.
int casesBeyondInput(const std::string& input, const std::string& results) {
    using Key = std::array<int, ModelLine::KeySize>;
    const auto keyOf = [](const ModelLine& line) {
        Key k;
        line.key(k.data());
        return k;
    };
    std::set<Key> held, beyond;
    ModelLineReader lines(input, nullptr);
    for (ModelLine line; lines.next(line);)
        if (line.nr != -1)
            held.insert(keyOf(line));
    ModelLineReader listed(results, nullptr);
    for (ModelLine line; listed.next(line);)
        if (line.nr != -1 && !held.count(keyOf(line)))
            beyond.insert(keyOf(line));
    return static_cast<int>(beyond.size());
}

void reportAnalysedBefore(ScanFiles& scan, const char* filename) {
    // A line written by hand to be scanned ends in 0: -1 and -3 are the verdicts of a scan.
    if (scan.skippedByStatus > 0)
        Print("%d line%s of %s skipped by %s status (-1: no solution, -3: aborted); a line to be "
              "scanned has the status 0\n",
              scan.skippedByStatus, scan.skippedByStatus == 1 ? "" : "s", filename,
              scan.skippedByStatus == 1 ? "its" : "their");
    if (scan.analysedBefore == 0)
        return;
    // The invariant was built by an earlier scan in this process: its results file is the one
    // whose cases were found.
    nameResultsFile(scan);
    const bool one = scan.analysedBefore == 1;
    std::string beside;
    if (const int beyond = casesBeyondInput(scan.input, scan.results); beyond > 0)
        beside = ", which holds the results of " + std::to_string(beyond) + " other candidate" +
                 (beyond == 1 ? "" : "s") + " as well";
    Print("%d line%s of %s %s analysed before (listed in %s%s)%s\n", scan.analysedBefore,
          one ? "" : "s", filename, one ? "was" : "were", scan.results.c_str(), beside.c_str(),
          scan.handled == 0 && scan.leftOut == 0 ? "; nothing left to do" : "");
}

// The lines of an input that wait for their invariant's turn, in the order of their
// invariants' first lines and, for each invariant, in their own order.
class LinesByInvariant {
public:
    // A line kept, with its number in the input.
    struct Held {
        int number;
        std::array<int, 13> values;
        std::string spectrum;
        // The line into l; its number.
        int into(ModelLine& l) const {
            l.nr = values[0];
            l.code = values[1];
            l.invariant = values[2];
            l.ori = values[3];
            std::copy(values.begin() + 4, values.begin() + 8, l.labels);
            std::copy(values.begin() + 8, values.begin() + 12, l.mults);
            l.status = values[12];
            l.spectrum[spectrum.copy(l.spectrum, sizeof l.spectrum - 1)] = '\0';
            return number;
        }
    };
    // False for a line of the first line's invariant, scanned at once; else kept.
    bool keep(const ModelLine& l, int number) {
        const std::pair<int, int> theory{l.code, l.invariant};
        if (!first_)
            first_ = theory;
        if (theory == *first_)
            return false;
        const auto [at, added] = place_.try_emplace(theory, groups_.size());
        if (added)
            groups_.emplace_back();
        groups_[at->second].push_back(
            {number,
             {l.nr, l.code, l.invariant, l.ori, l.labels[0], l.labels[1], l.labels[2], l.labels[3],
              l.mults[0], l.mults[1], l.mults[2], l.mults[3], l.status},
             l.spectrum});
        return true;
    }
    const std::vector<std::vector<Held>>& groups() const { return groups_; }

private:
    std::optional<std::pair<int, int>> first_;
    std::map<std::pair<int, int>, std::size_t> place_;
    std::vector<std::vector<Held>> groups_;
};

} // namespace

bool inputGone(const ScanOutcome& outcome) {
    return checkDir(outcome.input.c_str()) == -1;
}

void reportStoppedScan(const ScanOutcome& outcome, const char* command, const std::string& resume) {
    announceCommandStop(command);
    if (outcome.completedBefore) {
        Print("The scan of %s stopped while it built the theory of its last line; its results are "
              "complete in %s\nTo go on, %s\n",
              outcome.input.c_str(), outcome.results.c_str(), resume.c_str());
        return;
    }
    if (inputGone(outcome)) {
        Print("The scan of %s stopped, and the file was removed while the scan ran: nothing is "
              "left to resume from\n",
              outcome.input.c_str());
        return;
    }
    if (outcome.line > 0)
        Print("The scan of %s stopped at line %d (model %d), which is not analysed yet",
              outcome.input.c_str(), outcome.line, outcome.model);
    else
        Print("The scan of %s stopped while it built the theory its lines need, before it read "
              "which are analysed",
              outcome.input.c_str());
    if (!outcome.results.empty())
        Print("; the lines analysed are in %s", outcome.results.c_str());
    Print("\nTo resume, %s\n", resume.c_str());
}

std::string completedResultsOf(const std::string& input) {
    const char* renamed = changeExtension(input.c_str(), "models", "analysed");
    if (!renamed || standingAt(input).kind != FileStanding::Absent)
        return "";
    const std::string results = renamed;
    return resultsFileComplete(results) ? results : "";
}

namespace {

// The settings of the user's that reach a scan's results, recorded beside them with other values
// than those now. Only those known before anything is built are held against the record: the
// switches an invariant is collected with are its own, and the requirements and the primary
// selection do not reach the product a scan builds. A setting the record does not name (an
// earlier version's record) cannot be told, and is not held against it.
std::vector<filesettings::RecordDifference> otherScanSettings(const std::string& results) {
    using namespace filesettings;
    const std::optional<SettingsRecord> recorded =
        SettingsRecord::ofFile(genericsettings::recordFileOf(results));
    if (!recorded)
        return {};
    std::vector<RecordDifference> differ =
        differences(Files::TadpoleScan, *recorded, SettingsRecord::current(Files::TadpoleScan));
    std::erase_if(differ, [](const RecordDifference& d) {
        const Setting* setting = findSetting(Files::TadpoleScan, d.wanted.name);
        return d.unknown || !setting || setting->controls.empty() ||
               readFromInvariant(d.wanted.name);
    });
    return differ;
}

// What a scan of the lines leaves current: the product and invariant of the last line it reads,
// under its record (in force in `held`), after which what follows in a job is named (its "finish"
// among them). A line that names none leaves what is current. False after a stop.
bool lastTheoryBuilt(const ModelLine& line, const std::string& input, LineRecord& held) {
    Built.forgetStale();
    const ScanCleanup cleanup;
    if (line.code < 0 || line.invariant < 0 || !isMinimalTensorCode(line.code) ||
        getSusySearch() == 0)
        return true;
    const bool product = recordedProductOfLine(held, Built, line, input, [&] {
        return BuildCY(line.code, *held.inForce) == 1;
    });
    if (!product || stopSignal)
        return !stopSignal;
    if (line.invariant != Built.invariant || !held.inForce->collectedAsRecorded()) {
        Print("Building MIPF %d\n", line.invariant);
        collectAsRecorded(line.code, *held.inForce);
        std::string untold;
        const bool built = selectRecordedInvariant(line.invariant, *held.inForce, &untold) ==
                           RecordedSelection::Selected;
        if (!untold.empty())
            Print("%s\n", untold.c_str());
        if (built) {
            listOrientifoldsAsRecorded(held.inForce->search());
            initializeOpenString();
        }
        Built.invariant = built && !stopSignal ? line.invariant : -1;
    }
    return !stopSignal;
}

// A job run again, whole or after a kill, finds the input of a scan it completed gone: its results
// say what was done, as a rerun's do when every line was analysed before. False when they are
// not complete: the input is missing.
bool completedBefore(const char* filename, std::optional<int> model, int generate_model,
                     ScanOutcome& outcome) {
    const std::string results = completedResultsOf(convertFileName(filename));
    if (results.empty())
        return false;
    outcome.results = results;
    int lines = 0;
    ModelLine last;
    {
        ModelLineReader reader(results, "ModelScan");
        for (ModelLine line; reader.next(line);)
            if (line.nr != -1 && (!model || line.nr == *model)) {
                lines++;
                last = line;
            }
    }
    // The results are held against their record with the record of their search in force, as
    // the scan that completed them had it.
    LineRecord held;
    if (lines > 0)
        if (std::optional<RecordedSearch> own =
                ownRecordedSearch(last.invariant, convertFileName(filename));
            own && own->recorded) {
            held.inForce = std::make_unique<RecordInForce>(std::move(*own));
            held.code = last.code;
            held.invariant = last.invariant;
            Built.forgetBuiltUnderOthers();
        }
    // Results of other settings are not what this scan was asked for, and their lines are not
    // there to scan again.
    if (const auto differ = otherScanSettings(results); !differ.empty()) {
        outcome.status = ScanOutcome::Partial;
        reportNotDone(
            "Nothing scanned", "ModelScan", 35,
            filesettings::differenceStatement(genericsettings::recordFileOf(results), "scan",
                                              "this scan", differ) +
                ": " + filename + ", which a scan that completes " + results +
                " removes, is not there to scan with these settings; nothing is scanned\nTo scan "
                "its lines with these settings, write them to " +
                filename + " again (the lines of " + results +
                " with the status 0, and its end line)");
        return true;
    }
    const std::string of = model ? "model " + std::to_string(*model) + " of " : "";
    const std::string listed =
        results + ", which is complete: a scan that completes it removes " + filename;
    if (model && lines == 0) {
        outcome.status = ScanOutcome::Partial;
        reportNotDone("Nothing scanned", "ModelScan", 34,
                      "No line of " + std::string(filename) + " is of model " +
                          std::to_string(*model) + " (its lines are listed in " + listed +
                          "); nothing is scanned");
        return true;
    }
    outcome.status = model ? ScanOutcome::Partial : ScanOutcome::Complete;
    Print("%d line%s of %s%s %s analysed before (listed in %s); nothing left to do\n", lines,
          lines == 1 ? "" : "s", of.c_str(), filename, lines == 1 ? "was" : "were", listed.c_str());
    outcome.completedBefore = true;
    if (generate_model == 1 && lines > 0 &&
        !lastTheoryBuilt(last, convertFileName(filename), held))
        outcome.status = ScanOutcome::Stopped;
    return true;
}

} // namespace

ScanOutcome ModelScan(const char* filename, std::optional<int> model, int generate_model) {
    // Whatever the record puts in force is the reader's own: the user's state comes back.
    const ScanStateGuard keptState;
    // Its products are supersymmetric, collected without the outer automorphisms of their factors
    // (as BuildCY builds them), also a product built before and taken again.
    setIgnoreOuterAutomorphisms(1);
    // The user's orientifold and boundary selection stand after the candidates' own.
    const KeptBoundarySelection keptSelection;
    const KeptOrientifold keptOrientifold;
    ScanOutcome outcome;
    outcome.input = filename;
    // A background run that a failure of the scan ends says what became of it, not that a line
    // was wrong: refused before its first line, or cut short.
    const NamedBackgroundEnd refused("Nothing scanned");
    // Each line is scanned only after a look for a stop.
    ModelLineReader reader(convertFileName(filename), "ModelScan", false);
    if (!model)
        Print("Scanning file %s\n", filename);
    else
        Print("Scanning file %s for models of type %d\n", filename, *model);
    if (!reader.opened()) {
        if (completedBefore(filename, model, generate_model, outcome))
            return outcome;
        Alert("ModelScan", 0, 100306, "Could not open input file %s (%s)\n", filename,
              reader.why().c_str());
        return outcome;
    }
    // The invariant's claim, which the scan of a ".models" takes next, is named with the input's
    // when either refuses the scan.
    std::vector<ClaimAhead> claims = {{convertFileName(filename)}};
    if (const char* invariant = changeExtension(claims[0].name.c_str(), "models", "mipf_data");
        invariant && generate_model == 1)
        claims.push_back({invariant});
    const ClaimsAhead ahead(std::move(claims));
    // Two scans of one file would solve its lines twice and write each result twice.
    const RunClaim claim(convertFileName(filename), false);
    if (claim.taken()) {
        reportNotDone("Nothing scanned", "ModelScan", 19,
                      "Another process is scanning " + std::string(filename) +
                          "; it is left to that one" +
                          refusingClaimsText({convertFileName(filename)}));
        return outcome;
    }
    if (!claim.free()) {
        claim.reportFailure("Nothing scanned", "ModelScan", 25);
        return outcome;
    }
    ScanFiles scan;
    scan.input = convertFileName(filename);
    const char* renamed = changeExtension(convertFileName(filename), "models", "analysed");
    scan.useStatus = renamed != nullptr;
    scan.results = scan.useStatus ? renamed : "";
    scan.resultsBefore = scan.useStatus && checkDir(scan.results.c_str()) != -1;
    if (!scan.useStatus)
        Alert("ModelScan", 4, 100218, "Status info in input file ignored");
    else
        scan.severalInvariants = ofSeveralInvariants(scan.input);
    // Found only at the first result, each result would be lost and the input removed at the end.
    if (scan.useStatus &&
        (!outputFileAppendable("ModelScan", 21, scan.results) ||
         !onlyPlainFilesAt("ModelScan", 21,
                           {genericsettings::recordFileOf(scan.results),
                            genericsettings::resultsBase(scan.results) + ".none"})))
        return outcome;
    // The generic search scans its models under its own claim of the invariant.
    if (scan.useStatus && generate_model == 1) {
        const ClaimState claim = claimResults(scan, scan.results);
        if (claim == ClaimState::Taken)
            reportNotDone("Nothing scanned", "ModelScan", 29,
                          "Another process is searching or scanning the invariant of " +
                              std::string(filename) + "; it is left to that one" +
                              refusingClaimsText({scan.takenClaim}));
        if (claim != ClaimState::Held)
            return outcome;
    }
    // The record the results were begun under counts from the start (the generic search scans its
    // models under the record it wrote).
    if (scan.useStatus)
        noteRecord(scan, scan.results);
    Built.forgetStale();
    // What an earlier command read of a results file is not taken for what it holds now: the
    // cases are read again once the first line's invariant is known.
    if (generate_model == 1)
        forgetAnalysedCases();
    ScanCleanup cleanup;
    int lastStatus = 0;
    // The lines of the model asked for (of any model), whether scanned now or before.
    int found = 0;
    ModelLine line;
    // The number of the input line at hand.
    int at = 0;
    const auto stoppedAt = [&] {
        outcome.status = ScanOutcome::Stopped;
        outcome.line = at;
        outcome.model = line.nr;
        outcome.results = scan.results;
        return outcome;
    };
    // A write that failed stops the scan at the line it was writing for.
    const auto failedAt = [&] {
        outcome.status = ScanOutcome::Failed;
        outcome.results = scan.results;
        // The input removed meanwhile (its folder, say) leaves nothing to resume from.
        const std::string input = filename;
        const std::string resume =
            inputGone(outcome)
                ? ", and " + input + " was removed while the scan ran: nothing is left to resume " +
                      "from" +
                      (scan.useStatus ? "\nTo search again, rerun the generic search of its "
                                        "invariant: it starts afresh"
                                      : "")
                : ", which is not analysed yet\n" + resumeText(scan, input);
        const std::string why = failureText(scan);
        Alert("ModelScan", 25, 120306, "%s; the scan of %s stopped at line %d (model %d)%s",
              why.c_str(), filename, at, line.nr, resume.c_str());
        return outcome;
    };
    // Another process works on the run of the line's invariant: the scan ends at the line.
    const auto claimedAt = [&] {
        const std::string input = filename;
        reportNotDone("Scan not completed", "ModelScan", 27,
                      "Another process is searching or scanning invariant " +
                          std::to_string(line.invariant) + " of " + std::to_string(line.code) +
                          "; the scan of " + input + " stopped at line " + std::to_string(at) +
                          " (model " + std::to_string(line.nr) + "), which is not analysed yet" +
                          refusingClaimsText({scan.takenClaim}) +
                          "\nTo resume, run \"scan tadpoles " + input +
                          "\" again once that process has ended");
        return outcome;
    };
    const NamedBackgroundEnd begun("Scan not completed");
    // The line at hand scanned: an outcome when the scan ends there.
    const auto scanned = [&]() -> std::optional<ScanOutcome> {
        const bool skipped = skipLine(scan, line);
        if (scan.failed())
            return failedAt();
        if (skipped)
            return std::nullopt;
        if (generate_model == 1) {
            const LineTheory theory = buildLineTheory(scan, line);
            if (scan.failed())
                return failedAt();
            // The line may be among the analysed cases, which are read only once its invariant
            // is built.
            if (theory == LineTheory::Stopped) {
                stoppedAt();
                outcome.line = outcome.model = 0;
                return outcome;
            }
            if (theory == LineTheory::Claimed)
                return claimedAt();
            if (theory == LineTheory::Stop)
                return outcome;
            if (theory == LineTheory::Skip)
                return std::nullopt;
            // An invariant built by an earlier scan is claimed here.
            nameResultsFile(scan);
            if (const ClaimState claim = claimResults(scan, scan.results);
                claim != ClaimState::Held)
                return claim == ClaimState::Taken ? claimedAt() : outcome;
        }
        const bool whole = scanLine(scan, line);
        if (scan.failed())
            return failedAt();
        if (!whole)
            return stoppedAt();
        return std::nullopt;
    };
    // The lines of the invariant of the first line are scanned as they come, those of others in
    // turn after them, each invariant's together: it is set up once, whatever the order of the
    // lines.
    LinesByInvariant later;
    while (reader.next(line)) {
        at = reader.lineNumber();
        // A stop takes effect between two lines as well as within one.
        if (stopSignal)
            return stoppedAt();
        lastStatus = line.status;
        // The end line (model number -1) is no model, a number typed or not.
        if (line.nr == -1 || (model && line.nr != *model))
            continue;
        found++;
        if (generate_model == 1 && later.keep(line, at))
            continue;
        if (const auto end = scanned())
            return *end;
    }
    for (const auto& lines : later.groups())
        for (const LinesByInvariant::Held& held : lines) {
            at = held.into(line);
            if (stopSignal)
                return stoppedAt();
            if (const auto end = scanned())
                return *end;
        }
    // Refusals still held (no line's invariant was built, or its memory not prepared) are
    // results all the same.
    if (scan.useStatus && !writeHeldRefusals(scan))
        return failedAt();
    outcome.results = scan.results;
    reportAnalysedBefore(scan, filename);
    // An input not read to its end, or a scan of one model number, leaves the rest to later
    // scans: no end line, and the input stays.
    if (!reader.readToEnd()) {
        Alert("ModelScan", 18, 120306,
              "Reading %s failed after line %d%s; the rest is left for a later scan", filename,
              reader.lineNumber(), reader.why().empty() ? "" : (": it " + reader.why()).c_str());
        outcome.status = ScanOutcome::Partial;
        return outcome;
    }
    // A job whose command names a model no line is of (a typo, a number of another database), or
    // a file without a model line (empty, as a crash or a full disk may leave it), got nothing of
    // what it asked for; a complete ".models" of no line is a search's, and is completed.
    if (found == 0 && (model || !reader.endsWithEndLine())) {
        outcome.status = ScanOutcome::Partial;
        reportNotDone("Nothing scanned", "ModelScan", 33,
                      model ? "No line of " + std::string(filename) + " is of model " +
                                  std::to_string(*model) + "; nothing is scanned"
                            : std::string(filename) +
                                  " holds no model line (it is empty, cut short, or "
                                  "still being written); nothing is scanned");
        return outcome;
    }
    if (model) {
        outcome.status = ScanOutcome::Partial;
        return outcome;
    }
    if (scan.leftOut > 0) {
        outcome.status = ScanOutcome::Partial;
        const bool one = scan.leftOut == 1;
        const std::string lines =
            std::to_string(scan.leftOut) + (one ? " line" : " lines") + " of " + filename;
        // A later scan would find the same complete results: the way on is the user's.
        if (scan.unnumbered > 0) {
            const std::string which =
                one ? "it is" : scan.unnumbered == scan.leftOut
                                    ? "they are"
                                    : std::to_string(scan.unnumbered) + " of them are";
            reportNotDone("Scan not completed", "ModelScan", 37,
                          lines + " could not be scanned: " + which +
                              " of an invariant without a number (-1), which a scan cannot "
                              "build; the input keeps " +
                              (one ? "it" : "them") + "\nTo scan " + (one ? "it" : "them") +
                              ", build the invariant as the last record of " +
                              invariantRecordOf(scan.input) +
                              " does (by its matrix), and run \"search generic_sm\" there: it "
                              "scans " +
                              (one ? "it" : "them"));
        }
        else if (!scan.completeResults.empty())
            reportNotDone("Scan not completed", "ModelScan", 24,
                          lines + " could not be scanned: " + scan.completeResults +
                              ", the results of " + (one ? "its" : "their") +
                              " invariant, is complete, and no scan goes on in it\nTo scan " +
                              (one ? "it" : "them") + ", move " + scan.completeResults +
                              " aside or remove it, and scan " + filename + " again");
        else
            reportNotDone("Scan not completed", "ModelScan", 24,
                          lines + " could not be scanned (no model memory for " +
                              (one ? "its" : "their") + " invariant); " +
                              (one ? "it is" : "they are") + " kept for a later scan");
        return outcome;
    }
    // A ".models" file without its end line was cut short or is still being numbered: completing
    // its results and removing it would lose the candidates it does not hold yet.
    if (scan.useStatus && !reader.endsWithEndLine()) {
        Alert("ModelScan", 20, 100215,
              "%s does not end with its end line (cut short, or still being written); it is kept "
              "and %s is not completed",
              filename, scan.results.c_str());
        outcome.status = ScanOutcome::Partial;
        return outcome;
    }
    // The results of a plain file go to the ".analysed" of the lines' invariant, whose candidates
    // are those of its ".models": completed from here, the ones the file does not hold would never
    // be solved.
    if (!scan.useStatus) {
        outcome.status = ScanOutcome::Complete;
        return outcome;
    }
    // The end line says the file is whole: not of one that is no longer the scan's.
    if (!resultsInPlace(scan)) {
        outcome.status = ScanOutcome::Failed;
        Alert("ModelScan", 31, 120306,
              "%s; the scan of %s ends without its end line, and %s is kept\n%s",
              failureText(scan).c_str(), filename, filename, resumeText(scan, filename).c_str());
        return outcome;
    }
    if (const int error = appendEndLine(scan.results, lastStatus)) {
        outcome.status = ScanOutcome::Failed;
        Alert("ModelScan", 26, 120306,
              "%s; the scan of %s is not completed, and %s is kept\nTo resume, run \"scan "
              "tadpoles %s\" again: it completes the results",
              writeFailureText(scan.results, error).c_str(), filename, filename, filename);
        return outcome;
    }
    // Its results complete, the input goes while it is still this scan's.
    removeOwnFile(filename);
    outcome.status = ScanOutcome::Complete;
    return outcome;
}
