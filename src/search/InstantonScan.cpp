// The instanton scan: for the lines of one model in a file of model lines, every boundary state
// that could act as an instanton on the model's stacks, tabulated with its intersections with
// them; the tadpole conditions are solved with each real instanton whose intersections are the
// ones required of it, and every solution is shown with its instanton zero modes.
#include "search/InstantonScan.h"

#include "base/Error.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "search/GenericSearchAnalysis.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchCounting.h"
#include "search/GenericSearchSettings.h"
#include "search/ModelScan.h"
#include "search/ScanStateGuard.h"
#include "search/SearchMemory.h"
#include "string/Anomalies.h"
#include "string/Intersections.h"
#include "string/OpenSpectrum.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"
#include "string/TadpoleSolver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Letters = 26;
// Per stack letter: 1 when intersections are required, and the pair (I1, I2) required.
int InstantonPref[Letters] = {};
int RequiredInstantonIntersection[2 * Letters] = {};
// The boundary of the instanton whose tadpoles are being solved.
int InstantonLabel = -1;

// What this scan built last.
ScanMemory Built;
int ConfigurationCount = 0;

const char StackLetters[] = "abcd";

// A line of standard output, in order with what Print holds.
void outcome(const char* line) {
    flushOutput();
    std::printf("%s\n", line);
    std::fflush(stdout);
}

bool anyRequirement() {
    for (int k = 0; k < 4; k++)
        if (InstantonPref[k])
            return true;
    return false;
}

// The labels and orientifold data a configuration is read with.
struct Configuration {
    int n = 0;
    int ori = 0;
    int labels[4] = {};
    int mults[4] = {};
    std::vector<int> conj, types;

    int conjugate(int x) const { return x < 0 ? -1 : conj[at(x)]; }
    bool present(int k) const { return labels[k] >= 0; }
};

// I(x, y), 0 for an absent stack.
int FI(int x, int y) {
    if (x < 0 || y < 0)
        return 0;
    int chir = 0;
    return FullIntersectionForClassMember(x, y, &chir);
}

// (FI(m, x^c), FI(m, x)) for each of the stacks a to d.
std::array<std::array<int, 2>, 4> stackPairs(const Configuration& c, int m) {
    std::array<std::array<int, 2>, 4> p{};
    for (int k = 0; k < 4; k++) {
        const int x = c.labels[k];
        p[at(k)] = {FI(m, c.conjugate(x)), FI(m, x)};
    }
    return p;
}

bool meetsRequirements(const std::array<std::array<int, 2>, 4>& p) {
    if (!anyRequirement())
        return false;
    for (int k = 0; k < 4; k++)
        if (InstantonPref[k] && (p[at(k)][0] != RequiredInstantonIntersection[2 * k] ||
                                 p[at(k)][1] != RequiredInstantonIntersection[2 * k + 1]))
            return false;
    return true;
}

void printRealRow(const char* kind, const Configuration& c, int A, int M, int Adj,
                  const std::array<std::array<int, 2>, 4>& p) {
    Print("%s", kind);
    Print("%2d %2d %2d       | ", Adj, (A + M) / 2, (A - M) / 2);
    for (int k = 0; k < 4; k++)
        if (k < 2 || c.present(k))
            Print("%c: %2d %2d       | ", StackLetters[k], p[at(k)][0], p[at(k)][1]);
    Print("\n");
}

// Ac, Mc and Adjc are those of the image of m.
void printComplexRow(const Configuration& c, int m, int A, int M, int Ac, int Mc, int Adjc) {
    const int mc = c.conjugate(m);
    const auto p = stackPairs(c, m);
    const auto q = stackPairs(c, mc);
    Print("U1: ");
    Print("%2d %2d %2d %2d %2d | ", Adjc, (A + M) / 2, (A - M) / 2, (Ac + Mc) / 2, (Ac - Mc) / 2);
    for (int k = 0; k < 4; k++)
        if (k < 2 || c.present(k))
            Print("%c: %2d %2d %2d %2d | ", StackLetters[k], p[at(k)][0], p[at(k)][1], q[at(k)][0],
                  q[at(k)][1]);
    Print("\n");
}

