#include "commands/CommandsScans.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/FilesInPlace.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "commands/CommandsInternal.h"
#include "interpreter/Interpreter.h"
#include "modular/Invariants.h"
#include "modular/KeptSearchSettings.h"
#include "modular/ModularFileNames.h"
#include "search/FileSettings.h"
#include "search/ModelScan.h"
#include "string/StringTheory.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

using commands::intArgument;
using commands::textArgument;

namespace {

// Distinct rows told apart by their first idsize entries, each with a count, in order of first
// appearance.
struct ScanCollection {
    int size = 10;
    int idsize = 8;
    struct Row {
        std::vector<int> data;
        int count;
    };
    std::vector<Row> rows;

    void reset(int n, int id) {
        size = n;
        idsize = id;
        rows.clear();
    }
    // True when the row was new.
    bool add(const std::vector<int>& data, int count) {
        for (Row& r : rows)
            if (std::equal(r.data.begin(), r.data.begin() + idsize, data.begin())) {
                r.count += count;
                return false;
            }
        rows.push_back({std::vector<int>(data.begin(), data.begin() + size), count});
        return true;
    }
    // One count of the row taken back; a row left without any goes.
    void remove(const std::vector<int>& data) {
        for (auto r = rows.begin(); r != rows.end(); ++r)
            if (std::equal(r->data.begin(), r->data.begin() + idsize, data.begin())) {
                if (--r->count == 0)
                    rows.erase(r);
                return;
            }
    }
};

ScanCollection Spectra_0;
ScanCollection Spectra2_0;
long accountCalls = 0;

constexpr int LineInts = 13;

// The scan under way: its data file and what that holds from the run it resumes (the invariants it
// does not record), the command that resumes it, and whether one of its writes failed.
struct ScanRun {
    bool running = false;
    std::string file;
    int mode = 0;
    int store = 0;
    bool resumed = false;
    HodgeResume resume;
    // The highest label the loop met: once it has gone through, no invariant has a higher one.
    int highestMet = -1;
    // The number of subgroups, once the loop has listed them; -1 before.
    int subgroups = -1;
    std::string command;
    bool writeFailed = false;
    // Its files as it began, resumed or last wrote them.
    FilesInPlace files;
};
ScanRun Scan;

std::string dataSuffix(int mode) {
    return mode == 1 ? ".mipf_data" : ".hodge";
}

std::string currentName() {
    return CurrentCY.empty() ? "X" : CurrentCY;
}

std::string dataFileOf(int mode) {
    return outputDirFile(currentName() + dataSuffix(mode));
}

// A failed write ends the scan; what the files hold is whole, so running it again resumes it.
bool written(const std::string& file, int error) {
    if (error == 0)
        return true;
    Scan.writeFailed = true;
    if (Scan.running)
        Alert("HodgeScan", 1, 120306,
              "%s; the scan stopped\nTo resume, run \"%s\" again: it goes on after the last "
              "invariant in the data file",
              writeFailureText(file, error).c_str(), Scan.command.c_str());
    else
        Alert("COM_store_heterotic", 2, 120306, "%s; the invariant is not recorded",
              writeFailureText(file, error).c_str());
    return false;
}

// Before each write of a scan: a file of it removed, renamed or replaced since (a user's "rm" or
// "mv", or another process) stops it, so that it neither makes the file anew with the invariants
// from there on nor marks anything complete.
bool filesInPlace() {
    if (!Scan.running)
        return true;
    if (Scan.writeFailed)
        return false;
    const std::optional<FilesInPlace::Change> change = Scan.files.firstChange();
    if (!change)
        return true;
    Scan.writeFailed = true;
    Alert("HodgeScan", 5, 120306,
          "%s while the scan ran; the scan stopped and marks nothing complete",
          change->statement().c_str());
    return false;
}

// The file as the scan's own write left it; true.
bool noted(const std::string& file) {
    if (Scan.running)
        Scan.files.note(convertFileName(file.c_str()));
    return true;
}

std::string summaryText(const ScanCollection& C, int entries) {
    std::string text;
    char part[100];
    std::vector<bool> done(C.rows.size(), false);
    for (std::size_t k = 1; k <= C.rows.size(); k++) {
        std::size_t best = C.rows.size();
        for (std::size_t r = 0; r < C.rows.size(); r++) {
            if (done[r])
                continue;
            if (best == C.rows.size() ||
                compareHodgeVec(C.idsize, C.rows[r].data.data(), C.rows[best].data.data()) == 1)
                best = r;
        }
        done[best] = true;
        std::snprintf(part, sizeof part, "   nr. %3zu [found as nr. %3zu]:      %6d x   (", k,
                      best + 1, C.rows[best].count);
        text += part;
        for (int e = 0; e < entries; e++) {
            if (e > 0)
                text += ',';
            text += std::to_string(C.rows[best].data[static_cast<std::size_t>(e)]);
        }
        text += ")\n";
    }
    return text;
}

bool writeSummary(const std::string& file, const ScanCollection& C, int entries) {
    return filesInPlace() && written(file, replaceWhole(file, summaryText(C, entries))) &&
           noted(file);
}

bool writeHodgeSummary(const std::string& dataFile) {
    return writeSummary(dataFile + "_summary", Spectra_0, Spectra_0.idsize);
}

bool writeRestrictedHodgeSummary(const std::string& dataFile) {
    Spectra2_0.reset(11, 8);
    for (const ScanCollection::Row& r : Spectra_0.rows)
        Spectra2_0.add(r.data, r.count);
    return writeSummary(dataFile + "_summary_hodge", Spectra2_0, 8);
}

bool writeSummaries(const std::string& dataFile, int mode) {
    return writeHodgeSummary(dataFile) && (mode != 1 || writeRestrictedHodgeSummary(dataFile));
}

std::string dataLine(const std::vector<int>& x, int mipf, int subgroup, const std::string& name) {
    char text[200];
    std::snprintf(text, sizeof text, "%5d %5d %5d %5d %5d %3d %3d %6d     %8d %2d %2d     %2d %4d ",
                  x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], mipf,
                  subgroup);
    return text + name + "\n";
}

