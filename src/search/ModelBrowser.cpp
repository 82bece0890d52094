// The model browser: one model of a read-only model database rebuilt from its stored data, its
// intersection and tensor counts recomputed and compared with the stored profile, and its open
// spectrum and particle content printed.
#include "search/ModelBrowser.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "numeric/VectorUtility.h"
#include "search/GenericSearchAnalysis.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchOrdering.h"
#include "search/ModelDatabase.h"
#include "search/ModelParticles.h"
#include "search/ModelScan.h"
#include "search/ScanStateGuard.h"
#include "search/SearchMemory.h"
#include "string/Intersections.h"
#include "string/OpenSpectrum.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const DashedLine =
    "--------------------------------------------------------------------------\n";

constexpr int RecordSize = 61;
constexpr int DataSize = 14;
constexpr int PairStacks[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Set once a browse has found the directory and both model files.
bool FilesFound = false;
std::vector<ModelStatistics> Statistics;

// A line longer than this was written by no search (some 400 bytes at most): zero bytes a crash
// left, or another file.
constexpr std::size_t LongestRecordLine = 64 << 10;

std::string modelDirectory() {
    const char* dir = static_cast<const char*>(getIntParPointer("ModelDir"));
    return dir ? dir : ".";
}

std::string modelPath(const char* file) {
    return modelDirectory() + "/" + file;
}

// The range of one number of a model file, as it is read.
struct FieldRange {
    int low, high;
    const char* name;
};

constexpr int Most = std::numeric_limits<int>::max();

// The fields of a "Models.list" record (entry k). No search comes near the bounds of the counts,
// multiplicities and charges; within them the particle rows of a model, their sums and the
// anomaly sums stay within their integers.
FieldRange listField(int k) {
    struct Span {
        int last;
        FieldRange range;
    };
    static constexpr Span Spans[] = {
        {3, {-2, 1, "group type"}},
        {7, {0, LargestRecordMultiplicity, "multiplicity"}},
        {11, {-LargestRecordCount, LargestRecordCount, "symmetric tensors"}},
        {15, {-LargestRecordCount, LargestRecordCount, "antisymmetric tensors"}},
        {21, {-LargestRecordCount, LargestRecordCount, "Gamma"}},
        {27, {-LargestRecordCount, LargestRecordCount, "Delta"}},
        {31, {-LargestRecordCharge, LargestRecordCharge, "hypercharge coefficient"}},
        {32, {1, LargestRecordCharge, "Norm"}},
        {34, {-LargestRecordCharge, LargestRecordCharge, "eigenvalue of generator c"}},
        {36, {0, LargestRecordMultiplicity, "block multiplicity of generator c"}},
        {38, {-LargestRecordCharge, LargestRecordCharge, "eigenvalue of generator d"}},
        {40, {0, LargestRecordMultiplicity, "block multiplicity of generator d"}},
        {46, {-1, 1, "brane identity"}},
        {47, {0, 19, "massless U(1)s"}},
        {55, {-LargestRecordCharge, LargestRecordCharge, "extra U(1) generator"}},
        {56, {0, Most, "model number"}},
        {57, {-1, Most, "first model of its group"}},
        {58, {-1, Most, "position in its hypercharge group"}},
        {59, {0, Most, "tensor product"}},
        // -1: an invariant without a number, which the browser cannot build.
        {60, {-1, Most, "invariant"}}};
    for (const Span& s : Spans)
        if (k <= s.last)
            return s.range;
    return {0, 0, ""};
}

// The fields of a "Models.data" line: the orientifold and labels are looked at again in the
// rebuilt theory.
FieldRange dataField(int k) {
    if (k == 0)
        return {0, Most, "model number"};
    if (k == 1)
        return {0, Most, "orientifold"};
    if (k < 10)
        return {-1, Most, "boundary label"};
    return {0, LargestRecordMultiplicity, "multiplicity"};
}

// The fields of a "Models.stat" line before its two words; a model number outside the table is
// the reading's own refusal.
FieldRange statField(int k) {
    if (k == 0)
        return {std::numeric_limits<int>::min(), Most, "not used"};
    if (k == 1)
        return {std::numeric_limits<int>::min(), Most, "model number"};
    return {0, Most, k == 2 ? "identical spectra" : "invariants"};
}

// The lines of a model file, one at a time, split at their blanks; blank lines are passed over.
// A line that is not whole (longer than any a search writes, or the last one without its
// newline: cut short) or that does not hold what its file holds ends the reading with the fault
// named: the file, the line and the field.
class ModelFileLines {
public:
    explicit ModelFileLines(const std::string& path)
        : in_(path, {.longestLine = LongestRecordLine}), path_(path) {}
    bool isOpen() const { return in_.is_open(); }
    const std::string& fault() const { return fault_; }

    // The next line's words; false at the end or at a fault.
    bool next(std::vector<std::string_view>& words) {
        while (std::getline(in_, text_)) {
            number_++;
            words = wordsOf(text_);
            if (words.empty())
                continue;
            if (in_.eof())
                return failed("a last line without its newline (cut short)");
            return true;
        }
        if (in_.cut())
            fault_ = path_ + " " + in_.why();
        return false;
    }
    // The line's fields, its first n words as integers (fields numbered from 1).
    bool integers(const std::vector<std::string_view>& words, int fields, int n,
                  FieldRange (*range)(int), int* v) {
        if (static_cast<int>(words.size()) != fields)
            return failed(formatLine("%zu field%s, not %d", words.size(),
                                     words.size() == 1 ? "" : "s", fields));
        for (int k = 0; k < n; k++) {
            const std::string_view w = words[static_cast<std::size_t>(k)];
            const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v[k]);
            if (ec != std::errc() || end != w.data() + w.size())
                return failed(formatLine("field %d (%s) is not an integer (\"%s\")", k + 1,
                                         range(k).name, escapedText(w, 24).c_str()));
        }
        return true;
    }
    // The fields of a line read for use within their ranges.
    bool inRange(const int* v, int n, FieldRange (*range)(int)) {
        for (int k = 0; k < n; k++) {
            const FieldRange r = range(k);
            if (v[k] < r.low || v[k] > r.high)
                return failed(formatLine("field %d (%s) is %d, outside %d to %d", k + 1, r.name,
                                         v[k], r.low, r.high));
        }
        return true;
    }
    bool failed(const std::string& why) {
        fault_ = formatLine("Line %d of %s: %s", number_, path_.c_str(), why.c_str());
        return false;
    }

private:
    static std::vector<std::string_view> wordsOf(std::string_view text) {
        std::vector<std::string_view> words;
        for (std::size_t at = 0;;) {
            at = text.find_first_not_of(" \t\r", at);
            if (at == std::string_view::npos)
                return words;
            const std::size_t end = std::min(text.find_first_of(" \t\r", at), text.size());
            words.push_back(text.substr(at, end - at));
            at = end;
        }
    }
    FileReader in_;
    std::string path_, text_, fault_;
    int number_ = 0;
};

