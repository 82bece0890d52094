// The driver of the generic standard-model search: its files and their preparation, the loop
// over orientifolds and colour stacks, the context of the current bulk invariant the chain reads,
// the closing summary, and the entry from the tachyon analysis.
#include "search/GenericSearchDriver.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/InvariantIdentity.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "numeric/MathUtility.h"
#include "search/CollectionRecords.h"
#include "search/GenericSearchChain.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchOrdering.h"
#include "search/GenericSearchRecords.h"
#include "search/GenericSearchSettings.h"
#include "search/InstantonScan.h"
#include "search/ModelDatabase.h"
#include "search/ModelLock.h"
#include "search/ModelScan.h"
#include "search/SearchMemory.h"
#include "string/Anomalies.h"
#include "string/Intersections.h"
#include "string/IntersectionsTable.h"
#include "string/OpenSpectrum.h"
#include "string/OpenSpectrumAnalysis.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "string/TadpoleSolver.h"
#include "tensor/Branching.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

GenericSearchContext* Context = nullptr;
GenericSearchSettings Settings;
GenericSearchRun Run;
int FirstBoundary = -1;
int LastBoundary = -1;
CurrentCYPrinter cyPrinter = nullptr;

const int* SuperSwitch = nullptr;
const int* OriInfo = nullptr;
const int* ShowSuccess = nullptr;
const int* TadpoleVerbose = nullptr;
const int* NfamilyPar = nullptr;
const int* MaxConfPar = nullptr;

// The ten-int keys of the cases an incomplete ".analysed" file lists: not scanned again.
VectorSpace AnalysedCases = declareVectorSpace("Already analysed", 10000);

// The parameters as bound at start-up, read into the settings at the start of a search.
void readSettings() {
    const auto value = [](const int* p, int fallback) { return p ? *p : fallback; };
    Settings.infoLevel = value(ShowSuccess, 0);
    Settings.tadpoleInfo = value(TadpoleVerbose, 0);
    Settings.Nfamily = value(NfamilyPar, 3);
    Settings.maxConf = value(MaxConfPar, 1000000000);
}

// ---------------------------------------------------------------- the theory's context

class CurrentInvariantContext : public GenericSearchContext {
public:
    void startSearch() { Pairs.reset(); }
    void bind(SearchData* sd, int ori, bool susy) {
        SD = sd;
        Ori = ori;
        Susy = susy;
        OI = SD->OI[ori];
        setStoredOrientifold(ori);
        loadOrientifoldConjugates(OI, 0);
        const std::size_t n = static_cast<std::size_t>(SD->Bnd);
        Tension.assign(n, std::nan(""));
        Diagonal.assign(3 * n, Unknown);
        Allow = Avoid = nullptr;
        if (!susy) {
            getTachyonFreeBoundaryLabels(OI, &Allow, &Avoid);
            TachyonicIntersection(OI, -1, 0);
        }
        double re = 0, im = 0;
        getCurrentCrosscapCoefficient(0, 0, &re, &im);
        Gamma0 = re;
        collectIshibashiLabels();
    }

    int usableCount() override { return SD->bndcnt; }
    int usableLabel(int j) override { return SD->InverseBoundaryMap[j]; }
    int conjugate(int x) override { return OI->Conjugates[x]; }
    int groupType(int x) override { return OI->GroupTypes[x]; }
    double tension(int x) override {
        double& t = Tension[static_cast<std::size_t>(x)];
        if (std::isnan(t)) {
            double im = 0;
            getCurrentReflectionCoefficient(0, x, &t, &im);
        }
        return t;
    }
    void diagonal(int x, int* Ann, int* Moe, int* Adj) override {
        int* d = &Diagonal[3 * static_cast<std::size_t>(x)];
        if (d[0] == Unknown) {
            int sums[3];
            getDiagonalInfo(Ori, x, &sums[0], &sums[1], &sums[2]);
            // Sums a stop cut short are not kept; the chain hears the stop first.
            if (stopSignal) {
                *Ann = *Moe = *Adj = 0;
                return;
            }
            std::copy(sums, sums + 3, d);
        }
        *Ann = d[0];
        *Moe = d[1];
        *Adj = d[2];
    }
    void intersection(int x, int y, int* G, int* D) override {
        Pairs.braneIntersection(OI->Conjugates.X, x, y, G, D);
    }
    int maximalCP(int x) override { return MaximalCPGroup(x, Ori); }
    double crosscap() override { return Gamma0; }
    bool allowed(int x) override { return !Allow || findInList(Allow, x) >= 0; }
    bool avoided(int x) override { return Avoid && findInList(Avoid, x) >= 0; }
    int usedIshibashiCount() override { return static_cast<int>(Used.size()); }
    double ishibashiPhase(int k) override { return Phase[static_cast<std::size_t>(k)]; }
    std::complex<double> reflection(int x, int k) override {
        double re = 0, im = 0;
        getCurrentReflectionCoefficient(Used[static_cast<std::size_t>(k)], x, &re, &im);
        return {re, im};
    }
    double tadpoleRHS(int n, int* vars, int* mults) override {
        return computeTadpoleRHS(Ori, n, vars, mults);
    }
    int tachyonic() override;
    int fileId() override { return static_cast<int>(fileIdentifier()); }
    int mipfId() override { return MIPFIdentifier(*getCurrentBulk()); }
    bool supersymmetric() override { return Susy; }
    void selectOrientifold(int ori) override { setStoredOrientifold(ori); }
    void printOrientation(FILE* ofp) override {
        setStoredOrientifold(genericSearchRun().chain.ori);
        printOrientationInfo(getCurrentOrientifold(), ofp);
    }
    void printOpenSector(FILE* ofp) override;

private:
    static constexpr int Unknown = -99999;
    SearchData* SD = nullptr;
    OrientifoldInfo* OI = nullptr;
    int Ori = 0;
    bool Susy = true;
    double Gamma0 = 0;
    IntegerList* Allow = nullptr;
    IntegerList* Avoid = nullptr;
    std::vector<double> Tension;
    std::vector<int> Diagonal;
    // The pairs' numbers do not depend on the orientifold: one table serves the whole search.
    UsableIntersectionTable Pairs;
    std::vector<int> Used;
    std::vector<double> Phase;

