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

// ".heterotic" and ".AlgebraList" as this process last read them or put them in place, each as
// the file it read or wrote tells it, with the counts it holds of them: a filter that finds both
// still so (no other process wrote, replaced, made or removed them since) holds what they hold
// and reads them no more. Empty where what it holds is not theirs (a filter that failed or was
// stopped on the way, or one whose files joined another's group, not yet in place).
std::vector<FileAsLeft> countsAsLeft;

// Whether the files of counts of the current output are still as left.
bool countsStillAsLeft(const std::vector<FileAsLeft>& left) {
    return left.size() == 2 && left[0].path == outputName(".heterotic") &&
           left[1].path == outputName(".AlgebraList") &&
           std::all_of(left.begin(), left.end(), stillAsLeft);
}

// The files of counts as the filter's group left them: each as it put it in place, else as the
// filter found it at its start (read, or still as left), which the group did not touch.
std::vector<FileAsLeft> countsLeftBy(const std::vector<FileAsLeft>& before,
                                     const std::vector<FileAsLeft>* placed) {
    if (!placed)
        return {};
    std::vector<FileAsLeft> left;
    for (const char* postfix : {".heterotic", ".AlgebraList"}) {
        const std::string name = outputName(postfix);
        const auto named = [&name](const FileAsLeft& f) { return f.path == name; };
        auto at = std::find_if(placed->begin(), placed->end(), named);
        if (at == placed->end()) {
            at = std::find_if(before.begin(), before.end(), named);
            if (at == before.end())
                return {};
        }
        left.push_back(*at);
    }
    return left;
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
    // A background run that a failure ends says what became of the filter, not that a line was
    // wrong: refused before it begins (another run's claim, its files), or cut short.
    const NamedBackgroundEnd refused("Nothing filtered");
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
    const FilterOutputNames names;
    // A run refused for the claim learns at once of the unfinished groups of other hosts over
    // these files too, which would refuse it next.
    const ClaimsAhead groupsAhead({}, {outputName(".heterotic"), outputName(".origin"),
                                       outputName(".algebra"), outputName(".AlgebraList")});
    // The counts go on from what the files hold now, and no other process writes them before
    // this filter's are in place: two filters give what they give one after the other.
    const FilesClaim claim(outputName(".heterotic"));
    if (!claim.held()) {
        claim.report("ComputeFilter");
        return 1;
    }
    // What the counts go on from is what stands now, under the claim: the files as this process
    // left them, or else read again (another run may have taken them up and written them while
    // this one was stopped between two filters). Counts that cannot be read are not taken for
    // none: the files would be replaced without them.
    std::vector<FileAsLeft> before = std::exchange(countsAsLeft, {});
    if (!countsStillAsLeft(before)) {
        before.clear();
        if (const std::string unread = reloadResultCounts(false, &before); !unread.empty()) {
            // A stop that cut the reading is the stop's to say.
            if (!stopSignal)
                Alert("ComputeFilter", 0, 120306, "%s; nothing done", unread.c_str());
            return 1;
        }
    }
    WriteGroup results;
    WriteGroup* const outer = std::exchange(resultFiles, &results);
    // A stop at a question lets the group go and never comes back here: the next filter must not
    // find it as the group its files go to.
    UndoneAtStop outerBack{[outer] { resultFiles = outer; }};
    heldWritten.clear();
    const NamedBackgroundEnd begun("Filter not completed");
    const int r =
        GSC_computeAllGroupInvariants(dg, map, CurrentCurrentChargeForFilter,
                                      CurrentWeightForFilter, GSC_analyseInvariant, &context);
    // A stopped filter stores nothing: its group is let go, the files as the filter before left
    // them. Past the commit a stop is too late for it, and its counts go in whole.
    const bool stopped = !commitUnlessStopped();
    // Repeated spectra reach the file only at every hundredth report; the end of the command
    // writes what the run counted.
    if (!stopped && rowCount(&Spectra) > 0)
        writeHeteroticFile();
    resultFiles = outer;
    if (stopped) {
        heldWritten.clear();
        return 1;
    }
    const bool written = closeAndSay(results);
    if (written && r != -5)
        countsAsLeft = countsLeftBy(before, results.placed());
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
