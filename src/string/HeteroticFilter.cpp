// The heterotic filter: the closure of the user's simple-current combinations into a group, its
// abstract structure, and the generation of every simple-current invariant of that group.
#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "numeric/Discrete.h"
#include "numeric/VectorUtility.h"
#include "string/Heterotic.h"
#include "string/HeteroticInternal.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace heterotic_internal;

namespace {

GuardedArray<int> elementMap{"map"};
// The files of one filter are read back together by "compute heterotic" (".heterotic" and
// ".AlgebraList") and number each other's lines (".origin", ".algebra"): they are put in place
// together at the end, so that a write that fails leaves them for the filter to be run again.
WriteGroup* resultFiles = nullptr;
// The line that says ".heterotic" was written, held until the filter's files are in place.
std::string heldWritten;

// The filter's files put in place, and then said written.
bool closeAndSay(WriteGroup& files) {
    const bool written = files.close("ComputeFilter");
    if (written && !heldWritten.empty())
        Print("%s", heldWritten.c_str());
    heldWritten.clear();
    return written;
}

// Products of rows of one collection, looked up in it; -1 after the report.
int productIn(VectorSpace* rows, TensorProduct* TP, int i, int j, const char* routine,
              const char* message) {
    const int NT = TP->NTensor;
    std::vector<int> out(static_cast<std::size_t>(NT));
    combine(TP, rowOf(rows, i), rowOf(rows, j), out.data());
    const int r = findRow(rows, out.data());
    if (r >= 0)
        return r;
    std::printf("Multiplying %d x %d\n", i, j);
    printVec(NT, rowOf(rows, i), "i");
    printVec(NT, rowOf(rows, j), "j");
    printVec(NT, out.data(), "out");
    Alert(routine, 0, 212404, "%s", message);
    return -1;
}

// Closes the generators into the filter; false after the report of a product that fails the
// effective-center test.
bool closeFilter(TensorProduct* TP) {
    const int NT = TP->NTensor;
    std::vector<int> product(static_cast<std::size_t>(NT), 0);
    enterOnce(&HeteroticFilter, product.data());
    bool added = true;
    while (added) {
        added = false;
        for (int g = 0; g < rowCount(&HeteroticFilterGenerators); g++)
            for (int e = 0; e < rowCount(&HeteroticFilter); e++) {
                combine(TP, rowOf(&HeteroticFilterGenerators, g), rowOf(&HeteroticFilter, e),
                        product.data());
                if (!CT_effectiveCenterCheck(TP, product.data())) {
                    PrintVec(NT, rowOf(&HeteroticFilterGenerators, g), "Generator");
                    PrintVec(NT, rowOf(&HeteroticFilter, e), "Filter element");
                    Alert("ComputeFilter", 1, 100302,
                          "The product of these two lies outside the effective center");
                    return false;
                }
                if (enterOnce(&HeteroticFilter, product.data()))
                    added = true;
            }
    }
    return true;
}

// ".heterotic" and ".AlgebraList" as this process left them when it last put a whole filter's
// files in place, with the counts it held then: a filter that finds both as they were (no other
// process wrote, replaced, made or removed them: the same inode, length and change time) holds
// what they hold and reads them no more.
struct CountsFile {
    std::string path;
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    bool operator==(const CountsFile& o) const {
        return path == o.path && there == o.there && device == o.device && inode == o.inode &&
               size == o.size && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};
std::vector<CountsFile> countsAsLeft;

std::vector<CountsFile> countsFiles() {
    std::vector<CountsFile> files;
    for (const char* postfix : {".heterotic", ".AlgebraList"}) {
        CountsFile file{outputName(postfix)};
        struct stat st {};
        if (stat(file.path.c_str(), &st) == 0)
            file = {file.path, true, st.st_dev, st.st_ino, st.st_size, st.st_ctim};
        files.push_back(file);
    }
    return files;
}

} // namespace

int FilterProduct(int i, int j, void* X) {
    auto* C = static_cast<FilterContext*>(X);
    return productIn(C->filter, C->TP, i, j, "FilterProduct", "Filter product not found");
}

void CurrentCurrentChargeForFilter(int i, int j, rat* Q, void* X) {
    auto* C = static_cast<FilterContext*>(X);
    TensorRatCharge(C->TP, rowOf(C->filter, j), rowOf(C->filter, i), Q);
}

void CurrentWeightForFilter(int i, rat* Q, void* X) {
    auto* C = static_cast<FilterContext*>(X);
    TensorRatWeight(C->TP, rowOf(C->filter, i), Q);
}

int TensorOrbitLength(TensorProduct* TP, int* vector) {
    return combinationOrder(TP, vector);
}

int ComputeFilter(TensorProduct* TP, int) {
    const std::string change = setupChange(TP);
    if (!change.empty()) {
        Alert("ComputeFilter", 0, 100302, "%s; run \"compute heterotic\" first", change.c_str());
        return 1;
    }
    if (!closeFilter(TP))
        return 1;
    const int F = rowCount(&HeteroticFilter);
    int* map = elementMap.reserve(2 * F + 10);
    std::fill(map, map + 2 * F + 10, 0);
    for (int e = 0; e < F; e++)
        map[F + e] = combinationOrder(TP, rowOf(&HeteroticFilter, e));
    resetCandidateChargeCodes();
    static FilterContext context;
    context = FilterContext{TP, &HeteroticFilter, 0};
    Discrete_Group* dg = DG_mapProduct(map, map + F, F, &context, FilterProduct);
    if (oldAlgorithm())
        return 0;
    // The counts go on from what the files hold now, and no other process writes them before
    // this filter's are in place: two filters give what they give one after the other.
    const FilesClaim claim(outputName(".heterotic"));
    if (!claim.held()) {
        claim.report("ComputeFilter");
        return 1;
    }
    // Counts that cannot be read are not taken for none: the files would be replaced without them.
    if (countsAsLeft.empty() || countsFiles() != countsAsLeft) {
        countsAsLeft.clear();
        if (const std::string unread = reloadResultCounts(false); !unread.empty()) {
            // A stop that cut the reading is the stop's to say.
            if (!stopSignal)
                Alert("ComputeFilter", 0, 120306, "%s; nothing done", unread.c_str());
            return 1;
        }
    }
    countsAsLeft.clear();
    WriteGroup results;
    WriteGroup* const outer = std::exchange(resultFiles, &results);
    // A stop at a question lets the group go and never comes back here: the next filter must not
    // find it as the group its files go to.
    UndoneAtStop outerBack{[outer] { resultFiles = outer; }};
    heldWritten.clear();
    const int r =
        GSC_computeAllGroupInvariants(dg, map, CurrentCurrentChargeForFilter,
                                      CurrentWeightForFilter, GSC_analyseInvariant, &context);
    // Repeated spectra reach the file only at every hundredth report; the end of the command
    // writes what the run counted.
    if (rowCount(&Spectra) > 0)
        writeHeteroticFile();
    resultFiles = outer;
    const bool written = closeAndSay(results);
    if (written && r != -5)
        countsAsLeft = countsFiles();
    return r == -5 || !written ? 1 : 0;
}

bool heterotic_internal::closeResultFiles() {
    return !resultFiles || closeAndSay(*resultFiles);
}

void heterotic_internal::sayWhenWritten(const std::string& line) {
    if (resultFiles)
        heldWritten = line;
    else
        Print("%s", line.c_str());
}