    void collectIshibashiLabels() {
        Used.clear();
        Phase.clear();
        for (int m = 0; m < SD->Ishi; m++) {
            const int f = getIshibashiField(m);
            if (masslessCharacter(f, 0) != 1)
                continue;
            const int* rep = getRepInfo(f);
            if (!rep || (rep[1] < 1 && rep[2] < 1))
                continue;
            int n = 0, d = 1;
            getIshibashiMetric(m, &n, &d);
            Used.push_back(m);
            Phase.push_back(2 * std::numbers::pi * n / (d == 0 ? 1 : d));
        }
    }
};

ChanPatonData* chainConfiguration(const SMinfo& SM) {
    int vars[4] = {SM.boundaries[0], SM.boundaries[2], SM.boundaries[4], SM.boundaries[6]};
    return generateChanPatonData(SM.Nbnd, getSearchData()->OI[SM.ori], vars, SM.mults);
}

// The open-string reading of the space-time symmetry, with the storage of both sides; false
// without a string spectrum.
bool openSymmetry(SusySides& sides) {
    const Heterotic* H = getStringSpectrum(0);
    if (!H)
        return false;
    getSpaceTimeSymmetry(H, &sides.ST, 'O');
    return true;
}

int CurrentInvariantContext::tachyonic() {
    SMinfo& SM = genericSearchRun().chain;
    if (Susy)
        return 0;
    ChanPatonData* CPD = chainConfiguration(SM);
    CPD->mode = 1;
    SusySides sides;
    if (!openSymmetry(sides))
        return 0;
    SusyType* ST = &sides.ST;
    const int quick = checkCPDforTachyons(CPD);
    const int full = OpenSectorTachyonAnalysis(CPD, ST);
    // Both read stopped sums as tachyonic: no discrepancy, and no candidate.
    if (stopSignal)
        return 1;
    if (quick == full)
        return quick;
    int vars[4] = {SM.boundaries[0], SM.boundaries[2], SM.boundaries[4], SM.boundaries[6]};
    std::printf("Tachyon discrepancy\n");
    printVec(4, vars, "vars");
    DetailedOpenSectorAnalysis(CPD, ST);
    if (Allow)
        printVec(Allow->cnt, Allow->list.X, "Allow");
    if (Avoid)
        printVec(Avoid->cnt, Avoid->list.X, "Avoid");
    Alert("checkSMForTachyons", 0, 100304, "Tachyon discrepancy");
    genericSearchRun().stopped = 1;
    return 1;
}

void CurrentInvariantContext::printOpenSector(FILE* ofp) {
    SMinfo& SM = genericSearchRun().chain;
    ChanPatonData* CPD = chainConfiguration(SM);
    CPD->mode = 1;
    FILE* previous = nullptr;
    const bool toFile = ofp != stdout;
    if (toFile) {
        previous = swapOutputFile(ofp);
        TerminalOutputOff();
    }
    GeneralOpenSectorAnalysis(CPD);
    std::printf("********************************\n");
    std::printf("         Detailed analysis\n");
    SusySides sides;
    if (openSymmetry(sides))
        DetailedOpenSectorAnalysis(CPD, &sides.ST);
    std::printf("******** END *******************\n");
    int vars[4] = {SM.boundaries[0], SM.boundaries[2], SM.boundaries[4], SM.boundaries[6]};
    checkSMBoundarySymmetries(SM.Nbnd, vars);
    if (toFile) {
        swapOutputFile(previous);
        TerminalOutputOn();
    }
}

CurrentInvariantContext TheoryContext;

// ---------------------------------------------------------------- files

std::string outputName(const char* extension) {
    return getCurrentOutputFileName(extension);
}

const char* const SummaryTexts[] = {"No QCD branes found.\n",
                                    "QCD branes found, but no weak brane\n",
                                    "QCD and Weak branes found, but no anti-quark brane\n",
                                    "QCD, Weak and c branes found, but no d brane\n",
                                    "QCD, Weak, c and d branes found, but no Y charge\n"};

void printSummary() {
    Print("Model scan finished; ");
    if (Run.PreModelCount > 0)
        Print("%d candidate models found (prior to tadpole check)\n", Run.PreModelCount);
    else
        Print("%s", SummaryTexts[Run.SuccessLevel < 0   ? 0
                                 : Run.SuccessLevel > 4 ? 4
                                                        : Run.SuccessLevel]);
}

void printOrientifoldChoice(const SearchData* SD) {
    const int p = getOrientifoldPreselection();
    if (p == -1) {
        if (SD->Ori_eff > 1 && SD->Ori_eff < SD->Ori)
            Print("Orientifolds considered in SM search: Nrs. 0...%d\n", SD->Ori_eff - 1);
        else if (SD->Ori_eff == 1 && SD->Ori_eff < SD->Ori)
            Print("Orientifolds considered in SM search: Nrs. 0\n");
        else
            Print("All orientifolds will be considered in SM search\n");
        return;
    }
    Print("Orientifolds considered: \n");
    Print("Nr. %d; Tension %15.7f\n", p, SD->OI[p]->Tension);
}

std::vector<int> orientifoldList(IntegerList* ORI, int Ori_eff) {
    std::vector<int> list;
    if (!ORI) {
        for (int i = 0; i < Ori_eff; i++)
            list.push_back(i);
        return list;
    }
    for (int k = 0; k < ORI->cnt; k++)
        if (ORI->list[k] >= 0 && ORI->list[k] < Ori_eff)
            list.push_back(ORI->list[k]);
    return list;
}

// The range of colour stacks a search tries; false after the report of an empty or invalid
// range.
bool colourRange(const SearchData* SD, int* first, int* last) {
    if (FirstBoundary == -1) {
        *first = 0;
        *last = SD->bndcnt;
    } else {
        *first = FirstBoundary;
        *last = LastBoundary <= SD->bndcnt ? LastBoundary : SD->bndcnt;
    }
    if (*first < 0 || *last < 0) {
        Alert("FindSM", 1, 100302, "Label %d out of range", *first < 0 ? *first : *last);
        return false;
    }
    // Nothing of what was asked is searched: a job that asked for it did not get it.
    if (*first >= *last) {
        reportNotDone("Nothing searched", "FindSM", 0,
                      "Boundary range is zero: (" + std::to_string(*first) + "," +
                          std::to_string(*last) + ")\nNo colour stack a with " +
                          std::to_string(*first) + " <= a < " + std::to_string(*last) + " (of " +
                          std::to_string(SD->bndcnt) + " usable boundaries); nothing is searched");
        return false;
    }
    setBoundaryLimitString(FirstBoundary == -1 ? -1 : *first, FirstBoundary == -1 ? -1 : *last);
    return true;
}

} // namespace

