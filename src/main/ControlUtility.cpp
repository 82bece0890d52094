/*
 * Brings the whole program up once and keeps the settings that the rest of the run shares.
 * initializeAll drives it: it registers the preference table, declares the application parameters,
 * takes the saved values in and then starts the modules, so the set-up code of those modules runs
 * with the settings in force. The library path and the maximal level live in two globals, filled
 * from the saved texts on the way in and turned back into texts by convertPreferences on the way
 * out. The refusal functions guard those texts: each returns an empty string to accept a value, or
 * the reason for refusing it. A few small services for field labels, allocation totals and
 * spectrum output stand at the end.
 */
#include "main/ControlUtility.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Tables.h"
#include "boundary/CrossBound.h"
#include "commands/Commands.h"
#include "interpreter/IntCommands.h"
#include "interpreter/Interpreter.h"
#include "lie/Tarvik.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "search/GenericSearchDriver.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStatistics.h"
#include "store/Storemanager.h"
#include "string/Heterotic.h"
#include "string/Intersections.h"
#include "string/OpenSpectrumAnalysis.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The checks of the texts the defaults file saves for the built-in preferences and the folders.
// An empty folder name would put the files at the top of the home folder or of the file system.
std::string folderRefusal(const char* name, std::string& text) {
    // The caller reads an empty result as acceptance, so the message must never be empty for a
    // refused text.
    return text.empty() ? std::string("an empty text is no value of ") + name : "";
}

// The library folder is kept in tarvik_pathname, and the names of its files are made from it in
// buffers of that size: a folder that leaves no room for them would be cut into another one.
constexpr std::size_t LibraryFileNameRoom = 64;

// Two checks in turn: the folder must have a name, and the full path built from it must leave
// LibraryFileNameRoom bytes of tarvik_pathname free. The sum mirrors the "%s/%s" join in
// applySavedPreferences, so a change to that format has to be followed here.
std::string libraryFolderRefusal(const char* name, std::string& text) {
    // The emptiness check comes first and its reason is passed on unchanged, so the length is
    // measured only for a real name.
    if (std::string why = folderRefusal(name, text); !why.empty())
        return why;
    const char* home = std::getenv("HOME");
    // With the 1024-byte buffer this is 1024 - 64 = 960. A home folder of 9 characters, the slash
    // and the 14 characters of "Library/Tarvik" give 24, well inside it; the same home folder
    // accepts a text of up to 950 characters.
    const std::size_t longest = sizeof tarvik_pathname - LibraryFileNameRoom;
    // An unset HOME counts as length 0, just as homeDirectory turns it into an empty text; the 1
    // is the slash between the two parts.
    if (std::strlen(home ? home : "") + 1 + text.size() <= longest)
        return "";
    return "the library folder below the home folder would be longer than " +
           std::to_string(longest) + " characters";
}

// The comparison is exact, so "yes" or "YES" is refused. The preference's name is not needed, as
// the message is the same for both preferences that use this check.
std::string yesNoRefusal(const char*, std::string& text) {
    return text == "Yes" || text == "No" ? "" : "the value is Yes or No";
}

// Adapts the shared integer check to the signature the table needs, with nonNegativeRefusal
// setting the lower bound: 0 is the smallest level accepted.
std::string maximalLevelRefusal(const char*, std::string& text) {
    return savedIntegerRefusal(text, nonNegativeRefusal);
}

} // namespace

// Each row holds a preference's name, its default text and its check. The names are keys:
// applySavedPreferences and convertPreferences look rows up by the same spelling, so a renamed row
// must be renamed there too. The row of null pointers marks the end, so new rows go above it.
const BS_defaults TarvikDefaults[] = {{"TarvikPath", "Library/Tarvik", libraryFolderRefusal},
                                      {"Keep S in Memory", "Yes", yesNoRefusal},
                                      {"Write S to Disk", "No", yesNoRefusal},
                                      {"SeverityMask", "110000", severityMaskRefusal},
                                      {"MaximalLevel", "50", maximalLevelRefusal},
                                      {nullptr, nullptr}};
