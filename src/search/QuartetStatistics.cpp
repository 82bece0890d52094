#include "search/QuartetStatistics.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/FilesInPlace.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "interpreter/IntCommandsStatus.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "search/ModelScan.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchRecord.h"
#include "search/QuartetSearchState.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quartet;

namespace {

struct Stamp {
    double version = 0.0;
    std::string date;
    std::string time;
};
Stamp ProgramStamp;

// The files that a new search moves aside, in this order; ".trace" stays. The job marker of
// "finish" goes first: left, even by a move cut short, it said "Finished" beside the files of a
// new search. ".stat" goes last, so that the files of a search stand beside its record.
constexpr const char* RotatedSuffixes[] = {".finish", ".msol", ".glob", ".err",
                                           ".att",    ".tpi",  ".hsol", ".stat"};

// The files of an earlier search that a resumed one appends to, and those a new one writes.
constexpr const char* AppendedSuffixes[] = {".stat", ".msol", ".hsol", ".tpi"};
constexpr const char* WrittenSuffixes[] = {".stat", ".msol", ".hsol", ".tpi", ".err"};

std::string outputName(const char* suffix) {
    return getCurrentOutputFileName(suffix);
}

const BulkInvariant* currentBulk() {
    BulkInvariant** current = parameters().CurrentBulk;
    return current ? *current : nullptr;
}

std::string nowText() {
    const std::time_t now = std::time(nullptr);
    return std::ctime(&now);
}

// The first write of the search that failed; nothing is written after it.
bool WriteFailed = false;
// The statistics file holds its header and the invariant's line: a rerun can resume from the
// files instead of starting afresh.
bool StatStarted = false;

__attribute__((format(printf, 1, 2))) std::string formatted(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = formatText(fmt, ap);
    va_end(ap);
    return text;
}

std::string invariantLine(const char* txt) {
    return formatted("Invariant %4s; %s\n", invariantSuffix(currentBulk()).c_str(), txt);
}

std::string timeLine() {
    return formatted("-----------------------------------------------\nTime: %7.2f sec. (%s), "
                     "Memory: %7.1f Mb.\n",
                     CPUTime(), getCurrentHostName(),
                     static_cast<double>(getMemoryStatistics()) / 1e6);
}

std::string finishedLine() {
    return formatted("< Finished; Total time %6.2f sec. (Version %5.4f)", CPUTime(),
                     ProgramStamp.version);
}

// Entries 1, 2 and 0 of the heterotic summary; -1 each without one.
void writeBulkLine(FILE* f, const int* hetero) {
    const SearchData* SD = state().SD;
    const int h1 = hetero ? hetero[1] : -1, h2 = hetero ? hetero[2] : -1,
              h0 = hetero ? hetero[0] : -1;
    std::fprintf(f, "> %4s %5d %5d %5d %3d %3d %3d %3d > ", invariantSuffix(currentBulk()).c_str(),
                 SD ? SD->Ishi : 0, getNumberOfIshiOrbits(), getNumberOfBoundaryOrbits(),
                 SD ? SD->Ori : 0, h1, h2, h0);
}

void writeHeader(FILE* f, const std::string& host, const std::string& started, const int* hetero) {
    std::fprintf(f, "Tensor product: %lld\n", static_cast<long long>(fileIdentifier()));
    std::fprintf(f, "Primaries: %d, Currents: %d, Invariants: %d\n", getTotalPrimaries(),
                 getTotalCurrents(), TotalInvariants());
    printInvariantSelectionCriteria(f);
    printTadpoleCriteria(f);
    printSearchCriteria(f);
    std::fprintf(f, "Types considered: ");
    for (const int* t = getTypeList(); *t != -1; t++)
        std::fprintf(f, "%d ", *t);
    std::fprintf(f, "\n");
    std::fprintf(f, "%s\n", SearchRecord::current(getTypeList()).line().c_str());
    std::fprintf(f, "Version %5.3f, compiled on %s, at %s\n", ProgramStamp.version,
                 ProgramStamp.date.c_str(), ProgramStamp.time.c_str());
    std::fprintf(f, "Started on %s at %s", host.c_str(), started.c_str());
    const char* cpu = std::getenv("CPUFREQ");
    std::fprintf(f, "CPU: %s\n", cpu ? cpu : "unknown");
    std::fprintf(f, "CPU Time used for initialization: %7.2f\n", CPUTime());
    std::fprintf(f, "%s\n", std::string(47, '-').c_str());
    writeBulkLine(f, hetero);
}

// The entry of one orientifold, and the count check behind it.
std::string statEntry(int seq, int type, const int* c) {
    std::string entry = formatted("%3d:%d(%d)<%d+,%d->", seq, type, c[StatFound],
                                  c[StatSolvedStoring], c[StatNoSolutionStoring]);
    if (c[StatSolvedStoring] + c[StatNoSolutionStoring] != c[StatFound])
        entry += formatted("(%d,%d,%d,%d)", c[StatSolvedComparing], c[StatNoSolutionComparing],
                           c[StatAborted], c[StatDoneBySameProfile]);
    if (c[StatSolved] != 0)
        entry += formatted("[%d]", c[StatSolved]);
    return entry;
}

bool standardListHead() {
    const int* list = getTypeList();
    const int* std = getStdTypeList();
    for (int i = 0; i < 8; i++) {
        if (list[i] != std[i])
            return false;
        if (list[i] == -1)
            break;
    }
    return true;
}

// Files the search began or resumed.
FilesInPlace Begun;
// Only a search watches its files, from its start to its end.
bool Watching = false;

// A resume that does not cover all the types the files' search did.
bool ResumedPartly = false;

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The files a new search moves aside, all with one suffix.
std::vector<std::string> rotatedFiles() {
    std::vector<std::string> rotated;
    for (const char* suffix : RotatedSuffixes)
        rotated.push_back(outputName(suffix));
    return rotated;
}

// Why the files of the search's name are not resumed: their record differs, names fewer settings
// than the search has (an earlier version's), or there is none; and the suffix the new search
// moves them aside with.
void reportOtherSearch(const std::string& stat, const SearchRecord& files,
                       const std::vector<RecordDifference>& differences) {
    const std::string suffix = freeAsideSuffix(rotatedFiles());
    const std::string aside = filesettings::movedAsideText("search", suffix);
    if (!exists(convertFileName(stat.c_str()))) {
        std::string found;
        for (const char* suffix : {".msol", ".hsol"})
            if (const std::string name = outputName(suffix); exists(convertFileName(name.c_str())))
                found += (found.empty() ? "" : " and ") + name;
        Print("No record of the settings of the search that wrote %s (%s is missing)%s\n",
              found.c_str(), stat.c_str(), aside.c_str());
        return;
    }
    if (files.entries().empty()) {
        const bool unreadable = !FileReader(stat).is_open();
        Print("%s %s%s\n", stat.c_str(),
              unreadable ? "cannot be read" : "has no record of the settings of its search",
              aside.c_str());
        return;
    }
    Print("%s\n", filesettings::differenceReport(stat, "search", differences, suffix).c_str());
}

} // namespace