bool appendLine(const std::string& file, const std::string& line) {
    return filesInPlace() && written(file, appendWhole(file, line)) && noted(file);
}

// "Autostore" as the scan found it, whichever way the scan ends (also by the answer "Stop" to a
// question).
class AutostoreGuard {
public:
    explicit AutostoreGuard(int value) : saved(commands::AutoStore ? *commands::AutoStore : 0) {
        if (commands::AutoStore)
            *commands::AutoStore = value;
    }
    ~AutostoreGuard() { restore(); }
    AutostoreGuard(const AutostoreGuard&) = delete;
    AutostoreGuard& operator=(const AutostoreGuard&) = delete;

private:
    void restore() const {
        if (commands::AutoStore)
            *commands::AutoStore = saved;
    }
    int saved;
    UndoneAtStop atStop{[this] { restore(); }};
};

void runLine(const std::string& line) {
    executeCommandLine(line.c_str());
}

std::string commandWords(int mode, int store) {
    return std::string(store ? "collect " : "scan ") + (mode == 1 ? "MIPF_data" : "hodge_numbers");
}

// The scan's state while it runs; after it, no scan, and the search's settings as the user left
// them: the subgroup start the scan resumes at, its loop command and its primary selection last
// as long as the scan, whichever way it ends.
class ScanRunGuard {
public:
    ScanRunGuard(const std::string& file, int mode, int store) {
        Scan = ScanRun{};
        Scan.running = true;
        Scan.file = file;
        Scan.mode = mode;
        Scan.store = store;
        Scan.command = commandWords(mode, store) + " " + currentName();
    }
    ~ScanRunGuard() { restore(); }
    ScanRunGuard(const ScanRunGuard&) = delete;
    ScanRunGuard& operator=(const ScanRunGuard&) = delete;

private:
    static void restore() {
        Scan.running = false;
        Scan.resume = HodgeResume{};
    }
    UndoneAtStop atStop{restore};
    KeptSearchSettings kept;
};

bool goOn(int subgroups);

// The scan's loop command records each invariant; it is set apart from the user's, which
// stays for the searches after the scan. Where a resumed scan goes on is known once the loop has
// listed the subgroups.
class ScanSettings {
public:
    explicit ScanSettings(int mode) : loopCommand("account heterotic " + std::to_string(mode)) {
        setLoopCommand(loopCommand.data());
        setSubgroupsListedHook(goOn);
        // The Hodge numbers and singlets need the rows of the fields of weight one alone; the
        // invariant data count the Ishibashi labels of all fields. A selection of the user's
        // would leave rows out.
        if (mode == 0)
            runLine("set primary_selection massless;");
        else
            setPrimarySelection(nullptr);
    }
    ~ScanSettings() {
        setLoopCommand(nullptr);
        setSubgroupsListedHook(nullptr);
    }
    ScanSettings(const ScanSettings&) = delete;
    ScanSettings& operator=(const ScanSettings&) = delete;

private:
    std::string loopCommand;
};

// ---- The settings a data file was begun with ----

using filesettings::RecordDifference;
using filesettings::SettingsRecord;