// Empty until applySavedPreferences fills it with the home folder, a slash and the saved folder.
// libraryFolderRefusal takes its limit from the size of this array.
char tarvik_pathname[1024] = "";
// Starts at the same number as the "MaximalLevel" default text and is overwritten once the saved
// preferences are read.
int MAXLEVEL = 50;

namespace {

constexpr double TarvikVersion = 7.4581;

// Gives an empty text when HOME is unset, so callers may pass the result straight to string
// functions. The pointer belongs to the environment and must not be freed or changed.
const char* homeDirectory() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

} // namespace

// ============================================================ Start-up

double getTarvikVersionNumber() {
    return TarvikVersion;
}

namespace {

// Called after initializeDefaults, so parameters are declared and saved preferences applied by the
// time any module sets itself up.
void initializeModules() {
    initializeTarvik();
    initializeIntersections();
    initializeTadpole();
    initializeSearchSM();
    initializeZNX_SearchSM();
    // The date and time are those at which this source file was compiled, not those of the link or
    // of the run.
    setStatFileStamp(TarvikVersion, __DATE__, __TIME__);
    initializeCrossBound();
    initializeCoset();
    initializeHeterotic();
    initializeModular();
    initializeInvariants();
    initializeStoremanager();
}

} // namespace

// The order carries dependencies: registerDefaults must precede initializeDefaults, which reads
// the registered preferences, and the modules follow once the parameters exist. A new step belongs
// after whatever it reads.
void initializeAll(bool background) {
    static bool done = false;
    if (done)
        return;
    // Set before the work rather than after it, so a call made from within one of the steps below
    // also returns at once.
    done = true;
    initializeMemory();
    initializeCommands();
    // Here, since the interpreter's set-up points the error output at standard error.
    if (background)
        ERROR_FILE = stdout;
    // Hands over the table and convertPreferences as the callback that refreshes its texts from
    // the live values.
    registerDefaults("Tarvik6", TarvikDefaults, convertPreferences);
    // These two are declared directly instead of through ApplicationParameters. The 't' is the
    // type declareParameter also uses for internal parameters, and the final 1 stands where it
    // passes the saved flag.
    addInternalParameter("log", "OFF", 't', 1);
    addInternalParameter("error_log", "OFF", 't', 1);
    ErrorFileName("Tarvik");
    LogFileName("Tarvik");
    initializeTables();
    initializeDefaults();
    initializeCommandPointers();
    initializeModules();
    initializeAlgebra();
    initializeStringTheory();
    initializeOpenSpectrum();
    initializeCommandParameters();
    // maxRank looks "Maxrank" up on first use; getOutputDir reads "OutputDir" at each call,
    // since a text value moves when it grows.
    setProgName("Tarvik");
}

// ------------------------------------------------------------ named work areas

void initializeMemory() {
    // Has its own guard because the function is public and can be called apart from initializeAll;
    // the areas are registered once either way.
    static bool done = false;
    if (done)
        return;
    done = true;
    struct Area {
        const char* name;
        char type;
        int increment;
    };
    // The number in each row is handed to initMemory as the area's increment; every area is
    // registered with the same 0 before it. The letter gives the type, 'c' or 'i'.
    static constexpr Area areas[] = {
        {"ModText", 'c', 50000},        {"RootSystem", 'i', 100},       {"GaloisGroup", 'i', 300},
        {"GaloisDependence", 'i', 900}, {"GaloisSolutions", 'i', 1000}, {"GaloisOrbits", 'i', 5000},
        {"GaloisEqn", 'i', 60},         {"GaloisEquations", 'i', 900},  {"CollectEqn", 'i', 30},
        {"Bounds", 'i', 30000},         {"ModularInvariant", 'i', 2000}};
    for (const Area& area : areas)
        initMemory(area.name, area.type, 0, area.increment);
}

void initializePrintPrefs() {
    // Bound for completeness; nothing reads these.
    static std::vector<int*> printPrefs;
    // Emptied first, so a repeated call rebuilds the list instead of adding each pointer twice. If
    // there is no "Spectrum" table, the list stays empty.
    printPrefs.clear();
    // The column array ends with a null pointer, which stops the loop. The list keeps addresses
    // inside the columns, not copies of their values.
    if (TableData* td = findTable("Spectrum"))
        for (ColumnData** col = td->cols; *col; ++col)
            printPrefs.push_back(&(*col)->printPref);
}

