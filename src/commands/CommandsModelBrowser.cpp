#include "commands/CommandsModelBrowser.h"

#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "commands/CommandsKeptSettings.h"
#include "search/ModelBrowser.h"

namespace {

const CommandDefinition modelBrowserCommands[] = {
    {"browse standard_model", "[int nr](non_neg_int info_level)", COM_browse_generic,
     "Display spectrum of generic standard model branes from\nthe model database.\nThis requires "
     "the presence of three data files\n(Models.list, Models.data and Models.stat)\nin the "
     "directory specified by the \"set ModelDir\" command\nThe spectrum of model \"nr.\" on that "
     "list is recomputed.\nThe parameter \"info_level\" controls the amount of output\nNote that "
     "these are brane configurations, not solutions\nto the tadpole conditions."},
};

} // namespace

int COM_browse_generic(void** commands, int parnum) {
    // The browse builds with the ordering of the database's own records and prints at the level
    // asked for; the user's own settings come back however the browse ends.
    const KeptIntPar ordering("ZNX_VERSION");
    const KeptIntPar invariantInfo("Invariant info_level");
    const KeptIntPar orientifoldInfo("Orientifold info_level");
    BrowseGeneric(commands::intArgument(commands, 0),
                  parnum >= 2 ? commands::intArgument(commands, 1) : 0);
    return -parnum;
}

void installModelBrowserCommands() {
    addCommandFamily(CommandFamily::Search, modelBrowserCommands);
}