// A collection labels each invariant with the number the scan meets it under, those met again
// counted; earlier versions labelled them as they stored them.
constexpr const char* CollectionNumbering = "as met, repeats counted";

filesettings::Files settingsRow(int mode) {
    return mode == 1 ? filesettings::Files::InvariantData : filesettings::Files::HodgeNumbers;
}

// Each setting that decides which invariants a run meets, the numbers it gives them or the lines
// it writes: a file resumed under other settings would hold two runs in one numbering.
SettingsRecord runSettings(int mode, int store) {
    std::vector<filesettings::RecordEntry> given = {{"Command", commandWords(mode, store)}};
    if (store)
        given.push_back({"Numbering", CollectionNumbering});
    return SettingsRecord::current(settingsRow(mode), given);
}

std::string settingsFile(const std::string& dataFile) {
    return dataFile + "_settings";
}

bool present(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(convertFileName(name.c_str()), error));
}

// The record of the settings a data file was begun with; none when there is none, or it cannot
// be read.
std::optional<SettingsRecord> recordedSettings(const std::string& dataFile) {
    return SettingsRecord::ofFile(settingsFile(dataFile));
}

std::string differenceText(const RecordDifference& d) {
    return d.wanted.name + ": " + (d.unknown ? std::string("not recorded") : d.recorded.value) +
           " (now " + d.wanted.value + ")";
}

// The files of one run, the data file first.
std::vector<std::string> runFiles(const std::string& dataFile) {
    return {dataFile, dataFile + "_summary", dataFile + "_summary_hodge", settingsFile(dataFile)};
}

