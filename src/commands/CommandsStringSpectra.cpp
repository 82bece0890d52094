/*
 * Displays the closed string of the current theory as a type-II, heterotic or type-I spectrum, and
 * checks the theory and its orientifolds for tachyons. The type-II and heterotic displays take the
 * same path: the superstring mode is checked, the string spectrum fetched and its space-time type
 * read, and only then are multiplets and matter printed. The tachyon checks work through a
 * callback, which must be set before the check starts and decides what becomes of each case. One
 * command reads the callback's record back and appends it to a file as a line. The installer also
 * hands the type-II display and the multiplet printer to other code.
 */
#include "commands/CommandsStringSpectra.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "boundary/CrossBound.h"
#include "boundary/TachyonFreeCases.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsScans.h"
#include "commands/CommandsSpaceTime.h"
#include "commands/CommandsUnoriented.h"
#include "lie/Tarvik.h"
#include "numeric/VectorUtility.h"
#include "string/OpenSpectrumAnalysis.h"
#include "string/StringTheory.h"
#include "tensor/Branching.h"
#include "tensor/Coset.h"

#include <cctype>
#include <string>

using commands::textArgument;

namespace {

// The word is read from the slot just before the first argument, so commands must point inside a
// longer array, not at its start.
const char* typedWord(void** commands) {
    return static_cast<const char*>(commands[-1]);
}

// One handler serves a command with and without "decomposition", and the first letter tells them
// apart: "decomposition" gives 1, while "type-II", "heterotic" and "flipped" give 0. The cast is
// needed because tolower is undefined for negative char values.
int decompositionOf(void** commands) {
    return std::tolower(static_cast<unsigned char>(typedWord(commands)[0])) == 'd' ? 1 : 0;
}

// True means that the alert was given and the caller must give up.
bool superOff(const char* routine) {
    if (superstringReading())
        return false;
    Alert(routine, 0, 100302, "Superstring mode is off");
    return true;
}

// A negative result from getSpaceTimeSymmetry does not end the display by itself: only the answer
// 1 from Alert refuses, and with another answer the caller goes on with ST as it stands.
bool readingRefused(const Heterotic* H, SusyType* ST, char side, const char* routine) {
    if (getSpaceTimeSymmetry(H, ST, side) >= 0)
        return false;
    return Alert(routine, 0, 652209, "This string theory is inconsistent. Continue anyway?") == 1;
}

// The matter lines of a display, with the pair decomposition when asked.
void printMatter(Heterotic* H, SusyType* ST, int decomposition) {
    std::string text;
    // The text is printed only when the result is positive; otherwise the decomposition is left
    // out too, even if it was asked for.
    if (printHeteroticMultiplet(text, ST, H->massless) > 0) {
        Print("%s\n", text.c_str());
        if (decomposition) {
            Print("Decomposition: \n");
            analyseMasslessSpectrum(H, ST);
        }
    } else {
        Print("No massless matter\n");
    }
}

const char* gaugeName(int type, int rank, char* buffer, std::size_t size) {
    if (type == 5) {
        // The index is the rank minus 4: rank 4 gives F4, rank 6 gives E6, rank 8 gives E8. Rank 5
        // has an empty entry that keeps the places right.
        const char* names[] = {"F4", "", "E6", "E7", "E8"};
        return rank >= 4 && rank <= 8 ? names[rank - 4] : "";
    }
    if (type == 4 || type == 2) {
        // The result may point into the caller's buffer, which must therefore last until the name
        // has been printed.
        std::snprintf(buffer, size, "%c%d", type == 4 ? 'D' : 'B', rank);
        return buffer;
    }
    return "";
}

// The cases a check finds are recorded when it ends, all together: a write that fails leaves
// ".cases" and ".notach" as they were, for the same check to be run again.
bool casesRecorded(int all) {
    WriteGroup cases;
    setTachyonFunction(registerTachyonFreeCase);
    // The callback set just above gets the cases during this call, so the group must be opened
    // before it and closed after it.
    checkTachyon(all, 1);
    return cases.close("COM_check_tachyon");
}

int COM_check_tachyon(void**, int parnum) {
    return casesRecorded(1) ? -parnum : 1;
}

int COM_check_tachyon_oriented(void**, int parnum) {
    return casesRecorded(0) ? -parnum : 1;
}

int COM_check_tachyon_unoriented(void**, int parnum) {
    setTachyonFunction(registerTachyonFreeCase);
    checkUnorientedTachyon(nullptr);
    return -parnum;
}

// False means that the write failed and that this has been reported.
bool appendRecordLine(const std::string& path, const std::string& line) {
    return writtenOrReported("COM_account_tachyon_free", path, appendWhole(path, line));
}

// Only a symmetric invariant is accounted for. With bulk supersymmetry the line is written at
// once; without it a tachyon check runs first, and its record fills the rest of the line.
int COM_account_tachyon_free(void** commands, int parnum) {
    if (!MOD_initContents()) {
        Alert("COM_ ", 0, 100302, "Initialization problem for heterotic data");
        return 1;
    }
    const int* s = getHeteroticSpectrumInfo();
    if (!s)
        return 1;
    // The two entries must agree because the line has room for one number of supersymmetries and
    // takes it from s[6].
    if (s[6] != s[7]) {
        Alert("COM_account_tachyon_free", 0, 112311, "Non-symmetric MIPF");
        return 1;
    }
    const std::string path = outputDirFile(textArgument(commands, 0));
    BulkInvariant* BI = *getCurrentBulk();
    char head[120];
    std::snprintf(head, sizeof head, "%7lld %5d %5d %5d %3d",
                  static_cast<long long>(fileIdentifier()), getExtensionNumber(getCurrentTensor()),
                  MIPFIdentifier(BI), BI->IshibashiLabelCount, s[6]);
    // A supersymmetric theory gets 0 for "no tachyons" without any check, and its line ends there,
    // with no number or list of orientifolds.
    if (s[6] != 0)
        return appendRecordLine(path, std::string(head) + "  0\n") ? -parnum : 1;
    setTachyonFunction(recordTachyonFreeCase);
    // The callback is also called by hand with -1, here and again after the line is written. The
    // record must be read between these two calls.
    recordTachyonFreeCase(-1);
    checkTachyon(1, 1);
    // Entry 0 is the tachyon flag, and the orientifold numbers follow up to a closing -1. A record
    // 1, 4, 9, -1 gives n = 2, and the line goes on with 1, 2, 4 and 9. If entry 0 is itself -1,
    // no line is added.
    const int* record = getTachyonRecord();
    if (record[0] != -1) {
        int n = 0;
        while (record[n + 1] != -1)
            n++;
        char number[16];
        std::string line = head;
        std::snprintf(number, sizeof number, "%3d ", record[0] == 1 ? 1 : 0);
        line += number;
        std::snprintf(number, sizeof number, "%3d ", n);
        line += number;
        for (int k = 1; k <= n; k++) {
            std::snprintf(number, sizeof number, " %3d", record[k]);
            line += number;
        }
        const bool written = appendRecordLine(path, line + "\n");
        // Called before the result of the write is tested, so that it also happens when the write
        // failed.
        recordTachyonFreeCase(-1);
        if (!written)
            return 1;
    }
    return -parnum;
}

int COM_browse_typeII(void** commands, int parnum) {
    return BrowseTypeII(1, decompositionOf(commands)) ? 1 : -parnum;
}

// The flip is a factor here, 1 or -1, while BrowseHeterotic takes a switch, 0 or 1.
int COM_browse_typeII_flipped(void** commands, int parnum) {
    return BrowseTypeII(-1, decompositionOf(commands)) ? 1 : -parnum;
}

int COM_browse_heterotic(void** commands, int parnum) {
    return BrowseHeterotic(0, decompositionOf(commands)) ? 1 : -parnum;
}

int COM_browse_heterotic_flipped(void** commands, int parnum) {
    return BrowseHeterotic(1, decompositionOf(commands)) ? 1 : -parnum;
}

// The closed string of the current orientifold; the Klein bottle needs a symmetric invariant.
int COM_browse_typeI(void**, int parnum) {
    // The tests run from left to right and stop at the first refusal, so the open string is
    // initialized only for a symmetric invariant in superstring mode.
    if (refuseNonSymmetricInvariant() || superOff("COM_browse_typeI") || initializeOpenString())
        return 1;
    showOrientationInfo(getCurrentOrientifold());
    return GenericSpectrumAnalysis(nullptr, 2) ? 1 : -parnum;
}

int COM_chiral(void**, int parnum) {
    Print(CheckExtensionChirality() ? "1\n" : "0\n");
    return -parnum;
}

int COM_can_tach(void**, int) {
    Print(cancellableTachyon() ? "1\n" : "0\n");
    return 0;
}

// Every field of weight one, whatever its space-time class: the rows of the fields the string
// reading counts as massless alone miss the heterotic singlets. A copy, as the labels' own list
// is rebuilt whenever the current invariant changes.
IntegerList masslessSelection;

int COM_set_prim_massless(void**, int parnum) {
    // The copying starts at index 1, so entry 0 is not taken over: with a count of 4, entries 1, 2
    // and 3 are appended. Room is asked for the full count, which must be done before the first
    // append.
    const IntegerList* bosonic = getBosonicMasslessLabels();
    initList(&masslessSelection, bosonic->cnt);
    for (int k = 1; k < bosonic->cnt; k++)
        masslessSelection.list[masslessSelection.cnt++] = bosonic->list[k];
    setPrimarySelection(&masslessSelection);
    return -parnum;
}

int COM_set_prim_tach(void**, int parnum) {
    setPrimarySelection(getTachyonLabels());
    return -parnum;
}

const char* const BrowseHelp = "Works only in \"super\" mode and if the conditions\nfor a "
                               "superstring interpretation are satisfied\n(see \"help set super\" "
                               "for more details).";

// The table below keeps only the c_str() pointers of these help texts. They must be defined above
// it, as objects of one source file are initialized in order, and must not change afterwards.
const std::string TypeIIHelp =
    std::string("Display type-II string spectrum\n(using the bosonic string map).\n") + BrowseHelp;
const std::string HeteroticHelp =
    std::string("Display heterotic string spectrum\n(using the bosonic string map).\n") +
    BrowseHelp;

const std::string TypeIHelp =
    std::string("Display type-I closed string spectrum\n(using the bosonic string map).\n") +
    BrowseHelp;

const CommandDefinition stringCommands[] = {
    {"check tachyon", "", COM_check_tachyon,
     "Check if this string theory has tachyons.\nThis will check the string theory under "
     "consideration,\nas well as all its simple current orientifolds."},
    {"check tachyon all", "", COM_check_tachyon,
     "Check if this string theory has tachyons.\nThis will check the string theory under "
     "consideration,\nas well as all its simple current orientifolds."},
    {"check tachyon oriented", "", COM_check_tachyon_oriented,
     "Check if an oriented string theory has tachyons."},
    {"check tachyon unoriented", "", COM_check_tachyon_unoriented,
     "Check if an unoriented string theory has tachyons"},
    {"record tachyon-free", "[filename]", COM_account_tachyon_free,
     "Adds a line to the file \"filename\" located in \"outputdir\"\nthat contains the following "
     "information:\nThe CFT code, the extension number, the MIPF number,\nthe number of boundary "
     "states, the number of bulk supersymmetries,\nthe presence or absence of tachyons "
     "(1=present, 0=absent),\nthe number of tachyon-free non-zero tension orientifolds\nand a "
     "list of those orientifolds."},
    {"browse type-II", "", COM_browse_typeII, TypeIIHelp.c_str()},
    {"browse type-II decomposition", "", COM_browse_typeII,
     "Same as \"browse type-II\" but in addition to the\ntotals, the decomposition of the "
     "spectrum in terms of\nterms in the partition function is shown."},
    {"browse type-II flipped", "", COM_browse_typeII_flipped,
     "Same as \"browse type-II\" but with relative chirality reversed."},
    {"browse type-II flipped decomposition", "", COM_browse_typeII_flipped,
     "Combines keywords \"flipped\" and \"decomposition\"."},
    {"browse heterotic", "", COM_browse_heterotic, HeteroticHelp.c_str()},
    {"browse type-I", "", COM_browse_typeI, TypeIHelp.c_str()},
    {"browse heterotic decomposition", "", COM_browse_heterotic,
     "Same as \"browse heterotic\" but in addition to the\ntotals, the decomposition of the "
     "spectrum in terms of\nterms in the partition function is shown."},
    {"browse heterotic flipped", "", COM_browse_heterotic_flipped,
     "Same as \"browse heterotic\" but with left and right sector reversed."},
    {"browse heterotic flipped decomposition", "", COM_browse_heterotic_flipped,
     "Combines keywords \"flipped\" and \"decomposition\"."},
};

const CommandDefinition spectrumCommands[] = {
    {"chiral", "", COM_chiral, "Return 1 if the current extension is chiral"},
};

const CommandDefinition orientifoldCommands[] = {
    {"cancellableTachyon", "", COM_can_tach,
     "Return 1 if there are Klein-bottle cancellable tachyons"},
};

const CommandDefinition selectionCommands[] = {
    {"set Primary_selection tachyons", "", COM_set_prim_tach,
     "Set the primary field selection for MIPFs to tachyons only."},
    {"set Primary_selection massless", "", COM_set_prim_massless,
     "Set the primary field selection for MIPFs to massless fields only."},
};

} // namespace