// ---------------------------------------------------------------- shared state

GenericSearchSettings& genericSearchSettings() {
    return Settings;
}
GenericSearchRun& genericSearchRun() {
    return Run;
}
void setGenericSearchContext(GenericSearchContext* context) {
    Context = context;
}
GenericSearchContext* getGenericSearchContext() {
    return Context;
}
void setFirstBoundary(int a) {
    FirstBoundary = a;
}
void setLastBoundary(int a) {
    LastBoundary = a;
}
void setCurrentCYPrinter(CurrentCYPrinter printer) {
    cyPrinter = printer;
}

void initializeSearchSM() {
    ShowSuccess = static_cast<const int*>(getIntParPointer("SM_search info_level"));
    TadpoleVerbose = static_cast<const int*>(getIntParPointer("Tadpole info_level"));
    SuperSwitch = static_cast<const int*>(getIntParPointer("Super"));
    NfamilyPar = static_cast<const int*>(getIntParPointer("SM_search Nfamily"));
    OriInfo = static_cast<const int*>(getIntParPointer("Orientifold info_level"));
    MaxConfPar = static_cast<const int*>(getIntParPointer("SM_search maxconf"));
    resetInstantonRequirements();
}

namespace {

// Whether a line of the requirements in force numbered the invariant: those set after its
// collection (which records whether there were requirements on the chiral algebras, and whether
// it was collected with automorphisms) did not.
bool numberedUnder(const std::string& line, const SCData* collected) {
    if (!collected)
        return true;
    return line.rfind("set selection automorphism", 0) == 0 ? collected->Automorphism != 0
                                                           : collected->AlgebraRestrictions != 0;
}

// The lines of a record that put the settings taken from records of one stage in force, with
// their values now; the collection switches as the invariant was collected (as those in force for
// one that was not), and of the requirements those it was numbered under (afterSelection: the
// others, which follow the selection). The subgroup start is written with the selection: the start
// its number was counted from.
void writeRecordedSettings(FILE* ofp, filesettings::Reapplied::Stage stage,
                           const SCData* collected, bool afterSelection = false) {
    for (const filesettings::Setting* s : filesettings::settingsTakenFromRecords()) {
        if (s->reapplied->stage != stage || s->name == "Subgroup start")
            continue;
        const std::optional<std::string> now = s->current ? s->current() : std::nullopt;
        for (const std::string& line : s->reapplied->lines(now ? *now : s->reapplied->held()))
            if (s->name == "Requirements" ? numberedUnder(line, collected) != afterSelection
                                          : !afterSelection)
                std::fprintf(ofp, "%s\n", line.c_str());
    }
}

} // namespace

void writeModelData(FILE* ofp) {
    using Stage = filesettings::Reapplied::Stage;
    // The ordering the theory was built in is set before its build: set after it, the parameter
    // leaves the theory as built. The present one, the default, goes unsaid as it always did.
    BulkInvariant* bi = *getCurrentBulk();
    const SCData* collected = bi && bi->simpleCurrentInvariant ? bi->MD : nullptr;
    writeRecordedSettings(ofp, Stage::Build, collected);
    const int built = orderingInForce();
    std::fprintf(ofp, getSusySearch() ? "build cy " : "build non ");
    if (cyPrinter)
        cyPrinter(ofp);
    else
        std::fprintf(ofp, "UNDEFINED\n");
    const char* prefix = static_cast<const char*>(getIntParPointer("OutputFilePrefix"));
    std::fprintf(ofp, "set outputfileprefix %s\n", prefix ? prefix : "");
    writeCurrents(ofp);
    std::fprintf(ofp, "compute spectrum\n");
    // The invariant's group and the orientifold list are made under the parameter in force,
    // which may have been changed after the build.
    if (orderingParameter() != built)
        std::fprintf(ofp, "set ZNX_VERSION %s\n", built ? "off" : "on");
    // "select invariant" numbers by the switches the invariant was collected with and the
    // requirements; "Autostore" numbers alike either way, and off it takes a subgroup start.
    writeRecordedSettings(ofp, Stage::Theory, collected);
    std::fprintf(ofp, "set autostore off\n");
    // The files of one name hold the results of one number of families; the search limits and the
    // rest of what the search's lines depend on follow.
    writeRecordedSettings(ofp, Stage::Search, collected);
    std::fprintf(ofp, "%s\n", invariantSelectionLines(bi).c_str());
    // What the search's own set-up reads of the invariant selected (the fields it is built for),
    // and the subgroup start in force where it is not the one the number was counted from.
    writeRecordedSettings(ofp, Stage::Selected, collected);
    // The requirements set after the selection, in force for the search.
    writeRecordedSettings(ofp, Stage::Theory, collected, true);
    if (const filesettings::Setting* start =
            filesettings::findSetting(filesettings::Files::GenericSearch, "Subgroup start");
        start && start->reapplied && collected && start->current) {
        const std::string now = start->current().value_or("none");
        int subgroup = -1, count = -1;
        std::sscanf(now.c_str(), "%d %d", &subgroup, &count);
        if (subgroup != collected->StartSubgroup || count != collected->StartCount)
            for (const std::string& line : start->reapplied->lines(now))
                std::fprintf(ofp, "%s\n", line.c_str());
    }
    // The orientifolds were listed under "Reject permutations" as it is in force, which a change
    // after the selection makes other than the collection's: the invariant stays, the list is
    // another.
    const int listed = CollectionSwitches::inForce().reject;
    if (collected && listed != (collected->RejectPermutations ? 1 : 0))
        std::fprintf(ofp, listed ? "set reject permutations\n" : "set reject permutations off\n");
    std::fprintf(ofp, "spectrum_action\n");
}

void checkSMBoundarySymmetries(int Nbnd, int* vars) {
    BulkInvariant* bi = *getCurrentBulk();
    if (!bi || !bi->MD || !bi->MD->LeftKernel)
        return;
    for (int k = 1; k < bi->MD->KernelSize; k++) {
        const int current = bi->MD->LeftKernel[k];
        Print("Current %5d (lbl %5d, weight %3d): ", k, current, ratWeight(current)->num);
        for (int i = 0; i < Nbnd; i++) {
            const rat* q = simpleCurrentCharge(current, vars[i]);
            Print("%3d/%-3d ", q ? q->num : 0, q ? q->den : 1);
        }
        Print("\n");
    }
}