// ------------------------------------------------------------ application parameters

namespace {

// Command parameters go through addParameter with a data type and description; Internal ones go
// through addInternalParameter, which gets neither.
enum class Kind { Command, Internal };

// One row of ApplicationParameters, read by declareParameter. The member order matters, since the
// rows are filled by position; kind comes last so that its default can be left out.
struct ParameterDefinition {
    const char* name;
    const char* datatype; // null for a text parameter
    // The starting value, kept as text for every data type, so a number is written as "20" and a
    // switch as "ON" or "OFF".
    const char* value;
    int saved;
    // Made current only while this parameter is being added; null for none.
    POSTCOM afterCommands;
    DFACT changeAction;
    const char* description;
    Kind kind = Kind::Command;
};

// Named once because the table row and the setTextCheck call in initializeDefaults must agree on
// the spelling.
constexpr const char* OutputDirName = "OutputDir";
constexpr const char* MaxrankName = "Maxrank";

// clang-format off
const ParameterDefinition ApplicationParameters[] = {
    {"Tadpole info_level", "non_neg_int", "0", 1, nullptr, nullptr,
     "amount of information printed while\n solving tadpole conditions."},
    {"old_algorithm", "switch", "OFF", 0, nullptr, nullptr, "choice between algorithms"},
    {"Heterotic factors", "non_neg_int", "1", 0, nullptr, nullptr,
     "Number of heterotic group factors considered."},
    {"Particle factors", "non_neg_int", "1", 0, nullptr, nullptr,
     "Number of particle group factors considered."},
    {"MIPF random", "non_neg_int", "0", 0, nullptr, nullptr,
     "number of random samples in MIPF construction.\nTo switch off set to 0"},
    {"Moebius security_level", "non_neg_int", "0", 1, nullptr, nullptr,
     "Level of reliability required for\n solving moebius polynomial equations."},
    {MaxrankName, "non_neg_int", "20", 1, nullptr, nullptr, "maximal rank."},
    {"Maxperm", "non_neg_int", "100000", 1, nullptr, nullptr,
     "maximal size of the group of permutations and outer automorphisms\nof a tensor product."},
    {"Maxcurrent", "non_neg_int", "1000", 1, nullptr, nullptr,
     "maximal number of currents for which automorphisms are stored"},
    {"Max_primaries", "non_neg_int", "2000000000", 1, nullptr, nullptr,
     "maximal number of primaries."},
    {"High_precision", "switch", "OFF", 1, nullptr, nullptr,
     "high or low precision in modular data display."},
    {"Dimension", "dim", "0", 0, nullptr, nullptr, "space time dimension for superstring mode."},
    {"Graded", "switch", "OFF", 0, nullptr, disableModularVerbose,
     "graded/ungraded tensor product evaluation."},
    {"Super", "switch", "OFF", 0, nullptr, nullptr, "superstring interpretation of spectra."},
    {"Trace_resolution", "switch", "OFF", 0, nullptr, nullptr,
     "display of FCFT contributions to resolved S.\nIf this switch is ON, the contributions to "
     "S_{ab} are shown\nfor each current J that fixes a and b."},
    {"S_matrix maxsize", "non_neg_int", "400", 1, nullptr, nullptr,
     "maximal size for S_matrix storage."},
    {"S_matrix maxdisk", "non_neg_int", "2000", 1, nullptr, nullptr,
     "disk space (in MB) that the S and P row files of a theory\nmay take before the user is asked."},
    {"Use_orbits", "non_neg_int", "2", 1, nullptr, disableModularVerbose,
     "level of orbit usage for fusion and annulus computations"},
    {"Store_S", "switch", "ON", 1, nullptr, nullptr,
     "storage of orbit-orbit S-matrix elements for single algebras"},
    {"NIMrep Max_row", "non_neg_int", "100000", 1, nullptr, nullptr,
     "maximal number of NIMrep row candidates"},
    {"Invariant max_display", "non_neg_int", "100", 1, nullptr, nullptr,
     "Maximal number of orbits shown during selection of\nsimple current invariants."},
    {"Tadpole unitary_groups_only", "switch", "OFF", 0, BoundarySelectionCriteriaChanged, nullptr,
     "Allow only unitary CP groups"},
    {"Tadpole orthogonal_groups_only", "switch", "OFF", 0, BoundarySelectionCriteriaChanged,
     nullptr, "Allow only orthogonal CP groups"},
    {"Tadpole symplectic_groups_only", "switch", "OFF", 0, BoundarySelectionCriteriaChanged,
     nullptr, "Allow only symplectic CP groups"},
    {"Tadpole real_groups_only", "switch", "OFF", 0, BoundarySelectionCriteriaChanged, nullptr,
     "Allow only real CP groups"},
    {"Tadpole require_confinement", "switch", "OFF", 0, BoundarySelectionCriteriaChanged, nullptr,
     "Allow only OH-matter confining hidden sector CP groups"},
    {"Tadpole allow_OH_matter", "non_neg_int", "3", 0, BoundarySelectionCriteriaChanged, nullptr,
     "type of Observable-Hidden matter allowed\nValues:\n 0: none\n 1: non-chiral\n 2: "
     "non-chiral w.r.t. observable sector;\n3: all are allowed\nThe \"observable\" sector is "
     "defined as the set of\nboundaries one with fixed CP multiplicities"},
    {"Tadpole remove_identical", "switch", "ON", 0, BoundarySelectionCriteriaChanged, nullptr,
     "remove variables with identical tadpole coefficients"},
    {"Tadpole allow_tachyons", "switch", "OFF", 0, BoundarySelectionCriteriaChanged, nullptr,
     "allow tachyonic tadpole solutions."},
    {"Fusion sumcheck", "switch", "OFF", 0, nullptr, nullptr,
     "dimension sum rule check in fusion."},
    {"Tadpole show_spectrum", "switch", "OFF", 0, nullptr, nullptr,
     "automatic spectrum computation for tadpole solutions."},
    {"Tadpole detailed_spectrum", "switch", "OFF", 0, nullptr, nullptr,
     "automatic detailed spectrum computation for tadpole solutions."},
    {"String_spectra info_level", "non_neg_int", "0", 0, nullptr, nullptr,
     "amount of detailed information in string spectra."},
    {"Tadpole check_solution", "switch", "OFF", 0, nullptr, nullptr,
     "automatic equation check for tadpole solutions."},
    {"Tadpole show_solution", "switch", "OFF", 0, nullptr, nullptr,
     "automatic display of CP multiplicities for each solution."},
    {"Tadpole completeness", "non_neg_int", "2", 0, tadpoleSearchParametersChanged, nullptr,
     "completeness of tadpole solutions\n0: Only simple, < 4 brane solutions, stop after first "
     "one\n1: All simple, < 4 brane solutions\n2: Stop after first solution\n3: Try finding "
     "full, parametrized solution\n"},
    {"Tadpole max_iter", "non_neg_int", "0", 0, tadpoleSearchParametersChanged, nullptr,
     "Maximal number of boundary improvement iterations"},
    {"Tadpole maxconf", "non_neg_int", "1000", 1, nullptr, nullptr,
     "maximal number of brane configurations (in millions)"},
    {"SM_search check_moebius", "switch", "ON", 0, nullptr, nullptr,
     "check Moebius chirality for (anti)-symmetric tensors"},
    {"SM_search new_search", "switch", "OFF", 0, nullptr, nullptr,
     "updating of existing msol/stat files"},
    {"SM_search pati-salam", "switch", "OFF", 0, nullptr, nullptr,
     "Include Pati-Salam models in search"},
    {"SM_search info_level", "int", "0", 0, nullptr, nullptr,
     "Display progress towards successfull SM realization"},
    {"SM_search maxconf", "non_neg_int", "1000000000", 0, nullptr, nullptr,
     "maximal number of SM configs searched for."},
    {"Invariant info_level", "non_neg_int", "0", 0, nullptr, nullptr,
     "amount of information shown during simple current\n invariant computation."},
    {"Orientifold info_level", "non_neg_int", "0", 0, nullptr, nullptr,
     "amount of information shown during orientifold\n computation."},
    {"Create show_info", "switch", "OFF", 0, nullptr, nullptr,
     "display of information during CFT creation."},
    {"Selection automorphism", nullptr, "OFF", 0, nullptr, nullptr, nullptr, Kind::Internal},
    {"Selection symmetric", "switch", "OFF", 0, nullptr, nullptr,
     "restriction to symmetric invariants\n during modular invariant selection"},
    {"Selection extension", "switch", "OFF", 0, nullptr, nullptr,
     "restriction to extension invariants\n during modular invariant selection"},
    {"Orientifold", "switch", "ON", 0, bulkInvariantChanged, resetBoundaries,
     "requirement of Crosscap/Moebius/Klein consistency\n during boundary search."},
    {"Boundary_search capacity", "pos_int", "1", 0, nullptr, nullptr,
     "storage space scaling factor used in boundary search."},
    {"Boundary_search use_all_sets", "switch", "OFF", 0, nullptr, nullptr,
     "usage of all boundary sets versus maximal size ones only."},
    {"Boundary_search info_level", "non_neg_int", "0", 0, nullptr, nullptr,
     "amount of information printed while searching for\n boundaries and crosscaps."},
    {"Invariant statistics", "switch", "OFF", 0, nullptr, nullptr,
     "display of statistics of bulk invariants."},
    {"Autostore", "switch", "OFF", 1, nullptr, nullptr, "Automatic storage of modular invariants."},
    {"Reject permutations", "switch", "ON", 0, permutationRejectionChanged, nullptr,
     "automatic suppression of invariants related by\n permutations and outer automorphisms"},
    {"Reject info", "switch", "OFF", 0, nullptr, nullptr,
     "display of permutation rejection criteria"},
    {"loop start", "non_neg_int", "0", 0, nullptr, nullptr,
     "starting point of MIPF loops when using \"loop_command\""},
    {"loop end", "non_neg_int", "2000000000", 0, nullptr, nullptr,
     "end point (included) of MIPF loops when using \"loop_command\""},
    {"Init_debug", "switch", "OFF", 0, nullptr, nullptr, "display initialization information"},
    {"OutputFilePrefix", nullptr, "N", 1, nullptr, nullptr, "prefix for output file name"},
    {"OutputFilePostfix", nullptr, "", 1, nullptr, nullptr, "postfix for output file name"},
    {OutputDirName, nullptr, "HOME", 1, nullptr, nullptr, "Directory for output files"},
    {"ModelDir", nullptr, ".", 1, nullptr, nullptr,
     "Directory in which the file \"Models.list\" can be found"},
    {"SM_search Nfamily", "non_neg_int", "3", 0, nullptr, nullptr,
     "Number of families searched for in standard model searchesIf the value is set to zero, "
     "1,2 or 3 families are searched for"},
    {"SM_search No_frac", "switch", "OFF", 0, nullptr, nullptr,
     "Require absence of fractionally charged massless states"},
    {"ZNX_VERSION", "switch", "OFF", 0, nullptr, nullptr,
     "Backward compatibility mode to regenerate\norientifold spectra with correct labelling"},
};
// clang-format on

void declareParameter(const ParameterDefinition& p) {
    // An internal row uses only its name, value and saved flag; a post command or change action
    // written in such a row would have no effect.
    if (p.kind == Kind::Internal) {
        addInternalParameter(p.name, p.value, 't', p.saved);
        return;
    }
    // The post command is not an argument of addParameter but a current setting around it. It is
    // put back to null afterwards, so parameters added later elsewhere do not inherit it.
    setCurrentPostCommand(p.afterCommands);
    addParameter(p.name, p.value, p.datatype, p.description, p.saved);
    setCurrentPostCommand(nullptr);
    // Attached by name, so it has to follow the declaration of the parameter.
    if (p.changeAction)
        addDefaultAction(p.name, p.changeAction);
}

// The topics are written in lower case, "set maxrank" for the parameter "Maxrank".
void attachHelpExtenders() {
    addHelp("set maxrank", HLP_maxrank);
    addHelp("set dimension", HLP_space_dim);
    addHelp("set graded", HLP_graded);
    addHelp("set super", HLP_super);
    addHelp("set use_orbits", HLP_use_orbits);
}

// The saved preferences of the defaults file, as the rest of the run reads them.
void applySavedPreferences() {
    // Comes first, so that the getDefault calls below see the saved texts and not just the
    // built-in ones.
    takeDefaultsFile();
    // With HOME as "/home/user" and the default folder, this gives "/home/user/Library/Tarvik".
    // Without HOME the path starts at the root, "/Library/Tarvik".
    std::snprintf(tarvik_pathname, sizeof tarvik_pathname, "%s/%s", homeDirectory(),
                  getDefault("TarvikPath"));
    setSeverity_Error(getDefault("SeverityMask"));
    // The global and the setting behind setMaximalLevel hold the same number; change both
    // together.
    MAXLEVEL = strnum(getDefault("MaximalLevel"));
    setMaximalLevel(MAXLEVEL);
    getTableDefaults();
    getIntParDefaults();
}

} // namespace

