// The commands around the output file names: the job marker and the extension number.
#include "commands/CommandsFileNames.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "commands/Commands.h"
#include "commands/CommandsInternal.h"
#include "interpreter/TerminalLoop.h"
#include "modular/ModularFileNames.h"
#include "search/ModelLock.h"
#include "tensor/Coset.h"

#include <string>
#include <unistd.h>

using commands::intArgument;

// The marker holds the 8 characters "Finished" and no line end; an old one is replaced. A job
// one of whose command files of the command line, or lines piped in, failed or was stopped is
// not marked by lines piped in after it: a background run would have ended there. Typed at a
// terminal, the marker is the user's word.
int COM_finish(void**, int parnum) {
    if (unattendedCommandFailed() && !isatty(STDIN_FILENO)) {
        Alert("COM_finish", 1, 100302, "%s: the job is not marked finished",
              jobFailureText().c_str());
        return 1;
    }
    const std::string name = getCurrentOutputFileName(".finish");
    return writtenOrReported("COM_finish", name, replaceWhole(name, "Finished")) ? -parnum : 1;
}

namespace {

// A numbering's claim "Lock" taken up on the user's word: 0 for any other name.
int takeUpNumberingClaim(void** commands, int parnum) {
    std::string refusal;
    const LockTakeUp taken = takeUpLock(commands::textArgument(commands, 0), &refusal);
    if (taken == LockTakeUp::Refused)
        Alert("COM_take_up", 1, 120306, "%s", refusal.c_str());
    return taken == LockTakeUp::NotALock ? 0 : taken == LockTakeUp::Taken ? -parnum : 1;
}

} // namespace

// The record of a killed group whose host will not come back taken up here, a claim made
// without a lock whose run is gone ("NAME_claim"), or a numbering's "Lock".
int COM_take_up(void** commands, int parnum) {
    if (const int done = takeUpNumberingClaim(commands, parnum))
        return done;
    const std::string name = commands::textArgument(commands, 0);
    std::string refusal;
    const bool claim = name.ends_with("_claim");
    if (claim ? takeUpClaimOf(name, &refusal) : takeUpRecordOf(name, &refusal))
        return -parnum;
    if (!refusal.empty())
        Alert("COM_take_up", 0, 120306, "%s", refusal.c_str());
    return 1;
}

int COM_assign_extension(void** commands, int parnum) {
    assignExtensionNumber(getCurrentTensor(), intArgument(commands, 0));
    return -parnum;
}

namespace {

const CommandDefinition scanCommands[] = {
    {"finish", "", COM_finish, "Mark end of job."},
    {"take up", "[filename]", COM_take_up,
     "Take up \"filename\", the record of a run of any host that was killed\nwhile it put "
     "files in place: its files are put back as that host would.\nFor a host that will not come "
     "back. Or \"filename\" is a claim (NAME_claim)\nmade where the file system keeps no locks, "
     "removed once its run is known\nto be gone, or a search's numbering claim \".../Lock\"."},
};

const CommandDefinition theoryCommands[] = {
    {"assign extension_number", "[non_neg_int nr]", COM_assign_extension,
     "Assign an identification number to an extension"},
};

} // namespace

void installFileNameCommands() {
    addCommandFamily(CommandFamily::Scan, scanCommands);
    addCommandFamily(CommandFamily::Theory, theoryCommands);
}
