// The model scan: the lines of a ".models" file (or another file of model lines) solved for a
// hidden sector one by one, each outcome appended to the ".analysed" file so that a stopped scan
// resumes where it stopped; and the builder of the tensor products the lines name.
#include "base/Error.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "search/SearchSMGeneric.h"
#include "string/TadpoleSolver.h"
#include "tensor/Coset.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

TensorProductBuilder tensorBuilder = nullptr;

// Kept across calls: what the last scan built, so that a scan resumes without rebuilding.
ScanMemory Built;

void appendResult(const std::string& results, const ModelLine& l, int status) {
    if (results.empty())
        return;
    FILE* out = Fopen(results.c_str(), "a");
    if (!out)
        return;
    std::fprintf(out, "%d %d %d %d %d %d %d %d %d %d %d %d %s %d\n", l.nr, l.code, l.invariant,
                 l.ori, l.labels[0], l.labels[1], l.labels[2], l.labels[3], l.mults[0], l.mults[1],
                 l.mults[2], l.mults[3], l.spectrum, status);
    Fclose(out);
}

void appendEndLine(const std::string& results, int status) {
    if (results.empty())
        return;
    FILE* out = Fopen(results.c_str(), "a");
    if (!out)
        return;
    std::fprintf(out, "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name %d\n", status);
    Fclose(out);
}

// Solves one model line for a hidden sector; the status of the ".analysed" line.
int solveModel(const ModelLine& line) {
    int labels[4], mults[4];
    std::memcpy(labels, line.labels, sizeof labels);
    std::memcpy(mults, line.mults, sizeof mults);
    setAnalysisFunction(analyseGenericSM);
    const int n = mapVarsToSMData(line.ori, labels, mults);
    SM.nr = line.nr;
    const int rc = findTadpoleSolutionForSM(n, line.ori, labels, mults);
    return rc == 1 ? -3 : rc;
}

ModelSolver solver = solveModel;

// The solver's analysis and the model data file are the scan's only while it runs.
struct ScanEnd {
    ~ScanEnd() {
        Built.remember();
        resetAnalysisFunction();
        setModelDataFile("");
    }
};

} // namespace

bool ModelLine::read(FILE* in) {
    return std::fscanf(in, "%d %d %d %d %d %d %d %d %d %d %d %d %255s %d", &nr, &code, &invariant,
                       &ori, &labels[0], &labels[1], &labels[2], &labels[3], &mults[0], &mults[1],
                       &mults[2], &mults[3], spectrum, &status) == 14;
}

void ModelLine::key(int* k) const {
    k[0] = nr;
    k[1] = ori;
    std::memcpy(k + 2, labels, sizeof labels);
    std::memcpy(k + 6, mults, sizeof mults);
}

bool ModelLine::analysed() const {
    int k[10];
    key(k);
    return isAlreadyAnalysed(k) == 1;
}

void ScanMemory::forgetStale() {
    if (QueryCFT() != theory)
        code = invariant = -1;
    else if (QueryBulkInvariant() != bulk)
        invariant = -1;
}

void ScanMemory::remember() {
    theory = QueryCFT();
    bulk = QueryBulkInvariant();
}

void setModelSolver(ModelSolver step) {
    solver = step ? step : solveModel;
}

void setTensorProductBuilder(TensorProductBuilder builder) {
    tensorBuilder = builder;
}

bool buildTensorProduct(int cy) {
    if (!tensorBuilder)
        return false;
    tensorBuilder(cy);
    return true;
}

int BuildCY(int cy) {
    Print("Building CY %d\n", cy);
    setIgnoreOuterAutomorphisms(1);
    Alert("BuildCY", 0, 100218,
          "Outer automorphims will be ignored (irrelevant for Susy tensor product)");
    int levels[9];
    if (interpretMinimalTensor(cy, levels) < 0 || !buildTensorProduct(cy))
        return -1;
    return 1;
}

void ModelScan(const char* filename, int modelnr, int generate_model) {
    FILE* in = std::fopen(convertFileName(filename), "r");
    if (modelnr == -1)
        Print("Scanning file %s\n", filename);
    else
        Print("Scanning file %s for models of type %d\n", filename, modelnr);
    if (!in) {
        Alert("ModelScan", 0, 120406, "Could not open input file %s\n", filename);
        return;
    }
    const char* renamed = changeExtension(convertFileName(filename), "models", "analysed");
    const bool useStatus = renamed != nullptr;
    std::string results = useStatus ? renamed : "";
    if (!useStatus)
        Alert("ModelScan", 4, 100218, "Status info in input file ignored");
    Built.forgetStale();
    ScanEnd scanEnd;
    int failedCode = -1, failedInvariant = -1;
    int lastStatus = 0;
    ModelLine line;
    while (line.read(in)) {
        lastStatus = line.status;
        if (modelnr == -1 ? line.nr == -1 : line.nr != modelnr)
            continue;
        if (line.analysed())
            continue;
        setModelDataFile(std::string(getOutputDir()) + line.spectrum);
        if (checkDir(getModelDataFile().c_str()) == 1)
            Alert("ModelScan", 2, 100218,
                  "An example of this type (%s) already exists, continuing anyway", line.spectrum);
        if (useStatus && line.status == -1) {
            PrintNoRepeat("Case skipped; no solutions previously", "");
            continue;
        }
        if (useStatus && line.status == -3) {
            PrintNoRepeat("Case skipped; aborted previously", "");
            continue;
        }
        if (line.code == failedCode && line.invariant == failedInvariant)
            continue;
        if (generate_model == 1) {
            // Also when the code was built before: the theory built since is no longer it.
            if (getSusySearch() == 0) {
                std::fclose(in);
                Alert("ModelScan", 0, 112311,
                      "Model re-generation for non-supersymmetric spectra not yet built in");
                return;
            }
            if (line.code != Built.code) {
                if (BuildCY(line.code) != 1) {
                    std::fclose(in);
                    return;
                }
                Built.code = line.code;
                Built.invariant = -1;
            }
            if (line.invariant != Built.invariant) {
                if (!useStatus && results.find("analysed") != std::string::npos)
                    appendEndLine(results, line.status);
                Print("Building MIPF %d\n", line.invariant);
                // An invariant that is not there would leave the models to the previous one.
                const bool built = buildInvariant(std::to_string(line.invariant).c_str(), 1) == 0;
                if (built)
                    initializeOpenString();
                if (!built || initGenericSearchMemory(200000) == 0) {
                    failedCode = line.code;
                    failedInvariant = line.invariant;
                    Built.invariant = -1;
                    continue;
                }
                Built.invariant = line.invariant;
                if (!useStatus)
                    results = getCurrentOutputFileName(".analysed");
                // The memory has just read the cases an incomplete ".analysed" lists.
                if (line.analysed())
                    continue;
            }
        }
        // Without ".models" in its name the input names no results file: the current
        // output name does.
        if (results.empty())
            results = getCurrentOutputFileName(".analysed");
        const int rc = solver(line);
        flushOutput();
        std::fflush(stdout);
        appendResult(results, line, rc);
    }
    std::fclose(in);
    // A scan of one model number leaves the other models to later scans: no end line, and the
    // input stays.
    if (modelnr != -1)
        return;
    appendEndLine(results, lastStatus);
    if (useStatus)
        unlink(convertFileName(filename));
}
