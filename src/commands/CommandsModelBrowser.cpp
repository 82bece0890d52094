#include "commands/CommandsModelBrowser.h"

#include "base/Parameters.h"
#include "base/Terminal.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "search/ModelBrowser.h"

namespace {

// The browse builds with the ordering of the database's own records; the user's own setting
// comes back however the browse ends (also by the answer "Stop" to a question).
class ConventionForBrowsing {
public:
    ConventionForBrowsing() : previous(commands::ZNX ? *commands::ZNX : 0) {}
    ~ConventionForBrowsing() { restore(); }
    ConventionForBrowsing(const ConventionForBrowsing&) = delete;
    ConventionForBrowsing& operator=(const ConventionForBrowsing&) = delete;

private:
    void restore() const { setIntPar("ZNX_VERSION", previous); }
    int previous;
    UndoneAtStop atStop{[this] { restore(); }};
};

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
    ConventionForBrowsing convention;
    BrowseGeneric(commands::intArgument(commands, 0),
                  parnum >= 2 ? commands::intArgument(commands, 1) : 0);
    return -parnum;
}

void installModelBrowserCommands() {
    addCommandFamily(CommandFamily::Search, modelBrowserCommands);
}
