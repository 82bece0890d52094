#include "commands/CommandsQuartetSearch.h"

#include "base/Error.h"
#include "base/Output.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "modular/ModularFileNames.h"
#include "search/QuartetSearch.h"
#include "search/QuartetStatistics.h"
#include "string/SearchPreselection.h"

#include <vector>

using commands::intArgument;

namespace {

// The most types "search standard_model" passes; more run the standard list.
constexpr int MaxChosenTypes = 8;
// Basic types only: the Pati-Salam ones come through the standard list.
constexpr int MaxChosenType = 7;
// A type is a base type, or its Pati-Salam version 10 higher.
constexpr int PatiSalamOffset = 10;
// Orientifold, type and the four stacks a to d.
constexpr int MaxSolutionParameters = 6;

int commandResult(int result, int parnum) {
    return result > 0 ? result : -parnum;
}

using Preselect = void (*)(int);
constexpr Preselect BoundaryPreselections[] = {
    setBoundary_a_Preselection, setBoundary_b_Preselection, setBoundary_c_Preselection,
    setBoundary_d_Preselection};

// The pre-selections as a command found them, put back when it ends. Those "search sm_solution"
// names hold for its own search only: left in force, they restricted every later search (of all
// orientifolds and types, or "search generic_sm") to them without a word.
class PreselectionsOfOneSearch {
public:
    PreselectionsOfOneSearch()
        : orientifold_(getOrientifoldPreselection()),
          boundaries_{getBoundary_a_Preselection(), getBoundary_b_Preselection(),
                      getBoundary_c_Preselection(), getBoundary_d_Preselection()} {}
    ~PreselectionsOfOneSearch() {
        setOrientifoldPreselection(orientifold_);
        for (int k = 0; k < 4; k++)
            BoundaryPreselections[k](boundaries_[k]);
    }
    PreselectionsOfOneSearch(const PreselectionsOfOneSearch&) = delete;
    PreselectionsOfOneSearch& operator=(const PreselectionsOfOneSearch&) = delete;

private:
    int orientifold_;
    int boundaries_[4];
};

// The folders a search of SelType (null: the standard list) writes and its files there, with the
// pre-selections it runs with in force.
bool outputWritable(const char* routine, const int* SelType) {
    return currentOutputFoldersWritable(routine) &&
           searchFilesWritable(routine, plannedTypeList(SelType).data());
}

const CommandDefinition quartetSearchCommands[] = {
    {"search sm_solution", "[int ori][int type](int bnd_a)...(int bnd_d)", COM_search_sm_ori,
     "Try to find the standard model of type \"type\" for orientifold nr \"ori\" (in the old "
     "numbering system).\nOptional arguments: only consider listed boundaries"},
    {"search standard_model", "(int type_1)...(int type_n)", COM_search_sm,
     "Try to find the standard model of types \"type_1\" to \"type_n\"\n(Without argument: search "
     "for all types)."},
};

} // namespace

int COM_search_sm(void** commands, int parnum) {
    if (parnum == 0 || parnum > MaxChosenTypes) {
        if (!outputWritable("COM_search_sm", nullptr))
            return 1;
        return commandResult(SearchSM(nullptr), parnum);
    }
    // Kept between calls, as the search reads the list while it runs.
    static std::vector<int> types;
    types.clear();
    for (int k = 0; k < parnum; k++) {
        const int type = intArgument(commands, k);
        // A negative type would end the list early or index the statistics before its start.
        if (type < 0 || type > MaxChosenType) {
            Alert("COM_search_sm", 0, 100302,
                  "Invalid type: %d; valid: 0 to %d (the Pati-Salam types 10 to 17 run without "
                  "types, with \"set SM_search pati-salam on\")",
                  type, MaxChosenType);
            return 1;
        }
        types.push_back(type);
    }
    types.push_back(-1);
    // Tried with the orientifold the search runs on, which a refused command leaves as it was.
    bool writable = false;
    {
        const PreselectionsOfOneSearch kept;
        setOrientifoldPreselection(-1);
        writable = outputWritable("COM_search_sm", types.data());
    }
    if (!writable)
        return 1;
    setOrientifoldPreselection(-1);
    return commandResult(SearchSM(types.data()), parnum);
}

int COM_search_sm_ori(void** commands, int parnum) {
    // Refused before anything is set, so a refused command changes nothing.
    if (parnum > MaxSolutionParameters) {
        Alert("COM_search_sm_ori", 1, 100302,
              "Too many parameters: %d given, at most %d (the orientifold, the type and the stacks "
              "a to d)",
              parnum, MaxSolutionParameters);
        return 1;
    }
    const int type = intArgument(commands, 1);
    // 8, 9, 18 and 19 name no model, though the statistics keep slots for them.
    const int base = type >= PatiSalamOffset ? type - PatiSalamOffset : type;
    if (base < 0 || base > MaxChosenType) {
        Alert("COM_search_sm_ori", 0, 100302, "Invalid type: %d; valid: 0 to %d and %d to %d", type,
              MaxChosenType, PatiSalamOffset, PatiSalamOffset + MaxChosenType);
        return 1;
    }
    static int typeList[2];
    typeList[0] = type;
    typeList[1] = -1;
    // A refused search leaves them as they were too.
    const PreselectionsOfOneSearch own;
    setOrientifoldPreselection(intArgument(commands, 0));
    for (int k = 2; k < parnum; k++)
        BoundaryPreselections[k - 2](intArgument(commands, k));
    if (!outputWritable("COM_search_sm_ori", typeList))
        return 1;
    return commandResult(SearchSM(typeList), parnum);
}

void installQuartetSearchCommands() {
    addCommandFamily(CommandFamily::Search, quartetSearchCommands);
}
