#include "commands/CommandsGenericSearch.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsInvariants.h"
#include "modular/Invariants.h"
#include "modular/KeptSearchSettings.h"
#include "modular/ModularFileNames.h"
#include "search/GenericSearchDriver.h"
#include "search/GenericSearchOrdering.h"
#include "search/InstantonScan.h"
#include "search/ModelDatabase.h"
#include "search/ModelScan.h"
#include "string/SearchPreselection.h"
#include "string/StringTheory.h"

#include <functional>
#include <optional>
#include <string>

namespace {

using commands::intArgument;

// The colour-stack range of both searches: none for all, or a_min and a_max; 0 set, otherwise
// the handler's result.
int setColourRange(const char* routine, void** commands, int parnum) {
    if (parnum == 1) {
        Alert(routine, 0, 100302, "Command requires 0 or 2 parameters");
        return -1;
    }
    if (parnum < 2) {
        setFirstBoundary(-1);
        setLastBoundary(-1);
        return 0;
    }
    // -1 is the search's own mark for the whole range; no negative label may reach it.
    for (int k = 0; k < 2; k++)
        if (intArgument(commands, k) < 0) {
            Alert(routine, 1, 100302, "Label %d out of range", intArgument(commands, k));
            return 1;
        }
    setFirstBoundary(intArgument(commands, 0));
    setLastBoundary(intArgument(commands, 1));
    return 0;
}

int COM_search_generic_sm(void** commands, int parnum) {
    setSusySearch(1);
    if (const int r = setColourRange("COM_search_generic_sm", commands, parnum))
        return r;
    // Refused before its folder is made: a theory it cannot read has nothing to search.
    if (refuseWithoutSuperstring() || !currentOutputFoldersWritable("COM_search_generic_sm"))
        return 1;
    FindSM(nullptr);
    return -parnum;
}

int COM_find_tachyonfree_sm(void** commands, int parnum) {
    if (const int r = setColourRange("COM_find_tachyonfree_sm", commands, parnum))
        return r;
    setSusySearch(0);
    if (!currentOutputFoldersWritable("COM_find_tachyonfree_sm") ||
        !modelOrderingMatches("COM_find_tachyonfree_sm", currentModelListPath()))
        return 1;
    if (CheckExtensionChirality()) {
        setTachyonFunction(findTachyonFreeSM);
        checkTachyon(1, 1);
    } else {
        Print("non-chiral\n");
        PrintNoRepeat("This extension is non-chiral; SM spectrum cannot occur", "");
    }
    return -parnum;
}

// The convention notice of the scans, from "ZNX_VERSION".
void printConventionNotice() {
    if (!findInternalParameter("ZNX_VERSION"))
        return;
    const int* znx = static_cast<const int*>(getIntParPointer("ZNX_VERSION"));
    if (znx && *znx == 0)
        Print("Using new ordering convention (OK for post-2007 data)\n");
    else if (znx && *znx == 1)
        Print("Using ZNX convention (OK for pre-2007 data)\n");
}

// The folders a tadpole scan writes: the output directory (the solutions of each spectrum type)
// and, for a ".models" file that exists, the folder of its ".analysed" beside it.
bool scanFoldersWritable(const char* filename) {
    if (!outputDirectoryWritable("COM_scan_tadpoles"))
        return false;
    if (!filename || !verifyExtension(filename, "models") || checkDir(filename) != 1)
        return true;
    std::string folder = filename;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    return outputFolderWritable("COM_scan_tadpoles", folder.c_str());
}

int COM_scan_tadpoles(void** commands, int parnum) {
    printConventionNotice();
    if (!scanFoldersWritable(commands::textArgument(commands, 0)))
        return 1;
    const char* file = commands::textArgument(commands, 0);
    // A number typed is a model number, -1 as any other: no model line has it.
    const std::optional<int> model =
        parnum >= 2 ? std::optional<int>(intArgument(commands, 1)) : std::nullopt;
    // Each line's product is stored as it is built: a stop waits for that alone.
    const StopsHeardBetweenSteps lines;
    const ScanOutcome outcome = ModelScan(file, model, 1);
    if (outcome.stopped()) {
        std::string again = "run \"scan tadpoles ";
        again.append(file);
        if (parnum >= 2)
            again.append(" ").append(std::to_string(intArgument(commands, 1)));
        reportStoppedScan(outcome, "\"scan tadpoles\"", again.append("\" again"));
    }
    return -parnum;
}

int COM_scan_instanton(void** commands, int parnum) {
    printConventionNotice();
    const StopsHeardBetweenSteps lines;
    InstantonScan(commands::textArgument(commands, 0), intArgument(commands, 1));
    return -parnum;
}

} // namespace

