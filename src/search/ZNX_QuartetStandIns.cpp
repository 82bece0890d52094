// Stand-ins for the solution files, which are not built yet.
#include "search/ZNX_SearchInternal.h"

namespace quartet {

int registerPreviousSolutions(int) {
    return 0;
}

// Accepts as the solver's default analysis does.
int PrintSolutionInfo(ChanPatonData*) {
    return 1;
}

} // namespace quartet