// One row of the table; the tadpoles are solved when m is a required instanton. False when a
// stop came while they were solved.
bool scanInstanton(const ModelLine& line, Configuration& c, int m) {
    InstantonLabel = m;
    const auto p = stackPairs(c, m);
    int A = 0, M = 0, Adj = 0, Ac = 0, Mc = 0, Adjc = 0;
    getDiagonalInfo(c.ori, m, &A, &M, &Adj);
    if (c.types[at(m)] == 0)
        getDiagonalInfo(c.ori, c.conjugate(m), &Ac, &Mc, &Adjc);
    // What the intersections read after a stop is no number.
    if (stopSignal)
        return false;
    Print("%5d %4d %4d %4d %4d | ", line.nr, c.labels[0], c.labels[1], c.labels[2], c.labels[3]);
    Print("%10d %5d %5d %5d | ", line.code, line.invariant, c.ori, m);
    switch (c.types[at(m)]) {
    case -1:
        printRealRow("O1: ", c, A, M, Adj, p);
        if (A == M && meetsRequirements(p)) {
            Print("Required instanton found; checking tadpoles\n");
            if (findTadpoleSolutionForInstanton(m, c.n, c.ori, c.labels, c.mults) ==
                TadpoleSolveStopped)
                return false;
        }
        break;
    case 1:
        printRealRow("S2: ", c, A, M, Adj, p);
        break;
    case 0:
        printComplexRow(c, m, A, M, Ac, Mc, Adjc);
        break;
    default:
        Print("Invalid case\n");
    }
    return true;
}

// Where the scan of the lines stands: what a refusal of one of them says became of the scan.
struct ScanPlace {
    std::string file;
    int line = 0;
    int scanned = 0; // lines whose table was made
    const char* end() const { return scanned > 0 ? "Scan not completed" : "Nothing scanned"; }
    std::string stoppedHere() const {
        return scanned > 0 ? "the scan of " + file + " stopped at line " + std::to_string(line) +
                                 ", which is not scanned"
                           : "nothing is scanned";
    }
};

// A real brane meets an instanton and its image alike: distinct numbers asked of it can never be
// met, and the scan ends at the line, in the user's words. False then.
bool printRequirements(const Configuration& c, const ModelLine& line, const ScanPlace& place) {
    for (int k = 0; k < c.n; k++) {
        const char letter = StackLetters[k];
        if (!InstantonPref[k]) {
            Print("No instanton interections required for stack %c\n", letter);
            continue;
        }
        const int I1 = RequiredInstantonIntersection[2 * k];
        const int I2 = RequiredInstantonIntersection[2 * k + 1];
        if (c.conjugate(c.labels[k]) == c.labels[k] && I1 != I2) {
            const std::string stack(1, letter);
            reportNotDone(place.end(), "InstantonScan", 1,
                          "Brane " + stack + " is real, but required instanton numbers are " +
                              "distinct: \"set instanton intersection " + stack + " " +
                              std::to_string(I1) + " " + std::to_string(I2) +
                              "\" asks them of stack " + stack + " of model " +
                              std::to_string(line.nr) + ", boundary " +
                              std::to_string(c.labels[k]) +
                              ", which is its own conjugate; " + place.stoppedHere() +
                              "\nTo scan it, ask equal numbers of stack " + stack +
                              ", or none (\"set instanton intersection " + stack + " -1 -1\")");
            return false;
        }
        Print("Required instanton for stack %c: %d %d\n", letter, I1, I2);
    }
    return true;
}

// The orientifold and labels of the line, checked against the current invariant: a line that
// names what is not there would read outside its tables.
bool readConfiguration(const ModelLine& line, Configuration& c) {
    if (!modelLineFitsTheory(line, "InstantonScan"))
        return false;
    std::copy(line.labels, line.labels + 4, c.labels);
    std::copy(line.mults, line.mults + 4, c.mults);
    c.ori = line.ori;
    OrientifoldInfo* OI = setStoredOrientifold(line.ori);
    loadOrientifoldConjugates(OI, 0);
    if (stopSignal)
        return false;
    const int B = TotalBoundaries();
    c.conj.assign(OI->Conjugates.X, OI->Conjugates.X + B);
    c.types.assign(OI->GroupTypes, OI->GroupTypes + B);
    return true;
}