int isAlreadyAnalysed(const int* key) {
    if (rowCount(&AnalysedCases) == 0)
        return 0;
    int row[ModelLine::KeySize];
    std::copy(key, key + ModelLine::KeySize, row);
    return findVectorInCollection(&AnalysedCases, row) >= 0 ? 1 : 0;
}

void rememberAnalysedCase(const int* key) {
    if (!AnalysedCases.Space)
        initVectorCollection(&AnalysedCases, ModelLine::KeySize, 10000);
    int row[ModelLine::KeySize];
    std::copy(key, key + ModelLine::KeySize, row);
    addVectorToCollection(&AnalysedCases, row);
}

void forgetAnalysedCases() {
    initVectorCollection(&AnalysedCases, ModelLine::KeySize, 10000);
}

namespace {

// A line longer than any a search writes (a block lost in a crash while the file was appended
// to) ends the reading of a results file: results appended after it would never be read back,
// and every later run would analyse the same candidates again. The file is cut before it, to go
// on from the lines read; when lines follow it, they cannot be read in place and the file is
// first kept whole beside it under the first free "_N". False after the report of a failure.
bool cutAtLongLine(const std::string& file, const ModelLineReader& reader) {
    constexpr const char* Routine = "checkModelFileCompletion";
    const long long at = reader.lineStart();
    // Cut, or kept aside, only while the file is still this run's.
    if (!claimRefusalAt(file).empty())
        return reportFailedWrite(Routine, 2, file, EBUSY);
    const int fd = openFileToRead(file, nullptr, ReadOpen::AndWrite);
    if (fd < 0)
        return reportFailedWrite(Routine, 2, file, errno);
    off_t last = 0;
    lastLineOf(fd, last);
    if (last == static_cast<off_t>(at)) {
        const int error = ftruncate(fd, static_cast<off_t>(at)) == 0 ? 0 : errno;
        close(fd);
        if (error != 0)
            return reportFailedWrite(Routine, 2, file, error);
        Alert(Routine, 3, 100215, "File %s %s, its last, which no search or scan writes; dropped",
              file.c_str(), reader.why().c_str());
        return true;
    }
    std::string head(static_cast<std::size_t>(at), '\0');
    const int unread = readAt(fd, 0, head);
    close(fd);
    if (unread != 0)
        return reportFailedWrite(Routine, 2, file, unread);
    // A link keeps the whole file without a copy of what may be gigabytes; where there are no
    // links, the file itself goes aside. The link is to the file a symbolic link leads to, which
    // the cut below replaces: a second symbolic link would lead to the cut file.
    const std::string aside = file + freeAsideSuffix({file});
    const bool linked =
        linkat(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked && std::rename(file.c_str(), aside.c_str()) != 0)
        return reportFailedWrite(Routine, 2, aside, errno);
    if (const int error = replaceWhole(file, head)) {
        // Not cut, the file stays as it was under its own name alone: a second name would be
        // added by every rerun that fails so.
        if (linked)
            unlink(aside.c_str());
        else
            std::rename(aside.c_str(), file.c_str());
        return reportFailedWrite(Routine, 2, file, error);
    }
    const int read = reader.lineNumber();
    Alert(Routine, 4, 100215,
          "File %s %s, which no search or scan writes, and the lines after it cannot be read: it "
          "is kept whole as %s, and cut before that line to go on from the %d line%s before it",
          file.c_str(), reader.why().c_str(), aside.c_str(), read, read == 1 ? "" : "s");
    return true;
}

} // namespace

int checkModelFileCompletion(const char* filename, bool cutIsComplete) {
    const char* ext = std::strrchr(filename, '.');
    const bool analysed = ext && std::strcmp(ext + 1, "analysed") == 0;
    // The damaged lines of a ".models" file are reported by the scan that reads it next.
    ModelLineReader reader(filename, analysed ? "checkModelFileCompletion" : nullptr);
    if (!reader.opened()) {
        Alert("checkModelFileCompletion", 0, 120406, "Could not open input file %s\n", filename);
        return 0;
    }
    ModelLine line;
    int endLine = 0;
    while (reader.next(line)) {
        if (line.nr == -1) {
            endLine = reader.lineNumber();
            continue;
        }
        // Only a last line ends the file: the cases after an end line are results as well.
        if (endLine > 0)
            Alert("checkModelFileCompletion", 1, 100215,
                  "The end line at line %d of %s is not its last line: not taken as the end",
                  endLine, filename);
        endLine = 0;
        if (analysed) {
            int row[ModelLine::KeySize];
            line.key(row);
            addVectorToCollection(&AnalysedCases, row);
        }
    }
    // A stop that cut the reading stops the command: nothing is judged.
    if (reader.stopped())
        return 0;
    const int complete = reader.readToEnd() && reader.endsWithEndLine() ? 1 : 0;
    // The chains a search cut at its candidate limit left untried are found only by a rerun that
    // goes on after the candidates it has.
    if (complete && reader.endsCut() && !cutIsComplete) {
        std::printf("File %s ends where its search was cut at its candidate limit (\"SM_search "
                    "maxconf\"); not complete\n",
                    filename);
        return 0;
    }
    // A line longer than any a search writes ends the reading as a read error does.
    if (!complete && !reader.readToEnd() && !reader.why().empty()) {
        std::printf("File %s is not complete: it %s; rerun\n", filename, reader.why().c_str());
        // Where the results are appended, the next reading must reach them.
        if (analysed && reader.longLine() && !cutAtLongLine(filename, reader))
            return -1;
        return 0;
    }
    std::printf(complete ? "File %s is complete\n" : "File %s is not complete; rerun\n", filename);
    return complete;
}