void installStringSpectrumCommands() {
    addCommandFamily(CommandFamily::String, stringCommands);
    addCommandFamily(CommandFamily::Spectrum, spectrumCommands);
    addCommandFamily(CommandFamily::Orientifold, orientifoldCommands);
    addCommandFamily(CommandFamily::Invariants, selectionCommands);
    // The type-II display is called from elsewhere too, so its two arguments and its result, 1 for
    // refused and 0 for done, must keep their meaning.
    setTypeIIBrowser(BrowseTypeII);
    setSusyMultipletPrinter(printSusyMultiplets);
}

// A flip of -1 reverses the chirality of the right side for this display. The result is 1 when the
// mode, the spectrum or the reading stops it, and 0 once everything is printed.
int BrowseTypeII(int flip, int decomposition) {
    if (superOff("BrowseTypeII"))
        return 1;
    Heterotic* H = getStringSpectrum(1);
    if (!H)
        return 1;
    SusySides s;
    if (readingRefused(H, &s.ST, 'B', "BrowseTypeII"))
        return 1;
    // The product is 1 for equal chiralities, -1 for opposite ones and 0 when a side has none. It
    // is taken before the flip, so the texts below multiply by flip themselves: left 1 and right
    // -1 give -1, type IIA, and with a flip of -1 type IIB.
    const int c = s.right.Chir * s.left.Chir;
    if (c == 0)
        Print(flip == -1 ? "Chirality flip has no effect or chirality is not resolved\n"
                         : "Chirality is not resolved or trivial\n");
    // The flip must come before the multiplets and the matter are printed, or they would
    // contradict the heading.
    s.right.Chir *= flip;
    Print(flip * c == 1    ? "\nType-IIB spectrum\n"
          : flip * c == -1 ? "\nType-IIA spectrum\n"
                           : "\nType-II spectrum\n");
    printSusyMultiplets(&s.ST);
    Print("\nMatter multiplets:\n");
    printMatter(H, &s.ST, decomposition);
    // Tachyons are looked for only without supersymmetry, and a result of 0 means that none were
    // found.
    if (!isSupersymmetric(&s.ST) && !analyseTachyonSpectrum(H, &s.ST))
        Print("Non-supersymmetric but tachyon-free type-II spectrum\n");
    // Multiplying a second time restores the right side, since -1 times -1 is 1.
    s.right.Chir *= flip;
    return 0;
}