// Parameters are declared first, then checks and help are attached to them by name, and the saved
// preferences are applied last.
void initializeDefaults() {
    setCurrentMode(getDefaultMode());
    for (const ParameterDefinition& p : ApplicationParameters)
        declareParameter(p);
    setTextCheck(OutputDirName, folderRefusal);
    attachHelpExtenders();
    applySavedPreferences();
}

// The reverse of applySavedPreferences: it writes the live values back into the preference texts.
// The folder is stored relative to the home folder, because the next start puts the home folder in
// front again.
void convertPreferences() {
    const std::size_t home = std::strlen(homeDirectory());
    const char* relative = tarvik_pathname;
    // For "/home/user/Library/Tarvik" the first 10 characters match and are skipped, leaving
    // "/Library/Tarvik". With HOME unset the length is 0, the comparison matches trivially and
    // only the slash is dropped. A path that does not match is stored whole.
    if (std::strncmp(tarvik_pathname, homeDirectory(), home) == 0) {
        relative += home;
        // Drops the joining slash, giving "Library/Tarvik"; otherwise the next start would join
        // the parts with two slashes.
        if (*relative == '/')
            ++relative;
    }
    setDefault("TarvikPath", relative);
    setDefault("SeverityMask", getSeverity_Error());
    setDefault("MaximalLevel", numstr(MAXLEVEL));
}

