/*
 * Brings the program's command set into the registration once, at the first call of
 * initializeCommands. The general commands come first, then the families through their install
 * functions, then registerApplicationCommands. A new family needs its header here and a call in
 * installCommandFamilies.
 */
#include "commands/Commands.h"
#include "commands/CommandsAlgebraInvariants.h"
#include "commands/CommandsBoundary.h"
#include "commands/CommandsBraneSpectrum.h"
#include "commands/CommandsChecks.h"
#include "commands/CommandsDisplay.h"
#include "commands/CommandsExceptional.h"
#include "commands/CommandsExtensions.h"
#include "commands/CommandsFileNames.h"
#include "commands/CommandsFixedPoints.h"
#include "commands/CommandsGalois.h"
#include "commands/CommandsGenericSearch.h"
#include "commands/CommandsHeterotic.h"
#include "commands/CommandsIntersections.h"
#include "commands/CommandsInvariants.h"
#include "commands/CommandsModelBrowser.h"
#include "commands/CommandsModular.h"
#include "commands/CommandsQuartetSearch.h"
#include "commands/CommandsScans.h"
#include "commands/CommandsSpaceTime.h"
#include "commands/CommandsStringSpectra.h"
#include "commands/CommandsSymmetry.h"
#include "commands/CommandsTadpole.h"
#include "commands/CommandsUnoriented.h"

#include "interpreter/IntCommands.h"

namespace {

// Each family of commands, once written, hands its definitions over here.
void installCommandFamilies() {
    installSingleAlgebraCommands();
    installTensorCommands();
    installFileNameCommands();
    installDisplayCommands();
    installModularCommands();
    installFixedPointCommands();
    installInvariantCommands();
    installAlgebraInvariantCommands();
    installSpaceTimeCommands();
    installBoundaryCommands();
    installUnorientedCommands();
    installExceptionalCommands();
    installCheckCommands();
    installGaloisCommands();
    installExtensionCommands();
    installSymmetryCommands();
    // Like the invariant and intersection installers, this one only passes a constant table to
    // addCommandFamily; no handler runs during installation.
    installHeteroticCommands();
    installStringSpectrumCommands();
    installScanCommands();
    installTadpoleCommands();
    installTadpoleBoundCommands();
    installBraneSpectrumCommands();
    installIntersectionCommands();
    installQuartetSearchCommands();
    installFusingSignCommands();
    installGenericSearchCommands();
    installModelBrowserCommands();
}

} // namespace

void initializeCommands() {
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so that a call made from within the registration returns at once
    // instead of installing the families a second time.
    done = true;
    initializeGeneralCommands();
    installCommandFamilies();
    // Runs after the families have handed over their definitions; a further install call belongs
    // before it.
    registerApplicationCommands();
}