void printStatistics(int reqnr, const std::string& name, const ModelStatistics& s,
                     const std::string& flags) {
    const bool hidden = flags.find("*****") != std::string::npos;
    const bool without = flags.find("#####") != std::string::npos;
    Print("%s", DashedLine);
    Print("Spectrum requested: %s (model number %d)\n", name.c_str(), reqnr);
    Print("Total number of chirally identical spectra in database:     %d\n", s.identical);
    Print("Total number of MIPFs containing this spectrum type:        %d\n", s.invariants);
    if (hidden && without) {
        Print("There is a solution to all tadpole conditions for this spectrum type\n");
        Print("with an additional hidden sector, and also without a hidden sector.\n");
    } else if (hidden) {
        Print("There is a solution to all tadpole conditions for this spectrum type,\n");
        Print("with an additional hidden sector.\n");
    } else if (without) {
        Print("There is a solution to all tadpole equations without hidden sector\n");
    }
    if (hidden || without) {
        Print("NOTE: The spectrum shown here is just an example\n");
        Print("      and may not be the one that allows a solution.\n");
    }
    Print("%s", DashedLine);
}

// The directory and both model files, checked until a browse has found them.
bool findModelFiles() {
    if (FilesFound)
        return true;
    const std::string directory = modelDirectory();
    Print("%s", DashedLine);
    Print(" Looking for data files in directory %s\n", directory.c_str());
    if (checkDir(directory.c_str()) != 0) {
        // A setting of the user's, as the files below are: refused as they are, not as a fault.
        Alert("BrowseGeneric", 0, 120306,
              "The model database directory %s does not exist\nUse \"set ModelDir\" to define "
              "correct path",
              directory.c_str());
        return false;
    }
    const std::string list = modelPath("Models.list"), data = modelPath("Models.data");
    if (checkDir(list.c_str()) != 1) {
        Alert("BrowseGeneric", 1, 120306, "The model list file %s does not exist", list.c_str());
        return false;
    }
    if (checkDir(data.c_str()) != 1) {
        Alert("BrowseGeneric", 2, 120306, "The model data file %s does not exist", data.c_str());
        return false;
    }
    FilesFound = true;
    return true;
}