int BrowseHeterotic(int flip, int decomposition) {
    if (superOff("BrowseHeterotic"))
        return 1;
    Heterotic* H = getStringSpectrum(1);
    if (!H)
        return 1;
    if (flip == 1 && H->Symmetric == 1)
        Print("Symmetric invariant; left-right flip has no effect\n");
    // Printed before the reading is checked, so this heading also appears when the display is then
    // refused.
    Print(flip == 1 ? "\nHeterotic string with gauge group from right sector.\n"
                    : "\nHeterotic string with gauge group from left sector.\n");
    SusySides s;
    // The space-time side is the one opposite to the gauge group: 'L' when the group comes from
    // the right sector, 'R' when it comes from the left. The type-II display asks for 'B' instead.
    if (readingRefused(H, &s.ST, flip == 1 ? 'L' : 'R', "BrowseHeterotic"))
        return 1;
    printSusyMultiplets(&s.ST);
    Extension* gauge = s.ST.HeteroticGaugeGroup;
    // PrintGaugeGroup reads the branching without a test of its own, so both pointers are checked
    // here.
    if (gauge && gauge->Branch) {
        PrintGaugeGroup(H, gauge);
        printHeteroticRepresentation(nullptr, gauge->Branch, nullptr);
    }
    Print("\nMatter multiplets (representations of first factor)\n");
    printMatter(H, &s.ST, decomposition);
    if (!isSupersymmetric(&s.ST) && !analyseTachyonSpectrum(H, &s.ST))
        Print("Non-supersymmetric but tachyon-free heterotic spectrum\n");
    return 0;
}