// The table of the line's instantons, counted in place when made; false when a stop or a refusal
// cut it short.
bool scanConfiguration(const ModelLine& line, ScanPlace& place) {
    SMinfo& SM = genericSearchRun().chain;
    Print("######################### Model Data ###########################\n");
    Configuration c;
    if (!readConfiguration(line, c))
        return !stopSignal;
    c.n = mapVarsToSMData(SM, c.ori, c.labels, c.mults);
    if (!printRequirements(c, line, place))
        return false;
    SM.nr = line.nr;
    Print("Orientifold number %d; Number of fixed branes %d\n", c.ori, c.n);
    PrintVec(c.n, c.mults, "Multiplicities (after recombination of identical stack numbers): ");
    PrintVec(c.n, c.labels, "Boundaries: ");
    // Stacks that leave no room in the budget have no hidden sector, with any instanton.
    if (fixedStacksExceedBound(c.ori, c.n, c.labels, c.mults)) {
        place.scanned += stopSignal ? 0 : 1;
        return !stopSignal;
    }
    const int a = c.labels[0], b = c.labels[1];
    const int ac = c.conjugate(a), bc = c.conjugate(b);
    Print("      Brane a-b intersection: N_ab=%d, N_ab*=%d, N_a*b=%d, N_a*b*=%d\n", FI(a, bc),
          FI(a, b), FI(ac, bc), FI(ac, b));
    Print("      (To be compared to O1(U1): N_ma N_ma* (N_m*a N_m*a*) below)\n");
    Print("###################### Starting Instanton Search ###############\n");
    InitMoebiusSum();
    InitIntersection();
    int unused = 0;
    CheckChirality(0, 0, 0, &unused, &unused, &unused);
    for (int m = 0; m < TotalBoundaries(); m++)
        if (m <= c.conjugate(m) && !scanInstanton(line, c, m))
            return false;
    place.scanned += stopSignal ? 0 : 1;
    return !stopSignal;
}

void announce(const ModelLine& line) {
    Print("----------------------------------------------------\n");
    Print("Scanning raw input configuration %d\n", ConfigurationCount++);
    Print("        Boundary states: %d %d %d %d\n", line.labels[0], line.labels[1], line.labels[2],
          line.labels[3]);
    Print("        Multiplicities:  %d %d %d %d\n", line.mults[0], line.mults[1], line.mults[2],
          line.mults[3]);
    Print("----------------------------------------------------\n");
}

// The code and invariant of the last line whose invariant was not there: the lines after it
// that name them are refused without building again.
struct AbsentInvariant {
    int code = -1, invariant = -1;
};

// The lines of a number that names here another invariant than their search's record: the scan
// ends, nothing of them scanned.
void refuseOtherInvariant(const ModelLine& line, const std::string& other,
                          const ScanPlace& place) {
    reportNotDone(place.end(), "InstantonScan", 3,
                  other + ": the lines of invariant " + std::to_string(line.invariant) +
                      " are not this one's; " + place.stoppedHere());
}