// How a model's line was looked for: found, not there, or the reading ended at a fault.
enum class Lookup { Found, Absent, Fault };

// The first line of n integers whose entry `at` is the model's, its fields in range, into v.
Lookup findModelLine(ModelFileLines& in, int n, FieldRange (*range)(int), int at, int reqnr,
                     int* v) {
    std::vector<std::string_view> words;
    while (in.next(words)) {
        if (!in.integers(words, n, n, range, v))
            return Lookup::Fault;
        if (v[at] == reqnr)
            return in.inRange(v, n, range) ? Lookup::Found : Lookup::Fault;
    }
    return in.fault().empty() ? Lookup::Absent : Lookup::Fault;
}

// The model's line of "Models.data" into SM.
Lookup readModelData(SMinfo& SM, ModelFileLines& in, int reqnr) {
    int v[DataSize];
    const Lookup found = findModelLine(in, DataSize, dataField, 0, reqnr, v);
    if (found != Lookup::Found)
        return found;
    SM = SMinfo{};
    SM.nr = reqnr;
    SM.ori = v[1];
    std::memcpy(SM.boundaries, v + 2, 8 * sizeof(int));
    std::memcpy(SM.mults, v + 10, 4 * sizeof(int));
    if (SM.boundaries[6] == -1)
        SM.mults[3] = 0;
    return Lookup::Found;
}

// The stored orientifold and the labels of the present stacks must belong to the rebuilt
// invariant: a record of another model would index its tables out of range.
bool modelFitsTheory(const SMinfo& SM, const SearchData* SD) {
    if (SM.ori < 0 || SM.ori >= SD->Ori_eff) {
        Alert("BrowseGeneric", 3, 100302, "Orientifold %d not available", SM.ori);
        return false;
    }
    // A stack d is absent only with both labels -1.
    const int n = SM.boundaries[6] == -1 && SM.boundaries[7] == -1 ? 6 : 8;
    for (int k = 0; k < n; k++)
        if (SM.boundaries[k] < 0 || SM.boundaries[k] >= TotalBoundaries()) {
            Alert("BrowseGeneric", 4, 100302, "Label %d out of range", SM.boundaries[k]);
            return false;
        }
    return true;
}