namespace {

// Whether every candidate of the ".models" has its results among the cases of the complete
// ".analysed" read last: a file with a line that cannot be read, or without its end line, is not
// known to be covered.
bool coveredByAnalysed(const std::string& models) {
    ModelLineReader reader(models, nullptr);
    int next = 1;
    for (ModelLine line; reader.next(line); next = reader.lineNumber() + 1) {
        if (reader.lineNumber() != next)
            return false;
        int key[ModelLine::KeySize];
        line.key(key);
        if (line.nr != -1 && !isAlreadyAnalysed(key))
            return false;
    }
    return reader.readToEnd() && reader.endsWithEndLine();
}

// A run killed in the clean-up at the end of its search leaves what was still to be removed: the
// ".pre_models" its ".models" was numbered from, its claim on the database, and, once its results
// are complete, the ".models" they hold. The rerun that finds the search done clears them; what
// another process may still hold stays.
void clearLeftoversOfEndedRun(bool resultsComplete) {
    const std::string preModels = outputName(".pre_models");
    if (checkDir(preModels.c_str()) == 1 && removeOwnFile(preModels) == 0)
        Print("Removed %s, left by a run killed after it numbered its models\n", preModels.c_str());
    const std::string models = outputName(".models");
    if (resultsComplete && checkDir(models.c_str()) == 1 && coveredByAnalysed(models) &&
        removeOwnFile(models) == 0)
        Print("Removed %s, left by a run killed as it ended: its results are complete\n",
              models.c_str());
    setLockFile(currentModelDatabaseFiles().lock);
    removeDeadLock();
}

} // namespace

int initGenericSearchMemory(int MaxBnd, const char* analysedFile) {
    // A scan's files are those beside the ".analysed" it reads: a range-tagged file's tagged ones,
    // whatever range this process last searched.
    const std::string scanBase = genericsettings::resultsBase(analysedFile ? analysedFile : "");
    const auto fileOf = [&](const char* ext) {
        return analysedFile ? scanBase + ext : outputName(ext);
    };
    // More than the search takes is refused, so that a job that asked for the search does not
    // take it for done; in a scan the lines are left for a later one, as it says at the end.
    if (const int boundaries = TotalBoundaries(); boundaries > MaxBnd) {
        if (analysedFile)
            Print("Too many boundaries\n");
        else
            reportNotDone("Nothing searched", "FindSM", 8,
                          "Too many boundaries: this invariant has " + std::to_string(boundaries) +
                              ", and the search takes at most " + std::to_string(MaxBnd) +
                              "; nothing is searched");
        return 0;
    }
    if (!SuperSwitch || *SuperSwitch == 0) {
        Type_IIB_Error(1);
        return 0;
    }
    const std::string none = fileOf(".none");
    if (checkDir(none.c_str()) == 1) {
        Print("This case was already considered and has no SM configurations (file %s exists)\n",
              none.c_str());
        return 0;
    }
    initVectorCollection(&AnalysedCases, ModelLine::KeySize, 10000);
    const std::string analysed = analysedFile ? analysedFile : outputName(".analysed");
    if (checkDir(analysed.c_str()) == 1) {
        Print("Old file %s exists\n", analysed.c_str());
        flushOutput();
        if (checkModelFileCompletion(analysed.c_str())) {
            if (!analysedFile)
                clearLeftoversOfEndedRun(true);
            return 0;
        }
        Print("Old file %s not complete; contains %d analysed cases\n", analysed.c_str(),
              rowCount(&AnalysedCases));
    }
    SearchData* SD = analysedFile ? initStandardModelSearch()
                                  : searchDataOrRefusal("Nothing searched", "FindSM", 9);
    // Set up in part, the search data would be read as whole: the caller says it stopped.
    if (stopSignal)
        return 0;
    if (!SD) {
        if (analysedFile)
            Print("initSearchSM failed\n");
        return 0;
    }
    if (OriInfo && *OriInfo > 0)
        printOrientifoldChoice(SD);
    if (getBoundary_a_Preselection() != -1)
        PrintBoundarySelection();
    if (CY_Check('B') == 0)
        Print("Non-chiral bulk extension (boundary states may be chiral)\n");
    // Verdicts on the theory, as the quartet search records them: no standard model there.
    if (CY_Check('I') == 0 && getSusySearch()) {
        Print("CY_Check('I') failed\n");
        return 0;
    }
    if (SD->bndcnt <= 4) {
        Print("Too few usable boundaries (%d)\n", SD->bndcnt);
        return 0;
    }
    getTwoFormLabels();
    int unused = 0;
    CheckChirality(0, 0, 0, &unused, &unused, &unused);
    loadGlobalAnomalies(2);
    if (stopSignal)
        return 0;
    const std::string models = fileOf(".models");
    if (checkDir(models.c_str()) == 1) {
        Print("Old file %s exists\n", models.c_str());
        flushOutput();
        // A scan reads the whole of its input, a cut search's included.
        if (checkModelFileCompletion(models.c_str(), analysedFile != nullptr))
            return ModelsFileComplete;
        Print("Old file %s not complete\n", models.c_str());
    }
    return 1;
}

namespace {

bool endsCutAtLimit(const std::string& name) {
    ModelLineReader reader(name, nullptr);
    for (ModelLine line; reader.next(line);) {
    }
    return reader.readToEnd() && reader.endsCut();
}

} // namespace

void moveOldRunFiles() {
    // The numbering removes ".pre_models": one still there is of a search of these files that
    // was stopped or killed before it numbered, which this one repeats. Moved aside, it would
    // pile up, one more with every such run.
    const std::string preModels = outputName(".pre_models");
    if (checkDir(preModels.c_str()) == 1)
        removeOwnFile(preModels);
    // A ".analysed" still here is not complete: the results so far of this search (cut at its
    // candidate limit, or stopped in its scan) or of a scan of some of its lines. Its cases are
    // not solved again, and moved aside, they would be missing from the search's own results.
    // The ".models" of a cut search holds the first candidates of this one, which numbers them
    // again: moved aside, it would pile up like ".pre_models".
    const std::string models = outputName(".models");
    if (checkDir(models.c_str()) == 1 && endsCutAtLimit(models))
        removeOwnFile(models);
    else
        moveOldFile(models.c_str());
}

int searchOrientifold(int first, int last) {
    prepareLinkTables();
    for (int j = first; j < last && !Run.stopped; j++) {
        // A stop takes effect between two colour stacks.
        if (stopSignal) {
            Run.stopped = 1;
            break;
        }
        if (Settings.maxConf < Run.PreModelCount) {
            Run.cut = 1;
            break;
        }
        const int a = Context->usableLabel(j);
        if (mod(a, 100) == 0)
            checkInterrupt();
        std::fflush(stdout);
        tryColourStack(Run.chain, j);
    }
    // Also when the limit cut the chains of the last colour stack only: taken for complete, the
    // files would never have the chains it left out.
    if (!Run.cut || Run.stopped)
        return 0;
    Print("************************************************************\n");
    Print("Aborting this case; Number of models so far %d\n", Run.PreModelCount);
    Print("************************************************************\n");
    writePreModels("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 0\n");
    return 1;
}

