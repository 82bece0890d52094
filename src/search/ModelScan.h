// The model scan: the lines of a ".models" file solved for a hidden sector one by one and
// recorded in its ".analysed" file, the memory of the cases already analysed, and the building of
// the tensor products the lines name.
#pragma once

#include <cstdio>
#include <string>

// One line of a ".models" or ".analysed" file.
struct ModelLine {
    int nr = 0, code = 0, invariant = 0, ori = 0;
    int labels[4] = {}, mults[4] = {};
    char spectrum[256] = {};
    int status = 0;

    bool read(FILE* in);
    // Model number, orientifold, labels and multiplicities.
    void key(int* k) const;
    // Among the cases an incomplete ".analysed" file lists.
    bool analysed() const;
};

// The tensor-product code and bulk invariant a scan built last, kept across its calls. They
// count only while the theory and invariant built are still current: other commands may build
// others between two scans.
class ScanMemory {
public:
    int code = -1;
    int invariant = -1;
    // The ".analysed" file whose cases the model memory of that invariant holds.
    std::string analysed;
    // At the start of a scan: forgets what is no longer current.
    void forgetStale();
    // At its end, when only the scan itself changed the theory: what is current now is its own.
    void remember();

private:
    int theory = -1, bulk = -1;
};

void ModelScan(const char* filename, int modelnr, int generate_model);
// The step that solves one line for the model scan, giving the line's status; null restores the
// tadpole solver. The benchmark measures the scan's own work per line with a step of its own.
using ModelSolver = int (*)(const ModelLine& line);
void setModelSolver(ModelSolver step);
int BuildCY(int cy);
// Steps that make the tensor product of code cy (its levels already valid) the current theory
// with its simple-current invariants collected with the given switches; installed by the command
// layer.
using TensorProductBuilder = void (*)(int cy, int symmetric, int rejectPermutations);
void setTensorProductBuilder(TensorProductBuilder builder);
// The installed builder run on cy (its levels already valid); false when none is installed.
bool buildTensorProduct(int cy);
// Collects the current product's invariants again when the switches in force differ from those
// the searches in the output folder recorded for invariant `invariant` (without a record:
// symmetric, permutations rejected), so that the invariant's number names the one searched.
void useRecordedCollectionSwitches(int cy, int invariant);
// 1 when the ten-int key (model number, orientifold, labels, multiplicities) is among the
// cases an incomplete ".analysed" file lists.
int isAlreadyAnalysed(const int* key);
// A case just written to the ".analysed" file the memory was read from: not to be solved again.
void rememberAnalysedCase(const int* key);
// The memory of analysed cases emptied, for a scan of another ".analysed" file.
void forgetAnalysedCases();