void setStatFileStamp(double version, const char* date, const char* time) {
    ProgramStamp = {version, date ? date : "", time ? time : ""};
}

double getProgramVersion() {
    return ProgramStamp.version;
}

bool searchFilesWritable(const char* routine, const int* types) {
    // Without an invariant there are no names; the search refuses for that reason.
    const BulkInvariant* bi = currentBulk();
    if (!bi || !bi->MD)
        return true;
    // Files of another search are moved aside, as by a new search (resumeFromFiles).
    const std::string stat = convertFileName(plannedOutputFileName(".stat").c_str());
    const bool fresh =
        value(parameters().NewSearch, 0) == 1 ||
        !recordDifferences(SearchRecord::ofStatFile(stat), SearchRecord::current(types)).empty();
    const std::span<const char* const> suffixes =
        fresh ? std::span<const char* const>(WrittenSuffixes)
              : std::span<const char* const>(AppendedSuffixes);
    for (const char* suffix : suffixes) {
        const std::string name = plannedOutputFileName(suffix);
        // A new search moves a plain file aside and writes a new one; anything else refuses.
        if (fresh && plainFileAt(name))
            continue;
        if (!outputFileAppendable(routine, 0, name))
            return false;
    }
    return true;
}

std::unique_ptr<RunClaim> claimSearchFiles() {
    const std::string trace = outputName(".trace");
    auto claim = std::make_unique<RunClaim>(trace, true);
    if (claim->taken()) {
        reportNotDone("Nothing searched", "SearchSM", 2,
                      "Another process is searching this invariant (" + outputName("") +
                          "); it is left to that one" + refusingClaimsText({trace}));
        return nullptr;
    }
    if (!claim->free()) {
        claim->reportFailure("Nothing searched", "SearchSM", 4);
        return nullptr;
    }
    // The claim holds while the file it locks stays in its place.
    noteSearchFile(trace);
    return claim;
}