// Intersection and tensor counts of the stacks on the model's orientifold; false when a stop cut
// the sums short.
bool recomputeCounts(SMinfo& SM) {
    const bool fourStacks = SM.boundaries[6] != -1;
    SM.Nbnd = fourStacks ? 4 : 3;
    std::memset(SM.Gamma, 0, sizeof SM.Gamma);
    std::memset(SM.Delta, 0, sizeof SM.Delta);
    std::memset(SM.A, 0, sizeof SM.A);
    std::memset(SM.S, 0, sizeof SM.S);
    for (int p = 0; p < 6; p++) {
        const int x = PairStacks[p][0], y = PairStacks[p][1];
        if (y < SM.Nbnd)
            BraneIntersection(SM.ori, SM.boundaries[2 * x], SM.boundaries[2 * y], &SM.Gamma[p],
                              &SM.Delta[p]);
    }
    for (int x = 0; x < SM.Nbnd; x++) {
        int A = 0, M = 0, Adj = 0, Ac = 0, Mc = 0, Adjc = 0;
        getDiagonalInfo(SM.ori, SM.boundaries[2 * x], &A, &M, &Adj);
        getDiagonalInfo(SM.ori, SM.boundaries[2 * x + 1], &Ac, &Mc, &Adjc);
        if (stopSignal)
            return false;
        SM.A[x] = (A - M - Ac + Mc) / 2;
        SM.S[x] = (A + M - Ac - Mc) / 2;
    }
    return true;
}

// The counts recomputed in the theory bound the particle rows as a record's do.
bool countsWithinBounds(const SMinfo& SM) {
    const struct {
        const char* name;
        const int* v;
        int n;
    } counts[] = {{"symmetric tensor", SM.S, 4},
                  {"antisymmetric tensor", SM.A, 4},
                  {"Gamma", SM.Gamma, 6},
                  {"Delta", SM.Delta, 6}};
    for (const auto& c : counts)
        for (int k = 0; k < c.n; k++)
            if (c.v[k] < -LargestRecordCount || c.v[k] > LargestRecordCount) {
                Alert("BrowseGeneric", 7, 100302,
                      "Model %d not browsed: its %s count %d, recomputed, is beyond %d", SM.nr,
                      c.name, c.v[k], LargestRecordCount);
                return false;
            }
    return true;
}

bool same(const int* u, const int* v, int n) {
    return std::memcmp(u, v, static_cast<std::size_t>(n) * sizeof(int)) == 0;
}

// Every disagreement with the stored profile is reported; the recomputed counts stay.
void compareWithRecord(const SMinfo& SM, const int* record) {
    if (!same(SM.S, record + 8, 4))
        Alert("browseGeneric", 0, 212404, "Symmetric tensor mismatch");
    if (!same(SM.A, record + 12, 4))
        Alert("browseGeneric", 0, 212404, "Anti-symmetric tensor mismatch");
    if (!same(SM.Gamma, record + 16, 6)) {
        printVec(6, SM.Gamma, "Gamma");
        printVec(6, record + 16, "v    ");
        Alert("browseGeneric", 0, 212404, "Gamma mismatch");
    }
    if (!same(SM.Delta, record + 22, 6)) {
        printVec(6, SM.Delta, "Delta");
        printVec(6, record + 22, "v    ");
        Alert("browseGeneric", 0, 212404, "Delta mismatch");
    }
}

// The rest of the stored profile (hypercharge, generators of c and d, identities, extra
// U(1)s); the stacks' multiplicities and the recomputed counts stay.
void takeOverRecord(SMinfo& SM, const int* record) {
    const SMinfo own = SM;
    loadRecordIntoSM(SM, record, false);
    std::memcpy(SM.mults, own.mults, sizeof SM.mults);
    std::memcpy(SM.S, own.S, sizeof SM.S);
    std::memcpy(SM.A, own.A, sizeof SM.A);
    std::memcpy(SM.Gamma, own.Gamma, sizeof SM.Gamma);
    std::memcpy(SM.Delta, own.Delta, sizeof SM.Delta);
}