// Builds the line's tensor product and invariant under the record of its invariant (in force in
// `held`) when they are not the current ones; false when the code cannot be built (the scan
// ends), the invariant is not there (the line is refused, *stop false) or a stop came (the scan
// ends; what was half built is built again later).
bool prepareTheory(const ModelLine& line, const std::string& input, AbsentInvariant& absent,
                   bool* stop, bool* switchesRead, const std::string& results, LineRecord& held,
                   const ScanPlace& place) {
    *stop = false;
    if (!lineOfNumberedInvariant(line, input, "InstantonScan")) {
        *stop = true;
        return false;
    }
    if (!modelLineNamesTheory(line, "InstantonScan"))
        return false;
    if (line.code == absent.code && line.invariant == absent.invariant) {
        refuseAbsentInvariant(line, "InstantonScan");
        return false;
    }
    const bool product = recordedProductOfLine(held, Built, line, input, [&] {
        Print("#################### New Tensor Product ########################\n");
        const bool built = BuildCY(line.code, *held.inForce) == 1;
        if (built && !stopSignal) {
            outcome("Finished building tensor product");
            Print("############ Finished building tensor product ##################\n");
        }
        return built;
    });
    if (!product || stopSignal) {
        Built.code = Built.invariant = -1;
        *stop = true;
        return false;
    }
    RecordInForce& record = *held.inForce;
    const bool settingsRecorded = recordBesideResults(record.search(), results);
    // Built by an earlier scan, the invariant of that number may be collected with other switches
    // for this input, as a new process would collect it.
    if (line.invariant == Built.invariant && !*switchesRead) {
        *switchesRead = true;
        if (!record.collectedAsRecorded()) {
            Built.invariant = -1;
        } else {
            sayHowRecorded(record.search());
            record.putOnSelection();
            listOrientifoldsAsRecorded(record.search());
            if (const std::string other =
                    settingsRecorded ? std::string()
                                     : builtOtherThanRecorded(record.search(), line.code,
                                                              line.invariant);
                !other.empty()) {
                Built.invariant = -1;
                refuseOtherInvariant(line, other, place);
                *stop = true;
                return false;
            }
        }
    }
    if (line.invariant == Built.invariant)
        return true;
    *switchesRead = true;
    Print("######################## New MIPF ##############################\n");
    flushOutput();
    std::printf("Building MIPF %d\n", line.invariant);
    collectAsRecorded(line.code, record);
    // An invariant that is not there would leave the previous one to be read as this one.
    Built.invariant = -1;
    std::string untold;
    const RecordedSelection selected = selectRecordedInvariant(line.invariant, record, &untold);
    if (selected == RecordedSelection::Untold) {
        reportNotDone("Nothing scanned", "InstantonScan", 4, untold + "; nothing is scanned");
        *stop = true;
        return false;
    }
    if (stopSignal || selected != RecordedSelection::Selected) {
        *stop = stopSignal != 0;
        if (!*stop) {
            absent = {line.code, line.invariant};
            refuseAbsentInvariant(line, "InstantonScan");
        }
        return false;
    }
    listOrientifoldsAsRecorded(record.search());
    // The record of settings beside the lines, compared next, names what differs.
    if (const std::string other =
            settingsRecorded
                ? std::string()
                : builtOtherThanRecorded(record.search(), line.code, line.invariant);
        !other.empty()) {
        refuseOtherInvariant(line, other, place);
        *stop = true;
        return false;
    }
    const bool opened = initializeOpenString() == 0 || !stopSignal;
    // Without search data the line cannot be scanned, nor the next ones of its invariant.
    if ((opened && initInstantonScan(place.end()) < 0) || stopSignal) {
        *stop = true;
        return false;
    }
    Built.invariant = line.invariant;
    outcome("Finished building MIPF");
    Print("####################### Finished building MIPF #################\n");
    return true;
}

// The solver's analysis is the scan's only while it runs.
struct AnalysisInstalled {
    AnalysisInstalled() { setAnalysisFunction(analyseGenericSM_with_instantons); }
    ~AnalysisInstalled() { resetAnalysisFunction(); }
};

// The zero modes of the instanton with the hidden stacks (those after the fixed ones).
int hiddenZeroModes(ChanPatonData* CPD, const int* conj) {
    const int I = InstantonLabel, Ic = conj[I];
    int modes = 0;
    for (int k = CPD->Nfix; k < CPD->Nactive; k++) {
        const int x = CPD->Active[at(k)], xc = conj[x];
        modes += FI(I, xc);
        if (Ic != I)
            modes += FI(Ic, xc);
        if (xc != x) {
            modes += FI(I, x);
            if (Ic != I)
                modes += FI(Ic, x);
        }
    }
    return modes;
}