bool resumeFromFiles(const int* types) {
    ResumedPartly = false;
    const std::string stat = outputName(".stat");
    if (!exists(convertFileName(stat.c_str())) &&
        !exists(convertFileName(outputName(".msol").c_str())) &&
        !exists(convertFileName(outputName(".hsol").c_str())))
        return false;
    // Files whose settings cannot be told are not taken as the search's own: they are moved aside
    // as those of other settings are.
    const SearchRecord files = SearchRecord::ofStatFile(convertFileName(stat.c_str()));
    const SearchRecord search = SearchRecord::current(types);
    const std::vector<RecordDifference> differences = recordDifferences(files, search);
    if (!differences.empty()) {
        reportOtherSearch(stat, files, differences);
        return false;
    }
    ResumedPartly = fewerTypes(files, search);
    // A solution whose line was cut is read as missing and written again whole.
    for (const char* suffix : {".msol", ".hsol"}) {
        const std::string name = outputName(suffix);
        const std::string cut = dropCutLastLine(name.c_str());
        if (!cut.empty())
            Alert("SearchSM", 3, 100215, "The last line of %s was cut short (\"%s\"); dropped",
                  name.c_str(), escapedText(cut, 60).c_str());
    }
    for (const char* suffix : AppendedSuffixes)
        if (const std::string name = outputName(suffix); exists(convertFileName(name.c_str())))
            noteSearchFile(name);
    return true;
}

void noteSearchFile(const std::string& name) {
    if (Watching)
        Begun.note(convertFileName(name.c_str()));
}

bool searchFilesInPlace() {
    if (WriteFailed)
        return false;
    // A claim taken from this run is named first: the other run's files then differ from those
    // begun here, which is what follows from it, not why the search stops.
    if (const std::string msol = searchFileName(".msol"); !claimRefusalAt(msol).empty()) {
        WriteFailed = true;
        stopAfterFailure();
        Alert("SearchSM", 8, 120306, "%s; the search stopped\nTo search again, rerun the search",
              writeFailureText(msol, EBUSY).c_str());
        return false;
    }
    const std::optional<FilesInPlace::Change> change = Begun.firstChange();
    if (!change)
        return true;
    WriteFailed = true;
    stopAfterFailure();
    Alert("SearchSM", 6, 120306,
          "%s while the search ran; the search stopped and marks nothing finished\nTo search "
          "again, rerun the search",
          change->statement().c_str());
    return false;
}

void initStatFile() {
    const std::string host = getCurrentHostName();
    const std::string started = nowText();
    const int* hetero = getHeteroticSpectrumInfo();
    // Reported when one cannot be moved; the search then writes over it as before.
    moveOldFilesTogether(rotatedFiles());
    const std::string name = outputName(".stat");
    std::printf("Writing to file %s\n", name.c_str());
    if (WriteFailed)
        return;
    const std::string header =
        capturedText([&](FILE* f) { writeHeader(f, host, started, hetero); });
    if (const int error = replaceWhole(name, header))
        searchFileFailed(name, error);
    else
        noteSearchFile(name);
}

void writeMIPFDataToStatFile() {
    const SearchData* SD = state().SD;
    const BulkInvariant* bi = currentBulk();
    std::string line = formatted("%5d | ", SD ? SD->bndcnt : 0);
    if (bi && bi->MD) {
        const SCData* MD = bi->MD;
        line += formatted("%d%d%d%d ", MD->SymmetryRequired, MD->Automorphism, MD->Extension,
                          MD->RejectPermutations);
        line += formatted("%d %d | ", MD->AutoSelect, MD->Ngen);
        for (int g = 0; g < MD->Ngen && MD->Generators.X; g++)
            line += formatted("%d ", MD->Generators[g]);
    }
    // A header without the invariant's line starts nothing a rerun could resume.
    if (!appendToSearchFile(".stat", line + "\n")) {
        removeOwnFile(outputName(".stat"));
        return;
    }
    StatStarted = true;
}