// The model's tensor product, invariant and search context, under the record of the search that
// found it (in force in `held`); false when one is missing.
bool rebuildTheory(const SMinfo& SM, int code, int invariant, LineRecord& held) {
    ScanMemory built;
    ModelLine line;
    line.code = code;
    line.invariant = invariant;
    // A stopped collection holds no invariant to build.
    if (!recordedProductOfLine(held, built, line, "",
                               [&] {
                                   int levels[9];
                                   return interpretMinimalTensor(code, levels) >= 0 &&
                                          buildRecordedProduct(code, *held.inForce);
                               }) ||
        stopSignal)
        return false;
    RecordInForce& record = *held.inForce;
    collectAsRecorded(code, record);
    std::string untold;
    const RecordedSelection selected = selectRecordedInvariant(invariant, record, &untold);
    if (selected == RecordedSelection::Untold) {
        Alert("BrowseGeneric", 10, 100302, "%s; model %d not browsed", untold.c_str(), SM.nr);
        return false;
    }
    // Stopped while it was built, the invariant is not the recorded one, nor another.
    if (stopSignal || selected != RecordedSelection::Selected) {
        if (!stopSignal)
            Alert("BrowseGeneric", 5, 100302, "MIPF %d not available", invariant);
        return false;
    }
    // The model's orientifold is numbered in the list its search went over.
    listOrientifoldsAsRecorded(record.search());
    if (const std::string other = builtOtherThanRecorded(record.search(), code, invariant);
        !other.empty()) {
        Alert("BrowseGeneric", 8, 100302, "%s: model %d is not of this invariant; nothing browsed",
              other.c_str(), SM.nr);
        return false;
    }
    // Stopped in the set-up of the labels, there is nothing to search with.
    if (initializeOpenString() != 0 && stopSignal)
        return false;
    initSearchMemory();
    SearchData* SD = searchDataOrRefusal("Nothing browsed", "BrowseGeneric", 10);
    return SD && modelFitsTheory(SM, SD);
}

// The stacks' gauge group and open spectrum, then the particle content.
void printModelSpectrum(SMinfo& SM) {
    printVec(8, SM.boundaries, "Boundaries");
    printVec(4, SM.mults, "Multiplicities");
    SM.Nbnd = SM.boundaries[7] == -1 ? 3 : 4;
    OrientifoldInfo* OI = setStoredOrientifold(SM.ori);
    int vars[4] = {SM.boundaries[0], SM.boundaries[2], SM.boundaries[4], SM.boundaries[6]};
    ChanPatonData* CPD = generateChanPatonData(SM.Nbnd, OI, vars, SM.mults);
    CPD->mode = 1;
    GeneralOpenSectorAnalysis(CPD);
    if (stopSignal)
        return;
    printDetailedStandardModelData(SM, stdout);
}

// The model's line of "Models.data" into SM and its record of "Models.list"; false after the
// report. Both files are closed on return.
bool readModel(SMinfo& SM, int reqnr, int* record) {
    const std::string listPath = modelPath("Models.list"), dataPath = modelPath("Models.data");
    ModelFileLines list(listPath), data(dataPath);
    if (!list.isOpen() || !data.isOpen()) {
        Alert("BrowseGeneric", 0, 120306, "Use \"set ModelDir\" to define correct path");
        return false;
    }
    const Lookup dataLine = readModelData(SM, data, reqnr);
    if (dataLine == Lookup::Absent) {
        Alert("BrowseGeneric", 0, 100302, "Model nr %d not found in %s\n", reqnr, dataPath.c_str());
        return false;
    }
    // The first record whose entry 56 is the model's.
    const Lookup listLine = dataLine == Lookup::Found
                                ? findModelLine(list, RecordSize, listField, 56, reqnr, record)
                                : Lookup::Fault;
    if (listLine == Lookup::Absent) {
        Alert("BrowseGeneric", 0, 100302, "Model nr %d not found\n", reqnr);
        return false;
    }
    if (listLine == Lookup::Fault) {
        const std::string& fault = data.fault().empty() ? list.fault() : data.fault();
        Alert("BrowseGeneric", 6, 100302, "%s; model %d not browsed", fault.c_str(), reqnr);
        return false;
    }
    return true;
}

} // namespace