double coupling(int x) {
    double re = 0, im = 0;
    getCurrentReflectionCoefficient(0, x, &re, &im);
    return re;
}

// The instanton as one more stack, of no dimension of its own.
void appendInstanton(ChanPatonData* CPD, int type) {
    const int n = CPD->Nactive;
    for (std::vector<int>* v : {&CPD->Active, &CPD->Types, &CPD->dims})
        if (v->size() <= at(n))
            v->resize(at(n + 1), 0);
    CPD->Active[at(n)] = InstantonLabel;
    CPD->Types[at(n)] = type;
    CPD->dims[at(n)] = 999;
    CPD->Nactive = n + 1;
}

} // namespace

void setInstanton(char stack, const int* inter) {
    const int k = stack - 'a';
    if (k < 0 || k >= Letters)
        return;
    InstantonPref[k] = inter[0] == -1 ? 0 : 1;
    RequiredInstantonIntersection[2 * k] = inter[0];
    RequiredInstantonIntersection[2 * k + 1] = inter[1];
}

int getInstanton(char stack, int* inter) {
    const int k = stack - 'a';
    if (k < 0 || k >= Letters)
        return 0;
    inter[0] = RequiredInstantonIntersection[2 * k];
    inter[1] = RequiredInstantonIntersection[2 * k + 1];
    return InstantonPref[k];
}

void resetInstantonRequirements() {
    for (int k = 0; k < Letters; k++) {
        InstantonPref[k] = 0;
        RequiredInstantonIntersection[2 * k] = RequiredInstantonIntersection[2 * k + 1] = 0;
    }
}

int initInstantonScan(const char* end) {
    const int* super = static_cast<const int*>(getIntParPointer("Super"));
    if (!super || *super == 0)
        return Type_IIB_Error(1);
    if (!searchDataOrRefusal(end, "InstantonScan", 4))
        return -1;
    if (CY_Check('B') == 0)
        Print("Non-chiral bulk extension (boundary states may be chiral)\n");
    if (CY_Check('I') == 0 && getSusySearch()) {
        Print("CY_Check('I') failed\n");
        return 0;
    }
    getTwoFormLabels();
    int unused = 0;
    CheckChirality(0, 0, 0, &unused, &unused, &unused);
    loadGlobalAnomalies(2);
    return 1;
}