int COM_set_instanton(void** commands, int parnum) {
    const char* stack = commands::textArgument(commands, 0);
    if (!stack || stack[0] < 'a' || stack[0] > 'z' || stack[1] != '\0') {
        Alert("COM_set_instanton", 0, 100302, "Stack must be a lowercase character");
        return 1;
    }
    const int inter[2] = {parnum > 1 ? intArgument(commands, 1) : 0,
                          parnum > 2 ? intArgument(commands, 2) : 0};
    setInstanton(stack[0], inter);
    return -parnum;
}

namespace {

// The model scan's tensor products: the supersymmetric product of the code with its
// simple-current invariants, collected with the values of the theory a record puts on it (the
// collection switches, requirements, primary selection).
void buildScanTensorProduct(int cy, const std::function<void()>& onTheory) {
    // Without its spectrum (stopped) the product has no invariants to collect.
    if (buildSupersymmetricCY(cy, false) != 0)
        return;
    onTheory();
    // The user's loop command is for the user's own loops over invariants, not for the ones a
    // scan collects to find the invariant of its lines: it is kept for after the scan.
    const KeptSearchSettings kept;
    setLoopCommand(nullptr);
    COM_load_sim(nullptr, 0);
}

const CommandDefinition genericSearchCommands[] = {
    {"search generic_sm", "(int a_min)(int a_max)", COM_search_generic_sm,
     "Try to find the generic 4-stack standard model\nIf arguments a_min and a_max are given, only "
     "boundaries a\nwith a_min <= a < a_max are considered for the first (QCD) stack"},
    {"search non_susy_sm", "(int a_min)(int a_max)", COM_find_tachyonfree_sm,
     "Check if this string theory has a tachyonfree standard model.\nThis will check the string "
     "theory under consideration,\nas well as all its simple current orientifolds.\nIf arguments "
     "a_min and a_max are given, only boundaries a\nwith a_min <= a < a_max are considered for "
     "the first (QCD) stack"},
    {"scan tadpoles", "[filename](int modelnr)", COM_scan_tadpoles,
     "scan all models in file \"filename\" and check if there are\nhidden sectors that satisfy "
     "the tadpole conditions"},
    {"scan instanton", "[filename][int modelnr]", COM_scan_instanton,
     "Scan file \"filename\" for models of type nr. \"modelnr\"\nand search for instantons"},
    {"set instanton intersection", "[stack][int I1][int I2]", COM_set_instanton,
     "Set required instanton intersections. \"Stack\" is a character\na,b,c,... denoting a brane "
     "stack (at most 26 allowed)\nand \"I1,I2\" are the required intersection numbers\nin the "
     "order (m,a), (m,a*).\nHere \"*\" denotes boundary conjugation, \"a\" denotes the\nchosen "
     "stack, and \"m\" the instanton label.\nStacks are defined after recombination of identical "
     "boundaries\nFor example, in U(5) GUTs stack \"a\" is the full U(5) stack\nThe instanton is "
     "required to be real, of type O1\nIf the brane is also real, \"I1\" should equal "
     "\"I2\"\nTo switch off the required intersection, choose I1=I2=-1\n"},
};

} // namespace

void printCurrentCY(FILE* stream) {
    std::fprintf(stream, "%s\n", CurrentCY.c_str());
}

void installGenericSearchCommands() {
    addCommandFamily(CommandFamily::Search, genericSearchCommands);
    setCurrentCYPrinter(printCurrentCY);
    setTensorProductBuilder(buildScanTensorProduct);
}