// ------------------------------------------------------------ fields and blocks

int checkFieldLimits(int lbl) {
    // Labels run from 0 to the number of primaries less one. With no primaries the upper limit is
    // held at 0 instead of becoming -1.
    const int last = getTotalPrimaries() > 0 ? getTotalPrimaries() - 1 : 0;
    if (lbl > last)
        lbl = last;
    // Out-of-range labels are moved to the nearest end, not reported: with 10 primaries, 12
    // becomes 9 and -3 becomes 0.
    return lbl < 0 ? 0 : lbl;
}

// The total is returned whatever the level; a level above 0 also reports it through Alert.
std::size_t TarvikAllocation(int level) {
    const std::size_t total = SM_getTotalAlloc();
    if (level > 0)
        Alert("TarvikAllocation", 0, 100208, "Total algebra allocation %zu Bytes", total);
    return total;
}

// A nonzero cosetSwitch selects the coset header, and sd is then not used; otherwise sd is passed
// on for the algebra header.
void writeSpectrum(FILE* ofp, char* txt, SpectrumData* sd, int cosetSwitch) {
    if (cosetSwitch != 0)
        printCosetHeader(nullptr, ofp);
    else
        printAlgebraHeader(sd, ofp);
    // The text is printed through "%s", so percent signs in it are harmless. No newline is added
    // after it, and the stream is left open for the caller.
    std::fprintf(ofp, "\n%s", txt);
}