namespace {

void stopOnControlFile() {
    if (!isOwnControlFile(getStopFile()))
        return;
    flushOutput();
    std::printf("Stop signal received\n");
    std::fflush(stdout);
    std::exit(12);
}

// The command that runs the search, as the interpreter names it and as it is given again to
// resume.
std::string searchCommand(bool withRange) {
    std::string command = "\"";
    command.append(getSusySearch() ? "search generic_sm" : "search non_susy_sm");
    if (withRange && FirstBoundary != -1)
        command.append(" ")
            .append(std::to_string(FirstBoundary))
            .append(" ")
            .append(std::to_string(LastBoundary));
    return command.append("\"");
}

std::string rerunHint(const char* what) {
    std::string hint = "run ";
    return hint.append(searchCommand(true)).append(" again on this invariant: ").append(what);
}

// A write of the search that failed stops it, and the command that ran it: a rerun searches
// afresh. 0.
int reportWriteFailure(const std::string& name, int error) {
    stopAfterFailure();
    Alert("FindSM", 5, 120306, "%s; the search stopped\nTo resume, %s",
          writeFailureText(name, error).c_str(), rerunHint("it starts afresh").c_str());
    return 0;
}

// Whether the file's last record is the text: it ends with it, and the text begins a line.
bool endsWithRecord(const std::string& name, const std::string& record) {
    FileReader in(name);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    const auto length = static_cast<std::streamoff>(record.size());
    if (size < length)
        return false;
    const std::streamoff from = size > length ? size - length - 1 : 0;
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.seekg(from);
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return false;
    return tail.ends_with(record) && (size == length || tail.front() == '\n');
}

// ".pre_models" as this run's search made it: only that file is its own to number and remove.
FileMark PreModelsMade;

// The files of the numbering, with the candidates this run's search made.
ModelDatabaseFiles candidateFiles() {
    ModelDatabaseFiles files = currentModelDatabaseFiles();
    files.preModels = PreModelsMade;
    return files;
}

// ".mipf_data" written and ".pre_models" opened for the run; null after the report of a failure.
FILE* openRunFiles(const SearchData* SD) {
    Print("Number of boundaries %d\n", SD->bndcnt);
    Print("---- Scanning model %s;\n", outputName("").c_str());
    const std::string mipf = outputName(".mipf_data");
    std::printf("Writing file %s\n", mipf.c_str());
    // A record cut within a line (by a process that ended while writing it) loses that line:
    // glued to the next record's first line, it would hide where that record starts, and a cut
    // "select invariant 12" would read as invariant 1.
    const std::string cut = dropCutLastLine(mipf.c_str());
    if (!cut.empty())
        Alert("FindSM", 6, 100215, "The last line of %s was cut short (\"%.60s\"); dropped",
              mipf.c_str(), cut.c_str());
    // A run stopped or killed before it numbered left its record last: the rerun, which repeats
    // that run, does not record it again.
    const std::string record = capturedText(writeModelData);
    if (!endsWithRecord(mipf, record))
        if (const int error = appendWhole(mipf, record)) {
            reportWriteFailure(mipf, error);
            return nullptr;
        }
    // Added to as the candidates are found, and removed again should a write fail.
    const std::string preModels = outputName(".pre_models");
    int error = 0;
    FILE* f = openWhole(preModels, WholeMode::Append, &error);
    if (!f)
        reportWriteFailure(preModels, error);
    else
        PreModelsMade = markFile(preModels);
    return f;
}

// The chain from the colour stacks first..last-1 on every orientifold searched; 1 when the
// candidate limit stopped it.
int searchOrientifolds(IntegerList* ORI, SearchData* SD, int first, int last) {
    const bool susy = getSusySearch() != 0;
    int aborted = 0;
    TheoryContext.startSearch();
    for (int i : orientifoldList(ORI, SD->Ori_eff)) {
        Run.chain.ori = i;
        TheoryContext.bind(SD, i, susy);
        setGenericSearchContext(&TheoryContext);
        // The orientifold's conjugates and tachyon lists may be half made.
        if (stopSignal) {
            Run.stopped = 1;
            break;
        }
        aborted = searchOrientifold(first, last);
        if (aborted || Run.stopped)
            break;
    }
    return aborted;
}

// The error of the first write to ".pre_models" that failed, its closing included; 0 when all
// went in.
int closePreModels(FILE* preModels) {
    const int closed = closeWhole(preModels);
    Run.preModels = nullptr;
    return Run.preModelsError != 0 ? Run.preModelsError : closed;
}

void announceSearchStop() {
    announceCommandStop(searchCommand(false).c_str());
}

int endStoppedSearch() {
    setGenericSearchContext(nullptr);
    // A failure that ended the command said what became of the search and the way on.
    if (stopSignal && !commandFailed()) {
        // The candidates are numbered only at the end, so a rerun starts the theory afresh.
        announceSearchStop();
        Print("To resume, %s\n", rerunHint("it starts afresh").c_str());
    }
    return 0;
}

// Stopped while the theory's search data were set up: nothing was written or moved. A refusal
// that ended the command said why; run again, it refuses again.
int stoppedBeforeSearch() {
    if (commandFailed())
        return 0;
    announceSearchStop();
    Print("Nothing was written; to resume, %s\n", rerunHint("it starts afresh").c_str());
    return 0;
}

// Found only when they are written, a file the run cannot append to would cost the whole search,
// with its candidates numbered into the shared database and never scanned.
bool runFilesWritable() {
    // A plain file of an earlier run is moved aside; anything else stays in place and refuses.
    std::vector<std::string> asideFiles;
    for (const char* ext : {".pre_models", ".analysed", ".models", ".settings"})
        asideFiles.push_back(outputName(ext));
    if (!onlyPlainFilesAt("FindSM", 4, asideFiles))
        return false;
    for (const char* ext : {".mipf_data", ".spectra", ".none"})
        if (!outputFileAppendable("FindSM", 4, outputName(ext)))
            return false;
    // The database's files beside the list; the lock of another process is plain, and waited for.
    const std::string list = currentModelListPath();
    const std::string folder = list.substr(0, list.rfind('/') + 1);
    for (const std::string& name : {list, folder + "Lock", folder + "Models.ordering"})
        if (!outputFileAppendable("FindSM", 4, name))
            return false;
    return true;
}

// The range tag of the files the search will write, as far as it is known before the search data
// are set up; false when the range is not valid (refused once they are).
bool planRangeTag() {
    if (FirstBoundary == -1)
        setBoundaryLimitString(-1, -1);
    else if (FirstBoundary >= 0 && LastBoundary > FirstBoundary)
        setBoundaryLimitString(FirstBoundary, LastBoundary);
    else
        return false;
    return true;
}

// The files a search of other settings leaves for this one to move aside (".mipf_data" keeps the
// record of every run).
std::vector<std::string> otherSearchFiles() {
    std::vector<std::string> files;
    for (const char* ext : {".none", ".pre_models", ".analysed", ".models", ".spectra"})
        files.push_back(outputName(ext));
    return files;
}

// The job marker "finish" writes, named after the invariant without the range tag of the run.
std::string jobMarkerName() {
    std::string base = outputName("");
    const std::string tag = getBoundaryLimitString();
    if (!tag.empty() && base.ends_with(tag))
        base.resize(base.size() - tag.size());
    return base + ".finish";
}

// Files of other settings than the search's, or whose settings cannot be told, are not taken as
// its own: a ".none" or a complete ".analysed" would be taken as its answer, and the verdicts of
// an incomplete one mixed with its own. The job marker goes aside with them: left, it said
// "Finished" beside the files of the search begun afresh, cut short. False when they could not
// be moved aside.
bool setAsideOtherSettings() {
    return genericsettings::setAsideOtherSettings(
               filesettings::Files::GenericSearch, outputName(".analysed"), otherSearchFiles(),
               "search", {jobMarkerName()}) != genericsettings::Resume::Failed;
}

// The settings are recorded before the files they make are written.
bool recordRunSettings() {
    const std::string analysed = outputName(".analysed");
    if (const int error =
            genericsettings::recordSettings(filesettings::Files::GenericSearch, analysed)) {
        reportWriteFailure(genericsettings::recordFileOf(analysed), error);
        return false;
    }
    return true;
}

// Without candidates the ".none" marker replaces ".pre_models", while that is still this run's.
void markNoCandidates() {
    setGenericSearchContext(nullptr);
    const std::string preModels = outputName(".pre_models");
    if (const std::string lost = candidatesLostText(candidateFiles()); !lost.empty()) {
        reportNotDone("Search not recorded", "FindSM", 7,
                      lost + ": this run puts nothing more in place over that run's\nTo resume, " +
                          rerunHint("it starts afresh") + " once no other run is at work on it");
        return;
    }
    if (const int error = removeOwnFile(preModels, &PreModelsMade)) {
        reportWriteFailure(preModels, error);
        return;
    }
    const std::string none = outputName(".none");
    if (const int error = appendWhole(none, ""))
        reportWriteFailure(none, error);
}

// The stacks of a candidate (tensor product, invariant, orientifold, boundaries and
// multiplicities) and what the numbering made of them (model number and spectrum code).
std::string candidateStacks(const ModelLine& line) {
    const std::string text = line.candidate();
    return text.substr(text.find(' ') + 1);
}
std::string candidateNumbering(const ModelLine& line) {
    return std::to_string(line.nr) + " " + line.spectrum;
}

// The results an incomplete ".analysed" holds are gone on with only when they are this search's:
// a line whose stacks the ".models" just numbered gives another number or code (the database was
// replaced since, or the results are of another search), or, when the search was not cut, a line
// that ".models" does not hold at all, would be kept beside this search's own results and taken
// for them. (A search cut at a lower limit than before numbers only the first part of them.)
void setAsideForeignResults(const std::string& models) {
    const std::string analysed = outputName(".analysed");
    if (checkDir(analysed.c_str()) != 1)
        return;
    std::map<std::string, std::set<std::string>> numbered;
    ModelLineReader candidates(models, nullptr);
    for (ModelLine line; candidates.next(line);)
        if (line.nr != -1)
            numbered[candidateStacks(line)].insert(candidateNumbering(line));
    // Candidates not read to their end (a stop, a damaged line) tell nothing of the results.
    if (!candidates.readToEnd())
        return;
    const bool cut = candidates.endsCut();
    ModelLineReader results(analysed, nullptr);
    for (ModelLine line; results.next(line);) {
        if (line.nr == -1)
            continue;
        const auto found = numbered.find(candidateStacks(line));
        if (found == numbered.end() ? cut : found->second.count(candidateNumbering(line)) > 0)
            continue;
        Print("%s lists candidates that %s does not (model %d: \"%s\"); it is moved aside, and "
              "the candidates are solved afresh\n",
              analysed.c_str(), models.c_str(), line.nr, line.candidate().c_str());
        moveOldFile(analysed.c_str());
        forgetAnalysedCases();
        return;
    }
}

void scanModels(const std::string& models) {
    setAsideForeignResults(models);
    const double start = CPUTime();
    const ScanOutcome outcome = ModelScan(models.c_str(), std::nullopt, 0);
    Run.scanSeconds += CPUTime() - start;
    if (outcome.stopped()) {
        // Stopped within a line: the line's solutions and status were not written.
        reportStoppedScan(outcome, searchCommand(false).c_str(),
                          rerunHint("it scans the models not analysed yet"));
        // The models gone with the folder, a rerun searches again.
        if (inputGone(outcome))
            Print("To search again, %s\n", rerunHint("it starts afresh").c_str());
    }
}

// The candidates numbered into the database and the ".models" so written scanned; 1 when the
// scan ran.
int numberAndScan() {
    // The numbering describes new models through the context of the last orientifold searched.
    const double start = CPUTime();
    const int numbered = numberModels(candidateFiles());
    Run.numberingSeconds += CPUTime() - start;
    setGenericSearchContext(nullptr);
    // The ".models" of an earlier run was moved aside: one there now is this numbering's.
    const std::string models = outputName(".models");
    if (checkDir(models.c_str()) != 1) {
        // Stopped before it could number (waiting for another process's claim on the database)
        // or between two models; a numbering that failed said what became of the candidates.
        if (stopSignal && !commandFailed()) {
            announceSearchStop();
            if (numbered == 0)
                Print("No model was numbered; to resume, %s\n",
                      rerunHint("it starts afresh").c_str());
            else
                Print("The numbering stopped after %d new model%s, described in %s; to resume, "
                      "%s\n",
                      numbered, numbered == 1 ? "" : "s", outputName(".spectra").c_str(),
                      rerunHint("it starts afresh and numbers the others").c_str());
        }
        return 0;
    }
    // The numbering ended whole; a stop after it leaves the scan to the rerun.
    if (stopSignal) {
        announceSearchStop();
        Print("The models are numbered in %s\nTo resume, %s\n", models.c_str(),
              rerunHint("it scans them").c_str());
        return 0;
    }
    scanModels(models);
    return 1;
}

// The range tag names the files of one ranged run only: left on, it gave the files of the next
// commands (a quartet search's ".stat", a scan's ".analysed") the range of a search they are not.
struct RangeTagOfRun {
    RangeTagOfRun() = default;
    RangeTagOfRun(const RangeTagOfRun&) = delete;
    RangeTagOfRun& operator=(const RangeTagOfRun&) = delete;
    ~RangeTagOfRun() { setBoundaryLimitString(-1, -1); }
};

} // namespace