void writeStat(int type) {
    const SearchData* SD = state().SD;
    const BulkInvariant* bi = currentBulk();
    if (!SD || invariantSuffix(bi).empty())
        return;
    bool any = false;
    for (int o = 0; o < SD->Ori_eff; o++)
        any = any || getStat(o, type, StatFound) != 0;
    if (!any)
        return;
    const bool listFirst = !standardListHead() && state().Quartets.empty();
    std::string line = formatted("    Type %d: ", type);
    for (int o = 0; o < SD->Ori_eff; o++) {
        int c[StatCounters];
        for (int k = 0; k < StatCounters; k++)
            c[k] = getStat(o, type, k);
        const int seq = SD->OI[o]->SequenceNumber;
        const int sum = c[StatSolvedStoring] + c[StatNoSolutionStoring] + c[StatSolvedComparing] +
                        c[StatNoSolutionComparing] + c[StatAborted] + c[StatDoneBySameProfile];
        if (sum != c[StatFound])
            writeTadpoleError(
                formatted("Count error: ori=%d type=%d (%d != %d)", seq, type, sum, c[StatFound])
                    .c_str());
        if (c[StatFound] != 0 || (o == 0 && listFirst))
            line += statEntry(seq, type, c);
    }
    appendToSearchFile(".stat", line + "\n");
}

void closeStatFile(int mode) {
    std::string text;
    switch (mode) {
    case ClosedNonChiral:
        text = "\nNon-chiral extended theory\n" + finishedLine() + "\n" + timeLine();
        break;
    case ClosedBoundaryError:
        text = "\nBoundary error\n" + timeLine();
        break;
    case ClosedTooFewBoundaries:
        text = "\nToo few usable boundaries\n" + finishedLine() + "\n" + timeLine();
        break;
    case ClosedNewSearch:
    case ClosedNewSearchWithCounters:
        if (getSolutionCountPerMIPF() > 0)
            text = formatted("< Finished; Total time %6.2f sec (Version %5.4f); %d solutions\n",
                             CPUTime(), ProgramStamp.version, getSolutionCountPerMIPF());
        else
            text = finishedLine() + "\n";
        text += timeLine();
        if (mode == ClosedNewSearchWithCounters)
            text += formatted("READ %d; ACCEPTED %d\n", state().READ_OLD, state().ACCEPTED);
        break;
    case ClosedResumedSearch:
        if (getOrientifoldPreselection() == -1 && getBoundary_a_Preselection() == -1 &&
            !ResumedPartly)
            text = formatted("\nNumber of solutions added: %d (aborted %d) on %s\n",
                             getSolutionCountPerMIPF(), getAbortCount(), nowText().c_str());
        else
            text = formatted("\nNumber of solutions added: %d (partial search) on %s\n",
                             getSolutionCountPerMIPF(), nowText().c_str());
        break;
    default:
        text = timeLine();
    }
    appendToSearchFile(".stat", text);
}

void writeTadpoleError(const char* txt) {
    appendToSearchFile(".err", invariantLine(txt));
}

void writeGlobalAnomalyInfo(const char* txt) {
    appendToSearchFile(".glob", txt);
}

void writeTadpoleTrace(const char* txt) {
    appendToSearchFile(".trace", std::string(txt) + "\n");
}

SearchFilesInUse::SearchFilesInUse() {
    WriteFailed = false;
    StatStarted = false;
    ResumedPartly = false;
    Begun.clear();
    Watching = true;
}

SearchFilesInUse::~SearchFilesInUse() {
    Watching = false;
    Begun.clear();
}

bool searchFilesFailed() {
    return WriteFailed;
}

bool searchFileFailed(const std::string& name, int error) {
    // Files that went while the write was under way (the folder removed) are said as such.
    if (!searchFilesInPlace())
        return false;
    WriteFailed = true;
    stopAfterFailure();
    const bool resumable = StatStarted && value(parameters().NewSearch, 0) == 1;
    Alert("SearchSM", 5, 120306, "%s; the search stopped\n%s",
          writeFailureText(name, error).c_str(),
          resumable ? "To resume, set \"SM_search new_search\" off and rerun the search"
                    : "To resume, rerun the search");
    return false;
}

std::string searchFileName(const char* suffix) {
    return Watching && !Begun.empty() ? plannedOutputFileName(suffix) : outputName(suffix);
}

bool appendToSearchFile(const char* suffix, const std::string& text) {
    if (!searchFilesInPlace())
        return false;
    const std::string name = searchFileName(suffix);
    if (const int error = appendWhole(name, text))
        return searchFileFailed(name, error);
    noteSearchFile(name);
    return true;
}
