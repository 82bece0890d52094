// What the user sees of the current theory: the table "Spectrum" or "TensorSpectrum" and its
// columns, single entries, the blocks in store, the central charge, a summary of the theory and
// of its horizontal algebra, and the Lie-algebraic data of a block: Cartan matrix, Weyl group and
// Gauss sums.
#include "commands/CommandsDisplay.h"

#include "base/Error.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/Tables.h"
#include "commands/CommandsInternal.h"
#include "lie/Tarvik.h"
#include "modular/Modular.h"
#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"
#include "tensor/FixedPoints.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace commands;

namespace {

constexpr int WeylCode = 100301;
constexpr int ChunkRows = 100;
constexpr int ShortestChunk = 50;
// Kept 100 below EntryRoom, so that a column of the widest accepted width still leaves spare room
// for the terminating zero in the buffer of COM_display_entry.
constexpr int WidestEntry = 900;
constexpr int EntryRoom = 1000;

// Reads the slot just before the first parameter, so the caller must pass an array with the
// command word in front of it. A null array, as COM_display itself passes to COM_compute, cannot
// be used here.
const char* typedWord(void** commands) {
    return static_cast<const char*>(commands[-1]);
}

// A null block gives false, so code behind this test may follow the pointer.
bool isWZW(const SpectrumData* sd) {
    return sd && sd->type >= 1 && sd->type <= 5;
}

// The refusals of the Weyl-group commands: a tensor product has no simple roots, nor has a block
// that is not an affine algebra, nor the theory of rank 0 that stands before any algebra is
// loaded. Returns true when refused.
bool refuseWeyl(const char* routine, const char* what) {
    // The order of the three tests matters: the block is looked at only when no tensor product is
    // in force, and isWZW rules out a null block before its rank is read.
    if (cosetSwitch() != 0) {
        Alert(routine, 0, WeylCode, "No %s defined for tensor products", what);
        return true;
    }
    if (!isWZW(getCurrentSD())) {
        Alert(routine, 1, WeylCode, "No %s defined for this algebra", what);
        return true;
    }
    if (getCurrentSD()->rank < 1) {
        Alert(routine, 3, WeylCode, "No %s: no algebra is loaded; type \"algebra\" first", what);
        return true;
    }
    return false;
}

// Takes a field label of the current block, not of a tensor product. The commands that use it have
// passed refuseWeyl or the same tests in COM_Gauss.
const int* weightOf(int field) {
    return SM_getRep(getCurrentSD(), field);
}

// ---- display ----

struct SavedPrefs {
    int spectrum, tensor;
};

// Changes both tables, whichever is in use, and reads both old values before setting either. Each
// call needs a matching restoreRationalWeights, or the user's choice of columns is lost.
SavedPrefs showRationalWeights() {
    SavedPrefs saved{getPrintPref("Spectrum", "Rational weights"),
                     getPrintPref("TensorSpectrum", "Rational weights")};
    setPrintPref("Spectrum", "Rational weights", 1);
    setPrintPref("TensorSpectrum", "Rational weights", 1);
    return saved;
}

void restoreRationalWeights(const SavedPrefs& saved) {
    setPrintPref("Spectrum", "Rational weights", saved.spectrum);
    setPrintPref("TensorSpectrum", "Rational weights", saved.tensor);
}

// Rows from .. to-1 in chunks of 100; a chunk that would leave fewer than 50 rows takes them.
void printInChunks(int from, int to) {
    // Passed to printSpectrum as 0 for the opening chunk and 1 for those that follow. With rows 0
    // to 240 the first chunk ends at 100; the second would end at 200 and leave 40, so it runs on
    // to 240. An empty range prints nothing, and a stop takes effect between chunks.
    int first = 0;
    for (int start = from; start < to && !stopSignal; first = 1) {
        int end = std::min(start + ChunkRows, to);
        if (to - end < ShortestChunk)
            end = to;
        printSpectrum(start, end, first);
        start = end;
    }
}

// The columns of both spectrum tables whose names start with name; their number.
int setPrefsInBothTables(const char* name, int value) {
    // A table that does not exist adds nothing, so 0 means that no existing table has such a
    // column; a name found in just one of the two is a success.
    int count = 0;
    for (const char* table : {"Spectrum", "TensorSpectrum"})
        if (findTable(table))
            count += setPrintPrefs(table, name, value);
    return count;
}

int changeColumns(void** commands, int parnum, int value) {
    // An unknown name is reported and the remaining names are still applied.
    for (int i = 0; i < parnum; i++)
        if (setPrefsInBothTables(textArgument(commands, i), value) == 0)
            Print("Column %s not found\n", textArgument(commands, i));
    // The command functions here return minus the number of parameters when they are done and 1
    // when they refuse.
    return -parnum;
}

// ---- Weyl group ----

// The distinct rows of rank ints, in their order.
std::vector<const int*> distinctRows(const int* rows, int count, int rank) {
    // Rows are compared by value through copies in the set, but the result points into the
    // caller's array, which must outlive it unchanged. Of equal rows the first is kept.
    std::set<std::vector<int>> seen;
    std::vector<const int*> kept;
    for (int e = 0; e < count; e++) {
        const int* row = rows + static_cast<std::size_t>(e) * rank;
        if (seen.insert(std::vector<int>(row, row + rank)).second)
            kept.push_back(row);
    }
    return kept;
}

// The generators of the classes of Weyl orbits modulo 2, copied out of the module buffer.
template <class Classes> std::vector<int> classGenerators(Classes classes, int rank, int* count) {
    // The callable returns the rows and writes their number to count; each row holds rank ints. A
    // null result becomes an empty vector.
    const int* rows = classes(count);
    return rows ? std::vector<int>(rows, rows + static_cast<std::size_t>(*count) * rank)
                : std::vector<int>{};
}

void printOrbitsByClass(const SpectrumData* sd, int current, int order) {
    const int t = sd->type, r = sd->rank;
    int count = 0;
    // The vector owns its ints, so the orbit calls in the loop cannot disturb the generators still
    // to come. Generator k starts at k * r.
    const std::vector<int> gens =
        classGenerators([&](int* n) { return SignClasses(t, r, n, current); }, r, &count);
    for (int k = 0; k < count; k++) {
        int size = 0;
        const int* orbit =
            WeylParityOrbit(t, r, gens.data() + static_cast<std::size_t>(k) * r, &size, order);
        // The result is shown as the size of a subgroup, and the remainder of the adjoint
        // dimension as "dim": with AdjDimension 8 and a result of 4 the line reads subgrp 4, dim
        // 4.
        const int s = computePosRootProducts(t, r, orbit, size, order);
        Print("--------- Class %d (size %d, subgrp %d, dim %d) ------------\n", k, size, s,
              sd->AdjDimension - s);
        char text[32];
        // Vectors of a nonzero class are labelled with their common denominator, "1/3" for order
        // 3. For order 1 the format has no conversion and printf ignores the extra argument.
        std::snprintf(text, sizeof text, order == 1 ? "        " : "     1/%d", order);
        for (int e = 0; e < size; e++)
            PrintVec(r, orbit + static_cast<std::size_t>(e) * r, text);
    }
    Print("In total %d classes\n", count);
}

// The three forms of "display" share one function, which tells them apart by the typed word.
// Parameters in square brackets are read without a test of parnum and must be present; those in
// round brackets are optional, and their functions look at parnum first.
const CommandDefinition spectrumDisplay[] = {
    {"list", "(column_1)...(column_n)", COM_restore,
     "Restore printing of all columns of spectrum tables\nwith name that starts with "
     "\"column_i\""},
    {"unlist", "(column_1)...(column_n)", COM_suppress,
     "Suppress printing of all columns of spectrum tables\nwith name that starts with "
     "\"column_i\"."},
    {"browse central_charge", "", COM_cc, "Show central charge."},
    {"display", "(field min)(field max)", COM_display,
     "Display spectrum \n(Only for field \"min\" or from \"min\" to \"max\")."},
    {"display massless", "", COM_display, "Display fields contributing to the massless spectrum."},
    {"display simple", "", COM_display, "Display fields that are simple currents."},
    {"display entry", "[col][field i]", COM_display_entry,
     "Display entry in column \"col\" and row i of the\nspectrum table."},
    {"browse algebras", "", COM_browse_alg, "Show names of algebras in storage."},
    {"new column", "[name][expression]", COM_newcol, "Add new column to current output table."},
};

const CommandDefinition lieDisplay[] = {
    {"browse Cartan", "", COM_Cartan, "Show Cartan matrix and its inverse."},
    {"Weyl reflection", "[field i](simple_root j)", COM_weyl,
     "Compute the horizontal Weyl reflection of field \"i\"\nin the plane orthogonal to simple "
     "root \"j\";\nWithout second parameter: compute action of all\nWeyl group elements."},
    {"Weyl orbit", "[field i]", COM_weylorbit,
     "Compute the complete Weyl orbit of field \"i\".\nSame as \"Weyl reflection i\" except "
     "that\nidentical weights are shown only once."},
    {"Weyl Parity Orbits", "", COM_dynkinweylsignorbit,
     "Compute the complete Weyl orbits modulo 2."},
    {"Weyl Group", "", COM_weylGroup,
     "Display decomposition of Weyl group elements in terms of simple roots."},
    {"Weyl Order", "", COM_weylOrder, "Display order of the Weyl group"},
    {"Weyl Multiply", "[non_neg_int i][non_neg_int j]", COM_weylmult,
     "Multiply Weyl group elements \"i\" and \"j\""},
    {"Compute Gauss_sum", "(field x)", COM_Gauss,
     "[This command is only available for WZW models.]\n"
     "Compute the Gauss sum of exp(pi i (w - x/2)^2/h) over the weights w\n"
     "of the weight lattice modulo h times the coroot lattice, i.e. over\n"
     "the primaries at level h and their horizontal Weyl images.\n"
     "The sum depends only on the Weyl orbit of the Dynkin labels of \"x\"\n"
     "modulo 2.\n"
     "Without \"x\" the sums of all such orbits are computed; the command\n"
     "\"Compute Gauss_sum Orbits\" displays the orbits.\n"
     "A normalisation factor (i h/2)^(rank/2) times the square root of the\n"
     "volume of the weight lattice over the coroot lattice is omitted.\n"
     "Here h stands for the level itself, not for the level plus the dual\n"
     "Coxeter number.\n"
     "The field \"x\" is given by its label."},
    {"Compute Gauss_sum Orbits", "(current i)", COM_weylsignorbit,
     "Compute the complete Weyl orbits modulo 2 in conjugacy class \"i\"\n"
     "Without parameter: use conjugacy class 0."},
    {"expand", "[field lbl]", COM_expand, "Expand coset field into Dynkin labels."},
};

const CommandDefinition browseDisplay[] = {
    {"browse stabilizer", "[field lbl]", COM_browse_stab,
     "Show information on the stabilizer of field \"lbl\"."},
    {"browse Lie", "", COM_browse_spin1, "Display horizontal Lie algebra properties."},
    {"browse CFT", "", COM_browse_cft, "Display several CFT properties."},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The spectrum table

int COM_display(void** commands, int parnum) {
    // The word before the parameters selects the variant by its first letter, 'm' for massless and
    // 's' for simple. Setting bit 0x20 makes a capital small: 'M' is 0x4D and becomes 0x6D, 'm'.
    // The word "display" itself gives 'd' and matches neither.
    const char variant = static_cast<char>(typedWord(commands)[0] | 0x20);
    if (Spectrum_Computed == 0) {
        if (variant == 's') {
            massless_only = 0;
            COM_compute_simple(nullptr, 0);
        } else {
            COM_compute(nullptr, 0);
        }
        // A stopped computation said so and leaves nothing to list.
        if (stopSignal || (getCosetMode() == 1 && CT_spectrumRows(getCurrentTensor()) == 0))
            return -parnum;
    }
    // Read after the computation above, which may have changed the number.
    const int primaries = totalPrimaries();
    if (primaries <= 0)
        return 1;
    SavedPrefs saved{};
    // The switch must be on before the printing, because the spectrum cells read it through the
    // address bound in installDisplayCommands. Nothing returns between here and the restoring
    // below, so neither the switch nor the column choice outlives the command.
    if (variant == 'm') {
        saved = showRationalWeights();
        massless_only = 1;
    }
    // The end is exclusive. Without parameters the whole table is shown; "display 5" gives from 5
    // and to 6, one row; "display 5 9" gives to 10, rows 5 to 9, cut at the number of primaries.
    const int from = parnum >= 1 ? intArgument(commands, 0) : 0;
    int to = primaries;
    if (parnum == 1)
        to = from + 1;
    else if (parnum >= 2)
        to = std::min(intArgument(commands, 1) + 1, primaries);
    // Replaces the end whatever was typed, and relies on the simple currents being the first rows
    // of the table.
    if (variant == 's')
        to = totalCurrents();
    printInChunks(from, to);
    Print("\n");
    if (variant == 'm')
        restoreRationalWeights(saved);
    massless_only = 0;
    return -parnum;
}

int COM_display_entry(void** commands, int parnum) {
    const bool tensor = cosetSwitch() == 1;
    TableData* td = findTable(tensor ? "TensorSpectrum" : "Spectrum");
    void* row = tensor ? static_cast<void*>(getCurrentTensor()) : getCurrentSD();
    ColumnData* col = td ? findColumn(td, textArgument(commands, 0)) : nullptr;
    // Covers a missing table as well as an unknown column, since a null table skips the search.
    if (!col)
        return 1;
    const int field = intArgument(commands, 1);
    if (tensor && refuseUncomputedField("COM_display_entry", 2, field))
        return 1;
    // An init function prepares the column for this theory and returns 0 when it cannot; it has to
    // run before content is called. Columns without one are used directly.
    if (col->init && col->init(row) == 0) {
        Alert("COM_display_entry", 0, 100301, "Data not available");
        return 1;
    }
    if (col->allocwidth > WidestEntry) {
        Alert("COM_display_entry", 1, 100301, "Entry size too large");
        return 1;
    }
    char* text = getCharSpace("ModText", EntryRoom);
    // A content function that writes nothing then yields an empty line instead of what the buffer
    // held before.
    text[0] = '\0';
    // For a dynamical column, such as those of COM_newcol, the content function receives the
    // column's description in place of the theory.
    col->content(text, col->dynamical ? col->description : row, field);
    Print("%s\n", text);
    Print("\n");
    return -parnum;
}

int COM_restore(void** commands, int parnum) {
    return changeColumns(commands, parnum, 1);
}

int COM_suppress(void** commands, int parnum) {
    return changeColumns(commands, parnum, 0);
}

int COM_newcol(void** commands, int parnum) {
    // The column goes into the table of the current mode alone, unlike "list" and "unlist", which
    // work on both tables.
    const char* table = cosetSwitch() == 1 ? "TensorSpectrum" : "Spectrum";
    ColumnData* col = makeColumn(textArgument(commands, 0), textArgument(commands, 1), 80,
                                 getExtraColumn, nullptr);
    addColumn(table, col);
    // Set through the pointer after the column was added, so it counts on the table using this
    // very object. COM_display_entry reads the flag to choose what the content function gets.
    col->dynamical = 1;
    return -parnum;
}

int COM_browse_alg(void**, int parnum) {
    SM_printAlgebras();
    return -parnum;
}

int COM_cc(void**, int parnum) {
    if (DoublePrecision && *DoublePrecision == 1)
        Print("Central charge %15.8f\n", Central_Charge());
    else
        Print("Central charge %30.15f\n", Central_Charge());
    return -parnum;
}

// ---------------------------------------------------------------------------------------------
// The current theory

int COM_browse_stab(void** commands, int parnum) {
    // Stabilizer types are kept for the rows of a computed tensor spectrum only.
    if (cosetSwitch() != 1) {
        Alert("COM_browse_stab", 0, 100302, "Stabilizers are known for tensor products only");
        return 1;
    }
    const int lbl = intArgument(commands, 0);
    if (commands::refuseUncomputedField("COM_browse_stab", 1, lbl))
        return 1;
    printStabilizer(getCurrentTensor(), lbl);
    return -parnum;
}

int COM_browse_cft(void**, int parnum) {
    if (cosetSwitch() == 1) {
        TensorProduct* TP = getCurrentTensor();
        Print(TP->genuineCoset ? "Coset CFT: \n" : "Tensor product: \n");
        printTensorData(TP);
        Print("Central Charge:                   %-15.7f\n", cosetCentralCharge(TP));
        Print("Number of primaries:              %d\n", *NumberOfTensorPrimaries(TP));
        return -parnum;
    }
    const SpectrumData* sd = getCurrentSD();
    // Without a block there is nothing to summarise; the command still counts as done.
    if (!sd)
        return -parnum;
    Print("Name:                             %s\n", sd->AlgebraName);
    Print("Central Charge:                   %-15.7f\n", sd->CentralCharge);
    Print("Number of primaries:              %d\n", sd->Nprimaries);
    Print("Number of simple current orbits:  %d\n", sd->Norbits);
    return -parnum;
}

int COM_browse_spin1(void**, int parnum) {
    if (cosetSwitch() == 1) {
        TensorProduct* TP = getCurrentTensor();
        if (DimComputable(TP))
            Print("Number of spin 1 currents: %d\n", SpinOneCount(TP));
        else
            Print("Information not available for coset CFT's\n");
        return -parnum;
    }
    SpectrumData* sd = getCurrentSD();
    // Without exact weights a single block is answered like a product whose dimension cannot be
    // computed.
    if (!sd || sd->exactWeights != 1) {
        Print("Information not available for coset CFT's\n");
        return -parnum;
    }
    Print("Horizontal Lie Algebra:    %s\n", SM_getHorizontalAlgebraName(sd));
    Print("Number of spin 1 currents: %d\n", sd->AdjDimension);
    // The value -1 marks a block without a dual Coxeter number, and the line is left out.
    if (sd->DualCoxeter != -1)
        Print("Dual Coxeter number:       %d\n", sd->DualCoxeter);
    Print(sd->Complexity == 1 ? "Complex:                  YES\n"
                              : "Complex:                   NO\n");
    return -parnum;
}

// ---------------------------------------------------------------------------------------------
// Lie algebra and Weyl group

int COM_Cartan(void**, int parnum) {
    if (!isWZW(getCurrentSD())) {
        Alert("COM_Cartan", 0, 100302, "Not a WZW model");
        return 1;
    }
    printCartanMatrix(getCurrentSD()->type, getCurrentSD()->rank);
    return -parnum;
}

// The labels go to standard output only, as every vector printed this way.
int COM_expand(void** commands, int parnum) {
    const int lbl = intArgument(commands, 0);
    if (cosetSwitch() == 0) {
        SpectrumData* sd = getCurrentSD();
        printVec(sd->RepSize, SM_getRep(sd, lbl), "");
        return -parnum;
    }
    TensorProduct* TP = getCurrentTensor();
    // A product field is an array with one label for each factor. Entry k is a label of factor k,
    // so it is expanded with that factor's own block and RepSize.
    const int* field = TensorField(TP, lbl);
    for (int k = 0; k < TP->NTensor; k++) {
        SpectrumData* sd = getTensorFactor(TP, k);
        printVec(sd->RepSize, SM_getRep(sd, field[k]), "");
    }
    return -parnum;
}

int COM_weylOrder(void**, int parnum) {
    if (refuseWeyl("COM_weylOrder", "simple roots"))
        return 1;
    Print("%lld\n", WeylGroupOrder(getCurrentSD()->type, getCurrentSD()->rank));
    return -parnum;
}

int COM_weylmult(void** commands, int parnum) {
    if (refuseWeyl("COM_weylmult", "Weyl group"))
        return 1;
    // An element number past the group is a typing error, not a fault of the group table.
    const long long order = WeylGroupOrder(getCurrentSD()->type, getCurrentSD()->rank);
    // Both numbers are tested before anything is multiplied. Elements count from 0, so a group of
    // order 6 takes 0 to 5. The comparison is made in 64 bits because orders can pass the int
    // range: the Weyl group of SU(13) has 13! = 6227020800 elements.
    for (int a = 0; a < 2; a++)
        if (intArgument(commands, a) >= order) {
            Alert("COM_weylmult", 2, WeylCode, "Weyl group element %d out of range",
                  intArgument(commands, a));
            return 1;
        }
    Print("%d\n", WeylMultiply(getCurrentSD()->type, getCurrentSD()->rank, intArgument(commands, 0),
                               intArgument(commands, 1)));
    return -parnum;
}

int COM_weylGroup(void**, int parnum) {
    if (refuseWeyl("COM_weylGroup", "simple roots"))
        return 1;
    const int r = getCurrentSD()->rank;
    const VectorSpace* group = initWeylGroup(getCurrentSD()->type, r);
    if (!group) {
        Print("Weyl group too large\n");
        return 1;
    }
    // Each element is written as a chain of simple reflections. Behind the r ints of its row stand
    // the number of the element it was made from, at r, and the reflection used, counted from 0,
    // at r + 1. If element 3 has 1 and 1 there, and element 1 has 0 and 0, element 3 prints
    // "2.1.". Element 0 ends every chain and is not listed.
    for (int e = 1; e < group->Nfill; e++) {
        Print("%-4d  ", e);
        for (int step = e; step > 0; step = rowOf(group, step)[r])
            Print("%d.", rowOf(group, step)[r + 1] + 1);
        Print("\n");
    }
    return -parnum;
}

int COM_weyl(void** commands, int parnum) {
    if (refuseWeyl("COM_weyl", "simple roots"))
        return 1;
    const int r = getCurrentSD()->rank;
    // With a root given, one reflection is computed. The user counts simple roots from 1 and
    // WeylReflection from 0, hence the - 1 in the call.
    if (parnum >= 2) {
        // Ten ints more than the rank; only the first r are printed.
        std::vector<int> output(static_cast<std::size_t>(r) + 10);
        WeylReflection(getCurrentSD()->type, r, weightOf(intArgument(commands, 0)), output.data(),
                       intArgument(commands, 1) - 1);
        PrintVec(r, output.data(), " ");
        return -parnum;
    }
    const VectorSpace* images =
        WeylReflections(getCurrentSD()->type, r, weightOf(intArgument(commands, 0)));
    if (!images) {
        Print("Weyl group too large\n");
        return 1;
    }
    // One line for each group element, so a weight that some elements leave fixed appears
    // repeatedly; COM_weylorbit removes the repeats.
    for (int e = 0; e < images->Nfill; e++) {
        char text[24];
        std::snprintf(text, sizeof text, "%-4d ", e);
        PrintVec(r, rowOf(images, e), text);
    }
    return -parnum;
}

int COM_weylorbit(void** commands, int parnum) {
    if (refuseWeyl("COM_weylorbit", "simple roots"))
        return 1;
    const int r = getCurrentSD()->rank;
    const VectorSpace* images =
        WeylReflections(getCurrentSD()->type, r, weightOf(intArgument(commands, 0)));
    if (!images) {
        Print("Weyl group too large\n");
        return 1;
    }
    // Steps through Space in strides of r, which requires rows of exactly r ints; the wider rows
    // of initWeylGroup would not fit. The zero weight, whose images all coincide, gives a single
    // line.
    for (const int* image : distinctRows(images->Space, images->Nfill, r))
        PrintVec(r, image, " ");
    return -parnum;
}

int COM_dynkinweylsignorbit(void**, int parnum) {
    if (refuseWeyl("COM_dynkinweylsignorbit", "simple roots"))
        return 1;
    const int t = getCurrentSD()->type, r = getCurrentSD()->rank;
    int count = 0;
    const std::vector<int> gens =
        classGenerators([&](int* n) { return DynkinSignClasses(t, r, n); }, r, &count);
    // Each class is expanded from its generator, and size is written anew by the call. The orbit
    // is printed before the next call, so it need not survive it.
    for (int k = 0; k < count; k++) {
        int size = 0;
        const int* orbit =
            DynkinWeylParityOrbit(t, r, gens.data() + static_cast<std::size_t>(k) * r, &size);
        Print("----------------------- Class %d (size %d) -------------------------\n", k, size);
        for (int e = 0; e < size; e++)
            PrintVec(r, orbit + static_cast<std::size_t>(e) * r, " ");
    }
    return -parnum;
}

int COM_Gauss(void** commands, int parnum) {
    // The same three conditions as in refuseWeyl, in the same order, with wording of their own. As
    // there, the block is known to exist before its rank is read.
    if (cosetSwitch() != 0) {
        Alert("COM_Gauss", 0, WeylCode, "Not defined for tensor products");
        return 1;
    }
    if (!isWZW(getCurrentSD())) {
        Alert("COM_Gauss", 1, WeylCode, "Not defined for this algebra");
        return 1;
    }
    SpectrumData* sd = getCurrentSD();
    if (sd->rank < 1) {
        Alert("COM_Gauss", 2, WeylCode,
              "No Gauss sums: no algebra is loaded; type \"algebra\" first");
        return 1;
    }
    if (parnum >= 1) {
        Print("%15.7f\n", GaussianSum(sd, weightOf(intArgument(commands, 0))));
        return -parnum;
    }
    const int r = sd->rank;
    int count = 0;
    // The last argument selects conjugacy class 0, the one "Compute Gauss_sum Orbits" shows
    // without a parameter, so the class numbers of the two listings correspond. One generator for
    // each class is enough, because the sum is the same over an orbit.
    const std::vector<int> gens =
        classGenerators([&](int* n) { return SignClasses(sd->type, r, n, 0); }, r, &count);
    Print("Class     Gauss sum      Class generator\n");
    for (int k = 0; k < count; k++) {
        const int* generator = gens.data() + static_cast<std::size_t>(k) * r;
        char text[64];
        // Should the number be very long, snprintf cuts the text at the buffer's end.
        std::snprintf(text, sizeof text, "%d     %10.3f        ", k, GaussianSum(sd, generator));
        PrintVec(r, generator, text);
    }
    return -parnum;
}

int COM_weylsignorbit(void** commands, int parnum) {
    if (refuseWeyl("COM_weylsignorbit", "simple roots"))
        return 1;
    const int current = parnum >= 1 ? intArgument(commands, 0) : 0;
    // Class 0 has integer vectors and needs no denominator. For another class the value of Center
    // becomes the common denominator that printOrbitsByClass hands on and prints.
    const int order = current != 0 ? Center(getCurrentSD()->type, getCurrentSD()->rank) : 1;
    printOrbitsByClass(getCurrentSD(), current, order);
    return -parnum;
}

// ---------------------------------------------------------------------------------------------

void installDisplayCommands() {
    addCommandFamily(CommandFamily::Spectrum, spectrumDisplay);
    addCommandFamily(CommandFamily::Lie, lieDisplay);
    addCommandFamily(CommandFamily::Browse, browseDisplay);
    // Passes the address, not the value, so later changes made by COM_display are seen by the
    // spectrum cells.
    SM_bindMasslessOnly(&massless_only);
}