int InstantonScan(const char* filename, int modelnr) {
    // Whatever the record puts in force is the reader's own: the user's state comes back.
    const ScanStateGuard keptState;
    // Its products are supersymmetric, collected without the outer automorphisms of their factors
    // (as BuildCY builds them), also a product built before and taken again.
    setIgnoreOuterAutomorphisms(1);
    // The user's orientifold and boundary selection stand after the candidates' own.
    const KeptBoundarySelection keptSelection;
    const KeptOrientifold keptOrientifold;
    // A ".models" file is removed by the tadpole scan that completes its ".analysed", which holds
    // the same model lines: a job that scans for instantons after it reads them there.
    const std::string results = completedResultsOf(convertFileName(filename));
    if (!results.empty())
        Print("%s is gone, as the scan that completed %s leaves it; its lines are read there\n",
              filename, results.c_str());
    // The stop is looked for at each line of the model scanned.
    ModelLineReader reader(results.empty() ? convertFileName(filename) : results, "InstantonScan",
                           false);
    if (!reader.opened()) {
        Alert("InstantonScan", 0, 100306, "Could not open input file %s (%s)\n", filename,
              reader.why().c_str());
        return 0;
    }
    AnalysisInstalled analysis;
    Built.forgetStale();
    const std::string input = convertFileName(filename);
    // The results file whose record of settings stands for the search that found the lines: that
    // of a ".models" input, or the ".analysed" its completed scan left.
    std::string record = results;
    if (record.empty())
        if (const char* analysed = changeExtension(input.c_str(), "models", "analysed"))
            record = analysed;
    if (!record.empty() && checkDir(genericsettings::recordFileOf(record).c_str()) == -1)
        record.clear();
    ModelLine line;
    AbsentInvariant absent;
    // The record of the line's invariant, in force while the scan reads its line.
    LineRecord held;
    bool stopped = false, switchesRead = false;
    // The theory whose lines were held against the record of settings of their search.
    std::pair<int, int> compared = {-1, -1};
    int found = 0;
    ScanPlace place{filename};
    // Once a line is scanned, a failure that ends a background run leaves the scan part done.
    std::optional<NamedBackgroundEnd> begun;
    // The end line (number -1) is no model.
    while (!stopped && reader.next(line)) {
        if (line.nr != modelnr || line.nr == -1)
            continue;
        found++;
        place.line = reader.lineNumber();
        if (place.scanned > 0 && !begun)
            begun.emplace("Scan not completed");
        stopped = stopSignal != 0;
        if (stopped)
            break;
        announce(line);
        bool stop = false;
        if (prepareTheory(line, input, absent, &stop, &switchesRead, record, held, place)) {
            // The lines are a search's candidates: scanned only under its settings, where the
            // record of settings beside them is that search's.
            if (compared != std::pair(line.code, line.invariant) &&
                recordBesideResults(held.inForce->search(), record)) {
                compared = {line.code, line.invariant};
                if (!linesOfRecordedSearch(input, record, line, *held.inForce, "InstantonScan"))
                    break;
            }
            stopped = !scanConfiguration(line, place);
        }
        if (stop && stopSignal)
            stopped = true;
        else if (stop)
            break;
    }
    Built.remember();
    // A job whose command names a model no line is of (a typo, a number of another database) got
    // nothing of what it asked for.
    if (found == 0 && !stopped && !reader.stopped()) {
        const std::string name = filename;
        const std::string unread =
            reader.readToEnd() ? "" : " read (" + name + " " + reader.why() + ")";
        reportNotDone("Nothing scanned", "InstantonScan", 2,
                      "No line of " + name + unread + " is of model " + std::to_string(modelnr) +
                          "; nothing is scanned");
        return 0;
    }
    // An error that ended the command said why; the line cannot be scanned as it stands.
    if (stopped && !commandFailed()) {
        announceCommandStop("\"scan instanton\"");
        Print("The instanton scan of %s stopped at line %d (model %d); run it again to scan the "
              "line\n",
              filename, reader.lineNumber(), line.nr);
    }
    return 0;
}

int analyseGenericSM_with_instantons(ChanPatonData* CPD) {
    SMinfo& SM = genericSearchRun().chain;
    // After a stop the amplitudes read as unknown: nothing can be accepted.
    if (stopSignal)
        return 0;
    OrientifoldInfo* OI = setStoredOrientifold(CPD->OI->SequenceNumber);
    loadOrientifoldConjugates(OI, 0);
    Print("Instanton tadpole solution found; checking global anomalies.\n");
    loadGlobalAnomalies(1);
    if (!globalAnomaliesCancel(CPD))
        return 0;
    Print("Instanton tadpole solution found; global anomalies cancel.\n");
    flushOutput();
    std::printf("\n\nStandard model spectrum nr: %d\n\n", SM.nr);
    Print("%s", solutionStacks(CPD, true).c_str());
    const int I = InstantonLabel;
    Print("\n\nNumber of Hidden sector-Instanton zero modes: %d\n",
          hiddenZeroModes(CPD, OI->Conjugates.X));
    Print("\n");
    Print("Orientifold tension: %15.7f\n", OI->Tension);
    Print("a-brane dilaton coupling: %15.7f\n", CPD->Nactive > 0 ? coupling(CPD->Active[0]) : 0.0);
    Print("Instanton dilaton coupling: %15.7f\n\n", coupling(I));
    appendInstanton(CPD, OI->GroupTypes[I]);
    CPD->mode = 1;
    GeneralOpenSectorAnalysis(CPD);
    // The spectrum was cut short: the solution is not taken.
    if (stopSignal)
        return 0;
    Print("\n\n_______________________________________________________\n");
    return 1;
}