void resetModelBrowser() {
    FilesFound = false;
}

const ModelStatistics* readModelStatistics(int reqnr) {
    const std::string path = modelPath("Models.stat");
    if (checkDir(path.c_str()) != 1) {
        Alert("readModelStatistics", 0, 120306, "The model statistics file %s does not exist",
              path.c_str());
        return nullptr;
    }
    ModelFileLines in(path);
    if (!in.isOpen()) {
        Alert("readModelStatistics", 1, 120306, "Cannot open Models.stat file %s", path.c_str());
        return nullptr;
    }
    Statistics.assign(ModelStatisticsSize, ModelStatistics{});
    bool found = false;
    constexpr int Numbers = 4, Fields = Numbers + 2;
    int v[Numbers];
    std::vector<std::string_view> words;
    while (in.next(words)) {
        if (!in.integers(words, Fields, Numbers, statField, v) ||
            !in.inRange(v, Numbers, statField))
            break;
        const int nr = v[1];
        if (nr < 0 || nr >= ModelStatisticsSize) {
            Alert("readModelStatistics", 2, 112413, "Too many models in Models.stat file");
            return nullptr;
        }
        const std::string name(words[4]), flags(words[5]);
        ModelStatistics& s = Statistics[static_cast<std::size_t>(nr)];
        s.identical = v[2];
        s.invariants = v[3];
        s.flag = flags.find("#####") != std::string::npos   ? 2
                 : flags.find("*****") != std::string::npos ? 1
                                                            : 0;
        if (nr == reqnr) {
            found = true;
            printStatistics(reqnr, name, s, flags);
        }
    }
    if (!in.fault().empty()) {
        Alert("readModelStatistics", 3, 100302, "%s; nothing browsed", in.fault().c_str());
        return nullptr;
    }
    if (!found) {
        Alert("readModelStatistics", 0, 100302, "Model nr. %d is not contained in the database",
              reqnr);
        return nullptr;
    }
    return Statistics.data();
}

void BrowseGeneric(int reqnr, int info_level) {
    // Whatever the record puts in force is the reader's own: the user's state comes back.
    const ScanStateGuard keptState;
    SMinfo& SM = genericSearchRun().chain;
    if (!findModelFiles())
        return;
    // The records' labels name boundaries only under the ordering they were written with.
    const int ordering = readModelOrdering(modelDirectory());
    if (ordering < 0 || !readModelStatistics(reqnr))
        return;
    setIntPar("ZNX_VERSION", ordering);
    setIntPar("Invariant info_level", info_level);
    setIntPar("Orientifold info_level", info_level);
    int record[RecordSize];
    if (!readModel(SM, reqnr, record))
        return;
    if (record[60] == -1) {
        Alert("BrowseGeneric", 9, 100302,
              "Model %d was found on an invariant of %d without a number (-1 in %s), which the "
              "browser cannot build; the record of the search that found it, its \".mipf_data\" "
              "named \"..._MIPF__unnumbered_...\", builds it",
              reqnr, record[59], modelPath("Models.list").c_str());
        return;
    }
    std::printf("Building Tensor product %d, MIPF %d\n", record[59], record[60]);
    int levels[9];
    if (interpretMinimalTensor(record[59], levels) < 0)
        return;
    std::memcpy(SM.types, record, 4 * sizeof(int));
    if (!same(SM.mults, record + 4, 4)) {
        printVec(4, SM.mults, "SM.mults");
        printVec(4, record + 4, "v");
        Alert("BrowseGeneric", 0, 212404, "Multiplicity discrepancy");
    }
    // The record of the search that found the model, in force while it is browsed.
    LineRecord held;
    if (!rebuildTheory(SM, record[59], record[60], held))
        return;
    if (!recomputeCounts(SM) || !countsWithinBounds(SM))
        return;
    compareWithRecord(SM, record);
    takeOverRecord(SM, record);
    printModelSpectrum(SM);
}