// Starts from the dimension ext->addim and lets PrintFreeFactors subtract each free factor it
// finds; what is left is shown as unidentified. With addim 11 and free factors A2 (8) and one U(1)
// (1), the remainder is 2.
void PrintGaugeGroup(Heterotic* H, Extension* ext) {
    const Branching* B = ext->Branch;
    const int type = B->type_G, rank = B->rank_G;
    const Branching* L = H->CovLatEmbedding;
    // A group that isn't chiral counts as resolved, so the notice at the end appears only for
    // chiral groups.
    const int chir = isChiral(type, rank) ? ChiralityResolved(type, rank, L->type_G, L->rank_G) : 1;
    char buffer[16];
    Print("\nGauge group: %s", gaugeName(type, rank, buffer, sizeof buffer));
    int dim = ext->addim;
    // This E8 is only named: nothing is subtracted from dim for it.
    if (H->ImplicitE8)
        Print(" x E8");
    PrintFreeFactors(&dim, ext);
    if (dim >= 1) {
        Print(" x [Unidentified (dim=%d)]\n", dim);
    } else if (dim < 0) {
        Print("\n");
        Alert("PrintGaugeGroup", 0, 100302, "Negative number of spin 1 currents: %d", dim);
    } else {
        Print("\n");
    }
    if (!chir)
        Print("(Gauge group chirality not resolved)\n");
    printCovLatRep(nullptr, type, rank, chir, nullptr);
}

void PrintFreeFactors(int* dim, Extension* ext) {
    TensorProduct* TP = getCurrentTensor();
    // Factor 0 is never treated as free, so a product needs at least two factors for there to be
    // anything to print.
    if (!getCosetMode() || !TP || TP->NTensor < 2)
        return;
    const int* flags = findFreeFactors(TP, ext);
    // Only factors with flag 0 are named and subtracted from *dim, which the caller then reads as
    // the remainder.
    for (int k = 1; k < TP->NTensor; k++) {
        if (flags[k] != 0)
            continue;
        const SpectrumData* sd = getTensorFactor(TP, k);
        const int type = sd->type, rank = sd->rank;
        if (type < 0 || type > 5)
            continue; // no Lie algebra of its own: nothing to name or to subtract
        *dim -= type == 0 ? 1 : AdjointDimension(type, rank);
        if (type == 5 && rank > 4)
            Print(" x E%d", rank);
        else if (type == 5 && rank == 4)
            Print(" x F4");
        else if (type == 5 && rank == 2)
            Print(" x G2");
        else if (type >= 1 && type <= 4)
            Print(" x %c%d", "?ABCD"[type], rank);
        else if (type == 0)
            Print(" x U(1)_%d", rank);
    }
}
