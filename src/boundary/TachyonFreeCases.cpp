#include "boundary/TachyonFreeCases.h"

#include "base/FileWrites.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "tensor/Coset.h"

#include <cstdio>
#include <string>

namespace {

TACHYON_FREE_PRINTER modelPrinter = nullptr;

int orientifoldNumber() {
    const OrientifoldInfo* O = getCurrentOrientifold();
    return O ? O->SequenceNumber : -1;
}

} // namespace

void setTachyonFreeModelPrinter(TACHYON_FREE_PRINTER printer) {
    modelPrinter = printer;
}

int registerTachyonFreeCase(int mode) {
    if (mode != 0 && mode != 1)
        return 0;
    if (writesStopped())
        return 0;
    const int extension = getCurrentTensor()->ExtensionNumber;
    char line[200];
    if (mode == 0)
        std::snprintf(line, sizeof line, "Extension %d, MIPF %d (oriented)\n", extension,
                      getMIPF_ID());
    else
        std::snprintf(line, sizeof line, "Extension %d,MIPF %d, orientifold %d\n", extension,
                      getMIPF_ID(), orientifoldNumber());
    const std::string name = getCurrentOutputFileNameForExtension(".cases");
    // The line and the model it names go in together or not at all, so that a check run again
    // after a failed write records the case once.
    WriteGroup recorded;
    if (!writtenOrReported("registerTachyonFreeCase", name, appendInGroup(name, line)))
        return 0;
    if (modelPrinter)
        modelPrinter(mode);
    return recorded.close("registerTachyonFreeCase") ? 1 : 0;
}