// The files of a run with other settings, or with settings that cannot be told, are moved aside,
// under the first suffix "_N" free for all of them, so that they stay together; false after a
// report when one cannot be.
bool setAsideOtherRun(const std::string& dataFile, int mode, const SettingsRecord& inForce) {
    const std::optional<SettingsRecord> recorded = recordedSettings(dataFile);
    const std::vector<RecordDifference> differ =
        recorded ? filesettings::differences(settingsRow(mode), *recorded, inForce)
                 : std::vector<RecordDifference>{};
    if (recorded && differ.empty())
        return true;
    const std::vector<std::string> files = runFiles(dataFile);
    const std::string suffix = freeAsideSuffix(files);
    if (recorded) {
        Print("%s was begun with other settings; its files are moved aside with \"%s\" "
              "appended:\n",
              dataFile.c_str(), suffix.c_str());
        for (const RecordDifference& d : differ)
            Print("  %s\n", differenceText(d).c_str());
    } else {
        Print("%s has no record of the settings it was begun with (%s); its files are moved aside "
              "with \"%s\" appended\n",
              dataFile.c_str(), settingsFile(dataFile).c_str(), suffix.c_str());
    }
    // Moved only while they are still this run's: a claim taken may leave them another run's.
    for (const std::string& f : files)
        if (const std::string lost = claimRefusalAt(f); present(f) && !lost.empty()) {
            Alert("HodgeScan", 3, 120306, "%s: %s is not moved aside; nothing done", lost.c_str(),
                  convertFileName(f.c_str()));
            return false;
        }
    for (const std::string& f : files) {
        const std::string from = convertFileName(f.c_str());
        const std::string to = from + suffix;
        if (present(f) && std::rename(from.c_str(), to.c_str()) != 0) {
            Alert("HodgeScan", 2, 120306, "Could not move %s to %s (%s); nothing done",
                  from.c_str(), to.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// The record is written whole before the data file is begun.
bool recordSettings(const std::string& dataFile, const SettingsRecord& inForce) {
    const std::string file = settingsFile(dataFile);
    return written(file, replaceWhole(file, inForce.lines())) && noted(file);
}

// The files of the run as it takes them up, its claim among them: the claim gone, another process
// may take up the files as well.
void noteRunFiles(const std::string& dataFile) {
    for (const std::string& f : runFiles(dataFile))
        noted(f);
    noted(dataFile + "_claim");
}

std::string hodgeFileName(void** commands, int parnum) {
    if (parnum > 0)
        CurrentCY = textArgument(commands, 0);
    if (CurrentCY.empty())
        Alert("COM_collect_hodge", 0, 112301, "No file name provided; using \"X\" instead");
    return outputDirFile(currentName());
}

int scanResult(int failed, int parnum) {
    return failed ? 1 : -parnum;
}

int COM_scan_hodge(void** commands, int parnum) {
    return scanResult(HodgeScan(hodgeFileName(commands, parnum), 0, 0), parnum);
}

int COM_collect_hodge(void** commands, int parnum) {
    return scanResult(HodgeScan(hodgeFileName(commands, parnum), 0, 1), parnum);
}

int COM_scan_MIPFdata(void** commands, int parnum) {
    return scanResult(HodgeScan(hodgeFileName(commands, parnum), 1, 0), parnum);
}

int COM_collect_MIPFdata(void** commands, int parnum) {
    return scanResult(HodgeScan(hodgeFileName(commands, parnum), 1, 1), parnum);
}

int COM_store_heterotic(void** commands, int parnum) {
    const int mode = parnum > 0 ? intArgument(commands, 0) : 0;
    // The mode sizes the rows of the scan collection and picks the data file.
    if (mode != 0 && mode != 1) {
        Alert("COM_store_heterotic", 1, 100302, "Invalid mode %d (0 or 1)", mode);
        return 1;
    }
    const BulkInvariant* B = *getCurrentBulk();
    if (Scan.running && B->MD)
        Scan.highestMet = std::max(Scan.highestMet, B->MD->MIPF_id);
    // A resumed scan finds the invariants of the data file again: they are recorded already.
    if (Scan.running && B->MD && Scan.resume.labels.contains(B->MD->MIPF_id))
        return -parnum;
    if (!MOD_initContents()) {
        Alert("COM_store_heterotic", 0, 100302, "Initialization problem for heterotic data");
        return 1;
    }
    const int* h = getHeteroticSpectrumInfo();
    if (!h)
        return 1; // nothing to record: no string data, or the user stopped
    if (Spectra_0.size != mode + 10)
        resetScanCollection(mode);
    const int symmetric = B->symmetric == 1 ? 1 : 0;
    const std::vector<int> row = {h[1],
                                  h[2],
                                  h[0],
                                  h[4],
                                  h[5],
                                  h[6],
                                  h[7],
                                  symmetric,
                                  mode == 1 && symmetric ? B->IshibashiLabelCount : -1,
                                  B->MD->KernelSize,
                                  B->MD->Ngen};
    // Its folder gone, the name of the data file would make it again.
    if (!filesInPlace())
        return 1;
    const std::string file = dataFileOf(mode);
    if (!appendLine(file, dataLine(row, B->MD->MIPF_id, B->MD->Subgroup_id, currentName())))
        return 1;
    const bool fresh = Spectra_0.add(row, 1);
    accountCalls++;
    if ((fresh || accountCalls % 1000 == 0) && !writeSummaries(file, mode))
        return 1;
    return -parnum;
}

const CommandDefinition scanCommands[] = {
    {"collect MIPF_data", "(name)", COM_collect_MIPFdata,
     "collect topological MIPF data\n(hodge numbers, heterotic singlets and number of "
     "boundaries)\nWorks only in \"super\" mode and if the conditions\nfor a superstring "
     "interpretation are satisfied.\nMIPFs are stored and compared."},
    {"scan MIPF_data", "(name)", COM_scan_MIPFdata,
     "scan topological MIPF data\n(hodge numbers, heterotic singlets and number of "
     "boundaries)\nWorks only in \"super\" mode and if the conditions\nfor a superstring "
     "interpretation are satisfied.\nMIPFs are not stored and compared."},
    {"collect hodge_numbers", "(name)", COM_collect_hodge,
     "collect hodge numbers for type-II spectra\n(including heterotic singlets)\nWorks only in "
     "\"super\" mode and if the conditions\nfor a superstring interpretation are satisfied.\nThe "
     "data go to a file \"name.hodge\" in the output directory;\nMIPFs are stored and compared."},
    {"scan hodge_numbers", "(name)", COM_scan_hodge,
     "scan hodge numbers for type-II spectra\n(including heterotic singlets)\nWorks only in "
     "\"super\" mode and if the conditions\nfor a superstring interpretation are satisfied.\nThe "
     "data go to a file \"name.hodge\" in the output directory;\nidentical to \"collect hodge\" "
     "except that MIPFs are not stored and compared."},
    {"account heterotic", "[int mode]", COM_store_heterotic, "INTERNAL"},
};

} // namespace

void installScanCommands() {
    addCommandFamily(CommandFamily::Scan, scanCommands);
}

std::string outputDirFile(const std::string& name) {
    const std::string directory = getOutputDir();
    createDir(directory.c_str());
    return directory + name;
}

void resetScanCollection(int mode) {
    Spectra_0.reset(mode + 10, mode + 8);
}

int compareHodgeVec(int size, const int* a, const int* b) {
    auto key = [](const int* x) {
        return std::vector<int>{std::abs(x[0] - x[1]), x[0] - x[1], x[0], x[2]};
    };
    const std::vector<int> ka = key(a), kb = key(b);
    if (ka != kb)
        return ka > kb ? 1 : -1;
    for (int e = 0; e < size; e++)
        if (a[e] != b[e])
            return a[e] > b[e] ? 1 : -1;
    return 0;
}

bool LabelSet::insert(int label) {
    if (label >= 0 && label >= capacity() && label < growthLimit())
        grow(label);
    if (label < 0 || label >= capacity())
        return apart_.insert(label).second;
    std::uint64_t& word = bits_[static_cast<std::size_t>(label) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (label % 64);
    if (word & bit)
        return false;
    word |= bit;
    held_++;
    lowestBit_ = std::min(lowestBit_, label);
    highestBit_ = std::max(highestBit_, label);
    return true;
}

long long LabelSet::capacity() const {
    return static_cast<long long>(bits_.size()) * 64;
}

long long LabelSet::growthLimit() const {
    return std::max(DenseLabels, 16 * (static_cast<long long>(size()) + 1));
}

void LabelSet::grow(int label) {
    const std::size_t needed = static_cast<std::size_t>(label) / 64 + 1;
    const auto limit = static_cast<std::size_t>(growthLimit() / 64 + 1);
    bits_.resize(std::max(needed, std::min(limit, 2 * bits_.size())));
    // The labels kept apart that the bits now reach go in.
    const auto from = apart_.lower_bound(0);
    const auto to =
        apart_.lower_bound(capacity() > INT_MAX ? INT_MAX : static_cast<int>(capacity()));
    const std::vector<int> moved(from, to);
    apart_.erase(from, to);
    for (const int each : moved)
        insert(each);
}

int LabelSet::highest() const {
    const int apart = apart_.empty() ? INT_MIN : *apart_.rbegin();
    return held_ > 0 ? std::max(highestBit_, apart) : apart;
}

bool LabelSet::contains(int label) const {
    if (label >= 0 && label < capacity())
        return (bits_[static_cast<std::size_t>(label) / 64] >> (label % 64)) & 1U;
    return apart_.contains(label);
}

int LabelSet::lowest() const {
    const int apart = apart_.empty() ? INT_MAX : *apart_.begin();
    return held_ > 0 ? std::min(lowestBit_, apart) : apart;
}

std::size_t LabelSet::countBelow(int label) const {
    std::size_t count =
        static_cast<std::size_t>(std::distance(apart_.begin(), apart_.lower_bound(label)));
    const long long end = std::clamp<long long>(label, 0, capacity());
    const auto words = static_cast<std::size_t>(end / 64);
    for (std::size_t w = 0; w < words; w++)
        count += static_cast<std::size_t>(std::popcount(bits_[w]));
    if (end % 64 != 0)
        count += static_cast<std::size_t>(
            std::popcount(bits_[words] & ((std::uint64_t{1} << (end % 64)) - 1)));
    return count;
}

int LabelSet::firstAbsentFrom(int from) const {
    for (long long at = from;; at++) {
        if (at >= 0 && at < capacity()) {
            // The first bit not set from there on, a word at a time.
            auto w = static_cast<std::size_t>(at / 64);
            std::uint64_t free = ~bits_[w] & (~std::uint64_t{0} << (at % 64));
            while (free == 0 && ++w < bits_.size())
                free = ~bits_[w];
            if (free != 0)
                return static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(free)));
            at = capacity();
        }
        if (!apart_.contains(static_cast<int>(at)))
            return static_cast<int>(at);
    }
}

void LabelSet::settle() {
    // The reading is done: the words past the highest label are given back.
    const std::size_t used = held_ > 0 ? static_cast<std::size_t>(highestBit_) / 64 + 1 : 0;
    bits_.resize(used);
    bits_.shrink_to_fit();
}

namespace {

// The lines of another theory named one by one; those after them are counted.
constexpr int ShownForeignLines = 5;

// A data line holds thirteen numbers and a theory's name: one longer than this was written by no
// scan.
constexpr std::size_t LongestDataLine = 64 << 10;

// The numbers and the theory's name of a data line; false for a line cut short.
bool parseDataLine(const std::string& line, std::vector<int>& x, std::string& name) {
    std::istringstream fields(line);
    x.assign(LineInts, 0);
    for (int& v : x)
        if (!(fields >> v))
            return false;
    return static_cast<bool>(fields >> name);
}

// The subgroups are numbered from 0 to one less than the loop lists (`subgroups`, -1 before the
// loop has listed them).
bool ofNoSubgroup(const std::vector<int>& x, int subgroups) {
    return x[12] < 0 || (subgroups >= 0 && x[12] >= subgroups);
}

// The end line: thirteen zeros and "name", read by its first five numbers.
bool isEndLine(const std::vector<int>& x) {
    return x[0] == 0 && x[1] == 0 && x[2] == 0 && x[3] == 0 && x[4] == 0;
}

// Lines skipped for one reason: the first few shown, the others counted; none said where `said`
// is false (a reading again says only what the first did not).
class SkippedLines {
public:
    SkippedLines(const std::string& file, std::string what, bool said = true)
        : file_(file), what_(std::move(what)), said_(said) {}
    void skip(const std::string& what, const std::string& line) {
        if (++count_ <= ShownForeignLines && said_)
            Print("Skipping %s in %s: %s\n", what.c_str(), file_.c_str(),
                  escapedText(line, 60).c_str());
    }
    void sayOthers() const {
        if (count_ > ShownForeignLines && said_)
            Print("%d more %s in %s skipped\n", count_ - ShownForeignLines, what_.c_str(),
                  file_.c_str());
    }

private:
    const std::string& file_;
    std::string what_;
    bool said_;
    int count_ = 0;
};

// A line longer than any a scan writes, met at offset start of the data file, read as a damaged
// line where it is the last one (what a crash leaves at the end of a file being appended to, a
// tail of zero bytes): said as one and true. Anywhere else the lines after it cannot be read
// without it: the file is named and left as it is, false.
bool longLastLine(const std::string& file, const FileReader& in, std::streamoff start) {
    const int fd = openFileToRead(file);
    off_t last = -1;
    const std::string tail = fd >= 0 ? lastLineOf(fd, last) : "";
    if (fd >= 0)
        close(fd);
    if (stopSignal)
        return false;
    if (last != static_cast<off_t>(start)) {
        Alert("readHodgeData", 0, 120306, "File %s %s; it is left as it is", file.c_str(),
              in.why().c_str());
        return false;
    }
    Print("Skipping incomplete line in %s: %s\n", file.c_str(), escapedText(tail, 60).c_str());
    return true;
}

} // namespace

int readHodgeData(const std::string& file, const std::string& theory, HodgeResume& resume,
                  int subgroups) {
    resume = HodgeResume{};
    // Read again once the subgroups are known, the file has said all but the lines of subgroups
    // past the last.
    const bool first = subgroups < 0;
    FileReader in(file, {.longestLine = LongestDataLine});
    std::string line;
    std::streamoff complete = 0; // the end of the last complete line
    std::streamoff next = 0;     // where the line read next begins
    int repeated = 0;
    SkippedLines foreign(file, "lines of another theory", first);
    SkippedLines unnumbered(file, "lines with a label below 0", first);
    SkippedLines subgroupBelow(file, "lines with a subgroup below 0", first);
    SkippedLines subgroupPast(file, "lines with a subgroup past the last of " + theory);
    SkippedLines notLast(file, "end lines followed by lines of " + theory, first);
    // The end line names no theory: it ends the lines of the theory of the data line before it
    // (where there is none, a run that met no invariant), and is the end of the data only where
    // no line of this theory follows it. A file of this theory cut short and joined with another
    // theory's whole file is not complete.
    std::string before;
    std::string end;
    std::vector<int> x;
    std::string name;
    while (std::getline(in, line)) {
        const std::streamoff lineEnd = next + static_cast<std::streamoff>(line.size()) + 1;
        next = lineEnd;
        // A line cut short (a crash while it was written) carries no invariant. Shown as the
        // other readers show one, by its first 60 bytes: a crash may leave megabytes of zeros.
        if (!parseDataLine(line, x, name) || in.eof()) {
            if (first)
                Print("Skipping incomplete line in %s: %s\n", file.c_str(),
                      escapedText(line, 60).c_str());
            continue;
        }
        complete = lineEnd;
        if (isEndLine(x)) {
            if (!before.empty() && before != theory)
                foreign.skip("end line of another theory (" + escapedText(before, 60) + ", not " +
                                 theory + ")",
                             line);
            else if (end.empty())
                end = line;
            continue;
        }
        // A line of another theory (files merged, or numbers that name none) holds no invariant
        // of this one: taken, its label would never be computed.
        // The first few are shown; a whole file merged in is counted.
        before = name;
        if (name != theory) {
            foreign.skip(
                "line of another theory (" + escapedText(name, 60) + ", not " + theory + ")", line);
            continue;
        }
        if (!end.empty()) {
            notLast.skip("end line followed by lines of " + theory, end);
            end.clear();
        }
        // The loop numbers the invariants from 0.
        if (x[11] < 0) {
            unnumbered.skip(
                "line with label " + std::to_string(x[11]) + ", which no invariant has,", line);
            continue;
        }
        if (ofNoSubgroup(x, subgroups)) {
            (x[12] < 0 ? subgroupBelow : subgroupPast)
                .skip("line with subgroup " + std::to_string(x[12]) + ", which no subgroup of " +
                          theory + " has,",
                      line);
            continue;
        }
        // A label held twice (files merged) is one invariant, counted once.
        if (!resume.labels.insert(x[11])) {
            repeated++;
            continue;
        }
        Spectra_0.add(std::vector<int>(x.begin(), x.begin() + 11), 1);
        resume.lastLine = line;
        if (resume.label == -1 || x[12] > resume.subgroup) {
            resume.subgroup = x[12];
            resume.label = x[11];
        } else if (x[12] == resume.subgroup) {
            resume.label = std::min(resume.label, x[11]);
        }
    }
    // A stop is the stop's to say; and neither it nor a line too long to read may cut the lines
    // not read.
    if (in.stopped() || (in.cut() && !longLastLine(file, in, next)))
        return -1;
    foreign.sayOthers();
    unnumbered.sayOthers();
    subgroupBelow.sayOthers();
    subgroupPast.sayOthers();
    notLast.sayOthers();
    if (repeated > 0 && first)
        Print("%d line%s of %s repeat%s the label of an invariant read before; each label is "
              "counted once\n",
              repeated, repeated == 1 ? "" : "s", file.c_str(), repeated == 1 ? "s" : "");
    if (!end.empty())
        return 1;
    resume.labels.settle();
    // The labels are numbered from 0 in the order the loop meets the invariants: the lowest
    // label of the last subgroup begins it when every label before it is held.
    resume.next = resume.labels.firstAbsentFrom(0);
    resume.fromStart =
        resume.label < 0 || resume.labels.lowest() < 0 ||
        resume.labels.countBelow(resume.label) != static_cast<std::size_t>(resume.label);
    // New lines must not be glued to a broken last one.
    FileMark mark = markFile(file);
    if (mark.size > static_cast<long long>(complete)) {
        mark.size = static_cast<long long>(complete);
        if (!restoreFile(mark)) {
            written(file, errno != 0 ? errno : EIO);
            return -1;
        }
    }
    return writeHodgeSummary(file) ? 0 : -1;
}

namespace {

// Where a resumed loop goes on, once it has listed the subgroups: a subgroup number of the data
// file past the last is of no subgroup (a damaged or merged line), and the file is read again
// without such lines. Both number the invariants as they meet them. A scan goes on at the last
// subgroup the data file holds when it holds all invariants before it; a collection records only
// the invariants it has not met before, so it goes through the subgroups from the first and
// stores those of the data file again, and its labels leave gaps where it met one again. Either
// records the invariants the data file lacks. False when the file could not be read again (said,
// but for a stop).
bool goOn(int subgroups) {
    Scan.subgroups = subgroups;
    if (!Scan.resumed)
        return true;
    HodgeResume& resume = Scan.resume;
    if (resume.label >= 0 && resume.subgroup >= subgroups) {
        resetScanCollection(Scan.mode);
        if (readHodgeData(Scan.file, currentName(), resume, subgroups) < 0) {
            Scan.writeFailed = true;
            return false;
        }
    }
    const bool atLast = !Scan.store && !resume.fromStart;
    if (atLast)
        setSubgroupStart(resume.subgroup, resume.label);
    Print("Restarting with subgroup %d, label %d, next item %d\n", atLast ? resume.subgroup : 0,
          atLast ? resume.label : 0, resume.next);
    return true;
}

// Once the loop has gone through, the labels of the data file above the highest it met are of no
// invariant of the theory (an edit, a line of a larger file): their lines are named and taken out
// of the counts, each label once as it was counted, and stay in the file, which is the user's.
// False when the file could not be read again (said, but for a stop).
bool dropLabelsNotMet(const std::string& file) {
    const LabelSet& recorded = Scan.resume.labels;
    if (recorded.empty() || recorded.highest() <= Scan.highestMet)
        return true;
    FileReader in(file, {.longestLine = LongestDataLine});
    LabelSet dropped;
    std::string labels;
    std::string line, name;
    std::vector<int> x;
    while (std::getline(in, line)) {
        if (!parseDataLine(line, x, name) || in.eof() || name != currentName() ||
            ofNoSubgroup(x, Scan.subgroups) || x[11] <= Scan.highestMet ||
            !recorded.contains(x[11]) || !dropped.insert(x[11]))
            continue;
        Spectra_0.remove(x);
        if (dropped.size() <= static_cast<std::size_t>(ShownForeignLines))
            labels += (labels.empty() ? "" : ", ") + std::to_string(x[11]);
    }
    if (in.stopped())
        return false;
    if (in.cut() || !in.is_open()) {
        Alert("HodgeScan", 6, 120306, "File %s %s; the summaries are not written", file.c_str(),
              in.why().c_str());
        return false;
    }
    const std::size_t n = dropped.size();
    if (n > static_cast<std::size_t>(ShownForeignLines))
        labels += ", ...";
    if (n == 1)
        Print("1 line of %s holds a label no invariant of %s has (%s): it is not counted, and "
              "stays in the file\n",
              file.c_str(), currentName().c_str(), labels.c_str());
    else
        Print("%zu lines of %s hold labels no invariant of %s has (%s): they are not counted, "
              "and stay in the file\n",
              n, file.c_str(), currentName().c_str(), labels.c_str());
    return true;
}

// The end line names no theory, and is read as ending the lines of the theory of the data line
// before it: where the file ends in lines of another theory (a whole file of it joined after this
// one, nothing of this theory missing), the last line of this theory the resume counted goes in
// again before the end line, which would otherwise be read as the other theory's end, and the run
// made again for good. The label it repeats is counted once. False when it could not be written
// (said).
bool endLineFollowsOwnLine(const std::string& file, const std::string& theory,
                           const std::string& ownLine) {
    // A run that met no invariant has made no file: its end line is the first.
    const int fd = openFileToRead(file);
    if (fd < 0)
        return true;
    off_t start = -1;
    const std::string tail = lastLineOf(fd, start);
    close(fd);
    std::vector<int> x;
    std::string name;
    if (tail.empty() || (parseDataLine(tail, x, name) && !isEndLine(x) && name == theory))
        return true;
    return ownLine.empty() || appendLine(file, ownLine + "\n");
}

} // namespace

int HodgeScan(std::string file, int mode, int store) {
    // The scan runs its loop and its loop command as command lines of their own: a stop in them
    // stopped the command typed.
    const StopNamedAs named(std::string(1, '"').append(commandWords(mode, store)).append(1, '"'));
    // A background run that a failure ends says what became of the scan, not that a line was
    // wrong: refused before it begins (another run's claim, its files), as the command table
    // names it for the four commands that run this, or cut short, as named below.
    resetScanCollection(mode);
    file += dataSuffix(mode);
    // Taken before anything is read or moved aside: another process may be writing the files.
    const auto claim = claimDataFileRun(file, "HodgeScan");
    if (!claim)
        return 1;
    AutostoreGuard autostore(store);
    ScanRunGuard scan(file, mode, store);
    const SettingsRecord settings = runSettings(mode, store);
    // Only plain files are a run's: anything else is refused before anything is moved or read.
    if (!onlyPlainFilesAt("HodgeScan", 2, runFiles(file)))
        return 1;
    if (checkDir(file.c_str()) == 1 && !setAsideOtherRun(file, mode, settings))
        return 1;
    if (checkDir(file.c_str()) == 1) {
        Print("File %s already exists; reading previous data\n", file.c_str());
        const int read = readHodgeData(file, currentName(), Scan.resume);
        if (read < 0)
            return 1;
        if (read == 1) {
            Print("Previous data are complete\n");
            return 0;
        }
        Scan.resumed = true;
    } else {
        // The first line makes the data file: one that no line reached (a failed write, a stop
        // before the first invariant) would be taken for a run begun.
        if (!recordSettings(file, settings))
            return 1;
        Print("\nWriting hodge data to file %s\n\n", file.c_str());
    }
    noteRunFiles(file);
    // From the first subgroup unless the loop, once it has listed them, is set to go on later.
    setSubgroupStart(-1, -1);
    const ScanSettings scanSettings(mode);
    const NamedBackgroundEnd begun("Scan not completed");
    runLine(store ? "collect sim;" : "scan sim;");
    // After a stop nothing more is written: the resume writes the summaries of what the file holds.
    if (Scan.writeFailed || stopSignal ||
        (simpleCurrentScanCompleted() && !dropLabelsNotMet(file)) || !writeSummaries(file, mode))
        return 1;
    // Only a loop that went through to its end may say the data are complete, and only once the
    // summaries are: a complete file is not read again.
    if (simpleCurrentScanCompleted() &&
        (!endLineFollowsOwnLine(file, currentName(), Scan.resume.lastLine) ||
         !appendLine(file, dataLine(std::vector<int>(11, 0), 0, 0, "name"))))
        return 1;
    return 0;
}