int FindSM(IntegerList* ORI) {
    // A background run that a failure ends says what became of the search, not that a line was
    // wrong: refused before it begins (its prerequisites, another run's claim), as the command
    // table names it for both searches that run this, or cut short, as named below.
    const RangeTagOfRun rangeTag;
    // The user's orientifold and boundary selection stand after the candidates' own.
    const KeptBoundarySelection keptSelection;
    const KeptOrientifold keptOrientifold;
    Run.SuccessLevel = 0;
    Run.PreModelCount = 0;
    stopOnControlFile();
    // The models found are numbered into the output directory's database: one ordering each.
    if (!modelOrderingMatches("FindSM", currentModelListPath()))
        return 0;
    const BulkInvariant* bulk = *getCurrentBulk();
    const bool named = bulk && bulk->MD;
    // The files of the range asked for are tried before anything is computed, and again once
    // the range's end is cut to the usable boundaries.
    const bool planned = planRangeTag();
    const std::string triedTag = getBoundaryLimitString();
    if (named && planned && !runFilesWritable())
        return 0;
    readSettings();
    SearchData* SD = searchDataOrRefusal("Nothing searched", "FindSM", 9);
    if (stopSignal)
        return stoppedBeforeSearch();
    if (!SD)
        return 0;
    if (refuseWithoutOrientifolds(SD, "FindSM", 2))
        return 0;
    int first = 0, last = 0;
    if (!colourRange(SD, &first, &last))
        return 0;
    if (named && (!planned || triedTag != getBoundaryLimitString()) && !runFilesWritable())
        return 0;
    // Every claim of the run that refuses it is named at once, whichever refuses it first: the
    // invariant's, that of the ".models" it scans, and the numbering's.
    const ClaimsAhead ahead({{outputName(".mipf_data")},
                             {outputName(".models")},
                             {currentModelDatabaseFiles().lock, lockClaimText}});
    // A second process on the same files would move them aside under the first one and number
    // its candidates from them.
    const RunClaim claim(outputName(".mipf_data"), true, true);
    if (claim.taken()) {
        reportNotDone("Nothing searched", "FindSM", 3,
                      "Another process is searching this model (" + outputName("") +
                          "); it is left to that one" +
                          refusingClaimsText({outputName(".mipf_data")}));
        return 0;
    }
    if (!claim.free()) {
        claim.reportFailure("Nothing searched", "FindSM", 5);
        return 0;
    }
    if (!setAsideOtherSettings())
        return 0;
    const int prepared = initGenericSearchMemory(5000);
    if (stopSignal)
        return stoppedBeforeSearch();
    if (prepared == 0)
        return 0;
    if (prepared == ModelsFileComplete) {
        if (!recordRunSettings())
            return 0;
        clearLeftoversOfEndedRun(false);
        scanModels(outputName(".models"));
        return 1;
    }
    // The results so far are gone on with: one the search could not append to would cost it
    // all its candidates, numbered and never scanned.
    const std::string analysed = outputName(".analysed");
    if (checkDir(analysed.c_str()) == 1 && !outputFileAppendable("FindSM", 4, analysed))
        return 0;
    if (!recordRunSettings())
        return 0;
    moveOldRunFiles();
    FILE* preModels = openRunFiles(SD);
    if (!preModels)
        return 0;
    startGenericSearchRun(preModels);
    const NamedBackgroundEnd begun("Search not completed");
    const int aborted = searchOrientifolds(ORI, SD, first, last);
    if (!Run.stopped && !aborted)
        writePreModels("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n");
    // Candidates missing from ".pre_models" would be taken for a complete search by the
    // numbering: the file is dropped, and a rerun searches afresh.
    if (const int error = closePreModels(preModels)) {
        setGenericSearchContext(nullptr);
        removeOwnFile(outputName(".pre_models"), &PreModelsMade);
        return reportWriteFailure(outputName(".pre_models"), error);
    }
    if (Run.stopped)
        return endStoppedSearch();
    if (Settings.infoLevel > 0)
        printSummary();
    if (Run.PreModelCount == 0) {
        markNoCandidates();
        return 0;
    }
    return numberAndScan();
}

GenericSearchContext* bindGenericSearchTheory(int ori, bool susy) {
    SearchData* SD = initStandardModelSearch();
    if (!SD || ori < 0 || ori >= SD->Ori_eff)
        return nullptr;
    TheoryContext.startSearch();
    TheoryContext.bind(SD, ori, susy);
    setGenericSearchContext(&TheoryContext);
    return &TheoryContext;
}

int findTachyonFreeSM(int mode) {
    static IntegerList list;
    switch (mode) {
    case 0:
        return 0;
    case -1:
        initList(&list, 100);
        list.cnt = 0;
        return 0;
    case 1: {
        OrientifoldInfo* OI = getCurrentOrientifold();
        if (OI)
            addToList(&list, OI->SequenceNumber);
        return 0;
    }
    case 2:
        FindSM(&list);
        return 1;
    default:
        Alert("findTachyonFreeSM", 0, 212404, "Invalid mode");
        return 0;
    }
}
