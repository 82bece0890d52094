// The model browser: one model of a read-only model database rebuilt from its stored data, its
// intersection and tensor counts recomputed and compared with the stored profile, and its open
// spectrum and particle content printed.
#include "search/ModelBrowser.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "numeric/VectorUtility.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchOrdering.h"
#include "search/ModelDatabase.h"
#include "search/ModelParticles.h"
#include "search/ModelScan.h"
#include "search/SearchMemory.h"
#include "string/Intersections.h"
#include "string/OpenSpectrum.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const DashedLine =
    "--------------------------------------------------------------------------\n";

constexpr int RecordSize = 61;
constexpr int PairStacks[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Set once a browse has found the directory and both model files.
bool FilesFound = false;
std::vector<ModelStatistics> Statistics;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openForReading(const std::string& path) {
    return File(openTextToRead(path));
}

std::string modelDirectory() {
    const char* dir = static_cast<const char*>(getIntParPointer("ModelDir"));
    return dir ? dir : ".";
}

std::string modelPath(const char* file) {
    return modelDirectory() + "/" + file;
}

// A blank-free word of any length: names and flags cannot overflow a buffer.
bool readWord(FILE* in, std::string& word) {
    int ch = std::fgetc(in);
    while (ch != EOF && std::isspace(ch))
        ch = std::fgetc(in);
    if (ch == EOF)
        return false;
    word.clear();
    for (; ch != EOF && !std::isspace(ch); ch = std::fgetc(in))
        word += static_cast<char>(ch);
    return true;
}

bool readInts(FILE* in, int* v, int n) {
    for (int k = 0; k < n; k++)
        if (std::fscanf(in, "%d", &v[k]) != 1)
            return false;
    return true;
}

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
        Alert("BrowseGeneric", 0, 120406,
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

// The model's line of "Models.data" into SM.
bool readModelData(SMinfo& SM, FILE* in, int reqnr) {
    int v[14];
    while (readInts(in, v, 14)) {
        if (v[0] != reqnr)
            continue;
        SM = SMinfo{};
        SM.nr = reqnr;
        SM.ori = v[1];
        std::memcpy(SM.boundaries, v + 2, 8 * sizeof(int));
        std::memcpy(SM.mults, v + 10, 4 * sizeof(int));
        if (SM.boundaries[6] == -1)
            SM.mults[3] = 0;
        return true;
    }
    return false;
}

// The model's record of "Models.list".
bool readModelRecord(FILE* in, int reqnr, int* record) {
    while (readInts(in, record, RecordSize))
        if (record[56] == reqnr)
            return true;
    return false;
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

// Intersection and tensor counts of the stacks on the model's orientifold.
void recomputeCounts(SMinfo& SM) {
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
        SM.A[x] = (A - M - Ac + Mc) / 2;
        SM.S[x] = (A + M - Ac - Mc) / 2;
    }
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

// The model's tensor product, invariant and search context; false when one is missing.
bool rebuildTheory(const SMinfo& SM, int code, int invariant) {
    // A stopped collection holds no invariant to build.
    if (!buildTensorProduct(code) || stopSignal)
        return false;
    useRecordedCollectionSwitches(code, invariant);
    if (buildInvariant(std::to_string(invariant).c_str(), 1) != 0) {
        if (!stopSignal)
            Alert("BrowseGeneric", 5, 100302, "MIPF %d not available", invariant);
        return false;
    }
    // Stopped in the set-up of the labels, there is nothing to search with.
    if (initializeOpenString() != 0 && stopSignal)
        return false;
    initSearchMemory();
    SearchData* SD = initStandardModelSearch();
    if (!SD) {
        Print("initStandardModelSearch failed\n");
        return false;
    }
    return modelFitsTheory(SM, SD);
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
    File in = openForReading(path);
    if (!in) {
        Alert("readModelStatistics", 1, 120406, "Cannot open Models.stat file");
        return nullptr;
    }
    Statistics.assign(ModelStatisticsSize, ModelStatistics{});
    bool found = false;
    int v[4];
    std::string name, flags;
    while (readInts(in.get(), v, 4) && readWord(in.get(), name) && readWord(in.get(), flags)) {
        const int nr = v[1];
        if (nr < 0 || nr >= ModelStatisticsSize) {
            Alert("readModelStatistics", 2, 112413, "Too many models in Models.stat file");
            return nullptr;
        }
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
    if (!found) {
        Alert("readModelStatistics", 0, 100302, "Model nr. %d is not contained in the database",
              reqnr);
        return nullptr;
    }
    return Statistics.data();
}

void BrowseGeneric(int reqnr, int info_level) {
    SMinfo& SM = genericSearchRun().chain;
    if (!findModelFiles())
        return;
    // The records' labels name boundaries only under the ordering they were written with.
    const int ordering = readModelOrdering(modelDirectory());
    if (ordering < 0 || !readModelStatistics(reqnr))
        return;
    setIntPar("ZNX_VERSION", ordering);
    const std::string listPath = modelPath("Models.list"), dataPath = modelPath("Models.data");
    File list = openForReading(listPath);
    File data = openForReading(dataPath);
    if (!list || !data) {
        Alert("BrowseGeneric", 0, 120306, "Use \"set ModelDir\" to define correct path");
        return;
    }
    setIntPar("Invariant info_level", info_level);
    setIntPar("Orientifold info_level", info_level);
    if (!readModelData(SM, data.get(), reqnr)) {
        Alert("BrowseGeneric", 0, 100302, "Model nr %d not found in %s\n", reqnr, dataPath.c_str());
        return;
    }
    data.reset();
    int record[RecordSize];
    if (!readModelRecord(list.get(), reqnr, record)) {
        Alert("BrowseGeneric", 0, 100302, "Model nr %d not found\n", reqnr);
        return;
    }
    list.reset();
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
    if (!rebuildTheory(SM, record[59], record[60]))
        return;
    recomputeCounts(SM);
    compareWithRecord(SM, record);
    takeOverRecord(SM, record);
    printModelSpectrum(SM);
}
