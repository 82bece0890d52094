// The commands that look for invariants beyond the simple-current ones: the integer-spin fields,
// a given extension of the chiral algebra, all extensions up to the multiplicity bounds, and the
// search that runs every generator of invariants in turn.
#include "commands/CommandsAlgebraInvariants.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsInvariants.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/Loops.h"

#include <algorithm>

using namespace commands;

namespace {

constexpr int ListSlack = 10;
constexpr int ColumnLayoutFrom = 15;
constexpr const char* ExtensionSearchTitle = "Searching extensions";

// The criteria setters keep lists by pointer; these lists are the commands' own and only grow.
GuardedArray<int> mults{"mults"};
GuardedArray<int> loopdata{"loopdata"};

int* listOfSize(GuardedArray<int>& list, int n) {
    if (!list.reserved() || list.X_oldsize < n)
        list.reserve(n + ListSlack);
    return list.X;
}

int countOf(const int* list) {
    int n = 0;
    while (list[n] >= 0)
        n++;
    return n;
}

// Every multiplicity vector below the bounds with the vacuum once; the vacuum alone is skipped.
void searchExtensions() {
    StoredUnlessStopped stored;
    const int* L = findIntegerSpin();
    const int n = countOf(L);
    int* data = listOfSize(loopdata, 3 * n);
    int* Loop = data;
    int* Min = data + n;
    int* Max = data + 2 * n;
    std::fill(Min, Min + n, 0);
    Min[0] = 1;
    Max[0] = 2;
    const double length = getMaximumCurrentMultiplicities(n - 1, L + 1, Max + 1);
    // Bounds cut short by a stop are no loop length.
    if (stopSignal)
        return;
    Print("Loop length: %-30.0f\n", length);
    if (incrementInit(n, Min, Max, Loop))
        return;
    LoopProgress progress(ExtensionSearchTitle, length);
    while (!increment(n, Min, Max, Loop)) {
        if (progress.step())
            return;
        if (checkAlgebra(L, Loop) == 0)
            Print("\n--------------------------------------------------------------\n");
    }
}

} // namespace

int COM_find_ex(void**, int) {
    searchExtensions();
    return 0;
}

int COM_check_alg(void** params, int parnum) {
    const int* L = findIntegerSpin();
    const int n = countOf(L);
    int* mult = listOfSize(mults, n);
    std::fill(mult, mult + n, 0);
    const int used = std::min(n, parnum);
    long long fields = 0;
    for (int k = 0; k < used; k++) {
        mult[k] = intArgument(params, k);
        fields += std::max(mult[k], 0);
    }
    // The check lists every current as often as its multiplicity; a list the allocator would
    // refuse ends the program, and one past the int range would be written beyond its end.
    const long long most = static_cast<long long>(AllocRefuseLimit / sizeof(int)) - 16;
    if (fields > most) {
        Alert("COM_check_alg", 0, 100302, "Multiplicities add up to %lld currents, more than %lld",
              fields, most);
        return 1;
    }
    const int failed = checkAlgebra(L, mult);
    // A stop cuts the fusion rules short, after which the algebra would pass unchecked.
    if (!stopSignal)
        Print(failed ? "Algebra not OK\n" : "Algebra OK\n");
    return -used;
}

int COM_find_int(void**, int parnum) {
    const int* L = findIntegerSpin();
    const int n = countOf(L);
    if (n == 0) {
        Print("No integer spin currents\n");
        return -parnum;
    }
    Print("Integer spin currents\n");
    if (n >= ColumnLayoutFrom) {
        Print("Labels      Spins\n");
        for (int k = 0; k < n; k++)
            Print(" %5d    %5d\n", L[k], ratWeight(L[k])->num);
        return -parnum;
    }
    Print("Labels: ");
    for (int k = 0; k < n; k++)
        Print(" %5d", L[k]);
    Print("\nSpins:  ");
    for (int k = 0; k < n; k++)
        Print(" %5d", ratWeight(L[k])->num);
    Print("\n");
    return -parnum;
}

int COM_check_hom(void** params, int parnum) {
    std::vector<int> labels(static_cast<std::size_t>(parnum));
    for (int k = 0; k < parnum; k++)
        labels[static_cast<std::size_t>(k)] = intArgument(params, k);
    CheckHomomorphism(parnum, labels.data());
    return -parnum;
}

int COM_find_all_inv(void**, int parnum) {
    setMIPFSelection(nullptr);
    resetSubgroupAutoSelection(0);
    resetSelectionCriteria();
    // A stop ends the whole search: the methods after it do not run, and what they all stored
    // goes.
    StoredUnlessStopped stored;
    void (*const methods[])() = {buildSelectedSimpleCurrentInvariants, searchAutomorphisms,
                                 searchExtensions, searchInvariants,
                                 [] { COM_close_mult(nullptr, 0); }};
    for (auto method : methods) {
        method();
        if (stopSignal)
            break;
    }
    return -parnum;
}

namespace {

const CommandDefinition invariantCommands[] = {
    {"search MIPF", "", COM_find_all_inv,
     "search all Modular Invariant Partition Functions\n"
     "that can be obtained combining all available methods."},
    {"search MIPF extension", "", COM_find_ex,
     "search for Modular Invariant Partition Functions\n"
     "of extension type (non-exhaustive algorithm)."},
    {"check algebra", "(int mult1)...(int mult2)", COM_check_alg,
     "Check if a potential chiral algebra has non-negative\n"
     "projections on all fields.\n"
     "The parameters are the multiplicities of the integer spin\n"
     "fields in the order given by \"Browse integral_spin\"."},
    {"browse integral_spin", "", COM_find_int, "Display all integral spin fields."},
};

const CommandDefinition checkCommands[] = {
    {"check homomorphism", "(field lbl1)...(field lbln)", COM_check_hom,
     "Check homomorphism generated by lbl1...lbln."},
};

} // namespace

void installAlgebraInvariantCommands() {
    addCommandFamily(CommandFamily::Invariants, invariantCommands);
    addCommandFamily(CommandFamily::Checks, checkCommands);
}
